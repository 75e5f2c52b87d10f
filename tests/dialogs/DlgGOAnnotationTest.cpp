/*
 * Drives the properties dialog of an annotation and checks what its form shows and what OK or
 * Cancel leaves in the object. The dialog tests build an AnnotatedView and fill a window's object
 * list with add(). They then work on the form of a dialog that is never executed, or queue a
 * script in dialogScripts before the dialog runs and presses its button. Stored values are
 * compared as Properties snapshots, list membership and coordinate window separately. The last
 * test uses bare combo boxes to check how colours outside the offered list are kept.
 */
#include "dialogs/views/DlgGOAnnotation.h"

#include "ScriptedWindow.h"
#include "collops/FilterTestCollection.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "maps/RMapWindow.h"
#include "ui/ComboBoxSetup.h"
#include "views/MapViewSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString. The macros supply that namespace when Qt is built with one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The plain test map (window 0) and one scatter window (window 1) over 0..20 x 0..10.
struct AnnotatedView
{
    AnnotatedView() : view(&window, &data.collection)
    {
        installTestMap(view, data.collection);
        RDataWindow* w = view.appendDataWindow(nullptr, RDataWindow::SCATTER, 10, 2, 8, 2, 1, false, 0, false,
                                               QEL::missINT32, false);
        w->setDone(RDataWindow::EndOfSteps);
        w->setUserDomain(0, 20, 0, 10);
        // The undo test expects an empty memo list until its first real change, so nothing from
        // this setup may remain in the history.
        view.resetHistory(false);
        RMainWindowServices::install(&window);
    }
    // The destructor body runs before the members are destroyed, so the installed pointer is
    // withdrawn while window still exists.
    ~AnnotatedView() { RMainWindowServices::install(nullptr); }
    // Id -1 is the canvas, 0 the map and 1 the scatter window.
    RWindow* at(int id) const { return view.window(id, true); }

    // An annotation in the list of window owner, its position in the coordinates of coordinates.
    RAnnotation* add(int owner, int coordinates, double x = 5, double y = 3)
    {
        // Later tests start from these values: size 10, angle 0, text colour 7, background 3, no
        // frame colour, postData and dragging on, clipping off.
        auto* a = new RAnnotation(at(coordinates), "label", x, y, 10, 0, RTextAlign(RTextAlign::LeftTop), 7, 3, -1,
                                  lwThin, lsSolid, atUser, true, false, true);
        // The list and the coordinates are independent: add(0, -1) puts the annotation into the
        // map's list while its x and y count in canvas coordinates.
        at(owner)->gObjList << a;
        return a;
    }

    // Runs the dialog on object 0 of window owner: the steps, then OK.
    int run(int owner, bool isNew, const std::function<void(DlgGOAnnotation&)>& steps, bool ok = true)
    {
        // The key has to be the name of the dialog class, because the cast below relies on it.
        // Both steps and ok are captured by copy, so the queued script does not depend on the
        // parameters of run().
        window.dialogScripts["DlgGOAnnotation"] << [steps, ok](QDialog& form) {
            auto& d = static_cast<DlgGOAnnotation&>(form);
            if (steps)
                steps(d);
            ScriptedWindow::clickButton(form, ok ? "okButton" : "cancelButton");
            return false;
        };
        // The identifier names index 0 of the owner's list, so the annotation under test must be
        // the first one added to that window.
        return DlgGOAnnotation(&window, &view, GOIdentifier(owner, 0, -1), isNew, false).exec();
    }

    // The order of these members matters: the constructor of view receives the addresses of window
    // and data.collection, so both must be built before it and destroyed after it.
    ScriptedWindow window;
    filtertest::Collection data;
    RView view;
};

QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Selects an item as a user would. QComboBox emits activated only for user interaction, not for
// setCurrentIndex(), so the signal is sent by hand; tests that only need the value read on OK call
// setCurrentIndex() alone.
void pick(QComboBox* box, int item)
{
    box->setCurrentIndex(item);
    emit box->activated(item);
}

struct Properties
{
    QString text;
    double x, y, fontSize, orientation;
    int alignment, textColor, backgroundColor, frameColor, frameWidth;
    bool postData, clipping, dragging;
    bool operator==(const Properties& o) const
    {
        return text == o.text && x == o.x && y == o.y && fontSize == o.fontSize && orientation == o.orientation
            && alignment == o.alignment && textColor == o.textColor && backgroundColor == o.backgroundColor
            && frameColor == o.frameColor && frameWidth == o.frameWidth && postData == o.postData
            && clipping == o.clipping && dragging == o.dragging;
    }
};

// Prints both sides of a failed comparison. The flags appear as three digits in the order
// postData, clipping, dragging, so 101 is the state that add() creates.
void PrintTo(const Properties& p, std::ostream* os)
{
    *os << p.text.toStdString() << " @ " << p.x << "/" << p.y << " size " << p.fontSize << " angle " << p.orientation
        << " align " << p.alignment << " colours " << p.textColor << "/" << p.backgroundColor << "/" << p.frameColor
        << " frame " << p.frameWidth << " flags " << p.postData << p.clipping << p.dragging;
}

// The values are matched to the fields by position, so their order must follow the declaration in
// Properties; two swapped integers would still compile.
Properties properties(const RAnnotation* a)
{
    return {a->text,        a->x,
            a->y,           a->fontSize,
            a->orientation, int(a->alignment.alignment()),
            a->textColor,   a->backgroundColor,
            a->frameColor,  int(a->frameWidth),
            a->postData,    a->clipping,
            a->dragging};
}

} // namespace

TEST(DlgGOAnnotation, FormShowsTheAnnotation)
{
    AnnotatedView v;
    RAnnotation* a = v.add(0, 0, 12.3456789, -3);
    // The spin box holds whole points and the fraction is cut off, not rounded: 12.7 shows as 12.
    a->fontSize = 12.7;
    // This lies beyond the upper end of the spin box, which therefore shows 180.
    a->orientation = 270;
    DlgGOAnnotation d(&v.window, &v.view, GOIdentifier(0, 0, -1), false, false);
    EXPECT_EQ(d.windowTitle(), "Annotation - Properties");
    EXPECT_EQ(d.size(), QSize(411, 464));
    EXPECT_EQ(d.form.leText->text(), "label");
    EXPECT_EQ(d.form.leText->selectedText(), "label");
    // The position is shown with six significant digits, so 12.3456789 becomes 12.3457.
    EXPECT_EQ(d.form.leX->text(), "12.3457");
    EXPECT_EQ(d.form.leY->text(), "-3");
    EXPECT_EQ(d.form.cbHAlign->currentText(), "left");
    EXPECT_EQ(d.form.cbVAlign->currentText(), "top");
    // Text colours run from 0 to 31 without a "(none)" entry, so item and colour number agree.
    // Background has "(none)" in front, which makes 33 items and moves each colour down by one.
    EXPECT_EQ(d.form.cbTextColor->count(), 32);
    EXPECT_EQ(d.form.cbTextColor->currentText(), "7");
    EXPECT_EQ(d.form.cbBackground->itemText(0), "(none)");
    EXPECT_EQ(d.form.cbBackground->count(), 33);
    EXPECT_EQ(d.form.cbBackground->currentText(), "3");
    EXPECT_EQ(d.form.cbFrameColor->currentText(), "(none)");
    EXPECT_EQ(d.form.sbFontSize->value(), 12);
    EXPECT_EQ(d.form.sbFontSize->suffix(), " pt");
    EXPECT_EQ(d.form.sbOrientation->value(), 180);
    EXPECT_EQ(d.form.sbOrientation->singleStep(), 5);
    EXPECT_EQ(d.form.sbOrientation->suffix(), QString(" ") + QChar(0x00B0));
    EXPECT_EQ(d.form.cbFrameWidth->count(), 9);
    // Item 0 stands for width -1, hence the shift by one.
    EXPECT_EQ(d.form.cbFrameWidth->currentIndex(), int(lwThin) + 1);
    EXPECT_EQ(items(d.form.cbOwner), QStringList({"Canvas", "Map", "Window 1"}));
    EXPECT_EQ(d.form.cbOwner->currentText(), "Map");
    // Only the canvas and the owner itself are offered as coordinates, so Window 1 is missing here
    // although it can become the owner.
    EXPECT_EQ(items(d.form.cbCoordinates), QStringList({"Canvas", "Map"}));
    EXPECT_EQ(d.form.cbCoordinates->currentText(), "Map");
    // The check box is the inverse of postData, which add() sets to true.
    EXPECT_FALSE(d.form.chPreData->isChecked());
    EXPECT_FALSE(d.form.chClip->isChecked());
    EXPECT_TRUE(d.form.chDragging->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(d.form.leX), static_cast<QWidget*>(d.form.cbOwner)})
        EXPECT_TRUE(w->isEnabled());

    // With the last argument true, the position, the owner and the coordinates cannot be edited.
    DlgGOAnnotation locked(&v.window, &v.view, GOIdentifier(0, 0, -1), false, true);
    for (QWidget* w : {static_cast<QWidget*>(locked.form.leX), static_cast<QWidget*>(locked.form.leY),
                       static_cast<QWidget*>(locked.form.cbOwner), static_cast<QWidget*>(locked.form.cbCoordinates)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

TEST(DlgGOAnnotation, CoordinatesAndOwnerConvertThePosition)
{
    AnnotatedView v;
    // Canvas coordinates to the map's and back again.
    v.add(0, -1, 12.5, 9.25);
    DlgGOAnnotation d(&v.window, &v.view, GOIdentifier(0, 0, -1), false, false);
    EXPECT_EQ(d.form.cbCoordinates->currentText(), "Canvas");
    pick(d.form.cbCoordinates, 1);
    double x = 12.5, y = 9.25;
    // The expected position is computed with the window's own conversion: it is called on the
    // target, takes the source window and changes x and y in place.
    v.at(0)->convertCoords(v.at(-1), &x, &y, 1, true);
    // Six significant digits leave a relative rounding error of at most 5e-6, which fits into the
    // tolerance of 1e-5.
    EXPECT_NEAR(d.form.leX->text().toDouble(), x, 1e-5 * std::abs(x));
    EXPECT_NEAR(d.form.leY->text().toDouble(), y, 1e-5 * std::abs(y));
    // Without this check a conversion that leaves the position alone could go unnoticed.
    EXPECT_NE(d.form.leX->text(), "12.5");
    pick(d.form.cbCoordinates, 0);
    EXPECT_NEAR(d.form.leX->text().toDouble(), 12.5, 12.5e-5);
    EXPECT_NEAR(d.form.leY->text().toDouble(), 9.25, 9.25e-5);

    // Moving to another owner also switches to that owner's coordinates, even when the old ones
    // were the canvas and the canvas is still offered. So newCoordinates is the id of the new
    // owner too, and toItem, its row in the owner box, is that id plus one.
    const struct
    {
        const char* what;
        int from, coordinates, toItem;
        QStringList coordinateItems;
        int newCoordinates;
    } cases[] = {
        {"window 1 to the canvas", 1, 1, 0, {"Canvas"}, -1},
        {"the canvas to the map", -1, -1, 1, {"Canvas", "Map"}, 0},
        {"window 1 with canvas coordinates to the map", 1, -1, 1, {"Canvas", "Map"}, 0},
    };
    for (const auto& c : cases) {
        AnnotatedView w;
        // An object already in the target list shows that the moved one is appended and not put in
        // front.
        RAnnotation* other = w.add(c.newCoordinates, c.newCoordinates);
        RAnnotation* moved = w.add(c.from, c.coordinates);
        // The start position is copied before the dialog runs, because OK overwrites it in the
        // annotation.
        double px = moved->x, py = moved->y;
        w.at(c.newCoordinates)->convertCoords(w.at(c.coordinates), &px, &py, 1, true);
        const int result = w.run(c.from, false, [&c, px, py](DlgGOAnnotation& dlg) {
            pick(dlg.form.cbOwner, c.toItem);
            EXPECT_EQ(items(dlg.form.cbCoordinates), c.coordinateItems) << c.what;
            EXPECT_EQ(dlg.form.leX->text(), QString::number(px, 'g', 6)) << c.what;
            EXPECT_EQ(dlg.form.leY->text(), QString::number(py, 'g', 6)) << c.what;
        });
        EXPECT_EQ(result, QDialog::Accepted) << c.what;
        // Appended behind the new owner's objects, in its coordinates.
        EXPECT_EQ(w.at(c.newCoordinates)->gObjList, QList<RGObject*>({other, moved})) << c.what;
        EXPECT_FALSE(w.at(c.from)->gObjList.contains(moved)) << c.what;
        EXPECT_EQ(moved->window, w.at(c.newCoordinates)) << c.what;
        // The lower bound of 1.0 keeps the tolerance from shrinking to nothing for positions near
        // zero.
        EXPECT_NEAR(moved->x, px, 1e-5 * std::max(1.0, std::abs(px))) << c.what;
        EXPECT_NEAR(moved->y, py, 1e-5 * std::max(1.0, std::abs(py))) << c.what;
    }
}

TEST(DlgGOAnnotation, ColoursKeepTheirPositionsAcrossAnOwnerChange)
{
    AnnotatedView v;
    // The same colour number gets a different colour in each window, so the swatch tells whose
    // palette the box was filled from.
    v.at(1)->colorScale.colors[7] = QColor(Qt::red);
    v.at(0)->colorScale.colors[7] = QColor(Qt::blue);
    RAnnotation* a = v.add(0, 0);
    // Colour 50 is not among the offered 0 to 31, so the frame box gets an extra item for it:
    // "(none)", 32 colours and the stored one make 34.
    a->frameColor = 50;
    DlgGOAnnotation d(&v.window, &v.view, GOIdentifier(0, 0, -1), false, false);
    // Samples the centre pixel of the current item's icon, drawn at the icon size of the box.
    const auto middle = [](const QComboBox* box) {
        const QIcon icon = box->itemIcon(box->currentIndex());
        return icon.pixmap(box->iconSize())
            .toImage()
            .pixelColor(box->iconSize().width() / 2, box->iconSize().height() / 2);
    };
    EXPECT_EQ(middle(d.form.cbTextColor), QColor(Qt::blue));
    pick(d.form.cbOwner, 2);
    EXPECT_EQ(d.form.cbTextColor->currentText(), "7");
    EXPECT_EQ(middle(d.form.cbTextColor), QColor(Qt::red));
    EXPECT_EQ(d.form.cbBackground->currentText(), "3");
    EXPECT_EQ(d.form.cbFrameColor->currentText(), "50");
    // The counts are the same as before the change of owner, so refilling must replace the items
    // and keep the extra one for colour 50.
    EXPECT_EQ(d.form.cbTextColor->count(), 32);
    EXPECT_EQ(d.form.cbFrameColor->count(), 34);
    EXPECT_EQ(items(d.form.cbCoordinates), QStringList({"Canvas", "Window 1"}));
    EXPECT_EQ(d.form.cbCoordinates->currentIndex(), 1);
}

TEST(DlgGOAnnotation, OkWritesOnlyRealChanges)
{
    // In each row, stored adjusts the annotation before the dialog opens and expected describes
    // the change afterwards; null means no change. OK on an untouched form returns Rejected unless
    // the annotation is new. An angle out of range is the exception: 270 is shown as 180, and OK
    // stores that without any edit.
    const struct
    {
        const char* what;
        bool isNew;
        std::function<void(RAnnotation&)> stored;
        std::function<void(DlgGOAnnotation&)> steps;
        int result;
        std::function<void(Properties&)> expected;
    } cases[] = {
        {"unchanged", false, nullptr, nullptr, QDialog::Rejected, nullptr},
        {"unchanged but new", true, nullptr, nullptr, QDialog::Accepted, nullptr},
        {"a position of more digits than shown stays", false, [](RAnnotation& a) { a.x = 1.23456789; }, nullptr,
         QDialog::Rejected, nullptr},
        {"untouched values stay beside a changed text", false,
         [](RAnnotation& a) {
             // The form cannot show these three values as they are or has to add an item for them,
             // so each would reveal a dialog that writes back controls nobody touched.
             a.x = 1.23456789;
             a.fontSize = 12.7;
             a.textColor = 50;
         },
         [](DlgGOAnnotation& d) { d.form.leText->setText("new"); }, QDialog::Accepted,
         [](Properties& p) { p.text = "new"; }},
        {"the window's default font size stays", false, [](RAnnotation& a) { a.fontSize = -1; },
         [](DlgGOAnnotation& d) { d.form.leText->setText("new"); }, QDialog::Accepted,
         [](Properties& p) { p.text = "new"; }},
        {"an orientation beyond the range is stored as shown", false, [](RAnnotation& a) { a.orientation = 270; },
         nullptr, QDialog::Accepted, [](Properties& p) { p.orientation = 180; }},
        {"a typed position", false, nullptr, [](DlgGOAnnotation& d) { d.form.leX->setText("7.5"); }, QDialog::Accepted,
         [](Properties& p) { p.x = 7.5; }},
        {"a position that is no number stays", false, nullptr, [](DlgGOAnnotation& d) { d.form.leY->setText("abc"); },
         QDialog::Rejected, nullptr},
        {"every control", false, nullptr,
         [](DlgGOAnnotation& d) {
             // Item 2 is right in the horizontal box and bottom in the vertical one, together
             // RightBottom.
             d.form.cbHAlign->setCurrentIndex(2);
             d.form.cbVAlign->setCurrentIndex(2);
             d.form.sbFontSize->setValue(20);
             d.form.sbOrientation->setValue(-45);
             // Item 0 means colour 0 here but -1 in the next box, which starts with "(none)". For
             // the same reason item 32 of the frame box is colour 31.
             d.form.cbTextColor->setCurrentIndex(0);
             d.form.cbBackground->setCurrentIndex(0);
             d.form.cbFrameColor->setCurrentIndex(32);
             d.form.cbFrameWidth->setCurrentIndex(0);
             d.form.chPreData->setChecked(true);
             d.form.chClip->setChecked(true);
             d.form.chDragging->setChecked(false);
         },
         QDialog::Accepted,
         [](Properties& p) {
             p.alignment = RTextAlign::RightBottom;
             p.fontSize = 20;
             p.orientation = -45;
             p.textColor = 0;
             p.backgroundColor = -1;
             p.frameColor = 31;
             p.frameWidth = -1;
             // Checking the pre-data box clears postData.
             p.postData = false;
             p.clipping = true;
             p.dragging = false;
         }},
        {"a flag alone", false, nullptr, [](DlgGOAnnotation& d) { d.form.chClip->setChecked(true); }, QDialog::Accepted,
         [](Properties& p) { p.clipping = true; }},
        {"an empty text writes nothing", false, nullptr,
         [](DlgGOAnnotation& d) {
             // The empty text discards the whole edit, so the valid colour, flag and owner changes
             // made with it must not reach the annotation either.
             d.form.leText->clear();
             d.form.cbTextColor->setCurrentIndex(1);
             d.form.chClip->setChecked(true);
             pick(d.form.cbOwner, 0);
         },
         QDialog::Rejected, nullptr},
        {"an empty text of a new annotation", true, nullptr, [](DlgGOAnnotation& d) { d.form.leText->clear(); },
         QDialog::Rejected, nullptr},
    };
    for (const auto& c : cases) {
        AnnotatedView v;
        RAnnotation* a = v.add(1, 1);
        if (c.stored)
            c.stored(*a);
        // Taken after stored and before the dialog runs, so that expected only has to name the
        // differences.
        Properties expected = properties(a);
        if (c.expected)
            c.expected(expected);
        EXPECT_EQ(v.run(1, c.isNew, c.steps), c.result) << c.what;
        EXPECT_EQ(properties(a), expected) << c.what;
        // Rejected edits must not move the annotation to another list, which the property snapshot
        // would not show.
        EXPECT_EQ(v.at(1)->gObjList, QList<RGObject*>({a})) << c.what;
        EXPECT_EQ(a->window, v.at(1)) << c.what;
    }
    // Cancel writes nothing whatever was changed.
    AnnotatedView v;
    RAnnotation* a = v.add(1, 1);
    const Properties before = properties(a);
    EXPECT_EQ(v.run(
                  1, false, [](DlgGOAnnotation& d) { d.form.leText->setText("other"); }, false),
              QDialog::Rejected);
    EXPECT_EQ(properties(a), before);
}

// Goes through setGObject() of the view instead of calling the dialog. Its return value and the
// undo memos have to follow the dialog's result: OK without a change gives false and no memo, a
// changed text gives true and exactly one.
TEST(DlgGOAnnotation, TheViewRecordsNoStepForAnUnchangedAnnotation)
{
    AnnotatedView v;
    v.add(1, 1);
    v.window.dialogScripts["DlgGOAnnotation"] << [](QDialog& form) {
        ScriptedWindow::clickButton(form, "okButton");
        return false;
    };
    EXPECT_FALSE(v.view.setGObject(GOIdentifier(1, 0, -1), 261));
    EXPECT_TRUE(v.view.undoMemos().isEmpty());
    v.window.dialogScripts["DlgGOAnnotation"] << [](QDialog& form) {
        static_cast<DlgGOAnnotation&>(form).form.leText->setText("changed");
        ScriptedWindow::clickButton(form, "okButton");
        return false;
    };
    EXPECT_TRUE(v.view.setGObject(GOIdentifier(1, 0, -1), 261));
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Edit Graphics Object"}));
}

// Fills a box with "(none)" and colours 0 to 31, 33 items in all, and then lets keepStoredColor()
// add the stored colour if it is not among them. The returned ids run parallel to the items, so
// both must grow together: a stored 50 ends up as item 33 in each.
TEST(ComboBoxSetup, StoredColoursTheListDoesNotOfferAreKept)
{
    RColorScale palette;
    palette.colors[50] = QColor(Qt::green);
    const struct
    {
        const char* what;
        int stored;
        bool withPalette;
        int count;
        QString current;
        bool swatch;
    } cases[] = {
        {"offered", 5, true, 33, "5", true},
        {"none", -1, true, 33, "(none)", false},
        {"past the last item", 50, true, 34, "50", true},
        {"beyond the palette", 300, true, 34, "300", false},
        {"without a palette", 50, false, 34, "50", false},
    };
    for (const auto& c : cases) {
        QComboBox box;
        const RColorScale* scale = c.withPalette ? &palette : nullptr;
        QList<int> ids = setupColorCB(&box, scale, 0, 31, 1, 0, 1, c.stored);
        keepStoredColor(&box, ids, scale, c.stored);
        EXPECT_EQ(box.count(), c.count) << c.what;
        EXPECT_EQ(ids.size(), c.count) << c.what;
        EXPECT_EQ(box.currentText(), c.current) << c.what;
        // For an invalid index value() returns 0, which no row stores, so a box without a
        // selection fails here.
        EXPECT_EQ(ids.value(box.currentIndex()), c.stored) << c.what;
        // A kept colour gets a swatch only if the palette has it: 50 does, while 300, or 50
        // without a palette, shows just its number.
        EXPECT_EQ(!box.itemIcon(box.currentIndex()).isNull(), c.swatch) << c.what;
    }
}
