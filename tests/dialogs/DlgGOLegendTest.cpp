/*
 * Drives the legend properties dialog through a scripted form and compares the canvas's legend
 * template, and the legend object if there is one, with the looks expected after it closes.
 * looks() turns a legend into one string, so a single comparison also catches a stray write to
 * some other value. The table test builds a new window, view and template for each case, then
 * queues a script under the dialog's name before it calls exec(). Template and object start with
 * different values, which shows whether one value, a group or nothing was copied to the object.
 */
#include "dialogs/views/DlgGOLegend.h"

#include "ScriptedWindow.h"
#include "Shots.h"
#include "drawing/RWindow.h"
#include "gobjects/RLegend.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

// findChild() gives null when the name or the type does not match, and the callers use the result
// directly, so the names must follow the form's.
QComboBox* combo(QDialog& form, const char* name)
{
    return form.findChild<QComboBox*>(QLatin1String(name));
}

QLineEdit* edit(QDialog& form, const char* name)
{
    return form.findChild<QLineEdit*>(QLatin1String(name));
}

// Font size, the three colours, frame width, position and the three flags of a legend.
QString looks(const RLegend* legend)
{
    // Each arg() fills the lowest marker left, so the order of the calls is the order in the
    // string. Flags print as 0 or 1: post-data, not clipped, draggable ends in "101". Six
    // significant digits are enough to tell 100.001 from 100.
    return QStringLiteral("%1 %2 %3 %4 %5 (%6, %7) %8%9%10")
        .arg(legend->fontSize)
        .arg(legend->textColor)
        .arg(legend->backgroundColor)
        .arg(legend->frameColor)
        .arg(legend->frameWidth)
        .arg(legend->x)
        .arg(legend->y)
        .arg(legend->postData)
        .arg(legend->clipping)
        .arg(legend->dragging);
}

} // namespace

TEST(DlgGOLegend, TemplateAndLegendChangeTogether)
{
    // The tolerance for a move is relative: 100 to 100.001 is a change of 1e-5 and is dropped, 200
    // to 200.5 is 2.5e-3 and is written. A written move carries both coordinates, so the object
    // goes from (5, 6) to (100, 200.5) although just y was edited.
    const struct
    {
        // Printed when a check fails. The text "OK without a change" also switches on the checks
        // of the opened form, so it must match the comparison in the script.
        const char* what;
        bool withLegend;
        std::function<void(QDialog&)> steps;
        int result;
        const char* templateAfter;
        // The legend object's looks after OK; it starts as "14 3 -1 0 1 (5, 6) 111".
        const char* legendAfter;
    } cases[] = {
        {"OK without a change", true, [](QDialog&) {}, QDialog::Rejected, "10.5 50 -1 0 1 (100, 200) 101",
         "14 3 -1 0 1 (5, 6) 111"},
        {"pre-data plot alone", true, [](QDialog& f) { f.findChild<QCheckBox*>("preDataPlotCheck")->setChecked(true); },
         QDialog::Accepted, "10.5 50 -1 0 1 (100, 200) 001", "14 3 -1 0 1 (5, 6) 011"},
        {"a move below 1e-4", true, [](QDialog& f) { edit(f, "xEdit")->setText("100.001"); }, QDialog::Rejected,
         "10.5 50 -1 0 1 (100, 200) 101", "14 3 -1 0 1 (5, 6) 111"},
        {"a move", true, [](QDialog& f) { edit(f, "yEdit")->setText("200.5"); }, QDialog::Accepted,
         "10.5 50 -1 0 1 (100, 200.5) 101", "14 3 -1 0 1 (100, 200.5) 111"},
        {"lettered position fields keep the position", true,
         [](QDialog& f) {
             edit(f, "xEdit")->setText("east");
             edit(f, "yEdit")->clear();
         },
         QDialog::Rejected, "10.5 50 -1 0 1 (100, 200) 101", "14 3 -1 0 1 (5, 6) 111"},
        {"the frame colour writes all five", true, [](QDialog& f) { combo(f, "frameColorCB")->setCurrentText("9"); },
         QDialog::Accepted, "10.5 50 -1 9 1 (100, 200) 101", "10.5 50 -1 9 1 (5, 6) 111"},
        {"font size, background, frame width and flags", true,
         [](QDialog& f) {
             f.findChild<QSpinBox*>("fontSizeSB")->setValue(12);
             combo(f, "backgroundColorCB")->setCurrentText("31");
             // Item 0 is "(none)" and stands for -1, hence the -1 in fifth place of the expected
             // looks.
             combo(f, "frameWidthCB")->setCurrentIndex(0);
             f.findChild<QCheckBox*>("clipCheck")->setChecked(true);
             f.findChild<QCheckBox*>("draggingCheck")->setChecked(false);
         },
         QDialog::Accepted, "12 50 31 0 -1 (100, 200) 110", "12 50 31 0 -1 (5, 6) 110"},
        {"without a legend object", false, [](QDialog& f) { combo(f, "textColorCB")->setCurrentIndex(4); },
         QDialog::Accepted, "10.5 4 -1 0 1 (100, 200) 101", nullptr},
    };
    for (const auto& c : cases) {
        ScriptedWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        RView view(&window, nullptr);
        RWindow* canvas = view.window(-1, true);
        RLegend* model = canvas->legendTemplate.get();
        // The font size has a fraction that the spin box cannot show: it opens at 10, and the
        // cases that leave it alone must still end with 10.5.
        model->setProperties(10.5, 50, -1, 0, lwThin);
        model->x = 100;
        model->y = 200;
        model->postData = true;
        model->clipping = false;
        model->dragging = true;
        RLegend* legend = nullptr;
        if (c.withLegend) {
            legend = new RLegend(canvas, 5, 6, 14, 3, -1, 0, lwThin, true, true, true);
            canvas->gObjList << legend;
        }
        window.dialogScripts["DlgGOLegend"] << [&c](QDialog& form) {
            if (QString(c.what) == "OK without a change") {
                EXPECT_EQ(form.windowTitle(), "Legends - Properties");
                EXPECT_EQ(form.size(), QSize(432, 290));
                EXPECT_EQ(edit(form, "xEdit")->text(), "100");
                // 32 swatches and the stored 50 kept as one more.
                EXPECT_EQ(combo(form, "textColorCB")->count(), 33);
                EXPECT_EQ(combo(form, "textColorCB")->currentText(), "50");
                EXPECT_EQ(combo(form, "backgroundColorCB")->count(), 33);
                EXPECT_EQ(combo(form, "backgroundColorCB")->currentText(), "(none)");
                EXPECT_EQ(combo(form, "frameColorCB")->currentText(), "0");
                EXPECT_EQ(combo(form, "frameWidthCB")->itemText(0), "(none)");
                EXPECT_EQ(combo(form, "frameWidthCB")->currentIndex(), lwThin + 1);
                EXPECT_EQ(form.findChild<QSpinBox*>("fontSizeSB")->value(), 10);
                EXPECT_EQ(form.findChild<QSpinBox*>("fontSizeSB")->suffix(), " pt");
                // The box is the opposite of the stored flag: postData is true, so it is clear.
                EXPECT_FALSE(form.findChild<QCheckBox*>("preDataPlotCheck")->isChecked());
                form.show();
                saveShot(form, "DlgGOLegend.png");
            }
            c.steps(form);
            ScriptedWindow::clickButton(form, "okButton");
            return false;
        };
        EXPECT_EQ(DlgGOLegend(&window, &view, GOIdentifier(-1, 3, 0)).exec(), c.result) << c.what;
        EXPECT_EQ(looks(model), c.templateAfter) << c.what;
        if (legend) {
            EXPECT_EQ(looks(legend), c.legendAfter) << c.what;
        } else {
            // Editing the template alone must not make the dialog create a legend object on the
            // canvas.
            EXPECT_EQ(canvas->firstGObjPtr(otLegend), nullptr) << c.what;
        }
    }
}

TEST(DlgGOLegend, CancelChangesNothing)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    RView view(&window, nullptr);
    RLegend* model = view.window(-1, true)->legendTemplate.get();
    // Taken as found, since this test sets none of the template's values itself.
    const QString before = looks(model);
    window.dialogScripts["DlgGOLegend"] << [](QDialog& form) {
        combo(form, "frameColorCB")->setCurrentText("9");
        form.findChild<QCheckBox*>("preDataPlotCheck")->toggle();
        ScriptedWindow::clickButton(form, "cancelButton");
        return false;
    };
    EXPECT_EQ(DlgGOLegend(&window, &view, GOIdentifier(-1, 0, 0)).exec(), QDialog::Rejected);
    EXPECT_EQ(looks(model), before);
}
