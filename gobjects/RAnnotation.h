#pragma once

#include "drawing/DrawingCodes.h"
#include "drawing/RTextAlign.h"
#include "gobjects/RGObject.h"

#include <QString>

// Axis and colour-bar titles are made by the program; user annotations by the user.
enum RAnnotationType : int { atUser = -1, atXAxisTitle = 0, atYAxisTitle = 1, atColorBarTitle = 2 };

// A text label with markup at a position of its owner window.
class RAnnotation : public RGObject
{
public:
    // A font size of 0 or less takes the owner's default font size; titles are automatic.
    RAnnotation(RWindow* owner, const QString& text, double x, double y, double fontSize, double orientation,
                RTextAlign alignment, int textColor, int backgroundColor, int frameColor, LineWidth frameWidth,
                LineStyle frameStyle, RAnnotationType type, bool postData, bool clipping, bool dragging);

    void capture(QPixmap* pixmap, RWindow* window) override;
    // A user annotation with a solid frame.
    RAnnotation* createClone(RWindow* window) override;
    RAnnotation* createCopy(RWindow* window) override;
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // The ":ANNOTATION" record; the frame style and the annotation type are not kept.
    void save(FILE* file, RWindow* window) override;
    bool translate(int dx, int dy, RWindow* window) override;

    int textColor;
    // Palette positions; -1 none.
    int backgroundColor;
    int frameColor;
    RAnnotationType annotationType;
    RTextAlign alignment;
    LineWidth frameWidth;
    LineStyle frameStyle;
    // The owner's user coordinates.
    double x;
    double y;
    // Points.
    double fontSize;
    // Degrees, counter-clockwise.
    double orientation;
    QString text;
};
