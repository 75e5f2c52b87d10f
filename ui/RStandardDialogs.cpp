#include "ui/RStandardDialogs.h"

#include "app/RDerivedVarServices.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QRegularExpression>

void messageBox(RDerivedVarServices* parent, const QString& title, const QString& text, const QString& informativeText,
                QMessageBox::Icon icon)
{
    if (parent && !parent->isBatchMode())
        parent->showMessageBox(title, text, informativeText, icon);
}

QStringList getOpenFileNamesDlg(RDerivedVarServices* parent, const QString& caption, const QString& startDir,
                                const QString& filters, const QString& presetFilter, const QList<QUrl>& places)
{
    if (!parent || parent->isBatchMode())
        return QStringList();
    return parent->getOpenFileNames(caption, startDir, filters, presetFilter, places);
}

QMessageBox::StandardButton yesNoQuery(RDerivedVarServices* parent, const QString& title, const QString& text,
                                       QMessageBox::StandardButton defaultAnswer, bool withCancel)
{
    if (!parent || parent->isBatchMode())
        return defaultAnswer;
    return parent->yesNoQuery(title, text, defaultAnswer, withCancel);
}

void messageBox(QWidget* parent, const QString& title, const QString& text, const QString& informativeText,
                QMessageBox::Icon icon)
{
    if (RDerivedVarServices* window = RDerivedVarServices::installed()) {
        messageBox(window, title, text, informativeText, icon);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setInformativeText(informativeText);
    box.exec();
}

bool getFileNameDlg(const QString& caption, int mode, const QString& filters, QWidget* parent,
                    const QString& startDir, QString& path, bool confirmOverwrite, const QString& presetFilter,
                    QList<QUrl>* places)
{
    if (RDerivedVarServices* window = RDerivedVarServices::installed()) {
        if (window->isBatchMode())
            return false;
        return window->getFileNameDlg(caption, mode, filters, startDir, path, confirmOverwrite, presetFilter);
    }
    QFileDialog dialog(parent, caption, startDir.isEmpty() ? path : startDir, filters);
    if (places)
        dialog.setSidebarUrls(*places);
    if (!presetFilter.isEmpty())
        dialog.selectNameFilter(presetFilter);
    if (mode == 3) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!confirmOverwrite)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!path.isEmpty())
            dialog.selectFile(path);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().first();
    if (mode == 3 && QFileInfo(path).suffix().isEmpty()) {
        // "Name (*.ext)": the chosen filter's first extension.
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("\\*(\\.[^ )]+)")).match(dialog.selectedNameFilter());
        if (m.hasMatch())
            path += m.captured(1);
    }
    return true;
}

bool getIntegerDlg(QWidget* parent, const QString& title, const QString& label, int value, int min, int max,
                   int step, int* result)
{
    if (RDerivedVarServices* window = RDerivedVarServices::installed()) {
        if (window->isBatchMode())
            return false;
        return window->getInteger(title, label, value, min, max, step, result);
    }
    bool ok = false;
    const int chosen = QInputDialog::getInt(parent, title, label, value, min, max, step, &ok);
    if (ok && result)
        *result = chosen;
    return ok;
}
