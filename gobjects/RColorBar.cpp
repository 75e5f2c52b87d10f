#include "gobjects/RColorBar.h"

#include "collection/QEL.h"
#include "drawing/RTextAlign.h"
#include "drawing/RWindow.h"

#include <vector>

namespace {

constexpr double barThickness = 0.6;
constexpr double barGap = 0.8;
// Cells along the bar: enough for a smooth look on screen and in print.
constexpr int barCells = 128;

} // namespace

RColorBar::RColorBar(RWindow* window, int position, bool /*flag*/) : window(window), position(position)
{
    if (!window)
        return;
    double xl = 0;
    double xo = 0;
    double yl = 0;
    double yo = 0;
    window->geometry(xl, xo, yl, yo);
    switch (position) {
    case 2:
        xLength = xl, xOffset = xo, yLength = barThickness, yOffset = yo - barGap - 1.2 - barThickness;
        break;
    case 3:
        xLength = barThickness, xOffset = xo - barGap - 1.5 - barThickness, yLength = yl, yOffset = yo;
        break;
    case 4:
        xLength = xl, xOffset = xo, yLength = barThickness, yOffset = yo + yl + barGap;
        break;
    default:
        xLength = barThickness, xOffset = xo + xl + barGap, yLength = yl, yOffset = yo;
        break;
    }
}

void RColorBar::draw(QPainter* painter, RPostscript* ps, double labelSize, double /*second*/, double tickSpacing)
{
    if (!window)
        return;
    const double z0 = window->colorScale.zMin;
    const double z1 = window->colorScale.zMax;
    const bool horizontal = isHorizontal();
    RWindow bar(nullptr, horizontal ? z0 : 0, horizontal ? z1 : 1, xLength, xOffset, horizontal ? 0 : z0,
                horizontal ? 1 : z1, yLength, yOffset, painter);
    bar.colorScale = window->colorScale;
    bar.fontSizeFactor = window->fontSizeFactor;
    if (ps)
        bar.psSetWindow(ps);

    std::vector<double> along(barCells);
    const double across[2] = {0.25, 0.75};
    std::vector<double> values(2 * barCells);
    for (int k = 0; k < barCells; ++k) {
        along[static_cast<size_t>(k)] = z0 + (k + 0.5) * (z1 - z0) / barCells;
        for (int s = 0; s < 2; ++s)
            values[static_cast<size_t>(horizontal ? k + s * barCells : s + 2 * k)] = along[static_cast<size_t>(k)];
    }
    std::vector<double> a(across, across + 2);
    if (horizontal)
        bar.drawShadedField(painter, ps, along.data(), barCells, a.data(), 2, values.data(), nullptr, 0, nullptr);
    else
        bar.drawShadedField(painter, ps, a.data(), 2, along.data(), barCells, values.data(), nullptr, 0, nullptr);
    bar.drawClipPath(painter, ps, 0, lwThin);

    int axisType = -1;
    if (horizontal)
        bar.drawXAxis(painter, ps, 0, axisType, QString(), QString(), tickSpacing, QEL::largeDOUBLE, labelSize, 0,
                      false, nullptr, position == 4 ? 2 : 1);
    else
        bar.drawYAxis(painter, ps, position == 3 ? 0 : 1, axisType, QString(), tickSpacing, QEL::largeDOUBLE,
                      labelSize, 0, false, nullptr, position == 3 ? 1 : 2, 0);
    window->boundingRect |= bar.boundingRect;
}

void RColorBar::drawTitle(QPainter* painter, RPostscript* ps, const QString& title, double size, double /*second*/)
{
    if (!window || title.isEmpty())
        return;
    RWindow bar(nullptr, 0, 1, xLength, xOffset, 0, 1, yLength, yOffset, painter);
    bar.colorScale = window->colorScale;
    bar.fontSizeFactor = window->fontSizeFactor;
    if (ps)
        bar.psSetWindow(ps);
    // Just past the bar's upper (vertical) or right (horizontal) end.
    const double above = 0.4 / yLength;
    if (isHorizontal())
        bar.drawString(painter, ps, title, 1, 0.5, 0, size, RTextAlign(RTextAlign::LeftCenter), 0, -1, -1,
                       lwNone, lsSolid);
    else
        bar.drawString(painter, ps, title, 0.5, 1 + above, 0, size, RTextAlign(RTextAlign::CenterBottom), 0, -1, -1,
                       lwNone, lsSolid);
    window->boundingRect |= bar.boundingRect;
}
