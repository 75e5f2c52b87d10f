#pragma once

// e^x, the natural logarithm and a^b over arrays, four values at a time with glibc's vector functions
// (libmvec, within 4 units in the last place of the correctly rounded result) where the AVX2 builds run
// (util/VectorBuilds.h), with libm's functions elsewhere. The one-value forms give the bits that the array
// forms give for the same value, so that code working value by value and code working on arrays agree.
namespace vectorMath {
void exp(const double* x, double* out, int count);
void log(const double* x, double* out, int count);
void pow(const double* a, const double* b, double* out, int count);
double exp(double x);
double log(double x);
double pow(double a, double b);
// Whether the array forms use the vector functions.
bool vectorised();
} // namespace vectorMath
