#pragma once

#include "collection/PCollection.h"
#include "collection/QELCollection.h"
#include "util/CBFunctor.h"
#include "util/RMemArea.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>

class RProgress;

// Storage of the older generic format: a text description B + ".var" beside B + ".hob"
// (one fixed-size header record per station after a 6-byte magic) and B + ".dob" (the
// stations' float values and flags), with B = directory + name. The magic "QEL4.0" means
// the binary files are in the machine's byte order, "QELsol" in the other one.
class PGenCollection : public PCollection
{
public:
    static constexpr int headerOffset = 6;
    // Fixed part of a header record; the int16 value counts of the data variables follow.
    static constexpr int fixedHeaderSize = 80;
    static constexpr int countsOffset = 80;
    static constexpr int dataOffsetField = 72;
    static constexpr int valueCountField = 76;

    explicit PGenCollection(const QString& path);
    ~PGenCollection() override;

    // The collection directory and base name come from the path; the directory is also the data directory.
    void setNamesAndPaths(const QString& path);
    // B + suffix, the path of one of the collection's files.
    QString companionPath(const QString& suffix) const { return pathName() + suffix; }
    // The companions named after the collection instead of the data directory's common names.
    QString logFilePath() const override { return companionPath(".log"); }
    QString infoFilePath() const override { return companionPath(".info"); }
    QString inventoryFilePath() const override { return companionPath(".inventory"); }
    QString settingsFilePath() const override { return companionPath(".settings"); }
    QString gObjectsDir() const { return rootDirPath; }
    QString miscDir() const { return rootDirPath; }
    QString patchesDir() const { return rootDirPath; }
    QString viewsDir() const override { return rootDirPath; }

    // Definition: twelve fixed meta variables and float data variables, the first of them primary,
    // and the flag scheme QEL for samples and stations. The description file holds neither data
    // field nor data type.
    CollectionFormat collectionFormat() const override { return QELGENERIC; }
    // The station header keeps sample and value totals in five-digit fields.
    static constexpr int maxSamples = 19999;
    static constexpr int maxValues = 99999;
    int maxSampleCount() const override { return maxSamples; }
    int maxValueCount() const override { return maxValues; }
    bool keepsSampleFlags() const override { return false; }

    // A new collection always has the generic meta variables, whatever metas holds; its data
    // variables become floats with the generic flag scheme.
    QEL::Status create(const QList<QELVariable*>& metas, const QList<QELVariable*>& datas, int primaryIndex,
                       QELCollection::DataField dataField, QELCollection::DataType dataType,
                       QELQualityFlagSet::QFSetID sampleScheme, QELQualityFlagSet::QFSetID stationScheme) override;
    // Generic collections have no password; the digest is not looked at.
    QEL::AccessMode open(QEL::AccessMode mode, const QByteArray& passwordDigest) override;
    void close() override;
    QEL::AccessMode currentAccessMode() const override { return grantedMode; }

    QEL::Status loadCollectionFile() override;
    // FileOpenErr when the description cannot be read, CollFormatUnsupported when it is no generic one.
    QEL::Status readCollFile();
    // Written at base path (own one when empty; a trailing ".var" is allowed) + ".var".
    QEL::Status writeCollectionFile(const QString& basePath = QString()) override;
    // A negative count keeps the current one; the description file is rewritten (CollWriteErr
    // before the definition is loaded).
    QEL::Status writeStationCount(int count) override;
    // The mode that the file system allows.
    QEL::AccessMode getAccessMode() const;

    void setupStationMetaDataArea(RMemArea& values, RMemArea& flags, int& countsOffset, int& indicatorsOffset) override;
    QEL::Status readMetaData(int id, PStation* station) override;
    QEL::Status readData(PStation* station) override;
    // A grown station moves to the last id; a new one is appended (the description follows within
    // a second and on closing). A station that the format's size limit cut is refused
    // (InvalidStationData) and keeps its samples.
    QEL::Status writeData(int& id, PStation* station, bool checkMeta) override;
    QEL::Status writeMetaData(int id, PStation* station) override;
    // Ids ascending and distinct; the number of stations deleted, 0 when the ids are unusable.
    // The data records stay in the data file.
    int deleteStations(const int* ids, int k) override;
    // Fills in what a header needs: texts, type, hour 24, longitude range and the primary maximum.
    void checkMetaData(PStation* station);

    // The value counts are int16 in the header records.
    int dataCount(int varID, const int32_t* counts) const override;
    void dataCountsOf(const int32_t* counts, const int* ids, int n, int32_t* out) const override;
    // The counts lie as 16-bit values.
    bool copiesStoredCounts(int) const override { return false; }
    void setDataCount(int varID, int count, int32_t* counts) const override;
    // BadParameter without stored values.
    bool rawValuesAreNative() const override { return false; }
    int doubleDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType type,
                          double* doubles) override;
    // The format keeps no error values and reads flags with the values; texts are no data.
    int doubleErrorDataFromRaw(PStation*, const QELVariable*, QELVariable::ValueType, double*) override
    {
        return QEL::NotImplemented;
    }
    int qfDataFromRaw(PStation*, const QELVariable*) override { return QEL::NotImplemented; }
    int textDataFromRaw(PStation*, const QELVariable*, QELVariable::ValueType, char*) override
    {
        return QEL::NotImplemented;
    }

    QDateTime lastModified() const override;
    int64_t sizeOfDataFile() const override;
    // The remembered view file, else the legacy one named in B + ".cfl" with ".cfg" appended.
    QString lastViewFile() const override;

    // The description B + ".var" beside the header and data files ".hob" and ".dob" and the
    // companions ".idv", ".log", ".info", ".settings", ".cfl", and the inventory's ".inventory",
    // ".inv" and ".cid", which describe the other files and so are neither copied nor packaged.
    static PCollectionFileSet declaredFileSet(const QString& path);
    PCollectionFileSet fileSetAt(const QString& path) const override { return declaredFileSet(path); }
    // Copies the files to a new ".var" path (refused onto the collection itself), replacing the
    // collection there once the copy is whole; the last view file goes along into another
    // directory and is appended to viewFiles. A failed copy leaves the target as it was.
    bool copy(const QString& newPath, QStringList& viewFiles, RProgress* progress) override;
    // Renames the files (inventory companions included) to a new ".var" path in the same
    // directory; refused when any target exists. A view file is moved into that directory, viewFile updated and
    // appended to viewFiles.
    bool rename(const QString& newPath, QString& viewFile, QStringList& viewFiles) override;
    // CollCopyErr when the archive cannot be written or an existing file cannot be added.
    QEL::Status package(const QString& zipPath, RProgress* progress) override;
    // Takes over the header and data files of the generic collection at otherBase (a base path),
    // with its station count in the own description, and removes that collection; the own files
    // are kept as backups until the move succeeded. The description stays the own one: a generic
    // definition is never rewritten.
    bool useFilesFromColl(const QString& otherBase, const CBFunctor1wRet<QString, bool>& retry,
                          bool withDescription = false) override;
    // Removes the files of the collection at a ".var" path by their exact names; with all also
    // the log and info files.
    static QEL::Status removeCollection(const QString& path, bool all);

    // Byte order of each number of a header record reversed; with pairs also the date fields exchanged.
    static void swapGenericHeader(char* record, int dataVarCount, bool pairs);

protected:
    QEL::AccessMode openCol(QEL::AccessMode mode);
    QEL::Status createCollectionDir();
    QEL::Status readMetaDataGeneric(int id, char* record, bool seek);
    QEL::Status writeDataAndMetaData(int id, PStation* station, int64_t offset);
    QEL::Status writeMetaData(int id, PStation* station, int64_t offset);
    QEL::Status writeQfBlock(int varID, PStation* station);
    void setGenericMetaVars();
    void closeFiles();
    bool keepsAppendedVars() const override { return true; }
    void clearDefinition() override;

private:
    // The description text for the file name with that station count.
    QByteArray descriptionText(const QString& fileName, int stationCount) const;
    QEL::Status readHeaderFields(int id, int64_t& dataOffset, int32_t& valueCount);
    QEL::Status recordEnd(int id, int64_t& end);
    bool writeFloats(const char* values, int count);
    bool reopenFiles(QEL::AccessMode mode);
    void validateDate(PStation* station);

    bool byteSwapped = false;
    bool pairSwapped = false;
    int headerRecordSize = 0;
    FILE* headerFile = nullptr;
    FILE* dataFile = nullptr;
    int lastHeaderRead = -1;
    // Size of the data file when a record was last checked against it; under dataFileMutex.
    int64_t dataFileBytes = 0;
    // Appended stations not yet counted in the description file.
    bool countChanged = false;
    QElapsedTimer countWritten;
};
