/*
 * Shows the properties of one variable in a form and writes the differences back on OK. The
 * constructor fills the controls first and connects their handlers afterwards, so that
 * storageTouched records later changes and not the filling. While the dialog is open the variable
 * stays untouched: enableControls() and newDataType() only adjust the controls to the chosen type.
 * accept() then compares each control with the variable, calls a setter where they differ, and
 * sums up the kinds of change for the caller.
 */
#include "dialogs/variables/DlgVarProperties.h"

#include "ui/ComboBoxSetup.h"
#include "util/Formatting.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A text length that a new TEXT type starts with.
const unsigned newTextLength = 21;

} // namespace

DlgVarProperties::DlgVarProperties(QWidget* parent, QStringList errorVarLabels, QELVariable* variable,
                                   bool storageEditable, int* result)
    : RDialog(parent), variable(variable), storageEditable(storageEditable), result(result)
{
    buildForm();
    // Without a variable the form stays empty and its handlers unconnected; accept() then closes
    // without writing a result.
    if (!variable)
        return;
    setWindowTitle(QStringLiteral("Properties - %1").arg(toQString(variable->nameLabel())));

    form.labelEdit->setText(variable->nameLabel());
    form.labelEdit->selectAll();
    form.unitsEdit->setText(variable->unitLabel());
    form.commentEdit->setText(variable->commentLabel());
    form.decimalsSpin->setValue(variable->decimalCount());

    // This entry takes index 0, so error-variable id k sits at index k + 1: id -1 selects "(none)"
    // and id 2 selects index 3. accept() subtracts the 1 again.
    form.errorVarCombo->addItem(QStringLiteral("(none)"));
    for (const QString& label : qAsConst(errorVarLabels))
        form.errorVarCombo->addItem(toQString(label));
    form.errorVarCombo->setCurrentIndex(variable->errorVarID() + 1);

    // The returned list runs parallel to the combo rows, and selectedValueType() uses the current
    // index to look up the type in it. schemeIDs serves the scheme combo in the same way.
    valueTypes = setupValueTypeCB(form.dataTypeCombo, variable->valueType());
    form.byteLengthSpin->setValue(variable->valueByteSize());
    schemeIDs = setupQFSchemaCB(form.qfSchemeCombo, variable->qfSet().setID());

    enableHelp(form.helpButton, QStringLiteral("IDH_VarProperties"));
    // After filling, so that the initial values run no handler.
    connect(form.dataTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DlgVarProperties::enableControls);
    connect(form.dataTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DlgVarProperties::newDataType);
    // Also runs when newDataType() changes the length, not just when the user does.
    connect(form.byteLengthSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { storageTouched = true; });
    // Called by hand because filling the combo ran no handler; it sets the first enabled states.
    enableControls();
}

DlgVarProperties::~DlgVarProperties() = default;

void DlgVarProperties::buildForm()
{
    setObjectName(QStringLiteral("DlgVarProperties"));
    resize(500, 350);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& text, QWidget* control, const char* labelName) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The buddy gives the control the focus when the label's Alt shortcut, the letter after
        // the ampersand, is pressed.
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };
    form.labelEdit = new QLineEdit(this);
    form.labelEdit->setObjectName(QStringLiteral("labelEdit"));
    addRow(QStringLiteral("&Label:"), form.labelEdit, "labelLabel");
    form.unitsEdit = new QLineEdit(this);
    form.unitsEdit->setObjectName(QStringLiteral("unitsEdit"));
    addRow(QStringLiteral("&Units:"), form.unitsEdit, "unitsLabel");
    form.commentEdit = new QLineEdit(this);
    form.commentEdit->setObjectName(QStringLiteral("commentEdit"));
    addRow(QStringLiteral("&Comment:"), form.commentEdit, "commentLabel");
    form.errorVarCombo = new QComboBox(this);
    form.errorVarCombo->setObjectName(QStringLiteral("errorVarCombo"));
    addRow(QStringLiteral("&Error Variable:"), form.errorVarCombo, "errorVarLabel");
    form.decimalsSpin = new QSpinBox(this);
    form.decimalsSpin->setObjectName(QStringLiteral("decimalsSpin"));
    form.decimalsSpin->setRange(0, 12);
    addRow(QStringLiteral("&Decimal Places:"), form.decimalsSpin, "decimalsLabel");
    auto* gap = new QLabel(this);
    gap->setObjectName(QStringLiteral("spacerLabel"));
    gap->setMaximumHeight(14);
    // Takes a row of its own without a control and so sets the storage properties apart from the
    // descriptive ones above.
    grid->addWidget(gap, row++, 0);
    form.qfSchemeCombo = new QComboBox(this);
    form.qfSchemeCombo->setObjectName(QStringLiteral("qfSchemeCombo"));
    addRow(QStringLiteral("&QF Scheme:"), form.qfSchemeCombo, "qfSchemeLabel");
    form.dataTypeCombo = new QComboBox(this);
    form.dataTypeCombo->setObjectName(QStringLiteral("dataTypeCombo"));
    addRow(QStringLiteral("Data &Type:"), form.dataTypeCombo, "dataTypeLabel");
    form.byteLengthSpin = new QSpinBox(this);
    form.byteLengthSpin->setObjectName(QStringLiteral("byteLengthSpin"));
    // The lower limit keeps a length of 0 from being entered.
    form.byteLengthSpin->setRange(1, 9999);
    form.byteLengthSpin->setSingleStep(1);
    addRow(QStringLiteral("&Byte Length:"), form.byteLengthSpin, "byteLengthLabel");
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    form.helpButton = new QPushButton(QStringLiteral("Help"), this);
    form.helpButton->setObjectName(QStringLiteral("helpButton"));
    form.helpButton->setAutoDefault(false);
    buttons->addWidget(form.helpButton);
    buttons->addStretch();
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    buttons->addWidget(form.okButton);
    form.cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    form.cancelButton->setObjectName(QStringLiteral("cancelButton"));
    form.cancelButton->setAutoDefault(false);
    buttons->addWidget(form.cancelButton);
    layout->addLayout(buttons);
    connect(form.okButton, &QPushButton::clicked, this, &DlgVarProperties::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgVarProperties::reject);

    const QList<QWidget*> order = {form.labelEdit,    form.unitsEdit,     form.commentEdit,   form.errorVarCombo,
                                   form.decimalsSpin, form.qfSchemeCombo, form.dataTypeCombo, form.byteLengthSpin,
                                   form.okButton,     form.cancelButton,  form.helpButton};
    // Each call places one widget behind its predecessor, so the pairs must be linked from first
    // to last. Help comes last here although it is created before OK.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

QELVariable::ValueType DlgVarProperties::selectedValueType() const
{
    // A combo without a current row has index -1, for which value() returns FLOAT instead of
    // failing.
    return valueTypes.value(form.dataTypeCombo->currentIndex(), QELVariable::FLOAT);
}

void DlgVarProperties::enableControls()
{
    const bool text = selectedValueType() == QELVariable::TEXT;
    // Meta variables and derived variables cannot be given an error variable here.
    form.errorVarCombo->setEnabled(variable && !variable->isMetaVar() && !variable->isDerived());
    form.decimalsSpin->setEnabled(!text);
    form.dataTypeCombo->setEnabled(storageEditable);
    form.qfSchemeCombo->setEnabled(storageEditable);
    // The length can be typed for TEXT only; for the other types newDataType() fills it in from
    // the type.
    form.byteLengthSpin->setEnabled(storageEditable && text);
}

void DlgVarProperties::newDataType()
{
    // Set explicitly because the length spin box emits nothing when the new type has the same byte
    // length as the old one.
    storageTouched = true;
    const QELVariable::ValueType type = selectedValueType();
    form.byteLengthSpin->setValue(QELVariable::valueByteSize(type, newTextLength));
    // Overwrites the decimals at each change of type, even on the way back: a FLOAT variable with
    // 4 decimals that is switched to TEXT and back shows 2, and OK then saves 2.
    form.decimalsSpin->setValue(type == QELVariable::FLOAT || type == QELVariable::DOUBLE ? 2 : 0);
}

void DlgVarProperties::accept()
{
    if (!variable) {
        RDialog::accept();
        return;
    }
    bool descriptive = false;
    bool storage = false;
    const QString name = form.labelEdit->text().trimmed();
    // An empty name is ignored and the old one kept without a message, whereas units and comment
    // may be cleared.
    if (!name.isEmpty() && name != variable->nameLabel()) {
        variable->setName(name);
        descriptive = true;
    }
    const QString units = form.unitsEdit->text().trimmed();
    if (units != variable->unitLabel()) {
        variable->setUnits(units);
        descriptive = true;
    }
    const QString comment = form.commentEdit->text().trimmed();
    if (comment != variable->commentLabel()) {
        variable->setComment(comment);
        descriptive = true;
    }
    // An id beyond the candidates shows no item and is kept.
    const int errorRow = form.errorVarCombo->currentIndex();
    // Index 0, "(none)", becomes -1 and index 3 becomes id 2. With no current item the variable's
    // own id is used, so the comparison below finds no change.
    const int errorVar = errorRow < 0 ? variable->errorVarID() : errorRow - 1;
    if (errorVar != variable->errorVarID()) {
        variable->setErrorVarID(errorVar);
        descriptive = true;
    }
    if (form.decimalsSpin->value() != variable->decimalCount()) {
        variable->setDecimalCount(form.decimalsSpin->value());
        descriptive = true;
    }
    // When storage is not editable this whole block is skipped, so the result can be no more than
    // 1.
    if (storageEditable) {
        const QELQualityFlagSet::QFSetID scheme
            = schemeIDs.value(form.qfSchemeCombo->currentIndex(), variable->qfSet().setID());
        // A scheme the combo has no row for falls back to the variable's own and so is not
        // written.
        if (scheme != variable->qfSet().setID()) {
            variable->setQFSet(scheme);
            storage = true;
        }
        const QELVariable::ValueType type = selectedValueType();
        const int length = form.byteLengthSpin->value();
        // Both conditions are needed. The flag guards a type the combo could only show as
        // something else, and the comparison drops a change that was taken back before OK.
        if (storageTouched && (type != variable->valueType() || length != variable->valueByteSize())) {
            variable->setValueType(type, unsigned(length));
            storage = true;
        }
    }
    // Both kinds of change together give 3. The value is set before the dialog closes, so the
    // caller can read it as soon as exec() returns.
    if (result)
        *result = (descriptive ? 1 : 0) + (storage ? 2 : 0);
    RDialog::accept();
}
