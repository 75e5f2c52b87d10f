/*
 * Checks how a map series is read from its settings file, how the installed and the user's series
 * folders merge into one catalogue, and which series is picked for a map domain. Apart from the
 * test on domains and tiles, the tests write small series folders into temporary directories,
 * construct the objects on them and compare the results with tables of cases. Series folders have
 * to exist before a family is constructed on them. Tile folders are made and removed while a
 * family is in use, and the choice follows what is on disk at the time of the call.
 */
#include "maps/RMapLayerSeriesFamily.h"

#include "TestFiles.h"
#include "util/GeoHelpers.h"

#include <QDir>
#include <cmath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// The case tables fill this by position, so the order of the fields matters: {0.1, 0.1, 0, 360,
// -90, 90} is a global series with a resolution of 0.1.
struct SeriesValues
{
    double lonRes, latRes, west, east, south, north;
};

// A ".settings" file of a series folder; NAN leaves a key out, a null general group leaves the group out.
QByteArray settingsText(const SeriesValues& v, const char* general = nullptr)
{
    // The check has to be isnan because NAN compares unequal even to itself. Ten significant
    // digits let a value such as 0.015 read back as the same double, which the exact comparisons
    // in the tests need.
    const auto entry = [](const char* key, double value) {
        return std::isnan(value) ? QByteArray() : QByteArray(key) + " = " + QByteArray::number(value, 'g', 10) + "\n";
    };
    QByteArray text = "[Resolution]\n" + entry("LongitudeRes", v.lonRes) + entry("LatitudeRes", v.latRes) +
        "[Domain]\n" + entry("WestLongitude", v.west) + entry("EastLongitude", v.east) +
        entry("SouthLatitude", v.south) + entry("NorthLatitude", v.north);
    // An empty string is not null and still writes the bare group header; the case
    // "GeneralWithoutKeys" depends on this difference.
    if (general)
        text += QByteArray("[General]\n") + general;
    return text;
}

// Folder and file both carry the series name, as in NorthSea/NorthSea.settings. coastDir must end
// in a slash because the name is appended directly.
void writeSeries(const QString& coastDir, const QString& name, const SeriesValues& v, const char* general = nullptr)
{
    writeFile(coastDir + name + "/" + name + ".settings", settingsText(v, general));
}

// The series' tile folders made or removed so that exactly `present` of the tiles exist.
void keepTiles(const RMapLayerSeries& series, const QList<int>& tiles, int present)
{
    // Tile numbers start at 1 and may be negative, while folders start at 0: tiles 8 and -8 both
    // belong to folder 7. A count above the list size makes a folder for each tile, and 0 removes
    // them. The count is exact only if no two entries share an absolute value.
    for (int i = 0; i < tiles.size(); ++i) {
        const QString folder = series.baseDir + series.name + "/tile_data/" + QString::number(std::abs(tiles[i]) - 1);
        if (i < present)
            QDir().mkpath(folder);
        else
            QDir(folder).removeRecursively();
    }
}

// Two empty coast folders, one for installed and one for user series. QTemporaryDir deletes them
// together with this object, so the paths are usable only while it lives.
struct CoastTrees
{
    CoastTrees()
    {
        // ASSERT_TRUE cannot be used in a constructor, so a failure here is recorded but does not
        // stop the test.
        EXPECT_TRUE(dir.isValid());
        // Both paths end in a slash since series names are appended without a separator.
        install = dir.path() + "/install/coast/";
        user = dir.path() + "/user/coast/";
        QDir().mkpath(install);
        QDir().mkpath(user);
    }
    QTemporaryDir dir;
    QString install;
    QString user;
};

// Marks a key to leave out of the settings file, whose value is then expected to read as
// QEL::missDOUBLE.
constexpr double none = NAN;
} // namespace

// A missing resolution or domain limit makes a series invalid, which shows as an empty name. The
// values that were found stay set: "NoLatRes" still reports the type Tiled. Missing general keys
// do not invalidate a series; they leave SingleFile, missDOUBLE tile sizes and an empty comment.
TEST(MapLayerSeries, SettingsFileReading)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.path() + "/";
    const struct
    {
        const char* name;
        bool hasFile;
        SeriesValues values;
        const char* general;
        bool valid;
        RMapLayerSeries::Type type;
        double tileWidth, tileHeight;
        // Expected without the surrounding blanks that the first case writes around "a note".
        const char* comment;
    } cases[] = {
        {"Tiled", true, {0.01, 0.02, -20, 40, 10, 70}, "FileType = 2\nTileWidth = 10\nTileHeight = 5\nComment =  a note \n",
         true, RMapLayerSeries::Tiled, 10, 5, "a note"},
        {"NoGeneral", true, {0.1, 0.1, 0, 360, -90, 90}, nullptr, true, RMapLayerSeries::SingleFile, QEL::missDOUBLE,
         QEL::missDOUBLE, ""},
        {"GeneralWithoutKeys", true, {0.1, 0.1, 0, 360, -90, 90}, "", true, RMapLayerSeries::SingleFile,
         QEL::missDOUBLE, QEL::missDOUBLE, ""},
        {"NoNorth", true, {0.1, 0.1, 0, 360, -90, none}, nullptr, false, RMapLayerSeries::SingleFile, QEL::missDOUBLE,
         QEL::missDOUBLE, ""},
        {"NoLatRes", true, {0.1, none, 0, 360, -90, 90}, "FileType = 2\n", false, RMapLayerSeries::Tiled,
         QEL::missDOUBLE, QEL::missDOUBLE, ""},
        {"NoFile", false, {none, none, none, none, none, none}, nullptr, false, RMapLayerSeries::SingleFile,
         QEL::missDOUBLE, QEL::missDOUBLE, ""},
    };
    for (const auto& c : cases) {
        const QString path = base + c.name + "/" + c.name + ".settings";
        if (c.hasFile)
            writeFile(path, settingsText(c.values, c.general));
        // Taken before the series is constructed, so that the comparison at the end of the loop
        // body can reveal a write.
        const QByteArray before = fileBytesOrMissing(path);
        const RMapLayerSeries s(base, c.name, "/install/coast/", RMapLayerSeries::UserInstalled);
        EXPECT_EQ(s.name, c.valid ? QString(c.name) : QString()) << c.name;
        EXPECT_EQ(s.baseDir, base) << c.name;
        EXPECT_EQ(s.installDir, "/install/coast/") << c.name;
        EXPECT_EQ(s.instType, RMapLayerSeries::UserInstalled) << c.name;
        EXPECT_EQ(s.type, c.type) << c.name;
        // Both arrays use the same order, so index i pairs a value read with the value written.
        const double read[] = {s.lonRes, s.latRes, s.westLon, s.eastLon, s.southLat, s.northLat};
        const double given[] = {c.values.lonRes, c.values.latRes, c.values.west,
                                c.values.east,   c.values.south,  c.values.north};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(read[i], std::isnan(given[i]) ? QEL::missDOUBLE : given[i]) << c.name << " value " << i;
        EXPECT_EQ(s.tileWidth, c.tileWidth) << c.name;
        EXPECT_EQ(s.tileHeight, c.tileHeight) << c.name;
        EXPECT_EQ(s.comment, c.comment) << c.name;
        // Reading never writes, not even a file it would lay out differently.
        EXPECT_EQ(fileBytesOrMissing(path), before) << c.name;
    }
}

// The grid has four columns and two rows of 10 by 10 degrees. Tiles are numbered from 1 in the
// south-west corner, eastwards and then northwards. A domain of 5 to 25 east and 5 to 15 north
// touches three columns in both rows, giving 1, 2, 3 and 5, 6, 7.
TEST(MapLayerSeries, DomainCoverageAndTilesOfADomain)
{
    RMapLayerSeries s("/b/", "Grid", 0.01, 0.01, 0, 40, 0, 20, "/i/", RMapLayerSeries::Tiled,
                      RMapLayerSeries::UserInstalled, 10, 10);
    EXPECT_EQ(s.mapDomain().westLongitude(), 0);
    EXPECT_EQ(s.mapDomain().eastLongitude(), 40);
    const struct
    {
        double west, east, south, north;
        bool covered;
        // A domain that is not covered still lists the tiles it touches. From 35 to 45 east only
        // tile 4 is left, as the series ends at 40. From -5 to 5 the part west of the series gives
        // the last tile of the row with a minus sign, after tile 1.
        QList<int> tiles;
    } cases[] = {
        {1, 5, 1, 5, true, {1}},
        {5, 25, 5, 15, true, {1, 2, 3, 5, 6, 7}},
        {35, 45, 1, 5, false, {4}},
        {-5, 5, 1, 5, false, {1, -4}},
    };
    for (const auto& c : cases) {
        const QELMapDomain domain(c.west, c.east, c.south, c.north);
        EXPECT_EQ(s.covers(domain), c.covered) << c.west << " " << c.east;
        EXPECT_EQ(s.tileList(&domain), c.tiles) << c.west << " " << c.east;
    }
    const QELMapDomain inside(1, 5, 1, 5);
    EXPECT_TRUE(s.tileList(static_cast<const QELMapDomain*>(nullptr)).isEmpty());
    // This domain gave tile 1 in the table above, so the empty list now comes from the type alone.
    s.type = RMapLayerSeries::SingleFile;
    EXPECT_TRUE(s.tileList(&inside).isEmpty());

    // init puts the fields back to their defaults but keeps installDir.
    s.init();
    EXPECT_EQ(s.installDir, "/i/");
    EXPECT_TRUE(s.name.isEmpty() && s.baseDir.isEmpty());
    EXPECT_EQ(s.type, RMapLayerSeries::SingleFile);
    EXPECT_EQ(s.instType, RMapLayerSeries::Installed);
    for (double v : {s.lonRes, s.latRes, s.westLon, s.eastLon, s.southLat, s.northLat, s.tileWidth, s.tileHeight})
        EXPECT_EQ(v, QEL::missDOUBLE);
}

TEST(MapLayerSeriesFamily, CatalogueOfInstalledAndUserSeries)
{
    CoastTrees t;
    // With no settings file in the folder, the values have to come from the template.
    QDir().mkpath(t.install + "NorthSea");
    writeSeries(t.install, "GlobHR", {0.1, 0.1, 0, 360, -90, 90});
    writeSeries(t.install, "Partial", {0.1, 0.1, 0, 10, 0, 10});
    writeSeries(t.install, "Partial2", {0.1, 0.1, 0, 10, 0, none});
    // An incomplete file of a known series gives way to the template; a complete one is kept.
    writeSeries(t.install, "MeditHR", {0.5, 0.5, 0, 10, 0, none});
    writeSeries(t.install, "Baltic", {0.2, 0.2, 10, 30, 55, 65});
    writeSeries(t.install, ".Hidden", {0.1, 0.1, 0, 10, 0, 10});
    writeFile(t.install + "Kerguelen", "a file, not a series folder");
    QDir().mkpath(t.user + "NorthSea");
    QDir().mkpath(t.user + "Kerguelen");
    writeSeries(t.user, "GlobHR", {0.05, 0.05, 0, 360, -90, 90}, "Comment = mine\n");
    writeSeries(t.user, "alpha", {0.3, 0.3, 0, 10, 0, 10});
    writeSeries(t.user, "Zeta", {0.3, 0.3, 0, 10, 0, 10});
    writeSeries(t.user, "Broken", {0.3, 0.3, 0, 10, none, 10});

    // Only folder names count here, so "Broken" and the empty "Kerguelen" are listed too. Sorting
    // is case-sensitive, which puts "alpha" after "Zeta".
    EXPECT_EQ(RMapLayerSeriesFamily::seriesList(t.user), QStringList({"Broken", "GlobHR", "Kerguelen", "NorthSea",
                                                                      "Zeta", "alpha"}));
    const RMapLayerSeriesFamily family(t.install, t.user);
    EXPECT_EQ(family.seriesNames(), QStringList({"Baltic", "GlobHR", "MeditHR", "NorthSea", "Partial", "Zeta",
                                                 "alpha"}));

    // The values tell where a series came from: "MeditHR" has the template's 0.035 instead of the
    // 0.5 in its incomplete file, while "Baltic" keeps the 0.2 of its own.
    const struct
    {
        const char* name;
        const char* baseDir;
        RMapLayerSeries::InstType instType;
        SeriesValues values;
        const char* comment;
    } cases[] = {
        {"NorthSea", "install", RMapLayerSeries::Installed, {0.015, 0.015, -5, 12, 47.5, 63}, ""},
        {"MeditHR", "install", RMapLayerSeries::Installed, {0.035, 0.035, -13, 45, 26, 51}, ""},
        {"Baltic", "install", RMapLayerSeries::Installed, {0.2, 0.2, 10, 30, 55, 65}, ""},
        {"GlobHR", "user", RMapLayerSeries::UserInstalled, {0.05, 0.05, 0, 360, -90, 90}, "mine"},
        {"alpha", "user", RMapLayerSeries::UserInstalled, {0.3, 0.3, 0, 10, 0, 10}, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(family.contains(c.name)) << c.name;
        const RMapLayerSeries s = family.series(c.name);
        EXPECT_EQ(s.name, c.name);
        // The QString makes this a comparison of text; two plain char pointers would compare
        // addresses.
        EXPECT_EQ(s.baseDir, QString(c.baseDir) == "user" ? t.user : t.install) << c.name;
        EXPECT_EQ(s.installDir, t.install) << c.name;
        EXPECT_EQ(s.instType, c.instType) << c.name;
        EXPECT_EQ(s.type, RMapLayerSeries::SingleFile) << c.name;
        const double got[] = {s.lonRes, s.latRes, s.westLon, s.eastLon, s.southLat, s.northLat};
        const double want[] = {c.values.lonRes, c.values.latRes, c.values.west,
                               c.values.east,   c.values.south,  c.values.north};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], want[i]) << c.name << " value " << i;
        EXPECT_EQ(s.tileWidth, QEL::missDOUBLE) << c.name;
        EXPECT_EQ(s.comment, c.comment) << c.name;
    }
    // No template supplies the missing north limit for this name, in contrast to "MeditHR".
    EXPECT_FALSE(family.contains("Partial2"));
    EXPECT_FALSE(family.contains("Broken"));
    EXPECT_FALSE(family.contains(".Hidden"));
    // Templates complete installed folders only; they never make a series of their own.
    EXPECT_FALSE(family.contains("Kerguelen"));
    EXPECT_FALSE(family.contains("OkhotskSea"));

    QMap<QString, RMapLayerSeries> templates;
    // An entry put in beforehand shows that the call discards the old content of the map.
    templates.insert("Stale", RMapLayerSeries());
    RMapLayerSeriesFamily::setLayerSeriesTemplates(templates, "/c/");
    EXPECT_EQ(templates.size(), 14);
    EXPECT_FALSE(templates.contains("Stale"));
    // value() returns a default-constructed series for an absent key, so a missing template shows
    // up as a wrong value here.
    EXPECT_EQ(templates.value("GlobHR").lonRes, 0.1);
    EXPECT_EQ(templates.value("ETOPO2_GulfOfMexico_Caribbean").eastLon, 301.5);
    EXPECT_EQ(templates.value("RedSea+PersianGulf").baseDir, "/c/");
}

// The two lookups treat an unknown name differently: series falls back to "GlobHR", while
// bestSeries makes the automatic choice. For this domain that is "NorthSea", whose 0.015 is finer
// than the 0.035 of "MeditHR".
TEST(MapLayerSeriesFamily, SeriesLookupsAndPriorityList)
{
    CoastTrees t;
    writeSeries(t.install, "GlobHR", {0.1, 0.1, 0, 360, -90, 90});
    QDir().mkpath(t.install + "NorthSea");
    QDir().mkpath(t.install + "MeditHR");
    RMapLayerSeriesFamily family(t.install, t.user);
    const QELMapDomain domain(0, 5, 48, 50);
    const struct
    {
        const char* requested;
        const char* found;
    } lookups[] = {{"NorthSea", "NorthSea"}, {"Unknown", "GlobHR"}, {"", "GlobHR"}};
    for (const auto& c : lookups)
        EXPECT_EQ(family.series(c.requested).name, c.found) << c.requested;
    // Slashes and backslashes are dropped from a requested name before the lookup. "Glob/HR" finds
    // "GlobHR", although the automatic choice would be "NorthSea".
    const struct
    {
        const char* requested;
        const char* found;
    } requests[] = {{"Glob/HR", "GlobHR"}, {"North\\Sea", "NorthSea"}, {"/MeditHR/", "MeditHR"},
                    {"(automatic)", "NorthSea"}, {"Unknown", "NorthSea"}};
    for (const auto& c : requests)
        EXPECT_EQ(family.bestSeries(c.requested, domain, false).name, c.found) << c.requested;

    // Unknown names are dropped first, and the result tells whether the stored list changed. The
    // second call reduces to the same two names and returns false; the swapped order in the last
    // call counts as a change.
    EXPECT_TRUE(family.setSeriesPriorityList({"Unknown", "MeditHR", "GlobHR", "Gone"}));
    EXPECT_EQ(family.priorityList(), QStringList({"MeditHR", "GlobHR"}));
    EXPECT_FALSE(family.setSeriesPriorityList({"MeditHR", "Nope", "GlobHR"}));
    EXPECT_EQ(family.priorityList(), QStringList({"MeditHR", "GlobHR"}));
    // setup returns the number of series, three here, and leaves the priority list in place.
    EXPECT_EQ(family.setup(), 3);
    EXPECT_EQ(family.priorityList(), QStringList({"MeditHR", "GlobHR"}));
    EXPECT_TRUE(family.setSeriesPriorityList({"GlobHR", "MeditHR"}));

    // Without "GlobHR" an unknown name gives an invalid series.
    CoastTrees bare;
    QDir().mkpath(bare.install + "NorthSea");
    const RMapLayerSeriesFamily regional(bare.install, bare.user);
    EXPECT_TRUE(regional.series("Unknown").name.isEmpty());
    // The domain lies outside "NorthSea", so the automatic choice has no candidate either.
    EXPECT_EQ(regional.bestSeries("Unknown", QELMapDomain(100, 110, 0, 10), false).name, QString());
}

// Among the series that cover the domain the finest resolution wins, a priority list overrides
// that, and "GlobHR" is left when nothing else qualifies.
TEST(MapLayerSeriesFamily, AutomaticChoice)
{
    CoastTrees t;
    writeSeries(t.install, "GlobHR", {0.1, 0.1, 0, 360, -90, 90});
    QDir().mkpath(t.install + "NorthSea");
    QDir().mkpath(t.install + "MeditHR");
    // Same resolution as "MeditHR", visited before it ("Amed") and after it ("Zmed").
    writeSeries(t.user, "Amed", {0.035, 0.035, 0, 20, 40, 50});
    // Equal resolutions are decided by name order, the last one winning: "Amed", "MeditHR" and
    // "Zmed" all cover 2 to 4 east and 44 to 46 north at 0.035, and "Zmed" is expected.
    writeSeries(t.user, "Zmed", {0.035, 0.035, 0, 20, 40, 50});
    const char* tiles = "FileType = 2\nTileWidth = 10\nTileHeight = 10\n";
    writeSeries(t.user, "Tiles", {0.005, 0.005, 100, 140, 0, 40}, tiles);
    writeSeries(t.install, "InstTiles", {0.005, 0.005, 200, 240, 0, 40}, tiles);
    // Being global and the finest of all, this series would win the rows without a priority list
    // if its file type 3 did not keep it out.
    writeSeries(t.user, "Odd", {0.001, 0.001, 0, 360, -90, 90}, "FileType = 3\n");
    RMapLayerSeriesFamily family(t.install, t.user);
    const RMapLayerSeries tiled = family.series("Tiles");
    // tileList is empty for other types, and keepTiles would then change nothing.
    ASSERT_EQ(tiled.type, RMapLayerSeries::Tiled);

    // With tiles of 10 degrees the limit of 1.95 tiles is 19.5 degrees. The domain from 100 to 121
    // east is 21 wide and the one from 1 to 21 north is 20 high, so both go to "GlobHR" even with
    // their tiles present.
    const struct
    {
        const char* name;
        SeriesValues domain; // resolutions unused
        // The first listed series that covers the domain wins, even over a finer one: "Tiles" does
        // not reach 0 to 5 east, so "Amed" is taken before "NorthSea".
        QStringList priority;
        bool tilePresent;
        bool downloadsAllowed;
        const char* chosen;
    } cases[] = {
        {"finest first", {0, 0, 0, 5, 48, 50}, {}, false, false, "NorthSea"},
        {"priority list", {0, 0, 0, 5, 48, 50}, {"MeditHR"}, false, false, "MeditHR"},
        {"priority skips non-candidates", {0, 0, 0, 5, 48, 50}, {"Tiles", "Amed", "NorthSea"}, false, false,
         "Amed"},
        {"GlobHR never wins by the list", {0, 0, 0, 5, 48, 50}, {"GlobHR", "MeditHR"}, false, false, "MeditHR"},
        {"later visited first", {0, 0, 2, 4, 44, 46}, {}, false, false, "Zmed"},
        {"nothing regional", {0, 0, 60, 70, 0, 10}, {}, false, false, "GlobHR"},
        {"tiles present", {0, 0, 101, 105, 1, 5}, {}, true, false, "Tiles"},
        {"tile missing", {0, 0, 101, 105, 1, 5}, {}, false, false, "GlobHR"},
        {"tile missing, downloads allowed", {0, 0, 101, 105, 1, 5}, {}, false, true, "Tiles"},
        {"spans more than 1.95 tiles", {0, 0, 100, 121, 1, 5}, {}, true, true, "GlobHR"},
        {"tall domain", {0, 0, 101, 103, 1, 21}, {}, true, true, "GlobHR"},
        {"installed tiles never miss", {0, 0, 201, 205, 1, 5}, {}, false, false, "InstTiles"},
    };
    for (const auto& c : cases) {
        const QELMapDomain domain(c.domain.west, c.domain.east, c.domain.south, c.domain.north);
        // 1000 exceeds the length of these lists and so makes each tile folder; 0 removes those
        // left by an earlier row.
        keepTiles(tiled, tiled.tileList(&domain), c.tilePresent ? 1000 : 0);
        // Set even when empty, because the family is shared and would keep the list of the row
        // before.
        family.setSeriesPriorityList(c.priority);
        EXPECT_EQ(family.bestSeriesName(domain, c.downloadsAllowed), c.chosen) << c.name;
        EXPECT_EQ(family.bestSeries("(automatic)", domain, c.downloadsAllowed).name, c.chosen) << c.name;
    }
}

// A tiled series asked for by name is not bound to the 1.95 tile limit of the automatic choice,
// but it is given up when too many tiles are missing, even with downloads allowed.
TEST(MapLayerSeriesFamily, NamedTiledSeriesMissingTooManyTiles)
{
    CoastTrees t;
    writeSeries(t.install, "GlobHR", {0.1, 0.1, 0, 360, -90, 90});
    const char* tiles = "FileType = 2\nTileWidth = 1\nTileHeight = 1\n";
    writeSeries(t.user, "Strip", {0.001, 0.001, 0, 360, -90, 90}, tiles);
    writeSeries(t.install, "InstStrip", {0.001, 0.001, 0, 360, -90, 90}, tiles);
    const RMapLayerSeriesFamily family(t.install, t.user);
    const RMapLayerSeries strip = family.series("Strip");
    // With tiles of one degree this touches the columns starting at 10 to 35 east, 26 in all, and
    // stays within a single row.
    const QELMapDomain domain(10.5, 35.5, 0.2, 0.8);
    const QList<int> list = strip.tileList(&domain);
    ASSERT_EQ(list.size(), 26);
    const struct
    {
        const char* requested;
        // Applies to the folders of "Strip" only. With none present 26 tiles are missing and
        // "GlobHR" is used; one present leaves 25 missing, which is still accepted. "InstStrip" is
        // kept without any tile folder because it is installed.
        int present;
        const char* chosen;
    } cases[] = {
        {"Strip", 0, "GlobHR"}, {"Strip", 1, "Strip"}, {"Strip", 26, "Strip"}, {"InstStrip", 0, "InstStrip"}};
    for (const auto& c : cases) {
        keepTiles(strip, list, c.present);
        EXPECT_EQ(family.bestSeries(c.requested, domain, true).name, c.chosen) << c.requested << " " << c.present;
    }
}
