/*
 * Keeps a collection of stations in three files with one base path: a text description (.var) with
 * station count and variables, a header file (.hob) with one fixed-size record per station behind
 * a magic, and a data file (.dob) with values and quality flags. Opening loads the description
 * first, since the number of variables gives the header record's size. Reading a station needs its
 * header before its data, because offset and counts come from there. Writing puts the data down
 * before the header that points to it, and keeps data offsets rising with the station id, so the
 * last header tells where to append.
 */
#include "collection/PGenCollection.h"

#include "collection/DataValues.h"
#include "collection/PStation.h"
#include "collection/QELStation.h"
#include "collection/RecordFiles.h"
#include "collection/StationRecords.h"
#include "util/FilePaths.h"
#include "util/NumericRanges.h"
#include "util/RConfig.h"
#include "util/RProgress.h"
#include "util/System.h"
#include "util/TextFiles.h"
#include "util/UnalignedAccess.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {
using V = QELVariable;

// The first six bytes of the header file tell its byte order. The terminating zero of these arrays
// is not part of the file, which is why magicSize is 6 and not the array size.
const char magicNative[] = "QEL4.0";
const char magicSwapped[] = "QELsol";
constexpr int magicSize = 6;
// Longest label that still leaves the width and decimals at their column.
constexpr int labelColumns = 60;

// The entries stand in the order of the header record, and textLength is the width in bytes there,
// for numbers too. The texts take 21 + 21 + 2 = 44 bytes, the four floats reach to 60 and the five
// shorts to 70, with a spare short up to 72. swapGenericHeader and the terminators set in
// writeMetaData use the same places, so a change here must be made there as well.
const struct
{
    const char* name;
    const char* units;
    V::VarType type;
    V::ValueType valueType;
    int textLength;
    int decimals;
} genericMetas[] = {
    {"Cruise", "", V::METACRUISE, V::TEXT, 21, 0},
    {"Station", "", V::METASTATION, V::TEXT, 21, 0},
    {"Type", "", V::METATYPE, V::TEXT, 2, 0},
    {"Longitude", "degrees East", V::METALONGITUDE, V::FLOAT, 4, 2},
    {"Latitude", "degrees North", V::METALATITUDE, V::FLOAT, 4, 2},
    {"Bot. Depth", "m", V::METABOTDEPTH, V::FLOAT, 4, 0},
    {"Max Var1", "", V::METAPRIMVARMAX, V::FLOAT, 4, 2},
    {"Day", "", V::METADAY, V::SHORT, 2, 0},
    {"Minute", "", V::METAMINUTE, V::SHORT, 2, 0},
    {"Month", "", V::METAMONTH, V::SHORT, 2, 0},
    {"Hour", "", V::METAHOUR, V::SHORT, 2, 0},
    {"Year", "", V::METAYEAR, V::SHORT, 2, 0},
};

// Null when the file cannot be opened; the caller closes what it gets.
FILE* openFile(const QString& path, const char* mode)
{
    return std::fopen(QFile::encodeName(path).constData(), mode);
}

// The base path of a ".var" path; empty for any other path.
QString basePathOf(const QString& path)
{
    if (!path.endsWith(QLatin1String(".var")))
        return QString();
    // Four characters are the length of ".var": "/data/a.var" gives "/data/a", to which the
    // companions' suffixes are added.
    return QFileInfo(path).absoluteFilePath().chopped(4);
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo ia(a), ib(b);
    if (ia.absoluteFilePath() == ib.absoluteFilePath())
        return true;
    // Canonical paths see through symbolic links, but Qt gives an empty one for a missing file.
    // Without the tests for existence two different missing files would compare equal.
    return ia.exists() && ib.exists() && ia.canonicalFilePath() == ib.canonicalFilePath();
}

// Replaces the file at path through a temporary file, so a failure leaves the old one whole.
bool replaceFile(const QString& path, const QByteArray& bytes)
{
    // The temporary file lies beside the target, so the rename stays within one directory. That
    // directory must be writable, which getAccessMode asks for.
    const QString temp = path + ".tmp";
    {
        // The inner block ends the file's life before the rename, so the complete content is in a
        // closed file by then.
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
            || !file.flush()) {
            file.close();
            QFile::remove(temp);
            return false;
        }
    }
    // QFile::rename refuses a target that exists, and the target usually does here, so the C
    // function is used.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// Data offset, value count and, with samples, the sample count (the first variable's count) of a
// header record in the machine's byte order; false when the record is short or names a negative place.
bool recordFields(const char* record, int size, bool withSamples, int32_t& offset, int32_t& n, int16_t& samples)
{
    ByteCursor cursor(record, size);
    // Offset, value count and the first variable's count follow one another in the record, so one
    // seek serves the three reads.
    cursor.seek(PGenCollection::dataOffsetField);
    cursor.read(offset);
    cursor.read(n);
    if (withSamples)
        cursor.read(samples);
    // The cursor's state is asked once after the reads, so a record that ends early fails here and
    // the output values must not be used.
    return cursor.ok() && offset >= 0 && n >= 0;
}

// The station count of a description file; -1 when it cannot be read.
int descriptionStationCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray line;
    // The station count is on the fourth line of the text that descriptionText makes.
    for (int i = 0; i < 4 && !file.atEnd(); ++i)
        line = file.readLine(200);
    int count = -1;
    // The line's label takes 11 characters ("     Nstat:"), so the number is looked for from the
    // blank behind it; sscanf skips that blank.
    return line.size() > 11 && std::sscanf(line.constData() + 11, "%d", &count) == 1 ? count : -1;
}
} // namespace

// Takes the names from the path and opens nothing; the definition is loaded by open or by the
// first method that needs it.
PGenCollection::PGenCollection(const QString& path)
{
    fileExtension = QStringLiteral(".var");
    stateBits = Closed;
    setNamesAndPaths(path);
}

PGenCollection::~PGenCollection()
{
    close();
}

void PGenCollection::setNamesAndPaths(const QString& path)
{
    QString ext;
    decomposePathEx(QFileInfo(path).absoluteFilePath(), rootDirPath, collName, ext);
    ensureFinalFNS(rootDirPath);
    // The description and the binary files share one directory, so both paths are the same.
    baseDirPath = rootDirPath;
}

void PGenCollection::setGenericMetaVars()
{
    clearVarList(metaVars);
    clearMetaVarIndex();
    for (const auto& m : genericMetas)
        appendMetaVar(new V(m.name, m.units, m.type, m.decimals, m.valueType, m.textLength, QELQualityFlagSet::QEL));
}

void PGenCollection::clearDefinition()
{
    PCollection::clearDefinition();
    // Without a definition the record size is unknown. Zero makes readMetaDataGeneric and
    // deleteStations refuse to work.
    headerRecordSize = 0;
}

// The caller's meta variables and flag sets are ignored, as the format has fixed ones. On success
// the collection is loaded but not open: open must follow before stations can be written.
QEL::Status PGenCollection::create(const QList<QELVariable*>&, const QList<QELVariable*>& datas, int primaryIndex,
                                   QELCollection::DataField dataField, QELCollection::DataType dataType,
                                   QELQualityFlagSet::QFSetID, QELQualityFlagSet::QFSetID)
{
    if (stateBits != Closed)
        return QEL::CollCreateErr;
    clearDefinition();
    field = dataField;
    kind = dataType;
    setGenericMetaVars();
    // The format's primary variable is always the first one.
    QList<QELVariable*> ordered;
    for (QELVariable* v : datas)
        if (v)
            ordered.append(v);
    // With index 2 the variables A, B, C become C, A, B. An index outside the list leaves the
    // order as it is.
    if (primaryIndex > 0 && primaryIndex < ordered.size())
        ordered.move(primaryIndex, 0);
    // The format gets at least two data variables. Padding goes in before the caller's: one
    // variable X gives Dummy, X, and an empty list gives Dummy, Dummy1.
    if (ordered.size() < 2) {
        appendDataVar(new V("Dummy", "", V::BASIC, 2, V::FLOAT, 4, QELQualityFlagSet::QEL));
        if (ordered.isEmpty())
            appendDataVar(new V("Dummy1", "", V::BASIC, 2, V::FLOAT, 4, QELQualityFlagSet::QEL));
    }
    // The collection keeps clones, so the caller's variables stay unchanged. Their type, value
    // type and flag set are forced to the one kind the data file can hold: 4-byte floats with one
    // flag character per value.
    for (const QELVariable* v : ordered) {
        QELVariable* copy = v->createClone();
        copy->setType(V::BASIC);
        copy->setValueType(V::FLOAT);
        copy->setQFSet(QELQualityFlagSet::QEL);
        appendDataVar(copy);
    }
    nStations = 0;
    // Behind the fixed fields the record has a 16-bit value count for each data variable, so the
    // size can be computed only once the list is complete.
    headerRecordSize = fixedHeaderSize + 2 * dataVars.size();
    QEL::Status status = createCollectionDir();
    if (status == QEL::NoErr)
        status = writeCollectionFile();
    if (status != QEL::NoErr)
        return status;
    namePrimaryRangeVars();
    // Set last, so a creation that failed leaves the collection not loaded.
    stateBits |= Loaded;
    return QEL::NoErr;
}

// Opening with "wb" empties files that already exist under these names. The data file starts with
// no bytes and the header file with the magic alone, so a new collection is in this machine's byte
// order.
QEL::Status PGenCollection::createCollectionDir()
{
    FILE* data = openFile(companionPath(".dob"), "wb");
    if (!data || std::fclose(data) != 0)
        return QEL::CollCreateErr;
    FILE* header = openFile(companionPath(".hob"), "wb");
    const bool ok = header && RecordFiles::writeBytes(header, magicNative, magicSize);
    // The write result is tested last so that fclose runs for an opened file even when the write
    // failed.
    if (!header || std::fclose(header) != 0 || !ok) {
        QFile::remove(companionPath(".dob"));
        return QEL::CollCreateErr;
    }
    // A log left by an earlier collection of this name goes away, and the new one begins with the
    // CREATE record.
    QFile::remove(logFilePath());
    writeLogRecord("CREATE", QString(), QString());
    return QEL::NoErr;
}

QEL::Status PGenCollection::loadCollectionFile()
{
    // Calling this again is cheap and keeps the variables, so methods may call it whenever they
    // need the definition.
    if (stateBits & Loaded)
        return QEL::NoErr;
    setGenericMetaVars();
    const QEL::Status status = readCollFile();
    if (status != QEL::NoErr)
        return status;
    // Depends on the number of data variables, so it must come after readCollFile.
    headerRecordSize = fixedHeaderSize + 2 * dataVars.size();
    namePrimaryRangeVars();
    stateBits |= Loaded;
    return QEL::NoErr;
}

QEL::Status PGenCollection::readCollFile()
{
    clearVarList(dataVars);
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return QEL::FileOpenErr;
    // The six lines are the format mark, collection name, type, station count, variable count and
    // a blank one. The variables follow, one to a line.
    QByteArray lines[6];
    for (QByteArray& line : lines)
        line = file.readLine(200);
    if (!lines[0].startsWith("QEL"))
        return QEL::CollFormatUnsupported;
    int count = -1, vars = -1;
    // Both labels are 11 characters long, the same as in descriptionText. A missing or negative
    // number makes the description unreadable instead of counting as zero.
    if (lines[3].size() <= 11 || std::sscanf(lines[3].constData() + 11, "%d", &count) != 1 || count < 0
        || lines[4].size() <= 11 || std::sscanf(lines[4].constData() + 11, "%d", &vars) != 1 || vars < 0)
        return QEL::CollReadErr;
    for (int i = 0; i < vars; ++i) {
        // A description that announces more variables than it has lines is refused, since a wrong
        // number would give a wrong header record size.
        if (file.atEnd())
            return QEL::CollReadErr;
        QByteArray line = file.readLine(200);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // These stay in force when the line ends before the number column, so such a variable gets
        // two decimals. The width is read to get past it and is not used.
        int width = 0, decimals = 2;
        // For a label padded to 60 columns and followed by " 8.3" this reads width 8 and decimals
        // 3.
        if (line.size() > labelColumns)
            std::sscanf(line.constData() + labelColumns, "%d.%d", &width, &decimals);
        const QString label = QString::fromLocal8Bit(line.left(labelColumns)).trimmed();
        appendDataVar(new V(label, std::clamp(decimals, 0, 4), V::BASIC, V::FLOAT, 4, QELQualityFlagSet::QEL));
    }
    // Set only after the variable lines were read, so a failed load does not bring in a new
    // station count.
    nStations = count;
    return QEL::NoErr;
}

QByteArray PGenCollection::descriptionText(const QString& fileName, int stationCount) const
{
    // The labels are padded to 11 characters including the colon, because readCollFile and
    // descriptionStationCount look for the numbers from that position.
    QString text = QString("QEL4.0\nCollection: %1\n      Type: HYD\n     Nstat: %2\n Variables: %3\n\n")
                       .arg(fileName)
                       .arg(stationCount)
                       .arg(dataVars.size());
    // The negative field width pads the label on the right to 60 columns; a longer one is cut
    // there, so the numbers start at the column where readCollFile looks.
    for (const QELVariable* v : dataVars)
        text += QString("%1%2.%3\n")
                    .arg(v->fullLabel().left(labelColumns), -labelColumns)
                    .arg(8, 2)
                    .arg(std::clamp(v->decimalCount(), 0, 9));
    return text.toLocal8Bit();
}

QEL::Status PGenCollection::writeCollectionFile(const QString& basePath)
{
    QString base = basePath.isEmpty() ? pathName() : basePath;
    // The base may be given with or without the extension; it is taken off here and added again
    // below.
    if (base.endsWith(QLatin1String(".var")))
        base.chop(4);
    const QString target = base + ".var";
    if (!replaceFile(target, descriptionText(QFileInfo(target).fileName(), nStations)))
        return QEL::CollWriteErr;
    headerRecordSize = fixedHeaderSize + 2 * dataVars.size();
    return QEL::NoErr;
}

// A negative count keeps the current one and just writes it, as writeData and close do.
QEL::Status PGenCollection::writeStationCount(int count)
{
    // Without the definition the description would lose its variables.
    if (!(stateBits & Loaded))
        return QEL::CollWriteErr;
    if (count >= 0)
        nStations = count;
    const QEL::Status status = writeCollectionFile();
    // The restarted timer is what writeData measures its one-second pause from. When writing fails
    // countChanged stays set, so close tries once more.
    if (status == QEL::NoErr) {
        countChanged = false;
        countWritten.start();
    }
    return status;
}

QEL::AccessMode PGenCollection::getAccessMode() const
{
    // The directory itself must be writable, because the description is replaced through a
    // temporary file in it.
    if (!isWritableDir(rootDirPath))
        return QEL::ReadOnly;
    const QFileInfo description(filePath());
    // No description yet means there is nothing that could be protected, so a writable directory
    // is enough.
    if (!description.exists())
        return QEL::ReadWrite;
    if (!description.isWritable())
        return QEL::ReadOnly;
    // A missing binary file is created on opening.
    for (const char* suffix : {".hob", ".dob"}) {
        const QFileInfo info(companionPath(suffix));
        if (info.exists() && !info.isWritable())
            return QEL::ReadOnly;
    }
    return QEL::ReadWrite;
}

QEL::AccessMode PGenCollection::open(QEL::AccessMode mode, const QByteArray&)
{
    // A second open gives the mode granted the first time, whatever is asked for now.
    if (stateBits & Open)
        return grantedMode;
    if (!QFileInfo(rootDirPath).isDir())
        return QEL::NoAccess;
    // Drawn only while no id is set, so reopening keeps the one it has.
    if (runID == QEL::missINT32)
        runID = static_cast<int>(QRandomGenerator::global()->bounded(QEL::largeINT32));
    // The requested mode is masked with what the file system permits; openCol may still lower the
    // result to NoAccess.
    grantedMode = static_cast<QEL::AccessMode>(mode & getAccessMode());
    if (grantedMode < QEL::ReadOnly)
        return grantedMode;
    return grantedMode = openCol(grantedMode);
}

QEL::AccessMode PGenCollection::openCol(QEL::AccessMode mode)
{
    // The description comes first because the check of the header file's size below needs the
    // station count and the record size.
    if (loadCollectionFile() != QEL::NoErr || !reopenFiles(mode))
        return QEL::NoAccess;
    // The description's count sizes the inventory and every record read: the header file must hold it.
    if (nStations > 0 && !recordsFit(nStations, headerOffset, headerRecordSize, openFileSize(headerFile))) {
        closeFiles();
        return QEL::NoAccess;
    }
    lastHeaderRead = 0;
    stateBits |= Open;
    return mode;
}

// Used by openCol and again by useFilesFromColl after the files were exchanged. It ends with both
// files open or with both closed.
bool PGenCollection::reopenFiles(QEL::AccessMode mode)
{
    closeFiles();
    // Existing files are opened for update and never truncated; only missing ones are created.
    auto fileMode = [mode](const QString& path) {
        if (mode != QEL::ReadWrite)
            return "rb";
        return QFileInfo::exists(path) ? "rb+" : "wb+";
    };
    dataFile = openFile(companionPath(".dob"), fileMode(companionPath(".dob")));
    headerFile = dataFile ? openFile(companionPath(".hob"), fileMode(companionPath(".hob"))) : nullptr;
    // The size tells a fresh header file from one with content: size 0 has no magic yet.
    bool ok = dataFile && headerFile && std::fseek(headerFile, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(headerFile) : -1;
    byteSwapped = pairSwapped = false;
    if (ok && size == 0) {
        // An empty file gets the magic when it may be written. For reading it is accepted as it
        // is, in the machine's byte order.
        ok = mode != QEL::ReadWrite
            || (RecordFiles::writeBytes(headerFile, magicNative, magicSize) && std::fflush(headerFile) == 0);
    } else if (ok) {
        char magic[magicSize];
        ok = RecordFiles::seekTo(headerFile, 0) && std::fread(magic, 1, magicSize, headerFile) == magicSize;
        // The swapped magic stands for both differences: reversed bytes in the numbers and
        // exchanged halves in the pairs of shorts. With neither magic the file is refused.
        byteSwapped = pairSwapped = ok && std::memcmp(magic, magicSwapped, magicSize) == 0;
        ok = ok && (byteSwapped || std::memcmp(magic, magicNative, magicSize) == 0);
    }
    if (!ok)
        closeFiles();
    return ok;
}

void PGenCollection::closeFiles()
{
    if (dataFile)
        std::fclose(dataFile);
    if (headerFile)
        std::fclose(headerFile);
    dataFile = headerFile = nullptr;
    // The remembered position and size belong to the closed files. With -1 the next header read
    // seeks, and with 0 the next data read asks for the size again.
    lastHeaderRead = -1;
    dataFileBytes = 0;
}

void PGenCollection::close()
{
    if (stateBits < 2)
        return;
    // Writes the count that writeData held back. It must run before clearDefinition, since
    // writeStationCount refuses to write without the loaded variables.
    if (countChanged && (stateBits & Loaded))
        writeStationCount(-1);
    countChanged = false;
    closeFiles();
    clearDefinition();
    byteSwapped = pairSwapped = false;
    grantedMode = QEL::NoAccess;
    stateBits = Closed;
}

void PGenCollection::setupStationMetaDataArea(RMemArea& values, RMemArea& flags, int& countsAt, int& indicatorsAt)
{
    // The area's size depends on the number of variables, so the definition is loaded here if that
    // has not happened. When loading fails no area is allocated.
    if (!(stateBits & Loaded))
        loadCollectionFile();
    countsAt = countsOffset;
    indicatorsAt = -1;
    // The record image is the header record, its meta values from its first byte.
    if (stateBits & Loaded)
        allocStationMetaDataArea(values, flags, headerRecordSize, 0);
}

// Changes a header record between the two byte orders. It is its own inverse, so reading and
// writing both use it. The first 44 bytes are text and stay as they are.
void PGenCollection::swapGenericHeader(char* record, int dataVarCount, bool pairs)
{
    auto* bytes = reinterpret_cast<unsigned char*>(record);
    // From 44 four floats, from 60 six shorts including the spare one, from 72 the data offset and
    // value count, and then one short for each variable.
    swapBytes4(bytes + 44, 4);
    swapBytes2(bytes + 60, 6);
    swapBytes4(bytes + 72, 2);
    swapBytes2(bytes + countsOffset, static_cast<unsigned long>(std::max(dataVarCount, 0)));
    if (!pairs)
        return;
    // Day/minute, month/hour and year/spare were written as pairs of one 32-bit word.
    for (int at : {60, 64, 68}) {
        char pair[2];
        std::memcpy(pair, record + at, 2);
        std::memcpy(record + at, record + at + 2, 2);
        std::memcpy(record + at + 2, pair, 2);
    }
}

QEL::Status PGenCollection::readMetaDataGeneric(int id, char* record, bool seek)
{
    if (!headerFile || !record || headerRecordSize <= 0 || id < 0)
        return QEL::CollReadErr;
    QMutexLocker locker(&metaFileMutex);
    // lastHeaderRead is the id of the record at the current file position, or -1 when that is not
    // known. Reading stations in the order of their ids therefore needs no seek.
    const bool needSeek = seek || id != lastHeaderRead;
    // Cleared before the read, so a failure part way leaves the position marked unknown and the
    // next read seeks.
    lastHeaderRead = -1;
    const size_t n = static_cast<size_t>(headerRecordSize);
    // Records have equal size and no gaps, so the place follows from the id: record 3 starts three
    // record sizes behind headerOffset.
    if ((needSeek && !RecordFiles::seekTo(headerFile, headerOffset + static_cast<int64_t>(id) * headerRecordSize))
        || std::fread(record, 1, n, headerFile) != n)
        return QEL::CollReadErr;
    if (byteSwapped || pairSwapped)
        swapGenericHeader(record, dataVars.size(), pairSwapped);
    lastHeaderRead = id + 1;
    return QEL::NoErr;
}

// Reads the header record straight into the station's meta data area and notes where its data is.
// The data itself is not read; readData relies on the offset and counts set here.
QEL::Status PGenCollection::readMetaData(int id, PStation* station)
{
    if (!station)
        return QEL::CollReadErr;
    RMemArea* values = nullptr;
    RMemArea* flags = nullptr;
    stationMetaDataMemAreas(station, &values, &flags);
    if (values->allocatedBytes() < headerRecordSize)
        return QEL::CollReadErr;
    char* record = values->blockAddress();
    const QEL::Status status = readMetaDataGeneric(id, record, false);
    if (status != QEL::NoErr)
        return status;
    int32_t offset = -1, n = -1;
    int16_t s = 0;
    // The limit on the value count keeps the byte count 4 * n within 32 bits. Without data
    // variables the record has no sample count and the station gets 0 samples.
    if (!recordFields(record, headerRecordSize, !dataVars.isEmpty(), offset, n, s) || n > INT32_MAX / 4 || s < 0)
        return QEL::CollReadErr;
    setDataRecordProperties(station, offset, static_cast<uint32_t>(n), 4 * static_cast<uint32_t>(n), s, 0, 0);
    return QEL::NoErr;
}

// Needs readMetaData first, which sets the station's offset and counts and fills the header image
// used below.
QEL::Status PGenCollection::readData(PStation* station)
{
    if (!station || !dataFile)
        return QEL::CollReadErr;
    RMemArea* raw = nullptr;
    RMemArea* qf = nullptr;
    stationMemAreas(station, &raw, &qf);
    // Both counts come from the header record: checked against the data file before memory is taken.
    const int64_t samples = station->sampleCount();
    // One flag byte belongs to one value, so the number of flag bytes is also the number of
    // values.
    const int64_t values64 = station->qfByteCount();
    // The areas take their sizes as int: 4 * n bytes for the values and n + s for the flags must
    // both fit.
    if (samples < 0 || values64 < 0 || 4 * values64 > INT_MAX || values64 + samples > INT_MAX)
        return QEL::CollReadErr;
    const int s = static_cast<int>(samples);
    const int n = static_cast<int>(values64);
    char* values = nullptr;
    char* flags = nullptr;
    {
        QMutexLocker locker(&dataFileMutex);
        // A value takes 4 bytes and its flag 1. Three stored variables with 10 samples make 30
        // values and a record of 120 + 30 = 150 bytes.
        if (!fitsWithin(station->dataOffset(), 5 * values64, dataFileBytes)) {
            // Asked again only for a record beyond the size seen: the file grows by appends.
            dataFileBytes = openFileSize(dataFile);
            if (!fitsWithin(station->dataOffset(), 5 * values64, dataFileBytes))
                return QEL::CollReadErr;
        }
        // At least one byte is asked for, so a station without samples still gets a valid address
        // and a null result means memory ran out.
        values = raw->request(std::max(4 * n, 1));
        flags = qf->request(std::max(n + s, 1));
        if (!values || !flags)
            return QEL::OutOfMemory;
        if (!RecordFiles::seekTo(dataFile, station->dataOffset())
            || std::fread(values, 1, static_cast<size_t>(4 * n), dataFile) != static_cast<size_t>(4 * n)
            || std::fread(flags, 1, static_cast<size_t>(n), dataFile) != static_cast<size_t>(n))
            return QEL::CollReadErr;
    }
    // Only the values need this; the flags are single bytes.
    if (byteSwapped)
        swapBytes4(reinterpret_cast<unsigned char*>(values), static_cast<unsigned long>(n));
    // The file holds flags as small numbers, in memory they are characters. writeQfBlock does the
    // reverse.
    for (int i = 0; i < n; ++i)
        flags[i] = static_cast<char>(flags[i] + '0');
    // The s flags behind the stored ones are not from the file. They form a ready run of '1'
    // flags, one per sample, that is placed below.
    std::memset(flags + n, '1', static_cast<size_t>(s));
    const int32_t* counts = reinterpret_cast<const int32_t*>(station->metaDataPtr() + countsOffset);
    int at = 0;
    // Stored variables follow one another without gaps, each with s values. A variable with count
    // 0 has no values in the file and gets no region, so at moves on only for stored ones.
    for (int i = 0; i < dataVars.size(); ++i) {
        if (dataCount(i, counts) == 0)
            continue;
        // The counts in the header promise more variables than the record has values for, so the
        // regions would reach beyond the data.
        if (at + s > n)
            return QEL::CollReadErr;
        raw->place(i, 4 * at, 4 * s);
        qf->place(i, at, s);
        at += s;
    }
    // With n = 30 and s = 10 this covers flag bytes 30 to 39, under the key -2 that no data
    // variable has.
    qf->place(-2, n, s);
    return QEL::NoErr;
}

int PGenCollection::dataCount(int varID, const int32_t* counts) const
{
    if (!counts || varID < 0 || varID >= dataVars.size())
        return -1;
    // The interface hands over an int32_t pointer, but this format keeps 16-bit counts: variable 3
    // is at bytes 6 and 7, not at counts[3].
    return loadUnaligned<int16_t>(reinterpret_cast<const char*>(counts) + 2 * varID);
}

void PGenCollection::dataCountsOf(const int32_t* counts, const int* ids, int n, int32_t* out) const
{
    // The qualified name makes this a direct call, without a virtual lookup for each id. An id out
    // of range gives -1 in its place.
    for (int i = 0; i < n; ++i)
        out[i] = PGenCollection::dataCount(ids[i], counts);
}

void PGenCollection::setDataCount(int varID, int count, int32_t* counts) const
{
    if (!counts || varID < 0 || varID >= dataVars.size())
        return;
    // A count beyond the 16-bit range is stored as the largest value, and a negative one as 0,
    // which would mark the variable as not stored.
    const int16_t value = static_cast<int16_t>(std::clamp(count, 0, static_cast<int>(QEL::largeINT16)));
    std::memcpy(reinterpret_cast<char*>(counts) + 2 * varID, &value, sizeof value);
}

int PGenCollection::doubleDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType type,
                                      double* doubles)
{
    if (!station || !var || !doubles || station->sampleCount() <= 0)
        return QEL::BadParameter;
    // Looks for the values in the region that readData placed under the variable's id, so the data
    // must have been read before.
    if (!doublesFromRegion(station->rawDataArea(), var->varID(), type, station->sampleCount(), doubles))
        return QEL::BadParameter;
    return QEL::NoErr;
}

void PGenCollection::validateDate(PStation* station)
{
    QELVariable* hourVar = metaVarOfType(V::METAHOUR);
    QELVariable* minuteVar = metaVarOfType(V::METAMINUTE);
    // Exactly 24:00 is corrected and nothing else; an hour 24 with other minutes stays as given.
    if (!hourVar || !minuteVar || station->metaValue(hourVar) != 24 || station->metaValue(minuteVar) != 0)
        return;
    station->setRawValue(hourVar, 0, 0, QEL::missINT8);
    // Hour 24 is midnight at the end of the day: the date moves on by one day.
    QELVariable* yearVar = metaVarOfType(V::METAYEAR);
    QELVariable* monthVar = metaVarOfType(V::METAMONTH);
    QELVariable* dayVar = metaVarOfType(V::METADAY);
    const QDate date(static_cast<int>(station->metaValue(yearVar)), static_cast<int>(station->metaValue(monthVar)),
                     static_cast<int>(station->metaValue(dayVar)));
    if (!date.isValid())
        return;
    // QDate carries over months and years: 31 December 1999 at 24:00 becomes 1 January 2000 at
    // 0:00.
    const QDate next = date.addDays(1);
    station->setRawValue(yearVar, 0, next.year(), QEL::missINT8);
    station->setRawValue(monthVar, 0, next.month(), QEL::missINT8);
    station->setRawValue(dayVar, 0, next.day(), QEL::missINT8);
}

// Fills gaps and brings values into range in the station's memory; nothing is written to the files
// here. It needs the loaded definition to find the meta variables.
void PGenCollection::checkMetaData(PStation* station)
{
    if (!station || !(stateBits & Loaded))
        return;
    for (V::VarType type : {V::METACRUISE, V::METASTATION})
        if (QELVariable* v = metaVarOfType(type); v && station->metaStringValue(v).isEmpty())
            station->setStringValue(v, 0, "unknown", QEL::missINT8, false);
    if (QELVariable* v = metaVarOfType(V::METATYPE)) {
        // A type other than B or C is replaced by the one that the sample count suggests.
        const QString type = station->metaStringValue(v);
        if (type != "B" && type != "C")
            station->setStringValue(v, 0, QELStation::stationTypeFromSampleCount(station->sampleCount()), QEL::missINT8,
                                    false);
    }
    validateDate(station);
    // Missing positions and depths keep the missing marker.
    if (QELVariable* v = metaVarOfType(V::METALONGITUDE)) {
        double lon = station->metaValue(v);
        // 360 itself is left alone. Outside the range fmod keeps the sign, so -30 needs the added
        // 360 to give 330, while 725 gives 5 directly.
        if (lon != QEL::missDOUBLE && (lon < 0 || lon > 360)) {
            lon = std::fmod(lon, 360.0);
            if (lon < 0)
                lon += 360;
            station->setRawValue(v, 0, lon, QEL::missINT8);
        }
    }
    QELVariable* maxVar = metaVarOfType(V::METAPRIMVARMAX);
    // Written as "not greater than 0" so that a missing value and NaN count as not set too.
    // Trajectories and time series keep what they have.
    if (maxVar && kind != QELCollection::Trajectories && kind != QELCollection::TimeSeries
        && !(station->metaValue(maxVar) > 0) && primaryVar())
        if (const double* values = station->data(primaryVar(), false)) {
            double lo, hi;
            // The result is the number of values that are not missing; with none of them there is
            // no maximum to store.
            if (mimaex(station->sampleCount(), values, QEL::missDOUBLE, lo, hi) > 0)
                station->setRawValue(maxVar, 0, hi, QEL::missINT8);
        }
}

// Reads just the place and size of a station's data, without a station object. It uses workArea,
// so a pointer into that area taken earlier is no longer good afterwards.
QEL::Status PGenCollection::readHeaderFields(int id, int64_t& dataOffset, int32_t& valueCount)
{
    char* record = workArea.request(std::max(headerRecordSize, 1));
    if (!record)
        return QEL::OutOfMemory;
    const QEL::Status status = readMetaDataGeneric(id, record, true);
    if (status != QEL::NoErr)
        return status;
    int32_t offset = -1;
    int16_t samples = 0;
    if (!recordFields(record, headerRecordSize, false, offset, valueCount, samples))
        return QEL::CollReadErr;
    dataOffset = offset;
    return QEL::NoErr;
}

// The first free byte behind a station's data. For offset 1000 and 30 values this is 1000 + 5 * 30
// = 1150. An id below 0 gives 0, which is the start of the file for the first station.
QEL::Status PGenCollection::recordEnd(int id, int64_t& end)
{
    end = 0;
    if (id < 0)
        return QEL::NoErr;
    int64_t offset = 0;
    int32_t n = 0;
    const QEL::Status status = readHeaderFields(id, offset, n);
    if (status == QEL::NoErr)
        end = offset + 5 * static_cast<int64_t>(n);
    return status;
}

// An id outside the collection appends the station, and one within it replaces that station. On
// return id is where the station is now, which for a record that grew is the last place, with the
// later stations moved down by one.
QEL::Status PGenCollection::writeData(int& id, PStation* station, bool checkMeta)
{
    if (!station || !headerFile || !dataFile || !station->metaDataPtr() || grantedMode != QEL::ReadWrite)
        return QEL::CollWriteErr;
    if (station->samplesBeforeCut() > 0) {
        // The count left samples out; the station gets them back and is not written.
        setDataRecordProperties(station, station->dataOffset(), station->qfByteCount(), station->valueByteCount(),
                                station->samplesBeforeCut(), 0, 0);
        return QEL::InvalidStationData;
    }
    if (checkMeta)
        checkMetaData(station);
    const QELVariable* primary = primaryVar();
    QELVariable* maxVar = metaVarOfType(V::METAPRIMVARMAX);
    QELVariable* minVar = metaVarOfType(V::METAPRIMVARMIN);
    if (primary && (maxVar || minVar)) {
        // Both start as missing, so a station without a usable primary value gets the missing
        // marker and not an old extreme.
        double lo = QEL::missDOUBLE, hi = QEL::missDOUBLE;
        if (const double* values = station->data(primary, false))
            mimaex(station->sampleCount(), values, QEL::missDOUBLE, lo, hi);
        if (maxVar)
            station->setRawValue(maxVar, 0, hi, QEL::missINT8);
        if (minVar)
            station->setRawValue(minVar, 0, lo, QEL::missINT8);
    }

    // The first variable's count is the sample count, so its values are always stored.
    const int s = station->sampleCount();
    int32_t* counts = reinterpret_cast<int32_t*>(station->metaDataPtr() + countsOffset);
    int stored = 0;
    for (int i = 0; i < dataVars.size(); ++i)
        if (i == 0 || dataCount(i, counts) != 0)
            ++stored;
    // Each stored variable takes s places, even if some of its values are missing: 10 samples and
    // 3 stored variables make 30.
    const int32_t n = s * stored;
    // Must come before the writes, because writeMetaData takes the value count from the station's
    // flag byte count.
    setDataRecordProperties(station, station->dataOffset(), static_cast<uint32_t>(n), 4 * static_cast<uint32_t>(n), s,
                            0, 0);

    int64_t offset = 0;
    QEL::Status status = QEL::NoErr;
    if (id < 0 || id >= nStations) {
        // As offsets rise with the id, the end of the last station's record is the end of the data
        // in use.
        if ((status = recordEnd(nStations - 1, offset)) != QEL::NoErr)
            return status;
        id = nStations;
        if ((status = writeDataAndMetaData(id, station, offset)) != QEL::NoErr)
            return status;
        // Counted only after data and header are written, so a failed append does not become a
        // station.
        ++nStations;
        countChanged = true;
        // Rewriting the description for every station would slow imports many times over; a crash
        // loses the count of at most a second's stations, whose records stay in the files.
        if (countWritten.isValid() && countWritten.elapsed() < 1000)
            return QEL::NoErr;
        return writeStationCount(-1);
    }
    int64_t oldOffset = 0;
    int32_t oldCount = 0;
    if ((status = readHeaderFields(id, oldOffset, oldCount)) != QEL::NoErr)
        return status;
    // The record no longer fits in its old place. Its old data stays in the file, and the new one
    // is written behind the last.
    if (n > oldCount) {
        if ((status = recordEnd(nStations - 1, offset)) != QEL::NoErr)
            return status;
        // The grown record goes to the end of the data file; its header then becomes the last one.
        if ((status = writeDataAndMetaData(-1, station, offset)) != QEL::NoErr)
            return status;
        // With 5 stations and id 2, the headers of 3 and 4 move to 2 and 3, and the new header
        // goes to 4. Moving it to the end keeps the offsets rising, on which recordEnd of the last
        // station depends.
        const int64_t length = static_cast<int64_t>(nStations - 1 - id) * headerRecordSize;
        if (length > 0) {
            char* buffer = workArea.request(std::max(100 * headerRecordSize, 1));
            // Moving the block changes the position in the header file, so the remembered one no
            // longer holds.
            lastHeaderRead = -1;
            if (!buffer
                || !fMoveBlock(headerFile, headerOffset + static_cast<int64_t>(id + 1) * headerRecordSize, length,
                               headerRecordSize, buffer, workArea.allocatedBytes()))
                return QEL::CollWriteErr;
        }
        id = nStations - 1;
        return writeMetaData(id, station, offset);
    }
    // A record that is not larger starts where its predecessor ends. That is at or before its old
    // start, so it cannot reach the next station's data.
    if ((status = recordEnd(id - 1, offset)) != QEL::NoErr)
        return status;
    return writeDataAndMetaData(id, station, offset);
}

// Files keep the byte order they were opened with. The swap is done on a copy in workArea, so the
// station's own values stay usable.
bool PGenCollection::writeFloats(const char* values, int count)
{
    const size_t bytes = 4 * static_cast<size_t>(count);
    if (!byteSwapped)
        return RecordFiles::writeBytes(dataFile, values, bytes);
    char* copy = workArea.request(std::max(static_cast<int>(bytes), 1));
    if (!copy)
        return false;
    std::memcpy(copy, values, bytes);
    swapBytes4(reinterpret_cast<unsigned char*>(copy), static_cast<unsigned long>(count));
    return RecordFiles::writeBytes(dataFile, copy, bytes);
}

QEL::Status PGenCollection::writeQfBlock(int varID, PStation* station)
{
    const int s = station->sampleCount();
    char* stored = workArea.request(std::max(s, 1));
    if (!stored)
        return QEL::OutOfMemory;
    // The file keeps each flag character minus '0'.
    const char* flags = station->qfDataArea().regionAddress(varID);
    const char missing = dataVars[varID]->missQfVal();
    // A variable without a flag region gets its missing flag for each sample. The character '0' is
    // taken off here and added again in readData.
    for (int i = 0; i < s; ++i)
        stored[i] = static_cast<char>((flags ? flags[i] : missing) - '0');
    return RecordFiles::writeBytes(dataFile, stored, static_cast<size_t>(s)) ? QEL::NoErr : QEL::CollWriteErr;
}

// Writes the values of all stored variables and then their flags, the layout that readData
// expects.
QEL::Status PGenCollection::writeDataAndMetaData(int id, PStation* station, int64_t offset)
{
    const int s = station->sampleCount();
    const int32_t* counts = reinterpret_cast<const int32_t*>(station->metaDataPtr() + countsOffset);
    {
        QMutexLocker locker(&dataFileMutex);
        if (!RecordFiles::seekTo(dataFile, offset))
            return QEL::CollWriteErr;
        for (int i = 0; i < dataVars.size(); ++i) {
            // The same test as in writeData and in the flag loop below. If they differed, the
            // record would not have the length its header gives.
            if (i > 0 && dataCount(i, counts) == 0)
                continue;
            const char* values = station->rawDataArea().regionAddress(i);
            // A missing or too short region is written as missing values, so the variable still
            // takes its full s places.
            if (values && station->rawDataArea().regionLength(i) >= 4 * s) {
                if (!writeFloats(values, s))
                    return QEL::CollWriteErr;
                continue;
            }
            for (int k = 0; k < s; ++k)
                if (!writeFloats(reinterpret_cast<const char*>(&QEL::missFLOAT), 1))
                    return QEL::CollWriteErr;
        }
        for (int i = 0; i < dataVars.size(); ++i)
            if ((i == 0 || dataCount(i, counts) != 0) && writeQfBlock(i, station) != QEL::NoErr)
                return QEL::CollWriteErr;
        // The data leaves the program's buffer before the header is written, so a header does not
        // point to data that was still waiting there.
        if (std::fflush(dataFile) != 0)
            return QEL::CollWriteErr;
    }
    // A negative id leaves the headers alone; the caller writes the header once the record is safe.
    return id < 0 ? QEL::NoErr : writeMetaData(id, station, offset);
}

// Rewrites a station's header alone; its data stays where it is.
QEL::Status PGenCollection::writeMetaData(int id, PStation* station)
{
    return station ? writeMetaData(id, station, station->dataOffset()) : QEL::CollWriteErr;
}

QEL::Status PGenCollection::writeMetaData(int id, PStation* station, int64_t offset)
{
    char* record = stationMetaDataPtr(station);
    RMemArea* values = nullptr;
    stationMetaDataMemAreas(station, &values, nullptr);
    // The record holds the offset in 32 bits, so a data place beyond that range is refused before
    // anything is changed.
    if (!record || !headerFile || id < 0 || values->allocatedBytes() < headerRecordSize || offset < 0
        || offset > QEL::largeINT32)
        return QEL::CollWriteErr;
    const int16_t s = static_cast<int16_t>(station->sampleCount());
    const int32_t n = static_cast<int32_t>(station->qfByteCount());
    const int32_t at = static_cast<int32_t>(offset);
    // The first variable's count doubles as the sample count, which readMetaData takes from this
    // place.
    if (!dataVars.isEmpty())
        std::memcpy(record + countsOffset, &s, sizeof s);
    std::memcpy(record + valueCountField, &n, sizeof n);
    std::memcpy(record + dataOffsetField, &at, sizeof at);
    // The texts are zero-terminated in their fields.
    record[20] = record[41] = record[43] = '\0';
    setDataRecordProperties(station, offset, station->qfByteCount(), station->valueByteCount(), station->sampleCount(),
                            0, 0);
    const char* bytes = record;
    if (byteSwapped || pairSwapped) {
        // The station keeps its record in the machine's byte order, so the swap is done on a copy.
        char* copy = workArea.request(headerRecordSize);
        if (!copy)
            return QEL::OutOfMemory;
        std::memcpy(copy, record, static_cast<size_t>(headerRecordSize));
        swapGenericHeader(copy, dataVars.size(), pairSwapped);
        bytes = copy;
    }
    QMutexLocker locker(&metaFileMutex);
    // Unknown until the write has succeeded; then the position is at the next record.
    lastHeaderRead = -1;
    if (!RecordFiles::seekTo(headerFile, headerOffset + static_cast<int64_t>(id) * headerRecordSize)
        || !RecordFiles::writeBytes(headerFile, bytes, static_cast<size_t>(headerRecordSize))
        || std::fflush(headerFile) != 0)
        return QEL::CollWriteErr;
    lastHeaderRead = id + 1;
    return QEL::NoErr;
}

// Closes the gaps in the header file; the data records stay where they are. Gives the number of
// stations removed, which is k or 0.
int PGenCollection::deleteStations(const int* ids, int k)
{
    if (!ids || k < 1 || !headerFile || headerRecordSize <= 0)
        return 0;
    // The ids must be in range and strictly rising, as the moves below depend on it. One bad id
    // refuses the whole call before anything is moved.
    for (int i = 0; i < k; ++i)
        if (ids[i] < 0 || ids[i] >= nStations || (i > 0 && ids[i] <= ids[i - 1]))
            return 0;
    char* buffer = workArea.request(headerRecordSize);
    if (!buffer)
        return 0;
    lastHeaderRead = -1;
    for (int i = 0; i < k; ++i) {
        // The kept records between two deleted ones move down by the number deleted so far. With 6
        // stations and ids 1 and 4, records 2 and 3 move by one to 1 and 2, and record 5 moves by
        // two to 3, leaving 4 stations.
        const int firstKept = ids[i] + 1;
        const int end = i + 1 < k ? ids[i + 1] : nStations;
        const int64_t length = static_cast<int64_t>(end - firstKept) * headerRecordSize;
        // The length is 0 when deleted stations are neighbours or the last one goes; then there is
        // nothing to move.
        if (length > 0
            && !fMoveBlock(headerFile, headerOffset + static_cast<int64_t>(firstKept) * headerRecordSize, length,
                           static_cast<int64_t>(i + 1) * headerRecordSize, buffer, headerRecordSize))
            return 0;
    }
    return writeStationCount(nStations - k) == QEL::NoErr ? k : 0;
}

QDateTime PGenCollection::lastModified() const
{
    // The later of the two binary files; a change of the description alone does not count.
    return std::max(QFileInfo(companionPath(".hob")).lastModified(), QFileInfo(companionPath(".dob")).lastModified());
}

int64_t PGenCollection::sizeOfDataFile() const
{
    return QFileInfo(companionPath(".dob")).size();
}

QString PGenCollection::lastViewFile() const
{
    const QString settings = settingsFilePath();
    // The settings file comes first, and the .cfl file is asked only when that gives no view.
    // Backslashes in either are turned into slashes, so paths written on Windows work elsewhere.
    if (QFileInfo::exists(settings)) {
        const RConfig config(settings, nullptr, "Recent");
        const QString entry = config.getEntry("View").replace('\\', '/');
        if (!entry.isEmpty())
            return absolutePathFromRelative(entry, viewsDir());
    }
    QFile cfl(companionPath(".cfl"));
    if (!cfl.open(QIODevice::ReadOnly))
        return QString();
    QString line = QString::fromLocal8Bit(cfl.readLine(255));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    line.replace('\\', '/');
    // The .cfl file names the view without its extension, which is added here.
    return line.isEmpty() ? QString() : absolutePathFromRelative(line, viewsDir()) + ".cfg";
}

// Lists the files from the path alone, so it also serves for collections that are not open, as in
// removeCollection. A path without ".var" gives an empty set.
PCollectionFileSet PGenCollection::declaredFileSet(const QString& path)
{
    using F = PCollectionFileSet;
    const QString base = basePathOf(path);
    if (base.isEmpty())
        return {};
    QString dir, name;
    decomposePath(base, dir, name);
    F set(dir, base + ".var", QString());
    for (const char* suffix : {".hob", ".dob"}) {
        F::File records {base + suffix};
        // Without the header and data files the set is not a collection; the companions below are
        // optional.
        records.required = true;
        records.takeOver = F::MovesIn;
        set.addFile(records);
    }
    for (const char* suffix : {".idv", ".log", ".info", ".settings", ".cfl"}) {
        F::File companion {base + suffix};
        companion.keptOnRemoval = QLatin1String(suffix) == QLatin1String(".log")
            || QLatin1String(suffix) == QLatin1String(".info");
        set.addFile(companion);
    }
    // A stale inventory left under a name would pass for the collection that has it next.
    for (const char* suffix : {".inv", ".cid", ".inventory"}) {
        F::File inventory {base + suffix};
        inventory.copy = F::NotCopied;
        inventory.packaged = false;
        set.addFile(inventory);
    }
    return set;
}

bool PGenCollection::copy(const QString& newPath, QStringList& viewFiles, RProgress* progress)
{
    const QString newBase = basePathOf(newPath);
    if (newBase.isEmpty())
        return false;
    // The copy's description is made from the variables in memory, so they must be loaded.
    if (!(stateBits & Loaded) && loadCollectionFile() != QEL::NoErr)
        return false;
    // The files are copied by path, so what is still in the stream buffers has to be in them
    // first.
    for (FILE* file : {headerFile, dataFile})
        if (file)
            std::fflush(file);
    PCollectionFileSet own = fileSet();
    PCollectionFileSet target = fileSetAt(newPath);
    // The last view file goes along into another directory, never over a file there.
    QString newDir, newName;
    decomposePath(newBase, newDir, newName);
    const QString view = lastViewFile();
    QString viewCopy;
    // Within the same directory both collections can use the one view file, so it is not copied.
    if (newDir != rootDirPath && !view.isEmpty() && QFileInfo::exists(view)) {
        viewCopy = newDir + QFileInfo(view).fileName();
        if (QFileInfo::exists(viewCopy)) {
            viewCopy.clear();
        } else {
            // The entry goes into both sets, with the source path in one and the new path in the
            // other.
            PCollectionFileSet::File file {view};
            file.copy = PCollectionFileSet::KeptInTarget;
            own.addFile(file);
            file.path = viewCopy;
            target.addFile(file);
        }
    }
    // The description is written anew and not copied, since it contains the file name.
    const QByteArray description = descriptionText(QFileInfo(newBase + ".var").fileName(), nStations);
    if (!own.copyTo(target, progress, PCollectionFileSet::bytesWriter(description)))
        return false;
    if (!viewCopy.isEmpty())
        viewFiles.append(viewCopy);
    return true;
}

bool PGenCollection::rename(const QString& newPath, QString& viewFile, QStringList& viewFiles)
{
    const QString newBase = basePathOf(newPath);
    if (newBase.isEmpty())
        return false;
    QString newDir, newName;
    decomposePath(newBase, newDir, newName);
    // The files stay in the collection directory; moving them elsewhere is a copy.
    if (newDir != rootDirPath || newName == collName || newName.isEmpty())
        return false;
    if (!fileSet().renameTo(fileSetAt(newPath)))
        return false;
    // Changed only after the files have their new names, so a failed rename leaves the object with
    // paths that exist.
    collName = newName;
    if (!viewFile.isEmpty()) {
        const QString target = newDir + QFileInfo(viewFile).fileName();
        // The view file follows if it is already there or the name is free. If it cannot be moved,
        // the caller's path stays and the rename of the collection still counts as done.
        if (sameFile(viewFile, target) || (!QFileInfo::exists(target) && QFile::rename(viewFile, target))) {
            viewFile = target;
            viewFiles.append(target);
        }
    }
    return true;
}

QEL::Status PGenCollection::package(const QString& zipPath, RProgress* progress)
{
    // Packaging reads the files by path, so buffered writes must reach them first.
    for (FILE* file : {headerFile, dataFile})
        if (file)
            std::fflush(file);
    return fileSet().package(zipPath, progress, {lastViewFile()});
}

// Replaces this collection's stations with those of another one and removes the other's files on
// success. The name and the variables stay this collection's own.
bool PGenCollection::useFilesFromColl(const QString& otherBase, const CBFunctor1wRet<QString, bool>& retry, bool)
{
    const PCollectionFileSet own = fileSet();
    const PCollectionFileSet source = fileSetAt(otherBase + ".var");
    if (otherBase.isEmpty() || !own.canTakeOver(source, false))
        return false;
    // The own description takes the other one's station count, which needs the variables.
    const int count = descriptionStationCount(source.descriptionPath());
    // The last test that can refuse; up to here nothing has been closed or changed.
    if (count < 0 || loadCollectionFile() != QEL::NoErr)
        return false;
    const bool wasOpen = stateBits & Open;
    const QEL::AccessMode mode = grantedMode;
    // The open streams belong to the files about to be replaced and must not be used for the new
    // ones.
    closeFiles();
    const QByteArray description = descriptionText(QFileInfo(filePath()).fileName(), count);
    const bool ok = own.takeOver(source, false, PCollectionFileSet::bytesWriter(description),
                                 [this, &retry]() { return retry && retry(collName); });
    if (ok) {
        nStations = count;
        countChanged = false;
        countWritten.start();
        source.remove(true);
    }
    // The files are opened again after a failure too, since they were closed above. If that does
    // not work, the collection is no longer marked open and grants no access.
    if (wasOpen && !reopenFiles(mode)) {
        grantedMode = QEL::NoAccess;
        stateBits &= ~Open;
    }
    return ok;
}

QEL::Status PGenCollection::removeCollection(const QString& path, bool all)
{
    // Another kind of path is refused here, with an error of its own, before a file set is made
    // from it.
    if (!path.endsWith(QLatin1String(".var")))
        return QEL::UnknownFileTypeErr;
    return declaredFileSet(path).remove(all);
}
