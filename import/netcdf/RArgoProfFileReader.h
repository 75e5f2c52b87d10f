#pragma once

#include "import/netcdf/RArgoFileReader.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// Reads Argo profile files (action 121) and CORA files (action 126): one station per profile
// ("N_PROF"), one sample per level ("N_LEVELS") with a primary value. CORA profiles without
// depths take them from their pressures. The file stays open from the preparation to the
// post-read action; the rows of each connected variable are read for runs of profiles at once.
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
    // The rows of one variable for a run of profiles, read with one library call: read a row at a
    // time, every profile and variable costs a call, a seek and a read of the file.
    template<typename T> struct RowBlock
    {
        int first = 0;
        int rows = 0;
        std::vector<T> data;
        // Per row: 1 read, 0 not yet read (the block's call failed), -1 unreadable.
        std::vector<signed char> state;
    };
    // Row p of a variable laid out over (N_PROF, N_LEVELS); null when it is laid out otherwise or
    // cannot be read. Valid until the next row of the same variable is asked for.
    const float* levelRow(int varId, int p);
    const char* levelFlagRow(int varId, int p);
    template<typename T, typename Get>
    const T* blockRow(std::unordered_map<int, RowBlock<T>>& blocks, int varId, int p, Get get);
    // Row p as levelRow gives it, NaN everywhere when there is none.
    void readLevels(int varId, int p, float* out);
    bool isProfileShaped(int varId);
    // The Argo flag of each character code as the target scheme takes it.
    const std::array<char, 256>& flagTable(const QELQualityFlagSet& target);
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
    std::vector<float> adjusted;
    std::vector<char> isSample;
    // The levels of the profile's samples, in order.
    std::vector<int> sampleLevels;
    QHash<int, bool> profileShaped;
    std::unordered_map<int, RowBlock<float>> valueBlocks;
    std::unordered_map<int, RowBlock<char>> flagBlocks;
    // Profiles a block holds, for about blockBytes of values.
    int blockRows = 1;
    static constexpr size_t blockBytes = 256 * 1024;
    // Made when the file is read: every reader of an import waits for its turn, and the tables
    // would be most of what it holds meanwhile.
    std::unique_ptr<std::array<std::array<char, 256>, QELQualityFlagSet::setCount>> flagTables;
    uint32_t flagTablesMade = 0;
};
