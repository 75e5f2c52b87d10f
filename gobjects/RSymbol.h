#pragma once

#include "drawing/DrawingCodes.h"
#include "gobjects/RGObject.h"

// One plot symbol at a position of its owner window.
class RSymbol : public RGObject
{
public:
    RSymbol(RWindow* owner, double x, double y, SymbolType symbolType, double size, int fillColor, int borderColor,
            LineWidth borderWidth, LineStyle borderStyle, bool postData, bool clipping, bool dragging);

    void capture(QPixmap* pixmap, RWindow* window) override;
    // Keeps the page position in the new owner; false for none or the same owner.
    bool convertCoords(RWindow* window) override;
    // Solid border.
    RSymbol* createClone(RWindow* window) override;
    // A draggable clone half a centimetre up and right.
    RSymbol* createCopy(RWindow* window) override;
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // The ":SINGLESYMBOL" record with the symbol number one above the symbol type.
    void save(FILE* file, RWindow* window) override;
    int saveInFile(const QString& path, DataForOGR* output) override;
    bool translate(int dx, int dy, RWindow* window) override;

    void properties(SymbolType& symbolType, double& size, int& fillColor, int& borderColor, LineWidth& borderWidth,
                    LineStyle& borderStyle, double& x, double& y) const;
    void setProperties(SymbolType symbolType, double size, int fillColor, int borderColor, LineWidth borderWidth,
                       LineStyle borderStyle, double x, double y);

    // A symbol's extent in cm per unit of size.
    static constexpr double symbolExtent = 0.11;
    // The pixel square a symbol of the size covers at the projected position.
    static QRect pixelSquare(const RWindow* window, double px, double py, double size);

    SymbolType symbolType;
    // The owner's user coordinates.
    double x;
    double y;
    // Drawn extent size * 0.11 cm.
    double size;
    // Palette positions; -1 not filled.
    int fillColor;
    int borderColor;
    LineWidth borderWidth;
    LineStyle borderStyle;
};
