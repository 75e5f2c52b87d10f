#include "MenuWindowFixture.h"

#include "FakeNetCdfReader.h"
#include "import/netcdf/RNcCache.h"

#include "collection/QELVariable.h"
#include "collops/RStationFilter.h"
#include "dialogs/selection/DlgStatistics.h"
#include "dialogs/variables/DlgVarListEditor.h"
#include "dialogs/views/DlgAxisRanges.h"
#include "dialogs/views/DlgInterruptedMapProperties.h"
#include "dialogs/views/DlgSetIsopycnals.h"
#include "gobjects/RGazetteer.h"
#include "maps/RGeographicMap.h"
#include "util/RConfig.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// The window whose file dialogs and text viewer are recorded: a file dialog is answered from a
// queue of paths (a null path cancels), the viewer only notes the file.
class CommandWindow : public MenuWindow
{
public:
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwrite, const QString& presetFilter) override
    {
        fileDialogs << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                           .arg(caption)
                           .arg(mode)
                           .arg(filters, startDir, path, presetFilter);
        if (realFileDialog)
            return RMainWindow::getFileNameDlg(caption, mode, filters, startDir, path, overwrite, presetFilter);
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

    // Dialogs without a built form, and built ones given one, are answered by a script over the
    // dialog object; a dialog without a script is cancelled.
    using LeastAnswer = std::function<bool(RScriptedDialog&)>;
    bool answerDialog(RScriptedDialog& dialog) override
    {
        if (dialog.form() && leastAnswers.value(dialog.dialogName()).isEmpty())
            return MenuWindow::answerDialog(dialog);
        asked << dialog.dialogName();
        QList<LeastAnswer>& queued = leastAnswers[dialog.dialogName()];
        return !queued.isEmpty() && queued.takeFirst()(dialog);
    }
    void drawCanvas(bool redraw, int markModified) override
    {
        draws << markModified;
        MenuWindow::drawCanvas(redraw, markModified);
    }

    QHash<QString, QList<LeastAnswer>> leastAnswers;
    QList<int> draws;
    bool realViewer = false;
    // The file dialog itself runs, answered by the standard scripts.
    bool realFileDialog = false;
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

    // A filter that every station passes: all of them go, and the filter is relaxed afterwards.
    RView* view = w->currentView();
    ASSERT_TRUE(view->stationFilter->setPeriod(1900, 1, 1, 0, 0, 2100, 12, 31, 23, 59));
    ASSERT_FALSE(view->stationFilter->isRelaxed());
    view->mapWin->setToDo(RMapWindow::SelectStations);
    w->drawCanvas(true, 0);
    ASSERT_EQ(view->mapWin->validStations.size(), 2);
    w->asked.clear();
    w->yesNoAnswers = {RMainWindowServices::Yes};
    w->processMenuID(29);
    EXPECT_TRUE(w->asked.contains("Confirm Station Delete: Really want to delete 2 stations?"));
    EXPECT_EQ(stationCount(w), 0);
    EXPECT_TRUE(w->currentView()->stationFilter->isRelaxed());
}

// Deleting the valid stations relaxes the filter and fits the map to the stations that are left.
TEST_F(CommandTableTest, StationSubsetDeletionFitsTheMapToTheRest)
{
    CommandWindow* w = startOver("domain.qel");
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    ASSERT_NE(view->mapWin, nullptr);
    double west, east, south, north;
    view->geoMap->domain(west, east, south, north);
    const QList<double> before = {west, east, south, north};
    // Only the station at 10 E, 5 N passes.
    ASSERT_TRUE(view->stationFilter->setDomain(5, 15, 0, 8));
    view->mapWin->setToDo(RMapWindow::SelectStations);
    w->drawCanvas(true, 0);
    ASSERT_EQ(view->mapWin->validStations.size(), 1);
    w->yesNoAnswers = {RMainWindowServices::Yes};
    w->processMenuID(29);
    ASSERT_EQ(stationCount(w), 2);
    view = w->currentView();
    EXPECT_TRUE(view->stationFilter->isRelaxed());
    view->geoMap->domain(west, east, south, north);
    EXPECT_NE(QList<double>({west, east, south, north}), before);
    // The stations at 20 E, 10 N and 30 E, 15 N, and nothing left to widen.
    EXPECT_TRUE(west <= 20 && east >= 30 && south <= 10 && north >= 15)
        << west << " " << east << " " << south << " " << north;
    EXPECT_GT(west, before.at(0));
    // The full domain of what is left: asking for it again gives the same.
    const QList<double> after = {west, east, south, north};
    view->setFullDomain(1, false);
    view->geoMap->domain(west, east, south, north);
    EXPECT_EQ(QList<double>({west, east, south, north}), after);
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

// A sort that cannot run tells why and still redraws.
TEST_F(CommandTableTest, SortAndCondenseFailing)
{
    CommandWindow* w = startCommands();
    ASSERT_NE(w, nullptr);
    collectionPath = makeCollection("locked.qel", {3, 1});
    ASSERT_TRUE(w->collectionManager()->openCollection(collectionPath, "$TwoScatterWin$", QEL::ReadOnly));
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    w->boxes.clear();
    w->draws.clear();
    w->processMenuID(24);
    ASSERT_EQ(w->boxes.size(), 1);
    EXPECT_TRUE(w->boxes.first().startsWith("Sorting and condensing: ")) << w->boxes.first().toStdString();
    EXPECT_EQ(w->draws, QList<int> {QEL::missINT32});
    EXPECT_EQ(stationCount(w), 2);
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

    // The first start's copies of the installation's macros and palettes aside.
    ASSERT_TRUE(QDir(user + "macros").removeRecursively());
    ASSERT_TRUE(QDir(user + "palettes").removeRecursively());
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
    // The palettes through the window's interface, as the dialogs below it ask.
    ASSERT_TRUE(QDir().mkpath(user + "palettes"));
    for (const QString& f : {user + "palettes/ocean.pal", user + "palettes/notes.txt"}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    RMainWindowServices& services = *w;
    EXPECT_EQ(services.palettesList(), QStringList {"ocean.pal"});
    EXPECT_EQ(services.griddedBathymetryResourceList(true), paths);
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

// Save Canvas As starts in the collection's folder with PNG preset, then where the last image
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
    EXPECT_TRUE(first.endsWith(" | PNG (*.png *.PNG)")) << first.toStdString();
    EXPECT_TRUE(first.contains("PostScript (*.ps *.eps *.PS *.EPS)")) << first.toStdString();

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

// In the file dialog itself, a typed name with the suffix of an offered format is written in that
// format under that name, whatever filter is chosen; the next dialog opens on that format.
TEST_F(CommandTableTest, SaveCanvasAsWritesTheFormatOfTheTypedName)
{
    CommandWindow* w = startOver("typed.qel");
    ASSERT_NE(w, nullptr);
    w->canvasWidget()->currentWinId = -1;
    w->realFileDialog = true;
    const struct
    {
        const char* typed;
        const char* filter;
        const char* format;
        const char* nextFilter;
    } cases[] = {
        {"canvas.png", "GIF (*.gif *.GIF)", "PNG", "PNG (*.png *.PNG)"},
        {"canvas.jpg", "PNG (*.png *.PNG)", "JPEG", "JPEG (*.jpg *.jpeg *.JPG *.JPEG)"},
        {"x.ps", "TIFF (*.tif *.tiff *.TIF *.TIFF)", "PS", "PostScript (*.ps *.eps *.PS *.EPS)"},
        {"named", "GIF (*.gif *.GIF)", "GIF", "GIF (*.gif *.GIF)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = dir + c.typed;
        w->standardScripts << [typed, c](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            ASSERT_NE(files, nullptr);
            files->selectNameFilter(c.filter);
            files->selectFile(typed);
            dialog.accept();
        };
        w->dialogScripts["DlgResolution"] << [](QDialog& dialog) {
            dialog.accept();
            return true;
        };
        w->dialogScripts["DlgPSSettings"] << [](QDialog& dialog) {
            dialog.accept();
            return true;
        };
        w->processMenuID(5);
        const QString written = QString(c.typed) == "named" ? typed + ".gif" : typed;
        ASSERT_TRUE(QFileInfo::exists(written));
        // No second suffix after the typed one.
        EXPECT_EQ(QDir(dir).entryList({QString(c.typed) + ".*"}, QDir::Files),
                  QString(c.typed) == "named" ? QStringList {"named.gif"} : QStringList());
        if (QString(c.format) == "PS") {
            // ImageMagick's policy reads no PostScript: the document's first line tells.
            QFile document(written);
            ASSERT_TRUE(document.open(QIODevice::ReadOnly));
            EXPECT_EQ(document.readLine(), QByteArray("%!PS-Adobe-3.0\n"));
        } else {
            QProcess identify;
            identify.start("identify", {"-format", "%m\n", written});
            ASSERT_TRUE(identify.waitForFinished(60000));
            EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()).section('\n', 0, 0), c.format);
        }
        w->fileDialogs.clear();
        w->realFileDialog = false;
        w->processMenuID(5);
        ASSERT_EQ(w->fileDialogs.size(), 1);
        EXPECT_TRUE(w->fileDialogs.first().endsWith(QString(" | ") + c.nextFilter)) << w->fileDialogs.first().toStdString();
        w->realFileDialog = true;
    }
}

// The written image's path is told shortened to its last part when long.
TEST_F(CommandTableTest, SaveCanvasAsTellsALongPathShortened)
{
    CommandWindow* w = startOver("longpath.qel");
    ASSERT_NE(w, nullptr);
    w->canvasWidget()->currentWinId = -1;
    const QString folder = dir + "pictures/of/the/cruise/in/the/north/atlantic/during/the/summer/of/this/year/";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString image = folder + "canvas.png";
    ASSERT_GT(image.size(), 90);
    w->fileAnswers = QStringList {image};
    w->dialogScripts["DlgResolution"] << [](QDialog& dialog) {
        dialog.accept();
        return true;
    };
    w->processMenuID(5);
    ASSERT_TRUE(QFileInfo::exists(image));
    ASSERT_FALSE(w->boxes.isEmpty());
    EXPECT_EQ(w->boxes.last(), "Save Canvas as Image: Image written to file. (1)");
    const QString told = w->informativeTexts.last();
    EXPECT_LE(told.size(), 90) << told.toStdString();
    EXPECT_TRUE(told.contains("...")) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QDir::toNativeSeparators("/year/canvas.png"))) << told.toStdString();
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

namespace {

// Accepts a dialog without a form, after the check.
CommandWindow::LeastAnswer accepting(std::function<void(RScriptedDialog&)> check = {})
{
    return [check](RScriptedDialog& dialog) {
        if (check)
            check(dialog);
        return true;
    };
}

// Moves the X maximum of the axis ranges by one and clicks OK.
ScriptedWindow::DialogScript newXMaximum(std::function<void(QDialog&)> check = {})
{
    return [check](QDialog& form) {
        if (check)
            check(form);
        auto* maximum = form.findChild<QLineEdit*>("leXMax");
        maximum->setText(QString::number(maximum->text().toDouble() + 1));
        return ScriptedWindow::clickButton(form, "okButton");
    };
}

} // namespace

// The rows over dialogs: the dialog asked, then the undo memo and the redraw of an accepted one;
// a cancelled one changes nothing (the pick-list editor still redraws).
TEST_F(CommandTableTest, DialogRowsAskTheirDialogs)
{
    const int modified = QEL::missINT32;
    struct Row
    {
        int id;
        int window;       // the canvas's current window
        QString dialog;   // the dialog asked, empty when none
        QString memo;     // the undo memo of an accepted dialog, empty when none
        QList<int> draws; // the redraws of an accepted dialog
        QList<int> cancelledDraws;
    };
    const QList<Row> rows = {
        {26, -1, "DlgIdentifyKeyVars", {}, {0}, {}},
        {55, -1, "DlgIsoVar", "Edit Isosurface Variable(s)", {modified}, {}},
        {224, -1, "DlgPickListEditor", "Edit Pick List", {modified}, {modified}},
        {337, 1, "DlgAxisRanges", "Edit Axis Ranges Window 1", {modified}, {}},
        {406, 2, "DlgSetIsopycnals", {}, {modified}, {}},
        {406, 0, {}, {}, {}, {}},
        {406, 3, {}, {}, {}, {}},
        {414, 0, "DlgMapStatistics", {}, {}, {}},
        {414, 1, "DlgStatistics", {}, {}, {}},
        {414, -1, {}, {}, {}, {}},
        {415, -1, "DlgSetGazetteer", {}, {modified}, {}},
    };
    CommandWindow* w = startOver("dialogs.qel");
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    ASSERT_EQ(view->dataWins.size(), 2);
    // The gazetteer's database, without which the command only names it.
    ASSERT_TRUE(QDir().mkpath(w->userDirectory() + "gazetteers"));
    QFile gazetteer(w->userDirectory() + "gazetteers/GazetteerGEBCO.gzt");
    ASSERT_TRUE(gazetteer.open(QIODevice::WriteOnly));
    gazetteer.write("Name;Type;Count\nFeature;\nx;y;1;10;5\n");
    gazetteer.close();
    for (bool accept : {false, true}) {
        for (const Row& row : rows) {
            const std::string name = std::to_string(row.id) + (accept ? " accepted" : " cancelled");
            w->canvasWidget()->currentWinId = row.window;
            view->setModified(false);
            const QStringList memosBefore = view->undoMemos();
            w->asked.clear();
            w->draws.clear();
            if (accept && !row.dialog.isEmpty())
                w->leastAnswers[row.dialog] = {accepting()};
            if (accept && row.dialog == "DlgAxisRanges")
                w->dialogScripts[row.dialog] << newXMaximum();
            w->processMenuID(row.id);
            w->leastAnswers.clear();
            EXPECT_EQ(w->asked, row.dialog.isEmpty() ? QStringList() : QStringList {row.dialog}) << name;
            EXPECT_EQ(w->draws, accept ? row.draws : row.cancelledDraws) << name;
            QStringList memos = memosBefore;
            if (accept && !row.memo.isEmpty())
                memos << row.memo;
            EXPECT_EQ(view->undoMemos(), memos) << name;
            ASSERT_EQ(w->currentView(), view) << name;
        }
    }
    // A command file's run asks no dialog: it counts as cancelled.
    w->setBatchMode(true);
    w->leastAnswers["DlgSetGazetteer"] = {accepting()};
    w->asked.clear();
    w->draws.clear();
    w->processMenuID(415);
    w->setBatchMode(false);
    EXPECT_TRUE(w->asked.isEmpty()) << w->asked.join('\n').toStdString();
    EXPECT_TRUE(w->draws.isEmpty());
}

// Gazetteer files as the map's Gazetteer command reads them: one that ends inside a four-byte
// character (a copy cut short) is read up to it, whose first three bytes once overran the
// decoder's state and crashed the program; one with a polygon at latitudes far off the globe is
// read at once, where the seam once took a step for every degree of them.
TEST_F(CommandTableTest, GazetteersCutShortOrOffTheGlobeAreRead)
{
    const struct
    {
        const char* name;
        QByteArray items;
        int count;
    } cases[] = {
        {"cut inside a character", "Sea \xC3\xA9;y;1;12;6\nBank;y;1;11;\xF0\x9F\x98", 2},
        {"off the globe", "Sea;y;1;12;6\nRing;y;4;10;0;-10;0;-10;1000000000;10;1000000000\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandWindow* w = startOver(QStringLiteral("%1.qel").arg(int(&c - cases)), "$FullScreenMap$");
        ASSERT_NE(w, nullptr);
        RView* view = w->currentView();
        ASSERT_TRUE(QDir().mkpath(w->userDirectory() + "gazetteers"));
        QFile gazetteer(w->userDirectory() + "gazetteers/GazetteerGEBCO.gzt");
        ASSERT_TRUE(gazetteer.open(QIODevice::WriteOnly));
        gazetteer.write("Name;Type;Count\nFeature;\nx;y;1;10;5\n" + c.items);
        gazetteer.close();
        w->canvasWidget()->currentWinId = 0;
        w->dialogScripts["DlgSetGazetteer"] << [](QDialog& form) {
            return ScriptedWindow::clickButton(form, "PushButton1");
        };
        w->processMenuID(415);
        const auto* names = dynamic_cast<const RGazetteer*>(view->gazetteer);
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->size(), c.count);
        w->drawCanvas(true, 0);
        delete w;
    }
}

// What the rows hand to their dialogs: the window and the synchronisation, the neutral-density
// tables' folder and the data window's number.
TEST_F(CommandTableTest, DialogRowsPassTheirArguments)
{
    CommandWindow* w = startOver("arguments.qel");
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    w->canvasWidget()->currentWinId = 2;
    w->canvasWidget()->synchronizeAxisRanges = 0;
    w->dialogScripts["DlgAxisRanges"] << newXMaximum([view](QDialog& d) {
        auto& ranges = dynamic_cast<DlgAxisRanges&>(d);
        EXPECT_EQ(ranges.view, view);
        EXPECT_EQ(ranges.windowId, 2);
        EXPECT_FALSE(ranges.synchronize);
    });
    w->processMenuID(337);
    EXPECT_EQ(view->undoMemos().last(), "Edit Axis Ranges Window 2");

    w->leastAnswers["DlgSetIsopycnals"] = {accepting([view, w](RScriptedDialog& d) {
        auto& isopycnals = dynamic_cast<DlgSetIsopycnals&>(d);
        EXPECT_EQ(isopycnals.window, view->dataWins.at(1));
        EXPECT_EQ(isopycnals.directory, w->includeDirectory() + "gamma_n/");
    })};
    // A redraw locates the pointer anew.
    w->canvasWidget()->currentWinId = 2;
    w->processMenuID(406);

    w->canvasWidget()->currentWinId = 1;
    w->leastAnswers["DlgStatistics"] = {accepting([view](RScriptedDialog& d) {
        auto& statistics = dynamic_cast<DlgStatistics&>(d);
        EXPECT_EQ(statistics.window, view->dataWins.at(0));
        EXPECT_EQ(statistics.windowId, 1);
    })};
    w->processMenuID(414);

    EXPECT_EQ(w->asked.filter(QRegularExpression("^Dlg")),
              (QStringList {"DlgAxisRanges", "DlgSetIsopycnals", "DlgStatistics"}));
}

// A comment goes into the collection log as "USERCOMMENT"; an empty one writes nothing.
TEST_F(CommandTableTest, LogCommentRow)
{
    CommandWindow* w = startOver("comment.qel");
    ASSERT_NE(w, nullptr);
    const auto comment = [](const QString& text) {
        return [text](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("lineEdit")->setText(text);
            dialog.findChild<QPushButton*>("buttonOk")->click();
            return true;
        };
    };
    w->dialogScripts["DlgLogComment"] << comment("") << comment("Checked by hand");
    const QString log = w->collection()->logFilePath();
    w->processMenuID(33);
    const QStringList before = fixture::fileLines(log);
    EXPECT_TRUE(before.filter("USERCOMMENT").isEmpty());
    w->processMenuID(33);
    const QStringList after = fixture::fileLines(log);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(after.last().contains("USERCOMMENT")) << after.last().toStdString();
    EXPECT_TRUE(after.last().contains("Checked by hand")) << after.last().toStdString();
    EXPECT_EQ(w->asked.filter("DlgLogComment").size(), 2);
}

// The password is changed with the two texts of the dialog and the result is told.
TEST_F(CommandTableTest, PasswordRow)
{
    CommandWindow* w = startOver("password.qel");
    ASSERT_NE(w, nullptr);
    const auto passwords = [](const QString& old, const QString& repeated) {
        return [old, repeated](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("leOldPsswd")->setText(old);
            dialog.findChild<QLineEdit*>("leNewPsswd")->setText("tide");
            dialog.findChild<QLineEdit*>("leRepeatNewPsswd")->setText(repeated);
            dialog.findChild<QPushButton*>("pbOK")->click();
            return true;
        };
    };
    w->dialogScripts["DlgPassword"] << passwords("", "tide") << passwords("wrong", "tide");
    w->processMenuID(38);
    ASSERT_FALSE(w->boxes.isEmpty());
    EXPECT_EQ(w->boxes.last(), "Change Collection Password: Success: Collection password was changed. (1)");
    w->processMenuID(38);
    EXPECT_EQ(w->boxes.last(), "Change Collection Password: Failure: Collection password was not changed. (2)");
}

// The settings dialog is offered only with no collection, ready or in layout mode.
TEST_F(CommandTableTest, SettingsRowFollowsTheStatus)
{
    CommandWindow* w = startOver("settings.qel");
    ASSERT_NE(w, nullptr);
    const struct
    {
        AppStatus::StatusID status;
        bool asked;
    } cases[] = {{AppStatus::Working, false}, {AppStatus::Ready, true}, {AppStatus::LayoutMode, true}};
    for (const auto& c : cases) {
        AppStatus::instance()->setAppStatus(c.status);
        w->asked.clear();
        w->processMenuID(60);
        EXPECT_EQ(w->asked.contains("DlgGeneralSettings"), c.asked) << int(c.status);
    }
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    // A new canvas size redraws; a new text size only refreshes the docks.
    const auto setting = [](const char* name, int value) {
        return [name, value](QDialog& dialog) {
            dialog.findChild<QSpinBox*>(name)->setValue(value);
            dialog.findChild<QPushButton*>("buttonOk")->click();
            return true;
        };
    };
    const struct
    {
        const char* spinBox;
        int value;
        QList<int> draws;
    } changes[] = {{"canvasWidth", 1234, {0}}, {"txtfontSize", 11, {}}};
    for (const auto& c : changes) {
        w->dialogScripts["DlgGeneralSettings"] << setting(c.spinBox, c.value);
        w->draws.clear();
        w->processMenuID(60);
        EXPECT_EQ(w->draws, c.draws) << c.spinBox;
    }
    // The utilities' dialogs.
    for (const auto& [id, dialog] : {std::pair<int, QString> {186, "DlgGridGenerator"}, {203, "DlgQELVersion"},
                                     {410, "DlgListFileGenerator"}}) {
        w->asked.clear();
        w->processMenuID(id);
        EXPECT_EQ(w->asked, QStringList {dialog}) << id;
    }
}

// A layout template loads into the current view, or with the plus mark becomes a new view
// named after it.
TEST_F(CommandTableTest, LayoutTemplates)
{
    CommandWindow* w = startOver("layout.qel");
    ASSERT_NE(w, nullptr);
    RCollectionManager* manager = w->collectionManager();
    const QStringList viewsBefore = manager->viewNames();
    w->setPlusMark(1);
    w->processMenuID(85);
    EXPECT_EQ(manager->viewNames().size(), viewsBefore.size() + 1);
    EXPECT_TRUE(manager->viewNames().contains("SixScatterWin")) << manager->viewNames().join(',').toStdString();
    EXPECT_EQ(manager->currentView()->dataWins.size(), 6);
    EXPECT_EQ(w->plusMark(), 0) << "cleared by the command";

    RView* view = manager->currentView();
    w->draws.clear();
    w->processMenuID(79);
    EXPECT_EQ(manager->viewNames().size(), viewsBefore.size() + 1);
    EXPECT_EQ(manager->currentView(), view);
    EXPECT_EQ(view->dataWins.size(), 0);
    EXPECT_EQ(w->draws, QList<int> {1});
    w->processMenuID(87);
    EXPECT_EQ(view->dataWins.size(), 2);
}

// Data variable properties edited on clones: a property change reaches the collection without a
// rewrite; a change of the set asks before the rewrite; the context command lists derived ones.
TEST_F(CommandTableTest, VariablePropertyRows)
{
    CommandWindow* w = startOver("variables.qel");
    ASSERT_NE(w, nullptr);
    const int stored = w->collection()->dataVarCount();
    const auto editor = [](int change, std::function<void(DlgVarListEditor&)> edit) {
        return [change, edit](RScriptedDialog& d) {
            auto& dialog = dynamic_cast<DlgVarListEditor&>(d);
            edit(dialog);
            dialog.change = change;
            return true;
        };
    };
    w->leastAnswers["DlgVarListEditor"] = {editor(1, [stored](DlgVarListEditor& d) {
        EXPECT_EQ(d.title, "Data Variables");
        EXPECT_EQ(d.vars->size(), stored);
        EXPECT_EQ(d.count, stored);
        EXPECT_FALSE(d.context);
        EXPECT_TRUE(d.setEditable);
        d.vars->at(1)->setUnits("K");
    })};
    w->draws.clear();
    w->processMenuID(25);
    EXPECT_TRUE(w->asked.filter("re-write").isEmpty()) << w->asked.join('\n').toStdString();
    ASSERT_NE(w->collection(), nullptr);
    EXPECT_EQ(w->collection()->dataVar(w->collection()->dataVarIdList(true, false).at(1))->unitLabel(), "K");
    EXPECT_EQ(w->draws, QList<int> {QEL::missINT32});

    // A change of the set is a rewrite, asked first; No keeps the collection.
    w->leastAnswers["DlgVarListEditor"] = {editor(2, [](DlgVarListEditor&) {})};
    w->yesNoAnswers = {RMainWindowServices::No};
    w->asked.clear();
    w->processMenuID(25);
    EXPECT_TRUE(w->asked.contains(
        "Confirm Change of Variables: Really want to change the collection variables and re-write the collection?"))
        << w->asked.join('\n').toStdString();
    EXPECT_EQ(stationCount(w), 3);

    // Yes rewrites the collection without the deleted variable and opens it again.
    w->leastAnswers["DlgVarListEditor"] = {editor(2, [](DlgVarListEditor& d) { delete d.vars->takeLast(); })};
    w->yesNoAnswers = {RMainWindowServices::Yes};
    w->processMenuID(25);
    ASSERT_NE(w->collection(), nullptr);
    EXPECT_EQ(w->collection()->filePath(), collectionPath);
    const QStringList labels = w->collection()->dataVarLabels(true, false, true, false);
    EXPECT_TRUE(labels.contains("Depth [m]")) << labels.join(',').toStdString();
    EXPECT_TRUE(labels.filter(QRegularExpression("^Temp ")).isEmpty()) << labels.join(',').toStdString();
    EXPECT_EQ(stationCount(w), 3);
    ASSERT_NE(w->currentView(), nullptr);

    // The meta variables' editor has no data count and edits all meta variables.
    const int metaCount = w->collection()->metaVarCount();
    w->leastAnswers["DlgVarListEditor"] = {editor(0, [metaCount](DlgVarListEditor& d) {
        EXPECT_EQ(d.title, "Meta Variables");
        EXPECT_EQ(d.vars->size(), metaCount);
        EXPECT_EQ(d.count, -1);
        EXPECT_TRUE(d.context);
        EXPECT_FALSE(d.setEditable);
    })};
    w->draws.clear();
    w->processMenuID(61);
    EXPECT_TRUE(w->draws.isEmpty()) << "nothing changed";
}

// Save As Interrupted Map offers transparency only for formats that keep it and remembers the
// options with the file.
TEST_F(CommandTableTest, SaveAsInterruptedMap)
{
    CommandWindow* w = startOver("interrupted.qel", "$FullScreenMap$");
    ASSERT_NE(w, nullptr);
    w->canvasWidget()->currentWinId = 0;
    ASSERT_TRUE(QDir().mkpath(dir + "maps"));
    const struct
    {
        QString file;
        bool offered;
    } cases[] = {{"world.jpg", false}, {"world.gif", false}, {"world.png", true}};
    for (const auto& c : cases) {
        const QString path = dir + "maps/" + c.file;
        w->fileAnswers = QStringList {path};
        w->fileDialogs.clear();
        w->boxes.clear();
        bool offered = !c.offered;
        w->leastAnswers["DlgInterruptedMapProperties"] = {accepting([&offered](RScriptedDialog& d) {
            auto& options = dynamic_cast<DlgInterruptedMapProperties&>(d);
            offered = options.transparent != nullptr;
            *options.title = "Stations";
            *options.fontFactor = 1.5;
            *options.northPolar = false;
        })};
        w->processMenuID(11);
        ASSERT_EQ(w->fileDialogs.size(), 1) << c.file.toStdString();
        EXPECT_TRUE(w->fileDialogs.first().startsWith("Save as Interrupted Map Image | 3 | "));
        EXPECT_TRUE(w->fileDialogs.first().contains("InterruptedMap_" + w->currentView()->fileName() + "_0 | "))
            << w->fileDialogs.first().toStdString();
        EXPECT_EQ(offered, c.offered) << c.file.toStdString();
        EXPECT_TRUE(QFileInfo(path).size() > 0) << c.file.toStdString();
        // Transparent around the map's lobes only where it was offered.
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << c.file.toStdString();
        EXPECT_EQ(qAlpha(image.pixel(2, 2)) < 255, c.offered) << c.file.toStdString();
        EXPECT_EQ(w->boxes, QStringList {"Save as Interrupted Map Image: Image written to file. (1)"});
        RConfig settings(w->collection()->settingsFilePath(), nullptr, "Recent");
        EXPECT_EQ(settings.getEntry("ImageFile"), path);
        EXPECT_EQ(settings.getEntry("InterruptedMapTitle"), "Stations");
        EXPECT_DOUBLE_EQ(settings.getFloatEntry("InterruptedMapFontFactor"), 1.5);
        EXPECT_EQ(settings.getIntEntry("InterruptedMapDoNorthPolar", -1), 0);
        EXPECT_EQ(settings.getIntEntry("InterruptedMapDoSouthPolar", -1), 1);
    }
    // The next one starts where the last image went, with its format.
    w->fileDialogs.clear();
    w->processMenuID(11);
    ASSERT_EQ(w->fileDialogs.size(), 1);
    EXPECT_TRUE(w->fileDialogs.first().contains(" | " + dir + "maps/ | ")) << w->fileDialogs.first().toStdString();
    EXPECT_TRUE(w->fileDialogs.first().endsWith(" | PNG (*.png *.PNG)")) << w->fileDialogs.first().toStdString();
}

// Clear NetCDF Cache empties the read cache of a collection served from an address and reloads;
// a collection of files has no such cache.
TEST_F(CommandTableTest, ClearNetCdfCache)
{
    CommandWindow* w = startOver("files.qel");
    ASSERT_NE(w, nullptr);
    w->draws.clear();
    w->processMenuID(37);
    EXPECT_TRUE(w->draws.isEmpty());

    // The fake reader answers for the loopback address from memory: nothing is contacted.
    FakeNetCdfReader* engine = nullptr;
    w->collectionManager()->setNetCdfImporterMaker([&engine](RMainWindowServices* window) {
        auto importer = std::make_unique<FakeNetCdfImporter>(window, [&engine](FakeNetCdfReader& r) { engine = &r; });
        return std::unique_ptr<RImporter>(std::move(importer));
    });
    const QString emulation = dir + "casts.xview";
    {
        QFile file(emulation);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<View><NetcdfEmulation primaryVarID=\"1\"><Dimension index=\"1\" varID=\"1\" "
                   "isLeadDim=\"1\"/></NetcdfEmulation></View>");
    }
    ASSERT_TRUE(w->collectionManager()->openCollection("http://127.0.0.1:9/thredds/dodsC/casts.nc", emulation,
                                                       QEL::ReadOnly));
    ASSERT_NE(engine, nullptr);
    RNcCache* cache = engine->readCache();
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(cache->isActive());
    if (!cache->isHeaderChecked())
        cache->checkHeader();
    RNcHyperSlab slab;
    std::memset(&slab, 0, sizeof slab);
    slab.count[0] = 4;
    slab.stride[0] = 1;
    slab.valueCount = 4;
    const std::vector<double> values {1.5, 2.5, 3.5, 4.5};
    ASSERT_TRUE(cache->storeValues(values.data(), 0, 1, slab));
    ASSERT_EQ(cache->itemCount(), 1);
    w->draws.clear();
    w->processMenuID(37);
    EXPECT_EQ(cache->itemCount(), 0);
    EXPECT_EQ(cache->find(0, 1, slab), -1);
    EXPECT_EQ(w->draws, QList<int> {QEL::missINT32});
}

// Convert to QELCF6 rewrites a QELCF5 collection under its name, with its stations, after the
// question; a QELCF6 collection is not asked about.
TEST_F(CommandTableTest, ConvertToCf6)
{
    CommandWindow* w = startOver("already.qel");
    ASSERT_NE(w, nullptr);
    w->processMenuID(39);
    EXPECT_TRUE(w->asked.isEmpty()) << w->asked.join('\n').toStdString();

    using V = QELVariable;
    const QString path = dir + "older.qel";
    ASSERT_EQ(fixture::createCf5(path, {{"Depth", "m", V::DOUBLE, 1}, {"Temp", "degC", V::DOUBLE, 2}}), QEL::NoErr);
    {
        RCollection coll(path);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 10);
        for (const char* cruise : {"A1", "A2"})
            ASSERT_EQ(fixture::appendStation(coll, st, cruise, {{5, 10}, {12, 11}}, 2), QEL::NoErr);
    }
    ASSERT_NE(open(w, path), nullptr);
    ASSERT_EQ(w->collection()->format(), QELCF5);
    w->yesNoAnswers = {RMainWindowServices::No};
    w->processMenuID(39);
    EXPECT_TRUE(w->asked.contains(
        "Confirm Change of Format: Really want to change the collection format and re-write the collection?"));
    EXPECT_EQ(w->collection()->format(), QELCF5);

    w->yesNoAnswers = {RMainWindowServices::Yes};
    w->processMenuID(39);
    ASSERT_NE(w->collection(), nullptr);
    EXPECT_EQ(w->collection()->filePath(), path);
    EXPECT_EQ(w->collection()->format(), QELCF6);
    EXPECT_EQ(stationCount(w), 2);
    EXPECT_NE(w->currentView(), nullptr);
    EXPECT_TRUE(w->boxes.isEmpty()) << w->boxes.join('\n').toStdString();

    // A generic collection becomes a ".qel" one beside it; its view is looked for inside.
    const QString generic = dir + "plain.var";
    {
        QELCollection handle(generic, QELCollection::genericTemplateText);
        QELVariable depth("Depth", "m", V::BASIC, 1);
        QELVariable temp("Temp", "degC", V::BASIC, 2);
        ASSERT_EQ(handle.create({}, {&depth, &temp}, 0, QELCollection::Ocean, QELCollection::Profiles,
                                QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                  QEL::NoErr);
    }
    {
        RCollection coll(generic);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 10);
        for (const char* cruise : {"G1", "G2", "G3"})
            ASSERT_EQ(fixture::appendStation(coll, st, cruise, {{5, 10}, {12, 11}}, 2), QEL::NoErr);
    }
    ASSERT_NE(open(w, generic), nullptr);
    ASSERT_EQ(w->collection()->format(), QELGENERIC);
    w->yesNoAnswers = {RMainWindowServices::Yes};
    w->processMenuID(39);
    ASSERT_NE(w->collection(), nullptr);
    EXPECT_EQ(w->collection()->filePath(), dir + "plain.qel");
    EXPECT_EQ(w->collection()->format(), QELCF6);
    EXPECT_EQ(stationCount(w), 3);
    ASSERT_NE(w->currentView(), nullptr);
    EXPECT_TRUE(w->currentView()->filePath.startsWith(w->collection()->viewsDir()))
        << w->currentView()->filePath.toStdString();
    EXPECT_FALSE(QFileInfo::exists(generic));
}

// The rows that hand over to the manager, the view or the canvas ask what their operation asks,
// over the canvas or over a data window; a cancelled question leaves the collection as it was.
TEST_F(CommandTableTest, DelegatingRowsReachTheirOperations)
{
    struct Row
    {
        int id;
        int window;
        QString asked;      // the start of the first question, dialog or file dialog; empty: none
        QList<int> draws;   // the redraws
        int memos;          // the undo steps added
    };
    const int modified = QEL::missINT32;
    const QList<Row> rows = {
        {21, -1, "Select Target Collection Name" + QString(QChar(0x2026)) + " | 3 | Collection Files (*.qel)", {}, 0},
        {22, -1, "Select New Collection Name" + QString(QChar(0x2026)) + " | 3 | Collection Files (*.qel)", {}, 0},
        {40, -1, "Select Package Name" + QString(QChar(0x2026)) + " | 3 | ZIP Files", {}, 0},
        {59, -1, "Select View(s) | open | ", {}, 0},
        {160, -1, "text: Exporting Window Data", {}, 0},
        {161, 1, "text: Exporting Window Data", {}, 0},
        {249, 1, "DlgSymbolSetSelect", {}, 0},
        {293, -1, "Open Section... | 0 | Section Files (*.sec)", {}, 0},
        {330, 1, "DlgSelectAxisVar", {}, 0},
        {331, 2, "DlgSelectAxisVar", {}, 0},
        {332, -1, {}, {}, 0},
        {380, 1, "DlgWinProperties", {}, 0},
        {380, -1, {}, {}, 0},
        {420, -1, "String Values: ", {}, 0},
        {430, -1, "DlgAssignQF", {}, 0},
        {431, -1, "DlgAssignQF", {}, 0},
        {222, -1, {}, {0}, 0},
        {356, -1, {}, {modified}, 1},
        {381, 1, {}, {modified}, 1},
    };
    CommandWindow* w = startOver("delegating.qel");
    ASSERT_NE(w, nullptr);
    for (const Row& row : rows) {
        RView* view = w->currentView();
        ASSERT_NE(view, nullptr) << row.id;
        w->asked.clear();
        w->fileDialogs.clear();
        w->draws.clear();
        w->textAnswers = QStringList {QString()};
        w->canvasWidget()->currentWinId = row.window;
        const int memos = view->undoMemos().size();
        w->processMenuID(row.id);
        const QStringList first = w->fileDialogs + w->asked;
        if (row.asked.isEmpty())
            EXPECT_TRUE(first.isEmpty()) << row.id << ": " << first.join('\n').toStdString();
        else
            EXPECT_TRUE(!first.isEmpty() && first.first().startsWith(row.asked))
                << row.id << ": " << first.join('\n').toStdString();
        EXPECT_EQ(w->draws, row.draws) << row.id;
        EXPECT_EQ(view->undoMemos().size() - memos, row.memos) << row.id;
        ASSERT_NE(w->collection(), nullptr) << row.id;
        EXPECT_EQ(w->collection()->filePath(), collectionPath) << row.id;
        EXPECT_EQ(stationCount(w), 3) << row.id;
    }
    // The window order changes only over a data window, and marks the layout changed.
    w->setLayoutChanged(false);
    w->canvasWidget()->currentWinId = 1;
    w->draws.clear();
    w->processMenuID(271);
    EXPECT_EQ(w->draws, QList<int> {0});
    EXPECT_TRUE(w->layoutChanged());
    // The station filter's dialog comes after the command returned.
    w->asked.clear();
    w->processMenuID(51);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->asked.contains("DlgStationFilter")) << w->asked.join('\n').toStdString();
    // File>New closes the collection before it asks for the new one.
    w->fileDialogs.clear();
    w->processMenuID(1);
    ASSERT_EQ(w->fileDialogs.size(), 1);
    EXPECT_TRUE(w->fileDialogs.first().startsWith("Create New Collection | 3 | Collection Files (*.qel)"));
}
