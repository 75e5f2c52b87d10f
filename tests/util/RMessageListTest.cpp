/*
 * Checks a list of message lines that start with their kind and a tab, the counts taken from those
 * lines, prefixes added to a run of messages afterwards, and appending the lines to a file.
 */
#include "util/RMessageList.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(RMessageList, LinesCarryTheirPrefix)
{
    RMessageList list;
    list.appendWarningMsg(QStringLiteral("T"));
    list.appendMsg(QStringLiteral("T"), RMessageList::Plain);
    list.appendInfoMsg(QStringLiteral("i"));
    list.appendErrorMsg(QStringLiteral("e"));
    list.appendMsg(QStringLiteral("text with ERROR: inside"), RMessageList::Plain);
    EXPECT_EQ(list.lines, (QStringList {"WARNING:\tT", "\tT", "INFO:\ti", "ERROR:\te", "\ttext with ERROR: inside"}));
    EXPECT_EQ(list.warningCount(), 1);
    EXPECT_EQ(list.errorCount(), 1);
    // Counts the marker anywhere in a line, so the plain message containing it is included;
    // errorCount above gives 1 for the same lines.
    EXPECT_EQ(list.count(QStringLiteral("ERROR:"), Qt::CaseSensitive), 2);
    EXPECT_EQ(list.count(QStringLiteral("error:"), Qt::CaseSensitive), 0);
    EXPECT_EQ(list.count(QStringLiteral("error:"), Qt::CaseInsensitive), 2);
    list.clear();
    EXPECT_TRUE(list.lines.isEmpty());
    EXPECT_EQ(list.warningCount(), 0);
    EXPECT_EQ(list.errorCount(), 0);
}

TEST(RMessageList, PrefixesPerFile)
{
    RMessageList list;
    list.appendInfoMsg(QStringLiteral("before"));
    // With -1 the run starts at the current end, leaving "before" without a prefix. Prefixing
    // moves the start on, so "d" and "e" get "Q: " and the earlier lines are not prefixed twice.
    list.setPrefixStartIndex(-1);
    for (const char* m : {"a", "b", "c"})
        list.appendInfoMsg(QString::fromLatin1(m));
    list.prefixLastMessages(QStringLiteral("P: "));
    list.appendInfoMsg(QStringLiteral("d"));
    list.appendInfoMsg(QStringLiteral("e"));
    list.prefixLastMessages(QStringLiteral("Q: "));
    EXPECT_EQ(
        list.lines,
        (QStringList {"INFO:\tbefore", "P: INFO:\ta", "P: INFO:\tb", "P: INFO:\tc", "Q: INFO:\td", "Q: INFO:\te"}));
}

TEST(RMessageList, AppendsToFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    RMessageList list;
    // An empty list does not even create the file.
    list.appendMessagesToFile(path);
    EXPECT_FALSE(QFile::exists(path));

    list.appendErrorMsg(QString::fromUtf16(u"\u00B5mol"));
    list.appendMessagesToFile(path);
    // Writing neither empties the list nor truncates the file, so the same line appears twice,
    // with U+00B5 as the two UTF-8 bytes C2 B5.
    list.appendMessagesToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("ERROR:\t\xC2\xB5mol\nERROR:\t\xC2\xB5mol\n"));
}
