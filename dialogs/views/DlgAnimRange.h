#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;
class RDataWindow;
class RDrawingSurface;

// The set-up of an animation over a value range of a data variable: the variable, the frame count,
// start, step and width, the interval type and whether the Z range and colours follow each frame;
// edited in place when accepted.
class DlgAnimRange : public RScriptedDialog
{
public:
    DlgAnimRange(RMainWindowServices* parent, RDrawingSurface* canvas, RCollection* collection, RDataWindow* window,
                 int* variable, int* count, double* start, double* step, double* width, int* intervalType,
                 bool* adjustRange, bool* adjustColours)
        : RScriptedDialog(parent), canvas(canvas), collection(collection), window(window), variable(variable),
          count(count), start(start), step(step), width(width), intervalType(intervalType), adjustRange(adjustRange),
          adjustColours(adjustColours)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgAnimRange"); }

    RDrawingSurface* canvas;
    RCollection* collection;
    RDataWindow* window;
    int* variable;
    int* count;
    double* start;
    double* step;
    double* width;
    int* intervalType;
    bool* adjustRange;
    bool* adjustColours;
};
