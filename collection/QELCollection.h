#pragma once

#include "collection/QEL.h"

#include <QObject>
#include <QString>

// Handle of a collection. So far it holds the domain and kind vocabulary of a
// collection; the storage handle itself builds on it.
class QELCollection
{
    Q_GADGET
public:
    enum DataField { GeneralField = 0, Ocean = 1, Atmosphere = 2, Land = 3, IceSheet = 4, SeaIce = 5, Sediment = 6 };
    Q_ENUM(DataField)
    enum DataType { GeneralType = 0, Profiles = 1, Trajectories = 2, TimeSeries = 3 };
    Q_ENUM(DataType)

    // Enumerator names, trimmed and case-sensitive; 0 for any other text.
    static DataField dataFieldID(const QString& text);
    static DataType dataTypeID(const QString& text);
    static QString dataFieldName(DataField field);
    static QString dataTypeName(DataType type);
};
