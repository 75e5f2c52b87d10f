#pragma once

#include "util/QEL.h"
#include "collection/PCollectionInventory.h"
#include "maps/QELMapDomain.h"

#include <QBitArray>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPolygonF>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class RCollection;
class RGeographicMap;
class RMacro;
class RMapWindow;

// A value range on one numeric meta variable.
class RRangeFilter
{
public:
    RRangeFilter() = default;
    RRangeFilter(int varId, double minValue, double maxValue) : varId(varId), minValue(minValue), maxValue(maxValue) { }
    bool operator==(const RRangeFilter& other) const
    {
        return varId == other.varId && minValue == other.minValue && maxValue == other.maxValue;
    }

    int varId = 0;
    double minValue = QEL::missDOUBLE;
    double maxValue = 1e10;
};

// Wildcard patterns on one text meta variable. On indexed text, plain patterns are compared as
// string-pool indexes, so no station text needs to be fetched for them.
class RStringFilter
{
public:
    RStringFilter() = default;
    // Stores the arguments and prepares the filter for the collection.
    RStringFilter(RCollection* collection, int varId, const QStringList& patterns, Qt::CaseSensitivity caseSensitivity);

    // Rebuilds isIndexedText, poolIndexes, regExps and indexOnly.
    void setupFor(RCollection* collection);
    void clear();
    // Whether the pattern is matched as a wildcard rather than as plain text.
    static bool isWildCardExpression(const QString& text);
    // Same variable, patterns and case sensitivity; the prepared fields are not compared.
    bool operator==(const RStringFilter& other) const;
    // Whether some pattern matches the station's pool index or text (text unused when indexOnly).
    bool matches(uint32_t poolIndex, const QString& text) const;

    int varId = 0;
    bool isIndexedText = false;
    QStringList patterns;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive;
    // One per pattern: its pool index, or QEL::largeUINT32 for a pattern matched as a wildcard.
    QList<uint32_t> poolIndexes;
    // One per pattern: the compiled wildcard, or an empty expression for a pool-index pattern.
    QList<QRegExp> regExps;
    bool indexOnly = false;
};

// The station selection criteria of a view. Every criterion has a default that restricts nothing;
// enableChecks records which differ from it so that the station test performs only the checks that
// can reject something. The station test never applies the inversion: callers combine its result
// with isInverting by exclusive or. Setters return whether they changed the stored criterion and do
// not recompute the check flags.
class RStationFilter
{
public:
    static constexpr int dfltStatIdMin = 0;
    static constexpr int dfltStatIdMax = 99999999;
    static constexpr double dfltYearMin = -99999;
    static constexpr double dfltYearMax = 99999;
    static constexpr double dfltMonthMin = 1;
    static constexpr double dfltMonthMax = 12;
    static constexpr double dfltDayMin = 1;
    static constexpr double dfltDayMax = 31;
    static constexpr double dfltHourMin = 0;
    static constexpr double dfltHourMax = 23;
    static constexpr double dfltMinuteMin = 0;
    static constexpr double dfltMinuteMax = 59;
    // A leap year, so that every month and day has a day number.
    static constexpr int refYear = 2000;
    static const QStringList dfltCruises;
    static const QString dfltStatNameMin;
    static const QString dfltStatNameMax;
    static const QString dfltType;
    static const double dfltRangeMin;
    static const double dfltRangeMax;
    static const double dfltWestLon;
    static const double dfltEastLon;
    static const double dfltSouthLat;
    static const double dfltNorthLat;

    // Neither is owned; the map is needed by the domain, the polygon and the map check.
    RStationFilter(RCollection* collection, RGeographicMap* map);
    RStationFilter(const RStationFilter& other);
    RStationFilter& operator=(const RStationFilter& other);
    ~RStationFilter();

    // Every criterion back to its default; true when anything was not at its default.
    bool relax();
    void enableChecks();
    bool isRelaxed();
    // The station test with the values of the inventory: day time in 1/14400 day (QEL::missINT16
    // unknown), day QEL::missINT32 unknown, one availability bit array per data-variable id and, when
    // given, the validity byte of the station's cruise (then the cruise test is skipped).
    bool isValid(int stationId, double lon, double lat, int gregorianDay, short dayTime,
                 const std::vector<AvailabilityRow>* availability, const unsigned char* cruiseValid) const;
    // The station test of a station of the collection: its position from the work station, which
    // then holds its metadata, its day, day time and availability from the collection's inventory.
    // With mapCheck the station must also lie inside the map.
    bool isValid(int stationId, bool mapCheck, const unsigned char* cruiseValid) const;
    // What the station test by id takes from the collection's inventory, looked up once for a run
    // of tests; nothing is held without a loaded inventory.
    struct StoredValues
    {
        bool holds(int stationId) const { return stationId >= 0 && stationId < stationCount; }

        int stationCount = 0;
        const int32_t* gregorianDays = nullptr;
        const int16_t* dayTimes = nullptr;
        const std::vector<AvailabilityRow>* availability = nullptr;
    };
    // Valid until the inventory changes.
    StoredValues storedValues() const;
    // The tests of the station test by id that the inventory's values answer alone (cruise flag, id
    // range, period, season, day time, required variables), without reading the station: false
    // only when the station test by id fails too; true for a station the values do not hold.
    bool mayBeValid(int stationId, const StoredValues& values, const unsigned char* cruiseValid) const;
    bool isValidCruise(const QString& label) const;
    // What the inventory's cruise validity needs of this filter; it refers to the filter, which
    // must outlive it, and its cruise test wants current check flags. Without a map the domain is
    // the whole globe.
    PCollectionInventory::CruiseFilter cruiseFilter() const;
    // The required-variable expression as the cruise validity asks for it: the macro's inputs
    // 1 .. R are 1 for a variable with data and 0 without. Empty without a macro, which must
    // outlive it.
    static std::function<bool(const std::vector<bool>&)> requiredVarPredicate(RMacro* macro);

    bool setNames(const QStringList& cruises, const QString& stationType, const QString& firstStation,
                  const QString& lastStation, int firstStationId, int lastStationId);
    void names(QStringList& cruises, QString& stationType, QString& firstStation, QString& lastStation,
               int& firstStationId, int& lastStationId) const;
    bool setPeriod(double firstYear, double firstMonth, double firstDay, double firstHour, double firstMinute,
                   double lastYear, double lastMonth, double lastDay, double lastHour, double lastMinute);
    void period(double& firstYear, double& firstMonth, double& firstDay, double& firstHour, double& firstMinute,
                double& lastYear, double& lastMonth, double& lastDay, double& lastHour, double& lastMinute) const;
    // Decimal Gregorian days, stored as they are.
    bool setPeriodByGregorianDays(double start, double end);
    bool setSeason(double firstMonth, double firstDay, double lastMonth, double lastDay);
    void season(double& firstMonth, double& firstDay, double& lastMonth, double& lastDay) const;
    // Day numbers of the reference year.
    bool setSeasonByGregorianDays(double start, double end);
    bool setDayTime(double firstHour, double firstMinute, double lastHour, double lastMinute);
    void dayTime(double& firstHour, double& firstMinute, double& lastHour, double& lastMinute) const;
    // Fractions of a day.
    bool setDayTimeByFractionalDays(double start, double end);
    // Replaces any polygon; a domain covering the whole map stores the defaults.
    bool setDomain(double west, double east, double south, double north);
    void domain(double& west, double& east, double& south, double& north) const;
    // The previous checkDomain.
    bool clearDomain();
    // The stored point count: 0 for fewer than 3 points or when no vertex lies inside the map.
    int setPolygon(const double* x, const double* y, int n);
    int setPolygon(const float* x, const float* y, int n);
    // Drops a domain or polygon that no longer meets the map after its domain changed.
    void validatePolygon();
    bool setRequiredVarIDs(const QList<int>& ids, bool orLogic);
    bool appendRequiredVarID(int id);
    // Ids and ".and." / ".or." separated by single blanks; false when it does not compile, leaving
    // its ids as a plain list. An empty expression requires nothing.
    bool setRequiredVarExpression(const QString& expression);
    bool clearRequiredVarsFilter();
    bool appendMetaVarRangeFilter(int varId, double minValue, double maxValue);
    bool removeMetaVarRangeFilter(int varId);
    bool clearMetaVarRangeFilters();
    bool appendMetaVarStringFilter(int varId, const QStringList& patterns, Qt::CaseSensitivity caseSensitivity);
    bool removeMetaVarStringFilter(int varId);
    bool clearMetaVarStringFilters();

    // The list operations behind the meta-variable filters, also used on working copies.
    static bool appendRangeFilter(int varId, RCollection* collection, double minValue, double maxValue,
                                  QList<RRangeFilter>& list);
    static bool removeRangeFilter(int varId, QList<RRangeFilter>& list);
    static int rangeFilterIndexOf(int varId, const QList<RRangeFilter>& list);
    static bool appendStringFilter(int varId, RCollection* collection, const QStringList& patterns,
                                   Qt::CaseSensitivity caseSensitivity, QList<RStringFilter>& list);
    static bool removeStringFilter(int varId, QList<RStringFilter>& list);
    static int stringFilterIndexOf(int varId, const QList<RStringFilter>& list);

    // The "StationSelectionCriteria" element of view documents, holding only non-default criteria.
    QDomElement toDomElement(QDomDocument& document) const;
    // A null element does nothing; the map window (may be null) converts pixel polygons and is
    // told to select the stations anew.
    void fromDomElement(const QDomElement& element, RCollection* collection, RMapWindow* mapWindow);
    // The element on one line.
    QString toXml() const;

    // The postfix program of required-variable tokens: "&" binds tighter than "|".
    static QString requiredVarProgram(const QStringList& tokens);

    RCollection* collection = nullptr;
    RGeographicMap* map = nullptr;
    int firstStationId = dfltStatIdMin;
    int lastStationId = dfltStatIdMax;
    QStringList cruises;
    QString stationType;
    QString firstStation;
    QString lastStation;
    int firstStationLength = 0;
    int lastStationLength = 0;
    int firstStationNumber = -1;
    int lastStationNumber = -1;
    // Decimal Gregorian days (day 1 is 1 January of year 1).
    double periodStart = QEL::missDOUBLE;
    double periodEnd = 1e10;
    // Day numbers of the reference year; seasonWrap is 366 when the season crosses the year end.
    double seasonStart = QEL::missDOUBLE;
    double seasonEnd = 1e10;
    double seasonWrap = 0;
    // Fractions of a day; dayTimeWrap is 1 when the window crosses midnight.
    double dayTimeStart = QEL::missDOUBLE;
    double dayTimeEnd = 1e10;
    double dayTimeWrap = 0;
    double lonMin = QEL::missDOUBLE;
    double lonMax = 1e10;
    double latMin = QEL::missDOUBLE;
    double latMax = 1e10;
    // Closed ring of longitude/latitude points; empty when there is none.
    QPolygonF polygon;
    QList<RRangeFilter> metaVarRangeFilters;
    QList<RStringFilter> metaVarStringFilters;
    bool useOrLogic = false;
    QList<int> requiredVarIds;
    std::unique_ptr<RMacro> requiredVarMacro;
    QString requiredVarExpression;
    bool isInverting = false;
    // Extent of the stations that passed; the map window clears it at every full station redraw.
    QELMapDomain stationDomain;

    bool allCruises = true;
    bool checkStationLabels = false;
    bool numericStationLabels = false;
    bool checkStationType = false;
    bool checkPeriod = false;
    bool checkSeason = false;
    bool checkDayTime = false;
    bool checkDomain = false;
    bool checkPolygon = false;
    bool checkRequiredVars = false;
    bool checkMetaVarRanges = false;
    bool checkMetaVarStrings = false;

private:
    // The availability bits by data-variable id.
    struct AvailabilityBits
    {
        const std::vector<AvailabilityRow>* rows = nullptr;
        // Null for an id outside the rows.
        const AvailabilityRow* at(int varId) const;
    };

    void compileCruisePatterns();
    bool passes(int stationId, double lon, double lat, int gregorianDay, short dayTime,
                const AvailabilityBits& availability, const unsigned char* cruiseValid) const;
    // The tests of the cruise flag and the id range.
    bool passesIdentity(int stationId, const unsigned char* cruiseValid) const;
    // The tests of the domain and the polygon.
    bool passesPosition(double lon, double lat) const;
    // The tests of period, season, day time and required variables.
    bool passesTimeAndData(int stationId, int gregorianDay, short dayTime, const AvailabilityBits& availability) const;
    bool hasRequiredVarData(int k, int stationId, const AvailabilityBits& availability) const;
    bool isValidMetaData(int stationId, bool cruiseGiven) const;

    QList<QRegExp> cruiseRegExps;
};
