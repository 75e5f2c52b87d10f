#pragma once

#include "ui/RScriptedDialog.h"

class RCoverageChecker;

// Edits the good-coverage criteria of the collection's coverage checker.
class DlgGoodCovCriteria : public RScriptedDialog
{
public:
    DlgGoodCovCriteria(RMainWindowServices* parent, RCoverageChecker* checker)
        : RScriptedDialog(parent), checker(checker)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgGoodCovCriteria"); }

    RCoverageChecker* checker;
};
