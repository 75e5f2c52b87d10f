#include "collops/RCollection.h"

#include "collection/PCollectionInventory.h"
#include "collection/QELCruiseInfo.h"
#include "collection/RCollectionInventory.h"

#include "collops/BoxRetrievalInfo.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "util/Calendar.h"
#include "util/Formatting.h"

#include <QSaveFile>

#include <cmath>
#include <vector>

namespace {

struct BoxSample
{
    bool used;
    double longitude;
    double latitude;
    double vertical;
    double value;
    double weight;
    double decimalYear;
};

// Weighted means of the used samples and the standard deviation of their values; the number used.
int boxMeans(const std::vector<BoxSample>& samples, BoxRetrievalInfo& info)
{
    info.meanLongitude = info.meanLatitude = info.meanVertical = info.meanValue = 0;
    info.standardDeviation = 0;
    int c = 0;
    double sum = 0;
    double sumSq = 0;
    double w = 0;
    double wLon = 0;
    double wLat = 0;
    double wVert = 0;
    double wValue = 0;
    for (const BoxSample& s : samples) {
        if (!s.used)
            continue;
        ++c;
        sum += s.value;
        sumSq += s.value * s.value;
        w += s.weight;
        wLon += s.weight * s.longitude;
        wLat += s.weight * s.latitude;
        wVert += s.weight * s.vertical;
        wValue += s.weight * s.value;
    }
    if (samples.empty() || w <= 0) {
        info.meanLongitude = info.meanLatitude = info.meanVertical = info.meanValue = QEL::missDOUBLE;
        return samples.empty() ? 0 : c;
    }
    info.meanLongitude = wLon / w;
    info.meanLatitude = wLat / w;
    info.meanVertical = wVert / w;
    info.meanValue = wValue / w;
    if (c < 2) {
        info.standardDeviation = QEL::largeDOUBLE;
        return c;
    }
    const double variance = (sumSq - sum * sum / c) / (c - 1);
    info.standardDeviation = variance > 0 ? std::sqrt(variance) : QEL::largeDOUBLE;
    return c;
}

void writeSampleTable(const QString& path, const std::vector<BoxSample>& samples)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("Sample ID\tLongitude\tLatitude\tDepth\tTime [yrs]\tDay-of-Year\tValue\tWeight\tused?\n");
    int number = 0;
    for (const BoxSample& s : samples)
        file.write(QString::asprintf("%d\t%g\t%g\t%g\t%g\t%d\t%g\t%g\t%d\n", ++number, s.longitude, s.latitude,
                                     s.vertical, s.decimalYear, getDayOfYear(s.decimalYear), s.value, s.weight,
                                     s.used ? 1 : 0)
                       .toLatin1());
    file.commit();
}

QStringList percentList(const QVector<int>& counts, int total)
{
    QStringList list;
    list.reserve(counts.size());
    for (int count : counts)
        list.append(percentString(count, total));
    return list;
}

} // namespace

int RCollection::boxRetrieval(RValidStatSet* stations, RGeographicMap* map, BoxRetrievalInfo* info, double rejectFactor,
                              const QString& tablePath)
{
    if (!info)
        return 0;
    std::vector<BoxSample> samples;
    const QELVariable* valueVar = dataVar(info->valueVarId);
    const QELVariable* verticalVar = dataVar(info->verticalVarId);
    const int n = valueVar && verticalVar && stations ? stations->size() : 0;
    RStation station(this, dfltStationCapacity);

    const double west = info->centreLongitude - info->widthLongitude / 2;
    const double south = info->centreLatitude - info->widthLatitude / 2;
    const double bottom = info->centreVertical - info->widthVertical / 2;
    RGeographicMap* lonMap = west < 0 ? map : nullptr;
    for (int i = 0; i < n; ++i) {
        const int id = stations->stationId(i);
        if (station.readMetaData(id) != QEL::NoErr)
            continue;
        double longitude = station.metaLongitude(lonMap, nullptr);
        // Stored longitudes run 0 .. 360: a box reaching west of 0 sees the eastern ones as negative.
        if (west < 0 && longitude >= west + 360)
            longitude -= 360;
        const double latitude = station.metaLatitude();
        const double x = (longitude - west) / info->widthLongitude;
        const double y = (latitude - south) / info->widthLatitude;
        if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1))
            continue;
        if (station.readData(id) != QEL::NoErr || station.sampleCount() <= 0)
            continue;
        const double* z = station.data(verticalVar, true);
        const double* v = station.data(valueVar, true);
        z = station.data(verticalVar, true);
        if (!z || !v)
            continue;
        const double horizontal = std::exp(-(std::pow(2 * (y - 0.5), 2) + std::pow(2 * (x - 0.5), 2)));
        const double decimalYear = station.metaValue(QELVariable::METATIME);
        const int m = station.sampleCount();
        for (int s = 0; s < m; ++s) {
            const double relative = (z[s] - bottom) / info->widthVertical;
            if (!(relative >= 0 && relative <= 1) || v[s] == QEL::missDOUBLE)
                continue;
            const double weight = std::exp(-std::pow(2 * (relative - 0.5), 2)) * horizontal;
            samples.push_back({true, longitude, latitude, z[s], v[s], weight, decimalYear});
        }
    }

    int used = boxMeans(samples, *info);
    // A pass without means or without a usable deviation rejects nothing.
    while (used >= 2 && info->meanValue != QEL::missDOUBLE && info->standardDeviation != QEL::largeDOUBLE) {
        bool rejected = false;
        for (BoxSample& s : samples) {
            if (s.used && (s.value - info->meanValue) / info->standardDeviation > rejectFactor) {
                s.used = false;
                rejected = true;
            }
        }
        if (!rejected)
            break;
        used = boxMeans(samples, *info);
    }
    if (!tablePath.isEmpty())
        writeSampleTable(tablePath, samples);
    info->usedCount = used;
    info->rejectedCount = static_cast<int>(samples.size()) - used;
    return used;
}

void RCollection::getDataAvailability(QStringList& collectionList, QStringList& setList, QStringList& cruiseList,
                                      QStringList& stationList, int* stationIds, int count)
{
    collectionList.clear();
    setList.clear();
    cruiseList.clear();
    stationList.clear();
    RCollectionInventory* inventory = collectionInventory();
    if (!inventory || !inventory->isLoaded())
        return;

    int total = 0;
    const QVector<int> collectionCounts = dataCounts(total, nullptr, 0);
    collectionList = percentList(collectionCounts, total);
    if (stationIds && count < stationCount()) {
        int setTotal = 0;
        const QVector<int> setCounts = dataCounts(setTotal, stationIds, count);
        setList = percentList(setCounts, setTotal);
    } else {
        setList = collectionList;
    }

    // A cruise the inventory does not know (no station read yet) has no source: "-" throughout.
    QVector<int> cruiseCounts(dataVarCount(), 0);
    const QELCruiseInfo* cruise
        = workStation ? inventory->cruiseInfo(PCollectionInventory::cruiseLabelOf(workStation)) : nullptr;
    for (int k = 0; cruise && k < cruiseCounts.size(); ++k)
        cruiseCounts[k] = cruise->dataCount(k);
    cruiseList = percentList(cruiseCounts, cruise ? cruise->sampleCount() : 0);
    QVector<int> stationCounts(dataVarCount(), 0);
    const int stationSamples = workStation ? workStation->sampleCount() : 0;
    for (int k = 0; workStation && k < stationCounts.size(); ++k)
        stationCounts[k] = workStation->dataCount(QELCollection::dataVar(k));
    stationList = percentList(stationCounts, stationSamples);
}
