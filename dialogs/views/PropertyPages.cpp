#include "dialogs/views/PropertyPages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

QTabWidget* addPropertyPages(QDialog* dialog, const int* page)
{
    auto* pages = new QTabWidget(dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(pages);
    layout->addWidget(buttons);
    if (page && *page >= 0 && *page < pages->count())
        pages->setCurrentIndex(*page);
    return pages;
}

void takeShownPage(const QTabWidget* pages, int* page)
{
    if (page && pages && pages->count() > 0)
        *page = pages->currentIndex();
}
