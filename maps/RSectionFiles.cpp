#include "maps/RSection.h"

#include "util/host/RMainWindowServices.h"
#include "util/QEL.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "drawing/RClipSwitcher.h"
#include "import/netcdf/RNcElevationFile.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "science/EOS80.h"
#include "util/Regression.h"
#include "util/RSaveFile.h"
#include "views/RView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const QString noBathymetry = QStringLiteral("(none)");
// Longest line of a section file, as the program always read them.
constexpr int maxLineLength = 199;
// Times of a time section's bathymetry.
constexpr int timeBathymetryPoints = 500;

bool nearlySame(double a, double b)
{
    return std::fabs(a - b) <= double(1.2e-7f);
}

// UTF-8, or Latin-1 for bytes that are no valid UTF-8.
QString decodedText(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars > 0 ? QString::fromLatin1(bytes) : text;
}

// The next line without its end, cut to the longest line; false at the end of the file.
bool nextLine(QFile& file, QByteArray& line)
{
    if (file.atEnd())
        return false;
    line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    line.truncate(maxLineLength);
    return true;
}

QString defaultName()
{
    return QString::fromLatin1(RSection::dfltBathymetryName);
}

} // namespace

// ---- Bathymetry

QString RSection::bathymetryNameFromType(int type)
{
    switch (type) {
    case -1:
        return noBathymetry;
    case 1:
        return QStringLiteral("GEBCO1");
    case 2:
        return QStringLiteral("ETOPO2");
    case 3:
        return QStringLiteral("GOBFILE");
    default:
        return defaultName();
    }
}

void RSection::validateBathymetryName(QString& bathymetry, const QString& baseDir)
{
    if (bathymetry == noBathymetry || bathymetry == defaultName())
        return;
    if (QFileInfo(bathymetry).suffix().isEmpty())
        bathymetry += QStringLiteral(".nc");
    if (QDir::isRelativePath(bathymetry) && !baseDir.isEmpty())
        bathymetry = QDir(baseDir).filePath(bathymetry);
}

void RSection::closeBathymetry()
{
    bathyCount = int(bathyX.size());
    if (bathyCount < 2) {
        bathyX.clear();
        bathyY.clear();
        bathyCount = 0;
        return;
    }
    const double x0 = bathyX.front(), y0 = bathyY.front();
    const double xn = bathyX.back(), yn = bathyY.back();
    const double d = xn - x0;
    const double xs[] = {xn + d, xn + d, x0 - d, x0 - d, x0};
    const double ys[] = {yn, OceanDepthMax, OceanDepthMax, y0, y0};
    bathyX.insert(bathyX.end(), std::begin(xs), std::end(xs));
    bathyY.insert(bathyY.end(), std::begin(ys), std::end(ys));
    bathyCount = int(bathyX.size());
}

bool RSection::gobBathymetry(const QString& path)
{
    int version = 0;
    FILE* file = RGObject::openGobForRead(path, &version);
    if (!file)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> closer(file, &std::fclose);
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, file))
        if (std::strstr(line, ":POLYLINE") || std::strstr(line, ":POLYGON")) {
            found = true;
            break;
        }
    if (!found)
        return false;
    int coordinates = 0, clip = 0, order = 0, fixed = 0, smooth = 0, lineType = 0, lineWidth = 0, points = 0,
        strokePoints = 0, startSymbol = 0, endSymbol = 0;
    double lineColor = 0, fillColor = 0, startSize = 0, endSize = 0;
    if (version >= 3 && std::fscanf(file, "coordinates=%d\n", &coordinates) != 1)
        return false;
    int read = 0;
    if (version > 3)
        read = std::fscanf(file,
                           "clip=%d\niOrder=%d\nisFixed=%d\ndoSmooth=%d\nLineColor=%lg\nLineType=%d\nLineWidth=%d\n"
                           "FillColor=%lg\nSymbolTypeAtStart=%d\nSymbolSizeAtStart=%lg\nSymbolTypeAtEnd=%d\n"
                           "SymbolSizeAtEnd=%lg\nnPts=%d\nnStrokePts=%d\n",
                           &clip, &order, &fixed, &smooth, &lineColor, &lineType, &lineWidth, &fillColor,
                           &startSymbol, &startSize, &endSymbol, &endSize, &points, &strokePoints)
            - 12;
    else
        read = std::fscanf(file,
                           "clip=%d\niOrder=%d\nisFixed=%d\ndoSmooth=%d\nLineColor=%lg\nLineType=%d\nLineWidth=%d\n"
                           "FillColor=%lg\nnPts=%d\nnStrokePts=%d\n",
                           &clip, &order, &fixed, &smooth, &lineColor, &lineType, &lineWidth, &fillColor, &points,
                           &strokePoints)
            - 8;
    if (read < 1)
        return false;
    // No more points than the record's lines hold, whatever its count says.
    bathyX.clear();
    bathyY.clear();
    for (int i = 0; i < points && std::fgets(line, sizeof line, file); ++i) {
        double x = 0, y = 0;
        if (std::sscanf(line, "%lg %lg", &x, &y) != 2)
            break;
        bathyX.push_back(x);
        bathyY.push_back(y);
    }
    bathyCount = int(bathyX.size());
    return true;
}

void RSection::constructBathymetry(int n, double* x, double* y, const double* distance, const double* lon)
{
    bathyCount = 0;
    bathyX.clear();
    bathyY.clear();
    if (!implemented || bathymetryName == noBathymetry)
        return;
    RMapWindow* mw = owner();
    RGeographicMap* map = mw ? mw->geographicMap() : nullptr;
    if (bathymetryName != defaultName()) {
        const QString suffix = QFileInfo(bathymetryName).suffix().toLower();
        if (suffix == QLatin1String("nc")) {
            RNcElevationFile grid;
            if (grid.open(bathymetryName) == 0) {
                if (coordinateKind == Time) {
                    constructBathymetry(&grid);
                } else if (x && y && distance && lon && n >= 2 && map) {
                    const int step = n / 500 + 2;
                    for (int k = 0; k < n; k += step) {
                        map->unproject(x[k], y[k]);
                        const double elevation = grid.getElevation(x[k], y[k]);
                        if (elevation == QEL::largeDOUBLE)
                            continue;
                        const double abscissa
                            = coordinateKind == Distance ? distance[k] : coordinateKind == Longitude ? lon[k] : y[k];
                        bathyX.push_back(abscissa);
                        bathyY.push_back(-elevation);
                    }
                }
                closeBathymetry();
                return;
            }
        } else if (suffix == QLatin1String("gob") && gobBathymetry(bathymetryName)) {
            return;
        }
        bathymetryName = defaultName();
    }

    RCollection* collection = mw ? mw->collection : nullptr;
    RStation* station = collection ? collection->station() : nullptr;
    const int m = stationIndexes.size();
    if (station && validStations && m > 0) {
        const int step = m / 490 + 1;
        QVector<int> positions;
        for (int p = 0; p < m; p += step)
            positions << p;
        if (positions.last() != m - 1)
            positions << m - 1;
        for (int p : qAsConst(positions)) {
            const int id = validStations->stationId(stationIndexes.at(p));
            if (id < 0 || station->readMetaData(id) != QEL::NoErr)
                continue;
            const double depth = station->metaValue(QELVariable::METABOTDEPTH);
            if (depth > 0 && depth != QEL::missDOUBLE) {
                bathyX.push_back(coordinateValues.at(p));
                bathyY.push_back(depth);
            }
        }
    }
    closeBathymetry();
}

void RSection::constructBathymetry(RNcElevationFile* file)
{
    bathyX.clear();
    bathyY.clear();
    bathyX.reserve(timeBathymetryPoints + 10);
    bathyY.reserve(timeBathymetryPoints + 10);
    RMapWindow* mw = owner();
    RGeographicMap* map = mw ? mw->geographicMap() : nullptr;
    RCollectionInventory* inventory = mw && mw->collection ? mw->collection->collectionInventory() : nullptr;
    const int m = std::min(stationIndexes.size(), coordinateValues.size());
    if (!file || !map || !inventory || !validStations || m < 1)
        return;
    QVector<int> ids = stationIDs(validStations);
    std::vector<double> lon(static_cast<size_t>(m)), lat(static_cast<size_t>(m));
    inventory->longitudes(lon.data(), m, ids.constData(), map);
    inventory->latitudes(lat.data(), m, ids.constData());
    std::vector<double> targets(timeBathymetryPoints), estLon(timeBathymetryPoints), estLat(timeBathymetryPoints),
        spreads(timeBathymetryPoints);
    for (int i = 0; i < timeBathymetryPoints; ++i)
        targets[size_t(i)] = coordMin + i * (coordMax - coordMin) / (timeBathymetryPoints - 1);
    double lo = 0, hi = 0;
    int first = 0, last = 0;
    const double miss = QEL::missDOUBLE;
    if (linest(m, coordinateValues.constData(), lon.data(), miss, timeBathymetryPoints, targets.data(), estLon.data(),
               spreads.data(), lo, hi, first, last)
            != 0
        || linest(m, coordinateValues.constData(), lat.data(), miss, timeBathymetryPoints, targets.data(),
                  estLat.data(), spreads.data(), lo, hi, first, last)
            != 0)
        return;
    for (int i = 0; i < timeBathymetryPoints; ++i) {
        if (estLon[size_t(i)] == miss || estLat[size_t(i)] == miss)
            continue;
        const double elevation = file->getElevation(estLon[size_t(i)], estLat[size_t(i)]);
        if (elevation == QEL::largeDOUBLE)
            continue;
        bathyX.push_back(targets[size_t(i)]);
        bathyY.push_back(-elevation);
    }
    bathyCount = int(bathyX.size());
}

QList<QPointF> RSection::bathymetryPolygon() const
{
    QList<QPointF> points;
    for (int i = 0; i < bathyCount; ++i)
        points << QPointF(bathyX[size_t(i)], bathyY[size_t(i)]);
    return points;
}

void RSection::drawBathymetry(QPainter* painter, RPostscript* ps, RDataWindow* window)
{
    if (!implemented || bathyCount < 2 || !window || !window->projector || !window->collection)
        return;
    RCollection* collection = window->collection;
    const int yId = window->yVar.id;
    const QELVariable* var = collection->dataVar(yId);
    const QString varName = var ? var->nameLabel(true) : QString();
    const QString units = var ? var->unitLabel(true) : QString();
    // The collection's key variables, found as the collection finds them: also a pressure named
    // as the exchange formats name it ("CTDPRS [DBAR]") before anything has asked for it.
    const bool depthAxis = (varName.contains(QLatin1String("depth"), Qt::CaseInsensitive)
                            && units.contains(QLatin1Char('m'), Qt::CaseInsensitive))
                           || (yId >= 0 && collection->isDepthVariable(yId));
    const bool pressureAxis = !depthAxis
                              && ((varName.contains(QLatin1String("press"), Qt::CaseInsensitive)
                                   && units.contains(QLatin1String("db"), Qt::CaseInsensitive))
                                  || (yId >= 0 && collection->isPressureVariable(yId)));
    if (!depthAxis && !pressureAxis)
        return;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    window->projector->domain(x0, x1, y0, y1);
    std::vector<double> xs(static_cast<size_t>(bathyCount)), ys(static_cast<size_t>(bathyCount));
    for (int i = 0; i < bathyCount; ++i) {
        double y = bathyY[size_t(i)];
        if (pressureAxis)
            y = calPress(y, 0);
        double x = std::min(std::max(bathyX[size_t(i)], std::min(x0, x1)), std::max(x0, x1));
        y = std::min(std::max(y, std::min(y0, y1)), std::max(y0, y1));
        window->projector->project(x, y);
        xs[size_t(i)] = x;
        ys[size_t(i)] = y;
    }
    RClipSwitcher clip(window, painter, true, nullptr);
    window->drawPoly(painter, ps, xs.data(), ys.data(), bathyCount, bathymetryColor, -1, lwNone, lsSolid);
}

void RSection::drawPolygon(QPainter* painter, RPostscript* ps, const double* x, const double* y, int n)
{
    if (!x || !y || n <= 0) {
        x = polygonX.data();
        y = polygonY.data();
        n = polygonCount;
    }
    RMapWindow* mw = owner();
    if (!mw || n < 3 || !x || !y)
        return;
    mw->drawPoly(painter, ps, x, y, n, -1, 12, lwThin, lsSolid);
    const double mx = (x[0] + x[n - 2]) / 2;
    const double my = (y[0] + y[n - 2]) / 2;
    mw->drawSymbols(painter, ps, &mx, &my, 1, stDot, 2.0, 12, lwThin, lsSolid, 12);
}

// ---- Files

bool RSection::read(const QString& path)
{
    if (path.isEmpty())
        return defined;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defined;
    QByteArray line;
    if (!nextLine(file, line))
        return defined;
    if (line.startsWith('>')) {
        name = decodedText(line.mid(1));
        if (!nextLine(file, line))
            return defined;
    }
    int kind = 0, n = 0, legacyType = 0, color = 8;
    double readWidth = 0;
    char widthText[64] = {};
    const int fields = std::sscanf(line.constData(), "%d %63s %d %d %d", &kind, widthText, &n, &legacyType, &color);
    // Only the four kinds have coordinates to draw against; implement() knows no other.
    if (fields < 3 || n <= 0 || kind < Distance || kind > Time)
        return defined;
    readWidth = std::atof(widthText);
    coordinateKind = kind;
    width = readWidth;
    bathymetryName = bathymetryNameFromType(fields >= 4 ? legacyType : 0);
    bathymetryColor = fields >= 5 ? color : 8;

    std::vector<double> lon, lat;
    lon.reserve(size_t(std::min(n, 100000)));
    lat.reserve(size_t(std::min(n, 100000)));
    for (int i = 0; i < n; ++i) {
        double a = 0, b = 0;
        if (!nextLine(file, line) || std::sscanf(line.constData(), "%lf %lf", &a, &b) < 2)
            return defined;
        if (!lon.empty() && nearlySame(a, lon.back()) && nearlySame(b, lat.back()))
            continue;
        lon.push_back(a);
        lat.push_back(b);
    }
    if (nextLine(file, line)) {
        int start = 0;
        while (start < line.size() && (static_cast<unsigned char>(line.at(start)) <= ' '
                                       || static_cast<unsigned char>(line.at(start)) == 127))
            ++start;
        QString text = decodedText(line.mid(start));
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        if (!text.isEmpty())
            bathymetryName = text;
    }
    RMainWindowServices* window = appWin();
    validateBathymetryName(bathymetryName, window ? window->includeDirectory() : QString());

    // The new spine is kept only when part of it lies on the map.
    std::vector<double> oldLon, oldLat;
    oldLon.swap(nodeLon);
    oldLat.swap(nodeLat);
    const int oldCount = nodeCount;
    nodeLon = lon;
    nodeLat = lat;
    nodeCount = int(lon.size());
    if (adjustCoordinates() > 0) {
        unImplement();
        storedFilePath = path;
        defined = true;
        allocatePolygon();
    } else {
        nodeLon.swap(oldLon);
        nodeLat.swap(oldLat);
        nodeCount = oldCount;
    }
    return defined;
}

bool RSection::write(const QString& path, QString* failure) const
{
    if (!defined || path.isEmpty())
        return false;
    QByteArray text;
    text += '>' + name.toLocal8Bit() + '\n';
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%d %f %d %d %d\n", coordinateKind, width, nodeCount, 0, bathymetryColor);
    text += buffer;
    for (int i = 0; i < nodeCount; ++i) {
        std::snprintf(buffer, sizeof buffer, "%f %f \n", nodeLon[size_t(i)], nodeLat[size_t(i)]);
        text += buffer;
    }
    text += bathymetryName.toLocal8Bit() + '\n';
    // Written beside the target and renamed over it, so a failed write leaves the old file.
    return RSaveFile::writeFile(path, text, failure);
}

void RSection::save(const QString& path, QWidget*, QList<QUrl>*, bool askName)
{
    if (!defined)
        return;
    QString target = path.isEmpty() ? filePath() : path;
    if (askName
        && !getFileNameDlg(RMainWindowServices::installed(), QStringLiteral("Save Section..."), 3,
                           QStringLiteral("QEL Sections (*.sec)"), target, target, true, QString()))
        return;
    QString failure;
    if (!write(target, &failure)) {
        messageBox(appWin(), QStringLiteral("Save Section..."),
                   QStringLiteral("The section could not be saved to %1.").arg(QDir::toNativeSeparators(target)),
                   failure, RMainWindowServices::Warning);
        return;
    }
    modified = false;
    if (target != storedFilePath) {
        storedFilePath = target;
        RMapWindow* mw = owner();
        if (RMainWindowServices* window = appWin())
            window->updateStatusBarModePane(mw ? mw->view : nullptr);
    }
}
