/*
 * Checks how a collection storage presents a NetCDF file as read-only stations, using a small
 * two-profile file generated from the text below. The fixture puts a fresh copy of that file in a
 * temporary directory for each test and builds a reader whose emulation maps the file's variables
 * to collection variables. The storage must be opened first and given the reader second; until
 * then it knows its directories but does not count as open. The tests follow that path from
 * opening, through the choice of reader and the resulting definition, to station values, and end
 * by trying the writing operations and comparing the file's bytes.
 */
#include "collection/PNetCdfCollection.h"
#include "collection/PStation.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELStation.h"
#include "import/netcdf/RNetCdfFileReader.h"

#include "NetCdfEmulation.h"
#include "TestFiles.h"
#include "import/netcdf/NcTestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {
using V = QELVariable;
// Expected wherever the file has a fill value: the second profile's TEMP = 20, _, _ is read as 20,
// miss, miss.
constexpr double miss = -1e10;

// Two profiles of three levels: flags stored as numbers, an error variable, a station value and
// a text per sample.
const QByteArray profileCdl = R"(netcdf file {
dimensions:
	N_PROF = 2 ;
	N_LEVELS = 3 ;
	STRING4 = 4 ;
variables:
	double LONGITUDE(N_PROF) ;
		LONGITUDE:units = "degree_east" ;
	double LATITUDE(N_PROF) ;
		LATITUDE:units = "degree_north" ;
	double JULD(N_PROF) ;
		JULD:units = "days since 1950-01-01 00:00:00" ;
	float PRES(N_PROF, N_LEVELS) ;
	float TEMP(N_PROF, N_LEVELS) ;
	byte TEMP_qc(N_PROF, N_LEVELS) ;
		TEMP_qc:conventions = "Argo reference table 2" ;
	float TEMP_err(N_PROF, N_LEVELS) ;
	float BOTTOM(N_PROF) ;
	char LABEL(N_PROF, N_LEVELS, STRING4) ;
data:
	LONGITUDE = 10.5, -20.25 ;
	LATITUDE = 1, 2 ;
	JULD = 20000.5, 20001 ;
	PRES = 1, 2, 3, 5, 6, _ ;
	TEMP = 10, 11, 12, 20, _, _ ;
	TEMP_qc = 0, 4, 8, 1, 1, _ ;
	TEMP_err = 0.125, 0.25, 0.5, 0.75, 1, _ ;
	BOTTOM = 4000, 3000 ;
	LABEL = "ab", "cd", "x", "ef", "gh", "" ;
}
)";

// The index of the data variable named name; -1 when none.
template <typename Collection> int dataVarNamed(const Collection& handle, const char* name)
{
    // A template because the tests search both a storage and the handle around it; the first
    // exact, case-sensitive match wins.
    for (int i = 0; i < handle.dataVarCount(); ++i)
        if (handle.dataVar(i)->nameLabel() == QLatin1String(name))
            return i;
    return -1;
}

// The members outlive the handles and storages, which are locals of the test bodies, so the raw
// pointers to the definition stay valid while those are in use.
class NetCdfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The file is generated in a subdirectory so that the root holds file.nc as its only plain
        // file, which the last test relies on when it lists the root.
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/src"));
        root = dir.path() + "/";
        path = root + "file.nc";
        // A failed assertion here keeps the test body from running, so no test works on a file
        // that was not made.
        ASSERT_TRUE(QFile::copy(ncgenFile(root + "src", "file", profileCdl), path));
        fileContent = fileBytes(path);
    }

    // The file's reader with the profile emulation over pressure; null when it does not open.
    std::unique_ptr<RNetCdfFileReader> reader(const char* primary = "PRES")
    {
        // The reader is emulated with the fixture's current definition, so a test that replaces
        // the definition must do so before calling this.
        return emulatedNetCdfReader(path, primary, definition.get(), "N_LEVELS");
    }

    // An opened storage with its reader, owned by a handle.
    PNetCdfCollection* openHandle(QELCollection& handle, RNetCdfFileReader** readerOut = nullptr)
    {
        auto* storage = new PNetCdfCollection(path, root);
        handle.setCollection(storage);
        // Write access is asked for on purpose: the answer is read-only all the same. EXPECT is
        // used because ASSERT cannot return from a function with a result, so callers check for
        // themselves that the handle is usable.
        EXPECT_EQ(handle.open(QEL::ReadWrite), QEL::CollReadOnly);
        RNetCdfFileReader* made = reader().release();
        // This has to follow open(), as an unopened storage refuses a reader. From here the
        // storage owns the released reader, and the pointer given out through readerOut is only
        // borrowed.
        EXPECT_TRUE(storage->setFileReader(made, definition.get()));
        if (readerOut)
            *readerOut = made;
        return storage;
    }

    QByteArray fileContent;
    QTemporaryDir dir;
    QString root;
    QString path;
    std::unique_ptr<QELCollectionInfo> definition {netCdfSourceDescription()};
};

TEST_F(NetCdfTest, openingMakesTheDataDirectoryOnceAndWaitsForTheReader)
{
    // Each run has its own collection object, so the second can know of the first only through
    // what is on disk.
    for (int run = 0; run < 2; ++run) {
        PNetCdfCollection coll(path, root);
        EXPECT_EQ(coll.baseDir(), root + "file.Data/");
        EXPECT_EQ(coll.open(QEL::ReadWrite, QByteArray()), QEL::ReadOnly);
        // open() has reported its access mode, yet the collection is not open before a reader is
        // set; the state flag tells this apart from a failure.
        EXPECT_FALSE(coll.isOpen());
        EXPECT_TRUE(coll.state() & PNetCdfCollection::WaitingForReader);
    }
    // The second opening reused the directory.
    QFile readme(root + "file.Data/views/readme.txt");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    // The whole content is compared, so a second opening that appended the text again would be
    // noticed.
    EXPECT_EQ(readme.readAll(), QByteArray("QEL view files\n"));
    for (const char* sub : {"gobjects", "misc", "patches", "web"})
        EXPECT_TRUE(QFileInfo(root + "file.Data/" + sub).isDir()) << sub;
}

// Each refused row differs from the accepted last row in exactly one condition, so a refusal can
// be traced to that condition.
TEST_F(NetCdfTest, theReaderIsTakenOnlyWhenItCanEmulateTheDefinition)
{
    const struct
    {
        const char* name;
        bool opened;
        bool haveReader;
        bool analysed;
        const char* primary;
        bool ok;
    } cases[] = {
        {"not opened", false, true, true, "PRES", false},
        {"no reader", true, false, true, "PRES", false},
        {"file not open", true, true, false, "PRES", false},
        {"a flag variable as primary", true, true, true, "TEMP_qc", false},
        {"taken", true, true, true, "PRES", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new definition per case keeps anything done to it in one case out of the next.
        definition = netCdfSourceDescription();
        std::unique_ptr<RNetCdfFileReader> r = c.analysed
            ? reader(c.primary)
            : std::make_unique<RNetCdfFileReader>(nullptr, path, QString());
        // The reader exists even with TEMP_qc as primary, so the refusal in that case comes from
        // setFileReader().
        ASSERT_TRUE(r);
        PNetCdfCollection coll(path, root);
        if (c.opened)
            coll.open(QEL::ReadOnly, QByteArray());
        // The reader is lent with get(), not released: after a refusal the unique_ptr still owns
        // it and deletes it.
        EXPECT_EQ(coll.setFileReader(c.haveReader ? r.get() : nullptr, definition.get()), c.ok);
        EXPECT_EQ(coll.isOpen(), c.ok);
        if (!c.ok)
            continue;
        // Once taken, the reader belongs to the collection; without this release it would be
        // deleted twice.
        RNetCdfFileReader* owned = r.release();
        EXPECT_EQ(coll.netCdfFileReader(), owned);
        EXPECT_EQ(coll.stationCount(), 2);
        EXPECT_EQ(coll.primaryVar()->nameLabel(), "PRES");
        // PRES takes index 0 as the primary variable, so TEMP comes at 1 or later. Its flag and
        // error variables are attached to it and do not appear as data variables of their own.
        EXPECT_GE(dataVarNamed(coll, "TEMP"), 1);
        EXPECT_EQ(dataVarNamed(coll, "TEMP_qc"), -1);
        EXPECT_EQ(dataVarNamed(coll, "TEMP_err"), -1);
        EXPECT_EQ(coll.currentAccessMode(), QEL::ReadOnly);
        coll.close();
        EXPECT_EQ(coll.netCdfFileReader(), nullptr);
    }
}

TEST_F(NetCdfTest, theDefinitionIsTheEmulationsAndTakesNoAppendedVariables)
{
    QELCollection handle;
    openHandle(handle);
    ASSERT_TRUE(handle.isOpen());
    const int metas = handle.metaVarCount();
    const int datas = handle.dataVarCount();
    // A refused variable gives -1 instead of an index, and the counts taken above must not change.
    EXPECT_EQ(handle.appendMetaVar(new V("Extra", "", V::METABASIC, 3, V::FLOAT)), -1);
    EXPECT_EQ(handle.appendDataVar(new V("Oxygen", "", V::BASIC, 2, V::FLOAT)), -1);
    EXPECT_EQ(handle.metaVarCount(), metas);
    EXPECT_EQ(handle.dataVarCount(), datas);
    EXPECT_EQ(handle.primaryVarID(), 0);
    EXPECT_EQ(handle.primaryVar()->nameLabel(), "PRES");
    // Closing forgets the definition.
    handle.close();
    EXPECT_EQ(handle.metaVarCount(), 0);
    EXPECT_EQ(handle.dataVarCount(), 0);
    EXPECT_EQ(handle.stationCount(), 0);
}

TEST_F(NetCdfTest, remoteFilesGetTheirOwnFolderInTheLocalDirectory)
{
    PNetCdfCollection remote("https://example.org/thredds/file.nc", root + "local/cache");
    EXPECT_EQ(remote.rootDir(), root + "local/cache/remote/file/");
    // The test never makes local/cache itself, so this shows that constructing the collection
    // creates the whole path, before open().
    EXPECT_TRUE(QFileInfo(remote.rootDir()).isDir());
    EXPECT_EQ(remote.baseDir(), root + "local/cache/remote/file/file.Data/");
    EXPECT_EQ(remote.open(QEL::ReadOnly, QByteArray()), QEL::ReadOnly);
    EXPECT_TRUE(QFileInfo(remote.viewsDir()).isDir());
    // The remote file has the same base name as the local one, so a data directory placed beside
    // file.nc would show up here.
    EXPECT_FALSE(QFileInfo::exists(root + "file.Data"));
}

TEST_F(NetCdfTest, stationsAreReadThroughTheReader)
{
    QELCollection handle;
    RNetCdfFileReader* reader = nullptr;
    PNetCdfCollection* storage = openHandle(handle, &reader);
    ASSERT_TRUE(handle.isOpen());
    // Both stations share one handle and therefore one reader, which is what makes the interleaved
    // reads below a real check.
    QELStation first(&handle, 16), second(&handle, 16);
    ASSERT_EQ(first.readData(0), QEL::NoErr);
    // Reading another station moves the reader on; the first still gets its own values.
    ASSERT_EQ(second.readData(1), QEL::NoErr);
    const V* lon = handle.metaVar(V::METALONGITUDE);
    const V* lat = handle.metaVar(V::METALATITUDE);
    ASSERT_TRUE(lon && lat);
    EXPECT_DOUBLE_EQ(first.metaValue(lon), 10.5);
    // Meta values are the file's; positions for maps are folded by the reader.
    EXPECT_DOUBLE_EQ(second.metaValue(lon), -20.25);
    EXPECT_DOUBLE_EQ(second.metaValue(lat), 2);
    // The cruise is named after the file, and the station label counts from 1: index 1 gives "2".
    EXPECT_STREQ(first.textValue(handle.metaVar(V::METACRUISE), 0), "file.nc");
    EXPECT_STREQ(second.textValue(handle.metaVar(V::METASTATION), 0), "2");

    const int pres = dataVarNamed(handle, "PRES");
    const int temp = dataVarNamed(handle, "TEMP");
    const int bottom = dataVarNamed(handle, "BOTTOM");
    ASSERT_EQ(pres, 0);
    ASSERT_GT(temp, 0);
    ASSERT_GT(bottom, 0);
    const struct
    {
        QELStation* station;
        int var;
        std::vector<double> values;
        // One character per sample: the numbers 0, 4, 8 become "048", and a variable without flags
        // gives '0' throughout. A flag does not depend on its value: the second station's TEMP
        // flags 1, 1, _ give "110" although its second value is missing.
        const char* flags;
        std::vector<double> errors; // empty: no error values
    } cases[] = {
        {&first, pres, {1, 2, 3}, "000", {}},
        {&first, temp, {10, 11, 12}, "048", {0.125, 0.25, 0.5}},
        {&second, temp, {20, miss, miss}, "110", {0.75, 1, miss}},
        // A station value fills every sample.
        {&second, bottom, {3000, 3000, 3000}, "000", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.var);
        const V* v = handle.dataVar(c.var);
        const double* values = c.station->data(v, false);
        ASSERT_TRUE(values);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_DOUBLE_EQ(values[i], c.values[i]) << i;
        const char* flags = c.station->qfData(v);
        ASSERT_TRUE(flags);
        // The length comes from the expected text, so the flags need no terminating null.
        EXPECT_EQ(QByteArray(flags, static_cast<int>(std::strlen(c.flags))), c.flags);
        const double* errors = c.station->errorData(v);
        // The pointer must be null exactly when no errors are expected; the loop below then has no
        // passes and never touches it.
        ASSERT_EQ(errors != nullptr, !c.errors.empty());
        for (size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_DOUBLE_EQ(errors[i], c.errors[i]) << i;
    }
    const int label = dataVarNamed(handle, "LABEL");
    ASSERT_GT(label, 0);
    const char* labels = second.textData(handle.dataVar(label));
    ASSERT_TRUE(labels);
    EXPECT_STREQ(labels, "ef");
    // Texts lie at a fixed stride of 5 bytes, the 4 characters of STRING4 plus a terminator, so
    // sample k starts at 5 * k.
    EXPECT_STREQ(labels + 5, "gh");

    // Comparing the full bit array also proves that no variable but TEMP reports error values.
    QBitArray withErrors(handle.dataVarCount());
    withErrors.setBit(temp);
    EXPECT_EQ(storage->varsWithErrorValues(nullptr, 0), withErrors);
    EXPECT_TRUE(storage->isovarDisplayVarIDList().contains(bottom));
    EXPECT_FALSE(storage->isovarDisplayVarIDList().contains(pres));
}

TEST_F(NetCdfTest, everyWritingOperationIsRefused)
{
    QELCollection handle;
    PNetCdfCollection* storage = openHandle(handle);
    QELStation station(&handle, 16);
    // With a station loaded, the writing calls below cannot fail merely for want of data.
    ASSERT_EQ(station.readData(0), QEL::NoErr);
    PStation* st = station.implementation();
    QStringList views;
    QString view;
    const struct
    {
        const char* operation;
        // The common int result lets calls with different return types share one table. The
        // lambdas capture locals by reference and run only in the loop below, while those are
        // alive.
        std::function<int()> call;
        // There is no single refusal code: writeData gives CollFormatUnsupported where
        // writeMetaData gives CollWriteErr, and others answer 0.
        int result;
    } cases[] = {
        {"writeData",
         [&] {
             int id = 0;
             return int(storage->writeData(id, st, true));
         },
         QEL::CollFormatUnsupported},
        {"writeMetaData", [&] { return int(storage->writeMetaData(0, st)); }, QEL::CollWriteErr},
        {"writeMetaData at", [&] { return int(storage->writeMetaData(0, st, 0)); }, QEL::CollWriteErr},
        {"writeDataAndMetaData", [&] { return int(storage->writeDataAndMetaData(0, st, 0)); }, QEL::CollWriteErr},
        {"package", [&] { return int(storage->package(root + "p.zip", nullptr)); }, QEL::CollCopyErr},
        {"copy", [&] { return int(storage->copy(root + "c.nc", views, nullptr)); }, 0},
        {"rename", [&] { return int(storage->rename(root + "r.nc", view, views)); }, 0},
        {"deleteStations",
         [&] {
             const int ids[] = {0};
             return storage->deleteStations(ids, 1);
         },
         0},
        {"changePassword", [&] { return int(handle.changePassword("", "secret")); }, 0},
        {"isPasswordProtected", [&] { return int(handle.isPasswordProtected()); }, 0},
        {"sizeOfDataFile", [&] { return int(handle.sizeOfDataFile()); }, 0},
        {"writeStationCount", [&] { return int(handle.writeStationCount()); }, QEL::CollWriteErr},
        {"station writeData", [&] { return int(station.implementation()->writeData(0, false)); }, QEL::CollWriteErr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), c.result) << c.operation;
    EXPECT_EQ(handle.stationCount(), 2);
    // Directories are not listed, so src and file.Data do not count. Any p.zip, c.nc or r.nc left
    // by package, copy or rename would, as would file.nc under another name.
    EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList({"file.nc"}));
    EXPECT_EQ(fileBytes(path), fileContent);
}
} // namespace
