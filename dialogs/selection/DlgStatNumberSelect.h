#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;
class RStationFilter;

// Chooses a station of the filter by its accession number or its station id; *id receives it.
class DlgStatNumberSelect : public RScriptedDialog
{
public:
    DlgStatNumberSelect(RMainWindowServices* parent, RCollection* collection, RStationFilter* filter, int* id,
                        bool byAccessionNumber)
        : RScriptedDialog(parent), collection(collection), filter(filter), id(id), byAccessionNumber(byAccessionNumber)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgStatNumberSelect"); }

    RCollection* collection;
    RStationFilter* filter;
    int* id;
    bool byAccessionNumber;
};
