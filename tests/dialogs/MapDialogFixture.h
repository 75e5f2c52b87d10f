#pragma once

#include "maps/MapWindowFixture.h"

#include <vector>

// A view with a station map for the dialogs that work on the map: its main window answers the
// dialogs by the scripts over their forms, the file dialog from the test, and has the view as its
// current view.
namespace mapdialogs {

class Window : public maptest::MapTestWindow
{
public:
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwrite, const QString& preset) override
    {
        asked << QStringLiteral("file: %1 | %2 | %3 | %4 | %5 | %6 | %7")
                     .arg(caption)
                     .arg(mode)
                     .arg(filters, startDir, path)
                     .arg(overwrite)
                     .arg(preset);
        if (chosenPath.isNull())
            return false;
        path = chosenPath;
        return true;
    }
    bool answerDialog(RScriptedDialog& dialog) override { return ScriptedWindow::answerDialog(dialog); }
    RView* currentView() override { return view; }

    RView* view = nullptr;
    // The file dialog's answer; null cancels it.
    QString chosenPath;
};

// The stations on a plain map over -20..40 E, 10..50 N in a 20 x 16 cm box, the canvas of the
// map's size showing the captured map.
struct View
{
    explicit View(const std::vector<maptest::StoredStation>& stations) : data(stations), view(&window, &data.collection)
    {
        view.deleteDataWindows();
        delete view.geoMap;
        view.geoMap = new RGeographicMap(-20, 40, 10, 50, RMapLayerSeries(), false);
        view.canvasWidget = &window.canvasWidget;
        view.setStationFilter(new RStationFilter(&data.collection, view.geoMap));
        map = new RMapWindow(&view, &data.collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
        window.view = &view;
        RMainWindowServices::install(&window);
        // Squares large enough to see in the pictures.
        map->setSymbolProperties(stSquare, 1, 1.5, 0.2);
        pixmap = QPixmap(map->effCanvasWidth, map->effCanvasHeight);
        map->capture(&pixmap, nullptr);
        window.canvasWidget.resizeCanvas(map->effCanvasWidth, map->effCanvasHeight);
        static_cast<RGObject*>(map)->paint(window.canvasWidget.painter(), nullptr, nullptr);
    }
    ~View() { RMainWindowServices::install(nullptr); }

    QImage canvasImage()
    {
        window.canvasWidget.endPainting();
        return window.canvasWidget.displayPixmap()->toImage();
    }

    Window window;
    filtertest::Collection data;
    RView view;
    RMapWindow* map = nullptr;
    QPixmap pixmap;
};

} // namespace mapdialogs
