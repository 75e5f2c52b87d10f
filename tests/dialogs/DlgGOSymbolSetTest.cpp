/*
 * Drives the symbol set properties dialog through a scripted form and then checks the nine line
 * and symbol properties, the legend text and the flags of a set. SetView builds a view with one
 * known set at the front of the map's list; run() queues a script, opens the dialog on that set
 * and clicks a button, and properties() gives the values as one list to compare as a whole. There
 * are two ways of writing: the plain flags go in by themselves, while properties, legend text and
 * the listing in legends are written together from what the dialog read at opening.
 */
#include "dialogs/views/DlgGOSymbolSet.h"

#include "DataWindowDialogFixture.h"
#include "Shots.h"
#include "drawing/RWindow.h"
#include "gobjects/RSymbolSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

using dwdialogs::child;
using dwdialogs::itemTexts;

namespace {

const double xs[] = {0, 10, 20};
const double ys[] = {20, 30, 25};

// A set of three points at the front of the map's list: diamonds of 2.5 mm, fill 7, border 2
// (thin, dash-dotted), a medium dashed line of colour 100, listed in legends as "Argo floats".
struct SetView
{
    SetView()
    {
        set = new RSymbolSet(map(), xs, ys, 3, stDiamond, 2.5, 7, 2, lwThin, lsDashDot, 100, lwMedium, lsDashed, true,
                             QStringLiteral("Argo floats"), true, false, false);
        map()->gObjList.prepend(set);
    }
    RWindow* map() const { return v.view.window(0, true); }
    int run(const std::function<void(QDialog&)>& script, bool isNew = false, const char* button = "PBOK")
    {
        // Queues one script and opens one dialog, so run() can be called again on the same set,
        // which then starts from the result of the call before.
        v.window.dialogScripts["DlgGOSymbolSet"] << [script, button](QDialog& form) {
            script(form);
            ScriptedWindow::clickButton(form, button);
            return false;
        };
        return DlgGOSymbolSet(&v.window, &v.view, GOIdentifier(0, 0, -1), isNew).exec();
    }
    // Line and symbol properties as the set gives them.
    QList<double> properties() const
    {
        int lineColor, fill, border;
        LineWidth lineWidth, borderWidth;
        LineStyle lineStyle, borderStyle;
        SymbolType type;
        double size;
        set->lineProperties(lineColor, lineWidth, lineStyle);
        set->symbolProperties(type, size, fill, border, borderWidth, borderStyle);
        // The order is the index used by the cases: 0 to 2 are line colour, width and style, 3 the
        // symbol type, 4 the size in millimetres, 5 the fill, 6 to 8 border colour, width and
        // style.
        return {double(lineColor), double(lineWidth), double(lineStyle),   double(type),       size,
                double(fill),      double(border),    double(borderWidth), double(borderStyle)};
    }

    dwdialogs::View v;
    RSymbolSet* set = nullptr;
};

QComboBox* combo(QDialog& form, const char* name)
{
    return child<QComboBox>(form, name);
}

} // namespace

TEST(DlgGOSymbolSet, TheFormShowsTheSet)
{
    SetView s;
    s.run([](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Symbol Set - Properties");
        EXPECT_EQ(child<QLineEdit>(form, "LegendText")->text(), "Argo floats");
        // The text opens selected, so that typing replaces it.
        EXPECT_EQ(child<QLineEdit>(form, "LegendText")->selectedText(), "Argo floats");
        EXPECT_EQ(child<QGroupBox>(form, "GroupBox3_2")->title(), "Line");
        EXPECT_EQ(combo(form, "SymbolTypeCB")->currentIndex(), int(stDiamond));
        // Tenths of a millimetre: the set's 2.5 shows as 25.
        EXPECT_EQ(child<QSpinBox>(form, "symbolSize")->value(), 25);
        EXPECT_EQ(combo(form, "FillColor")->currentText(), "7");
        EXPECT_EQ(combo(form, "FillColor")->itemText(0), "(none)");
        EXPECT_EQ(combo(form, "BorderColor")->currentText(), "2");
        EXPECT_EQ(combo(form, "BorderWidth")->currentIndex(), lwThin + 1);
        EXPECT_EQ(combo(form, "LineWidthCB")->currentIndex(), lwMedium + 1);
        EXPECT_EQ(combo(form, "LineWidthCB")->itemText(0), "(none)");
        EXPECT_EQ(combo(form, "LineTypeCB")->currentIndex(), int(lsDashed));
        // Positions 0 to 31, and the set's own colour beyond them.
        EXPECT_EQ(combo(form, "LineColor")->count(), 33);
        EXPECT_EQ(combo(form, "LineColor")->currentText(), "100");
        // CheckBox1 is the pre-data box, the opposite of the set's postData, which is true here.
        EXPECT_FALSE(child<QCheckBox>(form, "CheckBox1")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(form, "clipVwp")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(form, "CheckBox3")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(form, "CheckBox4")->isChecked());
        EXPECT_TRUE(child<QPushButton>(form, "PBOK")->isDefault());
        // An autoDefault button takes over the Enter key while it has the focus; with this off,
        // Enter stays with PBOK.
        EXPECT_FALSE(child<QPushButton>(form, "PBCancel")->autoDefault());
        EXPECT_TRUE(saveShot(form, "DlgGOSymbolSet.png"));
    });
}

TEST(DlgGOSymbolSet, ChangesAreWrittenBackTogether)
{
    // The fill and width combos begin with "(none)", so their item 0 writes -1. The line and
    // border colour combos do not, so item 3 is colour 3 and item 9 is colour 9. The size is
    // divided by ten on the way back: 30 in the box is 3 mm.
    const struct
    {
        const char* what;
        bool isNew;
        std::function<void(QDialog&)> script;
        int result;
        // Index into the properties and its new value; -1 for none.
        int property;
        double value;
    } cases[] = {
        {"nothing changed", false, [](QDialog&) {}, QDialog::Rejected, -1, 0},
        {"nothing changed, new", true, [](QDialog&) {}, QDialog::Accepted, -1, 0},
        {"25 entered again", false, [](QDialog& f) { child<QSpinBox>(f, "symbolSize")->setValue(25); },
         QDialog::Rejected, -1, 0},
        // The line colour 100 stays, as every other property.
        {"only the legend text", false, [](QDialog& f) { child<QLineEdit>(f, "LegendText")->setText("Gliders"); },
         QDialog::Accepted, -1, 0},
        {"no line", false, [](QDialog& f) { combo(f, "LineWidthCB")->setCurrentIndex(0); }, QDialog::Accepted, 1, -1},
        {"line colour 3", false, [](QDialog& f) { combo(f, "LineColor")->setCurrentIndex(3); }, QDialog::Accepted, 0,
         3},
        {"dotted line", false, [](QDialog& f) { combo(f, "LineTypeCB")->setCurrentIndex(lsDotted); }, QDialog::Accepted,
         2, lsDotted},
        {"star", false, [](QDialog& f) { combo(f, "SymbolTypeCB")->setCurrentIndex(stStar); }, QDialog::Accepted, 3,
         stStar},
        {"3 mm", false, [](QDialog& f) { child<QSpinBox>(f, "symbolSize")->setValue(30); }, QDialog::Accepted, 4, 3},
        {"no fill", false, [](QDialog& f) { combo(f, "FillColor")->setCurrentIndex(0); }, QDialog::Accepted, 5, -1},
        {"border 9", false, [](QDialog& f) { combo(f, "BorderColor")->setCurrentIndex(9); }, QDialog::Accepted, 6, 9},
        {"no border", false, [](QDialog& f) { combo(f, "BorderWidth")->setCurrentIndex(0); }, QDialog::Accepted, 7, -1},
    };
    for (const auto& c : cases) {
        SetView s;
        // Read before the dialog and changed in at most one place, so a property altered by
        // accident fails the comparison. For "no line" entry 1 turns to -1 while the line colour
        // has to stay 100.
        QList<double> expected = s.properties();
        if (c.property >= 0)
            expected[c.property] = c.value;
        EXPECT_EQ(s.run(c.script, c.isNew), c.result) << c.what;
        EXPECT_EQ(s.properties(), expected) << c.what;
        EXPECT_EQ(s.set->legendText, QString(c.what) == "only the legend text" ? "Gliders" : "Argo floats") << c.what;
        EXPECT_TRUE(s.set->addToLegends) << c.what;
    }
}

TEST(DlgGOSymbolSet, FlagsAloneCallNoSetter)
{
    const struct
    {
        const char* what;
        const char* box;
        bool postData;
        bool clipping;
        bool dragging;
        bool addToLegends;
    } cases[] = {
        {"pre-data plot", "CheckBox1", false, false, false, true},
        {"clip", "clipVwp", true, true, false, true},
        {"dragging", "CheckBox3", true, false, true, true},
    };
    for (const auto& c : cases) {
        SetView s;
        EXPECT_EQ(s.run([&c, &s](QDialog& f) {
            auto* box = child<QCheckBox>(f, c.box);
            // Toggled rather than set, so it is a change whatever the box showed: CheckBox1 goes
            // from clear to checked, and postData from true to false.
            box->setChecked(!box->isChecked());
            // A setter would write the values read at opening over these.
            s.set->lineColor = 5;
            s.set->legendText = QStringLiteral("meanwhile");
        }),
                  QDialog::Accepted)
            << c.what;
        EXPECT_EQ(s.set->postData, c.postData) << c.what;
        EXPECT_EQ(s.set->clipping, c.clipping) << c.what;
        EXPECT_EQ(s.set->dragging, c.dragging) << c.what;
        EXPECT_EQ(s.set->lineColor, 5) << c.what;
        EXPECT_EQ(s.set->legendText, "meanwhile") << c.what;
    }
    // The listing in legends is a property and writes them all.
    SetView s;
    // The line colour is again changed while the dialog is open, but now the setters run: the 5 is
    // overwritten by the 100 read at opening.
    EXPECT_EQ(s.run([&s](QDialog& f) {
        child<QCheckBox>(f, "CheckBox4")->setChecked(false);
        s.set->lineColor = 5;
    }),
              QDialog::Accepted);
    EXPECT_FALSE(s.set->addToLegends);
    EXPECT_EQ(s.set->lineColor, 100);
}

// A colour of -1 has no entry in these combos, yet must survive both an OK without a change and a
// write of the properties together. Three dialogs run on one set, each starting where the one
// before ended.
TEST(DlgGOSymbolSet, ASetWithoutALineKeepsIt)
{
    SetView s;
    s.set->setLineProperties(-1, lwNone, lsSolid);
    s.set->borderColor = -1;
    EXPECT_EQ(s.run([](QDialog&) {}), QDialog::Rejected);
    EXPECT_EQ(s.set->lineColor, -1);
    // Colours no entry stands for stay while their entries do.
    EXPECT_EQ(s.run([](QDialog& f) { child<QLineEdit>(f, "LegendText")->setText("Gliders"); }), QDialog::Accepted);
    EXPECT_EQ(s.set->lineColor, -1);
    EXPECT_EQ(s.set->borderColor, -1);
    // Choosing a width makes the line visible, and the -1 then gives way to 0, the colour of the
    // combo's first entry.
    EXPECT_EQ(s.run([](QDialog& f) { combo(f, "LineWidthCB")->setCurrentIndex(lwThin + 1); }), QDialog::Accepted);
    EXPECT_EQ(s.set->lineColor, 0);
    EXPECT_EQ(s.set->lineWidth, lwThin);
}

TEST(DlgGOSymbolSet, CancelChangesNothing)
{
    SetView s;
    const QList<double> before = s.properties();
    // With isNew true, OK would accept even an unchanged set; Cancel still has to reject and drop
    // the typed text.
    EXPECT_EQ(s.run([](QDialog& f) { child<QLineEdit>(f, "LegendText")->setText("x"); }, true, "PBCancel"),
              QDialog::Rejected);
    EXPECT_EQ(s.properties(), before);
    EXPECT_EQ(s.set->legendText, "Argo floats");
}
