#include "util/RChangeLog.h"

#include "util/QEL.h"
#include "util/ByteCursor.h"
#include "util/FilePaths.h"

#include <QDataStream>
#include <QFile>

#include <unistd.h>

#include <cerrno>

QString RChangeLog::pathFor(const QString& filePath)
{
    if (filePath.isEmpty())
        return QString();
    QString dir, name;
    decomposePath(filePath, dir, name);
    return dir + QLatin1Char('~') + name;
}

void RChangeLog::prepareStream(QDataStream& stream)
{
    stream.setVersion(QEL::STREAMVERSION);
    stream.setByteOrder(QDataStream::LittleEndian);
}

RChangeLog::RChangeLog() = default;

RChangeLog::~RChangeLog() = default;

void RChangeLog::setFilePath(const QString& filePath)
{
    const QString path = pathFor(filePath);
    if (path != logPath)
        release();
    logPath = path;
}

void RChangeLog::setReadOnly(bool on)
{
    if (on)
        release();
    readOnly = on;
}

bool RChangeLog::append(const QByteArray& item)
{
    if (logPath.isEmpty() || readOnly)
        return false;
    if (holding) {
        held += item;
        return true;
    }
    return write(item);
}

bool RChangeLog::append(const char* item, int size)
{
    if (holding && !logPath.isEmpty() && !readOnly) {
        held.append(item, size);
        return true;
    }
    return append(QByteArray::fromRawData(item, size));
}

void RChangeLog::hold(int expectedBytes)
{
    holding = true;
    if (expectedBytes > 0)
        held.reserve(held.size() + expectedBytes);
}

bool RChangeLog::flush()
{
    holding = false;
    if (held.isEmpty())
        return true;
    const bool written = write(held);
    // The room of a small batch serves the next one, as a bulk edit holds one per station; a large one is given back.
    constexpr int keptRoom = 64 * 1024;
    if (held.capacity() <= keptRoom)
        held.resize(0);
    else
        held.clear();
    return written;
}

bool RChangeLog::write(const QByteArray& item)
{
    if (!file) {
        auto opened = std::make_unique<QFile>(logPath);
        if (!opened->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        file = std::move(opened);
        fd = file->handle();
    }
    // Straight to the descriptor: a bulk edit appends once per station, and the device's layers around the
    // system call cost about a sixth of the call again.
    const char* at = item.constData();
    size_t left = size_t(item.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        at += n;
        left -= size_t(n);
    }
    if (left == 0)
        return true;
    // A torn item is cut off by the next replay; the next append opens the log afresh.
    release();
    return false;
}

void RChangeLog::release()
{
    fd = -1;
    file.reset();
}

int RChangeLog::replay(const ItemReader& readItem)
{
    release();
    if (logPath.isEmpty())
        return 0;
    QFile input(logPath);
    if (!input.exists() || !input.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = input.readAll();
    input.close();

    ByteCursor cursor(bytes);
    int applied = 0;
    int64_t wholeItems = 0;
    while (cursor.remaining() > 0 && readItem(cursor)) {
        ++applied;
        wholeItems = cursor.position();
    }
    if (wholeItems < cursor.size() && !readOnly)
        QFile::resize(logPath, wholeItems);
    return applied;
}

bool RChangeLog::remove()
{
    release();
    if (logPath.isEmpty() || readOnly)
        return false;
    return QFile::remove(logPath);
}

QString storableText(const QString& text)
{
    // Most texts hold neither a zero nor a surrogate: one pass without a branch per character tells, and they
    // are taken as they are.
    const ushort* given = reinterpret_cast<const ushort*>(text.constData());
    unsigned special = 0;
    for (int i = 0, n = text.size(); i < n; ++i)
        special |= unsigned(given[i] == 0) | unsigned((given[i] & 0xF800) == 0xD800);
    if (!special)
        return text;
    const int zero = text.indexOf(QChar(0));
    QString t = zero < 0 ? text : text.left(zero);
    // Most texts hold no surrogate: they are taken as they are without a pass per character.
    const ushort* units = t.utf16();
    int first = 0;
    while (first < t.size() && (units[first] & 0xF800) != 0xD800)
        ++first;
    for (int i = first; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            t[i] = QChar(QChar::ReplacementCharacter);
    }
    return t;
}

bool readStoredText(ByteCursor& cursor, QString& text)
{
    uint32_t length = 0;
    if (!cursor.read(length))
        return false;
    if (length == 0xFFFFFFFFu) {
        text.clear();
        return true;
    }
    const char* data = cursor.view(length);
    if (!data)
        return false;
    text = storableText(QString::fromUtf8(data, int(qstrnlen(data, length))));
    return true;
}
