#pragma once

#include <QString>

class PMapDomain;

// Longitude/latitude extent of a set of positions. West and east are kept in both the 0..360 and the
// -180..180 convention, and the convention with the smaller span describes the domain, so that sets on
// either side of the date line or of Greenwich stay narrow. Owns its PMapDomain; copies are deep. The PMapDomain
// lies in the handle itself: every cruise record of an inventory holds a domain, and tens of thousands of them are
// made at each open.
class QELMapDomain
{
public:
    QELMapDomain();
    // As setDomain.
    QELMapDomain(double west, double east, double south, double north);
    QELMapDomain(const QELMapDomain& other);
    QELMapDomain& operator=(const QELMapDomain& other);
    ~QELMapDomain();

    // Replaces the domain by a box; a missing west or east means 0..360, a missing south or north -90..90.
    void setDomain(double west, double east, double south, double north);
    void clear();
    bool isEmpty() const;
    // The six stored values: west 0..360, west -180..180, east 0..360, east -180..180, south, north.
    void domainValues(double& west360, double& west180, double& east360, double& east180, double& south,
                      double& north) const;
    void setDomainValues(double west360, double west180, double east360, double east180, double south, double north);

    // Positions with a missing longitude or latitude are skipped.
    void append(double lon, double lat);
    void append(int n, const double* lons, const double* lats);
    // Every longitude with every latitude; missing values are not skipped.
    void append(int nLon, const double* lons, int nLat, const double* lats);
    // A box, sampled every degree along its south and north edges; nothing when west or east is missing.
    void append(double west, double east, double south, double north);
    void append(const QELMapDomain& other);

    // The repaired domain for drawing and selection, enlarged when degenerate or asked to;
    // false (outputs untouched) when empty.
    bool domain(double& west, double& east, double& south, double& north, bool enlarge) const;
    // Stored limits in the convention of the smaller span (0..360 on a tie), as they are.
    double westLongitude() const;
    double eastLongitude() const;
    double southLatitude() const;
    double northLatitude() const;
    double longitudeRange() const;
    double latitudeRange() const;
    double centerLongitude() const;
    double centerLatitude() const;

    // Whether the repaired domains overlap; false when either is empty or other is null.
    bool intersects(const QELMapDomain* other) const;
    // Whether the repaired domain lies within the other's; false when either is empty or other is null.
    bool isInsideOf(const QELMapDomain* other) const;

    // "west - east" and "south - north" label texts.
    QString longitudeRangeString(int decimals) const;
    QString latitudeRangeString(int decimals) const;

private:
    alignas(8) unsigned char storage[48];
    PMapDomain* d;
};
