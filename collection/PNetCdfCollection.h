#pragma once

#include "collection/PCollection.h"
#include "collection/QELCollection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QELCollectionInfo;
class NetCdfEngine;
class RProgress;

// A netCDF file, local or remote, seen as a read-only collection: stations and values
// come on demand from the netCDF reader that emulates a collection definition. Only the
// companion data directory (settings, views, graphics objects) is ever written.
class PNetCdfCollection : public PCollection
{
public:
    // Set by opening; cleared once the reader is taken over.
    static constexpr int WaitingForReader = 0x10;
    static constexpr int recordHeaderSize = 20;

    // A remote file (a URL) gets its own folder localDirectory + "remote/" + name + "/".
    PNetCdfCollection(const QString& filePath, const QString& localDirectory);
    ~PNetCdfCollection() override;

    // Takes over the reader of the opened file and sets up its emulation of the definition.
    // False (the reader stays with the caller) before opening, without an open reader or
    // when the emulation cannot be set up.
    bool setFileReader(NetCdfEngine* reader, QELCollectionInfo* definition);
    NetCdfEngine* netCdfFileReader() const override { return reader.get(); }

    QString gObjectsDir() const { return baseDirPath + "gobjects/"; }
    QString miscDir() const { return baseDirPath + "misc/"; }
    QString patchesDir() const { return baseDirPath + "patches/"; }
    QString viewsDir() const override { return baseDirPath + "views/"; }

    // The definition is the reader's emulation: the first data variable is primary, and
    // appended variables are refused.
    CollectionFormat collectionFormat() const override { return NETCDF; }
    bool loadsInBulk() const override { return true; }
    bool canWriteStations() const override { return false; }
    bool hasNetCdfInventory() const override { return true; }
    bool knowsCoverageTolerances() const override { return false; }
    QEL::AccessMode currentAccessMode() const override { return grantedMode; }

    // Read-only at most; creates the data directory when it is missing.
    QEL::AccessMode open(QEL::AccessMode mode, const QByteArray& passwordDigest) override;
    void close() override;

    void setupStationMetaDataArea(RMemArea& values, RMemArea& flags, int& countsOffset, int& indicatorsOffset) override;
    QEL::Status readMetaData(int id, PStation* station) override;
    // Sets up the sample flags only; values and flags come per variable on demand.
    QEL::Status readData(PStation* station) override;
    bool rawValuesAreNative() const override { return false; }
    int doubleDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType type,
                          double* doubles) override;
    int doubleErrorDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType type,
                               double* doubles) override;
    int qfDataFromRaw(PStation* station, const QELVariable* var) override;
    int textDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType type, char* bytes) override;
    // Set for the data variables whose netCDF variable has an error variable.
    QBitArray varsWithErrorValues(const int* stationIds, int n) const override;
    // The numeric data variables but the primary one with one value per station.
    QList<int> isovarDisplayVarIDList() const;

    // Writing is refused: nothing of the netCDF data is ever written.
    QEL::Status writeData(int&, PStation*, bool) override { return QEL::CollFormatUnsupported; }
    QEL::Status writeMetaData(int, PStation*) override { return QEL::CollWriteErr; }
    QEL::Status writeDataAndMetaData(int, PStation*, int64_t) { return QEL::CollWriteErr; }
    QEL::Status writeMetaData(int, PStation*, int64_t) { return QEL::CollWriteErr; }
    QEL::Status package(const QString&, RProgress*) { return QEL::CollCopyErr; }
    bool copy(const QString&, QStringList&, RProgress*) { return false; }
    bool rename(const QString&, QString&, QStringList&) { return false; }
    int deleteStations(const int*, int) override { return 0; }
    bool changePassword(const QString&, const QString&) override { return false; }
    bool isPasswordProtected() const override { return false; }
    int64_t sizeOfDataFile() const override { return 0; }
    void appendHistoryStringIndex(uint32_t, uint32_t) override { }
    void setDataErrorIndicator(int, bool, char*) const override { }
    void setDataInfoRefIndicator(int, bool, char*) const override { }
    void setNamesAndPaths(const QString&) { }

private:
    QEL::Status createCollectionDir();
    // The netCDF index of a data variable (-1 constant, -2 missing); false when it has none.
    bool ncIndex(const QELVariable* var, int& index) const;
    // Makes the station current in the reader when another one is.
    void selectStation(const PStation* station);

    std::unique_ptr<NetCdfEngine> reader;
    int currentStation = -1;
};
