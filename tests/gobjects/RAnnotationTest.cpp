/*
 * Exercises annotations as objects that are copied, edited, moved between windows, placed on a map
 * and picked with the mouse. Most tests build a note through the label helper and read its public
 * fields after one operation. The map test obtains the drawn position from drawAnnotation without
 * any output device, and the picking test captures a label into a pixmap first, because its pick
 * polygons are examined afterwards.
 */
#include "gobjects/RAnnotation.h"
#include "drawing/DrawingFixtures.h"
#include "drawing/LabelFonts.h"
#include "drawing/PostscriptBody.h"
#include "drawing/RTextRenderer.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
// The caller owns the result. The dashed frame and the default of no dragging differ from what
// copies get, so the tests can tell a copied value from a reset one.
RAnnotation* label(RWindow* owner, double x, double y, RAnnotationType type = atUser, bool dragging = false)
{
    return new RAnnotation(owner, "Label", x, y, 10, 0, RTextAlign::CenterCenter, 1, -1, 1, lwThin, lsDashed, type,
                           true, false, dragging);
}
} // namespace

TEST(RAnnotation, CopiesAreDraggableAndBeside)
{
    auto window = fortyWindow();
    std::unique_ptr<RAnnotation> title(label(window.get(), 2, 3, atYAxisTitle, false));
    EXPECT_TRUE(title->automatic);
    // A null window means the copy stays with the window of its source. The copy is shifted by
    // half a unit on both axes, from (2, 3) to (2.5, 3.5).
    std::unique_ptr<RAnnotation> copy(title->createCopy(nullptr));
    EXPECT_EQ(copy->window, window.get());
    EXPECT_TRUE(copy->dragging);
    EXPECT_EQ(copy->annotationType, atUser);
    EXPECT_FALSE(copy->automatic);
    EXPECT_EQ(copy->frameStyle, lsSolid);
    // One unit per cm.
    EXPECT_DOUBLE_EQ(copy->x, 2.5);
    EXPECT_DOUBLE_EQ(copy->y, 3.5);
    EXPECT_EQ(copy->text, "Label");

    RAnnotationEx stamped(window.get(), "=date()", 1, 1,
                          RAnnotationEx::TextFunctor([](const QString&) { return QString("today"); }), 10, 0,
                          RTextAlign::CenterCenter, 1, -1, -1, lwNone, lsSolid, atUser, true, true, true);
    // The clone of an evaluating annotation is a plain RAnnotation: it loses the functor and
    // carries the raw placeholder, not "today".
    std::unique_ptr<RAnnotation> plain(stamped.createClone(nullptr));
    EXPECT_EQ(dynamic_cast<RAnnotationEx*>(plain.get()), nullptr);
    EXPECT_EQ(plain->text, "=date()");
}

TEST(RAnnotation, PropertiesAndOwners)
{
    auto window = fortyWindow();
    // The axis title type makes the note automatic at construction; changing the type to atUser
    // below does not undo that.
    std::unique_ptr<RAnnotation> note(label(window.get(), 2, 3, atXAxisTitle));
    note->setProperties("New", 4, 1, 12, 45, RTextAlign::LeftTop, 2, 3, 4, lwMedium, lsDotted, atUser);
    EXPECT_TRUE(note->automatic) << "setting properties leaves automatic alone";
    QString text;
    double x, y, size, angle;
    RTextAlign alignment;
    int textColor, background, frame;
    LineWidth width;
    LineStyle style;
    RAnnotationType type;
    note->properties(text, x, y, size, angle, alignment, textColor, background, frame, width, style, type);
    EXPECT_EQ(text, "New");
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(angle, 45);
    EXPECT_EQ(alignment.alignment(), RTextAlign::LeftTop);
    EXPECT_EQ(textColor, 2);
    EXPECT_EQ(background, 3);
    EXPECT_EQ(frame, 4);
    EXPECT_EQ(width, lwMedium);
    EXPECT_EQ(style, lsDotted);
    EXPECT_EQ(type, atUser);

    // Converting to the window the note already belongs to reports false and changes nothing.
    EXPECT_FALSE(note->convertCoords(window.get()));
    EXPECT_EQ(note->x, 4);
    const QImage device(fortyWidth, fortyHeight, QImage::Format_ARGB32);
    // The axes here run ten units for each unit of the first window, so x goes from 4 to 40 and y
    // from 1 to 10.
    RWindow tens(nullptr, 0, 100, 10, 2, 0, 50, 5, 3, const_cast<QImage*>(&device));
    ASSERT_TRUE(note->convertCoords(&tens));
    EXPECT_NEAR(note->x, 40, 1e-9);
    EXPECT_NEAR(note->y, 10, 1e-9);
}

TEST(RAnnotation, LongitudesWithinHalfATurnOfTheMapCentre)
{
    // The map's centre is 180, so longitudes are drawn between 0 and 360: -170 + 360 = 190 and 550
    // - 360 = 190, while 170 and 190 stay.
    RGeographicMap map(160, 200, -10, 10);
    RWindow mapWindow(nullptr, &map, 18, 1.5, 9, 1, static_cast<QPaintDevice*>(nullptr));
    struct
    {
        double lon;
        double drawnAt;
    } cases[] = {{-170, 190}, {190, 190}, {170, 170}, {550, 190}};
    for (const auto& c : cases) {
        std::unique_ptr<RAnnotation> note(label(&mapWindow, c.lon, 0));
        double x = 0, y = 0;
        DRAWLABELINFO info;
        // With neither painter nor PostScript output the call still hands back the projected
        // anchor in x and y.
        note->drawAnnotation(nullptr, nullptr, note->text, &mapWindow, x, y, info);
        double ex = c.drawnAt, ey = 0;
        map.project(ex, ey);
        EXPECT_NEAR(x, ex, 1e-9) << c.lon;
        EXPECT_NEAR(y, ey, 1e-9) << c.lon;
        EXPECT_EQ(note->x, c.lon) << "drawing keeps the stored longitude";
    }
    std::unique_ptr<RAnnotation> note(label(&mapWindow, -170, 0));
    // Unlike drawing, this rewrites the stored longitude.
    note->adjustLongitude(&map, QEL::LonPositive);
    EXPECT_EQ(note->x, 190);
}

TEST(RAnnotation, PickPolygonFollowsTheTurnedLabel)
{
    labelRenderer();
    auto window = fortyWindow();
    for (double angle : {0.0, 30.0, 90.0}) {
        RAnnotation note(window.get(), "Wide label", 5, 2.5, 14, angle, RTextAlign::LeftCenter, 1, 3, 1, lwThin,
                         lsSolid, atUser, true, false, true);
        QPixmap pixmap(fortyWidth, fortyHeight);
        note.capture(&pixmap, window.get());
        ASSERT_EQ(note.pickPolygons.size(), 1) << angle;
        const QRect box = note.pickPolygons[0].boundingRect();
        EXPECT_TRUE(note.boundingRect.contains(box)) << angle;
        // The anchor sits on the label's left edge, and the label reaches along its angle.
        EXPECT_GE(note.pieceAt(282, 620), 0) << angle;
        // The anchor (5, 2.5) lies at pixel (280, 620). Pixel rows grow downwards, so moving up
        // along the angle subtracts the sine: at 90 degrees the point 60 pixels along the label is
        // (280, 560).
        const double a = angle * M_PI / 180;
        const int fx = 280 + int(60 * std::cos(a)), fy = 620 - int(60 * std::sin(a));
        EXPECT_GE(note.pieceAt(fx, fy), 0) << angle;
        // A point 30 pixels behind the anchor must miss, at 0 degrees (250, 620). A negative
        // result of pieceAt means no hit.
        const int bx = 280 - int(30 * std::cos(a)), by = 620 + int(30 * std::sin(a));
        EXPECT_LT(note.pieceAt(bx, by), 0) << angle;
    }
}
