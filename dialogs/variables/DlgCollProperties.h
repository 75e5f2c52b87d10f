#pragma once

#include "collection/QELCollection.h"
#include "collection/QELQualityFlagSet.h"
#include "ui/RDialog.h"

#include <QList>

class QComboBox;
class QELCollectionInfo;
class QLabel;
class QPushButton;

// The general properties of a collection definition: its data field, data type and primary
// variable (the two flag schemes are kept, hidden). OK writes the choices into the definition and
// tells what changed; a cancel leaves it and both answers untouched. Not editable, every box is
// disabled and the dialog only shows the properties.
class DlgCollProperties : public RDialog
{
    Q_OBJECT

public:
    DlgCollProperties(QWidget* parent, QELCollectionInfo& info, bool editable);
    QString dialogName() const override { return QStringLiteral("DlgCollProperties"); }

    // After OK: the field, the type or a scheme differs from what the definition held.
    bool changedGeneralProperties() const { return generalChanged; }
    // After OK: another primary variable was chosen.
    bool changedPrimaryVar() const { return primaryChanged; }

public slots:
    void accept() override;

private:
    struct Form
    {
        QLabel* tlField = nullptr;
        QComboBox* cbField = nullptr;
        QLabel* tlType = nullptr;
        QComboBox* cbType = nullptr;
        QLabel* tlPrimVar = nullptr;
        QComboBox* cbPrimVar = nullptr;
        QLabel* tlStatQF = nullptr;
        QComboBox* cbStatQF = nullptr;
        QLabel* tlSmplQF = nullptr;
        QComboBox* cbSmplQF = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
    QELCollectionInfo& info;
    // The enum value of each box's items, in item order.
    QList<QELCollection::DataField> fields;
    QList<QELCollection::DataType> types;
    QList<QELQualityFlagSet::QFSetID> stationSchemes;
    QList<QELQualityFlagSet::QFSetID> sampleSchemes;
    bool generalChanged = false;
    bool primaryChanged = false;
};
