#pragma once

#include <QString>

#include <memory>

// Weighted averages at positions in three dimensions (longitude, latitude and depth or pressure)
// from scattered samples: Gaussian weights in scaled coordinates over density-following axes,
// searched through a 12 x 12 x 12 tile index without margin, the search widened twice when too
// few samples are near. The filler allocates the set, stores the samples, the domain and
// pointCount3D, and generates the grid; estimates are then asked position by position or for
// every node. -1e10 marks a position without estimate (its sdv and normDist are then 1e10).
class RField3D
{
public:
    static constexpr int labelLength = 120;
    static constexpr int tilesPerAxis = 12;

    RField3D();
    ~RField3D();
    RField3D(const RField3D&) = delete;
    RField3D& operator=(const RField3D&) = delete;

    // Empty labels, no arrays, counts zero; frees nothing.
    void init();
    // Frees every array and returns to the empty state (labels included).
    void freeSet();
    // Node arrays of the three axes (counts below 1 become 1), n points (valid, weight and error 1)
    // and the whole-grid results; false, and the set empty, when anything fails to allocate.
    bool allocateSet(int nx, int ny, int nz, int n);
    // Density-following nodes over each axis's domain with scale lengths from the per cent values,
    // scaled coordinates and the tile index; false when the tiles cannot be allocated.
    bool generateGrid(double sxPercent, double syPercent, double szPercent);
    void scaleTransformation();
    // Places every point whose scaled coordinates lie within the outer nodes on all three axes. The
    // estimates read a copy of the valid samples made here, so changed samples need a new sort.
    void sortDataPoints();
    // The weighted average at a scaled position, the scale lengths times the factors; sdv is the
    // standard deviation of the contributing values (a single sample's own error), normDist their
    // mean squared distance in scale lengths, count how many contributed.
    double estimateValueT(float xt, float yt, float zt, double sxFactor, double syFactor, double szFactor, double* sdv,
                          double* normDist, int* count) const;
    // The same at a position; a Z outside zMin..zMax is not estimated.
    double estimateValue(double x, double y, double z, double sxFactor, double syFactor, double szFactor, double* sdv,
                         double* normDist, int* count) const;
    // Every node, Z outermost, into estimate3D, sdv3D and normDist3D.
    void estimateField();
    // The whole-grid results as a spreadsheet text file, one station per X/Y node (depth negated,
    // the normalised distance in the error column); false when it could not be written.
    bool writeFieldQEL(const char* path, const char* cruise, const char* date) const;

    // Labels are held to labelLength bytes of their local 8-bit form, cut at a character boundary.
    void setValueLabel(const QString& label);
    void setZLabel(const QString& label);

    char valueLabel[labelLength + 1];
    // Kept for the filler; nothing here reads them.
    char xLabel3D[labelLength + 1];
    char yLabel3D[labelLength + 1];
    char zLabel3D[labelLength + 1];
    int pointCount3D;
    int tiledPointCount3D;
    int capacity3D;
    double* xData;
    double* yData;
    double* zData;
    float* xt;
    float* yt;
    float* zt;
    double* value3D;
    double* error3D;
    double* weight3D;
    unsigned char* valid; // 1: the point takes part
    double xMin;
    double xMax;
    double yMin;
    double yMax;
    double zMin;
    double zMax;
    int nx;
    double* xNodes;
    float* xNodesT;
    int ny;
    double* yNodes;
    float* yNodesT;
    int nz;
    double* zNodes;
    float* zNodesT;
    double* xScale;
    double xScaleRef;
    double xScaleRefInv;
    double xScaleLargest;
    double* yScale;
    double yScaleRef;
    double yScaleRefInv;
    double yScaleLargest;
    double* zScale;
    double zScaleRef;
    double zScaleRefInv;
    double zScaleLargest;
    double* estimate3D; // ix + nx * (iy + ny * iz)
    double* sdv3D;
    double* normDist3D;
    double* weightTable; // exp(-0.1 k), k = 0..200
    int tileNx3D;
    int tileNy3D;
    int tileNz3D;
    double tileX0;
    double tileDx;
    double tileDxInv;
    double tileY0;
    double tileDy;
    double tileDyInv;
    double tileZ0;
    double tileDz;
    double tileDzInv;
    int* tilePoints;
    int* tileFirst; // -1 for an empty tile
    int* tileCount; // tile ix + 12 iy + 144 iz

private:
    int usedPoints() const;
    void freeTiles();

    // The valid samples copied in tile order, read one after another by the estimates.
    struct PackedSamples;
    std::unique_ptr<PackedSamples> packed;
};
