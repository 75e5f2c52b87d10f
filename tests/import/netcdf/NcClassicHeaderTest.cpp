#include "import/netcdf/NcClassicHeader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

#include "NcTestFiles.h"
#include "TestFiles.h"

namespace {

const char* headerCdl = R"(netcdf header {
dimensions:
    n = 3 ;
    s = 4 ;
variables:
    float a(n) ;
        a:units = "m" ;
    char t(n, s) ;
    :title = "header" ;
data:
    a = 1, 2, 3 ;
}
)";

// Big-endian 32-bit word at offset, for the counts of a CDF-1 or CDF-2 header.
QByteArray withWord(QByteArray bytes, int offset, uint32_t word)
{
    for (int k = 0; k < 4; ++k)
        bytes[offset + k] = char((word >> (8 * (3 - k))) & 0xFF);
    return bytes;
}

// A CDF-1 header of no dimensions and variables whose one global attribute "a" has the given
// type and value count, and no values.
QByteArray oneAttribute(uint32_t type, uint32_t values)
{
    QByteArray b = withWord(QByteArray(48, '\0'), 0, 0x43444601u);
    b = withWord(b, 16, 0x0C);
    b = withWord(b, 20, 1);
    b = withWord(b, 24, 1);
    b[28] = 'a';
    b = withWord(b, 32, type);
    return withWord(b, 36, values);
}

// A file of the given bytes and whether the check calls its header sound.
struct HeaderCase
{
    const char* what;
    QByteArray bytes;
    bool sound;
};

void expectVerdicts(const QTemporaryDir& dir, const std::vector<HeaderCase>& cases)
{
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("case.nc");
        ASSERT_TRUE(writeFile(path, c.bytes));
        EXPECT_EQ(ncClassicHeaderIsSound(path), c.sound);
    }
}

} // namespace

TEST(NcClassicHeader, DamagedCountsAndNamesAreCaughtBeforeTheLibrarySeesThem)
{
    QTemporaryDir dir;
    const struct
    {
        const char* kind;
        bool classic;
    } kinds[] = {{"classic", true}, {"64-bit-offset", true}, {"64-bit-data", true}, {"nc4", false}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const QString path = ncgenFile(dir.path(), QStringLiteral("h-%1").arg(k.kind), headerCdl, k.kind);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(ncClassicHeaderIsSound(path));
        const QByteArray sound = fileBytes(path);
        const QString damaged = dir.filePath("damaged.nc");
        ASSERT_TRUE(writeFile(damaged, sound.left(sound.size() / 3)));
        // A cut classic header is damage; a cut HDF5 file is left to the library.
        EXPECT_EQ(ncClassicHeaderIsSound(damaged), !k.classic);
    }

    const QByteArray sound = fileBytes(dir.filePath("h-classic.nc"));
    // Magic, record count, dimension tag and count, then per dimension the name length, the name
    // padded to 4 bytes and the length: "n" at 20, "s" at 32.
    ASSERT_EQ(sound.mid(8, 8), QByteArray::fromHex("0000000a00000002"));
    expectVerdicts(dir, {
        {"as written", sound, true},
        {"dimension count beyond the file", withWord(sound, 12, 0x7FFFFFFFu), false},
        {"repeated magic", sound.left(8) + sound, false},
        {"empty name", withWord(sound, 16, 0), false},
        {"name longer than any", withWord(sound, 16, 100000), false},
        {"second dimension named like the first",
         [&] {
             QByteArray b = sound;
             b[32] = 'n';
             return b;
         }(),
         false},
        {"wrong list tag", withWord(sound, 8, 0x0B), false},
        {"64-bit integers in a classic file", oneAttribute(10, 200000000), false},
        {"a type of no version", oneAttribute(12, 0), false},
        {"an unsigned type in a classic file, no values", oneAttribute(9, 0), false},
        {"integers beyond the file", oneAttribute(4, 200000000), false},
        {"a text attribute without its values", oneAttribute(2, 0), true},
        {"not netCDF at all", QByteArray("plain text, not a header"), true},
        {"no bytes", QByteArray(), true},
    });
    EXPECT_TRUE(ncClassicHeaderIsSound(dir.filePath("absent.nc"))) << "the library reports missing files";
}

namespace {

// Names that differ by one letter from another of their list, so that one byte makes them equal.
const char* namesCdl = R"(netcdf names {
dimensions:
    n = 3 ;
    m = 2 ;
    k = 1 ;
variables:
    float a(n) ;
        a:units = "m" ;
        a:uxits = "x" ;
        a:zz = 1 ;
    float b(m) ;
    float c(k) ;
    :title = "t" ;
    :tixle = "u" ;
}
)";

// The bytes with the first occurrence of from replaced by to, of the same length.
QByteArray replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    const int at = bytes.indexOf(from);
    if (at >= 0)
        bytes.replace(at, from.size(), to);
    return bytes;
}

} // namespace

// Every list's names are unique wherever the repeated name stands in it.
TEST(NcClassicHeader, ARepeatedNameInAnyListIsDamage)
{
    QTemporaryDir dir;
    for (const char* kind : {"classic", "64-bit-offset", "64-bit-data"}) {
        SCOPED_TRACE(kind);
        const QString path = ncgenFile(dir.path(), QStringLiteral("names-%1").arg(kind), namesCdl, kind);
        ASSERT_FALSE(path.isEmpty());
        const QByteArray sound = fileBytes(path);
        // CDF-5 writes its name lengths in 64 bits.
        const QByteArray one = QByteArray(kind == QLatin1String("64-bit-data") ? 7 : 3, '\0') + '\1';
        const std::vector<HeaderCase> cases = {
            {"as written", sound, true},
            {"third dimension named like the first", replaced(sound, one + "k\0\0\0", one + "n\0\0\0"), false},
            {"third variable named like the first", replaced(sound, one + "c\0\0\0", one + "a\0\0\0"), false},
            {"a variable's attributes", replaced(sound, "uxits", "units"), false},
            {"the global attributes", replaced(sound, "tixle", "title"), false},
            {"a zero byte in a name", replaced(sound, "uxits", QByteArray("u\0its", 5)), false},
            {"names equal in another list", replaced(sound, one + "b\0\0\0", one + "k\0\0\0"), true},
        };
        // Each change found its bytes.
        for (size_t i = 1; i < cases.size(); ++i)
            ASSERT_NE(cases[i].bytes, sound) << cases[i].what;
        expectVerdicts(dir, cases);
    }
}

namespace {

// Fixed variables of several types and record variables, one of them alone in its record when
// only it is kept: each case cuts the file once inside its data.
const char* dataCdl = R"(netcdf data {
dimensions:
    t = UNLIMITED ;
    n = 3 ;
variables:
    short s(n) ;
    double d(n) ;
    int r(t) ;
    char c(t, n) ;
data:
    s = 1, 2, 3 ;
    d = 4, 5, 6 ;
    r = 7, 8, 9, 10 ;
    c = "abc", "def", "ghi", "jkl" ;
}
)";

const char* oneRecordVarCdl = R"(netcdf one {
dimensions:
    t = UNLIMITED ;
variables:
    short r(t) ;
data:
    r = 1, 2, 3, 4, 5 ;
}
)";

const char* noRecordsCdl = R"(netcdf none {
dimensions:
    t = UNLIMITED ;
    n = 2 ;
variables:
    float r(t, n) ;
    float f(n) ;
data:
    f = 1, 2 ;
}
)";

} // namespace

// A file shorter than its header says would read its missing tail as zeros: every cut inside the
// data is damage, the whole file and a longer one are not.
TEST(NcClassicHeader, DataCutOffByTheEndOfTheFileIsDamage)
{
    QTemporaryDir dir;
    for (const char* kind : {"classic", "64-bit-offset", "64-bit-data"}) {
        const struct
        {
            const char* name;
            const char* cdl;
        } files[] = {{"data", dataCdl}, {"one", oneRecordVarCdl}, {"none", noRecordsCdl}};
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(kind) + " " + f.name);
            const QString path = ncgenFile(dir.path(), QStringLiteral("%1-%2").arg(f.name, kind), f.cdl, kind);
            ASSERT_FALSE(path.isEmpty());
            const QByteArray sound = fileBytes(path);
            EXPECT_TRUE(ncClassicHeaderIsSound(path));
            // Every cut after the magic, in the header or in the data; the last three bytes may be
            // padding only.
            const QString cut = dir.filePath("cut.nc");
            QList<int> passed;
            for (int size = 4; size <= sound.size() - 4; ++size) {
                ASSERT_TRUE(writeFile(cut, sound.left(size)));
                if (ncClassicHeaderIsSound(cut))
                    passed << size;
            }
            EXPECT_EQ(passed, QList<int>()) << "of " << sound.size();
            ASSERT_TRUE(writeFile(cut, sound + QByteArray(8, '\0')));
            EXPECT_TRUE(ncClassicHeaderIsSound(cut)) << "a longer file is no damage";
        }
    }
}
