/*
 * Times two parts of axis drawing. The first benchmark thins 300 evenly spaced labels on one small
 * window drawn over an image. The second builds the mark and label lists of 10,000 random axes,
 * which are generated once before timing from a fixed seed, so runs with the same library see the
 * same axes. Both publish a count, kept labels or marks, that shows whether two runs did the same
 * work.
 */
#include "HeadlessApplication.h"
#include "util/QEL.h"
#include "drawing/AxisMarks.h"
#include "drawing/RWindow.h"
#include "util/RDateTime.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

// Label thinning of 300 crowded labels, and the mark lists of 10,000 random axes of every type.
namespace {

void thin300Labels(benchmark::State& state)
{
    headlessApplication();
    QImage image(1188, 840, QImage::Format_ARGB32);
    // Declared before the window that takes its address, so it is destroyed after it.
    RWindow page(nullptr, &image);
    RWindow window(&page, 0, 10, 10, 2, 0, 5, 5, 3, &image);
    QList<double> positions;
    QStringList labels;
    for (int i = 0; i < 300; ++i) {
        positions << i * (10.0 / 299);
        labels << QString::number(i * 0.125, 'f', 3);
    }
    int kept = 0;
    for (auto _ : state) {
        // Fresh copies for each pass, because the call shortens the lists it is given. Qt shares
        // the data until the first write, so the detaching is timed too.
        QList<double> p = positions;
        QStringList l = labels;
        window.subsampleAxisMarkList(RProjector::X, 10, 0, &p, &l, 0);
        kept = p.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
}

struct Axis
{
    double from, to, length;
    int type;
    RProjector::ProjectionType projection;
};

std::vector<Axis> randomAxes()
{
    std::mt19937 random(10000);
    std::uniform_real_distribution<double> unit(0, 1);
    // Plain, longitude, latitude, the eight time types, and logarithmic plain axes.
    const int types[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
    std::vector<Axis> axes;
    for (int i = 0; i < 10000; ++i) {
        // Index into the twelve entries of types; the last, 11, is a second plain axis made
        // logarithmic.
        const int k = i % 12;
        Axis a{0, 0, 2 + 18 * unit(random), types[k], k == 11 ? RProjector::Logarithmic : RProjector::Linear};
        // Widths from a few minutes to centuries in every time unit; degrees within the globe.
        const double width = std::pow(10.0, -3 + 7 * unit(random));
        // Plain and time axes start between 0 and 1000, with widths from 0.001 to 10,000; a draw
        // of 0.5 gives 10^0.5, about 3.16.
        a.from = (k == 0 || k >= 3) ? 1000 * unit(random) : -90 * unit(random);
        a.to = a.from + (k == 1 || k == 2 ? 180 * unit(random) : width);
        // A logarithmic axis needs positive ends, so both are replaced: a start from 0.001 to 1
        // and an end up to six decades higher. Two draws of 0.5 give 0.0316 and 31.6.
        if (k == 11) {
            a.from = std::pow(10.0, -3 + 3 * unit(random));
            a.to = a.from * std::pow(10.0, 6 * unit(random));
        }
        // Every fifth axis runs backwards. As 5 and 12 share no factor, each of the twelve kinds
        // gets reversed axes.
        if (i % 5 == 0)
            std::swap(a.from, a.to);
        axes.push_back(a);
    }
    return axes;
}

void markLists10000Axes(benchmark::State& state)
{
    const std::vector<Axis> axes = randomAxes();
    RDateTime reference(1950, 1, 1, 0, 0, 0);
    QList<double> minor, major, p1, p2, p3;
    QStringList t1, t2, t3;
    long marks = 0;
    for (auto _ : state) {
        // Reset for each pass, so that the counter reports one pass and does not grow with the
        // iteration count.
        marks = 0;
        for (const Axis& a : axes) {
            int type = a.type;
            setAxisMarkLists(a.from, a.to, a.length, type, &reference, a.projection, false, QEL::largeDOUBLE,
                             QEL::largeDOUBLE, &minor, &major, &p1, &t1, &p2, &t2, &p3, &t3);
            marks += minor.size() + major.size() + p1.size() + p2.size() + p3.size();
        }
        benchmark::DoNotOptimize(marks);
    }
    state.counters["marks"] = double(marks);
    state.SetItemsProcessed(state.iterations() * long(axes.size()));
}

} // namespace

BENCHMARK(thin300Labels)->Unit(benchmark::kMillisecond);
BENCHMARK(markLists10000Axes)->Unit(benchmark::kMillisecond);
