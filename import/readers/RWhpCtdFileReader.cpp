/*
 * Reads a file that holds a single station, with its metadata in a block of header lines and its
 * samples in the rows below. analyzeImportFile collects the header into a hash and registers the
 * cast, and it must run before the metadata can be extracted. readStation then fills the station
 * from that hash, checks date, time and position, and walks through the data rows until the file
 * ends. Date and time conversion is a free function that the bottle reader uses as well.
 */
#include "import/readers/RWhpCtdFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "import/RCoreMetaData.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "util/Formatting.h"
#include "util/RDateTime.h"
#include "util/RMessageList.h"

#include <QTextCodec>

#include <cmath>

// Date and time are converted independently, so an unreadable date does not discard a good time.
// For example, "19940612" and "0935" give 1994, 6, 12 and 9, 35.
void setWhpDateTime(RCoreMetaData& core, const QString& date, const QString& time)
{
    constexpr double missInt = QEL::missINT32;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double seconds = 0;
    const QByteArray d = date.trimmed().toLatin1();
    if (!date.isEmpty()
        && convertDate(d.constData(), CnvDateYyyymmdd, nullptr, year, month, day, hour, minute, seconds)) {
        core.year = year;
        core.month = month;
        core.day = day;
    } else {
        core.year = core.month = core.day = missInt;
    }
    const QByteArray t = time.trimmed().toLatin1();
    if (!time.isEmpty() && convertTime(t.constData(), CnvTimeHhmm, nullptr, hour, minute, seconds)) {
        core.hour = hour;
        core.minute = minute;
        // The hhmm form carries no seconds, so a readable time counts as the full minute; without
        // one, second gets the missing double, not the missing integer.
        core.second = 0;
    } else {
        core.hour = core.minute = missInt;
        core.second = QEL::missDOUBLE;
    }
}

RWhpCtdFileReader::RWhpCtdFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath)
    : RWhpFileReader(importer, userFilePath, importFilePath)
{
}

bool RWhpCtdFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    const auto fail = [messages](const QString& text) {
        if (messages)
            messages->appendErrorMsg(text);
        return false;
    };
    // Emptied first, so that a repeated analysis does not mix in keys from an earlier one.
    header.clear();
    labels.clear();
    units.clear();
    headerLineNumber = unitsLineNumber = firstDataLineNumber = 0;
    RTextFile file(importPath, QTextCodec::codecForName("UTF-8"));
    QString line;
    if (!openAtKeyLine(file, QStringLiteral("ctd"), msgNWHPC, QStringLiteral("NUMBER_HEADERS"), line, messages))
        return false;
    // The count includes the NUMBER_HEADERS line itself, which is already read, so the loop starts
    // at 1: a count of 10 reads nine more lines.
    const int count = line.section(QLatin1Char('='), 1, 1).trimmed().toInt();
    for (int i = 1; i < count && !file.atEnd(); ++i) {
        // A line without "=" uses up one of the counted lines but stores nothing. For a repeated
        // key the last value stays.
        const QStringList parts = file.readLine().split(QLatin1Char('='));
        if (parts.size() >= 2)
            header.insert(parts[0].trimmed(), parts[1].trimmed());
    }
    // The label line has to follow the header block, so a file that ends here cannot be imported.
    if (file.atEnd())
        return fail(msgUEOF);
    // Uses the same path, cruise label, station and cast as the stationLabel call in
    // extractMetaValues; keep the two alike.
    if (header.contains(QStringLiteral("STNNBR")))
        registerCast(userPath,
                     cruiseLabel(header.value(QStringLiteral("SECT_ID")), header.value(QStringLiteral("EXPOCODE"))),
                     header.value(QStringLiteral("STNNBR")), header.value(QStringLiteral("CASTNO")));
    setLabelLines(file, file.readLine());
    return createImportVarsFromImportFile(messages, nullptr);
}

bool RWhpCtdFileReader::createImportVarsFromImportFile(RMessageList*, const QMap<QString, QString>*)
{
    return createImportVars(19, QELQualityFlagSet::WOCECTD);
}

bool RWhpCtdFileReader::extractMetaValues(RCoreMetaData& core) const
{
    core.initialize();
    bool lonOk = false;
    bool latOk = false;
    // An absent key gives an empty text, which fails the conversion like any other non-number.
    // Both coordinates are tested before either is stored, so core does not end up with half a
    // position.
    const double lon = header.value(QStringLiteral("LONGITUDE")).toDouble(&lonOk);
    const double lat = header.value(QStringLiteral("LATITUDE")).toDouble(&latOk);
    if (!lonOk || !latOk || !std::isfinite(lon) || !std::isfinite(lat))
        return false;
    core.longitude = lon;
    core.latitude = lat;
    core.cruise = cruiseLabel(header.value(QStringLiteral("SECT_ID")), header.value(QStringLiteral("EXPOCODE")));
    if (header.contains(QStringLiteral("STNNBR")))
        core.station = stationLabel(userPath, core.cruise, header.value(QStringLiteral("STNNBR")),
                                    header.value(QStringLiteral("CASTNO")));
    core.type = QStringLiteral("C");
    // With neither key in the header, the date and time fields are left as initialize set them.
    if (header.contains(QStringLiteral("DATE")) || header.contains(QStringLiteral("TIME")))
        setWhpDateTime(core, header.value(QStringLiteral("DATE")), header.value(QStringLiteral("TIME")));
    if (importer)
        importer->autoCompleteCoreMetaData(&core);
    return true;
}

bool RWhpCtdFileReader::extractMetaValues(RImportStation* station)
{
    station->clearMetaData();
    setLinkMetaValues(station, header.value(QStringLiteral("DEPTH")), header.value(QStringLiteral("SECT_ID")),
                      header.value(QStringLiteral("CASTNO")));
    // The result is not used: without a position the core values stay missing, and readStation
    // decides by checkDateTimePosition.
    extractMetaValues(station->coreMetaData());
    return true;
}

int RWhpCtdFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    if (!station || isAtEnd())
        return 0;
    station->clearData();
    extractMetaValues(station);
    // The file has no other station to go on with, so a failed check closes it without reading the
    // samples.
    if (!checkDateTimePosition(station->coreMetaData(), messages, textFile->currentLineNumber(),
                               fileNameDescriptor())) {
        closeTextFile();
        return 0;
    }
    int count = 0;
    // The first row must already be pending on entry. The loop does not change rowPending; it ends
    // through the atEnd test after the last row has been handled.
    while (rowPending) {
        const int lineNumber = textFile->currentLineNumber();
        // Blank lines and one-word end markers give fewer than two fields and are passed over
        // without a warning.
        if (pendingRow.size() >= 2) {
            // A short row would take its values from the wrong columns.
            if (pendingRow.size() < labels.size()) {
                if (messages)
                    messages->appendWarningMsg(msgTFCOLS.arg(pendingRow.size()).arg(labels.size()).arg(lineNumber));
            } else if (extractDataValues(station)) {
                ++count;
            }
        }
        if (textFile->atEnd())
            break;
        QString line = textFile->readLine();
        pendingRow = splitString(line, separator, QStringLiteral("\""));
    }
    updateNonMissDataCounts(station);
    closeTextFile();
    return count;
}
