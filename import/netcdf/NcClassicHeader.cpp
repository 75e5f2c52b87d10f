#include "import/netcdf/NcClassicHeader.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint32_t tagDimension = 0x0A;
constexpr uint32_t tagVariable = 0x0B;
constexpr uint32_t tagAttribute = 0x0C;

// A bounds-checked big-endian reader over the header bytes; any overrun makes it fail for good.
class HeaderCursor
{
public:
    HeaderCursor(const QByteArray& bytes, bool wide) : data(bytes), wideCounts(wide) {}

    bool ok() const { return good; }
    uint64_t remaining() const { return good ? uint64_t(data.size()) - pos : 0; }

    uint64_t u32()
    {
        if (remaining() < 4)
            return fail();
        uint64_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | uint8_t(data[int(pos++)]);
        return v;
    }
    uint64_t u64()
    {
        const uint64_t high = u32();
        return (high << 32) | u32();
    }
    // Counts are 64 bits wide in CDF-5.
    uint64_t count() { return wideCounts ? u64() : u32(); }
    void skip(uint64_t n)
    {
        if (remaining() < n)
            fail();
        else
            pos += n;
    }
    // A name: its length, its bytes, padding to four bytes.
    QByteArray name()
    {
        const uint64_t n = count();
        if (n == 0 || n > 256 || remaining() < n) {
            fail();
            return QByteArray();
        }
        const QByteArray text = data.mid(int(pos), int(n));
        skip(padded(n));
        return text;
    }
    static uint64_t padded(uint64_t n) { return (n + 3) & ~uint64_t(3); }
    uint64_t fail()
    {
        good = false;
        return 0;
    }

private:
    const QByteArray& data;
    bool wideCounts;
    uint64_t pos = 0;
    bool good = true;
};

int typeSize(uint64_t type, bool cdf5)
{
    switch (type) {
    case 1: // byte
    case 2: // char
        return 1;
    case 3: // short
        return 2;
    case 4: // int
    case 5: // float
        return 4;
    case 6: // double
        return 8;
    case 7: // unsigned byte
        return cdf5 ? 1 : 0;
    case 8: // unsigned short
        return cdf5 ? 2 : 0;
    case 9: // unsigned int
        return cdf5 ? 4 : 0;
    case 10: // long long
    case 11: // unsigned long long
        return cdf5 ? 8 : 0;
    default:
        return 0;
    }
}

// The header's minimal bytes per element of each list bound every count by what is left.
bool readAttributes(HeaderCursor& c, bool cdf5)
{
    const uint64_t tag = c.u32();
    const uint64_t n = c.count();
    if (tag == 0)
        return c.ok() && n == 0;
    if (tag != tagAttribute || n > c.remaining() / 12)
        return false;
    QSet<QByteArray> names;
    for (uint64_t i = 0; i < n && c.ok(); ++i) {
        const QByteArray name = c.name();
        const int size = typeSize(c.u32(), cdf5);
        const uint64_t values = c.count();
        if (!c.ok() || size == 0 || names.contains(name) || values > c.remaining() / uint64_t(size))
            return false;
        names.insert(name);
        c.skip(HeaderCursor::padded(values * uint64_t(size)));
    }
    return c.ok();
}

} // namespace

bool ncClassicHeaderIsSound(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // the library reports what it cannot open
    const QByteArray magic = file.peek(4);
    if (magic.size() < 4 || !magic.startsWith("CDF"))
        return true;
    const int version = magic[3];
    if (version != 1 && version != 2 && version != 5)
        return false;
    const qint64 fileSize = file.size();
    // Headers of Argo and other station files are small; the whole header must lie in the file.
    const QByteArray bytes = file.read(std::min<qint64>(fileSize, qint64(64) << 20));
    const bool cdf5 = version == 5;
    HeaderCursor c(bytes, cdf5);
    c.skip(4);
    if (cdf5)
        c.u64();
    else
        c.u32();

    // Dimensions: at most one record dimension (length 0), unique names.
    uint64_t tag = c.u32();
    uint64_t dimCount = c.count();
    if (tag != 0 && (tag != tagDimension || dimCount > c.remaining() / 12))
        return false;
    if (tag == 0 && dimCount != 0)
        return false;
    QSet<QByteArray> dimNames;
    for (uint64_t i = 0; i < dimCount && c.ok(); ++i) {
        const QByteArray name = c.name();
        c.count();
        if (!c.ok() || dimNames.contains(name))
            return false;
        dimNames.insert(name);
    }
    if (!readAttributes(c, cdf5))
        return false;

    // Variables: unique names, known dimension ids and types.
    tag = c.u32();
    const uint64_t varCount = c.count();
    if (tag == 0)
        return c.ok() && varCount == 0;
    if (tag != tagVariable || varCount > c.remaining() / 24)
        return false;
    QSet<QByteArray> varNames;
    for (uint64_t i = 0; i < varCount && c.ok(); ++i) {
        const QByteArray name = c.name();
        const uint64_t rank = c.count();
        if (!c.ok() || varNames.contains(name) || rank > 1024 || rank > c.remaining() / 4)
            return false;
        varNames.insert(name);
        for (uint64_t d = 0; d < rank; ++d)
            if (c.count() >= dimCount)
                return false;
        if (!readAttributes(c, cdf5) || typeSize(c.u32(), cdf5) == 0)
            return false;
        c.count(); // vsize, which the library recomputes
        // The start of the data; record variables without records may start past the end.
        if (version == 1)
            c.u32();
        else
            c.u64();
    }
    return c.ok();
}
