#pragma once

#include "gobjects/RBox.h"

#include <QList>

class RSymbolSet;

// The box that lists a window's symbol sets marked for legends.
class RLegend : public RBox
{
public:
    RLegend(RWindow* owner, double x, double y, double fontSize, int textColor, int backgroundColor, int frameColor,
            LineWidth frameWidth, bool postData, bool clipping, bool dragging);

    // Same look and flags, no symbol sets.
    RLegend* createClone(RWindow* window) override;
    bool translate(int dx, int dy, RWindow*) override { return translatePoints(dx, dy, &x, &y, 1); }

    void properties(double& fontSize, int& textColor, int& backgroundColor, int& frameColor,
                    LineWidth& frameWidth) const;
    void setProperties(double fontSize, int textColor, int backgroundColor, int frameColor, LineWidth frameWidth);
    // Text colour, font size, the layout values and the box's properties; not the symbol sets.
    void savePropertiesTo(RLegend* other) const;
    // Removes every entry of the set; whether it was listed.
    bool remove(RSymbolSet* set);

    int textColor;
    // Points.
    double fontSize;
    // Layout in projected units.
    double symbolX = 0;
    double textX = 0;
    double symbolWidth = 0;
    double lineSpacing = 0;
    // Not owned; a symbol set takes itself out when it is destroyed.
    QList<RSymbolSet*> symbolSets;
};
