#pragma once

#include "ui/RDialog.h"

#include <QVector>

class QListWidget;
class RDataPointSet;
class RDataWindow;
class RValidStatSet;

// Chooses one of several data points under the mouse; on acceptance chosen receives the chosen
// candidate's point index.
class DlgMultiSmplSelect : public RDialog
{
public:
    DlgMultiSmplSelect(QWidget* parent, RDataWindow* window, RDataPointSet* points, QVector<int>* candidates,
                       RValidStatSet* validStations, int* chosen);
    QString dialogName() const override { return QStringLiteral("DlgMultiSmplSelect"); }
    void accept() override;

    RDataWindow* dataWindow;
    RDataPointSet* points;
    QVector<int>* candidates;
    RValidStatSet* validStations;
    int* chosen;

private:
    QListWidget* list = nullptr;
};
