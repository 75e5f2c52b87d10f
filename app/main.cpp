#include "app/Mac_QApplication.h"
#include "app/RMainWindow.h"
#include "util/LeakCheck.h"

#include <QTextCodec>

#include <clocale>
#include <memory>

int main(int argc, char** argv)
{
    // Under the sanitizer presets Qt's screen would otherwise count as a leak at every exit.
    auto pause = std::make_unique<LeakCheckPause>();
    Mac_QApplication app(argc, argv);
    pause.reset();
    RMainWindow::setApplicationIdentity(&app);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    // Text is UTF-8 and numbers use "." whatever the machine's locale says.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    std::setlocale(LC_NUMERIC, "C");

    RMainWindow* window = RMainWindow::instance();
    if (!window)
        return 1;
    window->show();
    window->setStartScreen(nullptr);

    quint16 port = 0;
    QString adminPassword;
    const bool quit = window->processCommandLine(QCoreApplication::arguments(), port, adminPassword);
    // A failed command file of "-x" ends the program with 2, also when it quits.
    const int exitCode = window->commandFileFailed() ? 2 : 0;
    if (quit) {
        // A close the user cancels (a view-save question) keeps the program running.
        if (!RMainWindow::existing() || RMainWindow::existing()->close()) {
            delete RMainWindow::existing();
            return exitCode;
        }
    }
    window->autoCheckForUpdates();
    const int result = app.exec();
    return exitCode ? exitCode : result;
}
