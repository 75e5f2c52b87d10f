#include "import/netcdf/NcClassicHeader.h"

#include "util/ByteCursor.h"

#include <QFile>
#include <QSysInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Headers are inspected within this many bytes; larger ones are left to the library.
constexpr int64_t inspectedBytes = 16 * 1024 * 1024;
constexpr uint32_t tagDimension = 0x0A;
constexpr uint32_t tagVariable = 0x0B;
constexpr uint32_t tagAttribute = 0x0C;
constexpr int64_t maxNameLength = 256;
// Bytes of a value of each external type, by its number.
constexpr int64_t typeSizes[] = {0, 1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};

enum class Verdict { Sound, Damaged, Undecided };

class HeaderWalk
{
public:
    HeaderWalk(const QByteArray& bytes, int64_t fileSize, int version)
        : cursor(bytes, QSysInfo::ByteOrder == QSysInfo::LittleEndian), fileSize(fileSize),
          wholeFile(bytes.size() >= fileSize), wide(version == 5), offsets64(version != 1)
    {
        cursor.skip(4);
    }

    Verdict run()
    {
        // The record count, which may also read "streaming" (all bits set).
        const int64_t records = wide ? cursor.take<int64_t>(-1) : int64_t(cursor.take<uint32_t>(0xFFFFFFFFu));
        const bool streaming = wide ? records < 0 : records == 0xFFFFFFFFll;
        int64_t dims = 0;
        if (!list(tagDimension, 8, dims))
            return verdict();
        std::vector<int64_t> lengths;
        listNames.clear();
        for (int64_t i = 0; i < dims && ok(); ++i) {
            if (!name(listNames))
                return Verdict::Damaged;
            lengths.push_back(count());
        }
        if (!distinct(listNames))
            return Verdict::Damaged;
        if (!attributes())
            return verdict();
        int64_t vars = 0;
        if (!list(tagVariable, 16, vars))
            return verdict();
        listNames.clear();
        std::vector<Extent> extents;
        for (int64_t v = 0; v < vars && ok(); ++v) {
            if (!name(listNames))
                return Verdict::Damaged;
            const int64_t rank = count();
            if (!fits(rank, wide ? 8 : 4))
                return Verdict::Damaged;
            Extent extent;
            for (int64_t d = 0; d < rank && ok(); ++d) {
                const int64_t dim = count();
                if (dim >= dims)
                    return Verdict::Damaged;
                if (!ok())
                    break;
                // Only the first dimension may be the record dimension (length 0).
                if (d == 0 && lengths[size_t(dim)] == 0)
                    extent.record = true;
                else
                    extent.values = cappedProduct(extent.values, lengths[size_t(dim)]);
            }
            if (!attributes()) {
                distinct(listNames);
                return verdict();
            }
            const uint32_t type = cursor.take<uint32_t>();
            if (!knownType(type))
                return Verdict::Damaged;
            count();
            extent.bytes = cappedProduct(extent.values, typeSizes[type]);
            extent.begin = offsets64 ? cursor.take<int64_t>(-1) : int64_t(cursor.take<uint32_t>(0));
            extents.push_back(extent);
        }
        if (!distinct(listNames))
            return Verdict::Damaged;
        if (verdict() == Verdict::Sound && !streaming && !dataWithinFile(extents, records))
            return Verdict::Damaged;
        return verdict();
    }

private:
    struct Extent
    {
        bool record = false;
        int64_t values = 1; // per record for a record variable
        int64_t bytes = 0;
        int64_t begin = 0;
    };

    static constexpr int64_t beyond = int64_t(1) << 60;

    // a * b, or a value beyond any file when it would overflow.
    static int64_t cappedProduct(int64_t a, int64_t b)
    {
        if (a < 0 || b < 0 || (b != 0 && a > beyond / b))
            return beyond;
        return a * b;
    }

    // A file cut short reads its missing tail as zeros through the library: every variable's data,
    // the last record's included, must lie within the file.
    bool dataWithinFile(const std::vector<Extent>& extents, int64_t records) const
    {
        int64_t recordSize = 0;
        int recordVars = 0;
        for (const Extent& e : extents)
            if (e.record) {
                // Each record variable's slice is padded to 4 bytes, unless it is the only one.
                recordSize = std::min(beyond, recordSize + (e.bytes + 3) / 4 * 4);
                ++recordVars;
            }
        if (recordVars == 1)
            for (const Extent& e : extents)
                if (e.record)
                    recordSize = e.bytes;
        for (const Extent& e : extents) {
            if (e.bytes == 0 || (e.record && records == 0))
                continue;
            if (e.begin < 0 || e.begin > fileSize)
                return false;
            int64_t end = e.begin;
            if (e.record)
                end += cappedProduct(records - 1, recordSize);
            end += e.bytes;
            if (end < e.begin || end > fileSize)
                return false;
        }
        return true;
    }

    bool ok() const { return cursor.ok() && !damaged; }
    Verdict verdict() const
    {
        if (damaged)
            return Verdict::Damaged;
        if (cursor.ok())
            return Verdict::Sound;
        return wholeFile ? Verdict::Damaged : Verdict::Undecided;
    }
    // A count or length: 32 bits, 64 in CDF-5; negative ones are damage.
    int64_t count()
    {
        if (wide) {
            const int64_t n = cursor.take<int64_t>(0);
            damaged = damaged || n < 0;
            return n;
        }
        return int64_t(cursor.take<uint32_t>(0));
    }
    // Each element takes at least minBytes, so more than the file can hold is damage.
    bool fits(int64_t n, int64_t minBytes)
    {
        if (n < 0 || n > (fileSize - cursor.position()) / minBytes)
            damaged = true;
        return !damaged;
    }
    // The tag and element count of a list; an absent list has two zeros.
    bool list(uint32_t tag, int64_t minBytes, int64_t& n)
    {
        const uint32_t t = cursor.take<uint32_t>(0);
        n = count();
        if (!ok())
            return false;
        if (t == 0 && n == 0)
            return true;
        if (t != tag)
            damaged = true;
        return fits(n, minBytes);
    }
    // False for damage; a name cut off by the end of the inspected bytes is left to verdict().
    // The name is kept as a view into the inspected bytes, which outlive the walk.
    bool name(std::vector<std::string_view>& names)
    {
        const int64_t n = count();
        if (!cursor.ok())
            return !damaged;
        if (n < 1 || n > maxNameLength) {
            damaged = true;
            return false;
        }
        const char* p = cursor.view((n + 3) / 4 * 4);
        if (!p)
            return !damaged;
        if (std::memchr(p, '\0', size_t(n)))
            damaged = true;
        names.emplace_back(p, size_t(n));
        return !damaged;
    }
    // Names of one list are unique: checked once for the names read, a node per name would make
    // every header cost hundreds of small allocations.
    bool distinct(std::vector<std::string_view>& names)
    {
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end())
            damaged = true;
        return !damaged;
    }
    bool knownType(uint32_t type) const { return type >= 1 && type <= (wide ? 11u : 6u); }
    bool attributes()
    {
        int64_t n = 0;
        if (!list(tagAttribute, 12, n))
            return false;
        attributeNames.clear();
        for (int64_t i = 0; i < n && ok(); ++i) {
            if (!name(attributeNames))
                return false;
            const uint32_t type = cursor.take<uint32_t>(0);
            const int64_t values = count();
            if (!ok()) {
                distinct(attributeNames);
                return false;
            }
            // A type the version cannot hold is damage like any other: the counts after it are unread.
            if (!knownType(type)) {
                damaged = true;
                return false;
            }
            if (!fits(values, typeSizes[type]))
                return false;
            cursor.skip((values * typeSizes[type] + 3) / 4 * 4);
        }
        return distinct(attributeNames) && ok();
    }

    ByteCursor cursor;
    int64_t fileSize;
    bool wholeFile;
    bool wide;
    bool offsets64;
    bool damaged = false;
    // Reused from list to list; a variable's attributes are read while the variables' names are kept.
    std::vector<std::string_view> listNames;
    std::vector<std::string_view> attributeNames;
};

} // namespace

bool ncClassicHeaderIsSound(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // Asked for more than the file holds, the read would allocate the whole 16 MiB first.
    const QByteArray head = file.read(std::min(inspectedBytes, static_cast<int64_t>(file.size())));
    if (head.size() < 4 || !head.startsWith("CDF"))
        return true;
    const int version = head.at(3);
    if (version != 1 && version != 2 && version != 5)
        return true;
    return HeaderWalk(head, file.size(), version).run() != Verdict::Damaged;
}
