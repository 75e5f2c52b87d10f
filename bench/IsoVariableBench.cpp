#include "CastCollection.h"
#include "PythonPeer.h"
#include "datawindows/RValidStatSet.h"
#include "derived/RIsoVariable.h"
#include "tests/derived/LevelReader.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

// "Temperature @ Depth = 100" over 100,000 CTD casts of 100 samples (interpolation in sample order) and
// 10,000 bottle casts of 24 samples (the standard grid), computed afresh and from the cache, beside numpy's
// interp over the same profiles; and isosurface values of 1,000,000 netCDF stations read level by level.
namespace {
constexpr double level = 100;
enum { Depth, Temperature };

struct Casts
{
    int stations;
    int samples;
    castbench::CastCollection casts;
    RValidStatSet valid;
    std::unique_ptr<RIsoVarSet> set;
    RIsoVariable* iso = nullptr;

    Casts(int stations, int samples, const char* type, const castbench::CastFiller& fill)
        : stations(stations), samples(samples),
          casts({{"Depth", "m"}, {"Temperature", "degC"}}, stations, samples, fill, castbench::FlagFiller(), type)
    {
        if (!casts.isOpen())
            return;
        for (int k = 0; k < stations; ++k)
            valid.append(k);
        set = std::make_unique<RIsoVarSet>(casts.coll.get(), &valid, nullptr);
        const int key = set->appendVar(new RIsoVariable(set.get(), Temperature, Depth, level), QEL::missINT32);
        iso = set->var(key);
    }

    // Every station's value; their sum.
    double pass()
    {
        double sum = 0;
        for (int i = 0; i < stations; ++i)
            sum += iso->value(i);
        return sum;
    }

    // The profiles as stored and read back, surface values first.
    QByteArray profiles()
    {
        std::vector<double> depth, temperature;
        RStation st(casts.coll.get(), samples);
        const QELVariable* d = casts.coll->dataVar(Depth);
        const QELVariable* t = casts.coll->dataVar(Temperature);
        for (int k = 0; k < stations; ++k) {
            if (st.readData(k) != QEL::NoErr)
                return QByteArray();
            const double* x = st.data(d, false);
            depth.insert(depth.end(), x, x + samples);
            const double* y = st.data(t, false);
            temperature.insert(temperature.end(), y, y + samples);
        }
        QByteArray bytes;
        benchpeer::append(bytes, depth);
        benchpeer::append(bytes, temperature);
        return bytes;
    }
};

double temperatureAt(double z, int k)
{
    return 2.0 + 18.0 * std::exp(-z / 600.0) + 0.001 * (k % 100);
}

// Every 10 m from 0.5 to 4.5 m below the surface: 100 m always falls between two samples, never within
// the 0.1 % of an exact hit.
Casts* ctdCasts()
{
    // Destroyed at the end of the program, with the temporary folder it wrote.
    static Casts c(100000, 100, "C", [](int k, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
        for (int j = 0; j < 100; ++j) {
            columns[Depth][j] = 10.0 * j + 0.5 + 0.5 * (k % 9);
            columns[Temperature][j] = temperatureAt(columns[Depth][j], k);
        }
        lon = 330.0 + (k % 50) * 0.2;
        lat = 20.0 + (k % 40) * 0.5;
    });
    return &c;
}

// Bottles at the depths of a usual rosette, 5 m to 1,500 m, sparser with depth.
Casts* bottleCasts()
{
    static Casts c(10000, 24, "B", [](int k, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
        for (int j = 0; j < 24; ++j) {
            columns[Depth][j] = 5.0 + 2.6 * j * j + 0.3 * (k % 7);
            columns[Temperature][j] = temperatureAt(columns[Depth][j], k);
        }
        lon = 330.0 + (k % 50) * 0.2;
        lat = 20.0 + (k % 40) * 0.5;
    });
    return &c;
}

// Ours computed afresh each run (values and the work station dropped) against the numpy peer; counters for
// the largest difference and the stations where only one side has a value.
void versusNumpy(benchmark::State& state, Casts* c)
{
    benchpeer::stayOnOneCore();
    if (!c->iso) {
        state.SkipWithError("collection could not be written");
        return;
    }
    benchpeer::PythonPeer peer("IsoVariablePeer.py", c->profiles(),
                               {QString::number(c->stations), QString::number(c->samples), QString::number(level)});
    if (!peer.isReady()) {
        state.SkipWithError("the numpy peer does not start");
        return;
    }
    if (!benchpeer::alternate(state, peer, "numpy", [&] {
            c->set->clearValues(-1);
            benchmark::DoNotOptimize(c->pass());
        }))
        return;
    const std::vector<double> theirs = benchpeer::take<double>(peer.result(), 0, size_t(c->stations));
    double largest = 0;
    int oneSided = 0;
    for (int i = 0; i < c->stations; ++i) {
        const double ours = c->iso->value(i);
        if (ours == QEL::missDOUBLE)
            ++oneSided;
        else
            largest = std::max(largest, std::fabs(ours - theirs[size_t(i)]));
    }
    // The share of the fresh runs that is reading the stations.
    RStation reader(c->casts.coll.get(), RIsoVarSet::workStationCapacity);
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < c->stations; ++k)
        reader.readData(k);
    state.counters["read_ms"] = 1e3 * benchpeer::secondsSince(start);
    state.counters["largest_difference"] = largest;
    state.counters["missing"] = oneSided;
    state.SetItemsProcessed(state.iterations() * c->stations);
}

void cached(benchmark::State& state, Casts* c)
{
    if (!c->iso) {
        state.SkipWithError("collection could not be written");
        return;
    }
    c->pass();
    for (auto _ : state)
        benchmark::DoNotOptimize(c->pass());
    state.SetItemsProcessed(state.iterations() * c->stations);
}

void ctdVsNumpy(benchmark::State& state)
{
    versusNumpy(state, ctdCasts());
}
void ctdFromCache(benchmark::State& state)
{
    cached(state, ctdCasts());
}
void bottleVsNumpy(benchmark::State& state)
{
    versusNumpy(state, bottleCasts());
}
void bottleFromCache(benchmark::State& state)
{
    cached(state, bottleCasts());
}

struct LevelFixture
{
    static constexpr int stations = 1000000;
    QTemporaryDir dir;
    RCollection coll {dir.filePath("levels.nc")};
    RValidStatSet valid;
    std::vector<int> ids;
    std::unique_ptr<RIsoVarSet> set;
    bool ready = false;

    LevelFixture()
    {
        coll.open(QEL::ReadWrite);
        auto* reader = new LevelReader(stations);
        reader->levels.clear();
        for (int b = 0; b < 50; ++b)
            reader->levels.append(20.0 * b);
        if (!attachLevelReader(coll, reader))
            return;
        for (int k = 0; k < stations; ++k) {
            valid.append(k);
            ids.push_back(k);
        }
        set = std::make_unique<RIsoVarSet>(&coll, &valid, nullptr);
        ready = true;
    }
};

LevelFixture* levelFixture()
{
    // Destroyed at the end of the program, with the temporary folder it wrote.
    static LevelFixture f;
    return &f;
}

// Arg 0: one level read (100 m lies on a level); 1: two levels blended (110 m).
void netCdfBulk(benchmark::State& state)
{
    LevelFixture* f = levelFixture();
    if (!f->ready) {
        state.SkipWithError("the netCDF collection could not be set up");
        return;
    }
    const double h = state.range(0) ? 110 : 100;
    f->set->appendVar(new RIsoVariable(f->set.get(), Temperature, Depth, h), 4);
    RIsoVariable* iso = f->set->var(4);
    for (auto _ : state) {
        iso->clear();
        benchmark::DoNotOptimize(iso->retrieveValuesFromNetCDF(LevelFixture::stations, f->ids.data()));
    }
    state.counters["value_of_last"] = iso->values()[LevelFixture::stations - 1];
    state.SetItemsProcessed(state.iterations() * LevelFixture::stations);
}

} // namespace

BENCHMARK(ctdVsNumpy)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(ctdFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(bottleVsNumpy)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(bottleFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(netCdfBulk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
