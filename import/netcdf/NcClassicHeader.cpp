#include "import/netcdf/NcClassicHeader.h"

#include "util/ByteCursor.h"

#include <QFile>
#include <QSet>
#include <QSysInfo>

#include <cstdint>

namespace {

// Headers are inspected within this many bytes; larger ones are left to the library.
constexpr int64_t inspectedBytes = 16 * 1024 * 1024;
constexpr uint32_t tagDimension = 0x0A;
constexpr uint32_t tagVariable = 0x0B;
constexpr uint32_t tagAttribute = 0x0C;
constexpr int64_t maxNameLength = 256;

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
        // The record count, which may also read "streaming".
        cursor.skip(wide ? 8 : 4);
        int64_t dims = 0;
        if (!list(tagDimension, 8, dims))
            return verdict();
        QSet<QByteArray> names;
        for (int64_t i = 0; i < dims && ok(); ++i) {
            if (!uniqueName(names))
                return Verdict::Damaged;
            count();
        }
        if (!attributes())
            return verdict();
        int64_t vars = 0;
        if (!list(tagVariable, 16, vars))
            return verdict();
        names.clear();
        for (int64_t v = 0; v < vars && ok(); ++v) {
            if (!uniqueName(names))
                return Verdict::Damaged;
            const int64_t rank = count();
            if (!fits(rank, wide ? 8 : 4))
                return Verdict::Damaged;
            for (int64_t d = 0; d < rank && ok(); ++d)
                if (count() >= dims)
                    return Verdict::Damaged;
            if (!attributes())
                return verdict();
            if (!knownType(cursor.take<uint32_t>()))
                return Verdict::Damaged;
            count();
            cursor.skip(offsets64 ? 8 : 4);
        }
        return verdict();
    }

private:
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
    bool uniqueName(QSet<QByteArray>& names)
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
        const QByteArray name(p, int(n));
        if (name.contains('\0') || names.contains(name))
            damaged = true;
        names.insert(name);
        return !damaged;
    }
    bool knownType(uint32_t type) const { return type >= 1 && type <= (wide ? 11u : 6u); }
    bool attributes()
    {
        int64_t n = 0;
        if (!list(tagAttribute, 12, n))
            return false;
        QSet<QByteArray> names;
        for (int64_t i = 0; i < n && ok(); ++i) {
            if (!uniqueName(names))
                return false;
            const uint32_t type = cursor.take<uint32_t>(0);
            const int64_t values = count();
            if (!ok())
                return false;
            // A type the version cannot hold is damage like any other: the counts after it are unread.
            if (!knownType(type)) {
                damaged = true;
                return false;
            }
            static const int64_t sizes[] = {0, 1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};
            if (!fits(values, sizes[type]))
                return false;
            cursor.skip((values * sizes[type] + 3) / 4 * 4);
        }
        return ok();
    }

    ByteCursor cursor;
    int64_t fileSize;
    bool wholeFile;
    bool wide;
    bool offsets64;
    bool damaged = false;
};

} // namespace

bool ncClassicHeaderIsSound(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = file.read(inspectedBytes);
    if (head.size() < 4 || !head.startsWith("CDF"))
        return true;
    const int version = head.at(3);
    if (version != 1 && version != 2 && version != 5)
        return true;
    return HeaderWalk(head, file.size(), version).run() != Verdict::Damaged;
}
