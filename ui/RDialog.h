#pragma once

#include "ui/RScriptedDialog.h"

#include <QDialog>
#include <QStringList>

class QListWidget;

// Base of the program's modal dialogs: a real dialog, answered through the installed window
// instead of being shown when there is one (tests, batch runs). Callers make it on the stack
// or delete it after it closes.
class RDialog : public QDialog, public RScriptedDialog
{
public:
    explicit RDialog(QWidget* parent);

    // QDialog::Accepted or QDialog::Rejected; never accepted in batch mode.
    int exec() override;

protected:
    // The form of a choice among items: the list, the first item current, above OK and Cancel.
    QListWidget* addChoiceList(const QStringList& items);
};
