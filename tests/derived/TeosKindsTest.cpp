/*
 * Compares derived TEOS-10 variables, computed through a collection, with direct calls of the
 * TEOS10 routines. The table from rows() says what a kind reads, which windows it tests and how
 * its result is scaled; expected() applies that to the sample arrays, and station() stores the
 * same arrays in the collection. The first test walks the whole table under both meanings of the
 * vertical input. The others cover the pressure flag, an absent Absolute Salinity table, unusable
 * inputs, and the arrays that kinds of one station share until its data change.
 */
#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"
#include "collection/QELSampleFilter.h"
#include "science/TEOS10.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace derived;
using D = DRVDVART::VarType;

namespace {

// Used both as the station's position and as arguments of the direct calls; the two must agree,
// because SA and the depth conversion depend on the position.
constexpr double lat = 45.5, lon = 350.0;

// What a row reads besides input 0, in input order.
enum class Reads { None, SP, T, TSP, CTSA, SA, TC };

// The values of one sample that a row's routine sees.
struct In
{
    // p is always a pressure here: expected() converts a depth before it stores it.
    double p, a, b, sa, ct; // a, b: inputs 1 and 2; sa, ct: computed from t and SP
};

// One row of the TEOS-10 kinds: its inputs, its tests, its routine and the factor to the stored units.
struct Row
{
    D kind;
    Reads reads;
    // The SA computed from the practical salinity must lie within 0 to 45 before the routine runs.
    bool testsSA;
    // The vertical input must lie within -100 to 12000. Only the evaporation enthalpy row leaves
    // this out.
    bool testsVertical;
    // Applied after the routine, for example 0.001 to bring an enthalpy from J/kg to kJ/kg.
    double factor;
    std::function<double(TEOS10&, const In&)> routine;
};

const double pr = 1000.0; // reference pressure of the potential temperature and density rows

// The order matters to the sharing test, which picks the rows at index 5 and 6. The density rows
// subtract 1000 inside their routine because a factor cannot express an offset: 1027 kg/m3 becomes
// 27.
std::vector<Row> rows()
{
    using T = TEOS10;
    return {
        {D::TEOS_ABSSAL, Reads::SP, false, true, 1,
         [](T& g, const In& s) { return g.gsw_SA_from_SP(s.a, s.p, lon, lat); }},
        {D::TEOS_REFSAL, Reads::SP, false, true, 1, [](T& g, const In& s) { return g.gsw_SR_from_SP(s.a); }},
        {D::TEOS_PRESAL, Reads::SP, false, true, 1,
         [](T& g, const In& s) { return g.gsw_Sstar_from_SP(s.a, s.p, lon, lat); }},
        {D::TEOS_TFREEZING, Reads::SP, false, true, 1,
         [](T& g, const In& s) { return g.gsw_CT_freezing(g.gsw_SA_from_SP(s.a, s.p, lon, lat), s.p, 1.0); }},
        {D::TEOS_POTTEMP, Reads::TSP, true, true, 1,
         [](T& g, const In& s) { return g.gsw_pt_from_t(s.sa, s.a, s.p, pr); }},
        {D::TEOS_POTDENSITY, Reads::TSP, true, true, 1,
         [](T& g, const In& s) { return g.gsw_rho(s.sa, s.ct, pr) - 1000; }},
        {D::TEOS_CONSTEMP, Reads::TSP, true, true, 1, [](T&, const In& s) { return s.ct; }},
        {D::TEOS_INSITUDENSITY, Reads::TSP, true, true, 1,
         [](T& g, const In& s) { return g.gsw_rho(s.sa, s.ct, s.p) - 1000; }},
        {D::TEOS_SOUNDVEL, Reads::TSP, true, true, 1,
         [](T& g, const In& s) { return g.gsw_sound_speed(s.sa, s.ct, s.p); }},
        {D::TEOS_SPECIFICHEAT, Reads::TSP, true, true, 1,
         [](T& g, const In& s) { return g.gsw_cp_t_exact(s.sa, s.a, s.p); }},
        {D::TEOS_SPECIFICVOLANOM, Reads::TSP, true, true, 1e6,
         [](T& g, const In& s) { return g.gsw_specvol_anom(s.sa, s.ct, s.p); }},
        {D::TEOS_ADIABATICLAPSERATE, Reads::TSP, true, true, 1e7,
         [](T& g, const In& s) { return g.gsw_adiabatic_lapse_rate_t_exact(s.sa, s.a, s.p); }},
        {D::TEOS_EXPANSIONCOEFF, Reads::TSP, true, true, 1e6,
         [](T& g, const In& s) { return g.gsw_alpha(s.sa, s.ct, s.p); }},
        {D::TEOS_CONTRACTIONCOEFF, Reads::TSP, true, true, 1000,
         [](T& g, const In& s) { return g.gsw_beta(s.sa, s.ct, s.p); }},
        {D::TEOS_ISENTROPICCOMPRESS, Reads::TSP, true, true, 1e10,
         [](T& g, const In& s) { return g.gsw_kappa_t_exact(s.sa, s.a, s.p); }},
        {D::TEOS_CONDFROMPSAL, Reads::TSP, true, true, 1,
         [](T& g, const In& s) { return g.gsw_C_from_SP(s.b, s.a, s.p); }},
        {D::TEOS_CABBELINGCOEFF, Reads::TSP, true, true, 1e6,
         [](T& g, const In& s) { return g.gsw_cabbeling(s.sa, s.ct, s.p); }},
        {D::TEOS_THERMOBARICCOEFF, Reads::TSP, true, true, 1e12,
         [](T& g, const In& s) { return g.gsw_thermobaric(s.sa, s.ct, s.p); }},
        {D::TEOS_SPECIFICENTHALPY, Reads::TSP, true, true, 0.001,
         [](T& g, const In& s) { return g.gsw_enthalpy(s.sa, s.ct, s.p); }},
        {D::TEOS_DYNAMICENTHALPY, Reads::TSP, true, true, 0.001,
         [](T& g, const In& s) { return g.gsw_dynamic_enthalpy_t_exact(s.sa, s.a, s.p); }},
        {D::TEOS_INTERNALENERGY, Reads::TSP, true, true, 0.001,
         [](T& g, const In& s) { return g.gsw_internal_energy_t_exact(s.sa, s.a, s.p); }},
        {D::TEOS_ENTROPY, Reads::TSP, true, true, 1,
         [](T& g, const In& s) { return g.gsw_entropy_t_exact(s.sa, s.a, s.p); }},
        {D::TEOS_SPICINESS0, Reads::TSP, true, true, 1, [](T& g, const In& s) { return g.gsw_spiciness0(s.sa, s.ct); }},
        {D::TEOS_SPICINESS1, Reads::TSP, true, true, 1, [](T& g, const In& s) { return g.gsw_spiciness1(s.sa, s.ct); }},
        {D::TEOS_SPICINESS2, Reads::TSP, true, true, 1, [](T& g, const In& s) { return g.gsw_spiciness2(s.sa, s.ct); }},
        {D::TEOS_MELTINGENTHALPY, Reads::SP, true, true, 0.001,
         [](T& g, const In& s) { return g.gsw_latentheat_melting(g.gsw_SA_from_SP(s.a, s.p, lon, lat), s.p); }},
        {D::TEOS_EVAPENTHALPY, Reads::TSP, true, false, 0.001,
         [](T& g, const In& s) { return g.gsw_latentheat_evap_t(s.sa, s.a); }},
        {D::TEOS_BRINEABSSAL, Reads::T, false, true, 1,
         [](T& g, const In& s) { return g.gsw_brineSA_t(s.a, s.p, 1.0); }},
        {D::TEOS_INSITUTEMPFROMCT, Reads::CTSA, false, true, 1,
         [](T& g, const In& s) { return g.gsw_t_from_CT(s.b, s.a, s.p); }},
        {D::TEOS_PSALFROMABSSAL, Reads::SA, false, true, 1,
         [](T& g, const In& s) { return g.gsw_SP_from_SA(s.a, s.p, lon, lat); }},
        {D::TEOS_PSALFROMCOND, Reads::TC, false, true, 1,
         [](T& g, const In& s) { return g.gsw_SP_from_C(s.b, s.a, s.p); }},
        {D::TEOS_PRESSURE, Reads::None, false, true, 1, [](T&, const In& s) { return s.p; }},
        {D::TEOS_DEPTH, Reads::None, false, true, 1, [](T& g, const In& s) { return -g.gsw_z_from_p(s.p, lat, 0); }},
    };
}

// Samples at and beyond the ends of every window; the conductivities of the same samples.
const std::vector<double> x = {1000, -100, 12000, -100.0001, 12000.0001, 500, 500, 500, 500, miss, 500, 500};
// Index 5 sits on the upper limit of 90 and index 11 on the lower one of -4; index 6 lies just
// beyond, and index 8 is missing.
const std::vector<double> t = {10, 10, 2, 10, 2, 90, 90.5, 10, miss, 10, 10, -4};
// Index 7 sits on the limit of 45. It passes the salinity window, but the scale factor 35.16504/35
// alone lifts it to about 45.21, so the SA window can still refuse it. Index 11 holds the lower
// limit 0.
const std::vector<double> s = {35, 35, 34.7, 35, 34.7, 35, 35, 45, 35, 35, miss, 0};
// Index 10 is negative and index 11 missing, the two cases where no salinity may be computed from
// the conductivity.
const std::vector<double> cond = {42, 42, 33, 42, 33, 80, 80, 60, 40, 40, -0.5, miss};

// Both ends belong to the window, so 12000 passes and 12000.0001 does not.
bool inRange(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

class TeosKinds : public ::testing::Test
{
protected:
    // The values a row should give for the samples, its routines called directly.
    std::vector<double> expected(const Row& row, int pressureFlag)
    {
        // Samples that fail a test are never assigned below and so keep the missing value.
        std::vector<double> out(x.size(), miss);
        for (size_t i = 0; i < x.size(); ++i) {
            In in {0, 0, 0, 0, 0};
            const bool depthIsPressure = pressureFlag == 1 || row.kind == D::TEOS_DEPTH;
            // Depth counts positive downwards while the routine takes a height, so a depth of 1000
            // goes in as -1000.
            in.p = depthIsPressure ? x[i] : teos.gsw_p_from_z(-x[i], lat, 0);
            const bool temperatureOk = inRange(t[i], -4, 90), salinityOk = inRange(s[i], 0, 45);
            // The window applies to the input as stored, not to the converted pressure: a depth of
            // 12000 passes although its pressure is above 12000.
            bool ok = !row.testsVertical || inRange(x[i], -100, 12000);
            switch (row.reads) {
            case Reads::None:
                break;
            case Reads::SP:
                in.a = s[i];
                ok = ok && salinityOk;
                break;
            case Reads::T:
                in.a = t[i];
                ok = ok && temperatureOk;
                break;
            case Reads::TSP:
                in.a = t[i];
                in.b = s[i];
                ok = ok && temperatureOk && salinityOk;
                break;
            case Reads::CTSA: // the temperature column holds CT, the salinity column SA
                in.a = t[i];
                in.b = s[i];
                ok = ok && temperatureOk && salinityOk;
                break;
            case Reads::SA:
                in.a = s[i];
                ok = ok && salinityOk;
                break;
            case Reads::TC:
                in.a = t[i];
                in.b = cond[i];
                ok = ok && temperatureOk && cond[i] >= 0;
                break;
            }
            if (ok && row.testsSA) {
                // The practical salinity is input 1 for rows that read nothing else, and input 2
                // where the temperature comes first.
                const double sp = row.reads == Reads::SP ? in.a : in.b;
                in.sa = teos.gsw_SA_from_SP(sp, in.p, lon, lat);
                // A missing SA falls outside this window as well, so the routine is not called
                // with it.
                ok = inRange(in.sa, 0, 45);
                // Only these rows have a temperature to derive CT from; the melting enthalpy row
                // tests SA without one.
                if (ok && row.reads == Reads::TSP)
                    in.ct = teos.gsw_CT_from_t(in.sa, in.a, in.p);
            } else if (ok && row.reads == Reads::TSP) {
                in.sa = teos.gsw_SA_from_SP(in.b, in.p, lon, lat);
                in.ct = teos.gsw_CT_from_t(in.sa, in.a, in.p);
            }
            if (ok)
                out[i] = row.routine(teos, in) * row.factor;
        }
        return out;
    }

    // Inputs of a row: pressure or depth, then what it reads.
    QVector<int> inputs(const Row& row, int pressureFlag) const
    {
        // The chosen column has to match the flag that goes into the variable's parameters, or
        // values would be converted wrongly.
        const int vertical = pressureFlag == 1 ? Pressure : Depth;
        switch (row.reads) {
        case Reads::None:
            return {vertical};
        case Reads::SP:
        case Reads::SA:
            return {vertical, Salinity};
        case Reads::T:
            return {vertical, Temperature};
        case Reads::TC:
            return {vertical, Temperature, Conductivity};
        // Rows reading CT and SA take the same two columns as rows reading t and SP; only the
        // meaning of the numbers differs.
        default:
            return {vertical, Temperature, Salinity};
        }
    }

    int station()
    {
        // x fills both vertical columns, so the same limits are tested as pressure and as depth.
        // The flag string marks the temperature of sample 2 with 4.
        return c.appendStation({{x}, {x}, {t, "004000000000"}, {s}, {}, {}, {}, {}, {}, {cond}}, int(x.size()),
                               Position {lon, lat, 2010.0, "C"});
    }

    // Members are constructed in this order and destroyed in reverse, so the tables object
    // outlives the collection and the TEOS10 object.
    Teos10Tables tables;
    DerivedCollection c;
    TEOS10 teos;
};

} // namespace

TEST_F(TeosKinds, EveryRowGivesItsRoutineTimesItsFactor)
{
    const int id = station();
    // The missing integer stands for no flag at all: the parameter list stays empty and the
    // vertical input is a depth.
    for (int pressureFlag : {QEL::missINT32, 1}) {
        for (const Row& row : rows()) {
            const std::vector<double> want = expected(row, pressureFlag);
            const QVector<int> params = pressureFlag == 1 ? QVector<int> {1} : QVector<int> {};
            RDrvdVariable* var = c.make(row.kind, inputs(row, pressureFlag), params, {pr});
            ASSERT_NE(var, nullptr) << row.kind;
            const auto got = c.compute(var, id);
            int count = 0;
            for (size_t i = 0; i < want.size(); ++i) {
                SCOPED_TRACE(testing::Message() << row.kind << " flag " << pressureFlag << " sample " << i);
                if (want[i] == miss) {
                    // A refused sample stores the missing value with flag 1, apart from the
                    // freezing case worked out below.
                    EXPECT_EQ(got.values[i], miss);
                    // Where the table has no Absolute Salinity the freezing row stores the flag alone.
                    const bool flagOnly = row.kind == D::TEOS_TFREEZING && inRange(x[i], -100, 12000)
                        && inRange(s[i], 0, 45)
                        && teos.gsw_SA_from_SP(s[i], pressureFlag == 1 ? x[i] : teos.gsw_p_from_z(-x[i], lat, 0), lon,
                                               lat)
                            == miss;
                    EXPECT_EQ(got.flags[i], flagOnly ? '0' : '1');
                    continue;
                }
                ++count;
                // The tolerance is relative for values above 1 and absolute below: a sound speed
                // of 1500 may differ by 1.5e-9.
                EXPECT_NEAR(got.values[i], want[i], 1e-12 * std::max(1.0, std::fabs(want[i])));
                // The temperature flag counts where the row reads the temperature.
                const bool readsT = row.reads == Reads::T || row.reads == Reads::TSP || row.reads == Reads::TC
                    || row.reads == Reads::CTSA;
                // Sample 2 carries the only temperature flag other than 0, and it must reach only
                // results that depend on the temperature.
                EXPECT_EQ(got.flags[i], i == 2 && readsT ? '4' : '0');
            }
            EXPECT_EQ(got.count, count) << row.kind;
            // Keeps a row from passing merely because both sides refused all its samples.
            EXPECT_GT(count, 0) << row.kind;
        }
    }
}

TEST_F(TeosKinds, PressureAndDepthFollowTheFlag)
{
    const int id = station();
    // No integer parameter is given, so sample 0 is taken as a depth of 1000.
    const auto depth = c.compute(c.make(D::TEOS_PRESSURE, {Depth}), id);
    EXPECT_EQ(depth.values[0], teos.gsw_p_from_z(-1000, lat, 0));
    // In sea water the pressure in dbar is a little larger than the depth in metres; the check on
    // fromPressure below is the reverse.
    EXPECT_GT(depth.values[0], 1000.0);
    EXPECT_EQ(c.compute(c.make(D::TEOS_PRESSURE, {Pressure}, {1}), id).values[0], 1000.0);
    // Depth takes its input as pressure whatever the flag says.
    const double fromPressure = -teos.gsw_z_from_p(1000, lat, 0);
    EXPECT_EQ(c.compute(c.make(D::TEOS_DEPTH, {Pressure}, {0}), id).values[0], fromPressure);
    EXPECT_EQ(c.compute(c.make(D::TEOS_DEPTH, {Pressure}, {1}), id).values[0], fromPressure);
    EXPECT_LT(fromPressure, 1000.0);
    // Without a float parameter the potential temperature refers to the surface.
    EXPECT_EQ(c.compute(c.make(D::TEOS_POTTEMP, {Pressure, Temperature, Salinity}, {1}), id).values[0],
              teos.gsw_pt_from_t(teos.gsw_SA_from_SP(35, 1000, lon, lat), 10, 1000, 0));
}

TEST_F(TeosKinds, WithoutTheAbsoluteSalinityTableNoSalinityTestPasses)
{
    const int id = station();
    // Both calls are static and so act on the class, not on one object. They must come before the
    // variables are computed, since the results depend on the data path.
    TEOS10::clear();
    TEOS10::setDataPath((c.dir.path() + "/none").toLocal8Bit().constData());
    for (const Row& row : rows()) {
        RDrvdVariable* var = c.make(row.kind, inputs(row, 1), {1}, {pr});
        RStation st(c.coll.get(), 100);
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        // Called directly because its return value, the number of computed samples, is checked
        // next to the stored values and flags.
        const int count = var->calcValues(&st, false);
        const double* values = st.data(var, false);
        const char* flags = st.qfData(var);
        SCOPED_TRACE(testing::Message() << row.kind);
        // Without the table SA is missing and fails the window of 0 to 45, so rows that test it
        // yield nothing.
        if (row.testsSA || row.kind == D::TEOS_PRESAL || row.kind == D::TEOS_PSALFROMABSSAL) {
            // Preformed salinity and practical salinity from SA need the table as well.
            EXPECT_EQ(count, 0);
        } else if (row.kind == D::TEOS_ABSSAL) {
            // The missing value is stored as the value, with the flag, and counted.
            EXPECT_GT(count, 0);
            EXPECT_EQ(values[0], miss);
            EXPECT_EQ(flags[0], '0');
            EXPECT_EQ(flags[2], '0');
        } else if (row.kind == D::TEOS_TFREEZING) {
            // Flags but no values.
            EXPECT_EQ(count, 0);
            EXPECT_EQ(values[0], miss);
            EXPECT_EQ(flags[0], '0');
        } else {
            // The rows left over, such as reference salinity or pressure, get by without the
            // table; the first is a plain scaling of SP.
            EXPECT_GT(count, 0);
        }
    }
}

TEST_F(TeosKinds, ConductivityNeedsAValueAndAVariableNeedsItsInputs)
{
    const int id = station();
    // A missing or negative conductivity would come out as a salinity of 0.
    const auto sp = c.compute(c.make(D::TEOS_PSALFROMCOND, {Pressure, Temperature, Conductivity}, {1}), id);
    EXPECT_EQ(sp.values[10], miss);
    EXPECT_EQ(sp.values[11], miss);
    // Sample 0 shows that a usable conductivity does give a value; the routine takes conductivity,
    // temperature and pressure in that order.
    EXPECT_NEAR(sp.values[0], teos.gsw_SP_from_C(42, 10, 1000), 1e-12);
    // A row with fewer inputs than it reads computes nothing.
    EXPECT_EQ(c.compute(c.make(D::TEOS_CONSTEMP, {Pressure, Temperature}, {1}), id).count, 0);
}

TEST_F(TeosKinds, KindsOfOneStationShareItsSalinityAndTemperatureUntilAValueChanges)
{
    const int id = station();
    const QVector<int> inputs = {Pressure, Temperature, Salinity};
    RDrvdVariable* density = c.make(D::TEOS_POTDENSITY, inputs, {1}, {pr});
    RDrvdVariable* temperature = c.make(D::TEOS_CONSTEMP, inputs, {1});
    RDrvdVariable* salinity = c.make(D::TEOS_ABSSAL, {Pressure, Salinity}, {1});
    const Row densityRow = rows()[5], temperatureRow = rows()[6];
    // These two checks fail if the table is reordered, so that the fixed indices above do not
    // silently pick other kinds.
    ASSERT_EQ(densityRow.kind, D::TEOS_POTDENSITY);
    ASSERT_EQ(temperatureRow.kind, D::TEOS_CONSTEMP);

    // One station object serves the three variables, because the sharing under test happens within
    // it.
    RStation st(c.coll.get(), 100);
    ASSERT_EQ(st.readData(id), QEL::NoErr);
    const int n = st.sampleCount();
    const auto valuesOf = [&](RDrvdVariable* var) {
        const double* v = st.data(var, false);
        // Copies the values so that they can still be compared after the station has recomputed
        // its arrays. A null result becomes an empty vector, which then differs from any real
        // result.
        return v ? std::vector<double>(v, v + n) : std::vector<double>();
    };
    // SA and CT once for the three kinds, each as when computed alone.
    const std::vector<double> sigma = valuesOf(density);
    // The density fills two arrays, SA and CT. The two kinds after it find them ready, so the
    // counter stays at 2.
    EXPECT_EQ(st.sharedArrayFills(), 2);
    const std::vector<double> ct = valuesOf(temperature);
    const std::vector<double> sa = valuesOf(salinity);
    EXPECT_EQ(st.sharedArrayFills(), 2);
    EXPECT_EQ(sigma, c.compute(density, id).values);
    EXPECT_EQ(ct, c.compute(temperature, id).values);
    EXPECT_EQ(sa, c.compute(salinity, id).values);

    // An edited salinity drops the derived values and the shared arrays with them.
    ASSERT_EQ(st.setRawValue(c.coll->dataVar(Salinity), 0, 34.0, '0'), QEL::NoErr);
    const std::vector<double> edited = valuesOf(density);
    // Both arrays are filled again after the edit: 2 + 2 = 4.
    EXPECT_EQ(st.sharedArrayFills(), 4);
    const double sa0 = teos.gsw_SA_from_SP(34.0, 1000, lon, lat);
    // Exact equality is meant: the same routines run on the same numbers, with 34.0 in place of
    // 35.
    EXPECT_EQ(edited[0], teos.gsw_rho(sa0, teos.gsw_CT_from_t(sa0, 10, 1000), pr) - 1000);
    EXPECT_NE(edited[0], sigma[0]);
    // Only sample 0 was edited, so the others must come out bit for bit as before.
    for (int i = 1; i < n; ++i)
        EXPECT_EQ(edited[i], sigma[i]) << i;
    EXPECT_EQ(valuesOf(temperature)[0], teos.gsw_CT_from_t(sa0, 10, 1000));
    // The temperature kind was recomputed too, but from the arrays the density had just refilled.
    EXPECT_EQ(st.sharedArrayFills(), 4);

    // So does a filter that hides a sample, and another station read into the same object.
    QELSampleFilter filter;
    ASSERT_TRUE(filter.setRangeFilter(Temperature, 0.0, 50.0));
    ASSERT_TRUE(st.setSampleFilter(filter));
    const double* filtered = st.data(density, true);
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(filtered[5], miss); // 90 degC lies outside the range
    // Sample 0 has 10 degC, passes the filter and keeps its value from the edited salinity.
    EXPECT_EQ(filtered[0], edited[0]);
    // Hiding a sample changes what the shared arrays may hold, so SA and CT are filled once more:
    // 4 + 2 = 6.
    EXPECT_EQ(st.sharedArrayFills(), 6);
    // The same depths and temperatures with a salinity of 34.5 throughout, so that values left
    // over from the first station would show.
    const int other = c.appendStation({{x}, {x}, {t}, {std::vector<double>(x.size(), 34.5)}}, int(x.size()),
                                      Position {lon, lat, 2010.0, "C"});
    ASSERT_EQ(st.readData(other), QEL::NoErr);
    const double sa1 = teos.gsw_SA_from_SP(34.5, 1000, lon, lat);
    EXPECT_EQ(st.data(density, false)[0], teos.gsw_rho(sa1, teos.gsw_CT_from_t(sa1, 10, 1000), pr) - 1000);
    // Reading the other station costs one more pair of fills, 6 + 2 = 8; a count of 6 would mean
    // stale arrays had been reused.
    EXPECT_EQ(st.sharedArrayFills(), 8);
}
