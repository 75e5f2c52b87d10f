/*
 * Checks the changing of quality flags in a stored collection, for one variable's values and for
 * whole samples and stations. assignQF() asks for the flag and condition in a dialog, while the
 * core() helper hands them directly to assignQFCore(); both return the number of values set. The
 * tests then read back the stored flags and the edit records, which name each value with its old
 * flag. Others cover the progress steps, the access lock, failing writes and the reloading of
 * windows that depend on the flags. The scope number selects the values, and some scopes need
 * makeCurrent() first.
 */
#include "FlagTestCollection.h"

#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "util/FileFaults.h"
#include "util/RConfig.h"
#include "util/RProgress.h"

#include <QDateTime>
#include <QBitArray>
#include <QFile>

#include <cstring>

namespace {

// Variable IDs in the fixture's collection.
constexpr int temperature = 1;
constexpr int salinity = 2;

class QualityFlagAssignment : public FlagTestBase
{
protected:
    // Flags are given as characters and turned into indexes of the variable's scheme, which is
    // what assignQFCore() takes. With condition 0 the compare flag plays no part.
    int core(int scope, char flag, int condition = 0, char compare = '0', int* unwritten = nullptr)
    {
        return window.manager.assignQFCore(temperature, scope, flagIndex(temperature, flag), condition,
                                           flagIndex(temperature, compare), QString(), unwritten);
    }
    // Sets the stored Temperature flags of a station.
    void setFlags(int id, const QByteArray& flags)
    {
        // A station object of its own does the work, so the collection's shared work station is
        // not disturbed. A failing ASSERT leaves only this helper, not the calling test.
        RStation st(coll, 100);
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        // Only the first flags.size() flags are replaced, and the text must not be longer than the
        // station has samples.
        memcpy(st.qfData(coll->dataVar(temperature)), flags.constData(), size_t(flags.size()));
        ASSERT_EQ(st.writeData(id, false, false), QEL::NoErr);
    }
    // Builds the record entries of samples whose depth is ten times their number and whose old
    // flag is "0": items(1, 3) gives "10:0 20:0 30:0".
    static QString items(int from, int to)
    {
        QStringList list;
        for (int s = from; s <= to; ++s)
            list << QStringLiteral("%1:0").arg(10 * s);
        return list.join(' ');
    }
};

TEST_F(QualityFlagAssignment, RecordsOfTwentyValuesNamedByThePrimaryValueOrTheSampleNumber)
{
    open();
    // A record takes at most twenty values, so the 45 of station 0 are split into 20, 20 and 5. A
    // value without a depth is named by its sample number, as "#3" in station 1. Where no sample
    // has a depth, as in station 2, the whole record refers to the sample ID instead.
    const QString head = QStringLiteral("Temperature [degC] @ Depth [m] = {");
    struct
    {
        int station;
        int changed;
        QStringList records;
    } cases[] = {
        {0, 45, {head + items(1, 20) + "} -> 4", head + items(21, 40) + "} -> 4", head + items(41, 45) + "} -> 4"}},
        {3, 3, {"Temperature [degC] @ Depth [m] = {10:0 20:0 30:0} -> 4"}},
        {1, 3, {"Temperature [degC] @ Depth [m] = {10:0 20:0 #3:0} -> 4"}},
        {2, 3, {"Temperature [degC] @ Sample ID = {#1:0 #2:0 #3:0} -> 4"}},
    };
    for (const auto& c : cases) {
        // Scope 433 works on the current station, so each case has to select its station first.
        makeCurrent(c.station, 0);
        EXPECT_EQ(core(433, '4'), c.changed) << c.station;
        EXPECT_EQ(editRecords(c.station), c.records) << c.station;
        EXPECT_EQ(storedFlags(c.station, temperature), QByteArray(c.changed, '4')) << c.station;
        // The shared work station shows what was written.
        EXPECT_EQ(coll->station()->qfData(coll->dataVar(temperature))[0], '4') << c.station;
    }
    // A station that was never current and another variable of a changed station keep their flags.
    EXPECT_EQ(storedFlags(4, temperature), "000");
    EXPECT_EQ(storedFlags(3, salinity), "000");
}

// Stations follow each other with the levels of the one before but other flags, or with other levels or none: each
// gets the records of its own levels and old flags.
TEST_F(QualityFlagAssignment, EveryStationOfTheCollectionGetsTheRecordsOfItsOwnFlags)
{
    open();
    for (const auto& f : {std::make_pair(5, "041"), std::make_pair(6, "041"), std::make_pair(8, "410")})
        setFlags(f.first, f.second);
    // Every value counts, including those that had flag "4" before: 45 in station 0 and 3 in each
    // of the other 1199.
    EXPECT_EQ(core(435, '4'), 45 + 3 * 1199);
    // Written directly to the stations, so these changes leave no edit records. Station 7 now has
    // the flags that 5 and 6 have, and station 8 has lost those of the first run.
    for (const auto& f : {std::make_pair(4, "000"), std::make_pair(5, "041"), std::make_pair(6, "041"),
                          std::make_pair(7, "041"), std::make_pair(8, "000"), std::make_pair(9, "000")})
        setFlags(f.first, f.second);
    // Not equal to "0".
    EXPECT_EQ(core(435, '8', 2, '0'), 45 + 3 * 3 + 2 * 3 + 3 * 1190);

    const QString depth = QStringLiteral("Temperature [degC] @ Depth [m] = {");
    const QString ids = QStringLiteral("Temperature [degC] @ Sample ID = {");
    // Each record shows the flags found at the time of its run. Station 5 had "041" before both
    // runs, so its second record lists only the samples at 20 and 30; station 4 had nothing to
    // change in the second run and has one record.
    struct
    {
        int station;
        QByteArray flags;
        QStringList records;
    } cases[] = {
        {1, "888", {depth + "10:0 20:0 #3:0} -> 4", depth + "10:4 20:4 #3:4} -> 8"}},
        {2, "888", {ids + "#1:0 #2:0 #3:0} -> 4", ids + "#1:4 #2:4 #3:4} -> 8"}},
        {3, "888", {depth + "10:0 20:0 30:0} -> 4", depth + "10:4 20:4 30:4} -> 8"}},
        {4, "000", {depth + "10:0 20:0 30:0} -> 4"}},
        {5, "088", {depth + "10:0 20:4 30:1} -> 4", depth + "20:4 30:1} -> 8"}},
        {6, "088", {depth + "10:0 20:4 30:1} -> 4", depth + "20:4 30:1} -> 8"}},
        {7, "088", {depth + "10:0 20:0 30:0} -> 4", depth + "20:4 30:1} -> 8"}},
        {8, "000", {depth + "10:4 20:1 30:0} -> 4"}},
        {9, "000", {depth + "10:0 20:0 30:0} -> 4"}},
        {10, "888", {depth + "10:0 20:0 30:0} -> 4", depth + "10:4 20:4 30:4} -> 8"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storedFlags(c.station, temperature), c.flags) << c.station;
        EXPECT_EQ(editRecords(c.station), c.records) << c.station;
    }
}

TEST_F(QualityFlagAssignment, ConditionsSelectTheOldFlags)
{
    open();
    setFlags(3, "041");
    makeCurrent(3, 1);
    // The current sample's flag is "4": equal to "0" holds for no value.
    window.answerFlag(flagIndex(temperature, '8'), 1, flagIndex(temperature, '0'));
    EXPECT_EQ(window.manager.assignQF(temperature, 432), 0);
    // With a current sample in scope, the dialog starts from that sample's own flag, here "4".
    EXPECT_EQ(window.flagDialogs,
              QStringList {QStringLiteral("Temperature [degC] | %1 | 1 | 0").arg(flagIndex(temperature, '4'))});
    EXPECT_EQ(storedFlags(3, temperature), "041");
    EXPECT_TRUE(editRecords(3).isEmpty());
    // Nothing was changed, so there is no reload and no question either.
    EXPECT_EQ(window.reloads, 0);
    EXPECT_TRUE(window.questions.isEmpty());

    // Not equal to "0": the two others change, and the view follows.
    EXPECT_EQ(core(433, '8', 2, '0'), 2);
    EXPECT_EQ(storedFlags(3, temperature), "088");
    // The record lists only the values that met the condition; the sample at 10 is not named.
    EXPECT_EQ(editRecords(3), QStringList {"Temperature [degC] @ Depth [m] = {20:4 30:1} -> 8"});
    // Equal to "8", the current sample only.
    EXPECT_EQ(core(432, '4', 1, '8'), 1);
    // The third sample also has an "8" but is not the current one, so it stays.
    EXPECT_EQ(storedFlags(3, temperature), "048");

    // A rejected dialog changes nothing; so does a variable without flags in the station.
    window.flagAnswer = nullptr;
    EXPECT_EQ(window.manager.assignQF(temperature, 433), 0);
    EXPECT_EQ(window.manager.assignQF(7, 433), 0);
    // The dialogs counted are the first one and the rejected one. The variable without flags
    // returned 0 before a dialog was shown.
    EXPECT_EQ(window.flagDialogs.size(), 2);
}

TEST_F(QualityFlagAssignment, ValidStationsOrTheWholeCollectionWithProgress)
{
    open();
    makeCurrent(3, 0);
    window.answerFlag(flagIndex(temperature, '8'));
    // The valid stations are station 0 with 45 values and 13 others with three each, 84 values in
    // all.
    EXPECT_EQ(window.manager.assignQF(temperature, 434), 45 + 3 * 3 + 10 * 3);
    EXPECT_EQ(window.questions,
              QStringList {QStringLiteral("Change Quality Flags | Really want to change and re-write quality "
                                          "flags? | %1 | 1")
                               .arg(int(RMainWindowServices::Yes))});
    // Over several stations there is no single current flag to start from, and the dialog gets -1.
    EXPECT_EQ(window.flagDialogs, QStringList {"Temperature [degC] | -1 | 1 | 0"});
    EXPECT_EQ(storedFlags(100, temperature), "888");
    EXPECT_EQ(storedFlags(4, temperature), "000");
    EXPECT_EQ(storedFlags(110, temperature), "000");
    // One reload and one dock refresh serve the whole run, however many stations were written.
    EXPECT_EQ(window.reloads, 1);
    EXPECT_EQ(window.dockRefreshes, 1);

    // Every station; the progress steps at stations 0 and 1000.
    std::vector<uint32_t> accession;
    // The edit history is looked up by accession number, so the numbers are fetched before the run
    // for the callback to use.
    for (int id : {999, 1000}) {
        RStation st(coll, 10);
        ASSERT_EQ(st.readMetaData(id), QEL::NoErr);
        accession.push_back(st.accessionNumber());
    }
    QStringList steps;
    window.progress = std::make_unique<RProgress>(RProgress::Callback([&](double percent, RProgress::Task task,
                                                                          int level, bool) {
        // Each step also notes how many history entries stations 999 and 1000 have at that moment,
        // which shows how far the writing has come.
        steps << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(int(task))
                     .arg(level)
                     .arg(percent)
                     .arg(coll->historyStrings(accession[0]).size())
                     .arg(coll->historyStrings(accession[1]).size());
        return false;
    }));
    EXPECT_EQ(core(435, '1'), 45 + 3 * 1199);
    // At 50 percent neither station has its record, at 99 station 999 has it and station 1000 does
    // not, and at 100 both have theirs. The last step reports Done.
    EXPECT_EQ(steps, QStringList({"2 1 0 0 0", "2 1 50 0 0", "2 1 99 1 0", "2 1 100 1 1",
                                  QStringLiteral("%1 0 101 1 1").arg(int(RProgress::Done))}));
    EXPECT_EQ(storedFlags(1199, temperature), "111");
    EXPECT_EQ(storedFlags(4, temperature), "111");
}

TEST_F(QualityFlagAssignment, WindowScopesTakeThePointsWithPositions)
{
    open();
    // Station 0 (valid index 0) with two of three points placed, station 3 (valid index 3) with
    // its third point unplaced on one axis only, and station 100 without points.
    RDataWindow* dw = temperatureWindow({{{0, true}, {1, false}, {2, true}}, {}, {{0, true}, {1, true}, {2, true}}},
                                        {0, 10, 3});
    // The points lie one after the other, three of station 0 and then three of station 3, so index
    // 5 is the last point of station 3. Losing one coordinate is enough to exclude a point.
    dw->dataPointSet.py[5] = RPointSet::noPosition;
    EXPECT_EQ(core(441, '4'), 0);
    // Two placed points in station 0 and two in station 3 make four.
    EXPECT_EQ(core(440, '4'), 4);
    EXPECT_EQ(storedFlags(0, temperature).left(3), "404");
    EXPECT_EQ(storedFlags(3, temperature), "440");
    EXPECT_EQ(storedFlags(100, temperature), "000");
    // The unplaced sample at 20 is missing from the record, just as its flag stayed "0".
    EXPECT_EQ(editRecords(0), QStringList {"Temperature [degC] @ Depth [m] = {10:0 30:0} -> 4"});
}

TEST_F(QualityFlagAssignment, AnotherRunHoldingTheLockStopsEverything)
{
    open();
    makeCurrent(3, 0);
    const QString accessFile = AccessLock(coll->baseDir(), 1).path();
    {
        RConfig config(accessFile, nullptr, "Current Access");
        // Puts the entry of another run into the access file, with time, user and access mode
        // separated by tabs.
        config.setEntry("77", QDateTime::currentDateTime().toString("yyyy-MM-dd'T'HH:mm:ss") + "\tana@ship\tRWL");
        ASSERT_TRUE(config.write());
    }
    // With the lock taken, neither the single station nor the whole collection is touched, and no
    // record is left behind.
    EXPECT_EQ(core(433, '4'), 0);
    EXPECT_EQ(core(435, '4'), 0);
    EXPECT_EQ(storedFlags(3, temperature), "000");
    EXPECT_TRUE(editRecords(3).isEmpty());
    {
        RConfig config(accessFile, nullptr, "Current Access");
        // With the foreign entry gone, the same call goes through.
        config.deleteEntry("77");
        ASSERT_TRUE(config.write());
    }
    // The lock is ours only while the flags are written.
    EXPECT_EQ(core(433, '4'), 3);
    RConfig config(accessFile, nullptr, "Current Access");
    for (const QString& key : config.groupEntryKeys())
        EXPECT_EQ(config.getEntry(key).section('\t', 2, 2), "RW");
}

TEST_F(QualityFlagAssignment, OlderFormatsRecordInTheLog)
{
    open(6, QELCF5);
    makeCurrent(3, 0);
    EXPECT_EQ(core(433, '4'), 3);
    EXPECT_EQ(storedFlags(3, temperature), "444");
    // In this format the record goes to the collection's log file as an EDITFLAGS entry, with the
    // same text as elsewhere.
    QFile log(coll->logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("EDITFLAGS")) << text.toStdString();
    EXPECT_TRUE(text.contains("Temperature [degC] @ Depth [m] = {10:0 20:0 30:0} -> 4")) << text.toStdString();
}

TEST_F(QualityFlagAssignment, AStationThatCannotBeWrittenKeepsItsFlagsAndGetsNoRecord)
{
    open();
    makeCurrent(3, 0);
    window.answerFlag(flagIndex(temperature, '4'));
    int writes = 0;
    // The first station (0, valid index 0) cannot be written; the others can.
    const FileFaultInjection fault([&writes](FileStep step, const QString& path) {
        return step == FileStep::Write && path.endsWith("/data") && writes++ == 0;
    });
    // The 45 values of station 0 are missing from the count of 84, which leaves 39.
    EXPECT_EQ(window.manager.assignQF(temperature, 434), 3 * 3 + 10 * 3);
    EXPECT_EQ(storedFlags(0, temperature), QByteArray(45, '0'));
    // Flags and record go together: if the flags cannot be stored, the history must not claim a
    // change.
    EXPECT_TRUE(editRecords(0).isEmpty());
    EXPECT_EQ(storedFlags(1, temperature), "444");
    EXPECT_EQ(editRecords(1).size(), 1);
    // Failures are counted and reported in one warning, not station by station.
    EXPECT_EQ(window.boxes,
              QStringList {QStringLiteral("Change Quality Flags: Quality flags of 1 station(s) could not be written. (%1)")
                               .arg(int(RMainWindowServices::Warning))});
}

TEST_F(QualityFlagAssignment, BatchModeTakesYesAndSingleFlagsWriteOnlyChanges)
{
    open();
    makeCurrent(3, 0);
    // A command file's run: the flag is given, then no question is shown.
    window.flagAnswer = [this](DlgAssignQF& d) {
        *d.newFlag = flagIndex(temperature, '4');
        *d.condition = 0;
        window.setBatchMode(true);
        return true;
    };
    // The callback switches batch mode on while the dialog is being answered, so the question that
    // would follow is skipped.
    EXPECT_EQ(window.manager.assignQF(temperature, 434), 84);
    // Switched off so that the next call starts outside batch mode too; its dialog switches it on
    // again, hence the second reset further down.
    window.setBatchMode(false);
    // The 84 values set just before are counted again although they already have flag "4".
    EXPECT_EQ(window.manager.assignQF(temperature, 435), 45 + 3 * 1199);
    EXPECT_TRUE(window.questions.isEmpty());
    EXPECT_EQ(storedFlags(1199, temperature), "444");
    window.setBatchMode(false);

    // Samples and stations have flag schemes of their own, so the indexes must come from these and
    // not from the Temperature scheme.
    const QELQualityFlagSet sampleScheme = coll->sampleQfSet();
    const QELQualityFlagSet stationScheme = coll->stationQfSet();
    makeCurrent(3, 1);
    // Clears the dialogs of the bulk assignments, so that the comparison below sees only the next
    // two.
    window.flagDialogs.clear();
    window.answerFlag(sampleScheme.indexOf('4'));
    EXPECT_TRUE(window.manager.assignSampleQF());
    window.answerFlag(stationScheme.indexOf('8'));
    EXPECT_TRUE(window.manager.assignStationQF());
    EXPECT_EQ(window.flagDialogs, QStringList({QStringLiteral("Entire Sample | %1 | 0 | %2")
                                                   .arg(sampleScheme.indexOf('0'))
                                                   .arg(int(sampleScheme.setID())),
                                               QStringLiteral("Entire Station | %1 | 0 | %2")
                                                   .arg(stationScheme.indexOf('0'))
                                                   .arg(int(stationScheme.setID()))}));
    // After the records of the two bulk assignments.
    const QStringList records = editRecords(3);
    // Two records from the bulk assignments, one for the sample flag and one for the station flag.
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[2], "Sample Flag @ Sample ID = {#2:0} -> 4");
    EXPECT_EQ(records[3], "Station Flag  0 -> 8");
    RStation st(coll, 10);
    ASSERT_EQ(st.readData(3), QEL::NoErr);
    // Only the current sample, index 1 and therefore "#2" in the record, has changed.
    EXPECT_EQ(QByteArray(st.sampleQfData(), 3), "040");
    EXPECT_EQ(st.stationQfValue(), '8');

    // The flags they have already: nothing is written.
    window.answerFlag(sampleScheme.indexOf('4'));
    // For single flags the return value says whether anything changed, so setting the same flag
    // again gives false and the history stays at four records.
    EXPECT_FALSE(window.manager.assignSampleQF());
    window.answerFlag(stationScheme.indexOf('8'));
    EXPECT_FALSE(window.manager.assignStationQF());
    EXPECT_EQ(editRecords(3).size(), 4);
    EXPECT_EQ(window.reloads, 2);
}

TEST_F(QualityFlagAssignment, RefreshReloadsWhatDependsOnTheFlags)
{
    open(20);
    // A derived variable that shows Temperature's flags as values, so its data change whenever the
    // flags do.
    const int flagId = appendFlagVariable(temperature);
    ASSERT_GE(flagId, 0);

    const QELSampleFilter byTemperature = accepting(temperature, '0');
    RDataWindow* filtered = view->appendDataWindow(nullptr, RDataWindow::STATION, 10, 2, 10, 2, temperature, false, 0,
                                                   true, -1, false);
    filtered->setSampleFilter(byTemperature);
    RDataWindow* showsFlags = view->appendDataWindow(nullptr, RDataWindow::STATION, 10, 2, 10, 2, flagId, false, 0,
                                                     true, -1, false);
    RDataWindow* plain = view->appendDataWindow(nullptr, RDataWindow::STATION, 10, 2, 10, 2, temperature, false, 0,
                                                true, -1, false);
    RDataWindow* otherVar = view->appendDataWindow(nullptr, RDataWindow::STATION, 10, 2, 10, 2, salinity, false, 0,
                                                   true, -1, false);
    // This window shows Salinity, but its filter looks at Temperature's flags.
    otherVar->setSampleFilter(byTemperature);
    const QList<RDataWindow*> windows {filtered, showsFlags, plain, otherVar};
    // Marks the listed windows as finished and forgets earlier draws, so that what is pending
    // afterwards comes from the next call alone. The reload and refresh counters are not reset and
    // keep adding up.
    const auto settle = [&] {
        for (RDataWindow* w : windows)
            w->setDone(RDataWindow::EndOfSteps);
        window.draws.clear();
    };
    const auto reloading = [&] {
        QList<bool> r;
        for (RDataWindow* w : windows)
            r << w->isToDo(RDataWindow::LoadData);
        return r;
    };

    settle();
    window.manager.respondToQualityFlagChange(temperature);
    // The results follow the order of the list. Reloading takes a window that shows Temperature
    // through a filter on its flags, or shows the flags themselves. The unfiltered window stays,
    // and so does the Salinity window despite its filter.
    EXPECT_EQ(reloading(), QList<bool>({true, true, false, false}));
    // Two windows reload, but the draw is requested once.
    EXPECT_EQ(window.draws, QStringList {"1 0"});
    EXPECT_EQ(window.reloads, 1);
    EXPECT_EQ(window.dockRefreshes, 1);

    // Salinity's flags concern none of them: no redraw, the current station still re-announced.
    settle();
    window.manager.respondToQualityFlagChange(salinity);
    EXPECT_EQ(reloading(), QList<bool>({false, false, false, false}));
    EXPECT_TRUE(window.draws.isEmpty());
    EXPECT_EQ(window.reloads, 2);
    EXPECT_EQ(window.dockRefreshes, 2);

    // Isosurface values filtered by Salinity's quality are cleared; the surface windows reload.
    ASSERT_NE(view->isoVarSet, nullptr);
    view->isoVarSet->setSampleFilter(accepting(salinity, '1'));
    RDataWindow* surface = view->appendDataWindow(nullptr, RDataWindow::SURFACE, 10, 2, 10, 2, 0, false, 1, false,
                                                  -1, false);
    ASSERT_NE(surface, nullptr);
    settle();
    // The surface window is not in the list that settle() goes through, so it has to be marked as
    // finished here.
    surface->setDone(RDataWindow::EndOfSteps);
    window.manager.respondToQualityFlagChange(salinity);
    EXPECT_TRUE(surface->isToDo(RDataWindow::LoadData));
    // The four station windows do not use the isosurface values and are left alone.
    EXPECT_EQ(reloading(), QList<bool>({false, false, false, false}));
    EXPECT_EQ(window.draws, QStringList {"1 0"});
}

} // namespace
