#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>

// What to do with the duplicates found: view the list, inspect them one group after another (not
// offered for a null inspect).
class DlgDuplicateResults : public RScriptedDialog
{
public:
    DlgDuplicateResults(RMainWindowServices* parent, const QString& text, bool* viewList, bool* inspect)
        : RScriptedDialog(parent), text(text), viewList(viewList), inspect(inspect)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgDuplicateResults"); }

    QString text;
    bool* viewList;
    bool* inspect;
};
