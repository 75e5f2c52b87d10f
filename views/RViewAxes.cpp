#include "views/RView.h"

#include "util/host/RMainWindowServices.h"
#include "collection/NetCdfEngine.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "derived/RIsoVariable.h"
#include "dialogs/variables/DlgIdentifyVar.h"
#include "dialogs/views/DlgSelectAxisVar.h"
#include "drawing/RWindow.h"
#include "maps/QELMapDomain.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/Formatting.h"
#include "util/RConfig.h"

#include <QMap>
#include <QPair>

#include <cmath>

namespace {

constexpr int cmdAxisVarX = 330;
constexpr int cmdAxisVarZ = 332;
// Stations a netCDF-backed collection shows at most after a domain change.
constexpr int netCdfStationLimit = 300000;
constexpr int minZoomPixels = 4;

const RProjector::AxisID allAxes[] = {RProjector::X, RProjector::Y, RProjector::Z};

QString axisLetter(RProjector::AxisID axis)
{
    return axis == RProjector::X ? QStringLiteral("X") : axis == RProjector::Y ? QStringLiteral("Y") : QStringLiteral("Z");
}

// A gridding window's scale length over an axis whose extent changed by ratio; the length is kept
// for a ratio of 1 or one that is not positive.
void rescaleLength(double ratio, double& length)
{
    if (ratio > 0)
        RDataWindow::adjustScaleLength(0, 1, 0, ratio, length);
}

} // namespace

bool RView::synchronizedRanges() const
{
    if (!collection)
        return true;
    const RConfig settings(collection->settingsFilePath(), nullptr, QStringLiteral("Window Settings"));
    return settings.getIntEntry(QStringLiteral("SynchronizeAxisRanges"), 1) != 0;
}

RDataWindow* RView::dataWindow(int id) const
{
    return id >= 1 && id <= dataWins.size() ? dataWins.at(id - 1) : nullptr;
}

bool RView::modifyAxisVar(int command, int id)
{
    if (command < cmdAxisVarX || command > cmdAxisVarZ || id < 1)
        return false;
    const auto axis = static_cast<RProjector::AxisID>(command - cmdAxisVarX);
    const QString letter = axisLetter(axis);
    if (!setAxisVar(id, axis, QStringLiteral("%1-Axis Variable: Window %2").arg(letter).arg(id)))
        return false;
    addUndoStep(QStringLiteral("Edit %1-Axis Variable Window %2").arg(letter).arg(id));
    return true;
}

bool RView::setAxisVar(int id, RProjector::AxisID axis, const QString& title)
{
    RDataWindow* w = dataWindow(id);
    if (!w || (axis != RProjector::X && axis != RProjector::Y && axis != RProjector::Z))
        return false;
    bool reversed = w->isReversed(axis);
    QStringList labels;
    QList<int> ids;
    int kind = RVarIdentifier::DataVar;
    if (w->scope == RDataWindow::SURFACE) {
        kind = RVarIdentifier::IsoVar;
        if (isoVarSet) {
            labels = isoVarSet->varLabels(false);
            ids = isoVarSet->varIDList(true, true);
        }
    } else if (collection) {
        for (const QELVariable* var : collection->dataVarPtrList(true, true)) {
            if (var && var->isNumeric()) {
                labels << toQString(var->fullLabel());
                ids << var->varID();
            }
        }
    }
    if (axis == RProjector::Z) {
        labels.prepend(QStringLiteral("(none)"));
        ids.prepend(QEL::missINT32);
    }
    // The two lists must pair up; a set that labels fewer entries offers only those.
    while (ids.size() > labels.size())
        ids.removeLast();
    while (labels.size() > ids.size())
        labels.removeLast();
    const RVarIdentifier current = w->axisVarIdentifier(axis);
    int row = ids.indexOf(current.id);
    DlgSelectAxisVar dialog(mainWindow, title, labels, &row, &reversed);
    if (dialog.exec() == 0)
        return false;
    const RVarIdentifier chosen(ids.at(row), kind);
    const bool zChanged = axis == RProjector::Z && chosen != current;
    const int result = w->setAxisVariable(axis, chosen, reversed);
    if (zChanged)
        w->contourSpecs.clear();
    return result != 0;
}

bool RView::identifyVariable(const QString& label, int& id)
{
    if (!collection)
        return false;
    int chosen = id;
    DlgIdentifyVar dialog(mainWindow, collection, QStringLiteral("Identify Variable"), label, &chosen);
    if (dialog.exec() == 0)
        return false;
    id = chosen;
    return true;
}

int RView::decimalCount(int id, RProjector::AxisID axis) const
{
    if (id == -1) {
        if (!cnvsWin || (axis != RProjector::X && axis != RProjector::Y))
            return 3;
        const double perCm = axis == RProjector::X ? cnvsWin->xPixelsPerCm : cnvsWin->yPixelsPerCm;
        return perCm != 0 ? defaultDecimalCount(1.0 / perCm) : 3;
    }
    if (id == 0)
        return mapWin ? mapWin->decimalCount(axis) : 3;
    const RDataWindow* w = dataWindow(id);
    return w ? w->decimalCount(axis) : 3;
}

int RView::dwCheckAxisVars(RDataWindow::WindowScope scope)
{
    int changed = 0;
    for (RDataWindow* w : qAsConst(dataWins)) {
        if ((scope == RDataWindow::AnyScope || w->scope == scope) && w->checkAxisVars())
            ++changed;
    }
    return changed;
}

int RView::dwInvalidateRanges(const RVarIdentifier& identifier)
{
    int count = 0;
    for (RDataWindow* w : qAsConst(dataWins)) {
        bool shown = false;
        for (RProjector::AxisID axis : allAxes) {
            if (w->axisVarIdentifier(axis) == identifier) {
                w->invalidateAxisRange(axis);
                shown = true;
                ++count;
            }
        }
        if (shown)
            w->erase();
    }
    return count;
}

int RView::setRanges(const RVarIdentifier& identifier, double lo, double hi, int id, bool adjust)
{
    int changed = 0;
    for (int k : dataWinIdList(id)) {
        if (dataWins.at(k - 1)->setRange(identifier, lo, hi, adjust) != 0)
            ++changed;
    }
    return changed;
}

int RView::setFullRanges(int id)
{
    if (id == 0 || (id != -1 && !dataWindow(id)))
        return 0;
    const QList<int> ids = id == -1 ? dataWinIdList(-1) : QList<int> {id};
    QMap<RVarIdentifier, QPair<double, double>> ranges;
    for (int k : ids) {
        const RDataWindow* w = dataWins.at(k - 1);
        if (!w->geographicMap()) {
            w->userFullRange(RProjector::X, ranges, true);
            w->userFullRange(RProjector::Y, ranges, true);
        }
        w->userFullRange(RProjector::Z, ranges, true);
    }
    const bool synchronized = synchronizedRanges();
    int sum = 0;
    for (int k : ids) {
        RDataWindow* w = dataWins.at(k - 1);
        for (RProjector::AxisID axis : allAxes) {
            const RVarIdentifier var = w->axisVarIdentifier(axis);
            const auto it = ranges.constFind(var);
            if (it != ranges.constEnd())
                sum += setRanges(var, it->first, it->second, synchronized ? -1 : k, true);
        }
    }
    if (sum > 0)
        addUndoStep(QStringLiteral("Set Full Range: %1")
                        .arg(id == -1 ? QStringLiteral("All Windows") : windowName(id, true)));
    return sum;
}

bool RView::setFullDomain(int mode, bool record)
{
    RGeographicMap* map = mapWin ? mapWin->geographicMap() : nullptr;
    if (!map)
        return false;
    double x0, x1, y0, y1;
    map->projectedDomain(x0, x1, y0, y1);
    double xLength, xOffset, yLength, yOffset;
    mapWin->geometryBB(xLength, xOffset, yLength, yOffset);

    QELMapDomain target;
    if (NetCdfEngine* reader = collection ? collection->ncFileReader() : nullptr) {
        target = reader->mapDomain(mode != 0);
    } else if (mode == 1 && collection) {
        const RCollectionInventory* inventory = collection->collectionInventory();
        if (inventory && inventory->isLoaded())
            target = inventory->nativeMapDomain();
    }
    double west, east, south, north;
    if (!target.domain(west, east, south, north, true))
        return false;
    if (yLength > 0)
        map->fitDomainToBBSize(west, east, south, north, xLength / yLength);
    if (!mapWin->setDomain(west, east, south, north, true))
        return false;
    changedGeographicMap((east - west) / (x1 - x0), (north - south) / (y1 - y0), false);
    if (record)
        addUndoStep(QStringLiteral("Set Full Map Domain"));
    return true;
}

bool RView::setGlobalDomain()
{
    RGeographicMap* map = mapWin ? mapWin->geographicMap() : nullptr;
    if (!map)
        return false;
    double x0, x1, y0, y1;
    map->projectedDomain(x0, x1, y0, y1);
    double poleLon, poleLat;
    map->pole(poleLon, poleLat);
    if (!mapWin->setDomain(poleLon - 180, poleLon + 180, -90, 90, false))
        return false;
    changedGeographicMap(360 / (x1 - x0), 180 / (y1 - y0), false);
    return true;
}

bool RView::setGlobalDomainEx()
{
    if (!setGlobalDomain())
        return false;
    mapWin->erase();
    addUndoStep(QStringLiteral("Set Global Map Domain"));
    return true;
}

void RView::changedGeographicMap(double xRatio, double yRatio, bool clearPicks)
{
    if (mapWin)
        mapWin->updateGeographicMap();
    for (RDataWindow* w : qAsConst(dataWins)) {
        if (!w->geographicMap())
            continue;
        if (w->isGridding()) {
            bool shaded, autoScale, isopycnic;
            double xLength, yLength;
            w->griddingProperties(shaded, autoScale, isopycnic, xLength, yLength);
            rescaleLength(xRatio, xLength);
            rescaleLength(yRatio, yLength);
            w->setGriddingProperties(shaded, autoScale, isopycnic, xLength, yLength);
        }
        w->updateGeographicMap();
    }
    dwRequest(RDataWindow::LoadData, RDataWindow::AnyScope, RVarIdentifier(QEL::missINT32, RVarIdentifier::DataVar));
    RGeographicMap* map = mapWin ? mapWin->geographicMap() : nullptr;
    if (NetCdfEngine* reader = collection ? collection->ncFileReader() : nullptr) {
        reader->setDomain(map, netCdfStationLimit);
        collection->loadCollectionInventory(false, true);
    }
    if (mapWin) {
        if (clearPicks)
            mapWin->pickedStations.clear();
        else
            mapWin->pickedStations.validateSet();
        if (mapWin->section.implemented)
            mapWin->section.unImplement();
    }
    if (stationFilter)
        stationFilter->validatePolygon();
}

void RView::zoom(RWindow* w, const QRectF& rect, int synchronise)
{
    if (!w)
        return;
    double x0 = rect.x();
    double x1 = rect.x() + rect.width();
    double y0 = rect.y();
    double y1 = rect.y() + rect.height();
    if (int(std::fabs(rect.width() * w->xPixelsPerUnit)) < minZoomPixels
        || int(std::fabs(rect.height() * w->yPixelsPerUnit)) < minZoomPixels || !(rect.x() > QEL::missDOUBLE))
        return;
    double vx0, vx1, vy0, vy1;
    w->viewportDomain(vx0, vx1, vy0, vy1, false);
    if (x0 == vx0 && x1 == vx1 && y0 == vy0 && y1 == vy1)
        return;
    const int id = windowID(w);
    // A window of another view has nothing to zoom here.
    if (id == QEL::missINT32)
        return;
    RGeographicMap* map = w->geographicMap();
    if (id == 0 && mapWin && map) {
        const double xRatio = rect.width() / (vx1 - vx0);
        const double yRatio = rect.height() / (vy1 - vy0);
        map->unprojectRect(x0, x1, y0, y1);
        mapWin->setDomain(x0, x1, y0, y1, false);
        mapWin->setToDo(RMapWindow::SelectStations);
        changedGeographicMap(xRatio, yRatio, false);
    } else {
        if (w->projector)
            w->projector->unprojectRect(x0, x1, y0, y1);
        if (RDataWindow* dw = dataWindow(id)) {
            const int target = synchronise != 0 ? -1 : id;
            setRanges(dw->axisVarIdentifier(RProjector::X), x0, x1, target, true);
            setRanges(dw->axisVarIdentifier(RProjector::Y), y0, y1, target, true);
        }
    }
    addUndoStep(QStringLiteral("Zoom ") + windowName(id, true));
    if (RDataWindow* dw = dataWindow(id))
        dw->erase();
    paint(-1, true);
}

void RView::zZoom(RWindow* w, const QRectF& rect, int synchronise)
{
    if (!w || !(rect.y() > QEL::missDOUBLE))
        return;
    const int id = windowID(w);
    RDataWindow* dw = dataWindow(id);
    if (!dw)
        return;
    setRanges(dw->axisVarIdentifier(RProjector::Z), rect.y(), rect.y() + rect.height(), synchronise != 0 ? -1 : id,
              false);
    addUndoStep(QStringLiteral("Z-Zoom ") + windowName(id, true));
    dw->erase();
    paint(-1, true);
}
