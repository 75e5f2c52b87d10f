/*
 * Drives a collection manager against real collections in a temporary directory, with a scripted
 * window in place of the main window. A test queues answers on the window, calls the manager, and
 * compares what the window recorded (title, tabs, boxes, questions, log) with the files left on
 * disk. View calls act on the collection opened last, and the view appended or selected last is
 * the current one, so many tests select another view before they check how background views are
 * treated. Later cases cover netCDF sources, older formats, data file import and the offer to
 * sort.
 */
#include "manager/RCollectionManager.h"

#include "FakeNetCdfReader.h"
#include "NetCdfEmulation.h"
#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestCollections.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/FileFaults.h"
#include "collops/RMetaVarInfoSet.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/FilePaths.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Owns the manager under test and serves as its window. Yes/no questions are recorded by title and
// answered from a queue, undo menus are kept as sizes only, and the session log goes to a file the
// tests can read back.
class ManagerWindow : public ScriptedWindow
{
public:
    ManagerWindow() : manager(this) { }
    // Tests may end with a collection open; it is closed here, before the manager and the lists it
    // reports into are destroyed.
    ~ManagerWindow() override { manager.closeCollection(true, true); }
    RCollectionManager* collectionManager() override { return &manager; }
    QString sessionLogPath() override { return dir.filePath("session.log"); }
    // Only the number of undo steps is kept, which is enough to tell whose history the menus show.
    void setupUndoRedoMenus(const QStringList&, const QStringList& undo) override { menus << undo.size(); }
    int yesNoQuery(const QString& title, const QString&, bool*, int dflt, bool) override
    {
        asked << title;
        // With nothing queued the question gets its own default, as if the user had accepted the
        // preselected button.
        return yesNoAnswers.isEmpty() ? dflt : yesNoAnswers.takeFirst();
    }

    QStringList logLines()
    {
        QFile file(sessionLogPath());
        // A log that cannot be opened reads as no lines, so a filter on it finds nothing instead
        // of failing.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QList<int> menus;
    QList<int> yesNoAnswers;
    // Declared after the lists, so it is destroyed before them.
    RCollectionManager manager;
};

// Creates a collection with the mandatory metadata variables of the format and a single Depth
// variable. It returns the path so that it can initialise a fixture member, which is why it uses
// EXPECT: a fatal assertion needs a void function.
QString makeCollection(const QString& path, CollectionFormat format = QELCF6)
{
    EXPECT_EQ(testcoll::createCollection(path, format, RMetaVarInfoSet::mandatoryMetaVars(format),
                                         testcoll::makeVars({{"Depth", "m", QELVariable::BASIC, 1,
                                                              QELVariable::FLOAT}})),
              QEL::NoErr);
    return path;
}

class RCollectionManagerTest : public ::testing::Test
{
protected:
    // The order of these members matters: path is built from dir, manager refers into window, and
    // dir is destroyed last, after the window has closed the collection inside it.
    QTemporaryDir dir;
    ManagerWindow window;
    RCollectionManager& manager = window.manager;
    QString path = makeCollection(dir.filePath("m.qel"));

    // The open collection's views directory.
    QString viewsDir() const { return manager.collection()->viewsDir(); }
    // The appended view becomes the current one. A test that needs it as a modified background
    // view has to select another view afterwards.
    RView* appendModified(const QString& name)
    {
        RView* v = manager.appendView(QStringLiteral("$FullScreenMap$"), name, true);
        v->setModified(true);
        return v;
    }
};

} // namespace

TEST_F(RCollectionManagerTest, OpeningChecksThePathAndReportsSuccess)
{
    ASSERT_TRUE(manager.openCollection(path, QString(), QEL::ReadWrite));
    // No view was named and the collection is new, yet the manager still provides one tab.
    const QStringList tabs = window.tabTexts();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(manager.currentViewName(), tabs.first());
    EXPECT_EQ(window.title, QCoreApplication::applicationName() + " - "
                                + QDir::toNativeSeparators(manager.collection()->pathName()));
    EXPECT_EQ(window.recent.value(0), manager.collection()->filePath());
    EXPECT_EQ(window.accessPane, QString("%1 1").arg(int(QEL::ReadWrite)));
    EXPECT_EQ(window.logLines().filter("Opening "), QStringList {"SUCCESS\tOpening " + QDir::toNativeSeparators(path)});
    // Kept to compare by address below: a refused path must leave this very object open, not a
    // reopened copy of it.
    RCollection* open = manager.collection();

    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    // One path is absent, the other exists but has a suffix that is not a collection's, so each
    // reaches a different check and gets its own message.
    const struct {
        QString path;
        QString message;
    } refused[] = {
        {dir.filePath("missing.qel"), "File Open: Collection file does not exist! (2)"},
        {dir.filePath("notes.txt"), "File Open: Don't know how to handle file! (2)"},
    };
    for (const auto& c : refused) {
        window.boxes.clear();
        window.informativeTexts.clear();
        EXPECT_FALSE(manager.openCollection(c.path, QString(), QEL::ReadWrite));
        EXPECT_EQ(window.boxes, QStringList {c.message});
        EXPECT_EQ(window.informativeTexts.value(0), shortPath(c.path, 90, true));
        // The open collection and its tabs stay.
        EXPECT_EQ(manager.collection(), open);
        EXPECT_EQ(window.tabTexts(), tabs);
    }
}

TEST_F(RCollectionManagerTest, ReadOnlyAccessIsSuccess)
{
    ASSERT_TRUE(manager.openCollection(path, QString(), QEL::ReadOnly));
    EXPECT_EQ(window.accessPane, QString("%1 1").arg(int(QEL::ReadOnly)));
}

TEST_F(RCollectionManagerTest, PasswordGoesToTheCollectionOnly)
{
    {
        // The scope ends this handle before the manager tries to open the collection.
        RCollection protectedColl(path);
        ASSERT_EQ(protectedColl.open(QEL::ReadWrite), QEL::NoErr);
        ASSERT_TRUE(protectedColl.changePassword("", "h1dden-W0rd"));
    }
    // Cancelled: nothing opened, the start screen, the failure logged with its reason.
    EXPECT_FALSE(manager.openCollection(path, QString(), QEL::ReadWrite));
    EXPECT_EQ(window.boxes, QStringList {"Opening collection: Collection  " + QDir::toNativeSeparators(path)
                                         + "\ncould not be opened!\n\nReason: The collection is password protected, "
                                           "and no password was given. (2)"});
    EXPECT_EQ(window.startScreens, 1);
    EXPECT_FALSE(manager.isCollectionOpen());
    EXPECT_EQ(window.logLines().filter("Opening "), QStringList {"FAILURE\tOpening " + QDir::toNativeSeparators(path)});
    EXPECT_TRUE(window.asked.last().startsWith(
        "text (2): Collection is password protected | Enter Password:\t\t\t\t\t\t"));
    // The path can be had from a collection that was never opened. While a collection is open the
    // file holds a line of the form "instance ID = ...", so finding the separator at all would
    // mean a leftover entry.
    const QString accessFile = RCollection(path).baseDir() + ".access";
    EXPECT_FALSE(fileBytes(accessFile).contains(" = ")) << "an entry was left";
    // A wrong one is named as such.
    window.boxes.clear();
    window.password = "wrong";
    EXPECT_FALSE(manager.openCollection(path, QString(), QEL::ReadWrite));
    EXPECT_EQ(window.boxes, QStringList {"Opening collection: Collection  " + QDir::toNativeSeparators(path)
                                         + "\ncould not be opened!\n\nReason: Wrong password. (2)"});
    window.password.clear();

    window.password = "h1dden-W0rd";
    ASSERT_TRUE(manager.openCollection(path, QString(), QEL::ReadWrite));
    // Closed before the search, so that whatever closing writes to the log and the files is
    // searched as well.
    manager.closeCollection(true, true);
    // Never logged, shown or written beside the collection.
    QStringList texts = window.logLines() + window.boxes + window.informativeTexts + QStringList {window.title};
    for (const QString& t : texts)
        EXPECT_FALSE(t.contains("h1dden")) << t.toStdString();
    // The listing does not descend into folders, so it covers the files that lie next to the
    // collection.
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("h1dden")) << f.fileName().toStdString();
    }
}

TEST(RCollectionManager, SortAndCondenseIsOfferedAboveOneAndAHalf)
{
    // The limit itself does not count: 1.5 is still acceptable and 1.51 is not. Either argument
    // alone is enough to exceed it, whatever the other is.
    EXPECT_FALSE(RCollectionManager::isPoorlySorted(1.5, 1.0));
    EXPECT_FALSE(RCollectionManager::isPoorlySorted(1.0, 1.5));
    EXPECT_TRUE(RCollectionManager::isPoorlySorted(1.51, 1.0));
    EXPECT_TRUE(RCollectionManager::isPoorlySorted(1.0, 1.51));
}

TEST(RCollectionManager, TemplateTitles)
{
    // Titles need neither a window nor an open collection, so a manager without both will do.
    RCollectionManager manager;
    EXPECT_EQ(manager.collectionTemplateTitle(0), "Use .txt, .qel, .var or other file as template");
    EXPECT_EQ(manager.collectionTemplateTitle(20), "World Ocean Database");
    // A number that has no template gives an empty title, not a fallback text.
    EXPECT_TRUE(manager.collectionTemplateTitle(5).isEmpty());
    EXPECT_TRUE(manager.collectionTemplateTitle(8).isEmpty());
}

TEST_F(RCollectionManagerTest, ClosingAsksAboutTheOtherModifiedViews)
{
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    const QString first = manager.currentViewName();
    appendModified("b");
    appendModified("c");
    // Appending left "c" current. Going back to the first view makes both "b" and "c" background
    // views, the kind the closing question lists.
    manager.selectView(first);
    EXPECT_EQ(manager.modifiedViewNames(true), (QStringList {"b", "c"}));

    // Cancel must stop the close before anything is given up: the collection and its three views,
    // the one from opening plus "b" and "c", remain.
    window.viewSaveAnswers = {RMainWindowServices::Cancel};
    EXPECT_FALSE(manager.closeCollection(false, true));
    EXPECT_TRUE(manager.isCollectionOpen());
    EXPECT_EQ(manager.viewNames().size(), 3);
    EXPECT_EQ(window.asked.last(), "views: Closing collection... | b, c");

    window.viewSaveAnswers = {RMainWindowServices::No};
    // The view and the instance ID are gone after the close, so the file path and the access entry
    // are taken now.
    const QString bFile = manager.view("b")->filePath;
    const QString accessFile = manager.collection()->baseDir() + ".access";
    const QByteArray entry = QByteArray::number(manager.collection()->instanceID()) + " = ";
    // Checked while the collection is open, since the absence tested after closing would otherwise
    // prove nothing.
    EXPECT_TRUE(fileBytes(accessFile).contains(entry));
    EXPECT_TRUE(manager.closeCollection(false, true));
    // This run's entry has left the access file.
    EXPECT_FALSE(fileBytes(accessFile).contains(entry));
    EXPECT_FALSE(manager.isCollectionOpen());
    EXPECT_TRUE(manager.viewNames().isEmpty());
    EXPECT_TRUE(window.tabTexts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(bFile));
    // Closed twice: nothing is open, nothing happens.
    EXPECT_TRUE(manager.closeCollection(false, true));
}

TEST_F(RCollectionManagerTest, ModifiedCurrentViewGoesToItsTildeCopyAndComesBackModified)
{
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    RView* v = manager.currentView();
    QString own = v->filePath;
    ASSERT_TRUE(v->saveView(own, true));
    // Read again after the save, so the expectations rest on the path the view has now.
    own = v->filePath;
    const QString name = manager.currentViewName();
    v->setModified(true);
    const int instance = manager.collection()->instanceID();
    // The copy sits in the views directory under a name made of the instance ID and the view's
    // file name: instance 7 and Map.xview would give ~7~Map.xview. The ID has to be read before
    // the collection closes.
    const QString tilde = QString("%1~%2~%3").arg(viewsDir()).arg(instance).arg(QFileInfo(own).fileName());
    ASSERT_TRUE(manager.closeCollection(true, true));
    EXPECT_TRUE(QFileInfo::exists(tilde)) << tilde.toStdString();

    // No view file is named, so the manager has to find the copy by itself. It then gives the view
    // back its own path and its modified state, and removes the copy.
    ASSERT_TRUE(manager.openCollection(path, QString(), QEL::ReadWrite));
    ASSERT_NE(manager.currentView(), nullptr);
    EXPECT_EQ(manager.currentViewName(), name);
    EXPECT_EQ(manager.currentView()->filePath, own);
    EXPECT_TRUE(manager.currentView()->modified);
    EXPECT_FALSE(QFileInfo::exists(tilde));
}

TEST_F(RCollectionManagerTest, LastViewRecordFollowsTheCurrentTabName)
{
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    RView* v = manager.appendView("$FullScreenMap$", "Overview", true);
    QString saved = v->filePath;
    ASSERT_TRUE(v->saveView(saved, false));
    // Unmodified, remembered: it becomes the last view.
    ASSERT_TRUE(manager.closeCollection(true, true));
    // An empty view argument asks for the last view, which is the one that was current at the
    // close.
    ASSERT_TRUE(manager.openCollection(path, QString(), QEL::ReadWrite));
    EXPECT_EQ(manager.currentViewName(), "Overview");

    // A hidden tab name is never recorded.
    RView* hidden = manager.appendView("$FullScreenMap$", ".hidden", true);
    QString hiddenPath = hidden->filePath;
    ASSERT_TRUE(hidden->saveView(hiddenPath, false));
    ASSERT_TRUE(manager.closeCollection(true, true));
    RCollection reopened(path);
    // A read-only open may return a code other than NoErr and still leave the collection open, so
    // either outcome is accepted.
    ASSERT_TRUE(reopened.open(QEL::ReadOnly) == QEL::NoErr || reopened.isOpen());
    EXPECT_FALSE(reopened.lastViewFile().contains(".hidden"));
}

TEST_F(RCollectionManagerTest, WithoutCurrentViewClosingKeepsTheCollection)
{
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    manager.appendView("$FullScreenMap$", "b", true);
    manager.selectView(manager.viewNames().first());
    manager.closeView("b");
    // Closing a tab other than the current one leaves no current view, which is the state this
    // test needs.
    ASSERT_EQ(manager.currentView(), nullptr);
    // The result is true although the collection stays open, so it cannot be read as proof that
    // the collection was closed.
    EXPECT_TRUE(manager.closeCollection(false, true));
    EXPECT_TRUE(manager.isCollectionOpen());
}

TEST_F(RCollectionManagerTest, ViewTabsAreUniqueAndTheirFilesFollow)
{
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    const QString elsewhere = dir.filePath("elsewhere");
    QDir().mkpath(elsewhere);
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        auto* v = new RView(&window, manager.collection(), "$FullScreenMap$");
        // All three views start with the same file name, the middle one in another folder. The
        // files are then named after the tabs while each keeps its folder: the second becomes
        // elsewhere/Map_(1).xview, although that folder holds no Map.xview.
        v->filePath = (i == 1 ? elsewhere : dir.path()) + "/old.xview";
        manager.appendView(v, "Map");
        files << v->filePath;
    }
    // The first tab is the one made by opening, so it is skipped.
    EXPECT_TRUE(window.tabTexts().mid(1) == (QStringList {"Map", "Map_(1)", "Map_(2)"}));
    EXPECT_EQ(files, (QStringList {dir.filePath("Map.xview"), elsewhere + "/Map_(1).xview", dir.filePath("Map_(2).xview")}));
    EXPECT_EQ(manager.currentViewName(), "Map_(2)");

    // An empty tab name stays empty, twice.
    RView* firstUnnamed = manager.appendView("$FullScreenMap$", "", true);
    RView* secondUnnamed = manager.appendView("$FullScreenMap$", "", true);
    EXPECT_EQ(window.tabTexts().count(""), 2);
    // The second is the current view, not the one it took the name from.
    EXPECT_NE(secondUnnamed, firstUnnamed);
    EXPECT_EQ(manager.currentView(), secondUnnamed);
}

TEST_F(RCollectionManagerTest, ClosingTheCurrentViewSelectsTheFirstInTabOrder)
{
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    // Removes the view that opening made, leaving only the three named below.
    manager.closeView(manager.currentViewName());
    for (const char* name : {"a", "b", "C"})
        manager.appendView("$FullScreenMap$", name, true);
    // Tab order is by character code and not by time of appending, so the upper-case "C" comes
    // before "a" and "b".
    ASSERT_EQ(manager.viewNames(), (QStringList {"C", "a", "b"}));

    manager.selectView("b");
    // "b" is current here, so a successor is chosen: the first in tab order, not its neighbour
    // "a".
    EXPECT_TRUE(manager.closeView("b"));
    EXPECT_EQ(manager.currentViewName(), "C");

    manager.appendView("$FullScreenMap$", "b", true);
    ASSERT_EQ(manager.currentViewName(), "b");
    // This time the closed view is not the current one. No successor is chosen and the current
    // view is cleared, even though "b" still has its tab.
    EXPECT_TRUE(manager.closeView("a"));
    EXPECT_EQ(manager.currentView(), nullptr);
    EXPECT_TRUE(manager.currentViewName().isEmpty());
    // A name that has no tab is answered with false or a null pointer, without side effects on the
    // caller.
    EXPECT_FALSE(manager.closeView("a"));
    EXPECT_EQ(manager.selectView("a"), nullptr);
}

TEST_F(RCollectionManagerTest, SelectingTheCurrentViewOnlyUpdatesItsControls)
{
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    RView* first = manager.currentView();
    RView* second = appendModified("b");
    // The collection carries the derived variables of whichever view is current, so the set has to
    // change with each switch.
    EXPECT_EQ(manager.collection()->derivedVarSet(), second->drvdVarSet);
    // Both counters are compared as differences, because opening and appending have already raised
    // them.
    const int draws = window.draws;
    const int updates = window.controlUpdates;
    EXPECT_EQ(manager.selectView("b"), second);
    // Selecting the view that is already current must not draw again; only the controls are
    // refreshed.
    EXPECT_EQ(window.draws, draws);
    EXPECT_EQ(window.controlUpdates, updates + 1);
    // modifiedViewNames never lists the current view when asked so.
    EXPECT_TRUE(manager.modifiedViewNames(true).isEmpty());
    EXPECT_EQ(manager.modifiedViewNames(false), QStringList {"b"});

    window.menus.clear();
    // The step goes to the view that is not current, so the menu size of 1 can come only from
    // switching to it.
    first->addUndoStep("Edit Map Properties");
    EXPECT_EQ(manager.selectView(manager.viewNames().first()), first);
    EXPECT_EQ(window.draws, draws + 1);
    EXPECT_EQ(window.menus.last(), 1);
    EXPECT_EQ(manager.collection()->derivedVarSet(), first->drvdVarSet);
}

TEST_F(RCollectionManagerTest, ReloadingKeepsTheCurrentViewAndBatchFlag)
{
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    RView* first = manager.currentView();
    RView* second = manager.appendView("$FullScreenMap$", "b", true);
    manager.selectView(manager.viewNames().first());
    // The station selection is marked as done in both views, so that finding it to do afterwards
    // shows the reload reached the background view as well. A view without a map window gets one
    // first.
    for (RView* v : {first, second}) {
        if (!v->mapWin)
            v->setMapWin(new RMapWindow(v->window(-1, false)));
        v->mapWin->setDone(RMapWindow::SelectStations);
    }
    // A tab without view, as the importer registers it, is skipped.
    manager.appendView("_ImportView_");
    manager.reloadViews();
    EXPECT_TRUE(first->mapWin->isToDo(RMapWindow::SelectStations));
    EXPECT_TRUE(second->mapWin->isToDo(RMapWindow::SelectStations));
    EXPECT_EQ(manager.currentView(), first);
    // The window was not in batch mode before the reload and must not be left in it.
    EXPECT_FALSE(window.isBatchMode());
    EXPECT_TRUE(window.boxes.isEmpty());
    EXPECT_EQ(manager.view("_ImportView_"), nullptr);
    EXPECT_TRUE(manager.closeView("_ImportView_"));
    // Closing a real background view clears the current view; closing a tab that has no view
    // leaves it alone.
    EXPECT_EQ(manager.currentView(), first);
}

TEST_F(RCollectionManagerTest, SavingTheCurrentViewRenamesItsTabUniquely)
{
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    // Not const, because the manager writes the path it really used back into the argument.
    QString target = dir.filePath("Section.xview");
    manager.saveCurrentViewAs(target);
    EXPECT_EQ(manager.currentViewName(), "Section");
    EXPECT_TRUE(window.tabTexts().contains("Section"));
    EXPECT_TRUE(QFileInfo::exists(target));

    RView* other = manager.appendView("$FullScreenMap$", "Other", true);
    QString same = dir.filePath("Section.xview");
    // The current view is now "Other", and "Section" belongs to the first view. The tab becomes
    // "Section_(1)", and both the file and the argument follow.
    manager.saveCurrentViewAs(same);
    EXPECT_EQ(manager.currentViewName(), "Section_(1)");
    EXPECT_EQ(same, dir.filePath("Section_(1).xview"));
    EXPECT_EQ(manager.view("Section_(1)"), other);
    EXPECT_NE(manager.view("Section"), nullptr);

    // A loaded view file renames the tab, uniquely too.
    other->filePath = dir.filePath("Section.xview");
    // The file name asks for "Section", which another tab holds. The next free candidate is the
    // view's own present name, so nothing changes.
    manager.updateViewName(other, "Section_(1)");
    EXPECT_EQ(manager.currentViewName(), "Section_(1)");
    other->filePath = dir.filePath("Profiles.xview");
    // "Profiles" is free, so the tab takes it without a suffix. It is the same tab renamed, hence
    // still two names in the list.
    manager.updateViewName(other, "Section_(1)");
    EXPECT_EQ(manager.currentViewName(), "Profiles");
    EXPECT_EQ(manager.view("Profiles"), other);
    EXPECT_EQ(manager.viewNames().size(), 2);
}

TEST_F(RCollectionManagerTest, ViewFilesAreInheritedFromAnotherCollection)
{
    const QString otherPath = makeCollection(dir.filePath("other/o.qel"));
    QStringList chosen;
    {
        RCollection other(otherPath);
        ASSERT_EQ(other.open(QEL::ReadWrite), QEL::NoErr);
        for (const char* name : {"one", "two", "three"}) {
            // The local view ends with each pass, before the collection it refers to.
            RView v(&window, &other, "$FullScreenMap$");
            QString p = other.viewsDir() + name + ".xview";
            ASSERT_TRUE(v.saveView(p, false));
            chosen << p;
        }
    }
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    // A directory in the way: "two" cannot be written.
    QDir().mkpath(viewsDir() + "two.xview");
    window.chosenFiles = chosen;
    // The result counts the files written, not those chosen. "three" comes after the blocked "two"
    // and still arrives, so one failure does not end the loop.
    EXPECT_EQ(manager.inheritViewFilesFrom(otherPath), 2);
    EXPECT_TRUE(QFileInfo(viewsDir() + "one.xview").isFile());
    EXPECT_TRUE(QFileInfo(viewsDir() + "three.xview").isFile());
    EXPECT_EQ(window.boxes.last(), "Inherit View Files...: 2 of 3 selected view files inherited from (1)");
    EXPECT_EQ(window.informativeTexts.last(), shortPath(otherPath, 90, true));
    // Reading views of another collection must not leave its derived variables behind in the open
    // one.
    EXPECT_EQ(manager.collection()->derivedVarSet(), manager.currentView()->drvdVarSet);

    // Choosing nothing is a cancel: zero files and no summary box.
    window.chosenFiles.clear();
    window.boxes.clear();
    EXPECT_EQ(manager.inheritViewFilesFrom(otherPath), 0);
    EXPECT_TRUE(window.boxes.isEmpty());
}

TEST(RCollectionManager, CollectionNameIsRewrittenInParseableViewFiles)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.xview");
    const QString bad = dir.filePath("bad.xview");
    // It carries the same old name as the good file but cannot be parsed, so a plain text
    // replacement would show up as changed bytes.
    const QByteArray malformed = "<view collection=\"old\"><unclosed>";
    {
        // Both files are closed at the end of this scope, which writes out their contents before
        // the names are changed.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<view collection=\"old\"><map/></view>");
        QFile b(bad);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write(malformed);
    }
    // Only the last suffix is cut, so New.Name.qel gives "New.Name". The folder in that path does
    // not exist and need not, and the missing none.xview is passed over.
    RCollectionManager::setCollectionNameInViewFiles({good, bad, dir.filePath("none.xview")},
                                                     dir.filePath("dir/New.Name.qel"));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("collection=\"New.Name\""));
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), malformed);
}

TEST_F(RCollectionManagerTest, OpeningAnotherCollectionAsksAboutOtherModifiedViews)
{
    const QString second = makeCollection(dir.filePath("second.qel"));
    // Cancel comes first: it leaves the original collection open, which that branch then closes so
    // that the next pass starts anew.
    for (int answer : {int(RMainWindowServices::Cancel), int(RMainWindowServices::Yes)}) {
        ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
        RView* b = appendModified("b");
        RView* c = appendModified("c");
        const QStringList files {b->filePath, c->filePath};
        manager.selectView(manager.viewNames().first());
        window.asked.clear();
        window.viewSaveAnswers = {answer};
        const bool opened = manager.openCollection(second, QString(), QEL::ReadWrite);
        // One question covers both modified views; it is not repeated per view.
        EXPECT_EQ(window.asked.filter("views:").size(), 1);
        if (answer == RMainWindowServices::Cancel) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(manager.collection()->filePath(), path);
            EXPECT_EQ(manager.viewNames().size(), 3);
            manager.closeCollection(true, false);
        } else {
            EXPECT_TRUE(opened);
            // Yes saves the background views to the files they already had.
            for (const QString& f : files)
                EXPECT_TRUE(QFileInfo(f).isFile()) << f.toStdString();
        }
    }
    // Batch mode drops them unasked.
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    // The path is taken now because the view is gone once the other collection is open.
    const QString unsaved = appendModified("d")->filePath;
    manager.selectView(manager.viewNames().first());
    window.batch = true;
    window.asked.clear();
    EXPECT_TRUE(manager.openCollection(second, QString(), QEL::ReadWrite));
    EXPECT_TRUE(window.asked.filter("views:").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(unsaved));
}

TEST_F(RCollectionManagerTest, EndToEndTheChangeSurvivesAndRemovalLeavesTheRest)
{
    // A bystander next to the collection: the removal must delete only the collection file and its
    // data directory.
    QFile neighbour(dir.filePath("keep.txt"));
    ASSERT_TRUE(neighbour.open(QIODevice::WriteOnly));
    neighbour.close();
    ASSERT_TRUE(manager.openCollection(path, QString(), QEL::ReadWrite));
    RView* v = manager.appendView("$FullScreenMap$", "FullScreenMap", false);
    ASSERT_TRUE(v->addUndoStep("Edit Map Properties"));
    ASSERT_NE(v->mapWin, nullptr);
    double west, east, south, north;
    v->mapWin->geographicMap()->domain(west, east, south, north);
    // Derived from the bound the map has now, so the value differs from what a freshly made view
    // would show.
    const double changed = north - 10;
    v->mapWin->geographicMap()->setDomain(west, east, south, changed);
    ASSERT_TRUE(manager.closeCollection(true, true));
    ASSERT_TRUE(manager.openCollection(path, QString(), QEL::ReadWrite));
    ASSERT_NE(manager.currentView(), nullptr);
    ASSERT_NE(manager.currentView()->mapWin, nullptr);
    // north still holds the old bound, ten above the changed one, so the comparison passes only if
    // the reopened map delivers the stored value.
    manager.currentView()->mapWin->geographicMap()->domain(west, east, south, north);
    EXPECT_DOUBLE_EQ(north, changed);

    // Has to be asked before the removal, which closes the collection.
    const QString dataDir = manager.collection()->baseDir();
    EXPECT_EQ(manager.closeAndRemoveCollection(), QEL::NoErr);
    EXPECT_FALSE(manager.isCollectionOpen());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(dataDir));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("keep.txt")));
    // With nothing open, a second removal reports success and deletes nothing.
    EXPECT_EQ(manager.closeAndRemoveCollection(), QEL::NoErr);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("keep.txt")));
}

TEST_F(RCollectionManagerTest, DataFilesOfUnknownKindsAreRefused)
{
    const QString qel = path;
    EXPECT_FALSE(manager.openDataFile(dir.filePath("missing.csv")));
    EXPECT_EQ(window.boxes.last(), "File Open: Data File does not exist! (2)");
    // The collection file exists, so it passes the first check and is refused for its kind:
    // collections are opened through openCollection.
    EXPECT_FALSE(manager.openDataFile(qel));
    EXPECT_EQ(window.boxes.last(), "File Open: Don't know how to handle file! (2)");
}

namespace {

// A real Argo profile file beside a view document carrying an emulation made in code, as a user
// saves one.
QString emulationViewFor(const QString& ncPath, const QString& viewFile)
{
    RCollection made(ncPath);
    made.open(QEL::ReadOnly);
    std::unique_ptr<QELCollectionInfo> description = netCdfSourceDescription();
    std::unique_ptr<RNetCdfFileReader> reader = emulatedNetCdfReader(ncPath, "PRES", description.get(), "N_LEVELS");
    if (!reader || !made.setFileReader(reader.get(), description.get()))
        return QString();
    // Once accepted, the reader belongs to the collection, so the local pointer must let go of it
    // or it would be deleted twice. When it is refused, the early return leaves it here to be
    // deleted.
    reader.release();
    QDomDocument document;
    QDomElement root = document.createElement("View");
    root.setAttribute("xview", RViewDoc::supportedVersionList.last());
    document.appendChild(root);
    RViewDoc::storeNCEmulation(&made, document, root);
    // An empty string reports a failure to the caller, the same as when no reader could be set.
    return writeFile(viewFile, document.toByteArray()) ? viewFile : QString();
}

} // namespace

TEST_F(RCollectionManagerTest, LocalNetCdfFileOpensThroughItsSavedEmulationAndReopensForLoadedViews)
{
    // The test works on a copy, so that the folders made beside the file stay in the temporary
    // directory and not among the shared samples.
    const QString nc = dir.filePath("D4902337_219.nc");
    ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/argo/D4902337_219.nc", nc));
    QString views;
    {
        // The views directory follows from the file's path, so an unopened collection can name it.
        // It is created by hand because the view files are written before the first real open.
        RCollection probe(nc);
        views = probe.viewsDir();
    }
    QDir().mkpath(views);
    const QString first = emulationViewFor(nc, views + "first.xview");
    const QString second = emulationViewFor(nc, views + "second.xview");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());

    ASSERT_TRUE(manager.openCollection(nc, first, QEL::ReadOnly));
    EXPECT_FALSE(manager.isCollectionRemote());
    EXPECT_GT(manager.collection()->stationCount(), 0);
    // The path name comes without the suffix, so the title adds it for a netCDF file.
    EXPECT_EQ(window.title, QCoreApplication::applicationName() + " - "
                                + QDir::toNativeSeparators(manager.collection()->pathName()) + ".nc");

    // Two files are chosen, but only the first, second.xview, ends up as a tab. The collection is
    // reopened with it, so the tab it was first opened with is gone as well.
    window.chosenFiles = QStringList {second, first};
    manager.loadViews();
    ASSERT_TRUE(manager.isCollectionOpen());
    EXPECT_EQ(manager.viewNames(), QStringList {"second"});
}

TEST_F(RCollectionManagerTest, RemoteAddressSkipsTheExistenceCheck)
{
    // Nothing listens on the discard port: the open fails without a "File Open" box.
    const QString url = "https://127.0.0.1:9/thredds/profiles.nc";
    EXPECT_FALSE(manager.openCollection(url, QString(), QEL::ReadOnly));
    EXPECT_TRUE(window.boxes.filter("File Open").isEmpty());
    EXPECT_EQ(window.errorBoxes.size(), 1);
    // The companion folder is made before the connection is tried, so it is there even though the
    // open failed.
    EXPECT_TRUE(QFileInfo(window.user + "remote/profiles").isDir());
    EXPECT_FALSE(manager.isCollectionRemote());
}

TEST_F(RCollectionManagerTest, ServerAddressOpensWithItsReaderAsTheEngine)
{
    // The fake reader stands for the server: it answers from memory for its "https://" address.
    FakeNetCdfReader* engine = nullptr;
    // The manager calls this maker when it opens the address. The inner callback then hands out
    // the reader the importer made, which is how the test gets hold of it without owning it.
    manager.setNetCdfImporterMaker([&engine](RMainWindowServices* w) {
        auto importer = std::make_unique<FakeNetCdfImporter>(w, [&engine](FakeNetCdfReader& r) { engine = &r; });
        return std::unique_ptr<RImporter>(std::move(importer));
    });
    // The .invalid domain is reserved and never resolves, so the open can succeed only through the
    // fake reader.
    const QString url = "https://thredds.invalid/thredds/dodsC/casts.nc";
    const QString emulation = dir.filePath("casts.xview");
    ASSERT_TRUE(writeFile(emulation, "<View><NetcdfEmulation primaryVarID=\"1\"><Dimension index=\"1\" varID=\"1\" "
                                     "isLeadDim=\"1\"/></NetcdfEmulation></View>"));

    ASSERT_TRUE(manager.openCollection(url, emulation, QEL::ReadOnly));
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->isRemoteFile());
    // Converted to the base class first, so that both sides are compared as the same pointer type.
    EXPECT_EQ(manager.collection()->ncFileReader(), static_cast<NetCdfEngine*>(engine));
    EXPECT_TRUE(manager.isCollectionRemote());
    EXPECT_TRUE(window.boxes.filter("File Open").isEmpty());
    EXPECT_TRUE(window.errorBoxes.isEmpty());
    // The companion folder of the address lies below the user directory.
    EXPECT_TRUE(QFileInfo(window.user + "remote/casts").isDir());
    EXPECT_EQ(window.title, QCoreApplication::applicationName() + " - " + manager.collection()->pathName() + ".nc");
    EXPECT_EQ(window.logLines().filter("Opening "), QStringList {"SUCCESS\tOpening " + url});

    // The remote state belongs to the open collection and must end with it.
    ASSERT_TRUE(manager.closeCollection(true, false));
    EXPECT_FALSE(manager.isCollectionRemote());
}

TEST_F(RCollectionManagerTest, OlderFormatsOpenAsWell)
{
    const QString cf5 = makeCollection(dir.filePath("older.qel"), QELCF5);
    ASSERT_TRUE(manager.openCollection(cf5, QString(), QEL::ReadWrite));
    EXPECT_EQ(manager.collection()->format(), QELCF5);
    EXPECT_NE(manager.currentView(), nullptr);

    const QString generic = dir.filePath("generic.var");
    {
        // The scope ends the handle that creates the files before the manager opens them.
        QELCollection handle(generic, QELCollection::genericTemplateText);
        QELVariable depth("Depth", "m", QELVariable::BASIC, 1);
        ASSERT_EQ(handle.create({}, {&depth}, 0, QELCollection::Ocean, QELCollection::Profiles,
                                QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                  QEL::NoErr);
    }
    ASSERT_TRUE(manager.openCollection(generic, QString(), QEL::ReadWrite));
    EXPECT_EQ(manager.collection()->format(), QELGENERIC);
    EXPECT_NE(manager.currentView(), nullptr);
}

TEST_F(RCollectionManagerTest, SpreadsheetDataFileEndsInItsNewCollection)
{
    // The two files have the same tab-separated content, so a .csv suffix must not force commas.
    for (const char* name : {"cast.csv", "cast.txt"}) {
    SCOPED_TRACE(name);
    const QString csv = dir.filePath(name);
    // Both rows name the same cruise, station, time and position and differ only in depth and
    // temperature, so they form one station with two samples.
    ASSERT_TRUE(writeFile(csv, "Cruise\tStation\tType\tmon/day/yr\thh:mm\tLon (°E)\tLat (°N)\tBot. Depth [m]\t"
                               "Depth [m]\tTemperature [°C]\n"
                               "C1\t1\tB\t01/02/2020\t10:00\t10.5\t54.2\t100\t5\t12.5\n"
                               "C1\t1\tB\t01/02/2020\t10:00\t10.5\t54.2\t100\t10\t11.5\n"));
    window.batch = true;
    EXPECT_TRUE(manager.openDataFile(csv));
    ASSERT_TRUE(manager.isCollectionOpen());
    EXPECT_EQ(manager.collection()->stationCount(), 1);
    EXPECT_NE(manager.currentView(), nullptr);
    EXPECT_EQ(manager.collection()->name(), "cast");
    // Both names give a collection called "cast", so the first has to be removed before the second
    // pass can create its own.
    ASSERT_EQ(manager.closeAndRemoveCollection(), QEL::NoErr);
    }
}

TEST_F(RCollectionManagerTest, OlderListingDataFileEndsInItsNewCollection)
{
    // An older listing: its head, one station header in fixed columns and one sample line of
    // value and flag pairs.
    QString header = "#";
    // Writes text at a zero-based column: the line is padded with blanks up to it and whatever
    // lies behind the text is kept. place(2, "C1") turns "#" into "# C1".
    const auto place = [&header](int at, const QString& text) {
        header = header.leftJustified(at).left(at) + text + header.mid(at + text.size());
    };
    place(2, "C1");
    place(23, "S1");
    place(44, "B");
    place(46, "01/02/2020");
    // Numbers are right-aligned in their fields: "10.5" padded to 7 fills columns 57 to 63, and
    // the next field starts at 65.
    place(57, QString("10.5").rightJustified(7));
    place(65, QString("54.25").rightJustified(7));
    place(84, QString("1").rightJustified(5));
    // The parts have to agree: two variables are announced, two are described between the dashed
    // lines, and the sample line holds two pairs.
    const QString text = QStringList {"written for a test", "QEL4.0 Listing of stations", "skipped 1", "skipped 2",
                                      "skipped 3", "Number of variables: 2", "----",
                                      QString("Depth [m]").leftJustified(60) + "   1",
                                      QString("Temperature [degC]").leftJustified(60) + "   3", "----", header,
                                      "values and flags", "5 1 12.5 1"}
                             .join('\n')
        + '\n';
    const QString listing = dir.filePath("older.o4x");
    ASSERT_TRUE(writeFile(listing, text.toUtf8()));
    window.batch = true;
    EXPECT_TRUE(manager.openDataFile(listing));
    ASSERT_TRUE(manager.isCollectionOpen());
    EXPECT_EQ(manager.collection()->stationCount(), 1);
    EXPECT_EQ(manager.collection()->name(), "older");
    EXPECT_NE(manager.currentView(), nullptr);
    ASSERT_EQ(manager.closeAndRemoveCollection(), QEL::NoErr);
}

namespace {

// A QELCF5 collection whose cruise A holds the first and last of five stations: sorting state 1.6.
QString poorlySorted(const QString& path)
{
    // Checks with EXPECT because the function returns a value. The resulting state of 1.6 lies
    // just above the limit of 1.5, so the collection is offered for sorting.
    EXPECT_EQ(fixture::createCf5(path, {{"Depth", "m", QELVariable::FLOAT, 1}}), QEL::NoErr);
    RCollection coll(path);
    EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    RStation st(&coll, 100);
    int i = 0;
    // The second "A" comes after three stations of "B", which splits that cruise. The counter
    // gives each station its own depth, from 0 to 4.
    for (const char* cruise : {"A", "B", "B", "B", "A"})
        EXPECT_EQ(fixture::appendStation(coll, st, cruise, {{double(i++)}}, 1), QEL::NoErr);
    return path;
}

} // namespace

TEST_F(RCollectionManagerTest, PoorlySortedCollectionIsOfferedSortAndCondense)
{
    const QString unsorted = poorlySorted(dir.filePath("unsorted.qel"));
    // Batch mode takes No unshown.
    window.batch = true;
    ASSERT_TRUE(manager.openCollection(unsorted, QString(), QEL::ReadWrite));
    EXPECT_TRUE(window.asked.filter("Data Poorly Sorted").isEmpty());
    // Closed so that the next open goes through the sorting check again.
    ASSERT_TRUE(manager.closeCollection(true, true));

    // Yes, and the storage cannot move its files: the collection stays open unsorted.
    window.batch = false;
    window.yesNoAnswers = {RMainWindowServices::Yes};
    {
        const QString metadata = RCollection(unsorted).baseDir() + "metadata";
        // Moving the metadata file fails only as long as this object lives, so closing the
        // collection at the end of the test is not affected.
        FileFaultInjection blocked(FileStep::Move, metadata);
        // Opening still counts as successful: a failed sort is reported in a box and the source
        // collection is used as it was.
        ASSERT_TRUE(manager.openCollection(unsorted, QString(), QEL::ReadWrite));
    }
    EXPECT_EQ(window.asked.filter("Data Poorly Sorted").size(), 1);
    EXPECT_EQ(window.boxes.filter("Sorting and condensing").value(0),
              "Sorting and condensing: Collection could not be sorted! Original source collection will be kept. (2)");
    EXPECT_TRUE(manager.isCollectionOpen());
    // All five stations are still there, so the interrupted sort has lost none.
    EXPECT_EQ(manager.collection()->stationCount(), 5);
}
