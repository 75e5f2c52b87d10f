/*
 * Compares the joint histogram's text table and the dialog's curve construction with a Python
 * process that gets the same input. Each benchmark prepares its data untimed, puts it into one
 * byte array and starts the peer with it, or stops with an error when the peer is not ready. The
 * two sides then run in turns, and their results are compared afterwards and reported as counters.
 * The curve benchmarks share a window fixture, which fills the plot field directly instead of
 * loading it from the collection.
 */
#include "CastCollection.h"
#include "HeadlessApplication.h"
#include "PythonPeer.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RField.h"
#include "dialogs/selection/DlgStatistics.h"
#include "dialogs/selection/StatisticsReport.h"
#include "science/RHistogram2D.h"
#include "views/RView.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

// The window statistics against Python and numpy (Debian's python3-numpy, bench/StatisticsPeer.py),
// run by turns on one core: the tile table of a 200 x 200 joint histogram against the same 40,000
// lines written with "%g" into one io.StringIO; and Construct Curve over 1,000,000 points of a window
// with a logarithmic Y axis, the least-squares line against numpy.polyfit(x, y, 1) and the moving
// average at 999 nodes (averaging length 80 per mille, the default) against a numpy moving average
// with the same weights and cut-off. Both sides take the points back to user values and select the
// visible ones; the numpy average gets our node positions and lengths.
namespace {

constexpr int tileSide = 200;
constexpr int pointCount = 1000000;
constexpr double xLow = 0, xHigh = 30, yLow = 1, yHigh = 1000;

QApplication& application()
{
    return headlessApplicationOf<QApplication>();
}

void tileReport(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    application();
    std::mt19937_64 random(5);
    std::normal_distribution<double> normal(0, 1);
    const int n = 2000000;
    std::vector<double> x(n), y(n);
    // Y leans on X: its mean is 35 + 0.05 × 12 = 35.6, well inside the tiles' 30 to 40, so the
    // counts gather around the middle and fall off towards the edges.
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = 12 + 4 * normal(random);
        y[size_t(i)] = 35 + 0.6 * normal(random) + 0.05 * x[size_t(i)];
    }
    RHistogram2D tiles;
    tiles.setup(tileSide, -5, 30, tileSide, 30, 40, n, x.data(), y.data(), "x", "y");
    const QString heading = QStringLiteral("X/Y Distribution: Tile Counts (Visible)\n"
                                           "ix\tiy\tleft\tright\tdown\tup\tcount\n");
    QByteArray input;
    benchpeer::append(input, tiles.counts);
    // Seventeen significant digits bring a double back exactly, so the peer computes tile edges
    // from the same starts and widths.
    benchpeer::PythonPeer peer("StatisticsPeer.py", input,
                               {"report", QString::number(tiles.nx), QString::number(tiles.ny),
                                QString::number(tiles.xStart, 'g', 17), QString::number(tiles.xWidth, 'g', 17),
                                QString::number(tiles.yStart, 'g', 17), QString::number(tiles.yWidth, 'g', 17)});
    if (!peer.isReady()) {
        state.SkipWithError("the Python peer does not start");
        return;
    }
    QString report;
    const bool ran = benchpeer::alternate(state, peer, "python", [&] {
        // The string gives up its memory before each run, so every turn pays for growing it from
        // empty.
        report.clear();
        report.squeeze();
        appendTileTable(report, heading, tiles);
    });
    if (!ran)
        return;
    state.counters["lines"] = tileSide * tileSide;
    state.counters["same_text"] = peer.result() == report.toLatin1() ? 1 : 0;
}

// A scatter window of temperature against oxygen on a logarithmic axis over 1..1000, 1,000,000 points
// of which some 4 % lie outside, as a loaded window holds them.
struct LogWindow
{
    // The projector has to be set before the points are made, since the loop stores projected
    // coordinates; the dialog comes last, when the field is filled and marked done.
    LogWindow()
        : casts({{"Temperature", "degC"}, {"Oxygen", "umol/kg"}}, 1, 2,
                [](int, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
                    columns[0] = {1, 2};
                    columns[1] = {10, 20};
                    lon = 0;
                    lat = 0;
                }),
          view(nullptr, casts.coll.get())
    {
        window = new RDataWindow(&view, casts.coll.get(), RDataWindow::SCATTER);
        view.setDataWin(window, 0);
        window->xVar = RVarIdentifier(0, RVarIdentifier::DataVar);
        window->yVar = RVarIdentifier(1, RVarIdentifier::DataVar);
        window->setProjector(xLow, xHigh, yLow, yHigh, RProjector::Linear, RProjector::Logarithmic);
        window->setUserDomain(xLow, xHigh, yLow, yHigh);
        std::mt19937_64 random(11);
        std::uniform_real_distribution<double> uniform(0, 1);
        std::normal_distribution<double> normal(0, 1);
        x.resize(pointCount);
        projectedY.resize(pointCount);
        window->field.allocateData(pointCount, false, false, false, false);
        for (int i = 0; i < pointCount; ++i) {
            // X runs from -1 to 31, one unit past the axis at either end. Oxygen is kept at 0.5 or
            // more because a logarithm needs a positive value: at t = 31 the mean is 21, and noise
            // of -25 gives -4, which becomes 0.5.
            const double t = -1 + 32 * uniform(random);
            const double o = std::max(0.5, 300 - 9 * t + 25 * normal(random));
            double px = t, py = o;
            window->projector->project(px, py);
            x[size_t(i)] = window->field.xData[i] = px;
            projectedY[size_t(i)] = window->field.yData[i] = py;
        }
        window->field.pointCount = pointCount;
        window->setDone(RDataWindow::EndOfSteps);
        dialog = std::make_unique<DlgStatistics>(nullptr, casts.coll.get(), window, 1);
    }

    // False, the benchmark skipped, without the collection.
    bool ready(benchmark::State& state) const
    {
        if (!casts.isOpen())
            state.SkipWithError("the collection could not be written");
        return casts.isOpen();
    }

    // Members are destroyed in reverse order, so the dialog goes before the view, and the view
    // before the collection it was built on.
    castbench::CastCollection casts;
    RView view;
    RDataWindow* window = nullptr;
    std::vector<double> x, projectedY;
    std::unique_ptr<DlgStatistics> dialog;
};

QStringList domainArguments(const char* mode)
{
    return {mode,
            QString::number(pointCount),
            QString::number(xLow),
            QString::number(xHigh),
            QString::number(yLow),
            QString::number(yHigh)};
}

void fitLine(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    application();
    LogWindow w;
    if (!w.ready(state))
        return;
    QByteArray input;
    benchpeer::append(input, w.x);
    benchpeer::append(input, w.projectedY);
    benchpeer::PythonPeer peer("StatisticsPeer.py", input, domainArguments("line"));
    if (!peer.isReady()) {
        state.SkipWithError("the numpy peer does not start");
        return;
    }
    DlgStatistics& d = *w.dialog;
    d.cbCurveType->setCurrentIndex(0);
    d.cbOrientation->setCurrentIndex(0);
    if (!benchpeer::alternate(state, peer, "numpy", [&] { d.constructFit(); }))
        return;
    const std::vector<double> peerFit = benchpeer::take<double>(peer.result(), 0, 2);
    // Two neighbouring curve points give the slope of a straight line; the peer's first value is
    // its slope, and only this is compared, not the intercept.
    const double slope = (d.curveY()[1] - d.curveY()[0]) / (d.curveX()[1] - d.curveX()[0]);
    state.counters["slope_rel_diff"] = std::fabs(slope - peerFit[0]) / std::fabs(peerFit[0]);
}

void fitMovingAverage(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    application();
    LogWindow w;
    if (!w.ready(state))
        return;
    DlgStatistics& d = *w.dialog;
    d.cbCurveType->setCurrentIndex(2);
    d.cbOrientation->setCurrentIndex(0);
    // Both settings must match the node count and the length given to setupAxisGrid below: 999
    // nodes, and 80 per mille, which is 8 percent.
    d.sbNGridPts->setValue(999);
    d.sbXScale->setValue(80);
    // The nodes and their lengths as the construction places them, for the peer.
    std::vector<double> visible;
    // Keeps points up to 2.5 percent of the range beyond the bounds, judged in user values. With X
    // from 0 to 30 that admits values between -0.75 and 30.75, so -0.9 is dropped, while a Y of
    // 0.5 gives about -0.0005 and stays.
    for (int i = 0; i < pointCount; ++i) {
        const double fx = (w.x[size_t(i)] - xLow) / (xHigh - xLow);
        const double fy = (std::pow(10.0, w.projectedY[size_t(i)]) - yLow) / (yHigh - yLow);
        if (fx > -0.025 && fx < 1.025 && fy > -0.025 && fy < 1.025)
            visible.push_back(w.x[size_t(i)]);
    }
    const int m = 999;
    std::vector<double> nodes(m), lengths(m);
    setupAxisGrid(visible.data(), int(visible.size()), xLow, xHigh, 8, nodes.data(), lengths.data(), m);
    // The order of the blocks is part of the agreement with the peer script: the points first,
    // then the m nodes and their m lengths.
    QByteArray input;
    benchpeer::append(input, w.x);
    benchpeer::append(input, w.projectedY);
    benchpeer::append(input, nodes);
    benchpeer::append(input, lengths);
    benchpeer::PythonPeer peer("StatisticsPeer.py", input, domainArguments("average") << QString::number(m));
    if (!peer.isReady()) {
        state.SkipWithError("the numpy peer does not start");
        return;
    }
    if (!benchpeer::alternate(state, peer, "numpy", [&] { d.constructFit(); }))
        return;
    const std::vector<double> peerValues = benchpeer::take<double>(peer.result(), 0, size_t(m));
    double worst = 0;
    int defined = 0;
    // Nothing is compared when the node counts differ, so a max_rel_diff of 0 means agreement only
    // together with a defined_nodes above 0.
    for (int i = 0; i < m && d.curveNodeCount() == m; ++i) {
        if (d.curveX()[size_t(i)] != nodes[size_t(i)])
            worst = 1;
        // -1e10 marks a node without a value; a node counts as defined only when both sides have
        // one.
        if (peerValues[size_t(i)] == -1e10 || d.curveY()[size_t(i)] == -1e10)
            continue;
        ++defined;
        worst = std::max(worst,
                         std::fabs(d.curveY()[size_t(i)] - peerValues[size_t(i)]) / std::fabs(peerValues[size_t(i)]));
    }
    state.counters["visible_points"] = double(visible.size());
    state.counters["defined_nodes"] = defined;
    state.counters["max_rel_diff"] = worst;
}

} // namespace

// Manual time reports what each iteration hands over, not the whole round, which also holds the
// peer's turn.
BENCHMARK(tileReport)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(fitLine)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(fitMovingAverage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
