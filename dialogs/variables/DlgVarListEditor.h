#pragma once

#include "collection/QELVarPtrList.h"
#include "ui/RScriptedDialog.h"

#include <QString>

class RCollection;

// The ordered editor of a variable list, which it edits in place. When accepted *changeKind
// receives what the answer changed: 0 nothing, 1 only variable properties, 2 variables added,
// deleted or moved; a rejected editor writes nothing.
class DlgVarListEditor : public RScriptedDialog
{
public:
    // collection may be null (a list that belongs to no collection yet).
    DlgVarListEditor(RMainWindowServices* parent, RCollection* collection, const QString& title, int* changeKind,
                     QELVarPtrList* vars, int flags = 0)
        : RScriptedDialog(parent), collection(collection), title(title), changeKind(changeKind), vars(vars),
          flags(flags)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgVarListEditor"); }
    // Hides the base's run, which knows no change kinds.
    int exec()
    {
        const int accepted = RScriptedDialog::exec();
        if (accepted && changeKind)
            *changeKind = change;
        return accepted;
    }

    RCollection* collection;
    QString title;
    int* changeKind;
    QELVarPtrList* vars;
    int flags;
    // Set by the answer.
    int change = 0;
};
