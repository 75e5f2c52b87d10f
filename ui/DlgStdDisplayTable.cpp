/*
 * Shows caller-owned text columns as a read-only table, with search, a clipboard copy and an
 * optional row kept in view. The constructor copies the texts into table items, while searching
 * and copying read the caller's lists again, so row and column numbers must mean the same in both.
 * A search fills two parallel lists of matching cells, and the next and previous steps walk them
 * in a circle. Search hits, clicks and the starting row all pass through setCurrentItem. Two free
 * functions at the end shrink row heights for table views in general.
 */
#include "ui/DlgStdDisplayTable.h"

#include "ui/ListFont.h"
#include "ui/RSearchBox.h"
#include "ui/RStandardDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

DlgStdDisplayTable::DlgStdDisplayTable(QWidget* parent, const QString& title, const QStringList* headers,
                                       const QList<const QStringList*>& columns, const QList<int>& columnWidths,
                                       const QStringList* headerToolTips, int width, int height, int selectedRow)
    : RDialog(parent), requestedWidth(width), requestedHeight(height), selectedRow(selectedRow), columns(columns),
      columnWidths(columnWidths), headers(headers)
{
    setObjectName(QStringLiteral("DlgStdDisplayTable"));
    resize(461, 477);
    searchBox = new RSearchBox(this);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("table"));
    table->setFont(listFont());
    table->setFocusPolicy(Qt::NoFocus);
    table->setAutoFillBackground(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    table->setDropIndicatorShown(false);
    table->setDragDropOverwriteMode(false);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    saveButton = new QPushButton(QStringLiteral("Clipboard Copy"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setAutoDefault(false);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    top->addWidget(searchBox);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(saveButton);
    bottom->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table);
    layout->addLayout(bottom);

    connect(saveButton, &QPushButton::clicked, this, &DlgStdDisplayTable::processSave);
    connect(table, &QTableWidget::clicked, this, &DlgStdDisplayTable::processClick);
    connect(searchBox, &RSearchBox::searchTextChanged, this, &DlgStdDisplayTable::performSearch);
    connect(searchBox, &RSearchBox::nextMatchClicked, this, &DlgStdDisplayTable::findNextMatch);
    connect(searchBox, &RSearchBox::previousMatchClicked, this, &DlgStdDisplayTable::findPreviousMatch);

    setWindowTitle(title);
    table->setWordWrap(false);
    const int columnCount = columns.size();
    // The first column sets the row count; a shorter column shows empty cells below its end,
    // because value() returns an empty string out of range.
    const int rowCount = columns.isEmpty() ? 0 : columns.first()->size();
    table->setColumnCount(columnCount);
    table->setRowCount(rowCount);
    // Tool tips hang on the header items, so without headers they are not shown either and Qt
    // numbers the columns itself.
    if (headers) {
        for (int c = 0; c < columnCount; ++c) {
            auto* item = new QTableWidgetItem(headers->value(c));
            if (headerToolTips)
                item->setToolTip(headerToolTips->value(c));
            table->setHorizontalHeaderItem(c, item);
        }
    }
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
            table->setItem(r, c, new QTableWidgetItem(columns[c]->value(r)));
    // Must follow setRowCount, as the new height is derived from that of row 0.
    setTableWidgetRowHeights(table, 80);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (requestedWidth > 0 && requestedHeight > 0)
        resize(requestedWidth, requestedHeight);
    table->horizontalHeader()->setStretchLastSection(true);
    if (selectedRow >= 0)
        setCurrentItem(selectedRow, 0);
}

void DlgStdDisplayTable::setCurrentItem(int row, int column)
{
    // There is no item outside the table; the present selection then stays.
    QTableWidgetItem* item = table->item(row, column);
    if (!item)
        return;
    table->clearSelection();
    table->scrollToItem(item);
    table->setCurrentItem(item);
    // Through the selection model: selectRow would move the current cell to the first column.
    table->selectionModel()->select(table->model()->index(row, column),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DlgStdDisplayTable::scrollTo(int row, int height)
{
    // Row 0 stands for all rows, which the constructor has made equally high.
    const int rowHeight = table->rowCount() > 0 ? table->rowHeight(0) : 0;
    if (rowHeight <= 0)
        return;
    // The row goes to the top, but a row near the end only as far as leaves no room below the
    // table's end.
    const int fitting = height / rowHeight;
    // With 100 rows of 20 pixels and a height of 300, 15 rows fit: row 95 becomes min(95, 85) =
    // 85, so rows 85 to 99 show. With 10 rows the difference is -5 and the outer max gives 0.
    const int shown = std::max(std::min(row, table->rowCount() - fitting), 0);
    if (QTableWidgetItem* item = table->item(shown, 0))
        table->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void DlgStdDisplayTable::resizeEvent(QResizeEvent* event)
{
    RDialog::resizeEvent(event);
    if (!columnWidths.isEmpty()) {
        // A dialog 565 pixels wide leaves 515 usable, so a width of 20 gives 515 * 20 / 103 = 100
        // pixels. Below 225 pixels the usable width stays at 175. Dividing by 103 keeps widths
        // that add up to 100 slightly under the usable width; the stretched last section takes up
        // what remains. Columns without an entry are not touched here.
        const int usable = std::max(event->size().width() - 50, 175);
        for (int i = 0; i < columnWidths.size(); ++i)
            table->setColumnWidth(i, usable * columnWidths[i] / 103);
    }
    // The rows that fit are counted in the table's own visible height, which the layout has set by
    // now: counted in the dialog's height, the search row, the header and the buttons would count
    // as rows and push the last rows, or the selected row itself, out of view.
    if (selectedRow >= 0)
        scrollTo(selectedRow, table->viewport()->height());
}

// Collects the matching rows from top to bottom and shows the first. An empty text drops the
// matches and returns to the row given at construction, if there was one; a text without a match
// leaves the selection as it is.
void DlgStdDisplayTable::performSearch(const QString& searchString)
{
    matchRows.clear();
    matchColumns.clear();
    matchPosition = -1;
    if (searchString.isEmpty()) {
        table->clearSelection();
        if (selectedRow >= 0)
            setCurrentItem(selectedRow, 0);
    } else {
        const int rowCount = table->rowCount();
        for (int r = 0; r < rowCount; ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                if (columns[c]->value(r).contains(searchString, Qt::CaseInsensitive)) {
                    matchRows << r;
                    matchColumns << c;
                    // One hit per row is enough: a text found in columns 1 and 3 of row 2 is
                    // stored as cell (2, 1) and counted once.
                    break;
                }
            }
        }
    }
    searchBox->setMatchCount(matchRows.size());
    if (!matchRows.isEmpty())
        showMatch(0);
}

// The position must be a valid index into both match lists, so callers check for an empty list
// first.
void DlgStdDisplayTable::showMatch(int position)
{
    matchPosition = position;
    setCurrentItem(matchRows[position], matchColumns[position]);
}

void DlgStdDisplayTable::findNextMatch()
{
    if (matchRows.isEmpty())
        return;
    // With 3 matches, position 2 is followed by 0.
    showMatch(matchPosition + 1 < matchRows.size() ? matchPosition + 1 : 0);
}

void DlgStdDisplayTable::findPreviousMatch()
{
    if (matchRows.isEmpty())
        return;
    // With 3 matches, position 0 steps back to 3 - 1 = 2 and position 2 to 1.
    showMatch((matchPosition <= 0 ? matchRows.size() : matchPosition) - 1);
}

void DlgStdDisplayTable::processClick(const QModelIndex& index)
{
    // The box is emptied before the cell is selected: performSearch on an empty text resets the
    // selection, and the clicked cell has to win over that.
    searchBox->clear();
    setCurrentItem(index.row(), index.column());
}

// Each line starts with the row number, counted from 1 and padded to four characters, so a first
// row of a and b becomes "   1:", tab, a, tab, b. The header line starts with a tab to leave that
// number column blank.
void DlgStdDisplayTable::processSave()
{
    QString text;
    if (headers) {
        for (int c = 0; c < columns.size(); ++c)
            text += QLatin1Char('\t') + headers->value(c);
        text += QLatin1Char('\n');
    }
    const int rowCount = table->rowCount();
    for (int r = 0; r < rowCount; ++r) {
        text += QStringLiteral("%1:").arg(r + 1, 4);
        for (const QStringList* column : columns)
            text += QLatin1Char('\t') + column->value(r);
        text += QLatin1Char('\n');
    }
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    messageBox(this, QStringLiteral("Copying to Clipboard"), QStringLiteral("Table copied to clipboard"), QString(),
               QMessageBox::Information);
}

namespace {

// percentage per cent of height, the header's minimum lowered to allow it: the header would keep
// the rows at its minimum, which follows the font rather than the rows.
int lowerRowHeight(QHeaderView* header, int height, int percentage)
{
    // 80 per cent of 30 pixels is 24, fractions being cut off. A header minimum of 27 would drop
    // to 24, while one of 20 stays.
    const int lowered = percentage * height / 100;
    if (header->minimumSectionSize() > lowered)
        header->setMinimumSectionSize(lowered);
    return lowered;
}

} // namespace

// The height is taken once from row 0 and given to all rows, whatever they had before. Repeated
// calls add up: at 80 per cent, 30 becomes 24 and then 19. A view without a model is left alone.
void setTableWidgetRowHeights(QTableView* view, int percentage)
{
    const int rowCount = view->model() ? view->model()->rowCount() : 0;
    if (rowCount <= 0)
        return;
    const int height = lowerRowHeight(view->verticalHeader(), view->rowHeight(0), percentage);
    for (int r = 0; r < rowCount; ++r)
        view->setRowHeight(r, height);
}

// Scales the header's default section size, which rows added later take over, so it can run before
// the model is filled. Here too a second call shrinks the already lowered size, so call it once
// per view.
void setTableDefaultRowHeights(QTableView* view, int percentage)
{
    QHeaderView* header = view->verticalHeader();
    header->setDefaultSectionSize(lowerRowHeight(header, header->defaultSectionSize(), percentage));
}
