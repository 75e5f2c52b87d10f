/*
 * Places a colour bar beside a plot and draws it in one of three forms: a continuous scale with
 * tics, bands between contour levels, or equal segments for map layers. Bar geometry is kept in
 * page centimetres as a start point, a length and a thickness, and barPoint turns positions along
 * and across the bar into projected coordinates, so the drawing code serves both orientations.
 * Colours come from the window's colour scale, the contour specs or the map's layer sets. Some
 * positions depend on what the window has drawn so far, so the order of bar, title and other
 * drawing matters.
 */
#include "gobjects/RColorBar.h"

#include "util/QEL.h"
#include "drawing/AxisMarks.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/RContour.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayer.h"
#include "util/NumericRanges.h"

#include <QPainter>
#include <QPointF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

// Number of equal colour steps of the continuous bar.
const int RColorBar::segmentCount = 199;
// Length of the pointed ends, in colour steps: a 10 cm bar has steps of about 0.05 cm and tips of
// about 0.15 cm.
const double RColorBar::trianHeight = 3.0;

namespace {

// Turns a font size into page centimetres; 12 points are about 0.42 cm.
constexpr double pointsPerCm = 28.35;
// Tic values computed as multiples of the spacing may miss the range's ends by rounding.
constexpr double endSlack = 1e-9;

// Labels are a tenth smaller than the given size but not below 5.5: 10 gives 9, while 6 would give
// 5.4 and so gives 5.5.
double labelFontSize(double fontSize)
{
    return std::max(5.5, 0.9 * fontSize);
}

// "%g" whatever the locale.
QString valueLabel(double v)
{
    return QString::asprintf("%g", v);
}

// Antialiasing and clipping off and one PostScript object for the time of one drawing.
class BarDrawing
{
public:
    // The name is kept as a pointer and read again in the destructor, so it must outlive this
    // object; a string literal does.
    BarDrawing(RWindow* window, QPainter* painter, RPostscript* ps, const char* name)
        : aa(painter, false), clip(window, painter, false, nullptr), ps(ps), name(name)
    {
        if (ps)
            ps->objectBegin(name, false);
    }
    // The body runs before the members are destroyed, so the PostScript object is closed while the
    // clipping and antialiasing settings still hold.
    ~BarDrawing()
    {
        if (ps)
            ps->objectEnd(name, false);
    }

private:
    RAaSwitcher aa;
    RClipSwitcher clip;
    RPostscript* ps;
    const char* name;
};

} // namespace

// A null window or a kind outside 1 to 4 returns before any geometry is computed here.
RColorBar::RColorBar(RWindow* window, int kind, bool titleFlag) : window(window), titleFlag(titleFlag), kind(kind)
{
    if (!window || kind < 1 || kind > 4)
        return;
    double xl, xo, yl, yo;
    window->geometry(xl, xo, yl, yo);
    // In centimetres: a plot 20 wide gives a thickness of 0.6, one 10 wide would give 0.3 and so
    // takes 0.35.
    const double t = std::max(0.35, 0.03 * xl);
    switch (kind) {
    case 1:
        // Right of the window's right pixel edge by one default font height, as long as the plot
        // is high.
        setGeometry(Vertical, window->right / window->xPixelsPerCm + window->defaultFontSize() / pointsPerCm, yo, yl,
                    t);
        break;
    case 2:
        // Centred under the plot: with xo = 2 and xl = 10 the bar runs from 3 to 11. Its upper
        // edge touches the lowest thing drawn so far, since the thickness extends upwards from y.
        setGeometry(Horizontal, xo + 0.1 * xl, drawnBottom() - t, 0.8 * xl, t);
        break;
    case 3:
        setGeometry(Vertical, xo - 3, yo, yl, t);
        break;
    case 4:
        // On the plot's top edge, 1 cm in from both sides. A plot 2 cm wide or less gives a length
        // of 0 or less, and the draw methods then draw nothing.
        setGeometry(Horizontal, xo + 1, yo + yl, xl - 2, t);
        break;
    }
}

// The kind only decides the orientation here: 2 and 4 are horizontal, any other value vertical.
RColorBar::RColorBar(RWindow* window, int kind, double x, double y, double length, double thickness)
    : window(window), kind(kind)
{
    setGeometry(kind == 2 || kind == 4 ? Horizontal : Vertical, x, y, length, thickness);
}

// Stores the values unchecked, all in page centimetres; (x, y) is the bar's lower-left corner.
void RColorBar::setGeometry(Orientation orientation, double x, double y, double length, double thickness)
{
    this->orientation = orientation;
    this->x = x;
    this->y = y;
    this->length = length;
    this->thickness = thickness;
}

void RColorBar::geometry(Orientation& orientation, double& x, double& y, double& length, double& thickness) const
{
    orientation = this->orientation;
    x = this->x;
    y = this->y;
    length = this->length;
    thickness = this->thickness;
}

// Both arguments are centimetres from the bar's lower-left corner and may lie outside the bar. For
// a vertical bar at (2, 1), along 3 and across 0.5 give the page point (2.5, 4). Reads window
// unchecked, so callers test it first.
QPointF RColorBar::barPoint(double along, double across) const
{
    const double cx = orientation == Vertical ? x + across : x + along;
    const double cy = orientation == Vertical ? y + along : y + across;
    return QPointF(window->projectedFromPageX(cx), window->projectedFromPageY(cy));
}

// Pixel y counts down from the top and page y up from the bottom, hence the subtraction: canvas
// height 800, lowest pixel 700 and 40 pixels per centimetre give 2.5 cm.
double RColorBar::drawnBottom() const
{
    // Everything drawn for the window so far, or the plot area when nothing was.
    const QRect drawn = window->boundingRect.isValid() ? window->boundingRect : window->plotRect;
    return (window->effCanvasHeight - drawn.bottom()) / window->yPixelsPerCm;
}

// Works on copies, so the window's colour scale keeps its own limits. The draw methods divide by
// zMax - zMin, so the range must not be empty.
void RColorBar::colorRange(double& zMin, double& zMax) const
{
    zMin = window->colorScale.zMin;
    zMax = window->colorScale.zMax;
    validateRange(zMin, zMax);
}

// f0 and f1 are fractions of the bar's length. A fill of -1 draws the frame alone.
void RColorBar::drawBand(QPainter* painter, RPostscript* ps, double f0, double f1, double fill, double line)
{
    const QPointF a = barPoint(f0 * length, 0);
    const QPointF b = barPoint(f1 * length, thickness);
    window->drawRect(painter, ps, a.x(), a.y(), b.x(), b.y(), fill, line, lwVeryThin, lsSolid);
}

// f is a fraction of the length and gap a multiple of the thickness. With a thickness of 0.5 and a
// gap of 0.1 the text starts 0.05 cm right of a vertical bar, or hangs 0.05 cm below a horizontal
// one.
void RColorBar::drawLabel(QPainter* painter, RPostscript* ps, const QString& text, double f, double gap, double size,
                          double color)
{
    const bool vertical = orientation == Vertical;
    const QPointF anchor = barPoint(f * length, vertical ? (1 + gap) * thickness : -gap * thickness);
    window->drawString(painter, ps, text, anchor.x(), anchor.y(), 0, size,
                       RTextAlign(vertical ? RTextAlign::LeftCenter : RTextAlign::CenterTop), color, -1, -1, lwNone,
                       lsSolid);
}

// beyond is added at both ends, in centimetres. Page and pixel y run in opposite directions, so
// the corners come out swapped and normalized puts them in order. Labels are not part of this
// rectangle.
void RColorBar::extendBoundingRect(double beyond)
{
    const QPointF a = barPoint(-beyond, 0);
    const QPointF b = barPoint(length + beyond, thickness);
    const QRect pixels = QRect(window->pixelPoint(a.x(), a.y()), window->pixelPoint(b.x(), b.y())).normalized();
    window->setBoundingRect(pixels, 0, true);
}

// The continuous bar. Later parts are painted over earlier ones: colour steps, pointed ends,
// outline, tics, labels.
void RColorBar::draw(QPainter* painter, RPostscript* ps, double fontSize, double frameColor, double ticSpacing)
{
    if (!window || length <= 0)
        return;
    BarDrawing drawing(window, painter, ps, "ColorBar");
    double z0, z1;
    colorRange(z0, z1);
    const double range = z1 - z0;
    const double L = length;
    const double t = thickness;

    double spacing = ticSpacing;
    // largeDOUBLE asks for an automatic spacing; of the values computed here only the spacing is
    // used further.
    if (ticSpacing == QEL::largeDOUBLE) {
        double first, minor;
        int firstIndex, lastIndex;
        autoTicMarkSpacings(z0, z1, L, -1, first, minor, spacing, firstIndex, lastIndex);
        // A horizontal bar with fewer than six intervals tries half the spacing: a range of 10
        // with spacing 2 has five, so 1 is passed on.
        if (orientation == Horizontal && std::fabs(range / spacing) < 6)
            spacing = adjustedSpacing(z0, z1, 0.5 * spacing, L, 1);
    }
    QList<double> tics;
    axisMarks(&tics, z0, z1, spacing, 0);

    const RColorScale& scale = window->colorScale;
    const double step = L / segmentCount;
    for (int i = 0; i < segmentCount; ++i) {
        // The colour is taken at the step's lower end, so the first step shows z0 and the last one
        // a value one step below z1. Using it for the line too lets no other colour show between
        // steps.
        const double color = scale.colorfIndex(z0 + i * range / segmentCount);
        const QPointF a = barPoint(i * step, 0);
        const QPointF b = barPoint((i + 1) * step, t);
        window->drawRect(painter, ps, a.x(), a.y(), b.x(), b.y(), color, color, lwVeryThin, lsSolid);
    }

    // Beyond both ends the colours of values below and above the range.
    const double h = trianHeight * step;
    // Each tip is a triangle with its base on the bar's end and its point h beyond, at half the
    // thickness.
    const QPolygonF low({barPoint(0, 0), barPoint(-h, 0.5 * t), barPoint(0, t), barPoint(0, 0)});
    const QPolygonF high({barPoint(L, 0), barPoint(L + h, 0.5 * t), barPoint(L, t), barPoint(L, 0)});
    // The tips are coloured for values ten steps outside the range: for 0 to 199 these are -10 and
    // 209.
    window->drawPoly(painter, ps, low, scale.colorfIndex(z0 - 10 * range / segmentCount), -1, lwNone, lsSolid);
    window->drawPoly(painter, ps, high, scale.colorfIndex(z1 + 10 * range / segmentCount), -1, lwNone, lsSolid);

    // One line round bar and tips together, without a fill, so no line separates the tips from the
    // bar.
    const QPolygonF outline({barPoint(0, 0), barPoint(-h, 0.5 * t), barPoint(0, t), barPoint(L, t),
                             barPoint(L + h, 0.5 * t), barPoint(L, 0), barPoint(0, 0)});
    window->drawPoly(painter, ps, outline, -1, frameColor, lwVeryThin, lsSolid);

    for (double v : qAsConst(tics)) {
        double f = (v - z0) / range;
        // A tic at 1 + 1e-12 is kept and then clamped to 1; one at 1.1 is dropped.
        if (f < -endSlack || f > 1 + endSlack)
            continue;
        f = qBound(0.0, f, 1.0);
        // Two short marks per tic, each running inwards from one long edge over a fifth of the
        // thickness.
        for (const auto& side : {std::make_pair(0.0, 0.2 * t), std::make_pair(t, 0.8 * t)}) {
            const QPointF a = barPoint(f * L, side.first);
            const QPointF b = barPoint(f * L, side.second);
            window->drawLine(painter, ps, a.x(), a.y(), b.x(), b.y(), frameColor, lwThin, lsSolid);
        }
    }
    const double size = labelFontSize(fontSize);
    for (double v : qAsConst(tics))
        drawLabel(painter, ps, valueLabel(v), (v - z0) / range, 0.1, size, frameColor);
    // Passing h takes the pointed ends into the rectangle.
    extendBoundingRect(h);
}

// The contour bar. QMap iterates in ascending key order, so the bands are laid from the low end
// up, each level closing the band below it. With a range of 0 to 10 and levels 2 and 5 the bands
// are 0 to 0.2 in the colour of z0, 0.2 to 0.5 in that of level 2, and 0.5 to 1 in that of level
// 5.
void RColorBar::draw(QPainter* painter, RPostscript* ps, QMap<double, RContourSpec>* specs, double fontSize,
                     double frameColor)
{
    if (!window || length <= 0)
        return;
    BarDrawing drawing(window, painter, ps, "ColorBar");
    double z0, z1;
    colorRange(z0, z1);
    const RColorScale& scale = window->colorScale;
    const double size = labelFontSize(fontSize);
    double color = scale.colorfIndex(z0);
    // The end of the last band drawn, as a fraction; color is always the fill for the band that
    // starts there.
    double p = 0;
    if (specs) {
        for (auto it = specs->cbegin(); it != specs->cend(); ++it) {
            const double level = it.key();
            const double f = (level - z0) / (z1 - z0);
            const int fill = int(it.value().fillColor);
            // Levels more than 1% outside the range, or with fill -1, get no label and leave p and
            // color alone, so the band below simply continues past them.
            if (f > 1.01 || f < -0.01 || fill == -1)
                continue;
            drawBand(painter, ps, p, f, color, frameColor);
            drawLabel(painter, ps, valueLabel(level), f, 0.1, size, frameColor);
            // Takes effect for the next band, since this level's own colour lies above it. A fill
            // of -2 takes the colour from the scale.
            color = fill == -2 ? scale.colorfIndex(level) : it.value().fillColor;
            p = f;
        }
    }
    // The rest above the last level; without specs this is the whole bar in the colour of z0.
    if (p < 1)
        drawBand(painter, ps, p, 1, color, frameColor);
    // Frame only, drawn last so that the bands do not cover it.
    drawBand(painter, ps, 0, 1, -1, frameColor);
    extendBoundingRect(0);
}

void RColorBar::draw(QPainter* painter, RPostscript* ps, RGeographicMap* map, bool colored, double fontSize,
                     double frameColor)
{
    if (!window || !map || !map->layerSets || length <= 0)
        return;
    RMapLayerSet& bathymetry = map->layerSets[RMapLayerSet::OceanBathymetry];
    RMapLayerSet& coastlines = map->layerSets[RMapLayerSet::Coastlines];
    RMapLayerSet& topography = map->layerSets[RMapLayerSet::LandTopography];
    const int topographyCount = topography.layers.size();
    // Land layers bring one more segment for the coastline between sea and land: 3 sea and 4 land
    // layers make 8 segments.
    const int count = bathymetry.layers.size() + topographyCount + (topographyCount > 0 ? 1 : 0);
    if (count == 0)
        return;
    BarDrawing drawing(window, painter, ps, "MapColorBar");
    // index counts segments along the whole bar, while layerIndex counts within one set and
    // restarts for the land layers.
    int index = 0;
    int layerIndex = 0;
    for (auto it = bathymetry.layers.begin(); it != bathymetry.layers.end(); ++it)
        drawSegment(painter, ps, index++, count, it.value(), layerIndex++, &bathymetry, 0, fontSize, frameColor,
                    colored);
    if (topographyCount == 0)
        return;
    // The coastline segment needs a layer to take its colours from. coastlines is a reference, so
    // the added layer stays in the map after the drawing.
    if (coastlines.layers.isEmpty())
        coastlines.addLayer(RMapLayer(QStringLiteral("World")));
    // The layer with key 0 is preferred; first() relies on the set not being empty, which the step
    // above provides for.
    RMapLayer& coast = coastlines.layers.contains(0) ? coastlines.layers[0] : coastlines.layers.first();
    drawSegment(painter, ps, index++, count, coast, 0, &coastlines, topographyCount, fontSize, frameColor, colored);
    layerIndex = 0;
    for (auto it = topography.layers.begin(); it != topography.layers.end(); ++it)
        drawSegment(painter, ps, index++, count, it.value(), layerIndex++, &topography, 0, fontSize, frameColor,
                    colored);
    extendBoundingRect(0);
}

// Draws one of count equal segments. The layer's line and label sit at the segment's lower end, so
// the label marks where the colour begins.
void RColorBar::drawSegment(QPainter* painter, RPostscript* ps, int index, int count, RMapLayer& layer,
                            int layerIndex, RMapLayerSet* set, int topographyCount, double fontSize,
                            double frameColor, bool colored)
{
    if (!window || !set || count <= 0)
        return;
    const double s = 1.0 / count;
    const double fill = set->colorfIndex(layerIndex, topographyCount, layer.fillColor, colored);
    const double line = set->colorfIndex(layerIndex, topographyCount, layer.lineColor, colored);
    const double f = index * s;
    drawBand(painter, ps, f, f + s, fill, frameColor);
    // The line sticks out by a fifth of the thickness on both sides, and a colour of -1 leaves it
    // out.
    if (line > -1) {
        const QPointF a = barPoint(f * length, -0.2 * thickness);
        const QPointF b = barPoint(f * length, 1.2 * thickness);
        window->drawLine(painter, ps, a.x(), a.y(), b.x(), b.y(), line, LineWidth(layer.lineWidth),
                         LineStyle(layer.lineStyle));
    }
    // A layer without a value gets an empty label.
    const int value = layer.value();
    const QString text = value == QEL::missINT32 ? QString() : QStringLiteral("%1 m").arg(value);
    // More than 16 segments shrink the labels by a quarter, from 9 to 6.75 points for a font size
    // of 10.
    const double size = labelFontSize(fontSize) * (count > 16 ? 0.75 : 1);
    // The gap of 0.2 starts the label where the layer's line ends.
    drawLabel(painter, ps, text, f, 0.2, size, frameColor);
}

// Without a window the outputs stay as they were. Only kind 2 follows the bar, centred on its
// length; its height depends on what has been drawn at the time of the call.
void RColorBar::getTitlePos(RTextAlign& align, double& x, double& y) const
{
    if (!window)
        return;
    if (kind == 2) {
        align.setAlign(RTextAlign::CenterTop);
        x = window->projectedFromPageX(this->x + 0.5 * length);
        y = window->projectedFromPageY(drawnBottom() + 0.175);
        return;
    }
    double xl, xo, yl, yo;
    window->geometry(xl, xo, yl, yo);
    // Other kinds place the title 0.2 cm above the plot, whatever the bar's own position: flush
    // with the left edge when titleFlag is set, else with the right edge.
    y = window->projectedFromPageY(yo + yl + 0.2);
    x = titleFlag ? window->projectedFromPageX(xo) : window->projectedFromPageX(xo + xl);
    align.setAlign(titleFlag ? RTextAlign::LeftBottom : RTextAlign::RightBottom);
}

// The position is worked out anew at each call, so for kind 2 it changes with the drawing done
// before. The title is drawn outside the bar's PostScript object and without its antialiasing and
// clipping settings.
void RColorBar::drawTitle(QPainter* painter, RPostscript* ps, const QString& title, double fontSize, double color)
{
    if (!window)
        return;
    RTextAlign align;
    double tx = 0;
    double ty = 0;
    getTitlePos(align, tx, ty);
    window->drawString(painter, ps, title, tx, ty, 0, fontSize, align, color, -1, -1, lwNone, lsSolid);
}
