#include "gobjects/RSymbolSet.h"

#include "drawing/RWindow.h"
#include "gobjects/RGobFile.h"
#include "gobjects/RLegend.h"

RSymbolSet::RSymbolSet(RWindow* owner, const double* x, const double* y, int n, SymbolType symbolType, double size,
                       int fillColor, int borderColor, LineWidth borderWidth, LineStyle borderStyle, int lineColor,
                       LineWidth lineWidth, LineStyle lineStyle, bool addToLegends, const QString& legendText,
                       bool postData, bool clipping, bool dragging)
    : RGObject(owner, otSymbolSet, postData, clipping, dragging),
      symbolType(symbolType),
      size(size),
      fillColor(fillColor),
      borderColor(borderColor),
      borderWidth(borderWidth),
      borderStyle(borderStyle),
      lineColor(lineColor),
      lineWidth(lineWidth),
      lineStyle(lineStyle),
      addToLegends(addToLegends),
      legendText(legendText)
{
    if (x && y && n > 0) {
        this->x.assign(x, x + n);
        this->y.assign(y, y + n);
    }
}

RSymbolSet::~RSymbolSet()
{
    if (!window)
        return;
    if (auto* legend = static_cast<RLegend*>(window->firstGObjPtr(otLegend))) {
        legend->remove(this);
        legend->erase();
    }
}

// The set's drawing comes with the symbol primitives; until then it keeps no pieces.
void RSymbolSet::capture(QPixmap*, RWindow*)
{
    erase();
}

RSymbolSet* RSymbolSet::createClone(RWindow* window)
{
    return new RSymbolSet(window ? window : this->window, x.data(), y.data(), static_cast<int>(x.size()), symbolType,
                          size, fillColor, borderColor, borderWidth, borderStyle, lineColor, lineWidth, lineStyle,
                          addToLegends, legendText, postData, clipping, dragging);
}

void RSymbolSet::save(FILE* file, RWindow* window)
{
    std::fprintf(file, ":SYMBOLSET\n");
    RGobFile::writeText(file, "Text", legendText);
    saveCommonKeys(file, window);
    std::fprintf(file,
                 "addToLegends=%d\nsymbolNo=%d\nsymbolSize=%g\nLineColor=%d\nLineType=%d\nLineWidth=%d\nFillColor=%d\n"
                 "BorderColor=%d\nBorderWidth=%d\nnPts=%d\n",
                 addToLegends ? 1 : 0, static_cast<int>(symbolType) + 1, size, lineColor, static_cast<int>(lineStyle),
                 static_cast<int>(lineWidth), fillColor, borderColor, static_cast<int>(borderWidth),
                 static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i)
        std::fprintf(file, "%g %g\n", savedLongitude(x[i]), y[i]);
}

bool RSymbolSet::translate(int dx, int dy, RWindow*)
{
    return translatePoints(dx, dy, x.data(), y.data(), static_cast<int>(x.size()));
}

QEL::Status RSymbolSet::draw(QPainter*, RPostscript*, RWindow*)
{
    return QEL::NoErr;
}
