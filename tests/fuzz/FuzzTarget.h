#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

class RCanvas;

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
// platform, UTF-8 as the locale's codec and "." in numbers. The process's temporary files (its
// scratch folder and every QTemporaryDir of the fixtures) lie in a folder of its own, in memory
// where the system offers it: on a shared disk, making and removing files was most of an input's cost.
void setUpProgram();

// State a target keeps across inputs registers its reset here; every reset runs before every
// input, so that each input finds the state as a fresh process makes it.
void resetBeforeEveryInput(std::function<void()> reset);
void startInput();

// The process's canvas for the windows of the targets, made once: a canvas costs more than the
// reading of most inputs. Before every input its pictures are blank at their first size, without
// tools, pointer state or painter.
RCanvas& canvas();

// The process's folder for the files of one input: made once, and emptied when the input is done,
// so that every input finds it empty.
class Scratch
{
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // The bytes as the file name inside the folder; its path.
    QString write(const QString& name, const QByteArray& bytes);
    QString path(const QString& name) const;
};

// What an input came to, noted for the regression driver, which runs every input again in the
// reverse order and fails when one comes to something else: state a target keeps across inputs
// must not show. Nothing is noted in the libFuzzer build.
bool notesWanted();
void note(const QString& text);
// The notes of one input, taken and cleared.
QString takeNotes();

// The home folder of a main window's start-up, made once and emptied as an input begins; HOME
// and QELHOME name it and the installation while the input runs.
class Home
{
public:
    explicit Home(const QString& installation);
    ~Home();
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    QString path(const QString& name) const;

private:
    QByteArray savedHome;
    QByteArray savedInstallation;
};

// The build's installation without its bathymetry grid and sample collections, made once of
// links: a start-up copies both into the user's folder, which was most of its work.
QString leanInstallation();

// The input cut into two files: as many bytes as its first two give (little-endian) after them, and the rest.
void split(const QByteArray& input, QByteArray& first, QByteArray& second);

} // namespace fuzz

#ifdef QUELARA_LIBFUZZER
#define QUELARA_FUZZ_TARGET(name)                                                                    \
    static void fuzzBody_##name(const QByteArray& input);                                           \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                          \
    {                                                                                                \
        fuzz::setUpProgram();                                                                        \
        fuzz::startInput();                                                                          \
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
