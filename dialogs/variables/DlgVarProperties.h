#pragma once

#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"
#include "ui/RDialog.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Edits one variable in place: label, units, comment, error variable, decimal places and, when
// storageEditable, the quality-flag scheme, value type and byte length. OK writes only what
// differs and puts the change code into *result: 0 nothing, +1 a descriptive property, +2 a
// property of the stored data. Cancel leaves the variable and *result alone.
class DlgVarProperties : public RDialog
{
    Q_OBJECT

public:
    // errorVarLabels: the text at k stands for error-variable id k (label markup allowed); it holds at
    // least variable->errorVarID() + 1 texts. variable and result stay the caller's.
    DlgVarProperties(QWidget* parent, QStringList errorVarLabels, QELVariable* variable, bool storageEditable,
                     int* result);
    ~DlgVarProperties() override;
    QString dialogName() const override { return QStringLiteral("DlgVarProperties"); }

public slots:
    void accept() override;
    void enableControls();
    void newDataType();

private:
    struct Form
    {
        QLineEdit* labelEdit = nullptr;
        QLineEdit* unitsEdit = nullptr;
        QLineEdit* commentEdit = nullptr;
        QComboBox* errorVarCombo = nullptr;
        QSpinBox* decimalsSpin = nullptr;
        QComboBox* qfSchemeCombo = nullptr;
        QComboBox* dataTypeCombo = nullptr;
        QSpinBox* byteLengthSpin = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildForm();
    QELVariable::ValueType selectedValueType() const;

    Form form;
    QELVariable* variable;
    bool storageEditable;
    int* result;
    QList<QELVariable::ValueType> valueTypes;
    QList<QELQualityFlagSet::QFSetID> schemeIDs;
    // The user changed the type combo or the length spin box: until then a type that the combo
    // does not offer (shown as FLOAT) stays as it is.
    bool storageTouched = false;
};
