#pragma once

// Writing the text and binary files of the gridding fields.

#include <QByteArray>
#include <QString>

#include <cstring>

#include "util/FileFaults.h"
#include "util/RSaveFile.h"

namespace fieldtext {

// Gathered bytes reach the file in blocks of about this size.
constexpr int flushSize = 64 * 1024;

// printf's "%.*f" and "%g" in the C locale, whatever locale the process runs in.
QByteArray fixed(double v, int decimals);
QByteArray general(double v);

// A file written beside its target and put in its place only when every byte was written: a failed
// write, close or rename leaves a file it replaces as it was.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString& path) : file(path)
    {
        good = file.open(QIODevice::WriteOnly);
        buffer.reserve(flushSize + 1024);
    }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void add(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    void add(const char* text) { append(text, static_cast<int>(std::strlen(text))); }
    void add(char c) { append(&c, 1); }
    template<typename T> void addBinary(T v)
    {
        char c[sizeof v];
        std::memcpy(c, &v, sizeof v);
        append(c, sizeof v);
    }
    // 0 once the file is complete in its place, else 1, failure (when given) then telling why.
    int finish(QString* failure = nullptr)
    {
        flush();
        const bool refused = !good || fileStepRefused(FileStep::Move, file.fileName());
        if (!refused && file.commit())
            return 0;
        if (failure)
            *failure = file.failureReason();
        if (refused)
            file.cancelWriting();
        return 1;
    }

private:
    void append(const char* data, int size)
    {
        buffer.append(data, size);
        if (buffer.size() >= flushSize)
            flush();
    }
    void flush()
    {
        if (good && !buffer.isEmpty())
            good = file.write(buffer) == buffer.size();
        buffer.resize(0);
    }

    RSaveFile file;
    QByteArray buffer;
    bool good = false;
};

} // namespace fieldtext
