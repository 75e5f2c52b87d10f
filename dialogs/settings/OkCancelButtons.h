#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

// The OK (default) and Cancel buttons of an option dialog, named for the scripted answers; OK
// runs the dialog's own accept.
template <class Dialog>
QDialogButtonBox* okCancelButtons(Dialog* dialog, const char* okName, const char* cancelName)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QLatin1String(okName));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QLatin1String(cancelName));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &Dialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
