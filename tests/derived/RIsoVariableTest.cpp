/*
 * Checks isosurface variables, which give the value of one variable where another reaches a set
 * value, and the set that holds them. With the fixture, stations are appended first, then `finish`
 * loads the inventory and builds the set, and only then are variables added. Values are computed
 * on demand by station position and cached until they are invalidated or cleared or the filter
 * changes. Position and date values come from the inventory, and for NetCDF collections whole
 * levels can be read for many stations at once.
 */
#include "derived/RIsoVariable.h"

#include "DerivedFixture.h"
#include "LevelReader.h"
#include "collection/QELSampleFilter.h"
#include "collection/RCollectionInventory.h"
#include "datawindows/RValidStatSet.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "util/Calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace derived;

namespace {

// A derived collection with its valid stations and an isosurface set over them.
struct IsoFixture
{
    // Member order matters: `set` is built on pointers to the collection and to `valid`, so it
    // comes last and is destroyed first.
    DerivedCollection c;
    RValidStatSet valid;
    std::unique_ptr<RIsoVarSet> set;

    // Call this after the stations are appended, since the inventory is loaded here. The order of
    // `ids` gives the station positions: the first id becomes position 0.
    void finish(const std::vector<int>& ids)
    {
        for (int id : ids)
            valid.append(id);
        c.coll->loadCollectionInventory(true, false);
        set = std::make_unique<RIsoVarSet>(c.coll.get(), &valid, nullptr);
    }
    // The value at station position 0 of a new variable.
    double first(int varId, int surfaceId, double h)
    {
        // `missINT32` lets the set choose the key, which `appendVar` returns; the variable is left
        // to the set and not deleted here.
        const int key = set->appendVar(new RIsoVariable(set.get(), varId, surfaceId, h), QEL::missINT32);
        return set->var(key)->value(0);
    }
};

std::vector<double> steps(int n, double step, double from = 0)
{
    std::vector<double> v;
    for (int k = 0; k < n; ++k)
        v.push_back(from + k * step);
    return v;
}

// Sample-order interpolation of y at x = h, the reference for the methods' choice.
double chord(const std::vector<double>& x, const std::vector<double>& y, double h)
{
    // The product is zero or negative when h lies between two neighbours: for x = 70, 90 and h =
    // 75 it is 5 * -15 = -75, and y = 49, 81 gives 49 + 5 * 32 / 20 = 57. Missing values are not
    // filtered out, so callers pass only valid points.
    for (size_t k = 0; k + 1 < x.size(); ++k)
        if ((h - x[k]) * (h - x[k + 1]) <= 0)
            return y[k] + (h - x[k]) * (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
    return miss;
}

} // namespace

TEST(RIsoVariable, ValueAtOneStationFollowsTheSurfaceRules)
{
    const std::vector<double> depth5 = steps(5, 10);
    struct Case
    {
        const char* what;
        std::vector<double> depth, temperature, salinity;
        int surface;
        double h;
        const char* type;
        // For the inversion, 35.5 lies three quarters of the way from 34 to 36, hence 10 + 0.75 *
        // 10 = 17.5. A salinity of 35.02 counts as a hit for 35 and gives 30, though the earlier
        // crossing would give 15. An extreme at the first or last sample gives no value.
        double expected;
    } cases[] = {
        {"first from the third sample", depth5, {miss, miss, 5, 6, 7}, {}, Depth, RIsoVariable::firstSample, "C", 5},
        {"last before two missing", depth5, {1, 2, 3, miss, miss}, {}, Depth, RIsoVariable::lastSample, "C", 3},
        {"maximum at the last sample", depth5, {1, 2, 3, 4, 5}, {}, Depth, RIsoVariable::surfaceMaximum, "C", miss},
        {"maximum inside", depth5, {1, 2, 3, 4, 5}, {34, 35, 36, 35, 34}, Salinity, RIsoVariable::surfaceMaximum, "C",
         3},
        {"minimum at the first sample", depth5, {1, 2, 3, 4, 5}, {}, Depth, RIsoVariable::surfaceMinimum, "C", miss},
        {"exact hit beats an earlier crossing", depth5, {10, 20, 30, 40, 50}, {34, 36, 35.02, 36, 37}, Salinity, 35,
         "C", 30},
        {"missing at the exact hit interpolates", depth5, {10, 20, miss, 40, 50}, {34, 36, 35, 36, 37}, Salinity, 35,
         "C", 15},
        {"inversion takes the first crossing", depth5, {10, 20, 30, 40, 50}, {34, 36, 34, 36, 37}, Salinity, 35.5, "C",
         17.5},
        {"no crossing", depth5, {10, 20, 30, 40, 50}, {}, Depth, 100, "C", miss},
        {"no values at all", depth5, {}, {}, Depth, 15, "C", miss},
    };
    for (const Case& k : cases) {
        IsoFixture f;
        const int n = int(k.depth.size());
        f.finish({f.c.appendStation({Column(k.depth), {}, Column(k.temperature), Column(k.salinity)}, n,
                                    Position{350, 45, 2010, k.type})});
        const double v = f.first(Temperature, k.surface, k.h);
        if (k.expected == miss)
            EXPECT_EQ(v, miss) << k.what;
        else
            EXPECT_NEAR(v, k.expected, 1e-9) << k.what;
    }
}

TEST(RIsoVariable, MethodFollowsStationTypeAndCompleteness)
{
    // The sample after the surface is missing: interpolation in sample order finds no crossing
    // there, the standard grid bridges the gap.
    struct Case
    {
        const char* what;
        int n;
        const char* type;
        // Indexes into the depths, so 8 is the sample at 80 m, the next one below the surface at
        // 75 m. The entries 0, 1 and 2 lie far from it and only raise the missing share to 4 in
        // 20.
        std::vector<int> missing;
        // The share alone does not decide: one gap in 24 is about 4 per cent, yet that bottle
        // station uses the grid, while the one with 151 samples is treated like the CTD.
        bool sampleOrder;
    } cases[] = {
        {"CTD with 5 per cent missing", 20, "C", {8}, true},
        {"bottle of 24 samples", 24, "B", {8}, false},
        {"bottle of 150 values, one missing", 151, "B", {8}, true},
        {"CTD with 20 per cent missing", 20, "C", {0, 1, 2, 8}, false},
    };
    for (const Case& k : cases) {
        IsoFixture f;
        f.c.acceptAnyCoverage();
        std::vector<double> d = steps(k.n, 10), t;
        for (double x : d)
            t.push_back(x * x / 100);
        for (int i : k.missing)
            t[size_t(i)] = miss;
        // Temperature is depth squared / 100, so 70 m has 49 and 90 m has 81. Bridging the missing
        // 80 m gives 57, not the 56.25 of the curve itself.
        const double h = 75;
        f.finish({f.c.appendStation({Column(d), {}, Column(t)}, k.n, Position{350, 45, 2010, k.type})});
        const double v = f.first(Temperature, Depth, h);
        if (k.sampleOrder)
            EXPECT_EQ(v, miss) << k.what;
        else
            EXPECT_NEAR(v, chord({70, 90}, {49, 81}, h), 1e-6) << k.what;
    }
}

TEST(RIsoVariable, CachedValuesChangeOnlyWhenInvalidatedOrTheFilterChanges)
{
    IsoFixture f;
    const std::vector<double> d = steps(5, 10);
    const int id = f.c.appendStation({Column(d), {}, Column({1, 2, 3, 4, 5})}, 5, Position{350, 45, 2010, "C"});
    f.finish({id});
    const int key = f.set->appendVar(new RIsoVariable(f.set.get(), Temperature, Depth, 15), QEL::missINT32);
    RIsoVariable* v = f.set->var(key);
    // 15 m is halfway between the values 2 and 3. Once the sample at 10 m becomes 12 the result is
    // (12 + 3) / 2 = 7.5, but it shows only after the invalidation.
    EXPECT_DOUBLE_EQ(v->value(0), 2.5);

    // The stored sample changes; the cache holds until the station is invalidated.
    RStation st(f.c.coll.get(), 10);
    ASSERT_EQ(st.readData(id), QEL::NoErr);
    const double t[] = {1, 12, 3, 4, 5};
    const char flags[] = "00000";
    ASSERT_EQ(st.setRawValues(f.c.coll->dataVar(Temperature), 5, t, flags), QEL::NoErr);
    ASSERT_EQ(st.writeData(id, false, false), QEL::NoErr);
    EXPECT_DOUBLE_EQ(v->value(0), 2.5);
    f.set->invalidateValues(0);
    EXPECT_DOUBLE_EQ(v->value(0), 7.5);

    // An equal filter keeps the array and its entries; another filter drops them.
    const double* before = v->values();
    // Returns whether the filter changed. Equal settings in another object count as no change, so
    // the computed array stays at its address.
    EXPECT_FALSE(f.set->setSampleFilter(QELSampleFilter(*f.set->sampleFilter())));
    EXPECT_EQ(v->values(), before);
    EXPECT_EQ(v->values()[0], 7.5);
    QELSampleFilter other(*f.set->sampleFilter());
    other.setRangeFilter(Depth, 0, 15);
    EXPECT_TRUE(f.set->setSampleFilter(other));
    // The array is dropped at once, so a pointer taken from `values` earlier must not be used
    // after a filter change.
    EXPECT_EQ(v->values(), nullptr);
    EXPECT_EQ(v->value(0), miss) << "the samples beyond 15 m are filtered out, no crossing remains";
}

TEST(RIsoVariable, RangesTextsAndLabels)
{
    IsoFixture f;
    f.finish({});
    RIsoVariable v(f.set.get(), Temperature, Depth, 100);
    // The limits may come in either order. A further update only widens the range, so 3 does not
    // raise the lower limit of 2, whereas `setRange` replaces it.
    v.updateRange(5, 2, false);
    EXPECT_EQ(v.rangeMin(), 2);
    EXPECT_EQ(v.rangeMax(), 5);
    v.updateRange(3, 7, false);
    EXPECT_EQ(v.rangeMin(), 2);
    EXPECT_EQ(v.rangeMax(), 7);
    v.setRange(9, 1);
    EXPECT_EQ(v.rangeMin(), 1);
    EXPECT_EQ(v.rangeMax(), 9);

    // The words are case sensitive: `Minimum` is not recognised and, like other unreadable text,
    // gives -1e10, the value of `first`.
    const std::pair<const char*, double> texts[] = {{"first", -1e10}, {"last", 1e10},    {"minimum", 2e10},
                                                    {"maximum", 3e10}, {"Minimum", -1e10}, {"abc", -1e10},
                                                    {"100.5", 100.5},  {"", -1e10}};
    for (const auto& t : texts)
        EXPECT_EQ(RIsoVariable::surfaceValueFromString(QString::fromLatin1(t.first)), t.second) << t.first;
    EXPECT_EQ(RIsoVariable::surfaceStringFromValue(100, 1), "100.0");
    EXPECT_EQ(RIsoVariable::surfaceStringFromValue(2e10, 1), "minimum");

    EXPECT_EQ(v.fullLabel(true), "Temperature [degC] @ Depth [m]=100.0");
    EXPECT_EQ(RIsoVariable::fullLabel(f.c.coll.get(), 999, Depth, 1, true), "");
    EXPECT_EQ(RIsoVariable::fullLabel(f.c.coll.get(), RIsoVariable::timeId, 0, -1e10, true), "Time [yr]");
    EXPECT_EQ(v.decimalCount(1), 4);
    RIsoVariable doy(f.set.get(), RIsoVariable::dayOfYearId, 0, -1e10);
    EXPECT_EQ(doy.decimalCount(0), 0);
    EXPECT_EQ(RIsoVariable(f.set.get(), RIsoVariable::timeId, 0, -1e10).unitLabel(true), "years since 0000-01-01");
}

TEST(RIsoVarSet, KeysDefaultsAndValidation)
{
    IsoFixture f;
    f.finish({});
    RIsoVarSet& set = *f.set;
    EXPECT_EQ(set.varIDList(true, false), (QList<int>{0, 1, 2, 3}));
    for (int k = 4; k <= 6; ++k)
        EXPECT_EQ(set.appendVar(new RIsoVariable(&set, Temperature + k - 4, Depth, 10 * k), QEL::missINT32), k);
    EXPECT_EQ(set.deleteVar(5), 1);
    EXPECT_EQ(set.deleteVar(5), 0);
    // The record of key 6 survives the gap at 5, as a saved view needs it.
    QList<RIsoVarInfo*> saved = set.isoVarInfoList();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0]->varId, Temperature);
    EXPECT_EQ(saved[1]->varId, Temperature + 2);
    EXPECT_EQ(saved[1]->surfaceValue, 60);
    qDeleteAll(saved);
    EXPECT_EQ(set.nextVarID(), 5);
    EXPECT_EQ(set.varIDList(false, true), (QList<int>{4, 6}));

    // Derived longitude and latitude carry basic-range ids; defaults skip them and validation keeps the rest.
    RDrvdVariable* lon = f.c.make(DRVDVART::LONGITUDE, {});
    ASSERT_NE(lon, nullptr);
    ASSERT_EQ(lon->varID(), RIsoVariable::longitudeId);
    set.setDfltVars();
    QList<int> ids;
    for (int key : set.varIDList(false, true))
        ids.append(set.var(key)->varId());
    EXPECT_EQ(ids, (QList<int>{Pressure, Temperature, Salinity, Oxygen}));
    EXPECT_EQ(set.validateVarSet(), 0);

    set.appendVar(new RIsoVariable(&set, 9999, Depth, 10), QEL::missINT32);
    set.appendVar(new RIsoVariable(&set, Temperature, 9999, 10), QEL::missINT32);
    set.appendVar(new RIsoVariable(&set, RIsoVariable::latitudeId, Depth, 10), QEL::missINT32);
    // Returns the number of variables removed. The three added above go, which leaves 4 basic and
    // 4 default ones.
    EXPECT_EQ(set.validateVarSet(), 3);
    EXPECT_EQ(set.size(), 8);
}

TEST(RIsoVarSet, BasicValuesComeFromTheInventory)
{
    IsoFixture f;
    Position undated{12.5, -30, miss, "C"};
    const int dated = f.c.appendStation({Column({0})}, 1, Position{20, 10, 2010, "C", 3, 1});
    const int none = f.c.appendStation({Column({0})}, 1, undated);
    f.finish({dated, none});
    RIsoVarSet& set = *f.set;
    // One by one and in bulk give the same values.
    const double doy = getDayOfYear(2010, 3, 1);
    struct Case
    {
        // Keys 0, 1 and 3 are longitude, latitude and day of year. Key 2, the decimal year, is
        // checked below with a tolerance.
        int key;
        double atDated, atUndated;
    } cases[] = {{0, 20, 12.5}, {1, 10, -30}, {3, doy, miss}};
    for (const Case& k : cases) {
        EXPECT_EQ(set.var(k.key)->value(0), k.atDated) << k.key;
        EXPECT_EQ(set.var(k.key)->value(1), k.atUndated) << k.key;
    }
    // Empties the cache, so that the bulk calls below have to fill the arrays themselves.
    set.clearValues(-1);
    const int ids[] = {dated, none};
    EXPECT_EQ(set.var(3)->retrieveValuesIfBasic(2, ids), 1);
    EXPECT_EQ(set.var(3)->values()[0], doy);
    EXPECT_EQ(set.var(3)->values()[1], miss);
    set.retrieveBasicValues(2, ids);
    EXPECT_EQ(set.var(1)->values()[1], -30);
    EXPECT_NEAR(set.var(2)->values()[0], decimalYear(2010, 3, 1, 0, 0, 0), 1e-9);
    EXPECT_EQ(set.var(2)->stringValue(1, -1), "");
    EXPECT_EQ(set.var(3)->stringValue(0, -1), QString::number(doy));
}

TEST(RIsoVarSet, NetCdfLevelsAreReadAndBlendedInBulk)
{
    QTemporaryDir dir;
    RCollection coll(dir.filePath("levels.nc"));
    EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::CollReadOnly);
    auto* reader = new LevelReader(3);
    reader->gap = 2;
    ASSERT_TRUE(attachLevelReader(coll, reader));
    RValidStatSet valid;
    for (int id = 0; id < 3; ++id)
        valid.append(id);
    RIsoVarSet set(&coll, &valid, nullptr);
    const int ids[] = {0, 1, 2};

    // Tells two outcomes with result 0 apart: beyond the levels the values become missing, while a
    // surface this method does not handle leaves them uncomputed.
    const double untouched = RIsoVariable::notComputed;
    struct Case
    {
        double h;
        int surface;
        // At 19.995 the weight of level 2 is 0.9995, so level 1 is not read and the value is 200
        // instead of the blended 199.95.
        QList<int> reads;
        int result;
        // A level holds 100 * level + station, so levels 1 and 2 average to 150 and 151. Station 2
        // is the reader's gap and stays missing.
        std::vector<double> values;
    } cases[] = {
        {15, 0, {1, 2}, 3, {150, 151, miss}}, // halfway between levels 1 and 2
        {19.995, 0, {2}, 3, {200, 201, miss}}, // weight above 0.999: level 2 alone
        {20, 0, {2}, 3, {200, 201, miss}},
        {50, 0, {3}, 3, {300, 301, miss}}, // the last level
        {60, 0, {}, 0, {miss, miss, miss}}, // beyond the levels
        {RIsoVariable::firstSample, 0, {0}, 3, {0, 1, miss}},
        {RIsoVariable::lastSample, 0, {3}, 3, {300, 301, miss}},
        {RIsoVariable::surfaceMaximum, 0, {}, 0, {untouched, untouched, untouched}},
        {15, 1, {}, 0, {untouched, untouched, untouched}}, // not on the primary variable
    };
    for (const Case& k : cases) {
        // Key 4 is used again with a fresh variable, so no values of the previous row remain. In
        // the first pass there is nothing to delete.
        set.deleteVar(4);
        set.appendVar(new RIsoVariable(&set, 1, k.surface, k.h), 4);
        reader->reads.clear();
        EXPECT_EQ(set.var(4)->retrieveValuesFromNetCDF(3, ids), k.result) << k.h;
        EXPECT_EQ(reader->reads, k.reads) << k.h;
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(set.var(4)->values()[j], k.values[size_t(j)], 1e-9) << k.h << " station " << j;
    }

    // Through the set: only the listed keys, never the basic variables.
    set.appendVar(new RIsoVariable(&set, 1, 0, 10), 5);
    reader->reads.clear();
    const QList<int> keys = {5};
    set.retrieveValuesFromNetCDF(3, ids, &keys);
    EXPECT_EQ(reader->reads, (QList<int>{1}));
    reader->reads.clear();
    // An empty list stands for no variables, not for a lack of restriction.
    const QList<int> none;
    set.retrieveValuesFromNetCDF(3, ids, &none);
    EXPECT_TRUE(reader->reads.isEmpty());

    // Ragged files are left to the per-station computation.
    reader->raggedMode = 1;
    EXPECT_EQ(set.var(5)->retrieveValuesFromNetCDF(3, ids), 0);
}
