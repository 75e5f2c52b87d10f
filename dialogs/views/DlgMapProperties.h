#pragma once

#include "ui/RDialog.h"

class RMainWindowServices;
class RMapWindow;
class RStationFilter;
class QTabWidget;

// The properties of the station map, on pages; the page shown comes in and goes out through
// page, and changed is set when accepted. Its pages are filled in by the map dialogs.
class DlgMapProperties : public RDialog
{
public:
    DlgMapProperties(RMainWindowServices* mainWindow, RMapWindow* mapWindow, RStationFilter* filter, bool* changed,
                     int* page);
    QString dialogName() const override { return QStringLiteral("DlgMapProperties"); }
    int exec() override;

    RMapWindow* mapWindow;
    RStationFilter* filter;
    bool* changed;
    int* page;

private:
    QTabWidget* pages = nullptr;
};
