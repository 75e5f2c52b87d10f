#include "MenuWindowFixture.h"

#include "collops/RStationFilter.h"
#include "util/RConfig.h"

#include <QFileInfo>
#include <QThread>

#include <functional>

namespace {

// The window whose file dialogs and text viewer are recorded: a file dialog is answered from a
// queue of paths (a null path cancels), the viewer only notes the file.
class CommandWindow : public MenuWindow
{
public:
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool, const QString& presetFilter) override
    {
        fileDialogs << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                           .arg(caption)
                           .arg(mode)
                           .arg(filters, startDir, path, presetFilter);
        if (fileAnswers.isEmpty() || fileAnswers.first().isNull()) {
            if (!fileAnswers.isEmpty())
                fileAnswers.removeFirst();
            return false;
        }
        path = fileAnswers.takeFirst();
        return true;
    }
    QStringList getOpenFileNames(const QString& caption, const QString& startDir, const QString&, const QString&,
                                 const QList<QUrl>&) override
    {
        fileDialogs << QStringLiteral("%1 | open | %2").arg(caption, startDir);
        return {};
    }
    bool spawnViewer(const QString& path, bool createIfMissing) override
    {
        if (realViewer)
            return RMainWindow::spawnViewer(path, createIfMissing);
        viewed << QStringLiteral("%1 | %2").arg(path).arg(createIfMissing);
        return true;
    }
    bool openUrl(const QUrl& url) override
    {
        urls << QString::fromUtf8(url.toEncoded());
        return urlOpens;
    }
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started << (QStringList {program} + arguments);
        return realStart ? RMainWindow::startDetached(program, arguments) : programStarts;
    }

    bool realViewer = false;
    bool urlOpens = true;
    bool realStart = false;
    bool programStarts = true;
    QStringList urls;
    QList<QStringList> started;

    QStringList fileDialogs;
    QStringList fileAnswers;
    QStringList viewed;
};

class CommandTableTest : public MenuWindowTest
{
protected:
    CommandWindow* startCommands()
    {
        auto* w = new CommandWindow;
        w->boxSink = &lastBoxes;
        return TestMainWindow::start(w) ? w : nullptr;
    }
    // A window over a fresh collection of three stations, ready, with the first valid station
    // current.
    CommandWindow* startOver(const QString& name, const QString& spec = "$TwoScatterWin$")
    {
        CommandWindow* w = startCommands();
        if (!w)
            return nullptr;
        collectionPath = makeCollection(name, {3, 4, 2});
        if (!open(w, collectionPath, spec))
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        w->drawCanvas(true, 0);
        RView* view = w->currentView();
        if (view->mapWin && view->mapWin->validStations.size() > 0)
            view->currentChanged(view->mapWin->validStations.stationId(0), 0, false);
        view->setModified(false);
        w->asked.clear();
        w->boxes.clear();
        return w;
    }
    static int stationCount(RMainWindow* w) { return w->collection() ? w->collection()->stationCount() : -1; }

    QString collectionPath;
};

} // namespace

// Each row asks what its operation asks, and a cancelled question or dialog changes nothing.
TEST_F(CommandTableTest, RowsAskTheirQuestions)
{
    struct Row
    {
        int id;
        QString asked;   // a question or dialog the row asks, empty when none
        QString dialog;  // the start of a file dialog's record, empty when none
    };
    const QString ellipsis = QString(QChar(0x2026));
    const QList<Row> rows = {
        {4, {}, "Select QEL Command File" + ellipsis + " | 0 | QEL Command Files (*.cmd);;All Files (*) | "},
        {8, "text: Open remote netCDF file | Enter URL:\t\t\t\t\t\t\t\t", {}},
        {23, "Confirm Collection Delete: Really want to delete current collection?", {}},
        {27, "Confirm Station Delete: Really want to delete current station?", {}},
        {29, "Confirm Station Delete: Really want to delete 3 stations?", {}},
        {62, {}, "Save View ... | 3 | QEL View File (*.xview) |  | "},
        {153, {}, "?"},
        {154, {}, "?"},
        {155, {}, "Export Isosurface Values to Spreadsheet File ... | 3 | Spreadsheet Files (*.txt) | "},
        {156, {}, "?"},
        {165, {}, "?"},
        {166, {}, "?"},
    };
    CommandWindow* w = startOver("ask.qel");
    ASSERT_NE(w, nullptr);
    for (const Row& row : rows) {
        w->asked.clear();
        w->fileDialogs.clear();
        w->boxes.clear();
        w->textAnswers = QStringList {QString()};
        w->yesNoAnswers = {RMainWindowServices::No};
        w->processMenuID(row.id);
        if (!row.asked.isEmpty())
            EXPECT_TRUE(w->asked.contains(row.asked)) << row.id << ": " << w->asked.join('\n').toStdString();
        if (row.dialog == "?")
            EXPECT_FALSE(w->fileDialogs.isEmpty() && w->asked.isEmpty() && w->boxes.isEmpty())
                << row.id << " asks for nothing";
        else if (!row.dialog.isEmpty())
            EXPECT_TRUE(!w->fileDialogs.isEmpty() && w->fileDialogs.first().startsWith(row.dialog))
                << row.id << ": " << w->fileDialogs.join('\n').toStdString();
        ASSERT_NE(w->collection(), nullptr) << row.id;
        EXPECT_EQ(w->collection()->filePath(), collectionPath) << row.id;
        EXPECT_EQ(stationCount(w), 3) << row.id;
    }
    // The command file dialog starts in the user directory's command files.
    w->fileDialogs.clear();
    w->processMenuID(4);
    ASSERT_EQ(w->fileDialogs.size(), 1);
    EXPECT_TRUE(w->fileDialogs.first().contains(" | " + w->userDirectory() + "cmd_files | "));
    // A view file ".cfg" is offered as ".xview".
    w->currentView()->filePath = dir + "old.cfg";
    w->fileDialogs.clear();
    w->processMenuID(62);
    ASSERT_EQ(w->fileDialogs.size(), 1);
    EXPECT_TRUE(w->fileDialogs.first().contains(" | " + dir + "old.xview | ")) << w->fileDialogs.first().toStdString();
}

// The rows that write: the view saved under its path and another, the isosurface values, and the
// collection deleted on Yes.
TEST_F(CommandTableTest, RowsWriteTheirFiles)
{
    CommandWindow* w = startOver("write.qel");
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    view->filePath = dir + "saved.xview";
    w->processMenuID(58);
    EXPECT_TRUE(QFileInfo::exists(dir + "saved.xview"));

    w->fileAnswers = QStringList {dir + "other.xview"};
    w->processMenuID(62);
    EXPECT_TRUE(QFileInfo::exists(dir + "other.xview"));

    const QString iso = dir + "iso/values.txt";
    ASSERT_TRUE(QDir().mkpath(dir + "iso"));
    w->fileAnswers = QStringList {iso};
    w->processMenuID(155);
    EXPECT_TRUE(QFileInfo::exists(iso));
    ASSERT_FALSE(w->boxes.isEmpty());
    EXPECT_TRUE(w->boxes.last().startsWith(
        "Export Isosurface Values to Spreadsheet File ...: Isosurface values exported to file:\n\n"));
    {
        RConfig settings(w->collection()->settingsFilePath(), nullptr, "Recent");
        EXPECT_EQ(settings.getEntry("ExportDir"), dir + "iso/");
    }
    // The next export starts where the last one went.
    w->fileDialogs.clear();
    w->processMenuID(155);
    ASSERT_EQ(w->fileDialogs.size(), 1);
    EXPECT_TRUE(w->fileDialogs.first().contains(" | " + dir + "iso/ | ")) << w->fileDialogs.first().toStdString();

    w->yesNoAnswers = {RMainWindowServices::Yes};
    w->processMenuID(23);
    EXPECT_EQ(w->collection(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(collectionPath));
}

// Station deletion: the current one, then every valid one with the filter relaxed.
TEST_F(CommandTableTest, StationDeletion)
{
    CommandWindow* w = startOver("delete.qel");
    ASSERT_NE(w, nullptr);
    w->yesNoAnswers = {RMainWindowServices::Yes};
    w->processMenuID(27);
    EXPECT_EQ(stationCount(w), 2);
    EXPECT_TRUE(w->currentView()->modified);

    w->drawCanvas(true, 0);
    RView* view = w->currentView();
    ASSERT_EQ(view->mapWin->validStations.size(), 2);
    w->asked.clear();
    w->yesNoAnswers = {RMainWindowServices::Yes};
    w->processMenuID(29);
    EXPECT_TRUE(w->asked.contains("Confirm Station Delete: Really want to delete 2 stations?"));
    EXPECT_EQ(stationCount(w), 0);
}

// Sort and condense recomputes the map and redraws as modified.
TEST_F(CommandTableTest, SortAndCondense)
{
    CommandWindow* w = startOver("sort.qel");
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    ASSERT_GE(view->currentStation, 0);
    w->processMenuID(24);
    EXPECT_TRUE(w->boxes.isEmpty()) << w->boxes.join('\n').toStdString();
    // The map selects anew; a current station is one of the stations it selected.
    RView* after = w->currentView();
    ASSERT_NE(after->mapWin, nullptr);
    EXPECT_EQ(after->mapWin->validStations.size(), 3);
    EXPECT_TRUE(after->currentStation < 0 || after->currentValID() >= 0);
    EXPECT_TRUE(w->currentView()->modified) << "redrawn as modified";
    EXPECT_EQ(stationCount(w), 3);
}

// Close, open again and exit; exit only when no collection is open or the program is ready.
TEST_F(CommandTableTest, FileRows)
{
    CommandWindow* w = startOver("file.qel");
    ASSERT_NE(w, nullptr);
    w->keepOpen = true;
    AppStatus::instance()->setAppStatus(AppStatus::Working);
    w->processMenuID(10);
    EXPECT_EQ(w->closeRequests, 0);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    w->processMenuID(10);
    EXPECT_EQ(w->closeRequests, 1);

    RCollection* before = w->collection();
    w->processMenuID(36);
    ASSERT_NE(w->collection(), nullptr);
    EXPECT_EQ(w->collection()->filePath(), collectionPath);
    (void)before;

    w->processMenuID(63);
    w->processMenuID(30);
    w->processMenuID(32);
    EXPECT_EQ(w->viewed, (QStringList {w->sessionLogPath() + " | 0", w->collection()->infoFilePath() + " | 1",
                                       w->collection()->logFilePath() + " | 0"}));

    w->processMenuID(3);
    EXPECT_EQ(w->collection(), nullptr);
    AppStatus::instance()->setAppStatus(AppStatus::NoCollection);
    w->processMenuID(10);
    EXPECT_EQ(w->closeRequests, 2);
}

// An import without a collection starts in the user directory and remembers it in the program
// settings; with one it starts in the collection's folder.
TEST_F(CommandTableTest, ImportsRememberTheirFolder)
{
    CommandWindow* w = startCommands();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QDir().mkpath(w->userDirectory()));
    w->processMenuID(129);
    ASSERT_EQ(w->fileDialogs.size(), 1);
    EXPECT_TRUE(w->fileDialogs.first().endsWith(" | open | " + w->userDirectory()))
        << w->fileDialogs.first().toStdString();
    {
        RConfig settings(RMainWindow::settingsFilePath(-1), nullptr, "Recent");
        const QStringList keys = settings.groupEntryKeys();
        const auto key = std::find_if(keys.begin(), keys.end(), [](const QString& k) { return k.endsWith("_ImportDir"); });
        ASSERT_NE(key, keys.end()) << keys.join(',').toStdString();
        EXPECT_EQ(settings.getEntry(*key), w->userDirectory());
    }

    collectionPath = makeCollection("import.qel", {2});
    ASSERT_NE(open(w, collectionPath), nullptr);
    w->fileDialogs.clear();
    w->processMenuID(121);
    ASSERT_EQ(w->fileDialogs.size(), 1);
    EXPECT_TRUE(w->fileDialogs.first().endsWith(" | open | " + w->collection()->rootDir()))
        << w->fileDialogs.first().toStdString();
}

// The sample filter over the canvas without data windows does nothing; over the map it asks
// once, for window 0.
TEST_F(CommandTableTest, SampleFilterRows)
{
    CommandWindow* w = startOver("filter.qel", "$FullScreenMap$");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->currentView()->dataWinCount(RDataWindow::AnyScope), 0);
    w->canvasWidget()->currentWinId = -1;
    w->processMenuID(52);
    EXPECT_TRUE(w->asked.isEmpty()) << w->asked.join('\n').toStdString();
    w->canvasWidget()->currentWinId = 0;
    w->processMenuID(52);
    EXPECT_EQ(w->asked.size(), 1) << w->asked.join('\n').toStdString();
}

// The pick list marks the view modified only when it changed.
TEST_F(CommandTableTest, PickListRows)
{
    CommandWindow* w = startOver("picks.qel");
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    w->processMenuID(221);
    EXPECT_TRUE(view->modified);
    EXPECT_FALSE(view->undoMemos().isEmpty());
    view->setModified(false);
    w->processMenuID(221);
    EXPECT_FALSE(w->currentView()->modified) << "already picked";
}

// Only web, mail and file addresses reach the desktop's handler; a failure is reported.
TEST_F(CommandTableTest, BrowserOpensOnlySafeSchemes)
{
    CommandWindow* w = startCommands();
    ASSERT_NE(w, nullptr);
    w->spawnBrowser(QString());
    w->spawnBrowser("ssh://host/cmd");
    EXPECT_FALSE(w->openUrlInBrowser("ssh://host/cmd"));
    EXPECT_TRUE(w->urls.isEmpty());
    EXPECT_TRUE(w->boxes.isEmpty());
    w->spawnBrowser("https://example.org/a");
    EXPECT_TRUE(w->openUrlInBrowser("mailto:someone@example.org"));
    EXPECT_EQ(w->urls, (QStringList {"https://example.org/a", "mailto:someone@example.org"}));

    w->urlOpens = false;
    w->spawnBrowser("http://example.org/");
    ASSERT_EQ(w->boxes.size(), 1);
    EXPECT_EQ(w->boxes.first(), ": Browser could not be started! (2)");
    EXPECT_FALSE(w->openUrlInBrowser("http://example.org/"));
    EXPECT_EQ(w->boxes.size(), 1) << "no message";

    // The help pages and the help rows.
    EXPECT_EQ(w->appURL(1), "file://" + w->docDirPath() + "qelGettingStarted.htm");
    EXPECT_EQ(w->appURL(2), "file://" + w->docDirPath() + "qelHowTo.htm");
    EXPECT_EQ(w->appURL(3), "file://" + w->docDirPath() + "guide.htm");
    w->urlOpens = true;
    w->urls.clear();
    for (int id : {201, 206, 207})
        w->processMenuID(id);
    EXPECT_EQ(w->urls, (QStringList {"file://" + w->userGuidePath(), w->appURL(1), w->appURL(2)}));
    w->urls.clear();
    w->yesNoAnswers = {RMainWindowServices::No, RMainWindowServices::Yes};
    w->processMenuID(205);
    EXPECT_TRUE(w->urls.isEmpty());
    w->processMenuID(205);
    ASSERT_EQ(w->urls.size(), 1);
    EXPECT_TRUE(w->urls.first().startsWith("mailto:"));
    EXPECT_TRUE(w->urls.first().endsWith("?subject=QEL%20Issue"));
    w->boxes.clear();
    w->processMenuID(202);
    ASSERT_EQ(w->boxes.size(), 1);
    EXPECT_TRUE(w->boxes.first().startsWith("QEL Reference: "));
    w->viewed.clear();
    w->processMenuID(208);
    w->processMenuID(209);
    EXPECT_EQ(w->viewed, (QStringList {w->docDirPath() + "LICENSE_Agreement.txt | 0", w->docDirPath() + "CHANGES.txt | 0"}));
}

// The viewer command is split at blanks, a backslash keeping a blank; the file is the last
// argument as one.
TEST_F(CommandTableTest, ViewerCommandSplitting)
{
    CommandWindow* w = startCommands();
    ASSERT_NE(w, nullptr);
    w->realViewer = true;
    const QString missing = dir + "log of run.txt";
    w->setProgramCommands("xdg-open", "/opt/My\\ Editor/editor -n");
    EXPECT_FALSE(w->spawnViewer(missing, false));
    EXPECT_TRUE(w->started.isEmpty());
    EXPECT_TRUE(w->spawnViewer(missing, true));
    EXPECT_TRUE(QFileInfo::exists(missing));
    ASSERT_EQ(w->started.size(), 1);
    EXPECT_EQ(w->started.first(), (QStringList {"/opt/My Editor/editor", "-n", missing}));

    EXPECT_EQ(RMainWindow::splitViewerCommand("  a\\ b\\  c  d\\ e "), (QStringList {"a b c", "d e"}));

    w->programStarts = false;
    w->spawnViewer(missing, false);
    ASSERT_EQ(w->boxes.size(), 1);
    EXPECT_EQ(w->boxes.first(), ": Viewer could not be started (2)");
    w->setProgramCommands("xdg-open", "");
    w->boxes.clear();
    EXPECT_TRUE(w->spawnViewer(missing, false));
    EXPECT_EQ(w->boxes, QStringList {": Viewer command is not specified! (2)"});
}

// The 3-D view starts the installation's viewer with the scene and "-x".
TEST_F(CommandTableTest, ThreeDViewStartsTheViewer)
{
    CommandWindow* w = startOver("scene.qel");
    ASSERT_NE(w, nullptr);
    w->textAnswers = QStringList {"scene1"};
    w->yesNoAnswers = {RMainWindowServices::Yes};
    w->processMenuID(162);
    ASSERT_EQ(w->started.size(), 1) << w->asked.join('\n').toStdString();
    const QStringList call = w->started.first();
    ASSERT_EQ(call.size(), 3);
    EXPECT_EQ(call[0], w->programDirectory() + "Tervolux");
    EXPECT_FALSE(call[1].isEmpty());
    EXPECT_EQ(call[2], "-x");
}

// Palette and macro paths, and the lists of the user directory.
TEST_F(CommandTableTest, ResourcePathsAndLists)
{
    CommandWindow* w = startCommands();
    ASSERT_NE(w, nullptr);
    const QString user = w->userDirectory();
    EXPECT_EQ(w->palettePathFromName("rainbow"), QDir::toNativeSeparators(user + "palettes/rainbow.pal"));
    EXPECT_EQ(w->palettePathFromName(""), QDir::toNativeSeparators(user + "palettes/"));
    EXPECT_EQ(w->palettePathFromName("x.PAL.old"), QDir::toNativeSeparators(user + "palettes/x.PAL.old"));
    EXPECT_EQ(w->macroPathFromName("m1"), QDir::toNativeSeparators(user + "macros/m1.mac"));
    EXPECT_EQ(w->macroPathFromName(""), QDir::toNativeSeparators(user + "macros/"));

    ASSERT_TRUE(QDir().mkpath(user + "bathymetry"));
    ASSERT_TRUE(QDir().mkpath(user + "macros"));
    for (const QString& f : {user + "bathymetry/b.nc", user + "bathymetry/a.NC", user + "bathymetry/c.txt",
                             user + "macros/one.mac"}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Beside the installation's own grid.
    const QStringList names = w->griddedBathymetryResourceList(false);
    EXPECT_TRUE(names.contains("a") && names.contains("b")) << names.join(',').toStdString();
    EXPECT_FALSE(names.contains("c"));
    const QStringList paths = w->griddedBathymetryResourceList(true);
    EXPECT_EQ(paths.size(), names.size());
    EXPECT_TRUE(paths.contains(user + "bathymetry/b.nc")) << paths.join(',').toStdString();
    EXPECT_EQ(w->macrosList(), QStringList {"one.mac"});
    EXPECT_FALSE(w->hasCurrentStation());
}

// File>Open: a collection opens, a ".csv" file closes the collection and is imported.
TEST_F(CommandTableTest, OpenAppFile)
{
    CommandWindow* w = startOver("first.qel");
    ASSERT_NE(w, nullptr);
    const QString second = makeCollection("second.qel", {2});
    w->fileAnswers = QStringList {second};
    w->processMenuID(2);
    ASSERT_EQ(w->fileDialogs.size(), 1);
    EXPECT_TRUE(w->fileDialogs.first().startsWith("Open ... | 1 | QEL Files (*.qel *.var *.nc *.cdf *.grd);;"));
    ASSERT_NE(w->collection(), nullptr);
    EXPECT_EQ(w->collection()->filePath(), second);

    const QString csv = dir + "table.csv";
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Cruise,Station\nA,1\n");
    }
    w->fileAnswers = QStringList {csv};
    w->processMenuID(2);
    EXPECT_TRUE(w->collection() == nullptr || w->collection()->filePath() != second);
}

// Save Canvas As starts in the collection's folder with GIF preset, then where the last image
// went with its format; the resolution and the file are remembered.
TEST_F(CommandTableTest, SaveCanvasAs)
{
    CommandWindow* w = startOver("canvas.qel");
    ASSERT_NE(w, nullptr);
    w->canvasWidget()->currentWinId = -1;
    w->processMenuID(5);
    ASSERT_EQ(w->fileDialogs.size(), 1);
    const QString first = w->fileDialogs.first();
    EXPECT_TRUE(first.startsWith("Save Canvas as Image | 3 | ")) << first.toStdString();
    EXPECT_TRUE(first.contains(" | " + w->collection()->rootDir() + " | ")) << first.toStdString();
    EXPECT_TRUE(first.endsWith(" | GIF (*.gif *.GIF)")) << first.toStdString();

    ASSERT_TRUE(QDir().mkpath(dir + "pictures"));
    const QString image = dir + "pictures/canvas.png";
    w->fileAnswers = QStringList {image};
    w->dialogScripts["DlgResolution"] << [](QDialog& dialog) {
        dialog.accept();
        return true;
    };
    w->fileDialogs.clear();
    w->processMenuID(5);
    EXPECT_TRUE(QFileInfo::exists(image));
    ASSERT_FALSE(w->boxes.isEmpty());
    EXPECT_EQ(w->boxes.last(), "Save Canvas as Image: Image written to file. (1)");
    EXPECT_EQ(w->informativeTexts.last(), QDir::toNativeSeparators(image));
    EXPECT_EQ(w->programSettings()->getIntEntry("ImageDPI"), 300);
    {
        RConfig settings(w->collection()->settingsFilePath(), nullptr, "Recent");
        EXPECT_EQ(settings.getEntry("ImageFile"), image);
    }
    w->fileDialogs.clear();
    w->canvasWidget()->currentWinId = 1;
    w->processMenuID(5);
    ASSERT_EQ(w->fileDialogs.size(), 1);
    const QString next = w->fileDialogs.first();
    EXPECT_TRUE(next.startsWith("Save Plot as Image | 3 | ")) << next.toStdString();
    EXPECT_TRUE(next.contains(" | " + dir + "pictures/ | ")) << next.toStdString();
    EXPECT_TRUE(next.contains("_1 | PNG (*.png *.PNG)")) << next.toStdString();
}

// A real start through no shell: a file path with blanks arrives as one argument.
TEST_F(CommandTableTest, ViewerGetsTheFileAsOneArgument)
{
    CommandWindow* w = startCommands();
    ASSERT_NE(w, nullptr);
    w->realViewer = true;
    w->realStart = true;
    const QString script = dir + "viewer.sh";
    const QString out = dir + "arguments.txt";
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\nmv '%1.part' '%1'\n")
                       .arg(out)
                       .toUtf8());
    }
    const QString viewed = dir + "a file; with blanks.txt";
    w->setProgramCommands("xdg-open", "/bin/sh " + QString(script).replace(' ', "\\ ") + " -n");
    EXPECT_TRUE(w->spawnViewer(viewed, true));
    for (int i = 0; i < 200 && !QFileInfo::exists(out); ++i)
        QThread::msleep(50);
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << "the script did not run";
    EXPECT_EQ(QString::fromUtf8(result.readAll()), "-n\n" + viewed + "\n");
}
