#pragma once

#include "collection/CoreMetaValues.h"
#include "collection/QELVariable.h"

#include <QString>

#include <cstdint>

class QELCollectionInfo;
class RMessageList;
class RVarConnector;

// The core meta values of an imported station in directly usable form, with their default
// flags and conversions. Longitudes are held from -90 to below 270, so that the longitudes of one station
// on either side of 0 or 180 degrees stay numerically close.
class RCoreMetaData : public CoreMetaValues
{
public:
    // Without a description every default flag is '1'.
    RCoreMetaData();
    explicit RCoreMetaData(const QELCollectionInfo* info);

    // Not owned; the default flags follow the description's cruise to second meta variables and
    // its LOCAL_CDI_ID variable ('1' where it has none). Re-initialises.
    void setCollectionInfo(const QELCollectionInfo* info);
    const QELCollectionInfo* collectionInfo() const { return layout; }

    // Empty texts, missing numbers, default flags.
    void initialize();
    // Only the numbers and their flags.
    void initNumeric();
    // Converts the text through the connector for the variable of that type (may be null: no
    // conversion) and stores it with the flag; types other than the core ones are ignored.
    void setMetaValue(QELVariable::VarType varType, const QString& text, char flag, const RVarConnector* connector);

    // Numbers that are not finite count as missing.
    bool hasDate() const;
    bool hasDaytime() const;
    bool hasPosition() const;
    // The Gregorian day of the date (day 1 is 1 January of year 1) plus, when hour and minute are
    // given, the fraction of the day with the seconds; -1e10 without a date or for a date beyond
    // the calendar's day numbers. hasTime (may be null) tells whether the fraction was added.
    double gregorianDay(bool* hasTime = nullptr) const;

private:
    const QELCollectionInfo* layout = nullptr;
    // In the order of the flag fields.
    char defaults[12] = {'1', '1', '1', '1', '1', '1', '1', '1', '1', '1', '1', '1'};
};

// Averages the positions and times of the records of one station.
class RCoreMetaDataAccumulator
{
public:
    RCoreMetaDataAccumulator() = default;
    explicit RCoreMetaDataAccumulator(const RCoreMetaData& core);

    void initialize();
    // Missing dates and positions are left out of their means.
    void append(const RCoreMetaData& core);
    // Sets the numbers of core to the means, its daytime only when an appended record had one;
    // numbers without a mean become missing. Texts and their flags stay.
    void applyAveragesTo(RCoreMetaData& core) const;

private:
    bool hasDaytime = false;
    int positionCount = 0;
    int dayCount = 0;
    double lonSum = 0;
    double latSum = 0;
    // Whole days and seconds into the day apart, so that a mean of equal times is exact.
    int64_t daySum = 0;
    double secondSum = 0;
};

// Repairs and reports the station's date and time and tells whether its position is usable.
// A minute of 60 is carried into the hour, an hour of 24 on a valid date into the next day;
// other hours, minutes, months and days out of range become missing, each with an error message
// (messages may be null) naming the identifier and, unless lineNumber is negative, the line.
// An invalid or missing position returns false.
bool checkDateTimePosition(RCoreMetaData& core, RMessageList* messages, int lineNumber, const QString& identifier);
