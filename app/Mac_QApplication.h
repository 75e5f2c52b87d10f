#pragma once

#include <QApplication>

// The application object: it receives the files the desktop asks the program to open, and its
// style is the platform's under `RApplicationStyle`.
class Mac_QApplication : public QApplication
{
    Q_OBJECT

public:
    Mac_QApplication(int& argc, char** argv);

    // A collection or netCDF file of a file-open event opens read-write while the program is
    // idle (no collection open, or ready); anything else is dropped. Every other event goes to
    // QApplication.
    bool event(QEvent* event) override;
    // The handling of a file-open event; false for events of other types, which it leaves alone.
    static bool fileOpenEvent(QEvent* event);
};
