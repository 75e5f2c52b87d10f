/*
 * Tests how a collection finds, gathers, copies, exports, packages and removes the files that
 * belong to it, using real files in a temporary directory. The fixture lays out a base directory
 * next to an outside one, with links leading both out of the base and within it. Station values
 * are resolved to relative paths, gathered as keys of a hash, and the hash is then handed on for
 * copying. Results are checked through return codes, file contents and the number of Qt warnings,
 * which is shared namespace state reset by each WarningCounter.
 */
#include "collops/RCollection.h"

#include "CollectionFixture.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "util/FileFaults.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

#include "TestFiles.h"

namespace {
using V = QELVariable;
using fixture::VarSpec;

// The order matters: the tests address these by index, 1 for Temperature, which carries the info
// strings, and 2 for Notes, which carries the text values.
const QList<VarSpec> profileVars
    = {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}, {"Notes", "", V::TEXT, 0}};

// Kept at namespace scope because a Qt message handler is a plain function without a context
// pointer. The value stays readable after a WarningCounter has ended, until the next one resets
// it.
int warnings = 0;
QtMessageHandler previousHandler = nullptr;

// Messages of other types are dropped as well, so nothing reaches the previous handler while this
// one is installed.
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtWarningMsg)
        ++warnings;
}

// Counts the warnings given while it lives, and keeps them out of the test output.
struct WarningCounter
{
    WarningCounter()
    {
        warnings = 0;
        previousHandler = qInstallMessageHandler(countWarnings);
    }
    ~WarningCounter() { qInstallMessageHandler(previousHandler); }
};

class RCollectionFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both directory strings end in a slash, since the tests build paths by plain
        // concatenation.
        base = dir.filePath("misc/");
        outside = dir.filePath("outside/");
        // Each file holds its own relative name as content, so a copy can be checked for having
        // come from the right source.
        for (const char* name : {"cruise_reports/a.pdf", "comments/c.txt", "x.txt", "sub/y.txt"})
            ASSERT_TRUE(writeFile(base + name, name));
        ASSERT_TRUE(writeFile(outside + "secret.txt", "secret"));
        // Three links: a file link and a directory link that leave the base, and one that stays
        // inside it. The first two must be refused although their own names look harmless, the
        // third must be accepted.
        ASSERT_TRUE(QFile::link(outside + "secret.txt", base + "evil.txt"));
        ASSERT_TRUE(QFile::link(outside, base + "out"));
        ASSERT_TRUE(QFile::link(base + "x.txt", base + "inlink.txt"));
    }

    // A closed QELCF6 collection with the two link meta variables after the mandatory ones.
    QString createCf6(const QString& name)
    {
        const QString path = dir.filePath(name + ".qel");
        QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        // Appended last and in this order, so the report link has the index metaVarCount() - 2 and
        // the comments link the one after it.
        metas.append(new V("Cruise Report", "", V::METACRUISEREPORTLINK, 0, V::TEXT, 80));
        metas.append(new V("Comments", "", V::METACOMMENTSLINK, 0, V::TEXT, 80));
        std::vector<testcoll::Var> datas;
        for (const VarSpec& v : profileVars)
            datas.push_back({v.name, v.units, V::BASIC, v.decimals, v.type, 40});
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot be used in a function that returns a string.
        EXPECT_EQ(testcoll::createCollection(path, QELCF6, metas, testcoll::makeVars(datas)), QEL::NoErr);
        return path;
    }

    // Appends a station of two samples with its link values, notes and temperature info strings.
    static void appendStation(RCollection& coll, const QString& report, const QString& comments,
                              const QStringList& notes, const QStringList& infos)
    {
        RStation st(&coll, 16);
        ASSERT_EQ(fixture::appendStation(coll, st, "C1", {{10, 20}, {5, 6}}, 2, 2, notes), QEL::NoErr);
        // The station is changed in memory from here on and written again under the same id, so
        // the links and info strings land in the station just appended instead of a new one.
        const int id = st.stationID();
        ASSERT_EQ(st.setMetaValue(V::METACRUISEREPORTLINK, report, '0'), QEL::NoErr);
        ASSERT_EQ(st.setMetaValue(V::METACOMMENTSLINK, comments, '0'), QEL::NoErr);
        // infos[i] belongs to sample i of Temperature. The list may be shorter than the number of
        // samples, and an empty one sets nothing.
        for (int i = 0; i < infos.size(); ++i)
            ASSERT_EQ(st.setInfoStringValue(coll.dataVar(1), i, infos[i], false), QEL::NoErr);
        ASSERT_EQ(st.writeData(id, false, false), QEL::NoErr);
    }

    // Removed with its contents when the fixture object is destroyed. Each test has its own
    // fixture object, so files never carry over from one test to another.
    QTemporaryDir dir;
    QString base;
    QString outside;
};
} // namespace

TEST_F(RCollectionFilesTest, ResolvedFilePathsTakeOnlyReferencesBelowTheBaseDirectory)
{
    // The type decides how a value is read. Items of the two link types are bare names placed
    // below cruise_reports/ or comments/, while items of other text count only if they start with
    // lf: in lower case.
    const V::VarType report = V::METACRUISEREPORTLINK;
    const V::VarType comments = V::METACOMMENTSLINK;
    const V::VarType text = V::BASIC;
    // Items are separated by a bar and judged one by one, so a refused item does not spoil its
    // neighbours. In "lf:missing.txt | note | lf:x.txt" the note has no prefix and is passed over
    // silently; missing.txt is kept or dropped, also silently, depending on existingOnly.
    struct
    {
        const char* value;
        V::VarType type;
        bool relative;
        bool existingOnly;
        QStringList expected; // relative to the base directory
        // One per refused item, not per value: the two items below out/ give 2, even though
        // out/new.txt does not exist. An upward step is refused even if the path would end inside
        // the base, as in sub/../x.txt.
        int warnings;
    } cases[] = {
        {"a.pdf | b.pdf", report, true, false, {"cruise_reports/a.pdf", "cruise_reports/b.pdf"}, 0},
        {"b.pdf | a.pdf", report, false, true, {"cruise_reports/a.pdf"}, 0},
        {"c.txt", comments, false, false, {"comments/c.txt"}, 0},
        {"", comments, true, false, {}, 0},
        {"see lf:x.txt", text, true, false, {}, 0},
        {"lf:x.txt | lf:sub/y.txt", text, true, false, {"x.txt", "sub/y.txt"}, 0},
        {"LF:x.txt | Lf:x.txt", text, true, false, {}, 0},
        {"lf:missing.txt | note | lf:x.txt", text, true, true, {"x.txt"}, 0},
        {"lf:missing.txt | note | lf:x.txt", text, true, false, {"missing.txt", "x.txt"}, 0},
        {"lf:inlink.txt", text, true, true, {"inlink.txt"}, 0},
        // Imported values may point anywhere; only the plain downward ones are taken.
        {"lf:../../x", text, true, false, {}, 1},
        {"lf:sub/../x.txt | lf:x.txt", text, true, false, {"x.txt"}, 1},
        {"lf:..\\..\\x", text, true, false, {}, 1},
        {"lf:/etc/passwd", text, true, false, {}, 1},
        {"/etc/passwd | a.pdf", report, true, false, {"cruise_reports/a.pdf"}, 1},
        {"../../x.txt", comments, true, false, {}, 1},
        {"lf:C:/x.txt", text, true, false, {}, 1},
        {"lf:evil.txt", text, true, false, {}, 1},
        {"lf:out/secret.txt | lf:out/new.txt", text, true, false, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        QStringList expected = c.expected;
        // The table lists relative paths; for absolute results c.txt is expected as the base
        // directory followed by comments/c.txt.
        if (!c.relative)
            for (QString& path : expected)
                path.prepend(base);
        WarningCounter counter;
        // Lists are compared, so the order of the items in the value must be kept too.
        EXPECT_EQ(RCollection::resolvedFilePaths(c.value, c.type, base, c.relative, c.existingOnly), expected);
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST_F(RCollectionFilesTest, CopyLocalFilesNeitherOverwritesNorLeavesEitherDirectory)
{
    const QString target = dir.filePath("target/misc/");
    // Has to come first, as it also creates the target directory in which the links below are
    // placed.
    ASSERT_TRUE(writeFile(target + "x.txt", "kept"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), target + "sub"));
    ASSERT_TRUE(writeFile(base + "linked/z.txt", "z"));
    // A link whose target does not exist counts as absent in a plain existence check, so it is a
    // separate case from the link to an existing directory above.
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere/dangling.txt"), target + "comments"));

    QHash<QString, int> files;
    // Of the eleven keys three are copied: a.pdf, inlink.txt and linked/z.txt, where linked is an
    // ordinary directory. Six are refused with a warning: the upward and the absolute path, the
    // two that leave the source through links, and the two whose target directory is a link. That
    // leaves x.txt, already present, and missing.txt, both without a warning.
    for (const char* key : {"x.txt", "cruise_reports/a.pdf", "missing.txt", "../outside/secret.txt", "/etc/hostname",
                            "evil.txt", "out/secret.txt", "sub/y.txt", "comments/c.txt", "inlink.txt", "linked/z.txt"})
        files.insert(key, 1);
    WarningCounter counter;
    EXPECT_EQ(RCollection::copyLocalFiles(&files, base, target), 3);
    EXPECT_EQ(warnings, 6);

    EXPECT_EQ(fileBytesOrMissing(target + "x.txt"), "kept");
    EXPECT_EQ(fileBytesOrMissing(target + "cruise_reports/a.pdf"), "cruise_reports/a.pdf");
    // The content of the linked file arrives, not that of a differently named one: inlink.txt
    // points to x.txt, whose content is its own name.
    EXPECT_EQ(fileBytesOrMissing(target + "inlink.txt"), "x.txt");
    EXPECT_EQ(fileBytesOrMissing(target + "linked/z.txt"), "z");
    // Nothing went through the target's links, nothing came from outside the source.
    EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target + "evil.txt"));
    EXPECT_FALSE(QFileInfo::exists(target + "out"));
    // This is where ../outside/secret.txt would have landed, seen from target/misc/.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("target/outside")));
    // Copying again finds every file present.
    EXPECT_EQ(RCollection::copyLocalFiles(&files, base, target), 0);
}

TEST_F(RCollectionFilesTest, StationReferencesAreGatheredOnceAndCopiedOnce)
{
    RCollection coll(createCf6("Refs"));
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    const QString misc = coll.miscDir();
    // The two stations share r.pdf and notes/n1.txt, and only the second holds a refused
    // reference, so the gathered set has six entries and each pass over the notes gives one
    // warning.
    appendStation(coll, "r.pdf", "c1.txt | c2.txt", {"lf:notes/n1.txt", "plain"}, {"lf:info/i.txt"});
    appendStation(coll, "r.pdf", "", {"lf:../../etc/passwd", "lf:notes/n1.txt | lf:notes/n2.txt"}, {});
    for (const char* name : {"cruise_reports/r.pdf", "comments/c1.txt", "notes/n1.txt", "info/i.txt"})
        ASSERT_TRUE(writeFile(misc + name, name));

    // Includes c2.txt and n2.txt, which are never written: gathering does not ask whether a file
    // exists, only copying does.
    const QSet<QString> all
        = {"cruise_reports/r.pdf", "comments/c1.txt", "comments/c2.txt", "notes/n1.txt", "notes/n2.txt", "info/i.txt"};
    struct
    {
        const char* name;
        QList<int> metaIds; // empty lists: all variables
        QList<int> dataIds;
        QSet<QString> expected;
    } cases[] = {
        {"all variables", {}, {}, all},
        {"report link and notes",
         {coll.metaVarCount() - 2},
         {2},
         {"cruise_reports/r.pdf", "notes/n1.txt", "notes/n2.txt"}},
        {"temperature infos", {}, {1}, {"info/i.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QHash<QString, int> files;
        WarningCounter counter;
        for (int id = 0; id < coll.stationCount(); ++id) {
            RStation st(&coll, 16);
            ASSERT_EQ(st.readData(id), QEL::NoErr);
            // Two empty lists select the overload that covers all variables. Once either list is
            // filled, the other one being empty means none of its kind, which is why the
            // temperature case expects no link files.
            if (c.metaIds.isEmpty() && c.dataIds.isEmpty())
                st.localFileRefs(&files, &coll);
            else
                st.localFileRefs(&files, &c.metaIds, &c.dataIds);
        }
        EXPECT_EQ(QSet<QString>(files.keyBegin(), files.keyEnd()), c.expected);
        // The value is a mark and not a count: notes/n1.txt is referenced by both stations and
        // still has 1.
        for (int value : files)
            EXPECT_EQ(value, 1);
        // The single warning comes from the upward path in the notes, so it appears only when
        // variable 2 is among those searched.
        EXPECT_EQ(warnings, c.dataIds.isEmpty() || c.dataIds.contains(2) ? 1 : 0);
    }

    QHash<QString, int> files;
    RStation st(&coll, 16);
    WarningCounter counter;
    for (int id = 0; id < coll.stationCount(); ++id) {
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        st.localFileRefs(&files, &coll);
    }
    const QString target = dir.filePath("export/misc/");
    // Six references minus the two files that do not exist, c2.txt and n2.txt, leaves four copies.
    EXPECT_EQ(RCollection::copyLocalFiles(&files, misc, target), 4);
    EXPECT_EQ(fileBytesOrMissing(target + "notes/n1.txt"), "notes/n1.txt");
    EXPECT_FALSE(QFileInfo::exists(target + "notes/n2.txt"));
}

TEST_F(RCollectionFilesTest, ExportCopiesTheReferencedFilesOnlyWhenAsked)
{
    RCollection coll(createCf6("Source"));
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    const QString misc = coll.miscDir();
    appendStation(coll, "r.pdf", "c1.txt", {"lf:notes/n1.txt", "plain"}, {"lf:info/i.txt"});
    appendStation(coll, "r.pdf", "../../x.txt", {"lf:../outside/secret.txt", "lf:evil.txt | lf:notes/n1.txt"}, {});
    for (const char* name : {"cruise_reports/r.pdf", "comments/c1.txt", "notes/n1.txt", "info/i.txt"})
        ASSERT_TRUE(writeFile(misc + name, name));
    ASSERT_TRUE(QFile::link(outside + "secret.txt", misc + "evil.txt"));

    // Already in sorted order, because the list found in the target is sorted before the
    // comparison.
    const QStringList copied = {"comments/c1.txt", "cruise_reports/r.pdf", "info/i.txt", "notes/n1.txt"};
    struct
    {
        const char* name;
        bool withLocalFiles;
        QStringList files; // in the target's misc directory, sorted
    } cases[] = {
        {"WithFiles", true, copied},
        {"WithoutFiles", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QELVariable*> metas = coll.metaVarPtrList();
        QList<QELVariable*> datas = coll.dataVarPtrList();
        const QString target = dir.filePath(QString(c.name) + ".qel");
        WarningCounter counter;
        ASSERT_EQ(coll.exportAsCollection(target, metas, datas, -1, nullptr, 0, true, c.withLocalFiles, false,
                                          QString(), false),
                  QEL::NoErr);
        RCollection out(target);
        // A successful read-only open reports CollReadOnly, not NoErr.
        ASSERT_EQ(out.open(QEL::ReadOnly), QEL::CollReadOnly);
        EXPECT_EQ(out.stationCount(), 2);
        QStringList files;
        generateFileList(out.miscDir(), "*", true, files);
        for (QString& f : files)
            f = relativePathFromAbsolute(f, out.miscDir());
        // Every new collection has its own.
        files.removeOne("readme.txt");
        files.sort();
        EXPECT_EQ(files, c.files);
        // The source files contain their own relative names, so this shows that each one arrived
        // under its right path.
        for (const QString& f : files)
            EXPECT_EQ(fileBytesOrMissing(out.miscDir() + f), f.toUtf8());
        // The comment link leading upwards, the upward and the linked note: each skipped with a warning.
        EXPECT_EQ(warnings, c.withLocalFiles ? 3 : 0);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("outside/x.txt")));
    }
}

TEST_F(RCollectionFilesTest, CopyRenamePackageAndRemoveGoThroughTheStorage)
{
    const QString path = dir.filePath("Coll.qel");
    ASSERT_EQ(fixture::createCf5(path, profileVars), QEL::NoErr);
    auto coll = std::make_unique<RCollection>(path);
    ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
    RStation st(coll.get(), 16);
    ASSERT_EQ(fixture::appendStation(*coll, st, "C1", {{10, 20}}, 2, 2, {"a", "b"}), QEL::NoErr);
    ASSERT_TRUE(writeFile(coll->miscDir() + "attached.txt", "attached"));

    QStringList viewFiles;
    ASSERT_TRUE(coll->copy(dir.filePath("Copy.qel"), viewFiles, nullptr));
    EXPECT_TRUE(coll->isOpen());
    {
        RCollection copy(dir.filePath("Copy.qel"));
        ASSERT_EQ(copy.open(QEL::ReadOnly), QEL::CollReadOnly);
        EXPECT_EQ(copy.stationCount(), 1);
    }

    // An existing archive is replaced by a whole one only; a file of the collection is never taken for one.
    const QString archive = dir.filePath("Coll.zip");
    ASSERT_TRUE(writeFile(archive, "old archive"));
    {
        // Makes reading the attached file fail for this scope only, so packaging breaks off midway
        // and the old archive must survive.
        const FileFaultInjection unreadable(FileStep::Read, "/attached.txt");
        EXPECT_EQ(coll->package(archive, nullptr), QEL::CollCopyErr);
    }
    EXPECT_EQ(fileBytesOrMissing(archive), "old archive");
    EXPECT_EQ(coll->package(archive, nullptr), QEL::NoErr);
    // A zip archive starts with these two letters, so the old text has been replaced by a real
    // archive.
    EXPECT_TRUE(fileBytesOrMissing(archive).startsWith("PK"));
    EXPECT_TRUE(coll->isOpen());
    const QByteArray description = fileBytesOrMissing(path);
    // The archive path is the collection file itself here, and one of its attached files below.
    // Both are refused and must keep their content.
    EXPECT_EQ(coll->package(path, nullptr), QEL::CollCopyErr);
    EXPECT_EQ(fileBytesOrMissing(path), description);
    EXPECT_EQ(coll->package(coll->miscDir() + "attached.txt", nullptr), QEL::CollCopyErr);
    EXPECT_EQ(fileBytesOrMissing(coll->miscDir() + "attached.txt"), "attached");

    QString viewPath;
    viewFiles.clear();
    ASSERT_TRUE(coll->rename(dir.filePath("Renamed.qel"), viewPath, viewFiles));
    EXPECT_FALSE(coll->isOpen());
    EXPECT_FALSE(QFileInfo::exists(path));
    // Renaming closes the collection, so the new path is opened through a fresh object.
    coll = std::make_unique<RCollection>(dir.filePath("Renamed.qel"));
    ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
    EXPECT_EQ(coll->stationCount(), 1);
    // Destroyed before the removals below, so that no object still holds the files being deleted.
    coll.reset();

    for (const char* name : {"Gen.var", "GenAll.var"}) {
        QELCollection handle(dir.filePath(name), QELCollection::genericTemplateText);
        QELVariable depth("Depth", "m", V::BASIC, 1);
        ASSERT_EQ(handle.create({}, {&depth}, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                                QELQualityFlagSet::QEL),
                  QEL::NoErr);
        // pathName() comes without the extension: Gen.var gets Gen.log and Gen.hob beside it.
        ASSERT_TRUE(writeFile(handle.pathName() + ".log", "log"));
        ASSERT_TRUE(QFileInfo::exists(handle.pathName() + ".hob"));
    }
    ASSERT_TRUE(writeFile(dir.filePath("Renamed.Data/settings"), "[Recent]"));
    ASSERT_TRUE(writeFile(dir.filePath("Copy.Data/settings"), "[Recent]"));
    ASSERT_TRUE(writeFile(dir.filePath("notes.txt"), "notes"));
    // Without removeAll only the collection's own files go, while extras such as settings and the
    // log stay; with it they go as well. A file of unknown type is left alone and reported.
    struct
    {
        const char* file;
        bool removeAll;
        QEL::Status status;
        const char* gone; // besides the collection file
        const char* kept;
    } removals[] = {
        {"notes.txt", false, QEL::UnknownFileTypeErr, nullptr, "notes.txt"},
        {"Renamed.qel", false, QEL::NoErr, "Renamed.Data/metadata", "Renamed.Data/settings"},
        {"Copy.qel", true, QEL::NoErr, "Copy.Data/settings", nullptr},
        {"Gen.var", false, QEL::NoErr, "Gen.hob", "Gen.log"},
        {"GenAll.var", true, QEL::NoErr, "GenAll.log", nullptr},
    };
    for (const auto& r : removals) {
        SCOPED_TRACE(r.file);
        EXPECT_EQ(RCollection::removeCollection(dir.filePath(r.file), r.removeAll), r.status);
        // The named file must be gone exactly when the removal succeeded.
        EXPECT_EQ(QFileInfo::exists(dir.filePath(r.file)), r.status != QEL::NoErr);
        if (r.gone) {
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(r.gone)));
        }
        if (r.kept) {
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(r.kept)));
        }
    }
}

// A path with an unrecognised extension still gives a usable object, but every file operation on
// it must fail without creating an archive or filling the list of view files.
TEST_F(RCollectionFilesTest, StoragesWithoutFileSetCopyRenameAndPackageNothing)
{
    RCollection coll(dir.filePath("plain.txt"));
    QStringList viewFiles;
    QString viewPath;
    EXPECT_FALSE(coll.copy(dir.filePath("copy.qel"), viewFiles, nullptr));
    EXPECT_FALSE(coll.rename(dir.filePath("renamed.qel"), viewPath, viewFiles));
    EXPECT_EQ(coll.package(dir.filePath("plain.zip"), nullptr), QEL::CollCopyErr);
    EXPECT_TRUE(viewFiles.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("plain.zip")));
}
