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

void RMainWindow::setCommandHandler(CommandId id, CommandHandler handler)
{
    if (!Commands::isSingleId(int(id)))
        return;
    if (handler)
        commands.insert(int(id), std::move(handler));
    else
        commands.remove(int(id));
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
    if (id < 0 || id >= Commands::slotCount)
        return;
    lastCmdId = id;
    setFocus(Qt::OtherFocusReason);

    // The ranges. Each takes the view when it runs: an earlier command may have replaced it.
    if (Commands::recentFiles.contains(id)) {
        // A copy: opening closes the collection, and with it whatever the path came from.
        const QString path = recentFileToOpen(id - Commands::recentFiles.first);
        if (manager && !path.isEmpty())
            manager->openCollection(path, QString(), QEL::ReadWrite);
        return;
    }
    if (Commands::windowProperties.contains(id)) {
        RView* view = currentView();
        if (view && view->setWinProperties(id - Commands::windowProperties.first)) {
            layoutChangedFlag = true;
            drawCanvas(true, QEL::missINT32);
        }
        return;
    }
    const bool undo = Commands::undoSteps.contains(id);
    if (undo || Commands::redoSteps.contains(id)) {
        RView* view = currentView();
        if (!view)
            return;
        AppStatus::instance()->setAppStatus(AppStatus::Working);
        if (undo)
            view->undo(id - Commands::undoSteps.first + 1);
        else
            view->redo(id - Commands::redoSteps.first + 1);
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        updateDockLists();
        drawCanvas(true, 0);
        return;
    }
    if (Commands::qualityFlagScopes.contains(id)) {
        if (manager)
            manager->assignQF(currVar.id, id);
        return;
    }
    if (Commands::viewTabs.contains(id)) {
        const QStringList tabs = tabTexts();
        const int i = id - Commands::viewTabs.first;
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
