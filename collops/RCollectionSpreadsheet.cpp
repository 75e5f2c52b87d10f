/*
 * Writes stations of an open collection as UTF-8 text with a chosen separator, either sample by
 * sample with values, errors, flags and infos, or as one metadata line per station. Both exports
 * gather their bytes in a SheetWriter over a save file: comment header, column labels, then
 * station lines, with replaceFile flushing and committing at the end. The sample export first
 * settles in a SheetColumn list which fields a variable gets; the label line and the data lines
 * both walk that list, so their fields stay aligned. A user abort cancels the save file instead.
 */
#include "collops/RCollection.h"

#include "collection/DataValues.h"
#include "collection/PStation.h"
#include "collection/QELCompositeLabel.h"
#include "collection/QELQualityFlagSet.h"
#include "collops/RStation.h"
#include "util/Calendar.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/RDateTime.h"
#include "util/RProgress.h"
#include "util/RSaveFile.h"
#include "util/System.h"
#include "util/WriteFailures.h"
#include "util/host/RMainWindowServices.h"

#include <QBitArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using V = QELVariable;

// Progress advances at stations 0, 20, 40 and so on, and an export of 10 stations or fewer shows
// none. With 100 stations the level is pushed with 100 / 20 = 5 steps and incremented at 0, 20,
// 40, 60 and 80.
constexpr int dataProgressStride = 20;
constexpr int dataProgressMinimum = 10;
// The metadata export aims at about 50 progress steps and reports from 1001 stations on: 2000
// stations give a stride of 2000 / 50 = 40.
constexpr int metaProgressParts = 50;
constexpr int metaProgressMinimum = 1000;
// 512 KiB. The size is tested at line ends, so the buffer may pass it by the rest of a line;
// SheetWriter reserves twice as much to take that overshoot without growing.
constexpr size_t flushSize = size_t(1) << 19;

// The lines of one file, gathered in one buffer that is written out in large pieces; nothing is
// allocated once the buffer has grown to its working size.
class SheetWriter
{
public:
    explicit SheetWriter(QIODevice& device) : device(device) { bytes.reserve(2 * flushSize); }

    void put(char c) { bytes.push_back(c); }
    void put(const char* text, size_t n) { bytes.insert(bytes.end(), text, text + n); }
    void put(const QByteArray& text) { put(text.constData(), size_t(text.size())); }
    // A text as UTF-8, the separator character, carriage returns and line feeds as blanks.
    void putField(const QString& text, QChar separator)
    {
        const QChar* c = text.constData();
        const int n = text.size();
        for (int i = 0; i < n; ++i) {
            char16_t u = c[i].unicode();
            // A null separator, which callers pass for separators longer than one character and
            // for history lines, switches off the separator replacement. Line breaks are still
            // blanked, since a raw one would split the record.
            if (u == '\n' || u == '\r' || (u == separator.unicode() && !separator.isNull()))
                u = ' ';
            // The UTF-8 bytes are built in place, which spares a temporary byte array per field.
            // U+00E9, for example, takes the two-byte branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
            // 0xA9.
            if (u < 0x80) {
                bytes.push_back(char(u));
            } else if (u < 0x800) {
                bytes.push_back(char(0xC0 | (u >> 6)));
                bytes.push_back(char(0x80 | (u & 0x3F)));
            } else if (QChar::isHighSurrogate(u) && i + 1 < n && c[i + 1].isLowSurrogate()) {
                // The increment consumes the low surrogate as well, so the pair counts as one
                // character: D83D DE00 gives U+1F600 and the bytes F0 9F 98 80.
                const uint code = QChar::surrogateToUcs4(u, c[++i].unicode());
                bytes.push_back(char(0xF0 | (code >> 18)));
                bytes.push_back(char(0x80 | ((code >> 12) & 0x3F)));
                bytes.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                bytes.push_back(char(0x80 | (code & 0x3F)));
            } else {
                // A lone surrogate is no character: the replacement character stands in.
                if (QChar::isSurrogate(u))
                    u = 0xFFFD;
                bytes.push_back(char(0xE0 | (u >> 12)));
                bytes.push_back(char(0x80 | ((u >> 6) & 0x3F)));
                bytes.push_back(char(0x80 | (u & 0x3F)));
            }
        }
    }
    // Leaves the size check to a later endLine or flush, so header lines simply collect in the
    // buffer.
    void line(const QString& text)
    {
        put(text.toUtf8());
        put('\n');
    }
    // Ends a line; writes the buffer out when it is full enough.
    void endLine()
    {
        bytes.push_back('\n');
        if (bytes.size() >= flushSize)
            flush();
    }
    // The first refused write sets failed for good: later calls write nothing and return false,
    // but still empty the buffer so that it cannot pile up. An empty buffer counts as success
    // unless an earlier write failed.
    bool flush()
    {
        if (!failed && !bytes.empty() && !writeWhole(device, bytes.data(), qint64(bytes.size())))
            failed = true;
        bytes.clear();
        return !failed;
    }
    bool hasFailed() const { return failed; }

private:
    QIODevice& device;
    std::vector<char> bytes;
    bool failed = false;
};

// One data column with what is known of it before the first station and, per station, the
// arrays read for it.
struct SheetColumn
{
    // Real and Integer values arrive as doubles through the values array. Text columns leave
    // values null and valueCount 0; their texts are fetched from the station sample by sample.
    enum Kind { Real, Integer, Text };

    QELVariable* var = nullptr;
    Kind kind = Real;
    bool derived = false;
    bool timeConverted = false;
    int decimals = 0;
    bool errors = false;
    bool infos = false;
    // Derived variables carry their flags in the primary variable's scheme.
    std::array<char, 256> flagMap {};
    char missFlag = '0';

    // These pointers are set anew for each station that is read and refer to arrays held by the
    // station, so they must not be used after the next read. The counts may be smaller than the
    // sample count; samples beyond them are treated as missing.
    const double* values = nullptr;
    int valueCount = 0;
    const char* flags = nullptr;
    int flagCount = 0;
    const double* errorValues = nullptr;
    int errorCount = 0;
    bool stationInfos = false;
};

// The types listed here are printed without decimals; a numeric type outside the list is handled
// as Real.
bool isIntegerValueType(V::ValueType type)
{
    return type == V::BYTE || type == V::SHORT || type == V::INTEGER || type == V::UNSIGNED_SHORT
        || type == V::UNSIGNED_INTEGER || type == V::SIGNED_BYTE;
}

QString isoNow()
{
    // The clock of the main window has precedence when one is installed. The text carries no time
    // zone offset.
    RMainWindowServices* window = RMainWindowServices::installed();
    const QDateTime now = window ? window->currentDateTime() : QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// A value inside the double quotes of a variable description: the reader cannot read a quote
// there, and a line break would end the description.
QString attributeText(const QString& text)
{
    QString value = exportFieldText(text, QString());
    value.replace(QLatin1Char('"'), QLatin1Char('\''));
    return value;
}

void putHeader(SheetWriter& out, const RCollection& c, const char* version, const QString& software,
               const QString& missingValue)
{
    QELCollection::DataField field = QELCollection::GeneralField;
    QELCollection::DataType type = QELCollection::GeneralType;
    c.generalProperties(field, type);
    out.line(QStringLiteral("//<Encoding>UTF-8</Encoding>"));
    out.line(QStringLiteral("//<Version>%1</Version>").arg(QLatin1String(version)));
    out.line(QStringLiteral("//<Creator>%1@%2</Creator>").arg(userName(), hostName()));
    out.line(QStringLiteral("//<CreateTime>%1</CreateTime>").arg(isoNow()));
    out.line(QStringLiteral("//<Software>%1</Software>").arg(software));
    out.line(QStringLiteral("//<Source>%1</Source>").arg(c.filePath()));
    out.line(QStringLiteral("//<SourceLastModified>%1</SourceLastModified>")
                 .arg(c.lastModified().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))));
    out.line(QStringLiteral("//<DataField>%1</DataField>").arg(QEL::enumName(field)));
    out.line(QStringLiteral("//<DataType>%1</DataType>").arg(QEL::enumName(type)));
    if (!missingValue.isEmpty())
        out.line(QStringLiteral("//<MissingValueIndicators>%1</MissingValueIndicators>").arg(missingValue));
    out.line(QStringLiteral("//"));
}

QString fullLabel(const QELVariable* v)
{
    return QELCompositeLabel().compositeLabel(v, -1, false).label();
}

QString valueTypeText(const QELVariable* v)
{
    return DataValues::toValueTypeString(v->valueType(), v->valueByteSize());
}

// The converted time of the primary column; false when the value gives no date.
bool putConvertedTime(SheetWriter& out, double value, int form, ConversionType code, RDateTime* reference,
                      int decimals, char* buffer)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double seconds = 0;
    const auto missing = [](int part) { return part == QEL::missINT32; };
    // Nothing has been put when this returns false, so the caller can write the missing value text
    // into the field. A known date with an unknown time of day is enough to go on.
    if (!convertDate(value, code, reference, year, month, day, hour, minute, seconds) || missing(year)
        || missing(month) || missing(day))
        return false;
    // The time of day counts as a whole: if hour, minute or seconds is missing, the Julian date
    // and decimal year forms fall back to midnight, while the ISO form passes the missing parts
    // on.
    const bool timeKnown = !missing(hour) && !missing(minute) && seconds != QEL::missDOUBLE;
    if (form == TimeIso8601) {
        const double miss = QEL::missDOUBLE;
        out.put(dateTimeIsoString(year, month, day, missing(hour) ? miss : hour, missing(minute) ? miss : minute,
                                  seconds)
                    .toLatin1());
        return true;
    }
    if (form == TimeChronologicalJulianDate) {
        // Days from the midnight that starts Julian Day 0's civil day.
        const double days = julianDay(year, month, day) + (timeKnown ? decimalDay(hour, minute, seconds) : 0.0);
        const int n = formattedNumber(buffer, numberBufferSize, days, decimals, true);
        if (n > 0)
            out.put(buffer, size_t(n));
        // A negative length has left the field unwritten, and the false makes the caller put the
        // missing value text.
        return n >= 0;
    }
    const double years = timeKnown ? decimalYear(year, month, day, hour, minute, seconds)
                                   : decimalYear(year, month, day, 0, 0, 0.0);
    // Six significant digits leave two decimals for a four-digit year: 2015.5374 is written as
    // 2015.54. The decimals argument plays no part in this form.
    const int n = std::snprintf(buffer, numberBufferSize, "%.6g", years);
    if (n > 0 && n < numberBufferSize)
        out.put(buffer, size_t(n));
    return true;
}

// A fixed-length text simplified as QString::simplified does; false for bytes that are no plain
// ASCII, which go the long way.
bool putSimplifiedAscii(SheetWriter& out, const char* text, int size, char separator)
{
    // The text ends at the first zero byte, or at size when it fills its field completely and has
    // no terminator.
    const void* zero = std::memchr(text, 0, size_t(size));
    const int n = zero ? int(static_cast<const char*>(zero) - text) : size;
    // The whole text is checked before the first character is put. Returning false after partial
    // output would make the caller's fallback write the beginning twice.
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    bool pending = false;
    bool started = false;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            // A run of blanks is remembered only after a first visible character and put only
            // before the next one, which drops leading and trailing blanks and shortens inner runs
            // to one: "  a \t b " becomes "a b".
            pending = started;
            continue;
        }
        if (pending)
            out.put(' ');
        pending = false;
        started = true;
        // A separator inside the text would add a field, so it becomes a blank. The zero character
        // passed for a separator of several bytes matches nothing here, as the text ends before
        // its first zero byte.
        out.put(c == separator ? ' ' : c);
    }
    return true;
}

bool replaceFile(RSaveFile& file, SheetWriter& out, QString* failure)
{
    // The rest of the buffer has to reach the file before the commit. If flush reports a failed
    // write, from now or from earlier, commit is not called.
    if (out.flush() && file.commit())
        return true;
    if (failure)
        *failure = file.failureReason();
    return false;
}

// Removes the "<base>.misc/" directory of a written file; a link in its place goes, not what it
// points to.
void clearMiscDirectory(const QString& dir)
{
    QString path = dir;
    // With the slash left on, POSIX systems would look at the directory behind a link rather than
    // at the link itself.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo info(path);
    // The link test has to come first, because isDir is also true for a link to a directory, and
    // the recursive removal would then work on the target's contents.
    if (info.isSymLink() || info.isFile())
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

} // namespace

QString RCollection::exportVarLabel(QELVariable* var, int primaryVarId, bool convert, TimeType type,
                                    RDateTime* reference) const
{
    if (!var)
        return QString();
    // Under conversion the primary variable is named after the new time form, since its stored
    // label describes the old one. The description line and the column label both come from here
    // and therefore agree.
    if (convert && var->varID() == primaryVarId)
        return timeTypeName(type, reference);
    return fullLabel(var);
}

int RCollection::exportAsSpreadsheet(const QString& path, const char* separator, const QString& missingValue,
                                     LongitudeRange lonRange, QELSampleFilter* sampleFilter, bool isoDate,
                                     int timeForm, bool compact, bool metaQualityFlags, bool dataQualityFlags,
                                     bool errorValues, bool infoStrings, bool history,
                                     const QList<int>& extendedMetaVarIds, const QList<int>& dataVarIds,
                                     const int* stationIds, int count, const QString& software,
                                     const QString& historyText, QString* failure)
{
    if (!isOpen() || !separator)
        return 0;
    // Without ids the file still receives its header and column labels, but no stations, and the
    // result is 0.
    if (!stationIds)
        count = 0;
    RSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (failure)
            *failure = file.failureReason();
        return 0;
    }
    SheetWriter out(file);
    const QString sep = QString::fromUtf8(separator);
    const QByteArray sepBytes(separator);
    // Both characters stay null for a separator of several characters, and fields are then not
    // searched for it. A single non-ASCII separator sets sepChar but not sepAscii; that suffices,
    // since the texts compared with sepAscii are pure ASCII.
    const QChar sepChar = sep.size() == 1 ? sep.at(0) : QChar();
    const char sepAscii = sepBytes.size() == 1 ? sepBytes.at(0) : '\0';
    const QByteArray missBytes = exportFieldText(missingValue, sep).toUtf8();

    RProgress* progress = count > dataProgressMinimum ? progressReporter : nullptr;
    const int level = progress ? progress->pushLevel(RProgress::ExportingStationData, count / dataProgressStride, 1.0)
                               : 0;

    putHeader(out, *this, "QEL Spreadsheet V4.6.4", software, missingValue);

    // Variable descriptions.
    const int mandatoryCount = mandatoryMetaVarCount();
    for (int i = 0; i < metaVarCount(); ++i) {
        QELVariable* v = metaVar(i);
        // Variables with types from METADAY to METAPRIMVARMAX get no description line. Of the
        // others, those with an index below mandatoryCount are described regardless of the
        // selection; later ones need their index in extendedMetaVarIds.
        if (!v || (v->type() >= V::METADAY && v->type() <= V::METAPRIMVARMAX))
            continue;
        if (i >= mandatoryCount && !extendedMetaVarIds.contains(i))
            continue;
        out.line(QStringLiteral("//<MetaVariable>label=\"%1\" var_type=\"%2\" value_type=\"%3\" qf_schema=\"%4\" "
                                "significant_digits=\"%5\" comment=\"%6\"</MetaVariable>")
                     .arg(attributeText(fullLabel(v)), QEL::enumName(v->type()), valueTypeText(v),
                          QEL::enumName(v->qfSet().setID()), QString::number(v->decimalCount()),
                          attributeText(v->commentLabel())));
    }
    out.line(QStringLiteral("//"));

    QELVariable* primary = primaryVar();
    const int primaryId = primaryVarID();
    const TimeType primaryTime = timeType(primary);
    // The -1 for a primary variable that is no time fails the range check below and so turns
    // conversion off. Conversion is also off when the requested form is the stored one; the values
    // are then written as plain numbers.
    const int form = primaryTime == NotATime ? -1 : timeForm;
    const bool convertTime = form >= TimeIso8601 && form <= TimeYearsSince && form != primaryTime;
    // The label reference is fixed at the start of year 0 and serves the column label. The value
    // reference is set from the primary variable's name and unit and is used to convert the
    // numbers.
    RDateTime labelReference(0, 1, 1, 0, 0, 0.0);
    RDateTime valueReference;
    if (convertTime && primary)
        valueReference.setDateTime(primary->nameLabel(false), primary->unitLabel(false));
    const ConversionType timeCode = conversionTypeFromTimeType(primaryTime);

    std::vector<SheetColumn> columns;
    columns.reserve(size_t(dataVarIds.size()));
    // These arrays hold one bit per variable id. They settle the error and info fields for the
    // whole file, so a station without such values still gets the field, left empty.
    const QBitArray withErrors = varsWithErrorValues(stationIds, count);
    const QBitArray withInfos = varsWithInfoStrings(stationIds, count);
    for (int id : dataVarIds) {
        QELVariable* v = dataVar(id);
        if (!v)
            continue;
        SheetColumn c;
        c.var = v;
        c.kind = !v->isNumeric() ? SheetColumn::Text
                                  : (isIntegerValueType(v->valueType()) ? SheetColumn::Integer : SheetColumn::Real);
        c.derived = v->isDerived();
        c.timeConverted = convertTime && id == primaryId;
        // Values are formatted with three digits more than the description line declares: a
        // decimalCount of 2 gives 5 here.
        c.decimals = v->decimalCount() + 3;
        // testBit needs an index inside the array, hence the range checks on id. Derived variables
        // get neither an error nor an info field.
        c.errors = errorValues && !c.derived && id >= 0 && id < withErrors.size() && withErrors.testBit(id);
        c.infos = infoStrings && !c.derived && id >= 0 && id < withInfos.size() && withInfos.testBit(id);
        const QELQualityFlagSet scheme = shownQfSet(v);
        c.missFlag = scheme.missQfVal();
        // The translation is worked out once for the 256 possible flag bytes, so the sample loop
        // needs just a table lookup.
        if (c.derived)
            for (int f = 0; f < 256; ++f)
                c.flagMap[size_t(f)] = shownQfValue(v, char(f));
        columns.push_back(c);

        const QString label = exportVarLabel(v, primaryId, convertTime, TimeType(form), &labelReference);
        out.line(QStringLiteral("//<DataVariable>label=\"%1\" value_type=\"%2\" qf_schema=\"%3\" "
                                "significant_digits=\"%4\" is_primary_variable=\"%5\" comment=\"%6\"</DataVariable>")
                     .arg(attributeText(label), valueTypeText(v), QEL::enumName(scheme.setID()),
                          QString::number(v->decimalCount()), id == primaryId ? QStringLiteral("T") : QStringLiteral("F"),
                          attributeText(v->commentLabel())));
    }
    out.line(QStringLiteral("//"));

    RStation station(this, dfltStationCapacity);
    if (sampleFilter)
        station.setSampleFilter(*sampleFilter);

    // The column-header line.
    out.put(station.metaLabelsAsString(isoDate, metaQualityFlags, separator, &extendedMetaVarIds).toUtf8());
    // The order of value, error, flag and info per variable, then the sample flag, must match the
    // data loop below, including the conditions. A field added in one place alone would shift the
    // columns after it.
    for (const SheetColumn& c : columns) {
        out.put(sepBytes);
        out.put(exportVarLabel(c.var, primaryId, convertTime, TimeType(form), &labelReference).toUtf8());
        if (c.errors) {
            out.put(sepBytes);
            // The byte counts beside such literals are given by hand and have to change with the
            // text.
            out.put("STANDARD_DEV", 12);
        }
        if (dataQualityFlags) {
            out.put(sepBytes);
            out.put(QELCompositeLabel::qfCompositeLabel(shownQfSet(c.var)).toUtf8());
        }
        if (c.infos) {
            out.put(sepBytes);
            out.put("INFOS", 5);
        }
    }
    const QELQualityFlagSet sampleScheme = sampleQfSet();
    if (dataQualityFlags) {
        out.put(sepBytes);
        out.put(QStringLiteral("QV:%1:SAMPLE").arg(QEL::enumName(sampleScheme.setID())).toUtf8());
    }
    out.endLine();

    // Formatted once, before any station is read. Compact output puts this text in place of the
    // metadata after a station's first written line.
    const QByteArray emptyMeta
        = station.metaValuesAsString(lonRange, isoDate, QEL::UsSlashDate, metaQualityFlags, false, separator,
                                     &extendedMetaVarIds)
              .toUtf8();
    const char missingSampleFlag = sampleScheme.missQfVal();
    QHash<QString, int> linkedFiles;
    char number[numberBufferSize];
    bool aborted = false;

    for (int k = 0; k < count; ++k) {
        if (progress && k % dataProgressStride == 0 && progress->increment(false)) {
            aborted = true;
            break;
        }
        // An unreadable station is left out together with its history lines, and the export goes
        // on.
        if (station.readData(stationIds[k]) != QEL::NoErr)
            continue;
        // The references add up over the stations; the files themselves are copied after the
        // commit.
        station.localFileRefs(&linkedFiles, &extendedMetaVarIds, &dataVarIds);
        const QByteArray meta = station.metaValuesAsString(lonRange, isoDate, QEL::UsSlashDate, metaQualityFlags,
                                                           true, separator, &extendedMetaVarIds)
                                    .toUtf8();
        const int n = station.sampleCount();
        const char* sampleFlags = station.sampleQfData();
        PStation* p = station.implementation();

        // Every array is asked for before any is used: a later request may move the earlier ones.
        for (const SheetColumn& c : columns) {
            if (c.kind != SheetColumn::Text)
                station.data(c.var, true);
            if (c.errors)
                station.errorData(c.var);
            station.qfData(c.var);
        }
        for (SheetColumn& c : columns) {
            const int id = c.var->varID();
            c.values = c.kind != SheetColumn::Text ? station.data(c.var, true) : nullptr;
            // Region lengths are in bytes, so arrays of doubles are divided by 8, while flags take
            // one byte per sample: 80 bytes hold 10 values or 80 flags. The minimum keeps the
            // counts within the station's samples.
            c.valueCount = c.values ? std::min(n, p->filteredDataArea().regionLength(id) / 8) : 0;
            // Derived values are taken to be n long, whatever the region length says.
            if (c.values && c.derived)
                c.valueCount = n;
            c.flags = station.qfData(c.var);
            c.flagCount = c.flags ? std::min(n, p->qfDataArea().regionLength(id)) : 0;
            c.errorValues = c.errors ? station.errorData(c.var) : nullptr;
            c.errorCount = c.errorValues ? std::min(n, p->doubleErrorArea().regionLength(id) / 8) : 0;
            c.stationInfos = c.infos && station.containsDataInfos(c.var);
        }

        bool firstLine = true;
        // Without data columns a station yields one line of metadata alone, even if it has no
        // samples.
        const int lines = columns.empty() ? 1 : n;
        for (int i = 0; i < lines; ++i) {
            if (!columns.empty()) {
                // A sample is written when at least one numeric column has a value for it. Text
                // columns have a valueCount of 0 and so do not decide here.
                bool kept = false;
                for (const SheetColumn& c : columns)
                    if (i < c.valueCount && c.values[i] != QEL::missDOUBLE) {
                        kept = true;
                        break;
                    }
                if (!kept)
                    continue;
            }
            // firstLine stays true over dropped samples: if samples 0 and 1 are dropped, sample 2
            // carries the metadata in compact output.
            out.put(firstLine || !compact ? meta : emptyMeta);
            firstLine = false;
            for (const SheetColumn& c : columns) {
                out.put(sepBytes);
                if (c.kind == SheetColumn::Text) {
                    if (c.var->valueType() == V::TEXT) {
                        const char* text = station.textValue(c.var, i, nullptr, true);
                        if (text && !putSimplifiedAscii(out, text, c.var->valueByteSize(), sepAscii))
                            out.putField(station.stringValue(c.var, i, nullptr, -1, true), sepChar);
                    } else {
                        out.putField(station.stringValue(c.var, i, nullptr, -1, true), sepChar);
                    }
                } else {
                    const double x = i < c.valueCount ? c.values[i] : QEL::missDOUBLE;
                    bool written = false;
                    if (x != QEL::missDOUBLE) {
                        if (c.timeConverted) {
                            written = putConvertedTime(out, x, form, timeCode, &valueReference, c.decimals, number);
                        } else if (c.kind == SheetColumn::Integer) {
                            // Truncation cuts toward zero, 7.9 to 7 and -7.9 to -7.
                            const int len = std::snprintf(number, sizeof number, "%lld",
                                                          static_cast<long long>(std::trunc(x)));
                            out.put(number, size_t(len));
                            written = true;
                        } else {
                            // A negative length means that the buffer variant gave no usable text;
                            // the QString variant then formats the value at the cost of an
                            // allocation.
                            const int len = formattedNumber(number, numberBufferSize, x, c.decimals, true);
                            if (len >= 0)
                                out.put(number, size_t(len));
                            else
                                out.put(formattedNumber(x, c.decimals, true).toLatin1());
                            written = true;
                        }
                    }
                    // Covers a missing value, a sample beyond valueCount and a time that could not
                    // be converted. A missing error value, by contrast, leaves its field empty.
                    if (!written)
                        out.put(missBytes);
                }
                if (c.errors) {
                    out.put(sepBytes);
                    const double e = i < c.errorCount ? c.errorValues[i] : QEL::missDOUBLE;
                    if (e != QEL::missDOUBLE) {
                        const int len = formattedNumber(number, numberBufferSize, e, c.decimals, false);
                        if (len >= 0)
                            out.put(number, size_t(len));
                        else
                            out.put(formattedNumber(e, c.decimals, false).toLatin1());
                    }
                }
                if (dataQualityFlags) {
                    out.put(sepBytes);
                    // This default stands for samples beyond flagCount. The cast to unsigned char
                    // below is needed for the table index, because a plain char may be negative
                    // from 0x80 on.
                    char flag = c.derived ? c.missFlag : c.var->missQfVal();
                    if (i < c.flagCount)
                        flag = c.derived ? c.flagMap[static_cast<unsigned char>(c.flags[i])] : c.flags[i];
                    out.put(flag);
                }
                if (c.infos) {
                    out.put(sepBytes);
                    if (c.stationInfos)
                        out.putField(station.infoStringValue(c.var, i), sepChar);
                }
            }
            if (dataQualityFlags) {
                out.put(sepBytes);
                out.put(sampleFlags && i < n ? sampleFlags[i] : missingSampleFlag);
            }
            out.endLine();
        }

        // History lines are comments: their records keep their tabs, only line breaks go.
        if (history) {
            for (const QString& text : station.historyStrings()) {
                out.put("//<History>", 11);
                out.putField(text, QChar());
                out.put("</History>", 10);
                out.endLine();
            }
        }
        // The given text is repeated after each station that was read, behind that station's own
        // history.
        if (!historyText.isEmpty()) {
            out.put("//<History>", 11);
            out.putField(historyText, QChar());
            out.put("</History>", 10);
            out.endLine();
        }
        // A refused write ends the export: the rest would be refused as well.
        if (out.hasFailed())
            break;
    }

    // After an abort the failure text is left as it was, so the caller gets 0 without a reason.
    bool written = false;
    if (aborted)
        file.cancelWriting();
    else
        written = replaceFile(file, out, failure);
    // The companion directory is touched after the table has been replaced, so an aborted or
    // failed export leaves an existing one as it is. completeBaseName drops just the last suffix:
    // cruise.v2.txt goes with cruise.v2.misc/.
    if (written && !linkedFiles.isEmpty()) {
        QString dir, base, ext;
        decomposePathEx(path, dir, base, ext);
        const QString miscPath = dir + QFileInfo(path).completeBaseName() + QStringLiteral(".misc/");
        clearMiscDirectory(miscPath);
        copyLocalFiles(&linkedFiles, miscDir(), miscPath);
    }
    // Reached after an abort, a failed write and a success alike, so the pushed level does not
    // stay behind.
    if (progress)
        progress->deleteLevel(level);
    return written ? count : 0;
}

int RCollection::exportMetaData(const QString& path, const char* separator, const QString& missingValue,
                                LongitudeRange lonRange, bool isoDate, bool metaQualityFlags,
                                const QList<int>& extendedMetaVarIds, const int* stationIds, int count,
                                const QString& software, QString* failure)
{
    if (!isOpen() || !separator)
        return 0;
    if (!stationIds)
        count = 0;
    RSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (failure)
            *failure = file.failureReason();
        return 0;
    }
    SheetWriter out(file);
    const QByteArray sepBytes(separator);
    RProgress* progress = count > metaProgressMinimum ? progressReporter : nullptr;
    const int stride = std::max(count / metaProgressParts, 1);
    const int level = progress ? progress->pushLevel(RProgress::ExportingStationData, count / metaProgressParts, 1.0)
                               : 0;

    putHeader(out, *this, "QEL Spreadsheet V4.6", software, missingValue);
    RStation station(this, dfltStationCapacity);
    // One arg call replaces both %1 markers, so each of the two labels is followed by a separator,
    // and the second one leads on to the metadata labels.
    out.put(QStringLiteral("Station ID%1Accession Number%1").arg(QString::fromUtf8(separator)).toUtf8());
    out.put(station.metaLabelsAsString(isoDate, metaQualityFlags, separator, &extendedMetaVarIds).toUtf8());
    out.endLine();

    const QELVariable* accession = metaVar(V::METAACCESSIONNUMBER);
    int written = 0;
    for (int k = 0; k < count; ++k) {
        // This early return skips the common end, so it has to cancel the file and delete the
        // progress level itself.
        if (progress && k % stride == 0 && progress->increment(false)) {
            file.cancelWriting();
            progress->deleteLevel(level);
            return 0;
        }
        if (station.readMetaData(stationIds[k]) != QEL::NoErr)
            continue;
        char number[32];
        // Station ids count from 0 in the collection and from 1 in the file: id 0 is written as 1.
        const int len = std::snprintf(number, sizeof number, "%d", stationIds[k] + 1);
        out.put(number, size_t(len));
        out.put(sepBytes);
        // Without an accession variable the field stays empty, but its separator still follows,
        // which keeps the metadata under their labels.
        if (accession)
            out.put(station.metaStringValue(accession, nullptr, -1).toUtf8());
        out.put(sepBytes);
        out.put(station.metaValuesAsString(lonRange, isoDate, QEL::UsSlashDate, metaQualityFlags, true, separator,
                                           &extendedMetaVarIds)
                    .toUtf8());
        out.endLine();
        // Stations whose metadata could not be read do not count, so the result can be less than
        // count.
        ++written;
        // The failed state stays set, so replaceFile below returns false and the result is 0
        // despite the lines counted so far.
        if (out.hasFailed())
            break;
    }
    const bool replaced = replaceFile(file, out, failure);
    if (progress)
        progress->deleteLevel(level);
    return replaced ? written : 0;
}
