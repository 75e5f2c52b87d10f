/*
 * Checks the properties dialog of a graphics file object, which may be a CDT file or a shapefile.
 * For each row of a table the test puts one file on the canvas, queues a script that first
 * inspects the form and then changes it, and runs the dialog. Afterwards looks() turns the file
 * into one string, so a property that changed by accident shows up beside the intended one. The
 * script must be queued before exec().
 */
#include "dialogs/views/DlgGOCdtfile.h"

#include "ScriptedWindow.h"
#include "Shots.h"
#include "drawing/RWindow.h"
#include "gobjects/RGraphicsFile.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Finds a box by its object name, at any depth in the form. The result is null if there is none,
// and the callers use it unchecked, so the names must match those in the form.
QComboBox* combo(QDialog& form, const char* name)
{
    return form.findChild<QComboBox*>(QLatin1String(name));
}

// Every property of the file in the order of RGraphicsFile::properties, then the two flags.
QString looks(const RGraphicsFile* file)
{
    // There is no space between the last two markers, so the string ends in two joined digits: 11
    // means postData and clipping are both set, 01 that postData is cleared.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10%11")
        .arg(file->symbolType)
        .arg(file->symbolSize)
        .arg(file->fillColor)
        .arg(file->borderColor)
        .arg(file->borderWidth)
        .arg(file->borderStyle)
        .arg(file->lineColor)
        .arg(file->lineWidth)
        .arg(file->lineStyle)
        .arg(file->postData)
        .arg(file->clipping);
}

} // namespace

TEST(DlgGOCdtfile, OkWritesTheLineAndKeepsTheSymbols)
{
    // A point shapefile: diamonds of 2 mm, fill 3, border 4 thin dotted; line 70 (beyond the palette
    // of 64) medium dashed; drawn after the data, clipped.
    const char* const stored = "2 2 3 4 1 2 70 3 1 11";
    // As each row compares the full string, a line edit also proves that the symbol values
    // survive. Setting the line colour to 5 turns only the 70 into 5.
    const struct
    {
        const char* what;
        bool isCdt;
        bool isNew;
        std::function<void(QDialog&)> steps;
        int result;
        const char* after;
    } cases[] = {
        {"an unchanged edit", false, false, [](QDialog&) {}, QDialog::Rejected, stored},
        {"a new object without change", true, true, [](QDialog&) {}, QDialog::Accepted, stored},
        {"a line colour keeps the symbols", false, false,
         [](QDialog& f) { combo(f, "lineColorCB")->setCurrentText("5"); }, QDialog::Accepted, "2 2 3 4 1 2 5 3 1 11"},
        {"pre-data plot alone writes the looks as they were", false, false,
         [](QDialog& f) { f.findChild<QCheckBox*>("preDataPlotCheck")->setChecked(true); }, QDialog::Accepted,
         "2 2 3 4 1 2 70 3 1 01"},
        {"width, style and fill; the colour beyond the palette kept", true, false,
         [](QDialog& f) {
             // Item 0 of the width and fill boxes stands for -1, while the style box uses the
             // style value itself as its index. The line colour is left alone and has to stay 70.
             combo(f, "lineWidthCB")->setCurrentIndex(0);
             combo(f, "lineStyleCB")->setCurrentIndex(lsSolid);
             combo(f, "fillColorCB")->setCurrentIndex(0);
         },
         QDialog::Accepted, "2 2 -1 4 1 2 70 -1 0 11"},
        {"cancel", false, false,
         [](QDialog& f) {
             combo(f, "lineColorCB")->setCurrentIndex(0);
             f.findChild<QCheckBox*>("preDataPlotCheck")->setChecked(true);
         },
         QDialog::Rejected, stored},
    };
    for (const auto& c : cases) {
        ScriptedWindow window;
        // Declared after window, so it is destroyed before the window it refers to.
        ScriptedWindow::AsMainWindow installed(&window);
        RView view(&window, nullptr);
        RWindow* canvas = view.window(-1, true);
        // Has to be set before the dialog fills its boxes: it limits the offered colours to 0 to
        // 63, which leaves the stored 70 outside.
        canvas->colorScale.colorCount = 64;
        auto* file
            = new RGraphicsFile(canvas, nullptr, c.isCdt ? "/data/coast/europe.cdt" : "/data/shapes/ports.shp", c.isCdt,
                                stDiamond, 2, 3, 4, lwThin, lsDotted, 70, lwMedium, lsDashed, true, true, false);
        // The only object on the canvas, hence index 0 in the identifier passed to the dialog.
        canvas->gObjList << file;
        // The button is chosen by the row's name, so renaming that row would make it press OK.
        const bool cancel = QString(c.what) == "cancel";
        window.dialogScripts["DlgGOCdtfile"] << [&c, cancel](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), c.isCdt ? "CDT File Object - Properties" : "Shapefile Object - Properties")
                << c.what;
            EXPECT_EQ(form.findChild<QLabel*>("fileLabel")->text(),
                      c.isCdt ? "/data/coast/europe.cdt" : "/data/shapes/ports.shp");
            // "(none)", 64 swatches 0 to 63, and the stored 70.
            QComboBox* line = combo(form, "lineColorCB");
            EXPECT_EQ(line->count(), 66);
            EXPECT_EQ(line->itemText(0), "(none)");
            EXPECT_EQ(line->itemText(1), "0");
            EXPECT_EQ(line->itemText(64), "63");
            EXPECT_EQ(line->currentText(), "70");
            // The stored fill 3 is among the offered colours, so no item is added: "(none)" and 64
            // swatches make 65.
            EXPECT_EQ(combo(form, "fillColorCB")->count(), 65);
            EXPECT_EQ(combo(form, "fillColorCB")->currentText(), "3");
            EXPECT_EQ(combo(form, "lineWidthCB")->currentIndex(), lwMedium + 1);
            EXPECT_EQ(combo(form, "lineStyleCB")->currentIndex(), lsDashed);
            auto* clip = form.findChild<QCheckBox*>("clipCheck");
            EXPECT_TRUE(clip->isChecked());
            // Clipping is shown but cannot be edited, which is why the last digit is 1 in each
            // expected string.
            EXPECT_FALSE(clip->isEnabled());
            EXPECT_FALSE(form.findChild<QCheckBox*>("preDataPlotCheck")->isChecked());
            // True for a single row, so the picture is saved once, before the steps touch the
            // form.
            if (c.isCdt && c.isNew) {
                form.show();
                saveShot(form, "DlgGOCdtfile.png");
            }
            c.steps(form);
            ScriptedWindow::clickButton(form, cancel ? "cancelButton" : "okButton");
            return false;
        };
        EXPECT_EQ(DlgGOCdtfile(&window, &view, GOIdentifier(-1, 0, -1), c.isNew).exec(), c.result) << c.what;
        EXPECT_EQ(looks(file), c.after) << c.what;
    }
}
