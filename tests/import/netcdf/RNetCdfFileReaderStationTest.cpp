#include "import/netcdf/RNetCdfFileReader.h"

#include "collection/PNetCdfCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "collection/RNcHyperSlab.h"
#include "util/Calendar.h"

#include "NcTestFiles.h"
#include "NetCdfEmulation.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr double miss = -1e10;

// Four stations with positions beyond the usual ranges and one without time.
const QByteArray stationsCdl = R"(netcdf stations {
dimensions:
	profile = 4 ;
variables:
	double lon(profile) ;
		lon:units = "degrees_east" ;
	double lat(profile) ;
		lat:units = "degrees_north" ;
	double time(profile) ;
		time:units = "days since 1950-01-01" ;
	float temp(profile) ;
data:
	lon = -10.5, 370, 0, 5 ;
	lat = 10, 95, -95, 0 ;
	time = 0.5, _, 1, 2 ;
	temp = 1, 2, 3, 4 ;
}
)";

// A time series of three times at two places.
const QByteArray seriesCdl = R"(netcdf series {
dimensions:
	time = 3 ;
	station = 2 ;
variables:
	double time(time) ;
		time:units = "days since 2000-01-01" ;
	double lon(station) ;
		lon:units = "degrees_east" ;
	double lat(station) ;
		lat:units = "degrees_north" ;
	float temp(station, time) ;
data:
	time = 0, 366, _ ;
	lon = 1, 2 ;
	lat = 3, 4 ;
	temp = 1, 2, 3, 4, 5, 6 ;
}
)";

struct Opened
{
    QTemporaryDir dir;
    QELCollection handle;
    std::unique_ptr<QELCollectionInfo> description = netCdfSourceDescription();
    RNetCdfFileReader* reader = nullptr;

    // The file as a collection: a dummy or time primary variable with levels samples per station.
    bool open(const QByteArray& cdl, int primary, int levels, const char* sampleDim = nullptr)
    {
        const QString path = ncgenFile(dir.path(), "file", cdl);
        std::unique_ptr<RNetCdfFileReader> r = emulatedNetCdfReader(path, nullptr, description.get(), sampleDim);
        if (!r)
            return false;
        r->setPrimaryVarInfo(primary, levels, 0);
        if (sampleDim)
            r->dimensions[r->dimIndexOf(QString::fromLatin1(sampleDim))].isLeadDim = 1;
        auto* storage = new PNetCdfCollection(path, dir.path() + "/");
        handle.setCollection(storage);
        if (handle.open(QEL::ReadOnly) != QEL::CollReadOnly || !storage->setFileReader(r.get(), description.get()))
            return false;
        reader = r.release();
        return true;
    }
};

} // namespace

TEST(RNetCdfFileReaderStation, MetaValuesPositionAndTime)
{
    struct Case
    {
        int levels;
        const char* type;
    } cases[] = {{300, "C"}, {250, "B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        Opened o;
        ASSERT_TRUE(o.open(stationsCdl, -1, c.levels));
        ASSERT_EQ(o.handle.stationCount(), 4);
        QELStation station(&o.handle, c.levels);
        ASSERT_EQ(station.readData(0), QEL::NoErr);
        EXPECT_STREQ(station.textValue(o.handle.metaVar(QELVariable::METASTATION), 0), "1");
        EXPECT_STREQ(station.textValue(o.handle.metaVar(QELVariable::METATYPE), 0), c.type);
        EXPECT_STREQ(station.textValue(o.handle.metaVar(QELVariable::METACRUISE), 0), "file.nc");
    }

    Opened o;
    ASSERT_TRUE(o.open(stationsCdl, -1, 1));
    struct Position
    {
        double lon;
        double lat;
        double day;
    } positions[] = {
        {349.5, 10, gregorianDay(1950, 1, 1) + 0.5},
        {10, 90, miss},
        {0, -90, double(gregorianDay(1950, 1, 2))},
        {5, 0, double(gregorianDay(1950, 1, 3))},
    };
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        o.reader->setStation(s);
        RNcHyperSlab slab;
        double lon = 0, lat = 0;
        o.reader->getCurrentPos(&lon, &lat, slab);
        EXPECT_DOUBLE_EQ(lon, positions[s].lon);
        EXPECT_DOUBLE_EQ(lat, positions[s].lat);
        EXPECT_DOUBLE_EQ(o.reader->getCurrentTime(slab), positions[s].day);
    }
    // Without longitude, no position.
    o.reader->lonVarID = -1;
    RNcHyperSlab slab;
    double lon = 0, lat = 0;
    o.reader->getCurrentPos(&lon, &lat, slab);
    EXPECT_EQ(lon, miss);
    EXPECT_EQ(lat, miss);
}

TEST(RNetCdfFileReaderStation, TimeAsPrimaryVariableReadsDecimalYears)
{
    Opened o;
    ASSERT_TRUE(o.open(seriesCdl, -2, 3, "time"));
    ASSERT_EQ(o.handle.stationCount(), 2);
    ASSERT_EQ(o.handle.primaryVar()->nameLabel(), "Time");
    QELStation station(&o.handle, 8);
    ASSERT_EQ(station.readData(1), QEL::NoErr);
    ASSERT_EQ(station.sampleCount(), 3);
    const double* years = station.data(o.handle.primaryVar(), false);
    ASSERT_TRUE(years);
    EXPECT_NEAR(years[0], 2000.0, 1e-9);
    EXPECT_NEAR(years[1], 2001.0, 1e-9);
    EXPECT_EQ(years[2], miss);

    // Without a time variable the times are missing.
    o.reader->timeVarID = -1;
    QELStation other(&o.handle, 8);
    ASSERT_EQ(other.readData(0), QEL::NoErr);
    const double* none = other.data(o.handle.primaryVar(), false);
    ASSERT_TRUE(none);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(none[i], miss);
}
