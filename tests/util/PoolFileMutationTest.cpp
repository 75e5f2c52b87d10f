/*
 * Feeds damaged copies of pool, list and log files to the string and history pools. A short run
 * produces valid files in memory, each mutation is written to a fresh state of the test directory,
 * and a pool is loaded from it. The loaded pool must be consistent within itself and bounded by
 * the size of the files. A second load must then give the same content, so whatever the first one
 * did to the files has to be stable.
 */
#include "util/RChangeLog.h"
#include "util/RHistoryPool.h"
#include "util/RStringPool.h"

#include "util/QEL.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "TestFiles.h"

// Truncated and bit-flipped pool, list and log files load into a consistent pool or none,
// and never into more entries than their bytes can hold.

namespace {

using Files = std::map<QString, QByteArray>;

// The files of a run that saved and of a later one that ended without saving.
Files makeFiles(const std::function<void(const QString& dir, bool crashedRun)>& run)
{
    // Both runs share the directory, so the second starts from what the first saved and leaves its
    // own changes unsaved. Only the bytes outlive this function.
    QTemporaryDir dir;
    run(dir.path() + QLatin1Char('/'), false);
    run(dir.path() + QLatin1Char('/'), true);
    Files files;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        files[name] = fileBytes(dir.filePath(name));
    return files;
}

qint64 totalBytes(const Files& files)
{
    qint64 n = 0;
    for (const auto& f : files)
        n += f.second.size();
    return n;
}

void putFiles(const QString& dir, const Files& files)
{
    // Loading may create or change files, so leftovers from the previous variant are removed
    // first. The directory must end with a slash, as names are simply appended.
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir + name);
    for (const auto& f : files)
        writeFile(dir + f.first, f.second);
}

// Every variant of the files with one of them cut short, one bit flipped or one 32-bit
// field replaced by an extreme value.
std::vector<std::pair<std::string, Files>> mutations(const Files& original)
{
    std::vector<std::pair<std::string, Files>> result;
    // Values at the signed and unsigned limits, where counts and sizes computed from a field tend
    // to overflow.
    const quint32 extremes[] = {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (const auto& f : original) {
        const QByteArray& bytes = f.second;
        const std::string name = f.first.toStdString();
        for (int n = 0; n < bytes.size(); ++n) {
            Files m = original;
            m[f.first] = bytes.left(n);
            result.emplace_back(name + " cut at " + std::to_string(n), m);
        }
        for (int p = 0; p < bytes.size(); ++p) {
            // The lowest and highest bits are flipped in each byte, and the third choice moves
            // through the other positions from byte to byte. Where p % 8 is 0 or 7 a variant
            // merely repeats.
            for (int bit : {0, 7, p % 8}) {
                Files m = original;
                m[f.first][p] = char(bytes[p] ^ (1 << bit));
                result.emplace_back(name + " bit " + std::to_string(bit) + " of " + std::to_string(p), m);
            }
            for (quint32 v : extremes) {
                // Fields are placed at every byte offset, aligned or not, as long as four bytes
                // remain.
                if (p + 4 > bytes.size())
                    break;
                Files m = original;
                std::memcpy(m[f.first].data() + p, &v, 4); // the files are little-endian, as is the host
                result.emplace_back(name + " field at " + std::to_string(p) + " = " + std::to_string(v), m);
            }
        }
    }
    return result;
}

std::map<quint32, QString> textsOf(const RStringPool& pool)
{
    // An ordered map makes the contents of two pools directly comparable.
    std::map<quint32, QString> m;
    for (auto it = pool.indexedTexts().cbegin(); it != pool.indexedTexts().cend(); ++it)
        m[it.key()] = it.value();
    return m;
}

// The pool answers for every text it holds, and takes a new one.
void expectConsistent(RStringPool& pool, qint64 bytes)
{
    qint64 textBytes = 0;
    for (const auto& entry : textsOf(pool)) {
        EXPECT_NE(entry.first, QEL::missUINT32);
        EXPECT_LT(entry.first, pool.nextFreeIndex());
        EXPECT_EQ(storableText(entry.second), entry.second);
        textBytes += entry.second.toUtf8().size();
        if (!entry.second.isEmpty()) {
            // Compares the text rather than the index, so this also holds if damage left one text
            // under two indexes.
            EXPECT_EQ(pool.stringAt(pool.indexOf(entry.second)), entry.second);
        }
    }
    // Every entry takes 8 bytes or more of the files and its text at least its own bytes.
    EXPECT_LE(qint64(pool.count()) * 8, bytes);
    EXPECT_LE(textBytes, bytes);
    const QString fresh = QStringLiteral("fresh text");
    // Damage may have used up the index range or produced this very text, and then there is
    // nothing to insert. Otherwise this changes the pool, so callers must take their snapshot of
    // the texts beforehand.
    if (pool.indexOf(fresh) == QEL::missUINT32 && pool.nextFreeIndex() != QEL::missUINT32) {
        const unsigned index = pool.insert(fresh);
        EXPECT_EQ(pool.stringAt(index), fresh);
    }
}

class PoolFileMutation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + QLatin1Char('/');
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(PoolFileMutation, StringPoolFileAndLog)
{
    const Files original = makeFiles([](const QString& at, bool crashedRun) {
        RStringPool pool(at + "stringpool");
        if (!crashedRun) {
            for (const char* t : {"Polarstern", "CTD", "Zürich"})
                pool.insert(QString::fromUtf8(t));
            pool.savePool();
        } else {
            pool.insert("Meteor");
            // Changes an entry from the saved file, so that the log holds an update as well as
            // insertions.
            pool.update(1, "Bottle");
            pool.insert("M 116");
        }
    });
    // Makes sure that both the saved file and the log exist; otherwise the mutations would
    // silently cover less.
    ASSERT_EQ(original.size(), 2u);
    for (const auto& m : mutations(original)) {
        SCOPED_TRACE(m.first);
        putFiles(path, m.second);
        std::map<quint32, QString> loaded;
        {
            RStringPool pool(path + "stringpool");
            // Taken before the consistency check, which adds a text of its own.
            loaded = textsOf(pool);
            expectConsistent(pool, totalBytes(m.second));
        }
        // Whatever the first load made of the files, the next one finds it again.
        putFiles(path, m.second);
        RStringPool first(path + "stringpool");
        // Loaded while the first pool is still open, from the files as that load left them.
        RStringPool again(path + "stringpool");
        EXPECT_EQ(textsOf(again), loaded);
        EXPECT_EQ(textsOf(first), loaded);
    }
}

TEST_F(PoolFileMutation, HistoryListPoolAndLogs)
{
    const Files original = makeFiles([](const QString& at, bool crashedRun) {
        RHistoryPool history(at + "history");
        if (!crashedRun) {
            history.append(7, "created");
            history.append(3, "imported");
            history.saveHistory();
        } else {
            history.append(7, "edited");
            history.append(9, "created");
        }
    });
    ASSERT_EQ(original.size(), 4u);
    for (const auto& m : mutations(original)) {
        SCOPED_TRACE(m.first);
        putFiles(path, m.second);
        std::vector<quint32> records, texts;
        {
            RHistoryPool history(path + "history");
            records = history.records();
            texts = history.textIndexesOfPairs();
            // The two lists are parallel, one record and one text index per pair, and each pair
            // takes at least 8 bytes.
            ASSERT_EQ(records.size(), texts.size());
            EXPECT_LE(qint64(records.size()) * 8, totalBytes(m.second));
            size_t listed = 0;
            std::map<quint32, int> perRecord;
            for (quint32 r : records)
                ++perRecord[r];
            for (const auto& r : perRecord)
                listed += size_t(history.stringsFor(r.first).size());
            // Adding up the texts listed for each distinct record must account for every pair, so
            // none is lost or listed twice.
            EXPECT_EQ(listed, records.size());
            expectConsistent(history.textPool(), totalBytes(m.second));
        }
        // The files are not restored here: the reload also has to cope with the text just added to
        // the pool, which belongs to no pair and so must leave both lists unchanged.
        RHistoryPool again(path + "history");
        EXPECT_EQ(again.records(), records);
        EXPECT_EQ(again.textIndexesOfPairs(), texts);
    }
}
