#include "science/RHistogram.h"

#include "collection/QEL.h"
#include "util/NumericRanges.h"

int RHistogram::countsMinMax(double& min, double& max) const
{
    const int n = static_cast<int>(counts.size()) < binCount ? static_cast<int>(counts.size()) : binCount;
    if (n <= 0) {
        min = QEL::largeDOUBLE;
        max = QEL::missDOUBLE;
        return 0;
    }
    mimaex(n, counts.data(), QEL::missDOUBLE, min, max);
    return n;
}
