// The main window's way into the macro editor, beside the dialog it runs: the dialogs build on
// the main window, not the other way round.

#include "app/RMainWindow.h"

#include "dialogs/variables/DlgMacroEditor.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

void RMainWindow::openMacroEditor()
{
    if (isBatchMode())
        return;
    QMessageBox question(QMessageBox::Question, QStringLiteral("Macro Editor"), QString(), QMessageBox::NoButton, this);
    QPushButton* create = question.addButton(QStringLiteral("Create new macro"), QMessageBox::AcceptRole);
    QPushButton* edit = question.addButton(QStringLiteral("Edit existing macro"), QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    question.setDefaultButton(create);
    question.setEscapeButton(cancel);
    runStandardDialog(question);
    const QString macrosDir = userDirectory() + QStringLiteral("macros/");
    // An installation without macros leaves no folder to copy them into; the file dialog opens
    // there all the same.
    QDir().mkpath(macrosDir);
    QString path;
    bool isNew = true;
    if (question.clickedButton() == create) {
        path = macrosDir + QStringLiteral("NewMacro.mac");
    } else if (question.clickedButton() == edit) {
        path = macrosDir;
        if (!getFileNameDlg(QStringLiteral("Select QEL macro ..."), 0, QStringLiteral("QEL Macro Files (*.mac)"),
                            macrosDir, path, false, QString()))
            return;
        isNew = false;
    } else {
        return;
    }
    DlgMacroEditor editor(this, path, isNew);
    editor.exec();
}
