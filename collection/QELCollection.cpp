#include "collection/QELCollection.h"
#include "collection/CollectionPassword.h"
#include "collection/PCF5Collection.h"
#include "collection/PCollection.h"
#include "collection/QELStation.h"
#include "util/RFileType.h"

#include <QDir>
#include <QFileInfo>

QELCollection::QELCollection(const QString& path, const QString& templateText)
{
    chosen = storageFormat(path, templateText);
    if (chosen == QELCF5) {
        storage = new PCF5Collection(path);
    } else {
        storage = new PCollection;
        storageMissing = chosen != noFormat;
    }
}

QELCollection::~QELCollection()
{
    delete storage;
}

void QELCollection::setCollection(PCollection* collection)
{
    if (collection == storage)
        return;
    if (storage)
        storage->close();
    delete storage;
    storage = collection;
    storageMissing = false;
}

int QELCollection::storageFormat(const QString& path, const QString& templateText)
{
    const RFileType type(path);
    if (!type.isCollection())
        return noFormat;
    const bool exists = QFileInfo::exists(path);
    if (type.isQelGenericCollection() && (exists || templateText == QLatin1String(genericTemplateText)))
        return QELGENERIC;
    if (type.isQel() && ((exists && type.isQelCf5Collection()) || templateText == QLatin1String(cf5TemplateText)))
        return QELCF5;
    return QELCF6;
}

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

QEL::Status QELCollection::create(const QList<QELVariable*>& metaVars, const QList<QELVariable*>& dataVars,
                                  int primaryIndex, DataField dataField, DataType dataType,
                                  QELQualityFlagSet::QFSetID sampleScheme, QELQualityFlagSet::QFSetID stationScheme)
{
    if (!storage)
        return QEL::CollCreateErr;
    if (storageMissing)
        return QEL::NotImplemented;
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

int QELCollection::dataVarCount() const
{
    return storage ? storage->dataVarCount() : 0;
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
    const QString stationPart = station ? station->identifierString(true, true) + '\t' : QString();
    return storage->writeLogRecord(action, stationPart, text);
}

QELCollection::DataField QELCollection::dataFieldID(const QString& text)
{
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
