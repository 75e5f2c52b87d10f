#pragma once

#include "collops/RStationFinder.h"

#include <QList>
#include <QMap>
#include <QString>

class QELStation;
class RCollection;
class RStation;

// Compares stations of an open collection with one reference (a station, or identification texts
// and numbers) under the checks and tolerances of the settings group "Station Matcher".
class RStationMatcher
{
public:
    // The smallest tolerance setProperties accepts.
    static constexpr double minTolVal = 1e-4;

    RStationMatcher() = default;
    explicit RStationMatcher(const QString& settingsPath);

    // Without the group the checks and tolerances take their defaults and the aliases stay.
    void load(const QString& settingsPath);
    // False when the file could not be written.
    bool save(const QString& settingsPath) const;

    // Tolerances below minTolVal are raised to it.
    void setProperties(bool checkCruise, bool checkStation, bool checkType, bool checkEdmo, bool checkCdi,
                       bool checkTime, double timeTol, bool checkLon, double lonTol, bool checkLat, double latTol);
    void properties(bool& checkCruise, bool& checkStation, bool& checkType, bool& checkEdmo, bool& checkCdi,
                    bool& checkTime, double& timeTol, bool& checkLon, double& lonTol, bool& checkLat,
                    double& latTol) const;
    void tolerances(double& timeTol, double& lonTol, double& latTol) const;
    const QMap<QString, QString>& cruiseAliases() const { return criteria.aliases; }

    // Makes a station of the collection the reference; an aliased cruise label is replaced in the
    // station as well (in memory only). firstId and lastId: the station ids worth comparing.
    void setReference(RCollection* collection, RStation* station, int& firstId, int& lastId);
    // -1 without a reference, 1 when the station differs in an enabled check, 0 when it matches.
    int compare(RStation* other);
    // All stations of the collection matching the given identification, in ascending order.
    // Empty texts and missing numbers (-1e10) switch their checks off; the EDMO and LOCAL_CDI_ID
    // checks keep their state and the reference texts of an earlier setReference.
    int stationIDs(RCollection* collection, QList<int>* ids, const QString& cruise, const QString& station,
                   const QString& type, double decimalDay, double longitude, double latitude);

private:
    RStationFinder::Criteria criteria;
    // Only marks that a reference is set; never read through.
    QELStation* reference = nullptr;
    QString refCruise;
    QString refStation;
    QString refType;
    QString refEdmo;
    QString refCdi;
    double refLongitude = 0.0;
    double refLatitude = 0.0;
    double refDecimalDay = 0.0;
};
