/*
 * Checks the text that the report functions append for a variable's summary with its bins and for
 * the tiles of a 2D histogram, compared with literal strings. Number formatting is tested by
 * itself first, since both layouts write their reals in that form. The histograms are filled field
 * by field, so each bound and count can be worked out by hand.
 */
#include "dialogs/selection/StatisticsReport.h"

#include "science/RHistogram.h"
#include "science/RHistogram2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The reports write their numbers as QString::number(v, 'g', 6) does, whatever the locale.
TEST(StatisticsReport, NumbersInGeneralFormatWithSixDigits)
{
    // The values sit around the switch between fixed and exponent notation: 0.0001 stays fixed
    // while 1e-5 becomes 1e-05, and 999999.5 rounds up to 1e+06 at six digits.
    const double values[] = {0,
                             -0.0,
                             1e-5,
                             0.0001,
                             123456789,
                             999999.5,
                             100000,
                             -1e10,
                             1e10,
                             1.0 / 3,
                             2.5e-300,
                             35.123456789,
                             -273.15,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        QString text;
        appendGeneral(text, v);
        EXPECT_EQ(text, QString::number(v, 'g', 6)) << v;
    }
}

// Counts held as reals are cut towards zero; a missing histogram gives the headings without bins.
TEST(StatisticsReport, BlocksAndTiles)
{
    RHistogram h;
    h.binCount = 2;
    h.start = -1;
    h.binWidth = 0.5;
    // 2.9 is expected as 2; 1e12 does not fit an int and is expected as 0.
    h.counts = {2.9, 1e12};
    QString text;
    appendVariableBlock(text, "Time:\n", {"Time [yrs]", 2001.5, 0.25, 3, 2001, 2002.25}, &h);
    EXPECT_EQ(text,
              "Time:\nTime [yrs]:\t2001.5 +- 0.25 3\tMean+-Sdev nPts (Visible)\n"
              "Time [yrs]:\t2001 - 2002.25\tMin Max (All)\n\n"
              "Time [yrs]: Bin Counts (Visible)\n#\tleft\tright\tcount\n"
              "1\t-1\t-0.5\t2\n2\t-0.5\t0\t0\n\n\n");
    text.clear();
    appendVariableBlock(text, "Season:\n", {"Day of Year", -1e10, 1e10, 0, 1e10, -1e10}, nullptr);
    EXPECT_EQ(text,
              "Season:\nDay of Year:\t-1e+10 +- 1e+10 0\tMean+-Sdev nPts (Visible)\n"
              "Day of Year:\t1e+10 - -1e+10\tMin Max (All)\n\n"
              "Day of Year: Bin Counts (Visible)\n#\tleft\tright\tcount\n\n\n");

    RHistogram2D tiles;
    tiles.nx = 3;
    tiles.ny = 1;
    tiles.xStart = 10;
    tiles.xWidth = 0.1;
    tiles.yStart = -5;
    tiles.yWidth = 2;
    // One count per tile, nx * ny = 3; the second tile runs from 10 + 0.1 to 10 + 0.2 in x.
    tiles.counts = {0, 7.5, 1};
    // Text already present must survive, as the table is appended to it.
    text = "before\n";
    appendTileTable(text, "T\nix\tiy\n", tiles);
    EXPECT_EQ(text,
              "before\nT\nix\tiy\n1\t1\t10\t10.1\t-5\t-3\t0\n2\t1\t10.1\t10.2\t-5\t-3\t7\n"
              "3\t1\t10.2\t10.3\t-5\t-3\t1\n\n\n");
    // Counts that do not fill the grid write no tile.
    tiles.counts.pop_back();
    text.clear();
    appendTileTable(text, "T\n", tiles);
    EXPECT_EQ(text, "T\n\n\n");
}
