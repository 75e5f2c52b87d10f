/*
 * Runs the manager's estimation commands from input file to output file: 1D and 2D estimates from
 * a data window, box averages over stations, and 3D point estimates. A scripted main window takes
 * the place of the user; it answers the file, selection and parameter dialogs from its fields and
 * records what was asked. The fixtures open a fresh collection in a temporary directory and add
 * stations or window points with known values, so the expected lines can be worked out by hand.
 * The output appears next to the input, its name extended by _est or by the variable's name and
 * _est.
 */
#include "manager/RCollectionManager.h"

#include "ScriptedWindow.h"
#include "collops/BoxStations.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RStation.h"
#include "datawindows/RDataWindow.h"
#include "dialogs/settings/DlgD3Params.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/RProgress.h"
#include "views/RView.h"

#include "datawindows/RField3D.h"
#include "science/EOS80.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
using V = QELVariable;

// Main window without a user. A test sets the answers in the fields before it calls the manager
// and afterwards reads which dialogs came, in order, from asked. An empty inputFile or chosenIds
// acts as Cancel.
class EstimationWindow : public ScriptedWindow
{
public:
    EstimationWindow() : manager(this) { RMainWindowServices::install(this); }
    ~EstimationWindow() override
    {
        // The collection is closed while this window is still installed, since closing may call
        // back into the main window services; they are taken away just afterwards.
        manager.closeCollection(true, false);
        RMainWindowServices::install(nullptr);
    }
    RCollectionManager* collectionManager() override { return &manager; }
    int currentDataWindowId() override { return dataWindowId; }
    bool getFileNameDlg(const QString& caption, int, const QString& filters, const QString& startDir, QString& path,
                        bool, const QString&) override
    {
        asked << QStringLiteral("file: %1 | %2 | %3").arg(caption, filters, startDir);
        path = inputFile;
        return !inputFile.isEmpty();
    }
    bool selectItems(const QString& title, const QStringList& items, const QList<int>& ids, QList<int>* chosen,
                     int) override
    {
        asked << QStringLiteral("select: %1 | %2").arg(title, items.join(','));
        (void)ids;
        *chosen = chosenIds;
        return !chosenIds.isEmpty();
    }

    bool answerDialog(RScriptedDialog& dialog) override
    {
        // The dialog's name decides about the cast below, so other dialogs must go to the base
        // class first.
        if (dialog.dialogName() != "DlgD3Params")
            return ScriptedWindow::answerDialog(dialog);
        asked << dialog.dialogName();
        // Answered as a user would: the variable's row picked, the scales as shown, OK.
        auto& d = static_cast<DlgD3Params&>(dialog);
        // Scales and row are read before anything is picked, so they show the presets of the
        // caller and not the answer of the test.
        shownScales.clear();
        for (const char* name : {"lineEdit1", "lineEdit2", "lineEdit3"})
            shownScales << d.findChild<QLineEdit*>(name)->text();
        auto* list = d.findChild<QListWidget*>("listBox1");
        shownRow = list->currentRow();
        // With d3Var at -1 the list keeps the row it came with, and OK is pressed all the same.
        // This is how a test confirms the dialog without choosing a variable.
        if (d3Var >= 0)
            list->setCurrentRow(int(d.varIds.indexOf(d3Var)));
        d.findChild<QPushButton*>("PushButton2")->click();
        return d.result() == QDialog::Accepted;
    }

    int yesNoQuery(const QString& title, const QString& text, bool*, int, bool) override
    {
        asked << QStringLiteral("question: %1 | %2").arg(title, text);
        return questionAnswer;
    }

    // Null unless a test sets progress; the run then goes on without any chance to abort.
    RProgress* progressReporter() override { return progress.get(); }

    std::unique_ptr<RProgress> progress;
    int questionAnswer = Yes;
    int d3Var = -1;
    QStringList shownScales;
    // -2 means the dialog was never shown, since -1 is already the list's own value for no current
    // row.
    int shownRow = -2;
    // 0 stands for no current data window; windowWithPoints() and griddedWindow() put their
    // window's number here.
    int dataWindowId = 0;
    QString inputFile;
    QList<int> chosenIds;
    // Declared last, so it is built after the fields that answer its calls and destroyed before
    // them.
    RCollectionManager manager;
};

// Opens a new collection with two variables, Depth with ID 0 and Temperature with ID 1. The tests
// use these IDs as axis variables, key variables and list choices.
class EstimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}},
                                           QELCF6),
                  QEL::NoErr);
        ASSERT_TRUE(manager.openCollection(path, QString(), QEL::ReadWrite));
        ASSERT_TRUE(manager.currentView());
    }

    QString writeInput(const QString& name, const QByteArray& text)
    {
        const QString p = dir.filePath(name);
        // Opened without text mode, so line ends reach the file exactly as given; the test with
        // carriage returns depends on it. The file is flushed and closed when f goes out of scope.
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return p;
    }

    // A data window over x 0..100 and y 0..201 whose points, given in user values, are loaded.
    RDataWindow* windowWithPoints(int xVar, int yVar, const std::vector<std::pair<double, double>>& points)
    {
        RView* v = manager.currentView();
        RDataWindow* dw = v->appendDataWindow(nullptr, RDataWindow::STATION, 10, 2, 10, 2, xVar, false, yVar, false,
                                              -1, false);
        EXPECT_TRUE(dw);
        // Must come before the points are projected, since the projection turns user values into
        // plot coordinates by means of this domain.
        dw->setUserDomain(0, 100, 0, 201);
        if (!points.empty())
            EXPECT_TRUE(dw->field.setup(int(points.size()), "x", "y", "z", false, false, false, false));
        for (size_t i = 0; i < points.size(); ++i) {
            double x = points[i].first, y = points[i].second;
            dw->projector->project(x, y);
            dw->field.xData[i] = x;
            dw->field.yData[i] = y;
        }
        // Set after the arrays are filled; with no points it is 0 and the field is not set up at
        // all.
        dw->field.pointCount = static_cast<int>(points.size());
        window.dataWindowId = v->windowID(dw);
        return dw;
    }

    // Appends one station with a column for Depth and one for Temperature and makes it valid. Both
    // vectors need the same length, as the length of depths is used as the sample count.
    void addStation(double lon, double lat, const std::vector<double>& depths, const std::vector<double>& values)
    {
        RCollection* coll = manager.collection();
        RStation st(coll, 100);
        ASSERT_EQ(fixture::appendStation(*coll, st, "C1", {depths, values}, static_cast<int>(depths.size())),
                  QEL::NoErr);
        // The new station is the last one. It is read back under its ID so that the position can
        // be set and written without losing the samples.
        const int id = coll->stationCount() - 1;
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        st.setMetaValue(V::METALONGITUDE, lon, '0');
        st.setMetaValue(V::METALATITUDE, lat, '0');
        ASSERT_EQ(st.writeData(id, false, false), QEL::NoErr);
        manager.currentView()->mapWin->validStations.append(id);
    }

    QTemporaryDir dir;
    QString path = dir.filePath("e.qel");
    EstimationWindow window;
    RCollectionManager& manager = window.manager;
};

// Reaches from far below to far above the data range of 0 to 100. The empty second line gives no
// output line, so nine lines are expected for ten lines of input.
const QByteArray targets1D = "-1000\n\n-10\n5\n25\n45\n65\n85\n110\n1000\n";
// Inside the range the estimate follows 2x + 1, for example 25 gives 51. The targets -10 and 110
// get the missing value -1e+10, and the distant -1000 and 1000 get an empty column.
const QStringList lines1D = {"-1000\t",    "-10\t-1e+10", "5\t11",         "25\t51",  "45\t91",
                             "65\t131",   "85\t171",     "110\t-1e+10", "1000\t"};

TEST_F(EstimationTest, OneDimensionalEstimatesFollowTheLineInsideAndNextToTheDataRange)
{
    std::vector<std::pair<double, double>> points;
    for (int x = 0; x <= 100; x += 10)
        points.push_back({double(x), 2.0 * x + 1});
    // Depth is on X, so the input file holds x values and the X label comes first in the output.
    RDataWindow* dw = windowWithPoints(0, 1, points);
    window.inputFile = writeInput("targets.txt", targets1D);
    manager.run1DEstimation();

    QStringList expected = {dw->axisFullLabel(RProjector::X) + '\t' + dw->axisFullLabel(RProjector::Y)};
    expected << lines1D;
    EXPECT_EQ(fixture::fileLines(dir.filePath("targets_est.txt")), expected);
    EXPECT_TRUE(window.asked.first().startsWith("file: Select File with Depth Coordinates... | All Files (*)"));
    ASSERT_EQ(window.boxes.size(), 1);
    EXPECT_TRUE(window.boxes.first().startsWith("1D Estimation...: Estimates written to file:\n\n"));
}

// The axes change places but the relation stays the same: target 5 on Y gives 11 on X. The lines
// after the header must therefore equal those of the test before.
TEST_F(EstimationTest, OneDimensionalWithThePrimaryVariableOnYNamesYFirst)
{
    std::vector<std::pair<double, double>> points;
    for (int x = 0; x <= 100; x += 10)
        points.push_back({2.0 * x + 1, double(x)});
    // The X axis shows the dependent variable now: its domain must hold 0..201.
    RDataWindow* dw = windowWithPoints(1, 0, {});
    dw->setUserDomain(0, 201, 0, 100);
    dw->field.setup(int(points.size()), "x", "y", "z", false, false, false, false);
    for (size_t i = 0; i < points.size(); ++i) {
        double x = points[i].first, y = points[i].second;
        dw->projector->project(x, y);
        dw->field.xData[i] = x;
        dw->field.yData[i] = y;
    }
    dw->field.pointCount = int(points.size());
    // A carriage-return file is read through a converted copy.
    QByteArray cr = targets1D;
    cr.replace('\n', '\r');
    window.inputFile = writeInput("targets", cr);
    manager.run1DEstimation();

    QStringList expected = {dw->axisFullLabel(RProjector::Y) + '\t' + dw->axisFullLabel(RProjector::X)};
    expected << lines1D;
    EXPECT_EQ(fixture::fileLines(dir.filePath("targets_est")), expected);
    // The converted copy lives in the temporary directory and has to be gone after the run.
    EXPECT_TRUE(QDir(window.tmpDirPath()).entryList(QDir::Files).isEmpty());
}

TEST_F(EstimationTest, OneDimensionalNeedsADataWindowAndAReadableInput)
{
    window.inputFile = dir.filePath("missing.txt");
    manager.run1DEstimation();
    // Without a current data window the command ends before it even asks for a file.
    EXPECT_TRUE(window.asked.isEmpty());

    windowWithPoints(0, 1, {{0, 1}, {10, 21}});
    manager.run1DEstimation();
    // Either kind of message box will do, but there must be exactly one of them.
    EXPECT_EQ(window.errorBoxes.size() + window.boxes.size(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing_est.txt")));
}

// Adds what box averaging needs: a depth key variable for the vertical direction and Temperature
// as the chosen variable.
class BoxAveragingTest : public EstimationTest
{
protected:
    void SetUp() override
    {
        EstimationTest::SetUp();
        manager.collection()->keyVarInfo()->setVarID(KVDepth, 0);
        window.chosenIds = {1};
    }
    QString sampleDir() const { return manager.collection()->miscDir() + "boxaveraging/"; }
};

// A box line holds the centre in longitude, latitude and depth, then the full widths in the same
// order. An output line repeats the centre and adds the mean longitude, latitude, depth and value,
// the standard deviation, and the numbers of used and rejected samples.
TEST_F(BoxAveragingTest, GaussianWeightedMeansPerBoxAndEmptyBoxes)
{
    // The values lie evenly around the centre at depth 100, so weights that depend on the distance
    // cancel out and the mean is 20. The deviation is sqrt((100 + 0 + 100) / 2) = 10.
    addStation(10, 20, {50, 100, 150}, {10, 20, 30});
    // A depth width of 100 around 100 spans 50 to 150 and takes in the samples on both edges. The
    // second box holds no data but still gets a line of missing values; the comment and the line
    // of five numbers get none.
    window.inputFile = writeInput("boxes.txt", "// comment line\n10 20 100 2 2 100\n30 20 100 2 2 100\n"
                                               "10 20 100 2 2\n");
    manager.runBoxAveraging();

    EXPECT_EQ(fixture::fileLines(dir.filePath("boxes_Temperature_est.txt")),
              QStringList({"10\t20\t100\t10\t20\t100\t20\t10\t3\t0",
                           "30\t20\t100\t-1e+10\t-1e+10\t-1\t-1e+10\t1e+10\t0\t0"}));
    // Sample files are numbered by input line with the comment line counted, so #2 is the first
    // box: a header and three samples.
    const QStringList sample = fixture::fileLines(sampleDir() + "#2_Temperature.dat");
    ASSERT_FALSE(sample.isEmpty());
    EXPECT_EQ(sample.first(), "Sample ID\tLongitude\tLatitude\tDepth\tTime [yrs]\tDay-of-Year\tValue\tWeight\tused?");
    EXPECT_EQ(sample.size(), 4);
    EXPECT_TRUE(window.asked.contains("select: Select Variables for Box-Averaging | Depth [m],Temperature [degC]")
                || window.asked.last().startsWith("select: Select Variables for Box-Averaging"));
    ASSERT_EQ(window.boxes.size(), 1);
    EXPECT_TRUE(window.boxes.first().startsWith("Box averaging: Box averages written to directory\n  "));
    EXPECT_TRUE(window.boxes.first().contains("\n\nFiles with individual sample data can be found in:\n  "));
}

TEST_F(BoxAveragingTest, OutlierAtTheCentreIsRejected)
{
    // One value of 1000 among nineteen of 10 lies 940.5 from the mean of 59.5, about 4.25 standard
    // deviations. The number of samples matters: a single outlier among n is at most (n - 1) /
    // sqrt(n) deviations away, which is just 2.85 for ten.
    std::vector<double> depths(20, 100), values(19, 10);
    values.push_back(1000);
    addStation(10, 20, depths, values);
    window.inputFile = writeInput("b.txt", "10 20 100 2 2 100\n");
    manager.runBoxAveraging();
    EXPECT_EQ(fixture::fileLines(dir.filePath("b_Temperature_est.txt")),
              QStringList({"10\t20\t100\t10\t20\t100\t10\t1e+10\t19\t1"}));
}

TEST_F(BoxAveragingTest, SampleFilesOnlyUpToAWorkSizeOf5000)
{
    addStation(10, 20, {100}, {5});
    QDir().mkpath(sampleDir() + "keep");
    // This old file tells whether the run cleared the sample directory: it survives a run without
    // sample files and goes with one that writes them.
    QFile old(sampleDir() + "old.dat");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // The work size is boxes times variables, so two variables make 3000 boxes count as 6000,
    // which is above the limit.
    window.chosenIds = {0, 1};

    QByteArray many;
    for (int i = 0; i < 3000; ++i)
        many += "10 20 100 2 2 100\n";
    window.inputFile = writeInput("big.txt", many);
    manager.runBoxAveraging();
    EXPECT_EQ(fixture::fileLines(dir.filePath("big_Temperature_est.txt")).size(), 3000);
    EXPECT_TRUE(QFile::exists(sampleDir() + "old.dat"));
    EXPECT_EQ(QDir(sampleDir()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(window.boxes.last().contains("individual sample data"));

    // 2 x 2500: the old files go, sub-directories stay, every box gets its files.
    window.inputFile = writeInput("mid.txt", many.left(2500 * 18));
    manager.runBoxAveraging();
    EXPECT_FALSE(QFile::exists(sampleDir() + "old.dat"));
    EXPECT_TRUE(QDir(sampleDir() + "keep").exists());
    EXPECT_EQ(QDir(sampleDir()).entryList(QDir::Files).size(), 5000);
    EXPECT_EQ(fixture::fileLines(dir.filePath("mid_Depth_est.txt")).size(), 2500);
}

TEST_F(BoxAveragingTest, LongLinesAreOneBox)
{
    addStation(10, 20, {100}, {5});
    // 17 characters, 283 blanks and the line end make 301 bytes. If the reader broke such a line
    // into pieces, the number of output lines would no longer be two.
    const QByteArray line = "10 20 100 2 2 100" + QByteArray(283, ' ') + "\n";
    ASSERT_EQ(line.size(), 301);
    window.inputFile = writeInput("long.txt", line + line);
    manager.runBoxAveraging();
    EXPECT_EQ(fixture::fileLines(dir.filePath("long_Temperature_est.txt")).size(), 2);
}

TEST_F(BoxAveragingTest, StationsOnTheEdgeAndAcrossTheMeridianStayInTheirBoxes)
{
    // One sample each of the values 1, 2 and 4; the boxes are picked from the inventory's positions.
    addStation(359.8, 20, {100}, {1});
    addStation(1.0, 20, {100}, {2});
    addStation(11.0, 21.0, {100}, {4});
    // Needed after the stations are added, since their positions were set by a later write.
    manager.collection()->loadCollectionInventory(true, false);
    // The first box spans -0.5 to 1.5 degrees and has to find 359.8 as well as 1.0. The next two
    // span 9 to 11 and 19 to 21 with the station exactly on the corner, and negative widths act
    // like positive ones. The last box covers the whole globe.
    window.inputFile = writeInput("edges.txt", "0.5 20 100 2 2 100\n10 20 100 2 2 100\n10 20 100 -2 -2 100\n"
                                               "180 0 100 360 180 100\n");
    manager.runBoxAveraging();
    const QStringList lines = fixture::fileLines(dir.filePath("edges_Temperature_est.txt"));
    ASSERT_EQ(lines.size(), 4);
    const struct
    {
        int used;
    } cases[] = {{2}, {1}, {1}, {3}};
    // Column 8 is the number of used samples, here equal to the number of stations found because
    // each has one sample.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(lines[k].split('\t').value(8).toInt(), cases[k].used) << lines[k].toStdString();
    // Column 6 is the mean value; 4 shows that the station at 11 degrees east was picked and not
    // one of the others.
    EXPECT_EQ(lines[1].split('\t').value(6), "4");
}

// Computes each box on its own over all valid stations and expects the command to write the same
// lines and the same sample files. Whatever the run does to pick stations for a box must therefore
// not change a result.
TEST_F(BoxAveragingTest, RunEqualsRetrievingEveryBoxOverAllStationsAlsoWhenAborted)
{
    RCollection* coll = manager.collection();
    RMapWindow* mapWin = manager.currentView()->mapWin;
    boxfixture::appendStations(*coll, 60, mapWin->validStations);
    ASSERT_GT(coll->loadCollectionInventory(true, false), 0);
    // A map is passed on just when the map window really shows a geographic projection; otherwise
    // the retrieval gets null.
    RGeographicMap* map
        = mapWin->projector && mapWin->projector->projectionType(RProjector::X) == RProjector::GeographicMap
        ? mapWin->geographicMap()
        : nullptr;

    // Temperature, then depth averaged over depth: 2 x 510 lines, one of them of five numbers.
    window.chosenIds = {1, 0};
    const int lineCount = 510;
    const std::vector<std::vector<double>> boxes = boxfixture::boxes();
    QByteArray text;
    // The available boxes are repeated in turn until 510 lines are full. Line index 7 gets five
    // numbers instead of six and so is not a box.
    for (int k = 0; k < lineCount; ++k) {
        const std::vector<double>& b = boxes[size_t(k) % boxes.size()];
        for (size_t i = 0; i < (k == 7 ? 5 : 6); ++i)
            text += QByteArray::number(b[i], 'g', 17) + ' ';
        text += '\n';
    }
    window.inputFile = writeInput("run.txt", text);

    // What each box gives over all valid stations, read afresh.
    QTemporaryDir tables;
    QStringList expected[2];
    for (int v = 0; v < 2; ++v) {
        const int varId = window.chosenIds[v];
        for (int k = 0; k < lineCount; ++k) {
            if (k == 7)
                continue;
            const std::vector<double>& b = boxes[size_t(k) % boxes.size()];
            BoxRetrievalInfo info = BoxRetrievalInfo::ofBox(b.data(), varId, 0);
            // Named by variable ID and input line number, which lets the tables be matched with
            // the run's own sample files further down.
            const QString table = tables.filePath(QStringLiteral("%1_%2.dat").arg(varId).arg(k + 1));
            // A result above 0 means the box has data; otherwise the line of missing values is
            // expected, as for an empty box in the run.
            if (coll->boxRetrieval(&mapWin->validStations, map, &info, 3.0, table) > 0)
                expected[v] << QString::asprintf(
                    "%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%d\t%d", b[0], b[1], b[2], info.meanLongitude, info.meanLatitude,
                    info.meanVertical, info.meanValue, info.standardDeviation, info.usedCount, info.rejectedCount);
            else
                expected[v] << QString::asprintf("%g\t%g\t%g\t-1e+10\t-1e+10\t-1\t-1e+10\t1e+10\t0\t0", b[0], b[1],
                                                 b[2]);
        }
    }

    // Aborted at the progress step after the 1000th line: the second variable stops at its line 490.
    bool abort = false;
    window.progress = std::make_unique<RProgress>(RProgress::Callback(
        [&](double, RProgress::Task task, int, bool) { return task == RProgress::BoxAveraging && abort; }));
    const struct
    {
        bool abort;
        int depthLines;
    } cases[] = {{false, lineCount}, {true, 490}};
    for (const auto& c : cases) {
        abort = c.abort;
        manager.runBoxAveraging();
        const QString names[2] = {"Temperature", "Depth"};
        for (int v = 0; v < 2; ++v) {
            const int lines = v == 0 ? lineCount : c.depthLines;
            const QStringList written = fixture::fileLines(dir.filePath("run_" + names[v] + "_est.txt"));
            // The line of five numbers writes nothing.
            EXPECT_EQ(written, expected[v].mid(0, lines - 1)) << names[v].toStdString() << " aborted " << c.abort;
            for (int k = 0; k < lineCount; ++k) {
                const QString sample = sampleDir() + QStringLiteral("#%1_%2.dat").arg(k + 1).arg(names[v]);
                if (k == 7 || k >= lines) {
                    EXPECT_FALSE(QFile::exists(sample)) << sample.toStdString();
                    continue;
                }
                const QString table = tables.filePath(QStringLiteral("%1_%2.dat").arg(window.chosenIds[v]).arg(k + 1));
                ASSERT_EQ(fixture::fileLines(sample), fixture::fileLines(table)) << sample.toStdString();
            }
        }
    }
}

TEST_F(BoxAveragingTest, WithoutDepthKeyVariableNothingHappens)
{
    // -2 takes the depth key variable away; the command then ends before it asks for a file or for
    // variables.
    manager.collection()->keyVarInfo()->setVarID(KVDepth, -2);
    window.inputFile = writeInput("b.txt", "10 20 100 2 2 100\n");
    manager.runBoxAveraging();
    EXPECT_TRUE(window.asked.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("b_Temperature_est.txt")));
}

} // namespace

namespace {

// Works on a window whose gridded field is written directly into its arrays, so no gridding run is
// needed and each value is known in advance.
class Estimation2DTest : public EstimationTest
{
protected:
    // x 0..40 and y 0..80 over 10 cm each; the field holds 2x + 3y at nodes 1 apart in x, 2 in y.
    RDataWindow* griddedWindow()
    {
        RView* v = manager.currentView();
        // Both axes are 10 cm long. This sets the gradients per millimetre: 40 units over 100 mm
        // on X give 2 * 0.4 = 0.8, and 80 units over 100 mm on Y give 3 * 0.8 = 2.4.
        RDataWindow* dw
            = v->appendDataWindow(nullptr, RDataWindow::STATION, 10, 2, 10, 2, 0, false, 1, false, 1, false);
        dw->setUserDomain(0, 40, 0, 80);
        RField& f = dw->field;
        EXPECT_TRUE(f.allocateGrid(41, 41));
        // The nodes are stored in projected coordinates, so the domain has to be set before this
        // loop.
        for (int i = 0; i < 41; ++i) {
            double x = i, y = 2.0 * i;
            dw->projector->project(x, y);
            f.xNodes[i] = x;
            f.yNodes[i] = y;
        }
        for (int iy = 0; iy < 41; ++iy)
            for (int ix = 0; ix < 41; ++ix) {
                // Row by row with x running fastest: node (20, 20) stands for x = 20 and y = 40
                // and holds 40 + 120 = 160.
                f.estimate[ix + 41 * iy] = 2.0 * ix + 3.0 * (2.0 * iy);
                // The nodes at x = 30 get a distance of 9, above the limit of 5 used by the hiding
                // test; the other nodes get 0.
                f.normDist[ix + 41 * iy] = ix == 30 ? 9.f : 0.f;
            }
        // Marks the grid as filled, as the values were put in by hand.
        f.estimated = true;
        window.dataWindowId = v->windowID(dw);
        return dw;
    }
};

TEST_F(Estimation2DTest, ValuesAndGradientsPerMillimetre)
{
    RDataWindow* dw = griddedWindow();
    // The second point uses decimal commas: it is read as 20 and 40 but written back as it came.
    // The last point lies outside the x range of 0 to 40 and gets missing values for estimate and
    // gradients.
    window.inputFile = writeInput("xy.txt", "X\tY\n20\t40\n20,0\t40,0\n99\t40\n");
    manager.run2DEstimation();
    const QString z = dw->axisLabel(RProjector::Z), units = dw->axisUnits(RProjector::Z);
    EXPECT_EQ(fixture::fileLines(dir.filePath("xy_est.txt")),
              QStringList({QStringLiteral("X\tY\tDummy\t%1\tgrd~_x(%2) [%3 / mm]\tgrd~_y(%2) [%3 / mm]")
                               .arg(dw->axisFullLabel(RProjector::Z), z, units),
                           "20\t40\t0\t160\t0.8\t2.4", "20,0\t40,0\t0\t160\t0.8\t2.4",
                           "99\t40\t0\t-1e+10\t-1e+10\t-1e+10"}));
    EXPECT_TRUE(window.boxes.first().startsWith("2D Estimation...: Estimates written to file:"));
}

TEST_F(Estimation2DTest, BlankSeparatedInputAndHiddenBadEstimates)
{
    RDataWindow* dw = griddedWindow();
    dw->setHideBadProperties(false, 5);
    // Two blanks in a row count as one separator, and the output is separated by tabs whatever the
    // input used. The name column is carried along.
    window.inputFile = writeInput("lonlat.txt", "Lon Lat Name\n20  40 a\n30 40 b\n");
    manager.run2DEstimation();
    QStringList lines = fixture::fileLines(dir.filePath("lonlat_est.txt"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Lon\tLat\tName\tDummy\t"));
    EXPECT_EQ(lines[1], "20\t40\ta\t0\t160\t0.8\t2.4");
    // The poor node still gives its value of 60 + 120 = 180, because hiding is switched off.
    EXPECT_EQ(lines[2], "30\t40\tb\t0\t180\t0.8\t2.4");

    // The node at x = 30 has a poor estimate: hidden when its distance exceeds the maximum.
    dw->setHideBadProperties(true, 5);
    manager.run2DEstimation();
    lines = fixture::fileLines(dir.filePath("lonlat_est.txt"));
    // Now the distance of 9 exceeds 5, and the gradients go missing together with the estimate.
    EXPECT_EQ(lines[2], "30\t40\tb\t0\t-1e+10\t-1e+10\t-1e+10");
}

} // namespace

namespace {

TEST(Estimation3D, QualityFlagsByNormalisedDistance)
{
    const struct {
        double distance;
        // The limits 5 and 15 belong to the better class; a distance just above them moves to the
        // next flag.
        const char* flag;
    } cases[] = {{0, "0"}, {5, "0"}, {5.0001, "4"}, {15, "4"}, {15.0001, "8"}};
    for (const auto& c : cases)
        EXPECT_STREQ(RCollectionManager::qualityFlag3D(c.distance), c.flag) << c.distance;
}

// Places the stations around the centre of the map's domain, so that they and the target points
// can be projected whatever region the map shows.
class Estimation3DTest : public EstimationTest
{
protected:
    void SetUp() override
    {
        EstimationTest::SetUp();
        manager.collection()->keyVarInfo()->setVarID(KVDepth, 0);
        RMapWindow* mapWin = manager.currentView()->mapWin;
        ASSERT_TRUE(mapWin && mapWin->geographicMap());
        mapWin->geographicMap()->domain(west, east, south, north);
        lon = (west + east) / 2;
        lat = (south + north) / 2;
    }
    double west, east, south, north, lon, lat;
};

TEST_F(Estimation3DTest, ConstantFieldOutsideLinesAndShortLines)
{
    // With the value 7 everywhere any weighting gives 7, so the result does not depend on scales
    // or distances.
    for (int i = 0; i < 3; ++i)
        addStation(lon + i, lat + i, {10, 50, 100}, {7, 7, 7});
    manager.collection()->loadCollectionInventory(true, false);
    window.d3Var = 1;
    const QByteArray inside = QString::asprintf("%g\t%g\t50", lon + 1, lat + 1).toLatin1();
    // The line with two numbers is dropped. The point at latitude 95.5 is kept, with missing
    // values and a note, and counts as one of the two estimates reported.
    window.inputFile = writeInput("pts.txt", inside + "\n1 2\n" + QByteArray::number(lon) + " 95.5 20\n");
    manager.run3DEstimation();
    // The caller's presets: no row, every scale 50.
    EXPECT_EQ(window.shownRow, -1);
    EXPECT_EQ(window.shownScales, QStringList({"50", "50", "50"}));
    const QStringList lines = fixture::fileLines(dir.filePath("pts_est.txt"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Longitude\tLatitude\tDepth\tTemperature [degC]\tQF\t"));
    const QStringList f = lines[1].split('\t');
    ASSERT_GE(f.size(), 7);
    EXPECT_DOUBLE_EQ(f[3].toDouble(), 7);
    // The flag in column 4 must agree with the distance printed beside it in column 5.
    EXPECT_EQ(f[4], RCollectionManager::qualityFlag3D(f[5].toDouble()));
    EXPECT_EQ(lines[2], QByteArray::number(lon) + "\t95.5\t20\t-1.e10\t1\t-1.e10\t0\t!outside map domain");
    EXPECT_TRUE(window.boxes.last().startsWith("3D Point Estimation: 2 estimates written to file:"));
}

// All samples share one depth, so the vertical range is zero and a scale divided by it would not
// be finite. As a weighted mean of 3 and 5, the estimate has to lie between them.
TEST_F(Estimation3DTest, SingleDepthGivesAFiniteResultAndCancelWritesNothing)
{
    addStation(lon, lat, {50}, {3});
    addStation(lon + 1, lat + 1, {50}, {5});
    manager.collection()->loadCollectionInventory(true, false);
    window.d3Var = 1;
    window.inputFile = writeInput("one.txt", QString::asprintf("%g %g 50\n", lon, lat).toLatin1());
    manager.run3DEstimation();
    QStringList lines = fixture::fileLines(dir.filePath("one_est.txt"));
    ASSERT_EQ(lines.size(), 2);
    const double estimate = lines[1].split('\t').value(3).toDouble();
    EXPECT_TRUE(std::isfinite(estimate));
    EXPECT_GE(estimate, 3);
    EXPECT_LE(estimate, 5);

    window.d3Var = -1;
    manager.run3DEstimation();
    // With no variable chosen the output file is still created anew, so the lines of the first run
    // are gone and an empty file remains.
    EXPECT_TRUE(fixture::fileLines(dir.filePath("one_est.txt")).isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("one_est.txt")));
    EXPECT_TRUE(window.boxes.last().startsWith("3D Point Estimation: 0 estimates written to file:"));
}

TEST_F(Estimation3DTest, LoadValidDataTakesSamplesWithBothValues)
{
    // The sample at depth 20 has the missing value -1e10 and is left out, so two points remain and
    // the depth range runs from 10 to 30.
    addStation(lon, lat, {10, 20, 30}, {1, -1e10, 3});
    RMapWindow* mapWin = manager.currentView()->mapWin;
    RField3D set;
    ASSERT_TRUE(set.allocateSet(2, 2, 2, 10));
    EXPECT_EQ(manager.loadValidData(&set, &mapWin->validStations, mapWin->geographicMap(), 0, 1), 2);
    EXPECT_EQ(set.pointCount3D, 2);
    EXPECT_EQ(set.zMin, 10);
    EXPECT_EQ(set.zMax, 30);
    // The collection has no variable 9, so nothing is loaded.
    EXPECT_EQ(manager.loadValidData(&set, &mapWin->validStations, mapWin->geographicMap(), 0, 9), 0);
    set.freeSet();
}

TEST_F(Estimation3DTest, PressureKeyVariableEstimatesAtThePressureOfTheDepth)
{
    RCollection* coll = manager.collection();
    // With depth gone and pressure in its place, the first column now counts as pressure, and the
    // target depth has to be converted before it is used.
    coll->keyVarInfo()->setVarID(KVDepth, -2);
    coll->keyVarInfo()->setVarID(KVPressure, 0);
    // Values that grow with the vertical coordinate, so the estimate tells pressure from depth.
    for (int i = 0; i < 3; ++i)
        addStation(lon + i, lat + i, {0, 500, 1000, 2000, 4000}, {1, 3, 5, 9, 17});
    coll->loadCollectionInventory(true, false);
    window.d3Var = 1;
    const double depth = 3000;
    window.inputFile = writeInput("p.txt", QString::asprintf("%g %g %g\n", lon + 1, lat + 1, depth).toLatin1());
    manager.run3DEstimation();
    const QStringList lines = fixture::fileLines(dir.filePath("p_est.txt"));
    ASSERT_EQ(lines.size(), 2);

    // The same estimate by hand: the loaded set, the grid of the presets, the point at its pressure.
    RMapWindow* mapWin = manager.currentView()->mapWin;
    RGeographicMap* map = mapWin->geographicMap();
    RField3D set;
    ASSERT_TRUE(set.allocateSet(2, 2, 2, 100));
    // Three stations with five samples each.
    ASSERT_EQ(manager.loadValidData(&set, &mapWin->validStations, map, 0, 1), 15);
    // The vertical scale is given in percent of the data range: 50 * 100 / 4000 = 1.25.
    set.generateGrid(5, 5, 50 * 100 / (set.zMax - set.zMin));
    double x = lon + 1, y = lat + 1;
    ASSERT_TRUE(map->project(x, y));
    const double pressure = calPress(depth, lat + 1);
    ASSERT_GT(pressure, depth);
    double sdv = 0, normDist = 0;
    int used = 0;
    const double expected = set.estimateValue(x, y, pressure, 1, 1, 1, &sdv, &normDist, &used);
    set.freeSet();
    const QStringList f = lines[1].split('\t');
    ASSERT_GE(f.size(), 7);
    // Compared as text in the format of the output file, which keeps six significant digits.
    EXPECT_EQ(f[3], QString::asprintf("%g", expected));
    EXPECT_EQ(f[6], QString::number(used));
}

// The limit is checked on both sides: 15,000 entries of 1000 samples pass without a question, one
// more entry brings it up. inputFile stays empty, so each run ends at the file dialog and no
// samples have to be loaded.
TEST_F(Estimation3DTest, MoreThanFifteenMillionSamplesAskFirst)
{
    addStation(lon, lat, std::vector<double>(1000, 10), std::vector<double>(1000, 7));
    manager.collection()->loadCollectionInventory(true, false);
    RValidStatSet& valid = manager.currentView()->mapWin->validStations;
    // The station over and over: exactly 15,000,000 samples are not yet very large.
    while (valid.size() < 15000)
        valid.append(0);
    ASSERT_EQ(valid.sampleCount(-1), 15000000);
    manager.run3DEstimation();
    ASSERT_EQ(window.asked.size(), 1);
    EXPECT_TRUE(window.asked[0].startsWith("file: Select File with Lon/Lat/Depth Coordinates ..."));

    valid.append(0);
    window.asked.clear();
    window.questionAnswer = RMainWindowServices::No;
    manager.run3DEstimation();
    // No ends the command before the file dialog.
    EXPECT_EQ(window.asked, QStringList({"question: 3D Point Estimation | The dataset is very large!\n\nContinue?"}));

    window.asked.clear();
    window.questionAnswer = RMainWindowServices::Yes;
    manager.run3DEstimation();
    // Yes goes on, so the question is followed by the file dialog as the second entry.
    ASSERT_EQ(window.asked.size(), 2);
    EXPECT_TRUE(window.asked[1].startsWith("file: Select File with Lon/Lat/Depth Coordinates ..."));
}

} // namespace
