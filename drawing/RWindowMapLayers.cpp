#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/RSegmentedPolygon.h"
#include "maps/RMapPath.h"
#include "maps/RGeographicMap.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <functional>

namespace {
constexpr int fallbackCoastFill = 7;
constexpr int fallbackCoastLine = 0;

// The coastline strokes a map window laid under its stations, kept so that the same strokes over the
// stations are laid again instead of drawn anew. They are opaque and unblended, so that laying them on
// sets exactly the pixels stroking would set; anything that could move a pixel keeps them from use.
struct CoastlineStrokes
{
    const RWindow* window = nullptr;
    const QPaintDevice* device = nullptr;
    QString files;
    QPen pen;
    QTransform matrix;
    QPainterPath clip;
    int mapType = -1;
    double domain[4] = {};
    double pole[2] = {};
    QImage image;
};

CoastlineStrokes& keptCoastlineStrokes()
{
    thread_local CoastlineStrokes kept;
    return kept;
}

// Whether the clip is a rectangle along the axes: it takes whole pixels, where an outline of any
// other shape clipped with antialiasing blends the strokes at its border.
bool isRectangle(const QPainterPath& clip)
{
    const int n = clip.elementCount();
    if (n < 4 || n > 5)
        return false;
    const QRectF box = clip.boundingRect();
    for (int k = 0; k < n; ++k) {
        const QPainterPath::Element e = clip.elementAt(k);
        if ((e.x != box.left() && e.x != box.right()) || (e.y != box.top() && e.y != box.bottom()))
            return false;
    }
    return true;
}

// An empty, transparent picture of the painter's device for strokes; null when the painter paints
// onto anything but a picture in memory at one device pixel per pixel, or could blend or move them.
QImage strokePicture(QPainter* painter)
{
    if (!painter || !painter->isActive() || (painter->hasClipping() && !isRectangle(painter->clipPath()))
        || !painter->worldTransform().isIdentity()
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0
        || !painter->pen().brush().isOpaque() || painter->pen().style() != Qt::SolidLine)
        return QImage();
    QSize size;
    if (const auto* pixmap = dynamic_cast<const QPixmap*>(painter->device())) {
        if (pixmap->devicePixelRatioF() != 1.0)
            return QImage();
        size = pixmap->size();
    } else if (const auto* image = dynamic_cast<const QImage*>(painter->device())) {
        if (image->devicePixelRatioF() != 1.0)
            return QImage();
        size = image->size();
    } else {
        return QImage();
    }
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (!picture.isNull())
        picture.fill(Qt::transparent);
    return picture;
}

// The file of a layer inside the map's series folder, or empty when the names (from view documents
// or downloaded settings) would lead anywhere else.
QString layerFile(const RGeographicMap* map, const QString& directory, const QString& layerName,
                  const QString& fileName)
{
    if (!RMapLayer::isPlainName(layerName) || !RMapLayer::isPlainName(map->series.name))
        return QString();
    const QString seriesDir = QDir::cleanPath(map->seriesDirPath()) + "/";
    const QString path = QDir::cleanPath(directory + fileName);
    return path.startsWith(seriesDir) ? directory + fileName : QString();
}

QString tiledKey(const QList<int>& tiles, const QString& directory, const QString& fileName)
{
    QString key = directory + fileName;
    for (int tile : tiles)
        key += QLatin1Char(' ') + QString::number(tile);
    return key;
}

// The state of the window and its map that the strokes' pixels follow, with the painter's pen and clip.
CoastlineStrokes strokeState(const RWindow* window, QPainter* painter, const QString& files)
{
    CoastlineStrokes state;
    const RGeographicMap* map = window->geographicMap();
    state.window = window;
    state.device = painter->device();
    state.files = files;
    state.pen = painter->pen();
    state.matrix = window->matrix;
    state.clip = painter->clipPath();
    state.mapType = map->mapType();
    map->domain(state.domain[0], state.domain[1], state.domain[2], state.domain[3]);
    map->pole(state.pole[0], state.pole[1]);
    return state;
}

// With sameTarget, also of the same window onto the same device.
bool sameStrokes(const CoastlineStrokes& a, const CoastlineStrokes& b, bool sameTarget = true)
{
    return (!sameTarget || (a.window == b.window && a.device == b.device)) && a.files == b.files && a.pen == b.pen
        && a.matrix == b.matrix && a.clip == b.clip && a.mapType == b.mapType
        && std::equal(a.domain, a.domain + 4, b.domain) && std::equal(a.pole, a.pole + 2, b.pole);
}

// The coastline strokes of the last drawCoastlinesKept, for any window: the state without window
// and device, with the sizes and times of the files, which a download may replace.
struct SharedCoastlineStrokes
{
    CoastlineStrokes strokes;
    QString stamp;
};

SharedCoastlineStrokes& sharedCoastlineStrokes()
{
    thread_local SharedCoastlineStrokes shared;
    return shared;
}

// The painter's hints, pen, brush and font on the painter of the strokes' own picture.
void takePainterState(QPainter* strokes, const QPainter* painter)
{
    strokes->setRenderHints(painter->renderHints());
    strokes->setPen(painter->pen());
    strokes->setBrush(painter->brush());
    strokes->setFont(painter->font());
}

QString fileStamp(const QString& cdtPath)
{
    QString stamp;
    QString cdiPath = cdtPath;
    cdiPath.replace(cdiPath.size() - 4, 4, QStringLiteral(".cdi"));
    for (const QString& path : {cdtPath, cdiPath}) {
        const QFileInfo info(path);
        stamp += QString::number(info.exists() ? info.size() : -1) + QLatin1Char(' ')
            + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char(' ');
    }
    return stamp;
}

// Lays the shared strokes when they were made in the same state on a picture of the same size; else
// strokes into a picture of their own, lays that and shares it. False, with nothing drawn, where the
// picture could differ from stroking directly.
bool layOrShareCoastlineStrokes(RWindow* window, QPainter* painter, const QString& cdtPath, double thinning,
                                const std::function<void(QPainter*)>& stroke)
{
    QImage picture = strokePicture(painter);
    if (picture.isNull() || (painter->hasClipping() && !window->clipping))
        return false;
    const CoastlineStrokes state = strokeState(window, painter, cdtPath);
    const QString stamp = fileStamp(cdtPath) + QString::number(thinning);
    SharedCoastlineStrokes& shared = sharedCoastlineStrokes();
    if (!shared.strokes.image.isNull() && shared.strokes.image.size() == picture.size() && shared.stamp == stamp
        && sameStrokes(shared.strokes, state, false)) {
        painter->drawImage(QPointF(0, 0), shared.strokes.image);
        return true;
    }
    {
        QPainter strokes(&picture);
        takePainterState(&strokes, painter);
        if (painter->hasClipping()) {
            window->clip(&strokes, -1, lwNone);
            if (!(strokes.clipPath() == painter->clipPath()))
                return false;
        }
        stroke(&strokes);
    }
    painter->drawImage(QPointF(0, 0), picture);
    shared.strokes = state;
    shared.strokes.image = picture;
    shared.stamp = stamp;
    return true;
}

// Strokes the coastline into a picture of its own, with the window's clip, and lays that on the
// painter's picture, keeping it for the strokes over the stations; false, with nothing drawn, where
// the picture could differ from stroking directly.
bool keepCoastlineStrokes(RWindow* window, QPainter* painter, const QString& files,
                          const std::function<void(QPainter*)>& stroke)
{
    if (!window->clipping)
        return false;
    QImage picture = strokePicture(painter);
    if (picture.isNull())
        return false;
    {
        QPainter strokes(&picture);
        takePainterState(&strokes, painter);
        window->clip(&strokes, -1, lwNone);
        if (!(strokes.clipPath() == painter->clipPath()))
            return false;
        stroke(&strokes);
    }
    painter->drawImage(QPointF(0, 0), picture);
    CoastlineStrokes& kept = keptCoastlineStrokes();
    kept = strokeState(window, painter, files);
    kept.image = picture;
    return true;
}

// Lays the kept strokes again when they are the very ones the painter would stroke now.
bool layKeptCoastlineStrokes(const RWindow* window, QPainter* painter, const QString& files)
{
    const CoastlineStrokes& kept = keptCoastlineStrokes();
    if (kept.image.isNull() || strokePicture(painter).size() != kept.image.size()
        || !sameStrokes(kept, strokeState(window, painter, files)))
        return false;
    painter->drawImage(QPointF(0, 0), kept.image);
    return true;
}
} // namespace

bool RWindow::drawMapLayers(QPainter* painter, RPostscript* ps, bool flag)
{
    if (!geographicMap())
        return false;
    keptCoastlineStrokes() = CoastlineStrokes();
    if (ps) {
        ps->objectBegin("MapLayers", true);
        clipPS(ps, nullptr);
    }
    for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
        drawMapLayerSet(painter, ps, RMapLayerSet::ID(id), flag);
    if (ps)
        ps->objectEnd("MapLayers", true);
    return true;
}

void RWindow::drawMapLayerSet(QPainter* painter, RPostscript* ps, RMapLayerSet::ID id, bool flag)
{
    RGeographicMap* map = geographicMap();
    if (!map || id < 0 || id >= RMapLayerSet::maxLayerSetCount)
        return;
    const RMapLayerSet& set = map->layerSets[id];
    if (set.layers.isEmpty())
        return;
    QList<int> tiles = map->series.tileList(map);
    const bool singleFile = map->series.type == RMapLayerSeries::SingleFile;
    const bool tiled = map->series.type == RMapLayerSeries::Tiled && !tiles.isEmpty();
    const bool contourTiles = id == RMapLayerSet::OceanBathymetry || id == RMapLayerSet::LandTopography;
    const QString prefix = id == RMapLayerSet::OceanBathymetry ? "b" : id == RMapLayerSet::LandTopography ? "t" : "";
    const QString seriesDir = map->seriesDirPath();
    const QString directory = singleFile ? RMapLayerSet::coastDir(QString(), seriesDir, id) : seriesDir;
    const int topoCount = map->layerSets[RMapLayerSet::LandTopography].layers.size();

    int index = 0;
    for (auto it = set.layers.cbegin(); it != set.layers.cend(); ++it, ++index) {
        const RMapLayer& layer = it.value();
        const double fill = set.colorfIndex(index, topoCount, layer.fillColor, flag);
        const double line = set.colorfIndex(index, topoCount, layer.lineColor, flag);
        const LineWidth width = LineWidth(layer.lineWidth);
        const LineStyle style = LineStyle(layer.lineStyle);
        // The layer's file: a test of the names comes first, so a path stays inside the series.
        const QString cdtName = layer.name + ".cdt";
        const QString cspName = prefix + layer.name + ".csp";
        if (layerFile(map, directory, layer.name, cdtName).isEmpty())
            continue;
        auto drawFiles = [&](bool filling, double fillColor, double lineColor, LineWidth w, LineStyle s,
                             QPainter* onto = nullptr, RPostscript* into = nullptr) {
            QPainter* p = onto || into ? onto : painter;
            RPostscript* d = onto || into ? into : ps;
            if (singleFile)
                drawCdt(p, d, directory + cdtName, filling);
            else if (tiled && contourTiles)
                drawCsp(p, d, &tiles, directory, cspName, fillColor, lineColor, w, s);
            else if (tiled)
                drawCdt(p, d, &tiles, directory, cdtName, filling);
        };
        if (fill > -1) {
            setBrush(painter, ps, fill, true);
            drawFiles(true, fill, -1, lwThin, lsSolid);
        }
        if (line > -1) {
            setPen(painter, ps, line, width, style);
            // The coastline that drawCoastlines strokes again over the stations.
            const QString files = singleFile ? directory + cdtName : tiledKey(tiles, directory, cdtName);
            if (id == RMapLayerSet::Coastlines && it.key() == 0 && !(tiled && contourTiles)
                && keepCoastlineStrokes(this, painter, files,
                                        [&](QPainter* onto) { drawFiles(false, -1, line, width, style, onto); })) {
                if (ps)
                    drawFiles(false, -1, line, width, style, nullptr, ps);
            } else {
                drawFiles(false, -1, line, width, style);
            }
        }
    }
}

void RWindow::drawCoastlines(QPainter* painter, RPostscript* ps, bool fill, bool lines)
{
    drawCoastlineLayer(painter, ps, fill, lines, false);
}

void RWindow::drawCoastlinesKept(QPainter* painter, double thinning)
{
    drawCoastlineLayer(painter, nullptr, false, true, true, thinning);
}

void RWindow::forgetKeptCoastlines()
{
    sharedCoastlineStrokes() = SharedCoastlineStrokes();
}

void RWindow::drawCoastlineLayer(QPainter* painter, RPostscript* ps, bool fill, bool lines, bool shared,
                                 double thinning)
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    const RMapLayerSet& set = map->layerSets[RMapLayerSet::Coastlines];
    if (set.layers.isEmpty())
        return;
    const RMapLayer layer = set.layers.contains(0) ? set.layers.value(0) : RMapLayer("World");
    const QString directory = map->seriesDirPath();
    const QString fileName = layer.name + ".cdt";
    if (layerFile(map, directory, layer.name, fileName).isEmpty())
        return;
    QList<int> tiles = map->series.tileList(map);
    auto drawFiles = [&](bool filling, QPainter* onto, RPostscript* into) {
        if (map->series.type == RMapLayerSeries::SingleFile)
            drawCdt(onto, into, directory + fileName, filling);
        else if (map->series.type == RMapLayerSeries::Tiled && !tiles.isEmpty())
            drawCdt(onto, into, &tiles, directory, fileName, filling);
    };
    if (fill) {
        double color = set.colorfIndex(0, 0, layer.fillColor, true);
        if (color < 0)
            color = fallbackCoastFill;
        setBrush(painter, ps, color, true);
        drawFiles(true, painter, ps);
    }
    if (lines) {
        double color = set.colorfIndex(0, 0, layer.lineColor, true);
        LineWidth width = LineWidth(layer.lineWidth);
        LineStyle style = LineStyle(layer.lineStyle);
        if (color < 0) {
            color = fallbackCoastLine;
            width = lwVeryThin;
            style = lsSolid;
        }
        setPen(painter, ps, color, width, style);
        const QString files = map->series.type == RMapLayerSeries::SingleFile ? directory + fileName
                                                                              : tiledKey(tiles, directory, fileName);
        const auto share = [&] {
            return shared && !ps && map->series.type == RMapLayerSeries::SingleFile
                && layOrShareCoastlineStrokes(this, painter, files, thinning, [&](QPainter* onto) {
                       cdtLineThinning = thinning;
                       drawFiles(false, onto, nullptr);
                       cdtLineThinning = 0;
                   });
        };
        if (layKeptCoastlineStrokes(this, painter, files)) {
            if (ps)
                drawFiles(false, nullptr, ps);
        } else if (!share()) {
            drawFiles(false, painter, ps);
        }
    }
    keptCoastlineStrokes() = CoastlineStrokes();
}

void RWindow::drawMapPath(QPainter* painter, RPostscript* ps, RMapPath* path, double line, LineWidth width,
                          LineStyle style, double fill)
{
    RGeographicMap* map = geographicMap();
    if (!map || !path)
        return;
    // The piece as stored, then its copy 360 degrees west when the map reaches west of 0.
    if (fill > -1) {
        for (const RSegmentedPolygon* piece : path->pieces()) {
            for (QPolygonF projected : RMapPath::mapCopies(map, piece->points)) {
                map->project(projected);
                drawPoly(painter, ps, projected, fill, -1, lwNone, lsSolid);
            }
        }
    }
    if (line > -1 && width >= 0) {
        for (const RSegmentedPolygon* piece : path->pieces()) {
            for (const QPolygonF& points : RMapPath::mapCopies(map, piece->points)) {
                RSegmentedPolygon projected(*piece);
                projected.points = points;
                map->project(projected.points);
                drawSegmentedPolygon(painter, ps, &projected, line, width, style);
            }
        }
    }
}
