#pragma once

#include "util/RStringPool.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

class ByteCursor;

// History texts per record: a list of (record index, text index) pairs in append order,
// the texts kept once each in a string pool of their own (the list file's path + "pool").
// Like the pool, the list file is written whole only on save and every pair added in
// between goes to a change log beside it ("~" + the list file's name).
class RHistoryPool
{
public:
    RHistoryPool();
    // Sets the paths and loads texts and pairs.
    explicit RHistoryPool(const QString& listPath);
    // Drops pairs and texts without saving; with logging on, the change logs hold them.
    ~RHistoryPool();

    // Returns true when the list path differs from the one held before; empty means no files.
    bool setFilePaths(const QString& listPath);
    QString listFilePath() const { return listPath; }
    QString logFilePath() const { return changeLog.path(); }
    // A read-only history (and its text pool) replays its change logs in memory only.
    void setReadOnly(bool on);
    bool isReadOnly() const { return changeLog.isReadOnly(); }
    bool isChanged() const { return changed; }

    // Loads the text pool and the list, replaying both change logs; returns the number of pairs.
    unsigned loadHistory();
    // Saves the text pool, then the list; returns what saveList() returns.
    unsigned saveHistory();
    // Writes the list file when changed and then deletes its change log; returns the
    // number of pairs written, 0 when nothing was written.
    unsigned saveList();
    void clearList();
    // Drops the pairs from index count on and saves the list at once; false when it could not be
    // written. The texts stay in the pool.
    bool cutBack(unsigned count);

    // Adds the text for the record; returns its text index, QEL::missUINT32 (and no pair)
    // for an empty text.
    unsigned append(unsigned record, const QString& text);
    // Adds the texts for the record in their order, the new texts logged in one write and then the pairs in
    // one; returns the number of pairs added (empty texts get none).
    int append(unsigned record, const QStringList& texts);
    // Adds a pair for a text already in the pool; nothing for QEL::missUINT32.
    void appendIndex(unsigned record, unsigned textIndex);
    // The texts of the record's pairs in pair order; a look-up per station of a whole collection
    // goes through an index of the pairs by record, not over every pair.
    QStringList stringsFor(unsigned record) const;
    unsigned pairCount() const { return unsigned(recordIndexes.size()); }
    // Copies of the pairs' record and text indexes.
    std::vector<quint32> records() const { return {recordIndexes.begin(), recordIndexes.end()}; }
    std::vector<quint32> textIndexesOfPairs() const { return {textIndexes.begin(), textIndexes.end()}; }

    // False when there is no log path, the history is read-only or the log cannot be appended to.
    bool appendListLogItem(unsigned record, unsigned textIndex);
    // Appends one logged pair; false at the end of the cursor.
    bool applyListLogItem(ByteCursor& cursor);
    // Replays the list change log; returns the pairs appended.
    int applyListLogItems();
    void squeezeList();
    bool removeListLogFile();
    // Closes both change logs if they are held open (before their files move).
    void releaseLogs();

    RStringPool& textPool() { return pool; }
    const RStringPool& textPool() const { return pool; }

private:
    RStringPool pool;
    QString listPath;
    RChangeLog changeLog;
    bool changed = false;
    // In pieces rather than one array each: a bulk edit adds pairs by the hundred thousand, and an array would
    // copy every pair held into fresh memory each time it grows.
    std::deque<quint32> recordIndexes;
    std::deque<quint32> textIndexes;
    // Pair positions by record for the pairs before indexedPairs; pairs are only ever appended
    // between two clears or cuts, which drop the index.
    mutable std::mutex indexMutex;
    mutable std::unordered_map<quint32, std::vector<quint32>> pairsByRecord;
    mutable size_t indexedPairs = 0;
    // The text indexes that append gave last, the latest at nextRecent - 1: an import or an export gives every
    // station the same text, a bulk edit each station the same few, found again without hashing them. The place
    // after the one found last is looked at first.
    static constexpr int recentCount = 4;
    unsigned recentTextIndexes[recentCount] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    int nextRecent = 0;
    int expectedRecent = 0;
    unsigned textIndexOf(const QString& text);
    void dropIndex();
};
