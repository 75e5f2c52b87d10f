#include "maps/RPickStatSet.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/OrderChange.h"

#include <algorithm>
#include <cmath>

RPickStatSet::RPickStatSet(RMapWindow* mapWindow) : mapWindow(mapWindow) { }

bool RPickStatSet::clear()
{
    const bool wasEmpty = stationIds.isEmpty();
    stationIds.clear();
    symbolTypes.clear();
    fillColors.clear();
    frameColors.clear();
    frameWidths.clear();
    lineStyles.clear();
    lineColors.clear();
    textAligns.clear();
    if (mapWindow && !wasEmpty)
        mapWindow->requestStationWindows(true, true);
    return !wasEmpty;
}

bool RPickStatSet::append(int stationId, RTextAlign align)
{
    if (!mapWindow || stationIds.contains(stationId))
        return false;
    SymbolType symbol;
    int fill;
    LineWidth width;
    int frame;
    int line;
    LineStyle style;
    RTextAlign unused;
    nextDfltProperties(symbol, fill, width, frame, line, style, unused);
    RStation* station = mapWindow->collection ? mapWindow->collection->station() : nullptr;
    if (station && station->readMetaData(stationId) == QEL::NoErr
        && station->metaStringStationType() != QLatin1String("B"))
        symbol = static_cast<SymbolType>(-1);
    return append(stationId, symbol, fill, width, frame, line, style, align);
}

bool RPickStatSet::append(int stationId, SymbolType symbol, int fillColor, LineWidth frameWidth, int frameColor,
                          int lineColor, LineStyle lineStyle, RTextAlign align)
{
    return insert(stationIds.size(), stationId, symbol, fillColor, frameWidth, frameColor, lineColor, lineStyle,
                  align);
}

bool RPickStatSet::insert(int pos, int stationId, SymbolType symbol, int fillColor, LineWidth frameWidth,
                          int frameColor, int lineColor, LineStyle lineStyle, RTextAlign align)
{
    if (stationIds.contains(stationId) || pos < 0 || pos > stationIds.size())
        return false;
    stationIds.insert(pos, stationId);
    symbolTypes.insert(pos, symbol);
    fillColors.insert(pos, fillColor);
    frameColors.insert(pos, frameColor);
    frameWidths.insert(pos, frameWidth);
    lineStyles.insert(pos, lineStyle);
    lineColors.insert(pos, lineColor);
    textAligns.insert(pos, align);
    if (mapWindow)
        mapWindow->requestStationWindows(false, true);
    return true;
}

bool RPickStatSet::remove(int i)
{
    if (i < 0 || i >= stationIds.size())
        return false;
    stationIds.removeAt(i);
    symbolTypes.removeAt(i);
    fillColors.removeAt(i);
    frameColors.removeAt(i);
    frameWidths.removeAt(i);
    lineStyles.removeAt(i);
    lineColors.removeAt(i);
    textAligns.removeAt(i);
    if (mapWindow)
        mapWindow->requestStationWindows(true, true);
    return true;
}

void RPickStatSet::properties(int i, SymbolType& symbol, int& fillColor, LineWidth& frameWidth, int& frameColor,
                              int& lineColor, LineStyle& lineStyle, RTextAlign& align) const
{
    symbol = symbolTypes.at(i);
    fillColor = fillColors.at(i);
    frameWidth = frameWidths.at(i);
    frameColor = frameColors.at(i);
    lineColor = lineColors.at(i);
    lineStyle = lineStyles.at(i);
    align = textAligns.at(i);
}

void RPickStatSet::setProperties(int i, SymbolType symbol, int fillColor, LineWidth frameWidth, int frameColor,
                                 int lineColor, LineStyle lineStyle, RTextAlign align)
{
    if (i < 0 || i >= stationIds.size())
        return;
    symbolTypes[i] = symbol;
    fillColors[i] = fillColor;
    frameWidths[i] = frameWidth;
    frameColors[i] = frameColor;
    lineColors[i] = lineColor;
    lineStyles[i] = lineStyle;
    textAligns[i] = align;
    // New looks only: the windows redraw what they hold.
    if (mapWindow)
        mapWindow->requestStationWindows(true, false);
}

void RPickStatSet::nextDfltProperties(SymbolType& symbol, int& fillColor, LineWidth& frameWidth, int& frameColor,
                                      int& lineColor, LineStyle& lineStyle, RTextAlign& align) const
{
    const int n = stationIds.size();
    int colorUse[16] = {};
    for (int c : frameColors)
        if (c >= 0 && c < 16)
            ++colorUse[c];
    // Colour 15 is never chosen; ties go to the earlier colour of the standard order.
    int color = RWindow::stdColor[0];
    for (int k = 1; k < 15; ++k) {
        const int candidate = RWindow::stdColor[k];
        if (colorUse[candidate] < colorUse[color])
            color = candidate;
    }
    int symbolUse[RWindow::sizeSymbols] = {};
    for (SymbolType s : symbolTypes)
        if (s >= 0 && s < RWindow::sizeSymbols)
            ++symbolUse[s];
    int chosen = 0;
    for (int s = 1; s < RWindow::sizeSymbols; ++s)
        if (symbolUse[s] < symbolUse[chosen])
            chosen = s;

    symbol = static_cast<SymbolType>(chosen);
    frameColor = color;
    lineColor = color;
    // Eight filled picks, eight open ones, and so on.
    fillColor = (n / 8) % 2 == 0 ? color : -1;
    frameWidth = symbol >= stStar ? lwThinMedium : lwThin;
    lineStyle = lsSolid;
    align = RTextAlign(RTextAlign::LeftTop);
}

void RPickStatSet::applyOrderChange(int oldId, int newId)
{
    renumberAfterMove(stationIds, oldId, newId);
}

int RPickStatSet::validID(int i) const
{
    if (!mapWindow || i < 0 || i >= stationIds.size())
        return -1;
    return mapWindow->validStations.stationIds.indexOf(stationIds.at(i));
}

int RPickStatSet::validateSet()
{
    int removed = 0;
    for (int i = stationIds.size() - 1; i >= 0; --i) {
        if (validID(i) < 0) {
            remove(i);
            ++removed;
        }
    }
    return removed;
}

void RPickStatSet::inheritFrom(const RPickStatSet* other)
{
    clear();
    if (!other)
        return;
    for (int i = 0; i < other->stationIds.size(); ++i)
        insert(i, other->stationIds.at(i), other->symbolTypes.at(i), other->fillColors.at(i),
               other->frameWidths.at(i), other->frameColors.at(i), other->lineColors.at(i), other->lineStyles.at(i),
               other->textAligns.at(i));
}

int RPickStatSet::sampleCount() const
{
    const RCollectionInventory* inventory
        = mapWindow && mapWindow->collection ? mapWindow->collection->collectionInventory() : nullptr;
    if (!inventory || stationIds.isEmpty())
        return 0;
    const QVector<int> ids = stationIds.toVector();
    return inventory->sampleCount(ids.size(), ids.constData());
}

void RPickStatSet::drawStations(QPainter* painter, RPostscript* ps)
{
    if (!mapWindow || stationIds.isEmpty())
        return;
    RMapWindow& w = *mapWindow;
    RGeographicMap* map = w.geographicMap();
    const RCollectionInventory* inventory = w.collection ? w.collection->collectionInventory() : nullptr;
    if (!map || !inventory)
        return;
    RStation* station = w.collection->station();
    const double dx = 0.1 * w.xUnitsPerCm;
    const double dy = 0.1 * w.yUnitsPerCm;
    const double S = w.symbolSize;
    const double s = std::max(1.2, (5.0 * std::exp(-2.0 * S) + 1.5) * S);
    const bool stationWindows = w.stationWindowCount() > 0;

    // The first pick ends up on top.
    for (int i = stationIds.size() - 1; i >= 0; --i) {
        if (validID(i) < 0)
            continue;
        const int id = stationIds.at(i);
        SymbolType symbol;
        int fill;
        LineWidth width;
        int frame;
        int line;
        LineStyle style;
        RTextAlign align;
        properties(i, symbol, fill, width, frame, line, style, align);
        if (symbol >= stStar)
            width = std::max(width, lwThinMedium);
        double x = inventory->longitude(id, map);
        double y = inventory->latitude(id);
        map->project(x, y);

        if (stationWindows) {
            if (symbol < 0) {
                symbol = stDot;
                fill = line;
            }
            w.drawSymbols(painter, ps, &x, &y, 1, symbol, s, frame, width, style, fill);
        }
        if (w.annotationStyle != 0 && station && station->readMetaData(id) == QEL::NoErr) {
            const QString cruise = station->metaStringValue(QELVariable::CRUISEID);
            const QString label = station->metaStringValue(QELVariable::STATIONID);
            const QString text = w.annotationStyle == 1 ? label : QStringLiteral("%1 %2").arg(cruise, label);
            w.drawString(painter, ps, text, align.adjustedLabelXPos(x, dx), align.adjustedLabelYPos(y, dy), 0,
                         0.9 * w.annotationFontSize, align, 0, -1, -1, lwNone, lsSolid);
        }
        if (!stationWindows)
            w.drawSymbols(painter, ps, &x, &y, 1, stDot, 0.9 * s, 0, lwThin, lsSolid, -1);
    }
}
