#pragma once

#include "ui/RDialog.h"

#include <QString>

class QLineEdit;

// The factor a and offset b of a user-defined conversion Y = a * X + b, in and out. OK writes both
// fields into the caller's values (0 for a field that is not a number) and accepts only when both are
// numbers, so that the caller treats a bad field as a cancelled conversion; Cancel writes nothing.
class DlgLinearConversion : public RDialog
{
    Q_OBJECT

public:
    DlgLinearConversion(QWidget* parent, const QString& title, double* a, double* b);
    QString dialogName() const override { return QStringLiteral("DlgLinearConversion"); }

public slots:
    void accept() override;

private:
    double* a;
    double* b;
    QLineEdit* factorEdit = nullptr;
    QLineEdit* offsetEdit = nullptr;
};
