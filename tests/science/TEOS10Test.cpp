#include "science/TEOS10.h"

#include "TestPaths.h"
#include "collection/QEL.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

constexpr double miss = QEL::missDOUBLE;
constexpr int casts = 3;
constexpr int levels = 45;

void useInstalledTables()
{
    TEOS10::clear();
    TEOS10::setDataPath((installDir() + "include/teos10/gsw_data_v3_0").toLocal8Bit().constData());
}

// The published check casts: inputs at each (cast, level) and the check values of each function.
struct CheckCasts
{
    struct Input
    {
        double SP, SA, t, CT, p, lat, lon;
        bool valid = false;
    };
    Input input[casts][levels];
    std::map<std::string, std::vector<double>> values; // casts * levels, NaN where absent
    std::map<std::string, double> tolerance;

    double value(const std::string& key, int c, int l) const
    {
        auto it = values.find(key);
        return it == values.end() ? NAN : it->second[size_t(c * levels + l)];
    }
};

// Casts of the 48-term generation, as plain text.
const CheckCasts& textCasts()
{
    static CheckCasts data;
    static bool read = false;
    if (read)
        return data;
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
        if (line.startsWith('[')) {
            section = line.mid(1, line.indexOf(']') - 1).toStdString();
            const int at = line.indexOf("acceptable_difference");
            if (at >= 0)
                data.tolerance[section] = line.mid(at + 21).trimmed().toDouble();
            if (section != "inputs")
                data.values[section].assign(casts * levels, NAN);
            continue;
        }
        const QStringList w = line.split(' ', Qt::SkipEmptyParts);
        if (w.size() < 2 || w[0] == "cast" || (section == "inputs" && w.size() < 9))
            continue;
        if (w.size() == 2) { // one value per cast
            for (int l = 0; l < levels; ++l)
                data.values[section][size_t((w[0].toInt() - 1) * levels + l)] = w[1].toDouble();
            continue;
        }
        const int c = w[0].toInt() - 1;
        const int l = w[1].toInt() - 1;
        if (section == "inputs") {
            CheckCasts::Input& x = data.input[c][l];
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
    int ncid = -1;
    NcCasts()
    {
        if (nc_open((sharedDataDir() + "teos10/gsw_check_data.nc").toLocal8Bit().constData(), NC_NOWRITE, &ncid)
            != NC_NOERR)
            ncid = -1;
    }
    ~NcCasts()
    {
        if (ncid >= 0)
            nc_close(ncid);
    }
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

struct CastInput
{
    double SP, SA, t, CT, p, lat, lon;
};

} // namespace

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
    ASSERT_FALSE(cc.values.empty()) << "check casts not found";
    using In = CheckCasts::Input;
    struct
    {
        const char* key;
        std::function<double(const In&, int, int)> eval;
        double relative; // 0: the library's acceptable difference; else a relative tolerance for our method
        const char* note;
    } cases[] = {
        {"rho", [&](const In& x, int, int) { return teos.gsw_rho(x.SA, x.CT, x.p); }, 0, ""},
        {"alpha", [&](const In& x, int, int) { return teos.gsw_alpha(x.SA, x.CT, x.p); }, 0, ""},
        {"beta", [&](const In& x, int, int) { return teos.gsw_beta(x.SA, x.CT, x.p); }, 0, ""},
        {"specvol", [&](const In& x, int, int) { return teos.gsw_specvol(x.SA, x.CT, x.p); }, 0, ""},
        {"specvol_anom", [&](const In& x, int, int) { return teos.gsw_specvol_anom(x.SA, x.CT, x.p); }, 0, ""},
        {"sound_speed", [&](const In& x, int, int) { return teos.gsw_sound_speed(x.SA, x.CT, x.p); }, 0, ""},
        {"enthalpy", [&](const In& x, int, int) { return teos.gsw_enthalpy(x.SA, x.CT, x.p); }, 0, ""},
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
        {"latentheat_melting", [&](const In& x, int, int) { return teos.gsw_latentheat_melting(x.SA, x.p); }, 0, ""},
        {"latentheat_evap_CT", [&](const In& x, int, int) { return teos.gsw_latentheat_evap_CT(x.SA, x.CT); }, 0, ""},
        {"latentheat_evap_t", [&](const In& x, int, int) { return teos.gsw_latentheat_evap_t(x.SA, x.t); }, 0, ""},
        {"C_from_SP", [&](const In& x, int, int) { return teos.gsw_C_from_SP(x.SP, x.t, x.p); }, 0, ""},
        {"SP_from_C",
         [&](const In& x, int c, int l) { return teos.gsw_SP_from_C(cc.value("C_from_SP", c, l), x.t, x.p); }, 0, ""},
        {"SA_from_SP", [&](const In& x, int, int) { return teos.gsw_SA_from_SP(x.SP, x.p, x.lon, x.lat); }, 0, ""},
        {"Sstar_from_SP", [&](const In& x, int, int) { return teos.gsw_Sstar_from_SP(x.SP, x.p, x.lon, x.lat); }, 0,
         ""},
        {"SR_from_SP", [&](const In& x, int, int) { return teos.gsw_SR_from_SP(x.SP); }, 0, ""},
        {"deltaSA_from_SP", [&](const In& x, int, int) { return teos.gsw_deltaSA_from_SP(x.SP, x.p, x.lon, x.lat); }, 0,
         ""},
        {"Fdelta", [&](const In& x, int, int) { return teos.gsw_Fdelta(x.p, x.lon, x.lat); }, 0, ""},
        {"z_from_p", [&](const In& x, int, int) { return teos.gsw_z_from_p(x.p, x.lat, 0); }, 0, ""},
        {"p_from_z", [&](const In& x, int c, int l) { return teos.gsw_p_from_z(cc.value("z_from_p", c, l), x.lat, 0); },
         0, ""},
        {"grav", [&](const In& x, int, int) { return teos.gsw_grav(x.lat, x.p); }, 0, ""},
        {"f", [&](const In& x, int, int) { return teos.gsw_f(x.lat); }, 0, ""},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(std::string(cs.key) + " " + cs.note);
        ASSERT_TRUE(cc.values.count(cs.key)) << "no check values";
        const double tol = cc.tolerance.at(cs.key);
        int checked = 0;
        for (int c = 0; c < casts; ++c) {
            for (int l = 0; l < levels; ++l) {
                const double expected = cc.value(cs.key, c, l);
                if (!cc.input[c][l].valid || std::isnan(expected))
                    continue;
                const double got = cs.eval(cc.input[c][l], c, l);
                const double allowed = cs.relative > 0 ? cs.relative * std::fabs(expected) : tol;
                EXPECT_NEAR(got, expected, allowed) << "cast " << c + 1 << " level " << l + 1;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);
    }
}

// Functions that do not depend on the 48-term expressions, against the later library's netCDF check file.
// Left to the 48-term casts above: the conversions through SAAR (the later library ships revised SAAR values;
// its deltaSA_atlas still matches data version 3.0), the latent heat of melting (refitted later), and every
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
    const std::vector<double> lat = nc.array("lat_chck_cast", casts);
    const std::vector<double> lon = nc.array("long_chck_cast", casts);
    const double pr = nc.scalar("pr");
    const std::vector<double> C = nc.array("C_from_SP");
    const std::vector<double> ptFromT = nc.array("pt_from_t");
    const std::vector<double> SR = nc.array("SR_from_SP");

    using In = CastInput;
    struct
    {
        const char* key;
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
        const double tol = nc.scalar((std::string(cs.key) + "_ca").c_str());
        ASSERT_FALSE(std::isnan(tol)) << "no tolerance";
        int checked = 0;
        for (int c = 0; c < casts; ++c) {
            for (int l = 0; l < levels; ++l) {
                const size_t n = size_t(c * levels + l);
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
