#pragma once

#include "drawing/DrawingCodes.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <memory>

class RGeographicMap;
class RWindow;

// The map an import run draws its written stations on: a full-screen station map over the
// global domain, on a picture of its own until views paint on the canvas.
class RImportView
{
public:
    // The tab name under which the run registers the view, and the layout it is made from.
    static const QString tabName;
    static const QString layoutName;

    RImportView(int pixelWidth = 1000, int pixelHeight = 800);
    ~RImportView();
    RImportView(const RImportView&) = delete;
    RImportView& operator=(const RImportView&) = delete;

    RWindow* mapWindow() const { return window.get(); }
    // Null: the map is the linear longitude-latitude plane.
    RGeographicMap* geographicMap() const { return nullptr; }
    QPainter* painter() { return &canvasPainter; }
    const QImage& picture() const { return canvas; }
    SymbolType symbolType() const { return symbol; }
    // At least 1.
    double symbolSize() const { return size; }
    // Symbols drawn so far.
    int drawnSymbolCount() const { return drawn; }
    void drawStation(double longitude, double latitude);

private:
    QImage canvas;
    QPainter canvasPainter;
    std::unique_ptr<RWindow> window;
    SymbolType symbol = stSquare;
    double size = 1.0;
    int drawn = 0;
};
