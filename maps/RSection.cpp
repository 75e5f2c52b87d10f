#include "maps/RSection.h"

#include "util/host/RMainWindowServices.h"
#include "util/QEL.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "drawing/DrawingGeometry.h"
#include "util/GeoHelpers.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/PlaneGeometry.h"
#include "views/RView.h"


#include <algorithm>
#include <cmath>
#include <utility>

const char* const RSection::dfltBathymetryName = "Station Depths";

namespace {

bool nearlySame(double a, double b)
{
    return std::fabs(a - b) <= double(xeps);
}

// The nearest of many points to many queries in scaled distance, the first on a tie, as
// nearestPoint gives it: the points sorted by scaled x are searched outwards from the query's x.
class NearestSpinePoint
{
public:
    NearestSpinePoint(const double* x, const double* y, int n, double xScale, double yScale)
        : xs(x), ys(y), sx(xScale), sy(yScale), order(static_cast<size_t>(std::max(n, 0)))
    {
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
        const auto before = [this](int a, int b) { return xs[a] < xs[b] || (xs[a] == xs[b] && a < b); };
        // A spine mostly runs one way, so that its points often come in order or in reverse order;
        // the order is the same however it is found.
        if (!std::is_sorted(order.begin(), order.end(), before)) {
            std::reverse(order.begin(), order.end());
            if (!std::is_sorted(order.begin(), order.end(), before))
                std::sort(order.begin(), order.end(), before);
        }
        sortedX.reserve(order.size());
        for (int i : order)
            sortedX.push_back(xs[i] / sx);
    }

    int operator()(double x, double y) const
    {
        const int n = int(order.size());
        if (n == 0 || sx == 0 || sy == 0)
            return -1;
        const double qx = x / sx;
        const int start = int(std::lower_bound(sortedX.begin(), sortedX.end(), qx) - sortedX.begin());
        double best = 1e300;
        int result = -1;
        auto consider = [&](int k) {
            const int i = order[size_t(k)];
            const double dx = (x - xs[i]) / sx;
            const double dy = (y - ys[i]) / sy;
            const double d = dx * dx + dy * dy;
            if (d < best || (d == best && i < result)) {
                best = d;
                result = i;
            }
        };
        for (int k = start; k < n; ++k) {
            const double gap = sortedX[size_t(k)] - qx;
            if (gap * gap > best)
                break;
            consider(k);
        }
        for (int k = start - 1; k >= 0; --k) {
            const double gap = qx - sortedX[size_t(k)];
            if (gap * gap > best)
                break;
            consider(k);
        }
        return result;
    }

private:
    const double* xs;
    const double* ys;
    double sx;
    double sy;
    std::vector<int> order;
    std::vector<double> sortedX;
};

} // namespace

RSection::RSection(RMapWindow* owner) : mapWindow(owner)
{
    clear();
}

RSection::~RSection()
{
    clear();
}

RMapWindow* RSection::owner() const
{
    if (mapWindow)
        return mapWindow;
    return validStations ? validStations->mapWindow : nullptr;
}

RMainWindowServices* RSection::appWin() const
{
    RMapWindow* mw = owner();
    return mw && mw->view ? mw->view->mainWindow : nullptr;
}

void RSection::clear()
{
    unImplement();
    storedFilePath.clear();
    name.clear();
    coordinateKind = Distance;
    width = 100;
    bathymetryName = QString::fromLatin1(dfltBathymetryName);
    bathymetryColor = 0;
    defined = false;
    implemented = false;
    modified = false;
    nodeCount = 0;
    nodeLon.clear();
    nodeLat.clear();
    sampleTotal = 0;
    setStations({}, {});
    coordMin = coordMax = 0;
    polygonCount = 0;
    polygonX.clear();
    polygonY.clear();
    bathyCount = 0;
    bathyX.clear();
    bathyY.clear();
}

void RSection::setProperties(const QString& path, const QString& newName, int kind, const QString& bathymetry,
                             int color, double newWidth)
{
    if (kind != coordinateKind || bathymetry != bathymetryName || newWidth != width)
        unImplement();
    if (path != storedFilePath || newName != name || kind != coordinateKind || bathymetry != bathymetryName
        || color != bathymetryColor || newWidth != width)
        modified = true;
    storedFilePath = path;
    name = newName;
    coordinateKind = kind;
    bathymetryName = bathymetry;
    bathymetryColor = color;
    width = newWidth;
}

void RSection::properties(QString& path, QString& outName, int& kind, QString& bathymetry, int& color,
                          double& outWidth) const
{
    path = storedFilePath;
    outName = name;
    kind = coordinateKind;
    bathymetry = bathymetryName;
    color = bathymetryColor;
    outWidth = width;
}

void RSection::setDefaultProperties()
{
    setProperties(filePath(), QString(), dfltCoordinate, QString::fromLatin1(dfltBathymetryName), dfltBathymetryColor,
                  defaultWidth());
}

double RSection::defaultWidth() const
{
    RMapWindow* mw = owner();
    RGeographicMap* map = mw ? mw->geographicMap() : nullptr;
    if (!map)
        return dfltWidth;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    map->projectedDomain(x0, x1, y0, y1);
    double xLength = 0, xOffset = 0, yLength = 0, yOffset = 0;
    mw->geometry(xLength, xOffset, yLength, yOffset);
    if (xLength <= 0 || yLength <= 0)
        return dfltWidth;
    return ((x1 - x0) / xLength + (y1 - y0) / yLength) * 15.0 / secWidthCnvFac;
}

QString RSection::filePath() const
{
    if (!storedFilePath.isEmpty())
        return storedFilePath;
    RMapWindow* mw = owner();
    RCollection* collection = mw ? mw->collection : nullptr;
    QString base = name.isEmpty() && collection ? collection->name() : name;
    // A name from a file or a view document must not lead out of the views directory.
    validateFileName(base);
    return (collection ? collection->viewsDir() : QString()) + base + QStringLiteral(".sec");
}

void RSection::inheritFrom(RSection* other, RMapWindow* newOwner)
{
    clear();
    mapWindow = newOwner;
    if (newOwner)
        validStations = &newOwner->validStations;
    if (!other)
        return;
    storedFilePath = other->storedFilePath;
    name = other->name;
    coordinateKind = other->coordinateKind;
    width = other->width;
    bathymetryName = other->bathymetryName;
    bathymetryColor = other->bathymetryColor;
    nodeLon = other->nodeLon;
    nodeLat = other->nodeLat;
    nodeCount = other->nodeCount;
    allocatePolygon();
    defined = true;
}

// ---- Spine

int RSection::keepDistinctNodes(const double* lon, const double* lat, int n, std::vector<double>& outLon,
                                std::vector<double>& outLat)
{
    outLon.clear();
    outLat.clear();
    for (int i = 0; i < n; ++i) {
        if (!outLon.empty() && nearlySame(lon[i], outLon.back()) && nearlySame(lat[i], outLat.back()))
            continue;
        outLon.push_back(lon[i]);
        outLat.push_back(lat[i]);
    }
    return int(outLon.size());
}

void RSection::allocatePolygon()
{
    polygonCount = 0;
    polygonX.assign(size_t(2 * nodeCount + 1), 0.0);
    polygonY.assign(size_t(2 * nodeCount + 1), 0.0);
}

void RSection::defineSection(const double* lon, const double* lat, int n)
{
    if (n < 2 || !lon || !lat)
        return;
    unImplement();
    nodeCount = keepDistinctNodes(lon, lat, n, nodeLon, nodeLat);
    adjustCoordinates();
    allocatePolygon();
    defined = true;
    modified = true;
}

void RSection::setSpine(int n, const double* lon, const double* lat)
{
    if (n < 1 || !lon || !lat)
        return;
    unImplement();
    nodeLon.assign(lon, lon + n);
    nodeLat.assign(lat, lat + n);
    nodeCount = n;
    allocatePolygon();
    defined = true;
    modified = false;
}

QList<QPointF> RSection::getSpineNodes() const
{
    QList<QPointF> nodes;
    for (int i = 0; i < nodeCount; ++i)
        nodes << QPointF(nodeLon[size_t(i)], nodeLat[size_t(i)]);
    return nodes;
}

bool RSection::wideDomain(double& west, double& east, double& south, double& north) const
{
    RMapWindow* mw = owner();
    RGeographicMap* map = mw ? mw->geographicMap() : nullptr;
    if (!map)
        return false;
    map->domain(west, east, south, north);
    const int type = int(map->mapType());
    return (type == 1 || type == 3 || type == 5) && east - west > 359;
}

int RSection::adjustCoordinates()
{
    RMapWindow* mw = owner();
    if (!mw || !mw->geographicMap() || nodeCount < 1)
        return 0;
    double west = 0, east = 0, south = 0, north = 0;
    const bool wide = wideDomain(west, east, south, north);
    int c0 = 0, cMinus = 0, cPlus = 0;
    for (int i = 0; i < nodeCount; ++i) {
        const double lat = nodeLat[size_t(i)];
        if (lat < south || lat > north)
            continue;
        double lon = nodeLon[size_t(i)];
        if (wide) {
            if (lon > east)
                lon -= 360;
            else if (lon < west)
                lon += 360;
        } else if (i > 0) {
            const double diff = lon - nodeLon[size_t(i - 1)];
            if (diff > 180)
                lon -= 360;
            else if (diff < -180)
                lon += 360;
        }
        nodeLon[size_t(i)] = lon;
        c0 += west <= lon && lon <= east;
        cMinus += west <= lon - 360 && lon - 360 <= east;
        cPlus += west <= lon + 360 && lon + 360 <= east;
    }
    const int best = std::max({c0, cMinus, cPlus});
    double shift = 0;
    int result = c0;
    if (cMinus == best && best > 0) {
        shift = -360;
        result = cMinus;
    } else if (cPlus == best && best > 0) {
        shift = 360;
        result = cPlus;
    }
    if (shift != 0)
        for (double& lon : nodeLon)
            lon += shift;
    return result;
}

int RSection::detailedSpine(double* x, double* y, double* distance, double* lon, int max)
{
    RMapWindow* mw = owner();
    RGeographicMap* map = mw ? mw->geographicMap() : nullptr;
    if (!x || !y || !distance || !lon || max < 1 || nodeCount < 1 || !map)
        return 0;
    distance[0] = 0;
    lon[0] = nodeLon[0];
    if (nodeCount < 2)
        return 0;
    double west = 0, east = 0, south = 0, north = 0;
    const bool wide = wideDomain(west, east, south, north);
    int index = 0;
    bool first = true;
    double total = 0;
    double prevLon = 0, prevLat = 0;
    for (int k = 1; k < nodeCount; ++k) {
        double dLon = nodeLon[size_t(k)] - nodeLon[size_t(k - 1)];
        if (wide && std::fabs(dLon) > 180)
            dLon -= std::copysign(360.0, dLon);
        const double dLat = nodeLat[size_t(k)] - nodeLat[size_t(k - 1)];
        // Steps of a hundredth of a degree; a segment round the globe takes 36,003, so a node far
        // off the globe (a damaged section file) cannot make the walk take minutes.
        constexpr double maxSteps = 100000;
        const double steps = std::max(std::fabs(100 * dLon), std::fabs(100 * dLat)) + 3;
        const int m = std::max(1000, steps < maxSteps ? int(steps) : int(maxSteps));
        double x0 = nodeLon[size_t(k - 1)], y0 = nodeLat[size_t(k - 1)];
        double x1 = nodeLon[size_t(k)], y1 = nodeLat[size_t(k)];
        map->project(x0, y0);
        map->project(x1, y1);
        for (int j = 0; j < m; ++j) {
            const double t = double(j) / (m - 1);
            const double px = x0 + t * (x1 - x0);
            const double py = y0 + t * (y1 - y0);
            double ulon = px, ulat = py;
            map->unproject(ulon, ulat);
            if (!first) {
                if (wide && std::fabs(ulon - prevLon) > 180)
                    ulon -= std::copysign(360.0, ulon - prevLon);
                total += calDistance(ulon, ulat, prevLon, prevLat);
                if (index < max - 1)
                    ++index;
            }
            first = false;
            x[index] = px;
            y[index] = py;
            distance[index] = total;
            lon[index] = ulon;
            prevLon = ulon;
            prevLat = ulat;
        }
    }
    return index + 1;
}

// ---- Implementation

int RSection::constructPolygon(double widthKm, double* x, double* y)
{
    RMapWindow* mw = owner();
    RGeographicMap* map = mw ? mw->geographicMap() : nullptr;
    const int n = nodeCount;
    if (!map || n < 2 || !x || !y)
        return 0;
    std::vector<double> px(static_cast<size_t>(n)), py(static_cast<size_t>(n)), hx(static_cast<size_t>(n)), hy(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double a = nodeLon[size_t(i)], b = nodeLat[size_t(i)];
        map->project(a, b);
        const QPointF pixel = mw->matrix.map(QPointF(a, b));
        px[size_t(i)] = pixel.x();
        py[size_t(i)] = pixel.y();
    }
    const int count = 2 * n + 1;
    std::vector<double> bx(static_cast<size_t>(count)), by(static_cast<size_t>(count));
    if (::bandPolygon(px.data(), py.data(), n, bx.data(), by.data(), 5, hx.data(), hy.data()) != count)
        return 0;
    // Each node's corners scaled so that the band is widthKm across it on the ground.
    std::vector<double> scale(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        double ax = 0, ay = 0, cx = 0, cy = 0;
        mw->projectedFromPixel(px[size_t(i)] - hx[size_t(i)], py[size_t(i)] + hy[size_t(i)], ax, ay);
        mw->projectedFromPixel(px[size_t(i)] + hx[size_t(i)], py[size_t(i)] - hy[size_t(i)], cx, cy);
        map->unproject(ax, ay);
        map->unproject(cx, cy);
        const double d = map->distance(ax, ay, cx, cy);
        scale[size_t(i)] = d > 0 ? widthKm / d : 0;
    }
    const int last = 2 * n - 1;
    for (int k = 0; k <= last; ++k) {
        const int node = k < n ? k : last - k;
        const double s = scale[size_t(node)];
        const double qx = px[size_t(node)] + s * (bx[size_t(k)] - px[size_t(node)]);
        const double qy = py[size_t(node)] + s * (by[size_t(k)] - py[size_t(node)]);
        mw->projectedFromPixel(qx, qy, x[k], y[k]);
    }
    x[count - 1] = x[0];
    y[count - 1] = y[0];
    return count;
}

bool RSection::implement()
{
    if (!defined)
        return false;
    unImplement();
    adjustCoordinates();
    RMapWindow* mw = owner();
    RGeographicMap* map = mw ? mw->geographicMap() : nullptr;
    RCollectionInventory* inventory = mw && mw->collection ? mw->collection->collectionInventory() : nullptr;
    if (!map || !inventory || !validStations)
        return false;
    allocatePolygon();
    polygonCount = constructPolygon(width * secWidthCnvFac, polygonX.data(), polygonY.data());
    if (polygonCount < 3)
        return false;

    std::vector<double> xs, ys, dist, lons;
    int count = 0;
    if (coordinateKind != Time) {
        xs.resize(maxDetailedPoints);
        ys.resize(maxDetailedPoints);
        dist.resize(maxDetailedPoints);
        lons.resize(maxDetailedPoints);
        count = detailedSpine(xs.data(), ys.data(), dist.data(), lons.data(), maxDetailedPoints);
        if (count < 2)
            return false;
    }

    const int n = validStations->size();
    const int* ids = validStations->stationIds.constData();
    std::vector<double> lon(static_cast<size_t>(n)), lat(static_cast<size_t>(n)), year;
    inventory->longitudes(lon.data(), n, ids, map);
    inventory->latitudes(lat.data(), n, ids);
    if (coordinateKind == Time) {
        year.resize(size_t(n));
        inventory->decimalYears(year.data(), n, ids);
    }
    const double xScale = 1.0 / mw->xPixelsPerUnit;
    const double yScale = 1.0 / std::fabs(mw->yPixelsPerUnit);
    const NearestSpinePoint nearest(xs.data(), ys.data(), count, xScale, yScale);
    sampleTotal = 0;
    std::vector<std::pair<double, int>> entries;
    double lowest = QEL::largeDOUBLE, highest = -QEL::largeDOUBLE;
    for (int j = 0; j < n; ++j) {
        double px = lon[size_t(j)], py = lat[size_t(j)];
        if (px == QEL::missDOUBLE || py == QEL::missDOUBLE || !map->project(px, py))
            continue;
        if (!myPtInPolygon(polygonX.data(), polygonY.data(), polygonCount, px, py))
            continue;
        double coordinate = QEL::missDOUBLE;
        switch (coordinateKind) {
        case Distance: {
            const int k = nearest(px, py);
            coordinate = k >= 0 ? dist[size_t(k)] : QEL::missDOUBLE;
            break;
        }
        case Longitude:
            coordinate = lon[size_t(j)];
            break;
        case Latitude:
            coordinate = lat[size_t(j)];
            break;
        default:
            coordinate = year[size_t(j)];
        }
        if (coordinate == QEL::missDOUBLE)
            continue;
        sampleTotal += validStations->sampleCount(j);
        entries.emplace_back(coordinate, j);
        lowest = std::min(lowest, coordinate);
        highest = std::max(highest, coordinate);
    }
    // A temporary change of the station selection must not destroy the user's section.
    if (entries.empty())
        return false;
    if (lowest == highest) {
        lowest -= 1;
        highest += 1;
    }
    switch (coordinateKind) {
    case Distance:
        coordMin = dist[0];
        coordMax = dist[size_t(count - 1)];
        break;
    case Longitude:
        coordMin = lons[0];
        coordMax = lons[size_t(count - 1)];
        break;
    case Latitude:
        coordMin = nodeLat.front();
        coordMax = nodeLat.back();
        break;
    default: {
        const double margin = 0.02 * (highest - lowest);
        coordMin = lowest - margin;
        coordMax = highest + margin;
    }
    }
    if (coordMin > coordMax)
        std::swap(coordMin, coordMax);

    // Equal coordinates keep the valid-list order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
    QVector<int> indexes;
    QVector<double> values;
    indexes.reserve(int(entries.size()));
    values.reserve(int(entries.size()));
    for (const auto& entry : entries) {
        values << entry.first;
        indexes << entry.second;
    }
    setStations(indexes, values);
    createSectionCoordinateVar(lowest, highest, false);
    implemented = true;
    if (RMainWindowServices* window = appWin())
        window->updateStatusBarModePane(mw->view);
    if (coordinateKind == Time)
        constructBathymetry(0, nullptr, nullptr, nullptr, nullptr);
    else
        constructBathymetry(count, xs.data(), ys.data(), dist.data(), lons.data());
    return true;
}

bool RSection::unImplement()
{
    if (!implemented)
        return false;
    RMapWindow* mw = owner();
    RView* view = mw ? mw->view : nullptr;
    bool deleted = false;
    if (view) {
        view->dwInvalidateRanges(RVarIdentifier(RDrvdVarSet::sectionCoordinateId, RVarIdentifier::DataVar));
        deleted = deleteSectionCoordinateVar();
    }
    implemented = false;
    setStations({}, {});
    if (RMainWindowServices* window = appWin()) {
        if (deleted)
            window->updateDockWidgetList(2);
        window->updateStatusBarModePane(view);
    }
    if (view)
        view->dwRequest(RDataWindow::LoadData, RDataWindow::SECTION, RVarIdentifier(QEL::missINT32, RVarIdentifier::DataVar));
    return true;
}

bool RSection::createSectionCoordinateVar(double min, double max, bool reversed)
{
    RMapWindow* mw = owner();
    RView* view = mw ? mw->view : nullptr;
    RCollection* collection = mw ? mw->collection : nullptr;
    if (!view || !view->drvdVarSet || !collection)
        return false;
    view->drvdVarSet->deleteVar(RDrvdVarSet::sectionCoordinateId);
    const double span = max - min;
    QString varName, units;
    int decimals = 3;
    switch (coordinateKind) {
    case Distance:
        varName = QStringLiteral("Section Distance");
        units = QStringLiteral("km");
        decimals = defaultDecimalCount(span, 5, 100, 500, 3000);
        break;
    case Longitude:
        varName = QStringLiteral("Section Longitude");
        decimals = defaultDecimalCount(span, 0.5, 2.5, 30, 400);
        break;
    case Latitude:
        varName = QStringLiteral("Section Latitude");
        decimals = defaultDecimalCount(span, 0.5, 2.5, 30, 400);
        break;
    case Time:
        varName = QStringLiteral("Section Time");
        units = QStringLiteral("years since 0000-01-01");
        decimals = defaultDecimalCount(span, 0.5, 2.5, 30, 400);
        break;
    default:
        break;
    }
    QEL::Status status = QEL::NoErr;
    QString message;
    auto* var = new RDrvdVariable(status, message, collection, varName, units, DRVDVART::SECTION_COORDINATE, decimals,
                                  {}, {}, {}, {}, this);
    if (status != QEL::NoErr) {
        delete var;
        return false;
    }
    if (reversed)
        var->setRange(max, min);
    else
        var->setRange(min, max);
    view->drvdVarSet->appendVar(var, RDrvdVarSet::sectionCoordinateId);
    if (RMainWindowServices* window = appWin())
        window->updateDockWidgetList(2);
    return true;
}

bool RSection::deleteSectionCoordinateVar()
{
    RMapWindow* mw = owner();
    RView* view = mw ? mw->view : nullptr;
    return view && view->drvdVarSet && view->drvdVarSet->deleteVar(RDrvdVarSet::sectionCoordinateId) > 0;
}

void RSection::setStations(const QVector<int>& indexes, const QVector<double>& values)
{
    stationIndexes = indexes;
    coordinateValues = values;
    rebuildStationIndex();
}

void RSection::rebuildStationIndex()
{
    entryOfStation.clear();
    if (!validStations)
        return;
    const int n = std::min(stationIndexes.size(), coordinateValues.size());
    entryOfStation.reserve(n);
    for (int k = n - 1; k >= 0; --k) {
        const int id = validStations->stationId(stationIndexes.at(k));
        if (id >= 0)
            entryOfStation.insert(id, k);
    }
}

double RSection::coordinateValue(int stationId) const
{
    if (stationId < 0 || !validStations)
        return QEL::missDOUBLE;
    const auto found = entryOfStation.constFind(stationId);
    if (found == entryOfStation.constEnd())
        return QEL::missDOUBLE;
    const int k = found.value();
    if (k >= stationIndexes.size() || k >= coordinateValues.size()
        || validStations->stationId(stationIndexes.at(k)) != stationId)
        return QEL::missDOUBLE;
    return coordinateValues.at(k);
}

bool RSection::getCoordinateRange(double& min, double& max) const
{
    if (!implemented)
        return false;
    min = coordMin;
    max = coordMax;
    return true;
}

QVector<int> RSection::stationIDs(const RValidStatSet* set) const
{
    QVector<int> ids;
    ids.reserve(stationIndexes.size());
    for (int index : stationIndexes)
        ids << (set ? set->stationId(index) : -1);
    return ids;
}
