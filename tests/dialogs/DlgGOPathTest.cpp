/*
 * Drives the path properties dialog through a scripted form and checks what reaches the path,
 * which object list holds it and whether its drawn points were prepared again. PathView owns the
 * window, the data and the view; addPath() puts a path at the front of the map's list, and run()
 * opens the dialog on that front object, runs the script and clicks a button. So a path has to be
 * added before run(), and the last one added is the one edited. The tests cover the opened form,
 * OK and Cancel, the file modes, and changes of owner or coordinates.
 */
#include "dialogs/views/DlgGOPath.h"

#include "ScriptedWindow.h"
#include "Shots.h"
#include "collops/FilterTestCollection.h"
#include "drawing/RWindow.h"
#include "gobjects/RPath.h"
#include "ui/ListFont.h"
#include "views/MapViewSetup.h"
#include "views/RView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

QComboBox* combo(QDialog& form, const char* name)
{
    return form.findChild<QComboBox*>(QLatin1String(name));
}

QSpinBox* spin(QDialog& form, const char* name)
{
    return form.findChild<QSpinBox*>(QLatin1String(name));
}

QCheckBox* check(QDialog& form, const char* name)
{
    return form.findChild<QCheckBox*>(QLatin1String(name));
}

// Null in file modes 1 and 2, where the table has no model, so type() cannot be used there.
QAbstractItemModel* nodes(QDialog& form)
{
    return form.findChild<QTableView*>("nodeTable")->model();
}

// Types the text into a node cell as the table's editor does.
void type(QDialog& form, int row, int column, const QString& text)
{
    QAbstractItemModel* model = nodes(form);
    // The model returns true for text that is no number as well: such an entry raises no error,
    // and the node keeps its value.
    EXPECT_TRUE(model->setData(model->index(row, column), text, Qt::EditRole));
}

// Chooses an item as the user does, so that the combo's activation runs.
void choose(QComboBox* box, int index)
{
    // setCurrentIndex() does not emit activated() by itself. The index is set first so that a slot
    // reading the combo finds the new choice.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// A view with the plain test map as window 0 over -20..40 E, 10..50 N.
struct PathView
{
    PathView() : view(&window, &data.collection)
    {
        installTestMap(view, data.collection);
        RMainWindowServices::install(&window);
    }
    // Runs before the members are destroyed, so the services no longer point to window when it
    // goes.
    ~PathView() { RMainWindowServices::install(nullptr); }
    RWindow* map() const { return view.window(0, true); }
    RWindow* canvas() const { return view.window(-1, true); }
    // A path of the nodes at the front of the map's list; its drawn points cleared, so that they
    // show whether the dialog prepared it again.
    RPath* addPath(RObjectType kind, const std::vector<double>& x, const std::vector<double>& y, double fill = -1)
    {
        // The start mark is none at 2.5 mm, the end mark a filled dot at 0.3 mm; the path is not
        // smoothed, is plotted after the data, not clipped and draggable. The cases compare
        // against these values.
        auto* path = new RPath(map(), kind, ptDefault, x.data(), y.data(), int(x.size()), -1, fill, 12, lwMedium,
                               lsSolid, false, tmNone, 2.5, tmFilledDot, 0.3, true, false, true);
        path->drawX.clear();
        path->drawY.clear();
        map()->gObjList.prepend(path);
        return path;
    }
    // Runs the dialog on the front object, the script answering it.
    int run(bool isNew, int mode, const std::function<void(QDialog&)>& script, const char* button = "okButton")
    {
        window.dialogScripts["DlgGOPath"] << [script, button](QDialog& form) {
            script(form);
            ScriptedWindow::clickButton(form, button);
            return false;
        };
        return DlgGOPath(&window, &view, GOIdentifier(0, 0, -1), isNew, mode).exec();
    }

    // view takes pointers to window and data.collection, so both have to be declared before it:
    // members are built in the order of declaration and destroyed in reverse, view first.
    ScriptedWindow window;
    filtertest::Collection data;
    RView view;
};

const std::vector<double> openX = {1, 2, 3};
const std::vector<double> openY = {20, 25, 30};
// The first node comes again as the last, so the triangle has four entries. That also reaches the
// four points from which smoothing works.
const std::vector<double> closedX = {1, 2, 3, 1};
const std::vector<double> closedY = {20, 25, 30, 20};

} // namespace

TEST(DlgGOPath, TheFormShowsThePath)
{
    PathView v;
    // An open path that carries a fill all the same: the form has to show 7 with the combo
    // disabled, and OK has to leave the value in place.
    RPath* path = v.addPath(otPolyline, openX, openY, 7);
    path->lineColor = 200;
    // The spin box counts in tenths of a millimetre and starts at 1. 0.05 mm would be half a step,
    // so it shows 1, and OK writes that back as 0.1 mm.
    path->endSize = 0.05;
    v.run(false, 0, [](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Path Object - Properties");
        EXPECT_EQ(form.size(), QSize(420, 533));
        QAbstractItemModel* model = nodes(form);
        // Three nodes, ten rows: row 3 is the first without a node, so it gives no data and
        // refuses editing.
        EXPECT_EQ(model->rowCount(), 10);
        EXPECT_EQ(model->columnCount(), 2);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "X");
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Y");
        EXPECT_EQ(model->index(1, 0).data().toString(), "2.000000");
        EXPECT_EQ(model->index(2, 1).data().toString(), "30.000000");
        EXPECT_FALSE(model->index(3, 0).data().isValid());
        EXPECT_FALSE(model->flags(model->index(3, 0)) & Qt::ItemIsEditable);
        auto* table = form.findChild<QTableView*>("nodeTable");
        EXPECT_EQ(table->font().family(), listFont().family());
        EXPECT_EQ(table->editTriggers(), QAbstractItemView::DoubleClicked);
        EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());
        EXPECT_EQ(combo(form, "lineWidthCB")->itemText(0), "(none)");
        EXPECT_EQ(combo(form, "lineWidthCB")->currentIndex(), lwMedium + 1);
        EXPECT_EQ(combo(form, "lineStyleCB")->count(), 5);
        // 177 swatches, and the stored colour they do not offer as one more.
        EXPECT_EQ(combo(form, "lineColorCB")->count(), 178);
        EXPECT_EQ(combo(form, "lineColorCB")->currentText(), "200");
        EXPECT_EQ(combo(form, "fillColorCB")->count(), 178);
        EXPECT_EQ(combo(form, "fillColorCB")->itemText(0), "(none)");
        EXPECT_EQ(combo(form, "fillColorCB")->currentText(), "7");
        EXPECT_FALSE(combo(form, "fillColorCB")->isEnabled());
        EXPECT_EQ(combo(form, "startTypeCB")->currentText(), "(none)");
        EXPECT_EQ(combo(form, "endTypeCB")->currentText(), "filled dot");
        EXPECT_EQ(spin(form, "startSizeSB")->value(), 25);
        EXPECT_EQ(spin(form, "startSizeSB")->suffix(), "  [.1 mm]");
        EXPECT_EQ(spin(form, "endSizeSB")->value(), 1);
        EXPECT_EQ(combo(form, "ownerCB")->currentText(), "Map");
        EXPECT_EQ(combo(form, "coordCB")->count(), 2);
        EXPECT_EQ(combo(form, "coordCB")->currentText(), "Map");
        EXPECT_FALSE(check(form, "preDataPlotCheck")->isChecked());
        EXPECT_FALSE(check(form, "clipCheck")->isChecked());
        EXPECT_TRUE(check(form, "draggingCheck")->isChecked());
        EXPECT_FALSE(check(form, "smoothingCheck")->isChecked());
        form.show();
        QApplication::processEvents();
        saveShot(form, "DlgGOPath.png");
    });
    // OK kept the colour the combo did not offer; the end size came up to the spin box minimum.
    EXPECT_EQ(path->lineColor, 200);
    EXPECT_EQ(path->fillColor, 7);
    EXPECT_DOUBLE_EQ(path->endSize, 0.1);
}

TEST(DlgGOPath, OkWritesOnlyWhatChanged)
{
    // The names of the two node cases give relative distances: 2 to 2.000002 is 1e-6 and is
    // dropped, 25 to 25.0025 is 1e-4 and is written. With nothing changed, isNew turns OK from a
    // rejection into an acceptance, which also prepares the path for drawing.
    const struct
    {
        const char* what;
        bool closed;
        bool isNew;
        std::function<void(QDialog&)> steps;
        int result;
        // The path after OK.
        std::function<void(const RPath&)> expect;
        // Whether drawX is filled after the dialog. It goes with the result: true for the accepted
        // cases, false for the rejected ones.
        bool prepared;
    } cases[] = {
        {"a new path without change is kept", false, true, [](QDialog&) {}, QDialog::Accepted,
         [](const RPath& p) { EXPECT_EQ(p.x, openX); }, true},
        {"an unchanged path is rejected", false, false, [](QDialog&) {}, QDialog::Rejected,
         [](const RPath& p) { EXPECT_DOUBLE_EQ(p.endSize, 0.3); }, false},
        {"a start size of 40 is 4 mm", false, false, [](QDialog& f) { spin(f, "startSizeSB")->setValue(40); },
         QDialog::Accepted,
         [](const RPath& p) {
             EXPECT_DOUBLE_EQ(p.startSize, 4.0);
             EXPECT_EQ(p.endType, tmFilledDot);
         },
         true},
        {"a node 1e-6 away is no change", true, false, [](QDialog& f) { type(f, 1, 0, "2.000002"); }, QDialog::Rejected,
         [](const RPath& p) { EXPECT_EQ(p.x[1], 2); }, false},
        {"a node 1e-4 away is written", true, false, [](QDialog& f) { type(f, 1, 1, "25.0025"); }, QDialog::Accepted,
         [](const RPath& p) { EXPECT_EQ(p.y[1], 25.0025); }, true},
        {"empty and lettered cells keep their nodes", true, false,
         [](QDialog& f) {
             // The empty cell and the letter leave the first node at (1, 20), while the blanks
             // around 3.5 are ignored. That one good entry is enough for OK to accept.
             type(f, 0, 0, "");
             type(f, 0, 1, "x");
             type(f, 2, 0, " 3.5 ");
         },
         QDialog::Accepted,
         [](const RPath& p) {
             EXPECT_EQ(p.x, std::vector<double>({1, 2, 3.5, 1}));
             EXPECT_EQ(p.y, closedY);
         },
         true},
        {"a closed path takes a fill", true, false,
         [](QDialog& f) {
             EXPECT_TRUE(combo(f, "fillColorCB")->isEnabled());
             combo(f, "fillColorCB")->setCurrentText("5");
         },
         QDialog::Accepted, [](const RPath& p) { EXPECT_EQ(p.fillColor, 5); }, true},
        {"line, flags and smoothing", true, false,
         [](QDialog& f) {
             // The line colour combo has no "(none)", so item 3 is colour 3; the width combo has
             // one, so its item 0 is lwNone.
             combo(f, "lineColorCB")->setCurrentIndex(3);
             combo(f, "lineWidthCB")->setCurrentIndex(0);
             combo(f, "lineStyleCB")->setCurrentIndex(lsDotted);
             check(f, "smoothingCheck")->setChecked(true);
             check(f, "preDataPlotCheck")->setChecked(true);
             check(f, "clipCheck")->setChecked(true);
         },
         QDialog::Accepted,
         [](const RPath& p) {
             EXPECT_EQ(p.lineColor, 3);
             EXPECT_EQ(p.lineWidth, lwNone);
             EXPECT_EQ(p.lineStyle, lsDotted);
             EXPECT_TRUE(p.smoothing);
             EXPECT_FALSE(p.postData);
             EXPECT_TRUE(p.clipping);
             EXPECT_TRUE(p.dragging);
             // Smoothed from four points on: the drawn curve has more points than the path.
             EXPECT_GT(p.drawX.size(), p.x.size());
         },
         true},
        {"cancel writes nothing", false, false,
         [](QDialog& f) {
             spin(f, "startSizeSB")->setValue(40);
             type(f, 0, 0, "9");
         },
         QDialog::Rejected,
         [](const RPath& p) {
             EXPECT_DOUBLE_EQ(p.startSize, 2.5);
             EXPECT_EQ(p.x, openX);
         },
         false},
    };
    for (const auto& c : cases) {
        PathView v;
        RPath* path = c.closed ? v.addPath(otPolygon, closedX, closedY) : v.addPath(otPolyline, openX, openY);
        // The button is chosen by the case's name, so renaming the case would make it click OK.
        const bool cancel = QString(c.what) == "cancel writes nothing";
        EXPECT_EQ(v.run(c.isNew, 0, c.steps, cancel ? "cancelButton" : "okButton"), c.result) << c.what;
        c.expect(*path);
        EXPECT_EQ(!path->drawX.empty(), c.prepared) << c.what;
        EXPECT_EQ(v.map()->gObjList.first(), path) << c.what;
    }
}

TEST(DlgGOPath, FileModesEditOnlyTheSharedLooks)
{
    const struct
    {
        int mode;
        bool fillEnabled;
        double fillAfter;
    } cases[] = {{1, true, 4}, {2, false, -1}};
    for (const auto& c : cases) {
        PathView v;
        const double origin[] = {0, 0};
        auto* path = new RPath(v.map(), otPolyline, ptDefault, origin, origin, 2, -1, -1, 12, lwMedium, lsSolid, false,
                               tmNone, 1, tmNone, 1, true, false, false);
        v.map()->gObjList.prepend(path);
        v.run(true, c.mode, [&c](QDialog& form) {
            EXPECT_EQ(form.findChild<QTableView*>("nodeTable")->model(), nullptr) << c.mode;
            for (const char* name : {"nodeTable", "clipCheck", "draggingCheck", "smoothingCheck", "ownerCB", "coordCB"})
                EXPECT_FALSE(form.findChild<QWidget*>(QLatin1String(name))->isEnabled()) << c.mode << name;
            EXPECT_TRUE(check(form, "preDataPlotCheck")->isEnabled()) << c.mode;
            EXPECT_EQ(combo(form, "fillColorCB")->isEnabled(), c.fillEnabled) << c.mode;
            // Setting the text works on a disabled combo too. In mode 2 the choice of 4 must
            // therefore be ignored on OK, leaving the fill at -1, while mode 1 writes it.
            combo(form, "fillColorCB")->setCurrentText("4");
            combo(form, "lineColorCB")->setCurrentText("9");
        });
        EXPECT_EQ(path->lineColor, 9) << c.mode;
        EXPECT_EQ(path->fillColor, c.fillAfter) << c.mode;
    }
}

TEST(DlgGOPath, OwnerAndCoordinateChangesKeepThePlaceOnTheCanvas)
{
    PathView v;
    RPath* other = v.addPath(otPolyline, {5}, {15});
    RPath* path = v.addPath(otPolyline, openX, openY);
    // The canvas keeps a path of its own in front.
    auto* onCanvas = new RPath(v.canvas(), otPolyline, ptDefault, openX.data(), openY.data(), 3, -1, -1, 1, lwThin,
                               lsSolid, false, tmNone, 1, tmNone, 1, true, false, false);
    v.canvas()->gObjList << onCanvas;
    // The nodes as they should arrive on the canvas; 2.5 already includes the edit the script
    // makes. convertCoords() rewrites the arrays in place, from map to canvas coordinates.
    std::vector<double> x = {1, 2.5, 3};
    std::vector<double> y = {20, 25, 30};
    v.canvas()->convertCoords(v.map(), x.data(), y.data(), 3, true);
    // If the conversion changed nothing, the later comparisons would hold without any work by the
    // dialog.
    ASSERT_NE(x[0], 1);
    v.run(false, 0, [&](QDialog& form) {
        // Typed before the change, converted with the rest.
        type(form, 1, 0, "2.5");
        combo(form, "lineColorCB")->setCurrentText("40");
        choose(combo(form, "ownerCB"), 0);
        EXPECT_EQ(combo(form, "coordCB")->count(), 1);
        EXPECT_EQ(combo(form, "coordCB")->currentText(), "Canvas");
        // The refilled colour combos keep what they showed.
        EXPECT_EQ(combo(form, "lineColorCB")->currentText(), "40");
        EXPECT_EQ(combo(form, "fillColorCB")->currentText(), "(none)");
        QAbstractItemModel* model = nodes(form);
        EXPECT_EQ(model->index(1, 0).data().toString(), QString::number(x[1], 'f', 6));
    });
    // The table shows six decimals, but the path must agree within 1e-9. Nodes read back from the
    // shown text could be off by up to 5e-7, so the converted values have to be kept in full
    // precision beside the text.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(path->x[i], x[i], 1e-9) << i;
        EXPECT_NEAR(path->y[i], y[i], 1e-9) << i;
    }
    EXPECT_EQ(path->window, v.canvas());
    EXPECT_EQ(path->lineColor, 40);
    EXPECT_EQ(v.map()->gObjList, QList<RGObject*>({other}));
    EXPECT_EQ(v.canvas()->gObjList, QList<RGObject*>({onCanvas, path}));
}

// Typing and changing the owner work on values held by the dialog: until OK, the path's nodes, its
// window and both object lists stay as they were.
TEST(DlgGOPath, CancelAfterAnOwnerChangeLeavesThePath)
{
    PathView v;
    RPath* path = v.addPath(otPolyline, openX, openY);
    v.run(
        false, 0,
        [](QDialog& form) {
            type(form, 0, 1, "21");
            choose(combo(form, "ownerCB"), 0);
        },
        "cancelButton");
    EXPECT_EQ(path->x, openX);
    EXPECT_EQ(path->y, openY);
    EXPECT_EQ(path->window, v.map());
    EXPECT_EQ(v.map()->gObjList, QList<RGObject*>({path}));
    EXPECT_TRUE(v.canvas()->gObjList.isEmpty());
}

TEST(DlgGOPath, CanvasCoordinatesOfAMapPath)
{
    PathView v;
    RPath* path = v.addPath(otPolyline, openX, openY);
    std::vector<double> x = openX;
    std::vector<double> y = openY;
    v.canvas()->convertCoords(v.map(), x.data(), y.data(), 3, true);
    // Item 0 is the canvas. No node is typed, so the change of coordinates alone has to convert
    // them.
    v.run(false, 0, [](QDialog& form) { choose(combo(form, "coordCB"), 0); });
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(path->x[i], x[i], 1e-9) << i;
    // window tells which coordinates the nodes are in, not who owns the path: it turns to the
    // canvas here while the path stays in the map's list.
    EXPECT_EQ(path->window, v.canvas());
    // Still the map's.
    EXPECT_EQ(v.map()->gObjList.first(), path);
}

TEST(DlgGOPath, NoPathRejectsWithoutAsking)
{
    PathView v;
    v.window.acceptedDialogs << "DlgGOPath";
    // The map's list is empty, so there is no object to edit. exec() has to reject even with isNew
    // true, which otherwise accepts an unchanged path, and the window must not have been asked.
    EXPECT_EQ(DlgGOPath(&v.window, &v.view, GOIdentifier(0, 0, -1), true, 0).exec(), QDialog::Rejected);
    EXPECT_TRUE(v.window.asked.isEmpty());
}
