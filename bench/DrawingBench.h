#pragma once

#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"

#include <QImage>
#include <QRect>
#include <QString>

// One PostScript document of the window's canvas at the path, drawn by the caller between opening and
// closing; the first failure of the three.
template <typename Draw>
QEL::Status drawPostscriptPage(RWindow& window, const QString& path, int width, int height, Draw draw)
{
    RPostscript ps;
    QRect box;
    ps.scale(box, QRect(0, 0, width, height), width, height, window.xPixelsPerCm, window.yPixelsPerCm, false, false);
    QEL::Status status = ps.openFile(path, false, box, 1, false);
    if (status == QEL::NoErr)
        status = window.psSetWindow(&ps);
    draw(ps);
    const QEL::Status closed = ps.close();
    return status == QEL::NoErr ? closed : status;
}

// Pixels of the image that are not white.
inline int colouredPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xffffff) != 0xffffff ? 1 : 0;
    }
    return count;
}
