#include "maps/RSection.h"

#include "MapWindowFixture.h"
#include "TestFiles.h"
#include "util/QEL.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RValidStatSet.h"
#include "derived/RDrvdVarSet.h"
#include "util/GeoHelpers.h"
#include "util/NumericRanges.h"

#include <QDir>

#include <vector>

#include <cmath>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using maptest::MapView;
using maptest::station;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Two nodes across the middle of the fixture's map, 200 km wide.
void defineAcross(RSection& section, double lat = 30)
{
    const double lon[] = {0, 20};
    const double latitudes[] = {lat, lat};
    section.defineSection(lon, latitudes, 2);
    section.setProperties(QString(), QStringLiteral("S"), RSection::Distance, RSection::dfltBathymetryName, 17,
                          RSection::dfltWidth);
}

} // namespace

TEST(RSection, CoordinateOfAStationAlongTheSection)
{
    RValidStatSet valid;
    for (int id : {40, 7, 12, 99})
        valid.append(id);
    RSection section;
    EXPECT_EQ(section.coordinateValue(7), QEL::missDOUBLE);
    section.validStations = &valid;
    // Positions 2, 1 and 3 of the valid stations, in ascending coordinate.
    section.setStations({2, 1, 3, 8}, {0.0, 150.5, 320.0});
    const struct
    {
        int stationId;
        double coordinate;
    } cases[]
        = {{12, 0.0}, {7, 150.5}, {99, 320.0}, {40, QEL::missDOUBLE}, {-1, QEL::missDOUBLE}, {5, QEL::missDOUBLE}};
    for (const auto& c : cases)
        EXPECT_EQ(section.coordinateValue(c.stationId), c.coordinate) << c.stationId;
    // A valid-station list that changed under the section gives no stale answer.
    valid.stationIds[2] = 13;
    EXPECT_EQ(section.coordinateValue(12), QEL::missDOUBLE);
    section.setStations({}, {});
    EXPECT_EQ(section.coordinateValue(7), QEL::missDOUBLE);
}

TEST(RSection, ClearedValuesAndSpineDefinition)
{
    MapView v({});
    RSection& section = v.map->section;
    EXPECT_EQ(section.width, 100);
    EXPECT_EQ(section.bathymetryName, "Station Depths");
    EXPECT_EQ(section.bathymetryColor, 0);
    EXPECT_FALSE(section.defined);

    const double one[] = {5};
    section.defineSection(one, one, 1);
    EXPECT_FALSE(section.defined);
    const double lon[] = {5, 5 + 1e-7, 10};
    const double lat[] = {20, 20 - 1e-7, 25};
    section.defineSection(lon, lat, 2);
    EXPECT_TRUE(section.defined);
    EXPECT_TRUE(section.modified);
    EXPECT_EQ(section.nodeCount, 1);
    section.defineSection(lon, lat, 3);
    EXPECT_EQ(section.getSpineNodes(), QList<QPointF>({QPointF(5, 20), QPointF(10, 25)}));
    EXPECT_EQ(section.polygonX.size(), 5u);

    section.setSpine(3, lon, lat);
    EXPECT_EQ(section.nodeCount, 3);
    EXPECT_FALSE(section.modified);
    section.clear();
    EXPECT_FALSE(section.defined);
    EXPECT_EQ(section.nodeCount, 0);
}

TEST(RSection, WrittenFormOfTheTwoNodeExample)
{
    MapView v({});
    RSection& section = v.map->section;
    const double lon[] = {-30, -20};
    const double lat[] = {40, 45};
    section.defineSection(lon, lat, 2);
    section.setProperties(QString(), QStringLiteral("A"), 0, QStringLiteral("Station Depths"), 17, 0.08);
    const QString path = v.data.dir.filePath("a.sec");
    ASSERT_TRUE(section.write(path));
    EXPECT_EQ(readAll(path), QByteArray(">A\n0 0.080000 2 0 17\n-30.000000 40.000000 \n-20.000000 45.000000 \n"
                                        "Station Depths\n"));
    RSection undefined;
    EXPECT_FALSE(undefined.write(v.data.dir.filePath("b.sec")));
}

TEST(RSection, ReadingFileVariants)
{
    const QString include = QStringLiteral("INCLUDE/");
    const struct
    {
        const char* name;
        QByteArray text;
        bool defined;
        QString sectionName;
        int kind;
        double width;
        int nodes;
        int color;
        QString bathymetry; // INCLUDE/ stands for the include directory
    } cases[] = {
        {"full", ">North\n1 0.1 2 0 5\n0 20\n10 25\nStation Depths\n", true, "North", 1, 0.1, 2, 5, "Station Depths"},
        {"no name line", "2 0.05 2\n0 20\n10 25\n", true, "", 2, 0.05, 2, 8, "Station Depths"},
        {"type -1", "0 0.1 2 -1 3\n0 20\n10 25\n", true, "", 0, 0.1, 2, 3, "(none)"},
        {"type 1", "0 0.1 2 1 3\n0 20\n10 25\n", true, "", 0, 0.1, 2, 3, "INCLUDE/GEBCO1.nc"},
        {"type 2", "0 0.1 2 2 3\n0 20\n10 25\n", true, "", 0, 0.1, 2, 3, "INCLUDE/ETOPO2.nc"},
        {"type 3", "0 0.1 2 3 3\n0 20\n10 25\n", true, "", 0, 0.1, 2, 3, "INCLUDE/GOBFILE.nc"},
        {"other type", "0 0.1 2 9 3\n0 20\n10 25\n", true, "", 0, 0.1, 2, 3, "Station Depths"},
        {"named grid", "0 0.1 2 0 3\n0 20\n10 25\n \t grid  \n", true, "", 0, 0.1, 2, 3, "INCLUDE/grid.nc"},
        {"repeated node", "0 0.1 3\n0 20\n0 20\n10 25\n", true, "", 0, 0.1, 2, 8, "Station Depths"},
        {"two fields", ">X\n0 0.1\n0 20\n10 25\n", false, "X", 0, 100, 0, 0, "Station Depths"},
        {"no nodes", "0 0.1 0\n", false, "", 0, 100, 0, 0, "Station Depths"},
        {"short file", "0 0.1 3\n0 20\n10 25\n", false, "", 0, 0.1, 0, 8, "Station Depths"},
        {"one field node", "0 0.1 2\n0 20\n10\n", false, "", 0, 0.1, 0, 8, "Station Depths"},
        {"outside the map", "0 0.1 2\n100 -80\n110 -85\n", false, "", 0, 0.1, 0, 8, "Station Depths"},
        {"unknown coordinate kind", "5 100 2\n0 30\n20 30\n", false, "", 0, 100, 0, 8, "Station Depths"},
        {"negative coordinate kind", "-1 100 2\n0 30\n20 30\n", false, "", 0, 100, 0, 8, "Station Depths"},
    };
    for (const auto& c : cases) {
        MapView v({});
        RSection& section = v.map->section;
        const QString path = v.data.dir.filePath("in.sec");
        writeBytes(path, c.text);
        EXPECT_EQ(section.read(path), c.defined) << c.name;
        EXPECT_EQ(section.name, c.sectionName) << c.name;
        EXPECT_EQ(section.nodeCount, c.nodes) << c.name;
        if (!c.defined)
            continue;
        EXPECT_EQ(section.coordinateKind, c.kind) << c.name;
        EXPECT_DOUBLE_EQ(section.width, c.width) << c.name;
        EXPECT_EQ(section.bathymetryColor, c.color) << c.name;
        QString expected = c.bathymetry;
        expected.replace(include, v.window.includeDirectory());
        EXPECT_EQ(section.bathymetryName, expected) << c.name;
        EXPECT_EQ(section.storedFilePath, path) << c.name;
    }
    MapView v({});
    EXPECT_FALSE(v.map->section.read(v.data.dir.filePath("missing.sec")));
}

TEST(RSection, NamesKeepTheirLettersAndStayInsideTheViewsFolder)
{
    MapView v({});
    RSection& section = v.map->section;
    defineAcross(section);
    const QString name = QStringLiteral("S\u00fcd \u00c4rmel \u03a9");
    section.name = name;
    const QString path = v.data.dir.filePath("u.sec");
    ASSERT_TRUE(section.write(path));
    RSection& other = v.map->section;
    other.clear();
    ASSERT_TRUE(other.read(path));
    EXPECT_EQ(other.name, name);

    writeBytes(path, QByteArray(">S\xfc" "d\n0 0.1 2\n0 20\n10 25\n"));
    other.clear();
    ASSERT_TRUE(other.read(path));
    EXPECT_EQ(other.name, QStringLiteral("S\u00fcd"));

    // The name part of the default path never adds folders.
    other.name = QStringLiteral("../x");
    other.storedFilePath.clear();
    const QString path2 = other.filePath();
    EXPECT_TRUE(path2.startsWith(v.data.collection.viewsDir())) << path2.toStdString();
    const QString rest = path2.mid(v.data.collection.viewsDir().size());
    EXPECT_FALSE(rest.contains('/')) << path2.toStdString();
    EXPECT_TRUE(rest.endsWith(".sec")) << path2.toStdString();
    EXPECT_NE(rest, "..sec");
    other.save(v.data.dir.filePath(rest), nullptr, nullptr, false);
    EXPECT_TRUE(QFileInfo::exists(v.data.dir.filePath(rest)));
    EXPECT_FALSE(other.modified);
}

TEST(RSection, FailedWritesLeaveWhatStood)
{
    MapView v({});
    RSection& section = v.map->section;
    defineAcross(section);
    const QString path = v.data.dir.filePath("old.sec");
    ASSERT_TRUE(section.write(path));
    const QByteArray before = readAll(path);
    // A folder standing where the file must go, and a folder that does not exist.
    const QString folder = v.data.dir.filePath("folder.sec");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(section.write(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(section.write(v.data.dir.filePath("none/x.sec")));
    section.modified = true;
    section.save(folder, nullptr, nullptr, false);
    EXPECT_TRUE(section.modified);
    EXPECT_EQ(readAll(path), before);
}

TEST(RSection, SpineFitsTheMapDomain)
{
    {
        MapView v({}, -180, 180, 30, 90, RGeographicMap::OrthographicNorthPolar);
        RSection& section = v.map->section;
        const double lon[] = {200, -200, 10};
        const double lat[] = {60, 70, 80};
        section.defineSection(lon, lat, 3);
        double west = 0, east = 0, south = 0, north = 0;
        v.view.geoMap->domain(west, east, south, north);
        ASSERT_GT(east - west, 359);
        EXPECT_EQ(section.getSpineNodes(), QList<QPointF>({QPointF(-160, 60), QPointF(160, 70), QPointF(10, 80)}));
    }
    {
        MapView v({}, 150, 210, 0, 40);
        RSection& section = v.map->section;
        const double lon[] = {170, -170, 175, 20};
        const double lat[] = {10, 20, 30, 50};
        section.defineSection(lon, lat, 4);
        const QList<QPointF> nodes = section.getSpineNodes();
        EXPECT_EQ(nodes.at(1).x(), 190);
        for (int i = 1; i < nodes.size(); ++i)
            EXPECT_LE(std::fabs(nodes.at(i).x() - nodes.at(i - 1).x()), 180) << i;
        EXPECT_EQ(section.adjustCoordinates(), 3);
    }
}

TEST(RSection, DetailedSpineIsDenseAndMeasured)
{
    MapView v({});
    RSection& section = v.map->section;
    defineAcross(section);
    std::vector<double> x(60000), y(60000), d(60000), lon(60000);
    const int n = section.detailedSpine(x.data(), y.data(), d.data(), lon.data(), 50000);
    EXPECT_EQ(n, 2003);
    EXPECT_EQ(d[0], 0);
    EXPECT_NEAR(lon[size_t(n - 1)], 20, 1e-9);
    EXPECT_NEAR(d[size_t(n - 1)], 20 * 111.19 * std::cos(30 * M_PI / 180), 2);
    EXPECT_EQ(section.detailedSpine(x.data(), y.data(), d.data(), lon.data(), 100), 100);
}

TEST(RSection, ImplementOrdersTheBandStations)
{
    // Valid order: far, A, B, C, beyond; A and C lie across from the same spine point.
    MapView v({station("X", "far", 10, 40), station("X", "A", 5, 30), station("X", "B", 15, 30.3),
               station("X", "C", 5, 30.5), station("X", "beyond", 25, 30)});
    v.view.setDataWin(new RDataWindow(&v.view, &v.data.collection, RDataWindow::SECTION), -1);
    v.capture();
    ASSERT_EQ(v.map->validStations.size(), 5);
    RSection& section = v.map->section;
    defineAcross(section);
    ASSERT_TRUE(section.implement());
    EXPECT_EQ(section.stationIDs(&v.map->validStations), QVector<int>({1, 3, 2}));
    EXPECT_EQ(section.coordinateValues.at(0), section.coordinateValues.at(1));
    EXPECT_NEAR(section.coordinateValue(1), calDistance(0, 30, 5, 30), 3);
    EXPECT_NEAR(section.coordinateValue(2), calDistance(0, 30, 15, 30), 3);
    EXPECT_EQ(section.coordinateValue(0), QEL::missDOUBLE);
    EXPECT_EQ(section.sampleTotal, 3);
    double lo = 0, hi = 0;
    ASSERT_TRUE(section.getCoordinateRange(lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_NEAR(hi, calDistance(0, 30, 20, 30), 3);
    RDrvdVariable* var = v.view.drvdVarSet->var(RDrvdVarSet::sectionCoordinateId);
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->nameLabel(), "Section Distance");
    EXPECT_EQ(var->unitLabel(), "km");
    EXPECT_EQ(var->drvdType(), DRVDVART::SECTION_COORDINATE);
    var->getRange(lo, hi);
    EXPECT_EQ(lo, section.coordinateValues.first());
    EXPECT_EQ(hi, section.coordinateValues.last());

    RDataWindow* window = v.view.dataWins.first();
    window->setDone(RDataWindow::EndOfSteps);
    const int paneUpdates = v.window.modePaneUpdates;
    EXPECT_TRUE(section.unImplement());
    EXPECT_FALSE(section.unImplement());
    EXPECT_EQ(v.view.drvdVarSet->var(RDrvdVarSet::sectionCoordinateId), nullptr);
    EXPECT_TRUE(window->isToDo(RDataWindow::LoadData));
    EXPECT_GT(v.window.modePaneUpdates, paneUpdates);
    EXPECT_TRUE(section.stationIndexes.isEmpty());
    EXPECT_TRUE(section.defined);
}

// Every band station's distance is the one of the spine point nearest to it, the first of equally
// near ones, as a search through all of them finds it: along spines that run east, west, back and
// forth, and along a meridian (every point at the same x).
TEST(RSection, ImplementTakesTheNearestSpinePointHoweverTheSpineRuns)
{
    const struct
    {
        const char* what;
        std::vector<double> lon, lat;
    } spines[] = {
        {"east", {0, 20}, {30, 30.5}},
        {"west", {20, 0}, {30.5, 30}},
        {"back and forth", {0, 20, 2, 18}, {29, 30, 31, 32}},
        {"meridian", {10, 10}, {20, 40}},
    };
    for (const auto& spine : spines) {
        const double positions[][2] = {{5, 30}, {15, 30.3}, {10, 31}, {9.5, 25}, {18, 31.8}, {1, 29.2}};
        std::vector<maptest::StoredStation> stations;
        for (const auto& p : positions)
            stations.push_back(station("X", "s", p[0], p[1]));
        MapView v(stations);
        v.capture();
        RSection& section = v.map->section;
        section.defineSection(spine.lon.data(), spine.lat.data(), int(spine.lon.size()));
        section.setProperties(QString(), QStringLiteral("S"), RSection::Distance, RSection::dfltBathymetryName, 17,
                              0.5);
        ASSERT_TRUE(section.implement()) << spine.what;
        ASSERT_FALSE(section.stationIndexes.isEmpty()) << spine.what;

        std::vector<double> xs(RSection::maxDetailedPoints), ys(xs.size()), dist(xs.size()), lons(xs.size());
        const int count = section.detailedSpine(xs.data(), ys.data(), dist.data(), lons.data(), int(xs.size()));
        ASSERT_GT(count, 1) << spine.what;
        const double xScale = 1.0 / v.map->xPixelsPerUnit;
        const double yScale = 1.0 / std::fabs(v.map->yPixelsPerUnit);
        const QVector<int> ids = section.stationIDs(&v.map->validStations);
        for (int k = 0; k < ids.size(); ++k) {
            double x = positions[ids.at(k)][0];
            double y = positions[ids.at(k)][1];
            ASSERT_TRUE(v.view.geoMap->project(x, y));
            const int nearest = nearestPoint(x, y, xs.data(), ys.data(), count, xScale, yScale);
            ASSERT_GE(nearest, 0) << spine.what;
            EXPECT_EQ(section.coordinateValues.at(k), dist[size_t(nearest)]) << spine.what << " station " << ids.at(k);
        }
    }
}

TEST(RSection, ImplementRangesOfOneStationTimeAndAnEmptyBand)
{
    MapView v({station("X", "A", 5, 30, 2000, 1, 1), station("X", "B", 15, 30, 2010, 1, 1)});
    v.capture();
    RSection& section = v.map->section;
    const double lon[] = {0, 10};
    const double lat[] = {30, 30};
    section.defineSection(lon, lat, 2);
    section.width = RSection::dfltWidth;
    ASSERT_TRUE(section.implement());
    ASSERT_EQ(section.stationIndexes.size(), 1);
    double lo = 0, hi = 0;
    v.view.drvdVarSet->var(RDrvdVarSet::sectionCoordinateId)->getRange(lo, hi);
    EXPECT_DOUBLE_EQ(lo, section.coordinateValues.first() - 1);
    EXPECT_DOUBLE_EQ(hi, section.coordinateValues.first() + 1);

    defineAcross(section);
    section.setProperties(QString(), "T", RSection::Time, RSection::dfltBathymetryName, 17, RSection::dfltWidth);
    ASSERT_TRUE(section.implement());
    ASSERT_TRUE(section.getCoordinateRange(lo, hi));
    const double first = section.coordinateValues.first();
    const double last = section.coordinateValues.last();
    EXPECT_NEAR(first, 2000, 0.01);
    EXPECT_NEAR(lo, first - 0.02 * (last - first), 1e-9);
    EXPECT_NEAR(hi, last + 0.02 * (last - first), 1e-9);
    EXPECT_EQ(v.view.drvdVarSet->var(RDrvdVarSet::sectionCoordinateId)->nameLabel(), "Section Time");

    // No station in the band: the spine stays.
    defineAcross(section, 45);
    EXPECT_FALSE(section.implement());
    EXPECT_TRUE(section.defined);
    EXPECT_FALSE(section.implemented);
    EXPECT_EQ(section.nodeCount, 2);
    EXPECT_EQ(v.view.drvdVarSet->var(RDrvdVarSet::sectionCoordinateId), nullptr);
}
