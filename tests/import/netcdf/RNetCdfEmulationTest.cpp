#include "import/netcdf/RNetCdfFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RVarConnector.h"
#include "import/netcdf/NcAccess.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "NcTestFiles.h"
#include "TestFiles.h"

#include <memory>

namespace {

// Counts the positions the domain operations read.
class CountingReader : public RNetCdfFileReader
{
public:
    using RNetCdfFileReader::RNetCdfFileReader;
    void getCurrentPos(double* lon, double* lat, RNcHyperSlab& slab) override
    {
        ++positionReads;
        RNetCdfFileReader::getCurrentPos(lon, lat, slab);
    }
    int positionReads = 0;
};

struct Emulated
{
    QTemporaryDir dir;
    std::unique_ptr<CountingReader> reader;
    QELCollectionInfo description{RMetaVarInfoSet::mandatoryMetaVars(NETCDF),
                                  QELVarPtrList(),
                                  0,
                                  {},
                                  QELCollection::GeneralField,
                                  QELCollection::GeneralType,
                                  QELQualityFlagSet::QEL,
                                  QELQualityFlagSet::QEL};

    // Analysed, every dimension used, meta variables connected and coordinates set.
    bool open(const QByteArray& cdl)
    {
        const QString path = ncgenFile(dir.path(), "f", cdl, "classic");
        reader = std::make_unique<CountingReader>(nullptr, path, QString());
        bool confirmed = false;
        if (!reader->analyzeImportFile(nullptr, true, false, false, confirmed))
            return false;
        for (RNcDimension& d : reader->dimensions)
            d.isUsed = 1;
        reader->setVariablesUsedStatus();
        reader->autoConnectTargetMetaVars(&description);
        return reader->setCoordinates() || reader->lonDimIndex >= 0;
    }
    int var(const char* name) const { return reader->ncVarIDFromName(QString::fromLatin1(name)); }
    RNcDimension& dim(const char* name) { return reader->dimensions[ncDimIndexOf(name, reader->dimensions)]; }
};

const QByteArray gridCdl = R"(netcdf f {
dimensions:
	time = 2 ;
	lat = 3 ;
	lon = 4 ;
variables:
	double time(time) ;
		time:units = "days since 2000-01-01" ;
	float lat(lat) ;
		lat:units = "degrees_north" ;
	float lon(lon) ;
		lon:units = "degrees_east" ;
	float sst(time, lat, lon) ;
data:
 time = 0, 1 ;
 lat = -10, 0, 10 ;
 lon = 0, 10, 20, 30 ;
}
)";

TEST(RNetCdfEmulation, GriddedFileWithDummyPrimaryNumbersStationsRowMajor)
{
    Emulated e;
    ASSERT_TRUE(e.open(gridCdl));
    RNetCdfFileReader& r = *e.reader;
    EXPECT_EQ(r.lonVarID, e.var("lon"));
    EXPECT_EQ(r.latVarID, e.var("lat"));
    EXPECT_EQ(r.timeVarID, e.var("time"));
    EXPECT_EQ(e.dim("lon").type, 4);
    EXPECT_EQ(e.dim("lat").type, 3);
    EXPECT_EQ(e.dim("time").type, 1);
    ASSERT_TRUE(r.setPrimaryVarInfo(-1, 1, 0));
    ASSERT_TRUE(r.setupEmulation(&e.description));
    int defining = -1;
    EXPECT_EQ(r.stationCount(defining, nullptr), 24);
    EXPECT_EQ(defining, e.var("sst"));
    EXPECT_EQ(e.description.dataType(), QELCollection::GeneralType);
    ASSERT_GE(e.description.dataVarCount(), 2);
    EXPECT_EQ(e.description.dataVar(0)->nameLabel(), "Dummy");
    EXPECT_EQ(r.dataVarMap.value(0), -1);
    // Data variables in name order after the primary one.
    EXPECT_EQ(e.description.dataVar(1)->nameLabel(), "lat");
    for (int s : {0, 5, 13, 23}) {
        EXPECT_EQ(r.setStation(s), 1);
        EXPECT_EQ(e.dim("time").currentIndex, s / 12) << s;
        EXPECT_EQ(e.dim("lat").currentIndex, (s / 4) % 3) << s;
        EXPECT_EQ(e.dim("lon").currentIndex, s % 4) << s;
    }
}

TEST(RNetCdfEmulation, DepthPrimaryGivesProfilesAndDoesNotNumberStations)
{
    Emulated e;
    QByteArray cdl = gridCdl;
    cdl.replace("\tlon = 4 ;\n", "\tlon = 4 ;\n\tdepth = 5 ;\n");
    cdl.replace("\tfloat sst(time, lat, lon) ;\n",
                "\tfloat sst(time, lat, lon) ;\n\tfloat depth(depth) ;\n\t\tdepth:units = \"m\" ;\n"
                "\tfloat temp(time, depth, lat, lon) ;\n");
    ASSERT_TRUE(e.open(cdl));
    RNetCdfFileReader& r = *e.reader;
    ASSERT_TRUE(r.setPrimaryVar(e.var("depth")));
    EXPECT_EQ(e.dim("depth").isLeadDim, 1);
    EXPECT_EQ(r.primaryVarLength, 5);
    ASSERT_TRUE(r.setupEmulation(&e.description));
    EXPECT_EQ(e.description.dataType(), QELCollection::Profiles);
    int defining = -1;
    EXPECT_EQ(r.stationCount(defining, nullptr), 24);
    EXPECT_EQ(r.setStation(7), 5);
    EXPECT_EQ(e.dim("depth").currentIndex, 0);
}

TEST(RNetCdfEmulation, StationListThinsToTheMaximumAndSamplesItsDomainSparsely)
{
    Emulated e;
    ASSERT_TRUE(e.open(R"(netcdf f {
dimensions:
	station = 1200000 ;
variables:
	float lat(station) ;
		lat:units = "degrees_north" ;
	float lon(station) ;
		lon:units = "degrees_east" ;
}
)"));
    CountingReader& r = *e.reader;
    EXPECT_EQ(r.lonDimIndex, r.latDimIndex);
    EXPECT_EQ(e.dim("station").type, 3);
    ASSERT_TRUE(r.setPrimaryVarInfo(-1, 1, 0));
    ASSERT_TRUE(r.setupEmulation(&e.description));
    EXPECT_EQ(r.setLonLatIncrements(2000000), 1200000);
    EXPECT_EQ(e.dim("station").subsetStride, 1);
    EXPECT_EQ(r.setLonLatIncrements(300000), 300000);
    EXPECT_EQ(e.dim("station").subsetStride, 4);
    EXPECT_EQ(e.dim("station").count, 300000u);
    r.positionReads = 0;
    r.mapDomain(true);
    EXPECT_GT(r.positionReads, 2000);
    EXPECT_LE(r.positionReads, 2501);
}

TEST(RNetCdfEmulation, GridDomainIsSampledAlongItsEdgesAndBoxesPickSubsets)
{
    {
        Emulated e;
        QByteArray cdl = gridCdl;
        cdl.replace("lat = 3 ;", "lat = 200 ;").replace("lon = 4 ;", "lon = 300 ;");
        cdl.truncate(cdl.indexOf("data:"));
        cdl += "}\n";
        ASSERT_TRUE(e.open(cdl));
        e.reader->positionReads = 0;
        e.reader->mapDomain(true);
        EXPECT_GT(e.reader->positionReads, 150);
        EXPECT_LE(e.reader->positionReads, 4 * 51);
    }
    Emulated e;
    ASSERT_TRUE(e.open(gridCdl));
    RNetCdfFileReader& r = *e.reader;
    ASSERT_TRUE(r.setPrimaryVarInfo(-1, 1, 0));
    ASSERT_TRUE(r.setupEmulation(&e.description));
    const QELMapDomain full = r.mapDomain(true);
    EXPECT_DOUBLE_EQ(full.longitudeRange(), 30);
    EXPECT_DOUBLE_EQ(full.latitudeRange(), 20);
    const struct
    {
        double west, east, south, north;
        int lonStart, lonEnd, latStart, latEnd, stations;
    } boxes[] = {
        {5, 25, -5, 15, 1, 2, 1, 2, 8},
        // No grid position inside: the full ranges stay.
        {100, 120, 50, 60, 0, 3, 0, 2, 24},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.west);
        EXPECT_EQ(r.setDomain(b.west, b.east, b.south, b.north, 300000), b.stations);
        EXPECT_EQ(e.dim("lon").subsetStart, b.lonStart);
        EXPECT_EQ(e.dim("lon").subsetEnd, b.lonEnd);
        EXPECT_EQ(e.dim("lat").subsetStart, b.latStart);
        EXPECT_EQ(e.dim("lat").subsetEnd, b.latEnd);
    }
    EXPECT_EQ(r.setFullDomain(), 24);
}

const QByteArray raggedCdl = R"(netcdf f {
dimensions:
	profile = 4 ;
	obs = 9 ;
variables:
	int rowSize(profile) ;
		rowSize:sample_dimension = "obs" ;
	float lat(profile) ;
		lat:units = "degrees_north" ;
	float lon(profile) ;
		lon:units = "degrees_east" ;
	float temp(obs) ;
	float pres(obs) ;
		pres:units = "dbar" ;
data:
 rowSize = 3, 0, 2, 4 ;
 lat = 1, 2, 3, 4 ;
 lon = 5, 6, 7, 8 ;
}
)";

TEST(RNetCdfEmulation, RaggedRowsGiveOffsetsAndSizesAlsoWhenThinned)
{
    Emulated e;
    ASSERT_TRUE(e.open(raggedCdl));
    RNetCdfFileReader& r = *e.reader;
    ASSERT_TRUE(r.setPrimaryVarInfo(e.var("pres"), 0, 0));
    EXPECT_EQ(r.sampleCountVar, r.variables[size_t(e.var("rowSize"))].get());
    ASSERT_TRUE(r.setupEmulation(&e.description));
    int defining = -1;
    EXPECT_EQ(r.stationCount(defining, nullptr), 4);
    const struct
    {
        int station, profile, size, offset;
    } full[] = {{0, 0, 3, 0}, {1, 1, 0, 3}, {2, 2, 2, 3}, {3, 3, 4, 5}};
    for (const auto& c : full) {
        EXPECT_EQ(r.setStation(c.station), c.size) << c.station;
        EXPECT_EQ(e.dim("profile").currentIndex, c.profile);
        EXPECT_EQ(e.dim("obs").currentIndex, c.offset);
    }
    // Every second profile from the second on: offsets and sizes follow the profile taken.
    RNcDimension& profile = e.dim("profile");
    profile.subsetStart = 1;
    profile.subsetStride = 2;
    profile.count = 2;
    EXPECT_EQ(r.setStationIndexingPrms(), 2);
    const struct
    {
        int station, profile, size, offset;
    } thinned[] = {{0, 1, 0, 3}, {1, 3, 4, 5}};
    for (const auto& c : thinned) {
        EXPECT_EQ(r.setStation(c.station), c.size) << c.station;
        EXPECT_EQ(e.dim("profile").currentIndex, c.profile);
        EXPECT_EQ(e.dim("obs").currentIndex, c.offset);
    }
}

TEST(RNetCdfEmulation, UnreadablePrimaryVariablesAreRefused)
{
    Emulated e;
    ASSERT_TRUE(e.open(raggedCdl));
    RNetCdfFileReader& r = *e.reader;
    // A count variable, and in ragged mode a primary variable without row counts.
    for (const char* name : {"rowSize", "lat"}) {
        ASSERT_TRUE(r.setPrimaryVarInfo(e.var(name), 0, 0));
        EXPECT_FALSE(r.setupEmulation(&e.description)) << name;
        EXPECT_EQ(e.description.dataVarCount(), 0);
    }
    EXPECT_FALSE(r.setPrimaryVarInfo(99, 0, 0));
    EXPECT_FALSE(r.setPrimaryVar(-1));
}

QByteArray viewDocument(const QByteArray& emulationAttributes, const QByteArray& latDimension,
                        const char* root = "View")
{
    return QByteArray("<?xml version=\"1.0\"?>\n<") + root + " collection=\"f\" xview=\"0.20\">\n"
        + " <NetcdfEmulation " + emulationAttributes + ">\n" + latDimension
        + "  <Dimension index=\"2\" varID=\"2\" incIDX=\"2\" length=\"2\"/>\n"
          "  <Dimension index=\"0\" varID=\"0\"/>\n"
          "  <MetaVariable index=\"3\" trgVID=\"3\" colID=\"2\" cnvFactor=\"2\" cnvOffset=\"-1\"/>\n"
          "  <MetaVariable index=\"4\" trgVID=\"4\" colID=\"1\"/>\n"
          "  <MetaVariables><digits_counts>0,0,0,4,4,0,0,0,0,0,0</digits_counts></MetaVariables>\n"
          "  <Variables><digits_counts>1,2,3</digits_counts></Variables>\n"
          " </NetcdfEmulation>\n</"
        + root + ">\n";
}

const QByteArray goodLat = "  <Dimension index=\"1\" varID=\"1\" strtIDX=\"1\" endIDX=\"2\" length=\"2\"/>\n";
const QByteArray dummyPrimary = "primaryVarID=\"-1\" dmyPrimaryVarVal=\"2.5\" primaryVarLength=\"1\"";

TEST(RNetCdfEmulation, SavedEmulationIsRestored)
{
    Emulated e;
    ASSERT_TRUE(e.open(gridCdl));
    RNetCdfFileReader& r = *e.reader;
    RFileReader::disconnectTargetVars(r.metaVarConnections());
    const QString path = e.dir.filePath("v.xview");
    writeFile(path, viewDocument(dummyPrimary, goodLat));
    ASSERT_TRUE(r.loadEmulation(path, &e.description));
    int id = 0;
    int levels = 0;
    double value = 0;
    r.primaryVarInfo(id, levels, value);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(e.dim("lat").subsetStart, 1);
    EXPECT_EQ(e.dim("lat").subsetEnd, 2);
    EXPECT_EQ(e.dim("lat").count, 2u);
    EXPECT_EQ(e.dim("lon").subsetStride, 2);
    EXPECT_EQ(e.dim("lon").count, 2u);
    ASSERT_NE(r.metaVarConnector(3), nullptr);
    EXPECT_EQ(r.metaVarConnector(3)->infileID(), e.var("lon"));
    EXPECT_EQ(r.metaVarConnector(3)->factor(), 2);
    EXPECT_EQ(r.metaVarConnector(3)->offset(), -1);
    EXPECT_EQ(r.variables[size_t(e.var("lon"))]->cnvFactor, 2);
    EXPECT_EQ(r.variables[size_t(e.var("lon"))]->cnvOffset, -1);
    EXPECT_EQ(r.lonVarID, e.var("lon"));
    EXPECT_EQ(r.latVarID, e.var("lat"));
    EXPECT_EQ(e.description.metaVar(3)->decimalCount(), 4);
    EXPECT_EQ(e.description.metaVar(0)->decimalCount(), 0);
    EXPECT_EQ(r.dataDigitsCounts, (QList<int>{1, 2, 3}));
    // Two latitudes by two of the four longitudes, two times.
    int defining = -1;
    EXPECT_EQ(r.stationCount(defining, nullptr), 8);
    ASSERT_TRUE(r.setupEmulation(&e.description));
    EXPECT_EQ(e.description.dataVar(0)->decimalCount(), 1);
    EXPECT_EQ(e.description.dataVar(1)->decimalCount(), 2);
}

TEST(RNetCdfEmulation, BrokenSavedEmulationsAreRefusedOrLoseOnlyTheirBadSubset)
{
    const QByteArray noElement = "<?xml version=\"1.0\"?>\n<View collection=\"f\" xview=\"0.20\"/>\n";
    const struct
    {
        const char* what;
        QByteArray document;
        bool loads;
    } cases[] = {
        {"not a view", viewDocument(dummyPrimary, goodLat, "view"), false},
        {"no emulation", noElement, false},
        {"not xml", "<View", false},
        {"document type declared",
         viewDocument(dummyPrimary, goodLat).replace("<View ", "<!DOCTYPE View [<!ENTITY a \"aaaa\">]>\n<View "), false},
        {"primary out of range", viewDocument("primaryVarID=\"99\"", goodLat), false},
        {"stride 0", viewDocument(dummyPrimary, "  <Dimension index=\"1\" varID=\"1\" incIDX=\"0\"/>\n"), true},
        {"end past length", viewDocument(dummyPrimary, "  <Dimension index=\"1\" varID=\"1\" endIDX=\"3\"/>\n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Emulated e;
        ASSERT_TRUE(e.open(gridCdl));
        RNetCdfFileReader& r = *e.reader;
        RFileReader::disconnectTargetVars(r.metaVarConnections());
        const QString path = e.dir.filePath("v.xview");
        writeFile(path, c.document);
        EXPECT_EQ(r.loadEmulation(path, &e.description), c.loads);
        // The latitude subset is never taken.
        EXPECT_EQ(e.dim("lat").subsetStart, 0);
        EXPECT_EQ(e.dim("lat").subsetStride, 1);
        EXPECT_EQ(e.dim("lat").subsetEnd, 2);
        EXPECT_EQ(e.dim("lat").count, 3u);
        if (c.loads)
            continue;
        EXPECT_EQ(r.metaVarConnectionCount(), 0);
        EXPECT_EQ(r.primaryVarID, -1);
        EXPECT_FALSE(r.emulationValid);
        EXPECT_EQ(e.dim("lon").subsetStride, 1);
        EXPECT_EQ(r.variables[size_t(e.var("lon"))]->cnvFactor, 1);
    }
}

} // namespace
