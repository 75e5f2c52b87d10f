/*
 * Factors, inverts and solves dense linear systems and multiplies matrices; each algorithm is one
 * template behind thin double and float entry points. Factoring comes first and works in place:
 * the Cholesky factor and its diagonal feed the inversion, while the LU factor and its row
 * exchanges feed the solver, which leaves them unchanged, so one factoring serves many right-hand
 * sides. The second step must not follow a factoring that returned false.
 */
#include "util/LinearAlgebra.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Subtracts products of factor entries already stored below the diagonal. With A = [4 2; 2 5],
// p[0] is 2, the lower entry is 2 / 2 = 1 and p[1] is sqrt(5 - 1 * 1) = 2.
template<typename T> bool choleskyDcmp(int n, T* a, T* p)
{
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) {
            T s = a[i * n + j];
            for (int k = i - 1; k >= 0; --k)
                s -= a[i * n + k] * a[j * n + k];
            if (i == j) {
                // Written as a negation so that a NaN pivot is refused too.
                if (!(s > 0))
                    return false;
                p[i] = std::sqrt(s);
            } else {
                a[j * n + i] = s / p[i];
            }
        }
    }
    return true;
}

// The upper triangle receives the inverse column by column from the last, reading L from the
// lower triangle, which stays intact until the final copy.
template<typename T> void invertCholDcmp(int n, T* a, T* p)
{
    for (int i = 0; i < n; ++i)
        p[i] = T(1) / p[i];
    // Columns run from last to first because each entry needs inverse entries further right or
    // lower. For the factor of [4 2; 2 5] this yields 0.25, then -0.125, then 0.3125.
    for (int e = n - 1; e >= 0; --e) {
        T s = p[e];
        for (int k = e + 1; k < n; ++k)
            s -= a[k * n + e] * a[e * n + k];
        a[e * n + e] = s * p[e];
        for (int l = e - 1; l >= 0; --l) {
            T t = 0;
            for (int k = l + 1; k <= e; ++k)
                t += a[k * n + l] * a[k * n + e];
            // Below the diagonal the array still holds L, so inverse entries with k > e are read
            // from their mirror place in row e.
            for (int k = e + 1; k < n; ++k)
                t += a[k * n + l] * a[e * n + k];
            a[l * n + e] = -t * p[l];
        }
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            a[j * n + i] = a[i * n + j];
}

template<typename T> bool luDcmp(int n, T* a, int* index, T& d, T tiny)
{
    d = 1;
    if (n <= 0)
        return true;
    // Reciprocals of each row's largest entry, so that pivot candidates compare fairly between
    // rows of different magnitude.
    std::vector<T> scale(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        T big = 0;
        for (int j = 0; j < n; ++j)
            big = std::max(big, T(std::fabs(a[i * n + j])));
        if (big == 0)
            return false;
        scale[i] = T(1) / big;
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            T s = a[i * n + j];
            for (int k = 0; k < i; ++k)
                s -= a[i * n + k] * a[k * n + j];
            a[i * n + j] = s;
        }
        T big = 0;
        int pivot = j;
        for (int i = j; i < n; ++i) {
            T s = a[i * n + j];
            for (int k = 0; k < j; ++k)
                s -= a[i * n + k] * a[k * n + j];
            a[i * n + j] = s;
            const T weighted = scale[i] * std::fabs(s);
            // Ties go to the later row, so a column of zeros picks the last row and may count as
            // an exchange.
            if (weighted >= big) {
                big = weighted;
                pivot = i;
            }
        }
        if (pivot != j) {
            for (int k = 0; k < n; ++k)
                std::swap(a[pivot * n + k], a[j * n + k]);
            d = -d;
            // Row j is finished and its scale is not read again, so a one-way copy is enough.
            scale[pivot] = scale[j];
        }
        index[j] = pivot;
        if (a[j * n + j] == 0)
            a[j * n + j] = tiny;
        if (j != n - 1) {
            const T inv = T(1) / a[j * n + j];
            for (int i = j + 1; i < n; ++i)
                a[i * n + j] *= inv;
        }
    }
    return true;
}

// Rows before the first non-zero right-hand side entry contribute nothing, so they are skipped.
template<typename T> void luSolve(int n, const T* a, const int* index, T* b)
{
    int first = -1;
    for (int i = 0; i < n; ++i) {
        // Exchanges are replayed in the order they were made, during forward substitution; L's
        // diagonal is an implied 1, so nothing is divided here. For A = [0 2; 4 0] and b = (2, 4),
        // index is {1, 1}, b becomes (4, 2) and back substitution gives (1, 1).
        const int ip = index[i];
        T s = b[ip];
        b[ip] = b[i];
        if (first >= 0) {
            for (int k = first; k < i; ++k)
                s -= a[i * n + k] * b[k];
        } else if (s != 0) {
            first = i;
        }
        b[i] = s;
    }
    for (int i = n - 1; i >= 0; --i) {
        T s = b[i];
        for (int k = i + 1; k < n; ++k)
            s -= a[i * n + k] * b[k];
        b[i] = s / a[i * n + i];
    }
}

template<typename T> void mmMultiply(int rows, int inner, const T* a, int columns, const T* b, T* c)
{
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            T s = 0;
            for (int k = 0; k < inner; ++k)
                s += a[i * inner + k] * b[k * columns + j];
            c[i * columns + j] = s;
        }
    }
}

template<typename T> void mvMultiply(int rows, int columns, const T* a, const T* x, T* y)
{
    for (int i = 0; i < rows; ++i) {
        T s = 0;
        for (int j = 0; j < columns; ++j)
            s += a[i * columns + j] * x[j];
        y[i] = s;
    }
}

} // namespace

bool LACholeskyDcmp(int n, double* a, double* p)
{
    return choleskyDcmp(n, a, p);
}
bool LACholeskyDcmpF(int n, float* a, float* p)
{
    return choleskyDcmp(n, a, p);
}
void LAInvertCholDcmp(int n, double* a, double* p)
{
    invertCholDcmp(n, a, p);
}
void LAInvertCholDcmpF(int n, float* a, float* p)
{
    invertCholDcmp(n, a, p);
}
bool LALUDcmp(int n, double* a, int* index, double& d)
{
    return luDcmp(n, a, index, d, 1e-20);
}
bool LALUDcmpF(int n, float* a, int* index, float& d)
{
    // The zero-pivot substitute is absolute, not relative to the matrix; its reciprocal, 1e20,
    // still fits a float.
    return luDcmp(n, a, index, d, 1e-20f);
}
void LALUSolve(int n, const double* lu, const int* index, double* b)
{
    luSolve(n, lu, index, b);
}
void LALUSolveF(int n, const float* lu, const int* index, float* b)
{
    luSolve(n, lu, index, b);
}

void LAMMMultiply(int rows, int inner, const double* a, int columns, const double* b, double* c)
{
    mmMultiply(rows, inner, a, columns, b, c);
}

void LAMMMultiplyF(int rows, int inner, const float* a, int columns, const float* b, float* c)
{
    mmMultiply(rows, inner, a, columns, b, c);
}

void LAMVMultiply(int rows, int columns, const double* a, const double* x, double* y)
{
    mvMultiply(rows, columns, a, x, y);
}

void LAMVMultiplyF(int rows, int columns, const float* a, const float* x, float* y)
{
    mvMultiply(rows, columns, a, x, y);
}
