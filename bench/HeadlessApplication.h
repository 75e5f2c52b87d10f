#pragma once

#include <QGuiApplication>
#include <QtGlobal>

// The one application object of a benchmark, on the offscreen platform unless one is set.
template<typename Application> Application& headlessApplicationOf()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static Application app(argc, argv);
    return app;
}

// Images, pixmaps and the label renderer need a GUI application; benchmarks run headless.
inline QGuiApplication& headlessApplication()
{
    return headlessApplicationOf<QGuiApplication>();
}
