#pragma once

#include "science/OceanCarbonate.h"
#include "science/OceanCarbonateSystem.h"
#include "ui/RDialog.h"

#include <QList>

class QComboBox;
class QGridLayout;
class QPushButton;

// The six settings of the ocean calculator, edited on the caller's variables: OK writes all six,
// Cancel none. A vertical coordinate above 1 becomes 1 in the caller's variable as soon as the
// dialog exists.
class DlgCalculatorSettings : public RDialog
{
    Q_OBJECT
public:
    DlgCalculatorSettings(QWidget* parent, int* verticalCoordinate, SalinityType* salinity,
                          OCSInputType* carbonInput, QEL::CO2EquConstants* constants, QEL::pH_Scale* inputScale,
                          QEL::pH_Scale* outputScale);
    QString dialogName() const override { return QStringLiteral("DlgCalculatorSettings"); }
    void accept() override;

private:
    // The form: a right-aligned label and a combo box per row, OK and Cancel below.
    QComboBox* addRow(QGridLayout* grid, int row, const char* labelName, const QString& text, const char* boxName);

    QComboBox* cbCoord = nullptr;
    QComboBox* cbSalinity = nullptr;
    QComboBox* cbConstants = nullptr;
    QComboBox* cbInputVars = nullptr;
    QComboBox* cbInpPHS = nullptr;
    QComboBox* cbPHS = nullptr;
    QPushButton* pbOK = nullptr;
    QPushButton* pbCancel = nullptr;

    int* verticalCoordinate;
    SalinityType* salinity;
    OCSInputType* carbonInput;
    QEL::CO2EquConstants* constants;
    QEL::pH_Scale* inputScale;
    QEL::pH_Scale* outputScale;

    // The value of each item, by box.
    QList<SalinityType> salinityValues;
    QList<OCSInputType> inputPairValues;
    QList<QEL::CO2EquConstants> constantsValues;
    QList<QEL::pH_Scale> pHScaleValues;
};
