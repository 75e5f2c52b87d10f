#include "drawing/DrawingGeometry.h"
#include "drawing/RTextAlign.h"
#include "drawing/RTextRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
std::vector<QPointF> ring(const std::vector<double>& bx, const std::vector<double>& by, int count)
{
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(bx[i], by[i]);
    return points;
}
} // namespace

TEST(BandPolygon, RingsAroundPolylines)
{
    struct
    {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
        std::vector<QPointF> expected;
    } cases[] = {
        {"horizontal", {0, 10}, {0, 0}, {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}}},
        {"vertical", {0, 0}, {0, 10}, {{-1, 0}, {-1, 10}, {1, 10}, {1, 0}, {-1, 0}}},
        {"leftwards", {10, 0}, {0, 0}, {{10, -1}, {0, -1}, {0, 1}, {10, 1}, {10, -1}}},
        // The inner side of a right-angle corner gets the mitre point (9, 1), the outer (11, -1).
        {"right angle", {0, 10, 10}, {0, 0, 10}, {{0, 1}, {9, 1}, {9, 10}, {11, 10}, {11, -1}, {0, -1}, {0, 1}}},
        // Nearly parallel segments take the offset of the second one, without a mitre.
        {"straight on", {0, 10, 20}, {0, 0, 0}, {{0, 1}, {10, 1}, {20, 1}, {20, -1}, {10, -1}, {0, -1}, {0, 1}}},
    };
    for (const auto& c : cases) {
        const int n = int(c.x.size());
        std::vector<double> bx(2 * n + 1, 99);
        std::vector<double> by(2 * n + 1, 99);
        std::vector<double> dx(n);
        std::vector<double> dy(n);
        ASSERT_EQ(bandPolygon(c.x.data(), c.y.data(), n, bx.data(), by.data(), 1, dx.data(), dy.data()), 2 * n + 1)
            << c.name;
        const std::vector<QPointF> band = ring(bx, by, 2 * n + 1);
        ASSERT_EQ(band.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < band.size(); ++i) {
            EXPECT_NEAR(band[i].x(), c.expected[i].x(), 1e-12) << c.name << " point " << i;
            EXPECT_NEAR(band[i].y(), c.expected[i].y(), 1e-12) << c.name << " point " << i;
        }
        // The last segment's offset is repeated for the last point.
        EXPECT_EQ(dx[n - 1], dx[n - 2]) << c.name;
        EXPECT_EQ(dy[n - 1], dy[n - 2]) << c.name;
    }
}

TEST(BandPolygon, DiagonalMitreAndIntegerForms)
{
    // Along (0,0)-(10,10)-(20,0) with half-width sqrt(2): the first side runs 2 above the line.
    const double x[] = {0, 10, 20};
    const double y[] = {0, 10, 0};
    QPolygon band;
    bandPolygon(x, y, 3, band, std::sqrt(2.0));
    EXPECT_EQ(band, QPolygon(QVector<QPoint>{{-1, 1}, {10, 12}, {21, 1}, {19, -1}, {10, 8}, {1, -1}, {-1, 1}}));

    QPolygon fromLine;
    bandPolygon(QPolygon(QVector<QPoint>{{0, 0}, {10, 10}, {20, 0}}), fromLine, std::sqrt(2.0));
    EXPECT_EQ(fromLine, band);

    // One point gives no band and empties what the polygon held.
    double bx[3] = {7, 7, 7};
    double by[3] = {7, 7, 7};
    EXPECT_EQ(bandPolygon(x, y, 1, bx, by, 1), 0);
    EXPECT_EQ(bx[0], 7);
    bandPolygon(x, y, 1, band, 1);
    EXPECT_TRUE(band.isEmpty());
}

TEST(LabelGeometry, RotatedBoxesOfMeasuredLabels)
{
    DRAWLABELINFO info;
    // A box 0..40.5 along the text, 20.5 high above the anchor (y down); the halves keep the
    // truncated corners away from rounding noise of the turn.
    const double bx[5] = {0, 40.5, 40.5, 0, 0};
    const double by[5] = {0, 0, -20.5, -20.5, 0};
    std::copy(bx, bx + 5, info.boxX);
    std::copy(by, by + 5, info.boxY);
    info.labelWidth = 40.5;
    info.boxHeight = 20.5;
    struct
    {
        double angle;
        double widthFactor;
        double heightFactor;
        QVector<QPoint> expected;
    } cases[] = {
        {0, 1, 1, {{100, 50}, {140, 50}, {140, 30}, {100, 30}, {100, 50}}},
        // Turned upwards: the text runs towards smaller y, the box lies left of the anchor.
        {90, 1, 1, {{100, 50}, {100, 10}, {80, 10}, {80, 50}, {100, 50}}},
        // Contour labels: 1.25 times as long, half as high.
        {0, 1.25, 0.5, {{95, 45}, {145, 45}, {145, 35}, {95, 35}, {95, 45}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boundingPolygon(c.angle, 100, 50, info, c.widthFactor, c.heightFactor), QPolygon(c.expected))
            << c.angle << " " << c.widthFactor;
}

TEST(LabelGeometry, SizeEstimatesAndCentredRectangles)
{
    struct
    {
        const char* text;
        double size;
        double width;
        double height;
    } cases[] = {
        {"10~^3", 12, 0.6 * 12 / 28.35 * 2.75 + 0.1, 1.25 * 12 / 28.35},
        // Font switches take no room.
        {"~$a~#b", 28.35, 0.6 * 2 + 0.1, 1.25},
        {"", 10, 0.1, 1.25 * 10 / 28.35},
    };
    for (const auto& c : cases) {
        double w = 0, h = 0;
        getStringBoxSize(QString::fromUtf8(c.text), c.size, w, h);
        EXPECT_NEAR(w, c.width, 1e-12) << c.text;
        EXPECT_NEAR(h, c.height, 1e-12) << c.text;
    }
    double w = 0, h = 0;
    getStringBoxSize(QStringLiteral("10~^3"), 12, w, h);
    EXPECT_NEAR(w, 0.798, 5e-4);
    EXPECT_NEAR(h, 0.529, 5e-4);

    EXPECT_EQ(centeredRect(10, 10, 4, 4), QRect(QPoint(7, 7), QPoint(10, 10)));
    for (int size : {1, 2, 3, 4, 5}) {
        const QRect r = centeredRect(0, 0, size, size + 1);
        EXPECT_EQ(r.size(), QSize(size, size + 1)) << size;
    }
}

TEST(LabelGeometry, DirectionAngles)
{
    struct
    {
        double x1, y1, x2, y2, sx, sy;
        double expected;
    } cases[] = {
        {0, 0, 1, 1, 1, 1, 45},
        {0, 0, -1, 0, 1, 1, 180},
        {0, 0, 0, -1, 1, 1, 270},
        {3, 4, 3, 4, 1, 1, 0},
        {0, 0, 0, 2, 1, 1, 90},
        {0, 0, 1, -1, 1, 1, 315},
        {0, 0, -1, -1, 1, 1, 225},
        // Scales apply before the angle is taken.
        {0, 0, 1, 1, 1, 2, std::atan(2.0) * 180 / M_PI},
        // Differences of at most 5e-4 in both are nothing; a tiny x beside a large y is vertical.
        {0, 0, 4e-4, -4e-4, 1, 1, 0},
        {0, 0, 1e-5, 1, 1, 1, 90},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(angle(c.x1, c.y1, c.x2, c.y2, c.sx, c.sy), c.expected, 1e-12)
            << c.x2 << " " << c.y2 << " " << c.sy;
    // The alignment from two pixel points takes the same angle, with pixel y turned upwards.
    EXPECT_EQ(RTextAlign(QPoint(10, 10), QPoint(20, 10)).alignment(), RTextAlign::LeftCenter);
    EXPECT_EQ(RTextAlign(QPoint(10, 10), QPoint(10, 0)).alignment(), RTextAlign::CenterBottom);
    EXPECT_EQ(RTextAlign(QPoint(10, 10), QPoint(10, 20)).alignment(), RTextAlign::CenterTop);
}

TEST(LabelGeometry, FeetOfPerpendiculars)
{
    struct
    {
        double x1, y1, x2, y2, sx, sy, px, py;
        int result;
        double qx, qy;
    } cases[] = {
        {0, 0, 10, 0, 1, 1, 3, 5, 0, 3, 0},
        {0, 0, 0, 10, 1, 1, 3, 5, 0, 0, 5},
        {0, 0, 10, 10, 1, 1, 0, 10, 0, 5, 5},
        // Steep lines are written over y.
        {0, 0, 1, 10, 1, 1, 1, 0, 0, 1.0 / 101, 10.0 / 101},
        // In scaled coordinates the line y = x of (0,0)-(10,5) with sy = 2 meets (0, 5) at (5, 2.5).
        {0, 0, 10, 5, 1, 2, 0, 5, 0, 5, 2.5},
        {2, 2, 2, 2, 1, 1, 7, 8, 1, 7, 8},
    };
    for (const auto& c : cases) {
        double qx = -1, qy = -1;
        EXPECT_EQ(projectOntoLine(c.x1, c.y1, c.x2, c.y2, c.sx, c.sy, c.px, c.py, qx, qy), c.result);
        EXPECT_NEAR(qx, c.qx, 1e-12) << c.x2 << " " << c.y2 << " " << c.px;
        EXPECT_NEAR(qy, c.qy, 1e-12) << c.x2 << " " << c.y2 << " " << c.py;
    }
    EXPECT_DOUBLE_EQ(fontDeviceAdjustmentFactor(2), 2.25);
}

TEST(LineWidthCodes, VersionThreeTables)
{
    // Codes -2..5 of version-3 files and what they read as; outside they are clamped first.
    const int fileCodes[] = {-2, -1, 0, 1, 2, 3, 4, 5};
    const int widths[] = {-2, -1, 0, 1, 2, 3, 5, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lineWidthFromQEL3(fileCodes[i]), widths[i]) << fileCodes[i];
    EXPECT_EQ(lineWidthFromQEL3(9), lwExtraThick);
    EXPECT_EQ(lineWidthFromQEL3(-5), LineWidth(-2));

    const int back[] = {-1, -1, 0, 1, 2, 3, 3, 4, 4, 5};
    for (int width = -2; width <= 7; ++width)
        EXPECT_EQ(lineWidthToQEL3(LineWidth(width)), back[width + 2]) << width;
    // Reading back what was written keeps every width version 3 knew.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lineWidthFromQEL3(lineWidthToQEL3(LineWidth(widths[i]))), widths[i] == -2 ? -1 : widths[i]);
}
