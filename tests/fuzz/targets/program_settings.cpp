// The program settings file, read by a main window's start-up and written back at close, in a home
// folder emptied before every input and over the lean installation.
#include "FuzzTarget.h"

#include "app/RApplicationStyle.h"
#include "app/RMainWindow.h"
#include "drawing/RPostscript.h"
#include "drawing/RTextRenderer.h"

#include <QFile>

namespace {

class FuzzWindow : public RMainWindow
{
public:
    using RMainWindow::init;
};

// The text renderer and the PostScript font name outlive a window, and a file without their
// entries keeps what the one before set: both go back to the start's before every input.
void keepFontsAsStarted()
{
    static const bool registered = [] {
        RTextRenderer* text = RTextRenderer::instance();
        const QString family = text->normalName();
        const QString psFont = RPostscript::nativeFontName();
        fuzz::resetBeforeEveryInput([text, family, psFont] {
            text->setNormalName(family);
            RPostscript::setNativeFontName(psFont);
        });
        return true;
    }();
    (void)registered;
}

} // namespace

QUELARA_FUZZ_TARGET(program_settings)
{
    // The program's own style, as its application object installs it.
    static const bool styled = (RApplicationStyle::install(), true);
    (void)styled;
    keepFontsAsStarted();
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
    // A start without a stored size places the window at a random offset and sizes it from there:
    // the window's and canvas's sizes are left out of the note.
    if (fuzz::notesWanted() && file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.startsWith("Window-") && !line.startsWith("Canvas-"))
                fuzz::note(QString::fromUtf8(line));
}
