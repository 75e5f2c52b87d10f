#include "import/readers/RSdnNcFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RSdnSemanticHeader.h"
#include "import/RVarConnector.h"
#include "import/ValueExtraction.h"
#include "import/netcdf/NcAccess.h"
#include "import/readers/RSdnCsvContent.h"
#include "import/readers/RSdnImportSettings.h"
#include "import/readers/RSdnResources.h"
#include "util/RDateTime.h"
#include "util/RMemArea.h"
#include "util/RMessageList.h"

#include <netcdf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const QString julianDateCode = QStringLiteral("SDN:P01::CJDY1101");
const QString crsName = QStringLiteral("crs");
const QString timeName = QStringLiteral("TIME");
const QString instanceDim = QStringLiteral("INSTANCE");

const QStringList& sdnMetaNames()
{
    static const QStringList names {"SDN_CRUISE",    "SDN_STATION",      "LONGITUDE",     "LATITUDE",
                                    "SDN_BOT_DEPTH", "SDN_LOCAL_CDI_ID", "SDN_EDMO_CODE", "SDN_XLINK"};
    return names;
}

struct MetaSource
{
    const char* name;
    QELVariable::VarType varType;
    QELVariable::ValueType valueType; // FLOAT ones become DOUBLE for the time code
};

const MetaSource metaSources[] = {
    {"SDN_CRUISE", QELVariable::METACRUISE, QELVariable::INDEXED_TEXT},
    {"SDN_STATION", QELVariable::METASTATION, QELVariable::INDEXED_TEXT},
    {"LONGITUDE", QELVariable::METALONGITUDE, QELVariable::FLOAT},
    {"LATITUDE", QELVariable::METALATITUDE, QELVariable::FLOAT},
    {"SDN_LOCAL_CDI_ID", QELVariable::METALOCALCDIID, QELVariable::INDEXED_TEXT},
    {"SDN_EDMO_CODE", QELVariable::METAEDMOCODE, QELVariable::INTEGER},
    {"SDN_XLINK", QELVariable::METAREFERENCE, QELVariable::INDEXED_TEXT},
    {"SDN_BOT_DEPTH", QELVariable::METABOTDEPTH, QELVariable::FLOAT},
};

QString dimName(int ncid, int dimId)
{
    char name[NC_MAX_NAME + 1] = {};
    return nc_inq_dimname(ncid, dimId, name) == NC_NOERR ? QString::fromUtf8(name) : QString();
}

} // namespace

RSdnNcFileReader::RSdnNcFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath)
    : RNcFileReader(importer, userFilePath, importFilePath)
{
}

bool RSdnNcFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    if (!open()) {
        messages->appendErrorMsg(msgNOPEN);
        return false;
    }
    if (!isAcceptableFileType(messages)) {
        close();
        return false;
    }
    const bool result = createImportVarsFromImportFile(messages, &RSdnResources::settings().autoQualifiers());
    close();
    return result;
}

bool RSdnNcFileReader::isAcceptableFileType(RMessageList* messages)
{
    if (!ncGetFirstAttributeValueAsString(ncId, NC_GLOBAL, "Conventions")
             .contains(QLatin1String("SeaDataNet"), Qt::CaseInsensitive)) {
        messages->appendErrorMsg(msgNSDNNC);
        return false;
    }
    const QString feature = ncGetFirstAttributeValueAsString(ncId, NC_GLOBAL, "featureType");
    if (feature.isEmpty()) {
        messages->appendErrorMsg(msgNFEATTYP);
        return false;
    }
    inquireDimInfos(messages);
    if (!ncMetaVarNames)
        createNcResources();
    *ncMetaVarNames = sdnMetaNames();
    // The time of a station is read through its units.
    if (!ncTimeVarNames->contains(timeName))
        ncTimeVarNames->append(timeName);
    stationIndex = -1;
    const auto length = [this](const char* name) {
        return int(std::min<uint64_t>(dimLengthByName.value(QString::fromLatin1(name), 0), uint64_t(INT_MAX)));
    };
    if (feature == QLatin1String("profile")) {
        featureTypeCode = Profile;
        stationDim = QStringLiteral("MAXZ");
        zVarNames = QStringList {"DEPTH", "PRES", "HEIGHT"};
        stationCount = length("INSTANCE");
        samplesPerStation = length("MAXZ");
        ncMetaVarNames->append(timeName);
    } else if (feature == QLatin1String("timeSeries")) {
        featureTypeCode = TimeSeries;
        stationDim = QStringLiteral("MAXT");
        zVarNames = QStringList {timeName};
        stationCount = length("INSTANCE");
        samplesPerStation = length("MAXT");
    } else if (feature == QLatin1String("trajectory")) {
        featureTypeCode = Trajectory;
        stationDim = QStringLiteral("MAXT");
        zVarNames = QStringList {"DEPTH", "PRES", "HEIGHT"};
        stationCount = length("MAXT");
        samplesPerStation = 1;
    } else {
        messages->appendErrorMsg(msgNVFEATTYP.arg(feature));
        featureTypeCode = Unknown;
        return false;
    }

    ncDataVarNames->clear();
    int count = 0;
    if (nc_inq_nvars(ncId, &count) != NC_NOERR)
        count = 0;
    for (int id = 0; id < count; ++id) {
        char name[NC_MAX_NAME + 1] = {};
        int dims[NC_MAX_VAR_DIMS];
        int dimCount = 0;
        if (nc_inq_varname(ncId, id, name) != NC_NOERR || nc_inq_varndims(ncId, id, &dimCount) != NC_NOERR
            || dimCount < 2 || dimCount > NC_MAX_VAR_DIMS || nc_inq_vardimid(ncId, id, dims) != NC_NOERR)
            continue;
        const QString text = QString::fromUtf8(name);
        if (!ncMetaVarNames->contains(text) && dimName(ncId, dims[0]) == instanceDim
            && dimName(ncId, dims[1]) == stationDim)
            ncDataVarNames->append(text);
    }

    bool result = inquireVarInfos(messages) > 0;
    const int cdiId = varIdByName.value(QStringLiteral("SDN_LOCAL_CDI_ID"), -1);
    const int length80 = varStringLengths.value(cdiId, 0);
    const char* raw = cdiId >= 0 && length80 >= 1 ? loadVarData(cdiId) : nullptr;
    char buffer[300];
    const char* text
        = raw ? ncTextValueFromRaw(raw, length80, 0, loadedElementCount(cdiId) / length80, buffer) : nullptr;
    localCdiId = text ? QString::fromLatin1(text).trimmed() : QStringLiteral("unknown");
    edmoCode.clear();
    const int edmoId = varIdByName.value(QStringLiteral("SDN_EDMO_CODE"), -1);
    if (loadVarData(edmoId) && loadedElementCount(edmoId) > 0) {
        if (typeOf(edmoId) == NC_INT) {
            int32_t code = 0;
            std::memcpy(&code, memArea->regionAddress(edmoId), sizeof code);
            edmoCode = QString::number(code);
        } else {
            // Stored in another type: read by conversion, a fill giving no code.
            const double code = loadedNumber(edmoId, 0);
            if (code != QEL::missDOUBLE && std::fabs(code) < 1e15)
                edmoCode = QString::number(qint64(code));
        }
    }
    if (localCdiId.isEmpty()) {
        messages->appendErrorMsg(msgNMANDV.arg(QStringLiteral("SDN_LOCAL_CDI_ID")));
        result = false;
    }
    if (edmoCode.isEmpty()) {
        messages->appendErrorMsg(msgNMANDV.arg(QStringLiteral("SDN_EDMO_CODE")));
        result = false;
    }
    return result;
}

bool RSdnNcFileReader::createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>*)
{
    if (varIdByName.isEmpty())
        return false;
    disconnectTargetVars(dataConnections);
    disconnectTargetVars(metaConnections);
    clearImportVarList();
    deleteCollectionInfo();
    primaryImportVar = nullptr;
    primaryVarId = -1;
    sampleQFSetID = stationQFSetID = RSdnResources::sdnQfSetID;
    for (const QString& name : qAsConst(*ncMetaVarNames))
        importVarFor(name);
    RSdnResources::createExtendedImportMetaVariables(importVars);
    for (const QString& name : qAsConst(*ncDataVarNames))
        if (name != crsName && !name.endsWith(QLatin1String("_QC")))
            importVarFor(name);
    if (!primaryImportVar) {
        messages->appendErrorMsg(msgNOPRIMV);
        return false;
    }
    importVars.move(importVars.indexOf(primaryImportVar), 0);
    const QStringList properties = RSdnResources::collectionProperties(primaryImportVar);
    dataField = QELCollection::dataFieldID(properties.value(1));
    dataType = QELCollection::dataTypeID(properties.value(2));

    QELCollectionInfo* info = collectionInfoFromImportFile();
    const int m = RMetaVarInfoSet::mandatoryMetaVarCount(QELCF6);
    QELVarPtrList* metaVars = info->metaVarsPtr();
    const RMetaVarInfoSet catalogue(RMetaVarInfoSet::Optional);
    // LOCAL_CDI_ID, EDMO code and bottom depth follow the primary-variable range; one the file
    // described already is moved there rather than repeated.
    for (QELVariable::VarType type :
         {QELVariable::METABOTDEPTH, QELVariable::METAEDMOCODE, QELVariable::METALOCALCDIID}) {
        QELVariable* v = nullptr;
        const int at = metaVars->indexOf(type);
        if (at >= 0)
            v = metaVars->takeAt(at);
        else
            v = catalogue.firstMetaVariableOf(type);
        if (v)
            metaVars->insert(std::min(m + 2, int(metaVars->size())), v);
    }
    for (int i = 0; i < std::min(m + 5, info->metaVarCount()); ++i) {
        QELVariable* v = info->metaVar(i);
        v->setQFSet(QELQualityFlagSet::SEADATANET);
        if (v->type() == QELVariable::METASTATION)
            v->setValueType(QELVariable::INDEXED_TEXT, 4);
    }
    return true;
}

RImportVariable* RSdnNcFileReader::importVarFor(const QString& name)
{
    const int id = varIdByName.value(name, -1);
    if (id < 0)
        return nullptr;
    if (RImportVariable* existing = findImportVarFor(id))
        return existing;
    if (name == timeName && featureTypeCode != TimeSeries)
        return nullptr;
    const QString unitsText = ncGetFirstAttributeValueAsString(ncId, id, "units");
    const QString parameter = ncGetFirstAttributeValueAsString(ncId, id, "sdn_parameter_urn");
    const QString unitCode = ncGetFirstAttributeValueAsString(ncId, id, "sdn_uom_urn");
    const RSdnImportSettings& settings = RSdnResources::settings();
    QString label = parameter.isEmpty() ? name : settings.label(parameter, name);
    QString units = unitCode.isEmpty() ? unitsText : settings.label(unitCode, unitsText);

    const QString instrument = ncGetFirstAttributeValueAsString(ncId, id, "sdn_instrument_urn");
    const QString fallRate = ncGetFirstAttributeValueAsString(ncId, id, "sdn_fall_rate_urn");
    if (!instrument.isEmpty() || !fallRate.isEmpty()) {
        QStringList parts {parameter};
        if (!instrument.isEmpty())
            parts << instrument;
        if (!fallRate.isEmpty())
            parts << fallRate;
        instrumentInfos << parts.join(QLatin1Char(' '));
    }

    const bool timeCode = parameter == julianDateCode;
    QELVariable::VarType varType = QELVariable::BASIC;
    QELVariable::ValueType valueType = QELVariable::FLOAT;
    for (const MetaSource& source : metaSources)
        if (name == QLatin1String(source.name)) {
            varType = source.varType;
            valueType = source.valueType;
        }
    if (varType == QELVariable::METABOTDEPTH) {
        label = QStringLiteral("Bot. Depth");
        units = QStringLiteral("m");
    }
    if (valueType == QELVariable::FLOAT && timeCode)
        valueType = QELVariable::DOUBLE;
    const int size = valueType == QELVariable::DOUBLE ? 8 : 4;
    const int decimals = valueType == QELVariable::DOUBLE ? 4 : (valueType == QELVariable::FLOAT ? 2 : 0);
    RImportVariable* v = createImportVar(id, label, units, decimals, varType, valueType, size,
                                         QELQualityFlagSet::SEADATANET, QString());
    if (!parameter.isEmpty() || !unitCode.isEmpty())
        v->setCodesInCommentLabel(QStringLiteral("%1 %2").arg(parameter, unitCode).trimmed());
    v->setOrigin(id, qcVarIds.value(id, -1), -1, -1);
    if (!primaryImportVar && zVarNames.contains(name, Qt::CaseInsensitive)) {
        primaryImportVar = v;
        primaryVarId = id;
    }
    return v;
}

bool RSdnNcFileReader::prepareReadyRead()
{
    if (readPrepared)
        return true;
    if (!open())
        return false;
    if (memArea)
        memArea->clear();
    for (auto it = varIdByName.cbegin(); it != varIdByName.cend(); ++it) {
        loadVarData(it.value());
        loadVarData(qcVarIds.value(it.value(), -1));
    }
    close();
    // No station lies beyond the data a file holds, whatever length its dimensions claim.
    int64_t held = 0;
    for (auto it = varIdByName.cbegin(); it != varIdByName.cend(); ++it) {
        const int64_t n = loadedElementCount(it.value()) / std::max(varStringLengths.value(it.value(), 1), 1);
        const bool perStation = featureTypeCode == Trajectory || !ncDataVarNames->contains(it.key());
        held = std::max(held, perStation ? n : (samplesPerStation > 0 ? n / samplesPerStation : 0));
    }
    stationCount = int(std::min<int64_t>(stationCount, held));
    readPrepared = true;
    return true;
}

double RSdnNcFileReader::loadedMetaNumber(const QString& name, int64_t index, double defaultFill) const
{
    const int id = varIdByName.value(name, -1);
    if (id < 0 || loadedElementCount(id) == 0)
        return QEL::missDOUBLE;
    const double v = loadedNumber(id, index);
    if (!fillValues.contains(id) && v == defaultFill)
        return QEL::missDOUBLE;
    return v;
}

QString RSdnNcFileReader::loadedText(const QString& name, int64_t index) const
{
    const int id = varIdByName.value(name, -1);
    const int length = varStringLengths.value(id, 0);
    int64_t n = 0;
    const char* raw = length > 0 ? loadedData(id, length, n) : nullptr;
    char buffer[300];
    const char* text = raw ? ncTextValueFromRaw(raw, length, index, n, buffer) : nullptr;
    return text ? QString::fromLatin1(text).trimmed() : QString();
}

bool RSdnNcFileReader::hasByteFlags(int varId) const
{
    const int type = typeOf(varId);
    return type == NC_BYTE || type == NC_CHAR || type == NC_UBYTE;
}

int RSdnNcFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    ++stationIndex;
    if (isAtEnd() || !station)
        return 0;
    const int64_t i = stationIndex;
    const int64_t s = samplesPerStation;
    station->clearData();
    // A station nobody could place on a map is not written at all.
    if (!extractMetaValues(messages, station, stationIndex)) {
        if (messages)
            messages->appendWarningMsg(
                QStringLiteral("Station %1 has no valid position. Station skipped.").arg(stationIndex + 1));
        return 0;
    }
    station->setSampleCount(samplesPerStation);

    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        const RNcConnection c(*this, it, station, QELQualityFlagSet::SEADATANET);
        if (!c.container || !c.importVar || c.infileID < 0)
            continue;
        const bool hasFill = fillValues.contains(c.infileID);
        const int q = c.flagID;
        int64_t flagCount = 0;
        const char* flags = q >= 0 && hasByteFlags(q) ? loadedData(q, 1, flagCount) : nullptr;
        const int samples = std::min(samplesPerStation, int(c.container->values.size()));
        for (int k = 0; k < samples; ++k) {
            const int64_t element = i * s + k;
            // Outside the loaded data, a fill or not finite: -1e10.
            const double raw = loadedNumber(c.infileID, element);
            if (raw == QEL::missDOUBLE || (!hasFill && raw == 99999.0))
                continue;
            c.container->values[size_t(k)] = extractDataValue(raw, it.value(), false, QEL::missDOUBLE);
            char flag = 0;
            if (flags)
                flag = element < flagCount ? flags[element] : 0;
            else if (q >= 0)
                flag = loadedFlag(q, element);
            // A value without a flag in the file is not checked, not missing.
            c.container->flags[k] = flag && RSdnResources::sdnQfSet ? RSdnResources::sdnQfSet->mapTo(flag, c.qfSet)
                                                                     : c.defaultFlag;
        }
        c.container->updateNonMissDataCount();
    }
    return samplesPerStation;
}

bool RSdnNcFileReader::extractMetaValues(RMessageList* messages, RImportStation* station, int index)
{
    station->clearMetaData();
    RCoreMetaData& core = station->coreMetaData();
    const double lon = loadedMetaNumber(QStringLiteral("LONGITUDE"), index, 99999.0);
    if (lon == QEL::missDOUBLE)
        return false;
    core.longitude = lon;
    const double lat = loadedMetaNumber(QStringLiteral("LATITUDE"), index, 99999.0);
    if (lat == QEL::missDOUBLE)
        return false;
    core.latitude = lat;

    const auto text = [this](const char* name, int64_t element) {
        const QString n = QString::fromLatin1(name);
        return varIdByName.contains(n) ? loadedText(n, element) : QStringLiteral("unknown");
    };
    core.cruise = text("SDN_CRUISE", featureTypeCode == Trajectory ? 0 : index);
    core.station = featureTypeCode == Trajectory ? QString::number(index + 1) : text("SDN_STATION", index);
    core.type = QStringLiteral("*");

    const int timeId = varIdByName.value(timeName, -1);
    const RDateTime reference = refTimes.value(timeId, RDateTime(0, 1, 1, 0, 0, 0));
    // A time series holds one time per sample: its station time is that of its first sample.
    const int64_t timeElement = featureTypeCode == TimeSeries ? int64_t(index) * samplesPerStation : index;
    const double time = loadedMetaNumber(timeName, timeElement, 999999.0);
    // Beyond some million years no calendar holds the value.
    if (time != QEL::missDOUBLE && std::fabs(time) < 1e9) {
        RDateTime ref = reference;
        int year, month, day, hour, minute;
        double second;
        convertDate(time - 0.5, CnvDaysSince, &ref, year, month, day, hour, minute, second);
        setCoreDateTime(core, year, month, day, hour, minute, second);
    }

    const QELCollectionInfo* info = station->collectionInfo();
    const auto setMeta = [station, info](QELVariable::VarType type, const QString& value) {
        const int at = info ? info->metaVarIndexOf(type) : -1;
        if (at >= 0)
            station->setMetaValue(at, value, info->metaVar(at)->defaultQfVal(), nullptr);
    };
    const double bottom = loadedMetaNumber(QStringLiteral("SDN_BOT_DEPTH"), index, -999.0);
    if (bottom != QEL::missDOUBLE)
        setMeta(QELVariable::METABOTDEPTH, QString::number(bottom, 'g', 6));
    setMeta(QELVariable::METAEDMOCODE, edmoCode);
    setMeta(QELVariable::METALOCALCDIID, localCdiId);
    const QStringList references = xlinkReferences(index);
    if (!references.isEmpty())
        setMeta(QELVariable::METAREFERENCE, references.join(QStringLiteral(" | ")));
    setMeta(QELVariable::METASDNINSTRUMENTINFO, instrumentInfos.join(QStringLiteral(" | ")));
    extractExtendedMetaValues(messages, station, index);
    return true;
}

QStringList RSdnNcFileReader::xlinkReferences(int index) const
{
    QStringList hrefs;
    const int64_t n = int64_t(dimLengthByName.value(QStringLiteral("REFMAX"), 0));
    const QString name = QStringLiteral("SDN_XLINK");
    const int id = varIdByName.value(name, -1);
    if (id < 0 || n <= 0 || loadedElementCount(id) == 0)
        return hrefs;
    for (int64_t e = int64_t(index) * n; e < int64_t(index) * n + n; ++e) {
        RSdnReferenceEntry entry;
        if (entry.extract(loadedText(name, e)))
            hrefs << entry.href;
    }
    return hrefs;
}

bool RSdnNcFileReader::extractExtendedMetaValues(RMessageList* messages, RImportStation* station, int)
{
    const QStringList row
        = RSdnResources::csvContent ? RSdnResources::csvContent->metadataFor(localCdiId, edmoCode) : QStringList();
    if (row.isEmpty()) {
        if (RSdnResources::csvContent && !RSdnResources::csvContent->isEmpty() && messages)
            messages->appendWarningMsg(msgNMDF.arg(edmoCode, localCdiId));
        return false;
    }
    const QELCollectionInfo* info = station->collectionInfo();
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        const int m = it.key();
        const QELVariable* target = info ? info->metaVar(m) : nullptr;
        if (m < 11 || !target)
            continue;
        const RImportVariable* iv = it.value()->importVariable();
        const char flag = RSdnResources::extendedMetaFlag(iv, target);
        const int column = iv ? iv->origin3() : -1;
        if (column >= 0 && column < row.size())
            station->setMetaValue(m, row.at(column), flag, nullptr);
    }
    return true;
}

void RSdnNcFileReader::prefixLastMessages(RMessageList* messages)
{
    RSdnResources::prefixMessages(messages, edmoCode, localCdiId, fileNameDescriptor());
}

void RSdnNcFileReader::updateCollectionInfo(QELCollectionInfo* target, const QELCollectionInfo* source)
{
    RSdnResources::updateSdnCollectionInfo(target, source, this);
}
