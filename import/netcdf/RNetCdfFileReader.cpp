#include "import/netcdf/RNetCdfFileReader.h"
#include "util/QEL.h"

#include "collops/RCollection.h"
#include "import/RImportVariable.h"
#include "import/netcdf/NcAccess.h"
#include "import/netcdf/NcClassicHeader.h"
#include "import/netcdf/RNcCache.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/RConfig.h"
#include "util/RFileType.h"

#include <netcdf.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
const char* const ncTypeNames[] = {"void",  "byte", "char",   "short", "int",   "float", "double",
                                   "ubyte", "ushort", "uint", "int64", "uint64", "string"};

// A user-defined type is listed by the name the file gives it.
QByteArray typeName(int ncid, int ncType)
{
    if (ncType >= 0 && ncType <= 12)
        return ncTypeNames[ncType];
    char name[NC_MAX_NAME + 1] = {};
    return nc_inq_type(ncid, ncType, name, nullptr) == NC_NOERR ? QByteArray(name) : QByteArray("void");
}

// Index variables of longer dimensions would not fit in memory.
constexpr uint64_t maxIndexValues = uint64_t(1) << 27;

bool endsWithNoCase(const char* text, const char* tail)
{
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(tail);
    return n >= m && qstricmp(text + n - m, tail) == 0;
}

// A file handle closed on every return.
struct InfoFile
{
    FILE* file = nullptr;
    ~InfoFile() { close(); }
    void close()
    {
        if (file)
            std::fclose(file);
        file = nullptr;
    }
};
} // namespace

RNetCdfFileReader::RNetCdfFileReader(RImporter* importer, const QString& filePath, const QString& settingsFilePath,
                                     const QString& localDirectory, bool treatAsRemote)
    : RFileReader(importer, filePath, QString()), settingsPath(settingsFilePath)
{
    const bool url = RFileType::isURL(filePath);
    isRemote = url || treatAsRemote;
    QString dir;
    QString name;
    QString ext;
    decomposePathEx(url ? filePath : QFileInfo(filePath).absoluteFilePath(), dir, name, ext);
    if (url) {
        // The folder the netCDF-backed storage uses for the same URL.
        validateFileName(name);
        dir = localDirectory;
        ensureFinalFNS(dir);
        dir += QStringLiteral("remote/") + name + QLatin1Char('/');
    }
    baseDir = RCollection::baseDirectory(NETCDF, dir, name);
    setupKnownDimNames(settingsFilePath);
    // The cache's files and lock live in the data directory.
    if (isRemote)
        QDir().mkpath(baseDir);
    cache = std::make_unique<RNcCache>(this, baseDir, isRemote);
}

RNetCdfFileReader::RNetCdfFileReader() : RFileReader(nullptr, QString(), QString())
{
    setupKnownDimNames(QString());
}

RNetCdfFileReader::~RNetCdfFileReader()
{
    if (ncStatus == 0)
        nc_close(ncId);
}

void RNetCdfFileReader::setupKnownDimNames(const QString& settingsFilePath)
{
    struct Axis
    {
        const char* axis;
        const char* key;
        QStringList* names;
    };
    const Axis axes[] = {{"x", "xKnownDimNames", &xKnownDimNames},
                         {"y", "yKnownDimNames", &yKnownDimNames},
                         {"z", "zKnownDimNames", &zKnownDimNames},
                         {"t", "tKnownDimNames", &tKnownDimNames}};
    for (const Axis& a : axes)
        *a.names = ncKnownDimNames(QString::fromLatin1(a.axis));
    if (settingsFilePath.isEmpty())
        return;
    // Read only: the object is never changed, so it writes nothing back.
    const RConfig settings(settingsFilePath, nullptr, QStringLiteral("NetCDF"));
    for (const Axis& a : axes) {
        const QString entry = settings.getEntry(QString::fromLatin1(a.key));
        if (entry.isEmpty())
            continue;
        for (const QString& n : entry.split(QLatin1Char(',')))
            if (!a.names->contains(n))
                a.names->append(n);
    }
}

int RNetCdfFileReader::appendDimension(const QString& name, uint64_t length)
{
    RNcDimension d;
    std::memset(&d, 0, sizeof d);
    ncCopyRecordText(d.name, name);
    d.id = dimensions.size();
    d.type = dimTypeFromName(name);
    d.coordVarId = -1;
    d.count = d.length = length;
    d.currentIndex = -1;
    d.subsetStart = 0;
    d.subsetStride = 1;
    d.subsetEnd = int(std::min<uint64_t>(length, uint64_t(INT_MAX) + 1) - 1);
    d.rowSizeVarIndex = -1;
    dimensions.append(d);
    return d.id;
}

int RNetCdfFileReader::dimTypeFromName(const QString& name) const
{
    const std::pair<const QStringList*, int> lists[]
        = {{&xKnownDimNames, 4}, {&yKnownDimNames, 3}, {&zKnownDimNames, 2}, {&tKnownDimNames, 1}};
    for (const auto& l : lists)
        if (l.first->contains(name, Qt::CaseInsensitive))
            return l.second;
    return -1;
}

int RNetCdfFileReader::dimTypeFromAxisAttribute(const char* axis)
{
    switch (axis ? axis[0] : 0) {
    case 't': return 1;
    case 'x': return 4;
    case 'y': return 3;
    case 'z': return 2;
    default: return -1;
    }
}

int RNetCdfFileReader::dimTypesFromAxisAttributes()
{
    int changed = 0;
    for (const auto& v : variables) {
        const int role = dimTypeFromAxisAttribute(v->axis);
        if (v->dimCount != 1 || role < 0 || v->dimIds[0] < 0 || v->dimIds[0] >= dimensions.size())
            continue;
        RNcDimension& d = dimensions[v->dimIds[0]];
        if (d.type != role)
            ++changed;
        d.type = role;
    }
    return changed;
}

void RNetCdfFileReader::identifyStringDimensions()
{
    for (const auto& v : variables)
        v->stringLength = v->ncType == NC_CHAR ? 1 : 0;
    QVector<bool> tested(dimensions.size(), false);
    for (const auto& v : variables) {
        if (v->ncType != NC_CHAR || v->dimCount < 1)
            continue;
        const int last = v->dimIds[v->dimCount - 1];
        if (tested[last])
            continue;
        tested[last] = true;
        bool onlyTexts = true;
        for (const auto& w : variables)
            for (int d = 0; d < w->dimCount; ++d)
                if (w->dimIds[d] == last && (d != w->dimCount - 1 || w->ncType != NC_CHAR))
                    onlyTexts = false;
        if (onlyTexts)
            dimensions[last].type = 0;
    }
    for (const auto& v : variables) {
        if (v->ncType != NC_CHAR || v->dimCount < 1)
            continue;
        const RNcDimension& d = dimensions[v->dimIds[v->dimCount - 1]];
        if (d.type == 0)
            v->stringLength = int(std::min<uint64_t>(d.length, INT_MAX));
    }
}

bool RNetCdfFileReader::isQfVar(const RNcVariable& variable)
{
    const size_t n = std::strlen(variable.name);
    return endsWithNoCase(variable.name, "_qc") || (n >= 8 && std::strcmp(variable.name + n - 8, "_WODflag") == 0);
}

int RNetCdfFileReader::qfSetIdOf(const RNcVariable& variable) const
{
    const size_t n = std::strlen(variable.name);
    if (n >= 8 && std::strcmp(variable.name + n - 8, "_WODflag") == 0)
        return QELQualityFlagSet::WOD;
    const QString text = QString::fromUtf8(variable.conventions[0] ? variable.conventions : variable.comment);
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank < 1)
        return -1;
    QString key = text.left(blank).toUpper();
    if (key == QLatin1String("EGO"))
        key = QStringLiteral("ARGO");
    bool ok = false;
    const int id = QMetaEnum::fromType<QELQualityFlagSet::QFSetID>().keyToValue(key.toLatin1().constData(), &ok);
    return ok ? id : -1;
}

int RNetCdfFileReader::ncParentVarIDFromVar(const RNcVariable& variable) const
{
    QString name = QString::fromUtf8(variable.name);
    for (int cut = name.lastIndexOf(QLatin1Char('_')); cut >= 0; cut = name.lastIndexOf(QLatin1Char('_'))) {
        name.truncate(cut);
        const int parent = ncVarIDFromName(name);
        if (parent >= 0 && !variable.compareDimensions(*variables[size_t(parent)]))
            return parent;
    }
    return -1;
}

bool RNetCdfFileReader::setQcVarPrms(int varIndex, RNcVariable& variable)
{
    const int parent = ncParentVarIDFromVar(variable);
    if (parent < 0)
        return false;
    double first = variable.validMin;
    if (first == QEL::missDOUBLE && ncStatus == 0 && variable.varId >= 0) {
        size_t index[ncMaxDims] = {};
        if (variable.ncType == NC_CHAR) {
            // Character flags are their codes.
            char c = 0;
            if (nc_get_var1_text(ncId, variable.varId, index, &c) == NC_NOERR && c)
                first = static_cast<unsigned char>(c);
        } else {
            first = ncGetValueAt(ncId, variable.varId, variable.ncType, index);
        }
    }
    variable.qfOffset = (first != QEL::missDOUBLE && first >= 32) ? 0 : 48;
    variable.parentVarIndex = parent;
    variables[size_t(parent)]->qcVarIndex = varIndex;
    return true;
}

void RNetCdfFileReader::identifyQcVariables()
{
    int lastScheme = 0;
    int withScheme = 0;
    for (size_t i = 0; i < variables.size(); ++i) {
        RNcVariable& v = *variables[i];
        if (!isQfVar(v))
            continue;
        const int scheme = qfSetIdOf(v);
        if (scheme < 0)
            continue;
        ++withScheme;
        v.qfSetID = scheme;
        lastScheme = scheme;
        setQcVarPrms(int(i), v);
    }
    if (withScheme < int(variables.size()) && lastScheme != 0) {
        for (size_t i = 0; i < variables.size(); ++i) {
            RNcVariable& v = *variables[i];
            if (!isQfVar(v) || v.parentVarIndex >= 0)
                continue;
            v.qfSetID = lastScheme;
            setQcVarPrms(int(i), v);
        }
    }
    fileQfSetID = lastScheme;
}

void RNetCdfFileReader::identifyErrorVariables()
{
    for (size_t i = 0; i < variables.size(); ++i) {
        RNcVariable& v = *variables[i];
        if (!endsWithNoCase(v.name, "_std") && !endsWithNoCase(v.name, "_err") && !endsWithNoCase(v.name, "_error"))
            continue;
        const int parent = ncParentVarIDFromVar(v);
        if (parent < 0)
            continue;
        v.errParentIndex = parent;
        variables[size_t(parent)]->errVarIndex = int(i);
    }
}

bool RNetCdfFileReader::identifySampleDimensionVariables()
{
    for (size_t i = 0; i < variables.size(); ++i) {
        RNcVariable& v = *variables[i];
        if (!v.sampleDimension[0])
            continue;
        v.sampleDimIndex = ncDimIndexOf(v.sampleDimension, dimensions);
        if (v.sampleDimIndex < 0)
            continue;
        // A count variable whose sizes cannot be had leaves the rows unknown.
        if (!preloadDataOf(int(i)))
            return false;
        const uint64_t n = dataCount(v);
        auto* offsets = new (std::nothrow) uint64_t[std::max<uint64_t>(n, 1)];
        if (!offsets)
            return false;
        uint64_t sum = 0;
        for (uint64_t r = 0; r < n; ++r) {
            if (v.data[r] == QEL::missDOUBLE)
                v.data[r] = 0;
            offsets[r] = sum;
            // Negative counts would run the rows backwards.
            if (v.data[r] > 0)
                sum += uint64_t(v.data[r]);
        }
        delete[] v.rowOffsets;
        v.rowOffsets = offsets;
        RNcDimension& d = dimensions[v.sampleDimIndex];
        d.isRaggedDim = 1;
        d.rowSizeVarIndex = int(i);
        raggedMode = 1;
    }
    return true;
}

int RNetCdfFileReader::ncVarIDFromName(const QString& name) const
{
    const QByteArray text = name.toUtf8();
    for (size_t i = 0; i < variables.size(); ++i)
        if (std::strcmp(variables[i]->name, text.constData()) == 0)
            return int(i);
    return -1;
}

int RNetCdfFileReader::dimIndexOf(const QString& name) const
{
    return ncDimIndexOf(name.toUtf8().constData(), dimensions);
}

RNcDimension* RNetCdfFileReader::ncDimFromVarID(int varIndex)
{
    if (varIndex < 0)
        return nullptr;
    for (RNcDimension& d : dimensions)
        if (d.coordVarId == varIndex)
            return &d;
    return nullptr;
}

RNcVariable* RNetCdfFileReader::sampleCountNcVar(int dimIndex) const
{
    if (dimIndex < 0)
        return nullptr;
    for (const auto& v : variables)
        if (v->sampleDimIndex == dimIndex)
            return v.get();
    return nullptr;
}

void RNetCdfFileReader::varPropertiesFor(const RNcVariable& variable, QELVariable::ValueType& valueType,
                                         int& byteSize, int& decimals, QELQualityFlagSet::QFSetID& qfSetID) const
{
    if (variable.cFormatDecimals >= 0)
        decimals = variable.cFormatDecimals;
    else if (variable.fortranFormatDecimals >= 0)
        decimals = variable.fortranFormatDecimals;
    else
        decimals = ncDefaultDecimalCount(variable.ncType);
    if (variable.ncType == NC_STRING) {
        valueType = QELVariable::NCSTRING;
        byteSize = 1;
    } else if (variable.ncType == NC_CHAR) {
        valueType = QELVariable::TEXT;
        byteSize = variable.stringLength + 1;
    } else {
        valueType = QELVariable::DOUBLE;
        byteSize = 8;
    }
    const int qc = variable.qcVarIndex;
    qfSetID = QELQualityFlagSet::QFSetID(qc >= 0 && qc < int(variables.size()) ? variables[size_t(qc)]->qfSetID
                                                                               : fileQfSetID);
}

RImportVariable* RNetCdfFileReader::importVarFor(int varIndex)
{
    if (varIndex < 0 || varIndex >= int(variables.size()))
        return nullptr;
    if (RImportVariable* v = findImportVarFor(varIndex))
        return v;
    const RNcVariable& nc = *variables[size_t(varIndex)];
    QELVariable::ValueType valueType;
    int byteSize;
    int decimals;
    QELQualityFlagSet::QFSetID scheme;
    varPropertiesFor(nc, valueType, byteSize, decimals, scheme);
    return createImportVar(varIndex, nc.fullLabel(), decimals, QELVariable::BASIC, valueType, byteSize, scheme,
                           QString());
}

uint64_t RNetCdfFileReader::dataCount(const RNcVariable& variable) const
{
    uint64_t n = 1;
    for (int d = 0; d < variable.dimCount; ++d)
        n *= dimensions[variable.dimIds[d]].length;
    return n;
}

uint64_t RNetCdfFileReader::accessItemCount(const RNcVariable& variable, const uint64_t* counts) const
{
    uint64_t n = 1;
    for (int d = 0; d < variable.dimCount; ++d)
        if (dimensions[variable.dimIds[d]].type != 0)
            n *= counts[d];
    return n;
}

bool RNetCdfFileReader::isIndependentDim(const RNcDimension& dimension)
{
    switch (dimension.type) {
    case 3:
    case 4: return true;
    case 1:
    case 2: return dimension.isLeadDim == 0;
    default: return false;
    }
}

void RNetCdfFileReader::getGeographyPrms(int& lonVar, int& latVar, int& lonDim, int& latDim) const
{
    lonVar = lonVarID;
    latVar = latVarID;
    lonDim = lonDimIndex;
    latDim = latDimIndex;
}

void RNetCdfFileReader::appendDataVar(QELVariable* variable)
{
    if (RCollection* c = collection())
        c->appendDataVar(variable);
    else
        delete variable;
}

void RNetCdfFileReader::appendMetaVar(QELVariable* variable)
{
    if (RCollection* c = collection())
        c->appendMetaVar(variable);
    else
        delete variable;
}

bool RNetCdfFileReader::writeRemoteSettings() const
{
    if (!isRemote || !QDir().mkpath(baseDir))
        return false;
    // Logins stay with the netCDF library's own files: the URL is kept without them.
    QUrl url(userFilePath());
    const QString plain = url.isValid() ? url.toString(QUrl::RemoveUserInfo) : QString();
    if (plain.isEmpty())
        return false;
    RConfig settings(baseDir + QStringLiteral("settings"), nullptr, QStringLiteral("Remote"));
    settings.setEntry(QStringLiteral("URL"), plain);
    return settings.write();
}

namespace {
// One attribute read whole: its first two numbers and its text.
struct AttributeValues
{
    double first = QEL::missDOUBLE;
    double second = QEL::missDOUBLE;
    QByteArray text;
};

using TextField = char (RNcVariable::*)[ncRecordTextLength + 1];

// The record text an attribute of this lower-cased name is copied into; null for any other.
TextField textFieldFor(const QByteArray& name)
{
    static const std::pair<const char*, TextField> fields[]
        = {{"standard_name", &RNcVariable::standardName}, {"long_name", &RNcVariable::longName},
           {"conventions", &RNcVariable::conventions},     {"comment", &RNcVariable::comment},
           {"ancillary_variables", &RNcVariable::ancillaryVariables},
           {"sample_dimension", &RNcVariable::sampleDimension}};
    for (const auto& f : fields)
        if (name == f.first)
            return f.second;
    return nullptr;
}

void listNumbers(FILE* info, nc_type type, const std::vector<double>& values, const std::vector<int>& bytes)
{
    // The type's suffix follows the number stripped of its trailing zeros.
    const char* suffix = type == NC_BYTE ? "b" : type == NC_SHORT ? "s" : type == NC_FLOAT ? "f" : "";
    char buffer[64];
    for (size_t k = 0; k < values.size(); ++k) {
        switch (type) {
        case NC_BYTE: std::snprintf(buffer, sizeof buffer, "%d", bytes[k]); break;
        case NC_SHORT:
        case NC_INT: std::snprintf(buffer, sizeof buffer, "%d", int(values[k])); break;
        default: std::snprintf(buffer, sizeof buffer, "%#g", values[k]); break;
        }
        std::fprintf(info, "%s%s%s", k == 0 ? " " : ", ", tStrip(buffer), suffix);
    }
}
} // namespace

void RNetCdfFileReader::readAttributes(FILE* info, int attCount, RNcVariable* variable)
{
    const int varId = variable ? variable->varId : NC_GLOBAL;
    QByteArray title;
    for (int a = 0; a < attCount; ++a) {
        char attName[NC_MAX_NAME + 1] = {};
        nc_type type = NC_NAT;
        size_t length = 0;
        if (nc_inq_attname(ncId, varId, a, attName) != NC_NOERR
            || nc_inq_att(ncId, varId, attName, &type, &length) != NC_NOERR || length == 0)
            continue;
        AttributeValues values;
        std::vector<double> numbers;
        std::vector<int> bytes;
        std::vector<QByteArray> strings;
        switch (type) {
        case NC_BYTE:
        case NC_SHORT:
        case NC_INT:
        case NC_FLOAT:
        case NC_DOUBLE:
        // The netCDF-4 integer types take packing and missing-value attributes as well.
        case NC_UBYTE:
        case NC_USHORT:
        case NC_UINT:
        case NC_INT64:
        case NC_UINT64: {
            numbers.resize(length);
            if (nc_get_att_double(ncId, varId, attName, numbers.data()) != NC_NOERR) {
                numbers.clear();
                break;
            }
            if (type == NC_BYTE) {
                std::vector<signed char> raw(length);
                if (nc_get_att_schar(ncId, varId, attName, raw.data()) == NC_NOERR)
                    for (const signed char b : raw)
                        bytes.push_back(static_cast<unsigned char>(b));
                else
                    bytes.assign(length, 0);
            }
            values.first = numbers[0];
            if (length > 1)
                values.second = numbers[1];
            break;
        }
        case NC_CHAR: {
            QByteArray text(int(length), '\0');
            if (nc_get_att_text(ncId, varId, attName, text.data()) != NC_NOERR)
                break;
            const int end = text.indexOf('\0');
            if (end >= 0)
                text.truncate(end);
            values.text = text.left(ncRecordTextLength);
            break;
        }
        case NC_STRING: {
            if (length > 256)
                break;
            std::vector<char*> raw(length, nullptr);
            if (nc_get_att_string(ncId, varId, attName, raw.data()) != NC_NOERR)
                break;
            for (char* s : raw)
                strings.emplace_back(s ? s : "");
            nc_free_string(length, raw.data());
            break;
        }
        default: break;
        }

        if (info) {
            char nameText[NC_MAX_NAME + 1];
            std::strcpy(nameText, attName);
            std::fputs("\t\t", info);
            if (type == NC_STRING)
                std::fputs("string ", info);
            if (variable) {
                char varText[ncRecordTextLength + 1];
                std::strcpy(varText, variable->name);
                std::fprintf(info, "%s:%s =", tStrip(varText), tStrip(nameText));
            } else {
                std::fprintf(info, ":%s =", tStrip(nameText));
            }
            if (type == NC_CHAR) {
                QByteArray text = values.text;
                std::fprintf(info, " \"%s\" ;\n", tStrip(text.data()));
            } else if (type == NC_STRING) {
                for (const QByteArray& s : strings)
                    std::fprintf(info, " \"%s\"", s.constData());
                std::fputs(";\n", info);
            } else if (type >= NC_UBYTE && type <= NC_UINT64) {
                // The listing keeps its form: no values for the netCDF-4 integer types.
                std::fputs(" ;\n", info);
            } else {
                listNumbers(info, type, numbers, bytes);
                std::fputs(" ;\n", info);
            }
        }

        const QByteArray lower = QByteArray(attName).toLower();
        if (!variable) {
            if (type == NC_CHAR && lower == "conventions")
                conventions = QString::fromUtf8(values.text);
            continue;
        }
        if (type == NC_CHAR) {
            QByteArray number = values.text;
            number.replace('"', QByteArray());
            double parsed = 0;
            values.first = std::sscanf(number.constData(), "%lg", &parsed) == 1 ? parsed : -1e10;
        }
        RNcVariable& v = *variable;
        if (lower == "missing_value") {
            v.missingValue = values.first;
        } else if (lower.contains("fill") && lower.contains("value")) {
            v.fillValue = values.first;
        } else if (lower == "add_offset") {
            v.addOffset = values.first;
        } else if (lower == "scale_factor") {
            v.scaleFactor = values.first;
        } else if (lower == "valid_min") {
            v.validMin = values.first;
        } else if (lower == "valid_max") {
            v.validMax = values.first;
        } else if (lower == "valid_range") {
            v.validMin = values.first;
            v.validMax = values.second;
        } else if (lower == "flag_values") {
            if (v.validMin == QEL::missDOUBLE)
                v.validMin = values.first;
        } else if (const TextField field = textFieldFor(lower)) {
            ncCopyRecordText(v.*field, values.text.constData());
        } else if (lower == "units") {
            QByteArray units = values.text;
            units.replace("year since", "years since");
            ncCopyRecordText(v.units, units.constData());
        } else if (lower == "axis" || lower == "positive") {
            char* field = lower == "axis" ? v.axis : v.positive;
            field[0] = char(std::tolower(static_cast<unsigned char>(values.text.isEmpty() ? 0 : values.text[0])));
            field[1] = '\0';
        } else if (lower == "c_format" || lower == "fortran_format") {
            QByteArray text = values.text;
            text.append('\0');
            (lower == "c_format" ? v.cFormatDecimals : v.fortranFormatDecimals)
                = ncDecimalCountFromFormatAttribute(text.data());
        } else if (lower == "title") {
            title = values.text;
        }
    }
    if (!variable)
        return;
    RNcVariable& v = *variable;
    if (!v.longName[0]) {
        char label[ncRecordTextLength + 1];
        if (v.standardName[0])
            std::strcpy(label, v.standardName);
        else
            ncCopyRecordText(label, title.isEmpty() ? QByteArray(v.name).constData() : title.constData());
        ncCopyRecordText(v.longName, tStrip(label));
    }
    if (QByteArray(v.units).toLower().contains("since"))
        v.refTime.setDateTime(v.units);
}

bool RNetCdfFileReader::analyzeImportFile(RMessageList*, bool, bool, bool, bool&)
{
    if (ncStatus == 0)
        return true;
    const QByteArray path = isRemote ? userFilePath().toUtf8() : QFile::encodeName(userFilePath());
    // The library crashes on some damaged classic headers instead of refusing them.
    if (!isRemote && !ncClassicHeaderIsSound(userFilePath()))
        return false;
    ncStatus = nc_open(path.constData(), NC_NOWRITE, &ncId);
    if (ncStatus != 0)
        return false;
    QDir().mkpath(baseDir);
    writeRemoteSettings();

    InfoFile info;
    info.file = std::fopen(QFile::encodeName(baseDir + QStringLiteral("info")).constData(), "w");
    FILE* out = info.file;

    int nDims = 0;
    int nVars = 0;
    int nGlobals = 0;
    nc_inq(ncId, &nDims, &nVars, &nGlobals, &unlimitedDimID);
    const int fileDims = std::min(nDims, ncMaxDims);
    if (out) {
        std::fprintf(out, "netcdf %s {\n", userFileNameNoExtension().toUtf8().constData());
        std::fputs("dimensions:\n", out);
    }
    for (int d = 0; d < fileDims; ++d) {
        char name[NC_MAX_NAME + 1] = {};
        size_t length = 0;
        nc_inq_dim(ncId, d, name, &length);
        appendDimension(QString::fromUtf8(name), length);
        if (!out)
            continue;
        if (d == unlimitedDimID)
            std::fprintf(out, "\t%s = UNLIMITED ; // (%lu currently)\n", dimensions.last().name,
                         static_cast<unsigned long>(length));
        else
            std::fprintf(out, "\t%s = %lu ;\n", dimensions.last().name, static_cast<unsigned long>(length));
    }

    if (out)
        std::fputs("variables:\n", out);
    for (int id = 0; id < nVars; ++id) {
        char name[NC_MAX_NAME + 1] = {};
        nc_type type = NC_NAT;
        int dimCount = 0;
        int attCount = 0;
        if (nc_inq_varndims(ncId, id, &dimCount) != NC_NOERR || dimCount > ncMaxDims)
            return false;
        int ids[NC_MAX_VAR_DIMS];
        nc_inq_var(ncId, id, name, &type, &dimCount, ids, &attCount);
        QVector<int> dimIds;
        for (int d = 0; d < dimCount; ++d) {
            // Only the first dimensions are taken: a variable beyond them cannot be indexed.
            if (ids[d] < 0 || ids[d] >= fileDims)
                return false;
            dimIds.append(ids[d]);
        }
        if (dimIds.isEmpty())
            dimIds.append(appendDimension(QString::fromUtf8(name), 1));
        auto v = std::make_unique<RNcVariable>(QString::fromUtf8(name), dimIds);
        v->ncType = type;
        v->varId = id;
        v->attCount = attCount;
        v->registered = 1;
        for (int d = 0; d < v->dimCount; ++d) {
            RNcDimension& dim = dimensions[v->dimIds[d]];
            ++dim.varCount;
            if (v->dimCount == 1 && std::strcmp(v->name, dim.name) == 0)
                dim.coordVarId = int(variables.size());
            dim.isNeeded = 1;
        }
        if (out) {
            std::fprintf(out, "\t%s %s(", typeName(ncId, type).constData(), v->name);
            for (int d = 0; d < v->dimCount; ++d)
                std::fprintf(out, "%s%s", d ? ", " : "", dimensions[v->dimIds[d]].name);
            std::fputs(") ;\n", out);
        }
        readAttributes(out, attCount, v.get());
        variables.push_back(std::move(v));
    }

    dimTypesFromAxisAttributes();
    identifyStringDimensions();
    identifyQcVariables();
    identifyErrorVariables();

    for (int d = 0; d < dimensions.size(); ++d) {
        RNcDimension& dim = dimensions[d];
        if (dim.coordVarId >= 0 || dim.type == 0)
            continue;
        auto v = std::make_unique<RNcVariable>(QString::fromUtf8(dim.name), QVector<int>{d});
        ncCopyRecordText(v->longName, dim.name);
        v->ncType = NC_INT;
        v->varId = int(variables.size());
        v->isIndexVariable = 1;
        v->registered = 1;
        if (dim.count > maxIndexValues || !v->allocateData(dim.count))
            return false;
        for (uint64_t k = 0; k < dim.count; ++k)
            v->data[k] = double(k);
        dim.coordVarId = int(variables.size());
        variables.push_back(std::move(v));
    }

    if (out && nGlobals > 0)
        std::fputs("\n// global attributes:\n", out);
    readAttributes(out, nGlobals, nullptr);

    if (!identifySampleDimensionVariables())
        return false;
    if (out)
        std::fputs("}\n", out);
    info.close();
    // Cached values count only for the header they were read under.
    if (cache)
        cache->checkHeader();
    return true;
}
