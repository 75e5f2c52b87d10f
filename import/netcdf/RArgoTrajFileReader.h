#pragma once

#include "import/netcdf/RArgoFileReader.h"

#include <QHash>
#include <QSet>

#include <cstdint>
#include <vector>

// Reads Argo trajectory files (action 122): one station per cycle of "CYCLE_NUMBER_INDEX", whose
// samples are the cycle's timed measurements in measurement order. Everything is loaded once and
// the file is closed before the first station.
class RArgoTrajFileReader : public RArgoFileReader
{
public:
    using RArgoFileReader::RArgoFileReader;

    static void createArgoTrajResources();
    static void deleteArgoTrajResources();
    static bool hasArgoTrajResources() { return resources; }
    static bool isAcceptableFileType(int code);

    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    bool prepareReadyRead() override;
    int readStation(RImportStation* station, RMessageList* messages) override;
    // Always true.
    bool extractMetaValues(RImportStation* station, int index, int cycleNumber, double longitude, double latitude,
                           double time, RDateTime referenceDateTime);

    static const QString msgNARGOTRAJ;

private:
    static inline bool resources = false;

    int64_t measurementCount = 0;
    // Timed measurements by cycle number, in measurement order: built in one pass.
    QHash<int, std::vector<int64_t>> timedByCycle;
    // Variables laid out over N_MEASUREMENT alone; others give no samples.
    QSet<int> measurementShaped;
};
