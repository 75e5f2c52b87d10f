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
    // The box, then text and dot at its vertical centre.
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // Text measured as drawn with a painter, estimated from the page without one.
    void setGeometry(QPainter* painter) override;
    // The window's template of the kind follows.
    bool translate(int dx, int dy, RWindow* window) override;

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
