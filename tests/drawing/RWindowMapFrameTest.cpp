/*
 * Checks the frame that RWindow draws around a map: the black and white band, the straight sides,
 * and the latitude and longitude labels. The cases set up a map and a window on a recording
 * device, draw, and then read the result back either from the recorded shapes or from the text of
 * the PostScript body. Counts, label texts and distances from the pole are compared with values
 * worked out from the map's domain.
 */
#include "DrawingFixtures.h"
#include "LabelFonts.h"
#include "PostscriptBody.h"
#include "RecordingDevice.h"
#include "util/GeoHelpers.h"
#include "maps/RGeographicMap.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
struct FrameFixture
{
    FrameFixture(double west, double east, double south, double north, RGeographicMap::MapType type)
        : map(west, east, south, north)
    {
        // The projection is centred on the middle of the domain, (0, 40) for -150..150 and 0..80,
        // and set before the window is built on the map.
        map.setMapType(type, (west + east) / 2, (south + north) / 2);
        window = std::make_unique<RWindow>(nullptr, &map, 20, 2, 10, 3, &device);
    }
    // The items stay in the device and are not cleared here, so a second call would also return
    // those of the first. A null document draws without PostScript.
    std::vector<DrawnItem> draw(PostscriptBody* document, double color = 1)
    {
        QPainter painter(&device);
        window->drawMapFrame(&painter, document ? &document->ps : nullptr, color, lwThin, false, true, 10);
        painter.end();
        return device.items;
    }
    // The label texts written into PostScript, in order.
    static QStringList texts(const QByteArray& body)
    {
        QStringList found;
        // The text starts 8 characters after the match, the length of the search string, and runs
        // to the next ")] def".
        for (int at = body.indexOf("/labl [("); at >= 0; at = body.indexOf("/labl [(", at + 1)) {
            const int start = at + 8;
            found << QString::fromLocal8Bit(body.mid(start, body.indexOf(")] def", start) - start));
        }
        return found;
    }
    RecordingDevice device {fortyWidth, fortyHeight};
    RGeographicMap map;
    std::unique_ptr<RWindow> window;
};

// A map that mirrors longitudes, so that parallels run westwards on the page.
class MirroredMap : public RGeographicMap
{
public:
    using RGeographicMap::RGeographicMap;
    using RGeographicMap::project;
    // Declaring one project hides the base class's other overloads, so the using line above brings
    // them back. Latitude is left as it is, and the result is true for every point.
    bool project(double& x, double&) override
    {
        x = -x;
        return true;
    }
};
} // namespace

TEST(WindowMapFrame, PlainWorldMap)
{
    labelRenderer();
    FrameFixture f(0, 360, -90, 90, RGeographicMap::DefaultProjection);
    double w, e, s, n;
    f.map.domain(w, e, s, n);
    ASSERT_EQ(QList<double>({w, e, s, n}), QList<double>({0, 360, -90, 90}));
    ASSERT_NEAR(f.window->xLength, 20, 1e-9);
    PostscriptBody document;
    f.draw(&document);
    const QByteArray body = document.body();
    // 10-degree segments on all sides: 36 along both horizontal edges, 18 along both vertical ones.
    EXPECT_EQ(body.count("blackbox\n") + body.count("whitebox\n"), 2 * 36 + 2 * 18 + 4);
    // Half of the 108 segments are black. Of the 112 boxes this leaves 58 white ones: the other 54
    // segments and four more.
    EXPECT_EQ(body.count("blackbox\n"), 36 + 18);
    // The first white segment below the lower edge: 10 degrees wide, the band's height below -90.
    const double by = int(f.window->mapFrameBandWidth()) / std::fabs(f.window->yPixelsPerUnit);
    EXPECT_TRUE(body.contains(QString("\n0 %1 hlp-dev 10 rxh-d abs %2 ryh-d abs whitebox\n").arg(-90 - by).arg(by)
                                  .toLatin1()))
        << body.left(2000).constData();
    EXPECT_TRUE(body.startsWith("%<MapFrame>\ngsave\n/fill? false def /stroke? false def\n"));
    QStringList expected;
    for (double lat : {-60, -30, 0, 30, 60})
        expected << latLabel(lat, 1, 3);
    // Both 0 and 360 are expected, since a plain map shows them at opposite edges.
    for (double lon : {0, 90, 180, 270, 360})
        expected << lonLabel(lon, 1, 3, true);
    EXPECT_EQ(FrameFixture::texts(body), expected);
    EXPECT_EQ(body.count("rotlabl"), 10);
    // The band belongs to the window.
    EXPECT_TRUE(f.window->boundingRect.contains(f.window->plotRect.adjusted(-3, -3, 3, 3)));

    // A negative colour draws and writes nothing.
    FrameFixture none(0, 360, -90, 90, RGeographicMap::DefaultProjection);
    PostscriptBody empty;
    EXPECT_TRUE(none.draw(&empty, -1).empty());
    EXPECT_EQ(empty.body(), QByteArray());
}

TEST(WindowMapFrame, PolarMaps)
{
    labelRenderer();
    struct
    {
        const char* name;
        double west;
        double east;
        double south;
        double north;
        RGeographicMap::MapType type;
        // A 0 here means that the labels are not counted, not that none are drawn.
        int lonLabels;
        int sides;
        bool northBand;
    } cases[] = {
        // The meridian at -180 + 360 is the one at -180: labelled once.
        {"full circle from -180", -180, 180, 0, 80, RGeographicMap::OrthographicNorthPolar, 4, 0, true},
        {"same range, plain", -180, 180, 0, 80, RGeographicMap::DefaultProjection, 5, 0, true},
        {"north at 89.5", -180, 180, 0, 89.5, RGeographicMap::OrthographicNorthPolar, 4, 0, false},
        {"300 degrees", -150, 150, 0, 80, RGeographicMap::OrthographicNorthPolar, 0, 2, true},
    };
    for (const auto& c : cases) {
        FrameFixture f(c.west, c.east, c.south, c.north, c.type);
        double w, e, s, n;
        f.map.domain(w, e, s, n);
        // The viewport lifts a north polar map's equator to 0.1.
        const double south = c.type == RGeographicMap::OrthographicNorthPolar ? std::max(c.south, 0.1) : c.south;
        ASSERT_EQ(QList<double>({w, e, s, n}), QList<double>({c.west, c.east, south, c.north})) << c.name;
        PostscriptBody document;
        const auto items = f.draw(&document);
        const QByteArray body = document.body();
        int lonLabels = 0;
        // The conditional applies to the whole chain of || tests. The label of longitude 0 is
        // matched by its full text, alongside those ending in E or W.
        for (const QString& text : FrameFixture::texts(body))
            lonLabels += text.endsWith('E') || text.endsWith('W') || text == lonLabel(0, 1, 3, true) ? 1 : 0;
        if (c.lonLabels)
            EXPECT_EQ(lonLabels, c.lonLabels) << c.name;
        if (c.type == RGeographicMap::DefaultProjection)
            continue;
        // The two straight sides are two-point lines; band segments have 51 points.
        int sides = 0;
        bool nearNorth = false;
        // On the north polar map the north edge is the circle of radius cos(north) about the pole.
        const QTransform toMap = f.window->matrix.inverted();
        // For 80 degrees the radius is about 0.174, for 89.5 only 0.009.
        const double northRadius = std::cos(c.north * M_PI / 180);
        const double halfPixel = 0.5 / std::fabs(f.window->matrix.m11());
        for (const DrawnItem& item : items) {
            if (item.kind == DrawnItem::Polyline && item.geometry.size() == 2)
                ++sides;
            if (item.kind == DrawnItem::Polygon) {
                for (const QPointF& p : item.geometry) {
                    const QPointF m = toMap.map(p);
                    nearNorth = nearNorth || std::fabs(std::hypot(m.x(), m.y()) - northRadius) < halfPixel;
                }
            }
        }
        EXPECT_EQ(sides, c.sides) << c.name;
        EXPECT_EQ(nearNorth, c.northBand) << c.name;
    }
}

TEST(WindowMapFrame, LatitudeLabelsNeverUpsideDown)
{
    labelRenderer();
    struct
    {
        const char* name;
        bool mirrored;
        RTextAlign::TA given;
        double angle;
        RTextAlign::TA code;
    } cases[] = {
        {"eastwards", false, RTextAlign::RightCenter, 0, RTextAlign::RightCenter},
        {"westwards, right", true, RTextAlign::RightCenter, 360, RTextAlign::LeftCenter},
        {"westwards, left", true, RTextAlign::LeftCenter, 360, RTextAlign::RightCenter},
        {"westwards, centred", true, RTextAlign::CenterCenter, 360, RTextAlign::CenterCenter},
    };
    // On the mirrored map the expected angle is 360, the 180 of a westward parallel plus a half
    // turn, and right and left alignment change places so that the text stays on the same side of
    // its point; centred text keeps its code.
    for (const auto& c : cases) {
        std::unique_ptr<RGeographicMap> map = c.mirrored ? std::make_unique<MirroredMap>(-180, 180, -90, 90)
                                                         : std::make_unique<RGeographicMap>(-180, 180, -90, 90);
        RecordingDevice device(fortyWidth, fortyHeight);
        RWindow window(nullptr, map.get(), 20, 2, 10, 3, &device);
        PostscriptBody document;
        window.drawLatLabel(nullptr, &document.ps, 0, 30, RTextAlign(c.given), 1, 10);
        const QByteArray body = document.body();
        EXPECT_TRUE(body.contains(QByteArray("/lorg ") + QByteArray::number(int(c.code)) + " def 10 SetMyFont\n"))
            << c.name << body.constData();
        EXPECT_TRUE(body.contains(QByteArray::number(c.angle) + "  ")) << c.name << body.constData();
    }
}
