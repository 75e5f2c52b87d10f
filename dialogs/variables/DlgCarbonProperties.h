#pragma once

#include "derived/RDrvdVariable.h"
#include "science/OceanCarbonate.h"
#include "science/OceanCarbonateSystem.h"
#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class RCollection;

// How a carbonate-system variable is computed: equilibrium constants, the input pair, the
// pressure, temperature and pH scale of the inputs and of the output. The eight values belong to
// the caller; all are read at opening and all written by OK, none by Cancel. Pressures and
// temperatures hold either a number (dbar, deg C) or one of the markers XCHOICE0 (in situ),
// XCHOICE1 (pressure: from a variable; temperature: potential) or XCHOICE2 (temperature: from a
// variable).
class DlgCarbonProperties : public RDialog
{
    Q_OBJECT

public:
    DlgCarbonProperties(QWidget* parent, const QString& title, RCollection* collection, DRVDVART::VarType kind,
                        QEL::CO2EquConstants* equConstants, OCSInputType* inputPair, double* inputPressure,
                        double* inputTemperature, double* outputPressure, double* outputTemperature,
                        QEL::pH_Scale* inputPhScale, QEL::pH_Scale* outputPhScale);
    QString dialogName() const override { return QStringLiteral("DlgCarbonProperties"); }

public slots:
    // Shows the rows that the input pair and the kind use.
    void enableControls();
    // A typed pressure or temperature that is not a number keeps the dialog open with a warning.
    void accept() override;

private:
    // The value of the box's entry; the typed-value entry, an entry beyond the list and text typed
    // over an entry are read from the text. False when that text is no number (value: the marker).
    static bool readValue(const QComboBox* box, const QList<double>& values, int typedIndex, double& value);
    // The entry of the marker goes back to the first entry.
    static void resetChoice(QComboBox* box, const QList<double>& values, double marker);

    struct Form
    {
        QLabel* tlConstants = nullptr;
        QComboBox* cbConstants = nullptr;
        QGroupBox* gbInput = nullptr;
        QLabel* tlInputVars = nullptr;
        QComboBox* cbInputVars = nullptr;
        QLabel* tlInpPress = nullptr;
        QComboBox* cbPressIn = nullptr;
        QLabel* tlInpTemp = nullptr;
        QComboBox* cbTempIn = nullptr;
        QLabel* tlInpPHS = nullptr;
        QComboBox* cbInpPHS = nullptr;
        QGroupBox* gbOutput = nullptr;
        QLabel* tlPress = nullptr;
        QComboBox* cbPress = nullptr;
        QLabel* tlTemp = nullptr;
        QComboBox* cbTemp = nullptr;
        QLabel* tlPHS = nullptr;
        QComboBox* cbPHS = nullptr;
        QPushButton* pbOK = nullptr;
        QPushButton* pbCancel = nullptr;
    };
    Form form;

    DRVDVART::VarType kind;
    QEL::CO2EquConstants* equConstants;
    OCSInputType* inputPair;
    double* inputPressure;
    double* inputTemperature;
    double* outputPressure;
    double* outputTemperature;
    QEL::pH_Scale* inputPhScale;
    QEL::pH_Scale* outputPhScale;

    QList<QEL::CO2EquConstants> constantValues;
    QList<OCSInputType> inputValues;
    QList<QEL::pH_Scale> inputScaleValues;
    QList<QEL::pH_Scale> outputScaleValues;
    QList<double> inputPressureValues;
    QList<double> inputTemperatureValues;
    QList<double> outputPressureValues;
    QList<double> outputTemperatureValues;
};
