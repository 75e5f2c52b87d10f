/*
 * Exercises the search for duplicate stations in an RCollection and the processing of what it
 * finds, on small collections created in a temporary directory. A fixture plants stations and
 * scans them into a tab-separated table; processDuplicates then reads that table back and merges,
 * trims or leaves its groups as a callback answers. The collection, the list of valid station ids
 * and the table's path are shared between the helpers, so stations must be added before a scan,
 * and a scan or a handwritten table must come before processing. Results are judged by return
 * codes, the stations left, the log and the messages.
 */
#include "collops/RCollection.h"

#include "CollectionFixture.h"
#include "collection/AccessLock.h"
#include "collection/RCollectionInventory.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "util/RMessageList.h"
#include "util/RProgress.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "TestFiles.h"

namespace {
using V = QELVariable;
using fixture::VarSpec;

// The order matters: add() and contents() take data variable 0 as depth and 1 as temperature. The
// QELCF6 branch of openCollection() lists the same two in the same order, so both formats can
// share expectations.
const QList<VarSpec> profileVars = {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}};
constexpr double miss = QEL::missDOUBLE;

// Identification, position and time of a planted station; year 0 leaves the date missing.
struct Planted
{
    const char* cruise;
    const char* station;
    double lon;
    double lat;
    // Month and day are not planted: add() sets 15 June for a station that has a year. With year 0
    // it sets no date or time field at all, and hour, minute and second are ignored.
    int year;
    int hour;
    int minute;
    int second;
};

// Holds one open collection at a time, with the ids of its planted stations. Helpers that return
// nothing use ASSERT; those that return a value must use EXPECT, because a fatal GoogleTest
// assertion compiles only in a void function.
class RCollectionDuplicatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        table = dir.filePath("duplicates.txt");
        openCollection("Dups");
    }

    // A new, open QELCF5 or QELCF6 collection of depth and temperature, without stations.
    void openCollection(const QString& name, bool cf6 = false, RProgress* progress = nullptr)
    {
        // The previous collection is destroyed before another is created, and its station ids go
        // with it, since they would mean nothing in the new one. The table path stays, so the next
        // scan writes to the same file name.
        coll.reset();
        valid.clear();
        const QString path = dir.filePath(name + ".qel");
        if (cf6) {
            // The creating object lives only in this block, so it is gone before the same path is
            // opened for the test below.
            RCollection maker(path);
            QELVarPtrList metas = RCollection::qelcf6StandardMetaVars();
            QList<QELVariable*> datas
                = {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT)};
            ASSERT_EQ(maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                   QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                      QEL::NoErr);
            metas.clear();
            // The data variables were allocated here and are deleted here, once create() has
            // returned.
            qDeleteAll(datas);
        } else {
            ASSERT_EQ(fixture::createCf5(path, profileVars), QEL::NoErr);
        }
        coll = std::make_unique<RCollection>(path, QString(), progress);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
    }

    // Appends a station with the samples given (depth, temperature; -1e10 missing) and adds it to
    // the valid stations; its id.
    int add(const Planted& p, const std::vector<std::vector<double>>& values)
    {
        // Stations are written one by one at the end of the collection, so planting order gives
        // the ids 0, 1, 2 and so on. The table counts from 1 instead: id 0 appears there as
        // station 1.
        RStation st(coll.get(), 100);
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QString::fromLatin1(p.cruise), '0');
        st.setMetaValue(V::METASTATION, QString::fromLatin1(p.station), '0');
        st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
        st.setMetaValue(V::METALONGITUDE, p.lon, '0');
        st.setMetaValue(V::METALATITUDE, p.lat, '0');
        if (p.year > 0) {
            st.setMetaValue(V::METAYEAR, p.year, '0');
            st.setMetaValue(V::METAMONTH, 6.0, '0');
            st.setMetaValue(V::METADAY, 15.0, '0');
            st.setMetaValue(V::METAHOUR, p.hour, '0');
            st.setMetaValue(V::METAMINUTE, p.minute, '0');
            st.setMetaValue(V::METASECOND, p.second, '0');
        }
        // The depth list alone sets the sample count; the temperature list is fitted to it.
        const int n = static_cast<int>(values[0].size());
        const QByteArray flags(n, '0');
        for (int k = 0; k < 2; ++k) {
            std::vector<double> column(values[k]);
            // Temperatures missing at the end may be left out. Depths {5, 10, 20} with
            // temperatures {1.5, 2.25} give n = 3 and a third temperature that is missing.
            column.resize(static_cast<size_t>(n), QEL::missDOUBLE);
            EXPECT_EQ(st.setRawValues(coll->dataVar(k), n, column.data(), flags.constData()), QEL::NoErr);
        }
        EXPECT_EQ(st.writeData(-1, false, false), QEL::NoErr);
        // Relies on the station just written being the last one.
        const int id = coll->stationCount() - 1;
        valid.append(id);
        return id;
    }

    // Loads the inventory again before searching, as stations have usually been added since the
    // collection was opened. The result code is returned, while partners and groups are passed
    // through untouched, so a test can see whether the search set them.
    int scan(const QList<int>& compare, const QList<int>& output, double hours, double lonTol, double latTol,
             int& partners, int& groups)
    {
        coll->loadCollectionInventory(true, true);
        return coll->findDuplicates(compare, output, hours, lonTol, latTol, &valid, table, partners, groups);
    }

    // Two groups, {0, 1} and {2, 3}, beside the lone station 4; scanned into the table.
    void plantGroups()
    {
        // The first pair lies 6 seconds apart, well within the hour allowed, and its samples are
        // chosen for merging: 10.04 m meets an existing 10 m sample, 15 m has no counterpart, and
        // 20 m has no temperature. The second pair differs only in temperature, 7 against 8, which
        // shows which station survived or whose value won.
        add({"A", "1", 10, 20, 2020, 12, 30, 0}, {{5, 10, 20}, {1, 2, miss}});
        add({"A", "1", 10, 20, 2020, 12, 30, 6}, {{10.04, 15}, {2.5, 4}});
        add({"B", "2", 50, 0, 2020, 12, 30, 0}, {{5}, {7}});
        add({"B", "2", 50, 0, 2020, 12, 30, 0}, {{5}, {8}});
        add({"C", "3", 80, 0, 2020, 12, 30, 0}, {{5}, {9}});
        int partners = 0;
        int groups = 0;
        ASSERT_EQ(scan({}, {}, 1.0, 0.1, 0.1, partners, groups), QEL::NoErr);
        ASSERT_EQ(groups, 2);
    }

    // Cruise label, depths and temperatures of every station in id order.
    struct Contents
    {
        QString cruise;
        std::vector<double> depth;
        std::vector<double> temperature;
        bool operator==(const Contents& o) const
        {
            // Compares the numbers exactly, without tolerance. Expected values must therefore be
            // what a FLOAT variable can hold: 2.5 is exact, 10.04 is not.
            return cruise == o.cruise && depth == o.depth && temperature == o.temperature;
        }
    };
    std::vector<Contents> contents()
    {
        std::vector<Contents> result;
        RStation st(coll.get(), 100);
        for (int id = 0; id < coll->stationCount(); ++id) {
            EXPECT_EQ(st.readData(id), QEL::NoErr);
            Contents c {st.metaStringValue(V::METACRUISE), {}, {}};
            for (int k = 0; k < 2; ++k) {
                // One RStation is read again for each id, so the values are copied into the result
                // before the next pass.
                const double* values = st.data(coll->dataVar(k), false);
                (k == 0 ? c.depth : c.temperature).assign(values, values + st.sampleCount());
            }
            result.push_back(c);
        }
        return result;
    }

    // The collection log's records as action and text, without date and user.
    QStringList records() const
    {
        QStringList result;
        // Drops the first two tab-separated fields and keeps the rest with its tabs, so a record
        // with an empty field in the middle still shows it.
        for (const QString& line : fixture::fileLines(coll->logFilePath()))
            result.append(line.section(QLatin1Char('\t'), 2));
        return result;
    }

    // Declared before the collection on purpose of order: members are destroyed in reverse, so the
    // collection goes before the directory holding its files is removed.
    QTemporaryDir dir;
    std::unique_ptr<RCollection> coll;
    RValidStatSet valid;
    QString table;
};

struct Answer
{
    // False stands for a dismissed question: the group stays as it is, whatever action and scope
    // say.
    bool answered;
    QEL::ProcessDupsAction action;
    QEL::ProcessActionApplyTo scope;
    // Position within the group, counted from 1, of the station to keep. It matters for
    // DupsKeepOne only; a number beyond the group leaves the group unchanged.
    unsigned int keep;
};

// Answers the questions in turn, the last answer repeated; asked receives the group ids asked
// about; before runs first with the group id.
RCollection::DuplicatesCallback script(const std::vector<Answer>& answers, std::vector<int>* asked,
                                       std::function<void(int)> before = {})
{
    // The answers and the hook are copied into the callback, but asked is held by pointer and must
    // outlive it.
    return [answers, asked, before](int group, int, QEL::ProcessDupsAction& action, QEL::ProcessActionApplyTo& scope,
                                    unsigned int& keep) {
        if (before)
            before(group);
        // The number of questions asked so far is the index, so the answer has to be picked before
        // the group is recorded. With one answer and a second question the index is min(1, 0) = 0,
        // which repeats it. The list must not be empty, as size() - 1 would wrap around.
        const Answer& a = answers[std::min(asked->size(), answers.size() - 1)];
        asked->push_back(group);
        action = a.action;
        scope = a.scope;
        keep = a.keep;
        return a.answered;
    };
}

} // namespace

// Groups form around a head station, not along a chain. Station "5" is 6 seconds and 0.4 degrees
// from "2", but "2" already belongs to the group of "1", from which "5" is 12 seconds away, so "5"
// stays alone.
TEST_F(RCollectionDuplicatesTest, ScanWritesGroupsAroundTheirFirstStation)
{
    const std::vector<std::vector<double>> three = {{5, 10, 20}, {1.5, 2.25}};
    const std::vector<std::vector<double>> two = {{5, 10}, {1, 2}};
    const Planted planted[] = {
        {"A", "1", 10.0, 20.0, 2020, 12, 30, 0}, // head of group 1
        {"A", "2", 10.4, 20.0, 2020, 12, 30, 6}, // one day-time unit later: group 1, though close to "3" too
        {"A", "3", 10.5, 20.0, 2020, 12, 30, 0}, // longitude difference equal to the tolerance: head of group 2
        {"a", "4", 10.0, 20.0, 2020, 12, 30, 0}, // cruise differs in letter case only
        {"A", "5", 10.0, 20.0, 2020, 12, 30, 12}, // two units later: not close to "1"
        {"B", "6", 100.0, -30.0, 0, 0, 0, 0}, // without date: simultaneous with "7"
        {"B", "7", 100.0, -30.2, 0, 0, 0, 0}, // partner of "6"
        {"A", "8", 10.9, 20.0, 2020, 12, 30, 0}, // close to "3" only
    };
    for (const Planted& p : planted)
        add(p, p.cruise[0] == 'B' ? two : three);

    // No search can count -7, so a value that is still there afterwards was never written.
    int partners = -7;
    int groups = -7;
    // Three heads, "1", "3" and "6", with one partner each give 3 groups and 3 partners. A time
    // tolerance of 0 hours still accepts the 6 seconds between "1" and "2".
    ASSERT_EQ(scan({V::CRUISEID}, {V::STATIONID, V::LONGITUDEID}, 0.0, 0.5, 0.5, partners, groups), QEL::NoErr);
    EXPECT_EQ(partners, 3);
    EXPECT_EQ(groups, 3);
    // The last two columns are the output variables requested. Group and station ids count from 1,
    // and a station without a date has an empty time field.
    const QByteArray expected = "Group ID:METAVAR:INTEGER\tStation_ID:METAVAR:INTEGER\tCruise\tStation\tType\t"
                                "yyyy-mm-ddThh:mm\tLongitude\tLatitude\tSample Count\tFirst\tLast\t"
                                "<Availability>:METAVAR:TEXT:5\tStation\tLongitude [degrees_east]\n"
                                "1\t1\tA\t1\tB\t2020-06-15T12:30:00\t10\t20\t3\t\t\t<96>\t1\t10.000\n"
                                "1\t2\tA\t2\tB\t2020-06-15T12:30:06\t10.4\t20\t3\t\t\t<96>\t2\t10.400\n"
                                "2\t3\tA\t3\tB\t2020-06-15T12:30:00\t10.5\t20\t3\t\t\t<96>\t3\t10.500\n"
                                "2\t8\tA\t8\tB\t2020-06-15T12:30:00\t10.9\t20\t3\t\t\t<96>\t8\t10.900\n"
                                "3\t6\tB\t6\tB\t\t100\t-30\t2\t\t\t<99>\t6\t100.000\n"
                                "3\t7\tB\t7\tB\t\t100\t-30.2\t2\t\t\t<99>\t7\t100.000\n";
    EXPECT_EQ(QString::fromLatin1(fileBytes(table)).toStdString(), QString::fromLatin1(expected).toStdString());
}

TEST_F(RCollectionDuplicatesTest, ScanWithoutFindingsRemovesTheFileAndKeepsTheCounts)
{
    const std::vector<std::vector<double>> one = {{5}, {1}};
    add({"A", "1", 10.0, 20.0, 2020, 12, 30, 0}, one);
    add({"A", "2", 10.0, 20.0, 2020, 12, 30, 0}, one);
    // Leaves an empty file behind, so that the first case proves a search without findings removes
    // an old table and does not merely refrain from writing one.
    ASSERT_TRUE(QFile(table).open(QIODevice::WriteOnly));
    struct
    {
        QList<int> compare;
        double hours, lonTol, latTol;
        // Serves for partners too, since the two planted stations can form only one group with one
        // partner; -7 means that neither count may be set.
        int expectedGroups;
    } cases[] = {
        {{V::STATIONID}, 1.0, 0.1, 0.1, -7}, // station labels differ
        {{}, 0.0, 0.0, 0.0, 1}, // zero tolerances still find equal positions and times
        {{V::CRUISEID, V::TYPEID}, 0.0, 0.0, 0.0, 1},
    };
    for (const auto& c : cases) {
        int partners = -7;
        int groups = -7;
        EXPECT_EQ(scan(c.compare, {}, c.hours, c.lonTol, c.latTol, partners, groups), QEL::NoErr);
        EXPECT_EQ(groups, c.expectedGroups);
        EXPECT_EQ(partners, c.expectedGroups);
        EXPECT_EQ(QFile::exists(table), c.expectedGroups > 0);
    }

    // Four refused calls follow: no file name, a folder that does not exist, a variable index out
    // of range, and a collection that was never opened. The counts are checked once after the last
    // of them, which covers the whole series.
    int partners = -7;
    int groups = -7;
    EXPECT_EQ(coll->findDuplicates({}, {}, 0, 0, 0, &valid, QString(), partners, groups), QEL::FileOpenErr);
    EXPECT_EQ(coll->findDuplicates({}, {}, 0, 0, 0, &valid, dir.filePath("none/x.txt"), partners, groups),
              QEL::FileOpenErr);
    EXPECT_EQ(coll->findDuplicates({99}, {}, 0, 0, 0, &valid, table, partners, groups), QEL::BadParameter);
    RCollection closed(dir.filePath("Dups.qel"));
    EXPECT_EQ(closed.findDuplicates({}, {}, 0, 0, 0, &valid, table, partners, groups), QEL::BadParameter);
    EXPECT_EQ(groups, -7);
}

// Runs the same plan on both formats: merge group 1, then keep the second station of group 2. The
// stations must come out alike, while the records differ: QELCF5 logs the inserted sample in the
// collection log, QELCF6 in the history of the merged station.
TEST_F(RCollectionDuplicatesTest, ProcessingMergesAndKeepsWithTheirRecords)
{
    const QString warning = "DELETESTATION\t***WARNING*** Station ID values listed above may no longer be valid. Do "
                            "not use station IDs above.";
    const struct
    {
        bool cf6;
        QStringList log;
        QStringList mergedHistory;
    } cases[] = {
        {false,
         {"CREATE", "INSERTSAMPLE\t<0: A 1 (B)>\t\tDepth [m]=15.00", "MERGEDUPLICATES\t1 station(s) into <A 1 (B)>",
          warning, "DELETESTATION\t2 station(s)={<A 1 (B)> <A 1 (B)>}", warning,
          "DELETESTATION\t1 station(s)={<B 2 (B)>}", "DELETEDUPLICATES\t1 duplicate station(s) of <B 2 (B)>"},
         {}},
        {true,
         {"CREATE", "MERGEDUPLICATES\t1 station(s) into [1: A 1 (B)]",
          "DELETESTATION\t2 station(s)={[1: A 1 (B)] [2: A 1 (B)]}", "DELETESTATION\t1 station(s)={[3: B 2 (B)]}",
          "DELETEDUPLICATES\t1 duplicate station(s) of [4: B 2 (B)]"},
         {"INSERTSAMPLE\tDepth [m]=15.00", "MERGEDUPLICATES\twith station(s) { [2: A 1 (B)] }"}},
    };
    for (const auto& c : cases) {
        openCollection(c.cf6 ? "Six" : "Five", c.cf6);
        plantGroups();
        std::vector<int> asked;
        RMessageList messages;
        // Group 2 is processed correctly although group 1 has already removed stations with lower
        // ids, so the ids in the table must keep their meaning throughout the run.
        EXPECT_EQ(coll->processDuplicates(
                      table, 2,
                      script({{true, QEL::DupsMerge, QEL::ApplyThis, 0}, {true, QEL::DupsKeepOne, QEL::ApplyThis, 2}},
                             &asked),
                      &messages),
                  QEL::NoErr);
        EXPECT_EQ(asked, std::vector<int>({1, 2}));
        EXPECT_TRUE(messages.lines.isEmpty()) << messages.lines.join('\n').toStdString();
        EXPECT_EQ(records(), c.log);

        // The partner's 10.04 m fills the target's 10 m sample; 15 m is inserted in depth order.
        const std::vector<Contents> expected
            = {{"B", {5}, {8}}, {"C", {5}, {9}}, {"A", {5, 10, 15, 20}, {1, 2.5, 4, miss}}};
        EXPECT_TRUE(contents() == expected) << c.cf6;
        // One sample each for "B" and "C" and four for the merged "A" make 6, so the inventory in
        // memory has followed the changes.
        EXPECT_EQ(coll->collectionInventory()->sampleCount(-1), 6);
        RStation merged(coll.get(), 100);
        // The merged station is written as a new last station and both originals are deleted,
        // which leaves three stations and gives it id 2.
        ASSERT_EQ(merged.readMetaData(2), QEL::NoErr);
        QStringList history;
        for (const QString& h : merged.historyStrings())
            history.append(h.section(QLatin1Char('\t'), 2));
        EXPECT_EQ(history, c.mergedHistory);
    }
}

namespace {
// The partner's first depth as the FLOAT variable stores it.
const float partnerDepth = 10.04f;
} // namespace

TEST_F(RCollectionDuplicatesTest, AnswersDecideEachGroup)
{
    // The unmerged partner needs partnerDepth, as the double 10.04 would not equal the stored
    // float. The merged station keeps the target's depth of 10 but takes the partner's
    // temperature, 2.5 instead of 2.
    const Contents a0 {"A", {5, 10, 20}, {1, 2, miss}}, a1 {"A", {partnerDepth, 15}, {2.5, 4}}, b2 {"B", {5}, {7}},
        b3 {"B", {5}, {8}}, c4 {"C", {5}, {9}}, aMerged {"A", {5, 10, 15, 20}, {1, 2.5, 4, miss}};
    const Answer merge {true, QEL::DupsMerge, QEL::ApplyThis, 0};
    const struct
    {
        const char* name;
        bool withCallback;
        std::vector<Answer> answers;
        bool withProgress;
        bool progressAborts;
        int expectedStatus;
        std::vector<int> expectedAsked;
        std::vector<Contents> expected;
    } cases[] = {
        {"no callback merges all", false, {}, false, false, QEL::NoErr, {}, {c4, aMerged, b3}},
        {"dismissed group unchanged",
         true,
         {{false, QEL::DupsMerge, QEL::ApplyAll, 0}, merge},
         false,
         false,
         QEL::NoErr,
         {1, 2},
         {a0, a1, c4, b3}},
        {"left group unchanged",
         true,
         {{true, QEL::DupsMerge, QEL::ApplyLeave, 0}, merge},
         false,
         false,
         QEL::NoErr,
         {1, 2},
         {a0, a1, c4, b3}},
        {"first kept in all groups",
         true,
         {{true, QEL::DupsKeepOne, QEL::ApplyAll, 1}},
         false,
         false,
         QEL::NoErr,
         {1},
         {a0, b2, c4}},
        {"station number outside the group",
         true,
         {{true, QEL::DupsKeepOne, QEL::ApplyThis, 3}},
         false,
         false,
         QEL::NoErr,
         {1, 2},
         {a0, a1, b2, b3, c4}},
        {"cancel",
         true,
         {{true, QEL::DupsMerge, QEL::ApplyCancel, 0}},
         false,
         false,
         QEL::UserAbort,
         {1},
         {a0, a1, b2, b3, c4}},
        {"cancel with progress",
         true,
         {merge, {true, QEL::DupsMerge, QEL::ApplyCancel, 0}},
         true,
         false,
         QEL::UserAbort,
         {1, 2},
         {b2, b3, c4, aMerged}},
        {"progress abort", true, {merge}, true, true, QEL::UserAbort, {}, {a0, a1, b2, b3, c4}},
    };
    int run = 0;
    for (const auto& c : cases) {
        bool abortRequested = c.progressAborts;
        // The callback reads the flag by reference. When abort is requested from the start, the
        // scan in plantGroups() must still succeed; with only five stations it does, so the abort
        // first shows in processDuplicates().
        RProgress progress(
            RProgress::Callback([&abortRequested](double, RProgress::Task, int, bool) { return abortRequested; }));
        openCollection(QStringLiteral("Answers%1").arg(run++), false, c.withProgress ? &progress : nullptr);
        plantGroups();
        // A group of one line is never asked about.
        QFile f(table);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Table station 5 is id 4, the lone "C". The line ends after the latitude, so the later
        // columns are not needed for processing.
        f.write("3\t5\tC\t3\tB\t2020-06-15T12:30:00\t80\t0\n");
        f.close();

        std::vector<int> asked;
        // The case without a callback has no answers, so script() must not be called for it; an
        // empty callback is passed instead.
        const auto ask = c.withCallback ? script(c.answers, &asked) : RCollection::DuplicatesCallback();
        EXPECT_EQ(coll->processDuplicates(table, 3, ask), c.expectedStatus) << c.name;
        EXPECT_EQ(asked, c.expectedAsked) << c.name;
        EXPECT_TRUE(contents() == c.expected) << c.name;
    }
}

// A group whose write fails must keep its stations and leave no record, while the next group is
// still processed. The run then returns the write error even though its last group succeeded. The
// two cases swap the actions, so both merging and deleting meet the refusal.
TEST_F(RCollectionDuplicatesTest, RefusedWriteLosesNothingAndTheRunGoesOn)
{
    const Contents a0 {"A", {5, 10, 20}, {1, 2, miss}}, a1 {"A", {partnerDepth, 15}, {2.5, 4}}, b2 {"B", {5}, {7}},
        b3 {"B", {5}, {8}}, c4 {"C", {5}, {9}};
    const struct
    {
        QEL::ProcessDupsAction first;
        QEL::ProcessDupsAction second;
        QString missingAction;
        QString doneAction;
        std::vector<Contents> expected;
    } cases[] = {
        {QEL::DupsMerge, QEL::DupsKeepOne, "MERGEDUPLICATES", "DELETEDUPLICATES", {a0, a1, b2, c4}},
        {QEL::DupsKeepOne, QEL::DupsMerge, "DELETEDUPLICATES", "MERGEDUPLICATES", {a0, a1, c4, b3}},
    };
    int run = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("Refused%1").arg(run++);
        openCollection(name);
        plantGroups();
        // Another run opening the collection while group 1 is processed makes its writes fail; it
        // has left again when group 2 comes.
        AccessLock other(dir.filePath(name + ".Data/"), AccessLock::randomInstanceID() + 1);
        // Called before the answer is given, so the other lock is in place by the time group 1 is
        // written and closed before group 2 is.
        auto around = [&other](int group) {
            if (group == 1)
                other.grantAccessMode(QEL::ReadOnly);
            else
                other.closeLock();
        };
        std::vector<int> asked;
        RMessageList messages;
        EXPECT_EQ(coll->processDuplicates(
                      table, 2,
                      script({{true, c.first, QEL::ApplyThis, 1}, {true, c.second, QEL::ApplyThis, 1}}, &asked, around),
                      &messages),
                  QEL::CollWriteErr);
        EXPECT_EQ(asked, std::vector<int>({1, 2}));
        EXPECT_TRUE(contents() == c.expected) << c.missingAction.toStdString();
        const QString log = records().join('\n');
        EXPECT_FALSE(log.contains(c.missingAction));
        // Holds for both cases: the 15 m sample of the refused merge must not be recorded, and
        // merging group 2 inserts nothing, as both of its stations have their only sample at 5 m.
        EXPECT_FALSE(log.contains("INSERTSAMPLE"));
        EXPECT_TRUE(log.contains(c.doneAction));
        ASSERT_EQ(messages.errorCount(), 1);
        EXPECT_TRUE(messages.lines[0].contains("<A 1 (B)>")) << messages.lines[0].toStdString();
        EXPECT_TRUE(messages.lines[0].contains("group 1")) << messages.lines[0].toStdString();
    }
}

// A table may be edited or outdated, so its lines are checked against the collection. Group 1
// keeps two good lines and is merged; group 2 keeps only one and is left alone.
TEST_F(RCollectionDuplicatesTest, LinesThatDoNotFitTheCollectionAreSkippedAndReported)
{
    plantGroups();
    const QByteArray time = "\tB\t2020-06-15T12:30:00\t";
    const QByteArray text = "Group ID:METAVAR:INTEGER\tStation_ID:METAVAR:INTEGER\n"
                            "1\t1\tA\t1"
        + time + "10\t20\t3\t\t\t<96>\t" + QByteArray(5000, 'x')
        + "\n"
          "1\t99\tA\t1"
        + time
        + "10\t20\n" // no such station
          "1\tx\tA\t1"
        + time
        + "10\t20\n" // no station id
          "1\t5\tA\t1"
        + time
        + "10\t20\n" // station 5 is another one
          "1\t2\tA\t1\tB\t2020-06-15T12:30:06\t10\t20\n"
          "1\t1\tA\t1"
        + time
        + "10\t20\n" // listed twice: taken once
          "2\t3\tB\t2"
        + time
        + "50\t0\n"
          "2\t2\tA\t1\tB\t2020-06-15T12:30:06\t10\t20\n" // merged in group 1 already
          "2\t4\tB\t9"
        + time + "50\t0\n"; // another station label
    QFile f(table);
    // WriteOnly alone truncates, so nothing of the scanned table remains.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();

    RMessageList messages;
    EXPECT_EQ(coll->processDuplicates(table, 2, RCollection::DuplicatesCallback(), &messages), QEL::NoErr);
    const std::vector<Contents> expected
        = {{"B", {5}, {7}}, {"B", {5}, {8}}, {"C", {5}, {9}}, {"A", {5, 10, 15, 20}, {1, 2.5, 4, miss}}};
    EXPECT_TRUE(contents() == expected);
    EXPECT_EQ(messages.warningCount(), 6) << messages.lines.join('\n').toStdString();
    // The blank after the number keeps a search for one line from also matching a longer number
    // that starts with the same digits.
    for (int line : {3, 4, 5, 9, 10})
        EXPECT_EQ(messages.count(QStringLiteral("Line %1 ").arg(line), Qt::CaseSensitive), 1) << line;
    EXPECT_EQ(messages.count("Group 2 ", Qt::CaseSensitive), 1);
    EXPECT_EQ(coll->processDuplicates(dir.filePath("missing.txt"), 1, RCollection::DuplicatesCallback()),
              QEL::FileOpenErr);
}

TEST_F(RCollectionDuplicatesTest, ScanAbortKeepsWhatWasFound)
{
    // Captured by reference below, so the same progress object can abort the first scan and let
    // the second one finish.
    bool abortRequested = true;
    RProgress progress(
        RProgress::Callback([&abortRequested](double, RProgress::Task, int, bool) { return abortRequested; }));
    openCollection("Large", false, &progress);
    // Enough stations for progress steps of 200; only the first two are duplicates.
    const std::vector<std::vector<double>> one = {{5}, {1}};
    // These two share a position at latitude 0. The 1999 others lie at latitude 1, spaced 0.01
    // degrees apart, ten times the tolerance of 0.001, so none of them finds a partner.
    add({"A", "1", 0.0, 0.0, 2020, 12, 30, 0}, one);
    add({"A", "1", 0.0, 0.0, 2020, 12, 30, 0}, one);
    for (int i = 0; i < 1999; ++i)
        add({"A", "1", 0.01 * i, 1.0, 2020, 12, 30, 0}, one);
    int partners = 0;
    int groups = 0;
    EXPECT_EQ(scan({}, {}, 1.0, 0.001, 0.001, partners, groups), QEL::UserAbort);
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(partners, 1);
    // The header and the two stations of the one group, already in the file when the scan is
    // aborted.
    EXPECT_EQ(fixture::fileLines(table).size(), 3);

    // A complete scan finds the same single group, which confirms that the abort lost nothing.
    abortRequested = false;
    EXPECT_EQ(scan({}, {}, 1.0, 0.001, 0.001, partners, groups), QEL::NoErr);
    EXPECT_EQ(groups, 1);
}
