// Services a reader uses while it reads stations: the station-break test, the completion of a
// partial day time, the conversions that need other variables of the station, and the unpacking
// of one data connection.

#include "import/RFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RKeyVarInfo.h"
#include "import/RCoreMetaData.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "science/EOS80.h"
#include "util/RMessageList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double miss = QEL::missDOUBLE;

// Besides the missing marker this rejects NaN and the infinities, so a value that passes can go
// straight into arithmetic.
bool present(double v)
{
    return v != miss && std::isfinite(v);
}

// The Gregorian day number with the day fraction only when the time is part of the comparison.
double dayNumber(const RCoreMetaData& core, bool withTime)
{
    bool hasTime = false;
    const double day = core.gregorianDay(&hasTime);
    if (day == miss || withTime || !hasTime)
        return day;
    return std::floor(day);
}

// The smaller extent of the two longitudes in the 0 to 360 and the -180 to 180 convention,
// whichever of them lies west: 359.95 and 0.02 are 0.07 degrees apart in either order. A
// missing longitude is beyond any tolerance.
double longitudeDistance(double a, double b)
{
    if (!present(a) || !present(b))
        return std::numeric_limits<double>::infinity();
    // The remainder drops whole turns, so 370 and 10 are 0 apart. The minimum then picks the
    // shorter way round: 179.9 and -179.9 give 359.8 and so 0.2.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// These conversions draw on the station's latitude or on other columns, so applySpecialConversions
// does them on the station's columns rather than on single values.
bool isSpecialConversion(ConversionType type)
{
    return type == CnvPressureToDepth || type == CnvDepthToPressure || type == CnvPotentialToInSituTemperature;
}

} // namespace

// A list passed in wins over the importer's. The result is null when there is neither, so callers
// have to test it.
RMessageList* RFileReader::runMessages(RMessageList* given) const
{
    if (given)
        return given;
    return importer ? importer->messageList() : nullptr;
}

// Returns true while both records belong to the same station. Cruise, type and station label count
// only where they are connected. A matching station label lets date and position differ within the
// tolerances; without a connected label they must be equal.
bool RFileReader::compareMetaData(const RCoreMetaData& a, const RCoreMetaData& b, double positionTolerance,
                                  double timeTolerance) const
{
    const auto connected = [this](int key) { return metaConnections.contains(key); };
    if (a.localCdiId != b.localCdiId)
        return false;
    if (connected(QELVariable::CRUISEID) && a.cruise != b.cruise)
        return false;
    if (connected(QELVariable::TYPEID) && a.type != b.type)
        return false;
    bool confirmed = false;
    if (connected(QELVariable::STATIONID)) {
        if (a.station != b.station)
            return false;
        confirmed = true;
    }
    // Dates count only when year, month and day are all connected. Without both hour and minute
    // whole days are compared, so 23:50 and 00:10 of the next day are 24 hours apart instead of 20
    // minutes.
    if (connected(QELVariable::YEARID) && connected(QELVariable::MONTHID) && connected(QELVariable::DAYID)) {
        const bool withTime = connected(QELVariable::HOURID) && connected(QELVariable::MINUTEID);
        const double hours = std::fabs(dayNumber(a, withTime) - dayNumber(b, withTime)) * 24.0;
        if (hours != 0.0 && (!confirmed || !(hours <= timeTolerance)))
            return false;
    }
    // Equality is tested first, so two records that both carry the missing marker still match
    // here; longitudeDistance would put them infinitely far apart.
    if (a.longitude != b.longitude) {
        if (!confirmed || !(longitudeDistance(a.longitude, b.longitude) <= positionTolerance))
            return false;
    }
    if (a.latitude == b.latitude)
        return true;
    // With a tolerance of 0.1, latitudes 10.00 and 10.05 match after a confirmed station label but
    // break the station without one.
    return confirmed && std::fabs(a.latitude - b.latitude) <= positionTolerance;
}

void RFileReader::setCoreDateTime(RCoreMetaData& core, int year, int month, int day, int hour, int minute,
                                  double second)
{
    // The integer marker has to be translated, since a plain cast would turn it into an ordinary
    // number that later tests take for a real date part.
    auto part = [](int v) { return v == QEL::missINT32 ? QEL::missDOUBLE : double(v); };
    core.year = part(year);
    core.month = part(month);
    core.day = part(day);
    core.hour = part(hour);
    core.minute = part(minute);
    core.second = second;
}

// Fills a missing minute or second with zero once the hour is known and returns how many it
// filled: hour 12 alone becomes 12:00:00 and gives 2, 12:30 gives 1. Without an hour nothing is
// touched.
int RFileReader::autoCompleteDayTimeData(RCoreMetaData& core)
{
    if (!present(core.hour))
        return 0;
    int completed = 0;
    for (double* field : {&core.minute, &core.second}) {
        if (!present(*field)) {
            *field = 0.0;
            ++completed;
        }
    }
    return completed;
}

// Works in two passes, first depth and pressure, then temperature, because the second may read a
// column the first has converted. Results overwrite the input, so a second call on the same values
// would convert them again.
void RFileReader::applySpecialConversions(RImportStation* station, RKeyVarInfo* keyVars,
                                          const IdentifyCallback& identify, RMessageList* messages)
{
    if (!hasSpecialConversions || !station)
        return;
    const int containerCount = static_cast<int>(station->varDataContainers().size());
    const auto isContainer = [containerCount](int id) { return id >= 0 && id < containerCount; };
    const bool any = std::any_of(dataConnections.cbegin(), dataConnections.cend(),
                                 [](const RVarConnector* c) { return c && isSpecialConversion(c->conversionType()); });
    if (!any)
        return;
    const double latitude = station->coreMetaData().latitude;
    // Every conversion would take the missing marker for a latitude.
    if (!present(latitude)) {
        if (RMessageList* list = runMessages(messages))
            list->appendWarningMsg(QStringLiteral("Special conversions skipped: no latitude %1.")
                                       .arg(station->identifierString(-1, true)));
        return;
    }

    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        const RVarConnector* c = it.value();
        if (!c || !isContainer(it.key()))
            continue;
        const ConversionType type = c->conversionType();
        if (type != CnvPressureToDepth && type != CnvDepthToPressure)
            continue;
        for (double& v : station->varDataContainerAt(it.key()).values)
            if (present(v))
                v = type == CnvPressureToDepth ? calDepth(v, latitude) : calPress(v, latitude);
    }

    if (!keyVars)
        return;
    // Every data variable has a container, but setSampleCount gives samples only to the active
    // ones, so the index check alone is not enough.
    const auto filled = [&](int id) { return isContainer(id) && station->contains(id); };
    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        const RVarConnector* c = it.value();
        if (!c || c->conversionType() != CnvPotentialToInSituTemperature || !isContainer(it.key()))
            continue;
        std::vector<double>& temperatures = station->varDataContainerAt(it.key()).values;
        if (temperatures.empty())
            continue;
        const int depthID = keyVars->varID(KVDepth, identify);
        const bool byDepth = isContainer(depthID);
        const int verticalID = byDepth ? depthID : keyVars->varID(KVPressure, identify);
        if (!isContainer(verticalID))
            continue;
        const int salinityID = keyVars->varID(KVSalinity, identify);
        if (!filled(salinityID) || !filled(verticalID))
            continue;
        const std::vector<double>& vertical = station->varDataContainerAt(verticalID).values;
        const std::vector<double>& salinities = station->varDataContainerAt(salinityID).values;
        // The shortest column sets the limit: 10, 10 and 8 values give 8 steps, and temperatures
        // beyond that stay as they are.
        const size_t n = std::min({temperatures.size(), vertical.size(), salinities.size()});
        for (size_t i = 0; i < n; ++i) {
            if (!present(vertical[i]) || !present(temperatures[i]) || !present(salinities[i]))
                continue;
            // A depth column whose connection converts from pressure already holds depth here,
            // thanks to the first pass.
            const double pressure = byDepth ? calPress(vertical[i], latitude) : vertical[i];
            temperatures[i] = theta(0.0, temperatures[i], salinities[i], pressure);
        }
    }
}

// The iterator must point at an entry. The flag set, default flag and isNumeric are written only
// when the target variable is known, so the caller must initialise them. The other outputs are set
// in every case, with neutral values such as factor 1 and offset 0 when there is no connector.
void RFileReader::getConnectionPrms(ConnectionMap::const_iterator it, RImportStation* station, int& targetID,
                                    QELVariable*& targetVar, QELQualityFlagSet& qfSet, char& defaultFlag,
                                    bool& isNumeric, RVarDataContainer*& container, RImportVariable*& importVar,
                                    int& infileID, int& origin2, int& origin3, int& origin4, ConversionType& conversion,
                                    double& factor, double& offset, double& defaultValue, QString& defaultText) const
{
    targetID = it.key();
    const QELCollectionInfo* info = station ? station->collectionInfo() : nullptr;
    targetVar = info ? info->dataVar(targetID) : nullptr;
    const bool inStation = station && targetID >= 0 && targetID < static_cast<int>(station->varDataContainers().size());
    container = inStation ? &station->varDataContainerAt(targetID) : nullptr;
    if (targetVar) {
        isNumeric = targetVar->valueType() < QELVariable::TEXT;
        qfSet = targetVar->qfSet();
        defaultFlag = qfSet.defaultQfVal(false);
    }
    const RVarConnector* c = it.value();
    importVar = c ? c->importVariable() : nullptr;
    conversion = c ? c->conversionType() : CnvIdentity;
    factor = c ? c->factor() : 1.0;
    offset = c ? c->offset() : 0.0;
    defaultValue = c ? c->defaultValue() : miss;
    defaultText = c ? c->defaultText() : QString();
    infileID = importVar ? importVar->infileID() : -1;
    origin2 = importVar ? importVar->origin2() : -1;
    origin3 = importVar ? importVar->origin3() : -1;
    origin4 = importVar ? importVar->origin4() : -1;
}

// The initialisers set the fallbacks before the body runs, as getConnectionPrms leaves them alone
// for an unknown target. Its origin2 and origin3 end up in flagID and errorID.
RConnectionPrms::RConnectionPrms(const RFileReader& reader, RFileReader::ConnectionMap::const_iterator it,
                                 RImportStation* station, QELQualityFlagSet::QFSetID fallbackSet, bool fallbackNumeric)
    : qfSet(fallbackSet), isNumeric(fallbackNumeric), connector(it.value())
{
    reader.getConnectionPrms(it, station, targetID, targetVar, qfSet, defaultFlag, isNumeric, container, importVar,
                             infileID, flagID, errorID, origin4, conversion, factor, offset, defaultValue,
                             defaultText);
}
