#include "import/netcdf/RNcElevationFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "NcTestFiles.h"
#include "TestPaths.h"

#include <netcdf.h>
#include <zlib.h>

#include <cmath>
#include <vector>

namespace {

constexpr double large = 1e10;

// A grid whose node (ix, iy) holds ix + 1000 iy, in the given CDL type; one node may be "_",
// the library's default fill.
QByteArray gridCdl(double lonFirst, double lonStep, int nLon, double latFirst, double latStep, int nLat,
                   const char* type, int fillIx = -1, int fillIy = -1)
{
    QByteArray cdl = "netcdf grid {\ndimensions:\n lon = " + QByteArray::number(nLon) + " ;\n lat = "
        + QByteArray::number(nLat) + " ;\nvariables:\n double lon(lon) ;\n float lat(lat) ;\n " + type
        + " Height(lat, lon) ;\ndata:\n lon = ";
    for (int i = 0; i < nLon; ++i)
        cdl += (i ? ", " : "") + QByteArray::number(lonFirst + i * lonStep, 'g', 12);
    cdl += " ;\n lat = ";
    for (int i = 0; i < nLat; ++i)
        cdl += (i ? ", " : "") + QByteArray::number(latFirst + i * latStep, 'g', 12);
    cdl += " ;\n Height = ";
    for (int iy = 0; iy < nLat; ++iy)
        for (int ix = 0; ix < nLon; ++ix)
            cdl += ((ix || iy) ? ", " : "")
                + (ix == fillIx && iy == fillIy ? QByteArray("_") : QByteArray::number(ix + 1000 * iy));
    return cdl + " ;\n}\n";
}

// The lines of a gzip text file of the shared data; empty when it cannot be read.
QList<QByteArray> gzLines(const QString& path)
{
    QByteArray text;
    gzFile f = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return {};
    char buffer[1 << 16];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    gzclose(f);
    return text.trimmed().split('\n');
}

} // namespace

TEST(RNcElevationFile, NodesAtOrBeforeThePositionWrapLongitudesOnceAndAnswerMissingOutside)
{
    QTemporaryDir dir;
    // Longitudes 0 .. 359 by 1, latitudes -2 .. 2; the node (5, 4) holds the short fill.
    const QString east = ncgenFile(dir.path(), "east", gridCdl(0, 1, 360, -2, 1, 5, "short", 5, 4), "classic");
    const QString centred = ncgenFile(dir.path(), "centred", gridCdl(-180, 1, 361, -2, 1, 5, "short"), "classic");
    RNcElevationFile grid;
    EXPECT_EQ(grid.getElevation(0, 0), large);
    ASSERT_EQ(grid.open(east), 0);
    struct Row
    {
        double lon, lat, elevation;
    };
    const Row rows[] = {
        {10.5, 0.2, 2010},  {-10, 0, 2350},   {359, 2, 4359},   {359.7, 2, 4000}, {10, -2.5, 10},
        {10, -3.5, large},  {10, 2.5, 4010},  {10, 3, large}, {5, 2, large},    {360.5, 0, 2000}, {-0.5, 0, 2359},
    };
    for (const Row& r : rows)
        EXPECT_EQ(grid.getElevation(r.lon, r.lat), r.elevation) << r.lon << " " << r.lat;
    ASSERT_EQ(grid.open(centred), 0);
    EXPECT_EQ(grid.getElevation(200, 0), 2020);
    EXPECT_EQ(grid.getElevation(180, 0), 2360);
    grid.close();
    EXPECT_FALSE(grid.isOpen());
    EXPECT_EQ(grid.getElevation(200, 0), large);
    EXPECT_NE(grid.open(dir.filePath("none.nc")), 0);

    // A file without "Height" does not open.
    const QString noHeight = ncgenFile(dir.path(), "noheight",
                                       "netcdf n {\ndimensions:\n lon = 2 ;\n lat = 2 ;\nvariables:\n float lon(lon) ;"
                                       "\n float lat(lat) ;\n}\n",
                                       "classic");
    EXPECT_EQ(grid.open(noHeight), NC_ENOTVAR);
    EXPECT_FALSE(grid.isOpen());
}

TEST(RNcElevationFile, InterpolationReadsHeightInItsOwnTypeAndNeedsAllFourNodes)
{
    QTemporaryDir dir;
    const QString floats = ncgenFile(dir.path(), "floats", gridCdl(0, 1, 4, 0, 1, 3, "float", 1, 2), "classic");
    RNcElevationFile grid;
    EXPECT_EQ(grid.getElevationEx(1, 1), large);
    ASSERT_EQ(grid.open(floats), 0);
    struct Row
    {
        double lon, lat, elevation;
    };
    const Row rows[] = {
        {0.25, 0.5, 500.25}, {2.5, 1.25, 1252.5}, {3, 0.5, 503}, {2.5, 0, 2.5},
        {0.5, 1.5, large},   {-0.5, 0.5, large},  {1, 3.5, large},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(grid.getElevationEx(r.lon, r.lat), r.elevation) << r.lon << " " << r.lat;
}

TEST(RNcElevationFile, TheFirstFileThatOpensAnswers)
{
    QTemporaryDir dir;
    const QString north = ncgenFile(dir.path(), "north", gridCdl(0, 1, 10, 50, 1, 5, "short"), "classic");
    const QString south = ncgenFile(dir.path(), "south", gridCdl(0, 1, 10, -50, 1, 5, "short"), "classic");
    const QString none = dir.filePath("none.nc");
    EXPECT_EQ(ncGetElevation({"", none, south}, 2, -48), 2002);
    EXPECT_EQ(ncGetElevation({north, south}, 2, -48), large);
    EXPECT_EQ(ncGetElevation({none, ""}, 2, -48), -1e10);
    EXPECT_EQ(ncGetElevation({}, 2, -48), -1e10);
}

TEST(RNcElevationFile, TheTwentyMinuteGlobalGridGivesItsSourceValues)
{
    // Written as the installed grid is: "Height" as 16-bit values with scale and offset.
    const QString coast = sharedDataDir() + "coast/";
    const QList<QByteArray> rows = gzLines(coast + "etopo20data.gz");
    const QList<QByteArray> lats = gzLines(coast + "etopo20lats.gz");
    const QList<QByteArray> lons = gzLines(coast + "etopo20lons.gz");
    ASSERT_EQ(rows.size(), lats.size());
    const int nLat = lats.size(), nLon = lons.size();
    std::vector<std::vector<double>> source(static_cast<size_t>(nLat));
    for (int iy = 0; iy < nLat; ++iy) {
        for (const QByteArray& v : rows[iy].simplified().split(' '))
            source[size_t(iy)].push_back(v.toDouble());
        ASSERT_EQ(int(source[size_t(iy)].size()), nLon) << "row " << iy;
    }
    const double scale = 0.5, offset = -1000;
    QTemporaryDir dir;
    const QString path = dir.filePath("etopo20.nc");
    int ncid = -1, dims[2], lonVar, latVar, height;
    ASSERT_EQ(nc_create(QFile::encodeName(path).constData(), NC_CLOBBER, &ncid), NC_NOERR);
    nc_def_dim(ncid, "lat", size_t(nLat), &dims[0]);
    nc_def_dim(ncid, "lon", size_t(nLon), &dims[1]);
    nc_def_var(ncid, "lat", NC_DOUBLE, 1, &dims[0], &latVar);
    nc_def_var(ncid, "lon", NC_DOUBLE, 1, &dims[1], &lonVar);
    nc_def_var(ncid, "Height", NC_SHORT, 2, dims, &height);
    nc_put_att_double(ncid, height, "scale_factor", NC_DOUBLE, 1, &scale);
    nc_put_att_double(ncid, height, "add_offset", NC_DOUBLE, 1, &offset);
    ASSERT_EQ(nc_enddef(ncid), NC_NOERR);
    std::vector<double> latValues, lonValues;
    for (const QByteArray& v : lats)
        latValues.push_back(v.trimmed().toDouble());
    for (const QByteArray& v : lons)
        lonValues.push_back(v.trimmed().toDouble());
    std::vector<short> packed;
    for (const auto& row : source)
        for (double v : row)
            packed.push_back(short(std::lround((v - offset) / scale)));
    ASSERT_EQ(nc_put_var_double(ncid, latVar, latValues.data()), NC_NOERR);
    ASSERT_EQ(nc_put_var_double(ncid, lonVar, lonValues.data()), NC_NOERR);
    ASSERT_EQ(nc_put_var_short(ncid, height, packed.data()), NC_NOERR);
    ASSERT_EQ(nc_close(ncid), NC_NOERR);

    RNcElevationFile grid;
    ASSERT_EQ(grid.open(path), 0);
    const double lonStep = (lonValues.back() - lonValues.front()) / (nLon - 1);
    const double latStep = (latValues.back() - latValues.front()) / (nLat - 1);
    int checked = 0;
    for (int iy = 0; iy < nLat; iy += 37)
        for (int ix = 0; ix < nLon; ix += 53) {
            // A quarter step past the node, which is the one at or before the position.
            const double lon = lonValues[size_t(ix)] + lonStep / 4, lat = latValues[size_t(iy)] + latStep / 4;
            EXPECT_NEAR(grid.getElevation(lon, lat), source[size_t(iy)][size_t(ix)], scale / 2) << ix << " " << iy;
            ++checked;
        }
    EXPECT_GT(checked, 100);
    // Longitudes below the grid's first one wrap: 0 lies at 360.
    EXPECT_NEAR(grid.getElevation(0.1, latValues[270] + latStep / 4), grid.getElevation(360.1, latValues[270] + latStep / 4),
                1e-9);
}
