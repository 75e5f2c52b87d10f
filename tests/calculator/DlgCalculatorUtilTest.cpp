/*
 * Drives the calculator window through its widgets and checks the result field, clipboard table,
 * plot pages and settings file. The fixture installs a scripted main window that answers dialogs,
 * records plot pages as plain numbers and can abort the progress. A typical test opens the
 * calculator, selects a function, sets one text per input row and clicks Evaluate. Single values
 * give a text in the result field; ranges, written start:step:end, put a table on the clipboard
 * and, with one or two varying inputs, open a page. Destroying the calculator saves its settings,
 * so tests reset it before reading the file.
 */
#include "dialogs/calculator/DlgCalculatorUtil.h"

#include "ScriptedWindow.h"
#include "TestPaths.h"
#include "datawindows/RField.h"
#include "science/GasSolubility.h"
#include "science/TEOS10.h"
#include "ui/DlgCustomPage.h"
#include "util/Formatting.h"
#include "util/QEL.h"
#include "util/RConfig.h"
#include "util/RProgress.h"
#include "util/host/RWindowServices.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

void useInstalledTables()
{
    // The data path is static state of TEOS10, shared by all tests in the process, so it is
    // cleared and set anew instead of being taken over from an earlier test.
    TEOS10::clear();
    TEOS10::setDataPath((installDir() + "include/teos10/gsw_data_v3_0").toLocal8Bit().constData());
}

// What a plot page showed: its title, kind and the points of its field.
struct Page
{
    QString title;
    int kind = -1;
    QString xName, yName, zName;
    std::vector<double> x, y, z;
};

// Asks the progress reporter to abort once the evaluation is half done.
class AbortingServices : public RWindowServices
{
public:
    bool updateProgressBar(double percentage, RProgress::Task task, int, bool) override
    {
        // Noted before the decision, so a run that is aborted at its first report still leaves its
        // task here.
        tasks << int(task);
        return abortAt >= 0 && percentage >= abortAt;
    }
    // Percentage from which updateProgressBar() returns true and so asks for the abort; a negative
    // value never asks for it.
    double abortAt = -1;
    QList<int> tasks;
};

class CalculatorWindow : public ScriptedWindow
{
public:
    int runStandardDialog(QDialog& dialog) override
    {
        // A plot page is not shown. Its title, kind and points are copied out, so a test can check
        // them after the dialog is gone, and the call returns as if the page had been accepted.
        // Other dialogs go on to the scripts of the base class.
        if (auto* page = qobject_cast<DlgCustomPage*>(&dialog)) {
            Page shown;
            shown.title = page->windowTitle();
            shown.kind = int(page->page()->kind());
            // The cast is unchecked: the data of the page must be an RField.
            auto* field = static_cast<RField*>(page->page()->data());
            shown.xName = field->xLabel;
            shown.yName = field->yLabel;
            shown.zName = field->zLabel;
            for (int i = 0; i < field->pointCount; ++i) {
                shown.x.push_back(field->xData[i]);
                shown.y.push_back(field->yData[i]);
                shown.z.push_back(field->zData[i]);
                // Points without a result must be marked valid too. They carry QEL::missDOUBLE in
                // z instead, as MissingResultsInFieldTableAndPlot expects.
                EXPECT_EQ(field->valid[i], 1);
            }
            pages.push_back(shown);
            return QDialog::Accepted;
        }
        return ScriptedWindow::runStandardDialog(dialog);
    }
    // Null unless a test fills sharedSettings. The window keeps the ownership; callers get a plain
    // pointer.
    RConfig* programSettings() override { return sharedSettings.get(); }
    RProgress* progressReporter() override { return progress.get(); }
    RWindowServices* windowServices() override { return &services; }

    std::vector<Page> pages;
    std::unique_ptr<RConfig> sharedSettings;
    AbortingServices services;
    // Must stay below services: its initialiser takes the callback from that member, and members
    // are built in the order of their declaration and destroyed in reverse.
    std::unique_ptr<RProgress> progress{new RProgress(services.progressCallback())};
};

class Calculator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useInstalledTables();
        installed = std::make_unique<ScriptedWindow::AsMainWindow>(&window);
        // A known text, so that a test can tell an evaluation that copied nothing from one that
        // did.
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        // The calculator goes first, while the scripted window is still installed as main window,
        // because its destruction still does work: it saves the settings.
        calculator.reset();
        installed.reset();
    }

    DlgCalculatorUtil& open()
    {
        // The new window is built before an old one is destroyed. To reopen on settings that the
        // old one saves, reset calculator first.
        calculator = std::make_unique<DlgCalculatorUtil>(&window, window.settingsFile);
        return *calculator;
    }
    // Null when no child has this type and object name, so the name must match the form exactly.
    template<typename T> T* widget(const char* name) { return calculator->findChild<T*>(QLatin1String(name)); }
    QLineEdit* row(int k)
    {
        // Row k is the k-th input of the selected function, not the input with id k. For the
        // conductivity, rows 0, 1 and 2 hold the inputs 4, 5 and 7.
        return qobject_cast<QLineEdit*>(widget<QTableWidget>("tableInputVars")->cellWidget(k, 0));
    }
    QString rowHeader(int k) { return widget<QTableWidget>("tableInputVars")->verticalHeaderItem(k)->text(); }
    bool rowShown(int k) { return !widget<QTableWidget>("tableInputVars")->isRowHidden(k); }
    QString result() { return widget<QLineEdit>("textResult")->text(); }
    QPushButton* evaluateButton() { return widget<QPushButton>("btnEvaluate"); }
    // Selects the function of that stored name; false when no row shows it.
    bool select(const QString& name)
    {
        auto* list = widget<QListWidget>("fctList");
        for (int r = 0; r < list->count(); ++r) {
            // Stored names carry markup such as S~_A while the list shows converted text, so the
            // name is converted the same way before the comparison.
            if (list->item(r)->text() == toQString(name)) {
                list->setCurrentRow(r);
                return true;
            }
        }
        return false;
    }
    void type(const QStringList& texts)
    {
        // setText() bypasses the validator, so a test can enter texts that typing would refuse.
        // Rows beyond the given texts keep what they had.
        for (int k = 0; k < texts.size(); ++k)
            row(k)->setText(texts.at(k));
    }
    void evaluate(const QStringList& texts)
    {
        type(texts);
        // click() does nothing on a disabled button, so no evaluation runs while one of the texts
        // is malformed.
        evaluateButton()->click();
    }
    QStringList clipboardLines() { return QApplication::clipboard()->text().split(QLatin1Char('\n')); }

    CalculatorWindow window;
    std::unique_ptr<ScriptedWindow::AsMainWindow> installed;
    std::unique_ptr<DlgCalculatorUtil> calculator;
    TEOS10 gsw;
};

const QString conductivity = QStringLiteral("Conductivity from Practical Salinity [mS/cm]");
const QString absoluteSalinity = QStringLiteral("Absolute Salinity S~_A [g/kg]");

TEST_F(Calculator, FormCarriesItsNamesAndTexts)
{
    DlgCalculatorUtil& dialog = open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ocean Calculator"));
    EXPECT_FALSE(dialog.isModal());
    // The fixed locale keeps the decimal point whatever the language of the system;
    // EvaluateFollowsTheTexts expects 1,5 to be refused.
    EXPECT_EQ(dialog.locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(widget<QLabel>("label")->text(), QStringLiteral("Input values"));
    EXPECT_TRUE(widget<QLabel>("label")->font().bold());
    EXPECT_EQ(widget<QLabel>("label_3")->buddy(), widget<QLineEdit>("textResult"));
    EXPECT_EQ(widget<QLabel>("label_2")->buddy(), widget<QListWidget>("fctList"));
    EXPECT_EQ(widget<QLabel>("tlComment")->text(), QStringLiteral("Description"));
    auto* table = widget<QTableWidget>("tableInputVars");
    // As many rows as there are input ids, 0 to 26. Rows beyond the inputs of the selected
    // function are hidden, as the checks of rows 3 and 4 below show.
    EXPECT_EQ(table->rowCount(), 27);
    EXPECT_EQ(table->columnCount(), 1);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Value"));
    EXPECT_TRUE(evaluateButton()->isDefault());
    EXPECT_FALSE(widget<QPushButton>("btnClose")->autoDefault());
    EXPECT_EQ(dialog.helpButton(), widget<QPushButton>("btnHelp"));
    // The catalogue has 67 entries; the two that are themselves members of the current carbon pair
    // get no row.
    EXPECT_EQ(widget<QListWidget>("fctList")->count(), 65);
    EXPECT_TRUE(widget<QLineEdit>("textResult")->isReadOnly());
    EXPECT_LE(widget<QLineEdit>("textResult")->maximumWidth(), 200);
    ASSERT_NE(row(0)->validator(), nullptr);
    EXPECT_EQ(row(0)->validator(), row(26)->validator());
    EXPECT_FALSE(row(0)->hasFrame());
    // Row 0 of the list at first: Absolute Salinity with its four inputs.
    EXPECT_EQ(dialog.currentFunction(), 0);
    EXPECT_EQ(rowHeader(0), QStringLiteral("Pressure [dbar]"));
    EXPECT_EQ(rowHeader(3), QStringLiteral("Latitude [degN]"));
    EXPECT_TRUE(rowShown(3));
    EXPECT_FALSE(rowShown(4));

    // Close only hides.
    dialog.show();
    widget<QPushButton>("btnClose")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(Calculator, RangeOfPressuresGivesTableAndLinePlot)
{
    open();
    ASSERT_TRUE(select(conductivity));
    evaluate({"0:1000:2000", "10", "35"});
    // The expected table: line number, the inputs in row order, then the result. For i = 1 the
    // line starts with 2, 1000, 10 and 35.
    QString expected = QStringLiteral("#\tPressure [dbar]\tTemperature [degC]\tPractical Salinity [psu]\t"
                                      "Conductivity from Practical Salinity [mS/cm]\n");
    for (int i = 0; i < 3; ++i)
        expected += QStringLiteral("%1\t%2\t10\t35\t%3\n")
                        .arg(i + 1)
                        .arg(i * 1000)
                        .arg(DlgCalculatorUtil::resultAsString(gsw.gsw_C_from_SP(35, 10, i * 1000.0)));
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_EQ(result(), QStringLiteral("copied to clipboard"));
    ASSERT_EQ(window.pages.size(), 1u);
    const Page& page = window.pages.front();
    EXPECT_EQ(page.title, QStringLiteral("Ocean Calculator"));
    // Kind 3 is the page for one varying input. Two varying inputs give kind 4 and three give no
    // page, as the next test checks.
    EXPECT_EQ(page.kind, 3);
    EXPECT_EQ(page.xName, QStringLiteral("Pressure [dbar]"));
    EXPECT_EQ(page.zName, conductivity);
    EXPECT_EQ(page.x, (std::vector<double>{0, 1000, 2000}));
    ASSERT_EQ(page.z.size(), 3u);
    // The library takes salinity, temperature and pressure, the reverse of the row order. The plot
    // holds unrounded values, so they are compared exactly.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page.z[i], gsw.gsw_C_from_SP(35, 10, i * 1000.0));
}

TEST_F(Calculator, RangesLinesAndPlotsByVaryingInputs)
{
    open();
    ASSERT_TRUE(select(conductivity));
    // The number of lines is the product of the value counts: 3 pressures times 4 temperatures
    // give 12, times 2 salinities 24. 10:-2:0 gives the six values 10, 8, 6, 4, 2 and 0. 0:0.1:0.3
    // gives three, not four, because three steps of 0.1 come out slightly above 0.3 in double
    // arithmetic.
    struct Case
    {
        QStringList texts;
        int lines; // table lines after the header; 0 for a single result
        int pageKind; // -1 for no page
    } cases[] = {
        {{"10:-2:0", "10", "35"}, 6, 3},
        {{"0:0.1:0.3", "10", "35"}, 3, 3},
        {{"1:1:3", "0:10:30", "35"}, 12, 4},
        {{"1:1:3", "0:10:30", "34:1:35"}, 24, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join(' ').toStdString());
        // The window collects pages over all evaluations, so the list is emptied before each one
        // that is counted.
        window.pages.clear();
        evaluate(c.texts);
        const QStringList lines = clipboardLines();
        ASSERT_EQ(lines.size(), c.lines + 2); // the header and the empty text after the last line end
        for (int i = 1; i <= c.lines; ++i)
            EXPECT_TRUE(lines.at(i).startsWith(QString::number(i) + '\t'));
        EXPECT_EQ(window.pages.size(), c.pageKind < 0 ? 0u : 1u);
        if (c.pageKind >= 0)
            EXPECT_EQ(window.pages.front().kind, c.pageKind);
    }
    // 10:-2:0 counts down to 0.
    evaluate({"10:-2:0", "10", "35"});
    EXPECT_TRUE(clipboardLines().at(6).startsWith(QStringLiteral("6\t0\t10\t35\t")));
    // Two varying rows: the first steps fastest, the plot field holds both.
    window.pages.clear();
    evaluate({"1:1:3", "0:10:30", "35"});
    const QStringList lines = clipboardLines();
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("1\t1\t0\t35\t")));
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("3\t3\t0\t35\t")));
    EXPECT_TRUE(lines.at(4).startsWith(QStringLiteral("4\t1\t10\t35\t")));
    EXPECT_TRUE(lines.at(12).startsWith(QStringLiteral("12\t3\t30\t35\t")));
    ASSERT_EQ(window.pages.size(), 1u);
    EXPECT_EQ(window.pages.front().yName, QStringLiteral("Temperature [degC]"));
    EXPECT_EQ(window.pages.front().y.at(11), 30);
    EXPECT_EQ(window.pages.front().x.at(11), 3);
}

TEST_F(Calculator, SingleValuesAndInputsWithoutValue)
{
    open();
    ASSERT_TRUE(select(conductivity));
    // Without a third part the text is no range: 1:2 counts as the single value 1.
    evaluate({"1:2", "10", "35"});
    EXPECT_EQ(result(), DlgCalculatorUtil::resultAsString(gsw.gsw_C_from_SP(35, 10, 1)));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(window.pages.empty());

    // Well formed, but without any value: the step leads away from the end or is zero. One such
    // row, whichever it is, leaves the whole evaluation without output, even when row 0 still
    // holds a proper range.
    for (const char* bad : {"0:1:-1", "5:1:3", "0:0:5"}) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << bad << " in row " << k);
            QStringList texts{"0:1000:2000", "10", "35"};
            texts[k] = QString::fromLatin1(bad);
            type(texts);
            // Only the form of the texts decides about the button; that a range is empty shows up
            // in the evaluation.
            ASSERT_TRUE(evaluateButton()->isEnabled());
            evaluateButton()->click();
            EXPECT_EQ(result(), QString());
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
            EXPECT_TRUE(window.pages.empty());
        }
    }
}

TEST_F(Calculator, EvaluateFollowsTheTexts)
{
    open();
    ASSERT_TRUE(select(conductivity));
    type({"0", "10", "35"});
    EXPECT_TRUE(evaluateButton()->isEnabled());
    // No text, a decimal comma, empty parts and a letter. The other rows hold good numbers, so row
    // 1 alone switches the button off.
    for (const char* text : {"", "1,5", "1:", "1::2", ":", "1:2:x"}) {
        row(1)->setText(QString::fromLatin1(text));
        EXPECT_FALSE(evaluateButton()->isEnabled()) << text;
    }
    row(1)->setText(QStringLiteral("1:2"));
    EXPECT_TRUE(evaluateButton()->isEnabled());
    // The validator keeps letters out of a typed text.
    int pos = 0;
    // validate() takes its text by reference and may change it, hence the variable.
    QString typed = QStringLiteral("1a");
    EXPECT_EQ(row(1)->validator()->validate(typed, pos), QValidator::Invalid);

    // Another function clears the result field.
    evaluate({"0", "10", "35"});
    // Makes sure that there is a result for the next selection to clear.
    EXPECT_NE(result(), QString());
    ASSERT_TRUE(select(absoluteSalinity));
    EXPECT_EQ(result(), QString());
}

TEST_F(Calculator, ResultTexts)
{
    // Results are shown with nine significant digits, as 2/3 shows. -1e10 is replaced by the text
    // for missing results, while +1e10 is an ordinary number.
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {{35, "35"}, {2.0 / 3, "0.666666667"}, {1e10, "1e+10"}, {-1e10, "inputs_out_of_range"}, {-0.5, "-0.5"}};
    for (const Case& c : cases)
        EXPECT_EQ(DlgCalculatorUtil::resultAsString(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(Calculator, MissingResultsInFieldTableAndPlot)
{
    open();
    ASSERT_TRUE(select(absoluteSalinity));
    // Latitude -87 gives no result, first for a single salinity, then for both salinities of a
    // range.
    evaluate({"100", "35", "0", "-87"});
    EXPECT_EQ(result(), QStringLiteral("inputs_out_of_range"));
    evaluate({"100", "34:1:35", "0", "-87"});
    const QStringList lines = clipboardLines();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("\tinputs_out_of_range")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("\tinputs_out_of_range")));
    ASSERT_EQ(window.pages.size(), 1u);
    // Where the table has a text, the plot field has the missing value itself.
    EXPECT_EQ(window.pages.front().z, (std::vector<double>{QEL::missDOUBLE, QEL::missDOUBLE}));

    // A zero mixing ratio makes the saturation infinite: missing too.
    window.pages.clear();
    ASSERT_TRUE(select(QStringLiteral("CFC-11 Saturation [%]")));
    evaluate({"0", "10", "35", "2", "0"});
    EXPECT_EQ(result(), QStringLiteral("inputs_out_of_range"));
    // Mixing ratios 0 and 100: the first point is missing and the second a real percentage, so one
    // point without result does not spoil the others.
    evaluate({"0", "10", "35", "2", "0:100:100"});
    ASSERT_EQ(window.pages.size(), 1u);
    EXPECT_EQ(window.pages.front().z.at(0), QEL::missDOUBLE);
    EXPECT_GT(window.pages.front().z.at(1), 0);
    EXPECT_TRUE(clipboardLines().at(1).endsWith(QStringLiteral("\tinputs_out_of_range")));
}

TEST_F(Calculator, DepthCoordinateRelabelsTheVerticalInput)
{
    open();
    // The script is queued before the click on the settings button, because the dialog runs and is
    // answered within that click.
    window.dialogScripts["DlgCalculatorSettings"] << [](QDialog& dialog) {
        dialog.findChild<QComboBox*>(QStringLiteral("cbCoord"))->setCurrentIndex(1);
        return ScriptedWindow::clickButton(dialog, QStringLiteral("pbOK"));
    };
    ASSERT_TRUE(select(conductivity));
    evaluate({"0:1000:2000", "10", "35"});
    // Without a result here, the empty field after the change of settings would prove nothing.
    ASSERT_FALSE(result().isEmpty());
    widget<QPushButton>("pbSettings")->click();
    EXPECT_EQ(result(), QString());
    // Element 0 of the settings is the coordinate, 1 the carbon pair and 2 the set of constants.
    EXPECT_EQ(calculator->settings()[0], 1);
    EXPECT_EQ(rowHeader(0), QStringLiteral("Depth [m]"));
    // The typed text survives the change of coordinate, but its numbers now count as depths.
    EXPECT_EQ(row(0)->text(), QStringLiteral("0:1000:2000"));
    evaluate({"0:1000:2000", "10", "35"});
    EXPECT_TRUE(clipboardLines().at(0).startsWith(QStringLiteral("#\tDepth [m]\tTemperature [degC]\t")));
    // Text 2 is the second result line, depth 1000. Heights are negative downwards, hence -1000,
    // and the latitude is 0 because this function has no latitude input.
    EXPECT_TRUE(clipboardLines().at(2).endsWith(DlgCalculatorUtil::resultAsString(
        gsw.gsw_C_from_SP(35, 10, gsw.gsw_p_from_z(-1000, 0, 0)))));
}

TEST_F(Calculator, SettingsRebuildTheListAndReselect)
{
    open();
    const QString inSitu = QStringLiteral("Conservative Temperature ~$Q~# [degC]");
    ASSERT_TRUE(select(inSitu));
    // The position in the catalogue, here 28, not the row in the list. It is what must survive
    // when the list is rebuilt.
    const int position = calculator->currentFunction();
    EXPECT_EQ(rowHeader(2), QStringLiteral("Practical Salinity [psu]"));
    evaluate({"0", "10", "35", "0", "0"});
    ASSERT_FALSE(result().isEmpty());
    window.dialogScripts["DlgCalculatorSettings"] << [](QDialog& dialog) {
        dialog.findChild<QComboBox*>(QStringLiteral("cbSalinity"))->setCurrentIndex(1);
        return ScriptedWindow::clickButton(dialog, QStringLiteral("pbOK"));
    };
    widget<QPushButton>("pbSettings")->click();
    EXPECT_EQ(result(), QString());
    EXPECT_EQ(calculator->currentFunction(), position);
    EXPECT_EQ(rowHeader(1), QStringLiteral("Temperature [degC]"));
    EXPECT_EQ(rowHeader(2), QStringLiteral("Absolute Salinity [g/kg]"));
    // With the absolute salinity given, longitude and latitude are no longer asked for: five
    // inputs shrink to three.
    EXPECT_FALSE(rowShown(3));

    // A carbonate position that the new pair does not list falls back to row 0.
    ASSERT_TRUE(select(QStringLiteral("pH(ALK,DIC)")));
    window.dialogScripts["DlgCalculatorSettings"] << [](QDialog& dialog) {
        auto* pairs = dialog.findChild<QComboBox*>(QStringLiteral("cbInputVars"));
        pairs->setCurrentIndex(pairs->findText(QStringLiteral("ALK,pH")));
        return ScriptedWindow::clickButton(dialog, QStringLiteral("pbOK"));
    };
    widget<QPushButton>("pbSettings")->click();
    // Under ALK,pH the pH is an input itself, so its entry has no function and no row to select.
    EXPECT_EQ(calculator->currentFunction(), 0);
    EXPECT_EQ(widget<QListWidget>("fctList")->currentRow(), 0);
    EXPECT_EQ(calculator->settings()[1], 1);

    // Cancel changes nothing.
    window.dialogScripts["DlgCalculatorSettings"] << [](QDialog& dialog) {
        dialog.findChild<QComboBox*>(QStringLiteral("cbCoord"))->setCurrentIndex(1);
        return ScriptedWindow::clickButton(dialog, QStringLiteral("pbCancel"));
    };
    widget<QPushButton>("pbSettings")->click();
    EXPECT_EQ(calculator->settings()[0], 0);
}

// The settings file as the tests write it: an unrelated group, then the calculator's.
void writeSettings(const QString& path, const QStringList& calculatorLines)
{
    QFile file(path);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The groups before and after the calculator's let a test see that saving leaves its
    // neighbours alone.
    QString text = QStringLiteral("[Alpha]\nKey = one two\nOther = 3\n\n[Ocean Calculator]\n");
    for (const QString& line : calculatorLines)
        text += line + '\n';
    text += QStringLiteral("\n[Zulu]\nLast = z\n");
    // The file is closed by its destructor, so the text is on disk before the calculator opens it.
    file.write(text.toUtf8());
}

QByteArray groupText(const QString& path, const QString& group)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray all = file.readAll();
    const int start = all.indexOf("[" + group.toUtf8() + "]");
    if (start < 0)
        return QByteArray();
    // A group ends before the next line that starts with a bracket. The last group runs to the end
    // of the file, for which mid() takes -1. A missing file or group gives an empty array.
    const int end = all.indexOf("\n[", start + 1);
    return all.mid(start, end < 0 ? -1 : end - start);
}

TEST_F(Calculator, StoredFunctionIdOfAnUnlistedEntrySelectsRowZero)
{
    // Position 2 is the alkalinity, which is a member of pair 0 and so has no row.
    writeSettings(window.settingsFile, {"FunctionID = 2", "Carbon InputType = 0"});
    open();
    EXPECT_EQ(calculator->currentFunction(), 0);
    EXPECT_EQ(widget<QListWidget>("fctList")->currentItem()->text(), toQString(absoluteSalinity));
}

TEST_F(Calculator, SettingsPersistBetweenRuns)
{
    // The numbers lie outside their ranges and are mended on loading: pair 12 becomes 0, constants
    // 9 become 3, function -3 becomes 0, pH scale 5 becomes 0 and coordinate 4 becomes 1.
    writeSettings(window.settingsFile, {"Carbon InputType = 12", "Equilibrium Constants = 9", "FunctionID = -3",
                                        "Value7 = 30:0.5:40", "Input pH_Scale = 5", "Vertical Coordinate = 4"});
    RConfig before(window.settingsFile);
    before.write(); // the tests compare against the file as the program writes it
    const QByteArray alpha = groupText(window.settingsFile, QStringLiteral("Alpha"));
    const QByteArray zulu = groupText(window.settingsFile, QStringLiteral("Zulu"));
    // Two empty texts would compare equal at the end and hide a lost group.
    ASSERT_FALSE(alpha.isEmpty());

    open();
    EXPECT_EQ(calculator->settings(), (std::array<int, 5>{1, 0, 3, 0, 0}));
    EXPECT_EQ(calculator->currentFunction(), 0);
    // Value7 is stored under input id 7, the practical salinity, which is row 1 of the absolute
    // salinity function.
    EXPECT_EQ(row(1)->text(), QStringLiteral("30:0.5:40"));
    ASSERT_TRUE(select(conductivity));
    evaluate({"5", "10", "35"});
    row(0)->setText(QStringLiteral("777")); // typed after the evaluation: not kept
    const int position = calculator->currentFunction();
    calculator.reset();

    RConfig after(window.settingsFile, nullptr, QStringLiteral("Ocean Calculator"));
    EXPECT_EQ(after.getIntEntry(QStringLiteral("FunctionID"), -1), position);
    // Row 0 of the conductivity is input 4, so its text goes to Value4: the 5 that was evaluated,
    // not the 777 typed later.
    EXPECT_EQ(after.getEntry(QStringLiteral("Value4")), QStringLiteral("5"));
    EXPECT_EQ(after.getEntry(QStringLiteral("Value5")), QStringLiteral("10"));
    EXPECT_EQ(after.getEntry(QStringLiteral("Value7")), QStringLiteral("35"));
    EXPECT_EQ(after.getIntEntry(QStringLiteral("Carbon InputType"), -1), 0);
    EXPECT_EQ(after.getIntEntry(QStringLiteral("Equilibrium Constants"), -1), 3);
    EXPECT_EQ(after.getIntEntry(QStringLiteral("Vertical Coordinate"), -1), 1);
    EXPECT_EQ(groupText(window.settingsFile, QStringLiteral("Alpha")), alpha);
    EXPECT_EQ(groupText(window.settingsFile, QStringLiteral("Zulu")), zulu);
}

TEST_F(Calculator, StoredConstantSetTwoStays)
{
    writeSettings(window.settingsFile, {"Equilibrium Constants = 2"});
    open();
    // Set 2 has no row in the settings form, yet loading keeps it, unlike the 9 in the test
    // before, which becomes 3.
    EXPECT_EQ(calculator->settings()[2], 2);
}

TEST_F(Calculator, OneWriterWithTheMainWindowsSettings)
{
    writeSettings(window.settingsFile, {"Value5 = 1"});
    // One object serves both writers. With two, the later write of the main window could bring
    // back the Value5 = 1 it had read at the start.
    window.sharedSettings = std::make_unique<RConfig>(window.settingsFile);
    open();
    ASSERT_TRUE(select(conductivity));
    evaluate({"5", "12", "35"});
    calculator.reset();
    // The main window changes another group and writes the file at exit.
    window.sharedSettings->setGroup(QStringLiteral("Alpha"));
    window.sharedSettings->setEntry(QStringLiteral("Key"), QStringLiteral("changed"));
    window.sharedSettings->write();
    RConfig after(window.settingsFile, nullptr, QStringLiteral("Ocean Calculator"));
    EXPECT_EQ(after.getEntry(QStringLiteral("Value5")), QStringLiteral("12"));
    after.setGroup(QStringLiteral("Alpha"));
    EXPECT_EQ(after.getEntry(QStringLiteral("Key")), QStringLiteral("changed"));
}

TEST_F(Calculator, TooManyCombinationsAreRefused)
{
    open();
    ASSERT_TRUE(select(conductivity));
    // 1000 values in each of three rows make 1000000000 combinations. The refusal comes before any
    // output, so result, clipboard and pages stay untouched.
    evaluate({"0:1:999", "0:1:999", "0:1:999"});
    EXPECT_EQ(window.boxes,
              QStringList{QStringLiteral("Ocean Calculator: Too many input combinations (1000000000). At most 2000000 "
                                         "are evaluated at once. (2)")});
    EXPECT_EQ(result(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(window.pages.empty());
}

TEST_F(Calculator, AbortLeavesEverythingAsItWas)
{
    open();
    ASSERT_TRUE(select(conductivity));
    window.services.abortAt = 50;
    // 500000 pressures, enough for the run to report its progress and so to reach the abort.
    evaluate({"0:1:499999", "10", "35"});
    EXPECT_FALSE(window.services.tasks.isEmpty());
    EXPECT_EQ(window.services.tasks.value(0), int(RProgress::CopyingToClipboard));
    EXPECT_EQ(result(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(window.pages.empty());

    // Without the abort the same run fills the table.
    window.services.abortAt = -1;
    evaluateButton()->click();
    EXPECT_EQ(result(), QStringLiteral("copied to clipboard"));
    // 500000 results, the header and the empty text after the last line break.
    EXPECT_EQ(clipboardLines().size(), 500002);
    EXPECT_EQ(window.pages.size(), 1u);
}

} // namespace
