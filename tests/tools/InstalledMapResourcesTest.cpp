#include "LayerFileChecks.h"
#include "TestPaths.h"

#include "import/netcdf/RNcElevationFile.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayer.h"
#include "maps/RMapLayerSeriesFamily.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <netcdf.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

QString seriesDir() { return installDir() + "coast/GlobHR/"; }

// The published 20-minute grid read straight from its text: source[row][column], 540 x 1081.
const std::vector<std::vector<double>>& sourceGrid()
{
    static const std::vector<std::vector<double>> rows = [] {
        std::vector<std::vector<double>> result;
        gzFile gz = gzopen(QFile::encodeName(sharedDataDir() + "coast/etopo20data.gz").constData(), "rb");
        if (!gz)
            return result;
        std::string text;
        char buffer[1 << 16];
        int n = 0;
        while ((n = gzread(gz, buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(n));
        gzclose(gz);
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream values(line);
            std::vector<double> row;
            double v = 0;
            while (values >> v)
                row.push_back(v);
            if (!row.empty())
                result.push_back(row);
        }
        return result;
    }();
    return rows;
}

// The source value at 20-minute node k east of Greenwich ((2k + 1) / 6 degrees) and row j.
double sourceAt(int k, int j) { return sourceGrid()[size_t(j)][size_t(((k - 60) % 1080 + 1080) % 1080)]; }

} // namespace

TEST(InstalledMapResourcesTest, EveryLayerFileReadsToItsEndWithinTheDrawingRules)
{
    QStringList files;
    QDirIterator it(seriesDir(), {"*.cdt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    EXPECT_EQ(files.size(), 1 + 4 + 1 + 1 + 18 + 9);
    for (const QString& path : files)
        checkLayerFile(path);
    for (const char* name : {"World", "overlays/Lakes", "overlays/Rivers_Major", "overlays/Borders_National",
                             "bathymetry/6500m", "topography/3000m"}) {
        EXPECT_FALSE(readLayerFile(seriesDir() + name + ".cdt").empty()) << name;
    }
    EXPECT_TRUE(readLayerFile(seriesDir() + "overlays/Rivers_Minor.cdt").empty());
}

TEST(InstalledMapResourcesTest, FamilyFindsTheSeriesWithItsLayerSets)
{
    QTemporaryDir user;
    RMapLayerSeriesFamily family(installDir() + "coast/", user.path() + "/");
    ASSERT_TRUE(family.contains("GlobHR"));
    const RMapLayerSeries series = family.series("GlobHR");
    EXPECT_EQ(series.type, RMapLayerSeries::SingleFile);
    EXPECT_DOUBLE_EQ(series.lonRes, 0.1);
    EXPECT_DOUBLE_EQ(series.eastLon, 360.0);
    EXPECT_DOUBLE_EQ(series.southLat, -90.0);
    EXPECT_FALSE(series.comment.isEmpty());

    RMapLayerSet bathymetry(RMapLayerSet::OceanBathymetry);
    const QStringList depths = bathymetry.entryList(seriesDir());
    EXPECT_EQ(depths.size(), 19);
    EXPECT_TRUE(depths.contains("Backgrd"));
    EXPECT_TRUE(depths.contains("1250m"));
    RMapLayerSet topography(RMapLayerSet::LandTopography);
    EXPECT_EQ(topography.entryList(seriesDir()).size(), 9);
    // Without a map every default layer exists as a file.
    for (RMapLayerSet* set : {&bathymetry, &topography}) {
        for (const QString& name : series.defaultLayers(set, nullptr))
            EXPECT_TRUE(set->entryList(seriesDir()).contains(name)) << name.toStdString();
    }
}

TEST(InstalledMapResourcesTest, SummaryHoldsTheSourceExtremesOfCheckedCells)
{
    QFile file(installDir() + "coast/GEBCO08_1x1_min_max_elevation.dat");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 259202);
    ASSERT_EQ(sourceGrid().size(), 540u);
    auto at = [&](int offset) {
        qint16 v = 0;
        std::memcpy(&v, bytes.constData() + offset, 2);
        return int(v);
    };
    EXPECT_EQ(at(0), 1);
    struct Cell
    {
        int row, column;
    } cells[] = {{0, 0}, {101, 142}, {90, 0}, {117, 273}, {179, 359}, {117, 86}};
    for (const Cell& c : cells) {
        double lo = 1e9, hi = -1e9;
        for (int j = 3 * c.row; j < 3 * c.row + 3; ++j) {
            for (int k = 3 * c.column; k < 3 * c.column + 3; ++k) {
                lo = std::min(lo, sourceAt(k, j));
                hi = std::max(hi, sourceAt(k, j));
            }
        }
        const int cell = c.row * 360 + c.column;
        EXPECT_EQ(at(2 + 2 * cell), int(std::lround(lo))) << c.row << " " << c.column;
        EXPECT_EQ(at(2 + 129600 + 2 * cell), int(std::lround(hi))) << c.row << " " << c.column;
    }
    // The Mariana trench cells lie deeper than 5000 m.
    int deepest = 0;
    for (int row = 100; row <= 110; ++row) {
        for (int column = 140; column <= 148; ++column)
            deepest = std::min(deepest, at(2 + 2 * (row * 360 + column)));
    }
    EXPECT_LT(deepest, -5000);
}

TEST(InstalledMapResourcesTest, NetCdfGridGivesTheSourceValuesAtCheckedNodes)
{
    const QString path = installDir() + "include/GEBCO_2014_6x6min_Global.nc";
    int id = -1;
    ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &id), NC_NOERR);
    int lonDim = 0, latDim = 0, height = 0, lonVar = 0, latVar = 0;
    size_t lonCount = 0, latCount = 0;
    ASSERT_EQ(nc_inq_dimid(id, "lon", &lonDim), NC_NOERR);
    ASSERT_EQ(nc_inq_dimid(id, "lat", &latDim), NC_NOERR);
    nc_inq_dimlen(id, lonDim, &lonCount);
    nc_inq_dimlen(id, latDim, &latCount);
    EXPECT_EQ(lonCount, 1081u);
    EXPECT_EQ(latCount, 540u);
    ASSERT_EQ(nc_inq_varid(id, "Height", &height), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(id, "lon", &lonVar), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(id, "lat", &latVar), NC_NOERR);
    nc_type type = NC_NAT;
    nc_inq_vartype(id, height, &type);
    EXPECT_EQ(type, NC_SHORT);
    double scale = 0, offset = -1;
    EXPECT_EQ(nc_get_att_double(id, height, "scale_factor", &scale), NC_NOERR);
    EXPECT_EQ(nc_get_att_double(id, height, "add_offset", &offset), NC_NOERR);
    EXPECT_EQ(scale, 0.25);
    EXPECT_EQ(offset, -1400.0);
    struct Node
    {
        int k, j;
    } nodes[] = {{0, 0}, {60, 0}, {430, 300}, {1079, 539}, {1080, 270}, {815, 259}};
    for (const Node& n : nodes) {
        const size_t index[2] = {size_t(n.j), size_t(n.k)};
        short v = 0;
        double lon = 0, lat = 0;
        ASSERT_EQ(nc_get_var1_short(id, height, index, &v), NC_NOERR);
        nc_get_var1_double(id, lonVar, &index[1], &lon);
        nc_get_var1_double(id, latVar, &index[0], &lat);
        EXPECT_NEAR(v * scale + offset, sourceAt(n.k % 1080, n.j), 0.125) << n.k << " " << n.j;
        EXPECT_NEAR(lon, (2 * n.k + 1) / 6.0, 1e-9);
        EXPECT_NEAR(lat, -90 + (2 * n.j + 1) / 6.0, 1e-9);
    }
    nc_close(id);

    RNcElevationFile elevations;
    ASSERT_EQ(elevations.open(path), 0);
    // 145 1/6 E lies on node 435; -10 degrees wraps to 350.
    EXPECT_NEAR(elevations.getElevation(145.2, 11.2), sourceAt(435, 303), 0.125);
    EXPECT_NEAR(elevations.getElevation(-10.0, 0.0), sourceAt(1049, 269), 0.125);
}

namespace {

// A plain world map (-180..180) drawn offscreen on white.
struct WorldDrawing
{
    WorldDrawing() : map(-180, 180, -90, 90), image(1188, 840, QImage::Format_ARGB32)
    {
        image.fill(Qt::white);
        window = std::make_unique<RWindow>(nullptr, &map, 28, 1, 18, 1, &image);
        painter.begin(&image);
    }
    void fill(const QString& layer, QColor colour)
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        window->drawCdt(&painter, nullptr, seriesDir() + layer + ".cdt", true);
    }
    void stroke(const QString& layer, QColor colour)
    {
        painter.setPen(QPen(colour, 0));
        painter.setBrush(Qt::NoBrush);
        window->drawCdt(&painter, nullptr, seriesDir() + layer + ".cdt", false);
    }
    QRgb at(double lon, double lat)
    {
        const QPoint p = window->pixelPoint(lon, lat);
        return image.pixel(p);
    }
    RGeographicMap map;
    QImage image;
    std::unique_ptr<RWindow> window;
    QPainter painter;
};

// Source nodes whose 5 x 5 neighbourhood lies wholly in lo..hi metres (away from every contour of the
// range); at most count of them, spread over the globe between 60 S and 60 N, clear of the ice shelves.
std::vector<QPointF> nodesWithin(double lo, double hi, size_t count)
{
    std::vector<QPointF> found;
    for (int j = 90; j < 450 && found.size() < count; j += 7) {
        for (int k = 3; k < 1077 && found.size() < count; k += 13) {
            bool inside = true;
            for (int dj = -2; dj <= 2 && inside; ++dj) {
                for (int dk = -2; dk <= 2 && inside; ++dk) {
                    const double v = sourceAt(k + dk, j + dj);
                    inside = v > lo && v < hi;
                }
            }
            if (inside)
                found.emplace_back((2 * k + 1) / 6.0 - (k >= 540 ? 360 : 0), -90 + (2 * j + 1) / 6.0);
        }
    }
    return found;
}

} // namespace

TEST(InstalledMapResourcesTest, WorldFillsLandAndLeavesTheSeaWithoutStrokingCuts)
{
    WorldDrawing d;
    d.fill("World", Qt::black);
    struct Point
    {
        double lon, lat;
        bool land;
    } points[] = {{20, 15, true},   {-100, 40, true},  {135, -25, true}, {100, 60, true}, {2, 20, true},
                  {-2, 45, false},  {0, -85, true},    {170, -85, true}, {-60, -5, true}, {-30, 0, false},
                  {170, -30, false}, {-150, 20, false}, {70, -20, false}, {0, 0, false},  {179.5, 67, true}};
    for (const Point& p : points)
        EXPECT_EQ(d.at(p.lon, p.lat) == qRgb(0, 0, 0), p.land) << p.lon << " " << p.lat;
    // Outlines: nothing along Greenwich through Africa and Europe, nor along the date line in Siberia.
    d.stroke("World", Qt::red);
    for (double lat = 10; lat <= 30; lat += 0.5)
        EXPECT_NE(d.at(0, lat), qRgb(255, 0, 0)) << lat;
    for (double lat = 66; lat <= 68.5; lat += 0.25)
        EXPECT_NE(d.at(180, lat), qRgb(255, 0, 0)) << lat;
}

TEST(InstalledMapResourcesTest, DepthLayersLeaveDeeperBasinsOpen)
{
    WorldDrawing d;
    d.fill("bathymetry/Backgrd", Qt::black);
    d.fill("bathymetry/5000m", Qt::blue);
    const std::vector<QPointF> deep = nodesWithin(-9000, -5300, 12);
    const std::vector<QPointF> shallower = nodesWithin(-4700, -1000, 12);
    ASSERT_GE(deep.size(), 4u);
    ASSERT_GE(shallower.size(), 4u);
    for (const QPointF& p : deep)
        EXPECT_EQ(d.at(p.x(), p.y()), qRgb(0, 0, 0)) << p.x() << " " << p.y();
    for (const QPointF& p : shallower)
        EXPECT_EQ(d.at(p.x(), p.y()), qRgb(0, 0, 255)) << p.x() << " " << p.y();
}

TEST(InstalledMapResourcesTest, HeightLayersCoverHighLandOnly)
{
    WorldDrawing d;
    d.fill("topography/1000m", Qt::green);
    for (const QPointF& p : nodesWithin(1300, 9000, 12))
        EXPECT_EQ(d.at(p.x(), p.y()), qRgb(0, 255, 0)) << p.x() << " " << p.y();
    for (const QPointF& p : nodesWithin(-9000, 700, 12))
        EXPECT_EQ(d.at(p.x(), p.y()), qRgb(255, 255, 255)) << p.x() << " " << p.y();
}

namespace {

RMapLayerSeries installedSeries()
{
    static QTemporaryDir user;
    RMapLayerSeriesFamily family(installDir() + "coast/", user.path() + "/");
    return family.series("GlobHR");
}

// The depth layers a map of the domain calls for: "Backgrd" and every installed depth within 1.025
// times its deepest elevation, shallowest first.
QStringList expectedDepthLayers(const RGeographicMap& map)
{
    double lo = 0, hi = 0;
    map.elevationRange(lo, hi);
    std::vector<std::pair<int, QString>> depths;
    for (const QString& name : RMapLayerSet(RMapLayerSet::OceanBathymetry).entryList(seriesDir())) {
        bool ok = false;
        const int depth = name.left(name.size() - 1).toInt(&ok);
        if (ok && depth <= std::fabs(lo * 1.025))
            depths.push_back({depth, name});
    }
    std::sort(depths.begin(), depths.end());
    QStringList names{"Backgrd"};
    for (const auto& d : depths)
        names << d.second;
    return names;
}

} // namespace

TEST(InstalledMapResourcesTest, ElevationRangeAndDefaultDepthLayersFollowTheDomain)
{
    RGeographicMap::releaseElevationData();
    const RMapLayerSeries series = installedSeries();
    ASSERT_EQ(series.name, QString("GlobHR"));
    struct Case
    {
        const char* name;
        double west, east, south, north;
        double deeperThan; // the minimum lies below this
        double notDeeperThan;
        const char* deepestLayer;
    } cases[] = {
        {"western Pacific trenches", 125, 155, 5, 45, -5000, -12000, "6500m"},
        {"North Atlantic", -80, 0, 0, 65, -6500, -12000, "6500m"},
        {"North Sea", 0, 8, 53, 58, -250, -800, "250m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RGeographicMap map(c.west, c.east, c.south, c.north, series);
        double lo = 0, hi = 0;
        map.elevationRange(lo, hi);
        EXPECT_LT(lo, c.deeperThan);
        EXPECT_GT(lo, c.notDeeperThan);
        // The depth layers the map's range calls for all exist, down to the deepest it reaches.
        const QStringList layers = expectedDepthLayers(map);
        EXPECT_EQ(layers.front(), QString("Backgrd"));
        EXPECT_EQ(layers.back(), QString(c.deepestLayer)) << layers.join(',').toStdString();
        // The series offers the map exactly these (in file order).
        RMapLayerSet bathymetry(RMapLayerSet::OceanBathymetry);
        QStringList offered = series.defaultLayers(&bathymetry, &map);
        EXPECT_EQ(offered.front(), QString("Backgrd"));
        QStringList expected = layers;
        offered.sort();
        expected.sort();
        EXPECT_EQ(offered, expected);
    }
}

namespace {

// The installed series drawn through the map's default layers (coast fill on) offscreen.
struct DefaultLayersDrawing
{
    explicit DefaultLayersDrawing(RGeographicMap::MapType type)
        : map(-180, 180, -90, 90, installedSeries(), true, type), image(1188, 840, QImage::Format_ARGB32)
    {
        image.fill(Qt::white);
        window = std::make_unique<RWindow>(nullptr, &map, 28, 1, 18, 1, &image);
        QPainter painter(&image);
        drawn = window->drawMapLayers(&painter, nullptr, true);
    }
    QRgb at(double lon, double lat)
    {
        map.project(lon, lat);
        return image.pixel(window->pixelPoint(lon, lat));
    }
    RGeographicMap map;
    QImage image;
    std::unique_ptr<RWindow> window;
    bool drawn = false;
};

} // namespace

// The oblique Mollweide cuts the globe along the far half of the equator, inside its outline: the rings of the
// layers that cross it are drawn in pieces closed along the rim.
TEST(InstalledMapResourcesTest, DefaultLayersDrawLandSeaAndDarkerBasinsInPlainAndMollweideMaps)
{
    RGeographicMap::releaseElevationData();
    for (RGeographicMap::MapType type :
         {RGeographicMap::DefaultProjection, RGeographicMap::Mollweide, RGeographicMap::ObliqueMollweide}) {
        SCOPED_TRACE(int(type));
        DefaultLayersDrawing d(type);
        ASSERT_TRUE(d.drawn);
        const QRgb land = d.window->colorScale.colorf(160).rgb();
        const QRgb coastLine = d.window->colorScale.colorf(17).rgb();
        // Fill colours between palette positions are blended, so water is told by its blue.
        auto isWater = [&](QRgb c) { return c != land && c != qRgb(255, 255, 255) && qBlue(c) > qRed(c); };
        for (QPointF p : {QPointF(20, 15), QPointF(-100, 40), QPointF(135, -25), QPointF(100, 60), QPointF(10, -80)})
            EXPECT_EQ(d.at(p.x(), p.y()), land) << p.x() << " " << p.y();
        for (QPointF p : {QPointF(-30, 0), QPointF(170, -30), QPointF(-150, 20), QPointF(70, -20), QPointF(-15, 50)})
            EXPECT_TRUE(isWater(d.at(p.x(), p.y()))) << p.x() << " " << p.y();
        const std::vector<QPointF> deep = nodesWithin(-9000, -5600, 10);
        const std::vector<QPointF> shelf = nodesWithin(-2500, -300, 10);
        ASSERT_FALSE(deep.empty());
        ASSERT_FALSE(shelf.empty());
        int deepest = -1, shallowest = 256;
        for (const QPointF& p : deep)
            deepest = std::max(deepest, QColor(d.at(p.x(), p.y())).lightness());
        for (const QPointF& p : shelf)
            shallowest = std::min(shallowest, QColor(d.at(p.x(), p.y())).lightness());
        EXPECT_LT(deepest, shallowest);
        // No coastline stroke along Greenwich through Africa, where the shorelines are cut.
        for (double lat = 12; lat <= 30; lat += 0.5)
            EXPECT_NE(d.at(0.05, lat), coastLine) << lat;
    }
}

// Every closed ring of the coastlines and of a depth layer that crosses the oblique Mollweide's seam comes out in
// pieces of the ring's own area (the map keeps areas): not the rest of the globe, nothing lost.
TEST(InstalledMapResourcesTest, ObliqueMollweideKeepsTheAreaOfRingsAcrossItsSeam)
{
    std::vector<FPoint> points(size_t(4000000));
    for (const char* file : {"World.cdt", "bathymetry/4000m.cdt", "bathymetry/Backgrd.cdt"}) {
        for (const double poleLon : {0.0, 150.0, -60.0}) {
            SCOPED_TRACE(std::string(file) + " " + std::to_string(poleLon));
            RGeographicMap map(poleLon - 180, poleLon + 180, -90, 90, RMapLayerSeries(), true,
                               RGeographicMap::ObliqueMollweide, poleLon, 0);
            FILE* cdt = std::fopen(QFile::encodeName(installDir() + "coast/GlobHR/" + file).constData(), "rb");
            ASSERT_TRUE(cdt);
            int n = 0, m = 0, cut = 0;
            while (RWindow::readCDTSegment(cdt, points.data(), &n, &m)) {
                if (n < 4 || points[0].x != points[n - 1].x || points[0].y != points[n - 1].y)
                    continue;
                std::vector<DPoint> ring(size_t(n), DPoint{0, 0});
                // The area on the sphere: the integral of sin(latitude) d(longitude) round the ring.
                double area = 0;
                for (int k = 0; k < n; ++k) {
                    ring[size_t(k)] = {points[k].x, points[k].y};
                    if (k > 0)
                        area -= (points[k].x - points[k - 1].x) * M_PI / 180
                            * (std::sin(points[k].y * M_PI / 180) + std::sin(points[k - 1].y * M_PI / 180)) / 2;
                }
                QVector<QPolygonF> pieces;
                if (!map.projectAcrossSeam(ring.data(), n, true, pieces))
                    continue;
                ++cut;
                double drawn = 0;
                for (const QPolygonF& piece : pieces)
                    for (int k = 0; k + 1 < piece.size(); ++k)
                        drawn += (piece[k].x() * piece[k + 1].y() - piece[k + 1].x() * piece[k].y()) / 2;
                EXPECT_NEAR(drawn, std::fabs(area), 0.1 * std::fabs(area) + 1e-5) << n;
            }
            std::fclose(cdt);
            EXPECT_GT(cut, 0);
        }
    }
}
