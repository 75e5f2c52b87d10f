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
    w.setCommandHandler(CommandId::ExportSampleDots, [&w, dataWindow] { w.gobExportSampleDots(dataWindow()); });
    w.setCommandHandler(CommandId::ExportContourLines, [&w, dataWindow] { w.gobExportContours(dataWindow()); });
    w.setCommandHandler(CommandId::ExportSectionStationLabels,
                        [&w, dataWindow] { w.gobExportSectionStationLabels(dataWindow()); });
    w.setCommandHandler(CommandId::ExportSelectionPolygon, [&w] { w.gobExportSelPolygon(); });
    w.setCommandHandler(CommandId::ExportSectionBathymetry, [&w] { w.gobExportSectionPolygon(); });
    w.setCommandHandler(CommandId::ExportStationDots, [&w] {
        if (RView* view = w.currentView())
            w.gobExportStationDots(view->mapWin);
    });

    w.setCommandHandler(CommandId::BrowseStationHistory, [&w] {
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
