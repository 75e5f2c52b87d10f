#include "FuzzTarget.h"

#include "util/LeakCheck.h"

#include <QApplication>
#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <clocale>
#include <map>
#include <string>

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
    {
        const LeakCheckPause pause;
        app = new QApplication(argc, argv);
    }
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
