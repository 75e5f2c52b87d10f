#pragma once

#include "ui/RScriptedDialog.h"

// Chooses the gazetteer whose geographic names the map shows, and how.
class DlgSetGazetteer : public RScriptedDialog
{
public:
    explicit DlgSetGazetteer(RMainWindowServices* mainWindow) : RScriptedDialog(mainWindow) { }
    QString dialogName() const override { return QStringLiteral("DlgSetGazetteer"); }
};
