/*
 * Checks what RViewDoc::loadTemplateView does to a view: the windows it lays out, the map, filter
 * and variable set it keeps, and how it fails. The main test takes expected rows from a static
 * table, turns them into text with expected(), turns the view's actual data windows into text with
 * describe(), and compares the two. Both functions must therefore print the same tokens in the
 * same order. Later tests state their results as plain numbers or strings, independent of the
 * table. They cover short variable lists, unknown ids, symbol sizes, large netCDF collections,
 * template names and layouts read from an XML file.
 */
#include "views/RViewDoc.h"

#include "FakeNetCdfReader.h"
#include "TestFiles.h"
#include "collops/RStationFilter.h"
#include "derived/RIsoVariable.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"
#include "views/ViewDocTestCollection.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Scope = RDataWindow::WindowScope;
constexpr Scope STATION = RDataWindow::STATION;
constexpr Scope SCATTER = RDataWindow::SCATTER;
constexpr Scope SECTION = RDataWindow::SECTION;
constexpr Scope SURFACE = RDataWindow::SURFACE;

// One row of the layout tables: the axes as the tables name them ("D1", "P rev", "S", "I0",
// "lon", "lat", "" for none) and the bounding box.
struct Row
{
    Scope scope;
    const char* x;
    const char* y;
    const char* z;
    // Four numbers in the order geometryBB() returns them: x length, x offset, y length, y offset.
    QList<double> geometry;
};

struct Layout
{
    RViewDoc::ViewTemplateID id;
    // The map window's bounding box, in the same order as Row::geometry. It is the same for
    // profiles and time series.
    QList<double> map;
    std::vector<Row> profiles; // collections that are no time series
    std::vector<Row> timeSeries; // empty: as profiles
};

// Builds isosurface rows that differ only in box and z variable: box k gets the name "I" plus k.
// At most eleven boxes may be passed, because z has eleven names.
std::vector<Row> surfaces(const std::vector<QList<double>>& boxes)
{
    std::vector<Row> rows;
    static const char* const z[] = {"I0", "I1", "I2", "I3", "I4", "I5", "I6", "I7", "I8", "I9", "I10"};
    for (size_t k = 0; k < boxes.size(); ++k)
        rows.push_back({SURFACE, "lon", "lat", z[k], boxes[k]});
    return rows;
}

// Takes pairs of x offset and y offset for windows of one common size and puts them into bounding
// box order. With xLength 7 and yLength 5.1 the pair {1, 14} becomes {7, 1, 5.1, 14}.
std::vector<Row> grid(const std::vector<std::pair<double, double>>& offsets, double xLength, double yLength)
{
    std::vector<QList<double>> boxes;
    for (const auto& o : offsets)
        boxes.push_back({xLength, o.first, yLength, o.second});
    return surfaces(boxes);
}

// The table is built on the first call and shared afterwards. Row order matters, because the rows
// are compared with view.dataWins position by position. A layout with both lists empty, as for
// FullScreenMap, expects no data windows at all.
const std::vector<Layout>& layouts()
{
    static const std::vector<Layout> table = {
        {RViewDoc::FullScreenMap, {24, 2, 17, 2.5}, {}, {}},
        {RViewDoc::OnePickWin, {8.5, 1.5, 7.5, 1},
         {{STATION, "D1", "P rev", "", {14, 14.5, 17, 2.5}}},
         {{STATION, "P", "D1", "", {25, 3, 8.5, 11}}}},
        {RViewDoc::TwoPickWin, {8.5, 1.5, 7.5, 1},
         {{STATION, "D1", "P rev", "", {14, 14.5, 17, 2.5}}, {STATION, "D2", "P rev", "", {7.5, 2.5, 9, 10.5}}},
         {{STATION, "P", "D1", "", {25, 3, 8.5, 11}}, {STATION, "P", "D2", "", {15, 13, 6.5, 2}}}},
        {RViewDoc::SixPickWin, {8, 1.5, 7, 1},
         {{STATION, "D1", "P rev", "", {7, 2.5, 3.9, 15.8}},
          {STATION, "D2", "P rev", "", {7, 2.5, 3.9, 10}},
          {STATION, "D3", "P rev", "", {7, 12, 7.7, 12}},
          {STATION, "D4", "P rev", "", {7, 21.5, 7.7, 12}},
          {STATION, "D5", "P rev", "", {7, 12, 7.7, 2}},
          {STATION, "D6", "P rev", "", {7, 21.5, 7.7, 2}}},
         {{STATION, "P", "D1", "", {15.5, 13, 4.75, 1.5}},
          {STATION, "P", "D2", "", {15.5, 13, 4.75, 8.25}},
          {STATION, "P", "D3", "", {15.5, 13, 4.75, 15}},
          {STATION, "P", "D4", "", {8, 2, 2.75, 9.5}},
          {STATION, "P", "D5", "", {8, 2, 2.75, 13.25}},
          {STATION, "P", "D6", "", {8, 2, 2.75, 17}}}},
        {RViewDoc::OneScatterWin, {8.5, 1.5, 7.5, 1},
         {{SCATTER, "D1", "P rev", "", {14.5, 12, 17, 2}}},
         {{SCATTER, "P", "D1", "", {24, 3, 8.5, 11}}}},
        {RViewDoc::TwoScatterWin, {8.5, 1.5, 7.5, 1},
         {{SCATTER, "D1", "P rev", "", {13, 14, 16.5, 2.5}}, {SCATTER, "D2", "P rev", "", {7.5, 2.5, 9, 10}}},
         {{SCATTER, "P", "D1", "", {24, 3, 8.5, 11}}, {SCATTER, "P", "D2", "", {14, 13, 6.5, 2}}}},
        {RViewDoc::SixScatterWin, {8, 1.5, 7, 1},
         {{SCATTER, "D1", "P rev", "", {6.5, 3, 3.9, 15.8}},
          {SCATTER, "D2", "P rev", "", {6.5, 3, 3.9, 10}},
          {SCATTER, "D3", "P rev", "", {6.5, 12, 7.7, 12}},
          {SCATTER, "D4", "P rev", "", {6.5, 21.5, 7.7, 12}},
          {SCATTER, "D5", "P rev", "", {6.5, 12, 7.7, 2}},
          {SCATTER, "D6", "P rev", "", {6.5, 21.5, 7.7, 2}}},
         {{SCATTER, "P", "D1", "", {14.5, 13, 4.75, 1.5}},
          {SCATTER, "P", "D2", "", {14.5, 13, 4.75, 8.25}},
          {SCATTER, "P", "D3", "", {14.5, 13, 4.75, 15}},
          {SCATTER, "P", "D4", "", {7, 2, 2.75, 9.5}},
          {SCATTER, "P", "D5", "", {7, 2, 2.75, 13.25}},
          {SCATTER, "P", "D6", "", {7, 2, 2.75, 17}}}},
        {RViewDoc::OneSectionWin, {13.5, 8, 6.5, 1}, {{SECTION, "S", "P rev", "D1", {23, 3.5, 9.6, 8.9}}}, {}},
        {RViewDoc::TwoSectionWin, {10.5, 1, 6.6, 1},
         {{SECTION, "S", "P rev", "D2", {23, 3.5, 9.2, 9.3}}, {SECTION, "S", "P rev", "D3", {12.3, 14.5, 5.2, 1.5}}},
         {}},
        {RViewDoc::ThreeSectionWin, {8.5, 1, 6.6, 1},
         {{SECTION, "S", "P rev", "D1", {23, 3.5, 9.2, 9.3}},
          {SECTION, "D1", "P rev", "", {6, 12, 5.2, 1.5}},
          {SECTION, "D2", "P rev", "", {6, 21, 5.2, 1.5}}},
         {}},
        {RViewDoc::FiveSectionWin, {11.5, 1.5, 6.6, 1},
         {{SECTION, "S", "P rev", "D1", {10.2, 2.6, 4, 16}},
          {SECTION, "S", "P rev", "D2", {10.2, 2.6, 4, 10}},
          {SECTION, "S", "P rev", "D3", {10.2, 16.5, 4, 16}},
          {SECTION, "S", "P rev", "D4", {10.2, 16.5, 4, 10}},
          {SECTION, "S", "P rev", "D5", {10.2, 16.5, 4, 4}}},
         {}},
        {RViewDoc::SixSectionWin, {8.5, 1, 6.6, 1},
         {{SECTION, "S", "P rev", "D1", {10.2, 2.6, 4, 15.4}},
          {SECTION, "S", "P rev", "D2", {10.2, 2.6, 4, 9.5}},
          {SECTION, "S", "P rev", "D3", {10.2, 16.5, 4, 15.4}},
          {SECTION, "S", "P rev", "D4", {10.2, 16.5, 4, 9.5}},
          {SECTION, "D1", "P rev", "", {6, 12, 5.5, 1.5}},
          {SECTION, "D2", "P rev", "", {6, 21, 5.5, 1.5}}},
         {}},
        {RViewDoc::OneIsoSurfaceWin, {7, 1, 7, 7}, surfaces({{15.5, 11, 17, 2}}), {}},
        {RViewDoc::TwoIsoSurfaceWin, {7, 1, 7, 7}, surfaces({{17, 10.5, 7.9, 11.1}, {17, 10.5, 7.9, 1}}), {}},
        {RViewDoc::ThreeIsoSurfaceWin, {11, 2, 7.5, 1},
         surfaces({{10.2, 2.5, 7, 11}, {10.2, 16.5, 7, 11}, {10.2, 16.5, 7, 1.5}}), {}},
        {RViewDoc::FiveIsoSurfaceWin, {10, 2.5, 5.2, 1},
         surfaces({{10.2, 2.6, 5.2, 14},
                   {10.2, 16.5, 5.2, 14},
                   {10.2, 2.6, 5.2, 7.5},
                   {10.2, 16.5, 5.2, 7.5},
                   {10.2, 16.5, 5.2, 1}}),
         {}},
        {RViewDoc::EightIsoSurfaceWin, {7.5, 1, 5.1, 1},
         grid({{1, 14}, {10.3, 14}, {19.6, 14}, {1, 7.5}, {10.3, 7.5}, {19.6, 7.5}, {10.3, 1}, {19.6, 1}}, 7, 5.1),
         {}},
        {RViewDoc::ElevenIsoSurfaceWin, {6.8, 1, 4, 0.8},
         grid({{1, 15.5}, {10.3, 15.5}, {19.6, 15.5}, {1, 10.6}, {10.3, 10.6}, {19.6, 10.6}, {1, 5.7}, {10.3, 5.7},
               {19.6, 5.7}, {10.3, 0.8}, {19.6, 0.8}},
              6.8, 3.7),
         {}},
        {RViewDoc::FiveMixedWin, {8.5, 1, 6.6, 1},
         {{STATION, "D1", "P rev", "", {7, 2.5, 3.4, 15.8}},
          {STATION, "D2", "P rev", "", {7, 2.5, 3.5, 10}},
          {SCATTER, "D1", "P rev", "", {7, 11.8, 7.7, 11.5}},
          {SURFACE, "lon", "lat", "I0", {7, 21, 7.7, 11.5}},
          {SECTION, "S", "P rev", "D1", {16.2, 11.8, 7.2, 2}}},
         {}},
        {RViewDoc::OneIsoSurfaceOneScatterWin, {7, 1, 7, 1.5},
         {{SURFACE, "lon", "lat", "I0", {15.5, 11, 17, 2}}, {SCATTER, "D1", "P rev", "", {7, 2, 7.7, 11.5}}},
         {}}};
    return table;
}

// An axis as the tables name it, for a collection whose last data variable is lastData and a view
// with isoCount isosurface variables.
struct Axis
{
    RVarIdentifier identifier;
    bool reversed = false;
};

// Translates a table name into an identifier, limiting numbered names to the variables that exist.
// "D6" with lastData 1 gives data variable 1. "I0" stands for isosurface id 4, so with an isoCount
// of 4 it gives min(4, 3) = 3. An empty name keeps the default identifier, which expected() tests
// with isMissing().
Axis axisOf(QString name, int lastData, int isoCount)
{
    Axis a;
    // The suffix has to go first, since the comparisons below need the bare name: "P rev" must
    // match "P", and the digits of a numbered name must convert with toInt().
    if (name.endsWith(" rev")) {
        a.reversed = true;
        name.chop(4);
    }
    if (name.isEmpty())
        return a;
    if (name == "P")
        a.identifier = RVarIdentifier(0, RVarIdentifier::DataVar);
    else if (name == "S")
        a.identifier = RVarIdentifier(200000, RVarIdentifier::DataVar);
    else if (name == "lon")
        a.identifier = RVarIdentifier(0, RVarIdentifier::IsoVar);
    else if (name == "lat")
        a.identifier = RVarIdentifier(1, RVarIdentifier::IsoVar);
    else if (name.startsWith('D'))
        a.identifier = RVarIdentifier(std::min(name.mid(1).toInt(), lastData), RVarIdentifier::DataVar);
    else if (name.startsWith('I'))
        a.identifier = RVarIdentifier(std::min(4 + name.mid(1).toInt(), isoCount - 1), RVarIdentifier::IsoVar);
    return a;
}

QList<double> geometryOf(const RWindow* w)
{
    double xLength, xOffset, yLength, yOffset;
    w->geometryBB(xLength, xOffset, yLength, yOffset);
    return {xLength, xOffset, yLength, yOffset};
}

// Prints a window as scope, three axes, four box numbers and "map" or "plain", for example "1 2/1
// 0/1 rev - 9 14 7 0 plain". An axis reads id/kind, with " rev" if reversed. A missing axis is
// just "-", so its reversed flag does not take part in the comparison. QString::number() gives six
// significant digits, which hides tiny rounding differences in the box.
QString describe(const RDataWindow* w)
{
    QStringList parts {QString::number(int(w->scope))};
    for (RProjector::AxisID axis : {RProjector::X, RProjector::Y, RProjector::Z}) {
        const RVarIdentifier id = w->axisVarIdentifier(axis);
        parts << (id.isMissing() ? QStringLiteral("-")
                                 : QStringLiteral("%1/%2%3").arg(id.id).arg(id.kind).arg(w->isReversed(axis) ? " rev" : ""));
    }
    for (double v : geometryOf(w))
        parts << QString::number(v);
    parts << (w->geographicMap() ? "map" : "plain");
    return parts.join(' ');
}

// The counterpart of describe() for a table row. Any change to the format of one has to be made in
// the other, or all rows fail. Only SURFACE rows are expected to have a geographic map.
QString expected(const Row& r, int lastData, int isoCount)
{
    QStringList parts {QString::number(int(r.scope))};
    for (const char* name : {r.x, r.y, r.z}) {
        const Axis a = axisOf(name, lastData, isoCount);
        parts << (a.identifier.isMissing() ? QStringLiteral("-")
                                           : QStringLiteral("%1/%2%3")
                                                 .arg(a.identifier.id)
                                                 .arg(a.identifier.kind)
                                                 .arg(a.reversed ? " rev" : ""));
    }
    for (double v : r.geometry)
        parts << QString::number(v);
    parts << (r.scope == SURFACE ? "map" : "plain");
    return parts.join(' ');
}

// Sets the data type before a view is built on the collection. The views receive a pointer to the
// collection inside the returned object, so the callers declare that object before the view, and
// it is then destroyed after it.
std::unique_ptr<viewdoctest::Collection> collectionOf(int dataVars, QELCollection::DataType type, int stations = 2)
{
    auto c = std::make_unique<viewdoctest::Collection>(dataVars, stations);
    c->storage->setDataFieldAndType(QELCollection::Ocean, type);
    return c;
}

} // namespace

TEST(RViewTemplates, LayoutTablesGiveTheirWindows)
{
    // Ten variables are enough for "D1" to "D6" to be used as they stand. With two or one,
    // lastData is 1 or 0 and the higher names fall back to that last variable. Both data types
    // occur with many and with few variables.
    struct
    {
        int dataVars;
        QELCollection::DataType type;
    } collections[] = {{10, QELCollection::Profiles},
                       {10, QELCollection::TimeSeries},
                       {2, QELCollection::Profiles},
                       {1, QELCollection::TimeSeries}};
    for (const auto& c : collections) {
        auto data = collectionOf(c.dataVars, c.type);
        const bool timeSeries = c.type == QELCollection::TimeSeries;
        for (const Layout& layout : layouts()) {
            // Over an empty view, so that every template builds its own map window.
            RView view(nullptr, &data->collection, "$FullScreenMap$");
            view.clear();
            ASSERT_TRUE(RViewDoc::loadTemplateView(&view, layout.id));
            const QString where = QStringLiteral("%1 of %2 variables, type %3")
                                      .arg(RViewDoc::viewTemplateName(layout.id))
                                      .arg(c.dataVars)
                                      .arg(int(c.type));
            ASSERT_NE(view.mapWin, nullptr) << where.toStdString();
            EXPECT_EQ(geometryOf(view.mapWin), layout.map) << where.toStdString();
            // Asserted, not just expected, because the set's size is read for the wanted rows
            // below.
            ASSERT_NE(view.isoVarSet, nullptr);
            // Time series use their own rows where a layout has them, for example with the
            // pressure name "P" on x instead of reversed on y. Otherwise the profile rows apply to
            // both types.
            const std::vector<Row>& rows
                = timeSeries && !layout.timeSeries.empty() ? layout.timeSeries : layout.profiles;
            QStringList want, got;
            for (const Row& r : rows)
                want << expected(r, c.dataVars - 1, view.isoVarSet->size());
            for (const RDataWindow* w : qAsConst(view.dataWins))
                got << describe(w);
            // Joining all windows into one text makes a wrong count or a wrong order fail too, and
            // shows the complete layout in the failure message.
            EXPECT_EQ(got.join('\n').toStdString(), want.join('\n').toStdString()) << where.toStdString();
            // The text only tells whether a window has a map. This makes sure that it is the very
            // object the map window uses and not a second one.
            for (const RDataWindow* w : qAsConst(view.dataWins)) {
                if (w->geographicMap()) {
                    EXPECT_EQ(w->geographicMap(), view.mapWin->geographicMap());
                }
            }
            // Loading a template counts as a change to the view but leaves no undo step behind.
            EXPECT_TRUE(view.modified);
            EXPECT_TRUE(view.undoMemos().isEmpty());
        }
    }
}

// Writes the resulting ids out by hand, so that the limit computed in axisOf() is not checked
// merely against itself. With 3 variables the last id is 2, and the six windows want 1 to 6, which
// gives 1, 2, 2, 2, 2, 2. The collections are profiles, because there the varying variable is on
// x.
TEST(RViewTemplates, FewVariablesRepeatTheLast)
{
    struct
    {
        int dataVars;
        RViewDoc::ViewTemplateID id;
        QList<int> xIds;
    } cases[] = {{2, RViewDoc::SixPickWin, {1, 1, 1, 1, 1, 1}},
                 {1, RViewDoc::SixScatterWin, {0, 0, 0, 0, 0, 0}},
                 {3, RViewDoc::SixPickWin, {1, 2, 2, 2, 2, 2}}};
    for (const auto& c : cases) {
        auto data = collectionOf(c.dataVars, QELCollection::Profiles);
        RView view(nullptr, &data->collection, "$FullScreenMap$");
        ASSERT_TRUE(RViewDoc::loadTemplateView(&view, c.id));
        QList<int> xIds;
        for (const RDataWindow* w : qAsConst(view.dataWins))
            xIds << w->axisVarID(RProjector::X);
        EXPECT_EQ(xIds, c.xIds) << c.dataVars;
    }
}

// Reduces the isosurface set to four variables, ids 0 to 3, before loading. The eleven windows
// would start at id 4, so every one falls back to id 3. The template has to keep the view's
// reduced set for this to hold.
TEST(RViewTemplates, BasicIsoSurfaceVariablesGiveTime)
{
    auto data = collectionOf(4, QELCollection::Profiles);
    RView view(nullptr, &data->collection, "$FullScreenMap$");
    ASSERT_NE(view.isoVarSet, nullptr);
    view.isoVarSet->setBasicVars();
    ASSERT_EQ(view.isoVarSet->size(), 4);
    ASSERT_TRUE(RViewDoc::loadTemplateView(&view, RViewDoc::ElevenIsoSurfaceWin));
    ASSERT_EQ(view.dataWins.size(), 11);
    for (const RDataWindow* w : qAsConst(view.dataWins))
        EXPECT_EQ(w->axisVarIdentifier(RProjector::Z), RVarIdentifier(3, RVarIdentifier::IsoVar));
}

// Changes the map's projection and domain before switching templates, so that a rebuilt or reset
// map would be noticed. The pointers are stored to compare identity, not just equal content.
TEST(RViewTemplates, FullScreenMapKeepsTheMapWindowAndItsMap)
{
    auto data = collectionOf(4, QELCollection::Profiles);
    RView view(nullptr, &data->collection, "$FiveMixedWin$");
    ASSERT_EQ(view.dataWins.size(), 5);
    RMapWindow* mapWindow = view.mapWin;
    RGeographicMap* map = mapWindow->geographicMap();
    ASSERT_NE(map, nullptr);
    map->setMapType(RGeographicMap::Mollweide, 10, 0);
    mapWindow->setDomain(-40, 60, -30, 50, false);
    // The domain is read back after both changes, not assumed to be -40 to 60 and -30 to 50, so
    // the comparison holds whatever the map makes of the requested limits.
    double w0, e0, s0, n0;
    map->domain(w0, e0, s0, n0);
    RStationFilter* filter = view.stationFilter;
    RIsoVarSet* isoVars = view.isoVarSet;

    ASSERT_TRUE(RViewDoc::loadTemplateView(&view, RViewDoc::FullScreenMap));
    EXPECT_TRUE(view.dataWins.isEmpty());
    EXPECT_EQ(view.mapWin, mapWindow);
    EXPECT_EQ(view.mapWin->geographicMap(), map);
    EXPECT_EQ(map->mapType(), RGeographicMap::Mollweide);
    double w1, e1, s1, n1;
    map->domain(w1, e1, s1, n1);
    EXPECT_EQ(QList<double>({w1, e1, s1, n1}), QList<double>({w0, e0, s0, n0}));
    // The window object stays, but its box does change to the one of the full screen layout.
    EXPECT_EQ(geometryOf(mapWindow), QList<double>({24, 2, 17, 2.5}));
    // The station selection must be pending after the load, even though filter and map are the
    // same objects as before.
    EXPECT_TRUE(mapWindow->isToDo(RMapWindow::SelectStations));
    EXPECT_EQ(view.stationFilter, filter);
    EXPECT_EQ(view.isoVarSet, isoVars);
}

// An id outside the known templates is no failure: the load returns true, removes the data windows
// and gives the map a box that no layout in the table uses. Starting from two data windows makes
// the removal visible.
TEST(RViewTemplates, UnknownIdsLayOutTheMapAlone)
{
    for (int id : {-1, 21, 99}) {
        auto data = collectionOf(4, QELCollection::Profiles);
        RView view(nullptr, &data->collection, "$TwoPickWin$");
        ASSERT_EQ(view.dataWins.size(), 2);
        ASSERT_TRUE(RViewDoc::loadTemplateView(&view, RViewDoc::ViewTemplateID(id)));
        EXPECT_TRUE(view.dataWins.isEmpty()) << id;
        EXPECT_EQ(geometryOf(view.mapWin), QList<double>({20, 5, 10, 4})) << id;
    }
}

// The expected sizes stay at 1.2 up to 1000 stations, then fit a fall of 0.55 per factor of ten,
// with a floor of 0.4. For 20000 stations that is 1.2 - 0.55 * 1.30103 = 0.48443. For 100000 it
// would be 0.1, so the floor applies.
TEST(RViewTemplates, StationSymbolsShrinkWithTheStationCount)
{
    struct
    {
        int stations;
        double size;
    } cases[] = {{0, 1.2}, {999, 1.2}, {1000, 1.2}, {10000, 0.65}, {20000, 0.48443}, {100000, 0.4}};
    for (const auto& c : cases) {
        auto data = collectionOf(2, QELCollection::Profiles, c.stations);
        RView view(nullptr, &data->collection, "$FullScreenMap$");
        SymbolType type;
        int color;
        double size, smallSize;
        view.mapWin->symbolProperties(type, color, size, smallSize);
        EXPECT_EQ(int(type), 0);
        EXPECT_EQ(color, 1);
        // The table gives five decimals, so the tolerance is half a unit of the last one.
        EXPECT_NEAR(size, c.size, 5e-6) << c.stations;
        // The small size is compared with the size actually returned, not with the rounded table
        // value, which allows the strict comparison.
        EXPECT_DOUBLE_EQ(smallSize, size / 3) << c.stations;
        bool coastFill, b, cl, t, l, bo;
        // The call fills six flags, of which the coast fill alone is checked. It is on here, while
        // the netCDF test below expects it off.
        view.mapWin->geographicMap()->autoLayerProperties(coastFill, b, cl, t, l, bo);
        EXPECT_TRUE(coastFill);
    }
}

namespace {

// A netCDF reader of a fixed station count and position domain that records the domain requests.
class CountedReader : public FakeNetCdfReader
{
public:
    CountedReader(int stations, QELMapDomain domain) : stations(stations), domain(domain) { }
    int stationCount(int& pos, int* counts) override
    {
        // Reports the stations as a single dimension at position 0, so counts must have room for
        // at least one entry.
        pos = 0;
        counts[0] = stations;
        return stations;
    }
    int setDomain(const RGeographicMap* map, int maximum) override
    {
        // Stores west, east, south, north and then the maximum, which puts the maximum at index 4
        // of an entry. The result is limited like a real restriction: 300001 stations with a
        // maximum of 300000 give 300000.
        double w, e, s, n;
        map->domain(w, e, s, n);
        restrictions.append({w, e, s, n, double(maximum)});
        return std::min(stations, maximum);
    }
    QELMapDomain mapDomain(bool full) override
    {
        // The answer is the same for both values of the flag, so the recorded flag is the way to
        // tell the requests apart.
        fullAsked.append(full);
        return domain;
    }
    int stations;
    QELMapDomain domain;
    QList<QList<double>> restrictions;
    QList<bool> fullAsked;
};

} // namespace

// The first two cases sit on either side of the limit: 300000 stations are still taken whole,
// 300001 are restricted. The third has few stations but a domain 200 degrees wide and 10 high, for
// which the map must add latitude on both sides.
TEST(RViewTemplates, NetCdfCollectionsAboveTheLimitAreRestricted)
{
    struct
    {
        int stations;
        QELMapDomain domain;
        bool restricted;
        bool widened;
    } cases[] = {{300000, QELMapDomain(-10, 10, 0, 20), false, false},
                 {300001, QELMapDomain(-10, 10, 0, 20), true, false},
                 {5, QELMapDomain(-100, 100, 0, 10), false, true}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        RCollection collection(dir.filePath("profiles.nc"));
        // The raw pointer is kept because the recorded requests are read from it after the view
        // has been built.
        auto* reader = new CountedReader(c.stations, c.domain);
        ASSERT_TRUE(openProfileCollection(collection, reader));
        ASSERT_EQ(collection.stationCount(), c.stations);

        RView view(nullptr, &collection, "$OneScatterWin$");
        ASSERT_NE(view.mapWin, nullptr);
        RGeographicMap* map = view.mapWin->geographicMap();
        ASSERT_NE(map, nullptr);
        const bool full = reader->fullAsked.contains(true);
        EXPECT_EQ(!reader->restrictions.isEmpty(), c.restricted) << c.stations;
        // The map's full domain follows only above the limit.
        EXPECT_EQ(full, c.restricted) << c.stations;
        if (c.restricted) {
            // First restricted to the file's domain, before the map window exists.
            const QList<double> first = reader->restrictions.first();
            // The requested domain may be larger than the file's but must not cut into it, hence
            // the one-sided comparisons.
            EXPECT_LE(first.at(0), -10);
            EXPECT_GE(first.at(1), 10);
            EXPECT_EQ(first.at(4), 300000);
        }
        double w, e, s, n;
        map->domain(w, e, s, n);
        // The flat domain of 0 to 10 degrees latitude must grow beyond both limits. In the other
        // cases it is enough that the map covers the file's box on all four sides.
        if (c.widened) {
            EXPECT_LT(s, 0) << "south " << s;
            EXPECT_GT(n, 10) << "north " << n;
        } else {
            EXPECT_LE(w, -10);
            EXPECT_GE(e, 10);
            EXPECT_LE(s, 0);
            EXPECT_GE(n, 20);
        }
        bool coastFill, b, cl, t, l, bo;
        map->autoLayerProperties(coastFill, b, cl, t, l, bo);
        EXPECT_FALSE(coastFill);
    }
}

// The dollar signs around a name are optional and a number in brackets after it is ignored, but
// case matters: the lower case name gives InvalidViewTemplate.
TEST(RViewTemplates, TemplateNames)
{
    struct
    {
        const char* name;
        RViewDoc::ViewTemplateID id;
    } cases[] = {{"$FromFileWin$", RViewDoc::FromFileWin},
                 {"TwoPickWin(2)", RViewDoc::TwoPickWin},
                 {"twopickwin", RViewDoc::InvalidViewTemplate}};
    for (const auto& c : cases)
        EXPECT_EQ(RViewDoc::viewTemplateID(c.name), c.id) << c.name;
}

namespace {

// A layout with gaps, to pin down the defaults. The root element has an arbitrary name. The second
// window lacks a z axis and y_offset_bb, and the third has a window_mode of 17 and neither axes
// nor box. The text is a raw string, so anything added inside it becomes part of the file.
const char* const layoutFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<Whatever>
  <MapWindow><Window><Geometry x_length_bb="11" x_offset_bb="1.5" y_length_bb="8" y_offset_bb="2"/></Window></MapWindow>
  <DataWindow>
    <AxisVariables><xAxis var_id="0"/><yAxis var_id="1"/><zAxis var_id="5" is_reversed="T"/></AxisVariables>
    <Modes window_mode="3" plot_mode="4"/>
    <Window><Geometry x_length_bb="9" x_offset_bb="14" y_length_bb="7" y_offset_bb="10"/></Window>
  </DataWindow>
  <DataWindow>
    <AxisVariables><xAxis var_id="2"/><yAxis var_id="0" is_reversed="T"/></AxisVariables>
    <Modes window_mode="1"/>
    <Window><Geometry x_length_bb="9" x_offset_bb="14" y_length_bb="7"/></Window>
  </DataWindow>
  <DataWindow><Modes window_mode="17"/></DataWindow>
</Whatever>
)";

} // namespace

TEST(RViewTemplates, FromFileWinCopiesTheWindowLayout)
{
    auto data = collectionOf(4, QELCollection::Profiles);
    // Declared before the view, which holds a pointer to it, so that it outlives the view. The
    // file dialog and its answer go through this object.
    viewdoctest::Window window;
    RView view(&window, &data->collection, "$TwoPickWin$");
    ASSERT_EQ(view.dataWins.size(), 2);
    const QString path = data->views("layout.xview");
    writeFile(path, layoutFile);
    window.chosenPath = path;
    // Drops whatever was recorded while the view was built, so that the comparison below sees the
    // dialog of this load alone.
    window.asked.clear();

    ASSERT_TRUE(RViewDoc::loadTemplateView(&view, RViewDoc::FromFileWin));
    // Exactly one question is expected, and it proposes a file named after the template in use,
    // TwoPickWin.
    EXPECT_EQ(window.asked.join('\n').toStdString(),
              QStringLiteral("file: Load View ... | 1 | QEL Views (*.xview) |  | %1 | 0")
                  .arg(data->views("TwoPickWin.xview"))
                  .toStdString());
    EXPECT_EQ(geometryOf(view.mapWin), QList<double>({11, 1.5, 8, 2}));
    QStringList got;
    for (const RDataWindow* w : qAsConst(view.dataWins))
        got << describe(w);
    // Three windows replace the former two. The missing offset of the second reads 0 and its
    // missing z axis "-". The third falls back to scope 0, variable 0 on x and y, and the box 1 0
    // 1 0. The ids of the first window come back with kind 2, those of the others with kind 1.
    EXPECT_EQ(got.join('\n').toStdString(),
              "3 0/2 1/2 5/2 rev 9 14 7 10 map\n1 2/1 0/1 rev - 9 14 7 0 plain\n0 0/1 0/1 - 1 0 1 0 plain");
    EXPECT_EQ(view.dataWins.at(0)->geographicMap(), view.mapWin->geographicMap());
    EXPECT_TRUE(view.modified);
}

TEST(RViewTemplates, FromFileWinFailuresLeaveTheViewAlone)
{
    struct
    {
        const char* name;
        const char* text; // null: a folder stands at the path
        const char* box; // the message shown, empty for none
    } cases[] = {{"", "", ""},
                 {"folder.xview", nullptr, "could not be opened"},
                 {"broken.xview", "<View>\n  <MapWindow>\n</View>\n", "(line 3, column"},
                 {"dtd.xview", "<?xml version=\"1.0\"?>\n<!DOCTYPE View [<!ENTITY a \"aaaa\">]>\n<View/>\n",
                  "Unsupported file."}};
    for (const auto& c : cases) {
        auto data = collectionOf(4, QELCollection::Profiles);
        viewdoctest::Window window;
        RView view(&window, &data->collection, "$TwoPickWin$");
        // Building the view from a template can set the flag, so it is reset here. Otherwise the
        // check after the failed load could not tell who set it.
        view.setModified(false);
        const QList<double> mapGeometry = geometryOf(view.mapWin);
        // With an empty name no path is chosen, and the load has to fail without showing a
        // message.
        if (*c.name) {
            window.chosenPath = data->views(c.name);
            if (c.text)
                writeFile(window.chosenPath, c.text);
            else
                QDir().mkpath(window.chosenPath);
        }
        // Cleared right before the load, so that the count of one below refers to this load's
        // message.
        window.boxes.clear();
        EXPECT_FALSE(RViewDoc::loadTemplateView(&view, RViewDoc::FromFileWin)) << c.name;
        EXPECT_EQ(view.dataWins.size(), 2) << c.name;
        EXPECT_EQ(geometryOf(view.mapWin), mapGeometry) << c.name;
        EXPECT_FALSE(view.modified) << c.name;
        if (*c.box) {
            ASSERT_EQ(window.boxes.size(), 1) << c.name;
            EXPECT_TRUE(window.boxes.at(0).contains(c.box)) << window.boxes.at(0).toStdString();
        } else {
            EXPECT_TRUE(window.boxes.isEmpty()) << c.name;
        }
    }
}
