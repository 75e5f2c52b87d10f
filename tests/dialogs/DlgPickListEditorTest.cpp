/*
 * Drives the pick list editor dialog against a small map view and checks that it edits a copy of
 * the map window's list. Each test builds the view first and then a dialog on its collection,
 * selects rows, clicks buttons, and compares table, copy and map list. The map's list may differ
 * from the copy until OK is clicked, so the order of checks around that click matters. Station ids
 * count from 0 in the lists but are shown from 1 in the table and in titles.
 */
#include "dialogs/selection/DlgPickListEditor.h"

#include "ScriptedWindow.h"
#include "Shots.h"
#include "maps/MapWindowFixture.h"

#include "drawing/RColorScale.h"
#include "ui/RSymbolWidget.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using maptest::MapView;
using maptest::station;

// A map view of stations of the cruises A, B and C (ids 0, 1, 2), the first n picked in that order,
// the view current for the dialogs.
struct PickedView
{
    // The body stores a pointer to a member of this same object, so a copy would still point at
    // the view of the original. Declare it before the dialog, so that it is destroyed after the
    // dialog that uses its collection. With only three stations, picked must stay within 0 to 3.
    explicit PickedView(int picked) : v(stations())
    {
        v.window.shownView = &v.view;
        // Fill and line colour follow the id: station 2 gets fill 6 and line colour 4. A test can
        // therefore tell from the properties alone which station they were picked for.
        for (int i = 0; i < picked; ++i)
            v.map->pickedStations.append(i, SymbolType(i % 8), 4 + i, lwThin, 0, 2 + i, lsSolid,
                                         RTextAlign(RTextAlign::LeftTop));
    }
    static std::vector<maptest::StoredStation> stations()
    {
        return {station("A", "1", 0, 20), station("B", "2", 10, 30), station("C", "3", 20, 40)};
    }
    // Reads the map window's own list at each call, not the copy the dialog works on.
    QList<int> mapList() const { return v.map->pickedStations.stationIds; }

    MapView v;
};

// Replaces the selection with the given rows; an empty list leaves nothing selected. It goes
// through the selection model because plain Select adds to what is selected, and because this does
// not move the table's current row.
void selectRows(QTableWidget* table, const QList<int>& rows)
{
    table->clearSelection();
    for (int row : rows)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Gives one digit per button in the order of the loop, 1 for enabled. With the first of three rows
// selected the result is "01110011": Top and Up are off, Down and Bottom are on.
QString enabled(const DlgPickListEditor& d)
{
    QString bits;
    for (const QPushButton* b : {d.buttonAdd, d.buttonEdit, d.buttonRemove, d.buttonClear, d.buttonTop, d.buttonUp,
                                 d.buttonDown, d.buttonBottom})
        bits += b->isEnabled() ? '1' : '0';
    return bits;
}

// Reads the texts of one column from top to bottom. Every cell of that column must hold an item,
// since item() returns null for an empty cell and the result is dereferenced.
QStringList column(const QTableWidget* table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << table->item(r, c)->text();
    return texts;
}

} // namespace

// The editor opens on the map window's list: one row per entry with its preview, the station id
// and the station's names.
TEST(DlgPickListEditor, TheTableShowsTheList)
{
    PickedView p(3);
    DlgPickListEditor dialog(nullptr, &p.v.data.collection);
    EXPECT_EQ(dialog.windowTitle(), "Pick List Editor");
    QTableWidget* table = dialog.tbl;
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Symbol");
    EXPECT_EQ(column(table, 1), (QStringList {"1", "2", "3"}));
    EXPECT_EQ(column(table, 2), (QStringList {"A", "B", "C"}));
    EXPECT_EQ(column(table, 3), (QStringList {"1 (B)", "2 (B)", "3 (B)"}));
    // The symbol column has items with empty text; what the user sees there is the cell widget
    // checked next.
    EXPECT_EQ(column(table, 0), (QStringList {"", "", ""}));
    EXPECT_NE(table->cellWidget(0, 0)->findChild<RSymbolWidget*>(), nullptr);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(dialog.buttonAdd->toolTip(), "The 'Add Station' functionality is not yet implemented!");
    dialog.show();
    EXPECT_TRUE(saveShot(dialog, "DlgPickListEditor.png"));
}

// Which buttons the selection enables (Add, Edit, Remove, Remove All, Foreground, Up, Down,
// Background).
TEST(DlgPickListEditor, TheSelectionEnablesTheButtons)
{
    // With two rows selected only Remove and Remove All stay on, as editing and moving need a
    // single row. A single entry that is both first and last gets no move button.
    const struct
    {
        int picked;
        QList<int> selected;
        const char* expected;
    } cases[] = {
        {0, {}, "00000000"},  {1, {}, "00010000"},  {1, {0}, "01110000"},    {3, {0}, "01110011"},
        {3, {1}, "01111111"}, {3, {2}, "01111100"}, {3, {0, 2}, "00110000"},
    };
    for (const auto& c : cases) {
        PickedView p(c.picked);
        DlgPickListEditor dialog(nullptr, &p.v.data.collection);
        selectRows(dialog.tbl, c.selected);
        EXPECT_EQ(enabled(dialog), c.expected) << c.picked << " " << c.selected.size();
        // The first selected row is expected, so {0, 2} gives 0, and -1 when nothing is selected.
        EXPECT_EQ(dialog.selectedRow(), c.selected.value(0, -1));
    }
}

// Each move from A, B, C; the moved row stays current, the map window's list changes on OK only.
TEST(DlgPickListEditor, MovesReorderTheCopy)
{
    // The order lists the ids from top to bottom after the click, and current is where the moved
    // row ends. Moving row 0 to the bottom turns {0, 1, 2} into {1, 2, 0} with current row 2.
    const struct
    {
        int row;
        const char* button;
        QList<int> order;
        int current;
    } cases[] = {
        {2, "buttonTop", {2, 0, 1}, 0},
        {1, "buttonUp", {1, 0, 2}, 0},
        {0, "buttonDown", {1, 0, 2}, 1},
        {0, "buttonBottom", {1, 2, 0}, 2},
    };
    for (const auto& c : cases) {
        PickedView p(3);
        DlgPickListEditor dialog(nullptr, &p.v.data.collection);
        selectRows(dialog.tbl, {c.row});
        ScriptedWindow::clickButton(dialog, c.button);
        EXPECT_EQ(dialog.picks.stationIds, c.order) << c.button;
        QStringList ids;
        // The table shows id + 1, so the order {2, 0, 1} must read "3", "1", "2".
        for (int id : c.order)
            ids << QString::number(id + 1);
        EXPECT_EQ(column(dialog.tbl, 1), ids) << c.button;
        EXPECT_EQ(dialog.tbl->currentRow(), c.current) << c.button;
        EXPECT_EQ(dialog.selectedRow(), c.current) << c.button;
        // The properties moved with the station.
        SymbolType symbol;
        int fill, frameColor, lineColor;
        LineWidth width;
        LineStyle style;
        RTextAlign align;
        dialog.picks.properties(c.current, symbol, fill, width, frameColor, lineColor, style, align);
        // The fixture gave each station the fill 4 + id. After the move to the top, row 0 holds
        // station 2 and its fill must be 6.
        EXPECT_EQ(fill, 4 + c.order[c.current]) << c.button;
        EXPECT_EQ(p.mapList(), (QList<int> {0, 1, 2})) << c.button;
        ScriptedWindow::clickButton(dialog, "buttonOk");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(p.mapList(), c.order) << c.button;
    }
}

// A move up and back down counts: OK writes the unchanged list and ends Accepted. OK without an
// edit ends Rejected and writes nothing back.
TEST(DlgPickListEditor, OkWritesBackOnlyAfterAnEdit)
{
    {
        PickedView p(3);
        DlgPickListEditor dialog(nullptr, &p.v.data.collection);
        selectRows(dialog.tbl, {1});
        dialog.buttonUp->click();
        // Works without selecting again because the moved row stays selected: {0, 1, 2} becomes
        // {1, 0, 2} and then {0, 1, 2} again.
        dialog.buttonDown->click();
        EXPECT_EQ(dialog.picks.stationIds, (QList<int> {0, 1, 2}));
        // The map's list, changed meanwhile, is replaced by the copy.
        p.v.map->pickedStations.remove(2);
        dialog.buttonOk->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(p.mapList(), (QList<int> {0, 1, 2}));
    }
    PickedView p(3);
    DlgPickListEditor dialog(nullptr, &p.v.data.collection);
    // Makes the map's list differ from the dialog's copy, so that a write on OK would show as a
    // third entry coming back.
    p.v.map->pickedStations.remove(2);
    dialog.buttonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(p.mapList(), (QList<int> {0, 1}));
}

// Remove takes every selected row in one step; Remove All empties the list without a question.
TEST(DlgPickListEditor, RemoveAndRemoveAll)
{
    PickedView p(3);
    DlgPickListEditor dialog(nullptr, &p.v.data.collection);
    // The rows are not adjacent on purpose. Removing row 0 first shifts row 2 to row 1, so a
    // removal by stale row numbers would leave the wrong entries.
    selectRows(dialog.tbl, {0, 2});
    dialog.buttonRemove->click();
    EXPECT_EQ(dialog.picks.stationIds, QList<int> {1});
    EXPECT_EQ(column(dialog.tbl, 1), QStringList {"2"});
    // The surviving entry moved from row 1 to row 0 and must bring exactly one preview with it.
    EXPECT_EQ(dialog.tbl->cellWidget(0, 0)->findChildren<RSymbolWidget*>().size(), 1);
    dialog.buttonClear->click();
    EXPECT_EQ(dialog.picks.count(), 0);
    EXPECT_EQ(dialog.tbl->rowCount(), 0);
    EXPECT_EQ(enabled(dialog), "00000000");
    EXPECT_TRUE(p.v.window.asked.isEmpty()) << p.v.window.asked.join(", ").toStdString();
    EXPECT_TRUE(p.v.window.boxes.isEmpty());
    EXPECT_EQ(p.mapList(), (QList<int> {0, 1, 2}));
    dialog.buttonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(p.mapList().isEmpty());
}

// An entry without a symbol is previewed as a dot in its fill colour and shows "(none)"; the
// "(none)" entries disable the colours they would use. OK writes type and width as index - 1 and
// the alignment; Cancel leaves entry, table and count.
TEST(DlgPickListEditor, ThePickedStationEditor)
{
    PickedView p(2);
    // Symbol -1 and lwNone stand for "(none)", which is index 0 in both combo boxes. The colours
    // 6, 3 and 5 all differ, so a mix-up of fill, frame and line colour would show.
    p.v.map->pickedStations.setProperties(1, static_cast<SymbolType>(-1), 6, lwNone, 3, 5, lsDashed,
                                          RTextAlign(RTextAlign::CenterCenter));
    DlgPickListEditor dialog(nullptr, &p.v.data.collection);
    dialog.show();
    QWidget* holder = dialog.tbl->cellWidget(1, 0);
    // The pointer is used again at the end of the test, so an edit has to update this widget in
    // place rather than replace it.
    auto* preview = holder->findChild<RSymbolWidget*>();
    ASSERT_NE(preview, nullptr);
    const QImage image = preview->grab().toImage();
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), p.v.map->colorScale.colors.at(6).rgb());

    QStringList opened;
    QString title;
    // The script runs while the click on Edit is being handled, so the captured locals are filled
    // once click() returns. Its return value matches the button it clicks: false for Cancel, true
    // for OK.
    p.v.window.dialogScripts["DlgPickedStatEditor"] << [&](QDialog& form) {
        title = form.windowTitle();
        auto* type = form.findChild<QComboBox*>("cbSymType");
        auto* fill = form.findChild<QComboBox*>("cbFillCol");
        auto* width = form.findChild<QComboBox*>("cbBrdWidth");
        auto* frame = form.findChild<QComboBox*>("cbBrdCol");
        opened << type->currentText() << QString::number(fill->isEnabled()) << width->currentText()
               << QString::number(frame->isEnabled()) << form.findChild<QComboBox*>("cbLStyle")->currentText()
               << fill->currentText() << form.findChild<QComboBox*>("cbLCol")->currentText();
        EXPECT_TRUE(saveShot(form, "DlgPickedStatEditor.png"));
        type->setCurrentIndex(1);
        EXPECT_TRUE(fill->isEnabled());
        width->setCurrentIndex(3);
        EXPECT_TRUE(frame->isEnabled());
        width->setCurrentIndex(0);
        EXPECT_FALSE(frame->isEnabled());
        // Leaves the form with values unlike the stored ones, so that Cancel has something to
        // discard.
        type->setCurrentIndex(3);
        fill->setCurrentIndex(fill->findText("9"));
        form.findChild<QComboBox*>("cbXAlign")->setCurrentIndex(2);
        form.findChild<QComboBox*>("cbYAlign")->setCurrentIndex(0);
        ScriptedWindow::clickButton(form, "buttonCancel");
        return false;
    };
    selectRows(dialog.tbl, {1});
    dialog.buttonEdit->click();
    EXPECT_EQ(title, "Station ID: 2 - Properties");
    EXPECT_EQ(opened, (QStringList {"(none)", "0", "(none)", "0", "dashed", "6", "5"}));
    // Cancelled: nothing changed.
    EXPECT_EQ(dialog.changeCount, 0);
    SymbolType symbol;
    int fill, frameColor, lineColor;
    LineWidth width;
    LineStyle style;
    RTextAlign align;
    dialog.picks.properties(1, symbol, fill, width, frameColor, lineColor, style, align);
    EXPECT_EQ(int(symbol), -1);
    EXPECT_EQ(fill, 6);
    // A widget has focus only in an active window, so the check also passes where the platform
    // does not activate the dialog.
    EXPECT_TRUE(dialog.tbl->hasFocus() || !dialog.isActiveWindow());

    p.v.window.dialogScripts["DlgPickedStatEditor"] << [](QDialog& form) {
        form.findChild<QComboBox*>("cbSymType")->setCurrentIndex(3);
        auto* fill = form.findChild<QComboBox*>("cbFillCol");
        fill->setCurrentIndex(fill->findText("9"));
        form.findChild<QComboBox*>("cbBrdWidth")->setCurrentIndex(0);
        form.findChild<QComboBox*>("cbLStyle")->setCurrentIndex(2);
        form.findChild<QComboBox*>("cbXAlign")->setCurrentIndex(2);
        form.findChild<QComboBox*>("cbYAlign")->setCurrentIndex(0);
        ScriptedWindow::clickButton(form, "buttonOk");
        return true;
    };
    // Row 1 is still selected after the cancelled edit, so this click opens the same entry with
    // the second script.
    dialog.buttonEdit->click();
    dialog.picks.properties(1, symbol, fill, width, frameColor, lineColor, style, align);
    // Index 3 was chosen in the form, so the stored value is 2.
    EXPECT_EQ(symbol, stTriangle - 1);
    EXPECT_EQ(fill, 9);
    EXPECT_EQ(width, lwNone);
    // The frame colour is kept although the width "(none)" leaves its combo box disabled.
    EXPECT_EQ(frameColor, 3);
    EXPECT_EQ(lineColor, 5);
    EXPECT_EQ(style, lsDotted);
    EXPECT_EQ(align.alignment(), RTextAlign::RightTop);
    EXPECT_GT(dialog.changeCount, 0);
    EXPECT_EQ(dialog.tbl->currentRow(), 1);
    EXPECT_EQ(preview->symbolType, stDiamond);
    EXPECT_EQ(preview->color, 9);
}
