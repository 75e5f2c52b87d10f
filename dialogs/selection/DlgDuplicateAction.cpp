/*
 * Puts the two choices for a duplicate group into the grid of the shared decision dialog, and
 * copies them back through the caller's pointers in retrieve(). The base class gets the scope and
 * position pointers and does its own part when retrieve() calls it last.
 */
#include "dialogs/selection/DlgDuplicateAction.h"

#include "collops/ProcessActions.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

DlgDuplicateAction::DlgDuplicateAction(QWidget* parent, int stationCount, int* action, int* stationNumber, int* applyTo,
                                       int* x, int* y, const QString& text)
    : ScanDecisionDialog(parent, QStringLiteral("Duplicate Station Action"), applyTo, x, y, text),
      stationCount(stationCount), action(action), stationNumber(stationNumber)
{
    rbKeep = new QRadioButton(QStringLiteral("Keep no."), this);
    rbKeep->setObjectName(QStringLiteral("rbKeep"));
    spinBox = new QSpinBox(this);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    // A count of 0 or less still gives the valid range 1 to 1.
    spinBox->setRange(1, std::max(1, stationCount));
    spinBox->setValue(1);
    tlOthers = new QLabel(QStringLiteral(", delete all others."), this);
    tlOthers->setObjectName(QStringLiteral("tlOthers"));
    rbMerge = new QRadioButton(QStringLiteral("Merge all stations in group."), this);
    rbMerge->setObjectName(QStringLiteral("rbMerge"));
    choices()->addWidget(rbKeep, 0, 0);
    choices()->addWidget(spinBox, 0, 1);
    choices()->addWidget(tlOthers, 0, 2);
    choices()->addWidget(rbMerge, 1, 0, 1, 3);
    choices()->setColumnStretch(2, 1);
    orderTabs({rbKeep, rbMerge});

    // A null action counts as DupsNothing, which leaves both buttons unchecked.
    const int preset = action ? *action : QEL::DupsNothing;
    rbKeep->setChecked(preset == QEL::DupsKeepOne);
    rbMerge->setChecked(preset == QEL::DupsMerge);
}

void DlgDuplicateAction::retrieve()
{
    if (action) {
        if (rbMerge->isChecked())
            *action = QEL::DupsMerge;
        if (rbKeep->isChecked())
            *action = QEL::DupsKeepOne;
    }
    // The number is written even when merging was chosen, so a caller has to look at the action
    // before using it.
    if (stationNumber)
        *stationNumber = spinBox->value();
    ScanDecisionDialog::retrieve();
}
