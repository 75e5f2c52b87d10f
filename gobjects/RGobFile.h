#pragma once

#include <QString>

#include <cstdio>
#include <memory>

class QFileDevice;

// A graphics-object file open for writing. Records go into the stream and reach the target only at
// close: a new or replaced file is written beside the target and renamed over it when complete, an
// append is written in one call, so a failed or abandoned write never leaves a half-written file.
class RGobFile
{
public:
    ~RGobFile();
    RGobFile(const RGobFile&) = delete;
    RGobFile& operator=(const RGobFile&) = delete;

    // Where the records are written.
    FILE* stream() const { return buffer; }
    // Writes everything to the target; false when any write, the stream or the rename failed.
    bool close();
    // Why close failed, in the user's words; empty when the system gave no reason.
    const QString& failureReason() const { return failure; }

    // "key=value\n" with carriage returns and line feeds of the value as blanks, so a value cannot
    // break its record or start another; in the local 8-bit encoding.
    static void writeText(FILE* file, const char* key, const QString& value);

private:
    RGobFile() = default;
    friend class RGObject;

    std::unique_ptr<QFileDevice> target;
    char* data = nullptr;
    size_t size = 0;
    FILE* buffer = nullptr;
    bool appending = false;
    QString failure;
};
