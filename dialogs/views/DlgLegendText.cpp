#include "dialogs/views/DlgLegendText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DlgLegendText::DlgLegendText(QWidget* parent, const QString& what, const QStringList& attributes) : RDialog(parent)
{
    setWindowTitle(QStringLiteral("Legend text"));
    text = QString::fromLatin1(ownTextItem);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Enter a text used for all %1 or choose an attribute from the file "
                                            "metadata to use for legend.")
                                 .arg(what),
                             this);
    label->setWordWrap(true);
    layout->addWidget(label);
    choices = new QComboBox(this);
    choices->setEditable(true);
    choices->setInsertPolicy(QComboBox::InsertAtCurrent);
    choices->addItem(text);
    choices->addItems(attributes);
    choices->setCurrentIndex(0);
    layout->addWidget(choices);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    layout->addLayout(row);
}

void DlgLegendText::accept()
{
    // Text typed but not yet entered replaces the current item as Enter would.
    const int current = choices->currentIndex();
    if (current >= 0 && choices->currentText() != choices->itemText(current))
        choices->setItemText(current, choices->currentText());
    attributeIndex = current - 1;
    text = choices->itemText(0);
    QDialog::accept();
}
