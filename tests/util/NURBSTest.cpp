/*
 * Checks NURBS evaluation against results known by other means: Bernstein sums, symmetry, bounds
 * and hand-set knot spans. The first two tests call the function that fills whole coordinate
 * arrays. The last goes below it, feeding the span found for a parameter into the basis functions,
 * then evaluates single rational points with explicit knots and weights.
 */
#include "util/NURBS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(NURBS, BezierCurvesWhenControlCountIsDegreePlusOne)
{
    const double px[] = {0, 1, 3, 4}, py[] = {0, 2, 2, 0};
    // Each degree uses just the first degree + 1 control points, so there are no interior knots
    // and the curve is one Bezier segment.
    for (int degree : {1, 2, 3}) {
        const int count = degree + 1;
        const int m = 9;
        std::vector<double> xs(m), ys(m);
        NURBSCurveEvalPoints(xs.data(), ys.data(), m, px, py, count, degree);
        for (int i = 0; i < m; ++i) {
            const double t = double(i) / (m - 1);
            double bx = 0, by = 0;
            for (int k = 0; k <= degree; ++k) {
                // Bernstein polynomials
                const double binom = std::tgamma(degree + 1) / (std::tgamma(k + 1) * std::tgamma(degree - k + 1));
                // pow(0, 0) is 1, so the end parameters need no special case: at t = 0 only k = 0
                // contributes.
                const double b = binom * std::pow(t, k) * std::pow(1 - t, degree - k);
                bx += b * px[k];
                by += b * py[k];
            }
            EXPECT_NEAR(xs[i], bx, 1e-12) << degree << " " << t;
            EXPECT_NEAR(ys[i], by, 1e-12) << degree << " " << t;
        }
        EXPECT_EQ(xs.front(), px[0]);
        EXPECT_EQ(xs.back(), px[degree]);
        EXPECT_EQ(ys.back(), py[degree]);
    }
}

TEST(NURBS, SmoothedPolylineKeepsItsEndsAndStaysInTheHull)
{
    const double px[] = {0, 1, 2, 3, 4, 5, 6}, py[] = {0, 1, 0, 1, 0, 1, 0};
    const int m = 61;
    std::vector<double> xs(m), ys(m);
    NURBSCurveEvalPoints(xs.data(), ys.data(), m, px, py, 7, 3);
    EXPECT_DOUBLE_EQ(xs.front(), 0);
    EXPECT_DOUBLE_EQ(ys.front(), 0);
    EXPECT_DOUBLE_EQ(xs.back(), 6);
    EXPECT_DOUBLE_EQ(ys.back(), 0);
    for (int i = 0; i < m; ++i) {
        EXPECT_GE(ys[i], 0);
        EXPECT_LE(ys[i], 1);
        if (i > 0) {
            EXPECT_GT(xs[i], xs[i - 1]); // evenly spaced control x give a monotone curve
        }
    }
    // Symmetric control polygon: a symmetric curve.
    for (int i = 0; i < m; ++i)
        EXPECT_NEAR(ys[i], ys[m - 1 - i], 1e-12);

    // Too few control points for the degree: nothing written.
    std::vector<double> untouched(m, -7);
    // Degree 3 needs at least four control points and gets three, so the -7 filler must survive.
    NURBSCurveEvalPoints(untouched.data(), untouched.data(), m, px, py, 3, 3);
    EXPECT_EQ(untouched.front(), -7);
}

TEST(NURBS, SpansAndBasisFunctions)
{
    const double knots[] = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}; // 7 control points, degree 3
    struct
    {
        double u;
        int span;
    } cases[] = {{0, 3}, {0.1, 3}, {0.25, 4}, {0.6, 5}, {0.75, 6}, {0.99, 6}, {1, 6}};
    for (const auto& c : cases) {
        // The third argument is the index of the last control point, 6, not the count 7. At u = 1
        // the span stays 6, the last one with any width.
        EXPECT_EQ(NURBSFindSpan(c.u, knots, 6, 3), c.span) << c.u;
        double basis[4];
        NURBSBasisFuns(c.u, knots, basis, c.span, 3);
        double sum = 0;
        for (double b : basis) {
            EXPECT_GE(b, -1e-15);
            sum += b;
        }
        EXPECT_NEAR(sum, 1, 1e-12) << c.u;
    }
    // A heavier weight pulls the curve towards its control point.
    const double px[] = {0, 1, 2, 3, 4, 5, 6}, py[] = {0, 0, 0, 1, 0, 0, 0};
    const double even[] = {1, 1, 1, 1, 1, 1, 1}, heavy[] = {1, 1, 1, 5, 1, 1, 1};
    double x1, y1, x2, y2;
    NURBSCurveEvalPoint(x1, y1, 0.5, knots, px, py, even, 6, 3);
    // At u = 0.5 the basis values are 1/6, 2/3 and 1/6, so y is 2/3 with even weights and (5 *
    // 2/3) / (11/3) = 10/11 with the heavy one.
    NURBSCurveEvalPoint(x2, y2, 0.5, knots, px, py, heavy, 6, 3);
    EXPECT_NEAR(x1, 3, 1e-12);
    EXPECT_NEAR(x2, 3, 1e-12);
    EXPECT_GT(y2, y1);
    EXPECT_LT(y2, 1);
}
