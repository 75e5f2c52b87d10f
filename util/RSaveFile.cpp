#include "util/RSaveFile.h"

#include "util/WriteFailures.h"

bool RSaveFile::writeFile(const QString& path, const QByteArray& bytes, QString* failure)
{
    RSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (failure)
        *failure = file.failureReason();
    return false;
}

bool RSaveFile::commit()
{
    if (!isOpen())
        return false;
    if (!cancelled && failure.isEmpty() && !flushWhole(*this))
        noteFailure();
    if (cancelled || !failure.isEmpty()) {
        QSaveFile::cancelWriting();
        // Removes the new file.
        QSaveFile::commit();
        return false;
    }
    if (QSaveFile::commit())
        return true;
    if (error() != QFileDevice::NoError)
        noteFailure();
    return false;
}

void RSaveFile::cancelWriting()
{
    if (isOpen()) {
        // A stream flushes the device past writeData (Qt's text stream does): a refusal there is
        // why its writer gives up, and a short write continued gives the system's reason.
        if (failure.isEmpty() && error() != QFileDevice::NoError) {
            flushWhole(*this);
            noteFailure();
        }
        cancelled = true;
    }
    QSaveFile::cancelWriting();
}

QString RSaveFile::failureReason() const
{
    if (!failure.isEmpty())
        return failure;
    // The writer's own failure: the device's error says only that it was cancelled.
    if (cancelled)
        return QString();
    return error() != QFileDevice::NoError ? writeFailureReason(*this) : QString();
}

qint64 RSaveFile::writeData(const char* data, qint64 size)
{
    if (!failure.isEmpty())
        return -1;
    qint64 done = 0;
    while (done < size) {
        const qint64 n = QSaveFile::writeData(data + done, size - done);
        if (n <= 0) {
            // Bytes held back that were written only in part give the system's reason when continued.
            flushWhole(*this);
            noteFailure();
            return -1;
        }
        done += n;
    }
    return done;
}

void RSaveFile::noteFailure()
{
    // Taken before the file is given up: giving it up replaces the device's error.
    if (failure.isEmpty())
        failure = writeFailureReason(*this);
}
