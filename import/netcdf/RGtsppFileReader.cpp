#include "import/netcdf/RGtsppFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELQualityFlagSet.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/netcdf/NcAccess.h"
#include "util/GeoHelpers.h"
#include "science/EOS80.h"
#include "util/RMessageList.h"

#include <netcdf.h>

#include <algorithm>
#include <climits>
#include <vector>

const QString RGtsppFileReader::msgNGTSPP = QStringLiteral("Not a GTSPP 4.0 file.");
const QString RGtsppFileReader::msgMULTISTATION
    = QStringLiteral("GTSPP files with more than one station are not supported.");

QELQualityFlagSet* RGtsppFileReader::gtsppQfSet = nullptr;
QHash<QString, QString>* RGtsppFileReader::refTable = nullptr;

namespace {


const char* const dataTypes[][2] = {
    {"AR", "Animal mounted recorder"},
    {"BA", "BATHY message"},
    {"BF", "Undulating Oceanographic Recorder"},
    {"BO", "Bottle"},
    {"BT", "general BT data"},
    {"CD", "CTD down trace"},
    {"CT", "CTD data, up or down"},
    {"CU", "CTD up trace"},
    {"DB", "Drifting buoy"},
    {"DD", "Delayed mode drifting buoy data"},
    {"DM", "Delayed mode version from originator"},
    {"DT", "Digital BT"},
    {"IC", "Ice core"},
    {"ID", "Interpolated drifting buoy data"},
    {"IN", "Ship intake samples"},
    {"MB", "MBT"},
    {"MC", "CTD and bottle data are mixed for the station"},
    {"MI", "Data from a mixed set of instruments"},
    {"ML", "Minilog"},
    {"OF", "Real-time oxygen and fluorescence"},
    {"PF", "Profiling float"},
    {"RM", "Radio message"},
    {"RQ", "Radio message with scientific QC"},
    {"SC", "Sediment core"},
    {"SG", "Thermosalinograph data"},
    {"ST", "STD data"},
    {"SV", "Sound velocity probe"},
    {"TE", "TESAC message"},
    {"TG", "Thermograph data"},
    {"TK", "TRACKOB message"},
    {"TO", "Towed CTD"},
    {"TR", "Thermistor chain"},
    {"XB", "XBT"},
    {"XC", "Expendable CTD"},
};

} // namespace

RGtsppFileReader::RGtsppFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath)
    : RNcFileReader(importer, userFilePath, importFilePath)
{
}

void RGtsppFileReader::createGtsppResources()
{
    deleteGtsppResources();
    RNcFileReader::createNcResources();
    *ncMetaVarNames << "cruise_id"
                    << "gtspp_station_id"
                    << "time"
                    << "time_quality_flag"
                    << "latitude"
                    << "longitude"
                    << "position_quality_flag"
                    << "dpc"
                    << "gtspp_platform_code";
    gtsppQfSet = new QELQualityFlagSet(QELQualityFlagSet::GTSPP);
    refTable = new QHash<QString, QString>;
    for (const auto& row : dataTypes)
        refTable->insert(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
    RNcFileReader::setCollectionInfoAndVarNameLists(9);
}

void RGtsppFileReader::deleteGtsppResources()
{
    if (!refTable)
        return;
    RNcFileReader::deleteNcResources();
    delete gtsppQfSet;
    delete refTable;
    gtsppQfSet = nullptr;
    refTable = nullptr;
}

QString RGtsppFileReader::dataTypeDescription(const QString& code)
{
    return refTable ? tableValue(code, *refTable) : code;
}

QString RGtsppFileReader::getFormatVersion() const
{
    int id = -1;
    nc_type type = NC_NAT;
    if (ncId < 0 || nc_inq_varid(ncId, "format_version", &id) != NC_NOERR || nc_inq_vartype(ncId, id, &type) != NC_NOERR
        || type != NC_CHAR)
        return QString();
    const int64_t n = valueCount(id);
    if (n <= 0 || n > 256)
        return QString();
    std::vector<char> text(size_t(n) + 1, '\0');
    if (nc_get_var_text(ncId, id, text.data()) != NC_NOERR)
        return QString();
    return QString::fromLatin1(text.data()).trimmed();
}

bool RGtsppFileReader::isAcceptableFormatVersion(const QString& text)
{
    return text.compare(QLatin1String("GTSPP4.0"), Qt::CaseInsensitive) == 0;
}

bool RGtsppFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    if (!ncMetaVarNames || !open())
        return false;
    auto refuse = [this, messages](const QString& text) {
        if (messages && !text.isEmpty())
            messages->appendErrorMsg(text);
        close();
        return false;
    };
    if (!isAcceptableFormatVersion(getFormatVersion()))
        return refuse(msgNGTSPP);
    if (inquireDimInfos(messages) <= 0 || inquireVarInfos(messages) <= 0)
        return refuse(QString());
    const int z = varIdByName.value(QStringLiteral("z"), -1);
    depthInMetres = z < 0 || ncGetFirstAttributeValueAsString(ncId, z, "units") != QLatin1String("decibars");
    // The values of every variable are read as one profile, which holds only for one station.
    const uint64_t stations = dimLengthByName.value(QStringLiteral("latitude"), 0);
    if (stations > 1)
        return refuse(msgMULTISTATION);
    stationCount = int(stations);
    stationIndex = -1;
    close();
    return createImportVarsFromImportFile(messages, nullptr);
}

bool RGtsppFileReader::prepareReadyRead()
{
    if (readPrepared)
        return true;
    if (!loadAllVarData())
        return false;
    readPrepared = true;
    return true;
}

bool RGtsppFileReader::extractMetaVars(RImportStation* station, int index)
{
    station->clearMetaData();
    RCoreMetaData& core = station->coreMetaData();

    double lon = loadedNumber(varIdByName.value(QStringLiteral("longitude"), -1), index);
    if (lon == QEL::missDOUBLE)
        return false;
    adjustLongitudeCentered(&lon, 1);
    core.longitude = lon;
    const double lat = loadedNumber(varIdByName.value(QStringLiteral("latitude"), -1), index);
    if (lat == QEL::missDOUBLE)
        return false;
    core.latitude = lat;
    if (const char flag = loadedFlag(varIdByName.value(QStringLiteral("position_quality_flag"), -1), index))
        core.longitudeFlag = core.latitudeFlag = flag;

    const int timeId = varIdByName.value(QStringLiteral("time"), -1);
    const double days = loadedNumber(timeId, index);
    if (days != QEL::missDOUBLE) {
        RDateTime reference = refTimes.value(timeId, RDateTime());
        int year = QEL::missINT32, month = QEL::missINT32, day = QEL::missINT32, hour = QEL::missINT32,
            minute = QEL::missINT32;
        double second = QEL::missDOUBLE;
        convertDate(days, CnvDaysSince, &reference, year, month, day, hour, minute, second);
        setCoreDateTime(core, year, month, day, hour, minute, second);
    }
    if (const char flag = loadedFlag(varIdByName.value(QStringLiteral("time_quality_flag"), -1), index))
        core.yearFlag = core.monthFlag = core.dayFlag = core.hourFlag = core.minuteFlag = core.secondFlag = flag;

    core.cruise = ncStringValue(QStringLiteral("cruise_id"), index, QStringLiteral("unknown"));

    const double id = loadedNumber(varIdByName.value(QStringLiteral("gtspp_station_id"), -1), index);
    if (id == QEL::missDOUBLE)
        return false;
    core.station = QString::number(qint64(id));

    const QString code = ncStringValue(QStringLiteral("data_type"), index, QString()).trimmed();
    core.type = code == QLatin1String("BO") ? QStringLiteral("B") : QStringLiteral("C");
    // The description has a meta variable of its own; a target without one does not keep it.
    const QString description = dataTypeDescription(code);
    const QELCollectionInfo* info = station->collectionInfo();
    const int target = info ? info->metaVarIndexOf(QELVariable::METAGTSPPDATATYPE) : -1;
    if (!description.isEmpty() && target >= 0 && gtsppQfSet)
        station->setMetaValue(target, description, gtsppQfSet->defaultQfVal(false), nullptr);
    return true;
}

int RGtsppFileReader::readStation(RImportStation* station, RMessageList*)
{
    ++stationIndex;
    if (isAtEnd() || !station)
        return 0;
    const int n = int(std::min<uint64_t>(dimLengthByName.value(QStringLiteral("z"), 0), uint64_t(INT_MAX)));
    station->clearData();
    extractMetaVars(station, stationIndex);
    station->setSampleCount(n);
    const double lat = station->coreMetaData().latitude;
    // Pressures of the vertical variable become depths, whichever target they feed.
    const int z = varIdByName.value(QStringLiteral("z"), -1);

    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        const RNcConnection c(*this, it, station);
        if (!c.container || !c.isNumeric || !station->contains(c.targetID) || c.infileID < 0)
            continue;
        const int type = varTypes.value(c.infileID, NC_FLOAT);
        int64_t count = 0;
        const char* raw = loadedData(c.infileID, ncBytesPerValue(type), count);
        if (!raw)
            continue;
        const double fill = fillValues.value(c.infileID, 99999.0);
        const int samples = std::min(n, int(c.container->values.size()));
        for (int i = 0; i < samples; ++i) {
            double v = ncDoubleValueFromRaw(i, raw, count, type, fill);
            if (v != QEL::missDOUBLE && !depthInMetres && c.infileID == z)
                v = lat != QEL::missDOUBLE ? calDepth(v, lat) : QEL::missDOUBLE;
            if (v != QEL::missDOUBLE)
                v = v * c.factor + c.offset;
            c.container->values[size_t(i)] = v;
            if (const char flag = loadedFlag(c.flagID, i))
                c.container->flags[i] = gtsppQfSet->mapTo(flag, c.qfSet);
            else if (v != QEL::missDOUBLE)
                c.container->flags[i] = c.defaultFlag;
        }
        c.container->updateNonMissDataCount();
    }
    return n;
}
