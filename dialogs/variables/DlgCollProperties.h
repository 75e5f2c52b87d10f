#pragma once

#include "ui/RScriptedDialog.h"

class QELCollectionInfo;

// Name, field, type and quality-flag schemes of a collection description; on accept the answer
// has changed the description. creating: the description is that of a collection being made.
class DlgCollProperties : public RScriptedDialog
{
public:
    DlgCollProperties(RMainWindowServices* parent, QELCollectionInfo* info, bool creating = false)
        : RScriptedDialog(parent), info(info), creating(creating)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgCollProperties"); }

    QELCollectionInfo* info;
    bool creating;
};
