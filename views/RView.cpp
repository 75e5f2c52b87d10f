#include "views/RView.h"

#include "app/RDerivedVarServices.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RIsoVariable.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "util/System.h"

#include <QDateTime>

RView::RView(RDerivedVarServices* mainWindow, RCollection* collection)
    : QObject(nullptr), collection(collection), mainWindow(mainWindow)
{
    progress = mainWindow ? mainWindow->progressReporter() : nullptr;
    cnvsWin = new RWindow(nullptr, 0, 0);
    cnvsWin->drawn = true;
    drvdVarSet = new RDrvdVarSet();
    if (collection) {
        collectionSetBefore = collection->derivedVarSet();
        collection->setDerivedVarSet(drvdVarSet);
    }
}

RView::~RView()
{
    while (!dataWins.isEmpty())
        delete dataWins.takeLast();
    delete gazetteer;
    delete mapWin;
    delete geoMap;
    delete isoVarSet;
    delete stationFilter;
    if (collection && collection->derivedVarSet() == drvdVarSet)
        collection->setDerivedVarSet(collectionSetBefore);
    delete drvdVarSet;
    delete cnvsWin;
}

RWindow* RView::window(int id, bool strict) const
{
    if (id == -1)
        return cnvsWin;
    if (id == 0)
        return mapWin;
    if (id >= 1 && id <= dataWins.size())
        return dataWins.at(id - 1);
    return strict ? nullptr : cnvsWin;
}

int RView::windowID(const RWindow* window) const
{
    if (!window)
        return QEL::missINT32;
    if (window == cnvsWin)
        return -1;
    if (mapWin && window == static_cast<const RWindow*>(mapWin))
        return 0;
    for (int i = 0; i < dataWins.size(); ++i) {
        if (window == static_cast<const RWindow*>(dataWins.at(i)))
            return i + 1;
    }
    return QEL::missINT32;
}

void RView::paint(int id, bool full)
{
    paintRequests.append(qMakePair(id, full));
    emit paintToCanvasFinished(this);
}

bool RView::addUndoStep(const QString& memo)
{
    if (*AppStatus::instance() == AppStatus::ID(AppStatus::LayoutMode))
        return false;
    undoMemos.append(memo);
    modified = true;
    return true;
}

void RView::currentChanged(int stationId, int sample, bool force)
{
    RStation* work = collection ? collection->station() : nullptr;
    if (force && work)
        work->clear();
    if (mapWin && (mapWin->validStations.size() == 0 || currentValID() < 0))
        currentStation = -1;
    const int s = stationId == -1 ? currentStation : stationId;
    bool stationChanged = false;
    const auto makeCurrent = [&](int id) {
        currentStation = id;
        if (work)
            work->readData(id);
        stationChanged = true;
    };
    if (s < 0 || force) {
        if (s == -1)
            stationChanged = true;
        else if (s >= 0)
            makeCurrent(s);
    } else if (s != currentStation || !work || work->stationID() != s) {
        makeCurrent(s);
    }
    const int last = currentStation >= 0 && work ? work->sampleCount() - 1 : -1;
    int k = sample;
    if (k < 0 || k > last)
        k = last < 0 ? -1 : qBound(0, currentSample, last);
    if (stationChanged || k != currentSample)
        currentSample = currentStation >= 0 ? k : -1;
}

int RView::currentValID() const
{
    if (!mapWin || currentStation < 0)
        return -1;
    return mapWin->validStations.stationIds.indexOf(currentStation);
}

void RView::setCurrentAlign(const QPoint& clickPos)
{
    if (mapWin && currentStation >= 0)
        currentAlign = mapWin->validStations.textAlignFromStatID(currentStation, clickPos);
}

int RView::dataWinCount(RDataWindow::WindowScope scope) const
{
    if (scope == RDataWindow::AnyScope)
        return dataWins.size();
    int n = 0;
    for (const RDataWindow* w : dataWins)
        n += w->scope == scope ? 1 : 0;
    return n;
}

void RView::dwRequest(RDataWindow::WindowAction action, RDataWindow::WindowScope scope,
                      const RVarIdentifier& identifier)
{
    for (RDataWindow* w : qAsConst(dataWins)) {
        if (scope != RDataWindow::AnyScope && w->scope != scope)
            continue;
        if (identifier.id == QEL::missINT32 || w->axisID(identifier) != -1)
            w->setToDo(action);
    }
}

void RView::dwErase(RDataWindow::WindowScope scope)
{
    for (RDataWindow* w : qAsConst(dataWins)) {
        if (scope == RDataWindow::AnyScope || w->scope == scope)
            w->erase();
    }
}

int RView::dwInvalidateRanges(const RVarIdentifier& identifier)
{
    int count = 0;
    for (RDataWindow* w : qAsConst(dataWins)) {
        bool shown = false;
        for (RProjector::AxisID axis : {RProjector::X, RProjector::Y, RProjector::Z}) {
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

namespace {

// Paths go into annotations with forward slashes only.
QString slashed(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

QString RView::evaluateString(const QString& text) const
{
    static const char* const functions[] = {"=cfg_file()", "=collection()", "=collectionName()",
                                            "=collectionStationCount()", "=date()", "=sec_file()",
                                            "=section()", "=time()", "=user()", "=validStationCount()"};
    if (!text.contains(QLatin1Char('=')))
        return text;
    // One instant for the whole text, so that "=date()T=time()" is one date-time.
    const QDateTime now = QDateTime::currentDateTime();
    const auto value = [&](int index) -> QString {
        switch (index) {
        case 0:
            return slashed(filePath);
        case 1:
            return collection ? slashed(collection->filePath()) : QString();
        case 2:
            return collection ? slashed(collection->name()) : QString();
        case 3:
            return QString::number(collection ? collection->stationCount() : 0);
        case 4:
            return now.date().toString(QStringLiteral("yyyy-MM-dd"));
        case 5:
        case 6:
            // The section has no file of its own until sections are read from files.
            return QString();
        case 7:
            return now.time().toString(QStringLiteral("HH:mm:ss"));
        case 8:
            return userName() + QLatin1Char('@') + hostName();
        case 9:
            return QString::number(mapWin ? mapWin->validStations.size() : 0);
        }
        return QString();
    };
    // Inserted values are not searched again: a path holding a function name cannot expand without end.
    QString result;
    int from = 0;
    int pos = 0;
    while ((pos = text.indexOf(QLatin1Char('='), pos)) >= 0) {
        int found = -1;
        for (int i = 0; i < int(sizeof functions / sizeof *functions) && found < 0; ++i) {
            const QLatin1String name(functions[i]);
            if (text.midRef(pos, name.size()).compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        if (found < 0) {
            ++pos;
            continue;
        }
        result += text.midRef(from, pos - from);
        result += value(found);
        pos += int(qstrlen(functions[found]));
        from = pos;
    }
    result += text.midRef(from);
    return result;
}

void RView::setMapWin(RMapWindow* mapWindow)
{
    if (mapWindow == mapWin)
        return;
    delete mapWin;
    mapWin = mapWindow;
}

void RView::setIsoVarSet(RIsoVarSet* set)
{
    if (set == isoVarSet)
        return;
    delete isoVarSet;
    isoVarSet = set;
}

void RView::setStationFilter(RStationFilter* filter)
{
    if (filter == stationFilter)
        return;
    delete stationFilter;
    stationFilter = filter;
}

int RView::setDataWin(RDataWindow* dataWindow, int id)
{
    if (id >= 1 && id <= dataWins.size()) {
        if (dataWins.at(id - 1) != dataWindow) {
            delete dataWins.at(id - 1);
            dataWins[id - 1] = dataWindow;
        }
        return id;
    }
    dataWins.append(dataWindow);
    return dataWins.size();
}
