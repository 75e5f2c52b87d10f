#pragma once

#include "drawing/RProjector.h"

#include <QList>
#include <QStringList>

class RDateTime;

// Tic spacings, tic positions and label texts of every axis. Spacings of 1e10 are automatic, -1e10
// means no tics of that kind. Axis types: -1 plain numbers, 0 longitude, 1 latitude, 2 to 9 time
// (years, months of 30 days, days, hours, minutes, seconds, milliseconds since the reference,
// Chronological Julian Day), -2 plain numbers whose major spacing is halved below four intervals.

// An axis never gets more marks than this; a longer list would stall the drawing.
constexpr int maxAxisMarks = 10000;

// Round first major tic, minor and major spacing for from..to over length cm (about one major and
// two minor intervals per cm), and the index range of the major tics inside the range.
void autoTicMarkSpacings(double from, double to, double length, int kind, double& first, double& minor,
                         double& major, int& firstIndex, int& lastIndex);
// first always, minor and major only where they are 1e10.
void setTicMarkSpacings(double from, double to, double length, int kind, double& first, double& minor,
                        double& major);
// The spacing enlarged until about length * factor intervals remain.
double adjustedSpacing(double from, double to, double spacing, double length, double factor);
// Rounded down to 1 or 5 times a power of ten, at most 10.
double adjustedMapTicSpacing(double spacing);
// The geographic spacings without enlargement; returns the first major tic.
double adjustMapLabelPos(double from, double to, int kind, double& first, double& minor, double& major);
// Widens by fraction of the width on each side; -1e10 asks for round limits instead.
void autoEnlargeRange(double& min, double& max, double fraction);
// The values k * spacing + offset within a quarter per cent of from..to, ascending in k; returns
// their number. A spacing of 0, non-finite values or more than maxAxisMarks indexes give none.
int axisMarks(QList<double>* list, double from, double to, double spacing, double offset);
// One text per position: latitudes, longitudes or plain numbers; returns the count.
int axisLabelsFromPos(int kind, int decimals, bool postScript, const QList<double>& positions, QStringList* labels);
// Fills the minor and major tics and the three label rows (positions in user units, parallel texts)
// of the axis from..to (in the order it runs) over length cm. Plain, longitude and latitude axes
// come back with axisType -1. The reference may be null. False, with all lists empty, for
// limits or a length that cannot be marked.
bool setAxisMarkLists(double from, double to, double length, int& axisType, RDateTime* reference,
                      RProjector::ProjectionType projection, bool postScript, double minorSetting,
                      double majorSetting, QList<double>* minorTics, QList<double>* majorTics,
                      QList<double>* row1Positions, QStringList* row1Labels, QList<double>* row2Positions,
                      QStringList* row2Labels, QList<double>* row3Positions, QStringList* row3Labels);
