#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>

// Reading files back and building binary file images, for tests that compare files byte by byte.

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
