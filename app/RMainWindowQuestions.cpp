// The window's boxes, questions and dialogs. Every question of the shell goes through one
// virtual member here, so that a test window answers it.

#include "app/RMainWindow.h"

#include "ui/DlgConfirmation.h"
#include "ui/DlgMsgBoxWithDetails.h"
#include "ui/DlgSelectItem.h"
#include "ui/DlgSelectItems.h"
#include "ui/RPointGetter.h"
#include "ui/RScriptedDialog.h"
#include "ui/RStandardDialogs.h"
#include "ui/RZoomer.h"
#include "ui/TextQuery.h"
#include "ui/ValueEntry.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <cstdio>

bool RMainWindow::isHeadless()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

void RMainWindow::errorMessage(const QString& text)
{
    showMessageBox(applicationName, text, QString(), Critical);
}

void RMainWindow::showMessageBox(const QString& title, const QString& text, const QString& informativeText, int icon)
{
    ::messageBox(static_cast<QWidget*>(this), title, text, informativeText, QMessageBox::Icon(icon));
}

int RMainWindow::yesNoQuery(const QString& title, const QString& text, bool* keepAsking, int defaultAnswer,
                            bool withCancel)
{
    // Nobody answers during a batch run or offscreen; the keep-asking flag stays as it is.
    if (isBatchMode() || isHeadless())
        return defaultAnswer;
    return ::yesNoQuery(static_cast<QWidget*>(this), title, text, keepAsking, withCancel);
}

int RMainWindow::confirmation(const QString& title, const QString& text)
{
    int answer = DlgConfirmation::Closed;
    DlgConfirmation question(this, title, text, &answer);
    return question.exec() == QDialog::Accepted ? answer : int(DlgConfirmation::Closed);
}

bool RMainWindow::messageBoxWithDetails(const QString& title, const QString& text, const QString& detailsFilePath,
                                        bool withUndo)
{
    return DlgMsgBoxWithDetails(this, title, text, detailsFilePath, withUndo).exec() == QDialog::Accepted;
}

bool RMainWindow::getText(const QString& title, const QString& label, QString* text)
{
    return getText(title, label, text, EchoNormal);
}

bool RMainWindow::getText(const QString& title, const QString& label, QString* text, int echoMode)
{
    if (!text)
        return false;
    TextQuery query(title, label, *text);
    query.setEchoMode(echoMode);
    if (query.exec() != QDialog::Accepted)
        return false;
    *text = query.text();
    return true;
}

bool RMainWindow::getInteger(const QString& title, const QString& label, int value, int min, int max, int step,
                             int* result)
{
    if (!result)
        return false;
    QInputDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(min, max);
    dialog.setIntStep(step);
    dialog.setIntValue(value);
    if (runStandardDialog(dialog) != QDialog::Accepted)
        return false;
    *result = dialog.intValue();
    return true;
}

bool RMainWindow::getDouble(const QString& title, const QString& label, double value, double min, double max,
                            int decimals, double* result)
{
    if (isBatchMode() || !result)
        return false;
    QInputDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleRange(min, max);
    dialog.setDoubleDecimals(decimals);
    dialog.setDoubleValue(value);
    if (runStandardDialog(dialog) != QDialog::Accepted)
        return false;
    *result = dialog.doubleValue();
    return true;
}

bool RMainWindow::getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                                 QString& path, bool overwriteQuestion, const QString& presetFilter)
{
    // A batch run has nobody to answer a file dialog.
    if (isBatchMode())
        return false;
    QList<QUrl> places = sideBarUrlList();
    return ::getFileNameDlg(caption, mode, filters, this, startDir, path, overwriteQuestion, presetFilter, &places);
}

QStringList RMainWindow::getOpenFileNames(const QString& caption, const QString& startDir, const QString& filters,
                                          const QString& presetFilter, const QList<QUrl>& places)
{
    QList<QUrl> sideBar = places;
    return ::getOpenFileNamesDlg(this, caption, startDir, filters, presetFilter, &sideBar);
}

bool RMainWindow::confirmFileOverWrite(const QString& path)
{
    return ::confirmFileOverWrite(this, path);
}

bool RMainWindow::selectItem(const QString& title, const QString& label, const QList<QString>& items, int* index,
                             int width, int height)
{
    return selectItemDlg(this, title, label, items, index, width, height);
}

bool RMainWindow::selectItems(const QString& title, const QStringList& items, const QList<int>& ids,
                              QList<int>* chosenIds, int mode)
{
    return selectItemsDlg(this, title, items, ids, chosenIds, mode);
}

int RMainWindow::selectConversion(const QString& label, const QString& targetLabel, const QList<CNVINFO>* list,
                                  int preset)
{
    return ::selectConversion(this, label, targetLabel, list, preset);
}

QObject* RMainWindow::startPointGetter(const CanvasTool& tool, double* x, double* y, int maxPoints, const QRect& area,
                                       bool closed, int color, int alpha, const PointsDone& done)
{
    return RPointGetter::start(tool, x, y, maxPoints, area, closed, color, alpha, done);
}

QObject* RMainWindow::startZoomer(const CanvasTool& tool, double x1, double y1, double x2, double y2,
                                  const RectDone& done)
{
    return RZoomerNormal::start(tool, x1, y1, x2, y2, done);
}

bool RMainWindow::answerDialog(RScriptedDialog& dialog)
{
    // Nobody could answer a dialog shown offscreen.
    if (isHeadless())
        return false;
    return RMainWindowServices::answerDialog(dialog);
}

int RMainWindow::runStandardDialog(QDialog& dialog)
{
    if (!isHeadless())
        return RMainWindowServices::runStandardDialog(dialog);
    // Offscreen a box is written to standard error; every dialog counts as cancelled.
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        QString text = box->windowTitle().isEmpty() ? box->text() : box->windowTitle() + QStringLiteral(": ") + box->text();
        if (!box->informativeText().isEmpty())
            text += QLatin1Char('\n') + box->informativeText();
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
    dialog.setResult(QDialog::Rejected);
    return QDialog::Rejected;
}

// identifyVariable lives beside its dialog, in dialogs/variables/RMainWindowIdentifyVar.cpp.

bool RMainWindow::getReferenceValue(RefVar which, const QString& title, double* value)
{
    if (!value)
        return false;
    QString text = QString::number(*value, 'g', QLocale::FloatingPointShortest);
    if (!getText(title, RDrvdVariable::refQueryStr.value(int(which)), &text))
        return false;
    bool ok = false;
    const double answer = text.toDouble(&ok);
    *value = ok ? answer : 0.0;
    return ok;
}
