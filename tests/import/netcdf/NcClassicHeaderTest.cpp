#include "import/netcdf/NcClassicHeader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "NcTestFiles.h"
#include "TestFiles.h"

namespace {

const char* headerCdl = R"(netcdf h {
dimensions:
    N_PROF = 2 ;
    N_HISTORY = UNLIMITED ;
variables:
    float PRES(N_PROF) ;
        PRES:_FillValue = 99999.f ;
    char HISTORY(N_HISTORY) ;
data:
 PRES = 1, 2 ;
}
)";

QByteArray with(QByteArray bytes, int at, const QByteArray& replacement)
{
    return bytes.replace(at, replacement.size(), replacement);
}

} // namespace

TEST(NcClassicHeader, DamagedClassicHeadersAreTurnedAwayOthersPass)
{
    QTemporaryDir dir;
    const QByteArray classic = fileBytes(ncgenFile(dir.path(), "c", headerCdl, "classic"));
    const QByteArray offset64 = fileBytes(ncgenFile(dir.path(), "o", headerCdl, "64-bit offset"));
    const QByteArray cdf5 = fileBytes(ncgenFile(dir.path(), "f", headerCdl, "cdf5"));
    const QByteArray nc4 = fileBytes(ncgenFile(dir.path(), "n", headerCdl, "nc4"));
    ASSERT_TRUE(classic.startsWith("CDF\x01"));
    ASSERT_TRUE(offset64.startsWith("CDF\x02"));
    ASSERT_TRUE(cdf5.startsWith("CDF\x05"));
    // Classic layout: magic, record count, dimension tag at 8 and its count at 12, the first
    // name's length at 16 and its bytes at 20 ("N_PROF" padded to 8), its length at 28, the
    // second name's length at 32.
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool sound;
    } cases[] = {
        {"classic", classic, true},
        {"64-bit offset", offset64, true},
        {"cdf5", cdf5, true},
        {"netCDF-4", nc4, true},
        {"not netCDF", "hello", true},
        {"unknown version", with(classic, 3, "\x03"), false},
        {"header repeated", classic.left(8) + classic, false},
        {"huge dimension count", with(classic, 12, QByteArray("\x7f\xff\xff\xff", 4)), false},
        {"huge name length", with(classic, 16, QByteArray("\x00\x01\x00\x00", 4)), false},
        {"duplicate dimension name", with(classic, 32, QByteArray("\x00\x00\x00\x06N_PROF\x00\x00", 12)), false},
        {"cut in the header", classic.left(40), false},
        {"bad list tag", with(classic, 8, QByteArray("\x00\x00\x00\x0b", 4)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("t.nc");
        ASSERT_TRUE(writeFile(path, c.bytes));
        EXPECT_EQ(ncClassicHeaderIsSound(path), c.sound);
    }
}
