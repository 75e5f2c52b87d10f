/*
 * Tests the boxed objects of a window, namely legend, unit dot and unit arrow, together with the
 * symbol sets a legend lists and the automatic flag of annotations. Some tests only construct
 * objects on a bare window and compare fields after copying properties, cloning or removing.
 * Others draw into an image and a PostScript body, then check layout fields, pixels and marks
 * against each other. Layout fields such as lineSpacing and boxWidth are read only after a draw or
 * setGeometry call has computed them, except where a test assigns them itself.
 */
#include "PostscriptMarks.h"
#include "drawing/DrawingFixtures.h"
#include "drawing/LabelFonts.h"
#include "drawing/PostscriptBody.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RLegend.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
// The part of a PostScript body inside the named object.
QByteArray objectBody(const QByteArray& body, const QByteArray& name)
{
    // Works on the first opening and the first closing marker of the name; the result starts with
    // the opening marker and stops before the closing one.
    const int start = body.indexOf("%<" + name + ">");
    const int end = body.indexOf("%</" + name + ">");
    // A missing closing marker gives end = -1, which is below any valid start, so this one
    // comparison also covers that case.
    return start < 0 || end < start ? QByteArray() : body.mid(start, end - start);
}

// The coordinate arrays hold two values, so points must not exceed 2. The caller owns the set.
RSymbolSet* set(RWindow* window, int points, LineWidth lineWidth, const QString& text)
{
    const double x[] = {1, 2};
    const double y[] = {1, 2};
    return new RSymbolSet(window, x, y, points, stDot, 1, 2, 1, lwThin, lsSolid, 1, lineWidth, lsSolid, true, text,
                          true, false, true);
}
} // namespace

TEST(RBox, BoxesAreAutomaticTemplates)
{
    RWindow window(nullptr);
    RLegend legend(&window, 1, 2, 9, 3, 31, 0, lwThin, true, false, true);
    RUnitDot dot(&window, 1, 2, 1.5, 7, 0, lwThin, "1 m", 4, 10, 31, 0, lwVeryThin, true, false, true);
    RUnitArrow arrow(&window, 1, 2, 2, "1 m/s", 6, 10, 31, 0, lwVeryThin, true, false, true);
    // The three kinds are checked through their common base class, with types[i] matching
    // boxes[i].
    const RGObject* boxes[] = {&legend, &dot, &arrow};
    const RObjectType types[] = {otLegend, otUnitDot, otUnitArrow};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i]->objType, types[i]);
        EXPECT_TRUE(boxes[i]->automatic);
        EXPECT_TRUE(boxes[i]->isTemplate());
    }
    // The constructor takes a single colour, here 6, and uses it for both the arrow and its text.
    EXPECT_EQ(arrow.arrowColor, 6);
    EXPECT_EQ(arrow.textColor, 6);
    RAnnotation note(&window, "a", 1, 1, 10, 0, RTextAlign(), 0, -1, -1, lwNone, lsSolid, atUser, true, false, false);
    EXPECT_FALSE(note.isTemplate());
}

TEST(RBox, PropertiesSavedIntoOtherBoxes)
{
    RWindow window(nullptr);
    RWindow other(nullptr);
    RLegend legend(&window, 1, 2, 9, 3, 31, 5, lwThin, true, false, true);
    // Layout values are assigned by hand, as nothing is drawn here, to show that they are carried
    // over along with fonts, colours and position.
    legend.lineSpacing = 0.4;
    legend.originX = 8;
    legend.boxHeight = 1.5;
    // Every property differs from the source, and so do the flags, which makes a missed or an
    // unwanted copy visible.
    RLegend target(&other, 0, 0, 12, 0, 0, 0, lwNone, false, true, false);
    legend.savePropertiesTo(&target);
    double size;
    int text, background, frame;
    LineWidth width;
    target.properties(size, text, background, frame, width);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(text, 3);
    EXPECT_EQ(background, 31);
    EXPECT_EQ(frame, 5);
    EXPECT_EQ(width, lwThin);
    EXPECT_EQ(target.x, 1);
    EXPECT_EQ(target.y, 2);
    EXPECT_EQ(target.lineSpacing, 0.4);
    EXPECT_EQ(target.originX, 8);
    EXPECT_EQ(target.boxHeight, 1.5);
    // The flags and the owner stay the target's.
    EXPECT_EQ(target.window, &other);
    // The target was built with false for this flag and the source with true.
    EXPECT_FALSE(target.postData);

    RUnitDot dot(&window, 1, 2, 1.5, 7, 1, lwThin, "1 m", 4, 10, 31, 0, lwVeryThin, true, false, true);
    RUnitDot dotTarget(&other, 0, 0, 1, 0, 0, lwNone, "kept", 0, 12, 0, 0, lwNone, true, false, true);
    dot.savePropertiesTo(&dotTarget);
    double dotSize, fontSize;
    int dotColor, border;
    dotTarget.properties(dotSize, dotColor, border, text, fontSize, background, frame, width);
    EXPECT_EQ(dotSize, 1.5);
    EXPECT_EQ(dotColor, 7);
    EXPECT_EQ(border, 1);
    EXPECT_EQ(text, 4);
    EXPECT_EQ(fontSize, 10);
    EXPECT_EQ(width, lwVeryThin);
    // A unit dot leaves the target's text alone, whereas the unit arrow below replaces it.
    EXPECT_EQ(dotTarget.text, "kept");
    EXPECT_EQ(dotTarget.x, 1);

    RUnitArrow arrow(&window, 1, 2, 2, "1 m/s", 6, 10, 31, 0, lwVeryThin, true, false, true);
    // Gives arrow and text different colours, 6 and 8, so that copying one into both would be
    // noticed.
    arrow.setProperties(2.5, 6, 8, 11, 30, 2, lwThin);
    arrow.arrowX = 3;
    RUnitArrow arrowTarget(&other, 0, 0, 1, "", 0, 12, 0, 0, lwNone, true, false, true);
    arrow.savePropertiesTo(&arrowTarget);
    double length;
    int arrowColor;
    arrowTarget.properties(length, arrowColor, text, fontSize, background, frame, width);
    EXPECT_EQ(length, 2.5);
    EXPECT_EQ(arrowColor, 6);
    EXPECT_EQ(text, 8);
    EXPECT_EQ(background, 30);
    EXPECT_EQ(arrowTarget.text, "1 m/s");
    EXPECT_EQ(arrowTarget.arrowX, 3);
    // A null target has to be accepted: the call must simply return.
    legend.savePropertiesTo(static_cast<RLegend*>(nullptr));
}

TEST(RBox, ClonesOfBoxes)
{
    RWindow window(nullptr);
    RWindow other(nullptr);
    RLegend legend(&window, 1, 2, 9, 3, 31, 5, lwThin, true, false, true);
    const double x[1] = {0};
    RSymbolSet set(&window, x, x, 1, stDot, 1, -1, 0, lwThin, lsSolid, -1, lwNone, lsSolid, true, "A", true, true,
                   true);
    // The list holds plain pointers, so the legend refers to a set that lives on this test's
    // stack.
    legend.symbolSets << &set;
    std::unique_ptr<RLegend> clone(legend.createClone(&other));
    EXPECT_EQ(clone->window, &other);
    EXPECT_EQ(clone->fontSize, 9);
    // The clone starts with an empty list; the symbol sets stay with the original legend.
    EXPECT_TRUE(clone->symbolSets.isEmpty());
    EXPECT_TRUE(clone->dragging);
    // A null window keeps the clone in the window of the original.
    std::unique_ptr<RLegend> same(legend.createClone(nullptr));
    EXPECT_EQ(same->window, &window);

    // A cloned unit arrow draws arrow and text in the text colour.
    RUnitArrow arrow(&window, 1, 2, 2, "1 m/s", 6, 10, 31, 0, lwVeryThin, true, false, true);
    arrow.textColor = 9;
    std::unique_ptr<RUnitArrow> arrowClone(arrow.createClone(&other));
    EXPECT_EQ(arrowClone->arrowColor, 9);
    EXPECT_EQ(arrowClone->textColor, 9);
    EXPECT_EQ(arrowClone->text, "1 m/s");
    EXPECT_TRUE(arrowClone->automatic);

    RUnitDot dot(&window, 1, 2, 1.5, 7, 1, lwMedium, "1 m", 4, 10, 31, 0, lwVeryThin, true, false, true);
    std::unique_ptr<RUnitDot> dotClone(dot.createClone(&other));
    EXPECT_EQ(dotClone->dotBorderWidth, lwMedium);
    EXPECT_EQ(dotClone->text, "1 m");
    // The set was declared after the legend and is therefore destroyed first. Emptying the list
    // here keeps the legend from holding a dangling pointer while both are torn down.
    legend.symbolSets.clear();
}

TEST(RLegend, SymbolSetsLeaveTheirLegend)
{
    RWindow window(nullptr);
    auto* legend = new RLegend(&window, 1, 2, 9, 3, 31, 5, lwThin, true, false, true);
    // The legend is entered in the window's object list, while the two symbol sets are not.
    window.gObjList << legend;
    const double x[1] = {0};
    auto* a = new RSymbolSet(&window, x, x, 1, stDot, 1, -1, 0, lwThin, lsSolid, -1, lwNone, lsSolid, true, "A", true,
                             true, true);
    auto* b = new RSymbolSet(&window, x, x, 1, stDot, 1, -1, 0, lwThin, lsSolid, -1, lwNone, lsSolid, true, "B", true,
                             true, true);
    // Set a is listed twice on purpose: one remove call must take out both entries, so that a
    // second call finds nothing and returns false.
    legend->symbolSets << a << b << a;
    EXPECT_TRUE(legend->remove(a));
    EXPECT_EQ(legend->symbolSets, QList<RSymbolSet*>({b}));
    EXPECT_FALSE(legend->remove(a));
    // By now the legend no longer lists a, so deleting it must leave the remaining entry b in
    // place.
    delete a;

    // A dummy piece stands for an already drawn legend, so that its disappearance can be observed.
    legend->pieces << RPixmap();
    // This time remove is not called first: destroying the set must itself take it off the legend
    // and drop the drawn pieces.
    delete b;
    EXPECT_TRUE(legend->symbolSets.isEmpty());
    EXPECT_TRUE(legend->pieces.isEmpty()) << "the legend is drawn anew";
}

TEST(RAnnotation, TitlesAreAutomaticAndClonesBelongToTheUser)
{
    RWindow window(nullptr);
    // The notes in the loop pass a font size of 0, which selects this window default of 11; an
    // explicit size such as 14 below wins over it.
    window.setFontSize(11);
    struct
    {
        RAnnotationType type;
        bool automatic;
    } cases[] = {{atUser, false}, {atXAxisTitle, true}, {atYAxisTitle, true}, {atColorBarTitle, true}};
    // The automatic flag follows from the type alone: only atUser gives false. A clone becomes
    // atUser whatever its source was, and its dotted frame turns solid, while width, alignment and
    // angle are kept.
    for (const auto& c : cases) {
        RAnnotation note(&window, "a", 1, 1, 0, 30, RTextAlign(RTextAlign::LeftTop), 2, 3, 4, lwThin, lsDotted, c.type,
                         true, false, true);
        EXPECT_EQ(note.automatic, c.automatic) << c.type;
        EXPECT_EQ(note.fontSize, 11);
        std::unique_ptr<RAnnotation> clone(note.createClone(nullptr));
        EXPECT_EQ(clone->annotationType, atUser);
        EXPECT_FALSE(clone->automatic);
        EXPECT_EQ(clone->frameStyle, lsSolid);
        EXPECT_EQ(clone->frameWidth, lwThin);
        EXPECT_EQ(clone->alignment.alignment(), RTextAlign::LeftTop);
        EXPECT_EQ(clone->orientation, 30);
        EXPECT_EQ(clone->window, &window);
    }
    RAnnotation sized(&window, "a", 1, 1, 14, 0, RTextAlign(), 0, -1, -1, lwNone, lsSolid, atUser, true, false, false);
    EXPECT_EQ(sized.fontSize, 14);
}

TEST(RLegend, RowsAndLineSamples)
{
    labelRenderer();
    auto window = fortyWindow();
    // The three sets cover the conditions for a line sample: a has two points but no line, b has a
    // line but one point, and c has both. They are declared before the legend and so outlive it.
    std::unique_ptr<RSymbolSet> a(set(window.get(), 2, lwNone, "No line"));
    std::unique_ptr<RSymbolSet> b(set(window.get(), 1, lwThin, "One point"));
    std::unique_ptr<RSymbolSet> c(set(window.get(), 2, lwThin, "A longer label"));
    RLegend legend(window.get(), 1, 1, 10, 1, 0, 1, lwThin, true, false, true);
    legend.symbolSets << a.get() << b.get() << c.get();
    QImage image = fortyImage();
    QPainter painter(&image);
    PostscriptBody document;
    // Drawing computes the legend's layout fields as well as its output, so it has to precede the
    // checks on them.
    legend.draw(&painter, &document.ps, window.get());
    painter.end();
    const QByteArray body = document.body();

    EXPECT_GT(legend.lineSpacing, 0);
    // Three rows plus 0.3 of a row spacing. With the top row at 2.65 this leaves 0.65 above it,
    // the same as below the bottom row at 0.65.
    EXPECT_NEAR(legend.boxHeight, 3.3 * legend.lineSpacing, 1e-12);
    EXPECT_GT(legend.boxWidth, legend.textX - legend.originX);
    // Rows 0.65, 1.65 and 2.65 row spacings above the lower edge.
    const QByteArray rows = objectBody(body, "Legend");
    // Each symbol is written as fill and outline, but psDots reports a position once, so three
    // rows give three dots. They come in writing order, which is from the bottom row upwards.
    const std::vector<QPoint> dots = psDots(rows);
    ASSERT_EQ(dots.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dots[i].y(), window->psY(legend.originY + (0.65 + i) * legend.lineSpacing)) << i;
    // Only the set with a line and more than one point has a line sample.
    EXPECT_EQ(rows.count("%<Polygon>"), 1);
    EXPECT_TRUE(body.contains("%<RBox>"));
    // The box must be written first, since later PostScript output paints over earlier output and
    // would hide the rows.
    EXPECT_LT(body.indexOf("%<RBox>"), body.indexOf("%<Legend>"));

    // The legend's pixels lie in its pick rectangle.
    QPixmap pixmap(fortyWidth, fortyHeight);
    // Capturing fills the pick polygons, which are then compared with the image painted earlier by
    // draw.
    legend.capture(&pixmap, window.get());
    ASSERT_EQ(legend.pickPolygons.size(), 1);
    const QRect pick = legend.pickPolygons[0].boundingRect();
    EXPECT_EQ(pick.left(), legend.boundingRect.left());
    // Counts the non-white pixels that fall outside the pick rectangle.
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            outside += image.pixel(x, y) != qRgb(255, 255, 255) && !pick.contains(x, y) ? 1 : 0;
    }
    EXPECT_EQ(outside, 0);

    // A legend without symbol sets writes nothing at all, not even its box, and capturing it
    // leaves no pieces.
    RLegend empty(window.get(), 1, 1, 10, 1, 0, 1, lwThin, true, false, true);
    PostscriptBody nothing;
    empty.draw(nullptr, &nothing.ps, window.get());
    EXPECT_EQ(nothing.body(), QByteArray());
    empty.capture(&pixmap, window.get());
    EXPECT_TRUE(empty.pieces.isEmpty());
}

TEST(RUnitDot, BoxHeightFromTextOrDot)
{
    labelRenderer();
    // At 40 pixels per cm and 10 points: without a painter the text is 0.975 * 40 * 1.25 * 10 / 28.35 pixels
    // high, so 1.2 heights are 20 pixels; a dot of size s is 4 s pixels.
    struct
    {
        double dotSize;
        bool painter;
        double height;
    } cases[] = {
        {20, false, 88 / 40.0},
        {20, true, 88 / 40.0},
        {1, false, 20 / 40.0},
    };
    // For size 20 the dot is 80 pixels and decides the height, 88 pixels or 2.2 cm, with or
    // without a painter. For size 1 the dot is only 4 pixels, so the text decides with 20 pixels
    // or 0.5 cm.
    for (const auto& c : cases) {
        auto window = fortyWindow();
        RUnitDot dot(window.get(), 1, 1, c.dotSize, 7, 0, lwThin, "1 m", 1, 10, 0, 1, lwVeryThin, true, false, true);
        QImage image = fortyImage();
        QPainter painter(&image);
        // Geometry is computed directly, without drawing; a null painter selects the estimated
        // text height.
        dot.setGeometry(c.painter ? &painter : nullptr);
        EXPECT_NEAR(dot.boxHeight, c.height, 1e-12) << c.dotSize << c.painter;
        // The dot's centre half a dot and one margin in, the text one margin beyond the dot.
        EXPECT_NEAR(dot.textX - dot.originX, 2 * (dot.dotX - dot.originX), 2 / 40.0);
        // A dot of size s is 4 s pixels, or 0.1 s cm at 40 pixels per cm, so half a dot is 0.05 s.
        // The strict comparison demands a margin on top.
        EXPECT_GT(dot.dotX - dot.originX, 0.05 * c.dotSize);
    }
}

TEST(RUnitArrow, MovingTakesTheTemplateAlong)
{
    auto window = fortyWindow();
    // The templates have to exist before anything is moved, because the checks below dereference
    // them.
    window->createGObjectTemplates();
    RUnitArrow arrow(window.get(), 1, 1, 2, "1 m/s", 1, 10, 0, 1, lwVeryThin, true, false, true);
    // Offsets are in pixels with y growing downwards: 40 pixels to the right add 1 to x, and -80
    // adds 2 to y, giving (2, 3).
    ASSERT_TRUE(arrow.translate(40, -80, window.get()));
    EXPECT_DOUBLE_EQ(arrow.x, 2);
    EXPECT_DOUBLE_EQ(arrow.y, 3);
    EXPECT_DOUBLE_EQ(window->unitArrowTemplate->x, 2);
    EXPECT_DOUBLE_EQ(window->unitArrowTemplate->y, 3);

    RUnitDot dot(window.get(), 1, 1, 2, 7, 0, lwThin, "1 m", 1, 10, 0, 1, lwVeryThin, true, false, true);
    ASSERT_TRUE(dot.translate(-40, 0, window.get()));
    EXPECT_DOUBLE_EQ(window->unitDotTemplate->x, 0);
    RLegend legend(window.get(), 1, 1, 10, 1, 0, 1, lwThin, true, false, true);
    ASSERT_TRUE(legend.translate(0, 40, window.get()));
    EXPECT_DOUBLE_EQ(window->legendTemplate->y, 0);
    EXPECT_DOUBLE_EQ(window->unitArrowTemplate->x, 2) << "each kind moves its own template";

    // The last flag is false, so this arrow cannot be dragged: translate refuses and the template
    // stays at 2.
    RUnitArrow fixed(window.get(), 1, 1, 2, "1 m/s", 1, 10, 0, 1, lwVeryThin, true, false, false);
    EXPECT_FALSE(fixed.translate(40, 0, window.get()));
    EXPECT_DOUBLE_EQ(window->unitArrowTemplate->x, 2);

    // Boxes cannot be duplicated by the user-level copy, in contrast to createClone, which does
    // return a new box.
    RBox* boxes[] = {&arrow, &dot, &legend};
    for (RBox* box : boxes)
        EXPECT_EQ(box->createCopy(window.get()), nullptr) << box->objType;
}

TEST(RUnitArrow, ArrowAndTextInsideTheBox)
{
    labelRenderer();
    auto window = fortyWindow();
    // Colour 2 is used for arrow and text and shows up as pure red in the image, which the pixel
    // loop relies on.
    RUnitArrow arrow(window.get(), 1, 1, 2, "1 m/s", 2, 10, 5, 1, lwThin, true, false, true);
    PostscriptBody document;
    QImage image = fortyImage();
    QPainter painter(&image);
    arrow.draw(&painter, &document.ps, window.get());
    painter.end();
    const QByteArray body = document.body();
    EXPECT_TRUE(body.contains("%<RBox>"));
    EXPECT_TRUE(objectBody(body, "UnitArrow").contains("1 m/s"));
    // The arrow's centre half an arrow and one margin in, the text one margin beyond the arrow.
    EXPECT_GT(arrow.boxWidth, 2);
    // The centre lies half way between the left edge and the text, hence the factor 2; the
    // tolerance of 2 / 40 cm allows two pixels of rounding.
    EXPECT_NEAR(arrow.textX - arrow.originX, 2 * (arrow.arrowX - arrow.originX), 2 / 40.0);
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                ++red;
                // Every pure red pixel has to lie in the bounding rectangle left by the draw call.
                EXPECT_TRUE(arrow.boundingRect.contains(x, y)) << x << "," << y;
            }
        }
    }
    // An arrow of 2 cm is 80 pixels long at 40 pixels per cm, so more than 80 red pixels are
    // expected.
    EXPECT_GT(red, 80) << "the arrow is drawn";
}
