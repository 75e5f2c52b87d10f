#pragma once

#include "util/QEL.h"
#include "util/RChangeLog.h"

#include <QHash>
#include <QMultiHash>
#include <QString>

#include <cstring>
#include <vector>

class ByteCursor;
class QDataStream;

// A persistent set of unique texts, each under a 32-bit index that never changes once
// given. The pool file is rewritten whole only on save; every change in between is
// appended to a change log beside it ("~" + the pool file's name), which the next load
// replays, so a run that ends without saving loses nothing.
class RStringPool
{
public:
    enum LogItemType : uchar { logInsert = 1, logUpdate = 2 };

    RStringPool();
    // Sets the path and loads the pool with its change log.
    explicit RStringPool(const QString& path);
    // Drops the texts without saving; with logging on, the change log already holds them.
    ~RStringPool();

    // Returns true when the path differs from the one held before; empty means no files.
    bool setPoolFilePath(const QString& path);
    QString poolFilePath() const { return poolPath; }
    QString logFilePath() const { return changeLog.path(); }

    // Empties the pool, switches logging on and clears the changed state.
    void clearPool();
    // Returns true when the setting changed.
    bool setLogging(bool on);
    bool isLogging() const { return logging; }
    // A read-only pool replays its change log in memory only and writes or deletes no file.
    void setReadOnly(bool on) { changeLog.setReadOnly(on); }
    bool isReadOnly() const { return changeLog.isReadOnly(); }
    // The texts differ from the pool file.
    bool isChanged() const { return changed; }

    // Reads the pool file (a missing one counts as empty) and replays the change log;
    // returns the number of texts held.
    unsigned loadPool();
    // Writes the pool file when changed and then deletes the change log; returns the
    // number of texts written, 0 when nothing was written.
    unsigned savePool();

    // Index of the text, a new one when the text is new; QEL::missUINT32 for an empty text.
    // The text is first made storable (storableText), so that it reads back from the files
    // as it is held; one that is empty then gets QEL::missUINT32 too.
    // A text whose hash equals that of a different stored text gets its own index; the
    // flag (may be null) then turns true and lastCollision() describes it.
    unsigned insert(const QString& text, bool* collision = nullptr);
    // Replaces the text (made storable) under an existing index; false when there is no such index.
    bool update(unsigned index, const QString& text);

    // QEL::missUINT32 when the text is not held.
    unsigned indexOf(const QString& text) const;
    // The index whose text has this hash (the one entered last when texts collide or
    // repeat); QEL::missUINT32 when none.
    unsigned indexOf(quint64 hash) const;
    // Empty when the index holds no text.
    QString stringAt(unsigned index) const;
    // Whether the index holds the text.
    bool holds(unsigned index, const QString& text) const
    {
        // Compared as bytes: a bulk edit asks this of every text it records, mostly of the very text held.
        const auto found = texts.constFind(index);
        return found != texts.cend() && found->size() == text.size()
               && (found->constData() == text.constData()
                   || std::memcmp(found->constData(), text.constData(), size_t(text.size()) * sizeof(QChar)) == 0);
    }
    unsigned count() const { return unsigned(texts.size()); }
    unsigned nextFreeIndex() const { return nextIndex; }
    const QHash<quint32, QString>& indexedTexts() const { return texts; }
    QString lastCollision() const { return collisionMessage; }

    // False when there is no log path, the pool is read-only or the log cannot be appended to.
    bool appendPoolLogItem(uchar type, unsigned index, const QString& text);
    // Applies one change-log item: an insert puts its text at the index the item names, unless
    // that index already holds a text (the pool file was saved after the item was logged).
    // False at the end of the cursor or on an unknown item.
    bool applyPoolLogItem(ByteCursor& cursor);
    // Replays the change log and saves when anything was applied; returns the items applied.
    int applyPoolLogItems();
    // Releases unused capacity of the tables.
    void squeezePool();
    bool removePoolLogFile();
    // Closes the change log if it is held open (before its files move).
    void releaseLog() { changeLog.release(); }
    // The log items of the inserts and updates between the two calls go to the change log in one write.
    void holdLog(int expectedBytes = 0) { changeLog.hold(expectedBytes); }
    bool flushLog() { return changeLog.flush(); }

    // Stream settings of pool, list and change-log files: little-endian, QEL::STREAMVERSION.
    static void prepareStream(QDataStream& stream) { RChangeLog::prepareStream(stream); }

private:
    std::vector<quint32> sortedIndexes() const;
    void readPoolFile();
    // Enters a text under an index no text holds yet.
    void place(quint32 index, const QString& text);
    void place(quint32 index, const QString& text, quint64 hash);
    quint32 rememberInsert(const QString& given, quint32 index)
    {
        lastInsertText = given;
        lastInsertIndex = index;
        return index;
    }
    void forgetLastInsert()
    {
        lastInsertIndex = QEL::missUINT32;
        lastInsertText.clear();
    }

    QString poolPath;
    RChangeLog changeLog;
    QString collisionMessage;
    bool logging = true;
    bool changed = false;
    quint32 nextIndex = 0;
    QHash<quint32, QString> texts;
    // Every index under its text's hash, the one entered last found first; a look-up
    // compares the stored texts, so colliding texts keep apart.
    QMultiHash<quint64, quint32> hashIndex;
    // The text given to the last insert and the index it got (none while missUINT32); every other change of the
    // texts forgets them.
    QString lastInsertText;
    quint32 lastInsertIndex = QEL::missUINT32;
};
