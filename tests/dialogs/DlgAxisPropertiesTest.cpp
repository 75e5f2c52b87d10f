#include "dialogs/views/DlgAxisProperties.h"

#include "DataWindowDialogFixture.h"
#include "datawindows/FakeLoaded.h"

#include <gtest/gtest.h>

using namespace dwdialogs;

namespace {

using Axis = RProjector::AxisID;

// Runs the dialog over the axis: the script looks and types, then OK (or Cancel) is clicked.
int runAxisDialog(View& v, RDataWindow* w, Axis axis, const std::function<void(QDialog&)>& script,
                  const char* button = "okButton")
{
    v.window.dialogScripts["DlgAxisProperties"] << [&](QDialog& form) {
        if (script)
            script(form);
        EXPECT_TRUE(ScriptedWindow::clickButton(form, button));
        return false;
    };
    DlgAxisProperties dialog(nullptr, &v.data.collection(), w, axis);
    return dialog.exec();
}

void setText(QDialog& form, const char* name, const QString& text)
{
    child<QLineEdit>(form, name)->setText(text);
}

// Temperature over depth, coloured by salinity, on fixed ranges.
RDataWindow* scatterWindow(View& v)
{
    RDataWindow* w = v.add(RDataWindow::SCATTER, 1, 0, 2);
    w->setUserDomain(0, 30, 500, 0);
    w->colorScale.setZRange(34, 36);
    return w;
}

} // namespace

TEST(DlgAxisProperties, FormFollowsTheAxis)
{
    const struct
    {
        Axis axis;
        QString caption;
        QStringList positions;
        bool projection;
        bool ticEnabled;
    } cases[] = {
        {RProjector::X, "X Axis: Temperature [degC]", {"no axis", "bottom", "top"}, true, true},
        {RProjector::Y, "Y Axis: Depth [m]", {"no axis", "left", "right"}, true, true},
        {RProjector::Z, "Colorbar: Salinity", {"no colorbar", "right", "bottom"}, false, false},
    };
    for (const auto& c : cases) {
        View v;
        RDataWindow* w = scatterWindow(v);
        w->setAxisPropertiesEx(c.axis, 2, 5, 10);
        const int result = runAxisDialog(v, w, c.axis, [&](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), "Axis Properties");
            form.show();
            EXPECT_EQ(form.size(), QSize(318, 279));
            EXPECT_EQ(child<QLabel>(form, "tlCaption")->text(), c.caption);
            auto* positions = child<QComboBox>(form, "cbPosition");
            EXPECT_EQ(itemTexts(positions), c.positions);
            EXPECT_EQ(positions->currentIndex(), 2);
            auto* projection = child<QComboBox>(form, "cbProjection");
            EXPECT_EQ(!projection->isHidden(), c.projection);
            EXPECT_EQ(!child<QLabel>(form, "tlProjection")->isHidden(), c.projection);
            EXPECT_EQ(projection->count(), c.projection ? 8 : 0);
            EXPECT_EQ(child<QLineEdit>(form, "leTic")->isEnabled(), c.ticEnabled);
            EXPECT_EQ(child<QLineEdit>(form, "leTic")->text(), "5");
            EXPECT_TRUE(child<QLineEdit>(form, "leLabel")->isEnabled());
            EXPECT_EQ(child<QLineEdit>(form, "leLabel")->text(), "10");
            EXPECT_EQ(child<QLabel>(form, "tlMin")->buddy(), child<QLineEdit>(form, "leMin"));
            EXPECT_TRUE(child<QPushButton>(form, "okButton")->isDefault());
            // The tab order of the fields.
            QList<QWidget*> order;
            for (QWidget* f = child<QLineEdit>(form, "leMin"); order.size() < 7; f = f->nextInFocusChain())
                if ((f->focusPolicy() & Qt::TabFocus) && !f->isHidden())
                    order << f;
            EXPECT_EQ(
                order,
                (QList<QWidget*> {child<QLineEdit>(form, "leMin"), child<QLineEdit>(form, "leMax"),
                                  child<QLineEdit>(form, "leTic"), child<QLineEdit>(form, "leLabel"), positions,
                                  child<QPushButton>(form, "okButton"), child<QPushButton>(form, "cancelButton")}));
        });
        EXPECT_EQ(result, QDialog::Rejected) << c.axis;
    }
}

TEST(DlgAxisProperties, ColourBarOfFilledLevelsHasNoIntervals)
{
    View v;
    RDataWindow* w = scatterWindow(v);
    w->setPlotMode(RDataWindow::QuickGriddingMode);
    w->contourSpecs.insert(35.0, RContourSpec(35.0, 0, lsSolid, lwThin, 1, 0, 10, 4));
    w->setColorBarAlignment(1);
    ASSERT_EQ(w->colorBarType(), 2);
    runAxisDialog(
        v, w, RProjector::Z,
        [](QDialog& form) {
            EXPECT_FALSE(child<QLineEdit>(form, "leTic")->isEnabled());
            EXPECT_FALSE(child<QLineEdit>(form, "leLabel")->isEnabled());
        },
        "cancelButton");
}

// Untouched fields are no change, whatever digits the range needs; shown digits follow the range.
TEST(DlgAxisProperties, UntouchedFieldsAreNoChange)
{
    const struct
    {
        double lo, hi;
        QString minText, maxText;
    } cases[] = {
        {12.34567, 98.76543, "12.3457", "98.7654"},
        {1000.001, 1000.002, "1000.001", "1000.002"},
        // Too large to be widened apart: 15 digits.
        {123456789012345678., 123456789012345678., "1.23456789012346e+17", "1.23456789012346e+17"},
    };
    for (const auto& c : cases) {
        View v;
        RDataWindow* w = scatterWindow(v);
        w->setUserDomain(c.lo, c.hi, 500, 0);
        const int result = runAxisDialog(v, w, RProjector::X, [&](QDialog& form) {
            EXPECT_EQ(child<QLineEdit>(form, "leMin")->text(), c.minText);
            EXPECT_EQ(child<QLineEdit>(form, "leMax")->text(), c.maxText);
            EXPECT_EQ(child<QLineEdit>(form, "leTic")->text(), "(automatic)");
        });
        EXPECT_EQ(result, QDialog::Rejected) << c.minText.toStdString();
        EXPECT_EQ(xRange(w), QList<double>({c.lo, c.hi}));
    }
}

TEST(DlgAxisProperties, RangesAreWrittenThroughTheWindow)
{
    const struct
    {
        const char* what;
        QString minText, maxText;
        QList<double> x; // empty: the full range of the loaded 2 to 20
    } cases[] = {
        {"a new range", "5", "25", {5, 25}},
        {"ordered", "25", "5", {5, 25}},
        {"not a number keeps the bound", "abc", "25", {1, 25}},
        {"blanks around a number", " 3 ", "30", {3, 30}},
        {"an empty minimum", "", "30", {}},
        {"an empty maximum", "1", "", {}},
    };
    for (const auto& c : cases) {
        View v;
        RDataWindow* w = scatterWindow(v);
        w->setUserDomain(1, 30, 500, 0);
        fakeLoaded(w, 2, 20, 0, 400);
        w->setAxisPropertiesEx(RProjector::X, 1, 5, 10);
        const int result = runAxisDialog(v, w, RProjector::X, [&](QDialog& form) {
            setText(form, "leMin", c.minText);
            setText(form, "leMax", c.maxText);
        });
        EXPECT_EQ(result, QDialog::Accepted) << c.what;
        const QList<double> x = xRange(w);
        if (c.x.isEmpty()) {
            EXPECT_LE(x.at(0), 2) << c.what;
            EXPECT_GE(x.at(1), 20) << c.what;
            EXPECT_LT(x.at(1), 30) << c.what;
        } else {
            EXPECT_EQ(x, c.x) << c.what;
        }
        EXPECT_EQ(zRange(w), QList<double>({34, 36})) << c.what;
        EXPECT_EQ(yRange(w), QList<double>({500, 0})) << c.what;
        int position;
        double tic, label;
        w->axisPropertiesEx(RProjector::X, position, tic, label);
        EXPECT_EQ(position, 1) << c.what;
        EXPECT_EQ(tic, 5) << c.what;
        EXPECT_EQ(label, 10) << c.what;
    }
}

TEST(DlgAxisProperties, TheSameVariableOnTwoAxesTakesTheRangeOnBoth)
{
    View v;
    RDataWindow* w = v.add(RDataWindow::SCATTER, 1, 0, 1);
    w->setUserDomain(0, 30, 500, 0);
    w->colorScale.setZRange(0, 30);
    EXPECT_EQ(runAxisDialog(v, w, RProjector::Z,
                            [](QDialog& form) {
                                setText(form, "leMin", "4");
                                setText(form, "leMax", "8");
                            }),
              QDialog::Accepted);
    EXPECT_EQ(xRange(w), QList<double>({4, 8}));
    EXPECT_EQ(zRange(w), QList<double>({4, 8}));
}

TEST(DlgAxisProperties, ProjectionPositionAndIntervals)
{
    View v;
    RDataWindow* w = scatterWindow(v);
    w->setAxisPropertiesEx(RProjector::Y, 1, 5, QEL::missDOUBLE);
    EXPECT_EQ(runAxisDialog(v, w, RProjector::Y,
                            [](QDialog& form) {
                                auto* projection = child<QComboBox>(form, "cbProjection");
                                EXPECT_EQ(projection->currentText(), "Linear");
                                EXPECT_EQ(child<QLineEdit>(form, "leLabel")->text(), "(automatic)");
                                projection->setCurrentIndex(projection->findText("Stretched top part"));
                                child<QComboBox>(form, "cbPosition")->setCurrentIndex(2);
                                setText(form, "leTic", "x");
                                setText(form, "leLabel", "100");
                            }),
              QDialog::Accepted);
    EXPECT_EQ(w->projector->projectionType(RProjector::Y), RProjector::ProjectionType(14));
    EXPECT_EQ(w->projector->projectionType(RProjector::X), RProjector::Linear);
    int position;
    double tic, label;
    w->axisPropertiesEx(RProjector::Y, position, tic, label);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(tic, QEL::largeDOUBLE);
    EXPECT_EQ(label, 100);

    // Cancel writes nothing.
    EXPECT_EQ(runAxisDialog(
                  v, w, RProjector::Y,
                  [](QDialog& form) {
                      child<QComboBox>(form, "cbProjection")->setCurrentIndex(1);
                      setText(form, "leMin", "7");
                  },
                  "cancelButton"),
              QDialog::Rejected);
    EXPECT_EQ(w->projector->projectionType(RProjector::Y), RProjector::ProjectionType(14));
    EXPECT_EQ(yRange(w), QList<double>({500, 0}));
}

TEST(DlgAxisProperties, MapWindowsHaveNoProjectionRow)
{
    View v;
    RDataWindow* w = v.add(RDataWindow::SURFACE, 0, 1, QEL::missINT32, true);
    ASSERT_EQ(w->projector->projectionType(RProjector::X), RProjector::GeographicMap);
    for (Axis axis : {RProjector::X, RProjector::Y}) {
        EXPECT_EQ(runAxisDialog(v, w, axis,
                                [](QDialog& form) {
                                    EXPECT_TRUE(child<QComboBox>(form, "cbProjection")->isHidden());
                                    EXPECT_EQ(child<QComboBox>(form, "cbProjection")->count(), 0);
                                    setText(form, "leLabel", "10");
                                }),
                  QDialog::Accepted)
            << axis;
        EXPECT_EQ(w->projector->projectionType(RProjector::X), RProjector::GeographicMap);
        EXPECT_EQ(w->projector->projectionType(RProjector::Y), RProjector::GeographicMap);
    }
}

TEST(DlgAxisProperties, TimeAxesHaveAutomaticIntervals)
{
    View v;
    // Time [yr] over latitude.
    RDataWindow* w = v.add(RDataWindow::SURFACE, 3, 1, QEL::missINT32);
    w->setUserDomain(2000, 2010, 10, 50);
    ASSERT_TRUE(w->isTimeAxis(RProjector::X));
    w->setAxisPropertiesEx(RProjector::X, 1, 2, 4);
    EXPECT_EQ(runAxisDialog(v, w, RProjector::X,
                            [](QDialog& form) {
                                for (const char* name : {"leTic", "leLabel"}) {
                                    EXPECT_EQ(child<QLineEdit>(form, name)->text(), "(automatic)") << name;
                                    EXPECT_FALSE(child<QLineEdit>(form, name)->isEnabled()) << name;
                                }
                            }),
              QDialog::Accepted);
    int position;
    double tic, label;
    w->axisPropertiesEx(RProjector::X, position, tic, label);
    EXPECT_EQ(tic, QEL::largeDOUBLE);
    EXPECT_EQ(label, QEL::largeDOUBLE);
    // Nothing left to change.
    EXPECT_EQ(runAxisDialog(v, w, RProjector::X, {}), QDialog::Rejected);
}
