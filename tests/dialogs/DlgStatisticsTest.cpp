/*
 * Exercises the statistics dialog on small data sets loaded in memory: its summary rows, clipboard
 * report, plot pages, misfits and fitted curves. Fixture holds the view and a StatisticsWindow
 * installed as main window; load fills a data window, and open builds a dialog on it. The tests
 * then press buttons or call the dialog's methods, and read back its widgets, the clipboard, or
 * the pages and busy texts that StatisticsWindow collected. A test declares its Fixture before the
 * dialogs, so that they are destroyed while the windows they were given still exist. Fields,
 * projector and plot mode have to be set before the dialog opens.
 */
#include "dialogs/selection/DlgStatistics.h"

#include "../drawing/LabelFonts.h"
#include "DataWindowDialogFixture.h"
#include "Shots.h"
#include "StatisticsReportText.h"
#include "datawindows/RMisfitField.h"
#include "drawing/RColorScale.h"
#include "gobjects/RPath.h"
#include "science/RHistogram.h"
#include "science/RHistogram2D.h"
#include "ui/DlgCustomPage.h"
#include "util/host/RWindowServices.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace dwdialogs;
using namespace statisticstext;

namespace {

// Marks a coordinate or curve node without a value; the curve listings show such a node as -1e+10.
const double miss = QEL::missDOUBLE;

// What the busy indication showed, in order.
class BusyRecorder : public RWindowServices
{
public:
    // Appends instead of replacing, so a test can check how often a text was shown as well as its
    // wording; tests clear the list to leave out the texts of opening the dialog.
    void showWaitText(const QString& text, bool) override { texts << text; }
    QStringList texts;
};

// A plot page as the window ran it: its title, kind and data, and its drawing.
struct Page
{
    QString title;
    int kind = -1;
    // Kept for comparing addresses with the histogram or misfit field behind the page; it is not
    // owned here.
    void* data = nullptr;
    QImage image;
};

// The main window the dialogs get: it records the busy texts and the plot pages it runs.
class StatisticsWindow : public ScriptedWindow
{
public:
    RWindowServices* windowServices() override { return &busy; }
    // Answers plot pages as accepted without running them, so no test waits for a user. Other
    // dialogs go on to ScriptedWindow.
    int runStandardDialog(QDialog& dialog) override
    {
        if (auto* page = qobject_cast<DlgCustomPage*>(&dialog)) {
            // Title and picture are copied now because the tests look at them after the dialog's
            // button handler has returned.
            pages.push_back(
                {page->windowTitle(), int(page->page()->kind()), page->page()->data(), page->page()->grab().toImage()});
            if (!shotName.isEmpty()) {
                page->show();
                saveShot(page, shotName);
                // A name serves for one page only; left in place, it would make the next page
                // overwrite the picture.
                shotName.clear();
            }
            return QDialog::Accepted;
        }
        return ScriptedWindow::runStandardDialog(dialog);
    }

    BusyRecorder busy;
    std::vector<Page> pages;
    // The next page's picture goes there.
    QString shotName;
};

// A view of dwdialogs's collection (Depth, Temperature, Salinity, ...; Depth is the primary
// variable) with the statistics window installed over its own.
struct Fixture
{
    Fixture()
    {
        labelRenderer();
        // Known text replaces whatever an earlier test copied, so a stale report cannot pass for a
        // new one.
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }

    // The points, given in user coordinates, as the window holds them after loading: projected,
    // with their data ranges, every step done.
    static void load(RDataWindow* w, const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& z)
    {
        const int n = int(x.size());
        // ASSERT returns from load alone, which is why load has to be void; the calling test still
        // goes on after a failure.
        ASSERT_TRUE(w->field.allocateData(n, false, false, false, false));
        // The ranges start inverted so that the first point sets both ends. Without z values the Z
        // range stays inverted.
        w->dataXMin = w->dataYMin = w->dataZMin = 1e10;
        w->dataXMax = w->dataYMax = w->dataZMax = -1e10;
        for (int i = 0; i < n; ++i) {
            double px = x[size_t(i)], py = y[size_t(i)];
            // The projector changes px and py in place. A point it cannot project is stored as
            // missing in both coordinates, yet its user coordinates still count towards the data
            // ranges below.
            if (w->projector && !w->projector->project(px, py))
                px = py = miss;
            w->field.xData[i] = px;
            w->field.yData[i] = py;
            w->field.zData[i] = z.empty() ? miss : z[size_t(i)];
            // Ranges come from the user coordinates, not from px and py, which may be projected by
            // now.
            w->dataXMin = std::min(w->dataXMin, x[size_t(i)]);
            w->dataXMax = std::max(w->dataXMax, x[size_t(i)]);
            w->dataYMin = std::min(w->dataYMin, y[size_t(i)]);
            w->dataYMax = std::max(w->dataYMax, y[size_t(i)]);
            if (!z.empty()) {
                w->dataZMin = std::min(w->dataZMin, z[size_t(i)]);
                w->dataZMax = std::max(w->dataZMax, z[size_t(i)]);
            }
        }
        w->field.pointCount = n;
        // Marks the window as fully processed, since the points were put in directly instead of
        // passing through the loading steps.
        w->setDone(RDataWindow::EndOfSteps);
    }

    // A window of the scope without Z over the points, on the domain (x from, x to, y from, y to).
    RDataWindow* pointsWindow(Scope scope, int x, int y, const std::vector<double>& xs, const std::vector<double>& ys,
                              const std::vector<double>& domain)
    {
        // The missing Z index goes with the empty z vector given to load, which stores every z
        // value as missing.
        RDataWindow* w = v.add(scope, x, y, QEL::missINT32);
        load(w, xs, ys, {});
        w->setUserDomain(domain[0], domain[1], domain[2], domain[3]);
        return w;
    }

    // The id is the number in the dialog's title, as in "Window 2 Statistics"; tests with two
    // dialogs pass 2 for the second.
    std::unique_ptr<DlgStatistics> open(RDataWindow* w, int id = 1)
    {
        return std::make_unique<DlgStatistics>(&window, &v.data.collection(), w, id);
    }

    View v;
    StatisticsWindow window;
    // Declared after window because it takes its address; members are destroyed in reverse order,
    // so this one goes while window still exists.
    ScriptedWindow::AsMainWindow installed {&window};
};

// The scatter window of the report: temperature over salinity coloured by depth, on 0..12 x 28..37,
// with histograms of 3 bins (X 2, 3, 1; Y and Z 2 each) and 2 x 2 tiles (2, 0, 1, 3), gridded by
// weighted averages.
const std::vector<double> reportX = {2, 4, 5, 7, 8, 9.5};
// Paired by index with reportX. Split at x = 6 and y = 32.5, the points (2, 30) and (4, 31) fall
// low-low, (5, 34) low-high, and the other three high-high, which gives the tile counts 2, 0, 1, 3
// with x running fastest.
const std::vector<double> reportY = {30, 31, 34, 33, 35, 36};
const std::vector<double> reportZ = {10, 20, 30, 40, 50, 60};

// Builds the window in the order the statistics need: points, domain, statistics, and last the
// histograms with known bins. Changing a data value or a range here changes the expected texts and
// bar heights in several tests.
RDataWindow* reportWindow(Fixture& f, bool withZ)
{
    RDataWindow* w = f.v.add(Scope::SCATTER, 1, 2, withZ ? 0 : QEL::missINT32);
    Fixture::load(w, reportX, reportY, withZ ? reportZ : std::vector<double>());
    w->setUserDomain(0, 12, 28, 37);
    w->plotMode = RDataWindow::WeightedAverageMode;
    EXPECT_TRUE(w->calcStatistics());
    std::vector<double> x = reportX, y = reportY, z = reportZ;
    R3VarStatistics& s = w->statistics;
    // Sets the histograms up again with given ranges and bin counts, so that the expected counts
    // do not hang on the binning that calcStatistics chooses.
    s.histogram(RProjector::X)->setup(3, 0.0, 12.0, 6, x.data(), "Temperature");
    s.histogram(RProjector::Y)->setup(3, 28.0, 37.0, 6, y.data(), "Salinity");
    if (withZ && s.histogram(RProjector::Z))
        s.histogram(RProjector::Z)->setup(3, 0.0, 60.0, 6, z.data(), "Depth");
    s.histogram2D()->setup(2, 0, 12, 2, 28, 37, 6, x.data(), y.data(), "Temperature", "Salinity");
    return w;
}

// Finds the line edits by object name, axis letter plus field, such as "XMean" or "ZnPts". The
// result is dereferenced directly, so each of these names has to exist in the form.
QStringList rowTexts(const DlgStatistics& d, const char* axis)
{
    QStringList texts;
    for (const char* field : {"Label", "Mean", "SDev", "nPts", "Min", "Max"})
        texts << d.findChild<QLineEdit*>(QLatin1String(axis) + QLatin1String(field))->text();
    return texts;
}

// The heights of the bars of a histogram page: the runs of columns holding the fill colour, each by
// its count of fill pixels, left to right.
std::vector<int> barHeights(const QImage& image, QRgb fill)
{
    // Columns with fill heights 0, 40, 40, 60, 60, 20 give 40, 60, 20: a jump of more than 2
    // pixels opens a new bar, a smaller change only raises the current one to its maximum.
    // Touching bars of equal height would merge, so the data need neighbouring bins with different
    // counts.
    std::vector<int> heights;
    int last = 0;
    for (int x = 0; x < image.width(); ++x) {
        int h = 0;
        for (int y = 0; y < image.height(); ++y)
            h += image.pixel(x, y) == fill ? 1 : 0;
        // A bar is wider than a few columns; a step between bars moves the height.
        if (h > 0 && std::abs(h - last) > 2)
            heights.push_back(h);
        else if (h > 0 && !heights.empty())
            heights.back() = std::max(heights.back(), h);
        // Updated for empty columns too, so a gap sets it to 0 and the next bar is counted as new
        // even if it is as high as the last one.
        last = h;
    }
    return heights;
}

QString listing(const DlgStatistics& d)
{
    return d.teCurveOutput->toPlainText();
}

} // namespace

TEST(DlgStatistics, FormShowsTheSummaryOfTheWindow)
{
    Fixture f;
    RDataWindow* w = reportWindow(f, true);
    auto d = f.open(w);
    EXPECT_EQ(d->windowTitle(), "Window 1 Statistics");
    // Opening the dialog is enough to show this text; nothing has been pressed yet.
    EXPECT_EQ(f.window.busy.texts.first(), "Setting up histograms.  Please wait ...");
    // Means and deviations with the axis decimals + 1 (Temperature 3, Salinity 4, Depth 1).
    EXPECT_EQ(rowTexts(*d, "X"), (QStringList {"Temperature [degC]", "5.9167", "2.7644", "6", "2", "9.5"}));
    // The deviation divides by n - 1: the squared distances from the mean 33.1667 add up to
    // 26.8333, and the square root of 26.8333 / 5 is 2.31661.
    EXPECT_EQ(rowTexts(*d, "Y"), (QStringList {"Salinity", "33.1667", "2.31661", "6", "30", "36"}));
    EXPECT_EQ(rowTexts(*d, "Z"), (QStringList {"Depth [m]", "35", "18.71", "6", "10", "60"}));
    EXPECT_EQ(d->xRow.label->selectedText(), "Temperature [degC]");
    for (const char* name : {"HistX", "HistY", "HistZ", "pbMisfits", "HistX_Y", "pbCalcFit", "pbClipboardCopy"})
        EXPECT_TRUE(d->findChild<QPushButton*>(name)->isEnabled()) << name;
    EXPECT_TRUE(d->pbOK->isDefault());
    EXPECT_EQ(d->pbOK->text(), "Close");
    EXPECT_EQ(dwdialogs::itemTexts(d->cbCurveType),
              (QStringList {"Least-squares line", "Piece-wise linear least-squares", "Moving average"}));
    EXPECT_EQ(dwdialogs::itemTexts(d->cbOrientation), (QStringList {"Y ( X )", "X ( Y )"}));
    EXPECT_EQ(d->cbOrientation->currentIndex(), 0);
    EXPECT_EQ(d->sbNGridPts->value(), 30);
    EXPECT_EQ(d->sbXScale->value(), 80);
    // There is no curve to show until one has been constructed.
    EXPECT_FALSE(d->pbShowFit->isEnabled());

    d->show();
    EXPECT_TRUE(saveShot(*d, "DlgStatistics.png"));

    // Without a Z variable the Z row stays empty and its buttons are off.
    RDataWindow* plain = reportWindow(f, false);
    auto e = f.open(plain, 2);
    EXPECT_EQ(e->windowTitle(), "Window 2 Statistics");
    EXPECT_EQ(rowTexts(*e, "Z"), (QStringList {"", "", "", "", "", ""}));
    // Leaving out Z must not change the X row, as both windows hold the same six X values.
    EXPECT_EQ(rowTexts(*e, "X"), rowTexts(*d, "X"));
    EXPECT_FALSE(e->HistZ->isEnabled());
    EXPECT_FALSE(e->pbMisfits->isEnabled());
}

TEST(DlgStatistics, ReportOnTheClipboard)
{
    Fixture f;
    for (bool withZ : {true, false}) {
        RDataWindow* w = reportWindow(f, withZ);
        auto d = f.open(w);
        const R3VarStatistics& s = w->statistics;
        // The X and Y blocks take mean and deviation from the joint histogram and only the bins
        // from their own one, while the Z block takes everything from the Z histogram.
        const RHistogram2D& joint = *s.histogram2D();
        QString expected = block("X Variable:\n", "Temperature [degC]", joint.xMean, joint.xStdDev, 6, 2, 9.5,
                                 *s.histogram(RProjector::X));
        expected
            += block("Y Variable:\n", "Salinity", joint.yMean, joint.yStdDev, 6, 30, 36, *s.histogram(RProjector::Y));
        if (withZ) {
            const RHistogram& z = *s.histogram(RProjector::Z);
            expected += block("Z Variable:\n", "Depth [m]", z.mean, z.standardDeviation, 6, 10, 60, z);
            // The tile table is expected only together with a Z variable, although the joint
            // histogram is set up in both rounds.
            expected += tiles("X/Y Distribution: Tile Counts (Visible)\nix\tiy\tleft\tright\tdown\tup\tcount\n", joint);
        }
        // Cleared in each round, because the check below compares the whole list of message boxes
        // with a single entry.
        f.window.boxes.clear();
        d->pbClipboardCopy->click();
        const QString text = QApplication::clipboard()->text();
        EXPECT_EQ(text, expected) << withZ;
        EXPECT_TRUE(text.startsWith("X Variable:\nTemperature [degC]:\t5.91667 +- 2.76436 6\t")) << withZ;
        // The bins are slightly wider than 12 / 3 = 4, so a value on a nominal edge falls into the
        // lower bin: 4 lies below 4.004 and 8 below 8.008. That makes the counts 2 and 3, with 9.5
        // left for the third bin.
        EXPECT_TRUE(text.contains("#\tleft\tright\tcount\n1\t0\t4.004\t2\n2\t4.004\t8.008\t3\n")) << withZ;
        EXPECT_EQ(text.contains("Z Variable:"), withZ);
        EXPECT_EQ(text.contains("Tile Counts"), withZ);
        if (withZ) {
            EXPECT_TRUE(text.contains("count\n1\t1\t0\t6\t28\t32.5\t2\n2\t1\t6\t12\t28\t32.5\t0\n"
                                      "1\t2\t0\t6\t32.5\t37\t1\n2\t2\t6\t12\t32.5\t37\t3\n\n\n"));
        }
        EXPECT_EQ(f.window.boxes, QStringList {"Copying to Clipboard: Statistics of window 1 copied to clipboard (1)"});
        EXPECT_EQ(f.window.informativeTexts.last(), "");

        // A constructed curve's listing comes last.
        d->constructFit();
        d->pbClipboardCopy->click();
        // The new copy replaces the clipboard text, and the statistics part has to be the same as
        // before the fit.
        EXPECT_EQ(QApplication::clipboard()->text(), expected + listing(*d));
        EXPECT_TRUE(listing(*d).startsWith("Least-squares line\n\nSalinity = a * Temperature [degC] + b\n\n"));
    }
}

TEST(DlgStatistics, HistogramAndDistributionPages)
{
    Fixture f;
    RDataWindow* w = reportWindow(f, true);
    auto d = f.open(w);
    // The name is used up by the first page, so only the X histogram is saved although three pages
    // follow from the clicks below.
    f.window.shotName = "DlgStatistics_histogram.png";
    d->HistX->click();
    d->HistY->click();
    d->HistZ->click();
    f.window.shotName = "DlgStatistics_distribution.png";
    d->HistX_Y->click();
    ASSERT_EQ(f.window.pages.size(), 4u);
    const R3VarStatistics& s = w->statistics;
    // Listed in the order of the clicks above, since the pages are matched by index.
    const void* data[]
        = {s.histogram(RProjector::X), s.histogram(RProjector::Y), s.histogram(RProjector::Z), s.histogram2D()};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.window.pages[i].title, i < 3 ? "Histogram" : "X/Y Distribution") << i;
        EXPECT_EQ(f.window.pages[i].kind, i < 3 ? 0 : 1) << i;
        EXPECT_EQ(f.window.pages[i].data, data[i]) << i;
    }
    // The X page draws the bars of 2, 3 and 1 points in that order and in proportion.
    const QRgb fill = RColorScale().colorf(7).rgb();
    const std::vector<int> bars = barHeights(f.window.pages[0].image, fill);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_GT(bars[1], bars[0]);
    EXPECT_GT(bars[0], bars[2]);
    // Ratios instead of pixel heights keep the check independent of the page size; the tolerance
    // allows for heights rounded to whole pixels.
    EXPECT_NEAR(double(bars[0]) / bars[2], 2.0, 0.1);
    EXPECT_NEAR(double(bars[1]) / bars[2], 3.0, 0.15);
}

TEST(DlgStatistics, GriddingMisfitsNeedWeightedAverageOrDivaGridding)
{
    Fixture f;
    RDataWindow* w = reportWindow(f, true);
    const struct
    {
        RDataWindow::WindowPlotMode mode;
        bool enabled;
    } cases[] = {{RDataWindow::ColoredDots, false},        {RDataWindow::QuickGriddingMode, false},
                 {RDataWindow::WeightedAverageMode, true}, {RDataWindow::NumbersMode, false},
                 {RDataWindow::ArrowsMode, false},         {RDataWindow::DivaMode, true},
                 {RDataWindow::SizedDotsMode, false}};
    for (const auto& c : cases) {
        w->plotMode = c.mode;
        // A new dialog is opened for each mode, after the mode has been set, so the button state
        // is the one chosen on opening.
        EXPECT_EQ(f.open(w)->pbMisfits->isEnabled(), c.enabled) << int(c.mode);
    }
}

TEST(DlgStatistics, MisfitsAreComputedOnceFromTheWindowsEstimates)
{
    Fixture f;
    RDataWindow* w = reportWindow(f, true);
    // The misfits need estimates on a grid, so the grid is set up and estimated before the dialog
    // opens.
    ASSERT_GT(w->field.setupGrid(0, 12, 40, 28, 37, 40, 7, 7, EquidistantGrid), 0);
    ASSERT_GT(w->field.estimateField(WeightedAverageGridding, 1, 1, nullptr), 0);
    std::vector<double> estimates(6);
    // Reads the estimates at the stored, projected point positions; they serve as the independent
    // reference for the misfits below.
    ASSERT_EQ(w->retrieveValues(6, w->field.xData, w->field.yData, estimates.data()), 6);

    // Dots of 3 mm, large enough to see on the page.
    w->setSymbolProperties(stDot, 0, 3, 1);
    auto d = f.open(w);
    // The misfit field does not exist until its button is first pressed.
    EXPECT_EQ(d->misfitField(), nullptr);
    f.window.busy.texts.clear();
    f.window.shotName = "DlgStatistics_misfits.png";
    d->pbMisfits->click();
    ASSERT_NE(d->misfitField(), nullptr);
    EXPECT_EQ(f.window.busy.texts, QStringList {"Computing misfits.  Please wait ..."});
    const RMisfitField* field = d->misfitField();
    ASSERT_EQ(field->count(), 6);
    // A copy of the values, because the same field object is read again after the second press and
    // would otherwise be compared with itself.
    std::vector<double> first(field->misfitValues(), field->misfitValues() + 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(first[size_t(i)], estimates[size_t(i)] - reportZ[size_t(i)], 1e-9) << i;
    // The misfit colours run over 0..1 of the palette "BlueRed" (the built-in one without the file).
    EXPECT_EQ(field->colorScale().colorf(40).rgb(), RColorScale().colorf(40).rgb());

    // New estimates do not reach the second page: the field is kept.
    for (int i = 0; i < w->field.nx * w->field.ny; ++i)
        w->field.estimate[i] += 100;
    d->pbMisfits->click();
    EXPECT_EQ(d->misfitField(), field);
    EXPECT_EQ(std::vector<double>(field->misfitValues(), field->misfitValues() + 6), first);
    EXPECT_TRUE(f.window.busy.texts.size() == 1);
    ASSERT_EQ(f.window.pages.size(), 2u);
    for (const Page& page : f.window.pages) {
        EXPECT_EQ(page.title, "Estimate - Data Misfits");
        EXPECT_EQ(page.kind, 2);
        EXPECT_EQ(page.data, field);
    }
}

TEST(DlgStatistics, LeastSquaresLine)
{
    Fixture f;
    // The points lie exactly on y = 2x + 1, so the listing can be compared as a whole: slope 2,
    // intercept 1, rms 0 and r 1.
    RDataWindow* w = f.pointsWindow(Scope::SCATTER, 1, 2, {0, 1, 2, 3}, {1, 3, 5, 7}, {0, 3, 1, 7});
    auto d = f.open(w);
    EXPECT_EQ(d->cbOrientation->currentText(), "Y ( X )");
    d->pbCalcFit->click();
    EXPECT_EQ(listing(*d),
              "Least-squares line\n\nSalinity = a * Temperature [degC] + b\n\n"
              "a=\t2 [ / degC]\nb=\t1 []\n\nrms=\t0 \nr=\t1\nn=\t4\n");
    EXPECT_EQ(d->curveNodeCount(), 2);
    // A straight line needs only two nodes, at the ends of the X range; 2 * 3 + 1 gives the 7 at
    // the right end.
    EXPECT_EQ(d->curveX(), (std::vector<double> {0, 3}));
    EXPECT_EQ(d->curveY(), (std::vector<double> {1, 7}));
    EXPECT_TRUE(d->pbShowFit->isEnabled());

    // Fewer than two usable points: the line at 0 through nothing.
    RDataWindow* one = f.pointsWindow(Scope::SCATTER, 1, 2, {1, 50}, {2, 3}, {0, 3, 1, 7});
    auto e = f.open(one, 2);
    e->pbCalcFit->click();
    EXPECT_TRUE(listing(*e).endsWith("a=\t0 [ / degC]\nb=\t0 []\n\nrms=\t0 \nr=\t0\nn=\t0\n"))
        << listing(*e).toStdString();
    EXPECT_EQ(e->curveY(), (std::vector<double> {0, 0}));
}

TEST(DlgStatistics, ProfilesAreFittedAsXOverTheVerticalAxis)
{
    Fixture f;
    // Temperature over depth, depth being the primary variable.
    RDataWindow* w = f.pointsWindow(Scope::STATION, 1, 0, {20, 15, 10, 5}, {0, 100, 200, 300}, {0, 25, 0, 300});
    auto d = f.open(w);
    EXPECT_EQ(d->cbOrientation->currentText(), "X ( Y )");
    d->constructFit();
    EXPECT_TRUE(listing(*d).startsWith("Least-squares line\n\nTemperature [degC] = a * Depth [m] + b\n\n"
                                       "a=\t-0.05 [degC / m]\nb=\t20 [degC]\n\n"))
        << listing(*d).toStdString();
    // The nodes lie at the ends of the depth range, X computed from Y.
    EXPECT_EQ(d->curveY(), (std::vector<double> {0, 300}));
    ASSERT_EQ(d->curveX().size(), 2u);
    EXPECT_NEAR(d->curveX()[0], 20, 1e-12);
    EXPECT_NEAR(d->curveX()[1], 5, 1e-12);
}

TEST(DlgStatistics, ALogarithmicAxisSelectsTheSamePoints)
{
    Fixture f;
    // The margin of 2.5 % keeps 102 and 0.5, and drops 104.
    const std::vector<double> x = {1, 2, 3, 4, 5, 6};
    // The range 1..100 widened by 2.5 % of 99 is -1.475..102.475. Taken in logarithms, the margin
    // would reach from about 0.89 to 112, keeping 104 and dropping 0.5.
    const std::vector<double> y = {2, 10, 50, 102, 104, 0.5};
    QStringList listings;
    for (bool logarithmic : {false, true}) {
        RDataWindow* w = f.v.add(Scope::SCATTER, 1, 2, QEL::missINT32);
        // The projector has to be set before load, which projects the points with it.
        w->setProjector(0, 10, 1, 100, RProjector::Linear, logarithmic ? RProjector::Logarithmic : RProjector::Linear);
        Fixture::load(w, x, y, {});
        w->setUserDomain(0, 10, 1, 100);
        auto d = f.open(w);
        d->constructFit();
        listings << listing(*d);
        EXPECT_TRUE(listing(*d).endsWith("n=\t5\n")) << listing(*d).toStdString();
        // Nodes in user values at the ends of the X range.
        EXPECT_EQ(d->curveX(), (std::vector<double> {0, 10}));
    }
    // The count alone cannot tell the two margins apart, as each would select five points; equal
    // coefficients show that the same five were used.
    EXPECT_EQ(listings[0], listings[1]);
}

TEST(DlgStatistics, CurveControlsFollowTheCurveType)
{
    Fixture f;
    RDataWindow* w = reportWindow(f, true);
    auto d = f.open(w);
    const struct
    {
        int type;
        bool gridPoints, scale;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {0, false, false}};
    for (const auto& c : cases) {
        d->cbCurveType->setCurrentIndex(c.type);
        EXPECT_EQ(d->sbNGridPts->isEnabled(), c.gridPoints) << c.type;
        EXPECT_EQ(d->sbXScale->isEnabled(), c.scale) << c.type;
    }

    // Any change after a construction drops the curve and its listing.
    d->cbCurveType->setCurrentIndex(2);
    // Each step has to alter a value, because Qt's controls emit no change signal when set to what
    // they already hold. The type change stands last, since it leaves the moving average that the
    // scale step needs.
    const std::vector<std::function<void()>> changes = {
        [&] { d->sbNGridPts->setValue(d->sbNGridPts->value() + 10); },
        [&] { d->sbXScale->setValue(d->sbXScale->value() + 10); },
        [&] { d->cbOrientation->setCurrentIndex(1 - d->cbOrientation->currentIndex()); },
        [&] { d->cbCurveType->setCurrentIndex(1); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Constructs anew in each round, as the previous change has dropped the curve.
        d->pbCalcFit->click();
        ASSERT_TRUE(d->pbShowFit->isEnabled()) << i;
        ASSERT_FALSE(listing(*d).isEmpty()) << i;
        changes[i]();
        EXPECT_TRUE(listing(*d).isEmpty()) << i;
        EXPECT_FALSE(d->pbShowFit->isEnabled()) << i;
        EXPECT_EQ(d->curveNodeCount(), 0) << i;
        d->pbClipboardCopy->click();
        // The report now ends with the blank lines after its last table instead of a curve
        // listing.
        EXPECT_TRUE(QApplication::clipboard()->text().endsWith("\n\n")) << i;
    }
}

TEST(DlgStatistics, GridCurvesListTheirNodes)
{
    Fixture f;
    std::vector<double> x, y;
    for (int i = 0; i <= 40; ++i) {
        x.push_back(i * 0.25);
        y.push_back(2 * x.back() + 1);
    }
    RDataWindow* w = f.pointsWindow(Scope::SCATTER, 1, 2, x, y, {0, 10, 0, 25});
    auto d = f.open(w);
    for (int type : {1, 2}) {
        d->cbCurveType->setCurrentIndex(type);
        d->sbNGridPts->setValue(5);
        d->constructFit();
        const QStringList lines = listing(*d).split('\n');
        // Title, blank line, column header, five nodes, and the empty string that split yields
        // after the final line break.
        ASSERT_EQ(lines.size(), 2 + 1 + 5 + 1) << type;
        EXPECT_EQ(lines[0], d->cbCurveType->currentText());
        EXPECT_EQ(lines[2], "Temperature [degC]\tSalinity");
        ASSERT_EQ(d->curveNodeCount(), 5);
        EXPECT_EQ(d->curveX().front(), 0);
        EXPECT_EQ(d->curveX().back(), 10);
        for (int i = 0; i < 5; ++i) {
            const QStringList fields = lines[3 + i].split('\t');
            ASSERT_EQ(fields.size(), 2);
            EXPECT_EQ(fields[0], general(d->curveX()[size_t(i)]));
            EXPECT_EQ(fields[1], general(d->curveY()[size_t(i)]));
        }
        // The straight line comes back as it is, the moving average is pulled in at the ends.
        if (type == 1)
            EXPECT_NEAR(d->curveY()[2], 2 * d->curveX()[2] + 1, 1e-9);
        else
            EXPECT_GT(d->curveY().front(), 1);
    }
    d->show();
    EXPECT_TRUE(saveShot(*d, "DlgStatistics_curve.png"));

    // Without a visible point every node is listed without an estimate and there is no curve.
    RDataWindow* empty = f.pointsWindow(Scope::SCATTER, 1, 2, {50, 60}, {50, 60}, {0, 10, 0, 25});
    auto e = f.open(empty, 2);
    for (int type : {1, 2}) {
        e->cbCurveType->setCurrentIndex(type);
        e->sbNGridPts->setValue(3);
        e->constructFit();
        // Skips the title, the blank line and the header; three nodes over 0..10 stand at 0, 5 and
        // 10.
        EXPECT_EQ(listing(*e).section('\n', 3), "0\t-1e+10\n5\t-1e+10\n10\t-1e+10\n") << type;
        EXPECT_FALSE(e->pbShowFit->isEnabled()) << type;
        EXPECT_EQ(e->curveNodeCount(), 0) << type;
    }
}

TEST(DlgStatistics, ShowCurveAddsTheDefinedNodesOnce)
{
    Fixture f;
    // Points in the middle of the range only: a short averaging length leaves the end nodes empty.
    std::vector<double> x, y;
    for (int i = 0; i <= 20; ++i) {
        x.push_back(45 + 0.5 * i);
        y.push_back(x.back() / 10);
    }
    // The points cover 45 to 55 of a range of 100. With 31 nodes the spacing is 100 / 30, about
    // 3.33, so the nodes near 46.67, 50 and 53.33 lie among the points.
    RDataWindow* w = f.pointsWindow(Scope::SCATTER, 1, 2, x, y, {0, 100, 0, 10});
    auto d = f.open(w);
    d->cbCurveType->setCurrentIndex(2);
    d->sbNGridPts->setValue(31);
    d->sbXScale->setValue(2);
    d->pbCalcFit->click();
    // Undefined nodes count as well; they are left out only when the curve is drawn.
    ASSERT_EQ(d->curveNodeCount(), 31);
    EXPECT_EQ(d->curveY().front(), miss);
    EXPECT_EQ(d->curveY().back(), miss);
    std::vector<double> definedX, definedY;
    for (int i = 0; i < 31; ++i) {
        if (d->curveY()[size_t(i)] != miss) {
            definedX.push_back(d->curveX()[size_t(i)]);
            definedY.push_back(d->curveY()[size_t(i)]);
        }
    }
    ASSERT_GE(definedX.size(), 2u) << listing(*d).toStdString();
    EXPECT_TRUE(listing(*d).contains("\t-1e+10\n"));
    ASSERT_TRUE(d->pbShowFit->isEnabled());

    for (int press = 1; press <= 2; ++press) {
        d->pbShowFit->click();
        // Each press adds another path and another undo entry; it does not replace the path of the
        // press before.
        ASSERT_EQ(w->gObjList.size(), press);
        auto* path = dynamic_cast<RPath*>(w->gObjList.first());
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->x, definedX);
        EXPECT_EQ(path->y, definedY);
        EXPECT_EQ(f.v.view.undoMemos(), QVector<QString>(press, "Draw Fitted Curve").toList());
    }
}

TEST(DlgStatistics, CurvesOnMapsAreAddedInDegrees)
{
    Fixture f;
    // A map whose projected coordinates are not degrees.
    f.v.view.geoMap->setMapType(RGeographicMap::Mollweide, 0, 0);
    RDataWindow* w
        = f.v.add(Scope::SCATTER, RDataWindow::longitudeVarId, RDataWindow::latitudeVarId, QEL::missINT32, true);
    ASSERT_EQ(w->geographicMap(), f.v.view.geoMap);
    // The four points lie on latitude = 0.5 * longitude + 20, which gives the coefficients checked
    // below.
    Fixture::load(w, {-10, 0, 10, 30}, {15, 20, 25, 35}, {});
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    double px = 10, py = 25;
    f.v.view.geoMap->project(px, py);
    // Makes sure the projection really moves a point; if projected values were close to degrees,
    // the comparisons below could not tell the two apart.
    ASSERT_GT(std::fabs(px - 10) + std::fabs(py - 25), 0.1);
    auto d = f.open(w);
    d->constructFit();
    EXPECT_TRUE(listing(*d).contains("a=\t0.5 ["));
    EXPECT_TRUE(listing(*d).contains("b=\t20 ["));
    d->showFit();
    ASSERT_EQ(w->gObjList.size(), 1);
    auto* path = dynamic_cast<RPath*>(w->gObjList.first());
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->x.size(), 2u);
    // Mollweide's inverse is iterated: degrees within 1e-4, where projected values taken for degrees
    // would land degrees away.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(path->x[size_t(i)], d->curveX()[size_t(i)], 1e-4) << i;
        EXPECT_NEAR(path->y[size_t(i)], d->curveY()[size_t(i)], 1e-4) << i;
    }
    // The domain ends may come in either order, so the smaller one is taken as the position of the
    // first node.
    EXPECT_NEAR(path->x[0], std::min(x0, x1), 1e-4);
    EXPECT_NEAR(path->y[0], 0.5 * std::min(x0, x1) + 20, 1e-4);
}

TEST(DlgStatistics, ManySelectedPointsConstructUnderTheBusyIndication)
{
    Fixture f;
    // One point more than the 100000 that are still handled without a busy text, as the second
    // half of the test checks.
    const int n = 100001;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        // Scatters the x values so that they do not arrive sorted. 7919 and 100001 share no
        // factor, so each multiple of 1e-4 from 0 to 10 occurs exactly once; i = 1 gives 0.7919.
        // The largest product, 791900000, still fits into an int.
        x[size_t(i)] = (i * 7919 % n) * 1e-4;
        y[size_t(i)] = 3 * x[size_t(i)] - 2;
    }
    RDataWindow* w = f.pointsWindow(Scope::SCATTER, 1, 2, x, y, {0, 10, -2, 28});
    auto d = f.open(w);
    f.window.busy.texts.clear();
    d->cbCurveType->setCurrentIndex(2);
    d->sbNGridPts->setValue(999);
    d->constructFit();
    EXPECT_EQ(f.window.busy.texts, QStringList {"Constructing curve.  Please wait ..."});
    ASSERT_EQ(d->curveNodeCount(), 999);
    // The moving average of a straight line is the line away from the ends.
    EXPECT_NEAR(d->curveY()[499], 3 * d->curveX()[499] - 2, 1e-6);

    // Leaves out the last point by shortening the count, which brings the selection down to
    // 100000, and the same construction then shows no busy text.
    w->field.pointCount = 100000;
    f.window.busy.texts.clear();
    d->constructFit();
    EXPECT_TRUE(f.window.busy.texts.isEmpty());
}
