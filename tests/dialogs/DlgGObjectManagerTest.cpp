/*
 * Checks the dialog that lists a window's graphics objects: its table texts, the buttons a
 * selection enables, and editing, copying, deleting, restacking, exporting and cancelling.
 * ManagedView supplies a map and a scatter window, and fillMap() puts objects in a fixed order on
 * which the row numbers in the tests rely. Some tests click the dialog's buttons directly, others
 * run it through exec() with queued scripts, also for the annotation dialog opened from within.
 * Objects are compared by their saved records, so a restored object counts as equal if it saves
 * the same text.
 */
#include "dialogs/views/DlgGObjectManager.h"

#include "ScriptedWindow.h"
#include "collops/FilterTestCollection.h"
#include "datawindows/DataWindowFixture.h"
#include "dialogs/views/DlgGOAnnotation.h"
#include "drawing/RWindow.h"
#include "gobjects/OgrFiles.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"
#include "maps/RMapWindow.h"
#include "views/MapViewSetup.h"

#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

// GoogleTest finds PrintTo by the namespace of the argument, so the overloads must stand in Qt's
// namespace, which these macros open if Qt was built with one. With them a failed comparison
// prints readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '[' << texts.join("|").toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

// Answers the export's file dialog with a chosen path and records the proposed one.
class ManagerWindow : public ScriptedWindow
{
public:
    bool getFileNameDlg(const QString& caption, int, const QString&, const QString&, QString& path, bool,
                        const QString&) override
    {
        asked << caption;
        // The path comes in as the proposal and goes out as the choice, so it has to be recorded
        // before it is overwritten.
        proposed = path;
        if (chosen.isEmpty())
            return false;
        path = chosen;
        return true;
    }
    QString proposed;
    // While this is empty, the file dialog answers as if it had been cancelled.
    QString chosen;
};

// The plain test map (window 0) and one scatter window (window 1) over 0..20 x 0..10.
struct ManagedView
{
    ManagedView() : view(&window, &data.collection)
    {
        installTestMap(view, data.collection);
        // The first window appended after the map becomes window 1, the one plot() returns.
        RDataWindow* w = view.appendDataWindow(nullptr, RDataWindow::SCATTER, 10, 2, 8, 2, 1, false, 0, false,
                                               QEL::missINT32, false);
        w->setDone(RDataWindow::EndOfSteps);
        w->setUserDomain(0, 20, 0, 10);
        RMainWindowServices::install(&window);
    }
    // Runs before the members are destroyed, so the services never point to a dead window. It
    // clears the one installed pointer, so two views must not overlap in time.
    ~ManagedView() { RMainWindowServices::install(nullptr); }
    RWindow* map() const { return view.window(0, true); }
    RWindow* plot() const { return view.window(1, true); }

    // The order of these members matters: the view is built with pointers to the window and the
    // collection, so it must be created after them and destroyed before them.
    ManagerWindow window;
    filtertest::Collection data;
    RView view;
};

// The fifth node repeats the first and closes the ring; the open path below ends elsewhere.
const double square[] = {0, 4, 4, 0, 0};
const double squareY[] = {10, 10, 14, 14, 10};
const double openX[] = {1, 3, 5.5};
const double openY[] = {2, 4, 6.25};

// The object is not put into any list; the caller does that. The type decides how the table shows
// it: a title type such as atXAxisTitle is listed as automatic, the default atUser is not.
RAnnotation* note(RWindow* w, const QString& text, RAnnotationType type = atUser)
{
    return new RAnnotation(w, text, 5, 20, 10, 0, RTextAlign(), 0, -1, -1, lwNone, lsSolid, type, true, false, true);
}

RPath* path(RWindow* w, RObjectType type, const double* x, const double* y, int n)
{
    return new RPath(w, type, ptDefault, x, y, n, -1, -1, 12, lwThin, lsSolid, false, tmNone, 3, tmNone, 3, true, true,
                     true);
}

// The flag cdt separates the two kinds the table names: a coastline file, or a shapefile that is
// described by its content.
RGraphicsFile* file(RWindow* w, const QString& path, bool cdt)
{
    return new RGraphicsFile(w, nullptr, path, cdt, stDot, 2, -1, 0, lwNone, lsSolid, 3, lwThin, lsSolid, true, true,
                             false);
}

// The map's list of every kind the manager names, top first: 11 objects.
void fillMap(ManagedView& v, const QString& pointFile, const QString& coastFile = "/data/coast.cdt")
{
    // Tests address these rows by number: 0 note, 1 axis title, 2 symbol, 3 polygon, 4 polyline, 5
    // coastline file, 6 point shapefile, 7 symbol set, 8 legend, 9 unit arrow, 10 unit dot. Rows
    // 1, 8, 9 and 10 are automatic, the other seven are not.
    RWindow* map = v.map();
    const double setX[] = {2, 3};
    const double setY[] = {20, 21};
    auto* set = new RSymbolSet(map, setX, setY, 2, stDot, 2, 0, 0, lwThin, lsSolid, -1, lwNone, lsSolid, true, "casts",
                               true, true, false);
    map->gObjList << note(map, "note") << note(map, "Depth", atXAxisTitle)
                  << new RSymbol(map, 5, 20, stSquare, 4, 0, 0, lwThin, lsSolid, true, true, true)
                  << path(map, otPolygon, square, squareY, 5) << path(map, otPolyline, openX, openY, 3)
                  << file(map, coastFile, true) << file(map, pointFile, false) << set;
    // Made after the set is in the list; the table later describes this legend as "1 symbol sets".
    RLegend* legend = map->autoCreateLegend();
    // The legend put itself somewhere; it goes after the set.
    map->gObjList.removeOne(legend);
    map->gObjList << legend;
    map->gObjList << new RUnitArrow(map, 1, 1, 1, "1 m/s", 0, 10, 31, 0, lwVeryThin, true, false, true)
                  << new RUnitDot(map, 1, 2, 1, 0, 0, lwThin, "1 unit", 0, 10, -1, -1, lwNone, true, false, true);
}

QStringList blanks(int n)
{
    QStringList texts;
    for (int i = 0; i < n; ++i)
        texts << QString();
    return texts;
}

// Reads the displayed texts of all rows, including the blank ones that fill a short table up to
// twelve.
QStringList column(const DlgGObjectManager& d, int c)
{
    QStringList texts;
    const QAbstractItemModel* model = d.form.table->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, c).data().toString();
    return texts;
}

// The object's graphics-object record: every property it keeps.
QString record(RGObject* object, RWindow* w)
{
    // A temporary file serves as buffer because save() writes to a FILE; closing it removes it.
    FILE* f = std::tmpfile();
    object->save(f, w);
    // C streams need a flush or a reposition between writing and reading.
    std::fflush(f);
    std::rewind(f);
    QByteArray bytes;
    char buffer[4096];
    size_t n;
    // Reads pieces of up to 4096 bytes until none are left, so a long path is not cut.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, int(n));
    std::fclose(f);
    return QString::fromUtf8(bytes);
}

// Automatic objects are left out by default, because a cancelled dialog need not bring all of them
// back at once.
QStringList records(RWindow* w, bool userOnly = true)
{
    QStringList list;
    for (RGObject* object : w->gObjList)
        if (!userOnly || !object->automatic)
            list << record(object, w);
    return list;
}

// Covers the eight buttons that act on objects. The names come in the order of this loop, not of
// the screen, and expected lists must use the same order.
QStringList enabledButtons(const DlgGObjectManager& d)
{
    QStringList names;
    for (QPushButton* b : {d.form.editButton, d.form.exportButton, d.form.copyButton, d.form.deleteButton,
                           d.form.topButton, d.form.upButton, d.form.downButton, d.form.bottomButton})
        if (b->isEnabled())
            names << b->text();
    return names;
}

void selectRows(DlgGObjectManager& d, const QList<int>& rows)
{
    QItemSelectionModel* s = d.form.table->selectionModel();
    // The loop below adds row by row, so without clearing, rows of the last selection would stay.
    s->clearSelection();
    for (int row : rows)
        s->select(d.form.table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A point shapefile and a coastline file beside it.
class PointFile
{
public:
    PointFile() : path(dir.filePath("stations.shp")), cdt(dir.filePath("coast.cdt"))
    {
        // One point in the layer is enough for the table to name the file "Shapefile - points".
        ogrfiles::writeLayer(path, wkbPoint, {{ogrfiles::fromWkt("POINT (1 2)"), ""}});
        QFile coast(cdt);
        // Opening for writing already creates the file; it stays empty.
        coast.open(QIODevice::WriteOnly);
    }
    // Must stay ahead of the two paths, which are initialised from it. The directory is removed
    // with this object, so tests declare it before the view that uses the files.
    QTemporaryDir dir;
    QString path;
    QString cdt;
};

} // namespace

TEST(DlgGObjectManager, TableNamesEveryKind)
{
    PointFile points;
    ManagedView v;
    fillMap(v, points.path);
    DlgGObjectManager d(&v.window, &v.view, 0);
    EXPECT_EQ(d.windowTitle(), "Map Graphics Objects");
    EXPECT_EQ(d.size(), QSize(635, 401));
    // Eleven objects and one blank row, as the table has at least twelve rows.
    EXPECT_EQ(column(d, 0),
              QStringList({"Annotation", "auto-Annotation", "Symbol", "Polygon", "Polyline", "CDT File",
                           "Shapefile - points", "Symbol Set", "auto-Legend", "auto-Unit Arrow", "auto-Unit Dot", ""}));
    // A path shows its first and last node with their numbers, as "1: 1 / 2 ... 3: 5.5 / 6.25" for
    // three nodes. Files show their name without folder and extension, and a unit dot has no
    // value.
    EXPECT_EQ(column(d, 1),
              QStringList({"note", "Depth", "square @ 5 / 20", "1: 0 / 10 ... 5: 0 / 10", "1: 1 / 2 ... 3: 5.5 / 6.25",
                           "coast", "stations", "casts - dot", "1 symbol sets", "1 m/s", "", ""}));
    EXPECT_EQ(d.form.table->model()->headerData(0, Qt::Horizontal).toString(), "Type");
    EXPECT_EQ(d.form.table->model()->headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_TRUE(d.form.selectionLabel->text().isEmpty() == false);
    EXPECT_EQ(d.form.selectionLabel->text(), "0 of 11 graphics objects selected");

    // A path without nodes has nothing to read.
    RPath empty(v.map(), otPolyline, ptDefault, openX, openY, 0, -1, -1, 12, lwThin, lsSolid, false, tmNone, 3, tmNone,
                3, true, true, true);
    QString type, value;
    // The function is static and fills both texts through references, so a path that is in no list
    // can be described too.
    DlgGObjectManager::tableTexts(&empty, type, value);
    EXPECT_EQ(value, "(no nodes)");
}

TEST(DlgGObjectManager, EmptyWindowOffersOnlyTheSelectionButtons)
{
    ManagedView v;
    DlgGObjectManager d(&v.window, &v.view, 1);
    EXPECT_EQ(d.windowTitle(), "Window 1 Graphics Objects");
    EXPECT_EQ(d.form.table->model()->rowCount(), 12);
    EXPECT_EQ(column(d, 0), blanks(12));
    // With no objects the label is empty and does not read "0 of 0".
    EXPECT_TRUE(d.form.selectionLabel->text().isEmpty());
    EXPECT_TRUE(enabledButtons(d).isEmpty());
    for (QPushButton* b : {d.form.selectAllButton, d.form.selectNonAutoButton, d.form.invertButton, d.form.okButton,
                           d.form.cancelButton}) {
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
        // OK and Cancel are clicked as well. Cancel comes last and sets the result checked below;
        // OK without a change has a test of its own.
        b->click();
    }
    // Selecting all and inverting must leave the blank rows alone.
    EXPECT_FALSE(d.form.table->selectionModel()->hasSelection());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // An id naming no window is the canvas.
    EXPECT_EQ(DlgGObjectManager(&v.window, &v.view, 7).windowTitle(), "Canvas Graphics Objects");
}

TEST(DlgGObjectManager, SelectionsAndTheButtonsTheyEnable)
{
    PointFile points;
    ManagedView v;
    fillMap(v, points.path);
    // One dialog serves all cases, so each selection also has to replace the one before it.
    DlgGObjectManager d(&v.window, &v.view, 0);
    const QStringList restack = {"Foreground", "Up", "Down", "Background"};
    const struct
    {
        const char* what;
        std::function<void(DlgGObjectManager&)> select;
        QString label;
        // With several objects selected, only Export and Delete are left, even if all of them are
        // automatic. A single one adds Edit, Copy or the restacking buttons by its kind and place:
        // the top row lacks Foreground and Up, and the symbol set lacks Copy.
        QStringList enabled;
    } cases[] = {
        {"an empty row", [](DlgGObjectManager& m) { selectRows(m, {11}); }, "0 of 11 graphics objects selected", {}},
        {"the user annotation on top",
         [](DlgGObjectManager& m) { selectRows(m, {0}); },
         "1 of 11 graphics objects selected",
         {"Edit", "Export", "Copy", "Delete", "Down", "Background"}},
        {"the axis title alone",
         [](DlgGObjectManager& m) { selectRows(m, {1}); },
         "1 of 11 graphics objects selected",
         {"Export", "Copy"}},
        {"a legend among others",
         [](DlgGObjectManager& m) {
             // Alone, the legend offers just Edit; together with a symbol it does not block Export
             // and Delete.
             selectRows(m, {2, 8});
         },
         "2 of 11 graphics objects selected",
         {"Export", "Delete"}},
        {"the legend alone",
         [](DlgGObjectManager& m) { selectRows(m, {8}); },
         "1 of 11 graphics objects selected",
         {"Edit"}},
        {"the unit arrow alone",
         [](DlgGObjectManager& m) { selectRows(m, {9}); },
         "1 of 11 graphics objects selected",
         {"Edit"}},
        {"the symbol set",
         [](DlgGObjectManager& m) { selectRows(m, {7}); },
         "1 of 11 graphics objects selected",
         {"Edit", "Export", "Delete", "Foreground", "Up", "Down", "Background"}},
        {"the last row, a unit dot",
         [](DlgGObjectManager& m) { selectRows(m, {10}); },
         "1 of 11 graphics objects selected",
         {"Export", "Copy"}},
        {"all",
         [](DlgGObjectManager& m) { m.form.selectAllButton->click(); },
         "All 11 graphics objects selected",
         {"Export", "Delete"}},
        {"all non-automatic",
         [](DlgGObjectManager& m) { m.form.selectNonAutoButton->click(); },
         "7 of 11 graphics objects selected",
         {"Export", "Delete"}},
        {"inverted from the non-automatic",
         [](DlgGObjectManager& m) {
             // Inverting the seven leaves the four automatic rows 1, 8, 9 and 10; the blank row is
             // not counted.
             m.form.selectNonAutoButton->click();
             m.form.invertButton->click();
         },
         "4 of 11 graphics objects selected",
         {"Export", "Delete"}},
        {"the select-all key",
         [](DlgGObjectManager& m) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
             // sendEvent delivers at once, so the event may live on the stack and the label is up
             // to date when the case is checked.
             QCoreApplication::sendEvent(m.form.table, &press);
         },
         "All 11 graphics objects selected",
         {"Export", "Delete"}},
        {"Shift+Ctrl+A",
         [](DlgGObjectManager& m) {
             // With Shift the key does the same as the button for non-automatic objects.
             QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
             QCoreApplication::sendEvent(m.form.table, &press);
         },
         "7 of 11 graphics objects selected",
         {"Export", "Delete"}},
    };
    for (const auto& c : cases) {
        c.select(d);
        EXPECT_EQ(d.form.selectionLabel->text(), c.label) << c.what;
        EXPECT_EQ(enabledButtons(d), c.enabled) << c.what;
    }
    // Non-automatic rows only.
    d.form.selectNonAutoButton->click();
    QList<int> selected;
    // Row 11 is the blank one and must not be selected either.
    for (int row = 0; row < 12; ++row)
        if (d.form.table->selectionModel()->isSelected(d.form.table->model()->index(row, 0)))
            selected << row;
    EXPECT_EQ(selected, QList<int>({0, 2, 3, 4, 5, 6, 7}));
    // Selecting is not a change, so OK would still end rejected.
    EXPECT_EQ(d.changeCount, 0);
}

TEST(DlgGObjectManager, RestackingCopyingAndDeleting)
{
    ManagedView v;
    RWindow* map = v.map();
    // The test owns these four and puts the same pointers into the list for each case.
    QList<RGObject*> objects;
    for (const char* text : {"a", "b", "c", "d"})
        objects << note(map, text);
    const struct
    {
        const char* what;
        int row;
        // A pointer to member, because the button does not exist until the case has built its
        // dialog.
        QPushButton* DlgGObjectManager::Form::*button;
        // The texts from top to bottom after the click. From "abcd", Foreground on row 2 moves c
        // to the front and gives "cabd"; Background on row 1 moves b to the end and gives "acdb".
        QString order;
        int selectedRow;
    } cases[] = {
        {"Foreground", 2, &DlgGObjectManager::Form::topButton, "cabd", 0},
        {"Background", 1, &DlgGObjectManager::Form::bottomButton, "acdb", 3},
        {"Up", 2, &DlgGObjectManager::Form::upButton, "acbd", 1},
        {"Down", 1, &DlgGObjectManager::Form::downButton, "acbd", 2},
        {"Up on the first row does nothing", 0, &DlgGObjectManager::Form::upButton, "abcd", 0},
        {"Down on the last row does nothing", 3, &DlgGObjectManager::Form::downButton, "abcd", 3},
    };
    for (const auto& c : cases) {
        map->gObjList = objects;
        DlgGObjectManager d(&v.window, &v.view, 0);
        selectRows(d, {c.row});
        QPushButton* b = d.form.*(c.button);
        // Read before the click, since the moved object may reach an end of the list, where the
        // button is disabled.
        const bool enabled = b->isEnabled();
        // Qt ignores a click on a disabled button, which is how the two "does nothing" cases leave
        // the list alone.
        b->click();
        QString order;
        for (RGObject* o : map->gObjList)
            order += static_cast<RAnnotation*>(o)->text;
        EXPECT_EQ(order, c.order) << c.what;
        // The selection follows the moved object, so a second click moves the same one on.
        EXPECT_EQ(d.firstSelected, c.selectedRow) << c.what;
        EXPECT_EQ(d.changeCount, enabled ? 1 : 0) << c.what;
        EXPECT_EQ(enabled, c.order != "abcd") << c.what;
        // The window must drop the pointers, because the test deletes the objects itself after the
        // loop.
        map->gObjList.clear();
    }
    qDeleteAll(objects);

    // Copy puts the copy on top and lists all objects past the twelve rows.
    for (int i = 0; i < 12; ++i)
        map->gObjList << note(map, QString::number(i));
    DlgGObjectManager d(&v.window, &v.view, 0);
    // Row 5 holds the note "5"; after the copy that text is on top, and "11" has moved to row 12,
    // past the usual twelve rows.
    selectRows(d, {5});
    d.form.copyButton->click();
    ASSERT_EQ(map->gObjList.size(), 13);
    EXPECT_EQ(d.form.table->model()->rowCount(), 13);
    EXPECT_EQ(column(d, 1).first(), "5");
    EXPECT_EQ(column(d, 1).last(), "11");
    EXPECT_EQ(d.firstSelected, 0);
    // Deleting the selection keeps automatic objects and empties the rows past the rest.
    map->gObjList.prepend(note(map, "title", atYAxisTitle));
    // The title was put into the list behind the dialog's back, so the table has to be read again.
    d.updateTableData();
    d.form.selectAllButton->click();
    d.form.deleteButton->click();
    ASSERT_EQ(map->gObjList.size(), 1);
    EXPECT_EQ(static_cast<RAnnotation*>(map->gObjList.first())->text, "title");
    // One object is left and the table shrinks back to its twelve rows, not below them.
    EXPECT_EQ(d.form.table->model()->rowCount(), 12);
    EXPECT_EQ(column(d, 1), QStringList({"title"}) + blanks(11));
    EXPECT_EQ(d.form.selectionLabel->text(), "0 of 1 graphics objects selected");
    // One for the copy and one for each of the thirteen deleted notes; the title that stayed is
    // not counted.
    EXPECT_EQ(d.changeCount, 14);
}

TEST(DlgGObjectManager, OkIsAcceptedOnlyAfterAChange)
{
    const struct
    {
        const char* what;
        // Up followed by Down restores the order but still ends accepted: the dialog goes by the
        // actions done, not by comparing the list.
        QStringList buttons;
        int result;
    } cases[] = {
        {"nothing done", {}, QDialog::Rejected},
        {"Up then Down", {"upButton", "downButton"}, QDialog::Accepted},
    };
    for (const auto& c : cases) {
        ManagedView v;
        v.map()->gObjList << note(v.map(), "a") << note(v.map(), "b");
        const QStringList before = records(v.map());
        v.window.dialogScripts["DlgGObjectManager"] << [&c](QDialog& form) {
            auto& d = static_cast<DlgGObjectManager&>(form);
            // Row 1 moves up to row 0 and stays selected, so Down can take the same object back.
            selectRows(d, {1});
            for (const QString& name : c.buttons)
                ScriptedWindow::clickButton(form, name);
            ScriptedWindow::clickButton(form, "okButton");
            return false;
        };
        EXPECT_EQ(DlgGObjectManager(&v.window, &v.view, 0).exec(), c.result) << c.what;
        EXPECT_EQ(records(v.map()), before) << c.what;
    }
}

TEST(DlgGObjectManager, CancelRestoresTheObjectsAsTheyWere)
{
    PointFile points;
    ManagedView v;
    fillMap(v, points.path);
    RWindow* map = v.map();
    // The state that Cancel must restore, as records of the non-automatic objects.
    const QStringList before = records(map);
    // Queued before the manager is run, because the annotation dialog opens while the manager's
    // script is still at work.
    v.window.dialogScripts["DlgGOAnnotation"] << [](QDialog& form) {
        auto& a = static_cast<DlgGOAnnotation&>(form);
        a.form.leText->setText("edited");
        a.form.cbTextColor->setCurrentIndex(9);
        ScriptedWindow::clickButton(form, "okButton");
        return false;
    };
    v.window.dialogScripts["DlgGObjectManager"] << [](QDialog& form) {
        auto& d = static_cast<DlgGObjectManager&>(form);
        selectRows(d, {0});
        d.form.editButton->click();
        // The edit goes to the object at once, before the manager is accepted, so Cancel has
        // something to undo.
        EXPECT_EQ(column(d, 1).first(), "edited");
        d.form.copyButton->click();
        // The copy on top pushed the other rows down by one, so the polygon, once row 3, is now
        // row 4.
        selectRows(d, {4});
        d.form.topButton->click();
        // The automatic title among them stays.
        selectRows(d, {3, 4, 5});
        d.form.deleteButton->click();
        // The list now begins with polygon, copy, edited note and title, so row 2 is the edited
        // note.
        selectRows(d, {2});
        d.form.bottomButton->click();
        // Edit, copy, to the front and to the back count one each, and the deletion counts two,
        // for the symbol and the polyline.
        EXPECT_EQ(d.changeCount, 6);
        ScriptedWindow::clickButton(form, "cancelButton");
        return true;
    };
    EXPECT_EQ(DlgGObjectManager(&v.window, &v.view, 0).exec(), QDialog::Rejected);
    // The automatic title went with the rest and comes back with the next drawing; the legend
    // comes back at once.
    EXPECT_EQ(records(map), before);
    EXPECT_EQ(map->gObjects(otAnnotation, atXAxisTitle).size(), 0);
    EXPECT_EQ(map->gObjects(otLegend, 0).size(), 1);
}

TEST(DlgGObjectManager, CancelAfterAnEditMovedAnAnnotationAway)
{
    ManagedView v;
    RWindow* map = v.map();
    map->gObjList << note(map, "moved") << note(map, "stays");
    // An object of its own in the target window shows whether Cancel leaves that list as it was,
    // too.
    v.plot()->gObjList << note(v.plot(), "theirs");
    const QStringList mapBefore = records(map);
    const QStringList plotBefore = records(v.plot());
    v.window.dialogScripts["DlgGOAnnotation"] << [](QDialog& form) {
        auto& a = static_cast<DlgGOAnnotation&>(form);
        // The owners are canvas, map and window 1, so position 2 moves the annotation to the plot.
        a.form.cbOwner->setCurrentIndex(2);
        // Setting the index does not send activated, so it is emitted as for a user's choice.
        emit a.form.cbOwner->activated(2);
        ScriptedWindow::clickButton(form, "okButton");
        return false;
    };
    v.window.dialogScripts["DlgGObjectManager"] << [&v](QDialog& form) {
        auto& d = static_cast<DlgGObjectManager&>(form);
        selectRows(d, {0});
        d.form.editButton->click();
        EXPECT_EQ(v.plot()->gObjList.size(), 2);
        // The moved annotation has left the table, the next one has come up to row 0, and the
        // selection rests there.
        EXPECT_EQ(column(d, 1).mid(0, 2), QStringList({"stays", ""}));
        EXPECT_EQ(d.firstSelected, 0);
        ScriptedWindow::clickButton(form, "cancelButton");
        return true;
    };
    EXPECT_EQ(DlgGObjectManager(&v.window, &v.view, 0).exec(), QDialog::Rejected);
    EXPECT_EQ(records(map), mapBefore);
    // Cancel has to mend two lists: the annotation returns to its place in the map, and the plot
    // is left with its own alone.
    EXPECT_EQ(records(v.plot()), plotBefore);
}

TEST(DlgGObjectManager, CancelledTitlesComeBackWithTheNextDrawing)
{
    dwfixture::View v(dwfixture::profiles(), {0, 1, 2, 3, 4});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    w->setPlotMode(RDataWindow::ColoredDots);
    w->setGeometry(10, 4, 8, 4, true);
    RDataWindow *a, *b;
    w->prepare(&a, &b);
    // The titles are made by drawing, so the window is painted into a pixmap that nobody sees.
    const auto draw = [w] {
        QPixmap pixmap(w->effCanvasWidth, w->effCanvasHeight);
        QPainter painter(&pixmap);
        w->draw(&painter, nullptr, nullptr);
    };
    draw();
    const int titles = w->gObjects(otAnnotation, atXAxisTitle).size() + w->gObjects(otAnnotation, atYAxisTitle).size();
    // With no titles at the start, the final comparison would be 0 with 0 and prove nothing.
    ASSERT_GT(titles, 0);
    // Placed in front so that row 0 is an object that may be deleted.
    w->gObjList.prepend(note(w, "mine"));
    ScriptedWindow window;
    RMainWindowServices::install(&window);
    {
        // The dialog is not executed here; clicking its buttons is enough to run the actions and
        // set the result.
        DlgGObjectManager d(&window, &v.view, 1);
        selectRows(d, {0});
        d.form.deleteButton->click();
        d.form.cancelButton->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    // The deleted note is back, while the automatic titles are gone until the window is drawn
    // again.
    ASSERT_EQ(w->gObjList.size(), 1);
    EXPECT_EQ(static_cast<RAnnotation*>(w->gObjList.first())->text, "mine");
    draw();
    // The same number as before: the titles are made anew and not doubled.
    EXPECT_EQ(w->gObjects(otAnnotation, atXAxisTitle).size() + w->gObjects(otAnnotation, atYAxisTitle).size(), titles);
    // The installed window is a local of this test, so it must be taken out before it goes out of
    // scope.
    RMainWindowServices::install(nullptr);
}

TEST(DlgGObjectManager, ExportProposesTheViewAndWindowName)
{
    const struct
    {
        QString viewFile;
        int window;
        // View name, underscore, window name and ".gob". Characters such as ":" and "*" become
        // underscores. With 300 letters the name is cut to 251, which with the four of ".gob"
        // makes 255, so the window name drops out altogether.
        QString name;
    } cases[] = {
        {"/views/Survey.qvw", 0, "Survey_Map.gob"},
        {"/views/Survey.qvw", -1, "Survey_Canvas.gob"},
        {"/views/Survey.qvw", 2, "Survey_Window 2.gob"},
        {"/views/a:b*c.qvw", 0, "a_b_c_Map.gob"},
        {"/views/" + QString(300, 'x') + ".qvw", 0, QString(251, 'x') + ".gob"},
    };
    ManagedView v;
    for (const auto& c : cases) {
        // Only the name is used; no such view file has to exist.
        v.view.filePath = c.viewFile;
        EXPECT_EQ(DlgGObjectManager::proposedExportName(&v.view, c.window), c.name) << c.viewFile.toStdString();
    }
}

TEST(DlgGObjectManager, TheOpenPathExportsAsOneLine)
{
    PointFile points;
    ManagedView v;
    fillMap(v, points.path);
    v.view.filePath = "/views/Survey.qvw";
    QTemporaryDir out;
    DlgGObjectManager d(&v.window, &v.view, 0);
    // The open path alone as a shapefile: one line feature.
    v.window.chosen = out.filePath("open.shp");
    // Row 4 is the polyline with three nodes.
    selectRows(d, {4});
    d.form.exportButton->click();
    // The caption ends in the single ellipsis character U+2026, not in three dots.
    EXPECT_EQ(v.window.asked, QStringList({QStringLiteral("Export GObjects") + QChar(0x2026)}));
    // The file dialog appends the chosen filter's extension.
    EXPECT_TRUE(v.window.proposed.endsWith("/Survey_Map")) << v.window.proposed.toStdString();
    // An export leaves the objects alone and does not count as a change.
    EXPECT_EQ(d.changeCount, 0);
    EXPECT_EQ(v.map()->gObjList.size(), 11);
    const std::vector<ogrfiles::LayerContent> layers = ogrfiles::readLayers(v.window.chosen);
    ASSERT_EQ(layers.size(), 1u);
    // The ends of the path differ, so it has to arrive as a line and not as a polygon.
    EXPECT_EQ(layers[0].type, wkbLineString);
    EXPECT_EQ(layers[0].wkts.size(), 1u);
    const QString ogrinfo = QStandardPaths::findExecutable("ogrinfo");
    // The GDAL tool is optional: without it the test ends here, with the checks on the layer
    // already done.
    if (ogrinfo.isEmpty())
        return;
    QProcess info;
    // All layers, summary only, so the geometry type and the feature count are printed but not the
    // coordinates.
    info.start(ogrinfo, {"-al", "-so", v.window.chosen});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString summary = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(summary.contains("Geometry: Line String")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Feature Count: 1")) << summary.toStdString();
}

TEST(DlgGObjectManager, ExportedObjectsImportBack)
{
    PointFile points;
    QStringList exported;
    QTemporaryDir out;
    const QString gob = out.filePath("all.gob");
    {
        // This view lives in a block of its own, because its destructor uninstalls the services
        // and would otherwise take away those of the second view.
        ManagedView v;
        // The coastline path is one that exists on disk, unlike the default of fillMap().
        fillMap(v, points.path, points.cdt);
        v.window.chosen = gob;
        DlgGObjectManager d(&v.window, &v.view, 0);
        d.form.selectNonAutoButton->click();
        d.form.exportButton->click();
        EXPECT_EQ(v.window.boxes.size(), 1);
        // value(0) gives an empty text if no box was shown, so the check fails without reading
        // past the list.
        EXPECT_TRUE(v.window.boxes.value(0).startsWith("Graphics Export: 7 graphics object(s)"));
        exported = records(v.map());
    }
    ManagedView back;
    EXPECT_EQ(back.view.importGObjectsFromGobFile(gob, 0), 7);
    QStringList imported = records(back.map());
    // Both sides are sorted, so the test asks for the same objects and not for the same order.
    imported.sort();
    exported.sort();
    EXPECT_EQ(imported, exported);
}

TEST(DlgGObjectManager, ManyObjectsWithLongPathsOpenAtOnce)
{
    ManagedView v;
    std::vector<double> x(100000), y(100000);
    for (size_t i = 0; i < x.size(); ++i) {
        // x runs over 0 to 19.5 in halves and y over 0 to 9, so the nodes stay within the plot's
        // domain. The last one, i = 99999, has remainders 39 and 9 and lies at 19.5 / 9, the end
        // shown in the table.
        x[i] = double(i % 40) / 2;
        y[i] = double(i % 10);
    }
    for (int i = 0; i < 990; ++i)
        v.plot()->gObjList << note(v.plot(), QString::number(i));
    for (int i = 0; i < 10; ++i)
        v.plot()->gObjList << path(v.plot(), otPolyline, x.data(), y.data(), int(x.size()));
    DlgGObjectManager d(&v.window, &v.view, 1);
    // 990 notes and 10 paths of 100000 nodes each; with more than twelve objects there are no
    // blank rows.
    EXPECT_EQ(d.form.table->model()->rowCount(), 1000);
    EXPECT_EQ(column(d, 1).at(999), "1: 0 / 0 ... 100000: 19.5 / 9");
    d.form.selectAllButton->click();
    EXPECT_EQ(d.form.selectionLabel->text(), "All 1000 graphics objects selected");
    d.form.invertButton->click();
    // Inverting a full selection leaves nothing selected.
    EXPECT_EQ(d.selectedCount, 0);
}
