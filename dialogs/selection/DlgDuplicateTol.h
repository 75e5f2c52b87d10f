#pragma once

#include "ui/RScriptedDialog.h"

#include <QList>

class RCollection;

// The duplicate scan's set-up: the meta variables compared and listed, and the position and time
// tolerances; edited in place when accepted.
class DlgDuplicateTol : public RScriptedDialog
{
public:
    DlgDuplicateTol(RMainWindowServices* parent, RCollection* collection, QList<int>* compareIds, QList<int>* outputIds,
                    double* longitude, double* latitude, double* time)
        : RScriptedDialog(parent), collection(collection), compareIds(compareIds), outputIds(outputIds),
          longitude(longitude), latitude(latitude), time(time)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgDuplicateTol"); }

    RCollection* collection;
    QList<int>* compareIds;
    QList<int>* outputIds;
    double* longitude;
    double* latitude;
    double* time;
};
