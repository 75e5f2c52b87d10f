// The program settings file, read by a main window's start-up and written back at close, in a home
// folder emptied before every input and over the lean installation.
#include "FuzzTarget.h"

#include "app/RMainWindow.h"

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
    const fuzz::Home home(fuzz::leanInstallation());
    // The folders stay in the scratch home: the entries that name other places are dropped.
    QByteArray text;
    for (const QByteArray& line : input.split('\n'))
        if (!line.contains("QELUserDir") && !line.contains("QELHOME"))
            text += line + '\n';
    QFile file(home.path(RMainWindow::settingsFileName(-1)));
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    file.close();
    {
        FuzzWindow window;
        if (window.init())
            window.writeSettingsFile();
    }
    if (fuzz::notesWanted() && file.open(QIODevice::ReadOnly))
        fuzz::note(QString::fromUtf8(file.readAll()));
}
