#pragma once

#include <QString>

// Decides whether a sample at primary value Z has a partner among another station's samples:
// within tol(Z) = max(lower bound, |offset + factor * Z|), in units of the primary variable.
class RSampleMatcher
{
public:
    static constexpr bool dfltAddNonMatching = true;
    static constexpr double dfltLowerBound = 2.0;
    static constexpr double dfltOffset = 0.0;
    static constexpr double dfltFactor = 0.01;

    RSampleMatcher() = default;
    explicit RSampleMatcher(const QString& settingsPath);

    // The group "Sample Matcher" of a collection's settings file; the defaults without the group.
    void load(const QString& settingsPath);
    // False when the file could not be written.
    bool save(const QString& settingsPath) const;

    void setProperties(bool addNonMatching, double lowerBound, double offset, double factor);
    void properties(bool& addNonMatching, double& lowerBound, double& offset, double& factor) const;
    // A tolerance of percent of a value range: no offset, the lower bound a twentieth of that.
    void setProperties(double range, double percent, bool addNonMatching);
    bool addNonMatchingSamples() const { return addNonMatching; }

    double tolerance(double z) const;
    // The first index whose value lies within tolerance(z) of z, not the closest one; -1 when
    // none does, for count <= 0 and for a missing z. Missing values (-1e10) never match.
    int sampleID(double z, const double* values, int count) const;

private:
    bool addNonMatching = dfltAddNonMatching;
    double lowerBound = dfltLowerBound;
    double offset = dfltOffset;
    double factor = dfltFactor;
};
