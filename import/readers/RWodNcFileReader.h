#pragma once

#include "import/netcdf/RNcFileReader.h"

#include <QString>

class RImportStation;
class RMessageList;

// Reads World Ocean Database netCDF profile files in the contiguous ragged layout: one cast is
// one station, its samples are the cast's rows of "z". Each data variable is read inside its own
// row of the cast and its own loaded values, in whatever numeric type the file stores it.
class RWodNcFileReader : public RNcFileReader
{
public:
    RWodNcFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);

    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    bool prepareReadyRead() override;
    int readStation(RImportStation* station, RMessageList* messages) override;
    // The meta values of cast castIndex into station; true.
    bool extractMetaValues(RMessageList* messages, RImportStation* station, int castIndex);

    // The name lists of the format on top of the base's shared resources.
    static void createWodResources();
    static void deleteWodResources();

    static const QString msgNWODNC;

private:
    // Element index of a loaded variable as a double in its own type; -1e10 when absent, outside
    // its values, not finite or equal to its fill value (dfltFill when it declares none).
    double castValue(const QString& name, int64_t index, double dfltFill) const;
    // The fixed-length text at index, up to its first NUL, untrimmed; empty outside the values.
    QString rawText(const QString& name, int64_t index) const;
    // Loads the variable unless its values could not fit in a file of this size.
    void loadBounded(int varId);
    // The netCDF type of a listed or loaded companion variable; 0 when unknown.
    int storedType(int varId) const;
    void fillCastData(RImportStation* station, int castIndex, int sampleCount);

    int64_t loadLimit = 0;
    QHash<int, int> companionTypes;
};
