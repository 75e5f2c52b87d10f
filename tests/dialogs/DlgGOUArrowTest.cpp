/*
 * Runs the unit arrow dialog by script and checks which objects its changes reach. The form is
 * filled from the window's arrow template, and accepted changes go to the template and to the
 * clicked arrow if the identifier finds one. ArrowView gives the two different looks, so each
 * check can tell which object was written. As in the symbol tests, run() queues the script before
 * exec() and the named button ends the dialog.
 */
#include "dialogs/views/DlgGOUArrow.h"

#include "DataWindowDialogFixture.h"
#include "Shots.h"
#include "drawing/RWindow.h"
#include "gobjects/RUnitArrow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

using dwdialogs::child;

namespace {

// An arrow plot's window with its unit arrow at the front of the list: the template holds an
// arrow of 1.25 cm, arrow colour 5, text colour 50, 10.6 pt, background 100, frame 40 (thin);
// the clicked arrow has other looks of its own.
struct ArrowView
{
    ArrowView()
    {
        w = v.add(RDataWindow::SCATTER, 3, 4, QEL::missINT32);
        // 1.25 cm is 12.5 mm and the font has 10.6 pt, so both lie between the whole numbers that
        // the form can show; writing the shown value back would be noticed.
        w->unitArrowTemplate->setProperties(1.25, 5, 50, 10.6, 100, 40, lwThin);
        // Length 2, no frame and the single colour 3, which serves as both arrowColor and
        // textColor, differ from the template, so a copied value stands out.
        arrow = new RUnitArrow(w, 1, 1, 2, "1 m/s", 3, 8, -1, -1, lwNone, true, false, true);
        w->gObjList.prepend(arrow);
    }
    // Lends the pointer; the window's smart pointer keeps the template.
    RUnitArrow* unitTemplate() const { return w->unitArrowTemplate.get(); }
    // The index picks the clicked object in the list of window 1: 0 is the arrow, and a larger one
    // such as 5 finds nothing.
    int run(const std::function<void(QDialog&)>& script, int index = 0, const char* button = "PBOK")
    {
        v.window.dialogScripts["DlgGOUArrow"] << [script, button](QDialog& form) {
            script(form);
            ScriptedWindow::clickButton(form, button);
            return false;
        };
        return DlgGOUArrow(&v.window, &v.view, GOIdentifier(1, index, -1)).exec();
    }

    dwdialogs::View v;
    RDataWindow* w = nullptr;
    RUnitArrow* arrow = nullptr;
};

QSpinBox* spin(QDialog& form, const char* name)
{
    return child<QSpinBox>(form, name);
}

QComboBox* combo(QDialog& form, const char* name)
{
    return child<QComboBox>(form, name);
}

} // namespace

TEST(DlgGOUArrow, TheFormShowsTheTemplate)
{
    ArrowView a;
    a.run([](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Unit Arrow - Properties");
        // 12.5 mm shows as 12 and 10.6 pt as 10: fractions are cut off.
        EXPECT_EQ(spin(form, "arrowLength")->value(), 12);
        EXPECT_EQ(spin(form, "arrowLength")->suffix(), " mm");
        EXPECT_EQ(spin(form, "fontSize")->value(), 10);
        EXPECT_EQ(spin(form, "fontSize")->suffix(), " pt");
        // Positions 0 to 31, and the template's own colour beyond them.
        EXPECT_EQ(combo(form, "TextColor")->count(), 33);
        EXPECT_EQ(combo(form, "TextColor")->currentText(), "50");
        EXPECT_EQ(combo(form, "BackgroundColor")->itemText(0), "(none)");
        EXPECT_EQ(combo(form, "BackgroundColor")->currentText(), "100");
        EXPECT_EQ(combo(form, "BorderColor")->currentText(), "40");
        // "(none)" comes first, so a width sits one position above its value.
        EXPECT_EQ(combo(form, "BorderWidth")->currentIndex(), lwThin + 1);
        EXPECT_FALSE(child<QCheckBox>(form, "CheckBox1")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(form, "CheckBox2")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(form, "CheckBox3")->isChecked());
        EXPECT_TRUE(child<QPushButton>(form, "PBOK")->isDefault());
        EXPECT_TRUE(saveShot(form, "DlgGOUArrow.png"));
    });
}

TEST(DlgGOUArrow, TheLengthCountsWholeMillimetres)
{
    const struct
    {
        int entered;
        int result;
        // Entered millimetres are stored as centimetres: 13 gives 1.3 and 1 gives 0.1. Entering 12
        // repeats the shown value, so the exact 1.25 stays.
        double length;
    } cases[] = {{12, QDialog::Rejected, 1.25}, {13, QDialog::Accepted, 1.3}, {1, QDialog::Accepted, 0.1}};
    for (const auto& c : cases) {
        ArrowView a;
        EXPECT_EQ(a.run([&c](QDialog& f) { spin(f, "arrowLength")->setValue(c.entered); }), c.result) << c.entered;
        EXPECT_DOUBLE_EQ(a.unitTemplate()->arrowLength, c.length) << c.entered;
        // After a rejection the arrow keeps its own length 2; after an acceptance it has the
        // template's new one.
        EXPECT_DOUBLE_EQ(a.arrow->arrowLength, c.result == QDialog::Accepted ? c.length : 2) << c.entered;
    }
}

TEST(DlgGOUArrow, ChangesGoToTheTemplateAndTheClickedArrow)
{
    ArrowView a;
    EXPECT_EQ(a.run([](QDialog& f) { spin(f, "fontSize")->setValue(14); }), QDialog::Accepted);
    // Although the font size alone was changed, the arrow takes over the whole look: its length
    // goes from 2 to 1.25 and its colour from 3 to 50.
    for (RUnitArrow* target : {a.unitTemplate(), a.arrow}) {
        double length, font;
        int arrowColor, text, background, frame;
        LineWidth width;
        target->properties(length, arrowColor, text, font, background, frame, width);
        // The untouched length keeps its fraction and does not become the 1.2 on show.
        EXPECT_DOUBLE_EQ(length, 1.25);
        // The text colour is the arrow's too; the colours beyond the offered ones stay.
        EXPECT_EQ(arrowColor, 50);
        EXPECT_EQ(text, 50);
        EXPECT_DOUBLE_EQ(font, 14);
        EXPECT_EQ(background, 100);
        EXPECT_EQ(frame, 40);
        EXPECT_EQ(width, lwThin);
    }

    // Flags go to both; without a clicked arrow (none at the index) the template alone changes.
    const struct
    {
        const char* box;
        // A pointer to member lets one loop read the same flag from the template and from the
        // arrow.
        bool RUnitArrow::*field;
        // The flag expected after the box is toggled. CheckBox1 works the other way round: ticking
        // it clears postData.
        bool value;
    } flags[] = {{"CheckBox1", &RUnitArrow::postData, false},
                 {"CheckBox2", &RUnitArrow::clipping, true},
                 {"CheckBox3", &RUnitArrow::dragging, false}};
    for (int index : {0, 5}) {
        for (const auto& flag : flags) {
            ArrowView b;
            // Read before the dialog runs, as the value the arrow must still have when the index
            // misses it.
            const bool before = b.arrow->*flag.field;
            EXPECT_EQ(b.run(
                          [&flag](QDialog& f) {
                              auto* box = child<QCheckBox>(f, flag.box);
                              box->setChecked(!box->isChecked());
                          },
                          index),
                      QDialog::Accepted)
                << flag.box;
            EXPECT_EQ(b.unitTemplate()->*flag.field, flag.value) << flag.box << index;
            EXPECT_EQ(b.arrow->*flag.field, index == 0 ? flag.value : before) << flag.box << index;
        }
    }
    ArrowView c;
    EXPECT_EQ(c.run([](QDialog& f) { combo(f, "BorderColor")->setCurrentIndex(3); }, 5), QDialog::Accepted);
    // Position 3 gives colour 2, because the border list has one entry ahead of colour 0.
    EXPECT_EQ(c.unitTemplate()->frameColor, 2);
    EXPECT_EQ(c.arrow->frameColor, -1);
    EXPECT_EQ(c.arrow->arrowColor, 3);
    // Each accepted change also gives the text colour to the arrow colour, so the template goes
    // from 5 to 50 here.
    EXPECT_EQ(c.unitTemplate()->arrowColor, 50);
}

TEST(DlgGOUArrow, NothingChangedOrCancelledWritesNothing)
{
    for (const char* button : {"PBOK", "PBCancel"}) {
        ArrowView a;
        EXPECT_EQ(a.run(
                      [button](QDialog& f) {
                          // The OK round changes nothing. The Cancel round needs a change, or
                          // there would be nothing to discard.
                          if (QString(button) == "PBCancel")
                              spin(f, "fontSize")->setValue(20);
                      },
                      0, button),
                  QDialog::Rejected);
        // The most telling value: any write would have turned 5 into the text colour 50.
        EXPECT_EQ(a.unitTemplate()->arrowColor, 5) << button;
        EXPECT_DOUBLE_EQ(a.unitTemplate()->fontSize, 10.6) << button;
        EXPECT_EQ(a.arrow->textColor, 3) << button;
    }
}
