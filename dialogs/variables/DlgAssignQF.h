#pragma once

#include "collection/QELQualityFlagSet.h"
#include "ui/RScriptedDialog.h"

#include <QString>

// The choice of one flag of a scheme for the values the text names, with the condition fields
// when asked: 0 any old flag, 1 only an old flag equal to the comparison flag, 2 only one that
// differs. The answer sets the three results; a run counts as accepted only with a flag of the
// scheme chosen, and one that is not leaves the results as they came.
class DlgAssignQF : public RScriptedDialog
{
public:
    // preset: the scheme index shown first, -1 for none.
    DlgAssignQF(RMainWindowServices* parent, const QString& text, const QELQualityFlagSet& scheme, int preset,
                int* newFlag, int* condition, int* compareFlag, bool showConditions)
        : RScriptedDialog(parent), text(text), scheme(scheme), preset(preset), newFlag(newFlag),
          condition(condition), compareFlag(compareFlag), showConditions(showConditions)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgAssignQF"); }
    int exec()
    {
        if (!newFlag || !condition || !compareFlag)
            return 0;
        const int flag = *newFlag, cond = *condition, compare = *compareFlag;
        // The preset stands selected, as the form shows it.
        *newFlag = preset;
        if (!showConditions)
            *condition = 0;
        if (RScriptedDialog::exec() && *newFlag >= 0 && *newFlag < scheme.size() && *condition >= 0
            && *condition <= 2)
            return 1;
        *newFlag = flag;
        *condition = cond;
        *compareFlag = compare;
        return 0;
    }

    QString text;
    QELQualityFlagSet scheme;
    int preset;
    int* newFlag;
    int* condition;
    int* compareFlag;
    bool showConditions;
};
