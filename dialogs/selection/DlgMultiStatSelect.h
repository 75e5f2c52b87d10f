#pragma once

#include "ui/RDialog.h"

#include <QVector>

#include <memory>

class RMapWindow;
class RStation;
class StdTableView;

// Chooses one of several valid stations under the mouse in a table of the candidates (positions
// in the map window's valid-station list), one row each in their order; on acceptance choice
// receives the candidate of the current row, else it stays untouched.
class DlgMultiStatSelect : public RDialog
{
public:
    DlgMultiStatSelect(QWidget* parent, RMapWindow* mapWindow, QVector<int>* candidates, int* choice);
    ~DlgMultiStatSelect() override;
    QString dialogName() const override { return QStringLiteral("DlgMultiStatSelect"); }
    void accept() override;

    RMapWindow* mapWindow;
    QVector<int>* candidates;
    int* choice;

private:
    StdTableView* form = nullptr;
    // The rows' meta data are read here, so that the collection's work station keeps the current
    // station's.
    std::unique_ptr<RStation> station;
};
