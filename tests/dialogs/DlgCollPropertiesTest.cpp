/*
 * Runs the collection properties dialog over a table of cases and checks both its change reports
 * and the definition it was given. Each case builds a small definition, queues a script that
 * inspects and edits the form, and then calls exec(). The dialog writes to the caller's
 * QELCollectionInfo, so the results are read from that object once exec() has returned. General
 * properties and the primary variable are reported separately, and OK is accepted even when
 * neither changed.
 */
#include "Shots.h"
#include "dialogs/variables/DlgCollProperties.h"
#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collection/QELCollectionInfo.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

// GoogleTest finds PrintTo through argument-dependent lookup, so the function has to be in the
// namespace of QString, which is not the global one when Qt is built with a namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using V = QELVariable;

// A definition of the given data variables (the first two: Depth, Temperature, then more).
QELCollectionInfo definition(int dataVars, QELCollection::DataField field = QELCollection::Ocean, int primary = 0)
{
    std::vector<testcoll::Var> vars = {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                       {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                       {"Salinity", "", V::BASIC, 3, V::FLOAT}};
    // Cuts the list to the first dataVars entries. The count has to be 1 to 3, since a larger one
    // would append empty entries.
    vars.resize(std::size_t(dataVars));
    const QList<V*> datas = testcoll::makeVars(vars);
    // The two quality flag schemes differ on purpose, so that a dialog that swapped them would be
    // noticed when they are compared at the end.
    return QELCollectionInfo(QELVarPtrList(), QELVarPtrList(datas), primary, {}, field, QELCollection::Profiles,
                             QELQualityFlagSet::SEADATANET, QELQualityFlagSet::ARGO);
}

QComboBox* box(QDialog& form, const char* name)
{
    // findChild() gives null for an unknown name and the callers dereference the result at once,
    // so the names must match those in the form.
    return form.findChild<QComboBox*>(QLatin1String(name));
}

} // namespace

TEST(DlgCollProperties, ChoicesWrittenAndChangesReported)
{
    // The first columns describe the definition and the run. The values after the button are what
    // must hold afterwards: the result of exec(), the two change reports, and the field, type and
    // primary variable in the definition.
    struct
    {
        const char* what;
        int dataVars;
        QELCollection::DataField field;
        bool editable;
        std::function<void(QDialog&)> steps;
        const char* button;
        bool accepted, general, primary;
        QELCollection::DataField newField;
        QELCollection::DataType newType;
        int newPrimary;
    } cases[] = {
        {"read-only", 3, QELCollection::Ocean, false,
         [](QDialog& form) {
             for (const char* name : {"cbField", "cbType", "cbPrimVar", "cbStatQF", "cbSmplQF"})
                 EXPECT_FALSE(box(form, name)->isEnabled()) << name;
             EXPECT_EQ(box(form, "cbPrimVar")->count(), 3);
         },
         "okButton", true, false, false, QELCollection::Ocean, QELCollection::Profiles, 0},
        {"one data variable", 1, QELCollection::Ocean, true,
         [](QDialog& form) {
             // An empty combo box has the current index -1. The case expects the primary variable
             // to stay 0, so that index must not be written back.
             EXPECT_EQ(box(form, "cbPrimVar")->count(), 0);
             EXPECT_FALSE(box(form, "cbPrimVar")->isEnabled());
             EXPECT_TRUE(box(form, "cbField")->isEnabled());
         },
         "okButton", true, false, false, QELCollection::Ocean, QELCollection::Profiles, 0},
        {"the data type alone", 3, QELCollection::Land, true,
         [](QDialog& form) {
             EXPECT_EQ(box(form, "cbField")->currentText(), "Land");
             box(form, "cbType")->setCurrentText("TimeSeries");
         },
         "okButton", true, true, false, QELCollection::Land, QELCollection::TimeSeries, 0},
        {"a field outside the enum", 2, QELCollection::DataField(42), true,
         [](QDialog& form) { EXPECT_EQ(box(form, "cbField")->currentText(), "GeneralField"); }, "okButton", true, true,
         false, QELCollection::GeneralField, QELCollection::Profiles, 0},
        {"another primary variable", 3, QELCollection::Ocean, true,
         [](QDialog& form) {
             EXPECT_EQ(box(form, "cbPrimVar")->itemText(1), "Temperature [degC]");
             // Changing the primary variable must not be reported as a change of the general
             // properties, nor the other way round.
             box(form, "cbPrimVar")->setCurrentIndex(2);
         },
         "okButton", true, false, true, QELCollection::Ocean, QELCollection::Profiles, 2},
        {"cancel", 3, QELCollection::Ocean, true,
         [](QDialog& form) {
             // Both kinds of change are made before cancelling, and neither may be reported or
             // written.
             box(form, "cbType")->setCurrentText("TimeSeries");
             box(form, "cbPrimVar")->setCurrentIndex(2);
         },
         "cancelButton", false, false, false, QELCollection::Ocean, QELCollection::Profiles, 0},
    };
    for (const auto& c : cases) {
        ScriptedWindow window;
        // Declared after the window it points to, so it is destroyed first.
        ScriptedWindow::AsMainWindow installed(&window);
        QELCollectionInfo info = definition(c.dataVars, c.field);
        window.dialogScripts["DlgCollProperties"] << [&](QDialog& form) {
            // isVisible() is false for children of a form that is not shown. Without this call the
            // checks for hidden boxes below would pass whatever the dialog did.
            form.show();
            QApplication::processEvents();
            EXPECT_EQ(form.windowTitle(), "Collection Properties");
            EXPECT_EQ(box(form, "cbField")->count(), 7);
            EXPECT_EQ(box(form, "cbType")->itemText(3), "TimeSeries");
            // The schemes are kept but not offered.
            for (const char* name : {"cbStatQF", "cbSmplQF"})
                EXPECT_FALSE(box(form, name)->isVisible()) << name;
            EXPECT_FALSE(form.findChild<QLabel*>("tlStatQF")->isVisible());
            // The buddy is the widget that gets the focus when the label's shortcut is used.
            EXPECT_EQ(form.findChild<QLabel*>("tlField")->buddy(), box(form, "cbField"));
            c.steps(form);
            // Wrapped in a QString to compare the characters; two plain char pointers would be
            // compared by address.
            if (QString(c.what) == "another primary variable")
                saveShot(form, "DlgCollProperties.png");
            ScriptedWindow::clickButton(form, c.button);
            EXPECT_FALSE(form.isVisible()) << c.what;
            return false;
        };
        DlgCollProperties dialog(nullptr, info, c.editable);
        EXPECT_EQ(dialog.exec() == QDialog::Accepted, c.accepted) << c.what;
        // The case with field 42 reports a change though its script edits nothing: the form shows
        // GeneralField in its place and OK writes that.
        EXPECT_EQ(dialog.changedGeneralProperties(), c.general) << c.what;
        EXPECT_EQ(dialog.changedPrimaryVar(), c.primary) << c.what;
        EXPECT_EQ(info.dataField(), c.newField) << c.what;
        EXPECT_EQ(info.dataType(), c.newType) << c.what;
        EXPECT_EQ(info.primaryVarID(), c.newPrimary) << c.what;
        // The hidden schemes go back as they came.
        EXPECT_EQ(info.sampleQFSetID(), QELQualityFlagSet::SEADATANET) << c.what;
        EXPECT_EQ(info.stationQFSetID(), QELQualityFlagSet::ARGO) << c.what;
    }
}
