#include "import/netcdf/RNcFileReader.h"

#include "import/RImporter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "FileMutations.h"
#include "TestFiles.h"
#include "TestPaths.h"

namespace {

// The whole inventory and every load a fixed-layout reader does, then reads at the edges of each
// loaded region. Damaged files must fail quietly.
void readEverything(RImporter& importer, const QString& path)
{
    RNcFileReader reader(&importer, path, QString());
    if (!reader.open())
        return;
    reader.inquireDimInfos(nullptr);
    reader.inquireVarInfos(nullptr);
    reader.loadMetaVarDataFromFile();
    reader.loadDataVarDataFromFile();
    for (int sizeVar : reader.rowSizeVarIds) {
        reader.loadVarData(sizeVar);
        reader.setRowOffsets(sizeVar);
        const int64_t rows = reader.rowCount(sizeVar);
        for (int64_t r : {int64_t(0), rows - 1, rows})
            reader.row(sizeVar, r);
    }
    for (auto it = reader.varIdByName.cbegin(); it != reader.varIdByName.cend(); ++it) {
        const int64_t n = reader.loadedElementCount(it.value());
        for (int64_t i : {int64_t(0), n - 1, n, n + 1000}) {
            reader.ncFloatValue(it.key(), i, 0);
            reader.ncIntValue(it.key(), i, 0);
            reader.ncStringValue(it.key(), i, QString());
        }
    }
    reader.createImportVarsFromImportFile(nullptr, nullptr);
    reader.close();
}

} // namespace

TEST(NcMutation, DamagedRealFilesReadAsFailuresNeverAsCrashes)
{
    struct Row
    {
        const char* file;
        int collectionTemplate;
        uint32_t seed;
        // Damage inside an HDF5 container corrupts the heap of the HDF5 library itself (seen in
        // its close), which no caller can prevent; such files get the truncations only.
        bool hdf5;
    };
    const Row rows[] = {{"argo/D2900313_001.nc", 3, 11, false},
                        {"argo/BR2902746_001.nc", 3, 12, false},
                        {"argo/D4902337_219.nc", 3, 13, false},
                        {"wod/ocldb1570984477.6279_OSD.nc", 20, 14, true}};
    QTemporaryDir dir;
    RImporter importer;
    for (const Row& row : rows) {
        RNcFileReader::createNcResources();
        RNcFileReader::setCollectionInfoAndVarNameLists(row.collectionTemplate);
        const QByteArray original = fileBytes(sharedDataDir() + "samples/" + row.file);
        ASSERT_FALSE(original.isEmpty()) << row.file;
        readEverything(importer, sharedDataDir() + "samples/" + row.file);
        const QString path = dir.filePath("mutated.nc");
        for (const FileMutation& m : fileMutations(original, row.seed, row.hdf5 ? 72 : 36)) {
            if (row.hdf5 && !m.what.startsWith(QLatin1String("truncated")))
                continue;
            SCOPED_TRACE(std::string(row.file) + ": " + m.what.toStdString());
            ASSERT_TRUE(writeFile(path, m.bytes));
            readEverything(importer, path);
        }
        RNcFileReader::deleteNcResources();
    }
}
