/*
 * Tests conversion to QELCF6, rewriting with other variables, in-place changes of the description,
 * and creation and export of collections. Most tests take a small collection made by makeCf5,
 * record its contents or file bytes, run one operation and compare afterwards, often once more
 * after opening the collection anew. A conversion writes a numbered copy beside the original, such
 * as "Coll(1)", and then moves it into place. The failure tests therefore check that the original
 * is unchanged and also that no copy, backup or partial file stays behind.
 */
#include "collops/RCollection.h"

#include "CollectionFixture.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "util/FileFaults.h"
#include "util/RProgress.h"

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

// The positions matter to the tests: 1 is the variable that rewrites drop, and 2 is the text
// variable that makeCf5 fills from the texts.
const QList<VarSpec> profileVars
    = {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}, {"Instrument", "", V::TEXT, 0}};

// values holds one list per numeric variable. The number of texts serves as the sample count, so
// texts must be as long as those lists even where the text itself is not stored.
struct StationSpec
{
    const char* cruise;
    std::vector<std::vector<double>> values;
    QStringList texts;
};

// Stations 0 and 2 share cruise C1, so a cruise label occurs more than once. The sample counts 3,
// 2 and 1 differ, so mixed-up stations show in the contents.
const StationSpec profileStations[] = {
    {"C1", {{0, 10, 20}, {5.5, 4.25, 3.125}}, {"CTD", "CTD", "Bottle"}},
    {"C2", {{0, 50}, {7.0, 6.5}}, {"a", "b"}},
    {"C1", {{5}, {9.75}}, {"XBT"}},
};

// Every byte of the collection's own files, to tell that nothing changed.
QByteArray collectionBytes(const RCollection& coll)
{
    // baseDir() ends with a slash, so the file names are appended directly.
    return fileBytes(coll.filePath()) + fileBytes(coll.baseDir() + "metadata") + fileBytes(coll.baseDir() + "data");
}

// Cruise, the values of every variable and the texts of a station, one line per sample.
QStringList stationContents(RCollection& coll, int id)
{
    RStation st(&coll, 100);
    // The marker takes part in comparisons: a station that cannot be read before a failed
    // conversion has to be just as unreadable after it.
    if (st.readData(id) != QEL::NoErr)
        return {"unreadable"};
    // The cruise is entry 0, so sample s stands at entry s + 1.
    QStringList lines {st.metaStringValue(V::CRUISEID)};
    for (int s = 0; s < st.sampleCount(); ++s) {
        QStringList values;
        for (int k = 0; k < coll.dataVarCount(); ++k)
            values << st.stringValue(coll.dataVar(k), s);
        lines << values.join(' ');
    }
    return lines;
}

class RCollectionConversionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A QELCF5 collection with the stations given, a log record, a settings entry and a view.
    QString makeCf5(const QString& name, int stations = 3)
    {
        const QString path = dir.filePath(name + ".qel");
        EXPECT_EQ(fixture::createCf5(path, profileVars), QEL::NoErr);
        RCollection coll(path);
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 100);
        // The three templates repeat, so 301 stations can be made from them: station 3 is a copy
        // of station 0, and so on.
        for (int i = 0; i < stations; ++i) {
            const StationSpec& s = profileStations[i % 3];
            // The index 2 sends the texts to "Instrument", which is why the templates give only
            // two value lists.
            EXPECT_EQ(fixture::appendStation(coll, st, s.cruise, s.values, s.texts.size(), 2, s.texts), QEL::NoErr);
        }
        coll.writeLogRecord("EDIT", "before conversion");
        writeFile(coll.baseDir() + "views/Main.xview", "<view/>");
        writeFile(coll.baseDir() + "settings", "[General]\nKept=1\n");
        return path;
    }

    // Rewrites the collection as time series without its second data variable.
    static QEL::Status rewriteWithoutTemperature(RCollection& coll)
    {
        // Clones of variables 0 and 2, so "Instrument" moves from position 2 to 1. They are
        // released only after the call that uses them has returned.
        QELVarPtrList datas;
        datas << coll.dataVar(0)->createClone() << coll.dataVar(2)->createClone();
        // The last argument, true, asks for the records to be rewritten. With false, as in the
        // in-place test, only the description changes. The collection must already be QELCF6,
        // otherwise the rewrite is refused.
        const QEL::Status status
            = coll.convertCollection(nullptr, &datas, QELCollection::Ocean, QELCollection::TimeSeries, 0, true);
        datas.clear();
        return status;
    }

    // The collection's contents station by station.
    static std::vector<QStringList> contents(RCollection& coll)
    {
        std::vector<QStringList> all;
        for (int i = 0; i < coll.stationCount(); ++i)
            all.push_back(stationContents(coll, i));
        return all;
    }

    QTemporaryDir dir;
};
} // namespace

// Station contents, companions and log must survive the change of format, and the collection must
// stay open at the same path. All of this is checked on the open object, and the contents again on
// a new one.
TEST_F(RCollectionConversionTest, Cf5BecomesOneCf6CollectionUnderItsOwnName)
{
    const QString path = makeCf5("Coll");
    // Takes the first name that the conversion would use for its copy, so the copy has to become
    // "Coll(2)" and this file must stay untouched.
    writeFile(dir.filePath("Coll(1).qel"), "not ours");
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    const std::vector<QStringList> before = contents(coll);

    ASSERT_EQ(coll.convertCollection(), QEL::NoErr);
    EXPECT_TRUE(coll.isOpen());
    EXPECT_EQ(coll.format(), QELCF6);
    EXPECT_EQ(coll.filePath(), path);
    EXPECT_EQ(contents(coll), before);
    // The eleven mandatory variables of QELCF5 plus the accession number and the smallest and
    // largest primary value: 11 + 3 = 14.
    EXPECT_EQ(coll.metaVarCount(), 14);
    RStation st(&coll, 10);
    ASSERT_EQ(st.readMetaData(2), QEL::NoErr);
    // The QELCF5 stations get their accession numbers on conversion, counted from 1, so the
    // station with id 2 has 3.
    EXPECT_EQ(st.accessionNumber(), 3u);

    // The copy went, the other collection's file and the companions stayed.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Coll(2).qel")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Coll(2).Data")));
    EXPECT_EQ(fileBytes(dir.filePath("Coll(1).qel")), "not ours");
    // The complete list also rules out a backup or a second copy beside the collection.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Coll(1).qel", "Coll.qel"}));
    EXPECT_EQ(fileBytes(coll.baseDir() + "views/Main.xview"), "<view/>");
    EXPECT_TRUE(fileBytes(coll.baseDir() + "settings").contains("Kept=1"));
    const QStringList log = fixture::fileLines(coll.baseDir() + "logfile");
    ASSERT_GE(log.size(), 3);
    // The old log is carried over just once; the import record and then the conversion record
    // follow it as the last two lines.
    EXPECT_TRUE(log.filter("before conversion").size() == 1);
    EXPECT_TRUE(log.at(log.size() - 2).contains("\tIMPORT\t3 station(s) imported from " + path + " ("));
    EXPECT_TRUE(log.last().endsWith("\tCOLLECTION_CONVERSION")) << log.last().toStdString();

    coll.close();
    RCollection again(path);
    EXPECT_EQ(again.open(QEL::ReadWrite), QEL::NoErr);
    EXPECT_EQ(again.format(), QELCF6);
    EXPECT_EQ(contents(again), before);
    // A converted collection is converted no more.
    EXPECT_EQ(again.convertCollection(), QEL::NoErr);
    // An unchanged line count shows that the second call returned without doing or logging
    // anything.
    EXPECT_EQ(fixture::fileLines(again.baseDir() + "logfile").size(), log.size());
}

// A generic collection keeps its companions beside the .var file, whereas QELCF6 has them in a
// data directory. The conversion therefore changes the path as well and has to move the files.
TEST_F(RCollectionConversionTest, GenericBecomesCf6WithItsCompanionsInside)
{
    const QString path = dir.filePath("Gen.var");
    {
        // The handle lives only in this block, so it is gone before the collection is opened
        // below.
        QELCollection handle(path, QELCollection::genericTemplateText);
        QELVariable depth("Depth", "m", V::BASIC, 1);
        QELVariable temp("Temperature", "degC", V::BASIC, 3);
        ASSERT_EQ(handle.create({}, {&depth, &temp}, 0, QELCollection::Ocean, QELCollection::Profiles,
                                QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                  QEL::NoErr);
    }
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    ASSERT_EQ(coll.format(), QELGENERIC);
    RStation st(&coll, 100);
    // No text variable here: the texts only supply the sample count, and the two value lists match
    // the two variables.
    for (const StationSpec& s : profileStations)
        ASSERT_EQ(fixture::appendStation(coll, st, s.cruise, s.values, s.texts.size()), QEL::NoErr);
    coll.writeLogRecord("EDIT", "before conversion");
    writeFile(dir.filePath("Gen.info"), "about Gen");
    writeFile(dir.filePath("Main.xview"), "<view/>");
    // Makes this the last view, whose remembered path must afterwards point to the moved file.
    ASSERT_TRUE(coll.rememberViewFile(dir.filePath("Main.xview")));
    const std::vector<QStringList> before = contents(coll);

    ASSERT_EQ(coll.convertCollection(), QEL::NoErr);
    EXPECT_TRUE(coll.isOpen());
    EXPECT_EQ(coll.format(), QELCF6);
    EXPECT_EQ(coll.filePath(), dir.filePath("Gen.qel"));
    EXPECT_EQ(coll.baseDir(), dir.filePath("Gen.Data/"));
    EXPECT_EQ(contents(coll), before);
    // Only the new file set is left; the companions and the last view are inside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"Gen.Data", "Gen.qel"}));
    EXPECT_EQ(fileBytes(coll.baseDir() + "info"), "about Gen");
    EXPECT_EQ(fileBytes(coll.baseDir() + "views/Main.xview"), "<view/>");
    EXPECT_EQ(coll.lastViewFile(), coll.baseDir() + "views/Main.xview");
    const QStringList log = fixture::fileLines(coll.baseDir() + "logfile");
    EXPECT_EQ(log.filter("before conversion").size(), 1);
    EXPECT_EQ(log.filter("\tIMPORT\t3 station(s) imported from " + path + " (").size(), 1);
    EXPECT_TRUE(log.last().endsWith("\tCOLLECTION_CONVERSION"));

    coll.close();
    RCollection again(dir.filePath("Gen.qel"));
    ASSERT_EQ(again.open(QEL::ReadWrite), QEL::NoErr);
    EXPECT_EQ(again.format(), QELCF6);
    EXPECT_EQ(contents(again), before);
}

// The four faults strike at different stages: two while the copy is being written (CollWriteErr)
// and two while it takes the place of the original (CollCreateErr). In each case the original must
// be left open, in QELCF5 and byte for byte the same.
TEST_F(RCollectionConversionTest, FailedConversionLeavesTheOriginalAsItWas)
{
    enum Fault { Refused, Unreadable, Blocked, BlockedLate };
    struct Case
    {
        const char* name;
        Fault fault;
        QEL::Status expected;
    };
    const Case cases[] = {
        // A station without position is stored but refused by the checked write of the copy.
        {"Refused", Refused, QEL::CollWriteErr},
        // The last station's samples are cut off.
        {"Unreadable", Unreadable, QEL::CollWriteErr},
        // An own file that cannot be moved aside stops the take-over half-way.
        {"Blocked", Blocked, QEL::CollCreateErr},
        // The new description cannot take its place after the new records did.
        {"BlockedLate", BlockedLate, QEL::CollCreateErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeCf5(c.name);
        RCollection coll(path);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        // writeMetaData stores the station without a position; the refusal comes later, when the
        // conversion writes it to the copy.
        if (c.fault == Refused) {
            RStation st(&coll, 10);
            ASSERT_EQ(st.readMetaData(1), QEL::NoErr);
            st.setMetaValue(V::METALONGITUDE, QEL::missDOUBLE, '0');
            ASSERT_EQ(st.writeMetaData(1), QEL::NoErr);
        } else if (c.fault == Unreadable) {
            // Four bytes less cut into the samples stored last, while the stations before stay
            // readable.
            ASSERT_TRUE(QFile::resize(coll.baseDir() + "data", QFileInfo(coll.baseDir() + "data").size() - 4));
        }
        // Recorded after the damage, so the comparison below is with the damaged state and not
        // with a sound collection.
        const QByteArray bytes = collectionBytes(coll);
        const std::vector<QStringList> before = contents(coll);
        const QStringList log = fixture::fileLines(coll.baseDir() + "logfile");

        {
            // Lives in a block of its own, so the injected fault is gone before the checks touch
            // the files.
            std::unique_ptr<FileFaultInjection> fault;
            if (c.fault == Blocked)
                fault = std::make_unique<FileFaultInjection>(FileStep::Move, coll.baseDir() + "metadata");
            // With no other file in the way the copy is numbered (1), so this name stands for the
            // new description on its way to the original's place.
            if (c.fault == BlockedLate)
                fault = std::make_unique<FileFaultInjection>(FileStep::Move, QString(c.name) + "(1).qel");
            EXPECT_EQ(coll.convertCollection(), c.expected);
        }
        EXPECT_TRUE(coll.isOpen());
        EXPECT_EQ(coll.format(), QELCF5);
        EXPECT_EQ(collectionBytes(coll), bytes);
        EXPECT_EQ(contents(coll), before);
        EXPECT_EQ(fixture::fileLines(coll.baseDir() + "logfile"), log);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString(c.name) + "(1).qel")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString(c.name) + "(1).Data")));
        EXPECT_FALSE(QFileInfo::exists(path + ".backup"));
        // Backups and partial files are made inside the data directory, so it is searched as well
        // as the folder around it.
        EXPECT_EQ(QDir(coll.baseDir()).entryList({"*.backup*", "*.part*"}), QStringList());
    }
}

// A rewrite of a QELCF6 collection replaces its description, records and blocks and the string
// pool they refer to as one group: a failure half-way leaves every file, and so every label, as
// it was.
TEST_F(RCollectionConversionTest, FailedRewriteLeavesRecordsAndTheirPoolTogether)
{
    // Each case stops the replacement at another point, either by a folder that stands where a
    // file is expected or by one refused move.
    const struct
    {
        const char* name;
        const char* folder;       // stands in the collection's data directory
        const char* refusedMove;  // a move of the file at the path ending so fails
    } cases[] = {
        {"FolderAtLog", "~stringpool/x", nullptr},
        // after the own records went aside
        {"OwnPoolStays", nullptr, "OwnPoolStays.Data/stringpool"},
        // after the rewritten records moved in
        {"NewPoolStaysOut", nullptr, "NewPoolStaysOut(1).Data/stringpool"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeCf5(c.name);
        {
            // Converts first, since a rewrite needs QELCF6, and then changes a label and adds a
            // history entry so that the pools have contents of their own. The block ends before
            // the collection is opened again.
            RCollection coll(path);
            ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
            ASSERT_EQ(coll.convertCollection(), QEL::NoErr);
            // The label added last comes first in the rewritten pool, so both pools differ.
            RStation st(&coll, 10);
            ASSERT_EQ(st.readMetaData(0), QEL::NoErr);
            ASSERT_EQ(st.setMetaValue(V::METACRUISE, QString("C9"), '0'), QEL::NoErr);
            ASSERT_EQ(st.writeMetaData(0), QEL::NoErr);
            ASSERT_NE(coll.appendHistoryString(st.accessionNumber(), "relabelled"), QEL::missUINT32);
        }
        RCollection coll(path);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        // The file "x" turns "~stringpool" into a folder, in the place where the change log of the
        // string pool belongs.
        if (c.folder)
            writeFile(coll.baseDir() + c.folder, "x");
        const std::vector<QStringList> before = contents(coll);
        // Makes sure that the new label was stored; without it both pools could have the same
        // order and a mix-up would not show.
        ASSERT_EQ(before.at(0).at(0), "C9");
        const QStringList history = coll.historyStrings(1);
        // Adds the pool and history files to the bytes compared, because the records refer to
        // labels by their place in the pool.
        const auto groupBytes = [&coll]() {
            QByteArray bytes = collectionBytes(coll);
            for (const char* name : {"stringpool", "history", "historypool"})
                bytes += fileBytes(coll.baseDir() + name);
            return bytes;
        };
        // The bytes are taken with the collection closed, here and at the end, so that changes
        // made by opening or closing it are not mistaken for traces of the rewrite.
        coll.close();
        const QByteArray bytes = groupBytes();
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        {
            std::unique_ptr<FileFaultInjection> fault;
            if (c.refusedMove)
                fault = std::make_unique<FileFaultInjection>(FileStep::Move, c.refusedMove);
            EXPECT_EQ(rewriteWithoutTemperature(coll), QEL::CollCreateErr);
        }
        EXPECT_TRUE(coll.isOpen());
        // Still three variables: the description in memory must not keep the two of the failed
        // rewrite.
        EXPECT_EQ(coll.dataVarCount(), 3);
        EXPECT_EQ(contents(coll), before);
        EXPECT_EQ(coll.historyStrings(1), history);
        coll.close();
        EXPECT_EQ(groupBytes(), bytes);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString(c.name) + "(1).qel")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString(c.name) + "(1).Data")));
        EXPECT_EQ(QDir(coll.baseDir()).entryList({"*.backup*", "*.part*"}), QStringList());
    }
}

// Covers all three kinds of call on a read-only collection: conversion, in-place change and
// rewrite. Only a conversion that has nothing to do succeeds.
TEST_F(RCollectionConversionTest, ReadOnlyRunsChangeNothing)
{
    const QString path = makeCf5("Shared", 2);
    RCollection coll(path);
    // For read-only access CollReadOnly is the expected result of a successful open, not a
    // failure; the collection is used right after it.
    ASSERT_EQ(coll.open(QEL::ReadOnly), QEL::CollReadOnly);
    const QByteArray bytes = collectionBytes(coll);
    EXPECT_EQ(coll.convertCollection(), QEL::CollReadOnly);
    // The qualified name picks the base class version of the method.
    QList<QELVariable*> datas = coll.QELCollection::dataVarPtrList();
    EXPECT_EQ(coll.convertCollection(nullptr, &datas, QELCollection::Ocean, QELCollection::Profiles, 0, false),
              QEL::CollReadOnly);
    EXPECT_EQ(collectionBytes(coll), bytes);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Shared(1).qel")));

    // The current format needs no conversion, whatever the access.
    coll.close();
    RCollection rw(path);
    ASSERT_EQ(rw.open(QEL::ReadWrite), QEL::NoErr);
    ASSERT_EQ(rw.convertCollection(), QEL::NoErr);
    rw.close();
    RCollection cf6(path);
    ASSERT_EQ(cf6.open(QEL::ReadOnly), QEL::CollReadOnly);
    // NoErr although the access is read-only, because the format is checked before the access
    // matters.
    EXPECT_EQ(cf6.convertCollection(), QEL::NoErr);
    // The variable rewrite of a shared collection is refused.
    EXPECT_EQ(cf6.convertCollection(nullptr, nullptr, QELCollection::Ocean, QELCollection::Profiles, 0, true),
              QEL::CollReadOnly);
}

TEST_F(RCollectionConversionTest, RewriteChangesTheVariablesAndKeepsThePassword)
{
    const QString path = makeCf5("Rewrite");
    {
        RCollection coll(path);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        // A rewrite of a QELCF5 collection is refused, even though it is open for writing; it has
        // to be converted first.
        EXPECT_EQ(coll.convertCollection(nullptr, nullptr, QELCollection::Ocean, QELCollection::Profiles, 0, true),
                  QEL::CollFormatUnsupported);
        ASSERT_EQ(coll.convertCollection(), QEL::NoErr);
        ASSERT_TRUE(coll.changePassword(QString(), "secret"));
    }
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite, "secret"), QEL::NoErr);
    ASSERT_TRUE(coll.isPasswordProtected());
    {
        // A pooled label added last is written first, so the pool of the rewrite has another order.
        RStation st(&coll, 10);
        ASSERT_EQ(st.readMetaData(0), QEL::NoErr);
        ASSERT_EQ(st.setMetaValue(V::METACRUISE, QString("C9"), '0'), QEL::NoErr);
        ASSERT_EQ(st.writeMetaData(0), QEL::NoErr);
        // Station 0 has accession number 1, so the entry is found again below with
        // historyStrings(1).
        ASSERT_NE(coll.appendHistoryString(st.accessionNumber(), "relabelled"), QEL::missUINT32);
    }
    // The expected contents are derived from the state before the rewrite, after the label change,
    // so entry 0 of station 0 is already C9.
    std::vector<QStringList> expected = contents(coll);
    // Temperature goes; the values of the others stay.
    for (QStringList& station : expected)
        for (int s = 1; s < station.size(); ++s) {
            // Entry 0 is the cruise, hence the start at 1. A sample "0.0 5.500 CTD" becomes "0.0
            // CTD". This works because none of the texts contains a space.
            QStringList parts = station[s].split(' ');
            parts.removeAt(1);
            station[s] = parts.join(' ');
        }
    ASSERT_EQ(rewriteWithoutTemperature(coll), QEL::NoErr);
    EXPECT_TRUE(coll.isOpen());
    EXPECT_TRUE(coll.isPasswordProtected());
    EXPECT_EQ(coll.dataVarCount(), 2);
    EXPECT_EQ(contents(coll), expected);
    QELCollection::DataField field;
    QELCollection::DataType type;
    coll.generalProperties(field, type);
    EXPECT_EQ(type, QELCollection::TimeSeries);
    RStation st(&coll, 10);
    ASSERT_EQ(st.readMetaData(2), QEL::NoErr);
    // Accession numbers must survive the rewrite, since history entries are filed under them.
    EXPECT_EQ(st.accessionNumber(), 3u);
    EXPECT_EQ(coll.historyStrings(1), QStringList({"relabelled"}));
    EXPECT_TRUE(fixture::fileLines(coll.baseDir() + "logfile").last().endsWith("\tCOLLECTION_CONVERSION"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Rewrite(1).qel")));
    coll.close();

    RCollection again(path);
    // Opening without the password fails, and the same object can then be opened with it.
    EXPECT_EQ(again.open(QEL::ReadWrite), QEL::CollOpenErr);
    EXPECT_EQ(again.open(QEL::ReadWrite, "secret"), QEL::NoErr);
    EXPECT_EQ(again.dataVarCount(), 2);
}

// A change that needs no new records must leave "data" and "metadata" as they are, byte for byte,
// while names, decimals, field and type still reach the description.
TEST_F(RCollectionConversionTest, InPlaceChangeRewritesOnlyTheDescription)
{
    const QString path = makeCf5("InPlace", 2);
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    // Returns false because these are the values the collection was made with, so nothing changes.
    EXPECT_FALSE(coll.setGeneralProperties(QELCollection::Ocean, QELCollection::Profiles));
    const QByteArray data = fileBytes(coll.baseDir() + "data");
    const QByteArray metadata = fileBytes(coll.baseDir() + "metadata");

    QELVarPtrList datas;
    // The list holds only the changed variable, at position 0. It is still applied to variable 1,
    // whose id the clone carries.
    datas << coll.dataVar(1)->createClone();
    datas.first()->setName("Temp");
    datas.first()->setDecimalCount(4);
    QELVarPtrList tooFew;
    tooFew << coll.metaVar(0)->createClone();
    // A meta list with one variable out of eleven is refused, whereas the data list below may hold
    // just the variable to change.
    EXPECT_EQ(coll.convertCollection(&tooFew, nullptr, QELCollection::Ocean, QELCollection::Profiles, 0, false),
              QEL::BadParameter);
    tooFew.clear();
    ASSERT_EQ(coll.convertCollection(nullptr, &datas, QELCollection::Atmosphere, QELCollection::TimeSeries, 0, false),
              QEL::NoErr);
    datas.clear();
    EXPECT_EQ(fileBytes(coll.baseDir() + "data"), data);
    EXPECT_EQ(fileBytes(coll.baseDir() + "metadata"), metadata);
    coll.close();

    RCollection again(path);
    ASSERT_EQ(again.open(QEL::ReadWrite), QEL::NoErr);
    QELCollection::DataField field;
    QELCollection::DataType type;
    again.generalProperties(field, type);
    EXPECT_EQ(field, QELCollection::Atmosphere);
    EXPECT_EQ(type, QELCollection::TimeSeries);
    EXPECT_EQ(again.dataVar(1)->nameLabel(), "Temp");
    EXPECT_EQ(again.dataVar(1)->decimalCount(), 4);
    // The id stays 1 even though the variable stood first in the list passed.
    EXPECT_EQ(again.dataVar(1)->varID(), 1);
}

// The setter reports whether something changed. It is called with the current values, with new
// ones and with the same new ones again, and only the second call may return true. The description
// on disk must stay as it was throughout.
TEST_F(RCollectionConversionTest, GeneralPropertiesChangeTheStorageButWriteNothing)
{
    const QString generic = dir.filePath("Props.var");
    {
        QELCollection handle(generic, QELCollection::genericTemplateText);
        QELVariable depth("Depth", "m", V::BASIC, 1);
        ASSERT_EQ(handle.create({}, {&depth}, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                                QELQualityFlagSet::QEL),
                  QEL::NoErr);
    }
    enum Storage { Cf5, Generic, NetCdf, None };
    struct
    {
        const char* name;
        Storage storage;
        bool changes;
    } cases[] = {
        {"QELCF5", Cf5, true},
        {"generic", Generic, true},
        // The netCDF emulation sets them up on its read-only storage.
        {"netCDF", NetCdf, true},
        {"no storage", None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name decides which storage the collection gets; the .nc and .txt files are not
        // created, and those collections are not opened.
        const QString path = c.storage == Cf5 ? makeCf5("Props", 1)
            : c.storage == Generic            ? generic
            : c.storage == NetCdf             ? dir.filePath("props.nc")
                                              : dir.filePath("props.txt");
        RCollection coll(path);
        if (c.storage == Cf5 || c.storage == Generic) {
            ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        }
        const QByteArray description = fileBytes(coll.filePath());
        QELCollection::DataField field;
        QELCollection::DataType type;
        coll.generalProperties(field, type);
        EXPECT_FALSE(coll.setGeneralProperties(field, type));
        EXPECT_EQ(coll.setGeneralProperties(QELCollection::Atmosphere, QELCollection::TimeSeries), c.changes);
        coll.generalProperties(field, type);
        // Reads the values back, so the return value and the actual state have to agree, also
        // where there is no storage to change.
        EXPECT_EQ(field == QELCollection::Atmosphere && type == QELCollection::TimeSeries, c.changes);
        EXPECT_FALSE(coll.setGeneralProperties(QELCollection::Atmosphere, QELCollection::TimeSeries));
        EXPECT_EQ(fileBytes(coll.filePath()), description);
    }
}

// The 16 variables are the eleven mandatory ones, the accession number at position 11, the two
// extended ones, and the minimum and maximum of the primary variable.
TEST_F(RCollectionConversionTest, Cf6CompatibleMetaVariables)
{
    // Two extended meta variables after the eleven mandatory QELCF5 ones: ids 11 and 12.
    const QString path = dir.filePath("Extended.qel");
    {
        QELCollection handle(path, QELCollection::cf5TemplateText);
        QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF5);
        metas << new QELVariable("Investigator", "", 0, QELQualityFlagSet::QEL, V::METAINVESTIGATOR, V::TEXT, 40)
              << new QELVariable("Bot. Depth", "m", 0, QELQualityFlagSet::QEL, V::METABOTDEPTH, V::FLOAT);
        QList<QELVariable*> datas {new QELVariable("Depth", "m")};
        ASSERT_EQ(handle.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                                QELQualityFlagSet::QEL),
                  QEL::NoErr);
        metas.clear();
        // A plain QList does not delete the objects it points to.
        qDeleteAll(datas);
    }
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    struct Case
    {
        bool keepIds;
        QList<int> tailIds;
    };
    // With keepIds the two extended variables keep their source ids 11 and 12, and the two added
    // at the end get 12 and 13. The ids are then not unique: 11 and 12 each occur twice. Without
    // it every id equals the position, so the tail is 12 to 15.
    const Case cases[] = {{true, {11, 12, 12, 13}}, {false, {12, 13, 14, 15}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepIds);
        QELVarPtrList vars = coll.qelcf6CompatibleMetaVars(c.keepIds);
        ASSERT_EQ(vars.size(), 16);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(vars.at(i)->varID(), i);
        QList<int> tail;
        for (int i = 12; i < 16; ++i)
            tail << vars.at(i)->varID();
        EXPECT_EQ(tail, c.tailIds);
        EXPECT_EQ(vars.at(11)->type(), V::METAACCESSIONNUMBER);
        // "Investigator" was created as TEXT and comes back as indexed text; the numeric depth
        // keeps its type.
        EXPECT_EQ(vars.at(12)->valueType(), V::INDEXED_TEXT);
        EXPECT_EQ(vars.at(13)->valueType(), V::FLOAT);
        EXPECT_EQ(vars.at(14)->nameLabel(), "PrimaryVarMin");
        EXPECT_EQ(vars.at(15)->nameLabel(), "PrimaryVarMax");
        vars.clear();
    }
}

// Settings are written only for a key variable association. A second creation at the same path
// must empty the collection but leave the settings of the first alone.
TEST_F(RCollectionConversionTest, CreationStoresKeyVariablesOnlyWhenThereAreAny)
{
    struct Case
    {
        const char* name;
        bool withAssociation;
    };
    for (const Case& c : {Case {"Plain", false}, Case {"Keyed", true}}) {
        SCOPED_TRACE(c.name);
        QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        QELVarPtrList datas;
        datas << new QELVariable("Pressure", "dbar") << new QELVariable("Temperature", "degC");
        QELCollectionInfo info(metas, datas, 0, {}, QELCollection::Ocean, QELCollection::Profiles,
                               QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
        if (c.withAssociation)
            info.insertKeyVarAssoc(KVPressure, 0);
        RCollection coll(dir.filePath(QString(c.name) + ".qel"));
        ASSERT_EQ(coll.createCollection(info), QEL::NoErr);
        EXPECT_EQ(QFileInfo::exists(coll.settingsFilePath()), c.withAssociation);
        if (c.withAssociation) {
            // The 2 is the number of data variables; the association made above has to come back
            // as variable 0.
            RKeyVarInfo keys(coll.settingsFilePath(), 2);
            EXPECT_EQ(keys.varID(KVPressure, {}), 0);
        }
        // A collection at the path is replaced; its settings stay.
        {
            // Puts one station into the collection, so that the count of 0 at the end proves the
            // replacement.
            RCollection old(coll.filePath());
            ASSERT_EQ(old.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&old, 10);
            ASSERT_EQ(fixture::appendStation(old, st, "C1", {{1}, {2}}, 1), QEL::NoErr);
        }
        RCollection again(coll.filePath());
        // The second creation has no association of its own, so a settings file found afterwards
        // can only be the one from before.
        info.clearKeyVarAssocs();
        ASSERT_EQ(again.createCollection(info), QEL::NoErr);
        EXPECT_EQ(QFileInfo::exists(coll.settingsFilePath()), c.withAssociation);
        ASSERT_EQ(again.open(QEL::ReadWrite), QEL::NoErr);
        EXPECT_EQ(again.stationCount(), 0);
    }
}

// Exports a chosen few, then all stations, then single ones with vocabulary codes, and at last
// aborts. The source holds one station that the checked write refuses, so the first two exports
// end with ImportProblems although their collections are usable.
TEST_F(RCollectionConversionTest, ExportWritesChosenStationsAndCountsThem)
{
    const QString path = makeCf5("Source", 301);
    int levels = 0;
    int steps = 0;
    bool abort = false;
    // The callback captures its variables by reference: setting abort later makes the same
    // progress object stop the next export. Only reports of the export task at level 1 are counted
    // as steps.
    RProgress progress(RProgress::Callback([&](double, RProgress::Task task, int level, bool) {
        if (task == RProgress::ExportingStationData && level == 1)
            ++steps;
        levels = std::max(levels, level);
        return abort;
    }));
    RCollection coll(path, QString(), &progress);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    // A station refused by the checked write is listed in the new collection's log.
    {
        RStation st(&coll, 10);
        ASSERT_EQ(st.readMetaData(4), QEL::NoErr);
        st.setMetaValue(V::METALATITUDE, QEL::missDOUBLE, '0');
        ASSERT_EQ(st.writeMetaData(4), QEL::NoErr);
    }

    QELVarPtrList metas = coll.qelcf6CompatibleMetaVars(false);
    QList<QELVariable*> datas {coll.dataVar(1)};
    // Station 4 is the refused one, so stations 1 and 2 are written and get the ids 0 and 1 in the
    // target.
    int ids[] = {4, 1, 2};
    const QString target = dir.filePath("Target.qel");
    ASSERT_EQ(coll.exportAsCollection(target, metas, datas, -1, ids, 3, false, false, true, "exported", false),
              QEL::ImportProblems);
    // Nothing was reported at level 1 so far, so steps is still 0 and the count below belongs to
    // the second export alone.
    EXPECT_EQ(levels, 0);
    {
        RCollection out(target);
        ASSERT_EQ(out.open(QEL::ReadWrite), QEL::NoErr);
        EXPECT_EQ(out.format(), QELCF6);
        EXPECT_EQ(out.stationCount(), 2);
        // A single variable gets a "Dummy" in front.
        ASSERT_EQ(out.dataVarCount(), 2);
        EXPECT_EQ(out.dataVar(1)->nameLabel(), "Temperature");
        // Station 0 of the target is station 1 of the source, of cruise C2. The blank before each
        // value is the separator after the empty "Dummy" value.
        EXPECT_EQ(stationContents(out, 0), QStringList({"C2", " 7.000", " 6.500"}));
        RStation st(&out, 10);
        ASSERT_EQ(st.readMetaData(1), QEL::NoErr);
        EXPECT_EQ(out.historyStrings(st.accessionNumber()), QStringList({"exported"}));
        const QStringList log = fixture::fileLines(out.baseDir() + "logfile");
        EXPECT_EQ(log.filter("not written").size(), 1);
        EXPECT_EQ(log.filter("\tIMPORT\t2 station(s) imported from " + path).size(), 1);
    }

    // All 301 stations, three steps of 100. Without the primary variable in the list the first
    // variable becomes primary.
    const QString all = dir.filePath("All.qel");
    // "Depth", the primary variable of the source, is left out on purpose and "Instrument" is put
    // first.
    QList<QELVariable*> allDatas {coll.dataVar(2), coll.dataVar(1)};
    EXPECT_EQ(coll.exportAsCollection(all, metas, allDatas, -1, nullptr, 0, true, false, false, QString(), false),
              QEL::ImportProblems);
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(steps, 1 + 3 + 1);
    RCollection out(all);
    ASSERT_EQ(out.open(QEL::ReadWrite), QEL::NoErr);
    // All 301 stations less the refused station 4.
    EXPECT_EQ(out.stationCount(), 300);
    EXPECT_EQ(out.primaryVarID(), 0);
    EXPECT_EQ(out.primaryVar()->nameLabel(), "Instrument");

    // The contributor codes follow the P01 codes, and only when there are P01 codes.
    struct P35Case
    {
        const char* name;
        bool withP01;
        int metaCount;
    };
    // Without P01 codes the usual 14 meta variables remain. With them there are 16: the P01 codes
    // put in here and the contributor codes that the export adds.
    for (const P35Case& c : {P35Case {"NoP01", false, 14}, P35Case {"P01", true, 16}}) {
        SCOPED_TRACE(c.name);
        QELVarPtrList withCodes = coll.qelcf6CompatibleMetaVars(false);
        // Position 12 is right after the accession number, so the contributor codes are expected
        // at 13.
        if (c.withP01)
            withCodes.insert(12, RMetaVarInfoSet(RMetaVarInfoSet::Optional).firstMetaVariableOf(V::METASDNP01CODES));
        const QString p35 = dir.filePath(QString(c.name) + ".qel");
        // Only station 0, which has a position, so this export ends without problems.
        int first[] = {0};
        EXPECT_EQ(coll.exportAsCollection(p35, withCodes, allDatas, -1, first, 1, true, false, false, QString(), true),
                  QEL::NoErr);
        withCodes.clear();
        RCollection out(p35);
        ASSERT_EQ(out.open(QEL::ReadWrite), QEL::NoErr);
        EXPECT_EQ(out.metaVarCount(), c.metaCount);
        if (c.withP01) {
            EXPECT_EQ(out.metaVar(12)->type(), V::METASDNP01CODES);
            EXPECT_EQ(out.metaVar(13)->type(), V::METASDNP35CONTRIBUTORCODES);
        }
    }

    // An abort removes the new collection.
    abort = true;
    const QString aborted = dir.filePath("Aborted.qel");
    EXPECT_EQ(coll.exportAsCollection(aborted, metas, allDatas, -1, nullptr, 0, true, false, false, QString(), false),
              QEL::UserAbort);
    // Both the description file and the data directory have to be gone.
    EXPECT_FALSE(QFileInfo::exists(aborted));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Aborted.Data")));
    metas.clear();
}

// The first export checks that texts and history are complete in their own files. The second makes
// saving the history fail, after which no half-saved collection may remain.
TEST_F(RCollectionConversionTest, ExportSavesThePoolsOfTheNewCollectionOrRemovesIt)
{
    const QString path = makeCf5("Source");
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    QELVarPtrList metas = coll.qelcf6CompatibleMetaVars(false);
    QList<QELVariable*> datas {coll.dataVar(0), coll.dataVar(1), coll.dataVar(2)};

    // The texts and history pairs reach the pool files; no change log is left beside them.
    const QString target = dir.filePath("Target.qel");
    ASSERT_EQ(coll.exportAsCollection(target, metas, datas, -1, nullptr, 0, false, false, true, "exported", false),
              QEL::NoErr);
    {
        RCollection out(target);
        ASSERT_EQ(out.open(QEL::ReadWrite), QEL::NoErr);
        for (const char* name : {"history", "historypool", "stringpool"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(QFileInfo::exists(out.baseDir() + name));
            EXPECT_FALSE(QFileInfo::exists(out.baseDir() + "~" + name));
        }
        // All three data variables were passed in their own order, so the contents must agree line
        // by line.
        EXPECT_EQ(contents(out), contents(coll));
        RStation st(&out, 10);
        for (int id = 0; id < out.stationCount(); ++id) {
            ASSERT_EQ(st.readMetaData(id), QEL::NoErr);
            // The text given with the export is attached to every station, under its accession
            // number.
            EXPECT_EQ(out.historyStrings(st.accessionNumber()), QStringList({"exported"}));
        }
    }

    // A history file that cannot be saved (a folder in its place) would lose the pairs, which were in no change
    // log either: the new collection goes.
    const QString blocked = dir.filePath("Blocked.qel");
    // Made before the export, so the data directory already exists. The folder inside keeps
    // "history" from being an empty directory.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Blocked.Data/history/inside")));
    EXPECT_EQ(coll.exportAsCollection(blocked, metas, datas, -1, nullptr, 0, false, false, true, "exported", false),
              QEL::CollWriteErr);
    EXPECT_FALSE(QFileInfo::exists(blocked));
    metas.clear();
}
