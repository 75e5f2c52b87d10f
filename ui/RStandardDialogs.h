#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;
class RDerivedVarServices;

// A modal box with an OK button; nothing is shown without a window or in batch mode.
void messageBox(RDerivedVarServices* parent, const QString& title, const QString& text, const QString& informativeText,
                QMessageBox::Icon icon);
// Several existing files; empty when cancelled, without a window or in batch mode.
QStringList getOpenFileNamesDlg(RDerivedVarServices* parent, const QString& caption, const QString& startDir,
                                const QString& filters, const QString& presetFilter, const QList<QUrl>& places);
// The window's question; the default answer without a window or in batch mode.
QMessageBox::StandardButton yesNoQuery(RDerivedVarServices* parent, const QString& title, const QString& text,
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
