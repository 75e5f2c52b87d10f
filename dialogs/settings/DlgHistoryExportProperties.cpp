#include "dialogs/settings/DlgHistoryExportProperties.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DlgHistoryExportProperties::DlgHistoryExportProperties(QWidget* parent, const QString& title, int* stationSet,
                                                       QString* filter)
    : RDialog(parent), stationSet(stationSet), filter(filter)
{
    setWindowTitle(title);
    setBox = new QComboBox(this);
    setBox->setObjectName(QStringLiteral("cbStatSet"));
    setBox->addItems({QStringLiteral("Current station set"), QStringLiteral("Current station")});
    setBox->setCurrentIndex(0);
    filterEdit = new QLineEdit(this);
    filterEdit->setObjectName(QStringLiteral("leSubString"));
    auto* note = new QLabel(QStringLiteral("Leave the filter sub-string empty to export all records."), this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("pbOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("pbCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgHistoryExportProperties::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Station set:"), setBox);
    form->addRow(QStringLiteral("Filter sub-string:"), filterEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch();
    layout->addWidget(buttons);
}

void DlgHistoryExportProperties::accept()
{
    if (stationSet)
        *stationSet = setBox->currentIndex();
    // As typed: blanks are a sub-string like any other.
    if (filter)
        *filter = filterEdit->text();
    QDialog::accept();
}
