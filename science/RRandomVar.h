#ifndef QUELARA_SCIENCE_RRANDOMVAR_H
#define QUELARA_SCIENCE_RRANDOMVAR_H

// Basic statistics of one sample that may hold missing entries. The sample is borrowed, not
// copied: it must stay valid and unchanged while the object is used. Results are computed on
// the first request and cached; an entry is missing when it compares equal to the marker.
class RRandomVar
{
public:
    RRandomVar(int count, double* values, double missing);

    // One pass over the sample for all statistics but the median; runs once.
    void evaluate();
    int nonMissValueCount();
    // Mean and sample variance (divisor n - 1); the missing value when there are too few values.
    double mean();
    double variance();
    // Square root of a variance above 0, otherwise the missing value.
    double standardDeviation();
    // Minimum stays 1e99 and maximum -1e99 when no value is valid.
    void properties(int& n, double& mean, double& sd, double& min, double& max);
    // Median of the valid values. Either buffer may be null; when given it must hold count
    // entries and receives the valid values in array order and the positions that sort them.
    double median(double* sortedValues, int* sortedIndex);

private:
    double* values;
    int count;
    double missing;
    int validCount = -1;
    double meanValue;
    double varianceValue;
    double medianValue;
    double maximum = -1e99;
    double minimum = 1e99;
};

#endif
