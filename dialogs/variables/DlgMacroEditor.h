#pragma once

#include "ui/RScriptedDialog.h"

// Edits the macro file at path; createNew starts an empty macro of that name.
class DlgMacroEditor : public RScriptedDialog
{
public:
    DlgMacroEditor(RMainWindowServices* parent, const QString& path, bool createNew)
        : RScriptedDialog(parent), path(path), createNew(createNew)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgMacroEditor"); }

    QString path;
    bool createNew;
};
