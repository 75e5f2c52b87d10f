#pragma once

#include <QString>

// The meta values every imported station has; numbers are -1e10 when missing.
class RCoreMetaData
{
public:
    QString cruise;
    QString station;
    QString type;
    double year = -1e10;
    double month = -1e10;
    double day = -1e10;
    double hour = -1e10;
    double minute = -1e10;
    double second = -1e10;
    double longitude = -1e10;
    double latitude = -1e10;
    char cruiseFlag = '0';
    char stationFlag = '0';
    char typeFlag = '0';
    char yearFlag = '0';
    char monthFlag = '0';
    char dayFlag = '0';
    char hourFlag = '0';
    char minuteFlag = '0';
    char secondFlag = '0';
    char longitudeFlag = '0';
    char latitudeFlag = '0';

    // The Gregorian day of the date plus, when hour and minute are given, the fraction of the day
    // (with the seconds); -1e10 when year, month or day is missing. hasTime (may be null) tells
    // whether the fraction was added.
    double gregorianDay(bool* hasTime = nullptr) const;
};
