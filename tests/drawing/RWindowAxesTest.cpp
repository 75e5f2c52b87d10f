/*
 * Checks the axes that RWindow draws and the thinning of their labels. The drawing tests mainly
 * write one axis into a PostscriptBody, read the lines and labels back out of the text with
 * regular expressions, sort them by line width or font size and compare their places with
 * multiples of L10 and t10. PostScript positions count 100 to the centimetre and the forty window
 * has one user unit per centimetre, so user x 2 is written as 200. The thinning tests use a window
 * inside a page and compare the labels left over with fixed lists or with a plain reference
 * implementation.
 */
#include "DrawingFixtures.h"
#include "PostscriptBody.h"
#include "util/QEL.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "util/RDateTime.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Ten points at factor 1: L = 10 / 28.35 cm, t = 0.34 L.
constexpr double L10 = 10 / 28.35;
// About 0.12 cm, or 11.99 PostScript units, the length of a major tic on the x axis. Minor tics
// are 0.75 of it long, and the x labels start 1.4 of it from the axis.
constexpr double t10 = 0.34 * L10;

// One segment as written to PostScript: x and y are the absolute start, dx and dy the step from
// there to the end, because the segment is drawn with a relative operator.
struct PsLine
{
    int x, y, dx, dy;
    QString width;
};

// One text with its anchor: alignment is the number stored as lorg, size the font size in points,
// angle the rotation in degrees, so 90 for the title of a y axis.
struct PsLabel
{
    int alignment;
    double size;
    QString text;
    int x, y;
    double angle;
};

std::vector<PsLine> psLines(const QByteArray& body)
{
    std::vector<PsLine> lines;
    // The groups come in the order of the struct's fields. Only a single relative segment followed
    // by its width matches, so paths written in another form are not counted.
    static const QRegularExpression re(QStringLiteral("np\\n(-?\\d+) (-?\\d+) M\\n(-?\\d+) (-?\\d+) R\\n(\\w+)\\n"));
    auto it = re.globalMatch(QString::fromLatin1(body));
    while (it.hasNext()) {
        const auto m = it.next();
        lines.push_back({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                         m.captured(5)});
    }
    return lines;
}

std::vector<PsLabel> psLabels(const QByteArray& body)
{
    std::vector<PsLabel> labels;
    // The optional middle part skips lines between the font and the text, such as a colour line,
    // and stops at the first opening parenthesis. The dot does not match a line break, so the text
    // cannot run on into the next label.
    static const QRegularExpression re(QStringLiteral(
        "/lorg (\\d+) def +([\\d.]+) SetMyFont\\n(?:[^(]*\\n)?\\((.*)\\)\\n(\\S+) (-?\\d+) (-?\\d+) rotatedText"));
    auto it = re.globalMatch(QString::fromLatin1(body));
    while (it.hasNext()) {
        const auto m = it.next();
        // PostScript has the angle before x and y while the struct has it last, hence groups 5 and
        // 6 ahead of 4.
        labels.push_back({m.captured(1).toInt(), m.captured(2).toDouble(), m.captured(3), m.captured(5).toInt(),
                          m.captured(6).toInt(), m.captured(4).toDouble()});
    }
    return labels;
}

// The whole name has to match, so asking for thin_line does not also return the very_thin_line
// segments. The order of drawing is kept, and callers index the result by it.
std::vector<PsLine> linesOfWidth(const std::vector<PsLine>& lines, const QString& width)
{
    std::vector<PsLine> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const PsLine& l) { return l.width == width; });
    return found;
}

// The tolerance absorbs the rounding of printed sizes. Size is what tells the rows apart: with
// labels of 10 points, 8 is row 1, 10 is row 2, 11 is row 3, 12 the axis title and 13 the plot
// title.
std::vector<PsLabel> labelsOfSize(const std::vector<PsLabel>& labels, double size)
{
    std::vector<PsLabel> found;
    std::copy_if(labels.begin(), labels.end(), std::back_inserter(found),
                 [&](const PsLabel& l) { return std::fabs(l.size - size) < 0.05; });
    return found;
}

// A page and a window of 0..10 x 0..5 over 10 x 5 cm inside it: one user unit per cm.
struct PageAndWindow
{
    // The order of the members matters: page is built on the image and window has page as its
    // parent, so each must exist before the next is constructed and outlive it on destruction.
    QImage image = fortyImage();
    RWindow page{nullptr, &image};
    RWindow window{&page, 0, 10, 10, 2, 0, 5, 5, 3, &image};
};

// The thinning passes read word for word: every pair visited, both counts looked at after each.
void literalThinning(const RWindow& w, RProjector::AxisID axis, double fontSize, double other,
                     QList<double>& positions, QStringList& labels, int swapSides)
{
    struct Box
    {
        double x0, x1, y0, y1;
    };
    const int n = positions.size();
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        // Positions run along the axis; all marks share the one coordinate across it.
        x[i] = axis == RProjector::X ? positions[i] : other;
        y[i] = axis == RProjector::X ? other : positions[i];
    }
    // The points move into the parent's coordinates in place, since the box sizes below are added
    // to them there.
    w.parent->convertCoords(&w, x.data(), y.data(), n, false);
    std::vector<Box> boxes;
    for (int i = 0; i < n; ++i) {
        double bw, bh;
        getStringBoxSize(labels[i], fontSize, bw, bh);
        // With swapSides set, a long label takes up its room in y instead of x.
        if (swapSides)
            std::swap(bw, bh);
        boxes.push_back({x[i] - bw / 2, x[i] + bw / 2, y[i] - bh / 2, y[i] + bh / 2});
    }
    while (positions.size() >= 2) {
        const int m = positions.size();
        std::vector<int> count(m, 0);
        // Starting at -1 lets the first pair set a candidate even with a count of 0, so the index
        // is valid whenever a label is removed.
        int highest = -1, candidate = -1;
        bool overlapped = false;
        for (int i = 0; i < m; ++i) {
            for (int j = i + 1; j < m; ++j) {
                const Box& a = boxes[i];
                const Box& b = boxes[j];
                // The comparisons are strict, so boxes that merely touch along an edge do not
                // overlap.
                if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) {
                    ++count[i];
                    ++count[j];
                    overlapped = true;
                }
                // Counts are compared while they still grow, and only a higher one replaces the
                // candidate. On a tie the label that reached the number first goes: for two
                // overlapping labels both reach 1, i is looked at before j, and the earlier label
                // is dropped.
                for (const int k : {i, j}) {
                    if (count[k] > highest) {
                        highest = count[k];
                        candidate = k;
                    }
                }
            }
        }
        if (!overlapped)
            return;
        // All three lists drop the same index and so stay parallel. The counts are then taken
        // afresh, because one removal can free several neighbours.
        positions.removeAt(candidate);
        labels.removeAt(candidate);
        boxes.erase(boxes.begin() + candidate);
    }
}

} // namespace

TEST(WindowAxes, ThinningRemovesTheMostOverlappingLabel)
{
    PageAndWindow p;
    // "WWWW" at 10 points is 0.946 cm wide.
    const struct {
        QList<double> positions;
        QList<double> kept;
    } cases[] = {
        {{0, 0.8, 1.6}, {0, 1.6}},
        {{0, 0.5}, {0.5}},
        {{0, 2, 4}, {0, 2, 4}},
        // The first of two equal counts goes: 2.2 first, then 1.4.
        {{3, 2.2, 1.4, 0.6}, {3, 0.6}},
        {{1}, {1}},
    };
    // For 0, 0.8 and 1.6 the neighbours overlap, being 0.8 apart at a width of 0.946, while the
    // outer two do not. The middle label counts 2 and the others 1, so 0.8 goes, and the next pass
    // finds nothing to remove.
    for (const auto& c : cases) {
        QList<double> positions = c.positions;
        QStringList labels;
        for (int i = 0; i < positions.size(); ++i)
            labels << QStringLiteral("WWWW");
        p.window.subsampleAxisMarkList(RProjector::X, 10, 0, &positions, &labels, 0);
        EXPECT_EQ(positions, c.kept);
        EXPECT_EQ(labels.size(), c.kept.size());
    }
    // Without a parent there is no page to measure on.
    auto alone = fortyWindow();
    QList<double> positions{0, 0.5};
    QStringList labels{"WWWW", "WWWW"};
    alone->subsampleAxisMarkList(RProjector::X, 10, 0, &positions, &labels, 0);
    EXPECT_EQ(positions.size(), 2);
}

TEST(WindowAxes, ThinningEqualsTheLiteralPasses)
{
    PageAndWindow p;
    // The fixed seed lets a failing set be repeated from the number in the message.
    std::mt19937 random(28);
    std::uniform_real_distribution<double> unit(0, 1);
    const QString characters = QStringLiteral("0123456789W.-~^");
    for (int set = 0; set < 200; ++set) {
        const int n = 2 + int(unit(random) * 40);
        // Three orders, two axes and two values of swap repeat with a period of 12, so 200 sets
        // meet each combination at least 16 times.
        const int order = set % 3; // ascending, descending, unordered
        const auto axis = set % 2 ? RProjector::Y : RProjector::X;
        const int swap = (set / 2) % 2;
        const double fontSize = 6 + 10 * unit(random);
        // From 0.2 to 1.2 times the axis length: short spans crowd the labels, long ones reach
        // past the end of the window.
        const double span = (axis == RProjector::X ? 10 : 5) * (0.2 + unit(random));
        QList<double> positions;
        QStringList labels;
        for (int i = 0; i < n; ++i) {
            positions << span * unit(random);
            QString label;
            const int length = 1 + int(unit(random) * 8);
            for (int k = 0; k < length; ++k)
                label += characters.at(int(unit(random) * characters.size()));
            labels << label;
        }
        if (order == 0)
            std::sort(positions.begin(), positions.end());
        else if (order == 1)
            std::sort(positions.begin(), positions.end(), std::greater<double>());
        // Both versions change their lists in place, so the reference needs its own copies, taken
        // after the sorting.
        QList<double> expectedPositions = positions;
        QStringList expectedLabels = labels;
        const double other = 2 * unit(random);
        literalThinning(p.window, axis, fontSize, other, expectedPositions, expectedLabels, swap);
        p.window.subsampleAxisMarkList(axis, fontSize, other, &positions, &labels, swap);
        ASSERT_EQ(positions, expectedPositions) << "set " << set;
        ASSERT_EQ(labels, expectedLabels) << "set " << set;
    }
}

TEST(WindowAxes, XAxisGeometryOnBothSides)
{
    // Side 1 is the bottom axis, whose tics and labels go down, side 2 the top axis, where they go
    // up; sign is that direction in y.
    const struct {
        int side;
        double y;
        int sign;
        int alignment;
    } cases[] = {{1, 0, -1, 1}, {2, 5, 1, 2}};
    for (const auto& c : cases) {
        auto w = fortyWindow();
        PostscriptBody body;
        int axisType = -1;
        const double offset =
            w->drawXAxis(nullptr, &body.ps, c.y, axisType, "Title", "", QEL::largeDOUBLE, QEL::largeDOUBLE, 10, 1,
                         false, nullptr, c.side);
        // The offset is the title's distance from the axis, counted positive downwards: 1.25 *
        // 0.3527 + 1.5 * 0.1199 = 0.621 cm for the bottom axis and -0.621 for the top one.
        EXPECT_NEAR(offset, -c.sign * (1.25 * L10 + 1.5 * t10), 1e-9);
        EXPECT_NEAR(offset, -c.sign * 0.621, 1e-3);
        const QByteArray ps = body.body();
        EXPECT_TRUE(ps.contains("%<X-Axis>") && ps.contains("%</X-Axis>"));
        const int Y = int(c.y * 100);
        const auto lines = psLines(ps);
        const auto minor = linesOfWidth(lines, "very_thin_line");
        const auto major = linesOfWidth(lines, "thin_line");
        // The axis line, then the majors at 0, 2, ..., 10.
        ASSERT_EQ(major.size(), 7u);
        EXPECT_EQ(major[0].dx, 1000);
        EXPECT_EQ(major[0].dy, 0);
        ASSERT_EQ(minor.size(), 11u);
        for (size_t i = 0; i < minor.size(); ++i) {
            EXPECT_EQ(minor[i].x, int(100 * i));
            EXPECT_EQ(minor[i].y, Y);
            // The end point is truncated, not the length. On the top axis 500 + 8.99 becomes 508
            // and dy is 8; on the bottom axis -8.99 becomes -8.
            EXPECT_EQ(minor[i].dy, int((Y + c.sign * 100 * 0.75 * t10)) - Y);
        }
        for (size_t i = 1; i < major.size(); ++i) {
            EXPECT_EQ(major[i].x, int(200 * (i - 1)));
            EXPECT_EQ(major[i].dy, int(Y + c.sign * 100 * t10) - Y) << "0.12 cm";
        }
        const auto labels = psLabels(ps);
        const auto row2 = labelsOfSize(labels, 10);
        ASSERT_EQ(row2.size(), 6u);
        for (size_t i = 0; i < row2.size(); ++i) {
            EXPECT_EQ(row2[i].text, QString::number(2 * i));
            EXPECT_EQ(row2[i].x, int(200 * i));
            EXPECT_EQ(row2[i].y, int(Y + c.sign * 100 * 1.4 * t10)) << "0.168 cm from the axis";
            EXPECT_EQ(row2[i].alignment, c.alignment);
        }
        const auto titles = labelsOfSize(labels, 12);
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0].text, "Title");
        EXPECT_EQ(titles[0].x, 500);
        // The bottom title lands at -62 (from -62.08), the top one at 562 (from 562.08).
        EXPECT_EQ(titles[0].y, int(Y - offset * 100));
    }
}

TEST(WindowAxes, XAxisGridGeographicAndSideZero)
{
    // On a geographic axis the axis line is the one thin line left, though the six labels remain.
    // Side 0 leaves out tics and labels but keeps the axis line and the grid.
    const struct {
        const char* what;
        int side;
        bool grid;
        bool geographic;
        size_t veryThin, thin, labels;
    } cases[] = {
        // 11 minor tics and 6 grid lines; the axis line and 6 majors.
        {"grid", 1, true, false, 17, 7, 6},
        {"geographic", 1, false, true, 11, 1, 6},
        {"side 0", 0, true, false, 6, 1, 0},
    };
    for (const auto& c : cases) {
        auto w = fortyWindow();
        if (c.geographic)
            w->projector->setProjectionType(RProjector::X, RProjector::GeographicMap);
        PostscriptBody body;
        int axisType = -1;
        w->drawXAxis(nullptr, &body.ps, 0, axisType, "", "", QEL::largeDOUBLE, QEL::largeDOUBLE, 10, 1, c.grid,
                     nullptr, c.side);
        const QByteArray ps = body.body();
        const auto lines = psLines(ps);
        EXPECT_EQ(linesOfWidth(lines, "very_thin_line").size(), c.veryThin) << c.what;
        EXPECT_EQ(linesOfWidth(lines, "thin_line").size(), c.thin) << c.what;
        EXPECT_EQ(psLabels(ps).size(), c.labels) << c.what;
        if (c.grid) {
            // Grid lines have the same width as minor tics, so width cannot separate them. Taking
            // the last one relies on the grid line at x = 10 being written after the tics.
            const auto grid = linesOfWidth(lines, "very_thin_line");
            EXPECT_EQ(grid.back().x, 1000) << c.what;
            EXPECT_EQ(grid.back().y, 0) << c.what;
            EXPECT_EQ(grid.back().dy, 500) << "grid lines span the plot, width 0";
        }
    }

    // The plot title of a top axis stands above that axis's labels.
    auto w = fortyWindow();
    PostscriptBody body;
    int axisType = -1;
    const double offset = w->drawXAxis(nullptr, &body.ps, 5, axisType, "", "Plot", QEL::largeDOUBLE,
                                       QEL::largeDOUBLE, 10, 1, false, nullptr, 2);
    const auto titles = labelsOfSize(psLabels(body.body()), 13);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].alignment, 2);
    // The offset of a top axis is negative, so subtracting it twice moves the title up, past the
    // place of an axis title, with 0.05 cm added.
    EXPECT_EQ(titles[0].y, int(100 * (5 + 0.05 - 2 * offset)));
    EXPECT_GT(titles[0].y, 500 + 100 * 1.4 * t10);
}

TEST(WindowAxes, YAxisPlacesRowThreeAndTitleBeyondTheLabels)
{
    // Y counts days from this time, so 2 on the axis is 3 January.
    RDateTime y2000(2000, 1, 1, 0, 0, 0);
    const struct {
        int side;
        double x;
        int sign;
        int alignment;
    } cases[] = {{1, 0, -1, 7}, {2, 10, 1, 8}};
    for (const auto& c : cases) {
        auto w = fortyWindow();
        // Days 3 to 13 January on Y: day numbers in row 1, "Jan 2000" in row 3.
        w->setUserDomain(0, 10, 2, 12);
        PostscriptBody body;
        int axisType = 4;
        const double offset = w->drawYAxis(nullptr, &body.ps, c.x, axisType, "Days", QEL::largeDOUBLE,
                                           QEL::largeDOUBLE, 10, 1, false, &y2000, c.side, 0);
        // This call returns the missing value instead of a distance, so the title's place is
        // checked from the PostScript text alone.
        EXPECT_EQ(offset, QEL::missDOUBLE);
        const QByteArray ps = body.body();
        EXPECT_TRUE(ps.contains("%<Y-Axis>") && ps.contains("%</Y-Axis>"));
        const int X = int(100 * c.x);
        const auto labels = psLabels(ps);
        const auto row1 = labelsOfSize(labels, 8);
        ASSERT_EQ(row1.size(), 10u);
        EXPECT_EQ(row1[0].x, int(X + c.sign * 100 * 1.5 * t10));
        EXPECT_EQ(row1[0].alignment, c.alignment);
        // Character counts: "10" in row 1 at 0.8, "Jan 2000" in row 3 at 1.1.
        const double o3 = 2.5 * t10 + 0.65 * 1.6 * L10;
        const auto row3 = labelsOfSize(labels, 11);
        ASSERT_EQ(row3.size(), 1u);
        EXPECT_EQ(row3[0].text, "Jan 2000");
        EXPECT_EQ(row3[0].x, int(X + c.sign * 100 * o3));
        // Two characters at 0.8 make 1.6 and eight at 1.1 make 8.8. The title is then 0.330 + 0.65
        // * 10.576 * 0.3527 = 2.755 cm from the axis, at x = -275 or 1275. Row 3 has just row 1 to
        // clear and stands at 0.667 cm, at -66 or 1066.
        const double o = 2.75 * t10 + 0.65 * (1.02 * 8.8 + 1.6) * L10;
        const auto titles = labelsOfSize(labels, 12);
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0].x, int(X + c.sign * 100 * o));
        EXPECT_EQ(titles[0].angle, 90);
        EXPECT_EQ(titles[0].alignment, c.side == 2 ? 1 : 2);
    }

    // With a painter the measured label widths place the title, on the labels' side.
    for (const int side : {1, 2}) {
        auto w = fortyWindow();
        QImage image = fortyImage();
        QPainter painter(&image);
        int axisType = -1;
        const double offset = w->drawYAxis(&painter, nullptr, side == 2 ? 10 : 0, axisType, "Y", QEL::largeDOUBLE,
                                           QEL::largeDOUBLE, 10, 1, false, nullptr, side, 0);
        // About 0.33 cm, the share of the distance that does not depend on the labels; going
        // beyond it shows that their width was added. As on the x axis, side 1 gives a positive
        // offset and side 2 a negative one.
        const double beyondTics = 2.75 * t10;
        if (side == 2)
            EXPECT_LT(offset, -beyondTics);
        else
            EXPECT_GT(offset, beyondTics);
        EXPECT_EQ(axisType, -1);
    }
}

TEST(WindowAxes, AxesOfUnmarkableDomainsDrawOnlyTheLine)
{
    // Each domain defeats the marking in its own way: 1e308 divided by the increment of 1e-300
    // overflows to infinity, 0 has no logarithm, and 3..3 has no width.
    const struct {
        double lo, hi;
        RProjector::ProjectionType type;
    } cases[] = {{0, 1e308, RProjector::Linear}, {0, 100, RProjector::Logarithmic}, {3, 3, RProjector::Linear}};
    for (const auto& c : cases) {
        auto w = fortyWindow();
        w->setProjector(c.lo, c.hi, 0, 5, c.type, RProjector::Linear);
        PostscriptBody body;
        int axisType = -1;
        w->drawXAxis(nullptr, &body.ps, 0, axisType, "", "", 1e-300, QEL::largeDOUBLE, 10, 1, true, nullptr, 1);
        const auto lines = psLines(body.body());
        // The call has to come back instead of stepping through endless tics, and must still have
        // drawn something.
        EXPECT_GE(lines.size(), 1u) << c.lo << ".." << c.hi;
    }
}

TEST(WindowAxes, DefaultLabelSizesCarryTheFontSizeFactorOnce)
{
    for (const double factor : {1.0, 1.5}) {
        auto w = fortyWindow();
        w->setFontSize(10);
        w->setFontSizeFactor(factor);
        PostscriptBody body;
        int axisType = -1;
        w->drawXAxis(nullptr, &body.ps, 0, axisType, "Title", "", QEL::largeDOUBLE, QEL::largeDOUBLE, 0, 1, false,
                     nullptr, 1);
        const auto labels = psLabels(body.body());
        // A label size of 0 selects the window's own font size times its factor. For 1.5 that is
        // 15 points for labels and 18 for the title; with the factor applied twice the labels
        // would have 22.5 and none would be found here.
        EXPECT_EQ(labelsOfSize(labels, 10 * factor).size(), 6u) << factor;
        EXPECT_EQ(labelsOfSize(labels, 12 * factor).size(), 1u) << factor;
    }
}
