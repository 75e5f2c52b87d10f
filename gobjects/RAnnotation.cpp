#include "gobjects/RAnnotation.h"

#include "drawing/RWindow.h"
#include "gobjects/RGobFile.h"

RAnnotation::RAnnotation(RWindow* owner, const QString& text, double x, double y, double fontSize,
                         double orientation, RTextAlign alignment, int textColor, int backgroundColor, int frameColor,
                         LineWidth frameWidth, LineStyle frameStyle, RAnnotationType type, bool postData,
                         bool clipping, bool dragging)
    : RGObject(owner, otAnnotation, postData, clipping, dragging),
      textColor(textColor),
      backgroundColor(backgroundColor),
      frameColor(frameColor),
      annotationType(type),
      alignment(alignment),
      frameWidth(frameWidth),
      frameStyle(frameStyle),
      x(x),
      y(y),
      fontSize(fontSize <= 0 && owner ? owner->defaultFontSize() : fontSize),
      orientation(orientation),
      text(text)
{
    automatic = type == atXAxisTitle || type == atYAxisTitle || type == atColorBarTitle;
}

// The label's drawing comes with the label primitives; until then it keeps no pieces.
void RAnnotation::capture(QPixmap*, RWindow*)
{
    erase();
}

RAnnotation* RAnnotation::createClone(RWindow* window)
{
    return new RAnnotation(window ? window : this->window, text, x, y, fontSize, orientation, alignment, textColor,
                           backgroundColor, frameColor, frameWidth, lsSolid, atUser, postData, clipping, dragging);
}

RAnnotation* RAnnotation::createCopy(RWindow* window)
{
    return createClone(window);
}

void RAnnotation::save(FILE* file, RWindow* window)
{
    std::fprintf(file, ":ANNOTATION\n");
    RGobFile::writeText(file, "Text", text);
    saveCommonKeys(file, window);
    std::fprintf(file,
                 "x=%g\ny=%g\nptSize=%d\nOrientation=%g\ntextAlign=%d\ntextColor=%d\nbckgrdColor=%d\nframeColor=%d\n"
                 "frameWidth=%d\n",
                 savedLongitude(x), y, static_cast<int>(fontSize), orientation, static_cast<int>(alignment.alignment()), textColor,
                 backgroundColor, frameColor, static_cast<int>(frameWidth));
}

bool RAnnotation::translate(int dx, int dy, RWindow*)
{
    return translatePoints(dx, dy, &x, &y, 1);
}

QEL::Status RAnnotation::draw(QPainter*, RPostscript*, RWindow*)
{
    return QEL::NoErr;
}
