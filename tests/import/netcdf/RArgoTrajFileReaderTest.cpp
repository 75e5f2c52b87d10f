#include "import/netcdf/RArgoTrajFileReader.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/RImportStation.h"
#include "util/RMessageList.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ArgoReaderRun.h"
#include "NcTestFiles.h"
#include "import/ImportRunSupport.h"

namespace {

constexpr double miss = -1e10;

// Four cycles over 14 measurements. Cycle 1 lies at 4, 5, 6, 8, 9 and 10 with 7 of cycle 2
// between them; 4 and 8 have no time and 5 no position. The last cycle number is the fill.
const char* trajCdl = R"(netcdf traj {
dimensions:
    N_CYCLE = 4 ;
    N_MEASUREMENT = UNLIMITED ;
    STRING1 = 1 ;
    STRING8 = 8 ;
    STRING32 = 32 ;
    STRING4 = 4 ;
variables:
    char DATA_TYPE(STRING32) ;
    char FORMAT_VERSION(STRING4) ;
    char PLATFORM_NUMBER(STRING8) ;
    char DATA_MODE(N_CYCLE) ;
    int CYCLE_NUMBER_INDEX(N_CYCLE) ;
        CYCLE_NUMBER_INDEX:_FillValue = 99999 ;
    double JULD_ASCENT_START(N_CYCLE) ;
        JULD_ASCENT_START:units = "days since 1950-01-01 00:00:00 UTC" ;
        JULD_ASCENT_START:_FillValue = 999999. ;
    float REPRESENTATIVE_PARK_PRESSURE(N_CYCLE) ;
        REPRESENTATIVE_PARK_PRESSURE:_FillValue = 99999.f ;
    int CYCLE_NUMBER(N_MEASUREMENT) ;
        CYCLE_NUMBER:_FillValue = 99999 ;
    double JULD(N_MEASUREMENT) ;
        JULD:units = "days since 1950-01-01 00:00:00 UTC" ;
        JULD:_FillValue = 999999. ;
    char JULD_QC(N_MEASUREMENT) ;
    double JULD_ERROR(N_MEASUREMENT) ;
    double LATITUDE(N_MEASUREMENT) ;
        LATITUDE:_FillValue = 99999. ;
    double LONGITUDE(N_MEASUREMENT) ;
        LONGITUDE:_FillValue = 99999. ;
    float PRES(N_MEASUREMENT) ;
        PRES:_FillValue = 99999.f ;
    char PRES_QC(N_MEASUREMENT) ;
    float PRES_ERROR(N_MEASUREMENT) ;
        PRES_ERROR:_FillValue = 99999.f ;
data:
 DATA_TYPE = "Argo trajectory" ;
 FORMAT_VERSION = "3.1 " ;
 PLATFORM_NUMBER = "6900002" ;
 DATA_MODE = "RDAR" ;
 CYCLE_NUMBER_INDEX = 0, 1, 2, 99999 ;
 JULD_ASCENT_START = 25000.5, 999999, 25002, 25003 ;
 REPRESENTATIVE_PARK_PRESSURE = 12.3456789, 99999, 1000, 1000 ;
 CYCLE_NUMBER = 0, 0, 0, 0, 1, 1, 1, 2, 1, 1, 1, 2, 2, 99999 ;
 JULD = 100, 100.1, 100.2, 100.3, 999999, 25000.5, 25000.75, 25001, 999999, 25001.25, 25001.5, 25002, 25002.5, 25003 ;
 JULD_QC = "11111111111111" ;
 JULD_ERROR = 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1 ;
 LATITUDE = 1, 1, 1, 1, 2, 99999, 3, 9, 4, 5, 6, 9, 9, 9 ;
 LONGITUDE = 1, 1, 1, 1, 2, 99999, -3, 9, -4, -5, -6, 9, 9, 9 ;
 PRES = 0, 1, 2, 3, 4, 5, 6, 7, 8, 99999, 10, 11, 12, 13 ;
 PRES_QC = "11112123414341" ;
 PRES_ERROR = 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 99999, 0.5, 0.5, 0.5 ;
}
)";

} // namespace

TEST(RArgoTrajFileReader, CyclesGiveTheirTimedMeasurementsInOrder)
{
    QTemporaryDir dir;
    ArgoReaderRun run(122, ncgenFile(dir.path(), "t", trajCdl, "nc4"));
    ASSERT_TRUE(run.analyzed) << run.messages.lines.join('\n').toStdString();
    ASSERT_TRUE(run.prepared);

    // Stop at cycle 1 to look at its containers.
    std::vector<ArgoStation> stations = run.readAll(2);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(run.results, (std::vector<int>{4, 4}));
    const ArgoStation& s = stations[1];
    EXPECT_EQ(s.cruise, "6900002");
    EXPECT_EQ(s.label, "1_D");
    // Timed by measurement 5, placed at 6, the first with a position.
    EXPECT_EQ(s.date.left(19), "2018-06-13T12:00:00");
    EXPECT_EQ(s.longitude, -3);
    EXPECT_EQ(s.latitude, 3);

    // 25000.5 days after 1950-01-01 is noon of 13 June 2018, day 164 of 365.
    ASSERT_EQ(s.primary.size(), 4u);
    EXPECT_NEAR(s.primary[0], 2018 + 163.5 / 365, 1e-9);
    EXPECT_NEAR(s.primary[1], 2018 + 163.75 / 365, 1e-9);
    EXPECT_NEAR(s.primary[3], 2018 + 164.5 / 365, 1e-9);
    EXPECT_FALSE(s.containers[0].hasErrors);

    const int pres = run.dataIndex("Pressure (original)");
    ASSERT_EQ(pres, 7);
    const RVarDataContainer& p = s.containers[size_t(pres)];
    EXPECT_EQ(p.values, (std::vector<double>{5, 6, miss, 10}));
    EXPECT_EQ(p.nonMissDataCount, 3);
    EXPECT_EQ(p.flags.at(0), '1');
    EXPECT_EQ(p.flags.at(1), '2');
    EXPECT_EQ(p.flags.at(3), '4');
    ASSERT_TRUE(p.hasErrors);
    EXPECT_EQ(p.errors[0], 0.5);
    EXPECT_EQ(p.errors[3], miss);

    const int ascent = run.metaIndex("Ascent Start Time");
    const int park = run.metaIndex("Representative Park Pressure");
    ASSERT_GE(ascent, 0);
    ASSERT_GE(park, 0);
    EXPECT_EQ(run.metaByStation[0][ascent].left(19), "2018-06-13T12:00:00");
    EXPECT_EQ(run.metaByStation[0][park], "12.3457");
    EXPECT_EQ(run.metaByStation[1][ascent], "");
    EXPECT_EQ(run.metaByStation[1][park], "");

    // Cycle 2 without 7's neighbours of cycle 1; the fill cycle gives no station.
    stations = run.readAll();
    EXPECT_EQ(run.results, (std::vector<int>{4, 4, 3, 0, 0}));
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0].label, "2_A");
    EXPECT_EQ(stations[0].longitude, 9);
    EXPECT_TRUE(run.reader->isAtEnd());
    EXPECT_EQ(run.messages.lines, QStringList());
}

// A file without adjusted times imported into a new collection: only the times become decimal
// years, whichever place the collection gives the variables after them.
TEST(RArgoTrajFileReader, ANewCollectionConvertsTheTimesAndNothingElse)
{
    QTemporaryDir dir;
    const QString path = ncgenFile(dir.path(), "6900002_Rtraj", trajCdl, "nc4");
    ASSERT_FALSE(path.isEmpty());
    runtest::RunWindow win;
    win.batch = true;
    {
        RImporter importer(&win, RImporter::ArgoTrajectoryAction);
        importer.importData(path);
        EXPECT_EQ(importer.writtenStationCount(), 3) << importer.messageList()->lines.join('\n').toStdString();
    }
    ASSERT_TRUE(win.manager.isCollectionOpen());
    RCollection* made = win.manager.collection();
    ASSERT_EQ(made->stationCount(), 3);
    QStringList labels;
    for (int i = 0; i < made->dataVarCount(); ++i)
        labels << made->dataVar(i)->nameLabel();
    EXPECT_FALSE(labels.contains("Time UTC (adjusted)")) << labels.join(", ").toStdString();
    // Cycle 1: measurements 5, 6, 9 and 10.
    RStation st(made, 10);
    int cycle = -1;
    for (int id = 0; id < made->stationCount() && cycle < 0; ++id) {
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        if (st.metaName().startsWith("1_D"))
            cycle = id;
    }
    ASSERT_GE(cycle, 0);
    ASSERT_EQ(st.sampleCount(), 4);
    const struct
    {
        const char* variable;
        std::vector<double> values;
        double tolerance;
    } cases[] = {
        {"Time UTC (original)",
         {2018 + 163.5 / 365, 2018 + 163.75 / 365, 2018 + 164.25 / 365, 2018 + 164.5 / 365},
         1e-9},
        {"Longitude", {miss, -3, -5, -6}, 0},
        {"Latitude", {miss, 3, 5, 6}, 0},
        {"Pressure (original)", {5, 6, miss, 10}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        const int index = labels.indexOf(QLatin1String(c.variable));
        ASSERT_GE(index, 0) << labels.join(", ").toStdString();
        for (int k = 0; k < 4; ++k) {
            const double expected = c.values[size_t(k)];
            if (expected == miss)
                EXPECT_EQ(st.value(made->dataVar(index), k), miss) << k;
            else
                EXPECT_NEAR(st.value(made->dataVar(index), k), expected, c.tolerance) << k;
        }
    }
    win.manager.closeCollection(true, true);
}
