/*
 * Computes statistics of a borrowed sample on request and keeps them. Mean, variance, extremes and
 * the number of valid values come from one shared pass in evaluate(), which their accessors call
 * first. The median is independent of that pass: it gathers the valid values itself and sorts an
 * index over them.
 */
#include "science/RRandomVar.h"

#include "util/NumericRanges.h"

#include <cmath>
#include <vector>

RRandomVar::RRandomVar(int count, double* values, double missing)
    : values(values), count(count), missing(missing), meanValue(missing), varianceValue(missing), medianValue(missing)
{
}

void RRandomVar::evaluate()
{
    // A negative validCount means that the pass has not run yet; setting it to 0 next marks even
    // an empty sample as done.
    if (validCount >= 0)
        return;
    validCount = 0;
    if (count <= 0)
        return;
    double sum = 0.0;
    double sumSq = 0.0;
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        if (v == missing)
            continue;
        if (v > maximum)
            maximum = v;
        ++validCount;
        sum += v;
        sumSq += v * v;
        if (v < minimum)
            minimum = v;
    }
    if (validCount > 0)
        meanValue = sum / validCount;
    // For 1, 2, 3 this is (14 - 6 * 2) / 2 = 1.
    if (validCount > 1)
        varianceValue = (sumSq - sum * meanValue) / (validCount - 1);
}

int RRandomVar::nonMissValueCount()
{
    evaluate();
    return validCount;
}

double RRandomVar::mean()
{
    evaluate();
    return meanValue;
}

double RRandomVar::variance()
{
    evaluate();
    return varianceValue;
}

double RRandomVar::standardDeviation()
{
    evaluate();
    // A variance of 0 or one that rounding made negative has no deviation to report either.
    return varianceValue != missing && varianceValue > 0.0 ? std::sqrt(varianceValue) : missing;
}

void RRandomVar::properties(int& n, double& mean, double& sd, double& min, double& max)
{
    evaluate();
    n = validCount;
    mean = meanValue;
    sd = standardDeviation();
    min = minimum;
    max = maximum;
}

double RRandomVar::median(double* sortedValues, int* sortedIndex)
{
    if (medianValue != missing)
        return medianValue;
    // Before evaluate() has run validCount is -1, so this shortcut does not apply and m below
    // decides.
    if (validCount == 0 || count <= 0)
        return missing;
    std::vector<double> valueBuffer;
    std::vector<int> indexBuffer;
    if (!sortedValues) {
        valueBuffer.resize(count);
        sortedValues = valueBuffer.data();
    }
    if (!sortedIndex) {
        indexBuffer.resize(count);
        sortedIndex = indexBuffer.data();
    }
    int m = 0;
    for (int i = 0; i < count; ++i)
        if (values[i] != missing)
            sortedValues[m++] = values[i];
    if (m == 0)
        return missing;
    indexx(m, sortedValues, sortedIndex);
    // Ranks start at 0: five values give k = 2, the middle one; four give k = 1, and ranks 1 and 2
    // are averaged.
    const int k = (m - 1) / 2;
    if (m % 2 == 1)
        medianValue = sortedValues[sortedIndex[k]];
    else
        medianValue = 0.5 * (sortedValues[sortedIndex[k]] + sortedValues[sortedIndex[k + 1]]);
    return medianValue;
}
