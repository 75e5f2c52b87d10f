#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>

class QELQualityFlagSet;

// The decision about one outlier: the action, the quality flag of the scheme, whether it applies
// to the remaining outliers, and the dialog's position, written back when accepted.
class DlgOutlierAction : public RScriptedDialog
{
public:
    DlgOutlierAction(RMainWindowServices* parent, const QELQualityFlagSet* flagSet, int* action, int* flag,
                     int* applyTo, int* x, int* y, const QString& text)
        : RScriptedDialog(parent), flagSet(flagSet), action(action), flag(flag), applyTo(applyTo), x(x), y(y),
          text(text)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgOutlierAction"); }

    const QELQualityFlagSet* flagSet;
    int* action;
    int* flag;
    int* applyTo;
    int* x;
    int* y;
    QString text;
};
