#include "util/FileOperations.h"

#include "util/FilePaths.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Wildcard ("*", "?", "[...]") to an unanchored, case-insensitive expression.
QRegularExpression wildcardExpression(const QString& pattern)
{
    QString rx;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('*')) {
            rx += QLatin1String(".*");
        } else if (c == QLatin1Char('?')) {
            rx += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            const int close = pattern.indexOf(QLatin1Char(']'), i + 2);
            if (close < 0) {
                rx += QLatin1String("\\[");
                continue;
            }
            QString set = pattern.mid(i + 1, close - i - 1);
            if (set.startsWith(QLatin1Char('!')))
                set[0] = QLatin1Char('^');
            set.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            rx += QLatin1Char('[') + set + QLatin1Char(']');
            i = close;
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption);
}

bool olderThanDays(const QFileInfo& info, int days)
{
    return info.lastModified().date().daysTo(QDate::currentDate()) > days;
}

QString htmlEscaped(const QString& text)
{
    // Attribute values are quoted with single quotes.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

template<typename Visit> void walk(const QString& dir, const QRegularExpression& rx, bool recursive, const Visit& visit)
{
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (recursive && entry.isDir()) {
            // A recursive listing holds files only; unreadable folders are passed over.
            if (entry.isReadable())
                walk(entry.absoluteFilePath(), rx, recursive, visit);
        } else if (rx.match(entry.fileName()).hasMatch())
            visit(entry);
    }
}

void htmlTree(QString& html, const QRegularExpression& rx, const QString& pattern, const QString& dir,
              const QString& rootPrefix, bool recursive, bool fullNames, QChar separator)
{
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                          QDir::Name | QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('~')))
            continue;
        if (recursive && entry.isDir() && entry.isReadable()) {
            int count = 0;
            fileCount(entry.absoluteFilePath(), pattern, true, count);
            if (count == 0)
                continue;
            html += QStringLiteral(
                        "<li><span id='%1' class='tree-group-node'>%1</span>%2<ul class='tree-nested-list'>%2")
                        .arg(htmlEscaped(name), separator);
            htmlTree(html, rx, pattern, entry.absoluteFilePath(), rootPrefix, recursive, fullNames, separator);
            html += QStringLiteral("</ul>%1</li>%1").arg(separator);
        } else if (rx.match(name).hasMatch()) {
            QString value = entry.absoluteFilePath();
            if (!rootPrefix.isEmpty() && value.startsWith(rootPrefix, Qt::CaseSensitive))
                value.remove(0, rootPrefix.size());
            html += QStringLiteral("<li class='tree-item-node' value='%1'>%2</li>%3")
                        .arg(htmlEscaped(value), htmlEscaped(fullNames ? name : entry.baseName()), separator);
        }
    }
}

bool isSameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

void generateFileList(const QString& dir, const QString& pattern, bool recursive, QStringList& files)
{
    walk(dir, wildcardExpression(pattern), recursive,
         [&files](const QFileInfo& entry) { files << entry.absoluteFilePath(); });
}

void fileCount(const QString& dir, const QString& pattern, bool recursive, int& count)
{
    walk(dir, wildcardExpression(pattern), recursive, [&count](const QFileInfo&) { ++count; });
}

void generateBaseNameFileList(const QString& dir, const QString& nameFilter, QStringList& names)
{
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QStringList {nameFilter}, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        names << entry.completeBaseName();
}

qint64 getMatchingFilesSize(const QString& pathPattern)
{
    QString dir, filter;
    decomposePath(pathPattern, dir, filter);
    qint64 size = 0;
    for (const QFileInfo& entry : QDir(dir).entryInfoList(QStringList {filter}, QDir::Files))
        size += entry.size();
    return size;
}

void generateFileListAsHtml(QString& html, const QString& pattern, const QString& dir, const QString& rootPrefix,
                            bool recursive, bool fullNames, QChar separator)
{
    htmlTree(html, wildcardExpression(pattern), pattern, dir, rootPrefix, recursive, fullNames, separator);
}

int copyDir(const QString& sourceDir, const QString& targetDir, const QStringList& nameFilters,
            QFileDevice::Permissions permissions)
{
    // Copying a folder onto itself would delete every file before copying it.
    const QString source = QFileInfo(sourceDir).canonicalFilePath();
    if (source.isEmpty() || source == QFileInfo(targetDir).canonicalFilePath())
        return 0;
    if (!QFileInfo(targetDir).isDir() && !QDir().mkpath(targetDir))
        return 0;
    int copied = 0;
    const QFileInfoList entries
        = QDir(sourceDir).entryInfoList(nameFilters, QDir::Files | QDir::Hidden | QDir::Readable, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = targetDir + entry.fileName();
        QFile::remove(target);
        if (!QFile::copy(entry.absoluteFilePath(), target))
            continue;
        QFile::setPermissions(target, permissions);
        ++copied;
    }
    return copied;
}

int copyDir(const QString& sourceDir, const QString& targetDir, const QString& nameFilter,
            QFileDevice::Permissions permissions)
{
    return copyDir(sourceDir, targetDir, QStringList {nameFilter}, permissions);
}

void removeDir(const QString& dir)
{
    const QString path = QDir::cleanPath(dir);
    if (path.isEmpty())
        return; // never the current directory
    if (QFileInfo(path).isSymLink()) {
        QFile::remove(path); // the link goes, what it points to stays
        return;
    }
    const QFileInfoList entries
        = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            removeDir(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    QDir().rmdir(path);
}

void removeDirAndOldOthers(const QString& dir, int days)
{
    const QString path = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty())
        return;
    removeDir(path);
    // Only folders named like run directories are leftovers of older runs; anything
    // else beside them belongs to someone else and stays.
    static const QRegularExpression runName(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d$"));
    if (!runName.match(name).hasMatch())
        return;
    const QFileInfoList siblings
        = QDir(info.absolutePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& sibling : siblings)
        if (runName.match(sibling.fileName()).hasMatch() && olderThanDays(sibling, days))
            removeDir(sibling.absoluteFilePath());
}

bool renameDir(const QString& oldPath, const QString& newPath)
{
    if (oldPath == newPath)
        return true;
    return QDir().rename(oldPath, newPath);
}

bool renameFile(const QString& oldPath, const QString& newPath)
{
    if (isSameFile(oldPath, newPath))
        return true;
    // Without a source the file at newPath must not be lost.
    if (!QFileInfo(oldPath).isFile())
        return false;
    // rename() replaces the target in one step where the system allows it.
    if (std::rename(QFile::encodeName(oldPath).constData(), QFile::encodeName(newPath).constData()) == 0)
        return true;
    QFile::remove(newPath);
    return QFile::rename(oldPath, newPath);
}

int deleteOldFiles(const QString& pathPattern, int days)
{
    QString dir, filter;
    decomposePath(pathPattern, dir, filter);
    QFileInfoList entries = QDir(dir).entryInfoList(QStringList {filter}, QDir::AllEntries | QDir::NoDotAndDotDot);
    return deleteOldFiles(&entries, days);
}

int deleteOldFiles(QList<QFileInfo>* entries, int days)
{
    if (!entries)
        return 0;
    int deleted = 0;
    for (const QFileInfo& entry : *entries)
        if (entry.isFile() && olderThanDays(entry, days) && QFile::remove(entry.absoluteFilePath()))
            ++deleted;
    return deleted;
}
