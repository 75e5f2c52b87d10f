#pragma once

// B-spline curves over clamped knot vectors, used to smooth polylines (degree 3).

// m >= 2 points (xs, ys) of the curve with the controlCount control points (px, py), at evenly
// spaced parameters from 0 to 1 on a clamped uniform knot vector with unit weights. Nothing is
// written unless controlCount > degree >= 0 and m >= 2.
void NURBSCurveEvalPoints(double* xs, double* ys, int m, const double* px, const double* py, int controlCount,
                          int degree);
// Knot span holding u; n is the index of the last control point.
int NURBSFindSpan(double u, const double* knots, int n, int degree);
// The degree + 1 basis functions that do not vanish on the span.
void NURBSBasisFuns(double u, const double* knots, double* basis, int span, int degree);
// The curve point at u, each control point with its own weight; n is the index of the last control point.
void NURBSCurveEvalPoint(double& x, double& y, double u, const double* knots, const double* px, const double* py,
                         const double* weights, int n, int degree);
