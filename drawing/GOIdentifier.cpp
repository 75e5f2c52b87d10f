/*
 * Saves and restores identifiers field by field; both operators must keep the same order of
 * fields.
 */
#include "drawing/GOIdentifier.h"

QDataStream& operator<<(QDataStream& stream, const GOIdentifier& id)
{
    return stream << id.windowNumber << id.objectIndex << id.pieceIndex;
}

QDataStream& operator>>(QDataStream& stream, GOIdentifier& id)
{
    return stream >> id.windowNumber >> id.objectIndex >> id.pieceIndex;
}
