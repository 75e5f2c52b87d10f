/*
 * Loads legacy view files, built in memory by a fixture and written to disk, and compares the
 * resulting view with the values put in. Whole-file tests go through CfgView, which loads a
 * fixture, records message boxes and can take a snapshot of the view; the later tests call single
 * steps on raw records: window adjustment, variable numbers, byte turning and criteria forms. Two
 * rules run through the file tests: version and scope decide how bytes are understood, and a load
 * that fails reports it and leaves the view exactly as it was.
 */
#include "views/RViewDoc.h"

#include "CfgViewSetup.h"
#include "TestFiles.h"
#include "ViewDocTestCollection.h"
#include "collection/QELSampleFilter.h"
#include "collops/RStationFilter.h"
#include "derived/RIsoVariable.h"
#include "drawing/DrawingGeometry.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "maps/RSection.h"
#include "views/RView.h"
#include "views/RViewCfgReader.h"

#include <QBitArray>
#include <QDir>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <memory>

namespace {

struct Form
{
    int version;
    bool bigEndian;
};
// Version 33 is where day time and inverting begin to be read, so the forms take versions on both
// sides of it, each in both byte orders.
const Form forms[] = {{29, false}, {29, true}, {32, false}, {32, true},
                      {33, false}, {33, true}, {35, false}, {35, true}};

QString formName(const Form& form)
{
    return QStringLiteral("version %1 %2").arg(form.version).arg(form.bigEndian ? "big-endian" : "little-endian");
}

} // namespace

TEST(RViewCfg, HeaderNamesVersionCollectionAndByteOrder)
{
    // Builds the 43 header bytes by hand: identifier in bytes 0 to 7, collection name from 8,
    // scope as a 32-bit int at 39. The scope is copied in this machine's order, so the expected
    // swap values hold on either kind of machine. QEL3.1234 loses its ninth character here and
    // gives version 123.
    const auto header = [](const QByteArray& identifier, int32_t rawScope) {
        QByteArray bytes(43, '\0');
        std::memcpy(bytes.data(), identifier.constData(), size_t(std::min(identifier.size(), 8)));
        std::memcpy(bytes.data() + 8, "Views", 5);
        std::memcpy(bytes.data() + 39, &rawScope, 4);
        return bytes;
    };
    // The scope doubles as the byte order mark. The raw values -1, 0, 1 and 3 are taken as they
    // stand; 16777216 is 0x01000000 and turns into 1. Raw 4 is turned as well and gives 67108864,
    // or 0x04000000, which the header reader still accepts. A header one byte short of 43 is
    // refused.
    struct
    {
        QByteArray bytes;
        bool ok;
        int version;
        int scope;
        bool swap;
    } cases[] = {
        {header("QEL3.35", 1), true, 35, 1, false},
        // The first five bytes are not examined; the version stops at the first non-digit or byte 7.
        {header("xxxxx29a", -1), true, 29, -1, false},
        {header("QEL3.1234", 0), true, 123, 0, false},
        {header("QEL3.3x", 3), true, 3, 3, false},
        {header("QEL3.x", 3), false, 0, 0, false},
        // Scope 1 in the other byte order.
        {header("QEL3.35", 16777216), true, 35, 1, true},
        {header("QEL3.35", 4), true, 35, 67108864, true},
        {header("QEL3.35", 1).left(42), false, 0, 0, false},
    };
    for (const auto& c : cases) {
        CfgHeader h;
        ASSERT_EQ(RViewCfgReader::readHeader(c.bytes, h), c.ok) << c.bytes.toHex().toStdString();
        if (!c.ok)
            continue;
        EXPECT_EQ(h.version, c.version);
        EXPECT_EQ(h.scope, c.scope);
        EXPECT_EQ(h.swap, c.swap);
        EXPECT_EQ(h.collection, QByteArray("Views"));
    }
    EXPECT_EQ(Fixture().header().mid(39), QByteArray::fromHex("01000000"));
    Fixture big;
    big.bigEndian = true;
    EXPECT_EQ(big.header().mid(39), QByteArray::fromHex("00000001"));
}

TEST(RViewCfg, LayoutOfEveryFormAndByteOrder)
{
    for (const Form& form : forms) {
        const QString what = formName(form);
        CfgView v;
        ASSERT_TRUE(v.load(layoutFixture(form.version, form.bigEndian, 1))) << what.toStdString();
        EXPECT_TRUE(v.window.boxes.isEmpty()) << what.toStdString();
        RView& view = *v.view;

        RMapWindow* map = view.mapWin;
        ASSERT_NE(map, nullptr);
        expectBB(map, 11, 1.5, 8, 1.5, what + " map");
        double west, east, south, north;
        map->geographicMap()->domain(west, east, south, north);
        EXPECT_DOUBLE_EQ(west, -20);
        EXPECT_DOUBLE_EQ(east, 40);
        EXPECT_DOUBLE_EQ(south, 10);
        EXPECT_DOUBLE_EQ(north, 50);
        SymbolType symbol;
        int color;
        double size, small;
        map->symbolProperties(symbol, color, size, small);
        EXPECT_EQ(color, 4);
        EXPECT_FLOAT_EQ(size, 0.6f);
        EXPECT_DOUBLE_EQ(small, 0.2);
        int background;
        map->generalProperties(background);
        EXPECT_EQ(background, 6);
        bool labels, grid;
        map->axisProperties(labels, grid, color);
        EXPECT_TRUE(labels && grid);
        EXPECT_EQ(color, 7);
        RMapWindow::AnnotationStyle style;
        double fontSize;
        map->annotationProperties(style, fontSize);
        EXPECT_EQ(style, RMapWindow::StationLabel);
        EXPECT_DOUBLE_EQ(fontSize, 12);
        EXPECT_DOUBLE_EQ(map->fontSizeFactor, 1.9);
        int alignment;
        double tic, longTic;
        map->axisPropertiesEx(RProjector::Z, alignment, tic, longTic);
        EXPECT_EQ(alignment, 1);
        EXPECT_EQ(map->seriesName, QStringLiteral("GlobHR"));
        const RMapLayerSet& layers = map->geographicMap()->layerSets[1];
        ASSERT_EQ(layers.layers.size(), 1) << what.toStdString();
        const RMapLayer& layer = layers.layers.first();
        EXPECT_EQ(layer.name, QStringLiteral("bathy1000m"));
        EXPECT_EQ(layer.lineColor, 3);
        EXPECT_EQ(layer.lineStyle, 1);
        EXPECT_EQ(layer.lineWidth, int(lineWidthFromQEL3(2)));
        EXPECT_EQ(layer.fillColor, 5);
        EXPECT_EQ(map->geographicMap()->layerSets[3].layers.size(), 1);
        // Scope 1 stores no picks.
        EXPECT_EQ(map->pickedStations.count(), 0);

        // Only the two scatter windows of the file become data windows.
        ASSERT_EQ(view.dataWins.size(), 2) << what.toStdString();
        RDataWindow* w = view.dataWins[0];
        EXPECT_EQ(w->scope, RDataWindow::SCATTER);
        // File records number data variables from 1 and identifiers count from 0, so ids 0, 1 and
        // 2 stand for the file numbers 1, 2 and 3, leaving their sign aside.
        EXPECT_EQ(w->axisVarIdentifier(RProjector::X), RVarIdentifier(0, RVarIdentifier::DataVar));
        EXPECT_EQ(w->axisVarIdentifier(RProjector::Y), RVarIdentifier(1, RVarIdentifier::DataVar));
        EXPECT_EQ(w->axisVarIdentifier(RProjector::Z), RVarIdentifier(2, RVarIdentifier::DataVar));
        EXPECT_FALSE(w->isReversed(RProjector::X));
        EXPECT_TRUE(w->isReversed(RProjector::Y));
        expectBB(w, 8, 2, 6, 3, what + " window 1");
        w->symbolProperties(symbol, color, size, small);
        EXPECT_EQ(color, 3);
        EXPECT_FLOAT_EQ(size, 0.8f);
        EXPECT_FLOAT_EQ(small, 0.3f);
        RDataWindow::HighLightStyle highlight;
        w->generalProperties(background, highlight);
        EXPECT_EQ(background, 31);
        EXPECT_EQ(highlight, RDataWindow::HighlightCurveAndDots);
        w->axisProperties(labels, grid, color);
        EXPECT_TRUE(labels) << what.toStdString();
        EXPECT_TRUE(grid) << what.toStdString();
        EXPECT_EQ(color, 2);
        bool marks;
        w->dataMarkProperties(marks, color, size);
        EXPECT_TRUE(marks);
        EXPECT_EQ(color, 5);
        EXPECT_FLOAT_EQ(size, 0.25f);
        bool shaded, autoScale, isopycnic;
        double xScale, yScale;
        w->griddingProperties(shaded, autoScale, isopycnic, xScale, yScale);
        EXPECT_TRUE(shaded);
        EXPECT_FALSE(autoScale || isopycnic);
        EXPECT_DOUBLE_EQ(xScale, 1.5);
        EXPECT_DOUBLE_EQ(yScale, 2.5);
        bool outliers;
        double p1, p2, p3;
        w->outlierFilterProperties(outliers, p1, p2, p3);
        EXPECT_TRUE(outliers);
        EXPECT_DOUBLE_EQ(p1, 3);
        EXPECT_DOUBLE_EQ(p2, 1.5);
        EXPECT_DOUBLE_EQ(p3, 2);
        // Two records of one level: the later one stays.
        ASSERT_EQ(w->contourSpecs.size(), 2) << what.toStdString();
        EXPECT_DOUBLE_EQ(w->contourSpecs.value(5).lineColor, 6);
        EXPECT_EQ(w->contourSpecs.value(5).lineStyle, lsDotted);
        EXPECT_EQ(w->contourSpecs.value(5).lineWidth, lineWidthFromQEL3(3));
        EXPECT_EQ(w->contourSpecs.value(5).labelCount, 4);
        EXPECT_DOUBLE_EQ(w->contourSpecs.value(5).fontSize, 11);
        EXPECT_DOUBLE_EQ(w->contourSpecs.value(5).fillColor, -1);
        EXPECT_TRUE(w->drawContours);

        RDataWindow* arrows = view.dataWins[1];
        EXPECT_EQ(arrows->plotMode, RDataWindow::ArrowsMode);
        int ax, ay;
        double scale;
        LineWidth width;
        LineStyle lineStyle;
        arrows->arrowProperties(ax, ay, scale, color, width, lineStyle);
        EXPECT_EQ(ax, 1);
        EXPECT_EQ(ay, 2);
        EXPECT_DOUBLE_EQ(scale, 0.5);
        EXPECT_EQ(color, 9);
        EXPECT_EQ(width, lineWidthFromQEL3(3));
        arrows->axisProperties(labels, grid, color);
        // Labels and grid are off here but on in the first window, which shows that the flags are
        // taken from each window's own record.
        EXPECT_FALSE(labels);
        EXPECT_FALSE(grid);

        // Versions up to 32 store no usable day time: 0:00 to 23:59.
        double h0, m0, h1, m1;
        view.stationFilter->dayTime(h0, m0, h1, m1);
        if (form.version <= 32) {
            EXPECT_FALSE(view.stationFilter->checkDayTime) << what.toStdString();
        } else {
            // From version 33 on the stored times count; this fixture's run from 1:03 to 2:04.
            EXPECT_TRUE(view.stationFilter->checkDayTime) << what.toStdString();
            EXPECT_EQ(QList<double>({h0, m0, h1, m1}), QList<double>({1, 3, 2, 4})) << what.toStdString();
        }
        EXPECT_EQ(view.stationFilter->cruises, QStringList("M*"));
        EXPECT_EQ(view.stationFilter->requiredVarIds, QList<int>({1, 2}));
        EXPECT_FALSE(view.stationFilter->checkDomain);
        EXPECT_TRUE(w->sampleFilter.isQualityFiltering(0));
        ASSERT_NE(view.isoVarSet, nullptr);
    }
}

// One file carries windows for several scopes, and the scope in its header picks which of them
// become data windows and where the map is placed. The checks below see one window for scopes 0, 2
// and 3, none for -1, and another map box each time.
TEST(RViewCfg, ScopeDecidesWindowsVariablesAndMapPlace)
{
    for (const Form& form : forms) {
        const QString what = formName(form);
        {
            CfgView v;
            ASSERT_TRUE(v.load(layoutFixture(form.version, form.bigEndian, 2))) << what.toStdString();
            ASSERT_EQ(v.view->dataWins.size(), 1);
            RDataWindow* w = v.view->dataWins[0];
            EXPECT_EQ(w->scope, RDataWindow::SECTION);
            // 200000 is what cfgVarIdentifier gives for number 0 on a section's X or Y axis, while
            // 0 on Z means no variable.
            EXPECT_EQ(w->axisVarIdentifier(RProjector::X), RVarIdentifier(200000, RVarIdentifier::DataVar));
            EXPECT_TRUE(w->axisVarIdentifier(RProjector::Z).isMissing()) << what.toStdString();
            expectBB(v.view->mapWin, 10, 2, 7, 2, what + " map");
        }
        {
            CfgView v;
            ASSERT_TRUE(v.load(layoutFixture(form.version, form.bigEndian, 3))) << what.toStdString();
            ASSERT_EQ(v.view->dataWins.size(), 1);
            RDataWindow* w = v.view->dataWins[0];
            EXPECT_EQ(w->scope, RDataWindow::SURFACE);
            // Surface windows refer to iso variables, whose numbers are used unchanged and not
            // lowered by one.
            EXPECT_EQ(w->axisVarIdentifier(RProjector::X), RVarIdentifier(0, RVarIdentifier::IsoVar));
            EXPECT_EQ(w->axisVarIdentifier(RProjector::Y), RVarIdentifier(1, RVarIdentifier::IsoVar));
            EXPECT_EQ(w->geographicMap(), v.view->geoMap);
            expectBB(v.view->mapWin, 4, 0.5, 3, 0.5, what + " map");
        }
        for (int scope : {-1, 0}) {
            CfgView v;
            ASSERT_TRUE(v.load(layoutFixture(form.version, form.bigEndian, scope))) << what.toStdString();
            EXPECT_EQ(v.view->dataWins.size(), scope == 0 ? 1 : 0);
            expectBB(v.view->mapWin, scope == 0 ? 12 : 20, scope == 0 ? 1 : 2, scope == 0 ? 9 : 15,
                     scope == 0 ? 1 : 2, what + " map");
            // Station numbers from 1, the alignment code truncated.
            const RPickStatSet& picks = v.view->mapWin->pickedStations;
            ASSERT_EQ(picks.count(), 2) << what.toStdString();
            // The stored order is kept: stations 2 and 1 become ids 1 and 0.
            EXPECT_EQ(picks.stationIds, QList<int>({1, 0}));
            EXPECT_EQ(picks.textAligns[0].alignment(), RTextAlign::RightTop);
            EXPECT_EQ(picks.textAligns[1].alignment(), RTextAlign::LeftCenter);
        }
    }
}

// With scope 0 or -1 the four scope bytes are equal, so the pick count has to show the order.
// Big-endian 2 reads as 33554432 on a little-endian machine, far above 500, and is turned back to
// 2. A little-endian 501 is also taken for the other order and fails. The table is written for a
// little-endian machine.
TEST(RViewCfg, PickCountSwitchesByteOrder)
{
    // Scopes -1 and 0 read alike in both byte orders: a count from 501 on (as unsigned, in this
    // machine's order) is one of the other order.
    struct
    {
        bool bigEndian;
        int count;
        bool loads;
    } cases[] = {{false, 2, true}, {true, 2, true}, {false, 500, true}, {true, 501, true}, {false, 501, false}};
    for (const auto& c : cases) {
        Fixture f = layoutFixture(35, c.bigEndian, 0);
        f.picks.clear();
        // The picks alternate between stations 1 and 2, so however many records there are, two
        // picked stations remain.
        for (int i = 0; i < c.count; ++i)
            f.picks.append({1 + i % 2, 5});
        CfgView v;
        EXPECT_EQ(v.load(f), c.loads) << c.count << (c.bigEndian ? " big-endian" : "");
        if (c.loads) {
            expectBB(v.view->mapWin, 12, 1, 9, 1, QStringLiteral("picks %1").arg(c.count));
            EXPECT_EQ(v.view->mapWin->pickedStations.count(), 2);
        }
    }
}

TEST(RViewCfg, HeaderRulesRefuseBeforeReading)
{
    // Versions 19 to 35 are read; 18 and 36 are refused for the number alone. Up to version 24 the
    // collection name must match, ignoring case, and from 25 on it no longer matters. Cases that
    // pass both rules then fail on the missing body, which their message shows.
    struct
    {
        int version;
        QByteArray collection;
        const char* reason;
    } cases[] = {
        {24, "other", "made for the collection \"other\""},
        {19, "other", "made for the collection \"other\""},
        // Names compare ignoring case; later versions of another collection are read (and this
        // header-only file ends early).
        {24, "VIEWS", "ends inside"},
        {25, "other", "ends inside"},
        {18, "views", "version 18"},
        {36, "views", "version 36"},
    };
    for (const auto& c : cases) {
        CfgView v;
        const QString before = v.snapshot();
        Fixture f;
        f.version = c.version;
        f.collection = c.collection;
        f.scope = -1;
        EXPECT_FALSE(RViewDoc::loadCfgFile(v.view.get(), v.write(f.header()))) << c.version;
        ASSERT_EQ(v.window.boxes.size(), 1);
        EXPECT_TRUE(v.window.boxes[0].contains(QLatin1String(c.reason))) << v.window.boxes[0].toStdString();
        EXPECT_EQ(v.snapshot(), before);
    }
    // Another collection from version 25 on: the layout is read all the same.
    CfgView v;
    Fixture f = layoutFixture(29, false, 1);
    f.collection = "other";
    EXPECT_TRUE(v.load(f));
    EXPECT_EQ(v.view->dataWins.size(), 2);
}

TEST(RViewCfg, QualityMaskAcceptsFlags)
{
    // Two encodings meet here. With 128 set, the bits 1, 2, 4 and 8 accept the flags '0', '1', '4'
    // and '8' one by one: 128 + 8 + 2 accepts '1' and '8', 135 accepts '0', '1' and '4'. Without
    // it the number is a code of its own, where 4 accepts the same flags as 135 and 2 only '1'.
    // The masks 8 and 143 let everything through, so no filter is set.
    struct
    {
        int32_t mask;
        const char* accepted;
    } cases[] = {
        {4, "014"}, {135, "014"}, {2, "1"}, {0, "0"}, {1, "01"}, {8, ""}, {143, ""}, {128 + 8 + 2, "18"},
    };
    for (const auto& c : cases) {
        Fixture f = layoutFixture(35, false, 1);
        f.qualityMask = c.mask;
        CfgView v;
        ASSERT_TRUE(v.load(f));
        const QELSampleFilter& filter = v.view->dataWins[0]->sampleFilter;
        const QString accepted = QLatin1String(c.accepted);
        EXPECT_EQ(filter.isQualityFiltering(), !accepted.isEmpty()) << c.mask;
        if (accepted.isEmpty())
            continue;
        for (int id = 0; id < 3; ++id) {
            // The filter holds a bit for each of 128 character codes, so testBit('4') asks for bit
            // 52.
            const QBitArray bits = filter.qualityFilter(id);
            ASSERT_EQ(bits.size(), 128);
            for (char flag : {'0', '1', '4', '8'})
                EXPECT_EQ(bits.testBit(flag), accepted.contains(QLatin1Char(flag))) << c.mask << " " << flag;
        }
        EXPECT_EQ(*v.view->isoVarSet->sampleFilter(), filter);
    }
}

TEST(RViewCfg, CriteriaSetOnlyWhatDiffersFromDefaults)
{
    for (const Form& form : forms) {
        {
            Fixture f = layoutFixture(form.version, form.bigEndian, 1);
            f.cruise = "*";
            f.required.clear();
            f.qualityMask = 143;
            // The four dayTime slots hold both hours before both minutes: 0, 23, 0, 59 means 0:00
            // to 23:59. Together with the other values set here nothing is restricted, and the
            // station filter must stay relaxed.
            f.dayTime[0] = 0;
            f.dayTime[1] = 23;
            f.dayTime[2] = 0;
            f.dayTime[3] = 59;
            CfgView v;
            ASSERT_TRUE(v.load(f));
            EXPECT_TRUE(v.view->stationFilter->isRelaxed()) << formName(form).toStdString();
            EXPECT_FALSE(v.view->dataWins[0]->sampleFilter.isQualityFiltering());
        }
        {
            Fixture f = layoutFixture(form.version, form.bigEndian, 1);
            f.years[0] = 1990;
            // Years are held to 9999, so 12000 ends the period there. The start combines year 1990
            // with day 5 of month 1 at 0:00, and the end falls on the last minute of the last
            // year.
            f.years[1] = 12000;
            f.days[0] = 5;
            f.stationNumbers[1] = 40;
            f.invert = 1;
            f.critDomain[0] = -10;
            CfgView v;
            ASSERT_TRUE(v.load(f));
            RStationFilter* filter = v.view->stationFilter;
            double y0, mo0, d0, h0, mi0, y1, mo1, d1, h1, mi1;
            filter->period(y0, mo0, d0, h0, mi0, y1, mo1, d1, h1, mi1);
            EXPECT_EQ(QList<double>({y0, mo0, d0, h0, mi0, y1, mo1, d1, h1, mi1}),
                      QList<double>({1990, 1, 5, 0, 0, 9999, 12, 31, 23, 59}))
                << formName(form).toStdString();
            // Stations count from 1 in the file and from 0 in the filter, so 40 becomes 39.
            EXPECT_EQ(filter->lastStationId, 39);
            // The invert mark is honoured from version 33 on; the older forms load with it set and
            // must ignore it.
            EXPECT_EQ(filter->isInverting, form.version >= 33);
            EXPECT_TRUE(filter->checkDomain);
            double west, east, south, north;
            filter->domain(west, east, south, north);
            EXPECT_DOUBLE_EQ(west, -10);
        }
        {
            Fixture f = layoutFixture(form.version, form.bigEndian, 1);
            f.domainMode = 1;
            f.polygonLon = {-10, 20, 20, -10};
            f.polygonLat = {15, 15, 40, 40};
            CfgView v;
            ASSERT_TRUE(v.load(f));
            EXPECT_TRUE(v.view->stationFilter->checkPolygon) << formName(form).toStdString();
            EXPECT_GE(v.view->stationFilter->polygon.size(), 4);
        }
    }
}

TEST(RViewCfg, SectionIsAPlainNameBesideTheFile)
{
    const QByteArray section(">Line\n0 0.08 2 0 17\n0 20\n10 25\nStation Depths\n");
    struct
    {
        const char* name;
        bool defined;
    } cases[] = {{"Line", true}, {"../Line", false}, {"sub/Line", false}, {"sub\\Line", false}, {"Missing", false}};
    for (const auto& c : cases) {
        CfgView v;
        // A section of this name lies beside the view file, in a subfolder and in the data folder.
        // sub/Line.sec really exists, so its refusal comes from the separator in the name and not
        // from a missing file.
        ASSERT_TRUE(writeFile(v.data.views("Line.sec"), section));
        QDir().mkpath(v.data.views("sub"));
        ASSERT_TRUE(writeFile(v.data.views("sub/Line.sec"), section));
        ASSERT_TRUE(writeFile(v.data.dir.filePath("Line.sec"), section));
        Fixture f = layoutFixture(35, false, 1);
        f.sectionName = c.name;
        // A section name that is not accepted costs only the section: the load itself still
        // succeeds.
        ASSERT_TRUE(v.load(f)) << c.name;
        EXPECT_EQ(v.view->mapWin->section.defined, c.defined) << c.name;
    }
}

TEST(RViewCfg, DamagedFilesLeaveTheViewAlone)
{
    const auto base = [] { return layoutFixture(35, false, 0); };
    // Each case breaks one thing in an otherwise loadable file. Some counts are refused for their
    // size, such as 51 contours with all their records present, others because the file ends
    // before the announced records, such as 20 windows. Geometry that is not finite or far too
    // large is refused as well.
    struct
    {
        const char* what;
        std::function<void(Fixture&)> damage;
    } cases[] = {
        {"21 windows", [](Fixture& f) { f.windows[1] = QVector<Window>(21, Window()); }},
        {"negative window count", [](Fixture& f) { f.windowCounts[2] = -1; }},
        {"window count past the end", [](Fixture& f) { f.windowCounts[3] = 20; }},
        {"51 contours", [](Fixture& f) { f.windows[1][0].contours = QVector<cfgfixture::Contour>(51); }},
        {"negative contour count", [](Fixture& f) { f.windows[1][0].contourCount = -2; }},
        {"1501 polygon points",
         [](Fixture& f) {
             f.domainMode = 1;
             f.polygonLon = QVector<float>(1501, 1.0f);
             f.polygonLat = QVector<float>(1501, 1.0f);
         }},
        {"negative polygon count",
         [](Fixture& f) {
             f.domainMode = 1;
             f.polygonCount = -1;
         }},
        {"51 required variables", [](Fixture& f) { f.requiredCount = 51; }},
        {"negative required count", [](Fixture& f) { f.requiredCount = -1; }},
        {"huge pick count", [](Fixture& f) { f.picks = QVector<std::pair<int32_t, float>>(3, {1, 0}); }},
        {"layer count past the end", [](Fixture& f) { f.layers[6] = QVector<cfgfixture::Layer>(3); }},
        {"unknown map type", [](Fixture& f) { f.mapType = 8; }},
        {"unknown scope", [](Fixture& f) { f.scope = -2; }},
        {"no geometry", [](Fixture& f) { f.mapGeometry[1][0] = std::numeric_limits<float>::quiet_NaN(); }},
        {"no bounding box",
         [](Fixture& f) { f.windows[0][0].bbXOffset = std::numeric_limits<float>::infinity(); }},
        {"map length beyond any page", [](Fixture& f) { f.mapGeometry[1][0] = 1e23f; }},
        {"map offset beyond any page", [](Fixture& f) { f.mapGeometry[1][3] = -1e30f; }},
        {"window length beyond any page", [](Fixture& f) { f.windows[0][0].bbYLength = 3e25f; }},
        {"last station number of no station", [](Fixture& f) { f.stationNumbers[1] = INT32_MIN; }},
        {"negative first station number", [](Fixture& f) { f.stationNumbers[0] = -5; }},
    };
    for (const auto& c : cases) {
        Fixture f = base();
        c.damage(f);
        QByteArray bytes = f.bytes();
        // Two cases are finished in the bytes themselves. The pick count sits right behind the
        // 43-byte header and is set to the little-endian bytes of 2147483647.
        if (QByteArray(c.what) == "huge pick count")
            std::memcpy(bytes.data() + 43, "\xff\xff\xff\x7f", 4);
        // chop() takes the number of bytes to remove, so this keeps the first 43 + 4 + 32 + 452 +
        // 300 = 831 and drops the rest, whatever the full length is.
        if (QByteArray(c.what) == "layer count past the end")
            bytes.chop(bytes.size() - (43 + 4 + 2 * 16 + 452 + 100 * 3));
        CfgView v;
        const QString before = v.snapshot();
        // Kept for its address only: a reader that rebuilt the view with equal contents would pass
        // the snapshot but not this check.
        RWindow* map = v.view->mapWin;
        EXPECT_FALSE(RViewDoc::loadCfgFile(v.view.get(), v.write(bytes))) << c.what;
        EXPECT_EQ(v.view->mapWin, map) << c.what;
        EXPECT_TRUE(v.snapshot() == before) << c.what;
        EXPECT_EQ(v.window.boxes.size(), 1) << c.what;
    }
}

// Also run under valgrind: no cut may read past the data.
TEST(RViewCfg, EveryCutEndsInFalseWithTheViewAlone)
{
    for (const Form& form : {Form {19, false}, Form {20, true}, Form {29, true}, Form {35, false}}) {
        Fixture f = layoutFixture(form.version, form.bigEndian, 0);
        f.domainMode = 1;
        f.polygonLon = {-10, 20, 20};
        f.polygonLat = {15, 15, 40};
        const QByteArray bytes = f.bytes();
        // One view serves all cuts of a form, which works only because a failed load leaves it as
        // it was; a single change would show in the checks that follow.
        CfgView v;
        const QString before = v.snapshot();
        const RMapWindow* map = v.view->mapWin;
        const RStationFilter* filter = v.view->stationFilter;
        const QString path = v.data.views("Cut.cfg");
        int loaded = 0;
        for (int n = 0; n < bytes.size(); ++n) {
            ASSERT_TRUE(writeFile(path, bytes.left(n)));
            loaded += RViewDoc::loadCfgFile(v.view.get(), path) ? 1 : 0;
            // Any rebuild would have replaced the map window and the filter.
            ASSERT_EQ(v.view->mapWin, map) << n;
            ASSERT_EQ(v.view->stationFilter, filter) << n;
        }
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(v.snapshot(), before);
        // The uncut file must load, or the failures before it would say nothing about the cuts.
        ASSERT_TRUE(writeFile(path, bytes));
        EXPECT_TRUE(RViewDoc::loadCfgFile(v.view.get(), path)) << formName(form).toStdString();
    }
}

TEST(RViewCfg, LoadViewTakesTheFileOrKeepsTheView)
{
    CfgView v;
    const QString path = v.write(layoutFixture(33, true, 1).bytes());
    RView view(&v.window, &v.data.collection, path);
    EXPECT_EQ(view.filePath, path);
    EXPECT_EQ(view.dataWins.size(), 2);
    EXPECT_FALSE(view.modified);

    // A damaged file: the view with windows stays as it was.
    const QString before = view.toDomDocument().toString();
    const QString damaged = v.write(layoutFixture(33, true, 1).bytes().left(700), QStringLiteral("Bad.cfg"));
    EXPECT_FALSE(RViewDoc::loadView(&view, damaged, true));
    EXPECT_EQ(view.toDomDocument().toString(), before);
    EXPECT_EQ(view.filePath, path);
}

TEST(RViewCfg, CheckWinAdjustsOlderWindowsThatShowCoordinates)
{
    // In the table a section is adjusted when X is 0 and Z names a variable, a surface when X and
    // Y are 0 and 1 and Z names a variable. The station case stays as it is, and the scatter case
    // is adjusted with no Z at all.
    struct
    {
        int scope;
        int32_t x, y, z;
        bool adjusted;
    } cases[] = {
        {RDataWindow::SCATTER, 3, 4, 0, true},      {RDataWindow::STATION, 0, 1, 2, false},
        {RDataWindow::SECTION, 0, 2, 3, true},      {RDataWindow::SECTION, 0, 2, 0, false},
        {RDataWindow::SECTION, 1, 2, 3, false},     {RDataWindow::SURFACE, 0, 1, 3, true},
        {RDataWindow::SURFACE, 0, 1, 0, false},     {RDataWindow::SURFACE, 0, 2, 3, false},
    };
    for (const auto& c : cases) {
        Q3_QELWIN record;
        record.setI32(28, c.x);
        record.setI32(52, c.y);
        record.setI32(92, c.z);
        // The start values 4, 7, 8 and 1.5 differ from the adjusted 0, 2, 2 and 0.9, so a field
        // that was not written cannot pass for an adjusted one.
        record.setI32(124, 4);
        record.setF32(132, 7);
        record.setF32(136, 8);
        record.setF32(116, 1.5f);
        RViewDoc::cfgCheckWin(record, c.scope);
        EXPECT_EQ(record.i32(124), c.adjusted ? 0 : 4) << c.scope << " " << c.x << c.y << c.z;
        EXPECT_FLOAT_EQ(record.f32(132), c.adjusted ? 2 : 7);
        EXPECT_FLOAT_EQ(record.f32(136), c.adjusted ? 2 : 8);
        EXPECT_FLOAT_EQ(record.f32(116), c.adjusted ? 0.9f : 1.5f);
    }
}

TEST(RViewCfg, VariableRuleOfWindowRecords)
{
    const RVarIdentifier none;
    const auto data = [](int id) { return RVarIdentifier(id, RVarIdentifier::DataVar); };
    const auto iso = [](int id) { return RVarIdentifier(id, RVarIdentifier::IsoVar); };
    // The sign of a data variable's number is dropped and one taken off, so 3 and -3 both give id
    // 2. 0 gives none, except on a section's X and Y. A surface takes the number without its sign
    // as an iso variable, so -1 gives 1. Scope 4 is unknown and gives none, and so does INT_MIN,
    // whose absolute value does not fit an int.
    struct
    {
        int number, scope;
        RProjector::AxisID axis;
        RVarIdentifier expected;
    } cases[] = {
        {3, RDataWindow::STATION, RProjector::X, data(2)},  {-3, RDataWindow::SCATTER, RProjector::Y, data(2)},
        {0, RDataWindow::STATION, RProjector::X, none},     {0, RDataWindow::SCATTER, RProjector::Z, none},
        {0, RDataWindow::SECTION, RProjector::X, data(200000)}, {0, RDataWindow::SECTION, RProjector::Y, data(200000)},
        {0, RDataWindow::SECTION, RProjector::Z, none},     {-5, RDataWindow::SECTION, RProjector::Z, data(4)},
        {0, RDataWindow::SURFACE, RProjector::X, iso(0)},   {-1, RDataWindow::SURFACE, RProjector::Y, iso(1)},
        {4, RDataWindow::SURFACE, RProjector::Z, iso(4)},   {2, 4, RProjector::X, none},
        {INT_MIN, RDataWindow::STATION, RProjector::X, none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RViewDoc::cfgVarIdentifier(c.number, c.scope, c.axis), c.expected) << c.number << " " << c.scope;
}

TEST(RViewCfg, MapSwapTurnsTheRegionsOfEachForm)
{
    const auto swapped32 = [](int32_t v) {
        swapBytes4(reinterpret_cast<unsigned char*>(&v), 1);
        return v;
    };
    const auto swapped16 = [](int16_t v) {
        swapBytes2(reinterpret_cast<unsigned char*>(&v), 1);
        return v;
    };
    Q3_MAPWIN current;
    // The int at 228 ends where the text at 232 begins, so a region turned four bytes too far
    // would garble GlobHR. The int at 372, right behind the turned one at 368, has to stay as it
    // is.
    current.setI32(228, 5);
    current.setI32(368, 6);
    current.setI16(414, 7);
    current.setText(232, 81, "GlobHR");
    current.setI32(372, 8);
    // Without the swap the record must stay untouched; the same record is then turned once,
    // because a second turn would restore it.
    RViewDoc::cfgMapSwap(current, false);
    EXPECT_EQ(current.i32(228), 5);
    RViewDoc::cfgMapSwap(current, true);
    EXPECT_EQ(current.i32(228), swapped32(5));
    EXPECT_EQ(current.i32(368), swapped32(6));
    EXPECT_EQ(current.i16(414), swapped16(7));
    EXPECT_EQ(current.text(232, 81), QByteArray("GlobHR"));
    EXPECT_EQ(current.i32(372), 8);

    // Numbers are turned, the texts between them never.
    Q3_MAPWIN125 older;
    older.setI32(276, 5);
    older.setI32(860, 6);
    older.setI32(904, 7);
    older.setText(404, 31, "abcdefghijklmnopqrstuvwxyz");
    older.setText(466, 31, "bathy");
    older.setText(745, 31, "coast");
    RViewDoc::cfgMapSwap(older, true);
    EXPECT_EQ(older.i32(276), swapped32(5));
    EXPECT_EQ(older.i32(860), swapped32(6));
    EXPECT_EQ(older.i32(904), swapped32(7));
    EXPECT_EQ(older.text(404, 31), QByteArray("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(older.text(466, 31), QByteArray("bathy"));
    EXPECT_EQ(older.text(745, 31), QByteArray("coast"));

    Q3_MAPWIN128 longer;
    longer.setI32(236, 5);
    longer.setI32(1220, 6);
    // The byte at 240 and the text from 241 come directly behind the int at 236, without padding
    // between; both must be left out of the turn, as must the int at 1132.
    longer.setU8(240, 1);
    longer.setText(241, 15, "bathy");
    longer.setI32(1132, 8);
    RViewDoc::cfgMapSwap(longer, true);
    EXPECT_EQ(longer.i32(236), swapped32(5));
    EXPECT_EQ(longer.i32(1220), swapped32(6));
    EXPECT_EQ(longer.u8(240), 1);
    EXPECT_EQ(longer.text(241, 15), QByteArray("bathy"));
    EXPECT_EQ(longer.i32(1132), 8);
}

TEST(RViewCfg, OlderCriteriaFormsMoveIntoTheCurrentOne)
{
    // The form grows with the version: 400 bytes at 23, 416 at 24 and 28, 460 at 29 and 34. The
    // 400-byte form holds no domain, so west stays at the map's 1; 416 brings the stored 5; only
    // 460 carries the domain mode 1.
    struct
    {
        int version;
        int size;
        float west;
        int32_t domainMode;
    } cases[] = {{23, 400, 1, 0}, {24, 416, 5, 0}, {28, 416, 5, 0}, {29, 460, 5, 1}, {34, 460, 5, 1}};
    for (const auto& c : cases) {
        for (bool bigEndian : {false, true}) {
            Fixture f;
            f.version = c.version;
            f.bigEndian = bigEndian;
            f.stationNumbers[0] = 3;
            f.days[0] = 7;
            f.years[0] = -32000;
            f.years[1] = 12000;
            f.critDomain[0] = 5;
            f.domainMode = 1;
            f.qualityMask = 4;
            f.required = {4, 2};
            f.bottomRange[0] = -50;
            // The older forms are the start of the 460-byte one, so cutting it gives them without
            // a writer of their own.
            QByteArray bytes = f.criteria460().left(c.size);
            // An int32 year beyond the int16 range.
            std::memcpy(bytes.data() + 84, cfgfixture::Record(4, bigEndian).i32(0, -40000).bytes.constData(), 4);

            Q3_MAPWIN map;
            // The map's domain is 1 to 2 by 3 to 4, unlike the fixture's, so it can be told where
            // an edge in the result came from.
            map.setF32(172, 1);
            map.setF32(176, 2);
            map.setF32(180, 3);
            map.setF32(184, 4);
            Q3_SELECTIONCRITERIA criteria;
            // The defaults have to be laid down first: the reader then overwrites what its form
            // contains, and the domain that the shortest form lacks keeps the values from the map.
            RViewDoc::cfgDfltSelCrit(nullptr, map, criteria);
            CfgHeader header;
            header.version = c.version;
            header.swap = bigEndian;
            RViewCfgReader reader(bytes, header);
            ASSERT_EQ(reader.readSelCrit(criteria), 0) << c.version;
            const QString what = QStringLiteral("version %1%2").arg(c.version).arg(bigEndian ? " swapped" : "");
            EXPECT_EQ(criteria.i32(148), 3) << what.toStdString();
            EXPECT_EQ(criteria.i16(120), 7);
            // -40000 is held to -9999; plainly cut to 16 bits it would have become 25536.
            EXPECT_EQ(criteria.i16(124), -9999);
            EXPECT_EQ(criteria.i16(126), 9999);
            EXPECT_EQ(criteria.i32(156), -50);
            EXPECT_EQ(criteria.i32(172), 4);
            EXPECT_EQ(criteria.i32(176), 2);
            EXPECT_EQ(criteria.i32(372), 2);
            EXPECT_FLOAT_EQ(criteria.f32(412), c.west) << what.toStdString();
            EXPECT_FLOAT_EQ(criteria.f32(416), c.size == 400 ? 2 : 40);
            EXPECT_EQ(criteria.i32(376), c.domainMode) << what.toStdString();
            // The old code 4 is rewritten as 135, the bit form that accepts the same flags.
            EXPECT_EQ(criteria.i32(428), 135);
            EXPECT_EQ(criteria.text(23, 21), QByteArray("0"));
            EXPECT_EQ(criteria.i32(380), 0);
            EXPECT_EQ(criteria.i32(384), -1);
            // Months 1 to 12 and days 1 to 31 are the whole year; the stored start day 7 goes to
            // offset 120 and must not reach these fields.
            const int16_t season[4] = {criteria.i16(128), criteria.i16(130), criteria.i16(132), criteria.i16(134)};
            EXPECT_EQ(QList<int>({season[0], season[1], season[2], season[3]}), QList<int>({1, 12, 1, 31}));
        }
    }
}
