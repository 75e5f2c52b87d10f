#pragma once

#include "drawing/DrawingCodes.h"
#include "gobjects/RGObject.h"

#include <vector>

// A variant number kept with a path; the program makes only 0.
enum RPathType : int { ptDefault = 0 };
enum RPathTerminalType : int { tmNone = -1, tmArrowHead = 0, tmFilledDot = 1, tmOpenDot = 2, tmBar = 3 };

// A user polyline (types 10 and 11) or polygon (12) in the owner's user coordinates.
class RPath : public RGObject
{
public:
    // The fill colour comes before the line colour; a negative stroke count strokes every point.
    RPath(RWindow* owner, RObjectType type, RPathType pathType, const double* x, const double* y, int n,
          int strokeCount, double fillColor, double lineColor, LineWidth lineWidth, LineStyle lineStyle, bool smooth,
          RPathTerminalType startType, double startSize, RPathTerminalType endType, double endSize, bool postData,
          bool clipping, bool dragging);

    void capture(QPixmap* pixmap, RWindow* window) override;
    RPath* createClone(RWindow* window) override;
    RPath* createCopy(RWindow* window) override;
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // ":POLYGON" for type 12, else ":POLYLINE"; the points as held.
    void save(FILE* file, RWindow* window) override;
    bool translate(int dx, int dy, RWindow* window) override;

    int strokeCount;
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
};
