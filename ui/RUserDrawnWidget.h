#pragma once

#include "drawing/RColorScale.h"
#include "gobjects/RContour.h"

#include <QFrame>
#include <QMap>
#include <QRect>

class QPainter;
class RMainWindowServices;
class RPostscript;
class RWindow;

// A frame that draws one result page from a data object its caller built and keeps alive, on
// screen, into an image file or into encapsulated PostScript with the same drawing code. Kinds:
// 0 an RHistogram, 1 an RHistogram2D, 2 an RMisfitField, 3 an x-y plot of an RField's points
// (values over x), 4 an x-y-z plot that grids the field's points, shades and contours the grid.
// Any other kind draws an empty white page.
class RUserDrawnWidget : public QFrame
{
    Q_OBJECT
public:
    enum UDWType { Histogram = 0, Histogram2D = 1, MisfitField = 2, XYPlot = 3, XYZPlot = 4 };

    // Takes the parent's full size; scale is the default drawing scale (fonts and lines). Kind 4
    // sets up and estimates the field's grid here.
    RUserDrawnWidget(QWidget* parent, RMainWindowServices* mainWindow, UDWType kind, void* data, double scale);

    UDWType kind() const { return pageKind; }
    void* data() const { return pageData; }
    double scale() const { return defaultScale; }
    const RColorScale& colorScale() const { return colScale; }
    // The contour levels of kind 4.
    const QMap<double, RContourSpec>& contourSpecs() const { return contours; }
    // Painter and writer may each be null; a negative scale is the widget's own.
    void draw(QPainter* painter, RPostscript* ps, double scale);
    // The PostScript box in points of the last screen drawing: the data object's for kinds 0 to 2,
    // the widget's own for kinds 3 and 4, null for any other kind or before the first drawing.
    QRect boundingRectPS() const;
    // The page as an image file of the path's suffix ("eps" as PostScript) at dpi for a screen of
    // screenDpi: 0 when written, 1 when the picture cannot be made, 10 when the file is not written.
    int exportGraphics(const QString& path, int dpi, int screenDpi);
    // The page as encapsulated PostScript; the status of opening or closing the file.
    int saveAsPostScript(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setupXYZPlot();
    void drawXYPlot(QPainter* painter, RPostscript* ps, double scale);
    void drawXYZPlot(QPainter* painter, RPostscript* ps, double scale);
    // The PostScript box of a screen drawing, for a later PostScript output of the page.
    void rememberBox(RWindow& win, RPostscript* ps);

    RMainWindowServices* mainWindow;
    UDWType pageKind;
    void* pageData;
    double defaultScale;
    RColorScale colScale;
    QRect psBox;
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;
    double zMin = 0;
    double zMax = 1;
    QMap<double, RContourSpec> contours;
};
