#pragma once

#include "ui/RScriptedDialog.h"

class RView;

// Lists, edits and orders the graphics objects of the view's window windowId.
class DlgGObjectManager : public RScriptedDialog
{
public:
    DlgGObjectManager(RMainWindowServices* parent, RView* view, int windowId)
        : RScriptedDialog(parent), view(view), windowId(windowId)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgGObjectManager"); }

    RView* view;
    int windowId;
};
