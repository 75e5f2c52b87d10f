#include "datawindows/RDataWindow.h"

#include "TestCollections.h"
#include "datawindows/FakeLoaded.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "gobjects/RPath.h"
#include "maps/MapWindowFixture.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/Formatting.h"
#include "views/RView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using V = QELVariable;
using Axis = RProjector::AxisID;

const std::vector<testcoll::Var> dataVars = {
    {"Depth", "m", V::BASIC, 1, V::FLOAT},
    {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
    {"Salinity", "", V::BASIC, 4, V::FLOAT},
    {"Longitude", "degrees_east", V::BASIC, 2, V::DOUBLE},
    {"Latitude", "degrees_north", V::BASIC, 2, V::DOUBLE},
    {"Chronological Julian Date", "days", V::BASIC, 5, V::DOUBLE},
    {"Time", "hours since 2000-01-01", V::BASIC, 2, V::DOUBLE},
};

// An open in-memory collection of the variables, without stations.
struct Collection
{
    explicit Collection(const std::vector<testcoll::Var>& datas = dataVars, CollectionFormat format = QELCF6)
        : collection(dir.filePath(QStringLiteral("windows.qel")))
    {
        auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(), datas, format);
        storage->markOpen();
        collection.setCollection(storage);
        collection.allocMembers();
    }

    QTemporaryDir dir;
    RCollection collection;
};

// A view of the collection with a station map over a geographic map, and an isosurface set
// holding the basic variables and temperature at 100 m.
struct View
{
    View() : view(nullptr, &data.collection)
    {
        delete view.geoMap;
        view.geoMap = new RGeographicMap(-20.0, 40.0, 10.0, 50.0);
        // The layout's station filter looked at the map that went.
        view.setStationFilter(new RStationFilter(&data.collection, view.geoMap));
        map = new RMapWindow(&view, &data.collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
        auto* set = new RIsoVarSet(&data.collection, &map->validStations, view.geoMap);
        set->setBasicVars();
        tempIso = set->appendVar(new RIsoVariable(set, 1, 0, 100.0), QEL::missINT32);
        view.setIsoVarSet(set);
    }

    // A window with nothing pending, so that a test sees only what it requests.
    RDataWindow* window(RDataWindow::WindowScope scope)
    {
        auto* w = new RDataWindow(&view, &data.collection, scope);
        view.setDataWin(w, 0);
        w->setDone(RDataWindow::EndOfSteps);
        return w;
    }

    Collection data;
    RView view;
    RMapWindow* map = nullptr;
    int tempIso = -1;
};

RVarIdentifier dataVar(int id)
{
    return RVarIdentifier(id, RVarIdentifier::DataVar);
}

QString pending(const RDataWindow* w)
{
    QString bits;
    for (int i = 0; i < w->pendingSteps.size(); ++i)
        bits += w->pendingSteps.testBit(i) ? '1' : '0';
    return bits;
}

// A derived variable of the kind in the view's set; its id.
int addDerived(RView& view, DRVDVART::VarType kind, const char* name)
{
    QEL::Status status = QEL::NoErr;
    QString message;
    auto* var = new RDrvdVariable(status, message, view.collection, name, "", kind, 2, {}, {}, {}, {}, nullptr);
    return view.drvdVarSet->appendVar(var, QEL::missINT32);
}

void markCaptured(RDataWindow* w)
{
    w->pieces.append(RPixmap());
    w->painted = true;
    w->drawn = true;
}

bool isErased(const RDataWindow* w)
{
    return w->pieces.isEmpty() && !w->painted && !w->drawn;
}

} // namespace

TEST(RDataWindow, FreshWindowsTakeTheDefaultsOfTheirScopeAndCollection)
{
    const struct
    {
        RDataWindow::WindowScope scope;
        CollectionFormat format;
        double size, smallSize;
        bool marks;
    } cases[] = {
        {RDataWindow::STATION, QELCF6, 1.8, 1.0, true},  {RDataWindow::SCATTER, QELCF6, 0.8, 0.3, true},
        {RDataWindow::SECTION, QELCF6, 1.8, 1.0, true},  {RDataWindow::SURFACE, QELCF6, 1.8, 1.0, true},
        {RDataWindow::SCATTER, NETCDF, 0.8, 0.3, false}, {RDataWindow::STATION, NETCDF, 1.8, 1.0, false},
    };
    for (const auto& c : cases) {
        Collection data(dataVars, c.format);
        RDataWindow w(nullptr, &data.collection, c.scope);
        EXPECT_EQ(w.scope, c.scope);
        EXPECT_EQ(w.symbolSize, c.size) << c.scope;
        EXPECT_EQ(w.smallSymbolSize, c.smallSize) << c.scope;
        EXPECT_EQ(w.hasDefaultSymbolProperties(), c.scope != RDataWindow::SCATTER);
        EXPECT_EQ(w.drawDataMarks, c.marks) << c.format;
        EXPECT_EQ(pending(&w), "11111");
        EXPECT_EQ(w.plotMode, RDataWindow::ColoredDots);
        EXPECT_TRUE(w.xVar.isMissing() && w.yVar.isMissing() && w.zVar.isMissing());
        EXPECT_EQ(w.xVar.kind, RVarIdentifier::DataVar);
        EXPECT_EQ(w.xTitleOffset, QEL::missDOUBLE);
        EXPECT_TRUE(w.hasDefaultAxisProperties() && w.hasDefaultLineProperties());
        double snr, value;
        int nonNegative, polygon;
        QString file;
        w.divaProperties(snr, nonNegative, file, value, polygon);
        EXPECT_EQ(snr, 50);
        EXPECT_EQ(nonNegative, 0);
        EXPECT_TRUE(file.isEmpty());
        EXPECT_EQ(value, -1e10);
        EXPECT_EQ(polygon, 1);
        EXPECT_EQ(w.objType, otDataWindow);
        EXPECT_FALSE(w.postData || w.RGObject::clipping || w.dragging);
    }
}

TEST(RDataWindow, TheAddWindowConstructorDefaultsYAndSetsTheAxes)
{
    View v;
    RDataWindow profile(&v.view, &v.data.collection, nullptr, nullptr, RDataWindow::STATION, 10, 2, 8, 2, 1, false,
                        -1, true, QEL::missINT32, false);
    EXPECT_EQ(profile.xVar, dataVar(1));
    EXPECT_EQ(profile.yVar, dataVar(v.data.collection.primaryVarID()));
    EXPECT_TRUE(profile.yReversed);
    EXPECT_TRUE(profile.zVar.isMissing());

    RDataWindow surface(&v.view, &v.data.collection, nullptr, nullptr, RDataWindow::SURFACE, 10, 2, 8, 2, 0, false,
                        -1, true, v.tempIso, false);
    EXPECT_EQ(surface.xVar, RVarIdentifier(0, RVarIdentifier::IsoVar));
    EXPECT_EQ(surface.yVar, RVarIdentifier(1, RVarIdentifier::IsoVar));
    EXPECT_FALSE(surface.yReversed);
    EXPECT_EQ(surface.zVar, RVarIdentifier(v.tempIso, RVarIdentifier::IsoVar));
}

TEST(RDataWindow, GriddingPropertiesCountWhatChanged)
{
    const struct
    {
        bool shaded, autoScale, isopycnic;
        double xLength, yLength;
        int result;
        double storedX, storedY;
        const char* steps;
    } cases[] = {
        // Automatic lengths unchanged: given lengths are ignored.
        {true, true, false, 5.0, 5.0, 0, 2.0, 2.0, "00000"},
        {true, false, false, 2.004, 2.0, 2, 2.0, 2.0, "00111"},
        {false, true, false, 5.0, 5.0, 1, 2.0, 2.0, "00000"},
        {false, false, false, 3.456, 1.0, 3, 3.46, 1.0, "00111"},
        {true, true, true, 7.0, 7.0, 2, 7.0, 7.0, "00111"},
    };
    View v;
    for (const auto& c : cases) {
        RDataWindow* w = v.window(RDataWindow::SCATTER);
        EXPECT_EQ(w->setGriddingProperties(c.shaded, c.autoScale, c.isopycnic, c.xLength, c.yLength), c.result)
            << c.xLength;
        bool shaded, autoScale, isopycnic;
        double x, y;
        w->griddingProperties(shaded, autoScale, isopycnic, x, y);
        EXPECT_EQ(shaded, c.shaded);
        EXPECT_DOUBLE_EQ(x, c.storedX);
        EXPECT_DOUBLE_EQ(y, c.storedY);
        EXPECT_EQ(pending(w), c.steps) << c.xLength;
    }
    // Without automatic lengths, lengths equal to two decimals change nothing.
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    ASSERT_EQ(w->setGriddingProperties(true, false, false, 2.5, 2.5), 2);
    EXPECT_EQ(w->setGriddingProperties(true, false, false, 2.501, 2.499), 0);
}

TEST(RDataWindow, PlotModesWithoutZFallBackToDotsExceptArrows)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    EXPECT_TRUE(w->setPlotMode(RDataWindow::QuickGriddingMode));
    EXPECT_EQ(w->plotMode, RDataWindow::QuickGriddingMode);
    EXPECT_EQ(pending(w), "00111");
    EXPECT_FALSE(w->isGridding());
    EXPECT_EQ(w->plotMode, RDataWindow::ColoredDots);

    w->setDone(RDataWindow::EndOfSteps);
    EXPECT_TRUE(w->setPlotMode(RDataWindow::ArrowsMode));
    EXPECT_EQ(pending(w), "11111");
    EXPECT_FALSE(w->isGridding());
    EXPECT_EQ(w->plotMode, RDataWindow::ArrowsMode);
    EXPECT_FALSE(w->setPlotMode(RDataWindow::ArrowsMode));

    w->setAxisVariable(RProjector::Z, dataVar(1), false);
    const struct
    {
        RDataWindow::WindowPlotMode mode;
        bool grids;
        int griddingMode;
        GridType gridType;
    } modes[] = {
        {RDataWindow::ColoredDots, false, -1, EquidistantGrid},
        {RDataWindow::QuickGriddingMode, true, QuickGridding, EquidistantGrid},
        {RDataWindow::WeightedAverageMode, true, WeightedAverageGridding, AdaptiveGrid},
        {RDataWindow::NumbersMode, false, -1, EquidistantGrid},
        {RDataWindow::DivaMode, true, DivaGridding, AdaptiveGrid},
        {RDataWindow::SizedDotsMode, false, -1, EquidistantGrid},
    };
    for (const auto& m : modes) {
        w->setPlotMode(m.mode);
        EXPECT_EQ(w->isGridding(), m.grids) << m.mode;
        EXPECT_EQ(w->plotMode, m.mode);
        EXPECT_EQ(w->griddingMode(), m.griddingMode) << m.mode;
        EXPECT_EQ(w->gridType(), m.gridType) << m.mode;
    }
}

TEST(RDataWindow, HighlightColourTakesPaletteEntriesUpTo31)
{
    const int before = RDataWindow::highlightColor();
    const struct
    {
        int color;
        int expected;
    } cases[] = {{31, 31}, {32, 31}, {-1, 31}, {0, 0}, {12, 12}};
    for (const auto& c : cases) {
        RDataWindow::setHighlightColor(c.color);
        EXPECT_EQ(RDataWindow::highlightColor(), c.expected) << c.color;
    }
    RDataWindow::setHighlightColor(before);
}

TEST(RDataWindow, StepRequestsMarkTheChainAndErase)
{
    const struct
    {
        int action;
        const char* before;
        const char* after;
        bool erased;
    } cases[] = {
        {2, "00000", "00111", true},  {4, "00000", "00001", false}, {-1, "00000", "00000", true},
        {5, "00000", "00000", false}, {0, "00000", "11111", true},  {3, "10000", "10011", true},
    };
    View v;
    for (const auto& c : cases) {
        RDataWindow* w = v.window(RDataWindow::STATION);
        for (int i = 0; i < 5; ++i)
            w->pendingSteps.setBit(i, c.before[i] == '1');
        markCaptured(w);
        w->setToDo(static_cast<RDataWindow::WindowAction>(c.action));
        EXPECT_EQ(pending(w), c.after) << c.action;
        EXPECT_EQ(isErased(w), c.erased) << c.action;
    }
    RDataWindow* w = v.window(RDataWindow::STATION);
    w->setToDo(RDataWindow::LoadData);
    w->setDone(RDataWindow::Statistics);
    EXPECT_EQ(pending(w), "00111");
    w->setDone(static_cast<RDataWindow::WindowAction>(-1));
    EXPECT_EQ(pending(w), "00111");
}

TEST(RDataWindow, OverlaysStartPlainAndCopiesKeepTheParentsLook)
{
    View v;
    RDataWindow* parent = v.window(RDataWindow::SCATTER);
    parent->setGeometry(12, 3, 9, 4, true);
    parent->setGeometryBB(12, 3, 9, 4);
    parent->setAxisVariable(RProjector::X, dataVar(2), false);
    parent->setAxisVariable(RProjector::Y, dataVar(0), true);
    parent->setAxisVariable(RProjector::Z, dataVar(1), false);
    parent->setPlotMode(RDataWindow::WeightedAverageMode);
    parent->setGeneralProperties(5, RDataWindow::HighlightDots);
    parent->setSymbolProperties(stSquare, 3, 1.2, 0.4);
    const double x[] = {1, 2};
    const double y[] = {3, 4};
    parent->gObjList.append(new RPath(parent, otPolyline, ptDefault, x, y, 2, -1, -1, 1, lwThin, lsSolid, false,
                                      tmNone, 3, tmNone, 3, true, true, false));

    RDataWindow overlay(parent, nullptr, true, 1.0, 2.0);
    EXPECT_EQ(overlay.windowType, RDataWindow::OverlayWindow);
    EXPECT_EQ(overlay.plotMode, RDataWindow::ColoredDots);
    int background;
    RDataWindow::HighLightStyle style;
    overlay.generalProperties(background, style);
    EXPECT_EQ(background, -1);
    EXPECT_EQ(style, RDataWindow::HighlightCurveAndDots);

    RDataWindow copy(parent, nullptr, false, 1.0, 2.0);
    EXPECT_EQ(copy.windowType, RDataWindow::OrdinaryWindow);
    EXPECT_EQ(copy.plotMode, RDataWindow::WeightedAverageMode);
    copy.generalProperties(background, style);
    EXPECT_EQ(background, 5);
    EXPECT_EQ(style, RDataWindow::HighlightDots);
    EXPECT_TRUE(copy.gObjList.isEmpty());
    EXPECT_EQ(parent->gObjList.size(), 1);

    for (const RDataWindow* w : {&overlay, &copy}) {
        EXPECT_EQ(w->xVar, parent->xVar);
        EXPECT_EQ(w->zVar, parent->zVar);
        EXPECT_TRUE(w->yReversed);
        EXPECT_EQ(w->symbolType, stSquare);
        EXPECT_EQ(w->symbolSize, 1.2);
        EXPECT_EQ(pending(w), "11111");
        EXPECT_EQ(w->view, &v.view);
        EXPECT_EQ(w->collection, &v.data.collection);
    }
    double l, o, L, O;
    overlay.geometry(l, o, L, O);
    EXPECT_DOUBLE_EQ(o, 3);
    EXPECT_DOUBLE_EQ(O, 4);
    copy.geometry(l, o, L, O);
    EXPECT_DOUBLE_EQ(l, 12);
    EXPECT_DOUBLE_EQ(o, 4);
    EXPECT_DOUBLE_EQ(L, 9);
    EXPECT_DOUBLE_EQ(O, 6);
}

TEST(RDataWindow, OverlayLevelsFollowTheMinorStepsOfTheZRange)
{
    View v;
    RDataWindow* parent = v.window(RDataWindow::SCATTER);
    parent->setPlotMode(RDataWindow::QuickGriddingMode);
    RDataWindow undefined(parent, nullptr, true, 0, 0);
    EXPECT_FALSE(undefined.initOverlayWindow(parent));
    EXPECT_TRUE(undefined.contourSpecs.isEmpty());
    EXPECT_TRUE(undefined.drawContours);
    EXPECT_FALSE(undefined.drawShaded);

    parent->setAxisVariable(RProjector::Z, dataVar(1), false);
    parent->setPlotMode(RDataWindow::QuickGriddingMode);
    parent->colorScale.setZRange(0.13, 0.91);
    RDataWindow overlay(parent, nullptr, true, 0, 0);
    ASSERT_TRUE(overlay.initOverlayWindow(parent));
    EXPECT_EQ(overlay.plotMode, RDataWindow::QuickGriddingMode);
    // Round limits 0.1 .. 1.0 in minor steps of 0.1, each level rounded to 6 decimals.
    const QList<double> levels = overlay.contourSpecs.keys();
    ASSERT_EQ(levels.size(), 10);
    EXPECT_EQ(levels.first(), 0.1);
    EXPECT_EQ(levels.last(), 1.0);
    for (int i = 0; i < levels.size(); ++i)
        EXPECT_EQ(levels[i], myround(levels[i], 6)) << i;
    EXPECT_EQ(levels[2], 0.3);
    const RContourSpec spec = overlay.contourSpecs.first();
    EXPECT_EQ(spec.lineColor, 30);
    EXPECT_EQ(spec.labelColor, 30);
    EXPECT_EQ(spec.labelCount, 1);
    EXPECT_EQ(spec.fillColor, -1);
    EXPECT_EQ(spec.fontSize, overlay.defaultFontSize());
}

TEST(RDataWindow, PredicatesOfTheProperties)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::SECTION);
    EXPECT_FALSE(w->isSectionWindow());
    w->setAxisVariable(RProjector::X, dataVar(RDataWindow::sectionCoordinateVarId), false);
    EXPECT_TRUE(w->isSectionWindow());
    int density = -7;
    EXPECT_FALSE(w->allowsIsopycnicGridding(DivaGridding, &density));
    EXPECT_EQ(density, -7);

    w->setColorBarAlignment(1);
    EXPECT_EQ(w->colorBarType(), 0); // no Z
    w->setAxisVariable(RProjector::Z, dataVar(1), false);
    const struct
    {
        RDataWindow::WindowPlotMode mode;
        int arrowColor;
        bool shaded;
        bool filled;
        int type;
    } cases[] = {
        {RDataWindow::ColoredDots, 0, true, false, 1},     {RDataWindow::NumbersMode, 0, true, false, 0},
        {RDataWindow::SizedDotsMode, 0, true, false, 0},   {RDataWindow::ArrowsMode, -2, true, false, 1},
        {RDataWindow::ArrowsMode, 3, true, false, 0},      {RDataWindow::QuickGriddingMode, 0, true, false, 1},
        {RDataWindow::QuickGriddingMode, 0, false, false, 0}, {RDataWindow::DivaMode, 0, false, true, 2},
    };
    for (const auto& c : cases) {
        w->setPlotMode(c.mode);
        w->arrowColor = c.arrowColor;
        w->drawShaded = c.shaded;
        QMap<double, RContourSpec> specs;
        specs.insert(1.0, RContourSpec(1.0));
        if (c.filled)
            specs.insert(2.0, RContourSpec(2.0, 0, lsSolid, lwThin, 1, 0, 10, 5));
        w->setContourProperties(&specs, true, false);
        EXPECT_EQ(w->hasFilledContours(), c.filled);
        EXPECT_EQ(w->colorBarType(), c.type) << c.mode << " " << c.arrowColor;
    }
    w->setColorBarAlignment(0);
    EXPECT_EQ(w->colorBarType(), 0);
}

TEST(RDataWindow, PropertySettersReportChangesAndRequestTheirSteps)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::STATION);
    QELSampleFilter filter;
    filter.setRangeFilter(1, 0.0, 5.0);
    const struct
    {
        const char* name;
        std::function<bool()> change;
        const char* steps;
    } cases[] = {
        {"general", [&] { return w->setGeneralProperties(3, RDataWindow::HighlightNone); }, "00000"},
        {"axes", [&] { return w->setAxisProperties(false, true, 0); }, "00000"},
        {"lines", [&] { return w->setLineProperties(2, lwThick, lsDashed); }, "00000"},
        {"marks", [&] { return w->setDataMarkProperties(true, 17, 0.2 * (1 + 1e-6)); }, "00000"},
        {"outliers", [&] { return w->setOutlierFilterProperties(true, 3.0, 1.5, 1.5); }, "11111"},
        {"scope", [&] { return w->setScope(RDataWindow::SCATTER); }, "11111"},
        {"filter", [&] { return w->setSampleFilter(filter); }, "11111"},
        {"reversed", [&] { return w->setReversed(RProjector::Y, true); }, "00000"},
        {"type", [&] { return w->setWindowType(RDataWindow::OverlayWindow); }, "00000"},
    };
    for (const auto& c : cases) {
        w->setDone(RDataWindow::EndOfSteps);
        markCaptured(w);
        EXPECT_TRUE(c.change()) << c.name;
        EXPECT_EQ(pending(w), c.steps) << c.name;
        EXPECT_TRUE(isErased(w)) << c.name;
        markCaptured(w);
        EXPECT_FALSE(c.change()) << c.name;
        EXPECT_FALSE(isErased(w)) << c.name;
    }
    // Sizes equal within 1e-9 are equal; AnyScope is no scope of a window.
    EXPECT_FALSE(w->setDataMarkProperties(true, 17, 0.2 * (1 + 1e-6) * (1 + 1e-12)));
    EXPECT_FALSE(w->setScope(RDataWindow::AnyScope));
    EXPECT_FALSE(w->setReversed(static_cast<Axis>(3), true));
    EXPECT_FALSE(w->isReversed(static_cast<Axis>(3)));
}

TEST(RDataWindow, DivaPropertiesCountFileAndPolygonOnlyWhereTheyApply)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::SECTION);
    EXPECT_FALSE(w->setDivaProperties(50, 0, QStringLiteral("gebco.nc"), -100, 0));
    w->setAxisVariable(RProjector::X, dataVar(RDataWindow::sectionCoordinateVarId), false);
    w->setDone(RDataWindow::EndOfSteps);
    EXPECT_TRUE(w->setDivaProperties(50, 0, QStringLiteral("gebco.nc"), -100, 0));
    EXPECT_EQ(w->divaBathymetryFile, "gebco.nc");
    EXPECT_EQ(pending(w), "00000");

    RDataWindow* map = v.window(RDataWindow::SCATTER);
    map->setAxisVariable(RProjector::Y, dataVar(RDataWindow::latitudeVarId), false);
    map->setAxisVariable(RProjector::X, dataVar(RDataWindow::longitudeVarId), false);
    map->setAxisVariable(RProjector::Z, dataVar(1), false);
    map->setPlotMode(RDataWindow::DivaMode);
    map->setDone(RDataWindow::EndOfSteps);
    EXPECT_FALSE(map->setDivaProperties(50, 0, QString(), -1e10, 0));
    EXPECT_TRUE(map->setDivaProperties(50, 0, QStringLiteral("gebco.nc"), -1e10, 1));
    EXPECT_EQ(pending(map), "00011");
    EXPECT_TRUE(map->setDivaProperties(10, 0, QStringLiteral("gebco.nc"), -1e10, 1));
}

TEST(RDataWindow, AxisLabelsUnitsAndDecimals)
{
    View v;
    RDataWindow* station = v.window(RDataWindow::STATION);
    station->setAxisVariable(RProjector::X, dataVar(1), false);
    station->setAxisVariable(RProjector::Y, dataVar(2), false);
    EXPECT_EQ(station->axisFullLabel(RProjector::X), "Temperature [degC]");
    EXPECT_EQ(station->axisFullLabel(RProjector::Y), "Salinity");
    EXPECT_EQ(station->axisFullLabel(RProjector::Z), "");
    EXPECT_EQ(station->decimalCount(RProjector::X), 3);
    EXPECT_EQ(station->decimalCount(RProjector::Z), 0);
    EXPECT_EQ(station->axisVar(RProjector::X), v.data.collection.dataVar(1));
    EXPECT_EQ(station->axisVarID(static_cast<Axis>(5)), QEL::missINT32);
    EXPECT_EQ(station->axisID(dataVar(2)), RProjector::Y);
    EXPECT_EQ(station->axisID(dataVar(0)), -1);
    EXPECT_EQ(station->arrowUnits(), "");
    station->setArrowProperties(1, 2, 1.0, 0, lwThin, lsSolid);
    EXPECT_EQ(station->arrowUnits(), "degC");

    RDataWindow* surface = v.window(RDataWindow::SURFACE);
    const RVarIdentifier temp(v.tempIso, RVarIdentifier::IsoVar);
    surface->setAxisVariable(RProjector::X, RVarIdentifier(0, RVarIdentifier::IsoVar), false);
    surface->setAxisVariable(RProjector::Y, RVarIdentifier(1, RVarIdentifier::IsoVar), false);
    surface->setAxisVariable(RProjector::Z, temp, false);
    RIsoVariable* iso = v.view.isoVarSet->var(v.tempIso);
    EXPECT_EQ(surface->axisFullLabel(RProjector::Z), iso->fullLabel(false));
    EXPECT_EQ(surface->axisIsoVar(RProjector::Z), iso);
    EXPECT_EQ(surface->axisVar(RProjector::Z), v.data.collection.dataVar(1));
    EXPECT_EQ(surface->axisVar(RProjector::X), nullptr); // the basic longitude is no collection variable
    EXPECT_EQ(surface->isoSurfaceVar(), iso);
    EXPECT_EQ(surface->decimalCount(RProjector::X), 3); // the longitude meta variable's
    EXPECT_EQ(surface->decimalCount(RProjector::Z), 3);
    EXPECT_EQ(station->isoSurfaceVar(), nullptr);
}

TEST(RDataWindow, AxisTypesFollowTheTimeKindOfTheVariable)
{
    const struct
    {
        TimeType time;
        int axis;
    } table[] = {{TimeIso8601, 2},      {TimeChronologicalJulianDate, 9}, {TimeYearsSince, 2},
                 {TimeDayOfYear, 4},    {TimeDayOfMonth, 4},              {TimeMonDayYr, 2},
                 {TimeDaysSince, 4},    {TimeHoursSince, 5},              {TimeMinutesSince, 6},
                 {TimeSecondsSince, 7}, {TimeMillisecondsSince, 8},       {static_cast<TimeType>(42), 2}};
    for (const auto& t : table)
        EXPECT_EQ(RDataWindow::axisTypeFromTimeType(t.time), t.axis) << t.time;

    View v;
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    const struct
    {
        int id;
        int type;
        bool time;
    } vars[] = {{5, 9, true}, {6, 5, true}, {3, 0, false}, {4, 1, false}, {1, -1, false}};
    for (const auto& c : vars) {
        w->setAxisVariable(RProjector::X, dataVar(c.id), false);
        EXPECT_EQ(w->axisType(RProjector::X, nullptr), c.type) << c.id;
        EXPECT_EQ(w->isTimeAxis(RProjector::X), c.time) << c.id;
    }
    RDateTime reference;
    w->setAxisVariable(RProjector::X, dataVar(6), false);
    EXPECT_EQ(w->axisType(RProjector::X, &reference), 5);
    EXPECT_EQ(reference.year, 2000);

    RDataWindow* surface = v.window(RDataWindow::SURFACE);
    const struct
    {
        int key;
        int type;
    } basics[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}};
    for (const auto& b : basics) {
        surface->setAxisVariable(RProjector::X, RVarIdentifier(b.key, RVarIdentifier::IsoVar), false);
        EXPECT_EQ(surface->axisType(RProjector::X, nullptr), b.type) << b.key;
    }
    surface->setAxisVariable(RProjector::X, RVarIdentifier(v.tempIso, RVarIdentifier::IsoVar), false);
    EXPECT_EQ(surface->axisType(RProjector::X, nullptr), -1);
    surface->setAxisVariable(RProjector::X, dataVar(5), false);
    EXPECT_EQ(surface->axisType(RProjector::X, nullptr), -1);
}

TEST(RDataWindow, SettingAnAxisVariableReportsAndRequestsWhatChanged)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::STATION);
    EXPECT_EQ(w->setAxisVariable(RProjector::X, dataVar(1), false), 1);
    EXPECT_EQ(pending(w), "11111");
    w->setDone(RDataWindow::EndOfSteps);
    markCaptured(w);
    EXPECT_EQ(w->setAxisVariable(RProjector::X, dataVar(1), false), 0);
    EXPECT_EQ(pending(w), "00000");
    EXPECT_FALSE(isErased(w));
    EXPECT_EQ(w->setAxisVariable(RProjector::X, dataVar(1), true), 1);
    EXPECT_EQ(pending(w), "01111");
    EXPECT_TRUE(isErased(w));
    w->setDone(RDataWindow::EndOfSteps);
    EXPECT_EQ(w->setAxisVariable(RProjector::Y, dataVar(0), true), 2);
    EXPECT_EQ(pending(w), "11111");
    EXPECT_EQ(w->setAxisVariable(static_cast<Axis>(3), dataVar(0), true), 0);

    // A new X range is automatic again.
    w->setUserDomain(0, 10, 0, 20);
    w->setAxisVariable(RProjector::X, dataVar(2), true);
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    EXPECT_EQ(x0, QEL::missDOUBLE);
    EXPECT_EQ(x1, QEL::largeDOUBLE);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(y1, 20);

    // A new Z switches contours off and makes the colour range automatic.
    w->setContourProperties(nullptr, true, true);
    w->colorScale.setZRange(1, 2);
    EXPECT_EQ(w->setAxisVariable(RProjector::Z, dataVar(1), false), 1);
    EXPECT_FALSE(w->drawContours);
    EXPECT_FALSE(w->autoContours);
    EXPECT_EQ(w->colorScale.zMin, QEL::missDOUBLE);
}

TEST(RDataWindow, PositionPairsMakeTheWindowAMapOfTheView)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    w->setAxisVariable(RProjector::Y, dataVar(RDataWindow::latitudeVarId), false);
    EXPECT_EQ(w->geographicMap(), nullptr);
    w->setAxisVariable(RProjector::X, dataVar(RDataWindow::longitudeVarId), false);
    EXPECT_EQ(w->geographicMap(), v.view.geoMap);
    EXPECT_EQ(w->projector->projectionType(RProjector::X), RProjector::GeographicMap);
    double west, east, south, north;
    v.view.geoMap->domain(west, east, south, north);

    // A pseudo longitude with a stored latitude is no map; stored variables named as positions are.
    w->setAxisVariable(RProjector::Y, dataVar(4), false);
    EXPECT_EQ(w->geographicMap(), nullptr);
    w->setAxisVariable(RProjector::X, dataVar(3), false);
    EXPECT_EQ(w->geographicMap(), v.view.geoMap);
    w->setAxisVariable(RProjector::X, dataVar(1), false);
    EXPECT_EQ(w->geographicMap(), nullptr);
    EXPECT_EQ(w->projector->projectionType(RProjector::X), RProjector::dfltProjection);
    EXPECT_EQ(w->projector->projectionType(RProjector::Y), RProjector::dfltProjection);
    // The station map keeps its domain throughout.
    double w2, e2, s2, n2;
    v.view.geoMap->domain(w2, e2, s2, n2);
    EXPECT_EQ(w2, west);
    EXPECT_EQ(e2, east);
    EXPECT_EQ(s2, south);
    EXPECT_EQ(n2, north);

    const struct
    {
        RDataWindow::WindowScope scope;
        int x, y;
        bool map;
    } pairs[] = {{RDataWindow::SURFACE, 0, 1, true},         {RDataWindow::SURFACE, 100000, 100001, false},
                 {RDataWindow::SCATTER, 100000, 100001, true}, {RDataWindow::STATION, 3, 4, true},
                 {RDataWindow::STATION, 4, 3, false},        {RDataWindow::SECTION, 0, 1, false}};
    for (const auto& p : pairs)
        EXPECT_EQ(RDataWindow::isLogicalMap(p.scope, p.x, p.y, &v.data.collection), p.map) << p.x << " " << p.y;
}

TEST(RDataWindow, CheckingAxisVariablesReplacesThoseThatWent)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::STATION);
    w->setAxisVariable(RProjector::X, dataVar(1), false);
    w->setAxisVariable(RProjector::Y, dataVar(0), true);
    w->setAxisVariable(RProjector::Z, dataVar(2), false);
    w->setDone(RDataWindow::EndOfSteps);
    EXPECT_FALSE(w->checkAxisVars());
    EXPECT_EQ(pending(w), "00000");

    // X and Z name variables the collection no longer has.
    w->xVar = dataVar(40);
    w->zVar = dataVar(41);
    EXPECT_TRUE(w->checkAxisVars());
    EXPECT_EQ(w->xVar, dataVar(1));
    EXPECT_EQ(w->yVar, dataVar(0));
    EXPECT_EQ(w->zVar, dataVar(1));
    EXPECT_EQ(pending(w), "11111");

    // The section coordinate and a missing Z stay as they are.
    w->xVar = dataVar(RDataWindow::sectionCoordinateVarId);
    w->zVar = RVarIdentifier::missing();
    w->setDone(RDataWindow::EndOfSteps);
    EXPECT_FALSE(w->checkAxisVars());

    RDataWindow* surface = v.window(RDataWindow::SURFACE);
    surface->xVar = RVarIdentifier(17, RVarIdentifier::IsoVar);
    surface->yVar = RVarIdentifier(1, RVarIdentifier::IsoVar);
    EXPECT_TRUE(surface->checkAxisVars());
    EXPECT_EQ(surface->xVar, RVarIdentifier(0, RVarIdentifier::IsoVar));
    EXPECT_EQ(pending(surface), "11111");
}

TEST(RDataWindow, ScaleLengthsFollowTheRangeTheyAreRelativeTo)
{
    const struct
    {
        double a0, a1, b0, b1, length;
        bool result;
        double expected;
    } cases[] = {
        {0, 100, 0, 50, 2, true, 4},
        {0, 100, 0, 100, 2, false, 2},
        {0, 100, 100, 0, 2, false, 2}, // equal extents in either direction
        {0, 1, 0, 100, 2, true, 0.1},  // at least 0.1
        {QEL::missDOUBLE, 100, 0, 50, 2, false, 2},
        {0, 100, QEL::largeDOUBLE, 50, 2, false, 2},
        {5, 5, 0, 50, 2, false, 2},
        {0, 50, 7, 7, 2, false, 2},
    };
    for (const auto& c : cases) {
        double length = c.length;
        EXPECT_EQ(RDataWindow::adjustScaleLength(c.a0, c.a1, c.b0, c.b1, length), c.result) << c.a1 << " " << c.b1;
        EXPECT_DOUBLE_EQ(length, c.expected) << c.a1 << " " << c.b1;
    }
}

TEST(RDataWindow, AutomaticRangeRequestsWidenTheLoadedRange)
{
    const struct
    {
        int xId;
        double lo, hi;
    } cases[] = {
        // The section coordinate by 1 % on each side, everything else to round limits.
        {RDataWindow::sectionCoordinateVarId, -1, 101},
        {1, 0, 100},
    };
    for (const auto& c : cases) {
        View v;
        RDataWindow* w = v.window(RDataWindow::SECTION);
        w->setAxisVariable(RProjector::X, dataVar(c.xId), false);
        w->setAxisVariable(RProjector::Y, dataVar(0), true);
        w->setDone(RDataWindow::EndOfSteps);
        fakeLoaded(w, 0, 100, 10, 20);
        EXPECT_EQ(w->setRange(dataVar(c.xId), QEL::missDOUBLE, QEL::largeDOUBLE, false), 1);
        double x0, x1, y0, y1;
        w->userDomain(x0, x1, y0, y1);
        EXPECT_NEAR(x0, c.lo, 1e-9) << c.xId;
        EXPECT_NEAR(x1, c.hi, 1e-9) << c.xId;
        EXPECT_EQ(pending(w), "01111");
        // The same request again changes nothing.
        EXPECT_EQ(w->setRange(dataVar(c.xId), QEL::missDOUBLE, QEL::largeDOUBLE, false), 0);
    }
}

TEST(RDataWindow, ExplicitRangesAreStoredReversedAndInTheVariable)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::STATION);
    w->setAxisVariable(RProjector::X, dataVar(1), false);
    w->setAxisVariable(RProjector::Y, dataVar(0), true);
    w->setAxisVariable(RProjector::Z, dataVar(1), false);
    w->setPlotMode(RDataWindow::WeightedAverageMode);
    w->setGriddingProperties(true, false, false, 2.0, 2.0);
    w->setUserDomain(0, 10, 500, 0);
    w->setDone(RDataWindow::EndOfSteps);

    EXPECT_EQ(w->setRange(dataVar(0), 0, 250, true), 1);
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    EXPECT_EQ(y0, 250);
    EXPECT_EQ(y1, 0);
    EXPECT_DOUBLE_EQ(w->yScaleLength, 4.0);
    EXPECT_EQ(v.data.collection.dataVar(0)->minVal(), 0);
    EXPECT_EQ(v.data.collection.dataVar(0)->maxVal(), 250);

    // X and Z show the same variable: both change.
    EXPECT_EQ(w->setRange(dataVar(1), 30, -2, false), 2);
    w->userDomain(x0, x1, y0, y1);
    EXPECT_EQ(x0, -2);
    EXPECT_EQ(x1, 30);
    EXPECT_EQ(w->colorScale.zMin, -2);
    EXPECT_EQ(w->colorScale.zMax, 30);
    EXPECT_EQ(w->setRange(RVarIdentifier::missing(), 0, 1, false), 0);
}

TEST(RDataWindow, FullRangesAreUnitedIntoTheViewsMap)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    w->setAxisVariable(RProjector::X, dataVar(1), false);
    w->setAxisVariable(RProjector::Y, dataVar(0), false);
    double lo, hi;
    EXPECT_FALSE(w->userFullRange(RProjector::X, lo, hi, false)); // nothing loaded
    fakeLoaded(w, 5, 20, 1, 2);

    QMap<RVarIdentifier, QPair<double, double>> ranges;
    ranges.insert(dataVar(1), qMakePair(0.0, 10.0));
    EXPECT_TRUE(w->userFullRange(RProjector::X, ranges, false));
    EXPECT_EQ(ranges.value(dataVar(1)), qMakePair(0.0, 20.0));
    EXPECT_FALSE(w->userFullRange(RProjector::X, ranges, false));
    EXPECT_TRUE(w->userFullRange(RProjector::Y, ranges, false));
    EXPECT_EQ(ranges.value(dataVar(0)), qMakePair(1.0, 2.0));
    EXPECT_FALSE(w->userFullRange(RProjector::Z, ranges, false)); // no Z variable
    EXPECT_EQ(ranges.size(), 2);

    ASSERT_TRUE(w->userFullRange(RProjector::X, lo, hi, true));
    EXPECT_LE(lo, 5);
    EXPECT_GE(hi, 20);
}

TEST(RDataWindow, IdentifiersOrderByIdAndKind)
{
    const RVarIdentifier missing;
    EXPECT_EQ(missing.id, QEL::missINT32);
    EXPECT_EQ(missing.kind, RVarIdentifier::DataVar);
    EXPECT_TRUE(missing.isMissing());
    QMap<RVarIdentifier, int> map;
    for (const RVarIdentifier& v : {RVarIdentifier(2, 0), RVarIdentifier(1, 2), missing, RVarIdentifier(1, 1),
                                    RVarIdentifier(100000, 1)})
        map.insert(v, 0);
    const QList<RVarIdentifier> keys = map.keys();
    const QList<RVarIdentifier> expected = {missing, RVarIdentifier(1, 1), RVarIdentifier(1, 2), RVarIdentifier(2, 0),
                                            RVarIdentifier(100000, 1)};
    EXPECT_EQ(keys, expected);
    EXPECT_NE(RVarIdentifier(1, 1), RVarIdentifier(1, 2));
}

TEST(RDataWindow, ChangingTheCollectionMapsVariablesByLabelThenByName)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::STATION);
    w->setAxisVariable(RProjector::X, dataVar(1), false); // Temperature [degC]
    w->setAxisVariable(RProjector::Y, dataVar(0), true); // Depth [m]
    w->setAxisVariable(RProjector::Z, dataVar(2), false); // Salinity
    QELSampleFilter filter;
    filter.setRangeFilter(1, -2.0, 30.0);
    filter.setRangeFilter(6, 0.0, 1.0);
    QBitArray good(QELSampleFilter::flagBitCount, false);
    good.setBit('0');
    filter.setQualityFilter(0, good);
    filter.setQualityFilter(2, good);
    w->setSampleFilter(filter);
    w->setDone(RDataWindow::EndOfSteps);

    Collection other({{"Pressure", "db", V::BASIC, 1, V::FLOAT},
                      {"SALINITY", "", V::BASIC, 3, V::FLOAT},
                      {"temperature", "K", V::BASIC, 3, V::FLOAT},
                      {"DEPTH", "m", V::BASIC, 1, V::FLOAT}});
    other.collection.dataVar(1)->setQFSet(QELQualityFlagSet::ARGO);

    EXPECT_TRUE(w->changeCollectionTo(&other.collection));
    EXPECT_EQ(w->collection, &other.collection);
    EXPECT_EQ(w->xVar, dataVar(2)); // by name, the units differ
    EXPECT_EQ(w->yVar, dataVar(3)); // by label
    EXPECT_EQ(w->zVar, dataVar(1));
    EXPECT_EQ(w->sampleFilter.rangeFilterVarIDs(), QList<int>({2}));
    EXPECT_EQ(w->sampleFilter.rangeFilter(2), qMakePair(-2.0, 30.0));
    // Quality filters only between equal flag schemes.
    EXPECT_EQ(w->sampleFilter.qualityFilterVarIDs(), QList<int>({3}));
    EXPECT_EQ(w->sampleFilter.qualityFilter(3), good);
    EXPECT_EQ(pending(w), "00000");

    // An axis without a match keeps its id.
    RDataWindow* time = v.window(RDataWindow::STATION);
    time->setAxisVariable(RProjector::X, dataVar(6), false);
    time->changeCollectionTo(&other.collection);
    EXPECT_EQ(time->xVar, dataVar(6));
}

TEST(RDataWindow, StatisticsStoreTheShownRangesInTheVariables)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::STATION);
    w->setAxisVariable(RProjector::X, dataVar(1), false);
    w->setAxisVariable(RProjector::Y, dataVar(0), false);
    w->pendingSteps.setBit(RDataWindow::LoadData);
    EXPECT_FALSE(w->calcStatistics());
    EXPECT_FALSE(w->checkAxisRanges());
    w->setDone(RDataWindow::EndOfSteps);

    ASSERT_TRUE(w->field.allocateData(3, false, false, false, false));
    const double xs[] = {1.3, 2.2, 8.7};
    const double ys[] = {10, 55, 98};
    for (int i = 0; i < 3; ++i) {
        w->field.xData[i] = xs[i];
        w->field.yData[i] = ys[i];
        w->field.zData[i] = 1;
    }
    w->field.pointCount = 3;
    w->dataXMin = 1.3;
    w->dataXMax = 8.7;
    w->dataYMin = 10;
    w->dataYMax = 98;
    EXPECT_TRUE(w->calcStatistics());
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    EXPECT_LE(x0, 1.3);
    EXPECT_GE(x1, 8.7);
    EXPECT_LE(y0, 10);
    EXPECT_GE(y1, 98);
    QELVariable* temp = v.data.collection.dataVar(1);
    EXPECT_LE(temp->minVal(), 1.3);
    EXPECT_GE(temp->maxVal(), 8.7);
    EXPECT_NE(temp->maxVal(), QEL::largeDOUBLE);

    // A second call finds the ranges set and changes nothing.
    EXPECT_FALSE(w->checkAxisRanges());
}

TEST(RDataWindow, FittedCurvesBecomePolylinesWithAnUndoStep)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::STATION);
    const double x[] = {0, 1, 2};
    const double y[] = {5, 6, 8};
    w->appendPolylineAsGraphicsObject(3, x, y);
    ASSERT_EQ(w->gObjList.size(), 1);
    auto* path = dynamic_cast<RPath*>(w->gObjList.first());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->objType, otPolyline);
    EXPECT_TRUE(path->postData);
    EXPECT_TRUE(path->RGObject::clipping);
    EXPECT_FALSE(path->dragging);
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Draw Fitted Curve"}));
    EXPECT_EQ(v.view.lastPaintRequest.first, v.view.windowID(w));
}

TEST(RDataWindow, IsopycnicGriddingAndIsopycnalsNeedTheirDensityAndTemperatureVariables)
{
    View v;
    RDataWindow* section = v.window(RDataWindow::SECTION);
    section->setAxisVariable(RProjector::X, dataVar(RDataWindow::sectionCoordinateVarId), false);
    const int potDensity = addDerived(v.view, DRVDVART::TEOS_POTDENSITY, "Pot. Density");
    int density = -7;
    EXPECT_TRUE(section->allowsIsopycnicGridding(DivaGridding, &density));
    EXPECT_EQ(density, potDensity);
    // Neutral density comes first.
    const int gamma = addDerived(v.view, DRVDVART::GAMMA_N, "Gamma-n");
    EXPECT_FALSE(section->allowsIsopycnicGridding(WeightedAverageGridding, &density));
    EXPECT_EQ(density, gamma);
    section->setAxisVariable(RProjector::X, dataVar(1), false);
    EXPECT_FALSE(section->allowsIsopycnicGridding(DivaGridding, &density));

    const int conservative = addDerived(v.view, DRVDVART::TEOS_CONSTEMP, "Cons. Temperature");
    const int absolute = addDerived(v.view, DRVDVART::TEOS_ABSSAL, "Abs. Salinity");
    const int potTemp = addDerived(v.view, DRVDVART::POTTEMP, "Pot. Temperature");
    v.data.collection.keyVarInfo()->setVarID(KVSalinity, 2);
    const struct
    {
        int x, y;
        bool allowed;
    } cases[] = {{absolute, conservative, true}, {2, conservative, false}, {2, potTemp, true},
                 {absolute, potTemp, false},     {2, 1, false},            {absolute, gamma, false}};
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    for (const auto& c : cases) {
        w->setAxisVariable(RProjector::X, dataVar(c.x), false);
        w->setAxisVariable(RProjector::Y, dataVar(c.y), false);
        EXPECT_EQ(w->allowsIsopycnals(), c.allowed) << c.x << " " << c.y;
    }
}

TEST(RDataWindow, MapWindowsLeaveTheStationMapsDomainAlone)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    w->setAxisVariable(RProjector::Y, dataVar(RDataWindow::latitudeVarId), false);
    w->setAxisVariable(RProjector::X, dataVar(RDataWindow::longitudeVarId), false);
    ASSERT_EQ(w->geographicMap(), v.view.geoMap);
    w->setDone(RDataWindow::EndOfSteps);
    w->invalidateAxisRange(RProjector::X);
    w->setAxisVariable(RProjector::Y, dataVar(RDataWindow::latitudeVarId), true);
    EXPECT_EQ(w->setRange(dataVar(RDataWindow::longitudeVarId), QEL::missDOUBLE, QEL::largeDOUBLE, false), 0);
    double west, east, south, north;
    v.view.geoMap->domain(west, east, south, north);
    EXPECT_EQ(west, -20);
    EXPECT_EQ(east, 40);
    EXPECT_EQ(south, 10);
    EXPECT_EQ(north, 50);
}

TEST(RDataWindow, AutomaticRangesOfTheSectionCoordinateSpanTheSection)
{
    maptest::MapView v({maptest::station("X", "A", 5, 30), maptest::station("X", "B", 15, 30.3)});
    auto* w = new RDataWindow(&v.view, &v.data.collection, RDataWindow::SECTION);
    v.view.setDataWin(w, 0);
    v.capture();
    const double lon[] = {0, 20};
    const double lat[] = {30, 30};
    v.map->section.defineSection(lon, lat, 2);
    ASSERT_TRUE(v.map->section.implement());
    double lo, hi;
    ASSERT_TRUE(v.map->section.getCoordinateRange(lo, hi));

    w->setAxisVariable(RProjector::X, dataVar(RDataWindow::sectionCoordinateVarId), false);
    w->setAxisVariable(RProjector::Y, dataVar(0), true);
    w->setDone(RDataWindow::EndOfSteps);
    fakeLoaded(w, 300, 900, 10, 20);
    EXPECT_TRUE(w->checkAxisRanges());
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    EXPECT_EQ(x0, lo);
    EXPECT_EQ(x1, hi);
    // Other axes take round limits, reversed where the axis runs downwards.
    EXPECT_EQ(y0, 20);
    EXPECT_EQ(y1, 10);
    EXPECT_FALSE(w->checkAxisRanges());
}

TEST(RDataWindow, FittedCurvesOnMapsAreStoredInDegrees)
{
    View v;
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    w->setAxisVariable(RProjector::Y, dataVar(RDataWindow::latitudeVarId), false);
    w->setAxisVariable(RProjector::X, dataVar(RDataWindow::longitudeVarId), false);
    ASSERT_EQ(w->geographicMap(), v.view.geoMap);
    double x[] = {0.0, 10.0, 30.0};
    double y[] = {20.0, 25.0, 40.0};
    const std::vector<double> lon(x, x + 3);
    const std::vector<double> lat(y, y + 3);
    v.view.geoMap->project(3, x, y);
    const std::vector<double> projectedX(x, x + 3);
    w->appendPolylineAsGraphicsObject(3, x, y);
    // The caller's arrays stay projected.
    EXPECT_EQ(std::vector<double>(x, x + 3), projectedX);
    auto* path = dynamic_cast<RPath*>(w->gObjList.first());
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->x.size(), 3u);
    // The path keeps its longitudes in its own convention.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(std::remainder(path->x[size_t(i)] - lon[size_t(i)], 360.0), 0, 1e-6) << i;
        EXPECT_NEAR(path->y[size_t(i)], lat[size_t(i)], 1e-6) << i;
    }
}
