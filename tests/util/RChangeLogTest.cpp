#include "util/RChangeLog.h"

#include "util/ByteCursor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "TestFiles.h"

// The log stays open between appends; what matters is that every item is in the file as soon as
// append returns, and that cutting, removing or moving the log never leaves items in a file that
// is no longer the log.

namespace {

// Items of one byte each, so a replay reads them back one by one.
int replayInto(RChangeLog& log, QByteArray& items)
{
    items.clear();
    return log.replay([&items](ByteCursor& cursor) {
        const char* byte = cursor.view(1);
        if (!byte || *byte == 'x')
            return false;
        items.append(*byte);
        return true;
    });
}

} // namespace

TEST(RChangeLog, EveryItemIsInTheFileWhenAppendReturns)
{
    QTemporaryDir dir;
    RChangeLog log;
    log.setFilePath(dir.filePath("pool"));
    EXPECT_EQ(log.path(), dir.filePath("~pool"));
    EXPECT_TRUE(log.append("a"));
    EXPECT_TRUE(log.isHeldOpen());
    EXPECT_EQ(fileBytes(log.path()), QByteArray("a"));
    EXPECT_TRUE(log.append("bc"));
    EXPECT_EQ(fileBytes(log.path()), QByteArray("abc"));
}

TEST(RChangeLog, CutRemovedAndMovedLogsTakeLaterItemsInTheRightFile)
{
    QTemporaryDir dir;
    RChangeLog log;
    log.setFilePath(dir.filePath("pool"));
    QByteArray items;

    // A torn tail ("x") is cut off; the next item follows the last whole one.
    ASSERT_TRUE(log.append("ab") && log.append("x"));
    EXPECT_EQ(replayInto(log, items), 2);
    EXPECT_EQ(items, QByteArray("ab"));
    EXPECT_FALSE(log.isHeldOpen());
    EXPECT_TRUE(log.append("c"));
    EXPECT_EQ(fileBytes(log.path()), QByteArray("abc"));

    // A removed log starts afresh.
    EXPECT_TRUE(log.remove());
    EXPECT_FALSE(QFile::exists(log.path()));
    EXPECT_TRUE(log.append("d"));
    EXPECT_EQ(fileBytes(log.path()), QByteArray("d"));

    // Another path: the items go there, the old log keeps what it had.
    const QString oldLog = log.path();
    log.setFilePath(dir.filePath("other"));
    EXPECT_FALSE(log.isHeldOpen());
    EXPECT_TRUE(log.append("e"));
    EXPECT_EQ(fileBytes(dir.filePath("~other")), QByteArray("e"));
    EXPECT_EQ(fileBytes(oldLog), QByteArray("d"));

    // Released, the file may be replaced; the next item goes to the file now at the path.
    log.release();
    EXPECT_FALSE(log.isHeldOpen());
    ASSERT_TRUE(QFile::remove(log.path()));
    writeFile(log.path(), "f");
    EXPECT_TRUE(log.append("g"));
    EXPECT_EQ(fileBytes(log.path()), QByteArray("fg"));

    // Read-only: nothing appended, nothing cut, nothing removed.
    log.setReadOnly(true);
    EXPECT_FALSE(log.isHeldOpen());
    EXPECT_FALSE(log.append("h"));
    EXPECT_FALSE(log.remove());
    EXPECT_EQ(fileBytes(log.path()), QByteArray("fg"));
}

TEST(RChangeLog, HeldItemsGoToTheFileTogetherAtFlush)
{
    QTemporaryDir dir;
    RChangeLog log;
    log.setFilePath(dir.filePath("pool"));
    ASSERT_TRUE(log.append("a"));
    log.hold();
    EXPECT_TRUE(log.append("b") && log.append("cd"));
    EXPECT_EQ(fileBytes(log.path()), QByteArray("a"));
    EXPECT_TRUE(log.flush());
    EXPECT_EQ(fileBytes(log.path()), QByteArray("abcd"));
    // After the flush every item goes at once again; an empty batch writes nothing.
    EXPECT_TRUE(log.append("e"));
    EXPECT_EQ(fileBytes(log.path()), QByteArray("abcde"));
    log.hold();
    EXPECT_TRUE(log.flush());
    QByteArray items;
    EXPECT_EQ(replayInto(log, items), 5);
    EXPECT_EQ(items, QByteArray("abcde"));

    // A read-only log takes nothing, held or not.
    log.setReadOnly(true);
    log.hold();
    EXPECT_FALSE(log.append("f"));
    EXPECT_TRUE(log.flush());
    EXPECT_EQ(fileBytes(log.path()), QByteArray("abcde"));
}
