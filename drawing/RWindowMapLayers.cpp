#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/RSegmentedPolygon.h"
#include "maps/RMapPath.h"
#include "maps/RGeographicMap.h"

#include <QDir>

namespace {
constexpr int fallbackCoastFill = 7;
constexpr int fallbackCoastLine = 0;

// The file of a layer inside the map's series folder, or empty when the names (from view documents
// or downloaded settings) would lead anywhere else.
QString layerFile(const RGeographicMap* map, const QString& directory, const QString& layerName,
                  const QString& fileName)
{
    if (!RMapLayer::isPlainName(layerName) || !RMapLayer::isPlainName(map->series.name))
        return QString();
    const QString seriesDir = QDir::cleanPath(map->seriesDirPath()) + "/";
    const QString path = QDir::cleanPath(directory + fileName);
    return path.startsWith(seriesDir) ? directory + fileName : QString();
}
} // namespace

bool RWindow::drawMapLayers(QPainter* painter, RPostscript* ps, bool flag)
{
    if (!geographicMap())
        return false;
    if (ps) {
        ps->objectBegin("MapLayers", true);
        clipPS(ps, nullptr);
    }
    for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
        drawMapLayerSet(painter, ps, RMapLayerSet::ID(id), flag);
    if (ps)
        ps->objectEnd("MapLayers", true);
    return true;
}

void RWindow::drawMapLayerSet(QPainter* painter, RPostscript* ps, RMapLayerSet::ID id, bool flag)
{
    RGeographicMap* map = geographicMap();
    if (!map || id < 0 || id >= RMapLayerSet::maxLayerSetCount)
        return;
    const RMapLayerSet& set = map->layerSets[id];
    if (set.layers.isEmpty())
        return;
    QList<int> tiles = map->series.tileList(map);
    const bool singleFile = map->series.type == RMapLayerSeries::SingleFile;
    const bool tiled = map->series.type == RMapLayerSeries::Tiled && !tiles.isEmpty();
    const bool contourTiles = id == RMapLayerSet::OceanBathymetry || id == RMapLayerSet::LandTopography;
    const QString prefix = id == RMapLayerSet::OceanBathymetry ? "b" : id == RMapLayerSet::LandTopography ? "t" : "";
    const QString seriesDir = map->seriesDirPath();
    const QString directory = singleFile ? RMapLayerSet::coastDir(QString(), seriesDir, id) : seriesDir;
    const int topoCount = map->layerSets[RMapLayerSet::LandTopography].layers.size();

    int index = 0;
    for (auto it = set.layers.cbegin(); it != set.layers.cend(); ++it, ++index) {
        const RMapLayer& layer = it.value();
        const double fill = set.colorfIndex(index, topoCount, layer.fillColor, flag);
        const double line = set.colorfIndex(index, topoCount, layer.lineColor, flag);
        const LineWidth width = LineWidth(layer.lineWidth);
        const LineStyle style = LineStyle(layer.lineStyle);
        // The layer's file: a test of the names comes first, so a path stays inside the series.
        const QString cdtName = layer.name + ".cdt";
        const QString cspName = prefix + layer.name + ".csp";
        if (layerFile(map, directory, layer.name, cdtName).isEmpty())
            continue;
        auto drawFiles = [&](bool filling, double fillColor, double lineColor, LineWidth w, LineStyle s) {
            if (singleFile)
                drawCdt(painter, ps, directory + cdtName, filling);
            else if (tiled && contourTiles)
                drawCsp(painter, ps, &tiles, directory, cspName, fillColor, lineColor, w, s);
            else if (tiled)
                drawCdt(painter, ps, &tiles, directory, cdtName, filling);
        };
        if (fill > -1) {
            setBrush(painter, ps, fill, true);
            drawFiles(true, fill, -1, lwThin, lsSolid);
        }
        if (line > -1) {
            setPen(painter, ps, line, width, style);
            drawFiles(false, -1, line, width, style);
        }
    }
}

void RWindow::drawCoastlines(QPainter* painter, RPostscript* ps, bool fill, bool lines)
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    const RMapLayerSet& set = map->layerSets[RMapLayerSet::Coastlines];
    if (set.layers.isEmpty())
        return;
    const RMapLayer layer = set.layers.contains(0) ? set.layers.value(0) : RMapLayer("World");
    const QString directory = map->seriesDirPath();
    const QString fileName = layer.name + ".cdt";
    if (layerFile(map, directory, layer.name, fileName).isEmpty())
        return;
    QList<int> tiles = map->series.tileList(map);
    auto drawFiles = [&](bool filling) {
        if (map->series.type == RMapLayerSeries::SingleFile)
            drawCdt(painter, ps, directory + fileName, filling);
        else if (map->series.type == RMapLayerSeries::Tiled && !tiles.isEmpty())
            drawCdt(painter, ps, &tiles, directory, fileName, filling);
    };
    if (fill) {
        double color = set.colorfIndex(0, 0, layer.fillColor, true);
        if (color < 0)
            color = fallbackCoastFill;
        setBrush(painter, ps, color, true);
        drawFiles(true);
    }
    if (lines) {
        double color = set.colorfIndex(0, 0, layer.lineColor, true);
        LineWidth width = LineWidth(layer.lineWidth);
        LineStyle style = LineStyle(layer.lineStyle);
        if (color < 0) {
            color = fallbackCoastLine;
            width = lwVeryThin;
            style = lsSolid;
        }
        setPen(painter, ps, color, width, style);
        drawFiles(false);
    }
}

void RWindow::drawMapPath(QPainter* painter, RPostscript* ps, RMapPath* path, double line, LineWidth width,
                          LineStyle style, double fill)
{
    RGeographicMap* map = geographicMap();
    if (!map || !path)
        return;
    // The piece as stored, then its copy 360 degrees west when the map reaches west of 0.
    if (fill > -1) {
        for (const RSegmentedPolygon* piece : path->pieces()) {
            for (QPolygonF projected : RMapPath::mapCopies(map, piece->points)) {
                map->project(projected);
                drawPoly(painter, ps, projected, fill, -1, lwNone, lsSolid);
            }
        }
    }
    if (line > -1 && width >= 0) {
        for (const RSegmentedPolygon* piece : path->pieces()) {
            for (const QPolygonF& points : RMapPath::mapCopies(map, piece->points)) {
                RSegmentedPolygon projected(*piece);
                projected.points = points;
                map->project(projected.points);
                drawSegmentedPolygon(painter, ps, &projected, line, width, style);
            }
        }
    }
}
