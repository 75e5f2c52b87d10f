/*
 * Builds the frames of an animation by changing one criterion of the view at a time, repainting
 * the affected window and writing the cropped canvas to a GIF. The constructor fixes the frame
 * count and the end value, and getBounds turns a frame index into an interval that both save and
 * drawBar use, so picture and marker agree. For each frame save sets the station filter, sample
 * filter or isosurface value, repaints, has prepareDw bring a data window up to date and draws the
 * bar. Filters, surface values and colour limits are recorded before the loop and put back after
 * it, also when the loop ends early.
 */
#include "datawindows/RAnimation.h"

#include "util/host/RMainWindowServices.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RDivaManager.h"
#include "derived/RIsoVariable.h"
#include "drawing/RDrawingSurface.h"
#include "maps/RMapWindow.h"
#include "science/RHistogram.h"
#include "util/Calendar.h"
#include "util/NumericRanges.h"
#include "util/RProgress.h"
#include "views/RView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImageWriter>
#include <QLocale>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// "January 05": the long English month name and the two-digit day of a day of the year.
QString dayOfYearText(double dayOfYear)
{
    // The fraction of the day is cut off, so 32.9 still names day 32. The month name comes from
    // the C locale and stays English whatever language the system uses.
    int month = 1;
    int day = 1;
    gregorianDateInYear(RStationFilter::refYear, static_cast<int>(dayOfYear), month, day);
    return QStringLiteral("%1 %2").arg(QLocale::c().monthName(month, QLocale::LongFormat)).arg(day, 2, 10,
                                                                                              QLatin1Char('0'));
}

QString isoDateText(double gregorianDayNumber)
{
    // Rounding down rather than towards zero keeps a time within its own day for negative day
    // numbers too: -0.25 belongs to day -1, not to day 0.
    int year, month, day;
    gregorianDate(static_cast<int>(std::floor(gregorianDayNumber)), year, month, day);
    return dateString(QEL::IsoDate, year, month, day);
}

int yearOf(double gregorianDayNumber)
{
    int year, month, day;
    gregorianDate(static_cast<int>(std::floor(gregorianDayNumber)), year, month, day);
    return year;
}

// The station filter's time criteria as stored, so that they come back exactly.
struct TimeCriteria
{
    // Copies the raw start and end numbers, which restore hands back through the filter's setters
    // by day number, without a detour over calendar dates.
    explicit TimeCriteria(const RStationFilter& f)
        : period{f.periodStart, f.periodEnd}, season{f.seasonStart, f.seasonEnd}, dayTime{f.dayTimeStart, f.dayTimeEnd}
    {
    }
    void restore(RStationFilter& f) const
    {
        f.setPeriodByGregorianDays(period[0], period[1]);
        f.setSeasonByGregorianDays(season[0], season[1]);
        f.setDayTimeByFractionalDays(dayTime[0], dayTime[1]);
    }
    double period[2];
    double season[2];
    double dayTime[2];
};

} // namespace

QString RAnimation::subTypeName(AnimSubType subType)
{
    switch (subType) {
    case ZeroWidth:
        return QStringLiteral("Zero Width");
    case FixedWidth:
        return QStringLiteral("Fixed Width");
    case FixedStart:
        return QStringLiteral("Fixed Start");
    case FixedEnd:
        return QStringLiteral("Fixed End");
    }
    return QString();
}

RAnimation::RAnimation(AnimType type, AnimSubType subType, RView* view, RDrawingSurface* canvas,
                       RCollection* collection, const QString& label, int windowIndex, int variableId, int barAxisType,
                       const RDateTime& reference, int frameCount, double start, double step, double width,
                       int decimals, bool adjustRange, bool adjustColors)
    : view(view)
    , canvas(canvas)
    , collection(collection)
    , windowIndex(windowIndex)
    , variableId(variableId)
    , animType(type)
    , animSubType(type == IsoSurface ? ZeroWidth : subType)
    , barAxisType(barAxisType)
    , reference(reference)
    , nFrames(frameCount)
    , startValue(start)
    , stepValue(step)
    , widthValue(width)
    , decimals(decimals)
    , label(label)
    , adjustRange(adjustRange)
    , adjustColors(adjustColors)
{
    // Needs the window index and canvas from the initialiser list; it also sets the font size that
    // drawBar uses later.
    setup();
    // With the width equal to the step, the end value below also closes the last FixedStart
    // interval and makes the last FixedEnd interval begin at the start value.
    if (animSubType != FixedWidth)
        widthValue = stepValue;
    // The time of year runs from the start to the year's end, whatever count was asked for.
    if (animType == TimeOfYear && stepValue > 0)
        nFrames = static_cast<int>((366 - startValue) / stepValue + 1);
    // With start 10, step 2 and 5 frames of zero width this gives 20, one step past the last value
    // 18; drawBar takes that step off again.
    endValue = (nFrames - 1) * stepValue + startValue + widthValue;
}

RWindow* RAnimation::animatedWindow() const
{
    if (!view)
        return nullptr;
    // Index 0 is the station map, so data windows count from 1 and lie one place lower in the
    // view's list.
    if (windowIndex == 0)
        return view->mapWin;
    return animatedDataWindow();
}

RDataWindow* RAnimation::animatedDataWindow() const
{
    if (!view || windowIndex < 1 || windowIndex > view->dataWins.size())
        return nullptr;
    return view->dataWins.at(windowIndex - 1);
}

void RAnimation::setup()
{
    // Both rectangles are emptied first, so that without a window or canvas they stay empty and
    // drawBar returns at once.
    frame = QRect();
    bar = QRect();
    RWindow* window = animatedWindow();
    if (!window || !canvas)
        return;
    const int canvasWidth = canvas->displayPixmap()->width();
    const int canvasHeight = canvas->displayPixmap()->height();
    const QRect& b = window->boundingRect;
    // The window's extent is cut to the canvas, because save later copies exactly this rectangle
    // out of the display pixmap.
    int x = std::max(0, b.left());
    int y = std::max(0, b.top());
    int width = b.right() - b.left() + 1;
    int height = b.bottom() - b.top() + 1;
    if (x + width > canvasWidth - 1)
        width = canvasWidth - 1 - x;
    if (y + height > canvasHeight)
        height = canvasHeight - y;

    const double pixelsPerCm = window->xPixelsPerCm;
    fontSize = window->defaultFontSize();
    // The bar is as high as three lines of text. At 12 points and 40 pixels per cm this is 12 *
    // 0.045 * 3 * 40 = 64.8, cut to 64 pixels.
    const int barHeight = static_cast<int>(fontSize * 0.045 * 3 * pixelsPerCm);
    // Where the canvas has no room below the window, the bar moves up and covers the window's
    // lower part instead of leaving the canvas.
    const int barY = std::min(y + height, canvasHeight - barHeight);
    bar = QRect(x, barY, width, barHeight);
    // The frame takes in the window, a gap of 0.1 cm and the bar, but ends at the canvas's lower
    // edge.
    height = std::min(height + static_cast<int>(pixelsPerCm * 0.1) + barHeight, canvasHeight - y);
    frame = QRect(x, y, width, height);
}

bool RAnimation::getBounds(int i, double& lo, double& hi, double& c) const
{
    if (i < 0 || i >= nFrames)
        return false;
    // With start 10, step 5 and frame 2, ZeroWidth gives the value 20, FixedWidth with width 8
    // gives 20 to 28, and FixedStart gives 10 to 25. FixedEnd with 4 frames has the end value 30
    // and gives 15 to 30.
    const double s = startValue;
    const double d = stepValue;
    switch (animSubType) {
    case ZeroWidth:
        c = s + i * d;
        // The interval is a sliver around the value rather than a single point, so a range filter
        // built from it still has a lower and an upper limit.
        lo = c - 0.0001 * d;
        hi = c + 0.0001 * d;
        return true;
    case FixedWidth:
        lo = s + i * d;
        hi = lo + widthValue;
        break;
    case FixedStart:
        lo = s;
        hi = s + (i + 1) * d;
        break;
    case FixedEnd:
        // FixedEnd intervals grow backwards from the end, so the first frame shows the shortest
        // interval at the end of the range.
        lo = endValue - (i + 1) * d;
        hi = endValue;
        break;
    }
    // For intervals with a width the frame value is simply the lower limit; ZeroWidth has returned
    // its own value already.
    c = lo;
    return true;
}

int RAnimation::prepareDw(RDataWindow* window)
{
    // Has to come before prepare: an automatic Z range is what lets the colour range be derived
    // anew from this frame's data.
    if (adjustRange)
        window->invalidateAxisRange(RProjector::Z);
    RDataWindow* auxY = nullptr;
    RDataWindow* auxZ = nullptr;
    QList<RDataWindow*> divaList;
    QList<RDataWindow*> isopycnicList;
    if (window->prepare(&auxY, &auxZ) && window->field.pointCount > 0) {
        // Two auxiliary windows mean isopycnic gridding: DIVA runs on those two, and the window
        // itself is completed from them afterwards. Otherwise the window goes into the DIVA list
        // itself.
        if (auxY && auxZ) {
            isopycnicList.append(window);
            divaList << auxY << auxZ;
        } else {
            divaList.append(window);
        }
    }
    RDivaManager* manager = view && view->mainWindow ? view->mainWindow->divaManager() : nullptr;
    // The main window's manager comes first; the data window's own one serves when the view has no
    // main window.
    if (!manager)
        manager = window->divaManager;
    if (!divaList.isEmpty() && manager)
        manager->runDiva(&divaList);
    // Must follow runDiva, which works on the two auxiliary windows this step depends on.
    if (!isopycnicList.isEmpty())
        isopycnicList.first()->finishIsopycnicGridding();
    // A count of zero tells save to leave the frame out of the file.
    return window->field.pointCount;
}

double RAnimation::scaleValue(double value, bool sameYear) const
{
    // Only time periods are held in Gregorian days; the other kinds are already in the units of
    // the scale.
    if (animType != TimePeriod)
        return value;
    int year, month, day, hour, minute;
    double seconds;
    dateFromGregorianDay(value, year, month, day, hour, minute, seconds);
    // The time of day is added as a fraction, so noon on 1 February becomes 32.5.
    if (sameYear)
        return getDayOfYear(year, month, day) + decimalDay(hour, minute, seconds);
    return decimalYearFromGregorianDay(value);
}

void RAnimation::drawBarTexts(QPainter* painter, RWindow& area, int i, double f) const
{
    double lo, hi, c;
    if (!getBounds(i, lo, hi, c))
        return;
    // The texts are centred at x = 0.4 of an area whose two axes both run from 0 to 1, so y is the
    // height as a share of the bar.
    const auto text = [&](const QString& s, double y, double size) {
        area.drawString(painter, nullptr, s, 0.4, y, 0, size, RTextAlign::CenterCenter, 8, -1, -1, lwThin, lsSolid);
    };
    const QString dash = QStringLiteral("-");
    switch (animType) {
    case TimePeriod:
        text(isoDateText(lo), 0.8, 0.75 * f);
        text(dash, 0.6, 0.75 * f);
        text(isoDateText(hi), 0.4, 0.75 * f);
        break;
    case TimeOfYear:
        text(dayOfYearText(lo), 0.8, 0.75 * f);
        text(dash, 0.6, 0.75 * f);
        // A frame from day 361 to 391 is labelled with day 26 as its end, the same wrap save
        // applies to the season filter.
        text(dayOfYearText(hi > 365 ? hi - 365 : hi), 0.4, 0.75 * f);
        break;
    case VariableRange:
        if (animSubType == ZeroWidth) {
            text(QString::number(c, 'f', decimals), 0.7, 0.775 * f);
        } else {
            text(QString::number(lo, 'f', decimals), 0.8, 0.775 * f);
            text(dash, 0.6, 0.775 * f);
            text(QString::number(hi, 'f', decimals), 0.4, 0.775 * f);
        }
        break;
    case IsoSurface:
        text(QString::number(c, 'f', decimals), 0.8, 0.75 * f);
        break;
    }
}

void RAnimation::drawBar(QPainter* painter, int i)
{
    RWindow* window = animatedWindow();
    if (!painter || !window || !canvas || bar.isEmpty())
        return;
    // Paired with restore at the end, so the changes to hint, clipping, pen and brush do not reach
    // the caller's painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The bar may lie outside the plot, where a clip still set on the painter would cut it off.
    painter->setClipping(false);

    // Windows over parts of the bar, placed in cm from the canvas's lower-left corner.
    QPaintDevice* device = canvas->displayPixmap();
    const double p = window->xPixelsPerCm;
    const int canvasHeight = canvas->displayPixmap()->height();
    // Qt counts pixels downwards from the top, while the windows below are placed upwards from the
    // bottom, hence the distance from the bar's lower edge to the canvas's.
    const double yOffset = (canvasHeight - (bar.y() + bar.height())) / p;
    const double barLength = bar.height() / p;
    // The bar is divided into tenths: in a bar 1000 pixels wide the scale runs from 100 to 800 and
    // the texts fill 800 to 1000.
    const int q = bar.width() / 10;
    const double f = fontSize;

    RWindow whole(window->parent, 0, 1, bar.width() / p, bar.x() / p, 0, 1, barLength, yOffset, device);
    whole.colorScale = window->colorScale;
    whole.setBrushAndPen(painter, nullptr, 15, 15, lwThin, lsSolid);
    painter->drawRect(bar.adjusted(0, 0, -1, -1));

    RWindow texts(window->parent, 0, 1, 2 * q / p, (bar.x() + bar.width() - 2 * q) / p, 0, 1, barLength, yOffset,
                  device);
    texts.colorScale = window->colorScale;
    drawBarTexts(painter, texts, i, f);

    // The scale: time periods within one year count days of that year, others decimal years.
    const bool sameYear = animType != TimePeriod || yearOf(startValue) == yearOf(endValue);
    QString title = label;
    if (animType == TimePeriod)
        title = QStringLiteral("%1 [%2]").arg(label, sameYear ? QStringLiteral("days") : QStringLiteral("yrs"));
    else if (animType == TimeOfYear)
        title = QStringLiteral("%1 [days]").arg(label);
    const double scaleStart = scaleValue(startValue, sameYear);
    // For zero width the scale ends at the last value shown, not one step after it.
    double scaleEnd = scaleValue(animSubType == ZeroWidth ? endValue - stepValue : endValue, sameYear);
    // A single zero-width frame would give a scale of no length; one unit keeps the pixel mapping
    // defined.
    if (scaleEnd == scaleStart)
        scaleEnd = scaleStart + 1;
    RWindow scale(window->parent, scaleStart, scaleEnd, (bar.width() - 3 * q) / p, (bar.x() + q) / p, 0, 1,
                  barLength, yOffset, device);
    scale.colorScale = window->colorScale;
    double first, last, firstMajor, minor, major;
    autoScale(scaleStart, scaleEnd, first, last, firstMajor, minor, major);
    int axisType = barAxisType;
    scale.drawXAxis(painter, nullptr, 0.8, axisType, title, QString(), minor, major, 0.8 * f, 8, false, &reference, 1);

    double lo, hi, c;
    // The limits are fetched afresh and without the wrap at day 365, because the scale itself runs
    // on past the year's end.
    if (getBounds(i, lo, hi, c)) {
        const int size = static_cast<int>(0.175 * p);
        const int py = scale.pixelY(0.8);
        scale.setBrushAndPen(painter, nullptr, 12, 12, lwThin, lsSolid);
        if (animSubType == ZeroWidth) {
            const int px = scale.pixelX(scaleValue(c, sameYear));
            // Pixel rows grow downwards, so the two upper corners lie above the axis and the
            // triangle's tip points down at the value.
            painter->drawPolygon(QPolygon({QPoint(px, py), QPoint(px + size, py - size), QPoint(px - size, py - size)}));
        } else {
            const int x0 = scale.pixelX(scaleValue(lo, sameYear));
            const int x1 = scale.pixelX(scaleValue(hi, sameYear));
            const int height = 2 * size / 3;
            // The smaller pixel goes left whichever way the limits map, and QRect counts both
            // corners, so an interval narrower than a pixel still has a width of one.
            painter->drawRect(QRect(QPoint(std::min(x0, x1), py - height), QPoint(std::max(x0, x1), py)));
        }
    }
    painter->restore();
}

int RAnimation::save(const QString& path, RProgress* progress)
{
    RWindow* window = animatedWindow();
    RDataWindow* dataWindow = animatedDataWindow();
    RMapWindow* map = view ? view->mapWin : nullptr;
    // A window can only come from a view, so view needs no test of its own from here on.
    if (!window || !canvas)
        return 0;
    RStationFilter* stationFilter = view->stationFilter;
    const bool timeKind = animType == TimePeriod || animType == TimeOfYear;

    // What the frames change, to be set back afterwards.
    RIsoVarSet* isoSet = view->isoVarSet;
    const bool surfaceWindow = dataWindow && dataWindow->scope == RDataWindow::SURFACE;
    const bool hasSampleFilter = dataWindow && (!surfaceWindow || isoSet);
    // A SURFACE window is filtered through the view's isosurface variable set, other windows
    // through their own filter, so the copy comes from where the frames will write.
    const QELSampleFilter savedSampleFilter
        = !hasSampleFilter ? QELSampleFilter() : (surfaceWindow ? *isoSet->sampleFilter() : dataWindow->sampleFilter);
    std::optional<TimeCriteria> savedTime;
    if (stationFilter)
        savedTime.emplace(*stationFilter);
    RColorScale savedScale;
    if (dataWindow)
        savedScale = dataWindow->colorScale;
    const auto restoreColorScale = [&] {
        if (dataWindow)
            dataWindow->colorScale.setup(savedScale.zMin, savedScale.zMax, savedScale.nlLow, savedScale.nlHigh);
    };

    // The criteria that are not animated are opened wide: the whole day, and either the full
    // season or a practically unlimited period. Otherwise the user's own limits would thin out the
    // frames.
    if (timeKind && stationFilter) {
        stationFilter->setDayTime(0, 0, 23, 59);
        if (animType == TimePeriod)
            stationFilter->setSeason(1, 1, 12, 31);
        else
            stationFilter->setPeriod(-99999, 1, 1, 0, 0, 99999, 12, 31, 23, 59);
    }

    // Up to three isosurface variables take the frame's value: Z and the two arrow components.
    std::vector<RIsoVariable*> isoVars;
    std::vector<double> savedSurfaceValues;
    if (animType == IsoSurface) {
        // Leaving here or a few lines below needs no restoring, as the filter changes above apply
        // to the time kinds only.
        if (!surfaceWindow)
            return 0;
        int arrowX = -1;
        int arrowY = -1;
        dataWindow->arrowVarIDs(arrowX, arrowY);
        RIsoVariable* z = dataWindow->axisIsoVar(RProjector::Z);
        RIsoVariable* ax = isoSet && arrowX >= 0 ? isoSet->var(arrowX) : nullptr;
        RIsoVariable* ay = isoSet && arrowY >= 0 ? isoSet->var(arrowY) : nullptr;
        if (!z && (!ax || !ay))
            return 0;
        for (RIsoVariable* v : {z, ax, ay}) {
            // A variable that is both Z and an arrow component is entered once. The two vectors
            // grow together, so the same index finds its old value at the end.
            if (v && std::find(isoVars.begin(), isoVars.end(), v) == isoVars.end()) {
                isoVars.push_back(v);
                savedSurfaceValues.push_back(v->surfaceValue());
            }
        }
    }

    int level = 0;
    // Level 0 stands for no progress display; the calls to increment and deleteLevel depend on it.
    if (progress && nFrames > 2)
        level = progress->pushLevel(RProgress::CreatingAnimation, nFrames, 1.0);

    int attempted = 0;
    QFile file(path);
    // When the file cannot be opened the loop is skipped, but control still reaches the restoring
    // code, since the time filters have been changed by now.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        RMainWindowServices* main = view->mainWindow;
        const QString identifier = main ? main->appIdentifierString(true, true, true, true)
                                        : QCoreApplication::applicationName();
        const QDateTime now = main ? main->currentDateTime() : QDateTime::currentDateTime();
        // One writer on one open file serves the whole loop, so successive write calls go into the
        // same GIF.
        QImageWriter writer(&file, "gif");
        writer.setText(QStringLiteral("Description"),
                       QStringLiteral("Created by %1 on %2")
                           .arg(identifier, QLocale::c().toString(now, QStringLiteral("d. MMM yyyy hh:mm"))));
        writer.setText(QStringLiteral("Loops"), QStringLiteral("-1"));
        const RColorScale& colors = window->colorScale;

        for (int i = 0; i < nFrames; ++i) {
            canvas->erase();
            double lo = 0, hi = 0, c = 0;
            getBounds(i, lo, hi, c);
            // Set before the test for cancelling, so a frame cancelled at index 3 still makes the
            // result 4. Frames without samples count as well.
            attempted = i + 1;
            if (level && progress->increment(false))
                break;

            switch (animType) {
            case TimePeriod:
            case TimeOfYear:
                if (stationFilter) {
                    if (animType == TimePeriod) {
                        // The period is extended by a day beyond hi, so that the date the bar
                        // prints as the end is covered in full.
                        stationFilter->setPeriodByGregorianDays(lo, hi + 1);
                    } else {
                        // An interval past the year's end continues at its start.
                        if (hi > 365)
                            hi -= 365;
                        // Start 1 and step 30 give frame 12 the days 361 to 391, passed on as 361
                        // to 26.
                        stationFilter->setSeasonByGregorianDays(lo, hi);
                    }
                }
                // The map is painted even when a data window is animated, and before that window
                // reloads, because selecting the stations is a step of the map.
                if (map) {
                    map->setToDo(RMapWindow::SelectStations);
                    map->capture(canvas->capturePixmap(), view->cnvsWin);
                    map->paintMW(canvas->painter(), canvas->workPixmap());
                }
                if (dataWindow)
                    dataWindow->setToDo(RDataWindow::LoadData);
                break;
            case VariableRange:
                if (hasSampleFilter) {
                    // Each frame starts from the saved filter, so the user's other criteria stay
                    // in force and the previous frame's range is replaced.
                    QELSampleFilter filter = savedSampleFilter;
                    filter.setRangeFilter(variableId, lo, hi);
                    if (surfaceWindow)
                        isoSet->setSampleFilter(filter);
                    else
                        dataWindow->setSampleFilter(filter);
                    if (collection && collection->station())
                        collection->station()->clear();
                    dataWindow->setToDo(RDataWindow::LoadData);
                }
                break;
            case IsoSurface:
                for (RIsoVariable* v : isoVars) {
                    v->clear();
                    v->setSurfaceValue(c);
                }
                dataWindow->setToDo(RDataWindow::LoadData);
                break;
            }

            // Stays 1 for the station map, whose frames are written even when they show no
            // station.
            int samples = 1;
            if (dataWindow) {
                // Has to precede the colour adjustment, which reads the Z histogram of the frame
                // just loaded.
                samples = prepareDw(dataWindow);
                if (adjustColors) {
                    int median, strength;
                    dataWindow->colorScale.autoAdjust(dataWindow->colorScale.zMin, dataWindow->colorScale.zMax,
                                                      dataWindow->statistics.histogram(RProjector::Z), median,
                                                      strength);
                }
                dataWindow->capture(canvas->capturePixmap(), view->cnvsWin);
                dataWindow->paintDW(canvas->painter(), canvas->workPixmap());
            } else if (map && !timeKind) {
                map->capture(canvas->capturePixmap(), view->cnvsWin);
                map->paintMW(canvas->painter(), canvas->workPixmap());
            }
            {
                // The work pixmap and the canvas both receive the window, so both need the bar.
                // The inner block ends this painter before the canvas goes on to use the pixmap.
                QPainter work(canvas->workPixmap());
                drawBar(&work, i);
            }
            drawBar(canvas->painter(), i);
            canvas->endPainting();
            canvas->refresh();

            // The empty frame has been shown on screen but does not go into the file.
            if (samples == 0)
                continue;
            QImage image = canvas->displayPixmap()->copy(frame).toImage();
            const QVector<QRgb> table = colors.colorTable();
            // Indexing with the window's own colour table gives the frames a common palette.
            // Without a table the image goes to the writer as it is.
            if (!table.isEmpty())
                image = image.convertToFormat(QImage::Format_Indexed8, table);
            if (!writer.write(image))
                break;
        }
    }
    file.close();

    // The data are marked for reloading along with each filter that is put back, because the
    // loaded samples still belong to the last frame.
    if (timeKind) {
        if (savedTime)
            savedTime->restore(*stationFilter);
        if (map)
            map->setToDo(RMapWindow::SelectStations);
        if (dataWindow) {
            dataWindow->setToDo(RDataWindow::LoadData);
            restoreColorScale();
        }
    } else if (animType == VariableRange && dataWindow) {
        if (hasSampleFilter) {
            if (surfaceWindow)
                isoSet->setSampleFilter(savedSampleFilter);
            else
                dataWindow->setSampleFilter(savedSampleFilter);
        }
        dataWindow->setToDo(RDataWindow::LoadData);
        restoreColorScale();
    } else if (animType == IsoSurface && dataWindow) {
        // Each variable is cleared before its old surface value returns, in the same order as
        // during the frames.
        for (size_t k = 0; k < isoVars.size(); ++k) {
            isoVars[k]->clear();
            isoVars[k]->setSurfaceValue(savedSurfaceValues[k]);
        }
        dataWindow->setToDo(RDataWindow::LoadData);
        restoreColorScale();
    } else {
        restoreColorScale();
    }

    // Comes after all restoring, so the screen returns to the view's own filters and colours.
    view->paint(-1, true);
    if (level)
        progress->deleteLevel(level);
    return attempted;
}
