#pragma once

#include "util/QEL.h"
#include <QString>

// The core meta values of a station on its way into a collection, each with its own quality flag:
// identifier, cruise, station and type as texts; date, time and position as numbers, -1e10 when
// missing.
struct CoreMetaValues
{
    QString localCdiId;
    QString cruise;
    QString station;
    QString type;
    double year = QEL::missDOUBLE;
    double month = QEL::missDOUBLE;
    double day = QEL::missDOUBLE;
    double hour = QEL::missDOUBLE;
    double minute = QEL::missDOUBLE;
    double second = QEL::missDOUBLE;
    double longitude = QEL::missDOUBLE;
    double latitude = QEL::missDOUBLE;
    char localCdiIdFlag = '1';
    char cruiseFlag = '1';
    char stationFlag = '1';
    char typeFlag = '1';
    char longitudeFlag = '1';
    char latitudeFlag = '1';
    char yearFlag = '1';
    char monthFlag = '1';
    char dayFlag = '1';
    char hourFlag = '1';
    char minuteFlag = '1';
    char secondFlag = '1';
};
