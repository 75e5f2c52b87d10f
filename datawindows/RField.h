#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class RProgress;
class RProjector;

// How grid nodes are placed along each axis: equidistant with one scale length per axis, or
// (any non-zero value) following the data density with one scale length per node.
enum GridType { EquidistantGrid = 0, AdaptiveGrid = 1 };

// The estimation method of a gridded field.
enum GriddingMode { QuickGridding = 0, WeightedAverageGridding = 1, DivaGridding = 2 };

// Places nodeCount nodes from min to max (max < min gives descending nodes), equally spaced in the
// cumulative density of the values, with per-node scale lengths from percent per cent of the range
// (densest part) up to six times that (sparsest). Returns the largest scale length.
double setupAxisGrid(const double* values, int n, double min, double max, double percent, double* nodes,
                     double* scales, int nodeCount);
// Scaled coordinate of v on such an axis: ref / scale per unit, extrapolated with the end scale
// lengths beyond the nodes.
float transformCoord(double v, int nodeCount, const double* nodes, const float* nodesT, const double* scales,
                     double ref);

// A two-dimensional gridding field: scattered points (X, Y, value Z, optional errors and arrow
// components), a grid over the X/Y domain with a scale length per node, scaled coordinates in which
// distances count in local scale lengths, a coarse tile index over the points, and the estimates.
// The arrays are public heap blocks owned by the field; -1e10 marks a missing value and, in
// estimate, a node without data (its sdv and normDist are then 1e10). Failed allocations leave the
// group of arrays concerned freed, never half allocated.
class RField
{
public:
    RField();
    RField(int n, QString xLabel, QString yLabel, QString zLabel, bool withXErr, bool withYErr, bool withZErr,
           bool withArrows);
    // Deep copy of labels, points, grid and tile index; decimal counts are not taken over.
    RField(const RField& other);
    RField& operator=(const RField&) = delete;
    ~RField();

    // Frees everything, restores the defaults and takes the labels; allocates n points when n > 0,
    // false for n <= 0 or a failed allocation.
    bool setup(int n, QString xLabel, QString yLabel, QString zLabel, bool withXErr, bool withYErr, bool withZErr,
               bool withArrows);
    // Point arrays for n points (pointCount 0, values missing, every point valid) and the weight table.
    bool allocateData(int n, bool withXErr, bool withYErr, bool withZErr, bool withArrows);
    // As setup, for loaders that write every point they count (coordinates, value, valid flag and
    // each optional array they asked for): point arrays with room for n points, and not more than
    // twice that, are kept from the last load, and no value is preset.
    bool setupForLoading(int n, QString xLabel, QString yLabel, QString zLabel, bool withXErr, bool withYErr,
                         bool withZErr, bool withArrows);
    // Node, scale-length and estimate arrays; estimates start as "no data".
    bool allocateGrid(int nx, int ny);
    // Tile arrays for tx * ty tiles and pointCount entries.
    bool allocateTiles(int tx, int ty);
    // Frees data and grid and restores every default except the labels.
    void clear();
    void clearData();
    void clearGrid();
    void clearTiles();
    // Every member except the labels to its default, freeing nothing: for a field without arrays.
    void init();
    // Drops points that are not valid or have no value, keeping the order; returns how many went.
    // The tile index is cleared when points go, since its indexes no longer fit.
    int packData();
    void setDecimalCounts(int x, int y, int z);
    // Threads of weighted-average gridding, clamped to 1..16 when used; 0 means idealThreadCount().
    void setThreadCount(int count) { threads = count; }
    int threadCount() const;

    // The grid over xMin..xMax and yMin..yMax with scale lengths in per cent of the ranges, node counts
    // of at least 2, scaled coordinates and tiles. Returns tiledPointCount; 0 without points, for an
    // empty or non-finite range or a non-positive scale length (grid untouched), or when the grid
    // cannot be allocated.
    int setupGrid(double xMin, double xMax, double sxPercent, double yMin, double yMax, double syPercent, int nx,
                  int ny, GridType type);
    // A grid shaped after ref: an axis kept from ref takes its nodes and scale lengths times the
    // factor, another one is placed anew over its range with percent times the factor.
    int setupGrid(const RField* ref, double sxFactor, double syFactor, bool keepRefY, double yMin, double yMax,
                  double syPercent, bool keepRefX, double xMin, double xMax, double sxPercent);
    // Scale references, scaled node coordinates and every point's xt, yt for the current grid.
    void transform();
    // Tiles over the scaled nodes with a margin of 2.5 scale lengths; sortDataPoints fills them.
    void initTiles(int tx, int ty);
    void sortDataPoints();

    // Index ix + nx * iy of the node nearest in X and in Y; QEL::missINT32 outside the nodes or with
    // fewer than 2 nodes on an axis.
    int nearestFieldIndex(double x, double y) const;
    // The nearest valid point with a value within maxDx and maxDy scale lengths, searched in the
    // position's tile and, when that holds no such point, in the ring around it; -1 when none.
    int findClosePoint(double x, double y, double maxDx, double maxDy) const;
    // Linear interpolation along grid column ix, or bilinear at (x, y), over the nodes with data;
    // -1e10 with 1000 for both out values outside the nodes or without data. Out pointers may be null.
    double valueAt(int ix, double y, float* normDist, float* sdv) const;
    double valueAt(double x, double y, float* normDist, float* sdv) const;

    // Grids the field; see the estimation source. Returns a positive count when nodes were estimated,
    // 0 on abort, for DIVA gridding and any other mode; estimated becomes (result != 0). Without tiled
    // points or grid nothing happens. progress may be null.
    int estimateField(GriddingMode mode, double sxFactor, double syFactor, RProgress* progress);
    // Weighted-average estimate at a scaled position, with the standard deviation of the contributing
    // values, their normalised distance and count; -1e10 (1e10, 1e10, 0) when no point contributes.
    double estimateValueT(float xt, float yt, double sxFactor, double syFactor, double& sdv, double& normDist,
                          int& count) const;
    // The same at an unscaled position of the current grid.
    double estimateValue(double x, double y, double sxFactor, double syFactor, double& sdv, double& normDist,
                         int& count) const;
    // Estimates every node of one grid row; returns nx.
    int estimateFieldByLine(int row, double sxFactor, double syFactor);
    // While a weighted-average gridding runs on several threads, each row is estimated by the one thread that
    // takes it first; true for the taker, and always outside such a gridding.
    bool takeRow(int row);
    // Estimates the rows that nobody has taken yet, from the last one down, for a thread done with its own;
    // stopped is asked after each row. Returns the nodes estimated.
    int estimateRemainingRows(double sxFactor, double syFactor, const std::function<bool()>& stopped);
    // Flags the valid points within the fractions of the domain whose value lies more than factor
    // interpolated standard deviations from the estimate; returns how many it flagged.
    int flagOutliers(double factor, double fxMin, double fxMax, double fyMin, double fyMax);
    // Weighted-average estimation and up to four flag passes, each followed by a new estimation
    // when it flagged points; five progress increments. Returns the number flagged.
    int flagOutliersLoop(double fxMin, double fxMax, double fyMin, double fyMax, double sxFactor, double syFactor,
                         RProgress* progress);

    // Gridding files of a base path (a path without extension): the points ".oai", the field ".oao"
    // (text) or ".oaob" (binary, host byte order), the grid ".oag" and the layout ".oal". The
    // writers return 0, or 1 when the file could not be written completely; a file they replace
    // stays as it was until its successor is complete. The unprojecting ones pass every position
    // through the projector first (a null projector converts nothing) and write -1 for the grid's
    // scale lengths, which tells readGrid to rebuild them.
    int writeData(const QString& base, int all);
    int writeUnprojectedData(const QString& base, RProjector* projector, int all);
    int writeField(const QString& base, int withNormDist, int binary);
    int writeUnprojectedField(const QString& base, RProjector* projector, int withNormDist, int binary);
    int writeGrid(const QString& base);
    int writeUnprojectedGrid(const QString& base, RProjector* projector);
    // A field never estimated writes, and keeps, scale-length ranges of 0.5 .. 1.
    int writeLayout(const QString& base, double xMin, double xMax, double xLength, double xOffset, double yMin,
                    double yMax, double yLength, double yOffset);
    // Why the last of these writes that failed could not write its file, in the user's words.
    const QString& writeFailure() const { return lastWriteFailure; }
    // Tab-separated dump of points and nodes at path, and of the tiles at path + "_tile_".
    void exportToSpreadsheet(const QString& path) const;
    // The points of ".oai" as a new set of points; the number read, 0 when none could be (the field
    // then stays as it was).
    int readData(const QString& base);
    // The readers return 0, or 1 for a missing, short, damaged or oversized file. readField and
    // readGrid leave no grid behind when they fail.
    int readField(const QString& base, int withNormDist, int binary);
    // Negative scale lengths rebuild both axes as equidistant nodes over xMin..xMax and yMin..yMax
    // (from readLayout) with scale lengths of 7.5 % of the ranges.
    int readGrid(const QString& base);
    // Labels and the X and Y domain from the first ten lines; 1 when a line is missing or a
    // number unreadable, the values read so far kept.
    int readLayout(const QString& base);
    // Points, layout and grid of a reference field, then its scaled coordinates and tiles: the
    // number of points, 0 when the points or the grid could not be read.
    int loadReferenceField(const QString& base);

    QString xLabel;
    QString yLabel;
    QString zLabel;
    int xDecimals;
    int yDecimals;
    int zDecimals;
    int capacity;
    int pointCount; // set by whoever fills the point arrays
    int tiledPointCount;
    double* xData;
    double* yData;
    double* zData;
    float* xErr;
    float* yErr;
    float* zErr;
    float* arrowU;
    float* arrowV;
    unsigned char* valid; // 1: the point takes part in estimation
    float* xt;
    float* yt;
    int gridType;
    double xMin;
    double xMax;
    double yMin;
    double yMax;
    int nx;
    double* xNodes;
    int ny;
    double* yNodes;
    float* xNodesT;
    float* yNodesT;
    bool estimated;
    double* estimate; // ix + nx * iy
    float* sdv;
    float* normDist;
    double* weightTable; // exp(-k * EXPARGINC), k = 0..200
    double* xScale;
    double xScaleRef;
    double xScaleRefInv;
    double xScaleMin;
    double xScaleMax;
    double* yScale;
    double yScaleRef;
    double yScaleRefInv;
    double yScaleMin;
    double yScaleMax;
    int tileNx;
    int tileNy;
    int* tilePoints;
    int* tileFirst; // -1 for an empty tile
    int* tileCount;
    double tileX0;
    double tileDx;
    double tileDxInv;
    double tileY0;
    double tileDy;
    double tileDyInv;

    static constexpr int weightTableSize = 201;

private:
    // Points the loops may visit: pointCount within the allocated capacity.
    int usedPoints() const;
    void resetMembers();
    // Every default except the labels and the point arrays with their allocated length.
    void resetCountsAndGrid();
    bool allocatePoints(int n, bool withXErr, bool withYErr, bool withZErr, bool withArrows, bool preset);
    // Places both axes and ends the set-up: scaled coordinates, tiles, grid type.
    int finishGrid(int type);
    int estimateQuick(RProgress* progress);
    int estimateWeightedAverage(double sxFactor, double syFactor, RProgress* progress);
    // The weighted average at a scaled position over the usable points of the tiles, taken in tile
    // order from either the tile index or the packed copy below.
    template<typename Points>
    double weightedAverage(const Points& points, float xt, float yt, double sxFactor, double syFactor, double& sdv,
                           double& normDist, int& count) const;

    // The usable points copied in tile order, so that the workers read them one after another; it
    // exists only while a weighted-average gridding runs, which owns it.
    struct PackedTiles;
    bool packUsablePoints(PackedTiles& tiles) const;
    const PackedTiles* packed = nullptr;
    // One flag per grid row while a gridding on several threads runs: a thread that the system runs slower
    // than the others leaves its last rows to those done with theirs.
    std::unique_ptr<std::atomic<bool>[]> rowTaken;

    // The text or binary field file and the grid file, with the nodes unprojected and, when
    // unprojected, the numbers in fixed notation (field) or the scale lengths -1 (grid).
    int writeFieldFile(const QString& base, RProjector* projector, bool unprojected, int withNormDist, int binary);
    int writeGridFile(const QString& base, RProjector* projector, bool unprojected);

    QString lastWriteFailure;
    int threads = 0;
    int tileEntries = 0; // length of tilePoints
    int allocated = 0; // length of the point arrays, at least capacity
};
