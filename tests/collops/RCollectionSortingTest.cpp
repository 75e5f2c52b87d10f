/*
 * Exercises RCollection's sorting with condensing, its station deletion, and its signatures and
 * file sizes, on real files in a temporary directory. Tests build a collection through
 * makeCollection, which gives station i the depth i, so the depth in a labels() entry tells where
 * that station stood before a sort. They then open it themselves, take snapshots of bytes, labels
 * or log lines, run the operation and compare. A snapshot belongs after the open and after any
 * prepared damage, but before the operation under test. QELCF5, QELCF6 and generic collections
 * share the case tables, since their expected log records differ.
 */
#include "collops/RCollection.h"

#include "CollectionFixture.h"
#include "collops/RStation.h"
#include "util/FileFaults.h"
#include "util/RProgress.h"
#include "util/TextFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include "TestFiles.h"

namespace {
using V = QELVariable;
using fixture::VarSpec;

// Depth comes first because labels() reads variable 0 back as the mark of the original position.
const QList<VarSpec> profileVars = {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}};

struct Label
{
    const char* cruise;
    const char* station;
};

// Written in this order; station i has the depth i.
const Label unsorted[] = {{"B", "10"}, {"a", "1"}, {"B", "9"}, {"A", "5"}, {"B", "A"}, {"A", "2"}};
// By cruise label (character codes), then by station number ("A" counts as 0).
const QStringList sortedLabels = {"A/2 5", "A/5 3", "B/A 4", "B/9 2", "B/10 0", "a/1 1"};

// Joins the main file with its header and data files, so a change to any of them shows in one
// comparison. Generic collections keep the two beside the .var file as .hob and .dob; the others
// keep them in baseDir(). The log is not included, so tests compare it separately with logLines().
QByteArray collectionBytes(const RCollection& coll)
{
    if (coll.extension() == ".var")
        return fileBytes(coll.filePath()) + fileBytes(coll.pathName() + ".hob") + fileBytes(coll.pathName() + ".dob");
    return fileBytes(coll.filePath()) + fileBytes(coll.baseDir() + "metadata") + fileBytes(coll.baseDir() + "data");
}

// "cruise/station depth" of every station in id order.
QStringList labels(RCollection& coll)
{
    QStringList out;
    RStation st(&coll, 100);
    for (int i = 0; i < coll.stationCount(); ++i) {
        // A station that cannot be read still adds an entry, which keeps list index and station id
        // equal. Callers rely on that when they use before[i] or kept.removeAt(id).
        if (st.readData(i) != QEL::NoErr) {
            out << "unreadable";
            continue;
        }
        out << QString("%1/%2 %3")
                   .arg(st.metaStringValue(V::CRUISEID), st.metaStringValue(V::STATIONID))
                   .arg(st.value(coll.dataVar(0), 0));
    }
    return out;
}

QStringList logLines(const RCollection& coll)
{
    return fixture::fileLines(coll.logFilePath());
}

class RCollectionSortingTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a directory
    // to write to.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A collection of the labelled stations, closed: QELCF5, converted to QELCF6 when asked, or generic.
    QString makeCollection(const QString& name, const QList<Label>& stations, bool cf6 = false, bool generic = false)
    {
        const QString path = dir.filePath(name + (generic ? ".var" : ".qel"));
        if (generic) {
            QELCollection handle(path, QELCollection::genericTemplateText);
            QELVariable depth("Depth", "m", V::BASIC, 1);
            QELVariable temp("Temperature", "degC", V::BASIC, 3);
            EXPECT_EQ(handle.create({}, {&depth, &temp}, 0, QELCollection::Ocean, QELCollection::Profiles,
                                    QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                      QEL::NoErr);
        } else {
            EXPECT_EQ(fixture::createCf5(path, profileVars), QEL::NoErr);
        }
        RCollection coll(path);
        // EXPECT is used in this method because ASSERT needs a function that returns void, and
        // this one returns the path. A failure here is recorded while the caller carries on.
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 100);
        for (int i = 0; i < stations.size(); ++i) {
            // The first list is the depth and the second the temperature, two samples each.
            // Station 3, for example, gets the depths 3 and 13 and is labelled with 3.
            EXPECT_EQ(fixture::appendStation(coll, st, stations[i].cruise, {{double(i), 10.0 + i}, {1.5, 2.5}}, 2),
                      QEL::NoErr);
            // The station label is set in a second step: the record just appended is read back,
            // changed and written to the same id. Ids match i because the collection starts out
            // empty.
            EXPECT_EQ(st.readMetaData(i), QEL::NoErr);
            st.setMetaValue(V::METASTATION, QString(stations[i].station), '0');
            EXPECT_EQ(st.writeMetaData(i), QEL::NoErr);
        }
        // Conversion comes last, so the stations are written in the first format and carried over
        // into QELCF6.
        if (cf6) {
            EXPECT_EQ(coll.convertCollection(), QEL::NoErr);
        }
        return path;
    }

    QTemporaryDir dir;
};
} // namespace

TEST_F(RCollectionSortingTest, SortsByCruiseThenStationNumberAndCondenses)
{
    // Sorting gives stations new ids, so the log of the QELCF5 and generic cases is expected to
    // end with this warning. The QELCF6 case expects the bare SORTCONDENSE record instead.
    const char* warned = "\tSORTCONDENSE\t***WARNING*** Station ID values listed above may become invalid and now "
                         "refer to a different station. Do not use station IDs above.";
    struct Case
    {
        const char* name;
        bool cf6;
        bool generic;
        const char* logTail;
    };
    const Case cases[] = {
        {"Cf5", false, false, warned},
        {"Cf6", true, false, "\tSORTCONDENSE"},
        {"Gen", false, true, warned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path
            = makeCollection(c.name, QList<Label>(std::begin(unsorted), std::end(unsorted)), c.cf6, c.generic);
        {
            // A deleted station leaves its samples behind in the data file.
            RCollection coll(path);
            ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&coll, 100);
            ASSERT_EQ(fixture::appendStation(coll, st, "Z", {{1, 2, 3}}, 3), QEL::NoErr);
            // The six labelled stations hold the ids 0 to 5, so the one just appended is 6.
            // Deleting it restores the expected six labels but leaves something for the condensing
            // to reclaim.
            const int last[] = {6};
            ASSERT_EQ(coll.deleteStations(last, 1, false, false, QString()), 1);
            // The password is set before the sort, so the reopening further down can show that the
            // sorted files still ask for it.
            if (c.cf6) {
                ASSERT_TRUE(coll.changePassword(QString(), "pw"));
            }
        }
        RCollection coll(path);
        ASSERT_EQ(coll.open(QEL::ReadWrite, c.cf6 ? "pw" : ""), QEL::NoErr);
        QStringList before = labels(coll);
        ASSERT_EQ(before.size(), 6);
        QStringList numbers;
        RStation st(&coll, 10);
        for (int i = 0; i < coll.stationCount(); ++i) {
            ASSERT_EQ(st.readMetaData(i), QEL::NoErr);
            // Label and accession number are tied into one string, so a number that ended up with
            // another station would change the set of strings.
            numbers << QString("%1=%2").arg(before[i]).arg(st.accessionNumber());
        }
        // Size of the data file alone, with the deleted station's samples still in it; the sort
        // has to make it smaller.
        const int64_t dataSize = coll.fileSize(false, true);

        ASSERT_EQ(coll.sortCondense({}), QEL::NoErr);
        EXPECT_TRUE(coll.isOpen());
        EXPECT_EQ(labels(coll), sortedLabels);
        EXPECT_LT(coll.fileSize(false, true), dataSize);
        QStringList after;
        for (int i = 0; i < coll.stationCount(); ++i) {
            ASSERT_EQ(st.readMetaData(i), QEL::NoErr);
            after << QString("%1=%2").arg(labels(coll)[i]).arg(st.accessionNumber());
        }
        // Accession numbers go with their stations.
        numbers.sort();
        // The sort changed the station order, so both lists are put into text order before they
        // are compared.
        after.sort();
        EXPECT_EQ(after, numbers);
        // Just the end of the record is compared; what precedes the command name in a log line is
        // left open.
        EXPECT_TRUE(logLines(coll).last().endsWith(c.logTail)) << logLines(coll).last().toStdString();
        // Working copies carry the collection name followed by a number in parentheses, as in
        // "Cf5(1)", so this pattern finds any that were left behind.
        EXPECT_EQ(QDir(dir.path()).entryList({QString(c.name) + "(*"}), QStringList());

        coll.close();
        RCollection again(path);
        // Opening without the password has to fail first; the same object is then opened with it.
        if (c.cf6) {
            EXPECT_EQ(again.open(QEL::ReadWrite), QEL::CollOpenErr);
        }
        ASSERT_EQ(again.open(QEL::ReadWrite, c.cf6 ? "pw" : ""), QEL::NoErr);
        EXPECT_EQ(labels(again), sortedLabels);
    }
}

// Stations whose numbers are equal (the casts of one station: a label with letters counts as 0)
// keep the order they were written in.
TEST_F(RCollectionSortingTest, StationsOfEqualNumbersKeepTheirOrder)
{
    // The four cast labels contain letters and count as 0, so they come before station "1"
    // although it was written third. The depths therefore read 0, 1, 3, 4, 2.
    const QString path = makeCollection("Casts", {{"A", "2 cast=1"}, {"A", "2 cast=2"}, {"A", "1"}, {"A", "2 cast=3"},
                                                  {"A", "2 cast=4"}},
                                        true);
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    ASSERT_EQ(coll.sortCondense({}), QEL::NoErr);
    EXPECT_EQ(labels(coll), QStringList({"A/2 cast=1 0", "A/2 cast=2 1", "A/2 cast=3 3", "A/2 cast=4 4", "A/1 2"}))
        << labels(coll).join(" | ").toStdString();
}

TEST_F(RCollectionSortingTest, OneStationLeavesEveryFileUntouched)
{
    RCollection coll(makeCollection("One", {{"A", "1"}}));
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    const QByteArray bytes = collectionBytes(coll);
    // With a single station there is nothing to reorder, and the log must not gain a SORTCONDENSE
    // record either.
    const QStringList log = logLines(coll);
    EXPECT_EQ(coll.sortCondense({}), QEL::NoErr);
    EXPECT_EQ(collectionBytes(coll), bytes);
    EXPECT_EQ(logLines(coll), log);
}

TEST_F(RCollectionSortingTest, FailureOrAbortLeavesTheCollectionUnchanged)
{
    enum Fault { Truncated, Aborted, Blocked, Stale };
    struct Case
    {
        const char* name;
        Fault fault;
        QEL::Status expected;
    };
    const Case cases[] = {
        // The last station's samples are gone, so fewer stations are written than counted.
        {"Truncated", Truncated, QEL::CollNotSorted},
        {"Aborted", Aborted, QEL::UserAbort},
        // An own file that cannot be moved aside; the retry question declines.
        {"Blocked", Blocked, QEL::CollNotSorted},
        // A station relabelled behind the inventory's back is not found in its cruise.
        {"Stale", Stale, QEL::CollNotSorted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeCollection(c.name, QList<Label>(std::begin(unsorted), std::end(unsorted)));
        // The callback answers true at its first call, which requests the abort. It is handed to
        // the collection in the Aborted case alone.
        RProgress progress(RProgress::Callback([](double, RProgress::Task, int, bool) { return true; }));
        RCollection coll(path, QString(), c.fault == Aborted ? &progress : nullptr);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        if (c.fault == Truncated) {
            // The file is shortened by 4 bytes after the open, so the collection has already
            // counted its stations when the samples go missing.
            ASSERT_TRUE(QFile::resize(coll.baseDir() + "data", QFileInfo(coll.baseDir() + "data").size() - 4));
        }

        if (c.fault == Stale) {
            RStation st(&coll, 10);
            ASSERT_EQ(st.readMetaData(0), QEL::NoErr);
            // Station 0 moves from cruise "B" to "Z" in the file, while the inventory loaded
            // earlier still lists it under "B".
            st.setMetaValue(V::METACRUISE, QString("Z"), '0');
            ASSERT_EQ(st.writeMetaData(0), QEL::NoErr);
        }
        // Taken after the damage above, so "unchanged" means equal to the damaged state and not to
        // the freshly built one.
        const QByteArray bytes = collectionBytes(coll);
        const QStringList before = labels(coll);
        const QStringList log = logLines(coll);
        int asked = 0;
        // The question receives the collection name, and returning false declines another try. The
        // counter shows that it is asked once in the Blocked case and not at all in the others.
        const CBFunctor1wRet<QString, bool> askRetry([&](QString name) {
            EXPECT_EQ(name, c.name);
            ++asked;
            return false;
        });

        {
            // The injected fault lasts as long as this pointer. The inner scope ends it before the
            // checks below touch the files again.
            std::unique_ptr<FileFaultInjection> fault;
            if (c.fault == Blocked)
                fault = std::make_unique<FileFaultInjection>(FileStep::Move, coll.baseDir() + "metadata");
            EXPECT_EQ(coll.sortCondense(askRetry), c.expected);
        }
        EXPECT_EQ(asked, c.fault == Blocked ? 1 : 0);
        EXPECT_TRUE(coll.isOpen());
        EXPECT_EQ(collectionBytes(coll), bytes);
        EXPECT_EQ(labels(coll), before);
        EXPECT_EQ(logLines(coll), log);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString(c.name) + "(1).qel")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString(c.name) + "(1).Data")));
    }
}

TEST_F(RCollectionSortingTest, OnlyAnOpenWritableCollectionIsSorted)
{
    const QString path = makeCollection("Shared", {{"B", "1"}, {"A", "1"}});
    RCollection closed(path);
    // A collection that was not opened reports CollNotSorted, while one opened for reading reports
    // CollReadOnly.
    EXPECT_EQ(closed.sortCondense({}), QEL::CollNotSorted);
    RCollection coll(path);
    // A read-only open that succeeds returns CollReadOnly rather than NoErr, so NoErr would be the
    // wrong thing to expect here.
    ASSERT_EQ(coll.open(QEL::ReadOnly), QEL::CollReadOnly);
    const QByteArray bytes = collectionBytes(coll);
    EXPECT_EQ(coll.sortCondense({}), QEL::CollReadOnly);
    const int ids[] = {0};
    EXPECT_EQ(coll.deleteStations(ids, 1, false, true, QString()), 0);
    EXPECT_EQ(collectionBytes(coll), bytes);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Shared(1).qel")));
    coll.close();

    // The order comes from the inventory; without one nothing is sorted.
    RCollection writable(path);
    ASSERT_EQ(writable.open(QEL::ReadWrite), QEL::NoErr);
    writable.invalidateCollectionInventory();
    EXPECT_EQ(writable.sortCondense({}), QEL::CollNotSorted);
    EXPECT_EQ(collectionBytes(writable), bytes);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Shared(1).qel")));
    // Loading the inventory again is enough to make the same object sortable, without closing it.
    ASSERT_GT(writable.loadCollectionInventory(false, true), 0);
    EXPECT_EQ(writable.sortCondense({}), QEL::NoErr);
    // Both stations have the number 1, so the cruise label alone decides and the depths come out
    // as 1, 0.
    EXPECT_EQ(labels(writable), QStringList({"A/1 1", "B/1 0"}));
}

TEST_F(RCollectionSortingTest, DeletionRecordsOnlyDeletedStations)
{
    // One row per deletion request. Ids have to ascend without repeats and lie between 0 and
    // stations - 1; one bad id refuses the whole request. With six stations {4, 6} deletes
    // nothing, although 4 exists.
    struct Case
    {
        const char* name;
        bool cf6;
        bool generic;
        int stations;
        std::vector<int> ids;
        int deleted;
        // Records expected: the warning first (not QELCF6), then the listing or the count.
        bool warning;
        bool listed;
    };
    const Case cases[] = {
        {"Cf5Three", false, false, 6, {0, 2, 5}, 3, true, true},
        {"Cf6Three", true, false, 6, {1, 2, 3}, 3, false, true},
        {"GenThree", false, true, 6, {0, 1, 4}, 3, true, true},
        {"Cf5Twelve", false, false, 14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12, true, false},
        {"NotAscending", false, false, 6, {2, 1}, 0, false, false},
        {"Twice", false, false, 6, {1, 1}, 0, false, false},
        {"BeyondLast", false, false, 6, {4, 6}, 0, false, false},
        {"Negative", false, false, 6, {-1, 2}, 0, false, false},
        {"None", false, false, 6, {}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Label> stations;
        for (int i = 0; i < c.stations; ++i)
            stations << unsorted[i % 6];
        RCollection coll(makeCollection(c.name, stations, c.cf6, c.generic));
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        const QStringList log = logLines(coll);
        QStringList identifiers;
        QStringList kept = labels(coll);
        RStation st(&coll, 10);
        // Going from the highest id down keeps the remaining indexes valid: for {0, 2, 5},
        // removing 5 first does not shift 2 or 0. Refused requests skip the loop, so ids such as
        // -1 are not read.
        for (int k = int(c.ids.size()) - 1; c.deleted > 0 && k >= 0; --k) {
            ASSERT_EQ(st.readMetaData(c.ids[k]), QEL::NoErr);
            // Identifiers are collected before the deletion, because afterwards the ids belong to
            // other stations. Prepending turns the backward walk into ascending order again.
            identifiers.prepend(st.identifierString(c.cf6, true));
            kept.removeAt(c.ids[k]);
        }

        EXPECT_EQ(coll.deleteStations(c.ids.data(), int(c.ids.size()), true, true, "bad cruise"), c.deleted);
        EXPECT_EQ(coll.stationCount(), c.stations - c.deleted);
        EXPECT_EQ(labels(coll), kept);
        const QStringList added = logLines(coll).mid(log.size());
        QStringList expected;
        if (c.warning)
            expected << "\tDELETESTATION\t***WARNING*** Station ID values listed above may no longer be valid. Do not "
                        "use station IDs above.";
        // Three deleted stations are listed by identifier and the reason text is left out. Twelve
        // are given as a count followed by the reason.
        if (c.deleted > 0)
            expected << (c.listed
                             ? QString("\tDELETESTATION\t%1 station(s)={%2}").arg(c.deleted).arg(identifiers.join(' '))
                             : QString("\tDELETESTATION\t%1 station(s)\tbad cruise").arg(c.deleted));
        ASSERT_EQ(added.size(), expected.size());
        for (int i = 0; i < added.size(); ++i)
            EXPECT_TRUE(added[i].endsWith(expected[i])) << added[i].toStdString();
        // The first id in this case is 1 and shows as 2, so identifiers count stations from 1.
        if (c.cf6 && c.listed) {
            EXPECT_TRUE(identifiers.first().startsWith("[2: ")) << identifiers.first().toStdString();
        }
    }
}

TEST_F(RCollectionSortingTest, SignatureAndFileSizeDescribeTheBinaryFiles)
{
    RCollection coll(makeCollection("Sig", {{"A", "1"}, {"B", "2"}}));
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    const QString metadata = coll.baseDir() + "metadata";
    const QString data = coll.baseDir() + "data";
    // The first flag adds the metadata file and the second the data file; with neither the size is
    // 0.
    EXPECT_EQ(coll.fileSize(true, true), QFileInfo(metadata).size() + QFileInfo(data).size());
    EXPECT_EQ(coll.fileSize(true, false), QFileInfo(metadata).size());
    EXPECT_EQ(coll.fileSize(false, false), 0);
    EXPECT_EQ(coll.signature(false, false, false), "Sig");
    // The first flag switches from the bare name to the full path. The other two add the metadata
    // and data parts, in that order.
    EXPECT_EQ(coll.signature(true, false, true), coll.filePath() + " data (" + fileSignature(data) + ")");
    EXPECT_EQ(coll.signature(false, true, true),
              "Sig metadata (" + fileSignature(metadata) + ") data (" + fileSignature(data) + ")");
    // A data file that has disappeared counts as 0 bytes, even while the collection is open.
    QFile::remove(data);
    EXPECT_EQ(coll.fileSize(false, true), 0);
}
