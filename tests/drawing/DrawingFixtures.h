#pragma once

#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"

#include <QImage>

#include <memory>

// 1188 x 840 pixels hold A4 at 40 pixels per cm. The window's plot area spans 0..10 x 0..5 over
// 10 x 5 cm at (2, 3) cm: pixels 80..480 by 520..720, 40 pixels and 100 PostScript units per unit.
constexpr int fortyWidth = 1188;
constexpr int fortyHeight = 840;

inline std::unique_ptr<RWindow> fortyWindow()
{
    const QImage device(fortyWidth, fortyHeight, QImage::Format_ARGB32);
    auto window = std::make_unique<RWindow>(nullptr, 0, 10, 10, 2, 0, 5, 5, 3, const_cast<QImage*>(&device));
    // Plain colours, so that PostScript colour lines read as they are.
    const QColor colours[] = {Qt::white, Qt::black, Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::cyan, Qt::magenta};
    for (int i = 0; i < 8; ++i)
        window->colorScale.colors[i] = colours[i];
    return window;
}

// An image of the canvas filled white.
inline QImage fortyImage()
{
    QImage image(fortyWidth, fortyHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// Pixels of the colour inside the rectangle.
inline int countPixels(const QImage& image, const QRect& rect, QRgb colour)
{
    int count = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    }
    return count;
}

// Opens a portrait document of the forty canvas at 40 pixels per cm, set to the window.
inline QEL::Status openFortyDocument(RPostscript& ps, const QString& path, RWindow& window)
{
    QRect bb;
    ps.bbFromScrBb(bb, QRect(0, 0, fortyWidth, fortyHeight), fortyHeight, 40, 40, true);
    const QEL::Status status = ps.openFile(path, true, bb, 1, false);
    return status == QEL::NoErr ? window.psSetWindow(&ps) : status;
}
