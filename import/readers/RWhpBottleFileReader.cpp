/*
 * Splits a table of bottle samples into stations by reading one row ahead. analyzeImportFile finds
 * the label line, stores the positions of the metadata columns and notes the casts in a separate
 * pass over the file. readStation depends on those positions, so the analysis has to come first.
 * The shared state is pendingRow with its flag rowPending: readNextRow fills it, and the row that
 * ends one station stays there to become the first row of the next.
 */
#include "import/readers/RWhpBottleFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "import/readers/RWhpCtdFileReader.h"
#include "util/GeoHelpers.h"
#include "util/Formatting.h"
#include "util/RMessageList.h"

#include <QTextCodec>

#include <cmath>

RWhpBottleFileReader::RWhpBottleFileReader(RImporter* importer, const QString& userFilePath,
                                           const QString& importFilePath)
    : RWhpFileReader(importer, userFilePath, importFilePath)
{
    // Bottles of one cast are fired over hours and the ship drifts meanwhile.
    positionTolerance = 10.0;
    timeTolerance = 100.0;
}

bool RWhpBottleFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    labels.clear();
    units.clear();
    headerLineNumber = unitsLineNumber = firstDataLineNumber = 0;
    RTextFile file(importPath, QTextCodec::codecForName("UTF-8"));
    QString line;
    if (!openAtKeyLine(file, QStringLiteral("bottle"), msgNWHPB, QStringLiteral("EXPOCODE"), line, messages))
        return false;
    setLabelLines(file, line);
    // indexOf matches the whole label, case included, and gives -1 for a column the file lacks.
    // registerCasts tests the station and cast columns for that, extractMetaValues the position
    // and station columns.
    expoCodeColumn = labels.indexOf(QStringLiteral("EXPOCODE"));
    sectIdColumn = labels.indexOf(QStringLiteral("SECT_ID"));
    stnNbrColumn = labels.indexOf(QStringLiteral("STNNBR"));
    castNoColumn = labels.indexOf(QStringLiteral("CASTNO"));
    dateColumn = labels.indexOf(QStringLiteral("DATE"));
    timeColumn = labels.indexOf(QStringLiteral("TIME"));
    longitudeColumn = labels.indexOf(QStringLiteral("LONGITUDE"));
    latitudeColumn = labels.indexOf(QStringLiteral("LATITUDE"));
    depthColumn = labels.indexOf(QStringLiteral("DEPTH"));
    registerCasts();
    return createImportVarsFromImportFile(messages, nullptr);
}

void RWhpBottleFileReader::registerCasts()
{
    if (stnNbrColumn < 0 || castNoColumn < 0)
        return;
    RTextFile file(importPath, QTextCodec::codecForName("UTF-8"));
    if (!file.open())
        return;
    // Gives empty text for an absent column (-1), so that a file without SECT_ID, for example, can
    // still register its casts.
    const auto field = [](const QStringList& row, int column) {
        return column >= 0 && column < row.size() ? row[column].trimmed() : QString();
    };
    while (!file.atEnd()) {
        QString line = file.readLine();
        if (file.currentLineNumber() < firstDataLineNumber)
            continue;
        const QStringList row = splitString(line, separator, QStringLiteral("\""));
        // The rows that readStation reads.
        if (row.size() < labels.size() || row[0].trimmed().startsWith(QLatin1String("end_data"), Qt::CaseInsensitive))
            continue;
        // The path, cruise label, station and cast number are formed as in extractMetaValues,
        // which passes them to stationLabel; change both places together.
        registerCast(userPath, cruiseLabel(field(row, sectIdColumn), field(row, expoCodeColumn)),
                     field(row, stnNbrColumn), field(row, castNoColumn));
    }
}

bool RWhpBottleFileReader::createImportVarsFromImportFile(RMessageList*, const QMap<QString, QString>*)
{
    return createImportVars(18, QELQualityFlagSet::WOCEBOTTLE);
}

bool RWhpBottleFileReader::extractMetaValues(RCoreMetaData& core) const
{
    // Initialized before the first return, so that a row without a position does not keep the
    // values of the row before it.
    core.initialize();
    if (longitudeColumn < 0 || latitudeColumn < 0)
        return false;
    bool lonOk = false;
    bool latOk = false;
    double lon = pendingField(longitudeColumn).toDouble(&lonOk);
    const double lat = pendingField(latitudeColumn).toDouble(&latOk);
    if (!lonOk || !latOk || !std::isfinite(lon) || !std::isfinite(lat))
        return false;
    // A longitude of 300 becomes -60, and -120 becomes 240.
    adjustLongitudeCentered(&lon, 1);
    core.cruise = cruiseLabel(pendingField(sectIdColumn), pendingField(expoCodeColumn));
    if (stnNbrColumn >= 0)
        core.station = stationLabel(userPath, core.cruise, pendingField(stnNbrColumn), pendingField(castNoColumn));
    core.type = QStringLiteral("B");
    core.longitude = lon;
    core.latitude = lat;
    setWhpDateTime(core, pendingField(dateColumn), pendingField(timeColumn));
    if (importer)
        importer->autoCompleteCoreMetaData(&core);
    return true;
}

bool RWhpBottleFileReader::extractMetaValues(RImportStation* station, RCoreMetaData* core)
{
    if (!station && !core)
        return false;
    if (!core)
        core = &station->coreMetaData();
    if (station) {
        station->clearMetaData();
        setLinkMetaValues(station, pendingField(depthColumn), pendingField(sectIdColumn), pendingField(castNoColumn));
    }
    // The result is dropped: a row without a position still returns true here, and readStation
    // leaves the verdict to checkDateTimePosition.
    extractMetaValues(*core);
    return true;
}

bool RWhpBottleFileReader::pendingRowUsable(RMessageList* messages) const
{
    // Blank rows and end markers are sorted out before the size test, so they cause no warning.
    // The isEmpty test must stay first because pendingRow[0] needs an entry.
    if (pendingRow.isEmpty() || pendingRow.join(QString()).trimmed().isEmpty()
        || pendingRow[0].trimmed().startsWith(QLatin1String("end_data"), Qt::CaseInsensitive))
        return false;
    // A short row would take its values from the wrong columns.
    if (pendingRow.size() < labels.size()) {
        if (messages)
            messages->appendWarningMsg(
                msgTFCOLS.arg(pendingRow.size()).arg(labels.size()).arg(textFile->currentLineNumber()));
        return false;
    }
    return true;
}

bool RWhpBottleFileReader::readNextRow(RMessageList* messages)
{
    // Cleared first, so that it stays false when the file ends without another usable row;
    // readStation closes the file on that sign.
    rowPending = false;
    while (textFile && !textFile->atEnd()) {
        QString line = textFile->readLine();
        pendingRow = splitString(line, separator, QStringLiteral("\""));
        if (pendingRowUsable(messages)) {
            rowPending = true;
            return true;
        }
    }
    return false;
}

int RWhpBottleFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    if (!station || isAtEnd())
        return 0;
    station->clearData();
    if (rowCore.collectionInfo() != station->collectionInfo())
        rowCore.setCollectionInfo(station->collectionInfo());
    if (!pendingRowUsable(messages) && !readNextRow(messages)) {
        closeTextFile();
        return 0;
    }
    extractMetaValues(station, nullptr);
    RCoreMetaData& core = station->coreMetaData();
    const QString identifier = station->identifierString(-1, true);
    // A bad position does not end the call here: the station's rows must still be consumed, or the
    // next call would start in the middle of it.
    const bool positionOk = checkDateTimePosition(core, messages, textFile->currentLineNumber(), identifier);
    RCoreMetaDataAccumulator accumulator(core);
    int rows = 0;
    // With rows A1, A2 and B1, the first pass stores the values of A1 and fetches A2, the second
    // appends and stores A2 and fetches B1, which does not match and stays pending. The first row
    // is not appended because the accumulator was constructed from its core values.
    for (bool first = true;; first = false) {
        if (!first)
            accumulator.append(rowCore);
        if (extractDataValues(station))
            ++rows;
        if (!readNextRow(messages))
            break;
        extractMetaValues(nullptr, &rowCore);
        // The row's repairs are reported when it starts a station of its own.
        checkDateTimePosition(rowCore, nullptr, textFile->currentLineNumber(), identifier);
        // The comparison is with the station's core, which receives its averages only after the
        // loop, so the reference does not drift along with the rows.
        if (!compareMetaData(core, rowCore, positionTolerance, timeTolerance))
            break;
    }
    accumulator.applyAveragesTo(core);
    updateNonMissDataCounts(station);
    if (!rowPending)
        closeTextFile();
    // Zero can also mean a station with an unusable position or without values, while further
    // stations follow.
    return positionOk ? rows : 0;
}
