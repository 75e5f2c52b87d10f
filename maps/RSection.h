#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QUrl>
#include <QVector>

#include <vector>

class QPainter;
class QWidget;
class RDataWindow;
class RMainWindowServices;
class RMapWindow;
class RNcElevationFile;
class RPostscript;
class RValidStatSet;

// Depth (m) of the lower edge of every bathymetry polygon.
constexpr double OceanDepthMax = 20000.0;

// A section across the map: a spine of nodes in longitude and latitude with a band around it.
// The map window's valid stations inside the band are the section's stations, each with its
// coordinate along the section (distance, longitude, latitude or time), held in coordinate order;
// the coordinate becomes the collection's derived variable 200000 while the section is implemented.
class RSection
{
public:
    enum CoordinateKind { Distance = 0, Longitude = 1, Latitude = 2, Time = 3 };

    // Km per width unit.
    static constexpr double secWidthCnvFac = 2500.0;
    static constexpr int dfltCoordinate = 0;
    static constexpr int dfltBathymetryColor = 17;
    static constexpr double dfltWidth = 0.08;
    static const char* const dfltBathymetryName;
    // Points of the densified spine.
    static constexpr int maxDetailedPoints = 50000;

    explicit RSection(RMapWindow* mapWindow = nullptr);
    RSection(const RSection&) = delete;
    RSection& operator=(const RSection&) = delete;
    ~RSection();

    // Undone, then everything back to the values of a new section (width 100).
    void clear();
    // A change of kind, bathymetry or width undoes the implementation; any change marks it modified.
    void setProperties(const QString& filePath, const QString& name, int coordinateKind, const QString& bathymetryName,
                       int bathymetryColor, double width);
    void properties(QString& filePath, QString& name, int& coordinateKind, QString& bathymetryName,
                    int& bathymetryColor, double& width) const;
    void setDefaultProperties();
    // About 15 cm of the map's plot size on the ground, in width units.
    double defaultWidth() const;
    // The file's path; without one the collection's views directory + name (or the collection's
    // name) + ".sec", the name part made safe so that it never adds directories.
    QString filePath() const;
    void inheritFrom(RSection* other, RMapWindow* mapWindow);
    // The owner's main window; null without owner.
    RMainWindowServices* appWin() const;
    // The owning map window: the one given, else the one of the valid stations.
    RMapWindow* owner() const;

    // Nothing for n < 2; nodes within 1.2e-7 degrees of the previous kept one are dropped.
    void defineSection(const double* lon, const double* lat, int n);
    // The nodes as they are (a view document restoring its section); not modified.
    void setSpine(int n, const double* lon, const double* lat);
    QList<QPointF> getSpineNodes() const;
    // Fits the longitudes to the map's domain; the number of nodes inside it.
    int adjustCoordinates();
    // The spine densified in projected coordinates, with the distance (km) and longitude of every
    // point; the point count (at most max).
    int detailedSpine(double* x, double* y, double* distance, double* lon, int max);

    bool implement();
    bool unImplement();
    // The band can be drawn: defined, with its outline built for the map, also while no station
    // lies in it (the user sees where the section runs).
    bool hasBand() const { return defined && polygonCount >= 3; }
    // The band of full width widthKm around the spine in projected coordinates; 2 n + 1.
    int constructPolygon(double widthKm, double* x, double* y);
    bool createSectionCoordinateVar(double min, double max, bool reversed);
    bool deleteSectionCoordinateVar();
    // The station's coordinate along the section; -1e10 for a negative id, an empty section or a
    // station outside it.
    double coordinateValue(int stationId) const;
    bool getCoordinateRange(double& min, double& max) const;
    // The ids of the section's stations in section order; -1 for a position outside the set.
    QVector<int> stationIDs(const RValidStatSet* set) const;
    // Replaces the section's stations (positions in the valid stations, ascending coordinate).
    void setStations(const QVector<int>& indexes, const QVector<double>& values);

    void constructBathymetry(int n, double* x, double* y, const double* distance, const double* lon);
    void constructBathymetry(RNcElevationFile* file);
    QList<QPointF> bathymetryPolygon() const;
    void drawBathymetry(QPainter* painter, RPostscript* ps, RDataWindow* window);
    void drawPolygon(QPainter* painter, RPostscript* ps, const double* x = nullptr, const double* y = nullptr,
                     int n = 0);
    static QString bathymetryNameFromType(int type);
    // "(none)" and the default stay; ".nc" added without suffix; relative names put below baseDir.
    static void validateBathymetryName(QString& name, const QString& baseDir);

    // False when nothing was read as a section; the section is not cleared first.
    bool read(const QString& path);
    // Through a temporary file renamed over the target; false when not defined or not written,
    // failure (when given) then telling why.
    bool write(const QString& path, QString* failure = nullptr) const;
    // With askName the installed window's save dialog asks for the name first; the parent and the
    // places are the window's own. A file that cannot be written is said in a warning.
    void save(const QString& path, QWidget* parent, QList<QUrl>* places, bool askName);

    RMapWindow* mapWindow = nullptr;
    QString storedFilePath;
    QString name;
    int coordinateKind = Distance;
    double width = 100;
    QString bathymetryName;
    int bathymetryColor = 0;
    bool defined = false;
    bool implemented = false;
    bool modified = false;
    int nodeCount = 0;
    std::vector<double> nodeLon;
    std::vector<double> nodeLat;
    int sampleTotal = 0;
    // Ordered by ascending coordinate; coordinateValues[k] belongs to stationIndexes[k].
    QVector<int> stationIndexes;
    QVector<double> coordinateValues;
    double coordMin = 0;
    double coordMax = 0;
    int polygonCount = 0;
    std::vector<double> polygonX;
    std::vector<double> polygonY;
    int bathyCount = 0;
    std::vector<double> bathyX;
    std::vector<double> bathyY;
    // The valid stations of the owning map window (not owned); the section's stations are positions in it.
    const RValidStatSet* validStations = nullptr;

private:
    // Adds the nodes, dropping near repeats; the kept count.
    static int keepDistinctNodes(const double* lon, const double* lat, int n, std::vector<double>& outLon,
                                 std::vector<double>& outLat);
    void allocatePolygon();
    bool wideDomain(double& west, double& east, double& south, double& north) const;
    void closeBathymetry();
    bool gobBathymetry(const QString& path);
    void rebuildStationIndex();

    // Station id to entry of the section's stations.
    QHash<int, int> entryOfStation;
};
