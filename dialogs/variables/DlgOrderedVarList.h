#pragma once

#include "ui/RScriptedDialog.h"

#include <QList>

class RCollection;

// Orders the data variables as lists show them: *order holds their ids, edited in place when the
// dialog is accepted; currentId is the variable selected first.
class DlgOrderedVarList : public RScriptedDialog
{
public:
    DlgOrderedVarList(RMainWindowServices* parent, RCollection* collection, QList<int>* order, int currentId)
        : RScriptedDialog(parent), collection(collection), order(order), currentId(currentId)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgOrderedVarList"); }

    RCollection* collection;
    QList<int>* order;
    int currentId;
};
