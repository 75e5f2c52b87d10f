// The rows of the canvas tools and of window layout mode, and the collection's general
// properties.

#include "app/RMainWindowCommands.h"

#include "app/RCanvas.h"
#include "app/RMainWindow.h"

#include "collops/RCollection.h"
#include "manager/RCollectionManager.h"
#include "util/AppStatus.h"
#include "util/RProgress.h"
#include "views/RView.h"

void addCanvasCommands(RMainWindow& w)
{
    const auto onCanvas = [&w](void (RCanvas::*tool)()) {
        return [&w, tool] {
            if (RCanvas* canvas = w.canvasWidget())
                (canvas->*tool)();
        };
    };
    w.setCommandHandler(CommandId::Zoom, onCanvas(&RCanvas::zoomCurrentWin));
    w.setCommandHandler(CommandId::ZZoom, onCanvas(&RCanvas::zZoomCurrentWin));
    w.setCommandHandler(CommandId::MoveResizeWindow, onCanvas(&RCanvas::moveWindow));
    for (const bool zoomIn : {false, true})
        w.setCommandHandler(zoomIn ? CommandId::AutoZoomIn : CommandId::AutoZoomOut, [&w, zoomIn] {
            if (RCanvas* canvas = w.canvasWidget())
                canvas->zoomAutoCurrentWin(zoomIn);
        });

    w.setCommandHandler(CommandId::WindowLayout, [&w] {
        w.enterLayoutMode(w.layoutSavedStatus, w.layoutSavedText, w.currentView());
        redraw(w);
    });
    w.setCommandHandler(CommandId::AcceptLayout, [&w] {
        if (*AppStatus::instance() != AppStatus::ID(AppStatus::LayoutMode))
            return;
        w.leaveLayoutMode(w.layoutSavedStatus, w.layoutSavedText);
        RView* view = w.currentView();
        const bool changed = w.layoutChanged();
        if (view)
            view->finishLayoutChange(changed);
        w.drawCanvas(true, changed ? QEL::missINT32 : 0);
        w.updateCurrentViewControls(view);
    });
    w.setCommandHandler(CommandId::Cancel, [&w] {
        AppStatus* status = AppStatus::instance();
        // A long operation only learns that it should stop.
        if (*status & (AppStatus::Zooming | AppStatus::Working | AppStatus::Inspecting | AppStatus::PickingPoints)) {
            if (RProgress* progress = w.progressReporter())
                progress->setAborted(true);
            return;
        }
        if (*status != AppStatus::ID(AppStatus::LayoutMode))
            return;
        w.leaveLayoutMode(w.layoutSavedStatus, w.layoutSavedText);
        RView* view = w.currentView();
        const bool modified = view && view->modified;
        if (view && w.layoutChanged())
            view->applyHistoryViewSnapshot();
        w.setLayoutChanged(false);
        rebuildDockLists(w);
        w.drawCanvas(true, modified ? 1 : 0);
        w.updateCurrentViewControls(view);
    });

    w.setCommandHandler(CommandId::CollectionProperties, [&w] {
        RCollection* collection = w.currentCollection();
        RCollectionManager* manager = w.collectionManager();
        if (!collection || !manager)
            return;
        QELCollectionInfo info = collection->collectionInfo();
        const bool editable = collection->accessMode() == QEL::ReadWrite && collection->canWriteStations();
        bool general = false;
        bool primary = false;
        if (!w.collectionPropertiesDlg(info, editable, &general, &primary) || (!general && !primary))
            return;
        if (manager->convertCollection(nullptr, nullptr, info.dataField(), info.dataType(), info.primaryVarID(),
                                       primary))
            redrawModified(w);
    });
}
