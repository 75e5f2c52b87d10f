/*
 * Reads a delimited text table and turns its rows into stations, one row of look-ahead at a time.
 * prepareReadyRead must succeed first; it leaves the first data row split and pending, then
 * readStation is called until isAtEnd, and performPostReadActions reports and closes. splitRow
 * records field positions in rowText, and the cell, number and metadata methods work on that
 * current row until the next split replaces it. readStation appends samples from rows while their
 * metadata fits the station's first row, and leaves the row that does not fit pending for the next
 * call. A cache of the last metadata cells and a plan of the data connections spare repeated work
 * per row.
 */
#include "import/RSpreadSheetFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "import/ValueExtraction.h"
#include "util/FilePaths.h"
#include "util/NumericRanges.h"
#include "util/QEL.h"
#include "util/RMessageList.h"
#include "util/RProgress.h"
#include "util/Utf8OrLatin1Codec.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Rows of one station between progress reports from inside it.
constexpr int rowsPerReport = 100000;

// Takes the column label, the count and the first line. It is reported once per column after
// reading, so a column full of text does not give one warning per cell.
const QString msgNotNumbers = QStringLiteral("Column '%1': %2 cell(s) are not numbers (first at line=%3).");
const QString msgLatin1 = QStringLiteral("Bytes that are not UTF-8 were read as Latin-1 characters.");

// Connections without a column carry negative numbers, and the first data row is not checked
// against the number of labels, so column numbers pass through here before they index the field
// arrays.
inline bool inRow(int column, int size)
{
    return column >= 0 && column < size;
}

// Whether the number equals a missing-value indicator within 1e-9 of the larger magnitude. A difference above 1e-8
// of the comparison's scale settles it without the comparison's division; only a value that near an indicator is
// compared in full.
inline bool isIndicatorValue(const QList<double>& indicators, double value)
{
    // With indicator -999 and value -999.5 the difference 0.5 is far above 1e-8 * 999.5, so the
    // cheap test rejects it. XEPS keeps the scale above zero when both numbers are near zero.
    for (double v : indicators) {
        const double scale = std::max({XEPS, std::fabs(v), std::fabs(value)});
        if (std::fabs(v - value) > 1e-8 * scale)
            continue;
        if (!isDifferent(v, value, 1e-9))
            return true;
    }
    return false;
}

} // namespace

// Accepts an optional sign, digits with at most one point or comma, and an exponent; the whole
// text must match. A comma is a decimal point, so "1,234" gives 1.234 while "1,234.5" is no
// number. Blanks are not skipped, since splitRow has trimmed the fields. The value counts only
// when true is returned.
bool RSpreadSheetFileReader::parseNumber(const QChar* text, int length, double& value)
{
    // 1e22 is the largest power of ten a double holds exactly, and an integer of up to 15 digits
    // is exact too. One multiplication or division of two such numbers rounds just once.
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    int i = 0;
    bool negative = false;
    if (i < length && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    {
        // Most cells: at most 15 digits around at most one point, no exponent. The digits, leading zeros too,
        // make an exact mantissa, and the result is the general case's one correctly rounded operation.
        uint64_t whole = 0;
        // The subtraction is cast to an unsigned 16-bit value, so characters below '0' wrap to
        // large numbers and one comparison tests both ends of the digit range.
        int k = i;
        while (k < length && ushort(text[k].unicode() - '0') < 10)
            whole = whole * 10 + (text[k++].unicode() - '0');
        int digitCount = k - i;
        int fractionDigits = 0;
        if (k < length && (text[k] == QLatin1Char('.') || text[k] == QLatin1Char(','))) {
            const int point = ++k;
            while (k < length && ushort(text[k].unicode() - '0') < 10)
                whole = whole * 10 + (text[k++].unicode() - '0');
            fractionDigits = k - point;
            digitCount += fractionDigits;
        }
        // "-12,5" gives whole 125 and one fraction digit: 125 / 10 = 12.5, then the sign. A long
        // digit run may have wrapped whole by now, but its digit count sends it on to the general
        // case, as does any character left over, such as an exponent.
        if (k == length && digitCount > 0 && digitCount <= 15) {
            const double m = double(whole);
            value = fractionDigits == 0 ? m * powers[0] : m / powers[fractionDigits];
            if (negative)
                value = -value;
            return true;
        }
    }
    // General case, starting again after the sign. "0.0012e1" gives mantissa 12, two digits,
    // fraction 4 and exponent 1, so scale is -3 and the result 12 / 1000 = 0.012.
    uint64_t mantissa = 0;
    int digits = 0; // significant digits taken into the mantissa
    int dropped = 0; // integer digits beyond what the mantissa holds
    int fraction = 0;
    bool any = false;
    bool point = false;
    for (; i < length; ++i) {
        const ushort c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            any = true;
            // 19 decimal digits fit into 64 bits without overflow. Leading zeros do not use up a
            // place, but after the point they still count in fraction, or the scale would be
            // wrong.
            if (digits < 19) {
                if (mantissa != 0 || c != '0')
                    ++digits;
                mantissa = mantissa * 10 + (c - '0');
                if (point)
                    ++fraction;
            } else if (!point) {
                // Integer digits past the 19th still raise the magnitude by ten each. Fraction
                // digits past it are not counted, and such long numbers go to QLocale below with
                // their full text.
                ++dropped;
            }
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    int exponent = 0;
    // An exponent needs at least one digit: "1e" and "1e+" are rejected.
    if (i < length && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool negExp = false;
        if (i < length && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            negExp = text[i++] == QLatin1Char('-');
        if (i >= length)
            return false;
        for (; i < length; ++i) {
            const ushort c = text[i].unicode();
            if (c < '0' || c > '9')
                return false;
            // Stops growing at six digits, so a long exponent cannot overflow the int; such a
            // value is far outside the table and goes to QLocale.
            if (exponent < 100000)
                exponent = exponent * 10 + (c - '0');
        }
        if (negExp)
            exponent = -exponent;
    }
    if (i != length)
        return false;
    const int scale = exponent + dropped - fraction;
    if (digits <= 15 && dropped == 0 && scale >= -22 && scale <= 22) {
        // Both operands exact: one correctly rounded operation.
        const double m = double(mantissa);
        value = scale >= 0 ? m * powers[scale] : m / powers[-scale];
        if (negative)
            value = -value;
        return true;
    }
    // More digits or a larger scale than the exact path allows. The C locale knows just the point,
    // so a comma is replaced first, and a result that is not finite counts as no number.
    QString copy(text, length);
    copy.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = QLocale::c().toDouble(copy, &ok);
    return ok && std::isfinite(value);
}

// Fills fieldStarts and fieldLengths with positions in rowText instead of making a string per
// field. An empty line still gives one field of length 0.
void RSpreadSheetFileReader::splitRow(const QString& line)
{
    fieldStarts.clear();
    fieldLengths.clear();
    const QChar sep = columnSeparator;
    // With a space as separator, runs of white space count as one separator and those at the ends
    // do not open empty fields. Other separators keep their empty fields, so columns stay in
    // place.
    if (sep == QLatin1Char(' '))
        rowText = line.simplified();
    else
        rowText = line;
    // One pass finds the separators and any quote; a row with a quote is split again by the quoted rules.
    const QChar* d = rowText.constData();
    const int n = rowText.size();
    int start = 0;
    bool quoted = false;
    int i = 0;
#if defined(__SSE2__)
    // Eight characters at a time; a block with a quote is left to the loop below.
    const __m128i sepChars = _mm_set1_epi16(short(sep.unicode()));
    const __m128i quoteChars = _mm_set1_epi16(short('"'));
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // Leaving the block loop keeps i at the start of this block, so the loop below goes
        // through it again and finds the quote.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(block, quoteChars)) != 0)
            break;
        // Two mask bits per character.
        unsigned seps = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(block, sepChars)));
        while (seps != 0) {
            // Separators at characters 2 and 5 of the block set bits 4, 5, 10 and 11. The lowest
            // set bit is 4, halved it gives character 2, and clearing two bits moves on to
            // character 5.
            const int at = i + (__builtin_ctz(seps) >> 1);
            fieldStarts.push_back(start);
            fieldLengths.push_back(at - start);
            start = at + 1;
            seps &= seps - 1;
            seps &= seps - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        const QChar c = d[i];
        if (c == sep) {
            fieldStarts.push_back(start);
            fieldLengths.push_back(i - start);
            start = i + 1;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            break;
        }
    }
    // The fields found before the quote are dropped, because removing quotes shifts the positions.
    if (quoted) {
        fieldStarts.clear();
        fieldLengths.clear();
        // Quotes go, a doubled quote inside them is one quote, separators inside do not split. The unquoted text
        // is never longer than the row: it is written into place, not appended a character at a time.
        QString unquoted(n, Qt::Uninitialized);
        // With ';' as separator, "a;b";c becomes the text a;bc with fields at 0 (length 3) and 3
        // (length 1). Separators between fields are not written, so neighbouring fields touch and
        // the recorded lengths alone divide them.
        const QChar* in = d;
        QChar* out = unquoted.data();
        int written = 0;
        bool inQuotes = false;
        start = 0;
        for (int i = 0; i < n; ++i) {
            const QChar c = in[i];
            if (c == QLatin1Char('"')) {
                if (inQuotes && i + 1 < n && in[i + 1] == QLatin1Char('"')) {
                    out[written++] = c;
                    ++i;
                } else {
                    inQuotes = !inQuotes;
                }
            } else if (c == sep && !inQuotes) {
                fieldStarts.push_back(start);
                fieldLengths.push_back(written - start);
                start = written;
            } else {
                out[written++] = c;
            }
        }
        // The last field has no separator after it and is closed here; an unclosed quote simply
        // runs to the end of the row.
        fieldStarts.push_back(start);
        fieldLengths.push_back(written - start);
        unquoted.truncate(written);
        rowText = unquoted;
    } else {
        fieldStarts.push_back(start);
        fieldLengths.push_back(n - start);
    }
    // Fields are trimmed.
    d = rowText.constData();
    for (size_t f = 0; f < fieldStarts.size(); ++f) {
        int s = fieldStarts[f], len = fieldLengths[f];
        while (len > 0 && d[s].isSpace()) {
            ++s;
            --len;
        }
        while (len > 0 && d[s + len - 1].isSpace())
            --len;
        fieldStarts[f] = s;
        fieldLengths[f] = len;
    }
}

// The reference points into rowText and is good until the next splitRow. A column outside the row
// gives a null reference, which callers treat like an empty cell.
QStringRef RSpreadSheetFileReader::cell(int column) const
{
    if (!inRow(column, currentRowSize()))
        return QStringRef();
    return QStringRef(&rowText, fieldStarts[size_t(column)], fieldLengths[size_t(column)]);
}

QStringList RSpreadSheetFileReader::currentRow() const
{
    QStringList row;
    for (int i = 0; i < currentRowSize(); ++i)
        row << cell(i).toString();
    return row;
}

// Text that is not a number, empty text included, counts as missing, besides the listed
// indicators.
bool RSpreadSheetFileReader::isMissValue(const QStringRef& text) const
{
    double value;
    if (!parseNumber(text.constData(), text.size(), value))
        return true;
    return isIndicatorValue(missingValues, value);
}

double RSpreadSheetFileReader::extractDataValue(int column, const RVarConnector* connector, double missValue) const
{
    const QStringRef text = cell(column);
    if (text.isEmpty())
        return missValue;
    // Date-time text is no plain number and has to be converted before parseNumber, which would
    // count it as a bad cell.
    if (connector && connector->conversionType() == CnvIsoDateTime)
        return ::extractDataValue(text.toString(), connector, false, missValue);
    double value;
    if (!parseNumber(text.constData(), text.size(), value)) {
        auto& self = const_cast<RSpreadSheetFileReader&>(*this);
        // The counters have one entry per label, so a bad cell in a surplus column gives the
        // missing value without being counted. The line number is kept for a column's first bad
        // cell.
        if (inRow(column, int(self.badCellCounts.size())) && self.badCellCounts[size_t(column)]++ == 0)
            self.firstBadCellLines[size_t(column)] = rowLineNumber;
        return missValue;
    }
    // Indicators are compared with the number as it stands in the file, before the connector's
    // conversion is applied.
    if (isIndicatorValue(missingValues, value))
        return missValue;
    return ::extractDataValue(value, connector, false, missValue);
}

double RSpreadSheetFileReader::extractMetaValue(int column, QELVariable::VarType varType,
                                                const RVarConnector* connector, double missValue) const
{
    const QStringRef text = cell(column);
    if (text.isEmpty())
        return missValue;
    return ::extractMetaValue(text.toString(), varType, connector, isMissValue(text), missValue);
}

// Just collects paths below the file's misc folder; copying waits for performPostReadActions, when
// the references of the whole read are known.
void RSpreadSheetFileReader::addLocalFileRefs(const QString& text, QELVariable::VarType varType)
{
    if (!hasMiscDir || text.isEmpty())
        return;
    for (const QString& path : RCollection::resolvedFilePaths(text, varType, miscDirPath, true, true))
        localFileRefs.insert(path, 1);
}

// The labels must be set before this call, because the bad-cell counters take their size from
// them. After a success further calls do nothing; until then isAtEnd stays true.
bool RSpreadSheetFileReader::prepareReadyRead()
{
    if (readPrepared)
        return true;
    // The count is not reset per file, so its value at opening is kept and compared again after
    // reading.
    fallbackCountAtOpen = utf8OrLatin1FallbackCount();
    if (!textFile->open())
        return false;
    QString dir, base, ext;
    decomposePathEx(textFile->fullFilePath(), dir, base, ext);
    // For a file with base name "cruise" the folder is "cruise.misc/" beside it.
    miscDirPath = dir + base + QStringLiteral(".misc/");
    hasMiscDir = QFileInfo(miscDirPath).isDir();
    badCellCounts.assign(size_t(labels.size()), 0);
    firstBadCellLines.assign(size_t(labels.size()), 0);
    while (!textFile->atEnd() && textFile->currentLineNumber() < firstDataLine)
        textFile->readLine();
    // The file ended before its first data line.
    if (textFile->currentLineNumber() < firstDataLine)
        return false;
    splitRow(textFile->currentLine());
    rowLineNumber = textFile->currentLineNumber();
    // The current line is already the first data row. It is marked pending so that readStation
    // uses it before reading on.
    rowPending = true;
    readPrepared = true;
    return true;
}

bool RSpreadSheetFileReader::isAtEnd() const
{
    // The text file can be at its end while its last row still waits to open a station, so
    // rowPending has to be checked too.
    return !readPrepared || readAborted || (textFile->atEnd() && !rowPending);
}

int RSpreadSheetFileReader::permilleRead() const
{
    return textFile->permilleRead();
}

// Moves on to the next usable row and splits it, replacing the previous one, whose cells must have
// been taken by then. Comment lines, "end_data" lines and rows with fewer fields than labels are
// passed over; longer rows are accepted.
bool RSpreadSheetFileReader::readNextRow(RMessageList* messages)
{
    while (!textFile->atEnd()) {
        const QString line = textFile->readLine();
        // Most lines are rows: one look at the first character passes them.
        const QChar first = line.isEmpty() ? QChar() : line.at(0);
        const bool marked = first == QLatin1Char('/') || first == QLatin1Char('e') || first == QLatin1Char('E');
        if (marked && line.startsWith(QLatin1String("end_data"), Qt::CaseInsensitive))
            continue;
        if (marked && line.startsWith(QLatin1String("//"))) {
            static const QString key = QStringLiteral("//<History>");
            if (line.startsWith(key)) {
                // Keeps the text between the tags, or the rest of the line if the closing tag is
                // absent.
                const int end = line.indexOf(QLatin1String("</History>"), key.size());
                historyLines << (end < 0 ? line.mid(key.size()) : line.mid(key.size(), end - key.size()));
            }
            continue;
        }
        splitRow(line);
        if (currentRowSize() < labels.size()) {
            messages->appendWarningMsg(
                msgTFCOLS.arg(currentRowSize()).arg(labels.size()).arg(textFile->currentLineNumber()));
            continue;
        }
        rowLineNumber = textFile->currentLineNumber();
        rowPending = true;
        return true;
    }
    // Nothing is pending any more, which lets isAtEnd become true.
    rowPending = false;
    return false;
}

// Tells whether the current row has the same text in the metadata columns as the row the cache was
// filled from. A different collection or number of connections also rules the cache out, as its
// values would not apply.
bool RSpreadSheetFileReader::sameMetaCellsAsCache(const QELCollectionInfo* info) const
{
    if (!metaCacheValid || metaCache.collectionInfo() != info || metaCacheConnections != metaConnections.size())
        return false;
    // Short texts: lengths and characters compared here, without a library call per cell.
    const int size = currentRowSize();
    const QChar* kept = metaCacheText.constData();
    const QChar* row = rowText.constData();
    int begin = 0;
    for (size_t k = 0; k < metaCacheColumns.size(); ++k) {
        const int column = metaCacheColumns[k];
        const int end = metaCacheEnds[k];
        const bool present = inRow(column, size);
        const int length = present ? fieldLengths[size_t(column)] : 0;
        // The kept cells are joined without separators, so lengths have to match before characters
        // are compared. Kept "ab","c" has ends 2 and 3; a row with "a","bc" joins to the same text
        // but fails on the first length, 1 against 2. An absent column counts as empty.
        if (length != end - begin)
            return false;
        const QChar* now = present ? row + fieldStarts[size_t(column)] : row;
        for (int i = 0; i < length; ++i)
            if (now[i] != kept[begin + i])
                return false;
        begin = end;
    }
    return true;
}

// Works in two ways. With a station it fills the station's metadata and its core values; with just
// a core it fills that from the current row, so readStation can compare the row with the station.
// Returns false if neither is given.
bool RSpreadSheetFileReader::extractMetaValues(RMessageList*, RImportStation* station, RCoreMetaData* core)
{
    if (!station && !core)
        return false;
    if (station && !core)
        core = &station->coreMetaData();
    if (station)
        station->clearMetaData();
    const QELCollectionInfo* info = station ? station->collectionInfo() : core->collectionInfo();
    const int size = currentRowSize();
    // The rows of a station mostly repeat its meta cells: the values of the row they repeat are reused. A station's
    // first row gives the same core values as any other row of its cells, so it is kept too.
    if (!station && sameMetaCellsAsCache(info)) {
        *core = metaCache;
        autoCompleteDayTimeData(*core);
        if (importer)
            importer->autoCompleteCoreMetaData(core);
        return true;
    }
    // Each column once: the date-time column alone serves up to six connections. A connection without a column
    // reads an empty cell in every row.
    metaCacheColumns.clear();
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        const RImportVariable* iv = it.value()->importVariable();
        // Flag columns are part of the key along with the value columns, because extraction reads
        // both.
        for (int column : {it.value()->infileID(), iv ? iv->origin2() : -1})
            if (column >= 0)
                metaCacheColumns.push_back(column);
    }
    std::sort(metaCacheColumns.begin(), metaCacheColumns.end());
    metaCacheColumns.erase(std::unique(metaCacheColumns.begin(), metaCacheColumns.end()), metaCacheColumns.end());
    metaCacheEnds.clear();
    metaCacheText.clear();
    for (int column : metaCacheColumns) {
        metaCacheText.append(cell(column));
        metaCacheEnds.push_back(metaCacheText.size());
    }
    metaCacheConnections = metaConnections.size();
    // The kept cells are already those of the new row while metaCache still holds the old values,
    // so the cache is not valid until both agree again.
    metaCacheValid = false;
    core->initialize();
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        const int a = it.key();
        RVarConnector* connector = it.value();
        const QELVariable* v = info ? info->metaVar(a) : nullptr;
        if (!v)
            continue;
        const QELVariable::VarType varType = v->type();
        // Variables with keys above 10 go to the station alone. The local CDI identifier is the
        // exception, because it is stored in the core whatever its key.
        if (!station && a > 10 && varType != QELVariable::METALOCALCDIID)
            continue;
        char flag = v->defaultQfVal();
        const RImportVariable* iv = connector->importVariable();
        if (iv && inRow(iv->origin2(), size)) {
            const QStringRef qf = cell(iv->origin2());
            // The first character of the flag cell is translated from the file's flag scheme to
            // the variable's; without one the variable's default stays.
            if (!qf.isEmpty())
                flag = iv->qfSet().mapTo(qf.at(0).toLatin1(), v->qfSet());
        }
        const int column = connector->infileID();
        QString text;
        if (column < 0) {
            text = connector->defaultText();
        } else {
            if (inRow(column, size))
                text = cell(column).toString();
            if (!text.isEmpty())
                connector->setLastValue(text);
            else
                text = connector->lastValue();
        }
        if (varType == QELVariable::METALOCALCDIID)
            core->localCdiId = chopVersionSuffix(text);
        else if (a <= 10)
            core->setMetaValue(varType, text, flag, connector);
        if (station && a > 10)
            station->setMetaValue(a, text, flag, nullptr);
        if (station)
            addLocalFileRefs(text, varType);
    }
    // Stored before the automatic completion, which the cached path above runs on its own copy, so
    // both paths go through the same steps.
    metaCache = *core;
    metaCacheValid = true;
    if (station && info) {
        // The flag is chosen in the file's scheme, default or cell, and then mapped to the scheme
        // of the collection.
        char flag = QELQualityFlagSet(QELQualityFlagSet::QFSetID(stationQFSetID)).defaultQfVal(false);
        if (inRow(stationQfColumnID, size) && !cell(stationQfColumnID).isEmpty())
            flag = cell(stationQfColumnID).at(0).toLatin1();
        station->setStationQualityFlag(
            QELQualityFlagSet(QELQualityFlagSet::QFSetID(stationQFSetID)).mapTo(flag, info->stationQFSetID()));
    }
    autoCompleteDayTimeData(*core);
    if (importer)
        importer->autoCompleteCoreMetaData(core);
    return true;
}

// Appends one sample from the current row to each connected container and returns how many values
// are present. All containers grow together so that their samples stay aligned; if nothing is
// present, the appended entries are taken off again and 0 is returned.
int RSpreadSheetFileReader::extractDataValues(RImportStation* station)
{
    const int size = currentRowSize();
    int count = 0;
    struct Appended
    {
        RVarDataContainer* container;
        bool numeric;
        bool error;
        bool info;
    };
    // Up to 64 entries stay on the stack, which avoids an allocation per row; further ones go to
    // the vector.
    Appended appended[64];
    std::vector<Appended> more;
    int appendedCount = 0;
    // The connections are unpacked once a station, not for every row.
    if (planStation != station || dataPlan.size() != size_t(dataConnections.size())) {
        dataPlan.clear();
        planMissFlags.clear();
        for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
            dataPlan.emplace_back(*this, it, station);
            planMissFlags.push_back(dataPlan.back().qfSet.missQfVal());
        }
        planStation = station;
    }
    for (size_t k = 0; k < dataPlan.size(); ++k) {
        const RConnectionPrms& c = dataPlan[k];
        RVarDataContainer* container = c.container;
        if (!container)
            continue;
        const RImportVariable* iv = c.importVar;
        const int infileID = c.infileID;
        const int qfColumn = c.flagID;
        const int errColumn = c.errorID;
        const int infoColumn = c.origin4;
        const QELQualityFlagSet& qfSet = c.qfSet;
        const bool numeric = c.isNumeric;
        char flag = c.defaultFlag;
        double value = c.defaultValue;
        QString text;
        const char missFlag = planMissFlags[k];
        double error = QEL::missDOUBLE;
        QString info;
        // The file's flag stays, for a missing value as for a present one, when it is a flag of the column's scheme.
        bool flagGiven = false;
        // Without a column in this row the defaults from the connection stand, and a default value
        // that is not missing counts as data.
        if (iv && inRow(infileID, size)) {
            if (inRow(qfColumn, size) && fieldLengths[size_t(qfColumn)] > 0) {
                const char given = cell(qfColumn).at(0).toLatin1();
                flag = iv->qfSet().mapTo(given, qfSet);
                flagGiven = iv->qfSet().indexOf(given) >= 0;
            }
            if (inRow(infoColumn, size)) {
                if (!container->hasInfos) {
                    // Earlier samples of the station get empty info texts.
                    container->hasInfos = true;
                    while (container->infoTexts.size() < container->sampleCount())
                        container->infoTexts.append(QString());
                }
                info = cell(infoColumn).toString();
                addLocalFileRefs(info, QELVariable::BASIC);
            }
            if (numeric) {
                value = extractDataValue(infileID, c.connector, QEL::missDOUBLE);
                // An empty cell, an indicator or a bad number gets the scheme's missing flag,
                // unless the file supplied a known flag of its own.
                if (value == QEL::missDOUBLE && !flagGiven)
                    flag = missFlag;
                if (inRow(errColumn, size)) {
                    if (!container->hasErrors) {
                        container->hasErrors = true;
                        // Done before this sample is appended, so the errors of earlier samples
                        // are filled as missing and the list has the same length as the values.
                        container->errors.resize(container->values.size(), QEL::missDOUBLE);
                    }
                    error = extractDataValue(errColumn, c.connector, QEL::missDOUBLE);
                    // Zero or negative errors are treated as not given.
                    if (error <= 0)
                        error = QEL::missDOUBLE;
                }
            } else {
                text = cell(infileID).toString();
                if (!text.isEmpty())
                    addLocalFileRefs(text, QELVariable::BASIC);
                else if (!flagGiven)
                    flag = missFlag;
            }
        } else if (!numeric) {
            text = c.defaultText;
        }
        // Notes which lists this sample goes into, as the undo step must shorten exactly those.
        const Appended entry {container, numeric, container->hasErrors && numeric, container->hasInfos};
        if (appendedCount < 64)
            appended[appendedCount++] = entry;
        else
            more.push_back(entry);
        if (numeric) {
            container->appendSampleValues(value, flag, error, info);
            if (value != QEL::missDOUBLE)
                ++count;
        } else {
            container->flags.append(flag);
            if (container->hasInfos)
                container->infoTexts.append(info);
            container->texts.append(text);
            if (!text.isEmpty()) {
                ++container->nonMissDataCount;
                ++count;
            }
        }
    }
    // The sample flag is appended just for rows that are kept, which keeps the flags in step with
    // the samples.
    if (count > 0) {
        char flag = QELQualityFlagSet(QELQualityFlagSet::QFSetID(sampleQFSetID)).defaultQfVal(false);
        if (inRow(sampleQfColumnID, size) && fieldLengths[size_t(sampleQfColumnID)] > 0)
            flag = cell(sampleQfColumnID).at(0).toLatin1();
        const QELCollectionInfo* info = station->collectionInfo();
        station->appendSampleQualityFlag(QELQualityFlagSet(QELQualityFlagSet::QFSetID(sampleQFSetID))
                                             .mapTo(flag, info ? info->sampleQFSetID() : QELQualityFlagSet::QEL));
        return count;
    }
    // A row without values leaves no trace; none of its appended values counted.
    auto undo = [](const Appended& e) {
        RVarDataContainer* c = e.container;
        c->flags.chop(1);
        if (e.numeric)
            c->values.pop_back();
        else
            c->texts.removeLast();
        if (e.error && !c->errors.empty())
            c->errors.pop_back();
        if (e.info && !c->infoTexts.isEmpty())
            c->infoTexts.removeLast();
    };
    for (int k = 0; k < appendedCount; ++k)
        undo(appended[k]);
    for (const Appended& e : more)
        undo(e);
    return 0;
}

// Tells a row that opens a station in the compact layout from one that leaves its metadata cells
// blank. Connections with just a default text have no column and do not count.
bool RSpreadSheetFileReader::rowHasCoreMetaCells() const
{
    const int size = currentRowSize();
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        const int column = it.value()->infileID();
        if (it.key() <= 10 && inRow(column, size) && fieldLengths[size_t(column)] > 0)
            return true;
    }
    return false;
}

bool RSpreadSheetFileReader::belongsToStation(const RCoreMetaData& station, const RCoreMetaData& row) const
{
    return compareMetaData(station, row, positionTolerance, timeTolerance);
}

// Reads one station, beginning with the pending row, and returns the number of rows that gave
// data. The result is also 0 when the first row's date or position fails its check, although the
// rows were consumed, so the end of the file has to be asked from isAtEnd.
int RSpreadSheetFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    if (rowCore.collectionInfo() != station->collectionInfo())
        rowCore.setCollectionInfo(station->collectionInfo());
    historyLines.clear();
    station->clearData();
    // Cached values may include text filled in from earlier rows for empty cells, so they must not
    // reach into the next station.
    metaCacheValid = false;
    // The same station object may be passed in again, and the pointer comparison alone would then
    // keep the old plan.
    planStation = nullptr;
    // A row of at most one field cannot start a station; it is consumed like a short line.
    while (rowPending && currentRowSize() <= 1) {
        messages->appendWarningMsg(msgTFCOLS.arg(currentRowSize()).arg(labels.size()).arg(rowLineNumber));
        if (!readNextRow(messages))
            return 0;
    }
    if (!rowPending)
        return 0;
    extractMetaValues(messages, station, nullptr);
    RCoreMetaData& core = station->coreMetaData();
    const QString identifier = station->identifierString(-1, true);
    const bool positionOk = checkDateTimePosition(core, messages, rowLineNumber, identifier);
    // The first row's core values go in here, which is why the loop skips append on its first
    // pass.
    accumulator = RCoreMetaDataAccumulator(core);
    RProgress* progress = importer ? importer->progressHandler() : nullptr;
    int rows = 0;
    int rowsRead = 0;
    bool first = true;
    // In the compact layout only a station's first row holds its meta cells: once rows without
    // them have followed, a row that has them again starts the next station, even one whose meta
    // values equal these (the down and up casts of one profile).
    bool carried = false;
    // Whether rowCore holds the checked meta values of the cached cells, found to belong to the station by a check
    // that reported nothing: a row repeating those cells would give the same values and the same answers again.
    bool settled = false;
    for (;;) {
        // Runs for a row accepted at the end of the previous pass. If that row was settled by the
        // cache, rowCore still holds the right values and is added again, so each row weighs in
        // the averages.
        if (!first)
            accumulator.append(rowCore);
        first = false;
        if (extractDataValues(station) > 0)
            ++rows;
        // The row is used up. If the loop later stops at a row of the next station, readNextRow
        // has set this again and the next call starts there.
        rowPending = false;
        if (++rowsRead % rowsPerReport == 0 && progress && progress->increment(0, false)) {
            // Aborted inside the station: it is dropped and nothing more is read.
            readAborted = true;
            station->clearData();
            clearLastMetaVarValues();
            return 0;
        }
        if (!readNextRow(messages))
            break;
        const bool hasMetaCells = rowHasCoreMetaCells();
        // For rows with cells, blank, blank, cells the fourth starts a new station. If each row
        // has its cells, carried stays false and the comparison below decides.
        if (carried && hasMetaCells)
            break;
        carried = carried || !hasMetaCells;
        if (settled && sameMetaCellsAsCache(rowCore.collectionInfo()))
            continue;
        extractMetaValues(messages, nullptr, &rowCore);
        // Messages are counted around the check because they name the line: a row whose check
        // reported something must not settle the cache, or later rows with the same cells would go
        // unreported.
        const int messageCount = messages ? messages->lines.size() : 0;
        checkDateTimePosition(rowCore, messages, rowLineNumber, identifier);
        if (!belongsToStation(core, rowCore))
            break;
        settled = metaCacheValid && (messages ? messages->lines.size() : 0) == messageCount;
    }
    // Averages are applied after the last row, so the rows were compared with the first row's
    // values and not with a drifting mean.
    accumulator.applyAveragesTo(core);
    clearLastMetaVarValues();
    return positionOk ? rows : 0;
}

// To be called once after the last station, since the counters and file references are complete
// just then. Local files are copied if the importer has a target collection, and each column with
// bad cells gets one warning.
void RSpreadSheetFileReader::performPostReadActions(RMessageList* messages)
{
    if (hasMiscDir && !localFileRefs.isEmpty()) {
        if (RCollection* target = importer ? importer->currentTargetCollection() : nullptr) {
            const QString targetDir = target->miscDir();
            QDir().mkpath(targetDir);
            RCollection::copyLocalFiles(&localFileRefs, miscDirPath, targetDir);
        }
    }
    for (size_t c = 0; c < badCellCounts.size(); ++c)
        if (badCellCounts[c] > 0)
            messages->appendWarningMsg(msgNotNumbers.arg(labels.value(int(c))).arg(badCellCounts[c]).arg(firstBadCellLines[c]));
    if (utf8OrLatin1FallbackCount() > fallbackCountAtOpen)
        messages->appendInfoMsg(msgLatin1);
    textFile->close();
}
