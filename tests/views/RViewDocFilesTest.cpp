/*
 * Checks how views are named, loaded and saved by running RView and RViewDoc against real files
 * and comparing what is left on disk afterwards. Most tests put documents into the views folder of
 * a fixture collection, set its last view entry, then construct an RView or call loadView or
 * saveView. The outcome is read from four places that must agree: the view's path and modified
 * flag, its undo history, the last view entry, and the log, boxes and questions recorded by the
 * fixture window. Set-up order matters, because an RView constructed without a specification picks
 * up the entry remembered before it.
 */
#include "views/RViewDoc.h"

#include "TestFiles.h"
#include "ViewDocTestCollection.h"
#include "collops/RStationFilter.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"
#include "views/RViewHistory.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The smallest document these tests load successfully. Its collection attribute matters: a
// document naming another collection loses its station filter on loading, as
// AnotherCollectionsViewGivesOnlyItsLayout shows.
const QByteArray viewDocument
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<View collection=\"views\" xview=\"0.20\"/>\n";

// Lists folders as well as files, sorted by name, so a test can compare the whole content and
// notice stray leftovers. A folder that does not exist also gives an empty list, and hidden
// entries are not reported.
QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// A template only lends the view a path for a later save: filePath and the last view entry name a
// file in the views folder although nothing has been written there.
TEST(RViewDocFiles, TemplateSpecificationsNameTheirViewWithoutAFile)
{
    // The name is accepted with and without the dollar signs. The expected file name goes through
    // the template ID and back, so "TwoPickWin" gives "TwoPickWin.xview".
    for (const char* spec : {"$SixScatterWin$", "TwoPickWin"}) {
        viewdoctest::Collection data;
        viewdoctest::Window window;
        RView view(&window, &data.collection, spec);
        const QString name = RViewDoc::viewTemplateName(RViewDoc::viewTemplateID(spec)) + ".xview";
        EXPECT_EQ(view.filePath, data.views(name)) << spec;
        EXPECT_NE(view.mapWin, nullptr);
        EXPECT_FALSE(view.modified);
        ASSERT_NE(view.history, nullptr);
        EXPECT_FALSE(view.history->isModified());
        EXPECT_TRUE(entriesOf(data.collection.viewsDir()).isEmpty()) << spec;
        EXPECT_EQ(data.recentEntry(), name);
        EXPECT_EQ(window.log(), QStringList({"SUCCESS\tLoading view " + data.views(name)}));
    }
}

// With no specification, or an empty one, the constructor loads whatever the last view entry
// names, so rememberViewFile has to run before the view is constructed.
TEST(RViewDocFiles, EmptySpecificationTakesTheLastView)
{
    viewdoctest::Collection data;
    ASSERT_TRUE(writeFile(data.views("A.xview"), viewDocument));
    ASSERT_TRUE(data.collection.rememberViewFile(data.views("A.xview")));
    viewdoctest::Window window;
    RView view(&window, &data.collection);
    EXPECT_EQ(view.filePath, data.views("A.xview"));
    EXPECT_EQ(window.log(), QStringList({"SUCCESS\tLoading view " + data.views("A.xview")}));
    EXPECT_FALSE(view.modified);

    // A last view that is no view file falls back to the default template.
    ASSERT_TRUE(writeFile(data.views("A.txt"), viewDocument));
    ASSERT_TRUE(data.collection.rememberViewFile(data.views("A.txt")));
    viewdoctest::Window other;
    RView fallback(&other, &data.collection, "");
    // Three entries in order: the rejected last view is logged as a failure without a path, then
    // the default template loads, then the view takes the path the template would be saved under.
    EXPECT_EQ(other.log(), QStringList({"FAILURE\tLoading view ", "SUCCESS\tLoading view Default view",
                                        "SUCCESS\tLoading view " + data.views("Default.xview")}));
    EXPECT_EQ(fallback.filePath, data.views("Default.xview"));
    EXPECT_NE(fallback.mapWin, nullptr);
    EXPECT_FALSE(QFileInfo::exists(data.views("Default.xview")));
    EXPECT_EQ(data.recentEntry(), "Default.xview");
}

// A tilde copy holds unsaved changes under "~number~name". Reading it deletes the copy, so the
// changes then exist only in memory and the view has to stay modified, or they would be lost on
// closing.
TEST(RViewDocFiles, TildeCopyIsReadThenDeletedAndTheViewStaysModified)
{
    // The restored path depends on which view file exists. "~3~Map.xview" goes back to "Map.cfg"
    // because that legacy file is there, while "~12~New.xview" has no view file and simply loses
    // its prefix.
    struct
    {
        const char* viewFile;
        const char* copy;
        const char* restored;
    } cases[] = {{"Map.xview", "~7~Map.xview", "Map.xview"},
                 {"Map.cfg", "~3~Map.xview", "Map.cfg"},
                 {nullptr, "~12~New.xview", "New.xview"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy);
        viewdoctest::Collection data;
        if (c.viewFile) {
            // These bytes differ from the copy's, so the last check of the loop can tell that
            // restoring did not write over the view file.
            ASSERT_TRUE(writeFile(data.views(c.viewFile), "the view file"));
        }
        ASSERT_TRUE(writeFile(data.views(c.copy), viewDocument));
        ASSERT_TRUE(data.collection.rememberViewFile(data.views(c.copy)));
        viewdoctest::Window window;
        RView view(&window, &data.collection);
        EXPECT_FALSE(QFileInfo::exists(data.views(c.copy)));
        EXPECT_EQ(view.filePath, data.views(c.restored));
        EXPECT_TRUE(view.modified);
        ASSERT_NE(view.history, nullptr);
        // The history carries its own modified state, which has to agree with the view's flag.
        EXPECT_TRUE(view.history->isModified());
        EXPECT_EQ(data.recentEntry(), c.restored);
        if (c.viewFile) {
            EXPECT_EQ(fileBytesOrMissing(data.views(c.viewFile)), "the view file");
        }
    }
    EXPECT_EQ(RViewDoc::toTildeFilePath("/c/views/Map.xview", 7), "/c/views/~7~Map.xview");
}

TEST(RViewDocFiles, TildePathsAreNamedAsCopiesInAnyFolder)
{
    // Only the last path component counts. It must begin with a tilde, digits and a second tilde,
    // and something must follow: "~x~Map.xview" has no digits, "~7~" has no name left, and
    // "a~7~Map.xview" does not begin with the tilde.
    struct
    {
        const char* path;
        bool tilde;
    } cases[] = {{"/c/views/~7~Map.xview", true},   {"/c/views/~7~a~b.xview", true},
                 {"/c/views//~7~Map.xview", true},  {"/a~b/c~d.xview", false},
                 {"/c/views/~x~Map.xview", false},  {"/c/views/~7~", false},
                 {"/c/views/a~7~Map.xview", false}, {"/c/other/~7~Map.xview", true},
                 {"~7~Map.xview", true}};
    for (const auto& c : cases)
        EXPECT_EQ(RViewDoc::isTildeFilePath(c.path), c.tilde) << c.path;
    // A path that is no tilde copy comes back unchanged. Otherwise only the leading "~7~" goes,
    // and later tildes stay: "~7~a~b.xview" becomes "a~b.xview".
    EXPECT_EQ(RViewDoc::fromTildeFilePath("/a~b/c~d.xview"), "/a~b/c~d.xview");
    EXPECT_EQ(RViewDoc::fromTildeFilePath("/c/views/~7~a~b.xview"), "/c/views/a~b.xview");

    // An ordinary view file with tildes in its path loads as itself and stays.
    viewdoctest::Collection data;
    const QString folder = data.dir.filePath("a~b");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/c~d.xview";
    ASSERT_TRUE(writeFile(path, viewDocument));
    // A view may be constructed without a window, as the null pointer here shows.
    RView view(nullptr, &data.collection, path);
    EXPECT_EQ(view.filePath, path);
    EXPECT_FALSE(view.modified);
    EXPECT_EQ(fileBytesOrMissing(path), viewDocument);

    // A tilde copy beside a view file outside the views folder is read, removed and stands for
    // that file, as in the views folder.
    const QString outside = data.dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeFile(outside + "/Map.xview", "the view file"));
    const QString copy = outside + "/~7~Map.xview";
    ASSERT_TRUE(writeFile(copy, viewDocument));
    RView restored(nullptr, &data.collection, copy);
    EXPECT_EQ(restored.filePath, outside + "/Map.xview");
    EXPECT_TRUE(restored.modified);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(fileBytesOrMissing(outside + "/Map.xview"), "the view file");
}

// A failed load must be all or nothing: the map, history, path, undo steps and last view entry
// stay as they were, and the file that could not be read stays on disk.
TEST(RViewDocFiles, DamagedAndHostileFilesLeaveAnExistingViewAlone)
{
    const QString unsupported = QString("Loading View\u2026: Unsupported file. (2)");
    struct
    {
        const char* name;
        // The binary row passes its length of 9 explicitly, because the data begins with a zero
        // byte and would otherwise be taken as an empty string.
        QByteArray bytes;
        QString box;
    } cases[] = {
        {"empty", "", "line 1, column 1"},
        {"binary", QByteArray("\x00\x01\xfe\xff\x7fQEL\x00", 9), "line "},
        {"truncated", "<?xml version=\"1.0\"?>\n<View collection=\"views\" xview=\"0.20\">\n<Stat", "line 3,"},
        {"wrong root", "<Views collection=\"views\" xview=\"0.20\"/>", unsupported},
        {"entities", "<!DOCTYPE View [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                     "<View collection=\"views\" xview=\"0.20\">&b;</View>", unsupported},
        {"doctype only", "<!DOCTYPE View><View collection=\"views\" xview=\"0.20\"/>", unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        viewdoctest::Collection data;
        viewdoctest::Window window;
        RView view(&window, &data.collection, "$TwoPickWin$");
        // Makes the view modified and gives it one undo step, so the checks after the load can see
        // whether either was touched.
        view.addUndoStep("Edit Map Properties");
        // The addresses are kept so that a map or history replaced by an equal new one would be
        // noticed too.
        const RMapWindow* map = view.mapWin;
        const RViewHistory* history = view.history;
        const QString before = view.filePath;
        // As a tilde copy: a copy that fails is not deleted either.
        const QString path = data.views("~7~Bad.xview");
        ASSERT_TRUE(writeFile(path, c.bytes));

        EXPECT_FALSE(RViewDoc::loadView(&view, path, true));
        EXPECT_EQ(view.mapWin, map);
        EXPECT_EQ(view.history, history);
        EXPECT_EQ(view.filePath, before);
        EXPECT_TRUE(view.modified);
        EXPECT_EQ(view.undoMemos(), QStringList({"Edit Map Properties"}));
        EXPECT_EQ(fileBytesOrMissing(path), c.bytes);
        EXPECT_EQ(window.log().last(), "FAILURE\tLoading view " + path);
        ASSERT_EQ(window.boxes.size(), 1);
        EXPECT_TRUE(window.boxes[0].contains(c.box)) << window.boxes[0].toStdString();
        EXPECT_EQ(data.recentEntry(), "TwoPickWin.xview");

        // A new view has nothing to keep: it gets the default template.
        ASSERT_TRUE(data.collection.rememberViewFile(path));
        RView fresh(nullptr, &data.collection);
        EXPECT_EQ(fresh.filePath, data.views("Default.xview"));
        EXPECT_NE(fresh.mapWin, nullptr);
        EXPECT_EQ(fileBytesOrMissing(path), c.bytes);
    }
}

TEST(RViewDocFiles, AnotherCollectionsViewGivesOnlyItsLayout)
{
    viewdoctest::Collection data;
    RView view(nullptr, &data.collection, "$TwoPickWin$");
    // The filter and the variable order are moved off their defaults first; otherwise their reset
    // by the load could not be seen.
    view.stationFilter->firstStationId = 1;
    view.dataVarShowList = {1, 0};
    const QString path = data.views("Other.xview");
    ASSERT_TRUE(writeFile(path, "<View collection=\"another\" xview=\"0.20\"><StationSelectionCriteria/></View>"));
    EXPECT_TRUE(RViewDoc::loadView(&view, path, true));
    EXPECT_EQ(view.filePath, path);
    ASSERT_NE(view.stationFilter, nullptr);
    EXPECT_TRUE(view.stationFilter->isRelaxed());
    EXPECT_EQ(view.dataVarShowList, view.defaultDataVarShowList());
    EXPECT_EQ(fileBytesOrMissing(path), "<View collection=\"another\" xview=\"0.20\"><StationSelectionCriteria/></View>");
}

// The result of RViewDoc::saveView is true when the caller should not go on: the user cancelled
// the question or the file dialog, or the write failed. Answering No gives false although nothing
// is saved.
TEST(RViewDocFiles, SaveFollowsTheCallersFlagsAndAnswers)
{
    struct
    {
        const char* situation;
        // The file dialog comes only after a Yes to the question: the first row sets
        // chooseFileName without askFirst and nothing is asked. The remember flag takes effect
        // only when a file is written, so answering No keeps "Start.xview" as the last view.
        bool toTemporaryCopy, askFirst, remember, chooseFileName;
        QMessageBox::StandardButton answer;
        const char* chosen;
        bool result;
        // The view file after the save, empty when nothing was written.
        const char* written;
        // After a save to a temporary copy the entry names the copy itself, which is how the next
        // RView without a specification finds and restores it.
        const char* recent;
        // Counts the save question and the file dialog together, so a Yes that leads to the dialog
        // gives 2.
        int questions;
    } cases[] = {
        {"closing the collection", true, false, true, true, QMessageBox::Yes, "", false, "~7~Map.xview",
         "~7~Map.xview", 0},
        {"closing views", false, false, false, false, QMessageBox::Yes, "", false, "Map.xview", "Start.xview", 0},
        {"opening again: no", false, true, true, true, QMessageBox::No, "", false, "", "Start.xview", 1},
        {"opening again: cancel", false, true, true, true, QMessageBox::Cancel, "", true, "", "Start.xview", 1},
        {"opening again: yes, dialog cancelled", false, true, true, true, QMessageBox::Yes, "", true, "",
         "Start.xview", 2},
        {"opening again: yes, chosen", false, true, true, true, QMessageBox::Yes, "Chosen.xview", false,
         "Chosen.xview", "Chosen.xview", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        viewdoctest::Collection data;
        viewdoctest::Window window;
        RView view(&window, &data.collection, "$TwoPickWin$");
        // The view file has to exist for the temporary copy row: a view whose file is missing is
        // written to its own path instead.
        ASSERT_TRUE(writeFile(data.views("Map.xview"), "old"));
        view.filePath = data.views("Map.xview");
        view.addUndoStep("Zoom");
        ASSERT_TRUE(data.collection.rememberViewFile(data.views("Start.xview")));
        window.answer = c.answer;
        // An empty path stands for a file dialog that was cancelled.
        window.chosenPath = *c.chosen ? data.views(c.chosen) : QString();
        // Drops anything recorded while the view was set up, so that the count below covers the
        // save alone.
        window.asked.clear();

        EXPECT_EQ(RViewDoc::saveView(&view, c.toTemporaryCopy, c.askFirst, c.remember, c.chooseFileName), c.result);
        ASSERT_EQ(window.asked.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(window.asked[0], "query: Save View As\u2026 | Current view has unsaved changes!  Save now? | cancel");
        }
        if (c.questions > 1) {
            EXPECT_EQ(window.asked[1], "file: Save View As\u2026 | 3 | QEL Views (*.xview) |  | " + data.views("Map.xview")
                                           + " | 1");
        }
        EXPECT_EQ(data.recentEntry(), c.recent);
        if (*c.written) {
            EXPECT_EQ(view.filePath, data.views(c.written));
            EXPECT_FALSE(view.modified);
            EXPECT_TRUE(view.undoMemos().isEmpty());
            EXPECT_TRUE(fileBytesOrMissing(data.views(c.written)).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
        } else {
            EXPECT_EQ(view.filePath, data.views("Map.xview"));
            EXPECT_TRUE(view.modified);
            // "Start.xview" is only remembered and never created, so a save that wrote nothing
            // must leave exactly the one prepared file.
            EXPECT_EQ(entriesOf(data.collection.viewsDir()), QStringList({"Map.xview"}));
        }
        if (QString(c.written) != "Map.xview") {
            EXPECT_EQ(fileBytesOrMissing(data.views("Map.xview")), "old");
        }
    }
}

TEST(RViewDocFiles, SaveOfUnchangedAndOfNewAndLegacyViews)
{
    viewdoctest::Collection data;
    RView view(nullptr, &data.collection, "$TwoPickWin$");
    ASSERT_TRUE(data.collection.rememberViewFile(data.views("Start.xview")));
    // Unchanged: only the last view entry follows remember.
    EXPECT_FALSE(RViewDoc::saveView(&view, true, true, true, true));
    EXPECT_EQ(data.recentEntry(), "TwoPickWin.xview");
    EXPECT_FALSE(RViewDoc::saveView(&view, false, false, false, false));
    EXPECT_EQ(data.recentEntry(), "");
    EXPECT_TRUE(entriesOf(data.collection.viewsDir()).isEmpty());

    // A view whose file does not exist yet is written to its own path, also as a temporary copy.
    view.addUndoStep("Zoom");
    EXPECT_FALSE(RViewDoc::saveView(&view, true, false, true, true));
    EXPECT_EQ(entriesOf(data.collection.viewsDir()), QStringList({"TwoPickWin.xview"}));
    EXPECT_EQ(view.filePath, data.views("TwoPickWin.xview"));

    // A legacy view is saved as a view document beside it; a ".cfg" inside a folder name stays.
    const QString folder = data.views("old.cfg/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(folder + "Old.cfg", "legacy"));
    // Points the view at the legacy file without loading it. The save must replace only the suffix
    // of the file name, so "old.cfg/Old.cfg" becomes "old.cfg/Old.xview" and the legacy file keeps
    // its bytes.
    view.filePath = folder + "Old.cfg";
    view.addUndoStep("Zoom");
    EXPECT_FALSE(RViewDoc::saveView(&view, false, false, false, false));
    EXPECT_EQ(view.filePath, folder + "Old.xview");
    EXPECT_EQ(entriesOf(folder), QStringList({"Old.cfg", "Old.xview"}));
    EXPECT_EQ(fileBytesOrMissing(folder + "Old.cfg"), "legacy");
}

// A save that fails must lose nothing: the old file, the undo history and the modified flag
// remain, no partial file is left in the folder, and the last view entry does not move although
// remember is set.
TEST(RViewDocFiles, FailedSaveKeepsTheOldFileAndTheChanges)
{
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "interactive");
        viewdoctest::Collection data;
        viewdoctest::Window window;
        window.batch = batch;
        RView view(&window, &data.collection, "$TwoPickWin$");
        // A name whose temporary sibling is too long for the file system: the write cannot start.
        const QString path = data.views(QString(244, 'V') + ".xview");
        ASSERT_TRUE(writeFile(path, "old view"));
        view.filePath = path;
        view.addUndoStep("Zoom");
        const RViewHistory* history = view.history;
        window.boxes.clear();

        EXPECT_TRUE(RViewDoc::saveView(&view, false, false, true, false));
        EXPECT_EQ(fileBytesOrMissing(path), "old view");
        EXPECT_EQ(entriesOf(data.collection.viewsDir()), QStringList({QFileInfo(path).fileName()}));
        EXPECT_EQ(view.filePath, path);
        EXPECT_TRUE(view.modified);
        EXPECT_EQ(view.history, history);
        EXPECT_EQ(data.recentEntry(), "TwoPickWin.xview");
        const QString message = "The view could not be saved to " + path + ".";
        // An interactive window reports the failure in a box. In batch mode no box may appear, and
        // the failure goes to the log instead.
        EXPECT_EQ(window.boxes, batch ? QStringList() : QStringList({"Save View\u2026: " + message + " (2)"}));
        EXPECT_EQ(window.log().last().startsWith("FAILURE\tSaving view "), batch);
    }
}

TEST(RViewDocFiles, WrittenDocumentsReadBack)
{
    viewdoctest::Collection data;
    RView view(nullptr, &data.collection, "$TwoPickWin$");
    view.stationFilter->firstStationId = 1;
    QString path = data.views("Mine.XVIEW");
    // RView::saveView returns true on success, the opposite sense of RViewDoc::saveView. It may
    // also change the path passed in, so path holds the name actually written.
    EXPECT_TRUE(view.saveView(path, true));
    // The suffix is compared without regard to case, so "XVIEW" is kept as typed.
    EXPECT_EQ(path, data.views("Mine.XVIEW"));
    const QByteArray bytes = fileBytesOrMissing(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<View "));
    EXPECT_TRUE(bytes.contains("<StationSelectionCriteria"));
    EXPECT_EQ(data.recentEntry(), "Mine.XVIEW");

    RView back(nullptr, &data.collection, path);
    EXPECT_EQ(back.filePath, path);
    EXPECT_FALSE(back.modified);

    // Another suffix is replaced.
    path = data.views("Plain.view.cfg");
    EXPECT_TRUE(view.saveView(path, false));
    EXPECT_EQ(path, data.views("Plain.view.xview"));
    EXPECT_EQ(entriesOf(data.collection.viewsDir()), QStringList({"Mine.XVIEW", "Plain.view.xview"}));
}

// Anything that cannot be resolved to an existing file becomes "$FullScreenMap$", unlike the RView
// constructor, which turns to the last view when the specification is empty.
TEST(RViewDocFiles, CommandFileSpecifications)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("cmd/");
    const QString mine = dir.filePath("private/");
    for (const QString& folder : {base + "sub", mine})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(base + "sub/V.xview", viewDocument));
    ASSERT_TRUE(writeFile(mine + "P.xview", viewDocument));
    // Names between dollar signs pass through unchecked, even unknown ones. Other names are taken
    // relative to baseDir, or to privateDir after "private:", and get ".xview" if it is missing:
    // "sub/V" becomes "sub/V.xview" below the base. An absolute path ignores baseDir, and a
    // relative one with an empty base falls back.
    struct
    {
        QString spec;
        QString baseDir;
        QString privateDir;
        QString result;
    } cases[] = {{"", base, mine, "$FullScreenMap$"},
                 {"$TwoPickWin$", base, mine, "$TwoPickWin$"},
                 {"$Anything$", "", "", "$Anything$"},
                 {"sub/V", base, "", base + "sub/V.xview"},
                 {"sub/V.xview", base, "", base + "sub/V.xview"},
                 {"sub/W", base, "", "$FullScreenMap$"},
                 {"sub/V", "", "", "$FullScreenMap$"},
                 {base + "sub/V", "/elsewhere/", "", base + "sub/V.xview"},
                 {"private:Mine", "/cmd/", "", "$FullScreenMap$"},
                 {"private:P", base, mine, mine + "P.xview"}};
    for (const auto& c : cases)
        EXPECT_EQ(RViewDoc::validatedViewSpec(c.spec, c.baseDir, c.privateDir), c.result) << c.spec.toStdString();
}
