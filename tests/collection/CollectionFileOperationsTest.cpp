/*
 * Runs copy, rename, removal, take-over and packaging of collections on real files in a temporary
 * folder, and checks that an operation leaves the expected files or, when it fails, the folder as
 * it was. Most tests are tables: a case empties the folder, builds its collections, prepares a
 * special state, runs the operation, often with a file step made to fail, and compares entry names
 * or bytes with a snapshot. Station temperatures derive from a base value, so reading them back
 * tells whose records a file set holds: 10 for the own collection, 100 for the other one.
 */
#include "collection/CollectionPassword.h"
#include "collection/PCF5Collection.h"
#include "collection/PCF6Collection.h"
#include "collection/PCollectionFileSet.h"
#include "util/FileFaults.h"
#include "collection/PGenCollection.h"
#include "collection/PStation.h"
#include "util/RProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DirectorySnapshot.h"
#include "TestFiles.h"

// GoogleTest looks for PrintTo in the namespace of the argument's type, so this has to stand
// outside the unnamed namespace below. A failed comparison of lists then prints the names.
static void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{" << list.join(", ").toStdString() << "}";
}

namespace {
using V = QELVariable;

// A QELCF5 storage whose format may name extra data files, as the pool files of later formats:
// the copied ones form one group, the taken-over ones another that moves in with the records.
class Storage : public PCF5Collection
{
public:
    using PCF5Collection::PCF5Collection;
    // Names relative to the data directory. Both lists are empty at first, which leaves the file
    // set of PCF5Collection as it is; a test fills them before it runs the operation.
    QStringList copied, takenOver;

    // The names are resolved against the data directory of the path asked for, so the same lists
    // describe the extra files of the own collection, of a copy's target and of a take-over's
    // source.
    PCollectionFileSet fileSetAt(const QString& path) const override
    {
        PCollectionFileSet set = PCF5Collection::fileSetAt(path);
        for (const QString& name : copied) {
            PCollectionFileSet::File file {set.dataDir() + name};
            file.group = 1;
            set.addFile(file);
        }
        for (const QString& name : takenOver) {
            PCollectionFileSet::File file {set.dataDir() + name};
            file.group = 2;
            // Files in the copied list leave this at its default; this group alone is marked to
            // move in on a take-over.
            file.takeOver = PCollectionFileSet::MovesIn;
            set.addFile(file);
        }
        return set;
    }
};

QMap<QString, QByteArray> snapshot(const QString& dir)
{
    return directorySnapshot(dir);
}

// Keys of a QMap come in ascending order, so a list compared with this one has to be sorted too.
QStringList entries(const QString& dir)
{
    return snapshot(dir).keys();
}

// The entries of a fixture collection named name: all of them, those a copy holds, and those
// that a removal keeping the settings leaves.
enum Kept { All, Copied, AfterRemoval };
QStringList collectionEntries(const QString& name, Kept kept)
{
    const struct
    {
        const char* path;
        // The two flags are independent: the inventory is copied but does not survive a removal,
        // while web survives a removal but is not copied. Of misc a copy takes the files and one
        // level of sub-directories, so sub/s.txt is there and sub/deep/d.txt is not. Paths ending
        // in a slash are directories.
        bool copied, afterRemoval;
    } fixture[] = {
        {".qel", true, false},
        {".Data/", true, true},
        {".Data/.DS_Store", false, true},
        {".Data/.access", false, true},
        {".Data/data", true, false},
        {".Data/gobjects/", true, true},
        {".Data/gobjects/g.gob", true, true},
        {".Data/gobjects/readme.txt", true, true},
        {".Data/info", true, true},
        {".Data/inventory", true, false},
        {".Data/logfile", true, true},
        {".Data/metadata", true, false},
        {".Data/misc/", true, true},
        {".Data/misc/m.txt", true, true},
        {".Data/misc/readme.txt", true, true},
        {".Data/misc/sub/", true, true},
        {".Data/misc/sub/deep/", false, true},
        {".Data/misc/sub/deep/d.txt", false, true},
        {".Data/misc/sub/s.txt", true, true},
        {".Data/patches/", true, true},
        {".Data/patches/p.txt", true, true},
        {".Data/patches/readme.txt", true, true},
        {".Data/settings", true, true},
        {".Data/views/", true, true},
        {".Data/views/readme.txt", true, true},
        {".Data/views/v.xview", true, true},
        {".Data/web/", false, true},
        {".Data/web/readme.txt", false, true},
        {".Data/web/w.html", false, true},
    };
    QStringList list;
    // The name goes straight in front of the path: "copy" and ".Data/data" give "copy.Data/data".
    for (const auto& e : fixture)
        if (kept == All || (kept == Copied ? e.copied : e.afterRemoval))
            list << name + e.path;
    return list;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

class CollectionFileOperationsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Ends in a slash, so that file names can be appended as they are.
        dir = tmp.path() + "/";
    }

    // A collection with stations whose first temperatures are base, base + 1, ...; left open.
    template<typename C = Storage> std::unique_ptr<C> makeCollection(const QString& name, int stations, double base)
    {
        auto coll = std::make_unique<C>(dir + name + ".qel");
        // The test owns these descriptions and deletes them after create has returned.
        QList<QELVariable*> metas
            = {new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 8), new V("Station", "", V::METASTATION, 0, V::TEXT, 8),
               new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
               new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT)};
        QList<QELVariable*> datas
            = {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT)};
        EXPECT_EQ(coll->create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                               QELQualityFlagSet::QEL),
                  QEL::NoErr);
        qDeleteAll(metas);
        qDeleteAll(datas);
        coll->close();
        // open returns the access it granted and not an error code, so it is compared with the
        // mode asked for.
        EXPECT_EQ(coll->open(QEL::ReadWrite), QEL::ReadWrite);
        for (int i = 0; i < stations; ++i)
            writeStation(*coll, i, base);
        // Counted in the header, as an import leaves it: the operations then start from settled files.
        EXPECT_EQ(coll->writeStationCount(-1), QEL::NoErr);
        return coll;
    }

    // A generic collection of the same stations; left open.
    std::unique_ptr<PGenCollection> makeGeneric(const QString& name, int stations, double base)
    {
        auto coll = std::make_unique<PGenCollection>(dir + name + ".var");
        V depth("Depth", "m", V::BASIC, 1, V::FLOAT);
        V temp("Temperature", "degC", V::BASIC, 3, V::FLOAT);
        EXPECT_EQ(coll->create({}, {&depth, &temp}, 0, QELCollection::Ocean, QELCollection::Profiles,
                               QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                  QEL::NoErr);
        coll->close();
        EXPECT_EQ(coll->open(QEL::ReadWrite, QByteArray()), QEL::ReadWrite);
        for (int i = 0; i < stations; ++i)
            writeStation(*coll, i, base);
        return coll;
    }

    // Adds one station with three samples whose temperatures are base + i, that plus 0.5 and that
    // plus 0.25; for base 100 and i = 2 these are 102, 102.5 and 102.25. The function returns
    // nothing because the ASSERT macros need that: a failing one leaves this function but does not
    // end the test that called it.
    static void writeStation(PCollection& coll, int i, double base)
    {
        PStation st(nullptr, &coll);
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        st.setStringValue(coll.metaVarOfType(V::METACRUISE), 0, "CR", '0', false);
        st.setStringValue(coll.metaVarOfType(V::METASTATION), 0, QString::number(i), '0', false);
        st.setRawValue(coll.metaVarOfType(V::METALONGITUDE), 0, 10, '0');
        st.setRawValue(coll.metaVarOfType(V::METALATITUDE), 0, 50, '0');
        const double depth[] = {1, 2, 3};
        const double temp[] = {base + i, base + i + 0.5, base + i + 0.25};
        const double* columns[] = {depth, temp};
        for (int v = 0; v < 2; ++v)
            ASSERT_EQ(st.setRawValues(v, V::FLOAT, 4, true, false, 3, columns[v], "000", '0'), QEL::NoErr);
        // With -1 going in, the station is added behind those already there. The tests rely on
        // that order, as expectStations derives the value it expects from the index.
        int id = -1;
        ASSERT_EQ(st.writeData(id, true), QEL::NoErr);
    }

    // The fixture collection "coll": two stations and a file in every place the operations treat apart.
    std::unique_ptr<Storage> makeFixture()
    {
        auto coll = makeCollection("coll", 2, 10);
        const QString base = coll->baseDir();
        // Each file holds its own name after "own ", so a test can tell it from a file of the same
        // name that belongs to the target or the source. The other entries listed in
        // collectionEntries, such as data, metadata, logfile and the readme files, come with
        // makeCollection.
        for (const char* name :
             {"settings", "info", "inventory", ".DS_Store", "gobjects/g.gob", "misc/m.txt", "misc/sub/s.txt",
              "misc/sub/deep/d.txt", "patches/p.txt", "views/v.xview", "web/w.html"})
            writeFile(base + name, QByteArray("own ") + name);
        return coll;
    }

    // Stations of the collection read back through a new storage.
    void expectStations(const QString& name, int count, double base)
    {
        SCOPED_TRACE(name.toStdString());
        // A new storage sees what is in the files and not what the storage under test still holds
        // in memory. Generic collections are named with their extension, the others without.
        std::unique_ptr<PCollection> coll;
        if (name.endsWith(".var"))
            coll = std::make_unique<PGenCollection>(dir + name);
        else
            coll = std::make_unique<PCF5Collection>(dir + name + ".qel");
        ASSERT_GE(coll->open(QEL::ReadOnly, QByteArray()), QEL::ReadOnly);
        ASSERT_EQ(coll->stationCount(), count);
        expectStations(*coll, base);
    }
    static void expectStations(PCollection& coll, double base)
    {
        PStation st(nullptr, &coll);
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        for (int i = 0; i < coll.stationCount(); ++i) {
            ASSERT_EQ(st.readData(i), QEL::NoErr);
            ASSERT_EQ(st.sampleCount(), 3);
            // Compares the middle sample of the temperature, base + i + 0.5. With bases 10 and 100
            // and two or three stations the values of two collections cannot coincide.
            EXPECT_FLOAT_EQ(st.data(coll.dataVar(1), false)[1], base + i + 0.5);
        }
    }

    QTemporaryDir tmp;
    QString dir;
};

// The main table: one operation per case on a fresh fixture collection, with the outcome given as
// entry names or as "unchanged", which asks for the same bytes as before.
TEST_F(CollectionFileOperationsTest, operationsLeaveTheFileSetsOrChangeNothingOnFailure)
{
    struct Stations
    {
        const char* name;
        int count;
        double base;
    };
    // What the steps of a case work on; rebuilt for each case, so asked starts from 0.
    struct Context
    {
        CollectionFileOperationsTest* t;
        Storage* coll;
        QString dir;
        int asked = 0;
    };
    using Step = std::function<void(Context&)>;
    using Op = std::function<bool(Context&)>;
    const Step nothing = [](Context&) {};
    const Step closed = [](Context& c) { c.coll->close(); };
    const auto makeSource = [](Context& c) { c.t->makeCollection("src", 3, 100)->close(); };
    // Returns the operation for a target given relative to the test folder. The pointer captured
    // is that of a string literal, so it stays valid while the table is used.
    const auto copyTo = [](const char* target) {
        return [target](Context& c) {
            QStringList views;
            return c.coll->copy(c.dir + target, views, nullptr);
        };
    };
    const auto renameTo = [](const char* target) {
        return [target](Context& c) {
            // The collection is closed first and stays so, which means the last check of the loop,
            // on the storage that did the work, does not apply to these cases.
            c.coll->close();
            QString view;
            QStringList views;
            return c.coll->rename(c.dir + target, view, views);
        };
    };
    const auto takeOver = [](const char* source) {
        return [source](Context& c) {
            // The callback agrees to a first retry and declines a second: asked becomes 1, and 1 <
            // 2 is true, then 2, and 2 < 2 is false. An operation that can never succeed therefore
            // ends after two questions, the number checked at the end of the loop.
            return c.coll->useFilesFromColl(c.dir + source, [&c](QString name) {
                EXPECT_EQ(name, "coll");
                return ++c.asked < 2;
            });
        };
    };
    // A copy must leave its source complete, so the expected folder holds the entries of both.
    const auto copyAndRemoved
        = [](Kept copyKept) { return sorted(collectionEntries("coll", All) + collectionEntries("copy", copyKept)); };
    // Stands for "compare with the snapshot"; no file of the tests has this name, so it cannot be
    // mistaken for a real list.
    const QStringList unchanged = {"<unchanged>"};

    const struct
    {
        const char* label;
        Step prepare;
        Op op;
        bool result;
        QStringList expected; // unchanged: the test folder as before, byte for byte
        // Collections to read back from the files after the operation; with an empty list none is
        // read.
        std::vector<Stations> stations;
        // The file-set engine fails this step on the path ending so.
        const char* faultAt = nullptr;
        // A case that gives a path without a step makes the move of that file fail. The path is
        // the one moved from: "/copy.qel.part" is the copied description file still under its
        // temporary name, about to take its final one.
        FileStep faultStep = FileStep::Move;
    } cases[] = {
        {"copy", nothing, copyTo("copy.qel"), true, copyAndRemoved(Copied), {{"coll", 2, 10}, {"copy", 2, 10}}},
        {"copy to another extension", nothing, copyTo("copy.txt"), false, unchanged, {{"coll", 2, 10}}},
        {"copy onto itself", nothing, copyTo("coll.qel"), false, unchanged, {{"coll", 2, 10}}},
        {"copy onto itself by another spelling", nothing, copyTo("coll.Data/../coll.qel"), false, unchanged, {}},
        {"copy onto itself through a link",
         [](Context& c) { QFile::link(c.dir, c.dir + "link"); },
         copyTo("link/coll.qel"),
         false,
         unchanged,
         {{"coll", 2, 10}}},
        {"copy into the own data directory", nothing, copyTo("coll.Data/misc/x.qel"), false, unchanged, {}},
        {"copy where a file holds the target's data directory",
         [](Context& c) { writeFile(c.dir + "copy.Data", "x"); },
         copyTo("copy.qel"),
         false,
         unchanged,
         {{"coll", 2, 10}}},
        {"copy failing at the description file after the data files",
         nothing,
         copyTo("copy.qel"),
         false,
         unchanged,
         {{"coll", 2, 10}},
         "/copy.qel.part"},
        {"copy onto an existing collection failing at its description file",
         [](Context& c) { c.t->makeCollection("copy", 3, 100)->close(); },
         copyTo("copy.qel"),
         false,
         unchanged,
         {{"coll", 2, 10}, {"copy", 3, 100}},
         "/copy.qel.part"},
        {"copy failing at a view file",
         nothing,
         copyTo("copy.qel"),
         false,
         unchanged,
         {{"coll", 2, 10}},
         "/coll.Data/views/v.xview",
         FileStep::Read},
        {"copy failing at a file in a sub-directory of misc",
         nothing,
         copyTo("copy.qel"),
         false,
         unchanged,
         {{"coll", 2, 10}},
         "/coll.Data/misc/sub/s.txt",
         FileStep::Read},
        {"copy failing at the inventory",
         nothing,
         copyTo("copy.qel"),
         false,
         unchanged,
         {{"coll", 2, 10}},
         "/coll.Data/inventory",
         FileStep::Read},
        {"copy onto a target with a folder in the place of a view file",
         [](Context& c) { writeFile(c.dir + "copy.Data/views/v.xview/x", "x"); },
         copyTo("copy.qel"),
         false,
         unchanged,
         {{"coll", 2, 10}}},
        {"copy of a closed collection", closed, copyTo("copy.qel"), true, copyAndRemoved(Copied), {{"copy", 2, 10}}},
        {"rename", nothing, renameTo("new.qel"), true, collectionEntries("new", All), {{"new", 2, 10}}},
        {"rename to another extension", nothing, renameTo("new.qel.txt"), false, unchanged, {{"coll", 2, 10}}},
        {"rename onto an existing collection",
         [](Context& c) { QDir().mkpath(c.dir + "new.Data"); },
         renameTo("new.qel"),
         false,
         unchanged,
         {{"coll", 2, 10}}},
        {"rename onto a taken description file name",
         [](Context& c) { writeFile(c.dir + "new.qel/x", "x"); },
         renameTo("new.qel"),
         false,
         unchanged,
         {{"coll", 2, 10}}},
        {"rename failing at the description file after the data directory",
         nothing,
         renameTo("new.qel"),
         false,
         unchanged,
         {{"coll", 2, 10}},
         "/coll.qel"},
        {"remove all",
         closed,
         [](Context& c) { return PCF5Collection::removeCollection(c.dir + "coll.qel", true) == QEL::NoErr; },
         true,
         {},
         {}},
        {"remove keeping the settings",
         closed,
         [](Context& c) { return PCF5Collection::removeCollection(c.dir + "coll.qel", false) == QEL::NoErr; },
         true,
         collectionEntries("coll", AfterRemoval),
         {}},
        {"remove another file type",
         closed,
         [](Context& c) {
             // The operation counts as successful when it reports this very error, which is why
             // the case expects true although nothing is removed.
             return PCF5Collection::removeCollection(c.dir + "coll.txt", true) == QEL::UnknownFileTypeErr;
         },
         true,
         unchanged,
         {{"coll", 2, 10}}},
        {"take over the files of a converted collection",
         makeSource,
         takeOver("src"),
         true,
         collectionEntries("coll", All),
         {{"coll", 3, 100}}},
        {"take over from a source without data",
         [=](Context& c) {
             // The source is a proper collection except for its missing data file, so the refusal
             // is due to that file alone.
             makeSource(c);
             QFile::remove(c.dir + "src.Data/data");
         },
         takeOver("src"),
         false,
         unchanged,
         {{"coll", 2, 10}}},
        {"take over while the own data file cannot be moved aside",
         makeSource,
         takeOver("src"),
         false,
         unchanged,
         {{"coll", 2, 10}, {"src", 3, 100}},
         "/coll.Data/data"},
        {"take over beside files named like the own backups",
         [=](Context& c) {
             // A file and a folder already bear names the take-over might choose for setting its
             // own files aside. It has to succeed without using or deleting them, so both are in
             // the expected list.
             makeSource(c);
             writeFile(c.dir + "coll.Data/data.backup", "not ours");
             writeFile(c.dir + "coll.Data/metadata.backup/x", "x");
         },
         takeOver("src"),
         true,
         sorted(collectionEntries("coll", All)
                << "coll.Data/data.backup" << "coll.Data/metadata.backup/" << "coll.Data/metadata.backup/x"),
         {{"coll", 3, 100}}},
        {"take over failing after the data files moved in",
         [=](Context& c) {
             // The extra file lies in a folder that exists in the source but not in the own data
             // directory. The step fails when the data files have already moved, so they have to
             // go back: both collections are read afterwards, each with its own stations.
             makeSource(c);
             c.coll->takenOver = QStringList {"pools/pool"};
             writeFile(c.dir + "src.Data/pools/pool", "p");
         },
         takeOver("src"),
         false,
         unchanged,
         {{"coll", 2, 10}, {"src", 3, 100}}},
        {"take over from itself", nothing, takeOver("coll"), false, unchanged, {{"coll", 2, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the folder of the case before; dir keeps the path, and the folder is made again
        // there. Without this a leftover of one case would appear in the snapshot of the next.
        tmp.remove();
        ASSERT_TRUE(QDir().mkpath(dir));
        auto coll = makeFixture();
        Context context {this, coll.get(), dir};
        c.prepare(context);
        // Taken after prepare, so that files and folders put there for the case count as part of
        // the state to be kept.
        const QMap<QString, QByteArray> before = snapshot(dir);
        std::unique_ptr<FileFaultInjection> fault;
        if (c.faultAt)
            fault = std::make_unique<FileFaultInjection>(c.faultStep, c.faultAt);
        EXPECT_EQ(c.op(context), c.result);
        // Ended before the folder is examined, so the fault covers the operation and not the
        // checks.
        fault.reset();
        // A failure is held to names and bytes, a success to the entry names, with the records
        // checked by reading the stations.
        if (c.expected == unchanged)
            EXPECT_EQ(snapshot(dir), before);
        else
            EXPECT_EQ(entries(dir), sorted(c.expected));
        // After these the working storage itself is read if it is open: it must show base 100
        // after a successful take-over and its own 10 otherwise. That choice looks at the start of
        // the label, so a take-over case has to keep the words "take over" in front.
        for (const Stations& s : c.stations)
            expectStations(s.name, s.count, s.base);
        // the storage that did the work reads on
        if (coll->isOpen())
            expectStations(*coll, c.result && QString(c.label).startsWith("take over") ? 100 : 10);
        // The callback is consulted in one case, found by the words "moved aside" in its label;
        // the others must finish or fail without asking.
        EXPECT_EQ(context.asked, QString(c.label).contains("moved aside") ? 2 : 0);
    }
}

TEST_F(CollectionFileOperationsTest, copyKeepsTheTargetsOwnFilesAndReplacesTheFormatsDataFiles)
{
    auto coll = makeFixture();
    // The two names form one group. The source has a pool but no ~pool, while the target still has
    // a ~pool from before; the copy has to delete that file, since it would otherwise stand beside
    // a pool it does not belong to.
    coll->copied = QStringList {"pool", "~pool"};
    writeFile(coll->baseDir() + "pool", "own pool");
    // The source has settings of its own, "own settings", so the content tells whether the
    // target's file was kept.
    writeFile(dir + "copy.Data/settings", "target settings");
    writeFile(dir + "copy.Data/~pool", "stale change log");
    RProgress progress([](double, RProgress::Task, int, bool) { return false; });
    QStringList views;
    ASSERT_TRUE(coll->copy(dir + "copy.qel", views, &progress));
    // No progress level may be left open when copy returns.
    EXPECT_EQ(progress.levelCount(), 0);
    // The view files are reported by their paths in the target; the readme file copied into the
    // same folder is not among them.
    EXPECT_EQ(views, QStringList {dir + "copy.Data/views/v.xview"});
    EXPECT_EQ(fileBytesOrMissing(dir + "copy.Data/settings"), "target settings");
    EXPECT_EQ(fileBytesOrMissing(dir + "copy.Data/inventory"), "own inventory");
    EXPECT_EQ(fileBytesOrMissing(dir + "copy.Data/pool"), "own pool");
    EXPECT_FALSE(QFileInfo::exists(dir + "copy.Data/~pool"));
    EXPECT_EQ(fileBytesOrMissing(dir + "copy.Data/metadata"), fileBytesOrMissing(coll->baseDir() + "metadata"));
    EXPECT_EQ(fileBytesOrMissing(dir + "copy.Data/data"), fileBytesOrMissing(coll->baseDir() + "data"));
    EXPECT_EQ(fileBytesOrMissing(dir + "copy.qel"), fileBytesOrMissing(dir + "coll.qel"));
    // the own files are open for writing again, the copy stays apart
    writeStation(*coll, 2, 10);
    EXPECT_EQ(coll->stationCount(), 3);
    expectStations(*coll, 10);
    expectStations("copy", 2, 10);
}

TEST_F(CollectionFileOperationsTest, takingOverReplacesTheFormatsExtraFilesAsOneSet)
{
    const struct
    {
        const char* label;
        QStringList sourceFiles;
        // "<missing>" is what fileBytesOrMissing gives for a file that is not there. A source with
        // a pool alone must also take away the own ~pool, which belonged to the replaced pool; a
        // source with neither file leaves both own ones in place.
        QByteArray pool, log; // the own files afterwards
    } cases[] = {
        {"source with a pool and no change log", {"pool"}, "source pool", "<missing>"},
        {"source with both", {"pool", "~pool"}, "source pool", "source ~pool"},
        {"source without a pool", {}, "own pool", "own ~pool"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tmp.remove();
        ASSERT_TRUE(QDir().mkpath(dir));
        auto coll = makeCollection("coll", 2, 10);
        coll->takenOver = QStringList {"pool", "~pool"};
        writeFile(coll->baseDir() + "pool", "own pool");
        writeFile(coll->baseDir() + "~pool", "own ~pool");
        makeCollection("src", 3, 100)->close();
        for (const QString& name : c.sourceFiles)
            writeFile(dir + "src.Data/" + name, "source " + name.toUtf8());
        // An empty function is enough here, since no file is blocked and there is nothing to ask.
        ASSERT_TRUE(coll->useFilesFromColl(dir + "src", {}));
        EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "pool"), c.pool);
        EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "~pool"), c.log);
        // The files were moved and not copied: after a success the source's data directory is
        // gone, and no backup of an own file remains.
        EXPECT_FALSE(QFileInfo::exists(dir + "src.Data"));
        EXPECT_FALSE(QFileInfo::exists(coll->baseDir() + "pool.backup"));
        expectStations(*coll, 100);
    }
}

TEST_F(CollectionFileOperationsTest, qelcf6CopiesItsPoolsAndTakesOverTheStringPoolUnderItsPassword)
{
    // changePassword is given the plain text, open the hash made from it.
    const QByteArray secret = passwordHashFor(QString("secret"));
    auto coll = makeCollection<PCF6Collection>("coll", 2, 10);
    ASSERT_TRUE(coll->changePassword("", "secret"));
    coll->setPoolLogging(false); // the texts are in memory only until the pools are saved
    // The number returned is the key to the text, and the copy must give the same text for it. As
    // the text has not been saved yet, copy has to bring the pools to disk first.
    const uint32_t text = coll->insertStringPoolString("own text");
    coll->appendHistoryString(1, "own history");
    QStringList views;
    ASSERT_TRUE(coll->copy(dir + "copy.qel", views, nullptr));
    {
        PCF6Collection copy(dir + "copy.qel");
        // The copy is under the same password as its source: an empty one gives no access.
        EXPECT_EQ(copy.open(QEL::ReadOnly, QByteArray()), QEL::NoAccess);
        ASSERT_EQ(copy.open(QEL::ReadOnly, secret), QEL::ReadOnly);
        EXPECT_EQ(copy.stringPoolString(text), "own text");
        EXPECT_EQ(copy.historyStrings(1), QStringList {"own history"});
        expectStations(copy, 10);
    }

    // Both cases run on the same collection, one after the other, so the second takes over into a
    // collection that has already been through a take-over, this time while closed.
    const struct
    {
        const char* label;
        bool open;
    } cases[] = {{"open", true}, {"closed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.open)
            coll->close();
        // Built anew for each case, because a successful take-over uses up the source.
        auto source = makeCollection<PCF6Collection>("src", 3, 100);
        // The label is part of the text, so the text of the first case cannot pass for that of the
        // second.
        const uint32_t sourceText = source->insertStringPoolString(QString("source text ") + c.label);
        source->appendHistoryString(1, "source history");
        source->close();
        ASSERT_TRUE(coll->useFilesFromColl(dir + "src", {}));
        EXPECT_FALSE(QFileInfo::exists(dir + "src.qel"));
        EXPECT_FALSE(QFileInfo::exists(dir + "src.Data"));
        // The operation restores the state it found: open stays open and closed stays closed.
        EXPECT_EQ(coll->isOpen(), c.open);
        PCF6Collection check(dir + "coll.qel");
        // The source had no password, yet the files taken over must be readable under the own one
        // and not without it.
        EXPECT_EQ(check.open(QEL::ReadOnly, QByteArray()), QEL::NoAccess);
        ASSERT_EQ(check.open(QEL::ReadOnly, secret), QEL::ReadOnly);
        EXPECT_EQ(check.stringPoolString(sourceText), QString("source text ") + c.label);
        // The string pool comes from the source, as the records refer to it; the history remains
        // that of the own collection.
        EXPECT_EQ(check.historyStrings(1), QStringList {"own history"});
        expectStations(check, 100);
        if (c.open) {
            // The storage that was open during the take-over must also have dropped its old pool
            // from memory.
            EXPECT_EQ(coll->stringPoolString(sourceText), "source text open");
            expectStations(*coll, 100);
        }
    }
}

TEST_F(CollectionFileOperationsTest, renameMovesTheViewFilesWithTheCollection)
{
    auto coll = makeFixture();
    coll->close();
    // The cases build on each other: the second renames what the first has produced, so their
    // order matters.
    const struct
    {
        const char* from;
        const char* target;
        const char* viewFile;
        QString viewAfter;
        QStringList views;
    } cases[] = {
        {"coll.qel",
         "new.qel",
         "coll.Data/views/v.xview",
         dir + "new.Data/views/v.xview",
         {dir + "new.Data/views/v.xview"}},
        {"new.qel",
         "newer.qel",
         "elsewhere/w.xview",
         dir + "elsewhere/w.xview",
         {dir + "elsewhere/w.xview", dir + "newer.Data/views/v.xview"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        PCF5Collection current(dir + c.from);
        // Goes in as the current view and comes back adjusted. A path inside the data directory
        // follows the collection to its new name, one elsewhere is left alone; the second one is
        // not even created as a file, so the path is all that counts.
        QString view = dir + c.viewFile;
        QStringList views;
        ASSERT_TRUE(current.rename(dir + c.target, view, views));
        EXPECT_EQ(view, c.viewAfter);
        // The list names the current view first and then the views of the new data directory; a
        // view that is both, as in the first case, is listed once.
        EXPECT_EQ(views, c.views);
    }
}

// The entry names as the standard unzip tool lists them, after it tested the archive.
QStringList unzipEntries(const QString& zip)
{
    QProcess test;
    test.start("unzip", {"-tq", zip});
    test.waitForFinished(60000);
    // An archive that fails the test gives a name no expected list contains, so the comparison
    // shows the reason.
    if (test.exitCode() != 0)
        return {"<unzip -t failed>"};
    QProcess list;
    list.start("unzip", {"-Z1", zip});
    list.waitForFinished(60000);
    // Sorted because the order of entries in the archive is of no concern.
    return sorted(QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts));
}

TEST_F(CollectionFileOperationsTest, packageHoldsTheCollectionWithoutBookkeepingFilesByName)
{
    QStringList packaged;
    // From the full fixture list this drops directories, the access files, .DS_Store and the
    // inventory. The slash in "/inventory" makes it match the whole name, as the archive must do
    // too.
    for (const QString& entry : collectionEntries("coll", All))
        if (!entry.endsWith('/') && !entry.endsWith(".access") && !entry.endsWith(".access.lock")
            && !entry.endsWith(".DS_Store") && !entry.endsWith("/inventory"))
            packaged << entry;
    // names that merely contain an excluded name are packaged
    const char* lookalikes[] = {"misc/inventory.txt", "misc/inventory/x.txt", "views/my.DS_Store.xview"};
    for (const char* name : lookalikes)
        packaged << QString("coll.Data/") + name;

    const struct
    {
        const char* label;
        std::function<void(const QString&)> prepare;
        QEL::Status status;
        QStringList entries;
    } cases[] = {
        {"whole collection", [](const QString&) {}, QEL::NoErr, sorted(packaged)},
        {"excluded names in sub-directories",
         [](const QString& base) {
             // The excluded names are left out at any of these depths, so the expected list is the
             // same as without the files.
             writeFile(base + "misc/.access", "a");
             writeFile(base + "views/.DS_Store", "d");
             writeFile(base + "misc/sub/inventory", "i");
         },
         QEL::NoErr, sorted(packaged)},
        // The lock thread's rewrite of the access file under way: its temporary is there until the rename.
        {"a rewrite of the access file under way",
         [](const QString& base) {
             // Here a suffix behind .access does not make the file an ordinary one, unlike
             // misc/inventory.txt above, which is packaged.
             writeFile(base + ".access.LlISOF", "a");
             writeFile(base + "misc/.access.Qx7ZpA", "a");
         },
         QEL::NoErr, sorted(packaged)},
        {"missing description file", [this](const QString&) { QFile::remove(dir + "coll.qel"); }, QEL::CollCopyErr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tmp.remove();
        ASSERT_TRUE(QDir().mkpath(dir));
        auto coll = makeFixture();
        for (const char* name : lookalikes)
            writeFile(coll->baseDir() + name, "x");
        c.prepare(coll->baseDir());
        EXPECT_EQ(coll->package(dir + "coll.zip", nullptr), c.status);
        // A failed package leaves no archive that could pass for the collection.
        if (c.status == QEL::NoErr)
            EXPECT_EQ(unzipEntries(dir + "coll.zip"), c.entries);
        else
            EXPECT_FALSE(QFileInfo::exists(dir + "coll.zip"));
    }
    {
        // A file of the data folder that goes away while the package is written, as a temporary file of another
        // program may, is left out.
        tmp.remove();
        ASSERT_TRUE(QDir().mkpath(dir));
        auto coll = makeFixture();
        for (const char* name : lookalikes)
            writeFile(coll->baseDir() + name, "x");
        const QString passing = coll->baseDir() + "misc/scratch.Ab12Cd";
        writeFile(passing, "a");
        // The callback sees a file step before it happens and returns false to let it go on.
        // Deleting the file at its own read step places the loss between the listing of the folder
        // and the reading of the file.
        const FileFaultInjection goneWhenRead([&passing](FileStep step, const QString& path) {
            if (step == FileStep::Read && path == passing)
                QFile::remove(passing);
            return false;
        });
        EXPECT_EQ(coll->package(dir + "coll.zip", nullptr), QEL::NoErr);
        EXPECT_EQ(unzipEntries(dir + "coll.zip"), sorted(packaged));
    }
    tmp.remove();
    ASSERT_TRUE(QDir().mkpath(dir));
    // The folder for the archive does not exist, so the archive cannot be created.
    EXPECT_EQ(makeFixture()->package(dir + "nowhere/coll.zip", nullptr), QEL::CollCopyErr);
}

// A failed package leaves no archive that could pass for the collection; an older archive at the
// path stays as it was.
TEST_F(CollectionFileOperationsTest, packageFailsWhenAFileCannotBeRead)
{
    const struct
    {
        const char* label;
        bool generic;
        const char* unreadable; // marked so through the fault injection, or removed
        // Chooses how the file becomes unreadable: deleted from the folder when true, otherwise
        // left there with its read made to fail.
        bool removed;
    } cases[] = {
        {"a file of misc", false, "/coll.Data/misc/m.txt", false},
        {"the description file", false, "/coll.qel", false},
        {"the description file gone", false, "/coll.qel", true},
        {"a generic companion", true, "/gen.info", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tmp.remove();
        ASSERT_TRUE(QDir().mkpath(dir));
        std::unique_ptr<PCollection> coll;
        if (c.generic) {
            coll = makeGeneric("gen", 2, 10);
            writeFile(dir + "gen.info", "info");
        } else {
            coll = makeFixture();
        }
        // An archive that is already there shows whether a failed run touches the path; the new
        // one may replace it only when finished.
        writeFile(dir + "coll.zip", "older package");
        std::unique_ptr<FileFaultInjection> fault;
        if (c.removed)
            QFile::remove(dir + c.unreadable);
        else
            fault = std::make_unique<FileFaultInjection>(FileStep::Read, c.unreadable);
        EXPECT_EQ(coll->package(dir + "coll.zip", nullptr), QEL::CollCopyErr);
        EXPECT_EQ(fileBytesOrMissing(dir + "coll.zip"), "older package");
        // The partly written archive must be gone as well.
        EXPECT_EQ(QDir(dir).entryList({"*.part*"}), QStringList());
    }
}

// A generic copy replaces the collection at the target once the copy is whole, and only then;
// a companion that cannot be copied fails it.
TEST_F(CollectionFileOperationsTest, genericCopyReplacesAnExistingTargetOnlyWhenWhole)
{
    // The companion files lie beside the description file and share its base name: gen.var has
    // gen.info, gen.settings and gen.log.
    const char* const ownCompanions[] = {".info", ".settings", ".log"};
    // Those of the old target that the own collection lacks, or that describe the old files.
    const char* const targetOnly[] = {".cfl", ".idv", ".inventory", ".cid", ".inv"};
    const struct
    {
        const char* label;
        const char* folder; // stands in the target
        const char* faultAt;
        FileStep faultStep;
        bool result;
    } cases[] = {
        {"whole copy", nullptr, nullptr, FileStep::Read, true},
        {"a companion that cannot be read", nullptr, "/gen.info", FileStep::Read, false},
        {"a folder in the place of a companion of the target", "copy.settings/x", nullptr, FileStep::Read, false},
        {"failing at the description after the files", nullptr, "/copy.var.part", FileStep::Move, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tmp.remove();
        ASSERT_TRUE(QDir().mkpath(dir));
        auto coll = makeGeneric("gen", 2, 10);
        for (const char* suffix : ownCompanions)
            writeFile(dir + "gen" + suffix, QByteArray("own ") + suffix);
        // The target starts with three stations from 100 and the own collection with two from 10,
        // so the count and the values both tell which one is at the path afterwards.
        makeGeneric("copy", 3, 100)->close();
        for (const char* suffix : targetOnly)
            writeFile(dir + "copy" + suffix, QByteArray("target ") + suffix);
        // Writing copy.settings/x makes copy.settings a folder, just where the copy has to put a
        // file of that name.
        if (c.folder)
            writeFile(dir + c.folder, "x");
        const QMap<QString, QByteArray> before = snapshot(dir);
        std::unique_ptr<FileFaultInjection> fault;
        if (c.faultAt)
            fault = std::make_unique<FileFaultInjection>(c.faultStep, c.faultAt);
        QStringList views;
        EXPECT_EQ(coll->copy(dir + "copy.var", views, nullptr), c.result);
        fault.reset();
        // Holds for success and failure alike: neither temporary files nor set-aside ones may
        // remain.
        EXPECT_EQ(QDir(dir).entryList({"*.part*", "*.backup*"}), QStringList());
        if (!c.result) {
            EXPECT_EQ(snapshot(dir), before);
            expectStations("copy.var", 3, 100);
            continue;
        }
        expectStations("copy.var", 2, 10);
        // The description names its collection, so it is not a plain copy of gen.var: it must
        // carry the new name.
        EXPECT_TRUE(fileBytesOrMissing(dir + "copy.var").startsWith("QEL4.0\nCollection: copy.var\n"));
        for (const char* suffix : ownCompanions)
            EXPECT_EQ(fileBytesOrMissing(dir + "copy" + suffix), QByteArray("own ") + suffix);
        // Companions of the old target must go even though no new file takes their place, or they
        // would be read along with records they do not describe.
        for (const char* suffix : targetOnly)
            EXPECT_FALSE(QFileInfo::exists(dir + "copy" + suffix)) << suffix;
        // the own collection reads on
        writeStation(*coll, 2, 10);
        expectStations(*coll, 10);
    }
}

// The string pool moves with the records written for it, or nothing moves: a failure half-way
// leaves the collection with its own files, reading its own texts.
TEST_F(CollectionFileOperationsTest, qelcf6TakeOverMovesThePoolWithTheRecordsOrNothing)
{
    const struct
    {
        const char* label;
        // The three paths stop the take-over at successive points: while the own files are set
        // aside, while the new ones move in, and at the description file.
        const char* faultAt; // a move that fails
    } cases[] = {
        {"the own pool cannot be set aside", "/coll.Data/stringpool"},
        {"the rewritten pool cannot move in", "/src.Data/stringpool"},
        {"the rewritten description cannot move in", "/src.qel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tmp.remove();
        ASSERT_TRUE(QDir().mkpath(dir));
        auto coll = makeCollection<PCF6Collection>("coll", 2, 10);
        const uint32_t own = coll->insertStringPoolString("own text");
        // Brings the own text to disk before the snapshot, so that it can be read again from the
        // files after the failure.
        coll->savePools();
        {
            auto source = makeCollection<PCF6Collection>("src", 3, 100);
            // Both pools give their first text the same number. Should the pools be mixed up after
            // the failure, the number would lead to "source text", which the check on the own text
            // below would notice. The source is destroyed at the end of this block, before the
            // snapshot is taken.
            ASSERT_EQ(source->insertStringPoolString("source text"), own);
        }
        const QMap<QString, QByteArray> before = snapshot(dir);
        // Remains in force during the checks below, which do not suffer from it since it affects
        // moves of this one path and not reads.
        const FileFaultInjection fault(FileStep::Move, c.faultAt);
        EXPECT_FALSE(coll->useFilesFromColl(dir + "src", {}, true));
        EXPECT_EQ(snapshot(dir), before);
        // The collection was open before the take-over and has to be usable again after the
        // failure, with its own pool and its own records.
        ASSERT_TRUE(coll->isOpen());
        EXPECT_EQ(coll->stringPoolString(own), "own text");
        expectStations(*coll, 10);
    }
}
} // namespace
