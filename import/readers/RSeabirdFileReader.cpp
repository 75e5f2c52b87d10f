/*
 * Reads a Sea-Bird text file in two stages and turns its casts into stations. The analysis stage
 * collects the header up to the "*END*" line, makes one import variable per named column except
 * the flag column, and learns from the scans how wide the columns are. The preparation stage,
 * which relies on those results, parses every usable scan into one array of doubles per column and
 * cuts the rows into casts. After that each reading call takes the next cast, averages it into
 * pressure bins if asked, and fills the station's connected variables. A column's position in the
 * list of names ties all this together, being both the import variable's in-file id and the index
 * of its memory region.
 */
#include "import/readers/RSeabirdFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RCoreMetaData.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "import/netcdf/RNcFileReader.h"
#include "import/readers/ImportComments.h"
#include "util/GeoHelpers.h"
#include "science/EOS80.h"
#include "util/Calendar.h"
#include "util/RMessageList.h"
#include "util/TextDecoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The marker for a value that is not there, in the column arrays, the work arrays and the
// station's output. present() compares it exactly, so it must not pass through arithmetic: a
// scaled or summed marker would count as a real value.
constexpr double miss = QEL::missDOUBLE;
// Memory regions -4 to -1, placed before the column regions. readStation() keeps the member counts
// of the bins in -4, the bin index of each scan in -3 and the converted pressures in -2.
constexpr int workArrays = 4;

bool present(double v)
{
    return v != miss;
}

// Every occurrence removed, as the header prefixes may repeat.
QString without(QString line, const QString& text)
{
    return line.remove(text);
}

// The whole field as a finite number, else missing; independent of the locale.
double fieldValue(const char* begin, const char* end)
{
    double v = 0;
    // A number followed by other characters, such as "12.5x", stops before the end and gives
    // missing. A value out of range and the texts "nan" and "inf" give missing too.
    const auto result = std::from_chars(begin, end, v);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(v) ? v : miss;
}

// A fixed set of characters instead of isspace(), which depends on the locale and must not be
// given the negative values that bytes from 0x80 up have where char is signed.
bool isFieldSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Blank-separated fields of a byte line; begins and ends point into it.
int splitFields(const char* line, int length, std::vector<const char*>& begins, std::vector<const char*>& ends)
{
    // The vectors keep their capacity from line to line. Their entries are good only as long as
    // the bytes of the line stay where they are.
    begins.clear();
    ends.clear();
    const char* p = line;
    const char* const stop = line + length;
    while (p < stop) {
        while (p < stop && isFieldSpace(*p))
            ++p;
        if (p >= stop)
            break;
        const char* start = p;
        while (p < stop && !isFieldSpace(*p))
            ++p;
        begins.push_back(start);
        ends.push_back(p);
    }
    return int(begins.size());
}

// Sea-Bird writes every value right-aligned in a column of 11 characters.
constexpr int seabirdColumnWidth = 11;

// The length of the line without its trailing blanks and line end.
int trimmedLength(const char* line, int length)
{
    while (length > 0 && isFieldSpace(line[length - 1]))
        --length;
    return length;
}

// Compares bytes, not numbers: with a bad value of "-9.990e-29" the text "-9.99e-29" is not bad.
// An empty bad value, from a header that gives none, matches no field.
bool isBadValue(const char* begin, const char* end, const QByteArray& bad)
{
    return !bad.isEmpty() && end - begin == bad.size() && std::memcmp(begin, bad.constData(), size_t(bad.size())) == 0;
}

// The column width of a line whose blank-separated fields each end at a multiple of it; 0 when
// its fields do not sit in columns of one width.
int columnWidthShownBy(const char* line, int length, int columns, std::vector<const char*>& begins,
                       std::vector<const char*>& ends)
{
    // With 3 columns and a trimmed length of 33 the width is 11, and the fields must end at 11, 22
    // and 33. A length that does not divide evenly, or a field ending elsewhere, gives 0, which
    // turns cutting by width off.
    const int n = trimmedLength(line, length);
    if (columns < 1 || n % columns != 0 || splitFields(line, n, begins, ends) != columns)
        return 0;
    const int width = n / columns;
    for (int k = 0; k < columns; ++k)
        if (ends[size_t(k)] - line != int64_t(k + 1) * width || begins[size_t(k)] - line < int64_t(k) * width)
            return 0;
    return width;
}

// A line of columns × width characters cut into its columns, for values that fill their column
// and touch the next ("223.245-6300.24114"). False unless every column holds one number or the bad
// value text.
bool splitColumns(const char* line, int length, int columns, int width, const QByteArray& bad,
                  std::vector<const char*>& begins, std::vector<const char*>& ends)
{
    // With 2 columns of width 11, the line "    223.245-6300.24114" has 22 characters and is cut
    // into "223.245" and "-6300.24114", where a split at blanks finds one field. On false the
    // vectors may be partly filled and must not be used.
    const int n = trimmedLength(line, length);
    if (columns < 1 || width < 1 || int64_t(columns) * width != n)
        return false;
    begins.clear();
    ends.clear();
    for (int k = 0; k < columns; ++k) {
        const char* b = line + int64_t(k) * width;
        const char* e = b + width;
        while (b < e && isFieldSpace(*b))
            ++b;
        // An empty column, or a blank after the first character of the value, means that the cut
        // does not follow the columns of this line, so the line is refused rather than read into
        // the wrong variables.
        if (b == e || std::any_of(b, e, isFieldSpace))
            return false;
        if (!isBadValue(b, e, bad) && fieldValue(b, e) == miss)
            return false;
        begins.push_back(b);
        ends.push_back(e);
    }
    return true;
}

// The lines after the header's last line that may become scans: those with a field for every
// column, and with a column width those of the width's length.
int dataLineCount(const char* p, const char* const stop, int headerEnd, int columns, int width)
{
    // Counts in one pass over the bytes, without parsing numbers, so it can exceed the number of
    // scans stored later. It must not fall below that number: prepareReadyRead() sizes its arrays
    // by it and stops reading when they are full. Whoever loosens splitFields() or splitColumns()
    // must loosen this test as well.
    const int needed = std::max(columns, 1);
    const int64_t fixedLength = int64_t(needed) * width;
    int number = 1, count = 0, fields = 0;
    int64_t length = 0, trimmed = 0;
    bool inField = false;
    // The second condition admits lines whose values touch. Two columns of width 11 written
    // without a blank between them give one field but a trimmed length of 22, which equals the
    // fixed length. A width of 0 leaves just the field count.
    auto counts = [&]() {
        return number > headerEnd && (fields == needed || (width > 0 && fields > 0 && trimmed == fixedLength));
    };
    for (; p < stop; ++p) {
        const char c = *p;
        if (c == '\n') {
            if (counts())
                ++count;
            ++number;
            fields = 0;
            length = trimmed = 0;
            inField = false;
            continue;
        }
        ++length;
        if (isFieldSpace(c)) {
            inField = false;
        } else {
            // The length up to the last character that is not blank, so trailing blanks and a
            // carriage return do not count, as in trimmedLength().
            trimmed = length;
            if (!inField) {
                inField = true;
                ++fields;
            }
        }
    }
    // The last line may end without a newline and has not been counted in the loop.
    if (counts())
        ++count;
    return count;
}

QString headerLine(const char* data, int length)
{
    while (length > 0 && (data[length - 1] == '\n' || data[length - 1] == '\r'))
        --length;
    // Header lines are mostly plain ASCII, which reads alike in every encoding.
    bool ascii = true;
    // The cast is needed where char is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    for (int i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(data[i]) < 0x80;
    return ascii ? QString::fromLatin1(data, length) : decodedUtf8OrLatin1(QByteArray(data, length));
}

// Whether the lower-case text holds the word, not inside a longer run of ASCII letters, digits and
// underscores (a regular expression's word boundaries).
bool containsWord(const QString& text, QLatin1String word)
{
    const auto inWord = [&text](int i) {
        const ushort c = text.at(i).unicode();
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    // For "altimeter" the word "time" is found at 2, but the "l" before it rules it out and the
    // search goes on one character later. In "time, elapsed" it stands at the start and is
    // followed by a comma, so it counts.
    for (int at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const int end = at + word.size();
        if ((at == 0 || !inWord(at - 1)) && (end == text.size() || !inWord(end)))
            return true;
    }
    return false;
}

// Key and value of a header pair, both whitespace-simplified; the key lower-cased.
void insertPair(QMap<QString, QString>& map, const QString& text, QChar separator)
{
    // The first separator alone splits the text, so a value may hold more of them: " Start: 12:30"
    // gives the key "start" and the value "12:30".
    const int at = text.indexOf(separator);
    if (at < 0)
        return;
    const QString key = text.left(at).simplified().toLower();
    const QString value = text.mid(at + 1).simplified();
    // The first value given for a key stays, and later lines with the same key are ignored. An
    // empty value is not stored, so a later line can still supply one.
    if (!value.isEmpty() && !map.contains(key))
        map.insert(key, value);
}

// Fills the caller's set and hands it back, so that a function-local static reference can be
// initialised with the call: the set is then filled once, at first use, and must be static as
// well.
const QSet<QString>& namesIn(std::initializer_list<const char*> names, QSet<QString>& set)
{
    for (const char* n : names)
        set.insert(QString::fromLatin1(n));
    return set;
}

// The next line with its end of line, through a buffer the caller keeps: QIODevice::readLine()
// allocates a chunk of 16 KiB for every line, which files of many short lines pay for.
QByteArray nextLine(QIODevice& file, std::vector<char>& buffer)
{
    QByteArray line;
    for (;;) {
        const qint64 n = file.readLine(buffer.data(), qint64(buffer.size()));
        if (n <= 0)
            break;
        line.append(buffer.data(), int(n));
        // readLine() stores at most one byte less than the buffer's size, as it ends the text with
        // a zero. A piece without a newline is therefore the end of the file if it is shorter than
        // that, and otherwise the line goes on: with 4096 bytes, 4095 characters mean another
        // round.
        if (buffer[size_t(n) - 1] == '\n' || n < qint64(buffer.size()) - 1)
            break;
    }
    return line;
}

// The next line as nextLine() reads it, without a copy where it fits in the buffer: its bytes
// there, else gathered into spill. Files of very many short or empty lines pay for no line of
// their own. The line's length, 0 at the end.
int nextLineIn(QIODevice& file, std::vector<char>& buffer, QByteArray& spill, const char*& data)
{
    const qint64 n = file.readLine(buffer.data(), qint64(buffer.size()));
    if (n <= 0)
        return 0;
    if (buffer[size_t(n) - 1] == '\n' || n < qint64(buffer.size()) - 1) {
        data = buffer.data();
        return int(n);
    }
    // The first piece must be copied before nextLine() reads the rest of the line into the same
    // buffer. As the result lies in the buffer or in spill, the next call overwrites it.
    spill = QByteArray(buffer.data(), int(n));
    spill.append(nextLine(file, buffer));
    data = spill.constData();
    return spill.size();
}

} // namespace

// Takes "# name 0 = prDM: Pressure, Digiquartz [db]" apart into index 0, name "prDM" and the
// description after the first colon. A line without "=", without ":" or without a number from 0 up
// leaves the members at their defaults, and analyzeImportFile() drops it by its isValid() test.
RSeabirdVar::RSeabirdVar(const QString& line)
{
    const QString rest = without(line, QStringLiteral("# name "));
    const int equals = rest.indexOf(QLatin1Char('='));
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (equals < 0 || colon < 0)
        return;
    bool ok = false;
    const int number = rest.left(equals).trimmed().toInt(&ok);
    if (!ok || number < 0)
        return;
    index = number;
    name = colon > equals ? rest.mid(equals + 1, colon - equals - 1).trimmed() : QString();
    description = rest.mid(colon + 1).trimmed();
}

// The short names are matched exactly, including upper and lower case. Names added here for a unit
// that needs converting must also be added to the matching set in convertToPressure(), which
// leaves names it does not list unchanged.
bool RSeabirdVar::isDepthOrPressureVar() const
{
    static QSet<QString> set;
    static const QSet<QString>& names
        = namesIn({"prM",  "prDM", "pr50M", "prSM", "prdM", "prE",  "prDE",  "pr50E", "prSE",  "prdE",  "fgp0", "fgp1",
                   "fgp2", "fgp3", "fgp4",  "fgp5", "fgp6", "fgp7", "depSM", "depFM", "dNMEA", "depSF", "depFF"},
                  set);
    return names.contains(name);
}

// The last row is inclusive, so a file without scans, given as rows 0 to -1, has a sample count of
// 0.
RSeabirdCastInfo::RSeabirdCastInfo(int number, CastType type, const QString& name, const QDateTime& dateTime,
                                   double longitude, double latitude, double bottomDepth, int firstRow, int lastRow)
    : number(number), type(type), name(name), dateTime(dateTime), longitude(longitude), latitude(latitude),
      bottomDepth(bottomDepth), firstSample(firstRow), sampleCount(lastRow - firstRow + 1)
{
}

// A negative row count leaves out the test against the end of the data. The sum is made in 64
// bits, as two large ints could overflow.
bool RSeabirdCastInfo::isValid(int rowCount) const
{
    if (longitude == miss || latitude == miss || firstSample < 0 || sampleCount < 1)
        return false;
    return rowCount < 0 || int64_t(firstSample) + sampleCount <= rowCount;
}

RSeabirdFileReader::RSeabirdFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath,
                                       double binSize, bool splitCasts)
    : RFileReader(importer, userFilePath, importFilePath), binSize(binSize), splitCasts(splitCasts)
{
}

// Clears what an earlier analysis found, then sorts the header lines by their prefixes until
// "*END*". The file stays open at the first data line, from where checkFirstScan() reads on.
// Without an "*END*" line headerEndLine stays -1 and prepareReadyRead() later finds no scans.
bool RSeabirdFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    headerEndLine = -1;
    vars.clear();
    castLines.clear();
    metaData.clear();
    badFlag.clear();
    startTime.clear();
    depthVar = RSeabirdVar();
    depthPosition = -1;
    QFile file(importPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (messages)
            messages->appendErrorMsg(msgNOPEN);
        return false;
    }
    int number = 0;
    std::vector<char> buffer(4096);
    QByteArray spill;
    while (!file.atEnd()) {
        const char* bytes = nullptr;
        const int length = nextLineIn(file, buffer, spill, bytes);
        const QString line = headerLine(bytes, length);
        ++number;
        if (line.startsWith(QLatin1String("# name"))) {
            const RSeabirdVar v(line);
            if (!v.isValid())
                continue;
            vars.append(v);
            // The first column with a known depth or pressure name wins. Its position in vars is
            // kept apart from its index: the position selects the memory region, the index the
            // field on a data line, and the two differ once a "# name" line has been dropped or
            // numbers are left out.
            if (depthPosition < 0 && v.name != QLatin1String("flag") && v.name != QLatin1String("scan")
                && v.isDepthOrPressureVar()) {
                depthVar = v;
                depthPosition = vars.size() - 1;
            }
        } else if (line.startsWith(QLatin1String("# bad_flag ="))) {
            badFlag = without(line, QStringLiteral("# bad_flag =")).trimmed();
        } else if (line.startsWith(QLatin1String("# start_time ="))) {
            // The instrument's clock, followed by a note of its source in brackets.
            startTime = without(line, QStringLiteral("# start_time =")).section(QLatin1Char('['), 0, 0).simplified();
        } else if (line.startsWith(QLatin1String("* cast"))) {
            // Trimmed because parseCastLine() takes everything before the first blank as the cast
            // number.
            castLines.append(without(line, QStringLiteral("* cast")).trimmed());
        } else if (line.startsWith(QLatin1String("* NMEA"))) {
            insertPair(metaData, without(line, QStringLiteral("* NMEA")), QLatin1Char('='));
        } else if (line.startsWith(QLatin1String("**"))) {
            insertPair(metaData, without(line, QStringLiteral("**")), QLatin1Char(':'));
        } else if (line.startsWith(QLatin1String("*END*"))) {
            // The data lines are counted when they are read.
            headerEndLine = number;
            break;
        }
    }
    // The fields of a scan are counted by the highest index, not by the number of names: names for
    // the columns 0, 1 and 4 still need lines of 5 values.
    scanColumns = 0;
    for (const RSeabirdVar& v : qAsConst(vars))
        scanColumns = std::max(scanColumns, v.index + 1);
    if (!createImportVarsFromImportFile(messages, nullptr))
        return false;
    return checkFirstScan(file, number, messages);
}

// Expects the file just behind the "*END*" line, and that line's number. It reads on until a scan
// has a blank-separated value for every column, so the width may come from a later scan than the
// one that is checked. That first scan must have the right number of values or be cuttable by this
// width, else the file is refused.
bool RSeabirdFileReader::checkFirstScan(QFile& file, int number, RMessageList* messages)
{
    columnWidth = 0;
    if (headerEndLine < 0)
        return true;
    std::vector<const char*> begins;
    std::vector<const char*> ends;
    QByteArray first;
    int firstNumber = 0;
    int firstFields = 0;
    bool shown = false;
    std::vector<char> buffer(4096);
    QByteArray spill;
    // The first scan with a value for every column shows the width of the columns.
    while (!shown && !file.atEnd()) {
        const char* line = nullptr;
        const int length = nextLineIn(file, buffer, spill, line);
        ++number;
        const int fields = length > 0 ? splitFields(line, length, begins, ends) : 0;
        if (fields == 0)
            continue;
        if (first.isNull()) {
            // A copy, because the line lies in the buffer that the next round overwrites.
            first = QByteArray(line, length);
            firstNumber = number;
            firstFields = fields;
        }
        if (fields == scanColumns) {
            columnWidth = columnWidthShownBy(line, length, scanColumns, begins, ends);
            shown = true;
        }
    }
    // When values touch in every scan, none shows the width, and the usual Sea-Bird width is tried
    // instead.
    if (!shown)
        columnWidth = seabirdColumnWidth;
    // A header without any scan after it passes here. Otherwise, with 5 columns of width 11, a
    // first scan of 3 fields passes only if it is 55 characters long and each piece of 11 holds a
    // number or the bad value.
    if (first.isNull() || firstFields == scanColumns
        || splitColumns(first.constData(), first.size(), scanColumns, columnWidth, badFlag.toUtf8(), begins, ends))
        return true;
    // Values in the wrong variables are worse than no import.
    if (messages)
        messages->appendErrorMsg(
            QStringLiteral("The header names %1 columns, but the first scan (line=%2) holds %3 values. File discarded.")
                .arg(scanColumns)
                .arg(firstNumber)
                .arg(firstFields));
    return false;
}

bool RSeabirdFileReader::createImportVarsFromImportFile(RMessageList*, const QMap<QString, QString>*)
{
    if (vars.isEmpty())
        return false;
    // The connections lead to import variables, as extractMetaValues() shows, so they are cut
    // before the list of import variables is cleared.
    disconnectTargetVars(dataConnections);
    disconnectTargetVars(metaConnections);
    clearImportVarList();
    primaryImportVar = nullptr;
    dataField = QELCollection::Ocean;
    dataType = QELCollection::Profiles;
    sampleQFSetID = QELQualityFlagSet::QEL;
    deleteCollectionInfo();

    QELVarPtrList standard = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    standard.append(RMetaVarInfoSet::bottomDepthVar());
    standard.append(RMetaVarInfoSet::primaryVarMinMaxVars());
    // Has to come before the loop below, which builds the import variables from these entries.
    if (standard.size() > 1)
        standard[1]->setValueType(QELVariable::INDEXED_TEXT, 21);
    for (QELVariable* v : qAsConst(standard))
        importVars.append(new RImportVariable(*v));
    standard.clear();

    // These variables have no data column, hence the in-file id -1. Their keys name entries of
    // metaData in lower case, separated by " | ", and extractMetaValues() takes the first one that
    // has a value. "cast type" is put there by extractMetaValues(), and "comments" by
    // prepareReadyRead() when it can write the comments file.
    const struct
    {
        const char* name;
        QELVariable::VarType type;
        const char* keys;
    } textMetaVars[] = {{"Cast Type", QELVariable::METABASIC, "cast type"},
                        {"Comments", QELVariable::METACOMMENTSLINK, "comments"},
                        {"Operator", QELVariable::METABASIC, "operator"},
                        {"Ship", QELVariable::METABASIC, "ship | vessel"}};
    for (const auto& m : textMetaVars)
        createImportVar(-1, QString::fromLatin1(m.name), QString(), 0, m.type, QELVariable::INDEXED_TEXT, 4,
                        QELQualityFlagSet::QEL, QString::fromLatin1(m.keys));

    // The primary variable: the depth or pressure column by its short name, else the first one
    // labelled depth or pressure, else one labelled with the word time ("Altimeter" is no time)
    // or Julian days, which makes the file a time series.
    RImportVariable* depthLabelled = nullptr;
    RImportVariable* timeLabelled = nullptr;
    for (int k = 0; k < vars.size(); ++k) {
        const RSeabirdVar& column = vars[k];
        // The flag column gets no variable, but k goes on counting, so the ids of the later
        // columns still match their positions.
        if (column.name == QLatin1String("flag"))
            continue;
        const QString label = column.description.toLower();
        const bool isTime = containsWord(label, QLatin1String("time")) || label.contains(QLatin1String("julian days"));
        // Times count from a reference (the scan start, the year, 1970): a float keeps seconds since
        // 1970 only to two minutes.
        const QELVariable::ValueType valueType = isTime ? QELVariable::DOUBLE : QELVariable::FLOAT;
        // The in-file id is the column's position in the "# name" list, where its values are kept.
        RImportVariable* v = createImportVar(k, column.description, 2, QELVariable::BASIC, valueType,
                                             QELVariable::valueByteSize(valueType, 0), QELQualityFlagSet::QEL,
                                             QString());
        if (k == depthPosition)
            primaryImportVar = v;
        if (!depthLabelled && (label.contains(QLatin1String("depth")) || label.contains(QLatin1String("pressure"))))
            depthLabelled = v;
        if (!timeLabelled && isTime)
            timeLabelled = v;
    }
    if (!primaryImportVar)
        primaryImportVar = depthLabelled;
    // Time is the last resort: a file with both a time and a depth column stays a profile. With
    // none of these the method returns false and the analysis fails.
    if (!primaryImportVar && timeLabelled) {
        primaryImportVar = timeLabelled;
        dataType = QELCollection::TimeSeries;
    }
    return primaryImportVar != nullptr;
}

// currentCast is the cast read last, or -1 before the first, and readStation() raises it before
// asking here. After the last cast this is therefore still false; the next readStation() call
// moves past the end and returns 0.
bool RSeabirdFileReader::isAtEnd() const
{
    return !readPrepared || currentCast >= casts.size();
}

// With 4 casts it gives 0 before the first, 250 after the first and 1000 after the last.
int RSeabirdFileReader::permilleRead() const
{
    return casts.isEmpty() ? 1000 : (currentCast + 1) * 1000 / casts.size();
}

// Uses the caller's memory area if one is set, else the reader's own. The index is a column's
// position in vars, or negative for a work array.
double* RSeabirdFileReader::region(int index) const
{
    RMemArea* area = memArea ? memArea : const_cast<RMemArea*>(&ownArea);
    return reinterpret_cast<double*>(area->regionAddress(index));
}

// The array covers the scans of the whole file, not of one cast, in the file's own unit and with
// missing values marked. It is null until prepareReadyRead() has succeeded.
const double* RSeabirdFileReader::columnValues(int position) const
{
    return readPrepared && position >= 0 && position < vars.size() ? region(position) : nullptr;
}

// Does its work once; later calls return at once. It copies the header into a comments file, sizes
// and places the arrays, parses the scans and builds the casts. Where it returns false,
// readPrepared stays false and isAtEnd() reports the end.
bool RSeabirdFileReader::prepareReadyRead()
{
    if (readPrepared)
        return true;

    const QString commentsPath = newCommentsFilePath(commentsDirPath(), importPath);
    QFile comments(commentsPath);
    const bool hasComments = !commentsPath.isEmpty() && comments.open(QIODevice::WriteOnly | QIODevice::Text);
    // Replaces a "comments" entry read from the header, so the station's Comments value names the
    // file.
    if (hasComments)
        metaData.insert(QStringLiteral("comments"), QFileInfo(commentsPath).fileName());

    const int n = vars.size();
    QFile file(importPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The file is mapped where it can be, else read whole: lines are parsed where they lie.
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    QByteArray whole;
    if (!mapped && size > 0)
        whole = file.readAll();
    const char* p = mapped ? reinterpret_cast<const char*>(mapped) : whole.constData();
    const char* const stop = p + (mapped ? size : whole.size());

    // Only lines with a field for every column can become samples, so the block never outgrows
    // what the file's bytes can hold.
    const int rows = headerEndLine > 0 ? dataLineCount(p, stop, headerEndLine, scanColumns, columnWidth) : 0;
    // 64-bit sizes: the arena takes blocks of at most INT_MAX bytes.
    const int64_t rowBytes = int64_t(std::max(rows, 1)) * 8;
    // All arrays share one block: 20 columns and the 4 work arrays take 192 bytes per scan, so the
    // limit lies near 11 million scans.
    const int64_t blockBytes = int64_t(n + workArrays) * rowBytes;
    if (blockBytes > INT_MAX)
        return false;
    RMemArea* area = memArea ? memArea : &ownArea;
    area->clear();
    char* block = area->request(int(blockBytes));
    if (!block)
        return false;
    // With 100 rows an array has 800 bytes: region -4 starts at offset 0, region -2 at 1600 and
    // the first column at 3200.
    for (int index = -workArrays; index < n; ++index)
        if (!area->place(index, int((index + workArrays) * rowBytes), int(rowBytes)))
            return false;

    std::vector<double*> arrays(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        arrays[size_t(k)] = region(k);
    std::vector<const char*> begins;
    std::vector<const char*> ends;
    const QByteArray bad = badFlag.toUtf8();
    sampleCount = 0;
    skippedLines.clear();
    skippedFieldCounts.clear();
    int number = 0;
    while (p < stop) {
        const char* newline = static_cast<const char*>(std::memchr(p, '\n', size_t(stop - p)));
        const char* const lineBegin = p;
        const char* const lineEnd = newline ? newline : stop;
        p = newline ? newline + 1 : stop;
        ++number;
        // The header lines, "*END*" included, go to the comments file. Carriage returns are taken
        // off, because a file opened as text writes the platform's own line end and would
        // otherwise double them on Windows.
        if (headerEndLine < 0 || number <= headerEndLine) {
            if (hasComments) {
                const char* e = lineEnd;
                while (e > lineBegin && e[-1] == '\r')
                    --e;
                comments.write(lineBegin, e - lineBegin);
                comments.write("\n");
            }
            continue;
        }
        const int length = int(lineEnd - lineBegin);
        const int fields = splitFields(lineBegin, length, begins, ends);
        if (fields == 0)
            continue;
        // Cutting by width is tried only after the split at blanks has given the wrong count. It
        // refills both vectors with one entry per column, so from here on each index in vars is a
        // valid position in them.
        if (fields != scanColumns
            && !splitColumns(lineBegin, length, scanColumns, columnWidth, bad, begins, ends)) {
            skippedLines.append(number);
            skippedFieldCounts.append(fields);
            continue;
        }
        // A scan in which every field is the bad value is dropped without a warning. When the
        // header gives no bad value this test drops nothing.
        bool allBad = !bad.isEmpty();
        for (int f = 0; f < scanColumns && allBad; ++f)
            allBad = isBadValue(begins[size_t(f)], ends[size_t(f)], bad);
        if (allBad)
            continue;
        // sampleCount is the write position in all arrays, which have room for this many rows.
        if (sampleCount >= rows)
            break;
        // The field is picked by the column's index on the line and stored under its position k in
        // vars.
        for (int k = 0; k < n; ++k) {
            const char* b = begins[size_t(vars[k].index)];
            const char* e = ends[size_t(vars[k].index)];
            arrays[size_t(k)][sampleCount] = isBadValue(b, e, bad) ? miss : fieldValue(b, e);
        }
        ++sampleCount;
    }
    file.close();

    // The raw column will do here, without conversion to pressure: parseCastLine() just looks for
    // the largest value, which is the deepest in any of the units.
    const double* pressures = depthPosition >= 0 ? region(depthPosition) : nullptr;
    casts.clear();
    currentCast = -1;
    // Without cast lines the whole file is one cast, marked by the index -1, for which the first
    // entry of each header list is used.
    if (castLines.isEmpty()) {
        casts = parseCastLine(QString(), -1, 0, sampleCount, pressures, splitCasts);
    } else {
        for (int i = 0; i < castLines.size(); ++i)
            casts.append(parseCastLine(castLines[i], i, castLines.size(), sampleCount, pressures, splitCasts));
    }
    readPrepared = true;
    return true;
}

void RSeabirdFileReader::performPostReadActions(RMessageList* messages)
{
    if (!messages || skippedLines.isEmpty())
        return;
    for (int i = 0; i < skippedLines.size(); ++i)
        messages->appendWarningMsg(QStringLiteral("Scan skipped (line=%1): %2 values where the header names %3 columns.")
                                       .arg(skippedLines[i])
                                       .arg(skippedFieldCounts[i])
                                       .arg(scanColumns));
    // Blank lines and scans made up of bad values are in neither number.
    messages->appendMsg(QStringLiteral("SCAN SUMMARY:   Kept=%1\tSkipped=%2").arg(sampleCount).arg(skippedLines.size()),
                        RMessageList::Plain);
}

QString RSeabirdFileReader::commentsDirPath() const
{
    const RCollection* target = collection();
    return target ? target->commentsDir() : QString();
}

QString RSeabirdFileReader::metaDataStringByKey(const QString& key, const QString& defaultValue) const
{
    // Keys are stored in lower case by insertPair(), so a lookup must lower them too.
    return metaData.value(key.toLower(), defaultValue);
}

// A header value may list one entry per cast. For "12.5, 13.0" the cast index 1 gives "13.0", and
// a higher index gives the last entry as well, so a single entry serves all casts. An index of -1
// takes the first.
QString RSeabirdFileReader::listEntry(const QString& key, int castIndex) const
{
    const QString value = metaData.value(key.toLower());
    if (value.isEmpty())
        return QString();
    const QStringList entries = value.split(QLatin1Char(','));
    const int i = castIndex < 0 ? 0 : std::min(castIndex, int(entries.size()) - 1);
    return entries.value(i).trimmed();
}

// Three casts in "ctd07.cnv" without a station entry are told apart by their numbers, as in "ctd07
// cast=2". With the entry "A1, A2, A3" the second cast is "A2" and gets no suffix. Several casts
// that share one station entry get the suffix too.
QString RSeabirdFileReader::stationName(int castIndex, int castNumber, int castLineCount) const
{
    const QString list = metaData.value(QStringLiteral("station"));
    QString name
        = list.isEmpty() ? QFileInfo(importPath).completeBaseName() : listEntry(QStringLiteral("station"), castIndex);
    if (castLineCount > 1 && castNumber > 0 && list.split(QLatin1Char(',')).size() < 2)
        name += QStringLiteral(" cast=%1").arg(castNumber);
    return name.simplified();
}

double RSeabirdFileReader::longitude(int castIndex) const
{
    return extractedLatLon(listEntry(QStringLiteral("Longitude"), castIndex));
}

double RSeabirdFileReader::latitude(int castIndex) const
{
    return extractedLatLon(listEntry(QStringLiteral("Latitude"), castIndex));
}

double RSeabirdFileReader::bottomDepth(int castIndex) const
{
    bool ok = false;
    const double v = listEntry(QStringLiteral("Bottom Depth [m]"), castIndex).toDouble(&ok);
    // Missing rather than 0, so that extractMetaValues() leaves the bottom depth unset.
    return ok && std::isfinite(v) ? v : miss;
}

QDateTime RSeabirdFileReader::dateTime(int castIndex) const
{
    const QString format = QStringLiteral("MMM dd yyyy hh:mm:ss");
    const QString entry = listEntry(QStringLiteral("UTC (Time)"), castIndex);
    const QDateTime utc = entry.isEmpty() ? QDateTime() : dateTimeFromString(entry, format);
    // Without an NMEA time (absent, or written "none") the cast started at the instrument's time.
    return utc.isValid() || startTime.isEmpty() ? utc : dateTimeFromString(startTime, format);
}

QList<RSeabirdCastInfo> RSeabirdFileReader::parseCastLine(const QString& line, int castIndex, int castLineCount,
                                                          int rowCount, const double* pressures, bool split) const
{
    // Starts from a cast over all scans with the first entry of each list. A single cast line
    // changes its number and time only; sample ranges and entries per cast apply from two cast
    // lines on.
    RSeabirdCastInfo cast(std::max(1, castIndex + 1), RSeabirdCastInfo::Undefined,
                          stationName(castIndex, -1, castLineCount), dateTime(0), longitude(0), latitude(0),
                          bottomDepth(0), 0, rowCount - 1);
    if (castIndex != -1 && !line.isEmpty()) {
        // "<number> <dd MMM yyyy hh:mm:ss> samples <first> to <last>, ..."
        const int blank = line.indexOf(QLatin1Char(' '));
        bool ok = false;
        int number = blank > 0 ? line.left(blank).toInt(&ok) : line.toInt(&ok);
        if (!ok)
            number = 1;
        cast.number = number;
        // In "5 12 Mar 2005 10:11:12 samples 1 to 2400, avg = 1" the number ends at the first
        // blank and the time lies between it and " samp". The words from there on are "samples",
        // "1", "to" and "2400,", which give the rows 0 to 2399. A number that cannot be read falls
        // back to the start or end of the data.
        const int samp = line.indexOf(QLatin1String(" samp"));
        if (blank > 0 && samp > blank) {
            const QDateTime when = dateTimeFromString(line.mid(blank + 1, samp - blank - 1).simplified(),
                                                      QStringLiteral("dd MMM yyyy hh:mm:ss"));
            if (when.isValid())
                cast.dateTime = when;
        }
        // 64 bits: the sample numbers are the file's and may be anything.
        int64_t first = 0;
        int64_t last = int64_t(rowCount) - 1;
        if (samp >= 0) {
            const QStringList words = line.mid(samp + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const int f = words.value(1).toInt(&ok);
            first = ok ? int64_t(f) - 1 : 0;
            const QString lastWord = words.value(3).section(QLatin1Char(','), 0, 0);
            const int l = lastWord.toInt(&ok);
            last = ok ? int64_t(l) - 1 : int64_t(rowCount) - 1;
        }
        if (castLineCount > 1) {
            cast.name = stationName(castIndex, number, castLineCount);
            cast.longitude = longitude(castIndex);
            cast.latitude = latitude(castIndex);
            cast.bottomDepth = bottomDepth(castIndex);
            // Keeps the cast within the stored rows: of 1000 rows, samples 901 to 1200 give 900 as
            // first row and 100 samples. A cast starting behind the data gets 0 samples, for which
            // readStation() returns 0.
            first = std::clamp<int64_t>(first, 0, rowCount);
            cast.firstSample = int(first);
            cast.sampleCount
                = int(std::clamp<int64_t>(std::min(last - first + 1, int64_t(rowCount) - first), 0, rowCount));
        }
    }

    if (pressures && split && cast.sampleCount > 0 && cast.firstSample >= 0) {
        int deepest = -1;
        for (int i = 0; i < cast.sampleCount; ++i) {
            const double p = pressures[cast.firstSample + i];
            // The strict comparison keeps the first of several equally deep scans.
            if (present(p) && (deepest < 0 || p > pressures[cast.firstSample + deepest]))
                deepest = i;
        }
        const double percent = deepest < 0 ? -1 : double(deepest) * 100.0 / double(cast.sampleCount);
        // A turning point near either end means that the cast runs one way, and it stays whole.
        // With the deepest of 1000 scans at row 600 (60 percent), the down-cast gets 601 scans and
        // the up-cast 400, as both include the deepest one. If all pressures are missing, -1
        // prevents the split.
        if (percent >= 10 && percent <= 90) {
            RSeabirdCastInfo down = cast;
            down.type = RSeabirdCastInfo::DownCast;
            down.sampleCount = deepest + 1;
            RSeabirdCastInfo up = cast;
            up.type = RSeabirdCastInfo::UpCast;
            up.firstSample = cast.firstSample + deepest;
            up.sampleCount = cast.sampleCount - deepest;
            return {down, up};
        }
    }
    return {cast};
}

// Picks one conversion by the column's short name and applies it in place, skipping missing values
// so that their marker survives. Names outside the four sets, such as "prDM", keep their values.
void RSeabirdFileReader::convertToPressure(int n, double* values, const QString& columnName, double latitude)
{
    static QSet<QString> metresSet;
    static QSet<QString> feetSet;
    static QSet<QString> psiSet;
    static QSet<QString> kPaSet;
    static const QSet<QString>& metres = namesIn({"depSM", "depFM", "dNMEA"}, metresSet);
    static const QSet<QString>& feet = namesIn({"depSF", "depFF"}, feetSet);
    static const QSet<QString>& psi = namesIn({"prE", "prDE", "pr50E", "prSE", "prdE"}, psiSet);
    static const QSet<QString>& kPa = namesIn({"fgp0", "fgp1", "fgp2", "fgp3", "fgp4", "fgp5", "fgp6", "fgp7"}, kPaSet);
    double (*convert)(double, double) = nullptr;
    if (metres.contains(columnName))
        convert = decibarsFromMeters;
    else if (feet.contains(columnName))
        convert = decibarsFromFeet;
    else if (psi.contains(columnName))
        convert = decibarsFromPSI;
    else if (kPa.contains(columnName))
        convert = decibarsFromKPa;
    if (!convert || !values)
        return;
    for (int i = 0; i < n; ++i)
        if (present(values[i]))
            values[i] = convert(values[i], latitude);
}

// Takes name, position, time and bottom depth from the cast, and the texts of the other connected
// variables from the header entries. An invalid time leaves the date fields as clearMetaData()
// left them.
void RSeabirdFileReader::extractMetaValues(RImportStation* station, const RSeabirdCastInfo* cast)
{
    station->clearMetaData();
    RCoreMetaData& core = station->coreMetaData();
    core.cruise = metaDataStringByKey(QStringLiteral("Cruise"), QStringLiteral("unknown"));
    core.station = cast->name;
    core.type = QStringLiteral("C");
    core.longitude = cast->longitude;
    core.latitude = cast->latitude;
    if (cast->dateTime.isValid()) {
        const QDate d = cast->dateTime.date();
        const QTime t = cast->dateTime.time();
        core.year = d.year();
        core.month = d.month();
        core.day = d.day();
        core.hour = t.hour();
        core.minute = t.minute();
        core.second = t.second() + t.msec() / 1000.0;
    }
    // Indexed by the cast's type, so the order must follow the values of CastType. The entry is
    // replaced for each station, before the loop below looks it up.
    static const char* const castTypes[] = {"undefined", "down-cast", "up-cast"};
    metaData.insert(QStringLiteral("cast type"), QString::fromLatin1(castTypes[int(cast->type)]));

    const QELCollectionInfo* info = station->collectionInfo();
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        if (it.key() <= QELVariable::ACCESSIONNUMBERID)
            continue;
        const QELVariable* target = info ? info->metaVar(it.key()) : nullptr;
        if (!target)
            continue;
        QString text;
        if (target->type() == QELVariable::METABOTDEPTH) {
            if (present(cast->bottomDepth))
                text = QString::number(cast->bottomDepth, 'g', 6);
        } else {
            // The header keys are listed in the comment of the import variable, else of the target.
            const RImportVariable* source = it.value() ? it.value()->importVariable() : nullptr;
            const QString keys
                = source && !source->commentLabel().isEmpty() ? source->commentLabel() : target->commentLabel();
            // The keys are tried in order: for "ship | vessel" the vessel entry counts only if
            // there is none for ship.
            for (const QString& key : keys.split(QStringLiteral(" | "), Qt::SkipEmptyParts)) {
                text = metaData.value(key.trimmed().toLower());
                if (!text.isEmpty())
                    break;
            }
        }
        if (!text.isEmpty())
            station->setMetaValue(it.key(), text, target->defaultQfVal(), nullptr);
    }
}

// Each call uses up one cast, even when it returns 0 because the cast is empty or its time or
// position is refused. A result of 0 is thus not by itself the end of the file; isAtEnd() tells.
int RSeabirdFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    ++currentCast;
    if (isAtEnd() || !station)
        return 0;
    const RSeabirdCastInfo cast = casts[currentCast];
    const int n = cast.sampleCount;
    if (n <= 0 || cast.firstSample < 0 || cast.firstSample + n > sampleCount)
        return 0;
    int outCount = n;
    bool binning = false;
    double start = 0;
    double half = 0;
    // The integer arrays fit because a region has 8 bytes per stored row and neither the scans nor
    // the bins of a cast outnumber the rows. Their contents last for one station.
    int* bins = reinterpret_cast<int*>(region(-3));
    int* members = reinterpret_cast<int*>(region(-4));
    double* pressures = region(-2);

    // Needs a column known by its short name; one found just by its label leaves the scans
    // unbinned. The conversion works on a copy, since the column itself is delivered in the file's
    // unit and may be used by another cast.
    if (depthPosition >= 0 && binSize > 0) {
        std::copy_n(region(depthPosition) + cast.firstSample, n, pressures);
        convertToPressure(n, pressures, depthVar.name, cast.latitude);
        double lo = 0;
        double hi = 0;
        double diffSum = 0;
        int count = 0;
        double previous = miss;
        for (int i = 0; i < n; ++i) {
            const double p = pressures[i];
            if (!present(p))
                continue;
            if (count == 0) {
                lo = hi = p;
            } else {
                lo = std::min(lo, p);
                hi = std::max(hi, p);
                diffSum += std::fabs(p - previous);
            }
            previous = p;
            ++count;
        }
        // The mean step between neighbouring present pressures. Binning goes ahead only if it is
        // smaller than the bin: steps of 0.05 are averaged into bins of 1, steps of 2 are left as
        // they are.
        const double d = count > 1 ? std::max(0.0, diffSum / (count - 1)) : 0.0;
        if (count > 0 && d < binSize) {
            half = binSize / 2;
            // Bins are centred on multiples of the bin size. For pressures from 3.2 to 10.4 and a
            // size of 1, the first centre is 3 and the last 10, which makes 8 bins; 3.2 falls into
            // bin 0 and 10.4 into bin 7.
            start = std::ceil((lo - half) / binSize) * binSize;
            const double binCount
                = std::floor((std::floor((hi + half) / binSize) * binSize - start) / binSize + 0.5) + 1;
            // More bins than scans would leave gaps and could overrun the work array of member
            // counts, so the scans are then delivered unbinned.
            if (binCount >= 1 && binCount <= n) {
                binning = true;
                outCount = int(binCount);
                for (int i = 0; i < n; ++i) {
                    const double p = pressures[i];
                    const double k = present(p) ? std::trunc((p - (start - half)) / binSize) : -1;
                    bins[i] = k >= 0 && k < outCount ? int(k) : -1;
                }
            }
        }
    }

    station->clearData();
    station->setSampleCount(outCount);
    extractMetaValues(station, &cast);
    // Must follow extractMetaValues(), which fills the values checked here.
    if (!checkDateTimePosition(station->coreMetaData(), messages, -1, QString()))
        return 0;

    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        RNcConnection c(*this, it, station);
        if (!c.container)
            continue;
        std::vector<double>& out = c.container->values;
        out.assign(size_t(outCount), miss);
        const double* column
            = c.infileID >= 0 && c.infileID < vars.size() ? region(c.infileID) + cast.firstSample : nullptr;
        // A connection without a column in the file gets its default value in every sample.
        if (!column) {
            std::fill(out.begin(), out.end(), c.defaultValue);
        } else if (!binning) {
            for (int i = 0; i < n; ++i)
                out[size_t(i)] = present(column[i]) ? column[i] * c.factor + c.offset : miss;
        } else {
            // Counted anew for each variable, because a scan may have a value in one column and
            // none in another.
            std::fill_n(members, outCount, 0);
            for (int i = 0; i < n; ++i) {
                const int k = bins[i];
                if (k < 0 || !present(column[i]))
                    continue;
                // The first value replaces the missing marker, and later ones are added to it. The
                // depth or pressure column is treated alike, so a bin reports the mean of its
                // scans and not its centre.
                out[size_t(k)] = members[k] == 0 ? column[i] : out[size_t(k)] + column[i];
                ++members[k];
            }
            // Factor and offset are applied once, to the mean. A bin without values keeps the
            // missing marker.
            for (int k = 0; k < outCount; ++k)
                if (members[k] > 0)
                    out[size_t(k)] = out[size_t(k)] / members[k] * c.factor + c.offset;
        }
        // No flags in the file: the target's default for a value, its missing flag otherwise.
        const char missFlag = c.targetVar ? c.targetVar->missQfVal() : c.defaultFlag;
        c.container->flags = QByteArray(outCount, missFlag);
        for (int k = 0; k < outCount; ++k)
            if (present(out[size_t(k)]))
                c.container->flags[k] = c.defaultFlag;
        // Comes last, when the container's values and flags are final.
        c.container->updateNonMissDataCount();
    }
    return outCount;
}
