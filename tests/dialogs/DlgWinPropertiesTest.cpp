/*
 * Tests the dialog that edits one data window's settings and can pass them on to the others. A
 * Fixture builds a view with four windows; open puts the dialog on one of them, the test moves
 * controls by object name, and OK or Cancel ends it. Until then the edits live in the dialog's
 * working copy, so many tests check the copy first and the real windows after OK. The apply-to-all
 * boxes widen the reach of OK page by page. Dialogs opened from inside this one are answered by
 * scripts, which must be queued before the click that opens them.
 */
#include "dialogs/views/DlgWinProperties.h"

#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestFiles.h"
#include "datawindows/DataWindowFixture.h"
#include "datawindows/FakeDivaManager.h"
#include "dialogs/views/RColorScaleWidget.h"
#include "gobjects/RContour.h"
#include "gobjects/RSymbol.h"
#include "util/NumericRanges.h"
#include "util/RConfig.h"
#include "views/MapViewSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Scope = RDataWindow::WindowScope;
using PlotMode = RDataWindow::WindowPlotMode;

// The main window of the tests: a fake DIVA manager, the canvas's axis synchronisation, two
// status-bar fields and the Z-variable action recorded.
class PropsWindow : public ScriptedWindow
{
public:
    PropsWindow() : diva(std::make_unique<FakeDivaManager>(this)) { }
    RDivaManager* divaManager() override { return diva.get(); }
    bool canvasSynchronizesRanges() override { return synchronize; }
    // Hands out the addresses of member labels, so a test can read what the dialog wrote there,
    // even after the dialog has gone.
    QList<QLabel*> statusLabels() override { return {&statusText, &statusPosition}; }
    void enableActionScopeChanged(int id) override { scopeActions << id; }

    std::unique_ptr<FakeDivaManager> diva;
    // Tests switch this off to see that a changed axis range then stays in the edited window.
    bool synchronize = true;
    QLabel statusText;
    QLabel statusPosition;
    // Collects the ids in call order, so a test can check both that the call came and that it came
    // once.
    QList<int> scopeActions;
};

// 177 colours, position i of red i, green 255 - i, blue 2 i mod 256.
void writePalette(const QString& path, int blue = -1)
{
    // Each row holds the position and three fractions of 255. Position 5 gives 5, 250 and 10, and
    // position 130 has blue 260 mod 256 = 4. A blue of 0 or more replaces the ramp by a constant,
    // so two palettes can differ in blue alone.
    QByteArray text;
    for (int i = 0; i < 177; ++i)
        text += QByteArray::number(i) + ' ' + QByteArray::number(i / 255.0) + ' '
            + QByteArray::number((255 - i) / 255.0) + ' '
            + QByteArray::number((blue >= 0 ? blue : (2 * i) % 256) / 255.0) + '\n';
    // The palette directory need not exist yet; mkpath also succeeds when it does.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, text);
}

// The colour of a palette file at a position, as a colour scale reads it.
QColor paletteColor(RMainWindowServices& window, const QString& name, int position)
{
    // Reads the file into a scale of its own, so the expected colour does not depend on the dialog
    // or on a window.
    RColorScale scale;
    scale.loadPalette(window.palettePathFromName(name));
    return scale.colors[position];
}

// The view of the tests: the profiles of the data-window fixture on the test map, with four
// windows.
// W1: SCATTER, salinity (X) against temperature (Y) coloured by depth, weighted-average gridding,
//     data loaded;
// W2: STATION, temperature (X) against depth (Y, reversed);
// W3: SURFACE, day of year against latitude coloured by time (isosurface keys 2, 1 and 3; the set
//     also holds temperature and salinity at 50 m, keys 4 and 5);
// W4: SCATTER, longitude against latitude on the view's geographic map, coloured by depth.
struct Fixture
{
    // The view is built on the window and the collection, so both must exist first. The palettes
    // are written before any window is made, because W1 loads "qel" further down and the dialog
    // looks for palettes by name.
    explicit Fixture(bool withPalettes = true) : data(dwfixture::profiles()), view(&window, &data.collection)
    {
        if (withPalettes) {
            writePalette(window.palettePathFromName("qel"));
            writePalette(window.palettePathFromName("other"), 7);
        }
        installTestMap(view, data.collection);
        // Five station numbers, 0 to 4, are entered by hand as the map's valid stations, before W1
        // prepares its data.
        for (int id = 0; id < 5; ++id)
            view.mapWin->validStations.append(id);
        for (int var : {1, 2})
            view.isoVarSet->appendVar(new RIsoVariable(view.isoVarSet, var, 0, 50), QEL::missINT32);
        // The last six arguments are pairs of variable and reversed flag for X, Y and Z. Here 2, 1
        // and 0 stand for salinity, temperature and depth, none reversed.
        w1 = view.appendDataWindow(nullptr, RDataWindow::SCATTER, 8, 2, 6, 2, 2, false, 1, false, 0, false);
        w1->setPlotMode(RDataWindow::WeightedAverageMode);
        if (withPalettes)
            w1->colorScale.loadPalette(window.palettePathFromName("qel"));
        RDataWindow *auxY = nullptr, *auxZ = nullptr;
        // Only W1 is prepared, so it alone has statistics. The tests of histograms, automatic
        // contours and automatic colour mapping depend on this difference from the other windows.
        w1->prepare(&auxY, &auxZ);
        // A missing variable number as Z means that the window has no Z variable; the dialog then
        // shows "(none)".
        w2 = view.appendDataWindow(nullptr, RDataWindow::STATION, 8, 11, 6, 2, 1, false, 0, true, QEL::missINT32,
                                   false);
        w3 = view.appendDataWindow(nullptr, RDataWindow::SURFACE, 8, 2, 6, 10, 2, false, 1, false, 3, false);
        w4 = view.appendDataWindow(view.geoMap, RDataWindow::SCATTER, 8, 11, 6, 10, RDataWindow::longitudeVarId, false,
                                   RDataWindow::latitudeVarId, false, 0, false);
        // These windows are marked finished without loading anything. A step found open later must
        // therefore come from the dialog.
        for (RDataWindow* w : {w2, w3, w4})
            w->setDone(RDataWindow::EndOfSteps);
    }

    QList<RDataWindow*> all() const { return {w1, w2, w3, w4}; }
    // Counts from 0 as the dialog's constructor expects, whereas titles and
    // RView::setWinProperties count from 1. The cast only satisfies indexOf, which wants the
    // list's own pointer type.
    int position(const RDataWindow* w) const { return view.dataWins.indexOf(const_cast<RDataWindow*>(w)); }
    // Builds the dialog directly, past the view, so no undo step is recorded. The page is written
    // when the dialog is destroyed, so the variable behind it has to outlive the dialog.
    std::unique_ptr<DlgWinProperties> open(RDataWindow* w, int* page = nullptr)
    {
        return std::make_unique<DlgWinProperties>(&window, &data.collection, &view.dataWins, position(w), page);
    }

    // The order of these members matters: the view uses the window and the collection, and members
    // are destroyed from last to first, so the view goes before both.
    PropsWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    dwfixture::Collection data;
    RView view;
    RDataWindow* w1 = nullptr;
    RDataWindow* w2 = nullptr;
    RDataWindow* w3 = nullptr;
    RDataWindow* w4 = nullptr;
};

template<typename W> W* ctl(QDialog& dialog, const char* name)
{
    // The search covers all descendants and accepts subclasses, so asking for a QWidget finds a
    // control of any kind.
    W* widget = dialog.findChild<W*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QComboBox* combo(QDialog& d, const char* name)
{
    return ctl<QComboBox>(d, name);
}

QCheckBox* check(QDialog& d, const char* name)
{
    return ctl<QCheckBox>(d, name);
}

QLineEdit* edit(QDialog& d, const char* name)
{
    return ctl<QLineEdit>(d, name);
}

QSpinBox* spin(QDialog& d, const char* name)
{
    return ctl<QSpinBox>(d, name);
}

bool enabled(QDialog& d, const char* name)
{
    // Qt reports a widget as disabled when one of its parents is, so the answer includes the state
    // of the group box and the page around it. A control that cannot be found counts as disabled,
    // besides the failure recorded by ctl.
    QWidget* w = ctl<QWidget>(d, name);
    return w && w->isEnabled();
}

// A user's choice: the item becomes current and the combo reports it activated.
void choose(QComboBox* box, int row)
{
    // Setting the row from code does not emit activated, and signals a changed index only when the
    // row differs. Emitting activated by hand therefore also covers a user who picks the row
    // already shown.
    box->setCurrentIndex(row);
    emit box->activated(row);
}

void chooseText(QComboBox* box, const QString& text)
{
    const int row = box->findText(text);
    // A missing text ends this helper before anything is chosen; the calling test goes on.
    ASSERT_GE(row, 0) << text.toStdString();
    choose(box, row);
}

int ok(QDialog& d)
{
    // The result is Accepted only when the dialog took the edits. OK without a change usually ends
    // in Rejected, so callers test the value instead of assuming it.
    EXPECT_TRUE(ScriptedWindow::clickButton(d, "buttonOk"));
    return d.result();
}

QString n(double v)
{
    // Seventeen significant digits tell any two different doubles apart, so a value rounded by a
    // control shows up as a changed text.
    return QString::number(v, 'g', 17);
}

// Every getter of a window, as text.
QStringList snapshot(RDataWindow* w)
{
    // One line per group of settings, so that a failed comparison prints the group that moved. A
    // new window setting must be added here, or the tests that compare snapshots will not notice
    // when it changes.
    QStringList s;
    s << QStringLiteral("scope %1 mode %2 type %3").arg(w->scope).arg(w->plotMode).arg(w->windowType);
    for (RProjector::AxisID axis : {RProjector::X, RProjector::Y, RProjector::Z}) {
        const RVarIdentifier id = w->axisVarIdentifier(axis);
        double lo, hi, tic, longTic;
        int alignment;
        w->getRange(axis, lo, hi);
        w->axisPropertiesEx(axis, alignment, tic, longTic);
        s << QStringLiteral("axis %1: %2/%3 rev %4 range %5 %6 ex %7 %8 %9")
                 .arg(axis)
                 .arg(id.id)
                 .arg(id.kind)
                 .arg(w->isReversed(axis))
                 .arg(n(lo), n(hi))
                 .arg(alignment)
                 .arg(n(tic), n(longTic));
    }
    int background;
    RDataWindow::HighLightStyle highlight;
    w->generalProperties(background, highlight);
    bool labels, grid;
    int axisColor;
    w->axisProperties(labels, grid, axisColor);
    s << QStringLiteral("general %1 %2 axes %3 %4 %5")
             .arg(background)
             .arg(highlight)
             .arg(labels)
             .arg(grid)
             .arg(axisColor);
    int ax, ay, ac;
    double as;
    LineWidth alw;
    LineStyle als;
    w->arrowProperties(ax, ay, as, ac, alw, als);
    s << QStringLiteral("arrows %1 %2 %3 %4 %5 %6").arg(ax).arg(ay).arg(n(as)).arg(ac).arg(alw).arg(als);
    bool idraw;
    double iref;
    int icolor;
    LineWidth ilw;
    LineStyle ils;
    w->isopycnalProperties(idraw, iref, icolor, ilw, ils);
    s << QStringLiteral("isopycnals %1 %2 %3 %4 %5").arg(idraw).arg(n(iref)).arg(icolor).arg(ilw).arg(ils);
    int lc;
    LineWidth lw;
    LineStyle ls;
    w->lineProperties(lc, lw, ls);
    SymbolType st;
    int sc;
    double ss, sss;
    w->symbolProperties(st, sc, ss, sss);
    s << QStringLiteral("line %1 %2 %3 symbol %4 %5 %6 %7").arg(lc).arg(lw).arg(ls).arg(st).arg(sc).arg(n(ss), n(sss));
    bool md;
    int mc;
    double ms;
    w->dataMarkProperties(md, mc, ms);
    s << QStringLiteral("marks %1 %2 %3").arg(md).arg(mc).arg(n(ms));
    bool shaded, autoScales, isopycnic;
    double xl, yl;
    w->griddingProperties(shaded, autoScales, isopycnic, xl, yl);
    s << QStringLiteral("gridding %1 %2 %3 %4 %5").arg(shaded).arg(autoScales).arg(isopycnic).arg(n(xl), n(yl));
    double snr, depth;
    int nonNeg, polygon;
    QString file;
    w->divaProperties(snr, nonNeg, file, depth, polygon);
    s << QStringLiteral("diva %1 %2 '%3' %4 %5").arg(n(snr)).arg(nonNeg).arg(file, n(depth)).arg(polygon);
    bool hide, outliers;
    double limit, p1, p2, p3;
    w->hideBadProperties(hide, limit);
    w->outlierFilterProperties(outliers, p1, p2, p3);
    s << QStringLiteral("hide %1 %2 outliers %3 %4 %5 %6")
             .arg(hide)
             .arg(n(limit))
             .arg(outliers)
             .arg(n(p1), n(p2), n(p3));
    s << QStringLiteral("font %1 %2").arg(n(w->fontSize()), n(w->fontSizeFactor));
    const RColorScale& c = w->colorScale;
    // The colour at position 5 is sampled along with the palette's name, so a palette read again
    // over a changed colour can be noticed there.
    s << QStringLiteral("scale '%1' %2 %3 %4 %5 %6 %7")
             .arg(c.paletteName, n(c.nlLow), n(c.nlHigh))
             .arg(c.autoAdjusting)
             .arg(n(c.zMin), n(c.zMax))
             .arg(c.colors[5].name());
    // Records the levels but not their line styles; a test that cares about styles has to compare
    // the specs itself.
    QStringList contours;
    for (const RContourSpec& spec : w->contourSpecs)
        contours << n(spec.level);
    s << QStringLiteral("contours %1 %2 [%3]").arg(w->drawContours).arg(w->autoContours).arg(contours.join(' '));
    double l, o, L, O;
    w->geometry(l, o, L, O);
    s << QStringLiteral("geometry %1 %2 %3 %4").arg(n(l), n(o), n(L), n(O));
    w->geometryBB(l, o, L, O);
    s << QStringLiteral("bb %1 %2 %3 %4").arg(n(l), n(o), n(L), n(O));
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    // Without a projector the types are given as -1, which keeps the line complete for windows
    // that have none.
    s << QStringLiteral("domain %1 %2 %3 %4 map %5 types %6 %7")
             .arg(n(x0), n(x1), n(y0), n(y1))
             .arg(w->geographicMap() != nullptr)
             .arg(w->projector ? w->projector->projectionType(RProjector::X) : -1)
             .arg(w->projector ? w->projector->projectionType(RProjector::Y) : -1);
    s << QStringLiteral("objects %1").arg(w->gObjList.size());
    return s;
}

QList<QStringList> snapshots(const Fixture& f)
{
    // Keeps the order W1 to W4, so entry i belongs to window i + 1.
    QList<QStringList> list;
    for (RDataWindow* w : f.all())
        list << snapshot(w);
    return list;
}

} // namespace

TEST(DlgWinProperties, OpensOnThePageAndHandsTheShownPageBack)
{
    // The inner blocks decide when each dialog is destroyed, which is the moment the page number
    // is handed back.
    Fixture f;
    {
        auto d = f.open(f.w2);
        EXPECT_EQ(d->windowTitle(), "Properties Window 2");
        auto* tabs = ctl<QTabWidget>(*d, "tabWidget");
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        EXPECT_EQ(
            texts,
            QStringList({"&General", "&Data", "Display &Style", "&Contours", "Color &Mapping", "DI&VA Settings"}));
        // Object names fix the order of the pages independently of the tab texts; page numbers
        // kept from earlier refer to this order.
        EXPECT_EQ(tabs->widget(0)->objectName(), "propGeneral");
        EXPECT_EQ(tabs->widget(5)->objectName(), "propDivaSettings");
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_TRUE(ctl<QPushButton>(*d, "buttonOk")->isDefault());
        EXPECT_TRUE(d->isSizeGripEnabled());
    }
    int page = 4;
    {
        auto d = f.open(f.w1, &page);
        EXPECT_EQ(d->windowTitle(), "Properties Window 1");
        auto* tabs = ctl<QTabWidget>(*d, "tabWidget");
        EXPECT_EQ(tabs->currentIndex(), 4);
        tabs->setCurrentIndex(2);
        EXPECT_TRUE(ScriptedWindow::clickButton(*d, "buttonCancel"));
        EXPECT_EQ(d->result(), QDialog::Rejected);
        // Still the opening page: pressing Cancel has not written it yet. After the block it is 2,
        // so the shown page is kept even when the edits are dropped.
        EXPECT_EQ(page, 4);
    }
    EXPECT_EQ(page, 2);
    // A page that names no tab opens the first.
    page = 9;
    // The temporary dialog is destroyed at once, which writes the page it really opened on.
    f.open(f.w1, &page).reset();
    EXPECT_EQ(page, 0);
}

// The page kept in the collection settings: RViewTest, WindowPropertiesRecordTheirStepAndPage.
TEST(DlgWinProperties, ViewRecordsTheStepOfAnAcceptedDialogOnly)
{
    for (const bool accept : {false, true}) {
        Fixture f;
        f.window.dialogScripts["DlgWinProperties"] << [accept](QDialog& d) {
            if (accept)
                edit(d, "leFontSize")->setText("12");
            EXPECT_TRUE(ScriptedWindow::clickButton(d, accept ? "buttonOk" : "buttonCancel"));
            return false;
        };
        // The view numbers windows from 1 and returns whether the dialog was accepted. The script
        // changes the font size before OK because an unchanged form would be rejected and leave no
        // undo step.
        EXPECT_EQ(f.view.setWinProperties(1), accept);
        EXPECT_EQ(f.view.undoMemos(), accept ? QStringList({"Edit Window 1 Properties"}) : QStringList());
        EXPECT_EQ(f.window.scopeActions, accept ? QList<int>({1}) : QList<int>());
    }
}

TEST(DlgWinProperties, CancelAndOkWithoutEditsChangeNothing)
{
    // Every window is tried with both buttons on a fresh fixture. The prepared values lie between
    // the steps of their controls, so writing a control back without an edit would round the
    // window's value and show in the snapshot.
    for (const int id : {1, 2, 3, 4}) {
        for (const char* button : {"buttonCancel", "buttonOk"}) {
            Fixture f;
            // Values finer than their controls show.
            f.w1->setFontSizeFactor(1.234);
            // The size control counts tenths, so 0.75 lies between its steps 7 and 8. Storing what
            // it shows would give 0.7 or 0.8.
            f.w1->setSymbolProperties(stDot, 0, 0.75, 0.3);
            f.w1->setHideBadProperties(true, 3.14159);
            // The scale lengths are shown in tenths too: 2.345 falls between 23 and 24.
            f.w1->setGriddingProperties(true, false, false, 2.345, 3.456);
            f.w1->setDataMarkProperties(true, 17, 0.234);
            f.w1->setFontSize(10.1234567);
            f.w2->setDivaProperties(12.345, 0, "", 1234.56789, 1);
            // An interval that no pair of slider positions gives.
            f.w1->colorScale.setNonLinearity(-0.123456, 0.0789);
            // Taken after the values are prepared and before the dialog opens, so any difference
            // comes from the dialog.
            const QList<QStringList> before = snapshots(f);
            f.window.dialogScripts["DlgWinProperties"] << [button](QDialog& d) {
                EXPECT_TRUE(ScriptedWindow::clickButton(d, button));
                return false;
            };
            const bool accepted = f.view.setWinProperties(id);
            // A map window is the exception: OK on W4 is accepted and records a step even without
            // an edit, yet its settings must still be the same.
            const bool map = id == 4 && QLatin1String(button) == "buttonOk";
            EXPECT_EQ(accepted, map) << id << button;
            EXPECT_EQ(f.view.undoMemos(), map ? QStringList({"Edit Window 4 Properties"}) : QStringList())
                << id << button;
            const QList<QStringList> after = snapshots(f);
            // All four windows are compared, since a dialog on one must not touch the others
            // either.
            for (int i = 0; i < before.size(); ++i)
                EXPECT_EQ(after.at(i), before.at(i)) << "window " << i + 1 << " edited " << id << " " << button;
            EXPECT_EQ(f.w1->fontSizeFactor, 1.234);
        }
    }
}

TEST(DlgWinProperties, ApplyToAllGivesTheExactValuesOfUntouchedControls)
{
    Fixture f;
    f.w1->setFontSizeFactor(1.234);
    f.w1->setSymbolProperties(stDot, 0, 0.75, 0.3);
    auto d = f.open(f.w1);
    edit(*d, "leFontSize")->setText("12");
    // These boxes send the two pages to every window, including settings that were never touched.
    // Those have to travel with W1's exact values, not with the rounded ones on the form.
    check(*d, "cbA2A_General")->setChecked(true);
    check(*d, "cbA2A_DispStyle")->setChecked(true);
    EXPECT_EQ(ok(*d), QDialog::Accepted);
    for (RDataWindow* w : f.all()) {
        EXPECT_EQ(w->fontSize(), 12);
        // The font factor is shown in percent, so 1.234 appears as a whole number; a copy made
        // from the control would lose the last digit.
        EXPECT_EQ(w->fontSizeFactor, 1.234);
        SymbolType st;
        int color;
        double size, small;
        w->symbolProperties(st, color, size, small);
        EXPECT_EQ(size, 0.75);
    }
    // A control the user moved writes its own value.
    Fixture g;
    g.w1->setFontSizeFactor(1.234);
    auto e = g.open(g.w1);
    // 150 percent becomes 1.5. Once moved, the control's value replaces the exact one.
    spin(*e, "sbFontSizeFac")->setValue(150);
    EXPECT_EQ(ok(*e), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(g.w1->fontSizeFactor, 1.5);
}

TEST(DlgWinProperties, AcceptReachesTheWindowsOfEachPage)
{
    {
        Fixture f;
        auto d = f.open(f.w1);
        edit(*d, "leFontSize")->setText("12");
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        EXPECT_EQ(f.w1->fontSize(), 12);
        // -1 stands for the automatic font size, which the other windows had from the start.
        for (RDataWindow* w : {f.w2, f.w3, f.w4})
            EXPECT_EQ(w->fontSize(), -1);
    }
    {
        Fixture f;
        auto d = f.open(f.w1);
        edit(*d, "leFontSize")->setText("12");
        check(*d, "cbA2A_General")->setChecked(true);
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        for (RDataWindow* w : f.all())
            EXPECT_EQ(w->fontSize(), 12);
    }
    // A scope change with the General page's box: every window loads its data again.
    {
        Fixture f;
        // The fixture leaves W1 out when it marks windows as finished. Doing it here makes sure
        // that a load step found afterwards was requested by the dialog.
        f.w1->setDone(RDataWindow::EndOfSteps);
        auto d = f.open(f.w2);
        combo(*d, "cbScope")->setCurrentIndex(RDataWindow::SCATTER);
        check(*d, "cbA2A_General")->setChecked(true);
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        for (RDataWindow* w : f.all())
            EXPECT_TRUE(w->isToDo(RDataWindow::LoadData));
        // The new scope is checked only on the edited window; for the others the test asks just
        // for the reload.
        EXPECT_EQ(f.w2->scope, RDataWindow::SCATTER);
    }
    {
        Fixture f;
        f.w2->setDone(RDataWindow::EndOfSteps);
        auto d = f.open(f.w2);
        combo(*d, "cbScope")->setCurrentIndex(RDataWindow::SCATTER);
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        // Without the apply-to-all box a new scope must not make another window load again.
        EXPECT_FALSE(f.w3->isToDo(RDataWindow::LoadData));
    }
}

// Graphics objects are placed in X and Y coordinates, so a new variable on either axis drops them,
// while a new Z variable leaves them. Each row differs from the opening one: X goes from 2 to 0, Y
// from 1 to 2, and Z from row 1 to row 2.
TEST(DlgWinProperties, NewXOrYVariableDeletesTheGraphicsObjects)
{
    const struct
    {
        const char* box;
        int row;
        bool deleted;
    } cases[] = {{"cbXVar", 0, true}, {"cbYVar", 2, true}, {"cbZVar", 2, false}};
    for (const auto& c : cases) {
        Fixture f;
        // One symbol is enough, since the test only counts what is left in the list.
        f.w1->gObjList << new RSymbol(f.w1, 1, 1, stSquare, 1, -1, 0, lwThin, lsSolid, true, false, false);
        auto d = f.open(f.w1);
        combo(*d, c.box)->setCurrentIndex(c.row);
        EXPECT_EQ(ok(*d), QDialog::Accepted) << c.box;
        EXPECT_EQ(f.w1->gObjList.size(), c.deleted ? 0 : 1) << c.box;
    }
}

// W2 shows temperature on X and W1 shows it on Y. The range is matched by variable, not by axis,
// so with synchronisation on, W1's Y range has to follow the X range edited in W2.
TEST(DlgWinProperties, ChangedRangeReachesTheWindowsOfTheVariableWhenSynchronised)
{
    for (const bool synchronize : {true, false}) {
        Fixture f;
        f.window.synchronize = synchronize;
        double lo, hi;
        // Kept as the expected range of W1 for the run without synchronisation.
        f.w1->getRange(RProjector::Y, lo, hi);
        f.window.dialogScripts["DlgAxisProperties"] << [](QDialog& form) {
            edit(form, "leMin")->setText("5");
            edit(form, "leMax")->setText("25");
            EXPECT_TRUE(ScriptedWindow::clickButton(form, "okButton"));
            return false;
        };
        auto d = f.open(f.w2);
        ctl<QPushButton>(*d, "pbXProps")->click();
        // The accepted axis dialog counts as a single change, although both ends of the range are
        // new.
        EXPECT_EQ(d->changeCount(), 1);
        EXPECT_TRUE(d->axisSettingsAccepted());
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        double x0, x1;
        f.w2->getRange(RProjector::X, x0, x1);
        EXPECT_EQ(x0, 5);
        EXPECT_EQ(x1, 25);
        // W1 shows temperature on Y.
        double y0, y1;
        f.w1->getRange(RProjector::Y, y0, y1);
        EXPECT_EQ(y0, synchronize ? 5 : lo) << synchronize;
        EXPECT_EQ(y1, synchronize ? 25 : hi) << synchronize;
    }
}

// Only the X range is edited. With OK it must reach both the map window of the view and W4, which
// share the geographic map; with Cancel the domain read before must still hold.
TEST(DlgWinProperties, MapWindowWithNewAxisSettingsMovesTheMapDomain)
{
    for (const char* button : {"buttonOk", "buttonCancel"}) {
        Fixture f;
        double before[4];
        f.view.geoMap->domain(before[0], before[1], before[2], before[3]);
        f.window.dialogScripts["DlgAxisProperties"] << [](QDialog& form) {
            edit(form, "leMin")->setText("-10");
            edit(form, "leMax")->setText("30");
            EXPECT_TRUE(ScriptedWindow::clickButton(form, "okButton"));
            return false;
        };
        {
            // The block destroys the dialog before the domain is read, so the check also covers
            // anything undone or written on closing.
            auto d = f.open(f.w4);
            ctl<QPushButton>(*d, "pbXProps")->click();
            EXPECT_TRUE(ScriptedWindow::clickButton(*d, button));
        }
        double x0, x1, y0, y1;
        f.view.mapWin->userDomain(x0, x1, y0, y1);
        if (QLatin1String(button) == "buttonOk") {
            EXPECT_DOUBLE_EQ(x0, -10);
            EXPECT_DOUBLE_EQ(x1, 30);
            double w0, w1, w2, w3;
            f.w4->userDomain(w0, w1, w2, w3);
            EXPECT_DOUBLE_EQ(w0, -10);
            EXPECT_DOUBLE_EQ(w1, 30);
        } else {
            // Cancel leaves the map where it was.
            EXPECT_DOUBLE_EQ(x0, before[0]);
            EXPECT_DOUBLE_EQ(x1, before[1]);
        }
    }
}

// Walks one dialog through a chain of scopes, so every step starts from what the previous one
// left. Going between scopes that use data variables keeps the lists, entering or leaving SURFACE
// replaces them, and returning to the opening scope restores the window's own choice.
TEST(DlgWinProperties, ScopeChangesChooseTheVariables)
{
    Fixture f;
    auto d = f.open(f.w1);
    QComboBox* scope = combo(*d, "cbScope");
    QComboBox* x = combo(*d, "cbXVar");
    QComboBox* y = combo(*d, "cbYVar");
    QComboBox* z = combo(*d, "cbZVar");
    const auto items = [](QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    // Six numbers describe the axes: the rows of X, Y and Z, followed by their reversed flags as 0
    // or 1.
    const auto rows = [&] {
        return QList<int> {x->currentIndex(),
                           y->currentIndex(),
                           z->currentIndex(),
                           int(check(*d, "reverseXRange")->isChecked()),
                           int(check(*d, "reverseYRange")->isChecked()),
                           int(check(*d, "reverseZRange")->isChecked())};
    };
    EXPECT_EQ(items(scope), DlgWinProperties::scopeDescriptions());
    EXPECT_EQ(items(x), f.data.collection.dataVarLabels(true, true, false, true));
    EXPECT_EQ(items(z).first(), "(none)");
    const QStringList dataLabels = items(x);
    // X and Y rows equal the variable numbers 2 and 1. The Z list begins with "(none)", so
    // variable 0 is in row 1.
    EXPECT_EQ(rows(), QList<int>({2, 1, 1, 0, 0, 0}));
    // Set only in the form. The flag survives the change to SECTION but is lost on returning to
    // SCATTER, where the window's own flags are restored.
    check(*d, "reverseYRange")->setChecked(true);

    // SCATTER to SECTION and back keeps the lists and the opening variables.
    scope->setCurrentIndex(RDataWindow::SECTION);
    EXPECT_EQ(items(x), dataLabels);
    EXPECT_EQ(rows(), QList<int>({2, 1, 1, 0, 1, 0}));
    EXPECT_EQ(d->workingCopy()->scope, RDataWindow::SECTION);
    scope->setCurrentIndex(RDataWindow::SCATTER);
    EXPECT_EQ(items(x), dataLabels);
    EXPECT_EQ(rows(), QList<int>({2, 1, 1, 0, 0, 0}));

    // Entering SURFACE: longitude, latitude and the first user isosurface variable.
    scope->setCurrentIndex(RDataWindow::SURFACE);
    EXPECT_EQ(items(x), f.view.isoVarSet->varLabels(false));
    EXPECT_EQ(f.view.isoVarSet->size(), 6);
    // The set has six entries, so the minimum is 5. Behind "(none)" that row holds key 4, the
    // temperature at 50 m, as the identifier check below confirms.
    EXPECT_EQ(rows(), QList<int>({0, 1, std::min(4 + 1, f.view.isoVarSet->size()), 0, 0, 0}));
    EXPECT_EQ(d->workingCopy()->axisVarIdentifier(RProjector::X), RVarIdentifier(0, RVarIdentifier::IsoVar));
    EXPECT_EQ(d->workingCopy()->axisVarIdentifier(RProjector::Z), RVarIdentifier(4, RVarIdentifier::IsoVar));
    // Leaving it: X item 1, Y item 0 reversed, Z item 3.
    scope->setCurrentIndex(RDataWindow::SECTION);
    EXPECT_EQ(items(x), dataLabels);
    // Z row 3 is variable 2 because of the "(none)" entry. Y is the depth, variable 0, and comes
    // reversed.
    EXPECT_EQ(rows(), QList<int>({1, 0, 3, 0, 1, 0}));
    EXPECT_EQ(d->workingCopy()->axisVarIdentifier(RProjector::Y), RVarIdentifier(0, RVarIdentifier::DataVar));
    // Returning to the opening scope restores its variables and flags.
    f.w1->setReversed(RProjector::Y, true);
    scope->setCurrentIndex(RDataWindow::SURFACE);
    scope->setCurrentIndex(RDataWindow::SCATTER);
    EXPECT_EQ(rows(), QList<int>({2, 1, 1, 0, 1, 0}));
    EXPECT_EQ(d->workingCopy()->axisVarIdentifier(RProjector::X), RVarIdentifier(2, RVarIdentifier::DataVar));

    // STATION: no Z, whose controls are disabled; the gridded copy shows its original data.
    EXPECT_EQ(d->workingCopy()->plotMode, RDataWindow::WeightedAverageMode);
    scope->setCurrentIndex(RDataWindow::STATION);
    EXPECT_EQ(z->currentIndex(), 0);
    EXPECT_EQ(z->currentText(), "(none)");
    EXPECT_FALSE(z->isEnabled());
    EXPECT_FALSE(enabled(*d, "pbZProps"));
    EXPECT_FALSE(enabled(*d, "reverseZRange"));
    // Gridding needs a Z variable, so the working copy falls back from weighted averages to
    // coloured dots, and the radio buttons must follow.
    EXPECT_EQ(d->workingCopy()->plotMode, RDataWindow::ColoredDots);
    EXPECT_TRUE(d->workingCopy()->axisVarIdentifier(RProjector::Z).isMissing());
    EXPECT_TRUE(ctl<QRadioButton>(*d, "rbOriginal")->isChecked());
}

TEST(DlgWinProperties, AnAxisVariableNotOfferedKeepsItsIdentifier)
{
    Fixture f;
    // No list contains variable 77, so the combo has no current row. That -1 must not be written
    // back as an identifier; OK then finds no change and is rejected.
    f.w2->setAxisVariable(RProjector::X, RVarIdentifier(77, RVarIdentifier::DataVar), false);
    f.w2->setDone(RDataWindow::EndOfSteps);
    auto d = f.open(f.w2);
    EXPECT_EQ(combo(*d, "cbXVar")->currentIndex(), -1);
    EXPECT_EQ(d->workingCopy()->axisVarIdentifier(RProjector::X), RVarIdentifier(77, RVarIdentifier::DataVar));
    EXPECT_EQ(ok(*d), QDialog::Rejected);
    EXPECT_EQ(f.w2->axisVarIdentifier(RProjector::X), RVarIdentifier(77, RVarIdentifier::DataVar));
}

TEST(DlgWinProperties, FontSizeThatIsNoNumberIsAutomatic)
{
    for (const char* text : {"(automatic)", "abc"}) {
        Fixture f;
        // A fixed size of 11 makes the switch to automatic a real change; otherwise OK would be
        // rejected and the test would prove little.
        f.w1->setFontSize(11);
        auto d = f.open(f.w1);
        EXPECT_EQ(edit(*d, "leFontSize")->text(), "11");
        edit(*d, "leFontSize")->setText(text);
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        EXPECT_EQ(f.w1->fontSize(), -1) << text;
    }
}

TEST(DlgWinProperties, PaletteIsLoadedOnlyWhenItsNameDiffers)
{
    {
        Fixture f;
        // A colour changed in memory survives: the palette of the same name is not read again.
        f.w1->colorScale.colors[5] = Qt::magenta;
        auto d = f.open(f.w1);
        EXPECT_EQ(combo(*d, "cbPalette")->currentText(), "qel");
        // Picks the row already shown, which still sends the activated signal. Reloading the file
        // here would replace the magenta at position 5.
        chooseText(combo(*d, "cbPalette"), "qel");
        // An unrelated edit makes OK accept, so the working copy, colours included, is written
        // back to the window.
        edit(*d, "leFontSize")->setText("12");
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        EXPECT_EQ(f.w1->colorScale.colors[5], QColor(Qt::magenta));
    }
    {
        Fixture f;
        auto d = f.open(f.w1);
        chooseText(combo(*d, "cbPalette"), "other");
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        // The window keeps the full path while the combo shows the bare name, so the names have to
        // be converted before they are compared.
        EXPECT_EQ(f.w1->colorScale.paletteName, f.window.palettePathFromName("other"));
        EXPECT_EQ(f.w1->colorScale.colors[5], paletteColor(f.window, "other", 5));
        EXPECT_NE(f.w2->colorScale.paletteName, f.window.palettePathFromName("other"));
    }
}

TEST(DlgWinProperties, GeneralDefaults)
{
    Fixture f;
    // This and the following calls move the settings away from their defaults, so each control
    // checked later has to be reset by the button.
    f.w1->setGeneralProperties(3, RDataWindow::HighlightDots);
    f.w1->setAxisProperties(false, false, 4);
    f.w1->setFontSize(14);
    f.w1->setFontSizeFactor(0.5);
    f.w1->setSymbolProperties(stDot, 0, 0.75, 0.3);
    f.w1->setLineProperties(0, lwThick, lsSolid);
    f.w1->colorScale.loadPalette(f.window.palettePathFromName("other"));
    auto d = f.open(f.w1);
    // The button also resets symbol and line settings, which belong to the Display Style page. The
    // box is switched on here to see that it goes off, which keeps those resets from spreading to
    // other windows.
    check(*d, "cbA2A_DispStyle")->setChecked(true);
    ctl<QPushButton>(*d, "pbDfltGeneral")->click();
    EXPECT_EQ(combo(*d, "cbPalette")->currentText(), "qel");
    EXPECT_EQ(combo(*d, "cbAxisColor")->currentText(), "0");
    EXPECT_EQ(combo(*d, "cbBckgColor")->currentText(), "(none)");
    // Shown in tenths: 20 becomes the symbol size 2.0 checked after OK.
    EXPECT_EQ(spin(*d, "sbOrigSize")->value(), 20);
    // The row is the line width's enum value plus one, and row 1 comes back as lwVeryThin below.
    EXPECT_EQ(combo(*d, "cbOrigLineWidth")->currentIndex(), 1);
    EXPECT_EQ(edit(*d, "leFontSize")->text(), "(automatic)");
    EXPECT_EQ(spin(*d, "sbFontSizeFac")->value(), 100);
    EXPECT_TRUE(check(*d, "cbDrawGrid")->isChecked());
    EXPECT_TRUE(check(*d, "cbAutoLabels")->isChecked());
    EXPECT_EQ(combo(*d, "cbHighlStyle")->currentText(), "curve and dots");
    EXPECT_FALSE(check(*d, "cbA2A_DispStyle")->isChecked());
    // Applied to the working copy at once.
    RDataWindow* copy = d->workingCopy();
    EXPECT_EQ(copy->fontSize(), -1);
    EXPECT_EQ(copy->fontSizeFactor, 1);
    EXPECT_EQ(copy->colorScale.paletteName, f.window.palettePathFromName("qel"));
    EXPECT_EQ(ok(*d), QDialog::Accepted);
    SymbolType st;
    int color;
    double size, small;
    f.w1->symbolProperties(st, color, size, small);
    EXPECT_DOUBLE_EQ(size, 2.0);
    int lc;
    LineWidth lw;
    LineStyle ls;
    f.w1->lineProperties(lc, lw, ls);
    EXPECT_EQ(lw, lwVeryThin);
    int background;
    RDataWindow::HighLightStyle style;
    f.w1->generalProperties(background, style);
    // -1 is the stored form of the "(none)" shown for the background.
    EXPECT_EQ(background, -1);
    EXPECT_EQ(style, RDataWindow::HighlightCurveAndDots);
    // The other windows keep their symbols: the Display Style box went off.
    f.w2->symbolProperties(st, color, size, small);
    EXPECT_NE(size, 2.0);
}

TEST(DlgWinProperties, PlotModesShownAndArrows)
{
    {
        Fixture f;
        // With DIVA unavailable its entry is dropped, leaving two gridding methods, and a window
        // still set to DIVA is shown as weighted averages.
        f.window.diva->available = false;
        f.w1->setPlotMode(RDataWindow::DivaMode);
        auto d = f.open(f.w1);
        EXPECT_EQ(combo(*d, "cbGridding")->currentText(), "Weighted-average gridding");
        EXPECT_EQ(combo(*d, "cbGridding")->count(), 2);
    }
    {
        Fixture f;
        f.w1->setPlotMode(RDataWindow::DivaMode);
        auto d = f.open(f.w1);
        EXPECT_EQ(combo(*d, "cbGridding")->currentText(), "DIVA gridding");
    }
    {
        Fixture f;
        // Written to the field directly, so the window holds mode 3 however setPlotMode would
        // treat it. The form then shows "Colored Dots".
        f.w4->plotMode = PlotMode(3);
        auto d = f.open(f.w4);
        EXPECT_EQ(combo(*d, "cbOrigSymb")->currentText(), "Colored Dots");
    }
    // Choosing "Arrows" opens the arrow dialog. If that is cancelled, the choice is taken back
    // completely: the combo, the working copy and the change count return to what they were.
    for (const bool accept : {false, true}) {
        Fixture f;
        f.window.dialogScripts["DlgArrowProperties"] << [accept](QDialog& form) {
            if (accept) {
                // Arrows need a variable for each component, so the accepting script picks one for
                // X and one for Y before OK.
                combo(form, "cbX")->setCurrentIndex(1);
                combo(form, "cbY")->setCurrentIndex(2);
            }
            EXPECT_TRUE(ScriptedWindow::clickButton(form, accept ? "okButton" : "cancelButton"));
            return false;
        };
        auto d = f.open(f.w2);
        chooseText(combo(*d, "cbOrigSymb"), "Arrows");
        EXPECT_EQ(f.window.asked.count("DlgArrowProperties"), 1);
        EXPECT_EQ(combo(*d, "cbOrigSymb")->currentText(), accept ? "Arrows" : "Colored Dots");
        EXPECT_EQ(d->workingCopy()->plotMode, accept ? RDataWindow::ArrowsMode : RDataWindow::ColoredDots);
        EXPECT_EQ(d->changeCount(), accept ? 1 : 0);
        EXPECT_EQ(enabled(*d, "pbArrowProps"), accept);
    }
}

// Each case adds a fifth window to a fresh view and compares groups of controls with five
// expectations: gridded, Z chosen, station, map and section. Rules that combine two of them are
// written out in the checks.
TEST(DlgWinProperties, EnablingFollowsPlotModeZScopeAndWindowKind)
{
    const struct
    {
        const char* what;
        Scope scope;
        int x, y, z;
        bool onMap;
        PlotMode mode;
        // These are the expected states, not input. A scatter with coloured dots still has a Z
        // variable, so gridded and zChosen differ there.
        bool gridded, zChosen, station, map, section;
    } cases[] = {
        {"gridded scatter", RDataWindow::SCATTER, 2, 1, 0, false, RDataWindow::QuickGriddingMode, true, true, false,
         false, false},
        {"dots scatter", RDataWindow::SCATTER, 2, 1, 0, false, RDataWindow::ColoredDots, false, true, false, false,
         false},
        {"scatter without Z", RDataWindow::SCATTER, 2, 1, QEL::missINT32, false, RDataWindow::ColoredDots, false, false,
         false, false, false},
        {"station", RDataWindow::STATION, 1, 0, QEL::missINT32, false, RDataWindow::ColoredDots, false, false, true,
         false, false},
        {"gridded map", RDataWindow::SCATTER, RDataWindow::longitudeVarId, RDataWindow::latitudeVarId, 0, true,
         RDataWindow::DivaMode, true, true, false, true, false},
        {"gridded section", RDataWindow::SECTION, RDataWindow::sectionCoordinateVarId, 0, 1, false,
         RDataWindow::DivaMode, true, true, false, false, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        RDataWindow* w = f.view.appendDataWindow(c.onMap ? f.view.geoMap : nullptr, c.scope, 8, 2, 6, 2, c.x, false,
                                                 c.y, false, c.z, false);
        w->setPlotMode(c.mode);
        w->setDone(RDataWindow::EndOfSteps);
        auto d = f.open(w);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ctl<QRadioButton>(*d, "rbOriginal")->isChecked(), !c.gridded);
        EXPECT_EQ(ctl<QRadioButton>(*d, "rbGridded")->isChecked(), c.gridded);
        EXPECT_EQ(enabled(*d, "gbGridding"), c.zChosen);
        // Contour lines need both a Z variable and a gridded field; either alone leaves the page
        // disabled.
        EXPECT_EQ(enabled(*d, "propContourLines"), c.zChosen && c.gridded);
        EXPECT_EQ(enabled(*d, "gbMap"), c.map);
        EXPECT_EQ(enabled(*d, "gbSection"), c.section);
        EXPECT_EQ(enabled(*d, "propDivaSettings"), c.mode == RDataWindow::DivaMode);
        EXPECT_EQ(enabled(*d, "propColorMapping"), c.zChosen);
        // The added window never loaded data, so there is no histogram to adjust to, even where a
        // Z variable is chosen.
        EXPECT_FALSE(enabled(*d, "pbAutoAdjust"));
        // These settings apply to gridded display and the next group to original data, so one
        // group is enabled exactly when the other is not.
        for (const char* name : {"sbHideBad", "cbHideBad", "cbExclude", "cbDoShade"})
            EXPECT_EQ(enabled(*d, name), c.gridded) << name;
        for (const char* name : {"cbOrigSymb", "sbOrigSize", "cbOrigColor", "cbOrigLineWidth"})
            EXPECT_EQ(enabled(*d, name), !c.gridded) << name;
        EXPECT_FALSE(enabled(*d, "pbArrowProps"));
        EXPECT_FALSE(enabled(*d, "cbIsopycnic"));
        EXPECT_FALSE(check(*d, "cbIsopycnic")->isChecked());
        for (const char* name : {"pbZProps", "cbZVar", "reverseZRange"})
            EXPECT_EQ(enabled(*d, name), !c.station) << name;
        // Automatic scale lengths leave the lengths to the window.
        EXPECT_FALSE(enabled(*d, "sbXScale"));
        check(*d, "cbAutoScales")->setChecked(false);
        // Switching automatic scales off is not enough: the fields also stay disabled without a Z
        // variable, as the gridding group does.
        EXPECT_EQ(enabled(*d, "sbXScale"), c.zChosen);
        EXPECT_EQ(enabled(*d, "sbYScale"), c.zChosen);
    }
}

TEST(DlgWinProperties, GriddingChoiceSwitchesShadingOn)
{
    Fixture f;
    // Starts with shading off, so the tick found later must come from choosing a gridding method.
    f.w1->setGriddingProperties(false, true, false, 2, 2);
    auto d = f.open(f.w1);
    EXPECT_FALSE(check(*d, "cbDoShade")->isChecked());
    chooseText(combo(*d, "cbGridding"), "Quick gridding");
    EXPECT_TRUE(check(*d, "cbDoShade")->isChecked());
    EXPECT_EQ(d->workingCopy()->plotMode, RDataWindow::QuickGriddingMode);
    // Returning to the original data has to move the radio buttons, the combo's effect and the
    // working copy together; the mode is then coloured dots again.
    ctl<QRadioButton>(*d, "rbOriginal")->click();
    EXPECT_EQ(d->workingCopy()->plotMode, RDataWindow::ColoredDots);
    EXPECT_TRUE(ctl<QRadioButton>(*d, "rbOriginal")->isChecked());
    EXPECT_FALSE(ctl<QRadioButton>(*d, "rbGridded")->isChecked());
    EXPECT_EQ(ok(*d), QDialog::Accepted);
    EXPECT_EQ(f.w1->plotMode, RDataWindow::ColoredDots);
}

TEST(DlgWinProperties, DisplayStyleDefaults)
{
    Fixture f;
    // Moves the settings off their defaults first; the DIVA values set further down are there to
    // show that this button leaves them alone.
    f.w1->setGriddingProperties(false, false, false, 5, 6);
    f.w1->setHideBadProperties(false, 7);
    f.w1->setOutlierFilterProperties(true, 3, 1.5, 1.5);
    f.w1->setSymbolProperties(stDot, 5, 0.75, 0.3);
    f.w1->setDataMarkProperties(false, 3, 0.7);
    f.w1->setLineProperties(0, lwThick, lsSolid);
    f.w1->setDivaProperties(20, 1, "(none)", 100, 0);
    auto d = f.open(f.w1);
    check(*d, "cbA2A_DispStyle")->setChecked(true);
    // Recorded before the button is pressed, as the expected state of controls that belong to
    // other defaults or are kept.
    const int gridding = combo(*d, "cbGridding")->currentIndex();
    const QString diva = edit(*d, "leBValue")->text();
    ctl<QPushButton>(*d, "pbDfltDispStyle")->click();
    EXPECT_TRUE(check(*d, "cbAutoScales")->isChecked());
    // Twenty tenths, stored as the scale length 2.0 checked on the copy.
    EXPECT_EQ(spin(*d, "sbXScale")->value(), 20);
    EXPECT_EQ(spin(*d, "sbYScale")->value(), 20);
    EXPECT_TRUE(check(*d, "cbHideBad")->isChecked());
    EXPECT_EQ(ctl<QDoubleSpinBox>(*d, "sbHideBad")->value(), 3.0);
    EXPECT_FALSE(check(*d, "cbExclude")->isChecked());
    // This page resets the symbol to 18 tenths, or 1.8, while the General page's button gives 20.
    // The two defaults are separate and must not be merged.
    EXPECT_EQ(spin(*d, "sbOrigSize")->value(), 18);
    EXPECT_EQ(combo(*d, "cbOrigSymb")->currentIndex(), 0);
    EXPECT_EQ(combo(*d, "cbOrigColor")->currentText(), "0");
    EXPECT_TRUE(check(*d, "cbDrawMarks")->isChecked());
    EXPECT_EQ(spin(*d, "sbMarkSize")->value(), 2);
    EXPECT_EQ(combo(*d, "cbMarkColor")->currentText(), "17");
    EXPECT_FALSE(check(*d, "cbA2A_DispStyle")->isChecked());
    EXPECT_TRUE(ctl<QRadioButton>(*d, "rbOriginal")->isChecked());
    // Left alone.
    EXPECT_FALSE(check(*d, "cbDoShade")->isChecked());
    // Rows are one above the enum value, so this is still the thick line set at the start.
    EXPECT_EQ(combo(*d, "cbOrigLineWidth")->currentIndex(), int(lwThick) + 1);
    EXPECT_EQ(combo(*d, "cbGridding")->currentIndex(), gridding);
    EXPECT_EQ(edit(*d, "leBValue")->text(), diva);
    EXPECT_EQ(ctl<QDoubleSpinBox>(*d, "sbDivaSNR")->value(), 20);
    // Applied to the copy.
    RDataWindow* copy = d->workingCopy();
    // The reset switches a gridded window to coloured dots, so it changes how W1 is drawn and not
    // only the values on the page.
    EXPECT_EQ(copy->plotMode, RDataWindow::ColoredDots);
    EXPECT_DOUBLE_EQ(copy->symbolSize, 1.8);
    EXPECT_DOUBLE_EQ(copy->dataMarkSize, 0.2);
    EXPECT_EQ(copy->dataMarkColor, 17);
    EXPECT_DOUBLE_EQ(copy->xScaleLength, 2.0);
    EXPECT_EQ(ok(*d), QDialog::Accepted);
    EXPECT_EQ(f.w1->plotMode, RDataWindow::ColoredDots);
    EXPECT_DOUBLE_EQ(f.w1->maxNormDistance, 3.0);
    EXPECT_EQ(f.w1->lineWidth, lwThick);
}

TEST(DlgWinProperties, DivaPageStoresTheWindowsOwnValues)
{
    // The ratio of the window, shown and stored as it is.
    {
        Fixture f;
        f.w1->setPlotMode(RDataWindow::DivaMode);
        // The ratio 20 is set on the window itself. It must be shown and survive an accepted edit
        // on another page.
        f.w1->setDivaProperties(20, 0, "", QEL::missDOUBLE, 1);
        auto d = f.open(f.w1);
        EXPECT_EQ(ctl<QDoubleSpinBox>(*d, "sbDivaSNR")->value(), 20);
        edit(*d, "leFontSize")->setText("12");
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        EXPECT_EQ(f.w1->divaSignalToNoise, 20);
    }
    // Non-negativity: the program says 1; unchecking stores 0, shown unchecked next time.
    {
        Fixture f;
        f.window.diva->enforceNonnegativity = 1;
        f.w1->setDivaProperties(50, 1, "", QEL::missDOUBLE, 1);
        {
            // The block closes the first dialog before the second opens, so the second shows the
            // value stored in the window and not the state of an open form.
            auto d = f.open(f.w1);
            EXPECT_TRUE(check(*d, "cbDivaNonNeg")->isChecked());
            check(*d, "cbDivaNonNeg")->setChecked(false);
            EXPECT_EQ(ok(*d), QDialog::Accepted);
        }
        EXPECT_EQ(f.w1->divaNonNegativity, 0);
        auto d = f.open(f.w1);
        EXPECT_FALSE(check(*d, "cbDivaNonNeg")->isChecked());
    }
    // The empty name shows the program's file and stays empty; the default grid without one. A
    // window's file that is not installed stays offered.
    for (const QString& program : {QString("Program.nc"), QString()}) {
        Fixture f;
        f.window.diva->bathymetryFileName = program;
        QDir().mkpath(f.window.userDirectory() + "bathymetry");
        // Creating a file in the user's bathymetry directory makes it count as installed, so the
        // list offers it without its extension.
        writeFile(f.window.userDirectory() + "bathymetry/ETOPO.nc", "grid");
        f.w4->setDivaProperties(50, 0, "Gone.nc", QEL::missDOUBLE, 1);
        const QString shownProgram
            = program.isEmpty() ? QFileInfo(RDivaManager::defaultBathymetryFile).completeBaseName() : "Program";
        {
            auto d = f.open(f.w4);
            EXPECT_EQ(combo(*d, "cbDivaBFN")->currentText(), "Gone");
            // Accepted without an edit because W4 is a map window. The file that is not installed
            // must come through unchanged.
            EXPECT_EQ(ok(*d), QDialog::Accepted);
            EXPECT_EQ(f.w4->divaBathymetryFile, "Gone.nc");
        }
        f.w4->setDivaProperties(50, 0, "", QEL::missDOUBLE, 1);
        auto d = f.open(f.w4);
        QComboBox* files = combo(*d, "cbDivaBFN");
        EXPECT_EQ(files->itemText(0), "(none)");
        EXPECT_EQ(files->itemText(1), "ETOPO");
        EXPECT_EQ(files->currentText(), shownProgram);
        // Choosing another file and then the first again must leave the stored name as it was, not
        // replace it by the name shown.
        chooseText(files, "ETOPO");
        chooseText(files, shownProgram);
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        EXPECT_EQ(f.w4->divaBathymetryFile, "");
    }
    const struct
    {
        // file and depth are what the user enters, stored and storedDepth what the window must
        // hold. The list shows "ETOPO" but the window stores "ETOPO.nc", and a depth that is no
        // number, such as "deep", is stored as missing, which means automatic.
        const char* file;
        const char* depth;
        QString stored;
        double storedDepth;
    } choices[] = {{"(none)", "(automatic)", "(none)", QEL::missDOUBLE},
                   {"ETOPO", "250", "ETOPO.nc", 250},
                   {"ETOPO", "deep", "ETOPO.nc", QEL::missDOUBLE}};
    // The bathymetry of a map window (W4): the others keep theirs.
    for (const auto& c : choices) {
        Fixture f;
        QDir().mkpath(f.window.userDirectory() + "bathymetry");
        writeFile(f.window.userDirectory() + "bathymetry/ETOPO.nc", "grid");
        // A depth of 100 makes each case replace a real number, so a missing value afterwards must
        // come from the text entered.
        f.w4->setDivaProperties(50, 0, "", 100, 1);
        auto d = f.open(f.w4);
        EXPECT_EQ(edit(*d, "leBValue")->text(), "100");
        chooseText(combo(*d, "cbDivaBFN"), c.file);
        edit(*d, "leBValue")->setText(c.depth);
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        EXPECT_EQ(f.w4->divaBathymetryFile, c.stored) << c.file;
        EXPECT_EQ(f.w4->divaBathymetryValue, c.storedDepth) << c.depth;
    }
    // The automatic depth shows as such.
    Fixture f;
    f.w4->setDivaProperties(50, 0, "", QEL::missDOUBLE, 1);
    auto d = f.open(f.w4);
    EXPECT_EQ(edit(*d, "leBValue")->text(), "(automatic)");
}

TEST(DlgWinProperties, DivaDefaults)
{
    Fixture f;
    // These two are the program's own settings, which the defaults button is expected to take
    // over.
    f.window.diva->snr = 42;
    f.window.diva->bathymetryFileName = "Program.nc";
    f.w1->setPlotMode(RDataWindow::DivaMode);
    // Differs from the defaults in every value; the depth of 300 is the one the button leaves
    // alone.
    f.w1->setDivaProperties(20, 1, "(none)", 300, 0);
    auto d = f.open(f.w1);
    EXPECT_EQ(combo(*d, "cbDivaBFN")->currentText(), "(none)");
    EXPECT_EQ(combo(*d, "cbDivaSP")->currentIndex(), 0);
    ctl<QPushButton>(*d, "pbDfltDivaSettings")->click();
    EXPECT_EQ(ctl<QDoubleSpinBox>(*d, "sbDivaSNR")->value(), 42);
    EXPECT_EQ(combo(*d, "cbDivaBFN")->currentText(), "Program");
    EXPECT_EQ(combo(*d, "cbDivaSP")->currentText(), "Section Bathymetry Polygon");
    EXPECT_TRUE(check(*d, "cbDivaNonNeg")->isChecked());
    // The button does not reset the depth, so 300 is expected here and again in the window after
    // OK.
    EXPECT_EQ(edit(*d, "leBValue")->text(), "300");
    EXPECT_EQ(ok(*d), QDialog::Accepted);
    double snr, depth;
    int nonNeg, polygon;
    QString file;
    f.w1->divaProperties(snr, nonNeg, file, depth, polygon);
    EXPECT_EQ(snr, 42);
    EXPECT_EQ(nonNeg, 1);
    EXPECT_EQ(file, "");
    EXPECT_EQ(depth, 300);
    EXPECT_EQ(polygon, 1);
}

TEST(DlgWinProperties, DivaGroupsFollowTheWindowKind)
{
    Fixture f;
    for (RDataWindow* w : f.all()) {
        w->setPlotMode(RDataWindow::DivaMode);
        auto d = f.open(w);
        EXPECT_EQ(enabled(*d, "gbMap"), w == f.w4) << f.position(w);
        EXPECT_FALSE(enabled(*d, "gbSection"));
        // W2 has no Z variable, so its DIVA page stays disabled although the mode was set to DIVA.
        EXPECT_EQ(enabled(*d, "propDivaSettings"), w->isValid(RProjector::Z)) << f.position(w);
    }
    auto d = f.open(f.w1);
    // The page must follow the choice at once, while the dialog is open, and not only the mode
    // found on opening.
    chooseText(combo(*d, "cbGridding"), "Quick gridding");
    EXPECT_FALSE(enabled(*d, "propDivaSettings"));
}

TEST(DlgWinProperties, WorkingCopyCarriesTheStatistics)
{
    Fixture f;
    // The rest of the test rests on W1 having loaded its data, so it stops here if the histogram
    // is absent.
    ASSERT_NE(f.w1->statistics.histogram(RProjector::Z), nullptr);
    auto d = f.open(f.w1);
    EXPECT_NE(d->workingCopy()->statistics.histogram(RProjector::Z), nullptr);
    EXPECT_TRUE(enabled(*d, "pbAutoAdjust"));
    // W4 has a Z variable but never loaded data, so the difference comes from the statistics
    // alone.
    auto e = f.open(f.w4);
    EXPECT_FALSE(enabled(*e, "pbAutoAdjust"));
}

TEST(DlgWinProperties, PreviewsShowThePaletteColours)
{
    Fixture f;
    auto d = f.open(f.w2);
    QComboBox* colors = combo(*d, "cbOrigColor");
    // Goes through choose because the form reacts to a user's activation, which setting the row
    // alone would not send.
    choose(colors, colors->findText("5"));
    // Drawn this large, the symbol covers the centre of its frame, which is the pixel tested.
    spin(*d, "sbOrigSize")->setValue(30);
    QFrame* frame = ctl<QFrame>(*d, "frOrigSize");
    QImage image = frame->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), f.w2->colorScale.colors[5]);
    QComboBox* marks = combo(*d, "cbMarkColor");
    // The automatic colour has no palette position of its own; the preview draws it with colour 0.
    choose(marks, 0);
    EXPECT_EQ(marks->currentText(), "(automatic)");
    spin(*d, "sbMarkSize")->setValue(30);
    frame = ctl<QFrame>(*d, "frMarkSize");
    image = frame->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), f.w2->colorScale.colors[0]);
    // A new palette reaches the previews.
    chooseText(combo(*d, "cbPalette"), "other");
    // Grabbed again, since the earlier image is a copy that does not follow the form. Colour 5
    // stays selected while its shade now comes from the other palette.
    image = ctl<QFrame>(*d, "frOrigSize")->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), paletteColor(f.window, "other", 5));
    EXPECT_EQ(colors->currentText(), "5");
}

// The contour levels as the list shows them.
QStringList levelRows(QDialog& d)
{
    QStringList rows;
    auto* list = ctl<QListWidget>(d, "lbCLAlready");
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

QList<double> levels(const QMap<double, RContourSpec>& specs)
{
    // A QMap returns its keys in ascending order, so expected lists are written sorted, whatever
    // order the levels were added in.
    return specs.keys();
}

void addLevels(QDialog& d, const QString& start, const QString& increment, const QString& end)
{
    // The fields are filled as text, so tests can also enter empty or extreme values. The same
    // level as start and end adds just that one.
    edit(d, "leCLStart")->setText(start);
    edit(d, "leCLInc")->setText(increment);
    edit(d, "leCLEnd")->setText(end);
    ASSERT_TRUE(ScriptedWindow::clickButton(d, "pbCLAdd"));
}

void selectRows(QDialog& d, const QList<int>& rows)
{
    auto* list = ctl<QListWidget>(d, "lbCLAlready");
    // Clearing first makes the selection exactly the given rows, since selecting an item does not
    // have to deselect the others.
    list->clearSelection();
    for (int row : rows)
        list->item(row)->setSelected(true);
}

// The proposal of the "New" group for a Z range: the range rounded outward to the minor spacing.
QStringList proposal(double lo, double hi)
{
    double first, last, firstMajor, minor, major;
    autoScale(lo, hi, first, last, firstMajor, minor, major);
    // Six digits are used so the texts can be compared with the fields directly, in the order
    // start, increment, end.
    return {QString::number(first, 'g', 6), QString::number(minor, 'g', 6), QString::number(last, 'g', 6)};
}

QStringList newGroup(QDialog& d)
{
    return {edit(d, "leCLStart")->text(), edit(d, "leCLInc")->text(), edit(d, "leCLEnd")->text()};
}

TEST(DlgWinProperties, AddTakesTheLevelsOfTheRange)
{
    const struct
    {
        const char *start, *increment, *end;
        // Levels run from start to the last step that does not pass the end: 2.5, 0.5 and 3.9 give
        // 2.5, 3 and 3.5, since 4 is too high. A negative increment is valid when the end lies
        // below the start. An increment of 0 or in the wrong direction gives none.
        QList<double> levels;
        // True where the count exceeds 1000, which brings up a message and adds nothing. From 1 to
        // 1000 in steps of 1 is exactly the limit and passes, while 1001 is refused.
        bool refused;
    } cases[] = {
        {"0", "5", "20", {0, 5, 10, 15, 20}, false},
        {"20", "-5", "0", {0, 5, 10, 15, 20}, false},
        {"0", "0", "20", {}, false},
        {"0", "5", "-20", {}, false},
        {"20", "5", "0", {}, false},
        // Fields that are no number: start 1, increment 1, end 0.
        {"", "", "", {}, false},
        {"", "", "3", {1, 2, 3}, false},
        {"2.5", "0.5", "3.9", {2.5, 3, 3.5}, false},
        // Values whose count is not finite add nothing.
        {"-1e308", "1e308", "1e308", {}, false},
        {"0", "1e-9", "1", {}, true},
        {"1", "1", "1000", {}, false},
        {"1", "1", "1001", {}, true},
    };
    // The fixture is shared by the cases. No dialog is confirmed with OK, so W1 has no levels at
    // the start of each; only the recorded boxes need clearing.
    Fixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.start, c.increment, c.end).toStdString());
        f.window.boxes.clear();
        auto d = f.open(f.w1);
        addLevels(*d, c.start, c.increment, c.end);
        QList<double> expected = c.levels;
        // The thousand levels of this case are generated here; its table entry is empty.
        if (QByteArray(c.end) == "1000")
            for (int k = 1; k <= 1000; ++k)
                expected << k;
        EXPECT_EQ(levels(d->workingCopy()->contourSpecs), expected);
        EXPECT_EQ(d->changeCount(), expected.size());
        EXPECT_EQ(levelRows(*d).size(), expected.size());
        // Adding at least one level switches contour drawing on; an attempt that adds none must
        // leave it off.
        EXPECT_EQ(check(*d, "cbDoContour")->isChecked(), !expected.isEmpty());
        if (c.refused) {
            ASSERT_EQ(f.window.boxes.size(), 1);
            EXPECT_TRUE(f.window.boxes.first().startsWith(QStringLiteral("Contour Levels: Too many contour levels (")));
            EXPECT_TRUE(f.window.boxes.first().contains("; at most 1000 can be added at once."));
            // Still 0, so the refusal did not accept the dialog.
            EXPECT_EQ(d->result(), 0);
        } else {
            EXPECT_TRUE(f.window.boxes.isEmpty());
        }
    }
    auto d = f.open(f.w1);
    addLevels(*d, "0", "1e-9", "1");
    // One divided by 1e-9 is the 1000000000 named in the message; the number at the end is the
    // kind of box.
    EXPECT_EQ(f.window.boxes.last(),
              QStringLiteral("Contour Levels: Too many contour levels (1000000000); at most 1000 can be added at "
                             "once. (%1)")
                  .arg(RMainWindowServices::Warning));
}

TEST(DlgWinProperties, EveryAddedAndRemovedLevelCounts)
{
    {
        Fixture f;
        auto d = f.open(f.w1);
        addLevels(*d, "0", "5", "10");
        EXPECT_EQ(levelRows(*d), QStringList({"0", "5", "10"}));
        // The same level again takes the new style and counts once more.
        combo(*d, "cbCLStyle")->setCurrentIndex(lsDashed);
        combo(*d, "cbCLWidth")->setCurrentIndex(lwThick);
        spin(*d, "cbCLSize")->setValue(14);
        // Start and end are both 5, so one existing level is written again. The count goes from 3
        // to 4 while the list still has three rows.
        addLevels(*d, "5", "1", "5");
        EXPECT_EQ(d->changeCount(), 4);
        EXPECT_EQ(levelRows(*d), QStringList({"0", "5", "10"}));
        const RContourSpec spec = d->workingCopy()->contourSpecs.value(5);
        EXPECT_EQ(spec.lineStyle, lsDashed);
        EXPECT_EQ(spec.lineWidth, lwThick);
        EXPECT_EQ(spec.fontSize, 14);
        // Level 0 keeps its solid line: a new style applies only to the levels written with it.
        EXPECT_EQ(d->workingCopy()->contourSpecs.value(0).lineStyle, lsSolid);
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        EXPECT_EQ(levels(f.w1->contourSpecs), QList<double>({0, 5, 10}));
        EXPECT_TRUE(f.w1->drawContours);
        EXPECT_EQ(f.w1->contourSpecs.value(5).lineStyle, lsDashed);
    }
    // Adding and removing the same level leaves the window as it was, yet OK is accepted.
    {
        Fixture f;
        auto d = f.open(f.w1);
        addLevels(*d, "7", "1", "7");
        selectRows(*d, {0});
        ASSERT_TRUE(ScriptedWindow::clickButton(*d, "pbCLRemove"));
        // One for adding and one for removing. The counter measures actions and not the difference
        // from the window, which is why OK is accepted below.
        EXPECT_EQ(d->changeCount(), 2);
        EXPECT_TRUE(levelRows(*d).isEmpty());
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        EXPECT_TRUE(f.w1->contourSpecs.isEmpty());
    }
}

TEST(DlgWinProperties, NewGroupShowsTheSelectedLevelOrTheProposal)
{
    Fixture f;
    QMap<double, RContourSpec> specs;
    // Line colour 200 lies beyond the colours offered (0 to 176).
    specs.insert(2, RContourSpec(2, 200, lsDotted, lwMedium, 2, 200, 12.5, 3));
    // Built from its level alone, so the form has to show default styles when this row is
    // selected.
    specs.insert(4.25, RContourSpec(4.25));
    f.w1->setContourProperties(&specs, true, false);
    auto d = f.open(f.w1);
    EXPECT_EQ(levelRows(*d), QStringList({"2", "4.25"}));
    EXPECT_EQ(ctl<QLabel>(*d, "tlContourLines")->text(), combo(*d, "cbZVar")->currentText());
    EXPECT_TRUE(check(*d, "cbDoContour")->isChecked());
    EXPECT_FALSE(enabled(*d, "pbCLRemove"));

    double lo, hi;
    d->workingCopy()->getRange(RProjector::Z, lo, hi);
    const QStringList automatic = proposal(lo, hi);
    // The proposed label size is 0.8 of the window's default font size, cut to a whole number.
    const int autoSize = int(0.8 * d->workingCopy()->defaultFontSize());
    // With nothing selected, the group offers levels for the Z range of the working copy.
    EXPECT_EQ(newGroup(*d), automatic);
    EXPECT_EQ(spin(*d, "cbCLSize")->value(), autoSize);
    EXPECT_EQ(combo(*d, "cbCLLabel")->currentIndex(), 1);
    EXPECT_EQ(combo(*d, "cbCLColor")->currentText(), "0");
    EXPECT_EQ(combo(*d, "cbCLFillColor")->currentText(), "(none)");

    selectRows(*d, {0});
    EXPECT_TRUE(enabled(*d, "pbCLRemove"));
    // Start and end both show the selected level, so pressing Add rewrites just that level with
    // the styles on the form.
    EXPECT_EQ(newGroup(*d), QStringList({"2", "1", "2"}));
    // The spec holds 12.5, but the spin box takes whole numbers and shows 12.
    EXPECT_EQ(spin(*d, "cbCLSize")->value(), 12);
    EXPECT_EQ(combo(*d, "cbCLStyle")->currentIndex(), lsDotted);
    EXPECT_EQ(combo(*d, "cbCLWidth")->currentIndex(), lwMedium);
    EXPECT_EQ(combo(*d, "cbCLLabel")->currentIndex(), 2);
    // A colour outside the offered range still has to appear in the list, or Add would replace it
    // by another one.
    EXPECT_EQ(combo(*d, "cbCLColor")->currentText(), "200");
    EXPECT_EQ(combo(*d, "cbCLFillColor")->currentText(), "3");
    // Add keeps the colour the level came with.
    ASSERT_TRUE(ScriptedWindow::clickButton(*d, "pbCLAdd"));
    EXPECT_EQ(d->workingCopy()->contourSpecs.value(2).lineColor, 200);
    EXPECT_EQ(d->workingCopy()->contourSpecs.value(2).fillColor, 3);

    selectRows(*d, {1});
    EXPECT_EQ(newGroup(*d), QStringList({"4.25", "1", "4.25"}));
    EXPECT_EQ(combo(*d, "cbCLColor")->currentText(), "0");
    selectRows(*d, {0, 1});
    // Two selected levels have no common values to show, so the group returns to the automatic
    // proposal.
    EXPECT_EQ(newGroup(*d), automatic);
    EXPECT_EQ(spin(*d, "cbCLSize")->value(), autoSize);

    // Without a Z range the proposal is 0, 0.1, 1.
    auto e = f.open(f.w2);
    EXPECT_EQ(newGroup(*e), QStringList({"0", "0.1", "1"}));
}

TEST(DlgWinProperties, RemovingLevelsByButtonOrDoubleClick)
{
    Fixture f;
    QMap<double, RContourSpec> specs;
    for (double level : {1.0, 2.0, 3.0})
        specs.insert(level, RContourSpec(level));
    f.w1->setContourProperties(&specs, true, false);
    {
        auto d = f.open(f.w1);
        // Rows 0 and 2 hold levels 1 and 3. Removing both at once counts as two changes, and
        // because level 2 remains, contours stay switched on.
        selectRows(*d, {0, 2});
        ASSERT_TRUE(ScriptedWindow::clickButton(*d, "pbCLRemove"));
        EXPECT_EQ(levelRows(*d), QStringList({"2"}));
        EXPECT_EQ(d->changeCount(), 2);
        EXPECT_TRUE(check(*d, "cbDoContour")->isChecked());
        EXPECT_FALSE(enabled(*d, "pbCLRemove"));
        d->show();
        auto* list = ctl<QListWidget>(*d, "lbCLAlready");
        // The item's rectangle is only meaningful once the dialog is shown, its page is current
        // and the pending layout events have been handled.
        ctl<QTabWidget>(*d, "tabWidget")->setCurrentWidget(ctl<QWidget>(*d, "propContourLines"));
        QApplication::processEvents();
        const QPoint at = list->visualItemRect(list->item(0)).center();
        // The click comes first as it would from a user; the double click on the same spot then
        // removes the row. Both go to the viewport, because visualItemRect uses its coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(levelRows(*d).isEmpty());
        EXPECT_EQ(d->changeCount(), 3);
        // With the last level gone, drawing contours goes off by itself, and OK carries that to
        // the window.
        EXPECT_FALSE(check(*d, "cbDoContour")->isChecked());
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        EXPECT_TRUE(f.w1->contourSpecs.isEmpty());
        EXPECT_FALSE(f.w1->drawContours);
    }
}

TEST(DlgWinProperties, AutomaticLevelsComeFromTheZHistogram)
{
    Fixture f;
    auto d = f.open(f.w1);
    // Every level written counts, also one that a later one of the same value replaced.
    QMap<double, RContourSpec> scratch;
    // Computes the expected levels from the same histogram with the label size shown on the form,
    // writing them to a separate map. The return value counts the writes and can exceed the map's
    // size when values repeat.
    const int written = f.w1->autoContourLineSpecs(1, 0, spin(*d, "cbCLSize")->value(), -1, &scratch);
    ASSERT_TRUE(ScriptedWindow::clickButton(*d, "pbAutoContours"));
    const QMap<double, RContourSpec> made = d->workingCopy()->contourSpecs;
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(levels(made), levels(scratch));
    EXPECT_EQ(d->changeCount(), written);
    EXPECT_EQ(levelRows(*d).size(), made.size());
    EXPECT_TRUE(check(*d, "cbDoContour")->isChecked());
    EXPECT_EQ(ok(*d), QDialog::Accepted);
    EXPECT_EQ(levels(f.w1->contourSpecs), levels(made));
    // The levels become ordinary ones: W1 must not go on replacing them automatically after OK.
    EXPECT_FALSE(f.w1->autoContours);

    // A gridded window without data has no histogram: nothing is made and "Do contours" goes off.
    Fixture g;
    g.w3->setPlotMode(RDataWindow::WeightedAverageMode);
    auto e = g.open(g.w3);
    check(*e, "cbDoContour")->setChecked(true);
    // The button is enabled for a gridded window even without data, so the missing histogram has
    // to be handled when it is pressed.
    ASSERT_TRUE(enabled(*e, "pbAutoContours"));
    ASSERT_TRUE(ScriptedWindow::clickButton(*e, "pbAutoContours"));
    EXPECT_EQ(e->changeCount(), 0);
    EXPECT_FALSE(check(*e, "cbDoContour")->isChecked());
}

TEST(DlgWinProperties, ContoursReachTheWindowsOfTheSameZVariable)
{
    {
        Fixture f;
        auto d = f.open(f.w1);
        addLevels(*d, "5", "1", "6");
        check(*d, "cbA2A_ContourLines")->setChecked(true);
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        EXPECT_EQ(levels(f.w1->contourSpecs), QList<double>({5, 6}));
        // W4 has the depth on Z as W1 does, so it takes the levels. W3 is coloured by time and W2
        // has no Z variable, so both are passed over.
        EXPECT_EQ(levels(f.w4->contourSpecs), QList<double>({5, 6}));
        EXPECT_TRUE(f.w2->contourSpecs.isEmpty());
        EXPECT_TRUE(f.w3->contourSpecs.isEmpty());
    }
    // A new Z variable: the edited window keeps its levels, and so do the windows of the old one.
    {
        Fixture f;
        QMap<double, RContourSpec> specs;
        specs.insert(2, RContourSpec(2));
        f.w1->setContourProperties(&specs, true, false);
        auto d = f.open(f.w1);
        QComboBox* z = combo(*d, "cbZVar");
        // Moves to whichever of rows 1 and 2 is not current, so the Z variable really changes.
        z->setCurrentIndex(z->currentIndex() == 1 ? 2 : 1);
        EXPECT_TRUE(levelRows(*d).isEmpty());
        // Level 8 is entered for the new variable together with the box. W1 is nevertheless
        // expected to keep level 2, and W4, which still shows the old variable, to stay without
        // levels.
        addLevels(*d, "8", "1", "8");
        check(*d, "cbA2A_ContourLines")->setChecked(true);
        EXPECT_EQ(ok(*d), QDialog::Accepted);
        EXPECT_EQ(levels(f.w1->contourSpecs), QList<double>({2}));
        EXPECT_TRUE(f.w4->contourSpecs.isEmpty());
    }
}

TEST(DlgWinProperties, SlidersAndLinearMappingShowThePositions)
{
    Fixture f;
    f.w1->colorScale.setAutoAdjustingNonLinearity(true);
    auto d = f.open(f.w1);
    auto* median = ctl<QSlider>(*d, "slColMapMedian");
    auto* strength = ctl<QSlider>(*d, "slColMapNonLin");
    QCheckBox* automatic = check(*d, "cbAutoAdjust");
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_EQ(ctl<QLabel>(*d, "tlColMap")->text(), combo(*d, "cbZVar")->currentText());
    EXPECT_TRUE(median->invertedAppearance());
    int m, s;
    // pValues turns the mapping into the two slider positions, so the test need not repeat that
    // conversion.
    d->workingCopy()->colorScale.pValues(m, s);
    EXPECT_EQ(median->value(), m);
    EXPECT_EQ(strength->value(), s);

    median->setValue(30);
    // Moving a slider by hand ends automatic adjustment; otherwise the next adjustment would
    // overwrite the user's setting.
    EXPECT_FALSE(automatic->isChecked());
    strength->setValue(150);
    d->workingCopy()->colorScale.pValues(m, s);
    EXPECT_EQ(m, 30);
    EXPECT_EQ(s, 150);
    // The status text counts from the other end of the sliders: 196 - 30 = 166 and 196 - 150 = 46.
    // Position 0 therefore reads 196.
    EXPECT_EQ(f.window.statusPosition.text(), "Median: 166  -  Nonlinearity: 46");
    strength->setValue(0);
    EXPECT_EQ(f.window.statusPosition.text(), "Median: 166  -  Nonlinearity: 196");

    // Switched on again to show that the linear button turns it off as well.
    automatic->setChecked(true);
    ASSERT_TRUE(ScriptedWindow::clickButton(*d, "pbLinMapping"));
    EXPECT_DOUBLE_EQ(d->workingCopy()->colorScale.nlLow, -0.1);
    EXPECT_DOUBLE_EQ(d->workingCopy()->colorScale.nlHigh, 0.1);
    EXPECT_FALSE(automatic->isChecked());
    d->workingCopy()->colorScale.pValues(m, s);
    EXPECT_EQ(median->value(), m);
    EXPECT_EQ(strength->value(), s);
    // Linear mapping puts the sliders at 100 and 196, which read as 96 and 0 in the text.
    EXPECT_EQ(f.window.statusPosition.text(), "Median: 96  -  Nonlinearity: 0");
    d.reset();
    // The text stays after the dialog has gone.
    EXPECT_EQ(f.window.statusPosition.text(), "Median: 96  -  Nonlinearity: 0");
    // The dialog was dropped without OK, so W1 still has the flag set at the start.
    EXPECT_TRUE(f.w1->colorScale.autoAdjusting);
}

TEST(DlgWinProperties, AutoAdjustMovesTheSlidersToTheHistogram)
{
    Fixture f;
    f.w1->colorScale.setAutoAdjustingNonLinearity(true);
    auto d = f.open(f.w1);
    // A copy of the scale is adjusted here to learn where the button should move the sliders,
    // without touching the dialog.
    RColorScale expected = d->workingCopy()->colorScale;
    int m, s;
    expected.autoAdjust(expected.zMin, expected.zMax, f.w1->statistics.histogram(RProjector::Z), m, s);
    auto* median = ctl<QSlider>(*d, "slColMapMedian");
    auto* strength = ctl<QSlider>(*d, "slColMapNonLin");
    // If the sliders were already at the expected positions, the button could do nothing and the
    // test would still pass.
    ASSERT_TRUE(median->value() != m || strength->value() != s);
    ASSERT_TRUE(check(*d, "cbAutoAdjust")->isChecked());
    ASSERT_TRUE(ScriptedWindow::clickButton(*d, "pbAutoAdjust"));
    EXPECT_EQ(median->value(), m);
    EXPECT_EQ(strength->value(), s);
    EXPECT_FALSE(check(*d, "cbAutoAdjust")->isChecked());
    EXPECT_DOUBLE_EQ(d->workingCopy()->colorScale.nlLow, expected.nlLow);
    EXPECT_DOUBLE_EQ(d->workingCopy()->colorScale.nlHigh, expected.nlHigh);
    EXPECT_EQ(f.window.statusPosition.text(),
              QStringLiteral("Median: %1  -  Nonlinearity: %2").arg(196 - m).arg(196 - s));
}

TEST(DlgWinProperties, NewZVariableMapsLinearly)
{
    Fixture f;
    f.w1->colorScale.setAutoAdjustingNonLinearity(true);
    auto d = f.open(f.w1);
    // Moves the mapping away from linear, and the next line switches automatic adjustment on, so
    // the new Z variable has both to undo.
    ctl<QSlider>(*d, "slColMapMedian")->setValue(20);
    check(*d, "cbAutoAdjust")->setChecked(true);
    QComboBox* z = combo(*d, "cbZVar");
    // A mapping fitted to one variable means little for another, so it starts again from -0.1 to
    // 0.1. The labels on the mapping and contour pages must name the new variable too.
    z->setCurrentIndex(z->currentIndex() == 1 ? 2 : 1);
    EXPECT_DOUBLE_EQ(d->workingCopy()->colorScale.nlLow, -0.1);
    EXPECT_DOUBLE_EQ(d->workingCopy()->colorScale.nlHigh, 0.1);
    EXPECT_FALSE(check(*d, "cbAutoAdjust")->isChecked());
    int m, s;
    d->workingCopy()->colorScale.pValues(m, s);
    EXPECT_EQ(ctl<QSlider>(*d, "slColMapMedian")->value(), m);
    EXPECT_EQ(ctl<QSlider>(*d, "slColMapNonLin")->value(), s);
    EXPECT_EQ(ctl<QLabel>(*d, "tlColMap")->text(), z->currentText());
    EXPECT_EQ(ctl<QLabel>(*d, "tlContourLines")->text(), z->currentText());
}

TEST(DlgWinProperties, ColourMappingReachesTheWindowsOfTheSameZVariable)
{
    Fixture f;
    // W2 and W3 do not share W1's Z variable, so their complete settings are expected to be the
    // same after OK.
    const QStringList before2 = snapshot(f.w2), before3 = snapshot(f.w3);
    const double low2 = f.w2->colorScale.nlLow, low3 = f.w3->colorScale.nlLow;
    auto d = f.open(f.w1);
    ctl<QSlider>(*d, "slColMapMedian")->setValue(40);
    ctl<QSlider>(*d, "slColMapNonLin")->setValue(60);
    // Ticked after the sliders were moved, because moving them switches it off.
    check(*d, "cbAutoAdjust")->setChecked(true);
    check(*d, "cbA2A_ColorMapping")->setChecked(true);
    // Read from the working copy before OK, as the values that W1 and W4 must both receive.
    const double low = d->workingCopy()->colorScale.nlLow, high = d->workingCopy()->colorScale.nlHigh;
    EXPECT_EQ(ok(*d), QDialog::Accepted);
    for (RDataWindow* w : {f.w1, f.w4}) {
        EXPECT_DOUBLE_EQ(w->colorScale.nlLow, low);
        EXPECT_DOUBLE_EQ(w->colorScale.nlHigh, high);
        EXPECT_TRUE(w->colorScale.autoAdjusting);
    }
    EXPECT_EQ(f.w2->colorScale.nlLow, low2);
    EXPECT_EQ(f.w3->colorScale.nlLow, low3);
    EXPECT_FALSE(f.w2->colorScale.autoAdjusting);
    EXPECT_FALSE(f.w3->colorScale.autoAdjusting);
    EXPECT_EQ(snapshot(f.w2), before2);
    EXPECT_EQ(snapshot(f.w3), before3);

    // Without the box only the edited window takes the mapping.
    Fixture g;
    auto e = g.open(g.w1);
    ctl<QSlider>(*e, "slColMapMedian")->setValue(40);
    const double edited = e->workingCopy()->colorScale.nlLow;
    EXPECT_EQ(ok(*e), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(g.w1->colorScale.nlLow, edited);
    // W4 shows the same Z variable, but without the box it keeps the default lower limit.
    EXPECT_DOUBLE_EQ(g.w4->colorScale.nlLow, RColorScale::dfltNonLinearityMin);
}

TEST(DlgWinProperties, ColourPreviewFollowsTheSliders)
{
    Fixture f;
    auto d = f.open(f.w1);
    d->show();
    ctl<QTabWidget>(*d, "tabWidget")->setCurrentWidget(ctl<QWidget>(*d, "propColorMapping"));
    QApplication::processEvents();
    auto* frame = ctl<QFrame>(*d, "frColMap");
    auto* preview = frame->findChild<RColorScaleWidget*>();
    ASSERT_NE(preview, nullptr);
    const QImage linear = frame->grab().toImage();
    // The preview is expected to fill its frame, so coordinates in the grabbed frame are also
    // coordinates in the preview.
    EXPECT_EQ(preview->geometry(), QRect(QPoint(0, 0), frame->size()));
    // Both sliders are moved so that the mapping, and with it the picture, clearly differs from
    // the first grab.
    ctl<QSlider>(*d, "slColMapNonLin")->setValue(0);
    ctl<QSlider>(*d, "slColMapMedian")->setValue(20);
    QApplication::processEvents();
    const QImage bent = frame->grab().toImage();
    EXPECT_NE(linear, bent);
    const int x = preview->barLeft() + preview->barWidth() / 2;
    // The sample lies in the middle of the bar, one pixel above 50 band heights from its bottom.
    // The test expects there the colour of the value 49 steps above the minimum, so the bands run
    // one ahead of the value steps.
    const int y = preview->barBottom() - int(50 * preview->bandHeight()) - 1;
    EXPECT_EQ(QColor(bent.pixel(x, y)),
              d->workingCopy()->colorScale.zColor(preview->minimum() + 49 * preview->valueStep()));
}

// The pages as the user sees them, for people to look at (written where QUELARA_SHOTS_DIR says).
TEST(DlgWinProperties, PagesAsShown)
{
    Fixture f;
    QDir().mkpath(f.window.userDirectory() + "bathymetry");
    writeFile(f.window.userDirectory() + "bathymetry/ETOPO.nc", "grid");
    f.w1->setPlotMode(RDataWindow::DivaMode);
    // The program's own palette, and levels as a user makes them.
    f.w1->colorScale.loadPalette(QString());
    // Without a map as last argument the levels go into the window itself, so the contour page has
    // rows to show.
    f.w1->autoContourLineSpecs(1, 0, 8, -1);
    f.w1->drawContours = true;
    auto d = f.open(f.w1);
    d->show();
    auto* tabs = ctl<QTabWidget>(*d, "tabWidget");
    for (int i = 0; i < tabs->count(); ++i) {
        // Each page is brought to the front and its events handled before the picture is taken, so
        // that it shows the finished layout.
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_TRUE(saveShot(*d, QStringLiteral("DlgWinProperties-%1.png").arg(i)));
    }
    // The previews fill their frames.
    for (const char* name : {"frOrigSize", "frMarkSize"}) {
        auto* frame = ctl<QFrame>(*d, name);
        const QWidget* preview = frame->findChild<QWidget*>();
        ASSERT_NE(preview, nullptr) << name;
        // A preview smaller than its frame, or shifted in it, would pass the colour tests but look
        // wrong on the page.
        EXPECT_EQ(preview->geometry(), QRect(QPoint(0, 0), frame->size())) << name;
    }
}
