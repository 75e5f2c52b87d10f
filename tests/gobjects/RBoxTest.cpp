#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RLegend.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RBox, BoxesAreAutomaticTemplates)
{
    RWindow window(nullptr);
    RLegend legend(&window, 1, 2, 9, 3, 31, 0, lwThin, true, false, true);
    RUnitDot dot(&window, 1, 2, 1.5, 7, 0, lwThin, "1 m", 4, 10, 31, 0, lwVeryThin, true, false, true);
    RUnitArrow arrow(&window, 1, 2, 2, "1 m/s", 6, 10, 31, 0, lwVeryThin, true, false, true);
    const RGObject* boxes[] = {&legend, &dot, &arrow};
    const RObjectType types[] = {otLegend, otUnitDot, otUnitArrow};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i]->objType, types[i]);
        EXPECT_TRUE(boxes[i]->automatic);
        EXPECT_TRUE(boxes[i]->isTemplate());
    }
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
    legend.lineSpacing = 0.4;
    legend.originX = 8;
    legend.boxHeight = 1.5;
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
    EXPECT_EQ(dotTarget.text, "kept");
    EXPECT_EQ(dotTarget.x, 1);

    RUnitArrow arrow(&window, 1, 2, 2, "1 m/s", 6, 10, 31, 0, lwVeryThin, true, false, true);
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
    legend.symbolSets << &set;
    std::unique_ptr<RLegend> clone(legend.createClone(&other));
    EXPECT_EQ(clone->window, &other);
    EXPECT_EQ(clone->fontSize, 9);
    EXPECT_TRUE(clone->symbolSets.isEmpty());
    EXPECT_TRUE(clone->dragging);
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
    legend.symbolSets.clear();
}

TEST(RLegend, SymbolSetsLeaveTheirLegend)
{
    RWindow window(nullptr);
    auto* legend = new RLegend(&window, 1, 2, 9, 3, 31, 5, lwThin, true, false, true);
    window.gObjList << legend;
    const double x[1] = {0};
    auto* a = new RSymbolSet(&window, x, x, 1, stDot, 1, -1, 0, lwThin, lsSolid, -1, lwNone, lsSolid, true, "A", true,
                             true, true);
    auto* b = new RSymbolSet(&window, x, x, 1, stDot, 1, -1, 0, lwThin, lsSolid, -1, lwNone, lsSolid, true, "B", true,
                             true, true);
    legend->symbolSets << a << b << a;
    EXPECT_TRUE(legend->remove(a));
    EXPECT_EQ(legend->symbolSets, QList<RSymbolSet*>({b}));
    EXPECT_FALSE(legend->remove(a));
    delete a;

    legend->pieces << RPixmap();
    delete b;
    EXPECT_TRUE(legend->symbolSets.isEmpty());
    EXPECT_TRUE(legend->pieces.isEmpty()) << "the legend is drawn anew";
}

TEST(RAnnotation, TitlesAreAutomaticAndClonesBelongToTheUser)
{
    RWindow window(nullptr);
    window.setFontSize(11);
    struct
    {
        RAnnotationType type;
        bool automatic;
    } cases[] = {{atUser, false}, {atXAxisTitle, true}, {atYAxisTitle, true}, {atColorBarTitle, true}};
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
