/*
 * Lets the user choose how a PostScript page is laid out, through three flags owned by the caller.
 * The constructor copies the flags into the buttons and boxes, and accept() copies the states back
 * before it closes the dialog. Between the two the flags stay untouched, so the variables must
 * outlive the dialog but need no restoring after Cancel. Each pointer may be null; its control is
 * then shown but its state goes nowhere.
 */
#include "dialogs/settings/DlgPSSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DlgPSSettings::DlgPSSettings(QWidget* parent, bool* portrait, bool* fitToPage, bool* showCollectionInfo)
    : RDialog(parent), portrait(portrait), fitToPage(fitToPage), showCollectionInfo(showCollectionInfo)
{
    setWindowTitle(QStringLiteral("PostScript Settings"));
    auto* group = new QGroupBox(QStringLiteral("Orientation"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    portraitButton = new QRadioButton(QStringLiteral("Portrait"), group);
    portraitButton->setObjectName(QStringLiteral("RadioButton1"));
    landscapeButton = new QRadioButton(QStringLiteral("Landscape"), group);
    landscapeButton->setObjectName(QStringLiteral("RadioButton2"));
    // A null pointer counts as false, so without an orientation flag the dialog opens at
    // Landscape.
    const bool isPortrait = portrait && *portrait;
    portraitButton->setChecked(isPortrait);
    // Both buttons are set from one value, and their shared parent keeps them exclusive, so
    // accept() needs to read just the portrait one: false there means landscape.
    landscapeButton->setChecked(!isPortrait);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(portraitButton);
    groupLayout->addWidget(landscapeButton);
    fitBox = new QCheckBox(QStringLiteral("Fit to page"), this);
    fitBox->setObjectName(QStringLiteral("CheckBox1"));
    fitBox->setChecked(fitToPage && *fitToPage);
    infoBox = new QCheckBox(QStringLiteral("Show collection info"), this);
    infoBox->setObjectName(QStringLiteral("CheckBox3"));
    infoBox->setChecked(showCollectionInfo && *showCollectionInfo);

    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("PushButton1"));
    help->setAutoDefault(false);
    enableHelp(help, QStringLiteral("IDH_PostscriptSettings"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("PushButton2"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("PushButton3"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &DlgPSSettings::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(fitBox);
    layout->addWidget(infoBox);
    layout->addLayout(buttons);
    // The Tab key visits the choices first and Help last, although the layout shows Help as the
    // first button.
    setTabOrder(portraitButton, landscapeButton);
    setTabOrder(landscapeButton, fitBox);
    setTabOrder(fitBox, infoBox);
    setTabOrder(infoBox, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, help);
}

void DlgPSSettings::accept()
{
    if (portrait)
        *portrait = portraitButton->isChecked();
    if (fitToPage)
        *fitToPage = fitBox->isChecked();
    if (showCollectionInfo)
        *showCollectionInfo = infoBox->isChecked();
    QDialog::accept();
}
