/*
 * Asks for one of several texts through radio buttons and hands the choice back through the
 * caller's int pointer. The constructor builds the fixed frame first and then one button per text
 * in a separate inner widget. Both ways out take that inner widget down again before the base
 * class ends the dialog, so the answer has to be read before that.
 */
#include "ui/DlgSelectRadioButton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

DlgSelectRadioButton::DlgSelectRadioButton(QWidget* parent, const QString& title, const QStringList& items,
                                           int* index, int width, int height)
    : RDialog(parent), index(index), itemCount(items.size())
{
    setObjectName(QStringLiteral("DlgSelectRadioButton"));
    setWindowTitle(QStringLiteral("stdRadioButtonList"));
    resize(458, 313);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 0);
    auto* column = new QVBoxLayout;
    groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column->addWidget(groupBox);
    column->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    buttonRow->addWidget(okButton);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // With auto-default off, Enter still goes to OK when Cancel has the focus.
    cancelButton->setAutoDefault(false);
    buttonRow->addWidget(cancelButton);
    column->addLayout(buttonRow);
    grid->addLayout(column, 1, 0);
    connect(okButton, &QPushButton::clicked, this, &DlgSelectRadioButton::accept);
    connect(cancelButton, &QPushButton::clicked, this, &DlgSelectRadioButton::reject);

    if (parent)
        centeredResize(parent, width, height);
    else
        resize(width, height);
    setWindowTitle(title);

    auto* groupLayout = new QVBoxLayout(groupBox);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    inner = new QWidget(groupBox);
    groupLayout->addWidget(inner);
    innerLayout = new QVBoxLayout(inner);
    innerLayout->setSpacing(6);
    innerLayout->setContentsMargins(11, 11, 11, 11);
    // One parent for all: they exclude each other.
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, inner);
        innerLayout->addWidget(button);
        buttons << button;
    }
    if (!buttons.isEmpty()) {
        // With 3 items a preset of 7 checks button 2 and one of -1 checks button 0; a null index
        // checks the first.
        const int preset = index ? qBound(0, *index, buttons.size() - 1) : 0;
        buttons.at(preset)->setChecked(true);
    }
}

int DlgSelectRadioButton::selectedIdx() const
{
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked())
            return i;
    }
    return 0;
}

// The choice is stored before removeButtons, since selectedIdx would return 0 once the list is
// empty.
void DlgSelectRadioButton::accept()
{
    // A second accept finds the buttons gone and keeps the answer of the first.
    if (index && !buttons.isEmpty())
        *index = selectedIdx();
    removeButtons();
    RDialog::accept();
}

// *index keeps the caller's value.
void DlgSelectRadioButton::reject()
{
    removeButtons();
    RDialog::reject();
}

// Children go before their parent: deleting inner first would destroy the buttons and the layout
// with it, and the deletes here would then hit freed objects. The emptied list and the null
// pointers make a repeated call harmless.
void DlgSelectRadioButton::removeButtons()
{
    qDeleteAll(buttons);
    buttons.clear();
    delete innerLayout;
    innerLayout = nullptr;
    delete inner;
    inner = nullptr;
}
