#pragma once

#include "ui/RScriptedDialog.h"

class RView;

// Edits the axis ranges of the view's window windowId; with synchronize the new ranges go to the
// other data windows of the same variables too.
class DlgAxisRanges : public RScriptedDialog
{
public:
    DlgAxisRanges(RMainWindowServices* parent, RView* view, int windowId, bool synchronize)
        : RScriptedDialog(parent), view(view), windowId(windowId), synchronize(synchronize)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgAxisRanges"); }

    RView* view;
    int windowId;
    bool synchronize;
};
