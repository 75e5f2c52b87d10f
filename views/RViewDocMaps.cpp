/*
 * Stores a view's geographic map and map window as XML and rebuilds them, either from nothing or
 * as a change to what the view shows. The map is read first: extractGeographicMap settles series,
 * projection, domain and pole, and its result can be passed to extractMapWindow, which builds a
 * window around it. With modify set, values start from the current map or window, so a partial
 * element changes little else. The map is then altered in place, whereas the window is replaced by
 * a new one that takes over the old one's objects and picks.
 */
#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "drawing/RDrawingSurface.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "maps/RMapWindow.h"
#include "util/QEL.h"
#include "util/XmlHelpers.h"
#include "views/RView.h"
#include "views/RViewDocValues.h"

#include <cmath>

using viewdoc::flag;
using viewdoc::number;

namespace {

// Stands in the name attribute's place for a map whose layers follow the automatic flags. Storing
// and reading both compare with it to choose between flags and explicit layers.
const QString automaticSeries = QStringLiteral("(automatic)");
// A missing edge has a different marker on each side: missLow for west and south, missHigh for
// east and north. The pole coordinates use missLow.
constexpr double missLow = QEL::missDOUBLE;
constexpr double missHigh = QEL::largeDOUBLE;

// The six automatic-layer flags in the order of the map's setter.
struct AutoLayers
{
    // The initial values make a default-constructed AutoLayers the reference that
    // storeGeographicMap compares with. The fields are passed one by one to the map's getter and
    // setter, and as they are all bool, a swapped pair would compile unnoticed.
    bool coastFill = RGeographicMap::dfltAutoCoastFill;
    bool bathymetry = RGeographicMap::dfltAutoBathymetry;
    bool coastlines = RGeographicMap::dfltAutoCoastlines;
    bool topography = RGeographicMap::dfltAutoTopography;
    bool lakesRivers = RGeographicMap::dfltAutoLakesRivers;
    bool borders = RGeographicMap::dfltAutoBorders;
};

// A longitude or latitude of a document: the default when absent; missing when it is no finite
// number or lies off the globe's range, so that a broken value never reaches the projection.
double readCoordinate(const QDomElement& e, const QString& name, double dflt, double limit, double missing)
{
    // Absent and broken are kept apart: an absent attribute keeps the caller's value, such as the
    // current map's edge, while a broken one gives the marker that sets off the fallback.
    if (!e.hasAttribute(name))
        return dflt;
    bool ok = false;
    const double value = e.attribute(name).trimmed().toDouble(&ok);
    // The conditional applies to the whole chain of tests. With a limit of 360, "-20" gives -20
    // and "400" gives the marker; isfinite stops text such as "nan", which does parse as a number.
    return ok && std::isfinite(value) && std::fabs(value) <= limit ? value : missing;
}

// One missing edge is enough to make the whole domain unusable, because a rectangle cannot be
// completed from the other three.
bool isMissingDomain(double west, double east, double south, double north)
{
    return west == missLow || south == missLow || east == missHigh || north == missHigh;
}

// Null without a view or main window, so extractGeographicMap tests the family before using it.
RMapLayerSeriesFamily* familyOf(RView* view)
{
    return view && view->mainWindow ? view->mainWindow->mapLayerSeriesFamily() : nullptr;
}

// Writes the layers a map holds under the name of their series. An attribute equal to its default
// is left out, and extractLayers puts the same default back, so a changed default also changes how
// existing documents read.
void storeLayerSeries(const RGeographicMap* map, const QString& name, QDomDocument& document, QDomElement& parent)
{
    QDomElement series = document.createElement(QStringLiteral("MapLayerSeries"));
    series.setAttribute(QStringLiteral("name"), name);
    for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id) {
        const RMapLayerSet& set = map->layerSets[id];
        // Empty sets are skipped, so the id has to be stored. If only sets 0 and 3 have layers,
        // two elements with those ids are written, and their positions alone would not tell them
        // apart.
        if (set.layers.isEmpty())
            continue;
        QDomElement setElement = document.createElement(QStringLiteral("LayerSet"));
        setElement.setAttribute(QStringLiteral("id"), id);
        for (const RMapLayer& layer : set.layers) {
            QDomElement e = document.createElement(QStringLiteral("Layer"));
            e.setAttribute(QStringLiteral("name"), layer.name);
            if (layer.lineColor != RMapLayer::dfltLineColor)
                e.setAttribute(QStringLiteral("line_color"), layer.lineColor);
            if (layer.fillColor != RMapLayer::dfltFillColor)
                e.setAttribute(QStringLiteral("fill_color"), layer.fillColor);
            if (layer.lineStyle != RMapLayer::dfltLineStyle)
                e.setAttribute(QStringLiteral("line_type"), layer.lineStyle);
            if (layer.lineWidth != RMapLayer::dfltLineWidth)
                e.setAttribute(QStringLiteral("line_width"), layer.lineWidth);
            setElement.appendChild(e);
        }
        series.appendChild(setElement);
    }
    parent.appendChild(series);
}

// Replaces the map's layers by those of the series element. Clearing comes first, so no layers
// from the series set up earlier remain among the ones read.
void extractLayers(RGeographicMap* map, const QDomElement& series)
{
    for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
        map->layerSets[id].layers.clear();
    for (QDomElement setElement = series.firstChildElement(QStringLiteral("LayerSet")); !setElement.isNull();
         setElement = setElement.nextSiblingElement(QStringLiteral("LayerSet"))) {
        const int id = extractAttrInt(setElement, QStringLiteral("id"), 0);
        // The id indexes layerSets directly, so a value outside the array is skipped with its
        // layers. A LayerSet without an id counts as set 0, and two elements with the same id add
        // to the same set.
        if (id < 0 || id >= RMapLayerSet::maxLayerSetCount)
            continue;
        for (QDomElement e = setElement.firstChildElement(QStringLiteral("Layer")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("Layer"))) {
            RMapLayer layer(extractAttrStr(e, QStringLiteral("name"), QString()));
            // Names become file paths inside the series folder: nothing may lead out of it.
            if (layer.name.isEmpty() || !RMapLayer::isPlainName(layer.name))
                continue;
            layer.lineColor = extractAttrInt(e, QStringLiteral("line_color"), RMapLayer::dfltLineColor);
            layer.fillColor = extractAttrInt(e, QStringLiteral("fill_color"), RMapLayer::dfltFillColor);
            layer.lineStyle = extractAttrInt(e, QStringLiteral("line_type"), RMapLayer::dfltLineStyle);
            layer.lineWidth = extractAttrInt(e, QStringLiteral("line_width"), RMapLayer::dfltLineWidth);
            map->layerSets[id].addLayer(layer);
        }
    }
}

} // namespace

// Appends a GeographicMap element to parent, or nothing when the view has no map window or the
// window has no map.
void RViewDoc::storeGeographicMap(RView* view, QDomDocument& document, QDomElement& parent)
{
    RMapWindow* mapWindow = view ? view->mapWin : nullptr;
    const RGeographicMap* map = mapWindow ? mapWindow->geographicMap() : nullptr;
    if (!map)
        return;
    const QString name = mapWindow->seriesName;
    QDomElement e = document.createElement(QStringLiteral("GeographicMap"));
    const int type = map->mapType();
    // The default projection is not written. A new map read without the attribute gets that
    // default, while a modified map keeps the type it has.
    if (type != RGeographicMap::DefaultProjection)
        e.setAttribute(QStringLiteral("projection_type"), type);

    double west, east, south, north;
    // The domain is written for every projection, so that reading does not have to fall back on
    // the collection or the globe.
    map->domain(west, east, south, north);
    QDomElement domain = document.createElement(QStringLiteral("MapDomain"));
    domain.setAttribute(QStringLiteral("lon_min"), number(west));
    domain.setAttribute(QStringLiteral("lon_max"), number(east));
    domain.setAttribute(QStringLiteral("lat_min"), number(south));
    domain.setAttribute(QStringLiteral("lat_max"), number(north));
    e.appendChild(domain);

    // The pole is stored only for a projection other than the default. Where it is absent, the
    // reader uses the middle of the domain.
    if (type != RGeographicMap::DefaultProjection) {
        double poleLon, poleLat;
        map->pole(poleLon, poleLat);
        QDomElement pole = document.createElement(QStringLiteral("ProjectionPole"));
        pole.setAttribute(QStringLiteral("lon_center"), number(poleLon));
        pole.setAttribute(QStringLiteral("lat_center"), number(poleLat));
        e.appendChild(pole);
    }

    if (name == automaticSeries) {
        AutoLayers f;
        map->autoLayerProperties(f.coastFill, f.bathymetry, f.coastlines, f.topography, f.lakesRivers, f.borders);
        // Left at its initial values to serve as the set of defaults for the comparison.
        const AutoLayers d;
        QDomElement layers = document.createElement(QStringLiteral("AutoMapLayerSettings"));
        // Each entry pairs an attribute name with the current value and its default. The order of
        // the entries has no effect, as the reader looks the attributes up by name.
        const std::pair<const char*, std::pair<bool, bool>> items[] = {
            {"coastline_fill", {f.coastFill, d.coastFill}},     {"ocean_bathymetry", {f.bathymetry, d.bathymetry}},
            {"coastlines", {f.coastlines, d.coastlines}},       {"land_topography", {f.topography, d.topography}},
            {"borders", {f.borders, d.borders}},                {"lakes_and_rivers", {f.lakesRivers, d.lakesRivers}}};
        for (const auto& item : items) {
            // Only a flag that differs from its default is written. If the borders alone were
            // switched, the element carries the single attribute borders; if nothing differs, the
            // element is left out below.
            if (item.second.first != item.second.second)
                layers.setAttribute(QLatin1String(item.first), flag(item.second.first));
        }
        if (layers.attributes().count() > 0)
            e.appendChild(layers);
    } else if (!name.isEmpty()) {
        storeLayerSeries(map, name, document, e);
    }
    parent.appendChild(e);
}

// Returns the view's own map, changed in place, when modify is set and there is one, and otherwise
// a new map that no window uses yet. seriesName goes both ways: it supplies the name if the
// element has none, and returns the name really used.
RGeographicMap* RViewDoc::extractGeographicMap(RView* view, QString& seriesName, const QDomElement& element,
                                               bool modify)
{
    if (!view || element.isNull())
        return nullptr;
    RMapWindow* current = modify ? view->mapWin : nullptr;
    RGeographicMap* currentMap = current ? current->geographicMap() : nullptr;
    // A map window without a map has nothing to modify, so the call proceeds as for a new map.
    if (!currentMap)
        current = nullptr;

    int type = RGeographicMap::DefaultProjection;
    double west = missLow, east = missHigh, south = missLow, north = missHigh;
    AutoLayers f;
    // Starting from the current map lets a partial element change one property: what it does not
    // mention falls back to these values in the reads below.
    if (current) {
        type = currentMap->mapType();
        currentMap->autoLayerProperties(f.coastFill, f.bathymetry, f.coastlines, f.topography, f.lakesRivers,
                                        f.borders);
        current->mapDomain().domain(west, east, south, north, false);
    }

    RMapLayerSeriesFamily* family = familyOf(view);
    const QDomElement series = element.firstChildElement(QStringLiteral("MapLayerSeries"));
    // The element's name wins over the caller's, which wins over the automatic series. A name the
    // family does not contain, or any name when there is no family, ends as automatic.
    QString name = seriesName.isEmpty() ? automaticSeries : seriesName;
    name = extractAttrStr(series, QStringLiteral("name"), name);
    if (!family || !family->contains(name))
        name = automaticSeries;

    type = extractAttrInt(element, QStringLiteral("projection_type"), type);
    // A type the program does not know draws nothing sensible.
    if (type < 0 || type >= RGeographicMap::mapTypeCount)
        type = current ? currentMap->mapType() : RGeographicMap::DefaultProjection;

    const QDomElement layers = element.firstChildElement(QStringLiteral("AutoMapLayerSettings"));
    if (!layers.isNull()) {
        f.coastFill = extractAttrBool(layers, QStringLiteral("coastline_fill"), f.coastFill);
        f.bathymetry = extractAttrBool(layers, QStringLiteral("ocean_bathymetry"), f.bathymetry);
        f.coastlines = extractAttrBool(layers, QStringLiteral("coastlines"), f.coastlines);
        f.topography = extractAttrBool(layers, QStringLiteral("land_topography"), f.topography);
        f.lakesRivers = extractAttrBool(layers, QStringLiteral("lakes_and_rivers"), f.lakesRivers);
        f.borders = extractAttrBool(layers, QStringLiteral("borders"), f.borders);
    }

    const QDomElement domain = element.firstChildElement(QStringLiteral("MapDomain"));
    if (!domain.isNull()) {
        // Each edge has its own marker for a broken value. For a new map an absent edge also ends
        // up as the marker, since the variables start with it.
        west = readCoordinate(domain, QStringLiteral("lon_min"), west, 360, missLow);
        east = readCoordinate(domain, QStringLiteral("lon_max"), east, 360, missHigh);
        south = readCoordinate(domain, QStringLiteral("lat_min"), south, 90, missLow);
        north = readCoordinate(domain, QStringLiteral("lat_max"), north, 90, missHigh);
    }
    // For a new map, a document giving only lon_min="10" leaves three edges missing. All four are
    // then requested from a loaded inventory, or set to the globe, and the 10 is not kept.
    if (isMissingDomain(west, east, south, north)) {
        RCollectionInventory* inventory = view->collection ? view->collection->collectionInventory() : nullptr;
        if (inventory && inventory->isLoaded())
            inventory->nativeMapDomain().domain(west, east, south, north, true);
        // Without an inventory the globe, rather than the missing markers, reaches the projection.
        if (isMissingDomain(west, east, south, north)) {
            west = -180;
            east = 180;
            south = -90;
            north = 90;
        }
    }

    // The middle of the domain is the default pole: a domain from -20 to 60 degrees east puts it
    // at 20.
    double poleLon = (west + east) / 2;
    double poleLat = (south + north) / 2;
    const QDomElement pole = element.firstChildElement(QStringLiteral("ProjectionPole"));
    if (!pole.isNull()) {
        poleLon = readCoordinate(pole, QStringLiteral("lon_center"), poleLon, 360, missLow);
        poleLat = readCoordinate(pole, QStringLiteral("lat_center"), poleLat, 90, missLow);
        // A broken pole coordinate returns the marker and is replaced by the middle, so the marker
        // does not go into the shift below.
        if (poleLon == missLow)
            poleLon = (west + east) / 2;
        if (poleLat == missLow)
            poleLat = (south + north) / 2;
        // A pole without a domain moves the map sideways at unchanged width. With the current
        // domain from -30 to 50, half is 40, and a pole at 100 gives 60 to 140. The latitudes are
        // not moved.
        if (domain.isNull()) {
            const double half = (east - west) / 2;
            west = poleLon - half;
            east = poleLon + half;
        }
        // A pole outside the domain is put back in the middle, for each coordinate separately.
        // With latitudes from 0 to 60, a pole at 80 becomes 30.
        if (poleLon < west || poleLon > east)
            poleLon = (west + east) / 2;
        if (poleLat < south || poleLat > north)
            poleLat = (south + north) / 2;
    }

    // Computed from the final domain, so it must follow the shift above. Besides starting a new
    // map, its name is needed at the end to decide whether the document's layers apply.
    const RMapLayerSeries best
        = family ? family->bestSeries(name, QELMapDomain(west, east, south, north), true) : RMapLayerSeries();
    // Both branches only settle the domain. A new map begins with the default projection, and the
    // shared setMapType call below then gives either map its type and pole.
    RGeographicMap* map = currentMap;
    if (current)
        map->setDomain(west, east, south, north);
    else
        map = new RGeographicMap(west, east, south, north, best, true, RGeographicMap::DefaultProjection, -1000,
                                 -1000);
    map->setMapType(static_cast<RGeographicMap::MapType>(type), poleLon, poleLat);
    map->setAutoLayerProperties(f.coastFill, f.bathymetry, f.coastlines, f.topography, f.lakesRivers, f.borders);
    map->updateMapLayerSeries(name, family, true);

    if (current) {
        // The qualified name calls the RWindow version even if a derived class overrides it. A new
        // map skips this block, as it has no window to bring up to date.
        current->RWindow::setGeographicMap(map);
        current->setToDo(RMapWindow::SelectStations);
        view->changedGeographicMap(1.0, 1.0, false);
    }
    // Runs after updateMapLayerSeries so that the document's layers have the last word. They are
    // used only when the best series is the named one, not a substitute for it, and not for the
    // automatic series.
    if (name != automaticSeries && name == best.name)
        extractLayers(map, series);
    seriesName = name;
    return map;
}

// Writes a section only when the window differs from its defaults there, so a missing Axis, Symbol
// or Annotation element means default properties. The part common to windows is added by
// storeWindow.
void RViewDoc::storeMapWindow(RView* view, QDomDocument& document, QDomElement& parent)
{
    RMapWindow* mapWindow = view ? view->mapWin : nullptr;
    if (!mapWindow)
        return;
    QDomElement e = document.createElement(QStringLiteral("MapWindow"));
    int background;
    mapWindow->generalProperties(background);
    if (background != RMapWindow::dfltBackgroundColor)
        e.setAttribute(QStringLiteral("background_color"), background);
    if (!mapWindow->hasDefaultAxisProperties()) {
        bool labels, grid;
        int color;
        mapWindow->axisProperties(labels, grid, color);
        QDomElement axis = document.createElement(QStringLiteral("Axis"));
        axis.setAttribute(QStringLiteral("create_labels"), flag(labels));
        axis.setAttribute(QStringLiteral("draw_grid"), flag(grid));
        axis.setAttribute(QStringLiteral("color"), color);
        e.appendChild(axis);
    }
    if (!mapWindow->hasDefaultSymbolProperties()) {
        SymbolType type;
        int color;
        double size, smallSize;
        mapWindow->symbolProperties(type, color, size, smallSize);
        e.appendChild(viewdoc::symbolElement(document, int(type), color, size, smallSize));
    }
    if (!mapWindow->hasDefaultAnnotationProperties()) {
        RMapWindow::AnnotationStyle style;
        double fontSize;
        mapWindow->annotationProperties(style, fontSize);
        QDomElement annotation = document.createElement(QStringLiteral("Annotation"));
        annotation.setAttribute(QStringLiteral("style"), int(style));
        annotation.setAttribute(QStringLiteral("font_size"), number(fontSize));
        e.appendChild(annotation);
    }
    storeWindow(view, mapWindow, document, e);
    parent.appendChild(e);
}

// Always builds a new RMapWindow, even with modify set, when the current window only provides
// starting values and contents. Returns null without a view or element, leaving the view's window
// as it was.
RMapWindow* RViewDoc::extractMapWindow(RView* view, RGeographicMap* map, const QDomElement& element, bool modify)
{
    if (!view || element.isNull())
        return nullptr;
    RMapWindow* current = modify ? view->mapWin : nullptr;

    // Decides whether the setter is called at all. A current window's colour has to be carried
    // over even if the element is silent, while a new window without the attribute keeps the
    // colour it was constructed with.
    bool hasBackground = current != nullptr;
    int background = RMapWindow::dfltBackgroundColor;
    if (current)
        current->generalProperties(background);
    if (element.hasAttribute(QStringLiteral("background_color"))) {
        background = extractAttrInt(element, QStringLiteral("background_color"), background);
        hasBackground = true;
    }

    const QDomElement axis = element.firstChildElement(QStringLiteral("Axis"));
    const QDomElement symbol = element.firstChildElement(QStringLiteral("Symbol"));
    const QDomElement annotation = element.firstChildElement(QStringLiteral("Annotation"));

    double fontSize = RWindow::dfltFontSize;
    double fontSizeFactor = RWindow::dfltFontSizeFactor;
    double xLength = 0, xOffset = 0, yLength = 0, yOffset = 0;
    // These limits and projection types only receive output that extractWindow requires a place
    // for; nothing below reads them.
    double xMin, xMax, yMin, yMax;
    RProjector::ProjectionType xType, yType;
    RColorScale colorScale;
    if (current) {
        current->geometryBB(xLength, xOffset, yLength, yOffset);
        fontSize = current->fontPoints;
        fontSizeFactor = current->fontSizeFactor;
        colorScale = current->colorScale;
    }
    const QDomElement windowElement = element.firstChildElement(QStringLiteral("Window"));
    // A new window goes through extractWindow even without a Window element, as its geometry, font
    // and colour scale have no other source here.
    if (!current || !windowElement.isNull()) {
        // Font and colour values go into temporaries, because values from the current window may
        // be replaced only by what the element names. If a change gives just font_size, the factor
        // and the colour scale stay as they are.
        RColorScale read;
        double readFont, readFactor;
        extractWindow(readFont, readFactor, xLength, xOffset, yLength, yOffset, xMin, xMax, yMin, yMax, xType, yType,
                      read, view->mainWindow, windowElement);
        // A snippet keeps what its window element leaves out.
        if (!current || windowElement.hasAttribute(QStringLiteral("font_size")))
            fontSize = readFont;
        if (!current || windowElement.hasAttribute(QStringLiteral("font_size_factor")))
            fontSizeFactor = readFactor;
        if (!current || !windowElement.firstChildElement(QStringLiteral("ColorScale")).isNull())
            colorScale = read;
    }

    QPaintDevice* device = view->canvas() ? static_cast<QPaintDevice*>(view->canvas()->displayPixmap()) : nullptr;
    auto* mapWindow
        = new RMapWindow(view, view->collection, view->progress, map, xLength, xOffset, yLength, yOffset, device);
    if (hasBackground)
        mapWindow->setGeneralProperties(background);
    // An Axis element sets its three properties together. An attribute it omits takes the default
    // and not the current window's value; the Symbol and Annotation elements below work the same
    // way.
    if (!axis.isNull())
        mapWindow->setAxisProperties(
            extractAttrBool(axis, QStringLiteral("create_labels"), RMapWindow::dfltCreateAxesLabels),
            extractAttrBool(axis, QStringLiteral("draw_grid"), RMapWindow::dfltDrawAxesGrid),
            extractAttrInt(axis, QStringLiteral("color"), RMapWindow::dfltAxisColor));
    if (!symbol.isNull())
        mapWindow->setSymbolProperties(
            static_cast<SymbolType>(extractAttrInt(symbol, QStringLiteral("type"), RMapWindow::dfltSymbolType)),
            extractAttrInt(symbol, QStringLiteral("color"), RMapWindow::dfltSymbolColor),
            extractAttrDbl(symbol, QStringLiteral("size"), RMapWindow::dfltSymbolSize),
            extractAttrDbl(symbol, QStringLiteral("small_size"), RMapWindow::dfltSymbolSizeSmall));
    if (!annotation.isNull())
        mapWindow->setAnnotationProperties(
            static_cast<RMapWindow::AnnotationStyle>(
                extractAttrInt(annotation, QStringLiteral("style"), RMapWindow::dfltAnnotationStyle)),
            extractAttrDbl(annotation, QStringLiteral("font_size"), RMapWindow::dfltFontSize));
    mapWindow->setFontSize(fontSize);
    mapWindow->setFontSizeFactor(fontSizeFactor);
    mapWindow->colorScale = colorScale;

    if (current) {
        // The current window is used for the last time in this block, which therefore stands
        // before setMapWin puts the new window in its place. A section is taken over only if one
        // is defined.
        mapWindow->inheritGObjectsFrom(current);
        mapWindow->pickedStations.inheritFrom(&current->pickedStations);
        if (current->section.defined)
            mapWindow->section.inheritFrom(&current->section, mapWindow);
    }
    view->setMapWin(mapWindow);
    // Axis and templates also come from the Window element, but they need an existing window to
    // act on, so they cannot be read together with extractWindow above.
    extractWindowAxis(mapWindow, windowElement);
    extractWindowTemplates(view, mapWindow, windowElement);
    return mapWindow;
}
