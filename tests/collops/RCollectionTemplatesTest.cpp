#include "collops/RCollectionTemplates.h"

#include "CollectionFixture.h"
#include "collops/RMetaVarInfoSet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace {
using V = QELVariable;
using Q = QELQualityFlagSet;
using C = QELCollection;
using T = RCollectionTemplates;

// qfSetID -1: the scheme of the template.
struct VarRow
{
    const char* label;
    const char* units;
    const char* comment;
    int decimals;
    V::ValueType valueType;
    int qfSetID;
};

struct MetaRow
{
    const char* label;
    const char* comment;
    V::VarType varType;
    V::ValueType valueType;
    int byteSize;
    int decimals;
};

const VarRow argoIntermediate[] = {
    {"Sea temperature from oxygen sensor ITS-90 scale", "degree_Celsius", "TEMP_DOXY", 3, V::FLOAT, -1},
    {"Voltage reported by oxygen sensor", "Volt", "VOLTAGE_DOXY", 3, V::FLOAT, -1},
    {"Frequency reported by oxygen sensor", "Hertz", "FREQUENCY_DOXY", 3, V::FLOAT, -1},
    {"Count reported by oxygen sensor", "dimensionless", "COUNT_DOXY", 3, V::FLOAT, -1},
    {"Uncalibrated phase shift reported by oxygen sensor (BPHASE)", "degree", "BPHASE_DOXY", 3, V::FLOAT, -1},
    {"Calibrated phase shift reported by oxygen sensor", "degree", "DPHASE_DOXY", 3, V::FLOAT, -1},
    {"Uncalibrated phase shift reported by oxygen sensor (TPHASE)", "degree", "TPHASE_DOXY", 3, V::FLOAT, -1},
    {"Uncalibrated phase shift reported by oxygen sensor (C1PHASE)", "degree", "C1PHASE_DOXY", 3, V::FLOAT, -1},
    {"Uncalibrated phase shift reported by oxygen sensor (C2PHASE)", "degree", "C2PHASE_DOXY", 3, V::FLOAT, -1},
    {"Uncompensated (pressure and salinity) oxygen concentration reported by the oxygen sensor", "micromole/l",
     "MOLAR_DOXY | mole_concentration_of_dissolved_molecular_oxygen_in_sea_water", 3, V::FLOAT, -1},
    {"Phase delay reported by oxygen sensor", "microsecond", "PHASE_DELAY_DOXY", 3, V::FLOAT, -1},
    {"Oxygen concentration reported by the oxygen sensor", "ml/l", "MLPL_DOXY", 3, V::FLOAT, -1},
    {"Number of samples in bin", "", "NB_SAMPLE", 3, V::FLOAT, -1},
    {"Uncalibrated red phase shift reported by oxygen sensor", "degree", "RPHASE_DOXY", 3, V::FLOAT, -1},
    {"Total angle specific volume from backscattering sensor at x nanometers", "count", "BETA_BACKSCATTERING", 3,
     V::FLOAT, -1},
    {"Total angle specific volume from backscattering sensor at 532 nanometers", "count", "BETA_BACKSCATTERING532", 3,
     V::FLOAT, -1},
    {"Total angle specific volume from backscattering sensor at 700 nanometers", "count", "BETA_BACKSCATTERING700", 3,
     V::FLOAT, -1},
    {"Chlorophyll-A signal from fluorescence sensor", "count", "FLUORESCENCE_CHLA", 3, V::FLOAT, -1},
    {"Thermistor signal from backscattering sensor", "count", "TEMP_CPU_CHLA", 3, V::FLOAT, -1},
    {"Raw fluorescence from colored dissolved organic mater sensor", "count", "FLUORESCENCE_CDOM", 3, V::FLOAT, -1},
    {"Turbidity signal from side scattering sensor", "count", "SIDE_SCATTERING_TURBIDITY", 3, V::FLOAT, -1},
    {"Beam attenuation from transmissiometer sensor at x nanometers", "count",
     "TRANSMITTANCE_PARTICLE_BEAM_ATTENUATION", 3, V::FLOAT, -1},
    {"Beam attenuation from transmissiometer sensor at 660 nanometers", "",
     "TRANSMITTANCE_PARTICLE_BEAM_ATTENUATION660", 3, V::FLOAT, -1},
    {"Particle beam attenuation at 660 nanometers", "", "CP660", 3, V::FLOAT, -1},
    {"Intensity of ultra violet flux from nitrate sensor", "count", "UV_INTENSITY_NITRATE", 3, V::FLOAT, -1},
    {"Intensity of ultra violet flux dark measurement from nitrate sensor", "count", "UV_INTENSITY_DARK_NITRATE", 3,
     V::FLOAT, -1},
    {"Intensity of ultra-violet flux dark sea water from nitrate sensor", "count", "UV_INTENSITY_DARK_SEAWATER_NITRATE",
     3, V::FLOAT, -1},
    {"E nitrate", "liter/micromol cm", "E_NITRATE", 3, V::FLOAT, -1},
    {"Ultra-violet intensity reference from nitrate sensor", "count", "UV_INTENSITY_REF_NITRATE", 3, V::FLOAT, -1},
    {"E SWA nitrate", "", "E_SWA_NITRATE", 3, V::FLOAT, -1},
    {"Temperature calibration from nitrate sensor", "degree_Celsius", "TEMP_CAL_NITRATE", 3, V::FLOAT, -1},
    {"Absorbance cor from nitrate sensor", "", "ABSORBANCE_COR_NITRATE", 3, V::FLOAT, -1},
    {"Nitrate", "micromole/l", "MOLAR_NITRATE", 3, V::FLOAT, -1},
    {"Nitrate fit error", "", "FIT_ERROR_NITRATE", 3, V::FLOAT, -1},
    {"Internal temperature of the SUNA sensor", "degree_Celsius", "TEMP_NITRATE", 3, V::FLOAT, -1},
    {"Temperature of the spectrometer", "degree_Celsius", "TEMP_SPECTROPHOTOMETER_NITRATE", 3, V::FLOAT, -1},
    {"Relative humidity inside the SUNA sensor (If > 50% There is a leak)", "percent", "HUMIDITY_NITRATE", 3, V::FLOAT,
     -1},
    {"Voltage difference between reference and source from pH sensor", "Volt", "VRS_PH", 3, V::FLOAT, -1},
    {"pH (FREE)", "", "PH_IN_SITU_FREE", 3, V::FLOAT, -1},
    {"pH (SWS)", "", "PH_IN_SITU_SEAWATER", 3, V::FLOAT, -1},
    {"Raw downwelling irradiance at x nanometers", "count", "RAW_DOWNWELLING_IRRADIANCE", 3, V::FLOAT, -1},
    {"Raw downwelling irradiance at 380 nanometers", "", "RAW_DOWNWELLING_IRRADIANCE380", 3, V::FLOAT, -1},
    {"Raw downwelling irradiance at 412 nanometers", "", "RAW_DOWNWELLING_IRRADIANCE412", 3, V::FLOAT, -1},
    {"Raw downwelling irradiance at 490 nanometers", "", "RAW_DOWNWELLING_IRRADIANCE490", 3, V::FLOAT, -1},
    {"Raw upwelling radiance at x nanometers", "count", "RAW_UPWELLING_RADIANCE", 3, V::FLOAT, -1},
    {"Raw downwelling photosynthetic available radiation", "count", "RAW_DOWNWELLING_PAR", 3, V::FLOAT, -1},
};
const VarRow argoTrajectoryHead[] = {
    {"Time UTC (original)", "years since 0000-01-01", "JULD", 6, V::DOUBLE, -1},
    {"Time UTC (adjusted)", "years since 0000-01-01", "JULD_ADJUSTED", 6, V::DOUBLE, -1},
    {"Longitude", "degrees_east", "LONGITUDE | Longitude of the station, best estimate", 3, V::DOUBLE, -1},
    {"Latitude", "degrees_north", "LATITUDE | Latitude of the station, best estimate", 3, V::DOUBLE, -1},
    {"Measurement Code", "",
     "MEASUREMENT_CODE | Flag referring to a measurement event in the cycle | Argo reference table 15", 0,
     V::UNSIGNED_SHORT, -1},
    {"Cycle Number (original)", "",
     "CYCLE_NUMBER | Float cycle number of the measurement | 0...N, 0 : launch cycle, 1 : first complete cycle", 0,
     V::SHORT, -1},
    {"Cycle Number (adjusted)", "",
     "CYCLE_NUMBER_ADJUSTED | Adjusted float cycle number of the measurement | 0...N, 0 : launch cycle, 1 : first "
     "complete cycle",
     0, V::SHORT, -1},
};
const VarRow cora[] = {
    {"Depth (original)", "m", "DEPH | Depth under sea surface", 1, V::FLOAT, -1},
    {"Depth (adjusted)", "m", "DEPH_ADJUSTED | Depth under sea surface adjusted", 1, V::FLOAT, -1},
    {"Temperature (original)", "degrees_Celsius", "TEMP | Sea temperature in-situ ITS-90 scale", 3, V::FLOAT, -1},
    {"Temperature (adjusted)", "degrees_Celsius", "TEMP_ADJUSTED | Sea temperature in-situ ITS-90 scale", 3, V::FLOAT,
     -1},
    {"Practical Salinity (original)", "psu", "PSAL | Practical salinity", 3, V::FLOAT, -1},
    {"Practical Salinity (adjusted)", "psu", "PSAL_ADJUSTED | Practical salinity", 3, V::FLOAT, -1},
};
const VarRow gocd[] = {
    {"Time", "days since 1900-01-01 00:00:00Z", "", 2, V::DOUBLE, -1},
    {"Depth", "m", "", 1, V::FLOAT, -1},
    {"Eastward Velocity Component", "cm/s", "", 2, V::FLOAT, -1},
    {"Northward Velocity Component", "cm/s", "", 2, V::FLOAT, -1},
    {"Current Speed", "cm/s", "", 2, V::FLOAT, -1},
    {"Current Direction", "degrees", "", 2, V::FLOAT, -1},
};
const VarRow gosud[] = {
    {"Dummy Depth", "m", "", 0, V::BYTE, -1},
    {"Nominal Depth Temp", "m", "SSTP_DEPH | Nominal depth of water intake for Temperature measurement", 0, V::FLOAT,
     -1},
    {"Sea surface temperature", "degree_Celsius",
     "SSTP | Sea Surface Temperature (SST) measured at intake with external instrument (TINT_TYPE, TINT_NUMBER)", 2,
     V::FLOAT, -1},
    {"Sea surface temperature (adjusted)", "degree_Celsius", "SSTP_ADJUSTED | Sea surface temperature adjusted", 2,
     V::FLOAT, -1},
    {"Nominal Depth Sal", "m", "SSPS_DEPH | Nominal depth of water intake for salinity measurement", 0, V::FLOAT, -1},
    {"Sea surface salinity", "PSS.78",
     "SSPS | Sea Surface Salinity (SSS) deduced from conductivity and water jacket temperature", 3, V::FLOAT, -1},
    {"Sea surface salinity (adjusted)", "PSS.78",
     "SSPS_ADJUSTED | Sea surface salinity adjusted with external data (Argo, CTD, XBT,...)", 3, V::FLOAT, -1},
};
const VarRow gtspp[] = {
    {"Depth", "m", "z | Depths of the observations", 1, V::FLOAT, -1},
    {"Temperature", "degrees Celsius", "temperature | sea water temperature", 2, V::FLOAT, -1},
    {"Salinity", "psu", "salinity | sea water salinity", 3, V::FLOAT, -1},
};
const VarRow dflt[] = {
    {"DEPTH", "M", "", 0, V::FLOAT, -1},
    {"TEMPERATURE", "degrees_C", "", 2, V::FLOAT, -1},
    {"SALNTY", "PSS-78", "", 3, V::FLOAT, -1},
};
const VarRow nodc[] = {
    {"Depth", "m", "", 0, V::FLOAT, -1},
    {"Temperature", "degrees_C", "", 2, V::FLOAT, -1},
    {"Salinity", "psu", "", 3, V::FLOAT, -1},
    {"Oxygen", "ml/l", "", 2, V::FLOAT, -1},
    {"Phosphate", "~$m~#mol/l", "", 2, V::FLOAT, -1},
    {"Silicate", "~$m~#mol/l", "", 1, V::FLOAT, -1},
    {"Nitrate", "~$m~#mol/l", "", 1, V::FLOAT, -1},
    {"Nitrite", "~$m~#mol/l", "", 1, V::FLOAT, -1},
};
const VarRow woceAdcp[] = {
    {"Depth", "m", "", 0, V::FLOAT, -1},
    {"Eastward Abs. Current Velocity (hourly mean)", "m/s", "", 2, V::FLOAT, -1},
    {"Northward Abs. Current Velocity (hourly mean)", "m/s", "", 2, V::FLOAT, -1},
};
const VarRow woceCurrentMeter[] = {
    {"Time", "days since 1900-1-1 0:0:0", "", 2, V::FLOAT, -1},
    {"Speed", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"Direction (toward)", "degrees,clockwise from N", "", 1, V::FLOAT, -1},
    {"U", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"V", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"Pressure", "db", "", 0, V::FLOAT, -1},
    {"Temperature", "degrees_Celsius", "", 2, V::FLOAT, -1},
    {"Salinity", "psu", "", 3, V::FLOAT, -1},
};
const VarRow woceSeaLevel[] = {
    {"Time", "days since 1900-1-1 0:0:0", "", 2, V::FLOAT, -1},
    {"Sea Level", "m", "", 2, V::FLOAT, -1},
};
const VarRow woceSubsurfaceFloat[] = {
    {"Time", "days since 1900-1-1 0:0:0", "", 2, V::FLOAT, -1},
    {"Longitude", "degrees_E", "", 3, V::FLOAT, -1},
    {"Latitude", "degrees_N", "", 3, V::FLOAT, -1},
    {"U", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"V", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"Temperature", "degrees_C", "", 2, V::FLOAT, -1},
    {"Pressure", "dbar", "", 0, V::FLOAT, -1},
};
const VarRow woceSurfaceVelocity[] = {
    {"Time", "days since 1900-1-1 0:0:0", "", 2, V::FLOAT, -1},
    {"Longitude", "degrees_E", "", 3, V::FLOAT, -1},
    {"Latitude", "degrees_N", "", 3, V::FLOAT, -1},
    {"U", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"V", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"Temperature", "degrees_C", "", 2, V::FLOAT, -1},
    {"Longitude Error", "degrees", "", 3, V::FLOAT, -1},
    {"Latitude Error", "degrees", "", 3, V::FLOAT, -1},
    {"Drogue Indicator", "", "", 0, V::FLOAT, -1},
};
const VarRow whpBottle[] = {
    {"CTDPRS", "DBAR", "", 0, V::FLOAT, Q::WOCECTD},
    {"CTDTMP", "ITS-90", "", 2, V::FLOAT, Q::WOCECTD},
    {"CTDSAL", "PSS-78", "", 3, V::FLOAT, Q::WOCECTD},
    {"SALNTY", "PSS-78", "", 3, V::FLOAT, -1},
    {"OXYGEN", "UMOL/KG", "", 0, V::FLOAT, -1},
    {"OXYGEN", "UMOL/L", "", 0, V::FLOAT, -1},
    {"OXYGEN", "ML/L", "", 2, V::FLOAT, -1},
    {"PHSPHT", "UMOL/KG", "", 2, V::FLOAT, -1},
    {"PHSPHT", "UMOL/L", "", 2, V::FLOAT, -1},
    {"SILCAT", "UMOL/KG", "", 1, V::FLOAT, -1},
    {"SILCAT", "UMOL/L", "", 1, V::FLOAT, -1},
    {"NITRAT", "UMOL/KG", "", 1, V::FLOAT, -1},
    {"NITRAT", "UMOL/L", "", 1, V::FLOAT, -1},
    {"NITRIT", "UMOL/KG", "", 1, V::FLOAT, -1},
    {"NH4", "UMOL/KG", "", 2, V::FLOAT, -1},
    {"CFC-11", "PMOL/KG", "", 3, V::FLOAT, -1},
    {"CFC-12", "PMOL/KG", "", 3, V::FLOAT, -1},
    {"CCL4", "PMOL/KG", "", 3, V::FLOAT, -1},
    {"CFC113", "PMOL/KG", "", 3, V::FLOAT, -1},
    {"CFC-11", "PMOL/L", "", 3, V::FLOAT, -1},
    {"CFC-12", "PMOL/L", "", 3, V::FLOAT, -1},
    {"CCL4", "PMOL/L", "", 3, V::FLOAT, -1},
    {"CFC113", "PMOL/L", "", 3, V::FLOAT, -1},
    {"SF6", "FMOL/KG", "", 3, V::FLOAT, -1},
    {"TRITUM", "TU", "", 2, V::FLOAT, -1},
    {"DELHE3", "PERCNT", "", 2, V::FLOAT, -1},
    {"DELHE3", "/MILLE", "", 2, V::FLOAT, -1},
    {"HELIUM", "NMOL/KG", "", 2, V::FLOAT, -1},
    {"HELIUM", "UMOL/KG", "", 2, V::FLOAT, -1},
    {"HELIUM", "NCC/G", "", 2, V::FLOAT, -1},
    {"NEON", "NMOL/KG", "", 3, V::FLOAT, -1},
    {"ALKALI", "UMOL/KG", "", 0, V::FLOAT, -1},
    {"TCARBN", "UMOL/KG", "", 0, V::FLOAT, -1},
    {"PCO2TMP", "DEG C", "", 1, V::FLOAT, -1},
    {"PCO2", "UATM", "", 1, V::FLOAT, -1},
    {"PCO2", "UATM@20", "", 1, V::FLOAT, -1},
    {"PCO2", "UATM@4", "", 1, V::FLOAT, -1},
    {"FCO2TMP", "DEG C", "", 1, V::FLOAT, -1},
    {"FCO2", "UATM", "", 1, V::FLOAT, -1},
    {"PH_TMP", "DEG C", "", 2, V::FLOAT, -1},
    {"PH_SWS", "", "", 4, V::FLOAT, -1},
    {"PH_TOT", "", "", 4, V::FLOAT, -1},
    {"PH", "", "", 4, V::FLOAT, -1},
    {"DOC", "UMOL/KG", "", 2, V::FLOAT, -1},
    {"POC", "UG/KG", "", 2, V::FLOAT, -1},
    {"POC", "UMOL/L", "", 2, V::FLOAT, -1},
    {"TOC", "UMOL/KG", "", 2, V::FLOAT, -1},
    {"TOC", "UMOL/L", "", 2, V::FLOAT, -1},
    {"DON", "UMOL/KG", "", 2, V::FLOAT, -1},
    {"PON", "UG/KG", "", 2, V::FLOAT, -1},
    {"PON", "UMOL/L", "", 2, V::FLOAT, -1},
    {"TDN", "UMOL/KG", "", 2, V::FLOAT, -1},
    {"TON", "UMOL/KG", "", 2, V::FLOAT, -1},
    {"TON", "UMOL/L", "", 2, V::FLOAT, -1},
    {"CHLORA", "UG/KG", "", 2, V::FLOAT, -1},
    {"FLUOR", "MG/M^3", "", 2, V::FLOAT, -1},
    {"XMISS", "%TRANS", "", 2, V::FLOAT, Q::WOCECTD},
    {"DELC14", "/MILLE", "", 1, V::FLOAT, -1},
    {"DELC13", "/MILLE", "", 2, V::FLOAT, -1},
    {"14C-DOC", "/MILLE", "", 1, V::FLOAT, -1},
    {"DELO18", "/MILLE", "", 2, V::FLOAT, -1},
    {"DELO17", "/MILLE", "", 2, V::FLOAT, -1},
    {"O18-O2", "", "", 2, V::FLOAT, -1},
    {"N15-N2", "", "", 2, V::FLOAT, -1},
    {"D15N_NO3", "/MILLE", "", 2, V::FLOAT, -1},
    {"DELSI30", "", "", 2, V::FLOAT, -1},
    {"N2", "", "", 2, V::FLOAT, -1},
    {"ARGON", "UMOL/KG", "", 2, V::FLOAT, -1},
    {"AR-39", "PCTMOD", "", 1, V::FLOAT, -1},
    {"I-129", "", "", 1, V::FLOAT, -1},
    {"KR-85", "DM/MG", "", 2, V::FLOAT, -1},
    {"RA-226", "DM/.1MG", "", 2, V::FLOAT, -1},
    {"RA-228", "DM/.1MG", "", 2, V::FLOAT, -1},
    {"SR-90", "DM/.1MG", "", 2, V::FLOAT, -1},
    {"CS-137", "DM/.1MG", "", 2, V::FLOAT, -1},
    {"ALUMIN", "NMOL/L", "", 1, V::FLOAT, -1},
    {"BARIUM", "NMOL/KG", "", 1, V::FLOAT, -1},
    {"BARIUM", "UMOL/KG", "", 1, V::FLOAT, -1},
    {"FE", "NMOL/L", "", 1, V::FLOAT, -1},
    {"MN", "NMOL/L", "", 1, V::FLOAT, -1},
    {"NI", "", "", 1, V::FLOAT, -1},
    {"CTDRAW", "DBAR", "", 0, V::FLOAT, Q::WOCECTD},
    {"CTDDEPTH", "METERS", "", 0, V::FLOAT, Q::WOCECTD},
    {"CTDOXY", "UMOL/KG", "", 0, V::FLOAT, Q::WOCECTD},
    {"CTDOXY", "UMOL/L", "", 0, V::FLOAT, Q::WOCECTD},
    {"CTDOXY", "ML/L", "", 0, V::FLOAT, Q::WOCECTD},
    {"PAR", "", "", 2, V::FLOAT, Q::WOCECTD},
    {"SALTREF", "G/KG", "", 3, V::FLOAT, -1},
    {"CF11ER", "PMOL/KG", "", 2, V::FLOAT, -1},
    {"CF12ER", "PMOL/KG", "", 2, V::FLOAT, -1},
    {"CCL4ER", "PMOL/KG", "", 3, V::FLOAT, -1},
    {"CF113ER", "PMOL/KG", "", 3, V::FLOAT, -1},
    {"TRITER", "TU", "", 2, V::FLOAT, -1},
    {"DELHER", "PERCNT", "", 2, V::FLOAT, -1},
    {"HELIER", "NMOL/KG", "", 2, V::FLOAT, -1},
    {"NEONER", "NMOL/KG", "", 3, V::FLOAT, -1},
    {"C14ERR", "/MILLE", "", 1, V::FLOAT, -1},
    {"C13ERR", "/MILLE", "", 2, V::FLOAT, -1},
    {"C13ERR", "PERCNT", "", 2, V::FLOAT, -1},
    {"CASTNO", "", "", 0, V::BYTE, -1},
    {"SAMPNO", "", "", 0, V::INDEXED_TEXT, -1},
    {"BTLNBR", "", "", 0, V::INDEXED_TEXT, -1},
    {"BIONBR", "", "", 0, V::INDEXED_TEXT, -1},
    {"GEOTR_EVENT", "", "", 0, V::INTEGER, -1},
    {"GEOTR_SAMPNO", "", "", 0, V::INTEGER, -1},
    {"BTL_DATE", "", "", 0, V::INTEGER, -1},
    {"BTL_TIME", "", "", 0, V::SHORT, -1},
};
const VarRow whpCtd[] = {
    {"CTDPRS", "DBAR", "", 0, V::FLOAT, -1},
    {"CTDTMP", "ITS-90", "", 2, V::FLOAT, -1},
    {"CTDSAL", "PSS-78", "", 3, V::FLOAT, -1},
    {"CTDOXY", "UMOL/KG", "", 0, V::FLOAT, -1},
};
const VarRow wod[] = {
    {"Depth", "m", "z | Depth below sea surface", 0, V::FLOAT, -1},
    {"Temperature", "degrees_C", "Temperature | Sea water temperature", 2, V::FLOAT, -1},
    {"Salinity", "psu", "Salinity | Sea water salinity", 3, V::FLOAT, -1},
    {"Oxygen", "~$m~#mol/kg", "Oxygen | Mole concentration of oxygen in sea water", 1, V::FLOAT, -1},
    {"Phosphate", "~$m~#mol/kg", "Phosphate | Mole concentration of phosphate in sea water", 2, V::FLOAT, -1},
    {"Silicate", "~$m~#mol/kg", "Silicate | Mole concentration of silicate in sea water", 1, V::FLOAT, -1},
    {"Nitrate", "~$m~#mol/kg", "Nitrate | Mole concentration of nitrate in sea water", 1, V::FLOAT, -1},
    {"Nitrite", "~$m~#mol/kg", " | Mole concentration of nitrite in sea water", 1, V::FLOAT, -1},
    {"pH", "", "pH | pH", 3, V::FLOAT, -1},
    {"Chlorophyll", "~$m~#g/l", "Chlorophyll | Mass concentration of chlorophyll in sea water", 2, V::FLOAT, -1},
    {"Plankton/Biomass", "", "", 2, V::FLOAT, -1},
    {"Alkalinity", "meq/l", "Alkalinity | Sea water alkalinity expressed as mole equivalent", 3, V::FLOAT, -1},
    {"NO2+NO3", "~$m~#mol/kg", "", 1, V::FLOAT, -1},
    {"pCO~_2", "~$m~#atm", "pCO2 | Sea water carbon dioxide partial pressure", 1, V::FLOAT, -1},
    {"tCO~_2", "mmol/l", "tCO2 | Mole concentration of dissolved inorganic carbon in sea water", 3, V::FLOAT, -1},
    {"Tritium", "TU", "Tritium | Tritium", 2, V::FLOAT, -1},
    {"Helium", "nmol/kg", "Helium | Helium", 2, V::FLOAT, -1},
    {"~$d~#~^3He", "%", "DeltaHe3 | DeltaHe3", 2, V::FLOAT, -1},
    {"~$D~#~^1~^4C", "~%", "DeltaC14 | DeltaC14", 0, V::FLOAT, -1},
    {"~$d~#~^1~^3C", "~%", "DeltaC13 | DeltaC13", 2, V::FLOAT, -1},
    {"Argon", "nmol/kg", "", 2, V::FLOAT, -1},
    {"Neon", "nmol/kg", "Neon | Neon", 2, V::FLOAT, -1},
    {"CFC11", "pmol/kg", "CFC11 | CFC11", 2, V::FLOAT, -1},
    {"CFC12", "pmol/kg", "CFC12 | CFC12", 2, V::FLOAT, -1},
    {"CFC113", "pmol/kg", "CFC113 | CFC113", 2, V::FLOAT, -1},
    {"~$d~#~^1~^8O", "~%", "Oxy18 | Oxy18", 2, V::FLOAT, -1},
    {"Transmissivity", "m~^-~^1", "", 3, V::FLOAT, -1},
};
const VarRow argoCore[] = {
    {"Pressure (original)", "decibar", "PRES | Sea water pressure, equals 0 at sea-level", 1, V::FLOAT, -1},
    {"Pressure (adjusted)", "decibar", "PRES_ADJUSTED | Sea water pressure, equals 0 at sea-level", 1, V::FLOAT, -1},
    {"Temperature (original)", "degrees_Celsius", "TEMP | Sea temperature in-situ ITS-90 scale", 3, V::FLOAT, -1},
    {"Temperature (adjusted)", "degrees_Celsius", "TEMP_ADJUSTED | Sea temperature in-situ ITS-90 scale", 3, V::FLOAT,
     -1},
    {"Practical Salinity (original)", "psu", "PSAL | Practical salinity", 3, V::FLOAT, -1},
    {"Practical Salinity (adjusted)", "psu", "PSAL_ADJUSTED | Practical salinity", 3, V::FLOAT, -1},
    {"Dissolved Oxygen (original)", "~$m~#mol kg~^-~^1", "DOXY", 0, V::FLOAT, -1},
    {"Dissolved Oxygen (adjusted)", "~$m~#mol kg~^-~^1", "DOXY_ADJUSTED", 0, V::FLOAT, -1},
    {"Particle backscattering (original)", "m~^-~^1", "BBP", 3, V::FLOAT, -1},
    {"Particle backscattering (adjusted)", "m~^-~^1", "BBP_ADJUSTED", 3, V::FLOAT, -1},
    {"Particle backscattering @ 532 nm (original)", "m~^-~^1", "BBP532", 3, V::FLOAT, -1},
    {"Particle backscattering @ 532 nm (adjusted)", "m~^-~^1", "BBP532_ADJUSTED", 3, V::FLOAT, -1},
    {"Particle backscattering @ 700 nm (original)", "m~^-~^1", "BBP700", 3, V::FLOAT, -1},
    {"Particle backscattering @ 700 nm (adjusted)", "m~^-~^1", "BBP700_ADJUSTED", 3, V::FLOAT, -1},
    {"Turbidity (original)", "ntu", "TURBIDITY | sea_water_turbidity", 2, V::FLOAT, -1},
    {"Turbidity (adjusted)", "ntu", "TURBIDITY_ADJUSTED | sea_water_turbidity", 2, V::FLOAT, -1},
    {"Beam Attenuation Coefficient", "m~^-~^1", "CP", 2, V::FLOAT, -1},
    {"Beam Attenuation Coefficient (adjusted)", "m~^-~^1", "CP_ADJUSTED", 2, V::FLOAT, -1},
    {"Chlorophyll-A (original)", "mg m~^-~^3", "CHLA | mass_concentration_of_chlorophyll_a_in_sea_water", 2, V::FLOAT,
     -1},
    {"Chlorophyll-A (adjusted)", "mg m~^-~^3", "CHLA_ADJUSTED | mass_concentration_of_chlorophyll_a_in_sea_water", 2,
     V::FLOAT, -1},
    {"CDOM (original)", "ppb", "CDOM", 2, V::FLOAT, -1},
    {"CDOM (adjusted)", "ppb", "CDOM_ADJUSTED", 2, V::FLOAT, -1},
    {"Nitrate (original)", "~$m~#mol kg~^-~^1", "NITRATE", 0, V::FLOAT, -1},
    {"Nitrate (adjusted)", "~$m~#mol kg~^-~^1", "NITRATE_ADJUSTED", 0, V::FLOAT, -1},
    {"Bisulfide (original)", "~$m~#mol kg~^-~^1", "BISULFIDE", 2, V::FLOAT, -1},
    {"Bisulfide (adjusted)", "~$m~#mol kg~^-~^1", "BISULFIDE_ADJUSTED", 2, V::FLOAT, -1},
    {"in-situ pH on total scale (original)", "", "PH_IN_SITU_TOTAL", 3, V::FLOAT, -1},
    {"in-situ pH on total scale (adjusted)", "", "PH_IN_SITU_TOTAL_ADJUSTED", 3, V::FLOAT, -1},
    {"Downwelling irradiance (original)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE", 2, V::FLOAT, -1},
    {"Downwelling irradiance (adjusted)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE_ADJUSTED", 2, V::FLOAT, -1},
    {"Downwelling irradiance @ 380 nm (original)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE380", 2, V::FLOAT, -1},
    {"Downwelling irradiance @ 380 nm (adjusted)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE380_ADJUSTED", 2, V::FLOAT,
     -1},
    {"Downwelling irradiance @ 412 nm (original)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE412", 2, V::FLOAT, -1},
    {"Downwelling irradiance @ 412 nm (adjusted)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE412_ADJUSTED", 2, V::FLOAT,
     -1},
    {"Downwelling irradiance @ 490 nm (original)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE490", 2, V::FLOAT, -1},
    {"Downwelling irradiance @ 490 nm (adjusted)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE490_ADJUSTED", 2, V::FLOAT,
     -1},
    {"Upwelling radiance (original)", "?", "UP_RADIANCE", 2, V::FLOAT, -1},
    {"Upwelling radiance (adjusted)", "?", "UP_RADIANCE_ADJUSTED", 2, V::FLOAT, -1},
    {"Downwelling PAR (original)", "~$m~#mol Quanta m~^-~^2 s~^-~^1", "DOWNWELLING_PAR", 2, V::FLOAT, -1},
    {"Downwelling PAR (adjusted)", "~$m~#mol Quanta m~^-~^2 s~^-~^1", "DOWNWELLING_PAR_ADJUSTED", 2, V::FLOAT, -1},
    {"Pressure displacement Temperature", "decibar",
     "TEMP_dPRES | TEMP pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Practical Salinity", "decibar",
     "PSAL_dPRES | PSAL pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Dissolved Oxygen", "decibar",
     "DOXY_dPRES | DOXY pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Particle backscattering", "decibar",
     "BBP_dPRES | BBP pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Particle backscattering @ 532 nm", "decibar",
     "BBP532_dPRES | BBP532 pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Particle backscattering @ 700 nm", "decibar",
     "BBP700_dPRES | BBP700 pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Turbidity", "decibar",
     "TURBIDITY_dPRES | TURBIDITY pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Beam Attenuation Coefficient", "decibar",
     "CP_dPRES | CP pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Chlorophyll-A", "decibar",
     "CHLA_dPRES | CHLA pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement CDOM", "decibar", "CDOM_dPRES | CDOM pressure displacement from original sampled value", 2,
     V::FLOAT, -1},
    {"Pressure displacement Nitrate", "decibar",
     "NITRATE_dPRES | NITRATE pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Bisulfide", "decibar",
     "BISULFIDE_dPRES | BISULFIDE pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement in-situ pH on total scale", "decibar",
     "PH_IN_SITU_TOTAL_dPRES | PH_IN_SITU_TOTAL pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Downwelling irradiance", "decibar",
     "DOWN_IRRADIANCE_dPRES | DOWN_IRRADIANCE pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Downwelling irradiance @ 380 nm", "decibar",
     "DOWN_IRRADIANCE380_dPRES | DOWN_IRRADIANCE380 pressure displacement from original sampled value", 2, V::FLOAT,
     -1},
    {"Pressure displacement Downwelling irradiance @ 412 nm", "decibar",
     "DOWN_IRRADIANCE412_dPRES | DOWN_IRRADIANCE412 pressure displacement from original sampled value", 2, V::FLOAT,
     -1},
    {"Pressure displacement Downwelling irradiance @ 490 nm", "decibar",
     "DOWN_IRRADIANCE490_dPRES | DOWN_IRRADIANCE490 pressure displacement from original sampled value", 2, V::FLOAT,
     -1},
    {"Pressure displacement Upwelling radiance", "decibar",
     "UP_RADIANCE_dPRES | UP_RADIANCE pressure displacement from original sampled value", 2, V::FLOAT, -1},
    {"Pressure displacement Downwelling PAR", "decibar",
     "DOWNWELLING_PAR_dPRES | DOWNWELLING_PAR pressure displacement from original sampled value", 2, V::FLOAT, -1},
};

const MetaRow argoProfileMeta[] = {
    {"WMO Instrument Type", "WMO_INST_TYPE | Coded instrument type | Argo reference table 8", V::METABASIC,
     V::INDEXED_TEXT, 4, 0},
    {"Platform Type", "PLATFORM_TYPE | Argo reference table 23", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Platform Number", "PLATFORM_NUMBER | Platform unique identifier", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Serial Number", "FLOAT_SERIAL_NO | Serial number of the float", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Firmware Version", "FIRMWARE_VERSION | Instrument firmware version", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Vertical Sampling Scheme", "VERTICAL_SAMPLING_SCHEME", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Data State Indicator",
     "DATA_STATE_INDICATOR | Degree of processing the data have passed through | Argo reference table 6", V::METABASIC,
     V::INDEXED_TEXT, 4, 0},
    {"Project Name", "PROJECT_NAME | Program under which the float was deployed", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Principal Investigator", "PI_NAME | Name of the principal investigator", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Data Centre", "DATA_CENTRE | Data centre in charge of float data processing | Argo reference table 4",
     V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Unique Identifier in Data Centre",
     "DC_REFERENCE | Station unique identifier in data centre | Data centre convention", V::METABASIC, V::INDEXED_TEXT,
     4, 0},
    {"Data Type", "DATA_TYPE | Data type | Argo reference table 1", V::METABASIC, V::INDEXED_TEXT, 4, 0},
};
const MetaRow argoTrajectoryMeta[] = {
    {"Descent Start Time", "JULD_DESCENT_START | Descent start date of the cycle", V::METABASIC, V::TEXT, 20, 0},
    {"First Stabilization Time", "JULD_FIRST_STABILIZATION | Time when a float first becomes water-neutral",
     V::METABASIC, V::TEXT, 20, 0},
    {"Descent End Time", "JULD_DESCENT_END | Descent end date of the cycle", V::METABASIC, V::TEXT, 20, 0},
    {"Park Start Time", "JULD_PARK_START | Drift start date of the cycle", V::METABASIC, V::TEXT, 20, 0},
    {"Park End Time", "JULD_PARK_END | Drift end date of the cycle", V::METABASIC, V::TEXT, 20, 0},
    {"Deep Descent End Time", "JULD_DEEP_DESCENT_END | Deep descent end date of the cycle", V::METABASIC, V::TEXT, 20,
     0},
    {"Deep Park Start Time", "JULD_DEEP_PARK_START | Deep park start date of the cycle", V::METABASIC, V::TEXT, 20, 0},
    {"Ascent Start Time", "JULD_ASCENT_START | Start date of the ascent to the surface", V::METABASIC, V::TEXT, 20, 0},
    {"Deep Ascent Start Time", "JULD_DEEP_ASCENT_START | Deep ascent start date of the cycle", V::METABASIC, V::TEXT,
     20, 0},
    {"Ascent End Time", "JULD_ASCENT_END | End date of ascent to the surface", V::METABASIC, V::TEXT, 20, 0},
    {"Transmission Start Time", "JULD_TRANSMISSION_START | Start date of transmission", V::METABASIC, V::TEXT, 20, 0},
    {"First Message Time", "JULD_FIRST_MESSAGE | Date of earliest float message received", V::METABASIC, V::TEXT, 20,
     0},
    {"First Location Time", "JULD_FIRST_LOCATION | Date of earliest location", V::METABASIC, V::TEXT, 20, 0},
    {"Last Location Time", "JULD_LAST_LOCATION | Date of latest location", V::METABASIC, V::TEXT, 20, 0},
    {"Last Message Time", "JULD_LAST_MESSAGE | Date of latest float message received", V::METABASIC, V::TEXT, 20, 0},
    {"Transmission End Time", "JULD_TRANSMISSION_END | Transmission end date", V::METABASIC, V::TEXT, 20, 0},
    {"Grounded", "GROUNDED | Did the profiler touch the ground for that cycle? | Argo reference table 20", V::METABASIC,
     V::TEXT, 2, 0},
    {"Representative Park Pressure", "REPRESENTATIVE_PARK_PRESSURE | Best pressure value during park phase",
     V::METABASIC, V::FLOAT, 4, 1},
};
const MetaRow gocdMeta[] = {
    {"Contributor", "contributor", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Principal Invesigator", "principal_invesigator", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Project Name", "project_name", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Instrument Type", "instrument_type", V::METABASIC, V::INDEXED_TEXT, 4, 0},
};
const MetaRow gosudMeta[] = {
    {"Project Name", "PROJECT_NAME | Name of the project which operates the TSG line", V::METABASIC, V::INDEXED_TEXT, 4,
     0},
    {"Platform Name", "PLATFORM_NAME | Ship name", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Data Mode", "DATA_MODE | Real-time R or delayed-mode D data", V::METABASIC, V::TEXT, 2, 0},
    {"Processing State", "PROCESSING_STATES", V::METABASIC, V::INDEXED_TEXT, 4, 0},
    {"Metadata Link", "METAVAR_LINK | Link to detailed metadata for this cruise", V::METABASIC, V::INDEXED_TEXT, 4, 0},
};
const MetaRow gtsppMeta[] = {
    {"Data Type", "data_type | Data Type", V::METABASIC, V::INDEXED_TEXT, 4, 0},
};
const MetaRow wodMeta[] = {
    {"NODC Accession Number", "Access_no | NODC_accession_number", V::METABASIC, V::UNSIGNED_INTEGER, 4, 0},
    {"WOD Cruise Identifier", "WOD_cruise_identifier", V::METAEXTRACRUISEINFO, V::INDEXED_TEXT, 4, 0},
    {"WOD Unique Cast", "wod_unique_cast", V::METACASTINFO, V::UNSIGNED_INTEGER, 4, 0},
    {"Platform", "Platform | Name of platform from which measurements were taken", V::METAPLATFORM, V::INDEXED_TEXT, 4,
     0},
    {"Project", "Project | Name or acronym of project under which data were measured", V::METAPROJECT, V::INDEXED_TEXT,
     4, 0},
    {"Originator's Cruise", "originators_cruise_identifier", V::METAORIGCRUISE, V::INDEXED_TEXT, 4, 0},
    {"Originator's Station", "originators_station_identifier", V::METAORIGSTATION, V::INDEXED_TEXT, 4, 0},
    {"Originator's Station Number", "Orig_Stat_Num | Number assigned to a given station by data originator",
     V::METABASIC, V::UNSIGNED_INTEGER, 4, 0},
    {"Investigator", "Primary_Investigator", V::METAINVESTIGATOR, V::INDEXED_TEXT, 4, 0},
    {"Institution", "Institute | Name of institute which collected data", V::METAINSTITUTION, V::INDEXED_TEXT, 4, 0},
    {"Source", "dbase_orig | Database from which data were extracted", V::METASOURCEINFO, V::INDEXED_TEXT, 4, 0},
    {"Instruments", " | Devices used for measurement", V::METAINSTRUMENTS, V::INDEXED_TEXT, 4, 0},
    {"Methods", " | ", V::METAMETHODINFO, V::INDEXED_TEXT, 4, 0},
    {"pH Scale", "pH_Scale | Scale upon which values were measured", V::METAPHSCALE, V::INDEXED_TEXT, 4, 0},
    {"Depth Correction Info", "needs_z_fix | Depth correction information", V::METADEPTHCORRECTIONINFO, V::INDEXED_TEXT,
     4, 0},
};

struct Segment
{
    const VarRow* rows;
    int count;
};

template<std::size_t N> constexpr Segment seg(const VarRow (&rows)[N])
{
    return {rows, static_cast<int>(N)};
}

int byteSizeOf(V::ValueType t)
{
    switch (t) {
    case V::DOUBLE:
        return 8;
    case V::SHORT:
    case V::UNSIGNED_SHORT:
        return 2;
    case V::BYTE:
        return 1;
    default:
        return 4;
    }
}

// "1 > 0, 2 > 1" as written in the template table.
QMap<KeyVarID, int> parseAssocs(const char* text)
{
    QMap<KeyVarID, int> map;
    const QStringList items = QString::fromUtf8(text).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const QStringList parts = item.split(QStringLiteral(" > "));
        map.insert(static_cast<KeyVarID>(parts.at(0).toInt()), parts.at(1).toInt());
    }
    return map;
}

std::vector<const VarRow*> expectedDataRows(std::initializer_list<Segment> segments)
{
    std::vector<const VarRow*> rows;
    for (const Segment& s : segments)
        for (int i = 0; i < s.count; ++i)
            rows.push_back(s.rows + i);
    return rows;
}

const struct
{
    CollectionTemplate id;
    Q::QFSetID scheme;
    std::vector<const VarRow*> rows;
} dataCases[] = {
    {1, Q::QEL, expectedDataRows({seg(dflt)})},
    {2, Q::ARGO, expectedDataRows({seg(argoCore)})},
    {3, Q::ARGO, expectedDataRows({seg(argoCore), seg(argoIntermediate)})},
    {4, Q::ARGO, expectedDataRows({seg(argoTrajectoryHead), seg(argoCore)})},
    {5, Q::ARGO, expectedDataRows({seg(cora)})},
    {6, Q::GTSPP, expectedDataRows({seg(gocd)})},
    {7, Q::ARGO, expectedDataRows({seg(gosud)})},
    {8, Q::ARGO, expectedDataRows({seg(gosud)})},
    {9, Q::GTSPP, expectedDataRows({seg(gtspp)})},
    {10, Q::QEL, expectedDataRows({seg(dflt)})},
    {11, Q::QEL, expectedDataRows({seg(dflt)})},
    {12, Q::QEL, expectedDataRows({seg(nodc)})},
    {13, Q::QEL, expectedDataRows({seg(woceAdcp)})},
    {14, Q::QEL, expectedDataRows({seg(woceCurrentMeter)})},
    {15, Q::QEL, expectedDataRows({seg(woceSeaLevel)})},
    {16, Q::QEL, expectedDataRows({seg(woceSubsurfaceFloat)})},
    {17, Q::QEL, expectedDataRows({seg(woceSurfaceVelocity)})},
    {18, Q::WOCEBOTTLE, expectedDataRows({seg(whpBottle)})},
    {19, Q::WOCECTD, expectedDataRows({seg(whpCtd)})},
    {20, Q::WOD, expectedDataRows({seg(wod)})},
    {21, Q::QEL, expectedDataRows({seg(dflt)})},
    {-5, Q::QEL, expectedDataRows({seg(dflt)})},
};

// id, data type, sample scheme, station scheme, meta scheme, data variables, key-variable associations.
const struct
{
    CollectionTemplate id;
    C::DataType dataType;
    Q::QFSetID sampleQFSetID;
    Q::QFSetID stationQFSetID;
    Q::QFSetID metaQFSetID;
    int dataVarCount;
    const char* keyVarAssocs;
} templateCases[] = {
    {0, C::GeneralType, Q::QEL, Q::QEL, Q::QEL, 0, ""},
    {1, C::Profiles, Q::QEL, Q::QEL, Q::QEL, 3, ""},
    {2, C::Profiles, Q::QEL, Q::QEL, Q::ARGO, 59, "0 > 0"},
    {3, C::Profiles, Q::QEL, Q::QEL, Q::ARGO, 105, "0 > 0"},
    {4, C::TimeSeries, Q::QEL, Q::QEL, Q::ARGO, 66, "0 > 7"},
    {5, C::Profiles, Q::QEL, Q::QEL, Q::ARGO, 6, ""},
    {6, C::TimeSeries, Q::QEL, Q::QEL, Q::QEL, 6, "1 > 1"},
    {7, C::Profiles, Q::QEL, Q::QEL, Q::ARGO, 7, "0 > 0, 2 > 2, 4 > 5"},
    {8, C::Profiles, Q::QEL, Q::QEL, Q::ARGO, 7, "0 > 0, 2 > 2, 4 > 5"},
    {9, C::Profiles, Q::QEL, Q::QEL, Q::GTSPP, 3, "1 > 0, 2 > 1, 4 > 2"},
    {10, C::Profiles, Q::QEL, Q::GTSPP, Q::GTSPP, 3, ""},
    {11, C::TimeSeries, Q::QEL, Q::GTSPP, Q::GTSPP, 3, ""},
    {12, C::Profiles, Q::QEL, Q::QEL, Q::QEL, 8, "1 > 0, 2 > 1, 4 > 2, 16 > 3, 17 > 4, 19 > 5, 18 > 6"},
    {13, C::Profiles, Q::QEL, Q::QEL, Q::QEL, 3, "1 > 0"},
    {14, C::TimeSeries, Q::QEL, Q::QEL, Q::QEL, 8, "0 > 5, 2 > 6, 4 > 7"},
    {15, C::TimeSeries, Q::QEL, Q::QEL, Q::QEL, 2, ""},
    {16, C::TimeSeries, Q::QEL, Q::QEL, Q::QEL, 7, "2 > 5, 0 > 6"},
    {17, C::TimeSeries, Q::QEL, Q::QEL, Q::QEL, 9, "2 > 5"},
    {18, C::Profiles, Q::WOCESAMPLE, Q::QEL, Q::WOCESAMPLE, 107, ""},
    {19, C::Profiles, Q::WOCESAMPLE, Q::QEL, Q::WOCESAMPLE, 4, ""},
    {20, C::Profiles, Q::QEL, Q::WODSTATION, Q::WOD, 27,
     "1 > 0, 2 > 1, 4 > 2, 16 > 3, 17 > 4, 19 > 5, 18 > 6, 22 > 22, 23 > 23, 20 > 14, 21 > 11"},
};

std::vector<const MetaRow*> metaRows(const MetaRow* rows, std::initializer_list<int> picks)
{
    std::vector<const MetaRow*> out;
    for (int i : picks)
        out.push_back(rows + i);
    return out;
}

template<std::size_t N> std::vector<const MetaRow*> metaRows(const MetaRow (&rows)[N])
{
    std::vector<const MetaRow*> out;
    for (std::size_t i = 0; i < N; ++i)
        out.push_back(rows + i);
    return out;
}

std::vector<const MetaRow*> join(std::vector<const MetaRow*> a, const std::vector<const MetaRow*>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Own meta variables taken from the catalogue: label and var type.
struct CatalogueRow
{
    const char* label;
    V::VarType varType;
};
const std::vector<CatalogueRow> medatlasCatalogue = {
    {"LOCAL_CDI_ID", V::METALOCALCDIID}, {"EDMO_code", V::METAEDMOCODE},
    {"References", V::METAREFERENCE},    {"Investigator", V::METAINVESTIGATOR},
    {"Institution", V::METAINSTITUTION}, {"Originator's Cruise", V::METAORIGCRUISE},
    {"Project Name", V::METAPROJECT},    {"Platform Name", V::METAPLATFORM},
    {"Comments", V::METACOMMENTSLINK},   {"Instrument Info", V::METASDNINSTRUMENTINFO},
};
std::vector<CatalogueRow> medatlasTimeSeriesCatalogue()
{
    std::vector<CatalogueRow> rows = {{"Instrument Depth", V::METASENSORDEPTH}, {"Duration", V::METADURATION}};
    rows.insert(rows.end(), medatlasCatalogue.begin(), medatlasCatalogue.end());
    return rows;
}
const std::vector<CatalogueRow> whpCatalogue
    = {{"Comments", V::METACOMMENTSLINK}, {"Cruise Report", V::METACRUISEREPORTLINK}};

const struct
{
    CollectionTemplate id;
    int standardCount;
    std::vector<const MetaRow*> own;
    std::vector<CatalogueRow> catalogue;
} metaCases[] = {
    {0, 15, {}, {}},
    {1, 15, {}, {}},
    {2, 14, metaRows(argoProfileMeta), {}},
    {3, 14, metaRows(argoProfileMeta), {}},
    {4, 14, join(metaRows(argoTrajectoryMeta), metaRows(argoProfileMeta, {0, 1, 2, 3, 4, 6, 7, 8, 9})), {}},
    {5, 14, metaRows(argoProfileMeta), {}},
    {6, 15, metaRows(gocdMeta), {}},
    {7, 12, metaRows(gosudMeta), {}},
    {8, 12, metaRows(gosudMeta), {}},
    {9, 14, metaRows(gtsppMeta), {}},
    {10, 15, {}, medatlasCatalogue},
    {11, 15, {}, medatlasTimeSeriesCatalogue()},
    {12, 15, {}, {}},
    {17, 15, {}, {}},
    {18, 15, {}, whpCatalogue},
    {19, 15, {}, whpCatalogue},
    {20, 15, metaRows(wodMeta), {}},
    {33, 15, {}, {}},
};
} // namespace

TEST(RCollectionTemplates, DataVariableLists)
{
    for (const auto& c : dataCases) {
        SCOPED_TRACE(c.id);
        QELVarPtrList list = T::dataVariablesFor(c.id);
        ASSERT_EQ(list.size(), static_cast<int>(c.rows.size()));
        for (int i = 0; i < list.size(); ++i) {
            const VarRow& r = *c.rows[i];
            const QELVariable* v = list.at(i);
            SCOPED_TRACE(r.label);
            EXPECT_EQ(v->nameLabel().toStdString(), r.label);
            EXPECT_EQ(v->unitLabel().toStdString(), r.units);
            EXPECT_EQ(v->commentLabel().toStdString(), r.comment);
            EXPECT_EQ(v->decimalCount(), r.decimals);
            EXPECT_EQ(v->valueType(), r.valueType);
            EXPECT_EQ(v->valueByteSize(), byteSizeOf(r.valueType));
            EXPECT_EQ(v->qfSet().setID(), r.qfSetID < 0 ? c.scheme : static_cast<Q::QFSetID>(r.qfSetID));
            EXPECT_EQ(v->type(), V::BASIC);
            EXPECT_EQ(v->errorVarID(), -1);
        }
        list.clear();
    }
    EXPECT_TRUE(T::dataVariablesFor(0).isEmpty());
}

TEST(RCollectionTemplates, ListsAreIndependent)
{
    for (CollectionTemplate id : {2, 18}) {
        QELVarPtrList a = T::dataVariablesFor(id);
        QELVarPtrList b = T::dataVariablesFor(id);
        ASSERT_EQ(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i)
            EXPECT_NE(a.at(i), b.at(i));
        const QStringList labels = b.fullLabels();
        a.first()->setName(QStringLiteral("changed"));
        a.clear();
        EXPECT_EQ(b.fullLabels(), labels);
        b.clear();
    }
    QELVarPtrList a = T::metaVariablesFor(20, nullptr);
    QELVarPtrList b = T::metaVariablesFor(20, nullptr);
    a.clear();
    EXPECT_EQ(b.size(), 30);
    EXPECT_EQ(b.last()->nameLabel(), QStringLiteral("Depth Correction Info"));
    b.clear();
}

TEST(RCollectionTemplates, MetaVariableLists)
{
    for (const auto& c : metaCases) {
        SCOPED_TRACE(c.id);
        int count = -1;
        QELVarPtrList list = T::metaVariablesFor(c.id, &count);
        EXPECT_EQ(count, c.standardCount);
        ASSERT_EQ(list.size(), c.standardCount + static_cast<int>(c.own.size() + c.catalogue.size()));
        for (int i = 0; i < 11; ++i)
            EXPECT_TRUE(list.at(i)->isMandatoryMetaVar()) << i;
        EXPECT_EQ(list.at(11)->type(), V::METAACCESSIONNUMBER);
        // Bottom depth goes for the Argo-like and GTSPP templates, the primary range also for GOSUD.
        EXPECT_EQ(list.indexOf(V::METABOTDEPTH) >= 0, c.standardCount == 15);
        EXPECT_EQ(list.indexOf(V::METAPRIMVARMIN) >= 0, c.standardCount != 12);
        EXPECT_EQ(list.indexOf(V::METAPRIMVARMAX) >= 0, c.standardCount != 12);
        for (std::size_t k = 0; k < c.own.size(); ++k) {
            const MetaRow& r = *c.own[k];
            const QELVariable* v = list.at(c.standardCount + static_cast<int>(k));
            SCOPED_TRACE(r.label);
            EXPECT_EQ(v->nameLabel().toStdString(), r.label);
            EXPECT_EQ(v->unitLabel().toStdString(), "");
            EXPECT_EQ(v->commentLabel().toStdString(), r.comment);
            EXPECT_EQ(v->type(), r.varType);
            EXPECT_EQ(v->valueType(), r.valueType);
            EXPECT_EQ(v->valueByteSize(), r.byteSize);
            EXPECT_EQ(v->decimalCount(), r.decimals);
        }
        for (std::size_t k = 0; k < c.catalogue.size(); ++k) {
            const QELVariable* v = list.at(c.standardCount + static_cast<int>(k));
            EXPECT_EQ(v->nameLabel().toStdString(), c.catalogue[k].label);
            EXPECT_EQ(v->type(), c.catalogue[k].varType);
        }
        list.clear();
    }
    QELVarPtrList plain = T::metaVariablesFor(7, nullptr);
    EXPECT_EQ(plain.size(), 17);
    plain.clear();
}

TEST(RCollectionTemplates, Definitions)
{
    for (const auto& c : templateCases) {
        SCOPED_TRACE(c.id);
        const QELCollectionInfo info = T::collectionInfoFor(c.id);
        EXPECT_EQ(info.dataType(), c.dataType);
        EXPECT_EQ(info.sampleQFSetID(), c.sampleQFSetID);
        EXPECT_EQ(info.stationQFSetID(), c.stationQFSetID);
        EXPECT_EQ(info.dataVarCount(), c.dataVarCount);
        EXPECT_EQ(info.primaryVarID(), 0);
        EXPECT_EQ(info.keyVarAssocs(), parseAssocs(c.keyVarAssocs));
        EXPECT_EQ(T::keyVarAssociationsFor(c.id), parseAssocs(c.keyVarAssocs));
        if (c.id == 0) {
            EXPECT_EQ(info.dataField(), C::GeneralField);
            EXPECT_EQ(info.metaVarCount(), 0);
            continue;
        }
        EXPECT_EQ(info.dataField(), C::Ocean);
        EXPECT_GT(info.metaVarCount(), 0);
        for (const QELVariable* v : info.metaVars())
            EXPECT_EQ(v->qfSet().setID(), c.metaQFSetID) << v->nameLabel().toStdString();
        // Each association names a variable of the template's own list.
        for (int index : info.keyVarAssocs())
            EXPECT_LT(index, info.dataVarCount());
    }
}

TEST(RCollectionTemplates, UntabledIds)
{
    const QELCollectionInfo none = T::collectionInfoFor(-1);
    EXPECT_EQ(none.metaVarCount(), 0);
    EXPECT_EQ(none.dataVarCount(), 0);
    EXPECT_EQ(none.keyVarAssocCount(), 0);
    EXPECT_EQ(none.dataField(), C::GeneralField);
    EXPECT_EQ(none.dataType(), C::GeneralType);

    for (CollectionTemplate id : {21, -2, 1000}) {
        SCOPED_TRACE(id);
        const QELCollectionInfo info = T::collectionInfoFor(id);
        EXPECT_EQ(info.dataField(), C::Ocean);
        EXPECT_EQ(info.dataType(), C::Profiles);
        EXPECT_EQ(info.sampleQFSetID(), Q::QEL);
        EXPECT_EQ(info.stationQFSetID(), Q::QEL);
        EXPECT_EQ(info.metaVarCount(), 15);
        EXPECT_EQ(info.dataVars().nameLabels(), QStringList({"DEPTH", "TEMPERATURE", "SALNTY"}));
        EXPECT_EQ(info.keyVarAssocCount(), 0);
    }
}

TEST(RCollectionTemplates, TemplateIDFromName)
{
    const struct
    {
        const char* name;
        CollectionTemplate id;
    } cases[] = {
        {"ARGOPROFILES", 2},
        {"ARGOTRAJECTORIES", 4},
        {"GTSPP", 9},
        {"MEDATLASPROFILES", 10},
        {"MEDATLASBOTTLE", 10},
        {"MEDATLASCTD", 10},
        {"MEDATLASTIMESERIES", 11},
        {"MEDATLASSEDIMENTTRAP", 11},
        {"WORLDOCEANDATABASE", 20},
        {"gtspp", -1},
        {"", -1},
        {"GTSPP ", -1},
        {"ARGO", -1},
        {"NODC SD2", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(T::templateIDFromName(QString::fromUtf8(c.name)), c.id) << c.name;
}

TEST(RCollectionTemplates, CollectionInfoFromACollectionFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Template.qel");
    ASSERT_EQ(
        fixture::createCf5(
            path,
            {{"Pressure", "dbar", V::FLOAT, 1}, {"Temperature", "degC", V::DOUBLE, 4}, {"Remark", "", V::TEXT, 0}},
            C::Atmosphere, C::TimeSeries, Q::WOCESAMPLE),
        QEL::NoErr);

    const QELCollectionInfo info = T::collectionInfoFrom(path);
    QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF5);
    EXPECT_EQ(info.metaVars().nameLabels(), metas.nameLabels());
    metas.clear();
    ASSERT_EQ(info.dataVars().fullLabels(), QStringList({"Pressure [dbar]", "Temperature [degC]", "Remark"}));
    EXPECT_EQ(info.dataVar(1)->valueType(), V::DOUBLE);
    EXPECT_EQ(info.dataVar(1)->decimalCount(), 4);
    EXPECT_EQ(info.dataVar(2)->valueType(), V::TEXT);
    EXPECT_EQ(info.primaryVarID(), 0);
    EXPECT_EQ(info.keyVarAssocCount(), 0);
    EXPECT_EQ(info.dataField(), C::Atmosphere);
    EXPECT_EQ(info.dataType(), C::TimeSeries);
    EXPECT_EQ(info.sampleQFSetID(), Q::WOCESAMPLE);
    EXPECT_EQ(info.stationQFSetID(), Q::QEL);

    // The definition's variables outlive the collection read for them, and a copy is independent.
    QELCollectionInfo copy = info;
    copy.dataVar(0)->setName("Depth");
    EXPECT_EQ(info.dataVar(0)->nameLabel(), "Pressure");
    EXPECT_EQ(T::collectionInfoFrom(path).dataVarCount(), 3) << "the file is left usable";

    // Missing and unreadable files give the empty definition.
    QFile junk(dir.filePath("Junk.qel"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no collection\n");
    junk.close();
    for (const QString& other : {dir.filePath("Missing.qel"), junk.fileName(), QString()}) {
        SCOPED_TRACE(other.toStdString());
        const QELCollectionInfo none = T::collectionInfoFrom(other);
        EXPECT_EQ(none.metaVarCount(), 0);
        EXPECT_EQ(none.dataVarCount(), 0);
        EXPECT_EQ(none.dataField(), C::GeneralField);
        EXPECT_EQ(none.dataType(), C::GeneralType);
        EXPECT_EQ(none.sampleQFSetID(), Q::QEL);
    }
}
