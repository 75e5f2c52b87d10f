#include "dialogs/views/PropertyPages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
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

PropertyFrame addPropertyFrame(QDialog* dialog)
{
    PropertyFrame frame;
    frame.layout = new QVBoxLayout(dialog);
    frame.layout->setContentsMargins(11, 11, 11, 11);
    frame.layout->setSpacing(6);
    frame.tabWidget = new QTabWidget(dialog);
    frame.tabWidget->setObjectName(QStringLiteral("tabWidget"));
    frame.layout->addWidget(frame.tabWidget);
    auto* row = new QHBoxLayout;
    const auto button = [dialog, row](const QString& text, const char* name, bool isDefault) {
        auto* b = new QPushButton(text, dialog);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(isDefault);
        b->setDefault(isDefault);
        row->addWidget(b);
        return b;
    };
    frame.buttonHelp = button(QStringLiteral("Help"), "buttonHelp", false);
    row->addStretch();
    frame.buttonOk = button(QStringLiteral("OK"), "buttonOk", true);
    frame.buttonCancel = button(QStringLiteral("Cancel"), "buttonCancel", false);
    frame.layout->addLayout(row);
    // Through the virtual slots, so that a dialog's own accept runs.
    QObject::connect(frame.buttonOk, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(frame.buttonCancel, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->setSizeGripEnabled(true);
    return frame;
}

void showPropertyPage(QTabWidget* pages, const int* page)
{
    if (!pages || pages->count() == 0)
        return;
    pages->setCurrentIndex(page && *page >= 0 && *page < pages->count() ? *page : 0);
}
