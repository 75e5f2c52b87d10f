#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class ByteCursor;
class QDataStream;
class QFile;

// The change log beside a file that is written whole only on save: "~" + the file's name
// in its folder. Every change is appended as one item in one write, so a crash can tear
// only the last item; the next load replays the items in order. The log stays open between
// appends (a station written costs one write, not an open and a close); it is closed by every
// call that changes, cuts or removes the file, and by release().
class RChangeLog
{
public:
    RChangeLog();
    ~RChangeLog();
    RChangeLog(const RChangeLog&) = delete;
    RChangeLog& operator=(const RChangeLog&) = delete;

    // Reads one item at the cursor and applies it; false at an item it cannot read
    // (the cursor then tells whether the log ended inside it).
    using ItemReader = std::function<bool(ByteCursor&)>;

    // Empty for an empty path.
    static QString pathFor(const QString& filePath);
    // Little-endian, QEL::STREAMVERSION: the settings of the pool and list files and their logs.
    static void prepareStream(QDataStream& stream);

    // Derives the log's path from the file it belongs to; empty means no log.
    void setFilePath(const QString& filePath);
    QString path() const { return logPath; }
    // A read-only log is replayed but never appended to, cut or removed.
    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly; }

    // False when there is no path, the log is read-only or the item cannot be appended.
    bool append(const QByteArray& item);
    bool append(const char* item, int size);
    // Items appended between hold() and flush() go to the log together, in one write at flush() (false when
    // they could not be written): a batch costs one system call. A write cut short loses its items from the
    // cut on, which the next replay cuts off. Room for the bytes expected is taken at once.
    void hold(int expectedBytes = 0);
    bool flush();
    // The items held so far, to which an item may be added in place; null unless items are held for a log
    // that can take them.
    QByteArray* heldItems() { return holding && !logPath.isEmpty() && !readOnly ? &held : nullptr; }
    // Applies the items from the start until one cannot be read; returns the items applied.
    // What follows the last whole item is cut off (unless read-only), so that items appended
    // later are not hidden behind bytes that replay stops at.
    int replay(const ItemReader& readItem);
    bool remove();
    // Closes the open log, so that its files may be moved, copied or replaced.
    void release();
    bool isHeldOpen() const { return file != nullptr; }

private:
    QString logPath;
    bool readOnly = false;
    // Unbuffered: every item reaches the file with its own write, as before a close.
    std::unique_ptr<QFile> file;
    // The open file's descriptor, which the appends write to.
    int fd = -1;
    bool holding = false;
    QByteArray held;
    bool write(const QByteArray& bytes);
};

// The text as the pool files can hold it: cut at its first zero character, a lone surrogate
// replaced by U+FFFD, so that it reads back from its UTF-8 bytes unchanged.
QString storableText(const QString& text);

// A text stored as a Qt byte array (uint32 length, 0xFFFFFFFF for null, then UTF-8 bytes),
// taken up to its first zero byte; false when the field runs past the end.
bool readStoredText(ByteCursor& cursor, QString& text);
