// The conversion of published colour-map tables into palettes, on small tables, and the palettes
// the build installs, read back as the program reads them.

#include "PaletteConversion.h"
#include "TestPaths.h"

#include "drawing/RColorScale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace PaletteConversion;

namespace {

// The colour the program makes of a fraction triple.
QColor programColour(const Rgb& rgb)
{
    auto c = [](double f) { return int(std::trunc(f * 255)); };
    return QColor(c(rgb[0]), c(rgb[1]), c(rgb[2]));
}

RColorScale loaded(const QByteArray& text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.pal");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    RColorScale scale;
    scale.loadPalette(path);
    return scale;
}

// Every position outside the value scale is the built-in palette's, and the positions above it
// are black, as the built-in palette leaves them.
void expectFixedPositionsBuiltIn(const RColorScale& scale, const std::string& what)
{
    for (int i = 0; i < RColorScale::maxColors; ++i) {
        if (i >= RColorScale::belowRangePosition && i <= RColorScale::aboveRangePosition)
            continue;
        const QRgb expected = i < RColorScale::dmyPalSize ? RColorScale::dmyPal[i] : qRgb(0, 0, 0);
        EXPECT_EQ(scale.colors[i].rgb(), expected | 0xff000000) << what << " position " << i;
    }
}

} // namespace

TEST(PaletteConversion, TablesOfEitherPublishedLayoutAreRead)
{
    struct
    {
        const char* what;
        QByteArray text;
        int rows; // 0: refused
        Rgb last;
    } cases[] = {
        {"blank-separated, final newline", "1.0e-02 2.0e-01 3.0e-01\n4.0e-01 5.0e-01 6.0e-01\n", 2, {0.4, 0.5, 0.6}},
        {"CSV header, CRLF, no final newline", "R, G, B\r\n0.1,  0.2,  0.3\r\n0.7,  0.8,  0.9", 2, {0.7, 0.8, 0.9}},
        {"CSV without blanks, float artefacts", "R,G,B\n0.1,0.2,0.3\n0.48987000000000003,0.5,0.6\n", 2,
         {0.48987000000000003, 0.5, 0.6}},
        {"a value above 1", "0.1 0.2 0.3\n0.4 1.5 0.6\n", 0, {}},
        {"two values on a line", "0.1 0.2 0.3\n0.4 0.5\n", 0, {}},
        {"text after the first colour", "0.1 0.2 0.3\nR G B\n", 0, {}},
        {"a single colour", "0.1 0.2 0.3\n", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const std::vector<Rgb> rows = readTable(c.text, error);
        ASSERT_EQ(int(rows.size()), c.rows) << error.toStdString();
        if (c.rows == 0) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(rows.back()[k], c.last[k]);
    }
}

TEST(PaletteConversion, TheMapFillsTheValueScaleAndEveryOtherPositionStaysBuiltIn)
{
    // A ramp of 512 rows, as the longest published table, and the shortest possible one.
    for (const int n : {512, 2}) {
        SCOPED_TRACE(n);
        std::vector<Rgb> rows;
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / (n - 1);
            rows.push_back({0.1 + 0.8 * t, 0.9 - 0.8 * t, 0.5});
        }
        const std::vector<Rgb> colours = paletteColours(rows);
        ASSERT_EQ(int(colours.size()), RColorScale::maxColors);
        const RColorScale scale = loaded(paletteFileText(colours));
        EXPECT_EQ(scale.colorCount, RColorScale::maxColors);
        expectFixedPositionsBuiltIn(scale, "ramp");

        EXPECT_EQ(scale.colors[RColorScale::firstScalePosition], programColour(rows.front()));
        EXPECT_EQ(scale.colors[RColorScale::lastScalePosition], programColour(rows.back()));
        // Linear in between: the middle of the scale is the middle of the ramp.
        EXPECT_NEAR(scale.colors[88].redF(), 0.5, 1.5 / 255);
        EXPECT_NEAR(scale.colors[88].greenF(), 0.5, 1.5 / 255);
        for (int i = RColorScale::firstScalePosition; i < RColorScale::lastScalePosition; ++i)
            EXPECT_LE(scale.colors[i].red(), scale.colors[i + 1].red()) << i;
        // Below and above the range: the ends, darker.
        const QColor below = scale.colors[RColorScale::belowRangePosition];
        const QColor above = scale.colors[RColorScale::aboveRangePosition];
        EXPECT_LT(below.lightness(), scale.colors[RColorScale::firstScalePosition].lightness());
        EXPECT_LT(above.lightness(), scale.colors[RColorScale::lastScalePosition].lightness());
        EXPECT_EQ(below.hue(), scale.colors[RColorScale::firstScalePosition].hue());
    }
}

TEST(InstalledPalettes, EachLoadsAsAWholePaletteWithTheMapOnTheValueScale)
{
    const QString dir = installDir() + "include/palettes/";
    for (const PaletteSource& p : paletteSources()) {
        SCOPED_TRACE(p.name);
        const QString path = dir + p.name + ".pal";
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        RColorScale scale;
        scale.loadPalette(path);
        EXPECT_EQ(scale.paletteName, path);
        EXPECT_EQ(scale.colorCount, 256);
        expectFixedPositionsBuiltIn(scale, p.name);

        QFile table(sharedDataDir() + "palettes/" + p.table);
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        QString error;
        const std::vector<Rgb> rows = readTable(table.readAll(), error);
        ASSERT_GE(rows.size(), 256u) << error.toStdString();
        // The published ends at the scale's ends, within the last digit written.
        for (const auto& [position, row] : {std::pair {RColorScale::firstScalePosition, rows.front()},
                                            std::pair {RColorScale::lastScalePosition, rows.back()}}) {
            const QColor want = programColour(row);
            const QColor got = scale.colors[position];
            EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green())
                          + std::abs(got.blue() - want.blue()),
                      1)
                << position;
        }
    }
    // The licences beside the list of sources.
    for (const char* name : {"SOURCES.txt", "cmocean-LICENSE.txt", "viridisLite-LICENSE.txt"})
        EXPECT_GT(QFileInfo(installDir() + "doc/palettes/" + name).size(), 0) << name;
    QFile licence(installDir() + "doc/palettes/cmocean-LICENSE.txt");
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().contains("Permission is hereby granted"));
}
