/*
 * Loads a vocabulary of aggregated parameters from an XML file and uses it to add derived
 * variables to a collection. load must have filled the map before appendAggregatedVars can find
 * anything. That method reads the codes in the comment labels of the stored variables, indexes the
 * variables by code, and looks up the contributors of each parameter in that index. The converter
 * supplies factor and offset for each contributor, and a parameter left with at least one usable
 * source becomes a derived variable. The caller's id list, messages and description are built up
 * along the way.
 */
#include "manager/P35Container.h"

#include "collection/QELQualityFlagSet.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVariable.h"
#include "import/readers/RSdnImportSettings.h"
#include "manager/P06Converter.h"
#include "util/QEL.h"
#include "util/System.h"
#include "util/TextRecords.h"
#include "util/XmlHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QRegularExpression>
#include <QVector>

#include <limits>

namespace {

const char* const notSuitableText
    = "Collection is not suitable for SDN aggregation.\n\nNo output collection will be created.";
const char* const noContributorsText
    = "Could not find contributing variables for any P35 aggregated variable.\n\nNo output collection will be created.";
const char* const missingConversionText = "'%1'  not used for  '%2 [%3]'.\n\tConversion  '%4'  >  '%5'  not known.\n\n";
const char* const headerText = "P35 Aggregated QEL Collection\n\nAlgorithm:\t%1\nPer-Sample Infos:\t%2\nSource:\t%3\n"
                               "Creator:\t%4@%5\nCreateTime:\t%6\n\nP35 Aggregated Variables:\n";

QDomElement collectionElement(const QDomDocument& document)
{
    // A null document yields null elements all along this chain, so callers see a null collection
    // and need no separate error path.
    return document.documentElement().firstChildElement(QStringLiteral("skos:Collection"));
}

// The map key of an identifier: the negated number after its last "::EPC", 0 without one.
int keyOfIdentifier(const QString& identifier)
{
    const int at = identifier.lastIndexOf(QLatin1String("::EPC"));
    if (at < 0)
        return 0;
    bool ok = false;
    const int number = identifier.mid(at + 5).toInt(&ok);
    // For "SDN:P35::EPC00012" the marker is at 7, the text from 12 on is "00012", and the key is
    // -12. The smallest int is excluded because its negation would overflow.
    return ok && number != std::numeric_limits<int>::min() ? -number : 0;
}

// The stored data variables of each code their comments hold, in collection order; a code is
// any blank- or bar-separated piece of the comment.
QHash<QString, QVector<int>> variablesByCode(const QStringList& comments)
{
    static const QRegularExpression separators(QStringLiteral("[\\s|]+"));
    QHash<QString, QVector<int>> byCode;
    for (int i = 0; i < comments.size(); ++i) {
        const QStringList pieces = comments.at(i).split(separators, Qt::SkipEmptyParts);
        for (const QString& piece : pieces) {
            QVector<int>& list = byCode[piece];
            // The index i only grows, so comparing with the last entry is enough to enter a
            // variable once when its comment repeats a code. The comments "A|B A" and "B" give A
            // the list 0 and B the list 0, 1.
            if (list.isEmpty() || list.last() != i)
                list.append(i);
        }
    }
    return byCode;
}

} // namespace

QString sdnAggrAlgorithmText(int algorithm)
{
    return algorithm == BestOf ? QStringLiteral("BestOf") : QStringLiteral("UseAll");
}

P35Variable::P35Variable(const QString& varCode, const QString& unitCode, const QString& nameLabel,
                         const QString& description)
    : code(varCode), unit(unitCode), name(nameLabel), descr(description)
{
}

int P35Variable::appendContributor(const QString& code)
{
    contributors.append(code);
    return contributors.size();
}

QString P35Variable::unitLabel(const RSdnImportSettings* settings) const
{
    return settings ? settings->label(unit, unit) : unit;
}

P35Container::P35Container(const QString& path, const RSdnImportSettings* settings) : importSettings(settings)
{
    load(path);
}

P35Container::~P35Container() = default;

void P35Container::clear()
{
    variables.clear();
}

const P35Variable* P35Container::variable(int key) const
{
    // find leaves the map unchanged for an unknown key, where operator[] would insert an empty
    // entry. The returned object stays owned by the container, so the pointer must not be kept
    // across clear or load.
    const auto it = variables.find(key);
    return it == variables.end() ? nullptr : it->second.get();
}

QList<int> P35Container::keys() const
{
    QList<int> list;
    for (const auto& entry : variables)
        list.append(entry.first);
    return list;
}

int P35Container::load(const QString& path)
{
    clear();
    const QDomElement collection = collectionElement(domDocumentFromFile(path));
    const QString resourceAttr = QStringLiteral("rdf:resource");
    for (QDomElement member = collection.firstChildElement(QStringLiteral("skos:member")); !member.isNull();
         member = member.nextSiblingElement(QStringLiteral("skos:member"))) {
        const QDomElement concept = member.firstChildElement(QStringLiteral("skos:Concept"));
        if (concept.isNull())
            continue;
        if (concept.firstChildElement(QStringLiteral("owl:deprecated")).text() == QLatin1String("true"))
            continue;
        const QString identifier = concept.firstChildElement(QStringLiteral("dc:identifier")).text();
        const QDomElement related = concept.firstChildElement(QStringLiteral("skos:related"));
        if (identifier.isEmpty() || related.isNull())
            continue;
        auto variable
            = std::make_unique<P35Variable>(identifier, codeFromRdfResource(related.attribute(resourceAttr)),
                                            concept.firstChildElement(QStringLiteral("skos:prefLabel")).text(),
                                            concept.firstChildElement(QStringLiteral("skos:definition")).text());
        for (QDomElement narrower = concept.firstChildElement(QStringLiteral("skos:narrower")); !narrower.isNull();
             narrower = narrower.nextSiblingElement(QStringLiteral("skos:narrower")))
            variable->appendContributor(codeFromRdfResource(narrower.attribute(resourceAttr)));
        // A later concept with the same key replaces the earlier one. This includes identifiers
        // without a usable number, which share key 0, so the size can be smaller than the number
        // of concepts accepted.
        variables[keyOfIdentifier(identifier)] = std::move(variable);
    }
    return size();
}

int P35Container::versionFromFile(const QString& path)
{
    const QDomElement version
        = collectionElement(domDocumentFromFile(path)).firstChildElement(QStringLiteral("owl:versionInfo"));
    if (version.isNull())
        return -1;
    bool ok = false;
    // The entire text must be an integer: "12" gives 12, while "1.2" fails to convert and ends as
    // -1. The vocabulary held by an object plays no part here.
    const int number = version.text().toInt(&ok);
    return ok ? number : -1;
}

int P35Container::appendAggregatedVars(RCollection* collection, const P06Converter& converter,
                                       const RSdnImportSettings* settings, QELQualityFlagSet* qfSet, int algorithm,
                                       int perSampleInfos, QList<int>& varIds, QString& messages, QString& description)
{
    if (!collection)
        return 0;
    varIds = collection->dataVarIdList(true, false);
    const int storedCount = varIds.size();
    QStringList comments;
    QStringList unitCodes;
    bool anyUnit = false;
    // comments and unitCodes run parallel to the id list. An id without a variable therefore still
    // adds an empty comment, which keeps the later positions aligned.
    for (int id : qAsConst(varIds)) {
        const QELVariable* v = collection->dataVar(id);
        comments.append(v ? v->commentLabel() : QString());
        unitCodes.append(QELVariable::codeFromCommentLabel(comments.last(), QStringLiteral("SDN:P06")));
        anyUnit = anyUnit || !unitCodes.last().isEmpty();
    }
    // One variable with a P06 code is enough to go on. On this exit and the next, varIds still
    // holds the complete stored list.
    if (storedCount == 0 || !anyUnit) {
        messages = QString::fromLatin1(notSuitableText);
        return 0;
    }
    if (variables.empty()) {
        messages = QString::fromLatin1(noContributorsText);
        return 0;
    }

    // The index lists in byCode hold positions in the original id list, but varIds shrinks and
    // grows during the loop. With ids 5, 6, 7 and 6 removed, position 2 would no longer exist in
    // varIds, while this copy still gives 7.
    const QList<int> storedIds = varIds;
    const QHash<QString, QVector<int>> byCode = variablesByCode(comments);
    int missingConversions = 0;
    int appended = 0;
    QVector<int> sources;
    QVector<double> factors;
    QVector<double> offsets;
    // The map runs from the highest EPC number to the lowest and each new id is put in front, so
    // varIds ends up ascending: EPC 12 is added first, then EPC 7 goes before it. The description
    // keeps the order of the loop.
    for (const auto& entry : variables) {
        const P35Variable& p35 = *entry.second;
        const QString unitLabel = p35.unitLabel(settings);
        sources.clear();
        factors.clear();
        offsets.clear();
        for (int c = 0; c < p35.size(); ++c) {
            const auto found = byCode.constFind(p35.contributorCodeAt(c));
            if (found == byCode.constEnd())
                continue;
            for (int index : found.value()) {
                const int id = storedIds.at(index);
                double factor = 1.0;
                double offset = 0.0;
                // Equal unit codes succeed with factor 1 and offset 0 without a table row. A
                // failed look-up skips this variable for the current parameter, and it can still
                // contribute to another one.
                if (!converter.conversionSpecs(p35.varCode(), unitCodes.at(index), p35.unitCode(), factor, offset)) {
                    const QELVariable* v = collection->dataVar(id);
                    messages += QString::fromLatin1(missingConversionText)
                                    .arg(v ? v->fullLabel() : QString(), p35.varCode(), unitLabel, unitCodes.at(index),
                                         p35.unitCode());
                    ++missingConversions;
                    continue;
                }
                // A comment may carry several contributor codes of one parameter, and the id test
                // keeps such a variable from being counted twice. The other tests drop table rows
                // whose factor or offset was stored as missing; these add no message.
                if (sources.contains(id) || factor == QEL::missDOUBLE || offset == QEL::missDOUBLE)
                    continue;
                sources.append(id);
                factors.append(factor);
                offsets.append(offset);
                // Removing the id affects just the resulting list. The variable can serve a
                // further parameter too, since sources are taken from storedIds.
                varIds.removeAll(id);
            }
        }
        if (sources.isEmpty())
            continue;

        const QELVariable* first = collection->dataVar(sources.first());
        // The constructor sets its own text: the run's messages are kept apart.
        QEL::Status status = QEL::NoErr;
        QString problems;
        // The first source sets the number of decimals, with 3 as the fallback. The coefficients
        // are all factors followed by all offsets: factors 1, 0.5 and offsets 0, 2 become 1, 0.5,
        // 0, 2, so with n sources the offset of source i is at n + i.
        auto* var = new RDrvdVariable(status, problems, collection, p35.nameLabel(), p35.unitLabel(importSettings),
                                      DRVDVART::SDNAGGREGATEDVAR, first ? first->decimalCount() : 3, sources,
                                      {algorithm, perSampleInfos}, factors + offsets, {}, qfSet);
        messages += problems;
        if (status != QEL::NoErr) {
            delete var;
            continue;
        }
        var->setValueType(QELVariable::FLOAT);
        var->setCodesInCommentLabel(p35.varCode() + QLatin1Char(' ') + p35.unitCode());
        var->setQFSet(QELQualityFlagSet::SEADATANET);
        // The label is read before the variable is handed to the collection, and var is not
        // touched after that call.
        const QString label = var->fullLabel();
        const int id = collection->appendDerivedVar(var, QEL::missINT32);
        if (id < 0)
            continue;
        varIds.prepend(id);
        ++appended;
        description += QStringLiteral("\n%1: %2\n").arg(p35.varCode(), label);
        for (int source : qAsConst(sources)) {
            const QELVariable* v = collection->dataVar(source);
            if (v)
                description += QStringLiteral("\t%1 %2\n").arg(v->fullLabel(), v->commentLabel());
        }
    }

    const QString support = QCoreApplication::organizationName();
    if (missingConversions > 0 && !support.isEmpty())
        messages += QStringLiteral("Please contact ") + support
            + QStringLiteral(" and request inclusion of the missing conversions in the QEL conversion database.");
    // When nothing was appended, this one text replaces the messages gathered in the loop.
    if (appended == 0) {
        messages = QString::fromLatin1(noContributorsText);
        return 0;
    }
    const int primary = collection->primaryVarID();
    // The primary variable moves to the front only if it is still in the list; one that was used
    // as a source is not put back.
    if (varIds.removeAll(primary) > 0)
        varIds.prepend(primary);
    // The heading is put in front last, after the loop has written the entries it introduces.
    description.prepend(QString::fromLatin1(headerText)
                            .arg(sdnAggrAlgorithmText(algorithm), perSampleInfos == 1 ? "Yes" : "No",
                                 collection->signature(true, true, true), userName(), hostName(),
                                 QDateTime::currentDateTime().toString(Qt::ISODate)));
    return appended;
}
