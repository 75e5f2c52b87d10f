// The SeaDataNet exports to new collections: P35 aggregation and harmonisation of units.

#include "manager/RCollectionManager.h"

#include "collection/QELCollectionInventory.h"
#include "collection/QELQualityFlagSet.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVariable.h"
#include "import/readers/RSdnImportSettings.h"
#include "manager/P06Converter.h"
#include "manager/P35Container.h"
#include "util/QEL.h"
#include "util/System.h"
#include "util/TextFiles.h"
#include "util/XmlHelpers.h"
#include "util/host/RMainWindowServices.h"
#include "util/host/RWindowServices.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMultiMap>

#include <cmath>
#include <functional>

namespace {

const char* const aggregatedTitle = "Export to SDN Aggregated Collection";
const char* const harmonizedTitle = "Export to SDN Harmonized Collection";
const char* const logName = "missing_conversions.log";
const char* const harmonizationNotSuitable
    = "Collection is not suitable for SDN harmonization.\n\nNo output collection will be created.";
const char* const harmonizationNoSources
    = "Could not find contributing variables.\n\nNo output collection will be created.";
const char* const harmonizedHeader
    = "SDN Harmonized QEL Collection\n\nAlgorithm:\t%1\nPer-Sample Infos:\t%2\nSource:\t%3\n"
      "Creator:\t%4@%5\nCreateTime:\t%6\n\nSDN Harmonized Variables:\n";

// The vocabulary files cannot ship with the program: a missing one is named, with the folder it
// goes into and where it is published. False when the file is there.
bool reportMissingFile(RMainWindowServices* w, const QString& title, const QString& what, const QString& path,
                       const QString& folder, const QString& published)
{
    if (QFileInfo::exists(path))
        return false;
    messageBox(w, title,
               QStringLiteral("%1 \"%2\" is missing. It goes into the folder %3:\n\n%4")
                   .arg(what, QFileInfo(path).fileName(), folder, QDir::toNativeSeparators(path)),
               published, RMainWindowServices::Information);
    return true;
}

// Both SeaDataNet import settings files, the user's entries over the installation's.
void loadSdnImportSettings(RSdnImportSettings& settings, RMainWindowServices* w)
{
    const QString name = QStringLiteral("import/sdn_import_settings.xml");
    settings.load(w->includeDirectory() + name);
    settings.load(w->userDirectory() + name);
}

// Removes the temporary variables however the export ends.
struct SdnVarsCleanup
{
    std::function<void()> run;
    ~SdnVarsCleanup() { run(); }
};

} // namespace

int RCollectionManager::deleteSdnAggregatedVars()
{
    if (!current)
        return 0;
    QList<int> ids;
    for (const RDrvdVariable* v : current->derivedVarPtrList())
        if (v->drvdType() == DRVDVART::SDNAGGREGATEDVAR)
            ids.append(v->varID());
    int deleted = 0;
    for (int id : qAsConst(ids))
        deleted += current->deleteDerivedVar(id);
    return deleted;
}

QString RCollectionManager::exportAsP35AggregatedColl()
{
    if (!current || !currView)
        return QString();
    RMainWindowServices* w = window();
    const SdnVarsCleanup cleanup {[this] { deleteSdnAggregatedVars(); }};
    const QString title = QString::fromLatin1(aggregatedTitle);
    const bool batch = w->isBatchMode();
    if (reportMissingFile(w, title, QStringLiteral("The P35 vocabulary file"),
                          w->userDirectory() + QStringLiteral("import/P35_vocab.xml"),
                          QStringLiteral("\"import/\" of the user folder"),
                          QStringLiteral("The P35 vocabulary is published by the NERC Vocabulary Server at "
                                         "https://vocab.nerc.ac.uk/collection/P35/current/ (save it as RDF/XML); "
                                         "the export fetches it from there when it can reach the server.")))
        return QString();

    const P06Converter converter(w->userDirectory() + QStringLiteral("import/sdn_unit_conversions.txt"));
    RSdnImportSettings settings;
    loadSdnImportSettings(settings, w);
    P35Container vocabulary(w->userDirectory() + QStringLiteral("import/P35_vocab.xml"), &settings);
    QELQualityFlagSet qfSet(QELQualityFlagSet::QEL);

    int algorithm = BestOf;
    int perSampleInfos = 0;
    if (!batch && !w->sdnAggregationDialog(&algorithm, &perSampleInfos))
        return QString();

    QList<int> ids;
    QString messages;
    QString description;
    int count = 0;
    {
        const RBusyIndication busy(w->windowServices(), QStringLiteral("Defining P35 aggregated variables"), false);
        count = vocabulary.appendAggregatedVars(current, converter, &settings, &qfSet, algorithm, perSampleInfos, ids,
                                                messages, description);
    }

    QString logPath;
    if (!batch && !messages.isEmpty()) {
        const QString tmp = w->tmpDirPath();
        if (!tmp.isEmpty() && appendRecord(QDir(tmp).filePath(QLatin1String(logName)), messages))
            logPath = QDir(tmp).filePath(QLatin1String(logName));
        messageBoxWithDetails(w, title, QStringLiteral("Missing conversions encountered."), logPath, false);
    }
    if (count == 0)
        return QString();

    const QString target
        = exportAsCollectionProc(title, QStringLiteral("P35AGGREGATION"), QStringLiteral("aggregated_"), messages,
                                 description, current->metaVarPtrList(), ids);
    if (!logPath.isEmpty() && !target.isEmpty()) {
        const QString misc = RCollection(target).miscDir();
        const QString moved = misc + QLatin1String(logName);
        if (QDir().mkpath(misc)) {
            QFile::remove(moved);
            if (!QFile::rename(logPath, moved) && QFile::copy(logPath, moved))
                QFile::remove(logPath);
        }
    }
    return target;
}

void RCollectionManager::exportAsSdnHarmonizedCollection()
{
    if (!current || !currView)
        return;
    RMainWindowServices* w = window();
    const SdnVarsCleanup cleanup {[this] { deleteSdnAggregatedVars(); }};
    const QString title = QString::fromLatin1(harmonizedTitle);
    QELQualityFlagSet qfSet(QELQualityFlagSet::QEL);
    QList<int> ids;
    QString messages;
    QString description;
    if (appendSdnHarmonizedVars(BestOf, 1, &qfSet, ids, messages, description) > 0)
        exportAsCollectionProc(title, QStringLiteral("SDNHARMONIZATION"), QStringLiteral("harmonized_"), messages,
                               description, current->metaVarPtrList(), ids);
    else if (!messages.isEmpty())
        messageBox(w, title, messages, QString(), RMainWindowServices::Information);
}

int RCollectionManager::appendSdnHarmonizedVars(int algorithm, int perSampleInfos, QELQualityFlagSet* qfSet,
                                                QList<int>& varIds, QString& messages, QString& description)
{
    if (!current)
        return 0;
    RMainWindowServices* w = window();
    const QString settingsPath = w->includeDirectory() + QStringLiteral("import/sdn_harmonization_settings.xml");
    if (reportMissingFile(w, QString::fromLatin1(harmonizedTitle), QStringLiteral("The SeaDataNet harmonisation settings file"),
                          settingsPath, QStringLiteral("\"import/\" of the installation's include folder"),
                          QStringLiteral("It lists the P01 parameters to harmonise and the factors between their "
                                         "P06 units, and is not distributed with the program. The P01 parameters "
                                         "and P06 units are published by the NERC Vocabulary Server at "
                                         "https://vocab.nerc.ac.uk/collection/P01/current/ and "
                                         "https://vocab.nerc.ac.uk/collection/P06/current/.")))
        return 0;
    const QDomElement root = domDocumentFromFile(settingsPath).documentElement();
    if (root.isNull()) {
        messages = QStringLiteral("The SeaDataNet harmonisation settings cannot be read:\n\n%1")
                       .arg(QDir::toNativeSeparators(settingsPath));
        return 0;
    }

    QMap<QString, QString> parameters;
    const QDomNodeList paramEntries
        = root.firstChildElement(QStringLiteral("Parameters")).elementsByTagName(QStringLiteral("Entry"));
    for (int i = 0; i < paramEntries.size(); ++i) {
        const QDomElement e = paramEntries.at(i).toElement();
        parameters.insert(e.attribute(QStringLiteral("code")), e.attribute(QStringLiteral("descr")));
    }
    P06Converter converter;
    const QDomNodeList conversions
        = root.firstChildElement(QStringLiteral("UnitConversions")).elementsByTagName(QStringLiteral("Entry"));
    for (int i = 0; i < conversions.size(); ++i) {
        const QDomElement e = conversions.at(i).toElement();
        const QString source = e.attribute(QStringLiteral("source"));
        const QString target = e.attribute(QStringLiteral("target"));
        const QString factorText = e.attribute(QStringLiteral("factor"));
        bool ok = false;
        const double factor = factorText.toDouble(&ok);
        // A factor of 0 would silently turn every harmonised value into 0.
        if (!ok || !std::isfinite(factor)) {
            messages += QStringLiteral("Conversion factor '%1' of '%2' > '%3' is not a number.\n")
                            .arg(factorText, source, target);
            continue;
        }
        converter.append(e.attribute(QStringLiteral("param")), source, target, factor, 0.0);
    }
    RSdnImportSettings settings;
    loadSdnImportSettings(settings, w);

    // Keys "P01,target unit", entries "variable id,source unit".
    QMultiMap<QString, QString> groups;
    varIds.clear();
    const QELCollectionInventory* inventory = current->QELCollection::collectionInventory();
    for (int id : current->dataVarIdList(true, false)) {
        if (!inventory || inventory->dataCount(id) <= 0)
            continue;
        varIds.append(id);
        const QString comment = current->dataVar(id)->commentLabel();
        const QString p01 = QELVariable::codeFromCommentLabel(comment, QStringLiteral("SDN:P01"));
        const QString p06 = QELVariable::codeFromCommentLabel(comment, QStringLiteral("SDN:P06"));
        const QString target = converter.preferredUnitCodeFor(p01, p06);
        if (parameters.contains(p01) && !target.isEmpty())
            groups.insert(QStringLiteral("%1,%2").arg(p01, target), QStringLiteral("%1,%2").arg(id).arg(p06));
    }
    if (groups.isEmpty()) {
        messages = QString::fromLatin1(harmonizationNotSuitable);
        return 0;
    }

    int appended = 0;
    const QStringList keys = groups.uniqueKeys();
    for (int k = keys.size() - 1; k >= 0; --k) {
        const QString& key = keys.at(k);
        const int comma = key.indexOf(QLatin1Char(','));
        const QString p01 = key.left(comma);
        const QString target = key.mid(comma + 1);
        QVector<int> sources;
        QVector<double> factors;
        QVector<double> offsets;
        QString name;
        // values() gives the newest entry first, the highest variable id.
        for (const QString& entry : groups.values(key)) {
            const int at = entry.indexOf(QLatin1Char(','));
            const int id = entry.left(at).toInt();
            double factor = 1.0;
            double offset = 0.0;
            if (!converter.conversionSpecs(p01, entry.mid(at + 1), target, factor, offset))
                continue;
            sources.append(id);
            factors.append(factor);
            offsets.append(offset);
            varIds.removeAll(id);
            const QString candidate = current->dataVar(id)->nameLabel(false);
            if (candidate.size() > name.size())
                name = candidate;
        }
        if (sources.isEmpty())
            continue;
        // The constructor sets its own text: the run's messages are kept apart.
        QEL::Status status = QEL::NoErr;
        QString problems;
        auto* var
            = new RDrvdVariable(status, problems, current, QStringLiteral("*") + name, settings.label(target, target),
                                DRVDVART::SDNAGGREGATEDVAR, current->dataVar(sources.first())->decimalCount(), sources,
                                {algorithm, perSampleInfos}, factors + offsets, {}, qfSet);
        messages += problems;
        if (status != QEL::NoErr) {
            delete var;
            continue;
        }
        var->setValueType(QELVariable::FLOAT);
        var->setCodesInCommentLabel(p01 + QLatin1Char(' ') + target);
        var->setComment(var->commentLabel() + QStringLiteral(" | Descr: %1").arg(parameters.value(p01)));
        var->setQFSet(QELQualityFlagSet::SEADATANET);
        const QString label = var->fullLabel();
        const int newId = current->appendDerivedVar(var, QEL::missINT32);
        if (newId < 0)
            continue;
        varIds.prepend(newId);
        ++appended;
        description += QStringLiteral("\n%1 %2: %3\n").arg(p01, target, label);
        for (int source : qAsConst(sources)) {
            const QELVariable* v = current->dataVar(source);
            description += QStringLiteral("\t%1 %2\n").arg(v->fullLabel(), v->commentLabel());
        }
    }
    if (appended == 0) {
        messages = QString::fromLatin1(harmonizationNoSources);
        return 0;
    }
    const int primary = current->primaryVarID();
    if (varIds.removeAll(primary) > 0)
        varIds.prepend(primary);
    description.prepend(QString::fromLatin1(harmonizedHeader)
                            .arg(sdnAggrAlgorithmText(algorithm), perSampleInfos == 1 ? "Yes" : "No",
                                 current->signature(true, true, true), userName(), hostName(),
                                 QDateTime::currentDateTime().toString(Qt::ISODate)));
    return appended;
}
