/*
 * Drives the variable properties dialog through its real form and checks what it shows, what it
 * writes back to the variable and which change code it reports. A Session installs a scripted main
 * window, queues the test's steps under the dialog's name and then executes the dialog, so the
 * steps run while the form is open and end by pressing OK or Cancel. Controls are reached by
 * object name, so renaming one in the form breaks these tests. Once the session returns, the test
 * compares the exec result, the code and the variable itself.
 */
#include "dialogs/variables/DlgVarProperties.h"

#include "ScriptedWindow.h"
#include "util/Formatting.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using V = QELVariable;

// Says it is derived whatever it was built with, so that the dialog can be given a derived
// variable without a real derivation behind it.
class DerivedLabel : public QELVariable
{
public:
    using QELVariable::QELVariable;
    bool isDerived() const override { return true; }
};

// One run of the dialog on variable, the steps setting the form and pressing its buttons.
struct Session
{
    // Error variable numbers count the candidates from 0, so number 1 is the temperature. The
    // third candidate carries markup, which shows whether the list renders names.
    explicit Session(QELVariable* variable, bool storageEditable = true,
                     const QStringList& candidates = {"Depth [m]", "Temperature [degC]", "CO~_2 [umol/kg]"})
        : variable(variable), storageEditable(storageEditable), candidates(candidates)
    {
    }
    // The script has to be queued before exec, which blocks until the form closes. It holds steps
    // by reference, so it must be used up within this call.
    int operator()(const std::function<void(QDialog&)>& steps)
    {
        window.dialogScripts["DlgVarProperties"] << [&](QDialog& form) {
            steps(form);
            return false;
        };
        DlgVarProperties dialog(nullptr, candidates, variable, storageEditable, &code);
        return dialog.exec();
    }

    ScriptedWindow window;
    // Declared after window because it takes its address; members are destroyed in reverse order,
    // so the installation ends while the window still exists.
    ScriptedWindow::AsMainWindow installed {&window};
    QELVariable* variable;
    bool storageEditable;
    QStringList candidates;
    // Starts at a value that no accepted case expects, so finding -1 afterwards shows that the
    // dialog wrote no code.
    int code = -1;
};

template<typename T> T* child(QDialog& form, const char* name)
{
    // A control that is missing or of another class is reported by name and comes back as null;
    // the expectation does not end the test.
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

void click(QDialog& form, const char* name)
{
    child<QAbstractButton>(form, name)->click();
}

void selectText(QDialog& form, const char* combo, const QString& text)
{
    QComboBox* box = child<QComboBox>(form, combo);
    const int index = box->findText(text);
    // ASSERT only leaves this helper, not the calling test, and needs a function returning void.
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
}

QStringList items(QDialog& form, const char* combo)
{
    QStringList texts;
    QComboBox* box = child<QComboBox>(form, combo);
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

std::unique_ptr<QELVariable> oxygen()
{
    // Built without a type, so the tests find FLOAT with its 4 bytes. Error variable 1 is the
    // second entry of the session's candidates.
    auto v = std::make_unique<QELVariable>("Oxygen", "umol/kg", "CTD sensor", 2, QELQualityFlagSet::QEL, V::BASIC);
    v->setErrorVarID(1);
    return v;
}

} // namespace

TEST(DlgVarProperties, FormShowsTheVariable)
{
    auto v = oxygen();
    Session run(v.get());
    EXPECT_EQ(run([&](QDialog& form) {
                  EXPECT_EQ(form.windowTitle(), "Properties - Oxygen");
                  EXPECT_EQ(form.size(), QSize(500, 350));
                  EXPECT_EQ(child<QLineEdit>(form, "labelEdit")->selectedText(), "Oxygen");
                  EXPECT_EQ(child<QLineEdit>(form, "unitsEdit")->text(), "umol/kg");
                  EXPECT_EQ(child<QLineEdit>(form, "commentEdit")->text(), "CTD sensor");
                  // Row 0 is "(none)" and the candidates follow, the last one with its markup
                  // rendered by toQString.
                  EXPECT_EQ(items(form, "errorVarCombo"),
                            QStringList({"(none)", "Depth [m]", "Temperature [degC]", toQString("CO~_2 [umol/kg]")}));
                  // Variable 1 sits in row 2, because "(none)" shifts every candidate down by one.
                  EXPECT_EQ(child<QComboBox>(form, "errorVarCombo")->currentText(), "Temperature [degC]");
                  EXPECT_EQ(items(form, "dataTypeCombo"),
                            QStringList({"FLOAT", "DOUBLE", "INTEGER", "SHORT", "SIGNED_BYTE", "UNSIGNED_INTEGER",
                                         "UNSIGNED_SHORT", "BYTE", "TEXT", "INDEXED_TEXT"}));
                  EXPECT_EQ(items(form, "qfSchemeCombo").size(), 16);
                  EXPECT_EQ(items(form, "qfSchemeCombo").first(), "QEL");
                  EXPECT_EQ(items(form, "qfSchemeCombo").last(), "IODE");
                  EXPECT_EQ(child<QSpinBox>(form, "byteLengthSpin")->value(), 4);
                  EXPECT_FALSE(child<QSpinBox>(form, "byteLengthSpin")->isEnabled());
                  // Each label's mnemonic reaches its control.
                  for (const char* label : {"labelLabel", "unitsLabel", "commentLabel", "errorVarLabel",
                                            "decimalsLabel", "qfSchemeLabel", "dataTypeLabel", "byteLengthLabel"})
                      EXPECT_TRUE(child<QLabel>(form, label)->buddy()) << label;
                  // The picture is written only on request, so an ordinary run leaves no file
                  // behind.
                  if (qEnvironmentVariableIsSet("QUELARA_GRAB_DIR"))
                      form.grab().save(qEnvironmentVariable("QUELARA_GRAB_DIR") + "/DlgVarProperties.png");
                  click(form, "cancelButton");
              }),
              QDialog::Rejected);
    EXPECT_EQ(run.code, -1);
}

// The codes seen here are 0 for no change, 1 for descriptive settings, 2 for the quality flag
// scheme and 3 for the data type. When several settings change, the highest code wins: a new name
// with a new type gives 3. An emptied label is ignored and gives 0, whereas emptied units are a
// valid change.
TEST(DlgVarProperties, ChangeCodeTellsWhatChanged)
{
    const struct
    {
        const char* what;
        std::function<void(QDialog&)> edit;
        int code;
        QString name;
        QString units;
        V::ValueType type;
    } cases[] = {
        {"decimals", [](QDialog& f) { child<QSpinBox>(f, "decimalsSpin")->setValue(4); }, 1, "Oxygen", "umol/kg",
         V::FLOAT},
        {"scheme", [](QDialog& f) { selectText(f, "qfSchemeCombo", "GTSPP"); }, 2, "Oxygen", "umol/kg", V::FLOAT},
        {"name and type",
         [](QDialog& f) {
             // The blanks at both ends must not reach the variable, which is expected to be called
             // "Oxygen2".
             child<QLineEdit>(f, "labelEdit")->setText("  Oxygen2 ");
             selectText(f, "dataTypeCombo", "DOUBLE");
         },
         3, "Oxygen2", "umol/kg", V::DOUBLE},
        {"emptied label", [](QDialog& f) { child<QLineEdit>(f, "labelEdit")->clear(); }, 0, "Oxygen", "umol/kg",
         V::FLOAT},
        {"emptied units", [](QDialog& f) { child<QLineEdit>(f, "unitsEdit")->clear(); }, 1, "Oxygen", "", V::FLOAT},
        {"error variable", [](QDialog& f) { selectText(f, "errorVarCombo", "(none)"); }, 1, "Oxygen", "umol/kg",
         V::FLOAT},
        {"type there and back",
         [](QDialog& f) {
             // The code compares the final form with the variable rather than counting edits. TEXT
             // sets the decimals to 0, so returning to FLOAT must bring back 2 as well, or the
             // code would be 1.
             selectText(f, "dataTypeCombo", "TEXT");
             selectText(f, "dataTypeCombo", "FLOAT");
         },
         0, "Oxygen", "umol/kg", V::FLOAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh variable, since an accepted dialog changes it in place.
        auto v = oxygen();
        Session run(v.get());
        EXPECT_EQ(run([&](QDialog& form) {
                      c.edit(form);
                      click(form, "okButton");
                  }),
                  QDialog::Accepted);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(v->nameLabel(), c.name);
        EXPECT_EQ(v->unitLabel(), c.units);
        EXPECT_EQ(v->valueType(), c.type);
    }
}

// Edits a name and a type, the latter also altering length and decimals in the form, to show that
// nothing reaches the variable before OK.
TEST(DlgVarProperties, CancelTouchesNothing)
{
    auto v = oxygen();
    Session run(v.get());
    EXPECT_EQ(run([&](QDialog& form) {
                  child<QLineEdit>(form, "labelEdit")->setText("Other");
                  selectText(form, "dataTypeCombo", "TEXT");
                  click(form, "cancelButton");
              }),
              QDialog::Rejected);
    EXPECT_EQ(run.code, -1);
    EXPECT_EQ(v->nameLabel(), "Oxygen");
    EXPECT_EQ(v->valueType(), V::FLOAT);
    EXPECT_EQ(v->decimalCount(), 2);
}

TEST(DlgVarProperties, NewTypeSetsLengthAndDecimals)
{
    const struct
    {
        // Choosing a type fills in its own length and decimals. Only TEXT among these cases has an
        // editable length, and it is also the one whose decimals are locked.
        const char* type;
        int length;
        int decimals;
        bool decimalsEnabled;
        bool lengthEnabled;
    } cases[] = {
        {"TEXT", 21, 0, false, true},
        {"DOUBLE", 8, 2, true, false},
        {"INDEXED_TEXT", 4, 0, true, false},
        {"SHORT", 2, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto v = oxygen();
        // Five decimals match none of the expected values, so the 2 shown for DOUBLE must come
        // from the type change and not from the variable.
        v->setDecimalCount(5);
        Session run(v.get());
        run([&](QDialog& form) {
            selectText(form, "dataTypeCombo", c.type);
            EXPECT_EQ(child<QSpinBox>(form, "byteLengthSpin")->value(), c.length);
            EXPECT_EQ(child<QSpinBox>(form, "decimalsSpin")->value(), c.decimals);
            EXPECT_EQ(child<QSpinBox>(form, "decimalsSpin")->isEnabled(), c.decimalsEnabled);
            EXPECT_EQ(child<QSpinBox>(form, "byteLengthSpin")->isEnabled(), c.lengthEnabled);
            click(form, "okButton");
        });
        EXPECT_EQ(run.code, 3);
        EXPECT_EQ(v->valueByteSize(), c.length);
        EXPECT_EQ(v->decimalCount(), c.decimals);
    }
}

TEST(DlgVarProperties, TextLengthIsKept)
{
    // The length 40 differs from the 21 that a newly chosen TEXT gets, so opening the form must
    // not apply that default.
    QELVariable v("Comment", "", 0, QELQualityFlagSet::QEL, V::BASIC, V::TEXT, 40);
    Session run(&v);
    run([&](QDialog& form) {
        EXPECT_EQ(child<QSpinBox>(form, "byteLengthSpin")->value(), 40);
        EXPECT_FALSE(child<QSpinBox>(form, "decimalsSpin")->isEnabled());
        child<QSpinBox>(form, "byteLengthSpin")->setValue(64);
        click(form, "okButton");
    });
    // A new length alone gives 2, one below the code for a new type.
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(v.valueType(), V::TEXT);
    EXPECT_EQ(v.valueByteSize(), 64);
}

// NCSTRING and UNKNOWN are not among the ten types offered, so the combo falls back to FLOAT.
// Pressing OK must not take that shown entry for a choice, or the variable would silently change
// its type.
TEST(DlgVarProperties, FixedStorageIsNeverReportedChanged)
{
    const struct
    {
        const char* what;
        V::ValueType type;
        bool editable;
    } cases[] = {
        {"float, fixed", V::FLOAT, false},
        {"ncstring, fixed", V::NCSTRING, false},
        {"ncstring, editable but left alone", V::NCSTRING, true},
        {"unknown, editable but left alone", V::UNKNOWN, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QELVariable v("Name", "", 0, QELQualityFlagSet::SEADATANET, V::BASIC, c.type, 21);
        // Read back from the variable, because a type of fixed size need not keep the 21 passed
        // in.
        const int size = v.valueByteSize();
        Session run(&v, c.editable);
        run([&](QDialog& form) {
            for (const char* name : {"qfSchemeCombo", "dataTypeCombo", "byteLengthSpin"}) {
                // Only text types have a length of their own.
                const bool expected = c.editable && std::string(name) != "byteLengthSpin";
                EXPECT_EQ(child<QWidget>(form, name)->isEnabled(), expected) << name;
            }
            EXPECT_EQ(child<QComboBox>(form, "dataTypeCombo")->currentText(), "FLOAT");
            // Editing the comment gives OK something to report; code 1 then proves that the
            // storage settings added nothing higher.
            child<QLineEdit>(form, "commentEdit")->setText("renamed");
            click(form, "okButton");
        });
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(v.valueType(), c.type);
        EXPECT_EQ(v.valueByteSize(), size);
        EXPECT_EQ(v.qfSet().setID(), QELQualityFlagSet::SEADATANET);
    }
}

TEST(DlgVarProperties, MetaAndDerivedVariablesKeepTheirErrorVariable)
{
    QELVariable meta("Bot. Depth", "m", V::METABOTDEPTH, 0);
    meta.setErrorVarID(0);
    DerivedLabel derived("Density", "kg/m3", V::BASIC, 3);
    derived.setErrorVarID(2);
    // The cast gives both list elements the same pointer type, which a braced list in a
    // range-based for needs.
    for (QELVariable* v : {&meta, static_cast<QELVariable*>(&derived)}) {
        SCOPED_TRACE(v->nameLabel().toStdString());
        const int id = v->errorVarID();
        Session run(v);
        run([&](QDialog& form) {
            QComboBox* box = child<QComboBox>(form, "errorVarCombo");
            EXPECT_FALSE(box->isEnabled());
            // Variable 0 is expected in row 1 and variable 2 in row 3, after "(none)".
            EXPECT_EQ(box->currentIndex(), id + 1);
            click(form, "okButton");
        });
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(v->errorVarID(), id);
    }
}

// Markup has two forms: titles and lists show it rendered, while the edit field and the variable
// hold the raw text. Writing a rendered name back would lose the markup.
TEST(DlgVarProperties, MarkupIsStoredAsTypedAndShownRendered)
{
    QELVariable v("CO~_2", "~$m~#mol/kg", V::BASIC, 2);
    Session run(&v);
    run([&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Properties - " + toQString("CO~_2"));
        // Guards the line above: if toQString returned its input unchanged, the first comparison
        // would prove nothing.
        EXPECT_NE(form.windowTitle(), "Properties - CO~_2");
        EXPECT_EQ(child<QLineEdit>(form, "labelEdit")->text(), "CO~_2");
        EXPECT_EQ(child<QComboBox>(form, "errorVarCombo")->itemText(3), toQString("CO~_2 [umol/kg]"));
        child<QLineEdit>(form, "labelEdit")->setText("T~^2");
        click(form, "okButton");
    });
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(v.nameLabel(), "T~^2");
    EXPECT_EQ(v.unitLabel(), "~$m~#mol/kg");
}
