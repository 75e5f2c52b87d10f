#pragma once

// Dense matrices in caller-owned row-major arrays: element (i, j) of a matrix with c columns is at
// i * c + j. Each routine has a single-precision twin with the suffix F and the same algorithm.

// Cholesky factor A = L * L^T of a symmetric positive-definite matrix. Only the upper triangle
// (diagonal included) is read; L's strict lower part lands in the lower triangle, its diagonal in p.
// False when a pivot is not positive (the arrays are then partly overwritten).
bool LACholeskyDcmp(int n, double* a, double* p);
bool LACholeskyDcmpF(int n, float* a, float* p);
// From the output of LACholeskyDcmp: a becomes the full symmetric inverse, p its reciprocals.
void LAInvertCholDcmp(int n, double* a, double* p);
void LAInvertCholDcmpF(int n, float* a, float* p);

// LU factor of a row permutation of a (Crout, scaled partial pivoting). index[j] is the row
// exchanged with row j; d is +1 or -1 for an even or odd number of exchanges. False when a row is
// all zero; a zero pivot is replaced by a tiny value.
bool LALUDcmp(int n, double* a, int* index, double& d);
bool LALUDcmpF(int n, float* a, int* index, float& d);
// b is replaced by the solution x of A * x = b, from the output of LALUDcmp.
void LALUSolve(int n, const double* lu, const int* index, double* b);
void LALUSolveF(int n, const float* lu, const int* index, float* b);

// c (rows x columns) = a (rows x inner) * b (inner x columns); c must not overlap a or b.
void LAMMMultiply(int rows, int inner, const double* a, int columns, const double* b, double* c);
void LAMMMultiplyF(int rows, int inner, const float* a, int columns, const float* b, float* c);
// y (rows) = a (rows x columns) * x (columns); y must not overlap a or x.
void LAMVMultiply(int rows, int columns, const double* a, const double* x, double* y);
void LAMVMultiplyF(int rows, int columns, const float* a, const float* x, float* y);
