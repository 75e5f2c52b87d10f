/*
 * Lays three node axes over scattered samples, sorts the samples into a coarse cubic tile index
 * and averages nearby ones with distance weights. Data passes through a fixed order of calls:
 * allocateSet clears everything and reserves the arrays, the caller stores samples, domain and
 * pointCount3D, and generateGrid derives nodes, scaled coordinates and tiles. Estimates then read
 * only the packed copy built by sortDataPoints, so they return the missing value until that copy
 * exists. estimateField runs the point estimator over every node, and writeFieldQEL prints the
 * arrays it filled. All raw arrays belong to the object and are released together by freeSet.
 */
#include "datawindows/RField3D.h"

#include "util/QEL.h"
#include "datawindows/RField.h"
#include "datawindows/RFieldArrays.h"
#include "datawindows/RFieldText.h"
#include "util/NumericRanges.h"
#include "util/TextDecoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

using namespace fieldarrays;

namespace {

// 12 * 12 * 12 = 1728 tiles, the length of tileFirst, tileCount and the packed tables.
constexpr int tileTotal = RField3D::tilesPerAxis * RField3D::tilesPerAxis * RField3D::tilesPerAxis;
constexpr int weightTableSize = 201;
// Weights are Gaussian in the distance: samples beyond this squared argument are left out.
constexpr double squaredArgumentLimit = 10;
// Half-width of the search box in units of the weight argument.
constexpr double searchReach = 3;
// One search at the requested scale lengths and up to two widened ones.
constexpr int searchPasses = 3;
// Sum of distance weights below which a search counts as too thin and is widened.
constexpr double leastWeightSum = 0.1;

// The target must hold labelLength + 1 bytes: the terminator may land just after a label of full
// length.
void copyLabel(char* target, const QString& label)
{
    const QByteArray bytes = utf8Cut(label, RField3D::labelLength);
    std::memcpy(target, bytes.constData(), static_cast<size_t>(bytes.size()));
    target[bytes.size()] = '\0';
}

// Tile origin, width and inverse width over the scaled nodes: no margin, the last node on the last
// tile's lower edge.
void tileAxis(const float* nodesT, int n, double& origin, double& width, double& inverse)
{
    // With scaled nodes running from 0 to 22 the width is 22 / 11 = 2 and the last node falls at
    // tile coordinate 11. On a descending axis width and inverse are both negative, so tile
    // numbers still rise from the first node. A single node gives width 0; the inverse is then set
    // to 0 too, which puts all finite coordinates in tile 0.
    origin = nodesT[0];
    width = (nodesT[n - 1] - origin) / (RField3D::tilesPerAxis - 1);
    inverse = width != 0 ? 1 / width : 0;
}

// Tile along one axis of a scaled coordinate within the outer nodes, -1 beyond them.
int tileWithin(double t, double origin, double inverse)
{
    const double c = (t - origin) * inverse;
    // Written as a negated range test so that a NaN coordinate is rejected as well, before the
    // conversion to int.
    if (!(c >= 0 && c <= RField3D::tilesPerAxis - 1))
        return -1;
    return static_cast<int>(c);
}

// The tiles from a to b along one axis, clamped to the tile range, in increasing order.
void tileRange(double a, double b, double origin, double inverse, int& lo, int& hi)
{
    // Clamping happens before the conversion to int, so a far-off or infinite bound cannot
    // overflow; NaN ends up as 0. A search box wholly outside the index still yields the nearest
    // edge tile, where the distance test decides.
    const auto bounded = [&](double t) {
        const double c = std::floor((t - origin) * inverse);
        if (!(c > 0))
            return 0;
        return c < RField3D::tilesPerAxis - 1 ? static_cast<int>(c) : RField3D::tilesPerAxis - 1;
    };
    lo = bounded(a);
    hi = bounded(b);
    if (lo > hi)
        std::swap(lo, hi);
}

// Sets the outputs that go with a missing estimate; callers may pass null for those they don't
// want.
void noEstimate(double* sdv, double* normDist, int* count)
{
    if (sdv)
        *sdv = QEL::largeDOUBLE;
    if (normDist)
        *normDist = QEL::largeDOUBLE;
    if (count)
        *count = 0;
}

} // namespace

// Structure of arrays holding the valid samples tile by tile, so that an estimate reads adjacent
// memory instead of jumping through tilePoints. It is a snapshot: later edits to values, weights,
// errors or the valid flags don't reach it.
struct RField3D::PackedSamples
{
    std::vector<float> x, y, z;
    std::vector<double> value, weight, error;
    // Indexed by tile. Unlike tileFirst, first holds a plain offset for an empty tile too, with
    // count 0.
    std::vector<int> first, count;
};

RField3D::RField3D()
{
    init();
}

RField3D::~RField3D()
{
    freeSet();
}

// Overwrites the raw pointers, so it belongs in the constructor or after the arrays are released,
// as in freeSet; on a filled set it would lose them. The packed copy is left alone here.
void RField3D::init()
{
    for (char* label : {valueLabel, xLabel3D, yLabel3D, zLabel3D})
        label[0] = '\0';
    pointCount3D = tiledPointCount3D = capacity3D = 0;
    xData = yData = zData = nullptr;
    xt = yt = zt = nullptr;
    value3D = error3D = weight3D = nullptr;
    valid = nullptr;
    xMin = yMin = zMin = 0;
    xMax = yMax = zMax = 1;
    nx = ny = nz = 0;
    xNodes = yNodes = zNodes = nullptr;
    xNodesT = yNodesT = zNodesT = nullptr;
    xScale = yScale = zScale = nullptr;
    // References of 1 keep the inverses finite before a grid has been generated.
    xScaleRef = xScaleRefInv = yScaleRef = yScaleRefInv = zScaleRef = zScaleRefInv = 1;
    xScaleLargest = yScaleLargest = zScaleLargest = 0;
    estimate3D = sdv3D = normDist3D = nullptr;
    weightTable = nullptr;
    tileNx3D = tileNy3D = tileNz3D = tilesPerAxis;
    tileX0 = tileY0 = tileZ0 = 0;
    tileDx = tileDxInv = tileDy = tileDyInv = tileDz = tileDzInv = 1;
    tilePoints = tileFirst = tileCount = nullptr;
}

void RField3D::freeSet()
{
    for (double** p : {&xData, &yData, &zData, &value3D, &error3D, &weight3D, &xNodes, &yNodes, &zNodes, &xScale,
                       &yScale, &zScale, &estimate3D, &sdv3D, &normDist3D, &weightTable})
        freeArray(*p);
    for (float** p : {&xt, &yt, &zt, &xNodesT, &yNodesT, &zNodesT})
        freeArray(*p);
    freeArray(valid);
    freeTiles();
    init();
}

// Dropping the packed copy together with the index makes later estimates report missing rather
// than read samples sorted for an old grid.
void RField3D::freeTiles()
{
    for (int** p : {&tilePoints, &tileFirst, &tileCount})
        freeArray(*p);
    packed.reset();
    tiledPointCount3D = 0;
}

void RField3D::setValueLabel(const QString& label)
{
    copyLabel(valueLabel, label);
}

void RField3D::setZLabel(const QString& label)
{
    copyLabel(zLabel3D, label);
}

// Guards the loops over samples against a pointCount3D, set from outside, that is negative or
// larger than the allocated arrays.
int RField3D::usedPoints() const
{
    return std::clamp(pointCount3D, 0, capacity3D);
}

bool RField3D::allocateSet(int nxNodes, int nyNodes, int nzNodes, int n)
{
    // Runs before any check, so even a refused request discards the former set. Labels, domain
    // limits and pointCount3D are reset as well and must be stored after this call.
    freeSet();
    nxNodes = std::max(1, nxNodes);
    nyNodes = std::max(1, nyNodes);
    nzNodes = std::max(1, nzNodes);
    // Multiplied in 64 bits so that a grid too large for int is detected instead of wrapping; 2000
    // nodes on each axis would give 8,000,000,000 and is refused.
    const long long nodes = static_cast<long long>(nxNodes) * nyNodes * nzNodes;
    if (n < 0 || nodes > std::numeric_limits<int>::max()) {
        freeSet();
        return false;
    }
    // The chain stops at the first failure, and the freeSet below releases whatever had been
    // obtained by then.
    bool ok = allocateArray(xNodes, nxNodes) && allocateArray(xNodesT, nxNodes) && allocateArray(xScale, nxNodes)
        && allocateArray(yNodes, nyNodes) && allocateArray(yNodesT, nyNodes) && allocateArray(yScale, nyNodes)
        && allocateArray(zNodes, nzNodes) && allocateArray(zNodesT, nzNodes) && allocateArray(zScale, nzNodes);
    ok = ok && allocateArray(xData, n) && allocateArray(yData, n) && allocateArray(zData, n) && allocateArray(xt, n)
        && allocateArray(yt, n) && allocateArray(zt, n) && allocateArray(value3D, n) && allocateArray(error3D, n)
        && allocateArray(weight3D, n) && allocateArray(valid, n);
    ok = ok && allocateArray(estimate3D, nodes) && allocateArray(sdv3D, nodes) && allocateArray(normDist3D, nodes)
        && allocateArray(weightTable, weightTableSize);
    if (!ok) {
        freeSet();
        return false;
    }
    // Sizes are stored only once every array exists, so nonzero counts go with complete arrays.
    nx = nxNodes;
    ny = nyNodes;
    nz = nzNodes;
    capacity3D = n;
    pointCount3D = tiledPointCount3D = 0;
    for (double* a : {xData, yData, zData, value3D})
        std::fill(a, a + n, QEL::missDOUBLE);
    std::fill(error3D, error3D + n, 1.0);
    std::fill(weight3D, weight3D + n, 1.0);
    std::fill(valid, valid + n, static_cast<unsigned char>(1));
    for (float* a : {xt, yt, zt})
        std::fill(a, a + n, 0.0f);
    std::fill(estimate3D, estimate3D + nodes, QEL::missDOUBLE);
    std::fill(sdv3D, sdv3D + nodes, QEL::largeDOUBLE);
    std::fill(normDist3D, normDist3D + nodes, QEL::largeDOUBLE);
    for (int k = 0; k < weightTableSize; ++k)
        weightTable[k] = std::exp(-k * EXPARGINC);
    return true;
}

// Needs the samples, pointCount3D and the domain limits in place. The steps depend on each other:
// scaling needs nodes and scale lengths, tile geometry needs the scaled nodes, and sorting needs
// both the scaled samples and the tile geometry.
bool RField3D::generateGrid(double sxPercent, double syPercent, double szPercent)
{
    if (!xNodes || !xData)
        return false;
    const int n = usedPoints();
    xScaleLargest = setupAxisGrid(xData, n, xMin, xMax, sxPercent, xNodes, xScale, nx);
    yScaleLargest = setupAxisGrid(yData, n, yMin, yMax, syPercent, yNodes, yScale, ny);
    zScaleLargest = setupAxisGrid(zData, n, zMin, zMax, szPercent, zNodes, zScale, nz);
    scaleTransformation();
    tileAxis(xNodesT, nx, tileX0, tileDx, tileDxInv);
    tileAxis(yNodesT, ny, tileY0, tileDy, tileDyInv);
    tileAxis(zNodesT, nz, tileZ0, tileDz, tileDzInv);
    // The old index goes first, so a failed allocation leaves no tiles and no packed copy instead
    // of ones that disagree with the new axes.
    freeTiles();
    if (!allocateArray(tilePoints, n) || !allocateArray(tileCount, tileTotal) || !allocateArray(tileFirst, tileTotal)) {
        freeTiles();
        return false;
    }
    std::fill(tileCount, tileCount + tileTotal, 0);
    std::fill(tileFirst, tileFirst + tileTotal, -1);
    sortDataPoints();
    return true;
}

// Rescales nodes and samples to a common reference scale per axis, the one largestScale returns.
// It doesn't touch the tile geometry or the packed copy; after a direct call those still describe
// the former coordinates.
void RField3D::scaleTransformation()
{
    if (!xNodes || !xNodesT)
        return;
    xScaleRef = largestScale(xScale, nx);
    yScaleRef = largestScale(yScale, ny);
    zScaleRef = largestScale(zScale, nz);
    xScaleRefInv = 1 / xScaleRef;
    yScaleRefInv = 1 / yScaleRef;
    zScaleRefInv = 1 / zScaleRef;
    scaleNodes(xNodes, xScale, nx, xScaleRef, xNodesT);
    scaleNodes(yNodes, yScale, ny, yScaleRef, yNodesT);
    scaleNodes(zNodes, zScale, nz, zScaleRef, zNodesT);
    for (int i = 0, n = usedPoints(); i < n; ++i) {
        xt[i] = transformCoord(xData[i], nx, xNodes, xNodesT, xScale, xScaleRef);
        yt[i] = transformCoord(yData[i], ny, yNodes, yNodesT, yScale, yScaleRef);
        zt[i] = transformCoord(zData[i], nz, zNodes, zNodesT, zScale, zScaleRef);
    }
}

// A counting sort: count the points per tile, turn the counts into start offsets, then drop each
// index into its slot. It uses the scaled coordinates and tile geometry as they stand, so both
// must be current.
void RField3D::sortDataPoints()
{
    tiledPointCount3D = 0;
    if (!tilePoints || !tileCount || !tileFirst)
        return;
    const int points = usedPoints();
    const auto tileOfPoint = [this](int i) {
        const int c = tileWithin(xt[i], tileX0, tileDxInv);
        const int r = tileWithin(yt[i], tileY0, tileDyInv);
        const int l = tileWithin(zt[i], tileZ0, tileDzInv);
        // The x tile varies fastest: tiles 2, 1 and 3 along x, y and z give 2 + 12 * (1 + 12 * 3)
        // = 446. Being outside on one axis is enough to leave the point out.
        return c < 0 || r < 0 || l < 0 ? -1 : c + tilesPerAxis * (r + tilesPerAxis * l);
    };
    std::fill(tileCount, tileCount + tileTotal, 0);
    std::vector<int> tiles(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        tiles[i] = tileOfPoint(i);
        if (tiles[i] >= 0)
            ++tileCount[tiles[i]];
    }
    std::vector<int> next(tileTotal);
    int running = 0;
    for (int t = 0; t < tileTotal; ++t) {
        // Counts of 2, 0 and 3 give firsts 0, -1 and 2, and a running total of 5.
        tileFirst[t] = tileCount[t] > 0 ? running : -1;
        next[t] = running;
        running += tileCount[t];
    }
    // Going through the points in order keeps indices ascending within each tile. next moves on
    // with every point placed, while tileFirst keeps the start.
    for (int i = 0; i < points; ++i) {
        if (tiles[i] >= 0)
            tilePoints[next[tiles[i]]++] = i;
    }
    // Includes points marked invalid; these are dropped only from the packed copy.
    tiledPointCount3D = running;

    try {
        auto copy = std::make_unique<PackedSamples>();
        copy->first.resize(tileTotal);
        copy->count.resize(tileTotal);
        // running is an upper bound, since invalid points are skipped below, so the appends never
        // need to reallocate.
        for (auto* v : {&copy->x, &copy->y, &copy->z})
            v->reserve(static_cast<size_t>(running));
        for (auto* v : {&copy->value, &copy->weight, &copy->error})
            v->reserve(static_cast<size_t>(running));
        for (int t = 0; t < tileTotal; ++t) {
            copy->first[t] = static_cast<int>(copy->x.size());
            for (int k = 0; k < tileCount[t]; ++k) {
                const int i = tilePoints[tileFirst[t] + k];
                if (valid[i] != 1)
                    continue;
                copy->x.push_back(xt[i]);
                copy->y.push_back(yt[i]);
                copy->z.push_back(zt[i]);
                copy->value.push_back(value3D[i]);
                copy->weight.push_back(weight3D[i]);
                copy->error.push_back(error3D[i]);
            }
            copy->count[t] = static_cast<int>(copy->x.size()) - copy->first[t];
        }
        // The former copy is replaced only when the new one is complete.
        packed = std::move(copy);
    } catch (const std::bad_alloc&) {
        // Without the copy nothing can be estimated, as without tiles.
        freeTiles();
    }
}

// Searches the tiles around the position up to three times, doubling the scale lengths until
// enough samples contribute, then forms the average from the sums of the last search. Nothing is
// changed in the object; the statistics are unweighted, only the average uses the weights.
double RField3D::estimateValueT(float px, float py, float pz, double sxFactor, double syFactor, double szFactor,
                                double* sdvOut, double* normDistOut, int* countOut) const
{
    // The outputs are defined first, so each early return leaves them in the missing state.
    noEstimate(sdvOut, normDistOut, countOut);
    const auto usable = [](double f) { return std::isfinite(f) && f > 0; };
    if (!packed || !weightTable || !usable(sxFactor) || !usable(syFactor) || !usable(szFactor))
        return QEL::missDOUBLE;
    const PackedSamples& p = *packed;
    // Twice the distance in scale lengths, each axis's scale lengths times its factor.
    double kx = 2 * xScaleRefInv / sxFactor, ky = 2 * yScaleRefInv / syFactor, kz = 2 * zScaleRefInv / szFactor;
    int count = 0;
    double sw = 0, sv = 0, svw = 0, z1 = 0, z2 = 0, e = 0, d = 0;
    for (int pass = 0; pass < searchPasses; ++pass) {
        // Half the box in scaled units. With a reference scale of 2 and factor 1, kx is 1 and hx
        // is 3, then 6 and 12 in the wider searches. The sign follows the tile width, so on
        // descending axes the lower bound still maps to the lower tile.
        const double hx = std::copysign(searchReach / kx, tileDx), hy = std::copysign(searchReach / ky, tileDy),
                     hz = std::copysign(searchReach / kz, tileDz);
        int c0, c1, r0, r1, l0, l1;
        tileRange(px - hx, px + hx, tileX0, tileDxInv, c0, c1);
        tileRange(py - hy, py + hy, tileY0, tileDyInv, r0, r1);
        tileRange(pz - hz, pz + hz, tileZ0, tileDzInv, l0, l1);
        // A wider search meets the same samples again, so the sums must restart or those samples
        // would count twice.
        count = 0;
        sw = sv = svw = z1 = z2 = e = d = 0;
        for (int l = l0; l <= l1; ++l) {
            for (int r = r0; r <= r1; ++r) {
                for (int c = c0; c <= c1; ++c) {
                    const int t = c + tilesPerAxis * (r + tilesPerAxis * l);
                    for (int k = p.first[t], end = k + p.count[t]; k < end; ++k) {
                        const double dx = std::fabs(double(px) - p.x[k]);
                        const double ax = kx * dx;
                        // Tests x alone first, which spares the y and z work for samples already
                        // too far away.
                        if (ax * ax >= squaredArgumentLimit)
                            continue;
                        const double dy = std::fabs(double(py) - p.y[k]), dz = std::fabs(double(pz) - p.z[k]);
                        // One scale length away on one axis gives an argument of 2 and s = 4; the
                        // limit of 10 is reached at about 1.58 scale lengths.
                        const double s = ax * ax + ky * dy * ky * dy + kz * dz * kz * dz;
                        if (s >= squaredArgumentLimit)
                            continue;
                        const double w = tableWeight(weightTable, s * EXPARGIINC);
                        const double value = p.value[k];
                        ++count;
                        sw += w;
                        // The sample's own weight enters the average but not sw, so it has no say
                        // in whether the search is widened.
                        const double v = w * p.weight[k];
                        sv += v * value;
                        svw += v;
                        z1 += value;
                        z2 += value * value;
                        e += p.error[k];
                        // Measured in the reference scale lengths, without the factors or the
                        // widening, so distances stay comparable whichever search succeeded.
                        const double sx = dx * xScaleRefInv, sy = dy * yScaleRefInv, sz = dz * zScaleRefInv;
                        d += sx * sx + sy * sy + sz * sz;
                    }
                }
            }
        }
        // Both conditions are needed: one close sample may pass the weight sum but gives no
        // spread. After the last search the result is used even if they fail, so a single sample
        // can still yield an estimate.
        if (sw >= leastWeightSum && count >= 2)
            break;
        // Doubles every scale length and the search box.
        kx *= 0.5;
        ky *= 0.5;
        kz *= 0.5;
    }
    // Weight factors of zero leave nothing to average.
    if (count == 0 || svw == 0)
        return QEL::missDOUBLE;
    if (countOut)
        *countOut = count;
    if (normDistOut)
        *normDistOut = d / count;
    // Sample standard deviation from running sums: values 1 and 3 give z1 = 4, z2 = 10, a variance
    // of (10 - 16 / 2) / 1 = 2 and a deviation of about 1.41.
    if (sdvOut) {
        // Rounding can leave the sum of squares of equal values a little below zero.
        *sdvOut = count >= 2 ? std::sqrt(std::max(0.0, (z2 - z1 * z1 / count) / (count - 1))) : e / count;
    }
    return sv / svw;
}

double RField3D::estimateValue(double x, double y, double z, double sxFactor, double syFactor, double szFactor,
                               double* sdvOut, double* normDistOut, int* countOut) const
{
    // With equal depth limits the division gives NaN or infinity, and the negated test turns both
    // into a missing estimate. Either order of zMin and zMax works. X and Y have no such check.
    const double f = (z - zMin) / (zMax - zMin);
    if (!(f >= 0 && f <= 1) || !xNodes || !xNodesT) {
        noEstimate(sdvOut, normDistOut, countOut);
        return QEL::missDOUBLE;
    }
    return estimateValueT(transformCoord(x, nx, xNodes, xNodesT, xScale, xScaleRef),
                          transformCoord(y, ny, yNodes, yNodesT, yScale, yScaleRef),
                          transformCoord(z, nz, zNodes, zNodesT, zScale, zScaleRef), sxFactor, syFactor, szFactor,
                          sdvOut, normDistOut, countOut);
}

// Requires generateGrid first, since it takes the scaled nodes as positions and the packed samples
// as input. The node arrays hold results for these samples only until the next run.
void RField3D::estimateField()
{
    if (!estimate3D || !xNodesT)
        return;
    for (int iz = 0; iz < nz; ++iz) {
        for (int iy = 0; iy < ny; ++iy) {
            for (int ix = 0; ix < nx; ++ix) {
                // The same index formula is used in writeFieldQEL; the two must change together.
                const long long k = ix + static_cast<long long>(nx) * (iy + static_cast<long long>(ny) * iz);
                int count;
                estimate3D[k]
                    = estimateValueT(xNodesT[ix], yNodesT[iy], zNodesT[iz], 1, 1, 1, &sdv3D[k], &normDist3D[k], &count);
            }
        }
    }
}

// Writes what estimateField last stored and computes nothing itself. Without a set only the
// heading line is written.
bool RField3D::writeFieldQEL(const char* path, const char* cruise, const char* date) const
{
    using namespace fieldtext;
    if (!path)
        return false;
    ReplacingFile out(QString::fromLocal8Bit(path));
    const QByteArray value(valueLabel);
    // The unit in brackets is cut from the label, because the error column holds a normalised
    // distance rather than a value in that unit.
    const int bracket = value.indexOf('[');
    const QByteArray error = "Error " + (bracket < 0 ? value : value.left(bracket)) + " [rel. units]";
    out.add("Cruise\tStation\tType\tmon/day/yr\tLon (degrees_E)\tLat (degrees_N)\tBot. Depth [m]\t"
            + QByteArray(zLabel3D) + '\t' + value + '\t' + error + '\n');
    // Null cruise or date texts become empty columns, so the tab count stays the same.
    const QByteArray prefix = QByteArray(cruise ? cruise : "") + '\t';
    const QByteArray middle = QByteArray("\tB\t") + (date ? date : "") + '\t';
    int station = 0;
    for (int iy = 0; estimate3D && iy < ny; ++iy) {
        for (int ix = 0; ix < nx; ++ix) {
            // Station numbers start at 1 and run along x first. Western longitudes move to the 0
            // to 360 range, so -30 is written as 330.
            const QByteArray head = prefix + QByteArray::number(++station) + middle
                + general(xNodes[ix] < 0 ? xNodes[ix] + 360 : xNodes[ix]) + '\t' + general(yNodes[iy]) + "\t0\t";
            for (int iz = 0; iz < nz; ++iz) {
                const long long k = ix + static_cast<long long>(nx) * (iy + static_cast<long long>(ny) * iz);
                out.add(head + general(-zNodes[iz]) + '\t' + general(estimate3D[k]) + '\t' + general(normDist3D[k])
                        + '\n');
            }
        }
    }
    // The outcome is known only after finish, as the add calls above report nothing that is
    // checked here.
    return out.finish() == 0;
}
