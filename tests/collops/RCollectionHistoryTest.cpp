/*
 * Exports the history records of a collection to a text file and compares the result with lines
 * built from the stations' own identifier strings. The fixture makes a QELCF6 collection on disk,
 * appends stations through a reused RStation buffer and attaches records by accession number. The
 * tests then pass exportHistory an array of station ids and check the returned record count, the
 * status and the bytes of the file. Two tests build their own collections instead, one with
 * createCf5 and one without an accession-number variable.
 */
#include "collops/RCollection.h"

#include "TestFiles.h"
#include "collops/CollectionFixture.h"
#include "collops/RStation.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three stations of a QELCF6 collection: the first and the last with history records, the
// middle one without.
class RCollectionHistoryTest : public ::testing::Test
{
protected:
    // A fatal assertion in here also keeps the test body from running, so the tests can rely on
    // three stations and three records.
    void SetUp() override
    {
        path = dir.filePath("h.qel");
        ASSERT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", QELVariable::DOUBLE, 1}}, QELCF6), QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        RStation st(coll.get(), 10);
        for (const char* cruise : {"C1", "C2", "C3"})
            ASSERT_EQ(fixture::appendStation(*coll, st, cruise, {{10, 20}}, 2), QEL::NoErr);
        // Indexed by station id. The empty middle list lets the exports show that a station
        // without records adds no line.
        const QStringList records[] = {{"IMPORT from a.txt", "EDIT import of flags"}, {}, {"EXPORT to b.csv"}};
        for (int id = 0; id < 3; ++id) {
            // st is reused for the three stations, so the metadata must be read before the
            // identifier and the accession number are taken from it.
            ASSERT_EQ(st.readMetaData(id), QEL::NoErr);
            identifiers << st.identifierString(true, true);
            for (const QString& r : records[id])
                ASSERT_NE(coll->appendHistoryString(st.accessionNumber(), r), QEL::missUINT32);
        }
    }

    // Declared before coll and therefore destroyed after it: the collection is gone before its
    // directory is removed.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<RCollection> coll;
    QStringList identifiers;
};

} // namespace

TEST_F(RCollectionHistoryTest, WritesOneLinePerRecordInStationAndStoredOrder)
{
    ASSERT_TRUE(identifiers.value(0).startsWith('['));
    // The reversed ids show that the output follows the array and not the storage order. They give
    // 1 + 0 + 2 = 3 lines.
    const int all[] = {2, 1, 0};
    const QString out = dir.filePath("all.txt");
    EXPECT_EQ(coll->exportHistory(out, all, 3, QString()), 3);
    // No header; the stations in the order given, each station's records as stored.
    EXPECT_EQ(fileBytes(out),
              (identifiers[2] + "\tEXPORT to b.csv\n" + identifiers[0] + "\tIMPORT from a.txt\n" + identifiers[0]
               + "\tEDIT import of flags\n")
                  .toUtf8());

    // A null record stands for an empty file. Both hits belong to station 0, which is why
    // identifiers[0] is enough below.
    const struct
    {
        const char* filter;
        int count;
        const char* record;
    } filters[] = {
        {"import", 1, "EDIT import of flags"}, // case-sensitive: "IMPORT" does not match
        {"IMPORT", 1, "IMPORT from a.txt"},
        {"nowhere", 0, nullptr},
    };
    for (const auto& c : filters) {
        SCOPED_TRACE(c.filter);
        const QString filtered = dir.filePath("filtered.txt");
        EXPECT_EQ(coll->exportHistory(filtered, all, 3, c.filter), c.count);
        EXPECT_EQ(fileBytes(filtered), c.record ? (identifiers[0] + '\t' + c.record + '\n').toUtf8() : QByteArray());
    }
    // One station, unfiltered, as the station's history command writes it.
    const int one[] = {0};
    EXPECT_EQ(coll->exportHistory(out, one, 1, QString()), 2);
    EXPECT_EQ(fixture::fileLines(out),
              QStringList({identifiers[0] + "\tIMPORT from a.txt", identifiers[0] + "\tEDIT import of flags"}));
    // A station that cannot be read gives nothing.
    const int missing[] = {7};
    // The file still holds the two lines of the export above, so finding it empty shows that it is
    // rewritten even when nothing is exported.
    EXPECT_EQ(coll->exportHistory(out, missing, 1, QString()), 0);
    EXPECT_EQ(fileBytes(out), QByteArray());
}

TEST_F(RCollectionHistoryTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    const int all[] = {0, 1, 2};
    QEL::Status status = QEL::NoErr;
    EXPECT_EQ(coll->exportHistory(dir.filePath("no/such/dir/h.txt"), all, 3, QString(), &status), 0);
    EXPECT_EQ(status, QEL::FileOpenErr);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no/such/dir/h.txt")));
    // Preset to an error, so the check below proves that a successful export sets the status
    // itself.
    status = QEL::FileOpenErr;
    EXPECT_EQ(coll->exportHistory(dir.filePath("h.txt"), all, 3, QString(), &status), 3);
    EXPECT_EQ(status, QEL::NoErr);
}

TEST(RCollectionHistory, OtherFormatsWriteNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.qel");
    ASSERT_EQ(fixture::createCf5(path, {{"Depth", "m", QELVariable::DOUBLE, 1}}), QEL::NoErr);
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    RStation st(&coll, 10);
    ASSERT_EQ(fixture::appendStation(coll, st, "C1", {{10}}, 1), QEL::NoErr);
    const QString out = dir.filePath("kept.txt");
    ASSERT_TRUE(writeFile(out, "as it was\n"));
    const int ids[] = {0};
    QEL::Status status = QEL::FileOpenErr;
    // A collection of this format is not treated as an error: the count is 0 and the preset status
    // becomes NoErr. The file keeps its old text, whereas an unreadable station in a QELCF6
    // collection leaves an empty file.
    EXPECT_EQ(coll.exportHistory(out, ids, 1, QString(), &status), 0);
    EXPECT_EQ(status, QEL::NoErr);
    EXPECT_EQ(fileBytes(out), QByteArray("as it was\n"));
}

// Without an accession-number variable the station ids number the identifiers, in angle brackets.
TEST(RCollectionHistory, StationIdsStandInWithoutAccessionNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.qel");
    ASSERT_EQ(
        testcoll::createCollection(path, QELCF6, testcoll::makeVars(testcoll::stationMetaVars()),
                                   testcoll::makeVars({{"Depth", "m", QELVariable::BASIC, 1, QELVariable::FLOAT}})),
        QEL::NoErr);
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    RStation st(&coll, 10);
    ASSERT_EQ(fixture::appendStation(coll, st, "C1", {{10}}, 1), QEL::NoErr);
    ASSERT_EQ(fixture::appendStation(coll, st, "C2", {{10}}, 1), QEL::NoErr);
    // Ids start at zero, so id 1 is the second station, and that same 1 is the number expected in
    // its identifier.
    ASSERT_EQ(st.readMetaData(1), QEL::NoErr);
    const QString identifier = st.identifierString(true, true);
    ASSERT_TRUE(identifier.startsWith("<1: ")) << identifier.toStdString();
    // The record is attached through st.accessionNumber() here too, and the export must find it
    // again from the station id.
    ASSERT_NE(coll.appendHistoryString(st.accessionNumber(), "note"), QEL::missUINT32);
    const int ids[] = {1};
    const QString out = dir.filePath("plain.txt");
    EXPECT_EQ(coll.exportHistory(out, ids, 1, QString()), 1);
    EXPECT_EQ(fileBytes(out), (identifier + "\tnote\n").toUtf8());
}
