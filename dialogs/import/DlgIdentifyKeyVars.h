#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;

// Associates the collection's variables with the key variables of the field. *changed receives
// whether an association changed when the dialog is accepted.
class DlgIdentifyKeyVars : public RScriptedDialog
{
public:
    DlgIdentifyKeyVars(RMainWindowServices* parent, RCollection* collection, bool* changed)
        : RScriptedDialog(parent), collection(collection), changed(changed)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgIdentifyKeyVars"); }

    RCollection* collection;
    bool* changed;
};
