/*
 * Checks how an RWindow turns page geometry in centimetres and a data domain into pixels and
 * Postscript units, and back. Two helpers build windows whose scale can be followed by hand, and
 * the expected numbers are worked out from that scale. Several setters return whether something
 * changed, so tests repeat a call to see true turn into false; the order of such calls matters,
 * because each one builds on the state the previous one left. Objects, projectors and geographic
 * maps are attached where a change of the window must reach them or leave them alone.
 */
#include "drawing/RWindow.h"
#include "PostscriptBody.h"
#include "TestGObjects.h"
#include "maps/RGeographicMap.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
// A linear window over the domain on a canvas of width x height pixels.
std::unique_ptr<RWindow> domainWindow(RWindow* parent, double xMin, double xMax, double xLength, double xOffset,
                                      double yMin, double yMax, double yLength, double yOffset, int width, int height)
{
    // The image dies when this function returns while the window lives on, so the tests use such a
    // window for its computed values and not for drawing on this device.
    QImage device(width, height, QImage::Format_ARGB32);
    return std::make_unique<RWindow>(parent, xMin, xMax, xLength, xOffset, yMin, yMax, yLength, yOffset, &device);
}

// 210 x 800 pixels put A4 upright at exactly 10 pixels per cm.
std::unique_ptr<RWindow> tenPixelWindow(RWindow* parent = nullptr)
{
    // 210 / 21.0 gives 10 and 800 / 29.7 about 26.9; the smaller ratio wins. The plot area is 10 x
    // 5 cm with one unit per cm, 2 cm from the left and 3 cm from the bottom of the canvas.
    return domainWindow(parent, 0, 10, 10, 2, 0, 5, 5, 3, 210, 800);
}
} // namespace

TEST(RWindow, PageMetricsFitThePaperIntoTheCanvas)
{
    // The scale is the smaller of the two canvas to paper ratios, with the sheet turned to the
    // canvas's longer side. 800 x 1000 gives min(800 / 21.0, 1000 / 29.7) = 33.67 and a page 23.76
    // cm wide; 2000 x 1000 gives min(67.3, 47.6) and a page 42 cm wide. A zero in one dimension
    // replaces both by the default 1000 x 800, so 0 x 500 expects the same as 0 x 0.
    struct
    {
        int width;
        int height;
        double pixelsPerCm;
        double pageWidth;
        double pageHeight;
    } cases[] = {
        {0, 0, 1000 / 29.7, 29.7, 800 / (1000 / 29.7)},
        {0, 500, 1000 / 29.7, 29.7, 800 / (1000 / 29.7)},
        {800, 1000, 1000 / 29.7, 800 / (1000 / 29.7), 29.7},
        {2000, 1000, 1000 / 21.0, 2000 / (1000 / 21.0), 21.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        RWindow window(nullptr, c.width, c.height);
        EXPECT_DOUBLE_EQ(window.xPixelsPerCm, c.pixelsPerCm);
        EXPECT_DOUBLE_EQ(window.yPixelsPerCm, c.pixelsPerCm);
        EXPECT_NEAR(window.pageWidth, c.pageWidth, 1e-12);
        EXPECT_NEAR(window.pageHeight, c.pageHeight, 1e-12);
        // The page is a landscape sheet in cm.
        double xMin, xMax, yMin, yMax;
        window.userDomain(xMin, xMax, yMin, yMax);
        // This holds for the upright 800 x 1000 canvas too, although its scale was fitted to an
        // upright sheet.
        EXPECT_EQ(xMax, 29.7);
        EXPECT_EQ(yMax, 21.0);
    }
    RWindow unset(nullptr);
    EXPECT_EQ(unset.effCanvasWidth, 1000);
    EXPECT_EQ(unset.effCanvasHeight, 800);
    EXPECT_NEAR(unset.xPixelsPerCm, 33.67, 0.005);
    EXPECT_NEAR(unset.pageHeight, 23.76, 1e-12);

    QImage image(800, 1000, QImage::Format_ARGB32);
    QPainter painter(&image);
    RWindow onPainter(nullptr, &painter);
    EXPECT_DOUBLE_EQ(onPainter.xPixelsPerCm, std::min(800 / 21.0, 1000 / 29.7));
    RWindow onDevice(nullptr, &image);
    EXPECT_EQ(onDevice.canvasWidth, 800);
    EXPECT_EQ(onDevice.canvasHeight, 1000);
}

TEST(RWindow, ProjectedCoordinatesMapToPixelsAndPostscript)
{
    auto window = tenPixelWindow();
    EXPECT_EQ(window->xPixelsPerCm, 10);
    EXPECT_EQ(window->left, 20);
    EXPECT_EQ(window->right, 120);
    // Pixel rows count downwards while offsets count from the bottom: 800 - 3 * 10 = 770, and the
    // top is 5 cm higher at 720. This is also why yPixelsPerUnit is negative.
    EXPECT_EQ(window->bottom, 770);
    EXPECT_EQ(window->top, 720);
    EXPECT_EQ(window->plotRect, QRect(QPoint(20, 720), QPoint(120, 770)));
    EXPECT_EQ(window->xPixelsPerUnit, 10);
    EXPECT_EQ(window->yPixelsPerUnit, -10);
    EXPECT_EQ(window->xUnitsPerCm, 1);
    EXPECT_EQ(window->xPSUnitsPerUnit, 100);
    EXPECT_EQ(window->matrix.map(QPointF(0, 0)), QPointF(20, 770));
    EXPECT_EQ(window->matrix.map(QPointF(10, 5)), QPointF(120, 720));
    // Pixels are truncated, not rounded: 20 + 25.5 = 45.5 becomes 45 and 770 - 10.5 = 759.5
    // becomes 759.
    EXPECT_EQ(window->pixelPoint(2.55, 1.05), QPoint(45, 759));
    // Far away coordinates are clamped to 10000 pixels either way, since 1e12 units would not fit
    // into an int. The y result is negative because y grows upwards.
    EXPECT_EQ(window->pixelX(1e12), 10000);
    EXPECT_EQ(window->pixelY(1e12), -10000);
    EXPECT_EQ(window->psX(2.555), 255);
    EXPECT_EQ(window->psY(5), 500);
    double x, y;
    // The inverse of the mapping above: (45 - 20) / 10 = 2.5 and (760 - 770) / -10 = 1.
    window->projectedFromPixel(45, 760, x, y);
    EXPECT_DOUBLE_EQ(x, 2.5);
    EXPECT_DOUBLE_EQ(y, 1);

    struct
    {
        double x;
        double y;
        bool inside;
    } points[] = {{0, 0, true}, {10, 5, true}, {10.2, 5, false}, {5, -0.2, false}, {QEL::missDOUBLE, 1, false},
                  {1, QEL::missDOUBLE, false}};
    // The corners of the plot area count as inside, and a missing value in either coordinate
    // counts as outside.
    for (const auto& p : points)
        EXPECT_EQ(window->isInsideViewport(p.x, p.y), p.inside) << p.x << ", " << p.y;
    EXPECT_TRUE(window->isInsideUserDomain(5, 5));
    // x = 10 lies on the right edge, which the viewport test accepted and this one rejects.
    EXPECT_FALSE(window->isInsideUserDomain(10, 2));
    EXPECT_TRUE(window->isProjectedCoord(70, 745, true));
    EXPECT_FALSE(window->isProjectedCoord(500, 745, true));
}

TEST(RWindow, DegenerateDomainsAndLengthsAreRepaired)
{
    auto window = tenPixelWindow();
    // An empty range is widened to one unit above its minimum, 5 to 6 and 2 to 3; otherwise the
    // scale would divide by zero.
    EXPECT_TRUE(window->setViewportDomain(5, 5, 2, 2));
    EXPECT_EQ(window->xMax, 6);
    EXPECT_EQ(window->yMax, 3);
    EXPECT_TRUE(std::isfinite(window->xPixelsPerUnit));
    // Lengths of 0 become 1 cm for the same reason, here for the units per cm.
    window->setGeometry(0, 2, 0, 3, false);
    EXPECT_EQ(window->xLength, 1);
    EXPECT_EQ(window->yLength, 1);
    EXPECT_TRUE(std::isfinite(window->xUnitsPerCm));
}

TEST(RWindow, GeometryChangesAreReportedAndAlwaysRecompute)
{
    RWindow parent(nullptr, 210, 800);
    auto window = tenPixelWindow(&parent);
    auto* object = new PickObject(window.get(), QRect(30, 730, 10, 10));
    window->gObjList.append(object);
    QPixmap canvas(210, 800);
    object->capture(&canvas, window.get());
    // Without captured pieces the check below that they are erased would prove nothing.
    ASSERT_FALSE(object->pieces.isEmpty());

    EXPECT_FALSE(window->setGeometry(10, 2, 5, 3, false));
    EXPECT_TRUE(object->pieces.isEmpty()) << "the same geometry still recomputes and erases";
    EXPECT_TRUE(window->setGeometry(10, 2, 5, 3.0001, false));
    // 800 - 30.001 = 769.999 is truncated to 769, so even this tiny shift moves the edge by a
    // pixel.
    EXPECT_EQ(window->bottom, 769);
    // Compared with the bounding box when it is set too.
    EXPECT_TRUE(window->setGeometry(10, 2, 5, 3.0001, true));
    // The previous call made the bounding box equal to the plot geometry, so this one finds no
    // change; a relative difference of 1e-8 is within the tolerance.
    EXPECT_FALSE(window->setGeometry(10, 2, 5, 3.0001 * (1 + 1e-8), true));
    EXPECT_FALSE(window->setGeometryBB(10, 2, 5, 3.0001));
    EXPECT_TRUE(window->setGeometryBB(12, 1, 5, 3.0001));
    double xl, xo, yl, yo;
    window->geometry(xl, xo, yl, yo);
    // Setting the box to 12 cm has left the plot area's own 10 cm alone.
    EXPECT_EQ(xl, 10);
    window->geometryBB(xl, xo, yl, yo);
    EXPECT_EQ(xl, 12);
    EXPECT_EQ(xo, 1);

    RWindow other(nullptr, 210, 800);
    // The lengths differ by a relative 1e-6, which lies between the two tolerances tried below.
    other.setGeometryBB(12 * (1 + 1e-6), 1, 5, 3.0001);
    EXPECT_TRUE(window->sameGeometryBB(&other, 1e-5));
    EXPECT_FALSE(window->sameGeometryBB(&other, 1e-7));
}

TEST(RWindow, ProjectorAndViewport)
{
    auto window = tenPixelWindow();
    // The window already covers this domain linearly, so nothing changes.
    EXPECT_FALSE(window->setProjector(0, 10, 0, 5, RProjector::Linear, RProjector::Linear));
    // A logarithmic axis stores exponents: 1 to 100 becomes 0 to 2, and 100 pixels over 2 units
    // give 50 per unit.
    EXPECT_TRUE(window->setProjector(1, 100, 0, 5, RProjector::Logarithmic, RProjector::Linear));
    EXPECT_DOUBLE_EQ(window->xMin, 0);
    EXPECT_DOUBLE_EQ(window->xMax, 2);
    EXPECT_DOUBLE_EQ(window->xPixelsPerUnit, 50);
    EXPECT_TRUE(window->setProjector(1, 100, 0, 6, RProjector::Logarithmic, RProjector::Linear));
    EXPECT_FALSE(window->setProjector(1, 100, 0, 6, RProjector::Logarithmic, RProjector::Linear));
    // The limits stay the same; the new type of the y axis alone counts as a change.
    EXPECT_TRUE(window->setProjector(1, 100, 0, 6, RProjector::Logarithmic, RProjector::Logarithmic));
    EXPECT_TRUE(window->deleteNonMapProjector());
    EXPECT_EQ(window->projector, nullptr);
    EXPECT_FALSE(window->deleteNonMapProjector());

    window->setViewport(0, 20, 10, 2, -5, 5, 5, 3);
    window->setGeometryBB(12, 1, 7, 2);
    double xMin, xMax, yMin, yMax;
    window->viewportDomain(xMin, xMax, yMin, yMax, false);
    EXPECT_EQ(xMin, 0);
    EXPECT_EQ(yMax, 5);
    // 2 units per cm in x and y; the box reaches 1 cm beyond the plot area on every side.
    window->viewportDomain(xMin, xMax, yMin, yMax, true);
    EXPECT_DOUBLE_EQ(xMin, -2);
    EXPECT_DOUBLE_EQ(xMax, 22);
    EXPECT_DOUBLE_EQ(yMin, -7);
    EXPECT_DOUBLE_EQ(yMax, 7);
    QRect rect;
    double xl, xo, yl, yo;
    // The flag selects lengths, offsets and rectangle together, either those of the bounding box
    // or those of the plot area.
    window->viewport(true, rect, xMin, xMax, xl, xo, yMin, yMax, yl, yo);
    EXPECT_EQ(xl, 12);
    EXPECT_EQ(rect, window->boundingRect);
    window->viewport(false, rect, xMin, xMax, xl, xo, yMin, yMax, yl, yo);
    EXPECT_EQ(xl, 10);
    EXPECT_EQ(rect, window->plotRect);
}

TEST(RWindow, DraggingObjectsKeepTheirPageWhenTheDomainChanges)
{
    // Declared before its child window, so the parent is destroyed after it.
    RWindow page(nullptr, 210, 800);
    auto window = tenPixelWindow(&page);
    auto* dragged = new PickObject(window.get(), QRect(), true, true);
    auto* fixed = new PickObject(window.get(), QRect(), true, false);
    dragged->x = fixed->x = 5;
    dragged->y = fixed->y = 2.5;
    window->gObjList << dragged << fixed;

    EXPECT_TRUE(window->setUserDomain(0, 20, 0, 5));
    EXPECT_EQ(window->xMax, 20);
    EXPECT_EQ(dragged->window, window.get());
    // The dragged object stays 5 cm from the plot's left edge. At 2 units per cm that is now x =
    // 10, while the fixed object keeps x = 5 and so moves on the page.
    EXPECT_NEAR(dragged->x, 10, 1e-9);
    EXPECT_NEAR(dragged->y, 2.5, 1e-9);
    EXPECT_EQ(fixed->x, 5);
    EXPECT_FALSE(window->setUserDomain(0, 20, 0, 5));
}

TEST(RWindow, RangesAndBinCounts)
{
    auto window = domainWindow(nullptr, 0, 10, 10, 1, 0, 5, 5, 1, 1000, 800);
    // The scale is given with 8 before 2, yet the Z range below comes back in ascending order. An
    // unknown axis yields the wide range of -1e10 to 1e10.
    window->setColorScale(8, 2, -0.1, 0.1, QString());
    struct
    {
        RProjector::AxisID axis;
        double low;
        double high;
    } ranges[] = {{RProjector::X, 0, 10},
                  {RProjector::Y, 0, 5},
                  {RProjector::Z, 2, 8},
                  {static_cast<RProjector::AxisID>(3), -1e10, 1e10}};
    for (const auto& r : ranges) {
        double low, high;
        window->getRange(r.axis, low, high);
        EXPECT_EQ(low, r.low) << r.axis;
        EXPECT_EQ(high, r.high) << r.axis;
    }

    struct
    {
        double xLength;
        double yLength;
        int xCount;
        int yCount;
    } bins[] = {{10, 5, 100, 50}, {5, 10, 50, 100}, {10, 10, 100, 100}, {10, 3, 100, 30}};
    for (const auto& b : bins) {
        window->setGeometry(b.xLength, 1, b.yLength, 1, false);
        int nx, ny;
        // The longer side gets the requested 100 bins and the shorter one its share by length, so
        // 10 x 3 cm gives 100 x 30.
        window->getXYBinCounts(100, nx, ny);
        EXPECT_EQ(nx, b.xCount) << b.xLength << " x " << b.yLength;
        EXPECT_EQ(ny, b.yCount) << b.xLength << " x " << b.yLength;
    }
}

TEST(RWindow, FontSizesAndLineWidths)
{
    RWindow page(nullptr);
    // The size is automatic from the start, so asking for it again with a negative value reports
    // no change.
    EXPECT_FALSE(page.setFontSize(-1));
    // Automatic: the page fills the paper's width; the canvas is taller than the paper.
    const double e = std::pow(0.75 * (1 + 21.0 / page.pageHeight), 0.49);
    // With a page height of 23.76 cm this comes to about 15.6.
    EXPECT_NEAR(page.defaultFontSize(), 14 * e * std::sqrt(21.0 / page.pageHeight), 1e-12);
    EXPECT_TRUE(page.setFontSize(12));
    EXPECT_TRUE(page.setFontSizeFactor(1.5));
    EXPECT_FALSE(page.setFontSizeFactor(1.5));
    EXPECT_TRUE(page.setFontSizeDeviceFactor(2));
    // 12 * 1.5 = 18; the device factor of 2 does not enter the default size.
    EXPECT_DOUBLE_EQ(page.defaultFontSize(), 18);
    // 28.35 points are taken as 1 cm, which is one unit on the page. The spacing is 1.1 times that
    // and negative because lines run downwards.
    EXPECT_DOUBLE_EQ(page.ryUsrLineSpacing(28.35), -1.1);

    EXPECT_EQ(page.defaultLineWidth(), lwThinMedium);
    // A tenth of the page in each direction, small enough for the thinner default line.
    page.setGeometry(2.97, 0, 2.376, 0, false);
    EXPECT_EQ(page.defaultLineWidth(), lwThin);
    EXPECT_EQ(page.defaultPixelLineWidth(), 1);
    RWindow wide(nullptr, 2400, 1200);
    EXPECT_EQ(wide.defaultPixelLineWidth(), 3);

    // 1188 x 840 pixels hold A4 at 40 pixels per cm.
    RWindow forty(nullptr, 1188, 840);
    ASSERT_DOUBLE_EQ(forty.xPixelsPerCm, 40);
    struct
    {
        int code;
        int pixels;
        double cm;
    } widths[] = {{0, 1, 0.005}, {3, 4, 0.1}, {7, 14, 0.36}, {-1, 1, 0.05}, {9, 1, 0.05}};
    // Valid codes give cm times 40, truncated but at least 1 pixel: 0.36 * 40 = 14.4 becomes 14
    // and 0.005 * 40 = 0.2 becomes 1. Codes out of range give 1 pixel, although their 0.05 cm
    // would make 2.
    for (const auto& w : widths) {
        EXPECT_EQ(forty.pixelLineWidth(LineWidth(w.code)), w.pixels) << w.code;
        EXPECT_DOUBLE_EQ(RWindow::cmLineWidth(LineWidth(w.code)), w.cm) << w.code;
    }
    // The double argument picks another overload than the codes above. Its magnitude counts in
    // tenths of a cm: 0.2 * 40 = 8.
    EXPECT_EQ(forty.pixelLineWidth(-2.0), 8);
}

TEST(RWindow, AxisPropertiesOfThreeAxes)
{
    RWindow page(nullptr);
    auto map = std::make_unique<RGeographicMap>();
    // The cast chooses between the overloads for a device and a painter. The map is declared first
    // and so outlives the window.
    RWindow mapWindow(nullptr, map.get(), 20, 1, 10, 1, static_cast<QPaintDevice*>(nullptr));
    int alignment;
    double tic, longTic;
    page.axisPropertiesEx(RProjector::Z, alignment, tic, longTic);
    EXPECT_EQ(alignment, 1);
    EXPECT_EQ(tic, 1e10);
    mapWindow.axisPropertiesEx(RProjector::Z, alignment, tic, longTic);
    EXPECT_EQ(alignment, 0);

    EXPECT_TRUE(page.setAxisPropertiesEx(RProjector::Y, 2, 0.5, 1));
    EXPECT_FALSE(page.setAxisPropertiesEx(RProjector::Y, 2, 0.5, 1));
    // Only the long tic differs from the call before, and that is enough to report a change.
    EXPECT_TRUE(page.setAxisPropertiesEx(RProjector::Y, 2, 0.5, 2));
    page.axisPropertiesEx(RProjector::Y, alignment, tic, longTic);
    EXPECT_EQ(alignment, 2);
    EXPECT_EQ(tic, 0.5);
    EXPECT_EQ(longTic, 2);
    page.axisPropertiesEx(RProjector::X, alignment, tic, longTic);
    EXPECT_EQ(longTic, 1e10);

    const auto other = static_cast<RProjector::AxisID>(5);
    // An unknown axis is refused without storing anything, and reading it returns the defaults.
    EXPECT_FALSE(page.setAxisPropertiesEx(other, 2, 3, 4));
    page.axisPropertiesEx(other, alignment, tic, longTic);
    EXPECT_EQ(alignment, 1);
    EXPECT_EQ(tic, 1e10);
    EXPECT_EQ(longTic, 1e10);
}

TEST(RWindow, BoundingRectangles)
{
    RWindow page(nullptr);
    auto alone = domainWindow(nullptr, 0, 10, 10, 2, 0, 5, 5, 3, 1000, 800);
    auto child = domainWindow(&page, 0, 10, 10, 2, 0, 5, 5, 3, 1000, 800);
    EXPECT_EQ(alone->boundingRect, alone->plotRect);
    // 0.15 cm at 33.67 pixels per cm.
    EXPECT_EQ(child->boundingRect, child->plotRect.adjusted(-5, -5, 5, 5));
    // With offsets of 0 the margin would leave the canvas at the left and bottom, so it is cut off
    // there.
    auto edge = domainWindow(&page, 0, 10, 10, 0, 0, 5, 5, 0, 1000, 800);
    EXPECT_EQ(edge->boundingRect, QRect(QPoint(0, edge->top - 5), QPoint(edge->right + 5, 799)));

    // The box reaches 1 cm beyond the plot area on every side, which at one unit per cm means -1
    // to 11 in x and -1 to 6 in y.
    child->setGeometryBB(12, 1, 7, 2);
    child->setBoundingRect(true);
    EXPECT_EQ(child->boundingRect,
              QRect(QPoint(child->pixelX(-1), child->pixelY(6)), QPoint(child->pixelX(11), child->pixelY(-1))));
    child->setBoundingRect(false);
    EXPECT_EQ(child->boundingRect, child->plotRect);

    struct
    {
        QRect start;
        QRect rect;
        double margin;
        bool extend;
        QRect result;
    } cases[] = {
        {QRect(10, 10, 5, 5), QRect(100, 100, 10, 10), 2.7, false, QRect(98, 98, 14, 14)},
        {QRect(10, 10, 5, 5), QRect(100, 100, 10, 10), 0, true, QRect(QPoint(10, 10), QPoint(109, 109))},
        {QRect(), QRect(100, 100, 10, 10), 0, true, QRect(100, 100, 10, 10)},
        {QRect(10, 10, 5, 5), QRect(990, 790, 20, 20), 0, false, QRect(QPoint(990, 790), QPoint(999, 799))},
        {QRect(10, 10, 5, 5), QRect(), 0, true, QRect(10, 10, 5, 5)},
        {QRect(10, 10, 5, 5), QRect(), 0, false, QRect()},
    };
    // The margin is truncated, 2.7 to 2, and the result is clipped to the 1000 x 800 canvas. An
    // empty rectangle leaves the old one alone when extending and clears it otherwise.
    for (const auto& c : cases) {
        alone->boundingRect = c.start;
        alone->setBoundingRect(c.rect, c.margin, c.extend);
        EXPECT_EQ(alone->boundingRect, c.result) << c.rect.x() << " " << c.extend;
    }
    alone->boundingRect = QRect(1, 1, 1, 1);
    alone->setBoundingRect(QPolygon(QRect(5, 6, 7, 8), true), 1, false);
    // A polygon made from a rectangle reaches one pixel beyond its right and bottom edges.
    EXPECT_EQ(alone->boundingRect, QRect(4, 5, 10, 11));

    // Position and size are scaled and truncated separately: 7.5 becomes 7 and 10.5 becomes 10.
    EXPECT_EQ(RWindow::scaledRect(QRect(10, 20, 5, 7), 1.5), QRect(15, 30, 7, 10));
}

TEST(RWindow, PostscriptWindowAndCoordinateSystems)
{
    auto window = domainWindow(nullptr, 0, 10, 10, 2, -1, 4, 5, 3, 1000, 800);
    EXPECT_EQ(window->psSetWindow(nullptr), QEL::FileErr);
    EXPECT_EQ(window->psSetUsrSys(nullptr, true), QEL::FileErr);
    PostscriptBody document;
    EXPECT_EQ(window->psSetWindow(&document.ps), QEL::NoErr);
    EXPECT_EQ(window->psSetUsrSys(&document.ps, false), QEL::NoErr);
    // The writer adds its page offsets of 4 and 15 cm to the window's.
    const QByteArray body = document.body();
    // psSetWindow sets up integer coordinates at 100 units per cm, so 10 x 5 cm become 0 to 1000
    // and 0 to 500. The offsets are 2 + 4 = 6 and 3 + 15 = 18.
    EXPECT_TRUE(body.startsWith("/usrclip? false def /frame? false def 0 setgray\n"
                                "0 1000 10 6 0 500 5 18 UsrSys\n"
                                "%<ColorTable>\n/red [\n"))
        << body.left(200).constData();
    // The last line comes from psSetUsrSys, which keeps the page position but switches to the
    // window's own domain, -1 to 4 in y.
    EXPECT_TRUE(body.endsWith("%</ColorTable>\n\n0 10 10 6 -1 4 5 18 UsrSys\n")) << body.right(100).constData();
}

TEST(RWindow, MapWindowsCentreTheMapInTheirBox)
{
    RWindow page(nullptr);
    auto map = std::make_unique<RGeographicMap>(0, 60, 0, 30);
    auto window = std::make_unique<RWindow>(&page, map.get(), 20, 1, 10, 1, static_cast<QPainter*>(nullptr));
    EXPECT_EQ(window->projector, map.get());
    EXPECT_EQ(window->geographicMap(), map.get());
    // 30 * 0.00872665 is 15 degrees in radians, the middle latitude of the map. Its cosine shrinks
    // the 60 to 30 degree ratio to about 1.93.
    const double aspect = std::cos(30 * 0.00872665) * 2;
    double xl, xo, yl, yo;
    window->geometry(xl, xo, yl, yo);
    EXPECT_DOUBLE_EQ(yl, 10);
    EXPECT_DOUBLE_EQ(xl, 10 * aspect);
    // The height fills the box, so the width is about 19.3 of 20 cm and the rest is split evenly
    // to both sides.
    EXPECT_DOUBLE_EQ(xo, 1 + (20 - 10 * aspect) / 2);
    EXPECT_EQ(yo, 1);
    EXPECT_EQ(window->xMin, 0);
    EXPECT_EQ(window->xMax, 60);
    EXPECT_EQ(window->yMax, 30);

    // Without a map the plot area becomes the box and the projector stays.
    EXPECT_FALSE(window->setGeographicMap(nullptr));
    window->geometry(xl, xo, yl, yo);
    EXPECT_EQ(xl, 20);
    EXPECT_EQ(window->projector, map.get());

    // An own projector is deleted when a map comes; the map itself never.
    window->setProjector(0, 1, 0, 1, RProjector::Linear, RProjector::Linear);
    EXPECT_EQ(window->geographicMap(), nullptr);
    EXPECT_TRUE(window->setGeographicMap(map.get()));
    EXPECT_FALSE(window->deleteNonMapProjector());
    // The window reaches into the map neither when it goes nor afterwards.
    map.reset();
    window.reset();
}
