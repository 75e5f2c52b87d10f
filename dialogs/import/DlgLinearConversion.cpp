/*
 * Lays out the line Y = a * X + b as a small form, fills its two fields from the caller's doubles
 * and, on OK, parses them back through the same pointers, which must therefore stay valid until
 * the dialog closes.
 */
#include "dialogs/import/DlgLinearConversion.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DlgLinearConversion::DlgLinearConversion(QWidget* parent, const QString& title, double* a, double* b)
    : RDialog(parent), a(a), b(b)
{
    setObjectName(QStringLiteral("DlgLinearConversion"));
    setWindowTitle(QStringLiteral("DlgLinearConversion"));
    resize(411, 152);
    auto* layout = new QVBoxLayout(this);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* row = new QHBoxLayout(group);
    auto* yLabel = new QLabel(QStringLiteral("Y ="), group);
    yLabel->setObjectName(QStringLiteral("yLabel"));
    yLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(yLabel);
    // Six significant digits are shown: 0.123456789 appears as 0.123457, and OK on the untouched
    // field writes that rounded value back.
    factorEdit = new QLineEdit(QString::number(*a, 'g', 6), group);
    factorEdit->setObjectName(QStringLiteral("factorEdit"));
    row->addWidget(factorEdit);
    auto* xLabel = new QLabel(QStringLiteral("* X "), group);
    xLabel->setObjectName(QStringLiteral("xLabel"));
    row->addWidget(xLabel);
    auto* plusLabel = new QLabel(QStringLiteral("+"), group);
    plusLabel->setObjectName(QStringLiteral("plusLabel"));
    plusLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(plusLabel);
    offsetEdit = new QLineEdit(QString::number(*b, 'g', 6), group);
    offsetEdit->setObjectName(QStringLiteral("offsetEdit"));
    row->addWidget(offsetEdit);
    layout->addWidget(group);
    layout->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgLinearConversion::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgLinearConversion::reject);
    layout->addWidget(buttons);
    setTabOrder(factorEdit, offsetEdit);
    setTabOrder(offsetEdit, ok);
    setTabOrder(ok, buttons->button(QDialogButtonBox::Cancel));

    setWindowTitle(title);
    // With the text selected and the field focused, the first key typed replaces the factor.
    factorEdit->selectAll();
    factorEdit->setFocus();
}

// With "2.5" and "abc" in the fields, a becomes 2.5, b becomes 0 and the dialog ends as rejected,
// so a rejected result does not prove that the caller's values are unchanged.
void DlgLinearConversion::accept()
{
    bool factorOk = false;
    bool offsetOk = false;
    const double factor = factorEdit->text().toDouble(&factorOk);
    const double offset = offsetEdit->text().toDouble(&offsetOk);
    *a = factorOk ? factor : 0.;
    *b = offsetOk ? offset : 0.;
    // The qualified calls go straight to QDialog, past this override, and set the result the
    // caller sees.
    if (factorOk && offsetOk)
        QDialog::accept();
    else
        QDialog::reject();
}
