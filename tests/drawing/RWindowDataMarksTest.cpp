/*
 * Checks how RWindow draws data at points: dots, arrows, numbers, sized dots and station marks.
 * Expected PostScript is often compared word for word, while painter output goes to a
 * RecordingDevice that lists the drawn items, or to images compared pixel by pixel. Across the
 * tests a colour of -1 means none, -2 takes the colour from the point's value or group, and other
 * numbers are palette positions. Points that are flagged out, outside the domain or, where a value
 * is needed, without one are skipped. Large point sets also report to RProgress, whose callback
 * can stop the drawing by returning true.
 */
#include "DrawingFixtures.h"
#include "LabelFonts.h"
#include "PostscriptBody.h"
#include "RecordingDevice.h"
#include "maps/RGeographicMap.h"
#include "drawing/RClipSwitcher.h"
#include "util/RProgress.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {
constexpr double miss = QEL::missDOUBLE;

// Colour scale 0..10: values below give position 32, values above 144.
std::unique_ptr<RWindow> valueWindow()
{
    // Giving just the two end positions known colours lets a test tell by colour on which side of
    // the scale a value fell.
    auto window = fortyWindow();
    window->colorScale.setZRange(0, 10);
    window->colorScale.colors[32] = Qt::blue;
    window->colorScale.colors[144] = Qt::red;
    return window;
}

int drawnPoints(const RecordingDevice& device)
{
    // One recorded item can hold many dots, so the points inside the items are added up, not the
    // items.
    int count = 0;
    for (const DrawnItem& item : device.itemsOf(DrawnItem::Points))
        count += item.geometry.size();
    return count;
}

std::string marksObject(const std::string& inner)
{
    // The frame around all dots: the state saved by gsave is restored at the end, so nothing set
    // for the marks reaches later drawing.
    return "%<DataMarks>\ngsave\n" + inner + "0 setgray thin_line /fill? false def\ngrestore\n%</DataMarks>\n\n";
}
} // namespace

TEST(WindowDataMarks, MarksInPostscript)
{
    // Flags select the first three; x = 10 is on the plot's edge but outside the domain.
    const double x[] = {1, 2, 3, 4, 10};
    const double y[] = {1, 1, 1, 1, 1};
    const double values[] = {-5, miss, 20, -6, 1};
    const unsigned char flags[] = {0, 0, 0, 1, 0};
    // A mode of 0 takes points whose flag is 0, a mode of 1 the others, here only x = 4. The
    // second point has no value: it is drawn in a fixed colour, but not with valuesOnly or when
    // coloured by value.
    struct
    {
        const char* name;
        double colour;
        bool valuesOnly;
        int mode;
        std::string expected;
    } cases[] = {
        {"no colour", -1, false, 0, marksObject("/d { 1.150 dotr } bind def /fill? true def 0.01 smul setlinewidth\n")},
        {"fixed colour", 4, false, 0,
         marksObject("0 1 0 S\n/d { 1.150 dotr } bind def /fill? true def 0.01 smul setlinewidth\n100 100 d\n"
                     "200 100 d\n300 100 d\n")},
        {"values only", 4, true, 0,
         marksObject("0 1 0 S\n/d { 1.150 dotr } bind def /fill? true def 0.01 smul setlinewidth\n100 100 d\n"
                     "300 100 d\n")},
        {"other flags", 4, false, 1,
         marksObject("0 1 0 S\n/d { 1.150 dotr } bind def /fill? true def 0.01 smul setlinewidth\n400 100 d\n")},
        // By value: each point the colour of its whole palette position, written when it changes.
        {"by value", -2, false, 0,
         marksObject("/d { 1.150 dotr } bind def /fill? true def 0.01 smul setlinewidth\n0 0 1 S\n100 100 d\n"
                     "1 0 0 S\n300 100 d\n")},
    };
    for (const auto& c : cases) {
        auto window = valueWindow();
        PostscriptBody document;
        window->drawDataMarks(nullptr, &document.ps, 5, x, y, values, flags, 1, c.colour, 1, c.mode, c.valuesOnly,
                              nullptr, false);
        EXPECT_EQ(document.body().toStdString(), c.expected) << c.name;
    }
    // Positions that repeat keep their colour line.
    auto window = valueWindow();
    PostscriptBody document;
    // Both values lie below the scale and share position 32, so the colour is written once for two
    // dots. Without flags all points count, and the last argument puts the clip path inside gsave,
    // where grestore undoes it.
    const double twoBelow[] = {-5, -6};
    window->drawDataMarks(nullptr, &document.ps, 2, x, y, twoBelow, nullptr, 1, -2, 1, 0, false, nullptr, true);
    EXPECT_EQ(document.body().toStdString(),
              "%<DataMarks>\ngsave\n%<ClipPath>\nnp 0 0 M\n1000 0 L\n1000 500 L\n0 500 L\n0 0 L\nclip\n"
              "%</ClipPath>\n\n/d { 1.150 dotr } bind def /fill? true def 0.01 smul setlinewidth\n0 0 1 S\n"
              "100 100 d\n200 100 d\n0 setgray thin_line /fill? false def\ngrestore\n%</DataMarks>\n\n");
}

TEST(WindowDataMarks, MarksOnScreen)
{
    const double x[] = {1, 2, 3, 4, 10};
    const double y[] = {1, 1, 1, 1, 1};
    const double values[] = {-5, miss, 20, -6, 1};
    const unsigned char flags[] = {0, 0, 0, 1, 0};
    struct
    {
        double colour;
        bool valuesOnly;
        int points;
        std::vector<QColor> dotColours;
    } cases[] = {
        {4, false, 3, {Qt::green}},
        {4, true, 2, {Qt::green}},
        {-1, false, 0, {}},
        // By value every point with a value is its own dot.
        {-2, false, 2, {Qt::blue, Qt::red}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour << " " << c.valuesOnly);
        auto window = valueWindow();
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        window->drawDataMarks(&painter, nullptr, 5, x, y, values, flags, 0.2, c.colour, 1, 0, c.valuesOnly, nullptr,
                              true);
        painter.end();
        // The call was told to clip and has to leave the window as unclipped as it found it.
        EXPECT_FALSE(window->clipping);
        EXPECT_EQ(drawnPoints(device), c.points);
        const std::vector<DrawnItem> dots = device.itemsOf(DrawnItem::Points);
        // In a fixed colour all dots go out as one item, so three points still give a single
        // entry; by value there is one item for each dot.
        ASSERT_EQ(dots.size(), c.dotColours.size());
        // Filled in the colour, outlined in the outline colour.
        for (size_t i = 0; i < dots.size(); ++i) {
            EXPECT_EQ(dots[i].brush.color(), c.dotColours[i]) << i;
            EXPECT_EQ(dots[i].pen.color(), QColor(Qt::black)) << i;
        }
    }
}

TEST(WindowDataMarks, ManyDotsByValueAsDrawnOneByOne)
{
    // Overlapping dots of many colours, some without a value, some outside the domain or the image.
    // Two progress steps, so that the second can abort.
    const int n = 200001;
    std::mt19937 random(42);
    std::uniform_real_distribution<double> across(-1, 11), up(-1, 6), value(-1, 11);
    std::vector<double> x(n), y(n), values(n);
    std::vector<unsigned char> flags(n);
    for (int i = 0; i < n; ++i) {
        x[i] = across(random);
        y[i] = up(random);
        values[i] = i % 50 == 0 ? miss : value(random);
        // Every seventh point is flagged and therefore left out in mode 0.
        flags[i] = i % 7 == 0;
    }
    struct
    {
        const char* name;
        int pixels; // the dot's extent: points, squares, ellipses
        bool clip;
        bool translucent; // one palette colour lets the dots from there on be drawn one by one
        bool aborted; // before point 100000: the dots before it stay
    } cases[] = {
        {"points", 1, true, false, false}, {"squares", 3, true, false, false}, {"ellipses", 7, true, false, false},
        {"unclipped", 7, false, false, false}, {"translucent colour", 7, true, true, false},
        {"aborted", 3, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = valueWindow();
        if (c.translucent)
            window->colorScale.colors[90] = QColor(0, 128, 0, 100);
        // The extent in pixels is size * 0.08 * pixels per cm. Solving for a product of, say, 7.5
        // keeps rounding errors from tipping the whole-number part from 7 to 6.
        const double size = (c.pixels + 0.5) / (0.08 * window->xPixelsPerCm);
        int reports = 0;
        RProgress progress(RProgress::Callback([&](double, RProgress::Task task, int, bool) {
            // The level's push, its first increment, then the one before point 100000.
            return task == RProgress::DrawingData && ++reports == 3;
        }));
        // An aborted call must leave exactly the dots before the abort, so the reference stops at
        // the same point.
        const int drawn = c.aborted ? 100000 : n;
        QImage stamped = fortyImage();
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&stamped);
            window->drawDataMarks(&painter, nullptr, n, x.data(), y.data(), values.data(), flags.data(), size, -2, -1,
                                  0, false, c.aborted ? &progress : nullptr, c.clip);
        }
        QImage single = fortyImage();
        {
            QPainter painter(&single);
            // Declared after the painter, the switcher is destroyed first and still has a live
            // painter on which to restore the clip.
            RClipSwitcher clipped(window.get(), &painter, c.clip, nullptr);
            for (int i = 0; i < drawn; ++i) {
                // Unprojecting overwrites its arguments, so it works on copies; drawDots below
                // needs the original coordinates.
                double ux = x[i], uy = y[i];
                if (flags[i] != 0 || values[i] == miss || !window->projector->unproject(ux, uy)
                    || !window->projector->isInsideDomain(ux, uy, 0.0, 0.0))
                    continue;
                window->drawDots(&painter, &x[i], &y[i], 1, size, -1, lwVeryThin, lsSolid,
                                 window->colorScale.colorfIndex(values[i]));
            }
        }
        // The dots overlap, so equal pixels also require that later dots cover earlier ones in the
        // same order as when drawn singly.
        EXPECT_TRUE(stamped == single);
        // These two guard against an empty comparison: some white must remain and something must
        // have been drawn, since two blank images would be equal as well.
        EXPECT_GT(countPixels(single, single.rect(), qRgb(255, 255, 255)), 0);
        EXPECT_LT(countPixels(single, single.rect(), qRgb(255, 255, 255)), fortyWidth * fortyHeight);
    }
}

TEST(WindowDataMarks, ProgressOfLargePointSets)
{
    struct
    {
        const char* name;
        int abortAt;
        int drawn;
    } cases[] = {
        {"whole", -1, 250001},
        // The second increment, before point 100000, aborts: the points before it are drawn.
        {"aborted", 2, 100000},
    };
    for (const auto& c : cases) {
        const int n = 250001;
        std::vector<double> x(n, 5);
        std::vector<double> y(n, 2.5);
        int increments = 0;
        std::vector<RProgress::Task> tasks;
        RProgress progress(RProgress::Callback([&](double, RProgress::Task task, int, bool) {
            tasks.push_back(task);
            // The first report comes from opening the level and is not an increment, hence the
            // size test, which already includes the task just stored.
            if (task == RProgress::DrawingData && tasks.size() > 1)
                ++increments;
            // An abortAt of -1 is never reached, so that case runs to the end.
            return increments == c.abortAt;
        }));
        auto window = valueWindow();
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        window->drawDataMarks(&painter, nullptr, n, x.data(), y.data(), nullptr, nullptr, 0.2, 4, 1, 0, false,
                              &progress, false);
        painter.end();
        EXPECT_EQ(drawnPoints(device), c.drawn) << c.name;
        EXPECT_EQ(tasks.front(), RProgress::DrawingData) << c.name;
        // The level has to be closed after an abort too, or later progress would be nested in it.
        EXPECT_EQ(progress.levelCount(), 0) << c.name;
        EXPECT_EQ(RProgress::text(RProgress::DrawingData), QStringLiteral("Drawing data"));
    }

    // The level has n / 100000 steps: two steps take it to 99 % before the last point group.
    std::vector<double> percentages;
    RProgress progress(RProgress::Callback([&](double p, RProgress::Task, int, bool) {
        percentages.push_back(p);
        return false;
    }));
    std::vector<double> x(200001, 5);
    auto window = valueWindow();
    // Progress is counted even with neither painter nor document, so nothing needs to be drawn
    // here.
    window->drawDataNumbers(nullptr, nullptr, 200001, x.data(), x.data(), x.data(), nullptr, 10, 1, 2, 0, &progress);
    ASSERT_GE(percentages.size(), 3u);
    // Entry 0 is the opening of the level; 200001 / 100000 gives 2 whole steps, so the first
    // increment stands at 50 %.
    EXPECT_DOUBLE_EQ(percentages[1], 50);
    // Exactly 100,000 points report nothing.
    percentages.clear();
    window->drawDataNumbers(nullptr, nullptr, 100000, x.data(), x.data(), x.data(), nullptr, 10, 1, 2, 0, &progress);
    EXPECT_TRUE(percentages.empty());
}

TEST(WindowDataMarks, ArrowsFromComponents)
{
    // Only the first and last points can be drawn: the second lies outside, the third lacks u and
    // the fourth lacks its value.
    const double x[] = {5, 11, 5, 5, 5};
    const double y[] = {2.5, 2.5, 2.5, 2.5, 1};
    const double values[] = {1, 1, 1, miss, 20};
    const float u[] = {3, 3, QEL::missFLOAT, 3, -2};
    const float v[] = {4, 4, 4, 4, 0};
    auto window = valueWindow();
    PostscriptBody document;
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    // Outside the plot area, a missing component and, by value, a missing value are skipped.
    window->drawDataArrows(&painter, &document.ps, 5, x, y, values, nullptr, u, v, 2, -2, lwThin, lsSolid, 0,
                           nullptr);
    // The shafts are drawn antialiased, but the painter has to get its own setting back.
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    const QByteArray body = document.body();
    EXPECT_EQ(body.count("%<Arrows>"), 2);
    // The components 3 and 4 have length 5, and at 2 per centimetre the arrow is 2.5 cm long; its
    // angle is atan2(4, 3) = 53.13 degrees.
    EXPECT_TRUE(body.contains("2.5 53.1301 500 250 arrow\n")) << body.toStdString();
    // Components -2 and 0 give 1 cm at 180 degrees. The value 20 is above the scale, so the arrow
    // takes the red of position 144.
    EXPECT_TRUE(body.contains("1 0 0 S\n1 180 500 100 arrow\n")) << body.toStdString();
    const std::vector<DrawnItem> shafts = device.itemsOf(DrawnItem::Lines);
    ASSERT_EQ(shafts.size(), 2u);
    EXPECT_TRUE(shafts[0].antialiased);

    // On a map equal components give equal projected lengths: east and north at 45 degrees.
    RGeographicMap map(-180, 180, -90, 90);
    const QImage canvas(fortyWidth, fortyHeight, QImage::Format_ARGB32);
    RWindow mapWindow(nullptr, &map, 20, 2, 10, 3, const_cast<QImage*>(&canvas));
    PostscriptBody onMap;
    const double lon[] = {10};
    const double lat[] = {60};
    const float east[] = {1};
    const float north[] = {1};
    mapWindow.drawDataArrows(nullptr, &onMap.ps, 1, lon, lat, nullptr, nullptr, east, north, 1, 3, lwThin, lsSolid, 0,
                             nullptr);
    // At latitude 60 a degree of longitude is shorter on the ground than one of latitude. The
    // angle must stay 45 regardless, with length sqrt(2) at one component unit per centimetre.
    EXPECT_TRUE(onMap.body().contains("1.41421 45 "));
}

TEST(WindowDataMarks, NumbersAtTheirPoints)
{
    labelRenderer();
    const double x[] = {5, 5, 11};
    const double y[] = {2.5, 1, 2.5};
    const double values[] = {3.14159, miss, 2};
    auto window = valueWindow();
    PostscriptBody document;
    window->drawDataNumbers(nullptr, &document.ps, 3, x, y, values, nullptr, 10, 1, 2, 0, nullptr);
    // Two decimals turn 3.14159 into 3.14; the missing value and the point at x = 11 leave no
    // trace in the text.
    EXPECT_EQ(document.body().toStdString(),
              "%<DataNumbers>\ngsave\n/lorg 0 def   10.0 SetMyFont\n/fill? false def\n/stroke? false def\n"
              "0 setgray\n(3.14)\n0 500 250 rotatedText\ngrestore\n%</DataNumbers>\n\n");

    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    window->drawDataNumbers(&painter, nullptr, 3, x, y, values, nullptr, 10, -2, 0, 0, nullptr);
    painter.end();
    QString drawn;
    // The pieces are joined because a number may be recorded as more than one text item.
    for (const DrawnItem& text : device.itemsOf(DrawnItem::Text))
        drawn += text.text;
    EXPECT_EQ(drawn, QStringLiteral("3"));
}

TEST(WindowDataMarks, SizedDots)
{
    const double x[] = {5, 5, 5, 5, 11};
    const double y[] = {2.5, 1, 2, 3, 2.5};
    // The scale's upper limit gets exactly the size factor; zero and negative values are not drawn.
    const double values[] = {10, 2.5, 0, -4, 10};
    // The dot's area follows the value: 2.5 is a quarter of the limit 10, so its size is
    // sqrt(0.25) = 0.5 of the factor 2. The radii are 2 * 1.15 = 2.3 and 1 * 1.15 = 1.15.
    struct
    {
        const char* name;
        double fill;
        double line;
        LineWidth width;
        std::string expected;
    } cases[] = {
        {"filled and outlined", 5, 2, lwThin,
         "%<DataSizedDots>\ngsave\nthin_line\n1 1 0 S\n/fill? true def\n500 250 2.3 dotr\n1 0 0 S\n"
         "/fill? false def\n500 250 2.3 dotr\n1 1 0 S\n/fill? true def\n500 100 1.15 dotr\n1 0 0 S\n"
         "/fill? false def\n500 100 1.15 dotr\ngrestore\n%</DataSizedDots>\n\n"},
        // No colour is written for positions that do not exist.
        {"outline only", -1, 2, lwThin,
         "%<DataSizedDots>\ngsave\nthin_line\n1 0 0 S\n/fill? false def\n500 250 2.3 dotr\n1 0 0 S\n"
         "/fill? false def\n500 100 1.15 dotr\ngrestore\n%</DataSizedDots>\n\n"},
        {"fill only", 5, -1, lwThin,
         "%<DataSizedDots>\ngsave\nthin_line\n1 1 0 S\n/fill? true def\n500 250 2.3 dotr\n1 1 0 S\n"
         "/fill? true def\n500 100 1.15 dotr\ngrestore\n%</DataSizedDots>\n\n"},
    };
    // When both colours are given, each dot is filled and then outlined before the next one
    // starts, so a later dot covers the outline of an earlier one where they meet.
    for (const auto& c : cases) {
        auto window = valueWindow();
        PostscriptBody document;
        window->drawDataSizedDots(nullptr, &document.ps, 5, x, y, values, nullptr, 2, c.fill, c.line, c.width, 0,
                                  nullptr);
        EXPECT_EQ(document.body().toStdString(), c.expected) << c.name;
    }
    auto window = valueWindow();
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    window->drawDataSizedDots(&painter, nullptr, 5, x, y, values, nullptr, 2, 5, 2, lwThin, 0, nullptr);
    painter.end();
    // Sizes 2 and 1: a 6-pixel ellipse and a 3-pixel square.
    ASSERT_EQ(device.items.size(), 2u);
    EXPECT_EQ(device.items[0].kind, DrawnItem::Ellipse);
    EXPECT_EQ(device.items[0].geometry.boundingRect(), QRectF(277, 617, 6, 6));
    EXPECT_EQ(device.items[1].kind, DrawnItem::Rects);
}

TEST(WindowDataMarks, StationMarksByGroup)
{
    {
        // This window has no map, so nothing may be drawn and the coordinate arrays, which the
        // call could write to, must stay as they were.
        auto plain = fortyWindow();
        double lon[] = {10, 20};
        double lat[] = {30, 40};
        const int groups[] = {1, 2};
        PostscriptBody document;
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        plain->drawMapStations(&painter, &document.ps, 2, lon, lat, groups, stDot, 1, -2, lwThin, lsSolid);
        painter.end();
        EXPECT_TRUE(device.items.empty());
        EXPECT_EQ(document.body(), QByteArray());
        EXPECT_EQ(lon[1], 20);
        EXPECT_EQ(lat[1], 40);
    }
    // Stations are drawn in runs of one colour. In the first case the change from 3 to -1 opens
    // the second run, and the 7s that follow join it, giving 2 and 3 stations; that run then takes
    // the colour of group 7. A fixed colour or none ignores the groups and makes a single run.
    struct
    {
        const char* name;
        std::vector<int> groups;
        double colour;
        std::vector<int> runs;
        std::vector<const char*> colours;
    } cases[] = {
        {"groups", {3, 3, -1, 7, 7}, -2, {2, 3}, {"0 1 1 S", "1 0 0 S"}},
        // A run ending in a negative group keeps the colour before it; the first run starts at 0.
        {"negative last", {3, -2}, -2, {1, 1}, {"0 1 1 S", "0 1 1 S"}},
        {"unknown first", {-1, -1}, -2, {2}, {"1 setgray"}},
        {"large group", {18}, -2, {1}, {"0 0 1 S"}},
        {"fixed colour", {3, 7}, 5, {2}, {"1 1 0 S"}},
        {"no colour", {3, 7}, -1, {2}, {"1 setgray"}},
    };
    for (const auto& c : cases) {
        RGeographicMap map(-180, 180, -90, 90);
        const QImage canvas(fortyWidth, fortyHeight, QImage::Format_ARGB32);
        RWindow window(nullptr, &map, 20, 2, 10, 3, const_cast<QImage*>(&canvas));
        // Distinct colours in the low positions make the chosen one readable from the output: cyan
        // for group 3 is position 6, red for group 7 is position 2 and blue for group 18 is
        // position 3.
        const QColor colours[] = {Qt::white, Qt::black, Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::cyan};
        for (int i = 0; i < 7; ++i)
            window.colorScale.colors[i] = colours[i];
        const int n = int(c.groups.size());
        std::vector<double> lon(n, 10);
        std::vector<double> lat(n, 20);
        PostscriptBody document;
        window.drawMapStations(nullptr, &document.ps, n, lon.data(), lat.data(), c.groups.data(), stSquare, 1,
                               c.colour, lwThin, lsSolid);
        const QByteArray body = document.body();
        ASSERT_TRUE(body.startsWith("%<Valid Station Marks>\n%<Symbols>")) << c.name;
        ASSERT_TRUE(body.endsWith("%</Symbols>\n\n%</Valid Station Marks>\n\n")) << c.name;
        std::vector<int> runs;
        std::vector<QByteArray> fills;
        // Each object opens with a percent sign, so splitting there gives one piece for each run;
        // closing marks and the outer object fail the test below.
        for (const QByteArray& object : body.split('%')) {
            if (!object.startsWith("<Symbols>"))
                continue;
            // Each square is written twice, once filled and once outlined.
            runs.push_back(object.count(" square\n") / 2);
            // The fill colour is the line right after the first setlinewidth; 13 is the length of
            // that word with its line break.
            fills.push_back(object.mid(object.indexOf("setlinewidth\n") + 13).split('\n').first());
        }
        // Stopping here on a difference keeps the index into the expected colours within range
        // below, as each case lists one colour for each run.
        ASSERT_EQ(runs, c.runs) << c.name;
        for (size_t i = 0; i < fills.size(); ++i)
            EXPECT_EQ(fills[i], QByteArray(c.colours[i])) << c.name << " run " << i;
    }
}
