#pragma once

#include <QString>

#include <cstdint>

// Neutral density of the samples of one cast with lower and upper error bars,
// from a global reference data set on a 4 degree grid with 33 pressure levels
// (after Jackett and McDougall 1997). The data set lies in two binary files,
// "llp.fdt" (axes, level counts, basin codes) and "stga.fdt" (per cell 33
// salinities, temperatures, neutral densities and quadratic coefficients), in
// either byte order. All reference arithmetic runs in single precision.

constexpr int ndLongitudes = 90;
constexpr int ndLatitudes = 45;
constexpr int ndLevels = 33;
constexpr int ndCells = ndLongitudes * ndLatitudes;
constexpr int ndMaxCast = 100; // longest cast the neutral-surface search accepts

// Handle of one loaded reference data set; zero-filled when created.
struct GAMMA_N_INFO
{
    int32_t loaded;
    int32_t levelCounts[ndCells];
    int32_t oceanCodes[ndCells];
    int32_t cornerLevelCounts[4]; // corner order: west-south, west-north, east-south, east-north
    int32_t cornerOceanCodes[4];
    float longitudes[ndLongitudes];
    float latitudes[ndLatitudes];
    float pressures[ndLevels];
    float* data; // ndCells blocks of 4 profiles of ndLevels floats, owned
    float* cornerProfiles[4][4]; // [salinity, temperature, gamma, coefficient][corner]
    float cornerCoordinates[4]; // west and east longitude, south and north latitude of the current cell
};

// A loaded handle for the files in directory (ending with "/"), or null; release with NDclose, then delete.
GAMMA_N_INFO* NDgammanInfo(QString directory);
// 0 when loaded (or already loaded), 1 when a file is missing, short or no memory was left.
int NDopen(GAMMA_N_INFO* info, const char* directory);
void NDclose(GAMMA_N_INFO* info);
void NDinitialize(GAMMA_N_INFO* info);
// Selects the cell around the position; 1 when not loaded, outside the grid or all corners are land.
int NDread(float longitude, float latitude, GAMMA_N_INFO* info);

// Neutral density and its error bars of the n samples of one cast (practical salinity, in-situ
// temperature in deg C, pressure in dbar); 0 when computed, 1 for a position out of range or
// without reference casts (outputs untouched). Samples that cannot be labelled get missing.
int NDgamma_n(double* s, double* t, double* p, int n, double longitude, double latitude, double* gamma, double* dgLow,
              double* dgHigh, double missing, GAMMA_N_INFO* info);

// Building blocks (single precision, EOS-80).
// Specific-volume anomaly (1e-8 m^3/kg) and density anomaly sigma (kg/m^3) at p (dbar).
float NDsvan(float s, float t, float p, float& sigma);
// Potential temperature of a parcel moved from p0 to pr.
float NDtheta(float s, float t0, float p0, float pr);
// Adiabatic lapse rate (deg C/dbar).
float NDatg(float s, float t, float p);
// Two potential densities (sigma) at the reference pressure pr.
void NDsig_vals(float s1, float t1, float p1, float s2, float t2, float p2, float pr, float& sig1, float& sig2);
// Index k of the interval x[k] <= z < x[k+1] of an increasing array (n - 2 at the last value); -1 outside.
int NDindx(const float* x, int n, float z);
// Quadratic interpolation of gamma between (pl, gl) and (pu, gu) with curvature coefficient a.
float NDgamma_qdr(float pl, float gl, float a, float pu, float gu, float p);
// Salinity and temperature of the cast at pressure p by linear interpolation between levels k and k+1.
void NDstp_interp(const float* s, const float* t, const float* p, int k, float pAt, float& sOut, float& tOut);
// Potential-density difference cast minus sample, referenced to the mid pressure, at pressure pAt in interval k.
float NDe_solve(const float* s, const float* t, const float* p, int k, float s0, float t0, float p0, float pAt);
// Neutral surface of the sample in the cast: its pressure, -99 when the sample lies outside the range of
// the cast, -99.1 for a bad cast, -99.2 for several crossings. k receives the interval of the crossing.
float NDdepth_ns(const float* s, const float* t, const float* p, int n, float s0, float t0, float p0, int& k);
// All crossings of the sample's surface referenced to pressure pr; up to maxOut pressures, returns their count.
int NDdepth_scv(const float* s, const float* t, const float* p, int n, float s0, float t0, float pr, float* out,
                int maxOut);
// Pressure in interval k where the cast's potential density at pr equals sigma0.
float NDscv_solve(const float* s, const float* t, const float* p, int k, float sigma0, float pr);
// Error bars of the sample against one cast at its neutral surface pns in interval k.
void NDgamma_errors(const float* s, const float* t, const float* p, const float* g, const float* a, int n, float s0,
                    float t0, float p0, float pns, int k, float gammaNs, float& pthError, float& scvLow,
                    float& scvHigh);
// Neutral density of a sample lying outside the range of a cast, by extrapolation from the nearer end.
void NDgoor(const float* s, const float* t, const float* p, const float* g, int n, float s0, float t0, float p0,
            float& gammaOut, float& pthError, float& scvLow, float& scvHigh);
// Potential-density difference sample minus cast level k, referenced to their mid pressure.
float NDgoor_solve(const float* s, const float* t, const float* p, int k, float s0, float t0, float p0);
// Whether a reference cast at (x2, y2) of basin io2 lies in the ocean of a sample at (x1, y1) of basin io1 at pressure
// z.
bool NDocean_test(float x1, float y1, int io1, float x2, float y2, int io2, float z);
