/*
 * Checks that the string pool keeps its texts and their indexes across saves, runs that end
 * without saving, damaged files and hash collisions. A pool writes inserts and updates to a log
 * beside its file, named with a leading "~"; savePool writes the pool file and removes the log,
 * and opening a path replays a log found there. Tests imitate a crash by letting a pool go out of
 * scope unsaved, then open the same path again. Scripted runs apply the same random steps to a
 * pool and to a simple model, while other tests build or compare the files byte by byte.
 */
#include "util/RStringPool.h"

#include "util/QEL.h"
#include "util/Formatting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <vector>

#include "TestFiles.h"

namespace {

// Little-endian bytes as the pool files lay them out.
struct Bytes
{
    // Left open to callers, so that a chain can end in b.append and leave an item shorter than its
    // stated length.
    QByteArray b;
    Bytes& i8(int v)
    {
        b.append(char(v));
        return *this;
    }
    Bytes& i32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    // The length counts UTF-8 bytes, not characters: "Zürich" is written with length 7.
    Bytes& text(const QByteArray& utf8)
    {
        i32(quint32(utf8.size()));
        b.append(utf8);
        return *this;
    }
    // A change-log item.
    Bytes& item(int type, quint32 index, const QByteArray& utf8) { return i8(type).i32(index).text(utf8); }
};

// QHash iterates in no fixed order; the sorted copy can be compared with a model or a literal map.
std::map<quint32, QString> mapOf(const RStringPool& pool)
{
    std::map<quint32, QString> m;
    const QHash<quint32, QString>& texts = pool.indexedTexts();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        m[it.key()] = it.value();
    return m;
}

// What the pool must hold: indexes handed out from 0, never reused, texts replaced by updates.
struct Model
{
    // An update to an empty text keeps its entry here, so the indexes 0 to next - 1 are all
    // present.
    std::map<quint32, QString> texts;
    quint32 next = 0;
};

// Two texts with one 64-bit hash.
const char* const collidingFirst = "5440eb910b4f2ddc";
const char* const collidingSecond = "9385ec433fe88a2d";

// A lone surrogate has no valid UTF-8 form, so it is put in as a UTF-16 unit and not through a
// literal.
QString withUnit(const char* before, ushort unit, const char* after)
{
    return QString::fromUtf8(before) + QChar(unit) + QString::fromUtf8(after);
}

// A text as given and as the pool holds it: a zero character ends it, a lone surrogate
// becomes U+FFFD.
struct Word
{
    QString given;
    QString stored;
};

const std::vector<Word>& vocabulary()
{
    static const std::vector<Word> words = [] {
        std::vector<Word> w;
        for (const char* t : {"CTD", "Bottle", "Zürich", "°C", "", "Polarstern", "ARK-XXII/2", "ctd", "Meteor", "M 116",
                              "Ny-Ålesund", "Station 12 (repeat)", "C1", "🌊 wave", collidingFirst, collidingSecond})
            w.push_back({QString::fromUtf8(t), QString::fromUtf8(t)});
        // The explicit length carries the text past its zero character. Its stored form equals the
        // plain "C1" above, so either one must find the other's index.
        w.push_back({QString::fromUtf8("C1\0x", 4), "C1"});
        w.push_back({QString::fromUtf8("\0lead", 5), ""});
        w.push_back({withUnit("a", 0xD800, "b"), withUnit("a", 0xFFFD, "b")});
        w.push_back({withUnit("", 0xDC00, ""), withUnit("", 0xFFFD, "")});
        w.push_back({withUnit("end", 0xD83D, ""), withUnit("end", 0xFFFD, "")});
        // A low surrogate before a high one is no pair, so each becomes its own U+FFFD.
        w.push_back({withUnit("", 0xDE0A, "") + withUnit("", 0xD83C, ""), withUnit("", 0xFFFD, "") + QChar(0xFFFD)});
        return w;
    }();
    return words;
}

// Scripted inserts and updates, checked against the model step by step.
void runScript(RStringPool& pool, Model& model, quint32 seed, int steps)
{
    quint32 state = seed;
    auto draw = [&state](quint32 n) {
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same script on each platform.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken. n must not be 0.
        return (state >> 8) % n;
    };
    const std::vector<Word>& words = vocabulary();
    for (int step = 0; step < steps; ++step) {
        const Word& word = words[draw(quint32(words.size()))];
        if (draw(10) < 7) {
            const unsigned got = pool.insert(word.given);
            bool held = false;
            // Compares stored forms, as two different given texts can end up as the same held
            // text.
            for (const auto& entry : model.texts)
                held = held || entry.second == word.stored;
            // Tested before held, because an update may have left an empty text in the model, and
            // inserting an empty text must still give no index.
            if (word.stored.isEmpty()) {
                EXPECT_EQ(got, QEL::missUINT32);
            } else if (held) {
                // Updates can give two indexes the same text, so any index holding it is accepted.
                // The range check comes first to keep operator[] from adding an entry to the
                // model.
                EXPECT_TRUE(got < model.next && model.texts[got] == word.stored) << "step " << step;
            } else {
                EXPECT_EQ(got, model.next) << "step " << step;
                model.texts[model.next++] = word.stored;
            }
        } else {
            // Reaches two indexes past the last one, so some updates aim at an index not handed
            // out. These must return false and change nothing. With an empty model the draw is 0
            // or 1, both absent.
            const quint32 index = draw(model.next + 2);
            const bool exists = model.texts.count(index) > 0;
            EXPECT_EQ(pool.update(index, word.given), exists) << "step " << step;
            if (exists)
                model.texts[index] = word.stored;
        }
    }
}

void expectHolds(const RStringPool& pool, const Model& model)
{
    EXPECT_EQ(mapOf(pool), model.texts);
    EXPECT_EQ(pool.nextFreeIndex(), model.next);
    for (const auto& entry : model.texts) {
        if (!entry.second.isEmpty()) {
            // Goes from text to index and back instead of comparing indexes, since the lookup may
            // return either of two indexes with equal texts.
            EXPECT_EQ(pool.stringAt(pool.indexOf(entry.second)), entry.second);
        }
    }
}

} // namespace

TEST(RStringPool, ReplayOfUnsavedRunsMatchesModel)
{
    struct
    {
        const char* name;
        bool savedFirst;
        // Runs that end with the pool destroyed unsaved; from the second on, each must first
        // recover what the one before it logged.
        int crashedRuns;
        bool readOnlyReload;
    } cases[] = {
        {"crash in a first run without pool file", false, 1, false},
        {"crash after a saved run", true, 1, false},
        {"two crashed runs in a row", true, 2, false},
        {"crashed first runs, reloaded read-only", false, 2, true},
        {"crash after a saved run, reloaded read-only", true, 1, true},
    };
    // Advances with each script, so that successive runs differ while the whole test stays
    // repeatable.
    quint32 seed = 17;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("stringpool");
        const QString logPath = dir.filePath("~stringpool");
        Model model;
        if (c.savedFirst) {
            RStringPool pool(path);
            runScript(pool, model, seed++, 60);
            // Texts emptied by an update count as well, as they still occupy their index.
            EXPECT_EQ(pool.savePool(), unsigned(model.texts.size()));
            EXPECT_FALSE(QFile::exists(logPath));
        }
        for (int run = 0; run < c.crashedRuns; ++run) {
            RStringPool pool(path);
            expectHolds(pool, model);
            runScript(pool, model, seed++, 60);
        } // ends without saving
        // Without a log the reloads below would not exercise the replay at all.
        ASSERT_TRUE(QFile::exists(logPath));

        if (c.readOnlyReload) {
            const bool poolExisted = QFile::exists(path);
            const QByteArray poolBefore = fileBytes(path);
            const QByteArray logBefore = fileBytes(logPath);
            // Built without a path, because opening by path would take in and remove the log
            // before read-only could be set.
            RStringPool pool;
            pool.setReadOnly(true);
            pool.setPoolFilePath(path);
            pool.loadPool();
            expectHolds(pool, model);
            // The replayed items are in memory but not in the pool file, and the save below must
            // still write nothing.
            EXPECT_TRUE(pool.isChanged());
            EXPECT_EQ(pool.savePool(), 0u);
            EXPECT_EQ(QFile::exists(path), poolExisted);
            EXPECT_EQ(fileBytes(path), poolBefore);
            EXPECT_EQ(fileBytes(logPath), logBefore);
        }
        {
            RStringPool pool(path);
            expectHolds(pool, model);
            EXPECT_FALSE(QFile::exists(logPath));
            // Indexes go on from where the crashed run left off.
            runScript(pool, model, seed++, 30);
            pool.savePool();
        }
        // The save removed the log, so whatever is found now comes from the pool file.
        RStringPool fromFileAlone(path);
        expectHolds(fromFileAlone, model);
    }
}

TEST(RStringPool, LogLeftBehindBySaveIsHarmless)
{
    // A save interrupted after the pool file was replaced but before its log was deleted.
    QTemporaryDir dir;
    const QString path = dir.filePath("stringpool");
    const QString logPath = dir.filePath("~stringpool");
    Model model;
    RStringPool pool(path);
    // Replayed as new inserts, the logged texts that were updated away would come back.
    pool.insert("A");
    pool.insert("B");
    pool.update(0, "C");
    pool.insert("D");
    model.texts = {{0, "C"}, {1, "B"}, {2, "D"}};
    model.next = 3;
    // Copied before the save deletes it, then put back beside the finished pool file. Replaying it
    // must skip the inserts at held indexes: "A" at 0 must not displace "C", and "D" must not get
    // a second index.
    const QByteArray log = fileBytes(logPath);
    ASSERT_EQ(pool.savePool(), 3u);
    writeFile(logPath, log);

    RStringPool reloaded(path);
    expectHolds(reloaded, model);
}

TEST(RStringPool, TornLogItemIsDroppedAndLaterItemsSurvive)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stringpool");
    const QString logPath = dir.filePath("~stringpool");
    // The first item of a run, cut short by a crash.
    writeFile(logPath, Bytes().i8(1).i32(0).i32(6).b.append("Meteo"));
    {
        RStringPool pool(path);
        EXPECT_EQ(pool.count(), 0u);
        // The dropped item does not reserve its index 0.
        EXPECT_EQ(pool.insert("Sonne"), 0u);
    }
    // Had the torn bytes stayed in front, the item for "Sonne" would be misread: "Meteo" lacks one
    // of its 6 bytes and would swallow the type byte of the next item, shifting everything after
    // it.
    RStringPool pool(path);
    EXPECT_EQ(mapOf(pool), (std::map<quint32, QString> {{0, "Sonne"}}));
}

TEST(RStringPool, FileAndLogBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pool");
    RStringPool pool(path);
    EXPECT_EQ(pool.logFilePath(), dir.filePath("~pool"));
    EXPECT_EQ(pool.insert("CTD"), 0u);
    EXPECT_EQ(pool.insert("Zürich"), 1u);
    EXPECT_EQ(pool.insert("CTD"), 0u); // logs nothing
    EXPECT_TRUE(pool.update(0, "°C"));
    EXPECT_FALSE(pool.update(5, "x")); // logs nothing

    const QByteArray zurich = QString("Zürich").toUtf8();
    const QByteArray degree = QString("°C").toUtf8();
    // Items stand in call order, each a type byte (1 insert, 2 update), the index, the length and
    // the text: 12 + 16 + 12 = 40 bytes.
    EXPECT_EQ(fileBytes(pool.logFilePath()),
              Bytes().i8(1).i32(0).text("CTD").i8(1).i32(1).text(zurich).i8(2).i32(0).text(degree).b);

    EXPECT_EQ(pool.savePool(), 2u);
    // The file starts with the number of texts and holds only the current ones, so the replaced
    // "CTD" is gone.
    EXPECT_EQ(fileBytes(path), Bytes().i32(2).i32(0).text(degree).i32(1).text(zurich).b);
    EXPECT_FALSE(QFile::exists(pool.logFilePath()));
    EXPECT_EQ(pool.savePool(), 0u); // unchanged: no file touched
}

// Items held for one write are the bytes of items written one by one: ASCII texts (as far as U+007F), texts
// beyond it, updates and an update to an empty text.
TEST(RStringPool, HeldLogItemsAreTheBytesOfSingleItems)
{
    QTemporaryDir dir;
    const auto run = [&](const QString& name, bool held) {
        RStringPool pool(dir.filePath(name));
        if (held)
            pool.holdLog();
        pool.insert("CTD @ Depth = {0.5:0} -> 4");
        pool.insert(QString("Z\u00fcrich"));
        pool.insert(QString("x\u007f"));
        // U+0080 is the first character to take two bytes in UTF-8 (C2 80), just past the one-byte
        // U+007F above.
        pool.insert(QString("x\u0080"));
        pool.insert(QString("\u65e5\u672c"));
        pool.update(0, "\u00b0C");
        pool.update(1, "plain");
        pool.update(2, "");
        if (held) {
            EXPECT_FALSE(QFile::exists(pool.logFilePath()));
            EXPECT_TRUE(pool.flushLog());
        }
        // Read before the pool is opened again, since that replays and removes the log.
        const QByteArray bytes = fileBytes(pool.logFilePath());
        RStringPool reloaded(dir.filePath(name));
        EXPECT_EQ(mapOf(reloaded), mapOf(pool)) << held;
        return bytes;
    };
    const QByteArray single = run("single", false);
    // Two empty logs would also compare equal.
    EXPECT_FALSE(single.isEmpty());
    EXPECT_EQ(run("held", true), single);
}

TEST(RStringPool, ReadsEntriesInAnyOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pool");
    // A text ends at its first zero byte; a null array reads as an empty text; the
    // not-found index is no index.
    writeFile(path,
              Bytes()
                  .i32(4)
                  .i32(5)
                  .text("Bottle")
                  .i32(0xFFFFFFFF)
                  .text("bad")
                  .i32(2)
                  .text(QByteArray("ab\0cd", 5))
                  .i32(0)
                  .i32(0xFFFFFFFF)
                  .b);
    RStringPool pool(path);
    // Four entries are announced, but the one at the not-found index is dropped.
    EXPECT_EQ(pool.count(), 3u);
    // One past the highest index read, 5; the gaps at 1, 3 and 4 are not filled.
    EXPECT_EQ(pool.nextFreeIndex(), 6u);
    EXPECT_EQ(pool.stringAt(5), "Bottle");
    EXPECT_EQ(pool.stringAt(2), "ab");
    EXPECT_EQ(pool.stringAt(0), "");
    // Index 3 has no entry yet reads like the empty text at 0; only the count tells them apart.
    EXPECT_EQ(pool.stringAt(3), "");
    EXPECT_EQ(pool.indexOf(QString("ab")), 2u);
    EXPECT_EQ(pool.insert("new"), 6u);

    // A truncated file ends the reading where it ends.
    const QString cutPath = dir.filePath("cut");
    // Three entries are announced; the first is whole, the second claims 20 bytes where 5 remain,
    // and the third is absent.
    writeFile(cutPath, Bytes().i32(3).i32(1).text("one").i32(2).i32(20).b.append("short"));
    RStringPool truncated(cutPath);
    EXPECT_EQ(mapOf(truncated), (std::map<quint32, QString> {{1, "one"}}));
}

TEST(RStringPool, CollidingTextsGetTheirOwnIndexes)
{
    const QString first(collidingFirst);
    const QString second(collidingSecond);
    // The rest of the test means nothing unless the two hashes really are equal.
    ASSERT_EQ(hashFor(first), hashFor(second));

    QTemporaryDir dir;
    const QString path = dir.filePath("stringpool");
    {
        RStringPool pool(path);
        // Starts as true to show that insert also clears the flag when nothing collides.
        bool collision = true;
        EXPECT_EQ(pool.insert(first, &collision), 0u);
        EXPECT_FALSE(collision);
        EXPECT_EQ(pool.insert(second, &collision), 1u);
        EXPECT_TRUE(collision);
        EXPECT_EQ(pool.lastCollision(), QString("'%1' collides with '%2'").arg(second, first));
        // The text is already held, so finding it again among equal hashes is not reported as a
        // collision.
        EXPECT_EQ(pool.insert(second, &collision), 1u);
        EXPECT_FALSE(collision);
        EXPECT_EQ(pool.indexOf(first), 0u);
        EXPECT_EQ(pool.indexOf(second), 1u);
        EXPECT_EQ(pool.indexOf(hashFor(first)), 1u); // the one entered last
    } // ends without saving: the replay keeps them apart
    RStringPool pool(path);
    EXPECT_EQ(mapOf(pool), (std::map<quint32, QString> {{0, first}, {1, second}}));

    // Replacing one of two colliding texts must take only that one out of the lookup; the other
    // stays reachable by text and by hash.
    EXPECT_TRUE(pool.update(0, "zz"));
    EXPECT_EQ(pool.indexOf(first), QEL::missUINT32);
    EXPECT_EQ(pool.indexOf(second), 1u);
    EXPECT_EQ(pool.indexOf(hashFor(first)), 1u);
}

TEST(RStringPool, TextsAreHeldAsTheyReadBack)
{
    // Cruises of three stations; the second cannot be stored beyond its zero character.
    const QString cruises[] = {"C1", QString::fromUtf8("C1\0x", 4), "Z9"};
    QTemporaryDir dir;
    const QString path = dir.filePath("stringpool");
    std::vector<unsigned> indexes;
    {
        RStringPool pool(path);
        for (const QString& c : cruises)
            indexes.push_back(pool.insert(c));
        // The second cruise is cut to "C1" before the lookup and shares index 0. With an index of
        // its own it would read back as a duplicate "C1" after a reload.
        EXPECT_EQ(indexes, (std::vector<unsigned> {0, 0, 1}));
        EXPECT_EQ(pool.indexOf(QString("C1")), 0u);
        EXPECT_EQ(pool.insert(QString::fromUtf8("\0C1", 3)), QEL::missUINT32);
        EXPECT_TRUE(pool.update(1, withUnit("Z", 0xD800, "9")));
        EXPECT_EQ(pool.stringAt(1), withUnit("Z", 0xFFFD, "9"));
    } // ends without saving
    const std::map<quint32, QString> expected = {{0, "C1"}, {1, withUnit("Z", 0xFFFD, "9")}};
    {
        RStringPool replayed(path);
        EXPECT_EQ(mapOf(replayed), expected);
        EXPECT_EQ(replayed.indexOf(withUnit("Z", 0xFFFD, "9")), 1u);
    }
    // The first reopening replayed the log and took it in, so this one reads the result from the
    // pool file.
    RStringPool saved(path);
    EXPECT_EQ(mapOf(saved), expected);
}

TEST(RStringPool, ReplayPutsTextsAtTheLoggedIndexes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stringpool");
    const QString logPath = dir.filePath("~stringpool");
    // The pool file holds index 1; the log holds texts given after it, an update and an
    // insert the pool file already holds.
    writeFile(path, Bytes().i32(1).i32(1).text("B").b);
    Bytes log;
    // Index 5 comes before 3, so a replay that numbered texts afresh would misplace both. "old B"
    // must not replace the "B" from the file, "C2" replaces "C" at 3, and the not-found index is
    // ignored.
    log.item(1, 5, "E").item(1, 3, "C").item(1, 1, "old B");
    log.item(2, 3, "C2").item(1, 0xFFFFFFFF, "no index");
    writeFile(logPath, log.b);
    RStringPool pool(path);
    EXPECT_EQ(mapOf(pool), (std::map<quint32, QString> {{1, "B"}, {3, "C2"}, {5, "E"}}));
    EXPECT_EQ(pool.nextFreeIndex(), 6u);
    EXPECT_EQ(pool.indexOf(QString("E")), 5u);
    EXPECT_EQ(pool.insert("F"), 6u);
}

TEST(RStringPool, UpdateToAHeldTextAndLoggingState)
{
    RStringPool pool;
    EXPECT_EQ(pool.insert(""), QEL::missUINT32);
    EXPECT_EQ(pool.count(), 0u);
    pool.insert("A");
    pool.insert("B");
    EXPECT_TRUE(pool.update(1, "A"));
    // Both indexes now hold "A"; the lookup gives the one entered last, and the insert below
    // returns it too.
    EXPECT_EQ(pool.indexOf(QString("A")), 1u);
    EXPECT_EQ(pool.indexOf(QString("B")), QEL::missUINT32);
    EXPECT_EQ(pool.insert("A"), 1u);

    // Returns true when logging was on and false when it was already off.
    EXPECT_TRUE(pool.setLogging(false));
    EXPECT_FALSE(pool.setLogging(false));
    // Clearing turns logging on again, and so does loading below, even without a path.
    pool.clearPool();
    EXPECT_TRUE(pool.isLogging());
    pool.setLogging(false);
    pool.loadPool();
    EXPECT_TRUE(pool.isLogging());
    EXPECT_EQ(pool.savePool(), 0u); // no path: nothing to do
    EXPECT_FALSE(pool.appendPoolLogItem(RStringPool::logInsert, 0, "x"));
}
