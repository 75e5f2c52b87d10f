#include "ui/RDialog.h"

#include "util/host/RMainWindowServices.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

RDialog::RDialog(QWidget* parent) : QDialog(parent), RScriptedDialog(RMainWindowServices::installed()) { }

int RDialog::exec()
{
    if (parentWindow)
        return RScriptedDialog::exec() ? QDialog::Accepted : QDialog::Rejected;
    return QDialog::exec();
}

QListWidget* RDialog::addChoiceList(const QStringList& items)
{
    auto* list = new QListWidget(this);
    list->addItems(items);
    if (!items.isEmpty())
        list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
    return list;
}
