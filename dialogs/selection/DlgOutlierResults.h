#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>

// What to do with the outliers found: view the list, or edit them one after another when editable.
class DlgOutlierResults : public RScriptedDialog
{
public:
    DlgOutlierResults(RMainWindowServices* parent, const QString& text, bool* viewList, bool* edit, bool editable)
        : RScriptedDialog(parent), text(text), viewList(viewList), edit(edit), editable(editable)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgOutlierResults"); }

    QString text;
    bool* viewList;
    bool* edit;
    bool editable;
};
