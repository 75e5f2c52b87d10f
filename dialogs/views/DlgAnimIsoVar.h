#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;
class RIsoVariable;

// The set-up of an animation over the values of an isosurface variable: the first value, the step
// and the frame count, and whether the Z range and colours follow each frame; edited in place when
// accepted.
class DlgAnimIsoVar : public RScriptedDialog
{
public:
    DlgAnimIsoVar(RMainWindowServices* parent, RCollection* collection, RIsoVariable* isoVariable, double* start,
                  double* step, int* count, bool* adjustRange, bool* adjustColours)
        : RScriptedDialog(parent), collection(collection), isoVariable(isoVariable), start(start), step(step),
          count(count), adjustRange(adjustRange), adjustColours(adjustColours)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgAnimIsoVar"); }

    RCollection* collection;
    RIsoVariable* isoVariable;
    double* start;
    double* step;
    int* count;
    bool* adjustRange;
    bool* adjustColours;
};
