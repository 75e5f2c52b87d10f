/*
 * Exercises a list of (record, text index) pairs whose texts live in a companion text pool, using
 * real files in temporary directories. Appended pairs reach a log file first; saveHistory writes
 * the whole list to the main file and removes the log. Constructing a history on a path loads the
 * main file and replays a log left there, so a test can imitate a crash by ending a scope without
 * saving and opening the same path again. Results are compared as pairs, as texts per record and
 * as raw bytes, which also pins the file layout.
 */
#include "util/RHistoryPool.h"

#include "util/QEL.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include "TestFiles.h"

namespace {

using Pairs = std::vector<std::pair<quint32, quint32>>;

// Joins the two parallel lists by position. The loop is bounded by the records alone, so it relies
// on there being a text index for each record.
Pairs pairsOf(const RHistoryPool& history)
{
    Pairs pairs;
    for (size_t i = 0; i < history.records().size(); ++i)
        pairs.emplace_back(history.records()[i], history.textIndexesOfPairs()[i]);
    return pairs;
}

// Builds the expected bytes by shifting, lowest byte first, so they do not depend on the host's
// byte order: 3 becomes 03 00 00 00.
QByteArray le32(std::initializer_list<quint32> values)
{
    QByteArray b;
    for (quint32 v : values) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    }
    return b;
}

} // namespace

TEST(RHistoryPool, AppendsPairsAndWritesTheirBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history");
    RHistoryPool history(path);
    EXPECT_EQ(history.textPool().poolFilePath(), dir.filePath("historypool"));
    EXPECT_EQ(history.logFilePath(), dir.filePath("~history"));

    // append returns the index of the text in the pool, not the position of the pair. The third
    // call therefore gives 0 again, although it adds a third pair.
    EXPECT_EQ(history.append(7, "A"), 0u);
    EXPECT_EQ(history.append(3, "B"), 1u);
    EXPECT_EQ(history.append(7, "A"), 0u);
    // An empty text and a missing index are both refused without adding a pair, which is why three
    // pairs are expected below.
    EXPECT_EQ(history.append(3, ""), QEL::missUINT32);
    history.appendIndex(3, QEL::missUINT32);
    EXPECT_EQ(pairsOf(history), (Pairs {{7, 0}, {3, 1}, {7, 0}}));
    EXPECT_EQ(history.stringsFor(7), (QStringList {"A", "A"}));
    EXPECT_EQ(history.stringsFor(3), (QStringList {"B"}));
    EXPECT_TRUE(history.stringsFor(4).isEmpty());
    EXPECT_EQ(history.textPool().count(), 2u);

    // The log is bare pairs, 6 values or 24 bytes, so it can grow by appending. The saved file
    // puts the pair count 3 in front, giving 28 bytes.
    EXPECT_EQ(fileBytes(history.logFilePath()), le32({7, 0, 3, 1, 7, 0}));
    EXPECT_EQ(history.saveHistory(), 3u);
    EXPECT_EQ(fileBytes(path), le32({3, 7, 0, 3, 1, 7, 0}));
    EXPECT_FALSE(QFile::exists(history.logFilePath()));
    // Saving the history also saves its text pool: the pool's main file exists and its log is
    // gone.
    EXPECT_TRUE(QFile::exists(dir.filePath("historypool")));
    EXPECT_FALSE(QFile::exists(dir.filePath("~historypool")));
}

TEST(RHistoryPool, UnsavedRunsAreReplayed)
{
    struct
    {
        const char* name;
        bool savedFirst;
        bool readOnlyReload;
    } cases[] = {
        {"crash in a first run without files", false, false},
        {"crash after a saved run", true, false},
        {"crash in a first run, reloaded read-only", false, true},
        {"crash after a saved run, reloaded read-only", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("history");
        Pairs expected;
        QStringList texts7;
        if (c.savedFirst) {
            RHistoryPool history(path);
            // Both records use the same text, so the pool holds one entry and both pairs carry
            // index 0.
            history.append(7, "created");
            history.append(2, "created");
            EXPECT_EQ(history.saveHistory(), 2u);
            expected = {{7, 0}, {2, 0}};
            texts7 << "created";
        }
        {
            RHistoryPool history(path);
            EXPECT_EQ(pairsOf(history), expected);
            // The indexes depend on the case, so they are asked for instead of written down: after
            // a saved run "created" is 0 and "edited" 1, in a first run it is the other way round.
            const unsigned edited = history.append(7, "edited");
            history.append(9, "created");
            history.appendIndex(2, edited);
            const unsigned created = history.textPool().indexOf(QString("created"));
            expected.insert(expected.end(), {{7, edited}, {9, created}, {2, edited}});
            texts7 << "edited";
        } // ends without saving

        const QStringList files = {"history", "~history", "historypool", "~historypool"};
        // Missing files are noted as "absent", so a reload that creates an empty file is told
        // apart from one that leaves the directory alone.
        std::vector<QByteArray> before;
        for (const QString& f : files)
            before.push_back(QFile::exists(dir.filePath(f)) ? fileBytes(dir.filePath(f)) : QByteArray("absent"));
        if (c.readOnlyReload) {
            // Constructed without a path because the constructor taking one loads at once; here
            // read-only has to be in force before the files are touched.
            RHistoryPool history;
            history.setReadOnly(true);
            history.setFilePaths(path);
            EXPECT_EQ(history.loadHistory(), unsigned(expected.size()));
            EXPECT_EQ(pairsOf(history), expected);
            EXPECT_EQ(history.stringsFor(7), texts7);
            // Even with a pair appended in read-only mode, saving reports 0 and the four files
            // must stay byte for byte as they were.
            history.append(5, "ignored");
            EXPECT_EQ(history.saveHistory(), 0u);
            for (int i = 0; i < files.size(); ++i) {
                const QString f = dir.filePath(files[i]);
                EXPECT_EQ(QFile::exists(f) ? fileBytes(f) : QByteArray("absent"), before[size_t(i)])
                    << files[i].toStdString();
            }
        }

        RHistoryPool history(path);
        EXPECT_EQ(pairsOf(history), expected);
        EXPECT_EQ(history.stringsFor(7), texts7);
        // The replayed pairs alone are no change; they stay in the log until the next save.
        EXPECT_EQ(history.saveHistory(), 0u);
        EXPECT_TRUE(QFile::exists(history.logFilePath()));
        // One new pair is enough to make the save write the full list, replayed pairs included: 4
        // pairs after a first run, 6 after a saved one.
        history.append(1, "checked");
        expected.emplace_back(1, history.textPool().indexOf(QString("checked")));
        EXPECT_EQ(history.saveHistory(), unsigned(expected.size()));
        EXPECT_FALSE(QFile::exists(history.logFilePath()));

        // With the log gone, the pairs can come only from the main file, which shows that the save
        // took over the replayed ones.
        RHistoryPool fromFilesAlone(path);
        EXPECT_EQ(pairsOf(fromFilesAlone), expected);
    }
}

TEST(RHistoryPool, ListWithoutTextsIsNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A list of two pairs with no pool file beside it. If it were read, index 0 of record 7 would
    // point at whichever text is pooled first, here "new".
    f.write(le32({2, 7, 0, 3, 1}));
    f.close();
    RHistoryPool history(path);
    EXPECT_EQ(history.pairCount(), 0u);
    // A new text must not inherit the orphaned pairs.
    EXPECT_EQ(history.append(4, "new"), 0u);
    EXPECT_EQ(history.stringsFor(7), QStringList());
}

TEST(RHistoryPool, TruncatedListEndsReading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history");
    {
        // A proper save leaves a pool with one text, so the list written below is not turned down
        // for lacking texts.
        RHistoryPool history(path);
        history.append(1, "a");
        history.saveHistory();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The count promises three pairs, but two whole ones and 2 bytes of the third follow. The
    // length 2 is passed because the literal ends in a zero byte, at which QByteArray would
    // otherwise stop.
    f.write(le32({3, 1, 0, 2, 0}) + QByteArray("\x05\x00", 2));
    f.close();
    RHistoryPool history(path);
    EXPECT_EQ(pairsOf(history), (Pairs {{1, 0}, {2, 0}}));
}

// The texts of a record stay in pair order while pairs are appended between look-ups, cut back
// and loaded again.
TEST(RHistoryPool, TextsOfARecordFollowAppendsCutsAndLoads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history");
    RHistoryPool history(path);
    history.append(1, "a");
    history.append(2, "b");
    EXPECT_EQ(history.stringsFor(1), (QStringList {"a"}));
    history.append(1, "c");
    // Gives record 2 text 1 and then text 0, so ordering by pair can be told from ordering by pool
    // index.
    history.appendIndex(2, history.textPool().indexOf(QString("a")));
    EXPECT_EQ(history.stringsFor(1), (QStringList {"a", "c"}));
    EXPECT_EQ(history.stringsFor(2), (QStringList {"b", "a"}));

    // Keeps the first two pairs, (1, 0) and (2, 1), and drops the two appended after the first
    // look-up.
    ASSERT_TRUE(history.cutBack(2));
    EXPECT_EQ(history.stringsFor(1), (QStringList {"a"}));
    EXPECT_EQ(history.stringsFor(2), (QStringList {"b"}));
    history.append(2, "d");
    EXPECT_EQ(history.stringsFor(2), (QStringList {"b", "d"}));

    history.clearList();
    EXPECT_TRUE(history.stringsFor(1).isEmpty());
    // Three pairs come back: the two kept by the cut and the one appended after it. The cut
    // therefore has to reach the files, not just memory.
    EXPECT_EQ(history.loadHistory(), 3u);
    EXPECT_EQ(history.stringsFor(1), (QStringList {"a"}));
    EXPECT_EQ(history.stringsFor(2), (QStringList {"b", "d"}));
}

// Texts appended together leave the files that appending them one by one leaves, and read back after a run that
// ends without saving; the texts met last are found again after an update gave one of their indexes another text.
TEST(RHistoryPool, TextsAppendedTogetherLeaveTheFilesOfSingleAppends)
{
    QTemporaryDir dir;
    // Covers new texts, a batch of known texts, an empty text beside a new one, an empty batch,
    // and known and new texts mixed with "A" occurring twice.
    const QStringList batches[] = {{"A", "B", "C"}, {"A", "B", "C"}, {"", "D"}, {}, {"C", "A", "E", "F", "G", "A"}};
    const QStringList files = {"~history", "~historypool"};
    std::vector<QByteArray> single;
    {
        // The directory is created after the history, so construction must not depend on it; it
        // has to exist by the first append.
        RHistoryPool history(dir.filePath("one/history"));
        QDir().mkpath(dir.filePath("one"));
        unsigned record = 1;
        for (const QStringList& texts : batches) {
            for (const QString& text : texts)
                history.append(record, text);
            ++record;
        }
        for (const QString& f : files)
            single.push_back(fileBytes(dir.filePath("one/" + f)));
    }
    QDir().mkpath(dir.filePath("all"));
    const QString path = dir.filePath("all/history");
    Pairs expected;
    {
        RHistoryPool history(path);
        unsigned record = 1;
        // The overload for several texts returns how many pairs it added, not an index: the empty
        // text is skipped, giving 1, while the repeated "A" counts twice, giving 6.
        const int added[] = {3, 3, 1, 0, 6};
        for (int b = 0; b < 5; ++b) {
            EXPECT_EQ(history.append(record, batches[b]), added[b]) << b;
            ++record;
        }
        for (int i = 0; i < files.size(); ++i)
            EXPECT_EQ(fileBytes(dir.filePath("all/" + files[i])), single[size_t(i)]) << qPrintable(files[i]);
        expected = pairsOf(history);
        EXPECT_EQ(history.stringsFor(5), (QStringList {"C", "A", "E", "F", "G", "A"}));

        // An index whose text was replaced is not taken for its old text.
        const unsigned a = history.textPool().indexOf(QString("A"));
        ASSERT_TRUE(history.textPool().update(a, "Z"));
        const unsigned again = history.append(6, QString("A"));
        EXPECT_NE(again, a);
        EXPECT_EQ(history.textPool().stringAt(again), "A");
        expected.emplace_back(6, again);
    } // ends without saving
    // Both logs are needed here: the pairs hold indexes only, so record 6 reads "A" again only if
    // the pool's texts are replayed as well.
    RHistoryPool reloaded(path);
    EXPECT_EQ(pairsOf(reloaded), expected);
    EXPECT_EQ(reloaded.stringsFor(6), QStringList {"A"});
}
