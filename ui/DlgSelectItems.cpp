#include "ui/DlgSelectItems.h"

#include "ui/ListFont.h"
#include "ui/RSearchBox.h"
#include "util/Formatting.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DlgSelectItems::DlgSelectItems(QWidget* parent, const QString& title, const QStringList& items, const QList<int>& ids,
                               QList<int>* chosenIds, int mode)
    : RDialog(parent), itemIds(ids), chosenIds(chosenIds), mode(mode)
{
    setObjectName(QStringLiteral("DlgSelectItems"));
    resize(480, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    groupBox11 = new QGroupBox(this);
    groupBox11->setObjectName(QStringLiteral("groupBox11"));
    auto* groupLayout = new QVBoxLayout(groupBox11);
    groupLayout->setSpacing(6);
    groupLayout->setContentsMargins(11, 11, 11, 11);
    auto* subtitleRow = new QHBoxLayout;
    tlSubtitle = new QLabel(groupBox11);
    tlSubtitle->setObjectName(QStringLiteral("tlSubtitle"));
    subtitleRow->addWidget(tlSubtitle);
    subtitleRow->addStretch();
    searchBox = new RSearchBox(groupBox11);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    subtitleRow->addWidget(searchBox);
    groupLayout->addLayout(subtitleRow);
    listWidget = new QListWidget(groupBox11);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setFont(listFont());
    listWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    groupLayout->addWidget(listWidget);
    textLabel1 = new QLabel(groupBox11);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    groupLayout->addWidget(textLabel1);
    auto* selectionRow = new QHBoxLayout;
    selectAllButton = new QPushButton(QStringLiteral("Select All"), groupBox11);
    selectAllButton->setObjectName(QStringLiteral("PushButton4"));
    selectAllButton->setAutoDefault(false);
    selectionRow->addWidget(selectAllButton);
    selectionRow->addStretch();
    invertButton = new QPushButton(QStringLiteral("Invert Selection"), groupBox11);
    invertButton->setObjectName(QStringLiteral("PushButton3"));
    invertButton->setAutoDefault(false);
    selectionRow->addWidget(invertButton);
    groupLayout->addLayout(selectionRow);
    layout->addWidget(groupBox11);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("PushButton1"));
    okButton->setDefault(true);
    buttonRow->addWidget(okButton);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("PushButton2"));
    cancelButton->setAutoDefault(false);
    buttonRow->addWidget(cancelButton);
    layout->addLayout(buttonRow);
    connect(okButton, &QPushButton::clicked, this, &DlgSelectItems::accept);
    connect(cancelButton, &QPushButton::clicked, this, &DlgSelectItems::reject);
    setTabOrder(listWidget, selectAllButton);
    setTabOrder(selectAllButton, invertButton);
    setTabOrder(invertButton, okButton);
    setTabOrder(okButton, cancelButton);

    connect(invertButton, &QPushButton::clicked, this, &DlgSelectItems::processInvert);
    connect(selectAllButton, &QPushButton::clicked, this, &DlgSelectItems::processAll);

    searchBox->hide();
    setWindowTitle(title);
    const bool several = mode == -1;
    if (several) {
        tlSubtitle->setText(QStringLiteral("Select one or more items"));
        listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else {
        tlSubtitle->setText(QStringLiteral("Select an item"));
        listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
        selectAllButton->hide();
        invertButton->hide();
    }

    listWidget->clear();
    listWidget->addItems(items);

    if (chosenIds) {
        for (int id : *chosenIds) {
            const int row = itemIds.indexOf(id);
            if (row < 0 || row >= listWidget->count())
                continue;
            listWidget->item(row)->setSelected(true);
            // A single choice keeps its first preset only.
            if (!several) {
                listWidget->setCurrentRow(row);
                break;
            }
        }
    }
    retrieveSelections();
    connectSelection();
}

void DlgSelectItems::connectSelection()
{
    selectionWatch =
        connect(listWidget, &QListWidget::itemSelectionChanged, this, &DlgSelectItems::retrieveSelections);
}

void DlgSelectItems::setCurrentRow(int row)
{
    listWidget->setCurrentRow(row);
}

void DlgSelectItems::accept()
{
    retrieveSelections();
    RDialog::accept();
}

void DlgSelectItems::processAll()
{
    disconnect(selectionWatch);
    listWidget->selectAll();
    connectSelection();
    retrieveSelections();
}

void DlgSelectItems::processInvert()
{
    disconnect(selectionWatch);
    for (int row = 0; row < listWidget->count(); ++row) {
        QListWidgetItem* item = listWidget->item(row);
        item->setSelected(!item->isSelected());
    }
    connectSelection();
    retrieveSelections();
}

void DlgSelectItems::retrieveSelections()
{
    QList<int> selected;
    int count = 0;
    for (int row = 0; row < listWidget->count(); ++row) {
        if (!listWidget->item(row)->isSelected())
            continue;
        ++count;
        if (row < itemIds.size())
            selected << itemIds.at(row);
    }
    if (chosenIds)
        *chosenIds = selected;
    textLabel1->setText(countInfoString(count, listWidget->count(), QStringLiteral("items selected")));
}

bool selectItemsDlg(QWidget* parent, const QString& title, const QStringList& items, const QList<int>& ids,
                    QList<int>* chosenIds, int mode)
{
    QList<int> chosen = chosenIds ? *chosenIds : QList<int>();
    DlgSelectItems dialog(parent, title, items, ids, &chosen, mode);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (chosenIds)
        *chosenIds = chosen;
    return true;
}
