/*
 * Draws the station map of a view and keeps the set of valid stations that belongs to it. setToDo
 * marks update steps as pending. With SelectStations pending, drawMap has selectStations filter
 * the collection and collect projected marks, which drawSelectedStations then uses up; otherwise
 * quickStationRedraw draws the known set again. Sections, picked stations and mouse selection all
 * work on that set, so it must be rebuilt before they are used. Access to the view goes through
 * small helpers at the end that accept a missing view.
 */
#include "maps/RMapWindow.h"

#include "util/host/RMainWindowServices.h"
#include "collection/QELCruiseInfo.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "derived/RIsoVariable.h"
#include "dialogs/selection/DlgMultiStatSelect.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RDrawingSurface.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindowRedirector.h"
#include "gobjects/RColorBar.h"
#include "gobjects/RGazetteer.h"
#include "maps/RGeographicMap.h"
#include "util/Formatting.h"
#include "util/RProgress.h"
#include "views/RView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <vector>

// Index into the colour scale for the mark of the current station, shared by all map windows.
int RMapWindow::hlColorM = 12;

namespace {

// The key under which the main window remembers that the message was shown.
const QString msgNoValidStationKey = QStringLiteral("MsgNoValidStation");

} // namespace

// A map without a collection: drawStations finds no inventory and returns, so only the layers, the
// frame and the other map parts are drawn.
RMapWindow::RMapWindow(RWindow* parent, QObject* owner)
    : QObject(owner), RWindow(parent), RGObject(this, otMapWindow, false, false, false), validStations(0),
      pickedStations(this)
{
    init(nullptr);
}

// The parent window is found by a static helper, because the base class is constructed before the
// view member is set.
RMapWindow::RMapWindow(RView* view, RCollection* collection, RProgress* progress, RGeographicMap* map,
                       double xLength, double xOffset, double yLength, double yOffset, QPaintDevice* device)
    : QObject(nullptr), RWindow(canvasWindowOf(view), map, xLength, xOffset, yLength, yOffset, device),
      RGObject(this, otMapWindow, false, false, false), view(view), progress(progress), pickedStations(this)
{
    init(collection);
}

RMapWindow::RMapWindow(RView* view, RCollection* collection, RProgress* progress, RGeographicMap* map,
                       double xLength, double xOffset, double yLength, double yOffset, QPainter* painter)
    : QObject(nullptr), RWindow(canvasWindowOf(view), map, xLength, xOffset, yLength, yOffset, painter),
      RGObject(this, otMapWindow, false, false, false), view(view), progress(progress), pickedStations(this)
{
    init(collection);
}

RMapWindow::~RMapWindow()
{
    clearStatistics();
}

void RMapWindow::init(RCollection* coll)
{
    collection = coll;
    seriesName = QStringLiteral("(automatic)");
    backgroundColor = dfltBackgroundColor;
    axisColor = dfltAxisColor;
    createLabels = dfltCreateAxesLabels;
    drawGrid = dfltDrawAxesGrid;
    symbolType = static_cast<SymbolType>(dfltSymbolType);
    symbolColor = dfltSymbolColor;
    symbolSize = dfltSymbolSize;
    smallSymbolSize = dfltSymbolSizeSmall;
    annotationStyle = static_cast<AnnotationStyle>(dfltAnnotationStyle);
    annotationFontSize = dfltFontSize;
    // A set bit means that the step is still due. Both start set, so the first drawing selects the
    // stations.
    pendingSteps = QBitArray(2, true);
    validStations.clear();
    validStations.mapWindow = this;
    pickedStations.mapWindow = this;
    pickedStations.stationIds.clear();
    pickedStations.clear();
    section.mapWindow = this;
    // The section reads this window's own set through a pointer, so it sees each new selection
    // without being told.
    section.validStations = &validStations;
}

// ---- Update steps

void RMapWindow::setToDo(MapAction action)
{
    if (action < 0 || action >= pendingSteps.size())
        return;
    // Later steps build on earlier ones, so they become due as well: step 0 marks 0 and 1, step 1
    // marks only itself.
    for (int i = action; i < pendingSteps.size(); ++i)
        pendingSteps.setBit(i);
    // The stations on the screen no longer match the settings, so the map is taken down until the
    // next drawing.
    if (action == SelectStations)
        erase();
}

void RMapWindow::setDone(MapAction action)
{
    if (action < 0 || action >= pendingSteps.size())
        return;
    // Only this step is cleared; a later one stays pending until it is done itself.
    pendingSteps.clearBit(action);
}

bool RMapWindow::isToDo(MapAction action) const
{
    return action >= 0 && action < pendingSteps.size() && pendingSteps.testBit(action);
}

// ---- Graphics-object side

void RMapWindow::capture(QPixmap* pixmap, RWindow*)
{
    // The map is drawn only when no captured piece exists. The band and the picked stations are
    // left out of the image, since paintMW draws them over it each time.
    if (pieces.isEmpty() && pixmap) {
        QPainter* painter = initCapture(pixmap);
        drawMap(painter, nullptr);
        // The painter must be gone before the pixmap is read. The bounding rectangle used next was
        // set by drawMap.
        delete painter;
        capturePolygon(pixmap, QPolygon(RGObject::boundingRect, true), 2, true, true);
    }
    implementSection();
}

RGObject* RMapWindow::createClone(RWindow*)
{
    return nullptr;
}

RGObject* RMapWindow::createCopy(RWindow*)
{
    return nullptr;
}

QEL::Status RMapWindow::draw(QPainter* painter, RPostscript* ps, RWindow*)
{
    if (ps) {
        ps->objectBegin("MapWindow", false);
        psSetWindow(ps);
    }
    deleteGObjects(-2);
    drawMap(painter, ps);
    // The section chooses from the valid stations, so it comes after drawMap has renewed them and
    // before its band is drawn.
    implementSection();
    drawExtras(painter, ps);
    // PostScript and image output leave the flag alone: it tells only about the screen.
    if (onScreen(painter))
        drawn = true;
    if (ps)
        ps->objectEnd("MapWindow", false);
    return QEL::NoErr;
}

void RMapWindow::erase()
{
    eraseGObjects();
    eraseGazetteer();
    RGObject::erase();
    drawn = false;
}

void RMapWindow::save(FILE*, RWindow*) { }

bool RMapWindow::translate(int, int, RWindow*)
{
    return false;
}

// ---- Drawing

bool RMapWindow::onScreen(QPainter* painter) const
{
    // The painter alone does not decide, since an image is also drawn with one; offScreen marks
    // that case.
    return painter && !offScreen;
}

void RMapWindow::drawMap(QPainter* painter, RPostscript* ps)
{
    // An image of the map covers what the screen's map covers.
    if (painter) {
        const int margin = int(0.25 * xPixelsPerCm);
        RWindow::boundingRect = plotRect.adjusted(-margin, -margin, margin, margin);
    }
    // On the screen paintMW puts the graphics objects behind and before the stored map. Output
    // without that step has to draw them here, the rear ones now and the front ones at the end.
    if (ps || offScreen)
        drawGObjects(painter, ps, false);
    {
        // The clipping lasts to the end of this block.
        RClipSwitcher clipSwitch(this, painter, true, nullptr);
        // A negative colour means no background.
        if (backgroundColor >= 0)
            drawBackground(painter, ps, backgroundColor);
        drawMapLayers(painter, ps, true);
        // This must be asked before drawStations, which clears the step once the stations are
        // chosen.
        if (isToDo(SelectStations)) {
            // The band's stations are chosen again from the new valid stations.
            section.unImplement();
            requestAllDataWindows();
            if (RDrawingSurface* c = canvas())
                c->autoScroll(this);
        }
        drawStations(painter, ps);
        drawMapFrame(painter, ps, axisColor, lwThinMedium, drawGrid, createLabels, -1);
        drawStamp(painter, ps, QCoreApplication::applicationName(), -1, 0);
        if (colorBarAlignment() != 0) {
            RColorBar bar(this, 1, false);
            bar.draw(painter, ps, geographicMap(), true, defaultFontSize(), 0);
        }
        autoCreateLegend();
        if (ps || offScreen)
            drawGObjects(painter, ps, true);
        // Handed to the graphics-object side, where capture cuts the image by it and paintMW takes
        // it back.
        RGObject::boundingRect = RWindow::boundingRect;
    }
}

void RMapWindow::implementSection()
{
    // Runs once for each definition; drawMap resets the flag through unImplement when the stations
    // are chosen anew.
    if (section.defined && !section.implemented)
        section.implement();
}

void RMapWindow::drawExtras(QPainter* painter, RPostscript* ps)
{
    RClipSwitcher clipSwitch(this, painter, true, nullptr);
    if (section.hasBand())
        section.drawPolygon(painter, ps);
    if (pickedStations.count() > 0)
        pickedStations.drawStations(painter, ps);
}

void RMapWindow::paintMW(QPainter* painter, QPixmap* pixmap)
{
    // The two base classes each hold a rectangle of this name; the painting below works with the
    // one the last drawing left.
    RWindow::boundingRect = RGObject::boundingRect;
    paintGObjects(painter, false, pixmap, this);
    // The stored map covers the rear objects and is covered by the band, the picked stations and
    // then the front objects.
    for (const RPixmap& piece : qAsConst(pieces))
        piece.paint(painter);
    drawExtras(painter, nullptr);
    paintGObjects(painter, true, pixmap, this);
}

QPixmap RMapWindow::viewportPixMap() const
{
    if (pieces.isEmpty())
        return QPixmap();
    const RPixmap& first = pieces.first();
    // The stored image includes a margin round the plot. With the plot starting at 110 and the
    // image at 100, copying starts at 10; an image that starts further right is copied from 0.
    const int x = std::max(0, plotRect.left() - first.x);
    const int y = std::max(0, plotRect.top() - first.y);
    return first.pixmap.copy(x, y, plotRect.width(), plotRect.height());
}

void RMapWindow::showProgressively(QPainter* painter, bool eraseCanvas)
{
    if (!onScreen(painter))
        return;
    RDrawingSurface* c = canvas();
    // Only a painter on a pixmap lets the half-finished map be captured. With another device the
    // pieces already held are shown.
    auto* pixmap = dynamic_cast<QPixmap*>(painter->device());
    if (eraseCanvas && c)
        c->erase();
    if (pixmap)
        captureRect(pixmap, RWindow::boundingRect, 0, false, true);
    if (!c)
        return;
    QPainter* canvasPainter = c->painter();
    for (const RPixmap& piece : qAsConst(pieces))
        piece.paint(canvasPainter);
    // An erased canvas must be refreshed as a whole; otherwise the plot area is enough.
    c->refresh(eraseCanvas ? c->widget()->rect() : plotRect);
}

// Draws one run of marks in a single colour and sets n to 0, so the caller must keep the run's
// length elsewhere if it needs it afterwards.
void RMapWindow::flushStations(QPainter* painter, RPostscript* ps, double* x, double* y, int& n, int cruise)
{
    if (n == 0)
        return;
    int color = symbolColor;
    // Colour -2 means one colour per cruise, repeating after 16. The double modulo keeps the index
    // in 0..15 for negative numbers: -3 gives 13 and 35 gives 3. Any other negative colour becomes
    // 0.
    if (symbolColor == -2)
        color = stdColor[((cruise % 16) + 16) % 16];
    else if (symbolColor < 0)
        color = 0;
    drawSymbols(painter, ps, x, y, n, symbolType, symbolSize, color, lwVeryThin, lsSolid, color);
    n = 0;
}

void RMapWindow::drawStations(QPainter* painter, RPostscript* ps)
{
    RAaSwitcher antialiasing(painter, false);
    const RCollectionInventory* inventory = collection ? collection->collectionInventory() : nullptr;
    // Without a loaded inventory the step stays pending, so the stations are chosen at a later
    // drawing.
    if (!inventory || !inventory->isLoaded() || !geographicMap())
        return;
    if (isToDo(SelectStations)) {
        // The map without stations is shown while they are chosen.
        showProgressively(painter, true);
        selectStations();
        drawSelectedStations(painter, ps);
    } else {
        quickStationRedraw(painter, ps);
    }
}

// Renews the valid set in one pass over the collection. It only collects the marks; drawing them
// is left to drawSelectedStations, which must follow while marks and set still match.
void RMapWindow::selectStations()
{
    RCollectionInventory* inventory = collection ? collection->collectionInventory() : nullptr;
    RGeographicMap* map = geographicMap();
    if (!inventory || !inventory->isLoaded() || !map)
        return;
    const int n = collection->stationCount();
    // A tenth of the stations, held between 1000 and 99000: 5000 stations give 1000, 300000 give
    // 30000 and 2000000 give 99000.
    const int b = std::min(99000, std::max(1000, n / 10));

    emit infoMsg(QString::number(n));
    // Statistics, derived values and data windows rest on the old set and are dropped or asked for
    // again before it changes.
    clearStatistics();
    clearIsoValues();
    requestAllDataWindows();

    RStationFilter* filter = stationFilter();
    bool relaxed = true;
    bool inverting = false;
    if (filter) {
        filter->enableChecks();
        // The cruises are judged first, because the flags read below come from this call. A
        // relaxed filter then needs no test of single stations.
        inventory->setCruiseValidity(filter, false, true);
        relaxed = filter->isRelaxed();
        inverting = filter->isInverting;
        filter->stationDomain.clear();
    } else {
        // The cast tells the compiler which overload the null pointer is meant for.
        inventory->setCruiseValidity(static_cast<RStationFilter*>(nullptr), false, true);
    }
    // One validity byte per cruise.
    const auto* cruiseValid = reinterpret_cast<const unsigned char*>(inventory->cruiseValidFlagData());
    const int32_t* cruises = inventory->cruiseIdData();
    const int32_t* days = inventory->gregorianDayData();
    const int16_t* times = inventory->dayTimeData();
    const std::vector<AvailabilityRow>& availability = inventory->availabilityData();

    // Read before the set is cleared, so that the current station can be kept if it is still
    // valid.
    int currentId = -1;
    int currentSample = -1;
    rememberCurrent(currentId, currentSample);
    validStations.clear();
    validStations.reserve(n);
    selectedMarks = SelectedMarks();
    selectedMarks.x.reserve(static_cast<size_t>(n));
    selectedMarks.y.reserve(static_cast<size_t>(n));
    std::vector<int>& runEnds = selectedMarks.runEnds;
    std::vector<bool>& batchEnds = selectedMarks.batchEnds;

    int level = 0;
    // Progress is shown only for more than two batches: 2000 stations in batches of 1000 show
    // none, 5000 show five steps.
    if (n > 2 * b && progress)
        level = progress->pushLevel(RProgress::DrawingStationMap, n / b, 1);

    // Positions are read a batch at a time, in the map's longitude convention. The runs end where
    // a batch ends and, coloured by cruise, where the cruise changes.
    std::vector<int> batchIds(static_cast<size_t>(b));
    std::vector<double> batchLon(static_cast<size_t>(b));
    std::vector<double> batchLat(static_cast<size_t>(b));
    int runStart = 0;
    int lastCruise = 0;
    for (int j = 0; j < n; ++j) {
        const int c = cruises ? cruises[j] : 0;
        const int chosen = validStations.stationIds.size();
        // Each batch closes the run before it. At j = 0 this records an empty run whose batch mark
        // makes the map appear once before the first stations.
        if (j % b == 0) {
            runEnds.push_back(chosen);
            batchEnds.push_back(true);
            runStart = chosen;
            // A true result stops the choice; the stations found so far remain the valid set.
            if (level > 0 && progress->increment(false))
                break;
            // The last batch may be shorter, so only its real length is read.
            const int count = std::min(b, n - j);
            for (int k = 0; k < count; ++k)
                batchIds[static_cast<size_t>(k)] = j + k;
            inventory->longitudes(batchLon.data(), count, batchIds.data(), map);
            // The cruise is compared with that of the last accepted station. Accepted cruises 3,
            // 3, 5 thus close a run after two marks, and the test on runStart prevents empty runs.
            inventory->latitudes(batchLat.data(), count, batchIds.data());
        } else if (symbolColor == -2 && chosen > runStart && c != lastCruise) {
            runEnds.push_back(chosen);
            batchEnds.push_back(false);
            runStart = chosen;
        }
        double lon = batchLon[static_cast<size_t>(j % b)];
        double lat = batchLat[static_cast<size_t>(j % b)];
        // A station without a position cannot be drawn or tested against the domain, not even with
        // an inverted filter.
        if (lon == QEL::missDOUBLE || lat == QEL::missDOUBLE)
            continue;
        // A negative cruise number has no flag and counts as valid.
        const bool cruiseOk = !cruiseValid || c < 0 || cruiseValid[c];
        bool valid = cruiseOk;
        // relaxed turns false only when a filter exists, so the pointer is not null here. The
        // cruise flag passed on is 1, since only stations of valid cruises get this far.
        if (cruiseOk && !relaxed) {
            const unsigned char flag = 1;
            valid = filter->isValid(j, lon, lat, days ? days[j] : QEL::missINT32, times ? times[j] : QEL::missINT16,
                                    &availability, &flag);
        }
        // A normal filter skips the invalid stations, an inverted one the valid, so the latter
        // also keeps stations of invalid cruises. The domain holds in both cases.
        if (valid == inverting || !map->isInsideDomain(lon, lat, 0.0, 0.0))
            continue;
        // Projected in place, hence only after the filter and the domain have seen degrees. The
        // map coordinates serve the drawing, the pixels the search by mouse.
        map->project(lon, lat);
        selectedMarks.x.push_back(lon);
        selectedMarks.y.push_back(lat);
        lastCruise = c;
        validStations.px.append(static_cast<qint16>(pixelX(lon)));
        validStations.py.append(static_cast<qint16>(pixelY(lat)));
        // px, py and stationIds grow together: one index names the same station in all three, and
        // in the marks.
        validStations.stationIds.append(j);
    }
    // Closes the last run. It needs no batch mark, because the drawing shows the finished map at
    // its end.
    runEnds.push_back(validStations.stationIds.size());
    batchEnds.push_back(false);
    if (level > 0)
        progress->deleteLevel(level);

    if (RStation* station = collection->station())
        station->clear();
    // Room was reserved for every station of the collection; what the valid ones do not need is
    // given back.
    validStations.squeeze();

    // The current station and its sample are kept while the station is valid. Otherwise the first
    // valid station takes over, with no sample chosen.
    if (currentId >= 0 && validStations.stationIds.contains(currentId))
        makeCurrent(currentId, currentSample);
    else
        makeCurrent(validStations.stationId(0), -1);
    // An empty collection is no reason for a message; only a filter or domain that leaves nothing
    // is.
    if (n > 0 && validStations.size() == 0)
        showNoValidStationMessage();
    // The picked stations are checked against the set just built, so this cannot come earlier.
    pickedStations.validateSet();
    if (RMainWindowServices* window = mainWindow())
        window->updateStatusBarModePane(view);
    setDone(SelectStations);
}

void RMapWindow::drawSelectedStations(QPainter* painter, RPostscript* ps)
{
    SelectedMarks marks;
    // The swap leaves the member empty, so the marks are drawn once and their memory is freed on
    // return.
    std::swap(marks, selectedMarks);
    const int count = static_cast<int>(marks.x.size());
    // The runs index the station ids as well; with a different count they would name the wrong
    // stations.
    if (count != validStations.size())
        return;
    if (painter || ps) {
        const int32_t* cruises = collection->collectionInventory()->cruiseIdData();
        const int* ids = validStations.stationIds.constData();
        int start = 0;
        // Run ends 0, 1000, 1400 stand for an empty run, marks 0 to 999 and marks 1000 to 1399.
        for (size_t r = 0; r < marks.runEnds.size(); ++r) {
            const int end = marks.runEnds[r];
            int length = end - start;
            // The last station speaks for the whole run, which holds a single cruise when cruises
            // set the colour. length is zeroed by the call, so the next start comes from end.
            if (length > 0)
                flushStations(painter, ps, marks.x.data() + start, marks.y.data() + start, length,
                              cruises ? cruises[ids[end - 1]] : 0);
            start = end;
            if (marks.batchEnds[r])
                showProgressively(painter, false);
        }
    }
    // The coastlines are drawn again over the marks, which would otherwise cover them.
    drawCoastlines(painter, ps, false, true);
    showProgressively(painter, false);
}

// Draws the known valid stations without asking the filter again, as after a change of symbols.
// Positions are read anew because the marks of the selection are gone by now.
void RMapWindow::quickStationRedraw(QPainter* painter, RPostscript* ps)
{
    const int n = validStations.size();
    if (n == 0)
        return;
    const RCollectionInventory* inventory = collection->collectionInventory();
    RGeographicMap* map = geographicMap();
    std::vector<double> lon(static_cast<size_t>(n));
    std::vector<double> lat(static_cast<size_t>(n));
    std::vector<int> cruise(static_cast<size_t>(n));
    const int* ids = validStations.stationIds.constData();
    inventory->longitudes(lon.data(), n, ids, map);
    inventory->latitudes(lat.data(), n, ids);
    inventory->cruiseIDs(cruise.data(), n, ids);
    drawMapStations(painter, ps, n, lon.data(), lat.data(), cruise.data(), symbolType, symbolSize, symbolColor,
                    lwVeryThin, lsSolid);
    drawCoastlines(painter, ps, false, true);
    showProgressively(painter, false);
}

void RMapWindow::showNoValidStationMessage()
{
    RMainWindowServices* window = mainWindow();
    // Batch runs are never halted by a message, and the main window may hold it back when it was
    // shown before.
    if (!window || window->isBatchMode() || !window->shouldShowDlg(msgNoValidStationKey, 1440))
        return;
    messageBox(window, QStringLiteral("No valid station found."),
               QStringLiteral("Relax the station filter settings using <b>View>Station Filter Settings</b> or \n "
                              "choose a larger map domain using options from the <b>map popup menu</b>."),
               QString(), RMainWindowServices::Information);
    window->rememberDlgShow(msgNoValidStationKey);
}

// ---- Highlighting

void RMapWindow::setHighlightColor(int color)
{
    // An index outside 0..31 is ignored and the former colour stays.
    if (color >= 0 && color <= 31)
        hlColorM = color;
}

void RMapWindow::highlightCurrent(QPainter* painter, QSize size)
{
    int id = -1;
    int sample = -1;
    rememberCurrent(id, sample);
    RGeographicMap* map = geographicMap();
    const RCollectionInventory* inventory = collection ? collection->collectionInventory() : nullptr;
    if (!painted || !painter || id < 0 || !map || !inventory)
        return;
    // The longitude is read in the map's convention; otherwise the mark could land a full turn
    // away.
    double x = inventory->longitude(id, map);
    double y = inventory->latitude(id);
    if (x == QEL::missDOUBLE || y == QEL::missDOUBLE)
        return;
    map->project(x, y);
    // The canvas window's colours come first; a map without a parent uses its own.
    const RColorScale& scale = RWindow::parent ? RWindow::parent->colorScale : colorScale;
    RWindowRedirector redirect(this, size.width(), size.height(), 1, false);
    drawMark(painter, x, y, scale.colors.at(static_cast<size_t>(hlColorM)), defaultPixelLineWidth());
}

void RMapWindow::highlightStation(int stationId)
{
    RDrawingSurface* c = canvas();
    if (!c)
        return;
    QPainter* painter = c->painter();
    RStation* station = collection ? collection->station() : nullptr;
    RGeographicMap* map = geographicMap();
    if (stationId < 0 || !station || !map || station->readMetaData(stationId) != QEL::NoErr) {
        // An invalid id, such as -1, or a station that cannot be read removes the highlight by
        // painting the stored map over it.
        for (const RPixmap& piece : qAsConst(pieces))
            piece.paint(painter);
        c->refresh(plotRect);
        return;
    }
    double x = station->metaLongitude(map, nullptr);
    double y = station->metaValue(static_cast<int>(QELVariable::LATITUDEID));
    map->project(x, y);
    // The highlight differs from a fixed symbol colour: 12 normally, 2 when the symbols are drawn
    // in 4 or 12.
    const int color = symbolColor == 4 || symbolColor == 12 ? 2 : 12;
    // Slightly larger than the station's own symbol, so it covers that symbol.
    drawSymbols(painter, nullptr, &x, &y, 1, symbolType, symbolSize + 0.75, color, lwVeryThin, lsSolid, color);
    c->refresh(plotRect);
}

void RMapWindow::highlightCruise(const QString& name, const QELCruiseInfo* cruise)
{
    // No cruise repaints the whole view, which removes an earlier highlight.
    if (!cruise) {
        repaintView();
        return;
    }
    RDrawingSurface* c = canvas();
    if (!c)
        return;
    QPainter* painter = c->painter();
    for (const RPixmap& piece : qAsConst(pieces))
        piece.paint(painter);
    if (name.isEmpty())
        return;
    RAaSwitcher antialiasing(painter, false);
    const int m = cruise->minStationID();
    const int M = cruise->maxStationID();
    RStation* station = collection ? collection->station() : nullptr;
    RGeographicMap* map = geographicMap();
    // A reversed range, or one spanning a million ids or more, is not highlighted.
    if (M - m >= 999999 || M - m < 0 || !station || !map)
        return;
    const int k = M - m + 1;
    // Long ranges are sampled so that fewer than 10000 stations are read: 9999 ids use step 1,
    // 25000 use step 3 and read 8334.
    const int step = k / 10000 + 1;
    std::vector<double> x;
    std::vector<double> y;
    x.reserve(static_cast<size_t>(std::min(k, 10000) + 1));
    y.reserve(x.capacity());
    for (int id = m; id <= M; id += step) {
        // The range of ids may include stations of other cruises, so the name decides.
        if (station->readMetaData(id) != QEL::NoErr || station->metaStringValue(QELVariable::CRUISEID) != name)
            continue;
        x.push_back(station->metaLongitude(map, nullptr));
        y.push_back(station->metaValue(static_cast<int>(QELVariable::LATITUDEID)));
    }
    const int n = static_cast<int>(x.size());
    map->project(n, x.data(), y.data());
    const int color = symbolColor == 4 || symbolColor == 12 ? 2 : 12;
    drawSymbols(painter, nullptr, x.data(), y.data(), n, symbolType, symbolSize, color, lwVeryThin, lsSolid, color);
    c->refresh(plotRect);
}

// ---- Selection

void RMapWindow::selectStation(const QPoint& pixel, bool all)
{
    // chosen is a position in the valid set, not a station id; it is turned into an id only at the
    // end.
    int chosen = -1;
    if (!all) {
        chosen = validStations.nearestID(pixel.x(), pixel.y());
    } else {
        QVector<int> candidates = validStations.nearestIDs(pixel.x(), pixel.y());
        const int n = candidates.size();
        // A single match is taken directly, up to 499 are offered in a list, and from 500 on the
        // user enters a number instead.
        if (n == 1) {
            chosen = candidates.first();
        } else if (n >= 2 && n < 500) {
            DlgMultiStatSelect dialog(dialogParent(), this, &candidates, &chosen);
            dialog.exec();
        } else if (n >= 500) {
            int ordinal = 1;
            getIntegerDlg(RMainWindowServices::installed(), QStringLiteral("%1 Matching Stations").arg(n),
                          QStringLiteral("Selection [1 - %1]").arg(n), 1, 1, n, 1, &ordinal);
            // The number entered counts from 1, the candidates from 0.
            if (ordinal >= 1 && ordinal <= n)
                chosen = candidates.at(ordinal - 1);
        }
    }
    // Catches the -1 of a click without a match or a dialog that chose nothing; the current
    // station then stays.
    if (chosen < 0 || chosen >= validStations.size())
        return;
    makeCurrent(validStations.stationIds.at(chosen), -1);
    setCurrentAlign(pixel);
}

// ---- Domain and series

bool RMapWindow::setDomain(double west, double east, double south, double north, bool movePole)
{
    // Applies the domain, then the pole, then the layer series, and returns true only if one of
    // them changed. Only then is the map erased and everything marked for an update.
    RGeographicMap* map = geographicMap();
    if (!map)
        return false;
    double poleLon0, poleLat0;
    // Taken before any move, so that a pole shifted and put back counts as unchanged.
    map->pole(poleLon0, poleLat0);
    // The pole goes to the middle longitude: 20 to 60 gives 40. Only the oblique orthographic map
    // also takes the middle latitude.
    if (movePole)
        map->setProjectionPole(map->mapType(), (west + east) / 2,
                               map->mapType() == RGeographicMap::OrthographicOblique ? (south + north) / 2 : 0.0);
    const bool domainChanged = map->setDomain(west, east, south, north);
    // An unchanged domain does not place the pole: a latitude off the domain goes to its middle,
    // as a changed domain would put it, so that a repeated request reports no change.
    double poleLon, poleLat;
    map->pole(poleLon, poleLat);
    double x0, x1, y0, y1;
    map->domain(x0, x1, y0, y1);
    // For a domain from 30 to 60 a pole at latitude 0 moves to 45. Asking again sets it to 0 above
    // and back to 45 here, which equals the starting value.
    if (poleLat < y0 || poleLat > y1)
        map->setProjectionPole(map->mapType(), poleLon, (y0 + y1) / 2);
    map->pole(poleLon, poleLat);
    const bool poleChanged = poleLon != poleLon0 || poleLat != poleLat0;
    if (domainChanged)
        eraseGazetteer();
    RMainWindowServices* window = mainWindow();
    // Comes after the domain is set, because the choice of a series depends on the area to be
    // covered.
    const bool seriesChanged
        = map->updateMapLayerSeries(seriesName, window ? window->mapLayerSeriesFamily() : nullptr, true);
    if (!poleChanged && !domainChanged && !seriesChanged)
        return false;
    // Set directly for all steps; erase follows by hand, as setToDo would have done it.
    pendingSteps.fill(true);
    erase();
    return true;
}

QELMapDomain RMapWindow::mapDomain() const
{
    RGeographicMap* map = geographicMap();
    return map ? map->mapDomain() : QELMapDomain();
}

QELMapDomain RMapWindow::validStatDomain() const
{
    QELMapDomain domain;
    const RCollectionInventory* inventory = collection ? collection->collectionInventory() : nullptr;
    // Without an inventory the domain is returned as constructed. The positions below use the
    // map's longitude convention, so the result can be compared with the map's domain.
    if (!inventory)
        return domain;
    const int n = validStations.size();
    std::vector<double> lon(static_cast<size_t>(n));
    std::vector<double> lat(static_cast<size_t>(n));
    inventory->longitudes(lon.data(), n, validStations.stationIds.constData(), geographicMap());
    inventory->latitudes(lat.data(), n, validStations.stationIds.constData());
    domain.append(n, lon.data(), lat.data());
    return domain;
}

bool RMapWindow::setSeriesName(const QString& name)
{
    QString cleaned = name;
    // Series are folders on disk, so path separators are removed from the name. The comparison
    // uses the cleaned name: "a/b" and "ab" count as the same. The map takes the series over at
    // the next setDomain.
    cleaned.remove(QLatin1Char('\\')).remove(QLatin1Char('/'));
    if (cleaned == seriesName)
        return false;
    seriesName = cleaned;
    return true;
}

int RMapWindow::decimalCount(RProjector::AxisID axis) const
{
    double west = 0;
    double east = 0;
    double south = 0;
    double north = 0;
    mapDomain().domain(west, east, south, north, false);
    // A map around the whole globe labels whole degrees.
    if (axis == RProjector::X)
        return east - west >= 360 ? 0 : defaultDecimalCount(east - west, 0.5, 2.5, 30, 400);
    if (axis == RProjector::Y)
        return defaultDecimalCount(north - south, 0.5, 2.5, 30, 400);
    return 0;
}

// ---- Properties

void RMapWindow::generalProperties(int& background) const
{
    background = backgroundColor;
}

void RMapWindow::setGeneralProperties(int background)
{
    // Like the other setters below, this only stores the value; marking steps and drawing again
    // are up to the caller.
    backgroundColor = background;
}

void RMapWindow::axisProperties(bool& labels, bool& grid, int& color) const
{
    labels = createLabels;
    grid = drawGrid;
    color = axisColor;
}

void RMapWindow::setAxisProperties(bool labels, bool grid, int color)
{
    createLabels = labels;
    drawGrid = grid;
    axisColor = color;
}

void RMapWindow::symbolProperties(SymbolType& type, int& color, double& size, double& smallSize) const
{
    type = symbolType;
    color = symbolColor;
    size = symbolSize;
    smallSize = smallSymbolSize;
}

void RMapWindow::setSymbolProperties(SymbolType type, int color, double size, double smallSize)
{
    symbolType = type;
    // With -2 the next selection also splits its runs by cruise.
    symbolColor = color;
    symbolSize = size;
    smallSymbolSize = smallSize;
}

void RMapWindow::annotationProperties(AnnotationStyle& style, double& fontSize) const
{
    style = annotationStyle;
    fontSize = annotationFontSize;
}

void RMapWindow::setAnnotationProperties(AnnotationStyle style, double fontSize)
{
    annotationStyle = style;
    annotationFontSize = fontSize;
}

bool RMapWindow::hasDefaultAxisProperties() const
{
    return createLabels && drawGrid && axisColor == 0;
}

bool RMapWindow::hasDefaultSymbolProperties() const
{
    // The sizes are compared exactly, which holds for values that init copied from the same
    // defaults.
    return symbolType == dfltSymbolType && symbolColor == dfltSymbolColor && symbolSize == dfltSymbolSize
           && smallSymbolSize == dfltSymbolSizeSmall;
}

bool RMapWindow::hasDefaultAnnotationProperties() const
{
    // Only the style counts; the font size is not compared.
    return annotationStyle == dfltAnnotationStyle;
}

// ---- View services

namespace {

// Passed with every load request to the data windows; it holds the missing value in place of a
// variable's id.
const RVarIdentifier everyVariable(QEL::missINT32, RVarIdentifier::DataVar);

} // namespace

// Static, since the constructors call it before this object's own members exist. No view gives no
// parent window.
RWindow* RMapWindow::canvasWindowOf(RView* view)
{
    return view ? view->window(-1, false) : nullptr;
}

RMainWindowServices* RMapWindow::mainWindow() const
{
    // The view's own main window goes before the installed one. Either may be missing, so callers
    // test for null.
    if (view && view->mainWindow)
        return view->mainWindow;
    return RMainWindowServices::installed();
}

RDrawingSurface* RMapWindow::canvas() const
{
    // Falls back to the main window's canvas, and gives null when there is none; drawing to the
    // screen is then skipped.
    if (view && view->canvas())
        return view->canvas();
    RMainWindowServices* window = mainWindow();
    return window ? window->canvas() : nullptr;
}

QWidget* RMapWindow::dialogParent() const
{
    RDrawingSurface* c = canvas();
    return c ? c->widget() : nullptr;
}

RStationFilter* RMapWindow::stationFilter() const
{
    return view ? view->stationFilter : nullptr;
}

void RMapWindow::requestAllDataWindows()
{
    if (view)
        view->dwRequest(RDataWindow::LoadData, RDataWindow::AnyScope, everyVariable);
}

void RMapWindow::requestStationWindows(bool eraseThem, bool reload)
{
    if (!view)
        return;
    // Erased before the reload is requested, so that the old contents do not stand beside the new.
    if (eraseThem)
        view->dwErase(RDataWindow::STATION);
    if (reload)
        view->dwRequest(RDataWindow::LoadData, RDataWindow::STATION, everyVariable);
}

int RMapWindow::stationWindowCount() const
{
    return view ? view->dataWinCount(RDataWindow::STATION) : 0;
}

void RMapWindow::rememberCurrent(int& stationId, int& sample) const
{
    // Without a view both are -1, which callers read as no current station.
    stationId = view ? view->currentStation : -1;
    sample = view ? view->currentSample : -1;
}

void RMapWindow::makeCurrent(int stationId, int sample)
{
    if (view)
        view->currentChanged(stationId, sample, false);
}

void RMapWindow::setCurrentAlign(const QPoint& pixel)
{
    if (view)
        view->setCurrentAlign(pixel);
}

void RMapWindow::clearIsoValues()
{
    if (view && view->isoVarSet)
        view->isoVarSet->clearValues(-1);
}

void RMapWindow::repaintView()
{
    if (view)
        view->paint(-1, false);
}

void RMapWindow::eraseGazetteer()
{
    if (view && view->gazetteer)
        view->gazetteer->erase();
}

void RMapWindow::paintGazetteer(QPainter* painter, QPixmap* pixmap)
{
    if (view && view->gazetteer && painter)
        view->gazetteer->paint(painter, pixmap, this);
}

bool RMapWindow::gazetteerPointer(const QPoint& pixel, QPainter* painter, QString& name)
{
    // Cleared before the tests, so the name is empty also when false is returned.
    name.clear();
    // The type is checked first because the cast below does not check it.
    if (!view || !view->gazetteer || view->gazetteer->objType != otGazetteer)
        return false;
    auto* gazetteer = static_cast<RGazetteer*>(view->gazetteer);
    // A pointer less than 5 pixels from the last query, counted along both axes together, is not
    // looked up again: 2 across and 2 down is skipped, 3 and 2 is not.
    if ((pixel - gazetteer->lastQuery).manhattanLength() < 5)
        return false;
    const int index = gazetteer->nearestItem(pixel);
    gazetteer->setCurrentItem(index, painter);
    // True with an empty name means that the query ran but found no item.
    if (const RGazetteerItem* item = gazetteer->itemAt(index))
        name = item->name;
    return true;
}
