#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>

// The decision about one group of duplicate stations: the action, the station kept, whether it
// applies to the remaining groups, and the dialog's position, written back when accepted.
class DlgDuplicateAction : public RScriptedDialog
{
public:
    DlgDuplicateAction(RMainWindowServices* parent, int stationCount, int* action, int* stationNumber, int* applyTo,
                       int* x, int* y, const QString& text)
        : RScriptedDialog(parent), stationCount(stationCount), action(action), stationNumber(stationNumber),
          applyTo(applyTo), x(x), y(y), text(text)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgDuplicateAction"); }

    int stationCount;
    int* action;
    int* stationNumber;
    int* applyTo;
    int* x;
    int* y;
    QString text;
};
