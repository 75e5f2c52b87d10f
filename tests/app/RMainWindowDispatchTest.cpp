#include "MenuWindowFixture.h"

#include "maps/RGeographicMap.h"
#include "util/RConfig.h"
#include "util/TextFiles.h"
#include "views/RViewHistory.h"

#include <QFileInfo>
#include <QLineEdit>

namespace {

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The ranges are tested before the table of single ids, which ends with the epilogue.
TEST_F(MenuWindowTest, RangesComeBeforeTheTable)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    QList<int> ran;
    // An id a range takes, 0 and an id beyond the slots get no row.
    for (int id : {1, 57, 432, 489, 510, 539, 600, 619, 700, 750, 800, 801, 849, 0, 900})
        w->setCommandHandler(CommandId(id), [&ran, id] { ran << id; });
    for (int id : {1, 57, 800})
        EXPECT_TRUE(w->hasCommandHandler(CommandId(id))) << id;
    for (int id : {432, 489, 510, 539, 600, 619, 700, 750, 801, 849, 0, 900})
        EXPECT_FALSE(w->hasCommandHandler(CommandId(id))) << id;

    for (int id : {432, 489, 510, 539, 600, 619, 700, 750}) {
        w->setPlusMark(1);
        w->processMenuID(id);
        EXPECT_EQ(w->lastCommandId(), id);
        EXPECT_EQ(w->plusMark(), 1) << id << ": a range keeps the mark";
    }
    EXPECT_TRUE(ran.isEmpty());
    for (int id : {1, 57, 800}) {
        w->setPlusMark(1);
        w->processMenuID(id);
        EXPECT_EQ(w->plusMark(), 0) << id;
    }
    EXPECT_EQ(ran, (QList<int> {1, 57, 800}));

    // Rows without a command, and ids outside the table.
    for (int id : {0, 28, 151, 152, 401, 418, 899}) {
        w->setPlusMark(1);
        w->processMenuID(id);
        EXPECT_EQ(w->lastCommandId(), id);
        EXPECT_EQ(w->plusMark(), 0) << id;
    }
    for (int id : {-1, 900, 100000}) {
        w->processMenuID(id);
        EXPECT_EQ(w->lastCommandId(), 899) << id;
    }
    w->setCommandHandler(CommandId::WindowLayout, {});
    EXPECT_FALSE(w->hasCommandHandler(CommandId::WindowLayout));
    // A row may replace the table's rows while it runs.
    w->setCommandHandler(CommandId::SaveView, [w, &ran] {
        w->setCommandHandler(CommandId::SaveView, {});
        ran << 58;
    });
    w->processMenuID(58);
    w->processMenuID(58);
    EXPECT_EQ(ran.count(58), 1);

    // The action's data is what is dispatched.
    w->dispatched.clear();
    w->action(600)->trigger();
    EXPECT_EQ(w->dispatched, QList<int> {600});
}

// Undo and redo by menu id: 805 takes five steps back, 830 one forward.
TEST_F(MenuWindowTest, UndoAndRedoRanges)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    RView* view = open(w, makeCollection("undo.qel", {3, 4}));
    ASSERT_NE(view, nullptr);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(view->addUndoStep(QStringLiteral("Step %1").arg(i)));
    ASSERT_EQ(view->undoMemos().size(), 6);
    QList<AppStatus::ID> statuses;
    const QMetaObject::Connection watch = QObject::connect(AppStatus::instance(), &AppStatus::statusChanged, w,
                                                           [&statuses](AppStatus::ID s) { statuses << s; });
    w->setPlusMark(1);
    w->processMenuID(805);
    EXPECT_EQ(w->currentView(), view);
    EXPECT_EQ(view->undoMemos(), QStringList {"Step 1"});
    EXPECT_EQ(RViewHistory::memosFrom(view->history->redoList()).size(), 5);
    w->processMenuID(830);
    EXPECT_EQ(view->undoMemos(), (QStringList {"Step 1", "Step 2"}));
    EXPECT_EQ(RViewHistory::memosFrom(view->history->redoList()).size(), 4);
    // Working around each step; the redraws' progress reports add working spells of their own.
    ASSERT_GE(statuses.size(), 4);
    ASSERT_EQ(statuses.size() % 2, 0);
    for (int i = 0; i < statuses.size(); i += 2)
        EXPECT_EQ(statuses.mid(i, 2), (QList<AppStatus::ID> {AppStatus::Working, AppStatus::Ready})) << i;
    QObject::disconnect(watch);
    EXPECT_EQ(w->plusMark(), 1);
    // More steps than there are change nothing.
    w->processMenuID(820);
    EXPECT_EQ(view->undoMemos().size(), 2);
}

// The window-properties range: a cancelled dialog changes nothing, an accepted one marks the
// layout changed and the view modified.
TEST_F(MenuWindowTest, WindowPropertiesRange)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    RView* view = open(w, makeCollection("props.qel", {3, 4}));
    ASSERT_NE(view, nullptr);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    view->setModified(false);
    w->asked.clear();
    w->processMenuID(701);
    ASSERT_EQ(w->asked.size(), 1) << "the properties of data window 1";
    EXPECT_FALSE(w->layoutChanged());
    EXPECT_FALSE(view->modified);

    // The dialog accepts only a change.
    w->dialogScripts[w->asked.first()] << [](QDialog& dialog) {
        auto* fontSize = dialog.findChild<QLineEdit*>("leFontSize");
        EXPECT_NE(fontSize, nullptr);
        if (fontSize)
            fontSize->setText("12");
        EXPECT_TRUE(ScriptedWindow::clickButton(dialog, "buttonOk"));
        return false;
    };
    w->processMenuID(701);
    EXPECT_TRUE(w->layoutChanged());
    EXPECT_TRUE(view->modified);
    // A window the view lacks opens nothing.
    w->asked.clear();
    w->setLayoutChanged(false);
    w->processMenuID(750);
    EXPECT_TRUE(w->asked.isEmpty());
    EXPECT_FALSE(w->layoutChanged());
}

// Ids that do nothing leave the collection, its view and the view's history as they were.
TEST_F(MenuWindowTest, IgnoredIdsChangeNothing)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    const QString path = makeCollection("quiet.qel", {3, 4});
    RView* view = open(w, path);
    ASSERT_NE(view, nullptr);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    view->addUndoStep("Zoom");
    const QByteArray document = view->toDomDocument().toByteArray();
    for (int id : {0, -1, 900, 28, 151, 152, 401, 418}) {
        w->processMenuID(id);
        EXPECT_EQ(w->collection()->filePath(), path) << id;
        EXPECT_EQ(w->currentView(), view) << id;
        EXPECT_EQ(view->undoMemos(), QStringList {"Zoom"}) << id;
        EXPECT_EQ(view->toDomDocument().toByteArray(), document) << id;
        EXPECT_EQ(*AppStatus::instance(), AppStatus::Ready) << id;
    }
    EXPECT_TRUE(w->boxes.isEmpty());
    EXPECT_TRUE(w->asked.isEmpty());
}

// The view-tab range selects by the text of the tab; the quality-flag range asks for the flag of
// the current variable.
TEST_F(MenuWindowTest, ViewTabAndQualityFlagRanges)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    RView* first = open(w, makeCollection("tabs.qel", {3, 4}));
    ASSERT_NE(first, nullptr);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    RView* second = w->collectionManager()->appendView("$FullScreenMap$", "second", false);
    ASSERT_NE(second, nullptr);
    const QStringList tabs = w->tabTexts();
    ASSERT_EQ(tabs.size(), 2);
    for (int i = 0; i < 2; ++i) {
        w->processMenuID(510 + i);
        EXPECT_EQ(w->currentView(), w->collectionManager()->view(tabs[i])) << i;
    }
    EXPECT_NE(w->collectionManager()->view(tabs[0]), w->collectionManager()->view(tabs[1]));
    RView* current = w->currentView();
    w->processMenuID(512);
    EXPECT_EQ(w->currentView(), current) << "no third tab";

    w->drawCanvas(true, 0);
    RView* view = w->currentView();
    ASSERT_NE(view->mapWin, nullptr);
    ASSERT_GT(view->mapWin->validStations.size(), 0);
    view->currentChanged(view->mapWin->validStations.stationId(0), 0, false);
    w->setCurrentVariable(RVarIdentifier(1, RVarIdentifier::DataVar));
    w->asked.clear();
    w->processMenuID(432);
    EXPECT_FALSE(w->asked.isEmpty()) << "the flag is asked for";
}

// The recent-files list through the settings file.
TEST_F(MenuWindowTest, RecentFiles)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->recentFiles().isEmpty());
    EXPECT_EQ(w->mostRecentCollectionPath(), userDir() + "data/");

    QStringList paths;
    for (int i = 0; i <= 20; ++i) {
        paths << dir + QStringLiteral("c%1.qel").arg(i);
        ASSERT_TRUE(touch(paths.last()));
    }
    w->addToRecent(paths[0]);
    w->addToRecent(paths[1]);
    w->addToRecent(paths[0]);
    EXPECT_EQ(w->recentFiles(), (QStringList {paths[0], paths[1]}));
    EXPECT_EQ(w->mostRecentCollectionPath(), dir);

    for (const QString& p : paths)
        w->addToRecent(p);
    QStringList newestFirst;
    for (int i = 20; i >= 1; --i)
        newestFirst << paths[i];
    EXPECT_EQ(w->recentFiles(), newestFirst);
    {
        RConfig config(settingsPath(), nullptr, "Recent Files");
        QStringList keys;
        for (int i = 0; i < 20; ++i)
            keys << QStringLiteral("File%1").arg(i);
        QStringList stored = config.groupEntryKeys();
        std::sort(stored.begin(), stored.end());
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(stored, keys);
        EXPECT_EQ(config.getEntry("File0"), paths[20]);
        EXPECT_EQ(config.getEntry("File19"), paths[1]);
    }

    // Letter case makes two entries.
    ASSERT_TRUE(touch(dir + "Case.qel"));
    ASSERT_TRUE(touch(dir + "case.qel"));
    w->addToRecent(dir + "Case.qel");
    w->addToRecent(dir + "case.qel");
    EXPECT_EQ(w->recentFiles().mid(0, 2), (QStringList {dir + "case.qel", dir + "Case.qel"}));

    // Entries read back: a suffix-less one is a generic collection, kept only when it exists; an
    // address is kept as it is; a missing file goes.
    ASSERT_TRUE(touch(dir + "generic.var"));
    {
        RConfig config(settingsPath(), nullptr, "Recent Files");
        config.clearGroup();
        config.setEntry("File0", dir + "generic");
        config.setEntry("File1", dir + "nothing");
        config.setEntry("File2", QStringLiteral("https://data.example.invalid/thredds/dodsC/float"));
        config.setEntry("File3", dir + "gone.qel");
        config.setEntry("File5", paths[3]);
        config.setEntry("File20", paths[4]);
        ASSERT_TRUE(config.write());
    }
    EXPECT_EQ(w->readRecentFiles(), 3);
    EXPECT_EQ(w->recentFiles(), (QStringList {dir + "generic.var",
                                              "https://data.example.invalid/thredds/dodsC/float", paths[3]}));

    // The menu: numbered entries, disabled while the window is busy.
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    w->setMenuRecentFiles();
    QList<QAction*> entries = w->menu(26)->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0], w->action(600));
    EXPECT_EQ(entries[0]->text(), "&1 " + dir + "generic.var");
    EXPECT_EQ(entries[1]->text(), "&2 https://data.example.invalid/thredds/dodsC/float");
    EXPECT_TRUE(entries[2]->isEnabled());
    for (AppStatus::StatusID busy : {AppStatus::LayoutMode, AppStatus::Zooming, AppStatus::Working,
                                     AppStatus::Inspecting, AppStatus::PickingPoints, AppStatus::Printing}) {
        AppStatus::instance()->setAppStatus(busy);
        emit w->menu(26)->aboutToShow();
        emit w->menu(26)->aboutToHide();
        for (QAction* a : w->menu(26)->actions())
            EXPECT_FALSE(a->isEnabled()) << int(busy);
    }
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    w->setMenuRecentFiles();
    EXPECT_TRUE(w->menu(26)->actions().first()->isEnabled());

    // A long path is shortened in the menu.
    const QString deep = dir + QString(60, 'd') + "/" + QString(60, 'e') + "/long.qel";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(deep).absolutePath()));
    ASSERT_TRUE(touch(deep));
    w->addToRecent(deep);
    w->setMenuRecentFiles();
    EXPECT_LE(w->action(600)->text().size(), 3 + 90);
    EXPECT_EQ(w->mostRecentCollectionPath(), QFileInfo(deep).absolutePath() + "/");
}

// A password in an address is kept for this run only: never in the settings file, the menu, its
// status tips or the session log.
TEST_F(MenuWindowTest, AddressesKeepNoPassword)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    const QString address = "https://alice:s3cret@data.example.invalid/thredds/dodsC/float.nc";
    const QString stored = "https://data.example.invalid/thredds/dodsC/float.nc";
    w->addToRecent(address);
    w->addToRecent(address);
    EXPECT_EQ(w->recentFiles(), QStringList {stored});
    EXPECT_EQ(w->recentFileToOpen(0), address);
    EXPECT_EQ(w->mostRecentCollectionPath(), userDir() + "data/");
    const QByteArray settings = readAll(settingsPath());
    EXPECT_TRUE(settings.contains(stored.toUtf8()));
    EXPECT_FALSE(settings.contains("s3cret"));
    EXPECT_FALSE(settings.contains("alice"));
    w->setMenuRecentFiles();
    for (QAction* a : w->menu(26)->actions()) {
        EXPECT_FALSE(a->text().contains("s3cret"));
        EXPECT_FALSE(a->statusTip().contains("s3cret"));
    }
    EXPECT_EQ(RMainWindow::withoutUserInfo("ftp://bob@host.invalid/x"), "ftp://host.invalid/x");
    EXPECT_EQ(RMainWindow::withoutUserInfo(dir + "a@b.qel"), dir + "a@b.qel");

    // The session log: the kinds, and no user information of any address.
    const QString log = w->sessionLogPath();
    ASSERT_FALSE(log.isEmpty());
    QFile::remove(log);
    EXPECT_TRUE(w->appendLogRecord(0, "Opening " + address));
    EXPECT_TRUE(w->appendLogRecord(1, "Opening " + dir + "mail@home.qel"));
    EXPECT_TRUE(w->appendLogRecord(2, "see http://u:p@a.invalid and https://v@b.invalid/x?y=z@w"));
    EXPECT_FALSE(w->appendLogRecord(4, "never"));
    EXPECT_EQ(fileContents(log), (QStringList {"FAILURE\tOpening " + stored,
                                               "SUCCESS\tOpening " + dir + "mail@home.qel",
                                               "INFO\tsee http://a.invalid and https://b.invalid/x?y=z@w"}));
}

// Main road: the example command file builds a collection; closed, it opens again from the
// recent-files menu and is drawn where its stations lie.
TEST_F(MenuWindowTest, TheExampleCollectionOpensAgainFromTheRecentFiles)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    w->keepOpen = true;
    w->show();
    QStringList lines = fileContents(QDir::cleanPath(testDataDir() + "../../scripts/examples/argo-float.cmd"));
    ASSERT_FALSE(lines.isEmpty());
    QByteArray text;
    for (QString line : lines) {
        if (line.trimmed() == "quit")
            continue;
        if (line.startsWith("set_var OUT"))
            line = "set_var OUT = " + QDir::cleanPath(dir);
        line.replace("../shared/data/samples/", sharedDataDir() + "samples/");
        text += line.toUtf8() + '\n';
    }
    QFile file(dir + "argo.cmd");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    bool quit = true;
    ASSERT_TRUE(w->processCommandFile(dir + "argo.cmd", &quit, false)) << w->boxes.join('\n').toStdString();
    EXPECT_FALSE(quit);
    const QString created = dir + "Float2902746.qel";
    ASSERT_NE(w->collection(), nullptr);
    EXPECT_EQ(w->collection()->filePath(), created);
    const int stations = w->collection()->stationCount();
    ASSERT_GT(stations, 5);
    EXPECT_EQ(w->recentFiles().value(0), created);

    ASSERT_TRUE(w->collectionManager()->closeCollection(true, true));
    ASSERT_EQ(w->collection(), nullptr);
    w->processMenuID(600);
    ASSERT_NE(w->collection(), nullptr);
    EXPECT_EQ(w->collection()->filePath(), created);
    EXPECT_EQ(w->collection()->stationCount(), stations);
    RView* view = w->currentView();
    ASSERT_NE(view, nullptr);
    RMapWindow* map = view->mapWin;
    ASSERT_NE(map, nullptr);

    w->drawCanvas(true, 0);
    RCanvas* canvas = w->canvasWidget();
    ASSERT_TRUE(canvas->displayPixmap()->save(dir + "canvas.png"));
    const QImage picture(dir + "canvas.png");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), canvas->displayPixmap()->size());
    const QRect plot = map->plotRect.intersected(picture.rect());
    ASSERT_FALSE(plot.isEmpty());
    const QRgb common = mostCommonColour(picture, plot, picture.pixel(plot.center()));
    RStation st(w->collection(), 1);
    int checked = 0;
    for (int k = 0; k < map->validStations.size() && checked < 5; ++k) {
        ASSERT_EQ(st.readMetaData(map->validStations.stationId(k)), QEL::NoErr);
        double x = st.metaValue(QELVariable::METALONGITUDE);
        double y = st.metaValue(QELVariable::METALATITUDE);
        ASSERT_TRUE(map->geographicMap()->project(x, y));
        const QPoint at(map->pixelX(x), map->pixelY(y));
        if (!plot.contains(at))
            continue;
        EXPECT_TRUE(markedNear(picture, at, {common})) << "station " << k << " at " << at.x() << "," << at.y();
        ++checked;
    }
    EXPECT_EQ(checked, 5);
    w->keepOpen = false;
}

// The export rows of the table reach the collection manager's exports.
TEST_F(MenuWindowTest, ExportRowsReachTheManager)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    for (CommandId id : {CommandId::CreateOverviewPlots, CommandId::ExportWhpBottle, CommandId::ExportWhpCtd,
                         CommandId::ExportSdnHarmonizedCollection, CommandId::ExportSdnTransposedSpreadsheet})
        EXPECT_TRUE(w->hasCommandHandler(id)) << int(id);
    // Without a collection they do nothing.
    w->processMenuID(168);
    EXPECT_TRUE(w->boxes.isEmpty());
    ASSERT_NE(open(w, makeCollection("rows.qel", {3, 3})), nullptr);
    for (int id : {157, 168}) {
        w->asked.clear();
        w->boxes.clear();
        w->processMenuID(id);
        EXPECT_FALSE(w->asked.isEmpty() && w->boxes.isEmpty()) << id << ": the export asked or told nothing";
    }
}
