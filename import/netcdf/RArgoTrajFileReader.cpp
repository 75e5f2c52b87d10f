#include "import/netcdf/RArgoTrajFileReader.h"

#include "collection/QELQualityFlagSet.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "import/netcdf/NcAccess.h"
#include "util/QEL.h"
#include "util/RMemArea.h"

#include <netcdf.h>

#include <climits>
#include <cmath>

const QString RArgoTrajFileReader::msgNARGOTRAJ = QStringLiteral("Not an Argo trajectory file.");

namespace {


} // namespace

void RArgoTrajFileReader::createArgoTrajResources()
{
    createArgoResources();
    *ncMetaVarNames << QStringLiteral("JULD") << QStringLiteral("CYCLE_NUMBER_INDEX");
    setCollectionInfoAndVarNameLists(4);
    resources = true;
}

void RArgoTrajFileReader::deleteArgoTrajResources()
{
    deleteArgoResources();
    resources = false;
}

bool RArgoTrajFileReader::isAcceptableFileType(int code) { return code >= 2 && code <= 12 && code % 2 == 0; }

bool RArgoTrajFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    return analyzeArgoFile(messages, &RArgoTrajFileReader::isAcceptableFileType, msgNARGOTRAJ,
                           QStringLiteral("N_CYCLE"));
}

bool RArgoTrajFileReader::prepareReadyRead()
{
    if (readPrepared)
        return true;
    if (!reopenForReading())
        return false;
    loadMetaVarDataFromFile();
    loadDataVarDataFromFile();

    measurementCount = int64_t(dimLengthByName.value(QStringLiteral("N_MEASUREMENT"), 0));
    measurementShaped.clear();
    int measurementDim = -1;
    if (nc_inq_dimid(ncId, "N_MEASUREMENT", &measurementDim) == NC_NOERR)
        for (auto it = varIdByName.cbegin(); it != varIdByName.cend(); ++it)
            for (int id : {it.value(), qcVarIds.value(it.value(), -1), errVarIds.value(it.value(), -1)}) {
                int dimCount = 0;
                int dim = -1;
                nc_type type = NC_NAT;
                // The file closes before the stations are read: companions keep their type here.
                if (id >= 0 && !varTypes.contains(id) && nc_inq_vartype(ncId, id, &type) == NC_NOERR)
                    varTypes.insert(id, type);
                if (id >= 0 && nc_inq_varndims(ncId, id, &dimCount) == NC_NOERR && dimCount == 1
                    && nc_inq_vardimid(ncId, id, &dim) == NC_NOERR && dim == measurementDim)
                    measurementShaped.insert(id);
            }
    close();

    timedByCycle.clear();
    const int cycleId = varIdByName.value(QStringLiteral("CYCLE_NUMBER"), -1);
    const int juldId = varIdByName.value(QStringLiteral("JULD"), -1);
    if (measurementShaped.contains(cycleId) && measurementShaped.contains(juldId)) {
        const int cycleType = typeOf(cycleId);
        const int juldType = typeOf(juldId);
        int64_t cycleCount = 0;
        int64_t juldCount = 0;
        const char* cycles = loadedData(cycleId, ncBytesPerValue(cycleType), cycleCount);
        const char* times = loadedData(juldId, ncBytesPerValue(juldType), juldCount);
        const double cycleFill = fillValues.value(cycleId, 99999.0);
        const double juldFill = fillValues.value(juldId, 999999.0);
        const int64_t m = std::min({measurementCount, cycleCount, juldCount});
        for (int64_t i = 0; cycles && times && i < m; ++i) {
            const double c = ncDoubleValueFromRaw(i, cycles, cycleCount, cycleType, cycleFill);
            if (c == QEL::missDOUBLE || !(std::fabs(c) < double(INT_MAX))
                || ncDoubleValueFromRaw(i, times, juldCount, juldType, juldFill) == QEL::missDOUBLE)
                continue;
            timedByCycle[int(c)].push_back(i);
        }
    }
    readPrepared = true;
    return true;
}

bool RArgoTrajFileReader::extractMetaValues(RImportStation* station, int index, int cycleNumber, double longitude,
                                            double latitude, double time, RDateTime referenceDateTime)
{
    station->clearMetaData();
    RCoreMetaData& core = station->coreMetaData();
    const int platformId = varIdByName.value(QStringLiteral("PLATFORM_NUMBER"), -1);
    // One text for the file, unless the file gives one per cycle.
    const int64_t platformIndex = varDimCounts.value(platformId, 1) <= 1 ? 0 : index;
    core.cruise = ncStringValue(QStringLiteral("PLATFORM_NUMBER"), platformIndex, QStringLiteral("unknown"));
    QString label = QStringLiteral("%1_%2").arg(cycleNumber).arg(ncStringValue(QStringLiteral("DATA_MODE"), index,
                                                                                QString()));
    if (bioFile)
        label += QStringLiteral("_bio");
    core.station = label;
    core.type = QStringLiteral("C");
    core.longitude = longitude;
    core.latitude = latitude;
    setCoreDateTime(core, time, referenceDateTime);
    extractExtendedMetaValues(station, index);
    return true;
}

int RArgoTrajFileReader::readStation(RImportStation* station, RMessageList*)
{
    ++stationIndex;
    if (isAtEnd() || !station)
        return 0;
    const int k = stationIndex;
    station->clearData();

    const double cycleValue = loadedValue(QStringLiteral("CYCLE_NUMBER_INDEX"), k, 99999.0);
    if (cycleValue == QEL::missDOUBLE || !(std::fabs(cycleValue) < double(INT_MAX)) || measurementCount < 1
        || loadedElementCount(varIdByName.value(QStringLiteral("LONGITUDE"), -1)) == 0
        || loadedElementCount(varIdByName.value(QStringLiteral("LATITUDE"), -1)) == 0)
        return 0;
    const int cycle = int(cycleValue);
    const auto found = timedByCycle.constFind(cycle);
    if (found == timedByCycle.cend() || found->empty())
        return 0;
    const std::vector<int64_t>& members = found.value();
    const int count = int(std::min<size_t>(members.size(), size_t(INT_MAX)));

    const int juldId = varIdByName.value(QStringLiteral("JULD"), -1);
    const int adjustedJuldId = varIdByName.value(QStringLiteral("JULD_ADJUSTED"), -1);
    const double time = loadedValue(QStringLiteral("JULD"), members.front(), 999999.0);
    double lon = QEL::missDOUBLE;
    double lat = QEL::missDOUBLE;
    for (int64_t i : members) {
        const double x = loadedValue(QStringLiteral("LONGITUDE"), i, 99999.0);
        const double y = loadedValue(QStringLiteral("LATITUDE"), i, 99999.0);
        if (x != QEL::missDOUBLE && y != QEL::missDOUBLE) {
            lon = x;
            lat = y;
            break;
        }
    }
    station->setSampleCount(count);
    extractMetaValues(station, k, cycle, lon, lat, time, refTimes.value(juldId, RDateTime()));

    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        const RNcConnection c(*this, it, station, QELQualityFlagSet::ARGO);
        RVarDataContainer* container = c.container;
        const int infileID = c.infileID;
        const int qcId = c.flagID;
        const int errId = c.errorID;
        if (!c.importVar || infileID < 0 || !container || !c.isNumeric || container->values.size() < size_t(count)
            || !measurementShaped.contains(infileID))
            continue;
        const int type = varTypes.value(infileID, NC_FLOAT);
        int64_t n = 0;
        const char* raw = loadedData(infileID, ncBytesPerValue(type), n);
        if (!raw)
            continue;
        const double fill = fillValues.value(infileID, 99999.0);
        const RDateTime ref = refTimes.value(infileID, RDateTime());
        // The times become decimal years, whichever targets they feed.
        const bool isTime = infileID == juldId || infileID == adjustedJuldId;
        const bool flagged = qcId >= 0 && measurementShaped.contains(qcId);
        const bool withErrors = !isTime && errId >= 0 && measurementShaped.contains(errId);
        const int errType = typeOf(errId);
        int64_t errCount = 0;
        const char* errRaw = withErrors ? loadedData(errId, ncBytesPerValue(errType), errCount) : nullptr;
        container->hasErrors = errRaw != nullptr;
        if (container->hasErrors && container->errors.size() < container->values.size())
            container->errors.resize(container->values.size(), QEL::missDOUBLE);
        for (int s = 0; s < count; ++s) {
            const int64_t j = members[size_t(s)];
            double v = ncDoubleValueFromRaw(j, raw, n, type, fill);
            if (v != QEL::missDOUBLE && isTime)
                v = decimalYearOf(v, ref);
            if (v == QEL::missDOUBLE)
                continue;
            container->values[size_t(s)] = v * c.factor + c.offset;
            ++container->nonMissDataCount;
            // A value without flags in the file is not checked, not missing.
            container->flags[s] = flagged ? mappedFlag(qcId, j, c.qfSet, container->flags[s]) : c.defaultFlag;
            if (errRaw) {
                const double e = ncDoubleValueFromRaw(j, errRaw, errCount, errType, fill);
                if (e != QEL::missDOUBLE)
                    container->errors[size_t(s)] = e * c.factor + c.offset;
            }
        }
    }
    return count;
}
