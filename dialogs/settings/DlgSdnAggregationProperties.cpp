#include "dialogs/settings/DlgSdnAggregationProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "util/host/RMainWindowServices.h"

// The window's default lives beside the dialog, so that the manager asks through the window alone.
// The dialog answers through the window that asks, installed while it runs.
bool RMainWindowServices::sdnAggregationDialog(int* algorithm, int* perSampleInfos)
{
    RMainWindowServices* previous = installed();
    install(this);
    bool accepted = false;
    {
        DlgSdnAggregationProperties dialog(mainWidget(), algorithm, perSampleInfos);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    install(previous);
    return accepted;
}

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
