/*
 * Draws text labels at a user-coordinate anchor and turns them into pick polygons, moves, clones
 * and saves them. Drawing and capture both run through drawAnnotation, which projects the anchor,
 * draws the string and hands back the projected point and the measured label box.
 * captureAnnotation builds its polygon from those results, so it has to draw first. The derived
 * class differs only in the text it passes in, made from the stored text at the time of each call.
 */
#include "gobjects/RAnnotation.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RTextRenderer.h"
#include "drawing/RWindow.h"
#include "gobjects/RGobFile.h"
#include "maps/RGeographicMap.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

// The initialisers read the parameters, not the members of the same name. With an owner whose
// default is 12, a fontSize of 0 becomes 12; without an owner a size of 0 or less is stored as
// given.
RAnnotation::RAnnotation(RWindow* owner, const QString& text, double x, double y, double fontSize, double orientation,
                         RTextAlign alignment, int textColor, int backgroundColor, int frameColor, LineWidth frameWidth,
                         LineStyle frameStyle, RAnnotationType type, bool postData, bool clipping, bool dragging)
    : RGObject(owner, otAnnotation, postData, clipping, dragging), textColor(textColor),
      backgroundColor(backgroundColor), frameColor(frameColor), annotationType(type), alignment(alignment),
      frameWidth(frameWidth), frameStyle(frameStyle), x(x), y(y),
      fontSize(fontSize <= 0 && owner ? owner->defaultFontSize() : fontSize), orientation(orientation), text(text)
{
    // Assigned in the body because automatic belongs to the base class and cannot stand in this
    // class's initialiser list.
    automatic = type == atXAxisTitle || type == atYAxisTitle || type == atColorBarTitle;
}

// Only x changes, taken as an array of one point. The leading :: is needed because this method
// hides the free function of the same name.
void RAnnotation::adjustLongitude(RGeographicMap* map, QEL::LonConversion conversion)
{
    if (!map)
        return;
    double west = 0, east = 0, south = 0, north = 0;
    map->domain(west, east, south, north);
    ::adjustLongitude(west, east, &x, 1, conversion);
}

// The window argument is unused: drawing goes to the owner window. Without an owner or projector
// px, py and info stay as the caller set them, and the status is still NoErr.
QEL::Status RAnnotation::drawAnnotation(QPainter* painter, RPostscript* ps, const QString& shown, RWindow*, double& px,
                                        double& py, DRAWLABELINFO& info)
{
    // Cleared before any return, so that an invalid rectangle afterwards tells captureAnnotation
    // that no label was drawn.
    boundingRect = QRect();
    if (!window || !window->projector)
        return QEL::NoErr;
    RClipSwitcher clip(window, painter, clipping, nullptr);
    // The mapped longitude goes into px, which project then overwrites; the stored x and y stay in
    // user coordinates.
    px = mapLongitude(x, QEL::LonCentered);
    py = y;
    // An anchor that cannot be projected is no error: the label is left out.
    if (!window->projector->project(px, py))
        return QEL::NoErr;
    QEL::Status status = psObjectBegin(ps, "Annotation");
    window->drawString(painter, ps, shown, px, py, orientation, fontSize, alignment, textColor, backgroundColor,
                       frameColor, frameWidth, frameStyle, &info);
    status = psObjectEnd(ps, "Annotation", status);
    // Needs the box that drawString has just measured into info, so it cannot move above that
    // call.
    const QPolygon outline = boundingPolygon(orientation, window->pixelX(px), window->pixelY(py), info, 1, 1);
    setBoundingRect(outline, 0.1 * window->xPixelsPerCm, false);
    return status;
}

void RAnnotation::captureAnnotation(QPixmap* pixmap, const QString& shown, RWindow* target)
{
    QPainter* painter = initCapture(pixmap);
    double px = 0, py = 0;
    DRAWLABELINFO info;
    drawAnnotation(painter, nullptr, shown, target, px, py, info);
    // Deleted ahead of the early return, so that the painter is freed on every path and has ended
    // on the pixmap before capturePolygon receives it.
    delete painter;
    // An invalid rectangle means info may never have been filled, so its box must not be read.
    if (!window || shown.isEmpty() || !boundingRect.isValid())
        return;
    // QTransform applies the last operation first: a corner is turned about the origin, then moved
    // to the anchor. The minus sign makes the turn counter-clockwise with pixel y pointing down:
    // at orientation 90 the corner (10, 0) maps to (0, -10), above the anchor.
    QTransform anchor;
    anchor.translate(window->pixelX(px), window->pixelY(py));
    anchor.rotate(-orientation);
    // The box widened by the margin, so that the frame's pen is picked too.
    const int margin = window->pixelLineWidth(frameWidth) / 2 + 2;
    // Taking min and max makes the result independent of the order in which info lists the box
    // corners.
    const double left = std::min(info.boxX[0], info.boxX[1]) - margin;
    const double right = std::max(info.boxX[0], info.boxX[1]) + margin;
    const double top = std::min(info.boxY[0], info.boxY[2]) - margin;
    const double bottom = std::max(info.boxY[0], info.boxY[2]) + margin;
    // The first corner is repeated to close the polygon.
    const QPointF corners[5] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}};
    QPolygon box;
    for (const QPointF& corner : corners) {
        const QPointF p = anchor.map(corner);
        // The cast drops the fraction, less than one pixel, which the extra 2 in the margin
        // covers.
        box << QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
    }
    capturePolygon(pixmap, box, margin, true, false);
}

void RAnnotation::capture(QPixmap* pixmap, RWindow* target)
{
    captureAnnotation(pixmap, text, target);
}

bool RAnnotation::convertCoords(RWindow* newOwner)
{
    return takeOwner(newOwner, &x, &y, 1);
}

// The parameter hides the member window, hence this->window as the fallback. RAnnotationEx
// inherits this method, so its clone is a plain RAnnotation carrying the stored text and no
// functor.
RAnnotation* RAnnotation::createClone(RWindow* window)
{
    return new RAnnotation(window ? window : this->window, text, x, y, fontSize, orientation, alignment, textColor,
                           backgroundColor, frameColor, frameWidth, lsSolid, atUser, postData, clipping, dragging);
}

RAnnotation* RAnnotation::createCopy(RWindow* window)
{
    RAnnotation* copy = createClone(window);
    // Set whatever the source allows, so a copy of a fixed label can be dragged.
    copy->dragging = true;
    copy->shiftHalfCentimetre(&copy->x, &copy->y, 1);
    return copy;
}

// Key order is part of the format, since RecordScan stops at the first line that is not the
// expected key. ptSize is written as a whole number, 10.5 as 10, and %g keeps six significant
// digits, 123.456789 as 123.457.
void RAnnotation::save(FILE* file, RWindow* window)
{
    std::fprintf(file, ":ANNOTATION\n");
    RGobFile::writeText(file, "Text", text);
    saveCommonKeys(file, window);
    std::fprintf(file,
                 "x=%g\ny=%g\nptSize=%d\nOrientation=%g\ntextAlign=%d\ntextColor=%d\nbckgrdColor=%d\nframeColor=%d\n"
                 "frameWidth=%d\n",
                 savedLongitude(x), y, static_cast<int>(fontSize), orientation, static_cast<int>(alignment.alignment()),
                 textColor, backgroundColor, frameColor, static_cast<int>(frameWidth));
}

bool RAnnotation::translate(int dx, int dy, RWindow*)
{
    return translatePoints(dx, dy, &x, &y, 1);
}

// The anchor and box are needed only by capture and are dropped here.
QEL::Status RAnnotation::draw(QPainter* painter, RPostscript* ps, RWindow* target)
{
    double px = 0, py = 0;
    DRAWLABELINFO info;
    return drawAnnotation(painter, ps, text, target, px, py, info);
}

void RAnnotation::properties(QString& text, double& x, double& y, double& fontSize, double& orientation,
                             RTextAlign& alignment, int& textColor, int& backgroundColor, int& frameColor,
                             LineWidth& frameWidth, LineStyle& frameStyle, RAnnotationType& type) const
{
    text = this->text;
    x = this->x;
    y = this->y;
    fontSize = this->fontSize;
    orientation = this->orientation;
    alignment = this->alignment;
    textColor = this->textColor;
    backgroundColor = this->backgroundColor;
    frameColor = this->frameColor;
    frameWidth = this->frameWidth;
    frameStyle = this->frameStyle;
    type = annotationType;
}

// Values are stored as given: unlike in the constructor, a fontSize of 0 is not replaced by the
// owner's default. The bounding rectangle keeps its old value until the next drawing.
void RAnnotation::setProperties(const QString& text, double x, double y, double fontSize, double orientation,
                                RTextAlign alignment, int textColor, int backgroundColor, int frameColor,
                                LineWidth frameWidth, LineStyle frameStyle, RAnnotationType type)
{
    this->text = text;
    this->x = x;
    this->y = y;
    this->fontSize = fontSize;
    this->orientation = orientation;
    this->alignment = alignment;
    this->textColor = textColor;
    this->backgroundColor = backgroundColor;
    this->frameColor = frameColor;
    this->frameWidth = frameWidth;
    this->frameStyle = frameStyle;
    annotationType = type;
}

RAnnotationEx::RAnnotationEx(RWindow* owner, const QString& text, double x, double y, const TextFunctor& textFunctor,
                             double fontSize, double orientation, RTextAlign alignment, int textColor,
                             int backgroundColor, int frameColor, LineWidth frameWidth, LineStyle frameStyle,
                             RAnnotationType type, bool postData, bool clipping, bool dragging)
    : RAnnotation(owner, text, x, y, fontSize, orientation, alignment, textColor, backgroundColor, frameColor,
                  frameWidth, frameStyle, type, postData, clipping, dragging),
      textFunctor(textFunctor)
{
}

// The functor is called only when bound, and its result is not stored, so a changed result shows
// at the next drawing.
QString RAnnotationEx::displayedText() const
{
    return textFunctor.isBound() ? textFunctor(text) : text;
}

void RAnnotationEx::capture(QPixmap* pixmap, RWindow* target)
{
    captureAnnotation(pixmap, displayedText(), target);
}

QEL::Status RAnnotationEx::draw(QPainter* painter, RPostscript* ps, RWindow* target)
{
    double px = 0, py = 0;
    DRAWLABELINFO info;
    return drawAnnotation(painter, ps, displayedText(), target, px, py, info);
}
