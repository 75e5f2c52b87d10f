#pragma once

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
