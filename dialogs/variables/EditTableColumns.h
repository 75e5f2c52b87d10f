#pragma once

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <array>

// The four columns of a sample table (primary value, value, error value, flag) in the room of
// width pixels: the error column 26 % when error values are shown, else nothing; the flag column
// 10 %; of the rest less 2 pixels the first column 45 % and the second 55 %. Integer division
// throughout, as the tables have always been laid out.
inline std::array<int, 4> editTableColumnWidths(int width, bool withErrors)
{
    const int errors = withErrors ? width * 26 / 100 : 0;
    const int flags = width / 10;
    const int rest = width - 2 - flags - errors;
    return {rest * 45 / 100, rest * 55 / 100, errors, flags};
}

// The table's width less its vertical header and, when shown, its vertical scroll bar.
inline int editTableRoom(const QTableView* table)
{
    int width = table->width() - table->verticalHeader()->width();
    if (table->verticalScrollBar()->isVisible())
        width -= table->verticalScrollBar()->width();
    return width;
}

inline void setEditTableColumnWidths(QTableView* table, bool withErrors)
{
    const std::array<int, 4> widths = editTableColumnWidths(editTableRoom(table), withErrors);
    for (int c = 0; c < 4; ++c)
        table->setColumnWidth(c, widths[c]);
}
