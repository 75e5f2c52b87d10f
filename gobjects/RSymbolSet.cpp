#include "gobjects/RSymbolSet.h"

#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "maps/GeoHelpers.h"
#include "maps/RGeographicMap.h"
#include "util/Formatting.h"

#include <algorithm>
#include "gobjects/RLegend.h"

namespace {
// Points this fraction of the domain's height above its top are still drawn.
constexpr double domainTopMargin = 0.025;
} // namespace

RSymbolSet::RSymbolSet(RWindow* owner, const double* x, const double* y, int n, SymbolType symbolType, double size,
                       int fillColor, int borderColor, LineWidth borderWidth, LineStyle borderStyle, int lineColor,
                       LineWidth lineWidth, LineStyle lineStyle, bool addToLegends, const QString& legendText,
                       bool postData, bool clipping, bool dragging)
    : RGObject(owner, otSymbolSet, postData, clipping, dragging),
      symbolType(symbolType),
      size(size),
      fillColor(fillColor),
      borderColor(borderColor),
      borderWidth(borderWidth),
      borderStyle(borderStyle),
      lineColor(lineColor),
      lineWidth(lineWidth),
      lineStyle(lineStyle),
      addToLegends(addToLegends),
      legendText(legendText)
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
    if (auto* legend = static_cast<RLegend*>(window->firstGObjPtr(otLegend))) {
        legend->remove(this);
        legend->erase();
    }
}

// Capturing comes with the pieces of the graphics-object base; until then it keeps none.
void RSymbolSet::capture(QPixmap*, RWindow*)
{
    erase();
}

RSymbolSet* RSymbolSet::createClone(RWindow* window)
{
    return new RSymbolSet(window ? window : this->window, x.data(), y.data(), static_cast<int>(x.size()), symbolType,
                          size, fillColor, borderColor, borderWidth, borderStyle, lineColor, lineWidth, lineStyle,
                          addToLegends, legendText, postData, clipping, dragging);
}

QEL::Status RSymbolSet::draw(QPainter* painter, RPostscript* ps, RWindow*)
{
    RWindow* owner = window;
    if (!owner || !owner->projector)
        return QEL::NoErr;
    RClipSwitcher clipped(clipping ? owner : nullptr, painter, true, nullptr);
    boundingRect = QRect();
    // The points inside the domain, a little above its top included, projected.
    std::vector<double> px(x);
    std::vector<double> py(y);
    if (owner->geographicMap() && !px.empty()) {
        double west, east, south, north;
        owner->userDomain(west, east, south, north);
        adjustLongitude(west, east, px.data(), int(px.size()), QEL::LonRelative);
    }
    int n = 0;
    for (size_t i = 0; i < px.size() && i < py.size(); ++i) {
        if (!owner->projector->isInsideDomain(px[i], py[i], 0.0, domainTopMargin))
            continue;
        px[n] = px[i];
        py[n] = py[i];
        ++n;
    }
    owner->projector->project(n, px.data(), py.data());
    QEL::Status status = QEL::NoErr;
    if (ps) {
        status = ps->objectBegin("SymbolSet", true);
        if (status == QEL::NoErr && clipping)
            status = owner->clipPS(ps, nullptr);
        if (status == QEL::NoErr)
            status = owner->psSetUsrSys(ps, true);
    }
    if (lineColor >= 0 && lineWidth != lwNone)
        owner->drawPoly(painter, ps, px.data(), py.data(), n, -1, lineColor, lineWidth, lineStyle);
    owner->drawSymbols(painter, ps, px.data(), py.data(), n, symbolType, size, borderColor, borderWidth, borderStyle,
                       fillColor);
    if (ps && status == QEL::NoErr)
        status = ps->objectEnd("SymbolSet", true);
    const int side = std::max(0, int(myround(size * 0.11 * owner->xPixelsPerCm, 0)));
    for (int i = 0; i < n; ++i) {
        const QPoint c = owner->pixelPoint(px[i], py[i]);
        setBoundingRect(QRect(c.x() - side / 2, c.y() - side / 2, side, side), int(0.05 * owner->xPixelsPerCm), true);
    }
    return status;
}
