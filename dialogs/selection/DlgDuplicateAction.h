#pragma once

#include "dialogs/selection/ScanDialogs.h"

#include <QString>

class QLabel;
class QRadioButton;
class QSpinBox;

// The decision about one group of stationCount duplicate stations: keep station number N of the
// group (1-based) and delete the others (action 1) or merge the group (action 2), for this group,
// for all remaining ones, or keep the group, or stop. In: the preselected action (neither choice
// for another value), the position; out: the choices, the scope and where the dialog was left.
// The number always starts at 1. It always ends accepted.
class DlgDuplicateAction : public ScanDecisionDialog
{
public:
    DlgDuplicateAction(QWidget* parent, int stationCount, int* action, int* stationNumber, int* applyTo, int* x, int* y,
                       const QString& text);
    QString dialogName() const override { return QStringLiteral("DlgDuplicateAction"); }
    // The action (unchanged with neither choice checked), the station number and the position.
    void retrieve() override;

    int stationCount;
    int* action;
    int* stationNumber;

private:
    QRadioButton* rbKeep = nullptr;
    QSpinBox* spinBox = nullptr;
    QLabel* tlOthers = nullptr;
    QRadioButton* rbMerge = nullptr;
};
