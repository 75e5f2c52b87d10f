/*
 * Times box averaging against a numpy peer, and the loading of valid data for 3-D estimation. Both
 * benchmarks share one generated collection, written on first use and then reopened read-only with
 * its inventory. For the averaging, the stations and boxes are also packed into arrays for the
 * peer, the two sides run by turns, and the results are compared box by box. A difference beyond
 * rounding fails the benchmark, so a speed is not reported for wrong means. The loading benchmark
 * opens the same file through a manager and checks the number of points.
 */
#include "BenchCollections.h"
#include "HeadlessApplication.h"
#include "PythonPeer.h"
#include "XorShift.h"

#include "collection/QELCollectionInfo.h"
#include "collops/BoxRetrievalInfo.h"
#include "collops/RBoxRetrieval.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RField3D.h"
#include "datawindows/RValidStatSet.h"
#include "manager/RBoxCandidates.h"
#include "manager/RCollectionManager.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

// Box averages of 5,000 boxes of one variable over 50,000 QELCF6 stations of 20 samples, as the box
// averaging command computes them: per box the candidate stations from the inventory, read from the
// collection, Gaussian-weighted means and the rejection of high outliers. numpy computes the same
// means with the same rejection over the same values read into arrays beforehand, a position mask
// per box (Debian's python3-numpy, bench/BoxAveragingPeer.py), by turns. And the 3-D estimation's
// loading of the valid data, 2,000,000 points of 100,000 stations.
namespace {

using V = QELVariable;
constexpr int stationCount = 100000;
constexpr int boxStationCount = 50000;
constexpr int samplesPerStation = 20;
constexpr int boxCount = 5000;
constexpr double rejectFactor = 3.0;

// Stations over 60 W .. 20 W and 20 N .. 50 N with 20 levels from 0 to 1900 m; temperature falls
// with depth, and one sample in a hundred is far too warm.
struct BoxCollection
{
    // Writes the collection, reopens it and draws the boxes. Any failure returns early with ready
    // still false; both benchmarks test it first.
    BoxCollection()
    {
        const QString path = dir.path() + "/boxes.qel";
        {
            QELVarPtrList metas = RCollection::qelcf6StandardMetaVars();
            QELVarPtrList datas;
            datas.append(new V("Depth", "m", V::BASIC, 1, V::FLOAT));
            datas.append(new V("Temperature", "degC", V::BASIC, 3, V::FLOAT));
            QELCollectionInfo info(metas, datas, 0, {}, QELCollection::Ocean, QELCollection::Profiles,
                                   QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
            RCollection maker(path);
            if (maker.createCollection(info) != QEL::NoErr || maker.open(QEL::ReadWrite) != QEL::NoErr)
                return;
            benchpeer::XorShift next;
            RStation st(&maker, samplesPerStation);
            double depth[samplesPerStation], temperature[samplesPerStation];
            for (int i = 0; i < stationCount; ++i) {
                // Longitudes run east from 300 to 340, which is 60 W to 20 W.
                const double lon = 300 + 40 * next(), lat = 20 + 30 * next();
                for (int s = 0; s < samplesPerStation; ++s) {
                    // The random part stays within 5 m while levels are 100 m apart, so depths
                    // increase strictly within a station.
                    depth[s] = 100 * s + 5 * next();
                    // Near the surface this gives about 27 to 28 degrees, and at 800 m 25 / e + 2,
                    // about 11.2 to 12.2. The extra 30 degrees puts an outlier well above its
                    // neighbours, which gives the rejection something to remove.
                    temperature[s] = 25 * std::exp(-depth[s] / 800) + 2 + next() + (next() < 0.01 ? 30 : 0);
                }
                st.initializeMetaVars();
                // A thousand stations per cruise: i = 12345 becomes station 346 of cruise C012.
                st.setMetaValue(V::METACRUISE, QString("C%1").arg(i / 1000, 3, 10, QChar('0')), '0');
                st.setMetaValue(V::METASTATION, QString::number(i % 1000 + 1), '0');
                st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
                st.setMetaValue(V::METALONGITUDE, lon, '0');
                st.setMetaValue(V::METALATITUDE, lat, '0');
                st.setMetaValue(V::METAYEAR, 2000 + i % 20, '0');
                st.setMetaValue(V::METAMONTH, 1 + i % 12, '0');
                st.setMetaValue(V::METADAY, 1 + i % 28, '0');
                st.setRawValues(maker.dataVar(0), samplesPerStation, depth, nullptr);
                st.setRawValues(maker.dataVar(1), samplesPerStation, temperature, nullptr);
                if (st.writeData(-1, false, false) != QEL::NoErr)
                    return;
            }
            // Called once after the last station, while the writing collection still exists; the
            // scope then ends before the file is reopened.
            maker.finishImport({QStringLiteral("bench")}, QStringLiteral("bench"));
        }
        collection = benchcoll::openWithInventory(path);
        // A short collection would make the station indices below invalid, so the count must match
        // exactly.
        if (!collection || collection->stationCount() != stationCount)
            return;
        for (int i = 0; i < stationCount; ++i) {
            allStations.append(i);
            // The boxes use the first half of the stations. Positions are drawn at random for each
            // station, so this half still covers the whole region.
            if (i < boxStationCount)
                boxStations.append(i);
        }
        // The boxes: 1 x 1 degree, 400 m deep.
        benchpeer::XorShift next;
        for (int b = 0; b < boxCount; ++b) {
            // Centre longitude, latitude and depth, then the three full widths. The centres keep
            // half a width from the edges: 300.5 - 0.5 = 300 and 1700 + 200 = 1900, so boxes stay
            // inside the sampled region.
            const double box[6] = {300.5 + 39 * next(), 20.5 + 29 * next(), 200 + 1500 * next(), 1, 1, 400};
            boxes.insert(boxes.end(), box, box + 6);
            // The same six numbers again, one array per box, the form that insideAny takes; the
            // flat list serves the peer and the retrieval.
            boxLines.push_back({box[0], box[1], box[2], box[3], box[4], box[5]});
        }
        ready = true;
    }

    // What the collection holds, as the peer gets it: longitudes, latitudes, then the depths and
    // the temperatures of every station, then the boxes.
    QByteArray peerInput() const
    {
        std::vector<double> lon, lat, depth, temperature;
        RStation st(collection.get(), samplesPerStation);
        for (int i = 0; i < boxStationCount; ++i) {
            // The peer expects exactly 20 samples for each station, so a failed read or another
            // count gives up with an empty result.
            if (st.readData(i) != QEL::NoErr || st.sampleCount() != samplesPerStation)
                return QByteArray();
            lon.push_back(st.metaLongitude(nullptr, nullptr));
            lat.push_back(st.metaLatitude());
            // Each copied at once: the next request may move the station's value area.
            const double* z = st.data(collection->dataVar(0), true);
            depth.insert(depth.end(), z, z + samplesPerStation);
            const double* v = st.data(collection->dataVar(1), true);
            temperature.insert(temperature.end(), v, v + samplesPerStation);
        }
        QByteArray bytes;
        // The arrays carry no lengths of their own; the peer is told the station, sample and box
        // counts as arguments, so this order must match what it reads.
        benchpeer::append(bytes, lon);
        benchpeer::append(bytes, lat);
        benchpeer::append(bytes, depth);
        benchpeer::append(bytes, temperature);
        benchpeer::append(bytes, boxes);
        return bytes;
    }

    // Declared before the collection, so that the collection is destroyed first and the directory
    // removed after it.
    QTemporaryDir dir;
    std::unique_ptr<RCollection> collection;
    RValidStatSet allStations;
    RValidStatSet boxStations;
    std::vector<double> boxes;
    std::vector<std::array<double, 6>> boxLines;
    bool ready = false;
};

// Whichever benchmark runs first builds the collection, before its timed loop; the other reuses
// it.
BoxCollection& boxCollection()
{
    return benchcoll::madeOnce<BoxCollection>();
}

// The means and the used counts of every box.
void boxAverages(BoxCollection& c, std::vector<double>& means, std::vector<double>& used)
{
    // Built inside the timed function, so each run pays for preparing the candidates as well.
    RBoxCandidates candidates(c.collection.get(), &c.boxStations);
    RBoxRetrieval retrieval(c.collection.get());
    // The stations of all boxes read first, in their stored order, when their samples fit.
    int64_t nearSamples = -1;
    const std::vector<int> near = candidates.insideAny(c.boxLines, &nearSamples);
    // A negative count means no reading ahead; the loop below then still works, with each box's
    // stations read as they are needed.
    if (nearSamples >= 0)
        retrieval.readAhead(near, nearSamples, 0, 1);
    for (int b = 0; b < boxCount; ++b) {
        // Six numbers per box: box 2 starts at element 12.
        const double* box = c.boxes.data() + 6 * b;
        BoxRetrievalInfo info = BoxRetrievalInfo::ofBox(box, 1, 0);
        // The candidates are chosen by horizontal position and widths alone; the depth range
        // reaches the retrieval through info, which also brings back the results.
        retrieval.retrieve(&candidates.inside(box[0], box[1], box[3], box[4]), nullptr, &info, rejectFactor, QString());
        means[size_t(b)] = info.meanValue;
        // Stored as a double so that it can be compared directly with the peer's array.
        used[size_t(b)] = info.usedCount;
    }
}

void BM_BoxAveraging_vs_numpy(benchmark::State& state)
{
    BoxCollection& c = boxCollection();
    if (!c.ready) {
        state.SkipWithError("the collection could not be written");
        return;
    }
    benchpeer::stayOnOneCore();
    // The input is gathered and handed over here, before any timing, so reading stations for the
    // peer is charged to neither side.
    benchpeer::PythonPeer peer("BoxAveragingPeer.py", c.peerInput(),
                               {QString::number(boxStationCount), QString::number(samplesPerStation),
                                QString::number(boxCount), QString::number(rejectFactor)});
    if (!peer.isReady()) {
        state.SkipWithError("the numpy peer did not start");
        return;
    }
    // Sized once; boxAverages writes by index and overwrites the values of the previous run.
    std::vector<double> means(boxCount), used(boxCount);
    if (!benchpeer::alternate(state, peer, "numpy", [&] { boxAverages(c, means, used); }))
        return;
    const QByteArray theirs = peer.result();
    const std::vector<double> peerMeans = benchpeer::take<double>(theirs, 0, boxCount);
    // The counts follow the means, 5,000 * 8 = 40,000 bytes into the result.
    const std::vector<double> peerUsed = benchpeer::take<double>(theirs, boxCount * sizeof(double), boxCount);
    double largest = 0;
    int countsDiffer = 0, filled = 0;
    for (int b = 0; b < boxCount; ++b) {
        largest = std::max(largest, std::fabs(means[size_t(b)] - peerMeans[size_t(b)]));
        // Adds one for each box whose counts differ.
        countsDiffer += used[size_t(b)] != peerUsed[size_t(b)];
        filled += used[size_t(b)] > 0;
    }
    state.counters["max_abs_difference"] = largest;
    state.counters["used_counts_differing"] = countsDiffer;
    state.counters["boxes_with_samples"] = filled;
    // The means may differ by rounding, as the two sides may sum in different orders, but the
    // counts of used samples must agree exactly.
    if (largest > 1e-9 || countsDiffer > 0)
        state.SkipWithError("the means differ from the peer's");
}
BENCHMARK(BM_BoxAveraging_vs_numpy)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadValidData(benchmark::State& state)
{
    BoxCollection& c = boxCollection();
    if (!c.ready) {
        state.SkipWithError("the collection could not be written");
        return;
    }
    headlessApplication();
    // A manager of its own opens the file by path, next to the shared read-only collection.
    RCollectionManager manager;
    if (!manager.openCollection(c.collection->filePath(), QString(), QEL::ReadOnly)) {
        state.SkipWithError("the manager could not open the collection");
        return;
    }
    // 100,000 * 20 = 2,000,000, the full number expected, as no sample is written as missing.
    const int points = stationCount * samplesPerStation;
    int loaded = 0;
    for (auto _ : state) {
        RField3D set;
        // The grid is kept tiny, so that the points make up nearly all of the work. Allocating and
        // freeing the set are part of the timed pass.
        if (!set.allocateSet(2, 2, 2, points)) {
            state.SkipWithError("no room for the points");
            return;
        }
        loaded = manager.loadValidData(&set, &c.allStations, nullptr, 0, 1);
        set.freeSet();
    }
    manager.closeCollection(true, false);
    // Checked after the loop, on the last pass; a partial load would otherwise look like a fast
    // one.
    if (loaded != points)
        state.SkipWithError("not every point was loaded");
    // Counts points, so the reported rate is points per second.
    state.SetItemsProcessed(state.iterations() * int64_t(loaded));
}
BENCHMARK(BM_LoadValidData)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
