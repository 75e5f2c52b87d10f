#include "../drawing/MapResourceFiles.h"
#include "FileMutations.h"
#include "TestFiles.h"
#include "gobjects/RContour.h"
#include "gobjects/RSegmentedPolygon.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// The filled area of the contour's polygons (shoelace), and the stroked length.
void measure(const RContour& contour, double& area, double& stroked)
{
    area = 0;
    stroked = 0;
    for (const RSegmentedPolygon* p : contour.polygons()) {
        for (int k = 0; k + 1 < p->points.size(); ++k)
            area += p->points[k].x() * p->points[k + 1].y() - p->points[k + 1].x() * p->points[k].y();
        for (size_t s = 0; s < p->segmentCounts.size(); ++s) {
            const QPointF* q = p->strokeSegmentData(int(s));
            for (int k = 0; q && k + 1 < p->segmentCounts[s]; ++k)
                stroked += std::hypot(q[k + 1].x() - q[k].x(), q[k + 1].y() - q[k].y());
        }
    }
    area /= 2;
}
} // namespace

TEST(Contour, LevelsOfAGrid)
{
    // A 3 x 2 grid rising along x on nodes 0, 1, 2: the region at or above the level is a strip
    // from x = level to 2, stroked only along x = level.
    const double x[] = {0, 1, 2};
    const double y[] = {0, 1};
    const double v[] = {0, 1, 2, 0, 1, 2};
    struct
    {
        double level;
        double area;
        double stroked;
    } cases[] = {{0.5, 1.5, 1}, {1, 1, 1}, {1.5, 0.5, 1}, {3, 0, 0}, {-1, 2, 0}};
    for (const auto& c : cases) {
        RContourSpec spec;
        spec.level = c.level;
        const RContour contour(x, 3, y, 2, v, spec);
        double area = 0, stroked = 0;
        measure(contour, area, stroked);
        EXPECT_NEAR(area, c.area, 1e-12) << c.level;
        EXPECT_NEAR(stroked, c.stroked, 1e-12) << c.level;
        EXPECT_EQ(contour.spec().level, c.level);
    }
    // Missing values belong to no level; a single row has no cells.
    const double withMissing[] = {0, 1, 2, 0, -1e10, 2};
    RContourSpec spec;
    spec.level = 0.5;
    double area = 0, stroked = 0;
    measure(RContour(x, 3, y, 2, withMissing, spec), area, stroked);
    EXPECT_EQ(area, 0);
    EXPECT_TRUE(RContour(x, 3, y, 1, v, spec).polygons().empty());
}

TEST(Contour, ReadsContourPolygonFilesInBothByteOrders)
{
    QTemporaryDir dir;
    const std::vector<std::vector<QPointF>> rings = {box(10, 20, 11.5, 21), box(-5, -5, -4, -4.25)};
    for (bool big : {false, true}) {
        const QString path = dir.filePath(big ? "big.csp" : "little.csp");
        writeFile(path, cspBytes(-2000, rings, big));
        RContour contour;
        ASSERT_TRUE(contour.read(path, true, nullptr)) << big;
        EXPECT_EQ(contour.spec().level, -2000);
        ASSERT_EQ(contour.polygons().size(), 2u);
        EXPECT_EQ(contour.polygons()[0]->points.at(2), QPointF(11.5, 21));
        EXPECT_EQ(contour.polygons()[1]->points.at(0), QPointF(-5, -5));
        EXPECT_EQ(contour.polygons()[1]->segmentCounts, std::vector<int>{5});
        contour.adjustXCoords(-360);
        EXPECT_EQ(contour.polygons()[0]->points.at(0).x(), -350);
    }
    // Text form: level and count, then points and segments per polygon.
    const QString text = dir.filePath("text.cnt");
    writeFile(text, "5 1\n4\n0 0\n1 0\n1 1\n0 0\n1\n0 4\n");
    RContour contour;
    ASSERT_TRUE(contour.read(text, false, nullptr));
    EXPECT_EQ(contour.spec().level, 5);
    EXPECT_EQ(contour.polygons().at(0)->points.size(), 4);
    EXPECT_FALSE(contour.read(dir.filePath("missing.csp"), true, nullptr));
    writeFile(text, "5 1\n2\n0 0\n1 0\n0\n");
    EXPECT_FALSE(contour.read(text, false, nullptr));
}

TEST(Contour, DamagedFilesReadAsFailuresOrFewerPolygons)
{
    QTemporaryDir dir;
    const QByteArray original = cspBytes(50, {box(0, 0, 1, 1), box(2, 2, 3, 3.5), box(5, 5, 6, 6)}, false);
    const QString path = dir.filePath("x.csp");
    for (const FileMutation& m : fileMutations(original, 30, 300)) {
        writeFile(path, m.bytes);
        RContour contour;
        contour.read(path, true, nullptr);
        EXPECT_LE(contour.polygons().size(), 3u) << m.what.toStdString();
        for (const RSegmentedPolygon* p : contour.polygons())
            EXPECT_LE(p->points.size(), m.bytes.size() / 8) << m.what.toStdString();
    }
}
