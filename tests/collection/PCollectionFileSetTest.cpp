/*
 * Runs copying, taking over, renaming and packaging of a declared set of files on real files in a
 * temporary folder. One helper declares the same set for whichever name it gets, so a test lays
 * files for one or two names, runs an operation on their sets and compares contents. The copy and
 * take-over tables check the rules declared for the single files, while refused and failing
 * operations are checked by a snapshot of the folder before and after. Table cases share one
 * folder, which is removed and laid out again before the next case.
 */
#include "collection/PCollectionFileSet.h"
#include "util/FileFaults.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DirectorySnapshot.h"
#include "TestFiles.h"

namespace {
using F = PCollectionFileSet;

// A set laid out like the binary formats': "name.desc" beside "name.dir/" with the records, a
// companion that a copy keeps in the target, a file that describes the others, a group of two
// that moves with the records, a file that stays with the collection, and a folder.
F declared(const QString& root, const QString& name)
{
    const QString data = root + name + ".dir/";
    F set(root, root + name + ".desc", data);
    // Being required, the records decide whether a source can be used: a take-over from a set
    // without them is refused as a whole.
    F::File records {data + "records"};
    records.required = true;
    records.takeOver = F::MovesIn;
    set.addFile(records);
    // A copy leaves this file alone where the target has one and brings the own one where it has
    // none. A take-over keeps the own file.
    F::File kept {data + "kept"};
    kept.copy = F::KeptInTarget;
    kept.keptOnRemoval = true;
    set.addFile(kept);
    // After a copy the target lacks this file even if it had one before, and a take-over removes
    // the own one, since it would describe the old records and not the new.
    F::File derived {data + "derived"};
    derived.copy = F::NotCopied;
    derived.takeOver = F::Goes;
    set.addFile(derived);
    // Sharing group 1 ties the two together in a take-over. If the source has at least one of
    // them, both own files give way, and a member that the source lacks ends up missing. If it has
    // neither, both own files stay.
    for (const char* member : {"pool", "~pool"}) {
        F::File pooled {data + member};
        pooled.group = 1;
        pooled.takeOver = F::MovesIn;
        set.addFile(pooled);
    }
    // With the default rules a copy makes the target match the own side, which includes removing a
    // file that the own side lacks. A take-over leaves the own file in place.
    set.addFile(F::File {data + "history"});
    set.addFolder(data + "views/", true);
    // Keeps own.dir/derived out of an archive. Files of the data directory that are not declared
    // here still go in.
    set.setUnpackagedNames({"derived"});
    return set;
}

// What lies in a place: relative path to content.
using Files = QMap<QString, QByteArray>;

class PCollectionFileSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The slash lets root + name form a full path. The string stays usable after tmp.remove(),
        // which deletes the folder on disk.
        root = tmp.path() + "/";
    }

    // Keys are appended to the name as they are, so they bring their own separator: "own" and
    // ".dir/pool" give own.dir/pool. Calls follow right after tmp.remove(), so writeFile has to
    // create missing folders, root included.
    void lay(const QString& name, const Files& files)
    {
        for (auto it = files.begin(); it != files.end(); ++it)
            writeFile(root + name + it.key(), it.value());
    }
    // A whole collection "name" whose files hold their name and the label.
    void layCollection(const QString& name, const QByteArray& label)
    {
        lay(name,
            {{".desc", "desc " + label},
             {".dir/records", "records " + label},
             {".dir/kept", "kept " + label},
             {".dir/derived", "derived " + label},
             {".dir/pool", "pool " + label},
             {".dir/~pool", "~pool " + label},
             {".dir/history", "history " + label},
             {".dir/views/v.xview", "view " + label},
             {".dir/views/sub/s.xview", "sub view " + label}});
    }
    // An absent file reads as "<missing>", so one comparison checks both content and absence.
    QByteArray content(const QString& path) const { return fileBytesOrMissing(root + path); }

    QTemporaryDir tmp;
    QString root;
};

TEST_F(PCollectionFileSetTest, copyRulesDecideWhatTheTargetHoldsAfterwards)
{
    const QByteArray missing = "<missing>";
    const struct
    {
        const char* label;
        Files own, target;
        Files expected; // of the target's data directory, besides the records
    } cases[] = {
        {"both have each file",
         {{"kept", "o"}, {"derived", "o"}, {"pool", "o"}, {"~pool", "o"}, {"history", "o"}},
         {{"kept", "t"}, {"derived", "t"}, {"pool", "t"}, {"~pool", "t"}, {"history", "t"}},
         {{"kept", "t"}, {"derived", missing}, {"pool", "o"}, {"~pool", "o"}, {"history", "o"}}},
        {"only the target has them",
         {},
         {{"kept", "t"}, {"derived", "t"}, {"pool", "t"}, {"~pool", "t"}, {"history", "t"}},
         {{"kept", "t"}, {"derived", missing}, {"pool", missing}, {"~pool", missing}, {"history", missing}}},
        {"only the own collection has them",
         {{"kept", "o"}, {"derived", "o"}, {"pool", "o"}, {"~pool", "o"}, {"history", "o"}},
         {},
         {{"kept", "o"}, {"derived", missing}, {"pool", "o"}, {"~pool", "o"}, {"history", "o"}}},
        {"a group in part", {{"pool", "o"}}, {{"pool", "t"}, {"~pool", "t"}}, {{"pool", "o"}, {"~pool", missing}}},
    };
    // In the last case the own side has pool but no ~pool. The target's old ~pool must go all the
    // same, because beside the new pool it would be half of another group.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tmp.remove();
        lay("own", {{".desc", "d"}, {".dir/records", "r"}});
        for (auto it = c.own.begin(); it != c.own.end(); ++it)
            lay("own", {{".dir/" + it.key(), it.value()}});
        for (auto it = c.target.begin(); it != c.target.end(); ++it)
            lay("target", {{".dir/" + it.key(), it.value()}});
        ASSERT_TRUE(declared(root, "own").copyTo(declared(root, "target"), nullptr));
        EXPECT_EQ(content("target.desc"), "d");
        EXPECT_EQ(content("target.dir/records"), "r");
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(content("target.dir/" + it.key()), it.value()) << it.key().toStdString();
    }
}

TEST_F(PCollectionFileSetTest, takingOverMovesEachGroupWholeOrLeavesItWhole)
{
    const struct
    {
        const char* label;
        QStringList sourceLacks;
        // Whether the source's description comes along; without it "desc own" stays although the
        // records change.
        bool withDescription;
        // Passes a writer for the description. What it writes wins over the source's description,
        // even with withDescription set.
        bool written;
        Files expected; // in the own place afterwards
    } cases[] = {
        {"whole source",
         {},
         false,
         false,
         {{".desc", "desc own"},
          {".dir/records", "records src"},
          {".dir/pool", "pool src"},
          {".dir/~pool", "~pool src"},
          {".dir/derived", "<missing>"},
          {".dir/kept", "kept own"},
          {".dir/history", "history own"}}},
        {"source without change log",
         {"~pool"},
         false,
         false,
         {{".dir/pool", "pool src"}, {".dir/~pool", "<missing>"}}},
        {"source without the group",
         {"pool", "~pool"},
         false,
         false,
         {{".dir/records", "records src"}, {".dir/pool", "pool own"}, {".dir/~pool", "~pool own"}}},
        {"with the description", {}, true, false, {{".desc", "desc src"}, {".dir/records", "records src"}}},
        {"with a description written anew", {}, true, true, {{".desc", "written"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tmp.remove();
        layCollection("own", "own");
        layCollection("src", "src");
        for (const QString& name : c.sourceLacks)
            QFile::remove(root + "src.dir/" + name);
        // The callback counts its calls and would return false, as ++asked is at least 1. A count
        // of 0 afterwards shows that a take-over that succeeds does not consult it.
        int asked = 0;
        ASSERT_TRUE(declared(root, "own")
                        .takeOver(declared(root, "src"), c.withDescription,
                                  c.written ? F::bytesWriter("written") : F::Writer(),
                                  [&asked]() { return ++asked < 0; }));
        EXPECT_EQ(asked, 0);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(content("own" + it.key()), it.value()) << it.key().toStdString();
        // Nothing of the own files is left aside.
        QStringList left = QDir(root + "own.dir").entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.filter(".backup").isEmpty() && left.filter(".part").isEmpty()) << left.join(' ').toStdString();
    }

    // A source without records, or the own place itself, is refused before anything moves.
    tmp.remove();
    layCollection("own", "own");
    layCollection("src", "src");
    QFile::remove(root + "src.dir/records");
    const QMap<QString, QByteArray> before = directorySnapshot(root);
    EXPECT_FALSE(declared(root, "own").takeOver(declared(root, "src"), false, {}, {}));
    EXPECT_FALSE(declared(root, "own").takeOver(declared(root, "own"), false, {}, {}));
    // Another spelling of the own place. Comparing the paths as plain text would miss that and let
    // the set move its files onto themselves.
    EXPECT_FALSE(declared(root, "own").takeOver(declared(root, "own.dir/../own"), false, {}, {}));
    EXPECT_EQ(directorySnapshot(root), before);
}

// Every operation that changes files, run first to learn its steps and then once for each step
// failing there: each failure leaves every file of both places as it was, files of others with
// staged and backup names included.
TEST_F(PCollectionFileSetTest, aFailureAtAnyStepLeavesEveryFileAsItWas)
{
    using Op = std::function<bool()>;
    const QString r = root;
    const struct
    {
        const char* label;
        // Lays what the operation needs beside the own collection; setUp calls it last.
        std::function<void()> prepare;
        Op op;
    } cases[] = {
        {"copy onto an existing collection", [&] { layCollection("target", "target"); },
         [r] { return declared(r, "own").copyTo(declared(r, "target"), nullptr); }},
        {"copy to a new place", [] {}, [r] { return declared(r, "own").copyTo(declared(r, "new/target"), nullptr); }},
        {"take-over with the description", [&] { layCollection("src", "src"); },
         [r] { return declared(r, "own").takeOver(declared(r, "src"), true, {}, {}); }},
        {"take-over writing the description", [&] { layCollection("src", "src"); },
         [r] { return declared(r, "own").takeOver(declared(r, "src"), false, F::bytesWriter("new"), {}); }},
        {"rename", [] {}, [r] { return declared(r, "own").renameTo(declared(r, "renamed")); }},
        {"package over an old archive", [&] { writeFile(r + "own.zip", "old archive"); },
         [r] { return declared(r, "own").package(r + "own.zip", nullptr) == QEL::NoErr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Steps of the run without failure, in order. Their number sets how many failing runs
        // follow, so a step added to an operation is tested without a change here.
        std::vector<std::pair<FileStep, QString>> steps;
        const auto setUp = [&]() {
            tmp.remove();
            layCollection("own", "own");
            // Files of others under the names that staging would choose.
            lay("own", {{".dir/views/v.xview.part", "foreign"}, {".dir/pool.backup", "foreign"}});
            lay("target", {{".dir/records.part", "foreign"}, {".dir/views/v.xview.backup", "foreign"}});
            writeFile(root + "own.zip.part", "foreign");
            c.prepare();
        };
        setUp();
        {
            // Returning false lets the step go on, so this run succeeds and just takes notes. The
            // braces end the recording before the failing runs.
            const FileFaultInjection record([&steps](FileStep step, const QString& path) {
                steps.emplace_back(step, path);
                return false;
            });
            ASSERT_TRUE(c.op());
        }
        // With no recorded step the loop below would not run, and the case would pass untested.
        ASSERT_FALSE(steps.empty());
        for (size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE(steps[k].second.mid(root.size()).toStdString());
            // Files are laid and the snapshot is taken before the injection exists, so that the
            // preparation does not count as steps.
            setUp();
            const QMap<QString, QByteArray> before = directorySnapshot(root);
            size_t call = 0;
            // True at a single call: for k = 1 the first call compares 0 and passes, the second
            // compares 1 and fails, later ones pass again. Putting the files back after the
            // failure is therefore not disturbed in turn.
            const FileFaultInjection fail([&call, k](FileStep, const QString&) { return call++ == k; });
            EXPECT_FALSE(c.op());
            EXPECT_EQ(directorySnapshot(root), before);
        }
    }
}

TEST_F(PCollectionFileSetTest, aFolderWhereAFileOfTheSetMustBeStopsTheWholeChange)
{
    const struct
    {
        const char* label;
        // Path of a file below a name that should itself be a file. Writing target.dir/pool/x
        // turns pool into a folder, and x shows whether its content survives.
        const char* folder;
        std::function<bool(const QString&)> op;
    } cases[] = {
        {"copy, at a data file of the target", "target.dir/pool/x",
         [](const QString& r) { return declared(r, "own").copyTo(declared(r, "target"), nullptr); }},
        {"copy, at a file of the target's folder", "target.dir/views/v.xview/x",
         [](const QString& r) { return declared(r, "own").copyTo(declared(r, "target"), nullptr); }},
        {"take-over, at an own file of the group", "own.dir/~pool/x",
         [](const QString& r) { return declared(r, "own").takeOver(declared(r, "src"), false, {}, {}); }},
        {"package, at the archive", "own.zip/x",
         [](const QString& r) { return declared(r, "own").package(r + "own.zip", nullptr) == QEL::NoErr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tmp.remove();
        layCollection("own", "own");
        layCollection("src", "src");
        // Frees the name for the case that needs a folder at own.dir/~pool. The source keeps its
        // ~pool, so the take-over still has a whole group to move in.
        QFile::remove(root + "own.dir/~pool");
        writeFile(root + c.folder, "x");
        const QMap<QString, QByteArray> before = directorySnapshot(root);
        EXPECT_FALSE(c.op(root));
        EXPECT_EQ(directorySnapshot(root), before);
    }
}

TEST_F(PCollectionFileSetTest, packagesHoldTheSetAndReplaceAnOldArchiveWhenWhole)
{
    layCollection("own", "own");
    // Neither declared nor shown in a plain listing, yet expected in the archive.
    writeFile(root + "own.dir/misc/.hidden", "h");
    writeFile(root + "own.zip", "old archive");
    ASSERT_EQ(declared(root, "own").package(root + "own.zip", nullptr), QEL::NoErr);
    QProcess unzip;
    // -Z1 prints bare entry names, one per line. The unzip tool must be installed: if it cannot
    // start, waitForFinished returns false and the test fails.
    unzip.start("unzip", {"-Z1", root + "own.zip"});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    QStringList entries = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    entries.sort();
    // The name derived is absent because the set declares it as unpackaged, and ~pool is last
    // because "~" sorts after the letters.
    EXPECT_EQ(entries,
              QStringList({"own.desc", "own.dir/history", "own.dir/kept", "own.dir/misc/.hidden", "own.dir/pool",
                           "own.dir/records", "own.dir/views/sub/s.xview", "own.dir/views/v.xview", "own.dir/~pool"}));
    EXPECT_FALSE(QFileInfo::exists(root + "own.zip.part"));
    // An archive in the place of a file of the set, or in the data directory, is refused.
    for (const char* path : {"own.desc", "own.dir/records", "own.dir/misc/new.zip"}) {
        SCOPED_TRACE(path);
        // For own.dir/misc/new.zip this is "<missing>", so the refusal must not create the file;
        // at the other two paths the old bytes must survive.
        const QByteArray before = content(path);
        EXPECT_EQ(declared(root, "own").package(root + path, nullptr), QEL::CollCopyErr);
        EXPECT_EQ(content(path), before);
    }
}
} // namespace
