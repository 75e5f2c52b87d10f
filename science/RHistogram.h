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

// A one-dimensional histogram of equal-width bins beside the count, mean, standard deviation,
// minimum and maximum of the values counted. Its users read the members directly. Bin k covers
// [start + k * binWidth, start + (k + 1) * binWidth); the width is negative for a descending range.
// -1e10 is missing whatever the caller's own missing value; NaN and infinities are skipped too.
class RHistogram
{
public:
    // Empty: no bins, nothing counted, no window.
    RHistogram() = default;
    RHistogram(int nBins, int n, const double* values, const QString& title, const QBitArray* mask = nullptr);
    RHistogram(int nBins, double lo, double hi, int n, const double* values, const QString& title,
               const QBitArray* mask = nullptr);
    RHistogram(double step, double lo, double hi, int n, const double* values, const QString& title,
               const QBitArray* mask = nullptr);
    RHistogram(double step, int n, const double* values, const QString& title, const QBitArray* mask = nullptr);

    // Bad arguments leave the previous contents. The mask, when given, admits value i only with bit i set.
    // Automatic ranges come from every usable value, masked or not.
    void setup(int nBins, int n, const double* values, const QString& title, const QBitArray* mask = nullptr);
    void setup(int nBins, double lo, double hi, int n, const double* values, const QString& title,
               const QBitArray* mask = nullptr);
    void setup(double step, double lo, double hi, int n, const double* values, const QString& title,
               const QBitArray* mask = nullptr);
    void setup(double step, int n, const double* values, const QString& title, const QBitArray* mask = nullptr);
    // Back to the empty state.
    void init();

    // The smallest and largest bin count; returns the number of bins. Without bins min is 1e10
    // and max -1e10.
    int countsMinMax(double& min, double& max) const;
    // Sum of the bin counts: the values that fell into a bin.
    double totalCount() const;

    // Draws the bars with axes into the plot rectangle (cm); painter, writer and colour scale may be
    // null. Returns the drawing's pixel rectangle, null for an empty histogram.
    QRect draw(QPainter* painter, RPostscript* ps, double xLength, double xOffset, double yLength, double yOffset,
               double fontSizeFactor, int lineColor, int fillColor, const RColorScale* colorScale);

    QString title;
    int count = 0;
    // -1e10 when nothing was counted.
    double mean = QEL::missDOUBLE;
    // 1e10 for fewer than two values.
    double standardDeviation = 1e10;
    double minimum = 1e10;
    double maximum = QEL::missDOUBLE;
    int binCount = 0;
    double start = 0;
    double binWidth = 0;
    // One whole-number count per bin; empty while the histogram is.
    std::vector<double> counts;
    // The window whose axis the histogram describes (borrowed, may be null) and that axis (0 X, 1 Y, 2 Z).
    RWindow* window = nullptr;
    int axis = 0;
    // Box of the last screen drawing in PostScript points; null until then.
    QRect psBoundingBox;
};

// Whether a value takes part in statistics: not the missing marker and finite.
inline bool isUsableValue(double v)
{
    return v != QEL::missDOUBLE && v - v == 0;
}
