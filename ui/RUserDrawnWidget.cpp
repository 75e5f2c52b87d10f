#include "ui/RUserDrawnWidget.h"

#include "datawindows/RField.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/RColorBar.h"
#include "util/AppStatus.h"
#include "util/NumericRanges.h"
#include "util/QEL.h"
#include "util/Regression.h"
#include "util/host/RMainWindowServices.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// A range of zero width cannot be divided into ticks: it is widened by 1 on each side.
void widenEqual(double& lo, double& hi)
{
    if (!(hi > lo)) {
        lo -= 1;
        hi += 1;
    }
}

QString stampText(RMainWindowServices* mainWindow)
{
    return mainWindow ? mainWindow->appIdentifierString(true, false, false, false) : QStringLiteral("Quelara");
}

} // namespace

RUserDrawnWidget::RUserDrawnWidget(QWidget* parent, RMainWindowServices* mainWindow, UDWType kind, void* data,
                                   double scale)
    : QFrame(parent), mainWindow(mainWindow), pageKind(kind), pageData(data), defaultScale(scale)
{
    if (parent)
        setGeometry(0, 0, parent->width(), parent->height());
    auto* field = static_cast<RField*>(data);
    if ((kind != XYPlot && kind != XYZPlot) || !field || field->pointCount < 1)
        return;
    const int n = field->pointCount;
    mimaex(n, field->xData, QEL::missDOUBLE, xMin, xMax);
    if (kind == XYPlot) {
        mimaex(n, field->zData, QEL::missDOUBLE, yMin, yMax);
        widenEqual(xMin, xMax);
        widenEqual(yMin, yMax);
        return;
    }
    mimaex(n, field->yData, QEL::missDOUBLE, yMin, yMax);
    mimaex(n, field->zData, QEL::missDOUBLE, zMin, zMax);
    widenEqual(xMin, xMax);
    widenEqual(yMin, yMax);
    widenEqual(zMin, zMax);
    colorScale.setZRange(zMin, zMax);
    // Page lengths of 20 and 17 cm for the length scales.
    double lx = 0.1, ly = 0.1;
    autoLengthScales(n, field->xData, field->yData, field->zData, xMin, xMax, 20, yMin, yMax, 17, lx, ly);
    if (field->setupGrid(xMin, xMax, 3.5 * lx, yMin, yMax, 3.5 * ly, 250, 200, EquidistantGrid) > 0)
        field->estimateField(WeightedAverageGridding, 1, 1, nullptr);
}

void RUserDrawnWidget::draw(QPainter* painter, RPostscript* ps, double scale)
{
    if (painter) {
        painter->setClipping(false);
        painter->fillRect(rect(), Qt::white);
    }
    if (scale < 0)
        scale = defaultScale;
    if (!pageData)
        return;
    if (pageKind == XYPlot)
        drawXYPlot(painter, ps, scale);
    else if (pageKind == XYZPlot)
        drawXYZPlot(painter, ps, scale);
}

void RUserDrawnWidget::drawXYPlot(QPainter* painter, RPostscript* ps, double scale)
{
    auto* field = static_cast<RField*>(pageData);
    if (field->pointCount < 1)
        return;
    double lo, hi, firstMajor, minor, major;
    autoScale(yMin, yMax, lo, hi, firstMajor, minor, major);
    RWindow win(nullptr, xMin, xMax, 20, 5.5, lo, hi, 17, 2.75, painter);
    win.setProjector(xMin, xMax, lo, hi, RProjector::Linear, RProjector::Linear);
    win.setFontSizeFactor(0.95 * scale);
    if (ps)
        win.psSetWindow(ps);
    int type = -1;
    win.drawXAxis(painter, ps, lo, type, field->xLabel, QString(), 1e10, 1e10, -1, 0, false, nullptr, 1);
    type = -1;
    win.drawYAxis(painter, ps, xMin, type, field->zLabel, 1e10, 1e10, -1, 0, false, nullptr, 1, 0);
    win.drawFrame(painter, ps, false, 0, LineWidth(2));
    win.drawCurve(painter, ps, field->xData, field->zData, field->pointCount, QEL::missDOUBLE, stDot, 3.25, 12, 0,
                  LineWidth(3), lsSolid);
    win.drawStamp(painter, ps, stampText(mainWindow), -1, 0);
    if (painter)
        rememberBox(win, ps);
}

void RUserDrawnWidget::drawXYZPlot(QPainter* painter, RPostscript* ps, double scale)
{
    auto* field = static_cast<RField*>(pageData);
    if (field->pointCount < 1)
        return;
    RWindow win(nullptr, xMin, xMax, 20, 4.75, yMin, yMax, 17, 2.5, painter);
    win.setProjector(xMin, xMax, yMin, yMax, RProjector::Linear, RProjector::Linear);
    win.setFontSizeFactor(0.95 * scale);
    win.colorScale = colorScale;
    if (ps)
        win.psSetWindow(ps);
    RAaSwitcher antialiasing(painter, true);
    const double F = win.defaultFontSize();
    if (field->estimated && field->estimate)
        win.drawShadedField(painter, ps, field->xNodes, field->nx, field->yNodes, field->ny, field->estimate, nullptr,
                            0, nullptr);
    int type = -1;
    win.drawXAxis(painter, ps, yMin, type, field->xLabel, QString(), 1e10, 1e10, -1, 0, false, nullptr, 1);
    type = -1;
    win.drawYAxis(painter, ps, xMin, type, field->yLabel, 1e10, 1e10, -1, 0, false, nullptr, 1, 0);
    win.drawFrame(painter, ps, false, 0, LineWidth(2));
    win.drawStamp(painter, ps, stampText(mainWindow), -1, 0);
    RColorBar bar(&win, 1, false);
    bar.draw(painter, ps, 1.05 * F, 0, 1e10);
    bar.drawTitle(painter, ps, field->zLabel, 1.2 * F, 0);
    if (painter)
        rememberBox(win, ps);
}

void RUserDrawnWidget::rememberBox(RWindow& win, RPostscript* ps)
{
    win.setBoundingRect(true);
    RPostscript plain;
    const RPostscript& writer = ps ? *ps : plain;
    writer.bbFromScrBb(psBox, win.boundingRect, win.effCanvasHeight, win.xPixelsPerCm, win.yPixelsPerCm, true);
}

void RUserDrawnWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw(&painter, nullptr, -1);
}
