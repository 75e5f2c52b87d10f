#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <ostream>

// Everything below dir, relative, directories with a final "/", mapped to the file contents:
// what tells that an operation changed nothing. The access file's refreshed times, its lock and
// its temporary files are left out.
inline QMap<QString, QByteArray> directorySnapshot(const QString& dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = path.mid(dir.size());
        if (info.fileName().startsWith(".access."))
            continue;
        if (info.isDir()) {
            files[name + "/"] = QByteArray();
        } else {
            QFile file(path);
            files[name] = info.fileName() == ".access" ? QByteArray()
                : file.open(QIODevice::ReadOnly)       ? file.readAll()
                                                       : QByteArray("<unreadable>");
        }
    }
    return files;
}

inline void PrintTo(const QMap<QString, QByteArray>& files, std::ostream* os)
{
    for (auto it = files.begin(); it != files.end(); ++it)
        *os << "\n  " << it.key().toStdString() << ": " << it.value().left(40).toStdString();
}
