#include "gobjects/RContour.h"

#include "gobjects/RSegmentedPolygon.h"
#include "maps/RGeographicMap.h"
#include "util/ByteCursor.h"
#include "util/PlaneGeometry.h"

#include <QFile>
#include <QPolygonF>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
bool isMissing(double v)
{
    return !(std::fabs(v) < 1e10);
}

// Node kinds of one cell's ring.
enum NodeKind { Corner, Exit, Entry };

// The part of one cell at or above the level; corners counter-clockwise from (x0, y0). The stretch
// from each crossing that leaves the region to the next one that enters it is the contour line.
RSegmentedPolygon* cellPolygon(const double* cx, const double* cy, const double* cv, double level)
{
    QPolygonF nodes;
    std::vector<NodeKind> kinds;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        const bool in = cv[k] >= level;
        if (in) {
            nodes << QPointF(cx[k], cy[k]);
            kinds.push_back(Corner);
        }
        if (in != (cv[n] >= level)) {
            const double t = (level - cv[k]) / (cv[n] - cv[k]);
            nodes << QPointF(cx[k] + t * (cx[n] - cx[k]), cy[k] + t * (cy[n] - cy[k]));
            kinds.push_back(in ? Exit : Entry);
        }
    }
    // Starting at an entry keeps every exit next to the entry that follows it.
    int first = 0;
    while (kinds[first] != Entry)
        ++first;
    auto* polygon = new RSegmentedPolygon;
    const int n = nodes.size();
    for (int k = 0; k < n; ++k) {
        const int at = (first + k) % n;
        if (kinds[at] == Exit) {
            polygon->segmentStarts.push_back(k);
            polygon->segmentCounts.push_back(2);
        }
        polygon->points << nodes.at(at);
    }
    polygon->points << nodes.at(first);
    return polygon;
}

RSegmentedPolygon* rectanglePolygon(double x0, double y0, double x1, double y1)
{
    auto* polygon = new RSegmentedPolygon;
    polygon->points << QPointF(x0, y0) << QPointF(x1, y0) << QPointF(x1, y1) << QPointF(x0, y1) << QPointF(x0, y0);
    return polygon;
}

// A polygon record of a binary contour-polygon file; null when rejected.
RSegmentedPolygon* readBinaryPolygon(ByteCursor& in, RGeographicMap* map)
{
    int32_t n = 0;
    if (!in.read(n) || n < 3)
        return nullptr;
    double xStep = 0, xOffset = 0, yStep = 0, yOffset = 0;
    if (!in.read(xStep) || !in.read(xOffset) || !in.read(yStep) || !in.read(yOffset))
        return nullptr;
    // Both integer arrays must be in the file before anything is reserved for them.
    if (int64_t(n) * 8 > in.remaining())
        return nullptr;
    const int64_t xStart = in.position();
    const int64_t yStart = xStart + int64_t(n) * 4;
    auto polygon = std::make_unique<RSegmentedPolygon>();
    polygon->points.reserve(n);
    for (int32_t k = 0; k < n; ++k) {
        int32_t xi = 0, yi = 0;
        in.seek(xStart + int64_t(k) * 4);
        in.read(xi);
        in.seek(yStart + int64_t(k) * 4);
        in.read(yi);
        double x = xi * xStep + xOffset;
        double y = yi * yStep + yOffset;
        if (map)
            map->project(x, y);
        polygon->points << QPointF(x, y);
    }
    in.seek(yStart + int64_t(n) * 4);
    int32_t m = 0;
    if (!in.read(m) || m < 0 || int64_t(m) * 8 > in.remaining())
        return nullptr;
    for (int32_t k = 0; k < m; ++k) {
        int32_t start = 0, count = 0;
        in.read(start);
        in.read(count);
        polygon->segmentStarts.push_back(start);
        polygon->segmentCounts.push_back(count);
    }
    return polygon.release();
}
} // namespace

RContour::RContour(const double* x, int nx, const double* y, int ny, const double* values, const RContourSpec& spec)
    : contourSpec(spec)
{
    if (!x || !y || !values || nx < 2 || ny < 2)
        return;
    const double level = spec.level;
    for (int j = 0; j + 1 < ny; ++j) {
        // Runs of cells wholly at or above the level become one rectangle.
        int runStart = -1;
        auto closeRun = [&](int end) {
            if (runStart >= 0)
                addPolygon(rectanglePolygon(x[runStart], y[j], x[end], y[j + 1]));
            runStart = -1;
        };
        for (int i = 0; i + 1 < nx; ++i) {
            const double cv[4] = {values[i + j * nx], values[i + 1 + j * nx], values[i + 1 + (j + 1) * nx],
                                  values[i + (j + 1) * nx]};
            bool missing = false;
            int above = 0;
            for (double v : cv) {
                missing = missing || isMissing(v);
                above += v >= level ? 1 : 0;
            }
            if (!missing && above == 4) {
                if (runStart < 0)
                    runStart = i;
                continue;
            }
            closeRun(i);
            if (missing || above == 0)
                continue;
            const double cx[4] = {x[i], x[i + 1], x[i + 1], x[i]};
            const double cy[4] = {y[j], y[j], y[j + 1], y[j + 1]};
            addPolygon(cellPolygon(cx, cy, cv, level));
        }
        closeRun(nx - 1);
    }
}

RContour::~RContour()
{
    clear();
}

void RContour::addPolygon(RSegmentedPolygon* polygon)
{
    if (polygon)
        polygonList.push_back(polygon);
}

void RContour::clear()
{
    for (RSegmentedPolygon* polygon : polygonList)
        delete polygon;
    polygonList.clear();
}

void RContour::adjustXCoords(double shift)
{
    for (RSegmentedPolygon* polygon : polygonList) {
        for (QPointF& point : polygon->points)
            point.rx() += shift;
    }
}

void RContour::project(RGeographicMap* map)
{
    if (!map || map->mapType() == RGeographicMap::DefaultProjection)
        return;
    for (RSegmentedPolygon* polygon : polygonList)
        map->project(polygon->points);
}

bool RContour::read(const QString& path, bool binary, RGeographicMap* map)
{
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return binary ? readBinary(bytes, map) : readText(bytes, map);
}

bool RContour::readBinary(const QByteArray& bytes, RGeographicMap* map)
{
    ByteCursor in(bytes);
    int16_t tag = 0, version = 0;
    if (!in.read(tag) || !in.read(version))
        return false;
    in.setSwapped(version > 100);
    double level = 0;
    int32_t count = 0;
    if (!in.read(level) || !in.read(count) || count < 1)
        return false;
    // Every polygon record takes at least its header and three points.
    const int64_t smallestRecord = 4 + 32 + 3 * 8 + 4;
    if (int64_t(count) > in.remaining() / smallestRecord + 1)
        count = int32_t(in.remaining() / smallestRecord + 1);
    for (int32_t k = 0; k < count; ++k) {
        RSegmentedPolygon* polygon = readBinaryPolygon(in, map);
        if (!polygon)
            break;
        addPolygon(polygon);
    }
    contourSpec.level = level;
    return !polygonList.empty();
}

bool RContour::readText(const QByteArray& bytes, RGeographicMap* map)
{
    QTextStream in(bytes);
    double level = 0;
    int count = 0;
    in >> level >> count;
    if (in.status() != QTextStream::Ok || count < 1)
        return false;
    // A number takes at least two characters with its separator.
    auto fits = [&](qint64 numbers) { return numbers >= 0 && numbers * 2 <= bytes.size(); };
    for (int k = 0; k < count && fits(count); ++k) {
        int n = 0;
        in >> n;
        if (in.status() != QTextStream::Ok || n < 3 || !fits(qint64(n) * 2))
            break;
        auto polygon = std::make_unique<RSegmentedPolygon>();
        for (int p = 0; p < n; ++p) {
            double x = 0, y = 0;
            in >> x >> y;
            if (map)
                map->project(x, y);
            polygon->points << QPointF(x, y);
        }
        int m = 0;
        in >> m;
        if (in.status() != QTextStream::Ok || m < 0 || !fits(qint64(m) * 2))
            break;
        for (int s = 0; s < m; ++s) {
            int start = 0, length = 0;
            in >> start >> length;
            polygon->segmentStarts.push_back(start);
            polygon->segmentCounts.push_back(length);
        }
        if (in.status() != QTextStream::Ok)
            break;
        addPolygon(polygon.release());
    }
    contourSpec.level = level;
    return !polygonList.empty();
}

RContourLabelSet::RContourLabelSet(const QList<RContour*>& contours, double cmPerUnitX, double cmPerUnitY,
                                   const QPolygonF* clipPolygon, const RField*, float)
{
    const double spacing = labelSpacingCm;
    for (const RContour* contour : contours) {
        double run = spacing / 2;
        QList<QPointF> placed;
        for (const RSegmentedPolygon* polygon : contour->polygons()) {
            for (int s = 0; s < int(polygon->segmentCounts.size()); ++s) {
                const QPointF* points = polygon->strokeSegmentData(s);
                if (!points)
                    continue;
                const int available = int(polygon->points.constData() + polygon->points.size() - points);
                const int count = std::min(polygon->segmentCounts[s], available);
                for (int k = 0; k + 1 < count; ++k) {
                    const double dx = (points[k + 1].x() - points[k].x()) * cmPerUnitX;
                    const double dy = (points[k + 1].y() - points[k].y()) * cmPerUnitY;
                    run += std::hypot(dx, dy);
                    if (run < spacing)
                        continue;
                    const QPointF at = (points[k] + points[k + 1]) / 2;
                    if (clipPolygon && !myPtInPolygon(*clipPolygon, at.x(), at.y()))
                        continue;
                    // Lines of one level wander back and forth: labels keep apart on the page.
                    bool crowded = false;
                    for (const QPointF& other : placed) {
                        crowded = crowded || std::hypot((other.x() - at.x()) * cmPerUnitX,
                                                        (other.y() - at.y()) * cmPerUnitY) < spacing / 2;
                    }
                    if (crowded)
                        continue;
                    double angle = std::atan2(dy, dx) * 180 / M_PI;
                    // Labels read from left to right.
                    if (angle > 90)
                        angle -= 180;
                    else if (angle < -90)
                        angle += 180;
                    RContourLabel label;
                    label.x = at.x();
                    label.y = at.y();
                    label.angle = angle;
                    label.value = contour->spec().level;
                    label.fontSize = dfltLabelFontSize;
                    label.color = contour->spec().lineColor;
                    labels.append(label);
                    placed.append(at);
                    run = 0;
                }
            }
        }
    }
}
