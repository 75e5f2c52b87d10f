/*
 * Checks how the map block and window layout of older settings files are converted to the current
 * form, and what view results from loading them. Fixture writes a file for a chosen version, byte
 * order and scope; its bytes go either through RViewCfgReader into a CfgLayout or through CfgView
 * into a complete view. Other tests call the RViewDoc conversion functions directly on records
 * filled by hand. The tables state, version by version, which stored values come through and which
 * defaults replace those a form lacks. Damaged map blocks must leave the view unchanged and show a
 * single message.
 */
#include "views/RViewDoc.h"

#include "CfgViewSetup.h"
#include "collops/RStationFilter.h"
#include "drawing/DrawingGeometry.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "maps/RSection.h"
#include "views/RViewCfgReader.h"

#include <gtest/gtest.h>

namespace {

// Names the combination under test, so that a failure inside the nested loops can be traced to its
// version, byte order and scope.
QString what(int version, bool bigEndian, int scope = 1)
{
    return QStringLiteral("version %1 %2 scope %3").arg(version).arg(bigEndian ? "big-endian" : "little-endian").arg(scope);
}

// The settings at 84, 88, 92 and 96 that a layer or coastline code stands for; codes that set
// nothing leave the cleared record.
struct CodeCase
{
    int32_t code;
    // Expected for the depth layers, which are layer set 1; coastline is for set 3. The two differ
    // for codes 1 and 5: at offset 84 a layer gets -1 and 8 where a coastline gets 0 and -1.
    int32_t layer[4];
    int32_t coastline[4];
};
// Codes 0 to 5 have settings of their own. 6 and -1 lie just outside that range and must give four
// zeros. Codes 2, 3 and 4 differ from one another only at offset 92, with 1, 2 and 3.
const CodeCase codeCases[] = {
    {0, {-1, 0, 0, -1}, {-1, 0, 0, -1}},  {1, {-1, 0, 0, -2}, {0, 0, 0, -2}},  {2, {-2, 0, 1, -1}, {-2, 0, 1, -1}},
    {3, {-2, 0, 2, -1}, {-2, 0, 2, -1}},  {4, {-2, 0, 3, -1}, {-2, 0, 3, -1}}, {5, {8, 0, 0, -2}, {-1, 0, 0, -2}},
    {6, {0, 0, 0, 0}, {0, 0, 0, 0}},      {-1, {0, 0, 0, 0}, {0, 0, 0, 0}},
};

// Collects the four settings in one list, so that a single comparison covers them and a failure
// shows them together.
QList<int32_t> settingsOf(const Q3_MAPLAYER& record)
{
    return {record.i32(84), record.i32(88), record.i32(92), record.i32(96)};
}

// Taking the array by reference keeps its length of four in the type, so an array of another size
// does not compile.
QList<int32_t> listOf(const int32_t (&values)[4])
{
    return {values[0], values[1], values[2], values[3]};
}

// A map-only file whose map block differs from the fixture's defaults wherever it can.
Fixture mapFixture(int version, bool bigEndian, int scope)
{
    Fixture f;
    f.version = version;
    f.bigEndian = bigEndian;
    f.scope = scope;
    f.collectionVarCount = 3;
    f.mapType = 2;
    f.poleLon = 15;
    // Comes through from version 27 on; the shorter forms are expected to give 0.
    f.poleLat = 35;
    f.mapPalette = "Blue.pal";
    // Two depth layers and one coastline, so the converted map must count 2 in set 1, 1 in set 3
    // and none in the other five.
    f.layers[1] = {{"bathy200m.cdt"}, {"bathy1000m.cdt"}};
    f.layers[3] = {{"coast_f"}};
    // These two codes come through from version 25 on. Before that code 1 is expected for both,
    // which has different settings, so a mix-up would show.
    f.layerCode = 4;
    f.coastCode = 5;
    return f;
}

} // namespace

TEST(RViewCfgMaps, EveryMapBlockSizeConverts)
{
    // The rows cover five block sizes, with both versions where a size is tried for two, such as
    // 868 bytes for 19 and 21. A wrong size limit between versions would therefore fail at one of
    // its ends.
    struct
    {
        int version;
        int size;
        // What the fixture is given, not what is expected. Up to version 25 each row expects the
        // opposite value, version 26 expects 0 for both, and from 27 on the value comes through.
        // Taking the fixture's value over unchanged would thus fail in the older rows.
        int32_t colorBarMode;
        int scope;
        // What the map block gets where its form stores nothing.
        int32_t expectedColorBar, background;
        float poleLat;
        // The 868-byte form gives "Qel.pal" whatever the fixture says; from 900 bytes on the
        // fixture's palette is kept.
        const char* palette;
        int32_t layerCode, coastCode;
    } cases[] = {
        {19, 868, 1, 1, 0, 31, 0, "Qel.pal", 1, 1},   {21, 868, 0, -1, 1, 31, 0, "Qel.pal", 1, 1},
        {22, 900, 1, 1, 0, 31, 0, "Blue.pal", 1, 1},  {24, 900, 0, -1, 1, 31, 0, "Blue.pal", 1, 1},
        {25, 908, 1, 0, 0, 31, 0, "Blue.pal", 4, 5},  {25, 908, 0, -1, 1, 31, 0, "Blue.pal", 4, 5},
        {26, 1136, 1, 1, 0, 6, 0, "Blue.pal", 4, 5},  {26, 1136, 0, -1, 0, 6, 0, "Blue.pal", 4, 5},
        {27, 1224, 1, 1, 1, 6, 35, "Blue.pal", 4, 5}, {28, 1224, 0, -1, 0, 6, 35, "Blue.pal", 4, 5},
    };
    // Finds the settings expected for a code. The codes in the table above, 1, 4 and 5, are all
    // listed, so the fallback to the first entry is not reached.
    const auto codeCase = [](int32_t code) {
        for (const CodeCase& c : codeCases) {
            if (c.code == code)
                return c;
        }
        return codeCases[0];
    };
    for (const auto& c : cases) {
        for (bool bigEndian : {false, true}) {
            const QString name = what(c.version, bigEndian, c.scope);
            Fixture f = mapFixture(c.version, bigEndian, c.scope);
            f.colorBarMode = c.colorBarMode;
            // Checks the fixture before the reader: with a block of the wrong size, the
            // comparisons below would say nothing about the conversion.
            ASSERT_EQ(f.mapBlock().size(), c.size);
            const QByteArray bytes = f.bytes();
            CfgHeader header;
            // The header has to be read first, because the reader is constructed with it.
            ASSERT_TRUE(RViewCfgReader::readHeader(bytes, header));
            RViewCfgReader reader(bytes, header);
            CfgLayout layout;
            ASSERT_TRUE(reader.readLayout(nullptr, layout)) << reader.errorString().toStdString() << name.toStdString();
            const Q3_MAPWIN& m = layout.map;
            EXPECT_EQ(m.i32(0), 1) << name.toStdString();
            EXPECT_EQ(m.i32(12), 77);
            EXPECT_EQ(m.i32(16), 78);
            EXPECT_EQ(m.i32(20), 2);
            EXPECT_FLOAT_EQ(m.f32(24), 15);
            EXPECT_FLOAT_EQ(m.f32(28), c.poleLat) << name.toStdString();
            EXPECT_EQ(m.i32(32), 1) << name.toStdString();
            // The block stores five rectangles as four separate arrays of five floats, while the
            // fixture keeps the four values of a rectangle together. For k = 2 they are at 72, 92,
            // 124 and 144.
            for (int k = 0; k < 5; ++k) {
                EXPECT_FLOAT_EQ(m.f32(64 + 4 * k), f.mapGeometry[k][0]) << name.toStdString() << " " << k;
                EXPECT_FLOAT_EQ(m.f32(84 + 4 * k), f.mapGeometry[k][1]);
                EXPECT_FLOAT_EQ(m.f32(116 + 4 * k), f.mapGeometry[k][2]);
                EXPECT_FLOAT_EQ(m.f32(136 + 4 * k), f.mapGeometry[k][3]);
            }
            for (int k = 0; k < 4; ++k)
                EXPECT_FLOAT_EQ(m.f32(172 + 4 * k), f.domain[k]);
            EXPECT_FLOAT_EQ(m.f32(204), 0.6f);
            EXPECT_EQ(m.i32(208), c.expectedColorBar) << name.toStdString();
            EXPECT_EQ(m.i32(212), 4);
            EXPECT_EQ(m.i32(216), c.background) << name.toStdString();
            EXPECT_EQ(m.i32(220), 0);
            EXPECT_EQ(m.i32(224), 1);
            EXPECT_EQ(m.i32(228), 12);
            EXPECT_EQ(m.text(232, 81), QByteArray("GlobHR"));
            EXPECT_EQ(m.text(313, 31), QByteArray(c.palette)) << name.toStdString();
            // One counter for each of the seven sets, 4 bytes apart, so set 1 is at 348 and set 3
            // at 356.
            const int32_t counts[7] = {0, 2, 0, 1, 0, 0, 0};
            for (int set = 0; set < 7; ++set) {
                EXPECT_EQ(m.i32(344 + 4 * set), counts[set]) << name.toStdString() << " set " << set;
                // Must stop the test on a mismatch, because the checks below index into sets 1 and
                // 3.
                ASSERT_EQ(layout.layers[set].size(), counts[set]) << name.toStdString() << " set " << set;
            }
            EXPECT_EQ(m.i16(412), 0);
            EXPECT_EQ(layout.layers[1][0].text(0, 84), QByteArray("bathy200m.cdt"));
            EXPECT_EQ(layout.layers[1][1].text(0, 84), QByteArray("bathy1000m.cdt"));
            EXPECT_EQ(layout.layers[3][0].text(0, 84), QByteArray("coast_f"));
            // The older form has one code for all depth layers, so both must get the same
            // settings: -2, 0, 3, -1 for code 4 and -1, 0, 0, -2 for code 1.
            for (const Q3_MAPLAYER& layer : layout.layers[1])
                EXPECT_EQ(settingsOf(layer), listOf(codeCase(c.layerCode).layer)) << name.toStdString();
            EXPECT_EQ(settingsOf(layout.layers[3][0]), listOf(codeCase(c.coastCode).coastline)) << name.toStdString();
            EXPECT_EQ(layout.swap, bigEndian);
        }
    }
}

TEST(RViewCfgMaps, LayerAndCoastlineCodes)
{
    for (const CodeCase& c : codeCases) {
        // Filled by hand: the layer count at 212, the layer code at 216, the coastline code at 220
        // and the layer names from 241 on, 15 bytes apart. The third name is therefore at 271.
        Q3_MAPWIN128 older;
        older.setI32(212, 3);
        older.setI32(216, c.code);
        older.setI32(220, c.code);
        older.setText(241, 15, "a.cdt");
        older.setText(256, 15, "b");
        older.setText(271, 15, "c");
        older.setText(991, 31, "coast");
        Q3_MAPWIN map;
        // Five entries and the 99 below are leftovers that the conversion has to replace. The list
        // must shrink to three, and the 99 must be gone even for codes 6 and -1, which set
        // nothing.
        QVector<Q3_MAPLAYER> layers(5);
        Q3_MAPLAYER coastline;
        coastline.setI32(84, 99);
        RViewDoc::cfgMapCnv(map, older, layers, coastline);
        ASSERT_EQ(layers.size(), 3) << c.code;
        for (const Q3_MAPLAYER& layer : layers)
            EXPECT_EQ(settingsOf(layer), listOf(c.layer)) << c.code;
        EXPECT_EQ(layers[2].text(0, 84), QByteArray("c"));
        EXPECT_EQ(settingsOf(coastline), listOf(c.coastline)) << c.code;
        EXPECT_EQ(coastline.text(0, 84), QByteArray("coast"));
    }
}

TEST(RViewCfgMaps, NamesOfTheShortestFormsAreCut)
{
    // 31 characters a name there, 15 in the longer form; a count beyond the room reads no more.
    Q3_MAPWIN125 source;
    source.setI32(276, 15);
    source.setText(280, 31, "bathymetry_2000m_north.cdt");
    // The fifteenth and last name, at 280 + 434 = 714. In the longer form the same name is at 241
    // + 210 = 451.
    source.setText(280 + 31 * 14, 31, "last");
    Q3_MAPWIN128 longer;
    RViewDoc::cfgMapCnv(longer, source, 1);
    // Exactly the first 15 characters remain; the name fills its field to the end with no
    // terminating zero.
    EXPECT_EQ(longer.text(241, 15), QByteArray("bathymetry_2000"));
    EXPECT_EQ(longer.text(241 + 15 * 14, 15), QByteArray("last"));
    EXPECT_EQ(longer.i32(1180), 0);
    // One more than the 50 names that fit. Both the list and the counter of set 1 at 348 must stop
    // at 50.
    longer.setI32(212, 51);
    Q3_MAPWIN map;
    QVector<Q3_MAPLAYER> layers;
    Q3_MAPLAYER coastline;
    RViewDoc::cfgMapCnv(map, longer, layers, coastline);
    EXPECT_EQ(layers.size(), 50);
    EXPECT_EQ(map.i32(348), 50);
}

TEST(RViewCfgMaps, LayoutOfOlderVersionsReadsIntoTheExpectedView)
{
    // Where a form stores nothing the view gets the defaults; the fixture's values differ from
    // them everywhere.
    struct
    {
        int version;
        // The map background changes from the default 31 to 6 with version 26 and the colour bar
        // mode from 0 to 1 with version 27. An axis colour other than 0 is expected for version 35
        // alone.
        int32_t mapBackground, mapAxisColor, colorBarMode;
        double fontFactor;
        // Passed through lineWidthFromQEL3 before the comparison. 0 and 3 are the values at offset
        // 92 for codes 1 and 4 in codeCases; version 35 expects 2.
        int layerWidthCode;
        // These belong to the first data window. Symbol and isopycnal colours change in the rows
        // from version 23 on, background and axis colour from 26, and the X axis mode from 28.
        int32_t symbolColor, isopycnalColor, background, axisColor, xAxisMode;
        // storedExtras covers the data mark colour and the contours, expected from version 24 on;
        // storedArrows covers the two arrow variables, expected from version 27 on.
        bool storedExtras, storedArrows;
    } cases[] = {
        // The shorter map blocks store no layer code: code 1.
        {19, 31, 0, 0, 1, 0, 1, 8, 31, 0, 1, false, false},  {20, 31, 0, 0, 1, 0, 1, 8, 31, 0, 1, false, false},
        {21, 31, 0, 0, 1, 0, 1, 8, 31, 0, 1, false, false},  {23, 31, 0, 0, 1, 0, 3, 9, 31, 0, 1, false, false},
        {24, 31, 0, 0, 1, 0, 3, 9, 31, 0, 1, true, false},   {25, 31, 0, 0, 1, 3, 3, 9, 31, 0, 1, true, false},
        {26, 6, 0, 0, 1, 3, 3, 9, 12, 2, 1, true, false},    {27, 6, 0, 1, 1, 3, 3, 9, 12, 2, 1, true, true},
        {28, 6, 0, 1, 1, 3, 3, 9, 12, 2, 0, true, true},     {35, 6, 7, 1, 1.9, 2, 3, 9, 12, 2, 0, true, true},
    };
    // The name after ">" matches the section name given to the fixture and the name of the file it
    // is written to.
    const QByteArray sectionFile(">Line\n0 0.08 2 0 17\n0 20\n10 25\nStation Depths\n");
    for (const auto& c : cases) {
        for (bool bigEndian : {false, true}) {
            for (int scope : {0, 1}) {
                const QString name = what(c.version, bigEndian, scope);
                Fixture f = layoutFixture(c.version, bigEndian, scope);
                f.layerCode = 4;
                f.sectionName = "Line";
                // Values unlike the defaults 8, 31 and 1, so the checks can tell a stored value
                // from one filled in.
                for (Window& w : f.windows[scope]) {
                    w.isopycnalColor = 9;
                    w.background = 12;
                    w.xAxisMode = 0;
                }
                // A new view for each combination, so nothing from an earlier load can make a
                // later check pass.
                CfgView v;
                // Written before the load, so that the section named in the settings can be found;
                // the map's section is expected to be defined afterwards.
                ASSERT_TRUE(writeFile(v.data.views("Line.sec"), sectionFile));
                ASSERT_TRUE(v.load(f)) << name.toStdString() << " "
                                       << (v.window.boxes.isEmpty() ? "" : v.window.boxes[0].toStdString());
                RView& view = *v.view;

                RMapWindow* map = view.mapWin;
                ASSERT_NE(map, nullptr);
                // The rectangles are listed by scope starting at -1, so scope 0 uses entry 1 and
                // scope 1 uses entry 2.
                expectBB(map, f.mapGeometry[scope + 1][0], f.mapGeometry[scope + 1][1], f.mapGeometry[scope + 1][2],
                         f.mapGeometry[scope + 1][3], name + " map");
                double west, east, south, north;
                map->geographicMap()->domain(west, east, south, north);
                EXPECT_EQ(QList<double>({west, east, south, north}), QList<double>({-20, 40, 10, 50}))
                    << name.toStdString();
                SymbolType symbol;
                int color;
                double size, small;
                map->symbolProperties(symbol, color, size, small);
                EXPECT_EQ(color, 4) << name.toStdString();
                // Compared as a float: 0.6 has no exact binary form, so the stored float differs
                // from the double 0.6.
                EXPECT_FLOAT_EQ(size, 0.6f);
                int background;
                map->generalProperties(background);
                EXPECT_EQ(background, c.mapBackground) << name.toStdString();
                bool labels, grid;
                map->axisProperties(labels, grid, color);
                EXPECT_TRUE(labels && grid) << name.toStdString();
                EXPECT_EQ(color, c.mapAxisColor) << name.toStdString();
                RMapWindow::AnnotationStyle style;
                double fontSize;
                map->annotationProperties(style, fontSize);
                EXPECT_EQ(style, RMapWindow::StationLabel);
                EXPECT_DOUBLE_EQ(fontSize, 12);
                EXPECT_DOUBLE_EQ(map->fontSizeFactor, c.fontFactor) << name.toStdString();
                int alignment;
                double tic, longTic;
                map->axisPropertiesEx(RProjector::Z, alignment, tic, longTic);
                // For the Z axis of the map, the alignment is the colour bar mode.
                EXPECT_EQ(alignment, c.colorBarMode) << name.toStdString();
                EXPECT_EQ(map->seriesName, QStringLiteral("GlobHR"));
                const RMapLayerSet& layers = map->geographicMap()->layerSets[1];
                ASSERT_EQ(layers.layers.size(), 1) << name.toStdString();
                EXPECT_EQ(layers.layers.first().name, QStringLiteral("bathy1000m"));
                EXPECT_EQ(layers.layers.first().lineWidth, int(lineWidthFromQEL3(c.layerWidthCode)))
                    << name.toStdString();
                ASSERT_EQ(map->geographicMap()->layerSets[3].layers.size(), 1) << name.toStdString();
                EXPECT_EQ(map->geographicMap()->layerSets[3].layers.first().name, QStringLiteral("coast"));
                // Version 19 stores no picks.
                EXPECT_EQ(map->pickedStations.count(), scope == 0 && c.version >= 20 ? 2 : 0) << name.toStdString();
                EXPECT_TRUE(map->section.defined) << name.toStdString();

                // Scope 1 has a second window, the one with arrows, which is examined at the end
                // of the loop.
                ASSERT_EQ(view.dataWins.size(), scope == 0 ? 1 : 2) << name.toStdString();
                RDataWindow* w = view.dataWins[0];
                EXPECT_EQ(w->scope, RDataWindow::WindowScope(scope));
                expectBB(w, 8, 2, 6, 3, name + " window");
                w->symbolProperties(symbol, color, size, small);
                EXPECT_EQ(color, c.symbolColor) << name.toStdString();
                // Older scatter windows are adjusted.
                const bool adjusted = scope == 1 && c.version <= 23;
                EXPECT_FLOAT_EQ(size, adjusted ? 0.9f : 0.8f) << name.toStdString();
                bool draw;
                double pressure;
                LineWidth width;
                LineStyle lineStyle;
                w->isopycnalProperties(draw, pressure, color, width, lineStyle);
                EXPECT_EQ(color, c.isopycnalColor) << name.toStdString();
                RDataWindow::HighLightStyle highlight;
                w->generalProperties(background, highlight);
                EXPECT_EQ(background, c.background) << name.toStdString();
                w->axisProperties(labels, grid, color);
                EXPECT_EQ(color, c.axisColor) << name.toStdString();
                EXPECT_TRUE(labels && grid);
                w->axisPropertiesEx(RProjector::X, alignment, tic, longTic);
                EXPECT_EQ(alignment, c.xAxisMode) << name.toStdString();

                EXPECT_EQ(view.stationFilter->cruises, QStringList("M*")) << name.toStdString();
                EXPECT_EQ(view.stationFilter->requiredVarIds, QList<int>({1, 2}));
                EXPECT_FALSE(view.stationFilter->checkDomain);
                // Of the versions in the table, 35 alone reaches this limit; the others must leave
                // the check off.
                EXPECT_EQ(view.stationFilter->checkDayTime, c.version >= 33);
                EXPECT_TRUE(w->sampleFilter.isQualityFiltering(0)) << name.toStdString();
                // What follows needs the scatter layout; with scope 0 there is no dataWins[1] to
                // read.
                if (scope == 0)
                    continue;

                bool shaded, autoScale, isopycnic;
                double xScale, yScale;
                w->griddingProperties(shaded, autoScale, isopycnic, xScale, yScale);
                EXPECT_TRUE(shaded);
                EXPECT_DOUBLE_EQ(xScale, adjusted ? 2 : 1.5) << name.toStdString();
                EXPECT_DOUBLE_EQ(yScale, adjusted ? 2 : 2.5);
                bool marks;
                w->dataMarkProperties(marks, color, size);
                EXPECT_TRUE(marks);
                EXPECT_EQ(color, c.storedExtras ? 5 : 0) << name.toStdString();
                EXPECT_EQ(w->contourSpecs.size(), c.storedExtras ? 2 : 0) << name.toStdString();

                RDataWindow* arrows = view.dataWins[1];
                // Versions 24 to 26 keep the arrows mode although no arrow variables are stored;
                // these are then -1, as checked below.
                EXPECT_EQ(arrows->plotMode, adjusted ? RDataWindow::WindowPlotMode(0) : RDataWindow::ArrowsMode)
                    << name.toStdString();
                int ax, ay;
                double scale;
                arrows->arrowProperties(ax, ay, scale, color, width, lineStyle);
                EXPECT_EQ(ax, c.storedArrows ? 1 : -1) << name.toStdString();
                EXPECT_EQ(ay, c.storedArrows ? 2 : -1);
                arrows->axisProperties(labels, grid, color);
                // The axis labels of this window are expected to be on just where the arrow
                // variables are not stored.
                EXPECT_EQ(labels, !c.storedArrows) << name.toStdString();
            }
        }
    }
}

TEST(RViewCfgMaps, Version23ScatterWindowsGetTheDefaultExtras)
{
    // Version 23 is the last in the layout table without stored extras, so everything checked here
    // must come from the defaults, in each of the windows.
    for (bool bigEndian : {false, true}) {
        CfgView v;
        ASSERT_TRUE(v.load(layoutFixture(23, bigEndian, 1)));
        for (RDataWindow* w : v.view->dataWins) {
            bool marks;
            int color;
            double size;
            w->dataMarkProperties(marks, color, size);
            EXPECT_TRUE(marks);
            EXPECT_EQ(color, 0);
            // 0.2 is not exact in binary and is compared as a float. The outlier limits 3, 1.5 and
            // 1.5 are exact and can be compared directly.
            EXPECT_FLOAT_EQ(size, 0.2f);
            bool outliers;
            double p1, p2, p3;
            w->outlierFilterProperties(outliers, p1, p2, p3);
            EXPECT_FALSE(outliers);
            EXPECT_EQ(QList<double>({p1, p2, p3}), QList<double>({3, 1.5, 1.5}));
            bool hide;
            double distance;
            w->hideBadProperties(hide, distance);
            EXPECT_TRUE(hide);
            EXPECT_DOUBLE_EQ(distance, 2.5);
            bool shaded, autoScale, isopycnic;
            double xScale, yScale;
            w->griddingProperties(shaded, autoScale, isopycnic, xScale, yScale);
            EXPECT_TRUE(shaded);
            EXPECT_TRUE(w->contourSpecs.isEmpty());
            EXPECT_FALSE(w->drawContours);
        }
    }
    Q3_VGPROPERTIES extras;
    // Set beforehand to show that the defaults overwrite what the record held; the 5 must be 0
    // afterwards. The call is made with a null first argument, which it has to accept.
    extras.setI32(40, 5);
    RViewDoc::cfgDfltVGP(nullptr, extras);
    EXPECT_EQ(extras.i32(0), 1);
    EXPECT_EQ(extras.i32(40), 0);
    EXPECT_EQ(extras.i32(44), 0);
}

TEST(RViewCfgMaps, Version25FileOfAnotherCollectionIsRead)
{
    for (bool bigEndian : {false, true}) {
        Fixture f = layoutFixture(25, bigEndian, 1);
        f.collection = "other";
        CfgView v;
        ASSERT_TRUE(v.load(f)) << (v.window.boxes.isEmpty() ? "" : v.window.boxes[0].toStdString());
        EXPECT_EQ(v.view->dataWins.size(), 2);
        EXPECT_EQ(v.view->stationFilter->cruises, QStringList("M*"));
        // Up to version 24 the file must be the collection's own.
        f.version = 24;
        // A second view, so the refusal is tested on one that has not loaded the version 25 file.
        // Apart from the version, the fixture is unchanged.
        CfgView w;
        EXPECT_FALSE(w.load(f));
    }
}

TEST(RViewCfgMaps, ShortOrOverfullOlderMapBlocksLeaveTheViewAlone)
{
    // One version for each of the five block sizes, since both the end of the block and its room
    // for names depend on the form.
    struct
    {
        int version;
        int size;
    } forms[] = {{19, 868}, {22, 900}, {25, 908}, {26, 1136}, {28, 1224}};
    for (const auto& form : forms) {
        for (bool bigEndian : {false, true}) {
            const QString name = what(form.version, bigEndian, -1);
            const Fixture f = mapFixture(form.version, bigEndian, -1);
            const QByteArray bytes = f.bytes();
            // Map only: the map block follows the header and, from version 20, the pick count.
            const int start = RViewCfgReader::headerSize + (form.version >= 20 ? 4 : 0);
            // Confirms the computed start. If it were off, the cuts below would fall outside the
            // map block and test something else.
            ASSERT_EQ(bytes.mid(start, form.size), f.mapBlock()) << name.toStdString();
            // From a block missing altogether to one lacking just its last byte. For 868 bytes the
            // cuts leave 0, 1, 4, 434, 864 and 867.
            for (int cut : {0, 1, 4, form.size / 2, form.size - 4, form.size - 1}) {
                CfgView v;
                // Taken before the load and compared afterwards: a file that breaks off must not
                // leave part of its settings in the view.
                const QString before = v.snapshot();
                EXPECT_FALSE(RViewDoc::loadCfgFile(v.view.get(), v.write(bytes.left(start + cut))));
                // Must stop the test here, since the next check reads the first box. More than one
                // message for one file is a failure too.
                ASSERT_EQ(v.window.boxes.size(), 1);
                EXPECT_TRUE(v.window.boxes[0].contains(QLatin1String("ends inside its map block")))
                    << name.toStdString() << " cut " << cut << " " << v.window.boxes[0].toStdString();
                EXPECT_EQ(v.snapshot(), before) << name.toStdString() << " cut " << cut;
            }
            // The forms up to 908 bytes have room for 15 layer names, the larger ones for 50.
            const int room = form.size <= 908 ? 15 : 50;
            // The nearest bad counts on either side: -1 below, and 16 or 51 above.
            for (int32_t count : {-1, room + 1}) {
                Fixture over = f;
                // Changes the count in a copy, so the other fixtures of this pass still start from
                // the original.
                over.olderLayerCount = count;
                CfgView v;
                const QString before = v.snapshot();
                EXPECT_FALSE(v.load(over)) << name.toStdString() << " count " << count;
                ASSERT_EQ(v.window.boxes.size(), 1);
                EXPECT_TRUE(v.window.boxes[0].contains(QLatin1String("more than it has room for")))
                    << v.window.boxes[0].toStdString();
                EXPECT_EQ(v.snapshot(), before);
            }
            // A full room reads (depth layers, one key each).
            Fixture full = f;
            // The two depth layers of mapFixture are replaced, otherwise they would take up two of
            // the places.
            full.layers[1].clear();
            // Names run from "100m" to "1500m" or "5000m". As all are different, the full number
            // must arrive in the view.
            for (int k = 0; k < room; ++k)
                full.layers[1].append(cfgfixture::Layer {QByteArray::number(100 * (k + 1)) + "m"});
            CfgView v;
            ASSERT_TRUE(v.load(full)) << name.toStdString();
            EXPECT_EQ(v.view->mapWin->geographicMap()->layerSets[1].layers.size(), room);
        }
    }
}
