#pragma once

#include "gobjects/RBox.h"

#include <QString>

// The box that shows the dot size standing for a unit value in sized-dot plots.
class RUnitDot : public RBox
{
public:
    RUnitDot(RWindow* owner, double x, double y, double dotSize, int dotColor, int dotBorderColor,
             LineWidth dotBorderWidth, const QString& text, int textColor, double fontSize, int backgroundColor,
             int frameColor, LineWidth frameWidth, bool postData, bool clipping, bool dragging);

    RUnitDot* createClone(RWindow* window) override;
    bool translate(int dx, int dy, RWindow*) override { return translatePoints(dx, dy, &x, &y, 1); }

    void properties(double& dotSize, int& dotColor, int& dotBorderColor, int& textColor, double& fontSize,
                    int& backgroundColor, int& frameColor, LineWidth& frameWidth) const;
    void setProperties(double dotSize, int dotColor, int dotBorderColor, int textColor, double fontSize,
                       int backgroundColor, int frameColor, LineWidth frameWidth);
    // The eight properties and the box's anchor, projected anchor and size; not the text.
    void savePropertiesTo(RUnitDot* other) const;

    double dotSize;
    int dotColor;
    int dotBorderColor;
    // Kept and cloned, not drawn.
    LineWidth dotBorderWidth;
    QString text;
    int textColor;
    double fontSize;
    double dotX = 0;
    double textX = 0;
};
