#include "import/netcdf/NcAccess.h"

#include "collection/DataValues.h"
#include "import/netcdf/RNcVariable.h"
#include "util/Formatting.h"
#include "util/QEL.h"

#include <netcdf.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Attribute lengths above this are taken as damage, not as data.
constexpr size_t maxAttributeLength = size_t(1) << 26;

// An integer element equals a fill truncated toward zero; compared as doubles, which hold every
// value up to 32 bits exactly, so a fill outside the type's range never matches.
template<typename T> double integerValue(T v, double fill)
{
    return (double(v) == std::trunc(fill)) ? QEL::missDOUBLE : double(v);
}

template<typename T> T elementAt(const void* raw, int64_t index)
{
    T v;
    std::memcpy(&v, static_cast<const char*>(raw) + index * int64_t(sizeof(T)), sizeof(T));
    return v;
}

} // namespace

double ncGetValueAt(int ncid, int varId, int ncType, const size_t* index)
{
    switch (ncType) {
    case NC_BYTE: {
        signed char v;
        return (nc_get_var1_schar(ncid, varId, index, &v) != NC_NOERR || v == NC_FILL_BYTE) ? QEL::missDOUBLE : v;
    }
    case NC_SHORT: {
        short v;
        return (nc_get_var1_short(ncid, varId, index, &v) != NC_NOERR || v == NC_FILL_SHORT) ? QEL::missDOUBLE : v;
    }
    case NC_INT: {
        int v;
        return (nc_get_var1_int(ncid, varId, index, &v) != NC_NOERR || v == NC_FILL_INT) ? QEL::missDOUBLE : v;
    }
    case NC_FLOAT: {
        float v;
        if (nc_get_var1_float(ncid, varId, index, &v) != NC_NOERR || v == NC_FILL_FLOAT || !std::isfinite(v))
            return QEL::missDOUBLE;
        return v;
    }
    case NC_DOUBLE: {
        double v;
        if (nc_get_var1_double(ncid, varId, index, &v) != NC_NOERR || v == NC_FILL_DOUBLE || !std::isfinite(v))
            return QEL::missDOUBLE;
        return v;
    }
    case NC_UBYTE: {
        unsigned char v;
        return (nc_get_var1_uchar(ncid, varId, index, &v) != NC_NOERR || v == NC_FILL_UBYTE) ? QEL::missDOUBLE : v;
    }
    case NC_USHORT: {
        unsigned short v;
        return (nc_get_var1_ushort(ncid, varId, index, &v) != NC_NOERR) ? QEL::missDOUBLE : v;
    }
    case NC_UINT: {
        unsigned int v;
        return (nc_get_var1_uint(ncid, varId, index, &v) != NC_NOERR) ? QEL::missDOUBLE : v;
    }
    case NC_INT64: {
        long long v;
        return (nc_get_var1_longlong(ncid, varId, index, &v) != NC_NOERR || v == NC_FILL_INT64) ? QEL::missDOUBLE
                                                                                                : double(v);
    }
    case NC_UINT64: {
        unsigned long long v;
        if (nc_get_var1_ulonglong(ncid, varId, index, &v) != NC_NOERR || v == NC_FILL_UINT64)
            return QEL::missDOUBLE;
        return double(v);
    }
    default:
        return QEL::missDOUBLE;
    }
}

double ncGetAttributeValue(int ncid, int varId, const char* name)
{
    nc_type type;
    size_t length;
    if (nc_inq_att(ncid, varId, name, &type, &length) != NC_NOERR || length < 1)
        return QEL::missDOUBLE;
    if (type < NC_BYTE || type > NC_UINT || type == NC_CHAR)
        return QEL::missDOUBLE;
    // The library converts from the attribute's own type; read all values, keep the first.
    if (length > maxAttributeLength)
        return QEL::missDOUBLE;
    std::vector<double> values(length);
    if (nc_get_att_double(ncid, varId, name, values.data()) != NC_NOERR)
        return QEL::missDOUBLE;
    return std::isfinite(values[0]) ? values[0] : QEL::missDOUBLE;
}

bool ncGetFillValue(int ncid, int varId, double& out)
{
    nc_type type;
    if (nc_inq_vartype(ncid, varId, &type) != NC_NOERR)
        return false;
    out = QEL::missDOUBLE;
    if (type < NC_BYTE || type > NC_UINT64 || type == NC_CHAR)
        return false;
    nc_type attType;
    size_t length;
    // Read whole: a damaged file may give the attribute more than one value.
    if (nc_inq_att(ncid, varId, "_FillValue", &attType, &length) != NC_NOERR || length < 1 || length > maxAttributeLength)
        return false;
    if (type == NC_INT64 || type == NC_UINT64) {
        std::vector<long long> s(length);
        std::vector<unsigned long long> u(length);
        const int status = (type == NC_INT64) ? nc_get_att_longlong(ncid, varId, "_FillValue", s.data())
                                              : nc_get_att_ulonglong(ncid, varId, "_FillValue", u.data());
        if (status != NC_NOERR)
            return false;
        out = (type == NC_INT64) ? double(s[0]) : double(u[0]);
        return true;
    }
    std::vector<double> v(length);
    if (nc_get_att_double(ncid, varId, "_FillValue", v.data()) != NC_NOERR)
        return false;
    out = v[0];
    return true;
}

QStringList ncGetAttributeValuesAsStrings(int ncid, int varId, const char* name)
{
    QStringList result;
    nc_type type;
    size_t length;
    if (nc_inq_att(ncid, varId, name, &type, &length) != NC_NOERR || length == 0 || length > maxAttributeLength)
        return result;
    switch (type) {
    case NC_CHAR: {
        std::vector<char> text(length + 1, '\0');
        if (nc_get_att_text(ncid, varId, name, text.data()) == NC_NOERR)
            result << QString::fromUtf8(text.data(), int(qstrnlen(text.data(), uint(length)))).simplified();
        break;
    }
    case NC_BYTE:
    case NC_SHORT:
    case NC_INT:
    case NC_INT64: {
        std::vector<long long> values(length);
        if (nc_get_att_longlong(ncid, varId, name, values.data()) == NC_NOERR)
            for (long long v : values)
                result << QString::number(v);
        break;
    }
    case NC_UBYTE:
    case NC_USHORT:
    case NC_UINT:
    case NC_UINT64: {
        std::vector<unsigned long long> values(length);
        if (nc_get_att_ulonglong(ncid, varId, name, values.data()) == NC_NOERR)
            for (unsigned long long v : values)
                result << QString::number(v);
        break;
    }
    case NC_FLOAT:
    case NC_DOUBLE: {
        std::vector<double> values(length);
        if (nc_get_att_double(ncid, varId, name, values.data()) == NC_NOERR)
            for (double v : values)
                result << QString::number(v, 'g', 6);
        break;
    }
    default:
        break;
    }
    return result;
}

QString ncGetFirstAttributeValueAsString(int ncid, int varId, const char* name)
{
    const QStringList values = ncGetAttributeValuesAsStrings(ncid, varId, name);
    return values.isEmpty() ? QString() : values.first();
}

int ncLoadGlobalAttributes(int ncid, QMap<QString, QString>& table)
{
    table.clear();
    int count = 0;
    if (nc_inq_natts(ncid, &count) != NC_NOERR)
        return 0;
    for (int i = 0; i < count; ++i) {
        char name[NC_MAX_NAME + 1] = {};
        if (nc_inq_attname(ncid, NC_GLOBAL, i, name) != NC_NOERR)
            continue;
        const QStringList values = ncGetAttributeValuesAsStrings(ncid, NC_GLOBAL, name);
        if (!values.isEmpty())
            table.insert(QString::fromUtf8(mystrlwr(name)), values.join(QLatin1Char(' ')));
    }
    return table.size();
}

double ncDoubleValueFromRaw(int64_t index, const void* raw, int64_t count, int ncType, double fill)
{
    if (!raw || index < 0 || index >= count)
        return QEL::missDOUBLE;
    switch (ncType) {
    case NC_BYTE:
        return integerValue(elementAt<signed char>(raw, index), fill);
    case NC_CHAR:
        return QEL::missDOUBLE;
    case NC_SHORT:
        return integerValue(elementAt<short>(raw, index), fill);
    case NC_INT:
        return integerValue(elementAt<int>(raw, index), fill);
    case NC_FLOAT: {
        const float v = elementAt<float>(raw, index);
        return (!std::isfinite(v) || v == float(fill)) ? QEL::missDOUBLE : double(v);
    }
    case NC_DOUBLE: {
        const double v = elementAt<double>(raw, index);
        return (!std::isfinite(v) || v == fill) ? QEL::missDOUBLE : v;
    }
    case NC_UBYTE:
        return integerValue(elementAt<unsigned char>(raw, index), fill);
    case NC_USHORT:
        return integerValue(elementAt<unsigned short>(raw, index), fill);
    case NC_UINT:
        return integerValue(elementAt<unsigned int>(raw, index), fill);
    case NC_INT64:
        return integerValue(elementAt<long long>(raw, index), fill);
    case NC_UINT64:
        return integerValue(elementAt<unsigned long long>(raw, index), fill);
    default:
        return QEL::missDOUBLE;
    }
}

char* ncTextValueFromRaw(const char* raw, int length, int64_t index, int64_t count, char* buffer)
{
    if (!raw || length < 1 || index < 0 || index >= count)
        return nullptr;
    const int n = std::min(length, ncRecordTextLength);
    std::memcpy(buffer, raw + index * int64_t(length), size_t(n));
    buffer[n] = '\0';
    return tStrip(buffer);
}

NcScaling::NcScaling(const RNcVariable& variable)
    : validMin(variable.validMin), validMax(variable.validMax), scaleFactor(variable.scaleFactor),
      addOffset(variable.addOffset), cnvFactor(variable.cnvFactor), cnvOffset(variable.cnvOffset)
{
    // x * 1 + 0 is x + 0.0 for every x; offsets of -0 could keep a -0.
    const auto positiveZero = [](double x) { return x == 0 && !std::signbit(x); };
    plain = validMin == QEL::missDOUBLE && validMax == QEL::missDOUBLE && scaleFactor == 1 && cnvFactor == 1
        && positiveZero(addOffset) && positiveZero(cnvOffset);
}

int ncScaleData(const RNcVariable& variable, int count, double* values)
{
    const NcScaling scaling(variable);
    int valid = 0;
    if (scaling.plain) {
        // What apply does without scaling, in a pass the compiler vectorises: the missing value + 0.0 stays missing.
        for (int i = 0; i < count; ++i)
            values[i] += 0.0;
        return DataValues::nonMissCount(values, count);
    }
    for (int i = 0; i < count; ++i)
        valid += scaling.apply(values[i]);
    return valid;
}

int ncBytesPerValue(int ncType)
{
    static const int bytes[] = {4, 1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};
    return (ncType >= 1 && ncType <= 11) ? bytes[ncType] : 4;
}

int ncDefaultDecimalCount(int ncType)
{
    switch (ncType) {
    case NC_FLOAT:
        return 2;
    case NC_DOUBLE:
        return 4;
    default:
        return (ncType >= 1 && ncType <= 11) ? 0 : 2;
    }
}

int ncDecimalCountFromFormatAttribute(char* text)
{
    char* point = text ? std::strchr(text, '.') : nullptr;
    if (!point)
        return -1;
    const char digit = point[1];
    if (digit)
        point[2] = '\0';
    return (digit >= '0' && digit <= '9') ? digit - '0' : -1;
}

int ncDimIndexOf(const char* name, const QVector<RNcDimension>& dimensions)
{
    for (int i = 0; i < dimensions.size(); ++i)
        if (std::strcmp(dimensions[i].name, name) == 0)
            return i;
    return -1;
}

QStringList ncKnownDimNames(const QString& axis)
{
    if (axis == QLatin1String("t"))
        return {"skin_time", "date_time", "time"};
    if (axis == QLatin1String("x"))
        return {"lon", "xi_rho", "lon_u", "longitude", "x"};
    if (axis == QLatin1String("y"))
        return {"lat", "eta_rho", "lat_v", "latitude", "y"};
    if (axis == QLatin1String("z"))
        return {"depth", "depth_cell", "n_levels", "n_level", "pressure", "s_rho", "s_w", "maxz"};
    return {};
}
