#include "util/FileOperations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>

namespace {

void makeFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void setAge(const QString& path, int days)
{
    const time_t t = QDateTime::currentDateTime().addDays(-days).toSecsSinceEpoch();
    const utimbuf times {t, t};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0) << path.toStdString();
}

QString relative(const QString& root, QStringList paths)
{
    for (QString& p : paths)
        p = QDir(root).relativeFilePath(p);
    return paths.join(QLatin1Char(' '));
}

// One tree for every listing and copy case:
//   a.nc  a.nc.bak  B.NC  .hidden.nc  notes.txt  ~tmp.nc  <x>.nc  link.nc -> a.nc
//   sub/b.nc  sub/c.txt  sub.nc/d.txt  empty/x.txt  it's/e.nc  ~old/f.nc
class FileOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"a.nc", "a.nc.bak", "B.NC", ".hidden.nc", "notes.txt", "~tmp.nc", "<x>.nc", "sub/b.nc",
                                 "sub/c.txt", "sub.nc/d.txt", "empty/x.txt", "it's/e.nc", "~old/f.nc"})
            makeFile(root + QLatin1String(name), name);
        ASSERT_TRUE(QFile::link(root + QStringLiteral("a.nc"), root + QStringLiteral("link.nc")));
    }
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/tree/");
};

} // namespace

TEST_F(FileOperationsTest, ListsAndCountsByPattern)
{
    struct
    {
        const char* pattern;
        bool recursive;
        const char* listed;
    } cases[] = {
        {"*.nc", true, ".hidden.nc <x>.nc B.NC a.nc a.nc.bak it's/e.nc sub/b.nc ~old/f.nc ~tmp.nc"},
        {"*.nc", false, ".hidden.nc <x>.nc B.NC a.nc a.nc.bak sub.nc ~tmp.nc"},
        {"?.txt", true, "empty/x.txt notes.txt sub/c.txt sub.nc/d.txt"},
        {"[ab].n", false, "B.NC a.nc a.nc.bak sub.nc"},
        {"nothing", true, ""},
    };
    for (const auto& c : cases) {
        QStringList files;
        generateFileList(root, QLatin1String(c.pattern), c.recursive, files);
        EXPECT_EQ(relative(root, files).toStdString(), c.listed) << c.pattern << " " << c.recursive;
        for (const QString& f : files)
            EXPECT_TRUE(QFileInfo(f).isAbsolute());

        int count = 0;
        fileCount(root, QLatin1String(c.pattern), c.recursive, count);
        fileCount(root, QLatin1String(c.pattern), c.recursive, count);
        EXPECT_EQ(count, 2 * files.size()) << c.pattern;
    }

    QStringList names {QStringLiteral("kept")};
    generateBaseNameFileList(root, QStringLiteral("*.nc"), names);
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("kept <x> a B link sub ~tmp"));

    EXPECT_EQ(getMatchingFilesSize(root + QStringLiteral("sub/*.txt")), qint64(sizeof("sub/c.txt") - 1));
    EXPECT_EQ(getMatchingFilesSize(root + QStringLiteral("sub/*.none")), 0);
}

TEST_F(FileOperationsTest, HtmlTreeOfMatchingFiles)
{
    QString html = QStringLiteral("<ul>");
    generateFileListAsHtml(html, QStringLiteral("*.nc"), root, root, true, false, QLatin1Char('\n'));
    EXPECT_EQ(html.toStdString(),
              "<ul>"
              "<li><span id='it&#39;s' class='tree-group-node'>it&#39;s</span>\n"
              "<ul class='tree-nested-list'>\n"
              "<li class='tree-item-node' value='it&#39;s/e.nc'>e</li>\n"
              "</ul>\n</li>\n"
              "<li><span id='sub' class='tree-group-node'>sub</span>\n"
              "<ul class='tree-nested-list'>\n"
              "<li class='tree-item-node' value='sub/b.nc'>b</li>\n"
              "</ul>\n</li>\n"
              "<li class='tree-item-node' value='&lt;x&gt;.nc'>&lt;x&gt;</li>\n"
              "<li class='tree-item-node' value='B.NC'>B</li>\n"
              "<li class='tree-item-node' value='a.nc'>a</li>\n"
              "<li class='tree-item-node' value='a.nc.bak'>a</li>\n");

    html.clear();
    generateFileListAsHtml(html, QStringLiteral("sub"), root + QStringLiteral("sub.nc"), QStringLiteral("/elsewhere/"),
                           false, true, QLatin1Char(' '));
    EXPECT_EQ(html, QString());
    generateFileListAsHtml(html, QStringLiteral("d.txt"), root + QStringLiteral("sub.nc"), QString(), false, true,
                           QLatin1Char(' '));
    EXPECT_EQ(html, QStringLiteral("<li class='tree-item-node' value='%1sub.nc/d.txt'>d.txt</li> ").arg(root));
}

TEST_F(FileOperationsTest, CopiesFilesIntoNewOrExistingFolders)
{
    const QString target = tmp.path() + QStringLiteral("/copy/deep/");
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    EXPECT_EQ(copyDir(root, target, QStringList {QStringLiteral("*.nc"), QStringLiteral("notes.*")}, permissions), 7);
    QStringList copied = QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(copied.join(QLatin1Char(' ')), QStringLiteral(".hidden.nc <x>.nc B.NC a.nc link.nc notes.txt ~tmp.nc"));
    const int ownerGroupOther = 0x7077; // without the bits of the current user
    EXPECT_EQ(QFileInfo(target + QStringLiteral("a.nc")).permissions() & ownerGroupOther,
              permissions & ownerGroupOther);
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("link.nc")).isSymLink());

    makeFile(target + QStringLiteral("notes.txt"), "old content that is longer");
    EXPECT_EQ(copyDir(root, target, QStringLiteral("notes.txt"), permissions), 1);
    QFile notes(target + QStringLiteral("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("notes.txt"));

    // Onto itself nothing may be lost.
    EXPECT_EQ(copyDir(root, root, QStringLiteral("*"), permissions), 0);
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("a.nc")));
}

TEST_F(FileOperationsTest, RemovesTreesWithoutFollowingLinks)
{
    const QString outside = tmp.path() + QStringLiteral("/outside/");
    makeFile(outside + QStringLiteral("keep.txt"));
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/outside"), root + QStringLiteral("sub/linkdir")));
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/outside"), tmp.path() + QStringLiteral("/toplink")));

    removeDir(tmp.path() + QStringLiteral("/toplink/"));
    EXPECT_FALSE(QFileInfo(tmp.path() + QStringLiteral("/toplink")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("keep.txt")));

    removeDir(root);
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("keep.txt")));
    removeDir(QString()); // never the current directory
}

TEST_F(FileOperationsTest, RenamesReplaceTheTarget)
{
    const QString a = root + QStringLiteral("a.nc"), b = root + QStringLiteral("B.NC");
    EXPECT_TRUE(renameFile(a, a));
    EXPECT_TRUE(renameFile(a, root + QStringLiteral("../tree/a.nc")));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(renameFile(a, b));
    EXPECT_FALSE(QFile::exists(a));
    QFile f(b);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a.nc"));
    EXPECT_FALSE(renameFile(a, b)); // no source: the target stays
    EXPECT_TRUE(QFile::exists(b));

    EXPECT_TRUE(renameDir(root + QStringLiteral("sub"), root + QStringLiteral("sub")));
    EXPECT_TRUE(renameDir(root + QStringLiteral("sub"), root + QStringLiteral("sub2")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("sub2/b.nc")));
    EXPECT_FALSE(renameDir(root + QStringLiteral("missing"), root + QStringLiteral("sub3")));
}

TEST_F(FileOperationsTest, DeletesOldFilesByCalendarDate)
{
    const QString d = tmp.path() + QStringLiteral("/old/");
    struct
    {
        const char* name;
        int age;
        bool deletedAt0;
    } cases[] = {{"today.tmp", 0, false},
                 {"yesterday.tmp", 1, true},
                 {"lastweek.tmp", 7, true},
                 {"other.dat", 7, false},
                 {".hidden.tmp", 7, false}};
    for (const auto& c : cases) {
        makeFile(d + QLatin1String(c.name));
        setAge(d + QLatin1String(c.name), c.age);
    }
    QDir().mkpath(d + QStringLiteral("dir.tmp"));
    setAge(d + QStringLiteral("dir.tmp"), 7);

    EXPECT_EQ(deleteOldFiles(d + QStringLiteral("*.tmp"), 3), 1);
    EXPECT_EQ(deleteOldFiles(d + QStringLiteral("*.tmp"), 0), 1);
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(d + QLatin1String(c.name)), !c.deletedAt0) << c.name;
    EXPECT_TRUE(QFileInfo(d + QStringLiteral("dir.tmp")).isDir());
    EXPECT_EQ(deleteOldFiles(d + QStringLiteral("*.tmp"), -1), 1);
    EXPECT_EQ(deleteOldFiles(nullptr, 0), 0);
}

TEST_F(FileOperationsTest, RunDirectoryCleanUpKeepsForeignEntries)
{
    const QString parent = tmp.path() + QStringLiteral("/QEL_user/");
    struct
    {
        const char* name;
        bool isDir;
        int age;
        bool removed;
    } cases[] = {
        {"2026-12-15T04-12-01", true, 0, true}, // this run
        {"2026-01-01T00-00-00", true, 30, true}, // an old run
        {"2026-12-14T10-00-00", true, 1, false}, // a recent run
        {"notes", true, 30, false}, // not a run directory
        {"2026-01-01T00-00-00.zip", false, 30, false},
        {"2026-12-15T04-12-01.log", false, 0, false},
    };
    for (const auto& c : cases) {
        const QString p = parent + QLatin1String(c.name);
        if (c.isDir)
            makeFile(p + QStringLiteral("/inside.txt"));
        else
            makeFile(p);
        setAge(p, c.age);
    }
    removeDirAndOldOthers(parent + QLatin1String(cases[0].name) + QLatin1Char('/'), 7);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(parent + QLatin1String(c.name)), !c.removed) << c.name;

    // A folder not named like a run goes alone.
    removeDirAndOldOthers(parent + QStringLiteral("notes"), 7);
    EXPECT_FALSE(QFileInfo::exists(parent + QStringLiteral("notes")));
    EXPECT_TRUE(QFileInfo::exists(parent + QStringLiteral("2026-12-14T10-00-00")));
}
