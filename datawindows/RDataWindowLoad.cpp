// Loading a data window's points from the stations of its scope, and the queries on them.

#include "datawindows/RDataWindow.h"
#include "collection/NetCdfEngine.h"
#include "datawindows/RFieldArrays.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "derived/RIsoVariable.h"
#include "dialogs/selection/DlgMultiSmplSelect.h"
#include "util/GeoHelpers.h"
#include "maps/RMapWindow.h"
#include "util/NumericRanges.h"
#include "util/RProgress.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int stationsPerProgressStep = 1000;
// Loads of up to this many stations run without a progress level, and so without a chance to stop
// them.
constexpr int progressThreshold = 2000;
constexpr int workStationCapacity = 10000;
constexpr int chooserLimit = 500;

RMapWindow* mapOf(const RView* view)
{
    return view ? view->mapWin : nullptr;
}

// The level of task 23 for loads of many stations; 0 when none was pushed.
int pushLoadProgress(RProgress* progress, int stations)
{
    // The level gets stations / 1000 steps, so 2500 stations give 2, while 2000 or fewer push
    // nothing. The caller must remove a level above 0 with deleteLevel, also after a stop.
    if (!progress || stations <= progressThreshold)
        return 0;
    return progress->pushLevel(RProgress::LoadingData, stations / stationsPerProgressStep, 1.0);
}

// Advances before every thousandth station; true asks to stop.
bool advanceLoadProgress(RProgress* progress, int level, int i)
{
    return level > 0 && i % stationsPerProgressStep == 0 && progress->increment(false);
}

// Sized exactly: a capacity grown beyond the count would be squeezed out again when loading ends,
// a copy of the whole set.
void sizePointSet(RDataPointSet& set, int points, int stations)
{
    // The old capacity has to be read before reserve() changes it: only newly allocated memory is
    // still untouched and worth advising.
    auto reserve = [](auto& values, int n) {
        const bool grows = n > values.capacity();
        values.reserve(n);
        // Fresh memory, as the field's arrays: large pages before the first touch.
        if (grows)
            fieldarrays::adviseLargePages(values.data(), size_t(values.capacity()) * sizeof(*values.constData()));
    };
    reserve(set.px, points);
    reserve(set.py, points);
    reserve(set.sampleIndex, points);
    reserve(set.validIndex, stations);
    reserve(set.firstPoint, stations);
    set.resize(points, stations);
}

void warnOutOfMemory(RView* view, int count)
{
    messageBox(view ? view->mainWindow : nullptr, QStringLiteral("Data Window"),
               QStringLiteral("Out of memory!\n\nFailed to load %1 data values. Window will remain blank.").arg(count),
               QString(), RMainWindowServices::Warning);
}

} // namespace

// Widens the X and Y ranges with the data values before projecting, so dataXMin to dataYMax stay
// in data units while the field holds projected coordinates. Z takes no part in this;
// finishLoadData works out its range. The caller must keep p below the field's capacity, as
// nothing is checked here.
void RDataWindow::storePoint(int p, double x, double y, double z)
{
    dataXMin = std::min(dataXMin, x);
    dataXMax = std::max(dataXMax, x);
    dataYMin = std::min(dataYMin, y);
    dataYMax = std::max(dataYMax, y);
    if (projector)
        projector->project(x, y);
    field.xData[p] = x;
    field.yData[p] = y;
    field.zData[p] = z;
    field.valid[p] = 1;
}

bool RDataWindow::isGeographicWindow() const
{
    return projector && projector->projectionType(RProjector::X) == RProjector::GeographicMap;
}

// Carries the user domain over to projected coordinates, so that it can be compared with the
// field's points. Without a projector, or with a linear projection, the user domain is returned as
// it stands. A minimum may exceed its maximum, so viewportDataCount orders them first.
void RDataWindow::windowDomain(double& xMin, double& xMax, double& yMin, double& yMax) const
{
    userDomain(xMin, xMax, yMin, yMax);
    if (!projector || projector->isLinearProjection())
        return;
    // On a map the two corners alone need not bound the projected area, so the projector supplies
    // the domain.
    if (isGeographicWindow()) {
        projector->projectedDomain(xMin, xMax, yMin, yMax);
        return;
    }
    double x0 = xMin, x1 = xMax, y0 = yMin, y1 = yMax;
    projector->project(x0, y0);
    projector->project(x1, y1);
    // missDOUBLE and largeDOUBLE mark an automatic range here, not a coordinate. An axis with
    // either one keeps its unprojected bounds, while the other axis is still converted.
    const auto automatic = [](double lo, double hi) { return lo == QEL::missDOUBLE || hi == QEL::largeDOUBLE; };
    if (!automatic(xMin, xMax)) {
        xMin = x0;
        xMax = x1;
    }
    if (!automatic(yMin, yMax)) {
        yMin = y0;
        yMax = y1;
    }
}

// Upper bound on the points a load is expected to give, used to size the arrays before reading. In
// surface scope a station gives at most one point, so stations are counted; the other scopes count
// samples. Zero, as for a missing map or an undefined section, makes loadData clear the field.
int RDataWindow::maxDataCount() const
{
    RMapWindow* map = mapOf(view);
    if (!map)
        return 0;
    switch (scope) {
    case STATION:
        return map->pickedStations.sampleCount();
    case SCATTER:
        return map->validStations.sampleCount(-1);
    case SECTION:
        return map->section.defined ? map->section.sampleTotal : 0;
    case SURFACE:
        return map->validStations.size();
    default:
        return 0;
    }
}

// The order matters: the loaders use a station's position in this list as its index into
// dataPointSet and, for scatter and surface, as its valid index too.
QVector<int> RDataWindow::stationIDs() const
{
    RMapWindow* map = mapOf(view);
    if (!map)
        return {};
    switch (scope) {
    case STATION:
        return map->pickedStations.stationIds.toVector();
    case SECTION:
        return map->section.stationIDs(&map->validStations);
    case SCATTER:
    case SURFACE:
        return map->validStations.stationIds;
    default:
        return {};
    }
}

// Decides whether loadData asks for an error array for this variable. A separate error variable
// settles it at once; otherwise the collection's marks for the given stations do. An id outside
// the collection's data variables has no mark and counts as carrying no errors.
bool RDataWindow::carriesErrors(QELVariable* var, const QVector<int>& stations) const
{
    if (!var)
        return false;
    if (var->errorVarID() >= 0)
        return true;
    const int id = var->varID();
    if (id < 0 || id >= collection->dataVarCount())
        return false;
    const QBitArray marked = collection->varsWithErrorValues(stations.constData(), stations.size());
    return id < marked.size() && marked.testBit(id);
}

// Returns the number of points, or 0 when there is nothing to load, memory runs out or the user
// stops. Surface scope has its own loader; picked stations are read one by one; scatter and
// section use a bulk read where possible. Loads that reach finishLoadData are marked as done, and
// a stopped one gets there with 0 points.
int RDataWindow::loadData()
{
    const int count = maxDataCount();
    QELVariable* x = axisVar(RProjector::X);
    QELVariable* y = axisVar(RProjector::Y);
    QELVariable* z = axisVar(RProjector::Z);

    // The field is set up anew below, keeping its point arrays when they fit.
    dataPointSet.resize(0, 0);
    if (count < 1 || !collection) {
        field.clear();
        return 0;
    }

    if (scope == SURFACE)
        return loadSurface(count);

    const QVector<int> ids = stationIDs();
    const bool xErr = carriesErrors(x, ids);
    const bool yErr = carriesErrors(y, ids);
    const bool zErr = carriesErrors(z, ids);
    if (!field.setupForLoading(count, axisFullLabel(RProjector::X), axisFullLabel(RProjector::Y),
                               axisFullLabel(RProjector::Z), xErr, yErr, zErr, plotMode == ArrowsMode)) {
        warnOutOfMemory(view, count);
        return 0;
    }
    // Inverted on purpose: the first stored point replaces both ends through min and max.
    dataXMin = dataYMin = QEL::largeDOUBLE;
    dataXMax = dataYMax = QEL::missDOUBLE;

    RMapWindow* map = mapOf(view);
    const int stations = ids.size();
    sizePointSet(dataPointSet, count, stations);
    int result = 0;
    RStation station(collection, workStationCapacity);
    station.setSampleFilter(sampleFilter);

    if (scope == STATION) {
        for (int i = 0; i < stations; ++i) {
            station.readData(ids[i]);
            loadStation(&station, station.sampleCount(), i, map->pickedStations.validID(i), result, x, y, z,
                        nullptr, nullptr);
        }
        finishLoadData(result, stations);
        return result;
    }

    QELVariable* arrowX = arrowXVar >= 0 ? collection->dataVar(arrowXVar) : nullptr;
    QELVariable* arrowY = arrowYVar >= 0 ? collection->dataVar(arrowYVar) : nullptr;
    QList<QELVariable*> involved {x, y, z};
    if (scope == SCATTER)
        involved << arrowX << arrowY;
    NetCdfEngine* reader = collection->ncFileReader();
    // Bulk reading needs a fixed number of samples per station and variables that can be read from
    // the file; derived variables are left to the station loop.
    const bool bulk = collection->loadsInBulk() && reader && !reader->hasRaggedSamples()
        && !containsDerivedVars(&involved);

    bool aborted = false;
    if (bulk) {
        QVector<int> bulkIds = ids;
        result = ncLoadStations(stations, bulkIds.data(), x, y, z, arrowX, arrowY);
    } else {
        const int level = pushLoadProgress(progress, stations);
        for (int i = 0; i < stations; ++i) {
            if (advanceLoadProgress(progress, level, i)) {
                aborted = true;
                break;
            }
            // In a section, stationIndexes translates the position along the section to the valid
            // index, with -1 beyond its end. In a scatter plot the position is the valid index.
            const int validIndex = scope == SECTION ? map->section.stationIndexes.value(i, -1) : i;
            station.readData(ids[i]);
            loadStation(&station, station.sampleCount(), i, validIndex, result, x, y, z, arrowX, arrowY);
        }
        if (level > 0)
            progress->deleteLevel(level);
    }
    if (aborted)
        result = 0;
    finishLoadData(result, stations);
    return result;
}

// Appends one station's points at pointCount, advances it and returns how many were added. Samples
// without X or Y are skipped, so the points are packed and sampleIndex keeps the original sample:
// with X missing in sample 1 of 3, the two points get indexes 0 and 2. A missing Z does not drop
// the point.
int RDataWindow::loadStation(RStation* station, int sampleCount, int stationPos, int validIndex, int& pointCount,
                             QELVariable* x, QELVariable* y, QELVariable* z, QELVariable* arrowX,
                             QELVariable* arrowY)
{
    const int first = pointCount;
    if (stationPos >= 0 && stationPos < dataPointSet.validIndex.size()) {
        // Recorded before the early returns, so a station without points has an entry too.
        // Stations with 3, 0 and 2 points get firstPoint 0, 3 and 3.
        dataPointSet.validIndex[stationPos] = validIndex;
        dataPointSet.firstPoint[stationPos] = first;
    }
    if (!station || !x || !y || sampleCount < 1)
        return 0;

    const double* zv = z ? station->data(z, true) : nullptr;
    double* xv = station->data(x, true);
    const double* yv = station->data(y, true);
    if (!xv || !yv)
        return 0;
    const double* uv = arrowX ? station->data(arrowX, true) : nullptr;
    const double* vv = arrowY ? station->data(arrowY, true) : nullptr;
    auto errorsOf = [&](QELVariable* var) -> const double* {
        if (!var)
            return nullptr;
        // A separate error variable takes precedence over errors stored with the variable itself.
        if (var->errorVarID() >= 0) {
            QELVariable* errVar = collection->dataVar(var->errorVarID());
            return errVar ? station->data(errVar, true) : nullptr;
        }
        return station->errorData(var);
    };
    const double* xe = field.xErr ? errorsOf(x) : nullptr;
    const double* ye = field.yErr ? errorsOf(y) : nullptr;

    // Longitudes are shifted into the window's range before any is stored, since both the data
    // range and the projection depend on them. The shift works in place, hence the non-const xv.
    if (isGeographicWindow()) {
        double x0, x1, y0, y1;
        userDomain(x0, x1, y0, y1);
        ::adjustLongitude(x0, x1, xv, sampleCount, QEL::LonRelative);
    }

    const int capacity = field.capacity;
    for (int i = 0; i < sampleCount; ++i) {
        double px = xv[i];
        double py = yv[i];
        if (px == QEL::missDOUBLE || py == QEL::missDOUBLE)
            continue;
        const int p = pointCount;
        // Guards the arrays when the stations hold more samples than were counted; the rest is
        // left out.
        if (p >= capacity)
            break;
        storePoint(p, px, py, zv ? zv[i] : QEL::missDOUBLE);
        // The array serves the whole load, while this station may have no errors. Its points then
        // get missing values, so that no entry stays unset.
        if (field.xErr)
            field.xErr[p] = float(xe ? xe[i] : QEL::missDOUBLE);
        if (field.yErr)
            field.yErr[p] = float(ye ? ye[i] : QEL::missDOUBLE);
        if (field.arrowU)
            field.arrowU[p] = float(uv ? uv[i] : QEL::missDOUBLE);
        if (field.arrowV)
            field.arrowV[p] = float(vv ? vv[i] : QEL::missDOUBLE);
        if (p < dataPointSet.sampleIndex.size())
            dataPointSet.sampleIndex[p] = i;
        ++pointCount;
    }
    return pointCount - first;
}

// Reads all stations together and gives each one n fixed slots, so sample s of station j is point
// j * n + s: with n = 3, sample 1 of station 2 becomes point 7. Unlike in loadStation, samples
// with missing values keep their slot and count in the returned total. Returns 0 when bulk reading
// does not apply or the arrays cannot be set up.
int RDataWindow::ncLoadStations(int stationCount, int* stationIds, QELVariable* x, QELVariable* y, QELVariable* z,
                                QELVariable* arrowX, QELVariable* arrowY)
{
    NetCdfEngine* reader = collection ? collection->ncFileReader() : nullptr;
    if (stationCount < 1 || !reader || !collection->loadsInBulk() || reader->hasRaggedSamples())
        return 0;
    const int n = reader->samplesPerStation();
    if (n < 1)
        return 0;
    // The inventory's counts may lie below the reader's fixed n: the slotCount need the larger size.
    const qint64 slotCount = qint64(stationCount) * n;
    // Computed in 64 bits and tested here, because the point indexes and array sizes below are
    // int.
    if (slotCount > std::numeric_limits<int>::max())
        return 0;
    if (field.capacity < slotCount) {
        const bool withArrows = field.arrowU != nullptr;
        if (!field.setupForLoading(int(slotCount), field.xLabel, field.yLabel, field.zLabel, field.xErr != nullptr,
                                   field.yErr != nullptr, field.zErr != nullptr, withArrows))
            return 0;
    }
    if (dataPointSet.sampleIndex.size() < slotCount || dataPointSet.firstPoint.size() < stationCount)
        sizePointSet(dataPointSet, int(slotCount), stationCount);

    auto ncIndexOf = [&](const QELVariable* var) {
        int ncIndex = QEL::missINT32;
        if (!var || !reader->ncIndexOfDataVar(var->varID(), ncIndex))
            return int(QEL::missINT32);
        return ncIndex;
    };
    // The reader delivers one sample level for all stations per call, so column holds one value
    // per station and readInto spreads them n slots apart.
    std::vector<double> column(static_cast<size_t>(stationCount));
    auto readInto = [&](const QELVariable* var, auto* out) {
        if (!var || !out)
            return;
        const int ncIndex = ncIndexOf(var);
        for (int s = 0; s < n; ++s) {
            reader->getFilteredSampleData(ncIndex, var->varID(), s, stationCount, stationIds, column.data(),
                                          &sampleFilter);
            for (int j = 0; j < stationCount; ++j)
                out[qint64(j) * n + s] = column[size_t(j)];
        }
    };
    auto errorVar = [&](const QELVariable* var) {
        return var && var->errorVarID() >= 0 ? collection->dataVar(var->errorVarID()) : nullptr;
    };
    const int total = int(slotCount);
    readInto(x, field.xData);
    readInto(y, field.yData);
    readInto(arrowX, field.arrowU);
    readInto(arrowY, field.arrowV);
    readInto(errorVar(x), field.xErr);
    readInto(errorVar(y), field.yErr);
    // Arrays that no variable fills hold missing values.
    auto fillMissing = [total](const QELVariable* var, float* out) {
        if (!var && out)
            std::fill(out, out + total, QEL::missFLOAT);
    };
    fillMissing(arrowX, field.arrowU);
    fillMissing(arrowY, field.arrowV);
    fillMissing(errorVar(x), field.xErr);
    fillMissing(errorVar(y), field.yErr);
    // Without a variable nothing was read, yet the range search and the projection below go over
    // the whole array.
    if (!x)
        std::fill(field.xData, field.xData + total, QEL::missDOUBLE);
    if (!y)
        std::fill(field.yData, field.yData + total, QEL::missDOUBLE);

    double lo = 0, hi = 0;
    // The ranges are taken before projecting, as in storePoint. If no value is defined, the range
    // set before the load remains.
    if (mimaex(total, field.xData, QEL::missDOUBLE, lo, hi) > 0) {
        dataXMin = lo;
        dataXMax = hi;
    }
    if (mimaex(total, field.yData, QEL::missDOUBLE, lo, hi) > 0) {
        dataYMin = lo;
        dataYMax = hi;
    }
    if (projector)
        projector->project(total, field.xData, field.yData);
    if (z) {
        readInto(z, field.zData);
        if (mimaex(total, field.zData, QEL::missDOUBLE, lo, hi) > 0) {
            dataZMin = lo;
            dataZMax = hi;
        }
    } else {
        std::fill(field.zData, field.zData + total, QEL::missDOUBLE);
    }

    RMapWindow* map = mapOf(view);
    for (int j = 0; j < stationCount; ++j) {
        dataPointSet.firstPoint[j] = j * n;
        dataPointSet.validIndex[j] = scope == SECTION && map ? map->section.stationIndexes.value(j, -1) : j;
        for (int s = 0; s < n; ++s)
            dataPointSet.sampleIndex[j * n + s] = s;
    }
    std::fill(field.valid, field.valid + total, static_cast<unsigned char>(1));
    return total;
}

// Prepares an empty point set, inverted ranges and the field's arrays as loadData does, but fills
// nothing. Returns false when the arrays cannot be set up, and leaves any warning to the caller.
bool RDataWindow::initDataArrays(int pointCount, int stationCount, bool xErr, bool yErr, bool zErr, bool arrows)
{
    dataPointSet.resize(0, 0);
    dataXMin = dataYMin = QEL::largeDOUBLE;
    dataXMax = dataYMax = QEL::missDOUBLE;
    sizePointSet(dataPointSet, pointCount, stationCount);
    return field.setupForLoading(pointCount, axisFullLabel(RProjector::X), axisFullLabel(RProjector::Y),
                                 axisFullLabel(RProjector::Z), xErr, yErr, zErr, arrows);
}

// Closes a load, also an empty or stopped one: sets the final point count, trims the point set
// that was sized for the largest expected count, and derives the Z range from the stored values.
void RDataWindow::finishLoadData(int pointCount, int stationCount)
{
    field.pointCount = pointCount;
    // The loaders write no Z errors. The scaled coordinates stay untouched until a grid computes
    // them: fresh memory costs its first touch.
    if (field.zErr)
        std::fill(field.zErr, field.zErr + std::clamp(pointCount, 0, field.capacity), QEL::missFLOAT);
    dataPointSet.resize(pointCount, stationCount);
    dataPointSet.squeeze();
    double lo = 0, hi = 0;
    if (pointCount > 0 && field.zData && mimaex(pointCount, field.zData, QEL::missDOUBLE, lo, hi) > 0) {
        dataZMin = lo;
        dataZMax = hi;
    } else {
        // Without a defined Z the range is left fully open, the reverse of the inverted start used
        // for X and Y.
        dataZMin = QEL::missDOUBLE;
        dataZMax = QEL::largeDOUBLE;
    }
    setDone(LoadData);
}

// Gives each station at most one point, built from isosurface variables instead of samples. Values
// come in two passes: a bulk retrieval from NetCDF where no derived variable is involved, then
// calcValues for stations that still have a value pending. The point set keeps an entry for each
// visited station, with or without a point.
int RDataWindow::loadSurface(int count)
{
    RIsoVarSet* set = view ? view->isoVarSet : nullptr;
    RMapWindow* map = mapOf(view);
    if (!set || !map) {
        field.clear();
        return 0;
    }
    RIsoVariable* xi = axisIsoVar(RProjector::X);
    RIsoVariable* yi = axisIsoVar(RProjector::Y);
    RIsoVariable* zi = axisIsoVar(RProjector::Z);
    const bool withArrows = plotMode == ArrowsMode;
    RIsoVariable* ui = withArrows ? set->var(arrowXVar) : nullptr;
    RIsoVariable* vi = withArrows ? set->var(arrowYVar) : nullptr;
    for (RIsoVariable* v : {xi, yi, zi, ui, vi})
        if (v && !v->values())
            v->init();
    if (!xi || !yi || !xi->values() || !yi->values()) {
        field.clear();
        return 0;
    }
    QList<int> keys {xVar.id, yVar.id};
    if (zi)
        keys << zVar.id;
    // An arrow component may be the same variable as an axis; contains() keeps its key from being
    // listed twice.
    for (int key : {ui ? arrowXVar : -1, vi ? arrowYVar : -1})
        if (key >= 0 && !keys.contains(key))
            keys << key;

    if (!field.setupForLoading(count, axisFullLabel(RProjector::X), axisFullLabel(RProjector::Y),
                               axisFullLabel(RProjector::Z), false, false, false, withArrows)) {
        warnOutOfMemory(view, count);
        return 0;
    }
    dataXMin = dataYMin = QEL::largeDOUBLE;
    dataXMax = dataYMax = QEL::missDOUBLE;

    const QVector<int>& ids = map->validStations.stationIds;
    const int stations = ids.size();
    sizePointSet(dataPointSet, count, stations);
    const int level = pushLoadProgress(progress, stations);
    // The longitudes must fall into this window's map range, whichever map the set looked at before.
    if (isGeographicWindow()) {
        // The map has to be set before the basic values are retrieved, as these must be worked out
        // for it.
        set->setMap(geographicMap());
        set->retrieveBasicValues(stations, ids.constData());
    }
    NetCdfEngine* reader = collection->ncFileReader();
    if (reader && !reader->hasRaggedSamples() && !containsDerivedVars(set, &keys))
        set->retrieveValuesFromNetCDF(stations, ids.constData(), &keys);

    // notComputed differs from missing: it asks for a calculation, while missDOUBLE is taken as
    // the result.
    auto pending = [](RIsoVariable* v, int i) {
        return v && v->values() && i < v->valueCount() && v->values()[i] == RIsoVariable::notComputed;
    };
    auto valueOf = [](RIsoVariable* v, int i) {
        return v && v->values() && i < v->valueCount() ? v->values()[i] : QEL::missDOUBLE;
    };
    int result = 0;
    bool aborted = false;
    for (int i = 0; i < stations && result < count; ++i) {
        if (advanceLoadProgress(progress, level, i)) {
            aborted = true;
            break;
        }
        // calcValues is given all keys, so one pending value is enough to call it and one call
        // serves the station.
        if (pending(xi, i) || pending(yi, i) || pending(zi, i) || pending(ui, i) || pending(vi, i))
            set->calcValues(i, &keys);
        dataPointSet.validIndex[i] = i;
        // -1 marks a station without a point and is replaced once one is stored; loadStation
        // records the next free position instead.
        dataPointSet.firstPoint[i] = -1;
        double px = valueOf(xi, i);
        double py = valueOf(yi, i);
        const double pz = zi ? valueOf(zi, i) : QEL::missDOUBLE;
        // Z counts here too: with a Z variable set, a station lacking its value gives no point,
        // whereas loadStation keeps such samples.
        if (px == QEL::missDOUBLE || py == QEL::missDOUBLE || (zi && pz == QEL::missDOUBLE))
            continue;
        const int p = result;
        storePoint(p, px, py, pz);
        if (field.arrowU) {
            field.arrowU[p] = float(ui ? valueOf(ui, i) : QEL::missDOUBLE);
            field.arrowV[p] = float(vi ? valueOf(vi, i) : QEL::missDOUBLE);
        }
        dataPointSet.sampleIndex[p] = 0;
        dataPointSet.firstPoint[i] = p;
        ++result;
    }
    if (level > 0)
        progress->deleteLevel(level);
    if (aborted)
        result = 0;
    finishLoadData(result, stations);
    return result;
}

// Counts the points inside the window, borders included. Both sides are in projected coordinates,
// so no point needs converting.
int RDataWindow::viewportDataCount() const
{
    if (field.pointCount < 1 || !field.xData || !field.yData)
        return 0;
    double x0, x1, y0, y1;
    windowDomain(x0, x1, y0, y1);
    // Bounds in descending order would match nothing.
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    int n = 0;
    for (int i = 0; i < field.pointCount; ++i)
        if (field.xData[i] >= x0 && field.xData[i] <= x1 && field.yData[i] >= y0 && field.yData[i] <= y1)
            ++n;
    return n;
}

// Reads n entries of x and y and writes as many to z; the result counts those that are not
// missDOUBLE.
int RDataWindow::retrieveValues(int n, double* x, double* y, double* z) const
{
    int defined = 0;
    for (int i = 0; i < n; ++i) {
        z[i] = field.valueAt(x[i], y[i], nullptr, nullptr);
        if (z[i] != QEL::missDOUBLE)
            ++defined;
    }
    return defined;
}

bool RDataWindow::containsDerivedVars(QList<QELVariable*>* vars)
{
    if (!vars)
        return false;
    for (QELVariable* v : *vars)
        if (v && v->isDerived())
            return true;
    return false;
}

bool RDataWindow::containsDerivedVars(RIsoVarSet* set, QList<int>* keys) const
{
    if (!set || !keys || !collection)
        return false;
    for (int key : *keys) {
        RIsoVariable* v = set->var(key);
        if (!v || RIsoVariable::isBasicId(v->varId()))
            continue;
        // Both the variable shown and the one defining the surface are looked at, because one
        // derived variable is enough to rule out the bulk retrieval.
        for (int id : {v->varId(), v->surfaceVarId()}) {
            QELVariable* var = collection->dataVar(id);
            if (var && var->isDerived())
                return true;
        }
    }
    return false;
}

// Returns the squared distance in the units of pos: offsets of 3 and 4 give 25, not 5, so a limit
// must be squared before comparing. The largest int stands for no sample found.
int RDataWindow::distanceToNearestSample(const QPoint& pos) const
{
    const int i = dataPointSet.nearestID(pos.x(), pos.y());
    if (i < 0)
        return std::numeric_limits<int>::max();
    const int dx = dataPointSet.px[i] - pos.x();
    const int dy = dataPointSet.py[i] - pos.y();
    return dx * dx + dy * dy;
}

// Without chooseAmongEqual the nearest point is taken directly. Otherwise a single candidate is
// taken at once, 2 to 499 open the chooser dialog, and 500 or more ask for a number. Returns
// false, without changing the current sample, when there is no candidate or the user cancels.
bool RDataWindow::selectSample(const QPoint& pos, bool chooseAmongEqual)
{
    int chosen = -1;
    if (!chooseAmongEqual) {
        chosen = dataPointSet.nearestID(pos.x(), pos.y());
    } else {
        QVector<int> candidates = dataPointSet.nearestIDs(pos.x(), pos.y());
        const int n = candidates.size();
        if (n == 1) {
            chosen = candidates[0];
        } else if (n > 1 && n < chooserLimit) {
            RMapWindow* map = mapOf(view);
            int pick = -1;
            RMainWindowServices* main = RMainWindowServices::installed();
            DlgMultiSmplSelect dialog(main ? main->mainWidget() : nullptr, this, &dataPointSet, &candidates,
                                      map ? &map->validStations : nullptr, &pick);
            if (dialog.exec() == QDialog::Accepted)
                chosen = pick;
        } else if (n >= chooserLimit) {
            int number = 0;
            // The user counts from 1 and the list from 0, so entering 1 takes candidates[0].
            if (getIntegerDlg(RMainWindowServices::installed(), QStringLiteral("%1 Matching Samples").arg(n),
                              QStringLiteral("Selection [1 - %1]").arg(n), 1, 1, n, 1, &number)
                && number >= 1 && number <= n)
                chosen = candidates[number - 1];
        }
    }
    if (chosen < 0)
        return false;
    selectSingleSample(chosen);
    return true;
}

// Translates the point into what the view works with: the valid index leads to the station id, and
// sampleIndex gives the sample within that station, or -1 for a point outside the set. Nothing
// happens without a view and its map.
void RDataWindow::selectSingleSample(int pointIndex)
{
    RMapWindow* map = mapOf(view);
    if (!view || !map)
        return;
    const int stationId = map->validStations.stationId(dataPointSet.valID(pointIndex));
    const int sample = dataPointSet.sampleIndex.value(pointIndex, -1);
    view->currentChanged(stationId, sample, false);
}

QString RDataWindow::sampleFilterStatusString() const
{
    // In surface scope the values come from the view's isosurface set, so its filter, when there
    // is one, is reported instead of the window's own.
    if (scope == SURFACE && view && view->isoVarSet && view->isoVarSet->sampleFilter())
        return view->isoVarSet->sampleFilter()->statusString();
    return sampleFilter.statusString();
}
