#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QELVariable;
class QLineEdit;
class QListWidget;

// The parameters of the 3-D point estimation: the variable and the averaging length scales of
// longitude and latitude (per mille of the ranges) and depth (m). The variable argument comes in
// as the list row to preselect (none when negative) and goes out as the chosen variable's id
// (-1 for none). OK writes the variable and every scale whose text is a finite number, and accepts
// only with a variable and three scales above 0; otherwise the dialog closes as rejected.
class DlgD3Params : public RDialog
{
    Q_OBJECT
public:
    DlgD3Params(QWidget* parent, const QList<QELVariable*>& variables, int* varId, double* lonScale, double* latScale,
                double* depthScale);
    QString dialogName() const override { return QStringLiteral("DlgD3Params"); }
    void accept() override;

    // One id per row of the list.
    QList<int> varIds;
    int* varId;
    double* lonScale;
    double* latScale;
    double* depthScale;

private:
    QListWidget* list = nullptr;
    QLineEdit* lonEdit = nullptr;
    QLineEdit* latEdit = nullptr;
    QLineEdit* depthEdit = nullptr;
};
