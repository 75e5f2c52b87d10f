/*
 * Imports SeaDataNet tab-separated text files on top of the spreadsheet reader. analyzeImportFile
 * scans to the first usable data line, gathering the semantic header, the references and the
 * file's CDI, and then builds the import variables, which the semantic header renames and types.
 * After prepareReadyRead, readStation takes stations from the base class, drops near repeats and
 * adds meta values found through the station's CDI, which are cached per CDI in cdiValues. The CDI
 * rows come from CSV files that preprocessImportFile puts into the shared content, so
 * RSdnResources must be set up beforehand.
 */
#include "import/readers/RSdnTxtFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELCompositeLabel.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "import/readers/RSdnCsvContent.h"
#include "import/readers/RSdnImportSettings.h"
#include "import/readers/RSdnResources.h"
#include "util/Calendar.h"
#include "util/Formatting.h"
#include "util/RDateTime.h"
#include "util/RMessageList.h"

#include <QFileInfo>

#include <cmath>

namespace {

// Must equal the length of RSdnResources::stdMetaVarLabels, with which the leading columns are
// compared one by one.
constexpr int standardColumns = 9;
// Eight fields reach index 7, the EDMO_code column, so fields 3, 6 and 7 can be read without a
// further test.
constexpr int minDataFields = 8;
// A one-sample station this close to the last one handed on repeats it (about 10.5 minutes).
constexpr double repeatYears = 2e-5;
// Both position limits are in degrees: 0.003 of latitude is about 330 m, 0.004 of longitude about
// 445 m at the equator and less towards the poles.
constexpr double repeatLatitude = 0.003;
constexpr double repeatLongitude = 0.004;
// Small files are taken as they are.
constexpr qint64 repeatMinBytes = 5000;

const QString quote = QStringLiteral("\"");

bool startsWithQv(const QString& label)
{
    return label.startsWith(QLatin1String("QV"), Qt::CaseInsensitive);
}

// Only the success of the conversion matters; the parts are dropped. The byte array is a named
// local so that its data outlives the call.
bool isIsoDateTime(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    int year, month, day, hour, minute;
    double seconds;
    return convertDate(bytes.constData(), CnvIsoDate, nullptr, year, month, day, hour, minute, seconds);
}

// The decimal year of the station; missing when a part is missing or no calendar value.
double stationTime(const RCoreMetaData& core)
{
    // Written as a negated "less than" so that NaN fails as well. The limit also keeps the
    // conversions to int below within range.
    for (double part : {core.year, core.month, core.day, core.hour, core.minute, core.second})
        if (!(std::fabs(part) < 1e7))
            return QEL::missDOUBLE;
    return decimalYear(int(core.year), int(core.month), int(core.day), int(core.hour), int(core.minute), core.second);
}

} // namespace

RSdnTxtFileReader::RSdnTxtFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath,
                                     double positionTolerance, double timeTolerance)
    : RSpreadSheetFileReader(importer, userFilePath, importFilePath, positionTolerance, timeTolerance)
{
}

// Claims a file by its extension alone, in upper or lower case, and returns true for it even when
// there is no shared content to add it to. Rows are looked up while stations are read, so the CSV
// files have to come through here before that.
bool RSdnTxtFileReader::preprocessImportFile()
{
    const QString path = importPath.isEmpty() ? userPath : importPath;
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return false;
    if (RSdnResources::csvContent)
        RSdnResources::csvContent->append(path, RSdnResources::csvMetaVarLabels);
    return true;
}

QString RSdnTxtFileReader::lineText() const
{
    return QStringLiteral("(line=%1)").arg(textFile->currentLineNumber());
}

// Reads no further than the first complete data line and closes the file before the variables are
// made. The checks after the loop each add their own message, so several problems are reported in
// one go. The messages must not be null.
bool RSdnTxtFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    if (!textFile->open()) {
        messages->appendErrorMsg(msgNOPEN);
        return false;
    }
    columnSeparator = QLatin1Char('\t');
    // Switched off again after the loop. There is no return in between, and a new one would have
    // to reset it too.
    textFile->setEnclosingQuoteStripping(true);
    headerLine = unitsLine = firstDataLine = -1;
    labels.clear();
    semanticHeader.clear();
    references.clear();
    localCdiId.clear();
    edmoCode.clear();

    bool headerFound = false;
    bool columnsOk = true;
    bool dateValid = false;
    bool fullDataLine = false;
    bool examineCurrent = false;
    for (;;) {
        QString line;
        // readFrom has already taken this line from the file, and it may be the column header. It
        // is tested before atEnd() because it may also be the last line.
        if (examineCurrent) {
            line = textFile->currentLine();
            examineCurrent = false;
        } else if (textFile->atEnd()) {
            break;
        } else {
            line = textFile->readLine();
        }
        if (line.startsWith(QLatin1String("//"))) {
            if (line.contains(QLatin1String("//SDN_parameter_mapping"))) {
                const int before = textFile->currentLineNumber();
                if (semanticHeader.readFrom(*textFile, messages))
                    headerFound = true;
                else
                    messages->appendErrorMsg(msgNSEMANHE.arg(textFile->currentLineNumber()));
                // The line that ended the header is the next to look at, unless nothing was read.
                examineCurrent = textFile->currentLineNumber() > before;
            } else if (line.contains(QLatin1String("sdn_reference"), Qt::CaseInsensitive)) {
                // A reference line that cannot be read is passed over without a message.
                RSdnReferenceEntry entry;
                if (entry.extract(line))
                    references << entry;
            }
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        QString copy = line;
        const QStringList fields = splitString(copy, columnSeparator, quote);
        // The first line that is neither blank nor a comment is taken as column header. With fewer
        // than eight fields it leaves headerLine at -1, so the next such line is tried instead and
        // its check replaces the result of this one.
        if (headerLine < 0) {
            labels = fields;
            if (labels.size() >= minDataFields)
                headerLine = unitsLine = textFile->currentLineNumber();
            // Needs the semantic header already read, so the mapping block has to stand above the
            // column header in the file. It also rewrites data labels, which is why the names and
            // units are set only afterwards.
            columnsOk = verifyColumnLabels(messages);
            setColumnNameAndUnitLabels();
            continue;
        }
        // Each line that is long enough overwrites these values, so the date check after the loop
        // speaks of the last one seen.
        if (fields.size() >= minDataFields) {
            localCdiId = fields.at(6);
            edmoCode = fields.at(7);
            dateValid = isIsoDateTime(fields.at(3));
            fullDataLine = true;
        }
        // With 12 labels, a line of 10 fields gives its CDI and date but draws a warning, and the
        // search goes on. Only a line with all columns, and with both codes known, ends it.
        if (fields.size() < labels.size()) {
            messages->appendWarningMsg(
                msgTFCOLS.arg(fields.size()).arg(labels.size()).arg(textFile->currentLineNumber()));
        } else if (!localCdiId.isEmpty() && !edmoCode.isEmpty()) {
            firstDataLine = textFile->currentLineNumber();
            break;
        }
    }

    bool result = columnsOk;
    if (!headerFound) {
        messages->appendErrorMsg(msgNSEMANH.arg(textFile->currentLineNumber()));
        result = false;
    }
    const int line = textFile->currentLineNumber();
    if (!dateValid || !fullDataLine) {
        messages->appendErrorMsg(msgNIDATE.arg(line));
        result = false;
    }
    if (headerLine < 0) {
        messages->appendErrorMsg(msgNHEADL.arg(line));
        result = false;
    }
    if (firstDataLine < 0) {
        messages->appendErrorMsg(msgNDATA.arg(line));
        result = false;
    }
    textFile->close();
    textFile->setEnclosingQuoteStripping(false);
    if (!result)
        return false;

    // Points into the shared settings, so it is good only while the resources exist.
    const QMap<QString, QString>* qualifiers = &RSdnResources::settings().autoQualifiers();
    if (!createImportVarsFromImportFile(messages, qualifiers))
        return false;
    // Can be null even after success, since createImportVarsFromImportFile drops data columns
    // without codes, the primary one included.
    if (!primaryImportVar) {
        messages->appendErrorMsg(msgNOPRIMV);
        return false;
    }
    return RSdnResources::validatePrimaryVariable(primaryImportVar, messages);
}

// Checks the standard columns by position and the data columns by name. On the way it replaces
// each data label found in the semantic header by the entry's own spelling, on which the later
// lookup by subject relies.
bool RSdnTxtFileReader::verifyColumnLabels(RMessageList* messages)
{
    const QString where = lineText();
    // Nine standard columns and at least one data column are needed, so ten labels are the least
    // that pass.
    if (labels.size() <= standardColumns) {
        messages->appendErrorMsg(msgTFCOLSHL.arg(where));
        return false;
    }
    const QStringList& expected = RSdnResources::stdMetaVarLabels;
    // Spellings older files use for the position and bottom-depth columns.
    const char* const variants[standardColumns]
        = {nullptr, nullptr, nullptr,        nullptr, "Longitude [degree_east]", "Latitude [degree_north]",
           nullptr, nullptr, "Bot.Depth [m]"};
    for (int i = 0; i < standardColumns; ++i) {
        const QString& label = labels.at(i);
        const QString e = expected.value(i);
        // The date column passes with any label that begins with "yyyy", in either case, since the
        // rest of the format varies.
        if (label == e || (i == 3 && label.startsWith(QLatin1String("yyyy"), Qt::CaseInsensitive)))
            continue;
        const QString text = msgBADLBLHL.arg(where, e, label);
        // Near matches only warn: another case, an older spelling, or one label being the start of
        // the other, as "Longitude" is of "Longitude [degrees_east]".
        if (label.compare(e, Qt::CaseInsensitive) == 0
            || (variants[i] && label.compare(QLatin1String(variants[i]), Qt::CaseInsensitive) == 0)
            || e.startsWith(label, Qt::CaseInsensitive) || label.startsWith(e, Qt::CaseInsensitive)) {
            messages->appendWarningMsg(text);
            continue;
        }
        messages->appendErrorMsg(text);
        return false;
    }
    for (int k = standardColumns; k < labels.size(); ++k) {
        // A copy, not a reference: labels[k] is rewritten below while the messages still quote the
        // label as the file has it.
        const QString label = labels.at(k);
        if (startsWithQv(label))
            continue;
        const QELCompositeLabel composite(label);
        const QString name = composite.nameLabel();
        const int entry = semanticHeader.indexOf(name, Qt::CaseInsensitive);
        if (entry >= 0) {
            labels[k] = QELCompositeLabel(semanticHeader.at(entry).subject(), composite.unitLabel()).label();
        } else {
            // Fatal only for the first data column. A later one is reported and the check goes on;
            // its variable is removed afterwards if it has no codes.
            messages->appendErrorMsg(msgHLNSEMANHE.arg(where, name));
            if (k == standardColumns)
                return false;
        }
        // value() gives an empty string past the end, so a last data column without a flag column
        // is warned about as well. Flag columns never make the check fail.
        const QString next = labels.value(k + 1);
        if (!startsWithQv(next))
            messages->appendWarningMsg(msgNQFLAGHL.arg(where, label));
        else if (next.compare(QLatin1String("QV:SEADATANET"), Qt::CaseInsensitive) != 0)
            messages->appendWarningMsg(msgBADQLBLHL.arg(where, label));
    }
    return true;
}

// Lets the base class make a variable per column, then works in a fixed order: add the extended
// meta variables, rename and type by the semantic header, remove data variables without codes, and
// only then build the collection info from what is left.
bool RSdnTxtFileReader::createImportVarsFromImportFile(RMessageList* messages,
                                                       const QMap<QString, QString>* autoQualifiers)
{
    bool result = RSpreadSheetFileReader::createImportVarsFromImportFile(messages, autoQualifiers);
    if (result)
        RSdnResources::createExtendedImportMetaVariables(importVars);
    const QString where = QStringLiteral("(line=%1)").arg(headerLine);
    if (importVars.isEmpty()) {
        messages->appendErrorMsg(msgNMATCHV);
        return false;
    }
    sampleQFSetID = stationQFSetID = RSdnResources::sdnQfSetID;
    const RSdnImportSettings& settings = RSdnResources::settings();
    for (int i = 0; i < semanticHeader.count(); ++i) {
        const RSdnSemanticHeaderEntry& entry = semanticHeader.at(i);
        // Found by subject, which verifyColumnLabels has put into the labels. An entry without a
        // column is reported but does not change the result.
        RImportVariable* v = findImportVarByName(entry.subject());
        if (!v) {
            messages->appendErrorMsg(msgNSEMANHEHL.arg(entry.subject(), where));
            continue;
        }
        v->setName(settings.label(entry.object(), v->nameLabel()));
        v->setUnits(settings.label(entry.units(), v->unitLabel()));
        // Has to precede the type choice below, which reads the first code.
        v->setCodesInCommentLabel(semanticHeader.codesStringFor(i));
        // Days since 4713 BC: a float keeps them to a quarter of a day only.
        if (!v->isMetaVar() && v->codeListFromCommentLabel().value(0) == QLatin1String("SDN:P01::CJDY1101")) {
            v->setValueType(QELVariable::DOUBLE);
            // Six decimals of a day resolve about 0.09 seconds.
            v->setDecimalCount(6);
        } else if (!v->isMetaVar() && v->valueType() == QELVariable::FLOAT && isRelativeTimeUnits(v->unitLabel())) {
            // Relative times can also grow too large for a float's precision. Only float variables
            // are widened; the decimals stay as they were.
            v->setValueType(QELVariable::DOUBLE);
        }
    }
    // A data column without a header entry carries nothing the collection could be typed by.
    for (int i = importVars.size() - 1; i >= 0; --i) {
        // The loop counts down so that removeAt does not shift the indices still to be visited.
        RImportVariable* v = importVars.at(i);
        if (v->isMetaVar() || !v->codesFromCommentLabel().isEmpty())
            continue;
        // Cleared before the delete, so that no dangling pointer is left and analyzeImportFile can
        // report the missing primary variable.
        if (v == primaryImportVar)
            primaryImportVar = nullptr;
        importVars.removeAt(i);
        delete v;
    }
    if (primaryImportVar) {
        const QStringList properties = RSdnResources::collectionProperties(primaryImportVar);
        // value() yields an empty string when the settings hold fewer than three properties.
        dataField = QELCollection::dataFieldID(properties.value(1));
        dataType = QELCollection::dataTypeID(properties.value(2));
    }
    // Any info made earlier would still describe the variables before they were renamed, retyped
    // or removed. The new one is then adjusted in place.
    deleteCollectionInfo();
    if (QELCollectionInfo* info = collectionInfoFromImportFile()) {
        // Reaches five variables past the mandatory ones, but not beyond those there are; later
        // ones keep their flag scheme.
        const int n = std::min(info->metaVarCount(), RMetaVarInfoSet::mandatoryMetaVarCount(QELCF6) + 5);
        for (int i = 0; i < n; ++i) {
            QELVariable* v = info->metaVar(i);
            v->setQFSet(QELQualityFlagSet::SEADATANET);
            // Station names become ids into a string pool, held in four bytes each.
            if (v->type() == QELVariable::METASTATION)
                v->setValueType(QELVariable::INDEXED_TEXT, 4);
        }
    }
    return result;
}

// Reads the number before "_QEL.txt": "00012345_QEL.txt" gives 12345. Any other ending, or a front
// part that is not an unsigned number, gives missUINT32.
uint32_t RSdnTxtFileReader::globalCdiIdFromFileName() const
{
    const QString name = importFileName();
    const int at = name.indexOf(QLatin1String("_QEL.txt"));
    if (at < 0)
        return QEL::missUINT32;
    bool ok = false;
    const uint32_t id = name.left(at).toUInt(&ok);
    return ok ? id : QEL::missUINT32;
}

// Lists the P01 codes of only those data variables for which this station has data, in variable
// order, as in "SDN:P01::PRESPR01 | SDN:P01::DEPHPR01". Variables without a connector are left
// out.
QString RSdnTxtFileReader::p01CodeStringFromImpStat(const RImportStation* station) const
{
    QStringList codes;
    const int n = int(station->varDataContainers().size());
    for (int i = 0; i < n; ++i) {
        if (!station->hasDataFor(i))
            continue;
        const RVarConnector* connector = dataVarConnector(i);
        const RImportVariable* v = connector ? connector->importVariable() : nullptr;
        if (!v)
            continue;
        for (const QString& code : v->codeListFromCommentLabel())
            if (code.contains(QLatin1String("P01")))
                codes << code;
    }
    return codes.join(QStringLiteral(" | "));
}

// Both results fall back to the file's own values from analyzeImportFile when the station has
// none. The identifier tries the core data in between, so a station that names its own CDI is
// never given the file's.
void RSdnTxtFileReader::stationCdi(const RImportStation* station, QString& id, QString& edmo) const
{
    // The meta values hold the cells as written, the core data the identifier without its version.
    const QELCollectionInfo* info = station->collectionInfo();
    const int edmoIndex = info ? info->metaVarIndexOf(QELVariable::METAEDMOCODE) : -1;
    const int idIndex = info ? info->metaVarIndexOf(QELVariable::METALOCALCDIID) : -1;
    edmo = edmoIndex >= 0 ? station->metaValue(edmoIndex).trimmed() : QString();
    if (edmo.isEmpty())
        edmo = edmoCode;
    id = idIndex >= 0 ? station->metaValue(idIndex).trimmed() : QString();
    if (id.isEmpty())
        id = station->coreMetaData().localCdiId;
    if (id.isEmpty())
        id = localCdiId;
}

// Keeps the entries whose scope covers this station's CDI, in file order, and joins them into one
// text.
QString RSdnTxtFileReader::stationReferences(const RImportStation* station) const
{
    QString id;
    QString edmo;
    stationCdi(station, id, edmo);
    QList<RSdnReferenceEntry> own;
    for (const RSdnReferenceEntry& entry : qAsConst(references))
        if (entry.isInScopeOf(id, edmo))
            own.append(entry);
    return RSdnReferenceEntry::concatenatedRefs(own);
}

// Collects the row, texts and string ids for one CDI. With a target collection the texts go into
// its string pool here; without one only the texts are kept. An id left at largeUINT32 means that
// the variable got no text.
RSdnTxtFileReader::CdiValues RSdnTxtFileReader::cdiValuesFor(RMessageList* messages, const RImportStation* station,
                                                             const QString& id, const QString& edmo) const
{
    const QELCollectionInfo* info = station->collectionInfo();
    RCollection* target = collection();
    CdiValues values;
    const int metaCount = target ? target->metaVarCount() : (info ? info->metaVarCount() : 0);
    values.stringIds.assign(size_t(std::max(0, metaCount)), QEL::largeUINT32);
    const RSdnCsvContent* content = RSdnResources::csvContent;
    values.row = content ? content->metadataFor(id, edmo) : QStringList();
    // The record id of the file's name names the file's own CDI.
    if (values.row.isEmpty() && content && !content->isEmpty() && id == localCdiId && edmo == edmoCode)
        values.row = content->metadataFor(globalCdiIdFromFileName());
    // Warns only when CSV metadata was loaded at all; an import without any would otherwise warn
    // for each CDI.
    if (values.row.isEmpty() && content && !content->isEmpty() && messages)
        messages->appendWarningMsg(msgNMDF.arg(edmo, id));
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        const int m = it.key();
        const QELVariable* v = info ? info->metaVar(m) : nullptr;
        // Meta variables 0 to 10 are left as the base class set them. extractExtendedMetaValues
        // has the same limit, and the two must agree.
        if (m < 11 || !v || size_t(m) >= values.stringIds.size())
            continue;
        const RImportVariable* iv = it.value()->importVariable();
        // The column of the CDI row, or negative for a variable that has none. An empty row fails
        // the range test for every column.
        const int k = iv ? iv->origin3() : -1;
        const bool inRowK = k >= 0 && k < values.row.size();
        QString text;
        bool found = true;
        switch (v->type()) {
        case QELVariable::METAREFERENCE:
            text = stationReferences(station);
            break;
        case QELVariable::METALOCALCDIID:
            text = inRowK ? values.row.at(k) : id;
            break;
        case QELVariable::METASDNINSTRUMENTINFO:
            text = semanticHeader.instrumentInfoString();
            break;
        case QELVariable::METASDNP01CODES:
            text = p01CodeStringFromImpStat(station);
            break;
        default:
            // Other variables take part only if they hold indexed text and have a cell in the row.
            // The remaining value types are set from the row in extractExtendedMetaValues.
            found = v->valueType() == QELVariable::INDEXED_TEXT && inRowK;
            if (found)
                text = values.row.at(k);
            break;
        }
        if (!found)
            continue;
        values.texts.insert(m, text);
        if (target)
            values.stringIds[size_t(m)] = target->insertStringPoolString(text);
    }
    return values;
}

// Call it after the base class has filled the station, since the CDI is read from its meta and
// core data. Returns whether a CSV row was found; the other values are set either way.
bool RSdnTxtFileReader::extractExtendedMetaValues(RMessageList* messages, RImportStation* station)
{
    const QELCollectionInfo* info = station->collectionInfo();
    RCollection* target = collection();
    // Once per CDI of the file: its row, references and identifier, pooled once, and the warning
    // once.
    QString id;
    QString edmo;
    stationCdi(station, id, edmo);
    const QString key = RSdnCsvContent::keyFor(id, edmo);
    auto known = cdiValues.find(key);
    if (known == cdiValues.end())
        known = cdiValues.insert(key, cdiValuesFor(messages, station, id, edmo));
    const CdiValues& values = known.value();
    cdiMetadata = values.row;
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        const int m = it.key();
        const QELVariable* v = info ? info->metaVar(m) : nullptr;
        if (m < 11 || !v)
            continue;
        const RImportVariable* iv = it.value()->importVariable();
        const char flag = RSdnResources::extendedMetaFlag(iv, v);
        const int k = iv ? iv->origin3() : -1;
        if (v->valueType() == QELVariable::INDEXED_TEXT) {
            const uint32_t sid = size_t(m) < values.stringIds.size() ? values.stringIds[size_t(m)] : QEL::largeUINT32;
            // Neither mark is a usable string id, so such a variable is left unset when there is a
            // target.
            if (sid != QEL::largeUINT32 && sid != QEL::missUINT32)
                station->setMetaStringID(m, sid, flag);
            else if (!target && values.texts.contains(m))
                // Without a target there is no string pool: the text itself is the value.
                station->setMetaValue(m, values.texts.value(m), flag, nullptr);
        } else if (k >= 0 && k < values.row.size()) {
            // Variables that are not indexed text take the cell directly, each time a station is
            // read, with no string pool involved.
            station->setMetaValue(m, values.row.at(k), flag, nullptr);
        }
    }
    return !values.row.isEmpty();
}

// Starts a new pass: with the last position and time set to missing, the first station cannot
// count as a repeat of one from an earlier pass.
bool RSdnTxtFileReader::prepareReadyRead()
{
    lastLongitude = lastLatitude = lastTime = QEL::missDOUBLE;
    readCount = skippedCount = deliveredCount = 0;
    return RSpreadSheetFileReader::prepareReadyRead();
}

// Reads on into the same station object until one is no repeat or the base class has no more, then
// returns its count. Extended values are added only to a station that is handed on.
int RSdnTxtFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    const bool dropRepeats = importFileByteSize() > repeatMinBytes;
    int n = RSpreadSheetFileReader::readStation(station, messages);
    double time = QEL::missDOUBLE;
    while (n > 0) {
        ++readCount;
        const RCoreMetaData& core = station->coreMetaData();
        time = stationTime(core);
        // Compared with the last station handed on, not the last one read. With equal times and
        // longitudes, latitudes 10.000, 10.002 and 10.004 deliver the first, skip the second and
        // deliver the third, which is 0.004 from the first. The test on lastTime is needed because
        // two missing times would differ by 0.
        const bool repeat = dropRepeats && n == 1 && lastTime != QEL::missDOUBLE && std::fabs(time - lastTime) < repeatYears
            && std::fabs(core.latitude - lastLatitude) < repeatLatitude
            && std::fabs(core.longitude - lastLongitude) < repeatLongitude;
        if (!repeat)
            break;
        ++skippedCount;
        n = RSpreadSheetFileReader::readStation(station, messages);
    }
    if (n > 0) {
        extractExtendedMetaValues(messages, station);
        // Updated only here, so skipped stations do not move the reference point. A station with
        // several samples moves it too.
        lastLongitude = station->coreMetaData().longitude;
        lastLatitude = station->coreMetaData().latitude;
        lastTime = time;
        ++deliveredCount;
    }
    return n;
}

void RSdnTxtFileReader::performPostReadActions(RMessageList* messages)
{
    RSpreadSheetFileReader::performPostReadActions(messages);
    // The summary appears only if something was skipped. Read is the sum of the other two, for
    // example 10 read, 3 skipped and 7 written.
    if (skippedCount != 0)
        messages->appendMsg(QStringLiteral("IMPORT FILE SUMMARY:   Read=%1\tSkipped=%2\tWritten=%3")
                                .arg(readCount)
                                .arg(skippedCount)
                                .arg(deliveredCount),
                            RMessageList::Plain);
}

void RSdnTxtFileReader::prefixLastMessages(RMessageList* messages)
{
    const uint32_t recordId = globalCdiIdFromFileName();
    // When the analysis ended before it found both codes, the record id in the file's name leads
    // to them. The key has the EDMO code first, so "43:ABC" gives 43 and ABC, and both are kept
    // for later messages.
    if ((localCdiId.isEmpty() || edmoCode.isEmpty()) && recordId != QEL::missUINT32 && RSdnResources::csvContent) {
        const QStringList parts = RSdnResources::csvContent->keyFor(recordId).split(QLatin1Char(':'));
        if (parts.size() >= 2) {
            edmoCode = parts.at(0);
            localCdiId = parts.at(1);
        }
    }
    RSdnResources::prefixMessages(messages, edmoCode, localCdiId, fileNameDescriptor());
}

// Passes this reader along so that its import variables are renamed together with the source's.
void RSdnTxtFileReader::updateCollectionInfo(QELCollectionInfo* target, const QELCollectionInfo* source)
{
    RSdnResources::updateSdnCollectionInfo(target, source, this);
}
