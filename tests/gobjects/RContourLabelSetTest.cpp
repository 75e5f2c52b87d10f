/*
 * Checks which contour lines get labels, where along the line they sit, at what angle, in what
 * order, and how a label is saved. Contours are built by hand as straight stroked lines, so the
 * expected place and angle follow from simple arithmetic. A helper runs the label set over a list
 * of contours, optionally with a clip polygon and a field, and returns the labels. The field
 * serves two ends: its grid size sets how long lines are divided, and its distances steer labels
 * away from badly estimated nodes.
 */
#include "TestFiles.h"
#include "datawindows/RField.h"
#include "gobjects/RContour.h"
#include "gobjects/RContourLabelSet.h"
#include "gobjects/RSegmentedPolygon.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// A contour holding one stroked straight line of m nodes, one unit apart along (dx, dy).
std::unique_ptr<RContour> line(double level, LineWidth width, int m, double x0, double y0, double dx, double dy,
                               int labelCount = 1, double lineColor = 0)
{
    // The literals at the end are the label colour 3 and the font size 12, which the first test
    // looks for in the labels.
    auto contour = std::make_unique<RContour>(level, lineColor, width, lsSolid, labelCount, 3, 12);
    auto* polygon = new RSegmentedPolygon;
    for (int k = 0; k < m; ++k)
        polygon->addNode(QPointF(x0 + k * dx, y0 + k * dy), true);
    // The polygon is ended after its last node and before the contour gets it. The contour is
    // handed the raw pointer, and nothing here deletes it.
    polygon->endPolygon();
    contour->addPolygon(polygon);
    return contour;
}

// The contours stay owned by the caller and must outlive the call. The label set is temporary, so
// its list is returned by value.
QList<RContourLabel> labelsOf(const std::vector<RContour*>& contours, QPolygonF* clip = nullptr,
                              RField* field = nullptr, double maximumDistance = 1)
{
    return RContourLabelSet(QList<RContour*>(contours.begin(), contours.end()), 1, 1, clip, field, maximumDistance)
        .labelList();
}

// A grid of nx x ny nodes one unit apart, normalised distances 0.
struct Field
{
    Field(int nx, int ny)
    {
        // The grid must be allocated before its node and distance arrays are filled.
        field.allocateGrid(nx, ny);
        for (int i = 0; i < nx; ++i)
            field.xNodes[i] = i;
        for (int j = 0; j < ny; ++j)
            field.yNodes[j] = j;
        for (int k = 0; k < nx * ny; ++k)
            field.normDist[k] = 0;
    }
    RField field;
};
} // namespace

TEST(ContourLabelSet, WhichLinesGetLabels)
{
    // The lowest node count that yields a label is 21. A line colour of -1 means no line and hence
    // no label, while -2 is a line coloured by value and is labelled.
    struct
    {
        const char* name;
        int nodes;
        int labelCount;
        double lineColor;
        int labels;
    } cases[] = {
        {"labelled", 30, 1, 0, 1},
        {"label count 0", 30, 0, 0, 0},
        {"no line", 30, 1, -1, 0},
        {"twenty nodes", 20, 1, 0, 0},
        {"twenty-one nodes", 21, 1, 0, 1},
        {"coloured by value", 30, 1, -2, 1},
    };
    for (const auto& c : cases) {
        auto contour = line(5, lwThin, c.nodes, 0, 0, 1, 0, c.labelCount, c.lineColor);
        const QList<RContourLabel> labels = labelsOf({contour.get()});
        // Ends the test on a wrong count, so that the first label is read only when it exists.
        ASSERT_EQ(labels.size(), c.labels) << c.name;
        if (c.labels) {
            EXPECT_EQ(labels[0].spec.level, 5) << c.name;
            EXPECT_EQ(labels[0].spec.labelColor, 3) << c.name;
            EXPECT_EQ(labels[0].spec.fontSize, 12) << c.name;
        }
    }
    // A straight horizontal piece is labelled at the candidate nearest its middle.
    auto straight = line(1, lwThin, 30, 0, 0, 1, 0);
    const QList<RContourLabel> middle = labelsOf({straight.get()});
    ASSERT_EQ(middle.size(), 1);
    // The nodes run from 0 to 29 with the middle at 14.5, so node 15 is half a unit away from it.
    EXPECT_EQ(middle[0].x, 15);
    EXPECT_EQ(middle[0].angle, 0);
}

TEST(ContourLabelSet, LongSegmentsAreCutIntoPiecesByTheGridSize)
{
    // The line has 1000 nodes and the grid is 250 wide, which gives 1000 / 250 = 4 pieces with one
    // label each. A label count of 2 gives pieces of 125 nodes and so 8 labels.
    Field f(250, 10);
    auto contour = line(1, lwThin, 1000, 0, 5, 1, 0);
    const QList<RContourLabel> labels = labelsOf({contour.get()}, nullptr, &f.field);
    ASSERT_EQ(labels.size(), 4);
    for (int k = 0; k < 4; ++k) {
        // The labels come in order along the line, each inside its own piece.
        EXPECT_GE(labels[k].x, 250 * k);
        EXPECT_LT(labels[k].x, 250 * (k + 1));
    }
    // Twice the label count, twice the pieces.
    auto dense = line(1, lwThin, 1000, 0, 5, 1, 0, 2);
    EXPECT_EQ(labelsOf({dense.get()}, nullptr, &f.field).size(), 8);
    // Badly estimated nodes push the label to the well estimated part of the piece.
    Field bad(250, 10);
    for (int j = 0; j < 10; ++j) {
        // Nodes are stored row after row, 250 to a row. The left half gets the distance 5, well
        // above the limit of 1 passed below.
        for (int i = 0; i < 125; ++i)
            bad.field.normDist[i + 250 * j] = 5;
    }
    auto piece = line(1, lwThin, 250, 0, 5, 1, 0);
    const QList<RContourLabel> avoided = labelsOf({piece.get()}, nullptr, &bad.field, 1);
    ASSERT_EQ(avoided.size(), 1);
    EXPECT_GE(avoided[0].x, 125);
}

TEST(ContourLabelSet, ThickLinesFirstAndLaterContoursBeforeEarlierOnes)
{
    // The three lines are 10 units apart, so the order tested here is that of the labels, not an
    // effect of crowding.
    auto thinEarly = line(1, lwThin, 30, 0, 0, 1, 0);
    auto thinLate = line(2, lwThin, 30, 0, 10, 1, 0);
    auto thick = line(3, lwThick, 30, 0, 20, 1, 0);
    const QList<RContourLabel> labels = labelsOf({thinEarly.get(), thinLate.get(), thick.get()});
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0].spec.level, 3);
    EXPECT_EQ(labels[1].spec.level, 2);
    EXPECT_EQ(labels[2].spec.level, 1);
    // The same contours give the same labels every time.
    const QList<RContourLabel> again = labelsOf({thinEarly.get(), thinLate.get(), thick.get()});
    ASSERT_EQ(again.size(), labels.size());
    for (int k = 0; k < labels.size(); ++k) {
        // Exact comparison is meant: a repeated run has to reach the same numbers, not merely
        // close ones.
        EXPECT_EQ(again[k].x, labels[k].x);
        EXPECT_EQ(again[k].y, labels[k].y);
        EXPECT_EQ(again[k].angle, labels[k].angle);
    }
    // A second line right on top of a labelled one keeps its label away from the first.
    auto twin = line(4, lwThin, 30, 0, 0, 1, 0);
    // Alone, each of these lines would take its label at the same point, so one of them has to
    // give way; both must still be labelled.
    const QList<RContourLabel> apart = labelsOf({thinEarly.get(), twin.get()});
    ASSERT_EQ(apart.size(), 2);
    EXPECT_NE(apart[0].x, apart[1].x);
}

TEST(ContourLabelSet, PiecesOutsideTheClipPolygonGetNone)
{
    // The polygon covers y from -1 to 5 and repeats its first corner to close. The line at y = 0
    // lies wholly inside, the one at y = 10 wholly outside.
    QPolygonF clip(QVector<QPointF>{{-1, -1}, {40, -1}, {40, 5}, {-1, 5}, {-1, -1}});
    auto inside = line(1, lwThin, 30, 0, 0, 1, 0);
    auto outside = line(2, lwThin, 30, 0, 10, 1, 0);
    const QList<RContourLabel> labels = labelsOf({inside.get(), outside.get()}, &clip);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].spec.level, 1);
}

TEST(ContourLabelSet, AnglesAreUpright)
{
    // Directions pointing left are turned by 180 degrees so that the text is not upside down: (-1,
    // -1) points to 225 and gives 45, (-1, 1) points to 135 and gives 315. Vertical lines keep
    // their direction, 90 or 270.
    struct
    {
        double dx;
        double dy;
        double angle;
    } cases[] = {
        {1, 0, 0}, {-1, 0, 0}, {1, 1, 45}, {-1, -1, 45}, {1, -1, 315}, {-1, 1, 315}, {0, 1, 90}, {0, -1, 270},
    };
    for (const auto& c : cases) {
        auto contour = line(1, lwThin, 30, 100, 100, c.dx, c.dy);
        const QList<RContourLabel> labels = labelsOf({contour.get()});
        ASSERT_EQ(labels.size(), 1) << c.dx << " " << c.dy;
        EXPECT_NEAR(labels[0].angle, c.angle, 1e-9) << c.dx << " " << c.dy;
        EXPECT_TRUE((labels[0].angle >= 0 && labels[0].angle <= 90) || (labels[0].angle >= 270 && labels[0].angle < 360));
    }
}

TEST(ContourLabelSet, LabelsAsAnnotationRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("labels.gob");
    RContourLabel label;
    label.x = 12.5;
    label.y = -3;
    label.angle = 315;
    // The spec takes the line style before the width, the reverse of the contour's own
    // constructor. Label colour and font size have fractions on purpose: the record below shows
    // 4.7 cut to 4 and 9.8 to 9.
    label.spec = RContourSpec(0.25, 0, lsSolid, lwThin, 1, 4.7, 9.8);
    {
        FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
        label.saveAsGObj(out, nullptr);
        // Closing flushes the buffered text, so it has to happen before the file is read back.
        std::fclose(out);
    }
    EXPECT_EQ(fileBytes(path),
              QByteArray(":ANNOTATION\nText=0.25\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\nx=12.5\ny=-3\nptSize=9\n"
                         "Orientation=315\ntextAlign=0\ntextColor=4\nbckgrdColor=-1\nframeColor=-1\nframeWidth=0\n"));
}
