#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class RCollection;

// The reference level and the pair exclusion limits of the geostrophic flows: the variable whose
// value marks the reference level and that value, the least distance of a pair's stations (km)
// and the least distance of its mean position from the Equator (degrees). The caller's variables
// hold the presets. OK writes the variable and every text that is a finite number; it accepts only
// when all three texts are numbers, else the dialog closes as rejected.
class DlgGeostrophyPrms : public RDialog
{
    Q_OBJECT
public:
    DlgGeostrophyPrms(QWidget* parent, RCollection* collection, int* refVarId, double* refValue, double* minDistance,
                      double* minEquatorDistance);
    QString dialogName() const override { return QStringLiteral("DlgGeostrophyPrms"); }
    void accept() override;

    RCollection* collection;
    // One id per item of the variable box, stored variables first.
    QList<int> varIds;
    int* refVarId;
    double* refValue;
    double* minDistance;
    double* minEquatorDistance;

public slots:
    // The user picked an item: the value becomes the top of that variable's range.
    void processCB(int item);

private:
    QComboBox* varBox = nullptr;
    QLineEdit* valueEdit = nullptr;
    QLineEdit* distanceEdit = nullptr;
    QLineEdit* equatorEdit = nullptr;
};
