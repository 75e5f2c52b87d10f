/*
 * Checks where a section gets its sea floor from and when it is drawn. A section along 30 N is
 * implemented with a bathymetry name that stands for station depths, nothing, a graphics file or
 * an elevation grid, and the resulting polygon is compared with one worked out in the test.
 * Sources that cannot be read fall back to station depths, which also changes the stored name. The
 * drawing test skips all this: it fills the section's polygon directly and records what reaches
 * the paint device for different vertical axes.
 */
#include "maps/RSection.h"

#include "MapWindowFixture.h"
#include "TestFiles.h"
#include "util/QEL.h"
#include "collection/QELVariable.h"
#include "datawindows/RDataWindow.h"
#include "drawing/RecordingDevice.h"
#include "science/EOS80.h"

#include <QPainter>

#include <netcdf.h>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

using maptest::MapView;
using maptest::StoredStation;

namespace {

StoredStation deepStation(const char* label, double lon, double bottomDepth)
{
    return {"X", label, "B", bottomDepth, "x", 0, lon, 30, 2005, 6, 15, 12, 0};
}

// A band along 30 N from 0 to 20 E with the given coordinate kind and bathymetry source.
void implementAcross(MapView& v, int kind, const QString& bathymetry)
{
    // The stations must be selected before the section is implemented, as it works with the map's
    // valid stations.
    v.capture();
    RSection& section = v.map->section;
    const double lon[] = {0, 20};
    const double lat[] = {30, 30};
    section.defineSection(lon, lat, 2);
    section.setProperties(QString(), QStringLiteral("S"), kind, bathymetry, 17, RSection::dfltWidth);
    // A failure here ends only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(section.implement());
}

// Appends the five points that close a polygon down to the deepest ocean.
QList<QPointF> closedDown(QList<QPointF> points)
{
    // Copies, because the list is about to grow and references into it would not survive. The list
    // must not be empty.
    const QPointF first = points.first(), last = points.last();
    const double d = last.x() - first.x();
    // The sides are pushed out by one full section length. Points running from x = 2 to x = 12
    // give d = 10, so the polygon reaches from -8 to 22 and its edges stay clear of the section's
    // ends.
    points << QPointF(last.x() + d, last.y()) << QPointF(last.x() + d, OceanDepthMax)
           << QPointF(first.x() - d, OceanDepthMax) << QPointF(first.x() - d, first.y()) << first;
    return points;
}

// A grid over 0..10 E by 1 degree and 29..31 N whose elevation at longitude i is -(1000 + 100 i).
QString writeElevationGrid(const QString& path)
{
    const size_t nLon = 11, nLat = 3;
    int id = 0, lonDim = 0, latDim = 0, lonVar = 0, latVar = 0, heightVar = 0;
    const QByteArray name = QFile::encodeName(path);
    EXPECT_EQ(nc_create(name.constData(), NC_CLOBBER, &id), NC_NOERR);
    nc_def_dim(id, "lon", nLon, &lonDim);
    nc_def_dim(id, "lat", nLat, &latDim);
    nc_def_var(id, "lon", NC_DOUBLE, 1, &lonDim, &lonVar);
    nc_def_var(id, "lat", NC_DOUBLE, 1, &latDim, &latVar);
    // Latitude comes first, so longitude varies fastest in memory, which is the layout that j *
    // nLon + i fills below.
    const int dims[] = {latDim, lonDim};
    nc_def_var(id, "Height", NC_FLOAT, 2, dims, &heightVar);
    // Dimensions and variables must be complete before this call, and values can only be written
    // after it.
    EXPECT_EQ(nc_enddef(id), NC_NOERR);
    std::vector<double> lons(nLon), lats = {29, 30, 31};
    std::vector<float> heights(nLon * nLat);
    for (size_t i = 0; i < nLon; ++i) {
        lons[i] = double(i);
        // Elevation is negative below sea level and does not depend on latitude: -1000 at 0 E,
        // -1300 at 3 E, -2000 at 10 E.
        for (size_t j = 0; j < nLat; ++j)
            heights[j * nLon + i] = -float(1000 + 100 * i);
    }
    EXPECT_EQ(nc_put_var_double(id, lonVar, lons.data()), NC_NOERR);
    EXPECT_EQ(nc_put_var_double(id, latVar, lats.data()), NC_NOERR);
    EXPECT_EQ(nc_put_var_float(id, heightVar, heights.data()), NC_NOERR);
    EXPECT_EQ(nc_close(id), NC_NOERR);
    return path;
}

// A label record stands before the polygon, so the reader has to pass over records of other kinds.
// Each case appends the point counts and the points itself.
const char* const gobHeader4 = "%GOB1.04 graphics objects\n\n:LABEL\ntext=x\n:POLYGON\ncoordinates=1\nclip=1\niOrder=0\n"
                               "isFixed=1\ndoSmooth=0\nLineColor=1\nLineType=0\nLineWidth=1\nFillColor=5\n"
                               "SymbolTypeAtStart=0\nSymbolSizeAtStart=1\nSymbolTypeAtEnd=0\nSymbolSizeAtEnd=1\n";

} // namespace

TEST(RSectionBathymetry, SourcesAndTheirFallBackToStationDepths)
{
    // Depths 0, missing and negative are left out.
    const std::vector<StoredStation> stations
        = {deepStation("A", 2, 1500), deepStation("B", 4, 0),   deepStation("C", 6, QEL::missDOUBLE),
           deepStation("D", 8, 3000), deepStation("E", 10, -5), deepStation("F", 12, 2500)};
    const QList<QPointF> gobPoints = {QPointF(100, 500), QPointF(300, 4000), QPointF(900, 250)};
    const QByteArray gobPolygon = QByteArray(gobHeader4) + "nPts=3\nnStrokePts=0\n100 500\n300 4000\n900 250\n";
    enum Polygon { Stations, None, Gob };
    const struct
    {
        const char* name;
        const char* file; // "" for no file; the bathymetry name is then taken as it is
        QByteArray bytes;
        Polygon polygon;
        bool keepsName;
    } cases[] = {
        {"Station Depths", "", {}, Stations, true},
        {"(none)", "", {}, None, true},
        {"polygon record", "poly.gob", gobPolygon, Gob, true},
        {"record with fewer point lines than its count",
         "short.gob",
         QByteArray(gobHeader4) + "nPts=9\nnStrokePts=0\n100 500\n300 4000\n900 250\n:POLYLINE\n",
         Gob,
         true},
        {"version 2 record",
         "old.gob",
         "%GOB1.02 graphics objects\n\n:POLYLINE\nclip=1\niOrder=0\nisFixed=1\ndoSmooth=0\nLineColor=1\n"
         "LineType=0\nLineWidth=1\nFillColor=5\nnPts=3\nnStrokePts=0\n100 500\n300 4000\n900 250\n",
         Gob,
         true},
        {"no polygon record", "label.gob", "%GOB1.04 graphics objects\n\n:LABEL\ntext=x\n", Stations, false},
        {"missing graphics file", "missing.gob", {}, Stations, false},
        {"missing grid", "missing.nc", {}, Stations, false},
        {"grid that is no netCDF file", "text.nc", "netcdf\n", Stations, false},
        {"unknown suffix", "depths.txt", "100 500\n300 4000\n", Stations, false},
    };
    for (const auto& c : cases) {
        MapView v(stations);
        QString bathymetry = QString::fromLatin1(c.name);
        if (*c.file) {
            bathymetry = v.data.dir.filePath(QString::fromLatin1(c.file));
            // Cases with a file name but no bytes leave the file unwritten, which is how the
            // missing graphics file and the missing grid come about.
            if (!c.bytes.isEmpty()) {
                ASSERT_TRUE(writeFile(bathymetry, c.bytes)) << c.name;
            }
        }
        implementAcross(v, RSection::Distance, bathymetry);
        RSection& section = v.map->section;
        QList<QPointF> expected;
        if (c.polygon == Stations)
            expected = closedDown({QPointF(section.coordinateValue(0), 1500), QPointF(section.coordinateValue(3), 3000),
                                   QPointF(section.coordinateValue(5), 2500)});
        else if (c.polygon == Gob)
            expected = gobPoints;
        EXPECT_EQ(section.bathymetryPolygon(), expected) << c.name;
        EXPECT_EQ(section.bathyCount, expected.size()) << c.name;
        // After a fall back the name has to match the source really used.
        EXPECT_EQ(section.bathymetryName, c.keepsName ? bathymetry : QStringLiteral("Station Depths")) << c.name;
    }
}

TEST(RSectionBathymetry, StationDepthPolygonNeedsTwoPoints)
{
    // The depth 0 is left out, so one point remains, and no polygon is made from it.
    MapView v({deepStation("A", 2, 1500), deepStation("B", 4, 0)});
    implementAcross(v, RSection::Distance, QStringLiteral("Station Depths"));
    EXPECT_TRUE(v.map->section.bathymetryPolygon().isEmpty());
    EXPECT_EQ(v.map->section.bathyCount, 0);
}

TEST(RSectionBathymetry, ElevationGridAlongTheSpine)
{
    MapView v({deepStation("A", 2, 1500), deepStation("B", 8, 3000)});
    const QString grid = writeElevationGrid(v.data.dir.filePath("grid.nc"));
    // With longitude as the coordinate, the polygon's x values can be compared directly with the
    // spine's longitudes.
    implementAcross(v, RSection::Longitude, grid);
    RSection& section = v.map->section;
    EXPECT_EQ(section.bathymetryName, grid);

    // Every step-th densified point inside the grid; east of 10 E the grid has no value.
    std::vector<double> x(RSection::maxDetailedPoints), y(x.size()), distance(x.size()), lon(x.size());
    const int n = section.detailedSpine(x.data(), y.data(), distance.data(), lon.data(), RSection::maxDetailedPoints);
    // The same thinning as the polygon must show. A spine of 1000 points would give a step of 4,
    // so 250 points, about half of them west of 10 E.
    const int step = n / 500 + 2;
    QList<QPointF> inside;
    // Longitude grows along the section, so the loop can stop at the first point that reaches the
    // grid's edge.
    for (int k = 0; k < n && lon[size_t(k)] < 10 - 1e-6; k += step)
        inside << QPointF(lon[size_t(k)], 1000 + 100 * std::floor(lon[size_t(k)] + 1e-9));
    ASSERT_GT(inside.size(), 100);

    const QList<QPointF> polygon = section.bathymetryPolygon();
    // Five closing points always follow the points from the grid.
    ASSERT_GE(polygon.size(), inside.size() + 5);
    // At most one more point, on 10 E itself.
    ASSERT_LE(polygon.size(), inside.size() + 6);
    const QList<QPointF> body = polygon.mid(0, polygon.size() - 5);
    for (int i = 0; i < inside.size(); ++i) {
        EXPECT_EQ(body.at(i).x(), inside.at(i).x()) << i;
        const double lonAt = inside.at(i).x();
        // Unprojecting a point on a grid line may land just west of it.
        if (std::fabs(lonAt - std::round(lonAt)) > 1e-6) {
            EXPECT_EQ(body.at(i).y(), inside.at(i).y()) << i;
        } else {
            // A point landing just west of a line takes the depth of the previous one, which is
            // 100 metres less, hence the tolerance of one grid step.
            EXPECT_NEAR(body.at(i).y(), 1000 + 100 * std::round(lonAt), 100) << i;
        }
    }
    EXPECT_LE(body.last().x(), 10 + 1e-6);
    // The closing points are derived from the polygon's own body, so this holds with or without
    // the extra point on 10 E.
    EXPECT_EQ(polygon, closedDown(body));
}

TEST(RSectionBathymetry, DrawnOnDepthAndPressureAxesOnly)
{
    enum Axis { Metres, Pressure, Nothing };
    const struct
    {
        const char* name;
        const char* units;
        Axis axis;
    } cases[] = {
        {"Depth", "M", Metres},         {"Sample depth", "m", Metres},  {"Press", "dbar", Pressure},
        {"PRESSURE", "DB", Pressure},   {"Temperature", "degC", Nothing}, {"Depth", "dbar", Nothing},
        {"Press", "m", Nothing},
        // The exchange formats' pressure, as the collection knows it without an association.
        {"CTDPRS", "DBAR", Pressure},
    };
    const double depths[] = {1500, 3000, 2500};
    const double coordinates[] = {20, 100, 180};
    for (const auto& c : cases) {
        MapView v({});
        RSection& section = v.map->section;
        // The polygon is set by hand, so no stations, files or implement call are involved.
        section.implemented = true;
        section.bathyX.assign(std::begin(coordinates), std::end(coordinates));
        section.bathyY.assign(std::begin(depths), std::end(depths));
        section.bathyX.push_back(180);
        // Lies below the axis, which ends at 6000, to show how such a point is drawn.
        section.bathyY.push_back(OceanDepthMax);
        section.bathyCount = 4;

        auto* window = new RDataWindow(&v.view, &v.data.collection, RDataWindow::SECTION);
        v.view.setDataWin(window, -1);
        window->setGeometry(10, 2, 8, 2, true);
        window->setProjector(0, 200, 0, 6000, RProjector::Linear, RProjector::Linear);
        // Variable 0 becomes the vertical axis; its name and units, set below, decide whether the
        // sea floor is drawn.
        window->yVar.id = 0;
        QELVariable* var = v.data.collection.dataVar(0);
        ASSERT_NE(var, nullptr);
        var->setName(QString::fromLatin1(c.name));
        var->setUnits(QString::fromLatin1(c.units));

        RecordingDevice device(800, 600);
        {
            QPainter painter(&device);
            section.drawBathymetry(&painter, nullptr, window);
        }
        const std::vector<DrawnItem> drawn = device.itemsOf(DrawnItem::Polygon);
        if (c.axis == Nothing) {
            EXPECT_TRUE(drawn.empty()) << c.name << " " << c.units;
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u) << c.name << " " << c.units;
        const QPolygonF& got = drawn.front().geometry;
        ASSERT_EQ(got.size(), 4) << c.name;
        for (int i = 0; i < 4; ++i) {
            double px = section.bathyX[size_t(i)];
            // The deepest point is held at the axis' end.
            double py = i < 3 ? depths[i] : 6000;
            // Depths become pressures before they are projected. The fourth point is left as it
            // is, because the axis end is already in the axis' own units.
            if (c.axis == Pressure && i < 3)
                py = calPress(py, 0);
            window->projector->project(px, py);
            // Two steps lead to the device: the projector maps axis values to projected
            // coordinates, and the window's matrix maps those on.
            const QPointF want = window->matrix.map(QPointF(px, py));
            EXPECT_NEAR(got.at(i).x(), want.x(), 1e-6) << c.name << " " << i;
            EXPECT_NEAR(got.at(i).y(), want.y(), 1e-6) << c.name << " " << i;
        }

        // Nothing without an implemented section.
        section.implemented = false;
        RecordingDevice none(800, 600);
        {
            QPainter painter(&none);
            section.drawBathymetry(&painter, nullptr, window);
        }
        EXPECT_TRUE(none.itemsOf(DrawnItem::Polygon).empty()) << c.name;
    }
}
