#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QString>
#include <QStringList>

class QModelIndex;
class QPushButton;
class QResizeEvent;
class QTableView;
class QTableWidget;
class RSearchBox;

// A read-only table of texts prepared column by column, searched through its search box and copied
// to the clipboard as tab-separated text. The column lists, the headers and the tool tips belong to
// the caller and must outlive the dialog.
class DlgStdDisplayTable : public RDialog
{
    Q_OBJECT

public:
    // One text list per column, each with one entry per row (at least one column). headers and
    // headerToolTips hold one entry per column or are null; without headers the copy has no header
    // line. columnWidths are percentages of the usable width for the first columns (may be empty).
    // width and height are used when both are above 0; selectedRow is -1 or an existing row.
    DlgStdDisplayTable(QWidget* parent, const QString& title, const QStringList* headers,
                       const QList<const QStringList*>& columns, const QList<int>& columnWidths,
                       const QStringList* headerToolTips, int width, int height, int selectedRow);
    QString dialogName() const override { return QStringLiteral("DlgStdDisplayTable"); }

    // The cell and its whole row selected and scrolled into view, any other selection cleared.
    void setCurrentItem(int row, int column);
    // Scrolls row to the top of the table, but a row near the end only so far that the rows fitting
    // into height pixels below it are all table rows: the table's end stays in view.
    void scrollTo(int row, int height);

    RSearchBox* searchBox = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;

public slots:
    void processClick(const QModelIndex& index);
    // The whole table to the clipboard.
    void processSave();
    void findNextMatch();
    void findPreviousMatch();
    void performSearch(const QString& searchString);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showMatch(int position);

    int requestedWidth;
    int requestedHeight;
    int selectedRow;
    QList<const QStringList*> columns;
    QList<int> columnWidths;
    const QStringList* headers;
    // One match per matching row: its first matching column from the left.
    QList<int> matchRows;
    QList<int> matchColumns;
    int matchPosition = -1;
};

// Every row of the view percentage per cent as high as its first row was; nothing for an empty model.
void setTableWidgetRowHeights(QTableView* view, int percentage);
// The same heights for a view whose model has no rows yet: its rows are made percentage per cent
// as high as they would be, without a resize per row.
void setTableDefaultRowHeights(QTableView* view, int percentage);
