#pragma once

#include "ScriptedWindow.h"
#include "app/RCanvas.h"
#include "collops/FilterTestCollection.h"
#include "collops/RStationFilter.h"
#include "dialogs/selection/DlgMultiStatSelect.h"
#include "dialogs/settings/DlgWindowDataCopy.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/RConfig.h"
#include "views/RView.h"

#include <QDateTime>
#include <QPixmap>
#include <QTableView>

#include <memory>
#include <vector>

namespace maptest {

using filtertest::StoredStation;

// The main window of the map-window tests: a canvas, program settings of its own, a fixed
// clock, and answers to the station chooser, the integer input and the copy options.
class MapTestWindow : public ScriptedWindow
{
public:
    // A shared canvas (not owned) is drawn on in place of the window's own, which is then made
    // small: the pictures of a full one cost more than most of what a test draws.
    explicit MapTestWindow(RCanvas* sharedCanvas = nullptr)
        : settings(std::make_unique<RConfig>(dir.filePath("settings.cfg"))),
          canvasWidget(nullptr, sharedCanvas ? 1 : 1000, sharedCanvas ? 1 : 800), sharedCanvas(sharedCanvas)
    {
    }

    RConfig* programSettings() override { return settings.get(); }
    RCanvas* canvas() override { return sharedCanvas ? sharedCanvas : &canvasWidget; }
    // The view the dialogs find current; none unless a test sets it.
    RView* currentView() override { return shownView; }
    QDateTime currentDateTime() override { return now; }
    void updateStatusBarModePane(RView*) override { ++modePaneUpdates; }
    void reloadCurrent() override { ++reloads; }
    bool getInteger(const QString& title, const QString& label, int value, int min, int max, int step,
                    int* result) override
    {
        asked << QStringLiteral("integer: %1 | %2 | %3 %4..%5 %6").arg(title, label).arg(value).arg(min).arg(max).arg(
            step);
        *result = integerAnswer;
        return true;
    }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        if (auto* chooser = dynamic_cast<DlgMultiStatSelect*>(&dialog)) {
            // As the user: the row clicked, then OK.
            auto* table = chooser->findChild<QTableView*>("table");
            chooserCandidates = table->model()->rowCount();
            chooserRows.clear();
            for (int row = 0; row < chooserCandidates; ++row) {
                QStringList texts;
                for (int c = 0; c < table->model()->columnCount(); ++c)
                    texts << table->model()->index(row, c).data().toString();
                chooserRows << texts;
            }
            table->setCurrentIndex(table->model()->index(chooserRow, 0));
            clickButton(*chooser, "PB_OK");
            return chooser->result() == QDialog::Accepted;
        }
        if (auto* copy = dynamic_cast<DlgWindowDataCopy*>(&dialog)) {
            presets = {*copy->source, *copy->coordinates, *copy->separator, *copy->labels, *copy->metadata,
                       *copy->missingZ, copy->gridding};
            if (!copyAccepted)
                return false;
            *copy->coordinates = copyCoordinates;
            *copy->separator = copySeparator;
            *copy->labels = copyLabels;
            *copy->metadata = copyMetadata;
            return true;
        }
        // Other dialogs by the scripts queued for them; without one they are cancelled.
        QList<DialogScript>& queued = dialogScripts[dialog.dialogName()];
        return !queued.isEmpty() && dialog.form() && queued.takeFirst()(*dialog.form());
    }

    std::unique_ptr<RConfig> settings;
    RCanvas canvasWidget;
    RCanvas* sharedCanvas;
    RView* shownView = nullptr;
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0));
    int modePaneUpdates = 0;
    int reloads = 0;
    int integerAnswer = 1;
    int chooserRow = 0;
    int chooserCandidates = 0;
    // The chooser's rows as it showed them.
    QList<QStringList> chooserRows;
    // Source, coordinates, separator, labels, metadata, missing Z, gridding as the dialog got them.
    std::vector<int> presets;
    bool copyAccepted = true;
    int copyCoordinates = 0;
    int copySeparator = 0;
    bool copyLabels = true;
    bool copyMetadata = true;
};

// A view of an in-memory collection with its map window over a map, filter and canvas.
struct MapView
{
    explicit MapView(const std::vector<StoredStation>& stations, double west = -20, double east = 40,
                     double south = 10, double north = 50,
                     RGeographicMap::MapType type = RGeographicMap::DefaultProjection,
                     RCanvas* sharedCanvas = nullptr)
        : window(sharedCanvas), data(stations), view(&window, &data.collection)
    {
        view.deleteDataWindows();
        delete view.geoMap;
        view.geoMap = new RGeographicMap(west, east, south, north, RMapLayerSeries(), false, type);
        view.canvasWidget = window.canvas();
        view.setStationFilter(new RStationFilter(&data.collection, view.geoMap));
        map = new RMapWindow(&view, &data.collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
        RMainWindowServices::install(&window);
    }
    ~MapView() { RMainWindowServices::install(nullptr); }

    // A full capture as the view makes it on screen.
    void capture()
    {
        pixmap = QPixmap(map->effCanvasWidth, map->effCanvasHeight);
        map->capture(&pixmap, nullptr);
    }
    RStationFilter& filter() { return *view.stationFilter; }

    MapTestWindow window;
    filtertest::Collection data;
    RView view;
    RMapWindow* map = nullptr;
    QPixmap pixmap;
};

// A view kept for many uses (the inputs of a fuzz run): its window is the installed main window
// only while one use lasts, so that what runs between uses never finds it.
class InstalledWhileUsed
{
public:
    explicit InstalledWhileUsed(MapView& view) { RMainWindowServices::install(&view.window); }
    ~InstalledWhileUsed() { RMainWindowServices::install(nullptr); }
    InstalledWhileUsed(const InstalledWhileUsed&) = delete;
    InstalledWhileUsed& operator=(const InstalledWhileUsed&) = delete;
};

// A station with a position and a date; the other meta values of the fixture.
inline StoredStation station(const char* cruise, const char* label, double lon, double lat, double year = 2005,
                             double month = 6, double day = 15, const char* type = "B")
{
    return {cruise, label, type, 100, "x", 0, lon, lat, year, month, day, 12, 0};
}

} // namespace maptest
