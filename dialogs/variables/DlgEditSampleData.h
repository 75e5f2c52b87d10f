#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;
class RStation;
class RView;

// Edits the current sample's values of the station, a copy the caller writes back.
class DlgEditSampleData : public RScriptedDialog
{
public:
    DlgEditSampleData(RMainWindowServices* parent, RStation* station, RCollection* collection, RView* view)
        : RScriptedDialog(parent), station(station), collection(collection), view(view)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgEditSampleData"); }

    RStation* station;
    RCollection* collection;
    RView* view;
};
