/*
 * Draws, captures, copies and saves one plot symbol whose position is held in its owner's user
 * coordinates. Drawing projects a local copy of the position and leaves the pixel rectangle that
 * capture later cuts out. Moving the symbol or giving it a new owner is left to the shared point
 * helpers of RGObject, which get the position as an array of one point.
 */
#include "gobjects/RSymbol.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "util/Formatting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

RSymbol::RSymbol(RWindow* owner, double x, double y, SymbolType symbolType, double size, int fillColor, int borderColor,
                 LineWidth borderWidth, LineStyle borderStyle, bool postData, bool clipping, bool dragging)
    : RGObject(owner, otSymbol, postData, clipping, dragging), symbolType(symbolType), x(x), y(y), size(size),
      fillColor(fillColor), borderColor(borderColor), borderWidth(borderWidth), borderStyle(borderStyle)
{
}

// Both sides use the horizontal resolution, which keeps the area square. At 40 pixels per cm a
// size of 2 gives 2 * 0.11 * 40 = 8.8 before rounding. A negative size gives a side of 0.
QRect RSymbol::pixelSquare(const RWindow* window, double px, double py, double size)
{
    const int side = std::max(0, static_cast<int>(myround(size * symbolExtent * window->xPixelsPerCm, 0)));
    return centeredRect(window->pixelX(px), window->pixelY(py), side, side);
}

QEL::Status RSymbol::draw(QPainter* painter, RPostscript* ps, RWindow*)
{
    // Cleared first, so a symbol that is not drawn keeps no rectangle from an earlier drawing.
    boundingRect = QRect();
    if (!window || !window->projector)
        return QEL::NoErr;
    RClipSwitcher clip(window, painter, clipping, nullptr);
    double px = mapLongitude(x, QEL::LonRelative);
    double py = y;
    // A position that cannot be projected is no error; the symbol is just left out.
    if (!window->projector->project(px, py))
        return QEL::NoErr;
    QEL::Status status = psObjectBegin(ps, "Symbol");
    window->drawSymbols(painter, ps, &px, &py, 1, symbolType, size, borderColor, borderWidth, borderStyle, fillColor);
    status = psObjectEnd(ps, "Symbol", status);
    // The margin is 0.05 cm in pixels, for example 2 at 40 pixels per cm.
    setBoundingRect(pixelSquare(window, px, py, size), 0.05 * window->xPixelsPerCm, false);
    return status;
}

void RSymbol::capture(QPixmap* pixmap, RWindow* window)
{
    drawForCapture(pixmap, window);
    // Tested only after drawing, since draw sets the rectangle. The margin of half the border
    // width plus 2 pixels takes in the part of the border outside it.
    if (boundingRect.isValid() && this->window)
        captureRect(pixmap, boundingRect, this->window->pixelLineWidth(borderWidth) / 2 + 2, true, false);
}

bool RSymbol::convertCoords(RWindow* newOwner)
{
    return takeOwner(newOwner, &x, &y, 1);
}

RSymbol* RSymbol::createClone(RWindow* target)
{
    // Without a target the clone stays with the same owner. The coordinates are passed on as they
    // are, not converted to the target's.
    return new RSymbol(target ? target : window, x, y, symbolType, size, fillColor, borderColor, borderWidth, lsSolid,
                       postData, clipping, dragging);
}

RSymbol* RSymbol::createCopy(RWindow* target)
{
    RSymbol* copy = createClone(target);
    copy->dragging = true;
    // Only the copy's coordinates are shifted; this symbol stays in place.
    copy->shiftHalfCentimetre(&copy->x, &copy->y, 1);
    return copy;
}

void RSymbol::save(FILE* file, RWindow* target)
{
    std::fprintf(file, ":SINGLESYMBOL\n");
    saveCommonKeys(file, target);
    // Symbol type 0 is written as symbolNo=1, so a reader must subtract one. %g keeps six
    // significant digits.
    std::fprintf(file, "x=%g\ny=%g\nsymbolNo=%d\nsymbolSize=%g\nFillColor=%d\nBorderColor=%d\nBorderWidth=%d\n",
                 savedLongitude(x), y, static_cast<int>(symbolType) + 1, size, fillColor, borderColor,
                 static_cast<int>(borderWidth));
}

bool RSymbol::translate(int dx, int dy, RWindow*)
{
    return translatePoints(dx, dy, &x, &y, 1);
}

void RSymbol::properties(SymbolType& symbolType, double& size, int& fillColor, int& borderColor, LineWidth& borderWidth,
                         LineStyle& borderStyle, double& x, double& y) const
{
    symbolType = this->symbolType;
    size = this->size;
    fillColor = this->fillColor;
    borderColor = this->borderColor;
    borderWidth = this->borderWidth;
    borderStyle = this->borderStyle;
    x = this->x;
    y = this->y;
}

// Nothing is redrawn here, and the bounding rectangle stays that of the last drawing until draw
// runs again.
void RSymbol::setProperties(SymbolType symbolType, double size, int fillColor, int borderColor, LineWidth borderWidth,
                            LineStyle borderStyle, double x, double y)
{
    this->symbolType = symbolType;
    this->size = size;
    this->fillColor = fillColor;
    this->borderColor = borderColor;
    this->borderWidth = borderWidth;
    this->borderStyle = borderStyle;
    this->x = x;
    this->y = y;
}
