#pragma once

#include "ui/RDialog.h"

class QELCollection;
class QLineEdit;

// The old collection password and the new one twice. The caller's two texts are written only when
// the dialog is accepted; the fields are emptied when it goes.
class DlgPassword : public RDialog
{
    Q_OBJECT
public:
    DlgPassword(QWidget* mainWindow, QString& oldPassword, QString& newPassword);
    ~DlgPassword() override;
    QString dialogName() const override { return QStringLiteral("DlgPassword"); }
    void accept() override;

public slots:
    // Accepts when the new password and its repetition are equal (in letter case too); otherwise
    // warns, empties the repetition and stays open.
    void checkNewPw();

private:
    QString& oldPassword;
    QString& newPassword;
    QLineEdit* leOldPsswd = nullptr;
    QLineEdit* leNewPsswd = nullptr;
    QLineEdit* leRepeatNewPsswd = nullptr;
};

// The "Change Password" command on the open collection: the dialog, then the change, then the
// success or failure box over the main window. The change needs this run to hold the collection
// read-write as its only user, checked again right before it. True when the password was changed.
bool changeCollectionPassword(RMainWindowServices* window, QELCollection* collection);
