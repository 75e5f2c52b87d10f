#pragma once

#include "util/QEL.h"
#include "import/RSdnSemanticHeader.h"
#include "import/RSpreadSheetFileReader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Reader of SeaDataNet spreadsheet files: the exchange layout with nine fixed meta columns, data
// columns described by a semantic header, each followed by its SEADATANET flag column. It also
// consumes the CDI tables (".csv") of a delivery into the run's CDI content, and drops repeated
// one-sample stations at the same time and place.
class RSdnTxtFileReader : public RSpreadSheetFileReader
{
public:
    RSdnTxtFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath,
                      double positionTolerance, double timeTolerance);

    // True, and the table added to the CDI content, for a ".csv" import file.
    bool preprocessImportFile() override;
    // The further arguments are not used.
    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    // The header line's labels against the standard meta columns and the semantic header; data
    // column names are rewritten to their header entry's subject.
    bool verifyColumnLabels(RMessageList* messages);
    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* autoQualifiers) override;
    bool prepareReadyRead() override;
    int readStation(RImportStation* station, RMessageList* messages) override;
    void performPostReadActions(RMessageList* messages) override;
    void prefixLastMessages(RMessageList* messages) override;
    void updateCollectionInfo(QELCollectionInfo* target, const QELCollectionInfo* source) override;

    // The number before "_QEL.txt" in the import file name; QEL::missUINT32 when there is none.
    uint32_t globalCdiIdFromFileName() const;
    // The P01 codes of the variables the station holds data for, joined by " | ".
    QString p01CodeStringFromImpStat(const RImportStation* station) const;
    // Worked out once per CDI (EDMO code and LOCAL_CDI_ID) of the file from its first station,
    // then given to every station of that CDI; whether the station's CDI has a CDI row.
    bool extractExtendedMetaValues(RMessageList* messages, RImportStation* station);
    // The hrefs of the references without scope and of those scoped to the station's LOCAL_CDI_ID
    // and EDMO code, joined by " | ".
    QString stationReferences(const RImportStation* station) const;

    const QString& localCdiIdText() const { return localCdiId; }
    const QString& edmoCodeText() const { return edmoCode; }
    const RSdnSemanticHeader& header() const { return semanticHeader; }
    const QList<RSdnReferenceEntry>& referenceEntries() const { return references; }
    const QStringList& cdiRow() const { return cdiMetadata; }
    int stationsRead() const { return readCount; }
    int stationsSkipped() const { return skippedCount; }
    int stationsDelivered() const { return deliveredCount; }

private:
    // The column label of text "(line=<n>)" with the current line number.
    QString lineText() const;
    // The values a CDI gives its stations: string-pool ids (QEL::largeUINT32 for none) and texts
    // by target meta-variable index, and its row of the CDI content.
    struct CdiValues
    {
        std::vector<uint32_t> stringIds;
        QHash<int, QString> texts;
        QStringList row;
    };
    // The station's LOCAL_CDI_ID and EDMO code, the file's where the station has none.
    void stationCdi(const RImportStation* station, QString& id, QString& edmo) const;
    CdiValues cdiValuesFor(RMessageList* messages, const RImportStation* station, const QString& id,
                           const QString& edmo) const;

    QString localCdiId;
    QString edmoCode;
    RSdnSemanticHeader semanticHeader;
    QList<RSdnReferenceEntry> references;
    // By the CDI content's key "<EDMO_code>:<LOCAL_CDI_ID>".
    QHash<QString, CdiValues> cdiValues;
    // The row of the station read last.
    QStringList cdiMetadata;
    double lastLongitude = QEL::missDOUBLE;
    double lastLatitude = QEL::missDOUBLE;
    double lastTime = QEL::missDOUBLE;
    int readCount = 0;
    int skippedCount = 0;
    int deliveredCount = 0;
};
