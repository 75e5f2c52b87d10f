#pragma once

#include "import/readers/RWhpFileReader.h"

#include <QHash>

class RCoreMetaData;

// WHP exchange CTD files: one station per file, whose metadata stand in "KEY = value" header
// lines after NUMBER_HEADERS, followed by the column labels, the units and the CTD samples.
class RWhpCtdFileReader : public RWhpFileReader
{
public:
    RWhpCtdFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);

    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* propertyLabels) override;
    // The file's one station; the number of rows that gave a value.
    int readStation(RImportStation* station, RMessageList* messages) override;

    // Meta values of the connections and the core values, from the header.
    bool extractMetaValues(RImportStation* station);
    // False (values missing) without a numeric position; the longitude is kept as written.
    bool extractMetaValues(RCoreMetaData& core) const;

    const QHash<QString, QString>& headerValues() const { return header; }

private:
    QHash<QString, QString> header;
};

// The WHP exchange date (yyyymmdd) and time (hhmm) fields into the core record; unreadable
// parts stay at the missing integer.
void setWhpDateTime(RCoreMetaData& core, const QString& date, const QString& time);
