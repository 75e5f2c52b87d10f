#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTableWidget>

class QELVariable;
class QEvent;
class QFontMetricsF;
class QMouseEvent;
class QResizeEvent;
class RDockWidget;

// The read-only table of a dock window: it fills cells with values, tool tips and colours, fits
// its columns to the dock's width, searches its cells, makes the variable under the mouse the
// main window's current one, opens the dock's context menus and hands left clicks on link cells
// to the dock.
class RDockWidgetTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit RDockWidgetTable(RDockWidget* dock);

    // Holds back the model's change notice of each cell while a refill sets them and gives one
    // for the whole table at the end: a notice per cell made the view look up and repaint each
    // cell's rectangle.
    class RefillBatch
    {
    public:
        explicit RefillBatch(RDockWidgetTable* table);
        ~RefillBatch();
        RefillBatch(const RefillBatch&) = delete;
        RefillBatch& operator=(const RefillBatch&) = delete;

    private:
        RDockWidgetTable* table;
        bool wasBlocked;
    };

    RDockWidget* dockWidget() const { return dock; }

    // Column 1 in the link colour or black; tool tip "<label>: <text>" ("no value" for none).
    void setContent(int row, const QString& text);
    // The same with the meta variable's label and comment in the tool tip.
    void setContent(int row, const QString& text, QELVariable* var);
    // Value, flag and info columns of a sample, coloured by the flag's quality.
    void setContent(int row, const QString& value, char flag, const QString& info, QELVariable* var);

    // Fits the columns to the dock width and the rows to their texts; whether a width changed.
    bool updateColumnWidths(int dockWidth);
    // The height of a row of one line of text, which rows of longer texts add lines to.
    void setLineRowHeight(int height) { lineRowHeight = height; }
    int lineHeight() const { return lineRowHeight > 0 ? lineRowHeight : rowCount() > 0 ? rowHeight(0) : 0; }
    // The lines a cell's text takes in its column: its words, and words too long for a line, broken
    // as the cell draws them.
    int linesOfCell(int row, int column) const;
    // The widths of columns 0 to 3 for the dock kind (0 station, 1 isosurface, 2 sample) at dock
    // width W, scroll-bar extent s and the widths columns 1 and 2 need (1 or less: unknown). The
    // station dock's labels keep the width hint0 they need, up to half the table.
    static QList<int> fittedColumnWidths(int kind, int W, int s, int hint1, int hint2, int hint0 = 0);
    // The width the column's cells ask for, as sizeHintForColumn gives it.
    int columnWidthHint(int column) const;
    // Clears the selection; selects the row of a cell that is not negative, scrolled into view.
    void setCurrentItem(int row, int column);
    // The column's texts; linkFlags receives 1 per link cell, 0 otherwise.
    QStringList getColumnContents(int column, QList<int>* linkFlags) const;

    static QColor linkColor();
    static QColor infoColor();
    // The colour of the flag's generic quality: '0' dark green, '4' dark red, '8' red, else black.
    static QColor genericColor(QELVariable* var, char flag);

    // The search's matches: one per row, its leftmost matching cell.
    QList<int> matchRows() const { return rows; }
    QList<int> matchColumns() const { return columns; }
    int currentMatch() const { return current; }
    bool rightButtonPressed() const { return rightButton; }

public slots:
    void performSearch(const QString& text);
    void findNextMatch();
    void findPreviousMatch();
    void followLink(QTableWidgetItem* item);
    void openContextMenu(const QPoint& pos);
    void setCurrentVar(QTableWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes the row's variable current with the dock's kind; the popup context.
    int makeRowCurrent(int row);
    void showMatch();
    QTableWidgetItem* cell(int row, int column);
    // The text's advance in pixels, rounded up, kept in the font's widths.
    static int textWidth(const QFontMetricsF& metrics, QHash<QString, int>& widths, const QString& text);
    // Each row as high as its most wrapped cell; whether a height changed.
    bool fitRowHeights();
    // The lines of a text in the font, in a column with that room for its text.
    int linesOfText(const QFont& font, const QFontMetricsF& metrics, QHash<QString, int>& widths, const QString& text,
                    int room) const;

    RDockWidget* dock;
    bool rightButton = false;
    QList<int> rows;
    QList<int> columns;
    int current = -1;
    // Text widths by font key, then by text.
    mutable QHash<QString, QHash<QString, int>> textWidths;
    int lineRowHeight = 0;
    // The line counts of the last wrapped texts: by text, the room and font they were counted in.
    mutable QHash<QString, QPair<int, QPair<QFont, int>>> wrappedLines;
};
