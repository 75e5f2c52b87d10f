/*
 * Follows a view's map into XML and back, first element by element and then in whole documents.
 * MapsView builds the scene: a SeriesWindow with one installed layer series, two stations, a map
 * window and a loaded inventory whose domain the reader falls back on. Cases change the map and
 * its window, so each builds a fresh MapsView. The readers are given hand-written fragments, and
 * the last test writes a view, reads it into a second scene and compares the two texts.
 */
#include "views/RViewDoc.h"

#include "TestFiles.h"
#include "collection/RCollectionInventory.h"
#include "collops/RStationFilter.h"
#include "derived/RIsoVariable.h"
#include "gobjects/RAnnotation.h"
#include "maps/MapWindowFixture.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "maps/RMapWindow.h"
#include "views/MapViewSetup.h"
#include "views/RView.h"

#include <QDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>

namespace {

using filtertest::StoredStation;

// A main window whose layer-series family holds one installed series, "Regional", over the globe.
class SeriesWindow : public maptest::MapTestWindow
{
public:
    // The settings file is written before the family is built over the two directories, so the
    // series is on disk whenever the family looks for it. The user directory stays empty, which
    // makes "Regional" an installed series and not a user's.
    SeriesWindow()
    {
        const QString install = dir.filePath("install/coast/");
        const QString userCoast = dir.filePath("user/coast/");
        QDir().mkpath(install);
        QDir().mkpath(userCoast);
        writeFile(install + "Regional/Regional.settings",
                  "[Resolution]\nLongitudeRes = 0.1\nLatitudeRes = 0.1\n"
                  "[Domain]\nWestLongitude = -180\nEastLongitude = 180\nSouthLatitude = -90\nNorthLatitude = 90\n");
        family = std::make_unique<RMapLayerSeriesFamily>(install, userCoast);
    }
    // Lends the pointer; the window keeps ownership, so it's valid only as long as the window.
    RMapLayerSeriesFamily* mapLayerSeriesFamily() override { return family.get(); }
    std::unique_ptr<RMapLayerSeriesFamily> family;
};

// A view with a plain map window (-20..40, 10..50) over stations between 0..10 E and 20..30 N,
// whose inventory is loaded.
struct MapsView
{
    MapsView()
        : data({maptest::station("C", "1", 0, 20), maptest::station("C", "2", 10, 30)}),
          view(&window, &data.collection)
    {
        // Must come first, because the next lines use the map window and the isosurface set of the
        // view.
        installTestMap(view, data.collection);
        view.mapWin->setSeriesName("(automatic)");
        view.isoVarSet->setDfltVars();
        // Registered before the inventory is loaded. The destructor puts nullptr back so that the
        // services don't keep pointing at a destroyed window.
        RMainWindowServices::install(&window);
        data.collection.loadCollectionInventory(false, false);
    }
    ~MapsView() { RMainWindowServices::install(nullptr); }

    // The inventory's domain as the reader takes it.
    QList<double> inventoryDomain() const
    {
        double west, east, south, north;
        data.collection.collectionInventory()->nativeMapDomain().domain(west, east, south, north, true);
        return {west, east, south, north};
    }

    // The order of these members matters: the view is built from the addresses of the window and
    // the collection, and members are destroyed in reverse, so the view goes before both.
    SeriesWindow window;
    filtertest::Collection data;
    RView view;
};

// The document belongs to the caller, so it lives on beside the element that is returned from it.
QDomElement parsed(const QString& text, QDomDocument& document)
{
    EXPECT_TRUE(document.setContent(text));
    return document.documentElement();
}

// An indent of -1 writes no line breaks or padding, so the tests can search for exact pieces of
// markup. A null element gives empty text.
QString written(const QDomElement& e)
{
    QString text;
    QTextStream stream(&text);
    e.save(stream, -1);
    return text;
}

// The root isn't attached to the document; its first child element is whatever the writer added.
// If the writer adds nothing, the result is an empty string.
QString storedMap(RView& view)
{
    QDomDocument document;
    QDomElement root = document.createElement("View");
    RViewDoc::storeGeographicMap(&view, document, root);
    return written(root.firstChildElement());
}

RGObject* annotation(RWindow* owner, const QString& text)
{
    return new RAnnotation(owner, text, 1, 20, 10, 0, RTextAlign::LeftTop, 0, -1, -1, LineWidth(0), LineStyle(0),
                           atUser, false, false, false);
}

// West, east, south, north, the same order as inventoryDomain and the case tables, so the lists
// can be compared place by place.
QList<double> domainOf(const RGeographicMap* map)
{
    double west, east, south, north;
    map->domain(west, east, south, north);
    return {west, east, south, north};
}

} // namespace

TEST(RViewDocMaps, GeographicMapWritesOnlyWhatDiffers)
{
    const struct
    {
        const char* what;
        RGeographicMap::MapType type;
        QString series;
        bool topography;
        // Pieces of markup that must and must not occur in the written element. The absent ones
        // prove that default settings are left out.
        QStringList present, absent;
    } cases[] = {
        {"plain automatic", RGeographicMap::DefaultProjection, "(automatic)", false, {"<MapDomain"},
         {"projection_type", "ProjectionPole", "AutoMapLayerSettings", "MapLayerSeries"}},
        {"topography", RGeographicMap::DefaultProjection, "(automatic)", true,
         {"<AutoMapLayerSettings land_topography=\"T\"/>"}, {"coastline_fill", "borders", "MapLayerSeries"}},
        {"Mollweide", RGeographicMap::Mollweide, "(automatic)", false,
         {"projection_type=\"4\"", "<ProjectionPole ", "lon_center=\"10\""}, {"AutoMapLayerSettings"}},
        {"named series", RGeographicMap::DefaultProjection, "Regional", true, {"<MapLayerSeries name=\"Regional\""},
         {"AutoMapLayerSettings"}},
        {"no series", RGeographicMap::DefaultProjection, "", true, {"<MapDomain"},
         {"AutoMapLayerSettings", "MapLayerSeries"}},
    };
    for (const auto& c : cases) {
        MapsView v;
        RGeographicMap* map = v.view.geoMap;
        // Each case sets the pole to 10, 0, but just the Mollweide row expects a ProjectionPole;
        // the plain row requires that none is written for the default projection.
        map->setMapType(c.type, 10, 0);
        // With topography off these values equal the writer's defaults and no AutoMapLayerSettings
        // appears. With it on, land_topography is the single attribute written.
        map->setAutoLayerProperties(true, true, true, c.topography, false, false);
        // The series decides which layer element may follow: "(automatic)" allows
        // AutoMapLayerSettings, a name writes MapLayerSeries in its place, and an empty name gives
        // neither, even with topography on.
        v.view.mapWin->seriesName = c.series;
        const QString text = storedMap(v.view);
        EXPECT_TRUE(text.startsWith("<GeographicMap")) << c.what;
        for (const QString& part : c.present)
            EXPECT_TRUE(text.contains(part)) << c.what << ": " << text.toStdString();
        for (const QString& part : c.absent)
            EXPECT_FALSE(text.contains(part)) << c.what << ": " << text.toStdString();
    }
    MapsView v;
    // A view without a map window writes no map element at all.
    v.view.setMapWin(nullptr);
    EXPECT_TRUE(storedMap(v.view).isEmpty());
}

TEST(RViewDocMaps, GeographicMapReadsDomainPoleAndSeries)
{
    // The inventory's domain is asked from a scene of its own, so the expected values follow the
    // reader's fallback instead of being typed in.
    MapsView probe;
    const QList<double> inventory = probe.inventoryDomain();
    const double width = inventory.at(1) - inventory.at(0);
    const struct
    {
        const char* what;
        QString content;
        // The name the caller passes in. It is an in-out argument: without a MapLayerSeries
        // element "Regional" is kept and an empty name becomes "(automatic)", while a series that
        // isn't installed replaces even "Regional" by "(automatic)".
        QString seriesIn;
        // One bad number discards the whole MapDomain. With lon_max 500 the valid latitudes 20 to
        // 60 are dropped too, and the inventory's four values apply.
        QList<double> domain;
        // Empty where the pole isn't checked. A pole outside the domain moves to the middle: 100,
        // 80 on -30..10 and 20..60 becomes (-30 + 10) / 2 = -10 and (20 + 60) / 2 = 40.
        QList<double> pole;
        QString series;
    } cases[] = {
        {"domain as written", "<MapDomain lon_min=\"-30\" lon_max=\"10\" lat_min=\"20\" lat_max=\"60\"/>", "",
         {-30, 10, 20, 60}, {-10, 40}, "(automatic)"},
        {"no domain: the inventory's", "", "", inventory, {}, "(automatic)"},
        {"broken values count as missing",
         "<MapDomain lon_min=\"nan\" lon_max=\"500\" lat_min=\"20\" lat_max=\"60\"/>", "", inventory, {},
         "(automatic)"},
        {"latitude off the globe", "<MapDomain lon_min=\"-30\" lon_max=\"10\" lat_min=\"-95\" lat_max=\"60\"/>", "",
         inventory, {}, "(automatic)"},
        {"pole without domain centres the inventory's range", "<ProjectionPole lon_center=\"100\" lat_center=\"25\"/>",
         "", {100 - width / 2, 100 + width / 2, inventory.at(2), inventory.at(3)}, {100, 25}, "(automatic)"},
        {"pole off the ranges moves to their middle",
         "<MapDomain lon_min=\"-30\" lon_max=\"10\" lat_min=\"20\" lat_max=\"60\"/>"
         "<ProjectionPole lon_center=\"100\" lat_center=\"80\"/>",
         "", {-30, 10, 20, 60}, {-10, 40}, "(automatic)"},
        {"uninstalled series", "<MapLayerSeries name=\"Missing\"/>", "Regional", inventory, {}, "(automatic)"},
        {"installed series", "<MapLayerSeries name=\"Regional\"/>", "", inventory, {}, "Regional"},
        {"series kept from the caller", "", "Regional", inventory, {}, "Regional"},
    };
    for (const auto& c : cases) {
        MapsView v;
        QDomDocument document;
        const QDomElement e = parsed("<GeographicMap>" + c.content + "</GeographicMap>", document);
        QString series = c.seriesIn;
        // The caller owns the returned map. It is declared after the scene, so it's deleted while
        // the view it was made for still exists.
        std::unique_ptr<RGeographicMap> map(RViewDoc::extractGeographicMap(&v.view, series, e, false));
        ASSERT_NE(map, nullptr) << c.what;
        const QList<double> domain = domainOf(map.get());
        // Compared with a tolerance because a range centred on a pole is computed from the
        // inventory's width, here 100 minus and plus half of it.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(domain.at(i), c.domain.at(i), 1e-9) << c.what << " " << i;
        if (!c.pole.isEmpty()) {
            double lon, lat;
            map->pole(lon, lat);
            EXPECT_NEAR(lon, c.pole.at(0), 1e-9) << c.what;
            EXPECT_NEAR(lat, c.pole.at(1), 1e-9) << c.what;
        }
        EXPECT_EQ(series, c.series) << c.what;
        EXPECT_EQ(map->mapType(), RGeographicMap::DefaultProjection) << c.what;
    }
    QString series;
    // A missing element gives nullptr, unlike an empty GeographicMap element, which gives a map
    // with defaults.
    EXPECT_EQ(RViewDoc::extractGeographicMap(&probe.view, series, QDomElement(), false), nullptr);
}

TEST(RViewDocMaps, LayersAreReadOnlyForTheChosenSeries)
{
    // Of the five layers in set 3 just "coast1" is acceptable: three names contain a slash or
    // backslash and one layer has no name. The layer of set 9 must not turn up in any set.
    const QString layers = "<LayerSet id=\"3\"><Layer name=\"coast1\" line_color=\"4\" line_width=\"2\"/>"
                           "<Layer name=\"../up\"/><Layer name=\"a\\b\"/><Layer name=\"c/d\"/><Layer/></LayerSet>"
                           "<LayerSet id=\"9\"><Layer name=\"far\"/></LayerSet>";
    const struct
    {
        const char* name;
        bool read;
    } cases[] = {{"Regional", true}, {"Missing", false}};
    for (const auto& c : cases) {
        MapsView v;
        QDomDocument document;
        const QDomElement e = parsed(QString("<GeographicMap><AutoMapLayerSettings land_topography=\"T\" "
                                             "coastlines=\"F\"/><MapLayerSeries name=\"%1\">%2</MapLayerSeries>"
                                             "</GeographicMap>")
                                         .arg(c.name, layers),
                                     document);
        QString series;
        std::unique_ptr<RGeographicMap> map(RViewDoc::extractGeographicMap(&v.view, series, e, false));
        ASSERT_NE(map, nullptr);
        bool fill, bathymetry, coastlines, topography, lakes, borders;
        map->autoLayerProperties(fill, bathymetry, coastlines, topography, lakes, borders);
        // The automatic settings are read whether or not the series is installed. Topography and
        // coastlines follow the document, and fill, which it doesn't mention, is on by default.
        EXPECT_TRUE(topography && fill && !coastlines) << c.name;
        int key = 0;
        // For the series that isn't installed the layer must be absent, although its LayerSet is
        // well formed.
        EXPECT_EQ(map->layerSets[3].findLayer("coast1", key), c.read) << c.name;
        if (!c.read)
            continue;
        ASSERT_EQ(map->layerSets[3].layers.size(), 1);
        // The attributes the document gives are taken over; the fill colour and line style it
        // leaves out get their defaults.
        const RMapLayer& layer = map->layerSets[3].layers.first();
        EXPECT_EQ(layer.lineColor, 4);
        EXPECT_EQ(layer.fillColor, RMapLayer::dfltFillColor);
        EXPECT_EQ(layer.lineStyle, 0);
        EXPECT_EQ(layer.lineWidth, 2);
        for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id) {
            if (id != 3)
                EXPECT_TRUE(map->layerSets[id].layers.isEmpty()) << id;
        }
    }
}

TEST(RViewDocMaps, MapWindowReadsItsPropertiesWithStaticDefaults)
{
    const struct
    {
        const char* what;
        QString content;
        int symbolType, symbolColor;
        double size, smallSize;
        // Style 0 is a real value and not a sign of a missing element, so its font size 12 is
        // still read. The last row gives a style without a size and gets 10.
        int style;
        double fontSize;
        int background;
        bool labels;
    } cases[] = {
        {"nothing given", "", 0, 1, 0.7, 0.2, 0, 10, -1, true},
        {"symbol type alone", "<Symbol type=\"3\"/>", 3, 1, 0.7, 0.2, 0, 10, -1, true},
        {"annotation style 0 with its size", "<Annotation style=\"0\" font_size=\"12\"/>", 0, 1, 0.7, 0.2, 0, 12, -1,
         true},
        {"all", "<Axis create_labels=\"F\"/><Symbol type=\"2\" color=\"5\" size=\"1.5\" small_size=\"0.5\"/>"
                "<Annotation style=\"2\"/>",
         2, 5, 1.5, 0.5, 2, 10, -1, false},
    };
    for (const auto& c : cases) {
        MapsView v;
        // Both modes run on the same scene. The symbols are set to 4, 7, 2.0 and 1.0 before each
        // pass, so a value taken from the window instead of the static defaults shows up as a
        // mismatch.
        for (const bool modify : {false, true}) {
            // In modify mode the current window's own symbols must not come back.
            v.view.mapWin->setSymbolProperties(SymbolType(4), 7, 2.0, 1.0);
            QDomDocument document;
            const QDomElement e = parsed("<MapWindow>" + c.content + "</MapWindow>", document);
            // The window returned is the one the view now holds, so the test must not delete it.
            RMapWindow* w = RViewDoc::extractMapWindow(&v.view, v.view.geoMap, e, modify);
            ASSERT_EQ(w, v.view.mapWin) << c.what;
            SymbolType type;
            int color;
            double size, smallSize;
            w->symbolProperties(type, color, size, smallSize);
            EXPECT_EQ(int(type), c.symbolType) << c.what << modify;
            EXPECT_EQ(color, c.symbolColor) << c.what << modify;
            EXPECT_EQ(size, c.size) << c.what << modify;
            EXPECT_EQ(smallSize, c.smallSize) << c.what << modify;
            RMapWindow::AnnotationStyle style;
            double fontSize;
            w->annotationProperties(style, fontSize);
            EXPECT_EQ(int(style), c.style) << c.what;
            EXPECT_EQ(fontSize, c.fontSize) << c.what;
            bool labels, grid;
            int axisColor;
            w->axisProperties(labels, grid, axisColor);
            EXPECT_EQ(labels, c.labels) << c.what;
            EXPECT_TRUE(grid);
        }
    }
    MapsView v;
    // A null element gives no window, whereas the empty MapWindow element of the first case gives
    // one with defaults.
    EXPECT_EQ(RViewDoc::extractMapWindow(&v.view, v.view.geoMap, QDomElement(), false), nullptr);
}

TEST(RViewDocMaps, ModifiedMapKeepsObjectsPicksAndSettings)
{
    MapsView v;
    // Used only to prepare the window before the load. Afterwards the test goes through the view's
    // current pointer, since the load may put a new window there.
    RMapWindow* old = v.view.mapWin;
    old->setGeneralProperties(6);
    old->gObjList.append(annotation(old, "Kept"));
    old->validStations.append(1);
    old->pickedStations.insert(0, 1, SymbolType(1), 2, LineWidth(0), 0, 0, LineStyle(0), RTextAlign::LeftTop);
    old->setFontSize(14);

    QDomDocument document;
    // The document names a projection and an empty MapWindow. Background 6, font size 14, the pick
    // and the annotation found after the load can therefore come only from the window that was
    // there before.
    const QDomElement root = parsed("<View collection=\"filter\" xview=\"0.20\">"
                                    "<GeographicMap projection_type=\"4\"/><MapWindow/></View>",
                                    document);
    RViewDoc::fromDomDocument(&v.view, document, true);
    RMapWindow* made = v.view.mapWin;
    ASSERT_NE(made, nullptr);
    // View and map window must share one map; otherwise the new projection would reach just one of
    // them.
    EXPECT_EQ(made->geographicMap(), v.view.geoMap);
    EXPECT_EQ(v.view.geoMap->mapType(), RGeographicMap::Mollweide);
    EXPECT_EQ(made->pickedStations.stationIds, QList<int>({1}));
    ASSERT_EQ(made->gObjList.size(), 1);
    EXPECT_EQ(made->gObjList.first()->objType, otAnnotation);
    int background;
    made->generalProperties(background);
    EXPECT_EQ(background, 6);
    EXPECT_EQ(made->fontSize(), 14);
    (void)root;
}

TEST(RViewDocMaps, WholeViewRoundTripOfTheMap)
{
    MapsView v;
    RGeographicMap* map = v.view.geoMap;
    // Mollweide maps centre their pole on the domain.
    map->setMapType(RGeographicMap::Mollweide, 10, 0);
    v.view.mapWin->setSeriesName("Regional");
    map->updateMapLayerSeries("Regional", v.window.family.get(), true);
    RMapLayer layer("coast1");
    layer.lineColor = 3;
    // Empties the set first, so that it holds exactly the one layer built here, whatever
    // updateMapLayerSeries put there.
    map->layerSets[3].layers.clear();
    map->layerSets[3].addLayer(layer);
    v.view.mapWin->setSymbolProperties(SymbolType(2), 4, 1.1, 0.3);
    v.view.mapWin->setAnnotationProperties(RMapWindow::StationLabel, 9);
    v.view.mapWin->setAxisProperties(false, true, 2);
    v.view.mapWin->gObjList.append(
        annotation(v.view.mapWin, "Label"));

    // Surface windows draw on the map: one gridded over a user isosurface variable, one of dots.
    const int iso = v.view.isoVarSet->appendVar(new RIsoVariable(v.view.isoVarSet, 1, 0, 100.0), QEL::missINT32);
    // The position returned by appendVar becomes this window's Z variable. The same position is
    // expected after reading, so the isosurface variables must come back in the same order.
    RDataWindow* gridded
        = v.view.appendDataWindow(map, RDataWindow::SURFACE, 9, 1, 7, 10, 0, false, 1, false, iso, false);
    gridded->setPlotMode(RDataWindow::QuickGriddingMode);
    gridded->setGriddingProperties(true, false, false, 3, 4);
    // Left in its initial plot mode and without gridding settings, so the document holds one
    // window with them and one without.
    v.view.appendDataWindow(map, RDataWindow::SURFACE, 9, 11, 7, 10, 0, false, 1, false, 2, false);

    const QString first = RViewDoc::toDomDocument(&v.view).toString();
    // These checks make sure the parts are really in the text. Without them the comparison at the
    // end could succeed on two documents that lack the same element.
    ASSERT_TRUE(first.contains("<GeographicMap projection_type=\"4\"")) << first.toStdString();
    ASSERT_EQ(first.count("<DataWindow"), 2) << first.toStdString();
    ASSERT_TRUE(first.contains("<MapLayerSeries name=\"Regional\"")) << first.toStdString();
    ASSERT_TRUE(first.contains("<MapWindow")) << first.toStdString();

    // A second scene with its own window, collection and view, so nothing set on the first can
    // leak into the result.
    MapsView fresh;
    QDomDocument document;
    ASSERT_TRUE(document.setContent(first));
    RViewDoc::fromDomDocument(&fresh.view, document, false);
    ASSERT_NE(fresh.view.mapWin, nullptr);
    EXPECT_EQ(fresh.view.mapWin->geographicMap(), fresh.view.geoMap);
    EXPECT_EQ(fresh.view.mapWin->seriesName, "Regional");
    EXPECT_EQ(fresh.view.mapWin->gObjList.size(), 1);
    ASSERT_EQ(fresh.view.dataWins.size(), 2);
    for (const RDataWindow* w : fresh.view.dataWins) {
        EXPECT_EQ(w->scope, RDataWindow::SURFACE);
        EXPECT_EQ(w->geographicMap(), fresh.view.geoMap);
    }
    EXPECT_EQ(fresh.view.dataWins.at(0)->axisVarIdentifier(RProjector::Z), RVarIdentifier(iso, RVarIdentifier::IsoVar));
    EXPECT_EQ(fresh.view.dataWins.at(0)->plotMode, RDataWindow::QuickGriddingMode);
    // Writing again must give the same text, which also covers settings that the checks above
    // don't look at one by one.
    EXPECT_EQ(RViewDoc::toDomDocument(&fresh.view).toString().toStdString(), first.toStdString());
}
