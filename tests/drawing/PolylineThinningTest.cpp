#include "drawing/PolylineThinning.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// A coastline-like wiggle: steps of about a tenth of a unit with turns, and a few long jumps.
std::vector<QPointF> wiggle(int count)
{
    std::vector<QPointF> points;
    double x = 0, y = 0;
    for (int k = 0; k < count; ++k) {
        points.emplace_back(x, y);
        const double step = k % 97 == 0 ? 3.0 : 0.1;
        x += step * std::cos(0.05 * k);
        y += step * std::sin(0.031 * k * k / 50.0);
    }
    return points;
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}
} // namespace

TEST(PolylineThinning, KeepsEndsAndEveryPointBeyondTheToleranceOfTheLastKept)
{
    struct
    {
        const char* name;
        std::vector<QPointF> points;
        double tolerance;
    } cases[] = {
        {"wiggle, half a pixel", wiggle(3000), 0.5},
        {"wiggle, one pixel", wiggle(3000), 1.0},
        {"wiggle, no tolerance", wiggle(300), 0},
        {"all within, open", {{0, 0}, {0.1, 0}, {0.2, 0.1}, {0.1, 0.1}, {0.3, 0}}, 1.0},
        {"closed ring", {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}, 1.0},
        {"speck ring", {{0, 0}, {0.5, 0}, {1.9, 0.3}, {0.8, 1.2}, {0.1, 0.4}, {0, 0}}, 1.0},
        {"ring just past a speck", {{0, 0}, {0.5, 0}, {2.1, 0.3}, {0.8, 1.2}, {0.1, 0.4}, {0, 0}}, 1.0},
        {"two points", {{0, 0}, {0, 0}}, 1.0},
        {"one point", {{2, 3}}, 1.0},
    };
    for (const auto& c : cases) {
        std::vector<QPointF> thinned = c.points;
        const int kept = thinPolyline(thinned.data(), int(thinned.size()), c.tolerance);
        const int n = int(c.points.size());
        ASSERT_GE(kept, std::min(n, 2)) << c.name;
        ASSERT_LE(kept, n) << c.name;
        EXPECT_EQ(thinned[0], c.points[0]) << c.name;
        EXPECT_EQ(thinned[size_t(kept - 1)], c.points.back()) << c.name;
        if (!(c.tolerance > 0) || n < 2) {
            EXPECT_EQ(kept, n) << c.name;
            continue;
        }
        // Walking the original: a point is kept exactly when it lies beyond the tolerance from the
        // last kept one (the last point always), and kept points keep their order.
        if (std::all_of(c.points.begin(), c.points.end(),
                        [&](const QPointF& p) { return distance(p, c.points[0]) <= 2 * c.tolerance; })) {
            // A speck stays whole.
            EXPECT_EQ(kept, n) << c.name;
            EXPECT_EQ(thinned, c.points) << c.name;
            continue;
        }
        int next = 1;
        QPointF last = c.points[0];
        for (int k = 1; k < n - 1; ++k) {
            if (distance(c.points[size_t(k)], last) > c.tolerance) {
                ASSERT_LT(next, kept - 1) << c.name << " point " << k;
                EXPECT_EQ(thinned[size_t(next)], c.points[size_t(k)]) << c.name << " point " << k;
                last = c.points[size_t(k)];
                ++next;
            }
        }
        EXPECT_EQ(next, std::max(kept - 1, 1)) << c.name;
    }
    EXPECT_EQ(thinPolyline(nullptr, 0, 1.0), 0);
}

TEST(PolylineThinning, DropsMostOfADensePolyline)
{
    std::vector<QPointF> points = wiggle(3000);
    const int kept = thinPolyline(points.data(), int(points.size()), 0.5);
    EXPECT_LT(kept, 3000 / 3);
}
