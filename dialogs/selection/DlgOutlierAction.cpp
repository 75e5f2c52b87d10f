/*
 * Asks what to do with one outlier: flag it or delete it. The constructor adds its two choices to
 * the base dialog's grid and presets them from the caller's values; retrieve() writes them back
 * through the same pointers and then lets the base class do its part.
 */
#include "dialogs/selection/DlgOutlierAction.h"

#include "collection/QELQualityFlagSet.h"
#include "collops/ProcessActions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QRadioButton>

DlgOutlierAction::DlgOutlierAction(QWidget* parent, const QELQualityFlagSet* flagSet, int* action, int* flag,
                                   int* applyTo, int* x, int* y, const QString& text)
    : ScanDecisionDialog(parent, QStringLiteral("Outlier Action"), applyTo, x, y, text), flagSet(flagSet),
      action(action), flag(flag)
{
    rbSetQF = new QRadioButton(QStringLiteral("Flag as"), this);
    rbSetQF->setObjectName(QStringLiteral("rbSetQF"));
    cbQF = new QComboBox(this);
    cbQF->setObjectName(QStringLiteral("cbQF"));
    rbDelete = new QRadioButton(QStringLiteral("Delete value"), this);
    rbDelete->setObjectName(QStringLiteral("rbDelete"));
    choices()->addWidget(rbSetQF, 0, 0);
    choices()->addWidget(cbQF, 0, 1);
    choices()->addWidget(rbDelete, 1, 0, 1, 2);
    choices()->setColumnStretch(1, 1);
    orderTabs({rbSetQF, cbQF, rbDelete});

    if (flagSet) {
        // Rows are added in the order of the flag set, so a combo row is also an index into it, as
        // retrieve() relies on.
        for (int i = 0; i < flagSet->size(); ++i)
            cbQF->addItem(flagSet->qfDescription(i));
        cbQF->setCurrentIndex(flag ? flagSet->indexOf(char(*flag)) : -1);
    }
    // A null action counts as OutlsNothing, which checks neither button.
    const int preset = action ? *action : QEL::OutlsNothing;
    rbSetQF->setChecked(preset == QEL::OutlsAssignFlag);
    rbDelete->setChecked(preset == QEL::OutlsDelete);
}

void DlgOutlierAction::retrieve()
{
    if (action) {
        if (rbDelete->isChecked())
            *action = QEL::OutlsDelete;
        if (rbSetQF->isChecked())
            *action = QEL::OutlsAssignFlag;
    }
    // Written whichever button is checked, so the flag can change along with a delete action.
    if (flag && flagSet)
        *flag = flagSet->qfVal(cbQF->currentIndex());
    ScanDecisionDialog::retrieve();
}
