#include "import/netcdf/RArgoProfFileReader.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include "ArgoReaderRun.h"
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
    const QString script = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/argo_stations.py";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {script, QString::number(action), path});
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 with netCDF4 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Days since 1950-01-01 of the station's date; -1e10 when it has none.
double daysSince1950(const ArgoStation& s, const RImportStation&)
{
    if (s.date.isEmpty())
        return miss;
    const QDateTime when = QDateTime::fromString(s.date.left(19), Qt::ISODate);
    const QDateTime epoch(QDate(1950, 1, 1), QTime(0, 0), Qt::UTC);
    QDateTime utc = when;
    utc.setTimeSpec(Qt::UTC);
    return double(epoch.msecsTo(utc)) / 86400000.0;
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
                EXPECT_NEAR(daysSince1950(s, *run.station), cells[3].toDouble(), 1.5 / 86400);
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
