#include "collection/PCollection.h"

QString PCollection::formatAsString(int format)
{
    switch (format) {
    case NETCDF:
        return QStringLiteral("NETCDF");
    case QELGENERIC:
        return QStringLiteral("QELGENERIC");
    case QELCF5:
        return QStringLiteral("QELCF5");
    case QELCF6:
        return QStringLiteral("QELCF6");
    default:
        return QStringLiteral("UNKNOWNFMT");
    }
}
