#include "collection/AvailabilityRows.h"

#include <algorithm>
#include <deque>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {
size_t bytesOfBits(int n)
{
    return (static_cast<size_t>(n) + 7) / 8;
}

// Whether the row's bits lie at bitPlace within 32 bytes, as the inventory file lays them: the kernel's copy from the
// file into a row runs at full speed only then.
bool isPlaced(const QBitArray& row)
{
    return reinterpret_cast<uintptr_t>(row.bits()) % 32 == availabilityrows::bitPlace % 32;
}

// A new row of n bits, placed where the heap gives such a place within a few tries. Large rows are kept, so this is
// paid once per row.
QBitArray placedRow(int n)
{
    QBitArray row(n);
    if (bytesOfBits(n) < availabilityrows::keptFrom)
        return row;
    std::vector<QBitArray> misplaced;
    for (int attempt = 0; attempt < 4 && !isPlaced(row); ++attempt) {
        misplaced.push_back(std::move(row));
        row = QBitArray(n);
    }
    return row;
}

struct KeptRows
{
    std::mutex lock;
    // Oldest first.
    std::deque<QBitArray> rows;
    size_t bytes = 0;
};

// Never destroyed: inventories held in statics let their rows go after every other static is gone.
KeptRows& kept()
{
    static KeptRows* const rows = new KeptRows;
    return *rows;
}
} // namespace

namespace availabilityrows {

QBitArray take(int n)
{
    if (n <= 0)
        return QBitArray();
    if (bytesOfBits(n) >= keptFrom) {
        KeptRows& k = kept();
        std::lock_guard<std::mutex> guard(k.lock);
        const auto found = std::find_if(k.rows.begin(), k.rows.end(), [n](const QBitArray& r) { return r.size() == n; });
        if (found != k.rows.end()) {
            QBitArray row = std::move(*found);
            k.rows.erase(found);
            k.bytes -= bytesOfBits(n);
            return row;
        }
    }
    return placedRow(n);
}

void keep(std::vector<QBitArray>& rows)
{
    std::vector<QBitArray> dropped;
    {
        KeptRows& k = kept();
        std::lock_guard<std::mutex> guard(k.lock);
        for (QBitArray& row : rows) {
            const size_t bytes = bytesOfBits(row.size());
            if (bytes < keptFrom || bytes > keptLimit || !row.isDetached())
                continue;
            while (!k.rows.empty() && k.bytes + bytes > keptLimit) {
                k.bytes -= bytesOfBits(k.rows.front().size());
                dropped.push_back(std::move(k.rows.front()));
                k.rows.pop_front();
            }
            k.rows.push_back(std::move(row));
            k.bytes += bytes;
        }
    }
    std::vector<QBitArray>().swap(rows);
}

char* bytesOf(QBitArray& row)
{
    // Unshared, the row's bytes are its own to write: bits() shows them without a copy.
    row.detach();
    return const_cast<char*>(row.bits());
}

void clearPadding(QBitArray& row)
{
    const int n = row.size();
    if (n % 8 != 0)
        bytesOf(row)[n / 8] &= static_cast<char>(0xFFu >> (8 - n % 8));
}

size_t keptBytes()
{
    KeptRows& k = kept();
    std::lock_guard<std::mutex> guard(k.lock);
    return k.bytes;
}

void releaseKept()
{
    std::deque<QBitArray> dropped;
    KeptRows& k = kept();
    std::lock_guard<std::mutex> guard(k.lock);
    dropped.swap(k.rows);
    k.bytes = 0;
}

} // namespace availabilityrows
