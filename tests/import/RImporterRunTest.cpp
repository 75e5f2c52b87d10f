/*
 * Runs whole imports against scripted user files and checks the collections, logs, dialogs and
 * histories they leave. A test registers a Script for a path in a temporary folder, sets the
 * answers the RunWindow is to give, and calls importData on a ScriptedImporter. The window records
 * the questions and boxes in asked and boxes, and its manager holds the collection that is open
 * after the run. Tests on an existing collection first make one in batch mode with
 * openCollectionOf and only then switch to interactive. Answers have to be set before importData,
 * since the run asks for them while it works.
 */
#include "collection/QELCollectionInventory.h"
#include "collection/QELStation.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "manager/RCollectionManager.h"
#include "util/FilePaths.h"
#include "util/System.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "ImportRunSupport.h"
#include "TestFiles.h"
#include "collops/MatchingTestCollection.h"

using namespace runtest;

namespace {

// Marks a missing value in a scripted station. stationTexts shows such a value as an empty text
// before the slash, as in " /1".
constexpr double miss = -1e10;

// Each test gets its own folder, window and script map. Importers keep pointers to the window and
// the map, so they must not outlive the fixture.
class ImportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a usable folder.
        ASSERT_TRUE(files.isValid());
        win.batch = true;
    }

    // A user file with a script; the importer reads the script, not the bytes.
    QString userFile(const QString& name, const Script& script)
    {
        const QString path = files.filePath(name);
        writeFile(path, QByteArray("scripted\n"));
        // The full path is the key, so registering the same name again replaces the earlier
        // script.
        scripts[path] = script;
        return path;
    }
    std::unique_ptr<ScriptedImporter> importer(RImporter::ImportMode mode = RImporter::ADD)
    {
        auto made = std::make_unique<ScriptedImporter>(&win, 129);
        // The importer shares the map and does not copy it. In
        // importer()->importData(userFile(...)) the importer may be made before the script is
        // registered and still finds it.
        made->scripts = &scripts;
        made->setImportMode(mode);
        return made;
    }
    // An open collection "cast.qel" of the stations, made by a batch import.
    QString openCollectionOf(const std::vector<ScriptStation>& stations)
    {
        // Expects win.batch to be true; loops that turned it off set it back first. The name
        // cast.qel follows from the single user file cast.txt and holds only while no other
        // cast.qel is in the folder.
        Script script;
        script.stations = stations;
        const QString path = userFile(QStringLiteral("cast.txt"), script);
        importer()->importData(path);
        // Not an ASSERT, because those can only be used in functions that return void. Callers
        // that depend on the open collection check it themselves.
        EXPECT_TRUE(win.manager.isCollectionOpen());
        return files.filePath(QStringLiteral("cast.qel"));
    }
    // Interactive from here on, with both association dialogs accepted.
    void interactive(bool matching)
    {
        win.batch = false;
        win.acceptedDialogs = QStringList {"DlgAssociateMetaVars", "DlgImportOptions"};
        // Decides whether imported stations are looked up among those already in the collection.
        win.matchStations = matching;
    }
    // Fetched from the manager on each call, since closing and opening exchange the collection. A
    // pointer kept across that would dangle.
    RCollection* coll() { return win.manager.collection(); }
    // Closes and removes the collection of openCollectionOf, for the next case.
    void removeCast()
    {
        // Closing comes first so that nothing is written to the files after they are deleted. If
        // cast.qel stayed, the next import of cast.txt would be named cast(1).qel and
        // openCollectionOf would return the wrong path.
        win.manager.closeCollection(true, true);
        for (const QString& name : QDir(files.path()).entryList({"cast*"}, QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QFileInfo info(files.filePath(name));
            // A collection has folders next to its .qel file, and QFile::remove does not delete
            // folders.
            info.isDir() ? QDir(info.filePath()).removeRecursively() : QFile::remove(info.filePath());
        }
    }
    // Counts entries that equal the name exactly. An entry that carries more text, such as that of
    // the save dialog, is not found by its title alone.
    int count(const QString& name) const { return int(win.asked.count(name)); }

    // Declared before win, so it is destroyed after it: the folder still exists while the window
    // and its manager shut down.
    QTemporaryDir files;
    RunWindow win;
    QMap<QString, Script> scripts;
};

// The primary variable decides which files go together. Files with Depth [m] and Pressure [dbar]
// end up in two new collections, which several tests use to get more than one target.
Script scriptOf(std::vector<ScriptStation> stations, const QString& primary = QStringLiteral("Depth"),
                const QString& units = QStringLiteral("m"))
{
    Script s;
    s.primaryName = primary;
    s.primaryUnits = units;
    s.stations = std::move(stations);
    return s;
}

// Every station of the collection as text: meta line, then per variable values and flags.
QStringList stationTexts(RCollection* c)
{
    // The accession number is part of each line, so comparing two of these lists also proves that
    // numbers and station order did not change.
    QStringList result;
    RStation st(c, 100);
    const QELVarPtrList vars = c->QELCollection::dataVarPtrList();
    for (int id = 0; id < c->stationCount(); ++id) {
        // Ends the list at the first station that cannot be read, with its id, so that a
        // comparison with a good list fails visibly.
        if (st.readData(id) != QEL::NoErr)
            return result << QStringLiteral("unreadable %1").arg(id);
        QString text = QStringLiteral("%1 %2 #%3:").arg(st.metaFullName(), st.metaStringPosition(4)).arg(st.accessionNumber());
        // The variable is the outer loop: first the primary values of the samples, then their
        // temperatures. Samples 10 and 20 with temperatures 5 and 3 give " 10/1 20/1 5/1 3/1".
        for (int v = 0; v < vars.size(); ++v)
            for (int k = 0; k < st.sampleCount(); ++k) {
                // stringValue fills the flag through the pointer, and the second arg of the chain
                // then reads it.
                char flag = 0;
                text += QStringLiteral(" %1/%2").arg(st.stringValue(vars.at(v), k, &flag, -2)).arg(QChar(flag));
            }
        result << text;
    }
    return result;
}

// The index in the result is the station id, which callers use to pick the numbers of particular
// stations.
QList<uint32_t> accessionNumbers(RCollection* c)
{
    QList<uint32_t> result;
    RStation st(c, 100);
    for (int id = 0; id < c->stationCount(); ++id) {
        st.readMetaData(id);
        result << st.accessionNumber();
    }
    return result;
}

// The set drops duplicates, so {5, 6, 5} has 2 entries against 3 in the list. An empty list counts
// as unique.
bool unique(const QList<uint32_t>& numbers)
{
    return QSet<uint32_t>(numbers.begin(), numbers.end()).size() == numbers.size();
}

// Gives bare names, which the caller has to join with the folder. QDir::Files leaves out a folder
// that carries the name of a log.
QStringList analysisLogs(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("analysis_log_*.txt")}, QDir::Files);
}

} // namespace

// Two files with different primary variables make two collections, numbered (1) and (2), and none
// is left open. A single file gives its own name to the collection instead.
TEST_F(ImportRun, NewCollectionsAreNamedByCategoryOrAfterTheirOnlyFile)
{
    const QString depth = userFile("a.txt", scriptOf(stationsOf("AR07", 2)));
    const QString pressure = userFile("b.txt", scriptOf(stationsOf("M45", 3), "Pressure", "dbar"));
    // Kept in a variable because the expected names contain the time stamp of this very importer.
    auto run = importer();
    run->importData(QStringList {depth, pressure});
    const QString base = files.path() + "/Spreadsheet_Collection_" + run->timeStamp();
    EXPECT_EQ(run->targetCollectionNames(),
              QStringList({"Spreadsheet_Collection_" + run->timeStamp() + "_(1)",
                           "Spreadsheet_Collection_" + run->timeStamp() + "_(2)"}));
    EXPECT_FALSE(win.manager.isCollectionOpen());
    const int expected[] = {2, 3};
    for (int i = 0; i < 2; ++i) {
        // Opened directly and not through the manager, so the window stays without an open
        // collection and without views.
        RCollection made(QStringLiteral("%1_(%2).qel").arg(base).arg(i + 1));
        ASSERT_EQ(made.open(QEL::ReadWrite), QEL::NoErr) << i;
        EXPECT_EQ(made.stationCount(), expected[i]);
    }
    EXPECT_TRUE(win.manager.viewNames().isEmpty());

    // One file: the collection is named after it, made unique, and stays open.
    writeFile(files.filePath("single.qel"), QByteArray("taken"));
    const QString single = userFile("single.txt", scriptOf(stationsOf("AR07", 1)));
    importer()->importData(single);
    ASSERT_TRUE(win.manager.isCollectionOpen());
    EXPECT_EQ(coll()->filePath(), files.filePath("single(1).qel"));
    EXPECT_EQ(coll()->stationCount(), 1);
}

// Both files have the same variables and share one new collection, so neither file can name it. An
// interactive run asks with a proposed name.
TEST_F(ImportRun, SeveralFilesOfOneNewCollectionAskForItsName)
{
    win.batch = false;
    const QStringList both = {userFile("a.txt", scriptOf(stationsOf("AR07", 2))),
                              userFile("b.txt", scriptOf(stationsOf("M45", 2, 40.0)))};
    // No save path has been set yet, which the run takes as a cancelled dialog: one question, and
    // no collection on disk.
    auto cancelled = importer();
    cancelled->importData(both);
    const QString proposal = files.path() + "/Spreadsheet_Collection_" + cancelled->timeStamp() + ".qel";
    EXPECT_EQ(win.asked, QStringList({"Save New Collection (3) Collection Files (*.qel) " + files.path() + "/ "
                                      + proposal}));
    EXPECT_TRUE(QDir(files.path()).entryList({"*.qel"}).isEmpty());

    // With a path chosen, the 2 stations of each file go into the one collection, 4 in total.
    win.savePath = files.filePath("chosen.qel");
    importer()->importData(both);
    ASSERT_TRUE(win.manager.isCollectionOpen());
    EXPECT_EQ(coll()->filePath(), files.filePath("chosen.qel"));
    EXPECT_EQ(coll()->stationCount(), 4);
}

TEST_F(ImportRun, SummaryLinesAndAnalysisLogOnlyWithProblems)
{
    const QString good = userFile("good.txt", scriptOf(stationsOf("AR07", 3)));
    auto clean = importer();
    clean->importData(good);
    EXPECT_TRUE(analysisLogs(files.path()).isEmpty());
    const QStringList& lines = clean->messageList()->lines;
    const QStringList expectedTail = {
        "\tADD file: " + good + "\n\t3 station(s) processed successfully; 0 station(s) failed.",
        "\t",
        "\t",
        "\t-----File Import End",
        "\t",
        "\t",
        "\tIMPORT FILE SUMMARY: Total=1\tUsed=1\tErrors=0\tWarnings=0",
    };
    // Keeps the start of the tail below from becoming negative when the run wrote fewer lines.
    ASSERT_GE(lines.size(), expectedTail.size());
    EXPECT_EQ(lines.mid(lines.size() - expectedTail.size()), expectedTail);
    EXPECT_EQ(lines.mid(0, 6), QStringList({"\t-----File Import Start", "\t", "\t>>Collection:\t" + coll()->pathName(),
                                            "\t", "\tVariables:", "\t\t1: Depth [m]\t"}));
    EXPECT_TRUE(QFileInfo::exists(clean->importLogFilePath()));
    // An open collection would be the target of the next run, and this part needs a run that makes
    // a new one.
    win.manager.closeCollection(true, true);

    Script odd = scriptOf(stationsOf("M45", 1));
    // A warning does not refuse the file: it counts as accepted and still gets its line in the
    // analysis log.
    odd.warning = true;
    Script broken;
    broken.analyzable = false;
    const QString warned = userFile("odd.txt", odd);
    const QString rejected = userFile("broken.txt", broken);
    auto problems = importer();
    problems->importData(QStringList {warned, rejected});
    const QStringList logs = analysisLogs(files.path());
    // Exactly one, as the first run had no problems and left no log.
    ASSERT_EQ(logs.size(), 1);
    QFile log(files.filePath(logs.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList logLines = QString::fromUtf8(log.readAll()).split('\n');
    // The refused file is counted as analyzed but does not reach the second stage, so categorizing
    // has a total of 1 and not 2. Lines after these are not compared.
    const QStringList expected = {
        "\t-----File Analysis Start",
        "\t",
        "\t>>User File: " + warned,
        "WARNING:\todd header",
        "\t",
        "\t>>User File: " + rejected,
        "ERROR:\tnot a scripted file",
        "\t",
        "\t-----File Analysis End",
        "\t",
        "\tANALYSIS FILE SUMMARY:   Total=2\tAnalyzed=2\tAccepted=1\tRejected=1\tErrors=1\tWarnings=1",
        "\tREFUSED FILE: " + rejected + ": not a scripted file",
        "\tCATEGORIZE FILE SUMMARY: Total=1\tCategorized=1\tAccepted=1\tRejected=0",
    };
    EXPECT_EQ(logLines.mid(0, expected.size()), expected);
}

TEST_F(ImportRun, FilesRefusedWithoutAReasonOfTheReadersOwnAreNamedWithOne)
{
    Script silent;
    silent.analyzable = false;
    // The reader refuses without a message of its own, and the importer has to supply a general
    // reason.
    silent.silent = true;
    const QString path = userFile("silent.txt", silent);
    // Capturing starts before the importer is made and ends right after the run. The text must
    // equal the refusal line, so any other output to standard error in between fails the test.
    testing::internal::CaptureStderr();
    auto run = importer();
    run->importData(path);
    const std::string err = testing::internal::GetCapturedStderr();
    const QString refusal = "REFUSED FILE: " + path + ": Not readable as a file of this import format.";
    const QStringList& lines = run->messageList()->lines;
    EXPECT_TRUE(lines.contains("ERROR:\tNot readable as a file of this import format."))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("\t" + refusal)) << lines.join('\n').toStdString();
    EXPECT_TRUE(
        lines.contains("\tANALYSIS FILE SUMMARY:   Total=1\tAnalyzed=1\tAccepted=0\tRejected=1\tErrors=1\tWarnings=0"));
    EXPECT_EQ(QString::fromStdString(err), refusal + "\n");
    EXPECT_EQ(analysisLogs(files.path()).size(), 1);
}

// The importer is made first, since its time stamp is part of the name of the log that gets
// blocked. The box appears although the run is a batch run.
TEST_F(ImportRun, AnAnalysisLogThatCannotBeWrittenIsReported)
{
    Script odd = scriptOf(stationsOf("M45", 2));
    odd.warning = true;
    const QString warned = userFile("odd.txt", odd);
    auto run = importer();
    // A folder stands where the log goes.
    const QString log = files.filePath("analysis_log_" + run->timeStamp() + ".txt");
    ASSERT_TRUE(QDir().mkpath(log));
    run->importData(warned);
    ASSERT_FALSE(win.boxes.isEmpty());
    EXPECT_EQ(win.boxes.first(), "Error when writing to file:\n\n" + shortPath(log, 90, true));
    // The import itself goes on.
    ASSERT_TRUE(win.manager.isCollectionOpen());
    EXPECT_EQ(coll()->stationCount(), 2);
}

TEST_F(ImportRun, AnalysisProblemsAreShownBeforeTheImport)
{
    win.batch = false;
    Script odd = scriptOf(stationsOf("M45", 2));
    odd.warning = true;
    importer()->importData(userFile("odd.txt", odd));
    // The first box comes between analysis and import, the second reports the result. A file with
    // only a warning is imported all the same, with its 2 stations.
    ASSERT_EQ(win.boxes.size(), 2);
    EXPECT_EQ(win.boxes.first(), "Analysis of import files finished. QEL is about to import the data into 1 newly "
                                 "created collection(s) in:\n\t"
                                     + files.path() + "/\n\nProblems were encountered during analysis.");
    EXPECT_TRUE(win.boxes.last().contains("2 stations imported from")) << win.boxes.last().toStdString();
    ASSERT_TRUE(win.manager.isCollectionOpen());
    EXPECT_EQ(coll()->stationCount(), 2);
}

// The same refused file is tried in both modes. The batch run asks nothing and leaves no
// collection, while the interactive one names the file and the reason in a single box.
TEST_F(ImportRun, NoAcceptableFileEndsTheRun)
{
    Script broken;
    broken.analyzable = false;
    const QString path = userFile("broken.txt", broken);
    importer()->importData(path);
    EXPECT_TRUE(win.asked.isEmpty());
    EXPECT_TRUE(QDir(files.path()).entryList({"*.qel"}).isEmpty());
    EXPECT_FALSE(win.manager.isCollectionOpen());

    win.batch = false;
    importer()->importData(path);
    EXPECT_EQ(win.boxes, QStringList({"None of the selected files can be imported.\n\n1 file(s) refused:\n\t"
                                      + QDir::toNativeSeparators(path) + ": not a scripted file"}));
    EXPECT_TRUE(QDir(files.path()).entryList({"*.qel"}).isEmpty());
}

// A file can pass the analysis and still give no station. The new collection must then be gone
// from the disk and from the list of targets as well.
TEST_F(ImportRun, FileWithoutStationsLeavesNoCollection)
{
    const QString empty = userFile("empty.txt", scriptOf({}));
    auto run = importer();
    run->importData(empty);
    EXPECT_TRUE(QDir(files.path()).entryList({"*.qel"}).isEmpty());
    EXPECT_TRUE(run->targetCollectionPaths().isEmpty());
    EXPECT_FALSE(win.manager.isCollectionOpen());
}

// The answers given for the first file hold for the whole run: two files, but each dialog once.
// The 2 stations there plus 2 and 3 imported ones make 7.
TEST_F(ImportRun, OpenCollectionTakesEveryFileAndAsksOnce)
{
    openCollectionOf(stationsOf("AR07", 2));
    interactive(false);
    const QString a = userFile("a.txt", scriptOf(stationsOf("M45", 2, 30.0)));
    const QString b = userFile("b.txt", scriptOf(stationsOf("M46", 3, 40.0)));
    importer()->importData(QStringList {a, b});
    EXPECT_EQ(count("DlgAssociateMetaVars"), 1);
    EXPECT_EQ(count("DlgImportOptions"), 1);
    ASSERT_TRUE(win.manager.isCollectionOpen());
    EXPECT_EQ(coll()->stationCount(), 7);
    // The collection's own view stays; the import tab is gone.
    EXPECT_EQ(win.manager.viewNames().size(), 1);
    EXPECT_FALSE(win.manager.viewNames().contains(RImporter::importViewTabName));

    // Cancelling the meta association leaves the target as it was, and unlocked.
    const QStringList before = stationTexts(coll());
    // With no accepted dialog left, the association dialog counts as cancelled.
    win.acceptedDialogs.clear();
    importer()->importData(userFile("c.txt", scriptOf(stationsOf("M47", 2, 50.0))));
    ASSERT_TRUE(win.manager.isCollectionOpen());
    EXPECT_EQ(stationTexts(coll()), before);
    // Taking the lock works only if the cancelled run gave its own back. It is released again at
    // once so that the collection is left as it was found.
    EXPECT_TRUE(coll()->setAccessLock(true));
    coll()->setAccessLock(false);
}

TEST_F(ImportRun, ImportIntoTheOpenCollectionMakesMissingDocks)
{
    openCollectionOf(stationsOf("AR07", 2));
    interactive(false);
    importer()->importData(userFile("a.txt", scriptOf(stationsOf("M45", 2, 30.0))));
    ASSERT_TRUE(win.manager.isCollectionOpen());
    EXPECT_EQ(win.dockRequests, QList<int> {4});
    // Docks that exist are kept.
    importer()->importData(userFile("b.txt", scriptOf(stationsOf("M46", 2, 40.0))));
    // The list still holds the one request of the first import, so the second import asked for no
    // dock.
    EXPECT_EQ(win.dockRequests, QList<int> {4});
}

TEST_F(ImportRun, AddWithMatchingAsksAndKeepsTheAnswer)
{
    // One answer "to all" covers the three matches. Both answers leave 3 stations: with No the old
    // ones stay, with Yes the imported ones take their place.
    struct Case
    {
        int answer;
        int questions;
        int stationsAfter;
    } cases[] = {{DlgConfirmation::NoToAll, 1, 3}, {DlgConfirmation::YesToAll, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Questions are counted per case, and openCollectionOf needs the batch mode that
        // interactive() turned off in the case before.
        win.asked.clear();
        win.batch = true;
        openCollectionOf(stationsOf("AR07", 3));
        const QList<uint32_t> oldNumbers = accessionNumbers(coll());
        interactive(true);
        win.confirmations = {c.answer};
        // Same identifiers as the stations already there, so they match, but with other
        // temperatures. The text "9/1" then tells which data a station holds.
        std::vector<ScriptStation> again = stationsOf("AR07", 3);
        for (ScriptStation& s : again)
            s.temperature = {9.0, 8.0};
        importer()->importData(userFile("again.txt", scriptOf(again)));
        EXPECT_EQ(count("DlgConfirmation"), c.questions);
        ASSERT_TRUE(win.manager.isCollectionOpen());
        EXPECT_EQ(coll()->stationCount(), c.stationsAfter);
        const QStringList texts = stationTexts(coll());
        const QList<uint32_t> numbers = accessionNumbers(coll());
        // Compared as sets, independent of the station order: a replacing station takes over the
        // accession number of the one it replaces.
        EXPECT_EQ(QSet<uint32_t>(numbers.begin(), numbers.end()),
                  QSet<uint32_t>(oldNumbers.begin(), oldNumbers.end()));
        for (const QString& t : texts)
            EXPECT_EQ(t.contains("9/1"), c.answer == DlgConfirmation::YesToAll) << t.toStdString();
        if (c.answer == DlgConfirmation::YesToAll) {
            QFile log(coll()->logFilePath());
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            // The replaced stations are deleted, and logged, when the target closes.
            EXPECT_TRUE(log.readAll().contains("3 station(s)={"));
            const QStringList history = coll()->historyStrings(numbers.first());
            ASSERT_FALSE(history.isEmpty());
            EXPECT_TRUE(history.last().contains("IMPORT (ADD)\tsource: " + files.filePath("again.txt")));
        }
        removeCast();
    }
}

// No confirmation is set, so the question is closed without an answer. The new station was already
// written by then and stays, which makes 3 + 1 = 4, and the second file is not reached.
TEST_F(ImportRun, ClosedQuestionEndsTheRunKeepingWhatWasWritten)
{
    openCollectionOf(stationsOf("AR07", 3));
    interactive(true);
    std::vector<ScriptStation> stations = stationsOf("M45", 1, 40.0);
    const std::vector<ScriptStation> known = stationsOf("AR07", 2);
    // The new station has to come before the known ones, because the question that ends the run
    // comes up at the first match.
    stations.insert(stations.end(), known.begin(), known.end());
    const QString first = userFile("first.txt", scriptOf(stations));
    const QString second = userFile("second.txt", scriptOf(stationsOf("M46", 2, 50.0)));
    importer()->importData(QStringList {first, second});
    EXPECT_EQ(count("DlgConfirmation"), 1);
    ASSERT_TRUE(win.manager.isCollectionOpen());
    EXPECT_EQ(coll()->stationCount(), 4);
    QFile log(coll()->logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("1 station(s) imported from " + first));
    EXPECT_FALSE(text.contains(second));
}

TEST_F(ImportRun, MergeAndUpdateWorkOnMatchedSamples)
{
    struct Case
    {
        RImporter::ImportMode mode;
        // The first pair describes the station in the collection, the second pair the imported
        // one.
        std::vector<double> oldPrimary, oldTemperature, primary, temperature;
        // The primary values first, then the temperatures. In the last case 10.5 goes to the
        // sample at 10 and 11.5 to the one at 11, so the temperatures become 9 and 8, and the 3 at
        // 12 stays.
        QString expected; // the data of the station after the import
    } cases[] = {
        // 5.0 at 10.5 dbar merges into the missing value at 10 (tolerance 2), flag imported.
        {RImporter::MERGE, {10.0, 20.0}, {miss, 3.0}, {10.5}, {5.0}, " 10/1 20/1 5/1 3/1"},
        // 3 away from every sample: a new sample at 23 gets the imported values.
        {RImporter::UPDATE, {10.0, 20.0}, {miss, 3.0}, {23.0}, {7.0}, " 10/1 20/1 23/1 /1 3/1 7/1"},
        // No imported primary value: the existing station stays as it was.
        {RImporter::MERGE, {10.0, 20.0}, {miss, 3.0}, {miss, miss}, {1.0, 2.0}, " 10/1 20/1 /1 3/1"},
        // Halfway between two samples: the first of them wins.
        {RImporter::UPDATE, {10.0, 11.0, 12.0}, {1.0, 2.0, 3.0}, {10.5, 11.5}, {9.0, 8.0},
         " 10/1 11/1 12/1 9/1 8/1 3/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        win.batch = true;
        ScriptStation existing {"AR07", "1", 10.0, 50.0, 17, c.oldPrimary, c.oldTemperature};
        openCollectionOf({existing});
        interactive(true);
        // A copy, so that the identifiers agree and the import finds the station to work on.
        ScriptStation imported = existing;
        imported.primary = c.primary;
        imported.temperature = c.temperature;
        importer(c.mode)->importData(userFile("merge.txt", scriptOf({imported})));
        ASSERT_TRUE(win.manager.isCollectionOpen());
        const QStringList texts = stationTexts(coll());
        ASSERT_EQ(texts.size(), 1);
        // Only the end is compared, since the line starts with the name, position and number of
        // the station, which are not the subject here.
        EXPECT_TRUE(texts.first().endsWith(c.expected)) << texts.first().toStdString();
        removeCast();
    }
}

// With matching off no station is found, and merging has nothing to work on. Each of the 3
// stations brings a warning, and the collection keeps its contents.
TEST_F(ImportRun, MergeWithoutMatchingWritesNothing)
{
    openCollectionOf(stationsOf("AR07", 3));
    const QStringList before = stationTexts(coll());
    interactive(false);
    importer(RImporter::MERGE)->importData(userFile("merge.txt", scriptOf(stationsOf("AR07", 3))));
    EXPECT_EQ(count("Station not found!"), 3);
    ASSERT_TRUE(win.manager.isCollectionOpen());
    EXPECT_EQ(stationTexts(coll()), before);

    // "No" ends the warnings of the file.
    win.asked.clear();
    win.yesNoAnswers = {QMessageBox::No};
    importer(RImporter::MERGE)->importData(userFile("merge2.txt", scriptOf(stationsOf("AR07", 3))));
    EXPECT_EQ(count("Station not found!"), 1);
    EXPECT_EQ(stationTexts(coll()), before);
}

// Drives the matching by hand, without importData: the environment has to be open before matching
// starts, and it is closed again at the end. The search result is kept as long as the identifying
// values do not change.
TEST_F(ImportRun, RepeatedIdentifiersUseOneFinderResult)
{
    matchingtest::MatchingCollection c(true);
    ASSERT_TRUE(c.opened);
    ScriptedImporter run(&win, 127);
    ASSERT_TRUE(run.openImportEnvironment(c.coll.get()));
    ASSERT_TRUE(run.startStationMatching(true));
    RImportStation* station = run.importStation();
    const QELCollectionInfo* info = station->collectionInfo();
    const int cdi = info->metaVars().indexOf(QELVariable::METALOCALCDIID);
    const int edmo = info->metaVars().indexOf(QELVariable::METAEDMOCODE);
    ASSERT_GE(cdi, 0);
    ASSERT_GE(edmo, 0);
    // The second step repeats the values of the first and gets the same id without a new search.
    // In the last step only the second value differs, which is enough for a new search, and it
    // finds nothing (-1).
    struct Step
    {
        const char* cdi;
        const char* edmo;
        int id;
        bool fresh;
    } steps[] = {{"A1", "486", 0, true}, {"A1", "486", 0, false}, {"A2", "486", 1, true}, {"A1", "487", -1, true}};
    for (const Step& s : steps) {
        station->setMetaValue(cdi, s.cdi, '0', nullptr);
        station->setMetaValue(edmo, s.edmo, '0', nullptr);
        // Preset to the opposite of the expected value, so the check fails if findStationId leaves
        // it untouched.
        bool fresh = !s.fresh;
        EXPECT_EQ(run.findStationId(true, fresh, nullptr), s.id) << s.cdi << s.edmo;
        EXPECT_EQ(fresh, s.fresh) << s.cdi << s.edmo;
    }
    run.closeImportEnvironment(true, true);
}

TEST_F(ImportRun, AbortKeepsWhatWasWritten)
{
    // The abort comes after 2 stations. Adding leaves 4 + 2 = 6 stations, while merging changes 2
    // of the 4 and keeps the count.
    struct Case
    {
        RImporter::ImportMode mode;
        int stationsAfter;
    } cases[] = {{RImporter::ADD, 6}, {RImporter::MERGE, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        win.batch = true;
        // Still set from the case before, where it would stop the preparing import too.
        win.abortArmed = false;
        const QString path = openCollectionOf(stationsOf("AR07", 4));
        const QStringList before = stationTexts(coll());
        interactive(c.mode == RImporter::MERGE);
        std::vector<ScriptStation> stations = c.mode == RImporter::ADD ? stationsOf("M45", 6, 40.0) : stationsOf("AR07", 4);
        for (ScriptStation& s : stations)
            s.temperature = {9.0, 8.0};
        Script script = scriptOf(stations);
        script.byteSize = 1000000;
        auto run = importer(c.mode);
        // Called with the number of stations delivered so far. The abort is armed in the middle of
        // the file, with stations still to come.
        run->delivered = [this](int n) {
            if (n == 2)
                win.abortArmed = true;
        };
        run->importData(userFile("abort.txt", script));
        // Closed and opened again, so the checks see what is on disk and not what the run held in
        // memory.
        win.manager.closeCollection(true, true);
        ASSERT_TRUE(win.manager.openCollection(path, QString(), QEL::ReadOnly));
        EXPECT_EQ(coll()->stationCount(), c.stationsAfter);
        const QStringList after = stationTexts(coll());
        EXPECT_TRUE(unique(accessionNumbers(coll())));
        if (c.mode == RImporter::MERGE) {
            // Stations 3 and 4 untouched, stations 1 and 2 merged (means) and moved to the end.
            EXPECT_EQ(after.mid(0, 2), before.mid(2, 2));
            for (const QString& t : after.mid(2))
                EXPECT_TRUE(t.endsWith(" 10/1 20/1 6.5/1 5.5/1")) << t.toStdString();
        } else {
            EXPECT_EQ(after.mid(0, 4), before);
        }
        QFile log(coll()->logFilePath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString verb = c.mode == RImporter::ADD ? "imported" : "merged";
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("2 station(s) " + verb + " from " + files.filePath("abort.txt")));
        removeCast();
    }
}

// Opens and closes the import environment directly, because importData would have removed the tab
// before it could be looked at.
TEST_F(ImportRun, ViewIsRegisteredWhileTheTargetIsOpen)
{
    openCollectionOf(stationsOf("AR07", 1));
    ScriptedImporter run(&win, 129);
    // Remembered before the environment opens, to show that the current view is the same one
    // afterwards.
    RView* shown = win.manager.currentView();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(run.openImportEnvironment(coll()));
    EXPECT_TRUE(win.manager.viewNames().contains(RImporter::importViewTabName));
    ASSERT_TRUE(run.importView());
    run.closeImportEnvironment(true, true);
    EXPECT_FALSE(win.manager.viewNames().contains(RImporter::importViewTabName));
    // The import tab is no view: the shown view stays current.
    EXPECT_EQ(win.manager.currentView(), shown);
    EXPECT_FALSE(run.importView());
}

// Run by the test below in a second process: holds the collection read-write until a line
// arrives on standard input.
TEST(ImportRunChildProcess, HoldCollection)
{
    const QString path = qEnvironmentVariable("QUELARA_IMPORT_HOLD");
    // An ordinary run of the test program does not set the variable, and the test is skipped.
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second process of the two-process test";
    RCollection held(path);
    const QEL::Status status = held.open(QEL::ReadWrite);
    std::printf("HELD %d\n", int(status));
    // Standard output is a pipe here and is buffered. Without the flush the parent would wait for
    // a line that is still in this process.
    std::fflush(stdout);
    std::string line;
    // Blocks until the parent sends a line or closes the channel, so this process also ends when
    // the parent goes away.
    std::getline(std::cin, line);
    held.close();
}

TEST_F(ImportRun, CollectionHeldByAnotherRunGetsNothing)
{
    const QString path = openCollectionOf(stationsOf("AR07", 2));
    // Has to be closed first, or this process would hold the collection itself and the child could
    // not get it for writing.
    win.manager.closeCollection(true, true);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELARA_IMPORT_HOLD"), path);
    child.setProcessEnvironment(env);
    // Only standard error is passed through. Standard output stays readable for the parent, which
    // waits for the HELD line on it.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same test program again, limited by the filter to the holding test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ImportRunChildProcess.*")});
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Ends on the HELD line, after 30 seconds or when the child has stopped. The output is
    // collected over the rounds because the line can arrive in pieces.
    while (!out.contains("HELD 0\n") && timer.elapsed() < 30000 && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(100);
        out += child.readAll();
    }
    ASSERT_TRUE(out.contains("HELD 0\n")) << out.constData();

    ASSERT_TRUE(win.manager.openCollection(path, QString(), QEL::ReadWrite));
    // Opening succeeds although writing was requested, but only with read access. The import has
    // to notice this and refuse.
    EXPECT_EQ(coll()->currentAccessMode(), QEL::ReadOnly);
    auto run = importer();
    run->importData(userFile("more.txt", scriptOf(stationsOf("M45", 3, 40.0))));
    // The holder named is the user and host of this test, since the child runs under the same
    // account on the same machine.
    EXPECT_TRUE(run->messageList()->lines.contains("ERROR:\tCollection " + coll()->pathName() + " is in use by "
                                                   + userName() + "@" + hostName() + ". No data imported."))
        << run->messageList()->lines.join('\n').toStdString();
    // The line lets the child close the collection and finish. It has to be gone before the
    // collection is opened again below.
    child.write("\n");
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(30000));

    win.manager.closeCollection(true, true);
    ASSERT_TRUE(win.manager.openCollection(path, QString(), QEL::ReadOnly));
    EXPECT_EQ(coll()->stationCount(), 2);
}

// The lines of a text file as the logs write them.
QStringList fileLines(const QString& path)
{
    // A file that cannot be opened gives one line with its path, so a comparison fails with a
    // readable reason. The text after the last newline counts as a line too, and it is empty when
    // the file ends with a newline.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("missing ") + path};
    return QString::fromUtf8(file.readAll()).split('\n');
}

// Both files belong to one new collection, and the second has no stations. It costs an error and
// is left out of Used, but the collection is kept because of the first file.
TEST_F(ImportRun, ImportLogOfTwoUserFilesAndTheCollectionLog)
{
    const QString a = userFile("a.txt", scriptOf(stationsOf("AR07", 2)));
    const QString e = userFile("e.txt", scriptOf({}));
    auto run = importer();
    run->importData(QStringList {a, e});
    ASSERT_TRUE(win.manager.isCollectionOpen());
    QStringList expected = {
        "\t-----File Import Start",
        "\t",
        "\t>>Collection:\t" + coll()->pathName(),
        "\t",
        "\tVariables:",
        "\t\t1: Depth [m]\t",
        "\t\t2: Temperature [degC]\t",
        "\t",
        "\tADD file: " + a + "\n\t2 station(s) processed successfully; 0 station(s) failed.",
        "\t",
        "ERROR:\tNo data extractable from file " + e + ".",
        "\tADD file: " + e + "\n\t0 station(s) processed successfully; 0 station(s) failed.",
        "\t",
        "\t",
        "\t-----File Import End",
        "\t",
        "\t",
        "\tIMPORT FILE SUMMARY: Total=2\tUsed=1\tErrors=1\tWarnings=0",
    };
    // Joined to one text so that the whole log is compared, with nothing before or after. The
    // added newline is the one that ends the last line.
    EXPECT_EQ(fileLines(run->importLogFilePath()).join('\n').toStdString(), (expected.join('\n') + '\n').toStdString());
    EXPECT_EQ(run->importLogFilePath(), coll()->miscDir() + "import_log_" + run->timeStamp() + ".txt");

    // Only the user file that gave stations has its line in the collection log.
    QFile log(coll()->logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("2 station(s) imported from " + a + " (signature of a.txt)")) << text.toStdString();
    EXPECT_FALSE(text.contains(e));
}

TEST_F(ImportRun, SummaryLinesByModeAndTheSeaDataNetCount)
{
    const struct
    {
        RImporter::ImportMode mode;
        QString name;
    } modes[] = {{RImporter::ADD, "ADD"}, {RImporter::MERGE, "MERGE"}, {RImporter::UPDATE, "UPDATE"}};
    for (const auto& m : modes) {
        ScriptedImporter run(&win, 129);
        run.setImportMode(m.mode);
        // The reader delivers nothing, so both counts stay 0 and only the mode differs between the
        // lines.
        ScriptedReader reader(&run, "/d/u.txt", Script(), {});
        run.registerImportFile(&reader, 3);
        EXPECT_EQ(run.currUserFileSummaryLogMessage(),
                  m.name + " file: /d/u.txt\n\t0 station(s) processed successfully; 0 station(s) failed.");
    }

    const struct
    {
        int action;
        QString summary;
    } summaries[] = {
        {129, "IMPORT FILE SUMMARY: Total=0\tUsed=0\tErrors=2\tWarnings=1"},
        {127, "IMPORT FILE SUMMARY: Total=0\tUsed=0\tErrors=2\tWarnings=1\tNo CDI Metadata=2"},
    };
    for (const auto& s : summaries) {
        RImporter run(&win, s.action);
        // The phrase "No CDI metadata found" is counted in errors and warnings alike and without
        // regard to case. The third message lacks "found", which makes 2 of 3. Only action 127
        // shows this number.
        run.messageList()->appendErrorMsg("[A1] No CDI metadata found");
        run.messageList()->appendWarningMsg("[A2] no cdi METADATA FOUND.");
        run.messageList()->appendErrorMsg("[A3] No CDI metadata");
        EXPECT_EQ(run.importSummary(), s.summary);
    }
}

TEST_F(ImportRun, HistoryLineNamesAnExtractedFile)
{
    // The name of the extracted file is added only when its path runs through an "unzip_" folder,
    // in lower case. The history then tells which file of the archive a station came from.
    const struct
    {
        QString importPath;
        QString tail;
    } cases[] = {
        {QString(), ""},
        {"/tmp/qel_import/unzip_1/x.txt", " file: x.txt"},
        {"/tmp/qel_import/UNZIP_1/x.txt", ""},
    };
    for (const auto& c : cases) {
        ScriptedImporter run(&win, 129, "tester");
        run.setImportMode(RImporter::UPDATE);
        RFileReader reader(&run, "/d/u.zip", c.importPath);
        run.registerImportFile(&reader, 3);
        // The reader has to be current before the message is updated, because the source field is
        // made from it.
        run.setCurrentFileReader(&reader);
        run.updateHistoryMessage();
        const QStringList fields = run.historyMessage().split('\t');
        // Four fields separated by tabs: time, user and host, action, source. Fatal because the
        // fields are indexed below.
        ASSERT_EQ(fields.size(), 4) << run.historyMessage().toStdString();
        EXPECT_TRUE(QDateTime::fromString(fields[0], Qt::ISODate).isValid()) << fields[0].toStdString();
        EXPECT_EQ(fields[1], "tester@" + hostName());
        EXPECT_EQ(fields[2], "IMPORT (UPDATE)");
        EXPECT_EQ(fields[3], "source: /d/u.zip (" + reader.fileSignature() + ")" + c.tail);
    }
}

TEST_F(ImportRun, ResultDialogTexts)
{
    struct Case
    {
        RImporter::ImportMode mode;
        // One entry for each user file, giving its number of stations. Two files are listed by
        // path, eleven only by their number, and a file with 0 stations adds the line about
        // problems.
        std::vector<int> stationsPerFile;
        QString expectedTail; // after "Collection:\t<path>\n\n" or the whole text when it has no collection part
        // Undo is offered only when the run wrote something. The merge that finds no station has
        // nothing to take back.
        bool undo;
    };
    const QString cast = files.filePath("cast");
    const Case cases[] = {
        {RImporter::ADD, {1}, "1 station imported from\n\t" + files.filePath("f1.txt") + "\n", true},
        {RImporter::ADD, {1, 2},
         "3 stations imported from\n\t" + files.filePath("f1.txt") + "\n\t" + files.filePath("f2.txt") + "\n", true},
        {RImporter::ADD, std::vector<int>(11, 1), "11 stations imported from\n 11 files.\n", true},
        {RImporter::ADD, {2, 0},
         "2 stations imported from\n\t" + files.filePath("f1.txt") + "\n\n\nProblems were encountered during import.",
         true},
        // Each station left out is named with the reason.
        {RImporter::MERGE, {2},
         "No stations were merged!\n\nProblems were encountered during import.\n\n2 station(s) not merged:\n\tM0 1 "
         "(C): not in the collection\n\tM0 2 (C): not in the collection",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedTail.toStdString());
        win.batch = true;
        openCollectionOf(stationsOf("AR07", 1));
        interactive(false);
        QStringList paths;
        double lon = 30.0;
        // Each file gets its own name and lies 5 degrees further on, so its stations differ from
        // those of the other files.
        for (size_t i = 0; i < c.stationsPerFile.size(); ++i) {
            paths << userFile(QStringLiteral("f%1.txt").arg(i + 1),
                              scriptOf(stationsOf(QStringLiteral("M%1").arg(i), c.stationsPerFile[i], lon)));
            lon += 5.0;
        }
        win.boxes.clear();
        win.undoOffered.clear();
        importer(c.mode)->importData(paths);
        ASSERT_EQ(win.boxes.size(), 1);
        const QString head = "Collection:\t" + shortPath(coll()->pathName(), 90, false) + "\n\n";
        // Without a written station the box leaves out the part about the collection and is
        // compared as a whole.
        if (c.expectedTail.startsWith("No stations"))
            EXPECT_EQ(win.boxes.first(), c.expectedTail);
        else
            EXPECT_EQ(win.boxes.first(), head + c.expectedTail);
        EXPECT_EQ(win.undoOffered, QList<bool>({c.undo}));
        removeCast();
    }
}

TEST_F(ImportRun, ResultDialogSaysWhenTheImportLogCannotBeWritten)
{
    openCollectionOf(stationsOf("AR07", 1));
    interactive(false);
    auto run = importer();
    // A folder standing where the log file goes (the first import may have written it within the same second).
    const QString logPath = coll()->miscDir() + "import_log_" + run->timeStamp() + ".txt";
    QFile::remove(logPath);
    ASSERT_TRUE(QDir().mkpath(logPath)) << logPath.toStdString();
    run->importData(userFile("one.txt", scriptOf(stationsOf("M45", 1, 30.0))));
    ASSERT_EQ(win.boxes.size(), 1);
    // The unwritable log does not stop the import. The box reports the station as usual and adds
    // the sentence about the log at the end.
    EXPECT_TRUE(win.boxes.first().endsWith("from\n\t" + files.filePath("one.txt")
                                           + "\n\n\nThe import log could not be written: " + logPath + "."))
        << win.boxes.first().toStdString();
}

// With two new collections the run opens neither, so the box lists the paths for the user to open
// later.
TEST_F(ImportRun, SummaryBoxListsTheNewCollections)
{
    win.batch = false;
    const QString depth = userFile("d.txt", scriptOf(stationsOf("AR07", 2)));
    const QString pressure = userFile("p.txt", scriptOf(stationsOf("M45", 1), "Pressure", "dbar"));
    auto run = importer();
    run->importData(QStringList {depth, pressure});
    ASSERT_EQ(run->targetCollectionPaths().size(), 2);
    EXPECT_EQ(win.boxTitles, QStringList({"Import Summary"}));
    EXPECT_EQ(win.boxes, QStringList({"QEL has created the following collection(s):\n\n\t"
                                      + run->targetCollectionPaths().join("\n\t")
                                      + "\n\n\nYou can open any one of these collections via 'File > Recent Files'."}));
    EXPECT_TRUE(run->targetCollectionPaths().first().endsWith("_(1).qel"));

    win.boxes.clear();
    win.boxTitles.clear();
    auto none = importer();
    // Here too the two files belong to different collections. Neither gives a station, so no path
    // is listed and each file is named with its reason.
    none->importData(QStringList {userFile("d0.txt", scriptOf({})), userFile("p0.txt", scriptOf({}, "Pressure", "dbar"))});
    EXPECT_EQ(win.boxes, QStringList({"No collections were created and no station data could be imported!\n\n2 file(s) "
                                      "gave no station:\n\t"
                                      + files.filePath("d0.txt") + ": No data extractable from it.\n\t"
                                      + files.filePath("p0.txt") + ": No data extractable from it."}));
}

TEST_F(ImportRun, UndoneAddLeavesTheCollectionAsItWasForGood)
{
    const QString path = openCollectionOf(stationsOf("AR07", 200, -100.0));
    const QStringList before = stationTexts(coll());
    const QList<uint32_t> oldNumbers = accessionNumbers(coll());
    // Marks the end of the numbers in use, so that those given out by the undone run can be told
    // apart below.
    const uint32_t highest = *std::max_element(oldNumbers.begin(), oldNumbers.end());
    QMap<uint32_t, QStringList> oldHistories;
    for (uint32_t n : oldNumbers)
        oldHistories[n] = coll()->historyStrings(n);

    // 10 of the 50 stations replace stations already there, 40 are new.
    interactive(true);
    win.confirmations = {DlgConfirmation::YesToAll};
    // The same name and starting position as the collection's own stations, so these 10 match its
    // first ones.
    std::vector<ScriptStation> stations = stationsOf("AR07", 10, -100.0);
    const std::vector<ScriptStation> fresh = stationsOf("M45", 40, -170.0);
    stations.insert(stations.end(), fresh.begin(), fresh.end());
    for (ScriptStation& s : stations)
        s.temperature = {9.0, 8.0};
    win.chooseUndo = true;
    importer()->importData(userFile("undone.txt", scriptOf(stations)));
    // Turned off again once the undo was taken, which proves that the dialog was reached.
    EXPECT_FALSE(win.chooseUndo);
    ASSERT_TRUE(win.manager.isCollectionOpen());
    EXPECT_EQ(coll()->stationCount(), 200);

    // Replaced stations are deleted when the collection closes. Only closing and opening again
    // shows that the undo also stopped this and lasts on disk.
    win.manager.closeCollection(true, true);
    ASSERT_TRUE(win.manager.openCollection(path, QString(), QEL::ReadWrite));
    EXPECT_EQ(coll()->stationCount(), 200);
    EXPECT_EQ(stationTexts(coll()), before);
    for (uint32_t n : oldNumbers)
        EXPECT_EQ(coll()->historyStrings(n), oldHistories[n]) << n;
    // The 40 new stations took the numbers highest + 1 to highest + 40, while the 10 replacing
    // ones used old numbers. No history may be left under the new ones.
    for (uint32_t n = highest + 1; n <= highest + 40; ++n)
        EXPECT_TRUE(coll()->historyStrings(n).isEmpty()) << n;
    QFile log(coll()->logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(log.readAll()).contains("undone.txt"));

    // The numbers the undone run gave are never given again.
    interactive(false);
    importer()->importData(userFile("next.txt", scriptOf(stationsOf("M46", 3, 100.0))));
    ASSERT_EQ(coll()->stationCount(), 203);
    const QList<uint32_t> numbers = accessionNumbers(coll());
    // Imported stations are appended, so the new ones have the ids 200 to 202. Their numbers start
    // above those of the undone run, which are gone for good.
    for (int id = 200; id < 203; ++id)
        EXPECT_GT(numbers[id], highest + 40) << id;
}
