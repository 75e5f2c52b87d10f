/*
 * Imports Medatlas text files in two passes. The analysis takes the cruise data from fixed columns
 * of the top lines, then walks through the station headers to build the import variables and to
 * tell time series from profiles. Reading starts with prepareReadyRead, which reopens the file and
 * skips to the first station; each readStation call then loads one station's header, records and
 * meta values. The passes share firstLine, the cruise texts and the comment lines, so the analysis
 * has to succeed first. The current line of textFile carries over between steps: a line read ahead
 * is picked up from there.
 */
#include "import/readers/RMedatlasFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "collops/RCollectionTemplates.h"
#include "import/RCoreMetaData.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "import/netcdf/RNcFileReader.h"
#include "import/readers/ImportComments.h"
#include "util/GeoHelpers.h"
#include "util/Calendar.h"
#include "util/RDateTime.h"
#include "util/RMessageList.h"
#include "util/TextFiles.h"

#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <cmath>

namespace {

constexpr double miss = QEL::missDOUBLE;
constexpr int profileTemplate = 10;
constexpr int timeSeriesTemplate = 11;

// Entry s belongs to MetaSlot(s). extractMetaValues casts the index to choose the text and
// targetMetaIndex uses the same index, so a change of order here must be matched in the enum, or
// texts land in the wrong meta variables.
const QELVariable::VarType metaTypes[RMedatlasFileReader::MetaSlotCount]
    = {QELVariable::METABOTDEPTH,         QELVariable::METALOCALCDIID,   QELVariable::METAEDMOCODE,
       QELVariable::METAREFERENCE,        QELVariable::METAORIGCRUISE,   QELVariable::METAPLATFORM,
       QELVariable::METAINSTITUTION,      QELVariable::METAINVESTIGATOR, QELVariable::METAPROJECT,
       QELVariable::METACOMMENTSLINK,     QELVariable::METASENSORDEPTH,  QELVariable::METADURATION,
       QELVariable::METASDNINSTRUMENTINFO};

int slotOf(QELVariable::VarType type)
{
    const auto* end = std::end(metaTypes);
    const auto* at = std::find(std::begin(metaTypes), end, type);
    return at == end ? -1 : int(at - std::begin(metaTypes));
}

bool isBlank(QChar c)
{
    return c.isSpace();
}

// The blank-separated tokens of a line as (start, length) pairs.
void tokenize(const QString& line, std::vector<std::pair<int, int>>& tokens)
{
    // The vector is reused from line to line. For "  12 3.5" it ends up as (2, 2) and (5, 3).
    tokens.clear();
    const QChar* data = line.constData();
    const int n = line.size();
    int i = 0;
    while (i < n) {
        while (i < n && isBlank(data[i]))
            ++i;
        const int start = i;
        while (i < n && !isBlank(data[i]))
            ++i;
        // Blanks at the end of a line leave i equal to start, and no empty token is added.
        if (i > start)
            tokens.emplace_back(start, i - start);
    }
}

// A finite number, else missing.
double tokenValue(const QString& line, const std::pair<int, int>& token)
{
    bool ok = false;
    const double v = QStringRef(&line, token.first, token.second).toDouble(&ok);
    return ok && std::isfinite(v) ? v : miss;
}

// Text that isn't a plain integer gives 0, so "1998.0" is 0 and not 1998.
int tokenInt(const QString& line, const std::pair<int, int>& token)
{
    bool ok = false;
    const int v = QStringRef(&line, token.first, token.second).toInt(&ok);
    return ok ? v : 0;
}

} // namespace

const QString RMedatlasFileReader::msgNMEDATLAS = QStringLiteral("File is not of Medatlas type.");

RMedatlasFileReader::RMedatlasFileReader(RImporter* importer, const QString& userFilePath,
                                         const QString& importFilePath)
    : RFileReader(importer, userFilePath, importFilePath), textFile(importPath, QTextCodec::codecForLocale())
{
    // -1 marks a slot that has no target meta variable.
    std::fill(std::begin(targetMetaIndex), std::end(targetMetaIndex), -1);
}

bool RMedatlasFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    if (!textFile.open()) {
        if (messages)
            messages->appendErrorMsg(msgNOPEN);
        return false;
    }
    if (!readCruiseHeader(messages)) {
        textFile.close();
        return false;
    }
    // The file is not rewound here, because createImportVarsFromImportFile opens it again and
    // skips to firstLine itself.
    return createImportVarsFromImportFile(messages, nullptr);
}

bool RMedatlasFileReader::readCruiseHeader(RMessageList* messages)
{
    // Until the header has been read, -1 keeps createImportVarsFromImportFile and prepareReadyRead
    // from running on an unknown position.
    firstLine = -1;
    commentLines.clear();
    textFile.rewind();
    const QString line1 = textFile.readLine();
    if (!line1.startsWith(QLatin1Char('*'))) {
        if (messages)
            messages->appendErrorMsg(msgNMEDATLAS);
        return false;
    }
    // Offsets count from 0, so this takes characters 2 to 14, just after the asterisk. The result
    // is also handed to readFrom for each station header.
    cruise = line1.mid(1, 13).simplified();
    cruiseNameText = line1.mid(15, 32).simplified();
    // Gives "name (code)", with the name taken from offset 53 and the code from offset 48. The
    // institution is put together in the same way.
    platformText = QStringLiteral("%1 (%2)").arg(line1.mid(53, 25).simplified(), line1.mid(48, 4).simplified());
    // Nothing on the second line is used, but it must be consumed for the next read to return the
    // third.
    textFile.readLine();
    const QString line3 = textFile.readLine();
    institutionText = QStringLiteral("%1 (%2)").arg(line3.mid(3, 75).simplified(), line3.mid(0, 2).simplified());
    const QString line4 = textFile.readLine();
    investigatorText = line4.mid(0, 40).simplified();
    projectText = line4.mid(49, 28).simplified();

    bool inComments = false;
    while (!textFile.atEnd()) {
        const QString line = textFile.readLine();
        const bool header = line.startsWith(QLatin1Char('*'));
        // Tested before the COMMENT check, so the line with that word is not stored itself;
        // collection begins with the line after it. The next line starting with an asterisk is the
        // first station's header and ends the loop.
        if (inComments && !header)
            commentLines.append(line);
        if (line.contains(QLatin1String("COMMENT")))
            inComments = true;
        if (header)
            break;
    }
    // Later passes return to this place by reading firstLine lines after opening the file. A file
    // that ends here has no stations and is rejected.
    firstLine = textFile.currentLineNumber();
    return !textFile.atEnd();
}

bool RMedatlasFileReader::createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>*)
{
    // Opened afresh, so that a second call finds the stations as the first did.
    if (firstLine == -1 || !textFile.open())
        return false;
    for (int k = 0; k < firstLine; ++k)
        textFile.readLine();
    // The connectors refer to import variables, so they are disconnected before the list is
    // cleared.
    disconnectTargetVars(metaConnections);
    disconnectTargetVars(dataConnections);
    clearImportVarList();
    deleteCollectionInfo();
    primaryImportVar = nullptr;
    sampleQFSetID = QELQualityFlagSet::GTSPP;
    stationQFSetID = QELQualityFlagSet::QEL;

    QELVarPtrList collected;
    RMedatlasStationHeader first;
    bool isFirst = true;
    // Goes on until readFrom finds no further station. Stations may differ in their parameters,
    // and the import variables are the union of them.
    for (RMedatlasStationHeader h; h.readFrom(textFile, cruise, messages);) {
        if (isFirst)
            first = h;
        isFirst = false;
        for (int i = 0; i < h.parameterCount; ++i) {
            // The codes are completed from the semantic header before the comparison below, so two
            // parameters with equal name and unit but different codes remain separate variables.
            QString codes = h.parameterCodes[i];
            const int entry = h.semanticHeader.indexOf(codes, Qt::CaseInsensitive);
            if (entry >= 0)
                codes += h.semanticHeader.codesStringFor(entry);
            auto* v = new QELVariable(h.parameterNames[i], h.parameterUnits[i], 2, QELQualityFlagSet::GTSPP,
                                      QELVariable::BASIC, QELVariable::FLOAT);
            v->setCodesInCommentLabel(codes);
            const bool known = std::any_of(collected.cbegin(), collected.cend(), [v](const QELVariable* c) {
                return c->nameLabel().compare(v->nameLabel(), Qt::CaseInsensitive) == 0
                    && c->unitLabel().compare(v->unitLabel(), Qt::CaseInsensitive) == 0
                    && c->codesFromCommentLabel().compare(v->codesFromCommentLabel(), Qt::CaseInsensitive) == 0;
            });
            // A variable that is already known belongs to no list and has to be deleted here.
            if (known)
                delete v;
            else
                collected.append(v);
        }
    }
    textFile.close();
    dataField = QELCollection::Ocean;
    // The first station decides for the whole file. TIME isn't required: without it, readStation
    // sets the samples to the start of their day.
    const bool timeSeries = first.parameterCodes.contains(QLatin1String("YEAR"))
        && first.parameterCodes.contains(QLatin1String("MNTH")) && first.parameterCodes.contains(QLatin1String("DAYX"));
    dataType = timeSeries ? QELCollection::TimeSeries : QELCollection::Profiles;
    // Decimal years in a float are an hour apart: the time takes 8 bytes.
    if (timeSeries)
        collected.prepend(new QELVariable(QStringLiteral("Time"), QStringLiteral("years since 0000-01-01 00:00"),
                                          QStringLiteral("Calculated using Year, Month, Day and Time"), 4,
                                          QELQualityFlagSet::GTSPP, QELVariable::BASIC, QELVariable::DOUBLE));

    QELVarPtrList metaVars
        = RCollectionTemplates::metaVariablesFor(timeSeries ? timeSeriesTemplate : profileTemplate, nullptr);
    for (const QELVariable* v : qAsConst(metaVars))
        importVars.append(new RImportVariable(*v));
    metaVars.clear();
    for (const QELVariable* v : qAsConst(collected)) {
        auto* imported = new RImportVariable(*v);
        importVars.append(imported);
        // The first collected variable becomes the primary one: the calculated Time for a time
        // series, otherwise the first parameter found.
        if (!primaryImportVar)
            primaryImportVar = imported;
    }
    collected.clear();
    // False when no station header supplied a parameter.
    return primaryImportVar != nullptr;
}

// Notes where the target keeps each slot's type before the base class makes the connections.
// prepareReadyRead builds these indices anew from the connections actually in place.
bool RMedatlasFileReader::autoConnectTargetMetaVars(const QELCollectionInfo* target)
{
    for (int s = 0; s < MetaSlotCount; ++s)
        targetMetaIndex[s] = target ? target->metaVarIndexOf(metaTypes[s]) : -1;
    return RFileReader::autoConnectTargetMetaVars(target);
}

bool RMedatlasFileReader::isAtEnd() const
{
    // Counts as at the end until prepareReadyRead has succeeded, so an early readStation call
    // returns 0 without touching the file.
    return !readPrepared || textFile.atEnd();
}

void RMedatlasFileReader::performPostReadActions(RMessageList*)
{
    textFile.close();
}

int RMedatlasFileReader::permilleRead() const
{
    return textFile.permilleRead();
}

QString RMedatlasFileReader::commentsDirPath() const
{
    const RCollection* target = collection();
    // Without a target collection the path is empty; newCommentsFilePath then returns no path and
    // no comments file is written.
    return target ? target->commentsDir() : QString();
}

bool RMedatlasFileReader::prepareReadyRead()
{
    // A repeated call must not write a second comments file or move the text file back to the
    // first station.
    if (readPrepared)
        return true;
    std::fill(std::begin(targetMetaIndex), std::end(targetMetaIndex), -1);
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        const RImportVariable* v = it.value() ? it.value()->importVariable() : nullptr;
        // Connections that supply a constant have no import variable and get no slot, as do those
        // with a key below 12.
        if (it.key() < 12 || !v)
            continue;
        const int slot = slotOf(v->type());
        if (slot >= 0)
            targetMetaIndex[slot] = it.key();
    }
    commentsFileName.clear();
    if (!commentLines.isEmpty()) {
        const QString path = newCommentsFilePath(commentsDirPath(), importPath);
        // The name is kept only after the lines were written, so the comments link stays empty if
        // there is no file to point to.
        if (!path.isEmpty() && appendRecords(path, commentLines, false))
            commentsFileName = QFileInfo(path).fileName();
    }
    if (firstLine < 1 || !textFile.open())
        return false;
    // Leaves the file where readCruiseHeader stopped, ready for the first header.readFrom.
    for (int k = 0; k < firstLine; ++k)
        textFile.readLine();
    readPrepared = true;
    return true;
}

// Loads the next station and returns its number of samples, or 0 if there is no further header or
// the block has no records. The record lines are collected first because the containers must be
// sized before values are written by row.
int RMedatlasFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    if (isAtEnd() || !station)
        return 0;
    if (!header.readFrom(textFile, cruise, messages)) {
        textFile.close();
        return 0;
    }
    station->clearData();

    // The record lines first: a block cut short by the end of the file or by the next station's
    // header keeps the lines it has, and that header stays for the next call.
    records.clear();
    if (header.recordCount > 0) {
        // readFrom has already read the first record, so it is taken from the current line. If the
        // header announces 3 records and an asterisk follows the second, the block ends with 2 and
        // that header line remains current.
        records.push_back(textFile.currentLine());
        while (int(records.size()) < header.recordCount && !textFile.atEnd()) {
            const QString line = textFile.readLine();
            if (line.startsWith(QLatin1Char('*')))
                break;
            records.push_back(line);
        }
        // The line closing the block.
        if (!textFile.currentLine().startsWith(QLatin1Char('*')) && !textFile.atEnd())
            textFile.readLine();
    }
    const int n = int(records.size());
    if (n == 0)
        return 0;
    station->setSampleCount(n);

    const QStringList& codes = header.parameterCodes;
    const int year = codes.indexOf(QLatin1String("YEAR"));
    const int month = codes.indexOf(QLatin1String("MNTH"));
    const int day = codes.indexOf(QLatin1String("DAYX"));
    const int time = codes.indexOf(QLatin1String("TIME"));
    const bool hasTime = dataType == QELCollection::TimeSeries && year >= 0 && month >= 0 && day >= 0;

    const QELCollectionInfo* info = station->collectionInfo();
    const int count = header.parameterCount;
    // Leads from a column of this station to its entry in connections; -1 means that nothing is
    // connected to the column.
    targets.assign(size_t(count), -1);
    std::vector<RNcConnection> connections;
    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        RNcConnection c(*this, it, station, QELQualityFlagSet::GTSPP);
        // The rows below are written by index up to n, so a container of another size must not get
        // in.
        if (!c.container || int(c.container->values.size()) != n)
            continue;
        if (c.importVar) {
            // Columns are matched by name for each station, since the same parameter may stand in
            // another column, or be absent, in the next one.
            const int at = header.parameterNames.indexOf(c.importVar->nameLabel());
            if (at >= 0) {
                targets[size_t(at)] = int(connections.size());
                connections.push_back(c);
            }
        } else {
            // A connection without an import variable gives all samples the same constant and
            // flag, so it's finished here and takes no part in the row loop.
            std::fill(c.container->values.begin(), c.container->values.end(), c.defaultValue);
            c.container->flags.fill(c.defaultFlag);
            c.container->updateNonMissDataCount();
        }
    }
    const int primary = info ? info->primaryVarID() : -1;
    // In a time series the primary variable receives the calculated time. The pointer is null
    // unless info exists, so the use of info for timeSet below needs no further test.
    RVarDataContainer* timeContainer = hasTime && primary >= 0 && station->contains(primary)
            && int(station->varDataContainerAt(primary).values.size()) == n
        ? &station->varDataContainerAt(primary)
        : nullptr;
    const QELQualityFlagSet gtspp(QELQualityFlagSet::GTSPP);
    const QELQualityFlagSet timeSet = timeContainer ? info->dataVar(primary)->qfSet() : gtspp;
    const char timeDefault = timeSet.defaultQfVal(false);

    std::vector<std::pair<int, int>> tokens;
    for (int r = 0; r < n; ++r) {
        const QString& line = records[size_t(r)];
        tokenize(line, tokens);
        const int tokenCount = int(tokens.size());
        // A token after the last parameter is the flag string, with one character per column. With
        // 3 parameters, "10.0 5.2 35.1 111" has 4 tokens and "111" holds the flags.
        const bool hasFlags = tokenCount > count;
        const QStringRef flagText
            = hasFlags ? QStringRef(&line, tokens[size_t(count)].first, tokens[size_t(count)].second) : QStringRef();
        // 0 where the flag string is too short.
        auto flagAt = [&flagText](int i) -> char {
            // Also covers index -1, which is what the time column has when the file gives no TIME.
            if (i < 0 || i >= flagText.size())
                return 0;
            const ushort code = flagText.at(i).unicode();
            // Flags are stored in a single char, so a character beyond 255 is replaced by '0'.
            return code > 255 ? '0' : char(code);
        };
        if (timeContainer) {
            auto intAt = [&](int i) { return i < tokenCount ? tokenInt(line, tokens[size_t(i)]) : 0; };
            int hour = 0;
            int minute = 0;
            double seconds = 0;
            // Without a readable TIME the hour, minute and seconds stay 0.
            if (time >= 0 && time < tokenCount) {
                const double packed = tokenValue(line, tokens[size_t(time)]);
                if (packed != miss)
                    convertTime(packed, CnvTimeHhmmss, nullptr, hour, minute, seconds);
            }
            // The time takes the highest flag character of its four parts: '1', '1', '1' and '3'
            // give '3'. A part without a flag counts as 0 and never wins over a real one; if all
            // are 0, the default flag is used.
            const char flag = std::max({flagAt(year), flagAt(month), flagAt(day), flagAt(time)});
            timeContainer->values[size_t(r)]
                = decimalYear(intAt(year), intAt(month), intAt(day), hour, minute, seconds);
            timeContainer->flags[r] = flag ? gtspp.mapTo(flag, timeSet) : timeDefault;
        }
        for (int i = 0; i < count; ++i) {
            const int t = targets[size_t(i)];
            if (t < 0)
                continue;
            RNcConnection& c = connections[size_t(t)];
            double value = i < tokenCount ? tokenValue(line, tokens[size_t(i)]) : miss;
            // The header's default value is given in the units of the file, so it's compared
            // before factor and offset are applied. Afterwards it would no longer match and would
            // pass for a measurement.
            if (value == header.defaultValues[size_t(i)])
                value = miss;
            const char flag = flagAt(i);
            // The missing marker isn't scaled, so it remains recognisable. With factor 10 and
            // offset 0, a token 5.2 is stored as 52.
            c.container->values[size_t(r)] = value == miss ? miss : value * c.factor + c.offset;
            c.container->flags[r] = flag ? gtspp.mapTo(flag, c.qfSet) : c.defaultFlag;
        }
    }
    // Done once all rows are in, because the containers were written directly.
    for (RNcConnection& c : connections)
        c.container->updateNonMissDataCount();
    if (timeContainer)
        timeContainer->updateNonMissDataCount();
    extractMetaValues(station);
    return n;
}

// Combines two lifetimes: the cruise texts and the comments file name stay the same for the whole
// file, while the header values change with each station. It must therefore run after readFrom has
// loaded the station concerned.
QString RMedatlasFileReader::metaText(MetaSlot slot) const
{
    switch (slot) {
    case BotDepth:
        return header.bottomDepthText;
    case LocalCdiId:
        return header.localCdiId;
    case EdmoCode:
        return header.edmoCode;
    case Reference:
        return RSdnReferenceEntry::concatenatedRefs(header.references);
    case OrigCruise:
        return cruiseNameText;
    case Platform:
        return platformText;
    case Institution:
        return institutionText;
    case Investigator:
        return investigatorText;
    case Project:
        return projectText;
    case CommentsLink:
        return commentsFileName;
    case SensorDepth:
        return header.sensorDepthText;
    case Duration:
        return header.durationText;
    case InstrumentInfo:
        return header.semanticHeader.instrumentInfoString();
    default:
        return QString();
    }
}

bool RMedatlasFileReader::setMetaValue(int index, const QString& text, const QELCollectionInfo* info,
                                       RImportStation* station)
{
    const QELVariable* v = info && index >= 0 ? info->metaVar(index) : nullptr;
    // False tells that the target has no such meta variable or that there is no station; nothing
    // is stored then.
    if (!v || !station)
        return false;
    station->setMetaValue(index, text, v->defaultQfVal(), nullptr);
    return true;
}

bool RMedatlasFileReader::extractMetaValues(RImportStation* station)
{
    // Clears what an earlier station may have left, since slots without a target are not written
    // below.
    station->clearMetaData();
    const QELCollectionInfo* info = station->collectionInfo();
    for (int s = 0; s < MetaSlotCount; ++s)
        if (targetMetaIndex[s] >= 0)
            setMetaValue(targetMetaIndex[s], metaText(MetaSlot(s)), info, station);
    return extractMetaValues(station->coreMetaData());
}

bool RMedatlasFileReader::extractMetaValues(RCoreMetaData& core)
{
    core.initialize();
    int year = QEL::missINT32;
    int month = QEL::missINT32;
    int day = QEL::missINT32;
    int hour = QEL::missINT32;
    int minute = QEL::missINT32;
    double seconds = miss;
    // The byte arrays for date and time are named variables so that the pointers from constData()
    // remain valid during the calls.
    const QByteArray date = header.dateText.toLatin1();
    convertDate(date.constData(), CnvDateDdmmyyyy, nullptr, year, month, day, hour, minute, seconds);
    // Drops any time of day left by the date conversion, so that the header's time text alone
    // decides it.
    hour = QEL::missINT32;
    minute = QEL::missINT32;
    seconds = miss;
    const QByteArray time = header.timeText.toLatin1();
    // The text carries hours and minutes, so the seconds are 0 once it has been converted.
    if (convertTime(time.constData(), CnvTimeHhmm, nullptr, hour, minute, seconds))
        seconds = 0;
    core.localCdiId = header.localCdiId;
    core.cruise = cruise;
    core.station = header.stationLabel;
    core.type = header.stationType;
    setCoreDateTime(core, year, month, day, hour, minute, seconds);
    core.longitude = extractedLatLon(header.longitudeText);
    core.latitude = extractedLatLon(header.latitudeText);
    // Comes last so that the importer sees all the core values when it fills in the rest. The
    // reader also works without an importer.
    if (importer)
        importer->autoCompleteCoreMetaData(&core);
    return true;
}
