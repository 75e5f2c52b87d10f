#pragma once

#include "drawing/DrawingCodes.h"
#include "gobjects/RGObject.h"

#include <QString>

#include <vector>

// Points drawn with one symbol, optionally joined by a line; a marked set is listed in the window's legend.
class RSymbolSet : public RGObject
{
public:
    RSymbolSet(RWindow* owner, const double* x, const double* y, int n, SymbolType symbolType, double size,
               int fillColor, int borderColor, LineWidth borderWidth, LineStyle borderStyle, int lineColor,
               LineWidth lineWidth, LineStyle lineStyle, bool addToLegends, const QString& legendText, bool postData,
               bool clipping, bool dragging);
    RSymbolSet(RWindow* owner, const float* x, const float* y, int n, SymbolType symbolType, double size, int fillColor,
               int borderColor, LineWidth borderWidth, LineStyle borderStyle, int lineColor, LineWidth lineWidth,
               LineStyle lineStyle, bool addToLegends, const QString& legendText, bool postData, bool clipping,
               bool dragging);
    // Leaves the owner's legend, which is then drawn anew.
    ~RSymbolSet() override;

    void capture(QPixmap* pixmap, RWindow* window) override;
    RSymbolSet* createClone(RWindow* window) override;
    // Symbol sets are not copied by the user.
    RSymbolSet* createCopy(RWindow*) override { return nullptr; }
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // The ":SYMBOLSET" record with the symbol number one above the symbol type.
    void save(FILE* file, RWindow* window) override;
    int saveInFile(const QString& path, DataForOGR* output) override;
    // Refused as a whole when a point cannot be carried; on maps the longitudes come out in 0..360.
    bool translate(int dx, int dy, RWindow* window) override;

    void symbolProperties(SymbolType& symbolType, double& size, int& fillColor, int& borderColor,
                          LineWidth& borderWidth, LineStyle& borderStyle) const;
    void setSymbolProperties(SymbolType symbolType, double size, int fillColor, int borderColor, LineWidth borderWidth,
                             LineStyle borderStyle);
    void lineProperties(int& lineColor, LineWidth& lineWidth, LineStyle& lineStyle) const;
    void setLineProperties(int lineColor, LineWidth lineWidth, LineStyle lineStyle);
    bool hasLine() const { return lineColor >= 0 && lineWidth != lwNone; }
    // The projected points inside the owner's domain, with the Y margin as a fraction of its height.
    void projectedPointsInside(double marginY, std::vector<double>& px, std::vector<double>& py) const;

    SymbolType symbolType;
    // Drawn extent size * 0.11 cm.
    double size;
    // Palette positions; -1 not filled.
    int fillColor;
    int borderColor;
    LineWidth borderWidth;
    LineStyle borderStyle;
    // Negative colour or width -1: no connecting line.
    int lineColor;
    LineWidth lineWidth;
    LineStyle lineStyle;
    bool addToLegends;
    QString legendText;
    std::vector<double> x;
    std::vector<double> y;
};
