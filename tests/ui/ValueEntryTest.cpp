#include "ui/ValueEntry.h"

#include "DialogTestWindow.h"
#include "dialogs/import/DlgLinearConversion.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The text question's title, label and preset, answered with a text or cancelled.
struct TextAnswer
{
    QString title;
    QString label;
    QString preset;
};

void answerText(ScriptedWindow& window, TextAnswer* seen, const QString& answer, bool confirm)
{
    window.dialogScripts["TextQuery"] << [=](QDialog& form) {
        seen->title = form.windowTitle();
        seen->label = form.findChild<QLabel*>()->text();
        auto* edit = form.findChild<QLineEdit*>();
        seen->preset = edit->text();
        edit->setText(answer);
        return confirm;
    };
}

const QList<CNVINFO> conversions = {
    {0, "No Conversion", 1., 0.},
    {1, "General Linear Transformation", 1., 0.},
    {7, "degrees_C >> K", 1., 273.15},
    {8, "mmol/l >> umol/l", 1000., 0.},
};

// The conversion question as the window saw it, answered with an item or cancelled.
struct ItemQuestion
{
    QString title;
    QString label;
    QStringList items;
    QString current;
    bool editable = true;
};

void answerItem(ScriptedWindow& window, ItemQuestion* seen, const QString& chosen)
{
    window.standardScripts << [=](QDialog& dialog) {
        auto* input = qobject_cast<QInputDialog*>(&dialog);
        ASSERT_NE(input, nullptr);
        seen->title = input->windowTitle();
        seen->label = input->labelText();
        seen->items = input->comboBoxItems();
        seen->current = input->textValue();
        seen->editable = input->isComboBoxEditable();
        if (chosen.isNull()) {
            input->reject();
        } else {
            input->setTextValue(chosen);
            input->accept();
        }
    };
}

// Sets the factor and offset texts of the linear conversion dialog and presses OK or Cancel.
void answerLinear(ScriptedWindow& window, QStringList* seen, const QString& a, const QString& b, bool ok)
{
    window.dialogScripts["DlgLinearConversion"] << [=](QDialog& form) {
        auto* factor = form.findChild<QLineEdit*>("factorEdit");
        auto* offset = form.findChild<QLineEdit*>("offsetEdit");
        *seen << form.windowTitle() << factor->text() << offset->text();
        factor->setText(a);
        offset->setText(b);
        auto* buttons = form.findChild<QDialogButtonBox*>();
        buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return false;
    };
}

} // namespace

TEST(ValueEntry, DefaultValuePromptByVarType)
{
    const struct
    {
        QELVariable::VarType type;
        const char* prompt;
    } cases[] = {
        {QELVariable::METACRUISE, "Enter default cruise label:"},
        {QELVariable::METASTATION, "Enter default station label:"},
        {QELVariable::METATYPE, "Enter default station type:"},
        {QELVariable::METALONGITUDE, "Enter default longitude [E]:"},
        {QELVariable::METALATITUDE, "Enter default latitude [N]:"},
        {QELVariable::METADAY, "Enter default day (dd):"},
        {QELVariable::METAMINUTE, "Enter default minute (mm):"},
        {QELVariable::METAMONTH, "Enter default month (mm):"},
        {QELVariable::METAHOUR, "Enter default hour (hh):"},
        {QELVariable::METAYEAR, "Enter default year (yyyy):"},
        {QELVariable::METASECOND, "Enter default second (decimal sec):"},
        {QELVariable::METABOTDEPTH, "Enter default bottom depth [m]:"},
        {QELVariable::BASIC, "Enter default value:"},
        {QELVariable::METAACCESSIONNUMBER, "Enter default value:"},
        {QELVariable::DERIVED, "Enter default value:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        DialogTestWindow window;
        TextAnswer seen;
        answerText(window, &seen, "42", true);
        QString value = "7";
        EXPECT_TRUE(queryDefaultValue(nullptr, c.type, value));
        EXPECT_EQ(seen.title, "Default Settings");
        EXPECT_EQ(seen.label, QLatin1String(c.prompt));
        EXPECT_EQ(seen.preset, "7");
        EXPECT_EQ(value, "42");
    }
}

TEST(ValueEntry, DefaultValueConfirmedEmptyOrCancelled)
{
    const struct
    {
        bool confirm;
        bool batch;
        bool result;
        const char* value;
    } cases[] = {{true, false, true, ""}, {false, false, false, "12.5"}, {true, true, false, "12.5"}};
    for (const auto& c : cases) {
        DialogTestWindow window;
        window.batch = c.batch;
        TextAnswer seen;
        answerText(window, &seen, "", c.confirm);
        QString value = "12.5";
        EXPECT_EQ(queryDefaultValue(nullptr, QELVariable::METALATITUDE, value), c.result);
        EXPECT_EQ(value, QLatin1String(c.value));
    }
}

TEST(ValueEntry, ConversionChosenFromTheListWithThePresetCurrent)
{
    DialogTestWindow window;
    ItemQuestion seen;
    answerItem(window, &seen, "mmol/l >> umol/l");
    EXPECT_EQ(selectConversion(nullptr, "Oxygen [mmol/l]", "Oxygen [umol/l]", &conversions, 2), 3);
    EXPECT_EQ(seen.title, "Conversion");
    EXPECT_EQ(seen.label, "Select suitable conversion for\n\n    Oxygen [mmol/l] >> Oxygen [umol/l]\n ");
    EXPECT_EQ(seen.items, QStringList({"No Conversion", "General Linear Transformation", "degrees_C >> K",
                                       "mmol/l >> umol/l"}));
    EXPECT_EQ(seen.current, "degrees_C >> K");
    EXPECT_FALSE(seen.editable);
}

TEST(ValueEntry, ConversionCancelledOrUnasked)
{
    {
        DialogTestWindow window;
        ItemQuestion seen;
        answerItem(window, &seen, QString());
        EXPECT_EQ(selectConversion(nullptr, "a", "b", &conversions, 2), -1);
        EXPECT_EQ(seen.current, "degrees_C >> K");
    }
    {
        // A preset outside the list leaves the first entry current.
        DialogTestWindow window;
        ItemQuestion seen;
        answerItem(window, &seen, "No Conversion");
        EXPECT_EQ(selectConversion(nullptr, "a", "b", &conversions, -1), 0);
        EXPECT_EQ(seen.current, "No Conversion");
    }
    {
        DialogTestWindow window;
        window.batch = true;
        EXPECT_EQ(selectConversion(nullptr, "a", "b", &conversions, 0), -1);
        EXPECT_EQ(selectConversion(nullptr, "a", "b", nullptr, 0), -1);
        EXPECT_TRUE(window.asked.isEmpty());
    }
}

TEST(ValueEntry, LinearConversionTakesTheEntryCoefficients)
{
    DialogTestWindow window;
    ItemQuestion seen;
    answerItem(window, &seen, "degrees_C >> K");
    double factor = 5.;
    double offset = 6.;
    EXPECT_EQ(selectLinearConversion(nullptr, "T [degC]", "T [K]", &conversions, 0, factor, offset), 2);
    EXPECT_EQ(factor, 1.);
    EXPECT_EQ(offset, 273.15);
    EXPECT_FALSE(window.asked.contains("DlgLinearConversion"));
}

TEST(ValueEntry, GeneralLinearConversionAsksForTheCoefficients)
{
    const struct
    {
        const char* a;
        const char* b;
        bool ok;
        int result;
        double factor;
        double offset;
    } cases[] = {
        {"2e-3", "-1.5", true, 1, 0.002, -1.5},
        {"2", "", true, -1, 2., 0.},     // an empty field rejects, 0 written for it
        {"2,5", "1", true, -1, 0., 1.},  // so does a decimal comma
        {"9", "9", false, -1, 43.5717, 0.25}, // Cancel writes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        DialogTestWindow window;
        ItemQuestion seen;
        QStringList linear;
        answerItem(window, &seen, "General Linear Transformation");
        answerLinear(window, &linear, c.a, c.b, c.ok);
        double factor = 43.5717;
        double offset = 0.25;
        EXPECT_EQ(selectLinearConversion(nullptr, "O2 [ml/l]", "O2 [umol/kg]", &conversions, 1, factor, offset),
                  c.result);
        EXPECT_EQ(linear, QStringList({"O2 [ml/l] >> O2 [umol/kg]", "43.5717", "0.25"}));
        EXPECT_DOUBLE_EQ(factor, c.factor);
        EXPECT_DOUBLE_EQ(offset, c.offset);
    }
}

TEST(ValueEntry, LinearConversionCancelledLeavesTheValues)
{
    DialogTestWindow window;
    ItemQuestion seen;
    answerItem(window, &seen, QString());
    double factor = 3.;
    double offset = 4.;
    EXPECT_EQ(selectLinearConversion(nullptr, "a", "b", &conversions, 3, factor, offset), -1);
    EXPECT_EQ(factor, 3.);
    EXPECT_EQ(offset, 4.);
}

TEST(ValueEntry, ShowNumber)
{
    const struct
    {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1e10, 3, ""},
        {-1e10, 2, ""},
        {0.0004, 2, "0.0004"},
        {0.001234, 2, "0.001234"},
        {12.3456, 2, "12.35"},
        {3.14159265, 2, "3.14"},
        {-12.3456, 1, "-12.3"},
        {0.025, 2, "0.03"},
        {1234567.891, 2, "1.23457e+06"},
        {0., 3, "0"},
    };
    QLineEdit edit;
    for (const auto& c : cases) {
        edit.setText("old");
        showNumber(c.value, c.decimals, &edit);
        EXPECT_EQ(edit.text(), QLatin1String(c.text)) << c.value << " " << c.decimals;
    }
    showNumber(-17, &edit);
    EXPECT_EQ(edit.text(), "-17");
}

namespace {

using Update = void (*)(QList<QELVariable*>*, int);

// Variables whose error references are given; the references after the update.
QList<int> updated(Update update, const QList<int>& references, int n)
{
    std::vector<std::unique_ptr<QELVariable>> owned;
    QList<QELVariable*> variables;
    for (int reference : references) {
        owned.push_back(std::make_unique<QELVariable>(QStringLiteral("V%1").arg(owned.size()), "m"));
        owned.back()->setErrorVarID(reference);
        variables << owned.back().get();
    }
    update(&variables, n);
    QList<int> result;
    for (QELVariable* variable : variables)
        result << variable->errorVarID();
    return result;
}

} // namespace

TEST(ValueEntry, ErrorVariableReferencesFollowTheList)
{
    const struct
    {
        const char* what;
        Update update;
        QList<int> before;
        int n;
        QList<int> after;
    } cases[] = {
        {"delete 2", updateErrorVarIDs_Delete, {-1, 2, 4, 0}, 2, {-1, -1, 3, 0}},
        {"up 1", updateErrorVarIDs_Up, {1, 0, 2, -1}, 1, {0, 1, 2, -1}},
        {"down 1", updateErrorVarIDs_Down, {1, 2, 0, 3}, 1, {2, 1, 0, 3}},
        {"top 3", updateErrorVarIDs_Top, {3, 0, 1, 2, 4}, 3, {0, 1, 2, 3, 4}},
        {"bottom 1", updateErrorVarIDs_Bottom, {1, 0, 2, 3, 4}, 1, {4, 0, 1, 2, 3}},
        {"bottom 4", updateErrorVarIDs_Bottom, {4, -1, 2, 3, 0}, 4, {4, -1, 2, 3, 0}},
        {"bottom 0", updateErrorVarIDs_Bottom, {0, -5, 2, 3, 4}, 0, {4, -5, 1, 2, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updated(c.update, c.before, c.n), c.after) << c.what;
    for (Update update : {updateErrorVarIDs_Delete, updateErrorVarIDs_Top, updateErrorVarIDs_Bottom,
                          updateErrorVarIDs_Up, updateErrorVarIDs_Down})
        update(nullptr, 1);
}
