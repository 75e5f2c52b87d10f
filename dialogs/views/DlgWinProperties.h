#pragma once

#include "ui/RDialog.h"

#include <QList>

class RCollection;
class RDataWindow;
class RMainWindowServices;
class QTabWidget;

// The properties of one data window of a list, on pages; the page shown comes in and goes out
// through page. Its pages are filled in by the window dialogs; accepting applies them.
class DlgWinProperties : public RDialog
{
public:
    DlgWinProperties(RMainWindowServices* mainWindow, RCollection* collection, QList<RDataWindow*>* windows,
                     int position, int* page);
    QString dialogName() const override { return QStringLiteral("DlgWinProperties"); }
    int exec() override;

    RCollection* collection;
    QList<RDataWindow*>* windows;
    // Of the window in windows.
    int position;
    int* page;

private:
    QTabWidget* pages = nullptr;
};
