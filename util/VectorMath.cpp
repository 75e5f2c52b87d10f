#include "util/VectorMath.h"

#include "util/VectorBuilds.h"

#include <cmath>

#if defined(QUELARA_AVX2_BUILD) && defined(QUELARA_LIBMVEC)
#include <immintrin.h>

extern "C" {
__attribute__((target("avx2"))) __m256d _ZGVdN4v_exp(__m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4v_log(__m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4vv_pow(__m256d, __m256d);
}
#define QUELARA_VECTOR_MATH
#endif

namespace {

#ifdef QUELARA_VECTOR_MATH
using Unary = __m256d (*)(__m256d);

// The last count % 4 values go through one more call, the lanes past the end holding 1.
template<Unary function> __attribute__((target("avx2"))) void unaryAvx2(const double* x, double* out, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd(out + i, function(_mm256_loadu_pd(x + i)));
    if (i == count)
        return;
    double lanes[4] = {1, 1, 1, 1};
    for (int k = 0; i + k < count; ++k)
        lanes[k] = x[i + k];
    _mm256_storeu_pd(lanes, function(_mm256_loadu_pd(lanes)));
    for (int k = 0; i + k < count; ++k)
        out[i + k] = lanes[k];
}

template<Unary function> __attribute__((target("avx2"))) double unaryAvx2(double x)
{
    return _mm256_cvtsd_f64(function(_mm256_set1_pd(x)));
}

__attribute__((target("avx2"))) void powAvx2(const double* a, const double* b, double* out, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd(out + i, _ZGVdN4vv_pow(_mm256_loadu_pd(a + i), _mm256_loadu_pd(b + i)));
    if (i == count)
        return;
    double bases[4] = {1, 1, 1, 1};
    double exponents[4] = {1, 1, 1, 1};
    for (int k = 0; i + k < count; ++k) {
        bases[k] = a[i + k];
        exponents[k] = b[i + k];
    }
    _mm256_storeu_pd(bases, _ZGVdN4vv_pow(_mm256_loadu_pd(bases), _mm256_loadu_pd(exponents)));
    for (int k = 0; i + k < count; ++k)
        out[i + k] = bases[k];
}

__attribute__((target("avx2"))) double powAvx2(double a, double b)
{
    return _mm256_cvtsd_f64(_ZGVdN4vv_pow(_mm256_set1_pd(a), _mm256_set1_pd(b)));
}
#endif

} // namespace

namespace vectorMath {

bool vectorised()
{
#ifdef QUELARA_VECTOR_MATH
    return vectorBuilds::avx2();
#else
    return false;
#endif
}

void exp(const double* x, double* out, int count)
{
#ifdef QUELARA_VECTOR_MATH
    if (vectorBuilds::avx2())
        return unaryAvx2<_ZGVdN4v_exp>(x, out, count);
#endif
    for (int i = 0; i < count; ++i)
        out[i] = std::exp(x[i]);
}

void log(const double* x, double* out, int count)
{
#ifdef QUELARA_VECTOR_MATH
    if (vectorBuilds::avx2())
        return unaryAvx2<_ZGVdN4v_log>(x, out, count);
#endif
    for (int i = 0; i < count; ++i)
        out[i] = std::log(x[i]);
}

void pow(const double* a, const double* b, double* out, int count)
{
#ifdef QUELARA_VECTOR_MATH
    if (vectorBuilds::avx2())
        return powAvx2(a, b, out, count);
#endif
    for (int i = 0; i < count; ++i)
        out[i] = std::pow(a[i], b[i]);
}

double exp(double x)
{
#ifdef QUELARA_VECTOR_MATH
    if (vectorBuilds::avx2())
        return unaryAvx2<_ZGVdN4v_exp>(x);
#endif
    return std::exp(x);
}

double log(double x)
{
#ifdef QUELARA_VECTOR_MATH
    if (vectorBuilds::avx2())
        return unaryAvx2<_ZGVdN4v_log>(x);
#endif
    return std::log(x);
}

double pow(double a, double b)
{
#ifdef QUELARA_VECTOR_MATH
    if (vectorBuilds::avx2())
        return powAvx2(a, b);
#endif
    return std::pow(a, b);
}

} // namespace vectorMath
