#pragma once

#include <QRect>
#include <QString>

#include <vector>

class RWindow;

// A one-dimensional histogram of equal-width bins beside the count, mean, standard deviation,
// minimum and maximum of the values counted. Its users read the members directly. Bin k covers
// [start + k * binWidth, start + (k + 1) * binWidth); the width is negative for a descending range.
class RHistogram
{
public:
    // Empty: no bins, nothing counted, no window.
    RHistogram() = default;

    // The smallest and largest bin count; returns the number of bins. Without bins min is 1e10
    // and max -1e10.
    int countsMinMax(double& min, double& max) const;

    QString title;
    int count = 0;
    // -1e10 when nothing was counted.
    double mean = -1e10;
    // 1e10 for fewer than two values.
    double standardDeviation = 1e10;
    double minimum = 1e10;
    double maximum = -1e10;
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
