#pragma once

// The plain C peers of the storage benchmarks: what the machine allows for the same bytes through stdio.

#include "PeerRuns.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace benchpeer {

constexpr size_t chunkBytes = 1 << 20;

// Reads the files whole through one buffer of 1 MiB; the seconds taken, negative when one cannot be read. A byte of
// every chunk goes into checksum, so that nothing is left out. The buffer starts on a page, where the kernel's copy
// from the page cache runs at full speed: a buffer from the heap lies where the heap's history puts it, 16 bytes
// past a page when it is mapped on its own, and the copy into it then takes up to twice as long.
inline double freadFiles(const QStringList& paths, uint64_t& checksum)
{
    alignas(4096) static char buffer[chunkBytes];
    const Stopwatch watch;
    for (const QString& path : paths) {
        FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!file)
            return -1;
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            checksum += static_cast<unsigned char>(buffer[got - 1]);
        std::fclose(file);
    }
    return watch.stop();
}

// Writes a header and then, for each of count stations, its block to one file and its record to the other, through
// stdio's default buffers; the seconds taken from opening to closing, negative on failure.
inline double fwriteStations(const QString& blockPath, const QString& recordPath, const QByteArray& header,
                             const QByteArray& block, const QByteArray& record, int count)
{
    const auto start = std::chrono::steady_clock::now();
    FILE* blocks = std::fopen(QFile::encodeName(blockPath).constData(), "wb");
    FILE* records = std::fopen(QFile::encodeName(recordPath).constData(), "wb");
    bool ok = blocks && records && std::fwrite(header.constData(), 1, header.size(), records) == size_t(header.size())
        && std::fwrite(header.constData(), 1, 6, blocks) == 6;
    for (int s = 0; ok && s < count; ++s)
        ok = std::fwrite(block.constData(), 1, block.size(), blocks) == size_t(block.size())
            && std::fwrite(record.constData(), 1, record.size(), records) == size_t(record.size());
    if (blocks)
        ok = std::fclose(blocks) == 0 && ok;
    if (records)
        ok = std::fclose(records) == 0 && ok;
    return ok ? secondsSince(start) : -1;
}

} // namespace benchpeer
