/*
 * Runs the symbol properties dialog on a real map and symbol without a user, and checks both the
 * open form and the symbol afterwards. SymbolView builds the scene; its run() queues a script in
 * the window's dialogScripts and then calls exec(), so the queue has to be filled before the
 * dialog opens. The script edits the controls, a named button ends the dialog, and the result goes
 * back to the test. Expectations inside a script see the open form; those after run() see what was
 * written to the symbol and the object lists.
 */
#include "dialogs/views/DlgGOSymbol.h"

#include "DataWindowDialogFixture.h"
#include "Shots.h"
#include "dialogs/views/GObjectPlacement.h"
#include "drawing/RWindow.h"
#include "gobjects/RSymbol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using dwdialogs::child;
using dwdialogs::itemTexts;

namespace {

// Chooses an entry as the user does, so that the combo's activation runs.
void choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    // A failed ASSERT returns from this helper alone, which is why it must return void; the
    // calling script then goes on with the combo unchanged.
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    // Qt sends activated for a user's choice, not for setCurrentIndex, so it is emitted by hand.
    // This also covers choosing the current entry again, where the index does not change at all.
    emit box->activated(index);
}

// The map of the data-window fixture with one data window, and a symbol at the front of the map's
// list: a square of 0.35 mm at 12.3456789 E, 33.3333333 N, fill 50 and border 40.
struct SymbolView
{
    // Prepending puts the symbol at index 0 of the map's list, the place that run() names in its
    // GOIdentifier.
    SymbolView()
    {
        v.add(RDataWindow::STATION, 1, 0, QEL::missINT32);
        symbol = new RSymbol(map(), x0, y0, stSquare, 0.35, 50, 40, lwThin, lsDashed, true, false, true);
        map()->gObjList.prepend(symbol);
    }
    RWindow* map() const { return v.view.window(0, true); }
    RWindow* window1() const { return v.view.window(1, true); }
    // Runs the dialog on the front symbol of the map, the script answering it.
    int run(const std::function<void(QDialog&)>& script, bool isNew = false, bool fixedPosition = false,
            bool fixedDragging = false, const char* button = "PushButton5")
    {
        // The lambda holds a copy of the script, because it is called later, from within exec().
        v.window.dialogScripts["DlgGOSymbol"] << [script, button](QDialog& form) {
            script(form);
            ScriptedWindow::clickButton(form, button);
            return false;
        };
        // Window 0 and index 0 name the map's first object. The dialog is a temporary, gone before
        // run() returns, so callers can judge its effect only by the result and the symbol.
        return DlgGOSymbol(&v.window, &v.view, GOIdentifier(0, 0, -1), isNew, fixedPosition, fixedDragging).exec();
    }
    // The eight properties as the symbol gives them.
    QList<double> properties() const
    {
        SymbolType type;
        double size, x, y;
        int fill, border;
        LineWidth width;
        LineStyle style;
        symbol->properties(type, size, fill, border, width, style, x, y);
        // The enums become doubles so that one list comparison covers everything. The order is the
        // index used by the case tables: 0 type, 1 size, 2 fill, 3 border, 4 width, 5 style, 6 x,
        // 7 y.
        return {double(type), size, double(fill), double(border), double(width), double(style), x, y};
    }

    // Both coordinates have more digits than the six the form shows, so a value read back from the
    // text, such as 12.3457, would differ from the stored one.
    static constexpr double x0 = 12.3456789;
    static constexpr double y0 = 33.3333333;
    dwdialogs::View v;
    RSymbol* symbol = nullptr;
};

QLineEdit* edit(QDialog& form, const char* name)
{
    return child<QLineEdit>(form, name);
}

QComboBox* combo(QDialog& form, const char* name)
{
    return child<QComboBox>(form, name);
}

} // namespace

TEST(DlgGOSymbol, TheFormShowsTheSymbol)
{
    SymbolView s;
    s.run([](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Symbol - Properties");
        EXPECT_EQ(form.objectName(), "DlgGOSymbol");
        EXPECT_EQ(child<QGroupBox>(form, "GroupBox1")->title(), "Position");
        EXPECT_EQ(child<QGroupBox>(form, "GroupBox3")->title(), "Symbol");
        EXPECT_EQ(child<QGroupBox>(form, "groupBox9")->title(), "Ownership");
        EXPECT_EQ(edit(form, "LEXPos")->text(), "12.3457");
        // X opens with its whole text selected, so typing replaces it.
        EXPECT_EQ(edit(form, "LEXPos")->selectedText(), "12.3457");
        EXPECT_EQ(edit(form, "LEYPos")->text(), "33.3333");
        // The entries follow the enum, so a symbol type serves directly as the combo index.
        EXPECT_EQ(combo(form, "CBType")->currentIndex(), int(stSquare));
        EXPECT_EQ(combo(form, "CBType")->itemText(0), "dot");
        auto* size = child<QSpinBox>(form, "symbolSize");
        // 0.35 mm is 3.5 tenths and shows as 3: the fraction is cut off, not rounded up to 4.
        EXPECT_EQ(size->value(), 3);
        EXPECT_EQ(size->suffix(), "  [.1 mm]");
        EXPECT_EQ(size->minimum(), 1);
        EXPECT_EQ(size->maximum(), 999);
        // The fill list starts with "(none)" while the border list starts with colour 0, so the
        // same index means different colours in the two combos.
        EXPECT_EQ(combo(form, "BackgroundColor")->itemText(0), "(none)");
        EXPECT_EQ(combo(form, "BackgroundColor")->currentText(), "50");
        EXPECT_EQ(combo(form, "FrameColor")->itemText(0), "0");
        EXPECT_EQ(combo(form, "FrameColor")->currentText(), "40");
        EXPECT_EQ(combo(form, "FrameWidth")->itemText(0), "(none)");
        // "(none)" takes position 0 and moves each width up by one.
        EXPECT_EQ(combo(form, "FrameWidth")->currentIndex(), lwThin + 1);
        EXPECT_EQ(itemTexts(combo(form, "ownerCB")), QStringList({"Canvas", "Map", "Window 1"}));
        EXPECT_EQ(combo(form, "ownerCB")->currentText(), "Map");
        // Coordinates can be given on the canvas or in the present owner, so this list is shorter
        // than the owner list and changes with it.
        EXPECT_EQ(itemTexts(combo(form, "coordsCB")), QStringList({"Canvas", "Map"}));
        EXPECT_EQ(combo(form, "coordsCB")->currentText(), "Map");
        EXPECT_FALSE(child<QCheckBox>(form, "CheckBox1")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(form, "clipVwp")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(form, "CheckBox3")->isChecked());
        EXPECT_TRUE(child<QPushButton>(form, "PushButton5")->isDefault());
        EXPECT_FALSE(child<QPushButton>(form, "PushButton6")->autoDefault());
        EXPECT_TRUE(saveShot(form, "DlgGOSymbol.png"));
    });
}

TEST(DlgGOSymbol, OkWithoutAChangeEndsRejectedUnlessTheSymbolIsNew)
{
    const struct
    {
        const char* what;
        bool isNew;
        std::function<void(QDialog&)> script;
        int result;
        // The default lets the rows leave the button out; it has to stay the last member for that.
        const char* button = "PushButton5";
    } cases[] = {
        {"nothing changed", false, [](QDialog&) {}, QDialog::Rejected},
        {"nothing changed, new", true, [](QDialog&) {}, QDialog::Accepted},
        // The size shown again, and a coordinate that is no number, count nothing.
        {"3 entered again", false, [](QDialog& f) { child<QSpinBox>(f, "symbolSize")->setValue(3); },
         QDialog::Rejected},
        {"abc as X", false, [](QDialog& f) { edit(f, "LEXPos")->setText("abc"); }, QDialog::Rejected},
        {"the owner chosen again", false, [](QDialog& f) { choose(combo(f, "ownerCB"), "Map"); }, QDialog::Rejected},
        {"coordinates there and back", false,
         [](QDialog& f) {
             // The position must survive both conversions at full precision. Taken from the
             // displayed text, X would come back as 12.3457 instead of 12.3456789 and count as a
             // change.
             choose(combo(f, "coordsCB"), "Canvas");
             choose(combo(f, "coordsCB"), "Map");
         },
         QDialog::Rejected},
        {"cancelled", true, [](QDialog& f) { child<QSpinBox>(f, "symbolSize")->setValue(9); }, QDialog::Rejected,
         "PushButton6"},
    };
    // Each case gets a scene of its own, so nothing written by one run can reach the next.
    for (const auto& c : cases) {
        SymbolView s;
        const QList<double> before = s.properties();
        // An unchanged form gives Accepted just for a new symbol; the Cancel row shows that being
        // new does not outweigh the button.
        EXPECT_EQ(s.run(c.script, c.isNew, false, false, c.button), c.result) << c.what;
        EXPECT_EQ(s.properties(), before) << c.what;
        EXPECT_EQ(s.symbol->window, s.map()) << c.what;
    }
}

TEST(DlgGOSymbol, AcceptedChangesWriteOnlyWhatChanged)
{
    const struct
    {
        const char* what;
        std::function<void(QDialog&)> script;
        // Index into the properties and its new value; -1 for none.
        int property;
        // For "X typed", the blanks around 1.5e1 are ignored and the number reads as 15, expected
        // at index 6. Position 0 of the width and fill combos stands for lwNone and -1.
        double value;
        bool dragging;
    } cases[] = {
        {"only the dragging flag", [](QDialog& f) { child<QCheckBox>(f, "CheckBox3")->setChecked(false); }, -1, 0,
         false},
        {"4 replaces 3", [](QDialog& f) { child<QSpinBox>(f, "symbolSize")->setValue(4); }, 1, 0.4, true},
        {"X typed", [](QDialog& f) { edit(f, "LEXPos")->setText(" 1.5e1 "); }, 6, 15, true},
        {"the type", [](QDialog& f) { combo(f, "CBType")->setCurrentIndex(stStar); }, 0, stStar, true},
        {"no border", [](QDialog& f) { combo(f, "FrameWidth")->setCurrentIndex(0); }, 4, lwNone, true},
        {"no fill", [](QDialog& f) { combo(f, "BackgroundColor")->setCurrentIndex(0); }, 2, -1, true},
    };
    for (const auto& c : cases) {
        SymbolView s;
        // Starting from the present values makes each case check the untouched properties too:
        // when the size alone changes, x must still be 12.3456789, and when X changes, the size
        // must still be 0.35 and not the 0.3 on show.
        QList<double> expected = s.properties();
        if (c.property >= 0)
            expected[c.property] = c.value;
        EXPECT_EQ(s.run(c.script), QDialog::Accepted) << c.what;
        EXPECT_EQ(s.properties(), expected) << c.what;
        EXPECT_EQ(s.symbol->dragging, c.dragging) << c.what;
        EXPECT_TRUE(s.symbol->postData) << c.what;
    }
}

TEST(DlgGOSymbol, CoordinatesAndOwnersConvertThePosition)
{
    SymbolView s;
    double canvasX = SymbolView::x0;
    double canvasY = SymbolView::y0;
    // Converts one point in place from window 0 to -1, the canvas, giving the values that the form
    // is expected to show.
    convertGOPoints(&s.v.view, 0, -1, &canvasX, &canvasY, 1);
    // If the conversion left the point where it was, the checks below would pass even with a
    // dialog that converts nothing.
    ASSERT_TRUE(std::abs(canvasX - SymbolView::x0) > 1e-3);
    s.run(
        [&](QDialog& f) {
            choose(combo(f, "coordsCB"), "Canvas");
            // Six significant digits, the same form in which 12.3456789 shows as 12.3457.
            EXPECT_EQ(edit(f, "LEXPos")->text(), QString::number(canvasX, 'g', 6));
            EXPECT_EQ(edit(f, "LEYPos")->text(), QString::number(canvasY, 'g', 6));
            choose(combo(f, "coordsCB"), "Map");
            EXPECT_EQ(edit(f, "LEXPos")->text(), "12.3457");
            // The canvas as owner: canvas coordinates, and the canvas alone to give them.
            choose(combo(f, "ownerCB"), "Canvas");
            EXPECT_EQ(edit(f, "LEXPos")->text(), QString::number(canvasX, 'g', 6));
            EXPECT_EQ(itemTexts(combo(f, "coordsCB")), QStringList({"Canvas"}));
            // Choosing the same owner again must not convert a position that is already in canvas
            // coordinates.
            choose(combo(f, "ownerCB"), "Canvas");
            EXPECT_EQ(edit(f, "LEXPos")->text(), QString::number(canvasX, 'g', 6));
            EXPECT_EQ(itemTexts(combo(f, "coordsCB")), QStringList({"Canvas"}));
        },
        false, false, false, "PushButton6");
    // Cancelled: nothing moved.
    EXPECT_TRUE(s.map()->gObjList.contains(s.symbol));

    // There and back ends where it started, to the last digits.
    SymbolView back;
    // The clipping box is ticked to make a real change. The combo moves alone count as none, so OK
    // would end rejected and the position would not be put to the test.
    back.run([](QDialog& f) {
        choose(combo(f, "coordsCB"), "Canvas");
        choose(combo(f, "coordsCB"), "Map");
        child<QCheckBox>(f, "clipVwp")->setChecked(true);
    });
    // The tolerance is about 1.2e-8 for x, while a detour through the text 12.3457 would be off by
    // about 2.1e-5.
    EXPECT_NEAR(back.symbol->x, SymbolView::x0, 1e-9 * SymbolView::x0);
    EXPECT_NEAR(back.symbol->y, SymbolView::y0, 1e-9 * SymbolView::y0);
    EXPECT_TRUE(back.symbol->clipping);
}

TEST(DlgGOSymbol, AnotherOwnerTakesTheSymbolOnce)
{
    SymbolView s;
    // A 32-colour palette lacks the fill 50 and the border 40.
    s.window1()->colorScale.colorCount = 32;
    double x = SymbolView::x0;
    double y = SymbolView::y0;
    // The position expected after the move, in the coordinates of window 1.
    convertGOPoints(&s.v.view, 0, 1, &x, &y, 1);
    EXPECT_EQ(s.run([](QDialog& f) {
        choose(combo(f, "ownerCB"), "Window 1");
        EXPECT_EQ(combo(f, "BackgroundColor")->currentText(), "(none)");
        // 32 colours and "(none)" make 33 entries; the old fill 50 gets no entry of its own once
        // the owner has changed.
        EXPECT_EQ(combo(f, "BackgroundColor")->count(), 33);
        // The border list has no "(none)", so a colour missing from the new palette falls back to
        // 0, while the fill falls back to -1.
        EXPECT_EQ(combo(f, "FrameColor")->currentText(), "0");
        EXPECT_EQ(itemTexts(combo(f, "coordsCB")), QStringList({"Canvas", "Window 1"}));
        EXPECT_EQ(combo(f, "coordsCB")->currentText(), "Window 1");
    }),
              QDialog::Accepted);
    EXPECT_FALSE(s.map()->gObjList.contains(s.symbol));
    // The symbol must be in exactly one list and just once there, at its end; two entries would
    // mean the same object listed twice.
    EXPECT_EQ(s.window1()->gObjList.count(s.symbol), 1);
    EXPECT_EQ(s.window1()->gObjList.last(), s.symbol);
    EXPECT_EQ(s.symbol->window, s.window1());
    EXPECT_NEAR(s.symbol->x, x, 1e-9 * std::abs(x));
    EXPECT_NEAR(s.symbol->y, y, 1e-9 * std::abs(y));
    EXPECT_EQ(s.symbol->fillColor, -1);
    EXPECT_EQ(s.symbol->borderColor, 0);

    // Only the owner changed, the position kept in the map's coordinates.
    SymbolView only;
    // Here window 1 keeps its palette, so the fill 50 survives the move. The coordinates end on
    // the new owner again, and the change of owner alone must be enough for Accepted.
    EXPECT_EQ(only.run([](QDialog& f) {
        choose(combo(f, "ownerCB"), "Window 1");
        choose(combo(f, "coordsCB"), "Canvas");
        choose(combo(f, "coordsCB"), "Window 1");
    }),
              QDialog::Accepted);
    EXPECT_TRUE(only.map()->gObjList.isEmpty());
    EXPECT_EQ(only.window1()->gObjList.count(only.symbol), 1);
    EXPECT_EQ(only.symbol->fillColor, 50);
}

TEST(DlgGOSymbol, AColourThePaletteLacksStaysUntilTheOwnerChanges)
{
    SymbolView s;
    s.map()->colorScale.colorCount = 32;
    EXPECT_EQ(s.run([](QDialog& f) {
        // "(none)", 32 colours and one extra entry for the symbol's own 50 make 34.
        EXPECT_EQ(combo(f, "BackgroundColor")->count(), 34);
        EXPECT_EQ(combo(f, "BackgroundColor")->currentText(), "50");
        EXPECT_EQ(combo(f, "FrameColor")->currentText(), "40");
        // A change elsewhere gets the dialog accepted, so that the colours pass through the
        // writing step and could be lost there.
        combo(f, "CBType")->setCurrentIndex(stDiamond);
    }),
              QDialog::Accepted);
    EXPECT_EQ(s.symbol->fillColor, 50);
    EXPECT_EQ(s.symbol->borderColor, 40);
    EXPECT_EQ(s.symbol->symbolType, stDiamond);
}

TEST(DlgGOSymbol, AFixedPositionAndFixedDraggingStayAsTheyAre)
{
    SymbolView s;
    // The last two flags fix the position and the dragging.
    EXPECT_EQ(s.run(
                  [](QDialog& f) {
                      for (const char* name : {"LEXPos", "LEYPos"}) {
                          EXPECT_FALSE(edit(f, name)->isEnabled()) << name;
                          // The blocked fields are blank, and the blank text must not be taken for
                          // a coordinate when OK writes the size.
                          EXPECT_TRUE(edit(f, name)->text().isEmpty()) << name;
                      }
                      for (const char* name : {"ownerCB", "coordsCB"})
                          EXPECT_FALSE(combo(f, name)->isEnabled()) << name;
                      EXPECT_FALSE(child<QCheckBox>(f, "CheckBox3")->isEnabled());
                      child<QSpinBox>(f, "symbolSize")->setValue(20);
                  },
                  false, true, true),
              QDialog::Accepted);
    // 20 tenths are 2 mm.
    EXPECT_DOUBLE_EQ(s.symbol->size, 2);
    // QPointF compares with a small tolerance, so this shows that the symbol did not move, not
    // that each bit is the same.
    EXPECT_EQ(QPointF(s.symbol->x, s.symbol->y), QPointF(SymbolView::x0, SymbolView::y0));
    EXPECT_TRUE(s.map()->gObjList.contains(s.symbol));
}
