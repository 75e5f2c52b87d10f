#pragma once

#include "collection/ImportedStation.h"
#include "collection/RVarDataContainer.h"
#include "import/RCoreMetaData.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QELCollectionInfo;
class RVarConnector;

// One station on its way from an import file into a collection, laid out for a collection
// description: one value container per data variable, one text, string id and flag per meta
// variable, one flag per sample and the core meta data. The station storage takes meta variables
// 0 to 10 from the core meta data, the others from the meta values, and the samples of the
// active data variables. An import reuses one station for all the stations it reads.
class RImportStation : public ImportedStation
{
public:
    // The description is not owned and may be null (no variables).
    explicit RImportStation(const QELCollectionInfo* info);

    const QELCollectionInfo* collectionInfo() const override { return layout; }
    RCoreMetaData& coreMetaData() { return core; }
    const RCoreMetaData& coreMetaData() const { return core; }
    CoreMetaValues& coreMetaValues() override { return core; }
    const CoreMetaValues& coreMetaValues() const override { return core; }
    double coreGregorianDay() const override { return core.gregorianDay(); }
    const std::vector<RVarDataContainer>& varDataContainers() const { return containers; }
    // i must be a data-variable index of the description.
    RVarDataContainer& varDataContainerAt(int i) { return containers[static_cast<size_t>(i)]; }
    const RVarDataContainer& varDataContainerAt(int i) const override { return containers[static_cast<size_t>(i)]; }
    int varDataContainerCount() const override { return static_cast<int>(containers.size()); }

    // The data variables the import fills; setting them clears the station.
    void setActiveTargetVarIDs(const QList<int>& ids);
    const QList<int>& activeTargetVarIDs() const { return activeIDs; }
    bool contains(int id) const override { return activeIDs.contains(id); }

    // Gives every active container n missing samples with its scheme's missing flag, and the
    // station n default sample flags; a negative n resets the entries at their current lengths.
    void setSampleCount(int n);
    // The sample count of the first active container; 0 without active variables.
    int sampleCount() const override;
    // Whether an active container, or container i, holds a value that is not missing.
    bool hasData() const;
    bool hasDataFor(int i) const;

    QByteArray& sampleQualityFlags() { return sampleFlags; }
    const QByteArray& sampleQualityFlags() const override { return sampleFlags; }
    void appendSampleQualityFlag(char flag) { sampleFlags.append(flag); }

    // With a connector, meta variables 0 to 10 go through the core meta data's conversion;
    // otherwise the text is kept as meta value i. Either way flag i is set.
    void setMetaValue(int i, const QString& text, char flag, const RVarConnector* connector);
    QString metaValue(int i) const override { return metaValues.value(i); }
    char metaQualityFlag(int i) const override;
    // QEL::largeUINT32 when the meta value has no string-pool id and its text is used.
    uint32_t metaStringID(int i) const override;
    void setMetaStringID(int i, uint32_t id, char flag);

    // Undefined until a reader sets it.
    char stationQualityFlag() const { return stationFlag; }
    void setStationQualityFlag(char flag) { stationFlag = flag; }

    // Meta values, string ids, meta flags and the core meta data back to their initial state.
    void clearMetaData();
    // The meta data, the sample flags and every container.
    void clearData();

    // Cruise and station label.
    QString metaFullName() const;
    // LOCAL_CDI_ID and EDMO code where the description has both, else cruise and station, after
    // "n: " for n from 0 on, and inside square brackets when asked.
    QString identifierString(int n, bool brackets) const;

private:
    bool isMetaIndex(int i) const { return i >= 0 && i < metaValues.size(); }
    bool isDataIndex(int i) const { return i >= 0 && i < static_cast<int>(containers.size()); }

    const QELCollectionInfo* layout;
    QList<int> activeIDs;
    std::vector<RVarDataContainer> containers;
    QStringList metaValues;
    std::vector<uint32_t> metaStringIDs;
    QByteArray metaFlags;
    QByteArray metaDefaultFlags;
    QByteArray sampleFlags;
    char stationFlag = '0';
    RCoreMetaData core;
};
