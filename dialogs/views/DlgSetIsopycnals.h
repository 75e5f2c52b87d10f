#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>

class RDataWindow;

// Sets the isopycnals the data window draws; directory holds the neutral-density tables and ends
// with "/".
class DlgSetIsopycnals : public RScriptedDialog
{
public:
    DlgSetIsopycnals(RMainWindowServices* parent, RDataWindow* window, const QString& directory)
        : RScriptedDialog(parent), window(window), directory(directory)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgSetIsopycnals"); }

    RDataWindow* window;
    QString directory;
};
