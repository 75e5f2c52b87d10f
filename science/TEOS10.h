#pragma once

#include "util/QEL.h"

#include <memory>
#include <string>

// TEOS-10 seawater equations (GSW library generation 3.0): exact forms from the Gibbs function of
// seawater, fast forms from the 48-term specific-volume expressions, and the SAAR reference tables
// used by the salinity conversions. No instance data: create one on the stack and call its members.
// A result that cannot be computed is -1e10.
class TEOS10
{
public:
    TEOS10() { }

    // Reference tables (process-wide, loaded on first use)
    static void setDataPath(const char* path); // path of the data set without extension
    static const std::string& dataPath() { return szDataPath; }
    static bool loadGswData(bool binary); // data path + ".bin" (binary) or ".dat" (text, may be gzip-compressed)
    static bool loadGswFile(const std::string& fileName, bool binary);
    static void allocate(int nx, int ny, int nz);
    static void clear();
    static bool isLoaded() { return lons_ref != nullptr; }
    static const char* gsw_version();

    double refValueAt(const double* table, double p, double lon, double lat);
    double gsw_SAAR(double p, double lon, double lat);
    double gsw_delta_SA_ref(double p, double lon, double lat);
    void gsw_add_barrier(const double* in, double lon, double lat, double lon_grid, double lat_grid, double dlon,
                         double dlat, double* out);
    void gsw_add_mean(const double* in, double, double, double* out);
    int indx(const double* x, int n, double z); // 1-based lower end of the bracketing interval, 0 for NaN
    int pressureLevel(double p) const; // indx over the tables' pressure levels, for p not NaN
    int indexFrom1basedXY(int i, int j) { return (i - 1) + nx * (j - 1); }
    int indexFrom1basedXYZ(int i, int j, int k) { return (i - 1) + nx * ((j - 1) + ny * (k - 1)); }

    // Salinity conversions (need the SAAR tables)
    double gsw_SA_from_SP(double SP, double p, double lon, double lat);
    double gsw_SP_from_SA(double SA, double p, double lon, double lat);
    double gsw_Sstar_from_SP(double SP, double p, double lon, double lat);
    double gsw_Sstar_from_SA(double SA, double p, double lon, double lat);
    double gsw_SA_from_Sstar(double Sstar, double p, double lon, double lat);
    double gsw_SP_from_Sstar(double Sstar, double p, double lon, double lat);
    double gsw_deltaSA_from_SP(double SP, double p, double lon, double lat); // SA - SR, g/kg
    double gsw_Fdelta(double p, double lon, double lat);
    // Defined here so that loops over samples inline them: a multiply behind the missing-value test.
    double gsw_SR_from_SP(double SP) { return SP == QEL::missDOUBLE ? QEL::missDOUBLE : SP * 1.004715428571429; }
    double gsw_SP_from_SR(double SR) { return SR == QEL::missDOUBLE ? QEL::missDOUBLE : SR * 0.995306702338459; }
    double gsw_SA_from_SP_Baltic(double SP, double lon, double lat); // -1e10 outside the Baltic
    double gsw_SP_from_SA_Baltic(double SA, double lon, double lat); // -1e10 outside the Baltic
    double xinterp1(const double* x, const double* y, int n, double x0);

    // Conductivity (PSS-78 with the low-salinity extension), C in mS/cm
    double gsw_C_from_SP(double SP, double t, double p);
    double gsw_SP_from_C(double C, double t, double p); // never negative
    double gsw_Hill_ratio_at_SP2(double t);

    // Temperatures from the Gibbs function
    double gsw_CT_from_t(double SA, double t, double p);
    double gsw_CT_from_pt(double SA, double pt);
    double gsw_pt0_from_t(double SA, double t, double p);
    double gsw_pt_from_t(double SA, double t, double p, double p_ref);
    double gsw_pt_from_CT(double SA, double CT);
    double gsw_t_from_CT(double SA, double CT, double p);
    double gsw_entropy_part(double SA, double t, double p);
    double gsw_entropy_part_zerop(double SA, double pt0);
    double gsw_gibbs_pt0_pt0(double SA, double pt0);

    // Freezing
    double gsw_CT_freezing(double SA, double p, double saturation_fraction);
    double gsw_t_freezing(double SA, double p, double saturation_fraction);
    double gsw_brineSA_t(double t, double p, double saturation_fraction);

    // Properties from the 48-term expressions (SA, CT, p)
    double rho_base(double SA, double CT, double p, double& num, double& den);
    double gsw_rho(double SA, double CT, double p);
    double gsw_specvol(double SA, double CT, double p);
    double gsw_rho_alpha_beta(double SA, double CT, double p, double& alpha, double& beta);
    double gsw_alpha(double SA, double CT, double p);
    double gsw_beta(double SA, double CT, double p);
    double gsw_specvol_anom(double SA, double CT, double p);
    double gsw_specvol_SSO_0_p(double p);
    double gsw_enthalpy(double SA, double CT, double p);
    double gsw_enthalpy_SSO_0_p(double p);
    double gsw_sound_speed(double SA, double CT, double p);
    double gsw_cabbeling(double SA, double CT, double p); // 1/K^2, centred differences
    double gsw_thermobaric(double SA, double CT, double p); // 1/(K Pa), centred differences

    // Exact properties from the Gibbs function (SA, t, p); pressure derivatives per Pa
    double gsw_gibbs(int ns, int nt, int np, double SA, double t, double p);
    double gsw_rho_t_exact(double SA, double t, double p);
    double gsw_specvol_t_exact(double SA, double t, double p);
    double gsw_pot_rho_t_exact(double SA, double t, double p, double p_ref);
    double gsw_cp_t_exact(double SA, double t, double p);
    double gsw_entropy_t_exact(double SA, double t, double p);
    double gsw_enthalpy_t_exact(double SA, double t, double p);
    double gsw_internal_energy_t_exact(double SA, double t, double p);
    double gsw_dynamic_enthalpy_t_exact(double SA, double t, double p);
    double gsw_adiabatic_lapse_rate_t_exact(double SA, double t, double p);
    double gsw_alpha_wrt_t_exact(double SA, double t, double p);
    double gsw_beta_const_t_exact(double SA, double t, double p);
    double gsw_kappa_t_exact(double SA, double t, double p);
    double gsw_kappa_const_t_exact(double SA, double t, double p);
    double gsw_sound_speed_t_exact(double SA, double t, double p);

    // Latent heats (J/kg) and spiciness (kg/m^3)
    double gsw_latentheat_evap_CT(double SA, double CT);
    double gsw_latentheat_evap_t(double SA, double t);
    double gsw_latentheat_melting(double SA, double p);
    double gsw_spiciness0(double SA, double CT);
    double gsw_spiciness1(double SA, double CT);
    double gsw_spiciness2(double SA, double CT);

    // Position and gravity
    double gsw_z_from_p(double p, double lat, double geo_strf_dyn_height);
    double gsw_p_from_z(double z, double lat, double geo_strf_dyn_height);
    double gsw_depth_from_z(double z) { return -z; }
    double gsw_z_from_depth(double depth) { return -depth; }
    double gsw_grav(double lat, double p);
    double gsw_f(double lat);
    bool gsw_infunnel(double SA, double CT, double p);

    // Reference values of the standard: 0 degC in K, standard atmosphere in Pa, the Standard Ocean
    // Reference Salinity in g/kg and its ratio to Practical Salinity, the heat capacity of potential enthalpy
    static constexpr double gsw_T0 = 273.15;
    static constexpr double gsw_P0 = 101325.0;
    static constexpr double gsw_SSO = 35.16504;
    static constexpr double gsw_uPS = 35.16504 / 35.0;
    static constexpr double gsw_cp0 = 3991.86795711963;

    // Constants of the conductivity and Absolute Salinity anomaly formulas
    static constexpr double gsw_C3515 = 42.914;
    static constexpr double gsw_SonCl = 1.80655;
    static constexpr double gsw_valence_factor = 1.2452898;
    static constexpr double gsw_atomic_weight = 31.4038218;
    static constexpr double gsw_deltaS = 24.0;
    static constexpr double gsw_sfac = 0.024882667558461472;
    static constexpr double gsw_offset = 0.5971840214030754;

    // 48-term specific volume, GSW 3.0 (teos10_v3_specvol48.txt)
    static constexpr double v01 = 9.998420897506056e+2;
    static constexpr double v02 = 2.839940833161907e0;
    static constexpr double v03 = -3.147759265588511e-2;
    static constexpr double v04 = 1.181805545074306e-3;
    static constexpr double v05 = -6.698001071123802e0;
    static constexpr double v06 = -2.986498947203215e-2;
    static constexpr double v07 = 2.327859407479162e-4;
    static constexpr double v08 = -3.988822378968490e-2;
    static constexpr double v09 = 5.095422573880500e-4;
    static constexpr double v10 = -1.426984671633621e-5;
    static constexpr double v11 = 1.645039373682922e-7;
    static constexpr double v12 = -2.233269627352527e-2;
    static constexpr double v13 = -3.436090079851880e-4;
    static constexpr double v14 = 3.726050720345733e-6;
    static constexpr double v15 = -1.806789763745328e-4;
    static constexpr double v16 = 6.876837219536232e-7;
    static constexpr double v17 = -3.087032500374211e-7;
    static constexpr double v18 = -1.988366587925593e-8;
    static constexpr double v19 = -1.061519070296458e-11;
    static constexpr double v20 = 1.550932729220080e-10;
    static constexpr double v21 = 1.0e0;
    static constexpr double v22 = 2.775927747785646e-3;
    static constexpr double v23 = -2.349607444135925e-5;
    static constexpr double v24 = 1.119513357486743e-6;
    static constexpr double v25 = 6.743689325042773e-10;
    static constexpr double v26 = -7.521448093615448e-3;
    static constexpr double v27 = -2.764306979894411e-5;
    static constexpr double v28 = 1.262937315098546e-7;
    static constexpr double v29 = 9.527875081696435e-10;
    static constexpr double v30 = -1.811147201949891e-11;
    static constexpr double v31 = -3.303308871386421e-5;
    static constexpr double v32 = 3.801564588876298e-7;
    static constexpr double v33 = -7.672876869259043e-9;
    static constexpr double v34 = -4.634182341116144e-11;
    static constexpr double v35 = 2.681097235569143e-12;
    static constexpr double v36 = 5.419326551148740e-6;
    static constexpr double v37 = -2.742185394906099e-5;
    static constexpr double v38 = -3.212746477974189e-7;
    static constexpr double v39 = 3.191413910561627e-9;
    static constexpr double v40 = -1.931012931541776e-12;
    static constexpr double v41 = -1.105097577149576e-7;
    static constexpr double v42 = 6.211426728363857e-10;
    static constexpr double v43 = -1.119011592875110e-10;
    static constexpr double v44 = -1.941660213148725e-11;
    static constexpr double v45 = -1.864826425365600e-14;
    static constexpr double v46 = 1.119522344879478e-14;
    static constexpr double v47 = -1.200507748551599e-15;
    static constexpr double v48 = 6.057902487546866e-17;
    // CT derivatives of its polynomials (teos10_v3_alpha48.txt)
    static constexpr double a01 = 2.839940833161907e0;
    static constexpr double a02 = -6.295518531177023e-2;
    static constexpr double a03 = 3.545416635222918e-3;
    static constexpr double a04 = -2.986498947203215e-2;
    static constexpr double a05 = 4.655718814958324e-4;
    static constexpr double a06 = 5.095422573880500e-4;
    static constexpr double a07 = -2.853969343267241e-5;
    static constexpr double a08 = 4.935118121048767e-7;
    static constexpr double a09 = -3.436090079851880e-4;
    static constexpr double a10 = 7.452101440691467e-6;
    static constexpr double a11 = 6.876837219536232e-7;
    static constexpr double a12 = -1.988366587925593e-8;
    static constexpr double a13 = -2.123038140592916e-11;
    static constexpr double a14 = 2.775927747785646e-3;
    static constexpr double a15 = -4.699214888271850e-5;
    static constexpr double a16 = 3.358540072460230e-6;
    static constexpr double a17 = 2.697475730017109e-9;
    static constexpr double a18 = -2.764306979894411e-5;
    static constexpr double a19 = 2.525874630197091e-7;
    static constexpr double a20 = 2.858362524508931e-9;
    static constexpr double a21 = -7.244588807799565e-11;
    static constexpr double a22 = 3.801564588876298e-7;
    static constexpr double a23 = -1.534575373851809e-8;
    static constexpr double a24 = -1.390254702334843e-10;
    static constexpr double a25 = 1.072438894227657e-11;
    static constexpr double a26 = -3.212746477974189e-7;
    static constexpr double a27 = 6.382827821123254e-9;
    static constexpr double a28 = -5.793038794625329e-12;
    static constexpr double a29 = 6.211426728363857e-10;
    static constexpr double a30 = -1.941660213148725e-11;
    static constexpr double a31 = -3.729652850731201e-14;
    static constexpr double a32 = 1.119522344879478e-14;
    static constexpr double a33 = 6.057902487546866e-17;
    // SA derivatives of its polynomials (teos10_v3_beta48.txt)
    static constexpr double b01 = -6.698001071123802e0;
    static constexpr double b02 = -2.986498947203215e-2;
    static constexpr double b03 = 2.327859407479162e-4;
    static constexpr double b04 = -5.983233568452735e-2;
    static constexpr double b05 = 7.643133860820750e-4;
    static constexpr double b06 = -2.140477007450431e-5;
    static constexpr double b07 = 2.467559060524383e-7;
    static constexpr double b08 = -1.806789763745328e-4;
    static constexpr double b09 = 6.876837219536232e-7;
    static constexpr double b10 = 1.550932729220080e-10;
    static constexpr double b11 = -7.521448093615448e-3;
    static constexpr double b12 = -2.764306979894411e-5;
    static constexpr double b13 = 1.262937315098546e-7;
    static constexpr double b14 = 9.527875081696435e-10;
    static constexpr double b15 = -1.811147201949891e-11;
    static constexpr double b16 = -4.954963307079632e-5;
    static constexpr double b17 = 5.702346883314446e-7;
    static constexpr double b18 = -1.150931530388857e-8;
    static constexpr double b19 = -6.951273511674217e-11;
    static constexpr double b20 = 4.021645853353715e-12;
    static constexpr double b21 = 1.083865310229748e-5;
    static constexpr double b22 = -1.105097577149576e-7;
    static constexpr double b23 = 6.211426728363857e-10;
    static constexpr double b24 = 1.119522344879478e-14;

    // Reference tables: longitude fastest, then latitude, then pressure; -1e10 marks missing values
    static int nx;
    static int ny;
    static int nz;
    static std::unique_ptr<double[]> lons_ref;
    static std::unique_ptr<double[]> lats_ref;
    static std::unique_ptr<double[]> p_ref;
    static std::unique_ptr<double[]> ndepth_ref;
    static std::unique_ptr<double[]> saar_ref;
    static std::unique_ptr<double[]> delta_sa_ref;

private:
    static void indexPressureLevels();
    double interpolateLevel(const double* table, int k0, int i0, int j0, double r, double s, bool panama, double lon,
                            double lat);
    bool inBaltic(double lon, double lat);

    static std::string szDataPath;
    // The 0-based lower pressure level at the start of each bucket of pressures, for pressureLevel.
    static constexpr double levelBucketWidth = 8.0; // dbar, a power of two
    static std::unique_ptr<unsigned char[]> levelOfBucket;
    static int levelBuckets;
};
