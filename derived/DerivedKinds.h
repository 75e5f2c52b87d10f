#pragma once

#include "derived/RDrvdVariable.h"

#include <array>

class RStation;
class TEOS10;

// Families of kinds that several parts of the subsystem treat alike.
inline bool isTraceGasKind(DRVDVART::VarType type)
{
    return type == DRVDVART::CFC11SATUR || type == DRVDVART::CFC12SATUR
        || (type >= DRVDVART::CFC10SATUR && type <= DRVDVART::SF6PPRESS);
}

inline bool isTraceGasSaturationKind(DRVDVART::VarType type)
{
    return isTraceGasKind(type) && (type <= DRVDVART::CH4SATUR || type == DRVDVART::SF6SATUR);
}

// The kinds of DIC and alkalinity that older view files still hold.
inline bool isOlderCarbonateKind(DRVDVART::VarType type)
{
    return (type >= DRVDVART::PH_TCO2TALK && type <= DRVDVART::CO3_TCO2TALK)
        || (type >= DRVDVART::FCO2_TCO2TALK && type <= DRVDVART::REVELLEFAC_TCO2TALK);
}

// The kinds that take calendar quantities from a time variable instead of the station date.
inline bool isTimeVariableKind(DRVDVART::VarType type)
{
    switch (type) {
    case DRVDVART::TIMEVAR:
    case DRVDVART::DAYOFYEARVAR:
    case DRVDVART::DAYOFMONTHVAR:
    case DRVDVART::MONTHOFYEARVAR:
    case DRVDVART::YEARVAR:
    case DRVDVART::DAYTIMEVAR:
    case DRVDVART::DAYOFWEEKVAR:
        return true;
    default:
        return false;
    }
}

// The generic-scheme equivalent of each flag character of a scheme, indexed by the character as unsigned char.
using GenericFlagTable = std::array<signed char, 256>;
const GenericFlagTable& genericFlags(const QELQualityFlagSet& scheme);

// What the computation of one kind gets from the frame of RDrvdVariable::calcValues.
struct DerivedFrame
{
    RDrvdVariable& variable;
    RStation* station;
    RDrvdInputs& inputs;
    int sampleCount;
    // The station's arrays of the variable, written in place.
    double* values;
    char* flags;
    // Integer parameter 0: 1 when input 0 holds pressures in dbar, else depths in m.
    int pressureFlag;
    // The station position, 0 where missing.
    double longitude;
    double latitude;
    // The filter flag the kind runs with.
    bool filtered = false;

    char flag(int sample) const { return inputs.combinedFlag(sample); }
    // RStation::hasGoodCoverage of input slot's variable (id -1 beyond the inputs). The test may add
    // arrays to the station and so move those handed over: values, flags and inputs are fetched
    // again, and false also when that fails.
    bool hasGoodCoverage(int slot, double from, double to);
};

// Validity windows of the stored inputs, both ends included; the missing value lies outside all.
constexpr double salinityMin = 0.0, salinityMax = 45.0;
constexpr double temperatureMin = -4.0, temperatureMax = 90.0;
constexpr double verticalMin = -100.0, verticalMax = 12000.0;

inline bool inWindow(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

// Runs compute(sample, value) over the samples; a sample it accepts gets the value and the
// combined flag of its inputs. The number of samples written.
template<typename Compute> int computeSamples(DerivedFrame& frame, Compute compute)
{
    int count = 0;
    for (int i = 0; i < frame.sampleCount; ++i) {
        double value = 0.0;
        if (!compute(i, value))
            continue;
        frame.values[i] = value;
        frame.flags[i] = frame.flag(i);
        ++count;
    }
    return count;
}

// Equal regions of count doubles each in a variable's work area, given back when the object goes;
// every address is null when the area could not grow.
class WorkRegions
{
public:
    WorkRegions(RMemArea& area, int regions, int count);
    ~WorkRegions() { area.clear(); }
    WorkRegions(const WorkRegions&) = delete;
    WorkRegions& operator=(const WorkRegions&) = delete;

    bool ok() const { return good; }
    double* operator[](int k) const { return good ? reinterpret_cast<double*>(area.regionAddress(k)) : nullptr; }

private:
    RMemArea& area;
    bool good = false;
};

// The variable's TEOS-10 handle; a stateless stand-in where it has none.
TEOS10& teos10Of(const DerivedFrame& frame);

// Absolute Salinity and Conservative Temperature of the frame's samples, computed once for every
// TEOS-10 kind of the station that reads the same vertical coordinate (input 0), temperature and
// salinity at the same position: the station keeps them under those inputs.
class TeosStationArrays
{
public:
    // t may be null when only SA is asked for.
    TeosStationArrays(DerivedFrame& frame, const double* t, const double* sp);

    // SA from the sample's sea pressure where SP lies in its window, missing elsewhere; null when
    // memory runs out.
    const double* absoluteSalinity();
    // CT where t and SA lie in their windows as well, missing elsewhere; null also without t.
    const double* conservativeTemperature();

private:
    DerivedFrame& f;
    const double* t;
    const double* sp;
    const double* sa = nullptr;
    const double* ct = nullptr;
    bool saTried = false;
    bool ctTried = false;
    // Longitude, latitude, pressure flag and reference table: the rest of the key.
    double position[4];
};

// The computations of the kinds; each gives the count written, 0 when nothing was computed.
// The EOS-80 sample kinds.
int calcEos80Kind(DerivedFrame& frame);
int calcNeutralDensity(DerivedFrame& frame);
// Oxygen saturation or, with saturation false, apparent oxygen utilisation.
int calcOxygenKind(DerivedFrame& frame, bool saturation);
// Saturation and partial pressure of the trace gases.
int calcTraceGasKind(DerivedFrame& frame);
// Numerator over denominator beyond the smallest absolute denominator.
int calcRatio(DerivedFrame& frame);
// The macro or expression program over every sample.
int calcMacroKind(DerivedFrame& frame);
// The number of the patch each sample lies in.
int calcPatches(DerivedFrame& frame);
// The compared variable minus the reference field at the sample's position.
int calcReferenceDifference(DerivedFrame& frame);
// One value of the station's date, position or metadata in every sample.
int calcStationConstantKind(DerivedFrame& frame);
// Calendar quantities of the time held by input 0.
int calcTimeVariableKind(DerivedFrame& frame);
// The flag characters, error values or text numbers of a variable as values.
int calcQualityFlag(DerivedFrame& frame);
int calcDataError(DerivedFrame& frame);
int calcStringId(DerivedFrame& frame);
// The whole-profile kinds: dynamic height, the stability group, the derivatives and the integral.
int calcDynamicHeight(DerivedFrame& frame);
int calcStabilityKind(DerivedFrame& frame);
int calcDerivative(DerivedFrame& frame);
int calcSecondDerivative(DerivedFrame& frame);
int calcIntegral(DerivedFrame& frame);
// The TEOS-10 sample kinds.
int calcTeos10Kind(DerivedFrame& frame);
// The EOS-80 kinds of in-situ temperature and density, specific volume anomaly and spiciness.
int calcEos80SampleKind(DerivedFrame& frame);
// The carbonate kinds of DIC and alkalinity, of any input pair, and the fCO2/pCO2 conversions.
int calcOlderCarbonateKind(DerivedFrame& frame);
int calcAnyPairCarbonateKind(DerivedFrame& frame);
int calcFugacityKind(DerivedFrame& frame);
// Aggregated and converted, vocabulary-aggregated and interpolated variables.
int calcAggregatedKind(DerivedFrame& frame);
int calcSdnAggregatedKind(DerivedFrame& frame);
int calcInterpolatedKind(DerivedFrame& frame);
