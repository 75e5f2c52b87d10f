#include "collops/RCollection.h"

#include "collection/PCollectionInventory.h"
#include "collection/QELCompositeLabel.h"
#include "collection/RCollectionInventory.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "util/RProgress.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Scans of fewer valid stations report no progress.
constexpr int scanProgressMin = 2001;
// Room of the scan's work stations; only meta data are read into them.
constexpr int scanStationCapacity = 1000;
// Inventory time of day: units per day.
constexpr double dayTimeUnits = 14400.0;
// The shortest time tolerance in days (about 6 s), so that one day-time unit still counts as equal.
constexpr double minTimeTolerance = 7e-5;
// Inventory positions: units per degree.
constexpr double positionUnits = 1e7;

// Position and time of one valid station, from the inventory's arrays.
struct ScanPoint
{
    int64_t longitude; // 1e-7 degree
    int64_t latitude;
    int32_t day; // Gregorian day; QEL::missINT32 without a date
    int32_t dayTime; // 1/14400 day; 0 when missing
};

// One line of the table: the fields are separated by tabs and written in the local 8-bit encoding.
QByteArray tableLine(RStation& st, int groupId, const QList<QELVariable*>& outputVars)
{
    QStringList fields;
    fields << QString::number(groupId) << QString::number(st.stationID() + 1)
           << st.metaStringValue(QELVariable::METACRUISE) << st.metaStringValue(QELVariable::METASTATION)
           << st.metaStringStationType() << st.metaStringIsoDateTime() << QString::number(st.metaLongitude(), 'g', 6)
           << QString::number(st.metaLatitude(), 'g', 6) << QString::number(st.sampleCount())
           << st.metaStringValue(QELVariable::METAPRIMVARMIN) << st.metaStringValue(QELVariable::METAPRIMVARMAX)
           << QLatin1Char('<') + st.availabilityString() + QLatin1Char('>');
    for (QELVariable* v : outputVars)
        fields << st.metaStringValue(v);
    return fields.join(QLatin1Char('\t')).toLocal8Bit() + '\n';
}

} // namespace

int RCollection::findDuplicates(QList<int> compareMetaVars, QList<int> outputMetaVars, double timeTolerance,
                                double lonTolerance, double latTolerance, RValidStatSet* validStations, QString path,
                                int& duplicateCount, int& groupCount)
{
    RCollectionInventory* inventory = collectionInventory();
    if (!inventory || !validStations)
        return QEL::BadParameter;
    const uint32_t* lonData = inventory->longitudeData();
    const int32_t* latData = inventory->latitudeData();
    const int32_t* dayData = inventory->gregorianDayData();
    const int16_t* timeData = inventory->dayTimeData();
    if (!lonData || !latData || !dayData || !timeData)
        return QEL::BadParameter;
    QList<QELVariable*> compareVars;
    QList<QELVariable*> outputVars;
    for (int index : compareMetaVars)
        compareVars.append(metaVar(index));
    for (int index : outputMetaVars)
        outputVars.append(metaVar(index));
    if (compareVars.contains(nullptr) || outputVars.contains(nullptr))
        return QEL::BadParameter;

    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly))
        return QEL::FileOpenErr;

    const int n = validStations->size();
    const int stationTotal = stationCount();
    std::vector<ScanPoint> points(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const int id = validStations->stationId(i);
        ScanPoint& p = points[static_cast<size_t>(i)];
        if (id < 0 || id >= stationTotal) {
            p = {0, 0, QEL::missINT32, 0};
            continue;
        }
        p.longitude = lonData[id];
        p.latitude = latData[id];
        p.day = dayData[id];
        p.dayTime = timeData[id] == PCollectionInventory::missDayTime ? 0 : timeData[id];
    }
    // Closeness in the inventory's own units, so that a difference equal to a tolerance is exact.
    const double lonLimit = std::max(1e-7, lonTolerance) * positionUnits;
    const double latLimit = std::max(1e-7, latTolerance) * positionUnits;
    const double timeLimit = std::max(minTimeTolerance, timeTolerance / 24.0);
    auto close = [&](const ScanPoint& a, const ScanPoint& b) {
        if (std::abs(a.longitude - b.longitude) >= lonLimit || std::abs(a.latitude - b.latitude) >= latLimit)
            return false;
        const bool aDated = a.day != QEL::missINT32;
        if (aDated != (b.day != QEL::missINT32))
            return false;
        return !aDated || std::fabs((a.day - b.day) + (a.dayTime - b.dayTime) / dayTimeUnits) < timeLimit;
    };

    RProgress* progress = n >= scanProgressMin ? progressReporter : nullptr;
    int perStep = 1;
    int level = 0;
    if (progress) {
        perStep = std::min(n / 10, std::max(5, 500000 / n));
        level = progress->pushLevel(RProgress::IdentifyingDuplicates, n / perStep, 1.0);
    }

    QString header = QStringLiteral("Group ID:METAVAR:INTEGER\tStation_ID:METAVAR:INTEGER\tCruise\tStation\tType\t"
                                    "yyyy-mm-ddThh:mm\tLongitude\tLatitude\tSample Count\tFirst\tLast\t"
                                    "<Availability>:METAVAR:TEXT:%1")
                         .arg(dataVarCount() + 3);
    for (QELVariable* v : outputVars)
        header += QLatin1Char('\t') + QELCompositeLabel().compositeLabel(v, -1, true).label();
    file.write(header.toLocal8Bit() + '\n');

    RStation head(this, scanStationCapacity);
    RStation other(this, scanStationCapacity);
    QStringList headTexts;
    // Stations already in a group; a group's first station is never marked.
    std::vector<char> grouped(points.size(), 0);
    int partners = 0;
    int groups = 0;
    bool aborted = false;
    for (int i = 0; i < n; ++i) {
        if (progress && i > 0 && i % perStep == 0 && (progress->increment(false) || progress->isAborted())) {
            aborted = true;
            break;
        }
        if (grouped[static_cast<size_t>(i)])
            continue;
        const ScanPoint& p = points[static_cast<size_t>(i)];
        int headPartners = 0;
        bool headRead = false;
        for (int j = i + 1; j < n; ++j) {
            if (grouped[static_cast<size_t>(j)] || !close(p, points[static_cast<size_t>(j)]))
                continue;
            if (!headRead) {
                if (head.readMetaData(validStations->stationId(i)) != QEL::NoErr)
                    break;
                headRead = true;
                headTexts.clear();
                for (QELVariable* v : compareVars)
                    headTexts.append(head.metaStringValue(v));
            }
            if (other.readMetaData(validStations->stationId(j)) != QEL::NoErr)
                continue;
            bool same = true;
            for (int k = 0; same && k < compareVars.size(); ++k)
                same = other.metaStringValue(compareVars[k]) == headTexts[k];
            if (!same)
                continue;
            if (headPartners++ == 0)
                file.write(tableLine(head, ++groups, outputVars));
            file.write(tableLine(other, groups, outputVars));
            grouped[static_cast<size_t>(j)] = 1;
            ++partners;
        }
    }
    if (progress)
        progress->deleteLevel(level);

    if (partners == 0) {
        file.cancelWriting();
        QFile::remove(path);
    } else {
        if (!file.commit())
            return QEL::FileWriteErr;
        duplicateCount = partners;
        groupCount = groups;
    }
    return aborted ? QEL::UserAbort : QEL::NoErr;
}
