/*
 * Paints station symbols on an in-memory world map through one painter kept open for the object's
 * lifetime.
 */
#include "import/RImportView.h"

#include "drawing/RWindow.h"

#include <algorithm>

const QString RImportView::tabName = QStringLiteral("_ImportView_");
const QString RImportView::layoutName = QStringLiteral("$FullScreenMap$");

namespace {
// The page of a full-screen map, in cm.
constexpr double pageWidth = 27.0;
constexpr double pageHeight = 19.0;
constexpr double margin = 1.5;
} // namespace

RImportView::RImportView(int pixelWidth, int pixelHeight)
    : canvas(std::max(1, pixelWidth), std::max(1, pixelHeight), QImage::Format_ARGB32_Premultiplied)
{
    canvas.fill(Qt::white);
    canvasPainter.begin(&canvas);
    // Less both margins, the map is 24 by 16 cm.
    window = std::make_unique<RWindow>(nullptr, -180.0, 180.0, pageWidth - 2 * margin, margin, -90.0, 90.0,
                                       pageHeight - 2 * margin, margin, &canvasPainter);
    size = std::max(1.0, size);
}

RImportView::~RImportView()
{
    // The window was given the painter's address, so it goes while the painter is still active.
    window.reset();
    canvasPainter.end();
}

void RImportView::drawStation(double longitude, double latitude)
{
    // Longitudes counted from 0 to 360 are moved into the map's range: 190 becomes -170, while 180
    // stays.
    if (longitude > 180.0)
        longitude -= 360.0;
    window->drawSymbols(&canvasPainter, nullptr, &longitude, &latitude, 1, symbol, size, 12, lwVeryThin, lsSolid, 12);
    ++drawn;
}
