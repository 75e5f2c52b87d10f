/*
 * Checks what the main window tells and asks the user: the text for each status code, the boxes
 * and questions that follow from it, the confirmation of an abort, and the notes and side bar
 * folders it remembers. The text test calls a static function and needs no window; the others
 * start a test window that records boxes in `boxes` and questions in `asked`, and takes its
 * replies from `yesNoAnswers`. These lists must be cleared or refilled between steps, or entries
 * of an earlier step would count in the next comparison. Batch mode is switched on and off within
 * the tests to show that nobody is asked then.
 */
#include "MainWindowFixture.h"

#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "manager/RCollectionManager.h"
#include "util/RConfig.h"
#include "util/RProgress.h"

#include <QUrl>

namespace {

// Shared ending of the create, delete, copy and rename messages (codes 12, 13, 14 and 17); the
// read and write messages (16 and 18) do without it.
const QString retry = "\n\nIf the collection exists and is currently used by another application, close it and try again.";

} // namespace

TEST(ErrorMessages, EveryStatusHasItsText)
{
    // Code 5 names only the folder part of this path, "/data/x"; the other messages that mention a
    // path give it whole.
    const QString p = "/data/x/coll.qel";
    struct
    {
        // A plain int, so that the table can also hold values outside the known statuses: 31 and
        // -4 must reach the fallback text with their number in it.
        int code;
        QString text;
    } rows[] = {
        {0, "No error."},
        {1, "No error."},
        {2, "No error."},
        {3, "Collection files are write-protected! Data may not be modified!"},
        {4, "Unknown file type:\nDon't know how to open file\n" + p},
        {5, "Directory\n/data/x\ndoes not exist!"},
        {6, "Directory could not be created!"},
        {7, "Could not open file:\n\n" + p},
        {8, "Read error in file:\n\n" + p},
        {9, "Error when writing to file:\n\n" + p},
        {10, "A general error occurred with file:\n\n" + p},
        {11, "Collection  " + p
                 + "\ncould not be opened!\n\nReason: Collection currently locked by another application, collection "
                   "format not supported, collection files corrupted, or wrong password."},
        {12, "Could not create collection\n" + p + " !" + retry},
        {13, "Could not delete collection\n" + p + " !" + retry},
        {14, "Could not copy collection\n" + p + " !" + retry},
        {15, "Collection format is not supported!"},
        {16, "Could not read from collection\n" + p + " !"},
        {17, "Could not rename collection\n" + p + " !" + retry},
        {18, "Could not write to collection\n" + p + " !"},
        {19, "Collection could not be sorted! Original source collection will be kept."},
        {20, "An error occurred during data import. File:\n\n" + p},
        {21, "Import finished with problems. File:\n\n" + p},
        {22, "An error occurred while analyzing input file(s):\n\n" + p},
        {23, "Syntax error in expression:\n\n" + p},
        {24, "A required variable was not identified! Check the key variables associations via 'Collection>Identify "
             "Key Variables'."},
        {25, "Postscript preamble file not found!\nNo postscript file has been written."},
        {26, "The requested station is not in the collection!"},
        {27, "The data of the station are invalid!"},
        {28, "Out of memory!"},
        {29, "Bad parameter!"},
        {30, "Not implemented!"},
        {31, "Unknown error (code 31)."},
        {-4, "Unknown error (code -4)."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RMainWindowServices::errorMsgFromStatus(QEL::Status(row.code), p), row.text) << row.code;

    // A long path keeps its first folder and its file name; a "%2" in it stays.
    const QString longPath = "/data/" + QString(120, 'd') + "/deeper/%2-collection.qel";
    // The path has 6 + 120 + 25 = 151 characters, so it is long enough to be shortened.
    ASSERT_GT(longPath.size(), 140);
    const QString text = RMainWindowServices::errorMsgFromStatus(QEL::CollOpenErr, longPath);
    EXPECT_TRUE(text.startsWith("Collection  /data/.../")) << text.toStdString();
    // QString::arg() replaces place markers such as "%2", so a path put in before a later arg()
    // call could have its own "%2" overwritten. Finding it unchanged rules that out.
    EXPECT_TRUE(text.contains("/deeper/%2-collection.qel\ncould not be opened!"));
    EXPECT_TRUE(RMainWindowServices::errorMsgFromStatus(QEL::CollCreateErr, longPath).endsWith(retry));
}

TEST_F(MainWindowTest, ErrorBoxesAndQuestions)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    // Success and an abort by the user are silent. EOD below does open a box, although its text is
    // also "No error."
    window->errorMessageBox(QEL::NoErr, "T", "/a");
    window->errorMessageBox(QEL::UserAbort, "T", "/a");
    EXPECT_TRUE(window->boxes.isEmpty());
    window->errorMessageBox(QEL::EOD, "T", "/a");
    window->errorMessageBox(QEL::NoSuchDirErr, "T", "/data/x/coll.qel");
    EXPECT_EQ(window->boxes, (QStringList {"T: No error. (2)", "T: Directory\n/data/x\ndoes not exist! (2)"}));
    window->boxes.clear();
    window->setBatchMode(true);
    window->errorMessageBox(QEL::FileOpenErr, "T", "/a");
    EXPECT_TRUE(window->boxes.isEmpty());

    // In batch mode the default answer, the keep-asking flag untouched.
    bool keepAsking = true;
    EXPECT_EQ(::yesNoQuery(window, "T", "Q", &keepAsking, RMainWindowServices::No, false), RMainWindowServices::No);
    // The qualified call runs the base class's own version, even if the test window overrides it.
    // Together with the call above, it covers both values of the last argument.
    EXPECT_EQ(window->RMainWindow::yesNoQuery("T", "Q", &keepAsking, RMainWindowServices::No, true),
              RMainWindowServices::No);
    EXPECT_TRUE(keepAsking);
    EXPECT_TRUE(window->asked.isEmpty());
    EXPECT_EQ(window->yesNoQueryViewSave({"A", "B"}, "Close"), RMainWindowServices::No);
    QString path = "/tmp/x.xview";
    // In batch mode the file dialog reports failure at once instead of waiting for a choice.
    EXPECT_FALSE(window->RMainWindow::getFileNameDlg("Save", 3, "*.xview", QString(), path, true, QString()));
    window->setBatchMode(false);
    // No names: No without a box.
    EXPECT_EQ(window->yesNoQueryViewSave({}, "Close"), RMainWindowServices::No);
    EXPECT_TRUE(window->asked.isEmpty());
    // The reply must be in place before the question is asked. Cancel differs from the No returned
    // in the cases above, so it can only come from the question itself.
    window->yesNoAnswers = {RMainWindowServices::Cancel};
    EXPECT_EQ(window->yesNoQueryViewSave({"A", "B"}, "Close"), RMainWindowServices::Cancel);
    EXPECT_EQ(window->asked, QStringList {"Close: 2 view(s) have unsaved changes. Save now?\n\nA, B\n\nClick 'Yes' or "
                                          "'No' to save or not save the views. Click 'Cancel' to abort closing the "
                                          "collection."});
}

// The abort flag lives in the window's progress reporter: the test sets it, confirmAbortTask() may
// clear it again, and the flag is then read back.
TEST_F(MainWindowTest, AbortConfirmation)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    RProgress* progress = window->progressReporter();
    struct
    {
        RProgress::Task task;
        // Null marks a task whose abort stands without a question.
        const char* question;
    } rows[] = {
        {RProgress::AnalyzingImportFiles, "Really want to abort?"},
        {RProgress::DrawingStationMap, "Really want to abort?"},
        {RProgress::IdentifyingDuplicates, "Really want to abort?"},
        {RProgress::IdentifyingOutliers, "Really want to abort?"},
        {RProgress::ImportingFiles, "Really want to abort?"},
        {RProgress::SortingAndCondensing, "Really want to abort?"},
        {RProgress::ExportingStationData, "Really want to abort and delete exported data"},
        {RProgress::Gridding, nullptr},
        {RProgress::WritingImage, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(RProgress::text(row.task).toStdString());
        // Yes keeps the abort, No withdraws it; the other tasks are not asked about.
        for (int answer : {int(RMainWindowServices::Yes), int(RMainWindowServices::No)}) {
            window->asked.clear();
            window->yesNoAnswers = {answer};
            // Set anew for each answer, because a No in an earlier pass has withdrawn the abort.
            progress->setAborted(true);
            window->confirmAbortTask(row.task);
            if (!row.question) {
                EXPECT_TRUE(window->asked.isEmpty());
                EXPECT_TRUE(progress->isAborted());
                continue;
            }
            EXPECT_EQ(window->asked, QStringList {RProgress::text(row.task) + ": " + row.question});
            EXPECT_EQ(progress->isAborted(), answer == RMainWindowServices::Yes);
        }
        // In batch mode nobody is asked and the abort stands.
        window->asked.clear();
        // No is the answer that would withdraw the abort, so the flag staying set shows that the
        // reply was not used.
        window->yesNoAnswers = {RMainWindowServices::No};
        window->setBatchMode(true);
        progress->setAborted(true);
        window->confirmAbortTask(row.task);
        EXPECT_TRUE(window->asked.isEmpty());
        EXPECT_TRUE(progress->isAborted());
        window->setBatchMode(false);
    }
    // The last batch mode pass leaves the flag set, so it is cleared at the end.
    progress->setAborted(false);
}

TEST_F(MainWindowTest, RememberedNotesAndSideBar)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    // Nothing has been remembered under this name yet, so the note is due.
    EXPECT_TRUE(window->shouldShowDlg("MsgNoValidStation", 1440));
    window->rememberDlgShow("MsgNoValidStation");
    // The test moves the window's clock instead of waiting. The interval of 1440 minutes is 86400
    // seconds: after 3600 the note is still held back, and after 3600 + 82861 = 86461 it is due
    // again.
    window->clock = window->clock.addSecs(3600);
    EXPECT_FALSE(window->shouldShowDlg("MsgNoValidStation", 1440));
    window->clock = window->clock.addSecs(23 * 3600 + 61);
    EXPECT_TRUE(window->shouldShowDlg("MsgNoValidStation", 1440));

    // Written by another program run: the side bar reads the file again.
    const QString extra = homePath() + "extra";
    ASSERT_TRUE(QDir().mkpath(extra));
    {
        RConfig other(settingsPath(), "UTF-8", "Setup");
        // The first entry names a folder that was never made and must be left out of the list; the
        // second exists and must appear.
        other.setEntry("ExtraSidebarURL1", homePath() + "does-not-exist");
        other.setEntry("ExtraSidebarURL2", extra);
        other.write();
    }
    // The fixed places come first and in this order: desktop, documents, user directory. The extra
    // folders follow them.
    const QList<QUrl> expected = {QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)),
                                  QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
                                  QUrl::fromLocalFile(window->userDirectory())};
    EXPECT_EQ(window->sideBarUrlList(), expected + QList<QUrl> {QUrl::fromLocalFile(extra)});

    const QString collPath = homePath() + "coll/c.qel";
    ASSERT_TRUE(QDir().mkpath(homePath() + "coll"));
    // The collection must exist on disk before the manager can open it; one variable is enough
    // here.
    ASSERT_EQ(fixture::createFromSpecs(collPath, {{"Depth", "m", QELVariable::DOUBLE, 1}}, QELCF6), QEL::NoErr);
    ASSERT_TRUE(window->collectionManager()->openCollection(collPath, "$FullScreenMap$", QEL::ReadWrite));
    EXPECT_EQ(window->sideBarUrlList().last(), QUrl::fromLocalFile(window->collection()->rootDir()));
    // Three fixed places, one extra folder and the open collection's root directory, which comes
    // last.
    EXPECT_EQ(window->sideBarUrlList().size(), 5);
}
