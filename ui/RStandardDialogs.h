#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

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
