// The installation folder as the build leaves it: the program's own files in bin/ and doc/, the
// compiled-in view-button icons, and the sample collections imported from real files.

#include "TestPaths.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The opaque pixels of the picture and their colours.
struct Ink
{
    int pixels = 0;
    QSet<QRgb> colours;
};

Ink inkOf(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 200) {
                ++ink.pixels;
                ink.colours.insert(image.pixel(x, y));
            }
    return ink;
}

// The stations that the netCDF4 script of the import tests reads from a file for an action:
// label, longitude, latitude, days since 1950 and sample count, tab-separated.
QStringList pythonTable(int action, const QString& path)
{
    const QString script = QDir::cleanPath(testDataDir() + "../import/netcdf/argo_stations.py");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {script, QString::number(action), path});
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 with netCDF4 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// A copy of an installed collection's folder, so that opening it leaves the installation as it is.
QString copyOfInstalled(const QString& name, const QTemporaryDir& dir)
{
    const QString source = installDir() + "data/" + name;
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = dir.filePath(name + '/' + QDir(source).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            ADD_FAILURE() << "cannot copy " << file.toStdString();
    }
    return dir.filePath(name + '/' + name + ".qel");
}

// Opens the copy of an installed sample collection and compares its stations with the table of
// its source files: names, positions and sample counts, in order.
void expectStationsOfTable(const QString& name, const QStringList& table)
{
    ASSERT_FALSE(table.isEmpty());
    QTemporaryDir dir;
    const QString path = copyOfInstalled(name, dir);
    RCollection collection(path);
    ASSERT_EQ(collection.open(QEL::ReadWrite), QEL::NoErr) << path.toStdString();
    ASSERT_EQ(collection.stationCount(), table.size());
    RStation st(&collection, 100);
    for (int id = 0; id < collection.stationCount(); ++id) {
        SCOPED_TRACE(table[id].toStdString());
        const QStringList cells = table[id].split('\t');
        ASSERT_EQ(cells.size(), 5);
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        EXPECT_EQ(st.metaName(), cells[0] + " (C)");
        EXPECT_NEAR(std::remainder(st.metaLongitude() - cells[1].toDouble(), 360.0), 0.0, 1e-4);
        EXPECT_NEAR(st.metaLatitude(), cells[2].toDouble(), 1e-4);
        EXPECT_EQ(st.sampleCount(), cells[4].toInt());
    }
}

} // namespace

TEST(Installation, ProgramFilesLieInTheBinaryAndDocumentationFolders)
{
    const QString bin = installDir() + "bin/";
    for (const char* program : {"diva/diva", "diva/generopt"})
        EXPECT_TRUE(QFileInfo(bin + program).isExecutable()) << program;
    // The program's prolog is the same file as the one of include/.
    const QByteArray prolog = [] {
        QFile f(installDir() + "include/ZEVuduz4.ps");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(prolog.isEmpty());
    QFile binProlog(bin + "ZEVuduz4.ps");
    ASSERT_TRUE(binProlog.open(QIODevice::ReadOnly));
    EXPECT_EQ(binProlog.readAll(), prolog);
    for (const char* logo : {"qel_logo.png", "qel_about-logo.png"}) {
        const QImage image(bin + logo);
        ASSERT_FALSE(image.isNull()) << logo;
        // The mark and the name in several colours, on a transparent ground.
        const Ink ink = inkOf(image);
        EXPECT_GT(ink.colours.size(), 3) << logo;
        EXPECT_LT(ink.pixels, image.width() * image.height() / 2) << logo;
    }
    QFile guide(installDir() + "doc/qelGuide.htm");
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(guide.readAll());
    EXPECT_TRUE(page.contains("<title>Quelara User Guide</title>"));
    EXPECT_TRUE(page.contains("data/MapView/MapView.qel"));
}

TEST(Installation, ViewButtonIconsAreCompiledIn)
{
    for (const char* name : {":/black_grid.png", ":/dark_grid.png", ":/black_undo.png", ":/gray_undo.png",
                             ":/black_redo.png", ":/gray_redo.png", ":/black_plus.png", ":/black_save.png",
                             ":/red_save.png"}) {
        SCOPED_TRACE(name);
        const QIcon icon(name);
        ASSERT_FALSE(icon.isNull());
        const QImage image(name);
        EXPECT_EQ(image.size(), QSize(24, 24));
        EXPECT_GT(inkOf(image).pixels, 20);
    }
    EXPECT_TRUE(QImage(":/no_such_icon.png").isNull());
}

TEST(Installation, MapViewHoldsTheProfilesOfItsCoraFile)
{
    const QStringList table = pythonTable(126, sharedDataDir() + "samples/cora/CO_DMQCGL01_19511210_PR_SH.nc");
    EXPECT_EQ(table.size(), 85);
    expectStationsOfTable("MapView", table);
}

TEST(Installation, SaveHoldsTheProfilesOfBothArgoFiles)
{
    const QStringList table = pythonTable(121, sharedDataDir() + "samples/argo/D2900313_001.nc")
                              + pythonTable(121, sharedDataDir() + "samples/argo/D4902337_219.nc");
    expectStationsOfTable("SAVE", table);
    QTemporaryDir dir;
    RCollection collection(copyOfInstalled("SAVE", dir));
    ASSERT_EQ(collection.open(QEL::ReadWrite), QEL::NoErr);
    // Pressure, temperature and salinity as measured and as adjusted.
    EXPECT_EQ(collection.collectionInfo().dataVars().nameLabels(),
              QStringList({"Pressure (original)", "Pressure (adjusted)", "Temperature (original)",
                           "Temperature (adjusted)", "Practical Salinity (original)",
                           "Practical Salinity (adjusted)"}));
}
