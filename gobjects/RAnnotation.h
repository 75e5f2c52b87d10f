#pragma once

#include "drawing/DrawingCodes.h"
#include "drawing/RTextAlign.h"
#include "gobjects/RGObject.h"
#include "util/CBFunctor.h"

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

    // Within 180 degrees of the map's centre (5), or any other convention, relative to its limits.
    void adjustLongitude(RGeographicMap* map, QEL::LonConversion conversion) override;
    void capture(QPixmap* pixmap, RWindow* window) override;
    // Keeps the page position in the new owner; false for none or the same owner.
    bool convertCoords(RWindow* window) override;
    // A user annotation with a solid frame.
    RAnnotation* createClone(RWindow* window) override;
    // A draggable clone half a centimetre right and up.
    RAnnotation* createCopy(RWindow* window) override;
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // The ":ANNOTATION" record; the frame style and the annotation type are not kept.
    void save(FILE* file, RWindow* window) override;
    bool translate(int dx, int dy, RWindow* window) override;

    void properties(QString& text, double& x, double& y, double& fontSize, double& orientation, RTextAlign& alignment,
                    int& textColor, int& backgroundColor, int& frameColor, LineWidth& frameWidth, LineStyle& frameStyle,
                    RAnnotationType& type) const;
    // Leaves automatic as it is.
    void setProperties(const QString& text, double x, double y, double fontSize, double orientation,
                       RTextAlign alignment, int textColor, int backgroundColor, int frameColor, LineWidth frameWidth,
                       LineStyle frameStyle, RAnnotationType type);
    // Draws the given text; (x, y) receive the projected anchor and info the label's measured box.
    QEL::Status drawAnnotation(QPainter* painter, RPostscript* ps, const QString& text, RWindow* window, double& x,
                               double& y, DRAWLABELINFO& info);
    // Captures the given text with the turned label box as pick polygon.
    void captureAnnotation(QPixmap* pixmap, const QString& text, RWindow* window);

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

// An annotation whose shown text is made from its stored text at every drawing, e.g. with the
// view's text functions; files keep the stored text.
class RAnnotationEx : public RAnnotation
{
public:
    using TextFunctor = CBFunctor1wRet<const QString&, QString>;

    RAnnotationEx(RWindow* owner, const QString& text, double x, double y, const TextFunctor& textFunctor,
                  double fontSize, double orientation, RTextAlign alignment, int textColor, int backgroundColor,
                  int frameColor, LineWidth frameWidth, LineStyle frameStyle, RAnnotationType type, bool postData,
                  bool clipping, bool dragging);

    void capture(QPixmap* pixmap, RWindow* window) override;
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // The callback's text when it is bound, else the stored one.
    QString displayedText() const;

    TextFunctor textFunctor;
};
