#pragma once

#include <QString>

class QDialog;
class RMainWindowServices;

// A modal dialog as the window's question interface sees it: the window answers it and sets its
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
    // The built form that an answer sets and ends by its buttons; null for a least form without
    // widgets, which only the window's own answer can accept.
    virtual QDialog* form() { return nullptr; }
    // 1 when accepted, 0 when rejected.
    int exec();

protected:
    RMainWindowServices* parentWindow;
};
