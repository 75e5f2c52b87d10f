#pragma once

#include "drawing/DrawingCodes.h"
#include "gobjects/RGObject.h"

#include <QList>
#include <QPolygon>
#include <QRect>

#include <memory>
#include <vector>

class RMapPath;

// A variant number kept with a path; the program makes only 0.
enum RPathType : int { ptDefault = 0 };
enum RPathTerminalType : int { tmNone = -1, tmArrowHead = 0, tmFilledDot = 1, tmOpenDot = 2, tmBar = 3 };

// A user polyline (types 10 and 11) or polygon (12) in the owner's user coordinates. On a geographic
// map its longitudes run continuously across the 0/360 seam and it is drawn as a map path.
class RPath : public RGObject
{
public:
    // The fill colour comes before the line colour; a negative stroke count strokes every point.
    RPath(RWindow* owner, RObjectType type, RPathType pathType, const double* x, const double* y, int n,
          int strokeCount, double fillColor, double lineColor, LineWidth lineWidth, LineStyle lineStyle, bool smooth,
          RPathTerminalType startType, double startSize, RPathTerminalType endType, double endSize, bool postData,
          bool clipping, bool dragging);
    RPath(RWindow* owner, RObjectType type, RPathType pathType, const float* x, const float* y, int n, int strokeCount,
          double fillColor, double lineColor, LineWidth lineWidth, LineStyle lineStyle, bool smooth,
          RPathTerminalType startType, double startSize, RPathTerminalType endType, double endSize, bool postData,
          bool clipping, bool dragging);
    // Looks and flags of the first path of the same type in the list; without one a solid line of
    // colour 12 and width 3 without fill, smoothing or terminals.
    RPath(RWindow* owner, RObjectType type, RPathType pathType, const double* x, const double* y, int n,
          int strokeCount, const QList<RGObject*>* objects);
    ~RPath() override;

    void capture(QPixmap* pixmap, RWindow* window) override;
    // Keeps the page positions in the new owner; false for none or the same owner.
    bool convertCoords(RWindow* window) override;
    RPath* createClone(RWindow* window) override;
    // A clone half a centimetre right and up.
    RPath* createCopy(RWindow* window) override;
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // ":POLYGON" for type 12, else ":POLYLINE"; the points as held.
    void save(FILE* file, RWindow* window) override;
    int saveInFile(const QString& path, DataForOGR* output) override;
    // Refused as a whole when a point cannot be carried or would leave the map.
    bool translate(int dx, int dy, RWindow* window) override;

    void setPoly(const double* x, const double* y, int n, int strokeCount);
    void setPoly(const float* x, const float* y, int n, int strokeCount);
    // Rebuilds the drawn points (smoothed from 4 points on) and, on maps, the map path.
    void implementPoly();
    // Makes the longitudes continuous across the 0/360 seam, or puts them into 0..360 when the path
    // does not cross it.
    void validateLongitudes();
    // More than one point, the last on the first.
    bool isClosed() const;
    void properties(bool& smooth, double& lineColor, double& fillColor, LineWidth& lineWidth,
                    LineStyle& lineStyle) const;
    // The drawn points stay until implementPoly.
    void setProperties(bool smooth, double lineColor, double fillColor, LineWidth lineWidth, LineStyle lineStyle);
    void terminalProperties(RPathTerminalType& startType, double& startSize, RPathTerminalType& endType,
                            double& endSize) const;
    void setTerminalProperties(RPathTerminalType startType, double startSize, RPathTerminalType endType,
                               double endSize);
    void clear();
    // Pixel polygons of the drawn path.
    QList<QPolygon> pixelPolygons() const;

    int strokeCount = 0;
    // Palette positions; -1 none. A fill is used only when the path is closed.
    double lineColor;
    double fillColor;
    bool smoothing;
    LineStyle lineStyle;
    LineWidth lineWidth;
    RPathType pathType;
    RPathTerminalType startType;
    RPathTerminalType endType;
    // mm.
    double startSize;
    double endSize;
    std::vector<double> x;
    std::vector<double> y;
    // The points as drawn: the points, or the smoothed curve.
    std::vector<double> drawX;
    std::vector<double> drawY;
    // Only while the owner draws a geographic map.
    std::unique_ptr<RMapPath> mapPath;
    // Pick rectangles of the terminal symbols from the last drawing; empty when none.
    QRect startRect;
    QRect endRect;

private:
    // The terminal symbol at the end point p, pointing away from q (drawn points); its pick rectangle.
    QRect drawTerminal(QPainter* painter, RPostscript* ps, size_t p, size_t q, RPathTerminalType type, double size);
};
