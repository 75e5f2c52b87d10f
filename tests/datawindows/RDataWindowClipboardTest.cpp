/*
 * Copies a data window's samples or grid nodes to the clipboard and compares the text line by
 * line. The copy dialog is answered by a scripted main window registered with RMainWindowServices:
 * CopyWindow writes the options straight into the dialog, FormCopyWindow works its widgets. Copied
 * supplies a window with six loaded samples. The tests declare the answering window before Copied
 * so that it outlives it, and set its options before clipboardCopy(), which reads them while the
 * dialog is being answered.
 */
#include "datawindows/RDataWindow.h"

#include "DataWindowFixture.h"
#include "ScriptedWindow.h"
#include "dialogs/settings/DlgWindowDataCopy.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace dwfixture;

// Answers the copy dialog with its options.
struct CopyWindow : ScriptedWindow
{
    // Registers itself for the object's lifetime. The destructor clears the entry, so no pointer
    // to a destroyed window stays behind for the next test.
    CopyWindow() { RMainWindowServices::install(this); }
    ~CopyWindow() override { RMainWindowServices::install(nullptr); }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        // Any other dialog is noted in asked but declined, so an unexpected question shows up in
        // that list.
        auto* copy = dynamic_cast<DlgWindowDataCopy*>(&dialog);
        if (!copy)
            return false;
        // The one value taken from the dialog; the options that follow are written through its
        // pointers into the caller's variables.
        gridding = copy->gridding;
        *copy->source = source;
        *copy->coordinates = coordinates;
        *copy->separator = separator;
        *copy->labels = labels;
        *copy->metadata = metadata;
        *copy->missingZ = missingZ;
        // False plays the part of Cancel, although the options have been written by then. The
        // caller has to go by this result alone.
        return accept;
    }
    void reloadCurrent() override { ++reloads; }

    bool accept = true;
    // Source 0 copies the samples and 1 the grid nodes. Separator 0 is a tab, 1 a semicolon and 2
    // a comma.
    int source = 0, coordinates = 0, separator = 0;
    bool labels = true, metadata = false, missingZ = true;
    bool gridding = false;
    int reloads = 0;
};

// Two stations of three samples, the second's middle salinity missing.
std::vector<Samples> twoStations()
{
    // Each station lists its depths, temperatures and salinities in that order. The missing
    // salinity is sample 4 of the six in loading order, counted from 0.
    return {{{0, 10, 20}, {15, 14.5, 14}, {35, 35.1, 35.2}}, {{5, 15, 25}, {16, 15.5, 15}, {34.9, miss, 34.7}}};
}

// Dropping empty parts removes the piece after a final line break, so the list size is the number
// of lines with text.
QStringList clipboardLines()
{
    return QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
}

struct Copied
{
    Copied() : v(twoStations(), {0, 1})
    {
        w = v.window(RDataWindow::SCATTER);
        w->setGeometry(10, 2, 8, 2, true);
        // All six samples load, the one without salinity too. A constructor cannot use the ASSERT
        // macros, which return from the function, hence EXPECT.
        EXPECT_EQ(w->loadData(), 6);
    }
    View v;
    RDataWindow* w = nullptr;
};

} // namespace

TEST(RDataWindowClipboard, SamplesWithTheirColumnsAndMetadataReadOncePerStation)
{
    CopyWindow main;
    struct
    {
        const char* what;
        bool z;
        // Matters only when the window has a Z variable: the second case loses the sample at 15 m
        // and keeps five rows, while the first has no Z and keeps all six. The expected digits
        // come from single-precision storage, where 35.1 prints as 35.099998.
        bool missingZ;
        bool metadata;
        int separator;
        QStringList lines;
    } cases[] = {
        {"without Z every sample, two columns", false, false, false, 0,
         {"Temperature [degC]\tDepth [m]", "15.000000\t0.0000", "14.500000\t10.0000", "14.000000\t20.0000",
          "16.000000\t5.0000", "15.500000\t15.0000", "15.000000\t25.0000"}},
        {"missing Z left out", true, false, false, 1,
         {"Temperature [degC];Depth [m];Salinity", "15.000000;0.0000;35.000000", "14.500000;10.0000;35.099998",
          "14.000000;20.0000;35.200001", "16.000000;5.0000;34.900002", "15.000000;25.0000;34.700001"}},
        {"metadata", true, true, true, 2,
         {"Temperature [degC],Depth [m],Salinity,Sample ID:SHORT,Cruise,Station,Type,yyyy-mm-ddThh:mm:ss.sss,"
          "Longitude [degrees East],Latitude [degrees North]",
          "15.000000,0.0000,35.000000,1,C,S,B,2000-01-01,10.000,40.000",
          "14.500000,10.0000,35.099998,2,C,S,B,2000-01-01,10.000,40.000",
          "14.000000,20.0000,35.200001,3,C,S,B,2000-01-01,10.000,40.000",
          "16.000000,5.0000,34.900002,1,C,S,B,2000-01-01,10.000,40.000",
          "15.500000,15.0000,-10000000000.000000,2,C,S,B,2000-01-01,10.000,40.000",
          "15.000000,25.0000,34.700001,3,C,S,B,2000-01-01,10.000,40.000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for every case, because clearing zVar below would otherwise carry over into
        // the next one.
        Copied d;
        if (!c.z)
            d.w->zVar = RVarIdentifier();
        main.missingZ = c.missingZ;
        main.metadata = c.metadata;
        main.separator = c.separator;
        main.reloads = 0;
        // The storage keeps counting over its lifetime, and loading may have read metadata
        // already, so only the difference made by the copy is compared.
        const int reads = d.v.data.storage->metaReads;
        const int length = d.w->clipboardCopy();
        EXPECT_EQ(clipboardLines(), c.lines);
        EXPECT_EQ(length, QGuiApplication::clipboard()->text().length());
        // Six samples of two stations: two reads, and the view's station is read again after.
        EXPECT_EQ(d.v.data.storage->metaReads - reads, c.metadata ? 2 : 0);
        EXPECT_EQ(main.reloads, c.metadata ? 1 : 0);
        EXPECT_FALSE(main.gridding) << "colored dots do not grid";
    }
}

TEST(RDataWindowClipboard, GriddedNodesRowByRowAndMisfitsOfTheSamples)
{
    CopyWindow main;
    Copied d;
    d.w->setPlotMode(RDataWindow::WeightedAverageMode);
    d.w->xPixelsPerCm = 40;
    RDataWindow *a = nullptr, *b = nullptr;
    // False means that the window has finished the weighted-average estimate by itself, so the
    // field can be used straight away.
    ASSERT_FALSE(d.w->prepare(&a, &b));
    ASSERT_TRUE(d.w->field.estimated);

    // The samples with the estimate at their positions minus their Z.
    main.labels = false;
    ASSERT_GT(d.w->clipboardCopy(), 0);
    EXPECT_TRUE(main.gridding);
    const QStringList samples = clipboardLines();
    ASSERT_EQ(samples.size(), 6);
    RField& f = d.w->field;
    for (int i = 0; i < 6; ++i) {
        // Recomputes the misfit as estimate minus Z at the sample's own position. Sample 4 has no
        // Z, so its fourth column must show the missing value. Line i belongs to sample i only
        // because the labels are off and missing Z are kept.
        const double e = f.valueAt(f.xData[i], f.yData[i], nullptr, nullptr);
        const double z = f.zData[i];
        const QString misfit = QString::number(e != miss && z != miss ? e - z : miss, 'f', 6);
        EXPECT_EQ(samples[i].split('\t').value(3), misfit) << "sample " << i;
    }

    // A 100 x 50 grid: every node, or all but the undefined one, Y outermost.
    ASSERT_TRUE(f.allocateGrid(100, 50));
    for (int i = 0; i < 100; ++i)
        f.xNodes[i] = i;
    for (int j = 0; j < 50; ++j)
        f.yNodes[j] = 1000 + j;
    // Node k lies in column k % 100 and row k / 100. Node 100 thus starts the second row with X 0,
    // Y 1001 and value 50, and node 4999 ends the grid with 99, 1049 and 2499.5.
    for (int k = 0; k < 5000; ++k)
        f.estimate[k] = 0.5 * k;
    // Column 50 of the second row. It comes after node 100, so the line checked at index 100 is
    // the same whether this node is written or left out.
    f.estimate[150] = miss;
    main.source = 1;
    main.metadata = true;
    for (bool missingZ : {true, false}) {
        main.missingZ = missingZ;
        ASSERT_GT(d.w->clipboardCopy(), 0);
        const QStringList nodes = clipboardLines();
        ASSERT_EQ(nodes.size(), missingZ ? 5000 : 4999);
        EXPECT_EQ(nodes.first(), "0.000000\t1000.0000\t0.000000") << "metadata are not copied with nodes";
        EXPECT_EQ(nodes[100], "0.000000\t1001.0000\t50.000000");
        EXPECT_EQ(nodes.last(), "99.000000\t1049.0000\t2499.500000");
    }
    // Metadata were asked for, yet a copy of nodes must not read stations, so there is none to
    // load again.
    EXPECT_EQ(main.reloads, 0);
}

TEST(RDataWindowClipboard, ACancelledCopyLeavesTheClipboard)
{
    CopyWindow main;
    main.accept = false;
    Copied d;
    // Known text goes in first, so an emptied clipboard fails the check as well as an overwritten
    // one.
    QGuiApplication::clipboard()->setText("kept");
    EXPECT_EQ(d.w->clipboardCopy(), 0);
    EXPECT_EQ(main.asked, QStringList {"DlgWindowDataCopy"});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

namespace {

// Answers the copy dialog through its form, as a user would, and notes what it showed.
struct FormCopyWindow : ScriptedWindow
{
    FormCopyWindow() { RMainWindowServices::install(this); }
    ~FormCopyWindow() override { RMainWindowServices::install(nullptr); }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        // Everything below finds the widgets by their object names, which must stay the same as in
        // the form.
        QDialog* form = dialog.form();
        if (!form)
            return false;
        auto* mode = form->findChild<QComboBox*>("cbMode");
        shownMode = mode->itemText(0);
        // Noted before any change is made. The mode is set only while the box is enabled, as a
        // user could not do otherwise.
        modeEnabled = mode->isEnabled();
        if (mode->isEnabled())
            mode->setCurrentIndex(copyMode);
        form->findChild<QComboBox*>("ComboBox1")->setCurrentText(separator);
        form->findChild<QCheckBox*>("CheckBox3")->setChecked(labels);
        // click() runs the button's connected slots before it returns, so all the widgets have to
        // be set by this point.
        form->findChild<QPushButton*>("PushButton1")->click();
        return true;
    }
    void reloadCurrent() override { }

    int copyMode = 0;
    // The text of the entry to choose, where CopyWindow takes a number.
    QString separator = "TAB";
    bool labels = true;
    QString shownMode;
    bool modeEnabled = true;
};

} // namespace

TEST(RDataWindowClipboard, CopyOptionsAnsweredThroughTheDialogsWidgets)
{
    FormCopyWindow main;
    Copied d;
    d.w->setPlotMode(RDataWindow::WeightedAverageMode);
    d.w->xPixelsPerCm = 40;
    RDataWindow *a = nullptr, *b = nullptr;
    ASSERT_FALSE(d.w->prepare(&a, &b));
    ASSERT_TRUE(d.w->field.estimated);

    main.separator = ";";
    main.labels = false;
    ASSERT_GT(d.w->clipboardCopy(), 0);
    EXPECT_EQ(main.shownMode, "Export data values and gridding misfits at data positions");
    EXPECT_TRUE(main.modeEnabled);
    const QStringList samples = clipboardLines();
    ASSERT_EQ(samples.size(), 6) << "no header line";
    for (const QString& line : samples) {
        // Three separators make four columns: X, Y, Z and the misfit.
        EXPECT_EQ(line.count(';'), 3) << line.toStdString();
        EXPECT_FALSE(line.contains('\t'));
    }
    EXPECT_EQ(samples[0].split(';').value(0), "15.000000");

    RField& f = d.w->field;
    ASSERT_TRUE(f.xNodes && f.yNodes && f.estimate);
    main.copyMode = 1;
    ASSERT_GT(d.w->clipboardCopy(), 0);
    const QStringList nodes = clipboardLines();
    // Every node, one line each: rows with a missing Z are copied as the caller presets.
    EXPECT_EQ(nodes.size(), f.nx * f.ny);
    EXPECT_EQ(nodes.first().count(';'), 2);

    // Gridding without a Z variable is no gridded field.
    d.w->zVar = RVarIdentifier();
    // Still asks for nodes, but the box is now disabled and answerDialog() leaves it alone. The
    // copy falls back to the six samples with X and Y, hence one separator per line.
    main.copyMode = 1;
    ASSERT_GT(d.w->clipboardCopy(), 0);
    EXPECT_EQ(main.shownMode, "Export data values");
    EXPECT_FALSE(main.modeEnabled);
    EXPECT_EQ(clipboardLines().size(), 6);
    EXPECT_EQ(clipboardLines().first().count(';'), 1);
}
