#pragma once

#include "import/netcdf/RArgoFileReader.h"

#include <QHash>
#include <QString>

#include <vector>

// Reads Argo profile files (action 121) and CORA files (action 126): one station per profile
// ("N_PROF"), one sample per level ("N_LEVELS") with a primary value. CORA profiles without
// depths take them from their pressures. The file stays open from the preparation to the
// post-read action; every profile reads one row per connected variable.
class RArgoProfFileReader : public RArgoFileReader
{
public:
    using RArgoFileReader::RArgoFileReader;

    // collectionTemplate 3 Argo, 5 CORA.
    static void createArgoProfResources(int collectionTemplate);
    static void deleteArgoProfResources();
    // The template of the resources; -1 while there are none.
    static int resourceTemplate() { return collTemplate; }
    static bool isAcceptableFileType(int code);

    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    // CORA files without a depth variable take both depths from their pressures.
    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* nameMap) override;
    bool prepareReadyRead() override;
    int readStation(RImportStation* station, RMessageList* messages) override;
    // False when the profile has no position.
    bool extractMetaValues(RImportStation* station, int index);

    static const QString msgNARGOPROF;

private:
    // Row p of a variable laid out over (N_PROF, N_LEVELS); NaN everywhere when it is laid out
    // otherwise or cannot be read.
    void readLevels(int varId, int p, float* out);
    // The flag characters of row p; false (and nothing usable) on the same grounds.
    bool readLevelFlags(int varId, int p, char* out);
    bool isProfileShaped(int varId);
    // The CORA depths from pressures into the primary and adjusted work arrays; the number of
    // converted pressures, 0 when a needed variable or fill value is missing.
    int depthsFromPressures(int p, double latitude, float& presFill, float& adjFill, int& presQc, int& adjQc);
    // 0 for the file variable of the depths (or the pressures in their place), 1 for the adjusted
    // ones, -1 for any other.
    int depthOrigin(int infileID) const;

    static constexpr int coraTemplate = 5;
    static int collTemplate;

    QString lastPlatformNumber;
    int lastCycleNumber = -1;
    int cycleRepeatCount = -1;
    bool depthsOnlyFromPressures = false;
    // File ids of DEPH and PRES, then of DEPH_ADJUSTED and PRES_ADJUSTED; -1 for those missing.
    int depthIds[2][2] = {{-1, -1}, {-1, -1}};
    int levelCount = 0;
    std::vector<float> primary;
    std::vector<float> values;
    std::vector<float> errors;
    std::vector<char> flags;
    std::vector<float> adjusted;
    std::vector<char> isSample;
    QHash<int, bool> profileShaped;
};
