#include "MainWindowFixture.h"

#include "app/Mac_QApplication.h"
#include "app/RCanvas.h"
#include "collops/RCollection.h"
#include "collection/RCollectionInventory.h"
#include "manager/RCollectionManager.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/FileOperations.h"
#include "util/RConfig.h"
#include "views/RView.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QImage>
#include <QProcess>
#include <QPushButton>

#include <cmath>

namespace {

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Copies a collection file and its ".Data/" folder.
bool copyCollection(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!QFile::copy(from, to))
        return false;
    const QString fromData = QFileInfo(from).absolutePath() + "/" + QFileInfo(from).completeBaseName() + ".Data";
    const QString toData = QFileInfo(to).absolutePath() + "/" + QFileInfo(to).completeBaseName() + ".Data";
    QDirIterator it(fromData, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = toData + file.mid(fromData.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace

TEST_F(MainWindowTest, CommandLineTable)
{
    struct
    {
        const char* name;
        QStringList args;
        bool quit;
        quint16 port;
        QStringList opened;
    } rows[] = {
        {"no arguments", {}, false, 8088, {}},
        {"-q", {"-q"}, true, 8088, {}},
        {"built-in layout", {"-view", "$FullScreenMap$", "a.qel"}, false, 8088,
         {"collection " + absolute("a.qel") + " | $FullScreenMap$ | 3"}},
        {"relative view file", {"-view", "views/v.xview", "a.qel"}, false, 8088,
         {"collection " + absolute("a.qel") + " | " + absolute("views/v.xview") + " | 3"}},
        {"read-only", {"-access", "ReadOnly", "b.nc"}, false, 8088, {"collection " + absolute("b.nc") + " |  | 1"}},
        {"read-only in lower case", {"-access", "readonly", "b.qel"}, false, 8088,
         {"collection " + absolute("b.qel") + " |  | 3"}},
        {"port", {"-port", "9001"}, false, 9001, {}},
        {"port wider than 16 bits", {"-port", "65537"}, false, 1, {}},
        {"port not a number", {"-port", "http"}, false, 8088, {}},
        {"-port last", {"-port"}, false, 8088, {}},
        {"value taken whatever it looks like", {"-access", "-q"}, false, 8088, {}},
        {"later file wins", {"a.qel", "b.qel"}, false, 8088, {"collection " + absolute("b.qel") + " |  | 3"}},
        {"text file", {"x.txt", "-q"}, true, 8088, {"data " + absolute("x.txt")}},
        {"csv file", {"x.csv"}, false, 8088, {"data " + absolute("x.csv")}},
        {"older listing", {"x.o4x"}, false, 8088, {"data " + absolute("x.o4x")}},
        // Every kind an import format takes, as a drop and File > Open take it.
        {"Sea-Bird file", {"x.cnv"}, false, 8088, {"data " + absolute("x.cnv")}},
        {"WHP exchange bottle file", {"x_hy1.csv"}, false, 8088, {"data " + absolute("x_hy1.csv")}},
        {"WHP exchange CTD file", {"x_ct1.csv"}, false, 8088, {"data " + absolute("x_ct1.csv")}},
        {"zip archive", {"x.zip"}, false, 8088, {}},
        {"command file as a plain argument", {"run.cmd"}, false, 8088, {}},
        {"unknown option", {"-unknown"}, false, 8088, {"data " + absolute("-unknown")}},
        // Command files run with the batch-file support; the file argument beside one stays closed.
        {"command file and collection", {"-x", "run.cmd", "a.qel"}, false, 8088, {}},
    };
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        window->opened.clear();
        quint16 port = 0;
        QString password = "unset";
        const bool quit = window->processCommandLine(QStringList {"quelara"} + row.args, port, password);
        EXPECT_EQ(quit, row.quit);
        EXPECT_EQ(port, row.port);
        EXPECT_EQ(password, "");
        EXPECT_EQ(window->opened, row.opened);
    }
    const RMainWindow::CommandLine line = RMainWindow::parseCommandLine(
        {"quelara", "-admin_password", "pw", "-x", "first.cmd", "-x", "second.cmd", "-x"});
    EXPECT_EQ(line.adminPassword, "pw");
    EXPECT_EQ(line.commandFile, "second.cmd");
    EXPECT_EQ(RMainWindow::parseCommandLine({"quelara", "-x", "-q"}).commandFile, "-q");
    EXPECT_FALSE(RMainWindow::parseCommandLine({"quelara", "-x", "-q"}).quit);
    // The password is nowhere written.
    QFile settings(settingsPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains("pw"));
}

TEST_F(MainWindowTest, IdentificationRetryQuestionAndBatchMode)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    struct
    {
        bool name, version, bits, platform;
        const char* text;
    } rows[] = {
        {false, true, false, false, "5.2.1"},
        {false, false, true, true, "64 bit (Linux)"},
        {true, true, true, true, "Quelara 5.2.1 - 64 bit (Linux)"},
        {true, false, false, false, "Quelara"},
        {false, false, false, true, "(Linux)"},
        {false, false, false, false, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(window->appIdentifierString(row.name, row.version, row.bits, row.platform), row.text) << row.text;

    window->yesNoAnswers = {RMainWindowServices::Yes};
    EXPECT_TRUE(window->collDel("ignored"));
    ASSERT_EQ(window->asked.size(), 1);
    EXPECT_EQ(window->asked[0], "Sorting and Condensing: The collection appears to be used by another application "
                                "and cannot be modified.\nPlease close the other application and click Yes to retry.");
    EXPECT_FALSE(window->collDel("ignored"));
    EXPECT_FALSE(window->setBatchMode(true));
    window->asked.clear();
    window->yesNoAnswers = {RMainWindowServices::Yes};
    EXPECT_FALSE(window->collDel("ignored"));
    EXPECT_TRUE(window->asked.isEmpty());
    EXPECT_TRUE(window->setBatchMode(false));
    EXPECT_FALSE(window->isBatchMode());
}

TEST_F(MainWindowTest, TheRealWindowAnswersNothingOffscreen)
{
    ASSERT_TRUE(RMainWindow::isHeadless());
    // The program's own window, not the test's: questions take their default, dialogs are cancelled.
    class Plain : public RMainWindow
    {
    public:
        using RMainWindow::init;
    };
    auto* window = new Plain;
    ASSERT_TRUE(window->init());
    EXPECT_EQ(window->yesNoQuery("T", "Q", nullptr, RMainWindowServices::No, true), int(RMainWindowServices::No));
    QString text = "preset";
    EXPECT_FALSE(window->getText("T", "L", &text));
    EXPECT_EQ(text, "preset");
    int value = 0;
    EXPECT_FALSE(window->getInteger("T", "L", 1, 0, 9, 1, &value));
    QString path;
    EXPECT_FALSE(window->getFileNameDlg("Open", 0, "*.qel", QString(), path, false, QString()));
    EXPECT_EQ(window->confirmation("T", "Q"), -1);
    double reference = 2.5;
    EXPECT_FALSE(window->getReferenceValue(RefPressure, "T", &reference));
    EXPECT_EQ(reference, 2.5);
    int id = 3;
    EXPECT_FALSE(window->identifyVariable("Pressure", &id));
    EXPECT_FALSE(window->selectItem("T", "L", {"a"}, &value, 0, 0));
    window->showMessageBox("Title", "shown on standard error", QString(), RMainWindowServices::Warning);
    EXPECT_FALSE(window->isBatchMode());
    delete window;
}

TEST_F(MainWindowTest, ReferenceValuesAreTypedNumbers)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    struct
    {
        QString answer;
        bool accepted;
        double value;
    } rows[] = {{"1500", true, 1500}, {"abc", false, 0}, {QString(), false, 7.25}};
    for (const auto& row : rows) {
        window->asked.clear();
        window->textAnswers = QStringList {row.answer};
        double value = 7.25;
        EXPECT_EQ(window->getReferenceValue(RefPressure, "Potential Density", &value), row.accepted);
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(window->asked.value(0), "text: Potential Density | Enter reference pressure [db]:");
    }
    window->textAnswers = QStringList {"1"};
    double value = 0;
    window->getReferenceValue(RefVar(9), "T", &value);
    EXPECT_EQ(window->asked.last(), "text: T | ");
}

TEST_F(MainWindowTest, FileOpenEvents)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    window->setStartScreen(nullptr);
    struct
    {
        const char* name;
        AppStatus::StatusID status;
        const char* file;
        bool opens;
    } rows[] = {
        {"collection, no collection open", AppStatus::NoCollection, "/data/a.qel", true},
        {"netCDF, ready", AppStatus::Ready, "/data/b.nc", true},
        {"zooming", AppStatus::Zooming, "/data/a.qel", false},
        {"layout mode", AppStatus::LayoutMode, "/data/a.qel", false},
        {"working", AppStatus::Working, "/data/a.qel", false},
        {"image", AppStatus::NoCollection, "/data/a.png", false},
        {"text", AppStatus::NoCollection, "/data/a.txt", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        window->opened.clear();
        AppStatus::instance()->setAppStatus(row.status);
        QFileOpenEvent event {QString::fromLatin1(row.file)};
        EXPECT_TRUE(Mac_QApplication::fileOpenEvent(&event));
        EXPECT_EQ(window->opened, row.opens ? QStringList {QStringLiteral("collection %1 |  | 3").arg(row.file)}
                                            : QStringList());
    }
    QEvent other(QEvent::User);
    EXPECT_FALSE(Mac_QApplication::fileOpenEvent(&other));
}

TEST_F(MainWindowTest, CloseHandling)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    window->setStartScreen(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Not under a running import.
    AppStatus::instance()->setAppStatus(AppStatus::Working);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->progressReporter()->isAborted());
    window->progressReporter()->setAborted(false);
    AppStatus::instance()->setAppStatus(AppStatus::NoCollection);
    ASSERT_TRUE(QFile::remove(settingsPath()));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(QFileInfo(settingsPath()).isFile());
    // The settings were written once; a second close does not write again.
    ASSERT_TRUE(QFile::remove(settingsPath()));
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(QFileInfo(settingsPath()).isFile());
}

// The program itself, offscreen.
TEST_F(MainWindowTest, TheExecutableStartsAndQuits)
{
    const QString program = installDir() + "bin/quelara";
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("QELHOME");
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(program, {"-q"});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const RConfig written(settingsPath(), "UTF-8", "Setup");
    EXPECT_EQ(written.getEntry("QELHOME"), QFileInfo(installDir()).canonicalFilePath() + "/");
    // No run directory stays behind.
    QStringList left;
    QDirIterator it(userDir() + ".temp", QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (RMainWindow::isRunDirName(QFileInfo(it.next()).fileName()))
            left << it.filePath();
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
    // The sample collections were copied into the user directory.
    EXPECT_TRUE(QFileInfo(userDir() + "data/MapView/MapView.qel").isFile());

    // Outside any installation, with an empty home.
    QTemporaryDir elsewhere, emptyHome;
    const QString copy = elsewhere.path() + "/quelara";
    ASSERT_TRUE(QFile::copy(program, copy));
    env.insert("HOME", emptyHome.path());
    QProcess lost;
    lost.setProcessEnvironment(env);
    lost.start(copy, {"-q"});
    ASSERT_TRUE(lost.waitForFinished(120000));
    EXPECT_EQ(lost.exitCode(), 1);
    EXPECT_TRUE(lost.readAllStandardError().contains("Bad installation directory!"));
}

// Main road step 1: the command line opens the sample collection and its map shows the stations.
TEST_F(MainWindowTest, TheSampleCollectionOpensOnItsMap)
{
    const QString sample = installDir() + "data/MapView/MapView.qel";
    ASSERT_TRUE(QFileInfo(sample).isFile());
    const QString path = home.path() + "/first-look/MapView.qel";
    ASSERT_TRUE(copyCollection(sample, path));

    // The stations as netCDF4 reads them from the CORA file.
    QProcess python;
    python.start("/usr/bin/python3", {QDir::cleanPath(testDataDir() + "../import/netcdf/argo_stations.py"), "126",
                                      sharedDataDir() + "samples/cora/CO_DMQCGL01_19511210_PR_SH.nc"});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList stations = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(stations.size(), 85);

    TestMainWindow* window = startWindow([](TestMainWindow& w) { w.realOpening = true; });
    ASSERT_NE(window, nullptr);
    window->show();
    window->setStartScreen(nullptr);
    quint16 port = 0;
    QString password;
    EXPECT_FALSE(window->processCommandLine({"quelara", path}, port, password));
    ASSERT_NE(window->collection(), nullptr) << window->boxes.join('\n').toStdString();
    EXPECT_EQ(window->collection()->stationCount(), stations.size());
    RView* view = window->currentView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->mapWin, nullptr);
    EXPECT_EQ(window->tabTexts(), QStringList {view->fileName()});
    EXPECT_FALSE(window->plusButton()->isHidden());
    EXPECT_EQ(int(AppStatus::ID(*AppStatus::instance())), int(AppStatus::Ready));

    // Opening from the command line drew the view: no other paint is asked for.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QString png = home.path() + "/canvas.png";
    ASSERT_TRUE(window->canvasWidget()->displayPixmap()->save(png));
    const QImage picture(png);
    EXPECT_EQ(picture.size(), window->canvasWidget()->displayPixmap()->size());

    RMapWindow* map = view->mapWin;
    RCollectionInventory* inventory = window->collection()->collectionInventory();
    ASSERT_NE(inventory, nullptr);
    // The map's most common colour is its sea or land; a station mark differs from it and from
    // the canvas background.
    const QRgb background = picture.pixel(0, 0);
    const QRgb common = mostCommonColour(picture, map->plotRect.intersected(picture.rect()), background);
    for (int k = 0; k < 5; ++k) {
        const QStringList fields = stations[k].split('\t');
        double x = fields.value(1).toDouble();
        double y = fields.value(2).toDouble();
        ASSERT_TRUE(map->geographicMap()->project(x, y));
        const QPoint at(map->pixelX(x), map->pixelY(y));
        EXPECT_TRUE(markedNear(picture, at, {background, common})) << "station " << k << " at " << at.x() << "," << at.y();
    }

    // Closing with a modified view asks; Cancel keeps everything open, and the settings are
    // written only by the close that goes through.
    RView* second = window->collectionManager()->appendView(QStringLiteral("$FullScreenMap$"), "Second", false);
    ASSERT_NE(second, nullptr);
    view->setModified(true);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(QFile::remove(settingsPath()));
    window->asked.clear();
    window->yesNoAnswers = {RMainWindowServices::Cancel, RMainWindowServices::No};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(window->asked.size(), 1);
    EXPECT_NE(window->collection(), nullptr);
    EXPECT_FALSE(QFileInfo(settingsPath()).isFile());
    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->collection(), nullptr);
    EXPECT_TRUE(QFileInfo(settingsPath()).isFile());
}
