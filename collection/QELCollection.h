#pragma once

#include "util/QEL.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELVarPtrList.h"
#include "collection/QELVariable.h"

#include <QBitArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class PCollection;
class QELCollectionInventory;
class QELStation;

// Handle of a collection: the domain and kind vocabulary of a collection and
// the storage object behind it.
class QELCollection
{
    Q_GADGET
public:
    // Stored as ints: a file may hold a field or type that no enumerator names.
    enum DataField : int { GeneralField = 0, Ocean = 1, Atmosphere = 2, Land = 3, IceSheet = 4, SeaIce = 5,
                           Sediment = 6 };
    Q_ENUM(DataField)
    enum DataType : int { GeneralType = 0, Profiles = 1, Trajectories = 2, TimeSeries = 3 };
    Q_ENUM(DataType)

    // Template texts that ask for a storage class other than the default QELCF6.
    static constexpr const char* cf5TemplateText = "New collection as: QELCF5";
    static constexpr const char* genericTemplateText = "New collection as: QELGENERIC";
    // The format chosen for a path when no storage class is available.
    static constexpr int noFormat = 0;

    // A handle without storage; one is set through setCollection.
    QELCollection() = default;
    // Chooses the storage class from the path and the template text.
    QELCollection(const QString& path, const QString& templateText);
    QELCollection(const QELCollection&) = delete;
    QELCollection& operator=(const QELCollection&) = delete;
    virtual ~QELCollection();

    // The owned storage; null until one is set.
    PCollection* collection() const { return storage; }
    // Takes ownership of the storage, points it back to this handle and closes and deletes
    // the one held before.
    void setCollection(PCollection* collection);

    // The format whose storage a path gets: noFormat for a file that is no collection;
    // QELGENERIC for a generic variable file that exists or with the generic template
    // text; QELCF5 for a description file declaring QELCF5 or with the QELCF5 template
    // text; QELCF6 for every other collection path.
    static int storageFormat(const QString& path, const QString& templateText);
    // The format chosen at construction (or of the storage set later); its storage may not
    // be available yet.
    int chosenFormat() const { return chosen; }
    // True when the path is a ".qel" file whose data directory holds access entries.
    static bool isInUse(const QString& path);

    // NotImplemented while the chosen format has no storage; CollOpenErr for mode NoAccess
    // or when nothing is granted; NoErr for ReadWrite, CollReadOnly for any lesser access.
    QEL::Status open(QEL::AccessMode mode, const QString& password = QString());
    // CollCreateErr when the collection file exists already; the variables are copied.
    QEL::Status create(const QList<QELVariable*>& metaVars, const QList<QELVariable*>& dataVars, int primaryIndex,
                       DataField dataField, DataType dataType, QELQualityFlagSet::QFSetID sampleScheme,
                       QELQualityFlagSet::QFSetID stationScheme);
    void close();
    bool isOpen() const;
    int state() const;
    QEL::AccessMode accessMode() const;
    QEL::AccessMode currentAccessMode() const;
    int instanceID() const;
    int stationCount() const;
    QString rootDir() const;
    QString name() const;
    QString extension() const;
    QString pathName() const;
    QString filePath() const;
    QString baseDir() const;
    QString settingsFilePath() const;
    QString inventoryFilePath() const;
    int metaVarCount() const;
    // Null outside the stored variables.
    QELVariable* metaVar(int index) const;
    // Null when the collection has no meta variable of that type.
    QELVariable* metaVar(QELVariable::VarType type) const;
    // QEL::missINT32 when the collection has no meta variable of that type.
    int metaVarID(QELVariable::VarType type) const;
    // Eleven, or twelve with the accession number for QELCF6.
    int mandatoryMetaVarCount() const;
    QList<int> mandatoryMetaVarIdList() const;
    // Appends new QELCF6 mandatory meta variables with ids 0, 1, 2, ...; the caller owns them.
    static void mandatoryMetaVars(QList<QELVariable*>* out);
    // The meta variables that are not mandatory ones, in list order.
    int extendedMetaVarCount() const;
    QList<int> extendedMetaVarIdList() const;
    QELVarPtrList extendedMetaVarPtrList() const;
    QELVarPtrList metaVarPtrList() const;
    int dataVarCount() const;
    // 0 .. dataVarCount() - 1.
    QList<int> dataVarIdList() const;
    QELVarPtrList dataVarPtrList() const;
    // The storage takes the variable whatever the result: -1 (the variable deleted) when it
    // keeps no variables, else the variable's new id.
    int appendMetaVar(QELVariable* var);
    int appendDataVar(QELVariable* var);
    int primaryVarID() const;
    void generalProperties(DataField& dataField, DataType& dataType) const;
    QELQualityFlagSet sampleQfSet() const;
    QELQualityFlagSet stationQfSet() const;
    // The scheme in which a variable's flags are shown, written and filtered: its own; for a
    // derived variable the primary variable's, into which its computed flags are translated.
    QELQualityFlagSet shownQfSet(const QELVariable* var) const;
    // A flag of the variable translated into that scheme.
    char shownQfValue(const QELVariable* var, char flag) const;
    // Null until the collection has an inventory; the storage owns it.
    QELCollectionInventory* collectionInventory() const;
    // CollFormatUnsupported for a storage without description file.
    QEL::Status loadCollectionFile();
    // Rewrites the current station count in the files.
    QEL::Status writeStationCount();
    // Invalid when the collection's files do not exist.
    QDateTime created() const;
    QDateTime lastModified() const;
    int64_t sizeOfDataFile() const;
    // False for formats without passwords.
    bool changePassword(const QString& oldPassword, const QString& newPassword);
    bool isPasswordProtected() const;
    // Whether the password opens the collection; true for a collection without one.
    bool acceptsPassword(const QString& password) const;
    // What the storage can do (PCollection gives the meaning); without storage nothing is possible.
    bool loadsInBulk() const;
    bool canWriteStations() const;
    int maxSampleCount() const;
    int maxValueCount() const;
    bool hasNetCdfInventory() const;
    bool keepsSampleFlags() const;
    bool keepsAccessionNumbers() const;
    bool keepsErrorValues() const;
    bool redefinesInPlace() const;
    bool knowsCoverageTolerances() const;
    // Exclusive access for this run while on; false when it cannot be set.
    bool setAccessLock(bool on);
    // Runs using the collection, this one included.
    int userCount() const;
    // An application collection extends it to the derived variables after the stored ones.
    virtual QELVariable* dataVar(int id) const;
    QELVariable* primaryVar() const;
    // A collection-log line; with a station its identifier and a tab come before the text.
    bool writeLogRecord(const QString& action, const QString& text, const QELStation* station = nullptr) const;
    // A collection-log line, or for QELCF6 a history text of the station's accession number
    // (of all stations without a station); false when nothing was recorded.
    bool writeChangeRecord(const QString& action, const QString& text, const QELStation* station = nullptr,
                           const QString& userName = QString());
    // The records of the texts in their order, as writeChangeRecord writes each; for QELCF6 the history texts
    // go to the history's logs in two writes in all. Returns the number of records written.
    int writeChangeRecords(const QString& action, const QStringList& texts, const QELStation* station = nullptr,
                           const QString& userName = QString());
    // The text's index in the history; QEL::missUINT32 when nothing was stored.
    uint32_t appendHistoryString(uint32_t accessionNumber, const QString& text);
    // The number of texts stored.
    int appendHistoryStrings(uint32_t accessionNumber, const QStringList& texts);
    QStringList historyStrings(uint32_t accessionNumber) const;
    // One bit per data variable: the variables with error values (info strings) in the stations.
    QBitArray varsWithErrorValues(const int* stationIds, int n) const;
    QBitArray varsWithInfoStrings(const int* stationIds, int n) const;
    // The last view file remembered, as an absolute path; empty when there is none.
    QString lastViewFile() const;
    bool rememberViewFile(const QString& path) const;

    // Enumerator names, trimmed and case-sensitive; 0 for any other text.
    static DataField dataFieldID(const QString& text);
    static DataType dataTypeID(const QString& text);
    static QString dataFieldName(DataField field);
    static QString dataTypeName(DataType type);

private:
    PCollection* storage = nullptr;
    int chosen = noFormat;
    // The chosen format's storage class is not built; a plain storage stands in.
    bool storageMissing = false;
};
