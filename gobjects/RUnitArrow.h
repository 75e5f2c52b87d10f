#pragma once

#include "gobjects/RBox.h"

#include <QString>

// The box that shows the arrow length standing for a unit value in arrow plots.
class RUnitArrow : public RBox
{
public:
    // The colour is that of the arrow and of the text.
    RUnitArrow(RWindow* owner, double x, double y, double arrowLength, const QString& text, int color, double fontSize,
               int backgroundColor, int frameColor, LineWidth frameWidth, bool postData, bool clipping, bool dragging);

    // Arrow and text both take the source's text colour.
    RUnitArrow* createClone(RWindow* window) override;
    // The box, then text and arrow at its vertical centre.
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // Text measured as drawn with a painter, estimated from the page without one.
    void setGeometry(QPainter* painter) override;
    // The window's template of the kind follows.
    bool translate(int dx, int dy, RWindow* window) override;

    void properties(double& arrowLength, int& arrowColor, int& textColor, double& fontSize, int& backgroundColor,
                    int& frameColor, LineWidth& frameWidth) const;
    void setProperties(double arrowLength, int arrowColor, int textColor, double fontSize, int backgroundColor,
                       int frameColor, LineWidth frameWidth);
    // The properties, the text, the arrow and text positions and the box's properties.
    void savePropertiesTo(RUnitArrow* other) const;

    // cm on the page.
    double arrowLength;
    int arrowColor;
    QString text;
    int textColor;
    double fontSize;
    double arrowX = 0;
    double textX = 0;
};
