#include "import/netcdf/RNcCache.h"

#include "collection/RNcHyperSlab.h"
#include "util/RSaveFile.h"
#include "util/TextFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Closes a C file on every way out.
struct FileGuard
{
    FILE* file;
    ~FileGuard()
    {
        if (file)
            std::fclose(file);
    }
};

uint32_t now()
{
    return static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
}

template <typename T> bool readLE(FILE* file, T& value)
{
    unsigned char bytes[sizeof(T)];
    if (std::fread(bytes, 1, sizeof(T), file) != sizeof(T))
        return false;
    value = qFromLittleEndian<T>(bytes);
    return true;
}

template <typename T> void putLE(std::vector<unsigned char>& out, T value)
{
    unsigned char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

bool seekTo(FILE* file, long long offset)
{
    return offset >= 0 && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// Cached values are little-endian whatever the host.
void toFromLittleEndian(void* values, int valueSize, size_t n)
{
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    auto* bytes = static_cast<unsigned char*>(values);
    if (valueSize > 1)
        for (size_t i = 0; i < n; ++i)
            std::reverse(bytes + i * size_t(valueSize), bytes + (i + 1) * size_t(valueSize));
#else
    (void)values;
    (void)valueSize;
    (void)n;
#endif
}

uint64_t mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

uint64_t requestHash(int varId, int dimCount, int32_t valueCount, const int64_t* start, const int64_t* count,
                     const int64_t* stride)
{
    uint64_t h = mix(mix(mix(0, uint32_t(varId)), uint32_t(dimCount)), uint32_t(valueCount));
    for (int k = 0; k < dimCount; ++k)
        h = mix(mix(mix(h, uint64_t(start[k])), uint64_t(count[k])), uint64_t(stride[k]));
    return h;
}

uint64_t requestHash(int varId, int dimCount, const RNcHyperSlab& slab)
{
    int64_t start[RNcCache::maxDimCount], count[RNcCache::maxDimCount], stride[RNcCache::maxDimCount];
    const int d = std::min(std::max(dimCount, 0), int(RNcCache::maxDimCount));
    for (int k = 0; k < d; ++k) {
        start[k] = int64_t(slab.start[k]);
        count[k] = int64_t(slab.count[k]);
        stride[k] = int64_t(slab.stride[k]);
    }
    return requestHash(varId, d, static_cast<int32_t>(slab.valueCount), start, count, stride);
}

} // namespace

RNcCacheItem::RNcCacheItem(FILE* file)
{
    int32_t id = -1;
    if (!file || !readLE(file, id))
        return;
    if (!readLE(file, dimCount) || !readLE(file, valueCount) || !readLE(file, valueSize) || !readLE(file, lastUse)
        || !readLE(file, offset) || dimCount < 0 || dimCount > RNcCache::maxDimCount)
        return;
    allocate(dimCount);
    for (int64_t* array : {start, count, stride})
        for (int k = 0; k < dimCount; ++k)
            if (!readLE(file, array[k]))
                return;
    varId = id;
}

RNcCacheItem::RNcCacheItem(int id, int dims, int size, long long valueOffset, const RNcHyperSlab& slab)
    : varId(id), dimCount(std::min(std::max(dims, 0), int(RNcCache::maxDimCount))),
      valueCount(static_cast<int32_t>(slab.valueCount)), valueSize(size), lastUse(now()), offset(valueOffset)
{
    allocate(dimCount);
    for (int k = 0; k < dimCount; ++k) {
        start[k] = int64_t(slab.start[k]);
        count[k] = int64_t(slab.count[k]);
        stride[k] = int64_t(slab.stride[k]);
    }
}

RNcCacheItem::~RNcCacheItem()
{
    delete[] start;
    delete[] count;
    delete[] stride;
}

void RNcCacheItem::allocate(int n)
{
    delete[] start;
    delete[] count;
    delete[] stride;
    start = new int64_t[size_t(std::max(n, 1))]();
    count = new int64_t[size_t(std::max(n, 1))]();
    stride = new int64_t[size_t(std::max(n, 1))]();
}

bool RNcCacheItem::write(FILE* file) const
{
    std::vector<unsigned char> out;
    out.reserve(28 + 24 * size_t(dimCount));
    putLE(out, varId);
    putLE(out, dimCount);
    putLE(out, valueCount);
    putLE(out, valueSize);
    putLE(out, lastUse);
    putLE(out, offset);
    for (const int64_t* array : {start, count, stride})
        for (int k = 0; k < dimCount; ++k)
            putLE(out, array[k]);
    return std::fwrite(out.data(), 1, out.size(), file) == out.size();
}

bool RNcCacheItem::matches(int id, int dims, const RNcHyperSlab& slab) const
{
    if (varId != id || dimCount != dims || valueCount != static_cast<int32_t>(slab.valueCount))
        return false;
    for (int k = 0; k < dimCount; ++k)
        if (start[k] != int64_t(slab.start[k]) || count[k] != int64_t(slab.count[k])
            || stride[k] != int64_t(slab.stride[k]))
            return false;
    return true;
}

bool RNcCacheItem::isSound(long long valueFileSize) const
{
    if (varId < 0 || dimCount < 0 || dimCount > RNcCache::maxDimCount || valueCount < 1 || offset < 0)
        return false;
    if (valueSize != 1 && valueSize != 2 && valueSize != 4 && valueSize != 8)
        return false;
    return endOffset() <= valueFileSize;
}

RNcCache::RNcCache(RNetCdfFileReader* owner, const QString& dir, bool isActive)
    : reader(owner), baseDir(dir), active(isActive)
{
    if (!baseDir.isEmpty() && !baseDir.endsWith(QLatin1Char('/')))
        baseDir += QLatin1Char('/');
    open();
}

RNcCache::~RNcCache()
{
    close();
}

int RNcCache::open()
{
    if (!active)
        return 0;
    if (!lock) {
        // Only a live run's lock counts; a crashed run's is taken over.
        lock = std::make_unique<QLockFile>(lockFilePath());
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            lock.reset();
            active = false;
            return 0;
        }
    }
    clearItemList();
    const QString indexPath = indexFilePath();
    const QString valuePath = valueFilePath();
    if (QFileInfo::exists(indexPath)) {
        FileGuard in{std::fopen(QFile::encodeName(indexPath).constData(), "rb")};
        if (!in.file) {
            active = false;
            return -1;
        }
        char magic[fileFormatIDLen];
        if (std::fread(magic, 1, fileFormatIDLen, in.file) != size_t(fileFormatIDLen)
            || std::memcmp(magic, szFileFormatID, fileFormatIDLen) != 0) {
            std::fclose(in.file);
            in.file = nullptr;
            removeFiles();
        } else {
            const long long valueBytes = QFileInfo(valuePath).size();
            // Records are taken while they prove sound; the first doubtful one ends the index.
            for (;;) {
                auto item = std::make_unique<RNcCacheItem>(in.file);
                if (!item->isSound(valueBytes))
                    break;
                appendItem(std::move(item));
            }
        }
    }
    const QByteArray valueName = QFile::encodeName(valuePath);
    valueFile = std::fopen(valueName.constData(), QFileInfo::exists(valuePath) ? "rb+" : "wb+");
    if (!valueFile) {
        active = false;
        clearItemList();
        lock.reset();
    }
    return itemCount();
}

bool RNcCache::writeIndex() const
{
    // A replaced index is complete or absent, never half written.
    const QString tempPath = indexFilePath() + QStringLiteral(".tmp");
    const QByteArray tempName = QFile::encodeName(tempPath);
    FILE* out = std::fopen(tempName.constData(), "wb+");
    if (!out)
        return false;
    bool ok = std::fwrite(szFileFormatID, 1, fileFormatIDLen, out) == size_t(fileFormatIDLen);
    for (const auto& item : items)
        ok = ok && item->write(out);
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(tempName.constData(), QFile::encodeName(indexFilePath()).constData()) != 0) {
        QFile::remove(tempPath);
        return false;
    }
    return true;
}

void RNcCache::closeFiles()
{
    if (valueFile) {
        std::fclose(valueFile);
        valueFile = nullptr;
    }
}

void RNcCache::close()
{
    if (!active)
        return;
    // Values reach the disk before an index that points at them.
    if (valueFile)
        std::fflush(valueFile);
    if (modified && !items.empty())
        writeIndex();
    items.clear();
    index.clear();
    closeFiles();
    lock.reset();
}

void RNcCache::clear()
{
    if (!active)
        return;
    // The lock is kept across the reopening so no other run slips in between.
    if (valueFile)
        std::fflush(valueFile);
    items.clear();
    index.clear();
    closeFiles();
    removeFiles();
    open();
}

void RNcCache::removeFiles()
{
    QFile::remove(indexFilePath());
    QFile::remove(valueFilePath());
}

void RNcCache::clearItemList()
{
    if (!active)
        return;
    items.clear();
    index.clear();
}

void RNcCache::checkHeader()
{
    if (!active || headerChecked)
        return;
    headerChecked = true;
    const QByteArray digest = md5Hash(baseDir + QStringLiteral("info")).toLatin1();
    QFile stored(digestFilePath());
    const QByteArray previous = stored.open(QIODevice::ReadOnly) ? stored.readAll().trimmed() : QByteArray();
    stored.close();
    // Values kept under another header, or under none known, are not trusted.
    if (digest.isEmpty() || previous != digest) {
        if (!items.empty() || QFileInfo(valueFilePath()).size() > 0)
            clear();
        modified = true;
    }
    if (digest.isEmpty()) {
        QFile::remove(digestFilePath());
        return;
    }
    if (previous != digest) {
        RSaveFile out(digestFilePath());
        if (out.open(QIODevice::WriteOnly) && out.write(digest + '\n') == digest.size() + 1)
            out.commit();
    }
}

void RNcCache::appendItem(std::unique_ptr<RNcCacheItem> item)
{
    const RNcCacheItem& i = *item;
    index[requestHash(i.varId, i.dimCount, i.valueCount, i.start, i.count, i.stride)].push_back(itemCount());
    items.push_back(std::move(item));
}

void RNcCache::rebuildIndex()
{
    index.clear();
    for (int i = 0; i < itemCount(); ++i) {
        const RNcCacheItem& it = *items[size_t(i)];
        index[requestHash(it.varId, it.dimCount, it.valueCount, it.start, it.count, it.stride)].push_back(i);
    }
}

int RNcCache::find(int varId, int dimCount, const RNcHyperSlab& slab) const
{
    if (!active || items.empty())
        return -1;
    const auto bucket = index.find(requestHash(varId, dimCount, slab));
    if (bucket == index.end())
        return -1;
    for (int i : bucket->second)
        if (items[size_t(i)]->matches(varId, dimCount, slab))
            return i;
    return -1;
}

bool RNcCache::fetchRaw(void* values, int valueSize, int varId, int dimCount, const RNcHyperSlab& slab)
{
    if (!active || !headerChecked || items.empty() || !valueFile)
        return false;
    const int i = find(varId, dimCount, slab);
    if (i < 0)
        return false;
    RNcCacheItem& item = *items[size_t(i)];
    if (item.valueSize != valueSize)
        return false;
    const size_t n = size_t(item.valueCount);
    if (!seekTo(valueFile, item.offset))
        return false;
    if (std::fread(values, size_t(valueSize), n, valueFile) != n) {
        // Values that are not all there answer nothing, now or later.
        items.erase(items.begin() + i);
        rebuildIndex();
        modified = true;
        return false;
    }
    toFromLittleEndian(values, valueSize, n);
    item.lastUse = now();
    modified = true;
    return true;
}

bool RNcCache::storeRaw(const void* values, int valueSize, int varId, int dimCount, const RNcHyperSlab& slab)
{
    if (!active || !valueFile || slab.valueCount < uint64_t(minCachingValueCount)
        || slab.valueCount > uint64_t(INT32_MAX) || dimCount < 0 || dimCount > maxDimCount)
        return false;
    const long long offset = items.empty() ? 0 : items.back()->endOffset();
    if (!seekTo(valueFile, offset))
        return false;
    const size_t n = size_t(slab.valueCount);
    size_t written = 0;
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(values),
                                    static_cast<const unsigned char*>(values) + n * size_t(valueSize));
    toFromLittleEndian(copy.data(), valueSize, n);
    written = std::fwrite(copy.data(), size_t(valueSize), n, valueFile);
#else
    written = std::fwrite(values, size_t(valueSize), n, valueFile);
#endif
    // A partial write leaves no item; the next item's values overwrite the remains. Values go
    // to the file at once, so a later reader of the file sees what the index will promise.
    if (written != n || std::fflush(valueFile) != 0)
        return false;
    appendItem(std::make_unique<RNcCacheItem>(varId, dimCount, valueSize, offset, slab));
    modified = true;
    return true;
}
