#include "import/netcdf/RNcCache.h"
#include "collection/RNcHyperSlab.h"

#include "TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

RNcHyperSlab slabOf(std::initializer_list<size_t> start, std::initializer_list<size_t> count, uint64_t values)
{
    RNcHyperSlab slab;
    std::memset(&slab, 0, sizeof slab);
    int k = 0;
    for (size_t s : start)
        slab.start[k++] = s;
    k = 0;
    for (size_t c : count) {
        slab.count[k] = c;
        slab.stride[k++] = 1;
    }
    slab.valueCount = values;
    return slab;
}

QString dirOf(const QTemporaryDir& dir)
{
    return dir.path() + QStringLiteral("/");
}

// An "info" listing and its digest, so the cache is trusted for this header.
void confirm(RNcCache& cache, const QString& dir, const QByteArray& info = "netcdf a {\n}\n")
{
    writeFile(dir + "info", info);
    cache.checkHeader();
}

template <typename T> std::vector<T> fetched(RNcCache& cache, int var, int dims, const RNcHyperSlab& slab, size_t n)
{
    std::vector<T> out(n, T(0));
    if (!cache.fetchValues(out.data(), var, dims, slab))
        out.clear();
    return out;
}

int32_t le32(const QByteArray& b, int at)
{
    return qFromLittleEndian<int32_t>(b.constData() + at);
}

int64_t le64(const QByteArray& b, int at)
{
    return qFromLittleEndian<int64_t>(b.constData() + at);
}

// One index record as the cache writes it, for damaged-index cases.
QByteArray record(int32_t var, int32_t dims, int32_t values, int32_t size, int64_t offset)
{
    QByteArray r(28 + 24 * std::max(dims, 0), '\0');
    qToLittleEndian<int32_t>(var, r.data());
    qToLittleEndian<int32_t>(dims, r.data() + 4);
    qToLittleEndian<int32_t>(values, r.data() + 8);
    qToLittleEndian<int32_t>(size, r.data() + 12);
    qToLittleEndian<int64_t>(offset, r.data() + 20);
    for (int k = 0; k < dims; ++k) {
        qToLittleEndian<int64_t>(values, r.data() + 28 + 8 * dims + 8 * k);
        qToLittleEndian<int64_t>(1, r.data() + 28 + 16 * dims + 8 * k);
    }
    return r;
}

} // namespace

TEST(RNcCache, StoredRequestIsServedAndIndexedByteExact)
{
    QTemporaryDir tmp;
    const QString dir = dirOf(tmp);
    std::vector<float> values(50);
    std::iota(values.begin(), values.end(), 0.5f);
    const RNcHyperSlab slab = slabOf({3, 0}, {1, 50}, 50);
    {
        RNcCache cache(nullptr, dir, true);
        confirm(cache, dir);
        EXPECT_TRUE(fetched<float>(cache, 7, 2, slab, 50).empty());
        ASSERT_TRUE(cache.storeValues(values.data(), 7, 2, slab));
        EXPECT_EQ(fetched<float>(cache, 7, 2, slab, 50), values);
        // Any difference in the request is another request.
        RNcHyperSlab other = slab;
        other.stride[1] = 2;
        EXPECT_EQ(cache.find(7, 2, other), -1);
        EXPECT_EQ(cache.find(8, 2, slab), -1);
        EXPECT_EQ(cache.find(7, 1, slab), -1);
        // Single values are never kept.
        const float one = 1.f;
        EXPECT_FALSE(cache.storeValues(&one, 7, 2, slabOf({0, 0}, {1, 1}, 1)));
        EXPECT_EQ(cache.itemCount(), 1);
    }
    const QByteArray index = fileBytes(dir + "cache");
    ASSERT_EQ(index.size(), 12 + 28 + 24 * 2);
    EXPECT_EQ(index.left(12), QByteArray("QELCACHE6400"));
    EXPECT_EQ(le32(index, 12), 7);
    EXPECT_EQ(le32(index, 16), 2);
    EXPECT_EQ(le32(index, 20), 50);
    EXPECT_EQ(le32(index, 24), 4);
    EXPECT_EQ(le64(index, 32), 0);
    EXPECT_EQ(le64(index, 40), 3);  // start
    EXPECT_EQ(le64(index, 48), 0);
    EXPECT_EQ(le64(index, 56), 1);  // count
    EXPECT_EQ(le64(index, 64), 50);
    EXPECT_EQ(le64(index, 72), 1);  // stride
    EXPECT_EQ(fileBytes(dir + "cached").size(), 200);

    // A later run on the same header is served from the files.
    RNcCache again(nullptr, dir, true);
    EXPECT_EQ(again.itemCount(), 1);
    confirm(again, dir);
    EXPECT_EQ(fetched<float>(again, 7, 2, slab, 50), values);
}

TEST(RNcCache, ItemsFollowEachOtherAndFirstMatchWins)
{
    QTemporaryDir tmp;
    const QString dir = dirOf(tmp);
    RNcCache cache(nullptr, dir, true);
    confirm(cache, dir);
    const std::vector<short> shorts(10, 3);
    const std::vector<double> doubles{1.5, 2.5, 3.5, 4.5};
    const RNcHyperSlab four = slabOf({0}, {4}, 4);
    ASSERT_TRUE(cache.storeValues(shorts.data(), 1, 1, slabOf({0}, {10}, 10)));
    ASSERT_TRUE(cache.storeValues(doubles.data(), 2, 1, four));
    EXPECT_EQ(cache.item(1)->offset, 20);
    const std::vector<double> later{9, 9, 9, 9};
    ASSERT_TRUE(cache.storeValues(later.data(), 2, 1, four));
    EXPECT_EQ(cache.item(2)->offset, 52);
    EXPECT_EQ(cache.find(2, 1, four), 1);
    EXPECT_EQ(fetched<double>(cache, 2, 1, four, 4), doubles);
}

TEST(RNcCache, InactiveCacheTouchesNoFile)
{
    QTemporaryDir tmp;
    const QString dir = dirOf(tmp);
    {
        RNcCache cache(nullptr, dir, false);
        EXPECT_EQ(cache.open(), 0);
        cache.checkHeader();
        const std::vector<int> values{1, 2, 3};
        EXPECT_FALSE(cache.storeValues(values.data(), 0, 1, slabOf({0}, {3}, 3)));
        EXPECT_EQ(cache.find(0, 1, slabOf({0}, {3}, 3)), -1);
    }
    for (const char* name : {"cache", "cached", "cache.lock", "cache.digest"})
        EXPECT_FALSE(QFileInfo::exists(dir + name)) << name;
}

TEST(RNcCache, ForeignOrDamagedIndexLoadsOnlyWhatItProves)
{
    const QByteArray magic("QELCACHE6400");
    const QByteArray good = record(1, 1, 4, 2, 0);
    struct Case
    {
        const char* what;
        QByteArray index;
        int valueBytes;
        int items;
        bool filesKept;
    } cases[] = {
        {"foreign magic", QByteArray("QELCACHE6300") + good, 8, 0, false},
        {"short magic", QByteArray("QELC"), 8, 0, false},
        {"magic only", magic, 0, 0, true},
        {"one good record", magic + good, 8, 1, true},
        {"truncated record", magic + good + record(2, 1, 4, 2, 8).left(30), 16, 1, true},
        {"value size 3", magic + record(1, 1, 4, 3, 0) + good, 16, 0, true},
        {"values past the end", magic + good + record(2, 1, 4, 2, 8), 12, 1, true},
        {"60 dimensions", magic + record(1, 60, 4, 2, 0), 8, 0, true},
        {"negative dimensions", magic + good + record(2, -1, 4, 2, 8), 16, 1, true},
        {"end mark", magic + good + record(-1, 1, 4, 2, 8) + record(2, 1, 4, 2, 8), 24, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const QString dir = dirOf(tmp);
        writeFile(dir + "cache", c.index);
        writeFile(dir + "cached", QByteArray(c.valueBytes, '\1'));
        RNcCache cache(nullptr, dir, true);
        EXPECT_EQ(cache.itemCount(), c.items);
        EXPECT_TRUE(cache.isActive());
        EXPECT_EQ(QFileInfo::exists(dir + "cache"), c.filesKept);
        EXPECT_EQ(QFileInfo(dir + "cached").size(), c.filesKept ? c.valueBytes : 0);
    }
}

TEST(RNcCache, ShortValuesAreAMissAndDropTheItem)
{
    QTemporaryDir tmp;
    const QString dir = dirOf(tmp);
    RNcCache cache(nullptr, dir, true);
    confirm(cache, dir);
    const std::vector<int> values{1, 2, 3, 4, 5};
    const RNcHyperSlab slab = slabOf({0}, {5}, 5);
    ASSERT_TRUE(cache.storeValues(values.data(), 4, 1, slab));
    // Another hand shortens the value file behind the open cache.
    ASSERT_TRUE(QFile::resize(dir + "cached", 12));
    std::vector<int> out(5, -7);
    EXPECT_FALSE(cache.fetchValues(out.data(), 4, 1, slab));
    EXPECT_EQ(cache.itemCount(), 0);
    EXPECT_EQ(cache.find(4, 1, slab), -1);
}

TEST(RNcCache, ClearLeavesAnEmptyValueFile)
{
    QTemporaryDir tmp;
    const QString dir = dirOf(tmp);
    const std::vector<double> values{1, 2};
    const RNcHyperSlab slab = slabOf({0}, {2}, 2);
    {
        RNcCache cache(nullptr, dir, true);
        confirm(cache, dir);
        ASSERT_TRUE(cache.storeValues(values.data(), 0, 1, slab));
    }
    ASSERT_TRUE(QFileInfo::exists(dir + "cache"));
    RNcCache cache(nullptr, dir, true);
    confirm(cache, dir);
    ASSERT_EQ(cache.itemCount(), 1);
    cache.clear();
    EXPECT_EQ(cache.itemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(dir + "cache"));
    ASSERT_TRUE(QFileInfo::exists(dir + "cached"));
    EXPECT_EQ(QFileInfo(dir + "cached").size(), 0);
    EXPECT_TRUE(fetched<double>(cache, 0, 1, slab, 2).empty());
    // Still working after the clear.
    ASSERT_TRUE(cache.storeValues(values.data(), 0, 1, slab));
    EXPECT_EQ(fetched<double>(cache, 0, 1, slab, 2), values);
}

TEST(RNcCache, ChangedHeaderClearsTheCache)
{
    QTemporaryDir tmp;
    const QString dir = dirOf(tmp);
    const std::vector<double> values{1, 2};
    const RNcHyperSlab slab = slabOf({0}, {2}, 2);
    {
        RNcCache cache(nullptr, dir, true);
        confirm(cache, dir, "netcdf a {\ndimensions:\n\tn = 2 ;\n}\n");
        ASSERT_TRUE(cache.storeValues(values.data(), 0, 1, slab));
    }
    struct Case
    {
        const char* what;
        QByteArray info;
        bool served;
    } cases[] = {
        {"same header", "netcdf a {\ndimensions:\n\tn = 2 ;\n}\n", true},
        {"grown dimension", "netcdf a {\ndimensions:\n\tn = 3 ;\n}\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RNcCache cache(nullptr, dir, true);
        EXPECT_EQ(cache.itemCount(), 1);
        // Nothing is served before the header is known to be the cache's.
        EXPECT_TRUE(fetched<double>(cache, 0, 1, slab, 2).empty());
        confirm(cache, dir, c.info);
        EXPECT_EQ(fetched<double>(cache, 0, 1, slab, 2).empty(), !c.served);
    }
}

TEST(RNcCache, SecondRunOnTheSameDirectoryWorksWithoutCache)
{
    QTemporaryDir tmp;
    const QString dir = dirOf(tmp);
    const RNcHyperSlab slab = slabOf({0}, {3}, 3);
    const std::vector<int> first{1, 2, 3};
    const std::vector<int> second{7, 8, 9};
    RNcCache one(nullptr, dir, true);
    confirm(one, dir);
    ASSERT_TRUE(one.storeValues(first.data(), 0, 1, slab));
    {
        RNcCache two(nullptr, dir, true);
        EXPECT_FALSE(two.isActive());
        two.checkHeader();
        EXPECT_FALSE(two.storeValues(second.data(), 0, 1, slab));
        EXPECT_TRUE(fetched<int>(two, 0, 1, slab, 3).empty());
    }
    EXPECT_EQ(fetched<int>(one, 0, 1, slab, 3), first);
    one.close();
    // Once the first run is done the next one gets the cache.
    RNcCache three(nullptr, dir, true);
    EXPECT_TRUE(three.isActive());
    confirm(three, dir);
    EXPECT_EQ(fetched<int>(three, 0, 1, slab, 3), first);
}
