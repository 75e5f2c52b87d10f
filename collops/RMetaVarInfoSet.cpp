#include "collops/RMetaVarInfoSet.h"

#include "collection/QELCompositeLabel.h"
#include "util/Formatting.h"

namespace {
using V = QELVariable;
using Q = QELQualityFlagSet;

struct Row
{
    const char* label;
    const char* units;
    V::VarType varType;
    V::ValueType valueType;
    int byteSize;
    int decimalCount;
    Q::QFSetID qfSetID;
    int conversionType;
};

// The table order is the order of the mandatory meta variables in every collection.
const Row mandatoryRows[] = {
    {"Cruise", "", V::METACRUISE, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
    {"Station", "", V::METASTATION, V::TEXT, 21, 0, Q::QEL, 0},
    {"Type", "", V::METATYPE, V::TEXT, 2, 0, Q::QEL, 0},
    {"Longitude", "degrees_east", V::METALONGITUDE, V::FLOAT, 4, 3, Q::QEL, 0},
    {"Latitude", "degrees_north", V::METALATITUDE, V::FLOAT, 4, 3, Q::QEL, 0},
    {"Year", "", V::METAYEAR, V::SHORT, 2, 0, Q::QEL, 0},
    {"Month", "", V::METAMONTH, V::BYTE, 1, 0, Q::QEL, 0},
    {"Day", "", V::METADAY, V::BYTE, 1, 0, Q::QEL, 0},
    {"Hour", "", V::METAHOUR, V::BYTE, 1, 0, Q::QEL, 0},
    {"Minute", "", V::METAMINUTE, V::BYTE, 1, 0, Q::QEL, 0},
    {"Second", "", V::METASECOND, V::FLOAT, 4, 0, Q::QEL, 0},
    {"Accession Number", "", V::METAACCESSIONNUMBER, V::UNSIGNED_INTEGER, 4, 0, Q::QEL, 0},
};

// Three bottom-depth entries, so that labels with and without units are recognised.
const Row optionalRows[] = {
    {"LOCAL_CDI_ID", "", V::METALOCALCDIID, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
    {"EDMO_code", "", V::METAEDMOCODE, V::INTEGER, 4, 0, Q::QEL, 0},
    {"Bot. Depth", "m", V::METABOTDEPTH, V::FLOAT, 4, 0, Q::QEL, 0},
    {"Bot.Depth", "m", V::METABOTDEPTH, V::FLOAT, 4, 0, Q::QEL, 0},
    {"Bot. Depth", "", V::METABOTDEPTH, V::FLOAT, 4, 0, Q::QEL, 0},
    {"Data Type", "", V::METAGTSPPDATATYPE, V::INDEXED_TEXT, 4, 0, Q::GTSPP, 0},
    {"Originator's Cruise", "", V::METAORIGCRUISE, V::INDEXED_TEXT, 4, 0, Q::WOD, 0},
    {"Originator's Station", "", V::METAORIGSTATION, V::INDEXED_TEXT, 4, 0, Q::WOD, 0},
    {"Investigator", "", V::METAINVESTIGATOR, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
    {"References", "", V::METAREFERENCE, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
    {"Instrument Depth", "m", V::METASENSORDEPTH, V::INDEXED_TEXT, 4, 0, Q::GTSPP, 0},
    {"Duration", "days", V::METADURATION, V::INTEGER, 4, 0, Q::GTSPP, 0},
    {"Instrument Info", "", V::METASDNINSTRUMENTINFO, V::INDEXED_TEXT, 4, 0, Q::SEADATANET, 0},
    {"P01 Codes in Originator File", "", V::METASDNP01CODES, V::INDEXED_TEXT, 4, 0, Q::SEADATANET, 0},
    {"P35 Contributor Codes", "", V::METASDNP35CONTRIBUTORCODES, V::INDEXED_TEXT, 4, 0, Q::SEADATANET, 0},
    {"P01 Contributor Codes", "", V::METASDNP01CONTRIBUTORCODES, V::INDEXED_TEXT, 4, 0, Q::SEADATANET, 0},
    {"Instruments", "", V::METAINSTRUMENTS, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
    {"Project Name", "", V::METAPROJECT, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
    {"Platform Name", "", V::METAPLATFORM, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
    {"Institution", "", V::METAINSTITUTION, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
    {"Comments", "", V::METACOMMENTSLINK, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
    {"Cruise Report", "", V::METACRUISEREPORTLINK, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
    {"SECT_ID", "", V::METABASIC, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
};

// A date layout fills year, month and day, a time layout hour, minute and second, with the
// types of the mandatory entries; the conversion code says how the column's text is read.
// Layouts are in lower case, because column labels are matched ignoring case.
const Row aliasRows[] = {
    {"mon/day/yr", "", V::METAYEAR, V::SHORT, 2, 0, Q::QEL, -1},
    {"mon/day/yr", "", V::METAMONTH, V::BYTE, 1, 0, Q::QEL, -1},
    {"mon/day/yr", "", V::METADAY, V::BYTE, 1, 0, Q::QEL, -1},
    {"mm/dd/yyyy", "", V::METAYEAR, V::SHORT, 2, 0, Q::QEL, -1},
    {"mm/dd/yyyy", "", V::METAMONTH, V::BYTE, 1, 0, Q::QEL, -1},
    {"mm/dd/yyyy", "", V::METADAY, V::BYTE, 1, 0, Q::QEL, -1},
    {"yyyy-mm-dd", "", V::METAYEAR, V::SHORT, 2, 0, Q::QEL, 52},
    {"yyyy-mm-dd", "", V::METAMONTH, V::BYTE, 1, 0, Q::QEL, 52},
    {"yyyy-mm-dd", "", V::METADAY, V::BYTE, 1, 0, Q::QEL, 52},
    {"yyyy-mm-ddthh", "", V::METAHOUR, V::BYTE, 1, 0, Q::QEL, 52},
    {"yyyy-mm-dd hh", "", V::METAHOUR, V::BYTE, 1, 0, Q::QEL, 52},
    {"yyyy-mm-ddthh:mm", "", V::METAMINUTE, V::BYTE, 1, 0, Q::QEL, 52},
    {"yyyy-mm-dd hh:mm", "", V::METAMINUTE, V::BYTE, 1, 0, Q::QEL, 52},
    {"yyyy-mm-ddthh:mm:ss", "", V::METASECOND, V::FLOAT, 4, 0, Q::QEL, 52},
    {"yyyy-mm-dd hh:mm:ss", "", V::METASECOND, V::FLOAT, 4, 0, Q::QEL, 52},
    {"yyyymmdd", "", V::METAYEAR, V::SHORT, 2, 0, Q::QEL, 2},
    {"yyyymmdd", "", V::METAMONTH, V::BYTE, 1, 0, Q::QEL, 2},
    {"yyyymmdd", "", V::METADAY, V::BYTE, 1, 0, Q::QEL, 2},
    {"mmddyyyy", "", V::METAYEAR, V::SHORT, 2, 0, Q::QEL, 50},
    {"mmddyyyy", "", V::METAMONTH, V::BYTE, 1, 0, Q::QEL, 50},
    {"mmddyyyy", "", V::METADAY, V::BYTE, 1, 0, Q::QEL, 50},
    {"ddmmyyyy", "", V::METAYEAR, V::SHORT, 2, 0, Q::QEL, 51},
    {"ddmmyyyy", "", V::METAMONTH, V::BYTE, 1, 0, Q::QEL, 51},
    {"ddmmyyyy", "", V::METADAY, V::BYTE, 1, 0, Q::QEL, 51},
    {"dd/mm/yyyy", "", V::METAYEAR, V::SHORT, 2, 0, Q::QEL, 53},
    {"dd/mm/yyyy", "", V::METAMONTH, V::BYTE, 1, 0, Q::QEL, 53},
    {"dd/mm/yyyy", "", V::METADAY, V::BYTE, 1, 0, Q::QEL, 53},
    {"yyyy/mm/dd", "", V::METAYEAR, V::SHORT, 2, 0, Q::QEL, 54},
    {"yyyy/mm/dd", "", V::METAMONTH, V::BYTE, 1, 0, Q::QEL, 54},
    {"yyyy/mm/dd", "", V::METADAY, V::BYTE, 1, 0, Q::QEL, 54},
    {"hh:mm", "", V::METAHOUR, V::BYTE, 1, 0, Q::QEL, 40},
    {"hh:mm", "", V::METAMINUTE, V::BYTE, 1, 0, Q::QEL, 40},
    {"hh:mm", "", V::METASECOND, V::FLOAT, 4, 0, Q::QEL, 40},
    {"hhmm", "", V::METAHOUR, V::BYTE, 1, 0, Q::QEL, 18},
    {"hhmm", "", V::METAMINUTE, V::BYTE, 1, 0, Q::QEL, 18},
    {"hhmm", "", V::METASECOND, V::FLOAT, 4, 0, Q::QEL, 18},
    {"Lon", "", V::METALONGITUDE, V::FLOAT, 4, 3, Q::QEL, 0},
    {"Lat", "", V::METALATITUDE, V::FLOAT, 4, 3, Q::QEL, 0},
    {"EXPOCODE", "", V::METACRUISE, V::INDEXED_TEXT, 4, 0, Q::QEL, 0},
    {"STNNBR", "", V::METASTATION, V::TEXT, 21, 0, Q::QEL, 0},
};

template<size_t N> QList<RMetaVarInfo> infoList(const Row (&rows)[N])
{
    QList<RMetaVarInfo> list;
    list.reserve(static_cast<int>(N));
    for (const Row& r : rows)
        list.append({QString::fromUtf8(r.label), QString::fromUtf8(r.units), r.varType, r.valueType, r.byteSize,
                     r.decimalCount, r.qfSetID, r.conversionType});
    return list;
}

// Column labels that are special forms are matched by prefix even when exactness is asked.
const char* const specialPrefixes[] = {"yyyy-mm-dd", "longitude", "latitude", "lon [", "lat [", "lon (", "lat ("};

bool isSpecialForm(const QString& label)
{
    for (const char* prefix : specialPrefixes)
        if (label.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

const QList<RMetaVarInfo>& RMetaVarInfoSet::mandatories()
{
    static const QList<RMetaVarInfo> list = infoList(mandatoryRows);
    return list;
}

const QList<RMetaVarInfo>& RMetaVarInfoSet::optionals()
{
    static const QList<RMetaVarInfo> list = infoList(optionalRows);
    return list;
}

const QList<RMetaVarInfo>& RMetaVarInfoSet::aliases()
{
    static const QList<RMetaVarInfo> list = infoList(aliasRows);
    return list;
}

RMetaVarInfoSet::RMetaVarInfoSet(Selection selection)
{
    if (selection & Mandatory)
        infos += mandatories();
    if (selection & Optional)
        infos += optionals();
    if (selection & Aliases)
        infos += aliases();
    for (const RMetaVarInfo& info : infos)
        fullLabels << QELCompositeLabel(info.label, info.units).label();
    for (int i = 0; i < fullLabels.size(); ++i)
        indexesOfFoldedLabel[caseFoldedText(fullLabels.at(i))].append(i);
}

QELVariable* RMetaVarInfoSet::metaVariable(const RMetaVarInfo& info)
{
    return new QELVariable(info.label, info.units, info.decimalCount, info.qfSetID, info.varType, info.valueType,
                           info.byteSize);
}

QELVariable* RMetaVarInfoSet::metaVariableAt(int index) const
{
    return metaVariable(infos.at(index));
}

QList<int> RMetaVarInfoSet::indexListFor(QELVariable::VarType varType) const
{
    QList<int> indexes;
    for (int i = 0; i < infos.size(); ++i)
        if (infos.at(i).varType == varType)
            indexes.append(i);
    return indexes;
}

int RMetaVarInfoSet::firstIndexOf(QELVariable::VarType varType) const
{
    for (int i = 0; i < infos.size(); ++i)
        if (infos.at(i).varType == varType)
            return i;
    return -1;
}

QELVariable* RMetaVarInfoSet::firstMetaVariableOf(QELVariable::VarType varType) const
{
    const int i = firstIndexOf(varType);
    return i < 0 ? nullptr : metaVariableAt(i);
}

QList<RMetaVarInfo> RMetaVarInfoSet::infoListFor(QELVariable::VarType varType) const
{
    QList<RMetaVarInfo> list;
    for (const RMetaVarInfo& info : infos)
        if (info.varType == varType)
            list.append(info);
    return list;
}

QList<int> RMetaVarInfoSet::matchingIndexList(const QString& label, bool exact) const
{
    const bool byFullLabel = exact && !isSpecialForm(label);
    QList<int> indexes;
    if (byFullLabel) {
        // Labels equal but for case fold alike; the comparison still decides.
        for (int i : indexesOfFoldedLabel.value(caseFoldedText(label)))
            if (label.compare(fullLabels.at(i), Qt::CaseInsensitive) == 0)
                indexes.append(i);
        return indexes;
    }
    for (int i = 0; i < infos.size(); ++i) {
        const RMetaVarInfo& info = infos.at(i);
        if (label.startsWith(info.label, Qt::CaseInsensitive))
            indexes.append(i);
    }
    return indexes;
}

int RMetaVarInfoSet::firstMatchingIndex(const QString& label, bool exact) const
{
    const QList<int> indexes = matchingIndexList(label, exact);
    return indexes.isEmpty() ? -1 : indexes.first();
}

int RMetaVarInfoSet::mandatoryMetaVarCount(CollectionFormat format)
{
    return format == QELCF6 ? 12 : 11;
}

QELVarPtrList RMetaVarInfoSet::mandatoryMetaVars(CollectionFormat format)
{
    QELVarPtrList vars;
    const int n = mandatoryMetaVarCount(format);
    for (int i = 0; i < n; ++i)
        vars.append(metaVariable(mandatories().at(i)));
    // These formats keep the cruise label in the station record instead of the string pool.
    if (format == QELCF5)
        vars.first()->setValueType(QELVariable::TEXT, 21);
    else if (format == NETCDF)
        vars.first()->setValueType(QELVariable::TEXT, 81);
    return vars;
}

QELVarPtrList RMetaVarInfoSet::primaryVarMinMaxVars()
{
    QELVarPtrList vars;
    vars.append(new QELVariable(QStringLiteral("PrimaryVarMin"), QString(), 2, QELQualityFlagSet::QEL,
                                QELVariable::METAPRIMVARMIN, QELVariable::FLOAT, 4));
    vars.append(new QELVariable(QStringLiteral("PrimaryVarMax"), QString(), 2, QELQualityFlagSet::QEL,
                                QELVariable::METAPRIMVARMAX, QELVariable::FLOAT, 4));
    return vars;
}

QELVariable* RMetaVarInfoSet::bottomDepthVar()
{
    static const RMetaVarInfoSet optionalSet(Optional);
    return optionalSet.firstMetaVariableOf(QELVariable::METABOTDEPTH);
}
