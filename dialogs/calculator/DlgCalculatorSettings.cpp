/*
 * Shows six settings as combo boxes and writes the choices back through the caller's pointers. The
 * constructor fills each box and selects the caller's value, or a default where the pointer is
 * null; the setup functions return the value behind each row. accept() uses these lists to turn
 * rows back into values, so boxes and lists must keep the same order. The pointers are kept as
 * long as the dialog lives, so the variables have to outlive it.
 */
#include "dialogs/calculator/DlgCalculatorSettings.h"

#include "derived/RDrvdVariable.h"
#include "ui/ComboBoxSetup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The value at the box's current row; a box left without a selection keeps the stored value.
template <typename T>
void writeChoice(T* target, const QList<T>& values, const QComboBox* box)
{
    // Without a selection the row is -1. A null target is a setting the caller did not ask for:
    // its box is shown, but the choice goes nowhere.
    const int row = box->currentIndex();
    if (target && row >= 0 && row < values.size())
        *target = values[row];
}

} // namespace

DlgCalculatorSettings::DlgCalculatorSettings(QWidget* parent, int* verticalCoordinate, SalinityType* salinity,
                                             OCSInputType* carbonInput, QEL::CO2EquConstants* constants,
                                             QEL::pH_Scale* inputScale, QEL::pH_Scale* outputScale)
    : RDialog(parent), verticalCoordinate(verticalCoordinate), salinity(salinity), carbonInput(carbonInput),
      constants(constants), inputScale(inputScale), outputScale(outputScale)
{
    setObjectName(QStringLiteral("DlgCalculatorSettings"));
    setWindowTitle(QStringLiteral("Calculator Settings"));
    auto* grid = new QGridLayout;
    cbCoord = addRow(grid, 0, "tlPress", QStringLiteral("&Vertical coordinate:"), "cbCoord");
    cbSalinity = addRow(grid, 1, "tlSalinity", QStringLiteral("Salinity (Input):"), "cbSalinity");
    cbConstants = addRow(grid, 2, "tlConstants", QStringLiteral("&Equilibrium constants:"), "cbConstants");
    cbInputVars = addRow(grid, 3, "tlInpType", QStringLiteral("&Carbon input pair:"), "cbInputVars");
    cbInpPHS = addRow(grid, 4, "tlInpPHS", QStringLiteral("pH Scale (Input):"), "cbInpPHS");
    cbPHS = addRow(grid, 5, "tlPHS", QStringLiteral("p&H Scale (Output):"), "cbPHS");
    cbInputVars->setMinimumWidth(150);

    pbOK = new QPushButton(QStringLiteral("OK"), this);
    pbOK->setObjectName(QStringLiteral("pbOK"));
    pbOK->setDefault(true);
    pbCancel = new QPushButton(QStringLiteral("Cancel"), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    pbCancel->setAutoDefault(false);
    // OK runs the override that writes the variables. Cancel goes straight to QDialog::reject,
    // which writes none.
    connect(pbOK, &QPushButton::clicked, this, &DlgCalculatorSettings::accept);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    QWidget* previous = nullptr;
    // setTabOrder links two widgets at a time, so each one is chained to its predecessor. The list
    // gives the order of the form from top to bottom, then the buttons.
    for (QWidget* w : std::initializer_list<QWidget*> {cbCoord, cbSalinity, cbConstants, cbInputVars, cbInpPHS, cbPHS,
                                                        pbOK, pbCancel}) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }

    cbCoord->addItem(QStringLiteral("Pressure [dbar]"));
    cbCoord->addItem(QStringLiteral("Depth [m]"));
    if (verticalCoordinate && *verticalCoordinate > 1)
        *verticalCoordinate = 1;
    // Row 1 is depth; 0, a negative value or a null pointer selects pressure.
    cbCoord->setCurrentIndex(verticalCoordinate && *verticalCoordinate > 0 ? 1 : 0);
    // The returned list holds the value of each row. Sorting or adding items afterwards would make
    // writeChoice store the wrong value.
    salinityValues = setupSalinityCB(cbSalinity, salinity ? *salinity : PracticalSalinity);
    inputPairValues = setupOCSInputCB(cbInputVars, DRVDVART::CO2_ANYP, carbonInput ? *carbonInput : OCSAlkDic);
    constantsValues = setupOCSEquConstsCB(cbConstants, constants ? *constants : QEL::co2BestPractices2007);
    pHScaleValues = setupOCSpHScaleCB(cbInpPHS, inputScale ? *inputScale : QEL::pHTotal);
    // Its values are those of the input scale's box.
    setupOCSpHScaleCB(cbPHS, outputScale ? *outputScale : QEL::pHTotal);
}

QComboBox* DlgCalculatorSettings::addRow(QGridLayout* grid, int row, const char* labelName, const QString& text,
                                         const char* boxName)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(labelName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(boxName));
    // Makes the letter marked with & in a label move the focus to its box.
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

void DlgCalculatorSettings::accept()
{
    if (verticalCoordinate)
        *verticalCoordinate = cbCoord->currentIndex() > 0 ? 1 : 0;
    writeChoice(salinity, salinityValues, cbSalinity);
    writeChoice(carbonInput, inputPairValues, cbInputVars);
    writeChoice(constants, constantsValues, cbConstants);
    writeChoice(inputScale, pHScaleValues, cbInpPHS);
    writeChoice(outputScale, pHScaleValues, cbPHS);
    // Comes last, so that the caller's variables are already set when exec() returns.
    QDialog::accept();
}
