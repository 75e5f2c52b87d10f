#include "gobjects/RAnnotation.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RTextRenderer.h"
#include "drawing/RWindow.h"
#include "maps/GeoHelpers.h"
#include "maps/RGeographicMap.h"

RAnnotation::RAnnotation(RWindow* owner, const QString& text, double x, double y, double fontSize,
                         double orientation, RTextAlign alignment, int textColor, int backgroundColor, int frameColor,
                         LineWidth frameWidth, LineStyle frameStyle, RAnnotationType type, bool postData,
                         bool clipping, bool dragging)
    : RGObject(owner, otAnnotation, postData, clipping, dragging),
      textColor(textColor),
      backgroundColor(backgroundColor),
      frameColor(frameColor),
      annotationType(type),
      alignment(alignment),
      frameWidth(frameWidth),
      frameStyle(frameStyle),
      x(x),
      y(y),
      fontSize(fontSize <= 0 && owner ? owner->defaultFontSize() : fontSize),
      orientation(orientation),
      text(text)
{
    automatic = type == atXAxisTitle || type == atYAxisTitle || type == atColorBarTitle;
}

// Capturing comes with the pieces of the graphics-object base; until then it keeps none.
void RAnnotation::capture(QPixmap*, RWindow*)
{
    erase();
}

RAnnotation* RAnnotation::createClone(RWindow* window)
{
    return new RAnnotation(window ? window : this->window, text, x, y, fontSize, orientation, alignment, textColor,
                           backgroundColor, frameColor, frameWidth, lsSolid, atUser, postData, clipping, dragging);
}

QEL::Status RAnnotation::draw(QPainter* painter, RPostscript* ps, RWindow*)
{
    RWindow* owner = window;
    if (!owner || !owner->projector)
        return QEL::NoErr;
    RClipSwitcher clipped(clipping ? owner : nullptr, painter, true, nullptr);
    double px = x;
    double py = y;
    if (owner->geographicMap()) {
        double west, east, south, north;
        owner->userDomain(west, east, south, north);
        adjustLongitude(west, east, &px, 1, QEL::LonCentered);
    }
    owner->projector->project(px, py);
    QEL::Status status = QEL::NoErr;
    if (ps) {
        status = ps->objectBegin("Annotation", true);
        if (status == QEL::NoErr && clipping)
            status = owner->clipPS(ps, nullptr);
        if (status == QEL::NoErr)
            status = owner->psSetUsrSys(ps, true);
    }
    DRAWLABELINFO info;
    owner->drawString(painter, ps, text, px, py, orientation, fontSize, alignment, textColor, backgroundColor,
                      frameColor, frameWidth, frameStyle, &info);
    if (ps && status == QEL::NoErr)
        status = ps->objectEnd("Annotation", true);
    const QPolygon outline = boundingPolygon(orientation, owner->pixelX(px), owner->pixelY(py), info, 1, 1);
    setBoundingRect(outline.boundingRect(), 0.1 * owner->xPixelsPerCm, false);
    return status;
}
