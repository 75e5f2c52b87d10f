#include "maps/RMapLayer.h"

#include "util/QEL.h"
#include "util/GeoHelpers.h"
#include "maps/RGeographicMap.h"
#include "util/RConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

int RMapLayer::value() const
{
    bool ok = false;
    const int v = name.left(name.size() - 1).toInt(&ok, 10);
    return ok ? v : QEL::missINT32;
}

int RMapLayerSet::addLayer(RMapLayer layer)
{
    const int v = layer.value();
    bool named = false;
    int sameNameKey = 0;
    int largestKey = 0;
    bool any = false;
    for (auto it = layers.cbegin(); it != layers.cend(); ++it) {
        if (!named && it.value().name == layer.name) {
            named = true;
            sameNameKey = it.key();
        }
        largestKey = any ? std::max(largestKey, it.key()) : it.key();
        any = true;
    }
    int key = 0;
    if (id == OceanBathymetry) {
        // Negated depths: deeper layers come first, a background before all of them.
        if (v == QEL::missINT32)
            key = QEL::missINT32 + 1;
        else
            key = named ? -std::abs(sameNameKey) : -v;
    } else if (id == LandTopography) {
        if (v == QEL::missINT32)
            key = -QEL::missINT32; // after every height
        else
            key = named ? sameNameKey : v;
    } else {
        key = named ? sameNameKey : (any ? largestKey + 1 : 0);
    }
    layers.insert(key, layer);
    return key;
}

bool RMapLayerSet::deleteLayer(const QString& name)
{
    int key = 0;
    if (!findLayer(name, key))
        return false;
    layers.remove(key);
    return true;
}

bool RMapLayerSet::findLayer(const QString& name, int& key) const
{
    for (auto it = layers.cbegin(); it != layers.cend(); ++it)
        if (it.value().name == name) {
            key = it.key();
            return true;
        }
    key = QEL::missINT32;
    return false;
}

QString RMapLayerSet::layerName(int key) const
{
    const auto it = layers.constFind(key);
    return it == layers.cend() ? QStringLiteral("World") : it.value().name;
}

QStringList RMapLayerSet::entryList(const QString& seriesDir) const
{
    const QDir dir(coastDir(QString(), seriesDir, id));
    QStringList names;
    for (const QString& file :
         dir.entryList({QStringLiteral("*.cdt")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase))
        names.append(file.section('.', 0, 0));
    return names;
}

int RMapLayerSet::setDefaultLayers(const RGeographicMap* map, int maxCount)
{
    layers.clear();
    if (id == OceanBathymetry || id == LandTopography) {
        const QStringList names = map ? map->series.defaultLayers(this, map) : RMapLayerSeries().defaultLayers(this, nullptr);
        for (const QString& name : names) {
            RMapLayer layer(name);
            layer.lineColor = -1;
            layer.fillColor = -2;
            addLayer(layer);
        }
        if (maxCount != QEL::missINT32 && layers.size() > maxCount)
            subsample(maxCount);
    } else if (id == Coastlines) {
        RMapLayer world(QStringLiteral("World"));
        world.lineColor = 0;
        world.fillColor = -2;
        addLayer(world);
    }
    return layers.size();
}

int RMapLayerSet::subsample(int maxCount)
{
    const int n = layers.size();
    const int step = n / std::max(1, maxCount) + 1;
    QMap<int, RMapLayer> kept;
    int index = 0;
    for (auto it = layers.cbegin(); it != layers.cend(); ++it, ++index)
        if (index == n - 1 || index % step == 0)
            kept.insert(it.key(), it.value());
    layers.swap(kept);
    return layers.size();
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

RMapLayerSeries::RMapLayerSeries(const QString& baseDir, const QString& name, double lonRes, double latRes,
                                 double westLon, double eastLon, double southLat, double northLat,
                                 const QString& installDir, Type type, InstType instType, double tileWidth,
                                 double tileHeight)
    : name(name), baseDir(baseDir), installDir(installDir), type(type), instType(instType), lonRes(lonRes),
      latRes(latRes), westLon(westLon), eastLon(eastLon), southLat(southLat), northLat(northLat),
      tileWidth(tileWidth), tileHeight(tileHeight)
{
}

RMapLayerSeries::RMapLayerSeries(const QString& baseDir, const QString& name, const QString& installDir,
                                 InstType instType)
    : baseDir(baseDir), installDir(installDir), instType(instType)
{
    const QString path = baseDir + name + "/" + name + ".settings";
    if (!QFileInfo::exists(path))
        return;
    // Only read: selecting groups leaves the file unmodified, so it is never written back.
    RConfig config(path, nullptr, QStringLiteral("Resolution"));
    lonRes = config.getFloatEntry(QStringLiteral("LongitudeRes"), QEL::missDOUBLE);
    latRes = config.getFloatEntry(QStringLiteral("LatitudeRes"), QEL::missDOUBLE);
    config.setGroup(QStringLiteral("Domain"));
    westLon = config.getFloatEntry(QStringLiteral("WestLongitude"), QEL::missDOUBLE);
    eastLon = config.getFloatEntry(QStringLiteral("EastLongitude"), QEL::missDOUBLE);
    southLat = config.getFloatEntry(QStringLiteral("SouthLatitude"), QEL::missDOUBLE);
    northLat = config.getFloatEntry(QStringLiteral("NorthLatitude"), QEL::missDOUBLE);
    if (config.hasGroup(QStringLiteral("General"))) {
        config.setGroup(QStringLiteral("General"));
        type = static_cast<Type>(config.getIntEntry(QStringLiteral("FileType"), SingleFile));
        tileWidth = config.getFloatEntry(QStringLiteral("TileWidth"), QEL::missDOUBLE);
        tileHeight = config.getFloatEntry(QStringLiteral("TileHeight"), QEL::missDOUBLE);
        comment = config.getEntry(QStringLiteral("Comment"));
    }
    for (double v : {lonRes, latRes, westLon, eastLon, southLat, northLat})
        if (v == QEL::missDOUBLE)
            return;
    this->name = name;
}

void RMapLayerSeries::init()
{
    const QString keptInstallDir = installDir;
    *this = RMapLayerSeries();
    installDir = keptInstallDir;
}

QELMapDomain RMapLayerSeries::mapDomain() const
{
    return QELMapDomain(westLon, eastLon, southLat, northLat);
}

bool RMapLayerSeries::covers(const QELMapDomain& domain) const
{
    const QELMapDomain own = mapDomain();
    return domain.isInsideOf(&own);
}

QList<int> RMapLayerSeries::tileList(double west, double east, double south, double north) const
{
    if (type != Tiled)
        return {};
    return ::tileList(west, east, south, north, westLon, eastLon, tileWidth, southLat, northLat, tileHeight);
}

QList<int> RMapLayerSeries::tileList(const RGeographicMap* map) const
{
    if (!map)
        return {};
    double west = 0, east = 0, south = 0, north = 0;
    map->domain(west, east, south, north);
    return tileList(west, east, south, north);
}

QList<int> RMapLayerSeries::tileList(const QELMapDomain* domain) const
{
    double west = 0, east = 0, south = 0, north = 0;
    if (!domain || !domain->domain(west, east, south, north, false))
        return {};
    return tileList(west, east, south, north);
}

QList<int> RMapLayerSeries::getDownloadTileList(const QList<int>& tiles) const
{
    QList<int> missing;
    // The name becomes a local and a remote path: only a plain folder name may.
    if (instType == Installed || !RMapLayer::isPlainName(name))
        return missing;
    const QString tileDir = baseDir + name + "/tile_data/";
    for (int entry : tiles)
        if (!QFileInfo::exists(tileDir + QString::number(std::abs(entry) - 1)))
            missing.append(entry);
    return missing;
}

int RMapLayerSeries::getDownloadTileCount(const QList<int>& tiles) const
{
    return getDownloadTileList(tiles).size();
}

QList<QPair<QString, QString>> RMapLayerSeries::getDownloadTilePairList(const QList<int>& tiles,
                                                                         const QString& remoteBase) const
{
    QList<QPair<QString, QString>> pairs;
    const QString tileDir = baseDir + name + "/tile_data/";
    for (int entry : getDownloadTileList(tiles)) {
        const QString archive = QString::number(std::abs(entry) - 1) + ".zip";
        pairs.append({remoteBase + name + "/" + archive, tileDir + archive});
    }
    return pairs;
}

QStringList RMapLayerSeries::defaultLayers(const RMapLayerSet* set, const RGeographicMap* map) const
{
    if (!set || (set->id != RMapLayerSet::OceanBathymetry && set->id != RMapLayerSet::LandTopography))
        return {};
    const bool ocean = set->id == RMapLayerSet::OceanBathymetry;
    if (!map) {
        if (ocean)
            return {"Backgrd", "6500m", "6000m", "5500m", "5000m", "4500m", "4000m", "3500m", "3000m", "2500m",
                    "2000m",   "1500m", "1250m", "1000m", "750m",  "500m",  "250m",  "100m",  "50m"};
        return {"3000m", "2500m", "2000m", "1500m", "1000m", "500m", "200m", "100m", "50m"};
    }
    // Only the depths or heights the map's domain reaches, with a little margin.
    double minElevation = 0;
    double maxElevation = 0;
    map->elevationRange(minElevation, maxElevation);
    const double limit = std::abs((ocean ? minElevation : maxElevation) * 1.025);
    QStringList names;
    if (ocean)
        names.append(QStringLiteral("Backgrd"));
    for (const QString& candidate : set->entryList(baseDir + name + "/")) {
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        const QString number = candidate.left(candidate.size() - 1);
        if (decimal.match(number).hasMatch() && number.toDouble() <= limit)
            names.append(candidate);
    }
    return names;
}
