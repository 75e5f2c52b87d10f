/*
 * Builds message boxes, questions and file, directory and choice dialogs on the stack, runs them
 * and reads the answer back out of the dialog object. They all pass through run(), which fits the
 * title and then hands the dialog to the installed window or executes it modally. Batch mode is
 * checked before a question or file dialog is built, so its fixed answer needs no widget. The two
 * forms that take an RMainWindowServices only convert between Qt enums and int codes, and the
 * assertions at the end keep those codes equal. Nothing is remembered between calls: the installed
 * window is looked up anew each time.
 */
#include "ui/RStandardDialogs.h"

#include "ui/TitleFit.h"
#include "util/FilePaths.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>

namespace {

// Covers a busy cursor, so that the user answers with a normal pointer.
class ArrowCursor
{
public:
    // Qt keeps override cursors on a stack, so each push needs exactly one restore; the destructor
    // gives it on every return path.
    ArrowCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore twice and pop the busy cursor of the code outside.
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
};

// No installed window counts as interactive.
bool inBatchMode()
{
    RMainWindowServices* window = RMainWindowServices::installed();
    return window && window->isBatchMode();
}

// Call it after texts and buttons are set, since the title fitting works on the finished box.
// Input and file dialogs compare the result with QDialog::Accepted; the boxes ignore it and read
// clickedButton(), so whoever answers a box must leave a clicked button in it.
int run(QDialog& dialog)
{
    if (auto* box = qobject_cast<QMessageBox*>(&dialog))
        fitTitle(*box);
    else
        widenToTitle(dialog);
    if (RMainWindowServices* window = RMainWindowServices::installed())
        return window->runStandardDialog(dialog);
    return dialog.exec();
}

void setPlaces(QFileDialog& dialog, const QList<QUrl>* places)
{
    // An empty list passed on would empty the side bar; skipping the call keeps Qt's own entries.
    if (places && !places->isEmpty())
        dialog.setSidebarUrls(*places);
}

} // namespace

void messageBox(RMainWindowServices* parent, const QString& title, const QString& text, const QString& informativeText,
                QMessageBox::Icon icon)
{
    // The cast to int selects the other overload; with the enum itself this function would call
    // itself without end.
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
    RMainWindowServices* window = RMainWindowServices::installed();
    // Only a box over the main widget is noted instead of shown in batch mode; one with a null or
    // another parent still goes on to run().
    if (parent && window && parent == window->mainWidget() && window->isBatchMode()) {
        window->noteUnshownBox(title, text, informativeText, int(icon));
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    if (!informativeText.isEmpty())
        box.setInformativeText(informativeText);
    ArrowCursor arrow;
    run(box);
}

int yesNoQuery(QWidget* parent, const QString& title, const QString& text, bool* keepAsking, bool withCancel)
{
    const QMessageBox::StandardButton defaultAnswer = withCancel ? QMessageBox::Cancel : QMessageBox::No;
    // Returns before the flag is touched, so a batch run leaves *keepAsking as it was.
    if ((keepAsking && !*keepAsking) || inBatchMode())
        return defaultAnswer;
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setDefaultButton(defaultAnswer);
    // Starts as the default, so a box that ends with no standard button clicked still gives a
    // definite answer.
    int answer = defaultAnswer;
    {
        ArrowCursor arrow;
        run(box);
        // A box closed without a button counts as its escape answer.
        const QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
        if (chosen != QMessageBox::NoButton)
            answer = chosen;
    }
    // With Cancel offered, a No returns 65536 now and clears the flag; the next call with that
    // flag then returns Cancel, 4194304, not the earlier No.
    if (keepAsking && answer != QMessageBox::Yes)
        *keepAsking = false;
    return answer;
}

bool confirmFileOverWrite(QWidget* parent, const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    // Unattended, nothing is replaced.
    if (inBatchMode())
        return false;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Confirm Overwrite"),
                    QStringLiteral("File ") + shortPath(path, 90, true)
                        + QStringLiteral(" already exists!\n\nDo you want to replace it?"),
                    QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Escape and the title bar's close button count as Cancel; No and Cancel both give false
    // below.
    box.setEscapeButton(cancel);
    run(box);
    return box.clickedButton() == yes;
}

int editOptionsQuery(QWidget* parent, const QString& title, const QString& label)
{
    if (inBatchMode())
        return 0;
    const QStringList items = {QStringLiteral("Modify current instance"), QStringLiteral("Modify all instances")};
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    dialog.setTextValue(items.first());
    if (run(dialog) != QDialog::Accepted)
        return 0;
    // The list is not editable, so the text is one of the two items and anything but the first
    // means all instances.
    return dialog.textValue() == items.first() ? 1 : 2;
}

bool getFileNameDlg(const QString& caption, int mode, const QString& filters, QWidget* parent,
                    const QString& startDir, QString& path, bool confirmOverwrite, const QString& presetFilter,
                    QList<QUrl>* places)
{
    if (inBatchMode())
        return false;
    ArrowCursor arrow;
    QString dir = startDir;
    QString name = path;
    // With no start directory the path supplies it: for "/data/a.txt" with "/data" existing, the
    // dialog opens in "/data" with "a.txt" as the name. A given startDir leaves the path whole as
    // the name.
    if (dir.isEmpty()) {
        QString pathDir;
        QString fileName;
        decomposePath(path, pathDir, fileName);
        if (!pathDir.isEmpty() && QFileInfo(pathDir).isDir()) {
            dir = pathDir;
            name = fileName;
        } else {
            // The dialog's default directory then.
            dir.clear();
            name = QDir::toNativeSeparators(path);
        }
    }
    if (mode == 0 || mode == 2)
        name.clear();
    QFileDialog dialog(parent, caption, dir, filters);
    // Side bar entries apply only to Qt's own dialog, so this has to precede setPlaces.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool saving = mode == 2 || mode == 3;
    if (saving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite question is ours, asked after the extension is appended.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!presetFilter.isEmpty())
        dialog.selectNameFilter(presetFilter);
    if (!name.isEmpty())
        dialog.selectFile(name);
    setPlaces(dialog, places);
    if (run(dialog) != QDialog::Accepted)
        return false;
    // The caller's path changes from here on, so declining the overwrite question returns false
    // with the new choice in it.
    path = dialog.selectedFiles().value(0);
    if (path.isEmpty())
        return false;
    // A typed suffix of any offered format is the user's choice; only a name without one gets the filter's.
    // A file chosen to open that exists is that file, whatever its suffix.
    if (!hasOfferedSuffix(path, dialog.nameFilters()) && (saving || !QFileInfo::exists(path)))
        autoAppendExtension(path, dialog.selectedNameFilter());
    if (saving && confirmOverwrite)
        return confirmFileOverWrite(parent, path);
    return true;
}

QStringList getOpenFileNamesDlg(QWidget* parent, const QString& caption, const QString& startDir,
                                const QString& filters, const QString& presetFilter, QList<QUrl>* places)
{
    if (inBatchMode())
        return QStringList();
    ArrowCursor arrow;
    QFileDialog dialog(parent, caption, startDir, filters);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!presetFilter.isEmpty())
        dialog.selectNameFilter(presetFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    setPlaces(dialog, places);
    if (run(dialog) != QDialog::Accepted)
        return QStringList();
    return dialog.selectedFiles();
}

QString getDirNameDlg(QWidget* parent, const QString& caption, const QString& startDir, QList<QUrl>* places)
{
    if (inBatchMode())
        return QString();
    const QString dir = QDir::toNativeSeparators(startDir);
    ArrowCursor arrow;
    QFileDialog dialog(parent, caption, dir, QStringLiteral("All Files (*.*)"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    setPlaces(dialog, places);
    if (run(dialog) != QDialog::Accepted)
        return QString();
    // An empty selection gives an empty string, the same as a cancel.
    return dialog.selectedFiles().value(0);
}

bool getIntegerDlg(QWidget* parent, const QString& title, const QString& label, int value, int min, int max,
                   int step, int* result)
{
    // The pointer's type selects the window's overload, and the parent widget plays no part then.
    if (RMainWindowServices* window = RMainWindowServices::installed())
        return getIntegerDlg(window, title, label, value, min, max, step, result);
    bool ok = false;
    const int chosen = QInputDialog::getInt(parent, title, label, value, min, max, step, &ok);
    // A cancel leaves *result unchanged, and a null result is allowed.
    if (ok && result)
        *result = chosen;
    return ok;
}

// yesNoQuery casts its default answer to int and the reply back without a table, which holds only
// while these values agree.
static_assert(int(QMessageBox::Yes) == RMainWindowServices::Yes && int(QMessageBox::No) == RMainWindowServices::No
                  && int(QMessageBox::Cancel) == RMainWindowServices::Cancel,
              "the window's answers are the standard button codes");
// messageBox passes its icon on as a plain int, also to noteUnshownBox, so a differing value would
// silently turn one icon into another.
static_assert(int(QMessageBox::Information) == RMainWindowServices::Information
                  && int(QMessageBox::Warning) == RMainWindowServices::Warning
                  && int(QMessageBox::Critical) == RMainWindowServices::Critical
                  && int(QMessageBox::Question) == RMainWindowServices::Question,
              "the window's icons are those of QMessageBox");
