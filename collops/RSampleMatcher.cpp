#include "collops/RSampleMatcher.h"

#include "util/QEL.h"
#include "util/RConfig.h"

#include <algorithm>
#include <cmath>

namespace {
const char* const groupName = "Sample Matcher";
const char* const addKey = "AddNonMatchingSamples";
const char* const lowerBoundKey = "ToleranceLowerBound";
const char* const offsetKey = "ToleranceOffset";
const char* const factorKey = "ToleranceFactor";
} // namespace

RSampleMatcher::RSampleMatcher(const QString& settingsPath)
{
    load(settingsPath);
}

void RSampleMatcher::load(const QString& settingsPath)
{
    *this = RSampleMatcher();
    RConfig config(settingsPath);
    if (!config.hasGroup(QLatin1String(groupName)))
        return;
    config.setGroup(QLatin1String(groupName));
    addNonMatching = config.getIntEntry(QLatin1String(addKey), dfltAddNonMatching ? 1 : 0) != 0;
    lowerBound = config.getFloatEntry(QLatin1String(lowerBoundKey), dfltLowerBound);
    offset = config.getFloatEntry(QLatin1String(offsetKey), dfltOffset);
    factor = config.getFloatEntry(QLatin1String(factorKey), dfltFactor);
}

bool RSampleMatcher::save(const QString& settingsPath) const
{
    RConfig config(settingsPath, nullptr, QLatin1String(groupName));
    config.setEntry(QLatin1String(addKey), addNonMatching ? 1 : 0);
    config.setEntry(QLatin1String(lowerBoundKey), lowerBound);
    config.setEntry(QLatin1String(offsetKey), offset);
    config.setEntry(QLatin1String(factorKey), factor);
    return config.write();
}

void RSampleMatcher::setProperties(bool addNonMatchingSamples, double toleranceLowerBound, double toleranceOffset,
                                   double toleranceFactor)
{
    addNonMatching = addNonMatchingSamples;
    lowerBound = toleranceLowerBound;
    offset = toleranceOffset;
    factor = toleranceFactor;
}

void RSampleMatcher::properties(bool& addNonMatchingSamples, double& toleranceLowerBound, double& toleranceOffset,
                                double& toleranceFactor) const
{
    addNonMatchingSamples = addNonMatching;
    toleranceLowerBound = lowerBound;
    toleranceOffset = offset;
    toleranceFactor = factor;
}

void RSampleMatcher::setProperties(double range, double percent, bool addNonMatchingSamples)
{
    addNonMatching = addNonMatchingSamples;
    offset = 0.0;
    factor = percent * 0.01;
    lowerBound = std::fabs(range) * factor * 0.05;
}

double RSampleMatcher::tolerance(double z) const
{
    return std::max(lowerBound, std::fabs(offset + factor * z));
}

int RSampleMatcher::sampleID(double z, const double* values, int count) const
{
    if (!values || count <= 0 || z == QEL::missDOUBLE)
        return -1;
    const double tol = tolerance(z);
    for (int i = 0; i < count; ++i)
        if (values[i] != QEL::missDOUBLE && std::fabs(values[i] - z) < tol)
            return i;
    return -1;
}
