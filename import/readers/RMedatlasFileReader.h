#pragma once

#include "import/RFileReader.h"
#include "import/readers/RMedatlasStationHeader.h"
#include "util/RTextFile.h"

#include <QString>
#include <QStringList>

#include <vector>

class QELCollectionInfo;
class RCoreMetaData;
class RImportStation;
class RMessageList;

// Medatlas profile and time-series files: a cruise header, then per station a block of header
// lines beginning with "*" and its record lines, one value per parameter and a flag string in
// the GTSPP scheme. Import variables come from the parameters of all stations; the first station
// decides between profiles and a time series, whose "Time" is computed from its date columns.
class RMedatlasFileReader : public RFileReader
{
public:
    // The meta values the reader delivers beyond the core ones, one target index each.
    enum MetaSlot {
        BotDepth,
        LocalCdiId,
        EdmoCode,
        Reference,
        OrigCruise,
        Platform,
        Institution,
        Investigator,
        Project,
        CommentsLink,
        SensorDepth,
        Duration,
        InstrumentInfo,
        MetaSlotCount
    };

    RMedatlasFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);

    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    // The target's first meta variable of each delivered kind, then the base's association.
    bool autoConnectTargetMetaVars(const QELCollectionInfo* target) override;
    using RFileReader::autoConnectTargetMetaVars;
    // Scans every station header from the first one; false without any parameter.
    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* labels) override;
    bool isAtEnd() const override;
    void performPostReadActions(RMessageList* messages) override;
    int permilleRead() const override;
    // Writes the cruise comments file and reopens the file at the first station.
    bool prepareReadyRead() override;
    // The record lines read of the next station; 0 at the end, which also closes the file.
    int readStation(RImportStation* station, RMessageList* messages) override;

    // From the top of the open file; false when it is no Medatlas file or has no station.
    bool readCruiseHeader(RMessageList* messages);
    // The meta values of the table, then the core ones.
    bool extractMetaValues(RImportStation* station);
    bool extractMetaValues(RCoreMetaData& core);
    // Sets meta value index to text with the variable's default flag when info has that variable.
    static bool setMetaValue(int index, const QString& text, const QELCollectionInfo* info, RImportStation* station);

    int firstStationLine() const { return firstLine; }
    const QString& cruiseId() const { return cruise; }
    const QString& cruiseName() const { return cruiseNameText; }
    const QString& platform() const { return platformText; }
    const QString& institution() const { return institutionText; }
    const QString& investigator() const { return investigatorText; }
    const QString& project() const { return projectText; }
    const QStringList& comments() const { return commentLines; }
    // Without directory; empty when no comments file was written.
    const QString& commentsFile() const { return commentsFileName; }
    const RMedatlasStationHeader& stationHeader() const { return header; }

    static const QString msgNMEDATLAS;

protected:
    // The target collection's comments directory; empty when it has none (no comments file then).
    virtual QString commentsDirPath() const;

private:
    QString metaText(MetaSlot slot) const;

    RTextFile textFile;
    int firstLine = -1;
    QString cruise;
    QString cruiseNameText;
    QString platformText;
    QString institutionText;
    QString investigatorText;
    QString projectText;
    QString commentsFileName;
    QStringList commentLines;
    RMedatlasStationHeader header;
    int targetMetaIndex[MetaSlotCount];
    // Kept between stations so that reading allocates once.
    std::vector<QString> records;
    std::vector<int> targets;
};
