#pragma once

#include <QString>

class RMainWindowServices;

// The least form of a modal dialog: the window's question interface answers it and sets its
// results. Nothing is accepted without a window or in batch mode.
class RScriptedDialog
{
public:
    explicit RScriptedDialog(RMainWindowServices* parent) : parentWindow(parent) { }
    virtual ~RScriptedDialog() = default;
    RScriptedDialog(const RScriptedDialog&) = delete;
    RScriptedDialog& operator=(const RScriptedDialog&) = delete;

    // The class name, by which the window tells the dialogs apart.
    virtual QString dialogName() const = 0;
    // 1 when accepted, 0 when rejected.
    int exec();

protected:
    RMainWindowServices* parentWindow;
};
