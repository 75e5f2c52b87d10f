#pragma once

#include "util/host/RMainWindowServices.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// The main window's forms, asked of the window in the button and icon types of QMessageBox.
// A modal box with an OK button; nothing is shown without a window or in batch mode.
void messageBox(RMainWindowServices* parent, const QString& title, const QString& text, const QString& informativeText,
                QMessageBox::Icon icon);
// The window's question; the default answer without a window or in batch mode.
QMessageBox::StandardButton yesNoQuery(RMainWindowServices* parent, const QString& title, const QString& text,
                                       QMessageBox::StandardButton defaultAnswer, bool withCancel);

// The forms shown over a widget. The boxes and file dialogs are real Qt dialogs, run through the
// installed window when there is one (runStandardDialog), else modally; all cover a busy cursor
// with an arrow. Only the message box is shown in batch mode, and not over the main window: the
// others then give their cancelled or default answer at once.
// A modal box with one OK button; the informative text only when not empty.
void messageBox(QWidget* parent, const QString& title, const QString& text, const QString& informativeText,
                QMessageBox::Icon icon);
// Yes or No (and Cancel): 16384, 65536 or 4194304. The default answer, Cancel when offered, else
// No, is the default button and comes back unasked while *keepAsking is false; an answer other
// than Yes clears it. A null keepAsking always asks.
int yesNoQuery(QWidget* parent, const QString& title, const QString& text, bool* keepAsking, bool withCancel);
// True without a box when nothing exists at the path; else true only when the user agrees to
// replace it.
bool confirmFileOverWrite(QWidget* parent, const QString& path);
// 1 "Modify current instance", 2 "Modify all instances", 0 when cancelled.
int editOptionsQuery(QWidget* parent, const QString& title, const QString& label);
// One file: modes 0 and 1 open an existing file, 2 and 3 save; modes 1 and 3 preset the path's
// name. The chosen filter's extension is appended when the name has none of it; in save modes the
// overwrite question follows confirmOverwrite. True with the chosen path; a cancelled dialog
// leaves the path as it was. places, when given and not empty, make the side bar.
bool getFileNameDlg(const QString& caption, int mode, const QString& filters, QWidget* parent,
                    const QString& startDir, QString& path, bool confirmOverwrite, const QString& presetFilter,
                    QList<QUrl>* places);
// Existing files in the order the dialog gives them; empty when cancelled.
QStringList getOpenFileNamesDlg(QWidget* parent, const QString& caption, const QString& startDir,
                                const QString& filters, const QString& presetFilter, QList<QUrl>* places);
// A directory; empty when cancelled.
QString getDirNameDlg(QWidget* parent, const QString& caption, const QString& startDir, QList<QUrl>* places);
// An integer in min..max; false when cancelled.
bool getIntegerDlg(QWidget* parent, const QString& title, const QString& label, int value, int min, int max,
                   int step, int* result);
