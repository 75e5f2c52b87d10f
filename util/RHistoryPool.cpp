#include "util/RHistoryPool.h"

#include "collection/QEL.h"
#include "util/FilePaths.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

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
    const bool differs = path != listPath;
    listPath = path;
    logPath.clear();
    if (!path.isEmpty()) {
        QString dir, name;
        decomposePath(path, dir, name);
        logPath = dir + QLatin1Char('~') + name;
    }
    pool.setPoolFilePath(path.isEmpty() ? QString() : path + QStringLiteral("pool"));
    return differs;
}

void RHistoryPool::setReadOnly(bool on)
{
    readOnly = on;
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
        QDataStream stream(&file);
        RStringPool::prepareStream(stream);
        qint32 n = 0;
        stream >> n;
        for (qint32 i = 0; i < n; ++i) {
            qint32 record = 0, text = 0;
            stream >> record >> text;
            if (stream.status() != QDataStream::Ok)
                break;
            recordIndexes.push_back(quint32(record));
            textIndexes.push_back(quint32(text));
        }
    }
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
    if (listPath.isEmpty() || readOnly || !changed)
        return 0;

    QSaveFile file(listPath);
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

void RHistoryPool::clearList()
{
    recordIndexes.clear();
    textIndexes.clear();
    changed = false;
}

unsigned RHistoryPool::append(unsigned record, const QString& text)
{
    const unsigned textIndex = pool.insert(text);
    appendIndex(record, textIndex);
    return textIndex;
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
    for (size_t i = 0; i < recordIndexes.size(); ++i) {
        if (recordIndexes[i] == record)
            result << pool.stringAt(textIndexes[i]);
    }
    return result;
}

bool RHistoryPool::appendListLogItem(unsigned record, unsigned textIndex)
{
    if (logPath.isEmpty() || readOnly)
        return false;
    // One write per item keeps a torn item at the very end, where replay drops it.
    QByteArray item;
    {
        QDataStream stream(&item, QIODevice::WriteOnly);
        RStringPool::prepareStream(stream);
        stream << qint32(record) << qint32(textIndex);
    }
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(item) == item.size() && file.flush();
}

bool RHistoryPool::applyListLogItem(QDataStream& stream)
{
    if (stream.atEnd())
        return false;
    qint32 record = 0, text = 0;
    stream >> record >> text;
    if (stream.status() != QDataStream::Ok)
        return false;
    recordIndexes.push_back(quint32(record));
    textIndexes.push_back(quint32(text));
    return true;
}

int RHistoryPool::applyListLogItems()
{
    if (logPath.isEmpty())
        return 0;
    QFile file(logPath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return 0;

    QDataStream stream(&file);
    RStringPool::prepareStream(stream);
    const bool wasLogging = pool.isLogging();
    pool.setLogging(false);
    int applied = 0;
    qint64 wholeItems = 0;
    while (applyListLogItem(stream)) {
        ++applied;
        wholeItems = file.pos();
    }
    pool.setLogging(wasLogging);
    const bool torn = stream.status() != QDataStream::Ok;
    file.close();
    // Pairs appended later must not land behind the remains of an interrupted write.
    if (torn && !readOnly)
        QFile::resize(logPath, wholeItems);
    return applied;
}

void RHistoryPool::squeezeList()
{
    recordIndexes.shrink_to_fit();
    textIndexes.shrink_to_fit();
}

bool RHistoryPool::removeListLogFile()
{
    if (logPath.isEmpty() || readOnly)
        return false;
    return QFile::remove(logPath);
}
