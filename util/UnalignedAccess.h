#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Values inside packed byte images need not be aligned: every access goes through memcpy.
template<typename T> T loadUnaligned(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template<typename T> void storeUnaligned(char* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// Whether n bytes are equal, a word at a time and without a call: for the few dozen bytes compared for every
// record or station read.
inline bool sameBytes(const char* a, const char* b, size_t n)
{
    uint64_t differ = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        differ |= loadUnaligned<uint64_t>(a + i) ^ loadUnaligned<uint64_t>(b + i);
    if (i + 4 <= n) {
        differ |= loadUnaligned<uint32_t>(a + i) ^ loadUnaligned<uint32_t>(b + i);
        i += 4;
    }
    for (; i < n; ++i)
        differ |= static_cast<uint64_t>(static_cast<unsigned char>(a[i] ^ b[i]));
    return differ == 0;
}
