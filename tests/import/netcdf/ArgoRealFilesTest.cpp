#include "import/netcdf/RArgoProfFileReader.h"
#include "import/netcdf/RArgoTrajFileReader.h"
#include "import/netcdf/RNcFileReader.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "manager/RCollectionManager.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include "ArgoReaderRun.h"
#include "import/ImportRunSupport.h"
#include "FileMutations.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <cmath>

namespace {

constexpr double miss = -1e10;

struct RealFile
{
    int action;
    const char* file;
};

const RealFile realFiles[] = {
    {121, "argo/D2900313_001.nc"}, // core, one profile
    {121, "argo/D4902337_219.nc"}, // core, two profiles of one cycle
    {121, "argo/BR2902746_001.nc"}, // B-Argo
    {121, "argo/BD5906206_016.nc"}, // B-Argo, profiles of two modes
    {126, "cora/CO_DMQCGL01_19511210_PR_SH.nc"},
    {122, "argo/2902746_BRtraj.nc"},
};

// The table that the netCDF4 script beside this file reads from the same file.
QStringList pythonTable(int action, const QString& path)
{
    // Beside this file, in the test sources that hold the test data folder.
    const QString script = QDir::cleanPath(testDataDir() + "../import/netcdf/argo_stations.py");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {script, QString::number(action), path});
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 with netCDF4 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Days since 1950-01-01 of an ISO date-time; -1e10 for an empty text.
double daysSince1950(const QString& iso)
{
    if (iso.isEmpty())
        return miss;
    QDateTime when = QDateTime::fromString(iso.left(19), Qt::ISODate);
    when.setTimeSpec(Qt::UTC);
    return double(QDateTime(QDate(1950, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(when)) / 86400000.0;
}

// The stations of a collection as the table's lines: label, position, days since 1950, samples.
struct TableRow
{
    QString label;
    double longitude;
    double latitude;
    double days;
    int samples;
};

TableRow rowOf(const QString& line)
{
    const QStringList cells = line.split('\t');
    if (cells.size() != 5)
        return {line, miss, miss, miss, -1};
    return {cells[0], cells[1].toDouble(), cells[2].toDouble(), cells[3].isEmpty() ? miss : cells[3].toDouble(),
            cells[4].toInt()};
}

// What a batch import of one user file left: the new collection (closed again, empty when none was
// made), the stations written and the run's messages.
struct WholeImport
{
    QString collectionPath;
    int written = 0;
    QStringList messages;
};

WholeImport importWhole(int action, const QString& path)
{
    WholeImport result;
    runtest::RunWindow win;
    win.batch = true;
    RImporter importer(&win, action);
    importer.importData(path);
    result.written = importer.writtenStationCount();
    result.messages = importer.messageList()->lines;
    if (win.manager.isCollectionOpen()) {
        result.collectionPath = win.manager.collection()->filePath();
        win.manager.closeCollection(true, true);
    }
    return result;
}

} // namespace

TEST(ArgoRealFiles, StationsEqualTheTableOfAnIndependentReader)
{
    for (const RealFile& f : realFiles) {
        const QString path = sharedDataDir() + "samples/" + f.file;
        SCOPED_TRACE(f.file);
        ASSERT_TRUE(QFileInfo(path).isFile());
        const QStringList table = pythonTable(f.action, path);
        ASSERT_FALSE(table.isEmpty());
        ArgoReaderRun run(f.action, path);
        ASSERT_TRUE(run.prepared) << run.messages.lines.join('\n').toStdString();
        const std::vector<ArgoStation> stations = run.readAll();
        ASSERT_EQ(int(stations.size()), table.size());
        EXPECT_EQ(run.messages.lines, QStringList());
        for (int i = 0; i < table.size(); ++i) {
            SCOPED_TRACE(table[i].toStdString());
            const QStringList cells = table[i].split('\t');
            ASSERT_EQ(cells.size(), 5);
            const ArgoStation& s = stations[size_t(i)];
            EXPECT_EQ(s.label, cells[0]);
            EXPECT_NEAR(s.longitude, cells[1].toDouble(), 1e-6);
            EXPECT_NEAR(s.latitude, cells[2].toDouble(), 1e-6);
            // Dates are kept to the second.
            if (cells[3].isEmpty())
                EXPECT_TRUE(s.date.isEmpty());
            else
                EXPECT_NEAR(daysSince1950(s.date), cells[3].toDouble(), 1.5 / 86400);
            EXPECT_EQ(s.samples, cells[4].toInt());
            EXPECT_EQ(int(s.primary.size()), s.samples);
        }
    }
    // A meta-data file is neither kind.
    for (int action : {121, 122}) {
        ArgoReaderRun run(action, sharedDataDir() + "samples/argo/2900313_meta.nc");
        EXPECT_FALSE(run.analyzed);
        EXPECT_EQ(run.messages.errorCount(), 1);
    }
}

TEST(ArgoRealFiles, DamagedCopiesAreRefusedOrReadWithoutHarm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mutated.nc");
    uint32_t seed = 69;
    for (const RealFile& f : realFiles) {
        const QByteArray original = fileBytes(sharedDataDir() + "samples/" + f.file);
        ASSERT_FALSE(original.isEmpty()) << f.file;
        for (const FileMutation& m : fileMutations(original, seed++, 36)) {
            SCOPED_TRACE(std::string(f.file) + ": " + m.what.toStdString());
            ASSERT_TRUE(writeFile(path, m.bytes));
            ArgoReaderRun run(f.action, path);
            if (!run.prepared)
                continue;
            // Each call reads one profile or cycle at most: a bounded run ends by itself.
            const std::vector<ArgoStation> stations = run.readAll(100000);
            EXPECT_TRUE(run.reader->isAtEnd());
            for (const ArgoStation& s : stations) {
                EXPECT_GT(s.samples, 0);
                EXPECT_EQ(int(s.primary.size()), s.samples);
                if (f.action != 122) {
                    EXPECT_NE(s.longitude, miss);
                    EXPECT_NE(s.latitude, miss);
                }
            }
        }
    }
}

TEST(ArgoRealFiles, WholeImportsIntoNewCollectionsHoldTheTable)
{
    for (const RealFile& f : realFiles) {
        SCOPED_TRACE(f.file);
        const QString original = sharedDataDir() + "samples/" + f.file;
        const QStringList table = pythonTable(f.action, original);
        ASSERT_FALSE(table.isEmpty());
        // The user file is a copy in a folder of the test's own.
        QTemporaryDir dir;
        const QString path = dir.filePath(QFileInfo(original).fileName());
        ASSERT_TRUE(QFile::copy(original, path));
        const WholeImport run = importWhole(f.action, path);
        ASSERT_FALSE(run.collectionPath.isEmpty());
        RCollection made(run.collectionPath);
        ASSERT_EQ(made.open(QEL::ReadWrite), QEL::NoErr);
        EXPECT_EQ(made.format(), QELCF6);
        ASSERT_EQ(made.stationCount(), table.size());
        RStation st(&made, 100);
        for (int id = 0; id < made.stationCount(); ++id) {
            SCOPED_TRACE(table[id].toStdString());
            ASSERT_EQ(st.readData(id), QEL::NoErr);
            const TableRow row = rowOf(table[id]);
            EXPECT_EQ(st.metaName(), row.label + " (C)");
            // The collection keeps longitudes east of Greenwich.
            EXPECT_NEAR(std::remainder(st.metaLongitude() - row.longitude, 360.0), 0.0, 1e-4);
            EXPECT_NEAR(st.metaLatitude(), row.latitude, 1e-4);
            if (row.days == miss)
                EXPECT_EQ(st.metaStringIsoDateTime(), QString());
            else
                EXPECT_NEAR(daysSince1950(st.metaStringIsoDateTime()), row.days, 1.5 / 86400);
            EXPECT_EQ(st.sampleCount(), row.samples);
        }
    }

    // A meta-data file is refused with the reader's words and leaves no collection.
    for (int action : {121, 122}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("2900313_meta.nc");
        ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/argo/2900313_meta.nc", path));
        const WholeImport run = importWhole(action, path);
        EXPECT_TRUE(run.collectionPath.isEmpty());
        EXPECT_EQ(run.written, 0);
        const QString refusal = action == 122 ? RArgoTrajFileReader::msgNARGOTRAJ : RArgoProfFileReader::msgNARGOPROF;
        EXPECT_EQ(run.messages.filter("ERROR:\t" + refusal).size(), 1) << run.messages.join('\n').toStdString();
    }
}

// Every data variable of the new collection against netCDF4's reading of the variable it comes
// from: each station's samples with their values and flags. The collection keeps a station's
// samples in the order of the primary values, so both sides are compared as sorted rows.
TEST(ArgoRealFiles, WholeImportsHoldEveryValueAndFlagOfTheFile)
{
    const QELQualityFlagSet argo(QELQualityFlagSet::ARGO);
    for (const RealFile& f : realFiles) {
        SCOPED_TRACE(f.file);
        QTemporaryDir dir;
        const QString path = dir.filePath(QFileInfo(f.file).fileName());
        ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/" + f.file, path));
        const WholeImport run = importWhole(f.action, path);
        ASSERT_FALSE(run.collectionPath.isEmpty());
        RCollection made(run.collectionPath);
        ASSERT_EQ(made.open(QEL::ReadWrite), QEL::NoErr);
        // The primary variable first, then the others read from the file.
        std::vector<int> vars {made.primaryVarID()};
        for (int i = 0; i < made.dataVarCount(); ++i)
            if (i != made.primaryVarID() && !RNcFileReader::ncVarName(made.dataVar(i)).isEmpty())
                vars.push_back(i);
        QStringList names;
        for (int i : vars)
            names << RNcFileReader::ncVarName(made.dataVar(i));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     QStringList {QDir::cleanPath(testDataDir() + "../import/netcdf/argo_values.py"),
                                  QString::number(f.action), path}
                         + names);
        ASSERT_TRUE(python.waitForFinished(300000) && python.exitCode() == 0)
            << python.readAllStandardError().toStdString();
        // Label -> one list of "value/flag" per name.
        QMap<QString, QList<QStringList>> expected;
        for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList cells = line.split('\t');
            expected[cells[0]].append(cells.mid(2));
        }
        ASSERT_EQ(made.stationCount(), expected.size());
        RStation st(&made, 100);
        for (int id = 0; id < made.stationCount(); ++id) {
            ASSERT_EQ(st.readData(id), QEL::NoErr);
            QString label = st.metaName();
            label.chop(4); // " (C)"
            SCOPED_TRACE(label.toStdString());
            ASSERT_TRUE(expected.contains(label));
            const QList<QStringList>& columns = expected[label];
            ASSERT_EQ(columns.size(), int(vars.size()));
            ASSERT_EQ(columns[0].size(), st.sampleCount());
            // Values (single precision, times of a trajectory as decimal years) and mapped flags.
            using Row = std::vector<double>;
            std::vector<Row> theirs(size_t(st.sampleCount())), ours(size_t(st.sampleCount()));
            for (size_t v = 0; v < vars.size(); ++v) {
                const QELVariable* var = made.dataVar(vars[v]);
                const bool precise = var->valueType() == QELVariable::DOUBLE;
                const char* flags = st.qfData(var);
                for (int k = 0; k < st.sampleCount(); ++k) {
                    const QString cell = columns[int(v)][k];
                    const int slash = cell.lastIndexOf('/');
                    const QString value = cell.left(slash), flag = cell.mid(slash + 1);
                    const double want = value.isEmpty() ? miss : value.toDouble();
                    const double got = st.value(var, k);
                    const bool present = want != miss && got != miss;
                    theirs[size_t(k)].push_back(precise || want == miss ? want : double(float(want)));
                    ours[size_t(k)].push_back(precise || got == miss ? got : double(float(got)));
                    theirs[size_t(k)].push_back(present && flag != "-" ? argo.mapTo(flag.at(0).toLatin1(), var->qfSet())
                                                                       : 0);
                    ours[size_t(k)].push_back(present && flag != "-" && flags ? flags[k] : 0);
                }
            }
            for (int k = 1; k < st.sampleCount(); ++k)
                EXPECT_LE(ours[size_t(k - 1)][0], ours[size_t(k)][0]) << k;
            std::sort(theirs.begin(), theirs.end());
            std::sort(ours.begin(), ours.end());
            int differing = 0;
            for (size_t k = 0; k < ours.size(); ++k)
                for (size_t c = 0; c < ours[k].size(); ++c) {
                    const double a = ours[k][c], b = theirs[k][c];
                    // Decimal years agree to well below a second.
                    const bool same = a == b || (a != miss && b != miss && std::fabs(a - b) < 1e-9);
                    if (!same && ++differing <= 3)
                        ADD_FAILURE() << names[int(c / 2)].toStdString() << (c % 2 ? " flag" : "") << " of row " << k
                                      << ": " << a << " against " << b;
                }
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(ArgoRealFiles, DamagedCopiesImportWholeOrNotAtAll)
{
    uint32_t seed = 690;
    for (const RealFile& f : realFiles) {
        const QByteArray original = fileBytes(sharedDataDir() + "samples/" + f.file);
        ASSERT_FALSE(original.isEmpty()) << f.file;
        // One mutation of each kind.
        for (const FileMutation& m : fileMutations(original, seed++, 6)) {
            SCOPED_TRACE(std::string(f.file) + ": " + m.what.toStdString());
            QTemporaryDir dir;
            const QString path = dir.filePath(QFileInfo(f.file).fileName());
            ASSERT_TRUE(writeFile(path, m.bytes));
            const WholeImport run = importWhole(f.action, path);
            if (run.collectionPath.isEmpty()) {
                EXPECT_EQ(run.written, 0);
                continue;
            }
            RCollection made(run.collectionPath);
            ASSERT_EQ(made.open(QEL::ReadWrite), QEL::NoErr);
            EXPECT_EQ(made.stationCount(), run.written);
            RStation st(&made, 100);
            for (int id = 0; id < made.stationCount(); ++id) {
                ASSERT_EQ(st.readData(id), QEL::NoErr) << id;
                EXPECT_GT(st.sampleCount(), 0) << id;
            }
        }
    }
}
