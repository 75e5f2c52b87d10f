/*
 * Checks where colour bars lie and what they draw, by running them against an image, a PostScript
 * stream or both. The PostScript text is parsed back into polygons and labels with integer
 * coordinates, so shapes, positions and label texts can be compared as numbers, while colours are
 * read from the image's pixels. A shared fixture fixes plot size, page position and colour range,
 * which lets expected extents be worked out by hand. Helpers draw one continuous or contour bar
 * per call and return the parsed result; the map, title and screen tests build their bars
 * themselves.
 */
#include "gobjects/RColorBar.h"

#include "../drawing/LabelFonts.h"
#include "../drawing/PostscriptBody.h"
#include "drawing/RWindow.h"
#include "drawing/AxisMarks.h"
#include "gobjects/RContour.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayer.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QVector>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// What the bar wrote: polygons in hundredths of a cm from the plot area's lower-left corner and
// labels at their anchors, in order.
struct PsPolygon
{
    // Absolute positions: the parser has already added up the relative steps of the path.
    QVector<QPoint> points;
    bool filled = false;
    bool stroked = false;
    int left() const { return extent(&QPoint::x, true); }
    int right() const { return extent(&QPoint::x, false); }
    int bottom() const { return extent(&QPoint::y, true); }
    int top() const { return extent(&QPoint::y, false); }
    // Folds one coordinate over the points, chosen by pointer to member so that x and y share the
    // loop. The polygon must hold at least one point, because the search starts from the first;
    // callers therefore test the point count before asking for an extent.
    int extent(int (QPoint::*coordinate)() const, bool lowest) const
    {
        int v = (points.first().*coordinate)();
        for (const QPoint& p : points)
            v = lowest ? std::min(v, (p.*coordinate)()) : std::max(v, (p.*coordinate)());
        return v;
    }
};

// The defaults -1 and 0 stay in place when no alignment and size line came before the text, so a
// label drawn without them fails the comparisons.
struct PsLabel
{
    QString text;
    QPoint anchor;
    int alignment = -1;
    double size = 0;
};

struct PsBar
{
    QList<PsPolygon> polygons;
    QList<PsLabel> labels;
    QStringList objects;
    QByteArray body;

    // Shapes are told apart by their point count, closing copy included: 5 for the rectangles of
    // segments, bands and boxes, 4 for the end triangles.
    QList<PsPolygon> filled(int pointCount) const
    {
        QList<PsPolygon> list;
        for (const PsPolygon& p : polygons) {
            if (p.filled && p.points.size() == pointCount)
                list.append(p);
        }
        return list;
    }
    // Returns the first label with exactly this text, or null. The pointer leads into the labels
    // list, so it holds only while this bar lives and its list is unchanged.
    const PsLabel* label(const QString& text) const
    {
        for (const PsLabel& l : labels) {
            if (l.text == text)
                return &l;
        }
        return nullptr;
    }
};

// Reads the stream line by line as a small state machine. "np" opens a polygon, "M" adds an
// absolute point, "R" a point relative to the last one, and "Fill" and "stroke" mark the newest
// polygon. So "1000 0 M" and then "100 0 R" give the points (1000, 0) and (1100, 0). Label parts
// gather in a pending record until the line that places the text.
PsBar parsed(const QByteArray& body)
{
    PsBar bar;
    bar.body = body;
    PsLabel pending;
    for (const QByteArray& raw : body.split('\n')) {
        const QByteArray line = raw.trimmed();
        const QList<QByteArray> words = line.split(' ');
        // An opening mark such as "%<ColorBar>" has 11 characters; dropping the first two and the
        // last leaves the 8 of the name. Closing marks are passed over, so an object is listed
        // once.
        if (line.startsWith("%<") && !line.startsWith("%</"))
            bar.objects.append(QString::fromLatin1(line.mid(2, line.size() - 3)));
        else if (line == "np")
            bar.polygons.append(PsPolygon());
        else if (line.endsWith(" M") && !bar.polygons.isEmpty())
            bar.polygons.last().points.append(QPoint(words[0].toInt(), words[1].toInt()));
        else if (line.endsWith(" R") && !bar.polygons.isEmpty() && !bar.polygons.last().points.isEmpty())
            bar.polygons.last().points.append(bar.polygons.last().points.last()
                                              + QPoint(words[0].toInt(), words[1].toInt()));
        else if (line == "Fill" && !bar.polygons.isEmpty())
            bar.polygons.last().filled = true;
        else if (line == "stroke" && !bar.polygons.isEmpty())
            bar.polygons.last().stroked = true;
        else if (line.startsWith("/lorg ")) {
            // Runs of blanks are collapsed first, since the fields are picked by position: the
            // second is the alignment, the fourth the font size.
            const QList<QByteArray> parts = line.simplified().split(' ');
            pending.alignment = parts[1].toInt();
            pending.size = parts[3].toDouble();
        } else if (line.startsWith('(') && line.endsWith(')'))
            pending.text = QString::fromLatin1(line.mid(1, line.size() - 2));
        else if (line.endsWith(" rotatedText")) {
            // This line completes a label. The pending record is cleared afterwards so that the
            // next label cannot inherit its text, alignment or size.
            pending.anchor = QPoint(words[1].toInt(), words[2].toInt());
            bar.labels.append(pending);
            pending = PsLabel();
        }
    }
    return bar;
}

// A 10 x 8 cm plot at (3, 4) cm on the page, colour range 0..50.
struct BarWindow
{
    // The constructor hands the window the image's address, so the image is declared ahead of the
    // window: members are initialised in declaration order and destroyed in reverse.
    BarWindow() : image(900, 700, QImage::Format_ARGB32), window(nullptr, 0, 1, 10, 3, 0, 1, 8, 4, &image)
    {
        labelRenderer();
        // A new QImage of a given size holds undefined pixels until it is filled.
        image.fill(Qt::white);
        window.colorScale.setZRange(0, 50);
    }
    // Takes page centimetres, goes through the plot's coordinates to pixels and reads the colour
    // there. Painting must be done before the call.
    QRgb pixel(double cmX, double cmY) const
    {
        return image.pixel(window.pixelX(window.projectedFromPageX(cmX)),
                           window.pixelY(window.projectedFromPageY(cmY)));
    }
    QRgb zColor(double z) const { return window.colorScale.zColorf(z).rgb(); }

    QImage image;
    RWindow window;
};

// Continuous bar 8 cm long and 1 cm thick right of the plot: PostScript x 1000..1100, y 0..800.
PsBar continuousBar(BarWindow& w, double ticSpacing, double fontSize = 10, bool horizontal = false,
                    double length = 8)
{
    // The plot's corner at (3, 4) cm is the PostScript origin, so x = 13 cm becomes 1000 and y = 4
    // cm becomes 0. The horizontal bar starts at (3, 2) cm, which is (0, -200), and extends along
    // x.
    RColorBar bar(&w.window, horizontal ? 2 : 1, horizontal ? 3 : 13, horizontal ? 2 : 4, length, 1);
    PostscriptBody document;
    QPainter painter(&w.image);
    bar.draw(&painter, &document.ps, fontSize, 0, ticSpacing);
    painter.end();
    return parsed(document.body());
}

// Uses the same place and size as the vertical continuous bar, so the same extents of 0 to 800
// along the bar apply; the level map takes the place of the tic spacing.
PsBar contourBar(BarWindow& w, QMap<double, RContourSpec>* specs)
{
    RColorBar bar(&w.window, 1, 13, 4, 8, 1);
    PostscriptBody document;
    QPainter painter(&w.image);
    bar.draw(&painter, &document.ps, specs, 10, 0);
    painter.end();
    return parsed(document.body());
}

// Sets nothing but the fill colour; the rest of the spec keeps its defaults. A value of -1 means
// the level is not filled, and -2 takes the colour from the scale.
RContourSpec filled(double fill)
{
    RContourSpec spec;
    spec.fillColor = fill;
    return spec;
}

} // namespace

TEST(RColorBar, GeometryFollowsThePositionKind)
{
    QImage image(900, 700, QImage::Format_ARGB32);
    // Two plot widths are needed because the bar's thickness depends on the width: 0.6 cm at 20 cm
    // and 0.35 cm at 10 cm.
    for (const double xl : {20.0, 10.0}) {
        RWindow window(nullptr, 0, 1, xl, 3, 0, 1, 8, 4, &image);
        window.setBoundingRect(false);
        const double t = xl == 20 ? 0.6 : 0.35;
        const double pixel = 1 / window.xPixelsPerCm;
        // For the 10 cm plot, kind 2 starts at x = 3 + 1 = 4 cm and y = 4 - 0.35 = 3.65 cm with a
        // length of 8 cm; kind 4 lies on the plot's top edge at 4 + 8 = 12 cm and is 10 - 2 = 8 cm
        // long. Kind 1 keeps a gap of one default font size, converted from points at 28.35 to the
        // centimetre.
        struct
        {
            int kind;
            RColorBar::Orientation orientation;
            double x, y, length;
        } cases[] = {
            {1, RColorBar::Vertical, 3 + xl + window.defaultFontSize() / 28.35, 4, 8},
            {2, RColorBar::Horizontal, 3 + 0.1 * xl, 4 - t, 0.8 * xl},
            {3, RColorBar::Vertical, 0, 4, 8},
            {4, RColorBar::Horizontal, 4, 12, xl - 2},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "width " << xl << " kind " << c.kind);
            const RColorBar bar(&window, c.kind, false);
            RColorBar::Orientation o;
            double x, y, length, thickness;
            bar.geometry(o, x, y, length, thickness);
            EXPECT_EQ(o, c.orientation);
            // The position may be off by one pixel, with a little slack for floating-point error,
            // whereas length and thickness below must agree as doubles.
            EXPECT_NEAR(x, c.x, 1.01 * pixel);
            EXPECT_NEAR(y, c.y, 1.01 * pixel);
            EXPECT_DOUBLE_EQ(length, c.length);
            EXPECT_DOUBLE_EQ(thickness, t);
        }
        // A kind outside 1 to 4 gives a bar of length 0 instead of a position.
        EXPECT_EQ(RColorBar(&window, 5, false).length, 0);
    }

    QImage page(900, 700, QImage::Format_ARGB32);
    RWindow window(nullptr, 0, 1, 10, 3, 0, 1, 8, 4, &page);
    for (int kind : {1, 2, 3, 4}) {
        // With the position given outright, the kind still decides the orientation: even kinds are
        // horizontal.
        RColorBar bar(&window, kind, 1, 2, 3, 0.5);
        EXPECT_EQ(bar.orientation, kind % 2 == 0 ? RColorBar::Horizontal : RColorBar::Vertical) << kind;
        EXPECT_FALSE(bar.titleFlag);
        // Replaces all five values, orientation included, so a bar of an even kind turns vertical.
        // They come back unchanged, which is why exact comparison is right here.
        bar.setGeometry(RColorBar::Vertical, 5, 6, 7, 0.8);
        RColorBar::Orientation o;
        double x, y, length, thickness;
        bar.geometry(o, x, y, length, thickness);
        EXPECT_TRUE(o == RColorBar::Vertical && x == 5 && y == 6 && length == 7 && thickness == 0.8);
    }
}

TEST(RColorBar, ContinuousBarHasSegmentsEndTrianglesOutlineAndTics)
{
    BarWindow w;
    const PsBar bar = continuousBar(w, 10);
    EXPECT_EQ(bar.objects.first(), "ColorBar");

    const QList<PsPolygon> segments = bar.filled(5);
    ASSERT_EQ(segments.size(), RColorBar::segmentCount);
    // Together the first and last segment show that the row fills the bar from end to end without
    // running past it.
    EXPECT_EQ(segments.first().bottom(), 0);
    EXPECT_EQ(segments.last().top(), 800);
    for (const PsPolygon& s : segments)
        ASSERT_TRUE(s.left() == 1000 && s.right() == 1100);

    // Triangles 3 segment lengths beyond both ends, filled and not stroked.
    const QList<PsPolygon> triangles = bar.filled(4);
    ASSERT_EQ(triangles.size(), 2);
    // With 199 segments one is 800 / 199, about 4.02 units long, so three of them reach about 12
    // units beyond each end.
    EXPECT_NEAR(triangles[0].bottom(), -12, 1);
    EXPECT_NEAR(triangles[1].top(), 812, 1);
    EXPECT_FALSE(triangles[0].stroked || triangles[1].stroked);
    // The outline is the path with seven points: six corners, which fit the bar's four and the two
    // triangle tips, and the copy that closes it.
    const auto outline = std::find_if(bar.polygons.cbegin(), bar.polygons.cend(),
                                      [](const PsPolygon& p) { return p.points.size() == 7; });
    // Stops the test before the iterator is used, as the end iterator must not be dereferenced.
    ASSERT_NE(outline, bar.polygons.cend());
    EXPECT_TRUE(outline->stroked && !outline->filled);
    EXPECT_EQ(outline->points.first(), outline->points.last());

    // Every tic value 0..50 gets two marks 0.2 thick from both sides and a label beside the bar;
    // the one at zmax lies at the far end.
    for (int v = 0; v <= 50; v += 10) {
        SCOPED_TRACE(v);
        // The range of 50 is spread over 800 units, hence 16 units for each unit of z; the tic at
        // 30 lies at 480.
        const int along = 16 * v;
        int marks = 0;
        for (const PsPolygon& p : bar.polygons) {
            // The point count is tested first, so the extents are never taken of an empty path. A
            // mark is level, 20 units wide and touches either edge of the bar, at 1000 or at 1100.
            if (p.points.size() == 2 && p.stroked && std::abs(p.bottom() - along) <= 1 && p.top() == p.bottom()
                && (p.left() == 1000 || p.right() == 1100) && p.right() - p.left() == 20)
                ++marks;
        }
        EXPECT_EQ(marks, 2);
        const PsLabel* label = bar.label(QString::number(v));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->alignment, 8);
        // The label starts 0.1 of the thickness right of the edge: 1100 + 10.
        EXPECT_EQ(label->anchor.x(), 1110);
        EXPECT_NEAR(label->anchor.y(), along, 1);
        // Tic labels are drawn at 0.9 of the font size passed in, here 10.
        EXPECT_DOUBLE_EQ(label->size, 9.0);
    }
    // Six labels for 0, 10, 20, 30, 40 and 50, and no further one beyond the range.
    EXPECT_EQ(bar.labels.size(), 6);

    // On screen segment i takes the scale's colour of zmin + i / 199 of the range.
    // A segment is little more than a pixel high: a neighbour's colour may show.
    for (int i : {1, 100, 197}) {
        // Samples the middle of the segment, across and along. For i = 100 and 199 segments this
        // is 4 + 100.5 * 8 / 199, about 8.04 cm. The chosen indexes stop one short of both ends so
        // that each has two neighbours.
        const QRgb seen = w.pixel(13.5, 4 + (i + 0.5) * 8 / RColorBar::segmentCount);
        const auto segment = [&w](int k) { return w.zColor(k * 50.0 / RColorBar::segmentCount); };
        EXPECT_TRUE(seen == segment(i - 1) || seen == segment(i) || seen == segment(i + 1)) << i;
    }
    // Guards against a bar painted in a single colour.
    EXPECT_NE(w.pixel(13.5, 4.1), w.pixel(13.5, 11.9));
}

TEST(RColorBar, LabelsAreShortestGeneralNumbersOfAtLeastMinimalSize)
{
    struct
    {
        // The label size is 0.9 of the font size but not below 5.5: 4 would give 3.6 and is raised
        // to 5.5, while 20 gives 18.
        double zMin, zMax, spacing, fontSize;
        QStringList labels;
        double size;
    } cases[] = {
        {0, 0.3, 0.1, 4, {"0", "0.1", "0.2", "0.3"}, 5.5},
        {-2e-5, 2e-5, 1e-5, 20, {"-2e-05", "-1e-05", "0", "1e-05", "2e-05"}, 18},
        {1234500, 1234600, 50, 10, {"1.2345e+06", "1.23455e+06", "1.2346e+06"}, 9},
    };
    for (const auto& c : cases) {
        BarWindow w;
        // Replaces the fixture's range and has to come before the bar is drawn.
        w.window.colorScale.setZRange(c.zMin, c.zMax);
        const PsBar bar = continuousBar(w, c.spacing, c.fontSize);
        QStringList texts;
        for (const PsLabel& l : bar.labels) {
            texts << l.text;
            EXPECT_DOUBLE_EQ(l.size, c.size);
        }
        EXPECT_EQ(texts, c.labels);
        // The last tic, however it rounds, is marked at the far end.
        int farMarks = 0;
        // In doubles 0.3 / 0.1 is slightly less than 3, so a count of tics that merely truncates
        // would lose the last one. Two marks are expected, one from each side.
        for (const PsPolygon& p : bar.polygons)
            farMarks += p.points.size() == 2 && std::abs(p.bottom() - 800) <= 1 && p.top() == p.bottom() ? 1 : 0;
        EXPECT_EQ(farMarks, 2) << c.zMax;
    }
}

TEST(RColorBar, HorizontalBarOfFewAutomaticIntervalsHalvesTheSpacing)
{
    BarWindow w;
    w.window.colorScale.setZRange(0, 40);
    double first, minor, major;
    int firstIndex, lastIndex;
    // The expected spacing is computed with the axis functions themselves, so the test follows
    // their rules instead of fixing a number.
    autoTicMarkSpacings(0, 40, 12, -1, first, minor, major, firstIndex, lastIndex);
    const double halved = adjustedSpacing(0, 40, 0.5 * major, 12, 1);
    // Both conditions must hold for the comparison to mean anything: with six or more intervals,
    // or a half that is adjusted back to the full spacing, the two bars could not differ.
    ASSERT_LT(40 / major, 6) << "the automatic spacing must give fewer than 6 intervals here";
    ASSERT_LT(halved, major) << "and its half must survive the adjustment";

    // A spacing of 1e10 leaves the choice to the bar. Length and range are equal in both calls, so
    // the orientation alone makes the difference.
    const PsBar vertical = continuousBar(w, 1e10, 10, false, 12);
    const PsBar horizontal = continuousBar(w, 1e10, 10, true, 12);
    // One label more than there are intervals. If the major spacing were 10, the vertical bar
    // would have 4 intervals and 5 labels, and a half of 5 would give 8 and 9. Rounding absorbs an
    // inexact quotient.
    EXPECT_EQ(vertical.labels.size(), int(std::lround(40 / major)) + 1);
    EXPECT_EQ(horizontal.labels.size(), int(std::lround(40 / halved)) + 1);
    for (const PsLabel& l : horizontal.labels) {
        EXPECT_EQ(l.alignment, 1);
        EXPECT_EQ(l.anchor.y(), -210) << "0.1 thickness below the bar at 2 cm, the plot starting at 4 cm";
    }
}

TEST(RColorBar, ContourClassesBandTheLevelsInRange)
{
    // Positions are 16 units per unit of z. In the second case 25 lies at 400 and 50.25 at 804,
    // slightly past zmax but still drawn, while 51 is dropped. In the third -0.25 lies at -4 and
    // -1 is dropped; the first band then runs backwards from 0 to -4.
    struct
    {
        const char* name;
        QList<QPair<double, double>> levels; // level, fill colour
        QList<QPair<int, int>> bands;        // PostScript extents along the bar, filled
        QStringList labels;
    } cases[] = {
        {"no filled level", {{10, -1}, {20, -1}}, {{0, 800}}, {}},
        {"just beyond zmax", {{25, 40}, {50.25, 60}, {51, 70}}, {{0, 400}, {400, 804}}, {"25", "50.25"}},
        {"just below zmin", {{-0.25, 40}, {-1, 50}}, {{0, -4}, {-4, 800}}, {"-0.25"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BarWindow w;
        QMap<double, RContourSpec> specs;
        // The map sorts by level, so the order in which a case lists its levels does not matter.
        for (const auto& level : c.levels)
            specs.insert(level.first, filled(level.second));
        const PsBar bar = contourBar(w, &specs);
        const QList<PsPolygon> bands = bar.filled(5);
        ASSERT_EQ(bands.size(), c.bands.size());
        for (int i = 0; i < bands.size(); ++i) {
            const int from = c.bands[i].first;
            const int to = c.bands[i].second;
            // A band may be listed from its upper to its lower end, so the two are put in order
            // before comparing.
            EXPECT_NEAR(bands[i].bottom(), std::min(from, to), 1) << i;
            EXPECT_NEAR(bands[i].top(), std::max(from, to), 1) << i;
        }
        QStringList texts;
        for (const PsLabel& l : bar.labels)
            texts << l.text;
        EXPECT_EQ(texts, c.labels);
        EXPECT_EQ(bar.objects.first(), "ColorBar");
    }

    // Without filled levels the whole bar is the colour of zmin; a level of -2 takes the scale's colour.
    BarWindow plain;
    QMap<double, RContourSpec> none {{10, filled(-1)}, {30, filled(-1)}};
    contourBar(plain, &none);
    // The bar covers 4 to 12 cm, and the levels 10 and 30 would lie at 5.6 and 8.8 cm. One sample
    // falls into each class they would bound.
    for (double cmY : {4.5, 8.0, 11.5})
        EXPECT_EQ(plain.pixel(13.5, cmY), plain.zColor(0)) << cmY;
    BarWindow scaled;
    QMap<double, RContourSpec> byValue {{25, filled(-2)}};
    contourBar(scaled, &byValue);
    // The level 25 lies at 8 cm. Below it the class takes the colour of zmin, above it the colour
    // of the level itself.
    EXPECT_EQ(scaled.pixel(13.5, 6), scaled.zColor(0));
    EXPECT_EQ(scaled.pixel(13.5, 10), scaled.zColor(25));
}

TEST(RColorBar, EmptyRangeIsWidenedBeforeDrawing)
{
    BarWindow w;
    w.window.colorScale.setZRange(5, 5);
    // Makes sure the scale accepts an empty range as it is, since otherwise the bars would have
    // nothing to widen.
    ASSERT_EQ(w.window.colorScale.zMin, w.window.colorScale.zMax);
    const PsBar continuous = continuousBar(w, 1e10);
    QMap<double, RContourSpec> specs {{5, filled(3)}};
    const PsBar classes = contourBar(w, &specs);
    for (const PsBar* bar : {&continuous, &classes}) {
        // Dividing by a range of zero would leave such words among the coordinates. Lower case
        // catches either spelling.
        EXPECT_FALSE(bar->body.toLower().contains("nan"));
        EXPECT_FALSE(bar->body.toLower().contains("inf"));
        ASSERT_FALSE(bar->labels.isEmpty());
        for (const PsPolygon& p : bar->polygons)
            EXPECT_TRUE(p.bottom() >= -20 && p.top() <= 820);
    }
    // The level in the middle of the widened range bounds a band halfway along.
    EXPECT_NEAR(classes.filled(5).first().top(), 400, 1);
}

TEST(RColorBar, MapBarBoxesTheLayersWithDepthLabels)
{
    // The box count adds up the layers of both sets and one coastline layer when there is
    // topography: 3, then 3 + 2 + 1 = 6, then 10 + 6 + 1 = 17. Labels are 0.9 * 12 = 10.8 high,
    // reduced to three quarters in the case with 17 boxes.
    struct
    {
        QStringList bathymetry;
        QStringList topography;
        int boxes;
        double labelSize;
    } cases[] = {
        {{"Backgrd", "200m", "1000m"}, {}, 3, 10.8},
        {{"Backgrd", "200m", "1000m"}, {"100m", "500m"}, 6, 10.8},
        {{"Backgrd", "100m", "200m", "500m", "1000m", "2000m", "3000m", "4000m", "5000m", "6000m"},
         {"100m", "200m", "500m", "1000m", "2000m", "3000m"},
         17,
         0.75 * 10.8},
        {{}, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boxes);
        BarWindow w;
        RGeographicMap map;
        RMapLayerSet& bathymetry = map.layerSets[RMapLayerSet::OceanBathymetry];
        RMapLayerSet& topography = map.layerSets[RMapLayerSet::LandTopography];
        RMapLayerSet& coast = map.layerSets[RMapLayerSet::Coastlines];
        // The sets are emptied so that the boxes come from the case alone.
        bathymetry.layers.clear();
        topography.layers.clear();
        coast.layers.clear();
        for (const QString& name : c.bathymetry)
            bathymetry.addLayer(RMapLayer(name));
        for (const QString& name : c.topography)
            topography.addLayer(RMapLayer(name));
        RMapLayer lined("1000m");
        lined.lineColor = 9;
        // Adding a layer whose name is already in the set does not make another box: the first
        // case still expects 3.
        if (c.bathymetry.contains("1000m"))
            bathymetry.addLayer(lined);

        RColorBar bar(&w.window, 2, 3, 2, 17, 1);
        PostscriptBody document;
        QPainter painter(&w.image);
        bar.draw(&painter, &document.ps, &map, true, 12, 0);
        painter.end();
        const PsBar drawn = parsed(document.body());
        // Without layers nothing is written, not even the object's mark, so there is no first
        // object to look at.
        if (c.boxes == 0) {
            EXPECT_TRUE(drawn.objects.isEmpty());
            continue;
        }
        EXPECT_EQ(drawn.objects.first(), "MapColorBar");
        const QList<PsPolygon> boxes = drawn.filled(5);
        ASSERT_EQ(boxes.size(), c.boxes);
        for (int k = 0; k < c.boxes; ++k) {
            // The boxes share the 1700 units equally. Integer division cuts 1700 / 3 to 566, which
            // the tolerance of 1 covers.
            EXPECT_NEAR(boxes[k].left(), k * 1700 / c.boxes, 1) << k;
            EXPECT_NEAR(boxes[k].right(), (k + 1) * 1700 / c.boxes, 1) << k;
        }
        // "Backgrd" and the added coastline "World" hold no number: no label.
        const int unnamed = 1 + (c.topography.isEmpty() ? 0 : 1);
        EXPECT_EQ(drawn.labels.size(), c.boxes - unnamed);
        for (const PsLabel& l : drawn.labels) {
            EXPECT_TRUE(l.text.endsWith(" m")) << l.text.toStdString();
            EXPECT_NEAR(l.size, c.labelSize, 0.051);
            EXPECT_EQ(l.alignment, 1);
            // The bar's lower edge is at -200, and map labels sit 0.2 of the thickness below it,
            // twice the distance used for tic labels.
            EXPECT_EQ(l.anchor.y(), -220);
        }
        EXPECT_NE(drawn.label("200 m"), nullptr);
        // Drawing changes the map: the coastline set, emptied above, holds one layer afterwards
        // when there is topography.
        EXPECT_EQ(coast.layers.size(), c.topography.isEmpty() ? 0 : 1);
        // The layer with a line colour gets a line across the bar, 0.2 thickness beyond both sides.
        int across = 0;
        // The bar covers -200 to -100, so 20 units on either side give -220 to -80.
        for (const PsPolygon& p : drawn.polygons)
            across += p.points.size() == 2 && std::abs(p.bottom() + 220) <= 1 && std::abs(p.top() + 80) <= 1 && p.left() == p.right() ? 1 : 0;
        EXPECT_EQ(across, 1);
    }
}

TEST(RColorBar, TitleSitsAboveThePlotOrBelowTheWindow)
{
    BarWindow w;
    w.window.setBoundingRect(false);
    double xMin, xMax, yMin, yMax;
    w.window.viewportDomain(xMin, xMax, yMin, yMax, false);
    // One centimetre in plot coordinates; taking the difference of two positions cancels the
    // plot's offset on the page.
    const double cm = w.window.projectedFromPageY(5) - w.window.projectedFromPageY(4);
    // The bounding rectangle is known to the pixel.
    const double pixel = cm / w.window.yPixelsPerCm;
    // For kind 1 the flag moves the title from the right end to the left. Kind 2 centres it below;
    // 0.175 cm is half of the 0.35 cm thickness that a 10 cm wide plot gives.
    struct
    {
        int kind;
        bool flag;
        RTextAlign::TA align;
        double x, y;
    } cases[] = {
        {1, false, RTextAlign::RightBottom, xMax, yMax + 0.2 * cm},
        {1, true, RTextAlign::LeftBottom, xMin, yMax + 0.2 * cm},
        {4, false, RTextAlign::RightBottom, xMax, yMax + 0.2 * cm},
        {2, false, RTextAlign::CenterTop, 0.5 * (xMin + xMax), yMin + 0.175 * cm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const RColorBar bar(&w.window, c.kind, c.flag);
        RTextAlign align;
        double x, y;
        bar.getTitlePos(align, x, y);
        EXPECT_EQ(align.alignment(), c.align);
        EXPECT_NEAR(x, c.x, 0.01 * cm);
        EXPECT_NEAR(y, c.y, 1.01 * pixel);
    }
    RColorBar bar(&w.window, 1, false);
    PostscriptBody document;
    // Works with a null painter, writing PostScript alone. The title keeps the full font size,
    // unlike the tic labels.
    bar.drawTitle(nullptr, &document.ps, "Count", 12, 0);
    const PsBar drawn = parsed(document.body());
    ASSERT_EQ(drawn.labels.size(), 1);
    EXPECT_EQ(drawn.labels[0].alignment, 4);
    EXPECT_DOUBLE_EQ(drawn.labels[0].size, 12);
}

TEST(RColorBar, DrawsOnScreenAloneAndExtendsTheWindowsRectangle)
{
    BarWindow w;
    w.window.setBoundingRect(false);
    // A copy taken before drawing, because the bar enlarges the window's own rectangle.
    const QRect plot = w.window.boundingRect;
    RColorBar bar(&w.window, 1, false);
    QPainter painter(&w.image);
    // Switched on beforehand so that the check after drawing can tell a restored hint from one
    // that was never set.
    painter.setRenderHint(QPainter::Antialiasing, true);
    bar.draw(&painter, nullptr, 10, 0, 1e10);
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing)) << "antialiasing comes back";
    painter.end();
    EXPECT_GT(w.window.boundingRect.right(), plot.right());
    // At 0.002 of the length the sample lies inside the first segment, which covers about 0.005,
    // so it has the colour of zmin.
    EXPECT_EQ(w.pixel(bar.x + 0.5 * bar.thickness, bar.y + 0.002 * bar.length), w.zColor(0));
}
