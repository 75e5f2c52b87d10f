#pragma once

#include "drawing/DrawingCodes.h"
#include "drawing/RTextAlign.h"

#include <QList>

class QPainter;
class RMapWindow;
class RPostscript;

// The picked stations of a map window in pick order, each with its own display properties: the
// STATION data windows show exactly these stations, and the map marks them. A symbol of -1 draws
// the station's profile as a line only; a fill colour of -1 leaves the symbol open.
class RPickStatSet
{
public:
    // Without a map window (dialogs) nothing reaches a view.
    explicit RPickStatSet(RMapWindow* mapWindow = nullptr);

    int count() const { return stationIds.size(); }
    // Whether the list was not empty.
    bool clear();
    // The interactive pick with the next default properties; a station whose type is not "B"
    // gets no symbol. False without a map window or when the station is picked already.
    bool append(int stationId, RTextAlign align);
    // False when the station is picked already.
    bool append(int stationId, SymbolType symbol, int fillColor, LineWidth frameWidth, int frameColor, int lineColor,
                LineStyle lineStyle, RTextAlign align);
    // As append, at 0 <= pos <= count.
    bool insert(int pos, int stationId, SymbolType symbol, int fillColor, LineWidth frameWidth, int frameColor,
                int lineColor, LineStyle lineStyle, RTextAlign align);
    // False for a position outside the list.
    bool remove(int i);
    // i must be a position in the list.
    void properties(int i, SymbolType& symbol, int& fillColor, LineWidth& frameWidth, int& frameColor,
                    int& lineColor, LineStyle& lineStyle, RTextAlign& align) const;
    // Ignored for a position outside the list.
    void setProperties(int i, SymbolType symbol, int fillColor, LineWidth frameWidth, int frameColor, int lineColor,
                       LineStyle lineStyle, RTextAlign align);
    // The least used colour and symbol, so that a new pick looks unlike the others.
    void nextDfltProperties(SymbolType& symbol, int& fillColor, LineWidth& frameWidth, int& frameColor,
                            int& lineColor, LineStyle& lineStyle, RTextAlign& align) const;
    // A station of the collection moved from oldId to the later newId.
    void applyOrderChange(int oldId, int newId);
    // The pick's position in the map window's valid-station list; -1 when it is not there.
    int validID(int i) const;
    // Removes the picks that are not valid stations any more; returns how many.
    int validateSet();
    void inheritFrom(const RPickStatSet* other);
    // The inventory's sample count of all picks.
    int sampleCount() const;
    // Marks the picks on the map, the first pick on top.
    void drawStations(QPainter* painter, RPostscript* ps);

    RMapWindow* mapWindow;
    QList<int> stationIds;
    QList<SymbolType> symbolTypes;
    QList<int> fillColors;
    QList<int> frameColors;
    QList<LineWidth> frameWidths;
    QList<LineStyle> lineStyles;
    QList<int> lineColors;
    QList<RTextAlign> textAligns;
};
