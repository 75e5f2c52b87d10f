/*
 * Checks how the manager answers changes to an open collection: edited station data and meta data,
 * a changed variable set, new sample filters, a count of text values and a comparison of two
 * collections. A test makes the change itself, calls the manager and then reads the effects from
 * the view's station lists, the to-do marks of the windows and the records of the scripted main
 * window. Marks and records pile up over calls, so settle() has to run between two responses that
 * are checked apart. The availability test instead builds small collections on disk and compares
 * the written report line by line.
 */
#include "FlagTestCollection.h"

#include "collection/RCollectionInventory.h"
#include "collops/RStationFilter.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"

#include <QBitArray>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

namespace {

constexpr int temperature = 1;
constexpr int salinity = 2;

// Base of the response tests: a view with seven valid stations, two of them picked, and two data
// windows with nothing left to do. Each test starts from this settled state, so a mark or record
// found later comes from the calls it makes.
class ChangeResponses : public FlagTestBase
{
protected:
    void SetUp() override
    {
        // Twenty stations get the IDs 0 to 19; the first test relies on 19 being the last one.
        open(20);
        // A fatal failure inside open() returns from open() alone, so it is asked for here before
        // view is used.
        ASSERT_FALSE(HasFatalFailure());
        view->mapWin->validStations.clear();
        // The gaps between the IDs let a test tell a shifted ID from an untouched one: when
        // station 3 leaves its place, 5, 9 and 12 have to become 4, 8 and 11, while 0, 1 and 2
        // stay as they are.
        for (int id : {0, 1, 2, 3, 5, 9, 12})
            view->mapWin->validStations.append(id);
        view->mapWin->pickedStations.clear();
        for (int id : {3, 9})
            view->mapWin->pickedStations.append(id, RTextAlign(RTextAlign::LeftTop));
        // These become windows 1 and 2 of the view, so windows[i] is the window with number i + 1
        // in the calls and captions below.
        for (int i = 0; i < 2; ++i)
            windows << view->appendDataWindow(nullptr, RDataWindow::STATION, 10, 2, 10, 2, temperature, false, 0, true,
                                              -1, false);
        settle();
    }
    // Puts the to-do marks and the records back to a finished state without doing the work behind
    // them. What is found after the next response was then caused by that response.
    void settle()
    {
        for (RDataWindow* w : qAsConst(windows))
            w->setDone(RDataWindow::EndOfSteps);
        view->mapWin->setDone(RMapWindow::SelectStations);
        view->mapWin->setDone(RMapWindow::DrawLater);
        window.draws.clear();
        window.reloads = 0;
        window.dockRefreshes = 0;
        window.dockLists.clear();
    }
    // One window without the mark is enough for false, so a response that reaches just some of the
    // windows fails the check.
    bool windowsReload() const
    {
        for (RDataWindow* w : windows)
            if (!w->isToDo(RDataWindow::LoadData))
                return false;
        return true;
    }
    // Taken from the inventory and not from the stations, so a comparison shows whether the
    // inventory still agrees with the data after a response.
    QVector<int> sampleCounts() const
    {
        QVector<int> counts;
        for (int id = 0; id < coll->stationCount(); ++id)
            counts << coll->collectionInventory()->sampleCount(id);
        return counts;
    }
    // The edit of the dispatcher: an unedited copy first, then the work station edited and written.
    void editStation(int id, const std::function<void(RStation&)>& edit)
    {
        // This copy must be read before the write below, because afterwards the collection holds
        // just the edited data. It is a station object of its own, so editing the work station
        // leaves it alone.
        before = std::make_unique<RStation>(coll, 100);
        ASSERT_EQ(before->readData(id), QEL::NoErr);
        RStation* work = coll->station();
        ASSERT_EQ(work->readData(id), QEL::NoErr);
        edit(*work);
        ASSERT_EQ(work->writeData(id, false, false), QEL::NoErr);
    }
    void setColumn(RStation& st, int var, const std::vector<double>& values)
    {
        // Values and flags are handed over with one common count, so the flag array is made as
        // long as the values, with '0' for each of them.
        const QByteArray flags(int(values.size()), '0');
        ASSERT_EQ(st.setRawValues(coll->dataVar(var), int(values.size()), values.data(), flags.constData()),
                  QEL::NoErr);
    }

    QList<RDataWindow*> windows;
    // Owned by the fixture so that it outlives editStation(); the manager gets a plain pointer to
    // it, and the next edit replaces it.
    std::unique_ptr<RStation> before;
};

// Two edits of station 3: new values in the same number of samples leave its ID and the inventory
// counts alone, while added samples give it the last ID and shift the stations behind it down by
// one.
TEST_F(ChangeResponses, ADataEditKeepsOrMovesTheStation)
{
    const QVector<int> counts = sampleCounts();
    editStation(3, [&](RStation& st) { setColumn(st, temperature, {1, 2, 3}); });
    window.manager.respondToDataChange(before.get(), 3, 1);
    EXPECT_EQ(view->mapWin->validStations.stationIds, QVector<int>({0, 1, 2, 3, 5, 9, 12}));
    EXPECT_EQ(view->mapWin->pickedStations.stationIds, QList<int>({3, 9}));
    EXPECT_EQ(sampleCounts(), counts);
    EXPECT_EQ(view->currentStation, 3);
    EXPECT_EQ(view->currentSample, 1);
    EXPECT_TRUE(windowsReload());
    EXPECT_FALSE(view->mapWin->isToDo(RMapWindow::SelectStations));
    EXPECT_EQ(window.draws, QStringList {"1 0"});
    EXPECT_EQ(window.reloads, 1);
    EXPECT_EQ(window.dockRefreshes, 1);
    // Edited station data belong to the collection, so the response must not mark the view as
    // changed.
    EXPECT_FALSE(view->modified);

    // Grown, the station's data go to the end of the collection: it becomes the last one.
    settle();
    editStation(3, [&](RStation& st) {
        for (double depth : {40, 50, 60})
            ASSERT_GE(st.insertSample(depth, '0', false), 0);
    });
    // The ID is taken from the work station after the write, since the write is what gave it a new
    // one; the response needs this new ID, while the copy still stands for the station at its old
    // place.
    const int moved = coll->station()->stationID();
    ASSERT_EQ(moved, 19);
    window.manager.respondToDataChange(before.get(), moved, -1);
    // The moved station keeps its position within the list although 19 is now the largest ID: 3
    // becomes 19 in place, then 5, 9 and 12 read 4, 8 and 11.
    EXPECT_EQ(view->mapWin->validStations.stationIds, QVector<int>({0, 1, 2, 19, 4, 8, 11}));
    EXPECT_EQ(view->mapWin->pickedStations.stationIds, QList<int>({19, 8}));
    // The count at index 3 goes away and the later ones move up; the station comes back at the end
    // with its 3 old and 3 inserted samples, which makes 6.
    QVector<int> expected = counts;
    expected.remove(3);
    expected << 6;
    EXPECT_EQ(sampleCounts(), expected);
    EXPECT_EQ(view->currentStation, 19);
    // The response was given -1 as sample, and the sample chosen by the first response stays
    // current.
    EXPECT_EQ(view->currentSample, 1);
    EXPECT_TRUE(windowsReload());
}

TEST_F(ChangeResponses, AnEmptiedVariableRefiltersOnlyUnderRequiredVariables)
{
    ASSERT_NE(view->stationFilter, nullptr);
    // The same kind of edit runs twice, with salinity first not required and then required. Each
    // pass takes another station, because the edit must turn a variable with data into one
    // without, and station 5 is already emptied in the second pass.
    for (bool required : {false, true}) {
        view->stationFilter->requiredVarIds = required ? QList<int> {salinity} : QList<int> {};
        const int id = required ? 9 : 5;
        editStation(id, [&](RStation& st) { setColumn(st, salinity, {QEL::missDOUBLE, QEL::missDOUBLE, QEL::missDOUBLE}); });
        window.manager.respondToDataChange(before.get(), id, 0);
        EXPECT_EQ(view->mapWin->isToDo(RMapWindow::SelectStations), required);
        EXPECT_TRUE(windowsReload());
        // Without this the second pass and the meta-data part would still see the marks, draws and
        // reloads of the passes before.
        settle();
    }

    // A meta-data edit re-filters in every case.
    view->stationFilter->requiredVarIds.clear();
    before = std::make_unique<RStation>(coll, 100);
    ASSERT_EQ(before->readData(12), QEL::NoErr);
    RStation* work = coll->station();
    ASSERT_EQ(work->readData(12), QEL::NoErr);
    // 10.25 has an exact binary form in single and in double precision, so the comparison with the
    // inventory does not depend on how the latitude is stored.
    ASSERT_EQ(work->setMetaValue(QELVariable::METALATITUDE, 10.25, '0'), QEL::NoErr);
    ASSERT_EQ(work->writeMetaData(12), QEL::NoErr);
    window.manager.respondToMetaDataChange(12, before.get());
    EXPECT_TRUE(view->mapWin->isToDo(RMapWindow::SelectStations));
    EXPECT_TRUE(windowsReload());
    EXPECT_EQ(view->currentStation, 12);
    EXPECT_DOUBLE_EQ(coll->collectionInventory()->latitude(12), 10.25);
    EXPECT_EQ(window.draws, QStringList {"1 0"});
    EXPECT_EQ(window.reloads, 1);
}

// Of two isosurface variables, one rests on a stored variable and one on a derived flag variable.
// Deleting the latter must take just its own isosurface variable along.
TEST_F(ChangeResponses, AChangedVariableSetDropsIsosurfaceVariablesOfVanishedVariables)
{
    const int flagId = appendFlagVariable(temperature);
    RIsoVarSet* isoVars = view->isoVarSet;
    ASSERT_NE(isoVars, nullptr);
    const int kept = isoVars->appendVar(new RIsoVariable(isoVars, temperature, 0, 100.0), QEL::missINT32);
    const int doomed = isoVars->appendVar(new RIsoVariable(isoVars, flagId, 0, 100.0), QEL::missINT32);

    // Both base variables still exist, so this first response has to leave both entries in place.
    window.manager.respondToVarSetChange();
    EXPECT_EQ(window.dockLists, QList<int> {2});
    EXPECT_EQ(window.reloads, 1);

    coll->deleteDerivedVar(flagId);
    window.dockLists.clear();
    window.manager.respondToVarSetChange();
    // The dock list is refreshed twice: first with both entries, then with the one that is left.
    EXPECT_EQ(window.dockLists, QList<int>({2, 1}));
    // The IDs handed out by appendVar() stay valid for the remaining variable; the dropped one is
    // looked up as null.
    EXPECT_NE(isoVars->var(kept), nullptr);
    EXPECT_EQ(isoVars->var(doomed), nullptr);
}

// Goes through the filter commands by number: 52 asks through the dialog, 64 accepts all data and
// 65 rejects outliers. The call returns true just when a filter really changed, and the last undo
// memo tells whose filter that was.
TEST_F(ChangeResponses, SampleFiltersOfWindowsAndOfTheIsosurfaceVariables)
{
    const QELSampleFilter chosen = accepting(temperature, '1');
    // Stands in for the user: each dialog opened from here on is accepted with the same filter, so
    // a second call for the same target changes nothing.
    window.filterAnswer = [&](DlgSampleFilter& d) {
        *d.filter = chosen;
        return true;
    };
    const int memos = view->undoMemos().size();
    EXPECT_TRUE(window.manager.modifySampleFilter(2, 52));
    EXPECT_EQ(window.filterDialogs, QStringList {"Sample Filter - Window 2"});
    EXPECT_EQ(windows[1]->sampleFilter, chosen);
    EXPECT_TRUE(windows[0]->sampleFilter.isEmpty());
    EXPECT_TRUE(windowsReload());
    ASSERT_EQ(view->undoMemos().size(), memos + 1);
    EXPECT_EQ(view->undoMemos().last(), "Edit Sample Filter - Window 2");
    EXPECT_TRUE(view->modified);

    // The isosurface variables' filter for a surface window, and for a number naming no window.
    RDataWindow* surface = view->appendDataWindow(nullptr, RDataWindow::SURFACE, 10, 2, 10, 2, 0, false, 1, false,
                                                  -1, false);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(window.manager.modifySampleFilter(3, 52));
    EXPECT_EQ(*view->isoVarSet->sampleFilter(), chosen);
    EXPECT_TRUE(surface->sampleFilter.isEmpty());
    EXPECT_EQ(view->undoMemos().last(), "Edit Sample Filter - Isosurface Variables");
    EXPECT_EQ(window.filterDialogs.last(), "Sample Filter - Isosurface Variables");
    // Unchanged by the dialog: nothing to record.
    EXPECT_FALSE(window.manager.modifySampleFilter(9, 52));
    EXPECT_EQ(window.filterDialogs.last(), "Sample Filter - Isosurface Variables");

    // Accepting all data on an empty filter changes nothing and refreshes nothing.
    settle();
    const int before64 = view->undoMemos().size();
    EXPECT_FALSE(window.manager.modifySampleFilter(1, 64));
    EXPECT_FALSE(windows[0]->isToDo(RDataWindow::LoadData));
    EXPECT_EQ(view->undoMemos().size(), before64);
    EXPECT_TRUE(window.manager.modifySampleFilter(2, 64));
    EXPECT_TRUE(windows[1]->sampleFilter.isEmpty());
    // A command number the manager does not know is refused with false.
    EXPECT_FALSE(window.manager.modifySampleFilter(1, 99));

    // Rejecting outliers; an overlay's parent takes the overlay's filter.
    QELSampleFilter outliers;
    ASSERT_TRUE(coll->setOutlierQualityFilter(&outliers));
    EXPECT_TRUE(window.manager.modifySampleFilter(1, 65));
    EXPECT_EQ(windows[0]->sampleFilter, outliers);
    EXPECT_FALSE(window.manager.modifySampleFilter(1, 65));

    // Window 1 still has the outlier filter from above. It is emptied first, or the parent's
    // filter would match below without having been taken from the overlay.
    EXPECT_TRUE(window.manager.modifySampleFilter(1, 64));
    auto* overlay = new RDataWindow(windows[0], nullptr, true, 0, 0);
    const int overlayId = view->setDataWin(overlay, 99);
    ASSERT_EQ(view->parentWinID(overlayId), 1);
    EXPECT_TRUE(window.manager.modifySampleFilter(overlayId, 65));
    EXPECT_EQ(overlay->sampleFilter, outliers);
    EXPECT_EQ(windows[0]->sampleFilter, outliers);
    EXPECT_TRUE(windows[1]->sampleFilter.isEmpty());
    EXPECT_EQ(view->undoMemos().last(), QStringLiteral("Edit Sample Filter - Window %1").arg(overlayId));
}

TEST_F(ChangeResponses, TextValuesOfTheValidStationsGoToTheClipboard)
{
    const int stationVar = coll->metaVarID(QELVariable::METASTATION);
    // One label for each of the seven valid stations, in list order: A comes twice, B once and C
    // four times. C is met before B, so the expected text also shows that the values are sorted.
    const char* labels[] = {"A", "C", "B", "C", "A", "C", "C"};
    int k = 0;
    for (int id : view->mapWin->validStations.stationIds) {
        RStation st(coll, 10);
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        ASSERT_EQ(st.setMetaValue(QELVariable::METASTATION, QString(labels[k++]), '0'), QEL::NoErr);
        ASSERT_EQ(st.writeMetaData(id), QEL::NoErr);
    }
    // A station that is not valid does not count.
    QGuiApplication::clipboard()->setText("before");
    window.manager.collectVarStringValues(RVarIdentifier(stationVar, RVarIdentifier::MetaVar));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Station: 3 unique string values found.\n\nValues\tCounts\n\nA\t2\nB\t1\nC\t4\n");
    EXPECT_EQ(window.questions,
              QStringList {QStringLiteral("String Values | Station: 3 unique string values found.\n\nCopy values and "
                                          "counts to the clipboard? | %1 | 1")
                               .arg(int(RMainWindowServices::Yes))});

    // Without values the question still comes; No leaves the clipboard alone.
    view->mapWin->validStations.clear();
    window.yesNoAnswers = {RMainWindowServices::No};
    window.manager.collectVarStringValues(RVarIdentifier(stationVar, RVarIdentifier::MetaVar));
    // Entry 1 is the second question; value() gives an empty string if it was never asked, which
    // fails the check instead of reading past the list.
    EXPECT_TRUE(window.questions.value(1).contains("Station: 0 unique string values found.\n"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().left(9), "Station: ");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("A\t2\n"));
}

class DataAvailability : public ::testing::Test
{
protected:
    // One station of five samples; values[k] gives variable k's number of values.
    QString make(const QString& name, const std::vector<std::pair<const char*, const char*>>& vars,
                 const std::vector<int>& valueCounts)
    {
        const QString p = dir.filePath(name);
        QList<fixture::VarSpec> specs;
        for (const auto& v : vars)
            specs << fixture::VarSpec {v.first, v.second, QELVariable::FLOAT, 1};
        EXPECT_EQ(fixture::createFromSpecs(p, specs, QELCF6), QEL::NoErr);
        RCollection c(p);
        EXPECT_EQ(c.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&c, 10);
        std::vector<std::vector<double>> values;
        // Fills the first n of five samples with 1, 2, 3 and so on and leaves the rest missing.
        // For n = 3 the column is 1, 2, 3, missing, missing; n must not exceed 5, the size of the
        // column.
        for (int n : valueCounts) {
            std::vector<double> column(5, QEL::missDOUBLE);
            for (int s = 0; s < n; ++s)
                column[s] = s + 1;
            values.push_back(column);
        }
        EXPECT_EQ(fixture::appendStation(c, st, "C1", values, 5), QEL::NoErr);
        return p;
    }
    // Each section of the report is set off by two empty lines.
    static QStringList section(const QString& title, const QString& header, const QStringList& lines)
    {
        return QStringList {QString(), QString(), title, header} + lines;
    }

    // The order counts: reportPath is built from dir, and installed points to window, so it is
    // destroyed before window is.
    QTemporaryDir dir;
    FlagTestWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    QString reportPath = dir.filePath("report.csv");
};

TEST_F(DataAvailability, ReportListsCommonVariablesByDifferenceAndTheRestAlphabetically)
{
    // The counts give each section something to show: B differs by 3 - 1 = 2 and A by 5 - 5 = 0, C
    // and E are missing in the other collection, D is missing in this one, and C has no values at
    // all. Variables without units appear without brackets.
    const QString own = make("this.qel", {{"A", "u"}, {"B", "u"}, {"C", "u"}, {"E", ""}}, {5, 3, 0, 2});
    const QString other = make("other.qel", {{"B", "u"}, {"D", ""}, {"A", "u"}}, {1, 4, 5});
    ASSERT_TRUE(window.manager.openCollection(own, QString(), QEL::ReadWrite));

    ASSERT_TRUE(window.manager.compareDataAvailability(other, reportPath));
    const QStringList head {"**Data Availability Comparison Between",
                            "",
                            "THIS:  " + window.manager.collection()->filePath(),
                            "OTHER: " + other,
                            "",
                            "",
                            "**Total Sample Counts",
                            "",
                            "THIS:  5",
                            "OTHER: 5"};
    const QString common = "**Variables in THIS and in OTHER (sorted by differences).";
    const QString onlyThis = "**Variables in THIS but not in OTHER (sorted alphabetically).";
    const QString onlyOther = "**Variables in OTHER but not in THIS (sorted alphabetically).";
    const QString noData = "**Variables in THIS without data (sorted alphabetically).";
    QFile file(reportPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    file.close();
    const QStringList expected = head
        + section(common, ";THIS count;difference to OTHER", {"B [u];3;2", "A [u];5;0"})
        + section(onlyThis, ";THIS count", {"C [u];0", "E;2"}) + section(onlyOther, ";OTHER count", {"D;4"})
        + section(noData, ";THIS count", {"C [u];0"}) + QStringList {"", "", ""};
    EXPECT_EQ(lines, expected);

    // With itself: every variable, difference 0, in reverse order.
    ASSERT_TRUE(window.manager.compareDataAvailability(own, reportPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList self = QString::fromUtf8(file.readAll()).split('\n');
    file.close();
    const QStringList selfExpected
        = section(common, ";THIS count;difference to OTHER", {"E;2;0", "C [u];0;0", "B [u];3;0", "A [u];5;0"})
        + section(onlyThis, ";THIS count", {"none"}) + section(onlyOther, ";OTHER count", {"none"})
        + section(noData, ";THIS count", {"C [u];0"}) + QStringList {"", "", ""};
    // The first ten lines are the head with the file paths and totals, which was checked above.
    EXPECT_EQ(self.mid(10), selfExpected);

    // An other collection that cannot be opened writes nothing; the older report stays.
    EXPECT_FALSE(window.manager.compareDataAvailability(dir.filePath("missing.qel"), reportPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split('\n'), self);
    file.close();
    EXPECT_FALSE(window.manager.compareDataAvailability(other, dir.filePath("no/such/dir/report.csv")));
    const QString fresh = dir.filePath("fresh.csv");
    // The path is new, so the missing file shows that the other collection is opened before the
    // report is created.
    EXPECT_FALSE(window.manager.compareDataAvailability(dir.filePath("missing.qel"), fresh));
    EXPECT_FALSE(QFile::exists(fresh));
}

} // namespace
