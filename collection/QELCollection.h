#pragma once

#include "collection/QEL.h"

#include <QObject>
#include <QString>

class PCollection;

// Handle of a collection: the domain and kind vocabulary of a collection and
// the storage object behind it.
class QELCollection
{
    Q_GADGET
public:
    QELCollection() = default;
    QELCollection(const QELCollection&) = delete;
    QELCollection& operator=(const QELCollection&) = delete;
    virtual ~QELCollection();

    // The owned storage; null until one is set.
    PCollection* collection() const { return storage; }
    // Takes ownership of the storage and deletes the one held before.
    void setCollection(PCollection* collection);

    enum DataField { GeneralField = 0, Ocean = 1, Atmosphere = 2, Land = 3, IceSheet = 4, SeaIce = 5, Sediment = 6 };
    Q_ENUM(DataField)
    enum DataType { GeneralType = 0, Profiles = 1, Trajectories = 2, TimeSeries = 3 };
    Q_ENUM(DataType)

    // Enumerator names, trimmed and case-sensitive; 0 for any other text.
    static DataField dataFieldID(const QString& text);
    static DataType dataTypeID(const QString& text);
    static QString dataFieldName(DataField field);
    static QString dataTypeName(DataType type);

private:
    PCollection* storage = nullptr;
};
