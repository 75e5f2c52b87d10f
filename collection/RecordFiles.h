#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

// Small helpers of the storages that keep collections in binary record files.
namespace RecordFiles {

inline bool seekTo(FILE* file, int64_t offset)
{
    return file && offset >= 0 && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

inline bool writeBytes(FILE* file, const void* bytes, size_t n)
{
    return n == 0 || std::fwrite(bytes, 1, n, file) == n;
}

} // namespace RecordFiles
