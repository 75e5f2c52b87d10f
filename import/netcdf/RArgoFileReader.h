#pragma once

#include "collection/QELQualityFlagSet.h"
#include "import/netcdf/RNcFileReader.h"

#include <QByteArray>
#include <QHash>
#include <QString>

class RCoreMetaData;
class RImportStation;

// Common base of the Argo profile and trajectory readers: the Argo resources shared by every
// reader of one import, the file-type code from "DATA_TYPE" and "FORMAT_VERSION", and the
// further meta values of a station with the data-centre and instrument tables applied.
class RArgoFileReader : public RNcFileReader
{
public:
    using RNcFileReader::RNcFileReader;

    static void createArgoResources();
    static void deleteArgoResources();

    // The code of the open file (odd codes profiles, even codes trajectories, 0 neither); stored
    // in fileType, with bioFile for the biogeochemical and synthetic codes.
    int getFileType();
    // The code for a lower-cased "DATA_TYPE" text and a normalised "FORMAT_VERSION" text.
    static int fileTypeFromTexts(const QByteArray& lowerType, const QByteArray& version);
    // Meta values from target index 11 on, from element index of the loaded variables.
    void extractExtendedMetaValues(RImportStation* station, int index);

    // Texts longer than this are outside the format (its own are 16 and 4 characters long).
    static constexpr int maxTypeTextLength = 80;

    int fileType = -1;
    bool bioFile = false;

    static QELQualityFlagSet* argoQfSet;
    // Data centres (table 4) and instrument types (table 8), code to name.
    static QHash<QString, QString>* refTable4;
    static QHash<QString, QString>* refTable8;

protected:
    // Element index of a loaded numeric variable as a double; -1e10 when it is missing, not
    // loaded, outside the loaded values or equal to the fill value (dfltFill when it has none).
    double loadedValue(const QString& name, int64_t index, double dfltFill) const;
    // The core date and time from days since ref; left missing for a missing value.
    static void setCoreDateTime(RCoreMetaData& core, double days, const RDateTime& ref);
    // Days since ref as a decimal year; -1e10 for a missing value.
    static double decimalYearOf(double days, const RDateTime& ref);
    // The analysis both readers share: the file is refused with error (the format's own words)
    // unless its code is acceptable; then the dimensions and variables are listed, one station
    // counted per element of stationDim and the import variables made. The file is closed after.
    bool analyzeArgoFile(RMessageList* messages, bool (*acceptable)(int), const QString& error,
                         const QString& stationDim);
    // Opens the file for reading and empties the importer's memory area; false when it cannot be opened.
    bool reopenForReading();

    // The character of a loaded flag variable at index, mapped to target; dflt when there is none.
    char mappedFlag(int qcVarId, int64_t index, const QELQualityFlagSet& target, char dflt) const;
};
