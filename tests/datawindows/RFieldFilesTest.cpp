/*
 * Writes the files of an RField, compares them with texts and byte images spelled out here, and
 * reads them back. A base path without extension names a set: .oai holds points, .oao and .oaob
 * the gridded field as text and binary, .oag the nodes with scale lengths and .oal the layout.
 * Writers and the field, grid and layout readers return 0 on success and 1 on failure, whereas
 * readData and loadReferenceField return a number of points, so 0 is their failure. A grid written
 * without scale lengths needs readLayout before readGrid.
 */
#include "datawindows/RField.h"

#include "TestFiles.h"
#include "util/QEL.h"
#include "drawing/RProjector.h"
#include "util/FileFaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

// A 12 x 3 grid: X nodes 0, 0.5, ..., 5.5; Y nodes 10, 20, 30; estimates 1.5 k - 3 with node 7
// without data; normalised distances k / 8. Decimals 1, 2 and 0, so that each axis shows its own.
std::unique_ptr<RField> gridFixture()
{
    auto field = std::make_unique<RField>(3, "Longitude", "Depth [m]", "Temperature [°C]", false, false, false, false);
    field->setDecimalCounts(1, 2, 0);
    const double points[3][3] = {{1.25, 15.5, 7.125}, {2, 25, QEL::missDOUBLE}, {4.5, 12.75, -3.5}};
    for (int i = 0; i < 3; ++i) {
        field->xData[i] = points[i][0];
        field->yData[i] = points[i][1];
        field->zData[i] = points[i][2];
    }
    // This point has no value either, so files of valid points leave it out, while files of all
    // points show how a missing value prints.
    field->valid[1] = 0;
    field->pointCount = 3;
    EXPECT_TRUE(field->allocateGrid(12, 3));
    for (int i = 0; i < 12; ++i) {
        field->xNodes[i] = 0.5 * i;
        field->xScale[i] = 0.75;
    }
    for (int j = 0; j < 3; ++j) {
        field->yNodes[j] = 10.0 * (j + 1);
        field->yScale[j] = 2.5;
    }
    // Steps of 1.5 and 1/8 are exact in binary, also as float, so expected texts and bytes need no
    // tolerance. The estimates run from -3 to 49.5.
    for (int k = 0; k < 36; ++k) {
        field->estimate[k] = 1.5 * k - 3;
        field->normDist[k] = 0.125f * k;
    }
    // Set after the loop, which would overwrite it with 7.5.
    field->estimate[7] = QEL::missDOUBLE;
    return field;
}

// A header count of 0, the node counts, then X nodes six to a line, a blank line, Y nodes, and
// estimates five to a line with X running fastest. Node 7 shows as -1e+10.
const char* const fieldText = "0\n12 3\n 0 0.5 1 1.5 2 2.5\n 3 3.5 4 4.5 5 5.5\n\n 10 20 30\n"
                              " -3 -1.5 0 1.5 3\n 4.5 6 -1e+10 9 10.5\n 12 13.5 15 16.5 18\n 19.5 21 22.5 24 25.5\n"
                              " 27 28.5 30 31.5 33\n 34.5 36 37.5 39 40.5\n 42 43.5 45 46.5 48\n 49.5\n";
const char* const normDistText = " 0 0.125 0.25 0.375 0.5\n 0.625 0.75 0.875 1 1.125\n 1.25 1.375 1.5 1.625 1.75\n"
                                 " 1.875 2 2.125 2.25 2.375\n 2.5 2.625 2.75 2.875 3\n 3.125 3.25 3.375 3.5 3.625\n"
                                 " 3.75 3.875 4 4.125 4.25\n 4.375\n";

// Matches the arguments of the fixture's writeLayout. The tic lines are a tenth of the range and
// the ltic lines a fifth, and they keep its sign: Y from 100 down to 0 gives -10 and -20.
const char* const layoutText = "   title =Temperature [°C]\n  xtitle =Longitude\n  ytitle =Depth [m]\n"
                               "    xmin =     0.00\n    xmax =    10.00\n  xstart =     0.00\n    xtic =     1.00\n"
                               "   xltic =     2.00\n    ymin =   100.00\n    ymax =     0.00\n  ystart =   100.00\n"
                               "    ytic =   -10.00\n   yltic =   -20.00\n   sxmin =     0.50\n   sxmax =     1.00\n"
                               " sxstart =     0.50\n   sxtic =     0.05\n  sxltic =     0.10\n   symin =     0.50\n"
                               "   symax =     1.00\n systart =     0.50\n   sytic =     0.05\n  syltic =     0.10\n"
                               "   xslen =    20.00\n     xof =     2.50\n   yslen =    15.00\n     yof =    -1.50\n";

class RFieldFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Gives a path without extension, since the field's readers and writers append their own.
    QString base(const char* name = "win1") const { return dir.filePath(QLatin1String(name)); }
    QByteArray bytes(const char* extension) const { return fileBytes(base() + QLatin1String(extension)); }
    int writeLayout(RField& field) const { return field.writeLayout(base(), 0, 10, 20, 2.5, 100, 0, 15, -1.5); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(RFieldFiles, PointsFileHoldsValidPointsUnlessAllAreAsked)
{
    auto field = gridFixture();
    // The decimals are three more than the counts set in gridFixture: 1, 2 and 0 become 4, 5 and
    // 3. Without errors in the field the fourth value is 1.
    ASSERT_EQ(field->writeData(base(), 0), 0);
    EXPECT_EQ(bytes(".oai"), QByteArray("1.2500 15.50000 7.125 1.000\n4.5000 12.75000 -3.500 1.000\n"));
    ASSERT_EQ(field->writeData(base(), 1), 0);
    EXPECT_EQ(bytes(".oai"),
              QByteArray("1.2500 15.50000 7.125 1.000\n2.0000 25.00000 -10000000000.000 1.000\n"
                         "4.5000 12.75000 -3.500 1.000\n"));

    // The fourth value is the point's error where the field has errors; X goes through the projector.
    RField withErrors(1, "X", "Y", "Z", false, false, true, false);
    withErrors.xData[0] = 2;
    withErrors.yData[0] = 3;
    withErrors.zData[0] = 4;
    withErrors.zErr[0] = 0.25f;
    withErrors.pointCount = 1;
    // Positions 0 to 3 stand for the decades from 1 to 1000, so 2 is written as 100. The linear Y
    // keeps its 3.
    RProjector logX(1, 1000, 0, 100, RProjector::Logarithmic, RProjector::Linear);
    ASSERT_EQ(withErrors.writeUnprojectedData(base(), &logX, 0), 0);
    EXPECT_EQ(bytes(".oai"), QByteArray("100.00000 3.00000 4.00000 0.25000\n"));
}

TEST_F(RFieldFiles, FieldFilesAsTextAndBinary)
{
    auto field = gridFixture();
    ASSERT_EQ(field->writeField(base(), 0, 0), 0);
    EXPECT_EQ(bytes(".oao"), QByteArray(fieldText));
    ASSERT_EQ(field->writeField(base(), 1, 0), 0);
    EXPECT_EQ(bytes(".oao"), QByteArray(fieldText) + normDistText);

    // The binary form has the order of the text: three 32 bit integers, then floats for X nodes, Y
    // nodes and estimates, and the distances at the end if asked for. Doubles are narrowed to
    // float.
    FileImage image;
    image.put<int32_t>(0).put<int32_t>(12).put<int32_t>(3);
    for (int i = 0; i < 12; ++i)
        image.put(float(0.5 * i));
    for (float y : {10.0f, 20.0f, 30.0f})
        image.put(y);
    for (int k = 0; k < 36; ++k)
        image.put(k == 7 ? -1e10f : float(1.5 * k - 3));
    const QByteArray estimatesOnly = image.b;
    for (int k = 0; k < 36; ++k)
        image.put(0.125f * k);
    ASSERT_EQ(field->writeField(base(), 1, 1), 0);
    EXPECT_EQ(bytes(".oaob"), image.b);
    ASSERT_EQ(field->writeField(base(), 0, 1), 0);
    EXPECT_EQ(bytes(".oaob"), estimatesOnly);
}

TEST_F(RFieldFiles, UnprojectedFieldTakesFixedDecimalsAndUnprojectedNodes)
{
    auto field = gridFixture();
    // Only X is logarithmic: X nodes become powers of ten, Y nodes stay.
    RProjector logX(1, 1e6, 0, 100, RProjector::Logarithmic, RProjector::Linear);
    // X node 0.5 becomes 10 to the power 0.5, 3.1623, and the last one, 5.5, becomes 316227.7660.
    // Fixed decimals replace the six significant digits: 4 for X, 5 for Y, 3 for estimates and 6
    // for distances.
    ASSERT_EQ(field->writeUnprojectedField(base(), &logX, 1, 0), 0);
    const QByteArray text = bytes(".oao");
    EXPECT_TRUE(text.startsWith("0\n12 3\n 1.0000 3.1623 10.0000 31.6228 100.0000 316.2278\n"
                                " 1000.0000 3162.2777 10000.0000 31622.7766 100000.0000 316227.7660\n\n"
                                " 10.00000 20.00000 30.00000\n -3.000 -1.500 0.000 1.500 3.000\n"
                                " 4.500 6.000 -10000000000.000 9.000 10.500\n"))
        << text.left(400).constData();
    EXPECT_TRUE(text.endsWith(" 3.750000 3.875000 4.000000 4.125000 4.250000\n 4.375000\n"))
        << text.right(120).constData();
}

TEST_F(RFieldFiles, GridFileAndItsUnprojectedForm)
{
    auto field = gridFixture();
    ASSERT_EQ(field->writeGrid(base()), 0);
    // A grid file lists a node and its scale length per line, X before Y, with blank lines between
    // the parts. X has 4 decimals, Y has 5 and scale lengths have 6.
    QByteArray expected = "12 3\n\n";
    for (int i = 0; i < 12; ++i)
        expected += QByteArray::number(0.5 * i, 'f', 4) + " 0.750000\n";
    expected += "\n10.00000 2.500000\n20.00000 2.500000\n30.00000 2.500000\n\n1 12  1 3 1.00 10000 1\n";
    EXPECT_EQ(bytes(".oag"), expected);

    RProjector linear(0, 10, 0, 100, RProjector::Linear, RProjector::Linear);
    ASSERT_EQ(field->writeUnprojectedGrid(base(), &linear), 0);
    // A linear projector leaves the nodes where they are, so -1 in place of the scale lengths is
    // the sole difference. On reading, -1 leads to nodes and scale lengths made from the domain.
    expected.replace(" 0.750000\n", " -1\n").replace(" 2.500000\n", " -1\n");
    EXPECT_EQ(bytes(".oag"), expected);
}

TEST_F(RFieldFiles, LayoutOfAFieldNeverEstimatedWritesAndKeepsHalfToOneScaleRanges)
{
    auto field = gridFixture();
    // Values different from 0.5 and 1 show that writing replaces them in the field too, not just
    // in the file.
    field->xScaleMin = 0.1;
    field->xScaleMax = 3;
    ASSERT_EQ(writeLayout(*field), 0);
    EXPECT_EQ(bytes(".oal"), QByteArray(layoutText));
    EXPECT_EQ(QByteArray(layoutText).count('\n'), 27);
    EXPECT_EQ(field->xScaleMin, 0.5);
    EXPECT_EQ(field->xScaleMax, 1.0);
    EXPECT_EQ(field->yScaleMin, 0.5);
    EXPECT_EQ(field->yScaleMax, 1.0);

    // An estimated field writes its own ranges.
    field->estimated = true;
    field->xScaleMin = 0.25;
    field->xScaleMax = 3;
    ASSERT_EQ(writeLayout(*field), 0);
    EXPECT_TRUE(bytes(".oal").contains("   sxmin =     0.25\n   sxmax =     3.00\n"));

    // Line ends inside a label would shift every later line.
    field->zLabel = QStringLiteral("two\nlines");
    ASSERT_EQ(writeLayout(*field), 0);
    EXPECT_TRUE(bytes(".oal").startsWith("   title =two lines\n  xtitle =Longitude\n"));
}

TEST_F(RFieldFiles, TextFieldReadsBackToTheWrittenPrecision)
{
    auto field = gridFixture();
    // Values of more digits than "%lg" keeps: they come back to six significant digits.
    for (int k = 0; k < 36; ++k) {
        field->estimate[k] = std::sqrt(2.0) * (k - 20) / 7;
        field->normDist[k] = float(k) / 3;
    }
    field->xNodes[5] = 2.0 / 3;
    ASSERT_EQ(field->writeField(base(), 1, 0), 0);

    RField read;
    // readField leaves labels alone; they come with the layout file.
    read.zLabel = QStringLiteral("kept");
    ASSERT_EQ(read.readField(base(), 1, 0), 0);
    ASSERT_EQ(read.nx, 12);
    ASSERT_EQ(read.ny, 3);
    EXPECT_EQ(read.zLabel, QStringLiteral("kept"));
    // Six significant digits are off by at most 5 in the seventh, a relative 5e-6. Below magnitude
    // 1 the bound is the absolute 5e-6, which also covers 0.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 5e-6 * std::max(1.0, std::fabs(b)); };
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(near(read.xNodes[i], field->xNodes[i])) << i;
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(read.yNodes[j], field->yNodes[j]);
    for (int k = 0; k < 36; ++k) {
        EXPECT_TRUE(near(read.estimate[k], field->estimate[k])) << k;
        EXPECT_TRUE(near(read.normDist[k], field->normDist[k])) << k;
    }

    // The binary form holds floats and reads back exactly as floats.
    ASSERT_EQ(field->writeField(base(), 1, 1), 0);
    ASSERT_EQ(read.readField(base(), 1, 1), 0);
    for (int k = 0; k < 36; ++k) {
        EXPECT_EQ(read.estimate[k], double(float(field->estimate[k]))) << k;
        EXPECT_EQ(read.normDist[k], field->normDist[k]) << k;
    }
    EXPECT_EQ(read.xNodes[5], double(float(2.0 / 3)));

    // Negative node counts are taken as their magnitude.
    ASSERT_TRUE(writeFile(base("neg") + ".oao", "0\n-2 -2\n 1 2\n 3 4\n 5 6 7 8\n"));
    ASSERT_EQ(read.readField(base("neg"), 0, 0), 0);
    EXPECT_EQ(read.nx, 2);
    EXPECT_EQ(read.estimate[3], 8.0);
}

TEST_F(RFieldFiles, UnprojectedGridReadsBackAsEquidistantNodesOverTheLayoutDomain)
{
    auto field = gridFixture();
    RProjector linear(0, 10, 0, 100, RProjector::Linear, RProjector::Linear);
    ASSERT_EQ(field->writeUnprojectedGrid(base(), &linear), 0);
    ASSERT_EQ(writeLayout(*field), 0);

    RField read;
    // The layout goes first: with -1 as scale lengths readGrid passes over the file's node
    // positions and spreads the nodes over the domain read here.
    ASSERT_EQ(read.readLayout(base()), 0);
    EXPECT_EQ(read.zLabel, QStringLiteral("Temperature [°C]"));
    EXPECT_EQ(read.xLabel, QStringLiteral("Longitude"));
    EXPECT_EQ(read.yLabel, QStringLiteral("Depth [m]"));
    EXPECT_EQ(read.xMin, 0.0);
    EXPECT_EQ(read.xMax, 10.0);
    EXPECT_EQ(read.yMin, 100.0);
    EXPECT_EQ(read.yMax, 0.0);
    ASSERT_EQ(read.readGrid(base()), 0);
    ASSERT_EQ(read.nx, 12);
    ASSERT_EQ(read.ny, 3);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(read.xNodes[i], 10.0 * i / 11, 1e-12) << i;
        // The scale length is 7.5 percent of the range, 0.75 of 10 in X and 7.5 of 100 in Y. X
        // happens to match the 0.75 of gridFixture, so Y, which has 2.5 there, is the telling
        // check.
        EXPECT_DOUBLE_EQ(read.xScale[i], 0.75);
    }
    const double ys[] = {100, 50, 0};
    for (int j = 0; j < 3; ++j) {
        EXPECT_DOUBLE_EQ(read.yNodes[j], ys[j]);
        EXPECT_DOUBLE_EQ(read.yScale[j], 7.5);
    }
    EXPECT_DOUBLE_EQ(read.xScaleMax, 0.75);
    EXPECT_DOUBLE_EQ(read.yScaleMax, 7.5);
    EXPECT_DOUBLE_EQ(read.xScaleMin, 0.75);

    // Scale lengths written as they are give their ranges.
    field->xScale[3] = 2;
    ASSERT_EQ(field->writeGrid(base()), 0);
    ASSERT_EQ(read.readGrid(base()), 0);
    EXPECT_DOUBLE_EQ(read.xNodes[3], 1.5);
    EXPECT_DOUBLE_EQ(read.xScaleMin, 0.75);
    EXPECT_DOUBLE_EQ(read.xScaleMax, 2);
    EXPECT_DOUBLE_EQ(read.yScaleMin, 2.5);
}

TEST_F(RFieldFiles, PointsFileReadsEveryRecordAlsoWithoutAFinalLineEnd)
{
    // The last record ends with the file, and -1e10 is the missing mark, so that point loads with
    // its valid flag cleared.
    ASSERT_TRUE(writeFile(base() + ".oai", "1.5 2.5 3.5 1\n-4 5e1 -1e10 1\n7 8 9 0.5"));
    RField field;
    field.zLabel = QStringLiteral("old");
    EXPECT_EQ(field.readData(base()), 3);
    ASSERT_EQ(field.pointCount, 3);
    EXPECT_EQ(field.zLabel, QString());
    const double expected[3][3] = {{1.5, 2.5, 3.5}, {-4, 50, QEL::missDOUBLE}, {7, 8, 9}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(field.xData[i], expected[i][0]);
        EXPECT_EQ(field.yData[i], expected[i][1]);
        EXPECT_EQ(field.zData[i], expected[i][2]);
        EXPECT_EQ(field.xt[i], float(expected[i][0]));
        EXPECT_EQ(field.valid[i], i == 1 ? 0 : 1);
    }
    // The fourth number of a record has to be there but is not kept as an error.
    EXPECT_EQ(field.zErr, nullptr);

    // Reading stops at the first incomplete record.
    ASSERT_TRUE(writeFile(base() + ".oai", "1 2 3 4\n5 6 7 8\n9 10 x 12\n13 14 15 16\n"));
    // The third record breaks at x, and the fourth is not reached though it is complete.
    EXPECT_EQ(field.readData(base()), 2);
}

TEST_F(RFieldFiles, ReferenceFieldLoadsPointsLayoutAndGridThenTiles)
{
    auto field = gridFixture();
    RProjector linear(0, 10, 0, 100, RProjector::Linear, RProjector::Linear);
    ASSERT_EQ(field->writeData(base(), 0), 0);
    ASSERT_EQ(field->writeUnprojectedGrid(base(), &linear), 0);
    // Y runs upwards here, 0 to 100, unlike in the fixture's writeLayout, and the grid with -1
    // takes its nodes and scale lengths from this domain.
    ASSERT_EQ(field->writeLayout(base(), 0, 10, 20, 2.5, 0, 100, 15, -1.5), 0);

    RField reference;
    // Two points, since writeData left out the flagged one; hence (4.5, 12.75) has index 1 in the
    // reference field and not 2.
    EXPECT_EQ(reference.loadReferenceField(base()), 2);
    EXPECT_EQ(reference.xLabel, QStringLiteral("Longitude"));
    EXPECT_EQ(reference.tiledPointCount, 2);
    EXPECT_EQ(reference.findClosePoint(4.4, 12.8, 1, 1), 1);
    double sdv, normDist;
    int count;
    EXPECT_NEAR(reference.estimateValue(1.25, 15.5, 1, 1, sdv, normDist, count), 7.125, 1e-9);
    // The other point is 3.25 away in X, more than four scale lengths of 0.75, and does not take
    // part.
    EXPECT_EQ(count, 1);

    // Without a grid the points cannot be looked up.
    QFile::remove(base() + ".oag");
    RField withoutGrid;
    EXPECT_EQ(withoutGrid.loadReferenceField(base()), 0);
}

TEST_F(RFieldFiles, DamagedFilesFailCleanly)
{
    // Builds a binary file from 32 bit counts followed by floats. Two by two nodes need 2 + 2 + 4
    // = 8 floats, so 7 is one short.
    const auto floats = [](std::initializer_list<int32_t> counts, int values) {
        FileImage image;
        for (int32_t c : counts)
            image.put(c);
        for (int i = 0; i < values; ++i)
            image.put(1.0f);
        return image.b;
    };
    // The oversized counts ask for more than the file can hold. 65536 * 65536 is 0 in 32 bits, so
    // the product needs a wider type, and INT32_MIN has no positive counterpart to take as
    // magnitude. readField accepts -2 as a node count, but readGrid refuses it.
    struct Case
    {
        const char* what;
        const char* extension;
        QByteArray content;
    } cases[] = {
        {"empty field", ".oao", ""},
        {"counts only", ".oao", "0\n12 3\n"},
        {"one estimate short", ".oao", "0\n2 2\n 1 2\n 3 4\n 5 6 7\n"},
        {"more nodes than the file holds", ".oao", "0\n2000000000 2000000000\n 1 2\n 3 4\n"},
        {"product beyond 32 bits", ".oao", "0\n65536 65536\n 1\n"},
        {"negative header count", ".oao", "-1\n2 2\n 1 2\n 3 4\n 5 6 7 8\n"},
        {"header records missing", ".oao", "3\n2 2\n 1 2\n 3 4\n 5 6 7 8\n"},
        {"zero node count", ".oao", "0\n0 2\n 1 2\n"},
        {"unparsable count", ".oao", "0\nab 2\n"},
        {"unparsable estimate", ".oao", "0\n2 2\n 1 2\n 3 4\n 5 6 x 8\n"},
        {"binary too short for counts", ".oaob", floats({0, 2}, 0)},
        {"binary one float short", ".oaob", floats({0, 2, 2}, 7)},
        {"binary oversized counts", ".oaob", floats({0, 100000, 100000}, 8)},
        {"binary most negative count", ".oaob", floats({0, INT32_MIN, 2}, 8)},
        {"binary negative header count", ".oaob", floats({-1, 2, 2}, 8)},
        {"binary header records missing", ".oaob", floats({1000, 2, 2}, 8)},
        {"empty grid", ".oag", ""},
        {"grid without separator line", ".oag", "2 2"},
        {"grid one Y node short", ".oag", "2 2\n\n1 1\n2 1\n\n3 1\n"},
        {"grid node without scale", ".oag", "2 2\n\n1 1\n2\n\n3 1\n4 1\n"},
        {"grid oversized counts", ".oag", "2000000000 2000000000\n\n1 1\n2 1\n"},
        {"grid negative count", ".oag", "-2 2\n\n1 1\n2 1\n\n3 1\n4 1\n"},
        {"grid unparsable node", ".oag", "2 2\n\nx 1\n2 1\n\n3 1\n4 1\n"},
        {"layout nine lines", ".oal",
         "   title =a\n  xtitle =b\n  ytitle =c\n    xmin =     0.00\n"
         "    xmax =     1.00\n  xstart =\n    xtic =\n   xltic =\n    ymin =     0.00\n"},
        {"layout unparsable range", ".oal",
         "   title =a\n  xtitle =b\n  ytitle =c\n    xmin =      abc\n"
         "    xmax =     1.00\n\n\n\n    ymin =     0.00\n    ymax =     1.00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(base() + c.extension, c.content));
        RField field;
        const QByteArray extension(c.extension);
        if (extension == ".oao" || extension == ".oaob") {
            EXPECT_EQ(field.readField(base(), 0, extension == ".oaob"), 1);
            EXPECT_EQ(field.nx, 0);
            EXPECT_EQ(field.estimate, nullptr);
        } else if (extension == ".oag") {
            EXPECT_EQ(field.readGrid(base()), 1);
            EXPECT_EQ(field.nx, 0);
            EXPECT_EQ(field.xNodes, nullptr);
        } else {
            EXPECT_EQ(field.readLayout(base()), 1);
        }
    }

    // Points files without a complete record read as nothing and leave the field as it was.
    auto field = gridFixture();
    // A heading line is not skipped: its first word fails as a number, and nothing is read.
    for (const char* points : {"", "X Y Z E\n1 2 3 4\n", "1 2 3\n", "\n\n\n"}) {
        SCOPED_TRACE(points);
        ASSERT_TRUE(writeFile(base() + ".oai", points));
        EXPECT_EQ(field->readData(base()), 0);
        EXPECT_EQ(field->pointCount, 3);
        EXPECT_EQ(field->nx, 12);
    }
    // Missing files.
    RField empty;
    EXPECT_EQ(empty.readData(base("none")), 0);
    EXPECT_EQ(empty.readField(base("none"), 0, 0), 1);
    EXPECT_EQ(empty.readGrid(base("none")), 1);
    EXPECT_EQ(empty.readLayout(base("none")), 1);
}

TEST_F(RFieldFiles, WritersThatCannotCompleteReturnOneAndLeaveTheOldFile)
{
    auto field = gridFixture();
    RProjector linear(0, 10, 0, 100, RProjector::Linear, RProjector::Linear);
    struct Writer
    {
        const char* extension;
        // One signature for all writers, so the three failures below are tried on each. The
        // lambdas that need a projector hold it by reference, and it outlives the table.
        std::function<int(RField&, const QString&)> write;
    } writers[] = {
        {".oai", [](RField& f, const QString& b) { return f.writeData(b, 1); }},
        {".oai", [&](RField& f, const QString& b) { return f.writeUnprojectedData(b, &linear, 0); }},
        {".oao", [](RField& f, const QString& b) { return f.writeField(b, 1, 0); }},
        {".oaob", [](RField& f, const QString& b) { return f.writeField(b, 1, 1); }},
        {".oao", [&](RField& f, const QString& b) { return f.writeUnprojectedField(b, &linear, 0, 0); }},
        {".oag", [](RField& f, const QString& b) { return f.writeGrid(b); }},
        {".oag", [&](RField& f, const QString& b) { return f.writeUnprojectedGrid(b, &linear); }},
        {".oal", [](RField& f, const QString& b) { return f.writeLayout(b, 0, 1, 2, 3, 4, 5, 6, 7); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.extension);
        const QString path = base() + w.extension;
        ASSERT_TRUE(writeFile(path, "old contents\n"));
        {
            // The finished file cannot be put in the old one's place.
            FileFaultInjection refusal(FileStep::Move, QLatin1String(w.extension));
            // The writer runs while the injected fault is in force; the fault ends with this
            // block, so the later attempts fail for their own reasons.
            EXPECT_EQ(w.write(*field, base()), 1);
        }
        EXPECT_EQ(fileBytes(path), QByteArray("old contents\n"));
        // The listing also shows that no half-written temporary file stays behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QFileInfo(path).fileName()});

        // A folder standing where the file goes.
        const QString blocked = base("blocked") + w.extension;
        ASSERT_TRUE(QDir().mkpath(blocked));
        EXPECT_EQ(w.write(*field, base("blocked")), 1);
        EXPECT_TRUE(QFileInfo(blocked).isDir());

        // And a folder that does not exist.
        EXPECT_EQ(w.write(*field, base("missing/win1")), 1);
        // The listing above expects a single file, and some extensions come up twice, so the file
        // and the blocking folder both go before the next writer.
        ASSERT_TRUE(QFile::remove(path));
        QDir(blocked).removeRecursively();
    }
}

TEST_F(RFieldFiles, SpreadsheetDumpOfPointsNodesAndTiles)
{
    RField field(2, "X", "Y", "Z", false, false, true, false);
    const double points[2][3] = {{0.25, 0.5, 3}, {0.75, 0.25, 4}};
    for (int i = 0; i < 2; ++i) {
        field.xData[i] = points[i][0];
        field.yData[i] = points[i][1];
        field.zData[i] = points[i][2];
    }
    field.zErr[0] = 0.5f;
    field.valid[1] = 0;
    field.pointCount = 2;
    ASSERT_GT(field.setupGrid(0, 1, 50, 0, 1, 50, 2, 2, EquidistantGrid), 0);
    const QString path = dir.filePath(QStringLiteral("dump.txt"));
    field.exportToSpreadsheet(path);
    const QList<QByteArray> lines = fileBytes(path).split('\n');
    // A heading, 2 points, 4 nodes and the empty piece after the last line end make 8.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "Cruise\tStation\tX\tXt\tY\tYt\tZ\tsdvZ/nErr\tnDist\tfZ");
    EXPECT_EQ(lines[1], "Data\t1\t0.25\t0.25\t0.5\t0.5\t3\t0.5\t\t1");
    EXPECT_EQ(lines[2], "Data\t2\t0.75\t0.75\t0.25\t0.25\t4\t-1e+10\t\t0");
    // Nothing has been estimated, so nodes show the missing mark and the large spread and
    // distance. They are named ix/iy with X running fastest.
    EXPECT_EQ(lines[3], "Grid\t0/0\t0\t0\t0\t0\t-1e+10\t1e+10\t1e+10\t");
    EXPECT_EQ(lines[4], "Grid\t1/0\t1\t1\t0\t0\t-1e+10\t1e+10\t1e+10\t");
    EXPECT_EQ(lines[6], "Grid\t1/1\t1\t1\t1\t1\t-1e+10\t1e+10\t1e+10\t");
    EXPECT_EQ(lines[7], "");

    const QList<QByteArray> tiles = fileBytes(path + "_tile_").split('\n');
    // The tile file has a heading, 1600 tiles of a 40 x 40 raster and the empty piece at the end.
    // Tile (0, 1) is entry 1 + 40 = 41, and an empty tile has offset -1.
    ASSERT_EQ(tiles.size(), 40 * 40 + 2);
    EXPECT_EQ(tiles[0], "ix\tiy\tnPts\toffset");
    EXPECT_EQ(tiles[1], "0\t0\t0\t-1");
    EXPECT_EQ(tiles[2], "1\t0\t0\t-1");
    EXPECT_EQ(tiles[41], "0\t1\t0\t-1");
}
