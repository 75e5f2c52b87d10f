#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;
class RImporter;

// The set-up wizard of a netCDF emulation.
class DlgNcEmulation : public RScriptedDialog
{
public:
    DlgNcEmulation(RMainWindowServices* parent, RCollection* collection, RImporter* importer)
        : RScriptedDialog(parent), collection(collection), importer(importer)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgNcEmulation"); }

    RCollection* collection;
    RImporter* importer;
};
