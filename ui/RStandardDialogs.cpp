#include "ui/RStandardDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QRegularExpression>

void messageBox(RMainWindowServices* parent, const QString& title, const QString& text, const QString& informativeText,
                QMessageBox::Icon icon)
{
    messageBox(parent, title, text, informativeText, int(icon));
}

QMessageBox::StandardButton yesNoQuery(RMainWindowServices* parent, const QString& title, const QString& text,
                                       QMessageBox::StandardButton defaultAnswer, bool withCancel)
{
    return QMessageBox::StandardButton(yesNoQuery(parent, title, text, int(defaultAnswer), withCancel));
}

void messageBox(QWidget* parent, const QString& title, const QString& text, const QString& informativeText,
                QMessageBox::Icon icon)
{
    if (RMainWindowServices* window = RMainWindowServices::installed()) {
        messageBox(window, title, text, informativeText, int(icon));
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
    if (RMainWindowServices* window = RMainWindowServices::installed())
        return getFileNameDlg(window, caption, mode, filters, startDir, path, confirmOverwrite, presetFilter);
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
    if (RMainWindowServices* window = RMainWindowServices::installed())
        return getIntegerDlg(window, title, label, value, min, max, step, result);
    bool ok = false;
    const int chosen = QInputDialog::getInt(parent, title, label, value, min, max, step, &ok);
    if (ok && result)
        *result = chosen;
    return ok;
}

static_assert(int(QMessageBox::Yes) == RMainWindowServices::Yes && int(QMessageBox::No) == RMainWindowServices::No
                  && int(QMessageBox::Cancel) == RMainWindowServices::Cancel,
              "the window's answers are the standard button codes");
static_assert(int(QMessageBox::Information) == RMainWindowServices::Information
                  && int(QMessageBox::Warning) == RMainWindowServices::Warning
                  && int(QMessageBox::Critical) == RMainWindowServices::Critical
                  && int(QMessageBox::Question) == RMainWindowServices::Question,
              "the window's icons are those of QMessageBox");
