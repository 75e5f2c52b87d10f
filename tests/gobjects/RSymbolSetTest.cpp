/*
 * Draws one set of six points as PostScript under three line settings and compares the complete
 * output, so operators, their order and the number format are all fixed here. The bounding box is
 * checked from the same draw call.
 */
#include "drawing/DrawingFixtures.h"
#include "drawing/PostscriptBody.h"
#include "gobjects/RSymbolSet.h"

#include <gtest/gtest.h>

TEST(RSymbolSet, DrawsThePointsInsideTheDomain)
{
    // Domain 0..10 x 0..5: up to 2.5 % of the height above the top is drawn, the right edge is not.
    const double x[] = {5, -0.1, 10, 5, 5, 2};
    // The height of 5 puts the upper limit at 5.125, so 5.05 is drawn and 5.2 is not. Of the six
    // points the first, fourth and sixth remain.
    const double y[] = {5.05, 2, 2, 5, 5.2, 1};
    struct
    {
        const char* name;
        int lineColor;
        LineWidth lineWidth;
        bool line;
    } cases[] = {
        {"joined", 2, lwThin, true},
        {"no line width", 2, lwNone, false},
        {"no line colour", -1, lwThin, false},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        RSymbolSet set(window.get(), x, y, 6, stSquare, 1, -1, 1, lwThin, lsSolid, c.lineColor, c.lineWidth,
                       lsDashed, false, QString(), true, false, false);
        PostscriptBody document;
        EXPECT_EQ(set.draw(nullptr, &document.ps, window.get()), QEL::NoErr);
        const QByteArray body = document.body();
        const QByteArray symbols = "%<Symbols>\ngsave\n/fill? false def\n0 setgray\nthin_line\nsolid_line\n"
                                   "500 505 1.14 square\n500 500 1.14 square\n200 100 1.14 square\ngrestore\n"
                                   "%</Symbols>\n\n";
        // The line joins the drawn points alone, by relative steps: from (500, 505) down 5 to
        // (500, 500), then by -300 and -400 to (200, 100).
        const QByteArray line = "%<Polygon>\ngsave\nnp\n500 505 M\n0 -5 R\n-300 -400 R\nthin_line\ndashed_line\n"
                                "1 0 0 S\nstroke\ngrestore\n%</Polygon>\n\n";
        // The line precedes the symbols, so the symbols are painted over it.
        EXPECT_EQ(body.toStdString(), ("%<SymbolSet>\ngsave\n0 1000 10 6 0 500 5 18 UsrSys\n" + (c.line ? line : "")
                                       + symbols + "grestore\n%</SymbolSet>\n\n")
                                          .toStdString())
            << c.name;
        // A square of size 0.11 cm about each drawn point, with half a millimetre around it.
        EXPECT_EQ(set.boundingRect, QRect(QPoint(156, 514), QPoint(283, 683))) << c.name;
    }
}
