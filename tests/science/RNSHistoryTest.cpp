/*
 * Checks time histories held as a table of time, north and south columns, and the values read from
 * them for a date and latitude. Most cases write a small table into a temporary directory, load it
 * and compare row counts and values with figures worked out by hand; the last test reads installed
 * tables instead. Loading reports problems through the row count, and lookups through the missing
 * value -1e10.
 */
#include "science/RNSHistory.h"

#include "TestPaths.h"
#include "util/QEL.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Returns the path by value, so a caller's c_str() pointer lasts only to the end of the full
// expression, long enough for the constructor or load call it is passed to.
std::string writeTable(const QTemporaryDir& dir, const char* name, const std::string& text)
{
    const std::string path = (dir.path() + "/" + name).toStdString();
    // Mode "w" truncates, which lets one name serve several cases in turn.
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}

} // namespace

TEST(RNSHistory, TwoRowTableBlendsHemispheresByLatitude)
{
    QTemporaryDir dir;
    RNSHistory h(writeTable(dir, "two.his", "time north south\n1950 10 8\n2000 60 50\n").c_str());
    ASSERT_EQ(h.rowCount(), 2);
    struct
    {
        // Beyond 30 degrees a hemisphere's column counts alone; between -30 and 30 the two mix
        // linearly. In 1975 the columns interpolate to 35 and 29, so latitude 15 gives 29 + 45/60
        // * 6 = 33.5.
        double t, lat, expected;
    } cases[] = {
        {1975, 0, 32}, {1975, 45, 35}, {1975, -45, 29},    {1975, 30, 35},     {1975, -30, 29},   {1975, 15, 33.5},
        {2000, 0, 55}, {1950, 0, 9},   {1949.9, 0, -1e10}, {2000.1, 0, -1e10}, {1975, 91, -1e10}, {1975, -90.5, -1e10},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(h.value(c.t, c.lat), c.expected, 1e-9) << c.t << " " << c.lat;
    EXPECT_TRUE(h.isValidTime(1950));
    EXPECT_TRUE(h.isValidTime(2000));
    EXPECT_FALSE(h.isValidTime(2000.1));
}

TEST(RNSHistory, CloseRowsGiveARegressionLine)
{
    // Yearly rows 1765..2020 of (t - 1765)^2: at 1990.5 the rows 1989..1992 are used;
    // the regression of x^2 on four evenly spaced x is mean(x)^2 + var(x) at mean(x),
    // 225.5^2 + 1.25 = 50851.5 (plain interpolation would give 50850.5).
    QTemporaryDir dir;
    std::string text = "header\n";
    for (int y = 1765; y <= 2020; ++y)
        text += std::to_string(y) + " " + std::to_string((y - 1765) * (y - 1765)) + " 1\n";
    RNSHistory h(writeTable(dir, "yearly.his", text).c_str());
    ASSERT_EQ(h.rowCount(), 256);
    EXPECT_NEAR(h.value(1990.5, 30), 50851.5, 1e-6);
    // The south column is constant, so its regression line must return 1.
    EXPECT_NEAR(h.value(1990.5, -30), 1.0, 1e-12);
}

TEST(RNSHistory, ReadingStopsAtTheFirstBadLineAndMissingFilesGiveEmptyTables)
{
    QTemporaryDir dir;
    struct
    {
        // The first line is skipped as a header. A short row takes no numbers from the next line,
        // and rows after a bad one are dropped even if well formed.
        const char* text;
        int rows;
    } cases[] = {
        {"h\n1 2 3\n2 x 3\n3 4 5\n", 1},
        {"h\n1 2 3 trailing words\n2 3 4\n", 2},
        {"h\n1,5 2 3\n", 0},
        {"h\n1 2\n2 3 4\n", 0},
        {"", 0},
        {"only a header", 0},
        {"h\r\n1 2 3\r\n2 3 4\r\n", 2},
    };
    for (const auto& c : cases) {
        RNSHistory h;
        EXPECT_EQ(h.load(writeTable(dir, "t.his", c.text).c_str()), c.rows) << c.text;
        EXPECT_EQ(h.rowCount(), c.rows);
    }
    // Table values carry single precision.
    RNSHistory p(writeTable(dir, "p.his", "h\n0 0.1 0.1\n1 0.1 0.1\n").c_str());
    // Latitude 90 uses north alone, so the comparison can be exact.
    EXPECT_EQ(p.value(0, 90), double(0.1f));

    RNSHistory one(writeTable(dir, "one.his", "h\n1990 1 2\n").c_str());
    // One row is not enough for a value, even at its own time.
    EXPECT_EQ(one.value(1990, 0), QEL::missDOUBLE);
    RNSHistory none((dir.path() + "/absent.his").toStdString().c_str());
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_FALSE(none.isValidTime(2000));
    EXPECT_EQ(none.value(2000, 0), QEL::missDOUBLE);
    // An object whose first load failed can be loaded again.
    EXPECT_EQ(none.load(writeTable(dir, "again.his", "h\n1 2 3\n").c_str()), 1);
}

TEST(RNSHistory, InstalledCfc11History)
{
    // Regression lines through the published rows 1989.5..1992.5 at 1990.5, by hand:
    // north 259.3, 265.83, 268.24, 268.14 -> 265.3775 - 0.5 * 14.465 / 5 = 263.931;
    // south 242.11, 251.06, 256.68, 260.8 -> 252.6625 - 0.5 * 30.845 / 5 = 249.578.
    RNSHistory h((installDir() + "include/atmhist/atmcfc11.his").toStdString().c_str());
    ASSERT_EQ(h.rowCount(), 251);
    struct
    {
        // The equator is the mean of both hemispheres: (263.931 + 249.578) / 2 = 256.7545.
        double t, lat, expected;
    } cases[] = {
        {1990.5, 45, 263.931}, {1990.5, -45, 249.578}, {1990.5, 0, 256.7545},
        {1765.5, 0, 0},        {2015.6, 0, -1e10},     {1765.4, 0, -1e10},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(h.value(c.t, c.lat), c.expected, 2e-4) << c.t << " " << c.lat;
    for (const char* gas : {"atmcfc12", "atmcfc10", "atmcfc113", "atmsf6"}) {
        RNSHistory g((installDir() + "include/atmhist/" + gas + ".his").toStdString().c_str());
        EXPECT_EQ(g.rowCount(), 251) << gas;
    }
    RNSHistory methane((installDir() + "include/atmhist/atmch4.his").toStdString().c_str());
    EXPECT_EQ(methane.rowCount(), 0);
}
