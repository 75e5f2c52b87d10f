#pragma once

#include "util/QEL.h"
#include <QRect>
#include <QString>

#include <vector>

class QBitArray;
class QPainter;
class RColorScale;
class RPostscript;
class RWindow;

// Pairs (x, y) counted into a grid of equal cells with the statistics of both coordinates and of
// their joint distribution. Values are binned in window coordinates; means, deviations and the
// user domain are in user coordinates (through the window's projector). Users read the members.
class RHistogram2D
{
public:
    RHistogram2D() = default;
    RHistogram2D(int nx, double x0, double x1, int ny, double y0, double y1, int n, const double* x,
                 const double* y, const QString& xLabel, const QString& yLabel, const QBitArray* mask = nullptr);

    // Pair i is used when neither coordinate is missing (or not finite) and, with a mask, bit i is
    // set. Nothing happens for nx or ny below 1.
    void setup(int nx, double x0, double x1, int ny, double y0, double y1, int n, const double* x, const double* y,
               const QString& xLabel, const QString& yLabel, const QBitArray* mask = nullptr);
    void init();

    int countsMinMax(double& min, double& max) const;
    void userDomain(double& xMin, double& xMax, double& yMin, double& yMax) const;

    // Cells coloured by count (empty ones unpainted), axes or map frame and a colour bar "Count".
    // Returns the drawing's pixel rectangle, null without counts.
    QRect draw(QPainter* painter, RPostscript* ps, double xLength, double xOffset, double yLength, double yOffset,
               double fontSizeFactor, const RColorScale* colorScale);
    // Writes every cell as a station of the spreadsheet format; false when the file was not written.
    bool exportToSpreadsheet(const QString& path) const;
    // Fills empty interior cells between positive neighbours with their mean; returns how many.
    int fillIsolatedZeros();

    QString xLabel;
    QString yLabel;
    int nx = 0;
    int ny = 0;
    double xStart = 0;
    double xWidth = 0;
    double yStart = 0;
    double yWidth = 0;
    // Cell (i, j) at i + j * nx.
    std::vector<double> counts;
    double xMin = QEL::missDOUBLE;
    double xMax = 1e10;
    double yMin = QEL::missDOUBLE;
    double yMax = 1e10;
    int pointCount = 0;
    double intercept = QEL::missDOUBLE;
    double slope = QEL::missDOUBLE;
    double correlation = QEL::missDOUBLE;
    double rmsResidual = QEL::missDOUBLE;
    double xMean = QEL::missDOUBLE;
    double xStdDev = 1e10;
    double yMean = QEL::missDOUBLE;
    double yStdDev = 1e10;
    // Borrowed; may be null.
    RWindow* window = nullptr;
    QRect psBoundingBox;
};
