#pragma once

#include "drawing/RColorScale.h"

#include <QFrame>
#include <QRect>

class QPainter;
class RMainWindowServices;
class RPostscript;
class RWindow;

// A frame that draws one result page from a data object its caller built and keeps alive. Kinds:
// 3 an x-y plot of an RField's points (Z over X), 4 an x-y-z plot that grids the field's points
// and shades the grid. The kinds 0 to 2 (histograms and misfit fields) draw an empty page so far.
class RUserDrawnWidget : public QFrame
{
    Q_OBJECT
public:
    enum UDWType { Histogram = 0, Histogram2D = 1, MisfitField = 2, XYPlot = 3, XYZPlot = 4 };

    // Takes the parent's full size; scale is the default drawing scale (fonts and lines).
    RUserDrawnWidget(QWidget* parent, RMainWindowServices* mainWindow, UDWType kind, void* data, double scale);

    UDWType kind() const { return pageKind; }
    void* data() const { return pageData; }
    // A negative scale is the widget's own.
    void draw(QPainter* painter, RPostscript* ps, double scale);
    // The PostScript box of the last drawing of kinds 3 and 4; null otherwise.
    QRect boundingRectPS() const { return psBox; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawXYPlot(QPainter* painter, RPostscript* ps, double scale);
    void drawXYZPlot(QPainter* painter, RPostscript* ps, double scale);
    // The PostScript box of a screen drawing, for a later PostScript output of the page.
    void rememberBox(RWindow& win, RPostscript* ps);

    RMainWindowServices* mainWindow;
    UDWType pageKind;
    void* pageData;
    double defaultScale;
    RColorScale colorScale;
    QRect psBox;
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;
    double zMin = 0;
    double zMax = 1;
};
