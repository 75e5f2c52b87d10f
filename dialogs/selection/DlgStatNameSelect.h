#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;
class RMapWindow;
class RStationFilter;

// Chooses a station of the filter by its name; *id receives it.
class DlgStatNameSelect : public RScriptedDialog
{
public:
    DlgStatNameSelect(RMainWindowServices* parent, RCollection* collection, RMapWindow* mapWindow,
                      RStationFilter* filter, int* id)
        : RScriptedDialog(parent), collection(collection), mapWindow(mapWindow), filter(filter), id(id)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgStatNameSelect"); }

    RCollection* collection;
    RMapWindow* mapWindow;
    RStationFilter* filter;
    int* id;
};
