#pragma once

#include "collection/PCollection.h"
#include "collection/AccessLock.h"
#include "collection/QELCollection.h"
#include "util/CBFunctor.h"
#include "util/PositionedFile.h"
#include "util/RMemArea.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdio>
#include <vector>

class AccessLockThread;
class RProgress;

// Storage of a collection in the binary format QELCF5: the ".qel" description file
// beside a data directory holding "metadata" (a header and one fixed-size record per
// station) and "data" (one variable-size block per station). Both binary files are
// in the machine's byte order.
class PCF5Collection : public PCollection
{
public:
    static constexpr int dfltMetaHeaderSize = 10;
    static constexpr int recordHeaderSize = 20;
    static constexpr int magicSize = 6;
    // The widest record header of the formats built on this one.
    static constexpr int maxRecordHeaderSize = 32;

    explicit PCF5Collection(const QString& path);
    ~PCF5Collection() override;

    // Paths: the collection file is rootDir + name + ".qel", whatever extension path has.
    void setNamesAndPaths(const QString& path);
    QString gObjectsDir() const { return baseDirPath + "gobjects/"; }
    QString miscDir() const { return baseDirPath + "misc/"; }
    QString patchesDir() const { return baseDirPath + "patches/"; }
    QString viewsDir() const override { return baseDirPath + "views/"; }

    CollectionFormat collectionFormat() const override { return QELCF5; }
    bool redefinesInPlace() const override { return true; }

    // Creates the data directory and the description of a new collection (state must be Closed).
    // Fewer than two data variables are completed with "Dummy" variables in front.
    QEL::Status create(const QList<QELVariable*>& metas, const QList<QELVariable*>& datas, int primaryIndex,
                       QELCollection::DataField dataField, QELCollection::DataType dataType,
                       QELQualityFlagSet::QFSetID sampleScheme, QELQualityFlagSet::QFSetID stationScheme) override;
    // The access granted: the wanted mode reduced by the file system and the other runs.
    QEL::AccessMode open(QEL::AccessMode mode);
    // A refused password grants nothing and leaves every file untouched; QELCF5 collections have none.
    QEL::AccessMode open(QEL::AccessMode mode, const QByteArray& passwordDigest) override;
    void close() override;

    // The description file.
    QEL::Status readCollectionFile(const char* codecName);
    // Written at pathName (own path when empty) + ".qel" through a temporary file.
    QEL::Status writeCollectionFile(const QString& path = QString()) override;
    // Reads the description once until the collection is closed.
    QEL::Status loadCollectionFile() override;
    // ";" would split the description's fields and a tab the file's columns.
    static void validateLabel(QString& label);

    // The mode that the files and the other runs' access entries allow.
    QEL::AccessMode getAccessMode();
    QEL::AccessMode currentAccessMode() const override;
    int userCount() const override;
    bool setAccessLock(bool on) override;

    void setupStationMetaDataArea(RMemArea& values, RMemArea& flags, int& countsOffset, int& indicatorsOffset) override;
    QEL::Status readMetaData(int id, PStation* station) override;
    int bulkRecordSize() const override;
    QEL::Status readBulkRecords(int first, int count, char* dest) override;
    bool bulkRecordHeader(const char* record, StationRecordHeader& header) const override;
    bool bulkRecordHeaderIsNative(bool& withErrorsAndRefs) const override;
    QEL::Status readData(PStation* station) override;
    bool readsWholeStations() const override { return true; }
    QEL::Status readStation(int id, PStation* station, bool& recordRead) override;
    // A grown station moves to the last id. A new one is appended; the header counts it at the next
    // count written (close, finished import, deletion, file operations), and until then the marker
    // file tells an opening to count the records appended after the header's count.
    QEL::Status writeData(int& id, PStation* station, bool checkMeta) override;
    int lastWriteError() const override;
    QEL::Status writeMetaData(int id, PStation* station) override;
    // Rewrites the header count; a negative count keeps the current one. Removes the marker of
    // uncounted stations once the header counts them.
    QEL::Status writeStationCount(int count) override;
    // Exists while a run appends stations that the header does not count yet; not hidden, so that a copy of
    // the folder made meanwhile takes it along.
    QString uncountedMarkerPath() const { return baseDirPath + uncountedMarkerName; }
    static constexpr const char* uncountedMarkerName = "uncounted";
    // Ids ascending and distinct; the number of stations deleted, 0 when the ids are unusable.
    int deleteStations(const int* ids, int k) override;
    // Fixes meta values before a write; false when the position is missing.
    bool checkMetaData(PStation* station);

    int64_t sizeOfDataFile() const override;
    QDateTime lastModified() const override;
    int metaRecordByteSize() const { return metaRecordSize; }
    virtual int setMetaRecordByteSize();
    // Size of the block that a record image names, and the first byte after it; 0 without a record.
    virtual uint32_t dataTotalByteSizeFromMetaData(const char* record) const;
    virtual int64_t nextByteOffsetFromMetaData(const char* record) const;
    static QString stationTypeFromSampleCount(int count);

    // Collection file operations; collection paths name the description file ("/d/name.qel").
    // The description file beside the data directory with "metadata" and "data", "settings",
    // "logfile", "info", "inventory" and the folders of views, graphics objects, patches and
    // miscellaneous files; packages leave out the bookkeeping of runs and machines.
    static PCollectionFileSet declaredFileSet(const QString& path);
    PCollectionFileSet fileSetAt(const QString& path) const override { return declaredFileSet(path); }
    bool keepsAccessFile() const override { return true; }
    // Copies the description file and the data directory to targetPath (same extension); an
    // existing target keeps its "settings", "logfile", "info" and "inventory". viewFiles receives
    // the target's ".xview" files. False onto itself or on failure, which leaves no new partial
    // target and an existing one as it was.
    bool copy(const QString& targetPath, QStringList& viewFiles, RProgress* progress) override;
    // Moves the description file and the data directory; this storage keeps its paths, the caller
    // reopens under newPath. False, changing nothing, when the target collection exists or a move fails.
    bool rename(const QString& newPath, QString& viewFile, QStringList& viewFiles) override;
    // Zips the description file and the data directory without the files named ".access",
    // ".DS_Store" and "inventory"; CollCopyErr when the archive cannot be written or a file is missing in it.
    QEL::Status package(const QString& zipPath, RProgress* progress) override;
    // With removeAll the data directory goes; otherwise its "settings", "logfile", "info", hidden
    // files and sub-directories stay.
    static QEL::Status removeCollection(const QString& collectionPath, bool removeAll);
    // Takes the records and blocks of the collection at sourcePathName (no extension), with the
    // description when asked; the own files stay as backups until all moved and come back on
    // failure, and the source is removed only after success.
    bool useFilesFromColl(const QString& sourcePathName, const CBFunctor1wRet<QString, bool>& retry,
                          bool withDescription = false) override;

protected:
    // Runs before the files of the collection in sourceBaseDir are taken over; false stops it.
    virtual bool prepareFilesFromColl(const QString& sourceBaseDir);
    // Opens "metadata" and "data" again, in the granted mode, after they were closed for copying.
    bool reopenFiles();

protected:
    QEL::Status createCollectionDir();
    QEL::Status createDataFile(const QString& path);
    virtual QEL::Status createMetaDataFile(const QString& path);
    virtual QEL::AccessMode openCol(QEL::AccessMode mode, const QByteArray& passwordDigest);
    QEL::Status readMetaDataCore(int id, char* values, char* flags);
    virtual QEL::Status writeDataAndMetaData(int id, PStation* station, int64_t offset);
    virtual QEL::Status writeMetaData(int id, PStation* station, int64_t offset);
    // The parts of a station's block in file order, each as long as the samples ask; false when a
    // region is shorter (foreign bytes would go into the block) or memory cannot be had.
    virtual QEL::Status blockPieces(PStation* station, std::vector<PositionedFile::Piece>& pieces);
    // The bytes of the station's block as this format writes it: without error values and info texts.
    virtual uint32_t storedBlockBytes(const PStation* station) const;
    void installAccessLock();
    void closeFiles();
    bool keepsAppendedVars() const override { return true; }
    // Reads the header of the metadata file just opened; false refuses the opening.
    virtual bool readOpenedMetaHeader(const QByteArray& passwordDigest);
    QEL::Status readRecordHeader(int id, char* header);
    // The first free byte of "data" after the counted stations, where the next block is appended.
    QEL::Status appendOffset(int64_t& offset);
    // Offset of the indicator bytes in a record; negative for a format without them.
    virtual int indicatorsOffset() const;
    // Whether the open metadata file holds count records after its header.
    bool holdsRecords(int64_t count) const;
    // Whether n bytes from offset lie within the data file; the caller holds dataFileMutex.
    bool blockInDataFile(int64_t offset, int64_t n);
    // Whether appended stations may wait for the header count (with the marker file).
    virtual bool defersStationCount() const { return false; }
    // Writes nStations into the header of "metadata" (QELCF6: with the accession fields).
    virtual QEL::Status writeCountHeader();
    // Counts a station just appended, in the header at once where no marker can be made.
    QEL::Status countAppendedStation();
    // Writes the count when appended stations wait for it.
    QEL::Status flushStationCount();
    // After the header was read: with the marker present, the whole records appended one after the
    // other beyond the count, their blocks within "data", are counted too (read-write: in the header).
    void recoverUncountedStations();

private:
    QEL::AccessMode fileSystemAccessMode() const;
    bool sharedWithOtherRuns() const;
    void setPrimaryRange(PStation* station);
    void validateDate(PStation* station);

protected:
    int metaHeaderSize = dfltMetaHeaderSize;
    int recordHeaderBytes = recordHeaderSize;
    // Null: the local 8-bit encoding.
    const char* descriptionCodec = nullptr;
    // The write check asks for the other runs at every station; the access file is read
    // again only when it has changed.
    mutable AccessLock::FileStamp accessFileStamp;
    mutable bool accessFileStampKnown = false;
    mutable std::chrono::steady_clock::time_point accessFileLook;
    mutable uint64_t accessFileRewrites = 0;
    static constexpr std::chrono::milliseconds accessLookInterval {100};
    mutable int accessFileUsers = 1;
    uint32_t metaValueBytes = 0;
    int metaRecordSize = 0;
    // Read under metaFileMutex and dataFileMutex, which the writes take too.
    PositionedFile metaFile;
    PositionedFile dataFile;
    // Size of "data" when a block was last checked against it; under dataFileMutex.
    int64_t dataFileBytes = 0;
    // The end of the counted stations' blocks while the count is endOffsetStations (-1: to be read
    // from the last record); an append then needs no read.
    int64_t endOffset = magicSize;
    int endOffsetStations = -1;
    // Stations appended since the header count was written, with the marker file present.
    bool countDeferred = false;
    // The data variables' value sizes, taken with the record size; and the region lengths of the block
    // being read (values, flags, errors, references: a row of the variables each), kept for the next station.
    std::vector<int> dataValueSizes;
    std::vector<int> blockRegionLengths;
    void noteDataValueSizes();
    // The layout of the last block read, so that the next station of the same layout (most are) gets its
    // regions put back as they were: the record's value counts and indicator bytes as they lay, the byte
    // counts, the regions of the four kinds and the offset of the sample flags. Under dataFileMutex.
    // layoutKey is a byte per variable (stored, error values, references) for laying out a block.
    std::vector<char> lastLayoutRecordBytes;
    std::vector<char> layoutKey;
    // indicatorsOffset() as the definition stands, taken with the value sizes.
    int layoutIndicatorsAt = -1;
    int64_t lastLayoutBytes[5] = {-1, -1, -1, -1, -1};
    std::vector<int64_t> lastLayoutRegions;
    int64_t lastLayoutEnds[4] = {};
    int64_t lastLayoutFlagOffset = -1;
    bool lastLayoutKnown = false;
    // Names the saved regions' contents, new whenever they are saved (unique among all collections), so that a
    // station whose areas hold them already is not given them again.
    uint64_t lastLayoutStamp = 0;
    // Pieces of the block being written, kept for the next station.
    std::vector<PositionedFile::Piece> blockParts;
    std::vector<PositionedFile::Piece> blockFlagParts;
    // Room for laying out the runs of a block, at least as large as the last station asked for.
    std::vector<PositionedFile::Piece> blockRuns;
    // What the runs in blockRuns were last laid out from for a station counted just before its write: the areas'
    // blocks, the records of their regions 0 .. n - 1 (every variable counted among them), the sample flags'
    // record, the sample count and the variables counted with their sizes. The runs are addresses and sizes only,
    // made of these alone, so a station whose areas and counted variables are the same gets them again.
    struct LastRuns
    {
        bool known = false;
        bool pending = false;
        const char* rawBlock = nullptr;
        const char* qfBlock = nullptr;
        int sampleFlags = -1;
        ptrdiff_t sampleFlagsOffset = -1;
        size_t samples = 0;
        size_t runs = 0;
        std::vector<int64_t> rawSlots;
        std::vector<int64_t> qfSlots;
        std::vector<int64_t> counted;
    };
    LastRuns lastRuns;
    char formatMagic[magicSize + 1] = "QELCF5";
    AccessLock* accessLock = nullptr;
    AccessLockThread* accessLockThread = nullptr;
};
