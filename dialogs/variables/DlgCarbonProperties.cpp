/*
 * Edits the settings for computing a carbonate-system variable in one form of combo boxes. Each
 * box has a parallel list with the value behind each entry, filled in the constructor, so a box
 * index is also a list index. enableControls shows the rows that the input pair and the kind call
 * for and takes hidden rows off the "from a variable" choice. accept first turns the four pressure
 * and temperature boxes into numbers through readValue, and writes to the caller's eight variables
 * only when that has succeeded, so these must outlive the dialog.
 */
#include "dialogs/variables/DlgCarbonProperties.h"

#include "ui/ComboBoxSetup.h"
#include "ui/RStandardDialogs.h"
#include "util/XChoice.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The typed-value entries: the last pressure and the last temperature choice.
constexpr int typedPressureIndex = 2;
// Temperature has one marker more than pressure. The markers XCHOICE0 to XCHOICE2 take the entries
// 0 to 2, which puts the typed value at 3; pressure has only XCHOICE0 and XCHOICE1, which puts it
// at 2. Both numbers must follow the order in which the setup functions fill the boxes.
constexpr int typedTemperatureIndex = 3;

QLabel* rowLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QComboBox* choiceBox(QWidget* parent, const char* name, bool editable, int minimumWidth)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    if (editable) {
        box->setEditable(true);
        // A typed value stays the text of the typed-value entry; nothing is added to the list.
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    // A width of 0 leaves the box at its natural minimum.
    if (minimumWidth > 0)
        box->setMinimumWidth(minimumWidth);
    return box;
}

// Looks up the value behind the current entry of a box that is not editable. An empty box has
// index -1 and yields the fallback, as does an index beyond the list. Editable boxes go through
// readValue instead, because their text may differ from the entry.
template<typename T> T valueOf(const QComboBox* box, const QList<T>& values, T fallback)
{
    const int i = box->currentIndex();
    return i >= 0 && i < values.size() ? values.at(i) : fallback;
}

} // namespace

DlgCarbonProperties::DlgCarbonProperties(QWidget* parent, const QString& title, RCollection*, DRVDVART::VarType kind,
                                         QEL::CO2EquConstants* equConstants, OCSInputType* inputPair,
                                         double* inputPressure, double* inputTemperature, double* outputPressure,
                                         double* outputTemperature, QEL::pH_Scale* inputPhScale,
                                         QEL::pH_Scale* outputPhScale)
    : RDialog(parent), kind(kind), equConstants(equConstants), inputPair(inputPair), inputPressure(inputPressure),
      inputTemperature(inputTemperature), outputPressure(outputPressure), outputTemperature(outputTemperature),
      inputPhScale(inputPhScale), outputPhScale(outputPhScale)
{
    setObjectName(QStringLiteral("DlgCarbonProperties"));
    setWindowTitle(QStringLiteral("Carbon Parameter Settings"));
    resize(344, 409);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* constantsRow = new QHBoxLayout;
    form.tlConstants = rowLabel(this, "tlConstants", QStringLiteral("&Equilibrium constants:"));
    form.cbConstants = choiceBox(this, "cbConstants", false, 150);
    form.tlConstants->setBuddy(form.cbConstants);
    constantsRow->addWidget(form.tlConstants);
    constantsRow->addWidget(form.cbConstants, 1);
    layout->addLayout(constantsRow);

    form.gbInput = new QGroupBox(QStringLiteral("Input settings"), this);
    form.gbInput->setObjectName(QStringLiteral("gbInput"));
    auto* inputGrid = new QGridLayout(form.gbInput);
    form.tlInputVars = rowLabel(form.gbInput, "tlInputVars", QStringLiteral("Input Variables:"));
    form.cbInputVars = choiceBox(form.gbInput, "cbInputVars", false, 150);
    form.tlInpPress = rowLabel(form.gbInput, "tlInpPress", QStringLiteral("&Pressure [dBar]:"));
    form.cbPressIn = choiceBox(form.gbInput, "cbPressIn", true, 150);
    form.tlInpTemp = rowLabel(form.gbInput, "tlInpTemp", QStringLiteral("&Temperature [deg C]:"));
    form.cbTempIn = choiceBox(form.gbInput, "cbTempIn", true, 0);
    form.tlInpPHS = rowLabel(form.gbInput, "tlInpPHS", QStringLiteral("p&H Scale:"));
    form.cbInpPHS = choiceBox(form.gbInput, "cbInpPHS", false, 0);
    const std::pair<QLabel*, QComboBox*> inputRows[] = {{form.tlInputVars, form.cbInputVars},
                                                        {form.tlInpPress, form.cbPressIn},
                                                        {form.tlInpTemp, form.cbTempIn},
                                                        {form.tlInpPHS, form.cbInpPHS}};
    for (int row = 0; row < 4; ++row) {
        inputGrid->addWidget(inputRows[row].first, row, 0);
        inputGrid->addWidget(inputRows[row].second, row, 1);
        inputRows[row].first->setBuddy(inputRows[row].second);
    }
    inputGrid->setColumnStretch(1, 1);
    layout->addWidget(form.gbInput);

    form.gbOutput = new QGroupBox(QStringLiteral("Output settings"), this);
    form.gbOutput->setObjectName(QStringLiteral("gbOutput"));
    auto* outputGrid = new QGridLayout(form.gbOutput);
    form.tlPress = rowLabel(form.gbOutput, "tlPress", QStringLiteral("&Pressure [dBar]:"));
    form.cbPress = choiceBox(form.gbOutput, "cbPress", true, 150);
    form.tlTemp = rowLabel(form.gbOutput, "tlTemp", QStringLiteral("&Temperature [deg C]:"));
    form.cbTemp = choiceBox(form.gbOutput, "cbTemp", true, 0);
    form.tlPHS = rowLabel(form.gbOutput, "tlPHS", QStringLiteral("p&H Scale:"));
    form.cbPHS = choiceBox(form.gbOutput, "cbPHS", false, 0);
    const std::pair<QLabel*, QComboBox*> outputRows[]
        = {{form.tlPress, form.cbPress}, {form.tlTemp, form.cbTemp}, {form.tlPHS, form.cbPHS}};
    for (int row = 0; row < 3; ++row) {
        outputGrid->addWidget(outputRows[row].first, row, 0);
        outputGrid->addWidget(outputRows[row].second, row, 1);
        outputRows[row].first->setBuddy(outputRows[row].second);
    }
    outputGrid->setColumnStretch(1, 1);
    layout->addWidget(form.gbOutput);
    layout->addStretch();

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    form.pbOK = new QPushButton(QStringLiteral("OK"), this);
    form.pbOK->setObjectName(QStringLiteral("pbOK"));
    form.pbOK->setDefault(true);
    buttonRow->addWidget(form.pbOK);
    form.pbCancel = new QPushButton(QStringLiteral("Cancel"), this);
    form.pbCancel->setObjectName(QStringLiteral("pbCancel"));
    form.pbCancel->setAutoDefault(false);
    buttonRow->addWidget(form.pbCancel);
    layout->addLayout(buttonRow);

    setTabOrder(form.cbConstants, form.cbInputVars);
    setTabOrder(form.cbInputVars, form.cbPress);
    setTabOrder(form.cbPress, form.cbTemp);
    setTabOrder(form.cbTemp, form.cbPHS);
    setTabOrder(form.cbPHS, form.pbOK);
    setTabOrder(form.pbOK, form.pbCancel);

    // Replaces the general title set above with the one the caller gave; the warning in accept
    // keeps the general one.
    setWindowTitle(title);
    // Each setup call gets the caller's present value and returns the values of the box's entries
    // in item order. All eight lists must be filled before enableControls or accept runs, since
    // both translate an index through them.
    constantValues = setupOCSEquConstsCB(form.cbConstants, *equConstants);
    inputValues = setupOCSInputCB(form.cbInputVars, kind, *inputPair);
    inputPressureValues = setupOCSpressCB(form.cbPressIn, *inputPressure);
    inputTemperatureValues = setupOCStempCB(form.cbTempIn, *inputTemperature);
    inputScaleValues = setupOCSpHScaleCB(form.cbInpPHS, *inputPhScale);
    outputPressureValues = setupOCSpressCB(form.cbPress, *outputPressure);
    outputTemperatureValues = setupOCStempCB(form.cbTemp, *outputTemperature);
    outputScaleValues = setupOCSpHScaleCB(form.cbPHS, *outputPhScale);

    // Connected only after the boxes are filled; otherwise the first entry added to the input pair
    // box would run enableControls while the pressure and temperature lists are still empty. The
    // direct call at the end makes up for the signals missed until then.
    connect(form.cbInputVars, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DlgCarbonProperties::enableControls);
    connect(form.pbOK, &QPushButton::clicked, this, &DlgCarbonProperties::accept);
    connect(form.pbCancel, &QPushButton::clicked, this, &DlgCarbonProperties::reject);
    enableControls();
}

// Compares the value behind the entry and not its text, so it works whatever the label says. The
// exact comparison of doubles holds because a marker is a fixed constant and not a computed
// number. Other entries, a typed number among them, stay as they are.
void DlgCarbonProperties::resetChoice(QComboBox* box, const QList<double>& values, double marker)
{
    const int i = box->currentIndex();
    if (i >= 0 && i < values.size() && values.at(i) == marker)
        box->setCurrentIndex(0);
}

// Runs once at the end of the constructor and again whenever the input pair changes. The input
// rows follow the pair; the output rows follow kind alone, which stays the same while the dialog
// is open.
void DlgCarbonProperties::enableControls()
{
    using namespace DRVDVART;
    const int pair = valueOf(form.cbInputVars, inputValues, OCSAlkDic);
    // Only a pair with pH as one of its two members needs a scale to read that pH on.
    const bool withPh = pair == OCSAlkPh || pair == OCSDicPh || pair == OCSFco2Ph;
    // The one pair that does without pressure and temperature is alkalinity with carbon.
    const bool withPressTemp = withPh || pair != OCSAlkDic;
    form.tlInpPHS->setVisible(withPh);
    form.cbInpPHS->setVisible(withPh);
    // The casts give the braced list a single element type, which labels and combo boxes would not
    // have by themselves.
    for (QWidget* w : {static_cast<QWidget*>(form.tlInpPress), static_cast<QWidget*>(form.cbPressIn),
                       static_cast<QWidget*>(form.tlInpTemp), static_cast<QWidget*>(form.cbTempIn)})
        w->setVisible(withPressTemp);
    if (!withPressTemp) {
        // Alkalinity and carbon are given at no particular pressure or temperature.
        resetChoice(form.cbPressIn, inputPressureValues, XCHOICE1);
        // The marker differs from the one for pressure: "from a variable" is XCHOICE2 for
        // temperature and XCHOICE1 for pressure. XCHOICE1 in a temperature box means potential
        // temperature and is kept.
        resetChoice(form.cbTempIn, inputTemperatureValues, XCHOICE2);
    }

    // The result needs a pH scale only when it is itself a pH.
    const bool outputPh = kind == PH_ANYP || kind == PH_TCO2TALK;
    form.tlPHS->setVisible(outputPh);
    form.cbPHS->setVisible(outputPh);
    // For these kinds the output pressure and temperature cannot be chosen, so both rows go.
    const bool outputAtInput = kind == TCO2_ANYP || kind == TALK_ANYP || kind == FCO2_PCO2 || kind == PCO2_FCO2;
    for (QWidget* w : {static_cast<QWidget*>(form.tlPress), static_cast<QWidget*>(form.cbPress),
                       static_cast<QWidget*>(form.tlTemp), static_cast<QWidget*>(form.cbTemp)})
        w->setVisible(!outputAtInput);
    if (!outputAtInput) {
        form.gbOutput->setVisible(true);
        return;
    }
    // The rows are hidden now, yet accept still reads them, so a choice that asks for a variable
    // must not linger in them.
    resetChoice(form.cbPress, outputPressureValues, XCHOICE1);
    resetChoice(form.cbTemp, outputTemperatureValues, XCHOICE2);
    // Without its pressure and temperature rows the group has at most the scale row left, and an
    // empty frame is not shown.
    form.gbOutput->setVisible(outputPh);
}

// Takes the list value only for an untouched entry other than the typed-value one, and parses the
// text in the other cases. With entry 0 current and "10" typed over its label, the text no longer
// equals the item text, so the result is 10 and not the marker of entry 0.
bool DlgCarbonProperties::readValue(const QComboBox* box, const QList<double>& values, int typedIndex, double& value)
{
    const int i = box->currentIndex();
    // Text typed over another entry counts as typed too.
    if (i >= 0 && i < values.size() && i != typedIndex && box->currentText() == box->itemText(i)) {
        value = values.at(i);
        return true;
    }
    bool ok = false;
    const double typed = box->currentText().trimmed().toDouble(&ok);
    if (ok)
        value = typed;
    else if (typedIndex < values.size())
        value = values.at(typedIndex);
    return ok;
}

void DlgCarbonProperties::accept()
{
    // Collected here first, so that a bad entry in the last row cannot leave the caller with half
    // of the settings changed.
    double values[4] = {};
    const struct
    {
        QComboBox* box;
        const QList<double>* choices;
        int typedIndex;
    } entries[] = {{form.cbPressIn, &inputPressureValues, typedPressureIndex},
                   {form.cbTempIn, &inputTemperatureValues, typedTemperatureIndex},
                   {form.cbPress, &outputPressureValues, typedPressureIndex},
                   {form.cbTemp, &outputTemperatureValues, typedTemperatureIndex}};
    // The order of the entries fixes the meaning of values: 0 and 1 are input pressure and
    // temperature, 2 and 3 those of the output. isHidden tells whether the box itself was hidden
    // by enableControls, independent of whether its parents are on screen.
    for (int i = 0; i < 4; ++i) {
        // A marker is no pressure or temperature the computation could use; a hidden row keeps it.
        if (!readValue(entries[i].box, *entries[i].choices, entries[i].typedIndex, values[i])
            && !entries[i].box->isHidden()) {
            messageBox(this, QStringLiteral("Carbon Parameter Settings"),
                       QStringLiteral("Please enter the pressure or temperature as a number."), QString(),
                       QMessageBox::Warning);
            // Puts the user at the first bad entry. Returning before RDialog::accept keeps the
            // dialog open, with nothing written.
            entries[i].box->setFocus();
            return;
        }
    }
    *equConstants = valueOf(form.cbConstants, constantValues, QEL::co2BestPractices2007);
    *inputPair = valueOf(form.cbInputVars, inputValues, *inputPair);
    *inputPhScale = valueOf(form.cbInpPHS, inputScaleValues, QEL::pHTotal);
    *outputPhScale = valueOf(form.cbPHS, outputScaleValues, QEL::pHTotal);
    *inputPressure = values[0];
    *inputTemperature = values[1];
    *outputPressure = values[2];
    *outputTemperature = values[3];
    // Comes last, so that the caller's variables are complete when exec returns.
    RDialog::accept();
}
