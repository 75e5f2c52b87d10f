#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;
class RDataWindow;

// The statistics of the data points of data window windowId.
class DlgStatistics : public RScriptedDialog
{
public:
    DlgStatistics(RMainWindowServices* mainWindow, RCollection* collection, RDataWindow* window, int windowId)
        : RScriptedDialog(mainWindow), collection(collection), window(window), windowId(windowId)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgStatistics"); }

    RCollection* collection;
    RDataWindow* window;
    int windowId;
};
