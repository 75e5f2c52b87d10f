// Runs one fuzz target once over each of its committed inputs:
//     fuzz_regressions <target> <file or folder>...
// Fails on a crash (the process dies), on an input that takes more than 10 s and, in builds
// without sanitizers, on any single allocation above 1 GiB. The inputs then run again in the
// reverse order, and an input that comes to other notes than before fails too: what a target
// keeps across inputs must leave every input as a fresh process would see it.
#include "FuzzTarget.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace fuzz {
std::map<std::string, Body>& targets();
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// What libFuzzer's -malloc_limit_mb does, for the plain build: glibc's allocator behind a limit.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);

namespace {
constexpr size_t allocationLimit = size_t(1) << 30;

void checkSize(size_t size)
{
    if (size <= allocationLimit)
        return;
    static const char text[] = "fuzz_regressions: an allocation above 1 GiB\n";
    // Nothing that allocates may run here.
    ssize_t written = ::write(2, text, sizeof text - 1);
    (void)written;
    std::abort();
}
} // namespace

void* malloc(size_t size)
{
    checkSize(size);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    if (size && count > allocationLimit / size)
        checkSize(allocationLimit + 1);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size)
{
    checkSize(size);
    return __libc_realloc(p, size);
}
}
#endif

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...\n", argv[0]);
        return 2;
    }
    const auto& all = fuzz::targets();
    const auto target = all.find(argv[1]);
    if (target == all.end()) {
        std::fprintf(stderr, "no fuzz target %s; there are:", argv[1]);
        for (const auto& t : all)
            std::fprintf(stderr, " %s", t.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    fuzz::setUpProgram();
    QStringList inputs;
    for (int k = 2; k < argc; ++k) {
        const QString given = QFile::decodeName(argv[k]);
        if (!QFileInfo(given).isDir()) {
            inputs << given;
            continue;
        }
        QStringList found;
        QDirIterator it(given, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        found.sort();
        inputs << found;
    }
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "no inputs for %s\n", argv[1]);
        return 1;
    }
    std::vector<QByteArray> contents;
    for (const QString& path : inputs) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        contents.push_back(file.readAll());
    }
    int slow = 0;
    std::vector<QString> notes(inputs.size());
    for (int i = 0; i < inputs.size(); ++i) {
        const QString& path = inputs.at(i);
        QElapsedTimer clock;
        clock.start();
        fuzz::startInput();
        target->second(contents[size_t(i)]);
        const qint64 ms = clock.elapsed();
        notes[size_t(i)] = fuzz::takeNotes();
        std::printf("%s: %lld ms\n", qPrintable(QFileInfo(path).fileName()), static_cast<long long>(ms));
        if (ms > 10000) {
            std::fprintf(stderr, "%s took more than 10 s\n", qPrintable(path));
            ++slow;
        }
    }
    int changed = 0;
    for (int i = inputs.size() - 1; i >= 0 && inputs.size() > 1; --i) {
        fuzz::startInput();
        target->second(contents[size_t(i)]);
        const QString again = fuzz::takeNotes();
        if (again == notes[size_t(i)])
            continue;
        std::fprintf(stderr, "%s came to other notes after the inputs behind it:\n--- first\n%s\n--- again\n%s\n",
                     qPrintable(inputs.at(i)), qPrintable(notes[size_t(i)]), qPrintable(again));
        ++changed;
    }
    std::printf("%d inputs of %s\n", int(inputs.size()), argv[1]);
    return slow || changed ? 1 : 0;
}
