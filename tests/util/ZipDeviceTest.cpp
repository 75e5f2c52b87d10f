#include "util/ZipDevice.h"
#include "util/FileFaults.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>

static void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{" << list.join(", ").toStdString() << "}";
}

namespace {

QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

// The entry names as the standard unzip tool lists them, after it tested the archive.
QStringList unzipEntries(const QString& zip)
{
    int code = -1;
    run("unzip", {"-tq", zip}, &code);
    if (code != 0)
        return {"<unzip -t failed>"};
    QStringList names = QString::fromUtf8(run("unzip", {"-Z1", zip})).split('\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

QByteArray entryContent(const QString& zip, const QString& name)
{
    return run("unzip", {"-p", zip, name});
}

QByteArray patterned(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((static_cast<uint32_t>(i) * 7919u) >> 5);
    return data;
}

TEST(ZipDeviceTest, EntriesOpenWithUnzip)
{
    QTemporaryDir tmp;
    const QString zip = tmp.filePath("p.zip");
    const QByteArray big = patterned(2500000);
    writeFile(tmp.filePath("src/big.bin"), big);
    {
        ZipDevice dev;
        ASSERT_TRUE(dev.openZipFile(zip, QIODevice::WriteOnly));
        ASSERT_TRUE(dev.openNewFileInZip("/a/b.txt", QDateTime(QDate(2021, 5, 6), QTime(7, 8, 10)), false, 8));
        EXPECT_EQ(dev.write("deflated text"), 13);
        ASSERT_TRUE(dev.openNewFileInZip("\\stored.txt", QDateTime::currentDateTime(), false, 0));
        EXPECT_EQ(dev.write("stored text"), 11);
        EXPECT_TRUE(dev.closeFileInZip());
        EXPECT_TRUE(dev.addFile("big.bin", tmp.filePath("src/")));
        EXPECT_FALSE(dev.addFile("missing.bin", tmp.filePath("src/")));
        dev.close();
        EXPECT_FALSE(dev.openNewFileInZip("late.txt", QDateTime::currentDateTime(), false, 8));
        EXPECT_EQ(dev.errorString(), "bad parameter");
    }
    EXPECT_EQ(unzipEntries(zip), (QStringList {"a/b.txt", "big.bin", "stored.txt"}));
    EXPECT_EQ(entryContent(zip, "a/b.txt"), "deflated text");
    EXPECT_TRUE(entryContent(zip, "big.bin") == big);
    const QString listing = QString::fromUtf8(run("unzip", {"-v", zip}));
    int seen = 0;
    for (const QString& line : listing.split('\n')) {
        seen += line.endsWith("stored.txt") || line.endsWith("a/b.txt");
        if (line.endsWith("stored.txt")) {
            EXPECT_TRUE(line.contains("Stored")) << line.toStdString();
        }
        if (line.endsWith("a/b.txt")) {
            EXPECT_TRUE(line.contains("Defl")) << line.toStdString();
            EXPECT_TRUE(line.contains("2021-05-06 07:08")) << line.toStdString();
        }
    }
    EXPECT_EQ(seen, 2);
}

TEST(ZipDeviceTest, OpenModes)
{
    QTemporaryDir tmp;
    const QString zip = tmp.filePath("a.zip");
    {
        ZipDevice dev;
        EXPECT_FALSE(dev.openZipFile(zip, QIODevice::ReadWrite));
        EXPECT_EQ(dev.errorString(), "zip device does not support read");
        EXPECT_FALSE(dev.openZipFile(tmp.filePath("no/such/dir/x.zip"), QIODevice::WriteOnly));
        EXPECT_EQ(dev.errorString(), "file error");
        ASSERT_TRUE(dev.openZipFile(zip, QIODevice::WriteOnly));
        dev.openNewFileInZip("first", QDateTime::currentDateTime(), false, 8);
        dev.write("1");
    }
    // the standard zip tool gives the archive a comment
    QProcess p;
    p.start("zip", {"-zq", zip});
    p.write("package comment\n");
    p.closeWriteChannel();
    p.waitForFinished();

    struct
    {
        const char* label;
        QIODevice::OpenMode mode;
        QStringList expected;
        bool keepsComment;
    } cases[] = {
        {"append continues the archive", QIODevice::WriteOnly | QIODevice::Append, {"first", "second"}, true},
        {"write replaces it", QIODevice::WriteOnly, {"second"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString copy = tmp.filePath("copy.zip");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(zip, copy));
        {
            ZipDevice dev;
            ASSERT_TRUE(dev.openZipFile(copy, c.mode));
            dev.openNewFileInZip("second", QDateTime::currentDateTime(), false, 8);
            dev.write("2");
        }
        EXPECT_EQ(unzipEntries(copy), c.expected);
        EXPECT_EQ(QString::fromUtf8(run("unzip", {"-z", copy})).contains("package comment"), c.keepsComment);
    }

    writeFile(tmp.filePath("junk.zip"), "this is no zip archive");
    ZipDevice dev;
    EXPECT_FALSE(dev.openZipFile(tmp.filePath("junk.zip"), QIODevice::WriteOnly | QIODevice::Append));
    EXPECT_EQ(dev.errorString(), "bad zip file");
}

TEST(ZipDeviceTest, AddToZipFile)
{
    QTemporaryDir tmp;
    const QString base = tmp.path() + "/";
    writeFile(base + "coll/metadata", "m");
    writeFile(base + "coll/sub/data", "d");
    writeFile(base + "coll/sub/deeper/x.txt", "x");
    writeFile(base + "single.csv", "s");

    struct
    {
        const char* label;
        const char* name;
        const char* zipName; // relative to base; empty: beside the path
        const char* archive;
        bool result;
        QStringList expected;
    } cases[] = {
        {"directory tree", "coll", "", "coll.zip", true, {"coll/metadata", "coll/sub/data", "coll/sub/deeper/x.txt"}},
        {"one file", "single.csv", "", "single.zip", true, {"single.csv"}},
        {"named archive", "coll/sub", "out/pack.zip", "out/pack.zip", true, {"coll/sub/data", "coll/sub/deeper/x.txt"}},
        {"missing path", "nothing", "", "nothing.zip", false, {}},
    };
    QDir().mkpath(base + "out");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zipName = *c.zipName ? base + c.zipName : QString();
        EXPECT_EQ(addToZipFile(c.name, base, true, zipName), c.result);
        if (c.result) {
            EXPECT_EQ(unzipEntries(base + c.archive), c.expected);
        } else {
            EXPECT_FALSE(QFileInfo::exists(base + c.archive));
        }
    }
    // a second call continues the package
    EXPECT_TRUE(addToZipFile("single.csv", base, true, base + "coll.zip"));
    EXPECT_EQ(unzipEntries(base + "coll.zip"),
              (QStringList {"coll/metadata", "coll/sub/data", "coll/sub/deeper/x.txt", "single.csv"}));
    EXPECT_EQ(entryContent(base + "coll.zip", "coll/sub/data"), "d");
}

TEST(ZipDeviceTest, AddToZipFileFailsWhenAFileCannotBeAdded)
{
    QTemporaryDir tmp;
    const QString base = tmp.path() + "/";
    writeFile(base + "coll/a.txt", "a");
    writeFile(base + "coll/b.txt", "b");
    writeFile(base + "coll/z.txt", "z");
    {
        // Permission bits would not stop the superuser.
        const FileFaultInjection unreadable(FileStep::Read, "/coll/b.txt");
        EXPECT_FALSE(addToZipFile("coll", base, true, base + "coll.zip"));
        ZipDevice dev;
        ASSERT_TRUE(dev.openZipFile(base + "single.zip", QIODevice::WriteOnly));
        EXPECT_FALSE(dev.addFile("coll/b.txt", base));
        EXPECT_TRUE(dev.addFile("coll/a.txt", base));
    }
    // the files that could be added are complete in the archives
    EXPECT_EQ(unzipEntries(base + "coll.zip"), (QStringList {"coll/a.txt", "coll/z.txt"}));
    EXPECT_EQ(entryContent(base + "coll.zip", "coll/z.txt"), "z");
    EXPECT_EQ(unzipEntries(base + "single.zip"), QStringList {"coll/a.txt"});
}

} // namespace
