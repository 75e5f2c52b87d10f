#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/netcdf/RNcFileReader.h"
#include "import/readers/RWodNcFileReader.h"
#include "import/readers/RWodTxtFileReader.h"
#include "manager/RCollectionManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "FileMutations.h"
#include "import/ImportRunSupport.h"
#include "TestPaths.h"
#include "WodTestSupport.h"

namespace {

class WodImportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        win.batch = true;
    }
    // The stations a reader of its own delivers from path, then the stations a whole import of the
    // file writes into a new collection, which is closed and removed again.
    std::pair<int, int> deliveredAndWritten(const QString& path, bool netcdf)
    {
        RImporter importer(&win, 132);
        std::vector<WodReadStation> stations;
        RMessageList messages;
        std::unique_ptr<RFileReader> reader;
        if (netcdf)
            reader = std::make_unique<RWodNcFileReader>(&importer, path, QString());
        else
            reader = std::make_unique<RWodTxtFileReader>(&importer, path, QString());
        readAllStations(*reader, stations, messages, 10000);
        reader.reset();
        importer.importData(path);
        int written = 0;
        if (win.manager.isCollectionOpen()) {
            written = win.manager.collection()->stationCount();
            win.manager.closeCollection(true, true);
        }
        const QString base = QFileInfo(path).completeBaseName();
        for (const QString& name : QDir(files.path()).entryList({base + ".*", base + "_*"},
                                                              QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QFileInfo info(files.filePath(name));
            if (info.filePath() == path)
                continue;
            info.isDir() ? QDir(info.filePath()).removeRecursively() : QFile::remove(info.filePath());
        }
        return {int(stations.size()), written};
    }

    // The native sample imported into a new collection, which stays open; null when none is.
    RCollection* importedNativeSample()
    {
        const QString path = files.filePath("classic.dat");
        if (!writeFile(path, fileBytes(sharedDataDir() + "samples/wod/classic.dat")))
            return nullptr;
        {
            RImporter importer(&win, 132);
            importer.importData(path);
        }
        return win.manager.isCollectionOpen() ? win.manager.collection() : nullptr;
    }

    QTemporaryDir files;
    runtest::RunWindow win;
};

} // namespace

TEST_F(WodImportRun, TheNativeSampleBecomesACollectionOfItsCasts)
{
    RCollection* c = importedNativeSample();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->stationCount(), 2);
    RStation st(c, 100);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_EQ(st.sampleCount(), 4);
    // The cast of the format manual's example: 10.37 h.
    EXPECT_EQ(st.metaValue(QELVariable::METAHOUR), 10);
    EXPECT_EQ(st.metaValue(QELVariable::METAMINUTE), 22);
    EXPECT_NEAR(st.metaValue(QELVariable::METASECOND), 12, 1e-3);
    const QELVarPtrList vars = c->QELCollection::dataVarPtrList();
    const double depths[] = {0, 10, 25, 50};
    const double temperatures[] = {8.96, 8.95, 0.9, -1.23};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(st.value(vars.at(0), k), depths[k], 1e-4) << k;
        EXPECT_NEAR(st.value(vars.at(1), k), temperatures[k], 1e-4) << k;
    }
}

TEST_F(WodImportRun, MutatedFilesAreImportedOrRefusedWritingOnlyWhatWasRead)
{
    const QByteArray native = fileBytes(sharedDataDir() + "samples/wod/classic.dat");
    ASSERT_FALSE(native.isEmpty());
    int imported = 0;
    const QString nativePath = files.filePath("mutated.dat");
    for (const FileMutation& m : fileMutations(native, 7457, 240)) {
        SCOPED_TRACE(m.what.toStdString());
        ASSERT_TRUE(writeFile(nativePath, m.bytes));
        const auto [delivered, written] = deliveredAndWritten(nativePath, false);
        EXPECT_LE(written, delivered);
        imported += written > 0;
        if (HasFailure())
            return;
    }
    EXPECT_GT(imported, 0);

    // The netCDF sample, named after the database, cut short at random places.
    const QString sample = rewrittenSample(files.path());
    ASSERT_FALSE(sample.isEmpty());
    const auto [casts, whole] = deliveredAndWritten(sample, true);
    EXPECT_EQ(casts, 100);
    EXPECT_EQ(whole, 100);
    const QString ncPath = files.filePath("mutated.nc");
    for (const FileMutation& m : fileMutations(fileBytes(sample), 7458, 180)) {
        if (!m.what.startsWith(QLatin1String("truncated")))
            continue;
        SCOPED_TRACE(m.what.toStdString());
        ASSERT_TRUE(writeFile(ncPath, m.bytes));
        const auto [delivered, written] = deliveredAndWritten(ncPath, true);
        EXPECT_LE(written, delivered);
        if (HasFailure())
            return;
    }
}

TEST_F(WodImportRun, RefusedFilesSayWhyInTheLogTheSummaryAndOnStandardError)
{
    // The netCDF sample names another database; a native file of records of another flavour.
    const QString nc = files.filePath("iquod.nc");
    ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/wod/ocldb1570984477.6279_OSD.nc", nc));
    const QString native = files.filePath("other.dat");
    ASSERT_TRUE(
        writeFile(native, QByteArray(fileBytes(sharedDataDir() + "samples/wod/classic.dat")).replace(0, 1, "A")));
    const struct
    {
        QString path;
        QString reason;
    } cases[] = {{nc, RWodNcFileReader::msgNWODNC}, {native, RWodTxtFileReader::msgWODVERSION}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString logPath;
        testing::internal::CaptureStderr();
        {
            RImporter importer(&win, 132);
            importer.importData(c.path);
            logPath = importer.analysisLogFilePath();
        }
        const QString err = QString::fromUtf8(testing::internal::GetCapturedStderr().c_str());
        EXPECT_FALSE(win.manager.isCollectionOpen());
        const QString log = QString::fromUtf8(fileBytes(logPath));
        EXPECT_TRUE(log.contains(c.reason)) << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("Errors=0"))) << log.toStdString();
        const QString refusal = QStringLiteral("%1: %2").arg(c.path, c.reason);
        EXPECT_TRUE(log.contains("REFUSED FILE: " + refusal)) << log.toStdString();
        EXPECT_TRUE(err.contains(refusal)) << err.toStdString();
    }
}

TEST_F(WodImportRun, InstalledCodeListsGiveCountryAndPlatformNames)
{
    for (const char* name : {"WOD_country_list.txt", "WOD_platform_list.txt", "WOD_primary_investigator_list.txt"})
        ASSERT_TRUE(writeFile(win.include + "import/" + name, fileBytes(installDir() + "include/import/" + name)))
            << name;
    RCollection* c = importedNativeSample();
    ASSERT_TRUE(c);
    RStation st(c, 100);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_EQ(st.metaStringValue(QELVariable::METACRUISE), "WOD_UNITED STATES");
    const QELVariable* platform
        = c->QELCollection::metaVar(c->collectionInfo().metaVarIndexOf(QELVariable::METAPLATFORM));
    ASSERT_TRUE(platform);
    EXPECT_EQ(st.metaStringValue(platform), "CHELAN");
    win.manager.closeCollection(true, true);
}

// The netCDF sample (naming the database) imported whole into a new collection: every cast with
// depth rows, its position and each data variable's values as netCDF4 reads the ragged rows. The
// collection keeps a station's samples in the order of their depths, so both sides are compared as
// sorted rows.
TEST_F(WodImportRun, TheNetCdfSampleImportsEveryCastAsNetCdf4ReadsIt)
{
    const char* script = R"(
import sys, netCDF4, numpy
nc = netCDF4.Dataset(sys.argv[1])
names = sys.argv[2:]
z_rows = nc['z_row_size'][:].filled(0)
columns = []
for name in names:
    values = nc[name][:]
    rows = nc[name + '_row_size'][:].filled(0) if name + '_row_size' in nc.variables else numpy.zeros(len(z_rows), int)
    starts = numpy.concatenate(([0], numpy.cumsum(rows)[:-1]))
    columns.append((values, numpy.ma.getmaskarray(values), rows, starts))
lat, lon = nc['lat'][:], nc['lon'][:]
for i in range(len(z_rows)):
    n = int(z_rows[i])
    if n == 0:
        continue
    fields = [repr(float(lat[i])), repr(float(lon[i]))]
    for values, missing, rows, starts in columns:
        for k in range(n):
            j = starts[i] + k
            fields.append(repr(float(values[j])) if k < rows[i] and not missing[j] else '-')
    print(' '.join(fields))
)";
    const QString path = rewrittenSample(files.path());
    ASSERT_FALSE(path.isEmpty());
    {
        RImporter importer(&win, 132);
        importer.importData(path);
    }
    ASSERT_TRUE(win.manager.isCollectionOpen());
    RCollection* c = win.manager.collection();
    std::vector<const QELVariable*> vars {c->dataVar(c->primaryVarID())};
    for (int i = 0; i < c->dataVarCount(); ++i)
        if (i != c->primaryVarID())
            vars.push_back(c->dataVar(i));
    QStringList names;
    for (const QELVariable* v : vars)
        names << RNcFileReader::ncVarName(v);
    ASSERT_EQ(names.value(0), "z") << names.join(", ").toStdString();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList {"-c", QString::fromLatin1(script), path} + names);
    ASSERT_TRUE(python.waitForFinished(120000) && python.exitCode() == 0)
        << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(c->stationCount(), lines.size());
    RStation st(c, 100);
    for (int id = 0; id < c->stationCount(); ++id) {
        SCOPED_TRACE(id);
        const QStringList f = lines[id].split(' ');
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        const int n = st.sampleCount();
        ASSERT_EQ(f.size(), 2 + n * names.size());
        EXPECT_NEAR(st.metaLatitude(), f[0].toDouble(), 1e-4);
        EXPECT_NEAR(std::remainder(st.metaLongitude() - f[1].toDouble(), 360.0), 0.0, 1e-4);
        std::vector<std::vector<double>> theirs(static_cast<size_t>(n)), ours(static_cast<size_t>(n));
        for (int v = 0; v < names.size(); ++v)
            for (int k = 0; k < n; ++k) {
                const QString& cell = f[2 + v * n + k];
                theirs[size_t(k)].push_back(cell == "-" ? QEL::missDOUBLE : double(float(cell.toDouble())));
                const double x = st.value(vars[size_t(v)], k);
                ours[size_t(k)].push_back(x == QEL::missDOUBLE ? x : double(float(x)));
            }
        std::sort(theirs.begin(), theirs.end());
        std::sort(ours.begin(), ours.end());
        for (int k = 0; k < n; ++k)
            for (int v = 0; v < names.size(); ++v)
                EXPECT_EQ(ours[size_t(k)][size_t(v)], theirs[size_t(k)][size_t(v)])
                    << names[v].toStdString() << " of sorted sample " << k;
    }
    win.manager.closeCollection(true, true);
}

// The native sample imported whole into a new collection against a decoding of the file's own
// field forms: every cast with levels, its position and each variable's values and flags, the
// variables of codes without a template variable left out. The collection keeps a station's
// samples in the order of their depths, so both sides are compared as sorted rows.
TEST_F(WodImportRun, TheNativeSampleImportsEveryCastAsItsFieldsDecode)
{
    // Variable codes of the database and the template variables that take them.
    const QMap<int, QString> names {{0, "Depth"},     {1, "Temperature"},  {2, "Salinity"},       {3, "Oxygen"},
                                    {4, "Phosphate"}, {6, "Silicate"},     {7, "Nitrite"},        {8, "Nitrate"},
                                    {9, "pH"},        {11, "Chlorophyll"}, {17, "Alkalinity"},    {20, "pCO~_2"},
                                    {21, "tCO~_2"},   {23, "NO2+NO3"},     {24, "Transmissivity"}};
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {testDataDir() + "../import/readers/wod_native_casts.py", sharedDataDir() + "samples/wod/classic.dat"});
    ASSERT_TRUE(python.waitForFinished(120000) && python.exitCode() == 0)
        << python.readAllStandardError().toStdString();
    struct Cast
    {
        QStringList head;
        QMap<int, QStringList> columns;
    };
    QList<Cast> casts;
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        QStringList cells = line.split(' ');
        if (cells[0] == "CAST")
            casts.append({cells.mid(1), {}});
        else if (!casts.isEmpty())
            casts.last().columns.insert(cells[1].toInt(), cells.mid(2));
    }
    ASSERT_EQ(casts.size(), 2);

    RCollection* c = importedNativeSample();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->stationCount(), casts.size());
    const QELQualityFlagSet wod(QELQualityFlagSet::WOD);
    RStation st(c, 100);
    int compared = 0;
    for (int id = 0; id < casts.size(); ++id) {
        const Cast& e = casts[id];
        SCOPED_TRACE(e.head.join(' ').toStdString());
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        EXPECT_EQ(st.metaName(), e.head[0] + " (" + st.metaStringStationType() + ")");
        EXPECT_NEAR(st.metaLatitude(), e.head[1].toDouble(), 1e-4);
        EXPECT_NEAR(std::remainder(st.metaLongitude() - e.head[2].toDouble(), 360.0), 0.0, 1e-4);
        const int n = e.head[3].toInt();
        ASSERT_EQ(st.sampleCount(), n);
        // Depth first, then the record's other variables that the template holds.
        std::vector<std::pair<QStringList, const QELVariable*>> columns;
        for (auto it = e.columns.cbegin(); it != e.columns.cend(); ++it) {
            if (!names.contains(it.key()))
                continue;
            const QELVariable* v = nullptr;
            for (int d = 0; d < c->dataVarCount() && !v; ++d)
                if (c->dataVar(d)->nameLabel() == names.value(it.key()))
                    v = c->dataVar(d);
            ASSERT_TRUE(v) << names.value(it.key()).toStdString();
            ASSERT_EQ(it.value().size(), n);
            columns.emplace_back(it.value(), v);
        }
        std::vector<std::vector<double>> theirs(static_cast<size_t>(n)), ours(static_cast<size_t>(n));
        for (const auto& [cells, v] : columns) {
            const char* flags = st.qfData(v);
            ASSERT_TRUE(flags);
            for (int k = 0; k < n; ++k) {
                const QString& cell = cells[k];
                const int slash = cell.indexOf('/');
                const bool present = slash > 0;
                theirs[size_t(k)].push_back(present ? double(float(cell.left(slash).toDouble())) : QEL::missDOUBLE);
                theirs[size_t(k)].push_back(present ? wod.mapTo(char('0' + cell.mid(slash + 1).toInt()), v->qfSet())
                                                    : 0);
                const double x = st.value(v, k);
                ours[size_t(k)].push_back(x == QEL::missDOUBLE ? x : double(float(x)));
                ours[size_t(k)].push_back(x == QEL::missDOUBLE ? 0 : flags[k]);
            }
            ++compared;
        }
        std::sort(theirs.begin(), theirs.end());
        std::sort(ours.begin(), ours.end());
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(ours[size_t(k)], theirs[size_t(k)]) << "sorted sample " << k;
    }
    EXPECT_GT(compared, 10);
}
