/*
 * Checks that the arrow dialog shows the arrow properties of a data window and writes them back
 * only when it is accepted. Each test sets up a window in a View, lets a script inspect or edit
 * the form through runArrows(), which then clicks a button, and compares the properties read back
 * by arrowsOf(). Most tests start from the known state that arrowWindow() sets, so that a
 * difference can be traced to the edit.
 */
#include "dialogs/views/DlgArrowProperties.h"

#include "DataWindowDialogFixture.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "ui/TitleFit.h"

#include <gtest/gtest.h>

using namespace dwdialogs;

namespace {

// Runs the dialog over window 1: the script looks and chooses, then the button is clicked.
int runArrows(View& v, RDataWindow* w, const std::function<void(QDialog&)>& script, const char* button = "okButton",
              const RIsoVarSet* set = nullptr)
{
    // Registered anew for each call and before exec(), so a test can run the dialog several times.
    // The references it captures stay valid because exec() returns before this function does.
    v.window.dialogScripts["DlgArrowProperties"] << [&](QDialog& form) {
        // An empty script is allowed and means that the button is clicked on the form as it
        // opened.
        if (script)
            script(form);
        EXPECT_TRUE(ScriptedWindow::clickButton(form, button));
        return false;
    };
    DlgArrowProperties dialog(nullptr, &v.data.collection(), w, 0, set);
    return dialog.exec();
}

struct Arrows
{
    // Variable ids, not rows of the combo boxes; surface windows use the keys of their isosurface
    // set instead.
    int x, y;
    double scale;
    int color;
    LineWidth width;
    LineStyle style;
    bool operator==(const Arrows& o) const
    {
        // The scale is compared exactly on purpose, so that a value rounded by its trip through
        // the text field counts as changed.
        return x == o.x && y == o.y && scale == o.scale && color == o.color && width == o.width && style == o.style;
    }
};

// Lets GoogleTest print both sides of a failed comparison as values.
std::ostream& operator<<(std::ostream& out, const Arrows& a)
{
    return out << a.x << " " << a.y << " " << a.scale << " " << a.color << " " << a.width << " " << a.style;
}

Arrows arrowsOf(const RDataWindow* w)
{
    Arrows a {};
    w->arrowProperties(a.x, a.y, a.scale, a.color, a.width, a.style);
    return a;
}

// East over north velocity at 2 per cm, thin, dashed, palette colour 5, with nothing pending.
RDataWindow* arrowWindow(View& v)
{
    RDataWindow* w = v.add(RDataWindow::SCATTER, 1, 0, 2);
    w->setArrowProperties(3, 4, 2.0, 5, lwThin, lsDashed);
    // Clears the pending steps after the properties are set. Otherwise a load mark left from the
    // setup could not be told from one caused by the dialog.
    w->setDone(RDataWindow::EndOfSteps);
    return w;
}

} // namespace

TEST(DlgArrowProperties, FormOffersTheCollectionsVariables)
{
    View v;
    QEL::Status status = QEL::NoErr;
    QString message;
    // Added before the dialog is opened, so that it appears in the lists. The returned id is kept
    // because the window stores ids.
    const int derived
        = v.view.drvdVarSet->appendVar(new RDrvdVariable(status, message, v.view.collection, "Pot. Temperature", "degC",
                                                         DRVDVART::POTTEMP, 2, {}, {}, {}, {}, nullptr),
                                       QEL::missINT32);
    RDataWindow* w = arrowWindow(v);
    EXPECT_EQ(runArrows(v, w,
                        [&](QDialog& form) {
                            EXPECT_EQ(form.windowTitle(), "Arrow Properties Window 1");
                            form.show();
                            // Its size, widened where its title needs more in the title bar.
                            EXPECT_GE(form.width(), 336);
                            EXPECT_GE(form.width(), titleBarWidth(&form, form.windowTitle()));
                            EXPECT_EQ(form.height(), 274);
                            auto* x = child<QComboBox>(form, "cbX");
                            auto* y = child<QComboBox>(form, "cbY");
                            const QStringList labels = {"Depth [m]",
                                                        "Temperature [degC]",
                                                        "Salinity",
                                                        "East Velocity [cm/s]",
                                                        "North Velocity [cm/s]",
                                                        "Pot. Temperature [degC]"};
                            EXPECT_EQ(itemTexts(x), labels);
                            EXPECT_EQ(itemTexts(y), labels);
                            // Rows 3 and 4 are the east and north velocity, from the ids 3 and 4
                            // that arrowWindow() stored.
                            EXPECT_EQ(x->currentIndex(), 3);
                            EXPECT_EQ(y->currentIndex(), 4);
                            EXPECT_EQ(child<QLineEdit>(form, "leScale")->text(), "2");
                            EXPECT_EQ(child<QLabel>(form, "tlPerCm")->text(), "per cm");
                            EXPECT_EQ(child<QComboBox>(form, "cbLineWidth")->count(), 8);
                            // The rows follow the LineWidth values, so the row number can be
                            // compared with the enum.
                            EXPECT_EQ(child<QComboBox>(form, "cbLineWidth")->currentIndex(), int(lwThin));
                            auto* colors = child<QComboBox>(form, "cbColor");
                            // Two special entries and 32 palette colours. A row is the stored
                            // colour plus 2: colour 5 is row 7, row 12 stores 10, and rows 0 and 1
                            // store -2 and -1.
                            EXPECT_EQ(colors->count(), 34);
                            EXPECT_EQ(colors->itemText(0), "(automatic)");
                            EXPECT_EQ(colors->itemText(1), "(none)");
                            EXPECT_EQ(colors->currentText(), "5");
                            EXPECT_EQ(child<QLabel>(form, "tlColor")->buddy(), colors);
                            // The row after the five stored variables is the derived one, and
                            // accepting must store its id.
                            y->setCurrentIndex(5);
                        }),
              QDialog::Accepted);
    EXPECT_EQ(arrowsOf(w), (Arrows {3, derived, 2.0, 5, lwThin, lsDashed}));
}

TEST(DlgArrowProperties, SurfaceWindowsOfferTheIsosurfaceVariables)
{
    View v;
    RDataWindow* w = v.add(RDataWindow::SURFACE, 0, 1, QEL::missINT32, true);
    // The keys at positions 2 and 3 are stored as components, and the form has to select rows 2
    // and 3, so keys and labels must come in the same order.
    const QList<int> keys = v.view.isoVarSet->varIDList(true, true);
    w->setArrowProperties(keys.at(2), keys.at(3), 1.0, 0, lwThin, lsSolid);
    w->setDone(RDataWindow::EndOfSteps);
    runArrows(
        v, w,
        [&](QDialog& form) {
            const QStringList offered = itemTexts(child<QComboBox>(form, "cbX"));
            EXPECT_EQ(offered, v.view.isoVarSet->varLabels(false));
            for (const char* label : {"Longitude", "Latitude", "Day of Year", "Time [yr]"})
                EXPECT_TRUE(offered.contains(label)) << label;
            EXPECT_EQ(itemTexts(child<QComboBox>(form, "cbY")), offered);
            EXPECT_EQ(child<QComboBox>(form, "cbX")->currentIndex(), 2);
            EXPECT_EQ(child<QComboBox>(form, "cbY")->currentIndex(), 3);
        },
        "cancelButton", v.view.isoVarSet);
    // Without a set nothing is offered, and nothing can be accepted.
    EXPECT_EQ(runArrows(v, w, [](QDialog& form) { EXPECT_EQ(child<QComboBox>(form, "cbX")->count(), 0); }),
              QDialog::Rejected);
}

TEST(DlgArrowProperties, ComponentsOutsideTheListMustBeChosen)
{
    View v;
    RDataWindow* w = v.add(RDataWindow::SCATTER, 1, 0, 2);
    const Arrows before = arrowsOf(w);
    // The rest of the test depends on a new window having no component chosen, so it stops here if
    // that changes.
    ASSERT_EQ(before.x, -1);
    EXPECT_EQ(runArrows(v, w,
                        [](QDialog& form) {
                            EXPECT_EQ(child<QComboBox>(form, "cbX")->currentIndex(), -1);
                            EXPECT_EQ(child<QComboBox>(form, "cbY")->currentIndex(), -1);
                            // Only one component is chosen and the scale is edited too. OK must
                            // reject this and write neither, so a partly filled form leaves no
                            // trace in the window.
                            child<QComboBox>(form, "cbX")->setCurrentIndex(3);
                            child<QLineEdit>(form, "leScale")->setText("4");
                        }),
              QDialog::Rejected);
    EXPECT_EQ(arrowsOf(w), before);
    EXPECT_EQ(runArrows(v, w,
                        [](QDialog& form) {
                            child<QComboBox>(form, "cbX")->setCurrentIndex(3);
                            child<QComboBox>(form, "cbY")->setCurrentIndex(4);
                        }),
              QDialog::Accepted);
    EXPECT_EQ(arrowsOf(w).x, 3);
    EXPECT_EQ(arrowsOf(w).y, 4);
}

TEST(DlgArrowProperties, AcceptWritesWhatChanged)
{
    const struct
    {
        const char* what;
        std::function<void(QDialog&)> script;
        // Expected state after OK. A scale that is a number but not positive becomes 1, as for -5
        // and 0, while text that is no number keeps the old 2.
        Arrows after;
        // True only for the row that changes a component, since other variables need other data.
        // Scale, width and colour change just the drawing.
        bool reload; // the data are marked for loading
    } cases[] = {
        {"untouched", {}, {3, 4, 2.0, 5, lwThin, lsDashed}, false},
        {"a scale of -5",
         [](QDialog& f) { child<QLineEdit>(f, "leScale")->setText("-5"); },
         {3, 4, 1.0, 5, lwThin, lsDashed},
         false},
        {"a scale of 0",
         [](QDialog& f) { child<QLineEdit>(f, "leScale")->setText("0"); },
         {3, 4, 1.0, 5, lwThin, lsDashed},
         false},
        {"a scale that is no number",
         [](QDialog& f) { child<QLineEdit>(f, "leScale")->setText("x"); },
         {3, 4, 2.0, 5, lwThin, lsDashed},
         false},
        {"a new scale",
         [](QDialog& f) { child<QLineEdit>(f, "leScale")->setText("0.5"); },
         {3, 4, 0.5, 5, lwThin, lsDashed},
         false},
        {"the line width",
         [](QDialog& f) { child<QComboBox>(f, "cbLineWidth")->setCurrentIndex(3); },
         {3, 4, 2.0, 5, LineWidth(3), lsDashed},
         false},
        {"the colour only",
         [](QDialog& f) { child<QComboBox>(f, "cbColor")->setCurrentIndex(12); },
         {3, 4, 2.0, 10, lwThin, lsDashed},
         false},
        {"automatic colour",
         [](QDialog& f) { child<QComboBox>(f, "cbColor")->setCurrentIndex(0); },
         {3, 4, 2.0, -2, lwThin, lsDashed},
         false},
        {"no colour",
         [](QDialog& f) { child<QComboBox>(f, "cbColor")->setCurrentIndex(1); },
         {3, 4, 2.0, -1, lwThin, lsDashed},
         false},
        {"a component",
         [](QDialog& f) { child<QComboBox>(f, "cbX")->setCurrentIndex(1); },
         {1, 4, 2.0, 5, lwThin, lsDashed},
         true},
    };
    for (const auto& c : cases) {
        // A new window for each row, so that edits and load marks do not add up.
        View v;
        RDataWindow* w = arrowWindow(v);
        EXPECT_EQ(runArrows(v, w, c.script), QDialog::Accepted) << c.what;
        EXPECT_EQ(arrowsOf(w), c.after) << c.what;
        EXPECT_EQ(w->isToDo(RDataWindow::LoadData), c.reload) << c.what;
    }
    // Cancel writes nothing.
    View v;
    RDataWindow* w = arrowWindow(v);
    EXPECT_EQ(runArrows(
                  v, w,
                  [](QDialog& f) {
                      // Edits a component and the colour, so that the checks below would notice
                      // either a written value or a load mark.
                      child<QComboBox>(f, "cbX")->setCurrentIndex(0);
                      child<QComboBox>(f, "cbColor")->setCurrentIndex(0);
                  },
                  "cancelButton"),
              QDialog::Rejected);
    EXPECT_EQ(arrowsOf(w), (Arrows {3, 4, 2.0, 5, lwThin, lsDashed}));
    EXPECT_FALSE(w->isToDo(RDataWindow::LoadData));
}

// A scale or colour the form cannot show as it is stays as it was.
TEST(DlgArrowProperties, StoredValuesBeyondTheFormAreKept)
{
    View v;
    RDataWindow* w = arrowWindow(v);
    // Both values are beyond what the form offers: the scale has more digits than the field shows,
    // and 40 is not among the 32 listed colours.
    w->setArrowProperties(3, 4, 0.123456789, 40, lwThin, lsDashed);
    EXPECT_EQ(runArrows(v, w,
                        [](QDialog& form) {
                            EXPECT_EQ(child<QLineEdit>(form, "leScale")->text(), "0.123457");
                            auto* colors = child<QComboBox>(form, "cbColor");
                            // One more than the usual 34, because the stored colour gets an entry
                            // of its own and can stay selected.
                            EXPECT_EQ(colors->count(), 35);
                            EXPECT_EQ(colors->currentText(), "40");
                            EXPECT_FALSE(colors->itemIcon(colors->currentIndex()).isNull());
                        }),
              QDialog::Accepted);
    // The field shows 0.123457, but OK without an edit must keep the stored scale to its last
    // digit.
    EXPECT_EQ(arrowsOf(w), (Arrows {3, 4, 0.123456789, 40, lwThin, lsDashed}));
    // Choosing "(automatic)" there stores -2.
    runArrows(v, w, [](QDialog& form) { child<QComboBox>(form, "cbColor")->setCurrentIndex(0); });
    // The extra entry does not shift the special ones, so row 0 still means -2.
    EXPECT_EQ(arrowsOf(w).color, -2);
}
