#pragma once

#include <QDataStream>

// A graphics object under the mouse: the caller's number of the window, the object's index in that
// window's list and the index of the pick polygon hit.
class GOIdentifier
{
public:
    GOIdentifier() = default;
    GOIdentifier(int windowNumber, int objectIndex, int pieceIndex)
        : windowNumber(windowNumber), objectIndex(objectIndex), pieceIndex(pieceIndex)
    {
    }

    bool operator==(const GOIdentifier& other) const
    {
        return windowNumber == other.windowNumber && objectIndex == other.objectIndex && pieceIndex == other.pieceIndex;
    }
    bool operator!=(const GOIdentifier& other) const { return !(*this == other); }

    qint32 windowNumber = -1;
    qint32 objectIndex = -1;
    qint32 pieceIndex = -1;
};

// Three 32-bit integers in the order above.
QDataStream& operator<<(QDataStream& stream, const GOIdentifier& id);
QDataStream& operator>>(QDataStream& stream, GOIdentifier& id);
