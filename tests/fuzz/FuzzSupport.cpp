#include "FuzzTarget.h"

#include "app/RCanvas.h"
#include "util/LeakCheck.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>
#include <clocale>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#ifdef QUELARA_LSAN
// Fontconfig keeps its caches for the life of the process, which every input's leak check would
// count against the reader; GLib, under Qt's event loop, keeps its threads' own blocks where the
// leak check does not look (one was counted against an input that alone leaks nothing).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libglib\n";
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

namespace {

const char processDirPrefix[] = "quelara-fuzz-";

// The process's temporary folder, removed at exit; a run that dies leaves its own behind, which
// the next run removes (the process id is in its name).
QTemporaryDir* processDir = nullptr;

void removeProcessDir()
{
    delete processDir;
    processDir = nullptr;
}

void removeFoldersOfDeadRuns(const QString& base)
{
    const QStringList names = QDir(base).entryList({QString::fromLatin1(processDirPrefix) + '*'}, QDir::Dirs);
    for (const QString& name : names) {
        bool ok = false;
        const int pid = name.section(QLatin1Char('-'), 2, 2).toInt(&ok);
        if (ok && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QDir(base + QLatin1Char('/') + name).removeRecursively();
    }
}

void makeProcessDir()
{
    QString base = QDir::tempPath();
    if (qEnvironmentVariableIsEmpty("TMPDIR") && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        base = QStringLiteral("/dev/shm");
    removeFoldersOfDeadRuns(base);
    processDir = new QTemporaryDir(QStringLiteral("%1/%2%3-XXXXXX").arg(base).arg(processDirPrefix).arg(::getpid()));
    if (!processDir->isValid()) {
        removeProcessDir();
        return;
    }
    std::atexit(removeProcessDir);
    qputenv("TMPDIR", QFile::encodeName(processDir->path()));
    QDir().mkpath(processDir->filePath(QStringLiteral("scratch")));
}

QString scratchDir()
{
    return processDir ? processDir->filePath(QStringLiteral("scratch")) : QDir::tempPath() + QStringLiteral("/scratch");
}

} // namespace

void setUpProgram()
{
    // Never destroyed: Qt's teardown after main() returns would run after its statics are gone.
    static QApplication* app = nullptr;
    if (app)
        return;
    makeProcessDir();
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

namespace {
std::vector<std::function<void()>>& resets()
{
    static std::vector<std::function<void()>> all;
    return all;
}
} // namespace

void resetBeforeEveryInput(std::function<void()> reset)
{
    resets().push_back(std::move(reset));
}

void startInput()
{
    for (const std::function<void()>& reset : resets())
        reset();
}

RCanvas& canvas()
{
    constexpr int width = 1000;
    constexpr int height = 800;
    // Never destroyed, as the application.
    static RCanvas* made = [] {
        auto* c = new RCanvas(nullptr, width, height);
        resetBeforeEveryInput([c] {
            // As the canvas's destructor: the tools paint with its painter.
            QList<QPointer<QObject>> tools;
            for (QObject* child : c->children())
                if (!child->isWidgetType())
                    tools.append(child);
            for (const QPointer<QObject>& tool : tools)
                delete tool.data();
            // However often a tool held the painter.
            for (int k = 0; k < 64; ++k)
                c->holdPainter(false);
            c->endPainting();
            c->backgroundColor = Qt::white;
            c->highlightCurrent = true;
            c->paintingEnabled = true;
            c->scrolledTo = nullptr;
            c->trackingRestore = false;
            c->currentWinId = -10;
            c->objectsUnderMouse.clear();
            c->synchronizeAxisRanges = 1;
            c->dragRunner = nullptr;
            if (c->displayPixmap()->size() != QSize(width, height))
                c->resizeCanvas(width, height);
            c->erase();
            c->workPixmap()->fill(c->backgroundColor);
        });
        return c;
    }();
    return *made;
}

Scratch::Scratch()
{
    setUpProgram();
}

namespace {
// Everything in the folder goes; the folder stays.
void empty(const QString& folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink())
            QDir(entry).removeRecursively();
        else
            QFile::remove(entry);
    }
}

QString processPath(const QString& name)
{
    return (processDir ? processDir->path() : QDir::tempPath()) + QLatin1Char('/') + name;
}
} // namespace

Scratch::~Scratch()
{
    empty(scratchDir());
}

QString Scratch::path(const QString& name) const
{
    return scratchDir() + QLatin1Char('/') + name;
}

QString Scratch::write(const QString& name, const QByteArray& bytes)
{
    const QString file = path(name);
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return file;
}

namespace {
QString notes;
} // namespace

bool notesWanted()
{
#ifdef QUELARA_LIBFUZZER
    return false;
#else
    return true;
#endif
}

void note(const QString& text)
{
    if (notesWanted())
        notes += text + QLatin1Char('\n');
}

QString takeNotes()
{
    QString taken;
    taken.swap(notes);
    return taken;
}

Home::Home(const QString& installation)
    : savedHome(qgetenv("HOME")), savedInstallation(qgetenv("QELHOME"))
{
    setUpProgram();
    const QString home = processPath(QStringLiteral("home"));
    QDir().mkpath(home);
    empty(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("QELHOME", QFile::encodeName(installation));
}

Home::~Home()
{
    qputenv("HOME", savedHome);
    qputenv("QELHOME", savedInstallation);
}

QString Home::path(const QString& name) const
{
    return processPath(QStringLiteral("home/") + name);
}

QString leanInstallation()
{
    static const QString made = [] {
        const QString lean = processPath(QStringLiteral("installation/"));
        const QString full = QStringLiteral(QUELARA_INSTALL_DIR "/");
        QDir().mkpath(lean + QStringLiteral("include"));
        for (const char* folder : {"bin", "coast", "doc"})
            QFile::link(full + QLatin1String(folder), lean + QLatin1String(folder));
        const QStringList included = QDir(full + QStringLiteral("include")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QString& name : included)
            if (!name.startsWith(QLatin1String("GEBCO")))
                QFile::link(full + QStringLiteral("include/") + name, lean + QStringLiteral("include/") + name);
        return lean;
    }();
    return made;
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
