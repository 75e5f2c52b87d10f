#pragma once

#include "util/host/RMainWindowServices.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// The window's boxes and questions in the button and icon types of QMessageBox; the forms
// with plain codes and the file dialogs asked of a window are the window's own.
// A modal box with an OK button; nothing is shown without a window or in batch mode.
void messageBox(RMainWindowServices* parent, const QString& title, const QString& text, const QString& informativeText,
                QMessageBox::Icon icon);
// The window's question; the default answer without a window or in batch mode.
QMessageBox::StandardButton yesNoQuery(RMainWindowServices* parent, const QString& title, const QString& text,
                                       QMessageBox::StandardButton defaultAnswer, bool withCancel);

// The forms shown over a widget: answered through the installed window when there is one
// (nothing is shown, and nothing accepted, in batch mode), otherwise real Qt dialogs.
// A modal box with an OK button.
void messageBox(QWidget* parent, const QString& title, const QString& text, const QString& informativeText,
                QMessageBox::Icon icon);
// mode 0 opens an existing file, 3 saves under a preset name with the chosen filter's extension
// appended. True with the chosen path.
bool getFileNameDlg(const QString& caption, int mode, const QString& filters, QWidget* parent,
                    const QString& startDir, QString& path, bool confirmOverwrite, const QString& presetFilter,
                    QList<QUrl>* places);
// An integer in min..max; false when cancelled.
bool getIntegerDlg(QWidget* parent, const QString& title, const QString& label, int value, int min, int max,
                   int step, int* result);
