// The lazy update cycle of a data window: pending steps, preparation, capture and painting.

#include "datawindows/RDataWindow.h"

#include "datawindows/RDivaManager.h"
#include "util/RProgress.h"
#include "util/Regression.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

constexpr int maxGridNodes = 500;
// The scale-length factor the DIVA runs are tuned against.
constexpr double referenceLengthFactor = 1.25;

// Whether any of the n points lies inside the limits, taken in either order.
bool anyInside(const RField& field, double x0, double x1, double y0, double y1)
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    for (int i = 0; i < field.pointCount; ++i)
        if (field.xData[i] >= x0 && field.xData[i] <= x1 && field.yData[i] >= y0 && field.yData[i] <= y1)
            return true;
    return false;
}

} // namespace

bool RDataWindow::isDataPrepared()
{
    if (isToDo(LoadData) || isToDo(Statistics) || isToDo(GridSetup))
        return false;
    return !isGridding() || griddingMode() == DivaGridding || !isToDo(FieldEstimation);
}

bool RDataWindow::prepare(RDataWindow** auxY, RDataWindow** auxZ)
{
    if (auxY)
        *auxY = nullptr;
    if (auxZ)
        *auxZ = nullptr;
    const int gm = griddingMode();
    const bool grids = isGridding();
    const GridType type = grids && (plotMode == WeightedAverageMode || plotMode == DivaMode) ? AdaptiveGrid
                                                                                               : EquidistantGrid;
    const bool estimationPending = isToDo(FieldEstimation);

    if (isToDo(LoadData)) {
        checkAxisVars();
        erase();
        if (loadData() > 0)
            setDone(LoadData);
    }
    if (field.pointCount <= 0)
        return false;

    // The loaded points lie in window coordinates, projected as they are drawn.
    double x0, x1, y0, y1;
    windowDomain(x0, x1, y0, y1);
    if (!anyInside(field, x0, x1, y0, y1)) {
        invalidateAxisRange(RProjector::X);
        invalidateAxisRange(RProjector::Y);
        if (isValid(RProjector::Z))
            invalidateAxisRange(RProjector::Z);
        checkAxisRanges();
    }
    if (isToDo(Statistics)) {
        calcStatistics();
        setDone(Statistics);
    }
    checkAxisRanges();
    windowDomain(x0, x1, y0, y1);

    if (isToDo(GridSetup)) {
        int nx = 2;
        int ny = 2;
        if (grids) {
            if (autoScaleLengths)
                autoLengthScales(field.pointCount, field.xData, field.yData, field.zData, x0, x1, xLength, y0, y1,
                                 yLength, xScaleLength, yScaleLength);
            nx = std::min(maxGridNodes, int(0.75 * xLength * xPixelsPerCm));
            ny = xLength > 0 ? int(nx * yLength / xLength) : 2;
        }
        const double f
            = (gm == DivaGridding && divaManager ? divaManager->scaleLengthFactor : referenceLengthFactor)
            / referenceLengthFactor;
        field.setupGrid(x0, x1, xScaleLength * f, y0, y1, yScaleLength * f, nx, ny, type);
        setDone(GridSetup);
    }

    // Only a pending estimation replaces the field; weighted-average windows run their own pass.
    // The flag passes take fractions of the grid, which spans the user domain: 0..1 is all of it.
    if (outlierFilterOn && estimationPending && gm != WeightedAverageGridding)
        field.flagOutliersLoop(0, 1, 0, 1, 2.0, 2.0, progress);

    // Only a DIVA section with a density variable grids along isopycnals, and only when its
    // estimation is due; other windows carrying the flag grid normally.
    if (isopycnicGridding && estimationPending && grids && allowsIsopycnicGridding(gm, nullptr)
        && prepareIsopycnicGridding()) {
        if (auxY)
            *auxY = isoAuxY;
        if (auxZ)
            *auxZ = isoAuxZ;
    } else {
        discardIsopycnicGridding();
    }

    if (gm != DivaGridding && estimationPending && grids && estimateField(GriddingMode(gm), 1.0, 1.0))
        setDone(FieldEstimation);

    if (gm == DivaGridding)
        return estimationPending;
    return false;
}

bool RDataWindow::estimateField(GriddingMode mode, double xLen, double yLen)
{
    if (mode == DivaGridding)
        return false;
    const bool outlierPass = mode == WeightedAverageGridding && outlierFilterOn;
    int level = 0;
    if (progress)
        level = progress->pushLevel(RProgress::Gridding, outlierPass ? 6 : 1, 1.0);
    if (outlierPass)
        field.flagOutliersLoop(0, 1, 0, 1, 2 * xLen, 2 * yLen, progress);
    if (progress && progress->isAborted()) {
        progress->deleteLevel(level);
        return false;
    }
    field.estimateField(mode, xLen, yLen, progress);
    if (progress) {
        progress->increment(false);
        progress->deleteLevel(level);
        return !progress->isAborted();
    }
    return true;
}

void RDataWindow::capture(QPixmap* pixmap, RWindow* window)
{
    QPainter* painter = initCapture(pixmap);
    if (!painter)
        return;
    draw(painter, nullptr, window);
    delete painter;
    const QRect r = RGObject::boundingRect;
    const QPolygon outline({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()});
    capturePolygon(pixmap, outline, 2, true, true);
}

void RDataWindow::paintDW(QPainter* painter, QPixmap* canvasPixmap)
{
    RWindow::boundingRect = RGObject::boundingRect;
    paintGObjects(painter, false, canvasPixmap, this);
    RGObject::paint(painter, nullptr, nullptr);
    paintGObjects(painter, true, canvasPixmap, this);
}

QPixmap RDataWindow::viewportPixMap() const
{
    if (pieces.isEmpty())
        return QPixmap();
    return croppedRootPixmap(plotRect).pixmap;
}
