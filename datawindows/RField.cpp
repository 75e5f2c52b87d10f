/*
 * Keeps scattered data points together with a rectangular grid laid over them and answers value
 * and nearest-point queries. Setting up a grid places nodes and scale lengths on both axes, maps
 * nodes and points to stretched coordinates in which one local scale length has a fixed size, and
 * sorts the points into tiles by these coordinates. The points must therefore be loaded before the
 * grid is made. Points, grid and tiles are separate groups of arrays that are allocated whole or
 * not at all; freeing the points or the grid also drops the tiles, which depend on both.
 */
#include "datawindows/RField.h"
#include "datawindows/RFieldArrays.h"

#include "util/QEL.h"
#include "util/NumericRanges.h"
#include "util/Regression.h"
#include "util/System.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace fieldarrays;

namespace {

constexpr int maxGriddingThreads = 16;
constexpr int tilesPerAxis = 40;
// Tiles reach this many scale lengths beyond the outer nodes.
constexpr double tileMargin = 2.5;
constexpr int densityBins = 10;
// Lowest fitted density as a fraction of the fullest bin's count: with 200 points in that bin the
// floor is 10.
constexpr double densityFloor = 0.05;
constexpr double densityContrast = 6.0;

// A copy of n entries of source, or nothing when source has none; false when it cannot be allocated.
template<typename T> bool copyArray(T*& p, const T* source, long long n)
{
    p = nullptr;
    if (!source)
        return true;
    if (!allocateArray(p, n))
        return false;
    std::copy(source, source + n, p);
    return true;
}

// Indexes are int32, so no grid or tile set may hold more entries.
bool fitsIndex(int a, int b)
{
    // The product is formed in 64 bits; 50000 x 50000 nodes would overflow an int before the
    // comparison.
    return a > 0 && b > 0 && static_cast<long long>(a) * b <= std::numeric_limits<int>::max();
}

// An axis may run downwards, so only lo equal to hi is refused; it would give zero scale lengths
// and divisions by zero.
bool usableAxis(double lo, double hi, double percent)
{
    return std::isfinite(lo) && std::isfinite(hi) && lo != hi && std::isfinite(percent) && percent > 0;
}

// Nodes and one common scale length, or the density-following placement.
double placeAxis(int type, const double* values, int n, double lo, double hi, double percent, double* nodes,
                 double* scales, int count)
{
    if (type != EquidistantGrid)
        return setupAxisGrid(values, n, lo, hi, percent, nodes, scales, count);
    const double scale = std::fabs(hi - lo) * percent * 0.01;
    for (int i = 0; i < count; ++i) {
        nodes[i] = lo + i * (hi - lo) / (count - 1);
        scales[i] = scale;
    }
    nodes[count - 1] = hi;
    return scale;
}

// The divisor tiles - 1 puts the far margin at the start of the last tile. Nodes from 0 to 10 with
// ref 1 and 40 tiles give origin -2.5 and width 15 / 39, so tile 39 starts at 12.5. On a falling
// axis margin, width and inverse are negative, and tile numbers still grow from the first node to
// the last.
void tileAxis(const float* nodesT, int n, double ref, int tiles, double& origin, double& width, double& inverse)
{
    const double first = nodesT[0], last = nodesT[n - 1];
    const double margin = last < first ? -tileMargin * ref : tileMargin * ref;
    origin = first - margin;
    width = (last + margin - origin) / (tiles - 1);
    inverse = 1.0 / width;
}

// Tile of a position along one axis, -1 outside.
int tileOf(double t, double origin, double inverse, int tiles)
{
    const double c = std::floor((t - origin) * inverse);
    return c >= 0 && c < tiles ? static_cast<int>(c) : -1;
}

int clampedTile(double t, double origin, double inverse, int tiles)
{
    const double c = std::floor((t - origin) * inverse);
    if (!(c >= 0))
        return 0;
    return c < tiles ? static_cast<int>(c) : tiles - 1;
}

// Interpolation weights of the two ends of a bracket, the ends without data left out; false when
// neither end carries weight.
bool endWeights(double t, bool firstHasData, bool secondHasData, double& w0, double& w1)
{
    // t runs from 0 at the first end to 1 at the second. With t = 0.25 and no data at the second
    // end the weights are 0.75 and 0, and the callers' division by the sum returns the first value
    // unchanged.
    w0 = firstHasData ? 1 - t : 0;
    w1 = secondHasData ? t : 0;
    return w0 + w1 > 0;
}

// Common answer of both valueAt versions where nothing can be interpolated; an output pointer may
// be null when the caller does not want it.
double noValue(float* normDist, float* sdv)
{
    if (normDist)
        *normDist = 1000;
    if (sdv)
        *sdv = 1000;
    return QEL::missDOUBLE;
}

// Where P(u) = target on [lo, 1] for the rising cumulative density P: Newton's method, or halving
// when Newton leaves the interval.
double cumulativeRoot(double* integral, double target, double lo)
{
    // Moving the target into the constant term turns the wanted place into a zero. The
    // coefficients are restored before returning, because setupAxisGrid reuses them for the next
    // node.
    const double constant = integral[0];
    integral[0] = constant - target;
    double u = polyZero(4, integral, lo);
    if (u == QEL::missDOUBLE || !(u >= lo && u <= 1)) {
        double a = lo, b = 1;
        for (int step = 0; step < 200 && b - a > 1e-15; ++step) {
            const double mid = 0.5 * (a + b);
            (polyVal(4, integral, mid) < 0 ? a : b) = mid;
        }
        u = 0.5 * (a + b);
    }
    integral[0] = constant;
    return u;
}

} // namespace

void fieldarrays::adviseLargePages(void* block, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr size_t largePage = size_t(2) << 20;
    if (bytes < 4 * largePage)
        return;
    // Whole small pages inside the block; the system backs the aligned large pages among them.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // madvise wants a page-aligned start. Rounding the start up and the end down keeps the advice
    // inside the block, off memory that belongs to neighbours.
    const auto start = (reinterpret_cast<uintptr_t>(block) + page - 1) / page * page;
    const auto end = (reinterpret_cast<uintptr_t>(block) + bytes) / page * page;
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

double fieldarrays::largestScale(const double* scales, int n)
{
    double largest = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        if (scales[i] != QEL::missDOUBLE)
            largest = std::max(largest, scales[i]);
    }
    return std::isfinite(largest) ? largest : 1.0;
}

// Measures each cell in scale lengths of its first node, times ref. Nodes 0, 10, 20 with scale
// lengths 5, 10, 10 and ref 10 become 0, 20, 30. The sum is kept in double and rounded to float
// only when stored, so rounding does not build up.
void fieldarrays::scaleNodes(const double* nodes, const double* scales, int n, double ref, float* nodesT)
{
    double t = 0;
    nodesT[0] = 0;
    for (int i = 1; i < n; ++i) {
        t += (nodes[i] - nodes[i - 1]) * ref / scales[i - 1];
        nodesT[i] = static_cast<float>(t);
    }
}

// Places nodes closer together, with shorter scale lengths, where the values lie denser. A cubic
// density over u, from 0 at min to 1 at max, is fitted to the bin counts, raised and flattened to
// stay positive, integrated, and cut into nodeCount - 1 equal shares. Returns the largest scale
// length, or 0 without nodes or arrays.
double setupAxisGrid(const double* values, int n, double min, double max, double percent, double* nodes,
                     double* scales, int nodeCount)
{
    if (nodeCount < 1 || !nodes || !scales)
        return 0;
    const double range = max - min;
    double centres[densityBins], counts[densityBins];
    int first = -1, last = -1;
    doBinCounting(values, n, min, max, densityBins, centres, counts, first, last);
    // Constant density, which gives equidistant nodes. It stays in use when there are no bins to
    // fit or the fit fails or is not finite.
    double c[4] = {1, 0, 0, 0};
    if (first >= 0) {
        double u[densityBins];
        for (int i = first; i <= last; ++i)
            u[i - first] = (i + 0.5) / densityBins;
        double fitted[4] = {0, 0, 0, 0};
        if (polyFit(3, fitted, last - first + 1, u, counts + first, nullptr)
            && std::all_of(fitted, fitted + 4, [](double v) { return std::isfinite(v); }))
            std::copy(fitted, fitted + 4, c);
    }
    const double cmax = *std::max_element(counts, counts + densityBins);
    // The density's range over -0.1..1.1: every tenth, and the cubic's turning points between them,
    // so that floor and contrast limit hold at every node and not only at the tenths.
    double pmin = std::numeric_limits<double>::infinity(), pmax = -pmin;
    const auto take = [&](double u) {
        if (u >= -0.1 && u <= 1.1) {
            const double p = polyVal(3, c, u);
            pmin = std::min(pmin, p);
            pmax = std::max(pmax, p);
        }
    };
    for (int k = 0; k <= densityBins + 2; ++k)
        take((k - 1) * 0.1);
    if (c[3] != 0) {
        const double discriminant = 4 * c[2] * c[2] - 12 * c[3] * c[1];
        if (discriminant >= 0) {
            take((-2 * c[2] + std::sqrt(discriminant)) / (6 * c[3]));
            take((-2 * c[2] - std::sqrt(discriminant)) / (6 * c[3]));
        }
    } else if (c[2] != 0) {
        take(-c[1] / (2 * c[2]));
    }
    const double lift = pmin - densityFloor * cmax;
    // Shifts the whole curve up. With a fullest bin of 200 and a minimum of -30, lift is -40 and
    // the new minimum is the floor of 10.
    if (lift < 0) {
        c[0] -= lift;
        pmin -= lift;
        pmax -= lift;
    }
    // Compresses the curve towards its minimum until the ratio meets the limit. With pmin 10 and
    // pmax 110, m is 5 * 10 / 100 = 0.5, and the maximum becomes 10 + 0.5 * 100 = 60, six times
    // the minimum.
    if (pmin > 0 && pmax / pmin > densityContrast) {
        const double m = (densityContrast - 1) * pmin / (pmax - pmin);
        c[0] = (1 - m) * pmin + m * c[0];
        for (int i = 1; i < 4; ++i)
            c[i] *= m;
    }

    // Coefficients of the cumulative density, scaled below to reach nodeCount - 1 at u = 1. Node i
    // then lies where it equals i: 11 nodes under constant density give P(u) = 10 u and node 3 at
    // 0.3.
    double integral[5] = {0, c[0], c[1] / 2, c[2] / 3, c[3] / 4};
    const double total = polyVal(4, integral, 1.0);
    for (double& v : integral)
        v *= (nodeCount - 1) / total;
    nodes[0] = 0;
    for (int i = 1; i < nodeCount - 1; ++i)
        nodes[i] = cumulativeRoot(integral, i, nodes[i - 1]);
    if (nodeCount > 1)
        nodes[nodeCount - 1] = 1;

    double densest = std::max(polyVal(3, c, 0.0), polyVal(3, c, 1.0));
    for (int i = 1; i < nodeCount - 1; ++i)
        densest = std::max(densest, polyVal(3, c, nodes[i]));
    const double base = std::fabs(range) * percent * 0.01;
    double largest = 0;
    for (int i = 0; i < nodeCount; ++i) {
        // Scale lengths go inversely with density: a third of the greatest density gives three
        // times base. This must precede the change of nodes[i] to the axis coordinate, because the
        // density is evaluated in u.
        scales[i] = base * densest / polyVal(3, c, nodes[i]);
        largest = std::max(largest, scales[i]);
        nodes[i] = nodes[i] * range + min;
    }
    // The ends exactly, whatever the rounding of u * range + min.
    nodes[0] = min;
    if (nodeCount > 1)
        nodes[nodeCount - 1] = max;
    return largest;
}

// Position of a data coordinate on the axis stretched by scaleNodes: linear between two nodes,
// continued beyond the ends with the end node's own scale length. For nodes 0, 10, 20 at 0, 20,
// 30, the value 15 gives 25; with ref and last scale length both 10, the value 25 gives 35.
float transformCoord(double v, int nodeCount, const double* nodes, const float* nodesT, const double* scales,
                     double ref)
{
    if (nodeCount < 1)
        return 0;
    // NaN passes on as NaN; tileOf then finds no tile, which keeps such a point out of the tiles.
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    const int last = nodeCount - 1;
    const auto beyond = [&](int i) { return nodesT[i] + (v - nodes[i]) * ref / scales[i]; };
    const auto between = [&](int a, int b) {
        return nodesT[a] + (v - nodes[a]) / (nodes[b] - nodes[a]) * (double(nodesT[b]) - nodesT[a]);
    };
    double t;
    if (nodes[last] > nodes[0]) {
        if (v < nodes[0]) {
            t = beyond(0);
        } else if (v >= nodes[last]) {
            t = beyond(last);
        } else {
            // The range tests above guarantee a node at or below v and one above it, so i lies
            // between 1 and last.
            const int i = static_cast<int>(std::partition_point(nodes, nodes + nodeCount,
                                                                [v](double x) { return x <= v; })
                                           - nodes);
            t = between(i - 1, i);
        }
    } else {
        // Falling axis: the last node is the smallest, so tests and search are mirrored. A single
        // node also comes here and is continued to both sides.
        if (v < nodes[last]) {
            t = beyond(last);
        } else if (v >= nodes[0]) {
            t = beyond(0);
        } else {
            const int i = static_cast<int>(
                std::partition_point(nodes, nodes + nodeCount, [v](double x) { return x > v; }) - nodes);
            t = between(i - 1, i);
        }
    }
    return static_cast<float>(t);
}

RField::RField()
{
    resetMembers();
}

RField::RField(int n, QString xLabel, QString yLabel, QString zLabel, bool withXErr, bool withYErr, bool withZErr,
               bool withArrows)
{
    resetMembers();
    setup(n, xLabel, yLabel, zLabel, withXErr, withYErr, withZErr, withArrows);
}

// Copies points, grid and tiles one after the other. A group that cannot be allocated is dropped
// whole while the others are still tried, so callers have to check the sizes, as setupGrid does
// with nx.
RField::RField(const RField& other)
    : xLabel(other.xLabel), yLabel(other.yLabel), zLabel(other.zLabel), threads(other.threads)
{
    resetMembers();
    const long long n = other.capacity;
    if (other.xData) {
        const bool copied = copyArray(xData, other.xData, n) && copyArray(yData, other.yData, n)
            && copyArray(zData, other.zData, n) && copyArray(xErr, other.xErr, n) && copyArray(yErr, other.yErr, n)
            && copyArray(zErr, other.zErr, n) && copyArray(arrowU, other.arrowU, n)
            && copyArray(arrowV, other.arrowV, n) && copyArray(valid, other.valid, n)
            && copyArray(xt, other.xt, n) && copyArray(yt, other.yt, n)
            && copyArray(weightTable, other.weightTable, weightTableSize);
        if (copied) {
            capacity = allocated = other.capacity;
            pointCount = other.pointCount;
            tiledPointCount = other.tiledPointCount;
        } else {
            clearData();
        }
    }
    if (other.xNodes && other.estimate) {
        const long long nodes = static_cast<long long>(other.nx) * other.ny;
        const bool copied = copyArray(xNodes, other.xNodes, other.nx) && copyArray(xNodesT, other.xNodesT, other.nx)
            && copyArray(xScale, other.xScale, other.nx) && copyArray(yNodes, other.yNodes, other.ny)
            && copyArray(yNodesT, other.yNodesT, other.ny) && copyArray(yScale, other.yScale, other.ny)
            && copyArray(estimate, other.estimate, nodes) && copyArray(sdv, other.sdv, nodes)
            && copyArray(normDist, other.normDist, nodes);
        if (copied) {
            nx = other.nx;
            ny = other.ny;
            gridType = other.gridType;
            xMin = other.xMin;
            xMax = other.xMax;
            yMin = other.yMin;
            yMax = other.yMax;
            xScaleRef = other.xScaleRef;
            xScaleRefInv = other.xScaleRefInv;
            xScaleMin = other.xScaleMin;
            xScaleMax = other.xScaleMax;
            yScaleRef = other.yScaleRef;
            yScaleRefInv = other.yScaleRefInv;
            yScaleMin = other.yScaleMin;
            yScaleMax = other.yScaleMax;
            estimated = other.estimated;
        } else {
            clearGrid();
        }
    }
    if (other.tilePoints && other.tileFirst && other.tileCount) {
        const long long tiles = static_cast<long long>(other.tileNx) * other.tileNy;
        if (copyArray(tilePoints, other.tilePoints, other.tileEntries)
            && copyArray(tileFirst, other.tileFirst, tiles) && copyArray(tileCount, other.tileCount, tiles)) {
            tileEntries = other.tileEntries;
            tileNx = other.tileNx;
            tileNy = other.tileNy;
            tileX0 = other.tileX0;
            tileDx = other.tileDx;
            tileDxInv = other.tileDxInv;
            tileY0 = other.tileY0;
            tileDy = other.tileDy;
            tileDyInv = other.tileDyInv;
        } else {
            clearTiles();
        }
    }
    if (!tilePoints)
        tiledPointCount = 0;
}

RField::~RField()
{
    clearData();
    clearGrid();
}

// Overwrites pointers without freeing them, so it is for a new field or one whose arrays were
// freed before. Labels and the thread setting keep their values.
void RField::resetMembers()
{
    xData = yData = zData = nullptr;
    xErr = yErr = zErr = arrowU = arrowV = nullptr;
    valid = nullptr;
    xt = yt = nullptr;
    weightTable = nullptr;
    allocated = 0;
    resetCountsAndGrid();
}

void RField::resetCountsAndGrid()
{
    xDecimals = yDecimals = zDecimals = 2;
    capacity = pointCount = tiledPointCount = 0;
    gridType = EquidistantGrid;
    xMin = yMin = 0;
    xMax = yMax = 1;
    nx = ny = 0;
    xNodes = yNodes = nullptr;
    xNodesT = yNodesT = nullptr;
    estimated = false;
    estimate = nullptr;
    sdv = normDist = nullptr;
    xScale = yScale = nullptr;
    xScaleRef = xScaleRefInv = yScaleRef = yScaleRefInv = 1;
    xScaleMin = yScaleMin = 0;
    xScaleMax = yScaleMax = 1;
    tileNx = tileNy = 0;
    tilePoints = tileFirst = tileCount = nullptr;
    tileX0 = tileY0 = 0;
    tileDx = tileDxInv = tileDy = tileDyInv = 1;
}

void RField::init()
{
    resetMembers();
}

void RField::clear()
{
    clearData();
    clearGrid();
    resetMembers();
}

bool RField::setup(int n, QString xLabel, QString yLabel, QString zLabel, bool withXErr, bool withYErr,
                   bool withZErr, bool withArrows)
{
    clear();
    this->xLabel = xLabel;
    this->yLabel = yLabel;
    this->zLabel = zLabel;
    return n > 0 && allocateData(n, withXErr, withYErr, withZErr, withArrows);
}

// Like setup, but reuses the present point block if its size suits and presets no values: the
// loader has to write the entries that it then counts in pointCount, which starts at 0.
bool RField::setupForLoading(int n, QString xLabel, QString yLabel, QString zLabel, bool withXErr, bool withYErr,
                             bool withZErr, bool withArrows)
{
    // A block far larger than the load would hold memory nobody uses.
    const bool keep = n > 0 && xData && n <= allocated && n >= allocated / 2;
    // A block for 1000 points serves loads of 500 to 1000; 499 or 1001 points get a new one.
    if (!keep) {
        clear();
        this->xLabel = xLabel;
        this->yLabel = yLabel;
        this->zLabel = zLabel;
        return n > 0 && allocatePoints(n, withXErr, withYErr, withZErr, withArrows, false);
    }
    // In this order, because the reset nulls the grid pointers without freeing them. It also
    // zeroes capacity, which is set again only once the optional arrays are in place.
    clearGrid();
    resetCountsAndGrid();
    this->xLabel = xLabel;
    this->yLabel = yLabel;
    this->zLabel = zLabel;
    // Frees an unwanted array, keeps a present one and allocates a missing one. The size is
    // allocated and not n, because a later load may use the whole block.
    auto optional = [this](float*& p, bool wanted) {
        if (!wanted)
            freeArray(p);
        return !wanted || p || allocateArray(p, allocated);
    };
    // The arrow components are kept only as a pair; otherwise both are freed, and the calls below
    // allocate them anew if arrows are wanted.
    const bool arrowsKept = withArrows && arrowU && arrowV;
    if (!arrowsKept) {
        freeArray(arrowU);
        freeArray(arrowV);
    }
    const bool ok = optional(xErr, withXErr) && optional(yErr, withYErr) && optional(zErr, withZErr)
        && optional(arrowU, withArrows) && optional(arrowV, withArrows);
    if (!ok) {
        clear();
        return false;
    }
    capacity = n;
    return true;
}

bool RField::allocateData(int n, bool withXErr, bool withYErr, bool withZErr, bool withArrows)
{
    return allocatePoints(n, withXErr, withYErr, withZErr, withArrows, true);
}

// The old points are freed first, so a failed call leaves the field without points. The weight
// table is filled even without preset, as it does not depend on the data.
bool RField::allocatePoints(int n, bool withXErr, bool withYErr, bool withZErr, bool withArrows, bool preset)
{
    clearData();
    if (n <= 0)
        return false;
    bool ok = allocateArray(xData, n) && allocateArray(yData, n) && allocateArray(zData, n) && allocateArray(xt, n)
        && allocateArray(yt, n) && allocateArray(valid, n) && allocateArray(weightTable, weightTableSize);
    ok = ok && (!withXErr || allocateArray(xErr, n)) && (!withYErr || allocateArray(yErr, n))
        && (!withZErr || allocateArray(zErr, n)) && (!withArrows || (allocateArray(arrowU, n) && allocateArray(arrowV, n)));
    if (!ok) {
        clearData();
        return false;
    }
    capacity = allocated = n;
    // Tabulates exp(-k * EXPARGINC), starting with 1 at k = 0, so that a weight can be looked up
    // by its exponent.
    for (int k = 0; k < weightTableSize; ++k)
        weightTable[k] = std::exp(-k * EXPARGINC);
    if (!preset)
        return true;
    std::fill(xData, xData + n, QEL::missDOUBLE);
    std::fill(yData, yData + n, QEL::missDOUBLE);
    std::fill(zData, zData + n, QEL::missDOUBLE);
    std::fill(xt, xt + n, 0.0f);
    std::fill(yt, yt + n, 0.0f);
    std::fill(valid, valid + n, static_cast<unsigned char>(1));
    for (float* optional : {xErr, yErr, zErr, arrowU, arrowV}) {
        if (optional)
            std::fill(optional, optional + n, QEL::missFLOAT);
    }
    return true;
}

// Frees the old grid and its tiles before checking the size, so a refusal leaves no grid either.
// Estimates start as missing, their errors and distances as large.
bool RField::allocateGrid(int nxNodes, int nyNodes)
{
    clearGrid();
    if (!fitsIndex(nxNodes, nyNodes))
        return false;
    const long long nodes = static_cast<long long>(nxNodes) * nyNodes;
    const bool ok = allocateArray(xNodes, nxNodes) && allocateArray(xNodesT, nxNodes)
        && allocateArray(xScale, nxNodes) && allocateArray(yNodes, nyNodes) && allocateArray(yNodesT, nyNodes)
        && allocateArray(yScale, nyNodes) && allocateArray(estimate, nodes) && allocateArray(sdv, nodes)
        && allocateArray(normDist, nodes);
    if (!ok) {
        clearGrid();
        return false;
    }
    nx = nxNodes;
    ny = nyNodes;
    std::fill(xNodes, xNodes + nx, 0.0);
    std::fill(yNodes, yNodes + ny, 0.0);
    std::fill(xNodesT, xNodesT + nx, 0.0f);
    std::fill(yNodesT, yNodesT + ny, 0.0f);
    std::fill(xScale, xScale + nx, 1.0);
    std::fill(yScale, yScale + ny, 1.0);
    std::fill(estimate, estimate + nodes, QEL::missDOUBLE);
    std::fill(sdv, sdv + nodes, QEL::largeFLOAT);
    std::fill(normDist, normDist + nodes, QEL::largeFLOAT);
    return true;
}

bool RField::allocateTiles(int tx, int ty)
{
    clearTiles();
    if (!fitsIndex(tx, ty))
        return false;
    const long long tiles = static_cast<long long>(tx) * ty;
    if (!allocateArray(tilePoints, usedPoints()) || !allocateArray(tileCount, tiles)
        || !allocateArray(tileFirst, tiles)) {
        clearTiles();
        return false;
    }
    tileEntries = usedPoints();
    tileNx = tx;
    tileNy = ty;
    std::fill(tileCount, tileCount + tiles, 0);
    std::fill(tileFirst, tileFirst + tiles, -1);
    return true;
}

void RField::clearData()
{
    for (double** p : {&xData, &yData, &zData, &weightTable})
        freeArray(*p);
    for (float** p : {&xErr, &yErr, &zErr, &arrowU, &arrowV, &xt, &yt})
        freeArray(*p);
    freeArray(valid);
    clearTiles();
    capacity = pointCount = allocated = 0;
}

void RField::clearGrid()
{
    for (double** p : {&xNodes, &yNodes, &xScale, &yScale, &estimate})
        freeArray(*p);
    for (float** p : {&xNodesT, &yNodesT, &sdv, &normDist})
        freeArray(*p);
    clearTiles();
    nx = ny = 0;
    estimated = false;
}

void RField::clearTiles()
{
    for (int** p : {&tilePoints, &tileFirst, &tileCount})
        freeArray(*p);
    tileNx = tileNy = 0;
    tileEntries = 0;
    tiledPointCount = 0;
}

// Closes the gaps left by invalid points and points without z, keeping the order, and returns how
// many went. With points 1 and 3 of five removed, point 2 moves to 1 and point 4 to 2, and the
// result is 2.
int RField::packData()
{
    if (!xData || !valid)
        return 0;
    int kept = 0;
    pointCount = usedPoints();
    for (int i = 0; i < pointCount; ++i) {
        if (valid[i] == 0 || zData[i] == QEL::missDOUBLE)
            continue;
        if (kept != i) {
            xData[kept] = xData[i];
            yData[kept] = yData[i];
            zData[kept] = zData[i];
            valid[kept] = valid[i];
            for (float* optional : {xErr, yErr, zErr, arrowU, arrowV}) {
                if (optional)
                    optional[kept] = optional[i];
            }
        }
        ++kept;
    }
    const int removed = pointCount - kept;
    pointCount = kept;
    // Tile lists, xt and yt still follow the old numbering, so the tiles are dropped; the next
    // setupGrid makes all of them again.
    if (removed > 0)
        clearTiles();
    return removed;
}

void RField::setDecimalCounts(int x, int y, int z)
{
    xDecimals = x;
    yDecimals = y;
    zDecimals = z;
}

int RField::usedPoints() const
{
    return std::clamp(pointCount, 0, capacity);
}

int RField::threadCount() const
{
    return std::clamp(threads > 0 ? threads : idealThreadCount(), 1, maxGriddingThreads);
}

// Returns the number of points sorted into tiles, and 0 when the grid cannot be made. Unusable
// arguments are refused before anything changes, but a failed allocation has already removed the
// old grid. Node counts below two are raised to two, because node spacing divides by count - 1.
int RField::setupGrid(double x0, double x1, double sxPercent, double y0, double y1, double syPercent, int nxNodes,
                      int nyNodes, GridType type)
{
    if (usedPoints() <= 0 || !usableAxis(x0, x1, sxPercent) || !usableAxis(y0, y1, syPercent))
        return 0;
    xMin = x0;
    xMax = x1;
    yMin = y0;
    yMax = y1;
    xScaleMin = yScaleMin = 0;
    xScaleMax = yScaleMax = 1;
    if (!allocateGrid(std::max(2, nxNodes), std::max(2, nyNodes)))
        return 0;
    xScaleMax = placeAxis(type, xData, usedPoints(), x0, x1, sxPercent, xNodes, xScale, nx);
    yScaleMax = placeAxis(type, yData, usedPoints(), y0, y1, syPercent, yNodes, yScale, ny);
    return finishGrid(type);
}

// Lays a grid with the size and type of ref over this field's points. A kept axis takes the nodes
// of ref and multiplies their scale lengths by the factor; another axis is placed anew over the
// given range with the factor applied to the percentage, so 3 percent and factor 2 give 6 percent.
int RField::setupGrid(const RField* ref, double sxFactor, double syFactor, bool keepRefY, double y0, double y1,
                      double syPercent, bool keepRefX, double x0, double x1, double sxPercent)
{
    const auto usableFactor = [](double f) { return std::isfinite(f) && f > 0; };
    if (usedPoints() <= 0 || !ref || ref->nx < 2 || ref->ny < 2 || !ref->xNodes || !ref->xScale || !ref->yNodes
        || !ref->yScale || !usableFactor(sxFactor) || !usableFactor(syFactor))
        return 0;
    if (ref == this) {
        // The grid is rebuilt in place: shape it after a copy.
        const RField copy(*this);
        return copy.nx == nx ? setupGrid(&copy, sxFactor, syFactor, keepRefY, y0, y1, syPercent, keepRefX, x0, x1,
                                         sxPercent)
                             : 0;
    }
    const double ax0 = keepRefX ? ref->xMin : x0, ax1 = keepRefX ? ref->xMax : x1;
    const double ay0 = keepRefY ? ref->yMin : y0, ay1 = keepRefY ? ref->yMax : y1;
    if ((!keepRefX && !usableAxis(ax0, ax1, sxFactor * sxPercent))
        || (!keepRefY && !usableAxis(ay0, ay1, syFactor * syPercent)))
        return 0;
    xMin = ax0;
    xMax = ax1;
    yMin = ay0;
    yMax = ay1;
    xScaleMin = yScaleMin = 0;
    xScaleMax = yScaleMax = 1;
    const int type = ref->gridType;
    if (!allocateGrid(ref->nx, ref->ny))
        return 0;
    const auto keepAxis = [](const double* nodes, const double* scales, int n, double factor, double* toNodes,
                             double* toScales) {
        for (int i = 0; i < n; ++i) {
            toNodes[i] = nodes[i];
            toScales[i] = scales[i] * factor;
        }
    };
    if (keepRefX) {
        keepAxis(ref->xNodes, ref->xScale, nx, sxFactor, xNodes, xScale);
        xScaleMax = sxFactor * ref->xScaleMax;
    } else {
        xScaleMax = placeAxis(type, xData, usedPoints(), ax0, ax1, sxFactor * sxPercent, xNodes, xScale, nx);
    }
    if (keepRefY) {
        keepAxis(ref->yNodes, ref->yScale, ny, syFactor, yNodes, yScale);
        yScaleMax = syFactor * ref->yScaleMax;
    } else {
        yScaleMax = placeAxis(type, yData, usedPoints(), ay0, ay1, syFactor * syPercent, yNodes, yScale, ny);
    }
    return finishGrid(type);
}

// Last stage of both setupGrid versions. The order is fixed: tiles are laid over the stretched
// nodes from transform, and sorting needs those tiles and the stretched points.
int RField::finishGrid(int type)
{
    transform();
    initTiles(tilesPerAxis, tilesPerAxis);
    sortDataPoints();
    gridType = type;
    estimated = false;
    return tiledPointCount;
}

// Stretches the axes so that one local scale length measures xScaleRef or yScaleRef; multiplying a
// difference by the inverse gives it in scale lengths. Where the scale length is 5 and the
// reference 10, a distance of 5 becomes 10, which is 1 scale length.
void RField::transform()
{
    if (nx < 1 || ny < 1 || !xNodes || !yNodes)
        return;
    xScaleRef = largestScale(xScale, nx);
    xScaleRefInv = 1 / xScaleRef;
    yScaleRef = largestScale(yScale, ny);
    yScaleRefInv = 1 / yScaleRef;
    scaleNodes(xNodes, xScale, nx, xScaleRef, xNodesT);
    scaleNodes(yNodes, yScale, ny, yScaleRef, yNodesT);
    if (!xt || !yt)
        return;
    for (int i = 0, n = usedPoints(); i < n; ++i) {
        xt[i] = transformCoord(xData[i], nx, xNodes, xNodesT, xScale, xScaleRef);
        yt[i] = transformCoord(yData[i], ny, yNodes, yNodesT, yScale, yScaleRef);
    }
}

void RField::initTiles(int tx, int ty)
{
    // The tile width divides by tx - 1, so one tile per axis cannot be placed.
    if (tx < 2 || ty < 2 || nx < 1 || ny < 1 || !xNodesT || !yNodesT) {
        clearTiles();
        return;
    }
    if (!allocateTiles(tx, ty))
        return;
    tileAxis(xNodesT, nx, xScaleRef, tx, tileX0, tileDx, tileDxInv);
    tileAxis(yNodesT, ny, yScaleRef, ty, tileY0, tileDy, tileDyInv);
}

// Groups the point indexes by tile with a counting sort: count, turn the counts into start
// offsets, then place.
void RField::sortDataPoints()
{
    tiledPointCount = 0;
    if (!tilePoints || !tileCount || !tileFirst || !xt || !yt)
        return;
    const int points = usedPoints();
    if (points > tileEntries) {
        // Points were added since the tiles were made.
        freeArray(tilePoints);
        if (!allocateArray(tilePoints, points)) {
            clearTiles();
            return;
        }
        tileEntries = points;
    }
    const int tiles = tileNx * tileNy;
    std::fill(tileCount, tileCount + tiles, 0);
    // Tiles are numbered row by row. A point beyond the margin gets -1 and is left out of both
    // passes, which have to agree for the offsets to fit.
    const auto tileOfPoint = [this](int i) {
        const int c = tileOf(xt[i], tileX0, tileDxInv, tileNx);
        const int r = tileOf(yt[i], tileY0, tileDyInv, tileNy);
        return c < 0 || r < 0 ? -1 : c + tileNx * r;
    };
    for (int i = 0; i < points; ++i) {
        const int t = tileOfPoint(i);
        if (t >= 0)
            ++tileCount[t];
    }
    std::vector<int> next(static_cast<size_t>(tiles));
    // Counts 2, 0, 3 give starts 0, -1, 2 and a total of 5. The placing pass advances next, a
    // separate copy of the offsets, so tileFirst keeps the starts.
    int running = 0;
    for (int t = 0; t < tiles; ++t) {
        tileFirst[t] = tileCount[t] > 0 ? running : -1;
        next[t] = running;
        running += tileCount[t];
    }
    for (int i = 0; i < points; ++i) {
        const int t = tileOfPoint(i);
        if (t >= 0)
            tilePoints[next[t]++] = i;
    }
    tiledPointCount = running;
}

// Index of the node nearest to a position, searched axis by axis. A position outside the range of
// either axis gives missINT32 rather than an edge node.
int RField::nearestFieldIndex(double x, double y) const
{
    if (nx < 2 || ny < 2 || !xNodes || !yNodes)
        return QEL::missINT32;
    const auto nearest = [](const double* nodes, int n, double v) {
        const double f = (v - nodes[0]) / (nodes[n - 1] - nodes[0]);
        if (!(f >= 0 && f <= 1))
            return -1;
        int i = std::max(findBin(nodes, n, v), 0);
        // The second node wins only when strictly nearer: v = 5 between nodes 0 and 10 stays with
        // 0.
        if (i + 1 < n && (v - nodes[i + 1]) * (v - nodes[i + 1]) < (v - nodes[i]) * (v - nodes[i]))
            ++i;
        // The first of equally near nodes.
        while (i > 0 && (v - nodes[i - 1]) * (v - nodes[i - 1]) == (v - nodes[i]) * (v - nodes[i]))
            --i;
        return i;
    };
    const int ix = nearest(xNodes, nx, x), iy = nearest(yNodes, ny, y);
    return ix < 0 || iy < 0 ? QEL::missINT32 : ix + nx * iy;
}

// Closest valid point with a z value, or -1. It searches the tile of the position, clamped to the
// edge, and only if that yields nothing the tiles around it. maxDx and maxDy are limits in scale
// lengths, applied to the point found; no other point is tried in its place.
int RField::findClosePoint(double x, double y, double maxDx, double maxDy) const
{
    if (tileNx < 1 || tileNy < 1 || !tilePoints || !xt || !valid || nx < 1 || ny < 1)
        return -1;
    const double px = transformCoord(x, nx, xNodes, xNodesT, xScale, xScaleRef);
    const double py = transformCoord(y, ny, yNodes, yNodesT, yScale, yScaleRef);
    const int c = clampedTile(px, tileX0, tileDxInv, tileNx), r = clampedTile(py, tileY0, tileDyInv, tileNy);
    int best = -1;
    double bestDistance = 0, bestDx = 0, bestDy = 0;
    for (int ring = 0; ring <= 1 && best < 0; ++ring) {
        for (int row = std::max(0, r - ring); row <= std::min(tileNy - 1, r + ring); ++row) {
            for (int col = std::max(0, c - ring); col <= std::min(tileNx - 1, c + ring); ++col) {
                const int t = col + tileNx * row;
                for (int k = 0; k < tileCount[t]; ++k) {
                    const int i = tilePoints[tileFirst[t] + k];
                    if (valid[i] != 1 || zData[i] == QEL::missDOUBLE)
                        continue;
                    const double dx = (px - xt[i]) * xScaleRefInv, dy = (py - yt[i]) * yScaleRefInv;
                    const double d = dx * dx + dy * dy;
                    if (best < 0 || d < bestDistance) {
                        best = i;
                        bestDistance = d;
                        bestDx = dx;
                        bestDy = dy;
                    }
                }
            }
        }
    }
    if (best >= 0 && (std::fabs(bestDx) > maxDx || std::fabs(bestDy) > maxDy))
        return -1;
    return best;
}

// Interpolates linearly in y along node column ix. Distance and error are blended with the same
// weights as the estimate.
double RField::valueAt(int ix, double y, float* normDistOut, float* sdvOut) const
{
    if (ix < 0 || ix >= nx || !estimate || !yNodes)
        return noValue(normDistOut, sdvOut);
    const int j = findBin(yNodes, ny, y);
    if (j < 0)
        return noValue(normDistOut, sdvOut);
    // Rows are nx entries apart: with nx 5, column 2 in row 3 is entry 17, and in the next row
    // entry 22.
    const int a = ix + nx * j, b = a + nx;
    const double t = (y - yNodes[j]) / (yNodes[j + 1] - yNodes[j]);
    double w0, w1;
    if (!endWeights(t, estimate[a] != QEL::missDOUBLE, estimate[b] != QEL::missDOUBLE, w0, w1))
        return noValue(normDistOut, sdvOut);
    const double sum = w0 + w1;
    if (normDistOut)
        *normDistOut = static_cast<float>((w0 * normDist[a] + w1 * normDist[b]) / sum);
    if (sdvOut)
        *sdvOut = static_cast<float>((w0 * sdv[a] + w1 * sdv[b]) / sum);
    return (w0 * estimate[a] + w1 * estimate[b]) / sum;
}

// Bilinear: interpolates in y along the two columns around x, then between their results. A column
// without data gets weight 0, so its placeholders of 1000 do not enter the averages.
double RField::valueAt(double x, double y, float* normDistOut, float* sdvOut) const
{
    const int i = findBin(xNodes, nx, x);
    if (i < 0)
        return noValue(normDistOut, sdvOut);
    const double s = (x - xNodes[i]) / (xNodes[i + 1] - xNodes[i]);
    float nd0, nd1, s0, s1;
    const double v0 = valueAt(i, y, &nd0, &s0), v1 = valueAt(i + 1, y, &nd1, &s1);
    double w0, w1;
    if (!endWeights(s, v0 != QEL::missDOUBLE, v1 != QEL::missDOUBLE, w0, w1))
        return noValue(normDistOut, sdvOut);
    const double sum = w0 + w1;
    if (normDistOut)
        *normDistOut = static_cast<float>((w0 * nd0 + w1 * nd1) / sum);
    if (sdvOut)
        *sdvOut = static_cast<float>((w0 * s0 + w1 * s1) / sum);
    return (w0 * v0 + w1 * v1) / sum;
}
