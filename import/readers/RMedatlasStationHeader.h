#pragma once

#include "import/RSdnSemanticHeader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class RMessageList;
class RTextFile;

// The header block of one Medatlas station: the lines beginning with "*" before its record lines,
// read in fixed columns (positions from 0; a line too short for a field gives what it has). It
// keeps the station's identity, date, time and position texts, its parameters and the SeaDataNet
// mapping, references and key/value entries it carries. A plain value: copies are deep.
class RMedatlasStationHeader
{
public:
    RMedatlasStationHeader();

    // Counts to -1, every text and list emptied.
    void clear();
    // Reads the header that begins at or after the file's current line; cruiseId is the file's
    // cruise identifier, which heads the station field. Afterwards the current line is the
    // station's first record line. False at the end of the file or when the header is cut short.
    // messages (may be null) gets the semantic-header warnings.
    bool readFrom(RTextFile& file, const QString& cruiseId, RMessageList* messages);
    // Repeated parameter names get "_1", "_2", ... in order; codes and units stay.
    void ensureUniqueVarNames();

    QString localCdiId;
    QString edmoCode;
    QString stationLabel;
    // "B" bottle or "C" CTD.
    QString stationType;
    // ddmmyyyy.
    QString dateText;
    // hhmm.
    QString timeText;
    // Value, a blank and the hemisphere letter.
    QString longitudeText;
    QString latitudeText;
    QString bottomDepthText;
    // A "SENSOR DEPTH" value followed by the time-series lines of H72 stations.
    QString sensorDepthText;
    QString durationText;
    // -1 when cleared.
    int recordCount = -1;
    int parameterCount = -1;
    QStringList parameterCodes;
    QStringList parameterNames;
    // Without enclosing parentheses.
    QStringList parameterUnits;
    // The number marking a missing value of each parameter in the record lines; -1e10 for none.
    std::vector<double> defaultValues;
    RSdnSemanticHeader semanticHeader;
    QList<RSdnReferenceEntry> references;
};
