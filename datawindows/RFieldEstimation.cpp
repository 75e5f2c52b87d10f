// Quick and weighted-average estimation of a gridding field, and the outlier filter.

#include "datawindows/REstimatorThread.h"
#include "datawindows/RField.h"
#include "datawindows/RFieldArrays.h"

#include "util/QEL.h"
#include "util/NumericRanges.h"
#include "util/RProgress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

// Quick gridding reports after this many points or rows.
constexpr int quickProgressStep = 20000;
constexpr double outlierFactor = 1.5;
constexpr int outlierPasses = 4;
constexpr double roundingTolerance = 1e-12;

// An abort asked through the callback is kept in the reporter so that callers further out see it.
bool aborts(RProgress* progress)
{
    if (!progress)
        return false;
    if (progress->increment(false) || progress->isAborted()) {
        progress->setAborted(true);
        return true;
    }
    return false;
}

// A progress level removed, with any left inside it, when the estimation ends.
class GriddingLevel
{
public:
    GriddingLevel(RProgress* progress, int steps) : progress(progress)
    {
        if (progress)
            level = progress->pushLevel(RProgress::Gridding, steps, 1.0);
    }
    ~GriddingLevel()
    {
        if (progress && level > 0)
            progress->deleteLevel(level);
    }
    GriddingLevel(const GriddingLevel&) = delete;
    GriddingLevel& operator=(const GriddingLevel&) = delete;

private:
    RProgress* progress;
    int level = 0;
};

// Node index of a position along an equidistant axis, bounded so that far points cannot overflow.
int nodeIndex(double offset, double spacing)
{
    const double f = offset / spacing;
    constexpr double bound = 1e9;
    if (!(f > -bound))
        return -static_cast<int>(bound);
    return f < bound ? static_cast<int>(f) : static_cast<int>(bound);
}

bool usableFactor(double f)
{
    return std::isfinite(f) && f > 0;
}

} // namespace

struct RField::PackedTiles
{
    std::vector<float> x, y;
    std::vector<double> z;
    std::vector<int> first, count;
};

namespace {

// The usable points of a tile through the tile index: valid, with a value.
struct IndexedPoints
{
    const RField& field;

    template<typename Visit> void visitTile(int t, Visit&& visit) const
    {
        const int n = field.tileCount[t];
        if (n == 0)
            return;
        const int* list = field.tilePoints + field.tileFirst[t];
        for (int k = 0; k < n; ++k) {
            const int p = list[k];
            const double z = field.zData[p];
            if (field.valid[p] == 1 && z != QEL::missDOUBLE)
                visit(field.xt[p], field.yt[p], z);
        }
    }
};

template<typename Tiles> struct PackedPoints
{
    const Tiles& tiles;

    template<typename Visit> void visitTile(int t, Visit&& visit) const
    {
        for (int k = tiles.first[t], end = k + tiles.count[t]; k < end; ++k)
            visit(tiles.x[k], tiles.y[k], tiles.z[k]);
    }
};

} // namespace

int RField::estimateField(GriddingMode mode, double sxFactor, double syFactor, RProgress* progress)
{
    if (tiledPointCount <= 0 || nx <= 0 || ny <= 0)
        return 0;
    int result = 0;
    if (mode == QuickGridding)
        result = estimateQuick(progress);
    else if (mode == WeightedAverageGridding)
        result = estimateWeightedAverage(sxFactor, syFactor, progress);
    estimated = result != 0;
    return result;
}

// One pass of a short tapered kernel around every point; the first node spacing and scale length
// serve the whole grid. Nodes that no point reaches get no value.
int RField::estimateQuick(RProgress* progress)
{
    if (nx < 2 || ny < 2 || !xData || !valid)
        return 0;
    const int nodes = nx * ny;
    std::fill(estimate, estimate + nodes, 0.0);
    std::fill(sdv, sdv + nodes, 0.0f);
    const double x0 = xNodes[0], dx = xNodes[1] - xNodes[0];
    const double y0 = yNodes[0], dy = yNodes[1] - yNodes[0];
    const int gx = std::abs(nodeIndex(xScale[0], dx)) + 1, gy = std::abs(nodeIndex(yScale[0], dy)) + 1;
    const double kx = 1.5 / xScale[0], ky = 1.5 / yScale[0];
    const int points = usedPoints();
    // Half-made sums are no estimates: an aborted pass leaves every node without data.
    const auto abandonQuick = [this, nodes] {
        std::fill(estimate, estimate + nodes, QEL::missDOUBLE);
        std::fill(sdv, sdv + nodes, QEL::largeFLOAT);
        std::fill(normDist, normDist + nodes, QEL::largeFLOAT);
        return 0;
    };

    GriddingLevel outer(progress, 2);
    {
        std::unique_ptr<GriddingLevel> inner;
        if (progress && points > quickProgressStep)
            inner = std::make_unique<GriddingLevel>(progress, points / quickProgressStep);
        for (int k = 0; k < points; ++k) {
            if (inner && k > 0 && k % quickProgressStep == 0 && aborts(progress))
                return abandonQuick();
            if (zData[k] == QEL::missDOUBLE || valid[k] != 1)
                continue;
            const double x = xData[k], y = yData[k], z = zData[k];
            const int ix0 = nodeIndex(x - x0, dx), iy0 = nodeIndex(y - y0, dy);
            // A block wholly beyond the grid is empty; it is not folded onto the edge nodes.
            const int c0 = std::max(0, ix0 - gx), c1 = std::min(nx - 1, ix0 + gx);
            const int r0 = std::max(0, iy0 - gy), r1 = std::min(ny - 1, iy0 + gy);
            for (int iy = r0; iy <= r1; ++iy) {
                const double wy = 2 - ky * std::fabs(y - yNodes[iy]);
                const double wy2 = wy * wy;
                double* e = estimate + nx * iy;
                float* s = sdv + nx * iy;
                for (int ix = c0; ix <= c1; ++ix) {
                    const double wx = 2 - kx * std::fabs(x - xNodes[ix]);
                    const double w = wx * wx + wy2;
                    e[ix] += z * w;
                    s[ix] += w;
                }
            }
        }
    }
    if (aborts(progress))
        return abandonQuick();

    std::unique_ptr<GriddingLevel> inner;
    if (progress && ny > quickProgressStep)
        inner = std::make_unique<GriddingLevel>(progress, ny / quickProgressStep);
    int count = 0;
    for (int iy = 0; iy < ny; ++iy) {
        if (inner && iy > 0 && iy % quickProgressStep == 0 && aborts(progress))
            return abandonQuick();
        for (int i = nx * iy, end = i + nx; i < end; ++i) {
            if (sdv[i] != 0) {
                estimate[i] /= sdv[i];
                sdv[i] = 1;
                normDist[i] = 0;
                ++count;
            } else {
                estimate[i] = QEL::missDOUBLE;
                sdv[i] = normDist[i] = QEL::largeFLOAT;
            }
        }
    }
    return count;
}

// The calling thread takes rows 0, T, 2T, ..., worker k rows k, k + T, ...: interleaving spreads
// dense and sparse parts evenly, and every node is computed alone, so the arrays do not depend on T.
// A thread done with its rows takes those that others have not reached yet: on a machine whose cores
// run at different speeds (shared with other work) the slowest one would otherwise set the time.
int RField::estimateWeightedAverage(double sxFactor, double syFactor, RProgress* progress)
{
    if (!usableFactor(sxFactor) || !usableFactor(syFactor) || !weightTable)
        return 0;
    const int threadsUsed = threadCount();
    const long long nodes = static_cast<long long>(nx) * ny;
    const int minNodes = std::max(400, nx);
    std::unique_ptr<GriddingLevel> level;
    if (progress && nodes / threadsUsed > minNodes)
        level = std::make_unique<GriddingLevel>(
            progress, static_cast<int>(nodes / (static_cast<long long>(threadsUsed) * minNodes)));

    // Read by every thread, written by none while they run.
    PackedTiles usable;
    if (packUsablePoints(usable))
        packed = &usable;
    rowTaken.reset(threadsUsed > 1 ? new std::atomic<bool>[static_cast<size_t>(ny)] : nullptr);
    if (rowTaken) {
        // Row 0 is this thread's whatever the others do, so that a gridding that was not stopped counts nodes.
        for (int row = 0; row < ny; ++row)
            rowTaken[static_cast<size_t>(row)].store(row == 0, std::memory_order_relaxed);
    }

    std::vector<std::unique_ptr<REstimatorThread>> workers;
    for (int k = 1; k < threadsUsed && k < ny; ++k) {
        workers.push_back(std::make_unique<REstimatorThread>(nullptr, this, k, threadsUsed, sxFactor, syFactor));
        workers.back()->start();
        // A thread the system refused: its rows are left for the others.
        if (!workers.back()->isRunning() && !workers.back()->isFinished())
            workers.pop_back();
    }

    int computed = 0;
    int reportedRow = 0;
    bool aborted = false;
    for (int row = 0; row < ny; row += threadsUsed) {
        // A row another thread took is done or being done: the progress goes on past it all the same.
        if (row == 0 || takeRow(row))
            computed += estimateFieldByLine(row, sxFactor, syFactor);
        if (level && static_cast<long long>(nx) * (row - reportedRow) / threadsUsed >= minNodes) {
            if (aborts(progress)) {
                for (const auto& worker : workers)
                    worker->stop();
                aborted = true;
                break;
            }
            reportedRow = row;
        }
    }
    if (!aborted && rowTaken) {
        const auto stopped = [progress] { return progress && progress->isAborted(); };
        computed += estimateRemainingRows(sxFactor, syFactor, stopped);
        if (stopped()) {
            for (const auto& worker : workers)
                worker->stop();
            aborted = true;
        }
    }
    workers.clear();
    rowTaken.reset();
    packed = nullptr;
    return aborted ? 0 : computed;
}

bool RField::takeRow(int row)
{
    if (!rowTaken)
        return true;
    std::atomic<bool>& taken = rowTaken[static_cast<size_t>(row)];
    // Looked at first, so that rows already taken are not written to by every thread passing them.
    return !taken.load(std::memory_order_relaxed) && !taken.exchange(true, std::memory_order_relaxed);
}

int RField::estimateRemainingRows(double sxFactor, double syFactor, const std::function<bool()>& stopped)
{
    int nodes = 0;
    for (int row = ny - 1; row >= 0; --row) {
        if (!takeRow(row))
            continue;
        nodes += estimateFieldByLine(row, sxFactor, syFactor);
        if (stopped())
            break;
    }
    return nodes;
}

bool RField::packUsablePoints(PackedTiles& tiles) const
{
    if (tiledPointCount <= 0 || !tilePoints || !valid)
        return false;
    try {
        const int count = tileNx * tileNy;
        tiles.first.resize(count);
        tiles.count.resize(count);
        tiles.x.reserve(tiledPointCount);
        tiles.y.reserve(tiledPointCount);
        tiles.z.reserve(tiledPointCount);
        const IndexedPoints points {*this};
        for (int t = 0; t < count; ++t) {
            const int first = static_cast<int>(tiles.z.size());
            points.visitTile(t, [&tiles](float x, float y, double z) {
                tiles.x.push_back(x);
                tiles.y.push_back(y);
                tiles.z.push_back(z);
            });
            tiles.first[t] = first;
            tiles.count[t] = static_cast<int>(tiles.z.size()) - first;
        }
    } catch (const std::bad_alloc&) {
        // Without the copy the threads read through the tile index, with the same results.
        return false;
    }
    return true;
}

template<typename Points>
double RField::weightedAverage(const Points& points, float x, float y, double sxFactor, double syFactor,
                               double& sdvOut, double& normDistOut, int& count) const
{
    count = 0;
    sdvOut = normDistOut = QEL::largeDOUBLE;
    // 3.5 times the distance in scale lengths, each axis's scale lengths times its factor.
    const double mx = 3.5 * xScaleRefInv / sxFactor, my = 3.5 * yScaleRefInv / syFactor;
    const double hx = std::copysign(9 / mx, tileDx), hy = std::copysign(9 / my, tileDy);
    const auto tileRange = [](double a, double b, double origin, double inverse, int tiles, int& lo, int& hi) {
        const auto bounded = [&](double t) {
            const double c = (t - origin) * inverse;
            if (!(c > 0))
                return 0;
            return c < tiles - 1 ? static_cast<int>(c) : tiles - 1;
        };
        lo = bounded(a);
        hi = bounded(b);
        if (lo > hi)
            std::swap(lo, hi);
    };
    int c0, c1, r0, r1;
    tileRange(x - hx, x + hx, tileX0, tileDxInv, tileNx, c0, c1);
    tileRange(y - hy, y + hy, tileY0, tileDyInv, tileNy, r0, r1);

    const double* table = weightTable;
    const double xInv = xScaleRefInv, yInv = yScaleRefInv;
    int n = 0;
    double w1 = 0, w2 = 0, sz = 0, d = 0, z1 = 0, z2 = 0;
    const auto visit = [&](float px, float py, double z) {
        const double ex = std::fabs(x - px), ey = std::fabs(y - py);
        const double ax = mx * ex, ay = my * ey;
        const double s = std::sqrt(ax * ax + ay * ay);
        if (s >= EXPMAXARG)
            return;
        const double w = fieldarrays::tableWeight(table, s * EXPARGIINC);
        ++n;
        w1 += w;
        w2 += w * w;
        sz += w * z;
        const double sx = ex * xInv, sy = ey * yInv;
        d += w * w * (sx * sx + sy * sy);
        z1 += z;
        z2 += z * z;
    };
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c)
            points.visitTile(c + tileNx * r, visit);
    }
    count = n;
    if (n == 0)
        return QEL::missDOUBLE;
    normDistOut = 1.3 * std::sqrt(2.7 * d / w2);
    // Rounding can leave the sum of squares of equal values a little below zero.
    sdvOut = n >= 2 ? std::sqrt(std::max(0.0, (z2 - z1 * z1 / n) / (n - 1))) : 1.0;
    return sz / w1;
}

double RField::estimateValueT(float x, float y, double sxFactor, double syFactor, double& sdvOut,
                              double& normDistOut, int& count) const
{
    count = 0;
    sdvOut = normDistOut = QEL::largeDOUBLE;
    if (tiledPointCount <= 0 || !tilePoints || !weightTable || !usableFactor(sxFactor) || !usableFactor(syFactor))
        return QEL::missDOUBLE;
    return weightedAverage(IndexedPoints {*this}, x, y, sxFactor, syFactor, sdvOut, normDistOut, count);
}

double RField::estimateValue(double x, double y, double sxFactor, double syFactor, double& sdvOut,
                             double& normDistOut, int& count) const
{
    if (nx < 1 || ny < 1 || !xNodes || !yNodes) {
        count = 0;
        sdvOut = normDistOut = QEL::largeDOUBLE;
        return QEL::missDOUBLE;
    }
    return estimateValueT(transformCoord(x, nx, xNodes, xNodesT, xScale, xScaleRef),
                          transformCoord(y, ny, yNodes, yNodesT, yScale, yScaleRef), sxFactor, syFactor, sdvOut,
                          normDistOut, count);
}

int RField::estimateFieldByLine(int row, double sxFactor, double syFactor)
{
    if (row < 0 || row >= ny || !estimate)
        return 0;
    const float y = yNodesT[row];
    double* e = estimate + static_cast<long long>(nx) * row;
    float* s = sdv + static_cast<long long>(nx) * row;
    float* nd = normDist + static_cast<long long>(nx) * row;
    const auto estimateRow = [&](const auto& estimateAt) {
        for (int ix = 0; ix < nx; ++ix) {
            double deviation, distance;
            int count;
            e[ix] = estimateAt(xNodesT[ix], deviation, distance, count);
            s[ix] = static_cast<float>(deviation);
            nd[ix] = static_cast<float>(distance);
        }
    };
    if (packed) {
        const PackedPoints<PackedTiles> points {*packed};
        estimateRow([&](float x, double& deviation, double& distance, int& count) {
            return weightedAverage(points, x, y, sxFactor, syFactor, deviation, distance, count);
        });
    } else {
        estimateRow([&](float x, double& deviation, double& distance, int& count) {
            return estimateValueT(x, y, sxFactor, syFactor, deviation, distance, count);
        });
    }
    return nx;
}

int RField::flagOutliers(double factor, double fxMin, double fxMax, double fyMin, double fyMax)
{
    if (!estimated || !xData || !valid)
        return 0;
    const double xRange = xMax - xMin, yRange = yMax - yMin;
    int flagged = 0;
    for (int i = 0, n = usedPoints(); i < n; ++i) {
        const double z = zData[i];
        // A point without value is no measurement to judge.
        if (valid[i] != 1 || z == QEL::missDOUBLE)
            continue;
        const double fx = (xData[i] - xMin) / xRange, fy = (yData[i] - yMin) / yRange;
        if (!(fx >= fxMin && fx <= fxMax && fy >= fyMin && fy <= fyMax))
            continue;
        float deviation;
        const double e = valueAt(xData[i], yData[i], nullptr, &deviation);
        if (e == QEL::missDOUBLE)
            continue;
        // A deviation of 0 flags every differing value, but not one that differs by rounding only
        // (a constant field averages to its value within a few units of the last place).
        if (std::fabs(e - z) > factor * deviation && isDifferent(e, z, roundingTolerance)) {
            valid[i] = 0;
            ++flagged;
        }
    }
    return flagged;
}

int RField::flagOutliersLoop(double fxMin, double fxMax, double fyMin, double fyMax, double sxFactor,
                             double syFactor, RProgress* progress)
{
    estimateField(WeightedAverageGridding, sxFactor, syFactor, progress);
    if (aborts(progress))
        return 0;
    int total = 0;
    int flagged = 1;
    for (int pass = 1; pass <= outlierPasses; ++pass) {
        if (flagged > 0) {
            flagged = flagOutliers(outlierFactor, fxMin, fxMax, fyMin, fyMax);
            total += flagged;
            if (flagged > 0)
                estimateField(WeightedAverageGridding, sxFactor, syFactor, progress);
        }
        if (pass == outlierPasses) {
            if (progress)
                progress->increment(false);
        } else if (aborts(progress)) {
            return total;
        }
    }
    return total;
}
