#include "derived/DerivedKinds.h"

#include "collops/RStation.h"
#include "science/TEOS10.h"
#include "util/Regression.h"

#include <QStringList>

namespace {

constexpr double miss = QEL::missDOUBLE;
constexpr char unflagged = static_cast<char>(QEL::missINT8);

// How an aggregated variable combines its contributors; other values act as Average.
enum AggregationMode { Exclusive = 0, Average = 1, Median = 2 };
// Conversion codes of a contributor; other values are the linear conversion.
constexpr int pressureToDepth = 101;
constexpr int depthToPressure = 102;
// The vocabulary-aggregated variables' selection; other values mean Use-All.
constexpr int bestOf = 1;

// Flags compare as signed characters: '0' < '1' < '4' < '8'.
bool above(char a, char b)
{
    return static_cast<signed char>(a) > static_cast<signed char>(b);
}

// The linear conversion of each contributor; a short list means factor 1 and offset 0.
void linearConversions(const RDrvdVariable& var, int inputs, double* factors, double* offsets)
{
    for (int j = 0; j < inputs; ++j) {
        factors[j] = var.fParam(j, 1.0);
        offsets[j] = var.fParam(inputs + j, 0.0);
    }
}

} // namespace

int calcAggregatedKind(DerivedFrame& f)
{
    const RDrvdVariable& var = f.variable;
    const int inputs = f.inputs.values.size();
    if (inputs <= 0)
        return 0;
    const int mode = var.drvdType() == DRVDVART::CONVERTEDVAR ? Exclusive : var.iParam(inputs, Average);
    // Per contributor of a sample: the converted values and their order; per input: conversion.
    WorkRegions work(f.variable.workArea(), 6, inputs);
    if (!work.ok())
        return 0;
    double* list = work[0];
    double* sorted = work[1];
    int* order = reinterpret_cast<int*>(work[2]);
    int* codes = reinterpret_cast<int*>(work[3]);
    double* factors = work[4];
    double* offsets = work[5];
    linearConversions(var, inputs, factors, offsets);
    for (int j = 0; j < inputs; ++j)
        codes[j] = var.iParam(j, QEL::missINT32);

    TEOS10 teos;
    const double lat = f.latitude;
    int count = 0;
    for (int i = 0; i < f.sampleCount; ++i) {
        char flag = '0';
        int k = 0;
        for (int j = 0; j < inputs; ++j) {
            const double* values = f.inputs.values.at(j);
            if (!values || values[i] == miss)
                continue;
            const double v = values[i];
            list[k++] = codes[j] == depthToPressure ? teos.gsw_p_from_z(-v, lat, 0.0)
                : codes[j] == pressureToDepth       ? -teos.gsw_z_from_p(v, lat, 0.0)
                                                    : v * factors[j] + offsets[j];
            const char generic = f.inputs.genericFlag(j, i);
            if (generic != unflagged && above(generic, flag))
                flag = generic;
            if (mode == Exclusive)
                break;
        }
        if (k == 0)
            continue;
        const double value = mode == Median ? RDrvdVariable::medianVal(list, k, miss, sorted, order)
                                            : RDrvdVariable::averageVal(list, k, miss);
        f.values[i] = value;
        f.flags[i] = flag;
        count += value != miss;
    }
    return count;
}

int calcSdnAggregatedKind(DerivedFrame& f)
{
    const RDrvdVariable& var = f.variable;
    const int inputs = f.inputs.values.size();
    if (inputs <= 0)
        return 0;
    const bool keepBest = var.iParam(0, bestOf) == bestOf;
    const bool withInfos = var.iParam(1, 0) > 0;
    // The combined flag is generic; without the creator's scheme it is mapped from the generic one.
    const QELQualityFlagSet generic(QELQualityFlagSet::QEL);
    const auto* given = static_cast<const QELQualityFlagSet*>(var.vPointer(0));
    const QELQualityFlagSet& scheme = given ? *given : generic;
    QStringList codes;
    for (int j = 0; j < inputs; ++j) {
        const QELVariable* input = f.inputs.variables.at(j);
        codes.append(input ? input->codesFromCommentLabel() : QString());
    }

    // Per contributor of a sample: its value, order, input, own flag and that flag's generic
    // equivalent; per input: the conversion.
    WorkRegions work(f.variable.workArea(), 8, inputs);
    if (!work.ok())
        return 0;
    double* list = work[0];
    double* sorted = work[1];
    int* order = reinterpret_cast<int*>(work[2]);
    int* contributors = reinterpret_cast<int*>(work[3]);
    char* own = reinterpret_cast<char*>(work[4]);
    char* genericOf = reinterpret_cast<char*>(work[5]);
    double* factors = work[6];
    double* offsets = work[7];
    linearConversions(var, inputs, factors, offsets);

    QStringList texts;
    if (withInfos)
        texts.reserve(f.sampleCount);
    int count = 0;
    for (int i = 0; i < f.sampleCount; ++i) {
        char best = '8', worst = '0';
        int k = 0;
        for (int j = 0; j < inputs; ++j) {
            const double* values = f.inputs.values.at(j);
            if (!values || values[i] == miss)
                continue;
            const char* flags = f.inputs.flags.at(j);
            // An input without flags counts as not checked.
            const char g = flags ? f.inputs.genericFlag(j, i) : '0';
            contributors[k] = j;
            list[k] = values[i] * factors[j] + offsets[j];
            own[k] = flags ? flags[i] : '0';
            genericOf[k] = g;
            best = above(best, g) ? g : best;
            worst = above(g, worst) ? g : worst;
            ++k;
        }
        if (keepBest && k >= 2) {
            int kept = 0;
            for (int c = 0; c < k; ++c) {
                if (genericOf[c] != best)
                    continue;
                contributors[kept] = contributors[c];
                list[kept] = list[c];
                own[kept] = own[c];
                genericOf[kept] = genericOf[c];
                ++kept;
            }
            k = kept;
        }
        QString info;
        if (k == 1) {
            f.values[i] = list[0];
            f.flags[i] = own[0];
            info = codes.at(contributors[0]);
        } else if (k >= 2) {
            f.values[i] = RDrvdVariable::medianVal(list, k, miss, sorted, order);
            f.flags[i] = scheme.mapTo(keepBest ? best : worst, QELQualityFlagSet::SEADATANET);
            QStringList used;
            for (int c = 0; c < k; ++c)
                used.append(codes.at(contributors[c]));
            info = used.join(QStringLiteral(" | "));
        }
        if (withInfos)
            texts.append(info);
        count += k > 0 && f.values[i] != miss;
    }
    if (withInfos)
        f.station->setInfoStringValues(&var, f.sampleCount, texts);
    return count;
}

int calcInterpolatedKind(DerivedFrame& f)
{
    if (!f.inputs.hasValues(2) || !f.hasGoodCoverage(1, miss, miss) || !f.inputs.hasValues(2))
        return 0;
    const int n = f.sampleCount;
    const double* x = f.inputs.values.at(0);
    const double* y = f.inputs.values.at(1);
    const QELVariable* variable = f.inputs.variables.at(1);
    const bool withInfos = f.variable.iParam(0, 0) > 0;
    QStringList texts;
    if (withInfos)
        texts.reserve(n);
    // The profile is sorted once for all its gaps.
    const LocalLinearEstimator estimator(n, x, y, miss);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        double value = y[i];
        // No extrapolation beyond the measured range.
        if (value == miss && x[i] != miss && estimator.usable() && x[i] >= estimator.xMin() && x[i] <= estimator.xMax())
            value = estimator.estimate(x[i]);
        QString info;
        if (value != miss) {
            f.values[i] = value;
            ++count;
            if (withInfos)
                info = RDrvdVariable::interpolationInfo(i, n, x, y, variable, f.station);
        }
        if (withInfos)
            texts.append(info);
    }
    if (withInfos)
        f.station->setInfoStringValues(&f.variable, n, texts);
    return count;
}
