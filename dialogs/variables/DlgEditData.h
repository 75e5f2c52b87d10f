#pragma once

#include "ui/RDialog.h"

#include <QStringList>

#include <functional>
#include <vector>

class QELVariable;
class QGroupBox;
class QItemSelectionModel;
class QLabel;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class QStandardItemModel;
class QTableView;
class QVariant;
class RCollection;
class RMainWindow;
class RowText;
class RStation;
class RView;

// The samples of one variable of a station as a table of primary value, value, error value and
// flag. Values, error values and flags are changed on copies, each change listed as a change
// record; OK writes them into the caller's station, the station into the collection and then
// every record, and ends rejected when there was nothing to write or a write failed (which the
// window reports first, so that a lost edit is not taken for a saved one).
class DlgEditData : public RDialog
{
    Q_OBJECT

public:
    // The station is the caller's copy of the view's current station; the variable is the window's
    // current one.
    DlgEditData(RMainWindow* window, RStation* station, RCollection* collection, RView* view);
    ~DlgEditData() override;
    QString dialogName() const override { return QStringLiteral("DlgEditData"); }

    // The cells shown anew from the copies.
    void updateTableData();
    // The edit buttons for the present selection; one selected row becomes the view's current sample.
    void updateEditControls();
    void setColumnWidths();

    // Error values are edited only in collections that keep them, and only for numbers.
    bool errorsSupported() const { return errorsShown; }
    // The change records so far, tag and text side by side.
    const QStringList& recordTags() const { return tags; }
    const QStringList& recordTexts() const { return texts; }

public slots:
    void valChange();
    void errorValChange();
    void qfChange();
    void processDelete();
    void processErrorDelete();
    void selectAll();
    void invertSelection();
    void getTableSelections();
    void accept() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Per row the columns selected, one bit each.
    std::vector<unsigned char> selectedColumns() const;
    bool hasValue(int row) const;
    // The primary value of the row as stored, -1e10 when missing.
    double primaryValue(int row) const;
    // In fixed-point notation with the primary variable's decimals; empty when missing.
    QString primaryText(int row) const;
    // Rounded to the primary variable's decimals, six significant digits; empty when missing.
    QString primaryCellText(int row) const;
    QString valueText(int row) const;
    QString errorText(int row) const;
    // The text of a table cell.
    QVariant cellText(int row, int column) const;
    // Tells the table that the cells of those rows and columns show new entries.
    void showChanges(int firstRow, int lastRow, int firstColumn, int lastColumn);
    // For every row whose cell in the column is selected, in row order: a pair of the primary value,
    // ":" and what change writes (it also edits the row) goes into the tag's bulk records, which
    // are pushed after every 20 samples; the changed columns are then shown anew.
    void recordSelectedRows(int column, const QString& tag, const QString& tail, int firstChanged, int lastChanged,
                            const std::function<void(int, RowText&)>& change);
    void closeBulkRecord();
    void appendRecord(const QString& tag, const QString& text);
    void connectSelection(bool on);

    struct Form
    {
        QGroupBox* groupBox1 = nullptr;
        QTableView* tbl = nullptr;
        QLabel* textLabel1 = nullptr;
        QPushButton* selectAllButton = nullptr;
        QPushButton* invertButton = nullptr;
        QPushButton* cvalButton = nullptr;
        QPushButton* cerrButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* delErrButton = nullptr;
        QPushButton* cqfButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;

    RMainWindow* window;
    RStation* station;
    RCollection* collection;
    RView* view;
    int stationId = -1;
    int currentSample = -1;
    QELVariable* variable = nullptr;
    bool numeric = true;
    QELVariable* primary = nullptr;
    int primaryDecimals = 0;
    int n = 0;
    QString varLabel;
    QString primaryLabel;
    char missingFlag = 0;
    char defaultFlag = 0;
    bool errorsShown = false;
    std::vector<double> primaryValues;
    std::vector<char> flags;
    std::vector<double> values;
    std::vector<double> errors;
    QStringList strings;
    // The cells' texts come from the copies above when the table asks for them.
    class TableModel;
    QStandardItemModel* model = nullptr;
    QItemSelectionModel* selection = nullptr;

    // The selection summary.
    int selectedCount = 0;
    int firstSelected = -1;
    int selectedWithValue = 0;
    int selectedWithError = 0;

    QStringList tags;
    QStringList texts;
    // The bulk record being filled: head and pairs so far, the tail still to come.
    QString bulkTag;
    QString bulkText;
    QString bulkTail;
    int bulkCount = 0;
};
