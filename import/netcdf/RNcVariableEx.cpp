/*
 * Turns the program's variables into netCDF variable records, writes their attributes and stores
 * station values under them. ncVarsFromQelVar() makes a value record and its optional flag, error
 * and info companions; the kind of each later decides which station data it takes. A record needs
 * its varId from the file before attributes or values can be written. Values pass from the station
 * through fillRow() into a packed byte row, which putRows() hands to the library. Both follow the
 * layout given by rowBytes() and holdsOneValuePerStation(), so a change to one of these must be
 * matched in the others.
 */
#include "import/netcdf/RNcVariableEx.h"

#include "collection/DataValues.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELStation.h"
#include "derived/RDrvdVariable.h"
#include "import/netcdf/NcAccess.h"
#include "util/Formatting.h"
#include "util/QEL.h"

#include <netcdf.h>

#include <algorithm>
#include <vector>

namespace {


// NC_CHAR lies inside the range of the numeric type codes and has to be excluded by itself.
bool isNumericNcType(int ncType) { return ncType >= NC_BYTE && ncType <= NC_UINT64 && ncType != NC_CHAR; }

// The dimensions of a companion of a text variable drop the string dimension.
QVector<int> companionDims(const QELVariable* variable, const QVector<int>& dimIds, int stationDimId, int sampleDimId)
{
    // For a text, {station, sample, string} becomes {station, sample}. The last dimension goes
    // only if it is neither of the first two, so a text without a string dimension keeps its list.
    QVector<int> dims = dimIds;
    if (!variable->isNumeric() && !dims.isEmpty() && dims.last() != stationDimId && dims.last() != sampleDimId)
        dims.removeLast();
    return dims;
}

// Builds the blank-separated name list of the "ancillary_variables" attribute, for example
// "var1_qc var1_err". The order of the calls is the order in the list.
void appendAncillary(RNcVariableEx* value, const RNcVariableEx* companion)
{
    QString names = QString::fromUtf8(value->ancillaryVariables);
    if (!names.isEmpty())
        names += QLatin1Char(' ');
    ncCopyRecordText(value->ancillaryVariables, names + QString::fromUtf8(companion->name));
}

// The bytes are already in the variable's own type, so the call must match ncType exactly: a wrong
// one would read elements of the wrong width.
int putDoubles(int ncid, int varId, int ncType, const size_t* start, const size_t* count, const char* raw)
{
    switch (ncType) {
    case NC_BYTE:
        return nc_put_vara_schar(ncid, varId, start, count, reinterpret_cast<const signed char*>(raw));
    case NC_SHORT:
        return nc_put_vara_short(ncid, varId, start, count, reinterpret_cast<const short*>(raw));
    case NC_INT:
        return nc_put_vara_int(ncid, varId, start, count, reinterpret_cast<const int*>(raw));
    case NC_FLOAT:
        return nc_put_vara_float(ncid, varId, start, count, reinterpret_cast<const float*>(raw));
    case NC_DOUBLE:
        return nc_put_vara_double(ncid, varId, start, count, reinterpret_cast<const double*>(raw));
    case NC_UBYTE:
        return nc_put_vara_uchar(ncid, varId, start, count, reinterpret_cast<const unsigned char*>(raw));
    case NC_USHORT:
        return nc_put_vara_ushort(ncid, varId, start, count, reinterpret_cast<const unsigned short*>(raw));
    case NC_UINT:
        return nc_put_vara_uint(ncid, varId, start, count, reinterpret_cast<const unsigned int*>(raw));
    // Reports success without writing. ncTypeFromValueType() yields no numeric type outside the
    // cases above, and texts take another path in putRows().
    default:
        return NC_NOERR;
    }
}

} // namespace

// Later row filling reads the variable through the stored pointer, so it has to stay alive as long
// as the record is used for writing.
RNcVariableEx::RNcVariableEx(const QString& name, const QVector<int>& dimIds, const QELVariable* qelVar, int kind)
    : RNcVariable(name, dimIds), qelVar(qelVar), kind(kind)
{
}

// The type has to agree with the bytes DataValues::rawDataFromDouble() produces for the same value
// type, as fillRow() passes them on unconverted. A value type without a case of its own becomes
// NC_INT.
int ncTypeFromValueType(int valueType)
{
    switch (valueType) {
    case QELVariable::FLOAT:
        return NC_FLOAT;
    case QELVariable::DOUBLE:
        return NC_DOUBLE;
    case QELVariable::BYTE:
        return NC_UBYTE;
    case QELVariable::SHORT:
        return NC_SHORT;
    case QELVariable::UNSIGNED_SHORT:
        return NC_USHORT;
    case QELVariable::UNSIGNED_INTEGER:
        return NC_UINT;
    case QELVariable::SIGNED_BYTE:
        return NC_BYTE;
    case QELVariable::TEXT:
    case QELVariable::INDEXED_TEXT:
        return NC_CHAR;
    default:
        return NC_INT;
    }
}

// Only generated names advance the counter: with a counter of 4, a latitude leaves it at 4 and the
// next ordinary data variable becomes "var5". The prefixes "var" and "metavar" are the ones
// RNcVariable::nameLabel() recognises to show the long name instead.
QString ncVarNameForQelVar(const QELVariable* variable, int& counter)
{
    if (variable->isDerived() && static_cast<const RDrvdVariable*>(variable)->drvdType() == DRVDVART::TIME)
        return QStringLiteral("date_time");
    if (variable->isMetaVar()) {
        if (variable->type() == QELVariable::METALATITUDE)
            return QStringLiteral("latitude");
        if (variable->type() == QELVariable::METALONGITUDE)
            return QStringLiteral("longitude");
        return QStringLiteral("metavar%1").arg(++counter);
    }
    return QStringLiteral("var%1").arg(++counter);
}

// Gives one of three results: "1" for a dimensionless ratio, the plain text for ordinary units, or
// an empty text with named set to false for a placeholder such as "--", "?" or "n/a".
QString ncUnitsText(const QString& unitLabel, bool* named)
{
    static const char* const ratios[] = {"psu", "pss-78", "pss78", "pss", "dimensionless"};
    static const char* const nothing[] = {"unknown", "n/a"};
    const QString units = plainUnitsText(unitLabel).trimmed();
    if (named)
        *named = true;
    for (const char* ratio : ratios)
        if (units.compare(QLatin1String(ratio), Qt::CaseInsensitive) == 0)
            return QStringLiteral("1");
    // An empty label is not a placeholder: it comes back empty with named still true.
    bool placeholder = !units.isEmpty();
    // A single other character ends the placeholder, so "m-1" is kept as units while "- -" is not.
    for (const QChar c : units)
        placeholder = placeholder && (c == QLatin1Char('?') || c == QLatin1Char('-') || c == QLatin1Char(' '));
    for (const char* word : nothing)
        placeholder = placeholder || units.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    if (!placeholder)
        return units;
    if (named)
        *named = false;
    return QString();
}

QString ncAttributeText(const QString& label)
{
    return toQString(label);
}

// The value record comes first, followed by flags, errors and info strings as requested. The
// records are allocated here and handed to the caller, who has to free them. Their varId is still
// -1.
QList<RNcVariableEx*> ncVarsFromQelVar(const QString& name, const QELVariable* variable, int stringLength,
                                       const QVector<int>& dimIds, int stationDimId, int sampleDimId, bool withQc,
                                       bool withErr, bool withInfo, int infoStringLength, int infoStringDimId)
{
    const QString label = ncAttributeText(variable->nameLabel());
    const int ncType = ncTypeFromValueType(variable->valueType());
    const int qfSetID = variable->qfSet().setID();
    auto make = [&](const QString& n, const QVector<int>& dims, int kind, const QString& longName, int type) {
        auto* v = new RNcVariableEx(n, dims, variable, kind);
        ncCopyRecordText(v->longName, longName);
        v->ncType = type;
        v->qfSetID = qfSetID;
        return v;
    };
    QList<RNcVariableEx*> records;
    RNcVariableEx* value = make(name, dimIds, RNcVariableEx::Values, label, ncType);
    // The label's markup is the program's drawing notation: readers of the file get the units as text.
    ncCopyRecordText(value->units, ncUnitsText(variable->unitLabel(), &value->hasUnits));
    ncCopyRecordText(value->comment, ncAttributeText(variable->commentLabel()));
    value->stringLength = stringLength;
    records << value;
    // Flags hold one byte per value even for a text, so they must not inherit its string
    // dimension.
    const QVector<int> shortDims = companionDims(variable, dimIds, stationDimId, sampleDimId);
    if (withQc) {
        RNcVariableEx* qc = make(name + "_qc", shortDims, RNcVariableEx::Flags, "Quality flag of " + label, NC_BYTE);
        records << qc;
        appendAncillary(value, qc);
    }
    if (withErr) {
        // Errors share the dimensions, type and units of the values, since they are stored in the
        // same way.
        RNcVariableEx* err = make(name + "_err", dimIds, RNcVariableEx::Errors, "Error of " + label, ncType);
        ncCopyRecordText(err->units, value->units);
        err->hasUnits = value->hasUnits;
        ncCopyRecordText(err->comment, value->comment);
        records << err;
        appendAncillary(value, err);
    }
    if (withInfo) {
        // Info strings add their own string dimension to the value's shape: {station, sample}
        // becomes {station, sample, info string}.
        QVector<int> infoDims = shortDims;
        infoDims << infoStringDimId;
        RNcVariableEx* info =
            make(name + "_info", infoDims, RNcVariableEx::InfoStrings, "Info string of " + label, NC_CHAR);
        ncCopyRecordText(info->comment, value->comment);
        info->stringLength = infoStringLength;
        records << info;
        appendAncillary(value, info);
    }
    return records;
}

// The library converts the double to ncType while writing and returns an error status if it does
// not fit.
int ncSetAttributeValue(int ncid, int varId, int ncType, const QString& name, double value)
{
    return nc_put_att_double(ncid, varId, name.toUtf8().constData(), nc_type(ncType), 1, &value);
}

// The length is passed explicitly, so the attribute is stored without a terminating zero.
int ncSetAttributeValue(int ncid, int varId, const QString& name, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return nc_put_att_text(ncid, varId, name.toUtf8().constData(), size_t(bytes.size()), bytes.constData());
}

// Returns the number of attributes that could not be written; a failure does not stop the rest.
// Call it before any values are written, because netCDF-4 refuses a _FillValue for a variable that
// already holds data.
int ncSetStandardAttributes(int ncid, const RNcVariableEx& ncVar, const QELVariable* variable)
{
    int failed = 0;
    auto count = [&failed](int status) {
        if (status != NC_NOERR)
            ++failed;
    };
    const int id = ncVar.varId;
    const QString name = QString::fromUtf8(ncVar.name);
    const QString longName = QString::fromUtf8(ncVar.longName);
    count(ncSetAttributeValue(ncid, id, "long_name", longName));
    // Flag records are recognised by their name and describe the flag scheme instead of the
    // quantity, so they return before units and number formats are reached.
    if (name.contains(QLatin1String("_qc"))) {
        const QELQualityFlagSet scheme = variable->qfSet();
        const std::vector<double> values = scheme.valuesAsDouble();
        count(ncSetAttributeValue(ncid, id, "standard_name", QStringLiteral("status_flag")));
        count(ncSetAttributeValue(ncid, id, "comment", scheme.text()));
        // The flag values are stored in the type of the flag variable itself, so that readers can
        // compare them directly.
        count(nc_put_att_double(ncid, id, "flag_values", nc_type(ncVar.ncType), values.size(), values.data()));
        count(ncSetAttributeValue(ncid, id, "flag_meanings", scheme.descriptionsAsNcString()));
        count(ncSetAttributeValue(ncid, id, ncVar.ncType, "_FillValue",
                                  double(static_cast<unsigned char>(scheme.missQfVal()))));
        return failed;
    }
    // An error is not itself a latitude, longitude or time, so it gets no standard name.
    if (!name.contains(QLatin1String("_err"))) {
        QString standardName;
        if (variable->type() == QELVariable::METALATITUDE)
            standardName = QStringLiteral("latitude");
        else if (variable->type() == QELVariable::METALONGITUDE)
            standardName = QStringLiteral("longitude");
        else if (name.contains(QLatin1String("date_time")) || longName.contains(QLatin1String("time_ISO8601"))
                 || longName.contains(QLatin1String("Chronological Julian Date")))
            standardName = QStringLiteral("time");
        if (!standardName.isEmpty())
            count(ncSetAttributeValue(ncid, id, "standard_name", standardName));
    }
    // Unnamed units leave the attribute out altogether, which differs from writing an empty one.
    if (ncVar.hasUnits)
        count(ncSetAttributeValue(ncid, id, "units", QString::fromUtf8(ncVar.units)));
    count(ncSetAttributeValue(ncid, id, "comment", QString::fromUtf8(ncVar.comment)));
    if (ncVar.ancillaryVariables[0])
        count(ncSetAttributeValue(ncid, id, "ancillary_variables", QString::fromUtf8(ncVar.ancillaryVariables)));
    if (variable->isNumeric()) {
        // With three decimals the formats become "%.3f" and "F12.3".
        const int d = variable->decimalCount(0);
        count(ncSetAttributeValue(ncid, id, "C_format", QStringLiteral("%.%1f").arg(d)));
        count(ncSetAttributeValue(ncid, id, "FORTRAN_format", QStringLiteral("F12.%1").arg(d)));
    }
    // The fill value is the missing value of the variable's value type, the same type in which
    // fillRow() stores its numbers. Character records are left out, since theirs would not be a
    // number.
    if (isNumericNcType(ncVar.ncType))
        count(ncSetAttributeValue(ncid, id, ncVar.ncType, "_FillValue", DataValues::missValue(variable->valueType())));
    return failed;
}

// String dimensions are found by a name made from their length: 20 looks for "STRING20".
int ncDimIndexOfStringDim(int length, const QVector<RNcDimension>& dimensions)
{
    return ncDimIndexOf(QStringLiteral("STRING%1").arg(length).toUtf8().constData(), dimensions);
}

namespace {

// Bytes per element in a packed row. One byte covers NC_BYTE, NC_UBYTE and NC_CHAR.
size_t ncTypeSize(int ncType)
{
    switch (ncType) {
    case NC_SHORT:
    case NC_USHORT:
        return 2;
    case NC_INT:
    case NC_UINT:
    case NC_FLOAT:
        return 4;
    case NC_DOUBLE:
    case NC_INT64:
    case NC_UINT64:
        return 8;
    default:
        return 1;
    }
}

} // namespace

// Decides the layout for sizing, filling and writing alike. When true, a row has a single slot and
// sampleSlots is ignored.
bool RNcVariableEx::holdsOneValuePerStation() const
{
    // The time of the stations is a derived data variable with the station dimension alone.
    return qelVar->isMetaVar() || dimCount == 1;
}

// Size of one station's packed row: 100 slots of NC_FLOAT take 400 bytes, their flags 100, and 10
// texts of length 20 take 200.
size_t RNcVariableEx::rowBytes(int sampleSlots) const
{
    const bool single = holdsOneValuePerStation();
    const size_t slotCount = single ? 1 : size_t(std::max(sampleSlots, 0));
    if (kind == InfoStrings || (kind == Values && !qelVar->isNumeric())) {
        // Without a string dimension of its own a text takes one character per value.
        const bool stringDim = dimCount == (single ? 2 : 3);
        return slotCount * size_t(stringDim ? std::max(stringLength, 1) : 1);
    }
    return slotCount * (kind == Flags ? 1 : ncTypeSize(ncType));
}

// Packs one station into row, which must have room for rowBytes(sampleSlots) bytes. Slots past the
// last sample get the missing value, the missing flag or zero bytes. Failures are added to
// failedValues, never reset. The caller supplies scratch so that its memory can be reused from row
// to row.
void RNcVariableEx::fillRow(QELStation* station, bool applySampleFilter, int sampleSlots, char* row,
                            std::vector<double>& scratch, int& failedValues) const
{
    const bool isMeta = qelVar->isMetaVar();
    const bool single = holdsOneValuePerStation();
    // A data variable of one value per station gives its first sample's.
    const int c = isMeta ? 1 : (single ? std::min(station->sampleCount(), 1) : station->sampleCount());
    const int n = single ? 1 : sampleSlots;
    // Too many samples leave the row untouched and count as one failure. The copies below rely on
    // this check, as they write c elements without testing the room.
    if (c > n) {
        ++failedValues;
        return;
    }
    const bool text = kind == InfoStrings || (kind == Values && !qelVar->isNumeric());
    if (text) {
        // Recovers the width of one text from the row size: 200 bytes over 10 slots give 20. The
        // lower limit of 1 avoids a division by zero when there are no slots.
        const size_t width = rowBytes(sampleSlots) / size_t(std::max(n, 1));
        std::fill(row, row + size_t(n) * width, '\0');
        auto put = [&](const QString& value, int i) {
            const QByteArray bytes = value.toUtf8();
            // A text that is too long is not cut: its slot stays zeroed and the failure is
            // counted. One that fills the width exactly has no terminating zero.
            if (size_t(bytes.size()) > width)
                ++failedValues;
            else
                std::copy(bytes.constData(), bytes.constData() + bytes.size(), row + size_t(i) * width);
        };
        if (kind == InfoStrings) {
            for (int i = 0; i < c; ++i)
                put(station->infoStringValue(qelVar, i), i);
        } else if (isMeta) {
            put(station->metaStringValue(qelVar), 0);
        } else {
            for (int i = 0; i < c; ++i)
                put(station->stringValue(qelVar, i), i);
        }
        return;
    }
    if (kind == Flags) {
        // Set first, so that a station without flags for this variable, or with fewer samples than
        // slots, still gives a complete row.
        std::fill(row, row + n, qelVar->qfSet().missQfVal());
        if (isMeta) {
            char flag = row[0];
            if (qelVar->isNumeric())
                station->metaValue(qelVar, &flag);
            else
                station->metaStringValue(qelVar, &flag);
            row[0] = flag;
        } else if (const char* qf = station->qfData(qelVar)) {
            std::copy(qf, qf + c, row);
        }
        return;
    }
    // With 3 samples and 5 slots the last two keep the missing value, as does the whole row when
    // the station has no such data.
    scratch.assign(size_t(n), QEL::missDOUBLE);
    if (isMeta) {
        scratch[0] = station->metaValue(qelVar);
    } else {
        const double* source = (kind == Errors) ? station->errorData(qelVar) : station->data(qelVar, applySampleFilter);
        if (source)
            std::copy(source, source + c, scratch.begin());
    }
    // Converts all n slots, padding included, from double to the variable's storage type.
    DataValues::rawDataFromDouble(row, scratch.data(), qelVar->valueType(), n);
}

// Writes consecutive packed rows for the stations from first on and returns the library's status.
// With first = 5, two rows, 10 slots and texts of length 20, start is {5, 0, 0}, counts is {2, 10,
// 20} and 400 bytes are read.
int RNcVariableEx::putRows(int ncid, int first, int rows, int sampleSlots, const char* bytes) const
{
    size_t start[ncMaxDims] = {size_t(first)};
    size_t counts[ncMaxDims] = {size_t(rows)};
    for (int k = 1; k < dimCount && k < ncMaxDims; ++k) {
        start[k] = 0;
        // The sample slots, then the string dimension.
        counts[k] = (k == 1 && !holdsOneValuePerStation()) ? size_t(sampleSlots) : size_t(std::max(stringLength, 1));
    }
    if (kind == InfoStrings || (kind == Values && !qelVar->isNumeric()))
        return nc_put_vara_text(ncid, varId, start, counts, bytes);
    if (kind == Flags)
        return nc_put_vara_schar(ncid, varId, start, counts, reinterpret_cast<const signed char*>(bytes));
    return putDoubles(ncid, varId, ncType, start, counts, bytes);
}

// Writes one station at position stationIndex and returns its sample count, or 1 for a meta
// variable, even if the write failed. Failures show only in failedWrites, which is added to, so
// one counter can serve many calls; it may be null.
int RNcVariableEx::writeData(int ncid, int stationIndex, QELStation* station, bool applySampleFilter,
                             int sampleSlots, int* failedWrites) const
{
    const bool single = holdsOneValuePerStation();
    const int c = qelVar->isMetaVar() ? 1 : station->sampleCount();
    // Never fewer slots than samples: what does not fit is refused and counted.
    const int slotCount = single ? 1 : std::max(sampleSlots, c);
    std::vector<char> row(rowBytes(slotCount));
    std::vector<double> scratch;
    int failed = 0;
    fillRow(station, applySampleFilter, slotCount, row.data(), scratch, failed);
    // A row with any failed value is withheld as a whole, so no partly filled row reaches the
    // file.
    if (failed == 0) {
        const int status
            = !single && slotCount > sampleSlots ? NC_EEDGE : putRows(ncid, stationIndex, 1, slotCount, row.data());
        if (status != NC_NOERR)
            ++failed;
    }
    if (failedWrites)
        *failedWrites += failed;
    return c;
}
