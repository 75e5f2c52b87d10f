/*
 * Computes Gaussian-like weighted means and a standard deviation of one variable's samples inside
 * a longitude, latitude and vertical box, dropping high outliers pass by pass. Station positions
 * and samples are cached across retrievals: a station is first placed from its metadata, and its
 * samples are read only once a box contains its position. The cached samples belong to one pair of
 * vertical and value variables, so a change of pair discards them while the positions stay.
 * Reading ahead fills the same cache in advance, and a size limit decides when it is emptied.
 */
#include "collops/RBoxRetrieval.h"

#include "collops/BoxRetrievalInfo.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "util/Calendar.h"
#include "util/RSaveFile.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

using Sample = RBoxRetrieval::Sample;

// Weighted means of the used samples and the standard deviation of their values; the number used.
int boxMeans(const std::vector<Sample>& samples, BoxRetrievalInfo& info)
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
    for (const Sample& s : samples) {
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
    // Without a positive weight sum there is nothing to divide by, so the means become missing and
    // the deviation stays 0.
    if (samples.empty() || w <= 0) {
        info.meanLongitude = info.meanLatitude = info.meanVertical = info.meanValue = QEL::missDOUBLE;
        return samples.empty() ? 0 : c;
    }
    info.meanLongitude = wLon / w;
    info.meanLatitude = wLat / w;
    info.meanVertical = wVert / w;
    info.meanValue = wValue / w;
    if (c < 2) {
        // One sample has no spread; the large value also ends the rejection loop in retrieve.
        info.standardDeviation = QEL::largeDOUBLE;
        return c;
    }
    // The deviation is unweighted, although the means are weighted. Values 1, 2, 3 give sum 6 and
    // sumSq 14, so (14 - 36 / 3) / 2 = 1.
    const double variance = (sumSq - sum * sum / c) / (c - 1);
    // Equal values, or rounding that takes the difference below zero, count as no usable
    // deviation, which avoids a later division by zero.
    info.standardDeviation = variance > 0 ? std::sqrt(variance) : QEL::largeDOUBLE;
    return c;
}

// Empty when written, else why not.
QString writeSampleTable(const QString& path, const std::vector<Sample>& samples)
{
    QByteArray table = "Sample ID\tLongitude\tLatitude\tDepth\tTime [yrs]\tDay-of-Year\tValue\tWeight\tused?\n";
    // Rows are numbered from 1 over all samples in the box, rejected ones included; the last
    // column tells them apart.
    int number = 0;
    for (const Sample& s : samples)
        table += QString::asprintf("%d\t%g\t%g\t%g\t%g\t%d\t%g\t%g\t%d\n", ++number, s.longitude, s.latitude,
                                   s.vertical, s.decimalYear, getDayOfYear(s.decimalYear), s.value, s.weight,
                                   s.used ? 1 : 0)
                     .toLatin1();
    QString failure;
    // An empty string means success to the caller, so a failed write without a reason gets a text
    // here.
    if (!RSaveFile::writeFile(path, table, &failure) && failure.isEmpty())
        failure = QStringLiteral("%1 could not be written.").arg(QDir::toNativeSeparators(path));
    return failure;
}

} // namespace

RBoxRetrieval::RBoxRetrieval(RCollection* collection, int sampleLimit) : coll(collection), limit(sampleLimit) { }

RBoxRetrieval::~RBoxRetrieval() = default;

// Collects the samples in the box, then alternates between computing means and rejecting until a
// pass rejects nothing. Missing variables or stations leave an empty sample list, for which the
// outputs are still set; only a null info returns before anything is touched.
int RBoxRetrieval::retrieve(RValidStatSet* stations, RGeographicMap* map, BoxRetrievalInfo* info, double rejectFactor,
                            const QString& tablePath)
{
    if (!info)
        return 0;
    samples.clear();
    const QELVariable* valueVar = coll ? coll->dataVar(info->valueVarId) : nullptr;
    const QELVariable* verticalVar = coll ? coll->dataVar(info->verticalVarId) : nullptr;
    const int n = valueVar && verticalVar && stations ? stations->size() : 0;
    if (n > 0)
        useVariables(info->verticalVarId, info->valueVarId);
    // Checked only before a retrieval, so a single one may grow the cache past the limit. The
    // slots must be zeroed along with the stations, or they would index into the emptied list.
    if (keptSize(0, 0) > limit) {
        keptStations.clear();
        std::fill(slotOf.begin(), slotOf.end(), 0);
        forgetSamples();
    }

    const double west = info->centreLongitude - info->widthLongitude / 2;
    const double south = info->centreLatitude - info->widthLatitude / 2;
    const double bottom = info->centreVertical - info->widthVertical / 2;
    // The map is passed on only for a box that starts west of 0.
    RGeographicMap* lonMap = west < 0 ? map : nullptr;
    for (int i = 0; i < n; ++i) {
        const int id = stations->stationId(i);
        Kept& entry = kept(id);
        if (entry.state == State::Unreadable)
            continue;
        double longitude = RStation::longitudeOnMap(entry.longitude, lonMap);
        // Stored longitudes run 0 .. 360: a box reaching west of 0 sees the eastern ones as negative.
        if (west < 0 && longitude >= west + 360)
            longitude -= 360;
        const double latitude = entry.latitude;
        const double x = (longitude - west) / info->widthLongitude;
        const double y = (latitude - south) / info->widthLatitude;
        // Written as a negated test so that NaN, such as 0 / 0 from a zero width, is excluded too.
        if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1))
            continue;
        if (entry.state == State::Placed)
            loadSamples(id, entry, verticalVar, valueVar);
        if (entry.state != State::Loaded)
            continue;
        // Each axis contributes 1 at the box centre and exp(-1), about 0.37, at its edge; a corner
        // of all three axes gets exp(-3), about 0.05.
        const double horizontal = std::exp(-(std::pow(2 * (y - 0.5), 2) + std::pow(2 * (x - 0.5), 2)));
        // Taken after loadSamples, which may reallocate these arrays.
        const double* z = keptVertical.data() + entry.first;
        const double* v = keptValue.data() + entry.first;
        for (int s = 0; s < entry.count; ++s) {
            const double relative = (z[s] - bottom) / info->widthVertical;
            if (!(relative >= 0 && relative <= 1))
                continue;
            const double weight = std::exp(-std::pow(2 * (relative - 0.5), 2)) * horizontal;
            samples.push_back({true, longitude, latitude, z[s], v[s], weight, entry.decimalYear});
        }
    }

    int used = boxMeans(samples, *info);
    // A pass without means or without a usable deviation rejects nothing.
    while (used >= 2 && info->meanValue != QEL::missDOUBLE && info->standardDeviation != QEL::largeDOUBLE) {
        bool rejected = false;
        for (Sample& s : samples) {
            // The difference is signed, so only high values go. With mean 10, deviation 3 and
            // factor 2, a 17 (2.33) is rejected while a 2 stays. The whole pass uses the same
            // mean, and a rejected sample never returns, so the loop ends.
            if (s.used && (s.value - info->meanValue) / info->standardDeviation > rejectFactor) {
                s.used = false;
                rejected = true;
            }
        }
        if (!rejected)
            break;
        used = boxMeans(samples, *info);
    }
    // Written after the rejection so that the table shows the final flags; only the first failure
    // is kept over several retrievals.
    if (!tablePath.isEmpty()) {
        const QString failure = writeSampleTable(tablePath, samples);
        if (firstTableFailure.isEmpty())
            firstTableFailure = failure;
    }
    info->usedCount = used;
    info->rejectedCount = static_cast<int>(samples.size()) - used;
    return used;
}

void RBoxRetrieval::readAhead(const std::vector<int>& ids, int64_t expectedSamples, int verticalVarId, int valueVarId)
{
    const QELVariable* valueVar = coll ? coll->dataVar(valueVarId) : nullptr;
    const QELVariable* verticalVar = coll ? coll->dataVar(verticalVarId) : nullptr;
    if (!valueVar || !verticalVar)
        return;
    useVariables(verticalVarId, valueVarId);
    // Ids already cached are counted again, so the estimate errs on the high side. Over the limit
    // nothing is read here, and retrieve loads stations as it needs them.
    if (keptSize(ids.size(), expectedSamples) > limit)
        return;
    for (int id : ids) {
        Kept& entry = kept(id);
        if (entry.state == State::Placed)
            loadSamples(id, entry, verticalVar, valueVar);
    }
}

RBoxRetrieval::Kept& RBoxRetrieval::kept(int id)
{
    // Ids beyond the collection cannot be read.
    if (id < 0 || id >= coll->stationCount())
        return unreadable;
    if (slotOf.size() < static_cast<size_t>(coll->stationCount()))
        slotOf.resize(static_cast<size_t>(coll->stationCount()), 0);
    // Slots hold the index plus one; 0 marks a station not looked up yet.
    if (const int slot = slotOf[static_cast<size_t>(id)])
        return keptStations[static_cast<size_t>(slot - 1)];
    // Entered as unreadable before the read, so a failure is remembered and not tried again at the
    // next lookup.
    keptStations.push_back(unreadable);
    slotOf[static_cast<size_t>(id)] = static_cast<int>(keptStations.size());
    Kept& entry = keptStations.back();
    if (!station)
        station = std::make_unique<RStation>(coll, RCollection::dfltStationCapacity);
    if (station->readMetaData(id) != QEL::NoErr)
        return entry;
    entry.state = State::Placed;
    entry.longitude = station->metaLongitude();
    entry.latitude = station->metaLatitude();
    return entry;
}

void RBoxRetrieval::loadSamples(int id, Kept& entry, const QELVariable* verticalVar, const QELVariable* valueVar)
{
    // Set first so that each early return below leaves a state that retrieve skips without reading
    // again.
    entry.state = State::WithoutSamples;
    if (station->readData(id) != QEL::NoErr || station->sampleCount() <= 0)
        return;
    // Asked for again: the value variable's request may move the station's value area.
    const double* z = station->data(verticalVar, true);
    const double* v = station->data(valueVar, true);
    z = station->data(verticalVar, true);
    if (!z || !v)
        return;
    entry.decimalYear = station->metaValue(QELVariable::METATIME);
    // The station's samples form one run in both parallel arrays; an index stays right when they
    // grow, where a pointer would not.
    entry.first = static_cast<int>(keptValue.size());
    const int m = station->sampleCount();
    // A sample without a value lies in no box.
    for (int s = 0; s < m; ++s) {
        if (v[s] == QEL::missDOUBLE)
            continue;
        keptVertical.push_back(z[s]);
        keptValue.push_back(v[s]);
    }
    entry.count = static_cast<int>(keptValue.size()) - entry.first;
    entry.state = State::Loaded;
}

int64_t RBoxRetrieval::keptSize(size_t moreStations, int64_t moreSamples) const
{
    // A station counts as three and a sample as one: 100 stations with 1000 samples make 1300.
    return 3 * static_cast<int64_t>(keptStations.size() + moreStations) + static_cast<int64_t>(keptValue.size())
        + moreSamples;
}

void RBoxRetrieval::useVariables(int verticalVarId, int valueVarId)
{
    if (verticalVarId == keptVerticalVarId && valueVarId == keptValueVarId)
        return;
    forgetSamples();
    keptVerticalVarId = verticalVarId;
    keptValueVarId = valueVarId;
}

// Returns stations to the placed state, so their samples are read again on demand. Unreadable ones
// stay so, and the old first and count are not used until a reload sets them.
void RBoxRetrieval::forgetSamples()
{
    for (Kept& entry : keptStations)
        if (entry.state != State::Unreadable)
            entry.state = State::Placed;
    keptVertical.clear();
    keptValue.clear();
}
