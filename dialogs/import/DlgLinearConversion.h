#pragma once

#include "ui/RDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QString>
#include <QVBoxLayout>

// The factor a and offset b of a user-defined conversion Y = a X + b, in and out. OK writes both
// fields into the caller's values (0 for a field that is not a number) and accepts only when both are
// numbers; Cancel writes nothing.
class DlgLinearConversion : public RDialog
{
public:
    DlgLinearConversion(QWidget* parent, const QString& title, double* a, double* b) : RDialog(parent), a(a), b(b)
    {
        setWindowTitle(title);
        factorEdit = new QLineEdit(QString::number(*a, 'g', 6), this);
        factorEdit->setObjectName(QStringLiteral("factorEdit"));
        factorEdit->selectAll();
        offsetEdit = new QLineEdit(QString::number(*b, 'g', 6), this);
        offsetEdit->setObjectName(QStringLiteral("offsetEdit"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &DlgLinearConversion::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(factorEdit);
        layout->addWidget(offsetEdit);
        layout->addWidget(buttons);
    }
    QString dialogName() const override { return QStringLiteral("DlgLinearConversion"); }

    void accept() override
    {
        bool factorOk = false;
        bool offsetOk = false;
        const double factor = factorEdit->text().toDouble(&factorOk);
        const double offset = offsetEdit->text().toDouble(&offsetOk);
        *a = factorOk ? factor : 0.;
        *b = offsetOk ? offset : 0.;
        if (factorOk && offsetOk)
            QDialog::accept();
        else
            QDialog::reject();
    }

    double* a;
    double* b;
    QLineEdit* factorEdit = nullptr;
    QLineEdit* offsetEdit = nullptr;
};
