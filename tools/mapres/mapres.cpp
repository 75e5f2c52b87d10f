// Builds the installed map resources from the published shorelines, rivers, borders and the
// 20-minute elevation grid: the single-file series "GlobHR", the 1-degree elevation summary and
// the elevation grid in netCDF.
#include "MapResourceConversion.h"

#include "util/RConfig.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

using namespace MapResourceConversion;

namespace {

const int bathymetryDepths[] = {6500, 6000, 5500, 5000, 4500, 4000, 3500, 3000, 2500,
                                2000, 1500, 1250, 1000, 750,  500,  250,  100,  50};
const int topographyHeights[] = {3000, 2500, 2000, 1500, 1000, 500, 200, 100, 50};

bool fail(const QString& message)
{
    std::fprintf(stderr, "mapres: %s\n", message.toLocal8Bit().constData());
    return false;
}

bool writeLayer(const QString& directory, const QString& name, const std::vector<Segment>& segments)
{
    const QString base = directory + name;
    if (!writeBytes(base + ".cdt", cdtBytes(segments)) || !writeBytes(base + ".cdi", cdiBytes(segments)))
        return fail("cannot write " + base + ".cdt");
    return true;
}

void appendRings(std::vector<Ring> rings, std::vector<Segment>& segments)
{
    for (Ring& ring : rings) {
        densifyCuts(ring, 1.0);
        appendRing(std::move(ring), segments);
    }
}

bool writeShoreLayer(const QString& source, const QString& directory, const QString& name,
                     const std::vector<int>& levels)
{
    std::vector<std::vector<QPointF>> shapes;
    QString error;
    if (!readShapes(source + "gshhs_i.dat", source + "gshhsmeta_i.dat", levels, shapes, error))
        return fail(error);
    std::vector<Segment> segments;
    for (const auto& shape : shapes)
        appendRings(ringsFromShore(shape), segments);
    return writeLayer(directory, name, segments);
}

bool writeLineLayer(const QString& source, const QString& prefix, const QString& directory, const QString& name)
{
    std::vector<std::vector<QPointF>> shapes;
    QString error;
    if (!readShapes(source + prefix + "_l.dat", source + prefix + "meta_l.dat", {}, shapes, error))
        return fail(error);
    std::vector<Segment> segments;
    for (const auto& shape : shapes) {
        for (const auto& line : linesFromShape(shape))
            appendLine(line, segments);
    }
    return writeLayer(directory, name, segments);
}

bool writeSettings(const QString& path)
{
    QFile::remove(path);
    RConfig settings(path);
    settings.setGroup("Resolution");
    settings.setEntry("LongitudeRes", 0.1);
    settings.setEntry("LatitudeRes", 0.1);
    settings.setGroup("Domain");
    settings.setEntry("WestLongitude", 0.0);
    settings.setEntry("EastLongitude", 360.0);
    settings.setEntry("SouthLatitude", -90.0);
    settings.setEntry("NorthLatitude", 90.0);
    settings.setGroup("General");
    settings.setEntry("FileType", 1);
    settings.setEntry("Comment",
                      "Global coastlines and lakes from GSHHG (intermediate resolution), rivers and national "
                      "borders from WDBII (low resolution), both LGPL; bathymetry and topography traced from "
                      "NOAA ETOPO5 on a 20-minute grid (public domain).");
    if (!settings.write())
        return fail("cannot write " + path);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mapres <source folder> <installation folder>\n");
        return 2;
    }
    const QString source = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + "/";
    const QString install = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + "/";
    const QString coast = install + "coast/";
    const QString series = coast + "GlobHR/";
    for (const QString& dir : {series + "overlays", series + "bathymetry", series + "topography", install + "include"}) {
        if (!QDir().mkpath(dir))
            return int(!fail("cannot create " + dir));
    }
    for (const char* licence : {"COPYING", "COPYING.LESSER"}) {
        QFile::remove(coast + licence);
        if (!QFile::copy(source + licence, coast + licence))
            return int(!fail(QString("cannot copy ") + licence));
    }

    bool ok = writeSettings(series + "GlobHR.settings");
    ok = ok && writeShoreLayer(source, series, "World", {1, 5});
    ok = ok && writeShoreLayer(source, series + "overlays/", "Lakes", {2});
    ok = ok && writeLineLayer(source, "countries", series + "overlays/", "Borders_National");
    // The river files carry no class, so every river is a major one.
    ok = ok && writeLineLayer(source, "rivers", series + "overlays/", "Rivers_Major");
    ok = ok && writeLayer(series + "overlays/", "Rivers_Medium", {});
    ok = ok && writeLayer(series + "overlays/", "Rivers_Minor", {});
    if (!ok)
        return 1;

    Grid grid;
    QString error;
    if (!readGrid(source + "etopo20data.gz", source + "etopo20lats.gz", source + "etopo20lons.gz", grid, error))
        return int(!fail(error));
    {
        std::vector<Segment> globe;
        appendRing(globeRing(), globe);
        ok = writeLayer(series + "bathymetry/", "Backgrd", globe);
    }
    for (int depth : bathymetryDepths) {
        std::vector<Segment> segments;
        appendRings(traceRegions(grid, -depth), segments);
        ok = ok && writeLayer(series + "bathymetry/", QString::number(depth) + "m", segments);
    }
    for (int height : topographyHeights) {
        std::vector<Segment> segments;
        appendRings(traceRegions(grid, height), segments);
        ok = ok && writeLayer(series + "topography/", QString::number(height) + "m", segments);
    }
    ok = ok && writeBytes(coast + "GEBCO08_1x1_min_max_elevation.dat", elevationSummary(grid));
    if (!ok)
        return int(!fail("cannot write the elevation summary"));
    if (!writeElevationNetCdf(install + "include/GEBCO_2014_6x6min_Global.nc", grid, error))
        return int(!fail(error));
    return 0;
}
