#include "BenchCollections.h"
#include "HeadlessApplication.h"
#include "XorShift.h"
#include "../tests/ScriptedWindow.h"
#include "collection/PCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "maps/RSection.h"
#include "views/RView.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// A section of 20 nodes zigzagging across the North Atlantic, 200 km wide, over a QELCF6
// collection of 10,000 stations all lying within 50 km of the spine: the implementation finds each
// station's nearest densified spine point, and the derived variable then asks the coordinate of
// every station.
namespace {

using V = QELVariable;
constexpr int stationCount = 10000;
constexpr int nodeCount = 20;

double nodeLon(int k)
{
    return -60 + 3 * k;
}

double nodeLat(int k)
{
    return 30 + (k % 2 ? 3 : -3);
}

struct SectionCollection
{
    SectionCollection()
    {
        const QString path = dir.path() + "/section.qel";
        {
            QELCollection maker(path, QString());
            QList<V*> metas = {new V("Cruise", "", V::METACRUISE, 0, V::INDEXED_TEXT),
                               new V("Station", "", V::METASTATION, 0, V::TEXT, 21),
                               new V("Type", "", V::METATYPE, 0, V::TEXT, 2),
                               new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
                               new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT),
                               new V("Year", "", V::METAYEAR, 0, V::INTEGER),
                               new V("Month", "", V::METAMONTH, 0, V::SHORT),
                               new V("Day", "", V::METADAY, 0, V::SHORT),
                               new V("Bot. Depth", "m", V::METABOTDEPTH, 0, V::FLOAT)};
            QList<V*> datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT)};
            const QEL::Status made = maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                                  QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
            qDeleteAll(metas);
            qDeleteAll(datas);
            if (made != QEL::NoErr)
                return;
            maker.collection()->createInventoryOnOpen = false;
            if (maker.open(QEL::ReadWrite) != QEL::NoErr)
                return;
            benchpeer::XorShift next;
            QELStation st(&maker, 1);
            const double depth = 10;
            for (int i = 0; i < stationCount; ++i) {
                // A point on a random segment, moved up to about 0.4 degrees across it.
                const int k = int(next() * (nodeCount - 1)) % (nodeCount - 1);
                const double t = next();
                const double lon = nodeLon(k) + t * (nodeLon(k + 1) - nodeLon(k));
                const double lat = nodeLat(k) + t * (nodeLat(k + 1) - nodeLat(k)) + (next() - 0.5) * 0.8;
                st.initializeMetaVars();
                st.setMetaValue(V::METACRUISE, QStringLiteral("C1"), '0');
                st.setMetaValue(V::METASTATION, QString::number(i + 1), '0');
                st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
                st.setMetaValue(V::METALONGITUDE, lon, '0');
                st.setMetaValue(V::METALATITUDE, lat, '0');
                st.setMetaValue(V::METAYEAR, 2000 + i % 20, '0');
                st.setMetaValue(V::METAMONTH, 1 + i % 12, '0');
                st.setMetaValue(V::METADAY, 1 + i % 28, '0');
                st.setMetaValue(V::METABOTDEPTH, 4000 + 1000 * next(), '0');
                st.setRawValues(maker.dataVar(0), 1, &depth, nullptr);
                if (st.writeData(-1, false, false) != QEL::NoErr)
                    return;
            }
        }
        collection = benchcoll::openWithInventory(path);
        ready = collection != nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<RCollection> collection;
    bool ready = false;
};

void BM_SectionImplementAndCoordinates(benchmark::State& state)
{
    headlessApplication();
    static SectionCollection data;
    if (!data.ready) {
        state.SkipWithError("collection not made");
        return;
    }
    ScriptedWindow window;
    RView view(&window, data.collection.get());
    view.geoMap = new RGeographicMap(-70.0, -0.0, 10.0, 50.0);
    auto* map = new RMapWindow(&view, data.collection.get(), nullptr, view.geoMap, 20, 2, 16, 2,
                               static_cast<QPaintDevice*>(nullptr));
    view.setMapWin(map);
    for (int i = 0; i < stationCount; ++i)
        map->validStations.append(i);
    std::vector<double> lon(nodeCount), lat(nodeCount);
    for (int k = 0; k < nodeCount; ++k) {
        lon[size_t(k)] = nodeLon(k);
        lat[size_t(k)] = nodeLat(k);
    }
    RSection& section = map->section;
    section.defineSection(lon.data(), lat.data(), nodeCount);
    section.setProperties(QString(), QStringLiteral("Bench"), RSection::Distance, QString::fromLatin1(RSection::dfltBathymetryName), 17, 0.08);
    int inside = 0;
    for (auto _ : state) {
        section.unImplement();
        if (!section.implement()) {
            state.SkipWithError("not implemented");
            return;
        }
        double sum = 0;
        for (int i = 0; i < stationCount; ++i)
            sum += section.coordinateValue(i);
        benchmark::DoNotOptimize(sum);
        inside = section.stationIndexes.size();
    }
    state.counters["stations_in_band"] = inside;
}
BENCHMARK(BM_SectionImplementAndCoordinates)->Unit(benchmark::kMillisecond);

} // namespace
