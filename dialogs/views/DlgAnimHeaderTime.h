#pragma once

#include "ui/RScriptedDialog.h"

class RCollection;
class RDataWindow;
class RDrawingSurface;

// The set-up of an animation over the stations' time (kind 1) or time of year (kind 2): the start
// date, the step and width of a frame and the frame count, the interval type and whether the Z
// range and colours follow each frame. The values are edited in place when accepted.
class DlgAnimHeaderTime : public RScriptedDialog
{
public:
    DlgAnimHeaderTime(RMainWindowServices* parent, RDrawingSurface* canvas, RCollection* collection,
                      RDataWindow* window, int* day, int* month, int* year, double* step, double* width, int* count,
                      int kind, int* intervalType, bool* adjustRange, bool* adjustColours)
        : RScriptedDialog(parent), canvas(canvas), collection(collection), window(window), day(day), month(month),
          year(year), step(step), width(width), count(count), kind(kind), intervalType(intervalType),
          adjustRange(adjustRange), adjustColours(adjustColours)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgAnimHeaderTime"); }

    RDrawingSurface* canvas;
    RCollection* collection;
    RDataWindow* window;
    int* day;
    int* month;
    int* year;
    double* step;
    double* width;
    int* count;
    int kind;
    int* intervalType;
    bool* adjustRange;
    bool* adjustColours;
};
