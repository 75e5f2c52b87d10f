/*
 * Scans a collection for range outliers and spikes, and then processes the tables these scans
 * write. The fixture keeps a createCf5 collection, a map window and a valid station set pointing
 * at each other, and addStation grows the collection and the set together. findOutliers and
 * findSpikes write a tab-separated table, which processOutliers reads back, asking a callback
 * about its lines and storing the answers as flags or deletions. The tests compare the table
 * bytes, the stored values and flags, the collection log and the messages, including runs in which
 * a second lock makes writes fail.
 */
#include "collops/RCollection.h"

#include "CollectionFixture.h"
#include "collection/AccessLock.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "maps/RMapWindow.h"
#include "util/RMessageList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "TestFiles.h"

namespace {
using V = QELVariable;
using fixture::VarSpec;
// Marks a missing value both in the data written and in the values read back.
constexpr double miss = -1e10;

// Depth is primary; Salinity carries the same profiles as Temperature with other flags.
const QList<VarSpec> vars
    = {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}, {"Salinity", "psu", V::FLOAT, 3}};

// The position of a variable in vars is its index in the scans: 1 is Temperature and 2 is
// Salinity. The tables count from one, so index 1 appears there as varID=2.
class RCollectionScansTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("Scans.qel");
        ASSERT_EQ(fixture::createCf5(path, vars), QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        mapWindow.collection = coll.get();
        // The station set reaches the collection through the window, so both pointers have to be
        // set before a scan is given the set.
        valid.mapWindow = &mapWindow;
        table = dir.filePath("outliers.lst");
    }

    // Appends a station with depths and one profile in both Temperature and Salinity; the
    // flags given go to Salinity.
    int addStation(const std::vector<double>& depths, const std::vector<double>& values,
                   const QByteArray& salinityFlags = {})
    {
        const int n = static_cast<int>(depths.size());
        RStation st(coll.get(), 100);
        EXPECT_EQ(fixture::appendStation(*coll, st, "C1", {depths, values, values}, n), QEL::NoErr);
        // The new station is the last one, so its id is the count less one. It joins the valid set
        // at once, otherwise the scans would not look at it.
        const int id = coll->stationCount() - 1;
        valid.append(id);
        if (!salinityFlags.isEmpty()) {
            EXPECT_EQ(st.readData(id), QEL::NoErr);
            // Each value is written back unchanged, because setRawValue takes value and flag
            // together.
            for (int s = 0; s < salinityFlags.size(); ++s)
                st.setRawValue(coll->dataVar(2), s, st.value(coll->dataVar(2), s), salinityFlags[s]);
            EXPECT_EQ(st.writeData(id, false, false), QEL::NoErr);
        }
        // The scans size their records by the inventory's sample counts.
        coll->loadCollectionInventory(true, false);
        return id;
    }

    // Reads through a buffer of its own, so the collection's work station is left as it is.
    QString identifier(int id)
    {
        RStation st(coll.get(), 100);
        EXPECT_EQ(st.readMetaData(id), QEL::NoErr);
        return st.identifierString(true, true);
    }

    // The column heading line of a table. It comes second, after the line that describes the scan.
    QByteArray secondLine(const char* varLabel)
    {
        return QByteArray("statID\tvalID\tsmplID\tDepth [m]\t") + varLabel + "\tQF\t"
            + coll->station()->identifierHeaderString(true, true).toLocal8Bit() + "\n";
    }

    // Values and stored flags of a variable.
    std::vector<double> stored(int id, int var, QByteArray* flags = nullptr)
    {
        RStation st(coll.get(), 100);
        EXPECT_EQ(st.readData(id), QEL::NoErr);
        std::vector<double> values;
        const QELVariable* v = coll->dataVar(var);
        for (int s = 0; s < st.sampleCount(); ++s)
            values.push_back(st.value(v, s));
        // Copies the flags, because the buffer they come from goes away with st.
        if (flags)
            *flags = QByteArray(st.qfData(v), st.sampleCount());
        return values;
    }

    // The collection log lines of an action.
    QStringList records(const QString& action)
    {
        QStringList out;
        // The action is the third tab-separated field and is compared exactly, including blanks at
        // its end.
        for (const QString& line : fixture::fileLines(coll->logFilePath()))
            if (line.split(QLatin1Char('\t')).value(2) == action)
                out.append(line);
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<RCollection> coll;
    RMapWindow mapWindow{nullptr};
    RValidStatSet valid;
    QString table;
};

TEST_F(RCollectionScansTest, RangeScanListsValuesOutsideOrInsideTheRange)
{
    // Each mode gets values to refuse as well as to list. 40 lies on the upper limit and counts as
    // inside, 40.5 as outside; 50 and 99 are outliers, but at depths beyond the primary range.
    const int a = addStation({5, 10, 20, 30, 35}, {50, 40.5, 40, miss, 99});
    const int b = addStation({10, 20, miss}, {-1, 12.25, 60});
    // Station and sample numbers in a table count from one: station id 0 with sample index 1 is
    // written as station 1, sample 2.
    const QByteArray lineA1 = "1\t1\t2\t10\t40.5\t0\t" + identifier(a).toLocal8Bit() + "\n";
    const QByteArray lineA2 = "1\t1\t3\t20\t40\t0\t" + identifier(a).toLocal8Bit() + "\n";
    const QByteArray lineB0 = "2\t2\t1\t10\t-1\t0\t" + identifier(b).toLocal8Bit() + "\n";
    const QByteArray lineB1 = "2\t2\t2\t20\t12.25\t0\t" + identifier(b).toLocal8Bit() + "\n";

    // Depths 5 and 35 lie outside [10, 30]; the missing depth too; the missing value is never listed.
    struct
    {
        int mode;
        int count;
        QByteArray lines;
    } cases[] = {
        {0, 2, lineA1 + lineB0},
        {1, 2, lineA2 + lineB1},
        {2, 0, {}},
    };
    for (const auto& c : cases) {
        int count = -1;
        EXPECT_EQ(coll->findOutliers(1, c.mode, 0, 40, 10, 30, &valid, table, count), QEL::NoErr);
        EXPECT_EQ(count, c.count) << c.mode;
        if (c.count == 0) {
            // The case before this one left a table with two lines under the same name, so a scan
            // without hits must also remove an old table.
            EXPECT_FALSE(QFile::exists(table));
            continue;
        }
        const QByteArray head = QString::asprintf("Outlier-Scan (scanMode=%d):\tvarID=2\tTemperature [degC]\t[0 - "
                                                  "40]\tDepth [m]\t[10 - 30]\n",
                                                  c.mode)
                                    .toLatin1();
        EXPECT_EQ(fileBytes(table), head + secondLine("Temperature [degC]") + c.lines) << c.mode;
    }

    int count = -1;
    // An index beyond the three variables gives CollOpenErr, while an empty or unwritable table
    // path gives FileOpenErr.
    EXPECT_EQ(coll->findOutliers(7, 0, 0, 40, 10, 30, &valid, table, count), QEL::CollOpenErr);
    EXPECT_EQ(coll->findOutliers(1, 0, 0, 40, 10, 30, &valid, QString(), count), QEL::FileOpenErr);
    EXPECT_EQ(coll->findOutliers(1, 0, 0, 40, 10, 30, &valid, dir.filePath("no/such/dir/t.lst"), count),
              QEL::FileOpenErr);
}

// A station whose block cannot be read (its record names bytes beyond "data") is left out; the stations after it are
// scanned and listed at their places.
TEST_F(RCollectionScansTest, AStationThatCannotBeReadIsLeftOutAndTheScanGoesOn)
{
    const int a = addStation({5, 10, 20}, {50, 40.5, 40});
    // Both values are outside the range, so they would show up in the count if the station were
    // scanned.
    const int b = addStation({10, 20}, {99, 98});
    const int c = addStation({10, 20}, {-1, 12.25});
    const QString path = dir.filePath("Scans.qel");
    const QString metadata = coll->baseDir() + "metadata";
    const int stations = coll->stationCount();
    // The collection is closed before its metadata file is changed and opened again afterwards, so
    // the change is read from disk.
    coll.reset();
    {
        QFile file(metadata);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const int64_t headerBytes = 10;
        // The records follow a header of 10 bytes and have equal lengths, so the length comes from
        // the file size. The record of station b starts at 10 + b * recordBytes, and its first
        // eight bytes are overwritten with 2 to the power 40, far beyond the end of the data.
        const int64_t recordBytes = (file.size() - headerBytes) / stations;
        const int64_t beyond = int64_t(1) << 40;
        ASSERT_TRUE(file.seek(headerBytes + b * recordBytes));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(&beyond), sizeof beyond), qint64(sizeof beyond));
    }
    coll = std::make_unique<RCollection>(path);
    ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
    // The window still points at the collection destroyed above, and the station set works through
    // the window.
    mapWindow.collection = coll.get();
    {
        RStation st(coll.get(), 100);
        // Confirms that the changed record really makes station b unreadable; without this the
        // scan below would prove nothing.
        ASSERT_NE(st.readData(b), QEL::NoErr);
    }
    int count = -1;
    EXPECT_EQ(coll->findOutliers(1, 0, 0, 40, 0, 100, &valid, table, count), QEL::NoErr);
    // Two hits from a, where 40 is still inside, and one from c. Station c keeps the number 3 in
    // the table although b is left out.
    EXPECT_EQ(count, 3);
    const QByteArray expected
        = "Outlier-Scan (scanMode=0):\tvarID=2\tTemperature [degC]\t[0 - 40]\tDepth [m]\t[0 - 100]\n"
        + secondLine("Temperature [degC]") + "1\t1\t1\t5\t50\t0\t" + identifier(a).toLocal8Bit() + "\n"
        + "1\t1\t2\t10\t40.5\t0\t" + identifier(a).toLocal8Bit() + "\n" + "3\t3\t1\t10\t-1\t0\t"
        + identifier(c).toLocal8Bit() + "\n";
    EXPECT_EQ(fileBytes(table), expected);
}

TEST_F(RCollectionScansTest, SpikeScanListsTheSharpTurnAndNotAFlaggedOne)
{
    const std::vector<double> depths = {10, 20, 30, 40, 50, 60, 70};
    // Gentle profiles of slightly different slopes give the products their spread.
    for (int k = 0; k < 12; ++k) {
        std::vector<double> values;
        // The slope grows a little from station to station, and the value at depth 40 is raised by
        // 0, 0.01 or 0.02 in turn. Station 0 runs evenly from 2 to 8.
        for (double d : depths)
            values.push_back(1 + d * (0.1 + 0.002 * k) + 0.01 * (k % 3) * (d == 40));
        addStation(depths, values);
    }
    // The spike at depth 40 is questionable in Salinity.
    const int spiky = addStation(depths, {2, 3, 4, 30, 6, 7, 8}, "0004000");

    int count = -1;
    EXPECT_EQ(coll->findSpikes(1, 0, 100, &valid, table, count), QEL::NoErr);
    EXPECT_EQ(count, 1);
    const QByteArray expected = "Outlier-Scan (spikes):\tvarID=2\tTemperature [degC]\tDepth [m]\t[0 - 100]\n"
        + secondLine("Temperature [degC]") + "13\t13\t4\t40\t30\t0\t" + identifier(spiky).toLocal8Bit() + "\n";
    EXPECT_EQ(fileBytes(table), expected);

    // Out of the primary range nothing is recorded; a flagged spike neither turns nor is listed.
    EXPECT_EQ(coll->findSpikes(1, 45, 100, &valid, table, count), QEL::NoErr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(QFile::exists(table));
    EXPECT_EQ(coll->findSpikes(2, 0, 100, &valid, table, count), QEL::NoErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(coll->findSpikes(9, 0, 100, &valid, table, count), QEL::CollOpenErr);
}

TEST_F(RCollectionScansTest, OutlierQualityFilterDropsQuestionableAndBadFlags)
{
    QELSampleFilter filter;
    // A range filter is set first to show that the call switches it off, besides setting the
    // quality filters of the three variables.
    filter.setRangeFilter(1, 0, 10);
    EXPECT_TRUE(coll->setOutlierQualityFilter(&filter));
    EXPECT_FALSE(filter.isRangeFiltering());
    for (int var = 0; var < 3; ++var) {
        // The bits are indexed by the character code of a flag, so testBit('4') asks whether flag
        // 4 is accepted.
        const QBitArray accepted = filter.qualityFilter(var);
        EXPECT_TRUE(accepted.testBit('0') && accepted.testBit('1') && accepted.testBit('A'));
        EXPECT_FALSE(accepted.testBit('4') || accepted.testBit('8'));
    }
    // A second call finds the filter already as it should be and returns false, so the result
    // tells whether something was changed.
    EXPECT_FALSE(coll->setOutlierQualityFilter(&filter));
}

// Processing: the callback answers from a script, one entry per question, the last repeated.
struct Answer
{
    bool answered;
    QEL::ProcessOutlsAction action;
    QEL::ProcessActionApplyTo scope;
    char flag;
};

// Builds a callback that plays back the answers and counts the questions in asked, which must
// outlive the callback. The list must hold at least one answer. The optional function runs first
// and gets the station id, so a test can step in after a question is put and before its answer is
// stored.
RCollection::OutlierCallback script(const std::vector<Answer>& answers, int* asked,
                                    std::function<void(int)> before = nullptr)
{
    return [answers, asked, before](RCollection::outlier& o, const QELQualityFlagSet* scheme,
                                    QEL::ProcessOutlsAction& action, QEL::ProcessActionApplyTo& scope, char& flag) {
        EXPECT_NE(scheme, nullptr);
        if (before)
            before(o.stationId);
        // The index stops at the last entry: with three answers, the fourth question takes min(3,
        // 2) = 2 and so repeats the third.
        const Answer& a = answers[std::min<size_t>(static_cast<size_t>((*asked)++), answers.size() - 1)];
        action = a.action;
        scope = a.scope;
        flag = a.flag;
        return a.answered;
    };
}

TEST_F(RCollectionScansTest, ProcessingKeepsEveryEditOfAStationAndSplitsItsRecords)
{
    std::vector<double> depths;
    std::vector<double> values;
    for (int s = 0; s < 25; ++s) {
        depths.push_back(10 * (s + 1));
        // Sample 3, at depth 40, is missing. Station a therefore gives 24 outliers and b one, the
        // 25 expected from the scan.
        values.push_back(s == 3 ? miss : 50 + s);
    }
    const int a = addStation(depths, values);
    const int b = addStation({10, 20}, {60, 1});
    int count = 0;
    ASSERT_EQ(coll->findOutliers(1, 0, 0, 40, 0, 1000, &valid, table, count), QEL::NoErr);
    ASSERT_EQ(count, 25);

    // Every line of a at once, with the flag 8.
    int asked = 0;
    // ApplyAll settles every remaining line with this answer, those of the next station included,
    // which is why one question is enough.
    EXPECT_EQ(coll->processOutliers(table, script({{true, QEL::OutlsAssignFlag, QEL::ApplyAll, '8'}}, &asked)),
              QEL::NoErr);
    EXPECT_EQ(asked, 1);
    QByteArray flags;
    stored(a, 1, &flags);
    // The missing value is no outlier: it keeps the flag it was stored with.
    EXPECT_EQ(flags, QByteArray(3, '8') + '0' + QByteArray(21, '8'));
    stored(b, 1, &flags);
    EXPECT_EQ(flags, "80");
    const QStringList edits = records("EDITFLAGS");
    // A record holds at most 20 values here. Depths 10 to 210 without 40 fill the first, 220 to
    // 250 go into the second, and station b has one of its own. The entries read depth:old flag,
    // with the new flag after the arrow.
    ASSERT_EQ(edits.size(), 3);
    EXPECT_TRUE(edits[0].contains("Temperature [degC] @ Depth [m] = {10:0 20:0 30:0 50:0 "));
    EXPECT_TRUE(edits[0].endsWith(" 210:0} -> 8")) << edits[0].toStdString();
    EXPECT_TRUE(edits[1].endsWith("= {220:0 230:0 240:0 250:0} -> 8")) << edits[1].toStdString();
    EXPECT_TRUE(edits[2].endsWith("= {10:0} -> 8")) << edits[2].toStdString();
    EXPECT_TRUE(edits[0].contains(identifier(a)));
    EXPECT_TRUE(edits[2].contains(identifier(b)));

    // Again: every flag is 8 already, nothing changes, no record.
    asked = 0;
    EXPECT_EQ(coll->processOutliers(table, script({{true, QEL::OutlsAssignFlag, QEL::ApplyAll, '8'}}, &asked)),
              QEL::NoErr);
    EXPECT_EQ(records("EDITFLAGS").size(), 3);
}

TEST_F(RCollectionScansTest, ProcessingAnswersPerValue)
{
    const int a = addStation({10, 20, 30, 40}, {50, 51, 52, 53});
    int count = 0;
    ASSERT_EQ(coll->findOutliers(1, 0, 0, 40, 0, 100, &valid, table, count), QEL::NoErr);

    // The cases run one after another on the same station and the same table, so each starts from
    // the values and flags the one before left behind.
    struct
    {
        const char* name;
        std::vector<Answer> answers;
        QEL::Status status;
        int asked;
        std::vector<double> values;
        QByteArray flags;
        QStringList edits;
        QStringList deletions;
    } cases[] = {
        {"different flags make two records",
         {{true, QEL::OutlsAssignFlag, QEL::ApplyThis, '4'},
          {true, QEL::OutlsAssignFlag, QEL::ApplyThis, '8'},
          {false, QEL::OutlsAssignFlag, QEL::ApplyThis, '8'},
          {true, QEL::OutlsAssignFlag, QEL::ApplyLeave, '8'}},
         QEL::NoErr,
         4,
         {50, 51, 52, 53},
         "4800",
         {"= {10:0} -> 4", "= {20:0} -> 8"},
         {}},
        {"deletions",
         {{true, QEL::OutlsDelete, QEL::ApplyThis, '4'},
          {true, QEL::OutlsNothing, QEL::ApplyThis, '4'},
          {true, QEL::OutlsDelete, QEL::ApplyThis, '4'}},
         QEL::NoErr,
         4,
         {miss, 51, miss, miss},
         "1811",
         {},
         {"= {10:50}", "= {30:52 40:53}"}},
        {"cancel keeps what was done",
         {{true, QEL::OutlsAssignFlag, QEL::ApplyLeave, '4'},
          {true, QEL::OutlsAssignFlag, QEL::ApplyThis, '4'},
          {true, QEL::OutlsAssignFlag, QEL::ApplyCancel, '4'}},
         QEL::UserAbort,
         3,
         {miss, 51, miss, miss},
         "1411",
         {"= {20:8} -> 4"},
         {}},
    };
    for (const auto& c : cases) {
        const int editsBefore = records("EDITFLAGS").size();
        // The action name in the log ends with a blank, which the exact comparison in records
        // needs.
        const int deletionsBefore = records("DELETEDATA ").size();
        int asked = 0;
        EXPECT_EQ(coll->processOutliers(table, script(c.answers, &asked)), c.status) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        QByteArray flags;
        EXPECT_EQ(stored(a, 1, &flags), c.values) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
        const QStringList edits = records("EDITFLAGS").mid(editsBefore);
        ASSERT_EQ(edits.size(), c.edits.size()) << c.name;
        for (int i = 0; i < edits.size(); ++i)
            EXPECT_TRUE(edits[i].endsWith(c.edits[i])) << c.name << edits[i].toStdString();
        const QStringList deletions = records("DELETEDATA ").mid(deletionsBefore);
        ASSERT_EQ(deletions.size(), c.deletions.size()) << c.name;
        for (int i = 0; i < deletions.size(); ++i)
            EXPECT_TRUE(deletions[i].endsWith(c.deletions[i])) << c.name << deletions[i].toStdString();
    }

    // Without a callback nothing changes.
    EXPECT_EQ(coll->processOutliers(table, RCollection::OutlierCallback()), QEL::NoErr);
    QByteArray flags;
    stored(a, 1, &flags);
    EXPECT_EQ(flags, "1411");
    // The table is opened even without a callback, so a missing one is still reported.
    EXPECT_EQ(coll->processOutliers(dir.filePath("missing.lst"), RCollection::OutlierCallback()), QEL::FileOpenErr);
}

TEST_F(RCollectionScansTest, RefusedWriteLosesNothingAndTheRunGoesOn)
{
    const int a = addStation({10, 20}, {50, 51});
    const int b = addStation({10, 20}, {52, 1});
    int count = 0;
    ASSERT_EQ(coll->findOutliers(1, 0, 0, 40, 0, 100, &valid, table, count), QEL::NoErr);
    ASSERT_EQ(count, 3);

    // Another run opening the collection while a is edited makes a's write fail; it has left
    // again when b is written.
    const QString dataDir = dir.filePath("Scans.Data/");
    // The lock works on the collection's data directory under another instance id, so it counts as
    // a second run although it lives in this process.
    AccessLock other(dataDir, AccessLock::randomInstanceID() + 1);
    // Called with each question, before the answer is returned, so the lock is already held when
    // the answer for a is to be stored and released before the one for b.
    auto around = [&](int stationId) {
        if (stationId == a)
            other.grantAccessMode(QEL::ReadOnly);
        else
            other.closeLock();
    };
    int asked = 0;
    RMessageList messages;
    EXPECT_EQ(coll->processOutliers(table, script({{true, QEL::OutlsAssignFlag, QEL::ApplyThis, '8'}}, &asked, around),
                                    &messages),
              QEL::CollWriteErr);
    // Both lines of a are asked about although nothing can be stored for it. The failure ends up
    // in the final status and does not stop the run.
    EXPECT_EQ(asked, 3);
    QByteArray flags;
    stored(a, 1, &flags);
    EXPECT_EQ(flags, "00");
    stored(b, 1, &flags);
    EXPECT_EQ(flags, "80");
    const QStringList edits = records("EDITFLAGS");
    ASSERT_EQ(edits.size(), 1);
    EXPECT_TRUE(edits[0].contains(identifier(b)));
    // Two values of a were refused, but the station is reported once.
    ASSERT_EQ(messages.errorCount(), 1);
    EXPECT_TRUE(messages.lines.join('\n').contains(identifier(a)));
}

TEST_F(RCollectionScansTest, LinesThatDoNotFitTheCollectionAreSkippedAndReported)
{
    const int a = addStation({10, 20}, {50, 51});
    const QByteArray id = identifier(a).toLocal8Bit();
    const QByteArray longName(5000, 'x');
    // The padded heading and the identifier of 5000 characters check that long lines are read
    // whole; a line cut in pieces would shift the line numbers in the messages.
    QByteArray text = "Outlier-Scan (scanMode=0):\tvarID=2\tTemperature [degC]\t[0 - 40]\tDepth [m]\t[0 - 100]"
        + QByteArray(300, ' ') + "\n" + secondLine("Temperature [degC]");
    text += "5\t1\t1\t10\t50\t0\t" + id + "\n"; // no such station
    text += "0\t1\t1\t10\t50\t0\t" + id + "\n"; // no such station
    text += "1\t1\t3\t10\t50\t0\t" + id + "\n"; // no such sample
    text += "1\t1\t1\t10\t50\t0\t<" + longName + ">\n"; // another station's identifier
    text += "1\t1\t2\t20\t51\t0\t" + id + "\n";
    writeFile(table, text);

    int asked = 0;
    RMessageList messages;
    EXPECT_EQ(
        coll->processOutliers(table, script({{true, QEL::OutlsAssignFlag, QEL::ApplyAll, '4'}}, &asked), &messages),
        QEL::NoErr);
    // Only the last line fits the collection. The four before it are skipped without a question,
    // so even ApplyAll is first answered there.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(messages.warningCount(), 4);
    for (int line : {3, 4, 5, 6})
        EXPECT_EQ(messages.count(QStringLiteral("Line %1 ").arg(line), Qt::CaseSensitive), 1) << line;
    QByteArray flags;
    stored(a, 1, &flags);
    EXPECT_EQ(flags, "04");

    // A table of a variable the collection lacks is refused before any line.
    writeFile(table, "Outlier-Scan (spikes):\tvarID=9\tX\tDepth [m]\t[0 - 1]\nhead\n1\t1\t1\t10\t50\t0\t" + id + "\n");
    asked = 0;
    EXPECT_EQ(coll->processOutliers(table, script({{true, QEL::OutlsAssignFlag, QEL::ApplyAll, '8'}}, &asked)),
              QEL::VarNotFound);
    EXPECT_EQ(asked, 0);
}

// The question shows the outlier's station, and the window reads it again into the shared work station: each
// answer is stored before that, so none is lost, and the answers of one station still make one record while they
// agree. A write refused half-way keeps what was stored before it, in the station and in its record.
TEST_F(RCollectionScansTest, EveryAnswerIsStoredBeforeTheNextQuestion)
{
    const int a = addStation({10, 20, 30, 40}, {50, 51, 52, 53});
    int count = 0;
    ASSERT_EQ(coll->findOutliers(1, 0, 0, 40, 0, 100, &valid, table, count), QEL::NoErr);
    ASSERT_EQ(count, 4);
    // Clearing and reading the work station again throws away whatever was not yet written, so an
    // answer kept only in memory would be lost by the next question.
    auto showAgain = [this](int stationId) {
        coll->station()->clear();
        coll->station()->readData(stationId);
    };
    int asked = 0;
    EXPECT_EQ(coll->processOutliers(table, script({{true, QEL::OutlsAssignFlag, QEL::ApplyThis, '4'},
                                                   {true, QEL::OutlsAssignFlag, QEL::ApplyThis, '4'},
                                                   {true, QEL::OutlsDelete, QEL::ApplyThis, '4'},
                                                   {true, QEL::OutlsNothing, QEL::ApplyCancel, '4'}},
                                                  &asked, showAgain)),
              QEL::UserAbort);
    EXPECT_EQ(asked, 4);
    QByteArray flags;
    EXPECT_EQ(stored(a, 1, &flags), std::vector<double>({50, 51, miss, 53}));
    // Two flags set to 4, the deleted value with flag 1, and the fourth sample untouched because
    // Cancel came with its question.
    EXPECT_EQ(flags, "4410");
    const QStringList edits = records("EDITFLAGS");
    // The two equal flags were stored separately but are logged together, and the records are
    // still written when the run is cancelled.
    ASSERT_EQ(edits.size(), 1);
    EXPECT_TRUE(edits[0].endsWith("= {10:0 20:0} -> 4")) << edits[0].toStdString();
    const QStringList deletions = records("DELETEDATA ");
    ASSERT_EQ(deletions.size(), 1);
    EXPECT_TRUE(deletions[0].endsWith("= {30:52}")) << deletions[0].toStdString();

    // Another run opens the collection at the second question: the first answer stays stored and recorded,
    // the second is refused and reported once, the run goes on.
    const int b = addStation({10, 20, 30}, {60, 61, 62});
    ASSERT_EQ(coll->findOutliers(1, 0, 0, 40, 0, 100, &valid, table, count), QEL::NoErr);
    const QString dataDir = dir.filePath("Scans.Data/");
    AccessLock other(dataDir, AccessLock::randomInstanceID() + 1);
    int questions = 0;
    auto lockAtTheSecond = [&](int stationId) {
        // The counter moves only for questions about b, so the lock is taken at the second of
        // these, however many came from a.
        if (stationId == b && ++questions == 2)
            other.grantAccessMode(QEL::ReadOnly);
        showAgain(stationId);
    };
    asked = 0;
    RMessageList messages;
    // The new scan lists the three values left in a and the three of b. The first three answers
    // leave a alone, and the fourth is repeated for the rest, which makes six questions.
    EXPECT_EQ(coll->processOutliers(table, script({{true, QEL::OutlsNothing, QEL::ApplyLeave, '8'},
                                                   {true, QEL::OutlsNothing, QEL::ApplyLeave, '8'},
                                                   {true, QEL::OutlsNothing, QEL::ApplyLeave, '8'},
                                                   {true, QEL::OutlsAssignFlag, QEL::ApplyThis, '8'}},
                                                  &asked, lockAtTheSecond),
                                    &messages),
              QEL::CollWriteErr);
    other.closeLock();
    EXPECT_EQ(asked, 6);
    stored(b, 1, &flags);
    // The lock stays from the second question on, so neither the second nor the third flag is
    // stored.
    EXPECT_EQ(flags, "800");
    ASSERT_EQ(messages.errorCount(), 1);
    EXPECT_TRUE(messages.lines.join('\n').contains(identifier(b)));
    // Skips the record from the first half of the test. What remains holds only the depth whose
    // flag was really stored.
    const QStringList later = records("EDITFLAGS").mid(1);
    ASSERT_EQ(later.size(), 1);
    EXPECT_TRUE(later[0].endsWith("= {10:0} -> 8")) << later[0].toStdString();
    EXPECT_TRUE(later[0].contains(identifier(b)));
}
} // namespace
