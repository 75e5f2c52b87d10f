// Command files: one run from the File menu over the first look, and the example of the program's
// read-me run from the command line as a user types it.

#include "JourneyFixture.h"

#include "collops/RCollection.h"

#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

// The repository's root, where the read-me's example is run from.
QString sourceRoot()
{
    return QDir::cleanPath(testDataDir() + QStringLiteral("../.."));
}

} // namespace

TEST_F(Journey, CommandFileFromTheFileMenuDrawsAndWritesAndAFailingLineIsShown)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    const QString path = sampleCollection(QStringLiteral("MapView"));
    const QByteArray commands = "set_base_directory " + dir.toUtf8() + "\n" + "open_collection " + path.toUtf8()
        + "\nload_view $FullScreenMap$\nexport_graphics -1, map.png, 96\nexport_data stations.txt\n";
    ASSERT_TRUE(journey::writeAll(dir + "first.cmd", commands));
    answerFileDialog(dir + "first.cmd");
    ASSERT_TRUE(choose({"File", "Execute Batch File"}));
    EXPECT_EQ(fileDialogs, QStringList {QStringLiteral("Select QEL Command File") + QChar(0x2026)});
    EXPECT_TRUE(w->boxes.isEmpty()) << boxesText().toStdString();

    // The collection stays open on the map the file loaded.
    ASSERT_NE(w->currentCollection(), nullptr);
    ASSERT_NE(map(), nullptr);
    EXPECT_EQ(map()->validStations.size(), 85);
    const QImage picture(dir + "map.png");
    ASSERT_FALSE(picture.isNull());
    saveShot(picture, "journey-batch-map.png");
    EXPECT_GT(journey::colourCount(picture, picture.rect()), 3);
    // The column labels, then one line per sample of the 85 stations.
    const QStringList lines = QString::fromUtf8(journey::readAll(dir + "stations.txt")).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 85);
    EXPECT_EQ(lines.filter(QRegularExpression("^Cruise\t")).size(), 1) << lines.mid(0, 3).join('\n').toStdString();

    // A failing line stops the run and is shown with its number.
    ASSERT_TRUE(journey::writeAll(dir + "broken.cmd",
                                  "set_base_directory " + dir.toUtf8()
                                      + "\nopen_collection NoSuch.qel\nexport_data never.txt\n"));
    w->boxes.clear();
    answerFileDialog(dir + "broken.cmd");
    ASSERT_TRUE(choose({"File", "Execute Batch File"}));
    EXPECT_TRUE(boxesText().contains("l: 2. Command failed: open_collection NoSuch.qel")) << boxesText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + "never.txt"));
}

// The read-me's example as typed at the repository's root, in a copy of its layout: the program
// imports the float, writes the map and the stations and ends with 0.
TEST_F(Journey, TheReadMesCommandLineExampleWritesItsFilesAndEndsWithZero)
{
    const QString root = dir + "checkout/";
    ASSERT_TRUE(QDir().mkpath(root + "build/release"));
    // The example names the shared data beside the checkout.
    ASSERT_TRUE(QFile::link(QDir::cleanPath(sharedDataDir() + ".."), dir + "shared"));
    const QString example = sourceRoot() + "/scripts/examples/argo-float.cmd";
    ASSERT_TRUE(QFileInfo(example).isFile());
    ASSERT_TRUE(QDir().mkpath(root + "scripts/examples"));
    ASSERT_TRUE(QFile::copy(example, root + "scripts/examples/argo-float.cmd"));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", homePath());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("QELHOME");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(root);
    program.start(installDir() + "bin/quelara", {"-q", "-x", "scripts/examples/argo-float.cmd"});
    ASSERT_TRUE(program.waitForFinished(170000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();

    const QImage picture(root + "build/release/Float2902746.png");
    ASSERT_FALSE(picture.isNull()) << errors.toStdString();
    saveShot(picture, "journey-readme-example.png");
    EXPECT_GT(journey::colourCount(picture, picture.rect()), 3);
    const QStringList lines
        = QString::fromUtf8(journey::readAll(root + "build/release/Float2902746.txt")).split('\n', Qt::SkipEmptyParts);
    EXPECT_GT(lines.size(), 10);
    EXPECT_TRUE(QFileInfo(root + "build/release/Float2902746.qel").isFile());
}
