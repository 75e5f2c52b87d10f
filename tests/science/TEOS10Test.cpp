/*
 * Compares the TEOS10 functions with published reference values and with independent calculations
 * in long double. Reference data comes from two text files and a netCDF file; the check casts
 * become flat arrays indexed cast * 45 + level, with NaN where a value is absent, and each
 * comparison loop skips those slots and then requires that something was compared. The tables
 * behind the salinity lookups are static state of TEOS10, so the fixture clears them and sets the
 * data path before each test and clears them again afterwards. The later tests set the enthalpy
 * against a quadrature and against an exactly integrated rational function whose roots also tell
 * which pressures to probe.
 */
#include "science/TEOS10.h"

#include "TestPaths.h"
#include "util/QEL.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The marker that TEOS10 functions return for input out of range and for lookups without tables.
// It is an ordinary finite number, so the tests compare it with EXPECT_EQ, whereas NaN marks
// absent reference data.
constexpr double miss = QEL::missDOUBLE;
// Both sources of check casts use this shape. Arrays are flat with the level running fastest, so
// cast 3, level 45 sits at 2 * 45 + 44 = 134, the last of 135 slots.
constexpr int casts = 3;
constexpr int levels = 45;

// Leaves TEOS10 without tables but with a path from which they can be loaded. The path is a base
// name: the file itself has the ending .bin, which must not be given here.
void useInstalledTables()
{
    // The tables outlive any one TEOS10 object. Without this call, tables loaded from another path
    // could still answer the lookups after the path has changed.
    TEOS10::clear();
    TEOS10::setDataPath((installDir() + "include/teos10/gsw_data_v3_0").toLocal8Bit().constData());
}

// The published check casts: inputs at each (cast, level) and the check values of each function.
struct CheckCasts
{
    struct Input
    {
        // The order of these members matters, because the reader assigns them as one braced list
        // in the order of the file's columns.
        double SP, SA, t, CT, p, lat, lon;
        // Stays false for a cast and level that the file does not list. The other members mean
        // nothing then, so this must be tested before they are used.
        bool valid = false;
    };
    Input input[casts][levels];
    std::map<std::string, std::vector<double>> values; // casts * levels, NaN where absent
    // Keyed by section name like values, but filled only when the section's header states a
    // tolerance. A lookup with at() therefore throws for a section without one.
    std::map<std::string, double> tolerance;

    // Takes zero-based cast and level; cast 2, level 3 of the file is c = 1, l = 2 and reads slot
    // 47. An unknown key gives NaN just as an absent slot does, so a caller that must tell them
    // apart has to look in values first.
    double value(const std::string& key, int c, int l) const
    {
        auto it = values.find(key);
        return it == values.end() ? NAN : it->second[size_t(c * levels + l)];
    }
};

// Casts of the 48-term generation, as plain text.
const CheckCasts& textCasts()
{
    // Parsed on the first call and kept for the life of the program, so the returned reference
    // stays valid and later callers share the same data.
    static CheckCasts data;
    static bool read = false;
    if (read)
        return data;
    // Set before the file is opened, so a failed open is not tried again: later calls return the
    // same empty set, which the test reports as casts not found.
    read = true;
    QFile file(sharedDataDir() + "science/teos10_v3_check_casts.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return data;
    QTextStream in(&file);
    std::string section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // A header such as [rho] has its closing bracket at position 4, so mid(1, 3) takes the
        // name rho. The name stays in force for the rows below until the next header.
        if (line.startsWith('[')) {
            section = line.mid(1, line.indexOf(']') - 1).toStdString();
            // The word searched for is 21 characters long, which is the offset added below; what
            // follows it on the line must be just the number.
            const int at = line.indexOf("acceptable_difference");
            if (at >= 0)
                data.tolerance[section] = line.mid(at + 21).trimmed().toDouble();
            // Filling all 135 slots with NaN first lets rows arrive in any order and leaves a
            // trace of those that are missing. The inputs go to their own array and get no entry
            // here, so values stays empty when no function section was read.
            if (section != "inputs")
                data.values[section].assign(casts * levels, NAN);
            continue;
        }
        const QStringList w = line.split(' ', Qt::SkipEmptyParts);
        // Drops the column titles and rows too short to use. An input row needs nine words: cast,
        // level and the seven quantities.
        if (w.size() < 2 || w[0] == "cast" || (section == "inputs" && w.size() < 9))
            continue;
        // The value is copied to the whole cast so that the comparison can treat it like the
        // others: a row for cast 2 fills slots 45 to 89.
        if (w.size() == 2) { // one value per cast
            for (int l = 0; l < levels; ++l)
                data.values[section][size_t((w[0].toInt() - 1) * levels + l)] = w[1].toDouble();
            continue;
        }
        // The file counts casts and levels from 1 and the arrays from 0. The numbers index the
        // arrays directly, so they must lie in 1 to 3 and 1 to 45.
        const int c = w[0].toInt() - 1;
        const int l = w[1].toInt() - 1;
        if (section == "inputs") {
            CheckCasts::Input& x = data.input[c][l];
            // Words 2 to 8 fill SP, SA, t, CT, p, lat and lon by position. The trailing true marks
            // the slot as present.
            x = {w[2].toDouble(), w[3].toDouble(), w[4].toDouble(), w[5].toDouble(),
                 w[6].toDouble(), w[7].toDouble(), w[8].toDouble(), true};
        } else {
            data.values[section][size_t(c * levels + l)] = w[2].toDouble();
        }
    }
    return data;
}

// The netCDF check file of the later library generation: inputs and values of the functions that do not
// depend on the 48-term expressions.
struct NcCasts
{
    // Negative while no file is open; both the reader and the destructor go by this.
    int ncid = -1;
    // Failure to open is not reported here but leaves ncid at -1, which the test asserts on before
    // it reads anything.
    NcCasts()
    {
        if (nc_open((sharedDataDir() + "teos10/gsw_check_data.nc").toLocal8Bit().constData(), NC_NOWRITE, &ncid)
            != NC_NOERR)
            ncid = -1;
    }
    // The object owns the handle and closes it on the way out, also when a failed ASSERT leaves
    // the test early.
    ~NcCasts()
    {
        if (ncid >= 0)
            nc_close(ncid);
    }
    // Reads a whole variable by name. The netCDF call writes as many values as the variable holds,
    // so count must be no smaller than that: 135 for cast data, 3 for positions, 1 for a scalar.
    // On failure the result is entirely NaN, including anything a broken read had already written,
    // so a missing variable looks like one without values.
    std::vector<double> array(const char* name, size_t count = casts * levels) const
    {
        std::vector<double> v(count, NAN);
        int varid;
        if (ncid < 0 || nc_inq_varid(ncid, name, &varid) != NC_NOERR
            || nc_get_var_double(ncid, varid, v.data()) != NC_NOERR)
            v.assign(count, NAN);
        return v;
    }
    double scalar(const char* name) const { return array(name, 1)[0]; }
};

// The same quantities as CheckCasts::Input without the valid flag, since here a NaN pressure marks
// an unused slot. It is filled by position, so the order must match the list built in the loop.
struct CastInput
{
    double SP, SA, t, CT, p, lat, lon;
};

} // namespace

// GoogleTest builds a new fixture object for each test, yet the tables and the data path are
// static. SetUp and TearDown therefore restore the shared part, which lets a test change the path
// or load damaged files without touching its neighbours.
class TEOS10Test : public ::testing::Test
{
protected:
    void SetUp() override { useInstalledTables(); }
    void TearDown() override { TEOS10::clear(); }
    TEOS10 teos;
};

// Functions of the 48-term generation, and all others its casts cover, against the v3.0 check casts.
TEST_F(TEOS10Test, ReproducesTheCheckCastsOfThe48TermSet)
{
    const CheckCasts& cc = textCasts();
    // An ASSERT, because without data every case below would fail again for the same reason.
    ASSERT_FALSE(cc.values.empty()) << "check casts not found";
    using In = CheckCasts::Input;
    struct
    {
        const char* key;
        // Receives the cast and level besides the inputs because some functions start from the
        // published result of another. CT_from_pt, for example, takes the tabulated pt_from_t, so
        // an error in one function does not carry over into the next.
        std::function<double(const In&, int, int)> eval;
        double relative; // 0: the library's acceptable difference; else a relative tolerance for our method
        const char* note;
    } cases[] = {
        {"rho", [&](const In& x, int, int) { return teos.gsw_rho(x.SA, x.CT, x.p); }, 0,
         "48-term; the netCDF file has the 75-term value"},
        {"alpha", [&](const In& x, int, int) { return teos.gsw_alpha(x.SA, x.CT, x.p); }, 0,
         "48-term; the netCDF file has the 75-term value"},
        {"beta", [&](const In& x, int, int) { return teos.gsw_beta(x.SA, x.CT, x.p); }, 0,
         "48-term; the netCDF file has the 75-term value"},
        {"specvol", [&](const In& x, int, int) { return teos.gsw_specvol(x.SA, x.CT, x.p); }, 0,
         "48-term; the netCDF file has the 75-term value"},
        {"specvol_anom", [&](const In& x, int, int) { return teos.gsw_specvol_anom(x.SA, x.CT, x.p); }, 0,
         "48-term; the netCDF file has the 75-term value"},
        {"sound_speed", [&](const In& x, int, int) { return teos.gsw_sound_speed(x.SA, x.CT, x.p); }, 0,
         "48-term; the netCDF file has the 75-term value"},
        {"enthalpy", [&](const In& x, int, int) { return teos.gsw_enthalpy(x.SA, x.CT, x.p); }, 0,
         "48-term; the netCDF file has the 75-term value"},
        {"cabbeling", [&](const In& x, int, int) { return teos.gsw_cabbeling(x.SA, x.CT, x.p); }, 2e-9,
         "centred differences against analytic values"},
        {"thermobaric", [&](const In& x, int, int) { return teos.gsw_thermobaric(x.SA, x.CT, x.p); }, 5e-6,
         "centred differences against analytic values"},
        {"CT_from_t", [&](const In& x, int, int) { return teos.gsw_CT_from_t(x.SA, x.t, x.p); }, 0, ""},
        {"pt0_from_t", [&](const In& x, int, int) { return teos.gsw_pt0_from_t(x.SA, x.t, x.p); }, 0, ""},
        {"pt_from_t", [&](const In& x, int, int) { return teos.gsw_pt_from_t(x.SA, x.t, x.p, 0); }, 0, ""},
        {"CT_from_pt",
         [&](const In& x, int c, int l) { return teos.gsw_CT_from_pt(x.SA, cc.value("pt_from_t", c, l)); }, 0, ""},
        {"pt_from_CT", [&](const In& x, int, int) { return teos.gsw_pt_from_CT(x.SA, x.CT); }, 0, ""},
        {"t_from_CT", [&](const In& x, int, int) { return teos.gsw_t_from_CT(x.SA, x.CT, x.p); }, 0, ""},
        {"rho_t_exact", [&](const In& x, int, int) { return teos.gsw_rho_t_exact(x.SA, x.t, x.p); }, 0, ""},
        {"pot_rho_t_exact", [&](const In& x, int, int) { return teos.gsw_pot_rho_t_exact(x.SA, x.t, x.p, 0); }, 0, ""},
        {"specvol_t_exact", [&](const In& x, int, int) { return teos.gsw_specvol_t_exact(x.SA, x.t, x.p); }, 0, ""},
        {"cp_t_exact", [&](const In& x, int, int) { return teos.gsw_cp_t_exact(x.SA, x.t, x.p); }, 0, ""},
        {"entropy_from_t", [&](const In& x, int, int) { return teos.gsw_entropy_t_exact(x.SA, x.t, x.p); }, 0, ""},
        {"enthalpy_t_exact", [&](const In& x, int, int) { return teos.gsw_enthalpy_t_exact(x.SA, x.t, x.p); }, 0, ""},
        {"internal_energy_t_exact",
         [&](const In& x, int, int) { return teos.gsw_internal_energy_t_exact(x.SA, x.t, x.p); }, 0, ""},
        {"dynamic_enthalpy_t_exact",
         [&](const In& x, int, int) { return teos.gsw_dynamic_enthalpy_t_exact(x.SA, x.t, x.p); }, 0, ""},
        {"adiabatic_lapse_rate_from_t",
         [&](const In& x, int, int) { return teos.gsw_adiabatic_lapse_rate_t_exact(x.SA, x.t, x.p); }, 0, ""},
        {"alpha_wrt_t_exact", [&](const In& x, int, int) { return teos.gsw_alpha_wrt_t_exact(x.SA, x.t, x.p); }, 0, ""},
        {"beta_const_t_exact", [&](const In& x, int, int) { return teos.gsw_beta_const_t_exact(x.SA, x.t, x.p); }, 0,
         ""},
        {"kappa_t_exact", [&](const In& x, int, int) { return teos.gsw_kappa_t_exact(x.SA, x.t, x.p); }, 0, ""},
        {"kappa_const_t_exact", [&](const In& x, int, int) { return teos.gsw_kappa_const_t_exact(x.SA, x.t, x.p); }, 0,
         ""},
        {"sound_speed_t_exact", [&](const In& x, int, int) { return teos.gsw_sound_speed_t_exact(x.SA, x.t, x.p); }, 0,
         ""},
        {"CT_freezing", [&](const In& x, int, int) { return teos.gsw_CT_freezing(x.SA, x.p, 0); }, 0, ""},
        {"t_freezing", [&](const In& x, int, int) { return teos.gsw_t_freezing(x.SA, x.p, 0); }, 0, ""},
        {"brineSA_t",
         [&](const In& x, int c, int l) { return teos.gsw_brineSA_t(cc.value("t_freezing", c, l), x.p, 0.5); }, 0, ""},
        {"latentheat_melting", [&](const In& x, int, int) { return teos.gsw_latentheat_melting(x.SA, x.p); }, 0,
         "fit of generation 3.0; the netCDF file has a later refit"},
        {"latentheat_evap_CT", [&](const In& x, int, int) { return teos.gsw_latentheat_evap_CT(x.SA, x.CT); }, 0, ""},
        {"latentheat_evap_t", [&](const In& x, int, int) { return teos.gsw_latentheat_evap_t(x.SA, x.t); }, 0, ""},
        {"C_from_SP", [&](const In& x, int, int) { return teos.gsw_C_from_SP(x.SP, x.t, x.p); }, 0, ""},
        {"SP_from_C",
         [&](const In& x, int c, int l) { return teos.gsw_SP_from_C(cc.value("C_from_SP", c, l), x.t, x.p); }, 0, ""},
        {"SA_from_SP", [&](const In& x, int, int) { return teos.gsw_SA_from_SP(x.SP, x.p, x.lon, x.lat); }, 0,
         "SAAR of data version 3.0; the netCDF file has other SAAR values"},
        {"Sstar_from_SP", [&](const In& x, int, int) { return teos.gsw_Sstar_from_SP(x.SP, x.p, x.lon, x.lat); }, 0,
         "SAAR of data version 3.0; the netCDF file has other SAAR values"},
        {"SR_from_SP", [&](const In& x, int, int) { return teos.gsw_SR_from_SP(x.SP); }, 0, ""},
        {"deltaSA_from_SP", [&](const In& x, int, int) { return teos.gsw_deltaSA_from_SP(x.SP, x.p, x.lon, x.lat); }, 0,
         "SAAR of data version 3.0; the netCDF file has other SAAR values"},
        {"Fdelta", [&](const In& x, int, int) { return teos.gsw_Fdelta(x.p, x.lon, x.lat); }, 0,
         "SAAR of data version 3.0; the netCDF file has other SAAR values"},
        {"z_from_p", [&](const In& x, int, int) { return teos.gsw_z_from_p(x.p, x.lat, 0); }, 0,
         "48-term enthalpy at SSO, 0; the netCDF file uses the 75-term one"},
        {"p_from_z", [&](const In& x, int c, int l) { return teos.gsw_p_from_z(cc.value("z_from_p", c, l), x.lat, 0); },
         0, "48-term specific volume at SSO, 0; the netCDF file uses the 75-term one"},
        {"grav", [&](const In& x, int, int) { return teos.gsw_grav(x.lat, x.p); }, 0, ""},
        {"f", [&](const In& x, int, int) { return teos.gsw_f(x.lat); }, 0, ""},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(std::string(cs.key) + " " + cs.note);
        // Must come before the at() call, which would throw for an unknown key instead of giving a
        // readable failure.
        ASSERT_TRUE(cc.values.count(cs.key)) << "no check values";
        const double tol = cc.tolerance.at(cs.key);
        int checked = 0;
        for (int c = 0; c < casts; ++c) {
            for (int l = 0; l < levels; ++l) {
                const double expected = cc.value(cs.key, c, l);
                if (!cc.input[c][l].valid || std::isnan(expected))
                    continue;
                const double got = cs.eval(cc.input[c][l], c, l);
                // With a relative factor the allowance follows the size of the value: for
                // cabbeling, an expected 1e-5 allows 2e-9 * 1e-5 = 2e-14. A factor of 0 selects
                // the tolerance from the section's header.
                const double allowed = cs.relative > 0 ? cs.relative * std::fabs(expected) : tol;
                EXPECT_NEAR(got, expected, allowed) << "cast " << c + 1 << " level " << l + 1;
                ++checked;
            }
        }
        // Without this, a section in which each slot was skipped would pass with nothing compared.
        EXPECT_GT(checked, 0);
    }
}

// Functions that do not depend on the 48-term expressions, against the later library's netCDF check file.
// Left to the 48-term casts above: the conversions through SAAR (the later library's SAAR differs from data
// version 3.0 while its deltaSA_atlas matches it), the latent heat of melting (refitted later), and every
// 48-term property (the later library uses the 75-term expression).
TEST_F(TEOS10Test, ReproducesTheNetcdfCheckValues)
{
    NcCasts nc;
    ASSERT_GE(nc.ncid, 0) << "gsw_check_data.nc not found";
    const std::vector<double> SP = nc.array("SP_chck_cast");
    const std::vector<double> SA = nc.array("SA_chck_cast");
    const std::vector<double> t = nc.array("t_chck_cast");
    const std::vector<double> CT = nc.array("CT_chck_cast");
    const std::vector<double> p = nc.array("p_chck_cast");
    // Positions are stored once per cast, hence three values here and the index c rather than n
    // where they are used.
    const std::vector<double> lat = nc.array("lat_chck_cast", casts);
    const std::vector<double> lon = nc.array("long_chck_cast", casts);
    // The reference pressure of the file's potential temperature and density. It is read from the
    // file because the expected values hold for that pressure alone.
    const double pr = nc.scalar("pr");
    // Published results that serve as input to the inverse functions below, such as SP_from_C, so
    // that each function is judged on its own error.
    const std::vector<double> C = nc.array("C_from_SP");
    const std::vector<double> ptFromT = nc.array("pt_from_t");
    const std::vector<double> SR = nc.array("SR_from_SP");

    using In = CastInput;
    struct
    {
        const char* key;
        // The second argument is the flat slot number, with which the functions fed by a published
        // result pick their input from C, ptFromT or SR.
        std::function<double(const In&, size_t)> eval;
    } cases[] = {
        {"C_from_SP", [&](const In& x, size_t) { return teos.gsw_C_from_SP(x.SP, x.t, x.p); }},
        {"SP_from_C", [&](const In& x, size_t n) { return teos.gsw_SP_from_C(C[n], x.t, x.p); }},
        {"SR_from_SP", [&](const In& x, size_t) { return teos.gsw_SR_from_SP(x.SP); }},
        {"SP_from_SR", [&](const In&, size_t n) { return teos.gsw_SP_from_SR(SR[n]); }},
        {"deltaSA_atlas", [&](const In& x, size_t) { return teos.gsw_delta_SA_ref(x.p, x.lon, x.lat); }},
        {"CT_from_t", [&](const In& x, size_t) { return teos.gsw_CT_from_t(x.SA, x.t, x.p); }},
        {"pt0_from_t", [&](const In& x, size_t) { return teos.gsw_pt0_from_t(x.SA, x.t, x.p); }},
        {"pt_from_t", [&](const In& x, size_t) { return teos.gsw_pt_from_t(x.SA, x.t, x.p, pr); }},
        {"CT_from_pt", [&](const In& x, size_t n) { return teos.gsw_CT_from_pt(x.SA, ptFromT[n]); }},
        {"pt_from_CT", [&](const In& x, size_t) { return teos.gsw_pt_from_CT(x.SA, x.CT); }},
        {"t_from_CT", [&](const In& x, size_t) { return teos.gsw_t_from_CT(x.SA, x.CT, x.p); }},
        {"entropy_from_t", [&](const In& x, size_t) { return teos.gsw_entropy_t_exact(x.SA, x.t, x.p); }},
        {"rho_t_exact", [&](const In& x, size_t) { return teos.gsw_rho_t_exact(x.SA, x.t, x.p); }},
        {"pot_rho_t_exact", [&](const In& x, size_t) { return teos.gsw_pot_rho_t_exact(x.SA, x.t, x.p, pr); }},
        {"alpha_wrt_t_exact", [&](const In& x, size_t) { return teos.gsw_alpha_wrt_t_exact(x.SA, x.t, x.p); }},
        {"beta_const_t_exact", [&](const In& x, size_t) { return teos.gsw_beta_const_t_exact(x.SA, x.t, x.p); }},
        {"specvol_t_exact", [&](const In& x, size_t) { return teos.gsw_specvol_t_exact(x.SA, x.t, x.p); }},
        {"sound_speed_t_exact", [&](const In& x, size_t) { return teos.gsw_sound_speed_t_exact(x.SA, x.t, x.p); }},
        {"kappa_t_exact", [&](const In& x, size_t) { return teos.gsw_kappa_t_exact(x.SA, x.t, x.p); }},
        {"enthalpy_t_exact", [&](const In& x, size_t) { return teos.gsw_enthalpy_t_exact(x.SA, x.t, x.p); }},
        {"latentheat_evap_CT", [&](const In& x, size_t) { return teos.gsw_latentheat_evap_CT(x.SA, x.CT); }},
        {"latentheat_evap_t", [&](const In& x, size_t) { return teos.gsw_latentheat_evap_t(x.SA, x.t); }},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.key);
        const std::vector<double> expected = nc.array(cs.key);
        // The file keeps the tolerance of each quantity in a scalar named after it with _ca
        // appended, for instance CT_from_t_ca. A missing one comes back as NaN and stops the test
        // below.
        const double tol = nc.scalar((std::string(cs.key) + "_ca").c_str());
        ASSERT_FALSE(std::isnan(tol)) << "no tolerance";
        int checked = 0;
        for (int c = 0; c < casts; ++c) {
            for (int l = 0; l < levels; ++l) {
                const size_t n = size_t(c * levels + l);
                // A variable missing from the file is NaN throughout, so every slot is skipped
                // here and the count after the loops reports it.
                if (std::isnan(p[n]) || std::isnan(expected[n]))
                    continue;
                const In x {SP[n], SA[n], t[n], CT[n], p[n], lat[size_t(c)], lon[size_t(c)]};
                EXPECT_NEAR(cs.eval(x, n), expected[n], tol) << "cast " << c + 1 << " level " << l + 1;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);
    }
}

// The single-point checks of the 48-term generation; the position lies in the Panama region of the tables.
TEST_F(TEOS10Test, ReproducesTheSinglePointCheckValues)
{
    // Maps a function name to its expected value and its tolerance, in that order.
    std::map<std::string, std::pair<double, double>> expected;
    QFile file(sharedDataDir() + "science/teos10_v3_check_values.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const QStringList w = line.split(' ', Qt::SkipEmptyParts);
        if (line.startsWith('#') || w.size() < 4 || w[0] == "function")
            continue;
        // Value and tolerance are taken from the end of the line, so the number of words between
        // them and the name may vary. Four words is the least a data line has.
        expected[w[0].toStdString()] = {w[w.size() - 2].toDouble(), w[w.size() - 1].toDouble()};
    }
    const double sp = 35.5, sa = 35.7, sstar = 35.5, sr = 35.5, t = 15, ct = 20, pt = 15, p = 300, p_ref = 100;
    // The Baltic functions need a position of their own, 20 E and 60 N, because they return the
    // missing marker outside that sea.
    const double lon = 260, lat = 16, long_bs = 20, lat_bs = 60, sf = 0.5;
    struct
    {
        const char* key;
        std::function<double()> eval;
    } cases[] = {
        {"gsw_sa_from_sp", [&] { return teos.gsw_SA_from_SP(sp, p, lon, lat); }},
        {"gsw_sstar_from_sp", [&] { return teos.gsw_Sstar_from_SP(sa, p, lon, lat); }},
        {"gsw_ct_from_t", [&] { return teos.gsw_CT_from_t(sa, t, p); }},
        {"gsw_deltasa_from_sp", [&] { return teos.gsw_deltaSA_from_SP(sp, p, lon, lat); }},
        {"gsw_sr_from_sp", [&] { return teos.gsw_SR_from_SP(sp); }},
        {"gsw_sp_from_sr", [&] { return teos.gsw_SP_from_SR(sr); }},
        {"gsw_sp_from_sa", [&] { return teos.gsw_SP_from_SA(sa, p, lon, lat); }},
        {"gsw_sstar_from_sa", [&] { return teos.gsw_Sstar_from_SA(sa, p, lon, lat); }},
        {"gsw_sp_from_sstar", [&] { return teos.gsw_SP_from_Sstar(sstar, p, lon, lat); }},
        {"gsw_sa_from_sstar", [&] { return teos.gsw_SA_from_Sstar(sstar, p, lon, lat); }},
        {"gsw_pt_from_ct", [&] { return teos.gsw_pt_from_CT(sa, ct); }},
        {"gsw_t_from_ct", [&] { return teos.gsw_t_from_CT(sa, ct, p); }},
        {"gsw_ct_from_pt", [&] { return teos.gsw_CT_from_pt(sa, pt); }},
        {"gsw_pt0_from_t", [&] { return teos.gsw_pt0_from_t(sa, t, p); }},
        {"gsw_pt_from_t", [&] { return teos.gsw_pt_from_t(sa, t, p, p_ref); }},
        {"gsw_rho", [&] { return teos.gsw_rho(sa, ct, p); }},
        {"gsw_alpha", [&] { return teos.gsw_alpha(sa, ct, p); }},
        {"gsw_beta", [&] { return teos.gsw_beta(sa, ct, p); }},
        {"gsw_specvol", [&] { return teos.gsw_specvol(sa, ct, p); }},
        {"gsw_specvol_anom", [&] { return teos.gsw_specvol_anom(sa, ct, p); }},
        {"gsw_sound_speed", [&] { return teos.gsw_sound_speed(sa, ct, p); }},
        {"gsw_enthalpy", [&] { return teos.gsw_enthalpy(sa, ct, p); }},
        {"gsw_ct_freezing", [&] { return teos.gsw_CT_freezing(sa, p, sf); }},
        {"gsw_t_freezing", [&] { return teos.gsw_t_freezing(sa, p, sf); }},
        {"gsw_latentheat_melting", [&] { return teos.gsw_latentheat_melting(sa, p); }},
        {"gsw_latentheat_evap_ct", [&] { return teos.gsw_latentheat_evap_CT(sa, ct); }},
        {"gsw_latentheat_evap_t", [&] { return teos.gsw_latentheat_evap_t(sa, t); }},
        {"gsw_rho_t_exact", [&] { return teos.gsw_rho_t_exact(sa, t, p); }},
        {"gsw_pot_rho_t_exact", [&] { return teos.gsw_pot_rho_t_exact(sa, t, p, p_ref); }},
        {"gsw_alpha_wrt_t_exact", [&] { return teos.gsw_alpha_wrt_t_exact(sa, t, p); }},
        {"gsw_beta_const_t_exact", [&] { return teos.gsw_beta_const_t_exact(sa, t, p); }},
        {"gsw_specvol_t_exact", [&] { return teos.gsw_specvol_t_exact(sa, t, p); }},
        {"gsw_sound_speed_t_exact", [&] { return teos.gsw_sound_speed_t_exact(sa, t, p); }},
        {"gsw_kappa_t_exact", [&] { return teos.gsw_kappa_t_exact(sa, t, p); }},
        {"gsw_enthalpy_t_exact", [&] { return teos.gsw_enthalpy_t_exact(sa, t, p); }},
        {"gsw_entropy_t_exact", [&] { return teos.gsw_entropy_t_exact(sa, t, p); }},
        {"gsw_cp_t_exact", [&] { return teos.gsw_cp_t_exact(sa, t, p); }},
        {"gsw_delta_sa_ref", [&] { return teos.gsw_delta_SA_ref(p, lon, lat); }},
        {"gsw_fdelta", [&] { return teos.gsw_Fdelta(p, lon, lat); }},
        {"gsw_sa_from_sp_baltic", [&] { return teos.gsw_SA_from_SP_Baltic(sp, long_bs, lat_bs); }},
        {"gsw_sp_from_sa_baltic", [&] { return teos.gsw_SP_from_SA_Baltic(sa, long_bs, lat_bs); }},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.key);
        // Guards the subscript on the next line, which would insert a pair of zeros for a name the
        // file lacks and so compare against 0 with tolerance 0.
        ASSERT_TRUE(expected.count(cs.key));
        EXPECT_NEAR(cs.eval(), expected[cs.key].first, expected[cs.key].second);
    }
}

// Pins how a table lookup treats longitudes beyond one turn, pressures off the table, latitude
// limits, land and NaN.
TEST_F(TEOS10Test, ReferenceTableLookupRules)
{
    // This lookup has to come before p_ref is read further down, since it makes sure that the
    // tables are in memory.
    ASSERT_FALSE(std::isnan(teos.gsw_SAAR(0, 0, 0)));
    ASSERT_TRUE(TEOS10::isLoaded());
    struct
    {
        double p, lon, lat;
        double samePLonLat[3]; // a position that must give the same value; NaN entries: expect -1e10
    } cases[] = {
        {1000, -10, 30, {1000, 350, 30}}, // one westward wrap
        {1000, 360, -50, {1000, 0, -50}}, // 360 lies in the last cell, which ends where 0 starts
        {1e5, 330, -40, {20000, 330, -40}}, // below the deepest level with data
        {1000, -400, 30, {NAN, 0, 0}}, // beyond one wrap
        {1000, NAN, 30, {NAN, 0, 0}},       {NAN, 10, 30, {NAN, 0, 0}},
        {1000, 10, -86.0001, {NAN, 0, 0}},  {1000, 10, 90.0001, {NAN, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << " " << c.lon << " " << c.lat);
        const double got = teos.gsw_SAAR(c.p, c.lon, c.lat);
        // The first entry alone decides: NaN there means the position must be refused, and the
        // other two entries are placeholders.
        if (std::isnan(c.samePLonLat[0]))
            EXPECT_EQ(got, miss);
        else
            EXPECT_DOUBLE_EQ(got, teos.gsw_SAAR(c.samePLonLat[0], c.samePLonLat[1], c.samePLonLat[2]));
    }
    // Land gives 0 and not the missing marker, so salinity conversions still work there, without
    // an anomaly.
    EXPECT_EQ(teos.gsw_SAAR(1000, 90, 45), 0.0); // inland: no corner has ocean data
    // The latitude limits themselves are accepted: -86 and 90 give values, while the table above
    // shows that 0.0001 degrees further does not.
    EXPECT_NE(teos.gsw_SAAR(0, 10, -86), miss);
    EXPECT_NE(teos.gsw_SAAR(0, 10, 90), miss);

    // Above the first level the value extrapolates along the first two levels.
    const double* p = TEOS10::p_ref.get();
    // Two lookups exactly on the first two levels give the slope. If those levels were 10 dbar
    // apart, a point 5 dbar above the first would get v0 minus half the difference v1 - v0.
    const double v0 = teos.gsw_SAAR(p[0], 200, 0), v1 = teos.gsw_SAAR(p[1], 200, 0);
    EXPECT_NEAR(teos.gsw_SAAR(p[0] - 5, 200, 0), v0 - 5 * (v1 - v0) / (p[1] - p[0]), 1e-15);

    // A result j stands for the interval from p[j - 1] to p[j]. A pressure equal to p[3] thus
    // gives 4, values off either end are held to the first or last interval, 1 or nz - 1, and NaN
    // gives 0, which is no interval at all.
    EXPECT_EQ(teos.indx(p, TEOS10::nz, -1), 1);
    EXPECT_EQ(teos.indx(p, TEOS10::nz, p[TEOS10::nz - 1] + 1), TEOS10::nz - 1);
    EXPECT_EQ(teos.indx(p, TEOS10::nz, p[3]), 4);
    EXPECT_EQ(teos.indx(p, TEOS10::nz, NAN), 0);
}

TEST_F(TEOS10Test, CornerCorrections)
{
    const double in[4] = {1.0, miss, 3.0, 5.0};
    double out[4];
    // The missing corner takes the mean of the valid ones, (1 + 3 + 5) / 3 = 3, and the valid
    // corners pass through unchanged.
    teos.gsw_add_mean(in, 0, 0, out);
    EXPECT_DOUBLE_EQ(out[1], 3.0);
    EXPECT_DOUBLE_EQ(out[0], 1.0);
    // With no valid corner there is no mean to take and the result is 0, which agrees with the 0
    // that an inland lookup gives.
    const double none[4] = {miss, miss, miss, miss};
    teos.gsw_add_mean(none, 0, 0, out);
    EXPECT_EQ(out[2], 0.0);

    // Cell 276..280 E, 6..10 N: only its north-eastern corner lies on the Caribbean side of the isthmus.
    const double corners[4] = {10.0, 20.0, 30.0, 40.0};
    struct
    {
        double lon, lat;
        double expected[4];
    } cases[] = {
        {277, 7, {10, 20, 70.0 / 3, 40}}, // Pacific point: the Caribbean corner takes the Pacific mean
        {277, 9.9, {30, 30, 30, 30}}, // Caribbean point: only the north-eastern corner counts
    };
    for (const auto& c : cases) {
        // The cell is given by its south-western corner, 276 E and 6 N, and its size of 4 by 4
        // degrees. Index 2 is the north-eastern corner. For the Pacific point it is replaced by
        // (10 + 20 + 40) / 3 = 70 / 3; for the Caribbean point the other three are replaced by its
        // 30.
        teos.gsw_add_barrier(corners, c.lon, c.lat, 276, 6, 4, 4, out);
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(out[k], c.expected[k]) << c.lat << " corner " << k;
    }
}

TEST_F(TEOS10Test, LoadsEitherByteOrderAndRejectsDamagedFiles)
{
    // Needed for the comparisons below to mean anything: if the installed tables failed to load,
    // two missing markers would compare equal.
    ASSERT_NE(teos.gsw_SAAR(1000, 200, 10), miss);
    const double native = teos.gsw_SAAR(1000, 200, 10);
    const double nativeDelta = teos.gsw_delta_SA_ref(3000, 20, -40);

    // Drops the native tables, so that the values that follow can come only from the byte-swapped
    // file.
    TEOS10::clear();
    const QString swapped = installDir() + "../testdata/teos10/gsw_data_v3_0_swapped";
    TEOS10::setDataPath(swapped.toLocal8Bit().constData());
    // Exact equality is right here, as swapping bytes back restores the same bits and the same
    // interpolation follows.
    EXPECT_EQ(teos.gsw_SAAR(1000, 200, 10), native);
    EXPECT_EQ(teos.gsw_delta_SA_ref(3000, 20, -40), nativeDelta);

    // A file cut short inside an array, and a missing file, give no tables.
    TEOS10::clear();
    QFile full(installDir() + "include/teos10/gsw_data_v3_0.bin");
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    // Pins the length of the installed table file, so replacing the tables by others of a
    // different size requires a new number here.
    EXPECT_EQ(bytes.size(), 2982612);
    const QString shortPath = installDir() + "../testdata/teos10/short";
    QFile cut(shortPath + ".bin");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Removes the last eight bytes, the size of one double, so the file looks sound up to its very
    // end.
    cut.write(bytes.left(bytes.size() - 8));
    // Closing writes out what QFile still buffers; the loader must see the complete shortened
    // file.
    cut.close();
    const QString paths[] = {shortPath, installDir() + "include/teos10/absent", QString()};
    // Nothing is loaded when the loop starts, and no path in it may load anything. The lookup must
    // give the marker, gsw_SA_from_SP must pass it on instead of calculating with it, and isLoaded
    // must stay false.
    for (const QString& path : paths) {
        TEOS10::setDataPath(path.toLocal8Bit().constData());
        EXPECT_EQ(teos.gsw_SAAR(1000, 200, 10), miss) << path.toStdString();
        EXPECT_EQ(teos.gsw_SA_from_SP(35, 1000, 200, 10), miss);
        EXPECT_FALSE(TEOS10::isLoaded());
    }
    // The tests since the file was written are EXPECTs, which continue after a failure, so the
    // temporary file is removed even then.
    QFile::remove(shortPath + ".bin");

    // The text form holds the same data.
    EXPECT_TRUE(
        TEOS10::loadGswFile((sharedDataDir() + "teos10/gsw_data_v3_0.dat.gz").toLocal8Bit().constData(), false));
    // Loading by file name works although the last path set was unusable, and the text carries
    // enough digits to give back the same doubles.
    EXPECT_EQ(teos.gsw_SAAR(1000, 200, 10), native);
}

TEST_F(TEOS10Test, BalticAndMissingTables)
{
    // In the Baltic, absolute salinity is linear in practical salinity, from 0.087 at SP 0 to
    // gsw_SSO at SP 35. For SP 7 that is (35.16504 - 0.087) / 5 + 0.087 = 7.102608.
    const double baltic = 7.0 * (TEOS10::gsw_SSO - 0.087) / 35 + 0.087;
    EXPECT_DOUBLE_EQ(teos.gsw_SA_from_SP(7.0, 10, 20, 58), baltic);
    // Called directly, the Baltic conversion refuses positions outside the sea, here one too far
    // south and then one too far west.
    EXPECT_EQ(teos.gsw_SA_from_SP_Baltic(7.0, 20, 45), miss);
    EXPECT_EQ(teos.gsw_SA_from_SP_Baltic(7.0, 5, 58), miss);
    // The path is emptied before the tables are dropped, so that no later lookup can bring them
    // back.
    TEOS10::setDataPath("");
    TEOS10::clear();
    // The two conversions differ without tables: gsw_SA_from_SP gives the marker even in the
    // Baltic, while gsw_Sstar_from_SP still returns the Baltic value there and gives the marker
    // only elsewhere.
    EXPECT_EQ(teos.gsw_SA_from_SP(7.0, 10, 20, 58), miss);
    EXPECT_DOUBLE_EQ(teos.gsw_Sstar_from_SP(7.0, 10, 20, 58), baltic);
    EXPECT_EQ(teos.gsw_Sstar_from_SP(35.0, 10, 200, 0), miss);
}

TEST_F(TEOS10Test, RangesAndSpecialCases)
{
    EXPECT_EQ(teos.gsw_SR_from_SP(miss), miss);
    // Compared bit for bit, so the trailing digits pin the rounding of the product. Rearranging
    // the arithmetic may change the last bit and fail here.
    EXPECT_EQ(teos.gsw_SR_from_SP(35), 35.16504000000002);
    // The first three arguments are the orders of the derivatives by salinity, temperature and
    // pressure. The combinations 1, 1, 0 and 2, 0, 0 are not served and give the marker.
    EXPECT_EQ(teos.gsw_gibbs(1, 1, 0, 35, 10, 100), miss);
    EXPECT_EQ(teos.gsw_gibbs(2, 0, 0, 35, 10, 100), miss);
    // The first salinity derivative contains a logarithm of salinity, which has no finite value in
    // fresh water; the function is defined to give 0 there.
    EXPECT_EQ(teos.gsw_gibbs(1, 0, 0, 0, 10, 100), 0.0);
    EXPECT_EQ(teos.gsw_CT_freezing(121, 0, 0), miss);
    EXPECT_EQ(teos.gsw_CT_freezing(35, 10001, 0), miss);
    // Salinity 100 and pressure 7000 are both below the values refused above, yet the pair is
    // refused, so the range rule must look at the two together.
    EXPECT_EQ(teos.gsw_t_freezing(100, 7000, 0), miss);
    EXPECT_EQ(teos.gsw_brineSA_t(5, 100, 0), miss); // above the freezing point of fresh water
    // A centred pressure difference at the surface would need a pressure above it. The result at 0
    // must therefore equal the one at 0.1 dbar.
    EXPECT_DOUBLE_EQ(teos.gsw_thermobaric(35, 10, 0), teos.gsw_thermobaric(35, 10, 0.1));
    EXPECT_NEAR(teos.gsw_SP_from_C(0.0, 10, 0), 0.0, 1e-15);
    // Conductivities at or near zero must not lead to a negative salinity, and a negative
    // conductivity gives exactly 0.
    EXPECT_GE(teos.gsw_SP_from_C(1e-4, 30, 0), 0.0);
    EXPECT_EQ(teos.gsw_SP_from_C(-1.0, 10, 0), 0.0);

    // Cabbeling at SA = 0 takes the one-sided salinity interval [0, 0.001].
    double a0, b0, a1, b1;
    teos.gsw_rho_alpha_beta(0, 10, 100, a0, b0);
    teos.gsw_rho_alpha_beta(0.001, 10, 100, a1, b1);
    // A centred difference over 0.001 degC on both sides, hence the division by 0.002. Temperature
    // can be centred even where salinity cannot.
    const double alphaCT = (teos.gsw_alpha(0, 10.001, 100) - teos.gsw_alpha(0, 9.999, 100)) / 0.002;
    const double r = a0 / b0;
    // With r = alpha / beta this is d(alpha)/dCT + 2 r d(alpha)/dSA - r^2 d(beta)/dSA, the
    // salinity slopes being one-sided over 0.001 g/kg.
    EXPECT_DOUBLE_EQ(teos.gsw_cabbeling(0, 10, 100), alphaCT + r * (2 * (a1 - a0) / 0.001 - r * (b1 - b0) / 0.001));

    // The points sit close to both sides of the depth limits, so a shifted limit changes a result:
    // -3 degC is refused at 100 dbar but accepted at 500, and the last row lies beyond the
    // greatest pressure allowed.
    struct
    {
        double SA, CT, p;
        bool inside;
    } funnel[] = {
        {35, 10, 100, true},     {42.1, 10, 100, false}, {35, -3, 100, false}, // below freezing near the surface
        {35, -3, 500, true}, // the mid-depth rules apply from 500 dbar
        {35, 30.1, 500, false},  {30, 5, 6499, true},    {29.9, 5, 6500, false}, // the deep rules apply from 6500 dbar
        {31, 5, 7000, true}, // fresher than the mid-depth rule allows
        {35, 10.5, 6500, false}, {35, 2, 8001, false},
    };
    for (const auto& f : funnel)
        EXPECT_EQ(teos.gsw_infunnel(f.SA, f.CT, f.p), f.inside) << f.SA << " " << f.CT << " " << f.p;
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text and leaves the rest free.
    EXPECT_EQ(std::string(TEOS10::gsw_version()).rfind("3.1 - Oct/2018.", 0), 0u);
}

// The named constants are members of the class, usable where a constant expression is needed, and they are the
// coefficients the 48-term expressions use: at SA = 0, CT = 0 and p = 0 those reduce to their first terms.
TEST_F(TEOS10Test, NamedConstantsAreMembersOfTheClass)
{
    // Checked when the test is compiled: it stops building if the member is no longer a constant
    // expression.
    static_assert(TEOS10::gsw_deltaS == 24.0, "salinity offset");
    static_assert(TEOS10::v21 == 1.0, "first term of the numerator");
    const struct
    {
        const char* name;
        double member;
        double published;
    } constants[] = {
        {"gsw_C3515", TEOS10::gsw_C3515, 42.914},
        {"gsw_SonCl", TEOS10::gsw_SonCl, 1.80655},
        {"gsw_valence_factor", TEOS10::gsw_valence_factor, 1.2452898},
        {"gsw_atomic_weight", TEOS10::gsw_atomic_weight, 31.4038218},
        {"gsw_sfac", TEOS10::gsw_sfac, 0.024882667558461472},
        {"gsw_offset", TEOS10::gsw_offset, 0.5971840214030754},
        {"v01", TEOS10::v01, 999.8420897506056},
        {"a01", TEOS10::a01, 2.839940833161907},
        {"b01", TEOS10::b01, -6.698001071123802},
    };
    for (const auto& c : constants)
        EXPECT_EQ(c.member, c.published) << c.name;
    // The two scale factors are derived constants: gsw_uPS is 35.16504 / 35, so 1 / (40 * gsw_uPS)
    // is about 0.0248827, and 24 times that gives the offset, about 0.597184. Whoever changes one
    // must change the others.
    EXPECT_DOUBLE_EQ(TEOS10::gsw_sfac, 1 / (40 * TEOS10::gsw_uPS));
    EXPECT_DOUBLE_EQ(TEOS10::gsw_offset, TEOS10::gsw_deltaS * TEOS10::gsw_sfac);

    // The density is the quotient of two polynomials whose leading terms are v01 and v21, which
    // makes fresh water at 0 degC and no pressure about 999.842 kg/m3.
    EXPECT_DOUBLE_EQ(teos.gsw_rho(0, 0, 0), TEOS10::v01 / TEOS10::v21);
    const double v = TEOS10::v21 / TEOS10::v01;
    // The specific volume is numerator over denominator, so its relative slope is the numerator's
    // slope over v21 minus the denominator's over v01; with v = v21 / v01 this becomes (a14 - a01
    // * v) / v21. The haline coefficient has the opposite sign, hence the reversed order for beta.
    EXPECT_DOUBLE_EQ(teos.gsw_alpha(0, 0, 0), (TEOS10::a14 - TEOS10::a01 * v) / TEOS10::v21);
    EXPECT_DOUBLE_EQ(teos.gsw_beta(0, 0, 0), (TEOS10::b01 * v - TEOS10::b11) / TEOS10::v21);
    // The conductivity ratio is 1 at SP 35 and 15 degC on the 1968 scale.
    EXPECT_NEAR(teos.gsw_C_from_SP(35, 15 / 1.00024, 0), TEOS10::gsw_C3515, 1e-6);
}

// The tables' pressure level is found from a bucket of pressures, not by bisection: the same level as indx at, just
// off and between every level, above the surface and below the deepest level.
TEST_F(TEOS10Test, PressureLevelsAsBisectionFindsThem)
{
    // Loads the tables explicitly, because the pressure levels are read straight from p_ref before
    // any lookup is made.
    ASSERT_TRUE(TEOS10::loadGswData(true));
    const double* levels = TEOS10::p_ref.get();
    std::vector<double> pressures = {-100.0, -1e-9, 0.0, 1e9, 1e300};
    // Offsets of 1e-9 on both sides of a level catch a bucket that assigns the level itself, or
    // its nearest neighbours, to the wrong interval.
    for (int k = 0; k < TEOS10::nz; ++k)
        for (double d : {-1e-9, 0.0, 1e-9, 0.37, 4.0, 7.99})
            pressures.push_back(levels[k] + d);
    for (double p = 0; p < levels[TEOS10::nz - 1] + 100; p += 0.25)
        pressures.push_back(p);
    // An ASSERT, so that a wrong bucket is reported once and not for thousands of pressures.
    for (double p : pressures)
        ASSERT_EQ(teos.pressureLevel(p), teos.indx(levels, TEOS10::nz, p)) << "p " << p;
}

// The closed form of the enthalpy against the integral of the specific volume over pressure by Gauss-Legendre
// quadrature in long double, over the ocean's salinities, temperatures and pressures.
TEST_F(TEOS10Test, EnthalpyIsTheIntegralOfTheSpecificVolume)
{
    // Nodes and weights of the 8-point rule on [-1, 1]; 16 pressure intervals make it exact to the last digits here.
    const long double nodes[4] = {0.1834346424956498049394761L, 0.5255324099163289858177390L,
                                  0.7966664774136267395915539L, 0.9602898564975362316835609L};
    // The rule is symmetric, so half the nodes suffice and the loop over sign supplies the
    // mirrored ones. These four weights sum to 1, and with both signs to 2, the length of [-1, 1].
    const long double weights[4] = {0.3626837833783619829651504L, 0.3137066458778872873379622L,
                                    0.2223810344533744705443560L, 0.1012285362903762591525314L};
    for (double SA : {0.0, 5.0, 20.0, 35.16504, 42.0})
        for (double CT : {-2.0, 0.0, 0.5, 10.0, 25.0, 40.0})
            for (double p : {1.0, 50.0, 1000.0, 4321.0, 10000.0}) {
                long double integral = 0;
                const int intervals = 16;
                // For 1000 dbar each interval is 62.5 dbar wide and the first midpoint is 31.25.
                const long double h = static_cast<long double>(p) / intervals;
                for (int i = 0; i < intervals; ++i) {
                    const long double mid = (i + 0.5L) * h;
                    for (int k = 0; k < 4; ++k)
                        for (int sign : {-1, 1}) {
                            // Maps a node from [-1, 1] into the interval: around the midpoint
                            // 31.25 the node 0.1834 gives about 25.52 and 36.98 dbar. The weight
                            // is scaled by the same h / 2.
                            const double at = static_cast<double>(mid + sign * nodes[k] * h / 2);
                            integral += weights[k] * h / 2 * teos.gsw_specvol(SA, CT, at);
                        }
                }
                // Subtracting the surface enthalpy removes the part that depends on temperature
                // and leaves what pressure adds, which is what the integral gives.
                const double rise = teos.gsw_enthalpy(SA, CT, p) - teos.gsw_enthalpy(SA, CT, 0.0);
                // The factor 1e4 turns decibars into pascals, so specific volume times pressure
                // comes out in J/kg.
                EXPECT_NEAR(rise, 1e4 * static_cast<double>(integral), 1e-11 * 1e4 * std::fabs(double(integral)))
                    << "SA " << SA << " CT " << CT << " p " << p;
            }
}

// The integral over pressure of the specific volume (a0 + a1 p + a2 p^2 + a3 p^3) / (b0 + b1 p + b2 p^2) worked
// out in long double: the numerator divided by the denominator, the remainder split over the denominator's two
// roots.
struct SpecificVolumeIntegral : private TEOS10
{
    // Prepares the integral for one salinity and temperature; the result can then be evaluated at
    // many pressures. Private inheritance lets the coefficients be named without a prefix, and the
    // long double arguments carry the arithmetic to that precision.
    SpecificVolumeIntegral(long double S, long double T)
    {
        const long double R = std::sqrt(S);
        // The powers of pressure are collected: b0 to b2 are the denominator's coefficients and a0
        // to a3 the numerator's, each a polynomial in S, T and the root of S.
        const long double b0 = v01 + T * (v02 + T * (v03 + v04 * T))
            + S * (v05 + T * (v06 + v07 * T) + R * (v08 + T * (v09 + T * (v10 + v11 * T))));
        const long double b1 = v12 + T * (v13 + v14 * T) + S * (v15 + v16 * T);
        const long double b2 = v17 + T * (v18 + v19 * T) + v20 * S;
        const long double a0 = v21 + T * (v22 + T * (v23 + T * (v24 + v25 * T)))
            + S * (v26 + T * (v27 + T * (v28 + T * (v29 + v30 * T))) + v36 * S
                   + R * (v31 + T * (v32 + T * (v33 + T * (v34 + v35 * T)))));
        const long double a1 = v37 + T * (v38 + T * (v39 + v40 * T)) + S * (v41 + v42 * T);
        const long double a2 = v43 + T * (v44 + v45 * T + v46 * S);
        const long double a3 = v47 + v48 * T;
        // Numerator = (c0 + c1 p) * denominator + r0 + r1 p.
        c1 = a3 / b2;
        // Long division from the highest power down, so c1 must be known before c0. For (6 + 5p +
        // 4p^2 + 2p^3) / (1 + p + 2p^2): c1 = 1, c0 = (4 - 1) / 2 = 1.5, and the remainder is 4.5
        // + 2.5p.
        c0 = (a2 - c1 * b1) / b2;
        const long double r1 = a1 - c0 * b1 - c1 * b0;
        const long double r0 = a0 - c0 * b0;
        // Denominator = b2 (p - root1) (p - root2); the remainder over it is alpha/(p - root1) + beta/(p - root2).
        const long double d = std::sqrt(b1 * b1 - 4 * b0 * b2);
        // Requires a non-zero b2 and two real roots. Which of them is the negative one depends on
        // the sign of b2, so users take the minimum and maximum.
        root1 = (-b1 + d) / (2 * b2);
        root2 = (-b1 - d) / (2 * b2);
        // Partial fractions: each numerator is the remainder evaluated at its own root, divided by
        // b2 and the distance to the other root.
        alpha = (r0 + r1 * root1) / (b2 * (root1 - root2));
        beta = (r0 + r1 * root2) / (b2 * (root2 - root1));
    }
    long double operator()(long double P) const
    {
        // Integrates from 0 to P, so it is exactly 0 at the surface. The term alpha / (p - root1)
        // gives alpha * log(1 - P / root1), and log1p keeps its digits when P is small against the
        // root. P must lie between the two roots; callers multiply by 1e4 to get J/kg.
        return P * (c0 + 0.5L * c1 * P) + alpha * std::log1p(-P / root1) + beta * std::log1p(-P / root2);
    }
    // The sum of the three terms' magnitudes, which the rounding of their coefficients scales.
    long double magnitude(long double P) const
    {
        // Terms of 5 and -4.9 sum to 0.1 but have magnitude 9.9. Tolerances built on this stay
        // fair where the logarithms nearly cancel and the sum alone would be too small a measure.
        return std::fabs(P * (c0 + 0.5L * c1 * P)) + std::fabs(alpha * std::log1p(-P / root1))
            + std::fabs(beta * std::log1p(-P / root2));
    }
    // Here alpha and beta are the numerators of the partial fractions, not the expansion
    // coefficients of seawater. The roots are read by the logarithm test to choose its pressures.
    long double c0, c1, root1, root2, alpha, beta;
};

// The surface enthalpy at SSO and 0 degC is taken from polynomials on ranges of pressure: over the ranges, at and
// around each range's ends and at the surface it is the integral to the last digits; beyond the last range it is
// the closed form that gsw_enthalpy takes, to that one's bounds.
TEST_F(TEOS10Test, EnthalpyAtSSOAnd0MatchesTheIntegralAtEveryPressure)
{
    std::vector<double> pressures = {1e-3, 0.01, 0.5, 5.0, 10.0, 5000.0, 10219.99, 10220.0, 10220.01, 10240.0, 12000.0};
    // Visits 40k - 20 and 40k, so points 20 dbar apart up to 10240, each with a neighbour 1e-6 to
    // either side. A mismatch between two adjoining polynomials would show there.
    for (int k = 0; k <= 256; ++k)
        for (double d : {-1e-6, 0.0, 1e-6})
            for (double end : {-20.0, 0.0})
                pressures.push_back(40.0 * k + end + d);
    for (double p = 0.0137; p < 10300; p += 0.37)
        pressures.push_back(p);
    const SpecificVolumeIntegral integral(TEOS10::gsw_SSO, 0);
    for (double p : pressures) {
        // The tolerance is a multiple of the exact value, which is negative above the surface, so
        // pressures of 0 and less are left to the separate expectations after the loop.
        if (p <= 0)
            continue;
        const long double exact = 1e4L * integral(p);
        // The polynomials hold below 10220 dbar and must be right to a few units in the last
        // place: at 5000 dbar some 1e-10 J/kg. From 10220 on, the closed form's wider bound
        // applies.
        const double tolerance = p < 10220 ? 2e-15 * double(exact) : 1e-14 * double(exact) + 5e-10;
        EXPECT_NEAR(teos.gsw_enthalpy_SSO_0_p(p), double(exact), tolerance) << "p " << p;
    }
    EXPECT_EQ(teos.gsw_enthalpy_SSO_0_p(0.0), 0.0);
    // A pressure above the surface lies outside the polynomial ranges as well and must agree with
    // the general function.
    EXPECT_NEAR(teos.gsw_enthalpy_SSO_0_p(-5.0), teos.gsw_enthalpy(TEOS10::gsw_SSO, 0, -5.0), 1e-9);
    EXPECT_TRUE(std::isnan(teos.gsw_enthalpy_SSO_0_p(NAN)));
}

// The enthalpy's closed form against that integral over a dense grid of the ocean's salinities, temperatures and
// pressures. Where its logarithm terms cancel (cold and deep) the coefficients formed in double cost it some 1e-14
// of the value, and near the surface the double sum 1 + x that a logarithm of 1 + x is given some 1e-10 J/kg,
// whichever logarithm is taken.
TEST_F(TEOS10Test, EnthalpyClosedFormMatchesTheIntegralOverADenseGrid)
{
    std::vector<double> pressures = {0.0, 1e-3, 0.1, 1.0, 5.0, 10.0, 25.0, 50.0};
    for (double p = 100; p <= 10000; p += 100)
        pressures.push_back(p);
    for (int i = 0; i <= 84; ++i)
        for (int j = 0; j <= 84; ++j) {
            // Salinity runs from 0 to 42 and temperature from -2 to 40 in steps of 0.5, 85 values
            // each.
            const double SA = 0.5 * i, CT = -2.0 + 0.5 * j;
            // Built once per pair and reused for all 108 pressures, since the coefficients do not
            // depend on pressure.
            const SpecificVolumeIntegral integral(SA, CT);
            for (double p : pressures) {
                // Enthalpy is the heat content at the surface, gsw_cp0 * CT, plus the pressure
                // integral. The sum is formed in long double and rounded once at the end.
                const double expected
                    = static_cast<double>(TEOS10::gsw_cp0 * static_cast<long double>(CT) + 1e4L * integral(p));
                EXPECT_NEAR(teos.gsw_enthalpy(SA, CT, p), expected, 1e-14 * std::fabs(expected) + 5e-10)
                    << "SA " << SA << " CT " << CT << " p " << p;
            }
        }
}

// The logarithms' arguments are 1 - p / root for the denominator's two roots: pressures from near the negative
// root to near the positive one take them from about 0.02 to beyond 3, through every point of the logarithms' table,
// its binades' ends and the pressures outside it, where the library's logarithm is taken. Targeted pressures put an
// argument just either side of 1/8, 1/4, 1/2, 1 and 2 and of the half-way points between grid points around 1.
TEST_F(TEOS10Test, EnthalpyLogarithmsHoldOverTheirTableAndBeyondIt)
{
    for (double SA : {0.0, 10.0, 35.16504, 42.0})
        for (double CT : {-2.0, 0.0, 15.0, 40.0}) {
            const SpecificVolumeIntegral integral(SA, CT);
            // One root must lie below -10000 dbar and the other above 10000. Between them the
            // denominator does not vanish, so both logarithms have positive arguments at every
            // ocean pressure.
            ASSERT_LT(std::min(integral.root1, integral.root2), -10000.0L);
            ASSERT_GT(std::max(integral.root1, integral.root2), 10000.0L);
            // Stopping at 0.98 of a root keeps that root's logarithm argument at 1 - 0.98 = 0.02
            // or more, clear of the singularity.
            const double low = 0.98 * static_cast<double>(std::min(integral.root1, integral.root2));
            const double high = 0.98 * static_cast<double>(std::max(integral.root1, integral.root2));
            std::vector<double> pressures;
            for (int i = 1; i < 4000; ++i)
                pressures.push_back(low + (high - low) * i / 4000.0);
            // Solves 1 - p / root = u for the pressure, p = root * (1 - u), with u moved by one
            // part in 1e9 to either side. For u = 0.5 that is half the root, for u = 2 the root
            // mirrored at zero.
            for (long double root : {integral.root1, integral.root2})
                for (double u : {0.125, 0.25, 0.5, 1.0, 2.0, 1.0 - 1.0 / 1024, 1.0 + 1.0 / 512, 1.0 + 3.0 / 512})
                    for (double off : {-1e-9, 0.0, 1e-9})
                        pressures.push_back(static_cast<double>(root * (1 - u * (1 + off))));
            for (double p : pressures) {
                // Some targeted pressures fall outside the usable span, for instance the mirror
                // image of the root that lies farther from zero, and are dropped.
                if (p <= low || p >= high)
                    continue;
                const double expected
                    = static_cast<double>(TEOS10::gsw_cp0 * static_cast<long double>(CT) + 1e4L * integral(p));
                // The tolerance follows the size of the terms and not of their sum, because at
                // such extreme pressures large terms of opposite sign may leave a small enthalpy.
                const double scale = static_cast<double>(1e4L * integral.magnitude(p)) + TEOS10::gsw_cp0 * std::fabs(CT);
                EXPECT_NEAR(teos.gsw_enthalpy(SA, CT, p), expected, 2e-14 * scale + 5e-10)
                    << "SA " << SA << " CT " << CT << " p " << p;
            }
            // At the surface the logarithms vanish exactly.
            EXPECT_EQ(teos.gsw_enthalpy(SA, CT, 0.0), TEOS10::gsw_cp0 * CT) << "SA " << SA << " CT " << CT;
        }
}
