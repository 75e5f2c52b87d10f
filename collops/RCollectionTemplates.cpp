/*
 * Builds the description of a collection for a numeric template id: its meta and data variables,
 * key variable associations, data type and quality flag schemes. Static tables hold the rows, and
 * small helpers turn them into heap-allocated QELVariable objects in table order.
 * collectionInfoFor joins the results of metaVariablesFor, dataVariablesFor and
 * keyVarAssociationsFor, while collectionInfoFrom reads the description from an existing
 * collection instead. Key variables are given by their position in the data variable list, so the
 * row order of the tables and the append order in dataVariablesFor must stay in step with
 * keyVarAssocs.
 */
#include "collops/RCollectionTemplates.h"

#include "collection/PCollection.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"

#include <iterator>

namespace {
using V = QELVariable;
using Q = QELQualityFlagSet;
using C = QELCollection;

// qfSetID -1: the scheme of the template.
struct VarRow
{
    // The tables fill these fields by position, so reordering the members means reordering the
    // values in the rows as well. The text is decoded as UTF-8.
    const char* label;
    // Empty for a quantity without units, such as pH. Two rows may differ in nothing but this
    // field, as the OXYGEN rows in UMOL/KG and UMOL/L do in whpBottle.
    const char* units;
    // Must not be null, because dataVariable reads its first character; an empty string selects
    // the constructor without a comment. In argoParameters the text before " | " is also the
    // source of the names of the derived variables.
    const char* comment;
    // The adjusted twin of an Argo parameter takes this value over, while a pressure displacement
    // has a fixed 2.
    int decimals;
    // Set per row, so one table can mix types: argoTrajectoryHead holds DOUBLE times beside SHORT
    // cycle numbers.
    V::ValueType valueType;
    // Held as an int so that -1 can mark "not set". dataVariable treats a negative value that way
    // and casts the others back to Q::QFSetID.
    int qfSetID;
};

// Counterpart of VarRow for meta variables, also filled by position. It has no units, as
// metaVariable passes an empty string for them, and no flag scheme, as metaVariablesFor sets one
// scheme on the whole finished list.
struct MetaRow
{
    const char* label;
    const char* comment;
    // METABASIC is shared by many rows and so cannot tell them apart. The more specific values
    // give a variable a role by which it can be looked up, the way removeMetaVar searches.
    V::VarType varType;
    V::ValueType valueType;
    // Handed over for numeric rows too: the accession number in wodMeta is an UNSIGNED_INTEGER and
    // still carries 21.
    int textLength;
    // Matters for Representative Park Pressure, which has 1; the other rows have 0.
    int decimals;
};

// The Argo parameters; each gets an adjusted twin and, but pressure, a pressure displacement.
const VarRow argoParameters[] = {
    {"Pressure (original)", "decibar", "PRES | Sea water pressure, equals 0 at sea-level", 1, V::FLOAT, -1},
    {"Temperature (original)", "degrees_Celsius", "TEMP | Sea temperature in-situ ITS-90 scale", 3, V::FLOAT, -1},
    {"Practical Salinity (original)", "psu", "PSAL | Practical salinity", 3, V::FLOAT, -1},
    {"Dissolved Oxygen (original)", "~$m~#mol kg~^-~^1", "DOXY", 0, V::FLOAT, -1},
    {"Particle backscattering (original)", "m~^-~^1", "BBP", 3, V::FLOAT, -1},
    {"Particle backscattering @ 532 nm (original)", "m~^-~^1", "BBP532", 3, V::FLOAT, -1},
    {"Particle backscattering @ 700 nm (original)", "m~^-~^1", "BBP700", 3, V::FLOAT, -1},
    {"Turbidity (original)", "ntu", "TURBIDITY | sea_water_turbidity", 2, V::FLOAT, -1},
    {"Beam Attenuation Coefficient", "m~^-~^1", "CP", 2, V::FLOAT, -1},
    {"Chlorophyll-A (original)", "mg m~^-~^3", "CHLA | mass_concentration_of_chlorophyll_a_in_sea_water", 2, V::FLOAT,
     -1},
    {"CDOM (original)", "ppb", "CDOM", 2, V::FLOAT, -1},
    {"Nitrate (original)", "~$m~#mol kg~^-~^1", "NITRATE", 0, V::FLOAT, -1},
    {"Bisulfide (original)", "~$m~#mol kg~^-~^1", "BISULFIDE", 2, V::FLOAT, -1},
    {"in-situ pH on total scale (original)", "", "PH_IN_SITU_TOTAL", 3, V::FLOAT, -1},
    {"Downwelling irradiance (original)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE", 2, V::FLOAT, -1},
    {"Downwelling irradiance @ 380 nm (original)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE380", 2, V::FLOAT, -1},
    {"Downwelling irradiance @ 412 nm (original)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE412", 2, V::FLOAT, -1},
    {"Downwelling irradiance @ 490 nm (original)", "W m~^-~^2 nm~^-~^1", "DOWN_IRRADIANCE490", 2, V::FLOAT, -1},
    {"Upwelling radiance (original)", "?", "UP_RADIANCE", 2, V::FLOAT, -1},
    {"Downwelling PAR (original)", "~$m~#mol Quanta m~^-~^2 s~^-~^1", "DOWNWELLING_PAR", 2, V::FLOAT, -1},
};
// Template 3 appends these after the 59 variables of appendArgoCore, so the first row lands at
// index 59 and the original pressure keeps index 0, as in template 2.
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
// These seven rows go before the Argo parameters in template 4, which moves the original pressure
// from index 0 to 7. keyVarAssocs holds that 7, so adding or removing a row here needs the same
// change there.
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
// The adjusted variables are written out as rows of their own here. Template 5 does not go through
// appendArgoCore, so no twins are derived and no pressure displacements arise.
const VarRow cora[] = {
    {"Depth (original)", "m", "DEPH | Depth under sea surface", 1, V::FLOAT, -1},
    {"Depth (adjusted)", "m", "DEPH_ADJUSTED | Depth under sea surface adjusted", 1, V::FLOAT, -1},
    {"Temperature (original)", "degrees_Celsius", "TEMP | Sea temperature in-situ ITS-90 scale", 3, V::FLOAT, -1},
    {"Temperature (adjusted)", "degrees_Celsius", "TEMP_ADJUSTED | Sea temperature in-situ ITS-90 scale", 3, V::FLOAT,
     -1},
    {"Practical Salinity (original)", "psu", "PSAL | Practical salinity", 3, V::FLOAT, -1},
    {"Practical Salinity (adjusted)", "psu", "PSAL_ADJUSTED | Practical salinity", 3, V::FLOAT, -1},
};
// Time comes first, so depth, the key variable of template 6, sits at index 1.
const VarRow gocd[] = {
    {"Time", "days since 1900-01-01 00:00:00Z", "", 2, V::DOUBLE, -1},
    {"Depth", "m", "", 1, V::FLOAT, -1},
    {"Eastward Velocity Component", "cm/s", "", 2, V::FLOAT, -1},
    {"Northward Velocity Component", "cm/s", "", 2, V::FLOAT, -1},
    {"Current Speed", "cm/s", "", 2, V::FLOAT, -1},
    {"Current Direction", "degrees", "", 2, V::FLOAT, -1},
};
// Shared by templates 7 and 8. keyVarAssocs points at the dummy depth at 0 for pressure and at the
// unadjusted temperature and salinity at 2 and 5, so the nominal depth and adjusted rows between
// them must keep their places.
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
// The three rows are the key variables 0, 1 and 2 of template 9, in this order.
const VarRow gtspp[] = {
    {"Depth", "m", "z | Depths of the observations", 1, V::FLOAT, -1},
    {"Temperature", "degrees Celsius", "temperature | sea water temperature", 2, V::FLOAT, -1},
    {"Salinity", "psu", "salinity | sea water salinity", 3, V::FLOAT, -1},
};
// Fallback for ids without a case of their own in dataVariablesFor, such as 1, 10 and 11.
// keyVarAssocs has no rows for those ids, so their key variable map stays empty.
const VarRow dfltDataVars[] = {
    {"DEPTH", "M", "", 0, V::FLOAT, -1},
    {"TEMPERATURE", "degrees_C", "", 2, V::FLOAT, -1},
    {"SALNTY", "PSS-78", "", 3, V::FLOAT, -1},
};
// The first seven rows are key variables of template 12 under their own row numbers, 0 to 6.
// Nitrite at 7 has no association, so a row added at the end leaves the others valid.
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
// Depth at 0 is the one key variable of template 13; the velocities have no association.
const VarRow woceAdcp[] = {
    {"Depth", "m", "", 0, V::FLOAT, -1},
    {"Eastward Abs. Current Velocity (hourly mean)", "m/s", "", 2, V::FLOAT, -1},
    {"Northward Abs. Current Velocity (hourly mean)", "m/s", "", 2, V::FLOAT, -1},
};
// Pressure, temperature and salinity follow the time and current columns, hence the indices 5, 6
// and 7 for template 14.
const VarRow woceCurrentMeter[] = {
    {"Time", "days since 1900-1-1 0:0:0", "", 2, V::DOUBLE, -1},
    {"Speed", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"Direction (toward)", "degrees,clockwise from N", "", 1, V::FLOAT, -1},
    {"U", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"V", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"Pressure", "db", "", 0, V::FLOAT, -1},
    {"Temperature", "degrees_Celsius", "", 2, V::FLOAT, -1},
    {"Salinity", "psu", "", 3, V::FLOAT, -1},
};
// Neither row is tied to a key variable, so template 15 gets an empty association map.
const VarRow woceSeaLevel[] = {
    {"Time", "days since 1900-1-1 0:0:0", "", 2, V::DOUBLE, -1},
    {"Sea Level", "m", "", 2, V::FLOAT, -1},
};
// Temperature comes before pressure here, so template 16 has temperature at 5 and pressure at 6,
// while in woceCurrentMeter index 5 is pressure. Do not copy indices from one template to the
// other.
const VarRow woceSubsurfaceFloat[] = {
    {"Time", "days since 1900-1-1 0:0:0", "", 2, V::DOUBLE, -1},
    {"Longitude", "degrees_E", "", 3, V::FLOAT, -1},
    {"Latitude", "degrees_N", "", 3, V::FLOAT, -1},
    {"U", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"V", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"Temperature", "degrees_C", "", 2, V::FLOAT, -1},
    {"Pressure", "dbar", "", 0, V::FLOAT, -1},
};
// The first six rows equal those of woceSubsurfaceFloat, which puts temperature at 5 again; there
// is no pressure row, so template 17 has just that one association.
const VarRow woceSurfaceVelocity[] = {
    {"Time", "days since 1900-1-1 0:0:0", "", 2, V::DOUBLE, -1},
    {"Longitude", "degrees_E", "", 3, V::FLOAT, -1},
    {"Latitude", "degrees_N", "", 3, V::FLOAT, -1},
    {"U", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"V", "cm s~^-~^1", "", 2, V::FLOAT, -1},
    {"Temperature", "degrees_C", "", 2, V::FLOAT, -1},
    {"Longitude Error", "degrees", "", 3, V::FLOAT, -1},
    {"Latitude Error", "degrees", "", 3, V::FLOAT, -1},
    {"Drogue Indicator", "", "", 0, V::FLOAT, -1},
};
// A label does not identify a row: OXYGEN appears three times and is told apart by its units. Rows
// marked Q::WOCECTD keep that scheme, while those with -1 take WOCEBOTTLE, which dataVariablesFor
// passes for template 18. The identifier, date and time rows at the end use integer or indexed
// text types instead of FLOAT.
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
// The -1 resolves to Q::WOCECTD here, because dataVariablesFor passes that scheme for template 19.
// It is the same scheme that the CTD rows of whpBottle have to name outright, since their template
// default differs.
const VarRow whpCtd[] = {
    {"CTDPRS", "DBAR", "", 0, V::FLOAT, -1},
    {"CTDTMP", "ITS-90", "", 2, V::FLOAT, -1},
    {"CTDSAL", "PSS-78", "", 3, V::FLOAT, -1},
    {"CTDOXY", "UMOL/KG", "", 0, V::FLOAT, -1},
};
// keyVarAssocs refers to rows 0 to 6, 11, 14, 22 and 23 of this table. For example, CFC11 is row
// 22, so a row inserted above it would make the CFC11 key point at Neon. New rows belong after
// CFC12 unless the indices are changed too.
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

// argoTrajectoryProfileMeta picks rows from this table by number, so inserting or moving a row
// changes what template 4 gets, besides templates 2, 3 and 5, which take the whole table.
const MetaRow argoProfileMeta[] = {
    {"WMO Instrument Type", "WMO_INST_TYPE | Coded instrument type | Argo reference table 8", V::METABASIC,
     V::INDEXED_TEXT, 21, 0},
    {"Platform Type", "PLATFORM_TYPE | Argo reference table 23", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Platform Number", "PLATFORM_NUMBER | Platform unique identifier", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Serial Number", "FLOAT_SERIAL_NO | Serial number of the float", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Firmware Version", "FIRMWARE_VERSION | Instrument firmware version", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Vertical Sampling Scheme", "VERTICAL_SAMPLING_SCHEME", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Data State Indicator",
     "DATA_STATE_INDICATOR | Degree of processing the data have passed through | Argo reference table 6", V::METABASIC,
     V::INDEXED_TEXT, 21, 0},
    {"Project Name", "PROJECT_NAME | Program under which the float was deployed", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Principal Investigator", "PI_NAME | Name of the principal investigator", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Data Centre", "DATA_CENTRE | Data centre in charge of float data processing | Argo reference table 4",
     V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Unique Identifier in Data Centre",
     "DC_REFERENCE | Station unique identifier in data centre | Data centre convention", V::METABASIC, V::INDEXED_TEXT,
     21, 0},
    {"Data Type", "DATA_TYPE | Data type | Argo reference table 1", V::METABASIC, V::INDEXED_TEXT, 21, 0},
};
// The cycle times are TEXT of length 20 here, unlike the JULD data variables of the same template,
// which are DOUBLE. Template 4 puts these rows ahead of the ones it borrows from argoProfileMeta.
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
     V::METABASIC, V::FLOAT, 21, 1},
};
// Template 6 has no case in metaQFSetID, so these variables end up with Q::QEL although the data
// variables of the template use Q::GTSPP.
const MetaRow gocdMeta[] = {
    {"Contributor", "contributor", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Principal Invesigator", "principal_invesigator", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Project Name", "project_name", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Instrument Type", "instrument_type", V::METABASIC, V::INDEXED_TEXT, 21, 0},
};
// Data Mode holds a short code and is plain TEXT of length 2; its neighbours are INDEXED_TEXT of
// length 21.
const MetaRow gosudMeta[] = {
    {"Project Name", "PROJECT_NAME | Name of the project which operates the TSG line", V::METABASIC, V::INDEXED_TEXT,
     21, 0},
    {"Platform Name", "PLATFORM_NAME | Ship name", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Data Mode", "DATA_MODE | Real-time R or delayed-mode D data", V::METABASIC, V::TEXT, 2, 0},
    {"Processing State", "PROCESSING_STATES", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"Metadata Link", "METAVAR_LINK | Link to detailed metadata for this cruise", V::METABASIC, V::INDEXED_TEXT, 21, 0},
};
// Kept as an array despite its single row, because appendRows deduces the row count from an array
// type.
const MetaRow gtsppMeta[] = {
    {"Data Type", "data_type | Data Type", V::METABASIC, V::INDEXED_TEXT, 21, 0},
};
// Several rows carry a specific variable type, such as METAPLATFORM or METAPROJECT, instead of
// METABASIC, so they can be found by role. The label and comment are still written here and do not
// come from the optional catalogue that templates 10 and 11 draw on.
const MetaRow wodMeta[] = {
    {"NODC Accession Number", "Access_no | NODC_accession_number", V::METABASIC, V::UNSIGNED_INTEGER, 21, 0},
    {"WOD Cruise Identifier", "WOD_cruise_identifier", V::METAEXTRACRUISEINFO, V::INDEXED_TEXT, 21, 0},
    {"WOD Unique Cast", "wod_unique_cast", V::METACASTINFO, V::UNSIGNED_INTEGER, 21, 0},
    {"Platform", "Platform | Name of platform from which measurements were taken", V::METAPLATFORM, V::INDEXED_TEXT, 21,
     0},
    {"Project", "Project | Name or acronym of project under which data were measured", V::METAPROJECT, V::INDEXED_TEXT,
     21, 0},
    {"Originator's Cruise", "originators_cruise_identifier", V::METAORIGCRUISE, V::INDEXED_TEXT, 21, 0},
    {"Originator's Station", "originators_station_identifier", V::METAORIGSTATION, V::INDEXED_TEXT, 21, 0},
    {"Originator's Station Number", "Orig_Stat_Num | Number assigned to a given station by data originator",
     V::METABASIC, V::UNSIGNED_INTEGER, 21, 0},
    {"Investigator", "Primary_Investigator", V::METAINVESTIGATOR, V::INDEXED_TEXT, 21, 0},
    {"Institution", "Institute | Name of institute which collected data", V::METAINSTITUTION, V::INDEXED_TEXT, 21, 0},
    {"Source", "dbase_orig | Database from which data were extracted", V::METASOURCEINFO, V::INDEXED_TEXT, 21, 0},
    {"Instruments", " | Devices used for measurement", V::METAINSTRUMENTS, V::INDEXED_TEXT, 21, 0},
    {"Methods", " | ", V::METAMETHODINFO, V::INDEXED_TEXT, 21, 0},
    {"pH Scale", "pH_Scale | Scale upon which values were measured", V::METAPHSCALE, V::INDEXED_TEXT, 21, 0},
    {"Depth Correction Info", "needs_z_fix | Depth correction information", V::METADEPTHCORRECTIONINFO, V::INDEXED_TEXT,
     21, 0},
};

// The trajectory files carry the profile meta variables without these three.
const int argoTrajectoryProfileMeta[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};

// Lists roles instead of full rows: appendCatalogueMeta looks up the matching variables in
// RMetaVarInfoSet and adds them in this order. Templates 10 and 11 share the list.
const V::VarType medatlasCatalogueMeta[]
    = {V::METALOCALCDIID, V::METAEDMOCODE, V::METAREFERENCE, V::METAINVESTIGATOR, V::METAINSTITUTION,
       V::METAORIGCRUISE, V::METAPROJECT,  V::METAPLATFORM,  V::METACOMMENTSLINK, V::METASDNINSTRUMENTINFO};
// Template 11 adds these two before the shared list above.
const V::VarType medatlasTimeSeriesCatalogueMeta[] = {V::METASENSORDEPTH, V::METADURATION};
// For templates 18 and 19 these links precede the rows of whpMeta.
const V::VarType whpCatalogueMeta[] = {V::METACOMMENTSLINK, V::METACRUISEREPORTLINK};
// The section and the cast number of a WHP station, which its labels do not always hold apart.
const MetaRow whpMeta[] = {
    {"SECT_ID", "SECT_ID | WHP section identifier", V::METABASIC, V::INDEXED_TEXT, 21, 0},
    {"CASTNO", "CASTNO | Cast number", V::METACASTINFO, V::INDEXED_TEXT, 21, 0},
};

// Several names may lead to one id, as the three MEDATLAS names for 10 do. An id without an entry,
// such as 3 or 18, cannot be reached through templateIDFromName.
const struct
{
    const char* name;
    CollectionTemplate id;
} templateNames[] = {
    {"ARGOPROFILES", 2},        {"ARGOTRAJECTORIES", 4},      {"GTSPP", 9},
    {"MEDATLASPROFILES", 10},   {"MEDATLASBOTTLE", 10},       {"MEDATLASCTD", 10},
    {"MEDATLASTIMESERIES", 11}, {"MEDATLASSEDIMENTTRAP", 11}, {"WORLDOCEANDATABASE", 20},
};

// Data type, sample and station schemes of ids 4 to 20.
const int firstTabledTemplate = 4;
// The position is the key: entry i belongs to id firstTabledTemplate + i. Id 10, for example, is
// entry 10 - 4 = 6, which gives Profiles with GTSPP station flags. The 17 entries must stay
// without gaps, since leaving one out would shift the later ids to the wrong settings.
const struct
{
    C::DataType dataType;
    // WOCESAMPLE for ids 18 and 19, QEL for the others.
    Q::QFSetID sampleQFSetID;
    // GTSPP for ids 10 and 11 and WODSTATION for id 20, otherwise QEL.
    Q::QFSetID stationQFSetID;
} templateKinds[] = {
    {C::TimeSeries, Q::QEL, Q::QEL},      {C::Profiles, Q::QEL, Q::QEL},        {C::TimeSeries, Q::QEL, Q::QEL},
    {C::Profiles, Q::QEL, Q::QEL},        {C::Profiles, Q::QEL, Q::QEL},        {C::Profiles, Q::QEL, Q::QEL},
    {C::Profiles, Q::QEL, Q::GTSPP},      {C::TimeSeries, Q::QEL, Q::GTSPP},    {C::Profiles, Q::QEL, Q::QEL},
    {C::Profiles, Q::QEL, Q::QEL},        {C::TimeSeries, Q::QEL, Q::QEL},      {C::TimeSeries, Q::QEL, Q::QEL},
    {C::TimeSeries, Q::QEL, Q::QEL},      {C::TimeSeries, Q::QEL, Q::QEL},      {C::Profiles, Q::WOCESAMPLE, Q::QEL},
    {C::Profiles, Q::WOCESAMPLE, Q::QEL}, {C::Profiles, Q::QEL, Q::WODSTATION},
};

// One row per pair of template and key variable; a template may have several rows or none. The
// rows for 7 and 8 are the same because both templates use the gosud table.
const struct
{
    CollectionTemplate id;
    KeyVarID keyVar;
    // Zero-based position in the whole list that dataVariablesFor returns for the id, not in a
    // single table: template 4 has 7 because seven head rows come before pressure. Nothing checks
    // the index against the length of the list.
    int dataVarIndex;
} keyVarAssocs[] = {
    {2, KVPressure, 0},
    {3, KVPressure, 0},
    {4, KVPressure, 7},
    {6, KVDepth, 1},
    {7, KVPressure, 0},
    {7, KVTemperature, 2},
    {7, KVSalinity, 5},
    {8, KVPressure, 0},
    {8, KVTemperature, 2},
    {8, KVSalinity, 5},
    {9, KVDepth, 0},
    {9, KVTemperature, 1},
    {9, KVSalinity, 2},
    {12, KVDepth, 0},
    {12, KVTemperature, 1},
    {12, KVSalinity, 2},
    {12, KVOxygenPerLitre, 3},
    {12, KVPhosphatePerLitre, 4},
    {12, KVSilicatePerLitre, 5},
    {12, KVNitratePerLitre, 6},
    {13, KVDepth, 0},
    {14, KVPressure, 5},
    {14, KVTemperature, 6},
    {14, KVSalinity, 7},
    {16, KVTemperature, 5},
    {16, KVPressure, 6},
    {17, KVTemperature, 5},
    {20, KVDepth, 0},
    {20, KVTemperature, 1},
    {20, KVSalinity, 2},
    {20, KVOxygenPerLitre, 3},
    {20, KVPhosphatePerLitre, 4},
    {20, KVSilicatePerLitre, 5},
    {20, KVNitratePerLitre, 6},
    {20, KVCFC11PerLitre, 22},
    {20, KVCFC12PerLitre, 23},
    {20, KVTCO2PerLitre, 14},
    {20, KVAlkalinityPerLitre, 11},
};

// Allocates one basic data variable from a row, and the list it is appended to takes the raw
// pointer. A flag scheme in the row goes before the one of the template.
QELVariable* dataVariable(const VarRow& row, Q::QFSetID templateQFSetID)
{
    // In whpBottle, CTDPRS stays with WOCECTD although the template passes WOCEBOTTLE; SALNTY has
    // -1 and gets WOCEBOTTLE.
    const Q::QFSetID qf = row.qfSetID < 0 ? templateQFSetID : static_cast<Q::QFSetID>(row.qfSetID);
    const QString label = QString::fromUtf8(row.label);
    const QString units = QString::fromUtf8(row.units);
    // Without a comment the shorter constructor is used, so the variable is not given an empty
    // comment text explicitly.
    if (*row.comment == '\0')
        return new QELVariable(label, units, row.decimals, qf, V::BASIC, row.valueType);
    return new QELVariable(label, units, QString::fromUtf8(row.comment), row.decimals, qf, V::BASIC, row.valueType);
}

// Takes the table by reference to an array, so the compiler supplies the row count and it cannot
// drift from the table. Row i ends up at the old list size plus i, which is what the indices in
// keyVarAssocs count on.
template<std::size_t N> void appendRows(QELVarPtrList& list, const VarRow (&rows)[N], Q::QFSetID templateQFSetID)
{
    for (const VarRow& row : rows)
        list.append(dataVariable(row, templateQFSetID));
}

// Strips the " (original)" suffix so that another one can be put in its place: "Pressure
// (original)" has 19 characters, the suffix 11, and the first 8 give "Pressure". A label without
// the suffix, such as "Beam Attenuation Coefficient", comes back unchanged.
QString argoBaseLabel(const QString& label)
{
    // Function-local static, built on the first call and reused for later labels. The leading
    // space belongs to the suffix; without it the base label would end in a blank.
    static const QString original = QStringLiteral(" (original)");
    return label.endsWith(original) ? label.left(label.size() - original.size()) : label;
}

// The netCDF parameter name leads the comment, before any " | ".
QString argoCode(const QString& comment)
{
    // For "PRES | Sea water pressure..." the bar is found at 4, which yields "PRES". A comment
    // without a bar, such as "DOXY", is itself the code.
    const int bar = comment.indexOf(QLatin1String(" | "));
    return bar < 0 ? comment : comment.left(bar);
}

// Appends 59 variables in two passes. The 20 parameters come first as pairs, with the original of
// row i at 2i and its adjusted twin at 2i + 1; then 19 displacements follow, that of row i at 39 +
// i. Temperature, row 1, thus gets 2, 3 and 40, counted from where this block starts in the list.
void appendArgoCore(QELVarPtrList& list)
{
    for (const VarRow& row : argoParameters) {
        QELVariable* v = dataVariable(row, Q::ARGO);
        const QString comment = v->commentLabel();
        // The length of the code also marks where the rest of the comment begins, so the twin can
        // be given a new name and keep the description.
        const QString code = argoCode(comment);
        list.append(v);
        // Puts the suffix between the code and the rest, so "TEMP | Sea temperature..." becomes
        // "TEMP_ADJUSTED | Sea temperature...". For "DOXY" the rest is empty and the result is
        // "DOXY_ADJUSTED". Decimals and value type are those of the original.
        list.append(new QELVariable(argoBaseLabel(v->nameLabel()) + QLatin1String(" (adjusted)"), v->unitLabel(),
                                    code + QLatin1String("_ADJUSTED") + comment.mid(code.size()), row.decimals, Q::ARGO,
                                    V::BASIC, row.valueType));
    }
    // Starts at 1 to leave out row 0, which therefore has to remain pressure. A separate loop
    // keeps the displacements behind the pairs; merging it into the first would change the index
    // of the variables from the second displacement on.
    for (std::size_t i = 1; i < std::size(argoParameters); ++i) {
        const VarRow& row = argoParameters[i];
        const QString code = argoCode(QString::fromUtf8(row.comment));
        // Row 1 gives the label "Pressure displacement Temperature" and a comment that starts with
        // "TEMP_dPRES | TEMP pressure displacement". The unit is decibar whatever the parameter's
        // own unit is, as the value is a pressure.
        list.append(
            new QELVariable(QLatin1String("Pressure displacement ") + argoBaseLabel(QString::fromUtf8(row.label)),
                            QStringLiteral("decibar"),
                            code + QLatin1String("_dPRES | ") + code
                                + QLatin1String(" pressure displacement from original sampled value"),
                            2, Q::ARGO, V::BASIC, V::FLOAT));
    }
}

// Allocates a meta variable with empty units. Q::QEL is provisional here: metaVariablesFor
// replaces it with the scheme of the template once the list is complete.
QELVariable* metaVariable(const MetaRow& row)
{
    return new QELVariable(QString::fromUtf8(row.label), QString(), QString::fromUtf8(row.comment), row.decimals,
                           Q::QEL, row.varType, row.valueType, row.textLength);
}

// Overload for meta rows, picked by the row type. It takes no flag scheme, because that is set
// later for the whole list.
template<std::size_t N> void appendRows(QELVarPtrList& list, const MetaRow (&rows)[N])
{
    for (const MetaRow& row : rows)
        list.append(metaVariable(row));
}

// Adds the catalogue's variable for each given type, in the order of the array. The pointers stay
// in the list after the local catalogue is gone, and metaVariablesFor still writes through them,
// so firstMetaVariableOf has to hand out objects that outlive the catalogue.
template<std::size_t N> void appendCatalogueMeta(QELVarPtrList& list, const V::VarType (&varTypes)[N])
{
    const RMetaVarInfoSet catalogue(RMetaVarInfoSet::Optional);
    // A type for which the lookup yields null is skipped silently, so the list can grow by fewer
    // entries than the array has.
    for (V::VarType varType : varTypes)
        if (QELVariable* v = catalogue.firstMetaVariableOf(varType))
            list.append(v);
}

// Takes the variable of the given type out of the list, deletes it and keeps the standard count in
// step. It has to run before template variables are added: the count covers the standard ones at
// the front, and removing a later entry would make it too small.
void removeMetaVar(QELVarPtrList& list, V::VarType varType, int* standardCount)
{
    // A type that is not in the list leaves both list and count as they are.
    const int i = list.indexOf(varType);
    if (i < 0)
        return;
    // takeAt removes the pointer from the list before the object is deleted, so no dangling entry
    // stays behind.
    delete list.takeAt(i);
    // Null means that the caller does not want the count, as in collectionInfoFor.
    if (standardCount)
        --*standardCount;
}

// Gives the scheme for the flags of the meta variables, which may differ from that of the data
// variables: template 18 has WOCESAMPLE here and WOCEBOTTLE or WOCECTD for its data, and template
// 10 has GTSPP here but QEL for its default data variables.
Q::QFSetID metaQFSetID(CollectionTemplate id)
{
    switch (id) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
        return Q::ARGO;
    case 9:
    case 10:
    case 11:
        return Q::GTSPP;
    case 18:
    case 19:
        return Q::WOCESAMPLE;
    case 20:
        return Q::WOD;
    // Reached by ids 6 and 12 to 17, among others.
    default:
        return Q::QEL;
    }
}
} // namespace

// Ids 0 and -1 give an empty description of general field and type. Other ids, known or not, are
// treated as ocean collections: an unknown one falls back to the standard meta variables, the
// default data variables, profiles and QEL flags.
QELCollectionInfo RCollectionTemplates::collectionInfoFor(CollectionTemplate id)
{
    // Has to come before the general path, since metaVariablesFor would return the standard meta
    // variables even for 0, and dataVariablesFor would return the default data variables for -1.
    if (id == 0 || id == -1)
        return QELCollectionInfo(QELVarPtrList(), QELVarPtrList(), 0, QELCollectionInfo::KeyVarMap(), C::GeneralField,
                                 C::GeneralType, Q::QEL, Q::QEL);
    // These defaults hold for ids outside templateKinds, among them 2 and 3, the Argo profile
    // templates.
    C::DataType dataType = C::Profiles;
    Q::QFSetID sampleQFSetID = Q::QEL;
    Q::QFSetID stationQFSetID = Q::QEL;
    const int row = id - firstTabledTemplate;
    // Id 2 gives row -2, which the first test rejects. The size is cast to int because comparing a
    // negative int with an unsigned size would convert it to a huge value. The highest row
    // accepted is 16, for id 20.
    if (row >= 0 && row < static_cast<int>(std::size(templateKinds))) {
        dataType = templateKinds[row].dataType;
        sampleQFSetID = templateKinds[row].sampleQFSetID;
        stationQFSetID = templateKinds[row].stationQFSetID;
    }
    // The lists and the map must be made from the same id, as the map indexes into the data
    // variables. No standard count is needed here, hence the nullptr.
    return QELCollectionInfo(metaVariablesFor(id, nullptr), dataVariablesFor(id), 0, keyVarAssociationsFor(id),
                             C::Ocean, dataType, sampleQFSetID, stationQFSetID);
}

// Takes the description from a stored collection. If it cannot be opened or loaded, the result is
// the empty description of template 0, so a caller sees no separate error.
QELCollectionInfo RCollectionTemplates::collectionInfoFrom(const QString& collectionPath)
{
    RCollection coll(collectionPath, QString(), nullptr);
    // The null test comes first, and the short-circuit then keeps loadCollectionFile from being
    // called when there is no collection.
    if (!coll.collection() || coll.loadCollectionFile() != QEL::NoErr)
        return collectionInfoFor(0);
    // Fetched into a local before close, since the collection object should not be used once it
    // has been closed.
    QELCollectionInfo info = coll.collection()->collectionInfo();
    coll.close();
    return info;
}

// Builds the list in three steps: the standard variables, minus those the template does without,
// plus its own at the end. If standardCount is given, it receives the number of standard variables
// left, so entries from that index on belong to the template. An id without special cases gets the
// standard set alone.
QELVarPtrList RCollectionTemplates::metaVariablesFor(CollectionTemplate id, int* standardCount)
{
    QELVarPtrList list = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    list.append(RMetaVarInfoSet::bottomDepthVar());
    list.append(RMetaVarInfoSet::primaryVarMinMaxVars());
    // Set before the removals below, because removeMetaVar lowers this value; the later additions
    // are meant to stay out of it.
    if (standardCount)
        *standardCount = list.size();

    // Removals come before additions so that they affect the standard part at the front of the
    // list.
    switch (id) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
        removeMetaVar(list, V::METABOTDEPTH, standardCount);
        break;
    case 7:
    // Templates 7 and 8 lose the minimum and maximum of the primary variable in addition to the
    // bottom depth, which makes three entries fewer if all of them are present.
    case 8:
        removeMetaVar(list, V::METABOTDEPTH, standardCount);
        removeMetaVar(list, V::METAPRIMVARMIN, standardCount);
        removeMetaVar(list, V::METAPRIMVARMAX, standardCount);
        break;
    default:
        break;
    }

    // The order of the calls in a case is the order of the variables in the collection.
    switch (id) {
    case 2:
    case 3:
    case 5:
        // Template 5 shares the Argo profile meta variables, although its data variables come from
        // cora.
        appendRows(list, argoProfileMeta);
        break;
    case 4:
        appendRows(list, argoTrajectoryMeta);
        // The numbers are rows of argoProfileMeta. Missing are 5, 10 and 11: the vertical sampling
        // scheme, the unique identifier in the data centre and the data type.
        for (int i : argoTrajectoryProfileMeta)
            list.append(metaVariable(argoProfileMeta[i]));
        break;
    case 6:
        appendRows(list, gocdMeta);
        break;
    case 7:
    case 8:
        appendRows(list, gosudMeta);
        break;
    case 9:
        appendRows(list, gtsppMeta);
        break;
    case 10:
        appendCatalogueMeta(list, medatlasCatalogueMeta);
        break;
    case 11:
        // Two calls with two arrays, so the time series variables stand in front of the ones
        // shared with template 10.
        appendCatalogueMeta(list, medatlasTimeSeriesCatalogueMeta);
        appendCatalogueMeta(list, medatlasCatalogueMeta);
        break;
    case 18:
    case 19:
        appendCatalogueMeta(list, whpCatalogueMeta);
        appendRows(list, whpMeta);
        break;
    case 20:
        appendRows(list, wodMeta);
        break;
    default:
        break;
    }

    // Done last so that it reaches standard, catalogue and table variables alike; a variable
    // appended after this loop would keep the scheme it was created with.
    const Q::QFSetID qf = metaQFSetID(id);
    for (QELVariable* v : list)
        v->setQFSet(qf);
    return list;
}

// Returns newly allocated variables in an order that keyVarAssocs relies on. The scheme given to
// appendRows applies to rows with -1, and appendArgoCore uses Q::ARGO on its own.
QELVarPtrList RCollectionTemplates::dataVariablesFor(CollectionTemplate id)
{
    QELVarPtrList list;
    switch (id) {
    // Id 0 returns an empty list on purpose; without this case it would fall to the default and
    // get depth, temperature and salinity.
    case 0:
        break;
    case 2:
        appendArgoCore(list);
        break;
    case 3:
        // The core has to come first to keep pressure at index 0.
        appendArgoCore(list);
        appendRows(list, argoIntermediate, Q::ARGO);
        break;
    case 4:
        // Here the head goes before the core, which is why the key variable index of template 4 is
        // 7 and not 0.
        appendRows(list, argoTrajectoryHead, Q::ARGO);
        appendArgoCore(list);
        break;
    case 5:
        appendRows(list, cora, Q::ARGO);
        break;
    case 6:
        appendRows(list, gocd, Q::GTSPP);
        break;
    case 7:
    // One table and one scheme serve both ids.
    case 8:
        appendRows(list, gosud, Q::ARGO);
        break;
    case 9:
        appendRows(list, gtspp, Q::GTSPP);
        break;
    case 12:
        appendRows(list, nodc, Q::QEL);
        break;
    case 13:
        appendRows(list, woceAdcp, Q::QEL);
        break;
    case 14:
        appendRows(list, woceCurrentMeter, Q::QEL);
        break;
    case 15:
        appendRows(list, woceSeaLevel, Q::QEL);
        break;
    case 16:
        appendRows(list, woceSubsurfaceFloat, Q::QEL);
        break;
    case 17:
        appendRows(list, woceSurfaceVelocity, Q::QEL);
        break;
    case 18:
        appendRows(list, whpBottle, Q::WOCEBOTTLE);
        break;
    case 19:
        appendRows(list, whpCtd, Q::WOCECTD);
        break;
    case 20:
        appendRows(list, wod, Q::WOD);
        break;
    // Also reached by 10 and 11, which have meta variables of their own but use these generic data
    // variables.
    default:
        appendRows(list, dfltDataVars, Q::QEL);
        break;
    }
    return list;
}

// Collects the associations of one template by scanning the whole table, which needs no sorting by
// id. The result maps a key variable to an index in the list from dataVariablesFor for the same
// id; for template 14 these are pressure 5, temperature 6 and salinity 7.
QMap<KeyVarID, int> RCollectionTemplates::keyVarAssociationsFor(CollectionTemplate id)
{
    QMap<KeyVarID, int> map;
    // QMap::insert replaces an existing value, so if a key variable were listed twice for one id,
    // the later row would win.
    for (const auto& a : keyVarAssocs)
        if (a.id == id)
            map.insert(a.keyVar, a.dataVarIndex);
    return map;
}

// Looks a name up with an exact, case-sensitive comparison: "GTSPP" gives 9, while "gtspp" gives
// -1. Passing that -1 on to collectionInfoFor yields the empty general description.
CollectionTemplate RCollectionTemplates::templateIDFromName(const QString& name)
{
    // Covers a null QString as well, since isEmpty is true for both.
    if (name.isEmpty())
        return -1;
    for (const auto& t : templateNames)
        if (name == QLatin1String(t.name))
            return t.id;
    return -1;
}
