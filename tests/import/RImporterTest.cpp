#include "import/RImporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestFiles.h"

TEST(RImporter, PrivateFolderIsMadeAfreshAndRemovedAtTheEnd)
{
    QTemporaryDir dir;
    const QString expected = QDir(dir.path()).absoluteFilePath("qel_import") + '/';
    const QString outside = dir.filePath("kept.txt");
    ASSERT_TRUE(writeFile(outside, "x"));
    ASSERT_TRUE(writeFile(expected + "unzip_1/left.txt", "x"));
    // What a folder link inside points to is not emptied with it.
    ASSERT_TRUE(QFile::link(dir.path(), expected + "back"));
    {
        RImporter importer(dir.path());
        EXPECT_EQ(importer.importTmpDirPath(), expected);
        EXPECT_TRUE(QDir(expected).isEmpty());
        EXPECT_TRUE(QFile::exists(outside));
        EXPECT_EQ(importer.memArea()->allocatedBytes(), 100000);
        EXPECT_EQ(importer.memArea()->directSlotCount(), 100);
        EXPECT_EQ(importer.collection(), nullptr);
        EXPECT_EQ(importer.progressHandler(), nullptr);
        ASSERT_TRUE(writeFile(expected + "unzip_2/member.txt", "x"));
    }
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_TRUE(QFile::exists(outside));
}
