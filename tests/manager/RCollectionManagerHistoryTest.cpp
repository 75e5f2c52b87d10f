/*
 * Runs the station history export of a collection manager with its dialogs answered from a script.
 * The fixture writes three stations to a collection on disk, opens it through the manager and
 * keeps the identifier text expected for each station. A test queues a save path and an options
 * answer, runs the export, then compares the written file with the boxes and dialog requests the
 * window recorded. Answers are used up in call order, so they have to be queued before the export
 * that needs them.
 */
#include "manager/RCollectionManager.h"

#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "maps/RMapWindow.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "views/RView.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A window whose save dialog answers with the queued paths and whose history options are
// scripted over the dialog's widgets.
class HistoryWindow : public ScriptedWindow
{
public:
    HistoryWindow() : manager(this) { }
    // The manager was built with a pointer to this window, so the collection is closed here, while
    // the window's members still exist.
    ~HistoryWindow() override { manager.closeCollection(true, true); }
    RCollectionManager* collectionManager() override { return &manager; }
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwrite, const QString&) override
    {
        // The proposed path is recorded before it is replaced, and a cancelled request is recorded
        // too, because this comes ahead of the check for a queued answer.
        asked << QStringLiteral("save %1: %2 | %3 | %4 | %5 | %6")
                     .arg(mode)
                     .arg(caption, filters, startDir, path)
                     .arg(overwrite);
        // An empty queue plays the user's cancel and leaves the path as it came in.
        if (chosen.isEmpty())
            return false;
        path = chosen.takeFirst();
        return true;
    }
    // The options dialog answered with the station set and the filter.
    void answerOptions(int stationSet, const QString& filter)
    {
        // The script runs after this method has returned, so it captures the station set and the
        // filter by value.
        dialogScripts["DlgHistoryExportProperties"] << [stationSet, filter](QDialog& d) {
            d.findChild<QComboBox*>("cbStatSet")->setCurrentIndex(stationSet);
            d.findChild<QLineEdit*>("leSubString")->setText(filter);
            clickButton(d, "pbOK");
            return true;
        };
    }

    QStringList chosen;
    RCollectionManager manager;
};

class RCollectionManagerHistoryTest : public ::testing::Test
{
protected:
    void open(CollectionFormat format)
    {
        const QString path = dir.filePath("hist.qel");
        ASSERT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", QELVariable::DOUBLE, 1}}, format), QEL::NoErr);
        {
            // The inner scope destroys this handle before the manager opens the same file for
            // writing.
            RCollection coll(path);
            ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&coll, 10);
            for (int i = 0; i < 3; ++i) {
                ASSERT_EQ(fixture::appendStation(coll, st, QStringLiteral("C%1").arg(i), {{10}}, 1), QEL::NoErr);
                ASSERT_EQ(st.readMetaData(i), QEL::NoErr);
                // Read back from the stored metadata, so identifiers[i] is the text for station ID
                // i as the export should print it.
                identifiers << st.identifierString(true, true);
                // Only QELCF6 stations get a history record here; missUINT32 is the return value
                // that means the append failed.
                if (format == QELCF6)
                    ASSERT_NE(coll.appendHistoryString(st.accessionNumber(), QStringLiteral("IMPORT %1").arg(i)),
                              QEL::missUINT32);
            }
        }
        ASSERT_TRUE(window.manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
        coll = window.manager.collection();
        view = window.manager.currentView();
        ASSERT_NE(view->mapWin, nullptr);
        // Station 1 is left out and the others are in descending order, so an export that took all
        // stations or sorted them by ID would differ from the expected 2, 0.
        view->mapWin->validStations.clear();
        for (int id : {2, 0})
            view->mapWin->validStations.append(id);
    }
    QString exportDir() const
    {
        RConfig settings(coll->settingsFilePath(), nullptr, "Recent");
        return settings.getEntry("ExportDir");
    }
    QString message(int count, const QString& path) const
    {
        return QStringLiteral("Export Station History: %1 history record(s) exported to file: \n\n%2 (1)")
            .arg(count)
            .arg(shortPath(path, 90, true));
    }

    // Both directories are declared before the window and so outlive it: the collection is closed
    // before its files are removed.
    QTemporaryDir dir;
    QTemporaryDir out;
    HistoryWindow window;
    // The options dialog runs through the installed window.
    ScriptedWindow::AsMainWindow installed {&window};
    RCollection* coll = nullptr;
    RView* view = nullptr;
    QStringList identifiers;
};

} // namespace

TEST_F(RCollectionManagerHistoryTest, ValidStationsOrTheCurrentStation)
{
    open(QELCF6);
    const QString all = out.filePath("all.txt");
    const QString current = out.filePath("current.txt");
    window.chosen = QStringList {all, current};
    window.answerOptions(0, QString());
    window.manager.exportHistory();
    EXPECT_EQ(fixture::fileLines(all), QStringList({identifiers[2] + "\tIMPORT 2", identifiers[0] + "\tIMPORT 0"}));
    EXPECT_EQ(window.boxes, QStringList {message(2, all)});
    EXPECT_EQ(window.asked.value(0),
              QString("save 3: Export Station History | Text Files (*.txt) | %1 | %1%2 | 1")
                  .arg(coll->rootDir(), "history_from_hist.txt"));
    EXPECT_EQ(exportDir(), out.path() + "/");

    // The current station need not be valid; the second dialog starts where the first file went.
    view->currentStation = 1;
    window.answerOptions(1, QString());
    window.manager.exportHistory();
    EXPECT_EQ(fixture::fileLines(current), QStringList {identifiers[1] + "\tIMPORT 1"});
    // The first export left two entries in the list, so the second save request is at index 2.
    EXPECT_TRUE(window.asked.value(2).contains("| " + out.path() + "/ | " + out.path() + "/history_from_hist.txt |"))
        << window.asked.value(2).toStdString();
}

TEST_F(RCollectionManagerHistoryTest, NoRecordsAndFailuresAreReported)
{
    open(QELCF6);
    // Nothing matches: the empty file is reported, and the start directory stays remembered.
    const QString none = out.filePath("none.txt");
    window.chosen = QStringList {none};
    // The records read "IMPORT 0" to "IMPORT 2", so a lower-case filter matches nothing only if
    // case counts.
    window.answerOptions(0, "import");
    window.manager.exportHistory();
    EXPECT_EQ(fileBytesOrMissing(none), QByteArray());
    EXPECT_EQ(window.boxes, QStringList {message(0, none)});
    // The chosen file lies in the other directory, yet with no record written its folder does not
    // replace the start directory.
    EXPECT_EQ(exportDir(), coll->rootDir());

    // A file that cannot be made is an error, not an empty success.
    window.boxes.clear();
    const QString bad = out.filePath("no/such/h.txt");
    window.chosen = QStringList {bad};
    window.answerOptions(0, QString());
    window.informativeTexts.clear();
    window.manager.exportHistory();
    // With the reason in the user's words, and the system's.
    EXPECT_EQ(window.boxes,
              QStringList {"Export Station History: Could not open file:\n\n" + shortPath(bad, 90, true) + " (2)"});
    EXPECT_EQ(window.informativeTexts, QStringList({"The folder does not exist. (No such file or directory)"}));
    EXPECT_TRUE(window.errorBoxes.isEmpty());

    // Cancelled dialogs write nothing.
    window.chosen = QStringList {out.filePath("cancelled.txt")};
    // The first run takes the queued path but finds no options answer; the second finds no path
    // either, so both points of cancelling are covered.
    window.manager.exportHistory();
    window.manager.exportHistory();
    EXPECT_FALSE(QFileInfo::exists(out.filePath("cancelled.txt")));
}

TEST_F(RCollectionManagerHistoryTest, OlderFormatsAskNothing)
{
    open(QELCF5);
    // A path is queued although no dialog is expected, so a wrongly started export could go on and
    // leave its trace.
    window.chosen = QStringList {out.filePath("h.txt")};
    window.manager.exportHistory();
    EXPECT_TRUE(window.asked.isEmpty());
    EXPECT_TRUE(window.boxes.isEmpty());
}
