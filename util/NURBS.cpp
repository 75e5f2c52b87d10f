/*
 * Evaluates points on weighted B-spline curves. For each parameter value it finds the knot
 * interval, computes the degree + 1 basis values that can be non-zero there, and blends the
 * matching control points. The multi-point entry builds its own knots and equal weights and
 * samples the curve evenly in the parameter from end to end.
 */
#include "util/NURBS.h"

#include <cstddef>
#include <vector>

namespace {

// Curves of degree up to this size their scratch on the stack.
constexpr int stackOrder = 16;

} // namespace

// Bisects for the span with knots[span] <= u < knots[span + 1]; n is the last control point's
// index, and values outside the range get the first or last span. With knots 0 0 0 1/3 2/3 1 1 1,
// degree 2 and n = 4, u = 0.5 gives 3 and u = 1 gives 4.
int NURBSFindSpan(double u, const double* knots, int n, int degree)
{
    if (u >= knots[n + 1])
        return n;
    if (u <= knots[degree])
        return degree;
    int low = degree, high = n + 1;
    int mid = (low + high) / 2;
    while (u < knots[mid] || u >= knots[mid + 1]) {
        if (u < knots[mid])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

// Raises the degree one step per pass in place, with saved carrying the share owed to the next
// entry. In that example u = 0.5 goes from (1) to (0.5, 0.5) to (0.125, 0.75, 0.125).
void NURBSBasisFuns(double u, const double* knots, double* basis, int span, int degree)
{
    double leftStack[stackOrder + 1], rightStack[stackOrder + 1];
    std::vector<double> heap;
    double* left = leftStack;
    double* right = rightStack;
    if (degree + 1 > stackOrder) {
        heap.resize(2 * static_cast<size_t>(degree + 1));
        left = heap.data();
        right = heap.data() + degree + 1;
    }
    basis[0] = 1;
    for (int j = 1; j <= degree; ++j) {
        left[j] = u - knots[span + 1 - j];
        right[j] = knots[span + j] - u;
        double saved = 0;
        for (int r = 0; r < j; ++r) {
            const double temp = basis[r] / (right[r + 1] + left[j - r]);
            basis[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        basis[j] = saved;
    }
}

void NURBSCurveEvalPoint(double& x, double& y, double u, const double* knots, const double* px, const double* py,
                         const double* weights, int n, int degree)
{
    double basisStack[stackOrder + 1];
    std::vector<double> heap;
    double* basis = basisStack;
    if (degree + 1 > stackOrder) {
        heap.resize(static_cast<size_t>(degree + 1));
        basis = heap.data();
    }
    const int span = NURBSFindSpan(u, knots, n, degree);
    NURBSBasisFuns(u, knots, basis, span, degree);
    double sx = 0, sy = 0, sw = 0;
    for (int i = 0; i <= degree; ++i) {
        const int k = span - degree + i;
        const double w = basis[i] * weights[k];
        sx += w * px[k];
        sy += w * py[k];
        sw += w;
    }
    // Dividing by the summed weights needs that sum to be non-zero.
    x = sx / sw;
    y = sy / sw;
}

void NURBSCurveEvalPoints(double* xs, double* ys, int m, const double* px, const double* py, int controlCount,
                          int degree)
{
    // One sample would divide by m - 1 = 0; the outputs stay untouched on this return.
    if (m < 2 || degree < 0 || controlCount <= degree)
        return;
    // Repeating the end knots degree + 1 times makes the curve start and end on the outer control
    // points.
    std::vector<double> knots(static_cast<size_t>(controlCount + degree + 1));
    const int inner = controlCount - degree;
    for (int k = 0; k <= degree; ++k) {
        knots[k] = 0;
        knots[controlCount + k] = 1;
    }
    for (int k = 1; k < inner; ++k)
        knots[degree + k] = double(k) / inner;
    const std::vector<double> weights(static_cast<size_t>(controlCount), 1.0);
    for (int i = 0; i < m; ++i)
        NURBSCurveEvalPoint(xs[i], ys[i], double(i) / (m - 1), knots.data(), px, py, weights.data(), controlCount - 1,
                            degree);
}
