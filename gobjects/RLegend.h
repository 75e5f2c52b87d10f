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

    // Nothing while no symbol set is listed.
    void capture(QPixmap* pixmap, RWindow* window) override;
    // Same look and flags, no symbol sets.
    RLegend* createClone(RWindow* window) override;
    // One row per listed set: line sample, symbol, label. Nothing while none is listed.
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // Rows from the height of "M": a row spacing of 1.1 heights, the first row 0.65 spacings up.
    void setGeometry(QPainter* painter) override;
    // The window's legend template follows.
    bool translate(int dx, int dy, RWindow* window) override;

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
