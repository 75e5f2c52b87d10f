#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;
class RView;

// Edits the isosurface variables of the view.
class DlgIsoVar : public RScriptedDialog
{
public:
    DlgIsoVar(RMainWindowServices* parent, RCollection* collection, RView* view)
        : RScriptedDialog(parent), collection(collection), view(view)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgIsoVar"); }

    RCollection* collection;
    RView* view;
};
