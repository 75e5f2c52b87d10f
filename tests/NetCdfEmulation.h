#pragma once

#include "collection/QELCollectionInfo.h"
#include "collection/QELVarPtrList.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/netcdf/RNetCdfFileReader.h"

#include <QString>

#include <memory>

// A netCDF file opened by the generic reader with an emulation set up in code, as the set-up
// wizard makes one: every dimension used, the primary variable, the meta variables connected
// by their labels, the coordinates. The storage's setupEmulation completes it.

// The source description of a netCDF file: its mandatory meta variables, no data variables yet.
inline std::unique_ptr<QELCollectionInfo> netCdfSourceDescription()
{
    return std::make_unique<QELCollectionInfo>(RMetaVarInfoSet::mandatoryMetaVars(NETCDF), QELVarPtrList(), 0,
                                               QELCollectionInfo::KeyVarMap(), QELCollection::DataField(0),
                                               QELCollection::DataType(0), QELQualityFlagSet::QFSetID(0),
                                               QELQualityFlagSet::QFSetID(0));
}

// Null when the file does not open. Samples run along sampleDim (the primary variable's first
// dimension when null); levels 0: that dimension's length.
inline std::unique_ptr<RNetCdfFileReader> emulatedNetCdfReader(const QString& path, const char* primary,
                                                              QELCollectionInfo* description,
                                                              const char* sampleDim = nullptr, int levels = 0,
                                                              bool treatAsRemote = false)
{
    auto reader = std::make_unique<RNetCdfFileReader>(nullptr, path, QString(), QString(), treatAsRemote);
    bool confirmed = false;
    if (!reader->analyzeImportFile(nullptr, true, false, false, confirmed))
        return nullptr;
    for (RNcDimension& d : reader->dimensions)
        d.isUsed = 1;
    const int index = primary ? reader->ncVarIDFromName(QString::fromLatin1(primary)) : -1;
    const int lead = sampleDim ? reader->dimIndexOf(QString::fromLatin1(sampleDim)) : -1;
    reader->setPrimaryVarInfo(index, levels > 0 || lead < 0 ? levels : int(reader->dimensions[lead].length), 0);
    if (lead >= 0) {
        for (RNcDimension& d : reader->dimensions)
            d.isLeadDim = 0;
        reader->dimensions[lead].isLeadDim = 1;
    }
    reader->setVariablesUsedStatus();
    reader->autoConnectTargetMetaVars(description);
    reader->setCoordinates();
    return reader;
}
