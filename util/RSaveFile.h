#pragma once

#include <QSaveFile>
#include <QString>

// A QSaveFile that puts its file in place only when every byte of it reached the disk. Qt 5's
// commit does not notice that the last of the bytes it holds back could not be written (a full
// disk, a file-size limit) and puts the cut file over the older one: here a write that falls
// short is continued, so that a refused one says why, and commit writes out what is held back
// first; after any failure commit gives the new file up and leaves the older one.
class RSaveFile : public QSaveFile
{
public:
    RSaveFile() = default;
    explicit RSaveFile(const QString& name) : QSaveFile(name) { }

    // The bytes as the whole file at path, in place of an older one only when all were written;
    // false, the older file left and failure (when given) telling why, when not.
    static bool writeFile(const QString& path, const QByteArray& bytes, QString* failure = nullptr);

    // Writes out what is held back and puts the file in place; false, the older file left as it
    // was, when a write was refused or cancelled or the file could not take the older one's place.
    bool commit();
    // Gives the new file up, for a failure of the writer's own or of the stream it writes through:
    // commit then refuses.
    void cancelWriting();
    // Why the file could not be opened, written or put in place, in the user's words with the
    // system's; empty while nothing failed.
    QString failureReason() const;

protected:
    qint64 writeData(const char* data, qint64 size) override;

private:
    void noteFailure();

    QString failure;
    bool cancelled = false;
};
