#include "drawing/AxisMarks.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RTextRenderer.h"
#include "drawing/RWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Distances in tic lengths t, sizes in label font sizes f.
constexpr double ticPerFont = 0.34;
constexpr double minorTicShare = 0.75;
constexpr double row12Gap = 1.4;
constexpr double row3Gap = 5.5;
constexpr double yRow12Gap = 1.5;
constexpr double yRow3Gap = -2.5;
constexpr double yTitleGap = -2.75;
constexpr double row1Size = 0.8;
constexpr double row3Size = 1.1;
constexpr double titleSize = 1.2;
constexpr double plotTitleSize = 1.3;
constexpr double plotTitleLift = 0.01;
// Characters to font heights when only counts are known.
constexpr double charWidth = 0.65;
constexpr double rotatedHeight = 1.3;
constexpr int topSide = 2;

struct Box
{
    double x0, x1, y0, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct AxisRows
{
    QList<double> minorTics, majorTics;
    QList<double> positions[3];
    QStringList labels[3];
};

// The projected position along the axis of the user value v on the axis at user coordinate at.
bool projectedAlong(RProjector* projector, RProjector::AxisID axis, double v, double at, double& out)
{
    double x = axis == RProjector::X ? v : at;
    double y = axis == RProjector::X ? at : v;
    const bool ok = projector->project(x, y);
    out = axis == RProjector::X ? x : y;
    return ok;
}

// A line across the axis at the projected position p, from a to b in the other coordinate.
void lineAcross(RWindow& w, QPainter* painter, RPostscript* ps, RProjector::AxisID axis, double p, double a,
                double b, double color, LineWidth width)
{
    if (axis == RProjector::X)
        w.drawLine(painter, ps, p, a, p, b, color, width, lsSolid);
    else
        w.drawLine(painter, ps, a, p, b, p, color, width, lsSolid);
}

// Marks of the axis at user coordinate at (projected A across it), with minor tics, grid lines
// and major tics drawn.
AxisRows markAndTicAxis(RWindow& w, QPainter* painter, RPostscript* ps, RProjector::AxisID axis, double at,
                        double A, double t, int side, bool grid, double color, int& axisType, RDateTime* reference,
                        double minorSetting, double majorSetting)
{
    double uxMin, uxMax, uyMin, uyMax;
    w.projector->domain(uxMin, uxMax, uyMin, uyMax);
    const bool alongX = axis == RProjector::X;
    AxisRows rows;
    setAxisMarkLists(alongX ? uxMin : uyMin, alongX ? uxMax : uyMax, alongX ? w.xLength : w.yLength, axisType,
                     reference, w.projector->projectionType(axis), ps != nullptr, minorSetting, majorSetting,
                     &rows.minorTics, &rows.majorTics, &rows.positions[0], &rows.labels[0], &rows.positions[1],
                     &rows.labels[1], &rows.positions[2], &rows.labels[2]);
    double P;
    if (side != 0) {
        for (const double v : qAsConst(rows.minorTics)) {
            if (projectedAlong(w.projector, axis, v, at, P))
                lineAcross(w, painter, ps, axis, P, A, A + minorTicShare * t, color, lwVeryThin);
        }
    }
    if (grid) {
        for (const double v : qAsConst(rows.majorTics)) {
            if (projectedAlong(w.projector, axis, v, at, P))
                lineAcross(w, painter, ps, axis, P, alongX ? w.yMin : w.xMin, alongX ? w.yMax : w.xMax, color,
                           lwVeryThin);
        }
    }
    // Map frames mark a geographic window's degrees; its axes keep to minor tics.
    if (side != 0 && w.projector->projectionType(RProjector::X) != RProjector::GeographicMap) {
        for (const double v : qAsConst(rows.majorTics)) {
            if (projectedAlong(w.projector, axis, v, at, P))
                lineAcross(w, painter, ps, axis, P, A, A + t, color, lwThin);
        }
    }
    return rows;
}
} // namespace

void RWindow::subsampleAxisMarkList(RProjector::AxisID axis, double fontSize, double otherCoordinate,
                                    QList<double>* positions, QStringList* labels, int swapSides) const
{
    if (!positions || !labels || positions->size() < 2 || !parent)
        return;
    const int n = std::min(positions->size(), labels->size());
    const bool alongX = axis == RProjector::X;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = alongX ? positions->at(i) : otherCoordinate;
        y[i] = alongX ? otherCoordinate : positions->at(i);
    }
    parent->convertCoords(this, x.data(), y.data(), n, false);
    std::vector<Box> boxes(n);
    std::vector<int> kept(n);
    double widest = 0;
    for (int i = 0; i < n; ++i) {
        double w, h;
        getStringBoxSize(labels->at(i), fontSize, w, h);
        if (swapSides)
            std::swap(w, h);
        boxes[i] = {x[i] - w / 2, x[i] + w / 2, y[i] - h / 2, y[i] + h / 2};
        widest = std::max(widest, alongX ? w : h);
        kept[i] = i;
    }
    // Labels that run one way along the axis let a pass stop looking once the next anchor lies
    // further than any two half boxes; the pairs it skips cannot overlap, so the result is the same.
    auto centre = [&](int k) {
        const Box& b = boxes[kept[k]];
        return alongX ? (b.x0 + b.x1) / 2 : (b.y0 + b.y1) / 2;
    };
    auto halfWidth = [&](int k) {
        const Box& b = boxes[kept[k]];
        return alongX ? (b.x1 - b.x0) / 2 : (b.y1 - b.y0) / 2;
    };
    int direction = 0;
    {
        bool rising = true, falling = true;
        for (int k = 1; k < n; ++k) {
            rising = rising && centre(k) >= centre(k - 1);
            falling = falling && centre(k) <= centre(k - 1);
        }
        direction = rising ? 1 : (falling ? -1 : 0);
    }
    std::vector<int> counts;
    while (kept.size() >= 2) {
        const int m = int(kept.size());
        counts.assign(m, 0);
        int highest = 0;
        int candidate = -1;
        for (int i = 0; i < m; ++i) {
            const Box& a = boxes[kept[i]];
            const double reach = halfWidth(i) + widest / 2;
            for (int j = i + 1; j < m; ++j) {
                if (direction != 0 && direction * (centre(j) - centre(i)) >= reach)
                    break;
                if (!a.overlaps(boxes[kept[j]]))
                    continue;
                // Counts change only here, so only here can one exceed the highest seen.
                if (++counts[i] > highest) {
                    highest = counts[i];
                    candidate = i;
                }
                if (++counts[j] > highest) {
                    highest = counts[j];
                    candidate = j;
                }
            }
        }
        if (candidate < 0)
            break;
        kept.erase(kept.begin() + candidate);
    }
    QList<double> keptPositions;
    QStringList keptLabels;
    for (const int i : kept) {
        keptPositions.append(positions->at(i));
        keptLabels.append(labels->at(i));
    }
    *positions = keptPositions;
    *labels = keptLabels;
}

double RWindow::drawXAxis(QPainter* painter, RPostscript* ps, double y, int& axisType, const QString& title,
                          const QString& plotTitle, double minorSetting, double majorSetting, double fontSize,
                          double color, bool grid, RDateTime* reference, int side)
{
    if (!projector)
        return 0;
    const RTextAlign alignment(side == topSide ? RTextAlign::CenterBottom : RTextAlign::CenterTop);
    const double f = fontSize > 0 ? fontSize : defaultFontSize();
    // drawString applies the font-size factor itself: it gets the size without it.
    const double base = fontSize > 0 ? fontSize : f / fontSizeFactor;
    if (ps)
        ps->objectBegin("X-Axis", true);
    RAaSwitcher antialiasing(painter, false);
    RClipSwitcher unclipped(this, painter, false, nullptr);
    const double L = (side == topSide ? 1 : -1) * f / fontSizeFactor / RPostscript::ptPerCm * yUnitsPerCm;
    const double t = ticPerFont * L;

    double uxMin, uxMax, uyMin, uyMax;
    projector->domain(uxMin, uxMax, uyMin, uyMax);
    double px = uxMin;
    double Y = y;
    double titleOffset = 0;
    if (projector->project(px, Y)) {
        drawLine(painter, ps, xMin, Y, xMax, Y, color, defaultLineWidth(), lsSolid);
        AxisRows rows = markAndTicAxis(*this, painter, ps, RProjector::X, y, Y, t, side, grid, color, axisType,
                                       reference, minorSetting, majorSetting);
        double P;
        const double sizes[3] = {row1Size * base, base, row3Size * base};
        const double gaps[3] = {row12Gap * t, row12Gap * t, row3Gap * t};
        for (int r = 0; r < 3; ++r) {
            subsampleAxisMarkList(RProjector::X, sizes[r], y, &rows.positions[r], &rows.labels[r], 0);
            if (side != 0) {
                for (int i = 0; i < rows.positions[r].size(); ++i) {
                    if (projectedAlong(projector, RProjector::X, rows.positions[r].at(i), y, P))
                        drawString(painter, ps, rows.labels[r].at(i), P, Y + gaps[r], 0, sizes[r], alignment,
                                   color, -1, -1, lwNone, lsSolid);
                }
            }
        }
        if (!rows.positions[1].isEmpty())
            titleOffset = -(1.25 * L + 1.5 * t);
        if (!rows.positions[2].isEmpty())
            titleOffset += -1.45 * L;
        if (!title.isEmpty())
            drawString(painter, ps, title, (xMin + xMax) / 2, Y - titleOffset, 0, titleSize * base, alignment, color,
                       -1, -1, lwNone, lsSolid);
    }
    if (!plotTitle.isEmpty()) {
        // Above the top axis's labels: the offset of a top axis is negative.
        const double lift = side == topSide ? -2 * titleOffset : 0;
        drawString(painter, ps, plotTitle, (xMin + xMax) / 2, yMax + plotTitleLift * (yMax - yMin) + lift, 0,
                   plotTitleSize * base, RTextAlign(RTextAlign::CenterBottom), color, -1, -1, lwNone, lsSolid);
    }
    if (ps)
        ps->objectEnd("X-Axis", true);
    return titleOffset / yUnitsPerCm;
}

double RWindow::drawYAxis(QPainter* painter, RPostscript* ps, double x, int& axisType, const QString& title,
                          double minorSetting, double majorSetting, double fontSize, double color, bool grid,
                          RDateTime* reference, int side, int rotate)
{
    if (!projector)
        return painter ? 0 : QEL::missDOUBLE;
    const bool top = side == topSide;
    RTextAlign alignment;
    double angle = 0;
    if (rotate) {
        alignment = RTextAlign(top ? RTextAlign::CenterTop : RTextAlign::CenterBottom);
        angle = 90;
    } else {
        alignment = RTextAlign(top ? RTextAlign::LeftCenter : RTextAlign::RightCenter);
    }
    const double f = fontSize > 0 ? fontSize : defaultFontSize();
    // drawString applies the font-size factor itself: it gets the size without it.
    const double base = fontSize > 0 ? fontSize : f / fontSizeFactor;
    if (ps)
        ps->objectBegin("Y-Axis", true);
    RAaSwitcher antialiasing(painter, false);
    RClipSwitcher unclipped(this, painter, false, nullptr);
    const double L = (top ? 1 : -1) * f / fontSizeFactor / RPostscript::ptPerCm * xUnitsPerCm;
    const double t = ticPerFont * L;
    const double sigma = top ? -1 : 1;

    double uxMin, uxMax, uyMin, uyMax;
    projector->domain(uxMin, uxMax, uyMin, uyMax);
    double X = x;
    double py = uyMin;
    double titleOffset = 0;
    if (projector->project(X, py)) {
        drawLine(painter, ps, X, yMin, X, yMax, color, defaultLineWidth(), lsSolid);
        AxisRows rows = markAndTicAxis(*this, painter, ps, RProjector::Y, x, X, t, side, grid, color, axisType,
                                       reference, minorSetting, majorSetting);
        double P;
        // Extent across the axis of the widest measured label (pixels) and the largest weighted
        // character count, per group of rows.
        auto drawRow = [&](int r, double labelX, double size, double countWeight, bool counted, double& extent,
                           double& count) {
            subsampleAxisMarkList(RProjector::Y, size, x, &rows.positions[r], &rows.labels[r], rotate);
            if (side == 0)
                return;
            for (int i = 0; i < rows.positions[r].size(); ++i) {
                if (!projectedAlong(projector, RProjector::Y, rows.positions[r].at(i), x, P))
                    continue;
                DRAWLABELINFO info;
                drawString(painter, ps, rows.labels[r].at(i), labelX, P, angle, size, alignment, color, -1, -1,
                           lwNone, lsSolid, &info);
                if (!counted)
                    continue;
                if (painter)
                    extent = std::max(extent, rotate ? info.fontHeight * rotatedHeight : info.labelWidth);
                count = std::max(count, countWeight * rows.labels[r].at(i).size());
            }
        };
        double e = 0, c = 0;
        const bool row2Empty = rows.positions[1].isEmpty();
        drawRow(0, X + yRow12Gap * t, row1Size * base, row1Size, row2Empty, e, c);
        drawRow(1, X + yRow12Gap * t, base, 1, true, e, c);
        const double pixelsPerUnit = xPixelsPerUnit;
        const double o3 = painter ? yRow3Gap * t + sigma * e / pixelsPerUnit : yRow3Gap * t - charWidth * c * L;
        double e3 = 0, c3 = 0;
        drawRow(2, X - o3, row3Size * base, row3Size, true, e3, c3);
        titleOffset = painter ? yTitleGap * t + sigma * (e + e3) / pixelsPerUnit
                              : yTitleGap * t - charWidth * (1.02 * c3 + c) * L;
        if (!title.isEmpty())
            drawString(painter, ps, title, X - titleOffset, (yMin + yMax) / 2, 90, titleSize * base,
                       RTextAlign(top ? RTextAlign::CenterTop : RTextAlign::CenterBottom), color, -1, -1, lwNone,
                       lsSolid);
    }
    if (ps)
        ps->objectEnd("Y-Axis", true);
    return painter ? titleOffset / xUnitsPerCm : QEL::missDOUBLE;
}
