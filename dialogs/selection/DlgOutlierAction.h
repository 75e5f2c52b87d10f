#pragma once

#include "dialogs/selection/ScanDialogs.h"

#include <QString>

class QComboBox;
class QELQualityFlagSet;
class QRadioButton;

// The decision about one outlier: give the value a flag of the scheme (action 1) or delete it
// (action 2), for this value, for all remaining ones, or keep it, or stop. In: the preselected
// action (neither choice for another value) and flag character, the position; out: the choices,
// the scope and where the dialog was left. It always ends accepted.
class DlgOutlierAction : public ScanDecisionDialog
{
public:
    DlgOutlierAction(QWidget* parent, const QELQualityFlagSet* flagSet, int* action, int* flag, int* applyTo, int* x,
                     int* y, const QString& text);
    QString dialogName() const override { return QStringLiteral("DlgOutlierAction"); }
    // The action (unchanged with neither choice checked), the flag at the combo's row (the
    // scheme's fallback flag without a row) and the position.
    void retrieve() override;

    const QELQualityFlagSet* flagSet;
    int* action;
    int* flag;

private:
    QRadioButton* rbSetQF = nullptr;
    QComboBox* cbQF = nullptr;
    QRadioButton* rbDelete = nullptr;
};
