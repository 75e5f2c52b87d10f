/*
 * Checks how an RMisfitField turns a field's data values and an array of estimates into misfits,
 * statistics and a plot. Each misfit is the estimate minus the data value, or the missing value
 * where either is absent. Flagged samples count in the mean and rms but get no dot. The cases
 * share one palette and a small builder of sample points, and read the drawing back from a
 * recording paint device and from the PostScript text, by its section markers.
 */
#include "datawindows/RMisfitField.h"

#include "../drawing/MapResourceFiles.h"
#include "../drawing/PostscriptBody.h"
#include "../drawing/RecordingDevice.h"
#include "TestFiles.h"
#include "datawindows/RField.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"
#include "util/AppStatus.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double miss = -1e10;

// Blue through white to red: a diverging palette of 256 colours.
RColorScale diverging()
{
    RColorScale scale;
    for (int i = 0; i < RColorScale::maxColors; ++i) {
        // With 256 entries no index gives t = 0.5 exactly, so pure white is not in the palette:
        // index 127 has red and green at 0.996 with full blue, index 128 has green and blue at
        // 0.996 with full red.
        const double t = i / 255.0;
        scale.colors[size_t(i)] = t < 0.5 ? QColor::fromRgbF(2 * t, 2 * t, 1) : QColor::fromRgbF(1, 2 - 2 * t, 2 - 2 * t);
    }
    scale.colorCount = RColorScale::maxColors;
    scale.paletteName = QStringLiteral("Diverging");
    return scale;
}

// Points along a line over 0..10 by 0..5 with their values and flags.
struct Points
{
    // Both lists need the same length, since valid is read at every index of z. Up to ten points
    // stay inside the ranges: the tenth lies at x = 10, y = 5.
    Points(const std::vector<double>& z, const std::vector<unsigned char>& valid)
    {
        const int n = int(z.size());
        field.setup(n, "Distance [km]", "Depth [m]", "Salinity", false, false, false, false);
        for (int i = 0; i < n; ++i) {
            field.xData[i] = 1 + i;
            field.yData[i] = 0.5 + 0.5 * i;
            field.zData[i] = z[size_t(i)];
            field.valid[i] = valid[size_t(i)];
        }
        field.pointCount = n;
    }
    RField field;
};

int dotCount(const QByteArray& body)
{
    const int from = body.indexOf("%<DataMarks>");
    // Cuts out the text between the two markers first, so that a line ending in " d" in another
    // section, such as the axes, is not counted as a dot.
    const QByteArray marks = body.mid(from, body.indexOf("%</DataMarks>") - from);
    return marks.count(" d\n");
}

} // namespace

TEST(RMisfitField, MisfitsMeanAndRmsCountFlaggedSamples)
{
    // The third sample is flagged, the fourth has no value, the fifth no estimate.
    Points p({10, 11, 12, miss, 14}, {1, 1, 0, 1, 1});
    const std::vector<double> estimates = {10.5, 10, 14, 13, miss};
    RWindow owner(nullptr, 0, 10, 20, 2, 0, 5, 10, 3, static_cast<QPaintDevice*>(nullptr));
    RMisfitField misfits(&owner, diverging(), &p.field, estimates.data(), 1.0);
    ASSERT_EQ(misfits.count(), 5);
    // For example 10.5 - 10 = 0.5 and 14 - 12 = 2, the latter from the flagged sample. Three
    // defined misfits remain, so the mean divides by 3 and not by 5, and the rms is the root of
    // (0.25 + 1 + 4) / 3.
    const std::vector<double> expected = {0.5, -1, 2, miss, miss};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(misfits.misfitValues()[i], expected[size_t(i)]) << i;
    EXPECT_DOUBLE_EQ(misfits.mean(), 1.5 / 3);
    EXPECT_DOUBLE_EQ(misfits.rms(), std::sqrt(5.25 / 3));
    EXPECT_DOUBLE_EQ(misfits.minimum(), -1);
    EXPECT_DOUBLE_EQ(misfits.maximum(), 2);
    ASSERT_NE(misfits.histogram(), nullptr);
    EXPECT_DOUBLE_EQ(misfits.histogram()->totalCount(), 3);

    // Nothing to compare: mean and rms are missing.
    const std::vector<double> none = {miss, miss, miss, miss, miss};
    RMisfitField empty(&owner, diverging(), &p.field, none.data(), 1.0);
    EXPECT_EQ(empty.mean(), miss);
    EXPECT_EQ(empty.rms(), miss);
}

TEST(RMisfitField, ZeroMisfitLandsInTheMiddleOfTheScale)
{
    struct
    {
        double mn, mx;
        // k stretches the end with the larger absolute value to 2.5, and low and high are mn and
        // mx times k. For -0.5 .. 2 that gives k = 2.5 / 2 = 1.25, low = -0.625 and high = 2.5. A
        // range of 0 .. 0 or one with missing ends is taken as -1 .. 1, and 0.4 .. 0.4 as -0.4 ..
        // 0.4, hence k = 2.5 / 0.4 = 6.25.
        double k, low, high;
        // The search reaches the middle only within 1.5 of its start.
        bool centred;
    } cases[] = {
        {-0.5, 2.0, 1.25, -0.625, 2.5, true},
        {-2, 1, 1.25, -2.5, 1.25, true},
        {-4, 1, 0.625, -2.5, 0.625, false},
        {-1, 1, 2.5, -2.5, 2.5, true},
        {0.2, 3, 2.5 / 3, 0.5 / 3, 2.5, false},
        // Degenerate ranges become symmetric around zero.
        {0, 0, 2.5, -2.5, 2.5, true},
        {0.4, 0.4, 6.25, -2.5, 2.5, true},
        {miss, 1e10, 2.5, -2.5, 2.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mn << " .. " << c.mx);
        // Built anew for each case because centreOnZero changes the scale it is given; a shared
        // one would carry the adjustment of the previous range into the next.
        RColorScale scale = diverging();
        double k = 0, low = 0, high = 0;
        RMisfitField::centreOnZero(scale, c.mn, c.mx, &k, &low, &high);
        EXPECT_DOUBLE_EQ(k, c.k);
        EXPECT_DOUBLE_EQ(low, c.low);
        EXPECT_DOUBLE_EQ(high, c.high);
        // The other cases still check the factor and the limits. In 0.2 .. 3 zero lies below the
        // range altogether, and in -4 .. 1 it sits at 2.5 / 3.125 = 0.8 of it.
        if (c.centred)
            EXPECT_NEAR(scale.projectedValue(0), 0.51, 0.001);
        EXPECT_EQ(scale.paletteName, QStringLiteral("Diverging")) << "the palette stays";
    }
}

TEST(RMisfitField, DrawsFlaggedSamplesNotAndAxesOnlyOffMaps)
{
    // Unlike above, the fourth sample has a value here, and its misfit is 0. The mean text thus
    // covers four misfits, (0.5 - 1 + 2 + 0) / 4 = 0.375, while only three of them belong to
    // unflagged samples and become dots.
    Points p({10, 11, 12, 13, 14}, {1, 1, 0, 1, 1});
    const std::vector<double> estimates = {10.5, 10, 14, 13, miss};

    // A plain window: axes with the field's labels, dots of the usable unflagged samples.
    {
        RWindow owner(nullptr, 0, 10, 20, 2, 0, 5, 10, 3, static_cast<QPaintDevice*>(nullptr));
        RMisfitField misfits(&owner, diverging(), &p.field, estimates.data(), 1.0);
        RecordingDevice device(1188, 840);
        QPainter painter(&device);
        PostscriptBody document;
        misfits.draw(&painter, &document.ps, 22, 3.75, 16, 2, 1);
        painter.end();
        // Glyph runs in drawing order.
        QString texts;
        // The runs are joined before searching, so a label is found even when it was recorded in
        // several pieces.
        for (const DrawnItem& item : device.itemsOf(DrawnItem::Text))
            texts += item.text;
        for (const char* text : {"mean=0.375, rms=1.14564", "Distance [km]", "Depth [m]", "Quelara",
                                 "Estimate-Data Misfits: Salinity"})
            EXPECT_TRUE(texts.contains(QLatin1String(text))) << text << " in " << texts.toStdString();
        const QByteArray body = document.body();
        EXPECT_EQ(dotCount(body), 3) << "flagged and undefined samples are not drawn";
        EXPECT_TRUE(body.contains("%<X-Axis>"));
        EXPECT_TRUE(body.contains("%<Y-Axis>"));
        EXPECT_FALSE(body.contains("%<MapFrame>"));
        EXPECT_FALSE(misfits.postscriptBoundingBox().isNull());
    }

    // A map window: coastlines and the map frame instead of the axes.
    {
        // Declared first and so destroyed last: the directory with the coastline file outlives the
        // map and the window that refer to it.
        QTemporaryDir dir;
        RGeographicMap map(-20, 40, 10, 50);
        map.setAutoLayerProperties(false, false, true, false, false, false);
        map.setDefaultMapLayers();
        map.series.baseDir = dir.path() + "/";
        map.series.name = "Series";
        map.series.type = RMapLayerSeries::SingleFile;
        // The path depends on the base directory and series name set above, and the directory must
        // exist before the file can be written into it.
        QDir().mkpath(map.seriesDirPath());
        map.layerSets[RMapLayerSet::Coastlines].layers.insert(0, RMapLayer("World"));
        writeFile(map.seriesDirPath() + "World.cdt", cdtBytes({{box(0, 20, 10, 30), 5}}, false));
        RWindow owner(nullptr, &map, 20, 2, 10, 3, static_cast<QPaintDevice*>(nullptr));
        RMisfitField misfits(&owner, diverging(), &p.field, estimates.data(), 1.0);
        PostscriptBody document;
        // Without a painter the drawing goes to the PostScript stream alone; the printing case
        // below does the reverse.
        misfits.draw(nullptr, &document.ps, 22, 3.75, 16, 2, 1);
        const QByteArray body = document.body();
        EXPECT_TRUE(body.contains("%<CDT=World>"));
        EXPECT_TRUE(body.contains("%<MapFrame>"));
        EXPECT_FALSE(body.contains("%<X-Axis>"));
        EXPECT_FALSE(body.contains("%<Y-Axis>"));
    }

    // While printing, the box of the screen drawing is not taken.
    AppStatus& status = *AppStatus::instance();
    // The status object is shared by the whole process, so the value returned here is put back
    // right after drawing; otherwise later tests would run as if printing.
    const AppStatus::ID saved = status.setAppStatus(AppStatus::Printing);
    RWindow owner(nullptr, 0, 10, 20, 2, 0, 5, 10, 3, static_cast<QPaintDevice*>(nullptr));
    RMisfitField misfits(&owner, diverging(), &p.field, estimates.data(), 1.0);
    RecordingDevice device(1188, 840);
    QPainter painter(&device);
    misfits.draw(&painter, nullptr, 22, 3.75, 16, 2, 1);
    status.setAppStatus(saved);
    EXPECT_TRUE(misfits.postscriptBoundingBox().isNull());
}
