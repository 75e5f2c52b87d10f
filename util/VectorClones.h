#pragma once

// Marks a function whose loops run over whole value arrays. On x86-64 such a function is built twice, for
// AVX2 (twice the values per vector step of the baseline instructions) and for every other processor, and
// the loader picks the one the machine runs; elsewhere it is built once.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define QUELARA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef QUELARA_VECTOR_CLONES
#define QUELARA_VECTOR_CLONES
#endif
