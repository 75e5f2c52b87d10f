#include "util/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PlaneGeometry, PointInClosedUnitSquare)
{
    const double xs[] = {0, 1, 1, 0, 0}, ys[] = {0, 0, 1, 1, 0};
    struct
    {
        double px, py;
        bool inside;
    } cases[] = {
        {0.5, 0.5, true},  {0.5, 0, false},    {0.5, 1, true},    {1, 0.5, true},     {0, 0.5, false},
        {1.5, 0.5, false}, {-0.5, 0.5, false}, {0.5, 1.5, false}, {0.5, -0.5, false}, {0.999, 0.001, true},
    };
    for (const auto& c : cases) {
        std::vector<double> yd(ys, ys + 5);
        EXPECT_EQ(myPtInPolygon(xs, yd.data(), 5, c.px, c.py), c.inside) << c.px << " " << c.py;
        EXPECT_EQ(yd, std::vector<double>(ys, ys + 5)); // the caller's vertices are left as they were

        std::vector<float> xf(xs, xs + 5), yf(ys, ys + 5);
        EXPECT_EQ(myPtInPolygon(xf.data(), yf.data(), 5, float(c.px), float(c.py)), c.inside) << c.px << " " << c.py;
        EXPECT_EQ(yf, std::vector<float>(ys, ys + 5));

        QPolygonF poly;
        std::vector<FPoint> points;
        for (int i = 0; i < 5; ++i) {
            poly << QPointF(xs[i], ys[i]);
            points.push_back({float(xs[i] + 10), float(ys[i])});
        }
        EXPECT_EQ(myPtInPolygon(poly, c.px, c.py), c.inside) << c.px << " " << c.py;
        EXPECT_EQ(myPtInPolygon(points.data(), 5, 10.0f, c.px, c.py), c.inside) << c.px << " " << c.py;
        EXPECT_EQ(points[1].x, 11.0f);
    }
}

TEST(PlaneGeometry, PointInIntegerPolygons)
{
    // Concave L shape, closed, at a negative offset.
    const int xs[] = {-10, 10, 10, 0, 0, -10, -10}, ys[] = {-10, -10, 0, 0, 10, 10, -10};
    struct
    {
        int px, py;
        bool inside;
    } cases[] = {{5, -5, true},   {5, 5, false}, {-5, 5, true},   {-5, -5, true},
                 {20, -5, false}, {5, 0, true},  {-10, 0, false}, {3, -10, false}};
    QPolygon poly;
    for (int i = 0; i < 7; ++i)
        poly << QPoint(xs[i], ys[i]);
    for (const auto& c : cases) {
        EXPECT_EQ(myPtInPolygonI(xs, ys, 7, c.px, c.py), c.inside) << c.px << " " << c.py;
        EXPECT_EQ(myPtInPolygonI(poly, c.px, c.py), c.inside) << c.px << " " << c.py;
    }
    // An open ring (first vertex not repeated) misses its closing edge.
    const int openX[] = {0, 4, 4, 0}, openY[] = {0, 0, 4, 4};
    EXPECT_TRUE(myPtInPolygonI(openX, openY, 4, -1, 2));
    EXPECT_FALSE(myPtInPolygonI(openX, openY, 0, 2, 2));
}

TEST(PlaneGeometry, PointInRectIncludesBorders)
{
    const QRect rect(2, 3, 4, 5); // right 5, bottom 7
    struct
    {
        int x, y;
        bool inside;
    } cases[] = {{2, 3, true},  {5, 7, true},  {2, 7, true},  {5, 3, true}, {4, 5, true},
                 {1, 5, false}, {6, 5, false}, {4, 2, false}, {4, 8, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(myPtInRect(rect, c.x, c.y), c.inside) << c.x << " " << c.y;
        EXPECT_EQ(myPtInRect(rect, QPoint(c.x, c.y)), c.inside) << c.x << " " << c.y;
    }
}

TEST(PlaneGeometry, LineIntersections)
{
    struct
    {
        double x1, y1, x2, y2, x3, y3, x4, y4;
        bool found;
        double xi, yi;
    } cases[] = {
        {2, -1, 2, 5, 0, 3, 1, 3, true, 2, 3}, // vertical with horizontal: the corner
        {0, 3, 1, 3, 2, -1, 2, 5, true, 2, 3}, // horizontal with vertical
        {0, 0, 1, 1, 0, 2, 1, 1, true, 1, 1}, // crossing beyond the second segment's end
        {0, 0, 1, 1, 0, 1, 1, 2, false, 0, 0}, // parallel
        {1, 0, 1, 1, 2, 0, 2, 1, false, 0, 0}, // two vertical lines
        {1, 1, 1, 1, 0, 0, 1, 2, false, 0, 0}, // first line given by equal points
        {0, 0, 4, 2, 0, 2, 4, 0, true, 2, 1},
    };
    for (const auto& c : cases) {
        double xi = -99, yi = -99;
        EXPECT_EQ(findLineIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, xi, yi), c.found) << c.x1 << c.y1;
        EXPECT_DOUBLE_EQ(xi, c.found ? c.xi : -99);
        EXPECT_DOUBLE_EQ(yi, c.found ? c.yi : -99);
    }
}

TEST(PlaneGeometry, RectIntersections)
{
    struct
    {
        double x1, y1, x2, y2;
        bool found;
        double xi, yi;
    } cases[] = {
        {0.5, 0.5, 0.5, -1, true, 0.5, 0}, // down through the bottom side
        {0.5, 0.5, 0.5, 3, true, 0.5, 1}, // up through the top side
        {0.5, 0.5, -2, 0.5, true, 0, 0.5}, // out on the left
        {0.5, 0.5, 3, 0.5, true, 1, 0.5}, // out on the right
        {0.2, 0.2, 0.8, 0.6, false, 0, 0}, // wholly inside
        // The top and bottom lines are crossed beyond their sides: the crossing is on the side that is left.
        {0.5, 0.5, 2, 1.25, true, 1, 0.75}, // right
        {0.5, 0.5, -1, 1.25, true, 0, 0.75}, // left
        {0.5, 0.5, 2, -0.25, true, 1, 0.25}, // right, downwards
        {0.5, 0.5, -1, -0.25, true, 0, 0.25}, // left, downwards
        {0.5, 0.5, 0.75, 2, true, 0.5 + 0.25 / 3, 1}, // steep through the top
        {0.5, 0.5, 0.25, -1, true, 0.5 - 0.25 / 3, 0}, // steep through the bottom
        // Through the corners.
        {0.5, 0.5, 2, 2, true, 1, 1},
        {0.5, 0.5, -1, -1, true, 0, 0},
        {0.5, 0.5, 2, -1, true, 1, 0},
        {0.5, 0.5, -1, 2, true, 0, 1},
        // Entering from outside.
        {-1, 0.5, 0.5, 0.5, true, 0, 0.5},
        {2, 2, 3, 5, false, 0, 0}, // the lines cross, but not within the segment
        {2, -1, 3, 0.5, false, 0, 0}, // the bottom line's crossing lies beside the rectangle
    };
    for (const auto& c : cases) {
        double xi = -99, yi = -99;
        EXPECT_EQ(findRectIntersect(c.x1, c.y1, c.x2, c.y2, 0, 0, 1, 1, xi, yi), c.found) << c.x2 << " " << c.y2;
        // The same rectangle given by its other corners.
        double xr = -99, yr = -99;
        EXPECT_EQ(findRectIntersect(c.x1, c.y1, c.x2, c.y2, 1, 1, 0, 0, xr, yr), c.found) << c.x2 << " " << c.y2;
        if (c.found) {
            EXPECT_TRUE(xi == 0 || xi == 1 || yi == 0 || yi == 1) << c.x2 << " " << c.y2;
            EXPECT_NEAR(xi, c.xi, 1e-12) << c.x2 << " " << c.y2;
            EXPECT_NEAR(yi, c.yi, 1e-12) << c.x2 << " " << c.y2;
        }
    }
}

TEST(PlaneGeometry, FitGeometryToBox)
{
    struct
    {
        double boxWidth, boxLeft, boxHeight, boxBottom, ratio;
        double width, left, height, bottom;
    } cases[] = {
        {10, 0, 4, 0, 2, 8, 1, 4, 0}, // limited by the height
        {10, 5, 20, 1, 2, 10, 5, 5, 8.5}, // limited by the width
        {6, -3, 3, -1, 2, 6, -3, 3, -1}, // exact fit
    };
    for (const auto& c : cases) {
        double width, left, height, bottom;
        fitGeometryToBBGeometry(width, left, height, bottom, c.boxWidth, c.boxLeft, c.boxHeight, c.boxBottom, c.ratio);
        EXPECT_DOUBLE_EQ(width, c.width);
        EXPECT_DOUBLE_EQ(left, c.left);
        EXPECT_DOUBLE_EQ(height, c.height);
        EXPECT_DOUBLE_EQ(bottom, c.bottom);
    }
}
