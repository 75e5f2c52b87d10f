#pragma once

#include "ui/RDialog.h"

#include <QVector>

#include <memory>

class RDataPointSet;
class RDataWindow;
class RStation;
class RValidStatSet;
class StdTableView;

// Chooses one of several data points under the mouse in a table of the candidates (point indexes
// of the window), one row each in their order; on acceptance chosen receives the candidate of the
// current row, else it stays untouched.
class DlgMultiSmplSelect : public RDialog
{
public:
    DlgMultiSmplSelect(QWidget* parent, RDataWindow* window, RDataPointSet* points, QVector<int>* candidates,
                       RValidStatSet* validStations, int* chosen);
    ~DlgMultiSmplSelect() override;
    QString dialogName() const override { return QStringLiteral("DlgMultiSmplSelect"); }
    void accept() override;

    RDataWindow* dataWindow;
    RDataPointSet* points;
    QVector<int>* candidates;
    RValidStatSet* validStations;
    int* chosen;

private:
    StdTableView* form = nullptr;
    // The rows' meta data are read here, so that the collection's work station keeps the current
    // station's.
    std::unique_ptr<RStation> station;
};
