/*
 * Runs the axis range dialog with scripted input and checks what reaches the data windows and the
 * geographic map. A test fills a View with windows of known domains, queues a script under the
 * dialog's name and then calls exec(), during which the script reads or edits the form and a
 * button is clicked. Ranges are read back from the windows after exec() has returned. The result
 * of exec() is part of the contract: OK with nothing changed is expected to give Rejected, just as
 * cancelling does.
 */
#include "dialogs/views/DlgAxisRanges.h"

#include "DataWindowDialogFixture.h"

#include <gtest/gtest.h>

using namespace dwdialogs;

namespace {

// Runs the dialog: the script looks and types, then the button is clicked.
int runRanges(View& v, int windowId, bool synchronize, const std::function<void(QDialog&)>& script,
              const char* button = "okButton")
{
    // The script has to be queued before exec() below. It captures locals of this function by
    // reference, which holds because exec() returns before they go out of scope.
    v.window.dialogScripts["DlgAxisRanges"] << [&](QDialog& form) {
        // Callers pass {} for a run in which nothing is typed. Calling an empty std::function
        // would throw, hence the test.
        if (script)
            script(form);
        // The click comes after the script, so the dialog evaluates the fields with the typed text
        // already in them.
        EXPECT_TRUE(ScriptedWindow::clickButton(form, button));
        return false;
    };
    DlgAxisRanges dialog(nullptr, &v.view, windowId, synchronize);
    return dialog.exec();
}

void setText(QDialog& form, const char* name, const QString& text)
{
    child<QLineEdit>(form, name)->setText(text);
}

QList<double> mapDomain(const RGeographicMap* map)
{
    // domain() fills its arguments by reference. The order west, east, south, north is kept in the
    // list, so its first two numbers can be compared with an X range and the last two with a Y
    // range.
    double west, east, south, north;
    map->domain(west, east, south, north);
    return {west, east, south, north};
}

// Window 1 temperature over depth, window 2 its overlay, window 3 salinity over temperature and
// window 4 salinity over depth.
struct Windows
{
    explicit Windows(View& v)
    {
        // The order of these calls gives the windows the numbers 1 to 4 that the tests pass to
        // runRanges(). The variable arguments are X, Y and Z: 0 is depth, 1 temperature and 2
        // salinity, and QEL::missINT32 stands for no Z variable.
        first = v.add(RDataWindow::SCATTER, 1, 0, QEL::missINT32);
        overlay = v.add(RDataWindow::SCATTER, 1, 0, QEL::missINT32, false, 1);
        overlay->windowType = RDataWindow::OverlayWindow;
        third = v.add(RDataWindow::SCATTER, 2, 1, QEL::missINT32);
        fourth = v.add(RDataWindow::SCATTER, 2, 0, QEL::missINT32);
        // Temperature is X in the first window but Y in the third, so a synchronised range has to
        // follow the variable and not the axis. Depth starts as 0 to 100 in the first window and 0
        // to 50 in the fourth, which makes a transfer of the depth range visible.
        first->setUserDomain(0, 30, 0, 100);
        overlay->setUserDomain(0, 30, 0, 100);
        third->setUserDomain(34, 36, 0, 30);
        fourth->setUserDomain(34, 36, 0, 50);
    }
    RDataWindow* first;
    RDataWindow* overlay;
    RDataWindow* third;
    RDataWindow* fourth;
};

} // namespace

TEST(DlgAxisRanges, AWindowNumberThatNamesNoDataWindowEndsTheRunRejected)
{
    // The view holds two windows, so 1 and 2 are the valid numbers. The values tried are a
    // negative one, the one just below the range and the one just above it.
    for (int id : {-1, 0, 3}) {
        View v;
        v.add(RDataWindow::SCATTER, 1, 0, 2);
        v.add(RDataWindow::SCATTER, 1, 0, 2);
        // This script accepts the form, so the Rejected result expected below cannot come from the
        // script.
        v.window.dialogScripts["DlgAxisRanges"] << [](QDialog& form) {
            form.accept();
            return true;
        };
        DlgAxisRanges dialog(nullptr, &v.view, id, true);
        EXPECT_EQ(dialog.dataWindow(), nullptr) << id;
        EXPECT_EQ(dialog.exec(), QDialog::Rejected) << id;
        EXPECT_EQ(dialog.windowTitle(), "Set Axis Ranges") << id;
    }
    // Number 1 would be valid in a filled view. Here the missing view alone has to end the run.
    DlgAxisRanges noView(nullptr, nullptr, 1, true);
    EXPECT_EQ(noView.exec(), QDialog::Rejected);
}

TEST(DlgAxisRanges, FormShowsTheThreeAxes)
{
    View v;
    RDataWindow* w = v.add(RDataWindow::SCATTER, 1, 0, 2);
    // The Y domain is set reversed, from 500 to 0, yet the fields are expected to show the smaller
    // number as the minimum: 0 in leYMin and 500 in leYMax.
    w->setUserDomain(0, 30, 500, 0);
    w->colorScale.setZRange(34, 36);
    RDataWindow* flat = v.add(RDataWindow::SCATTER, 1, 0, QEL::missINT32);
    // These limits have more digits than the form shows: 12.34567 appears as 12.3457. Reading the
    // text back on OK would move the range to the rounded number.
    flat->setUserDomain(12.34567, 98.76543, 0, 100);

    EXPECT_EQ(runRanges(v, 1, true,
                        [](QDialog& form) {
                            EXPECT_EQ(form.windowTitle(), "Set Axis Ranges");
                            // The size is read after show(), when Qt has applied the layout.
                            form.show();
                            EXPECT_EQ(form.size(), QSize(314, 437));
                            // A unit follows the variable name in brackets. Salinity comes without
                            // one, so the Z label ends with the name.
                            EXPECT_EQ(child<QLabel>(form, "tlXAxis")->text(), "X Axis: Temperature [degC]");
                            EXPECT_EQ(child<QLabel>(form, "tlYAxis")->text(), "Y Axis: Depth [m]");
                            EXPECT_EQ(child<QLabel>(form, "tlZAxis")->text(), "Z Axis: Salinity");
                            const QStringList texts = {"0", "30", "0", "500", "34", "36"};
                            QStringList shown;
                            for (const char* name : {"leXMin", "leXMax", "leYMin", "leYMax", "leZMin", "leZMax"})
                                shown << child<QLineEdit>(form, name)->text();
                            EXPECT_EQ(shown, texts);
                            // The first field starts with its whole text selected, so typing
                            // replaces the old number.
                            EXPECT_EQ(child<QLineEdit>(form, "leXMin")->selectedText(), "0");
                            EXPECT_EQ(child<QPushButton>(form, "okButton")->text(), "&OK");
                            EXPECT_TRUE(child<QPushButton>(form, "okButton")->isDefault());
                        }),
              QDialog::Rejected);

    // No Z variable: empty, disabled Z fields; untouched shortened numbers are no change.
    EXPECT_EQ(runRanges(v, 2, true,
                        [](QDialog& form) {
                            EXPECT_EQ(child<QLabel>(form, "tlZAxis")->text(), "");
                            for (const char* name : {"leZMin", "leZMax"}) {
                                EXPECT_FALSE(child<QLineEdit>(form, name)->isEnabled()) << name;
                                EXPECT_EQ(child<QLineEdit>(form, name)->text(), "") << name;
                            }
                            EXPECT_EQ(child<QLineEdit>(form, "leXMin")->text(), "12.3457");
                        }),
              QDialog::Rejected);
    // OK was clicked in the run above, and the full digits must still be there.
    EXPECT_EQ(xRange(flat), QList<double>({12.34567, 98.76543}));
}

TEST(DlgAxisRanges, SynchronisationChoosesTheWindows)
{
    // Both cases type 5 and 15 as the X limits of window 1. With synchronisation the Y range of
    // window 3 follows, and window 4 goes from 0 to 50 to window 1's depth range of 0 to 100
    // although no Y field was edited. Without it both keep the ranges set in Windows.
    const struct
    {
        bool synchronize;
        QList<double> overlayX, thirdY, fourthY;
    } cases[] = {
        // Every window showing temperature, and Y re-applied to every window of depth.
        {true, {5, 15}, {5, 15}, {0, 100}},
        // Only the window and its overlay.
        {false, {5, 15}, {0, 30}, {0, 50}},
    };
    for (const auto& c : cases) {
        View v;
        Windows ws(v);
        EXPECT_EQ(runRanges(v, 1, c.synchronize,
                            [](QDialog& form) {
                                setText(form, "leXMin", "5");
                                setText(form, "leXMax", "15");
                            }),
                  QDialog::Accepted)
            << c.synchronize;
        EXPECT_EQ(xRange(ws.first), QList<double>({5, 15})) << c.synchronize;
        EXPECT_EQ(yRange(ws.first), QList<double>({0, 100})) << c.synchronize;
        EXPECT_EQ(xRange(ws.overlay), c.overlayX) << c.synchronize;
        EXPECT_EQ(yRange(ws.third), c.thirdY) << c.synchronize;
        // Salinity is on neither axis of window 1, so this range stays in both cases.
        EXPECT_EQ(xRange(ws.third), QList<double>({34, 36})) << c.synchronize;
        EXPECT_EQ(yRange(ws.fourth), c.fourthY) << c.synchronize;
    }
}

TEST(DlgAxisRanges, ANewXMaximumAloneReappliesTheYRange)
{
    View v;
    Windows ws(v);
    // One bound is typed and the other is taken as it was: 0 from before and 20 from the field
    // give 0 to 20.
    EXPECT_EQ(runRanges(v, 1, true, [](QDialog& form) { setText(form, "leXMax", "20"); }), QDialog::Accepted);
    EXPECT_EQ(xRange(ws.first), QList<double>({0, 20}));
    // Window 4 started with 0 to 50, so 100 shows that the unedited depth range of window 1 was
    // passed on as well.
    EXPECT_EQ(yRange(ws.fourth), QList<double>({0, 100}));
    EXPECT_EQ(yRange(ws.third), QList<double>({0, 20}));
}

TEST(DlgAxisRanges, FieldsThatAreNoNumberKeepTheirBound)
{
    View v;
    Windows ws(v);
    EXPECT_EQ(runRanges(v, 3, false,
                        [](QDialog& form) {
                            // Neither an empty text nor a letter gives a number, so X stays 34 to
                            // 36. The valid Y maximum typed in the same run is still applied, so
                            // one bad field does not hold back the others.
                            setText(form, "leXMin", "");
                            setText(form, "leXMax", "x");
                            setText(form, "leYMax", "20");
                        }),
              QDialog::Accepted);
    EXPECT_EQ(xRange(ws.third), QList<double>({34, 36}));
    EXPECT_EQ(yRange(ws.third), QList<double>({0, 20}));
    // Untouched, and cancelled.
    EXPECT_EQ(runRanges(v, 3, false, {}), QDialog::Rejected);
    // The typed 25 must be dropped on cancel, which leaves the maximum of 20 from the first run.
    EXPECT_EQ(runRanges(
                  v, 3, false, [](QDialog& form) { setText(form, "leYMax", "25"); }, "cancelButton"),
              QDialog::Rejected);
    EXPECT_EQ(yRange(ws.third), QList<double>({0, 20}));
}

TEST(DlgAxisRanges, ZRangesGoWithoutAdaptingTheWindow)
{
    View v;
    RDataWindow* w = v.add(RDataWindow::SCATTER, 1, 0, 2);
    w->setUserDomain(0, 30, 500, 0);
    w->colorScale.setZRange(34, 36);
    // Gridding is switched on so that the check at the end can tell whether applying a Z range
    // resets the plot mode.
    w->setPlotMode(RDataWindow::QuickGriddingMode);
    // This window has salinity on X, where window 1 has it as Z. With synchronisation its X range
    // therefore goes from 30 to 40 to 34.5 to 35.5.
    RDataWindow* other = v.add(RDataWindow::SCATTER, 2, 0, QEL::missINT32);
    other->setUserDomain(30, 40, 0, 10);
    EXPECT_EQ(runRanges(v, 1, true,
                        [](QDialog& form) {
                            setText(form, "leZMin", "34.5");
                            setText(form, "leZMax", "35.5");
                        }),
              QDialog::Accepted);
    EXPECT_EQ(zRange(w), QList<double>({34.5, 35.5}));
    EXPECT_EQ(xRange(other), QList<double>({34.5, 35.5}));
    // X and Y stayed as they were, and so did the gridding.
    EXPECT_EQ(xRange(w), QList<double>({0, 30}));
    EXPECT_EQ(w->plotMode, RDataWindow::QuickGriddingMode);
}

// On a map the X and Y ranges are the map's domain; gridded map windows rescale their lengths by
// the ratio of the degree extents.
TEST(DlgAxisRanges, MapWindowsSetTheMapDomain)
{
    // The longitudes span 60 degrees at first and the scale length is 2.0. Limits of 170 and 200
    // span 30 degrees, so the length becomes 2.0 * 60 / 30 = 4. Limits of 170 and -170 are sorted
    // to -170 and 170, a span of 340 degrees and not the 20 across the date line, which gives
    // about 0.353.
    const struct
    {
        QString west, east;
        QList<double> domain;
        double xScaleLength;
    } cases[] = {
        {"170", "200", {170, 200, 10, 50}, 4},
        // Reversed limits: the extent counts, whatever the order.
        {"170", "-170", {-170, 170, 10, 50}, 2.0 * 60 / 340},
    };
    for (const auto& c : cases) {
        View v;
        const int lon = RDataWindow::longitudeVarId;
        const int lat = RDataWindow::latitudeVarId;
        RDataWindow* gridded = v.add(RDataWindow::SCATTER, lon, lat, 2, true);
        gridded->setPlotMode(RDataWindow::QuickGriddingMode);
        gridded->setGriddingProperties(true, false, false, 2.0, 2.0);
        // The checks that follow make sense only for a window drawn on the map, so the test stops
        // here if the projection is a different one.
        ASSERT_EQ(gridded->projector->projectionType(RProjector::X), RProjector::GeographicMap);
        EXPECT_EQ(runRanges(v, 1, true,
                            [&](QDialog& form) {
                                EXPECT_EQ(child<QLineEdit>(form, "leXMin")->text(), "-20");
                                EXPECT_EQ(child<QLineEdit>(form, "leYMax")->text(), "50");
                                setText(form, "leXMin", c.west);
                                setText(form, "leXMax", c.east);
                            }),
                  QDialog::Accepted)
            << c.east.toStdString();
        EXPECT_EQ(mapDomain(v.view.geoMap), c.domain) << c.east.toStdString();
        // mid(0, 2) takes west and east, which the window has to show as its own X range.
        EXPECT_EQ(xRange(gridded), c.domain.mid(0, 2)) << c.east.toStdString();
        bool shaded, autoScale, isopycnic;
        double xLength, yLength;
        gridded->griddingProperties(shaded, autoScale, isopycnic, xLength, yLength);
        // Scale lengths keep two decimals.
        EXPECT_NEAR(xLength, c.xScaleLength, 0.005) << c.east.toStdString();
        // The latitude fields were not edited, so the ratio for Y is 1 and its length stays at
        // 2.0.
        EXPECT_DOUBLE_EQ(yLength, 2.0) << c.east.toStdString();
        // A changed map domain has to leave the window marked for loading its data again.
        EXPECT_TRUE(gridded->isToDo(RDataWindow::LoadData));
        // The same domain again is no change.
        EXPECT_EQ(runRanges(v, 1, true, {}), QDialog::Rejected);
    }
}
