#pragma once

#include "drawing/DrawingCodes.h"

#include <QWidget>

#include <memory>

class RColorScale;
class RWindow;

// A preview of one plot symbol drawn with the canvas's own symbol drawing, so that the property
// dialogs show what the map or window will show.
class RSymbolWidget : public QWidget
{
    Q_OBJECT
public:
    // The colour scale is the caller's and is copied; colours are palette positions, the second
    // one and the line width -1 when unused.
    RSymbolWidget(QWidget* parent, RColorScale* colorScale, double size, int color, SymbolType symbolType,
                  int secondColor, LineWidth lineWidth, LineStyle lineStyle);
    ~RSymbolWidget() override;

    // Copies the colour scale into the preview window; the caller repaints.
    void setColorScale(RColorScale* colorScale);
    // (Re)builds the preview window over the widget's current size.
    void setupWindow();

    // The scale from symbol size to the preview.
    double sizeFactor() const { return sizeFac; }
    RWindow* window() const { return win.get(); }

    double size;
    int color;
    SymbolType symbolType;
    int secondColor;
    LineWidth lineWidth;
    LineStyle lineStyle;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* parentWidget;
    std::unique_ptr<RWindow> win;
    RColorScale* colScale;
    double sizeFac = 1;
    double centreX = 15;
    double centreY = 15;
};
