#include "dialogs/import/DlgSelectNcEmulation.h"

#include "ui/ListFont.h"
#include "util/host/RMainWindowServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

DlgSelectNcEmulation::DlgSelectNcEmulation(RMainWindowServices* parent, const QStringList& viewFiles,
                                           const QString& viewsDir, QString* chosenFile)
    : RDialog(parent ? parent->mainWidget() : nullptr), viewsDir(viewsDir), chosenFile(chosenFile)
{
    buildForm();
    connect(form.okButton, &QPushButton::clicked, this, &DlgSelectNcEmulation::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgSelectNcEmulation::reject);
    connect(form.viewList, &QListWidget::itemClicked, this, &DlgSelectNcEmulation::newSelection);
    connect(form.viewList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    form.viewList->addItems(viewFiles);
    if (form.viewList->count() > 0)
        form.viewList->setCurrentRow(0);
    if (chosenFile)
        chosenFile->clear();
    form.newButton->setChecked(true);
}

void DlgSelectNcEmulation::buildForm()
{
    setObjectName(QStringLiteral("DlgSelectNcEmulation"));
    setWindowTitle(QStringLiteral("Open netCDF File"));
    resize(491, 316);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* grid = new QGridLayout;
    form.newButton = new QRadioButton(QStringLiteral("Define new view"), this);
    form.newButton->setObjectName(QStringLiteral("newButton"));
    form.existingButton = new QRadioButton(QStringLiteral("Select existing view"), this);
    form.existingButton->setObjectName(QStringLiteral("existingButton"));
    form.viewList = new QListWidget(this);
    form.viewList->setObjectName(QStringLiteral("viewList"));
    form.viewList->setFont(listFont());
    grid->addWidget(form.newButton, 0, 0, Qt::AlignTop);
    grid->addWidget(form.existingButton, 0, 1);
    grid->addWidget(form.viewList, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid, 1);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    form.cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    form.cancelButton->setObjectName(QStringLiteral("cancelButton"));
    form.cancelButton->setAutoDefault(false);
    bottom->addWidget(form.okButton);
    bottom->addWidget(form.cancelButton);
    layout->addLayout(bottom);
    setTabOrder(form.newButton, form.existingButton);
    setTabOrder(form.existingButton, form.viewList);
    setTabOrder(form.viewList, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);
}

void DlgSelectNcEmulation::newSelection(QListWidgetItem*)
{
    form.existingButton->setChecked(true);
}

void DlgSelectNcEmulation::accept()
{
    QListWidgetItem* current = form.viewList->currentItem();
    if (!current || form.newButton->isChecked() || !form.existingButton->isChecked()) {
        reject();
        return;
    }
    if (chosenFile)
        *chosenFile = viewsDir + current->text();
    QDialog::accept();
}
