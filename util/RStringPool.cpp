#include "util/RStringPool.h"

#include "util/QEL.h"
#include "util/ByteCursor.h"
#include "util/Formatting.h"
#include "util/RSaveFile.h"

#include <QDataStream>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

RStringPool::RStringPool() = default;

std::vector<quint32> RStringPool::sortedIndexes() const
{
    std::vector<quint32> order;
    order.reserve(size_t(texts.size()));
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        order.push_back(it.key());
    std::sort(order.begin(), order.end());
    return order;
}

RStringPool::RStringPool(const QString& path)
{
    setPoolFilePath(path);
    loadPool();
}

RStringPool::~RStringPool() = default;

bool RStringPool::setPoolFilePath(const QString& path)
{
    const bool differs = path != poolPath;
    poolPath = path;
    changeLog.setFilePath(path);
    return differs;
}

void RStringPool::clearPool()
{
    forgetLastInsert();
    texts.clear();
    hashIndex.clear();
    nextIndex = 0;
    logging = true;
    changed = false;
}

bool RStringPool::setLogging(bool on)
{
    const bool differs = on != logging;
    logging = on;
    return differs;
}

void RStringPool::readPoolFile()
{
    QFile file(poolPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();

    // A count or length beyond the file's bytes ends the reading where the bytes end.
    ByteCursor cursor(bytes);
    const qint32 n = cursor.take<qint32>(0);
    for (qint32 i = 0; i < n && cursor.remaining() > 0; ++i) {
        quint32 index = 0;
        QString text;
        if (!cursor.read(index) || !readStoredText(cursor, text))
            break;
        if (index == QEL::missUINT32) // the not-found index is never given
            continue;
        texts.insert(index, text);
        nextIndex = std::max(nextIndex, index + 1);
    }
    // Entered from the highest index down: of two indexes with one text the lower is found.
    const std::vector<quint32> order = sortedIndexes();
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        hashIndex.insert(hashFor(texts[*it]), *it);
}

unsigned RStringPool::loadPool()
{
    clearPool();
    if (poolPath.isEmpty())
        return 0;
    readPoolFile();
    // A missing pool file counts as empty: the log may hold everything of a first run.
    applyPoolLogItems();
    squeezePool();
    return count();
}

unsigned RStringPool::savePool()
{
    if (poolPath.isEmpty() || isReadOnly() || !changed)
        return 0;

    RSaveFile file(poolPath);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    const std::vector<quint32> order = sortedIndexes();
    QDataStream stream(&file);
    prepareStream(stream);
    stream << qint32(order.size());
    for (quint32 index : order)
        stream << qint32(index) << texts[index].toUtf8();
    if (stream.status() != QDataStream::Ok || !file.commit())
        return 0;
    // Only now that the pool file holds everything may its log go.
    changed = false;
    removePoolLogFile();
    return unsigned(order.size());
}

void RStringPool::place(quint32 index, const QString& text)
{
    place(index, text, hashFor(text));
}

void RStringPool::place(quint32 index, const QString& text, quint64 hash)
{
    // A text entered again would now be found under this index.
    forgetLastInsert();
    changed = true;
    hashIndex.insert(hash, index);
    texts.insert(index, text);
    nextIndex = std::max(nextIndex, index + 1);
}

unsigned RStringPool::insert(const QString& given, bool* collision)
{
    if (collision)
        *collision = false;
    // The stations of a cruise insert the same text one after another: the last one's index holds until the pool
    // changes otherwise.
    if (lastInsertIndex != QEL::missUINT32
        && (given.constData() == lastInsertText.constData() || given == lastInsertText))
        return lastInsertIndex;
    // Looked up as it will read back, or a text that cannot be stored would get an index of
    // its own that a reload gives to the next text.
    const QString text = storableText(given);
    if (text.isEmpty())
        return QEL::missUINT32;

    const quint64 hash = hashFor(text);
    quint32 other = QEL::missUINT32;
    for (auto it = hashIndex.constFind(hash); it != hashIndex.cend() && it.key() == hash; ++it) {
        const QString& stored = texts[it.value()];
        if (stored == text)
            return rememberInsert(given, it.value());
        other = it.value();
    }
    if (other != QEL::missUINT32) {
        collisionMessage = QStringLiteral("'%1' collides with '%2'").arg(text, texts.value(other));
        if (collision)
            *collision = true;
    }

    if (nextIndex == QEL::missUINT32)
        return QEL::missUINT32;
    const quint32 index = nextIndex;
    place(index, text, hash);
    if (logging)
        appendPoolLogItem(logInsert, index, text);
    return rememberInsert(given, index);
}

bool RStringPool::update(unsigned index, const QString& given)
{
    auto found = texts.find(index);
    if (found == texts.end())
        return false;
    const QString text = storableText(given);
    forgetLastInsert();
    changed = true;
    hashIndex.remove(hashFor(found.value()), index);
    found.value() = text;
    // Entered last, so a look-up of the text finds this index before others holding it.
    hashIndex.insert(hashFor(text), index);
    if (logging)
        appendPoolLogItem(logUpdate, index, text);
    return true;
}

unsigned RStringPool::indexOf(const QString& text) const
{
    const quint64 hash = hashFor(text);
    for (auto it = hashIndex.constFind(hash); it != hashIndex.cend() && it.key() == hash; ++it) {
        if (texts.value(it.value()) == text)
            return it.value();
    }
    return QEL::missUINT32;
}

unsigned RStringPool::indexOf(quint64 hash) const
{
    const auto it = hashIndex.constFind(hash);
    return it == hashIndex.cend() ? QEL::missUINT32 : it.value();
}

QString RStringPool::stringAt(unsigned index) const
{
    return texts.value(index);
}

bool RStringPool::appendPoolLogItem(uchar type, unsigned index, const QString& text)
{
    // As a little-endian stream writes the type, the index and the UTF-8 bytes (a length, 0xFFFFFFFF for a
    // null text, then the bytes), put together in place. Held items take an ASCII text, as records are, straight
    // behind them, without a UTF-8 copy and an item of its own.
    QByteArray* held = changeLog.heldItems();
    const int length = text.size();
    if (held && length > 0) {
        const ushort* units = text.utf16();
        ushort bits = 0;
        for (int i = 0; i < length; ++i)
            bits |= units[i];
        if (bits < 0x80) {
            const int start = held->size();
            held->resize(start + 9 + length);
            char* at = held->data() + start;
            at[0] = static_cast<char>(type);
            qToLittleEndian<quint32>(index, at + 1);
            qToLittleEndian<quint32>(quint32(length), at + 5);
            std::copy(units, units + length, at + 9);
            return true;
        }
    }
    const QByteArray bytes = text.toUtf8();
    QByteArray item(9 + bytes.size(), Qt::Uninitialized);
    char* at = item.data();
    at[0] = static_cast<char>(type);
    qToLittleEndian<quint32>(index, at + 1);
    qToLittleEndian<quint32>(bytes.isNull() ? 0xFFFFFFFFu : quint32(bytes.size()), at + 5);
    if (!bytes.isEmpty())
        std::memcpy(at + 9, bytes.constData(), size_t(bytes.size()));
    return changeLog.append(item);
}

bool RStringPool::applyPoolLogItem(ByteCursor& cursor)
{
    quint8 type = 0;
    if (!cursor.read(type) || (type != logInsert && type != logUpdate))
        return false;
    quint32 index = 0;
    QString text;
    if (!cursor.read(index) || !readStoredText(cursor, text))
        return false;
    if (type == logUpdate)
        update(index, text);
    // A held index: an insert the pool file already holds (a log left behind by an
    // interrupted save), which later updates in the log bring up to date.
    else if (index != QEL::missUINT32 && !text.isEmpty() && !texts.contains(index))
        place(index, text);
    return true;
}

int RStringPool::applyPoolLogItems()
{
    const bool wasLogging = logging;
    logging = false;
    const int applied = changeLog.replay([this](ByteCursor& cursor) { return applyPoolLogItem(cursor); });
    logging = wasLogging;
    if (applied > 0)
        savePool();
    return applied;
}

void RStringPool::squeezePool()
{
    texts.squeeze();
    hashIndex.squeeze();
}

bool RStringPool::removePoolLogFile()
{
    return changeLog.remove();
}
