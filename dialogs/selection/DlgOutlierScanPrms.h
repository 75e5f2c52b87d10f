#pragma once

#include "ui/RDialog.h"

#include <QList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class RCollection;

// The set-up of the range check and, for command id 190, the spike check: the numeric data
// variable to scan, for the range check the value range p1..p2 and whether values outside (mode
// 0) or inside (1) it are sought, and the sample range p3..p4 of the primary variable. An empty
// field is the open bound (-1e10 or 1e10); OK with a field that holds no number says so and keeps
// the dialog open. The spike check hides, and does not read, the value range; its mode is 0.
class DlgOutlierScanPrms : public RDialog
{
public:
    DlgOutlierScanPrms(QWidget* parent, RCollection* collection, int id, int* variable, int* mode, double* p1,
                       double* p2, double* p3, double* p4);
    QString dialogName() const override { return QStringLiteral("DlgOutlierScanPrms"); }
    // Rejected without a variable to scan.
    void accept() override;
    // Shows the value range of the variable of the row; empty fields without a lower end.
    void processLB(int row);

    RCollection* collection;
    int id;
    int* variable;
    int* mode;
    double* p1;
    double* p2;
    double* p3;
    double* p4;

private:
    bool isSpikeCheck() const;
    void buildForm();

    // The variable id of each row of the list.
    QList<int> varIds;
    QGroupBox* groupBox1 = nullptr;
    QListWidget* listBox1 = nullptr;
    QLabel* textLabel2_2 = nullptr;
    QLineEdit* lineEdit1 = nullptr;
    QLabel* textLabel1 = nullptr;
    QLineEdit* lineEdit2 = nullptr;
    QLabel* textLabel2_2_2 = nullptr;
    QComboBox* comboBox1 = nullptr;
    QGroupBox* gbSampleRange = nullptr;
    QLabel* tlSmplRange = nullptr;
    QLineEdit* leRangeMin = nullptr;
    QLabel* tlSmplRange_2 = nullptr;
    QLineEdit* leRangeMax = nullptr;
    QPushButton* pbOK = nullptr;
    QPushButton* pbCancel = nullptr;
};
