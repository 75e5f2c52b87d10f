// The program settings file, read by a main window's start-up and written back at close.
#include "FuzzTarget.h"

#include "TestPaths.h"
#include "app/RMainWindow.h"

#include <QDir>
#include <QFile>

namespace {

class FuzzWindow : public RMainWindow
{
public:
    using RMainWindow::init;
};

} // namespace

QUELARA_FUZZ_TARGET(program_settings)
{
    fuzz::Scratch scratch;
    const QByteArray home = QFile::encodeName(scratch.path(QStringLiteral("home")));
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home);
    qputenv("QELHOME", QFile::encodeName(installDir()));
    // The folders stay in the scratch home: the entries that name other places are dropped.
    QByteArray text;
    for (const QByteArray& line : input.split('\n'))
        if (!line.contains("QELUserDir") && !line.contains("QELHOME"))
            text += line + '\n';
    QDir().mkpath(scratch.path(QStringLiteral("home")));
    scratch.write(QStringLiteral("home/") + RMainWindow::settingsFileName(-1), text);
    {
        FuzzWindow window;
        if (window.init())
            window.writeSettingsFile();
    }
    qputenv("HOME", savedHome);
}
