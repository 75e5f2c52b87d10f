/*
 * Computes SHA-1 digests with one of two interchangeable block functions, a portable one and one
 * on the x86 SHA instructions. The first use picks one by asking the processor, and the choice is
 * kept in an atomic pointer that can be switched later. A digest runs the full 64-byte blocks
 * straight from the input and then one or two padded blocks from a local buffer, all updating the
 * same five state words.
 */
#include "util/Sha1.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
// Set per function, so the file builds for any x86-64 and the instructions run only after
// processorHasSha has said yes.
#define QUELARA_SHA_BUILD __attribute__((target("sha,sse4.1")))
#endif

namespace {
using Compress = void (*)(uint32_t state[5], const unsigned char* block);

uint32_t rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

uint32_t bigEndian32(const unsigned char* p)
{
    // Widened before the shift: a byte of 0x80 or more, promoted to int, would overflow when
    // shifted by 24.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void compressPlain(uint32_t state[5], const unsigned char* block)
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = bigEndian32(block + 4 * i);
    for (int i = 16; i < 80; ++i)
        w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t t = rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    }
    // Adding the old state chains the blocks: the next block starts from this sum.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

#ifdef QUELARA_SHA_BUILD
// Four rounds of the given kind; the instruction takes the kind as an immediate.
QUELARA_SHA_BUILD inline __m128i fourRounds(__m128i abcd, __m128i e, int kind)
{
    switch (kind) {
    case 0:
        return _mm_sha1rnds4_epu32(abcd, e, 0);
    case 1:
        return _mm_sha1rnds4_epu32(abcd, e, 1);
    case 2:
        return _mm_sha1rnds4_epu32(abcd, e, 2);
    default:
        return _mm_sha1rnds4_epu32(abcd, e, 3);
    }
}

// The vectors hold their first word in the highest lane, as the instructions want it.
QUELARA_SHA_BUILD void compressSha(uint32_t state[5], const unsigned char* block)
{
    // Reversing all 16 bytes turns the big-endian words into native ones and puts the first word
    // highest.
    const __m128i wordsReversed = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i abcdStart
        = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    const __m128i eStart = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    __m128i abcd = abcdStart;
    __m128i before = abcdStart;
    // m[g % 4] holds words 4g to 4g + 3 of the schedule.
    __m128i m[4];
    for (int g = 0; g < 20; ++g) {
        // From g = 4 on this slot still holds the words of group g - 4: at g = 4, m[0] goes from
        // words 0 to 3 to words 16 to 19.
        __m128i& words = m[g % 4];
        if (g < 4)
            words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * g)),
                                     wordsReversed);
        else
            words = _mm_sha1msg2_epu32(
                _mm_xor_si128(_mm_sha1msg1_epu32(words, m[(g + 1) % 4]), m[(g + 2) % 4]), m[(g + 3) % 4]);
        // Each group's e is the first word of the state two groups back, turned by 30 bits.
        const __m128i e = g == 0 ? _mm_add_epi32(eStart, words) : _mm_sha1nexte_epu32(before, words);
        before = abcd;
        // Five groups make 20 rounds, so g / 5 runs through the kinds 0 to 3.
        abcd = fourRounds(abcd, e, g / 5);
    }
    // The last e comes from the state before the final group, with the starting e added in the
    // same step.
    const __m128i eEnd = _mm_sha1nexte_epu32(before, eStart);
    abcd = _mm_shuffle_epi32(_mm_add_epi32(abcd, abcdStart), 0x1B);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), abcd);
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(eEnd, 3));
}

bool processorHasSha()
{
    unsigned a, b, c, d;
    // compressSha also needs SSSE3 for the byte shuffle and SSE4.1 for extracting a lane.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSSE3) || !(c & bit_SSE4_1))
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA);
}
#else
bool processorHasSha()
{
    return false;
}
#endif

Compress chosen(bool useSha)
{
#ifdef QUELARA_SHA_BUILD
    if (useSha && processorHasSha())
        return compressSha;
#endif
    (void)useSha;
    return compressPlain;
}

std::atomic<Compress>& compressInUse()
{
    static std::atomic<Compress> inUse {chosen(true)};
    return inUse;
}
} // namespace

namespace sha1 {
void digest(const void* data, size_t size, unsigned char out[digestSize])
{
    // Read once, so a switch in another thread cannot change the function in the middle of a
    // digest.
    const Compress compress = compressInUse().load(std::memory_order_relaxed);
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    size_t left = size;
    for (; left >= 64; left -= 64, bytes += 64)
        compress(state, bytes);
    // The last bytes, the one bit after them, and the length in bits: one block, or two when they don't fit.
    unsigned char tail[128] = {};
    if (left > 0)
        std::memcpy(tail, bytes, left);
    tail[left] = 0x80;
    // The length takes 8 bytes and the 0x80 one: with 55 bytes left all fits in 64, with 56 a
    // second block is needed.
    const size_t tailSize = left < 56 ? 64 : 128;
    const uint64_t bits = static_cast<uint64_t>(size) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (size_t at = 0; at < tailSize; at += 64)
        compress(state, tail + at);
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k)
            out[4 * i + k] = static_cast<unsigned char>(state[i] >> (24 - 8 * k));
}

void useProcessorInstructions(bool on)
{
    compressInUse() = chosen(on);
}
} // namespace sha1
