#include "util/RStringPool.h"

#include "collection/QEL.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace {

// Stored texts end at their first zero byte.
QString textFromBytes(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

} // namespace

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

void RStringPool::prepareStream(QDataStream& stream)
{
    stream.setVersion(QEL::STREAMVERSION);
    stream.setByteOrder(QDataStream::LittleEndian);
}

bool RStringPool::setPoolFilePath(const QString& path)
{
    const bool differs = path != poolPath;
    poolPath = path;
    logPath.clear();
    if (!path.isEmpty()) {
        QString dir, name;
        decomposePath(path, dir, name);
        logPath = dir + QLatin1Char('~') + name;
    }
    return differs;
}

void RStringPool::clearPool()
{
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

unsigned RStringPool::loadPool()
{
    clearPool();
    if (poolPath.isEmpty())
        return 0;

    QFile file(poolPath);
    if (file.open(QIODevice::ReadOnly)) {
        QDataStream stream(&file);
        prepareStream(stream);
        qint32 n = 0;
        stream >> n;
        for (qint32 i = 0; i < n && stream.status() == QDataStream::Ok; ++i) {
            qint32 index = 0;
            QByteArray bytes;
            stream >> index >> bytes;
            if (stream.status() != QDataStream::Ok)
                break;
            const quint32 u = quint32(index);
            if (u == QEL::missUINT32) // the not-found index is never given
                continue;
            texts.insert(u, textFromBytes(bytes));
            if (u + 1 > nextIndex)
                nextIndex = u + 1;
        }
        // Entered from the highest index down: of two indexes with one text the lower is found.
        const std::vector<quint32> order = sortedIndexes();
        for (auto it = order.crbegin(); it != order.crend(); ++it)
            hashIndex.insert(hashFor(texts[*it]), *it);
    }
    // A missing pool file counts as empty: the log may hold everything of a first run.
    applyPoolLogItems();
    squeezePool();
    return count();
}

unsigned RStringPool::savePool()
{
    if (poolPath.isEmpty() || readOnly || !changed)
        return 0;

    QSaveFile file(poolPath);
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

unsigned RStringPool::insert(const QString& text, bool* collision)
{
    if (collision)
        *collision = false;
    if (text.isEmpty())
        return QEL::missUINT32;

    const quint64 hash = hashFor(text);
    quint32 other = QEL::missUINT32;
    for (auto it = hashIndex.constFind(hash); it != hashIndex.cend() && it.key() == hash; ++it) {
        const QString& stored = texts[it.value()];
        if (stored == text)
            return it.value();
        other = it.value();
    }
    if (other != QEL::missUINT32) {
        collisionMessage = QStringLiteral("'%1' collides with '%2'").arg(text, texts.value(other));
        if (collision)
            *collision = true;
    }

    if (nextIndex == QEL::missUINT32)
        return QEL::missUINT32;
    changed = true;
    const quint32 index = nextIndex++;
    hashIndex.insert(hash, index);
    texts.insert(index, text);
    if (logging)
        appendPoolLogItem(logInsert, index, text);
    return index;
}

bool RStringPool::update(unsigned index, const QString& text)
{
    auto found = texts.find(index);
    if (found == texts.end())
        return false;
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
    if (logPath.isEmpty() || readOnly)
        return false;
    // One write per item keeps a torn item at the very end, where replay drops it.
    QByteArray item;
    {
        QDataStream stream(&item, QIODevice::WriteOnly);
        prepareStream(stream);
        stream << qint8(type) << qint32(index) << text.toUtf8();
    }
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(item) == item.size() && file.flush();
}

bool RStringPool::applyPoolLogItem(QDataStream& stream)
{
    if (stream.atEnd())
        return false;
    qint8 type = 0;
    stream >> type;
    if (type != logInsert && type != logUpdate)
        return false;
    qint32 index = 0;
    QByteArray bytes;
    stream >> index >> bytes;
    if (stream.status() != QDataStream::Ok)
        return false;
    const QString text = textFromBytes(bytes);
    if (type == logUpdate)
        update(quint32(index), text);
    else if (!texts.contains(quint32(index)))
        insert(text);
    // else: an insert the pool file already holds (a log left behind by an interrupted save)
    return true;
}

int RStringPool::applyPoolLogItems()
{
    if (logPath.isEmpty())
        return 0;
    QFile file(logPath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return 0;

    QDataStream stream(&file);
    prepareStream(stream);
    const bool wasLogging = logging;
    logging = false;
    int applied = 0;
    qint64 wholeItems = 0;
    while (applyPoolLogItem(stream)) {
        ++applied;
        wholeItems = file.pos();
    }
    logging = wasLogging;
    const bool torn = stream.status() != QDataStream::Ok;
    file.close();
    // Items appended later must not land behind the remains of an interrupted write.
    if (torn && !readOnly)
        QFile::resize(logPath, wholeItems);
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
    if (logPath.isEmpty() || readOnly)
        return false;
    return QFile::remove(logPath);
}
