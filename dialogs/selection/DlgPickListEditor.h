#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;

// Edits the current view's pick list of the collection's stations.
class DlgPickListEditor : public RScriptedDialog
{
public:
    DlgPickListEditor(RMainWindowServices* parent, RCollection* collection)
        : RScriptedDialog(parent), collection(collection)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgPickListEditor"); }

    RCollection* collection;
};
