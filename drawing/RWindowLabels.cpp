#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RTextRenderer.h"
#include "drawing/RWindow.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {
// A label frame nearer to upright than this is drawn without antialiasing, on whole pixels.
constexpr double uprightAngle = 1;
// The stamp stands this many font heights beside the plot area.
constexpr double stampGap = 0.295;
constexpr double stampSizeFactor = 0.6;
constexpr int stampLeftAlignment = 2;

QByteArray shortest(double v)
{
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}
} // namespace

void RWindow::drawString(QPainter* painter, RPostscript* ps, const QString& text, double x, double y, double angle,
                         double size, RTextAlign alignment, double textColor, double fillColor, double frameColor,
                         LineWidth frameWidth, LineStyle frameStyle, DRAWLABELINFO* info)
{
    if (text.isEmpty())
        return;
    const double points = labelBaseSize(size) * fontSizeFactor;
    if (painter) {
        DRAWLABELINFO local;
        if (!info)
            info = &local;
        RTextRenderer* renderer = RTextRenderer::instance();
        const double screenPoints = points * fontSizeDeviceFactor;
        alignment.setLabelOffset(info);
        renderer->scanString(painter, text, screenPoints, info, 0);
        painter->setBackgroundMode(Qt::TransparentMode);

        const QTransform outer = painter->worldTransform();
        QTransform anchor;
        anchor.translate(pixelX(x), pixelY(y));
        anchor.rotate(-angle);
        // Within the caller's transformation: an image export shifts the whole drawing by its border.
        painter->setWorldTransform(anchor * outer);
        if (fillColor > -1) {
            painter->setBrush(QBrush(colorScale.colorf(fillColor)));
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(info->boxPolygon, Qt::OddEvenFill);
        }
        const QColor ink = colorScale.colorf(textColor);
        painter->setBrush(QBrush(ink));
        painter->setPen(QPen(ink));
        renderer->scanString(painter, text, screenPoints, info, 1);
        // Positions beyond the palette are still written to PostScript, which has no such limit.
        if (frameColor > -1 && frameWidth >= 0 && frameColor < colorScale.colorCount) {
            painter->setPen(QPen(QBrush(colorScale.colorf(frameColor)), pixelLineWidth(frameWidth),
                                 qtPenStyle(frameStyle), Qt::RoundCap, Qt::RoundJoin));
            RAaSwitcher antialiasing(nullptr, false);
            if (std::fabs(angle) < uprightAngle)
                antialiasing.doSwitch(painter, false);
            painter->drawPolyline(info->boxPolygon);
        }
        setBoundingRect(anchor.map(info->boxPolygon), 0.1 * xPixelsPerCm, true);
        // The caller's own transformation, if any, comes back.
        painter->setWorldTransform(outer);
    }
    if (!ps)
        return;
    ps->write("/lorg %d def %6.1f SetMyFont\n", int(alignment.alignment()), points);
    if (fillColor > -1) {
        ps->setColor(colorScale.colorf(fillColor));
        ps->writeC("/fill? true def currentrgbcolor setTextFillColor\n");
    } else {
        ps->writeC("/fill? false def\n");
    }
    if (frameColor > -1 && frameWidth >= 0) {
        ps->setColor(colorScale.colorf(frameColor));
        ps->writeC("/stroke? true def currentrgbcolor setTextFrameColor\n");
        psSetLineWidth(ps, frameWidth);
    } else {
        ps->writeC("/stroke? false def\n");
    }
    ps->setColor(colorScale.colorf(textColor));
    // Escaped, so that a parenthesis or backslash in a label cannot end the string early.
    ps->write("(" + RPostscript::psString(text, true) + ")\n" + shortest(angle) + ' ' + QByteArray::number(psX(x))
              + ' ' + QByteArray::number(psY(y)) + " rotatedText\n");
}

void RWindow::drawMultiLineString(QPainter*, RPostscript*, const QString&, double, double, double, double,
                                  RTextAlign, double, double, double, LineWidth, LineStyle, int, DRAWLABELINFO*)
{
}

void RWindow::drawStamp(QPainter* painter, RPostscript* ps, const QString& text, double size, double color)
{
    if (size < 0)
        size = labelBaseSize(0) * fontSizeFactor * stampSizeFactor;
    const double gap = stampGap * size / RPostscript::ptPerCm * xUnitsPerCm;
    int yAlignment;
    double tic, longTic;
    axisPropertiesEx(RProjector::Y, yAlignment, tic, longTic);
    const bool left = yAlignment == stampLeftAlignment;
    const double x = left ? xMin - gap : xMax + gap;
    {
        RClipSwitcher unclipped(this, painter, false, nullptr);
        if (painter)
            drawString(painter, nullptr, text, x, yMin, 90, size,
                       RTextAlign(left ? RTextAlign::LeftBottom : RTextAlign::LeftTop), color, -1, -1, lwNone,
                       lsSolid);
    }
    if (!ps)
        return;
    // PostScript keeps the right-hand alignment on either side.
    ps->objectBegin("WindowStamp", false);
    ps->writeC("/fill? false def /stroke? false def /lorg 5 def\n");
    ps->setColor(colorScale.colorf(color));
    ps->write("%g dfltFont getfont\n", size);
    ps->write("(" + RPostscript::psString(text, false) + ") 90 " + QByteArray::number(psX(x)) + ' '
              + QByteArray::number(psY(yMin)) + " rotatedText\n");
    ps->writeC("/lorg 0 def 12 SetMyFont\n");
    psSetLineWidth(ps, lwVeryThin);
    ps->objectEnd("WindowStamp", false);
}
