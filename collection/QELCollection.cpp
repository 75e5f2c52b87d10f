/*
 * Puts one interface in front of interchangeable storage objects. The constructor derives a format
 * from path and template text, keeps it in chosen and creates the matching storage, which
 * setCollection() can later replace. Most other methods forward to storage and fall back to a
 * neutral value when the pointer is null, so callers need no null check of their own. open() and
 * create() also turn storage results and the storageMissing flag into status codes. Change records
 * take a different route depending on chosen, so chosen and storage have to be updated together.
 */
#include "collection/QELCollection.h"
#include "collection/AccessLock.h"
#include "collection/CollectionPassword.h"
#include "collection/PCF5Collection.h"
#include "collection/PCF6Collection.h"
#include "collection/PCollection.h"
#include "collection/PGenCollection.h"
#include "collection/QELStation.h"
#include "collection/QELVarPtrList.h"
#include "collops/RMetaVarInfoSet.h"
#include "util/FilePaths.h"
#include "util/RFileType.h"
#include "util/TextRecords.h"

#include <QDir>
#include <QFileInfo>

QELCollection::QELCollection(const QString& path, const QString& templateText)
{
    // Decided once, before anything is opened. For a path that does not exist yet, the template
    // text is what can select a format other than QELCF6.
    chosen = storageFormat(path, templateText);
    if (chosen == QELCF5) {
        storage = new PCF5Collection(path);
    } else if (chosen == QELCF6) {
        storage = new PCF6Collection(path);
    } else if (chosen == QELGENERIC) {
        storage = new PGenCollection(path);
    } else {
        // Even a path that is no collection gets a storage object, so the forwarding methods have
        // something to call.
        storage = new PCollection;
        // noFormat does not count as missing, so open() and create() still reach the plain
        // storage. A format value without a branch above would set the flag and make both answer
        // NotImplemented.
        storageMissing = chosen != noFormat;
    }
    // Done after the branches so that whichever storage was created gets its link back to this
    // object.
    storage->setQELCollection(this);
}

QELCollection::~QELCollection()
{
    delete storage;
}

// Takes ownership of the new storage and disposes of the old one. Null is accepted and leaves the
// object without storage, with chosen at noFormat.
void QELCollection::setCollection(PCollection* collection)
{
    // Passing the current storage again must do nothing; otherwise it would be deleted below and
    // then kept as a dangling pointer.
    if (collection == storage)
        return;
    // The old storage is closed while it is still whole, then deleted.
    if (storage)
        storage->close();
    delete storage;
    storage = collection;
    // The flag described the storage picked by the constructor. Left set, it would make open() and
    // create() refuse the new one.
    storageMissing = false;
    // A plain storage (state 0) has no format, whatever layout it reports to the stations.
    chosen = storage && storage->state() != 0 ? storage->collectionFormat() : noFormat;
    if (storage)
        storage->setQELCollection(this);
}

// Tests for a lock from the path alone, with no collection object opened. The suffix comparison is
// case-sensitive, and a path with another ending yields false without any lock being looked up.
bool QELCollection::isInUse(const QString& path)
{
    if (!path.endsWith(QLatin1String(".qel")))
        return false;
    QString dir;
    QString base;
    QString ext;
    decomposePathEx(path, dir, base, ext);
    // The directory to look in is derived with the QELCF5 layout, whatever format the path really
    // has.
    return AccessLock::isInUse(PCollection::baseDirectory(QELCF5, dir, base));
}

// Picks the format by tests whose order matters: not a collection, generic, QELCF5, then QELCF6
// for whatever is left. For example, a new .qel path with cf5TemplateText gives QELCF5, while the
// same path with an unrelated template text ends at QELCF6.
int QELCollection::storageFormat(const QString& path, const QString& templateText)
{
    const RFileType type(path);
    if (!type.isCollection())
        return noFormat;
    const bool exists = QFileInfo::exists(path);
    // The file type alone is not enough here: a generic path that neither exists nor comes with
    // the generic template text falls through to the tests below.
    if (type.isQelGenericCollection() && (exists || templateText == QLatin1String(genericTemplateText)))
        return QELGENERIC;
    // The file type's QELCF5 test counts only for an existing file, whereas a matching template
    // text decides by itself.
    if (type.isQel() && ((exists && type.isQelCf5Collection()) || templateText == QLatin1String(cf5TemplateText)))
        return QELCF5;
    return QELCF6;
}

// Hands the storage a hash of the password, not its text, and translates the access mode granted
// into a status. CollReadOnly is a successful open with less than write access, so it is also the
// answer when read-only access was requested; callers must not treat every value other than NoErr
// as failure.
QEL::Status QELCollection::open(QEL::AccessMode mode, const QString& password)
{
    if (mode == QEL::NoAccess || !storage)
        return QEL::CollOpenErr;
    if (storageMissing)
        return QEL::NotImplemented;
    switch (storage->open(mode, passwordHashFor(password))) {
    case QEL::NoAccess:
        return QEL::CollOpenErr;
    case QEL::ReadWrite:
        return QEL::NoErr;
    default:
        return QEL::CollReadOnly;
    }
}

// Creates the collection in the format fixed at construction.
QEL::Status QELCollection::create(const QList<QELVariable*>& metaVars, const QList<QELVariable*>& dataVars,
                                  int primaryIndex, DataField dataField, DataType dataType,
                                  QELQualityFlagSet::QFSetID sampleScheme, QELQualityFlagSet::QFSetID stationScheme)
{
    if (!storage)
        return QEL::CollCreateErr;
    if (storageMissing)
        return QEL::NotImplemented;
    // An existing file is never overwritten; the caller has to remove it or choose another path
    // first.
    if (QFileInfo::exists(storage->filePath()))
        return QEL::CollCreateErr;
    return storage->create(metaVars, dataVars, primaryIndex, dataField, dataType, sampleScheme, stationScheme);
}

void QELCollection::close()
{
    if (storage)
        storage->close();
}

bool QELCollection::isOpen() const
{
    return storage && storage->isOpen();
}

// 0 is returned without storage, but a plain storage has state 0 too, so this value does not tell
// the two apart.
int QELCollection::state() const
{
    return storage ? storage->state() : 0;
}

QEL::AccessMode QELCollection::accessMode() const
{
    return storage ? storage->accessMode() : QEL::NoAccess;
}

QEL::AccessMode QELCollection::currentAccessMode() const
{
    return storage ? storage->currentAccessMode() : QEL::NoAccess;
}

int QELCollection::instanceID() const
{
    return storage ? storage->instanceID() : QEL::missINT32;
}

int QELCollection::stationCount() const
{
    return storage ? storage->stationCount() : 0;
}

QString QELCollection::rootDir() const
{
    return storage ? storage->rootDir() : QString();
}

QString QELCollection::name() const
{
    return storage ? storage->name() : QString();
}

QString QELCollection::extension() const
{
    return storage ? storage->extension() : QString();
}

QString QELCollection::pathName() const
{
    return storage ? storage->pathName() : QString();
}

QString QELCollection::filePath() const
{
    return storage ? storage->filePath() : QString();
}

QString QELCollection::baseDir() const
{
    return storage ? storage->baseDir() : QString();
}

QString QELCollection::settingsFilePath() const
{
    return storage ? storage->settingsFilePath() : QString();
}

QString QELCollection::inventoryFilePath() const
{
    // Converted to the platform's separators here, unlike the other path getters, which return the
    // storage's text as it is. Comparing it with one of those can fail on Windows.
    return storage ? QDir::toNativeSeparators(storage->inventoryFilePath()) : QString();
}

int QELCollection::metaVarCount() const
{
    return storage ? storage->metaVarCount() : 0;
}

QELVariable* QELCollection::metaVar(int index) const
{
    return storage ? storage->metaVar(index) : nullptr;
}

QELVariable* QELCollection::metaVar(QELVariable::VarType type) const
{
    return storage ? storage->metaVarOfType(type) : nullptr;
}

int QELCollection::metaVarID(QELVariable::VarType type) const
{
    return storage ? storage->metaVarID(type) : QEL::missINT32;
}

// Depends on chosen rather than on storage, so the count is available before the collection is
// opened.
int QELCollection::mandatoryMetaVarCount() const
{
    return RMetaVarInfoSet::mandatoryMetaVarCount(CollectionFormat(chosen));
}

// Relies on the mandatory variables occupying the first positions: a count of 3 gives the ids 0, 1
// and 2.
QList<int> QELCollection::mandatoryMetaVarIdList() const
{
    QList<int> ids;
    for (int i = 0, n = mandatoryMetaVarCount(); i < n; ++i)
        ids.append(i);
    return ids;
}

// Uses the QELCF6 set whatever format this collection has, so the result can differ from
// mandatoryMetaVarCount(). Entries are added to out without clearing it.
void QELCollection::mandatoryMetaVars(QList<QELVariable*>* out)
{
    if (!out)
        return;
    const QELVarPtrList vars = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    for (int i = 0; i < vars.size(); ++i) {
        // Ids follow the position in the mandatory set, not in out: if out already holds two
        // entries, the first one appended still gets id 0.
        vars[i]->setVarID(i);
        out->append(vars[i]);
    }
}

int QELCollection::dataVarCount() const
{
    return storage ? storage->dataVarCount() : 0;
}

int QELCollection::extendedMetaVarCount() const
{
    // Builds the whole id list on each call, so keep the result instead of calling this in a loop
    // condition.
    return extendedMetaVarIdList().size();
}

QList<int> QELCollection::extendedMetaVarIdList() const
{
    QList<int> ids;
    // The ids are indexes into all meta variables, not into the extended ones: if only 3 and 4 of
    // five are extended, the list is 3, 4. Null entries are skipped.
    for (int i = 0, n = metaVarCount(); i < n; ++i)
        if (const QELVariable* var = metaVar(i); var && var->isExtendedMetaVar())
            ids.append(i);
    return ids;
}

QELVarPtrList QELCollection::extendedMetaVarPtrList() const
{
    QELVarPtrList vars;
    // Same filter and order as extendedMetaVarIdList(), so equal positions in the two lists refer
    // to the same variable while the meta variables stay unchanged.
    for (int i = 0, n = metaVarCount(); i < n; ++i)
        if (QELVariable* var = metaVar(i); var && var->isExtendedMetaVar())
            vars.append(var);
    return vars;
}

QELVarPtrList QELCollection::metaVarPtrList() const
{
    return storage ? storage->metaVarPtrList() : QELVarPtrList();
}

QList<int> QELCollection::dataVarIdList() const
{
    QList<int> ids;
    for (int i = 0, n = dataVarCount(); i < n; ++i)
        ids.append(i);
    return ids;
}

QELVarPtrList QELCollection::dataVarPtrList() const
{
    return storage ? storage->dataVarPtrList() : QELVarPtrList();
}

int QELCollection::appendMetaVar(QELVariable* var)
{
    if (storage)
        return storage->appendMetaVar(var);
    // With no storage to pass it to, the variable is deleted here, so the caller must not use or
    // free it after this -1.
    delete var;
    return -1;
}

int QELCollection::appendDataVar(QELVariable* var)
{
    if (storage)
        return storage->appendDataVar(var);
    // As in appendMetaVar(), the variable is gone once this branch has run.
    delete var;
    return -1;
}

// Without storage the result is 0, which is also a possible index; primaryVar() returns null in
// that case and tells them apart.
int QELCollection::primaryVarID() const
{
    return storage ? storage->primaryVarIndex() : 0;
}

void QELCollection::generalProperties(DataField& dataField, DataType& dataType) const
{
    dataField = storage ? storage->dataField() : GeneralField;
    dataType = storage ? storage->dataType() : GeneralType;
}

QELQualityFlagSet QELCollection::sampleQfSet() const
{
    return storage ? storage->sampleQfSet() : QELQualityFlagSet(QELQualityFlagSet::QEL);
}

QELQualityFlagSet QELCollection::shownQfSet(const QELVariable* var) const
{
    // Falls back in two steps: the storage decides if there is one, then the variable's own flag
    // set, and the QEL set if var is null as well.
    return storage ? storage->shownQfSet(var) : var ? var->qfSet() : QELQualityFlagSet(QELQualityFlagSet::QEL);
}

char QELCollection::shownQfValue(const QELVariable* var, char flag) const
{
    return storage ? storage->shownQfValue(var, flag) : flag;
}

QELQualityFlagSet QELCollection::stationQfSet() const
{
    return storage ? storage->stationQfSet() : QELQualityFlagSet(QELQualityFlagSet::QEL);
}

QELCollectionInventory* QELCollection::collectionInventory() const
{
    return storage ? storage->collectionInventory() : nullptr;
}

QEL::Status QELCollection::loadCollectionFile()
{
    return storage ? storage->loadCollectionFile() : QEL::CollFormatUnsupported;
}

QEL::Status QELCollection::writeStationCount()
{
    return storage ? storage->writeStationCount(-1) : QEL::CollWriteErr;
}

QDateTime QELCollection::created() const
{
    return storage ? storage->created() : QDateTime();
}

QDateTime QELCollection::lastModified() const
{
    return storage ? storage->lastModified() : QDateTime();
}

int64_t QELCollection::sizeOfDataFile() const
{
    return storage ? storage->sizeOfDataFile() : 0;
}

bool QELCollection::changePassword(const QString& oldPassword, const QString& newPassword)
{
    // Both passwords go to the storage as given, whereas open() and acceptsPassword() pass a hash.
    return storage && storage->changePassword(oldPassword, newPassword);
}

bool QELCollection::isPasswordProtected() const
{
    return storage && storage->isPasswordProtected();
}

bool QELCollection::acceptsPassword(const QString& password) const
{
    return storage && storage->acceptsPassword(passwordHashFor(password));
}

bool QELCollection::loadsInBulk() const
{
    return storage && storage->loadsInBulk();
}

bool QELCollection::canWriteStations() const
{
    return storage && storage->canWriteStations();
}

int QELCollection::maxSampleCount() const
{
    // Without storage this is -1, so test for a negative value before using it as a limit.
    return storage ? storage->maxSampleCount() : -1;
}

int QELCollection::maxValueCount() const
{
    return storage ? storage->maxValueCount() : -1;
}

bool QELCollection::hasNetCdfInventory() const
{
    return storage && storage->hasNetCdfInventory();
}

bool QELCollection::keepsSampleFlags() const
{
    // Answers true without storage, unlike the neighbouring capability queries, which answer
    // false.
    return !storage || storage->keepsSampleFlags();
}

bool QELCollection::keepsAccessionNumbers() const
{
    return storage && storage->keepsAccessionNumbers();
}

bool QELCollection::keepsErrorValues() const
{
    return storage && storage->keepsErrorValues();
}

bool QELCollection::redefinesInPlace() const
{
    return storage && storage->redefinesInPlace();
}

bool QELCollection::knowsCoverageTolerances() const
{
    return storage && storage->knowsCoverageTolerances();
}

bool QELCollection::setAccessLock(bool on)
{
    return storage && storage->setAccessLock(on);
}

int QELCollection::userCount() const
{
    return storage ? storage->userCount() : 1;
}

QELVariable* QELCollection::dataVar(int id) const
{
    return storage ? storage->dataVar(id) : nullptr;
}

QELVariable* QELCollection::primaryVar() const
{
    return storage ? storage->primaryVar() : nullptr;
}

bool QELCollection::writeLogRecord(const QString& action, const QString& text, const QELStation* station) const
{
    if (!storage)
        return false;
    // The tab belongs to the station part, so a record without a station gets an empty part and no
    // stray tab.
    const QString stationPart = station ? station->identifierString(true, true) + '\t' : QString();
    return storage->writeLogRecord(action, stationPart, text);
}

// QELCF6 collections keep the change in their history, filed under the station's accession number;
// other formats write to the log, where userName is not passed on.
bool QELCollection::writeChangeRecord(const QString& action, const QString& text, const QELStation* station,
                                      const QString& userName)
{
    if (chosen != QELCF6)
        return writeLogRecord(action, text, station);
    const uint32_t accession = station ? station->accessionNumber() : QEL::missUINT32;
    // missUINT32 has two roles: as accession number it stands for a null station, and as return
    // value it signals that nothing was appended.
    return appendHistoryString(accession, logMessage(action, text, userName)) != QEL::missUINT32;
}

// Returns how many records were written, so success means a result equal to texts.size().
int QELCollection::writeChangeRecords(const QString& action, const QStringList& texts, const QELStation* station,
                                     const QString& userName)
{
    if (chosen != QELCF6) {
        int written = 0;
        for (const QString& text : texts)
            written += writeLogRecord(action, text, station);
        return written;
    }
    const uint32_t accession = station ? station->accessionNumber() : QEL::missUINT32;
    // The history takes all texts in a single call, under one accession number.
    return appendHistoryStrings(accession, logMessages(action, texts, userName));
}

uint32_t QELCollection::appendHistoryString(uint32_t accessionNumber, const QString& text)
{
    return storage ? storage->appendHistoryString(accessionNumber, text) : QEL::missUINT32;
}

int QELCollection::appendHistoryStrings(uint32_t accessionNumber, const QStringList& texts)
{
    return storage ? storage->appendHistoryStrings(accessionNumber, texts) : 0;
}

QStringList QELCollection::historyStrings(uint32_t accessionNumber) const
{
    return storage ? storage->historyStrings(accessionNumber) : QStringList();
}

// Without storage the bit array has size 0, so check its size before calling testBit().
QBitArray QELCollection::varsWithErrorValues(const int* stationIds, int n) const
{
    return storage ? storage->varsWithErrorValues(stationIds, n) : QBitArray();
}

QBitArray QELCollection::varsWithInfoStrings(const int* stationIds, int n) const
{
    return storage ? storage->varsWithInfoStrings(stationIds, n) : QBitArray();
}

QString QELCollection::lastViewFile() const
{
    return storage ? storage->lastViewFile() : QString();
}

// Can be const although the storage may record something, because constness covers the pointer and
// not the object it points to.
bool QELCollection::rememberViewFile(const QString& path) const
{
    return storage && storage->rememberViewFile(path);
}

QELCollection::DataField QELCollection::dataFieldID(const QString& text)
{
    // Passes GeneralField along with the text, the same value generalProperties() reports without
    // storage.
    return QEL::enumValue(text, GeneralField);
}

QELCollection::DataType QELCollection::dataTypeID(const QString& text)
{
    return QEL::enumValue(text, GeneralType);
}

QString QELCollection::dataFieldName(DataField field)
{
    return QEL::enumName(field);
}

QString QELCollection::dataTypeName(DataType type)
{
    return QEL::enumName(type);
}
