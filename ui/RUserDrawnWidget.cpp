/*
 * Paints a result page whose data arrive as an untyped pointer, with the page kind deciding which
 * type it is cast to, so kind and data must match. The constructor prepares limits, colours and,
 * for the gridded plot, the estimate and the contour levels; later drawings use them. Screen,
 * image files and PostScript share one drawing path and differ in painter, writer and scale. A
 * drawing on screen leaves behind a bounding box that the PostScript output needs before it can
 * open its file, so that output first draws off screen when the box is still null.
 */
#include "ui/RUserDrawnWidget.h"

#include "datawindows/RField.h"
#include "datawindows/RMisfitField.h"
#include "drawing/ImageFiles.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/RColorBar.h"
#include "science/RHistogram.h"
#include "science/RHistogram2D.h"
#include "util/AppStatus.h"
#include "util/NumericRanges.h"
#include "util/QEL.h"
#include "util/Regression.h"
#include "util/host/RMainWindowServices.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>

#include <cfloat>
#include <cmath>

namespace {

// A range of zero width cannot be divided into ticks: it is widened by 1 on each side, as
// autoScale widens equal limits.
bool widenEqual(double& lo, double& hi)
{
    // Limits 5 and 5 become 4 and 6. The result tells the caller that the data were flat, which
    // setupXYZPlot uses to leave out contours.
    if (hi > lo)
        return false;
    lo -= 1;
    hi += 1;
    return true;
}

QString stampText(RMainWindowServices* mainWindow)
{
    return mainWindow ? mainWindow->appIdentifierString(true, false, false, false) : QStringLiteral("Quelara");
}

// Keeps the application status at printing while an image is drawn.
class PrintingStatus
{
public:
    // setAppStatus returns the status it replaces, and the destructor puts that one back however
    // the scope is left. Copying is barred, since a second object would restore the status twice.
    PrintingStatus() : former(AppStatus::instance()->setAppStatus(AppStatus::Printing)) { }
    ~PrintingStatus() { AppStatus::instance()->setAppStatus(former); }
    PrintingStatus(const PrintingStatus&) = delete;
    PrintingStatus& operator=(const PrintingStatus&) = delete;

private:
    AppStatus::ID former;
};

} // namespace

RUserDrawnWidget::RUserDrawnWidget(QWidget* parent, RMainWindowServices* mainWindow, UDWType kind, void* data,
                                   double scale)
    : QFrame(parent), mainWindow(mainWindow), pageKind(kind), pageData(data), defaultScale(scale)
{
    if (parent)
        setGeometry(0, 0, parent->width(), parent->height());
    if (!data)
        return;
    switch (kind) {
    case Histogram2D:
        if (mainWindow)
            colScale.loadPalette(mainWindow->palettePathFromName(QStringLiteral("BlueGreenRed")));
        break;
    case MisfitField:
        colScale = static_cast<RMisfitField*>(data)->colorScale();
        break;
    case XYPlot: {
        auto* field = static_cast<RField*>(data);
        if (field->pointCount < 1)
            break;
        // The curve is zData over xData, so the y limits come from zData, not from yData. With no
        // points the limits stay 0 to 1.
        mimaex(field->pointCount, field->xData, QEL::missDOUBLE, xMin, xMax);
        mimaex(field->pointCount, field->zData, QEL::missDOUBLE, yMin, yMax);
        widenEqual(xMin, xMax);
        widenEqual(yMin, yMax);
        break;
    }
    case XYZPlot:
        setupXYZPlot();
        break;
    default:
        break;
    }
}

// The order matters: the data limits feed the colour scale and the grid, then the scale's bounds
// feed the histogram and its minor step the contour levels.
void RUserDrawnWidget::setupXYZPlot()
{
    auto* field = static_cast<RField*>(pageData);
    const int n = field->pointCount;
    if (n < 1)
        return;
    mimaex(n, field->xData, QEL::missDOUBLE, xMin, xMax);
    mimaex(n, field->yData, QEL::missDOUBLE, yMin, yMax);
    mimaex(n, field->zData, QEL::missDOUBLE, zMin, zMax);
    widenEqual(xMin, xMax);
    widenEqual(yMin, yMax);
    // Equal values have no levels to contour.
    const bool flat = widenEqual(zMin, zMax);

    colScale.setZRange(zMin, zMax);
    double lo = 0, hi = 0, lower = 0, upper = 0, firstMajor = 0, minor = 0, major = 0;
    colScale.autoZScale(lo, hi, lower, upper, firstMajor, minor, major);
    RHistogram histogram(50, lower, upper, n, field->zData, field->zLabel);
    int median = 0, strength = 0;
    colScale.autoAdjust(lower, upper, &histogram, median, strength);

    double lx = 0.1, ly = 0.1;
    autoLengthScales(n, field->xData, field->yData, field->zData, xMin, xMax, 20, yMin, yMax, 17, lx, ly);
    // The field is estimated only when setupGrid returns a positive result. drawXYZPlot checks for
    // an estimate by itself, so a page without one still gets its axes, frame and colour bar.
    if (field->setupGrid(xMin, xMax, 3.5 * lx, yMin, yMax, 3.5 * ly, 250, 200, EquidistantGrid) > 0)
        field->estimateField(WeightedAverageGridding, 1, 1, nullptr);

    // The negated test also turns away a step that is not a number, which minor <= 0 would let
    // through to the division below.
    if (flat || !(minor > 0))
        return;
    // A tiny step can push the count far beyond int, so it stays a double and the loop has its own
    // cap of 10000. A negative upper gives no level.
    const double count = std::trunc(upper / minor);
    // Levels start at 0: values all below it give none.
    for (int k = 0; k < count && k < 10000; ++k) {
        // With upper 10 and minor 0.5 there are 20 candidates, 0 to 9.5; data from 3.2 to 8.1 keep
        // the ten levels 3.5 to 8. Multiplying instead of adding up the step keeps rounding errors
        // from piling up with k.
        const double level = k * minor;
        if (level >= zMin && level <= zMax)
            contours.insert(level, RContourSpec(level, 15, lsSolid, LineWidth(3), 1, 15, 12, -1));
    }
}

void RUserDrawnWidget::draw(QPainter* painter, RPostscript* ps, double scale)
{
    if (painter) {
        painter->setClipping(false);
        painter->fillRect(QRect(0, 0, width(), height()), Qt::white);
    }
    if (scale < 0)
        scale = defaultScale;
    if (!pageData)
        return;
    switch (pageKind) {
    case Histogram:
        static_cast<RHistogram*>(pageData)->draw(painter, ps, 18, 6.5, 16, 3.25, 0.9 * scale, 0, 7, nullptr);
        break;
    case Histogram2D:
        static_cast<RHistogram2D*>(pageData)->draw(painter, ps, 22, 3.75, 16, 2.75, 0.9 * scale, &colScale);
        break;
    case MisfitField:
        static_cast<RMisfitField*>(pageData)->draw(painter, ps, 22, 3.75, 16, 2, 0.9 * scale);
        break;
    case XYPlot:
        drawXYPlot(painter, ps, scale);
        break;
    case XYZPlot:
        drawXYZPlot(painter, ps, scale);
        break;
    default:
        break;
    }
}

QRect RUserDrawnWidget::boundingRectPS() const
{
    if (!pageData)
        return QRect();
    switch (pageKind) {
    case Histogram:
        return static_cast<RHistogram*>(pageData)->psBoundingBox;
    case Histogram2D:
        return static_cast<RHistogram2D*>(pageData)->psBoundingBox;
    case MisfitField:
        return static_cast<RMisfitField*>(pageData)->postscriptBoundingBox();
    case XYPlot:
    case XYZPlot:
        return psBox;
    default:
        return QRect();
    }
}

void RUserDrawnWidget::drawXYPlot(QPainter* painter, RPostscript* ps, double scale)
{
    auto* field = static_cast<RField*>(pageData);
    if (field->pointCount < 1)
        return;
    double lo, hi, firstMajor, minor, major;
    // autoScale chooses the limits of the y axis from the data's, while x keeps the exact data
    // range. The window and the projector are given the same four limits.
    autoScale(yMin, yMax, lo, hi, firstMajor, minor, major);
    RWindow win(nullptr, xMin, xMax, 20, 5.5, lo, hi, 17, 2.75, painter);
    win.setProjector(xMin, xMax, lo, hi, RProjector::Linear, RProjector::Linear);
    win.setFontSizeFactor(0.95 * scale);
    if (ps)
        win.psSetWindow(ps);
    int type = -1;
    win.drawXAxis(painter, ps, lo, type, field->xLabel, QString(), DBL_MAX, DBL_MAX, -1, 0, false, nullptr, 1);
    type = -1;
    win.drawYAxis(painter, ps, xMin, type, field->zLabel, DBL_MAX, DBL_MAX, -1, 0, false, nullptr, 1, 0);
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
    // The prepared scale has to be in the window before the colour bar and the shading, which get
    // no scale of their own.
    win.colorScale = colScale;
    if (ps)
        win.psSetWindow(ps);
    RAaSwitcher antialiasing(painter, true);
    const double F = win.defaultFontSize();
    int type = -1;
    win.drawXAxis(painter, ps, yMin, type, field->xLabel, QString(), DBL_MAX, DBL_MAX, -1, 0, false, nullptr, 1);
    type = -1;
    win.drawYAxis(painter, ps, xMin, type, field->yLabel, DBL_MAX, DBL_MAX, -1, 0, false, nullptr, 1, 0);
    win.drawFrame(painter, ps, false, 0, LineWidth(2));
    win.drawStamp(painter, ps, stampText(mainWindow), -1, 0);
    RColorBar bar(&win, 1, false);
    bar.draw(painter, ps, 1.05 * F, 0, DBL_MAX);
    bar.drawTitle(painter, ps, field->zLabel, 1.2 * F, 0);
    if (field->estimated && field->estimate) {
        win.drawShadedField(painter, ps, field->xNodes, field->nx, field->yNodes, field->ny, field->estimate, nullptr,
                            FLT_MAX, nullptr);
        if (!contours.isEmpty())
            win.drawContouredField(painter, ps, field->xNodes, field->nx, field->yNodes, field->ny, field->estimate,
                                   contours, nullptr, field, 3.0f);
        // The shading covers the frame's inner edge; it is drawn again on top.
        win.drawFrame(painter, ps, false, 0, LineWidth(2));
    }
    if (painter)
        rememberBox(win, ps);
}

void RUserDrawnWidget::rememberBox(RWindow& win, RPostscript* ps)
{
    // Image exports draw at their own resolution; the box stays the screen's.
    if (*AppStatus::instance() & AppStatus::Printing)
        return;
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

int RUserDrawnWidget::exportGraphics(const QString& path, int dpi, int screenDpi)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("eps"))
        return saveAsPostScript(path);
    if (dpi < 1 || screenDpi < 1)
        return 1;
    // At 300 dpi for a 96 dpi screen f is 3.125, so a widget of 800 by 600 pixels gives a picture
    // of 2500 by 1875.
    const double f = double(dpi) / screenDpi;
    const double w = std::trunc(width() * f);
    const double h = std::trunc(height() * f);
    // QImage refuses what it cannot allocate; beyond int it cannot even be asked.
    if (!(w >= 1 && h >= 1 && w * h * 4 < double(INT_MAX)))
        return 1;
    QImage picture(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return 1;
    // draw whitens only the widget's own size, which covers just a part of an enlarged picture;
    // the rest is made white here.
    picture.fill(Qt::white);

    bool written = false;
    {
        // The status must hold for the whole drawing, or rememberBox would replace the screen's
        // box with one measured at the picture's resolution.
        PrintingStatus printing;
        {
            // The painter must end before the picture is converted or written, hence the inner
            // scope.
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing, true);
            // Fonts and lines grow more slowly than the picture: for f = 3.125 at 300 dpi the
            // scale is 0.75 * 2.35, about 1.76.
            draw(&painter, nullptr, 0.75 * std::pow(f, 0.75) * std::pow(300.0 / dpi, 0.35));
        }
        const QDate today = mainWindow ? mainWindow->currentDateTime().date() : QDate::currentDate();
        const QString identifier
            = mainWindow ? mainWindow->appIdentifierString(true, true, true, true) : QStringLiteral("Quelara");
        const QString description = QStringLiteral("Created by %1 on %2")
                                        .arg(identifier, QLocale::c().toString(today, QStringLiteral("d. MMM yyyy")));
        QImage image = picture;
        // GIF holds at most 256 colours, so the picture is mapped onto the colour table of the
        // page's scale; other suffixes keep the full colours.
        if (suffix == QLatin1String("gif"))
            image = picture.convertToFormat(QImage::Format_Indexed8, colScale.colorTable());
        written = !image.isNull() && writeImage(image, path, suffix, description);
    }
    return written ? QEL::NoErr : QEL::FileErr;
}

int RUserDrawnWidget::saveAsPostScript(const QString& path)
{
    // The box is the last screen drawing's; a page not yet shown is drawn once off screen for it.
    if (boundingRectPS().isNull() && width() > 0 && height() > 0) {
        QImage offscreen(size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&offscreen);
        draw(&painter, nullptr, -1);
    }
    const QRect drawn = boundingRectPS();
    QRect box;
    // Ten units of margin on each side. PostScript's y grows upwards, so top is the larger value:
    // top 700 and bottom 100 become 710 and 90.
    box.setCoords(drawn.left() - 10, drawn.top() + 10, drawn.right() + 10, drawn.bottom() - 10);

    RPostscript ps;
    const QEL::Status opened = ps.openFile(path, true, box, 0.9 / RPostscript::adPSscfac[0], true);
    if (opened != QEL::NoErr)
        return opened;
    {
        // The screen geometry, drawn beside the PostScript output on a picture of the widget's size.
        QImage screen(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&screen);
        draw(&painter, &ps, 1.1 * std::sqrt(RPostscript::adPSscfac[0]));
    }
    return ps.close();
}
