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
