/*
 * Reads semicolon-separated gazetteer files into features, each holding polygon pieces in
 * longitude and latitude, and draws those that pass the name and type filters as square marks
 * joined by lines. Loading fills the feature list. Drawing then projects the pieces and records
 * the pixel and feature index of each node it marks in three parallel lists. Picking and the
 * extent query work only on those lists, so they answer for the latest drawing and find nothing
 * before it. A highlighted feature is painted over the picture without touching the lists. Type
 * names can also be listed without loading, from a sorted cache beside the file.
 */
#include "gobjects/RGazetteer.h"

#include "util/host/RMainWindowServices.h"
#include "drawing/RAaSwitcher.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapPath.h"
#include "maps/RMapWindow.h"
#include "gobjects/RSegmentedPolygon.h"
#include "util/RSaveFile.h"
#include "util/Utf8OrLatin1Codec.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString featureMark = QStringLiteral("Feature;");

// The wait cursor while a gazetteer file is read; none without a GUI application.
class WaitCursor
{
public:
    WaitCursor() : shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        // Override cursors form a stack, so the flag taken at construction decides both the push
        // here and the pop in the destructor; the two must stay paired.
        if (shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (shown)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and pop an entry it did not push.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown;
};

// Gazetteer files carry no encoding mark: UTF-8, with stray bytes of older files taken as Latin-1.
void prepareStream(QTextStream& stream)
{
    stream.setCodec(utf8OrLatin1Codec());
}

// Skips the header: every line up to and including the first one holding "Feature;", and one more.
void skipHeader(QTextStream& stream)
{
    // A file without the mark is read to its end here, so the caller then finds no features in it.
    while (!stream.atEnd()) {
        if (stream.readLine().contains(featureMark)) {
            if (!stream.atEnd())
                stream.readLine();
            return;
        }
    }
}

// Text that is no finite number reads as 0, so that "nan" and "inf" never reach the projection.
double coordinate(const QString& field)
{
    bool ok = false;
    const double v = field.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Where the segment from the inside point a to the outside point b leaves the rectangle: the
// largest parameter along it that stays inside every side.
QPointF exitPoint(const QPointF& a, const QPointF& b, double xmin, double xmax, double ymin, double ymax)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t = 1;
    // Each call handles one side: d is the movement towards it and room the distance left. From
    // (8, 5) to (12, 9) in a box of 0 to 10, the right side gives 2/4 = 0.5 and the top 5/4, so t
    // is 0.5 and the exit is (10, 7).
    const auto limit = [&t](double d, double room) {
        if (d > 0)
            t = std::min(t, room / d);
    };
    limit(dx, xmax - a.x());
    limit(-dx, a.x() - xmin);
    limit(dy, ymax - a.y());
    limit(-dy, a.y() - ymin);
    // The caller's inside test works on rounded fractions, so a may lie a hair beyond a side and
    // give a negative room; the exit is then a itself.
    t = std::max(0.0, t);
    return QPointF(a.x() + t * dx, a.y() + t * dy);
}

// The folder of the user's gazetteers, canonical and ending in "/"; empty when unknown.
QString userGazetteerFolder()
{
    RMainWindowServices* main = RMainWindowServices::installed();
    if (!main)
        return QString();
    // The canonical path is empty when the folder does not exist. The closing slash keeps a
    // sibling such as "gazetteers2" from matching as a prefix.
    const QString folder = QFileInfo(main->userDirectory() + QStringLiteral("gazetteers")).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

// Only gazetteers of the user's own folder keep a type cache: a view document may name any path,
// and a cache must not be written beside files elsewhere.
bool keepsTypeCache(const QString& fileName)
{
    const QString folder = userGazetteerFolder();
    const QString path = QFileInfo(fileName).canonicalFilePath();
    // Both sides are canonical, so a path that starts in the folder but leaves it through ".."
    // does not match.
    return !folder.isEmpty() && !path.isEmpty() && path.startsWith(folder);
}

} // namespace

// ---- Features

RGazetteerItem::RGazetteerItem(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    const qint64 end = fields.size();
    // Name, type, count, longitude and latitude are the least a feature needs. A shorter line
    // leaves the name empty, which makes load drop the item.
    if (end < 5)
        return;
    name = fields.at(0);
    type = fields.at(1);
    qint64 c = 2;
    // Walks over groups of a node count n followed by n longitude/latitude pairs. In
    // "Rome;city;1;12.5;41.9" c is 2 and n is 1, the pair is in fields 3 and 4, and c moves on to
    // 5, the end. Fields that are no integer, or 0, are stepped over one at a time.
    while (c < end) {
        bool ok = false;
        const qint64 n = fields.at(int(c)).toInt(&ok);
        // 64 bits: a count near the integer limit must not wrap into the fields.
        if (!ok || n == 0) {
            ++c;
            continue;
        }
        // c + 2 * n is the index of the group's last latitude. Checking it before the vectors are
        // made also keeps a huge count from allocating memory. Groups read before a bad one stay
        // in the feature.
        if (n < 0 || c + 2 * n >= end)
            break;
        std::vector<double> lons(static_cast<size_t>(n));
        std::vector<double> lats(static_cast<size_t>(n));
        for (qint64 k = 0; k < n; ++k) {
            lons[size_t(k)] = coordinate(fields.at(int(c + 1 + 2 * k)));
            lats[size_t(k)] = coordinate(fields.at(int(c + 2 + 2 * k)));
        }
        // One group can come back as several pieces; each is stored as a polygon of its own, and
        // no line is drawn between them.
        RMapPath path(lons.data(), lats.data(), int(n), -1);
        for (const RSegmentedPolygon* piece : path.pieces()) {
            if (!piece->points.isEmpty())
                polygons.append(piece->points);
        }
        c += 2 * n + 1;
    }
}

// The name filter matches any part of the name, the type filter only the whole type; both respect
// case, and an empty filter passes everything.
bool RGazetteerItem::isValid(const QString& nameFilter, const QString& typeFilter) const
{
    return (nameFilter.isEmpty() || name.contains(nameFilter, Qt::CaseSensitive))
           && (typeFilter.isEmpty() || type == typeFilter);
}

// Returns the number of marks recorded, not painted, so a call with a negative index gives 0.
int RGazetteerItem::draw(QPainter* painter, RGazetteer* gazetteer, int index)
{
    RGeographicMap* map = gazetteer->mapWindow ? gazetteer->mapWindow->geographicMap() : nullptr;
    if (!map)
        return 0;
    double west = 0, east = 0, south = 0, north = 0;
    map->domain(west, east, south, north);
    int marks = 0;
    for (const QPolygonF& piece : qAsConst(polygons)) {
        marks += drawPiece(painter, gazetteer, &piece, 0, index);
        // A map reaching west of 0 needs nodes stored east of 180 a second time, 360 degrees
        // lower: on a domain from -30 to 60, longitude 350 is outside but appears at -10.
        if (west < 0)
            marks += drawPiece(painter, gazetteer, &piece, 360, index);
    }
    drawn = marks > 0;
    return marks;
}

// Marks every node inside the map's domain and joins neighbouring ones. A run of inside nodes is
// collected in line and stroked when the path leaves the domain or ends; at a crossing the line is
// cut at the border. The test and the cut are done in longitude and latitude, before projection.
int RGazetteerItem::drawPiece(QPainter* painter, RGazetteer* gazetteer, const QPolygonF* piece, double shift,
                              int index)
{
    RMapWindow* window = gazetteer->mapWindow;
    RGeographicMap* map = window ? window->geographicMap() : nullptr;
    if (!map || !piece || !painter)
        return 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    map->domain(xmin, xmax, ymin, ymax);
    const int n = piece->size();
    const int s = gazetteer->markerSide();
    // Single points get the full marker side, nodes of longer pieces half of it. The offset is
    // half of the chosen side and centres the square: a side of 8 gives 8 and 4, or 4 and 2.
    const int side = n == 1 ? s : s / 2;
    const int offset = n == 1 ? s / 2 : s / 4;

    const auto pixel = [&](QPointF p) {
        double x = p.x();
        double y = p.y();
        map->project(x, y);
        return window->pixelPoint(x, y);
    };
    // The line takes the brush colour, so highlights and normal drawing share this code. Clearing
    // line starts the next run, and marks painted afterwards are filled without an outline.
    const auto strokeLine = [painter](QPolygon& line) {
        painter->setPen(QPen(painter->brush().color(), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawPolyline(line);
        line.clear();
        painter->setPen(Qt::NoPen);
    };

    QPolygon line;
    int marks = 0;
    bool previousInside = false;
    QPointF previous;
    for (int k = 0; k < n; ++k) {
        const QPointF point(piece->at(k).x() - shift, piece->at(k).y());
        // A domain of zero width or height makes the fraction infinite or undefined; the
        // comparisons then fail and the node counts as outside.
        const double fx = (point.x() - xmin) / (xmax - xmin);
        const double fy = (point.y() - ymin) / (ymax - ymin);
        const bool inside = fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1;
        if (inside) {
            // Coming back in, the run starts at the border. exitPoint needs the inside end first,
            // so the segment is passed in reverse.
            if (k > 0 && !previousInside)
                line.append(pixel(exitPoint(point, previous, xmin, xmax, ymin, ymax)));
            const QPoint p = pixel(point);
            line.append(p);
            painter->drawRect(p.x() - offset, p.y() - offset, side, side);
            // A negative index paints without recording, which lets the highlight reuse this code
            // without adding duplicate marks.
            if (index >= 0) {
                gazetteer->appendMark(p.x(), p.y(), index);
                ++marks;
            }
        } else if (k > 0 && previousInside) {
            line.append(pixel(exitPoint(previous, point, xmin, xmax, ymin, ymax)));
            strokeLine(line);
        }
        previousInside = inside;
        previous = point;
    }
    // A run of one node is already shown by its mark and needs no line.
    if (line.size() > 1)
        strokeLine(line);
    return marks;
}

// ---- Gazetteer

RGazetteer::RGazetteer(RMapWindow* mapWindow, const QString& fileName, SymbolType symbolType, int color,
                       double symbolSize, double fontSize)
    : RGObject(mapWindow, otGazetteer, true, true, false), mapWindow(mapWindow), fileName(fileName),
      symbolType(symbolType), color(color), symbolSize(symbolSize), fontSize(fontSize)
{
    // The parameter hides the member, hence this->. A default size of 12 gives 0.9 * 12 + 1 =
    // 11.8; without a map window the result is 10.
    if (this->fontSize <= 0)
        this->fontSize = std::max(10.0, 0.9 * (mapWindow ? mapWindow->defaultFontSize() : 0.0) + 1);
    load(fileName);
}

RGazetteer::~RGazetteer() = default;

// Everything tied to the old file is reset before the new one is opened, since marks and the
// current index refer to positions in items. A file that cannot be opened therefore leaves an
// empty gazetteer carrying the new name. Returns the number of features.
int RGazetteer::load(const QString& path)
{
    WaitCursor wait;
    items.clear();
    currentIndex = -1;
    markX.clear();
    markY.clear();
    markItem.clear();
    fileName = path;
    nameFilter.clear();
    typeFilter.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QTextStream stream(&file);
    prepareStream(stream);
    skipHeader(stream);
    while (!stream.atEnd()) {
        auto item = std::make_unique<RGazetteerItem>(stream.readLine());
        if (!item->name.isEmpty())
            items.push_back(std::move(item));
    }
    return size();
}

void RGazetteer::attributes(QString& file, QString& names, QString& types, SymbolType& symbol, int& markColor,
                            double& markSize) const
{
    file = fileName;
    names = nameFilter;
    types = typeFilter;
    symbol = symbolType;
    markColor = color;
    markSize = symbolSize;
}

// Only stores the values; marks and captured pieces keep the earlier state until the next drawing.
void RGazetteer::setAttributes(const QString& names, const QString& types, SymbolType symbol, int markColor,
                               double markSize)
{
    nameFilter = names;
    typeFilter = types;
    symbolType = symbol;
    color = markColor;
    symbolSize = markSize;
}

QStringList RGazetteer::typeList(const QString& path)
{
    WaitCursor wait;
    QStringList types;
    const bool cached = keepsTypeCache(path);
    const QString cachePath = path + QStringLiteral(".types");
    const QFileInfo gazetteerInfo(path);
    const QFileInfo cacheInfo(cachePath);
    // The cache must be strictly newer than the gazetteer; with equal times the list is built
    // again. A cache that fails to open also falls through to the full read.
    if (cached && cacheInfo.isFile() && gazetteerInfo.lastModified() < cacheInfo.lastModified()) {
        QFile cache(cachePath);
        if (cache.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream stream(&cache);
            prepareStream(stream);
            while (!stream.atEnd()) {
                const QString type = stream.readLine();
                if (!type.isEmpty())
                    types.append(type);
            }
            return types;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return types;
    QTextStream stream(&file);
    prepareStream(stream);
    skipHeader(stream);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        const int first = line.indexOf(QLatin1Char(';'));
        if (first < 0)
            continue;
        const int second = line.indexOf(QLatin1Char(';'), first + 1);
        // The type lies between the first two semicolons: in "Rome;city;1" they are at 4 and 9, so
        // 4 characters from position 5 are taken. Without a second one, -1 takes the rest of the
        // line.
        const QString type = line.mid(first + 1, second < 0 ? -1 : second - first - 1);
        if (!type.isEmpty() && !types.contains(type))
            types.append(type);
    }
    // Sorted before it is written, so the cached and the freshly read list have the same order.
    types.sort(Qt::CaseSensitive);
    if (cached) {
        // Replaced whole or not at all; a cache that cannot be written is simply not kept.
        RSaveFile cache(cachePath);
        if (cache.open(QIODevice::WriteOnly | QIODevice::Text)) {
            QTextStream out(&cache);
            out.setCodec("UTF-8");
            for (const QString& type : qAsConst(types))
                out << type << '\n';
            // The stream buffers its text; it must reach the file before commit puts the file in
            // place.
            out.flush();
            cache.commit();
        }
    }
    return types;
}

// Null for an index out of range. The gazetteer keeps ownership, and the next load destroys the
// item.
RGazetteerItem* RGazetteer::itemAt(int index) const
{
    return index >= 0 && index < size() ? items[size_t(index)].get() : nullptr;
}

// Returns the feature index of the mark closest to the pixel, or -1 when none is near enough. On
// equal distances the earlier mark wins.
int RGazetteer::nearestItem(const QPoint& point)
{
    const int m = markX.size();
    lastQuery = point;
    if (m == 0)
        return -1;
    // The limit is a squared pixel distance: 500 reaches about 22 pixels. With few marks the reach
    // grows, to about 471 pixels for 9 marks and 1414 for a single one.
    qint64 limit = m <= 9 ? std::max(500, 2000000 / m) : 500;
    int found = -1;
    for (int i = 0; i < m; ++i) {
        const qint64 dx = qint64(markX.at(i)) - point.x();
        const qint64 dy = qint64(markY.at(i)) - point.y();
        const qint64 d = dx * dx + dy * dy;
        if (d < limit) {
            limit = d;
            found = i;
        }
    }
    return found < 0 ? -1 : markItem.at(found);
}

// Removes the old highlight, then paints the new one in red. An index out of range or a feature
// the filters reject just leaves nothing selected. Without a painter only the index changes.
bool RGazetteer::setCurrentItem(int index, QPainter* painter)
{
    RAaSwitcher antialiasing(painter, false);
    if (currentIndex != -1) {
        if (painter) {
            // The highlight is wiped by repainting the map and then the captured gazetteer above
            // it; the reverse order would cover the marks.
            if (mapWindow)
                mapWindow->paintMW(painter, nullptr);
            for (const RPixmap& piece : qAsConst(pieces))
                piece.paint(painter);
        }
        currentIndex = -1;
    }
    RGazetteerItem* item = itemAt(index);
    if (item && item->isValid(nameFilter, typeFilter)) {
        if (painter) {
            painter->setBrush(QBrush(Qt::red));
            painter->setPen(QPen(QBrush(Qt::red), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            item->draw(painter, this, -1);
        }
        currentIndex = index;
    }
    return currentIndex != -1;
}

// Forgets the marks but keeps the features, so picking finds nothing until the next drawing.
void RGazetteer::clear(QPainter* painter)
{
    markX.clear();
    markY.clear();
    markItem.clear();
    if (painter && mapWindow)
        mapWindow->paintMW(painter, nullptr);
}

// Extent and mean of a feature's mark centres in pixels; returns how many marks it has. With none,
// all outputs are 0, so callers must check the count.
int RGazetteer::boundingRect(int item, int& meanX, int& meanY, int& minX, int& minY, int& maxX, int& maxY) const
{
    meanX = meanY = minX = minY = maxX = maxY = 0;
    qint64 sumX = 0;
    qint64 sumY = 0;
    int count = 0;
    for (int i = 0; i < markItem.size(); ++i) {
        if (markItem.at(i) != item)
            continue;
        const int x = markX.at(i);
        const int y = markY.at(i);
        // The first mark replaces the zeros set above, which would otherwise count as an extreme.
        if (count == 0) {
            minX = maxX = x;
            minY = maxY = y;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        sumX += x;
        sumY += y;
        ++count;
    }
    if (count > 0) {
        meanX = int(sumX / count);
        meanY = int(sumY / count);
    }
    return count;
}

int RGazetteer::markerSide() const
{
    // symbolSize is in millimetres: 2.5 at 40 pixels per centimetre gives 10. The result is cut to
    // whole pixels, so a tiny symbol can reach 0.
    return mapWindow ? int(symbolSize * 0.1 * mapWindow->xPixelsPerCm) : 0;
}

// The three lists must grow together: the same position in each describes one mark.
void RGazetteer::appendMark(int x, int y, int item)
{
    markX.append(x);
    markY.append(y);
    markItem.append(item);
}

void RGazetteer::capture(QPixmap* pixmap, RWindow* target)
{
    if (!pixmap)
        return;
    drawForCapture(pixmap, target);
    // Drawing has to come first because it sets this rectangle. The qualifier is needed since the
    // method boundingRect hides the base class member.
    captureRect(pixmap, RGObject::boundingRect, 2, true, true);
}

// Screen only: PostScript output is ignored and a null painter is no error. The window argument is
// unused too; positions come from mapWindow.
QEL::Status RGazetteer::draw(QPainter* painter, RPostscript*, RWindow*)
{
    if (!painter)
        return QEL::NoErr;
    RAaSwitcher antialiasing(painter, false);
    const QColor c = mapWindow ? mapWindow->colorScale.colorf(color) : QColor(Qt::black);
    painter->setBrush(QBrush(c));
    painter->setPen(QPen(QBrush(c), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    drawItems(painter);
    return QEL::NoErr;
}

void RGazetteer::drawItems(QPainter* painter)
{
    // Emptied first, as every drawing appends its marks anew; leftovers would be picked at
    // outdated pixels.
    markX.clear();
    markY.clear();
    markItem.clear();
    for (int i = 0; i < size(); ++i) {
        RGazetteerItem* item = items[size_t(i)].get();
        if (item->isValid(nameFilter, typeFilter))
            item->draw(painter, this, i);
        else
            item->drawn = false;
    }
    const int n = markX.size();
    // With nothing marked, the invalid rectangle resets the bounding rectangle to empty instead of
    // keeping the one from an earlier drawing.
    if (n == 0) {
        setBoundingRect(QRect(), 0, false);
        return;
    }
    setBoundingRect(markX.constData(), markY.constData(), n, 0.05 * (mapWindow ? mapWindow->xPixelsPerCm : 0), false);
}
