// The graphics-object exports of what the view shows, and the current station's history.

#include "app/RMainWindowCommands.h"

#include "app/RMainWindow.h"

#include "collops/RCollection.h"
#include "views/RView.h"

void addGobExportCommands(RMainWindow& w)
{
    // The canvas's current data window; none over the map or the canvas.
    const auto dataWindow = [&w]() -> RDataWindow* {
        RView* view = w.currentView();
        return view ? view->dataWindow(currentWindowId(w)) : nullptr;
    };
    w.setCommandHandler(388, [&w, dataWindow] { w.gobExportSampleDots(dataWindow()); });
    w.setCommandHandler(386, [&w, dataWindow] { w.gobExportContours(dataWindow()); });
    w.setCommandHandler(297, [&w, dataWindow] { w.gobExportSectionStationLabels(dataWindow()); });
    w.setCommandHandler(395, [&w] { w.gobExportSelPolygon(); });
    w.setCommandHandler(296, [&w] { w.gobExportSectionPolygon(); });
    w.setCommandHandler(396, [&w] {
        if (RView* view = w.currentView())
            w.gobExportStationDots(view->mapWin);
    });

    w.setCommandHandler(372, [&w] {
        RCollection* collection = w.currentCollection();
        RView* view = w.currentView();
        if (!collection || !view || view->currentStation < 0)
            return;
        const QString path = QStringLiteral("%1history_from_%2.txt").arg(w.tmpDirPath(), collection->name());
        const int station = view->currentStation;
        collection->exportHistory(path, &station, 1, QString());
        w.spawnViewer(path, false);
    });
}
