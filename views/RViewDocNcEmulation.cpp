/*
 * Writes the settings that present a netCDF file as a collection into an XML element, and sets up
 * a netCDF reader again from such an element. Storing leaves out most values that equal the
 * fallback used on reading, so a changed default has to change on both sides. Reading has a fixed
 * order: the dimensions first, then the primary variable, whose level count may come from the lead
 * dimension, then the meta variable connections, and last the dimension types and the station
 * indexing. The decimal counts travel separately as two text lists that go back to the caller.
 */
#include "views/RViewDoc.h"

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "util/XmlHelpers.h"
#include "views/RView.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
const QString emulationTag = QStringLiteral("NetcdfEmulation");

QString digitsText(const QList<int>& counts)
{
    // Counts of 2, 0 and 3 become "2,0,3"; an empty list becomes an empty text, which digitsOf
    // turns back into an empty list.
    QStringList parts;
    for (int n : counts)
        parts.append(QString::number(n));
    return parts.join(QLatin1Char(','));
}

// The ","-separated counts of child/digits_counts, at most limit of them.
QList<int> digitsOf(const QDomElement& emulation, const QString& child, int limit)
{
    QList<int> counts;
    const QDomElement element = emulation.firstChildElement(child);
    if (element.isNull())
        return counts;
    const QString text = element.firstChildElement(QStringLiteral("digits_counts")).text();
    // Splitting an empty text still yields one empty part, which would read as a count of 0, hence
    // the early return.
    if (text.isEmpty())
        return counts;
    for (const QString& part : text.split(QLatin1Char(','))) {
        // Surplus counts are dropped: "1,2,3" with a limit of 2 gives 1 and 2.
        if (counts.size() >= limit)
            break;
        // A part that is no integer becomes 0 rather than being skipped, so the counts after it
        // keep their positions.
        counts.append(part.toInt());
    }
    return counts;
}

// A whole number of at least 0 as the attribute gives it; fallback when absent, -1 when it is none.
qint64 extractAttrCount(const QDomElement& element, const QString& name, qint64 fallback)
{
    if (!element.hasAttribute(name))
        return fallback;
    // Going through a double lets counts beyond the int range pass. Below 9.0e15 a double holds
    // whole numbers exactly, so the cast back loses nothing; 12.5 fails the floor test and gives
    // -1.
    const double v = extractAttrDbl(element, name, -1);
    return (v >= 0 && v < 9.0e15 && v == std::floor(v)) ? qint64(v) : -1;
}
} // namespace

void RViewDoc::storeNCEmulation(RView* view, QDomDocument& document, QDomElement& parent)
{
    // A null view becomes a null collection, for which the other overload writes nothing.
    storeNCEmulation(view ? view->collection : nullptr, document, parent);
}

void RViewDoc::storeNCEmulation(RCollection* collection, QDomDocument& document, QDomElement& parent)
{
    // The cast gives null both for a missing reader and for a reader of another kind, so
    // collections not read from netCDF leave the parent element unchanged.
    auto* reader = dynamic_cast<RNetCdfFileReader*>(collection ? collection->ncFileReader() : nullptr);
    if (!reader)
        return;
    QDomElement emulation = document.createElement(emulationTag);
    int primaryId = 0;
    int levels = 0;
    double dummy = 0;
    reader->primaryVarInfo(primaryId, levels, dummy);
    emulation.setAttribute(QStringLiteral("primaryVarID"), primaryId);
    // A negative id means there is no primary variable; the dummy value then takes its place in
    // the element.
    if (primaryId >= 0) {
        const RNcDimension* dim = reader->ncDimFromVarID(primaryId);
        // The level count is written only when it differs from the dimension's length. Negative
        // counts are tested first because the cast to unsigned would turn them into huge numbers.
        if (dim && (levels < 0 || quint64(levels) != dim->length))
            emulation.setAttribute(QStringLiteral("primaryVarLength"), levels);
    } else if (dummy != 0) {
        // Six significant digits are kept, so 1234.5678 is stored as 1234.57.
        emulation.setAttribute(QStringLiteral("dmyPrimaryVarVal"), QString::number(dummy, 'g', 6));
    }

    for (int i = 0; i < reader->dimensions.size(); ++i) {
        const RNcDimension& d = reader->dimensions[i];
        // An unused dimension gets no element, and extractNCDimPrms then leaves the reader's own
        // entry for that index as it is.
        if (d.isUsed == 0)
            continue;
        QDomElement e = document.createElement(QStringLiteral("Dimension"));
        e.setAttribute(QStringLiteral("index"), i);
        e.setAttribute(QStringLiteral("varID"), d.coordVarId);
        // Reading assumes 1 when the attribute is absent, so positive values need not be written.
        if (d.isNeeded <= 0)
            e.setAttribute(QStringLiteral("isNeeded"), d.isNeeded);
        if (d.isUsed <= 0)
            e.setAttribute(QStringLiteral("isUsed"), d.isUsed);
        if (d.isLeadDim > 0)
            e.setAttribute(QStringLiteral("isLeadDim"), d.isLeadDim);
        if (d.subsetStart > 0)
            e.setAttribute(QStringLiteral("strtIDX"), d.subsetStart);
        if (d.subsetStride >= 2)
            e.setAttribute(QStringLiteral("incIDX"), d.subsetStride);
        // Signed arithmetic matters for a dimension of length 0, where length - 1 must be -1 and
        // not wrap around. For length 10 an end of 9 is the default and is left out, while 7 is
        // written.
        if (qint64(d.subsetEnd) < qint64(d.length) - 1)
            e.setAttribute(QStringLiteral("endIDX"), d.subsetEnd);
        if (d.count < d.length)
            e.setAttribute(QStringLiteral("length"), QString::number(d.count));
        emulation.appendChild(e);
    }

    if (const RFileReader* base = dynamic_cast<const RFileReader*>(reader)) {
        const RFileReader::ConnectionMap& connections = base->metaVarConnections();
        for (auto it = connections.cbegin(); it != connections.cend(); ++it) {
            const RVarConnector* c = it.value();
            const RImportVariable* v = c->importVariable();
            QDomElement e = document.createElement(QStringLiteral("MetaVariable"));
            // The key of the map is the target meta variable. It is written twice, but
            // extractNCEmulation reads it from "trgVID" alone.
            e.setAttribute(QStringLiteral("index"), it.key());
            e.setAttribute(QStringLiteral("trgVID"), it.key());
            // A connector without an import variable is stored with column -1, which on reading
            // matches no file variable and gets the label "Default".
            e.setAttribute(QStringLiteral("colID"), v ? v->infileID() : -1);
            if (v && v->origin2() >= 0)
                e.setAttribute(QStringLiteral("qfColID"), v->origin2());
            // Type 0, factor 1 and offset 0 are the fallbacks on reading, so a plain connection
            // carries none of these attributes.
            if (c->conversionType() != 0)
                e.setAttribute(QStringLiteral("cnvType"), int(c->conversionType()));
            if (c->factor() != 1)
                e.setAttribute(QStringLiteral("cnvFactor"), QString::number(c->factor(), 'g', 6));
            if (c->offset() != 0)
                e.setAttribute(QStringLiteral("cnvOffset"), QString::number(c->offset(), 'g', 6));
            if (!c->defaultText().isEmpty())
                e.setAttribute(QStringLiteral("dfltVal"), c->defaultText());
            emulation.appendChild(e);
        }
    }

    // The position in each list is the variable's index; no ids are stored with the counts.
    QList<int> metaDigits;
    for (int i = 0; i < collection->metaVarCount(); ++i)
        metaDigits.append(collection->metaVar(i)->decimalCount());
    QList<int> dataDigits;
    // The qualified name selects the dataVar of the base class QELCollection, whatever RCollection
    // itself declares.
    for (int i = 0; i < collection->dataVarCount(); ++i)
        dataDigits.append(collection->QELCollection::dataVar(i)->decimalCount());
    QDomElement metas = document.createElement(QStringLiteral("MetaVariables"));
    appendDomTextChild(document, metas, QStringLiteral("digits_counts"), digitsText(metaDigits));
    emulation.appendChild(metas);
    QDomElement datas = document.createElement(QStringLiteral("Variables"));
    appendDomTextChild(document, datas, QStringLiteral("digits_counts"), digitsText(dataDigits));
    emulation.appendChild(datas);
    parent.appendChild(emulation);
}

// Returns false, with leadDimIndex untouched, when there is no emulation element or the engine is
// no netCDF reader, so callers must initialise it. Otherwise the result is true even if each
// element was skipped, and leadDimIndex is -1 when no accepted element is flagged as lead.
bool RViewDoc::extractNCDimPrms(NetCdfEngine* engine, const QDomElement& root, int& leadDimIndex)
{
    auto* reader = dynamic_cast<RNetCdfFileReader*>(engine);
    const QDomElement emulation = root.firstChildElement(emulationTag);
    if (emulation.isNull() || !reader)
        return false;
    leadDimIndex = -1;
    const QDomNodeList elements = emulation.elementsByTagName(QStringLiteral("Dimension"));
    for (int k = 0; k < elements.size(); ++k) {
        const QDomElement e = elements.at(k).toElement();
        const int index = extractAttrInt(e, QStringLiteral("index"), -1);
        const int varId = extractAttrInt(e, QStringLiteral("varID"), -1);
        // Index and variable id are checked against the open file, which may differ from the one
        // the settings were stored for.
        if (index < 0 || index >= reader->dimensions.size() || varId < 0 || varId >= int(reader->variables.size()))
            continue;
        RNcDimension& d = reader->dimensions[index];
        const qint64 full = qint64(d.length);
        const int first = extractAttrInt(e, QStringLiteral("strtIDX"), 0);
        const int step = extractAttrInt(e, QStringLiteral("incIDX"), 1);
        // The default end is the last index, capped to what an int can hold; for an empty
        // dimension it is -1.
        const qint64 last = extractAttrInt(e, QStringLiteral("endIDX"), int(std::min<qint64>(full - 1, INT_MAX)));
        const qint64 taken = extractAttrCount(e, QStringLiteral("length"), full);
        // Emulations come in view files from elsewhere: a subset the file cannot give is not taken.
        if (first < 0 || step < 1 || last > full - 1 || taken < 0 || taken > full || (full > 0 && last < first))
            continue;
        d.coordVarId = varId;
        d.isNeeded = extractAttrInt(e, QStringLiteral("isNeeded"), 1);
        d.isUsed = extractAttrInt(e, QStringLiteral("isUsed"), 1);
        d.isLeadDim = extractAttrInt(e, QStringLiteral("isLeadDim"), 0);
        d.subsetStart = first;
        d.subsetStride = step;
        d.subsetEnd = int(last);
        d.count = quint64(taken);
        // If several accepted elements are flagged as lead, the last one determines the index.
        if (d.isLeadDim != 0)
            leadDimIndex = index;
    }
    // Called once after the loop, when the dimensions have taken over all accepted elements.
    reader->setVariablesUsedStatus();
    return true;
}

// On false neither the reader nor the two lists have been changed. The description may be null;
// then targets and meta digits have no upper limit.
bool RViewDoc::extractNCEmulation(const QDomDocument& document, RNetCdfFileReader* reader,
                                  const QELCollectionInfo* description, QList<int>& metaDigits, QList<int>& dataDigits)
{
    const QDomElement root = document.documentElement();
    const QDomElement emulation = root.firstChildElement(emulationTag);
    if (root.isNull() || emulation.isNull() || !reader)
        return false;
    const int primaryId = emulation.attribute(QStringLiteral("primaryVarID")).toInt();
    const double dummy = extractAttrDbl(emulation, QStringLiteral("dmyPrimaryVarVal"), 0);
    const int length = extractAttrInt(emulation, QStringLiteral("primaryVarLength"), -1);
    int lead = -1;
    // The result can be ignored since reader and element were checked above; only lead is needed,
    // and it stays -1 without a lead dimension.
    extractNCDimPrms(reader, root, lead);
    int levels = length;
    // Without a stored length, a lead dimension with a count of 33 gives 33 levels, and a document
    // without a lead gives 1.
    if (levels == -1)
        levels = lead >= 0 ? int(std::min<quint64>(reader->dimensions[lead].count, INT_MAX)) : 1;
    // Setting the primary variable makes its first dimension the lead; the document's own lead
    // flags hold, or profiles stored along a second dimension would reopen as one station per level.
    QVector<int> leadFlags;
    for (const RNcDimension& d : reader->dimensions)
        leadFlags.append(d.isLeadDim);
    reader->setPrimaryVarInfo(primaryId, levels, dummy);
    // Without a lead in the document, the flags that setPrimaryVarInfo leaves behind stay in
    // force.
    if (lead >= 0)
        for (int i = 0; i < reader->dimensions.size(); ++i)
            reader->dimensions[i].isLeadDim = leadFlags[i];

    if (RFileReader* base = dynamic_cast<RFileReader*>(reader)) {
        const QDomNodeList elements = emulation.elementsByTagName(QStringLiteral("MetaVariable"));
        for (int k = 0; k < elements.size(); ++k) {
            const QDomElement e = elements.at(k).toElement();
            const int target = e.attribute(QStringLiteral("trgVID")).toInt();
            // Readers index meta values by this key.
            if (target < 0 || (description && target >= description->metaVarCount()))
                continue;
            const int column = e.attribute(QStringLiteral("colID")).toInt();
            const int flagColumn = extractAttrInt(e, QStringLiteral("qfColID"), -1);
            const auto conversion = ConversionType(extractAttrInt(e, QStringLiteral("cnvType"), 0));
            const double factor = extractAttrDbl(e, QStringLiteral("cnvFactor"), 1);
            const double offset = extractAttrDbl(e, QStringLiteral("cnvOffset"), 0);
            const QString dflt = extractAttrStr(e, QStringLiteral("dfltVal"), QString());
            QString label = QStringLiteral("Default");
            // Factor and offset go to the file variable as well as to the connector below. A
            // column outside the file, such as -1, changes no variable.
            if (column >= 0 && column < int(reader->variables.size())) {
                RNcVariable* v = reader->variables[size_t(column)].get();
                v->cnvFactor = factor;
                v->cnvOffset = offset;
                label = v->fullLabel();
            }
            RImportVariable* iv = base->createImportVar(column, label, 2, QELVariable::BASIC, QELVariable::FLOAT, 4,
                                                        QELQualityFlagSet::QEL, QString());
            // The second argument is the flag column that storeNCEmulation takes from origin2; -1
            // stands for none.
            iv->setOrigin(column, flagColumn, -1, -1);
            base->connectTargetMetaVar(
                target, new RVarConnector(iv, conversion, factor, offset, RDateTime(0, 1, 1, 0, 0, 0), dflt));
        }
    }

    metaDigits
        = digitsOf(emulation, QStringLiteral("MetaVariables"), description ? description->metaVarCount() : INT_MAX);
    // There can be no more data digits than the file has variables, which bounds the list for any
    // document.
    dataDigits = digitsOf(emulation, QStringLiteral("Variables"), int(reader->variables.size()));

    // These calls come last because dimensions, primary variable and connections must have their
    // final state by then.
    reader->setDimType(QELVariable::LONGITUDEID, 4);
    reader->setDimType(QELVariable::LATITUDEID, 3);
    reader->setDimType(QELVariable::YEARID, 1);
    reader->setStationIndexingPrms();
    return true;
}
