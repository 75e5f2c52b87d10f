#include "datawindows/RField3D.h"

#include "TestFiles.h"
#include "util/QEL.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Sample
{
    int i, j, l; // lattice indexes
    double value;
    double error;
};

double latticeX(int i)
{
    return (i + 0.5) * 0.5;
}
double latticeZ(int l)
{
    return (l + 0.5) * 5;
}

struct Extra
{
    double x, y, z, value;
};

// A set over 0..10 x 0..10 x 0..100 with 11 nodes per axis. A lattice of 20 x 20 x 20 samples fills
// the domain evenly, so that the axes come out equidistant with scale lengths 1, 1 and 10 and the
// scaled coordinates equal the positions; only the lattice samples named (and the extras) take part.
std::unique_ptr<RField3D> latticeSet(const std::vector<Sample>& samples, const std::vector<Extra>& extras = {})
{
    auto set = std::make_unique<RField3D>();
    EXPECT_TRUE(set->allocateSet(11, 11, 11, 8000 + int(extras.size())));
    int n = 0;
    for (int l = 0; l < 20; ++l) {
        for (int j = 0; j < 20; ++j) {
            for (int i = 0; i < 20; ++i, ++n) {
                set->xData[n] = latticeX(i);
                set->yData[n] = latticeX(j);
                set->zData[n] = latticeZ(l);
                set->value3D[n] = -99;
                set->valid[n] = 0;
            }
        }
    }
    for (const Sample& s : samples) {
        const int k = s.i + 20 * (s.j + 20 * s.l);
        set->valid[k] = 1;
        set->value3D[k] = s.value;
        set->error3D[k] = s.error;
    }
    for (const Extra& e : extras) {
        set->xData[n] = e.x;
        set->yData[n] = e.y;
        set->zData[n] = e.z;
        set->value3D[n++] = e.value;
    }
    set->pointCount3D = n;
    set->xMin = set->yMin = set->zMin = 0;
    set->xMax = set->yMax = 10;
    set->zMax = 100;
    EXPECT_TRUE(set->generateGrid(10, 10, 10));
    return set;
}

struct Estimate
{
    double value, sdv, normDist;
    int count;
};

Estimate estimateAt(const RField3D& set, double x, double y, double z)
{
    Estimate e;
    e.value = set.estimateValue(x, y, z, 1, 1, 1, &e.sdv, &e.normDist, &e.count);
    return e;
}

} // namespace

TEST(RField3D, LatticeGivesEquidistantAxesAndScaledCoordinatesEqualToPositions)
{
    auto set = latticeSet({});
    for (int i = 0; i < 11; ++i) {
        EXPECT_NEAR(set->xNodes[i], i, 1e-9);
        EXPECT_NEAR(set->xNodesT[i], i, 1e-5);
        EXPECT_NEAR(set->zNodesT[i], 10 * i, 1e-4);
        EXPECT_NEAR(set->zScale[i], 10, 1e-9);
    }
    EXPECT_NEAR(set->xScaleRefInv, 1, 1e-9);
    EXPECT_NEAR(set->zScaleRefInv, 0.1, 1e-9);
    EXPECT_NEAR(set->tileDx, 10.0 / 11, 1e-6);
    EXPECT_EQ(set->tiledPointCount3D, 8000);
}

TEST(RField3D, SingleSampleInReachGivesItsValueErrorAndSquaredDistance)
{
    // The sample at (5.25, 5.25, 52.5).
    auto set = latticeSet({{10, 10, 10, 7, 0.3}});
    struct Case
    {
        double x, y, z;
        double normDist; // squared distance in scale lengths
    } cases[] = {
        {6.15, 5.25, 52.5, 0.81},
        // 4.75 Z scale lengths away: only the third pass, with scale lengths four times as long, reaches it.
        {5.25, 5.25, 100, 4.75 * 4.75},
        {5.25, 3.25, 62.5, 4 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x + c.y + c.z);
        const Estimate e = estimateAt(*set, c.x, c.y, c.z);
        EXPECT_EQ(e.count, 1);
        EXPECT_DOUBLE_EQ(e.value, 7);
        EXPECT_NEAR(e.sdv, 0.3, 1e-12);
        EXPECT_NEAR(e.normDist, c.normDist, 1e-4);
    }
    // Beyond the third pass's reach (squared argument 10) nothing contributes.
    const Estimate far = estimateAt(*set, 9.99, 5.25, 100);
    EXPECT_EQ(far.value, QEL::missDOUBLE);
    EXPECT_EQ(far.count, 0);
    EXPECT_EQ(far.sdv, QEL::largeDOUBLE);
    EXPECT_EQ(far.normDist, QEL::largeDOUBLE);
}

TEST(RField3D, SmallWeightSumsWidenTheSearchTwiceAtMost)
{
    // Value 0 at x = 4.75 and value 10 at x = 5.25 (y 5.25, z 52.5).
    auto set = latticeSet({{9, 10, 10, 0, 1}, {10, 10, 10, 10, 1}});
    const auto weighted = [](double sa, double sb) { return 10 * std::exp(-sb) / (std::exp(-sa) + std::exp(-sb)); };
    struct Case
    {
        double x;
        double value; // of the pass that ends the search
    } cases[] = {
        // 1 and 1.5 scale lengths away: the first pass's weights sum to 0.018, the second's to 0.47.
        {3.75, weighted(1, 2.25)},
        // 3.5 and 4 scale lengths: even the third pass sums only 0.065, and it is the last.
        {1.25, weighted(3.0625, 4)},
        // 0.25 either side: the first pass suffices.
        {5.0, weighted(0.25, 0.25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const Estimate e = estimateAt(*set, c.x, 5.25, 52.5);
        EXPECT_EQ(e.count, 2);
        EXPECT_NEAR(e.value, c.value, 0.01);
        EXPECT_NEAR(e.sdv, std::sqrt(50.0), 1e-9);
    }
}

TEST(RField3D, OnlyZWithinTheDomainIsEstimated)
{
    auto set = latticeSet({{10, 10, 0, 4, 1}, {10, 10, 19, 6, 1}});
    struct Case
    {
        double z;
        double value;
        int count;
    } cases[] = {
        {0, 4, 1},
        {100, 6, 1},
        {-1e-9, QEL::missDOUBLE, 0},
        {100 + 1e-9, QEL::missDOUBLE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        const Estimate e = estimateAt(*set, 5.25, 5.25, c.z);
        EXPECT_DOUBLE_EQ(e.value, c.value);
        EXPECT_EQ(e.count, c.count);
        if (c.count == 0) {
            EXPECT_EQ(e.sdv, QEL::largeDOUBLE);
            EXPECT_EQ(e.normDist, QEL::largeDOUBLE);
        }
    }
}

TEST(RField3D, SamplesBeyondTheOuterNodesNeverContribute)
{
    // Just past the last X node, within what a twelfth tile would cover, and just below the first Z node.
    auto set = latticeSet({}, {{10.5, 5.25, 52.5, 9}, {5.25, 5.25, -1, 8}, {-0.2, 5.25, 52.5, 7}});
    EXPECT_EQ(set->tiledPointCount3D, 8000);
    for (const Extra& at : std::vector<Extra> {{10, 5.25, 52.5, 0}, {5.25, 5.25, 0, 0}, {0, 5.25, 52.5, 0}}) {
        SCOPED_TRACE(at.x + at.z);
        const Estimate e = estimateAt(*set, at.x, at.y, at.z);
        EXPECT_EQ(e.value, QEL::missDOUBLE);
        EXPECT_EQ(e.count, 0);
    }
}

TEST(RField3D, WholeGridWrittenAsStationsWithNegatedDepths)
{
    RField3D set;
    ASSERT_TRUE(set.allocateSet(2, 2, 2, 1000));
    set.setValueLabel(QStringLiteral("Temperature [deg C]"));
    set.setZLabel(QStringLiteral("Depth [m]"));
    int n = 0;
    for (int l = 0; l < 10; ++l) {
        for (int j = 0; j < 10; ++j) {
            for (int i = 0; i < 10; ++i, ++n) {
                set.xData[n] = -10 + 2 * (i + 0.5);
                set.yData[n] = 40 + (j + 0.5);
                set.zData[n] = 10 * (l + 0.5);
                set.value3D[n] = 3;
            }
        }
    }
    set.pointCount3D = n;
    set.xMin = -10;
    set.xMax = 10;
    set.yMin = 40;
    set.yMax = 50;
    set.zMin = 0;
    set.zMax = 100;
    ASSERT_TRUE(set.generateGrid(50, 50, 50));
    set.estimateField();
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(set.estimate3D[k], 3, 1e-12) << k;

    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("grid.txt")).toLocal8Bit();
    ASSERT_TRUE(set.writeFieldQEL(path.constData(), "CR7", "01/02/2020"));
    const QList<QByteArray> lines = fileBytes(QString::fromLocal8Bit(path)).split('\n');
    ASSERT_EQ(lines.size(), 1 + 8 + 1);
    EXPECT_EQ(lines[0],
              "Cruise\tStation\tType\tmon/day/yr\tLon (degrees_E)\tLat (degrees_N)\tBot. Depth [m]\t"
              "Depth [m]\tTemperature [deg C]\tError Temperature  [rel. units]");
    // Stations run through X within Y; each lists its Z nodes. Western nodes are given east of Greenwich.
    const char* const heads[] = {"CR7\t1\tB\t01/02/2020\t350\t40\t0\t-0", "CR7\t1\tB\t01/02/2020\t350\t40\t0\t-100",
                                 "CR7\t2\tB\t01/02/2020\t10\t40\t0\t-0",  "CR7\t2\tB\t01/02/2020\t10\t40\t0\t-100",
                                 "CR7\t3\tB\t01/02/2020\t350\t50\t0\t-0", "CR7\t3\tB\t01/02/2020\t350\t50\t0\t-100",
                                 "CR7\t4\tB\t01/02/2020\t10\t50\t0\t-0",  "CR7\t4\tB\t01/02/2020\t10\t50\t0\t-100"};
    for (int k = 0; k < 8; ++k) {
        const QList<QByteArray> fields = lines[k + 1].split('\t');
        ASSERT_EQ(fields.size(), 10) << k;
        EXPECT_EQ(fields.mid(0, 8).join('\t'), QByteArray(heads[k])) << k;
        EXPECT_EQ(fields[8], "3") << k;
        // The error column holds the node's normalised distance.
        const int ix = k / 2 % 2, iy = k / 4, iz = k % 2;
        EXPECT_EQ(fields[9], QByteArray::number(set.normDist3D[ix + 2 * (iy + 2 * iz)], 'g', 6)) << k;
    }
    EXPECT_EQ(lines[9], "");

    EXPECT_FALSE(set.writeFieldQEL(dir.filePath(QStringLiteral("missing/grid.txt")).toLocal8Bit().constData(), "CR7",
                                   "01/02/2020"));
}

TEST(RField3D, LabelsAreHeldTo120Bytes)
{
    RField3D set;
    set.setValueLabel(QString(200, QLatin1Char('a')));
    EXPECT_EQ(std::strlen(set.valueLabel), 120u);
    // A two-byte character across the limit is left out whole.
    set.setZLabel(QString(119, QLatin1Char('b')) + QStringLiteral("°C"));
    EXPECT_EQ(QByteArray(set.zLabel3D), QByteArray(119, 'b'));
    set.freeSet();
    EXPECT_EQ(set.valueLabel[0], '\0');
}

TEST(RField3D, AllocationClampsNodeCountsAndRefusesImpossibleSizes)
{
    RField3D set;
    ASSERT_TRUE(set.allocateSet(0, -3, 4, 10));
    EXPECT_EQ(set.nx, 1);
    EXPECT_EQ(set.ny, 1);
    EXPECT_EQ(set.nz, 4);
    EXPECT_EQ(set.capacity3D, 10);
    EXPECT_EQ(set.pointCount3D, 0);
    EXPECT_FALSE(set.allocateSet(100000, 100000, 100000, 10));
    EXPECT_EQ(set.xNodes, nullptr);
    EXPECT_EQ(set.capacity3D, 0);
}
