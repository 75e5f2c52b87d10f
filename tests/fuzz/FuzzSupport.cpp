#include "FuzzTarget.h"

#include <QApplication>
#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <clocale>
#include <map>
#include <string>

#ifdef __SANITIZE_ADDRESS__
#define QUELARA_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELARA_LSAN 1
#endif
#endif
#ifdef QUELARA_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#ifdef QUELARA_LSAN
// Fontconfig keeps its caches for the life of the process, which every input's leak check would
// count against the reader.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
#endif

namespace fuzz {

std::map<std::string, Body>& targets()
{
    static std::map<std::string, Body> all;
    return all;
}

bool registerTarget(const char* name, Body body)
{
    targets()[name] = body;
    return true;
}

void setUpProgram()
{
    // Never destroyed: Qt's teardown after main() returns would run after its statics are gone.
    static QApplication* app = nullptr;
    if (app)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    static int argc = 1;
    static char name[] = "quelara-fuzz";
    static char* argv[] = {name, nullptr};
#ifdef QUELARA_LSAN
    // Qt's offscreen platform never frees the screen and cursor it makes here.
    __lsan_disable();
#endif
    app = new QApplication(argc, argv);
#ifdef QUELARA_LSAN
    __lsan_enable();
#endif
    std::setlocale(LC_NUMERIC, "C");
}

QString Scratch::write(const QString& name, const QByteArray& bytes)
{
    const QString file = dir.filePath(name);
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return file;
}

void split(const QByteArray& input, QByteArray& first, QByteArray& second)
{
    first.clear();
    second.clear();
    if (input.size() < 2)
        return;
    const int n = static_cast<unsigned char>(input.at(0)) | static_cast<unsigned char>(input.at(1)) << 8;
    first = input.mid(2, n);
    second = input.mid(2 + first.size());
}

} // namespace fuzz
