/*
 * Checks two polyline helpers against independent models. thinPolyline is compared with a plain
 * replay of its rule over the untouched points, on open lines, closed rings and degenerate input.
 * strokesNoPixel is compared with what Qt's raster engine paints into a small image, first on
 * hand-made rings around pixel 20 and then on 3000 generated ones. The generated input comes from
 * formulas or a fixed seed, so a failure can be repeated.
 */
#include "drawing/PolylineThinning.h"

#include <QImage>
#include <QPainter>
#include <QPointF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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
        // thinPolyline works in place and returns how many points it left at the front, so it gets
        // a copy and the original stays for comparison.
        std::vector<QPointF> thinned = c.points;
        const int kept = thinPolyline(thinned.data(), int(thinned.size()), c.tolerance);
        const int n = int(c.points.size());
        ASSERT_GE(kept, std::min(n, 2)) << c.name;
        ASSERT_LE(kept, n) << c.name;
        EXPECT_EQ(thinned[0], c.points[0]) << c.name;
        EXPECT_EQ(thinned[size_t(kept - 1)], c.points.back()) << c.name;
        // Without a tolerance nothing may be dropped, and a single point has nothing to drop.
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
            // In the speck ring the farthest point, (1.9, 0.3), is 1.92 from the start and so
            // within 2. In the next case (2.1, 0.3) is 2.12 away, so that ring is walked below and
            // loses only (0.5, 0).
            EXPECT_EQ(thinned, c.points) << c.name;
            continue;
        }
        // Index in the thinned points where the next kept point is expected; the first point is
        // already matched.
        int next = 1;
        QPointF last = c.points[0];
        for (int k = 1; k < n - 1; ++k) {
            if (distance(c.points[size_t(k)], last) > c.tolerance) {
                // Slot kept - 1 belongs to the last point, so an inner point must land before it.
                // This also keeps the index below within the kept points.
                ASSERT_LT(next, kept - 1) << c.name << " point " << k;
                EXPECT_EQ(thinned[size_t(next)], c.points[size_t(k)]) << c.name << " point " << k;
                last = c.points[size_t(k)];
                ++next;
            }
        }
        // The walk leaves out the last point, so it must stop exactly at that point's slot; a
        // smaller number means that too many points were kept.
        EXPECT_EQ(next, std::max(kept - 1, 1)) << c.name;
    }
    // No points and a null pointer are valid input.
    EXPECT_EQ(thinPolyline(nullptr, 0, 1.0), 0);
}

TEST(PolylineThinning, DropsMostOfADensePolyline)
{
    std::vector<QPointF> points = wiggle(3000);
    const int kept = thinPolyline(points.data(), int(points.size()), 0.5);
    EXPECT_LT(kept, 3000 / 3);
}

namespace {
// The pixels Qt's raster engine sets for the polyline, aliased, with a one-pixel pen.
int strokedPixels(const std::vector<QPointF>& points, qreal width, Qt::PenCapStyle cap)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that painting has ended before the pixels are
        // read.
        QPainter painter(&image);
        painter.setPen(QPen(QBrush(Qt::black), width, Qt::SolidLine, cap, Qt::RoundJoin));
        painter.drawPolyline(points.data(), int(points.size()));
    }
    int set = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            set += image.pixel(x, y) != 0;
    return set;
}
} // namespace

TEST(PolylineThinning, RingsWithinOnePixelStrokeNoPixel)
{
    // Pixel 20 reaches from 19.5 to 20.5; the raster engine truncates to 64ths first.
    struct
    {
        const char* name;
        std::vector<QPointF> points;
        bool noPixel;
    } cases[] = {
        {"ring in a pixel", {{20.1, 30.2}, {20.4, 30.3}, {19.6, 29.9}, {20.1, 30.2}}, true},
        {"two equal points", {{20.1, 30.2}, {20.1, 30.2}}, true},
        {"ring to the pixel's edges", {{19.5, 29.5}, {20.49, 29.5}, {20.49, 30.49}, {19.5, 29.5}}, true},
        {"within a 64th of the next pixel", {{20, 30}, {20.5 - 1.0 / 128, 30}, {20, 30}}, true},
        {"ring into the next pixel across", {{20.1, 30.2}, {20.6, 30.3}, {20.1, 30.4}, {20.1, 30.2}}, false},
        {"ring into the next pixel down", {{20.1, 30.2}, {20.2, 30.5}, {20.1, 30.2}}, false},
        {"open line in a pixel", {{20.1, 30.2}, {20.4, 30.3}, {19.6, 29.9}}, false},
        {"open by less than QPointF's fuzz", {{20.1, 30.2}, {20.4, 30.3}, {20.1 + 1e-13, 30.2}}, false},
        {"one point", {{20.1, 30.2}}, false},
    };
    for (const auto& c : cases) {
        // The ring ending 1/128 below 20.5 shows the truncation: 20.4921875 is 1311.5 64ths, cut
        // to 1311, which is 20.484375 and still in pixel 20. The ends must match exactly, since
        // QPointF's own comparison would take a gap of 1e-13 as closed.
        EXPECT_EQ(strokesNoPixel(c.points.data(), int(c.points.size())), c.noPixel) << c.name;
        if (c.noPixel) {
            for (qreal width : {0.0, 1.0})
                EXPECT_EQ(strokedPixels(c.points, width, Qt::RoundCap), 0) << c.name << " width " << width;
        }
    }
    // The raster engine agrees on many small rings around pixel borders, for every cap.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> offset(-0.6, 0.6);
    std::uniform_int_distribution<int> sizes(2, 9);
    int noPixel = 0, stroked = 0;
    for (int ring = 0; ring < 3000; ++ring) {
        // Centres move in sixteenths from the border at 20.5 to 20.9375, and likewise down, so 64
        // rings cover each pairing. The factor below limits the spread to 0.2, 0.4 or 0.6 in turn.
        const QPointF centre(20.5 + (ring % 8) / 16.0, 30.5 + (ring / 8 % 8) / 16.0);
        std::vector<QPointF> points;
        // The drawn size counts the closing point: size 2 gives one random point and its copy.
        for (int k = sizes(random) - 1; k > 0; --k)
            points.push_back(centre + QPointF(offset(random), offset(random)) * (ring % 3 + 1) / 3.0);
        points.push_back(points.front());
        if (!strokesNoPixel(points.data(), int(points.size()))) {
            // A ring that is not reported may still paint nothing, so these are only counted.
            stroked += strokedPixels(points, 1, Qt::RoundCap) > 0;
            continue;
        }
        ++noPixel;
        for (Qt::PenCapStyle cap : {Qt::RoundCap, Qt::SquareCap, Qt::FlatCap})
            ASSERT_EQ(strokedPixels(points, 1, cap), 0) << "ring " << ring << " cap " << cap;
    }
    // Both counts must be large, or the loop would prove nothing: a function that always answered
    // false would never reach the assertion above.
    EXPECT_GT(noPixel, 300);
    EXPECT_GT(stroked, 300);
}
