#include "HeadlessApplication.h"
#include "PythonPeer.h"
#include "drawing/RWindow.h"
#include "science/R3VarStatistics.h"
#include "science/RHistogram2D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

// The statistics set-up of a window over 5,000,000 points (three 100-bin histograms and a 100 x 50 joint
// one) alternated run by run with numpy's histogram and histogram2d on the same values (Debian's
// python3-numpy, bench/HistogramsPeer.py).
namespace {

constexpr int pointCount = 5000000;

struct Points
{
    std::vector<double> x, y, z;
};

const Points& points()
{
    static Points p;
    if (p.x.empty()) {
        std::mt19937_64 random(31);
        std::normal_distribution<double> normal(0, 1);
        p.x.resize(pointCount);
        p.y.resize(pointCount);
        p.z.resize(pointCount);
        for (int i = 0; i < pointCount; ++i) {
            p.x[size_t(i)] = 10 + 3 * normal(random);
            p.y[size_t(i)] = 0.5 * p.x[size_t(i)] + normal(random);
            // One in fifty missing, as a sparse variable would be.
            p.z[size_t(i)] = i % 50 == 0 ? -1e10 : 35 + 0.1 * normal(random);
        }
    }
    return p;
}

void statisticsSetup(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    headlessApplication();
    Points p = points();
    RWindow window(nullptr, 0, 20, 20, 2, 0, 10, 10, 3, static_cast<QPaintDevice*>(nullptr));
    R3VarStatistics statistics(&window, nullptr);
    // The joint ranges our side takes from its X and Y histograms, handed to the peer.
    statistics.setup(pointCount, p.x.data(), p.y.data(), p.z.data(), "x", "y", "z", -1e10, 1e10, -1e10, 1e10,
                     -1e10, 1e10);
    const RHistogram2D* joint = statistics.histogram2D();
    if (!joint) {
        state.SkipWithError("no joint histogram");
        return;
    }
    QByteArray input;
    benchpeer::append(input, p.x);
    benchpeer::append(input, p.y);
    benchpeer::append(input, p.z);
    const QStringList arguments = {QString::number(pointCount),
                                   QString::number(joint->xStart, 'g', 17),
                                   QString::number(joint->xStart + joint->nx * joint->xWidth, 'g', 17),
                                   QString::number(joint->yStart, 'g', 17),
                                   QString::number(joint->yStart + joint->ny * joint->yWidth, 'g', 17),
                                   QString::number(joint->nx),
                                   QString::number(joint->ny)};
    benchpeer::PythonPeer peer("HistogramsPeer.py", input, arguments);
    if (!peer.isReady()) {
        state.SkipWithError("the numpy peer does not start");
        return;
    }
    const bool ran = benchpeer::alternate(state, peer, "numpy", [&] {
        statistics.setup(pointCount, p.x.data(), p.y.data(), p.z.data(), "x", "y", "z", -1e10, 1e10, -1e10, 1e10,
                         -1e10, 1e10);
    });
    if (!ran)
        return;
    state.counters["quelara_points"] = statistics.histogram2D()->pointCount;
    state.counters["numpy_points"] = peer.result().toDouble();
    state.SetItemsProcessed(state.iterations() * pointCount);
}

} // namespace

BENCHMARK(statisticsSetup)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
