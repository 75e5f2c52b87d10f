/*
 * Lets the user pick a dpi value and a transparent background for an image. The presets come in
 * through the caller's pointers, the spin box and check box hold the choices while the dialog is
 * open, and accept() writes them back. useScreenRes() changes just the spin box, so Cancel after
 * it still leaves the caller's resolution as it was.
 */
#include "dialogs/settings/DlgResolution.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

DlgResolution::DlgResolution(QWidget* parent, int screenResolution, int* resolution, bool* transparent)
    : RDialog(parent), screenResolution(screenResolution), resolution(resolution), transparent(transparent)
{
    setWindowTitle(QStringLiteral("Image Properties"));
    spinBox = new QSpinBox(this);
    spinBox->setObjectName(QStringLiteral("SpinBox1"));
    spinBox->setRange(minResolution, maxResolution);
    spinBox->setSingleStep(5);
    spinBox->setSuffix(QStringLiteral(" dpi"));
    // A null pointer passes 0, which presetResolution() turns into the default of 300.
    spinBox->setValue(presetResolution(resolution ? *resolution : 0));
    // With the number selected, typing replaces it at once.
    spinBox->selectAll();
    auto* screenButton = new QPushButton(QStringLiteral("Screen Resolution"), this);
    screenButton->setObjectName(QStringLiteral("pbUseScreenRes"));
    screenButton->setAutoDefault(false);
    connect(screenButton, &QPushButton::clicked, this, &DlgResolution::useScreenRes);
    transparencyBox = new QCheckBox(QStringLiteral("Transparent background"), this);
    transparencyBox->setObjectName(QStringLiteral("cbTransparency"));
    transparencyBox->setChecked(transparent && *transparent);
    transparencyBox->setEnabled(transparent != nullptr);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("PushButton1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("PushButton2"));
    connect(ok, &QPushButton::clicked, this, &DlgResolution::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(spinBox);
    layout->addWidget(screenButton);
    layout->addWidget(transparencyBox);
    layout->addLayout(buttons);
    setTabOrder(spinBox, screenButton);
    setTabOrder(screenButton, ok);
    setTabOrder(ok, cancel);
}

int DlgResolution::presetResolution(int value)
{
    // Zero and negative values count as unset and are not clamped: 0 gives 300, while 5 gives 10,
    // 72 stays and 600 gives 499.
    return value > 0 ? std::clamp(value, int(minResolution), int(maxResolution)) : int(dfltResolution);
}

void DlgResolution::useScreenRes()
{
    // The spin box keeps every value in its range.
    spinBox->setValue(screenResolution);
}

void DlgResolution::accept()
{
    if (resolution)
        *resolution = spinBox->value();
    // exec() returns to the caller once this slot is done, so the caller finds the transparency
    // flag written too, although it is set after the dialog has closed.
    QDialog::accept();
    if (transparent)
        *transparent = transparencyBox->isChecked();
}
