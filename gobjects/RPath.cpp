#include "gobjects/RPath.h"

RPath::RPath(RWindow* owner, RObjectType type, RPathType pathType, const double* x, const double* y, int n,
             int strokeCount, double fillColor, double lineColor, LineWidth lineWidth, LineStyle lineStyle,
             bool smooth, RPathTerminalType startType, double startSize, RPathTerminalType endType, double endSize,
             bool postData, bool clipping, bool dragging)
    : RGObject(owner, type, postData, clipping, dragging),
      strokeCount(strokeCount < 0 ? n : strokeCount),
      lineColor(lineColor),
      fillColor(fillColor),
      smoothing(smooth),
      lineStyle(lineStyle),
      lineWidth(lineWidth),
      pathType(pathType),
      startType(startType),
      endType(endType),
      startSize(startSize),
      endSize(endSize)
{
    if (x && y && n > 0) {
        this->x.assign(x, x + n);
        this->y.assign(y, y + n);
    }
}

// The path's drawing comes with the line primitives; until then it keeps no pieces.
void RPath::capture(QPixmap*, RWindow*)
{
    erase();
}

RPath* RPath::createClone(RWindow* window)
{
    return new RPath(window ? window : this->window, objType, pathType, x.data(), y.data(), static_cast<int>(x.size()),
                     strokeCount, fillColor, lineColor, lineWidth, lineStyle, smoothing, startType, startSize, endType,
                     endSize, postData, clipping, dragging);
}

RPath* RPath::createCopy(RWindow* window)
{
    return createClone(window);
}

void RPath::save(FILE* file, RWindow* window)
{
    std::fprintf(file, objType == otPolygon ? ":POLYGON\n" : ":POLYLINE\n");
    saveCommonKeys(file, window);
    std::fprintf(file,
                 "doSmooth=%d\nLineColor=%g\nLineType=%d\nLineWidth=%d\nFillColor=%g\nSymbolTypeAtStart=%d\n"
                 "SymbolSizeAtStart=%g\nSymbolTypeAtEnd=%d\nSymbolSizeAtEnd=%g\nnPts=%d\nnStrokePts=%d\n",
                 smoothing ? 1 : 0, lineColor, static_cast<int>(lineStyle), static_cast<int>(lineWidth), fillColor,
                 static_cast<int>(startType), startSize, static_cast<int>(endType), endSize, static_cast<int>(x.size()),
                 strokeCount);
    for (size_t i = 0; i < x.size(); ++i)
        std::fprintf(file, "%g %g\n", x[i], y[i]);
}

bool RPath::translate(int dx, int dy, RWindow*)
{
    return translatePoints(dx, dy, x.data(), y.data(), static_cast<int>(x.size()));
}

QEL::Status RPath::draw(QPainter*, RPostscript*, RWindow*)
{
    return QEL::NoErr;
}
