#pragma once

#include "util/QEL.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELSampleFilter.h"
#include "collection/QELStation.h"
#include "collection/QELVariable.h"
#include "util/GeoHelpers.h"
#include "util/Calendar.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <vector>

class RCollection;
class RGeographicMap;
class ImportedStation;
class RMemArea;

// How exports write station longitudes.
enum LongitudeRange : int { LonRange0To360 = 0, LonRangeMinus180To180 = 1 };

// A text as one field of an export line: the separator, carriage returns and line feeds each
// become one blank, so that no text read from elsewhere adds fields or lines to the file.
QString exportFieldText(const QString& text, const QString& separator);

// How the stations of one collection go into the variables of another: what loadFrom works out from its maps,
// worked out once for the stations of a whole export. dataMap: one descriptor per target data variable, carrying the
// source variable's id; metaMap: one per target meta variable, whose id counts for METABASIC ones. The maps and both
// collections must outlive the transfer.
class RStationTransfer
{
public:
    RStationTransfer(RCollection* source, RCollection* target, QList<QELVariable*>* metaMap,
                     QList<QELVariable*>* dataMap, bool keepAccessionNumbers, bool addP35Contributors);

private:
    friend class RStation;
    struct DataEntry
    {
        const QELVariable* entry = nullptr;
        QELVariable* sourceVar = nullptr;
        const QELVariable* target = nullptr;
        // The packed values may be copied as they lie.
        bool packed = false;
        bool sameFlags = true;
        QELQualityFlagSet sourceFlags {QELQualityFlagSet::QEL};
    };
    struct MetaEntry
    {
        const QELVariable* target = nullptr;
        QELVariable* sourceVar = nullptr;
        // The value comes from the source station (an accession number only when kept).
        bool fromSource = false;
        bool copiesStored = false;
        QELQualityFlagSet sourceFlags {QELQualityFlagSet::QEL};
        QELQualityFlagSet targetFlags {QELQualityFlagSet::QEL};
    };
    RCollection* source;
    RCollection* target;
    bool addP35Contributors;
    std::vector<DataEntry> datas;
    std::vector<MetaEntry> metas;
};

// A station of an application collection in memory. Derived variables are computed on demand
// and kept in the station's value areas until another station is read into it or its sample
// filter changes.
class RStation : public QELStation
{
public:
    // capacity: the number of samples the arrays are first sized for.
    RStation(RCollection* collection, int capacity);
    ~RStation() override;

    RCollection* collection() const { return coll; }

    // One double per sample (-1e10 missing), owned by the station; null for meta, text and null
    // variables and for a station without samples. A derived variable that cannot be computed
    // gives missing values.
    double* data(const QELVariable* var, bool applySampleFilter) override;
    // One character per stored data variable: "~" without data, else the tenths of samples with
    // data (9 at most), with "." after every 4th and "|" after every 9th variable.
    QString availabilityString();

    // From a station of the same collection.
    void copy(RStation* source);
    void copyMetaData(RStation* source);
    // Inserts before the first sample of a greater primary value and records "INSERTSAMPLE"; store
    // writes the station at once. The new index, negative when nothing was inserted.
    int insertSample(double primaryValue, char flag, bool store);
    // Records "DELETESAMPLE"; the index before the deleted one (0 for the first), -1 when nothing
    // was deleted.
    int deleteSample(int index);
    // The text of a sample's change record: primary label "=" the primary value at its decimals.
    static QString sampleRecordText(const RCollection* collection, double primaryValue);
    // False without a collection.
    bool hasGoodCoverage(int varId, double from, double to);
    // Fills this station, of the target collection, from a read station of another collection.
    // dataMap: one descriptor per target data variable, carrying the source variable's id;
    // metaMap: one per target meta variable, whose id counts for METABASIC ones. The station is
    // not written.
    void loadFrom(RStation* source, QList<QELVariable*>* metaMap, QList<QELVariable*>* dataMap,
                  bool keepAccessionNumbers, bool addP35Contributors);
    // The same through a transfer from the source station's collection into this station's.
    void loadFrom(RStation* source, const RStationTransfer& transfer);
    // The meta values of a station of the same collection; the flags stay as initialised.
    void loadMetadataFrom(RStation* source);
    // The header of the meta columns of an export; empty without a collection. extendedIds may be null.
    QString metaLabelsAsString(bool isoDateTime, bool withQualityFlags, const char* separator,
                               const QList<int>* extendedIds);
    // The meta columns of one export line; without values only the separators of empty columns.
    // The values are export field texts.
    QString metaValuesAsString(LongitudeRange lonRange, bool isoDateTime, QEL::DateFormat dateFormat,
                               bool withQualityFlags, bool withValues, const char* separator,
                               const QList<int>* extendedIds);
    // With a map, brought into the map's west/east range.
    double metaLongitude(RGeographicMap* map, char* flag) const;
    using QELStation::metaLongitude;
    // A stored longitude as metaLongitude with the map gives it; unchanged without a map.
    static double longitudeOnMap(double lon, RGeographicMap* map);
    double primaryVarGridStepFactor() const;
    // Records the data count of a derived variable of the collection; nothing for other ids.
    void setDataCountDrvdVar(int varId, int count);

    void setRawData(int varIndex, const QELVariable* var, int count, const char* flags, const double* values,
                    const QStringList& texts, bool hasErrors, const double* errors, bool hasInfos,
                    const QStringList& infos);
    // cut tells that samples were dropped.
    void setRawDataFromImportStation(ImportedStation* station, bool& cut);
    void setRawMetaDataFromImportStation(ImportedStation* station);
    // The storage station's state word (MetaLoaded, DataLoaded bits).
    void setState(int state);
    // False when the filter equals the current one; a new filter drops the cached values.
    bool setSampleFilter(const QELSampleFilter& filter);
    void setStandardSampleCount(int n);
    int standardSampleCount() const;
    RMemArea& standardDataArea();

    // Adds the local files the read station refers to, relative to the given collection's misc
    // directory, over all variables of the station's own collection.
    void localFileRefs(QHash<QString, int>* files, RCollection* collection);
    // The same over the listed variables only, relative to the own collection's misc directory.
    void localFileRefs(QHash<QString, int>* files, const QList<int>* metaVarIds, const QList<int>* dataVarIds);

    // Doubles that, one span after the other, identify what a shared array was computed from.
    struct KeySpan
    {
        const double* values;
        int count;
    };
    // count doubles that derived computations of this station share (such as the Absolute Salinity
    // of several TEOS-10 kinds), stored under tag for exactly the key's bytes, so that other values,
    // another filter or another station find none. tag > 0; created: the caller must fill them. The
    // address holds while fewer than sharedArrayLimit other keys are asked for (the array used
    // least recently goes first); null when memory runs out.
    double* sharedArray(int tag, std::initializer_list<KeySpan> key, int count, bool& created);
    // No later call finds the array, whose values must not be reused; they stay until it goes.
    void dropSharedArray(const double* values);
    // The shared arrays created since the station was made.
    int sharedArrayFills() const { return sharedFills; }

private:
    struct SharedArray
    {
        int tag = 0;
        std::vector<double> key;
        std::vector<double> values;
        uint64_t lastUse = 0;
    };
    // A few keys are enough for the kinds of one view; each entry is as large as the station.
    static constexpr int sharedArrayLimit = 4;

    RCollection* coll;
    // Mapped flags of one variable while a station is transferred; kept from station to station.
    QByteArray scratchFlags;
    std::vector<SharedArray> shared;
    uint64_t sharedUses = 0;
    int sharedFills = 0;
};
