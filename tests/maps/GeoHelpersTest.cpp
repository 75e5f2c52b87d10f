#include "util/GeoHelpers.h"

#include "util/Formatting.h"
#include "util/QEL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
const double miss = QEL::missDOUBLE;
const QString deg = QString(QChar(0x00B0));
} // namespace

TEST(GeoHelpers, AdjustLongitudeConversions)
{
    struct
    {
        int conversion;
        double west, east, lon, expected;
    } cases[] = {
        {1, 0, 0, -10, 350},      {1, 0, 0, 370, 10},     {1, 0, 0, miss, miss},  {1, 0, 0, 360, 360},
        {1, 0, 0, -370, 350},     {0, 0, 0, -370, -10},   {0, 0, 0, 730, 370},    {0, 0, 0, 200, 200},
        {2, -20, 20, 350, -10},   {2, -20, 20, 10, 10},   {2, 10, 50, -10, 350},  {2, 10, 50, 20, 20},
        {3, 0, 0, 0, -360},       {3, 0, 0, 350, -10},    {3, 0, 0, -10, -10},    {3, 0, 0, miss, miss},
        {4, -20, 20, 350, -10},   {4, -20, 20, 30, 30},   {4, 10, 20, 350, 350},  {4, -20, 20, 20, 20},
        {5, 170, 190, -170, 190}, {5, -10, 10, 350, -10}, {5, -10, 10, 180, 180}, {5, -10, 10, 181, -179},
        {5, 170, 190, 10, 10},    {9, 0, 0, -10, -10},    {9, 0, 0, 370, 10},
    };
    for (const auto& c : cases) {
        double d = c.lon;
        adjustLongitude(c.west, c.east, &d, 1, static_cast<QEL::LonConversion>(c.conversion));
        EXPECT_DOUBLE_EQ(d, c.expected) << c.conversion << " " << c.west << " " << c.east << " " << c.lon;
        float f = static_cast<float>(c.lon);
        adjustLongitude(c.west, c.east, &f, 1, static_cast<QEL::LonConversion>(c.conversion));
        EXPECT_FLOAT_EQ(f, static_cast<float>(c.expected)) << c.conversion << " " << c.lon;
    }
}

TEST(GeoHelpers, PositiveAndCenteredLongitudes)
{
    std::vector<double> lons = {-10, 370, 360, 0, -400, miss};
    adjustLongitudePositive(lons.data(), int(lons.size()));
    EXPECT_EQ(lons, (std::vector<double> {350, 10, 360, 0, -40, miss}));

    std::vector<float> flons = {-10, 370, miss};
    adjustLongitudePositive(flons.data(), int(flons.size()));
    EXPECT_EQ(flons, (std::vector<float> {350, 10, float(miss)}));

    std::vector<double> centred = {270, 359, 360, 269.9, -10, 0, miss};
    adjustLongitudeCentered(centred.data(), int(centred.size()));
    EXPECT_EQ(centred, (std::vector<double> {-90, -1, 0, 269.9, -10, 0, miss}));
}

TEST(GeoHelpers, ValidateMapDomain)
{
    struct
    {
        double w, e, s, n;
        double ew, ee, es, en;
        int count;
    } cases[] = {
        {miss, 10, miss, 5, -180, 180, -90, 90, 2}, {10, 10, 20, 20, 10, 11, 20, 21, 2},
        {-50, -10, 0, 10, 310, 350, 0, 10, 1},      {100, 500, -100, 100, -260, 100, -90, 90, 4},
        {20, 10, 10, 0, 10, 20, 0, 10, 2},          {-10, 10, -5, 5, -10, 10, -5, 5, 0},
        {350, 370, 0, 10, -10, 10, 0, 10, 1},
    };
    for (const auto& c : cases) {
        double w = c.w, e = c.e, s = c.s, n = c.n;
        EXPECT_EQ(validateMapDomain(w, e, s, n), c.count) << c.w << " " << c.e << " " << c.s << " " << c.n;
        EXPECT_DOUBLE_EQ(w, c.ew) << c.w;
        EXPECT_DOUBLE_EQ(e, c.ee) << c.e;
        EXPECT_DOUBLE_EQ(s, c.es) << c.s;
        EXPECT_DOUBLE_EQ(n, c.en) << c.n;
    }
}

TEST(GeoHelpers, AutoEnlargeMapDomain)
{
    struct
    {
        double w, e, s, n;
        double ew, ee, es, en;
    } cases[] = {
        {10, 10, 20, 20, 9.925, 10.075, 19.925, 20.075}, // point: margin only
        {170, 190, 0, 0, 168.5, 191.5, -10.075, 10.075}, // flat: latitudes opened
        {10, 10, 0, 60, -24.71601615137754, 44.71601615137754, -4.5, 64.5}, // tall: longitudes opened
        {0, 100, 0, 90, -5, 105, -5, 95}, // margins capped at 5
    };
    for (const auto& c : cases) {
        double w = c.w, e = c.e, s = c.s, n = c.n;
        autoEnlargeMapDomain(w, e, s, n);
        EXPECT_NEAR(w, c.ew, 1e-9) << c.w << " " << c.e << " " << c.s << " " << c.n;
        EXPECT_NEAR(e, c.ee, 1e-9) << c.w;
        EXPECT_NEAR(s, c.es, 1e-9) << c.w;
        EXPECT_NEAR(n, c.en, 1e-9) << c.w;
    }
}

TEST(GeoHelpers, ValidateCoordinatesAndPositions)
{
    struct
    {
        double lon, lat, elon, elat;
        int count;
        bool validBefore;
    } cases[] = {
        {370, 100, 10, 90, 2, false},       {-370, -95, -10, -90, 2, false}, {730, 0, 370, 0, 1, false},
        {miss, miss, miss, miss, 0, false}, {360, 90, 360, 90, 0, true},     {-360, -90, -360, -90, 0, true},
        {10, 90.5, 10, 90, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidLonLatPosition(c.lon, c.lat), c.validBefore) << c.lon << " " << c.lat;
        double lon = c.lon, lat = c.lat;
        EXPECT_EQ(validateCoordinates(lon, lat), c.count) << c.lon << " " << c.lat;
        EXPECT_EQ(lon, c.elon);
        EXPECT_EQ(lat, c.elat);
    }
}

TEST(GeoHelpers, Distances)
{
    struct
    {
        double lon1, lat1, lon2, lat2, km;
    } calCases[] = {
        {0, 0, 0, 1, 111.194929},          {0, 0, 1, 0, 111.194929}, {0, 0, 1, 1, 157.24963442767432},
        {0, 0, 10, 60, 6736.832101166642}, {0, 0, miss, 1, miss},    {0, miss, 1, 1, miss},
    };
    for (const auto& c : calCases)
        EXPECT_NEAR(calDistance(c.lon1, c.lat1, c.lon2, c.lat2), c.km, 1e-6) << c.lon2 << " " << c.lat2;

    struct
    {
        double lon2, lat2, km, direction;
    } planeCases[] = {
        {0, -1, 111.194929, 270},         {-1, 0, 111.194929, 180},
        {0, 1, 111.194929, 90},           {0, 0, 0, 0},
        {1, 1, 157.25038282404725, 45},   {-1, -1, 157.25038282404725, 225},
        {1, -1, 157.25038282404725, 315}, {-1, 1, 157.25038282404725, 135},
    };
    for (const auto& c : planeCases) {
        double direction = -1;
        EXPECT_NEAR(distance(0, 0, c.lon2, c.lat2, &direction), c.km, 1e-9) << c.lon2 << " " << c.lat2;
        EXPECT_NEAR(direction, c.direction, 1e-9) << c.lon2 << " " << c.lat2;
    }
    EXPECT_NEAR(distance(0, 0, 0, 1, nullptr), 111.194929, 1e-9);
}

TEST(GeoHelpers, GreenwichCrossings)
{
    struct
    {
        double a, b;
        bool crossing;
    } cases[] = {
        {359, 1, true},  {170, -170, false}, {-1, 1, true},   {10, 20, false},
        {0, 300, false}, {1, 301, false},    {10, 350, true}, {350, 10, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isCrossingGM(c.a, c.b), c.crossing) << c.a << " " << c.b;

    const double track[] = {350, 355, 5, 10, 300, 359, 1};
    EXPECT_EQ(indexesOfGMCrossings(7, track), (QList<int> {1, 5}));
    EXPECT_TRUE(indexesOfGMCrossings(1, track).isEmpty());

    struct
    {
        double lon1, lat1, lon2, lat2;
        bool found;
        double gmLon, gmLat;
    } crossCases[] = {
        {350, 10, 10, 20, true, 360, 15},
        {10, 20, 350, 10, true, 0, 15},
        {5, 0, 5, 10, false, -1, -1},
        {190, 0, -170, 10, false, -1, -1}, // one turn apart: the same meridian
    };
    for (const auto& c : crossCases) {
        double gmLon = -1, gmLat = -1;
        EXPECT_EQ(coordsOfGMCrossing(c.lon1, c.lat1, c.lon2, c.lat2, gmLon, gmLat), c.found) << c.lon1 << " " << c.lon2;
        EXPECT_DOUBLE_EQ(gmLon, c.gmLon) << c.lon1 << " " << c.lon2;
        EXPECT_DOUBLE_EQ(gmLat, c.gmLat) << c.lon1 << " " << c.lon2;
    }
}

TEST(GeoHelpers, ExtractedLatLon)
{
    struct
    {
        const char* text;
        double expected;
    } cases[] = {
        {"45", 45},
        {"45N", 45},
        {"45 S", -45},
        {"  45   w ", -45},
        {"4x5", 4 + 5.0 / 60}, // the letter separates degrees and minutes
        {"abc", miss}, // no digit: no position, not 0
        {"-12.5", -12.5},
        {"-12 30'", -12.5},
        {"+12.5", 12.5},
        {"S 12 30'", -12.5},
        {"N12.25", 12.25},
        {"-12.5 S", -12.5},
        {"12 30,5'N", miss},
        {"1,5", miss},
        {"", miss},
        // The last field needs no mark after it.
        {"12 30", 12.5},
        {"43 51.5793", 43.859655},
        {"58 54.6074", 58.910123333333333},
        {"12 30 15", 12.504166666666666},
        {"12\u00b030.5", 12.508333333333333},
        {"N44 41.056", 44 + 41.056 / 60},
        {"w63 38.633", -(63 + 38.633 / 60)},
        {"44 41.056N", 44 + 41.056 / 60},
        {"12 30,5", miss},
        {"45.5 W", -45.5},
        {"12 30.5 N", 12.508333333333333},
        {"12\u00b030'15'' S", -12.504166666666666},
        {"12\u00b0 30' 15\" E", 12.504166666666666},
        {"12\u00b030'1,5'", 12.5}, // seconds text not a number: no seconds
    };
    for (const auto& c : cases)
        EXPECT_NEAR(extractedLatLon(QString::fromUtf8(c.text)), c.expected, 1e-12) << c.text;
}

TEST(GeoHelpers, Labels)
{
    struct
    {
        double value;
        int style, decimals;
        QString expected;
    } latCases[] = {
        {0, 0, 0, "EQ"},
        {0, 1, 2, "EQ"},
        {miss, 0, 1, ""},
        {12.345, 0, 1, "12.3" + deg + "N"},
        {-12.25, 1, 1, "12.3\\312S"},
        {45, 0, 0, "45" + deg + "N"},
    };
    for (const auto& c : latCases)
        EXPECT_EQ(latLabel(c.value, c.style, c.decimals), c.expected) << c.value;

    struct
    {
        double value;
        int style, decimals;
        bool fold;
        QString expected;
    } lonCases[] = {
        {190, 0, 0, true, "170" + deg + "W"},
        {190, 0, 0, false, "190" + deg + "E"},
        {-190, 0, 0, true, "170" + deg + "E"},
        {180, 0, 0, true, "180" + deg + "E"},
        {0, 1, 0, false, "0\\312"},
        {0, 0, 0, false, "0" + deg},
        {-10, 1, 0, false, "10\\312W"},
        {123.456789, 0, 3, false, "123.457" + deg + "E"},
        {miss, 0, 0, true, ""},
    };
    for (const auto& c : lonCases)
        EXPECT_EQ(lonLabel(c.value, c.style, c.decimals, c.fold), c.expected) << c.value;
}

// The position labels give the digits the general conversion of six significant digits gives,
// over every value of the grids that tables and axes show and values between them.
TEST(GeoHelpers, PositionLabelsKeepTheirDigits)
{
    const auto reference = [](double value, int decimals) {
        return QString::number(myround(std::fabs(value), decimals), 'g', 6);
    };
    std::vector<double> values = {0.0, -0.0, 1e-9, 0.0004999, 0.0005, 999.9994, 999.9995, 1000, 12345.678, 1e7,
                                  -1e-300, 89.9999, 179.99951, 360.0001};
    for (int m = 0; m <= 360000; ++m) {
        values.push_back(m / 1000.0);
        values.push_back(-m / 1000.0);
        values.push_back(m / 1000.0 + 0.00049);
        values.push_back(m * 0.001 - 0.0004);
        values.push_back(-30 + (m % 600) * 0.1);
    }
    int differing = 0;
    for (int decimals : {-1, 0, 1, 2, 3, 4, 6}) {
        for (double v : values) {
            const QString sign = v > 0 ? "N" : "S";
            const QString lat = v == 0 ? QString("EQ") : reference(v, decimals) + deg + sign;
            QString lon = reference(v, decimals) + deg;
            if (v > 0)
                lon += 'E';
            else if (v < 0)
                lon += 'W';
            if (latLabel(v, 0, decimals) != lat || lonLabel(v, 0, decimals, false) != lon) {
                if (++differing <= 5)
                    ADD_FAILURE() << v << " with " << decimals << " decimals: " << lonLabel(v, 0, decimals, false).toStdString()
                                  << " against " << lon.toStdString();
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(GeoHelpers, TileList)
{
    struct
    {
        double w, e, s, n;
        double gw, ge, tw, gs, gn, th;
        QList<int> expected;
    } cases[] = {
        // global grid of 4 x 2 tiles of 90 degrees
        {10, 100, -10, 10, 0, 360, 90, -90, 90, 90, {1, 2, 5, 6}},
        {0, 360, -90, 90, 0, 360, 90, -90, 90, 90, {1, 2, 3, 4, 5, 6, 7, 8}},
        {-20, 10, 10, 20, 0, 360, 90, -90, 90, 90, {5, -8}},
        {-100, 10, -10, 10, 0, 360, 90, -90, 90, 90, {1, 5, -3, -4, -7, -8}},
        {10, 20, 50, -50, 0, 360, 90, -90, 90, 90, {}},
        // regional grid 0..40 x 30..60 of 10-degree tiles: parts outside name no tile
        {5, 15, 0, 35, 0, 40, 10, 30, 60, 10, {1, 2}},
        {5, 15, 0, 20, 0, 40, 10, 30, 60, 10, {}},
        {50, 60, 35, 40, 0, 40, 10, 30, 60, 10, {4, 8}}, // east of the grid: its last column
        {5, 15, 0, 35, 0, 40, 0, 30, 60, 10, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tileList(c.w, c.e, c.s, c.n, c.gw, c.ge, c.tw, c.gs, c.gn, c.th), c.expected)
            << c.w << " " << c.e << " " << c.s << " " << c.n;
}
