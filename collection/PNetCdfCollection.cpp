/*
 * Presents a netCDF file as a read-only station collection. open only grants access and waits;
 * setFileReader then supplies an engine and a definition, and from there on the data come through
 * that engine. Reading a station's metadata sets its sample count, readData prepares only default
 * flags, and the numbers, texts, errors and quality flags of a variable are fetched when a FromRaw
 * method asks for them. The engine has one current station, shared by these methods, so each
 * selects its station before reading.
 */
#include "collection/PNetCdfCollection.h"

#include "collection/PStation.h"
#include "collection/QELCollectionInfo.h"
#include "collection/NetCdfEngine.h"
#include "util/FilePaths.h"
#include "util/RFileType.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstring>

PNetCdfCollection::PNetCdfCollection(const QString& filePath, const QString& localDirectory)
{
    stateBits = Closed;
    // A URL has no usable directory of its own, so its files go below the local directory: with
    // "/data/" and the collection name "sst" the root becomes "/data/remote/sst/". It is created
    // here because open refuses a root that does not exist.
    const bool remote = RFileType::isURL(filePath);
    decomposePathEx(remote ? filePath : QFileInfo(filePath).absoluteFilePath(), rootDirPath, collName, fileExtension);
    if (remote) {
        validateFileName(collName);
        rootDirPath = localDirectory;
        ensureFinalFNS(rootDirPath);
        rootDirPath += "remote/" + collName + "/";
        QDir().mkpath(rootDirPath);
    }
    baseDirPath = baseDirectory(NETCDF, rootDirPath, collName);
}

PNetCdfCollection::~PNetCdfCollection()
{
    close();
}

QEL::Status PNetCdfCollection::createCollectionDir()
{
    return createDataSubDirs(true) ? QEL::NoErr : QEL::DirCreateErr;
}

QEL::AccessMode PNetCdfCollection::open(QEL::AccessMode mode, const QByteArray&)
{
    if (stateBits & Open)
        return grantedMode;
    if (!QFileInfo(rootDirPath).isDir())
        return QEL::NoAccess;
    // Chosen only while still missing, so the number survives closing and reopening of the same
    // object.
    if (runID == QEL::missINT32)
        runID = static_cast<int>(QRandomGenerator::global()->bounded(QEL::largeINT32));
    // Masking with ReadOnly drops the bits for higher modes, so a request for write access is
    // granted as reading at most.
    grantedMode = static_cast<QEL::AccessMode>(mode & QEL::ReadOnly);
    if (grantedMode < QEL::ReadOnly)
        return grantedMode;
    if (!QFileInfo(baseDirPath).isDir() && createCollectionDir() != QEL::NoErr)
        return grantedMode = QEL::NoAccess;
    // Not yet Open: until setFileReader succeeds there is no reader, and readMetaData and readData
    // return CollReadErr.
    stateBits |= WaitingForReader;
    return grantedMode;
}

// Takes ownership of the reader only on success; after false it still belongs to the caller.
// Success clears WaitingForReader, so another reader is refused until the collection has been
// closed and opened again.
bool PNetCdfCollection::setFileReader(NetCdfEngine* fileReader, QELCollectionInfo* definition)
{
    if (!(stateBits & WaitingForReader) || !fileReader || !fileReader->isFileOpen() || !definition
        || !fileReader->setupEmulation(definition))
        return false;
    reader.reset(fileReader);
    clearDefinition();
    for (QELVariable* v : definition->clonedMetaVars())
        addMetaVar(v);
    for (QELVariable* v : definition->clonedDataVars())
        addDataVar(v);
    // The first data variable is the primary one.
    primaryVarID = 0;
    field = definition->dataField();
    kind = definition->dataType();
    sampleQfs = definition->sampleQFSetID();
    stationQfs = definition->stationQFSetID();
    // One count for each netCDF variable, with at least one element so that the engine gets a
    // valid buffer. Only the number of stations is kept here; isovarDisplayVarIDList asks for the
    // counts again.
    QVector<int> counts(std::max(reader->ncVariableCount(), 1));
    int pos = 0;
    nStations = std::max(reader->stationCount(pos, counts.data()), 0);
    currentStation = -1;
    stateBits = (stateBits & ~WaitingForReader) | Loaded | Open;
    return true;
}

void PNetCdfCollection::close()
{
    if (stateBits < 2)
        return;
    reader.reset();
    currentStation = -1;
    clearDefinition();
    grantedMode = QEL::NoAccess;
    stateBits = Closed;
}

// Lays out a station's metadata block: the record header, a 4-byte count for each data variable,
// then the meta values back to back. With 3 data variables and meta values of 8 and 4 bytes, the
// values start 12 and 20 bytes after the header and the block ends at 24.
void PNetCdfCollection::setupStationMetaDataArea(RMemArea& values, RMemArea& flags, int& countsOffset,
                                                 int& indicatorsOffset)
{
    countsOffset = recordHeaderSize;
    indicatorsOffset = -1;
    if (!(stateBits & Loaded))
        return;
    const int m = metaVars.size();
    const int first = recordHeaderSize + 4 * dataVars.size();
    int bytes = first;
    for (const QELVariable* v : metaVars)
        bytes += v->valueByteSize();
    values.resize(bytes, m);
    flags.resize(m + 1, m);
    if (!values.blockAddress() || !flags.blockAddress())
        return;
    int offset = first;
    for (int i = 0; i < m; ++i) {
        const int n = metaVars[i]->valueByteSize();
        values.place(i, offset, n);
        offset += n;
        flags.place(i, i, 1);
    }
    // The extra byte behind the flags of the meta variables gets the id -2, which readData uses
    // for the sample flags.
    flags.place(-2, m, 1);
}

QEL::Status PNetCdfCollection::readMetaData(int id, PStation* station)
{
    if (!station || !reader)
        return QEL::CollReadErr;
    // A negative result counts as a station without samples.
    const int n = std::max(reader->setStation(id), 0);
    currentStation = id;
    reader->extractMetaValues(station->owner(), id);
    const int v = dataVars.size();
    // All data variables share the sample count, so 50 samples of 4 variables make 200 values. The
    // product is formed unsigned because a signed overflow would be undefined.
    setDataRecordProperties(station, 0, static_cast<uint32_t>(n) * static_cast<uint32_t>(v), 0, n, 0, 0);
    for (const QELVariable* var : dataVars)
        station->setDataCount(var, n);
    return QEL::NoErr;
}

QEL::Status PNetCdfCollection::readData(PStation* station)
{
    if (!station || !reader)
        return QEL::CollReadErr;
    const int s = station->sampleCount();
    RMemArea& qf = station->qfDataArea();
    // At least one byte is requested, so that a station without samples does not ask for an empty
    // block.
    char* flags = qf.request(std::max(s, 1));
    if (!flags)
        return QEL::OutOfMemory;
    std::memset(flags, sampleQfs.defaultQfVal(false), static_cast<size_t>(std::max(s, 1)));
    qf.place(-2, 0, s);
    return QEL::NoErr;
}

// True does not mean that a netCDF variable exists: the index may be negative, -1 for a constant
// dummy primary variable and -2 for time as the primary one. Callers must check it before using it
// to address the file.
bool PNetCdfCollection::ncIndex(const QELVariable* var, int& index) const
{
    if (!reader || !var)
        return false;
    return reader->ncIndexOfDataVar(var->varID(), index);
}

void PNetCdfCollection::selectStation(const PStation* station)
{
    // Another station's read may have moved the reader on.
    if (station->stationID() >= 0 && station->stationID() != currentStation) {
        reader->setStation(station->stationID());
        currentStation = station->stationID();
    }
}

int PNetCdfCollection::doubleDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType,
                                         double* doubles)
{
    int index = 0;
    if (!station || !doubles || !ncIndex(var, index))
        return QEL::BadParameter;
    const int s = station->sampleCount();
    if (index == -1) {
        std::fill(doubles, doubles + std::max(s, 0), reader->dummyPrimaryValue());
        return QEL::NoErr;
    }
    if (index == -2) {
        // Time as primary variable: the station's sample times in decimal years.
        std::fill(doubles, doubles + std::max(s, 0), QEL::missDOUBLE);
        // The call below takes no station and reads the times of the engine's current one, so the
        // selection must come first.
        selectStation(station);
        reader->getCurrentTimesAsYears(s, doubles);
        return QEL::NoErr;
    }
    if (index < 0)
        return QEL::BadParameter;
    selectStation(station);
    RNcHyperSlab slab;
    const int n = reader->setHyperSlabCurrStatAllSmpls(index, slab);
    // A station value fills all samples; a shorter row leaves the rest missing.
    if (n > 0)
        reader->getData(index, slab, s, doubles);
    else
        std::fill(doubles, doubles + std::max(s, 0), QEL::missDOUBLE);
    return QEL::NoErr;
}

int PNetCdfCollection::textDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType, char* bytes)
{
    int index = 0;
    if (!station || !bytes || !ncIndex(var, index))
        return QEL::BadParameter;
    // Constant and missing variables have no texts; they stay empty.
    if (index < 0)
        return QEL::NoErr;
    selectStation(station);
    RNcHyperSlab slab;
    const int n = reader->setHyperSlabCurrStatAllSmpls(index, slab);
    if (n > 0)
        reader->getTextData(index, slab, station->sampleCount(), bytes);
    return QEL::NoErr;
}

int PNetCdfCollection::doubleErrorDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType,
                                              double* doubles)
{
    int index = 0;
    if (!station || !doubles || !ncIndex(var, index) || index < 0)
        return QEL::BadParameter;
    // Error values are a netCDF variable of their own, so the index is mapped twice: from data
    // variable to netCDF variable, then to its error variable.
    const int errorIndex = reader->errorVarOf(index);
    if (errorIndex < 0)
        return QEL::BadParameter;
    selectStation(station);
    RNcHyperSlab slab;
    const int n = reader->setHyperSlabCurrStatAllSmpls(errorIndex, slab);
    if (n > 0)
        reader->getData(errorIndex, slab, station->sampleCount(), doubles);
    return QEL::NoErr;
}

int PNetCdfCollection::qfDataFromRaw(PStation* station, const QELVariable* var)
{
    // Compares the object, not just the id, so a meta variable or another collection's variable
    // with the same id is refused.
    if (!station || !var || dataVar(var->varID()) != var)
        return QEL::VarNotFound;
    const int s = station->sampleCount();
    char* flags = station->qfDataArea().request(var->varID(), std::max(s, 1));
    if (!flags)
        return QEL::OutOfMemory;
    // Defaults are written first, so the early returns with NoErr below, as for a variable without
    // a flag variable, still leave valid flags.
    std::memset(flags, var->defaultQfVal(), static_cast<size_t>(std::max(s, 1)));
    int index = 0;
    if (!ncIndex(var, index) || index < 0 || reader->qcVarOf(index) < 0 || s <= 0)
        return QEL::NoErr;
    const int flagIndex = reader->qcVarOf(index);
    const char base = reader->qfBaseCharOf(index);
    selectStation(station);
    RNcHyperSlab slab;
    if (reader->setHyperSlabCurrStatAllSmpls(flagIndex, slab) <= 0)
        return QEL::NoErr;
    const int n = s;
    double* values = reinterpret_cast<double*>(station->workArea().request(8 * n));
    if (!values)
        return QEL::OutOfMemory;
    reader->getData(flagIndex, slab, n, values);
    // The flag character is the base plus the stored number: base '0' and value 4 give '4'.
    // Missing values and those of magnitude 128 or more keep the default.
    for (int i = 0; i < n; ++i)
        if (values[i] != QEL::missDOUBLE && std::fabs(values[i]) < 128)
            flags[i] = static_cast<char>(base + static_cast<int>(values[i]));
    return QEL::NoErr;
}

QBitArray PNetCdfCollection::varsWithErrorValues(const int*, int) const
{
    QBitArray bits(dataVars.size(), false);
    for (int i = 0; i < dataVars.size(); ++i) {
        int index = 0;
        if (ncIndex(dataVars[i], index) && reader->errorVarOf(index) >= 0)
            bits.setBit(i);
    }
    return bits;
}

QList<int> PNetCdfCollection::isovarDisplayVarIDList() const
{
    QList<int> ids;
    if (!reader)
        return ids;
    QVector<int> counts(std::max(reader->ncVariableCount(), 1), 0);
    int pos = 0;
    const int stations = reader->stationCount(pos, counts.data());
    // Starts at 1 to leave out the primary variable. A numeric variable is listed only if its
    // count equals the number of stations: with 10 stations a count of 10 qualifies, 9 does not.
    // Negative indices have no entry in counts and are skipped.
    for (int i = 1; i < dataVars.size(); ++i) {
        int index = 0;
        if (dataVars[i]->isNumeric() && ncIndex(dataVars[i], index) && index >= 0 && index < counts.size()
            && counts[index] == stations)
            ids.append(i);
    }
    return ids;
}
