/*
 * Pins the exact text records that graphical objects write, and checks that annotations with
 * placeholders save the placeholder but draw its evaluation. The records test is a table: a row's
 * factory builds an object on one of the shared windows, recordOf saves it into memory, and the
 * result is compared with the expected text. The drawing test renders annotations to PostScript
 * and searches the body for the evaluated or literal text. Windows and views have to outlive the
 * objects built on them.
 */
#include "GObjectRecord.h"
#include "drawing/DrawingFixtures.h"
#include "drawing/PostscriptBody.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "maps/RGeographicMap.h"
#include "views/RView.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {
// Owners shared by the case factories. Member order matters: mapWindow is constructed with the
// address of map, so map has to be initialised before it and destroyed after it.
struct Windows
{
    Windows() : map(-60, 20, -10, 10), mapWindow(nullptr, &map, 18, 1.5, 9, 1, static_cast<QPaintDevice*>(nullptr)) { }
    std::unique_ptr<RWindow> plain = fortyWindow();
    RGeographicMap map;
    RWindow mapWindow;
    RView view {nullptr, nullptr};
};
} // namespace

TEST(GObjectRecords, RecordsOfEveryKind)
{
    Windows w;
    const double xs[] = {-30, 5, 12.5};
    const double ys[] = {1, 2, -3};
    struct
    {
        const char* name;
        // Returns a new object that the loop takes into a unique_ptr, so it is deleted before the
        // windows go.
        std::function<RGObject*(Windows&)> make;
        // True records the object for the plain window instead of a null target; the expected
        // record then has coordinates=0 where the other rows have coordinates=1.
        bool toOther;
        QByteArray expected;
    } cases[] = {
        {"symbol of type 0",
         [](Windows& w) {
             // The three trailing flags appear as iOrder, clip and the inverse of isFixed, so the
             // final false is written as isFixed=1. The dashed border style has no entry in the
             // record.
             return new RSymbol(w.plain.get(), 2, 3, stDot, 1.5, 4, 5, lwThin, lsDashed, true, true, false);
         },
         false,
         ":SINGLESYMBOL\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\nx=2\ny=3\nsymbolNo=1\nsymbolSize=1.5\n"
         "FillColor=4\nBorderColor=5\nBorderWidth=1\n"},
        {"symbol west of 0 on a map, for another window",
         [](Windows& w) {
             // The longitude is written as -30 + 360 = 330 although the target is not the map
             // window.
             return new RSymbol(&w.mapWindow, -30, 3, stPlus, 2, -1, 0, lwVeryThin, lsSolid, false, false, true);
         },
         true,
         ":SINGLESYMBOL\ncoordinates=0\nclip=0\niOrder=0\nisFixed=0\nx=330\ny=3\nsymbolNo=8\nsymbolSize=2\n"
         "FillColor=-1\nBorderColor=0\nBorderWidth=0\n"},
        {"symbol set on a map",
         [&xs, &ys](Windows& w) {
             // Only the negative longitude is shifted: -30 becomes 330, while 5 and 12.5 are
             // written as given.
             return new RSymbolSet(&w.mapWindow, xs, ys, 3, stSquare, 1.25, 4, 5, lwThin, lsSolid, 6, lwMedium,
                                   lsDotted, true, "Cruise 7", false, true, false);
         },
         false,
         ":SYMBOLSET\nText=Cruise 7\ncoordinates=1\nclip=1\niOrder=0\nisFixed=1\naddToLegends=1\nsymbolNo=2\n"
         "symbolSize=1.25\nLineColor=6\nLineType=2\nLineWidth=3\nFillColor=4\nBorderColor=5\nBorderWidth=1\nnPts=3\n"
         "330 1\n5 2\n12.5 -3\n"},
        {"annotation on a map",
         [](Windows& w) {
             // The font size loses its fraction in the record: 12.7 gives ptSize=12, cut and not
             // rounded to 13.
             return new RAnnotation(&w.mapWindow, "Label", -30, 5, 12.7, 30, RTextAlign::LeftTop, 8, -1, 3, lwThin,
                                    lsDotted, atUser, true, false, true);
         },
         false,
         ":ANNOTATION\nText=Label\ncoordinates=1\nclip=0\niOrder=1\nisFixed=0\nx=330\ny=5\nptSize=12\n"
         "Orientation=30\ntextAlign=5\ntextColor=8\nbckgrdColor=-1\nframeColor=3\nframeWidth=1\n"},
        {"evaluated annotation keeps its placeholder",
         [](Windows& w) {
             // The doubled sign in the expected "Text==date()" is the separator after the key
             // followed by the stored text "=date()".
             return new RAnnotationEx(w.plain.get(), "=date()", 1, 2,
                                      RAnnotationEx::TextFunctor(&w.view, &RView::evaluateString), 10, 0,
                                      RTextAlign::CenterCenter, 1, -1, -1, lwNone, lsSolid, atUser, true, true, true);
         },
         false,
         ":ANNOTATION\nText==date()\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\nx=1\ny=2\nptSize=10\n"
         "Orientation=0\ntextAlign=0\ntextColor=1\nbckgrdColor=-1\nframeColor=-1\nframeWidth=-1\n"},
        {"polyline with terminals and stroked points",
         [&xs, &ys](Windows& w) {
             // Two of three points are stroked, yet all three coordinate pairs are written. On
             // this window -30 stays -30, unlike on the map window.
             return new RPath(w.plain.get(), otPolyline, ptDefault, xs, ys, 3, 2, -1, 2.5, lwMedium, lsDashed, false,
                              tmArrowHead, 4, tmBar, 2.5, true, false, true);
         },
         false,
         ":POLYLINE\ncoordinates=1\nclip=0\niOrder=1\nisFixed=0\ndoSmooth=0\nLineColor=2.5\nLineType=1\nLineWidth=3\n"
         "FillColor=-1\nSymbolTypeAtStart=0\nSymbolSizeAtStart=4\nSymbolTypeAtEnd=3\nSymbolSizeAtEnd=2.5\nnPts=3\n"
         "nStrokePts=2\n-30 1\n5 2\n12.5 -3\n"},
        {"smoothed polygon strokes everything",
         [](Windows& w) {
             // These arrays end with the lambda, before the record is written, so the path has to
             // hold its own copy of the points.
             const double px[] = {1, 2, 3, 2, 1};
             const double py[] = {1, 1, 2, 3, 1};
             // All 5 points are stroked, and the record then has nStrokePts=-1 in place of the
             // count.
             return new RPath(w.plain.get(), otPolygon, ptDefault, px, py, 5, 5, 5.7, 1, lwThin, lsSolid, true, tmNone,
                              3, tmNone, 3, true, true, true);
         },
         false,
         ":POLYGON\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\ndoSmooth=1\nLineColor=1\nLineType=0\nLineWidth=1\n"
         "FillColor=5.7\nSymbolTypeAtStart=-1\nSymbolSizeAtStart=3\nSymbolTypeAtEnd=-1\nSymbolSizeAtEnd=3\nnPts=5\n"
         "nStrokePts=-1\n1 1\n2 1\n3 2\n2 3\n1 1\n"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<RGObject> object(c.make(w));
        EXPECT_EQ(recordOf(*object, c.toOther ? w.plain.get() : nullptr).toStdString(), c.expected.toStdString())
            << c.name;
        if (!c.toOther) {
            // Naming the object's own window as target must give the same bytes as a null target.
            EXPECT_EQ(recordOf(*object, object->window), recordOf(*object, nullptr)) << c.name;
        }
    }
}

TEST(GObjectRecords, EvaluatedAnnotationsDrawTheirEvaluation)
{
    auto window = fortyWindow();
    RView view(nullptr, nullptr);
    RAnnotationEx stamped(window.get(), "Made =date()", 1, 2, RAnnotationEx::TextFunctor(&view, &RView::evaluateString),
                          10, 0, RTextAlign::CenterCenter, 1, -1, -1, lwNone, lsSolid, atUser, true, true, true);
    // The date is read before and after drawing because midnight may pass in between; either value
    // is accepted below.
    const QByteArray before = QDate::currentDate().toString("yyyy-MM-dd").toLatin1();
    PostscriptBody document;
    stamped.draw(nullptr, &document.ps, window.get());
    const QByteArray after = QDate::currentDate().toString("yyyy-MM-dd").toLatin1();
    const QByteArray body = document.body();
    EXPECT_TRUE(body.contains("Made " + before) || body.contains("Made " + after)) << body.toStdString();
    EXPECT_FALSE(body.contains("=date"));
    // Drawing must leave the stored text alone, or a later save would write the evaluated date
    // instead of the placeholder.
    EXPECT_EQ(stamped.text, "Made =date()");

    // With a default-constructed functor there is nothing to evaluate with, so the placeholder
    // itself is displayed and drawn.
    RAnnotationEx unbound(window.get(), "=date()", 1, 2, RAnnotationEx::TextFunctor(), 10, 0, RTextAlign::CenterCenter,
                          1, -1, -1, lwNone, lsSolid, atUser, true, true, true);
    EXPECT_EQ(unbound.displayedText(), "=date()");
    PostscriptBody plain;
    unbound.draw(nullptr, &plain.ps, window.get());
    EXPECT_TRUE(plain.body().contains("=date"));
}
