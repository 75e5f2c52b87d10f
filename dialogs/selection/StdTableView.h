#pragma once

#include <QAbstractTableModel>
#include <QObject>
#include <QStringList>
#include <QVector>

class QItemSelectionModel;
class QPushButton;
class QTableView;
class RDialog;
class RStation;

// The texts of a choice table, one row per candidate; nothing can be edited.
class StdTableModel : public QAbstractTableModel
{
public:
    StdTableModel(int rows, const QStringList& headers, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Written while the table is filled, before it is shown: no view is told.
    void setText(int row, int column, const QString& text);
    QString text(int row, int column) const;

private:
    QStringList headers;
    int rows;
    QVector<QString> cells;
};

// The form "DlgStdTableView" of the choices among several candidates under the mouse: the table
// above OK and Cancel, built on the dialog, which owns every part. The table shows a model of its
// own with one row per candidate, selects single whole rows, and a double click on a cell accepts.
class StdTableView : public QObject
{
public:
    StdTableView(RDialog* dialog, int rows, const QStringList& headers);

    // The cruise label, display name, date and position of the station into four cells of the
    // row from the column on.
    void writeStationCells(int row, int column, const RStation& station);
    // After the cells are written: the last row current and selected, centred when the table is
    // shown. A table narrower than the main window gives the dialog its width; a wider one keeps
    // the dialog's size with the columns fitted to their contents.
    void finish();
    // The row of the current index; -1 when it is outside the rows.
    int currentRow() const;
    // The candidate of the current row into the result; false, the result untouched, when no row
    // is current.
    bool takeChoice(const QVector<int>* candidates, int* result) const;

    QTableView* table = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    StdTableModel* model = nullptr;
    QItemSelectionModel* selection = nullptr;

protected:
    // Centres the current row once the table has its size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RDialog* dialog;
};
