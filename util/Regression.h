#pragma once

#include <vector>

// Straight-line regression, local linear estimation, least-squares polynomials and planes, and the
// correlation scales of gridding. Missing values are QEL::missDOUBLE unless an argument says otherwise.

// Weighted straight-line fit y = slope * x + intercept with weights 1/sigma^2 over the points whose
// x and y are present. Returns the number of points used; 0 when n <= 1 or the fit is singular
// (the outputs are then 0). r is 0 when x or y does not vary.
int linreg(int n, const double* x, const double* y, const double* sigma, double& xMean, double& yMean, double& slope,
           double& intercept, double& slopeVar, double& interceptVar, double& sxTerm, double& r, double& rms,
           double& chi2);
// The same with every sigma 1.
int linreg(int n, const double* x, const double* y, double& xMean, double& yMean, double& slope, double& intercept,
           double& slopeVar, double& interceptVar, double& sxTerm, double& r, double& rms, double& chi2);

// Local linear regression at m targets. Estimates without a value are missing, their spreads
// -missing; firstInside and lastInside are the first target at or above xMin and the last at or
// below xMax (-1 and -2 when none ran). Returns 0 when the estimation ran, 1 when fewer than two
// distinct usable points exist.
int linest(int n, const double* x, const double* y, double missing, int m, const double* targets, double* estimates,
           double* spreads, double& xMin, double& xMax, int& firstInside, int& lastInside);

// The points of linest sorted once, for estimates at many single targets: estimate(t) is what
// linest gives with t as its only target.
class LocalLinearEstimator
{
public:
    LocalLinearEstimator(int n, const double* x, const double* y, double missing);
    // False with fewer than two distinct usable points.
    bool usable() const { return ready; }
    // The range of the usable points; only when usable.
    double xMin() const { return xs.front(); }
    double xMax() const { return xs.back(); }
    // Missing when there is none.
    double estimate(double t) const;

private:
    std::vector<double> xs, ys;
    double miss;
    bool ready = false;
};

// Least-squares polynomial of the given order (order + 1 coefficients, the constant first), points
// with a missing x or y skipped, weights 1/sigma^2 when sigma is given. False when there are too
// few distinct points; the coefficients are then unchanged.
bool polyFit(int order, double* coefficients, int n, const double* x, const double* y, const double* sigma);
double polyVal(int order, const double* coefficients, double x);
// A root by Newton's method from x0; missing when no root is reached within 100 steps or the
// derivative vanishes.
double polyZero(int order, const double* coefficients, double x0);

// Least-squares plane z = a * x + b * y + c; a (or b) stays 0 when x (or y) does not vary. False
// when the system is singular: a and b are then 0 and c the mean of z.
bool planeFit(int n, const double* x, const double* y, const double* z, double& a, double& b, double& c);

// Correlation length scales, in grid cells of the nx by ny grid over x0..x1 and y0..y1, from the
// spacing of the data. The random sample is the same on every call. No usable point gives 0.1.
void autoLengthScales(int n, const double* x, const double* y, const double* z, double x0, double x1, double nx,
                      double y0, double y1, double ny, double& lx, double& ly);
// Gaussian covariance of two positions.
double covariance(double xa, double xb, double ya, double yb, double variance, double lx, double ly);
