#pragma once

#include <QList>

// Tolerant comparison, axis ranges, binning, searching, index sorting and interpolation.
// Arrays are plain arrays with an explicit count; "missing" is the caller's missing value.

// Smallest denominator of relative comparisons of doubles, and its single-precision twin.
constexpr double XEPS = 2.3e-16;
constexpr float xeps = 1.2e-7f;
// Step, inverse step and end of the tabulated exp(-a) that weights moving averages.
constexpr double EXPARGINC = 0.1;
constexpr double EXPARGIINC = 10;
constexpr double EXPMAXARG = 20;

// True when a or b is not finite or they differ by more than tolerance relative to the larger.
bool isDifferent(double a, double b, double tolerance);
// Widens a range whose ends are equal within 1e-9; true when it widened.
bool validateRange(double& lo, double& hi);
// Axis limits rounded outward to the minor spacing, the first major tick and both spacings;
// a descending range gives negative spacings.
void autoScale(double lo, double hi, double& first, double& last, double& firstMajor, double& minor, double& major);
// The number of values start, start + step, ... up to end: (end - start) / step + 1 truncated toward
// zero; -1 when that is not finite or lies outside the 32-bit int range. 0 or less means no value.
int rangeValueCount(double start, double step, double end);
// value when lo <= value <= hi (or NaN), else fallback.
double boundedValue(double value, double lo, double hi, double fallback);
int boundedValue(int value, int lo, int hi, int fallback);
short boundedValue(short value, short lo, short hi, short fallback);
// Every v becomes (v - origin) * factor + offset.
void convertListValues(QList<double>* list, double factor, double offset, double origin);
// Remainder with the sign of a; 0 when a or b is 0.
double FORTRAN_mod(double a, double b);
// The value truncated toward zero when it is finite and inside the 32-bit signed range, else
// invalid: converting anything else to int is undefined.
int truncatedInt(double value, int invalid);

// Interval of a monotone array of n >= 2 edges that holds x; -1 outside or for NaN.
int findBin(const double* edges, int n, double x);
// First index whose value equals target within tolerancePercent per cent; QEL::missINT32 when none.
int findIndex(const double* values, int n, double target, double tolerancePercent);
// Counts of bins equal-width bins over lo..hi (hi falls into the last one); firstUsed and
// lastUsed are the outermost bins with a count, -1 when all are empty.
void doBinCounting(const double* values, int n, double lo, double hi, int bins, double* centres, double* counts,
                   int& firstUsed, int& lastUsed);
// index receives the permutation of 0..n-1 that orders values ascending; equal values keep their order
// (the sort is stable) and NaN comes last.
void indexx(int n, const double* values, int* index);
// Minimum, maximum and count of the values that differ from missing.
int mimaex(int n, const int* values, int missing, int& min, int& max);
int mimaex(int n, const float* values, float missing, float& min, float& max);
int mimaex(int n, const double* values, double missing, double& min, double& max);
// As mimaex, with the first indexes of the extremes and the mean step between counted values.
int myMinMax(int n, const double* values, double missing, double& meanStep, int& minIndex, double& min, int& maxIndex,
             double& max);
// Index of the point nearest to (x, y) in scaled distance; -1 when n <= 0 or a scale is 0.
int nearestPoint(double x, double y, const double* xs, const double* ys, int n, double xScale, double yScale);
int nearestPoint(double x, double y, const float* xs, const float* ys, int n, double xScale, double yScale);

// Linear interpolation at x in the first usable segment of the table; missing when none.
double interpolatedValue(int n, const double* xs, const double* ys, double missing, double x);
void interpolate(int n, const double* xs, const double* ys, double missing, int m, const double* targets,
                 double* results);
// Exponentially weighted means at m targets over the given widths; returns how many got a value.
// Point j weighs exp(-3 |target - x_j| / width) (tabulated) while that exponent is below EXPMAXARG;
// a width that is not positive reaches no point. Where the xs never descend (missing ones first,
// as -1e10 sorts), each target visits only the points inside its cut-off.
int movingAverage(int n, const double* xs, const double* ys, double missing, int m, const double* targets,
                  double* results, const double* widths);
// n >= 6 nodes with geometrically growing spacings; nodes 2 and n-3 lie on lo and hi.
void setup1DGrid(double* nodes, int n, double lo, double hi, double factor);
