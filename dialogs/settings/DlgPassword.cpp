/*
 * Asks for the old and new password of a collection and carries out the change.
 * changeCollectionPassword() owns the two texts and lends them to the dialog by reference; OK runs
 * checkNewPw(), which calls accept() to fill them once the new password and its repetition agree.
 * The dialog is destroyed before the collection is changed, and both texts are overwritten on the
 * cancelled path as well as after an attempt. The old password is not judged in the dialog but
 * handed to the collection with the new one.
 */
#include "dialogs/settings/DlgPassword.h"

#include "collection/QELCollection.h"
#include "ui/RStandardDialogs.h"
#include "util/host/RMainWindowServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString dialogTitle = QStringLiteral("Change Collection Password");
const int fieldWidth = 240;

// Builds one label and masked edit in the given grid row and returns the edit, which the dialog
// then owns through Qt's parent link.
QLineEdit* addPasswordRow(QDialog* dialog, QGridLayout* grid, int row, const char* labelName, const char* editName,
                          const QString& text)
{
    auto* label = new QLabel(text, dialog);
    label->setObjectName(QLatin1String(labelName));
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QLatin1String(editName));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(fieldWidth);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Overwrites the characters where they lie before the text is let go; a copy shared with another
// text is detached first and only that copy is overwritten.
void wipe(QString& text)
{
    // fill() without a size keeps the length, so each character is replaced; clear() must come
    // second, since it lets go of the storage.
    text.fill(QChar(0));
    text.clear();
}

} // namespace

DlgPassword::DlgPassword(QWidget* mainWindow, QString& oldPassword, QString& newPassword)
    : RDialog(mainWindow), oldPassword(oldPassword), newPassword(newPassword)
{
    setWindowTitle(dialogTitle);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    leOldPsswd = addPasswordRow(this, grid, 0, "tlOldPsswd", "leOldPsswd", QStringLiteral("Old Password:"));
    leNewPsswd = addPasswordRow(this, grid, 1, "tlNewPsswd", "leNewPsswd", QStringLiteral("New Password:"));
    leRepeatNewPsswd =
        addPasswordRow(this, grid, 2, "tlRepeatNewPsswd", "leRepeatNewPsswd", QStringLiteral("New Password (repeated):"));
    auto* note = new QLabel(QStringLiteral("<html><head/><body><p>For a previously unprotected collection leave 'Old "
                                           "Password' empty. To remove password protection enter an empty new "
                                           "password.</p></body></html>"),
                            this);
    note->setObjectName(QStringLiteral("label"));
    note->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("pbOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("pbCancel"));
    cancel->setAutoDefault(false);
    // OK goes to the comparison and not straight to accept(), which would take over a mistyped new
    // password.
    connect(ok, &QPushButton::clicked, this, &DlgPassword::checkNewPw);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
    leOldPsswd->setFocus(Qt::OtherFocusReason);
}

DlgPassword::~DlgPassword()
{
    // The child edits still exist here, as Qt deletes the children later, in the base class
    // destructor.
    for (QLineEdit* edit : {leOldPsswd, leNewPsswd, leRepeatNewPsswd})
        edit->clear();
}

void DlgPassword::checkNewPw()
{
    // Two empty fields are equal too, which is how the empty new password for removing the
    // protection gets through.
    if (leNewPsswd->text() == leRepeatNewPsswd->text()) {
        accept();
        return;
    }
    messageBox(this, dialogTitle, QStringLiteral("New password and repeated password are not the same."), QString(),
               QMessageBox::Warning);
    leRepeatNewPsswd->clear();
    leRepeatNewPsswd->setFocus(Qt::OtherFocusReason);
}

void DlgPassword::accept()
{
    oldPassword = leOldPsswd->text();
    newPassword = leNewPsswd->text();
    QDialog::accept();
}

bool changeCollectionPassword(RMainWindowServices* window, QELCollection* collection)
{
    if (!collection)
        return false;
    QString oldPassword;
    QString newPassword;
    bool accepted = false;
    {
        // The inner block ends the dialog's life, and so empties its fields, before the change is
        // tried and the result box opens.
        DlgPassword dialog(window ? window->mainWidget() : nullptr, oldPassword, newPassword);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted) {
        wipe(oldPassword);
        wipe(newPassword);
        return false;
    }
    // Another run may have opened the collection since the command was enabled.
    const bool changed = collection->isOpen() && collection->accessMode() == QEL::ReadWrite
        && collection->userCount() == 1 && collection->changePassword(oldPassword, newPassword);
    wipe(oldPassword);
    wipe(newPassword);
    // The failure text covers two cases: a check that stopped the call, for example userCount() at
    // 2, and changePassword() itself returning false.
    messageBox(window, dialogTitle,
               changed ? QStringLiteral("Success: Collection password was changed.")
                       : QStringLiteral("Failure: Collection password was not changed."),
               QString(), changed ? QMessageBox::Information : QMessageBox::Warning);
    return changed;
}
