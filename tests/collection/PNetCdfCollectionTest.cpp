#include "collection/PNetCdfCollection.h"
#include "collection/PStation.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELStation.h"
#include "import/netcdf/RNetCdfFileReader.h"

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
constexpr double miss = -1e10;

// netCDF variables of the fake file, and the data variables that the emulation maps onto them.
enum NcVar { ncDepth, ncTemp, ncTempError, ncTempFlag, ncBottom, ncLabel, ncCount };
enum DataVar { depthVar, tempVar, bottomVar, constVar, missingVar, labelVar, unmappedVar };

// A file of two stations, in memory; every read is logged.
class FakeReader : public RNetCdfFileReader
{
public:
    explicit FakeReader(bool* destroyedFlag = nullptr) : destroyed(destroyedFlag)
    {
        isOpen = true;
        constantPrimaryValue = 7.5;
        dataVarNcIndex = {ncDepth, ncTemp, ncBottom, -1, -2, ncLabel};
        errorVarNcIndex = {-1, ncTempError, -1, -1, -1, -1};
        qfVarNcIndex = {-1, ncTempFlag, -1, -1, -1, -1};
        qfBaseChar = {'0', '0', '0', '0', '0', '0'};
    }
    ~FakeReader() override
    {
        if (destroyed)
            *destroyed = true;
    }

    bool setupEmulation(QELCollectionInfo* info) override { return info && emulationWorks; }
    int setStation(int station) override
    {
        current = station;
        return static_cast<int>(values[ncDepth][station].size());
    }
    void extractMetaValues(QELStation* station, int s) override
    {
        if (station)
            station->setRawValue(station->implementation()->collection()->metaVar(1), 0, longitudes[s], '0');
    }
    int setHyperSlabCurrStatAllSmpls(int ncVar, RNcHyperSlab& slab) override
    {
        slab.start = {static_cast<size_t>(current)};
        const int n = ncVar == ncLabel ? labels[current].size() : static_cast<int>(values[ncVar][current].size());
        slab.count = {static_cast<size_t>(n)};
        return n;
    }
    void getData(int ncVar, RNcHyperSlab& slab, int n, double* out) override
    {
        reads.push_back(ncVar);
        for (int i = 0; i < n; ++i)
            out[i] = values[ncVar][slab.start[0]][i];
    }
    void getTextData(int ncVar, RNcHyperSlab& slab, int n, char* out) override
    {
        reads.push_back(ncVar);
        std::memcpy(out, labels[slab.start[0]].constData(), static_cast<size_t>(n));
    }
    void getCurrentPos(double* lon, double* lat, RNcHyperSlab&) override { *lon = *lat = miss; }
    double getCurrentTime(RNcHyperSlab&) override { return miss; }
    int stationCount(int& pos, int* counts) override
    {
        pos = 0;
        const int figures[] = {7, 7, 7, 7, 2, 7};
        std::copy(std::begin(figures), std::end(figures), counts);
        return 2;
    }
    QString getNcString(const QELVariable*, int) override { return QString(); }

    bool emulationWorks = true;
    int current = -1;
    std::vector<int> reads;
    std::vector<std::vector<double>> values[ncCount] = {
        {{1, 2, 3}, {5, 6}},    {{10, 11, 12}, {20, miss}}, {{0.1, 0.2, 0.3}, {0.4, 0.5}},
        {{0, 4, 8}, {1, miss}}, {{4000}, {3000}},           {},
    };
    // Two texts of four bytes per station.
    QByteArray labels[2] = {QByteArray("ab\0\0cd\0\0", 8), QByteArray("ef\0\0gh\0\0", 8)};
    double longitudes[2] = {10.5, 20.25};
    bool* destroyed;
};

QELCollectionInfo* makeDefinition()
{
    QELVarPtrList metas, datas;
    metas.append(new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 21));
    metas.append(new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT));
    const char* names[] = {"Depth", "Temperature", "Bot. Depth", "Constant", "Missing", "Label", "Unmapped"};
    for (const char* name : names)
        datas.append(new V(name, "", V::BASIC, 2, std::strcmp(name, "Label") == 0 ? V::TEXT : V::FLOAT, 4));
    return new QELCollectionInfo(metas, datas, 0, {}, QELCollection::Ocean, QELCollection::Profiles,
                                 QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
}

class NetCdfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/";
        path = root + "file.nc";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fileContent);
    }

    // An opened storage with its reader, owned by a handle.
    PNetCdfCollection* openHandle(QELCollection& handle, FakeReader** readerOut = nullptr)
    {
        auto* storage = new PNetCdfCollection(path, root);
        handle.setCollection(storage);
        EXPECT_EQ(handle.open(QEL::ReadWrite), QEL::CollReadOnly);
        auto* reader = new FakeReader;
        EXPECT_TRUE(storage->setFileReader(reader, definition.get()));
        if (readerOut)
            *readerOut = reader;
        return storage;
    }

    const QByteArray fileContent = QByteArray("CDF\x01", 4);
    QTemporaryDir dir;
    QString root;
    QString path;
    std::unique_ptr<QELCollectionInfo> definition {makeDefinition()};
};

TEST_F(NetCdfTest, openingMakesTheDataDirectoryOnceAndWaitsForTheReader)
{
    for (int run = 0; run < 2; ++run) {
        PNetCdfCollection coll(path, root);
        EXPECT_EQ(coll.baseDir(), root + "file.Data/");
        EXPECT_EQ(coll.open(QEL::ReadWrite, QByteArray()), QEL::ReadOnly);
        EXPECT_FALSE(coll.isOpen());
        EXPECT_TRUE(coll.state() & PNetCdfCollection::WaitingForReader);
    }
    // The second opening reused the directory.
    QFile readme(root + "file.Data/views/readme.txt");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    EXPECT_EQ(readme.readAll(), QByteArray("QEL view files\n"));
    for (const char* sub : {"gobjects", "misc", "patches", "web"})
        EXPECT_TRUE(QFileInfo(root + "file.Data/" + sub).isDir()) << sub;
}

TEST_F(NetCdfTest, theReaderIsTakenOnlyWhenItCanEmulateTheDefinition)
{
    const struct
    {
        const char* name;
        bool opened;
        bool haveReader;
        bool readerOpen;
        bool emulation;
        bool ok;
    } cases[] = {
        {"not opened", false, true, true, true, false},    {"no reader", true, false, true, true, false},
        {"reader closed", true, true, false, true, false}, {"no emulation", true, true, true, false, false},
        {"taken", true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool destroyed = false;
        auto reader = std::make_unique<FakeReader>(&destroyed);
        reader->isOpen = c.readerOpen;
        reader->emulationWorks = c.emulation;
        {
            PNetCdfCollection coll(path, root);
            if (c.opened)
                coll.open(QEL::ReadOnly, QByteArray());
            EXPECT_EQ(coll.setFileReader(c.haveReader ? reader.get() : nullptr, definition.get()), c.ok);
            EXPECT_EQ(coll.isOpen(), c.ok);
            if (c.ok) {
                FakeReader* owned = reader.release();
                EXPECT_EQ(coll.netCdfFileReader(), owned);
                EXPECT_EQ(coll.stationCount(), 2);
                EXPECT_EQ(coll.dataVarCount(), 7);
                EXPECT_EQ(coll.metaVarID(V::METALONGITUDE), 1);
                EXPECT_EQ(coll.currentAccessMode(), QEL::ReadOnly);
                coll.close();
                EXPECT_TRUE(destroyed);
                EXPECT_EQ(coll.netCdfFileReader(), nullptr);
            }
        }
        EXPECT_EQ(destroyed, c.ok);
    }
}

TEST_F(NetCdfTest, theDefinitionIsTheEmulationsAndTakesNoAppendedVariables)
{
    QELVarPtrList metas, datas;
    metas.append(new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 21));
    datas.append(new V("Pressure", "dbar", V::BASIC, 1, V::FLOAT, 4));
    datas.append(new V("Salinity", "", V::BASIC, 3, V::FLOAT, 4));
    QELCollectionInfo emulated(metas, datas, 1, {}, QELCollection::Atmosphere, QELCollection::TimeSeries,
                               QELQualityFlagSet::SEADATANET, QELQualityFlagSet::ARGO);
    QELCollection handle;
    auto* storage = new PNetCdfCollection(path, root);
    handle.setCollection(storage);
    ASSERT_EQ(handle.open(QEL::ReadOnly), QEL::CollReadOnly);
    ASSERT_TRUE(storage->setFileReader(new FakeReader, &emulated));

    EXPECT_EQ(handle.appendMetaVar(new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT)), -1);
    EXPECT_EQ(handle.appendDataVar(new V("Oxygen", "", V::BASIC, 2, V::FLOAT)), -1);
    EXPECT_EQ(handle.metaVarCount(), 1);
    EXPECT_EQ(handle.dataVarCount(), 2);
    EXPECT_EQ(handle.metaVarID(V::METALATITUDE), QEL::missINT32);
    EXPECT_EQ(handle.primaryVarID(), 0);
    EXPECT_EQ(handle.primaryVar()->nameLabel(), "Pressure");
    QELCollection::DataField field = QELCollection::GeneralField;
    QELCollection::DataType type = QELCollection::GeneralType;
    handle.generalProperties(field, type);
    EXPECT_EQ(field, QELCollection::Atmosphere);
    EXPECT_EQ(type, QELCollection::TimeSeries);
    EXPECT_EQ(handle.sampleQfSet().setID(), QELQualityFlagSet::SEADATANET);
    EXPECT_EQ(handle.stationQfSet().setID(), QELQualityFlagSet::ARGO);
    EXPECT_TRUE(storage->setDataFieldAndType(QELCollection::Ocean, QELCollection::TimeSeries));
    EXPECT_FALSE(storage->setDataFieldAndType(QELCollection::Ocean, QELCollection::TimeSeries));

    // Closing forgets the definition and the schemes.
    handle.close();
    EXPECT_EQ(handle.metaVarCount(), 0);
    EXPECT_EQ(handle.dataVarCount(), 0);
    EXPECT_EQ(handle.stationCount(), 0);
    EXPECT_EQ(handle.sampleQfSet().setID(), QELQualityFlagSet::QEL);
    EXPECT_EQ(handle.stationQfSet().setID(), QELQualityFlagSet::QEL);
}

TEST_F(NetCdfTest, remoteFilesGetTheirOwnFolderInTheLocalDirectory)
{
    PNetCdfCollection remote("https://example.org/thredds/file.nc", root + "local/cache");
    EXPECT_EQ(remote.rootDir(), root + "local/cache/remote/file/");
    EXPECT_TRUE(QFileInfo(remote.rootDir()).isDir());
    EXPECT_EQ(remote.baseDir(), root + "local/cache/remote/file/file.Data/");
    EXPECT_EQ(remote.open(QEL::ReadOnly, QByteArray()), QEL::ReadOnly);
    EXPECT_TRUE(QFileInfo(remote.viewsDir()).isDir());
    EXPECT_FALSE(QFileInfo::exists(root + "file.Data"));
}

TEST_F(NetCdfTest, stationsAreReadThroughTheReader)
{
    QELCollection handle;
    FakeReader* reader = nullptr;
    PNetCdfCollection* storage = openHandle(handle, &reader);
    ASSERT_TRUE(handle.isOpen());
    QELStation first(&handle, 16), second(&handle, 16);
    ASSERT_EQ(first.readData(0), QEL::NoErr);
    // Reading another station moves the reader on; the first still gets its own values.
    ASSERT_EQ(second.readData(1), QEL::NoErr);
    EXPECT_DOUBLE_EQ(first.metaValue(handle.metaVar(1)), 10.5);
    EXPECT_DOUBLE_EQ(second.metaValue(handle.metaVar(1)), 20.25);

    const struct
    {
        QELStation* station;
        int var;
        std::vector<double> values; // empty: no array
        const char* flags;
        std::vector<double> errors;
    } cases[] = {
        {&first, depthVar, {1, 2, 3}, "111", {}},
        {&first, tempVar, {10, 11, 12}, "048", {0.1, 0.2, 0.3}},
        {&second, tempVar, {20, miss}, "11", {0.4, 0.5}},
        {&second, bottomVar, {3000, miss}, "11", {}},
        {&first, constVar, {7.5, 7.5, 7.5}, "111", {}},
        {&first, missingVar, {miss, miss, miss}, "111", {}},
        {&first, unmappedVar, {}, "111", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.var);
        const V* v = handle.dataVar(c.var);
        const size_t readsBefore = reader->reads.size();
        const double* values = c.station->data(v, false);
        if (c.var == missingVar || c.var == constVar) {
            EXPECT_EQ(reader->reads.size(), readsBefore);
        }
        ASSERT_EQ(values != nullptr, !c.values.empty());
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_DOUBLE_EQ(values[i], c.values[i]);
        const char* flags = c.station->qfData(v);
        ASSERT_TRUE(flags);
        EXPECT_EQ(QByteArray(flags, static_cast<int>(std::strlen(c.flags))), c.flags);
        const double* errors = c.station->errorData(v);
        ASSERT_EQ(errors != nullptr, !c.errors.empty());
        for (size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_DOUBLE_EQ(errors[i], c.errors[i]);
    }
    const char* labels = second.textData(handle.dataVar(labelVar));
    ASSERT_TRUE(labels);
    EXPECT_STREQ(labels, "ef");
    EXPECT_STREQ(labels + 4, "gh");

    QBitArray withErrors(7);
    withErrors.setBit(tempVar);
    EXPECT_EQ(storage->varsWithErrorValues(nullptr, 0), withErrors);
    EXPECT_EQ(storage->isovarDisplayVarIDList(), QList<int>({bottomVar}));
    EXPECT_EQ(storage->qfDataFromRaw(first.implementation(), definition->dataVar(0)), QEL::VarNotFound);
}

TEST_F(NetCdfTest, everyWritingOperationIsRefused)
{
    QELCollection handle;
    PNetCdfCollection* storage = openHandle(handle);
    QELStation station(&handle, 16);
    ASSERT_EQ(station.readData(0), QEL::NoErr);
    PStation* st = station.implementation();
    QStringList views;
    QString view;
    const struct
    {
        const char* operation;
        std::function<int()> call;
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
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), fileContent);
    EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList({"file.nc"}));
}
} // namespace
