#include "util/ArchiveExtraction.h"

#include "util/RMessageList.h"
#include "TestFiles.h"

#include <minizip/zip.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Readable failure output for lists of names.
static void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{" << list.join(", ").toStdString() << "}";
}

namespace {

using Entries = std::vector<std::pair<QByteArray, QByteArray>>;

QByteArray tarHeader(const QByteArray& name, qint64 size, char type)
{
    QByteArray h(512, '\0');
    memcpy(h.data(), name.constData(), size_t(qMin(name.size(), 100)));
    memcpy(h.data() + 100,
           "0000644\0"
           "0000000\0"
           "0000000\0",
           24);
    QByteArray sizeField = QByteArray::number(size, 8).rightJustified(11, '0');
    memcpy(h.data() + 124, sizeField.constData(), 11);
    memcpy(h.data() + 136, "14000000000", 11);
    h[156] = type;
    memcpy(h.data() + 257, "ustar", 5);
    return h;
}

// Names ending with "/" become directory entries.
QByteArray tarBytes(const Entries& entries)
{
    QByteArray tar;
    for (const auto& [name, content] : entries) {
        bool dir = name.endsWith('/');
        tar += tarHeader(name, dir ? 0 : content.size(), dir ? '5' : '0');
        if (!dir)
            tar += content + QByteArray(int((512 - content.size() % 512) % 512), '\0');
    }
    return tar + QByteArray(1024, '\0');
}

// Written through the zip writer directly, so that names the program itself would never
// store (absolute, with "..", with backslashes) can be tried.
QByteArray zipBytes(const Entries& entries)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("t.zip"));
    zipFile zf = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info {};
        info.tmz_date.tm_year = 2020;
        info.tmz_date.tm_mday = 1;
        zipOpenNewFileInZip64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
        zipWriteInFileInZip(zf, content.constData(), unsigned(content.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    QFile f(dir.filePath("t.zip"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// count stored entries of a few bytes whose directory declares declaredSize bytes each: an
// archive that claims to inflate to any size without being large.
QByteArray zipDeclaring(int count, quint32 declaredSize)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("t.zip"));
    zipFile zf = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    for (int i = 0; i < count; ++i) {
        zip_fileinfo info {};
        info.tmz_date.tm_year = 2020;
        info.tmz_date.tm_mday = 1;
        const QByteArray name = "huge" + QByteArray::number(i);
        zipOpenNewFileInZip2_64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1, 0);
        zipWriteInFileInZip(zf, "12345", 5);
        zipCloseFileInZipRaw64(zf, declaredSize, 0);
    }
    zipClose(zf, nullptr);
    QFile f(dir.filePath("t.zip"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray gzipped(const QByteArray& data)
{
    QProcess p;
    p.start("gzip", {"-c"});
    p.write(data);
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput();
}

// Every entry below root, directories with a final "/", symbolic links not followed.
QStringList tree(const QString& root)
{
    QStringList all;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QString rel = QDir(root).relativeFilePath(it.filePath());
        all << (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? rel + "/" : rel);
    }
    all.sort();
    return all;
}

enum Kind { Tar, TarGz, Zip, ZipNested, ZipDeclared, Gz };

const char* const absProbe = "/tmp/quelara_abs_probe.txt";

TEST(ArchiveExtractionTest, EntriesLandOnlyInsideTheFolder)
{
    const Entries hostile = {{"a.txt", "a"},           {"../x", "x"},      {"/tmp/quelara_abs_probe.txt", "abs"},
                             {"a\\..\\..\\b", "b"},    {"._x", "fork"},    {"dir/._y", "fork"},
                             {"sub/ok.txt", "ok"},     {"link/evil", "e"}, {"sub/../../y", "y"},
                             {"link", "over the link"}};
    const QByteArray inner = zipBytes({{"b.csv", "b"}});
    const QByteArray middle = zipBytes({{"a.zip", inner}, {"top.csv", "t"}});
    struct
    {
        const char* label;
        Kind kind;
        Entries entries;
        QStringList expected; // below the folder, after the symbolic link "link" is made there
        bool ok;
        QStringList messages;
        ExtractionBudget budget;
    } cases[] = {
        {"tar", Tar, hostile, {"a.txt", "link", "sub/", "sub/ok.txt"}, true, {}, {}},
        {"tar directories",
         Tar,
         {{"d/", ""}, {"d/e/", ""}, {"../up/", ""}, {"d/f.txt", "f"}},
         {"d/", "d/e/", "d/f.txt", "link"},
         true,
         {},
         {}},
        {"tar.gz", TarGz, hostile, {"a.txt", "link", "sub/", "sub/ok.txt"}, true, {}, {}},
        {"zip", Zip, hostile, {"._x", "a.txt", "dir/", "dir/._y", "link", "sub/", "sub/ok.txt"}, true, {}, {}},
        {"zip with backslashes and a directory entry",
         Zip,
         {{"d\\e.txt", "e"}, {"empty/", ""}},
         {"d/", "d/e.txt", "empty/", "link"},
         true,
         {},
         {}},
        {"zip in zip, not unpacked", Zip, {{"a.zip", inner}}, {"a.zip", "link"}, true, {}, {}},
        {"zip in zip", ZipNested, {{"a.zip", inner}, {"c.txt", "c"}}, {"1/", "1/b.csv", "c.txt", "link"}, true, {}, {}},
        {"two levels", ZipNested, {{"m.zip", middle}}, {"1/", "1/top.csv", "3/", "3/b.csv", "link"}, true, {}, {}},
        {"depth cap",
         ZipNested,
         {{"m.zip", middle}},
         {"1/", "1/a.zip", "1/top.csv", "link"},
         false,
         {"ERROR:\tarchives are nested deeper than 1 levels"},
         {1}},
        {"entry cap",
         Zip,
         {{"1", "1"}, {"2", "2"}, {"3", "3"}},
         {"1", "2", "link"},
         false,
         {"ERROR:\tarchive holds more than 2 entries"},
         {8, 2}},
        {"size cap",
         Zip,
         {{"small", "12345"}, {"big", QByteArray(5000, 'x')}},
         {"link", "small"},
         false,
         {"ERROR:\textracted data exceed 1000 bytes"},
         {8, 100, 1000}},
        {"tar size cap",
         Tar,
         {{"small", "12345"}, {"big", QByteArray(5000, 'x')}},
         {"link", "small"},
         false,
         {"ERROR:\textracted data exceed 1000 bytes", "ERROR:\tfailed to untar file"},
         {8, 100, 1000}},
        {"gzip", Gz, {{"data.csv.gz", "1,2\n"}}, {"data.csv", "link"}, true, {}, {}},
        {"gzip bomb",
         Gz,
         {{"data.csv.gz", QByteArray(100000, '0')}},
         {"link"},
         false,
         {"ERROR:\textracted data exceed 1000 bytes"},
         {8, 100, 1000}},
        {"zip inflating beyond its share",
         Zip,
         {{"small", "12345"}, {"zeros", QByteArray(1 << 20, '\0')}},
         {"link"},
         false,
         {"ERROR:\tarchive entries inflate to more than 200 times the archive's size"},
         {8, 100, qint64(1) << 30, 200, 0}},
        {"zip inflating within the floor of its share", Zip, {{"zeros", QByteArray(1 << 20, '\0')}}, {"link", "zeros"},
         true, {}, {}},
        {"zip declaring more than its share",
         ZipDeclared,
         {{"huge", "12345"}},
         {"link"},
         false,
         {"ERROR:\tarchive entries inflate to more than 200 times the archive's size"},
         {}},
        {"zip declaring more than the free space",
         ZipDeclared,
         {{"huge", "12345"}},
         {"link"},
         false,
         {"ERROR:\textracted data exceed the free space of the folder"},
         {8, 100000, qint64(1) << 62, qint64(1) << 40, 0}},
        {"gzip inflating beyond its share",
         Gz,
         {{"data.csv.gz", QByteArray(1 << 20, '0')}},
         {"link"},
         false,
         {"ERROR:\tarchive entries inflate to more than 200 times the archive's size"},
         {8, 100, qint64(1) << 30, 200, 0}},
        {"zip cut before its directory",
         Gz,
         {{"cut.zip", {}}},
         {"cut", "link"},
         false,
         {"ERROR:\tincorrect header check"},
         {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir tmp;
        const QString dest = tmp.filePath("dest/");
        const QString outside = tmp.filePath("outside/");
        QDir().mkpath(dest);
        QDir().mkpath(outside);
        ASSERT_TRUE(QFile::link(outside, dest + "link"));
        QFile::remove(absProbe);

        QString archive;
        RMessageList messages;
        bool ok = false;
        switch (c.kind) {
        case Tar:
            archive = tmp.filePath("in/a.tar");
            writeFile(archive, tarBytes(c.entries));
            ok = !untarFile(archive, dest, messages, &c.budget).isEmpty();
            break;
        case TarGz:
            archive = tmp.filePath("in/a.tar.gz");
            writeFile(archive, gzipped(tarBytes(c.entries)));
            ok = !untargzFile(archive, dest, messages, &c.budget).isEmpty();
            break;
        case Zip:
        case ZipNested:
            archive = tmp.filePath("in/a.zip");
            writeFile(archive, zipBytes(c.entries));
            ok = unzipFile(archive, dest, c.kind == ZipNested, messages, &c.budget);
            break;
        case ZipDeclared:
            archive = tmp.filePath("in/a.zip");
            // 4 GB an entry, 16 TB in all: beyond any share and any disk.
            writeFile(archive, zipDeclaring(4000, 0xFFFFFF00u));
            ok = unzipFile(archive, dest, false, messages, &c.budget);
            break;
        case Gz:
            archive = tmp.filePath("in/") + QString::fromUtf8(c.entries[0].first);
            writeFile(archive,
                      c.entries[0].second.isEmpty() ? zipBytes({{"x", "x"}}).left(60) : gzipped(c.entries[0].second));
            ok = unzipFile(archive, dest, true, messages, &c.budget);
            break;
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(messages.lines, c.messages);
        EXPECT_EQ(tree(dest), c.expected);
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  (QStringList {"dest", "in", "outside"}));
        EXPECT_EQ(tree(outside), QStringList());
        EXPECT_TRUE(QFileInfo(dest + "link").isSymLink());
        EXPECT_TRUE(QFileInfo::exists(archive));
        EXPECT_FALSE(QFile::exists(absProbe));
    }
}

TEST(ArchiveExtractionTest, ExtractedContentAndPaths)
{
    QTemporaryDir tmp;
    const QString dest = tmp.filePath("d/");
    QDir().mkpath(dest);
    const QByteArray block(512, 'b');
    writeFile(tmp.filePath("t.tar"), tarBytes({{"exact", block}, {"longer", block + "c"}, {"s/last", "end"}}));
    RMessageList messages;
    const QString root = QDir(dest).absolutePath();
    EXPECT_EQ(untarFile(tmp.filePath("t.tar"), dest, messages),
              (QStringList {root + "/exact", root + "/longer", root + "/s/last"}));
    QFile f(dest + "longer");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == block + "c");
    // the header's time, 0o14000000000 seconds
    EXPECT_EQ(QFileInfo(dest + "exact").lastModified().toSecsSinceEpoch(), 01400000000LL * 8);
    EXPECT_TRUE(messages.lines.isEmpty());
}

TEST(ArchiveExtractionTest, LowLevelResults)
{
    QTemporaryDir tmp;
    const QByteArray dir = QFile::encodeName(tmp.path() + "/");
    writeFile(tmp.filePath("t.tar"), tarBytes({{"a", "a"}}));
    writeFile(tmp.filePath("nul.tar"), QByteArray(1024, '\0'));
    QByteArray badSize = tarHeader("a", 1, '0');
    memcpy(badSize.data() + 124, "zzzzzzzzzzz", 11);
    writeFile(tmp.filePath("badsize.tar"), badSize);
    writeFile(tmp.filePath("short.tar"), tarHeader("a", 1000, '0').left(300));
    writeFile(tmp.filePath("pack.tgz"), gzipped("tar"));
    writeFile(tmp.filePath("README"), gzipped("readme"));

    struct
    {
        const char* tar;
        const char* dest;
        QEL::Status status;
    } tars[] = {
        {"t.tar", dir.constData(), QEL::NoErr},
        {"", dir.constData(), QEL::FileErr},
        {"t.tar", "", QEL::FileErr},
        {"t.tar", "/nonexistent/quelara/", QEL::NoSuchDirErr},
        {"missing.tar", dir.constData(), QEL::FileOpenErr},
        {"nul.tar", dir.constData(), QEL::NoErr},
        {"badsize.tar", dir.constData(), QEL::FileErr},
        {"short.tar", dir.constData(), QEL::FileErr},
    };
    for (const auto& c : tars) {
        SCOPED_TRACE(c.tar);
        QByteArray path = *c.tar ? dir + c.tar : QByteArray();
        EXPECT_EQ(untar_file(path.constData(), c.dest, nullptr), c.status);
    }

    const QByteArray out = dir + "out/";
    QDir().mkpath(QFile::decodeName(out));
    struct
    {
        const char* archive;
        int overwrite;
        int result;
        const char* message;
        const char* produced;
    } zips[] = {
        {"", 1, -102, "compressed file name not given", nullptr},
        {"missing.gz", 1, -102, "could not open compressed file", nullptr},
        {"pack.tgz", 1, 0, "", "pack.tar"},
        {"pack.tgz", 0, -107, "file does already exist", nullptr},
        {"README", 1, 0, "", "README_unzipped"},
    };
    for (const auto& c : zips) {
        SCOPED_TRACE(c.archive);
        char message[256] = "";
        QByteArray path = *c.archive ? dir + c.archive : QByteArray();
        EXPECT_EQ(unzip_file(path.constData(), out.constData(), nullptr, 0, c.overwrite, message), c.result);
        EXPECT_STREQ(message, c.message);
        if (c.produced) {
            EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(out + c.produced)));
        }
    }
}

} // namespace

TEST(ArchiveExtractionTest, NestedExtractionLeavesTheCallersFiles)
{
    const QByteArray inner = zipBytes({{"b.csv", "b"}});
    const QByteArray keepGz = gzipped("kept\n");
    const QByteArray oldZip = zipBytes({{"old.csv", "o"}});
    const struct
    {
        const char* label;
        const char* archive; // below the temporary folder; "dest/" is the target
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"zip from elsewhere",
         "in/new.zip",
         zipBytes({{"a.zip", inner}, {"c.txt", "c"}}),
         {"1/", "1/b.csv", "c.txt", "keep.txt.gz", "old.zip", "sub/", "sub/more.zip"}},
        {"zip in the target folder",
         "dest/new.zip",
         zipBytes({{"a.zip", inner}}),
         {"1/", "1/b.csv", "keep.txt.gz", "new.zip", "old.zip", "sub/", "sub/more.zip"}},
        {"gzip file",
         "in/data.csv.gz",
         gzipped("1,2\n"),
         {"data.csv", "keep.txt.gz", "old.zip", "sub/", "sub/more.zip"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir tmp;
        const QString dest = tmp.filePath("dest/");
        writeFile(dest + "keep.txt.gz", keepGz);
        writeFile(dest + "old.zip", oldZip);
        writeFile(dest + "sub/more.zip", oldZip);
        writeFile(tmp.filePath(c.archive), c.bytes);
        RMessageList messages;
        EXPECT_TRUE(unzipFile(tmp.filePath(c.archive), dest, true, messages));
        EXPECT_TRUE(messages.lines.isEmpty());
        EXPECT_EQ(tree(dest), c.expected);
        EXPECT_EQ(fileBytes(dest + "keep.txt.gz"), keepGz);
        EXPECT_EQ(fileBytes(dest + "old.zip"), oldZip);
        EXPECT_EQ(fileBytes(tmp.filePath(c.archive)), c.bytes);
    }
}
