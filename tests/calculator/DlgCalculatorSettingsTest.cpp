/*
 * Checks the calculator's settings form from outside, through its child widgets and the six
 * variables it edits. Each test fills a Settings object, builds the dialog on the addresses of its
 * fields and compares widgets and fields with fixed values. Fields change at two moments: on
 * construction, when the stored coordinate is too large, and on OK, when the choices are written
 * back. The stored numbers are not always the rows of the lists, so shown texts and written
 * numbers are checked separately.
 */
#include "dialogs/calculator/DlgCalculatorSettings.h"

#include "ScriptedWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct Settings
{
    int coordinate = 0;
    SalinityType salinity = PracticalSalinity;
    OCSInputType pair = OCSAlkDic;
    QEL::CO2EquConstants constants = QEL::co2BestPractices2007;
    QEL::pH_Scale input = QEL::pHTotal;
    QEL::pH_Scale output = QEL::pHTotal;

    std::unique_ptr<DlgCalculatorSettings> dialog()
    {
        // The dialog gets the addresses of the members, so this object must stay in place and
        // outlive the dialog. The tests declare it first, which destroys it last.
        return std::make_unique<DlgCalculatorSettings>(nullptr, &coordinate, &salinity, &pair, &constants, &input,
                                                       &output);
    }
    std::vector<int> values() const
    {
        // The fields as plain numbers, in the order of the constructor arguments. A freshly made
        // object gives {0, 0, 0, 3, 0, 0}.
        return {coordinate, int(salinity), int(pair), int(constants), int(input), int(output)};
    }
};

QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QComboBox* box(QWidget& dialog, const char* name)
{
    auto* found = dialog.findChild<QComboBox*>(QLatin1String(name));
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
    // void. A missing box is reported and null goes back to the caller.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The next widget that the tab key reaches.
QWidget* nextTabStop(QWidget* w)
{
    QWidget* next = w->nextInFocusChain();
    // The focus chain is a ring, so the walk ends at w itself when no other widget takes the tab
    // key.
    while (next != w && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

} // namespace

TEST(DlgCalculatorSettings, FormHoldsTheSixChoiceListsInOrder)
{
    Settings s;
    auto dialog = s.dialog();
    EXPECT_EQ(dialog->windowTitle(), "Calculator Settings");
    const struct
    {
        const char* box;
        const char* label;
        QString labelText;
        QStringList items;
    } rows[] = {
        {"cbCoord", "tlPress", "&Vertical coordinate:", {"Pressure [dbar]", "Depth [m]"}},
        {"cbSalinity", "tlSalinity", "Salinity (Input):", {"Practical Salinity [psu]", "Absolute Salinity [g/kg]"}},
        {"cbConstants", "tlConstants", "&Equilibrium constants:",
         {"Best Practices Handbook 2007", "DOE Handbook 1994", "Millero / Mehrbach"}},
        {"cbInputVars", "tlInpType", "&Carbon input pair:",
         {"ALK,DIC", "ALK,pH", "ALK,fCO2", "ALK,pCO2", "DIC,pH", "DIC,fCO2", "DIC,pCO2", "fCO2,pH", "pCO2,pH"}},
        {"cbInpPHS", "tlInpPHS", "pH Scale (Input):", {"Total", "SWS", "Free"}},
        {"cbPHS", "tlPHS", "p&H Scale (Output):", {"Total", "SWS", "Free"}},
    };
    QWidget* previous = nullptr;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.box);
        QComboBox* b = box(*dialog, r.box);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(itemTexts(b), r.items);
        EXPECT_EQ(b->currentIndex(), 0);
        auto* label = dialog->findChild<QLabel*>(QLatin1String(r.label));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), r.labelText);
        EXPECT_EQ(label->buddy(), b);
        // The first box has no predecessor; from the second on, each must be the next tab stop
        // after the one before.
        if (previous)
            EXPECT_EQ(nextTabStop(previous), b);
        previous = b;
    }
    EXPECT_GE(box(*dialog, "cbInputVars")->minimumWidth(), 150);
    auto* ok = dialog->findChild<QPushButton*>("pbOK");
    auto* cancel = dialog->findChild<QPushButton*>("pbCancel");
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(nextTabStop(previous), ok);
    EXPECT_EQ(nextTabStop(ok), cancel);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(cancel->autoDefault());
    EXPECT_EQ(dialog->findChildren<QPushButton*>().size(), 2) << "no help button";
}

TEST(DlgCalculatorSettings, StoredValuesOutsideTheListsShowTheFirstItem)
{
    // Constant set 2 has no row in the list, so the first row is shown and accepting writes that
    // row's number, 3. Pair 9 is likewise shown and written as pair 0, while pair 8 and set 1 are
    // listed and come back unchanged.
    const struct
    {
        int pair;
        int constants;
        QString pairShown;
        QString constantsShown;
        int pairWritten;
        int constantsWritten;
    } cases[] = {
        {9, 2, "ALK,DIC", "Best Practices Handbook 2007", 0, 3},
        {10, 0, "ALK,DIC", "DOE Handbook 1994", 0, 0},
        {8, 1, "pCO2,pH", "Millero / Mehrbach", 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pair);
        Settings s;
        s.pair = OCSInputType(c.pair);
        s.constants = QEL::CO2EquConstants(c.constants);
        auto dialog = s.dialog();
        EXPECT_EQ(box(*dialog, "cbInputVars")->currentText(), c.pairShown);
        EXPECT_EQ(box(*dialog, "cbConstants")->currentText(), c.constantsShown);
        dialog->accept();
        EXPECT_EQ(int(s.pair), c.pairWritten);
        EXPECT_EQ(int(s.constants), c.constantsWritten);
    }
}

TEST(DlgCalculatorSettings, OkWritesTheChoicesAndCancelNothing)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    const auto choose = [](QDialog& d) {
        box(d, "cbCoord")->setCurrentText("Depth [m]");
        box(d, "cbSalinity")->setCurrentText("Absolute Salinity [g/kg]");
        box(d, "cbInputVars")->setCurrentText("pCO2,pH");
        box(d, "cbConstants")->setCurrentText("DOE Handbook 1994");
        box(d, "cbInpPHS")->setCurrentText("SWS");
        box(d, "cbPHS")->setCurrentText("Free");
    };
    for (const char* button : {"pbCancel", "pbOK"}) {
        SCOPED_TRACE(button);
        Settings s;
        s.coordinate = 5;
        s.input = QEL::pHFree;
        const QString pressed = QLatin1String(button);
        // The script captures choose and pressed by reference; both live until exec() below has
        // returned.
        window.dialogScripts["DlgCalculatorSettings"] << [&](QDialog& d) {
            choose(d);
            d.findChild<QPushButton*>(pressed)->click();
            return true;
        };
        auto dialog = s.dialog();
        // A coordinate above 1 is mended at once, whatever the answer.
        EXPECT_EQ(s.coordinate, 1);
        EXPECT_EQ(box(*dialog, "cbCoord")->currentText(), "Depth [m]");
        EXPECT_EQ(box(*dialog, "cbInpPHS")->currentText(), "Free");
        const int result = dialog->exec();
        if (pressed == "pbOK") {
            EXPECT_EQ(result, QDialog::Accepted);
            // The pair pCO2,pH is stored as 8, DOE as 0, SWS as 1 and Free as 2.
            EXPECT_EQ(s.values(), (std::vector<int> {1, 1, 8, 0, 1, 2}));
        } else {
            EXPECT_EQ(result, QDialog::Rejected);
            // Cancel keeps the mended coordinate 1 and the input scale 2 set above; the rest are
            // the defaults.
            EXPECT_EQ(s.values(), (std::vector<int> {1, 0, 0, 3, 2, 0}));
        }
    }
}
