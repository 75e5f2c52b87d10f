/*
 * Compares the calculator dialog's range tables with values that a Python script computes from the
 * same input texts. A test first opens the dialog with a vertical coordinate and a salinity
 * setting and picks a function by name, then has the table evaluated and matched line by line with
 * the script's output. The position of the chosen function and the count of out-of-range lines are
 * shared through the fixture, so opening must come before comparing.
 */
#include "dialogs/calculator/DlgCalculatorUtil.h"

#include "ScriptedWindow.h"
#include "TestPaths.h"
#include "science/TEOS10.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The calculator's range tables against the same combinations computed by python3-gsw.
namespace {

// Runs the script with each range text as an argument of its own and returns one result per output
// line. On a timeout of two minutes, a crash or a nonzero exit it records a failure and returns an
// empty list, which then fails the caller's line count check.
QStringList peerResults(const QString& kind, const QString& vertical, const QStringList& texts)
{
    const QString script = QDir::cleanPath(testDataDir() + "../calculator/calculator_gsw.py");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{script, kind, vertical} + texts);
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "python3-gsw failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

class CalculatorGsw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but the teardown still runs; resetting
        // the empty pointers there does nothing.
        if (!QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
            GTEST_SKIP() << "no /usr/bin/python3";
        TEOS10::clear();
        TEOS10::setDataPath((installDir() + "include/teos10/gsw_data_v3_0").toLocal8Bit().constData());
        installed = std::make_unique<ScriptedWindow::AsMainWindow>(&window);
    }
    void TearDown() override
    {
        // The calculator was built on the window and goes first, while that window is still
        // installed as the main window.
        calculator.reset();
        installed.reset();
    }

    // Opens the calculator with the settings; selects the function of that stored name.
    void open(int vertical, int salinity, const QString& name)
    {
        // The dialog is created once per test and reused, so later calls only change its settings
        // and the selected function.
        if (!calculator)
            calculator = std::make_unique<DlgCalculatorUtil>(&window, window.settingsFile);
        // The answer must be waiting before the settings are processed, as that call opens the
        // dialog the script fills in.
        window.dialogScripts["DlgCalculatorSettings"] << [vertical, salinity](QDialog& dialog) {
            dialog.findChild<QComboBox*>(QStringLiteral("cbCoord"))->setCurrentIndex(vertical);
            dialog.findChild<QComboBox*>(QStringLiteral("cbSalinity"))->setCurrentIndex(salinity);
            return ScriptedWindow::clickButton(dialog, QStringLiteral("pbOK"));
        };
        calculator->processSettings();
        // Resetting to -1 keeps the position of an earlier call from passing for a match when the
        // name is not found.
        position = -1;
        for (int i = 0; i < calculator->functions().size(); ++i)
            if (calculator->functions().at(i).name == name)
                position = i;
        ASSERT_GE(position, 0) << name.toStdString();
    }

    // Compares the table of the texts line by line with the peer's results: relative tolerance, or
    // absolute when absolute is set; a peer nan must be "inputs_out_of_range".
    void compare(const QString& kind, const QString& vertical, const QStringList& texts, int lines, double tolerance,
                 bool absolute)
    {
        // The evaluation loop runs on the selected position, as onEvaluate runs it.
        auto* list = calculator->findChild<QListWidget*>(QStringLiteral("fctList"));
        // List rows need not equal function positions, so rows are selected in turn until the
        // dialog reports the wanted function; the assertion after the loop catches a list without
        // it.
        for (int r = 0; r < list->count(); ++r) {
            list->setCurrentRow(r);
            if (calculator->currentFunction() == position)
                break;
        }
        ASSERT_EQ(calculator->currentFunction(), position);
        const DlgCalculatorUtil::Evaluation evaluation = calculator->evaluate(texts);
        ASSERT_EQ(evaluation.outcome, DlgCalculatorUtil::Evaluation::Table);
        const QStringList table = evaluation.table.split('\n', Qt::SkipEmptyParts);
        const QStringList peer = peerResults(kind, vertical, texts);
        // The table has a header line that the peer's output lacks, hence one line more here and
        // the offset of one when its fields are read.
        ASSERT_EQ(table.size(), lines + 1);
        ASSERT_EQ(peer.size(), lines);
        int missing = 0;
        for (int i = 0; i < lines; ++i) {
            const QStringList fields = table.at(i + 1).split('\t');
            // A line holds its running number, one field per input and the result: four inputs
            // give six fields.
            ASSERT_EQ(fields.size(), texts.size() + 2) << i;
            EXPECT_EQ(fields.at(0), QString::number(i + 1));
            if (peer.at(i) == QLatin1String("nan")) {
                EXPECT_EQ(fields.last(), QStringLiteral("inputs_out_of_range")) << i;
                ++missing;
                continue;
            }
            const double expected = peer.at(i).toDouble();
            bool ok = false;
            const double value = fields.last().toDouble(&ok);
            ASSERT_TRUE(ok) << fields.last().toStdString();
            // Rounding to 9 digits can shift a value by up to 5e-9 of its size, which is added to
            // this tolerance. For a sound speed near 1500 with 1e-8, that allows 1.5e-5 plus
            // 7.5e-6.
            const double allowed = absolute ? tolerance : tolerance * std::fabs(expected);
            // The table holds 9 significant digits.
            EXPECT_NEAR(value, expected, allowed + 5e-9 * std::fabs(expected)) << "line " << i + 1;
        }
        // Set only when every line was gone through; an assertion that leaves earlier keeps the
        // previous count.
        lastMissing = missing;
    }

    ScriptedWindow window;
    std::unique_ptr<ScriptedWindow::AsMainWindow> installed;
    std::unique_ptr<DlgCalculatorUtil> calculator;
    int position = -1;
    int lastMissing = 0;
};

TEST_F(CalculatorGsw, AbsoluteSalinityInTheBalticAndTheOpenOcean)
{
    open(0, 0, QStringLiteral("Absolute Salinity S~_A [g/kg]"));
    // The range 30:0.5:40 includes both ends, so it gives 10 / 0.5 + 1 = 21 lines.
    compare("SA", "p", {"300", "30:0.5:40", "20", "60"}, 21, 1e-8, false);
    EXPECT_EQ(lastMissing, 0);
    // The two generations of the SAAR data differ here by about 1e-5 g/kg.
    compare("SA", "p", {"300", "30:0.5:40", "260", "16"}, 21, 2e-5, true);
    EXPECT_EQ(lastMissing, 0);
    // At latitude -87 the peer has no value for any of the 21 lines, and the calculator must
    // report each as out of range.
    compare("SA", "p", {"300", "30:0.5:40", "0", "-87"}, 21, 2e-5, true);
    EXPECT_EQ(lastMissing, 21);
}

TEST_F(CalculatorGsw, DensityAndSoundSpeedUnderAbsoluteSalinity)
{
    // Eleven pressures times seventeen temperatures at one salinity make the 187 lines expected
    // below.
    const QStringList texts{"0:500:5000", "-2:2:30", "35"};
    open(0, 1, QStringLiteral("In situ Density Anomaly ~$s~# [kg/m\u00B3]"));
    compare("rho", "p", texts, 187, 1e-8, false);
    open(0, 1, QStringLiteral("Sound Speed c [m/s]"));
    compare("sound", "p", texts, 187, 1e-8, false);

    // With depths the first column keeps the typed values.
    open(1, 1, QStringLiteral("Sound Speed c [m/s]"));
    compare("sound", "d", texts, 187, 1e-6, false);
    const DlgCalculatorUtil::Evaluation evaluation = calculator->evaluate(texts);
    const QStringList lines = evaluation.table.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("#\tDepth [m]\t")));
    EXPECT_TRUE(lines.at(11).startsWith(QStringLiteral("11\t5000\t-2\t35\t")));
}

} // namespace
