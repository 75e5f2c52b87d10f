/*
 * Tests the gazetteer: a text file of named features is read into items, drawn on a map as squares
 * and lines, and searched for the feature nearest the pointer. Longitudes are held in 0 to 360.
 * Drawing fills the parallel lists markX, markY and markItem and sets the drawn flag of items that
 * leave a mark; nearestItem and the boundingRect method work from those marks, so they need a draw
 * or capture first. Filters decide which items are drawn and which can be current. In the scene a
 * place sits at pixel x = 10 * (lon - west), y = 10 * (north - lat).
 */
#include "gobjects/RGazetteer.h"

#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A view whose map window shows the plain map at 10 pixels per degree from the domain's north-west
// corner at pixel (0, 0), 100 pixels per cm, so that a marker of size 0.9 is 9 pixels wide.
struct Scene
{
    explicit Scene(double west = -20, double east = 40, double south = 0, double north = 60) : view(nullptr, nullptr)
    {
        // The view's earlier map is released before its pointer is replaced, and the map window is
        // built on the new one, so the order matters.
        delete view.geoMap;
        view.geoMap = new RGeographicMap(west, east, south, north, RMapLayerSeries(), false);
        map = new RMapWindow(&view, nullptr, nullptr, view.geoMap, 20, 2, 16, 2, static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
        map->xMin = west;
        map->xMax = east;
        map->yMin = south;
        map->yMax = north;
        map->left = 0;
        // Pixel rows grow downwards while latitude grows north, so bottom is the southern edge and
        // the vertical scale is negative: latitude 30 on the default map is row 600 - 300 = 300.
        map->bottom = int(10 * (north - south));
        map->xPixelsPerUnit = 10;
        map->yPixelsPerUnit = -10;
        map->xPixelsPerCm = 100;
        map->yPixelsPerCm = 100;
        map->plotRect = QRect(0, 0, int(10 * (east - west)), int(10 * (north - south)));
        // The extra 200 pixels let tests look beyond the domain; longitude 58 falls at x 780 of
        // 800.
        pixmap = QPixmap(int(10 * (east - west)) + 200, int(10 * (north - south)) + 200);
    }

    // A gazetteer of the feature lines after a header.
    RGazetteer* gazetteer(const QStringList& features)
    {
        const QString path = dir.filePath("test.gzt");
        // Loading starts after the line holding "Feature;" and drops one more line, here the
        // units, so both must come before the data.
        writeFile(path, "Test gazetteer\nName;Type;Count;Lon;Lat;Feature;\n(units)\n" + features.join('\n').toUtf8()
                            + "\n");
        auto* made = new RGazetteer(map, path, stSquare, 1, 0.9, -1);
        // The map window finds the gazetteer through the view when it paints or answers the
        // pointer.
        view.gazetteer = made;
        return made;
    }
    QPoint pixel(double lon, double lat) const { return map->pixelPoint(lon, lat); }
    // The drawing of the gazetteer on a white picture.
    QImage drawn(RGazetteer* g)
    {
        QImage image(pixmap.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Drawing also records the marks, so some tests call this for that effect and ignore the
        // picture.
        g->draw(&painter, nullptr, map);
        painter.end();
        return image;
    }
    bool inked(const QImage& image, QPoint p) const { return image.pixel(p) != QColor(Qt::white).rgb(); }

    QTemporaryDir dir;
    RView view;
    RMapWindow* map = nullptr;
    QPixmap pixmap;
};

QString groupLine(const char* name, const std::vector<QPointF>& points)
{
    QString line = QStringLiteral("%1;t;%2").arg(name).arg(points.size());
    for (const QPointF& p : points)
        line += QStringLiteral(";%1;%2").arg(p.x()).arg(p.y());
    return line;
}

} // namespace

TEST(RGazetteerItem, FeatureLinesGiveTheirNamesAndPointGroups)
{
    // After name and type come groups, each a count followed by that many longitude and latitude
    // pairs: Two has one point, then two. A count of 0 takes up just its own field, so in Bad the
    // x is passed over and the next field, 1, is the count for (3, 4). The line with four fields
    // is too short for a single point, and even its name stays empty.
    const struct
    {
        const char* line;
        const char* name;
        const char* type;
        // The pieces' points in order, longitudes in 0..360.
        std::vector<std::vector<QPointF>> pieces;
    } cases[] = {
        {"Cape Verde;cape;1;-23.5;15", "Cape Verde", "cape", {{{336.5, 15}}}},
        {"A;b;1;10", "", "", {}},
        {"Two;t;1;5;6;2;7;8;9;10", "Two", "t", {{{5, 6}}, {{7, 8}, {9, 10}}}},
        // A count beyond the fields keeps the groups before it.
        {"Reef;reef;1;5;5;3;1;1;2;2", "Reef", "reef", {{{5, 5}}}},
        {"Neg;t;1;5;5;-1;1;1", "Neg", "t", {{{5, 5}}}},
        // A count near the integer limit does not wrap into the fields.
        {"Huge;t;1073741824;1;1;1;1", "Huge", "t", {}},
        // Counts that are not numbers read as 0, coordinates that are not finite numbers as 0.
        {"Bad;t;x;1;3;4", "Bad", "t", {{{3, 4}}}},
        {"Odd;t;2;nan;1;2;inf", "Odd", "t", {{{1.2e-7, 1}, {2, 0}}}},
        {"Empty;;1;2;;", "Empty", "", {{{2, 0}}}},
        // A group crossing longitude 0 is cut into its two sides at the seam.
        {"Seam;line;2;-10;0;10;0", "Seam", "line", {{{350, 0}, {360, 0}}, {{0, 0}, {10, 0}}}},
    };
    for (const auto& c : cases) {
        // In Huge the count is 2 to the power 30; doubled for the coordinate pairs, it no longer
        // fits a signed 32-bit integer.
        const RGazetteerItem item(QString::fromUtf8(c.line));
        EXPECT_EQ(item.name, c.name) << c.line;
        EXPECT_EQ(item.type, c.type) << c.line;
        ASSERT_EQ(item.polygons.size(), int(c.pieces.size())) << c.line;
        for (int k = 0; k < item.polygons.size(); ++k) {
            const QPolygonF& piece = item.polygons.at(k);
            ASSERT_EQ(piece.size(), int(c.pieces[size_t(k)].size())) << c.line << " piece " << k;
            for (int i = 0; i < piece.size(); ++i) {
                // The Odd line expects 1.2e-7 where the longitude reads as 0, and a tolerance of
                // 1e-8 is fine enough to tell the two apart.
                EXPECT_NEAR(piece.at(i).x(), c.pieces[size_t(k)][size_t(i)].x(), 1e-8) << c.line;
                EXPECT_NEAR(piece.at(i).y(), c.pieces[size_t(k)][size_t(i)].y(), 1e-9) << c.line;
            }
        }
        EXPECT_FALSE(item.drawn);
    }
}

TEST(RGazetteerItem, FiltersMatchNamePartsAndWholeTypes)
{
    const RGazetteerItem item(QStringLiteral("Mid-Atlantic Ridge;ridge;1;330;0"));
    // Both filters must match, and an empty one lets everything through. The name filter may match
    // anywhere in the name, the type filter must equal the whole type, and both mind upper and
    // lower case.
    const struct
    {
        const char* names;
        const char* types;
        bool valid;
    } cases[] = {
        {"", "", true},   {"Atlantic", "", true}, {"atlantic", "", false},
        {"", "ridge", true}, {"", "ridg", false}, {"Ridge", "ridge", true}, {"Ridge", "Ridge", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(item.isValid(c.names, c.types), c.valid) << c.names << " / " << c.types;
}

TEST(RGazetteer, LoadingSkipsTheHeaderAndDropsNamelessFeatures)
{
    QTemporaryDir dir;
    // Without a "Feature;" line nothing is loaded. In the second case the line after the header,
    // the nameless line and the line with two fields are dropped, which leaves A and B.
    const struct
    {
        const char* content;
        QStringList names;
    } cases[] = {
        {"no header line at all\nA;t;1;1;1\nB;t;1;2;2\n", {}},
        {"Title\r\nName;Type;Feature;\r\nskipped;t;1;1;1\r\nA;t;1;1;1\r\n;t;1;2;2\r\nshort;line\r\nB;u;1;3;3\r\n",
         {"A", "B"}},
        {"Feature;\nskipped;t;1;1;1\nÅland;island;1;20;60\n", {QString::fromUtf8("Åland")}},
        {"Feature;", {}},
    };
    Scene scene;
    for (const auto& c : cases) {
        const QString path = dir.filePath("g.gzt");
        writeFile(path, c.content);
        RGazetteer g(scene.map, path, stSquare, 6, 0.9, 12);
        QStringList names;
        for (int i = 0; i < g.size(); ++i)
            names << g.itemAt(i)->name;
        EXPECT_EQ(names, c.names) << c.content;
        EXPECT_EQ(g.isEmpty(), c.names.isEmpty());
        EXPECT_EQ(g.fileName, path);
        EXPECT_EQ(g.itemAt(-1), nullptr);
        EXPECT_EQ(g.itemAt(g.size()), nullptr);
        // Loading again clears the filters.
        g.setAttributes("A", "t", stDot, 3, 0.5);
        EXPECT_EQ(g.load(path), c.names.size());
        QString file, names2, types;
        SymbolType symbol;
        int color = 0;
        double size = 0;
        g.attributes(file, names2, types, symbol, color, size);
        EXPECT_EQ(file, path);
        EXPECT_TRUE(names2.isEmpty());
        EXPECT_TRUE(types.isEmpty());
        EXPECT_EQ(symbol, stDot);
        EXPECT_EQ(color, 3);
        EXPECT_EQ(size, 0.5);
    }
    // A file that does not exist gives an empty gazetteer whose flags and defaults are still set.
    RGazetteer missing(scene.map, dir.filePath("none.gzt"), stSquare, 6, 0.9, -1);
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(missing.objType, otGazetteer);
    EXPECT_TRUE(missing.postData);
    EXPECT_TRUE(missing.clipping);
    EXPECT_FALSE(missing.dragging);
    EXPECT_EQ(missing.window, static_cast<RWindow*>(scene.map));
    EXPECT_EQ(missing.currentItem(), -1);
    // This starting point is far from the whole map, so the first pointer position does not pass
    // for one close to the last query.
    EXPECT_EQ(missing.lastQuery, QPoint(-100000, -100000));
    // A size of -1 stands for one derived from the window's default and not below 10; a positive
    // size such as 7.5 is taken as it is.
    EXPECT_EQ(missing.fontSize, std::max(10.0, 0.9 * scene.map->defaultFontSize() + 1));
    EXPECT_EQ(RGazetteer(scene.map, dir.filePath("none.gzt"), stSquare, 6, 0.9, 7.5).fontSize, 7.5);
    EXPECT_EQ(missing.createClone(scene.map), nullptr);
    EXPECT_EQ(missing.createCopy(scene.map), nullptr);
    EXPECT_FALSE(missing.translate(5, 5, scene.map));
}

TEST(RGazetteer, SinglePointsAreFullSquaresAndGroupsHalfSquaresJoinedByLines)
{
    Scene scene;
    // Single sits at pixel (200, 300) and Pair runs level from (300, 500) to (400, 500). Each
    // point leaves its own mark, so item 1 appears twice in markItem.
    RGazetteer* g = scene.gazetteer({"Single;t;1;0;30", groupLine("Pair", {{10, 10}, {20, 10}})});
    ASSERT_EQ(g->size(), 2);
    const QImage image = scene.drawn(g);
    EXPECT_EQ(g->markerSide(), 9);

    // Side 9 from offset 4; the one-pixel outline adds the far edge.
    const QPoint single = scene.pixel(0, 30);
    EXPECT_EQ(single, QPoint(200, 300));
    for (const QPoint& d : {QPoint(-4, -4), QPoint(4, 4), QPoint(5, 5), QPoint(-4, 5)})
        EXPECT_TRUE(scene.inked(image, single + d)) << d.x() << "," << d.y();
    for (const QPoint& d : {QPoint(-5, 0), QPoint(0, -5), QPoint(6, 0), QPoint(0, 6)})
        EXPECT_FALSE(scene.inked(image, single + d)) << d.x() << "," << d.y();

    // Half side 4 from offset 2, and a line two pixels wide between the points.
    const QPoint a = scene.pixel(10, 10);
    EXPECT_TRUE(scene.inked(image, a + QPoint(-2, -2)));
    EXPECT_FALSE(scene.inked(image, a + QPoint(-3, 0)));
    EXPECT_FALSE(scene.inked(image, a + QPoint(0, -3)));
    const QPoint middle = (a + scene.pixel(20, 10)) / 2;
    EXPECT_TRUE(scene.inked(image, middle));
    EXPECT_FALSE(scene.inked(image, middle + QPoint(0, -3)));
    EXPECT_FALSE(scene.inked(image, middle + QPoint(0, 3)));
    EXPECT_EQ(image.pixel(middle), scene.map->colorScale.colorf(1).rgb());

    EXPECT_EQ(g->markX, QVector<int>({200, 300, 400}));
    EXPECT_EQ(g->markY, QVector<int>({300, 500, 500}));
    EXPECT_EQ(g->markItem, QVector<int>({0, 1, 1}));
    EXPECT_TRUE(g->itemAt(0)->drawn);
    // The marks' extent widened by 0.05 cm (5 pixels) and kept inside the plot.
    EXPECT_EQ(g->RGObject::boundingRect, QRect(QPoint(195, 295), QPoint(404, 504)));
}

TEST(RGazetteer, LinesAreCutAtTheDomainAndOutsidePointsLeaveNoMark)
{
    // The domain ends at longitude 40, pixel x 600. Marks stand for the feature's own points
    // inside it, not for the cut ends. The far north-east line climbs 6 degrees over 65, so it
    // meets longitude 40 at latitude 55.46 and would reach latitude 60 only near longitude 89. The
    // way back in from (60, 30) to (30, 40) passes longitude 39 at latitude 37.
    const struct
    {
        const char* name;
        std::vector<QPointF> points;
        int marks;
        // Pixels on the line, and pixels beyond the domain that stay blank.
        std::vector<QPointF> onLine;
        std::vector<QPointF> blank;
    } cases[] = {
        {"leaving east", {{30, 30}, {60, 30}}, 1, {{39.8, 30}}, {{41, 30}, {45, 30}}},
        {"coming from the east", {{60, 20}, {30, 20}}, 1, {{39.8, 20}, {35, 20}}, {{41, 20}}},
        {"out and back in", {{30, 30}, {60, 30}, {30, 40}}, 2, {{39.8, 30}, {39, 37}, {35, 38.35}}, {{45, 30}, {45, 35}}},
        // Leaving through the east side on the way to a point far north-east: cut at the east side,
        // not where the line would meet the northern limit beyond it.
        {"far north-east", {{35, 55}, {100, 61}}, 1, {{37.5, 55.23}}, {{50, 56.39}, {58, 57.13}}},
        {"wholly outside", {{50, 10}, {60, 20}}, 0, {}, {{55, 15}}},
    };
    for (const auto& c : cases) {
        Scene scene;
        RGazetteer* g = scene.gazetteer({groupLine("L", c.points)});
        const QImage image = scene.drawn(g);
        EXPECT_EQ(g->markX.size(), c.marks) << c.name;
        EXPECT_EQ(g->itemAt(0)->drawn, c.marks > 0) << c.name;
        for (const QPointF& p : c.onLine)
            EXPECT_TRUE(scene.inked(image, scene.pixel(p.x(), p.y()))) << c.name << " " << p.x() << "," << p.y();
        for (const QPointF& p : c.blank)
            EXPECT_FALSE(scene.inked(image, scene.pixel(p.x(), p.y()))) << c.name << " " << p.x() << "," << p.y();
    }
}

TEST(RGazetteer, MapsReachingWestOfZeroAlsoShowFeaturesAWholeTurnWest)
{
    // A stored longitude of 350 has to be shown at 350 - 360 = -10 on a map that starts at -20,
    // which is pixel x 100. A map from 0 to 60 has room for neither position. In Seam both pieces
    // touch longitude 0, hence 200 twice.
    const struct
    {
        double west;
        double east;
        const char* line;
        std::vector<int> markX;
    } cases[] = {
        {-20, 40, "East;t;1;350;30", {100}},
        {0, 60, "East;t;1;350;30", {}},
        {-20, 40, "Near;t;1;10;30", {300}},
        // A line over the seam: its western piece shows at -10..0, its eastern one at 0..10.
        {-20, 40, "Seam;t;2;-10;30;10;30", {100, 200, 200, 300}},
    };
    for (const auto& c : cases) {
        Scene scene(c.west, c.east, 0, 60);
        RGazetteer* g = scene.gazetteer({c.line});
        scene.drawn(g);
        EXPECT_EQ(std::vector<int>(g->markX.begin(), g->markX.end()), c.markX) << c.line << " on " << c.west;
    }
}

TEST(RGazetteer, TheNearestMarkIsFoundWithinALimitThatShrinksWithTheMarks)
{
    // Distances are compared squared. With 3 marks 816 squared is 665,856 and passes, while 817
    // squared is 667,489 and fails. With one mark 1414 squared is 1,999,396, just under 2,000,000.
    // With ten, 22 squared is 484 and 23 squared is 529, either side of 500. At x 45 marks 4 and 5
    // are equally far and the earlier one wins.
    const struct
    {
        int markCount;
        QPoint query;
        int expected;
    } cases[] = {
        // Marks at x = 0, 10, 20, ... on y = 300; the limit is 2,000,000 / 3 squared pixels.
        {3, QPoint(-600, 300), 0},
        {3, QPoint(-816, 300), 0},
        {3, QPoint(-817, 300), -1},
        {1, QPoint(1414, 300), 0},
        {1, QPoint(1415, 300), -1},
        // From ten marks on, 500 (about 22 pixels).
        {10, QPoint(90, 322), 9},
        {10, QPoint(90, 323), -1},
        {10, QPoint(45, 300), 4},
        {0, QPoint(0, 300), -1},
    };
    for (const auto& c : cases) {
        Scene scene;
        QStringList lines;
        for (int i = 0; i < c.markCount; ++i)
            lines << QStringLiteral("P%1;t;1;%2;30").arg(i).arg(-20 + i);
        // A feature off the map keeps the gazetteer filled while leaving no mark.
        if (lines.isEmpty())
            lines << "Away;t;1;100;30";
        RGazetteer* g = scene.gazetteer(lines);
        scene.drawn(g);
        ASSERT_EQ(g->markX.size(), c.markCount);
        EXPECT_EQ(g->nearestItem(c.query), c.expected) << c.markCount << " marks, " << c.query.x() << ","
                                                       << c.query.y();
        // The query is remembered even when no mark is near enough.
        EXPECT_EQ(g->lastQuery, c.query);
    }
}

TEST(RGazetteer, BoundingRectOfAFeatureSummarisesItsMarks)
{
    Scene scene;
    RGazetteer* g = scene.gazetteer({groupLine("Three", {{-19.95, 10}, {-19.5, 20}, {-19.75, 15}}),
                                     "Away;t;1;100;30", "Single;t;1;0;30"});
    scene.drawn(g);
    // The last four values are the smallest x and y, then the largest x and y: 0, 400, 5, 500 for
    // item 0. A single mark gives its own position three times. A feature without marks and an
    // index past the end both return 0.
    const struct
    {
        int item;
        int count;
        int values[6];
    } cases[] = {
        // x 0, 5, 2 (truncated from -19.95 etc.), y 500, 400, 450.
        {0, 3, {2, 450, 0, 400, 5, 500}},
        {1, 0, {0, 0, 0, 0, 0, 0}},
        {2, 1, {200, 300, 200, 300, 200, 300}},
        {7, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that the values are set to 0 when there are no marks.
        int v[6] = {-1, -1, -1, -1, -1, -1};
        EXPECT_EQ(g->boundingRect(c.item, v[0], v[1], v[2], v[3], v[4], v[5]), c.count) << c.item;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(v[k], c.values[k]) << c.item << " value " << k;
    }
}

TEST(RGazetteer, FiltersChooseWhatIsDrawnAndWhatCanBeCurrent)
{
    Scene scene;
    RGazetteer* g = scene.gazetteer({"North Cape;cape;1;0;30", "Cape Town;cape;1;10;30", "North Sea;sea;1;20;30"});
    // Item 0 alone passes both filters: Cape Town lacks "North" and North Sea has another type.
    g->setAttributes("North", "cape", stSquare, 2, 0.9);
    scene.drawn(g);
    EXPECT_EQ(g->markItem, QVector<int>({0}));
    EXPECT_FALSE(g->itemAt(2)->drawn);
    // A null painter changes the current item without drawing. An index that is refused leaves
    // nothing current, so asking for 5 below also loses the 0 chosen before.
    EXPECT_FALSE(g->setCurrentItem(1, nullptr));
    EXPECT_EQ(g->currentItem(), -1);
    EXPECT_TRUE(g->setCurrentItem(0, nullptr));
    EXPECT_EQ(g->currentItem(), 0);
    EXPECT_FALSE(g->setCurrentItem(5, nullptr));
    EXPECT_EQ(g->currentItem(), -1);
}

TEST(RGazetteer, TheCurrentFeatureIsRedUntilAnotherIsChosen)
{
    Scene scene;
    RGazetteer* g = scene.gazetteer({"A;t;1;0;30", "B;t;1;10;30"});
    // The piece captured here is what later covers an old highlight, so this has to come first.
    g->capture(&scene.pixmap, scene.map);
    QImage canvas(scene.pixmap.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    const QRgb red = QColor(Qt::red).rgb();
    {
        // Each painter has its own block because a QImage takes one active painter at a time, and
        // so that drawing is finished before pixels are read.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, true);
        EXPECT_TRUE(g->setCurrentItem(1, &painter));
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    }
    EXPECT_EQ(canvas.pixel(scene.pixel(10, 30)), red);
    EXPECT_NE(canvas.pixel(scene.pixel(0, 30)), red);
    // Highlighting records no marks.
    EXPECT_EQ(g->markItem, QVector<int>({0, 1}));
    {
        QPainter painter(&canvas);
        EXPECT_TRUE(g->setCurrentItem(0, &painter));
    }
    EXPECT_EQ(canvas.pixel(scene.pixel(0, 30)), red);
    // The gazetteer's own pieces cover the old highlight again.
    EXPECT_EQ(canvas.pixel(scene.pixel(10, 30)), scene.map->colorScale.colorf(1).rgb());
    {
        QPainter painter(&canvas);
        // Asking for -1 gives false, since nothing is current afterwards, yet the old highlight is
        // still covered.
        EXPECT_FALSE(g->setCurrentItem(-1, &painter));
    }
    EXPECT_EQ(canvas.pixel(scene.pixel(0, 30)), scene.map->colorScale.colorf(1).rgb());
}

TEST(RGazetteer, CaptureKeepsOnePickablePieceAndClearForgetsTheMarks)
{
    Scene scene;
    RGazetteer* g = scene.gazetteer({"A;t;1;0;30", "B;t;1;10;40"});
    g->capture(&scene.pixmap, scene.map);
    ASSERT_EQ(g->pieces.size(), 1);
    ASSERT_EQ(g->pickPolygons.size(), 1);
    // The marks span 200 to 300 both ways. Widened by 5 the pick area runs from 195 to 305, and
    // the piece takes 2 more pixels on each side.
    EXPECT_EQ(g->pieces.first().rect(), QRect(QPoint(193, 193), QPoint(307, 307)));
    EXPECT_EQ(g->pickPolygons.first().boundingRect(), QRect(QPoint(195, 195), QPoint(305, 305)));
    g->capture(&scene.pixmap, scene.map);
    EXPECT_EQ(g->pieces.size(), 1);

    QImage canvas(scene.pixmap.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        // The piece is already held, so painting needs neither pixmap nor window.
        g->paint(&painter, nullptr, nullptr);
        g->clear(&painter);
    }
    EXPECT_TRUE(g->markX.isEmpty());
    EXPECT_TRUE(g->markY.isEmpty());
    EXPECT_TRUE(g->markItem.isEmpty());
    EXPECT_EQ(g->nearestItem(QPoint(200, 300)), -1);
    // The pieces stay for the next paint.
    EXPECT_EQ(g->pieces.size(), 1);

    // Nothing on the map: an empty rectangle and no piece.
    Scene empty;
    RGazetteer* away = empty.gazetteer({"Away;t;1;100;30"});
    away->capture(&empty.pixmap, empty.map);
    EXPECT_EQ(away->RGObject::boundingRect, QRect(QPoint(0, 0), QPoint(0, 0)));
    int v[6];
    EXPECT_EQ(away->boundingRect(0, v[0], v[1], v[2], v[3], v[4], v[5]), 0);
}

TEST(RGazetteer, TheMapWindowPaintsTheViewsGazetteerAndNamesTheFeatureUnderThePointer)
{
    Scene scene;
    QImage canvas(scene.pixmap.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QString name = "old";
    {
        QPainter painter(&canvas);
        // The view has no gazetteer yet; the pointer query then returns false but still empties
        // the name.
        scene.map->paintGazetteer(&painter, &scene.pixmap);
        EXPECT_FALSE(scene.map->gazetteerPointer(QPoint(200, 300), &painter, name));
    }
    EXPECT_TRUE(name.isEmpty());

    // Azores lies west of -20 and Faroe north of 60, so Madeira, item 1, leaves the one mark and
    // the search reaches about 1414 pixels.
    RGazetteer* g = scene.gazetteer({"Azores;island;1;-28;38", "Madeira;island;1;-17;32.7", "Faroe;island;1;-7;62"});
    {
        QPainter painter(&canvas);
        scene.map->paintGazetteer(&painter, &scene.pixmap);
    }
    ASSERT_EQ(g->pieces.size(), 1);
    EXPECT_TRUE(g->painted);
    const QPoint madeira = scene.pixel(-17, 32.7);
    EXPECT_EQ(canvas.pixel(madeira), scene.map->colorScale.colorf(1).rgb());

    // The rows build on each other. The second is 2 + 1 = 3 pixels from the first and is skipped,
    // which empties the name but keeps Madeira current. The third is 0 + 5 = 5 away and is asked.
    // The fourth is some 1470 pixels from the mark, beyond the limit, so it clears the current
    // item.
    const struct
    {
        QPoint pixel;
        bool asked;
        const char* name;
        int current;
    } moves[] = {
        {madeira + QPoint(3, 2), true, "Madeira", 1},
        // Nearer than 5 pixels (x plus y) to the last query: not asked again.
        {madeira + QPoint(5, 1), false, "", 1},
        {madeira + QPoint(3, 7), true, "Madeira", 1},
        {QPoint(1500, 273), true, "", -1},
    };
    for (const auto& m : moves) {
        QPainter painter(&canvas);
        EXPECT_EQ(scene.map->gazetteerPointer(m.pixel, &painter, name), m.asked) << m.pixel.x() << "," << m.pixel.y();
        EXPECT_EQ(name, m.name);
        EXPECT_EQ(g->currentItem(), m.current);
    }
}

TEST(RGazetteer, TypesAreCachedOnlyForTheUsersGazetteers)
{
    ScriptedWindow window;
    // The installed window supplies the user folder that typeList compares paths with, so this
    // comes before the first call.
    RMainWindowServices::install(&window);
    QTemporaryDir elsewhere;
    // The t of the skipped line is left out, cape counts once, and D and E have no type to add. F
    // is too short for a feature, yet its type counts. The list is sorted by character code,
    // capitals first, so Bay and bay both stay.
    const QByteArray content = "Feature;\nskipped;t\nA;cape;1;1;1\nB;Bay;1;1;1\nC;cape;1;1;1\nD;;1;1;1\nE\nF;bay\n";
    const QString inside = window.userDirectory() + "gazetteers/world.gzt";
    const QString outside = elsewhere.filePath("world.gzt");
    writeFile(inside, content);
    writeFile(outside, content);
    const QStringList types = {"Bay", "bay", "cape"};

    EXPECT_EQ(RGazetteer::typeList(inside), types);
    EXPECT_EQ(fileBytes(inside + ".types"), "Bay\nbay\ncape\n");
    // A fresh cache is what is read.
    QFile::remove(inside + ".types");
    // These words do not occur in the gazetteer, so getting them back proves that the cache was
    // read; its blank line is skipped.
    writeFile(inside + ".types", "cached\n\nonly\n");
    QFile cache(inside + ".types");
    ASSERT_TRUE(cache.open(QIODevice::ReadWrite));
    const QDateTime gazetteerTime = QFileInfo(inside).lastModified();
    // Times are set by hand because files written in quick succession may get equal ones.
    // setFileTime needs an open file, and ReadWrite opens it without emptying it.
    ASSERT_TRUE(cache.setFileTime(gazetteerTime.addSecs(60), QFileDevice::FileModificationTime));
    cache.close();
    EXPECT_EQ(RGazetteer::typeList(inside), QStringList({"cached", "only"}));
    // A cache older than the gazetteer is built and written anew.
    QFile gazetteer(inside);
    ASSERT_TRUE(gazetteer.open(QIODevice::ReadWrite));
    // At 120 seconds against the cache's 60, the gazetteer is now the newer file.
    ASSERT_TRUE(gazetteer.setFileTime(gazetteerTime.addSecs(120), QFileDevice::FileModificationTime));
    gazetteer.close();
    EXPECT_EQ(RGazetteer::typeList(inside), types);
    EXPECT_EQ(fileBytes(inside + ".types"), "Bay\nbay\ncape\n");

    // Elsewhere the list is built every time and nothing is written beside the file.
    EXPECT_EQ(RGazetteer::typeList(outside), types);
    EXPECT_FALSE(QFileInfo::exists(outside + ".types"));
    writeFile(outside + ".types", "planted\n");
    EXPECT_EQ(RGazetteer::typeList(outside), types);

    EXPECT_TRUE(RGazetteer::typeList(window.userDirectory() + "gazetteers/none.gzt").isEmpty());
    // A cache that cannot be written is left out; the list still comes.
    const QString blocked = window.userDirectory() + "gazetteers/blocked.gzt";
    writeFile(blocked, content);
    // A folder holding the cache's name keeps a file from being opened there.
    ASSERT_TRUE(QDir().mkpath(blocked + ".types"));
    EXPECT_EQ(RGazetteer::typeList(blocked), types);
    EXPECT_TRUE(QFileInfo(blocked + ".types").isDir());
    // The window is local to this test, so it is taken out before it is destroyed.
    RMainWindowServices::install(nullptr);
    // Without a main window there is no user folder and nothing is cached.
    QFile::remove(inside + ".types");
    EXPECT_EQ(RGazetteer::typeList(inside), types);
    EXPECT_FALSE(QFileInfo::exists(inside + ".types"));
}
