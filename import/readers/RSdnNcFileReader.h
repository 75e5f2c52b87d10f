#pragma once

#include "import/netcdf/RNcFileReader.h"

#include <QString>
#include <QStringList>

// Reader of SeaDataNet netCDF files of the three feature types: a profile file gives one station
// per instance with its profile as samples, a time-series file one station per instance with
// TIME as primary variable, a trajectory file one single-sample station per point of its one
// instance. The file's EDMO code and LOCAL_CDI_ID prefix its messages and select its CDI row.
class RSdnNcFileReader : public RNcFileReader
{
public:
    enum FeatureType { Unknown = -1, Profile = 0, TimeSeries = 1, Trajectory = 2 };

    RSdnNcFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);

    // The further arguments are not used.
    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    // The file is open.
    bool isAcceptableFileType(RMessageList* messages);
    // The table is not used.
    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* table) override;
    // The import variable of a file variable, made when needed; null for an unknown name.
    RImportVariable* importVarFor(const QString& name);
    bool prepareReadyRead() override;
    int readStation(RImportStation* station, RMessageList* messages) override;
    void prefixLastMessages(RMessageList* messages) override;
    void updateCollectionInfo(QELCollectionInfo* target, const QELCollectionInfo* source) override;

    // False when the station has no position.
    bool extractMetaValues(RMessageList* messages, RImportStation* station, int index);
    bool extractExtendedMetaValues(RMessageList* messages, RImportStation* station, int index);
    // The hrefs of the station's references, in element order.
    QStringList xlinkReferences(int index) const;

    const QString& localCdiIdText() const { return localCdiId; }
    const QString& edmoCodeText() const { return edmoCode; }
    int featureType() const { return featureTypeCode; }
    int samplesPerStationCount() const { return samplesPerStation; }

private:
    // The first element of a loaded variable as a double; -1e10 when missing or equal to fill.
    double loadedMetaNumber(const QString& name, int64_t index, double defaultFill) const;
    // The text element of a variable; empty when it is not loaded.
    QString loadedText(const QString& name, int64_t index) const;
    // Whether the flag companion holds one byte per element.
    bool hasByteFlags(int varId) const;

    QString localCdiId;
    QString edmoCode;
    int featureTypeCode = Unknown;
    int samplesPerStation = 0;
    QString stationDim;
    QStringList zVarNames;
    int primaryVarId = -1;
    QStringList instrumentInfos;
};
