/*
 * Checks how the main window starts, keeps its settings and cleans up after itself, from finding
 * the installation to removing temporary run folders. A test typically prepares the outside state
 * first (settings file, QELHOME variable, files in the home, user or installation folder), then
 * starts a window and compares its state or the files on disk with expected values. startWindow()
 * returns null when the start is refused, and its optional callback sets fields of the window that
 * steer that start. Files and environment outlive a window, so loops reset what the last pass left
 * behind, while some tests use it on purpose as the input of the next start. The test of killed
 * runs also launches the real program as separate processes, since a window deleted in this
 * process would clean up its own folder.
 */
#include "MainWindowFixture.h"
#include "Shots.h"

#include "TestCollections.h"
#include "app/RCanvas.h"
#include "app/RTextSize.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "science/TEOS10.h"
#include "ui/RDialog.h"
#include "util/RConfig.h"
#include "util/System.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>

#include <memory>

#include <utime.h>

namespace {

// Missing parent folders are created first, so a test can name a deep path directly. A failed
// ASSERT_TRUE leaves only this helper: the test is marked as failed, but the calling code runs on.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// A file that is missing or can't be opened gives the same empty array as an empty file, so a
// caller that must tell them apart needs a check of its own.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString entry(const QString& path, const QString& group, const QString& key)
{
    const RConfig config(path, "UTF-8", group);
    return config.getEntry(key, QStringLiteral("<none>"));
}

// Sets both the access and the modification time back by whole days. It works on folders too, but
// adding a file to a folder afterwards renews the folder's time, so call it after the content is
// in place.
void setAge(const QString& path, int days)
{
    const qint64 then = QDateTime::currentDateTime().addDays(-days).toSecsSinceEpoch();
    utimbuf times {time_t(then), time_t(then)};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0) << path.toStdString();
}

// Records the application status at the moment the start calls createActions(), a point the test
// can't observe from outside because start() returns only when the whole start is over.
class StatusWindow : public TestMainWindow
{
public:
    void createActions() override { statusDuringInit = int(AppStatus::ID(*AppStatus::instance())); }
    int statusDuringInit = 0;
};

} // namespace

// The settings must be written before start() for the priority list checked further down to come
// from them. The status is looked at three times: inside the start, after it, and after the start
// screen is set.
TEST_F(MainWindowTest, StartUpBuildsTheWindowOfTheStartScreen)
{
    auto* window = new StatusWindow;
    window->setObjectName("w");
    writeSettings("[Setup]\nMapSeriesPriority = GlobHR\n");
    ASSERT_TRUE(TestMainWindow::start(window)) << lastBoxes.join('\n').toStdString();
    ASSERT_EQ(RMainWindow::existing(), window);
    EXPECT_EQ(window->statusDuringInit, int(AppStatus::Working));
    // The start alone leaves the status at Working; setStartScreen() is what turns it to
    // NoCollection, so the two calls belong together in this order.
    EXPECT_EQ(int(AppStatus::ID(*AppStatus::instance())), int(AppStatus::Working));
    window->setStartScreen(nullptr);
    EXPECT_EQ(int(AppStatus::ID(*AppStatus::instance())), int(AppStatus::NoCollection));
    EXPECT_EQ(window->statusLabels().at(0)->text(), RMainWindow::noCollectionText);
    EXPECT_EQ(window->windowTitle(), "Quelara");
    EXPECT_EQ(window->statusLabels().size(), 6);

    // installDir() ends with a slash, as the folder names are appended to it without one.
    EXPECT_EQ(QString::fromStdString(TEOS10::dataPath()), installDir() + "include/teos10/gsw_data_v3_0");
    EXPECT_EQ(window->includeDirectory(), installDir() + "include/");
    EXPECT_EQ(window->programDirectory(), installDir() + "bin/");
    EXPECT_EQ(window->sessionLogPath(), window->tmpDirPath() + "session.log");
    EXPECT_TRUE(QFileInfo(window->tmpDirPath()).isDir());
    ASSERT_NE(window->mapLayerSeriesFamily(), nullptr);
    EXPECT_EQ(window->mapLayerSeriesFamily()->priorityList(), QStringList {"GlobHR"});
    EXPECT_NE(window->collectionManager(), nullptr);
    EXPECT_NE(window->divaManager(), nullptr);
    EXPECT_EQ(RMainWindowServices::installed(), window);

    // Pairs each button with its expected tool tip, so that one loop checks pointer, tip, icon and
    // visibility alike.
    struct
    {
        QPushButton* button;
        QString toolTip;
    } buttons[] = {{window->plusButton(), RMainWindow::ttPlusButton},
                   {window->undoButton(), RMainWindow::ttUndoButton},
                   {window->redoButton(), RMainWindow::ttRedoButton},
                   {window->gridButton(), RMainWindow::ttGridButtonN},
                   {window->saveButton(), RMainWindow::ttSaveButton}};
    for (const auto& b : buttons) {
        // Must be a fatal check, since the lines below dereference the pointer.
        ASSERT_NE(b.button, nullptr);
        EXPECT_EQ(b.button->toolTip(), b.toolTip);
        EXPECT_FALSE(b.button->icon().isNull()) << b.toolTip.toStdString();
        // Hidden on the start screen.
        EXPECT_TRUE(b.button->isHidden());
    }
    // Nothing is compared after this: showing the window and handling its events only has to pass
    // without a failure.
    window->show();
    QApplication::processEvents();
}

// Shown with the text size's sheet and the view controls hidden, the start screen is laid out
// before its first paint: the events that follow move no widget, so it is painted once, in place.
TEST_F(MainWindowTest, TheStartScreenIsLaidOutBeforeItsFirstPaint)
{
    // A stored size makes the window use a style sheet for its text. The check of 9 points below
    // confirms that this case is really the one being tested.
    writeSettings("[Font]\ntxtFontPtSize = 9\n");
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr) << lastBoxes.join('\n').toStdString();
    ASSERT_EQ(window->statusBar()->font().pointSize(), 9);
    // Describes each visible child widget, at any depth, by class, name, position in its parent
    // and size. Hidden widgets are skipped, so one that appears or vanishes later changes the list
    // just as a moved one does.
    const auto places = [window] {
        QStringList seen;
        for (const QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible())
                seen << QStringLiteral("%1 %2 %3,%4 %5x%6")
                            .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                            .arg(w->x())
                            .arg(w->y())
                            .arg(w->width())
                            .arg(w->height());
        return seen;
    };
    window->show();
    window->setStartScreen(nullptr);
    // Has to be taken before any event is processed, otherwise a late layout would already be part
    // of the reference.
    const QStringList first = places();
    // Several rounds are run because handling one layout event can post further ones.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(places(), first);
    saveShot(window, "start-screen.png");
    delete window;
}

TEST_F(MainWindowTest, StartPictureShowsTheLogoCentred)
{
    QTemporaryDir installation;
    const QString root = makeInstallation(installation.path());
    qputenv("QELHOME", QFile::encodeName(root));
    // The same installation serves both passes. The second one, without a logo file, shows that
    // the start still succeeds and leaves the picture white where the logo had been.
    for (const bool withLogo : {true, false}) {
        QFile::remove(root + "bin/qel_logo.png");
        if (withLogo) {
            QImage logo(40, 30, QImage::Format_RGB32);
            logo.fill(Qt::red);
            ASSERT_TRUE(logo.save(root + "bin/qel_logo.png"));
        }
        TestMainWindow* window = startWindow();
        ASSERT_NE(window, nullptr) << lastBoxes.join('\n').toStdString();
        window->setStartScreen(nullptr);
        const QImage picture = window->canvasWidget()->displayPixmap()->toImage();
        // The logo is centred on the canvas and the status dock together, not on the canvas alone.
        // A picture 1039 wide beside a dock of 336 gives W = 1375 and x = (1375 - 40) / 2 = 667.
        const int W = picture.width() + window->statusDockWidth();
        const int x = (W - 40) / 2;
        const int y = (picture.height() - 30) / 2;
        const QRgb white = QColor(Qt::white).rgb();
        EXPECT_EQ(picture.pixel(0, 0), white);
        // The samples sit on both sides of the logo's edges. Its 40 x 30 pixels cover x to x + 39
        // and y to y + 29, so x - 1 and (x + 40, y + 30) are the first pixels outside, and (x +
        // 39, y + 29) is the last one inside.
        EXPECT_EQ(picture.pixel(x - 1, y + 15), white);
        EXPECT_EQ(picture.pixel(x + 20, y + 15), withLogo ? QColor(Qt::red).rgb() : white);
        EXPECT_EQ(picture.pixel(x + 39, y + 29), withLogo ? QColor(Qt::red).rgb() : white);
        EXPECT_EQ(picture.pixel(x + 40, y + 30), white);
        delete window;
    }
}

// The settings file as the start reads it, one fixture file per row.
TEST_F(MainWindowTest, SettingsFileRules)
{
    // The full canvas of the fixture's screen: 1440 less 10, the status dock's 200 and no frame.
    const int fullWidth = 1430 - 200;
    // An empty file text means that no settings file exists at the start, not that an empty one
    // does. The check also gets the path of the file, for rows that look at what the start wrote
    // back.
    struct Row
    {
        const char* name;
        QByteArray file;
        int fontPoints;
        std::function<void(TestMainWindow&, const QString& settings)> check;
    };
    const Row rows[] = {
        {"no file", "", 10,
         [&](TestMainWindow& w, const QString& path) {
             EXPECT_EQ(entry(path, "Setup", "QELHOME"), installDir());
             EXPECT_NE(entry(path, "Setup", "QELHOST"), "<none>");
             EXPECT_NE(entry(path, "Setup", "QELUSER"), "<none>");
             EXPECT_EQ(entry(path, "Setup", "QELUserDir"), userDir());
             EXPECT_EQ(w.userDirectory(), userDir());
             // The first start opens on the screen less a margin, its docks at a quarter of the
             // screen less a little and the canvas fitted beside them.
             EXPECT_EQ(w.pos(), QPoint(20, 20));
             EXPECT_EQ(w.size(), QSize(1440 - 40, 900 - 70));
             // The integer division comes first: 1440 / 100 = 14, times 24 is 336. Multiplying
             // first would give 345.
             EXPECT_EQ(w.statusDockWidth(), 1440 / 100 * 24);
             // The window is 1400 wide; less 10, the dock's 336 and another 15, the canvas gets
             // 1039.
             EXPECT_EQ(w.canvasWidget()->displayPixmap()->width(), 1400 - 10 - 1440 / 100 * 24 - 15);
             QString browser, viewer;
             w.programCommands(browser, viewer);
             EXPECT_EQ(browser, "xdg-open");
             EXPECT_EQ(viewer, "xdg-open");
             EXPECT_EQ(entry(path, "Website", "URL"), RMainWindow::websiteURL);
             // A size of 0 means that no text size is set, so the status bar keeps the
             // application's font.
             EXPECT_EQ(RTextSize::pointSize(), 0);
             EXPECT_EQ(w.statusBar()->font().pointSize(), QApplication::font().pointSize());
         }},
        {"stored size", "[Geometry]\nWindow-Width = 900\nWindow-Height = 500\n", 10,
         [&](TestMainWindow& w, const QString&) {
             // The stored window size is taken as it is, while the canvas width doesn't follow it:
             // it stays 1230 beside a window only 900 wide.
             EXPECT_EQ(w.size(), QSize(900, 500));
             EXPECT_EQ(w.canvasWidget()->displayPixmap()->width(), fullWidth);
         }},
        {"small canvas", "[Geometry]\nCanvas-Width = 400\nCanvas-Height = 200\n", 10,
         [&](TestMainWindow& w, const QString&) {
             // A stored canvas of 400 x 200 is too small to be used, and the full canvas takes its
             // place.
             EXPECT_EQ(w.canvasWidget()->displayPixmap()->width(), fullWidth);
             EXPECT_GT(w.canvasWidget()->displayPixmap()->height(), 339);
         }},
        {"canvas kept", "[Geometry]\nCanvas-Width = 800\nCanvas-Height = 600\n", 10,
         [&](TestMainWindow& w, const QString&) {
             // Only the canvas was stored, so the window still gets the default size of a first
             // start, 1400 x 830.
             EXPECT_EQ(w.size(), QSize(1440 - 40, 900 - 70));
             EXPECT_EQ(w.canvasWidget()->displayPixmap()->size(), QSize(800, 600));
         }},
        {"canvas beyond memory", "[Geometry]\nCanvas-Width = 2000000000\nCanvas-Height = 100000\nWindow-Left = -2147483648\n",
         10,
         [&](TestMainWindow& w, const QString&) {
             // Both values fit an int, but their product, 2 * 10^14 pixels, doesn't. The canvas
             // falls back to the full width, and the lowest possible int as left edge is raised to
             // 10.
             EXPECT_EQ(w.canvasWidget()->displayPixmap()->width(), fullWidth);
             EXPECT_LT(w.canvasWidget()->displayPixmap()->height(), 900);
             EXPECT_EQ(w.pos().x(), 10);
         }},
        {"top 5", "[Geometry]\nWindow-Top = 5\nWindow-Left = 3\n", 10,
         [&](TestMainWindow& w, const QString&) { EXPECT_EQ(w.pos(), QPoint(10, 22)); }},
        {"larger than the screen", "[Geometry]\nWindow-Left = 100\nWindow-Top = 50\nWindow-Width = 5000\nWindow-Height = 4000\n",
         10,
         [&](TestMainWindow& w, const QString&) {
             // The stored position is kept and the size gives way: 1440 - 100 - 20 = 1320 wide and
             // 900 - 50 - 30 = 820 high.
             EXPECT_EQ(w.geometry(), QRect(100, 50, 1440 - 100 - 20, 900 - 50 - 30));
         }},
        {"font 0 on a 14-point system", "[Font]\ntxtFontPtSize = 0\n", 14,
         [&](TestMainWindow& w, const QString& path) {
             // On a system with a large font, a stored 0 is replaced by 13, both in the file and
             // in the running window. The next row shows that a 10-point system leaves the 0 alone
             // and sets no style sheet.
             EXPECT_EQ(entry(path, "Font", "txtFontPtSize"), "13");
             EXPECT_EQ(RTextSize::pointSize(), 13);
             EXPECT_EQ(w.statusBar()->font().pointSize(), 13);
         }},
        {"font 0 on a 10-point system", "[Font]\ntxtFontPtSize = 0\n", 10,
         [&](TestMainWindow& w, const QString& path) {
             EXPECT_EQ(entry(path, "Font", "txtFontPtSize"), "0");
             EXPECT_EQ(w.styleSheet(), "");
         }},
        {"font 12", "[Font]\ntxtFontPtSize = 12\n", 10,
         [&](TestMainWindow& w, const QString&) {
             EXPECT_EQ(RTextSize::pointSize(), 12);
             EXPECT_EQ(w.statusBar()->font().pointSize(), 12);
         }},
        {"empty URL", "[Setup]\nInstallCopyVersion = 5.2.1\n[Website]\nURL = \n", 10,
         [&](TestMainWindow&, const QString& path) {
             // The current version is recorded in this row so that the copying of installation
             // files, which also resets the web addresses, doesn't run. The address is therefore
             // filled in because it was empty.
             EXPECT_EQ(entry(path, "Website", "URL"), RMainWindow::websiteURL);
         }},
        {"obsolete error log", "[Utility Files]\nErrorLogFile = x.log\n", 10,
         [&](TestMainWindow&, const QString& path) {
             EXPECT_EQ(entry(path, "Utility Files", "ErrorLogFile"), "<none>");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each start writes to the settings file, so it is removed first; otherwise a row would
        // inherit entries from the one before.
        QFile::remove(settingsPath());
        if (!row.file.isEmpty())
            writeSettings(QString::fromUtf8(row.file));
        // The system's font size has to be set through the callback, because the start itself
        // decides on the text size from it.
        TestMainWindow* window = startWindow([&](TestMainWindow& w) { w.fontPointSize = row.fontPoints; });
        ASSERT_NE(window, nullptr);
        row.check(*window, settingsPath());
        delete window;
    }
}

// The stored path is replaced only if the newer grid exists in the user's folder, and then in the
// settings file as well as in the window.
TEST_F(MainWindowTest, OldElevationGridNamesGiveWayToTheUsersNewerGrid)
{
    const QString old = homePath() + "grids/ETOPO2.nc";
    writeFile(old, "old");
    const QString newer = userDir() + "bathymetry/ETOPO1_6x6min_Global.nc";
    // The order matters: the newer grid stays on disk once written, so the pass without it has to
    // come first.
    for (const bool newerExists : {false, true}) {
        SCOPED_TRACE(newerExists);
        if (newerExists)
            writeFile(newer, "new");
        // Written again in each pass, as a start may have changed the entry to the newer grid.
        writeSettings("[Utility Files]\nEtopo2File = " + old + "\n");
        TestMainWindow* window = startWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->etopo2File(), newerExists ? newer : old);
        EXPECT_EQ(entry(settingsPath(), "Utility Files", "Etopo2File"), newerExists ? newer : old);
        delete window;
    }
}

TEST_F(MainWindowTest, TheOlderSettingsFileIsCopiedOnce)
{
    // Lies in the same home folder as the current settings file, which doesn't exist yet at the
    // first start.
    const QString old = homePath() + ".qel4_linux64";
    EXPECT_EQ(RMainWindow::settingsFileName(-1), ".qel_settings_linux64");
    EXPECT_EQ(RMainWindow::oldSettingsFileName(-1), ".qel4_linux64");
    writeFile(old, "[Geometry]\nWindow-Top = 100\nWindow-Left = 40\n");
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pos(), QPoint(40, 100));
    EXPECT_TRUE(QFileInfo(settingsPath()).isFile());
    // The old file must stay unchanged byte for byte: its values are copied, and the file itself
    // is neither moved nor updated.
    EXPECT_EQ(readFile(old), "[Geometry]\nWindow-Top = 100\nWindow-Left = 40\n");
    delete window;

    // The current file wins from then on.
    writeFile(old, "[Geometry]\nWindow-Top = 300\n");
    // The two files hold different tops, 300 and 200, so the window's position tells which of them
    // was read.
    writeSettings("[Geometry]\nWindow-Top = 200\nWindow-Left = 40\n");
    window = startWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pos(), QPoint(40, 200));
}

TEST_F(MainWindowTest, WritingTheSettingsAtCloseKeepsToItsGroups)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    window->setProgramCommands("firefox", "less");
    // The start has already written groups such as Setup and Website. Removing the file leaves
    // only what writeSettingsFile() itself puts there, which makes the exact list of groups below
    // meaningful.
    ASSERT_TRUE(QFile::remove(settingsPath()));
    window->writeSettingsFile();
    const RConfig written(settingsPath(), "UTF-8");
    EXPECT_EQ(written.groupNames(), (QStringList {"Font", "Geometry", "Program Commands", "Utility Files"}));
    EXPECT_EQ(entry(settingsPath(), "Program Commands", "BrowserCommand"), "firefox");
    EXPECT_EQ(entry(settingsPath(), "Program Commands", "ViewerCommand"), "less");
    // The text size isn't among the entries written at close, although its group Font is.
    EXPECT_EQ(entry(settingsPath(), "Font", "txtFontPtSize"), "<none>");
    for (const char* key : {"fontName", "nativePSFontName", "fontScaleFactor", "fontWeight", "fontItalic",
                            "fontUnderline", "fontStrikeOut"})
        EXPECT_NE(entry(settingsPath(), "Font", key), "<none>") << key;
    for (const char* key : {"showMaximized", "Canvas-Width", "Canvas-Height", "Window-Left", "Window-Top",
                            "Window-Width", "Window-Height"})
        EXPECT_NE(entry(settingsPath(), "Geometry", key), "<none>") << key;
    EXPECT_EQ(entry(settingsPath(), "Geometry", "Window-Width"), QString::number(window->width()));
}

// A dialog left open when the window goes gives the window back its dialog count while the
// window is still whole (among QWidget's children it would reach a window half gone).
TEST_F(MainWindowTest, DialogsLeftOpenGoWhileTheWindowIsWhole)
{
    // Its destructor records whether the window is still an RMainWindow. Once the destructor of
    // that class has finished, the object's meta-object is that of a base class and qobject_cast
    // returns null. The flags live in the test, because they are read after the dialogs are gone.
    struct LeftOpen : RDialog
    {
        LeftOpen(QWidget* parent, QObject* window, bool* whole) : RDialog(parent), window(window), whole(whole) { }
        ~LeftOpen() override { *whole = qobject_cast<RMainWindow*>(window) != nullptr; }
        QString dialogName() const override { return QStringLiteral("LeftOpen"); }
        QObject* window;
        bool* whole;
    };
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    const int count = window->openDialogCount();
    bool outerWhole = false, innerWhole = false;
    auto* outer = new LeftOpen(window, window, &outerWhole);
    // One opened over another goes with it, once.
    new LeftOpen(outer, window, &innerWhole);
    outer->show();
    // The inner dialog is never shown and is counted all the same, so a dialog counts from its
    // construction on.
    EXPECT_EQ(window->openDialogCount(), count + 2);
    delete window;
    EXPECT_TRUE(outerWhole);
    EXPECT_TRUE(innerWhole);
}

// With a prepared user directory a start that changes nothing leaves the settings file alone,
// also when the start's offset moved the window; a window the user moved is written.
TEST_F(MainWindowTest, AStartThatChangesNothingWritesNothing)
{
    // Runs one whole session: start with an offset, show, move as a user would, close, delete. An
    // empty moveBy leaves the window where the start put it. The ASSERT inside ends only the
    // lambda, not the test.
    const auto run = [this](int offset, const QPoint& moveBy) {
        TestMainWindow* window = startWindow([offset](TestMainWindow& w) { w.startOffset = offset; });
        ASSERT_NE(window, nullptr);
        // Without this, close() could schedule the window's deletion itself, and the delete below
        // would then compete with it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->setStartScreen(nullptr);
        window->move(window->pos() + moveBy);
        EXPECT_TRUE(window->close());
        delete window;
    };
    // The file's age tells whether it was written.
    const auto writtenToday = [this] {
        // The file is set three days back before each run and the limit is one day, so a rewrite
        // shows even if it stored identical text.
        return QFileInfo(settingsPath()).lastModified() > QDateTime::currentDateTime().addDays(-1);
    };
    // The first start writes the file and copies the installation's files.
    run(0, QPoint());
    // Serves as reference for the runs that must not write; if it were empty, comparing with it
    // would prove little.
    const QByteArray written = readFile(settingsPath());
    ASSERT_FALSE(written.isEmpty());

    for (const int offset : {0, 9}) {
        SCOPED_TRACE(offset);
        setAge(settingsPath(), 3);
        run(offset, QPoint());
        EXPECT_FALSE(writtenToday());
        EXPECT_EQ(readFile(settingsPath()), written);
    }

    setAge(settingsPath(), 3);
    run(9, QPoint(30, 40));
    EXPECT_TRUE(writtenToday());
    // The first start's window fills the screen's width less the margins: the offset could not
    // push it further right, so it started at its stored 20 and was moved by 30.
    EXPECT_EQ(entry(settingsPath(), "Geometry", "Window-Left"), "50");
    // Downwards there was room for the offset, so all three parts add up: 20 stored, 9 offset and
    // 40 moved.
    EXPECT_EQ(entry(settingsPath(), "Geometry", "Window-Top"), "69");
    EXPECT_EQ(entry(settingsPath(), "Geometry", "Window-Width"), "1400");
    // Written beside and renamed over it: no other file is left in the home folder.
    EXPECT_EQ(QDir(homePath()).entryList(QStringList {".qel*"}, QDir::Files | QDir::Hidden),
              QStringList {RMainWindow::settingsFileName(-1)});
}

TEST_F(MainWindowTest, BuildNamesOfTheSettingsFileAndBinaryFolder)
{
    // The number selects a build: 0 and 1 are the two macx names and 2 is linux64. With -1 the
    // running build is meant, which the expectations here take to be linux64.
    EXPECT_EQ(RMainWindow::settingsFileName(0), ".qel_settings_macx");
    EXPECT_EQ(RMainWindow::settingsFileName(1), ".qel_settings_macx64");
    EXPECT_EQ(RMainWindow::settingsFileName(2), ".qel_settings_linux64");
    EXPECT_EQ(RMainWindow::settingsFilePath(-1), homePath() + ".qel_settings_linux64");
    EXPECT_EQ(RMainWindow::binaryDirName(-1), "bin");
    EXPECT_EQ(RMainWindow::binaryDirName(2), "bin");
    EXPECT_EQ(RMainWindow::binaryDirName(0), "bin_macx");
    EXPECT_EQ(RMainWindow::binaryDirName(1), "bin_macx64");
}

// Tries the sources from strongest to weakest: the folder of the executable, the QELHOME variable,
// then the settings file. In each row the weaker sources point to other valid installations, so a
// wrong order gives a wrong path and not a failed start.
TEST_F(MainWindowTest, InstallationSourcesInTheirOrder)
{
    QTemporaryDir a, b, c;
    const QString byExe = makeInstallation(a.path());
    const QString byEnv = makeInstallation(b.path());
    const QString bySettings = makeInstallation(c.path());
    // Has an include folder but no program, so it must be passed over as an installation.
    QTemporaryDir lacking;
    QDir().mkpath(lacking.path() + "/include");

    struct
    {
        const char* name;
        QString exeDir;
        QString qelHome;
        QString settingsHome;
        QString expected;
    } rows[] = {
        {"executable in bin", byExe + "bin", byEnv, bySettings, byExe},
        {"QELHOME", homePath(), byEnv, bySettings, byEnv},
        {"QELHOME without the executable", homePath(), lacking.path(), bySettings, bySettings},
        {"settings file", homePath(), QString(), bySettings, bySettings},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A null string stands for an unset variable. It must be unset explicitly, or the value of
        // the previous row would still be in force.
        if (row.qelHome.isNull())
            qunsetenv("QELHOME");
        else
            qputenv("QELHOME", QFile::encodeName(row.qelHome));
        // Needed in each pass, because every start replaces this entry with the installation it
        // found.
        writeSettings("[Setup]\nQELHOME = " + row.settingsHome + "\n");
        TestMainWindow* window = startWindow([&](TestMainWindow& w) { w.exeDir = row.exeDir; });
        ASSERT_NE(window, nullptr) << lastBoxes.join('\n').toStdString();
        EXPECT_EQ(window->installDirPath(), row.expected);
        EXPECT_EQ(window->coastDirPath(), row.expected + "coast/");
        // A QELHOME that can't be used is skipped without a message as long as another source
        // works.
        EXPECT_TRUE(window->boxes.isEmpty());
        // Written at every start.
        EXPECT_EQ(entry(settingsPath(), "Setup", "QELHOME"), row.expected);
        delete window;
    }
}

TEST_F(MainWindowTest, StartUpFailuresAndTheirMessages)
{
    QTemporaryDir installs;
    // The two flags stand for the coast and the include folder, so each of these installations
    // lacks just one of them.
    const QString noCoast = makeInstallation(installs.path() + "/nocoast", false, true);
    const QString noInclude = makeInstallation(installs.path() + "/noinclude", true, false);
    const QString badInstall = "Bad installation directory!\n\n%1\n\n";
    // An empty message means that the start fails without any box, as it does when the coast
    // folder is missing. The informative text is the second part of a box and is collected
    // separately.
    struct
    {
        const char* name;
        QString qelHome;
        QString fallback;
        QString settings;
        QString message;
        QString informative;
    } rows[] = {
        {"no installation", QString(), "/opt/quelara/", QString(),
         badInstall.arg("/opt/quelara/") + "/opt/quelara/bin/quelara not found or not executable.", QString()},
        {"no include folder", QString(), noInclude, QString(),
         badInstall.arg(noInclude) + noInclude + "include not found.", QString()},
        {"no coast folder", noCoast, "/opt/quelara/", QString(), QString(), QString()},
        {"temporary folder is a file", installDir(), "/opt/quelara/", "[Setup]\nQELUserDir = " + homePath() + "U/\n",
         "Bad temporary files directory!", "Directory " + homePath() + "U/.temp/ not found or read-only!"},
        {"run folder is a file", installDir(), "/opt/quelara/", "[Setup]\nQELUserDir = " + homePath() + "V/\n",
         "Abort. Could not create subdirectory in the systems temporary directory!", homePath() + "V/.temp/"},
    };
    // A plain file takes the place of a folder the start needs, so creating that folder must fail.
    // The second file blocks the folder one level deeper: for the user "tester" the run folder is
    // named QEL_tester.
    writeFile(homePath() + "U/.temp", "a file");
    writeFile(homePath() + "V/.temp/QEL_tester", "a file");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.qelHome.isNull())
            qunsetenv("QELHOME");
        else
            qputenv("QELHOME", QFile::encodeName(row.qelHome));
        QFile::remove(settingsPath());
        if (!row.settings.isEmpty())
            writeSettings(row.settings);
        // Belongs to the test because startWindow() returns null here, and no window is left that
        // could be asked for its texts afterwards.
        QStringList informative;
        TestMainWindow* window = startWindow([&](TestMainWindow& w) {
            w.user = "tester";
            w.fallbackInstall = row.fallback;
            w.informativeSink = &informative;
        });
        EXPECT_EQ(window, nullptr);
        // A refused start must also leave no registered window behind, or the next row would not
        // begin from a clean state.
        EXPECT_EQ(RMainWindow::existing(), nullptr);
        if (row.message.isEmpty()) {
            EXPECT_TRUE(lastBoxes.isEmpty()) << lastBoxes.join('\n').toStdString();
            continue;
        }
        // Guards the access to the first element below.
        ASSERT_EQ(lastBoxes.size(), 1);
        const QString title = row.message.startsWith("Abort") ? "QEL" : "";
        EXPECT_EQ(lastBoxes[0], QStringLiteral("%1: %2 (3)").arg(title, row.message));
        // value(0) gives an empty string for an empty list, so rows without an informative text
        // need no case of their own.
        EXPECT_EQ(informative.value(0), row.informative);
    }
}

TEST_F(MainWindowTest, InstallationFilesAreCopiedOncePerVersion)
{
    QTemporaryDir installation;
    const QString root = makeInstallation(installation.path());
    writeFile(root + "include/palettes/Ocean.pal", "installed");
    writeFile(root + "include/macros/m.mac", "macro");
    writeFile(root + "include/gazetteers/g.gzt", "gaz");
    writeFile(root + "include/import/P01_param_decompositions.txt", "p01");
    writeFile(root + "include/GEBCO_2014_6x6min_Global.nc", "grid");
    qputenv("QELHOME", QFile::encodeName(root));

    // A copy is made when the recorded version is older than 5.2.1 or missing. "5.2" counts as
    // older than 5.2.1, while a recorded 5.3.0 is newer, so nothing is copied and the entry isn't
    // lowered.
    struct
    {
        const char* recorded;
        bool copies;
    } rows[] = {{"5.2.1", false}, {"5.3.0", false}, {"5.2.0", true}, {"5.2", true}, {nullptr, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.recorded ? row.recorded : "none");
        // Copies made for an earlier row would otherwise satisfy the checks of a later one.
        QDir(userDir()).removeRecursively();
        if (row.recorded)
            writeSettings(QStringLiteral("[Setup]\nInstallCopyVersion = %1\n").arg(row.recorded));
        else
            QFile::remove(settingsPath());
        TestMainWindow* window = startWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(QFileInfo::exists(userDir() + "palettes/Ocean.pal"), row.copies);
        EXPECT_EQ(QFileInfo::exists(userDir() + "macros/m.mac"), row.copies);
        EXPECT_EQ(QFileInfo::exists(userDir() + "gazetteers/g.gzt"), row.copies);
        EXPECT_EQ(QFileInfo::exists(userDir() + "import/P01_param_decompositions.txt"), row.copies);
        // The grid changes its place: it lies directly in include and is copied to the user's
        // bathymetry folder.
        EXPECT_EQ(QFileInfo::exists(userDir() + "bathymetry/GEBCO_2014_6x6min_Global.nc"), row.copies);
        EXPECT_EQ(window->hasTransposedExport(), row.copies);
        EXPECT_EQ(QFileInfo(userDir() + "cmd_files").isDir(), row.copies);
        EXPECT_EQ(entry(settingsPath(), "Setup", "InstallCopyVersion"),
                  row.copies ? QStringLiteral("5.2.1") : QString::fromLatin1(row.recorded));
        delete window;
    }

    // A second start of the version keeps the user's palette; an existing ETOPO1_2min stays.
    writeFile(userDir() + "palettes/Ocean.pal", "edited");
    writeFile(userDir() + "coast/ETOPO1_2min/mine.txt", "mine");
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    delete window;
    EXPECT_EQ(readFile(userDir() + "palettes/Ocean.pal"), "edited");
    EXPECT_EQ(readFile(userDir() + "coast/ETOPO1_2min/mine.txt"), "mine");

    // A newer program overwrites palettes of the same name and resets the web addresses.
    writeSettings("[Setup]\nInstallCopyVersion = 5.1.9\n[Website]\nURL = https://example.org/\n");
    window = startWindow();
    ASSERT_NE(window, nullptr);
    delete window;
    EXPECT_EQ(readFile(userDir() + "palettes/Ocean.pal"), "installed");
    EXPECT_EQ(entry(settingsPath(), "Website", "URL"), RMainWindow::websiteURL);
    EXPECT_EQ(readFile(userDir() + "coast/ETOPO1_2min/mine.txt"), "mine");
}

// The version may be recorded only after the copying has succeeded. If it were written after a
// failure too, the next start would find it current and the sample would never arrive.
TEST_F(MainWindowTest, AFailedSampleCopyIsTriedAgain)
{
    QTemporaryDir installation;
    const QString root = makeInstallation(installation.path());
    const QString sample = root + "data/MapView/MapView.qel";
    QDir().mkpath(root + "data/MapView");
    ASSERT_EQ(testcoll::createCollection(sample, QELCF6, RMetaVarInfoSet::mandatoryMetaVars(QELCF6),
                                         testcoll::makeVars({{"Depth", "m", QELVariable::BASIC, 1,
                                                              QELVariable::FLOAT}})),
              QEL::NoErr);
    qputenv("QELHOME", QFile::encodeName(root));
    // A plain file where the user's data folder belongs.
    writeFile(userDir() + "data", "in the way");
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    delete window;
    EXPECT_EQ(entry(settingsPath(), "Setup", "InstallCopyVersion"), "<none>");

    // Clears the obstacle and changes nothing else, so the second start copies solely because no
    // version was recorded.
    ASSERT_TRUE(QFile::remove(userDir() + "data"));
    window = startWindow();
    ASSERT_NE(window, nullptr);
    delete window;
    EXPECT_TRUE(QFileInfo(userDir() + "data/MapView/MapView.qel").isFile());
    EXPECT_EQ(entry(settingsPath(), "Setup", "InstallCopyVersion"), "5.2.1");
}

TEST_F(MainWindowTest, RunDirectories)
{
    // The user's name becomes part of a path, so characters such as slashes are replaced and the
    // result is always a single folder name below .temp.
    EXPECT_EQ(RMainWindow::runFolderName("../../x"), "QEL_____x");
    EXPECT_EQ(RMainWindow::runFolderName("a/b\\c:d\x01"), "QEL_a_b_c_d_");
    // The limit includes the prefix: QEL_ and 251 of the 300 letters make 255, the usual longest
    // file name on Linux.
    EXPECT_EQ(RMainWindow::runFolderName(QString(300, 'u')).size(), 255);
    EXPECT_EQ(RMainWindow::runDirName(QDateTime(QDate(2020, 5, 17), QTime(14, 3, 22)), 4711),
              "2020-05-17T14-03-22-4711");
    EXPECT_TRUE(RMainWindow::isRunDirName("2020-05-17T14-03-22-4711"));
    // A further number after the process id is accepted as well. A name without a process id is
    // not a run's name, and the cleanup at exit leaves such folders alone.
    EXPECT_TRUE(RMainWindow::isRunDirName("2020-05-17T14-03-22-4711-2"));
    EXPECT_FALSE(RMainWindow::isRunDirName("2020-05-17T14-03-22"));
    EXPECT_FALSE(RMainWindow::isRunDirName("notes"));

    // Two windows in the same second.
    TestMainWindow* first = startWindow([](TestMainWindow& w) { w.user = "../../x"; });
    ASSERT_NE(first, nullptr);
    // Both windows belong to one process and so share its id, which means that starts within the
    // same second need something more to tell their folders apart.
    TestMainWindow* second = startOther([](TestMainWindow& w) { w.user = "../../x"; });
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->tmpDirPath(), second->tmpDirPath());
    // Canonical paths have links and ".." resolved, so the comparison shows where the folders
    // really are and not just how their paths are spelled.
    const QString below = QDir(userDir() + ".temp").canonicalPath() + "/QEL_____x/";
    for (TestMainWindow* w : {first, second}) {
        EXPECT_TRUE(QFileInfo(w->tmpDirPath()).isDir());
        EXPECT_TRUE(QFileInfo(w->tmpDirPath()).canonicalFilePath().startsWith(below)) << w->tmpDirPath().toStdString();
    }
    // The logs keep the real name.
    EXPECT_EQ(entry(settingsPath(), "Setup", "QELUSER"), "../../x");

    // At exit: this run's directory and week-old runs go, nothing else.
    const QString folder = QFileInfo(QDir::cleanPath(first->tmpDirPath())).absolutePath() + "/";
    const QString oldRun = folder + "2026-12-07T10-00-00-123";
    writeFile(oldRun + "/inside.txt", "x");
    writeFile(folder + "old.txt", "x");
    writeFile(folder + "notes/inside.txt", "x");
    const QString recentRun = folder + "2026-12-15T10-00-00-99";
    writeFile(recentRun + "/inside.txt", "x");
    // Done after the files inside were written, since creating them renews the folder's time. The
    // other two entries are made just as old, so only their kind and name can save them.
    setAge(oldRun, 9);
    setAge(folder + "old.txt", 9);
    setAge(folder + "notes", 9);
    // Copied now, as the window can't be asked once it is deleted.
    const QString firstDir = first->tmpDirPath();
    delete first;
    EXPECT_FALSE(QFileInfo::exists(firstDir));
    EXPECT_FALSE(QFileInfo::exists(oldRun));
    EXPECT_TRUE(QFileInfo::exists(folder + "old.txt"));
    EXPECT_TRUE(QFileInfo::exists(folder + "notes/inside.txt"));
    EXPECT_TRUE(QFileInfo::exists(recentRun));
    // The second window is still running, so its folder must survive the exit of the first.
    EXPECT_TRUE(QFileInfo::exists(second->tmpDirPath()));
}

TEST_F(MainWindowTest, ListAndConversionQuestionsRunTheirDialogs)
{
    auto* window = new TestMainWindow;
    ASSERT_TRUE(TestMainWindow::start(window)) << lastBoxes.join('\n').toStdString();

    // Scripts are queued under the dialog's name before the call that opens it, because
    // selectItem() returns only when the dialog has been answered. Row 2, counted from 0, is "c".
    window->dialogScripts["DlgSelectItem"] << [](QDialog& d) {
        d.findChild<QListWidget*>("listWidget")->setCurrentRow(2);
        return ScriptedWindow::clickButton(d, "okButton");
    };
    int index = 0;
    EXPECT_TRUE(window->selectItem("Pick", "One of:", {"a", "b", "c"}, &index, 300, 200));
    EXPECT_EQ(index, 2);

    window->dialogScripts["DlgSelectItems"] << [](QDialog& d) {
        auto* list = d.findChild<QListWidget*>("listWidget");
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        return ScriptedWindow::clickButton(d, "PushButton1");
    };
    QList<int> chosen;
    // The result holds the values that belong to the chosen rows, not the row numbers: rows 0 and
    // 2 give 10 and 30.
    EXPECT_TRUE(window->selectItems("Pick", {"a", "b", "c"}, {10, 20, 30}, &chosen, -1));
    EXPECT_EQ(chosen, (QList<int> {10, 30}));
    // Cancel leaves the choice as it was.
    window->dialogScripts["DlgSelectItems"] << [](QDialog& d) { return ScriptedWindow::clickButton(d, "PushButton2"); };
    EXPECT_FALSE(window->selectItems("Pick", {"a", "b", "c"}, {10, 20, 30}, &chosen, -1));
    EXPECT_EQ(chosen, (QList<int> {10, 30}));

    // Each entry has an id, a name, a factor and an offset. For 212 degF the first gives 212 * 5 /
    // 9 - 160 / 9 = 100 degC. The factor is written 5.0 / 9 because the integer division 5 / 9
    // would be 0.
    const QList<CNVINFO> conversions = {{0, "degF >> degC", 5.0 / 9, -160.0 / 9}, {1, "linear", 1, 0}};
    window->standardScripts << [](QDialog& d) {
        auto* input = qobject_cast<QInputDialog*>(&d);
        ASSERT_NE(input, nullptr);
        input->setTextValue("linear");
        input->accept();
    };
    // Begins with conversion 0 as the current one, so the returned 1 can only come from the choice
    // made in the dialog.
    EXPECT_EQ(window->selectConversion("T [degF]", "T [degC]", &conversions, 0), 1);
    delete window;
}

namespace {

// The program started in the test's home as a user starts it, with a command file, and left running.
std::unique_ptr<QProcess> startProgramRun(const QString& home, const QString& commandFile)
{
    // Owned by a unique_ptr, so a test that ends early at a failed ASSERT still ends the program:
    // the destructor of QProcess kills a process that is running.
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes the program use the test's home folder, and with it the same settings and temporary
    // folders as the windows started in this process.
    env.insert("HOME", home);
    // Lets the program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program->setProcessEnvironment(env);
    program->start(installDir() + "bin/quelara", {"-x", commandFile});
    EXPECT_TRUE(program->waitForStarted(30000));
    return program;
}

// The run directory named with the process id, once its run has come that far; empty after a minute.
QString runDirOf(const QString& folder, qint64 pid, const QString& collectionAccessFile = QString())
{
    // 600 tries with a pause of 100 ms make the minute. The run counts as ready when exactly one
    // folder name ends with its process id and, if an access file is given, at least one entry
    // stands in it.
    for (int i = 0; i < 600; ++i) {
        const QStringList dirs = QDir(folder).entryList({QStringLiteral("*-%1").arg(pid)}, QDir::Dirs);
        const bool opened = collectionAccessFile.isEmpty()
            || RConfig(collectionAccessFile, nullptr, "Current Access").groupEntryCount() > 0;
        if (dirs.size() == 1 && opened)
            return folder + dirs.first();
        QThread::msleep(100);
    }
    return QString();
}

} // namespace

// A run killed in the middle leaves its temporary folder: the next start removes it, and only
// folders that are provably the runs of processes that have ended. The killed run's access entry
// locks nobody out.
TEST_F(MainWindowTest, TheNextStartRemovesTheFoldersOfKilledRuns)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString dir = work.path() + "/";
    const QString collection = dir + "kept.qel";
    ASSERT_EQ(fixture::createFromSpecs(collection, {{"Depth", "m", QELVariable::DOUBLE, 1}}, QELCF6), QEL::NoErr);
    // One run holds a collection open when it is killed; the other has nothing to do and simply
    // stays alive.
    writeFile(dir + "open.cmd", "open_collection " + collection.toUtf8() + "\n");
    writeFile(dir + "idle.cmd", "# nothing to do\n");
    const QString accessFile = dir + "kept.Data/.access";
    const QString folder = userDir() + ".temp/" + RMainWindow::runFolderName(userName()) + "/";

    std::unique_ptr<QProcess> killed = startProgramRun(home.path(), dir + "open.cmd");
    const qint64 killedPid = killed->processId();
    // Waiting for the access entry too makes sure that the kill comes after the collection was
    // opened, so that there is an entry to be left behind.
    const QString killedDir = runDirOf(folder, killedPid, accessFile);
    ASSERT_FALSE(killedDir.isEmpty());
    // What an import was unpacking when the run was killed.
    for (int i = 0; i < 5; ++i)
        writeFile(killedDir + QStringLiteral("/import/unzip_0/member%1.nc").arg(i), "member");
    // Must be started before the first run is killed. Started later, this program would be "the
    // next start" itself and could remove the folder before the window under test gets to it.
    std::unique_ptr<QProcess> alive = startProgramRun(home.path(), dir + "idle.cmd");
    const QString aliveDir = runDirOf(folder, alive->processId());
    ASSERT_FALSE(aliveDir.isEmpty());
    killed->kill();
    // Waiting also collects the ended child; until then its process id would still exist in the
    // process table.
    ASSERT_TRUE(killed->waitForFinished(30000));
    // Confirms the starting point: the killed run has left both its folder and its access entry.
    ASSERT_TRUE(QFileInfo(killedDir).isDir());
    ASSERT_EQ(RConfig(accessFile, nullptr, "Current Access").groupEntryCount(), 1);

    // Beside them what is not provably a dead run's: it stays.
    const QString owner = QString::fromUtf8(readFile(killedDir + "/.quelara-run"));
    const QString pid = QString::number(killedPid);
    // Each row differs from a dead run's folder in a single point: the process table, the missing
    // owner file, a name that is no run's name, or a name whose process id doesn't match the owner
    // file.
    struct
    {
        const char* what;
        QString path;
        QString ownerText;
    } kept[] = {
        {"another process table", folder + "2026-01-02T03-04-05-" + pid,
         "pid=" + pid + "\nprocess-table=00000000-0000-0000-0000-000000000000/pid:[1]\nstart=1\n"},
        {"no owner file", folder + "2026-01-02T03-04-06-" + pid, QString()},
        {"another name", folder + "notes", owner},
        {"the name of another process", folder + "2026-01-02T03-04-07-1", owner},
    };
    // Made only now, since names ending with the killed run's process id would also match the
    // search in runDirOf(), which expects a single hit.
    for (const auto& k : kept) {
        writeFile(k.path + "/inside.txt", "x");
        if (!k.ownerText.isEmpty())
            writeFile(k.path + "/.quelara-run", k.ownerText.toUtf8());
    }
    // A link named as the dead run's directory leads elsewhere: neither goes.
    writeFile(dir + "elsewhere/inside.txt", "x");
    writeFile(dir + "elsewhere/.quelara-run", owner.toUtf8());
    // Name and owner file both fit the dead run, so only the fact that it is a link keeps it.
    // Following it would delete files outside the temporary folder.
    ASSERT_TRUE(QFile::link(dir + "elsewhere", folder + "2026-01-02T03-04-08-" + pid));

    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    // If this text were empty, the rows that use it would have no owner file at all and would
    // repeat an earlier case.
    EXPECT_FALSE(owner.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(killedDir));
    // The process of this folder is still running, so the folder stays although it belongs to
    // another run.
    EXPECT_TRUE(QFileInfo(aliveDir).isDir());
    EXPECT_TRUE(QFileInfo(window->tmpDirPath()).isDir());
    for (const auto& k : kept)
        EXPECT_TRUE(QFileInfo::exists(k.path + "/inside.txt")) << k.what;
    EXPECT_TRUE(QFileInfo(folder + "2026-01-02T03-04-08-" + pid).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(dir + "elsewhere/inside.txt"));

    // The killed run's entry is no lock: the collection opens for writing, and the entry is gone.
    ASSERT_TRUE(window->collectionManager()->openCollection(collection, "$FullScreenMap$", QEL::ReadWrite));
    EXPECT_EQ(window->collection()->accessMode(), QEL::ReadWrite);
    // The count is 1 and not 2, so the killed run is no longer taken for a user.
    EXPECT_EQ(window->collection()->userCount(), 1);

    alive->kill();
    EXPECT_TRUE(alive->waitForFinished(30000));
}
