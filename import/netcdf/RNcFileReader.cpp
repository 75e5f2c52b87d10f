/*
 * Serves single values of a netCDF file from memory, so that stations can be built after the file
 * is closed. The static name lists are filled from a collection template first; inquireDimInfos()
 * and inquireVarInfos() then match them against the open file and fill tables keyed by variable
 * id. loadAllVarData() uses those ids to copy whole variables into the memory area, and the value
 * functions look up name, id and region in turn. The dimension inventory has to run before any
 * loading, since it empties the memory area. Row offsets are derived separately, from a loaded
 * row-size variable.
 */
#include "import/netcdf/RNcFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RCollectionTemplates.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RCoreMetaData.h"
#include "import/RImportVariable.h"
#include "import/netcdf/NcAccess.h"
#include "import/netcdf/NcClassicHeader.h"
#include "import/netcdf/NcLoadedValues.h"
#include "import/netcdf/RNcVariable.h"
#include "util/RMemArea.h"
#include "util/RMessageList.h"

#include <QFile>
#include <QVarLengthArray>

#include <netcdf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

// All four are null outside an import run, so the code that uses them tests for null first.
QStringList* RNcFileReader::ncMetaVarNames = nullptr;
QStringList* RNcFileReader::ncDataVarNames = nullptr;
QStringList* RNcFileReader::ncTimeVarNames = nullptr;
QELCollectionInfo* RNcFileReader::ociNc = nullptr;

namespace {

// Fill used by the value functions for variables without a "_FillValue".
constexpr double dfltFill = -99999.0;

// The id of a variable of that exact name; -1 when none.
int libraryVarIdOf(int ncid, const QByteArray& name)
{
    int id = -1;
    return nc_inq_varid(ncid, name.constData(), &id) == NC_NOERR ? id : -1;
}

} // namespace

// Looks an ASCII name up in a sorted list built on the first call, and leaves other names to the
// library. The order is bytewise, so the match is case-sensitive.
int RNcFileReader::varIdOf(const QString& name, const char* suffix)
{
    if (ncId < 0)
        return -1;
    const size_t suffixLength = std::strlen(suffix);
    char ascii[NC_MAX_NAME + 1];
    size_t length = 0;
    // The length test comes first because the loop writes to ascii before it knows whether the
    // character is acceptable; the bound keeps name and suffix within the buffer.
    bool plain = size_t(name.size()) + suffixLength <= NC_MAX_NAME;
    for (int i = 0; plain && i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        plain = c > 0 && c < 0x80;
        ascii[length++] = char(c);
    }
    // Non-ASCII names may have several Unicode forms, which a byte comparison would treat as
    // different; the library normalises them. Overlong names and embedded NULs take this way too.
    if (!plain)
        return libraryVarIdOf(ncId, name.toUtf8() + suffix);
    std::memcpy(ascii + length, suffix, suffixLength);
    length += suffixLength;

    if (!varNamesListed) {
        // Set before the listing, so a failed count leaves an empty list that stands until close()
        // resets the flag.
        varNamesListed = true;
        varNameBytes.clear();
        varNameIds.clear();
        int count = 0;
        if (nc_inq_nvars(ncId, &count) != NC_NOERR)
            count = 0;
        varNameIds.reserve(size_t(std::max(count, 0)));
        for (int id = 0; id < count; ++id) {
            char text[NC_MAX_NAME + 1] = {};
            if (nc_inq_varname(ncId, id, text) != NC_NOERR)
                continue;
            const size_t n = std::strlen(text);
            // The entry holds an offset and not a pointer, because varNameBytes may move its
            // storage as it grows.
            varNameIds.push_back({uint32_t(varNameBytes.size()), uint32_t(n), id});
            varNameBytes.insert(varNameBytes.end(), text, text + n);
        }
        // Taken only now that the byte buffer has its final size; the comparison keeps this raw
        // pointer.
        const char* bytes = varNameBytes.data();
        std::sort(varNameIds.begin(), varNameIds.end(), [bytes](const NamedId& a, const NamedId& b) {
            const int c = std::memcmp(bytes + a.offset, bytes + b.offset, std::min(a.length, b.length));
            // When one name is the beginning of the other, the shorter sorts first: "TEMP" stands
            // before "TEMP_QC". Equal names are ordered by id, so the search ends at the lowest.
            return c != 0 ? c < 0 : (a.length != b.length ? a.length < b.length : a.id < b.id);
        });
    }
    const char* bytes = varNameBytes.data();
    // Must order names just as the sort above does, or the binary search would miss entries.
    const auto less = [bytes](const NamedId& a, const std::pair<const char*, size_t>& key) {
        const int c = std::memcmp(bytes + a.offset, key.first, std::min<size_t>(a.length, key.second));
        return c != 0 ? c < 0 : a.length < key.second;
    };
    const std::pair<const char*, size_t> key(ascii, length);
    const auto found = std::lower_bound(varNameIds.cbegin(), varNameIds.cend(), key, less);
    // lower_bound gives the first name not less than the key, which may be a longer one: a search
    // for "TEMP" in a file that has only "TEMP_QC" ends there, and the length test rejects it.
    if (found == varNameIds.cend() || found->length != length
        || std::memcmp(bytes + found->offset, ascii, length) != 0)
        return -1;
    return found->id;
}

RNcFileReader::RNcFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath)
    : RFileReader(importer, userFilePath, importFilePath)
{
}

RNcFileReader::~RNcFileReader() { close(); }

bool RNcFileReader::open()
{
    if (ncId >= 0)
        return true;
    int id = -1;
    // The library crashes on some damaged classic headers instead of refusing them.
    if (!ncClassicHeaderIsSound(importPath)
        || nc_open(QFile::encodeName(importPath).constData(), NC_NOWRITE, &id) != NC_NOERR)
        return false;
    // Assigned only after success, so ncId >= 0 means an open file throughout the class.
    ncId = id;
    return true;
}

// Drops what belongs to the file handle but keeps the inventory tables and the loaded regions,
// which the value functions go on using. Repeated calls do no harm.
void RNcFileReader::close()
{
    if (ncId >= 0)
        nc_close(ncId);
    ncId = -1;
    varNamesListed = false;
    // Assigning new vectors gives the memory back, where clear() would keep the capacity.
    varNameBytes = std::vector<char>();
    varNameIds = std::vector<NamedId>();
}

void RNcFileReader::createNcResources()
{
    // Frees the lists of an earlier run, and the collection description with them, before the
    // pointers are overwritten.
    deleteNcResources();
    ncMetaVarNames = new QStringList;
    ncDataVarNames = new QStringList;
    ncTimeVarNames = new QStringList{"juld", "juld_location", "time"};
}

// Replaces the description but appends to the name lists, so a second call without
// createNcResources() adds to the names of the first. inquireVarInfos() passes over names it has
// already recorded.
void RNcFileReader::setCollectionInfoAndVarNameLists(int collectionTemplate)
{
    if (!ncMetaVarNames)
        createNcResources();
    delete ociNc;
    ociNc = new QELCollectionInfo(RCollectionTemplates::collectionInfoFor(collectionTemplate));
    const int mandatory = RMetaVarInfoSet::mandatoryMetaVarCount(QELCF6);
    for (int i = mandatory; i < ociNc->metaVarCount(); ++i) {
        const QString name = ncVarName(ociNc->metaVar(i));
        if (!name.isEmpty())
            ncMetaVarNames->append(name);
    }
    for (int i = 0; i < ociNc->dataVarCount(); ++i) {
        const QString name = ncVarName(ociNc->dataVar(i));
        if (!name.isEmpty())
            ncDataVarNames->append(name);
    }
}

void RNcFileReader::deleteNcResources()
{
    delete ociNc;
    delete ncMetaVarNames;
    delete ncDataVarNames;
    delete ncTimeVarNames;
    ociNc = nullptr;
    ncMetaVarNames = ncDataVarNames = ncTimeVarNames = nullptr;
}

// A comment label "TEMP | in situ" gives "TEMP".
QString RNcFileReader::ncVarName(const QELVariable* variable)
{
    return variable ? variable->commentLabel().section(QLatin1Char('|'), 0, 0).simplified() : QString();
}

int RNcFileReader::inquireDimInfos(RMessageList* messages)
{
    // Regions are found by variable id alone, so one left from another file would be taken for the
    // variable that has the same id in this one.
    if (memArea)
        memArea->clear();
    rowTable.clear();
    dimNames.clear();
    dimLengths.clear();
    dimLengthByName.clear();
    int count = 0;
    if (ncId < 0 || nc_inq_ndims(ncId, &count) != NC_NOERR)
        count = 0;
    // The ids are asked for because those of a netCDF-4 group need not run from 0 to count - 1.
    // The final 0 leaves out the dimensions of parent groups.
    std::vector<int> ids(size_t(std::max(count, 0)));
    if (count > 0 && nc_inq_dimids(ncId, &count, ids.data(), 0) != NC_NOERR)
        count = 0;
    for (int i = 0; i < count; ++i) {
        char name[NC_MAX_NAME + 1] = {};
        size_t length = 0;
        if (nc_inq_dim(ncId, ids[size_t(i)], name, &length) != NC_NOERR) {
            // A dimension that cannot be read still gets an entry, with an empty name and length
            // 0, so dimNames and dimLengths stay parallel and match the returned count.
            name[0] = '\0';
            length = 0;
        }
        const QString text = QString::fromUtf8(name);
        dimNames << text;
        dimLengths << uint64_t(length);
        dimLengthByName.insert(text, uint64_t(length));
    }
    if (count <= 0 && messages)
        messages->appendErrorMsg(QStringLiteral("Could not find dimensions."));
    return std::max(count, 0);
}

int RNcFileReader::inquireVarInfos(RMessageList* messages)
{
    varIdByName.clear();
    varTypes.clear();
    varDimCounts.clear();
    varStringLengths.clear();
    fillValues.clear();
    refTimes.clear();
    qcVarIds.clear();
    errVarIds.clear();
    rowSizeVarIds.clear();
    int found = 0;
    for (const QStringList* names : {ncMetaVarNames, ncDataVarNames})
        if (names)
            for (const QString& name : *names)
                if (!varIdByName.contains(name) && loadVarInfo(name) >= 0)
                    ++found;
    if (found == 0 && messages)
        messages->appendErrorMsg(QStringLiteral("Could not find variables."));
    return found;
}

// Records the id first and then whatever else can be learnt. A failed type or dimension inquiry
// leaves only those tables without an entry; the variable still counts as found.
int RNcFileReader::loadVarInfo(const QString& name)
{
    if (ncId < 0)
        return -1;
    const int id = varIdOf(name);
    if (id < 0)
        return -1;
    varIdByName.insert(name, id);

    nc_type type = NC_NAT;
    int dimCount = 0;
    bool known = nc_inq_vartype(ncId, id, &type) == NC_NOERR && nc_inq_varndims(ncId, id, &dimCount) == NC_NOERR
        && dimCount >= 0 && dimCount <= NC_MAX_VAR_DIMS;
    // At least one element, so that a scalar variable also has a valid array to pass to the
    // library.
    QVarLengthArray<int, 16> dims(known ? std::max(dimCount, 1) : 1);
    known = known && nc_inq_vardimid(ncId, id, dims.data()) == NC_NOERR;
    if (known) {
        varTypes.insert(id, type);
        varDimCounts.insert(id, dimCount);
    }

    // The order is the priority: when a file has both "TEMP_QC" and "TEMP_WODflag", the first is
    // taken as the flag variable of "TEMP".
    const char* const qcSuffixes[] = {"_QC", "_SEADATANET_QC", "_quality_flag", "_WODflag"};
    int qcId = -1;
    for (const char* suffix : qcSuffixes)
        if ((qcId = varIdOf(name, suffix)) >= 0)
            break;
    if (qcId < 0 && name == QLatin1String("z"))
        qcId = varIdOf(QStringLiteral("z_variable_quality_flag"));
    if (qcId >= 0)
        qcVarIds.insert(id, qcId);
    const int errId = varIdOf(name, "_ERROR");
    if (errId >= 0)
        errVarIds.insert(id, errId);
    int rowSizeId = varIdOf(name, "_row_size");
    if (rowSizeId < 0)
        rowSizeId = varIdOf(name, "_rowsize");
    if (rowSizeId >= 0)
        rowSizeVarIds.insert(id, rowSizeId);

    double fill = 0;
    // No entry is made when there is no fill value, and the readers depend on that: ncFloatValue()
    // and ncIntValue() then use dfltFill, while loadedNumber() passes on that there is none.
    if (ncGetFillValue(ncId, id, fill))
        fillValues.insert(id, fill);

    // Only names in the time list get a reference time, and only when their "units" text can be
    // taken as one; a missing entry in refTimes means that it could not.
    if (ncTimeVarNames && ncTimeVarNames->contains(name)) {
        const QByteArray units = ncGetFirstAttributeValueAsString(ncId, id, "units").left(256).toUtf8();
        RDateTime refTime;
        if (refTime.setDateTime(units.constData()))
            refTimes.insert(id, refTime);
    }

    // The last dimension counts as text length only if its name begins with "string" or "strnlen"
    // in any case. A variable over (N_PROF, STRING8) with 8 characters gets length 8; one over
    // (N_PROF, N_LEVELS) keeps 1, so each character is a value of its own.
    if (known && type == NC_CHAR) {
        int length = 1;
        if (dimCount > 0) {
            char dimName[NC_MAX_NAME + 1] = {};
            size_t dimLength = 0;
            if (nc_inq_dim(ncId, dims[dimCount - 1], dimName, &dimLength) == NC_NOERR) {
                const QString lower = QString::fromUtf8(dimName).toLower();
                if ((lower.startsWith(QLatin1String("string")) || lower.startsWith(QLatin1String("strnlen")))
                    && dimLength <= size_t(INT_MAX))
                    length = int(dimLength);
            }
        }
        varStringLengths.insert(id, length);
    }
    return id;
}

int64_t RNcFileReader::valueCount(int varId) const
{
    int dimCount = 0;
    if (nc_inq_varndims(ncId, varId, &dimCount) != NC_NOERR || dimCount < 0 || dimCount > NC_MAX_VAR_DIMS)
        return -1;
    std::vector<int> dims(size_t(std::max(dimCount, 1)));
    if (dimCount > 0 && nc_inq_vardimid(ncId, varId, dims.data()) != NC_NOERR)
        return -1;
    // Starting from 1 gives a scalar its single value.
    int64_t n = 1;
    for (int i = 0; i < dimCount; ++i) {
        size_t length = 0;
        if (nc_inq_dimlen(ncId, dims[size_t(i)], &length) != NC_NOERR || length > size_t(INT64_MAX))
            return -1;
        // Tested by division before the product is formed, since signed overflow is undefined. A
        // zero length is left out of the division and makes the count 0.
        if (length != 0 && n > INT64_MAX / int64_t(length))
            return -1;
        n *= int64_t(length);
    }
    return n;
}

// Reads a variable once and gives the same region on later calls. An id of -1 is accepted and
// gives null, so callers can pass the result of a failed look-up straight in.
char* RNcFileReader::loadVarData(int varId)
{
    if (varId < 0 || !memArea || ncId < 0)
        return nullptr;
    if (char* loaded = memArea->regionAddress(varId))
        return loaded;
    nc_type type = NC_NAT;
    // Strings and user-defined types would be written as pointers or records of other sizes.
    if (nc_inq_vartype(ncId, varId, &type) != NC_NOERR || type < NC_BYTE || type > NC_UINT64)
        return nullptr;
    const int64_t n = valueCount(varId);
    const int bytes = ncBytesPerValue(type);
    // The memory area takes its size as an int, so 8-byte types are limited to 268435455 values.
    // The same test turns away empty variables and the -1 of a failed count.
    if (n <= 0 || n > INT_MAX / bytes)
        return nullptr;
    char* region = memArea->request(varId, int(n * bytes));
    if (!region)
        return nullptr;
    if (nc_get_var(ncId, varId, region) != NC_NOERR) {
        // Without this the region would stay registered under the id, and the next call would
        // return its contents as loaded values.
        memArea->releaseLastRequest();
        return nullptr;
    }
    // Companions are read after the file is closed again, so their type must be known then.
    varTypes.insert(varId, type);
    return region;
}

// Succeeds whatever the single reads do; a variable that could not be read shows later as one
// without a region. Flag and error companions are not loaded for meta variables.
bool RNcFileReader::loadMetaVarDataFromFile()
{
    if (ncMetaVarNames)
        for (const QString& name : *ncMetaVarNames)
            loadVarData(varIdByName.value(name, -1));
    return true;
}

bool RNcFileReader::loadDataVarDataFromFile()
{
    if (ncDataVarNames)
        for (const QString& name : *ncDataVarNames) {
            const int id = varIdByName.value(name, -1);
            if (id < 0)
                continue;
            loadVarData(id);
            loadVarData(qcVarIds.value(id, -1));
            loadVarData(errVarIds.value(id, -1));
        }
    return true;
}

// Needs a finished inquireVarInfos(), whose ids stay valid when the same file is opened again.
bool RNcFileReader::loadAllVarData()
{
    if (!open())
        return false;
    if (memArea)
        memArea->clear();
    loadMetaVarDataFromFile();
    loadDataVarDataFromFile();
    close();
    return true;
}

// Checks for a region before dividing: loadVarData() has then recorded a numeric or character
// type, so the element size is known.
int64_t RNcFileReader::loadedElementCount(int varId) const
{
    if (!memArea || varId < 0 || !memArea->regionAddress(varId))
        return 0;
    return memArea->regionLength(varId) / ncBytesPerValue(typeOf(varId));
}

int RNcFileReader::typeOf(int varId) const
{
    // Companions are recorded by id only; their type comes from the file.
    nc_type type = NC_NAT;
    if (varTypes.contains(varId))
        return varTypes.value(varId);
    return nc_inq_vartype(ncId, varId, &type) == NC_NOERR ? int(type) : NC_NAT;
}

// The count follows from the element size the caller gives: a region of 80 bytes holds 10 values
// at 8 bytes each, or 5 texts at 16.
const char* RNcFileReader::loadedData(int varId, int bytesPerValue, int64_t& count) const
{
    count = 0;
    if (!memArea || varId < 0)
        return nullptr;
    const char* region = memArea->regionAddress(varId);
    if (region && bytesPerValue > 0)
        count = memArea->regionLength(varId) / bytesPerValue;
    return region;
}

// Works on a closed file, because loadVarData() recorded the type and the fill comes from the
// table and not from the file.
double RNcFileReader::loadedNumber(int varId, int64_t index) const
{
    const int type = typeOf(varId);
    int64_t n = 0;
    const char* raw = loadedData(varId, ncBytesPerValue(type), n);
    const auto fill = fillValues.constFind(varId);
    const bool hasFill = fill != fillValues.cend();
    return ncLoadedNumber(raw, n, type, hasFill, hasFill ? *fill : 0, index);
}

char RNcFileReader::loadedFlag(int varId, int64_t index) const
{
    const int type = typeOf(varId);
    int64_t n = 0;
    const char* raw = loadedData(varId, ncBytesPerValue(type), n);
    return ncLoadedFlag(raw, n, type, index);
}

bool RNcFileReader::readRowSizes(int rowSizeVarId, QVector<int64_t>& sizes) const
{
    const int type = typeOf(rowSizeVarId);
    int64_t n = 0;
    const char* raw = loadedData(rowSizeVarId, ncBytesPerValue(type), n);
    if (!raw)
        return false;
    double fill = 0;
    // Without a fill value 0 can stand in for it, since a size of 0 means an empty row in either
    // case.
    if (!ncGetFillValue(ncId, rowSizeVarId, fill))
        fill = 0;
    fill = std::trunc(fill);
    sizes.resize(int(n));
    for (int64_t i = 0; i < n; ++i) {
        const double v = ncDoubleValueFromRaw(i, raw, n, type, fill);
        // Fill, missing and negative sizes hold no samples; the caller cuts the large ones.
        sizes[int(i)] = (v <= 0) ? 0 : (v >= double(INT64_MAX / 2) ? INT64_MAX / 2 : int64_t(v));
    }
    return true;
}

// Turns row sizes into start offsets by a running sum. The file must be open, as the fill value,
// the attribute and the dimension lengths are asked from it. When the sizes are not loaded, an
// earlier table stays as it is.
void RNcFileReader::setRowOffsets(int rowSizeVarId)
{
    QVector<int64_t> sizes;
    if (!readRowSizes(rowSizeVarId, sizes))
        return;
    // The rows lie in the dimension named by "sample_dimension", else in the first dimension of
    // the variable they size.
    int64_t limit = INT64_MAX / 2;
    const QString sampleDim = ncGetFirstAttributeValueAsString(ncId, rowSizeVarId, "sample_dimension");
    if (dimLengthByName.contains(sampleDim)) {
        limit = int64_t(std::min<uint64_t>(dimLengthByName.value(sampleDim), uint64_t(limit)));
    } else {
        // Searches for a variable that uses this row-size variable; several may share it, and the
        // first whose leading dimension can be read sets the limit.
        for (auto it = rowSizeVarIds.cbegin(); it != rowSizeVarIds.cend(); ++it) {
            int dims[NC_MAX_VAR_DIMS];
            int dimCount = 0;
            size_t length = 0;
            if (it.value() == rowSizeVarId && nc_inq_varndims(ncId, it.key(), &dimCount) == NC_NOERR
                && dimCount > 0 && dimCount <= NC_MAX_VAR_DIMS && nc_inq_vardimid(ncId, it.key(), dims) == NC_NOERR
                && nc_inq_dimlen(ncId, dims[0], &length) == NC_NOERR) {
                limit = int64_t(std::min<uint64_t>(length, uint64_t(limit)));
                break;
            }
        }
    }
    QVector<RNcRow> rows(sizes.size());
    int64_t offset = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        // Sizes 3, 0, 5 with a limit of 6 give the rows {0, 3}, {3, 0} and {3, 3}; later rows are
        // empty. The offset never passes the limit, so the subtraction stays non-negative and the
        // sum cannot overflow.
        const int64_t size = std::min(sizes[i], limit - offset);
        rows[i] = {offset, size};
        offset += size;
    }
    rowTable.insert(rowSizeVarId, rows);
}

RNcRow RNcFileReader::row(int rowSizeVarId, int64_t rowIndex) const
{
    const auto it = rowTable.constFind(rowSizeVarId);
    if (it == rowTable.cend() || rowIndex < 0 || rowIndex >= it->size())
        return {0, 0};
    return it->at(int(rowIndex));
}

int64_t RNcFileReader::rowCount(int rowSizeVarId) const { return rowTable.value(rowSizeVarId).size(); }

// For variables stored as 4-byte floats: the bytes are taken as they are, without a look at the
// recorded type.
float RNcFileReader::ncFloatValue(const QString& name, int64_t index, float dflt) const
{
    const int id = varIdByName.value(name, -1);
    int64_t n = 0;
    const char* raw = loadedData(id, int(sizeof(float)), n);
    if (!raw || index < 0 || index >= n)
        return dflt;
    float v;
    // Copied because the region is plain bytes, with no promise of alignment for the wider type.
    std::memcpy(&v, raw + index * int64_t(sizeof v), sizeof v);
    // The fill is narrowed to float first; a value such as -99.99 held as double would not equal
    // its float form.
    return v == float(fillValues.value(id, dfltFill)) ? dflt : v;
}

// For variables stored as 4-byte integers, with no conversion from other types.
int RNcFileReader::ncIntValue(const QString& name, int64_t index, int dflt) const
{
    const int id = varIdByName.value(name, -1);
    int64_t n = 0;
    const char* raw = loadedData(id, int(sizeof(int)), n);
    if (!raw || index < 0 || index >= n)
        return dflt;
    int v;
    std::memcpy(&v, raw + index * int64_t(sizeof v), sizeof v);
    // A fill outside the int range matches no element.
    return double(v) == std::trunc(fillValues.value(id, dfltFill)) ? dflt : v;
}

// The default is used only for a name the file lacks. The index counts whole texts, not
// characters: with length 8, index 2 begins at byte 16.
QString RNcFileReader::ncStringValue(const QString& name, int64_t index, const QString& dflt) const
{
    const int id = varIdByName.value(name, -1);
    if (id < 0)
        return dflt;
    const int length = varStringLengths.value(id, 0);
    // No length is recorded for variables that are not of character type, and a text dimension of
    // length 0 gives 0; both end here.
    if (length < 1)
        return QString();
    int64_t n = 0;
    const char* raw = loadedData(id, length, n);
    char buffer[ncRecordTextLength + 1];
    const char* text = ncTextValueFromRaw(raw, length, index, n, buffer);
    return text ? QString::fromLatin1(text) : QString();
}

// Code "4" with the text "bottle" gives "4 (bottle)".
QString RNcFileReader::tableValue(const QString& code, const QHash<QString, QString>& table)
{
    const QString text = table.value(code);
    return text.isEmpty() ? code : code + QStringLiteral(" (%1)").arg(text);
}

// Rebuilds the import variables from the template and the inventory, so inquireVarInfos() has to
// run first. Fails when the file lacks the primary variable, though the list is filled by then.
bool RNcFileReader::createImportVarsFromImportFile(RMessageList*, const QMap<QString, QString>*)
{
    if (varIdByName.isEmpty() || !ociNc)
        return false;
    disconnectTargetVars(metaConnections);
    disconnectTargetVars(dataConnections);
    clearImportVarList();
    // The old pointer referred to an entry of the list just cleared.
    primaryImportVar = nullptr;
    dataField = ociNc->dataField();
    dataType = ociNc->dataType();
    sampleQFSetID = ociNc->sampleQFSetID();
    stationQFSetID = ociNc->stationQFSetID();

    auto append = [this](const QELVariable* variable, int id) {
        auto* v = new RImportVariable(*variable);
        v->setOrigin(id, qcVarIds.value(id, -1), errVarIds.value(id, -1), -1);
        importVars.append(v);
        return v;
    };
    for (int i = 0; i < ociNc->metaVarCount(); ++i) {
        const QELVariable* variable = ociNc->metaVar(i);
        const QELVariable::VarType t = variable->type();
        if (t == QELVariable::METAACCESSIONNUMBER || t == QELVariable::METAPRIMVARMIN
            || t == QELVariable::METAPRIMVARMAX)
            continue;
        // Meta variables are added even when the file has none of that name, with -1 as origin;
        // data variables below are left out in that case.
        append(variable, varIdByName.value(ncVarName(variable), -1));
    }
    for (int i = 0; i < ociNc->dataVarCount(); ++i) {
        const QELVariable* variable = ociNc->dataVar(i);
        const int id = varIdByName.value(ncVarName(variable), -1);
        if (id < 0)
            continue;
        RImportVariable* v = append(variable, id);
        // Compares positions in the template, which differ from those in importVars because that
        // list starts with the meta variables and skips absent data variables.
        if (i == ociNc->primaryVarID())
            primaryImportVar = v;
    }
    return primaryImportVar != nullptr;
}

// A reader that has not been prepared counts as finished, so a loop over the stations ends at
// once.
bool RNcFileReader::isAtEnd() const { return !readPrepared || stationIndex >= stationCount; }

void RNcFileReader::performPostReadActions(RMessageList*) { close(); }

int RNcFileReader::permilleRead() const
{
    // Station 5 of 20 gives 250. The product is formed in 64 bits, since an int would overflow
    // beyond station 2147483.
    return stationCount > 0 ? int(int64_t(stationIndex) * 1000 / stationCount) : 0;
}
