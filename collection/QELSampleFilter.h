#pragma once

#include <QBitArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

// Criteria of a sample filter, keyed by variable id (index among the data variables).
class PSampleFilter
{
public:
    // Bit c set: values whose flag character has code c are accepted.
    QMap<int, QBitArray> qualityFilters;
    // Lower and upper bound as given; both belong to the accepted range.
    QMap<int, QPair<double, double>> rangeFilters;
    // Accepted wildcard patterns of text variables.
    QMap<int, QStringList> wildCardFilters;
};

// Hides samples by quality flag, value range and text pattern. Criteria that
// accept everything are never stored: setting one removes the entry instead.
// The setters return whether the filter changed.
class QELSampleFilter
{
public:
    static constexpr int flagBitCount = 128; // one bit per 7-bit character code

    QELSampleFilter();
    QELSampleFilter(const QELSampleFilter& other);
    QELSampleFilter& operator=(const QELSampleFilter& other);
    ~QELSampleFilter();

    bool setQualityFilter(int varID, const QBitArray& accepted);
    bool setRangeFilter(int varID, const QPair<double, double>& range);
    bool setRangeFilter(int varID, double lower, double upper);
    bool setWildCardFilter(int varID, const QStringList& patterns);

    // Number of entries removed, 0 or 1.
    int clearQualityFilter(int varID);
    int clearRangeFilter(int varID);
    int clearWildCardFilter(int varID);
    // Whether there was anything to remove.
    bool clearQualityFilters();
    bool clearRangeFilters();
    bool clearWildCardFilters();
    bool clear();

    // 128 set bits, (-1e10, 1e10) and an empty list for a variable without entry.
    QBitArray qualityFilter(int varID) const;
    QPair<double, double> rangeFilter(int varID) const;
    QStringList wildCardFilter(int varID) const;

    // A varID of -1 asks whether there is any entry of the kind.
    bool isQualityFiltering(int varID = -1) const;
    bool isRangeFiltering(int varID = -1) const;
    bool isWildCardFiltering(int varID = -1) const;

    QList<int> qualityFilterVarIDs() const;
    QList<int> rangeFilterVarIDs() const;
    QList<int> wildCardFilterVarIDs() const;
    int rangeFilterCount() const;
    bool isEmpty() const;

    // "Q|R" with "-" for a missing kind; ranges and patterns share the second field.
    QString statusString() const;
    bool operator==(const QELSampleFilter& other) const;
    bool operator!=(const QELSampleFilter& other) const { return !(*this == other); }

    // Takes over other's entries, replacing those of the same variables.
    bool append(const QELSampleFilter& other);

    // Whole-text, case-sensitive match against any pattern ("*", "?", "[set]").
    static bool matchesWildCardFilter(const QString& text, const QStringList& patterns);

private:
    std::unique_ptr<PSampleFilter> d;
};
