#pragma once

#include "util/QEL.h"
#include "util/RMemArea.h"

class RCollection;
class RStation;

// Decides whether a station's profile of one variable is dense enough along the primary variable
// for calculations that integrate or differentiate along it. The criteria live in the group
// "Good Coverage" of the collection's settings file.
class RCoverageChecker
{
public:
    static constexpr int dfltMinVals = 4;
    static constexpr int dfltMinPerc = 20;
    static constexpr double dfltGMin = 175.0;
    static constexpr double dfltGSlope = 0.5;
    static constexpr double dfltGMax = 700.0;

    // Not owned; the criteria start at their defaults and are then read from its settings.
    explicit RCoverageChecker(RCollection* collection);

    // A missing or empty key keeps the current value; text that is no number reads as 0.
    void read();
    // The settings file is rewritten when its settings object goes.
    void write();
    // minVals and minPerc are exclusive lower limits of the collected values (a count and a whole
    // percentage of the samples); gaps are in units of the primary variable.
    void vals(int& minVals, int& minPerc, double& gapAtMin, double& gapSlope, double& gapUpperLimit) const;
    // Nothing is written.
    void setVals(int minVals, int minPerc, double gapAtMin, double gapSlope, double gapUpperLimit);

    // The allowed gap at primary value z.
    double tolerance(double z) const;
    // minPrim and maxPrim are optional range bounds (QEL::missDOUBLE: not given) that count as
    // collected values. True without station or collection; false for variables without
    // numeric values at the station.
    bool hasGoodCoverage(RStation* station, int varID, double minPrim = QEL::missDOUBLE,
                         double maxPrim = QEL::missDOUBLE);

private:
    RCollection* coll;
    int minVals = dfltMinVals;
    int minPerc = dfltMinPerc;
    double gMin = dfltGMin;
    double gSlope = dfltGSlope;
    double gMax = dfltGMax;
    // Room for the collected primary values, reused by every test; one direct slot keeps the
    // region record out of the area's map.
    RMemArea scratch {0, 1};
};
