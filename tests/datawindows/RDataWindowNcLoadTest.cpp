/*
 * Checks the bulk load of netCDF stations, which reads one sample index of one variable for a list
 * of stations at a time and sorts the values into the window's point arrays. A stub reader answers
 * with numbers built from variable, station and sample, so a value in a wrong slot is
 * recognisable, and it logs its calls. The collection is opened on a file holding just a
 * signature, then gets the stub as its reader, and after that the window calls ncLoadStations
 * directly.
 */
#include "datawindows/RDataWindow.h"

#include "collection/PNetCdfCollection.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "views/RView.h"

#include <algorithm>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using V = QELVariable;
constexpr double miss = -1e10;

// A netCDF file of a fixed number of samples per station whose bulk reads answer
// 1000 x netCDF index + 10 x station + sample, missing for sample 1 of station 7.
class BulkReader : public RNetCdfFileReader
{
public:
    // Four samples for every station. The map takes a variable ID to its netCDF index, shifted by
    // one so that mixing up the two would change the answers: temperature has ID 1 and index 2.
    BulkReader()
    {
        ncStatus = 0;
        primaryVarLength = 4;
        dataVarMap = {{0, 1}, {1, 2}, {2, 3}};
    }
    bool setupEmulation(QELCollectionInfo* info) override { return info != nullptr; }
    int setStation(int) override { return primaryVarLength; }
    bool extractMetaValues(QELStation*, int) override { return true; }
    int setHyperSlabCurrStatAllSmpls(int, RNcHyperSlab&) override { return 0; }
    int getData(int, RNcHyperSlab&, int, double*) override { return 0; }
    int getTextData(int, RNcHyperSlab&, int, char*) override { return 0; }
    void getCurrentPos(double* lon, double* lat, RNcHyperSlab&) override { *lon = *lat = miss; }
    double getCurrentTime(RNcHyperSlab&) override { return miss; }
    int stationCount(int& pos, int* counts) override
    {
        pos = 0;
        // One count per netCDF variable, as many as the storage passes room for.
        std::fill(counts, counts + std::max<size_t>(variables.size(), 1), 2);
        return 2;
    }
    QString getNcString(const QELVariable*, int) override { return QString(); }
    // Fills out with one value per station for a single sample index. For example, index 2,
    // station 5 and sample 3 give 2000 + 50 + 3 = 2053.
    int getFilteredSampleData(int ncVarIndex, int varId, int level, int count, const int* stationIds, double* out,
                              const QELSampleFilter*) override
    {
        calls.push_back({ncVarIndex, varId, level});
        for (int j = 0; j < count; ++j)
            out[j] = stationIds[j] == 7 && level == 1 ? miss : 1000.0 * ncVarIndex + 10 * stationIds[j] + level;
        return count;
    }

    struct Call
    {
        int ncIndex, varId, level;
        bool operator==(const Call& o) const { return ncIndex == o.ncIndex && varId == o.varId && level == o.level; }
    };
    std::vector<Call> calls;
};

QELCollectionInfo* definition()
{
    QELVarPtrList metas, datas;
    metas.append(new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 21));
    for (const char* name : {"Depth", "Temperature", "Salinity"})
        datas.append(new V(name, "", V::BASIC, 2, V::FLOAT));
    return new QELCollectionInfo(metas, datas, 0, {}, QELCollection::Ocean, QELCollection::Profiles,
                                 QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
}

} // namespace

TEST(RDataWindowNcLoad, BulkSlotsFollowStationTimesSamplesAndFitTheArrays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("file.nc");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These four bytes are the signature of a classic netCDF file. The stub reader supplies the
    // values, so no further content is needed.
    f.write(QByteArray("CDF\x01", 4));
    f.close();
    RCollection collection(path);
    collection.setCollection(new PNetCdfCollection(path, dir.path() + "/"));
    collection.open(QEL::ReadOnly);
    auto* reader = new BulkReader;
    // The definition stays owned by this test, which passes a plain pointer to setFileReader.
    std::unique_ptr<QELCollectionInfo> def(definition());
    ASSERT_TRUE(collection.setFileReader(reader, def.get()));
    ASSERT_EQ(collection.format(), NETCDF);

    RView view(nullptr, &collection);
    auto* w = new RDataWindow(&view, &collection, RDataWindow::SCATTER);
    view.setDataWin(w, 0);
    // Counts below stations x samples, as an inventory can give them.
    ASSERT_TRUE(w->initDataArrays(3, 2, false, false, false, false));
    int ids[] = {5, 7};
    QELVariable* x = collection.dataVar(1);
    QELVariable* y = collection.dataVar(0);
    QELVariable* z = collection.dataVar(2);
    ASSERT_EQ(w->ncLoadStations(2, ids, x, y, z, nullptr, nullptr), 8);
    // Room was requested for 3 points, but 2 stations of 4 samples take 8 slots, so the load must
    // enlarge the arrays itself.
    ASSERT_GE(w->field.capacity, 8);

    std::vector<double> xs(w->field.xData, w->field.xData + 8);
    std::vector<double> zs(w->field.zData, w->field.zData + 8);
    // The slot is the station's position times 4 plus the sample. Station 7 is at position 1, so
    // its missing sample 1 lands in slot 5: missing values keep their slot here instead of being
    // dropped.
    EXPECT_EQ(xs, (std::vector<double> {2050, 2051, 2052, 2053, 2070, miss, 2072, 2073}));
    EXPECT_EQ(zs, (std::vector<double> {3050, 3051, 3052, 3053, 3070, miss, 3072, 3073}));
    // The missing value in slot 5 is far below 2050 and must not enter the range.
    EXPECT_EQ(w->dataXMin, 2050);
    EXPECT_EQ(w->dataXMax, 2073);
    EXPECT_EQ(w->dataZMin, 3050);
    EXPECT_EQ(w->dataZMax, 3073);
    EXPECT_EQ(std::vector<int>(w->dataPointSet.sampleIndex.begin(), w->dataPointSet.sampleIndex.begin() + 8),
              (std::vector<int> {0, 1, 2, 3, 0, 1, 2, 3}));
    // Just the leading entries are compared, since the vectors may be longer than the number of
    // loaded stations.
    EXPECT_EQ(w->dataPointSet.firstPoint.mid(0, 2), (QVector<int> {0, 4}));
    EXPECT_EQ(w->dataPointSet.validIndex.mid(0, 2), (QVector<int> {0, 1}));
    // Slot 5 is flagged valid as well, although its X value is missing.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(w->field.valid[i], 1) << i;
    // One read per variable and sample index, with the variable's netCDF index.
    ASSERT_EQ(reader->calls.size(), 12u);
    // The reads go variable by variable, X first and Z last, with the samples in increasing order:
    // 3 variables times 4 samples make 12 calls.
    EXPECT_TRUE((reader->calls[0] == BulkReader::Call {2, 1, 0}));
    EXPECT_TRUE((reader->calls[11] == BulkReader::Call {3, 2, 3}));

    // Samples along one dimension: no bulk reads.
    reader->raggedMode = 1;
    // The return value 0 tells the caller that nothing was loaded this way.
    EXPECT_EQ(w->ncLoadStations(2, ids, x, y, z, nullptr, nullptr), 0);
}
