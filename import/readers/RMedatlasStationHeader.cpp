/*
 * Turns the "*" lines in front of a Medatlas station's records into texts, counts and parameter
 * lists. readFrom clears the object, then takes three fixed-column lines, one line per parameter
 * and finally free key/value lines, with each step leaving the file positioned for the next. The
 * parameter lists run in parallel, so one index addresses code, name, units and missing-value
 * marker. Repeated parameter names are numbered before the key/value lines are read.
 */
#include "import/readers/RMedatlasStationHeader.h"

#include "util/QEL.h"
#include "util/Formatting.h"
#include "util/RTextFile.h"

#include <cmath>

namespace {

// The value after the first "=" of the line, at most length characters of it when length >= 0.
QString valueAfterEquals(const QString& line, int length = -1)
{
    // The length is cut before blanks are removed, so blanks right after the "=" count towards it.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1, length).simplified();
}

bool hasKey(const QString& line, const char* key)
{
    return line.contains(QLatin1String(key)) && line.contains(QLatin1Char('='));
}

// An unreadable or blank count gives 0, so the loops that depend on it simply do not run.
int countIn(const QString& field)
{
    bool ok = false;
    const int n = field.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

RMedatlasStationHeader::RMedatlasStationHeader()
{
    clear();
}

void RMedatlasStationHeader::clear()
{
    recordCount = -1;
    parameterCount = -1;
    semanticHeader.clear();
    references.clear();
    parameterCodes.clear();
    parameterNames.clear();
    parameterUnits.clear();
    defaultValues.clear();
    for (QString* text : {&localCdiId, &edmoCode, &stationLabel, &stationType, &dateText, &timeText, &longitudeText,
                          &latitudeText, &bottomDepthText, &sensorDepthText, &durationText})
        text->clear();
}

bool RMedatlasStationHeader::readFrom(RTextFile& file, const QString& cruiseId, RMessageList* messages)
{
    clear();
    QString line = file.currentLine();
    while (!file.atEnd() && !line.startsWith(QLatin1Char('*')))
        line = file.readLine();
    if (file.atEnd())
        return false;

    // The 18 characters hold the cruise identifier and then the station number.
    stationLabel = line.mid(1, 18).mid(cruiseId.size()).simplified();
    const QString typeCode = line.mid(30, 3);
    // This is only the first guess from the type code. A record count above 250 read from the
    // third line turns any station into "C", while exactly 250 leaves the guess as it is.
    stationType = typeCode == QLatin1String("H10") || typeCode == QLatin1String("H13") ? QStringLiteral("C")
                                                                                       : QStringLiteral("B");
    const bool timeSeriesLines = typeCode == QLatin1String("H72");

    line = file.readLine();
    dateText = line.mid(6, 8);
    timeText = line.mid(20, 4);
    // The hemisphere letter stands in the column before the number, so the two are swapped here:
    // "E" followed by "012.50" becomes "012.50 E".
    longitudeText = QStringLiteral("%1 %2").arg(line.mid(44, 9), line.mid(43, 1));
    latitudeText = QStringLiteral("%1 %2").arg(line.mid(30, 8), line.mid(29, 1));
    bottomDepthText = line.mid(60, 6).simplified();

    line = file.readLine();
    parameterCount = countIn(line.mid(15, 2));
    recordCount = countIn(line.mid(31, 5));
    if (recordCount > 250)
        stationType = QStringLiteral("C");

    for (int i = 0; i < parameterCount && !file.atEnd(); ++i) {
        line = file.readLine();
        parameterCodes.append(line.mid(1, 4).simplified());
        bool ok = false;
        const double marker = line.mid(72).trimmed().toDouble(&ok);
        // A marker that is absent, unreadable or not finite becomes the program's own missing
        // value, so defaultValues gets an entry for every parameter.
        defaultValues.push_back(ok && std::isfinite(marker) ? marker : QEL::missDOUBLE);
        QString units = line.mid(36, 30).simplified();
        stripEnclosingChars(units, QLatin1Char('('), QLatin1Char(')'));
        parameterUnits.append(units.simplified());
        parameterNames.append(line.mid(6, 30).simplified());
    }
    // A header cut short by the end of the file keeps its lists equally long.
    parameterCount = parameterCodes.size();
    ensureUniqueVarNames();

    // On entry the current line is the last one already used, so the loop reads on before it tests
    // anything. It ends with the first line that lacks the "*" as the current line.
    while (!file.atEnd() && file.currentLine().startsWith(QLatin1Char('*'))) {
        line = file.readLine();
        if (line.contains(QLatin1String("SDN_parameter_mapping"))) {
            semanticHeader.readFrom(file, messages);
            // The semantic header has moved the file on, so the line is fetched again. The tests
            // below then see the line where it stopped.
            line = file.currentLine();
        }
        if (hasKey(line, "EDMO_CODE")) {
            edmoCode = valueAfterEquals(line);
        } else if (hasKey(line, "LOCAL_CDI_ID")) {
            localCdiId = valueAfterEquals(line);
        } else if (hasKey(line, "SENSOR DEPTH")) {
            sensorDepthText = valueAfterEquals(line, 5);
        } else if (hasKey(line, "DURATION")) {
            durationText = valueAfterEquals(line, 5);
        } else if (line.contains(QLatin1String("sdn_reference"), Qt::CaseInsensitive)) {
            RSdnReferenceEntry entry;
            if (entry.extract(line))
                references.append(entry);
        } else if (timeSeriesLines && line.contains(QLatin1String("* T"))) {
            // Appended rather than assigned, so several such lines collect in one text, each led
            // by a blank.
            sensorDepthText += QStringLiteral(" %1").arg(line.mid(1).simplified());
        }
    }
    return !file.atEnd() && parameterCount != -1 && recordCount != -1;
}

// TEMP, PSAL, TEMP becomes TEMP_1, PSAL, TEMP_2. The order of the list does not change, so the
// indices shared with codes, units and markers stay valid.
void RMedatlasStationHeader::ensureUniqueVarNames()
{
    const int n = parameterNames.size();
    for (int i = 0; i < n; ++i) {
        const QString name = parameterNames[i];
        if (parameterNames.count(name) < 2)
            continue;
        int counter = 1;
        // Each renamed entry no longer equals name, so the search from the start finds the next
        // one and finally ends. This needs name to be a copy, as the entry it came from is
        // overwritten.
        for (int at = parameterNames.indexOf(name); at >= 0; at = parameterNames.indexOf(name))
            parameterNames[at] = QStringLiteral("%1_%2").arg(name).arg(counter++);
    }
}
