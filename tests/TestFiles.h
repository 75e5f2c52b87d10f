#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

// Writing files, reading them back and building binary file images, for tests that compare files byte by byte.

// Writes bytes to a file, replacing it, with its folder made first; a failure fails the test
// and returns false.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size())
        return true;
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return false;
}

// The file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The same, with a marker that no file content equals, for comparisons where an empty file
// and a missing one must differ.
inline QByteArray fileBytesOrMissing(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A copy of a folder's files, hidden ones and subfolders included: a build's collection opened
// from the copy leaves the build's own as it is.
inline void copyFolder(const QString& source, const QString& target)
{
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = target + '/' + QDir(source).relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).absolutePath());
        if (!QFile::copy(file, copy))
            ADD_FAILURE() << "cannot copy " << file.toStdString();
    }
}

// A binary file image built field by field, in the machine's byte order or, swapped, the other one.
struct FileImage
{
    explicit FileImage(bool swapped = false) : swap(swapped) { }
    template<typename T> FileImage& put(T v)
    {
        char c[sizeof v];
        std::memcpy(c, &v, sizeof v);
        if (swap)
            std::reverse(c, c + sizeof v);
        b.append(c, sizeof v);
        return *this;
    }
    // A text field of a fixed size, filled with zero bytes.
    FileImage& text(const char* t, int size)
    {
        QByteArray field(size, '\0');
        std::memcpy(field.data(), t, std::min<size_t>(std::strlen(t), size_t(size)));
        b.append(field);
        return *this;
    }
    FileImage& raw(const QByteArray& bytes)
    {
        b.append(bytes);
        return *this;
    }
    bool swap;
    QByteArray b;
};
