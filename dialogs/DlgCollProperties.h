#pragma once

#include "ui/RScriptedDialog.h"

class QELCollectionInfo;

// Name, field, type and quality-flag schemes of a collection description; on accept the answer
// has changed the description.
class DlgCollProperties : public RScriptedDialog
{
public:
    DlgCollProperties(RDerivedVarServices* parent, QELCollectionInfo* info) : RScriptedDialog(parent), info(info) { }
    QString dialogName() const override { return QStringLiteral("DlgCollProperties"); }

    QELCollectionInfo* info;
};
