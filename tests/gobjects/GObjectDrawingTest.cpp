#include "drawing/DrawingFixtures.h"
#include "drawing/LabelFonts.h"
#include "drawing/PostscriptBody.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"
#include "maps/RGeographicMap.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
const double xs[] = {2, 5, 8, 6};
const double ys[] = {1, 4, 2, 0.5};

struct Kind
{
    const char* name;
    QByteArray object;
    std::function<RGObject*(RWindow*)> make;
};

RSymbolSet* dotSet(RWindow* window)
{
    return new RSymbolSet(window, xs, ys, 4, stDiamond, 2, 2, 1, lwThin, lsSolid, 3, lwMedium, lsDashed, true,
                          "Stations", true, false, true);
}

const Kind kinds[] = {
    {"symbol", "Symbol",
     [](RWindow* w) { return new RSymbol(w, 5, 2.5, stTriangle, 3, 2, 1, lwMedium, lsSolid, true, false, true); }},
    {"symbol set", "SymbolSet", [](RWindow* w) { return dotSet(w); }},
    {"annotation", "Annotation",
     [](RWindow* w) {
         return new RAnnotation(w, "Station label", 5, 2.5, 14, 30, RTextAlign::CenterBottom, 1, 5, 3, lwThin, lsSolid,
                                atUser, true, false, true);
     }},
    {"polyline", "PathObject",
     [](RWindow* w) {
         return new RPath(w, otPolyline, ptDefault, xs, ys, 4, -1, -1, 2, lwMedium, lsSolid, false, tmArrowHead, 4,
                          tmFilledDot, 3, true, false, true);
     }},
    {"smoothed polygon", "PathObject",
     [](RWindow* w) {
         const double px[] = {2, 5, 8, 6, 2};
         const double py[] = {1, 4, 2, 0.5, 1};
         return new RPath(w, otPolygon, ptDefault, px, py, 5, -1, 5, 2, lwThin, lsSolid, true, tmNone, 1, tmNone, 1,
                          true, false, true);
     }},
    {"legend", "Legend",
     [](RWindow* w) {
         auto* legend = new RLegend(w, 1, 1, 10, 1, 5, 3, lwThin, true, false, true);
         legend->symbolSets << dotSet(w);
         return legend;
     }},
    {"unit dot", "UnitDot",
     [](RWindow* w) { return new RUnitDot(w, 1, 1, 4, 2, 1, lwThin, "1 m", 1, 10, 5, 3, lwThin, true, false, true); }},
    {"unit arrow", "UnitArrow",
     [](RWindow* w) { return new RUnitArrow(w, 1, 1, 2, "1 m/s", 2, 10, 5, 3, lwThin, true, false, true); }},
};

void release(RGObject* object)
{
    if (object->objType == otLegend) {
        auto* legend = static_cast<RLegend*>(object);
        qDeleteAll(legend->symbolSets);
        legend->symbolSets.clear();
    }
    delete object;
}
} // namespace

TEST(GObjectDrawing, EveryKindWritesItsObjectAndPicksWhatItDraws)
{
    labelRenderer();
    for (const Kind& kind : kinds) {
        auto window = fortyWindow();
        std::unique_ptr<RGObject, void (*)(RGObject*)> object(kind.make(window.get()), release);

        PostscriptBody document;
        EXPECT_EQ(object->draw(nullptr, &document.ps, window.get()), QEL::NoErr) << kind.name;
        const QByteArray body = document.body();
        EXPECT_TRUE(body.contains("%<" + kind.object + ">\ngsave\n")) << kind.name;
        EXPECT_TRUE(body.contains("grestore\n%</" + kind.object + ">")) << kind.name;
        EXPECT_EQ(body.contains("%<RBox>"), object->isTemplate()) << kind.name;
        EXPECT_FALSE(body.contains("%<ClipPath>")) << kind.name;
        // A clipped object writes the window's clip path inside its own object.
        object->clipping = true;
        PostscriptBody clipped;
        object->draw(nullptr, &clipped.ps, window.get());
        const QByteArray clippedBody = clipped.body();
        const int begin = clippedBody.lastIndexOf("%<" + kind.object + ">");
        EXPECT_GT(clippedBody.indexOf("%<ClipPath>", begin), begin) << kind.name;
        object->clipping = false;

        QPixmap pixmap(fortyWidth, fortyHeight);
        object->capture(&pixmap, window.get());
        ASSERT_FALSE(object->pickPolygons.isEmpty()) << kind.name;
        ASSERT_FALSE(object->pieces.isEmpty()) << kind.name;
        const QImage image = pixmap.toImage();
        int drawn = 0;
        int unpicked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    continue;
                ++drawn;
                if (object->pieceAt(x, y) < 0) {
                    if (unpicked++ < 3)
                        ADD_FAILURE() << kind.name << ": pixel " << x << "," << y << " is drawn but not picked";
                }
                EXPECT_TRUE(object->boundingRect.contains(x, y) || unpicked > 3) << kind.name << " " << x << "," << y;
            }
        }
        EXPECT_GT(drawn, 20) << kind.name;
        EXPECT_EQ(unpicked, 0) << kind.name;
    }
}

TEST(GObjectDrawing, KindsOnAMap)
{
    labelRenderer();
    RGeographicMap map(160, 200, -10, 10);
    RWindow mapWindow(nullptr, &map, 18, 1.5, 9, 1, static_cast<QPaintDevice*>(nullptr));
    const double lons[] = {-175, 185, 195};
    const double lats[] = {-5, 0, 5};
    RPath polyline(&mapWindow, otPolyline, ptDefault, lons, lats, 3, -1, -1, 2, lwMedium, lsSolid, false, tmBar, 4,
                   tmNone, 1, true, false, true);
    ASSERT_NE(polyline.mapPath, nullptr);
    PostscriptBody document;
    polyline.draw(nullptr, &document.ps, &mapWindow);
    EXPECT_TRUE(document.body().contains("%<PathObject>"));
    EXPECT_TRUE(polyline.startRect.isValid());
    double x = 185, y = -5;
    map.project(x, y);
    EXPECT_TRUE(polyline.startRect.contains(mapWindow.pixelPoint(x, y)));
    QPixmap pixmap(1000, 800);
    polyline.capture(&pixmap, &mapWindow);
    const QPoint middle = mapWindow.pixelPoint(x, y);
    EXPECT_GE(polyline.pieceAt(middle.x(), middle.y()), 0);

    RSymbolSet set(&mapWindow, lons, lats, 3, stDot, 1, 2, 1, lwThin, lsSolid, 1, lwThin, lsSolid, false, "", true,
                   false, true);
    set.capture(&pixmap, &mapWindow);
    EXPECT_EQ(set.pickPolygons.size(), 4) << "three squares and the band";
}
