#include "dialogs/settings/DlgSdnAggregationProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

DlgSdnAggregationProperties::DlgSdnAggregationProperties(QWidget* parent, int* algorithm, int* perSampleInfos)
    : RDialog(parent), algorithm(algorithm), perSampleInfos(perSampleInfos)
{
    setWindowTitle(QStringLiteral("SDN Aggregation Properties"));
    algorithmBox = new QComboBox(this);
    algorithmBox->setObjectName(QStringLiteral("cbAlgorithm"));
    // Item data: the algorithm's value.
    algorithmBox->addItem(QStringLiteral("Best-Of"), 1);
    algorithmBox->addItem(QStringLiteral("Use-All"), 0);
    algorithmBox->setCurrentIndex(algorithm && *algorithm == 0 ? 1 : 0);
    infosBox = new QCheckBox(QStringLiteral("Create per-sample infos"), this);
    infosBox->setObjectName(QStringLiteral("chkInfos"));
    infosBox->setChecked(perSampleInfos && *perSampleInfos == 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("pbOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("pbCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgSdnAggregationProperties::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Algorithm:"), algorithmBox);
    form->addRow(infosBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void DlgSdnAggregationProperties::accept()
{
    if (algorithm)
        *algorithm = algorithmBox->currentData().toInt();
    if (perSampleInfos)
        *perSampleInfos = infosBox->isChecked() ? 1 : 0;
    QDialog::accept();
}
