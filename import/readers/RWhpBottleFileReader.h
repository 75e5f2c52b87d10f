#pragma once

#include "import/RCoreMetaData.h"
#include "import/readers/RWhpFileReader.h"

// WHP exchange bottle files: one row per bottle sample, many stations per file. Consecutive rows
// of one cruise, section, station number and cast number within the time and position tolerances
// form a station.
class RWhpBottleFileReader : public RWhpFileReader
{
public:
    RWhpBottleFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);

    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* propertyLabels) override;
    // The rows of the next station; the number of rows that gave a value.
    int readStation(RImportStation* station, RMessageList* messages) override;

    // Meta and core values of the pending row into the station, or into core alone when the
    // station is null; false when both are null.
    bool extractMetaValues(RImportStation* station, RCoreMetaData* core);
    // False (values missing) without a numeric position; the longitude is folded to [-90, 270).
    bool extractMetaValues(RCoreMetaData& core) const;

    double stationPositionTolerance() const { return positionTolerance; }
    double stationTimeTolerance() const { return timeTolerance; }

private:
    // Reads up to the next data row, skipping end markers and blank lines and discarding short
    // rows with a warning; false at the end of the file.
    bool readNextRow(RMessageList* messages);
    // Whether the pending row can be read; warns about a short one.
    bool pendingRowUsable(RMessageList* messages) const;
    // Reads the file's data rows once to note the casts of each station.
    void registerCasts();

    int expoCodeColumn = -1;
    int sectIdColumn = -1;
    int stnNbrColumn = -1;
    int castNoColumn = -1;
    int dateColumn = -1;
    int timeColumn = -1;
    int longitudeColumn = -1;
    int latitudeColumn = -1;
    int depthColumn = -1;
    RCoreMetaData rowCore;
};
