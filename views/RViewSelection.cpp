/*
 * Keeps track of what is selected in a view: the current station and sample, the pick list, the
 * section, the station filter and the gazetteer. It also builds the text shown for the pointer
 * position. The pick list, the section and the valid stations belong to the map window, so the
 * methods that use them do nothing useful without one. Section and filter changes mark the map
 * window or the data windows for renewal before the repaint, and user commands that change
 * something end in an undo step.
 */
#include "views/RView.h"

#include "util/host/RMainWindowServices.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "dialogs/selection/DlgStationFilter.h"
#include "dialogs/views/DlgSectionProp.h"
#include "drawing/GOIdentifier.h"
#include "drawing/RDrawingSurface.h"
#include "gobjects/RGazetteer.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "maps/RSectionLoader.h"
#include "util/AppStatus.h"
#include "util/FilePaths.h"
#include "util/GeoHelpers.h"
#include "util/RConfig.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

// The dock windows of the main window.
constexpr int stationDock = 0;
constexpr int isoValueDock = 1;
constexpr int sampleDock = 2;

// The 22x commands are handled by editPickList and the 29x commands by setSection(int); a value
// neither switch lists changes nothing.
constexpr int cmdPickCurrent = 221;
constexpr int cmdUnpickCurrent = 222;
constexpr int cmdUnpickAll = 223;
constexpr int cmdRemoveSection = 291;
constexpr int cmdDefineSection = 292;
constexpr int cmdLoadSection = 293;
constexpr int cmdSectionProperties = 294;
constexpr int cmdSaveSection = 295;

// Width codes of section widths.
constexpr double sectionWidthCodes = 2500.0;

// The section loader read nothing and put the previous section back.
constexpr int loaderFailedRestored = 2;

const char* const filterPageKey = "StatSelCriteria_Page";

// A negative decimal count is raised to 0, so fixed(12.6, -1) gives "13".
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', std::max(0, decimals));
}

} // namespace

// ---- Current station and sample

void RView::currentChanged(int stationId, int sample, bool force)
{
    // Passing -1 as stationId means "stay with the current station" and so does not deselect it;
    // the docks are cleared only when there is no current station to stay with.
    RStation* work = collection ? collection->station() : nullptr;
    // Emptying the work station makes the forced branch below read the data again, even if the
    // station ID is unchanged.
    if (force) {
        if (work)
            work->clear();
        if (mainWindow)
            mainWindow->setDockWidgetStale(stationDock);
    }
    // A current station that is no longer among the valid ones is dropped here, before s is
    // computed, so that a call with -1 then resolves to no station and clears the docks.
    if (mapWin && (mapWin->validStations.size() == 0 || currentValID() < 0))
        currentStation = -1;
    const int s = stationId == -1 ? currentStation : stationId;
    bool stationChanged = false;
    // The test for a missing current station must come before the assignment: the docks are shown
    // only on the step from no station to a station, not on each change between stations.
    const auto makeCurrent = [&](int id) {
        if (currentStation < 0 && mainWindow)
            mainWindow->showDockWindows();
        currentStation = id;
        if (work)
            work->readData(id);
        if (mainWindow) {
            mainWindow->updateDockWidgetList(stationDock);
            mainWindow->setDockWidgetStale(sampleDock);
            mainWindow->setDockWidgetStale(isoValueDock);
        }
        stationChanged = true;
    };
    // With force a station is read again in any case. Otherwise it is read only if it differs from
    // the current one or the work station holds another ID. A value of s below -1 touches neither
    // the station nor the docks.
    if (s < 0 || force) {
        if (s == -1) {
            if (mainWindow) {
                for (int dock : {stationDock, isoValueDock, sampleDock})
                    mainWindow->clearDockWidget(dock);
                mainWindow->hideDockWindows();
            }
        } else if (s >= 0) {
            makeCurrent(s);
        }
    } else if (s != currentStation || !work || work->stationID() != s) {
        makeCurrent(s);
    }
    const int last = currentStation >= 0 && work ? work->sampleCount() - 1 : -1;
    // An index outside the station's samples falls back to the previous sample, limited to the new
    // range: with 10 samples, last is 9, and a previous index of 15 becomes 9. Without samples the
    // result is -1.
    int k = sample;
    if (k < 0 || k > last)
        k = last < 0 ? -1 : qBound(0, currentSample, last);
    // After a station change the lists are renewed even if the index stays the same, because
    // sample 3 of the new station holds other data.
    if (stationChanged || k != currentSample) {
        currentSample = currentStation >= 0 ? k : -1;
        if (mainWindow) {
            mainWindow->updateDockWidgetList(sampleDock);
            mainWindow->updateDockWidgetList(isoValueDock);
        }
    }
    if (mainWindow)
        mainWindow->enableMenuPickList();
    if (canvasWidget)
        canvasWidget->refresh();
}

// The position of the current station in the list of valid stations, not its ID. It is -1 without
// a map window or current station, and also when the station is not valid, which currentChanged
// relies on.
int RView::currentValID() const
{
    if (!mapWin || currentStation < 0)
        return -1;
    return mapWin->validStations.stationIds.indexOf(currentStation);
}

// Remembers the text alignment for the click, to be used later when editPickList adds the current
// station; without a station the old alignment stays.
void RView::setCurrentAlign(const QPoint& clickPos)
{
    if (mapWin && currentStation >= 0)
        currentAlign = mapWin->validStations.textAlignFromStatID(currentStation, clickPos);
}

// ---- Picked stations

bool RView::addCurrentStationToPickList(const QPoint& clickPos)
{
    // The alignment comes from this click directly; currentAlign is neither read nor changed.
    if (!mapWin || currentStation < 0)
        return false;
    const RTextAlign align(mapWin->validStations.textAlignFromStatID(currentStation, clickPos));
    // A refused append leaves no undo step. The step's text counts stations from 1, so station 0
    // appears as ID=1.
    if (!mapWin->pickedStations.append(currentStation, align))
        return false;
    addUndoStep(QStringLiteral("Add Station (ID=%1) to Pick List").arg(currentStation + 1));
    return true;
}

// Returns true only after the pick set has reported success and an undo step was added, so callers
// can take false as "nothing to redraw".
bool RView::editPickList(int command)
{
    if (!mapWin)
        return false;
    RPickStatSet& picks = mapWin->pickedStations;
    switch (command) {
    case cmdPickCurrent:
        if (currentStation < 0 || !picks.append(currentStation, currentAlign))
            return false;
        addUndoStep(QStringLiteral("Add Station (ID=%1) to Pick List").arg(currentStation + 1));
        return true;
    case cmdUnpickCurrent:
        // The set removes by position in the list, so the station ID is looked up first.
        if (!picks.remove(picks.stationIds.indexOf(currentStation)))
            return false;
        addUndoStep(QStringLiteral("Remove Station (ID=%1) from Pick List").arg(currentStation + 1));
        return true;
    case cmdUnpickAll:
        if (!picks.clear())
            return false;
        addUndoStep(QStringLiteral("Remove All Stations from Pick List"));
        return true;
    }
    return false;
}

// ---- Section

void RView::setSection(int command)
{
    if (!mapWin)
        return;
    RSection& section = mapWin->section;
    QString path = section.filePath();
    // When the section's file does not exist, a path is proposed from the section's name, or from
    // the view's own file name if the section has none. A section named Atlantic in the view
    // /data/a.xview gives /data/Atlantic.sec; an unsaved view gives a name without folder.
    if (!QFileInfo::exists(path)) {
        QString base = section.name.isEmpty() ? fileName() : section.name;
        // A name from a view document must not lead out of the view's folder.
        validateFileName(base);
        const QString folder = filePath.isEmpty() ? QString() : QFileInfo(filePath).absolutePath() + QLatin1Char('/');
        path = folder + base + QStringLiteral(".sec");
    }
    switch (command) {
    case cmdRemoveSection:
        // Removing a section that is not defined is skipped, which avoids an empty undo step.
        if (section.defined) {
            section.clear();
            finishSectionAction(true, true, false);
        }
        break;
    case cmdDefineSection: {
        // 0: the loader finishes the definition itself once the points are clicked.
        const int status = RSectionLoader::load(mainWindow, &section, QString(), true);
        // When the loader restored the previous section, the windows are still refreshed but no
        // undo step is added, since the section is what it was before.
        if (status != 0)
            finishSectionAction(status != loaderFailedRestored, section.implemented, section.implemented);
        break;
    }
    case cmdLoadSection: {
        QString chosen = path;
        // Cancelling, an empty choice or a file that does not exist leaves the section untouched.
        // The first test also guards the dialog call against a null main window.
        if (!mainWindow
            || !mainWindow->getFileNameDlg(QStringLiteral("Open Section..."), 0, QStringLiteral("Section Files (*.sec)"),
                                           path, chosen, false, QString())
            || chosen.isEmpty() || !QFileInfo::exists(chosen))
            break;
        // Reading a file leaves no clicks to wait for, so unlike the define command this one is
        // finished for any status.
        const int status = RSectionLoader::load(mainWindow, &section, chosen, false);
        finishSectionAction(status != loaderFailedRestored, section.implemented, section.implemented);
        break;
    }
    case cmdSectionProperties:
        if (section.defined) {
            DlgSectionProp dialog(mainWindow, &section, nullptr);
            if (dialog.exec() == QDialog::Accepted)
                finishSectionAction(true, true, false);
        }
        break;
    case cmdSaveSection:
        // Saving does not alter the view, so there is neither a refresh nor an undo step.
        if (section.defined) {
            QList<QUrl> places = mainWindow ? mainWindow->sideBarUrlList() : QList<QUrl>();
            section.save(path, nullptr, &places, true);
        }
        break;
    }
}

// Sets the section from stored or scripted values instead of a dialog. With both pixel lists the
// section is replaced; with one or none only its properties change and its file path is kept. No
// undo step is added, and false is returned only without a map window.
bool RView::setSection(const QString& name, int coordinateKind, const QString& bathymetryName, int bathymetryColor,
                       int widthCode, const QList<int>* xPixels, const QList<int>* yPixels)
{
    if (!mapWin)
        return false;
    RSection& section = mapWin->section;
    // The code is a fraction of 2500: 1250 gives a width of 0.5. The double divisor keeps this
    // from being an integer division.
    const double width = widthCode / sectionWidthCodes;
    if (xPixels && yPixels) {
        section.clear();
        section.setProperties(QString(), name, coordinateKind, bathymetryName, bathymetryColor, width);
        RGeographicMap* map = mapWin->geographicMap();
        // Only complete pairs are used: 5 x values and 4 y values give 4 points. Without a
        // geographic map the loop ends at once.
        const int n = std::min(xPixels->size(), yPixels->size());
        std::vector<double> lon, lat;
        for (int i = 0; i < n && map; ++i) {
            double x = 0, y = 0;
            // x and y first receive projected coordinates; unproject then turns them into
            // longitude and latitude in place.
            mapWin->projectedFromPixel(xPixels->at(i), yPixels->at(i), x, y);
            // Pixels off the globe have no position.
            if (!map->unproject(x, y))
                continue;
            lon.push_back(x);
            lat.push_back(y);
        }
        // If no pixel lies on the globe the cleared section gets its properties but no spine.
        if (!lon.empty())
            section.setSpine(int(lon.size()), lon.data(), lat.data());
    } else {
        section.setProperties(section.storedFilePath, name, coordinateKind, bathymetryName, bathymetryColor, width);
    }
    finishSectionAction(false, section.implemented, section.implemented);
    return true;
}

// The common end of the section actions. The reload request and the map's to-do are set before the
// repaint, and the undo step comes last, when the view has reached its new state.
void RView::finishSectionAction(bool changed, bool reloadSectionWindows, bool redrawMap)
{
    if (reloadSectionWindows)
        dwRequest(RDataWindow::LoadData, RDataWindow::SECTION, RVarIdentifier(QEL::missINT32, RVarIdentifier::DataVar));
    if (redrawMap && mapWin)
        mapWin->setToDo(RMapWindow::SelectStations);
    if (mainWindow)
        mainWindow->reloadCurrent();
    paint(-1, true);
    if (changed)
        addUndoStep(QStringLiteral("Manage Section"));
}

// ---- Station filter

void RView::setStationFilterSettings()
{
    if (!stationFilter)
        return;
    // Only one filter dialog exists per view; a repeated command brings the open one to the front.
    if (stationFilterDialog) {
        stationFilterDialog->raise();
        stationFilterDialog->activateWindow();
        return;
    }
    int page = 0;
    {
        // The inner block closes the settings before the dialog opens;
        // finishSetStationFilterSettings opens them again to write.
        const RConfig settings(collection ? collection->settingsFilePath() : QString(), nullptr,
                               QStringLiteral("Recent"));
        page = settings.getIntEntry(QLatin1String(filterPageKey), 0);
    }
    // The dialog is shown without blocking and deletes itself on closing, so its outcome arrives
    // through the finished signal, and the pointer kept here must be reset by then.
    auto* dialog = new DlgStationFilter(mainWindow, this, true, page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, SIGNAL(finished(int)), this, SLOT(finishSetStationFilterSettings(int)));
    stationFilterDialog = dialog;
    dialog->show();
}

void RView::closeStationFilterDialog()
{
    if (!stationFilterDialog)
        return;
    // The connection is cut first, so that the dialog's end no longer runs
    // finishSetStationFilterSettings: no page is stored and no undo step is added on behalf of
    // this view.
    disconnect(stationFilterDialog, nullptr, this, nullptr);
    stationFilterDialog->releaseView();
    stationFilterDialog = nullptr;
}

void RView::finishSetStationFilterSettings(int result)
{
    // The dialog has ended; the next command opens a new one.
    stationFilterDialog = nullptr;
    {
        // The result carries two values: the last digit is the outcome, with 1 for accepted, and
        // the rest is the page last shown. 31 means accepted on page 3, 30 means left on page 3
        // without accepting. The page is stored in both cases.
        RConfig settings(collection ? collection->settingsFilePath() : QString(), nullptr, QStringLiteral("Recent"));
        settings.setEntry(QLatin1String(filterPageKey), result / 10);
    }
    if (result % 10 != 1)
        return;
    addUndoStep(QStringLiteral("Edit Station Filter"));
    // The valid stations are selected anew, which reloads every data window.
    if (mapWin)
        mapWin->setToDo(RMapWindow::SelectStations);
    paint(-1, true);
}

// ---- Gazetteer and sample filters

void RView::setGazetteer(const QString& file)
{
    // The old gazetteer goes first in any case, so an empty file name is the way to switch it off.
    delete gazetteer;
    gazetteer = nullptr;
    if (file.isEmpty() || !mapWin)
        return;
    auto* names = new RGazetteer(mapWin, file, stSquare, 6, 0.9, -1);
    // A file that yields no names is treated like no file, so the member is either null or has
    // entries.
    if (names->size() == 0) {
        delete names;
        return;
    }
    gazetteer = names;
}

// Counts windows, not filters: a window adds 1 at most.
int RView::qfFilterCount() const
{
    return int(std::count_if(dataWins.cbegin(), dataWins.cend(),
                             [](const RDataWindow* w) { return w->sampleFilter.isQualityFiltering(-1); }));
}

// A window with both a range and a wildcard filter still counts once.
int RView::rangeFilterCount() const
{
    return int(std::count_if(dataWins.cbegin(), dataWins.cend(), [](const RDataWindow* w) {
        return w->sampleFilter.isRangeFiltering(-1) || w->sampleFilter.isWildCardFiltering(-1);
    }));
}

// ---- Pointer information and samples

QString RView::msePosInfo(const QPoint& pos, int id, const QList<GOIdentifier>& objects) const
{
    // Ready takes precedence over layout mode when both are set; with neither there is no text.
    const AppStatus& status = *AppStatus::instance();
    const bool ready = bool(status & AppStatus::Ready);
    if (!ready && !(status & AppStatus::LayoutMode))
        return QString();
    const bool layout = !ready;
    const QString name = windowName(id, true);
    const int lonDecimals = mapWin ? mapWin->decimalCount(RProjector::X) : 3;
    // The position on the page in cm, with the decimals the canvas pixel size resolves.
    const auto pageCoordinates = [&]() {
        double x = 0, y = 0;
        if (cnvsWin)
            cnvsWin->projectedFromPixel(pos.x(), pos.y(), x, y);
        return QStringLiteral("%1 / %2")
            .arg(fixed(x, decimalCount(-1, RProjector::X)), fixed(y, decimalCount(-1, RProjector::Y)));
    };
    const auto geoCoordinates = [&](double lon, double lat) {
        return lonLabel(lon, 0, lonDecimals, true) + QStringLiteral(" / ") + latLabel(lat, 0, lonDecimals);
    };

    QString text;
    if (id == -1 || (id == 0 && layout)) {
        text = name + QStringLiteral(":  ") + pageCoordinates();
    } else if (id == 0) {
        RGeographicMap* map = mapWin ? mapWin->geographicMap() : nullptr;
        if (mapWin) {
            text = name + QStringLiteral(":  ");
            double x = 0, y = 0;
            mapWin->projectedFromPixel(pos.x(), pos.y(), x, y);
            // Off the globe there is no position to show.
            if (map && map->unproject(x, y))
                text += geoCoordinates(x, y);
        }
    } else if (const RDataWindow* w = dataWindow(id)) {
        // With the group 3, 5 and the pointer in window 5, the text names window 5 "on" window 3;
        // in window 3 itself the parent stays empty.
        const QList<int> group = dataWinIdList(id);
        // Only an overlay names the window it draws on.
        const QString parent = group.size() == 2 && group.first() != id ? windowName(group.first(), true) : QString();
        double x = 0, y = 0;
        bool shown = layout;
        if (ready) {
            w->projectedFromPixel(pos.x(), pos.y(), x, y);
            // unproject comes last because it needs the projector and overwrites x and y with the
            // window's own coordinates. A window that is not drawn or has no points shows its name
            // only.
            shown = w->drawn && w->field.pointCount > 0 && w->projector && w->projector->unproject(x, y);
        }
        const bool onMap = w->geographicMap() != nullptr;
        // Map windows get the two blanks after the colon here, other windows get them with the
        // coordinates below, so these end in a plain colon when no position is shown.
        if (onMap)
            text = parent.isEmpty() ? name + QStringLiteral(":  ")
                                    : QStringLiteral("%1 on %2:  ").arg(name, parent);
        else
            text = parent.isEmpty() ? name + QLatin1Char(':') : QStringLiteral("%1 on %2:").arg(name, parent);
        if (shown) {
            if (layout)
                text += (onMap ? QString() : QStringLiteral("  ")) + pageCoordinates();
            else if (onMap)
                text += geoCoordinates(x, y);
            else
                text += QStringLiteral("  %1 / %2")
                            .arg(fixed(x, w->decimalCount(RProjector::X)), fixed(y, w->decimalCount(RProjector::Y)));
        }
    }

    if (ready && !objects.isEmpty()) {
        for (int i = 0; i < objects.size(); ++i) {
            const GOIdentifier& object = objects.at(i);
            // Objects are numbered from 1 within their window, so index 0 of a window reads as its
            // name followed by ".1".
            const QString item
                = QStringLiteral("%1.%2").arg(windowName(object.windowNumber, false)).arg(object.objectIndex + 1);
            if (i == 0)
                text += (objects.size() == 1 ? QStringLiteral(" - Object: ") : QStringLiteral(" - Objects: ")) + item;
            else
                text += QStringLiteral(", ") + item;
        }
    }
    return text;
}

// IDs below 1 stand for the canvas and the map, which take no sample clicks here. The sample may
// be taken from another window of the same group, if that one has the nearer sample.
void RView::selectSample(const QPoint& pos, bool chooseAmongEqual, int id)
{
    if (id < 1)
        return;
    if (RDataWindow* w = dataWindow(dataWinIdWithNearestSample(id, pos)))
        w->selectSample(pos, chooseAmongEqual);
}

int RView::dataWinIdWithNearestSample(int id, const QPoint& pos) const
{
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (int candidate : dataWinIdList(id)) {
        const RDataWindow* w = dataWindow(candidate);
        if (!w)
            continue;
        const int distance = w->distanceToNearestSample(pos);
        // The first window found is accepted at any distance, so a group with a window always
        // gives a result. On a tie the earlier one stays: distances 7, 4, 4 select the second
        // window. The result is -1 if there is none.
        if (best < 0 || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}
