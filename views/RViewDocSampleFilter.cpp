/*
 * Converts a sample filter to XML criteria and back, each entry pairing a list of variable ids
 * with a rule. The filter keeps bits for accepted flags while the document lists the rejected
 * ones, so both directions invert. Flags are stored with the id of their scheme, and reading maps
 * them to the scheme in which the collection shows the variable now. Range rules hold bounds for
 * numeric variables and patterns for the others. Parts that cannot be interpreted are skipped and
 * set no filter.
 */
#include "views/RViewDoc.h"

#include "collection/QELQualityFlagSet.h"
#include "collection/QELSampleFilter.h"
#include "collops/CollectionXml.h"
#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"
#include "util/QEL.h"
#include "util/XmlHelpers.h"
#include "views/RView.h"

#include <QLocale>

namespace {

const QString tagCriteria = QStringLiteral("SampleSelectionCriteria");
const QString tagEntry = QStringLiteral("SampleSelectionEntry");
const QString tagQuality = QStringLiteral("QualityFilter");
const QString tagRange = QStringLiteral("RangeFilter");
// Used for joining and for splitting, so both directions depend on the same text: "AB*" and "CD*"
// are stored as "AB* || CD*".
const QString patternSeparator = QStringLiteral(" || ");

// These limits stand for an absent bound; a rule whose two bounds equal them sets no range filter.
constexpr double fullMin = QEL::missDOUBLE;
constexpr double fullMax = QEL::largeDOUBLE;

// Range bounds decide which samples show: written so that they read back as the same number.
QString exactNumber(double value)
{
    // The shortest form that reads back exactly: 0.1 is written as "0.1", without trailing digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QELQualityFlagSet schemeOf(RCollection* collection, int id)
{
    const QELVariable* var = collection ? collection->dataVar(id) : nullptr;
    // Without a collection or variable the QEL scheme is assumed, so quality entries can still be
    // written.
    return var ? collection->shownQfSet(var) : QELQualityFlagSet(QELQualityFlagSet::QEL);
}

bool accepts(const QBitArray& bits, char flag)
{
    // A plain char may be signed, and a flag above 127 would then give a negative bit index; the
    // cast keeps codes within 0 to 255. A code beyond the array counts as not accepted.
    const int code = static_cast<unsigned char>(flag);
    return code < bits.size() && bits.testBit(code);
}

// The scheme's flags, in its own order, whose bits are clear; as character codes joined by ",".
QString rejectedFlags(const QELQualityFlagSet& scheme, const QBitArray& bits)
{
    QStringList codes;
    for (int i = 0; i < scheme.size(); ++i) {
        const char flag = scheme.qfVal(i);
        if (!accepts(bits, flag))
            codes << QString::number(static_cast<unsigned char>(flag));
    }
    // If the scheme's flags '1' and '4' are rejected, the text is "49,52".
    return codes.join(QLatin1Char(','));
}

void appendEntry(QDomDocument& document, QDomElement& criteria, const QString& ids, const QDomElement& rule)
{
    QDomElement entry = document.createElement(tagEntry);
    entry.setAttribute(QStringLiteral("var_ids"), ids);
    entry.appendChild(rule);
    criteria.appendChild(entry);
}

void storeQualityEntries(RCollection* collection, const QELSampleFilter& filter, QDomDocument& document,
                         QDomElement& criteria)
{
    // A work list: each round takes the first id and removes the others that can share its entry,
    // until none are left.
    QList<int> left = filter.qualityFilterVarIDs();
    while (!left.isEmpty()) {
        const int first = left.takeFirst();
        const QELQualityFlagSet scheme = schemeOf(collection, first);
        const QBitArray bits = filter.qualityFilter(first);
        // Variables of one scheme with the same accepted flags share an entry.
        QStringList ids;
        // Running backwards keeps removeAt from shifting positions still to be visited. The ids
        // come out reversed: 3, 5 and 8 with equal filters give "8,5,3".
        for (int i = left.size() - 1; i >= 0; --i) {
            const int id = left.at(i);
            if (schemeOf(collection, id) == scheme && filter.qualityFilter(id) == bits) {
                ids << QString::number(id);
                left.removeAt(i);
            }
        }
        ids << QString::number(first);
        QDomElement quality = document.createElement(tagQuality);
        // Character codes have a meaning only within their scheme, so its id is stored beside
        // them.
        quality.setAttribute(QStringLiteral("schema_id"), int(scheme.setID()));
        quality.appendChild(document.createTextNode(rejectedFlags(scheme, bits)));
        appendEntry(document, criteria, ids.join(QLatin1Char(',')), quality);
    }
}

void storeRangeEntries(RCollection* collection, const QELSampleFilter& filter, QDomDocument& document,
                       QDomElement& criteria)
{
    // Unlike the quality entries, ranges cannot be written without a collection, which supplies
    // both the ids and the variable types.
    if (!collection)
        return;
    for (int id : collection->dataVarIdList(true, true)) {
        // The section coordinate belongs to the section, whose positions change with it.
        if (id == RDataWindow::sectionCoordinateVarId)
            continue;
        const bool range = filter.isRangeFiltering(id);
        const bool patterns = filter.isWildCardFiltering(id);
        const QELVariable* var = collection->dataVar(id);
        if (!var || (!range && !patterns))
            continue;
        // If the active filter does not fit the variable's type, the element stays without
        // attributes and reads back as no filter.
        QDomElement rule = document.createElement(tagRange);
        if (range && var->isNumeric()) {
            const QPair<double, double> bounds = filter.rangeFilter(id);
            rule.setAttribute(QStringLiteral("min_value"), exactNumber(bounds.first));
            rule.setAttribute(QStringLiteral("max_value"), exactNumber(bounds.second));
        }
        if (patterns && !var->isNumeric())
            rule.setAttribute(QStringLiteral("wildcard_expression"), filter.wildCardFilter(id).join(patternSeparator));
        appendEntry(document, criteria, QString::number(id), rule);
    }
}

// The flags of a "QualityFilter" text: the low 8 bits of each integer part; other parts are skipped.
QList<char> flagsOf(const QString& text)
{
    QList<char> flags;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int code = part.trimmed().toInt(&ok, 10);
        // From "52, 49,x" come the flags '4' and '1'; 308 is cut to its low 8 bits and also gives
        // '4'.
        if (ok)
            flags.append(static_cast<char>(code & 0xFF));
    }
    return flags;
}

void readQualityFilter(RCollection* collection, const QDomElement& quality, const QList<int>& ids,
                       QELSampleFilter& filter)
{
    bool ok = false;
    const int schemeId = quality.attribute(QStringLiteral("schema_id")).toInt(&ok, 10);
    const QString text = quality.text();
    // Flags of a scheme this program does not know cannot be translated.
    if (!ok || schemeId < 0 || schemeId >= QELQualityFlagSet::setCount || text.isEmpty())
        return;
    const QELQualityFlagSet source(static_cast<QELQualityFlagSet::QFSetID>(schemeId));
    const QList<char> flags = flagsOf(text);
    for (int id : ids) {
        const QELQualityFlagSet target = schemeOf(collection, id);
        // All flags start as accepted and the listed ones are cleared, so codes the text does not
        // mention stay accepted.
        QBitArray bits(QELSampleFilter::flagBitCount, true);
        for (char flag : flags) {
            if (target.setID() != source.setID()) {
                // A character that is no flag of its scheme would translate as the default flag.
                if (source.indexOf(flag) == -1)
                    continue;
                // flag is the loop's own copy, so the translation for one variable does not affect
                // the list used for the next. If several source flags map to one target flag,
                // rejecting one of them is enough to reject it.
                flag = source.mapTo(flag, target);
            }
            const int code = static_cast<unsigned char>(flag);
            if (target.indexOf(flag) != -1 && code < bits.size())
                bits.clearBit(code);
        }
        // The filter is set even if no flag applied to this variable; it then accepts all codes.
        filter.setQualityFilter(id, bits);
    }
}

void readRangeFilter(RCollection* collection, const QDomElement& range, const QList<int>& ids, QELSampleFilter& filter)
{
    const double lo = extractAttrDbl(range, QStringLiteral("min_value"), fullMin);
    const double hi = extractAttrDbl(range, QStringLiteral("max_value"), fullMax);
    const QStringList patterns = extractAttrStr(range, QStringLiteral("wildcard_expression"), QString())
                                     .split(patternSeparator, Qt::SkipEmptyParts);
    for (int id : ids) {
        // The collection is used without a null test because extractSampleFilter returns earlier
        // when there is none.
        const QELVariable* var = collection->dataVar(id);
        if (!var)
            continue;
        // One given bound is enough: with only min_value="5" the range runs from 5 to fullMax.
        if ((lo != fullMin || hi != fullMax) && var->isNumeric())
            filter.setRangeFilter(id, lo, hi);
        if (!patterns.isEmpty() && !var->isNumeric())
            filter.setWildCardFilter(id, patterns);
    }
}

} // namespace

void RViewDoc::storeSampleFilter(RView* view, const QELSampleFilter& filter, QDomDocument& document,
                                 QDomElement& parent)
{
    if (!filter.isQualityFiltering(-1) && !filter.isRangeFiltering(-1) && !filter.isWildCardFiltering(-1))
        return;
    RCollection* collection = view ? view->collection : nullptr;
    QDomElement criteria = document.createElement(tagCriteria);
    storeQualityEntries(collection, filter, document, criteria);
    storeRangeEntries(collection, filter, document, criteria);
    // The element can end up empty, for instance when the only filter is a range on the section
    // coordinate, and is then left out.
    if (criteria.hasChildNodes())
        parent.appendChild(criteria);
}

// found separates a document without criteria from one whose criteria yield an empty filter. It is
// also true when criteria exist but the view has no collection to apply them to.
QELSampleFilter RViewDoc::extractSampleFilter(RView* view, int versionRank, const QDomElement& element, bool& found)
{
    (void)versionRank;
    QELSampleFilter filter;
    QDomElement criteria = element.firstChildElement(tagCriteria);
    if (criteria.isNull())
        criteria = element.firstChildElement(QStringLiteral("SampleSectionCriteria"));
    found = !criteria.isNull();
    RCollection* collection = view ? view->collection : nullptr;
    if (!found || !collection)
        return filter;
    // The tag is chosen once for the whole element: as soon as one "SampleSelectionEntry" exists,
    // "Sample" children are ignored.
    const QString entryTag = criteria.firstChildElement(tagEntry).isNull() ? QStringLiteral("Sample") : tagEntry;
    for (QDomElement entry = criteria.firstChildElement(entryTag); !entry.isNull();
         entry = entry.nextSiblingElement(entryTag)) {
        const QList<int> ids = extractVarIdList(entry, collection);
        if (ids.isEmpty())
            continue;
        // One entry may carry both rules, which then apply to the same ids.
        const QDomElement quality = entry.firstChildElement(tagQuality);
        if (!quality.isNull())
            readQualityFilter(collection, quality, ids, filter);
        const QDomElement range = entry.firstChildElement(tagRange);
        if (!range.isNull())
            readRangeFilter(collection, range, ids, filter);
    }
    return filter;
}
