#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>

class RCollection;

// Which data variable of the collection plays the role of the label. On entry *id holds the id
// to preselect; the answer leaves the chosen id there when accepted, -1 when cancelled and -2
// when the collection has no such variable (both rejected).
class DlgIdentifyVar : public RScriptedDialog
{
public:
    DlgIdentifyVar(RMainWindowServices* parent, RCollection* collection, const QString& title, const QString& label,
                   int* id)
        : RScriptedDialog(parent), collection(collection), title(title), label(label), id(id)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgIdentifyVar"); }
    // Runs the dialog: accepted only with a variable id; otherwise *id ends as -1, or -2 when
    // the answer said not available. Hides the base's run, which knows no result codes.
    int exec()
    {
        const int accepted = RScriptedDialog::exec();
        if (!id)
            return accepted;
        if (accepted && *id >= 0)
            return 1;
        if (*id != -2)
            *id = -1;
        return 0;
    }

    RCollection* collection;
    QString title;
    QString label;
    int* id;
};
