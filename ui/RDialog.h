#pragma once

#include "ui/RScriptedDialog.h"

#include <QDialog>

// Base of the program's modal dialogs: a real dialog, answered through the installed window
// instead of being shown when there is one (tests, batch runs). Callers make it on the stack
// or delete it after it closes.
class RDialog : public QDialog, public RScriptedDialog
{
public:
    explicit RDialog(QWidget* parent);

    // QDialog::Accepted or QDialog::Rejected; never accepted in batch mode.
    int exec() override;
};
