#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;

// Edits the metadata of the collection's station stationId.
class DlgEditMetaData : public RScriptedDialog
{
public:
    DlgEditMetaData(RMainWindowServices* parent, RCollection* collection, int stationId)
        : RScriptedDialog(parent), collection(collection), stationId(stationId)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgEditMetaData"); }

    RCollection* collection;
    int stationId;
};
