// The one dispatcher of command ids: the id ranges first, then the table of single ids, then
// the epilogue of every single-id command.

#include "app/RMainWindow.h"

#include "app/RCanvas.h"
#include "manager/RCollectionManager.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>

void RMainWindow::processMenuAction()
{
    statusBar()->clearMessage();
    for (QLabel* pane : panes)
        pane->show();
    statusBar()->repaint();
    if (canvasPtr) {
        canvasPtr->trackingRestore = true;
        canvasPtr->setMouseTracking(true);
    }
    if (auto* a = qobject_cast<QAction*>(sender()))
        processMenuID(a->data().toInt());
}

void RMainWindow::setCommandHandler(int id, CommandHandler handler)
{
    if (id < 1 || id > 800)
        return;
    if (handler)
        commands.insert(id, std::move(handler));
    else
        commands.remove(id);
}

void RMainWindow::setCurrentVariable(const RVarIdentifier& variable)
{
    // Hovering repeats the same variable at every mouse move.
    if (variable == currVar)
        return;
    currVar = RVarIdentifier(std::max(variable.id, 0), variable.kind);
    enableActionCurrVarChanged();
}

void RMainWindow::processMenuID(int id)
{
    // Ids beyond the action table name no command.
    if (id < 0 || id >= actionSlots)
        return;
    lastCmdId = id;
    setFocus(Qt::OtherFocusReason);

    // The ranges. Each takes the view when it runs: an earlier command may have replaced it.
    if (id >= 600 && id <= 619) {
        // A copy: opening closes the collection, and with it whatever the path came from.
        const QString path = recentFileToOpen(id - 600);
        if (manager && !path.isEmpty())
            manager->openCollection(path, QString(), QEL::ReadWrite);
        return;
    }
    if (id >= 700 && id <= 750) {
        RView* view = currentView();
        if (view && view->setWinProperties(id - 700)) {
            layoutChangedFlag = true;
            drawCanvas(true, QEL::missINT32);
        }
        return;
    }
    const bool undo = id >= 801 && id <= 820;
    if (undo || (id >= 830 && id <= 849)) {
        RView* view = currentView();
        if (!view)
            return;
        AppStatus::instance()->setAppStatus(AppStatus::Working);
        if (undo)
            view->undo(id - 800);
        else
            view->redo(id - 829);
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        updateDockLists();
        drawCanvas(true, 0);
        return;
    }
    if (id >= 432 && id <= 489) {
        if (manager)
            manager->assignQF(currVar.id, id);
        return;
    }
    if (id >= 510 && id <= 539) {
        const QStringList tabs = tabTexts();
        const int i = id - 510;
        if (manager && i < tabs.size())
            manager->selectView(tabs[i]);
        return;
    }

    // The single ids. A copy of the row, so that a command replacing the table's rows (or the
    // window's state) runs to its end.
    const CommandHandler handler = commands.value(id);
    if (handler)
        handler();

    plusMk = 0;
    setFocus(Qt::OtherFocusReason);
}
