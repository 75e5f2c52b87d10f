#pragma once

#include <QString>

#include <cerrno>
#include <functional>

// Failure injection for tests, which run as the superuser too, so that permission bits cannot
// make a file unreadable: while a FileFaultInjection lives, the file steps that ask
// fileStepRefused() fail wherever its hook answers true, as if the system had refused them with
// the injection's error code (errno). Without an injection nothing is ever refused.

// Write: a write into an open record file (PositionedFile).
enum class FileStep { Read, Move, Write };

bool fileStepRefused(FileStep step, const QString& path);

class FileFaultInjection
{
public:
    using Hook = std::function<bool(FileStep step, const QString& path)>;
    explicit FileFaultInjection(const Hook& hook, int errorCode = EIO);
    // The step fails on every path that ends with pathEnd.
    FileFaultInjection(FileStep step, const QString& pathEnd, int errorCode = EIO);
    ~FileFaultInjection();
    FileFaultInjection(const FileFaultInjection&) = delete;
    FileFaultInjection& operator=(const FileFaultInjection&) = delete;
};
