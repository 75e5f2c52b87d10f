/*
 * Reads World Ocean Database netCDF profile files, in which a measured variable holds the values
 * of many casts end to end and a companion row-size variable tells how many belong to each cast.
 * Analysis checks the file, counts the casts and builds the import variables. Preparation then
 * loads the values into memory within a size limit and closes the file, so it has to come before
 * the first station is read. After that, each station is filled from memory alone: stationIndex
 * selects the cast, its metadata are taken by cast number, and its samples by the row offset of
 * each variable.
 */
#include "import/readers/RWodNcFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELQualityFlagSet.h"
#include "import/RCoreMetaData.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "import/ValueExtraction.h"
#include "import/netcdf/NcAccess.h"
#include "import/readers/RWodResources.h"
#include "util/RMemArea.h"
#include "util/RMessageList.h"

#include <QFile>
#include <QStringList>

#include <netcdf.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <cstring>

const QString RWodNcFileReader::msgNWODNC = QStringLiteral("Not a World Ocean Database netCDF profile file.");

namespace {

// Marks taken as missing where a variable declares no fill value of its own: this one for
// metadata, the next for measured values, the last for time. All three are whole numbers that a
// float holds exactly, so they can be compared with == after widening to double.
constexpr double dfltFill = -99999.0;
constexpr double dfltDataFill = 99999.0;
constexpr double dfltTimeFill = 999999.0;
constexpr int maxPiTextLength = 255;

// Appended to ncMetaVarNames by createWodResources. Listing a name here does not store its value
// in a station; extractMetaValues has to read it by name as well.
const char* const wodMetaNames[] = {
    "country", "WOD_cruise_identifier", "originators_cruise_identifier", "wod_unique_cast",
    "originators_station_identifier", "lat", "lon", "time", "Access_no", "Project", "Platform", "Institute",
    "Cast_Tow_number", "Orig_Stat_Num", "Bottom_Depth", "dbase_orig", "pH_Scale", "Temperature_Instrument",
    "Salinity_Instrument", "Oxygen_Instrument", "Phosphate_Instrument", "Nitrate_Instrument", "Silicate_Instrument",
    "Salinity_Method", "Oxygen_Method", "Phosphate_Method", "pH_Method", "Nitrate_Method", "Silicate_Method",
    "Chlorophyll_Method", "Alkalinity_Method", "tCO2_Method", "Primary_Investigator", "Primary_Investigator_VAR",
    "needs_z_fix",
};

// One piece of a joined summary text. The order of the array entries is the order of the pieces in
// the result.
struct SummaryPart
{
    const char* variable;
    const char* prefix;
};

const SummaryPart instrumentParts[] = {
    {"Temperature_Instrument", "T: "},  {"Salinity_Instrument", "S: "}, {"Oxygen_Instrument", "Oxy: "},
    {"Phosphate_Instrument", "PO4: "}, {"Nitrate_Instrument", "NO3: "}, {"Silicate_Instrument", "SiO4: "},
};
const SummaryPart methodParts[] = {
    {"Salinity_Method", "S: "},     {"Oxygen_Method", "Oxy: "},
    {"Phosphate_Method", "PO4: "},  {"Nitrate_Method", "NO3: "},
    {"Silicate_Method", "SiO4: "},  {"pH_Method", "pH: "},
    {"Chlorophyll_Method", "Chlorophyll: "}, {"Alkalinity_Method", "Alkalinity: "},
    {"tCO2_Method", "tCO2: "},
};

// Pairs a meta variable of the collection with the text variable that is copied to it unchanged,
// one text per cast.
struct TextMeta
{
    QELVariable::VarType type;
    const char* variable;
};

const TextMeta textMetas[] = {
    {QELVariable::METAEXTRACRUISEINFO, "WOD_cruise_identifier"},
    {QELVariable::METAORIGCRUISE, "originators_cruise_identifier"},
    {QELVariable::METAORIGSTATION, "originators_station_identifier"},
    {QELVariable::METAINSTITUTION, "Institute"},
    {QELVariable::METAPLATFORM, "Platform"},
    {QELVariable::METASOURCEINFO, "dbase_orig"},
    {QELVariable::METAPROJECT, "Project"},
    {QELVariable::METAPHSCALE, "pH_Scale"},
    {QELVariable::METADEPTHCORRECTIONINFO, "needs_z_fix"},
};

// The whole text of a global text attribute, trailing NULs dropped; empty when there is none.
QByteArray globalText(int ncid, const char* name)
{
    nc_type type = NC_NAT;
    size_t length = 0;
    // Only character attributes are accepted; a netCDF-4 string attribute gives an empty text,
    // just as an absent one does. The limit of 1 MiB keeps a false length from causing a huge
    // allocation and makes the conversion to int below lossless.
    if (nc_inq_att(ncid, NC_GLOBAL, name, &type, &length) != NC_NOERR || type != NC_CHAR || length > (1u << 20))
        return QByteArray();
    QByteArray text(int(length), '\0');
    if (length > 0 && nc_get_att_text(ncid, NC_GLOBAL, name, text.data()) != NC_NOERR)
        return QByteArray();
    // Some writers count the terminating NUL in the attribute length; without this loop the exact
    // comparisons in analyzeImportFile would fail for them.
    while (text.endsWith('\0'))
        text.chop(1);
    return text;
}

// What the library writes where no value was put.
double libraryFill(int type)
{
    switch (type) {
    case NC_BYTE:
        return NC_FILL_BYTE;
    case NC_SHORT:
        return NC_FILL_SHORT;
    case NC_INT:
        return NC_FILL_INT;
    case NC_FLOAT:
        return double(NC_FILL_FLOAT);
    case NC_DOUBLE:
        return NC_FILL_DOUBLE;
    case NC_UBYTE:
        return NC_FILL_UBYTE;
    case NC_USHORT:
        return NC_FILL_USHORT;
    case NC_UINT:
        return NC_FILL_UINT;
    case NC_INT64:
        return double(NC_FILL_INT64);
    case NC_UINT64:
        return double(NC_FILL_UINT64);
    default:
        // Types without a numeric fill give the missing value, so comparing a value with the
        // result excludes nothing beyond what is missing already.
        return QEL::missDOUBLE;
    }
}

// Whether the dimension list of a classic-format file reads cleanly: the netCDF library's own
// reader frees damaged lists badly and takes the program down, so such a file is never handed to
// it. Other formats pass unchecked.
bool classicDimensionsAreSound(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened passes here, because the open() that follows in both callers
    // reports the failure.
    if (!f.open(QIODevice::ReadOnly))
        return true;
    // The first MiB is enough for ordinary headers. Where the list runs past it, whole decides: a
    // complete file that ends too early is damaged, while a longer file gets the benefit of the
    // doubt.
    const QByteArray head = f.read(1 << 20);
    const bool whole = f.atEnd();
    if (head.size() < 4 || !head.startsWith("CDF"))
        return true;
    const int version = head[3];
    if (version != 1 && version != 2 && version != 5)
        return false;
    // Version 5 stores counts and lengths in 8 bytes, the older two in 4; the list tag has 4 bytes
    // in all of them.
    const int sizeBytes = version == 5 ? 8 : 4;
    int64_t at = 4;
    // False when the header runs past the bytes read: sound only when there is more to read.
    bool pastEnd = false;
    // Reads a big-endian number and advances. The result -1 stands both for a read past the end
    // and for a value beyond INT64_MAX; only the first sets pastEnd, so callers test pastEnd
    // before they judge the value.
    auto number = [&](int bytes) -> int64_t {
        if (at + bytes > head.size()) {
            pastEnd = true;
            return -1;
        }
        uint64_t v = 0;
        for (int k = 0; k < bytes; ++k)
            v = (v << 8) | uint8_t(head[int(at + k)]);
        at += bytes;
        return v > uint64_t(INT64_MAX) ? -1 : int64_t(v);
    };
    number(sizeBytes); // record count
    const int64_t tag = number(4);
    const int64_t count = number(sizeBytes);
    if (pastEnd)
        return !whole;
    // A zero tag marks an absent list, which is valid only with a count of zero.
    if (tag == 0)
        return count == 0;
    // An entry takes at least 8 bytes, so the bytes left bound a believable count. With 100 bytes
    // read and at = 16, the limit is 84 / 8 + 1 = 11 dimensions.
    if (tag != 0x0A || count < 0 || count > (head.size() - at) / 8 + 1)
        return pastEnd ? !whole : false;
    int unlimited = 0;
    for (int64_t d = 0; d < count; ++d) {
        const int64_t length = number(sizeBytes);
        if (pastEnd)
            return !whole;
        if (length < 1 || length > head.size() - at)
            return at + length > head.size() ? !whole : false;
        const QByteArray name = head.mid(int(at), int(length));
        // Names are padded to a multiple of four bytes: a name of 5 bytes moves on by 8, one of 8
        // bytes by 8 as well. The padding may carry the position past the end, which the next
        // number() call notices.
        at += (length + 3) / 4 * 4;
        // Names are UTF-8 without control characters or "/".
        const QString text = QString::fromUtf8(name);
        // Invalid UTF-8 decodes to replacement characters, so encoding it again gives other bytes
        // than the file has.
        if (text.toUtf8() != name || name.contains('/') || name.contains('\0'))
            return false;
        for (char c : name)
            if (uint8_t(c) < 0x20 || c == 0x7F)
                return false;
        const int64_t dimLength = number(sizeBytes);
        if (pastEnd)
            return !whole;
        if (dimLength < 0 || (sizeBytes == 4 && dimLength > INT_MAX))
            return false;
        // Length 0 denotes the unlimited dimension, and these formats allow just one.
        if (dimLength == 0 && ++unlimited > 1)
            return false;
    }
    return true;
}

// Finds a meta variable by its label, ignoring case; -1 when there is none, which setMeta takes as
// nothing to do.
int metaIndexByLabel(const QELCollectionInfo* info, const QString& label)
{
    for (int i = 0; i < info->metaVarCount(); ++i)
        if (info->metaVar(i)->nameLabel().compare(label, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

char metaDefaultFlag(const QELCollectionInfo* info, int index)
{
    return info->metaVar(index)->qfSet().defaultQfVal(false);
}

// Stores the text with the default flag of the meta variable's own flag scheme. A negative index
// is skipped, so lookups can be passed on unchecked; an empty text is still stored.
void setMeta(RImportStation* station, int index, const QString& text)
{
    if (index >= 0)
        station->setMetaValue(index, text, metaDefaultFlag(station->collectionInfo(), index), nullptr);
}

} // namespace

RWodNcFileReader::RWodNcFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath)
    : RNcFileReader(importer, userFilePath, importFilePath)
{
}

// The names go in between the two calls: ncMetaVarNames is used without a null check, so it has to
// point to a list by then.
void RWodNcFileReader::createWodResources()
{
    createNcResources();
    for (const char* name : wodMetaNames)
        ncMetaVarNames->append(QLatin1String(name));
    setCollectionInfoAndVarNameLists(RWodResources::wodTemplateID);
}

void RWodNcFileReader::deleteWodResources() { deleteNcResources(); }

bool RWodNcFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    // The order matters: || stops at a failed header check, so the library does not get to open
    // such a file.
    if (!classicDimensionsAreSound(importPath) || !open()) {
        if (messages)
            messages->appendErrorMsg(msgNOPEN);
        return false;
    }
    if (globalText(ncId, "source") != "World Ocean Database" || globalText(ncId, "featureType") != "Profile") {
        if (messages)
            messages->appendErrorMsg(msgNWODNC);
        close();
        return false;
    }
    if (inquireDimInfos(messages) <= 0 || inquireVarInfos(messages) <= 0) {
        close();
        return false;
    }
    // A file without a "casts" dimension counts 0 casts. The cap keeps a 64-bit length from
    // wrapping when it is stored as int. prepareReadyRead may lower the count further.
    stationCount = int(std::min<uint64_t>(dimLengthByName.value(QStringLiteral("casts"), 0), uint64_t(INT_MAX)));
    stationIndex = 0;
    close();
    return createImportVarsFromImportFile(messages, nullptr);
}

// Loads a variable unless it would exceed loadLimit; one that is too large, empty or of unknown
// value size is passed over without a message. The limit is divided by the value size because
// multiplying a count from the file could overflow.
void RWodNcFileReader::loadBounded(int varId)
{
    if (varId < 0)
        return;
    const int64_t n = valueCount(varId);
    const int bytes = ncBytesPerValue(typeOf(varId));
    if (n <= 0 || bytes <= 0 || n > loadLimit / bytes)
        return;
    // Companions are typed from the file, which is closed while stations are read.
    if (!varTypes.contains(varId))
        companionTypes.insert(varId, typeOf(varId));
    loadVarData(varId);
}

// Falls back to the types that loadBounded noted for flag, error and row-size variables; NC_NAT
// for an id found in neither table, such as -1.
int RWodNcFileReader::storedType(int varId) const
{
    return varTypes.contains(varId) ? varTypes.value(varId) : companionTypes.value(varId, NC_NAT);
}

// Loads everything that readStation needs. It needs the file open only once: after success
// readPrepared makes further calls return at once.
bool RWodNcFileReader::prepareReadyRead()
{
    if (readPrepared)
        return true;
    if (!classicDimensionsAreSound(importPath) || !open())
        return false;
    if (memArea)
        memArea->clear();
    companionTypes.clear();
    // A classic file holds every value it declares; a netCDF-4 file may compress them, but no
    // profile file packs more than a hundredfold, so a damaged header cannot ask for gigabytes.
    int format = NC_FORMAT_CLASSIC;
    nc_inq_format(ncId, &format);
    const bool compressed = format == NC_FORMAT_NETCDF4 || format == NC_FORMAT_NETCDF4_CLASSIC;
    // A classic file of 10000 bytes may load up to 14096 bytes per variable, a netCDF-4 file of
    // that size 1004096. The added 4096 leaves room for small variables in tiny files.
    loadLimit = std::max<int64_t>(importByteSize, 1) * (compressed ? 100 : 1) + 4096;

    for (auto it = varIdByName.cbegin(); it != varIdByName.cend(); ++it) {
        const int id = it.value();
        loadBounded(id);
        loadBounded(qcVarIds.value(id, -1));
        loadBounded(errVarIds.value(id, -1));
        const int rowSizeId = rowSizeVarIds.value(id, -1);
        if (rowSizeId >= 0) {
            // The row sizes have to be in memory before setRowOffsets works on them.
            loadBounded(rowSizeId);
            setRowOffsets(rowSizeId);
        }
    }
    const int pi = varIdByName.value(QStringLiteral("Primary_Investigator"), -1);
    if (pi >= 0 && rowSizeVarIds.contains(pi))
        setRowOffsets(rowSizeVarIds.value(pi));
    // Casts beyond the loaded depth row sizes hold no samples: a damaged cast count must not make
    // the importer call for billions of empty casts.
    const int z = varIdByName.value(QStringLiteral("z"), -1);
    const int64_t castsWithRows = z >= 0 && rowSizeVarIds.contains(z) ? rowCount(rowSizeVarIds.value(z)) : 0;
    // If the file declares 2000000000 casts but only 12 depth row sizes were loaded, 12 casts
    // remain. Without a z variable or its row sizes, the count becomes 0.
    stationCount = int(std::min<int64_t>(stationCount, castsWithRows));
    close();
    readPrepared = true;
    return true;
}

// Gives one value per cast, with missing ones as QEL::missDOUBLE. If the variable declares a fill
// value, that alone counts as missing and dfltFillValue is not consulted.
double RWodNcFileReader::castValue(const QString& name, int64_t index, double dfltFillValue) const
{
    const int id = varIdByName.value(name, -1);
    const int type = storedType(id);
    int64_t n = 0;
    const char* raw = loadedData(id, ncBytesPerValue(type), n);
    if (fillValues.contains(id))
        return ncDoubleValueFromRaw(index, raw, n, type, fillValues.value(id));
    // Without a declared fill, the library's fill of the type and the format's own mark are missing.
    const double v = ncDoubleValueFromRaw(index, raw, n, type, libraryFill(type));
    return v == dfltFillValue ? QEL::missDOUBLE : v;
}

// Reads one text from a block of fixed-width strings: with a width of 170, index 2 starts at byte
// 340. A text that fills its width has no NUL, so the search is bounded by the width, and at most
// 255 characters are returned.
QString RWodNcFileReader::rawText(const QString& name, int64_t index) const
{
    const int id = varIdByName.value(name, -1);
    const int length = varStringLengths.value(id, 0);
    if (id < 0 || length < 1)
        return QString();
    int64_t n = 0;
    const char* raw = loadedData(id, length, n);
    if (!raw || index < 0 || index >= n)
        return QString();
    const char* text = raw + index * int64_t(length);
    const int cut = std::min(length, maxPiTextLength);
    const void* nul = std::memchr(text, '\0', size_t(cut));
    return QString::fromLatin1(text, nul ? int(static_cast<const char*>(nul) - text) : cut);
}

// Returns the number of samples stored. The result 0 means either no cast left or a cast without
// samples, so a caller has to ask isAtEnd() to tell them apart.
int RWodNcFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    if (!station || isAtEnd())
        return 0;
    // The index advances before any check, so a cast without samples is stepped over and the next
    // call goes on with the following one.
    const int cast = stationIndex++;
    const int z = varIdByName.value(QStringLiteral("z"), -1);
    const int zRowSize = rowSizeVarIds.value(z, -1);
    if (z < 0 || zRowSize < 0 || rowCount(zRowSize) == 0)
        return 0;
    // The depth row decides the sample count of the station. It is capped by the depth values
    // actually loaded, since a row size is only what the file claims.
    const int64_t n = std::min<int64_t>(row(zRowSize, cast).size, loadedElementCount(z));
    if (n <= 0 || n > INT_MAX)
        return 0;
    station->clearData();
    // The sample count has to be set before fillCastData, which writes only within the size of the
    // containers.
    station->setSampleCount(int(n));
    extractMetaValues(messages, station, cast);
    fillCastData(station, cast, int(n));
    return int(n);
}

// Copies the cast's row of each connected numeric variable into its container. Every variable has
// its own row: with offset 3 and size 2, elements 3 and 4 become samples 0 and 1. A variable with
// an empty row for this cast leaves its container untouched.
void RWodNcFileReader::fillCastData(RImportStation* station, int cast, int n)
{
    const QELQualityFlagSet wod = RWodResources::wodQfSet ? *RWodResources::wodQfSet
                                                          : QELQualityFlagSet(QELQualityFlagSet::WOD);
    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        const RNcConnection c(*this, it, station, QELQualityFlagSet::WOD, false);
        const int infileID = c.infileID;
        const int qcId = c.flagID;
        RVarDataContainer* container = c.container;
        if (!c.importVar || infileID < 0 || !container || !c.isNumeric || !rowSizeVarIds.contains(infileID))
            continue;
        const RNcRow cells = row(rowSizeVarIds.value(infileID), cast);
        if (cells.size <= 0)
            continue;
        const int type = storedType(infileID);
        int64_t count = 0;
        const char* raw = loadedData(infileID, ncBytesPerValue(type), count);
        const bool declaredFill = fillValues.contains(infileID);
        const double fill = fillValues.value(infileID, dfltDataFill);
        // The conversion below takes a single fill value. Without a declared one that is 99999, so
        // the library's own fill has to be compared separately.
        const double unwritten = declaredFill ? QEL::missDOUBLE : libraryFill(type);
        const int qcType = storedType(qcId);
        int64_t qcCount = 0;
        const char* qcRaw = qcId >= 0 ? loadedData(qcId, ncBytesPerValue(qcType), qcCount) : nullptr;
        // Values beyond the number of depths have no sample to belong to and are dropped; a
        // shorter row leaves the remaining samples as they were.
        const int64_t k1 = std::min<int64_t>(n, cells.size);
        const int64_t limit = std::min<int64_t>(int64_t(container->values.size()), int64_t(container->flags.size()));
        for (int64_t k = 0; k < k1 && k < limit; ++k) {
            const double v = ncDoubleValueFromRaw(cells.offset + k, raw, count, type, fill);
            if (v == QEL::missDOUBLE || v == unwritten)
                continue;
            container->values[size_t(k)] = extractDataValue(v, it.value(), false, QEL::missDOUBLE);
            ++container->nonMissDataCount;
            // A value without a flag variable is not checked, not missing.
            char flag = c.defaultFlag;
            if (qcRaw) {
                // The byte fill 0x81 is read as flag 0.
                const double byte = ncDoubleValueFromRaw(cells.offset + k, qcRaw, qcCount, qcType, -127);
                // The file stores flags as numbers while the schemes use characters: 3 becomes 48
                // + 3 = 51, the character '3', which is then mapped into the scheme of the target
                // variable.
                flag = wod.mapTo(byte == QEL::missDOUBLE ? '0' : char(48 + int(byte)), c.qfSet);
            }
            container->flags[int(k)] = flag;
        }
    }
}

// Fills position, cruise, station, date and the meta variables of cast i. It returns true in every
// case; without a collection info only the clearing takes place.
bool RWodNcFileReader::extractMetaValues(RMessageList*, RImportStation* station, int i)
{
    station->clearMetaData();
    const QELCollectionInfo* info = station->collectionInfo();
    if (!info)
        return true;
    RCoreMetaData& core = station->coreMetaData();
    core.longitude = castValue(QStringLiteral("lon"), i, dfltFill);
    core.latitude = castValue(QStringLiteral("lat"), i, dfltFill);

    const char* cruiseSource = RWodResources::shortCruiseLabels ? "country" : "WOD_cruise_identifier";
    const QString country = ncStringValue(QLatin1String(cruiseSource), i, QString());
    // A text "US012345" gives the cruise label "WOD_US012345"; an empty one gives "WOD" without
    // the underscore.
    core.cruise = country.isEmpty() ? QStringLiteral("WOD") : QStringLiteral("WOD_") + country;
    const double cast = castValue(QStringLiteral("wod_unique_cast"), i, dfltFill);
    // Going through qint64 prints all digits of the cast number, without an exponent. A missing
    // number becomes "-1". The same text serves as cast info below.
    const QString stationText = QString::number(cast == QEL::missDOUBLE ? -1 : qint64(cast));
    core.station = stationText;
    core.type = QStringLiteral("*");

    const int timeId = varIdByName.value(QStringLiteral("time"), -1);
    const double time = castValue(QStringLiteral("time"), i, dfltTimeFill);
    // Time is in days since the reference date, so 0.001 is about 86 seconds. A time no later than
    // that is treated like a missing one, and the date fields stay as clearMetaData left them.
    if (timeId >= 0 && time != QEL::missDOUBLE && time > 0.001) {
        RDateTime reference = refTimes.value(timeId, RDateTime());
        int year, month, day, hour, minute;
        double seconds;
        convertDate(time, CnvDaysSince, &reference, year, month, day, hour, minute, seconds);
        // The core fields are doubles, so the integer missing mark would otherwise be stored as an
        // ordinary number.
        auto take = [](double& out, int v) {
            if (v != QEL::missINT32)
                out = v;
        };
        take(core.year, year);
        take(core.month, month);
        take(core.day, day);
        take(core.hour, hour);
        take(core.minute, minute);
        if (seconds != QEL::missDOUBLE)
            core.second = seconds;
    }

    const double bottom = castValue(QStringLiteral("Bottom_Depth"), i, dfltFill);
    if (bottom != QEL::missDOUBLE)
        setMeta(station, info->metaVarIndexOf(QELVariable::METABOTDEPTH), QString::number(bottom, 'g', 6));
    setMeta(station, info->metaVarIndexOf(QELVariable::METACASTINFO), stationText);
    const double access = castValue(QStringLiteral("Access_no"), i, dfltFill);
    // Accession and original station number are looked up by label rather than by variable type. A
    // missing accession number is stored as "-99999", whereas a missing station number leaves its
    // meta variable unset.
    setMeta(station, metaIndexByLabel(info, QStringLiteral("NODC Accession Number")),
            QString::number(access == QEL::missDOUBLE ? -99999 : qint64(access)));
    const double origStation = castValue(QStringLiteral("Orig_Stat_Num"), i, dfltFill);
    if (origStation != QEL::missDOUBLE)
        setMeta(station, metaIndexByLabel(info, QStringLiteral("Originator's Station Number")),
                QString::number(qint64(origStation)));
    for (const TextMeta& t : textMetas)
        setMeta(station, info->metaVarIndexOf(t.type), ncStringValue(QLatin1String(t.variable), i, QString()));

    const int pi = varIdByName.value(QStringLiteral("Primary_Investigator"), -1);
    if (pi >= 0 && varIdByName.contains(QStringLiteral("Primary_Investigator_VAR")) && rowSizeVarIds.contains(pi)) {
        // The row of Primary_Investigator serves both variables, so entry j of one belongs to
        // entry j of the other. The result has the form "variable: name | variable: name".
        const RNcRow pis = row(rowSizeVarIds.value(pi), i);
        QStringList entries;
        for (int64_t j = 0; j < pis.size; ++j)
            entries << QStringLiteral("%1: %2").arg(rawText(QStringLiteral("Primary_Investigator_VAR"), pis.offset + j),
                                                   rawText(QStringLiteral("Primary_Investigator"), pis.offset + j));
        if (!entries.isEmpty())
            setMeta(station, info->metaVarIndexOf(QELVariable::METAINVESTIGATOR), entries.join(QLatin1String(" | ")));
    }

    // Joins the texts that are present and skips empty ones together with their prefix: "CTD" for
    // temperature, nothing for salinity and "probe" for oxygen give "T: CTD | Oxy: probe". If all
    // are empty, the result is an empty text.
    auto summary = [this, i](const SummaryPart* begin, const SummaryPart* end) {
        QStringList parts;
        for (const SummaryPart* p = begin; p != end; ++p) {
            const QString text = ncStringValue(QLatin1String(p->variable), i, QString());
            if (!text.isEmpty())
                parts << QLatin1String(p->prefix) + text;
        }
        return parts.join(QLatin1String(" | "));
    };
    setMeta(station, info->metaVarIndexOf(QELVariable::METAINSTRUMENTS),
            summary(std::begin(instrumentParts), std::end(instrumentParts)));
    setMeta(station, info->metaVarIndexOf(QELVariable::METAMETHODINFO),
            summary(std::begin(methodParts), std::end(methodParts)));
    return true;
}
