#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Reading helpers of the contour-polygon files, which come from downloaded tiles and from users.
namespace contourfile {

template<typename T> void reverseBytes(T& v)
{
    char c[sizeof(T)];
    std::memcpy(c, &v, sizeof(T));
    std::reverse(c, c + sizeof(T));
    std::memcpy(&v, c, sizeof(T));
}

// One value in the file's byte order; false at the end of the file.
template<typename T> bool readValue(FILE* file, T& v, bool swap)
{
    if (std::fread(&v, sizeof(T), 1, file) != 1)
        return false;
    if (swap)
        reverseBytes(v);
    return true;
}

// Bytes between the read position and the end: every count must fit in them before anything is
// reserved for it.
inline int64_t bytesLeft(FILE* file)
{
    struct stat info;
    const long at = std::ftell(file);
    if (at < 0 || fstat(fileno(file), &info) != 0)
        return 0;
    return std::max<int64_t>(int64_t(info.st_size) - at, 0);
}

} // namespace contourfile
