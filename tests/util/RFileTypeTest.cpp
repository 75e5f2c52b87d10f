/*
 * Checks how a path is sorted into a file kind by its name, how the format of a collection is read
 * from its description file, and how remote addresses are told from local paths. Classification by
 * name works on the text alone, so those tests create no files, and one of them runs it from
 * several threads at once. The format test writes small files first, because there the content
 * decides as well.
 */
#include "util/RFileType.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

TEST(RFileType, KindsByName)
{
    // Letter case is ignored, and an unknown or absent suffix counts as text. Just the file name
    // is searched, so the dot in "dir.d/noext" has no effect. The last suffix decides, which makes
    // "a_ct1.csv.zip" an archive, but ".tar.gz" is taken as one unit. The endings _hy1 and _ct1
    // before .csv select the two WHP kinds.
    struct
    {
        const char* path;
        RFileType::Type kind;
    } cases[] = {
        {"", RFileType::NONE},
        {"README", RFileType::TXT},
        {"x.TXT", RFileType::TXT},
        {"x.unknown", RFileType::TXT},
        {"x.tar", RFileType::TXT},
        {"dir.d/noext", RFileType::TXT},
        {"Data.TAR.GZ", RFileType::TGZ},
        {"data.gz", RFileType::GZ},
        {"data.tgz", RFileType::TGZ},
        {"a_HY1.CSV", RFileType::WHP_BOTTLE},
        {"a_ct1.csv", RFileType::WHP_CTD},
        {"a_ct1.csv.zip", RFileType::ZIP},
        {"plain.csv", RFileType::CSV},
        {"study.xview", RFileType::XML},
        {"x.xml", RFileType::XML},
        {"a.nc", RFileType::NETCDF},
        {"a.cdf", RFileType::NETCDF},
        {"a.grd", RFileType::NETCDF},
        {"/c/My.Coll.qel", RFileType::COLLECTION},
        {"g.var", RFileType::GENERIC_COLLECTION},
        {".settings", RFileType::SETTINGS},
        {"x.inventory", RFileType::INVENTORY},
        {"a.htm", RFileType::HTML},
        {"a.O4X", RFileType::O4X},
        {"https://server.org/data/file.nc", RFileType::NETCDF},
    };
    for (const auto& c : cases) {
        const RFileType type(QString::fromLatin1(c.path));
        EXPECT_EQ(static_cast<RFileType::Type>(type), c.kind) << c.path;
        EXPECT_TRUE(type.is(c.kind)) << c.path;
    }
    // Constructing an RFileType from this name gives WHP_BOTTLE, as in the table, because the
    // constructor looks at the whole name.
    EXPECT_EQ(RFileType::typeOf(QStringLiteral("a_hy1.csv")), RFileType::CSV); // suffix alone
    EXPECT_TRUE(RFileType().is(RFileType::NONE));

    EXPECT_TRUE(RFileType(QStringLiteral("a.zip")).isArchive());
    EXPECT_TRUE(RFileType(QStringLiteral("a.tar.gz")).isArchive());
    EXPECT_FALSE(RFileType(QStringLiteral("a.tar")).isArchive());
    // The generic kind counts as a collection without being a QEL one.
    EXPECT_TRUE(RFileType(QStringLiteral("a.var")).isCollection());
    EXPECT_FALSE(RFileType(QStringLiteral("a.var")).isQel());
}

TEST(RFileType, ClassifiesFromManyThreads)
{
    std::vector<QThread*> threads;
    // The vector has its full size before any thread starts, so each thread writes its own element
    // and no lock is needed. A thread that stored nothing would leave -1.
    std::vector<int> results(8, -1);
    for (int i = 0; i < 8; ++i) {
        threads.push_back(QThread::create([&results, i] { results[i] = RFileType::typeOf(QStringLiteral("x.qel")); }));
        threads.back()->start();
    }
    for (QThread* t : threads) {
        // The wait must come first: a QThread may not be deleted while running, and the results
        // may be read only after the threads have ended.
        t->wait();
        delete t;
    }
    for (int r : results)
        EXPECT_EQ(r, RFileType::COLLECTION);
}

TEST(RFileType, CollectionFormatFromDescriptionFile)
{
    QTemporaryDir dir;
    // The key counts only inside [General], and blanks around its value are dropped. f.txt shows
    // that the format is read from any file, while the two collection checks also demand a
    // collection kind.
    struct
    {
        const char* name;
        const char* content; // nullptr: no file
        const char* format;
        bool cf5;
        bool cf6;
    } cases[] = {
        {"a.qel", "\n[General]\nCollectionFormat =  QELCF5 \n", "QELCF5", true, false},
        {"b.qel", "\n[General]\nCollectionFormat = QELCF6\n", "QELCF6", false, true},
        {"c.qel", "\n[General]\nDataField = Ocean\n", "", false, false},
        {"d.qel", "\n[Other]\nCollectionFormat = QELCF6\n", "", false, false},
        {"e.qel", nullptr, "", false, false},
        {"f.txt", "\n[General]\nCollectionFormat = QELCF6\n", "QELCF6", false, false}, // not a collection kind
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        if (c.content) {
            // The file object lives only in this block. Its destructor closes the file and so
            // flushes the text before it is read below.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const RFileType type(path);
        EXPECT_EQ(type.collectionFormatFromFile(), QLatin1String(c.format)) << c.name;
        EXPECT_EQ(type.isQelCf5Collection(), c.cf5) << c.name;
        EXPECT_EQ(type.isQelCf6Collection(), c.cf6) << c.name;
        EXPECT_EQ(QFile::exists(path), c.content != nullptr) << c.name; // never written
        if (c.content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray(c.content)) << c.name;
        }
    }
}

TEST(RFileType, RemoteAddresses)
{
    // Drive letters such as "C:" look like a scheme but must count as local, and so must file:
    // addresses. Each text goes through both the static function and the member, which have to
    // agree.
    struct
    {
        const char* text;
        bool url;
    } cases[] = {
        {"https://server.org/thredds/dodsC/a.nc", true},
        {"http://host:8080/x", true},
        {"ftp://ftp.host.org/pub/f.zip", true},
        {"/home/user/a.nc", false},
        {"C:/data/a.nc", false},
        {"C:\\data\\a.nc", false},
        {"file:///home/user/a.nc", false},
        {"relative/a.nc", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RFileType::isURL(QString::fromLatin1(c.text)), c.url) << c.text;
        EXPECT_EQ(RFileType(QString::fromLatin1(c.text)).isURL(), c.url) << c.text;
    }
}
