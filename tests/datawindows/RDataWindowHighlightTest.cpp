#include "datawindows/RDataWindow.h"

#include "DataWindowFixture.h"
#include "derived/RIsoVariable.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace dwfixture;

// Two stations of three samples; temperature (X) over depth (Y).
std::vector<Samples> twoStations()
{
    return {{{0, 10, 20}, {15, 14.5, 14}, {35, 35.1, 35.2}}, {{5, 15, 25}, {16, 15.5, 15}, {34.9, 35, 34.7}}};
}

// A loaded SCATTER window over 13..17 by 0..30 on a large canvas, drawn and painted, with the
// second station's sample current.
struct Highlighted
{
    explicit Highlighted(const QString& type = QStringLiteral("B")) : v(twoStations(), {0, 1})
    {
        v.data.storage->stored[1].metaTexts[V::METATYPE] = type;
        w = v.window(RDataWindow::SCATTER);
        w->setGeometry(10, 2, 8, 2, true);
        EXPECT_EQ(w->loadData(), 6);
        w->setUserDomain(13, 17, 0, 30);
        w->setCanvas(size.width(), size.height(), false);
        w->drawn = true;
        w->painted = true;
        v.view.currentStation = 1;
        v.view.currentSample = 0;
    }

    QPoint pixel(double x, double y) const
    {
        w->projector->project(x, y);
        return w->pixelPoint(x, y);
    }

    // Highlight-coloured pixels in the square of half-width r around p.
    int colored(const QImage& image, QPoint p, int r) const
    {
        const QRgb hl = w->colorScale.colors.at(size_t(RDataWindow::highlightColor())).rgb();
        int count = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                count += image.valid(p.x() + dx, p.y() + dy) && image.pixel(p.x() + dx, p.y() + dy) == hl;
        return count;
    }

    QImage draw()
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        w->highlightCurrent(&painter, size);
        return image;
    }

    const QSize size {4000, 3200};
    View v;
    RDataWindow* w = nullptr;
};

struct Data
{
    double x = 0, y = 0;
    bool bottle = false;
    int n = 0;
    std::unique_ptr<double[]> xs, ys;
};

Data highlightData(RDataWindow* w)
{
    Data d;
    double* xs = nullptr;
    double* ys = nullptr;
    w->getHighlightCurrentData(d.x, d.y, d.bottle, &xs, &ys, d.n);
    d.xs.reset(xs);
    d.ys.reset(ys);
    return d;
}

} // namespace

TEST(RDataWindowHighlight, CurrentSampleAndProfileOfTheViewsStation)
{
    struct
    {
        const char* what;
        QString type;
        int station, sample;
        bool drawn;
        double x, y;
        bool bottle;
        int n;
    } cases[] = {
        {"bottle station", "B", 1, 2, true, 15, 25, true, 3},
        {"a type other than B", "C", 1, 0, true, 16, 5, false, 3},
        {"a third type", "X", 1, 1, true, 15.5, 15, false, 3},
        {"sample beyond the profile: no mark, the profile stays", "B", 1, 7, true, miss, miss, true, 3},
        {"no current station", "B", -1, 0, true, miss, miss, false, 0},
        {"window not drawn yet", "B", 1, 0, false, miss, miss, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Highlighted h(c.type);
        h.w->drawn = c.drawn;
        h.v.view.currentStation = c.station;
        h.v.view.currentSample = c.sample;
        const Data d = highlightData(h.w);
        double px = c.x, py = c.y;
        if (px != miss)
            h.w->projector->project(px, py);
        EXPECT_DOUBLE_EQ(d.x, px);
        EXPECT_DOUBLE_EQ(d.y, py);
        EXPECT_EQ(d.bottle, c.bottle);
        ASSERT_EQ(d.n, c.n);
        EXPECT_EQ(d.xs == nullptr, c.n == 0);
        const Samples s = twoStations()[1];
        for (int i = 0; i < d.n; ++i) {
            double ex = s.temp[size_t(i)], ey = s.depth[size_t(i)];
            h.w->projector->project(ex, ey);
            EXPECT_DOUBLE_EQ(d.xs[i], ex);
            EXPECT_DOUBLE_EQ(d.ys[i], ey);
        }
    }
}

TEST(RDataWindowHighlight, StyleAndStationTypeChooseCurveAndDots)
{
    using S = RDataWindow::HighLightStyle;
    struct
    {
        S style;
        const char* type;
        bool curve, dots;
    } cases[] = {
        {RDataWindow::HighlightCurve, "B", true, false},
        {RDataWindow::HighlightDots, "B", false, true},
        {RDataWindow::HighlightDots, "C", false, false},
        {RDataWindow::HighlightCurveAndDots, "B", true, true},
        {RDataWindow::HighlightCurveAndDots, "C", true, false},
        {RDataWindow::HighlightNone, "B", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " type " << c.type);
        Highlighted h(c.type);
        h.w->highlightStyle = c.style;
        const QImage image = h.draw();
        // The current sample's mark in every case.
        EXPECT_GT(h.colored(image, h.pixel(16, 5), 2), 10);
        // The line halfway between the last two samples.
        EXPECT_EQ(h.colored(image, h.pixel(15.25, 20), 2) > 0, c.curve);
        // A dot fills the surroundings of a sample, a line end only a sliver.
        const int around = h.colored(image, h.pixel(15, 25), 3);
        EXPECT_EQ(around > 30, c.dots) << around;
        EXPECT_EQ(around > 0, c.curve || c.dots) << around;
    }

    // Nothing over a window that was not drawn.
    Highlighted h;
    h.w->drawn = false;
    const QImage image = h.draw();
    EXPECT_EQ(h.colored(image, h.pixel(16, 5), 5), 0);
}

TEST(RDataWindowHighlight, SurfaceWindowsMarkTheStationFromTheirIsosurfaceValues)
{
    Highlighted h;
    auto* set = new RIsoVarSet(&h.v.data.collection, &h.v.map->validStations, h.v.view.geoMap);
    set->setBasicVars();
    h.v.view.setIsoVarSet(set);
    // Temperature and depth at the first sample, per valid station.
    const int t = set->appendVar(new RIsoVariable(set, 1, 0, RIsoVariable::firstSample), QEL::missINT32);
    const int d = set->appendVar(new RIsoVariable(set, 0, 0, RIsoVariable::firstSample), QEL::missINT32);
    h.w->scope = RDataWindow::SURFACE;
    h.w->xVar = RVarIdentifier(t, RVarIdentifier::IsoVar);
    h.w->yVar = RVarIdentifier(d, RVarIdentifier::IsoVar);
    const Data data = highlightData(h.w);
    double px = 16, py = 5;
    h.w->projector->project(px, py);
    EXPECT_DOUBLE_EQ(data.x, px);
    EXPECT_DOUBLE_EQ(data.y, py);
    EXPECT_EQ(data.n, 0) << "no profile on a surface";
    EXPECT_EQ(data.xs, nullptr);
}
