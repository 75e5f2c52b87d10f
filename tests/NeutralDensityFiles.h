#pragma once

#include "science/NeutralDensity.h"
#include "TestFiles.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace ndfield {

// Synthetic reference field: every cell holds S = 35, t = 20 - p/400 and gamma = 24 + p/1000 plus a
// cell offset 0.001 i + 0.01 j (i longitude, j latitude index), so that the neutral surface of a
// sample taken from the profile is its own pressure and the answer is the weighted mean of the offsets.
inline float level(int k)
{
    return k == 0 ? 0.0f : k == 1 ? 10.0f : float(k - 1) * 200.0f;
}
inline float offset(int i, int j)
{
    return 0.001f * i + 0.01f * j;
}
inline bool isLand(int i, int j)
{
    return i >= 50 && i <= 52 && j >= 30 && j <= 32;
}

inline void swapItems(std::vector<unsigned char>& bytes)
{
    for (size_t b = 0; b + 3 < bytes.size(); b += 4) {
        std::swap(bytes[b], bytes[b + 3]);
        std::swap(bytes[b + 1], bytes[b + 2]);
    }
}

template<typename T> void append(std::vector<unsigned char>& out, T value)
{
    unsigned char b[4];
    std::memcpy(b, &value, 4);
    out.insert(out.end(), b, b + 4);
}

// Writes the pair into dir; swapped reverses every 4-byte item, stgaBytes shortens the data file.
inline void writeField(const QString& dir, bool swapped, long stgaBytes = -1)
{
    std::vector<unsigned char> llp, stga;
    for (int i = 0; i < ndLongitudes; ++i)
        append(llp, float(4 * i));
    for (int j = 0; j < ndLatitudes; ++j)
        append(llp, float(-88 + 4 * j));
    for (int k = 0; k < ndLevels; ++k)
        append(llp, level(k));
    for (int j = 0; j < ndLatitudes; ++j)
        for (int i = 0; i < ndLongitudes; ++i)
            append(llp, int32_t(isLand(i, j) ? 0 : ndLevels));
    for (int c = 0; c < ndCells; ++c)
        append(llp, int32_t(1));
    for (int j = 0; j < ndLatitudes; ++j)
        for (int i = 0; i < ndLongitudes; ++i) {
            for (int k = 0; k < ndLevels; ++k)
                append(stga, 35.0f);
            for (int k = 0; k < ndLevels; ++k)
                append(stga, 20.0f - level(k) / 400.0f);
            for (int k = 0; k < ndLevels; ++k)
                append(stga, 24.0f + level(k) / 1000.0f + offset(i, j));
            for (int k = 0; k < ndLevels; ++k)
                append(stga, 0.0f);
        }
    ASSERT_EQ(llp.size(), 33072u);
    ASSERT_EQ(stga.size(), 2138400u);
    if (swapped) {
        swapItems(llp);
        swapItems(stga);
    }
    writeFile(dir + "llp.fdt", QByteArray(reinterpret_cast<const char*>(llp.data()), int(llp.size())));
    writeFile(dir + "stga.fdt", QByteArray(reinterpret_cast<const char*>(stga.data()), int(stgaBytes < 0 ? stga.size() : size_t(stgaBytes))));
}

} // namespace ndfield
