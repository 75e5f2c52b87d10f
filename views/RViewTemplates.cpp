/*
 * Lays out a view from a built-in template or from a view file the user picks. loadTemplateView
 * gets the map's box, builds a map window or moves the existing one, creates the station filter
 * and the iso variable set if they are missing, and then appends the data windows. The built-in
 * layouts are rows that name their variables by role; the roles become variable IDs only when the
 * windows are appended, so one table serves collections with different numbers of variables. The
 * map window has to come first, because the iso variables and the surface windows depend on its
 * stations and its map.
 */
#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "collection/NetCdfEngine.h"
#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "derived/RIsoVariable.h"
#include "drawing/RDrawingSurface.h"
#include "drawing/RWindow.h"
#include "gobjects/RGObject.h"
#include "maps/QELMapDomain.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "maps/RMapWindow.h"
#include "util/XmlHelpers.h"
#include "views/RView.h"

#include <QFile>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// Above this many stations a netCDF reader works on a thinned subset of the map's domain.
constexpr int netCdfStationLimit = 300000;

// The layout tables fill this by position, so the field order matters: {24, 2, 17, 2.5} is 24 cm
// wide at an X offset of 2 and 17 cm high at a Y offset of 2.5. Reordering the fields would still
// compile but would garble the layouts.
struct Geometry
{
    double xLength, xOffset, yLength, yOffset;
};

// Map-window bounding boxes (cm) of templates 0..19.
const Geometry templateMapGeometry[] = {
    {24, 2, 17, 2.5},   {8.5, 1.5, 7.5, 1}, {8.5, 1.5, 7.5, 1}, {8, 1.5, 7, 1},   {8.5, 1.5, 7.5, 1},
    {8.5, 1.5, 7.5, 1}, {8, 1.5, 7, 1},     {13.5, 8, 6.5, 1},  {10.5, 1, 6.6, 1}, {8.5, 1, 6.6, 1},
    {11.5, 1.5, 6.6, 1}, {8.5, 1, 6.6, 1},  {7, 1, 7, 7},       {7, 1, 7, 7},      {11, 2, 7.5, 1},
    {10, 2.5, 5.2, 1},  {7.5, 1, 5.1, 1},   {6.8, 1, 4, 0.8},   {8.5, 1, 6.6, 1},  {7, 1, 7, 1.5}};

// What an axis of a template window shows; k counts from the collection's or the set's first variable.
struct Var
{
    enum Kind { None, Data, Primary, SectionCoordinate, Iso, Longitude, Latitude };
    Kind kind;
    // Read only for Data and Iso; the other kinds carry 0.
    int k;
};
// The short names keep the layout tables readable. They only mark a role and an index; the limits
// of the collection are applied later, in loadTemplateView.
constexpr Var D(int k)
{
    return {Var::Data, k};
}
constexpr Var I(int k)
{
    return {Var::Iso, k};
}
constexpr Var P {Var::Primary, 0};
constexpr Var S {Var::SectionCoordinate, 0};
constexpr Var Lon {Var::Longitude, 0};
constexpr Var Lat {Var::Latitude, 0};
constexpr Var NoVar {Var::None, 0};

// One data window of a built-in layout. Only Y has a reversal flag, since loadTemplateView passes
// false for X and Z.
struct Row
{
    RDataWindow::WindowScope scope;
    Var x;
    Var y;
    Var z;
    bool yReversed;
    Geometry geometry;
};

constexpr RDataWindow::WindowScope STATION = RDataWindow::STATION;
constexpr RDataWindow::WindowScope SCATTER = RDataWindow::SCATTER;
constexpr RDataWindow::WindowScope SECTION = RDataWindow::SECTION;
constexpr RDataWindow::WindowScope SURFACE = RDataWindow::SURFACE;

// Variable against depth or pressure, which increases downwards.
constexpr Row profile(RDataWindow::WindowScope scope, int k, Geometry g)
{
    return {scope, D(k), P, NoVar, true, g};
}
// Time along X, the variable along Y.
constexpr Row series(RDataWindow::WindowScope scope, int k, Geometry g)
{
    return {scope, P, D(k), NoVar, false, g};
}
// The primary variable runs downwards along Y. With S on X and a variable on Z this is a section
// along its coordinate; with NoVar on Z it is a plain plot of the X variable.
constexpr Row section(Var x, Var z, Geometry g)
{
    return {SECTION, x, P, z, true, g};
}
// A map of one iso variable. SURFACE rows are the ones that receive the geographic map when they
// are appended.
constexpr Row surface(int k, Geometry g)
{
    return {SURFACE, Lon, Lat, I(k), false, g};
}

// The data windows of a template in the order they are appended.
QVector<Row> layoutRows(RViewDoc::ViewTemplateID id, bool timeSeries)
{
    using T = RViewDoc;
    // Only the station and scatter templates have layouts of their own for time series. For any
    // other ID the switch is left and the general layouts below apply.
    if (timeSeries) {
        switch (id) {
        case T::OnePickWin:
            return {series(STATION, 1, {25, 3, 8.5, 11})};
        case T::TwoPickWin:
            return {series(STATION, 1, {25, 3, 8.5, 11}), series(STATION, 2, {15, 13, 6.5, 2})};
        case T::SixPickWin:
            return {series(STATION, 1, {15.5, 13, 4.75, 1.5}), series(STATION, 2, {15.5, 13, 4.75, 8.25}),
                    series(STATION, 3, {15.5, 13, 4.75, 15}),  series(STATION, 4, {8, 2, 2.75, 9.5}),
                    series(STATION, 5, {8, 2, 2.75, 13.25}),   series(STATION, 6, {8, 2, 2.75, 17})};
        case T::OneScatterWin:
            return {series(SCATTER, 1, {24, 3, 8.5, 11})};
        case T::TwoScatterWin:
            return {series(SCATTER, 1, {24, 3, 8.5, 11}), series(SCATTER, 2, {14, 13, 6.5, 2})};
        case T::SixScatterWin:
            return {series(SCATTER, 1, {14.5, 13, 4.75, 1.5}), series(SCATTER, 2, {14.5, 13, 4.75, 8.25}),
                    series(SCATTER, 3, {14.5, 13, 4.75, 15}),  series(SCATTER, 4, {7, 2, 2.75, 9.5}),
                    series(SCATTER, 5, {7, 2, 2.75, 13.25}),   series(SCATTER, 6, {7, 2, 2.75, 17})};
        default:
            break;
        }
    }
    switch (id) {
    case T::OnePickWin:
        return {profile(STATION, 1, {14, 14.5, 17, 2.5})};
    case T::TwoPickWin:
        return {profile(STATION, 1, {14, 14.5, 17, 2.5}), profile(STATION, 2, {7.5, 2.5, 9, 10.5})};
    case T::SixPickWin:
        return {profile(STATION, 1, {7, 2.5, 3.9, 15.8}), profile(STATION, 2, {7, 2.5, 3.9, 10}),
                profile(STATION, 3, {7, 12, 7.7, 12}),    profile(STATION, 4, {7, 21.5, 7.7, 12}),
                profile(STATION, 5, {7, 12, 7.7, 2}),     profile(STATION, 6, {7, 21.5, 7.7, 2})};
    case T::OneScatterWin:
        return {profile(SCATTER, 1, {14.5, 12, 17, 2})};
    case T::TwoScatterWin:
        return {profile(SCATTER, 1, {13, 14, 16.5, 2.5}), profile(SCATTER, 2, {7.5, 2.5, 9, 10})};
    case T::SixScatterWin:
        return {profile(SCATTER, 1, {6.5, 3, 3.9, 15.8}), profile(SCATTER, 2, {6.5, 3, 3.9, 10}),
                profile(SCATTER, 3, {6.5, 12, 7.7, 12}),  profile(SCATTER, 4, {6.5, 21.5, 7.7, 12}),
                profile(SCATTER, 5, {6.5, 12, 7.7, 2}),   profile(SCATTER, 6, {6.5, 21.5, 7.7, 2})};
    case T::OneSectionWin:
        return {section(S, D(1), {23, 3.5, 9.6, 8.9})};
    case T::TwoSectionWin:
        return {section(S, D(2), {23, 3.5, 9.2, 9.3}), section(S, D(3), {12.3, 14.5, 5.2, 1.5})};
    // The lower two windows plot variables 1 and 2 on X instead of the section coordinate.
    case T::ThreeSectionWin:
        return {section(S, D(1), {23, 3.5, 9.2, 9.3}), section(D(1), NoVar, {6, 12, 5.2, 1.5}),
                section(D(2), NoVar, {6, 21, 5.2, 1.5})};
    case T::FiveSectionWin:
        return {section(S, D(1), {10.2, 2.6, 4, 16}),  section(S, D(2), {10.2, 2.6, 4, 10}),
                section(S, D(3), {10.2, 16.5, 4, 16}), section(S, D(4), {10.2, 16.5, 4, 10}),
                section(S, D(5), {10.2, 16.5, 4, 4})};
    case T::SixSectionWin:
        return {section(S, D(1), {10.2, 2.6, 4, 15.4}),  section(S, D(2), {10.2, 2.6, 4, 9.5}),
                section(S, D(3), {10.2, 16.5, 4, 15.4}), section(S, D(4), {10.2, 16.5, 4, 9.5}),
                section(D(1), NoVar, {6, 12, 5.5, 1.5}), section(D(2), NoVar, {6, 21, 5.5, 1.5})};
    case T::OneIsoSurfaceWin:
        return {surface(0, {15.5, 11, 17, 2})};
    case T::TwoIsoSurfaceWin:
        return {surface(0, {17, 10.5, 7.9, 11.1}), surface(1, {17, 10.5, 7.9, 1})};
    case T::ThreeIsoSurfaceWin:
        return {surface(0, {10.2, 2.5, 7, 11}), surface(1, {10.2, 16.5, 7, 11}), surface(2, {10.2, 16.5, 7, 1.5})};
    case T::FiveIsoSurfaceWin:
        return {surface(0, {10.2, 2.6, 5.2, 14}), surface(1, {10.2, 16.5, 5.2, 14}),
                surface(2, {10.2, 2.6, 5.2, 7.5}), surface(3, {10.2, 16.5, 5.2, 7.5}),
                surface(4, {10.2, 16.5, 5.2, 1})};
    case T::EightIsoSurfaceWin: {
        // Each pair holds the X and the Y offset; the size of 7 by 5.1 is shared. The windows fill
        // three columns from the top row down, and the bottom row leaves its first column free.
        // The index also selects the iso variable, so the order of the pairs decides which
        // variable goes where.
        const double offsets[][2] = {{1, 14},  {10.3, 14},  {19.6, 14}, {1, 7.5},
                                     {10.3, 7.5}, {19.6, 7.5}, {10.3, 1}, {19.6, 1}};
        QVector<Row> rows;
        for (int k = 0; k < 8; ++k)
            rows.append(surface(k, {7, offsets[k][0], 5.1, offsets[k][1]}));
        return rows;
    }
    case T::ElevenIsoSurfaceWin: {
        // The same scheme with four rows: k = 9 gives the box {6.8, 10.3, 3.7, 0.8} in the second
        // column of the bottom row.
        const double offsets[][2] = {{1, 15.5}, {10.3, 15.5}, {19.6, 15.5}, {1, 10.6},   {10.3, 10.6}, {19.6, 10.6},
                                     {1, 5.7},  {10.3, 5.7},  {19.6, 5.7},  {10.3, 0.8}, {19.6, 0.8}};
        QVector<Row> rows;
        for (int k = 0; k < 11; ++k)
            rows.append(surface(k, {6.8, offsets[k][0], 3.7, offsets[k][1]}));
        return rows;
    }
    case T::FiveMixedWin:
        return {profile(STATION, 1, {7, 2.5, 3.4, 15.8}), profile(STATION, 2, {7, 2.5, 3.5, 10}),
                profile(SCATTER, 1, {7, 11.8, 7.7, 11.5}), surface(0, {7, 21, 7.7, 11.5}),
                section(S, D(1), {16.2, 11.8, 7.2, 2})};
    case T::OneIsoSurfaceOneScatterWin:
        return {surface(0, {15.5, 11, 17, 2}), profile(SCATTER, 1, {7, 2, 7.7, 11.5})};
    // A template without rows gets no data windows and shows just the map.
    default:
        return {};
    }
}

// One window of a chosen view file: ids as the file gives them.
struct FileWindow
{
    RDataWindow::WindowScope scope;
    // These IDs go to appendDataWindow unchanged, without the limits applied to the built-in rows.
    int xId, yId, zId;
    bool xReversed, yReversed, zReversed;
    Geometry geometry;
};

// An absent element or attribute falls back to the defaults given here, a length of 1 at offset 0,
// so an incomplete file still gives a box with some extent.
Geometry readGeometry(const QDomElement& window)
{
    const QDomElement g = window.firstChildElement(QStringLiteral("Geometry"));
    return {extractAttrDbl(g, QStringLiteral("x_length_bb"), 1), extractAttrDbl(g, QStringLiteral("x_offset_bb"), 0),
            extractAttrDbl(g, QStringLiteral("y_length_bb"), 1), extractAttrDbl(g, QStringLiteral("y_offset_bb"), 0)};
}

// The window layout of a view file the user chooses: the map's bounding box and the data windows'
// scopes, boxes and axis variables. False, with a reason shown, when the file cannot be used.
bool readLayoutFile(RView* view, Geometry& mapGeometry, QVector<FileWindow>& windows)
{
    const QString caption = QStringLiteral("Load View ...");
    const QString filter = QStringLiteral("QEL Views (*.xview)");
    // The dialog starts from the view's own path and puts the choice into this local copy, so the
    // view keeps its path.
    QString path = view->filePath;
    RMainWindowServices* mainWindow = view->mainWindow;
    // A view without a main window uses the free dialog function with the installed services
    // instead.
    const bool chosen = mainWindow
        ? mainWindow->getFileNameDlg(caption, 1, filter, QString(), path, false, QString())
        : getFileNameDlg(RMainWindowServices::installed(), caption, 1, filter, QString(), path, false, QString());
    if (!chosen)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        messageBox(mainWindow, caption, QStringLiteral("The file %1 could not be opened.").arg(path), QString(),
                   RMainWindowServices::Warning);
        return false;
    }
    QDomDocument document;
    if (!RViewDoc::parseDocument(file.readAll(), document, mainWindow) || document.isNull())
        return false;

    const QDomElement root = document.documentElement();
    mapGeometry = readGeometry(root.firstChildElement(QStringLiteral("MapWindow")).firstChildElement(
        QStringLiteral("Window")));
    const QString tag = QStringLiteral("DataWindow");
    // Elements with other tags are passed over, and the windows keep the order of the file, which
    // is the order they are appended in.
    for (QDomElement e = root.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
        const QDomElement axes = e.firstChildElement(QStringLiteral("AxisVariables"));
        // A missing X or Y reads as variable 0; only Z may be none.
        const auto axis = [&axes](const char* name, int missing, int& id, bool& reversed) {
            const QDomElement a = axes.firstChildElement(QLatin1String(name));
            // The value for a missing axis applies only if the whole element is absent. A zAxis
            // element without var_id reads as variable 0, not as none.
            id = a.isNull() ? missing : extractAttrInt(a, QStringLiteral("var_id"), 0);
            reversed = extractAttrBool(a, QStringLiteral("is_reversed"), false);
        };
        FileWindow w;
        axis("xAxis", 0, w.xId, w.xReversed);
        axis("yAxis", 0, w.yId, w.yReversed);
        axis("zAxis", QEL::missINT32, w.zId, w.zReversed);
        // A scope this program does not know would make a window of no kind.
        const int scope = extractAttrInt(e.firstChildElement(QStringLiteral("Modes")), QStringLiteral("window_mode"), 0);
        // The number is checked before the cast; one outside the range from STATION to SURFACE
        // becomes a station window.
        w.scope = scope >= RDataWindow::STATION && scope <= RDataWindow::SURFACE ? RDataWindow::WindowScope(scope)
                                                                                 : RDataWindow::STATION;
        w.geometry = readGeometry(e.firstChildElement(QStringLiteral("Window")));
        windows.append(w);
    }
    return true;
}

// Station symbols shrink with the number of stations, so that dense collections stay readable.
double stationSymbolSize(int stationCount)
{
    // Up to 1000 stations the size is 1.2. From there it falls by 0.55 for each factor of ten:
    // 10000 stations give 1.2 - 0.55 = 0.65. The lower limit of 0.4 is reached at about 28500
    // stations, so the cap at 100000 gives 0.4 as well.
    const double n = std::min(std::max(double(stationCount), 1000.0), 100000.0);
    return std::max(1.2 - 0.55 * (std::log10(n) - 3), 0.4);
}

// A new map window for the collection at the box: the netCDF file's domain or the globe.
void buildMapWindow(RView* view, const Geometry& g)
{
    RCollection* collection = view->collection;
    view->deleteDataWindows();
    // A gazetteer is created for a particular map window, so it must not outlast the change to a
    // new one.
    delete view->gazetteer;
    view->gazetteer = nullptr;

    // The reader stays null for collections without a netCDF inventory; the tests on it below
    // separate the two cases.
    NetCdfEngine* reader = collection->hasNetCdfInventory() ? collection->ncFileReader() : nullptr;
    double west = -180, east = 180, south = -90, north = 90;
    QELMapDomain domain = reader ? reader->mapDomain(false) : QELMapDomain(west, east, south, north);
    // The call fills the four limits. If it fails for the file's domain, the limits of the whole
    // globe are used instead.
    if (!domain.domain(west, east, south, north, true))
        QELMapDomain(-180, 180, -90, 90).domain(west, east, south, north, true);

    RMainWindowServices* mainWindow = view->mainWindow;
    RMapLayerSeriesFamily* family = mainWindow ? mainWindow->mapLayerSeriesFamily() : nullptr;
    auto* map = new RGeographicMap(west, east, south, north,
                                   family ? family->series(QStringLiteral("GlobHR")) : RMapLayerSeries(), !reader,
                                   RGeographicMap::DefaultProjection, -1000, -1000);
    if (mainWindow)
        map->validateLayerSeries(family);

    if (reader) {
        // This needs the new map, which is why it cannot be done together with the domain above.
        if (collection->stationCount() > netCdfStationLimit)
            reader->setDomain(map, netCdfStationLimit);
        const double aspect = (east - west) / (north - south);
        // A very long or very narrow domain is fitted to the proportions of the window's box. A
        // domain of 100 by 10 degrees has the ratio 10 and is fitted; the globe, 360 by 180, has 2
        // and stays as it is. The test on yLength avoids a division by zero.
        if ((aspect > 5 || aspect < 0.2) && g.yLength > 0) {
            map->fitDomainToBBSize(west, east, south, north, g.xLength / g.yLength);
            map->setDomain(west, east, south, north);
        }
    }

    // The old map window draws with the old map: it goes first.
    view->setMapWin(nullptr);
    delete view->geoMap;
    view->geoMap = map;
    QPaintDevice* device = view->canvas() ? static_cast<QPaintDevice*>(view->canvas()->displayPixmap()) : nullptr;
    auto* mapWindow
        = new RMapWindow(view, collection, view->progress, map, g.xLength, g.xOffset, g.yLength, g.yOffset, device);
    // The station count sets the symbol size, and the second size is kept at a third of it.
    const double size = stationSymbolSize(collection->stationCount());
    mapWindow->setSymbolProperties(SymbolType(0), 1, size, size / 3);
    view->setMapWin(mapWindow);
    map->updateMapLayerSeries(mapWindow->seriesName, family, true);
    view->setDefaultDataVarShowList();
}

// The existing map window keeps its map, layers, symbols and section; only its place changes.
void placeMapWindow(RView* view, const Geometry& g)
{
    RMapWindow* mapWindow = view->mapWin;
    mapWindow->deleteGObjects(-4);
    view->deleteDataWindows();
    delete view->gazetteer;
    view->gazetteer = nullptr;
    // The window is erased while it still has its old box. The box, the map and the
    // transformations are then renewed in that order, because the transformations have to match
    // the new box.
    mapWindow->erase();
    mapWindow->eraseGObjects();
    mapWindow->setGeometryBB(g.xLength, g.xOffset, g.yLength, g.yOffset);
    mapWindow->updateGeographicMap();
    mapWindow->setTransformations();
    mapWindow->setToDo(RMapWindow::SelectStations);
}

} // namespace

void RViewDoc::templateMapGeometryBB(ViewTemplateID id, double& xLength, double& xOffset, double& yLength,
                                     double& yOffset)
{
    // An ID outside the table leaves the caller's values as they are; loadTemplateView relies on
    // this for its default box.
    if (id < FullScreenMap || id >= FromFileWin)
        return;
    // The ID is the index, so the table must keep the order of the template IDs, and a new
    // template before FromFileWin needs an entry.
    const Geometry& g = templateMapGeometry[id];
    xLength = g.xLength;
    xOffset = g.xOffset;
    yLength = g.yLength;
    yOffset = g.yOffset;
}

// Replaces the layout of the view. It returns false only without a view or when no layout file
// could be read, and in both cases nothing has been changed. A view without collection counts as
// success.
bool RViewDoc::loadTemplateView(RView* view, ViewTemplateID id)
{
    if (!view)
        return false;
    // This box stands only if neither the table nor a layout file supplies another.
    Geometry g {20, 5, 10, 4};
    templateMapGeometryBB(id, g.xLength, g.xOffset, g.yLength, g.yOffset);
    QVector<FileWindow> fileWindows;
    // Before anything changes: a cancelled or unreadable choice leaves the view as it is.
    if (id == FromFileWin && !readLayoutFile(view, g, fileWindows))
        return false;

    if (view->cnvsWin)
        view->cnvsWin->deleteGObjects(-1);
    RCollection* collection = view->collection;
    // A view without collection has nothing to map; it only gets its history.
    if (!collection) {
        view->setModified(true);
        view->resetHistory(false);
        return true;
    }
    // Noted before either branch runs, because afterwards a map window exists in both cases and
    // the domain step at the end could no longer tell them apart.
    const bool built = !view->mapWin;
    if (built)
        buildMapWindow(view, g);
    else
        placeMapWindow(view, g);
    RMapWindow* mapWindow = view->mapWin;
    // The map stays null if the window's X axis has another projection; the filter, the iso
    // variables and the data windows are then set up without a map.
    RGeographicMap* map = mapWindow->projector
            && mapWindow->projector->projectionType(RProjector::X) == RProjector::GeographicMap
        ? mapWindow->geographicMap()
        : nullptr;

    // An existing filter or iso variable set is kept, so changing the template does not discard
    // the user's definitions.
    if (!view->stationFilter)
        view->setStationFilter(new RStationFilter(collection, map));
    if (!view->isoVarSet) {
        // The set is given the address of the map window's valid stations, so the map window must
        // exist by now.
        view->setIsoVarSet(new RIsoVarSet(collection, &mapWindow->validStations, map));
        view->isoVarSet->setDfltVars();
    }

    if (id == FromFileWin) {
        for (const FileWindow& w : qAsConst(fileWindows)) {
            // In a file any window may turn out to be a map, so this is decided from its scope and
            // its X and Y variables; built-in rows go by the SURFACE scope alone.
            const bool onMap = RDataWindow::isLogicalMap(w.scope, w.xId, w.yId, collection);
            view->appendDataWindow(onMap ? map : nullptr, w.scope, w.geometry.xLength, w.geometry.xOffset,
                                   w.geometry.yLength, w.geometry.yOffset, w.xId, w.xReversed, w.yId, w.yReversed,
                                   w.zId, w.zReversed);
        }
    } else {
        QELCollection::DataField field;
        QELCollection::DataType type;
        collection->generalProperties(field, type);
        // Indexes beyond the last data variable are pulled back to it. With 4 variables lastData
        // is 3, so the windows for D(4), D(5) and D(6) all show variable 3 and the layout keeps
        // its number of windows. The limit of 0 keeps the index from turning negative.
        const int lastData = std::max(collection->dataVarCount() - 1, 0);
        const int lastIso = view->isoVarSet->size() - 1;
        const auto resolve = [&](const Var& v, bool onX) {
            switch (v.kind) {
            case Var::Data:
                return std::min(v.k, lastData);
            case Var::Primary:
                // Along Y the window itself stands -1 for the primary variable.
                return onX ? collection->primaryVarID() : -1;
            case Var::SectionCoordinate:
                return RDataWindow::sectionCoordinateVarId;
            case Var::Iso:
                // The iso index starts at entry 4 of the set, so I(0) is ID 4. In a set of 7
                // entries I(5) would be 9 and is limited to 6.
                return std::min(4 + v.k, lastIso);
            case Var::Longitude:
                return 0;
            case Var::Latitude:
                return 1;
            case Var::None:
                break;
            }
            // NoVar becomes the same value that readLayoutFile uses for an absent Z axis.
            return int(QEL::missINT32);
        };
        // The order of the rows sets the order of the windows in the view.
        for (const Row& r : layoutRows(id, type == QELCollection::TimeSeries)) {
            view->appendDataWindow(r.scope == SURFACE ? map : nullptr, r.scope, r.geometry.xLength,
                                   r.geometry.xOffset, r.geometry.yLength, r.geometry.yOffset, resolve(r.x, true),
                                   false, resolve(r.y, false), r.yReversed, resolve(r.z, false), false);
        }
    }

    view->setModified(true);
    // Only a newly built map is set to the full domain; a map window that was merely moved keeps
    // the region it showed.
    NetCdfEngine* reader = collection->hasNetCdfInventory() ? collection->ncFileReader() : nullptr;
    // A netCDF map of a collection within the limit covers the file's domain already.
    if (built && !(reader && collection->stationCount() <= netCdfStationLimit))
        view->setFullDomain(1, false);
    // The history is reset last, so that it starts from the finished layout and not from a
    // half-built one.
    view->resetHistory(false);
    return true;
}
