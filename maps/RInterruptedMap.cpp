/*
 * Draws a world map cut into ocean lobes, with optional polar caps, onto one page pixmap and, for
 * an eps file, into a PostScript file at the same time. The constructor builds a map and a window
 * per part from partTable. draw() then paints the parts in order, either with the stations of a
 * map window or with the data of a data window, which is loaded and gridded anew for the parts.
 * Title, credit line, stamp and colour bar are placed through the first part's window. At the end
 * writeImage() saves the pixmap, or finish() closes the PostScript file.
 */
#include "maps/RInterruptedMap.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "datawindows/RDivaManager.h"
#include "derived/RIsoVariable.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/ImageFiles.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RTextRenderer.h"
#include "drawing/RWindow.h"
#include "gobjects/RColorBar.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// One row of partTable, which is indexed by the PartID value: the rows must stay in the order of
// the enumerators.
struct PartRecord
{
    double west, east, south, north;
    RGeographicMap::MapType type;
    double poleLon, poleLat;
    // Fractions of mapXLength and mapYLength. The lobe from 132 to 295 is 163 degrees wide and
    // starts 232 degrees east of -100, hence 163/395 and 232/395. The caps reach beyond the range
    // 0 to 1 of the lobes: the north cap up to 0.76 + 0.42 = 1.18, the south cap down to -0.3.
    double xLength, xOffset, yLength, yOffset;
    // The domain for loading and gridding. Caps grow in latitude alone, as their longitudes
    // already make a whole turn.
    double extWest, extEast, extSouth, extNorth;
};

// The lobes share one longitude scale over the 395 degrees from -100 to 295; the extended domains
// reach 20 degrees further so that gridding near a lobe's edge sees the data beyond it.
const PartRecord partTable[RInterruptedMap::partCount] = {
    {132, 295, -90, 0, RGeographicMap::Mollweide, 220, 0, 163.0 / 395, 232.0 / 395, 0.5, 0.00505, 112, 315, -90, 20},
    {100, 295, 0, 90, RGeographicMap::Mollweide, 200, 0, 195.0 / 395, 200.0 / 395, 0.5, 0.49495, 80, 315, -20, 90},
    {20, 132, -90, 0, RGeographicMap::Mollweide, 80, 0, 112.0 / 395, 120.0 / 395, 0.5, 0.00505, 0, 152, -90, 20},
    {43, 100, 0, 90, RGeographicMap::Mollweide, 75, 0, 57.0 / 395, 143.0 / 395, 0.5, 0.49495, 23, 120, -20, 90},
    {-75, 20, -90, 0, RGeographicMap::Mollweide, -25, 0, 95.0 / 395, 25.0 / 395, 0.5, 0.00505, -95, 40, -90, 20},
    {-100, 43, 0, 90, RGeographicMap::Mollweide, -30, 0, 143.0 / 395, 0, 0.5, 0.49495, -120, 63, -20, 90},
    {-80, 280, 67, 90, RGeographicMap::OrthographicNorthPolar, 100, 90, 0.42, 0.27, 0.42, 0.76, -80, 280, 47, 90},
    {-155, 205, -90, -25, RGeographicMap::OrthographicSouthPolar, 25, -90, 0.42, 0.1, 0.42, -0.3, -155, 205, -90,
     -5},
};

const PartRecord& record(RInterruptedMap::PartID id)
{
    // An id outside the table gets the first or the last row instead of reading past the array.
    return partTable[std::clamp(int(id), 0, RInterruptedMap::partCount - 1)];
}

constexpr int gridPointCount = 150;
// Meridians meet at the pole of a cap, so drawGrid widens a smaller step to this one: a step of 10
// becomes 30, which leaves 12 meridians.
constexpr double capMinLonStep = 30;
constexpr double psFontFactor = 0.725;
constexpr double noDataColor = 28;
constexpr double gridColor = 8;
constexpr double frameColor = 0;
constexpr double colorBarLabelSize = 11;
constexpr double colorBarTitleSize = 14;
// Sets the grid size in preparePartData: a part 5 cm wide gets 300 nodes across.
constexpr int nodesPerCm = 60;

bool isCap(RInterruptedMap::PartID id)
{
    return id == RInterruptedMap::NorthCap || id == RInterruptedMap::SouthCap;
}

} // namespace

// The page pixmap is made for eps output too, since the part windows are built on it and the
// PostScript scaling takes its size. It must exist before addPart and boundingRect are called.
RInterruptedMap::RInterruptedMap(const QString& fileName, const RMapLayerSeries* series, const QString& creator,
                                 bool northCap, bool southCap, int resolution, bool transparent)
    : outputName(fileName), suffix(QFileInfo(fileName).suffix().toLower()), creator(creator), dpi(resolution),
      northCap(northCap), southCap(southCap)
{
    // A jpg has no alpha channel, and a gif is reduced to the colour table of the scale in
    // writeImage, so both start from a white page.
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("gif"))
        transparent = false;

    const QSizeF paper = RTextRenderer::instance()->cmPaperSize();
    const int width = int(paper.width() * pixelsPerCm());
    const int height = int(paper.height() * pixelsPerCm());
    // At least one pixel per side, because a painter cannot work on a null pixmap.
    pagePixmap = std::make_unique<QPixmap>(std::max(width, 1), std::max(height, 1));
    pagePixmap->fill(transparent ? Qt::transparent : Qt::white);
    pagePainter = std::make_unique<QPainter>(pagePixmap.get());
    pagePainter->setRenderHint(QPainter::Antialiasing, true);

    // The caps follow the lobes and are therefore painted over them. Without the north cap the
    // south cap moves up one place, so an index into parts is not a PartID; partID() translates.
    for (int id = SouthPacificLobe; id <= NorthAtlanticLobe; ++id)
        addPart(PartID(id), series);
    if (northCap)
        addPart(NorthCap, series);
    if (southCap)
        addPart(SouthCap, series);

    if (suffix == QLatin1String("eps")) {
        postscript = std::make_unique<RPostscript>();
        QRect box;
        postscript->scale(box, boundingRect(), pagePixmap->width(), pagePixmap->height(), pixelsPerCm(),
                          pixelsPerCm(), false, true);
        // On failure the reason is saved before the object goes. Later drawing then reaches the
        // pixmap alone, and epsFailed makes finish() return false.
        if (postscript->openFile(outputName, false, box, psFontFactor, true) != QEL::NoErr) {
            failure = postscript->failureReason();
            postscript.reset();
            epsFailed = true;
        }
    }
}

RInterruptedMap::~RInterruptedMap()
{
    // Closes a PostScript file the caller has left open; after an earlier finish() this does
    // nothing.
    finish();
    // The part data windows borrow their maps, the part windows theirs; both go before the page.
    partData.clear();
    parts.clear();
    // The painter has to end before the pixmap it paints on is destroyed.
    pagePainter.reset();
}

// Builds map and window of one part and returns the new number of parts. The window gets its map
// and its place on the page before updateGeographicMap, which works on both.
int RInterruptedMap::addPart(PartID id, const RMapLayerSeries* series)
{
    const PartRecord& r = record(id);
    Part part;
    part.id = id;
    part.map = std::make_unique<RGeographicMap>(r.west, r.east, r.south, r.north,
                                                series ? *series : RMapLayerSeries(), true, r.type, r.poleLon,
                                                r.poleLat);
    part.window = std::make_unique<RWindow>(nullptr, static_cast<QPaintDevice*>(pagePixmap.get()));
    part.window->setGeographicMap(part.map.get());
    part.window->setGeometry(r.xLength * mapXLength, r.xOffset * mapXLength + mapXOffset, r.yLength * mapYLength,
                             r.yOffset * mapYLength + mapYOffset, true);
    part.window->updateGeographicMap();
    // The window keeps a bare pointer to the map. Moving the Part leaves the map at its address,
    // because the unique_ptr alone moves.
    parts.push_back(std::move(part));
    return int(parts.size());
}

void RInterruptedMap::domain(PartID id, double& west, double& east, double& south, double& north)
{
    const PartRecord& r = record(id);
    west = r.west;
    east = r.east;
    south = r.south;
    north = r.north;
}

void RInterruptedMap::projectionSettings(PartID id, RGeographicMap::MapType& mapType, double& poleLongitude,
                                         double& poleLatitude)
{
    const PartRecord& r = record(id);
    mapType = r.type;
    poleLongitude = r.poleLon;
    poleLatitude = r.poleLat;
}

void RInterruptedMap::relativeGeometry(PartID id, double& xLength, double& xOffset, double& yLength,
                                       double& yOffset)
{
    const PartRecord& r = record(id);
    xLength = r.xLength;
    xOffset = r.xOffset;
    yLength = r.yLength;
    yOffset = r.yOffset;
}

// preparePartData loads and grids over this domain, while the part is drawn over the smaller one
// of domain(). The lobe from 43 to 100 and 0 to 90 thus uses data from 23 to 120 and -20 to 90.
void RInterruptedMap::extendedDomain(PartID id, double& west, double& east, double& south, double& north)
{
    const PartRecord& r = record(id);
    west = r.extWest;
    east = r.extEast;
    south = r.extSouth;
    north = r.extNorth;
}

QRect RInterruptedMap::boundingRect() const
{
    const double p = pixelsPerCm();
    const int pageHeight = pagePixmap ? pagePixmap->height() : 0;
    const double topCm = northCap ? 20.8 : 18.75;
    // Title, credit line and colour bar stand below the lobes, their labels down to a quarter of
    // a cm above the page's edge, with the south cap or without.
    const double bottomCm = 0.25;
    // Centimetres count from the page's bottom, pixels from its top. At 100 pixels per cm, a page
    // 2100 pixels high and no north cap, y is 2100 - 1875 = 225 and the last row 225 + 1850 - 1 =
    // 2074. The corners of a QRect belong to it, hence the -1.
    const int y = pageHeight - int(topCm * p);
    return QRect(QPoint(0, y), QPoint(int(29.5 * p) - 1, y + int((topCm - bottomCm) * p) - 1));
}

// Page centimetres. drawTitle and drawCopyright place their texts to match these numbers, so
// change them together.
void RInterruptedMap::colorBarGeometry(double& x, double& y, double& length, double& thickness)
{
    x = 14.25;
    y = 2;
    length = 12;
    thickness = 0.6;
}

void RInterruptedMap::adjustFontDeviceScaleFactor(RMapWindow* mapWindow)
{
    // The negated test also catches a NaN, which would otherwise spoil the factor of the part
    // windows.
    if (!mapWindow || !(mapWindow->xPixelsPerCm > 0))
        return;
    const double f = fontDeviceAdjustmentFactor(pixelsPerCm() / mapWindow->xPixelsPerCm);
    for (Part& part : parts)
        part.window->setFontSizeDeviceFactor(f);
}

RInterruptedMap::PartID RInterruptedMap::partID(int index) const
{
    // An index out of range gives SouthPacificLobe, which looks like a real answer; callers that
    // need to know must check the index first.
    return index >= 0 && index < int(parts.size()) ? parts[size_t(index)].id : SouthPacificLobe;
}

RWindow* RInterruptedMap::partWindow(int index) const
{
    return index >= 0 && index < int(parts.size()) ? parts[size_t(index)].window.get() : nullptr;
}

// Null until the draw() for a data window has filled partData.
RDataWindow* RInterruptedMap::partDataWindow(int index) const
{
    return index >= 0 && index < int(partData.size()) ? partData[size_t(index)].window.get() : nullptr;
}

// Both draw methods set colorScale first, because without a scale nothing is written here.
void RInterruptedMap::psWritePalette()
{
    if (postscript && colorScale)
        colorScale->psSetPalette(postscript.get());
}

void RInterruptedMap::draw(RMapWindow* mapWindow, RCollection* collection)
{
    if (!mapWindow)
        return;
    adjustFontDeviceScaleFactor(mapWindow);
    // Kept as a pointer into the caller's window and read again by writeImage for a gif, so that
    // window must live until the image is written.
    colorScale = &mapWindow->colorScale;
    psWritePalette();
    QPainter* painter = pagePainter.get();
    RPostscript* ps = postscript.get();
    for (int i = 0; i < int(parts.size()); ++i) {
        RWindow* w = parts[size_t(i)].window.get();
        w->colorScale = *colorScale;
        inheritGObjects(w, mapWindow);
        // Holds until the end of the loop pass, so background, layers, stations and grid are cut
        // at the part's outline; drawFrame lifts it for itself.
        RClipSwitcher clipped(w, painter, true, nullptr);
        psBeginPart(i);
        w->drawBackground(painter, ps, backgroundColor);
        // Grey bathymetry keeps the station symbols readable.
        w->drawMapLayers(painter, ps, false);
        // The graphic objects are drawn in two passes, this one below the stations and the grid,
        // the other above the frame.
        w->drawGObjects(painter, ps, false);
        drawStations(i, mapWindow, collection);
        drawGrid(i, 10, 10, gridColor, lwVeryThin);
        drawFrame(i, frameColor, lwThinMedium);
        w->drawGObjects(painter, ps, true);
        psEndPart(i);
    }
}

// Works in three stages: data copies are loaded for the parts, the copies are gridded, and then
// the parts are drawn. Gridding is finished before drawing starts, because DIVA handles the
// waiting copies together.
void RInterruptedMap::draw(RMapWindow* mapWindow, RDataWindow* dataWindow, RCollection* collection,
                           RDivaManager* divaManager)
{
    if (!mapWindow || !dataWindow)
        return;
    adjustFontDeviceScaleFactor(mapWindow);
    colorScale = &dataWindow->colorScale;
    psWritePalette();
    // Drops the copies of an earlier draw, so that partData and parts match index by index again.
    partData.clear();
    for (int i = 0; i < int(parts.size()); ++i)
        preparePartData(i, dataWindow);

    const bool dots = dataWindow->plotMode == RDataWindow::ColoredDots;
    // Coloured dots show the values at the stations themselves and need no grid.
    if (!dots) {
        // Each copy runs its own update cycle; those that wait for DIVA are gridded in one run.
        QList<RDataWindow*> diva;
        for (PartData& pd : partData) {
            RDataWindow* auxY = nullptr;
            RDataWindow* auxZ = nullptr;
            if (pd.window->field.pointCount > 0 && pd.window->prepare(&auxY, &auxZ))
                diva.append(pd.window.get());
        }
        if (divaManager && !diva.isEmpty())
            divaManager->runDiva(&diva);
    }

    QPainter* painter = pagePainter.get();
    RPostscript* ps = postscript.get();
    for (int i = 0; i < int(parts.size()); ++i) {
        RWindow* w = parts[size_t(i)].window.get();
        RClipSwitcher clipped(w, painter, true, nullptr);
        w->colorScale = *colorScale;
        inheritGObjects(w, dataWindow);
        psBeginPart(i);
        w->drawBackground(painter, ps, backgroundColor);
        // The layers lie under the dots; on a gridded part the field takes their place, and
        // drawPartData adds the coastlines on top.
        if (dots)
            w->drawMapLayers(painter, ps, false);
        w->drawGObjects(painter, ps, false);
        drawPartData(i, w, partDataWindow(i), dataWindow, collection, 20, 20);
        drawFrame(i, frameColor, lwThinMedium);
        w->drawGObjects(painter, ps, true);
        psEndPart(i);
    }

    // The parts loaded through their own maps; the view's isosurface values follow its map again.
    if (RView* view = dataWindow->view) {
        if (RIsoVarSet* set = view->isoVarSet) {
            set->setMap(mapWindow->geographicMap());
            const QVector<int>& ids = mapWindow->validStations.stationIds;
            set->retrieveBasicValues(ids.size(), ids.constData());
        }
    }
    // Comes after the loop, when no part's clipping is in force, and so may lie outside the lobes.
    drawColorBar(dataWindow);
}

void RInterruptedMap::drawColorBar(RDataWindow* dataWindow)
{
    if (parts.empty())
        return;
    RWindow* w = parts.front().window.get();
    const int kind = dataWindow->colorBarType();
    // The two kinds of bar differ in what they are drawn from: kind 1 from the colour scale alone,
    // kind 2 also from the contour specifications. Other values mean no bar.
    if (kind != 1 && kind != 2)
        return;
    double x, y, length, thickness;
    colorBarGeometry(x, y, length, thickness);
    RColorBar bar(w, 2, x, y, length, thickness);
    const QString title = colorBarTitle.isEmpty() ? dataWindow->axisFullLabel(RProjector::Z) : colorBarTitle;
    QMap<double, RContourSpec> specs = dataWindow->contourSpecs;
    // Pixmap and PostScript are drawn in separate calls because their font sizes differ: the
    // pixmap sizes are multiplied by fontFactor, the PostScript sizes are not.
    auto drawBar = [&](QPainter* painter, RPostscript* ps, double labelSize, double titleSize) {
        if (kind == 1)
            bar.draw(painter, ps, labelSize, frameColor, 1e10);
        else
            bar.draw(painter, ps, &specs, labelSize, frameColor);
        bar.drawTitle(painter, ps, title, titleSize, 0);
    };
    // The label size is cut to a whole number here: with a fontFactor of 0.8, 11 becomes 8.
    drawBar(pagePainter.get(), nullptr, int(colorBarLabelSize * fontFactor), colorBarTitleSize * fontFactor);
    if (postscript) {
        // The bar stands outside the psBeginPart and psEndPart pairs, so the first part's
        // coordinate system has to be set again.
        w->psSetUsrSys(postscript.get(), true);
        drawBar(nullptr, postscript.get(), colorBarLabelSize, colorBarTitleSize);
    }
}

// Makes a copy of the data window for one part, with a map over the extended domain and the data
// loaded, and for gridded plots also statistics and grid. Estimating the field is left to draw().
void RInterruptedMap::preparePartData(int index, RDataWindow* dataWindow)
{
    if (index < 0 || index >= int(parts.size()) || !dataWindow)
        return;
    const Part& part = parts[size_t(index)];
    PartData pd;
    pd.id = part.id;
    pd.window = std::make_unique<RDataWindow>(dataWindow, nullptr, false, 1, 1);
    double west, east, south, north;
    extendedDomain(part.id, west, east, south, north);
    const PartRecord& r = record(part.id);
    pd.map = std::make_unique<RGeographicMap>(west, east, south, north, part.map->series, true, r.type, r.poleLon,
                                              r.poleLat);
    RDataWindow* w = pd.window.get();
    w->setGeographicMap(pd.map.get());
    w->setGeometry(r.xLength * mapXLength, r.xOffset * mapXLength + mapXOffset, r.yLength * mapYLength,
                   r.yOffset * mapYLength + mapYOffset, true);
    w->updateGeographicMap();

    // Longitudes come through the isosurface set's map: the part's own convention.
    RIsoVarSet* set = dataWindow->view ? dataWindow->view->isoVarSet : nullptr;
    // The set belongs to the view and is shared by the copies, so it stays on this map after the
    // return. draw() must point it back to the map window's map before partData is cleared.
    if (set)
        set->setMap(pd.map.get());
    if (w->loadData() > 0) {
        // Steps done by hand are marked, so that the copy's update cycle in draw() goes on after
        // them.
        w->setDone(RDataWindow::LoadData);
        if (dataWindow->plotMode != RDataWindow::ColoredDots) {
            w->calcStatistics();
            w->setDone(RDataWindow::Statistics);
            double x0, x1, y0, y1;
            w->viewportDomain(x0, x1, y0, y1, false);
            bool shaded, autoScale, isopycnic;
            double sx, sy;
            w->griddingProperties(shaded, autoScale, isopycnic, sx, sy);
            double xl, xo, yl, yo;
            w->geometry(xl, xo, yl, yo);
            // Turns the two smoothing values into one length on the page, so that smoothing is
            // equal in both directions. With xl 10, yl 6 and both values 20, a is 8 and k is 160,
            // which gives 12 in x and 20 in y; 12 * 10 and 20 * 6 are both 120.
            const double a = (xl + yl) / 2;
            const double k = a * (sx + sy) / 2;
            // The grid follows the part's size on the page, not the source window's grid.
            w->field.setupGrid(x0, x1, 0.75 * k / xl, y0, y1, 0.75 * k / yl, int(nodesPerCm * xl),
                               int(nodesPerCm * yl), EquidistantGrid);
            w->setDone(RDataWindow::GridSetup);
        }
    }
    // A part without data is added too, because draw() looks the copies up by the index of the
    // part.
    partData.push_back(std::move(pd));
}

// Draws the data of one copy into the part's window. From bottom to top a gridded part has field,
// contours, erased area, bathymetry, coastlines, grid and data marks; with coloured dots the
// bathymetry comes first and the dots follow it.
void RInterruptedMap::drawPartData(int index, RWindow* partWindow, RDataWindow* partDataWindow,
                                   RDataWindow* dataWindow, RCollection* collection, double gridLonStep,
                                   double gridLatStep)
{
    if (!partWindow || !partDataWindow || !dataWindow)
        return;
    QPainter* painter = pagePainter.get();
    RPostscript* ps = postscript.get();
    // Saved because the window is used again for later draws. A return added below must set it
    // back, or the factor shrinks further with each call.
    const double factor = partWindow->fontSizeFactor;
    partWindow->setFontSizeFactor(dataWindow->fontSizeFactor * factor * fontFactor * 0.7);

    const RField& f = partDataWindow->field;
    const int n = f.pointCount;
    // A part without data is filled with the no-data colour but still gets coastlines and grid.
    if (n <= 0) {
        partWindow->drawBackground(painter, ps, noDataColor);
        partWindow->drawCoastlines(painter, ps, true, true);
        drawGrid(index, gridLonStep, gridLatStep, gridColor, lwVeryThin);
        partWindow->setFontSizeFactor(factor);
        return;
    }
    bool marks;
    int markColor;
    double markSize;
    partDataWindow->dataMarkProperties(marks, markColor, markSize);
    RIsoVariable* iso = partDataWindow->axisIsoVar(RProjector::Z);

    if (dataWindow->plotMode != RDataWindow::ColoredDots) {
        // While the estimate is still to be done or has no values, the field is left out and the
        // rest is drawn.
        if (!partDataWindow->isToDo(RDataWindow::FieldEstimation) && f.estimate) {
            bool hide;
            double maxDistance;
            partDataWindow->hideBadProperties(hide, maxDistance);
            // Without hiding the limit is so large that no node lies beyond it.
            const float limit = hide ? float(maxDistance) : float(QEL::largeDOUBLE);
            partWindow->drawShadedField(painter, ps, f.xNodes, f.nx, f.yNodes, f.ny, f.estimate, f.normDist, limit,
                                        nullptr);
            if (!dataWindow->contourSpecs.isEmpty()) {
                const QMap<double, RContourSpec> specs = dataWindow->contourSpecs;
                partWindow->drawContouredField(painter, ps, f.xNodes, f.nx, f.yNodes, f.ny, f.estimate, specs,
                                               nullptr, &partDataWindow->field, float(maxDistance));
            }
            // Follows the contours, so that lines running into the area far from data are covered
            // as well.
            if (hide)
                partWindow->eraseField(painter, ps, f.xNodes, f.nx, f.yNodes, f.ny, f.normDist, limit, noDataColor,
                                       nullptr);
        }
        drawBathyOverlay(index, iso, partDataWindow->geographicMap(), collection, noDataColor);
    } else {
        // Must come before the dots, or the filled sea floor would cover some of them; over a
        // field it is drawn last for the opposite reason.
        drawBathyOverlay(index, iso, partDataWindow->geographicMap(), collection, noDataColor);
        SymbolType type;
        int color;
        double size, smallSize;
        dataWindow->symbolProperties(type, color, size, smallSize);
        {
            // Clipping is off within this block, so dots on the edge of a part stay whole. It ends
            // with the block, before the coastlines are drawn.
            RClipSwitcher unclipped(partWindow, painter, false, nullptr);
            partWindow->drawDataMarks(painter, ps, n, f.xData, f.yData, f.zData, f.valid, size * 0.6, -2, -1, 1,
                                      false, nullptr, false);
        }
        // The dots already show where the stations are.
        marks = false;
    }

    partWindow->drawCoastlines(painter, ps, true, true);
    drawGrid(index, gridLonStep, gridLatStep, gridColor, lwVeryThin);
    if (marks)
        partWindow->drawDataMarks(painter, ps, n, f.xData, f.yData, f.zData, f.valid, markSize * 1.25, markColor, -1,
                                  1, true, nullptr, true);
    partWindow->setFontSizeFactor(factor);
}

void RInterruptedMap::drawStations(int index, RMapWindow* mapWindow, RCollection* collection)
{
    RWindow* w = partWindow(index);
    if (!w || !mapWindow || !collection)
        return;
    const RCollectionInventory* inventory = collection->collectionInventory();
    const int n = mapWindow->validStations.size();
    if (!inventory || !inventory->isLoaded() || n == 0)
        return;
    std::vector<double> lon(static_cast<size_t>(n));
    std::vector<double> lat(static_cast<size_t>(n));
    std::vector<int> cruise(static_cast<size_t>(n));
    const int* ids = mapWindow->validStations.stationIds.constData();
    // The part's map is passed so that the longitudes fit its domain: on the lobe from 100 to 295
    // a station at -150 has to come as 210.
    inventory->longitudes(lon.data(), n, ids, w->geographicMap());
    inventory->latitudes(lat.data(), n, ids);
    inventory->cruiseIDs(cruise.data(), n, ids);
    SymbolType type;
    int color;
    double size, smallSize;
    mapWindow->symbolProperties(type, color, size, smallSize);
    w->drawMapStations(pagePainter.get(), postscript.get(), n, lon.data(), lat.data(), cruise.data(), type,
                       size * 0.75, color, lwVeryThin, lsSolid);
}

void RInterruptedMap::drawGrid(int index, double lonStep, double latStep, double color, LineWidth width)
{
    RWindow* w = partWindow(index);
    // A step of zero would keep the loops below from ending; the negated tests refuse NaN too.
    if (!w || !w->geographicMap() || !(lonStep > 0) || !(latStep > 0))
        return;
    if (isCap(partID(index)))
        lonStep = std::max(lonStep, capMinLonStep);
    double west, east, south, north;
    w->geographicMap()->domain(west, east, south, north);
    QPainter* painter = pagePainter.get();
    RPostscript* ps = postscript.get();
    // Starting at -360 puts the meridians on round values and covers the conventions of the
    // different parts, which run from -155 to 295. With a step of 20 the lobe from 43 to 100 gets
    // 60, 80 and 100.
    for (double lon = -360; lon <= 360; lon += lonStep)
        if (lon >= west && lon <= east)
            w->drawMeridian(painter, ps, lon, gridPointCount, color, width, lsSolid);
    // A part lies on one side of the equator, so counting from 0 in one direction is enough: the
    // north cap from 67 gets 70, 80 and 90 with a step of 10.
    const double step = south >= 0 ? latStep : -latStep;
    for (double lat = 0; std::fabs(lat) <= 90; lat += step)
        if (lat >= south && lat <= north)
            w->drawParallel(painter, ps, lat, gridPointCount, color, width, lsSolid);
}

void RInterruptedMap::drawFrame(int index, double color, LineWidth width)
{
    RWindow* w = partWindow(index);
    if (!w || !w->geographicMap())
        return;
    QPainter* painter = pagePainter.get();
    RPostscript* ps = postscript.get();
    // The frame runs along the clip outline, which would otherwise cut off the outer half of the
    // line.
    RClipSwitcher unclipped(w, painter, false, nullptr);
    double west, east, south, north;
    w->geographicMap()->domain(west, east, south, north);
    switch (partID(index)) {
    // A cap goes all the way round and has no side edges; its rim is the parallel farthest from
    // the pole.
    case NorthCap:
        w->drawParallel(painter, ps, south, gridPointCount, color, width, lsSolid);
        break;
    case SouthCap:
        w->drawParallel(painter, ps, north, gridPointCount, color, width, lsSolid);
        break;
    default:
        w->drawMeridian(painter, ps, west, gridPointCount, color, width, lsSolid);
        w->drawMeridian(painter, ps, east, gridPointCount, color, width, lsSolid);
        if (partID(index) == NorthAtlanticLobe) {
            // No southern lobe lies below this stretch of the equator.
            double x1 = -100, y1 = 0, x2 = -75, y2 = 0;
            // drawLine takes projected coordinates, and project() changes its arguments in place.
            // Two points are enough, as the equator is a straight line in the Mollweide
            // projection.
            w->geographicMap()->project(x1, y1);
            w->geographicMap()->project(x2, y2);
            w->drawLine(painter, ps, x1, y1, x2, y2, color, width, lsSolid);
        }
        break;
    }
}

// On a map of values on a depth or pressure surface, fills the area of the bathymetry layer that
// fits the surface value. The map given serves to find the layer file; the drawing goes to the
// part's own window.
void RInterruptedMap::drawBathyOverlay(int index, RIsoVariable* isoVariable, RGeographicMap* map,
                                       RCollection* collection, double color)
{
    RWindow* w = partWindow(index);
    if (!w || !isoVariable || !map || !collection)
        return;
    const double value = isoVariable->surfaceValue();
    if (value == 0 || value == QEL::missDOUBLE || value == QEL::largeDOUBLE)
        return;
    const int surface = isoVariable->surfaceVarId();
    // Surfaces of other variables have no fixed depth. A pressure is used as a depth in metres
    // without conversion.
    if (!collection->isDepthVariable(surface) && !collection->isPressureVariable(surface))
        return;
    const QString layer = map->findClosestBathyLayer(value, QEL::largeDOUBLE);
    if (layer.isEmpty())
        return;
    QPainter* painter = pagePainter.get();
    RPostscript* ps = postscript.get();
    // Fill without an outline, so the area does not grow by the width of a pen.
    w->setBrush(painter, ps, color, true);
    w->setPen(painter, ps, color, lwNone, lsSolid);
    w->drawCdt(painter, ps, layer, true);
}

void RInterruptedMap::inheritGObjects(RWindow* target, RWindow* source)
{
    if (!target || !source)
        return;
    // Clears what an earlier draw has left; otherwise a second draw would show the objects twice.
    target->deleteGObjects(-1);
    for (RGObject* object : source->gObjList) {
        // Objects in the list that belong to another window are passed over.
        if (object->window != source)
            continue;
        if (RGObject* clone = object->createClone(target)) {
            // The clones are clipped, since an object of the source window may extend over several
            // parts and is drawn once in each of them.
            clone->clipping = true;
            target->gObjList.append(clone);
        }
    }
}

// Opens the part's PostScript object and sets its coordinate system. psEndPart has to follow with
// the same index, as the names of both are built from it.
void RInterruptedMap::psBeginPart(int index)
{
    RWindow* w = partWindow(index);
    if (!postscript || !w)
        return;
    postscript->objectBegin(QStringLiteral("InterruptedMap_Part%1").arg(index), true);
    postscript->writeC("/frame? false def\n");
    w->psSetUsrSys(postscript.get(), true);
}

void RInterruptedMap::psEndPart(int index)
{
    if (!postscript || !partWindow(index))
        return;
    postscript->objectEnd(QStringLiteral("InterruptedMap_Part%1").arg(index), true);
}

void RInterruptedMap::drawTitle(const QString& text, double size, double color)
{
    // 20.25 is the middle of the colour bar, 14.25 + 12 / 2, and 3.5 leaves the text above the
    // bar.
    drawString(text, 20.25, 3.5, 0, size, RTextAlign(RTextAlign::CenterBottom), color, -1, -1, lwNone, lsSolid);
}

void RInterruptedMap::drawCopyright(const QString& text, double size, double color)
{
    // 2.3 is the middle height of the colour bar, 2 + 0.6 / 2, so the credit line stands level
    // with it on the left.
    drawString(QStringLiteral("%1 %2").arg(QChar(0xA9)).arg(text), 3.5, 2.3, 0, size,
               RTextAlign(RTextAlign::CenterCenter), color, -1, -1, lwNone, lsSolid);
}

void RInterruptedMap::drawStamp(const QString& text, double size, double color)
{
    if (parts.empty())
        return;
    RWindow* w = parts.front().window.get();
    w->drawStamp(pagePainter.get(), nullptr, text, size * fontFactor, color);
    if (postscript) {
        w->psSetUsrSys(postscript.get(), true);
        w->drawStamp(nullptr, postscript.get(), text, size, color);
    }
}

void RInterruptedMap::drawString(const QString& text, double x, double y, double angle, double size,
                                 RTextAlign alignment, double color, double fillColor, double frameColor,
                                 LineWidth frameWidth, LineStyle frameStyle)
{
    if (parts.empty())
        return;
    RWindow* w = parts.front().window.get();
    // The position is given in page centimetres, but the window draws in projected coordinates.
    // The first part merely serves as the frame of reference; the text may stand anywhere on the
    // page.
    const double px = w->projectedFromPageX(x);
    const double py = w->projectedFromPageY(y);
    w->drawString(pagePainter.get(), nullptr, text, px, py, angle, size * fontFactor, alignment, color, fillColor,
                  frameColor, frameWidth, frameStyle);
    if (postscript) {
        w->psSetUsrSys(postscript.get(), true);
        w->drawString(nullptr, postscript.get(), text, px, py, angle, size, alignment, color, fillColor, frameColor,
                      frameWidth, frameStyle);
    }
}

bool RInterruptedMap::writeImage(const QRect& rect)
{
    // With an open PostScript file the output is that file, which finish() completes; writing the
    // pixmap would hit the same name.
    if (!pagePixmap || postscript)
        return false;
    const QString description = QStringLiteral("Created by %1 on %2")
                                    .arg(creator, QLocale::c().toString(QDate::currentDate(),
                                                                        QStringLiteral("d. MMM yyyy")));
    // The painter still holds the page; what it drew is in the pixmap already.
    const QRect cut = rect.isValid() ? rect.intersected(pagePixmap->rect()) : pagePixmap->rect();
    QImage image = pagePixmap->copy(cut).toImage();
    // Needs the scale set by draw(); without it the image is passed on with its full colours.
    if (suffix == QLatin1String("gif") && colorScale)
        image = image.convertToFormat(QImage::Format_Indexed8, colorScale->colorTable());
    // The leading :: selects the free function; the plain name would find this method.
    const bool ok = ::writeImage(image, outputName, suffix, description, &failure);
    written = ok;
    return ok;
}

// The first call closes the PostScript file and keeps the result; later calls return it. For an
// image file the result is the one writeImage has stored.
bool RInterruptedMap::finish()
{
    if (finished)
        return written;
    finished = true;
    if (postscript) {
        written = postscript->close() == QEL::NoErr;
        // The reason has to be read before the object is released.
        failure = postscript->failureReason();
        postscript.reset();
    } else if (epsFailed) {
        written = false;
    }
    return written;
}
