#include "CastCollection.h"
#include "PythonPeer.h"
#include "collection/QELQualityFlagSet.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// An expression variable of 20 tokens over three stored variables, 5,000,000 samples in 100 QELCF6
// stations, computed through RStation::data, against the formula written once in numpy and, second, against numpy
// running the same program token by token over whole arrays.
namespace {
constexpr int stations = 100;
constexpr int samples = 50000;
constexpr int total = stations * samples;
const char* const program = "#1 #2 + 2 * #3 / #1 #2 max - abs sqrt 0.5 ** 1 + #3 min ln";

enum { Depth, Temperature, Salinity, Pressure };

// The inputs as in the macro benchmark: every seventh #2 missing, every 13th #2 flagged "3".
void fillStation(int k, std::vector<std::vector<double>>& columns, double& lon, double& lat)
{
    for (int j = 0; j < samples; ++j) {
        const int i = k * samples + j;
        columns[Depth][j] = j * 0.1;
        columns[Temperature][j] = 2.0 + (i % 2500) * 0.01;
        columns[Salinity][j] = (i % 7 == 0) ? QEL::missDOUBLE : 34.0 + (i % 1000) * 0.001;
        columns[Pressure][j] = 1000.0;
    }
    lon = 330.0 + k * 0.2;
    lat = 20.0 + k * 0.3;
}

void flagStation(int k, std::vector<QByteArray>& flags)
{
    for (int j = 0; j < samples; ++j)
        if ((k * samples + j) % 13 == 0)
            flags[Salinity][j] = '3';
}

struct Fixture
{
    castbench::CastCollection casts {
        {{"Depth", "m"}, {"Temperature", "degC"}, {"Salinity", "psu"}, {"Pressure", "dbar"}},
        stations,
        samples,
        fillStation,
        flagStation};
    RCollection* coll = casts.coll.get();
    RDrvdVariable* expression = casts.isOpen() ? casts.derived(DRVDVART::EXPRESSION, {Temperature, Salinity, Pressure},
                                                               {}, {}, {QString(), QString::fromLatin1(program)})
                                               : nullptr;
    // The stations read once; changing their sample filter drops every computed array.
    std::vector<std::unique_ptr<RStation>> read = readAll(coll);

    static std::vector<std::unique_ptr<RStation>> readAll(RCollection* coll)
    {
        std::vector<std::unique_ptr<RStation>> stations;
        for (int k = 0; coll && k < ::stations; ++k) {
            stations.push_back(std::make_unique<RStation>(coll, samples));
            if (stations.back()->readData(k) != QEL::NoErr)
                return {};
        }
        return stations;
    }
};

Fixture* fixture()
{
    // Destroyed at the end of the program, with the temporary folder it wrote.
    static Fixture f;
    return &f;
}

// Two filters that select the same unfiltered values; switching between them drops the stations' arrays.
struct Filters
{
    QELSampleFilter plain;
    QELSampleFilter wide;
    bool useWide = false;
    Filters() { wide.setRangeFilter(0, -1e30, 1e30); }
    const QELSampleFilter& next()
    {
        useWide = !useWide;
        return useWide ? wide : plain;
    }
};

// Every station's expression values, computed afresh; their sum.
double computePass(Fixture* f, Filters& filters)
{
    const QELSampleFilter& filter = filters.next();
    double sum = 0;
    for (const auto& station : f->read) {
        station->setSampleFilter(filter);
        sum += station->data(f->expression, false)[samples - 1];
    }
    return sum;
}

// The inputs as the expression gets them: values as doubles, flags in the generic scheme.
QByteArray peerInput(Fixture* f)
{
    const QELQualityFlagSet scheme(QELQualityFlagSet::QEL);
    std::vector<double> values[3];
    std::vector<char> flags[3];
    for (int v = 0; v < 3; ++v) {
        const QELVariable* var = f->coll->dataVar(v + 1);
        for (const auto& station : f->read) {
            const double* x = station->data(var, false);
            const char* q = station->qfData(var);
            values[v].insert(values[v].end(), x, x + samples);
            for (int j = 0; j < samples; ++j)
                flags[v].push_back(scheme.genericQfVal(q[j]));
        }
    }
    QByteArray bytes;
    for (const auto& v : values)
        benchpeer::append(bytes, v);
    for (const auto& q : flags)
        benchpeer::append(bytes, q);
    return bytes;
}

void expressionVersus(benchmark::State& state, const char* script, const char* peerName)
{
    benchpeer::stayOnOneCore();
    Fixture* f = fixture();
    if (!f->coll || !f->expression || f->read.size() != size_t(stations)) {
        state.SkipWithError("collection could not be written");
        return;
    }
    const QELQualityFlagSet scheme(QELQualityFlagSet::QEL);
    benchpeer::PythonPeer peer(script, peerInput(f),
                               {QString::number(total), QString::number(int(scheme.goodQfVal())),
                                QString::number(int(scheme.missQfVal())), QString::fromLatin1(program)});
    if (!peer.isReady()) {
        state.SkipWithError("the numpy peer does not start");
        return;
    }
    Filters filters;
    if (!benchpeer::alternate(state, peer, peerName, [&] { benchmark::DoNotOptimize(computePass(f, filters)); }))
        return;
    const QByteArray peerResult = peer.result();
    const std::vector<double> peerValues = benchpeer::take<double>(peerResult, 0, total);
    const std::vector<char> peerFlags = benchpeer::take<char>(peerResult, total * sizeof(double), total);
    int differing = 0;
    for (int k = 0; k < stations; ++k) {
        const double* values = f->read[k]->data(f->expression, false);
        const char* flags = f->read[k]->qfData(f->expression);
        for (int j = 0; j < samples; ++j) {
            const int i = k * samples + j;
            const bool near = std::fabs(values[j] - peerValues[i]) <= 1e-12 * std::fabs(values[j]);
            differing += (near && flags[j] == peerFlags[i]) ? 0 : 1;
        }
    }
    state.counters["differing"] = differing;
    state.SetItemsProcessed(state.iterations() * total);
}

// Against the formula written once in numpy, as a user writes it (bench/MacroFormulaPeer.py).
void expressionVsFormula(benchmark::State& state)
{
    expressionVersus(state, "MacroFormulaPeer.py", "formula");
}

// Against numpy running the same postfix program token by token over whole arrays (bench/MacroPeer.py).
void expressionVsNumpy(benchmark::State& state)
{
    expressionVersus(state, "MacroPeer.py", "numpy");
}

} // namespace

BENCHMARK(expressionVsFormula)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(expressionVsNumpy)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
