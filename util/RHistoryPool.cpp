/*
 * Keeps two parallel lists in which position i pairs a record with the index of its text in the
 * string pool. Loading reads the pool first, then the list file, then replays the list's change
 * log, so pairs keep the order in which they were added. Appending finds or inserts the text, adds
 * the pair in memory and, while the pool is logging, logs it. Saving writes the pool before the
 * list. Look-ups by record use an index that is built on demand and dropped whenever pairs are
 * removed.
 */
#include "util/RHistoryPool.h"

#include "util/QEL.h"
#include "util/ByteCursor.h"
#include "util/RSaveFile.h"

#include <QDataStream>
#include <QFile>
#include <QtEndian>

#include <algorithm>

RHistoryPool::RHistoryPool()
{
    pool.clearPool();
}

RHistoryPool::RHistoryPool(const QString& listPath)
{
    setFilePaths(listPath);
    loadHistory();
}

RHistoryPool::~RHistoryPool()
{
    changed = false;
    clearList();
    pool.clearPool();
}

bool RHistoryPool::setFilePaths(const QString& path)
{
    // Nothing is loaded or cleared here: pairs already held stay until loadHistory(). A list path
    // "a.his" gives the pool path "a.hispool".
    const bool differs = path != listPath;
    listPath = path;
    changeLog.setFilePath(path);
    pool.setPoolFilePath(path.isEmpty() ? QString() : path + QStringLiteral("pool"));
    return differs;
}

void RHistoryPool::setReadOnly(bool on)
{
    // Both must get the same value, since isReadOnly() asks the list's log alone.
    changeLog.setReadOnly(on);
    pool.setReadOnly(on);
}

unsigned RHistoryPool::loadHistory()
{
    clearList();
    if (listPath.isEmpty())
        return 0;

    // A missing list file counts as empty: the logs may hold everything of a first run.
    pool.loadPool();
    // Pairs without their texts would give later texts' indexes to the wrong records.
    if (pool.count() == 0)
        return 0;

    QFile file(listPath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        // A count beyond the file's pairs reads the pairs there are.
        ByteCursor cursor(bytes);
        const qint32 n = cursor.take<qint32>(0);
        // With a stored count of 10 but 28 bytes left, 28 / 8 gives 3 pairs; a negative count
        // gives none.
        const size_t held = size_t(std::max<qint64>(0, std::min<qint64>(n, cursor.remaining() / 8)));
        for (size_t i = 0; i < held; ++i) {
            recordIndexes.push_back(cursor.take<quint32>());
            textIndexes.push_back(cursor.take<quint32>());
        }
    }
    // Replayed pairs leave changed false, so a load alone does not make saveList() write.
    applyListLogItems();
    squeezeList();
    return pairCount();
}

unsigned RHistoryPool::saveHistory()
{
    pool.savePool();
    return saveList();
}

unsigned RHistoryPool::saveList()
{
    if (listPath.isEmpty() || isReadOnly() || !changed)
        return 0;

    RSaveFile file(listPath);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    QDataStream stream(&file);
    RStringPool::prepareStream(stream);
    stream << qint32(recordIndexes.size());
    for (size_t i = 0; i < recordIndexes.size(); ++i)
        stream << qint32(recordIndexes[i]) << qint32(textIndexes[i]);
    if (stream.status() != QDataStream::Ok || !file.commit())
        return 0;
    // Only now that the list file holds every pair may its log go.
    changed = false;
    removeListLogFile();
    return pairCount();
}

bool RHistoryPool::cutBack(unsigned count)
{
    if (count >= pairCount())
        return true;
    recordIndexes.resize(count);
    textIndexes.resize(count);
    // The index may hold positions past the cut, which stringsFor() would then read beyond the end
    // of the list.
    dropIndex();
    changed = true;
    saveList();
    // saveList() clears the flag only on success, so it tells the outcome here; the pairs in
    // memory are cut either way.
    return !changed;
}

void RHistoryPool::clearList()
{
    recordIndexes.clear();
    textIndexes.clear();
    dropIndex();
    changed = false;
}

unsigned RHistoryPool::textIndexOf(const QString& text)
{
    if (text.isEmpty())
        return pool.insert(text);
    // Texts that come round in the same order are found at the first place looked at.
    for (int k = 0; k < recentCount; ++k) {
        const int slot = (expectedRecent + k) % recentCount;
        const unsigned index = recentTextIndexes[slot];
        // Clearing the list does not reset these indexes, so each is checked against the pool
        // before it is trusted to mean this text.
        if (index != QEL::missUINT32 && pool.holds(index, text)) {
            expectedRecent = (slot + 1) % recentCount;
            return index;
        }
    }
    const unsigned index = pool.insert(text);
    if (index != QEL::missUINT32) {
        // Only an inserted text takes a place, overwriting the oldest. Four texts A to D fill
        // places 0 to 3 and the next look starts at 0, so a second round finds each at once.
        recentTextIndexes[nextRecent] = index;
        nextRecent = (nextRecent + 1) % recentCount;
        expectedRecent = nextRecent;
    }
    return index;
}

unsigned RHistoryPool::append(unsigned record, const QString& text)
{
    const unsigned textIndex = textIndexOf(text);
    appendIndex(record, textIndex);
    return textIndex;
}

int RHistoryPool::append(unsigned record, const QStringList& texts)
{
    // The texts reach their log before the pairs that name them reach theirs.
    const size_t before = recordIndexes.size();
    // Room for the items of new ASCII texts, so that the held items do not move as they grow.
    qint64 textBytes = 0;
    for (const QString& text : texts)
        textBytes += 9 + text.size();
    // Texts of 5 and 7 characters ask for 14 + 16 = 30 bytes; the cap keeps the sum within an int.
    pool.holdLog(int(std::min<qint64>(textBytes, 1 << 30)));
    changeLog.hold(8 * texts.size());
    for (const QString& text : texts)
        appendIndex(record, textIndexOf(text));
    pool.flushLog();
    changeLog.flush();
    return int(recordIndexes.size() - before);
}

void RHistoryPool::appendIndex(unsigned record, unsigned textIndex)
{
    if (textIndex == QEL::missUINT32)
        return;
    changed = true;
    recordIndexes.push_back(record);
    textIndexes.push_back(textIndex);
    if (pool.isLogging())
        appendListLogItem(record, textIndex);
}

QStringList RHistoryPool::stringsFor(unsigned record) const
{
    QStringList result;
    std::lock_guard<std::mutex> lock(indexMutex);
    // Only pairs added since the last look-up are indexed, in ascending position, which gives pair
    // order. The lock covers the index, not the pair lists.
    for (; indexedPairs < recordIndexes.size(); ++indexedPairs)
        pairsByRecord[recordIndexes[indexedPairs]].push_back(quint32(indexedPairs));
    const auto found = pairsByRecord.find(record);
    if (found == pairsByRecord.end())
        return result;
    result.reserve(int(found->second.size()));
    for (quint32 i : found->second)
        result << pool.stringAt(textIndexes[i]);
    return result;
}

void RHistoryPool::dropIndex()
{
    std::lock_guard<std::mutex> lock(indexMutex);
    pairsByRecord.clear();
    indexedPairs = 0;
}

bool RHistoryPool::appendListLogItem(unsigned record, unsigned textIndex)
{
    // As a little-endian stream writes the two numbers.
    char item[8];
    qToLittleEndian<quint32>(record, item);
    qToLittleEndian<quint32>(textIndex, item + 4);
    return changeLog.append(item, sizeof item);
}

bool RHistoryPool::applyListLogItem(ByteCursor& cursor)
{
    quint32 record = 0, text = 0;
    // Checking for all 8 bytes first keeps a cut-off last item from adding half a pair.
    if (cursor.remaining() < 8 || !cursor.read(record) || !cursor.read(text))
        return false;
    recordIndexes.push_back(record);
    textIndexes.push_back(text);
    return true;
}

int RHistoryPool::applyListLogItems()
{
    const bool wasLogging = pool.isLogging();
    pool.setLogging(false);
    const int applied = changeLog.replay([this](ByteCursor& cursor) { return applyListLogItem(cursor); });
    // Restores the earlier state, so logging that was off stays off.
    pool.setLogging(wasLogging);
    return applied;
}

void RHistoryPool::squeezeList()
{
    recordIndexes.shrink_to_fit();
    textIndexes.shrink_to_fit();
}

bool RHistoryPool::removeListLogFile()
{
    return changeLog.remove();
}

void RHistoryPool::releaseLogs()
{
    changeLog.release();
    pool.releaseLog();
}
