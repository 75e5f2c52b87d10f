#pragma once

#include "drawing/DrawingCodes.h"
#include "gobjects/RGObject.h"

class QString;

#include <functional>

// A framed box the program makes to explain a window: legend, unit dot, unit arrow. Boxes are
// always automatic and are written to no object file.
class RBox : public RGObject
{
public:
    // (x, y) is the box's lower-left corner in the owner's user coordinates.
    RBox(RWindow* owner, RObjectType type, double x, double y, int backgroundColor, int frameColor,
         LineWidth frameWidth, bool postData, bool clipping, bool dragging);

    // The framed background as piece and pick polygon.
    void capture(QPixmap* pixmap, RWindow* window) override;
    // The framed background after setGeometry; subclasses draw their content on top.
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // The projected anchor (within the map's range on maps); subclasses add the box size. Text is
    // measured with the painter when there is one.
    virtual void setGeometry(QPainter* painter);
    // Boxes are remade by their windows: no user copies, no records.
    RGObject* createCopy(RWindow*) override { return nullptr; }
    void save(FILE*, RWindow*) override { }

    void properties(int& backgroundColor, int& frameColor, LineWidth& frameWidth) const;
    void setProperties(int backgroundColor, int frameColor, LineWidth frameWidth);
    // Colours, frame width, anchor, projected anchor and box size.
    void savePropertiesTo(RBox* other) const;
    // Width and height in pixels of a label at size points, as the painter draws it; 0 for no text.
    static void measureText(QPainter* painter, const QString& text, double size, double& width, double& height);

protected:
    // translateBase on the anchor; the window's template of the same kind takes the new anchor.
    bool translateBox(int dx, int dy, RBox* windowTemplate);
    // For unit boxes, in pixels at the box's font size: t the text's width, e the margin and h the
    // height of "M". With a painter as drawn (e = painterShare of the width of "M"), without one
    // estimated from the page (e = pageShare of the width of "M").
    void measureUnitText(QPainter* painter, const QString& text, double fontSize, double painterShare, double pageShare,
                         double& t, double& e, double& h) const;
    // The box, then inside the named object the text at the box's vertical centre and the sign drawn
    // by the callback at that height; textX is read once the box's geometry is set.
    QEL::Status drawUnitBox(QPainter* painter, RPostscript* ps, RWindow* target, const char* name, const QString& text,
                            const double& textX, int textColor, double fontSize,
                            const std::function<void(double)>& sign);

public:
    // Palette positions; -1 none.
    int backgroundColor;
    int frameColor;
    LineWidth frameWidth;
    double x;
    double y;
    // The anchor projected, and the box size in projected units.
    double originX = 0;
    double originY = 0;
    double boxWidth = 0;
    double boxHeight = 0;
};
