/*
 * Checks what a data window draws on top of its plot: lines of constant density, the filled
 * bathymetry layer and the outline with axis labels, window name and pixmap. The tests set axes,
 * ranges and layer files on a view of an empty collection, call one drawing method directly and
 * inspect the result. Output is captured as PostScript text, as a list of recorded drawing items
 * or as pixels of an image. The density and bathymetry tests also include axes or depths for which
 * nothing may be drawn, so an empty result is part of the contract.
 */
#include "datawindows/RDataWindow.h"
#include "collops/RStationFilter.h"

#include "../drawing/LabelFonts.h"
#include "../drawing/MapResourceFiles.h"
#include "../drawing/PostscriptBody.h"
#include "../drawing/RecordingDevice.h"
#include "TestCollections.h"
#include "TestFiles.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "science/EOS80.h"
#include "util/NumericRanges.h"
#include "views/RView.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using V = QELVariable;

// The position in this list is the variable's ID, so the constants below must follow the same
// order.
const std::vector<testcoll::Var> dataVars = {
    {"Depth", "m", V::BASIC, 1, V::FLOAT},
    {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
    {"Salinity", "", V::BASIC, 4, V::FLOAT},
    {"Pressure", "dbar", V::BASIC, 1, V::FLOAT},
};
constexpr int depthId = 0;
constexpr int temperatureId = 1;
constexpr int salinityId = 2;
constexpr int pressureId = 3;

RVarIdentifier dataVar(int id)
{
    return RVarIdentifier(id, RVarIdentifier::DataVar);
}

RVarIdentifier isoVar(int key)
{
    return RVarIdentifier(key, RVarIdentifier::IsoVar);
}

// A view of an empty collection with a station map over a geographic map whose layer series
// lives in a temporary folder, and an isosurface set of the basic variables.
struct View
{
    // Sets the objects up in dependency order: storage and members of the collection, then the
    // geographic map with its layer series, then the map window on that map, and last the
    // isosurface set, which takes the map window's valid stations and the map.
    View() : collection(dir.filePath(QStringLiteral("overlays.qel"))), view(nullptr, &collection)
    {
        auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(), dataVars);
        storage->markOpen();
        collection.setCollection(storage);
        collection.allocMembers();
        // Names the variable that serves as salinity, so code that asks for it by meaning finds ID
        // 2.
        collection.keyVarInfo()->setVarID(KVSalinity, salinityId);

        delete view.geoMap;
        view.geoMap = new RGeographicMap(-20.0, 40.0, 10.0, 50.0);
        // The layout's station filter looked at the map that went.
        view.setStationFilter(new RStationFilter(&collection, view.geoMap));
        RMapLayerSeries& series = view.geoMap->series;
        series.baseDir = dir.path() + "/";
        series.name = "Series";
        series.type = RMapLayerSeries::SingleFile;
        // A global grid of 30-degree tiles, for the tiled form.
        series.westLon = 0;
        series.eastLon = 360;
        series.southLat = -90;
        series.northLat = 90;
        series.tileWidth = 30;
        series.tileHeight = 30;
        // The tests write their layer files here, so the folder must exist before them.
        QDir().mkpath(bathymetryDir());

        map = new RMapWindow(&view, &collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
        isoSet = new RIsoVarSet(&collection, &map->validStations, view.geoMap);
        // The basic variables take the first keys; the tests below use keys 0 and 1 as the X and Y
        // axes of a map.
        isoSet->setBasicVars();
        view.setIsoVarSet(isoSet);
    }

    QString bathymetryDir() const { return view.geoMap->seriesDirPath() + "bathymetry/"; }

    // Adds a window with its steps marked as done. No data are loaded, since the overlays under
    // test need just axes, ranges and files.
    RDataWindow* window(RDataWindow::WindowScope scope)
    {
        auto* w = new RDataWindow(&view, &collection, scope);
        view.setDataWin(w, 0);
        w->setDone(RDataWindow::EndOfSteps);
        return w;
    }

    // Adds a derived variable of the given kind and returns the ID under which dataVar addresses
    // it. fParams carries the reference pressure for potential temperatures and may be empty.
    int derived(DRVDVART::VarType kind, const char* name, const QVector<double>& fParams = {})
    {
        QEL::Status status = QEL::NoErr;
        QString message;
        auto* var = new RDrvdVariable(status, message, &collection, name, "", kind, 2, {}, {}, fParams, {}, nullptr);
        return view.drvdVarSet->appendVar(var, QEL::missINT32);
    }

    // Declared first because the path of the collection comes from it. Members are destroyed in
    // reverse order, so the folder outlives the collection and the view.
    QTemporaryDir dir;
    RCollection collection;
    RView view;
    RMapWindow* map = nullptr;
    RIsoVarSet* isoSet = nullptr;
};

// A salinity-temperature window over 34..36 by 0..20.
RDataWindow* tsWindow(View& v, const RVarIdentifier& x, const RVarIdentifier& y)
{
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    w->setAxisVariable(RProjector::X, x, false);
    w->setAxisVariable(RProjector::Y, y, false);
    w->setUserDomain(34, 36, 0, 20);
    // Marked again after the axes and the domain were set, so the state at drawing time does not
    // depend on what those calls did to the steps.
    w->setDone(RDataWindow::EndOfSteps);
    return w;
}

// Returns the text from the start mark up to, but without, the end mark, which is searched from
// the start mark on. If one of them is absent the result is empty, so counts on it give 0.
QByteArray between(const QByteArray& body, const QByteArray& from, const QByteArray& to)
{
    const int a = body.indexOf(from);
    const int b = body.indexOf(to, a);
    return a < 0 || b < 0 ? QByteArray() : body.mid(a, b - a);
}

} // namespace

TEST(RDataWindowOverlays, IsopycnalLevelsStepFromTheLowEndAndStopAtFifty)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    // The labels are expected at nine tenths of this size, hence the 9 below.
    w->setFontSize(10);
    w->setIsopycnalProperties(true, 0, 5, lwMedium, lsDashed);
    // Both ends count: 24 to 29 in steps of 0.5 gives 5 / 0.5 + 1 = 11 levels. The range 0 to 49
    // has exactly 50 and is kept whole. An inverted range or a step of 0 gives no levels instead
    // of an endless loop.
    const struct
    {
        double lo, hi, step;
        std::vector<double> first;
        int count;
    } cases[] = {
        {24, 29, 0.5, {24, 24.5, 25}, 11},
        // Beyond 50 steps only the lowest 50 levels remain.
        {0, 100, 1, {0, 1, 2}, 50},
        {0, 49, 1, {0, 1}, 50},
        {5, 5, 1, {5}, 1},
        {5, 4, 1, {}, 0},
        {0, 1, 0, {}, 0},
    };
    for (const auto& c : cases) {
        const QMap<double, RContourSpec> levels = w->isopycnalLevels(c.lo, c.hi, c.step);
        ASSERT_EQ(levels.size(), c.count) << c.lo << " " << c.hi;
        const QList<double> keys = levels.keys();
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_DOUBLE_EQ(keys.at(int(i)), c.first[i]);
        // For 0 to 100 the last level is 49, which shows that the upper levels are dropped and the
        // step is not widened.
        if (c.count == 50) {
            EXPECT_DOUBLE_EQ(keys.last(), c.lo + 49 * c.step);
        }
        // The single colour passed to setIsopycnalProperties is used for the line and for its
        // label.
        for (const RContourSpec& spec : levels) {
            EXPECT_EQ(spec.lineColor, 5);
            EXPECT_EQ(spec.labelColor, 5);
            EXPECT_EQ(spec.lineStyle, lsDashed);
            EXPECT_EQ(spec.lineWidth, lwMedium);
            EXPECT_EQ(spec.labelCount, 1);
            EXPECT_DOUBLE_EQ(spec.fontSize, 9);
            EXPECT_EQ(spec.fillColor, -1);
        }
    }
}

TEST(RDataWindowOverlays, IsopycnalsNeedAPotentialOrConservativeTemperatureOnY)
{
    labelRenderer();
    View v;
    const int potTemp = v.derived(DRVDVART::POTTEMP, "Pot. Temperature", {0.0});
    const int teosPotTemp = v.derived(DRVDVART::TEOS_POTTEMP, "TEOS Pot. Temperature", {0.0});
    const int consTemp = v.derived(DRVDVART::TEOS_CONSTEMP, "Cons. Temperature");
    const int absSal = v.derived(DRVDVART::TEOS_ABSSAL, "Abs. Salinity");
    // Potential temperature on the 100 m surface: the kind of temperature has to be found through
    // the isosurface variable.
    const int potTempIso = v.isoSet->appendVar(new RIsoVariable(v.isoSet, potTemp, depthId, 100.0), QEL::missINT32);
    // The variable on Y decides in these cases. In-situ temperature is refused, and so is a
    // derived variable that is no temperature.
    const struct
    {
        const char* name;
        RVarIdentifier x, y;
        bool draws;
    } cases[] = {
        {"potential temperature", dataVar(salinityId), dataVar(potTemp), true},
        {"TEOS-10 potential temperature", dataVar(salinityId), dataVar(teosPotTemp), true},
        {"conservative temperature", dataVar(absSal), dataVar(consTemp), true},
        {"through an isosurface", dataVar(salinityId), isoVar(potTempIso), true},
        {"in-situ temperature", dataVar(salinityId), dataVar(temperatureId), false},
        {"another derived kind", dataVar(salinityId), dataVar(absSal), false},
        {"a basic isosurface variable", dataVar(salinityId), isoVar(1), false},
    };
    for (const auto& c : cases) {
        RDataWindow* w = tsWindow(v, c.x, c.y);
        PostscriptBody document;
        // Without a painter the overlay goes to PostScript alone, which is then the complete
        // record of what was drawn.
        w->drawIsopycnals(nullptr, &document.ps);
        const QByteArray body = document.body();
        if (!c.draws) {
            // Nothing at all may be written, not even the opening and closing marks of the object.
            EXPECT_EQ(body, QByteArray()) << c.name;
            continue;
        }
        EXPECT_TRUE(body.startsWith("%<Isopycnals>\n")) << c.name;
        EXPECT_TRUE(body.contains("%<ContourField>")) << c.name;
        EXPECT_TRUE(body.contains("%</Isopycnals>")) << c.name;
        // The lines come before the label, which closes the object.
        EXPECT_LT(body.indexOf("%</ContourField>"), body.lastIndexOf("rotatedText")) << c.name;
    }
}

TEST(RDataWindowOverlays, IsopycnalsDrawEveryLevelInsideTheDensityRangeAndTheSigmaLabel)
{
    labelRenderer();
    View v;
    // No reference pressure of its own: its values are potential temperatures at 0 dbar.
    const struct
    {
        QVector<double> fParams;
        double p0, pr;
        QByteArray label;
    } cases[] = {
        {{}, 0, 0, "(~$s~#~_0)\n"},
        {{0.0}, 0, 0, "(~$s~#~_0)\n"},
        {{1000.0}, 1000, 2000, "(~$s~#~_2~_0~_0~_0)\n"},
    };
    for (const auto& c : cases) {
        const int potTemp = v.derived(DRVDVART::POTTEMP, "Pot. Temperature", c.fParams);
        RDataWindow* w = tsWindow(v, dataVar(salinityId), dataVar(potTemp));
        w->setIsopycnalProperties(true, c.pr, 3, lwThin, lsSolid);
        // Density grows with salinity and falls with temperature: the corners bound the range.
        const double lowest = sigma(c.pr, theta(c.p0, 20, 34, c.pr), 34);
        // The coldest and saltiest corner, 0 degrees and salinity 36. theta first takes the
        // temperature from its own reference pressure to that of the density.
        const double highest = sigma(c.pr, theta(c.p0, 0, 36, c.pr), 36);
        double lo, hi, firstMajor, minor, major;
        // Rounds the range to even steps, so the level list can begin or end outside the densities
        // that occur in the window.
        autoScale(lowest, highest, lo, hi, firstMajor, minor, major);
        // Counts the levels strictly between the corner densities. A level equal to a corner
        // density would touch the domain in one point and form no line.
        int inside = 0;
        for (const double level : w->isopycnalLevels(lo, hi, minor).keys())
            inside += level > lowest && level < highest ? 1 : 0;
        // With more than three levels the comparison of the line counts below says something about
        // the whole range.
        ASSERT_GT(inside, 3);

        PostscriptBody document;
        w->drawIsopycnals(nullptr, &document.ps);
        const QByteArray body = document.body();
        // One line across the domain per level inside the range.
        const QByteArray lines = between(body, "%<ContourLines>", "%</ContourLines>");
        EXPECT_EQ(lines.count("stroke"), inside) << c.pr;
        // The label: a symbol-font sigma, the reference pressure lowered, at the top left.
        const QByteArray label = body.mid(body.lastIndexOf("/lorg"));
        EXPECT_TRUE(label.startsWith("/lorg 5 def")) << label.constData();
        EXPECT_TRUE(label.contains(c.label)) << label.constData();
    }
}

TEST(RDataWindowOverlays, BathymetryOverlayFillsTheLayerClosestToTheIsosurfaceDepth)
{
    View v;
    for (const char* name : {"1000m", "2000m", "3000m"})
        writeFile(v.bathymetryDir() + name + ".cdt", cdtBytes({{box(0, 20, 20, 40), 5}}, false));
    // The layer taken is the deepest one that is not below the surface: 2600 m uses 2000m,
    // although 3000m is just 400 m away. At 500 m even the 1000m layer is too deep, so nothing is
    // filled. The first and last sample are special surface values, not depths.
    const struct
    {
        const char* name;
        int surfaceVar;
        double value;
        QByteArray object;
    } cases[] = {
        {"2000 m", depthId, 2000, "%<CDT=2000m>"},
        {"between layers", depthId, 2600, "%<CDT=2000m>"},
        {"pressure as depth", pressureId, 3000, "%<CDT=3000m>"},
        {"first sample", depthId, RIsoVariable::firstSample, ""},
        {"last sample", depthId, RIsoVariable::lastSample, ""},
        {"surface", depthId, 0, ""},
        {"above every layer", depthId, 500, ""},
        {"not a vertical variable", temperatureId, 2000, ""},
    };
    for (const auto& c : cases) {
        const int key = v.isoSet->appendVar(new RIsoVariable(v.isoSet, salinityId, c.surfaceVar, c.value),
                                            QEL::missINT32);
        RDataWindow* w = v.window(RDataWindow::SURFACE);
        w->setAxisVariable(RProjector::X, isoVar(0), false);
        w->setAxisVariable(RProjector::Y, isoVar(1), false);
        w->setAxisVariable(RProjector::Z, isoVar(key), false);
        ASSERT_EQ(w->geographicMap(), v.view.geoMap);
        PostscriptBody document;
        RecordingDevice device(1000, 800);
        QPainter painter(&device);
        // One call draws to both outputs, so the recorded items and the PostScript text must agree
        // on whether a layer was filled.
        w->drawBathyOverlay(&painter, &document.ps, 7);
        painter.end();
        const QByteArray body = document.body();
        // Counts the shapes filled with colour 7. Text and outlines without a brush are left out,
        // so other drawing does not pass for a filled layer.
        int filled = 0;
        for (const DrawnItem& item : device.items)
            filled += item.kind != DrawnItem::Text && item.brush.style() != Qt::NoBrush
                              && item.brush.color() == w->colorScale.colorf(7)
                          ? 1
                          : 0;
        if (c.object.isEmpty()) {
            EXPECT_EQ(body, QByteArray()) << c.name;
            EXPECT_EQ(filled, 0) << c.name;
            continue;
        }
        // A single layer may be drawn, not a stack of the shallower ones as well.
        EXPECT_EQ(body.count("%<CDT="), 1) << c.name;
        EXPECT_TRUE(body.contains(c.object)) << c.name;
        EXPECT_TRUE(body.contains("fill")) << c.name;
        EXPECT_GE(filled, 1) << c.name;
    }

    // A surface window whose axes are no map draws nothing.
    const int key = v.isoSet->appendVar(new RIsoVariable(v.isoSet, salinityId, depthId, 2000), QEL::missINT32);
    // With an isosurface salinity on X instead of key 0 the window has no geographic map, so the
    // 2000 m surface in Z is not enough to draw the layer.
    RDataWindow* plain = v.window(RDataWindow::SURFACE);
    plain->setAxisVariable(RProjector::X, isoVar(key), false);
    plain->setAxisVariable(RProjector::Y, isoVar(1), false);
    plain->setAxisVariable(RProjector::Z, isoVar(key), false);
    ASSERT_EQ(plain->geographicMap(), nullptr);
    PostscriptBody document;
    plain->drawBathyOverlay(nullptr, &document.ps, 7);
    EXPECT_EQ(document.body(), QByteArray());
}

TEST(RDataWindowOverlays, TiledSeriesFillTheLayersContourFileOfEveryTile)
{
    View v;
    v.view.geoMap->series.type = RMapLayerSeries::Tiled;
    // In the tiled form this file is there for its name, which tells that a 2000 m layer exists.
    // The shapes come from the tile folders, so it can stay empty.
    writeFile(v.bathymetryDir() + "2000m.cdt", QByteArray());
    const QList<int> tiles = v.view.geoMap->series.tileList(v.view.geoMap);
    // At least two tiles are needed to tell filling all of them from filling just the first.
    ASSERT_GE(tiles.size(), 2);
    for (int tile : tiles) {
        // The folder number is the tile's absolute value less one: tiles 5 and -5 both lead to
        // folder 4.
        const QString folder = v.view.geoMap->seriesDirPath() + "tile_data/" + QString::number(std::abs(tile) - 1) + "/";
        QDir().mkpath(folder);
        writeFile(folder + "b2000m.csp", cspBytes(-2000, {box(5, 15, 10, 20)}, false));
    }
    // 2100 m lies between layers and leads to the 2000 m files, as in the untiled form.
    const int key = v.isoSet->appendVar(new RIsoVariable(v.isoSet, salinityId, depthId, 2100), QEL::missINT32);
    RDataWindow* w = v.window(RDataWindow::SURFACE);
    w->setAxisVariable(RProjector::X, isoVar(0), false);
    w->setAxisVariable(RProjector::Y, isoVar(1), false);
    w->setAxisVariable(RProjector::Z, isoVar(key), false);
    PostscriptBody document;
    w->drawBathyOverlay(nullptr, &document.ps, 7);
    const QByteArray body = document.body();
    // The tiles share one PostScript object, with one fill for each tile inside it.
    EXPECT_EQ(body.count("%<CSP=b2000m.csp>"), 1);
    EXPECT_EQ(body.count("fill\n"), tiles.size());
    EXPECT_FALSE(body.contains("CDT="));
}

TEST(RDataWindowOverlays, OutlineLabelsTheAxesAndNamesTheWindowInItsCorner)
{
    labelRenderer();
    View v;
    RDataWindow* first = v.window(RDataWindow::SCATTER);
    first->setAxisVariable(RProjector::X, dataVar(temperatureId), false);
    first->setAxisVariable(RProjector::Y, dataVar(depthId), true);
    first->setAxisVariable(RProjector::Z, dataVar(salinityId), false);
    first->setGeometry(10, 4, 8, 4, true);
    first->setDone(RDataWindow::EndOfSteps);
    auto* overlay = new RDataWindow(first, nullptr, true, 0, 0);
    v.view.setDataWin(overlay, 0);
    ASSERT_EQ(overlay->windowType, RDataWindow::OverlayWindow);

    // A colour of -2 leaves the choice to the window: 8 for an ordinary window, 7 for an overlay.
    // A colour of 3 is used as given, and -1 leaves the name out while the axis labels stay. The
    // overlay puts its name on the left, the ordinary window on the right.
    const struct
    {
        RDataWindow* window;
        int labelColor;
        double expectedColor;
        bool left;
        QString number;
    } cases[] = {
        {first, -2, 8, false, "Window 1"},
        {overlay, -2, 7, true, "Window 2"},
        {first, 3, 3, false, "Window 1"},
        {first, -1, -1, false, ""},
    };
    for (const auto& c : cases) {
        RDataWindow* w = c.window;
        // Cleared here because the checks at the end of the loop expect drawOutline to set both
        // flags.
        w->drawn = false;
        w->painted = false;
        RecordingDevice device(1000, 800);
        QPainter painter(&device);
        // Switched on so that the check after the call shows whether the painter's setting was
        // left as it was found.
        painter.setRenderHint(QPainter::Antialiasing, true);
        w->drawOutline(&painter, QPixmap(), 0, lwMedium, c.labelColor);
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
        painter.end();

        // Labels are drawn glyph by glyph: read them as one text with a glyph item per character.
        QString all;
        // Holds one entry per character of the joined text, so a position found in the text is
        // also the index of its glyph. The pointers refer to the device's items, which do not
        // change while they are used.
        std::vector<const DrawnItem*> glyphs;
        for (const DrawnItem& item : device.items) {
            if (item.kind != DrawnItem::Text)
                continue;
            all += item.text;
            for (int k = 0; k < item.text.size(); ++k)
                glyphs.push_back(&item);
        }
        // Each search starts where the previous label was found, so the labels must also appear in
        // the order X, Y, Z.
        int at = 0;
        for (const QString& label : {QStringLiteral("Temperature [degC] >>"), QStringLiteral("<< Depth [m]"),
                                     QStringLiteral("Salinity")}) {
            at = all.indexOf(label, at);
            EXPECT_GE(at, 0) << label.toStdString() << " in " << all.toStdString();
        }
        const int number = all.indexOf("Window");
        const int scope = all.indexOf("SCATTER");
        if (c.labelColor == -1) {
            EXPECT_EQ(number, -1) << all.toStdString();
            EXPECT_EQ(scope, -1);
        } else {
            // The text from the window name to its end must be the name followed directly by the
            // scope, so nothing is drawn after them.
            ASSERT_EQ(all.mid(number), c.number + "SCATTER") << all.toStdString();
            const DrawnItem* numberStart = glyphs[size_t(number)];
            // The character just before the scope, which is the last digit of the window number.
            // For right-aligned text it must still end inside the plot.
            const DrawnItem* numberEnd = glyphs[size_t(scope - 1)];
            const DrawnItem* scopeStart = glyphs[size_t(scope)];
            EXPECT_EQ(numberStart->pen.color(), w->colorScale.colorf(c.expectedColor));
            // Left-aligned at the left edge or right-aligned at the right edge.
            const double middle = 0.5 * (w->left + w->right);
            if (c.left) {
                EXPECT_LT(numberStart->geometry.first().x(), middle) << c.number.toStdString();
                EXPECT_LT(scopeStart->geometry.first().x(), middle);
            } else {
                EXPECT_GT(numberStart->geometry.first().x(), middle) << c.number.toStdString();
                EXPECT_GT(scopeStart->geometry.first().x(), middle);
                EXPECT_LT(numberEnd->geometry.first().x(), w->right);
            }
            // Top corner, the scope one line below the number.
            EXPECT_LT(numberStart->geometry.first().y(), 0.5 * (w->top + w->bottom));
            EXPECT_GT(scopeStart->geometry.first().y(), numberStart->geometry.first().y());
        }

        // Room for the labels left of and below the bounding box.
        w->RWindow::setBoundingRect(true);
        const QRect box = w->RWindow::boundingRect;
        // The rectangle must also grow when there is no painter. A box 200 wide with its left edge
        // at 100 then starts at 100 - 30 = 70; the bottom moves down because screen Y grows
        // downwards.
        w->drawOutline(nullptr, QPixmap(), 0, lwMedium, c.labelColor);
        EXPECT_EQ(w->RWindow::boundingRect.left(), int(box.left() - 0.15 * box.width()));
        EXPECT_EQ(w->RWindow::boundingRect.bottom(), int(box.bottom() + 0.15 * box.height()));
        EXPECT_EQ(w->RWindow::boundingRect.top(), box.top());
        EXPECT_EQ(w->RWindow::boundingRect.right(), box.right());
        // The window has a rectangle from each of its two base classes, and both must hold the
        // same area.
        EXPECT_EQ(w->RGObject::boundingRect, w->RWindow::boundingRect);
        EXPECT_TRUE(w->drawn);
        EXPECT_TRUE(w->painted);
    }
}

TEST(RDataWindowOverlays, OutlineShowsTheWindowsPixmapInsideThePlotArea)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    w->setGeometry(10, 4, 8, 4, true);
    QImage canvas(1000, 800, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    // Its size is unrelated to the plot area, so red near opposite corners of the plot shows that
    // the pixmap is made to cover it.
    QPixmap pixmap(40, 30);
    pixmap.fill(Qt::red);
    QPainter painter(&canvas);
    // The label colour -1 leaves out the window name, so no name text lies over the pixels tested
    // below.
    w->drawOutline(&painter, pixmap, 0, lwThin, -1);
    painter.end();
    // right and bottom are the last pixels inside the plot, hence the + 1 for width and height.
    const QRect plot(w->left, w->top, w->right - w->left + 1, w->bottom - w->top + 1);
    EXPECT_EQ(canvas.pixel(plot.center()), QColor(Qt::red).rgb());
    // Three pixels inside the edge keeps the sample off the frame line, which is drawn along the
    // border.
    EXPECT_EQ(canvas.pixel(plot.left() + 3, plot.top() + 3), QColor(Qt::red).rgb());
    EXPECT_EQ(canvas.pixel(plot.right() - 3, plot.bottom() - 3), QColor(Qt::red).rgb());
    // Five pixels beyond the edge the canvas must not be red: the pixmap may not spill over the
    // frame.
    EXPECT_NE(canvas.pixel(plot.right() + 5, plot.center().y()), QColor(Qt::red).rgb());
    EXPECT_NE(canvas.pixel(plot.center().x(), plot.top() - 5), QColor(Qt::red).rgb());
}
