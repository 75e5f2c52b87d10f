/*
 * Pins down how RColorScale turns values into colours: the built-in palette, the mapping from
 * value to palette position, the non-linear stretch and its automatic choice, palette files, and
 * the PostScript form. Values in range use positions 33 to 143, with 32 for values below, 144 for
 * values above and 15 for NaN. Setters report whether they changed anything, and differences at
 * rounding level count as none. Expected numbers are written out or derived separately in the
 * tests, so a change to a formula has to be made in both places.
 */
#include "drawing/RColorScale.h"
#include "drawing/RPostscript.h"
#include "LabelFonts.h"
#include "TestFiles.h"
#include "science/RHistogram.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

TEST(RColorScale, BuiltInPalette)
{
    // Positions "first-last:" and six hexadecimal digits of red, green and blue per colour.
    const char* rows[] = {
        "0-7: 000000 0000FF 00B300 009999 CC0000 B300B3 B3804D CCCCCC",
        "8-15: 808080 8080FF 1AFF1A 00F2F2 FF0000 FF1AFF FFD900 FFFFFF",
        "16-23: 1A1A1A 383838 525252 666666 7A7A7A 8C8C8C 9C9C9C A8A8A8",
        "24-31: B5B5B5 C2C2C2 CFCFCF D9D9D9 E3E3E3 EBEBEB F5F5F5 FCFCFC",
        "32-39: D979FE CF6CFE C560FE BC53FE AF49FE A542FE 993CFE 9038FE",
        "40-47: 8737FE 7D36FE 7638FE 713AFE 6C3EFE 6942FE 6747FE 654DFF",
        "48-55: 6353FF 615AFF 5F5FFF 5B65FF 566BFF 4F73FF 4879FF 3E7FFF",
        "56-63: 3685FF 2E8CFE 2692FD 2198FB 1B9EF8 17A5F5 14AAF1 12B0ED",
        "64-71: 0FB6E8 0EBBE2 0CC1DA 0BC6D3 09CACA 08CEBF 07D0B5 06D2A8",
        "72-79: 05D39A 04D38F 04D281 03D076 03CD6A 04CA5E 05C656 06C24D",
        "80-87: 08BE44 0BBA3C 0EB736 12B42F 16B129 1CAF23 22AD1D 29AC19",
        "88-95: 30AC14 39AC10 42AD0C 4DAF09 57B106 62B403 6EB801 7ABB00",
        "96-103: 87BE00 93C200 A0C500 B0C700 BCC900 C9CA00 D4CB00 DFCC00",
        "104-111: E9CC00 F2CC00 FACB00 FFCB01 FFCA01 FFC801 FFC601 FFC201",
        "112-119: FFBD01 FFB701 FFAF01 FFA501 FF9A00 FE8C00 F97D01 F36D01",
        "120-127: EE5E02 E74C04 E23E06 DE3209 DA290E D72213 D51E19 D41D20",
        "128-135: D31F27 D4232F D52938 D63141 D93B4A DC4752 E0545B E36263",
        "136-143: E8716B EC8172 F18F78 F69D7D FAA981 FEB484 FFBB86 FFC086",
        "144-151: FFC086 D0BEB2 D6CBBE D9D1C6 D2D3C7 C0D3CD B2D4D2 A5D0D9",
        "152-159: A2C7E1 99B8E3 8CA9E8 809BEF 8794F2 8C8BF4 9286F4 9881F3",
        "160-167: 6B6B6B 809681 8CA180 96A583 A0AC87 A3A789 A7A68A B6B096",
        "168-175: C8BDA1 C2B29A BBA893 B49D8B AE9284 B69482 BF9682 CDB3AC",
        "176: DBD1CE",
    };
    QStringList hex;
    for (const char* row : rows) {
        const QStringList parts = QString::fromLatin1(row).split(QLatin1Char(':'));
        const QStringList range = parts[0].split(QLatin1Char('-'));
        const QStringList values = parts[1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int first = range[0].toInt();
        const int last = range.size() > 1 ? range[1].toInt() : first;
        // Each row must start where the last one ended and hold as many colours as its range says,
        // so a slip in the table is not taken for a fault in the palette.
        ASSERT_EQ(first, hex.size());
        ASSERT_EQ(values.size(), last - first + 1);
        hex += values;
    }
    ASSERT_EQ(hex.size(), 177);

    RColorScale scale;
    EXPECT_EQ(scale.colorCount, 177);
    EXPECT_EQ(scale.paletteName, "Qel");
    const QVector<QRgb> table = scale.colorTable();
    ASSERT_EQ(table.size(), 177);
    for (int i = 0; i < 177; ++i) {
        // The table holds RRGGBB only; the top byte adds full opacity.
        const QRgb expected = 0xFF000000u | hex[i].toUInt(nullptr, 16);
        EXPECT_EQ(table[i], expected) << i;
        EXPECT_EQ(scale.colors[i].rgba(), expected) << i;
    }
    QString red, green, blue;
    EXPECT_EQ(scale.jsonColorData(red, green, blue), 177);
    // The decimal forms of the table's bytes: CC is 204, B3 is 179 and 1A is 26, and the last
    // blue, CE, is 206.
    EXPECT_TRUE(red.startsWith("[0,0,0,0,204,179,179,204,128,128,26,0,255,255,255,255,26,")) << red.toStdString();
    EXPECT_TRUE(blue.endsWith(",206]")) << blue.toStdString();
}

TEST(RColorScale, ValuesToPositions)
{
    RColorScale unbounded;
    // The middle of the positions 33 to 143.
    EXPECT_DOUBLE_EQ(unbounded.colorfIndex(0), 88);

    RColorScale scale(0, 10, -0.1, 0.1, QString());
    struct
    {
        double z;
        int position;
    } cases[] = {{10, 143}, {10.0001, 143}, {11, 144}, {-1, 32}, {std::nan(""), 15}, {0, 33}, {5, 88}, {-0.00001, 33}};
    // With p the projected value, the position is 33 + 110 p: 5 projects to 0.5 and gives 88.
    // Values a hair outside the range take the end position, as 10.0001 gives 143 and -0.00001
    // gives 33, while 11 and -1 count as outside.
    for (const auto& c : cases) {
        EXPECT_EQ(int(scale.colorfIndex(c.z)), c.position) << c.z;
        EXPECT_EQ(scale.zColor(c.z), scale.colors[c.position]) << c.z;
    }
    EXPECT_DOUBLE_EQ(scale.projectedValue(5), 0.5);
    const double p = scale.projectedValue(2.5);
    // 2.5 is a quarter of the way from -0.1 to 0.1, so the projection takes tanh(-0.05), rescaled
    // so that the ends of the range become 0 and 1. The result is about 0.2494, slightly off the
    // linear 0.25.
    EXPECT_NEAR(p, (std::tanh(-0.05) - std::tanh(-0.1)) / (2 * std::tanh(0.1)), 1e-15);
    EXPECT_NEAR(scale.unprojectedValue(p), 2.5, 1e-12);
    EXPECT_GT(scale.projectedValue(11), 1.001);

    // Between two palette entries the colour is interpolated; at an entry it is that entry.
    const QColor a = scale.colors[40];
    const QColor b = scale.colors[41];
    const QColor mid = scale.colorf(40.25);
    // The margin allows for QColor storing its components as 16-bit integers.
    EXPECT_NEAR(mid.redF(), a.redF() + 0.25 * (b.redF() - a.redF()), 1e-4);
    EXPECT_NEAR(mid.greenF(), a.greenF() + 0.25 * (b.greenF() - a.greenF()), 1e-4);
    EXPECT_EQ(scale.colorf(40), a);
    EXPECT_EQ(scale.zColorf(10), scale.colors[143]);
    // Positions stay inside the palette.
    EXPECT_EQ(scale.colorf(255.5), scale.colors[255]);
    EXPECT_EQ(scale.colorf(-3), scale.colors[0]);
    // 1e300 does not fit an int, so the position must be limited before it is converted. The limit
    // is the last of 256 entries, not the colour count of 177.
    EXPECT_EQ(scale.colorf(1e300), scale.colors[255]);
    EXPECT_EQ(scale.colorf(std::nan("")), scale.colors[15]);

    double z0, z1, lo, hi, first, minor, major;
    // For 0 to 10 the range stays as it is, with major ticks every 2 and minor ticks every 1.
    scale.autoZScale(z0, z1, lo, hi, first, minor, major);
    EXPECT_EQ(z0, 0);
    EXPECT_EQ(z1, 10);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(hi, 10);
}

TEST(RColorScale, RangesAndNonLinearity)
{
    RColorScale scale(0, 10, -0.1, 0.1, QString());
    // A relative change of 1e-10 counts as none: the call returns false and the old maximum stays.
    EXPECT_FALSE(scale.setZRange(0, 10 * (1 + 1e-10)));
    EXPECT_EQ(scale.zMax, 10);
    EXPECT_TRUE(scale.setZRange(0, 20));
    EXPECT_EQ(scale.zScale, 1.0 / 20);

    int median = 0;
    int strength = 0;
    // The stretch can be given as two integers or as its two limits. Both pairs used here fit a
    // width of (200 - strength) / 20: strength 196 gives 0.2 and 160 gives 2. The median then
    // places that width, with 100 centring it on zero and 0 putting all of it below zero.
    scale.pValues(median, strength);
    EXPECT_EQ(median, 100);
    EXPECT_EQ(strength, 196);
    // Integer arguments pick the median and strength overload, and these restate the current
    // setting, so nothing changes.
    EXPECT_FALSE(scale.setNonLinearity(100, 196));
    EXPECT_DOUBLE_EQ(scale.nlLow, -0.1);
    EXPECT_DOUBLE_EQ(scale.nlHigh, 0.1);
    EXPECT_TRUE(scale.setNonLinearity(0, 160));
    EXPECT_DOUBLE_EQ(scale.nlLow, -2);
    EXPECT_DOUBLE_EQ(scale.nlHigh, 0);
    scale.pValues(median, strength);
    EXPECT_EQ(median, 0);
    EXPECT_EQ(strength, 160);
    // Floating-point arguments pick the overload for the limits, which are put in order: -0.5
    // becomes the low one and the width is 1.5. Giving the same two the other way round is no
    // change.
    EXPECT_TRUE(scale.setNonLinearity(1.0, -0.5));
    EXPECT_EQ(scale.nlLow, -0.5);
    EXPECT_EQ(scale.nlWidth, 1.5);
    EXPECT_FALSE(scale.setNonLinearity(-0.5, 1.0));

    EXPECT_TRUE(scale.setup(0, 20, -0.5, 1.0 + 1e-6));
    // A step of 1e-12 is ignored, whereas the step of 1e-6 above counted as a change. Below, the
    // range differs only by 1e-12, so it is the limit going back to 1.0 that makes the call return
    // true.
    EXPECT_FALSE(scale.setup(0, 20, -0.5, 1.0 + 1e-6 + 1e-12));
    EXPECT_TRUE(scale.setup(0, 20 + 1e-12, -0.5, 1.0));

    EXPECT_TRUE(scale.setAutoAdjustingNonLinearity(true));
    EXPECT_FALSE(scale.setAutoAdjustingNonLinearity(true));
    EXPECT_TRUE(scale.setAlpha(100));
    EXPECT_FALSE(scale.setAlpha(100));
    // An alpha above 255 is refused and the old one stays, as the next check shows.
    EXPECT_FALSE(scale.setAlpha(256));
    EXPECT_EQ(scale.colors[176].alpha(), 100);
    // The table is opaque whatever the alpha of the colours.
    EXPECT_EQ(scale.colorTable()[176] >> 24, 255u);
}

// The expected numbers follow from the bins above half the largest count. Their starts are
// averaged without weights: bins 2, 3 and 4 give 3, and the median is 196 - int(58.5) = 138.
// Weighting by the counts would give 137. The deviation divides by the number of bins less one, so
// it is 1 here, and the strength is 196 - 50 = 146.
TEST(RColorScale, AutomaticNonLinearity)
{
    RHistogram h;
    h.binCount = 10;
    h.start = 0;
    h.binWidth = 1;
    struct
    {
        std::vector<double> counts;
        int median;
        int strength;
    } cases[] = {
        // Bins 2..4 above half the largest count: mean 3, deviation 1.
        {{0, 1, 8, 10, 9, 2, 0, 0, 0, 0}, 196 - int(3 * 195 / 10.0), 196 - 50},
        // One bin: the deviation is the bin width.
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, 196 - int(9 * 195 / 10.0), 196 - 50},
        // Two bins 2 apart: deviation sqrt(2).
        {{0, 0, 0, 0, 0, 0, 0, 7, 0, 7}, 196 - int(8 * 195 / 10.0), 196 - int(50 / std::sqrt(2.0))},
        {{0, 0, 4, 0, 0, 0, 0, 0, 0, 0}, 196 - int(2 * 195 / 10.0), 196 - 50},
    };
    for (const auto& c : cases) {
        RColorScale scale(0, 10, -0.1, 0.1, QString());
        h.counts = c.counts;
        int median = -1;
        int strength = -1;
        scale.autoAdjust(0, 10, &h, median, strength);
        EXPECT_EQ(median, c.median);
        EXPECT_EQ(strength, c.strength);
        // A second scale given the expected pair by hand shows that autoAdjust also applies the
        // numbers it reports.
        RColorScale expected(0, 10, -0.1, 0.1, QString());
        expected.setNonLinearity(c.median, c.strength);
        EXPECT_EQ(scale.nlLow, expected.nlLow);
        EXPECT_EQ(scale.nlHigh, expected.nlHigh);
    }
    h.counts = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    h.binWidth = 0.01;
    RColorScale narrow(0, 10, -0.1, 0.1, QString());
    int median = -1;
    int strength = -1;
    narrow.autoAdjust(0, 10, &h, median, strength);
    // A single bin of width 0.01 would take 50 / 0.01 = 5000 off the strength; the reduction stops
    // at 51, which leaves 145.
    EXPECT_EQ(strength, 145);

    // Without a bin to centre on (all empty), over an empty range, or without a histogram the
    // non-linearity stays.
    RColorScale scale(0, 10, -0.3, 0.2, QString());
    h.counts.assign(10, 0);
    scale.autoAdjust(0, 10, &h, median, strength);
    EXPECT_EQ(scale.nlLow, -0.3);
    int m = 0, s = 0;
    // With no bin to use, the outputs report the setting in force instead of keeping their old
    // contents.
    scale.pValues(m, s);
    EXPECT_EQ(median, m);
    EXPECT_EQ(strength, s);
    h.counts[4] = 3;
    scale.autoAdjust(5, 5, &h, median, strength);
    EXPECT_EQ(scale.nlLow, -0.3);
    // The marker shows that without a histogram the outputs are not even written.
    median = -7;
    scale.autoAdjust(0, 10, nullptr, median, strength);
    EXPECT_EQ(median, -7);
    EXPECT_EQ(scale.nlLow, -0.3);
}

namespace {
// Records of an index, red, green and blue. Red rises by 1/300 a record, so it stays below 1 up to
// 300 records and has to be limited beyond that.
QByteArray paletteRecords(int n)
{
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += QByteArray::number(i) + " " + QByteArray::number(i / 300.0) + " 0.5 1\n";
    return text;
}
} // namespace

TEST(RColorScale, PaletteFiles)
{
    QTemporaryDir dir;
    struct
    {
        QByteArray text;
        int colours;
        QRgb first;
    } cases[] = {
        {paletteRecords(20), 20, qRgb(0, 127, 255)},
        {paletteRecords(300), 256, qRgb(0, 127, 255)},
        {"1 0.1 0.2 0.3 2 1.5 -0.2 nan\n3 0.4 0.5", 2, qRgb(25, 51, 76)},
        {"1 inf 1e999 0.25e1 x 0 0 0", 1, qRgb(0, 0, 255)},
        {"", 0, qRgb(0, 0, 0)},
        {"1.0 0.5 0.5 0.5", 1, qRgb(0, 127, 127)},
    };
    // Records are read as groups of four numbers, whatever the line breaks, and fill the palette
    // from position 0 whatever their index. Components are limited to 0..1 and cut to bytes, so
    // 0.1 gives 25. An infinite or overflowing number counts as 0, while 2.5 counts as 1. An
    // incomplete last record is dropped, and text that is no number ends the reading.
    for (const auto& c : cases) {
        const QString path = dir.filePath("test.pal");
        writeFile(path, c.text);
        RColorScale scale;
        scale.loadPalette(path);
        EXPECT_EQ(scale.colorCount, c.colours) << c.text.left(40).toStdString();
        // A file without a single record still counts as loaded, so the scale takes its path as
        // its name.
        EXPECT_EQ(scale.paletteName, path);
        if (c.colours > 0)
            EXPECT_EQ(scale.colors[0].rgba(), c.first) << c.text.left(40).toStdString();
        // Positions beyond the records keep the colours they had.
        EXPECT_EQ(scale.colors[c.colours < 176 ? 176 : 0].rgba(),
                  c.colours < 176 ? 0xFFDBD1CE : c.first);
        EXPECT_EQ(scale.colorTable().size(), c.colours);
        // The value scale still uses positions 32 to 144.
        scale.setZRange(0, 1);
        // 2 is above the range, so it takes position 144 even when the file gave fewer colours.
        EXPECT_EQ(int(scale.colorfIndex(2)), 144);
    }
    RColorScale loaded;
    loaded.loadPalette(dir.filePath("test.pal"));
    // A file that cannot be read brings back the built-in palette, not the one loaded before.
    loaded.loadPalette(dir.filePath("missing.pal"));
    EXPECT_EQ(loaded.paletteName, "Qel");
    EXPECT_EQ(loaded.colorCount, 177);
    // The constructor falls back in the same way.
    RColorScale fromFile(0, 1, -0.1, 0.1, dir.filePath("missing.pal"));
    EXPECT_EQ(fromFile.colorCount, 177);
}

TEST(RColorScale, MutatedPaletteFilesNeverCrash)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mutated.pal");
    // The fixed seed repeats the same 400 files, so a failing round can be run again.
    QRandomGenerator random(2024);
    const QByteArray pieces[] = {"-", "+", ".", "e", "E", "1e309", "nan", "inf", "\0", " ", "\n", "99999999999999999999", "x", "0x1p3"};
    const QByteArray base = paletteRecords(40);
    for (int round = 0; round < 400; ++round) {
        // The cut falls anywhere, so files may end inside a number or be empty before the edits
        // start.
        QByteArray text = base.left(int(random.bounded(base.size() + 1)));
        const int edits = int(random.bounded(20));
        // An edit needs a position in the text, so the loop stops once removals have emptied it.
        for (int k = 0; k < edits && !text.isEmpty(); ++k) {
            const int at = int(random.bounded(text.size()));
            switch (random.bounded(3)) {
            case 0:
                text[at] = char(random.bounded(256));
                break;
            case 1:
                text.insert(at, pieces[random.bounded(int(std::size(pieces)))]);
                break;
            default:
                text.remove(at, int(random.bounded(8)));
            }
        }
        // Now and then 1000 good records go in front, so the limit of 256 colours is met together
        // with the damaged tail.
        if (round % 50 == 0)
            text = paletteRecords(1000) + text;
        writeFile(path, text);
        RColorScale scale;
        scale.loadPalette(path);
        ASSERT_GE(scale.colorCount, 0);
        ASSERT_LE(scale.colorCount, 256);
        for (int i = 0; i < scale.colorCount; ++i)
            ASSERT_TRUE(scale.colors[i].isValid()) << i;
        scale.colorTable();
        scale.setZRange(-1, 1);
        // One value below the range, two inside and one above, to pass through each part of the
        // mapping.
        for (double z : {-2.0, 0.0, 0.3, 2.0})
            scale.zColorf(z);
    }
}

TEST(RColorScale, PostScriptPalette)
{
    labelRenderer();
    QTemporaryDir dir;
    const QString prolog = dir.filePath("prolog.ps");
    writeFile(prolog, "%\n");
    RPostscript::setPreamble(prolog);
    QByteArray palette;
    QByteArray line;
    // 26 colours make two full lines of 13, which shows where the output breaks.
    for (int i = 0; i < 26; ++i)
        palette += QByteArray::number(i) + " " + QByteArray::number(i / 25.0) + " 0.5 0\n";
    writeFile(dir.filePath("26.pal"), palette);
    RColorScale scale;
    scale.loadPalette(dir.filePath("26.pal"));
    ASSERT_EQ(scale.colorCount, 26);

    RPostscript ps;
    const QString path = dir.filePath("page.ps");
    ASSERT_EQ(ps.openFile(path, true, QRect(), 1, false), QEL::NoErr);
    EXPECT_EQ(scale.psSetPalette(&ps), QEL::NoErr);
    ASSERT_EQ(ps.close(), QEL::NoErr);
    RPostscript::setPreamble(QString());
    const QByteArray document = fileBytes(path);
    // What openFile writes before the table is not compared.
    const QByteArray written = document.mid(document.indexOf("%<ColorTable>"));

    // Rebuilds one component's array: each value as a fraction in six columns, with a line break
    // after the 13th and the 26th.
    auto values = [](auto component) {
        QByteArray text;
        for (int i = 0; i < 26; ++i) {
            text += QString::asprintf("%6.3f", component(i) / 255.0).toLatin1();
            if (i == 12 || i == 25)
                text += "\n";
        }
        return text;
    };
    // Components pass through bytes first: 1 / 25 of 255 is 10.2, cut to 10 and written as 10 /
    // 255 = 0.039. Green 0.5 becomes 127 in the same way.
    const QByteArray expected = "%<ColorTable>\n/red [\n" + values([](int i) { return int(i / 25.0 * 255); })
        + " ] def\n/gre [\n" + values([](int) { return 127; }) + " ] def\n/blu [\n" + values([](int) { return 0; })
        + " ] def\n%</ColorTable>\n\n";
    EXPECT_TRUE(written.startsWith(expected)) << written.toStdString();
    // Literal numbers guard against the helper above and the scale sharing the same mistake.
    EXPECT_TRUE(expected.contains("[\n 0.000 0.039 0.078"));
    // Without a document the call returns an error code and does not use the pointer.
    EXPECT_EQ(scale.psSetPalette(nullptr), QEL::FileErr);
}
