#pragma once

#include <QMap>
#include <QString>

#include <cstdint>
#include <memory>

class QBitArray;
class RCollection;
class RCollectionInventory;
class RConfig;
class ImportedStation;

// Finds the stations of a collection that describe the same cast as an import station, by
// cruise (through aliases), station label, type, position, time, EDMO code and LOCAL_CDI_ID, or
// in identifier mode by LOCAL_CDI_ID and EDMO code alone. The per-station keys are cached once,
// at construction; stations added later are not seen.
class RStationFinder
{
public:
    // The smallest tolerance the matching-criteria dialog accepts.
    static constexpr double minTolVal = 1e-4;

    // The checks, tolerances and cruise aliases of station matching, as a settings group holds
    // them; the station matcher keeps the same set.
    struct Criteria
    {
        bool checkCruise = true;
        bool checkStation = true;
        bool checkType = true;
        bool checkLon = true;
        bool checkLat = true;
        bool checkTime = true;
        bool checkEdmo = false;
        bool checkCdi = false;
        // Degrees, degrees and days.
        double lonTol = 0.1;
        double latTol = 0.1;
        double timeTol = 1.0;
        // Cruise label in import files to cruise label in the collection.
        QMap<QString, QString> aliases;

        // Every key from the selected group, missing keys giving the defaults; the aliases are
        // rebuilt from the two lists, and stay empty unless both hold the same number of items.
        void read(const RConfig& config);
        void write(RConfig& config) const;
        // The checks and tolerances only; the aliases are left as they are.
        void resetChecks();
    };

    RStationFinder(RCollection* collection, bool identifierMode);
    ~RStationFinder();
    RStationFinder(const RStationFinder&) = delete;
    RStationFinder& operator=(const RStationFinder&) = delete;

    // Writes the matching ids in ascending order into ids (room for the station count) and returns
    // their number; with all false at most one. Stations whose bit is set in skip (may be null)
    // are never returned.
    int findMatchingStationIDs(ImportedStation* station, int* ids, QBitArray* skip, bool all);
    // -1 when none matches; the accession number (may be null) is set only for a match.
    int firstMatchingStationID(ImportedStation* station, unsigned int* accessionNumber, QBitArray* skip);
    // Identifier mode: the stations with this LOCAL_CDI_ID hash (hashFor) and EDMO code.
    int findMatchingCdiStationIDs(unsigned long long cdiHash, int edmoCode, int* ids, QBitArray* skip);

    // The group "Station Finder" of a collection's settings file; missing keys give the defaults.
    static void load(const QString& settingsPath, bool& checkCruise, bool& checkStation, bool& checkType,
                     bool& checkEdmo, bool& checkCdi, bool& checkTime, double& timeTol, bool& checkLon, double& lonTol,
                     bool& checkLat, double& latTol, QMap<QString, QString>& aliases);
    // False when the file could not be written.
    static bool save(const QString& settingsPath, bool checkCruise, bool checkStation, bool checkType, bool checkEdmo,
                     bool checkCdi, bool checkTime, double timeTol, bool checkLon, double lonTol, bool checkLat,
                     double latTol, QMap<QString, QString>& aliases);
    static void defaultProps(bool& checkCruise, bool& checkStation, bool& checkType, bool& checkEdmo, bool& checkCdi,
                             bool& checkTime, double& timeTol, bool& checkLon, double& lonTol, bool& checkLat,
                             double& latTol, QMap<QString, QString>& aliases);

    // The first character of a station type when its code is at most 255, else (and for "") 0.
    static int8_t typeCharacter(const QString& type);

private:
    static Criteria loadCriteria(const QString& settingsPath);
    void buildCaches();
    // The collection's station count, bounded by the stations the inventory holds.
    int usableStationCount() const;

    RCollection* coll;
    RCollectionInventory* inventory;
    int stationCount;
    bool identifierMode;
    std::unique_ptr<double[]> decimalDays;
    std::unique_ptr<int8_t[]> typeCharacters;
    std::unique_ptr<int32_t[]> edmoCodes;
    std::unique_ptr<uint64_t[]> stationLabelHashes;
    std::unique_ptr<uint64_t[]> cdiHashes;
    Criteria criteria;
    // The position tolerances in the inventory's units of 1e-7 degree.
    double lonTol1e7 = 0.0;
    double latTol1e7 = 0.0;
};
