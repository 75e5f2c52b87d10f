#include "maps/RMapLayer.h"

#include "gobjects/RSegmentedPolygon.h"
#include "maps/GeoHelpers.h"
#include "maps/RGeographicMap.h"

#include <algorithm>

namespace {
const char* const setNames[RMapLayerSet::maxLayerSetCount] = {
    "Pre-bathymetry", "Ocean bathymetry", "Pre-coastlines", "Coastlines",
    "Pre-topography", "Land topography", "Post-topography"};
const char* const setDirs[RMapLayerSet::maxLayerSetCount] = {"overlays", "bathymetry", "overlays", "",
                                                             "overlays", "topography", "overlays"};
constexpr int bathymetryFirst = 145;
constexpr int bathymetryLast = 159;
constexpr int topographyFirst = 176;
constexpr int topographyLast = 162;
constexpr int coastFill = 160;
constexpr int coastFillWithTopography = 161;

bool isSetId(RMapLayerSet::ID id)
{
    return id >= 0 && id < RMapLayerSet::maxLayerSetCount;
}
} // namespace

bool RMapLayer::isPlainName(const QString& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\\') ||
        name.contains(':') || name.contains(QChar(0)))
        return false;
    return !name.contains("..");
}

QString RMapLayerSet::mapLayerSetName(ID id)
{
    return isSetId(id) ? QString::fromLatin1(setNames[id]) : QString();
}

QString RMapLayerSet::mapLayerSetDir(ID id)
{
    return isSetId(id) ? QString::fromLatin1(setDirs[id]) : QString();
}

QString RMapLayerSet::coastDir(const QString& base, const QString& sub, ID id)
{
    if (sub.isEmpty())
        return base;
    QString path = base + sub;
    path.replace('\\', '/');
    if (!path.endsWith('/'))
        path += '/';
    const QString dir = mapLayerSetDir(id);
    if (!dir.isEmpty())
        path += dir + "/";
    return path;
}

double topoColor(int index, int count, int firstColor, int lastColor, bool colored)
{
    if (colored) {
        const double low = std::min(firstColor, lastColor);
        const double high = std::max(firstColor, lastColor);
        if (count <= 1)
            return high;
        const double v = firstColor + double(count - 1 - index) * (lastColor - firstColor) / (count - 1);
        return std::max(low, std::min(high, v));
    }
    const int d = count < 2 ? 2 : count;
    const float step = 0.55f / float(d - 1);
    const float start = count == 0 ? 1.45f : 1.85f;
    const double v = 16 * (double(start) - index * double(step));
    return std::min(30.0, v);
}

double RMapLayerSet::colorfIndex(int index, int topoLayerCount, int color, bool colored) const
{
    if (color != -2)
        return color;
    const int n = layers.size();
    switch (id) {
    case OceanBathymetry:
        return topoColor(index, n, bathymetryFirst, bathymetryLast, colored);
    case LandTopography:
        return topoColor(index, n, topographyFirst, topographyLast, true);
    case Coastlines:
        return topoLayerCount != 0 ? coastFillWithTopography : coastFill;
    default:
        return -1;
    }
}

QList<int> RMapLayerSeries::tileList(const RGeographicMap* map) const
{
    if (type != Tiled || !map || tileWidth <= 0 || tileHeight <= 0)
        return {};
    double west = 0, east = 0, south = 0, north = 0;
    map->domain(west, east, south, north);
    return ::tileList(west, east, south, north, gridWest, gridEast, tileWidth, gridSouth, gridNorth, tileHeight);
}

RMapPath::~RMapPath()
{
    for (RSegmentedPolygon* piece : pieceList)
        delete piece;
}

void RMapPath::addPiece(RSegmentedPolygon* piece)
{
    if (piece)
        pieceList.push_back(piece);
}
