#pragma once

#include "ui/RDialog.h"
#include "ui/RSearchBox.h"

#include <QList>
#include <QString>
#include <QStringList>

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
class RCollection;
class RMainWindowServices;
class RStation;
class RView;

// Edits the current sample's values, error values and flags of the station, a copy the caller
// keeps: one row per stored data variable. Edits go to working copies and a list of change
// records; OK sets every changed row, writes the station once and then the records, or, when
// anything fails, stores nothing and stays open. A read-only collection shows the values only.
class DlgEditSampleData : public RDialog
{
    Q_OBJECT

public:
    // The station is the caller's copy of the view's current station; the view gives the station
    // id and the sample.
    DlgEditSampleData(RMainWindowServices* parent, RStation* station, RCollection* collection, RView* view);
    ~DlgEditSampleData() override;
    QString dialogName() const override { return QStringLiteral("DlgEditSampleData"); }

    // The value, error and flag cells rewritten from the working copies.
    void updateTableData();
    // Clears the selection and, for a row of 0 or more, makes the cell current.
    void setCurrentItem(int row, int column);
    void setColumnWidths();

    // The change records so far, tag and text side by side, in edit order.
    const QStringList& recordTags() const { return tags; }
    const QStringList& recordTexts() const { return texts; }

public slots:
    void accept() override;
    void valChange();
    void errorValChange();
    void processDelete();
    void processErrorDelete();
    void qfChange();
    void updateEditControls();
    void performSearch(const QString& searchString);
    void findNextMatch();
    void findPreviousMatch();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The current row's variable; null without a current cell.
    int currentRow() const;
    QELVariable* rowVar(int row) const;
    bool isNumericRow(int row) const;
    // Value or text as offered for editing; empty when missing.
    QString valueText(int row) const;
    QString errorText(int row) const;
    // The primary variable's working value with its decimals, or with 6 significant digits.
    QString primaryFixedText() const;
    QString primaryShortText() const;
    QString varLabel(int row) const;
    void appendRecord(const QString& tag, const QString& text);
    // The station as the collection holds it again, after a failed edit or write.
    void rereadStation();

    struct Form
    {
        QGroupBox* groupBox1 = nullptr;
        RSearchBox* searchBox = nullptr;
        QTableView* tbl = nullptr;
        QLabel* readOnlyLabel = nullptr;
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

    RStation* station;
    RCollection* collection;
    RView* view;
    int stationId = -1;
    int sample = -1;
    int rows = 0;
    int primaryId = -1;
    int primaryDecimals = 0;
    QString primaryLabel;
    bool withErrors = false;
    bool readOnly = false;

    // The working copies, one entry per row.
    std::vector<double> values;
    std::vector<double> errors;
    std::vector<char> flags;
    QStringList strings;
    std::vector<bool> changed;

    QStringList tags;
    QStringList texts;

    RSearchMatches matches;
    QList<int> matchColumns;

    QStandardItemModel* model = nullptr;
    QItemSelectionModel* selection = nullptr;
};
