#pragma once

#include "util/QEL.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QELSampleFilter;
class QELVariable;
class RCollection;
class RGeographicMap;
class RIsoVarSet;
class RStation;
class RValidStatSet;

// The value of a variable where a surface variable takes a given value, at the first or last
// sample, or where the surface variable is smallest or largest; one cached value per valid
// station of the set, indexed by position in the set's valid-station list.
class RIsoVariable
{
public:
    // Surface values with a meaning of their own; as values, -1e10 is missing and 1e10 not computed.
    static constexpr double firstSample = QEL::missDOUBLE;
    static constexpr double lastSample = QEL::largeDOUBLE;
    static constexpr double surfaceMinimum = 2e10;
    static constexpr double surfaceMaximum = 3e10;
    static constexpr double notComputed = QEL::largeDOUBLE;
    static constexpr double unset = QEL::missDOUBLE;
    // Variable ids of the four basic variables; the ids between them are never used.
    static constexpr int longitudeId = 100000;
    static constexpr int latitudeId = 100001;
    static constexpr int timeId = 101000;
    static constexpr int dayOfYearId = 101001;
    static constexpr int spreadSize = 100;

    static bool isBasicId(int varId) { return varId >= longitudeId && varId <= dayOfYearId; }

    RIsoVariable(RIsoVarSet* set, int varId, int surfaceVarId, double surfaceValue);
    // The definition of other, with a fresh value array.
    RIsoVariable(RIsoVarSet* set, const RIsoVariable* other);
    RIsoVariable(const RIsoVariable&) = delete;
    RIsoVariable& operator=(const RIsoVariable&) = delete;
    ~RIsoVariable();

    // Drops the values and the range; the array is made again on demand.
    void clear();
    // A new array of the set's current valid-station count, all not computed.
    void init();
    double value(int i);
    // Empty for a missing value; negative decimals take the variable's own.
    QString stringValue(int i, int decimals);
    void calcValue(int i);
    // The station's values of var on the work station's standard grid of count (at most 100)
    // points, cached in its standard-data area; null when they cannot be had.
    double* standardData(const QELVariable* var, int count, const double* grid, bool checkGaps);
    int decimalCount(int extra) const;
    QString fullLabel(bool clean) const;
    static QString fullLabel(RCollection* collection, int varId, int surfaceVarId, double surfaceValue, bool clean);
    QString unitLabel(bool clean) const;
    static QString surfaceStringFromValue(double value, int decimals);
    // Case-sensitive names of the four specials; a text that is no number gives "first".
    static double surfaceValueFromString(const QString& text);
    void setRange(double a, double b);
    void updateRange(double a, double b, bool autoscale);

    // Bulk filling for the stations listed (entry j for stationIds[j]); see the set's operations.
    int retrieveValuesIfBasic(int count, const int* stationIds);
    int retrieveValuesFromNetCDF(int count, const int* stationIds);

    int varId() const { return varID; }
    int surfaceVarId() const { return surfaceVarID; }
    double surfaceValue() const { return surfValue; }
    // A new surface value; clear() first drops the values of the old one.
    void setSurfaceValue(double value) { surfValue = value; }
    double rangeMin() const { return rangeMinimum; }
    double rangeMax() const { return rangeMaximum; }
    bool isBasic() const { return isBasicId(varID); }
    // The cached entries, null when there is no array; valueCount() entries.
    const double* values() const { return vals; }
    int valueCount() const { return valCount; }

private:
    // Allocates the array when missing; false when the set has no valid stations.
    bool ensureValues();
    void releaseValues();
    double basicValue(int stationId) const;
    double crossingValue(const QELVariable* var, const QELVariable* surface, const double* v, int n);

    RIsoVarSet* set;
    int varID;
    int surfaceVarID;
    double surfValue;
    double rangeMinimum = unset;
    double rangeMaximum = notComputed;
    double* vals = nullptr;
    int valCount = 0;
    double spread[spreadSize];
};

// Record of one user isosurface variable as a view document stores it.
struct RIsoVarInfo
{
    int varId;
    int surfaceVarId;
    double surfaceValue;
};

// A view's isosurface variables by key: keys below the basic count are the four basic variables.
class RIsoVarSet
{
public:
    static constexpr int workStationCapacity = 10000;

    RIsoVarSet(RCollection* collection, RValidStatSet* validStations, RGeographicMap* map);
    RIsoVarSet(const RIsoVarSet&) = delete;
    RIsoVarSet& operator=(const RIsoVarSet&) = delete;
    ~RIsoVarSet();

    RCollection* collection() const { return coll; }
    RStation* workStation() const { return station; }
    RGeographicMap* map() const { return geoMap; }
    // The map whose longitude convention the basic values take; the set does not own it.
    void setMap(RGeographicMap* map) { geoMap = map; }
    RValidStatSet* validStations() const { return valid; }
    int validStationCount() const;
    int basicCount() const { return basicVarCount; }
    int size() const { return vars.size(); }
    // Null for a key not in use.
    RIsoVariable* var(int key) const { return vars.value(key, nullptr); }

    int setBasicVars();
    int setDfltVars();
    // QEL::missINT32 takes the lowest free key; the set owns the variable. The key.
    int appendVar(RIsoVariable* variable, int key);
    int nextVarID() const;
    // A negative key deletes all.
    int deleteVar(int key);
    QList<int> varIDList(bool includeBasic, bool includeUser) const;
    QStringList varLabels(bool clean) const;
    // The caller owns the records; every user key is listed, gaps or not.
    QList<RIsoVarInfo*> isoVarInfoList() const;
    // keys null: all.
    void calcValues(int i, const QList<int>* keys);
    int clearValues(int key);
    void invalidateValues(int i);
    QELSampleFilter* sampleFilter() const;
    bool setSampleFilter(const QELSampleFilter& filter);
    bool changeCollectionTo(RCollection* collection);
    int validateVarSet();

    void retrieveBasicValues(int count, const int* stationIds);
    // keys null: all user variables.
    void retrieveValuesFromNetCDF(int count, const int* stationIds, const QList<int>* keys);

private:
    RCollection* coll;
    RStation* station;
    RGeographicMap* geoMap;
    RValidStatSet* valid;
    int basicVarCount = 0;
    QMap<int, RIsoVariable*> vars;
};
