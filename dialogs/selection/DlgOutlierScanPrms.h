#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;

// The outlier scan's set-up for command id: the variable, whether values inside or outside the
// range are found (mode), the value range p1..p2 and the primary variable's range p3..p4; edited
// in place when accepted.
class DlgOutlierScanPrms : public RScriptedDialog
{
public:
    DlgOutlierScanPrms(RMainWindowServices* parent, RCollection* collection, int id, int* variable, int* mode,
                       double* p1, double* p2, double* p3, double* p4)
        : RScriptedDialog(parent), collection(collection), id(id), variable(variable), mode(mode), p1(p1), p2(p2),
          p3(p3), p4(p4)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgOutlierScanPrms"); }

    RCollection* collection;
    int id;
    int* variable;
    int* mode;
    double* p1;
    double* p2;
    double* p3;
    double* p4;
};
