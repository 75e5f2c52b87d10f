/*
 * Writes stations of a collection in two WHP exchange layouts: one comma-separated bottle file
 * holding the samples of the listed stations, or a zip archive with one CTD text file per station.
 * Both exports turn the requested variables into column descriptions once, before the station
 * loop, and then for each station refill the columns' arrays, build the header values and print
 * sample lines through a buffering writer. The column descriptions are shared state: their
 * pointers refer to the arrays of the station last read, so loading has to follow each read and
 * precede all printing. The target gets its new content only at the end, by a commit or a rename,
 * and an aborted or failed run ends without that step. System error numbers are collected along
 * the way, with errno cleared before the calls that may set it, and handed back through an
 * optional pointer.
 */
#include "collops/RCollection.h"

#include "collection/PStation.h"
#include "collection/QELQualityFlagSet.h"
#include "collops/RStation.h"
#include "science/EOS80.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"
#include "util/RProgress.h"
#include "util/RSaveFile.h"
#include "util/System.h"
#include "util/ZipDevice.h"
#include "util/host/RMainWindowServices.h"

#include <QBitArray>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using V = QELVariable;

// Stations between two progress steps, which are also the only points where a run can be aborted.
// With 60 stations the level gets 3 steps, taken at stations 0, 20 and 40.
constexpr int progressStride = 20;
// Runs of 10 stations or fewer get no progress reporter, and so cannot be interrupted.
constexpr int progressMinimum = 11;
// Bytes (524288) that trigger a write. The test is made at line ends only, so the buffer can
// exceed this by the rest of a line; reserving twice the size leaves room for that.
constexpr int flushSize = 1 << 19;
// umol of O2 in one ml, and the sea-water density (kg/l) taken for the ml/l oxygen.
constexpr double umolPerMl = 44.6596;
constexpr double seaWaterDensity = 1.025;
// Stands for a missing value in data columns and in the position and depth fields, and replaces a
// number that does not fit the output buffer.
const char* const missText = "-999";
// The archive's status after a write of its file failed (the zip library's ZIP_ERRNO).
constexpr int zipWriteFailure = -1;

// The main window's clock takes precedence over the system clock. Each export calls this once, so
// that the stamp line, the creation time and the times of the zip entries agree.
QDateTime now()
{
    RMainWindowServices* window = RMainWindowServices::installed();
    return window ? window->currentDateTime() : QDateTime::currentDateTime();
}

// A text inside a comma-separated line: a comma, carriage return or line feed would shift the
// columns or end the line.
QByteArray fieldText(const QString& text)
{
    return exportFieldText(text, QStringLiteral(",")).toUtf8();
}

// A text after "#": one header line whatever it holds.
QByteArray commentText(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.toUtf8();
}

// Decides between whole-number and decimal output; types not listed here are printed with decimals
// when numeric.
bool isIntegerValueType(V::ValueType type)
{
    return type == V::BYTE || type == V::SHORT || type == V::INTEGER || type == V::UNSIGNED_SHORT
        || type == V::UNSIGNED_INTEGER || type == V::SIGNED_BYTE;
}

// Lines gathered in one buffer that goes out in large pieces.
class LineWriter
{
public:
    // The device must outlive the writer. Nothing is flushed on destruction, so the owner has to
    // call flush() after the last text, or the tail of the output is lost.
    explicit LineWriter(QIODevice& device) : device(device) { bytes.reserve(2 * flushSize); }

    void put(char c) { bytes.append(c); }
    void put(const char* text) { bytes.append(text); }
    void put(const char* text, int n) { bytes.append(text, n); }
    void put(const QByteArray& text) { bytes.append(text); }
    void line(const QByteArray& text)
    {
        bytes.append(text);
        endLine();
    }
    void endLine()
    {
        bytes.append('\n');
        // The result can be ignored here because a failure is remembered, and the caller's last
        // flush() reports it.
        if (bytes.size() >= flushSize)
            flush();
    }
    // Returns false from the first failed write on, even when called with an empty buffer. A later
    // piece is never written after a lost one, so the output cannot have a hole in its middle.
    bool flush()
    {
        if (!failed && !bytes.isEmpty()) {
            errno = 0;
            // A short write counts as a failure too; where the system left no error number, EIO
            // stands in, so that writeError() is nonzero after every failure.
            if (device.write(bytes) != bytes.size()) {
                failed = true;
                error = errno ? errno : EIO;
            }
        }
        // Cleared after a failure as well, which keeps memory bounded while the caller goes on to
        // the end of its loop.
        bytes.clear();
        return !failed;
    }
    // The system's error number of the write that failed; 0 while none did.
    int writeError() const { return error; }

private:
    QIODevice& device;
    QByteArray bytes;
    bool failed = false;
    int error = 0;
};

// WOCE flags that speak of a measured value, by file kind: a missing value written with one of them
// takes the kind's flag of a sample not drawn.
bool bottleFlagOfValue(char f)
{
    return f == '2' || f == '3' || f == '4' || f == '6' || f == '7' || f == '8';
}
// Differs from the bottle set in two flags: '1' speaks of a value here and '8' does not.
bool ctdFlagOfValue(char f)
{
    return f == '1' || f == '2' || f == '3' || f == '4' || f == '6' || f == '7';
}
// Belongs to neither of the two sets above, so it can always accompany a missing value.
constexpr char notDrawnFlag = '9';

// One exported variable with what is known before the first station and the arrays of the
// station being written.
struct WhpColumn
{
    // Chosen once per variable. Text columns are served from texts, the two numeric kinds from
    // values; only Real uses decimals, factor and the depth conversion.
    enum Kind { Real, Integer, Text };

    QELVariable* var = nullptr;
    Kind kind = Real;
    int decimals = 3;
    bool errors = false;
    bool pressureFromDepth = false;
    // Multiplies the value after any conversion from depth to pressure.
    double factor = 1.0;
    // Every flag of the variable's scheme in the file's scheme; whether a flag there speaks of a value.
    std::array<char, 256> flagMap {};
    // Indexed by the flag as it appears in the output file, whereas flagMap is indexed by the flag
    // as stored. Mixing the two up would test the wrong scheme.
    std::array<bool, 256> ofValue {};
    // Written for samples that have no stored flag; already in the file's scheme.
    char missFlag = '9';

    // Borrowed from the station and not owned. Valid only for the station loaded last, and only
    // for indices below valueCount; the same holds for flags and flagCount.
    const double* values = nullptr;
    int valueCount = 0;
    QStringList texts;
    const char* flags = nullptr;
    int flagCount = 0;

    // An index beyond the stored data counts as missing, so a variable with fewer values than the
    // station has samples needs no special care in the callers.
    bool isMissing(int sample) const
    {
        if (kind == Text)
            return sample >= texts.size() || texts[sample].isEmpty();
        return sample >= valueCount || values[sample] == QEL::missDOUBLE;
    }
};

// fileScheme: WOCE bottle for the bottle file, WOCE CTD for the CTD files. The flags of a WHP
// scheme are the exchange's own codes and are written as stored; others are mapped.
WhpColumn makeColumn(QELVariable* v, bool pressureFromDepth, QELQualityFlagSet::QFSetID fileScheme)
{
    WhpColumn c;
    c.var = v;
    c.kind = !v->isNumeric() ? WhpColumn::Text
                              : (isIntegerValueType(v->valueType()) ? WhpColumn::Integer : WhpColumn::Real);
    // Three digits more than the variable's own setting: a variable shown with 2 decimals is
    // exported with 5.
    c.decimals = v->decimalCount() + 3;
    c.pressureFromDepth = pressureFromDepth;
    const QELQualityFlagSet scheme = v->qfSet();
    const QELQualityFlagSet target(fileScheme);
    const bool whp = scheme == QELQualityFlagSet::WOCEBOTTLE || scheme == QELQualityFlagSet::WOCECTD;
    const bool bottle = fileScheme == QELQualityFlagSet::WOCEBOTTLE;
    // All 256 byte values are tabulated, so any stored byte can be looked up without a range
    // check. The index must be an unsigned char, since a plain char may be negative.
    for (int f = 0; f < 256; ++f) {
        const char flag = char(f);
        // A WHP flag is kept only if the target scheme knows it; one found only in the other WHP
        // scheme goes through the mapping like a foreign flag.
        c.flagMap[size_t(f)] = whp && target.indexOf(flag) >= 0 ? flag : scheme.mapTo(flag, fileScheme);
        c.ofValue[size_t(f)] = bottle ? bottleFlagOfValue(flag) : ctdFlagOfValue(flag);
    }
    c.missFlag = c.flagMap[static_cast<unsigned char>(v->missQfVal())];
    // The missing flag may map to one that speaks of a value, such as '2'. It would then
    // contradict the missing value it is written with, so '9' takes its place.
    if (c.ofValue[static_cast<unsigned char>(c.missFlag)])
        c.missFlag = notDrawnFlag;
    return c;
}

// Reads the arrays of the columns from the station. Every array is asked for before any is
// used: a later request may move the earlier ones.
void loadColumns(RStation& station, std::vector<WhpColumn>& columns)
{
    // First pass only makes the station provide every array; the pointers it returns are dropped,
    // since the next request could invalidate them. The second pass asks again and keeps them.
    for (const WhpColumn& c : columns) {
        if (c.kind != WhpColumn::Text)
            station.data(c.var, true);
        station.qfData(c.var);
    }
    const int n = station.sampleCount();
    PStation* p = station.implementation();
    for (WhpColumn& c : columns) {
        const int id = c.var->varID();
        c.values = c.kind != WhpColumn::Text ? station.data(c.var, true) : nullptr;
        // A region length is in bytes, so 8 turns it into a count of doubles: 80 bytes hold 10
        // values, and a station of 12 samples then has two missing at the end. Derived variables
        // are taken to cover all samples instead of being measured by their region.
        c.valueCount = c.values ? (c.var->isDerived() ? n : std::min(n, p->filteredDataArea().regionLength(id) / 8))
                                : 0;
        c.texts.clear();
        if (c.kind == WhpColumn::Text)
            for (int j = 0; j < n; ++j)
                c.texts << station.stringValue(c.var, j, nullptr, -1, true);
        // Flags take one byte each, so their region length is the count itself.
        c.flags = station.qfData(c.var);
        c.flagCount = c.flags ? std::min(n, p->qfDataArea().regionLength(id)) : 0;
    }
}

// Whether one of the first count columns (all by default) holds a value of the sample.
bool hasValueIn(const std::vector<WhpColumn>& columns, int sample, size_t count = size_t(-1))
{
    // The default count is the largest size_t, which leaves the column number as the only limit.
    for (size_t m = 0; m < columns.size() && m < count; ++m)
        if (!columns[m].isMissing(sample))
            return true;
    return false;
}

// Writes exactly one field without a separator, whatever the value, so the columns stay aligned.
void putValue(LineWriter& out, const WhpColumn& c, int sample, double latitude)
{
    if (c.kind == WhpColumn::Text) {
        out.put(c.isMissing(sample) ? QByteArray(missText) : fieldText(c.texts[sample]));
        return;
    }
    double x = sample < c.valueCount ? c.values[sample] : QEL::missDOUBLE;
    if (x == QEL::missDOUBLE) {
        out.put(missText);
        return;
    }
    char number[64];
    int n = 0;
    if (c.kind == WhpColumn::Integer) {
        // Cuts the fraction off toward zero: -2.7 becomes -2.
        n = std::snprintf(number, sizeof number, "%lld", static_cast<long long>(std::trunc(x)));
    } else {
        // The conversion comes before the factor and before rounding, so the digits printed are
        // those of the pressure. With 3 decimals, 35.12345 prints as 35.123.
        if (c.pressureFromDepth)
            x = calPress(x, latitude);
        x *= c.factor;
        n = std::snprintf(number, sizeof number, "%.*f", c.decimals, x);
    }
    // snprintf returns the length it would have needed, so 64 or more means the text was cut. A
    // truncated number would look valid but be wrong, and is replaced by the missing value.
    if (n > 0 && n < int(sizeof number))
        out.put(number, n);
    else
        out.put(missText);
}

// The flag as stored, in the file's scheme; a missing value never carries a flag of a value.
void putFlag(LineWriter& out, const WhpColumn& c, int sample)
{
    // Samples past the end of the stored flags get the column's missing flag, which then passes
    // the same check as a stored one.
    char flag = sample < c.flagCount ? c.flagMap[static_cast<unsigned char>(c.flags[sample])] : c.missFlag;
    // A stored '2' on a missing value goes out as '9', while a flag outside the set, such as '5',
    // is kept as it is.
    if (c.ofValue[static_cast<unsigned char>(flag)] && c.isMissing(sample))
        flag = notDrawnFlag;
    out.put(flag);
}

// The sample number of the bottle file: the collection's own where it has one, else the sample's
// position in the station from 1.
QByteArray sampleNumber(const WhpColumn* c, int sample)
{
    if (c && !c->isMissing(sample)) {
        if (c->kind == WhpColumn::Text)
            return fieldText(c->texts[sample].trimmed());
        const double x = c->values[sample];
        // Whole numbers print without a fraction, 12.0 as 12, and 12.5 stays 12.5. The bound keeps
        // the cast within the range of long long; larger values fall through to ten significant
        // digits.
        if (x == std::trunc(x) && std::fabs(x) < 1e15)
            return QByteArray::number(static_cast<long long>(x));
        return QByteArray::number(x, 'g', 10);
    }
    return QByteArray::number(sample + 1);
}

// The values both formats write for a station.
struct StationHeader
{
    // Texts here are already fit for a comma-separated line and are written without further
    // treatment. They are built once per station, and the bottle file repeats them on every sample
    // line.
    QByteArray expoCode;
    QByteArray section;
    QByteArray stationNumber;
    QByteArray castNumber;
    QByteArray date;
    QByteArray time;
    QByteArray latitude;
    QByteArray longitude;
    QByteArray depth;
};

// The collection's meta variables that hold what the WHP import keeps of a station beside its labels.
struct WhpMetaVars
{
    explicit WhpMetaVars(const RCollection& c)
        : section(c.metaVarFromName(QStringLiteral("SECT_ID"))), cast(c.metaVarFromName(QStringLiteral("CASTNO"))),
          bottomDepth(c.metaVar(V::METABOTDEPTH))
    {
    }
    // Null where the collection has no such variable. A null section also drops the SECT_ID column
    // or line from the output, so names, units and values all have to test the same pointer.
    QELVariable* section;
    QELVariable* cast;
    QELVariable* bottomDepth;
};

// The import's cruise label is SECT_ID and EXPOCODE joined by "_", its station label the station
// number, with " cast=" and the cast number where a file held several casts of the station.
StationHeader stationHeader(RStation& station, int positionDecimals, const WhpMetaVars& metas)
{
    StationHeader h;
    const QString cruise = station.metaStringValue(int(V::CRUISEID));
    const QString section = metas.section ? station.metaStringValue(metas.section).trimmed() : QString();
    const QString prefix = section + QLatin1Char('_');
    // With section A1, the cruise label A1_XY99 gives XY99. A label that does not start with the
    // section and "_" is used whole.
    h.expoCode = fieldText(!section.isEmpty() && cruise.startsWith(prefix) ? cruise.mid(prefix.size()) : cruise);
    h.section = fieldText(section);
    static const QRegularExpression castSuffix(QStringLiteral("^(.*\\S) cast=(\\S+)$"));
    const QString label = station.metaStringValue(int(V::STATIONID));
    const QRegularExpressionMatch m = castSuffix.match(label);
    // The label "12 cast=3" gives station 12 and cast 3. The suffix is removed from the station
    // number even when the cast number comes from its own variable.
    h.stationNumber = fieldText(m.hasMatch() ? m.captured(1) : label);
    QString cast = metas.cast ? station.metaStringValue(metas.cast).trimmed() : QString();
    // The cast variable wins, then the label's suffix, then "1", so the field is not left empty
    // for want of a cast.
    if (cast.isEmpty())
        cast = m.hasMatch() ? m.captured(2) : QStringLiteral("1");
    h.castNumber = fieldText(cast);
    h.date = fieldText(station.metaStringDate(QEL::CompactDate));
    h.time = fieldText(station.metaStringTime(QEL::CompactHourMinute));
    double lon = station.metaLongitude();
    // Brings eastern longitudes of 0 to 360 into the range up to 180: 200 becomes -160, while 180
    // itself stays. The missing value is tested first so that it is not shifted.
    if (lon != QEL::missDOUBLE && lon > 180.0)
        lon -= 360.0;
    const double lat = station.metaLatitude();
    h.latitude = lat == QEL::missDOUBLE ? QByteArray(missText) : QByteArray::number(lat, 'f', positionDecimals);
    h.longitude = lon == QEL::missDOUBLE ? QByteArray(missText) : QByteArray::number(lon, 'f', positionDecimals);
    h.depth = missText;
    if (QELVariable* bottomDepth = metas.bottomDepth) {
        // A bottom depth kept as text is copied as it stands. A number is written whole for an
        // integer type and with one decimal otherwise; an empty or missing depth leaves the -999
        // set above.
        if (!bottomDepth->isNumeric()) {
            const QByteArray text = fieldText(station.metaStringValue(bottomDepth).trimmed());
            if (!text.isEmpty())
                h.depth = text;
        } else {
            const double d = station.metaValue(bottomDepth);
            if (d != QEL::missDOUBLE)
                h.depth = isIntegerValueType(bottomDepth->valueType())
                    ? QByteArray::number(static_cast<long long>(std::trunc(d)))
                    : QByteArray::number(d, 'f', 1);
        }
    }
    return h;
}

// The lines that open both formats, after the first.
void putCommonHeader(LineWriter& out, const char* version, const QString& comment, const QString& software,
                     const QString& source, const QDateTime& time)
{
    out.line(QByteArray("#Version: ") + version);
    out.line("#Software: " + commentText(software));
    out.line("#Creator: " + commentText(userName() + QLatin1Char('@') + hostName()));
    out.line("#CreateTime: " + time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1());
    out.line('#' + commentText(source));
    // One "#" line per line of the comment, so that none of them lacks its mark.
    if (!comment.isEmpty()) {
        QString text = comment;
        // Removing carriage returns first lets a comment with CR LF line ends give one clean line
        // per line. An empty line in it still yields a lone "#".
        text.remove(QLatin1Char('\r'));
        for (const QString& part : text.split(QLatin1Char('\n')))
            out.line('#' + part.toUtf8());
    }
}

QByteArray firstLine(const char* kind, const QString& stamp, const QDateTime& time)
{
    // The stamp follows the eight digits of the date directly, with no separator between them.
    return QByteArray(kind) + ',' + time.date().toString(QStringLiteral("yyyyMMdd")).toLatin1() + fieldText(stamp);
}

// A fresh name beside the target for the file being written.
QString temporaryPathFor(const QString& target)
{
    // Staying in the target's directory lets the final rename work within one directory. The
    // process id keeps two running programs from choosing the same name.
    const QFileInfo info(target);
    for (int n = 0; n < 1000; ++n) {
        const QString candidate = info.dir().filePath(QStringLiteral(".%1.%2-%3.part")
                                                          .arg(info.fileName())
                                                          .arg(QCoreApplication::applicationPid())
                                                          .arg(n));
        // exists() follows links and is false for a dangling one, so links are tested separately;
        // otherwise the archive would be written through the link.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    // Empty when all 1000 names are taken; the caller has to test for it.
    return QString();
}

} // namespace

// Returns the number of stations written, or 0 if the file was not completed. Since 0 is also
// returned for a closed collection, an abort or a run without readable stations, only a nonzero
// *writeError identifies a system failure; the pointer may be null.
int RCollection::exportAsWhpxBottle(const QString& path, QELSampleFilter* sampleFilter, bool qualityFlags,
                                    bool errorValues, bool verticalIsDepth, const QList<int>& varIds,
                                    const int* stationIds, int count, const QString& stamp, const QString& comment,
                                    const QString& software, const QString& source, int* writeError)
{
    if (writeError)
        *writeError = 0;
    if (!isOpen())
        return 0;
    // A null list is treated as an empty one: the file is still made, with its header lines and
    // END_DATA.
    if (!stationIds)
        count = 0;
    RSaveFile file(path);
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        if (writeError)
            *writeError = errno ? errno : EIO;
        return 0;
    }
    LineWriter out(file);

    RStation station(this, dfltStationCapacity);
    if (sampleFilter)
        station.setSampleFilter(*sampleFilter);
    RProgress* progress = count >= progressMinimum ? progressReporter : nullptr;
    // The level pushed here is deleted near the end. No return may be put between the two without
    // deleting it, or the reporter would keep a level too many.
    const int level = progress ? progress->pushLevel(RProgress::ExportingStationData, count / progressStride, 1.0) : 0;

    const QDateTime time = now();
    out.line(firstLine("BOTTLE", stamp, time));
    putCommonHeader(out, "QEL WHPX BOTTLE Implementation V1.0", comment, software, source, time);

    const WhpMetaVars metas(*this);
    const QBitArray withErrors = errorValues ? varsWithErrorValues(stationIds, count) : QBitArray();
    std::vector<WhpColumn> columns;
    QByteArray names(metas.section ? "EXPOCODE,SECT_ID,STNNBR,CASTNO,SAMPNO,DATE,TIME,LATITUDE,LONGITUDE,DEPTH"
                                   : "EXPOCODE,STNNBR,CASTNO,SAMPNO,DATE,TIME,LATITUDE,LONGITUDE,DEPTH");
    // One unit field per name, empty where a column has none. Names and units must be extended
    // together below, or the units shift against their columns.
    QByteArray units(metas.section ? ",,,,,,,DEGREES_NORTH,DEGREES_EAST,M" : ",,,,,,DEGREES_NORTH,DEGREES_EAST,M");
    // Each column once: a variable of a name already taken gives none; the collection's own sample
    // numbers fill the SAMPNO column.
    QSet<QByteArray> taken;
    for (const QByteArray& name : names.split(','))
        taken.insert(name);
    // The first variable with that name is used, in any letter case, and it is searched among all
    // data variables, not only the requested ones.
    QELVariable* sampleNumbers = nullptr;
    for (QELVariable* v : QELCollection::dataVarPtrList())
        if (!sampleNumbers && v->nameLabel(true).compare(QLatin1String("SAMPNO"), Qt::CaseInsensitive) == 0)
            sampleNumbers = v;
    for (int id : varIds) {
        QELVariable* v = dataVar(id);
        if (!v)
            continue;
        // The first variable found becomes the CTDPRS column in DBAR, whatever its own name, and
        // skips the test for names already taken.
        const bool vertical = columns.empty();
        const QByteArray name = vertical ? QByteArray("CTDPRS") : fieldText(v->nameLabel(true));
        // Names are compared in upper case, so Salnty and SALNTY count as the same column and the
        // one listed first is kept.
        if (!vertical && (v == sampleNumbers || taken.contains(name.toUpper())))
            continue;
        taken.insert(name.toUpper());
        WhpColumn c = makeColumn(v, vertical && verticalIsDepth, QELQualityFlagSet::WOCEBOTTLE);
        // The bit array is empty when error values were not asked for, and the size test comes
        // before testBit to keep the index in range.
        c.errors = errorValues && !v->isDerived() && id >= 0 && id < withErrors.size() && withErrors.testBit(id);
        const QByteArray unit = vertical ? QByteArray("DBAR") : fieldText(v->unitLabel(true));
        names += ',' + name;
        units += ',' + unit;
        if (qualityFlags) {
            names += ',' + name + "_FLAG_W";
            units += ',';
        }
        if (c.errors) {
            names += ',' + name + "_STANDARD_DEV";
            units += ',' + unit;
        }
        columns.push_back(c);
    }
    // The sample numbers are read with the columns, as the last one, and written in their own place.
    const bool withSampleNumbers = sampleNumbers && !columns.empty();
    // Appending after the loop puts it at the end of the vector, where back() finds it. It has no
    // entry in names or units.
    if (withSampleNumbers)
        columns.push_back(makeColumn(sampleNumbers, false, QELQualityFlagSet::WOCEBOTTLE));
    // Number of columns printed after the header fields; it leaves out the appended sample
    // numbers.
    const size_t written = columns.size() - (withSampleNumbers ? 1 : 0);
    out.line(names);
    out.line(units);

    const QELVariable* lonVar = metaVar(V::METALONGITUDE);
    // Latitude uses the longitude's setting as well: two digits more than that variable shows, or
    // 5 if there is none.
    const int positionDecimals = (lonVar ? lonVar->decimalCount() : 3) + 2;
    QHash<QString, int> linkedFiles;
    bool aborted = false;
    int stationsWritten = 0;
    for (int k = 0; k < count; ++k) {
        if (progress && k % progressStride == 0 && progress->increment(false)) {
            aborted = true;
            break;
        }
        // A station that cannot be read is passed over without an error and is not counted.
        if (station.readData(stationIds[k]) != QEL::NoErr)
            continue;
        station.localFileRefs(&linkedFiles, nullptr, &varIds);
        loadColumns(station, columns);
        const StationHeader h = stationHeader(station, positionDecimals, metas);
        const double latitude = station.metaLatitude();
        const WhpColumn* sampleNumberColumn = withSampleNumbers ? &columns.back() : nullptr;
        const int n = station.sampleCount();
        for (int j = 0; j < n; ++j) {
            // Only printed columns are asked, so a sample with nothing but a sample number gives
            // no line.
            if (!hasValueIn(columns, j, written))
                continue;
            out.put(h.expoCode);
            out.put(',');
            if (metas.section) {
                out.put(h.section);
                out.put(',');
            }
            out.put(h.stationNumber);
            out.put(',');
            out.put(h.castNumber);
            out.put(',');
            // Uses the sample's index in the station, so skipped samples leave gaps in the
            // numbering: if sample 2 is empty, the lines carry 1 and 3.
            out.put(sampleNumber(sampleNumberColumn, j));
            out.put(',');
            out.put(h.date);
            out.put(',');
            out.put(h.time);
            out.put(',');
            out.put(h.latitude);
            out.put(',');
            out.put(h.longitude);
            out.put(',');
            out.put(h.depth);
            for (size_t m = 0; m < written; ++m) {
                const WhpColumn& c = columns[m];
                out.put(',');
                putValue(out, c, j, latitude);
                if (qualityFlags) {
                    out.put(',');
                    putFlag(out, c, j);
                }
                if (c.errors) {
                    out.put(',');
                    out.put(station.errorStringValue(c.var, j, c.decimals).toLatin1());
                }
            }
            out.endLine();
        }
        // Counts stations read, including those whose samples were all empty and gave no line.
        ++stationsWritten;
    }
    // Goes out without a line end and therefore waits in the buffer for the final flush below.
    out.put("END_DATA");

    bool complete = false;
    int error = 0;
    if (aborted) {
        // An abort leaves error at 0, which is how the caller can tell it from a failed write.
        file.cancelWriting();
    } else if (!out.flush()) {
        // The number is taken from the writer because errno may have been overwritten since the
        // write that failed, perhaps many stations earlier.
        error = out.writeError();
        file.cancelWriting();
    } else {
        errno = 0;
        complete = file.commit();
        if (!complete)
            error = errno ? errno : EIO;
    }
    if (writeError)
        *writeError = error;
    // Linked files are handled only after the commit, so a failed export does not touch an earlier
    // copy. For a target named a.csv they go to a.misc/, which is emptied of old content first.
    if (complete && !linkedFiles.isEmpty()) {
        QString dir, name;
        decomposePath(path, dir, name);
        const QString miscPath = dir + QFileInfo(path).completeBaseName() + QStringLiteral(".misc/");
        removeDir(miscPath);
        copyLocalFiles(&linkedFiles, miscDir(), miscPath);
    }
    if (progress)
        progress->deleteLevel(level);
    return complete ? stationsWritten : 0;
}

// The position counts from 0 and the name from 1. With a_ct1.zip and 25 stations, position 2 gives
// a_03_ct1.csv.
QString RCollection::whpxCtdEntryName(const QString& archivePath, int position, int count)
{
    const QString fileName = QFileInfo(archivePath).fileName();
    const QString ending = QStringLiteral("_ct1.zip");
    const QString base = fileName.endsWith(ending) ? fileName.left(fileName.size() - ending.size())
                                                   : QFileInfo(archivePath).completeBaseName();
    // ceil(log10(count)) digits: 10 stations give 1 to 10, 100 give 01 to 100.
    int digits = 0;
    // Multiplies in long long, because m would overflow an int for counts above 1000000000.
    for (long long m = 1; m < count; m *= 10)
        ++digits;
    return QStringLiteral("%1_%2_ct1.csv").arg(base).arg(position + 1, digits, 10, QLatin1Char('0'));
}

// Returns the number of entries in the finished archive, or 0 if it could not be put in place.
// varIds is read by position, in the order of the names below; ids after the fourth are ignored.
int RCollection::exportAsWhpxCTD(const QString& path, QELSampleFilter* sampleFilter, bool verticalIsDepth,
                                 bool oxygenPerLitre, const QList<int>& varIds, const int* stationIds, int count,
                                 const QString& stamp, const QString& comment, const QString& software,
                                 const QString& source, int* writeError)
{
    static const char* const columnNames[] = {"CTDPRS", "CTDTMP", "CTDSAL", "CTDOXY"};
    static const char* const columnUnits[] = {"DBAR", "ITS-90", "PSS-78", "UMOL/KG"};
    if (writeError)
        *writeError = 0;
    if (!isOpen())
        return 0;
    if (!stationIds)
        count = 0;
    // The archive is built under this name and moved to the target only when complete, so an
    // existing file at the target survives an abort or a failure.
    const QString tmpPath = temporaryPathFor(path);
    ZipDevice zip;
    errno = 0;
    if (tmpPath.isEmpty() || !zip.openZipFile(tmpPath, QIODevice::WriteOnly)) {
        if (writeError)
            *writeError = errno ? errno : EIO;
        if (!tmpPath.isEmpty())
            QFile::remove(tmpPath);
        return 0;
    }
    const QDateTime time = now();

    RStation station(this, dfltStationCapacity);
    if (sampleFilter)
        station.setSampleFilter(*sampleFilter);
    RProgress* progress = count >= progressMinimum ? progressReporter : nullptr;
    const int level = progress ? progress->pushLevel(RProgress::ExportingStationData, count / progressStride, 1.0) : 0;

    std::vector<WhpColumn> columns;
    QByteArray names;
    QByteArray units;
    const int positions = std::min(int(varIds.size()), 4);
    for (int k = 0; k < positions; ++k) {
        // The missing id marks a position without a variable. It is skipped, but k still advances,
        // so the later variables keep their proper names and units.
        QELVariable* v = varIds[k] == QEL::missINT32 ? nullptr : dataVar(varIds[k]);
        if (!v)
            continue;
        WhpColumn c = makeColumn(v, k == 0 && verticalIsDepth, QELQualityFlagSet::WOCECTD);
        // Turns ml/l into umol/kg: 44.6596 / 1.025 is about 43.57, so 5 ml/l becomes about 217.85.
        if (k == 3 && oxygenPerLitre)
            c.factor = umolPerMl / seaWaterDensity;
        if (!columns.empty()) {
            names += ',';
            units += ',';
        }
        names += QByteArray(columnNames[k]) + ',' + columnNames[k] + "_FLAG_W";
        // The trailing comma makes the empty unit field of the flag column.
        units += QByteArray(columnUnits[k]) + ',';
        columns.push_back(c);
    }

    const WhpMetaVars metas(*this);
    // Everything up to the header count is the same for all stations, so it is put together once
    // and copied into each entry.
    QByteArray header = firstLine("CTD", stamp, time) + '\n';
    {
        QByteArray common;
        QBuffer buffer(&common);
        buffer.open(QIODevice::WriteOnly);
        LineWriter lines(buffer);
        putCommonHeader(lines, "QEL WHPX CTD Implementation V1.0", comment, software, source, time);
        // The text reaches the byte array only with this flush, so it has to come before the array
        // is appended.
        lines.flush();
        header += common;
    }
    // The count includes this line itself: with the eight lines from EXPOCODE to DEPTH it is 9,
    // and SECT_ID makes it 10. Adding a header line to the loop below means changing it here.
    header += metas.section ? "NUMBER_HEADERS = 10\n" : "NUMBER_HEADERS = 9\n";

    const QELVariable* lonVar = metaVar(V::METALONGITUDE);
    const int positionDecimals = (lonVar ? lonVar->decimalCount() : 3) + 2;
    bool aborted = false;
    bool entryRefused = false;
    int error = 0;
    int written = 0;
    // Declared outside the loop and cleared for each station. An entry is built fully in memory
    // before it goes to the archive in one write.
    QByteArray entry;
    for (int k = 0; k < count; ++k) {
        if (progress && k % progressStride == 0 && progress->increment(false)) {
            aborted = true;
            break;
        }
        if (station.readData(stationIds[k]) != QEL::NoErr)
            continue;
        errno = 0;
        // The name uses the position in the list, not the number written, so an unreadable station
        // leaves a gap: with the second of three unreadable, the entries are 1 and 3.
        if (!zip.openNewFileInZip(whpxCtdEntryName(path, k, count), time, false, 8)) {
            // An entry refused for a failed write ends the run as any failed write does.
            if (zip.status() == zipWriteFailure)
                error = errno ? errno : EIO;
            entryRefused = true;
            break;
        }
        loadColumns(station, columns);
        const StationHeader h = stationHeader(station, positionDecimals, metas);
        const double latitude = station.metaLatitude();
        QBuffer buffer(&entry);
        entry.clear();
        buffer.open(QIODevice::WriteOnly);
        LineWriter out(buffer);
        out.put(header);
        out.line("EXPOCODE = " + h.expoCode);
        if (metas.section)
            out.line("SECT_ID = " + h.section);
        out.line("STNNBR = " + h.stationNumber);
        out.line("CASTNO = " + h.castNumber);
        out.line("DATE = " + h.date);
        out.line("TIME = " + h.time);
        out.line("LATITUDE = " + h.latitude);
        out.line("LONGITUDE = " + h.longitude);
        out.line("DEPTH = " + h.depth);
        out.line(names);
        out.line(units);
        const int n = station.sampleCount();
        for (int j = 0; j < n; ++j) {
            if (!hasValueIn(columns, j))
                continue;
            for (size_t m = 0; m < columns.size(); ++m) {
                if (m > 0)
                    out.put(',');
                putValue(out, columns[m], j, latitude);
                out.put(',');
                putFlag(out, columns[m], j);
            }
            out.endLine();
        }
        out.line("END_DATA");
        // Moves the rest of the text into entry; without it the entry would lack its last part,
        // which for a short station is all of it.
        out.flush();
        buffer.close();
        errno = 0;
        const bool entryWritten = zip.write(entry) == entry.size();
        if (!entryWritten)
            error = errno ? errno : EIO;
        // closeFileInZip() stands first so that the entry is closed even after a failed write. An
        // error number already taken from the write is kept.
        if (!zip.closeFileInZip() || !entryWritten) {
            if (!error)
                error = errno ? errno : EIO;
            aborted = true;
            break;
        }
        ++written;
    }
    errno = 0;
    // Closing can write to the file too, so the status is examined only afterwards.
    zip.close();
    // A refused entry ends the run with the files written so far; the archive keeps its status.
    // A failed write is a failure, refused entry or not.
    if (!error && zip.status() == zipWriteFailure)
        error = errno ? errno : EIO;
    // A refusal that was not a write failure leaves failed false, so an archive with 5 finished
    // entries is still renamed and 5 is returned. Without a refusal, any nonzero status discards
    // the archive.
    const bool failed = error != 0 || (!entryRefused && zip.status() != 0);
    if (progress)
        progress->deleteLevel(level);
    bool renamed = false;
    if (!aborted && !failed) {
        errno = 0;
        renamed = renameFile(tmpPath, path);
        if (!renamed)
            error = errno ? errno : EIO;
    }
    if (writeError)
        *writeError = error;
    if (!renamed) {
        // Reached after an abort, a failure or an unsuccessful rename alike, so no partial archive
        // is left beside the target.
        QFile::remove(tmpPath);
        return 0;
    }
    return written;
}
