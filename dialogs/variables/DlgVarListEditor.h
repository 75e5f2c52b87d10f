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
    // The collection's own variables: count stored data variables lead the list (-1 for a list of
    // meta variables), the entry currentIndex is selected first, context opens it from a context
    // menu and setEditable lets variables be added, deleted and moved.
    DlgVarListEditor(RMainWindowServices* parent, RCollection* collection, const QString& title, int* changeKind,
                     QELVarPtrList* vars, int count, bool context, int currentIndex, bool setEditable)
        : RScriptedDialog(parent), collection(collection), title(title), changeKind(changeKind), vars(vars),
          count(count), context(context), currentIndex(currentIndex), setEditable(setEditable)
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
    int flags = 0;
    int count = -1;
    bool context = false;
    int currentIndex = 0;
    bool setEditable = true;
    // Set by the answer.
    int change = 0;
};
