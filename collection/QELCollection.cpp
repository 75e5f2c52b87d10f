#include "collection/QELCollection.h"
#include "collection/PCollection.h"

QELCollection::~QELCollection()
{
    delete storage;
}

void QELCollection::setCollection(PCollection* collection)
{
    if (collection == storage)
        return;
    delete storage;
    storage = collection;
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
