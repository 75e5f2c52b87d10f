#pragma once

#include "import/RCoreMetaData.h"
#include "import/RVarDataContainer.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

#include <cstdint>

class QELCollectionInfo;

// One station as an import builds it in memory, before it is stored in a collection.
class RImportStation
{
public:
    // The entry count of the first container, values or texts, whichever is larger.
    int sampleCount() const;
    bool contains(int varID) const { return containers.contains(varID); }
    // Created empty when the variable has none yet.
    RVarDataContainer& varDataContainerAt(int varID) { return containers[varID]; }
    const RVarDataContainer* varDataContainer(int varID) const;
    RCoreMetaData& coreMetaData() { return core; }
    const RCoreMetaData& coreMetaData() const { return core; }

    // Value texts, flags and pool indexes of the collection meta variables by index.
    QString metaValue(int index) const { return metaValues.value(index); }
    char metaQualityFlag(int index) const { return metaFlags.value(index, '0'); }
    // QEL::largeUINT32 when the text is still to be stored.
    uint32_t metaStringID(int index) const;
    void setMetaValue(int index, const QString& text, char flag, uint32_t stringID);

    // One flag character per sample; empty when the samples take the scheme's default.
    const QByteArray& sampleQualityFlags() const { return sampleFlags; }
    void setSampleQualityFlags(const QByteArray& flags) { sampleFlags = flags; }

    // The collection description the station is laid out for, not owned; null until set.
    const QELCollectionInfo* collectionInfo() const { return layout; }
    void setCollectionInfo(const QELCollectionInfo* info) { layout = info; }

private:
    QMap<int, RVarDataContainer> containers;
    RCoreMetaData core;
    QMap<int, QString> metaValues;
    QMap<int, char> metaFlags;
    QMap<int, uint32_t> metaStringIDs;
    QByteArray sampleFlags;
    const QELCollectionInfo* layout = nullptr;
};
