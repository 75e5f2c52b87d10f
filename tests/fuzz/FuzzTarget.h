#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// A fuzz target is one function of the input bytes that drives a reader as the program does:
//
//     QUELARA_FUZZ_TARGET(section_file) { ... }
//
// Built for libFuzzer (the fuzz preset) it is the program's LLVMFuzzerTestOneInput; in the test
// build it is registered with the driver that runs it over its committed inputs.
namespace fuzz {

using Body = void (*)(const QByteArray& input);

// Registers a target of the regression driver under its name; true.
bool registerTarget(const char* name, Body body);

// What the readers expect of the program, made once: the Qt application on the offscreen
// platform, UTF-8 as the locale's codec and "." in numbers.
void setUpProgram();

// A folder of its own for the files of one input, removed with it.
class Scratch
{
public:
    // The bytes as the file name inside the folder; its path.
    QString write(const QString& name, const QByteArray& bytes);
    QString path(const QString& name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
};

// The input cut into two files: as many bytes as its first two give (little-endian) after them, and the rest.
void split(const QByteArray& input, QByteArray& first, QByteArray& second);

} // namespace fuzz

#ifdef QUELARA_LIBFUZZER
#define QUELARA_FUZZ_TARGET(name)                                                                    \
    static void fuzzBody_##name(const QByteArray& input);                                           \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                          \
    {                                                                                                \
        fuzz::setUpProgram();                                                                        \
        fuzzBody_##name(QByteArray(reinterpret_cast<const char*>(data), int(size)));                 \
        return 0;                                                                                    \
    }                                                                                                \
    static void fuzzBody_##name(const QByteArray& input)
#else
#define QUELARA_FUZZ_TARGET(name)                                                                    \
    static void fuzzBody_##name(const QByteArray& input);                                           \
    static const bool fuzzRegistered_##name = fuzz::registerTarget(#name, &fuzzBody_##name);         \
    static void fuzzBody_##name(const QByteArray& input)
#endif
