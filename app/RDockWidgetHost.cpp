// The main window's operations on its three dock windows.

#include "app/RDockWidget.h"
#include "app/RDockWidgetTable.h"
#include "app/RMainWindow.h"

#include "collops/RCollection.h"
#include "util/RConfig.h"

#include <QScrollArea>

#include <algorithm>

// Needs an open collection with at least one station; otherwise it returns and leaves docks that
// already exist as they are. The iso dock is made only for an isoVarCount above zero, so
// isoDockPtr can stay null while the other two are set, and loops over the docks have to test each
// pointer.
void RMainWindow::createDockWindows(RCollection* coll, int isoVarCount)
{
    if (!coll || !coll->isOpen() || coll->stationCount() < 1)
        return;
    // A second call for the same collection would stack a second set of docks; docks of another
    // collection would show nothing.
    if (stationDockPtr || sampleDockPtr || isoDockPtr) {
        const RDockWidget* any = stationDockPtr ? stationDockPtr : sampleDockPtr ? sampleDockPtr : isoDockPtr;
        if (any->collection() == coll) {
            updateDockLists();
            return;
        }
        deleteDockWindows();
    }
    // A remembered width of 0 or 120 becomes 200, while 260 stays. The raised value goes back into
    // the member, which the docks and resizeDocks below both take.
    statDockWidth = std::max(statDockWidth, 200);
    const auto make = [this, coll](DockWinID id, const char* name) {
        auto* dock = new RDockWidget(this, coll, id, statDockWidth);
        dock->hide();
        // QMainWindow tells docks apart by object name when it saves or restores its state, so the
        // names must differ and stay the same.
        dock->setObjectName(QLatin1String(name));
        addDockWidget(Qt::RightDockWidgetArea, dock);
        return dock;
    };
    stationDockPtr = make(CurrStationDock, "CurrStation");
    sampleDockPtr = make(CurrSampleDock, "CurrSample");
    sampleDockPtr->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    if (isoVarCount > 0)
        isoDockPtr = make(IsoValuesDock, "CurrIsov");
    resizeDocks({stationDockPtr}, {statDockWidth}, Qt::Horizontal);
    for (RDockWidget* dock : {stationDockPtr, sampleDockPtr, isoDockPtr})
        if (dock)
            dock->show();
}

void RMainWindow::deleteDockWindows()
{
    if (stationDockPtr && settings) {
        settings->refresh(QStringLiteral("Geometry"));
        // The width has to be read before the loop below deletes the dock. It is kept in the
        // member too, so the next createDockWindows starts from it.
        statDockWidth = stationDockPtr->width();
        settings->setEntry(QStringLiteral("StatDock-Width"), statDockWidth);
        settings->write();
    }
    // The loop runs over the addresses of the members so that it can null them. A pointer left to
    // a deleted dock would pass the null tests in the other methods.
    for (RDockWidget** dock : {&stationDockPtr, &isoDockPtr, &sampleDockPtr}) {
        if (*dock) {
            removeDockWidget(*dock);
            delete *dock;
        }
        *dock = nullptr;
    }
    update();
}

// An id other than the iso or station one gives the sample dock. The result is null when that dock
// has not been made.
RDockWidget* RMainWindow::dockWidget(int id) const
{
    if (id == IsoValuesDock)
        return isoDockPtr;
    if (id == CurrStationDock)
        return stationDockPtr;
    return sampleDockPtr;
}

void RMainWindow::hideDockWindows()
{
    for (RDockWidget* dock : {stationDockPtr, isoDockPtr, sampleDockPtr})
        if (dock)
            dock->hide();
    update();
}

void RMainWindow::showDockWindows()
{
    for (RDockWidget* dock : {stationDockPtr, isoDockPtr, sampleDockPtr})
        if (dock)
            dock->show();
    update();
}

bool RMainWindow::isDockWidgetFull()
{
    if (!stationDockPtr || !isoDockPtr || !sampleDockPtr)
        return true;
    // Full heights of 300, 200 and 150 sum to 650, which is full in an area 600 high but not in
    // one of 650.
    const int total = stationDockPtr->fullHeight() + isoDockPtr->fullHeight() + sampleDockPtr->fullHeight();
    return total > (scroll ? scroll->height() : height());
}

void RMainWindow::updateDockLists()
{
    for (RDockWidget* dock : {stationDockPtr, sampleDockPtr, isoDockPtr})
        if (dock)
            dock->updateList();
}

void RMainWindow::updateDockContents()
{
    for (RDockWidget* dock : {stationDockPtr, sampleDockPtr, isoDockPtr})
        if (dock) {
            // Without the stale mark, updateContents would skip a dock whose station or sample is
            // unchanged, even when the values behind it are new.
            dock->setStale();
            dock->updateContents();
        }
}

void RMainWindow::clearDockWidget(int dockWindowId)
{
    if (RDockWidget* dock = dockWidget(dockWindowId))
        dock->clearContents();
}

void RMainWindow::setDockWidgetStale(int dockWindowId)
{
    if (RDockWidget* dock = dockWidget(dockWindowId))
        dock->setStale();
}

void RMainWindow::updateDockWidgetList(int dockWindowId)
{
    RDockWidget* dock = dockWidget(dockWindowId);
    if (!dock)
        return;
    // The view asks at every step; the rows are rebuilt only when they would differ.
    if (dock->listOutOfDate())
        dock->updateList();
    else
        dock->updateContents();
}
