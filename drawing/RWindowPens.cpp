#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// PostScript knows three line patterns: dash-dot is written dashed and dash-dot-dot dotted.
const LINESTYLEINFO RWindow::LineStyleI[sizeLStyles] = {
    {lsSolid, Qt::SolidLine, QStringLiteral("solid"), "solid_line"},
    {lsDashed, Qt::DashLine, QStringLiteral("dashed"), "dashed_line"},
    {lsDotted, Qt::DotLine, QStringLiteral("dotted"), "dotted_line"},
    {lsDashDot, Qt::DashDotLine, QStringLiteral("dash-dot"), "dashed_line"},
    {lsDashDotDot, Qt::DashDotDotLine, QStringLiteral("dash-dot-dot"), "dotted_line"},
};

const LINEWIDTHINFO RWindow::LineWidthI[sizeLWidths] = {
    {lwVeryThin, QStringLiteral("very thin"), "very_thin_line", 0.05},
    {lwThin, QStringLiteral("thin"), "thin_line", 0.2},
    {lwThinMedium, QStringLiteral("thin medium"), "thin_medium_line", 0.5},
    {lwMedium, QStringLiteral("medium"), "medium_line", 1.0},
    {lwMediumThick, QStringLiteral("medium thick"), "medium_thick_line", 1.5},
    {lwThick, QStringLiteral("thick"), "thick_line", 2.0},
    {lwVeryThick, QStringLiteral("very thick"), "very_thick_line", 2.7},
    {lwExtraThick, QStringLiteral("extra thick"), "extra_thick_line", 3.6},
};

const SYMBOLINFO RWindow::SymbolI[sizeSymbols] = {
    {stDot, QStringLiteral("dot"), "dotr"},
    {stSquare, QStringLiteral("square"), "square"},
    {stDiamond, QStringLiteral("diamond"), "diam"},
    {stTriangle, QStringLiteral("triangle"), "trianr"},
    {stInvertedTriangle, QStringLiteral("inverted triangle"), "utrianr"},
    {stStar, QStringLiteral("*"), "starr"},
    {stX, QStringLiteral("X"), "xr"},
    {stPlus, QStringLiteral("+"), "plusr"},
};

namespace {
// View and object files may hold any integer.
int tableStyle(LineStyle style)
{
    return std::clamp(static_cast<int>(style), 0, RWindow::sizeLStyles - 1);
}
} // namespace

QString RWindow::nameLineStyle(quint8 code)
{
    return code < sizeLStyles ? LineStyleI[code].name : QString();
}

QString RWindow::nameLineWidth(quint8 code)
{
    return code < sizeLWidths ? LineWidthI[code].name : QString();
}

QString RWindow::nameSymbol(quint8 code)
{
    return code < sizeSymbols ? SymbolI[code].name : QString();
}

QEL::Status RWindow::psSetLineStyle(RPostscript* ps, LineStyle style)
{
    if (!ps)
        return QEL::FileErr;
    return ps->writeln(QByteArray(LineStyleI[tableStyle(style)].psName));
}

QEL::Status RWindow::psSetLineWidth(RPostscript* ps, LineWidth width)
{
    if (!ps)
        return QEL::FileErr;
    if (width < 0)
        return ps->writeln(QByteArray("0 setlinewidth"));
    return ps->writeln(QByteArray(LineWidthI[std::min<int>(width, sizeLWidths - 1)].psName));
}

Qt::PenStyle RWindow::qtPenStyle(LineStyle style)
{
    return LineStyleI[tableStyle(style)].penStyle;
}

QEL::Status RWindow::setPen(QPainter* painter, RPostscript* ps, double color, LineWidth width,
                            LineStyle style) const
{
    const QColor c = colorScale.colorf(color);
    if (painter)
        painter->setPen(QPen(QBrush(c), pixelLineWidth(width), qtPenStyle(style), Qt::RoundCap, Qt::RoundJoin));
    if (!ps)
        return QEL::NoErr;
    QEL::Status status = ps->setColor(c);
    if (status == QEL::NoErr)
        status = psSetLineStyle(ps, style);
    if (status == QEL::NoErr)
        status = psSetLineWidth(ps, width);
    return status;
}

QEL::Status RWindow::setBrush(QPainter* painter, RPostscript* ps, double color, bool noPen) const
{
    const QColor c = colorScale.colorf(color);
    if (painter) {
        painter->setBrush(QBrush(c));
        if (noPen)
            painter->setPen(Qt::NoPen);
    }
    if (!ps)
        return QEL::NoErr;
    QEL::Status status = ps->setColor(c);
    if (status == QEL::NoErr)
        status = psSetLineWidth(ps, lwVeryThin);
    return status;
}

void RWindow::applyBrushAndPen(QPainter* painter, const RColorScale* scale, double fill, double line,
                               int pixelWidth, LineStyle style) const
{
    if (!painter)
        return;
    if (!scale)
        scale = &colorScale;
    if (fill > -1)
        painter->setBrush(QBrush(scale->colorf(fill)));
    else
        painter->setBrush(Qt::NoBrush);
    if (pixelWidth > 0 && line > -1)
        painter->setPen(QPen(QBrush(scale->colorf(line)), pixelWidth, qtPenStyle(style), Qt::SquareCap, Qt::BevelJoin));
    else if (fill > -1)
        painter->setPen(QPen(QBrush(scale->colorf(fill)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    else
        painter->setPen(Qt::NoPen);
}

void RWindow::setBrushAndPen(QPainter* painter, const RColorScale* scale, double fill, double line, double widthMM,
                             LineStyle style) const
{
    applyBrushAndPen(painter, scale, fill, line, widthMM > 0 ? pixelLineWidth(widthMM) : 0, style);
}

void RWindow::setBrushAndPen(QPainter* painter, const RColorScale* scale, double fill, double line, LineWidth width,
                             LineStyle style) const
{
    // Codes beyond the table draw one pixel wide, as every other screen pen does.
    applyBrushAndPen(painter, scale, fill, line, width >= 0 ? pixelLineWidth(width) : 0, style);
}
