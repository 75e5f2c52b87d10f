#pragma once

#include "drawing/RTextAlign.h"

#include <QMap>
#include <QString>

class QPainter;
class QPointF;
class RGeographicMap;
class RPostscript;
class RWindow;
class RMapLayerSet;
struct RContourSpec;
struct RMapLayer;

// The colour legend of a window: a bar along one side of it showing the continuous colour scale,
// the colour classes of filled contours, or the map's bathymetry and topography layers. Not a
// graphics object: the window creates it while drawing. Geometry is in cm on the page.
class RColorBar
{
public:
    enum Orientation : int { Vertical = 0, Horizontal = 1 };

    // Colour segments of a continuous bar, and the height of its end triangles in segment lengths.
    static const int segmentCount;
    static const double trianHeight;

    // Position kind 1 right of the plot, 2 below the window, 3 left of it, 4 above it, with the
    // geometry taken from the window; other kinds leave the geometry unset (not to be drawn).
    // titleFlag puts the title at the window's left end.
    RColorBar(RWindow* window, int kind, bool titleFlag);
    // Horizontal for kinds 2 and 4.
    RColorBar(RWindow* window, int kind, double x, double y, double length, double thickness);

    void setGeometry(Orientation orientation, double x, double y, double length, double thickness);
    void geometry(Orientation& orientation, double& x, double& y, double& length, double& thickness) const;

    // The window's colour scale with value labels; a tic spacing of 1e10 is automatic. The frame
    // colour draws the outline, the tic marks and the labels.
    void draw(QPainter* painter, RPostscript* ps, double fontSize, double frameColor, double ticSpacing);
    // One band per filled contour level.
    void draw(QPainter* painter, RPostscript* ps, QMap<double, RContourSpec>* specs, double fontSize,
              double frameColor);
    // One box per bathymetry layer, then the coastline and the topography layers when there are any;
    // colored picks the colour or grey bathymetry.
    void draw(QPainter* painter, RPostscript* ps, RGeographicMap* map, bool colored, double fontSize,
              double frameColor);
    // Box index of count for the layer of the set; topographyCount is the number of topography
    // layers for the coastline box and 0 otherwise.
    void drawSegment(QPainter* painter, RPostscript* ps, int index, int count, RMapLayer& layer, int layerIndex,
                     RMapLayerSet* set, int topographyCount, double fontSize, double frameColor, bool colored);

    // The title's anchor in the window's projected coordinates and its alignment.
    void getTitlePos(RTextAlign& align, double& x, double& y) const;
    void drawTitle(QPainter* painter, RPostscript* ps, const QString& title, double fontSize, double color);

    RWindow* window = nullptr;
    bool titleFlag = false;
    int kind = 0;
    Orientation orientation = Vertical;
    double x = 0;
    double y = 0;
    double length = 0;
    double thickness = 0;

private:
    // A point at along cm from the bar's start and across cm from its lower or left side.
    QPointF barPoint(double along, double across) const;
    // A band from fraction f0 to f1 of the length across the whole thickness.
    void drawBand(QPainter* painter, RPostscript* ps, double f0, double f1, double fill, double line);
    // A label at fraction f of the length, anchored gap thicknesses beyond the bar.
    void drawLabel(QPainter* painter, RPostscript* ps, const QString& text, double f, double gap, double size,
                   double color);
    // Page cm of the lower edge of the window's bounding rectangle.
    double drawnBottom() const;
    // The window's colour range, widened when empty so that no position divides by zero.
    void colorRange(double& zMin, double& zMax) const;
    // Extends the window's bounding rectangle by the bar and its end triangles.
    void extendBoundingRect(double beyond);
};
