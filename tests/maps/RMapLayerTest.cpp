/*
 * Checks the layers of a map: the keys that order them, their automatic colours, the thinning of
 * long lists, and the folders and tile downloads behind them. A layer set derives a key from its
 * kind and the layer's name, and iterating over the keys in ascending order gives the drawing
 * order. Colours depend on a layer's position in that order, not on its key. Tests that need files
 * build a small series folder in a temporary directory, while the others work on objects and path
 * strings alone.
 */
#include "maps/RGeographicMap.h"
#include "maps/RMapLayer.h"
#include "util/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "TestFiles.h"

#include <algorithm>
#include <cmath>

// Bathymetry gets a subfolder of its own, coastlines lie directly in the series folder, and an
// empty series name gives the root alone, without the subfolder. A plain name may hold single
// dots, as "a.b" does, but not "..", a slash, a backslash or a colon, and it may not be empty.
TEST(MapLayer, DefaultsNamesAndFolders)
{
    const RMapLayer layer("World");
    EXPECT_EQ(layer.lineColor, -1);
    EXPECT_EQ(layer.fillColor, -2);
    EXPECT_EQ(layer.lineStyle, 0);
    EXPECT_EQ(layer.lineWidth, 0);
    EXPECT_EQ(RMapLayerSet::mapLayerSetName(RMapLayerSet::LandTopography), "Land topography");
    EXPECT_EQ(RMapLayerSet::coastDir("/r/", "GlobHR", RMapLayerSet::OceanBathymetry), "/r/GlobHR/bathymetry/");
    EXPECT_EQ(RMapLayerSet::coastDir("/r/", "GlobHR", RMapLayerSet::Coastlines), "/r/GlobHR/");
    EXPECT_EQ(RMapLayerSet::coastDir("/r/", "", RMapLayerSet::OceanBathymetry), "/r/");
    struct
    {
        const char* name;
        bool plain;
    } names[] = {{"World", true}, {"2000m", true}, {"a.b", true}, {"../x", false}, {"/x", false}, {"a/b", false},
                 {"..\\x", false}, {"C:x", false}, {"..", false}, {"", false}, {"x..y", false}};
    for (const auto& n : names)
        EXPECT_EQ(RMapLayer::isPlainName(n.name), n.plain) << n.name;
}

// A colour of -2 asks for the automatic one; another value such as 4 is passed through. Bathymetry
// colours are spread evenly from 159 to 145, so the middle of three layers gets 159 - 14 / 2 =
// 152. A topography count above 0 moves the coast colour from 160 to 161.
TEST(MapLayer, AutomaticColours)
{
    RMapLayerSet bathymetry(RMapLayerSet::OceanBathymetry);
    // Inserted directly under the keys 0 to 2, since addLayer would derive the keys of a
    // bathymetry set from the names.
    for (int k = 0; k < 3; ++k)
        bathymetry.layers.insert(k, RMapLayer(QString::number(k)));
    RMapLayerSet coast(RMapLayerSet::Coastlines);
    RMapLayerSet overlays(RMapLayerSet::PreCoastlines);
    struct
    {
        const char* name;
        const RMapLayerSet* set;
        int index;
        int topoCount;
        int color;
        bool colored;
        double expected;
    } cases[] = {
        {"fixed colour", &overlays, 0, 0, 4, true, 4},
        {"overlay automatic", &overlays, 0, 0, -2, true, -1},
        {"first bathymetry", &bathymetry, 0, 0, -2, true, 159},
        {"middle bathymetry", &bathymetry, 1, 0, -2, true, 152},
        {"last bathymetry", &bathymetry, 2, 0, -2, true, 145},
        {"grey first", &bathymetry, 0, 0, -2, false, 16 * 1.85f},
        {"coast without topography", &coast, 0, 0, -2, true, 160},
        {"coast with topography", &coast, 0, 3, -2, true, 161},
    };
    // The tolerance leaves room for float rounding, as the grey value is computed from 1.85f.
    for (const auto& c : cases)
        EXPECT_NEAR(c.set->colorfIndex(c.index, c.topoCount, c.color, c.colored), c.expected, 1e-5) << c.name;
}

// The list is empty until the series becomes a tiled one. The map starts at -30 while the series
// runs from 0 to 360, so the part west of 0 must give tiles with a minus sign.
TEST(MapLayer, MapSeriesFolderAndTiles)
{
    RGeographicMap map(-30, 30, -10, 10);
    map.series.baseDir = "/res/coast/";
    map.series.name = "GlobLR";
    EXPECT_EQ(map.seriesDirPath(), "/res/coast/GlobLR/");
    EXPECT_TRUE(map.series.tileList(&map).isEmpty());
    map.series = RMapLayerSeries("/res/coast/", "GlobLR", 0.1, 0.1, 0, 360, -90, 90, "/res/coast/",
                                 RMapLayerSeries::Tiled, RMapLayerSeries::Installed, 30, 30);
    const QList<int> tiles = map.series.tileList(&map);
    EXPECT_FALSE(tiles.isEmpty());
    EXPECT_TRUE(std::any_of(tiles.begin(), tiles.end(), [](int t) { return t < 0; }));
}

namespace {

QStringList namesInOrder(const RMapLayerSet& set)
{
    QStringList names;
    // The layers iterate in ascending key order, whatever order they were added in.
    for (const RMapLayer& layer : set.layers)
        names.append(layer.name);
    return names;
}

// Goes through addLayer, so the keys follow the rules of the given kind; a name that yields a key
// already in use replaces the earlier layer.
RMapLayerSet setOf(RMapLayerSet::ID id, const QStringList& names)
{
    RMapLayerSet set(id);
    for (const QString& name : names)
        set.addLayer(RMapLayer(name));
    return set;
}

} // namespace

// Bathymetry negates the number in the name, so "6500m" gets -6500 and comes before "50m" with
// -50. Land topography keeps it positive, lowest first. A name without a number gets an extreme
// key, which puts "Backgrd" before the depths and "Lakes" after the heights. Coastlines count up
// from 0, and a name added again keeps its key.
TEST(MapLayerSet, KeysGiveTheDrawingOrder)
{
    const struct
    {
        RMapLayerSet::ID id;
        QStringList added;
        QList<int> keys;   // returned by each addLayer
        QStringList order; // names in key order
    } cases[] = {
        {RMapLayerSet::OceanBathymetry,
         {"Backgrd", "50m", "6500m", "2000m"},
         {-2147483645, -50, -6500, -2000},
         {"Backgrd", "6500m", "2000m", "50m"}},
        {RMapLayerSet::LandTopography, {"200m", "Lakes", "50m"}, {200, 2147483646, 50}, {"50m", "200m", "Lakes"}},
        {RMapLayerSet::Coastlines, {"World", "Lakes", "Rivers", "Lakes"}, {0, 1, 2, 1}, {"World", "Lakes", "Rivers"}},
        // Two names without a number share the key, the later replaces the earlier.
        {RMapLayerSet::OceanBathymetry, {"Backgrd", "Shelf"}, {-2147483645, -2147483645}, {"Shelf"}},
    };
    for (const auto& c : cases) {
        RMapLayerSet set(c.id);
        QList<int> keys;
        for (const QString& name : c.added)
            keys.append(set.addLayer(RMapLayer(name)));
        EXPECT_EQ(keys, c.keys) << c.added.join(',').toStdString();
        EXPECT_EQ(namesInOrder(set), c.order) << c.added.join(',').toStdString();
    }

    RMapLayerSet coast = setOf(RMapLayerSet::Coastlines, {"World", "Lakes", "Rivers"});
    EXPECT_TRUE(coast.deleteLayer("Lakes"));
    EXPECT_FALSE(coast.deleteLayer("Lakes"));
    // The next key is one above the highest, so the gap left by key 1 is not filled, and "Lakes"
    // comes back as 4.
    EXPECT_EQ(coast.addLayer(RMapLayer("Borders")), 3);
    EXPECT_EQ(coast.addLayer(RMapLayer("Lakes")), 4);
    int key = 0;
    EXPECT_TRUE(coast.findLayer("Borders", key));
    EXPECT_EQ(key, 3);
    EXPECT_FALSE(coast.findLayer("Lakes2", key));
    // A failed search overwrites key, so a caller cannot rely on its earlier value.
    EXPECT_EQ(key, -2147483646);
    EXPECT_EQ(coast.layerName(2), "Rivers");
    // An absent key gives "World", not an empty name.
    EXPECT_EQ(coast.layerName(99), "World");

    // A second "2000m" with other colours replaces the first under its key.
    RMapLayerSet bathymetry = setOf(RMapLayerSet::OceanBathymetry, {"2000m", "50m"});
    RMapLayer red("2000m");
    red.fillColor = 7;
    EXPECT_EQ(bathymetry.addLayer(red), -2000);
    EXPECT_EQ(bathymetry.layers.size(), 2);
    EXPECT_EQ(bathymetry.layers.value(-2000).fillColor, 7);
}

// Thinning 25 layers to at most 20 leaves 13, as taking every second one from 0 to 24 does. The
// first and the last layer are kept, so 5 layers with a limit of 1 still leave two, keys 0 and 4.
TEST(MapLayerSet, DefaultLayersThinningAndAutomaticColours)
{
    const struct
    {
        int layers;
        int maxCount;
        int kept;
        int lastIndexKept;
    } thinning[] = {{25, 20, 13, 24}, {21, 20, 11, 20}, {19, 20, 19, 18}, {5, 1, 2, 4}};
    for (const auto& t : thinning) {
        RMapLayerSet set(RMapLayerSet::Coastlines);
        // On a coastline set the keys count from 0, so name and key are the same number and a
        // layer moved to another key would be noticed below.
        for (int k = 0; k < t.layers; ++k)
            set.addLayer(RMapLayer(QString::number(k)));
        // With 19 layers and a limit of 20 nothing is thinned, and the checks below expect the set
        // unchanged.
        if (t.layers > t.maxCount)
            EXPECT_EQ(set.subsample(t.maxCount), t.kept) << t.layers;
        EXPECT_EQ(set.layers.size(), t.kept) << t.layers;
        EXPECT_EQ(set.layers.lastKey(), t.lastIndexKept) << t.layers;
        EXPECT_EQ(set.layers.firstKey(), 0) << t.layers;
        int previous = -1;
        for (int key : set.layers.keys()) { // every kept layer keeps its key and name
            EXPECT_EQ(set.layerName(key), QString::number(key));
            EXPECT_GT(key, previous);
            previous = key;
        }
    }

    const struct
    {
        RMapLayerSet::ID id;
        int count;
        QString first;
        int lineColor;
    } defaults[] = {{RMapLayerSet::OceanBathymetry, 19, "Backgrd", -1},
                    {RMapLayerSet::LandTopography, 9, "50m", -1},
                    {RMapLayerSet::Coastlines, 1, "World", 0},
                    {RMapLayerSet::PreCoastlines, 0, "", 0}};
    for (const auto& d : defaults) {
        RMapLayerSet set(d.id);
        // The default layers must replace this one; if it stayed, the count or the first name
        // could differ.
        set.addLayer(RMapLayer("Old"));
        EXPECT_EQ(set.setDefaultLayers(nullptr, 20), d.count) << d.id;
        // first() must not be called on an empty map, and this kind has no default layers.
        if (d.count == 0)
            continue;
        EXPECT_EQ(set.layers.first().name, d.first) << d.id;
        EXPECT_EQ(set.layers.first().lineColor, d.lineColor) << d.id;
        EXPECT_EQ(set.layers.first().fillColor, -2) << d.id;
    }

    // Automatic bathymetry colours of 15 layers run 159 down to 145 in steps of 1.
    RMapLayerSet fifteen(RMapLayerSet::OceanBathymetry);
    for (int k = 1; k <= 15; ++k)
        fifteen.addLayer(RMapLayer(QString::number(k * 100) + "m"));
    // The index is the position in key order: 0 is "1500m" with the key -1500, and 14 is "100m".
    for (int index = 0; index < 15; ++index)
        EXPECT_DOUBLE_EQ(fifteen.colorfIndex(index, 0, -2, true), 159 - index) << index;
    // With a single layer there are no steps to divide the colour range by, and the start colour
    // 159 is expected.
    const RMapLayerSet one = setOf(RMapLayerSet::OceanBathymetry, {"Backgrd"});
    EXPECT_DOUBLE_EQ(one.colorfIndex(0, 0, -2, true), 159);
}

// Names end at the first dot, so "250m.x.cdt" gives "250m", and files with another ending are left
// out. The order is that of text without regard to case: "2000m" comes before "250m", and "lakes"
// before "World". A subfolder that does not exist gives an empty list.
TEST(MapLayerSet, EntryListOfASeriesFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString series = dir.filePath("GlobHR");
    ASSERT_TRUE(QDir().mkpath(series + "/bathymetry/500m.cdt.d")); // a folder, not a layer file
    for (const char* file : {"bathymetry/2000m.cdt", "bathymetry/Backgrd.cdt", "bathymetry/250m.x.cdt",
                             "bathymetry/notes.txt", "World.cdt", "lakes.cdt"})
        writeFile(series + "/" + file, QByteArray("x"));
    const struct
    {
        RMapLayerSet::ID id;
        QStringList names;
    } cases[] = {{RMapLayerSet::OceanBathymetry, {"2000m", "250m", "Backgrd"}},
                 {RMapLayerSet::Coastlines, {"lakes", "World"}},
                 {RMapLayerSet::LandTopography, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(RMapLayerSet(c.id).entryList(series), c.names) << c.id;
}

// Tile n is looked for in folder |n| - 1, so 8 and -8 both mean folder 7. Both are reported, and
// the same download pair appears twice: the count is one of list entries, not of distinct files.
// An installed series reports nothing missing, whatever is on disk.
TEST(MapLayerSeries, MissingTilesAndTheirDownloads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RMapLayerSeries series;
    series.baseDir = dir.path() + "/";
    series.name = "GlobTiles";
    series.type = RMapLayerSeries::Tiled;
    // Tiles 0 and 4 are unpacked, 7 is not.
    for (const char* tile : {"0", "4"})
        ASSERT_TRUE(QDir().mkpath(series.baseDir + "GlobTiles/tile_data/" + tile));
    const QList<int> tiles = {1, 5, 8, -8};
    // The archive is stored in tile_data, beside the unpacked tile folders, while the remote path
    // has no such level.
    const QString local = series.baseDir + "GlobTiles/tile_data/7.zip";
    const struct
    {
        RMapLayerSeries::InstType inst;
        QList<int> missing;
        QList<QPair<QString, QString>> pairs;
    } cases[] = {
        {RMapLayerSeries::UserInstalled,
         {8, -8},
         {{"https://h/coast/GlobTiles/7.zip", local}, {"https://h/coast/GlobTiles/7.zip", local}}},
        {RMapLayerSeries::Installed, {}, {}},
    };
    for (const auto& c : cases) {
        series.instType = c.inst;
        EXPECT_EQ(series.getDownloadTileList(tiles), c.missing) << c.inst;
        EXPECT_EQ(series.getDownloadTileCount(tiles), c.missing.size()) << c.inst;
        EXPECT_EQ(series.getDownloadTilePairList(tiles, "https://h/coast/"), c.pairs) << c.inst;
    }
    // A name that is not a plain folder name never reaches a path.
    series.instType = RMapLayerSeries::UserInstalled;
    // The loop ended with Installed, which gives an empty list anyway; only with UserInstalled set
    // again does the empty result come from the name.
    series.name = "../GlobTiles";
    EXPECT_TRUE(series.getDownloadTilePairList(tiles, "https://h/coast/").isEmpty());
}
