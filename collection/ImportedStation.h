#pragma once

#include "collection/CoreMetaValues.h"
#include "collection/RVarDataContainer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QELCollectionInfo;

// One station as an import hands it to the station storage and the station finder, laid out
// for a collection description: one value container per data variable, one text, string id and
// flag per meta variable, one flag per sample and the core meta values.
class ImportedStation
{
public:
    virtual ~ImportedStation() = default;

    // May be null (no variables).
    virtual const QELCollectionInfo* collectionInfo() const = 0;
    virtual CoreMetaValues& coreMetaValues() = 0;
    virtual const CoreMetaValues& coreMetaValues() const = 0;
    // The Gregorian day of the core date and time, -1e10 without a date.
    virtual double coreGregorianDay() const = 0;
    virtual int sampleCount() const = 0;
    virtual const QByteArray& sampleQualityFlags() const = 0;
    virtual int varDataContainerCount() const = 0;
    // i must be a data-variable index of the description.
    virtual const RVarDataContainer& varDataContainerAt(int i) const = 0;
    // Whether the import fills data variable id.
    virtual bool contains(int id) const = 0;
    virtual QString metaValue(int i) const = 0;
    virtual char metaQualityFlag(int i) const = 0;
    // QEL::largeUINT32 when the meta value has no string-pool id and its text is used.
    virtual uint32_t metaStringID(int i) const = 0;
};
