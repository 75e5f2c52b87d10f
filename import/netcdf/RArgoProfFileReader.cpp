#include "import/netcdf/RArgoProfFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELQualityFlagSet.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "science/EOS80.h"
#include "util/QEL.h"
#include "util/RMemArea.h"
#include "util/RMessageList.h"

#include <netcdf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

int RArgoProfFileReader::collTemplate = -1;
const QString RArgoProfFileReader::msgNARGOPROF = QStringLiteral("Not an Argo profile file.");

namespace {


bool isValue(float v, float fill) { return std::isfinite(v) && v != fill; }

} // namespace

void RArgoProfFileReader::createArgoProfResources(int collectionTemplate)
{
    createArgoResources();
    *ncMetaVarNames << QStringLiteral("JULD_LOCATION") << QStringLiteral("DIRECTION");
    setCollectionInfoAndVarNameLists(collectionTemplate);
    // CORA profiles may hold pressures only; their depths are computed from them.
    if (collectionTemplate == coraTemplate)
        *ncDataVarNames << QStringLiteral("PRES") << QStringLiteral("PRES_ADJUSTED");
    collTemplate = collectionTemplate;
}

void RArgoProfFileReader::deleteArgoProfResources()
{
    deleteArgoResources();
    collTemplate = -1;
}

bool RArgoProfFileReader::isAcceptableFileType(int code) { return code >= 1 && code <= 13 && code % 2 == 1; }

bool RArgoProfFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    lastPlatformNumber.clear();
    lastCycleNumber = -1;
    cycleRepeatCount = -1;
    return analyzeArgoFile(messages, &RArgoProfFileReader::isAcceptableFileType, msgNARGOPROF,
                           QStringLiteral("N_PROF"));
}

bool RArgoProfFileReader::createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* nameMap)
{
    depthsOnlyFromPressures = false;
    if (RNcFileReader::createImportVarsFromImportFile(messages, nameMap) || collTemplate != coraTemplate || !ociNc
        || ociNc->dataVarCount() < 2 || ociNc->primaryVarID() != 0)
        return primaryImportVar != nullptr;
    // A CORA file without a depth variable: the two depths come from PRES and PRES_ADJUSTED.
    const int pres = varIdByName.value(QStringLiteral("PRES"), -1);
    const int adjusted = varIdByName.value(QStringLiteral("PRES_ADJUSTED"), -1);
    if (pres < 0 || adjusted < 0)
        return false;
    const int ids[2] = {pres, adjusted};
    // In the template's order, before the other data variables: a collection made by the import
    // is laid out after this list.
    int at = 0;
    while (at < importVars.size() && importVars.at(at)->isMetaVar())
        ++at;
    for (int i = 0; i < 2; ++i) {
        auto* v = new RImportVariable(*ociNc->dataVar(i));
        v->setOrigin(ids[i], qcVarIds.value(ids[i], -1), -1, -1);
        importVars.insert(at + i, v);
        if (i == 0)
            primaryImportVar = v;
    }
    depthsOnlyFromPressures = true;
    return true;
}

bool RArgoProfFileReader::prepareReadyRead()
{
    if (readPrepared)
        return true;
    if (!reopenForReading())
        return false;
    // A row of levels takes four bytes a level in the file, so a damaged header's level count
    // beyond the file's size (or a million levels, for compressed files) holds nothing to read.
    const uint64_t levelLimit = uint64_t(std::max<qint64>(importByteSize, 1000000));
    levelCount = int(std::min<uint64_t>(dimLengthByName.value(QStringLiteral("N_LEVELS"), 0),
                                        std::min<uint64_t>(levelLimit, uint64_t(INT_MAX / 8))));
    const size_t n = size_t(levelCount);
    primary.assign(n, 0.0f);
    values.assign(n, 0.0f);
    errors.assign(n, 0.0f);
    flags.assign(n, '\0');
    adjusted.assign(n, 0.0f);
    isSample.assign(n, 0);
    profileShaped.clear();
    // The depth variables, and the pressures that stand in for them in files without depths.
    static const char* const depthNames[2][2] = {{"DEPH", "PRES"}, {"DEPH_ADJUSTED", "PRES_ADJUSTED"}};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 2; ++i)
            depthIds[k][i] = varIdByName.value(QLatin1String(depthNames[k][i]), -1);
    loadMetaVarDataFromFile();
    readPrepared = true;
    return true;
}

bool RArgoProfFileReader::isProfileShaped(int varId)
{
    const auto found = profileShaped.constFind(varId);
    if (found != profileShaped.cend())
        return found.value();
    int dims[2] = {-1, -1};
    int dimCount = 0;
    int profDim = -1;
    int levelDim = -1;
    const bool shaped = ncId >= 0 && varId >= 0 && nc_inq_varndims(ncId, varId, &dimCount) == NC_NOERR
        && dimCount == 2 && nc_inq_vardimid(ncId, varId, dims) == NC_NOERR
        && nc_inq_dimid(ncId, "N_PROF", &profDim) == NC_NOERR && nc_inq_dimid(ncId, "N_LEVELS", &levelDim) == NC_NOERR
        && dims[0] == profDim && dims[1] == levelDim;
    profileShaped.insert(varId, shaped);
    return shaped;
}

void RArgoProfFileReader::readLevels(int varId, int p, float* out)
{
    const size_t start[2] = {size_t(p), 0};
    const size_t count[2] = {1, size_t(levelCount)};
    if (levelCount == 0)
        return;
    if (!isProfileShaped(varId) || nc_get_vara_float(ncId, varId, start, count, out) != NC_NOERR)
        std::fill(out, out + levelCount, std::numeric_limits<float>::quiet_NaN());
}

bool RArgoProfFileReader::readLevelFlags(int varId, int p, char* out)
{
    const size_t start[2] = {size_t(p), 0};
    const size_t count[2] = {1, size_t(levelCount)};
    return levelCount > 0 && isProfileShaped(varId) && nc_get_vara_text(ncId, varId, start, count, out) == NC_NOERR;
}

int RArgoProfFileReader::depthsFromPressures(int p, double latitude, float& presFill, float& adjFill, int& presQc,
                                             int& adjQc)
{
    int pres = -1;
    int adj = -1;
    if (nc_inq_varid(ncId, "PRES", &pres) != NC_NOERR || nc_inq_varid(ncId, "PRES_ADJUSTED", &adj) != NC_NOERR
        || nc_get_att_float(ncId, pres, "_FillValue", &presFill) != NC_NOERR
        || nc_get_att_float(ncId, adj, "_FillValue", &adjFill) != NC_NOERR
        || nc_inq_varid(ncId, "PRES_QC", &presQc) != NC_NOERR
        || nc_inq_varid(ncId, "PRES_ADJUSTED_QC", &adjQc) != NC_NOERR)
        return 0;
    readLevels(pres, p, primary.data());
    readLevels(adj, p, adjusted.data());
    int converted = 0;
    for (int i = 0; i < levelCount; ++i) {
        isSample[size_t(i)] = isValue(primary[size_t(i)], presFill);
        if (isSample[size_t(i)]) {
            primary[size_t(i)] = float(calDepthEOS80(primary[size_t(i)], latitude));
            ++converted;
        }
        if (isValue(adjusted[size_t(i)], adjFill))
            adjusted[size_t(i)] = float(calDepthEOS80(adjusted[size_t(i)], latitude));
    }
    return converted;
}

int RArgoProfFileReader::depthOrigin(int infileID) const
{
    for (int k = 0; k < 2; ++k)
        for (int id : depthIds[k])
            if (id >= 0 && id == infileID)
                return k;
    return -1;
}

bool RArgoProfFileReader::extractMetaValues(RImportStation* station, int index)
{
    station->clearMetaData();
    RCoreMetaData& core = station->coreMetaData();
    const double lon = loadedValue(QStringLiteral("LONGITUDE"), index, 99999.0);
    const double lat = loadedValue(QStringLiteral("LATITUDE"), index, 99999.0);
    if (lon == QEL::missDOUBLE || lat == QEL::missDOUBLE)
        return false;
    core.longitude = lon;
    core.latitude = lat;
    const QString platform = ncStringValue(QStringLiteral("PLATFORM_NUMBER"), index, QStringLiteral("unknown"));
    core.cruise = platform;
    const QString direction = ncStringValue(QStringLiteral("DIRECTION"), index, QString());
    const QString mode = ncStringValue(QStringLiteral("DATA_MODE"), index, QString());
    const double cycleValue = loadedValue(QStringLiteral("CYCLE_NUMBER"), index, 99999.0);
    if (cycleValue == QEL::missDOUBLE || !(std::fabs(cycleValue) < double(INT_MAX))) {
        core.station = QStringLiteral("unknown");
    } else {
        const int cycle = int(cycleValue);
        if (platform == lastPlatformNumber && cycle == lastCycleNumber) {
            ++cycleRepeatCount;
        } else {
            lastPlatformNumber = platform;
            lastCycleNumber = cycle;
            cycleRepeatCount = 0;
        }
        QString label = QString::number(cycle);
        // "a" to "z", then "aa", "ab" …: a cycle of more than 26 profiles (ship casts under one
        // platform and cycle) must not run on into punctuation and control characters.
        QString repeat;
        for (int n = cycleRepeatCount; n > 0; n = (n - 1) / 26)
            repeat.prepend(QChar('a' + (n - 1) % 26));
        label += repeat;
        label += QStringLiteral("_%1_%2").arg(mode, direction);
        if (bioFile)
            label += QStringLiteral("_bio");
        core.station = label;
    }
    core.type = QStringLiteral("C");
    const int juld = varIdByName.value(QStringLiteral("JULD_LOCATION"), -1);
    setCoreDateTime(core, loadedValue(QStringLiteral("JULD_LOCATION"), index, 999999.0),
                    refTimes.value(juld, RDateTime()));
    extractExtendedMetaValues(station, index);
    return true;
}

int RArgoProfFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    ++stationIndex;
    if (isAtEnd() || !station)
        return 0;
    const int p = stationIndex;

    // The primary values are those of the target's primary variable, wherever the target holds it.
    const QELCollectionInfo* target = station->collectionInfo();
    const RVarConnector* primaryConnector = dataConnections.value(target ? target->primaryVarID() : 0);
    const int primaryId = primaryConnector ? primaryConnector->infileID() : -1;
    if (primaryId < 0) {
        // Without primary values no profile can have samples.
        if (RMessageList* list = messages ? messages : (importer ? importer->messageList() : nullptr))
            list->appendErrorMsg(msgNOPRIMV);
        stationIndex = stationCount;
        return 0;
    }
    const float primaryFill = float(fillValues.value(primaryId, 99999.0));
    readLevels(primaryId, p, primary.data());
    int count = 0;
    for (int i = 0; i < levelCount; ++i) {
        isSample[size_t(i)] = isValue(primary[size_t(i)], primaryFill);
        count += isSample[size_t(i)];
    }

    station->clearData();
    if (!extractMetaValues(station, p))
        return 0;

    bool fromPressure = false;
    float presFill = 0;
    float adjFill = 0;
    int presQc = -1;
    int adjQc = -1;
    if ((count == 0 || depthsOnlyFromPressures) && importer && importer->importActionID() == RImporter::CoraAction) {
        count = depthsFromPressures(p, station->coreMetaData().latitude, presFill, adjFill, presQc, adjQc);
        fromPressure = count > 0;
    }
    if (count == 0)
        return 0;
    station->setSampleCount(count);

    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        RNcConnection c(*this, it, station, QELQualityFlagSet::ARGO);
        RVarDataContainer* container = c.container;
        const RImportVariable* importVar = c.importVar;
        const bool isNumeric = c.isNumeric;
        int qcId = c.flagID;
        int errId = c.errorID;
        // Argo data are numbers: a text target can only take a default.
        if (!container || !c.targetVar || (importVar && (c.infileID < 0 || !isNumeric)))
            continue;
        if (isNumeric ? container->values.size() < size_t(count) : container->flags.size() < count)
            continue;

        const float* source = values.data();
        float fill = 0;
        if (importVar) {
            const int depth = fromPressure ? depthOrigin(c.infileID) : -1;
            if (depth >= 0) {
                source = depth == 0 ? primary.data() : adjusted.data();
                fill = depth == 0 ? presFill : adjFill;
                qcId = depth == 0 ? presQc : adjQc;
                errId = -1;
            } else {
                readLevels(c.infileID, p, values.data());
                fill = float(fillValues.value(c.infileID, 99999.0));
            }
        }
        const bool hasFlags = importVar && qcId >= 0 && readLevelFlags(qcId, p, flags.data());
        container->hasErrors = importVar && errId >= 0;
        if (container->hasErrors) {
            if (container->errors.size() < container->values.size())
                container->errors.resize(container->values.size(), QEL::missDOUBLE);
            readLevels(errId, p, errors.data());
        }

        int s = 0;
        for (int i = 0; i < levelCount; ++i) {
            if (!isSample[size_t(i)])
                continue;
            if (!importVar) {
                if (isNumeric)
                    container->values[size_t(s)] = c.defaultValue;
                else
                    container->texts.append(c.defaultText);
                ++container->nonMissDataCount;
                container->flags[s] = c.defaultFlag;
            } else if (isValue(source[i], fill)) {
                container->values[size_t(s)] = double(source[i]) * c.factor + c.offset;
                ++container->nonMissDataCount;
                if (hasFlags)
                    container->flags[s] = argoQfSet ? argoQfSet->mapTo(flags[size_t(i)], c.qfSet) : c.defaultFlag;
                if (container->hasErrors && isValue(errors[size_t(i)], fill))
                    container->errors[size_t(s)] = double(errors[size_t(i)]) * c.factor + c.offset;
            }
            ++s;
        }
    }
    return count;
}
