#include "import/netcdf/RArgoProfFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELQualityFlagSet.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "science/EOS80.h"
#include "util/QEL.h"
#include "util/RMemArea.h"
#include "util/RMessageList.h"

#include <netcdf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

int RArgoProfFileReader::collTemplate = -1;
const QString RArgoProfFileReader::msgNARGOPROF = QStringLiteral("Not an Argo profile file.");

namespace {


bool isValue(float v, float fill) { return std::isfinite(v) && v != fill; }

// The samples at the given levels of one variable's row: each level with a value gives its value
// (times factor plus offset), its flag through the table (the default flag without a flag row: the
// sample was filled with the missing-value flag) and, where the error row holds one, its error.
// Levels without a value leave their sample as it is. The count of values given.
template<bool withFlags, bool withErrors>
int takeSamples(const int* __restrict levels, int count, const float* __restrict source, float fill, double factor,
                double offset, const char* __restrict flagRow, const char* __restrict table, char defaultFlag,
                const float* __restrict errorRow, double* __restrict out, char* __restrict outFlags,
                double* __restrict outErrors)
{
    int present = 0;
    for (int s = 0; s < count; ++s) {
        const int i = levels[s];
        const float v = source[i];
        if (!isValue(v, fill))
            continue;
        out[s] = double(v) * factor + offset;
        ++present;
        outFlags[s] = withFlags ? table[static_cast<unsigned char>(flagRow[i])] : defaultFlag;
        if (withErrors && isValue(errorRow[i], fill))
            outErrors[s] = double(errorRow[i]) * factor + offset;
    }
    return present;
}

} // namespace

void RArgoProfFileReader::createArgoProfResources(int collectionTemplate)
{
    createArgoResources();
    *ncMetaVarNames << QStringLiteral("JULD_LOCATION") << QStringLiteral("DIRECTION");
    setCollectionInfoAndVarNameLists(collectionTemplate);
    // CORA profiles may hold pressures only; their depths are computed from them.
    if (collectionTemplate == coraTemplate)
        *ncDataVarNames << QStringLiteral("PRES") << QStringLiteral("PRES_ADJUSTED");
    collTemplate = collectionTemplate;
}

void RArgoProfFileReader::deleteArgoProfResources()
{
    deleteArgoResources();
    collTemplate = -1;
}

bool RArgoProfFileReader::isAcceptableFileType(int code) { return code >= 1 && code <= 13 && code % 2 == 1; }

bool RArgoProfFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    lastPlatformNumber.clear();
    lastCycleNumber = -1;
    cycleRepeatCount = -1;
    return analyzeArgoFile(messages, &RArgoProfFileReader::isAcceptableFileType, msgNARGOPROF,
                           QStringLiteral("N_PROF"));
}

bool RArgoProfFileReader::createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* nameMap)
{
    depthsOnlyFromPressures = false;
    if (RNcFileReader::createImportVarsFromImportFile(messages, nameMap) || collTemplate != coraTemplate || !ociNc
        || ociNc->dataVarCount() < 2 || ociNc->primaryVarID() != 0)
        return primaryImportVar != nullptr;
    // A CORA file without a depth variable: the two depths come from PRES and PRES_ADJUSTED.
    const int pres = varIdByName.value(QStringLiteral("PRES"), -1);
    const int adjusted = varIdByName.value(QStringLiteral("PRES_ADJUSTED"), -1);
    if (pres < 0 || adjusted < 0)
        return false;
    const int ids[2] = {pres, adjusted};
    // In the template's order, before the other data variables: a collection made by the import
    // is laid out after this list.
    int at = 0;
    while (at < importVars.size() && importVars.at(at)->isMetaVar())
        ++at;
    for (int i = 0; i < 2; ++i) {
        auto* v = new RImportVariable(*ociNc->dataVar(i));
        v->setOrigin(ids[i], qcVarIds.value(ids[i], -1), -1, -1);
        importVars.insert(at + i, v);
        if (i == 0)
            primaryImportVar = v;
    }
    depthsOnlyFromPressures = true;
    return true;
}

bool RArgoProfFileReader::prepareReadyRead()
{
    if (readPrepared)
        return true;
    if (!reopenForReading())
        return false;
    // A row of levels takes four bytes a level in the file, so a damaged header's level count
    // beyond the file's size (or a million levels, for compressed files) holds nothing to read.
    const uint64_t levelLimit = uint64_t(std::max<qint64>(importByteSize, 1000000));
    levelCount = int(std::min<uint64_t>(dimLengthByName.value(QStringLiteral("N_LEVELS"), 0),
                                        std::min<uint64_t>(levelLimit, uint64_t(INT_MAX / 8))));
    const size_t n = size_t(levelCount);
    primary.assign(n, 0.0f);
    adjusted.assign(n, 0.0f);
    isSample.assign(n, 0);
    sampleLevels.clear();
    sampleLevels.reserve(n);
    profileShaped.clear();
    valueBlocks.clear();
    flagBlocks.clear();
    blockRows = int(std::max<size_t>(1, blockBytes / (std::max<size_t>(n, 1) * sizeof(float))));
    flagTablesMade = 0;
    // The depth variables, and the pressures that stand in for them in files without depths.
    static const char* const depthNames[2][2] = {{"DEPH", "PRES"}, {"DEPH_ADJUSTED", "PRES_ADJUSTED"}};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 2; ++i)
            depthIds[k][i] = varIdByName.value(QLatin1String(depthNames[k][i]), -1);
    loadMetaVarDataFromFile();
    readPrepared = true;
    return true;
}

bool RArgoProfFileReader::isProfileShaped(int varId)
{
    const auto found = profileShaped.constFind(varId);
    if (found != profileShaped.cend())
        return found.value();
    int dims[2] = {-1, -1};
    int dimCount = 0;
    int profDim = -1;
    int levelDim = -1;
    const bool shaped = ncId >= 0 && varId >= 0 && nc_inq_varndims(ncId, varId, &dimCount) == NC_NOERR
        && dimCount == 2 && nc_inq_vardimid(ncId, varId, dims) == NC_NOERR
        && nc_inq_dimid(ncId, "N_PROF", &profDim) == NC_NOERR && nc_inq_dimid(ncId, "N_LEVELS", &levelDim) == NC_NOERR
        && dims[0] == profDim && dims[1] == levelDim;
    profileShaped.insert(varId, shaped);
    return shaped;
}

template<typename T, typename Get>
const T* RArgoProfFileReader::blockRow(std::unordered_map<int, RowBlock<T>>& blocks, int varId, int p, Get get)
{
    if (levelCount == 0 || p < 0 || p >= stationCount || !isProfileShaped(varId))
        return nullptr;
    RowBlock<T>& block = blocks[varId];
    const size_t levels = size_t(levelCount);
    if (p < block.first || p >= block.first + block.rows) {
        block.first = p;
        block.rows = std::min(blockRows, stationCount - p);
        block.data.resize(size_t(block.rows) * levels);
        const size_t start[2] = {size_t(p), 0};
        const size_t count[2] = {size_t(block.rows), levels};
        // One unreadable row fails the whole call (a value beyond the type, a damaged file): then
        // each row is read alone, as it would have been without the block.
        const bool whole = get(ncId, varId, start, count, block.data.data()) == NC_NOERR;
        block.state.assign(size_t(block.rows), whole ? 1 : 0);
    }
    const size_t r = size_t(p - block.first);
    T* row = block.data.data() + r * levels;
    if (block.state[r] == 0) {
        const size_t start[2] = {size_t(p), 0};
        const size_t count[2] = {1, levels};
        block.state[r] = get(ncId, varId, start, count, row) == NC_NOERR ? 1 : -1;
    }
    return block.state[r] > 0 ? row : nullptr;
}

const float* RArgoProfFileReader::levelRow(int varId, int p)
{
    return blockRow(valueBlocks, varId, p, nc_get_vara_float);
}

const char* RArgoProfFileReader::levelFlagRow(int varId, int p)
{
    return blockRow(flagBlocks, varId, p, nc_get_vara_text);
}

void RArgoProfFileReader::readLevels(int varId, int p, float* out)
{
    if (levelCount == 0)
        return;
    if (const float* row = levelRow(varId, p))
        std::copy(row, row + levelCount, out);
    else
        std::fill(out, out + levelCount, std::numeric_limits<float>::quiet_NaN());
}

const std::array<char, 256>& RArgoProfFileReader::flagTable(const QELQualityFlagSet& target)
{
    const int id = target.setID();
    if (!flagTables)
        flagTables = std::make_unique<std::array<std::array<char, 256>, QELQualityFlagSet::setCount>>();
    std::array<char, 256>& table = (*flagTables)[size_t(id)];
    if (!(flagTablesMade & (1u << id))) {
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = argoQfSet->mapTo(char(c), target);
        flagTablesMade |= 1u << id;
    }
    return table;
}

int RArgoProfFileReader::depthsFromPressures(int p, double latitude, float& presFill, float& adjFill, int& presQc,
                                             int& adjQc)
{
    int pres = -1;
    int adj = -1;
    if (nc_inq_varid(ncId, "PRES", &pres) != NC_NOERR || nc_inq_varid(ncId, "PRES_ADJUSTED", &adj) != NC_NOERR
        || nc_get_att_float(ncId, pres, "_FillValue", &presFill) != NC_NOERR
        || nc_get_att_float(ncId, adj, "_FillValue", &adjFill) != NC_NOERR
        || nc_inq_varid(ncId, "PRES_QC", &presQc) != NC_NOERR
        || nc_inq_varid(ncId, "PRES_ADJUSTED_QC", &adjQc) != NC_NOERR)
        return 0;
    readLevels(pres, p, primary.data());
    readLevels(adj, p, adjusted.data());
    int converted = 0;
    for (int i = 0; i < levelCount; ++i) {
        isSample[size_t(i)] = isValue(primary[size_t(i)], presFill);
        if (isSample[size_t(i)]) {
            primary[size_t(i)] = float(calDepthEOS80(primary[size_t(i)], latitude));
            ++converted;
        }
        if (isValue(adjusted[size_t(i)], adjFill))
            adjusted[size_t(i)] = float(calDepthEOS80(adjusted[size_t(i)], latitude));
    }
    return converted;
}

int RArgoProfFileReader::depthOrigin(int infileID) const
{
    for (int k = 0; k < 2; ++k)
        for (int id : depthIds[k])
            if (id >= 0 && id == infileID)
                return k;
    return -1;
}

bool RArgoProfFileReader::extractMetaValues(RImportStation* station, int index)
{
    station->clearMetaData();
    RCoreMetaData& core = station->coreMetaData();
    const double lon = loadedValue(QStringLiteral("LONGITUDE"), index, 99999.0);
    const double lat = loadedValue(QStringLiteral("LATITUDE"), index, 99999.0);
    if (lon == QEL::missDOUBLE || lat == QEL::missDOUBLE)
        return false;
    core.longitude = lon;
    core.latitude = lat;
    const QString platform = ncStringValue(QStringLiteral("PLATFORM_NUMBER"), index, QStringLiteral("unknown"));
    core.cruise = platform;
    const QString direction = ncStringValue(QStringLiteral("DIRECTION"), index, QString());
    const QString mode = ncStringValue(QStringLiteral("DATA_MODE"), index, QString());
    const double cycleValue = loadedValue(QStringLiteral("CYCLE_NUMBER"), index, 99999.0);
    if (cycleValue == QEL::missDOUBLE || !(std::fabs(cycleValue) < double(INT_MAX))) {
        core.station = QStringLiteral("unknown");
    } else {
        const int cycle = int(cycleValue);
        if (platform == lastPlatformNumber && cycle == lastCycleNumber) {
            ++cycleRepeatCount;
        } else {
            lastPlatformNumber = platform;
            lastCycleNumber = cycle;
            cycleRepeatCount = 0;
        }
        QString label = QString::number(cycle);
        // "a" to "z", then "aa", "ab" …: a cycle of more than 26 profiles (ship casts under one
        // platform and cycle) must not run on into punctuation and control characters.
        QString repeat;
        for (int n = cycleRepeatCount; n > 0; n = (n - 1) / 26)
            repeat.prepend(QChar('a' + (n - 1) % 26));
        label += repeat;
        label += QStringLiteral("_%1_%2").arg(mode, direction);
        if (bioFile)
            label += QStringLiteral("_bio");
        core.station = label;
    }
    core.type = QStringLiteral("C");
    const int juld = varIdByName.value(QStringLiteral("JULD_LOCATION"), -1);
    setCoreDateTime(core, loadedValue(QStringLiteral("JULD_LOCATION"), index, 999999.0),
                    refTimes.value(juld, RDateTime()));
    extractExtendedMetaValues(station, index);
    return true;
}

int RArgoProfFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    ++stationIndex;
    if (isAtEnd() || !station)
        return 0;
    const int p = stationIndex;

    // The primary values are those of the target's primary variable, wherever the target holds it.
    const QELCollectionInfo* target = station->collectionInfo();
    const RVarConnector* primaryConnector = dataConnections.value(target ? target->primaryVarID() : 0);
    const int primaryId = primaryConnector ? primaryConnector->infileID() : -1;
    if (primaryId < 0) {
        // Without primary values no profile can have samples.
        if (RMessageList* list = messages ? messages : (importer ? importer->messageList() : nullptr))
            list->appendErrorMsg(msgNOPRIMV);
        stationIndex = stationCount;
        return 0;
    }
    const float primaryFill = float(fillValues.value(primaryId, 99999.0));
    readLevels(primaryId, p, primary.data());
    int count = 0;
    const int n = levelCount;
    for (int i = 0; i < n; ++i) {
        const bool sample = isValue(primary[size_t(i)], primaryFill);
        isSample[size_t(i)] = sample;
        count += sample;
    }

    station->clearData();
    if (!extractMetaValues(station, p))
        return 0;

    bool fromPressure = false;
    float presFill = 0;
    float adjFill = 0;
    int presQc = -1;
    int adjQc = -1;
    if ((count == 0 || depthsOnlyFromPressures) && importer && importer->hasCapability(RImporter::DepthsFromPressures)) {
        count = depthsFromPressures(p, station->coreMetaData().latitude, presFill, adjFill, presQc, adjQc);
        fromPressure = count > 0;
    }
    if (count == 0)
        return 0;
    station->setSampleCount(count);
    sampleLevels.clear();
    for (int i = 0; i < n; ++i)
        if (isSample[size_t(i)])
            sampleLevels.push_back(i);
    const int* levels = sampleLevels.data();

    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        RNcConnection c(*this, it, station, QELQualityFlagSet::ARGO);
        RVarDataContainer* container = c.container;
        const RImportVariable* importVar = c.importVar;
        const bool isNumeric = c.isNumeric;
        int qcId = c.flagID;
        int errId = c.errorID;
        // Argo data are numbers: a text target can only take a default.
        if (!container || !c.targetVar || (importVar && (c.infileID < 0 || !isNumeric)))
            continue;
        if ((isNumeric && container->values.size() < size_t(count)) || container->flags.size() < count)
            continue;
        char* outFlags = container->flags.data();

        if (!importVar) {
            for (int s = 0; s < count; ++s) {
                if (isNumeric)
                    container->values[size_t(s)] = c.defaultValue;
                else
                    container->texts.append(c.defaultText);
                outFlags[s] = c.defaultFlag;
            }
            container->nonMissDataCount += count;
            continue;
        }

        const float* source = nullptr;
        float fill = 0;
        const int depth = fromPressure ? depthOrigin(c.infileID) : -1;
        if (depth >= 0) {
            source = depth == 0 ? primary.data() : adjusted.data();
            fill = depth == 0 ? presFill : adjFill;
            qcId = depth == 0 ? presQc : adjQc;
            errId = -1;
        } else {
            source = levelRow(c.infileID, p);
            fill = float(fillValues.value(c.infileID, 99999.0));
        }
        const char* flagRow = qcId >= 0 ? levelFlagRow(qcId, p) : nullptr;
        container->hasErrors = errId >= 0;
        const float* errorRow = nullptr;
        if (container->hasErrors) {
            if (container->errors.size() < container->values.size())
                container->errors.resize(container->values.size(), QEL::missDOUBLE);
            errorRow = levelRow(errId, p);
        }
        // An unreadable row holds no values.
        if (source) {
            std::array<char, 256> defaults;
            const char* table = nullptr;
            if (flagRow && argoQfSet) {
                table = flagTable(c.qfSet).data();
            } else if (flagRow) {
                defaults.fill(c.defaultFlag);
                table = defaults.data();
            }
            double* out = container->values.data();
            double* outErrors = errorRow ? container->errors.data() : nullptr;
            const auto take = flagRow ? (errorRow ? takeSamples<true, true> : takeSamples<true, false>)
                                      : (errorRow ? takeSamples<false, true> : takeSamples<false, false>);
            container->nonMissDataCount += take(levels, count, source, fill, c.factor, c.offset, flagRow, table,
                                                c.defaultFlag, errorRow, out, outFlags, outErrors);
        }
        // Rows too long for a run of profiles are read one profile at a time: each goes once used, so
        // that no more than a variable's rows are held at once.
        if (blockRows == 1) {
            valueBlocks.erase(c.infileID);
            valueBlocks.erase(errId);
            flagBlocks.erase(qcId);
        }
    }
    return count;
}
