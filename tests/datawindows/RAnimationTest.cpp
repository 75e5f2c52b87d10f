/*
 * Checks the GIF animations made from a data window by stepping a range or an isosurface value:
 * which bounds a frame covers, which frames reach the file, and what is put back afterwards.
 * AnimView builds a view over one-sample stations and hands out a scatter or a surface window for
 * it. An RAnimation gets that view with a kind, start, step and width, save() writes the file, and
 * gifInfo() or QImageReader reads it back. The restoring test takes its snapshots after all
 * settings are made and before the animation is built, so a change by either the constructor or
 * save() shows.
 */
#include "datawindows/RAnimation.h"

#include "TestFiles.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "maps/MapWindowFixture.h"
#include "util/Calendar.h"
#include "util/RProgress.h"

#include <QImageReader>

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using maptest::station;

// A view whose stations carry one sample each: depth (Var 0), temperature (Var 1) and salinity
// (Var 2) rising with the station's place in the list.
struct AnimView : maptest::MapView
{
    explicit AnimView(const std::vector<filtertest::StoredStation>& stations) : MapView(stations)
    {
        // Station k gets depth 10 + k, temperature 20 - k and salinity 34 + 0.1 k. Station 5, for
        // example, has 15 m, 15 degrees and 34.5, so a frame over a depth interval picks a known
        // run of stations.
        for (size_t k = 0; k < data.storage->stored.size(); ++k) {
            data.storage->stored[k].data[0].values = {10.0 + k};
            data.storage->stored[k].data[1].values = {20.0 - k};
            data.storage->stored[k].data[2].values = {34.0 + 0.1 * k};
        }
    }

    // Temperature over depth coloured by salinity, window 1.
    RDataWindow* scatterWindow()
    {
        auto* w = new RDataWindow(&view, &data.collection, RDataWindow::SCATTER);
        // The index counts from 0, so index 0 is what the comments here call window 1.
        view.setDataWin(w, 0);
        w->xVar = RVarIdentifier(1, RVarIdentifier::DataVar);
        w->yVar = RVarIdentifier(0, RVarIdentifier::DataVar);
        w->zVar = RVarIdentifier(2, RVarIdentifier::DataVar);
        w->setGeometry(8, 3, 6, 3, true);
        // Marks the data as due for loading once the variables and the geometry stand, so the load
        // works with the final choice.
        w->setToDo(RDataWindow::LoadData);
        return w;
    }

    // Salinity where the depth is 12 m over the map, window 1; isoKey receives its isosurface key.
    RDataWindow* surfaceWindow(int& isoKey)
    {
        auto* set = new RIsoVarSet(&data.collection, &map->validStations, view.geoMap);
        set->setBasicVars();
        // QEL::missINT32 asks for no particular key. The key that comes back is the link between
        // the variable and its users: zVar below takes it, and the restoring test looks the
        // variable up with it.
        isoKey = set->appendVar(new RIsoVariable(set, 2, 0, 12.0), QEL::missINT32);
        view.setIsoVarSet(set);
        auto* w = new RDataWindow(&view, &data.collection, RDataWindow::SURFACE);
        view.setDataWin(w, 0);
        w->xVar = RVarIdentifier(0, RVarIdentifier::IsoVar);
        w->yVar = RVarIdentifier(1, RVarIdentifier::IsoVar);
        w->zVar = RVarIdentifier(isoKey, RVarIdentifier::IsoVar);
        w->setGeometry(8, 3, 6, 3, true);
        w->setToDo(RDataWindow::LoadData);
        return w;
    }

    RCanvas* canvas() { return &window.canvasWidget; }
};

// A station on a day of the year 2005.
filtertest::StoredStation onDay(const char* label, int dayOfYear, double lon = 10)
{
    int month, day;
    // Turns the day number into a month and a day through the two output arguments. 2005 has 365
    // days, so day 319 becomes 15 November and day 15 becomes 15 January.
    gregorianDateInYear(2005, dayOfYear, month, day);
    return station("C", label, lon, 30, 2005, month, day);
}

// Gives 36 stations, on days 5, 15 and so on to 355, with longitudes from -9.5 to 25.5. Any
// interval of ten days or more inside that span therefore meets at least one station.
std::vector<filtertest::StoredStation> yearOfStations()
{
    std::vector<filtertest::StoredStation> list;
    for (int d = 5; d < 365; d += 10)
        list.push_back(onDay("S", d, -10 + d / 10.0));
    return list;
}

// The -1 defaults mean that nothing was read, which keeps a missing loop block apart from a stored
// loop count of 0.
struct GifInfo
{
    int frames = -1;
    QSize size;
    QByteArray comment;
    int loops = -1;
};

// Reads the file twice: Qt gives the frame count and size, giflib the extension blocks that hold
// the comment and the loop count. If giflib cannot open the file, the result keeps what Qt found
// and the defaults for the rest.
GifInfo gifInfo(const QString& path)
{
    GifInfo info;
    QImageReader reader(path);
    if (reader.canRead()) {
        info.frames = reader.imageCount();
        info.size = reader.size();
    }
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    if (!gif)
        return info;
    // Slurping reads the whole file into memory. giflib attaches the extension blocks that stand
    // before an image to that image, so comment and loop count are found at the first one, which
    // must exist.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& first = gif->SavedImages[0];
        for (int b = 0; b < first.ExtensionBlockCount; ++b) {
            const ExtensionBlock& block = first.ExtensionBlocks[b];
            // The block's bytes carry a length and no terminating zero, so the length has to be
            // passed along.
            const QByteArray bytes(reinterpret_cast<const char*>(block.Bytes), block.ByteCount);
            if (block.Function == COMMENT_EXT_FUNC_CODE)
                info.comment += bytes;
            // The loop count sits in the sub-block after the application name: one identifying
            // byte, then the count with its low byte first. Bytes 1, 5, 0 give 5, and 1, 0, 0 give
            // 0, which means endless repetition. The index check keeps the look-ahead inside the
            // block array.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && bytes == "NETSCAPE2.0"
                && b + 1 < first.ExtensionBlockCount && first.ExtensionBlocks[b + 1].ByteCount == 3)
                info.loops = first.ExtensionBlocks[b + 1].Bytes[1] | (first.ExtensionBlocks[b + 1].Bytes[2] << 8);
        }
    }
    // Closing frees the saved images and their blocks, so everything needed must have been copied
    // into info by now.
    DGifCloseFile(gif, &error);
    return info;
}

struct FilterTimes
{
    // Slots 0 to 9 hold the period, 10 to 13 the season and 14 to 17 the time of day. They are
    // compared exactly, since restored values should be the very same numbers and not merely close
    // ones.
    double v[18];
    bool operator==(const FilterTimes& o) const { return std::equal(std::begin(v), std::end(v), std::begin(o.v)); }
};

// The array starts uninitialised, so the three calls together have to cover all 18 slots: 10 + 4 +
// 4.
FilterTimes times(const RStationFilter& f)
{
    FilterTimes t;
    f.period(t.v[0], t.v[1], t.v[2], t.v[3], t.v[4], t.v[5], t.v[6], t.v[7], t.v[8], t.v[9]);
    f.season(t.v[10], t.v[11], t.v[12], t.v[13]);
    f.dayTime(t.v[14], t.v[15], t.v[16], t.v[17]);
    return t;
}

} // namespace

TEST(RAnimation, FramesOfTheSubTypes)
{
    const RDateTime ref(0, 1, 1, 0, 0, 0.0);
    struct
    {
        RAnimation::AnimType type;
        RAnimation::AnimSubType sub;
        int count;
        // Start, step and width. The width counts only for FixedWidth: six frames from 730000, 30
        // apart and 90 wide, end at 730000 + 5 * 30 + 90 = 730240. In the other rows the end is
        // the start plus the frame count times the step, as in 10 + 4 * 2 = 18.
        double s, d, w;
        int frames;
        double end;
        // The frame looked at and its expected bounds and value. With FixedEnd the interval grows
        // downwards: frame 0 is 16..18 and frame 3 is 10..18. A zero-width frame still spans a
        // ten-thousandth of the step to each side of its centre, so step 0.5 gives 2 - 0.00005 to
        // 2 + 0.00005.
        int i;
        double lo, hi, c;
    } cases[] = {
        // The time of year runs to the year's end whatever count is given.
        {RAnimation::TimeOfYear, RAnimation::FixedStart, 10, 300, 30, 5, 3, 390, 0, 300, 330, 300},
        {RAnimation::TimeOfYear, RAnimation::FixedStart, 1, 300, 30, 5, 3, 390, 2, 300, 390, 300},
        {RAnimation::VariableRange, RAnimation::FixedEnd, 4, 10, 2, 7, 4, 18, 0, 16, 18, 16},
        {RAnimation::VariableRange, RAnimation::FixedEnd, 4, 10, 2, 7, 4, 18, 3, 10, 18, 10},
        {RAnimation::VariableRange, RAnimation::ZeroWidth, 5, 1, 0.5, 9, 5, 3.5, 2, 2 - 0.00005, 2 + 0.00005, 2},
        {RAnimation::TimePeriod, RAnimation::FixedWidth, 6, 730000, 30, 90, 6, 730240, 5, 730150, 730240, 730150},
        // The isosurface kind always takes zero-width frames.
        {RAnimation::IsoSurface, RAnimation::FixedStart, 3, 100, 50, 9, 3, 250, 1, 150 - 0.005, 150 + 0.005, 150},
    };
    for (const auto& c : cases) {
        // View, canvas and collection are null, so frameCount(), end() and getBounds() have to
        // work from the numbers alone.
        RAnimation a(c.type, c.sub, nullptr, nullptr, nullptr, "x", 1, -1, -1, ref, c.count, c.s, c.d, c.w, 2, false,
                     false);
        EXPECT_EQ(a.frameCount(), c.frames) << c.type << " " << c.sub;
        EXPECT_DOUBLE_EQ(a.end(), c.end) << c.type << " " << c.sub;
        double lo = 0, hi = 0, value = 0;
        ASSERT_TRUE(a.getBounds(c.i, lo, hi, value));
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.type << " " << c.sub << " " << c.i;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.type << " " << c.sub << " " << c.i;
        EXPECT_DOUBLE_EQ(value, c.c) << c.type << " " << c.sub << " " << c.i;
        // Outside the frames the outputs stay as they were.
        for (int outside : {-1, a.frameCount()}) {
            // The two indexes tried are the nearest ones past either end. The three start values
            // differ, so an output written by mistake cannot go unnoticed.
            double l = -7, h = -8, v = -9;
            EXPECT_FALSE(a.getBounds(outside, l, h, v));
            EXPECT_EQ(l, -7);
            EXPECT_EQ(h, -8);
            EXPECT_EQ(v, -9);
        }
    }
    EXPECT_EQ(RAnimation::subTypeName(RAnimation::ZeroWidth), "Zero Width");
    EXPECT_EQ(RAnimation::subTypeName(RAnimation::FixedEnd), "Fixed End");
}

TEST(RAnimation, FramesWithoutSamplesAreLeftOutAndTheYearWraps)
{
    // Samples on 15 November and 15 January only. Frames of 40 days every 30 from day 300: 300..340
    // holds November, 330..370 nothing, 360..400 runs on to day 35 and holds January.
    AnimView v({onDay("N", 319), onDay("J", 15, 12)});
    v.capture();
    RDataWindow* w = v.scatterWindow();
    ASSERT_NE(w, nullptr);
    // Twelve frames are asked for, but from day 300 in steps of 30 the year's end is reached after
    // three, at 300, 330 and 360.
    RAnimation a(RAnimation::TimeOfYear, RAnimation::FixedWidth, &v.view, v.canvas(), &v.data.collection,
                 "Day of Year", 1, -1, 4, RDateTime(0, 1, 1, 0, 0, 0.0), 12, 300, 30, 40, 2, true, false);
    ASSERT_EQ(a.frameCount(), 3);
    const QString path = v.data.dir.filePath("year.gif");
    // The return value counts the frames gone through, the empty middle one included, while the
    // file read back below holds only the two with samples.
    EXPECT_EQ(a.save(path, nullptr), 3);
    const GifInfo info = gifInfo(path);
    EXPECT_EQ(info.frames, 2);
    EXPECT_EQ(info.size, a.frameRect().size());
    EXPECT_EQ(info.loops, 0);
    EXPECT_TRUE(info.comment.startsWith("Created by ")) << info.comment.constData();
    EXPECT_TRUE(info.comment.endsWith(" on 1. Jun 2026 12:00")) << info.comment.constData();
    // Guards last(), which must not be called on an empty list.
    ASSERT_FALSE(v.view.paintRequests.isEmpty());
    EXPECT_EQ(v.view.paintRequests.last(), qMakePair(-1, true));
}

TEST(RAnimation, AbortAndFailureRestoreTheState)
{
    struct
    {
        RAnimation::AnimType type;
        bool writable;
        int abortAt; // frame whose progress step aborts; -1 none
        // The value save() returns. It includes the frame at which the abort came, so abortAt 2
        // gives 3 attempted frames and 2 written ones.
        int attempted;
        int written; // -1: not looked at
    } cases[] = {
        {RAnimation::IsoSurface, true, 2, 3, -1},
        {RAnimation::TimeOfYear, true, 2, 3, 2},
        {RAnimation::TimePeriod, true, 2, 3, 2},
        {RAnimation::VariableRange, true, 2, 3, 2},
        {RAnimation::TimePeriod, false, -1, 0, 0},
        {RAnimation::VariableRange, false, -1, 0, 0},
    };
    for (const auto& c : cases) {
        AnimView v(yearOfStations());
        RStationFilter& f = v.filter();
        // The ten numbers all differ, so two swapped or reset parts of the period would show in
        // the later comparison.
        f.setPeriod(2000, 3, 4, 5, 6, 2010, 7, 8, 9, 10);
        f.setSeason(2, 1, 11, 30);
        f.setDayTime(1, 0, 22, 30);
        f.enableChecks();
        v.capture();
        int isoKey = -1;
        RDataWindow* w = c.type == RAnimation::IsoSurface ? v.surfaceWindow(isoKey) : v.scatterWindow();
        QELSampleFilter samples;
        samples.setRangeFilter(1, 0.0, 100.0);
        w->setSampleFilter(samples);
        w->colorScale.setup(33, 35, -0.2, 0.3);
        // Taken after the last setting and before the animation exists. A setting changed below
        // this point would look like a state that was not restored.
        const FilterTimes saved = times(f);
        const QELSampleFilter savedSamples = w->sampleFilter;

        // Each kind needs a start and a step whose first frames hold samples, because empty frames
        // are left out and the written count would drop below 2. Depths run from 10 m in steps of
        // 1 m, for instance, so frames of 5 m hold several stations each.
        double start = 5, step = 60;
        if (c.type == RAnimation::TimePeriod) {
            start = gregorianDay(2005, 1, 1);
            step = 90;
        } else if (c.type == RAnimation::IsoSurface) {
            start = 20;
            step = 1;
        } else if (c.type == RAnimation::VariableRange) {
            // Depths run from 10 m.
            start = 10;
            step = 5;
        }
        RAnimation a(c.type, RAnimation::FixedWidth, &v.view, v.canvas(), &v.data.collection, "Time", 1,
                     c.type == RAnimation::VariableRange ? 0 : -1, 2, RDateTime(0, 1, 1, 0, 0, 0.0), 5, start, step,
                     step, 1, true, true);
        int steps = 0;
        // The level's start reports 0 %, each frame's step more.
        RProgress progress(RProgress::Callback([&](double percent, RProgress::Task task, int, bool) {
            // The counter moves only when task and percentage both fit, because && stops at the
            // first false part. With abortAt 2 the calls for frames 0 and 1 go on and the third
            // returns true; with -1 the comparison never holds.
            return task == RProgress::CreatingAnimation && percent > 0 && steps++ == c.abortAt;
        }));
        QString path = v.data.dir.filePath("abort.gif");
        if (!c.writable) {
            // A folder where the file should go.
            QDir(v.data.dir.path()).mkdir("folder.gif");
            path = v.data.dir.filePath("folder.gif");
        }
        EXPECT_EQ(a.save(path, &progress), c.attempted) << c.type;
        if (!c.writable)
            EXPECT_TRUE(QFileInfo(path).isDir());
        else if (c.written >= 0)
            EXPECT_EQ(gifInfo(path).frames, c.written) << c.type;
        EXPECT_TRUE(times(f) == saved) << c.type;
        // Compares the stored start with a separately computed one, 4 March 2000 at 05:06, so the
        // check does not rest on period() alone.
        EXPECT_EQ(f.periodStart, gregorianDay(2000, 3, 4) + decimalDay(5, 6, 0)) << c.type;
        EXPECT_TRUE(w->sampleFilter == savedSamples) << c.type;
        EXPECT_EQ(w->colorScale.zMin, 33) << c.type;
        EXPECT_EQ(w->colorScale.zMax, 35) << c.type;
        EXPECT_EQ(w->colorScale.nlLow, -0.2) << c.type;
        EXPECT_EQ(w->colorScale.nlHigh, 0.3) << c.type;
        // Every progress level that save() opens has to be closed again, also on an abort or when
        // the file cannot be opened.
        EXPECT_EQ(progress.levelCount(), 0) << c.type;
        if (isoKey >= 0) {
            RIsoVariable* iso = v.view.isoVarSet->var(isoKey);
            EXPECT_EQ(iso->surfaceValue(), 12.0);
            // Values of the frames' surfaces are gone.
            EXPECT_EQ(iso->values(), nullptr);
        }
        ASSERT_FALSE(v.view.paintRequests.isEmpty());
        EXPECT_EQ(v.view.paintRequests.last(), qMakePair(-1, true)) << c.type;
    }
}

TEST(RAnimation, WindowsPastTheCanvasEdgeAreCut)
{
    AnimView v(yearOfStations());
    v.capture();
    RDataWindow* w = v.scatterWindow();
    const int width = v.canvas()->displayPixmap()->width();
    const int height = v.canvas()->displayPixmap()->height();
    struct
    {
        QRect bounds;
    } cases[] = {{QRect(width - 150, height - 120, 400, 300)}, {QRect(-40, -30, 300, 200)},
                 {QRect(100, 100, 300, 200)}};
    for (const auto& c : cases) {
        // Sets the pixel rectangle directly, past setGeometry(), so that the window can lie partly
        // off the canvas. The animation is built afterwards because its frame and bar follow from
        // this rectangle.
        w->RWindow::boundingRect = c.bounds;
        RAnimation a(RAnimation::TimeOfYear, RAnimation::FixedStart, &v.view, v.canvas(), &v.data.collection,
                     "Day of Year", 1, -1, 4, RDateTime(0, 1, 1, 0, 0, 0.0), 3, 200, 60, 0, 2, false, false);
        const QRect frame = a.frameRect();
        const QRect bar = a.barRect();
        const QRect canvasRect(0, 0, width, height);
        EXPECT_TRUE(canvasRect.contains(frame)) << c.bounds.x();
        EXPECT_TRUE(canvasRect.contains(bar)) << c.bounds.x();
        EXPECT_GT(bar.height(), 0);
        // A window starting at x = -40 is cut to 0, while one starting at 100 keeps its edge.
        EXPECT_EQ(frame.left(), std::max(0, c.bounds.left()));
        EXPECT_EQ(frame.top(), std::max(0, c.bounds.top()));
        EXPECT_EQ(bar.left(), frame.left());
        EXPECT_EQ(bar.width(), frame.width());
        // QRect::right() is left + width - 1, so the strict comparison means that the last column
        // is still on the canvas. Only the third rectangle, from 100 to 399, gets here.
        if (c.bounds.left() > 0 && c.bounds.right() < width) {
            // Inside: the whole window and the bar below it, one millimetre apart.
            EXPECT_EQ(frame.width(), c.bounds.width());
            EXPECT_EQ(bar.top(), c.bounds.bottom() + 1);
            EXPECT_EQ(frame.height(), c.bounds.height() + int(w->xPixelsPerCm * 0.1) + bar.height());
        }
        const QString path = v.data.dir.filePath("edge.gif");
        ASSERT_EQ(a.save(path, nullptr), 3);
        QImageReader reader(path);
        const QImage first = reader.read();
        ASSERT_EQ(first.size(), frame.size());
        // The bar's background in palette colour 15, its outline too.
        const QColor barColor = w->colorScale.colors[15];
        // The image's origin is the frame's top left corner, so canvas positions are shifted by
        // it. The 2 pixels lead past the outline into the background.
        EXPECT_EQ(first.pixel(bar.left() - frame.left() + 2, bar.top() - frame.top() + 2), barColor.rgb());
        EXPECT_EQ(first.pixel(bar.left() - frame.left(), bar.bottom() - frame.top()), barColor.rgb());
        // The interval marker in the highlight colour 12 lies inside the bar.
        const QRgb marker = w->colorScale.colors[12].rgb();
        // One marker pixel outside the bar takes off as much as 1000 inside add, so a positive sum
        // needs the marker to be present and practically confined to the bar.
        int markerPixels = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                if (first.pixel(x, y) == marker)
                    markerPixels += bar.contains(x + frame.left(), y + frame.top()) ? 1 : -1000;
        EXPECT_GT(markerPixels, 0) << c.bounds.x();
        // The last frame is what the canvas still shows, reduced to the window's colour table.
        QImage last = first;
        // read() moves on one frame per call and returns a null image after the last, which ends
        // the loop with last holding the final frame.
        for (QImage next = reader.read(); !next.isNull(); next = reader.read())
            last = next;
        const QImage shown = v.canvas()->displayPixmap()->copy(frame).toImage().convertToFormat(
            QImage::Format_Indexed8, w->colorScale.colorTable());
        // Counting first gives one failure with a total instead of one for each differing pixel.
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += last.pixel(x, y) != shown.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << c.bounds.x();
    }
}
