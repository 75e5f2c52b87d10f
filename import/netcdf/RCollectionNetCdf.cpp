// The netCDF export of an application collection. It lives beside the netCDF write helpers it is
// built on, so that the collection operations below them include nothing of the import layer.

#include "collops/RCollection.h"

#include "collection/DataValues.h"
#include "collection/QELSampleFilter.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "import/netcdf/RNcVariable.h"
#include "import/netcdf/RNcVariableEx.h"
#include "import/readers/RSdnImportSettings.h"
#include "util/RProgress.h"
#include "util/RSaveFile.h"
#include "util/System.h"
#include "util/WriteFailures.h"
#include "util/host/RMainWindowServices.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <netcdf.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using V = QELVariable;

constexpr int progressStep = 20;
constexpr int progressMinimum = 81;
constexpr int stationChunk = 10;
constexpr int deflateLevel = 5;
constexpr size_t blockBudget = size_t(8) << 20;
constexpr size_t maxBlockChunks = 100;

const char* createError = "Could not create netCDF export file... \n%1";
const char* writeError = "Could not write netCDF export file... \n%1";

bool isDateOrRangeMetaVar(V::VarType type)
{
    switch (type) {
    case V::METADAY:
    case V::METAMINUTE:
    case V::METAMONTH:
    case V::METAHOUR:
    case V::METAYEAR:
    case V::METASECOND:
    case V::METAACCESSIONNUMBER:
    case V::METAPRIMVARMIN:
    case V::METAPRIMVARMAX:
        return true;
    default:
        return false;
    }
}

// Texts of a variable whose length the stations decide: indexed texts and netCDF strings.
bool hasVariableTextLength(const V* v)
{
    return v->valueType() == V::INDEXED_TEXT || v->valueType() == V::NCSTRING;
}

RNcDimension dimension(const QString& name, uint64_t length, uint64_t chunk)
{
    RNcDimension d;
    std::memset(&d, 0, sizeof d);
    ncCopyRecordText(d.name, name);
    d.id = -1;
    d.type = -1;
    d.coordVarId = -1;
    d.rowSizeVarIndex = -1;
    d.length = length;
    d.count = length;
    d.chunkLength = chunk;
    return d;
}

// One exported collection variable with the lengths the passes found.
struct Exported
{
    V* var = nullptr; // the collection's meta variable, a copy of a data variable, or the time variable
    RDrvdVariable* drvd = nullptr; // the collection's own derived variable behind a copy
    int textLength = 0; // bytes of the longest text; 1 or less: one character per value
    int infoLength = 0;
    bool hasErrors = false;
    bool hasInfos = false;
};

// The reason of a refused library call: the system's words where the library passes on a file
// error (a positive status, or an HDF5 failure with the system's error number set), else the
// library's own message.
QString failureReason(int status, int systemError, const QString& folder)
{
    if (status > 0)
        return writeFailureReason(status);
    const bool fromFile = status == NC_EHDFERR || status == NC_EFILEMETA || status == NC_EPERM;
    // A "no such file" left by an earlier look-up is no reason while the folder is there.
    const bool stale = (systemError == ENOENT || systemError == ENOTDIR) && QFileInfo(folder).isDir();
    if (fromFile && isFileError(systemError) && !stale)
        return writeFailureReason(systemError);
    return QString::fromUtf8(nc_strerror(status));
}

// The open file under its temporary name; a failed export closes and removes it.
class ExportFile
{
public:
    ~ExportFile() { discard(); }
    // A fresh name beside the target, never an existing file.
    int create(const QString& target)
    {
        const QFileInfo info(target);
        int status = NC_NOERR;
        for (int n = 0; n < 100; ++n) {
            const QString candidate = info.dir().filePath(
                QStringLiteral(".%1.%2-%3.part").arg(info.fileName()).arg(QCoreApplication::applicationPid()).arg(n));
            errno = 0;
            status = nc_create(QFile::encodeName(candidate).constData(), NC_NETCDF4 | NC_NOCLOBBER, &ncid);
            systemError = errno;
            if (status == NC_NOERR) {
                tmpPath = candidate;
                identity = fileIdentity(candidate);
                return status;
            }
            ncid = -1;
            if (status != NC_EEXIST)
                break;
        }
        return status;
    }
    // Closes the file and puts it in the target's place.
    int commit(const QString& target)
    {
        errno = 0;
        const int status = nc_close(ncid);
        systemError = errno;
        // A file the library could not close stays for discard().
        if (status != NC_NOERR)
            return status;
        ncid = -1;
        if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(target).constData()) != 0)
            return errno ? errno : NC_EPERM;
        tmpPath.clear();
        return NC_NOERR;
    }
    // Closes and removes a file that is not to be kept. After a failed write the library may
    // keep the file open, refusing every close that would write it out: the null device takes
    // the file's place under its descriptors, and the next close lets it go.
    void discard()
    {
        if (ncid >= 0) {
            int status = nc_close(ncid);
            for (int attempt = 0; status != NC_NOERR && status != NC_EBADID && attempt < 2; ++attempt) {
                detachDescriptors(identity);
                status = nc_close(ncid);
            }
            ncid = -1;
        }
        if (!tmpPath.isEmpty())
            QFile::remove(tmpPath);
        tmpPath.clear();
    }

    int ncid = -1;
    // errno right after the last create or close.
    int systemError = 0;
    QString tmpPath;
    FileIdentity identity;
};

// Every chunk the library compresses allocates and frees zlib's state of some 270 kB. With glibc's
// defaults each free hands that memory back to the system (the heap top, or a mapping of its own),
// and the page-table flushes that follow cost more than the compression itself; thresholds set
// once keep it on the heap for the next chunk.
void keepHeapTopForCompression()
{
#ifdef __GLIBC__
    static const bool set = mallopt(M_MMAP_THRESHOLD, 4 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 32 << 20) == 1;
    (void)set;
#endif
}

} // namespace

int& RCollection::netCdfExportStringCut()
{
    static int cut = 0;
    return cut;
}

int RCollection::exportAsNetCDF(const QString& path, LongitudeRange lonRange, const QELSampleFilter* sampleFilter,
                                bool exportMetaQualityFlags, bool exportDataQualityFlags, bool exportDataErrors,
                                bool exportDataInfos, const QList<int>& extendedMetaVarIds,
                                const QList<int>& dataVarIds, const int* stationIds, int count,
                                const QString& software, const QString& includeDir, const QString& userDir,
                                QString& errorText)
{
    if (!stationIds || count <= 0 || dataVarIds.isEmpty())
        return 0;

    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const QString baseName = target.dir().filePath(target.completeBaseName());
    const QString sidePath = baseName + QStringLiteral("_nc_variables.txt");
    // Written beside the export once its file is complete, and put in place with it.
    QByteArray sideText;

    RStation station(this, dfltStationCapacity);
    const bool filtered = sampleFilter != nullptr;
    if (sampleFilter)
        station.setSampleFilter(*sampleFilter);

    // Metadata: the stored ones; the date and time go into "date_time".
    std::vector<Exported> metas;
    const int mandatoryCount = mandatoryMetaVarCount();
    for (QELVariable* v : metaVarPtrList()) {
        if (!v || v->type() < V::METABASIC || isDateOrRangeMetaVar(v->type()))
            continue;
        if (v->varID() >= mandatoryCount && !extendedMetaVarIds.contains(v->varID()))
            continue;
        Exported e;
        e.var = v;
        if (v->valueType() == V::TEXT)
            e.textLength = v->valueByteSize() - 1;
        metas.push_back(e);
    }

    // Data: copies, derived ones flagged in the primary variable's scheme.
    std::vector<Exported> datas;
    std::vector<std::unique_ptr<QELVariable>> copies;
    for (int id : dataVarIds) {
        QELVariable* source = dataVar(id);
        if (!source)
            continue;
        copies.emplace_back(source->createClone());
        Exported e;
        e.var = copies.back().get();
        if (source->isDerived()) {
            e.drvd = dynamic_cast<RDrvdVariable*>(source);
            e.var->setQFSet(shownQfSet(source).setID());
        }
        if (source->valueType() == V::TEXT)
            e.textLength = source->valueByteSize() - 1;
        datas.push_back(e);
    }
    if (datas.empty())
        return 0;

    // First pass, metadata only.
    int sampleSlots = 0;
    int referenceYear = QDate::currentDate().year();
    for (int i = 0; i < count; ++i) {
        if (station.readMetaData(stationIds[i]) != QEL::NoErr)
            continue;
        sampleSlots = std::max(sampleSlots, station.sampleCount());
        const double year = station.metaValue(int(V::YEARID));
        if (year != QEL::missDOUBLE && year >= 1 && year < referenceYear)
            referenceYear = int(year);
        for (Exported& e : datas) {
            if (e.drvd)
                continue;
            e.hasErrors = e.hasErrors || station.containsDataErrors(e.var);
            e.hasInfos = e.hasInfos || station.containsDataInfos(e.var);
        }
        for (Exported& e : metas)
            if (hasVariableTextLength(e.var))
                e.textLength = std::max(e.textLength, int(station.metaStringValue(e.var).toUtf8().size()));
    }
    if (sampleSlots == 0) {
        errorText = QStringLiteral("No data to export.");
        return 0;
    }

    // Second pass, full data, only for lengths the headers do not tell.
    bool secondPass = false;
    for (Exported& e : datas) {
        if (!exportDataInfos)
            e.hasInfos = false;
        secondPass = secondPass || e.hasInfos || hasVariableTextLength(e.var);
    }
    if (secondPass) {
        for (int i = 0; i < count; ++i) {
            if (station.readData(stationIds[i]) != QEL::NoErr)
                continue;
            const int n = station.sampleCount();
            for (Exported& e : datas) {
                if (e.drvd)
                    continue;
                if (hasVariableTextLength(e.var))
                    for (int s = 0; s < n; ++s)
                        e.textLength = std::max(e.textLength, int(station.stringValue(e.var, s).toUtf8().size()));
                if (e.hasInfos)
                    for (int s = 0; s < n; ++s)
                        e.infoLength
                            = std::max(e.infoLength, int(station.infoStringValue(e.var, s).toUtf8().size()));
            }
        }
    }
    for (Exported& e : metas)
        if (hasVariableTextLength(e.var))
            e.textLength = std::max(e.textLength, 1);
    for (Exported& e : datas) {
        if (hasVariableTextLength(e.var))
            e.textLength = std::max(e.textLength, 1);
        // Info strings of one byte at most carry nothing worth a variable.
        e.hasInfos = e.hasInfos && e.infoLength >= 2;
    }

    // The time variable lives only for this call.
    RDrvdVariable* timeVar = appendRelativeTimeVariable(referenceYear, 1, 1, 1);
    if (!timeVar) {
        errorText = QStringLiteral("Could not create the time variable.");
        return 0;
    }
    struct TimeVarRemoval
    {
        RCollection* collection;
        int id;
        ~TimeVarRemoval() { collection->deleteDerivedVar(id); }
    } timeVarRemoval {this, timeVar->varID()};
    {
        Exported e;
        e.var = timeVar;
        metas.push_back(e);
    }

    keepHeapTopForCompression();
    ExportFile file;
    // The library gives a missing folder as one it may not write.
    int status = QFileInfo(folder).isDir() ? file.create(path) : ENOENT;
    if (status != NC_NOERR) {
        errorText = QString::fromLatin1(createError).arg(failureReason(status, file.systemError, folder));
        return 0;
    }
    const int ncid = file.ncid;
    // The first refused call ends the export; the system's error number is read before anything
    // else can change it.
    auto failed = [&errorText, &folder](int s) {
        const int systemError = errno;
        if (s == NC_NOERR)
            return false;
        errorText = QString::fromLatin1(writeError).arg(failureReason(s, systemError, folder));
        return true;
    };

    // Dimensions.
    const int cut = netCdfExportStringCut();
    QVector<RNcDimension> dims;
    dims << dimension(QStringLiteral("N_STATIONS"), uint64_t(count), uint64_t(std::min(stationChunk, count)));
    dims << dimension(QStringLiteral("N_SAMPLES"), uint64_t(sampleSlots), uint64_t(sampleSlots));
    QList<int> lengths;
    for (const auto* list : {&metas, &datas})
        for (const Exported& e : *list) {
            for (int n : {e.textLength, e.hasInfos ? e.infoLength : 0})
                if (n >= 2 && !lengths.contains(n))
                    lengths << n;
        }
    for (int n : lengths) {
        const uint64_t stored = uint64_t(std::max(1, n - cut));
        dims << dimension(QStringLiteral("STRING%1").arg(n), stored, stored);
    }
    for (RNcDimension& d : dims) {
        if (failed(nc_def_dim(ncid, d.name, size_t(d.length), &d.id)))
            return 0;
    }
    const int stationDim = dims[0].id;
    const int sampleDim = dims[1].id;
    auto stringDim = [&dims](int length) { return length >= 2 ? dims[ncDimIndexOfStringDim(length, dims)].id : -1; };

    // Variables; the records are the export's to delete.
    std::vector<std::unique_ptr<RNcVariableEx>> records;
    RNcVariableEx* longitudeRecord = nullptr;

    RSdnImportSettings sdnSettings;
    bool sdnLoaded = false;
    DataField field = GeneralField;
    DataType type = GeneralType;
    generalProperties(field, type);
    const bool oceanProfiles = field == Ocean && type == Profiles;

    auto define = [&](Exported& e, bool isMeta, int& counter) -> bool {
        QString name;
        if (e.var->isDerived() && static_cast<RDrvdVariable*>(e.var)->drvdType() == DRVDVART::TIME && !isMeta)
            name = QStringLiteral("var%1").arg(++counter);
        else
            name = ncVarNameForQelVar(e.var, counter);
        QVector<int> dimIds {stationDim};
        if (!isMeta)
            dimIds << sampleDim;
        const int textDim = stringDim(e.textLength);
        if (textDim >= 0 && !e.var->isNumeric())
            dimIds << textDim;
        const bool withQc = isMeta ? exportMetaQualityFlags : exportDataQualityFlags;
        const bool withErr = !isMeta && exportDataErrors && e.hasErrors;
        const bool withInfo = !isMeta && e.hasInfos;
        const QList<RNcVariableEx*> made
            = ncVarsFromQelVar(name, e.var, std::max(e.textLength - cut, 1), dimIds, stationDim, sampleDim, withQc,
                               withErr, withInfo, std::max(e.infoLength - cut, 1), stringDim(e.infoLength));
        for (RNcVariableEx* r : made)
            records.emplace_back(r);
        for (RNcVariableEx* r : made) {
            // Strings of netCDF-backed collections are written as texts.
            if (r->kind != RNcVariableEx::Flags && e.var->valueType() == V::NCSTRING)
                r->ncType = NC_CHAR;
            if (failed(nc_def_var(ncid, r->name, nc_type(r->ncType), r->dimCount, r->dimIds, &r->varId)))
                return false;
            std::vector<size_t> chunks;
            for (int k = 0; k < r->dimCount; ++k) {
                for (const RNcDimension& d : dims)
                    if (d.id == r->dimIds[k])
                        chunks.push_back(size_t(d.chunkLength));
            }
            if (failed(nc_def_var_chunking(ncid, r->varId, NC_CHUNKED, chunks.data()))
                || failed(nc_def_var_deflate(ncid, r->varId, 1, 1, deflateLevel)))
                return false;
            // Room for the chunk being filled and the one before, so that each is compressed once.
            size_t chunkBytes = r->ncType == NC_DOUBLE ? 8 : r->ncType == NC_FLOAT || r->ncType == NC_INT
                    || r->ncType == NC_UINT
                ? 4
                : r->ncType == NC_SHORT || r->ncType == NC_USHORT ? 2 : 1;
            for (size_t c : chunks)
                chunkBytes *= c;
            if (failed(nc_set_var_chunk_cache(ncid, r->varId, 2 * chunkBytes + 4096, 7, 1.0f)))
                return false;
            if (r->kind == RNcVariableEx::Values && !isMeta) {
                bool positive = false;
                if (oceanProfiles) {
                    positive = e.var->varID() == primaryVarID() && !e.var->isDerived();
                } else {
                    if (!sdnLoaded) {
                        sdnSettings.load(includeDir + QStringLiteral("import/sdn_import_settings.xml"));
                        sdnSettings.load(userDir + QStringLiteral("import/sdn_import_settings.xml"));
                        sdnLoaded = true;
                    }
                    const QStringList codes = e.var->codeListFromCommentLabel();
                    positive = !codes.isEmpty()
                        && sdnSettings.primaryVarAttributes()
                               .value(codes.first())
                               .contains(QLatin1String(",Ocean,Profiles"));
                }
                if (positive && failed(ncSetAttributeValue(ncid, r->varId, QStringLiteral("positive"),
                                                           QStringLiteral("down"))))
                    return false;
            }
            if (ncSetStandardAttributes(ncid, *r, e.var) != 0) {
                // The helper counts refusals only; the library's own message is had again here.
                errorText = QString::fromLatin1(writeError).arg(QString::fromUtf8(nc_strerror(NC_EINVAL)));
                return false;
            }
        }
        if (isMeta && e.var->type() == V::METALONGITUDE)
            longitudeRecord = made.first();
        sideText += QStringLiteral("%1\t%2\t%3\t%4\n")
                        .arg(name, ncAttributeText(e.var->nameLabel()), ncUnitsText(e.var->unitLabel()),
                             ncAttributeText(e.var->commentLabel()))
                        .toUtf8();
        return true;
    };

    sideText += "nc Variable\tVariable\tUnits\tDescription\n\n";
    int metaCounter = 0;
    for (Exported& e : metas)
        if (!define(e, true, metaCounter))
            return 0;
    sideText += "\t\t\t\n";
    int dataCounter = 0;
    for (Exported& e : datas)
        if (!define(e, false, dataCounter))
            return 0;

    // Global attributes.
    RMainWindowServices* host = RMainWindowServices::installed();
    const QDateTime now = host ? host->currentDateTime() : QDateTime::currentDateTime();
    const QString isoForm = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    QList<QPair<QString, QString>> globals = {
        {QStringLiteral("Conventions"), QStringLiteral("CF-1.7")},
        {QStringLiteral("comment"), QStringLiteral("QEL NetCDF Export File V2.0")},
        {QStringLiteral("Creator"), QStringLiteral("%1@%2").arg(userName(), hostName())},
        {QStringLiteral("CreateTime"), now.toString(isoForm)},
        {QStringLiteral("Software"), software},
        {QStringLiteral("source"), filePath()},
        {QStringLiteral("SourceLastModified"), lastModified().toString(isoForm)},
        {QStringLiteral("DataField"), dataFieldName(field)},
        {QStringLiteral("DataType"), dataTypeName(type)},
    };
    if (type == Profiles)
        globals.append({QStringLiteral("featureType"), QStringLiteral("profile")});
    else if (type == TimeSeries)
        globals.append({QStringLiteral("featureType"), QStringLiteral("timeSeries")});
    for (const auto& g : globals)
        if (failed(ncSetAttributeValue(ncid, NC_GLOBAL, g.first, g.second)))
            return 0;
    errno = 0;
    if (failed(nc_enddef(ncid)))
        return 0;

    // Data phase.
    RProgress* progress = count >= progressMinimum ? progressReporter : nullptr;
    const int level = progress ? progress->pushLevel(RProgress::ExportingStationData, count / progressStep + 1, 1.0) : 0;
    struct LevelRemoval
    {
        RProgress* progress;
        int level;
        ~LevelRemoval()
        {
            if (progress)
                progress->deleteLevel(level);
        }
    } levelRemoval {progress, level};

    QList<int> linkedMetaIds;
    for (const Exported& e : metas)
        if (e.var->isMetaVar() && e.var->varID() >= mandatoryCount)
            linkedMetaIds << e.var->varID();
    QList<int> linkedDataIds;
    for (const Exported& e : datas)
        if (!e.drvd)
            linkedDataIds << e.var->varID();
    QHash<QString, int> localFiles;
    int written = 0;

    // Whole chunks of stations, up to a hundred of them within some megabytes, are gathered and
    // written with one call per variable: each chunk is compressed once, and the library's work
    // per call is paid once per block instead of once per station.
    std::vector<std::vector<char>> blocks(records.size());
    std::vector<size_t> rowSizes(records.size());
    size_t stationBytes = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        rowSizes[r] = records[r]->rowBytes(sampleSlots);
        stationBytes += rowSizes[r];
    }
    const size_t chunksInBudget = blockBudget / std::max<size_t>(stationBytes * size_t(stationChunk), 1);
    const int blockStations = stationChunk * int(std::clamp<size_t>(chunksInBudget, 1, maxBlockChunks));
    for (size_t r = 0; r < records.size(); ++r)
        blocks[r].resize(rowSizes[r] * size_t(std::min(blockStations, count)));
    std::vector<double> scratch;
    int runStart = 0;
    int runRows = 0;
    auto flush = [&]() {
        for (size_t r = 0; r < records.size(); ++r) {
            errno = 0;
            if (failed(records[r]->putRows(ncid, runStart, runRows, sampleSlots, blocks[r].data())))
                return false;
        }
        runRows = 0;
        return true;
    };
    for (int i = 0; i < count; ++i) {
        if (progress && i % progressStep == 0 && progress->increment(false))
            break;
        if (station.readData(stationIds[i]) != QEL::NoErr)
            continue;
        // An unreadable station, left at the fill values, or a new block ends the rows gathered.
        if (runRows > 0 && (i != runStart + runRows || i % blockStations == 0) && !flush())
            return 0;
        if (runRows == 0)
            runStart = i;
        const int n = station.sampleCount();
        // Every derived variable is computed before any flag is translated: one may be another's
        // input, whose flags it reads in their own scheme.
        QSet<int> mapped;
        for (const Exported& e : datas)
            if (e.drvd)
                station.data(e.drvd, filtered);
        for (const Exported& e : datas) {
            if (!e.drvd || mapped.contains(e.drvd->varID()))
                continue;
            mapped.insert(e.drvd->varID());
            if (char* flags = station.qfData(e.drvd))
                for (int s = 0; s < n; ++s)
                    flags[s] = shownQfValue(e.drvd, flags[s]);
        }
        station.localFileRefs(&localFiles, &linkedMetaIds, &linkedDataIds);
        int refused = 0;
        for (size_t r = 0; r < records.size(); ++r) {
            const RNcVariableEx* record = records[r].get();
            // The station's time does not depend on which samples pass the filter.
            const bool isTime = record->qelVar == timeVar;
            char* row = blocks[r].data() + size_t(runRows) * rowSizes[r];
            record->fillRow(&station, filtered && !isTime, sampleSlots, row, scratch, refused);
            if (record == longitudeRecord && lonRange == LonRangeMinus180To180) {
                const double lon = station.metaLongitude();
                if (lon != QEL::missDOUBLE && lon > 180.0) {
                    const double shifted = lon - 360.0;
                    DataValues::rawDataFromDouble(row, &shifted, record->qelVar->valueType(), 1);
                }
            }
        }
        if (refused > 0) {
            errorText = QString::fromLatin1(writeError).arg(QString::fromUtf8(nc_strerror(NC_EEDGE)));
            return 0;
        }
        ++runRows;
        ++written;
    }
    if (runRows > 0 && !flush())
        return 0;

    // The variables list is written out before the export's file is closed, so that a full disk
    // stops both, and put in place after it.
    RSaveFile sideFile(sidePath);
    sideFile.setDirectWriteFallback(false);
    if (!sideFile.open(QIODevice::WriteOnly) || sideFile.write(sideText) != sideText.size() || !flushWhole(sideFile)) {
        errorText = QString::fromLatin1(writeError).arg(sideFile.failureReason());
        return 0;
    }
    status = file.commit(path);
    if (status != NC_NOERR) {
        errorText = QString::fromLatin1(writeError).arg(failureReason(status, file.systemError, folder));
        return 0;
    }
    if (!sideFile.commit()) {
        errorText = QString::fromLatin1(writeError).arg(sideFile.failureReason());
        QFile::remove(path);
        return 0;
    }
    if (!localFiles.isEmpty()) {
        const QString miscTarget = baseName + QStringLiteral(".misc/");
        QDir(miscTarget).removeRecursively();
        copyLocalFiles(&localFiles, miscDir(), miscTarget);
    }
    return written;
}
