#pragma once

#include <QPainter>
#include <QPoint>

#include <functional>
#include <vector>

class RWindow;

// Small symbols painted in one opaque colour without antialiasing set the same pixels around their
// centre pixel wherever they stand; such a symbol can be drawn as its stamp, the offsets of those pixels.
namespace symbolstamps {

// Whether the painter paints stamps as it paints the symbols: the raster engine without opacity,
// composition or transformation.
bool paintsStamps(QPainter* painter);
// Whether one-pixel rectangles filled in the pen's colour paint what the pen paints as points: a solid
// pen of at most a pixel without antialiasing, on such a painter. The raster engine fills a run of them
// several times faster than it strokes the points.
bool paintsPointsAsRects(QPainter* painter);
// The offsets that shape(painter, x, y, 1) sets around a centre pixel, painted with the hints; false when
// the shape blends its edges, reaches beyond the scratch image or the window has no whole-pixel centre.
bool takeStamp(const RWindow& window, QPainter::RenderHints hints,
               const std::function<void(QPainter*, const double*, const double*, int)>& shape,
               std::vector<QPoint>& offsets);

} // namespace symbolstamps
