#pragma once

#include <QGuiApplication>
#include <QtGlobal>

// Images, pixmaps and the label renderer need a GUI application; benchmarks run headless.
inline QGuiApplication& headlessApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}
