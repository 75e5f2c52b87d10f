#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>
#include <QStringList>

// The choice of a saved netCDF emulation; an empty chosen file asks for a new one.
class DlgSelectNcEmulation : public RScriptedDialog
{
public:
    DlgSelectNcEmulation(RMainWindowServices* parent, const QStringList& viewFiles, const QString& viewsDir,
                         QString* chosenFile)
        : RScriptedDialog(parent), viewFiles(viewFiles), viewsDir(viewsDir), chosenFile(chosenFile)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgSelectNcEmulation"); }

    QStringList viewFiles;
    QString viewsDir;
    QString* chosenFile;
};
