#pragma once

// Loops over whole value arrays are built twice on x86-64: for AVX2 (twice the values per vector step of the
// baseline instructions) and for every other processor. A function marked QUELARA_AVX2_BUILD holds the AVX2
// build, with everything it calls built into it; which build runs is chosen at run time.
#if defined(__x86_64__) && defined(__GNUC__)
#define QUELARA_AVX2_BUILD __attribute__((target("avx2"), flatten))
#endif

namespace vectorBuilds {
// Whether the AVX2 builds run: where the processor has AVX2, unless they were turned off.
bool avx2();
// Turns the AVX2 builds off, or on again where the processor has them; the tests run both builds.
void useAvx2(bool on);
} // namespace vectorBuilds
