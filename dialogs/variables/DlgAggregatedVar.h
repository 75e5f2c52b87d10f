#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QString>
#include <QVector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class RCollection;

// The sources of an aggregated or converted variable: an ordered list of contributing variables,
// each with a conversion (code, factor, offset) into the target units, and the mode that combines
// them (0 "Exclusive", 1 "Average", 2 "Median"). The caller's values are read at opening and
// written by OK only: the ids; one code per id followed by the mode; all factors followed by all
// offsets. OK without a contributing variable closes as Cancel. A source limit of 1 (converted
// variable) leaves only the conversion of the given source, the label, units and digits to edit.
class DlgAggregatedVar : public RDialog
{
    Q_OBJECT

public:
    DlgAggregatedVar(QWidget* parent, const QString& title, RCollection* collection, QString* name, QString* units,
                     int* decimals, QVector<int>* varIds, QVector<int>* intParams, QVector<double>* floatParams,
                     int sourceLimit);
    QString dialogName() const override { return QStringLiteral("DlgAggregatedVar"); }

    void updateTable();
    // The label of the conversion list's entry with the code; empty for a code not in the list.
    static QString conversionLabel(int code);

public slots:
    void processAdd();
    void processDelete();
    void processConversion();
    void processTop();
    void processUp();
    void processDown();
    void processBottom();
    void updateEnable();
    void accept() override;

protected:
    // The form keeps the size the user gives it.
    void resizeEvent(QResizeEvent*) override { }

private:
    // Moves the current entry to row to, in all four lists, and keeps it current.
    void moveCurrent(int to);
    int currentTableRow() const;

    struct Form
    {
        QLabel* tlLabel = nullptr;
        QLabel* tlDigits = nullptr;
        QLineEdit* leLabel = nullptr;
        QSpinBox* sbDigits = nullptr;
        QLabel* tlUnits = nullptr;
        QLabel* tlMode = nullptr;
        QLineEdit* leUnits = nullptr;
        QComboBox* cbMode = nullptr;
        QLabel* tlVars = nullptr;
        QTableWidget* tblInpVars = nullptr;
        QPushButton* pbAdd = nullptr;
        QPushButton* pbDelete = nullptr;
        QPushButton* pbConversion = nullptr;
        QPushButton* topButton = nullptr;
        QPushButton* upButton = nullptr;
        QPushButton* downButton = nullptr;
        QPushButton* bottomButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;

    RCollection* collection;
    QString* name;
    QString* units;
    int* decimals;
    QVector<int>* varIds;
    QVector<int>* intParams;
    QVector<double>* floatParams;

    // The working lists, parallel: one entry per contributing variable.
    QList<int> ids;
    QList<int> codes;
    QList<double> factors;
    QList<double> offsets;
    int currentRow = -1;
};
