#pragma once

#include "util/QEL.h"
#include "maps/QELMapDomain.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class RGeographicMap;
class RSegmentedPolygon;

// One layer of a map layer set: the stem of its files and how it is drawn. Colours are palette
// positions, -1 none, -2 automatic.
struct RMapLayer
{
    static constexpr int dfltLineColor = -1;
    static constexpr int dfltFillColor = -2;
    static constexpr int dfltLineStyle = 0;
    static constexpr int dfltLineWidth = 0;

    RMapLayer() = default;
    explicit RMapLayer(const QString& name) : name(name) { }

    // Names come from view documents and downloaded settings: only a plain file name (no folder
    // separators, no "..", no drive) may name a layer's files.
    static bool isPlainName(const QString& name);
    // The depth or height written in the name ("2000m" gives 2000); QEL::missINT32 when none.
    int value() const;

    QString name;
    int lineColor = dfltLineColor;
    int fillColor = dfltFillColor;
    int lineStyle = dfltLineStyle;
    int lineWidth = dfltLineWidth;
};

// The layers of one of a map's seven sets, drawn in key order.
class RMapLayerSet
{
public:
    enum ID : int {
        NoSet = -1,
        PreBathymetry = 0,
        OceanBathymetry = 1,
        PreCoastlines = 2,
        Coastlines = 3,
        PreTopography = 4,
        LandTopography = 5,
        PostTopography = 6
    };
    static constexpr int maxLayerSetCount = 7;

    explicit RMapLayerSet(ID id = NoSet) : id(id) { }

    // Stores the layer under its drawing-order key (deeper water and lower land first), replacing
    // the layer of that key; returns the key.
    int addLayer(RMapLayer layer);
    // Removes the first layer of the name in key order.
    bool deleteLayer(const QString& name);
    // The key of the first layer of the name, QEL::missINT32 when none.
    bool findLayer(const QString& name, int& key) const;
    // "World" for a key not in the set.
    QString layerName(int key) const;
    // Base names of the set's ".cdt" files in a series folder, sorted ignoring case.
    QStringList entryList(const QString& seriesDir) const;
    // Replaces the layers by the defaults of the map's series (the fixed lists without a map),
    // thinned to maxCount unless that is QEL::missINT32; returns the layer count.
    int setDefaultLayers(const RGeographicMap* map, int maxCount);
    // Keeps the first and last layers and every step-th between; returns the new count.
    int subsample(int maxCount);

    static QString mapLayerSetName(ID id);
    // The set's folder inside a one-file-per-layer series; empty for the series folder itself.
    static QString mapLayerSetDir(ID id);
    // base + sub + "/" + the set's folder + "/"; base alone for an empty sub.
    static QString coastDir(const QString& base, const QString& sub, ID id);

    // The palette position of a layer colour: the colour itself unless automatic (-2), which gives
    // the set's colour ramp by layer index, the coastline fill by whether the map has topography
    // layers, or -1 where the set has no automatic colours. colored picks colour or grey bathymetry.
    double colorfIndex(int index, int topoLayerCount, int color, bool colored) const;

    ID id = NoSet;
    QMap<int, RMapLayer> layers;
};

// The palette position of layer index of count between the two positions (grey ramp when not colored).
double topoColor(int index, int count, int firstColor, int lastColor, bool colored);

// The resource series a map draws its layers from: one file per layer (type 1) or tiles (type 2)
// on a regular grid of tileWidth x tileHeight degrees. Values not given are QEL::missDOUBLE; a
// series without a name is invalid.
class RMapLayerSeries
{
public:
    enum Type : int { SingleFile = 1, Tiled = 2 };
    // Installed with the program, or in the user's folder (where tiles are downloaded).
    enum InstType : int { Installed = 1, UserInstalled = 2 };

    RMapLayerSeries() = default;
    RMapLayerSeries(const QString& baseDir, const QString& name, double lonRes, double latRes, double westLon,
                    double eastLon, double southLat, double northLat, const QString& installDir, Type type,
                    InstType instType, double tileWidth, double tileHeight);
    // Reads baseDir + name + "/" + name + ".settings" without ever writing it; the series gets its
    // name only when the file gives both resolutions and all four domain limits.
    RMapLayerSeries(const QString& baseDir, const QString& name, const QString& installDir, InstType instType);

    // Back to an invalid series; installDir is kept.
    void init();

    QELMapDomain mapDomain() const;
    // Whether the domain lies inside the series domain.
    bool covers(const QELMapDomain& domain) const;

    // Signed tile numbers from 1 covering the map, negative where drawn 360 degrees west; empty for
    // a one-file series.
    QList<int> tileList(const RGeographicMap* map) const;
    QList<int> tileList(const QELMapDomain* domain) const;
    // The entries whose tile folder is missing, in order and with their signs; an installed
    // series never misses tiles.
    QList<int> getDownloadTileList(const QList<int>& tiles) const;
    int getDownloadTileCount(const QList<int>& tiles) const;
    // (remote archive, local archive) per missing entry; a tile listed with both signs gives two.
    QList<QPair<QString, QString>> getDownloadTilePairList(const QList<int>& tiles, const QString& remoteBase) const;

    // The layer names a set shows by default: only ocean bathymetry and land topography have any.
    QStringList defaultLayers(const RMapLayerSet* set, const RGeographicMap* map) const;

    // Also the series folder's name.
    QString name;
    // The folder holding the series folders, ending in "/".
    QString baseDir;
    // The program's installed "coast/" folder.
    QString installDir;
    Type type = SingleFile;
    InstType instType = Installed;
    // Degrees.
    double lonRes = QEL::missDOUBLE;
    double latRes = QEL::missDOUBLE;
    double westLon = QEL::missDOUBLE;
    double eastLon = QEL::missDOUBLE;
    double southLat = QEL::missDOUBLE;
    double northLat = QEL::missDOUBLE;
    double tileWidth = QEL::missDOUBLE;
    double tileHeight = QEL::missDOUBLE;
    QString comment;

private:
    QList<int> tileList(double west, double east, double south, double north) const;
};
