// The main window's runs of the scan dialogs and its decisions during duplicate and outlier
// processing, beside the dialogs they run: the dialogs build on the main window, not the other
// way round.

#include "app/RMainWindow.h"

#include "dialogs/selection/DlgDuplicateAction.h"
#include "dialogs/selection/DlgDuplicateResults.h"
#include "dialogs/selection/DlgDuplicateTol.h"
#include "dialogs/selection/DlgOutlierAction.h"
#include "dialogs/selection/DlgOutlierResults.h"
#include "dialogs/selection/DlgOutlierScanPrms.h"
#include "dialogs/selection/DlgStatNameSelect.h"
#include "dialogs/selection/DlgStatNumberSelect.h"
#include "views/RView.h"

#include <QLocale>

#include <algorithm>

namespace {

// Apply to All takes effect only once confirmed; No asks about the same item again.
bool confirmApplyToAll(RMainWindow& window, const QString& what)
{
    // The word passed in completes the question, for example "Really want to modify all remaining
    // groups?". Anything but Yes counts as a refusal.
    return window.yesNoQuery(QStringLiteral("Confirm Batch Edit Request"),
                             QStringLiteral("Really want to modify all remaining %1?").arg(what), nullptr,
                             RMainWindowServices::No, false)
        == RMainWindowServices::Yes;
}

} // namespace

// Runs the dialog modally on the stack and hands it the caller's pointers for its results. True
// means it was accepted, since QDialog::Accepted is 1; the other plain runs below follow the same
// pattern.
bool RMainWindow::duplicateTolDlg(RCollection* collection, QList<int>* compareIds, QList<int>* outputIds,
                                  double* longitude, double* latitude, double* hours)
{
    DlgDuplicateTol dialog(this, collection, compareIds, outputIds, longitude, latitude, hours);
    return dialog.exec() == 1;
}

bool RMainWindow::duplicateResultsDlg(const QString& text, bool* viewList, bool* inspect)
{
    DlgDuplicateResults dialog(this, text, viewList, inspect);
    return dialog.exec() == 1;
}

bool RMainWindow::outlierScanPrmsDlg(RCollection* collection, int id, int* variable, int* mode, double* p1, double* p2,
                                     double* p3, double* p4)
{
    DlgOutlierScanPrms dialog(this, collection, id, variable, mode, p1, p2, p3, p4);
    return dialog.exec() == 1;
}

bool RMainWindow::outlierResultsDlg(const QString& text, bool* viewList, bool* edit, bool editable)
{
    DlgOutlierResults dialog(this, text, viewList, edit, editable);
    return dialog.exec() == 1;
}

bool RMainWindow::statNumberSelectDlg(RCollection* collection, RStationFilter* filter, int* id, bool byAccessionNumber)
{
    DlgStatNumberSelect dialog(this, collection, filter, id, byAccessionNumber);
    return dialog.exec() == 1;
}

bool RMainWindow::statNameSelectDlg(RCollection* collection, RMapWindow* mapWindow, RStationFilter* filter, int* id)
{
    DlgStatNameSelect dialog(this, collection, mapWindow, filter, id);
    return dialog.exec() == 1;
}

// Asks what to do with a group of duplicates until the answer stands or the dialog is cancelled.
// The arguments serve as both presets and results. A choice whose Apply to All was declined is
// already stored in them and presets the next round, so a caller should use them only when true is
// returned.
bool RMainWindow::processDupsAction(int group, int stationCount, QEL::ProcessDupsAction& action,
                                    QEL::ProcessActionApplyTo& applyTo, unsigned int& stationNo)
{
    const QString text = QStringLiteral("Group: %1  Station(s) = %2").arg(group).arg(stationCount);
    for (;;) {
        // The dialog works on plain ints, so the enums and the unsigned number are copied out here
        // and converted back after acceptance.
        int act = int(action);
        int number = int(stationNo);
        int scope = int(applyTo);
        int x = dupsDialogPos.x();
        int y = dupsDialogPos.y();
        DlgDuplicateAction dialog(this, stationCount, &act, &number, &scope, &x, &y, text);
        if (dialog.exec() != 1)
            return false;
        // The position is kept in the main window, so the next group's dialog opens where this one
        // was left. A cancelled dialog does not change it.
        dupsDialogPos = QPoint(x, y);
        action = QEL::ProcessDupsAction(act);
        // A negative number is raised to 0 first, because converting -1 to unsigned would give a
        // huge station number.
        stationNo = unsigned(std::max(number, 0));
        applyTo = QEL::ProcessActionApplyTo(scope);
        // The confirmation is asked only for ApplyAll; other scopes return at once. Declining it
        // goes round the loop with a new dialog.
        if (applyTo != QEL::ApplyAll || confirmApplyToAll(*this, QStringLiteral("groups")))
            return true;
    }
}

// The counterpart of processDupsAction for a single outlier value, with the same loop and the same
// rule that the results count only when true is returned.
bool RMainWindow::processOutlsAction(int stationId, int sampleIndex, double value, char valueFlag,
                                     const QString& identifier, const QELQualityFlagSet* flags,
                                     QEL::ProcessOutlsAction& action, QEL::ProcessActionApplyTo& applyTo, char& flag)
{
    // Makes the station and sample current in the view before the question, so that the user sees
    // the value in its surroundings. This happens once, not at each repeat of the dialog.
    if (RView* view = currentView())
        view->currentChanged(stationId, sampleIndex, true);
    // Samples are counted from 1 for the user.
    const QString text = QStringLiteral("Station=%1  Sample=%2  Value=%3  QF=%4")
                             .arg(identifier)
                             .arg(sampleIndex + 1)
                             .arg(QString::number(value, 'g', QLocale::FloatingPointShortest))
                             .arg(QChar::fromLatin1(valueFlag));
    for (;;) {
        int act = int(action);
        // The quality flag is a character but travels through the dialog as an int, and is
        // narrowed back to char after acceptance.
        int chosen = int(flag);
        int scope = int(applyTo);
        int x = outlsDialogPos.x();
        int y = outlsDialogPos.y();
        DlgOutlierAction dialog(this, flags, &act, &chosen, &scope, &x, &y, text);
        if (dialog.exec() != 1)
            return false;
        // Outliers have a position of their own, separate from that of the duplicates dialog.
        outlsDialogPos = QPoint(x, y);
        action = QEL::ProcessOutlsAction(act);
        flag = char(chosen);
        applyTo = QEL::ProcessActionApplyTo(scope);
        if (applyTo != QEL::ApplyAll || confirmApplyToAll(*this, QStringLiteral("data")))
            return true;
    }
}
