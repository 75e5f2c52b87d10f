#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;
class RMapWindow;

// The statistics of the map window's valid stations.
class DlgMapStatistics : public RScriptedDialog
{
public:
    DlgMapStatistics(RMainWindowServices* mainWindow, RCollection* collection, RMapWindow* mapWindow)
        : RScriptedDialog(mainWindow), collection(collection), mapWindow(mapWindow)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgMapStatistics"); }

    RCollection* collection;
    RMapWindow* mapWindow;
};
