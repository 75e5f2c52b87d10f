/*
 * Fills a table dialog with generated cell texts and checks its form, clipboard copy, search,
 * column widths, scrolling and row heights. Table builds the columns and hands out pointers to
 * them, and the helpers reduce the dialog's state to a row number or to lines of text that can be
 * compared. The search tests type into the search box and then step through the matches, following
 * the selection. Tests that depend on geometry show the dialog and, after resizing it, process
 * events before they measure. The last two tests need no dialog: they apply the row height
 * functions to bare table views.
 */
#include "ui/DlgStdDisplayTable.h"

#include "DialogTestWindow.h"
#include "ui/ListFont.h"
#include "ui/RSearchBox.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Columns of texts "r<row>c<column>", rows and columns counted from 1, with some cells replaced.
struct Table
{
    explicit Table(int rows, int columnCount = 4)
    {
        for (int c = 0; c < columnCount; ++c) {
            QStringList column;
            for (int r = 0; r < rows; ++r)
                column << QStringLiteral("r%1c%2").arg(r + 1).arg(c + 1);
            lists << column;
            headers << QStringLiteral("Header %1").arg(c + 1);
            toolTips << QStringLiteral("Tip %1").arg(c + 1);
        }
    }
    // Points at the strings lists held by this object, not at copies. The Table must outlive the
    // use of the pointers, and lists must not grow in the meantime; the tests replace cells before
    // they call this.
    QList<const QStringList*> columns() const
    {
        QList<const QStringList*> pointers;
        for (const QStringList& list : lists)
            pointers << &list;
        return pointers;
    }
    QList<QStringList> lists;
    QStringList headers;
    QStringList toolTips;
};

int selectedRowOf(const DlgStdDisplayTable& dialog)
{
    const QModelIndexList rows = dialog.table->selectionModel()->selectedRows();
    // Anything but a single selected row gives a negative number that still tells the count: none
    // gives -1, two give -3. It can't be mistaken for a row.
    return rows.size() == 1 ? rows.first().row() : -rows.size() - 1;
}

QStringList clipboardLines()
{
    // Text that ends in a line feed yields an empty last entry, which the callers count.
    return QApplication::clipboard()->text().split('\n');
}

void resizeTo(DlgStdDisplayTable& dialog, int width, int height)
{
    // Delivers the event at once, even to a dialog that is not shown, for which Qt would put off a
    // real resize. The dialog's own size does not change, so a handler has to take the width from
    // the event.
    QResizeEvent event(QSize(width, height), dialog.size());
    QApplication::sendEvent(&dialog, &event);
}

} // namespace

TEST(DlgStdDisplayTable, FormAndCells)
{
    DialogTestWindow window;
    Table data(30);
    // The two zeros ask for the default size and -1 for no selected row; the empty list gives no
    // column percentages.
    DlgStdDisplayTable dialog(nullptr, "Cruise Information", &data.headers, data.columns(), {}, &data.toolTips, 0, 0,
                              -1);
    EXPECT_EQ(dialog.objectName(), "DlgStdDisplayTable");
    EXPECT_EQ(dialog.windowTitle(), "Cruise Information");
    EXPECT_EQ(dialog.size(), QSize(461, 477));
    QTableWidget* table = dialog.findChild<QTableWidget*>("table");
    ASSERT_EQ(table, dialog.table);
    EXPECT_NE(dialog.findChild<RSearchBox*>("searchBox"), nullptr);
    EXPECT_EQ(table->rowCount(), 30);
    EXPECT_EQ(table->columnCount(), 4);
    // Item positions count from 0 and the texts from 1, so row 11, column 2 holds r12c3.
    EXPECT_EQ(table->item(11, 2)->text(), "r12c3");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Header 2");
    EXPECT_EQ(table->horizontalHeaderItem(3)->toolTip(), "Tip 4");
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(table->alternatingRowColors());
    EXPECT_EQ(table->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(table->wordWrap());
    EXPECT_EQ(table->font().family(), "MS Shell Dlg 2");
    EXPECT_EQ(table->font().pointSize(), 8);
    EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
    auto* save = dialog.findChild<QPushButton*>("saveButton");
    auto* close = dialog.findChild<QPushButton*>("closeButton");
    ASSERT_TRUE(save && close);
    EXPECT_EQ(save->text(), "Clipboard Copy");
    EXPECT_FALSE(save->autoDefault());
    EXPECT_EQ(close->text(), "Close");
    EXPECT_TRUE(close->isDefault());

    // Headers and tool tips may be null. Size and selected row are given this time and must be
    // taken over as they are.
    DlgStdDisplayTable sized(nullptr, "T", nullptr, data.columns(), {}, nullptr, 700, 300, 12);
    EXPECT_EQ(sized.size(), QSize(700, 300));
    EXPECT_EQ(selectedRowOf(sized), 12);
    EXPECT_EQ(sized.table->currentRow(), 12);
    EXPECT_EQ(sized.table->currentColumn(), 0);
}

TEST(DlgStdDisplayTable, ClipboardCopyAnsweredThroughTheWindow)
{
    Table data(30);
    data.lists[1][3] = "with blank";
    for (bool withHeaders : {false, true}) {
        SCOPED_TRACE(withHeaders);
        // A new window for each pass, so that boxes holds the message of this copy alone.
        DialogTestWindow window;
        window.dialogScripts["DlgStdDisplayTable"] << [](QDialog& form) {
            ScriptedWindow::clickButton(form, "saveButton");
            ScriptedWindow::clickButton(form, "closeButton");
            return false;
        };
        // Replaces whatever the clipboard held, so that text left by the first pass can't satisfy
        // the second.
        QApplication::clipboard()->setText("before");
        DlgStdDisplayTable dialog(nullptr, "Data Availability [%]", withHeaders ? &data.headers : nullptr,
                                  data.columns(), {}, nullptr, 0, 0, -1);
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        QStringList lines = clipboardLines();
        // 30 rows and the empty entry after the final line feed make 31; a header line adds one.
        EXPECT_EQ(lines.size(), (withHeaders ? 32 : 31));
        EXPECT_EQ(lines.last(), "");
        if (withHeaders) {
            // Takes the header line out, so that the indexes below fit both passes.
            EXPECT_EQ(lines.takeFirst(), "\tHeader 1\tHeader 2\tHeader 3\tHeader 4");
        }
        // Row numbers count from 1 and are padded to four places, so the colons line up: three
        // blanks before 1, two before 12.
        EXPECT_EQ(lines[0], "   1:\tr1c1\tr1c2\tr1c3\tr1c4");
        EXPECT_EQ(lines[3], "   4:\tr4c1\twith blank\tr4c3\tr4c4");
        EXPECT_TRUE(lines[11].startsWith("  12:\tr12c1\t"));
        EXPECT_EQ(window.boxes, QStringList({QStringLiteral("Copying to Clipboard: Table copied to clipboard (%1)")
                                                 .arg(int(QMessageBox::Information))}));
    }
}

TEST(DlgStdDisplayTable, SearchFindsOneMatchPerRow)
{
    DialogTestWindow window;
    Table data(30);
    // Row 4 matches in columns 1 and 3. It must count once, with the leftmost match as the current
    // cell.
    data.lists[1][4] = "Deep Needle";
    data.lists[3][4] = "needle too";
    data.lists[2][9] = "NEEDLES";
    for (int row : {2, 7, 11, 20, 28})
        data.lists[0][row] = QStringLiteral("five %1").arg(row);
    DlgStdDisplayTable dialog(nullptr, "T", &data.headers, data.columns(), {}, nullptr, 0, 0, 3);
    auto* next = dialog.searchBox->findChild<QPushButton*>("pbNext");
    ASSERT_NE(next, nullptr);

    // Setting the text starts the search by itself, and case is ignored.
    dialog.searchBox->findChild<QLineEdit*>()->setText("nEEdle");
    EXPECT_EQ(selectedRowOf(dialog), 4);
    EXPECT_EQ(dialog.table->currentColumn(), 1);
    EXPECT_TRUE(next->isVisibleTo(dialog.searchBox));
    dialog.findNextMatch();
    EXPECT_EQ(selectedRowOf(dialog), 9);
    EXPECT_EQ(dialog.table->currentColumn(), 2);
    // From row 9 the search wraps round to row 4 and does not stop at the second match within row
    // 4.
    dialog.findNextMatch();
    EXPECT_EQ(selectedRowOf(dialog), 4);

    dialog.searchBox->findChild<QLineEdit*>()->setText("five");
    // A new text starts at its first match, row 2, and not at the next one after the current row
    // 4, which would be row 7.
    EXPECT_EQ(selectedRowOf(dialog), 2);
    dialog.findPreviousMatch();
    EXPECT_EQ(selectedRowOf(dialog), 28);
    dialog.findPreviousMatch();
    EXPECT_EQ(selectedRowOf(dialog), 20);
    // From row 20 the two steps go to 28 and then, wrapping round, to 2.
    for (int i = 0; i < 2; ++i)
        dialog.findNextMatch();
    EXPECT_EQ(selectedRowOf(dialog), 2);

    // No match leaves the selection as it was; the empty text returns to the given row.
    dialog.searchBox->findChild<QLineEdit*>()->setText("absent");
    EXPECT_EQ(selectedRowOf(dialog), 2);
    EXPECT_FALSE(next->isVisibleTo(dialog.searchBox));
    // With no match both steps must do nothing, and the selection is still row 2 when the box is
    // cleared.
    dialog.findNextMatch();
    dialog.findPreviousMatch();
    dialog.searchBox->clear();
    EXPECT_EQ(selectedRowOf(dialog), 3);
    EXPECT_EQ(dialog.table->currentColumn(), 0);
}

TEST(DlgStdDisplayTable, ClickAfterSearchEmptiesTheSearch)
{
    for (int preset : {-1, 5}) {
        DialogTestWindow window;
        Table data(30);
        DlgStdDisplayTable dialog(nullptr, "T", nullptr, data.columns(), {}, nullptr, 0, 0, preset);
        // Matches r2c1 in row 1 first; the rows from r20 to r29 match as well.
        dialog.searchBox->findChild<QLineEdit*>()->setText("r2");
        EXPECT_EQ(selectedRowOf(dialog), 1);
        dialog.show();
        QTableWidget* table = dialog.table;
        const QRect cell = table->visualRect(table->model()->index(6, 2));
        // Makes sure the click can land, since a cell scrolled out of view would get no mouse
        // event. The rectangle is in viewport coordinates, which is why the viewport and not the
        // table is clicked.
        ASSERT_TRUE(table->viewport()->rect().contains(cell.center()));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        EXPECT_TRUE(dialog.searchBox->searchText().isEmpty());
        // Clearing the box by hand goes back to the preset row, so this shows that clearing it by
        // a click keeps the clicked row instead, with and without a preset.
        EXPECT_EQ(selectedRowOf(dialog), 6);
        EXPECT_EQ(dialog.table->currentColumn(), 2);
    }
}

TEST(DlgStdDisplayTable, ColumnWidthsFollowTheDialogWidth)
{
    DialogTestWindow window;
    Table data(30);
    DlgStdDisplayTable dialog(nullptr, "T", nullptr, data.columns(), {50, 30, 15}, nullptr, 0, 0, -1);
    // Widths keep the proportion 50 : 30 : 15. Widths 200 and 100 give the same columns, so there
    // is a lower limit. 461 comes after 1000 to show that columns shrink again. The fourth column
    // has no percentage and is not checked.
    const struct
    {
        int width;
        int first;
        int second;
        int third;
    } cases[] = {{200, 84, 50, 25}, {100, 84, 50, 25}, {1000, 461, 276, 138}, {461, 199, 119, 59}};
    for (const auto& c : cases) {
        resizeTo(dialog, c.width, 400);
        EXPECT_EQ(dialog.table->columnWidth(0), c.first) << c.width;
        EXPECT_EQ(dialog.table->columnWidth(1), c.second) << c.width;
        EXPECT_EQ(dialog.table->columnWidth(2), c.third) << c.width;
    }
}

TEST(DlgStdDisplayTable, ResizeKeepsTheEndOfALongTableInView)
{
    // Rows 195 and 199 are too near the end of the 200 rows to stand at the top, so the table must
    // rest at its end. Row 50 has enough rows below it to be the top row.
    const struct
    {
        int selected;
        bool atTop;
    } cases[] = {{195, false}, {199, false}, {50, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        DialogTestWindow window;
        Table data(200, 2);
        DlgStdDisplayTable dialog(nullptr, "T", &data.headers, data.columns(), {}, nullptr, 0, 0, c.selected);
        dialog.show();
        // Grows the dialog from its default height of 477 and then shrinks it, as the selected row
        // has to stay in view both ways.
        for (int height : {600, 400}) {
            dialog.resize(461, height);
            // Lets the layout and the scroll bar range settle before the rows in view are
            // measured.
            QApplication::processEvents();
            QTableWidget* table = dialog.table;
            const int top = table->rowAt(0);
            const int bottom = table->rowAt(table->viewport()->height() - 1);
            EXPECT_EQ(selectedRowOf(dialog), c.selected);
            EXPECT_LE(top, c.selected);
            EXPECT_GE(bottom, c.selected);
            if (c.atTop) {
                EXPECT_EQ(top, c.selected);
            } else {
                EXPECT_LT(top, c.selected);
                EXPECT_EQ(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum());
                // Half a row above the bottom edge must lie the last row, so it is really in view
                // and no large gap is left below it.
                EXPECT_EQ(table->rowAt(table->viewport()->height() - table->rowHeight(199) / 2), 199);
            }
        }
    }
}

TEST(DlgStdDisplayTable, ScrollToLimitsTheRowByTheHeightGiven)
{
    DialogTestWindow window;
    Table data(200, 2);
    DlgStdDisplayTable dialog(nullptr, "T", nullptr, data.columns(), {}, nullptr, 0, 0, -1);
    // Fewer rows in view than the heights below hold, so that no limit of the scroll bar interferes.
    dialog.resize(461, 250);
    dialog.show();
    QApplication::processEvents();
    QTableWidget* table = dialog.table;
    const int rowHeight = table->rowHeight(0);
    ASSERT_LT(table->viewport()->height(), 10 * rowHeight);
    // The top row is limited to the row count less the whole rows that fit the given height: 200 -
    // 10 = 190 for row 195, also with half a row more. A height for 250 rows exceeds the table and
    // gives 0.
    const struct
    {
        int row;
        int height;
        int top;
    } cases[] = {{10, 10 * rowHeight, 10}, {195, 10 * rowHeight, 190}, {195, 10 * rowHeight + rowHeight / 2, 190},
                 {3, 250 * rowHeight, 0}};
    for (const auto& c : cases) {
        // Starts each case from the far end, so that the position left by the case before can't
        // pass for the result.
        table->scrollToBottom();
        dialog.scrollTo(c.row, c.height);
        EXPECT_EQ(table->rowAt(0), c.top) << c.row << " " << c.height;
    }
}

TEST(DlgStdDisplayTable, RowHeightsAsAPercentageOfTheFirst)
{
    QTableWidget table(5, 2);
    for (int r = 0; r < 5; ++r)
        table.setRowHeight(r, r == 0 ? 30 : 50);
    // Row 0 sets the measure for all rows: 80 percent of 30 is 24, whatever the others had before.
    setTableWidgetRowHeights(&table, 80);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(table.rowHeight(r), 24) << r;
    // Works on the height just set and not on the original one: 55 percent of 24 is 13.2, which
    // gives 13.
    setTableWidgetRowHeights(&table, 55);
    EXPECT_EQ(table.rowHeight(4), 13);

    QTableWidget empty(0, 3);
    const int section = empty.verticalHeader()->defaultSectionSize();
    // Without a first row there is nothing to measure, so the default row height must stay as it
    // was.
    setTableWidgetRowHeights(&empty, 80);
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.verticalHeader()->defaultSectionSize(), section);
    QTableView noModel;
    // Has no result to compare; the call just has to return for a view without a model.
    setTableWidgetRowHeights(&noModel, 80);
}

TEST(DlgStdDisplayTable, RowHeightsSetBeforeTheRowsEqualThoseSetAfter)
{
    // Fonts of the program's lists, and header minimums above and below the new height.
    for (const int percentage : {75, 80, 20}) {
        // -1 leaves the header's own minimum in place.
        for (const int minimum : {-1, 2, 40}) {
            // Declared before the views, so the model they share outlives both.
            QStandardItemModel rows(30, 2);
            QTableView after;
            QTableView before;
            for (QTableView* view : {&after, &before}) {
                view->setFont(listFont());
                if (minimum >= 0)
                    view->verticalHeader()->setMinimumSectionSize(minimum);
            }
            after.setModel(&rows);
            setTableWidgetRowHeights(&after, percentage);
            // Here the height is set while the view has no rows, and they arrive with the model
            // afterwards. Swapping these two lines would defeat the comparison.
            setTableDefaultRowHeights(&before, percentage);
            before.setModel(&rows);
            EXPECT_EQ(before.verticalHeader()->minimumSectionSize(), after.verticalHeader()->minimumSectionSize());
            for (int r = 0; r < rows.rowCount(); ++r)
                ASSERT_EQ(before.rowHeight(r), after.rowHeight(r)) << percentage << " " << minimum << " " << r;
        }
    }
}
