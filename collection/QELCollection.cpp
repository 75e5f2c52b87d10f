#include "collection/QELCollection.h"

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
