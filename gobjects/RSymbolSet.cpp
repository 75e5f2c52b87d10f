/*
 * Keeps a set of points and turns it into symbols with an optional connecting line, a bounding
 * rectangle, a pick area and a saved record. Drawing and picking share one step that maps, filters
 * and projects the points, so both work on projected copies while x and y keep the unprojected
 * values. The constructors fill x and y together from the same count, and the loops over x.size()
 * rely on the two having equal length. The symbol and line fields are read afresh at each draw,
 * capture and save, so a setter needs no follow-up call within the class.
 */
#include "gobjects/RSymbolSet.h"

#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/RGobFile.h"
#include "gobjects/RLegend.h"
#include "gobjects/RSymbol.h"

#include <QPainter>

namespace {
// Half the width of the pick band around a connecting line, pixels.
constexpr double bandHalfWidth = 6;
} // namespace

RSymbolSet::RSymbolSet(RWindow* owner, const double* x, const double* y, int n, SymbolType symbolType, double size,
                       int fillColor, int borderColor, LineWidth borderWidth, LineStyle borderStyle, int lineColor,
                       LineWidth lineWidth, LineStyle lineStyle, bool addToLegends, const QString& legendText,
                       bool postData, bool clipping, bool dragging)
    : RGObject(owner, otSymbolSet, postData, clipping, dragging), symbolType(symbolType), size(size),
      fillColor(fillColor), borderColor(borderColor), borderWidth(borderWidth), borderStyle(borderStyle),
      lineColor(lineColor), lineWidth(lineWidth), lineStyle(lineStyle), addToLegends(addToLegends),
      legendText(legendText)
{
    // A null array or a count of zero or less leaves both vectors empty; such a set draws no
    // symbols and is saved with nPts=0.
    if (x && y && n > 0) {
        this->x.assign(x, x + n);
        this->y.assign(y, y + n);
    }
}

// Delegates with no points and then widens the floats into the double vectors. The cast on the
// first null pointer selects the double constructor; two bare nullptr arguments would fit both
// overloads.
RSymbolSet::RSymbolSet(RWindow* owner, const float* x, const float* y, int n, SymbolType symbolType, double size,
                       int fillColor, int borderColor, LineWidth borderWidth, LineStyle borderStyle, int lineColor,
                       LineWidth lineWidth, LineStyle lineStyle, bool addToLegends, const QString& legendText,
                       bool postData, bool clipping, bool dragging)
    : RSymbolSet(owner, static_cast<const double*>(nullptr), nullptr, 0, symbolType, size, fillColor, borderColor,
                 borderWidth, borderStyle, lineColor, lineWidth, lineStyle, addToLegends, legendText, postData,
                 clipping, dragging)
{
    if (x && y && n > 0) {
        this->x.assign(x, x + n);
        this->y.assign(y, y + n);
    }
}

RSymbolSet::~RSymbolSet()
{
    if (!window)
        return;
    // The legend is asked to drop this set whatever addToLegends says, while the object still
    // exists, so that no entry is left pointing to a deleted set.
    if (auto* legend = static_cast<RLegend*>(window->firstGObjPtr(otLegend))) {
        legend->remove(this);
        legend->erase();
    }
}

// The results are packed: a dropped point leaves no gap, so px[i] need not belong to x[i]. For
// five points with the second one outside, px holds four values and px[1] comes from x[2]. Without
// a window or projector both vectors come back empty.
void RSymbolSet::projectedPointsInside(double marginY, std::vector<double>& px, std::vector<double>& py) const
{
    px.clear();
    py.clear();
    if (!window || !window->projector)
        return;
    for (size_t i = 0; i < x.size(); ++i) {
        double u = mapLongitude(x[i], QEL::LonRelative);
        double v = y[i];
        // The domain test has to come first because it takes unprojected values, and project()
        // overwrites u and v in place.
        if (!window->projector->isInsideDomain(u, v, 0.0, marginY) || !window->projector->project(u, v))
            continue;
        px.push_back(u);
        py.push_back(v);
    }
}

QEL::Status RSymbolSet::draw(QPainter* painter, RPostscript* ps, RWindow*)
{
    // Reset before the early return, so that a set with nothing to show does not keep the
    // rectangle of an earlier draw.
    boundingRect = QRect();
    if (!window || !window->projector)
        return QEL::NoErr;
    RClipSwitcher clip(window, painter, clipping, nullptr);
    std::vector<double> px, py;
    // Points a little above the top still show: their symbols reach into the plot.
    projectedPointsInside(0.025, px, py);
    const int n = static_cast<int>(px.size());
    QEL::Status status = psObjectBegin(ps, "SymbolSet");
    // The line goes first so that the symbols lie on top of it. It joins the points that passed
    // the filter, and a single point gives no line.
    if (hasLine() && n > 1)
        window->drawPoly(painter, ps, px.data(), py.data(), n, -1, lineColor, lineWidth, lineStyle);
    window->drawSymbols(painter, ps, px.data(), py.data(), n, symbolType, size, borderColor, borderWidth, borderStyle,
                        fillColor);
    status = psObjectEnd(ps, "SymbolSet", status);
    // Starts as a null rectangle, which adds nothing to a union, so the first symbol's square
    // becomes the starting extent.
    QRect united;
    for (int i = 0; i < n; ++i)
        united |= RSymbol::pixelSquare(window, px[i], py[i], size);
    // The padding is 0.05 cm in whole pixels: at 60 pixels per cm, 3 pixels. With no visible point
    // the union stays null and the rectangle reset above remains.
    if (united.isValid())
        setBoundingRect(united, static_cast<int>(0.05 * window->xPixelsPerCm), false);
    return status;
}

void RSymbolSet::capture(QPixmap* pixmap, RWindow* target)
{
    drawForCapture(pixmap, target);
    if (!window)
        return;
    std::vector<double> px, py;
    // No Y margin here, unlike in draw(): a point above the top edge may show its symbol but adds
    // no pick area.
    projectedPointsInside(0, px, py);
    // Half of the border lies outside the symbol's square, and 2 pixels are added as tolerance: a
    // border 4 pixels wide gives a margin of 4.
    const int margin = window->pixelLineWidth(borderWidth) / 2 + 2;
    for (size_t i = 0; i < px.size(); ++i)
        captureRect(pixmap, RSymbol::pixelSquare(window, px[i], py[i], size), margin, true, false);
    if (hasLine() && px.size() > 1) {
        QPolygon band;
        window->bandPolygon(px.data(), py.data(), static_cast<int>(px.size()), band, bandHalfWidth, nullptr, nullptr);
        capturePolygon(pixmap, band, window->pixelLineWidth(lineWidth), true, false);
    }
}

// A null window means a clone in the same window. An empty set is passed on with a count of 0,
// which the constructor accepts whatever data() returns.
RSymbolSet* RSymbolSet::createClone(RWindow* window)
{
    return new RSymbolSet(window ? window : this->window, x.data(), y.data(), static_cast<int>(x.size()), symbolType,
                          size, fillColor, borderColor, borderWidth, borderStyle, lineColor, lineWidth, lineStyle,
                          addToLegends, legendText, postData, clipping, dragging);
}

void RSymbolSet::save(FILE* file, RWindow* window)
{
    std::fprintf(file, ":SYMBOLSET\n");
    RGobFile::writeText(file, "Text", legendText);
    saveCommonKeys(file, window);
    // nPts comes last because it tells how many coordinate lines follow. %g writes six significant
    // digits, so 123.456789 is stored as 123.457.
    std::fprintf(file,
                 "addToLegends=%d\nsymbolNo=%d\nsymbolSize=%g\nLineColor=%d\nLineType=%d\nLineWidth=%d\nFillColor=%d\n"
                 "BorderColor=%d\nBorderWidth=%d\nnPts=%d\n",
                 addToLegends ? 1 : 0, static_cast<int>(symbolType) + 1, size, lineColor, static_cast<int>(lineStyle),
                 static_cast<int>(lineWidth), fillColor, borderColor, static_cast<int>(borderWidth),
                 static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i)
        std::fprintf(file, "%g %g\n", savedLongitude(x[i]), y[i]);
}

bool RSymbolSet::translate(int dx, int dy, RWindow*)
{
    // Hands over the vectors' own storage, so the stored points themselves are moved.
    return translateAll(dx, dy, x.data(), y.data(), static_cast<int>(x.size()));
}

void RSymbolSet::symbolProperties(SymbolType& symbolType, double& size, int& fillColor, int& borderColor,
                                  LineWidth& borderWidth, LineStyle& borderStyle) const
{
    symbolType = this->symbolType;
    size = this->size;
    fillColor = this->fillColor;
    borderColor = this->borderColor;
    borderWidth = this->borderWidth;
    borderStyle = this->borderStyle;
}

// Stores the values without drawing; the bounding rectangle still fits the old size until the next
// draw().
void RSymbolSet::setSymbolProperties(SymbolType symbolType, double size, int fillColor, int borderColor,
                                     LineWidth borderWidth, LineStyle borderStyle)
{
    this->symbolType = symbolType;
    this->size = size;
    this->fillColor = fillColor;
    this->borderColor = borderColor;
    this->borderWidth = borderWidth;
    this->borderStyle = borderStyle;
}

void RSymbolSet::lineProperties(int& lineColor, LineWidth& lineWidth, LineStyle& lineStyle) const
{
    lineColor = this->lineColor;
    lineWidth = this->lineWidth;
    lineStyle = this->lineStyle;
}

void RSymbolSet::setLineProperties(int lineColor, LineWidth lineWidth, LineStyle lineStyle)
{
    this->lineColor = lineColor;
    this->lineWidth = lineWidth;
    this->lineStyle = lineStyle;
}
