#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

class QLockFile;
class RNetCdfFileReader;
struct RNcHyperSlab;

// One cached read: the request it answers and where its values stand in the value file.
class RNcCacheItem
{
public:
    // Reads one index record at the file's position; varId stays -1 when nothing can be read.
    explicit RNcCacheItem(FILE* file);
    RNcCacheItem(int varId, int dimCount, int valueSize, long long offset, const RNcHyperSlab& slab);
    RNcCacheItem(const RNcCacheItem&) = delete;
    RNcCacheItem& operator=(const RNcCacheItem&) = delete;
    ~RNcCacheItem();

    // Writes the record (28 + 24 * dimCount bytes, little-endian); false on a short write.
    bool write(FILE* file) const;
    bool matches(int varId, int dimCount, const RNcHyperSlab& slab) const;
    void allocate(int n);
    // Whether a record read from a file is one the cache can trust: a sane dimension count and
    // value size, and its values within a value file of valueFileSize bytes.
    bool isSound(long long valueFileSize) const;
    // Byte position behind the item's values.
    long long endOffset() const { return offset + static_cast<long long>(valueCount) * valueSize; }

    int32_t varId = -1;
    int32_t dimCount = 0;
    int32_t valueCount = 0;
    int32_t valueSize = 0;
    uint32_t lastUse = 0;
    int64_t offset = 0;
    int64_t* start = nullptr;
    int64_t* count = nullptr;
    int64_t* stride = nullptr;
};

// On-disk cache of the reads of a remote netCDF source: the index "cache" and the raw values
// "cached" in the collection's data directory. Inactive for local sources: then it never
// touches a file. While open it holds "cache.lock", so a second program run on the same
// source works without the cache rather than overwriting the first run's values.
class RNcCache
{
public:
    static constexpr const char* szFileFormatID = "QELCACHE6400";
    static constexpr int fileFormatIDLen = 12;
    static constexpr int minCachingValueCount = 2;
    static constexpr int maxDimCount = 50;

    // baseDir: the data directory, ending with "/".
    RNcCache(RNetCdfFileReader* reader, const QString& baseDir, bool active);
    RNcCache(const RNcCache&) = delete;
    RNcCache& operator=(const RNcCache&) = delete;
    ~RNcCache();

    // Loads the index and opens the value file: the number of items, 0 when inactive, -1 when an
    // existing index cannot be opened (the cache is then inactive).
    int open();
    // Writes the index when items were added or read, then forgets them.
    void close();
    // Empties the cache on disk and in memory.
    void clear();
    void removeFiles();
    void clearItemList();

    // Compares a digest of the "info" header listing with the one the cache was filled under and
    // clears the cache when they differ. Until this has run the cache serves nothing, so values
    // of a changed remote header are never taken for the new one's.
    void checkHeader();

    // The first item that matches the request; -1 when none or inactive.
    int find(int varId, int dimCount, const RNcHyperSlab& slab) const;
    // All valueCount values of a matching item into values; false on a miss. A short read drops
    // the item.
    template <typename T> bool fetchValues(T* values, int varId, int dimCount, const RNcHyperSlab& slab);
    // Appends valueCount values (at least minCachingValueCount) behind the last item's.
    template <typename T> bool storeValues(const T* values, int varId, int dimCount, const RNcHyperSlab& slab);

    bool isActive() const { return active; }
    bool isHeaderChecked() const { return headerChecked; }
    int itemCount() const { return static_cast<int>(items.size()); }
    const RNcCacheItem* item(int i) const { return items[static_cast<size_t>(i)].get(); }
    QString indexFilePath() const { return baseDir + QStringLiteral("cache"); }
    QString valueFilePath() const { return baseDir + QStringLiteral("cached"); }
    QString lockFilePath() const { return baseDir + QStringLiteral("cache.lock"); }
    QString digestFilePath() const { return baseDir + QStringLiteral("cache.digest"); }

private:
    bool fetchRaw(void* values, int valueSize, int varId, int dimCount, const RNcHyperSlab& slab);
    bool storeRaw(const void* values, int valueSize, int varId, int dimCount, const RNcHyperSlab& slab);
    void appendItem(std::unique_ptr<RNcCacheItem> item);
    void rebuildIndex();
    bool writeIndex() const;
    void closeFiles();

    RNetCdfFileReader* reader;
    QString baseDir;
    FILE* valueFile = nullptr;
    bool active;
    bool modified = false;
    bool headerChecked = false;
    std::vector<std::unique_ptr<RNcCacheItem>> items;
    // Request hash to the positions of the items with that hash, ascending, so the first
    // matching item of the list wins.
    std::unordered_map<uint64_t, std::vector<int>> index;
    std::unique_ptr<QLockFile> lock;
};

template <typename T> bool RNcCache::fetchValues(T* values, int varId, int dimCount, const RNcHyperSlab& slab)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "cached value size");
    return fetchRaw(values, int(sizeof(T)), varId, dimCount, slab);
}

template <typename T> bool RNcCache::storeValues(const T* values, int varId, int dimCount, const RNcHyperSlab& slab)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "cached value size");
    return storeRaw(values, int(sizeof(T)), varId, dimCount, slab);
}
