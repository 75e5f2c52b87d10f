#include "import/readers/RWodNcFileReader.h"

#include "collection/QELCollectionInfo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "FileMutations.h"
#include "TestPaths.h"
#include "WodNcTestFile.h"
#include "WodTestSupport.h"
#include "import/netcdf/NcTestFiles.h"

#include <netcdf.h>

#include <cmath>

namespace {

constexpr double miss = -1e10;

struct NcFile : ::testing::Test
{
    std::vector<WodReadStation> read(const QString& path, bool* accepted = nullptr)
    {
        std::vector<WodReadStation> stations;
        RWodNcFileReader reader(&importer, path, QString());
        const bool ok = readAllStations(reader, stations, messages);
        if (accepted)
            *accepted = ok;
        return stations;
    }
    QTemporaryDir dir;
    WodResourcesScope resources;
    RImporter importer;
    RMessageList messages;
};

int dataIndex(const char* name)
{
    const QELCollectionInfo* info = RWodResources::ociWod;
    for (int i = 0; i < info->dataVarCount(); ++i)
        if (info->dataVar(i)->nameLabel() == name)
            return i;
    ADD_FAILURE() << "no data variable " << name;
    return 0;
}

} // namespace

TEST_F(NcFile, OnlyWorldOceanDatabaseProfileFilesAreAccepted)
{
    const struct
    {
        const char* name;
        QByteArray source;
        QByteArray featureType;
        bool accepted;
    } cases[] = {
        {"exact", "World Ocean Database", "Profile", true},
        {"lower", "World Ocean Database", "profile", false},
        {"longer", "World Ocean Database 2018", "Profile", false},
        {"other", "International Quality Controlled Oceanographic Database (IQuOD)", "Profile", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = ncgenFile(dir.path(), c.name, wodCdl(c.source, c.featureType), "classic");
        ASSERT_FALSE(path.isEmpty());
        messages.clear();
        RWodNcFileReader reader(&importer, path, QString());
        bool confirmed = false;
        EXPECT_EQ(reader.analyzeImportFile(&messages, true, true, true, confirmed), c.accepted);
        EXPECT_EQ(messages.count("Not a World Ocean Database netCDF profile file.", Qt::CaseSensitive),
                  c.accepted ? 0 : 1);
        if (c.accepted) {
            EXPECT_EQ(reader.stationCount, 3);
        }
    }
    messages.clear();
    RWodNcFileReader absent(&importer, dir.filePath("absent.nc"), QString());
    bool confirmed = false;
    EXPECT_FALSE(absent.analyzeImportFile(&messages, true, true, true, confirmed));
    EXPECT_EQ(messages.count("File could not be opened.", Qt::CaseSensitive), 1);
}

TEST_F(NcFile, CastsTakeTheirOwnRowsOfEachVariable)
{
    const QString path = ncgenFile(dir.path(), "wod", wodCdl(), "classic");
    ASSERT_FALSE(path.isEmpty());
    RWodNcFileReader reader(&importer, path, QString());
    bool confirmed = false;
    ASSERT_TRUE(reader.analyzeImportFile(&messages, true, true, true, confirmed));
    const QELCollectionInfo* info = RWodResources::ociWod;
    reader.autoConnectTargetDataVars(info);
    reader.autoConnectTargetMetaVars(info);
    RImportStation station(info);
    QList<int> ids;
    for (int i = 0; i < info->dataVarCount(); ++i)
        ids << i;
    station.setActiveTargetVarIDs(ids);
    ASSERT_TRUE(reader.prepareReadyRead());
    // 3 rows, a skipped cast, 5 rows.
    const int expectedCounts[] = {3, 0, 5};
    std::vector<std::vector<double>> depths, temperatures, salinities;
    std::vector<QByteArray> depthFlags, temperatureFlags;
    for (int expected : expectedCounts) {
        ASSERT_FALSE(reader.isAtEnd());
        EXPECT_EQ(reader.readStation(&station, &messages), expected);
        if (expected == 0)
            continue;
        depths.push_back(station.varDataContainerAt(0).values);
        depthFlags.push_back(station.varDataContainerAt(0).flags);
        temperatures.push_back(station.varDataContainerAt(dataIndex("Temperature")).values);
        temperatureFlags.push_back(station.varDataContainerAt(dataIndex("Temperature")).flags);
        salinities.push_back(station.varDataContainerAt(dataIndex("Salinity")).values);
    }
    EXPECT_TRUE(reader.isAtEnd());
    EXPECT_EQ(reader.readStation(&station, &messages), 0);
    EXPECT_EQ(depths[0], (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(depths[1], (std::vector<double>{0, 5, 10, 15, 20}));
    // The flag fill byte reads as flag 0.
    EXPECT_EQ(depthFlags[0], "030");
    EXPECT_EQ(depthFlags[1], "00001");
    // Temperature has two rows in the first cast, four (one of them fill) in the last.
    EXPECT_EQ(temperatures[0], (std::vector<double>{10, 11, miss}));
    EXPECT_EQ(temperatures[1], (std::vector<double>{20, 21, miss, 23, miss}));
    EXPECT_EQ(temperatureFlags[0].left(2), "01");
    EXPECT_EQ(temperatureFlags[1][3], '5');
    EXPECT_EQ(salinities[0], (std::vector<double>{35.125, 35.25, 35.5}));
    EXPECT_EQ(salinities[1], (std::vector<double>{34, 34.1, 34.2, 34.3, 34.4}));
}

TEST_F(NcFile, MetaValuesOfACast)
{
    const QString path = ncgenFile(dir.path(), "wod", wodCdl(), "classic");
    ASSERT_FALSE(path.isEmpty());
    std::vector<WodReadStation> stations = read(path);
    ASSERT_EQ(stations.size(), 2u);
    const WodReadStation& first = stations[0];
    const WodReadStation& last = stations[1];
    EXPECT_EQ(first.core.cruise, "WOD_US");
    EXPECT_EQ(last.core.cruise, "WOD");
    EXPECT_EQ(first.core.station, "1001");
    EXPECT_EQ(first.core.type, "*");
    EXPECT_EQ(first.core.latitude, 61.5);
    EXPECT_EQ(first.core.longitude, -172.25);
    EXPECT_EQ(last.core.longitude, miss);
    EXPECT_EQ(first.core.year, 1770);
    EXPECT_EQ(first.core.month, 1);
    EXPECT_EQ(first.core.day, 1);
    EXPECT_EQ(first.core.hour, 12);
    EXPECT_EQ(first.core.minute, 0);
    // Time 0 is no date.
    EXPECT_EQ(last.core.year, miss);

    const struct
    {
        int index;
        const char* first;
        const char* last;
    } metas[] = {
        {wodMetaIndex(QELVariable::METAINVESTIGATOR), "T: ALPHA | S: BETA", "O: GAMMA"},
        {wodMetaIndex(QELVariable::METAMETHODINFO), "Oxy: Winkler", "S: CTD-S"},
        {wodMetaIndex(QELVariable::METAINSTRUMENTS), "T: XBT", ""},
        {wodMetaIndex(QELVariable::METAPLATFORM), "R/V ONE", ""},
        {wodMetaIndex(QELVariable::METAEXTRACRUISEINFO), "US012345", ""},
        {wodMetaIndex(QELVariable::METACASTINFO), "1001", "1003"},
        {wodMetaIndex(QELVariable::METABOTDEPTH), "4567.8", ""},
        {wodMetaIndex("NODC Accession Number"), "123", "7"},
        {wodMetaIndex("Originator's Station Number"), "17", ""},
    };
    for (const auto& m : metas) {
        ASSERT_GE(m.index, 0);
        EXPECT_EQ(first.meta[m.index], m.first) << m.index;
        EXPECT_EQ(last.meta[m.index], m.last) << m.index;
    }

    // Without the option the cruise comes from the cruise identifier; without "Access_no" the
    // accession number is written as -99999.
    RWodResources::shortCruiseLabels = false;
    const QString bare = ncgenFile(dir.path(), "bare", wodCdl("World Ocean Database", "Profile", ""), "classic");
    ASSERT_FALSE(bare.isEmpty());
    stations = read(bare);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].core.cruise, "WOD_US012345");
    EXPECT_EQ(stations[1].core.cruise, "WOD");
    EXPECT_EQ(stations[0].meta[wodMetaIndex("NODC Accession Number")], "-99999");
}


TEST_F(NcFile, TheSampleFileIsRefusedAsItIsAndReadLikePythonOnceItNamesTheDatabase)
{
    bool accepted = true;
    read(sharedDataDir() + "samples/wod/ocldb1570984477.6279_OSD.nc", &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(messages.count("Not a World Ocean Database netCDF profile file.", Qt::CaseSensitive), 1);

    const QString path = rewrittenSample(dir.path());
    ASSERT_FALSE(path.isEmpty());
    messages.clear();
    const std::vector<WodReadStation> stations = read(path, &accepted);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(messages.errorCount(), 0);

    QProcess python;
    python.start("/usr/bin/python3", {testDataDir() + "../import/readers/wod_nc_rows.py", path});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString()
                                    << " (Debian's python3-netcdf4 is installed by scripts/install-deps)";
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(size_t(lines.size()), stations.size());
    const int temperature = dataIndex("Temperature");
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList f = lines[i].split('\t');
        SCOPED_TRACE(lines[i].left(80).toStdString());
        const WodReadStation& s = stations[size_t(i)];
        ASSERT_GE(f.size(), 6);
        EXPECT_EQ(s.core.station, f[1]);
        EXPECT_EQ(s.core.latitude, f[2].toDouble());
        EXPECT_EQ(s.core.longitude, f[3].toDouble());
        // Days since 1770-01-01 back from the station's date and time.
        const double days = f[4].toDouble();
        const QDate date(int(s.core.year), int(s.core.month), int(s.core.day));
        const double back = QDate(1770, 1, 1).daysTo(date) + (s.core.hour * 3600 + s.core.minute * 60 + s.core.second) / 86400;
        EXPECT_NEAR(back, days, 1e-6);
        ASSERT_EQ(s.samples, f[5].toInt());
        ASSERT_EQ(f.size(), 6 + s.samples);
        for (int k = 0; k < s.samples; ++k) {
            const double expected = f[6 + k] == "-" ? miss : f[6 + k].toDouble();
            EXPECT_EQ(s.values[size_t(temperature)][size_t(k)], expected) << k;
        }
    }
}

TEST_F(NcFile, DamagedFilesAreReadOrRefusedWithoutCrashes)
{
    const QString classic = ncgenFile(dir.path(), "wod", wodCdl(), "classic");
    ASSERT_FALSE(classic.isEmpty());
    const QString sample = rewrittenSample(dir.path());
    ASSERT_FALSE(sample.isEmpty());
    struct Row
    {
        QString path;
        uint32_t seed;
        int count;
        // Damage inside an HDF5 container corrupts the HDF5 library's own heap; such files get
        // truncations only.
        bool hdf5;
    };
    // Damaged classic headers are slow for the library to refuse, so their count stays modest.
    const Row rows[] = {{classic, 741, 150, false}, {sample, 742, 120, true}};
    const QString path = dir.filePath("mutated.nc");
    for (const Row& row : rows) {
        const QByteArray original = fileBytes(row.path);
        for (const FileMutation& m : fileMutations(original, row.seed, row.count)) {
            if (row.hdf5 && !m.what.startsWith(QLatin1String("truncated")))
                continue;
            SCOPED_TRACE(m.what.toStdString());
            ASSERT_TRUE(writeFile(path, m.bytes));
            std::vector<WodReadStation> stations;
            RWodNcFileReader reader(&importer, path, QString());
            RMessageList runMessages;
            // Every cast count is bounded by the row sizes the file really holds.
            readAllStations(reader, stations, runMessages, 200);
            EXPECT_TRUE(reader.isAtEnd());
            for (const WodReadStation& s : stations)
                EXPECT_LE(int64_t(s.samples), int64_t(m.bytes.size()));
            EXPECT_LE(int64_t(importer.memArea()->allocatedBytes()), 100 * int64_t(m.bytes.size()) + (1 << 22));
            if (HasFailure())
                return;
        }
    }
}
