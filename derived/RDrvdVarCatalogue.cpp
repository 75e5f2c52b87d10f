/*
 * Holds the fixed knowledge about derived variable kinds: a table of their names, units, decimals
 * and standard inputs, and the rules that tie their inputs to roles in a collection. The table is
 * copied once into drvdVarInfos, and drvdVarInfo() looks rows up there by kind. inputRoles() turns
 * a kind and its integer parameters into an ordered list of roles, which validateInputVars()
 * compares with a variable's input ids. getQueryStrings() supplies the prompts and preset values
 * for a kind. List positions carry the meaning throughout, so the order of roles, gas indices and
 * pair codes must agree with the code that builds the inputs.
 */
#include "derived/RDrvdVariable.h"

#include "derived/DerivedKinds.h"

#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"

namespace {

using D = DRVDVART::VarType;
// Marks a missing role, id or parameter. It has the same value as the QEL::missINT32 written in
// the table, so a copied table field can be compared with it directly.
constexpr int none = QEL::missINT32;

// A catalogue row as written below: name, units, legacy input count, decimals, needs pressure,
// temperature and salinity, kind, role of the principal input.
struct CatalogueRow
{
    // Name and units are UTF-8 bytes; catalogue() decodes them with fromUtf8().
    const char* name;
    const char* units;
    int minInputCount;
    int decimalCount;
    // The three needs fields are 0 or 1 and are tested for truth when inputs are collected. They
    // stand for the leading inputs in the order pressure, temperature, salinity; AOU has 1, 1, 1,
    // so its principal input comes fourth.
    int needsPressure;
    int needsTemperature;
    int needsSalinity;
    D type;
    // Kept as a plain int so that QEL::missINT32 can say that there is no principal input. Real
    // roles can be negative too, such as -98 for the derivatives, so a test for a missing role
    // must compare with that value and not just look at the sign.
    int keyVarID;
};

// Menu order; names and units in label markup.
const CatalogueRow catalogueRows[] = {
    {"Aggregated Variable", "", 0, 2, 0, 0, 0, D::AGGREGATEDVAR, QEL::missINT32},
    {"Alkalinity (any C input pair)", "~$m~#mol/kg", 5, 1, 1, 1, 1, D::TALK_ANYP, QEL::missINT32},
    {"AOU", "~$m~#mol/kg", 4, 1, 1, 1, 1, D::AOU, 5},
    {"Brunt-Vaisala Frequency", "cycl/h", 3, 2, 1, 1, 1, D::BVFREQU, QEL::missINT32},
    {"CFC-11 Saturation", "%", 4, 1, 1, 1, 1, D::CFC11SATUR, 11},
    {"CFC-12 Saturation", "%", 4, 1, 1, 1, 1, D::CFC12SATUR, 12},
    {"CFC-10 Saturation", "%", 4, 1, 1, 1, 1, D::CFC10SATUR, 13},
    {"CFC-113 Saturation", "%", 4, 1, 1, 1, 1, D::CFC113SATUR, 14},
    {"CH4 Saturation", "%", 4, 1, 1, 1, 1, D::CH4SATUR, 15},
    {"CO~_2~^* (any C input pair)", "~$m~#mol/kg", 5, 1, 1, 1, 1, D::CO2_ANYP, QEL::missINT32},
    {"CO~_3~^-~^- (any C input pair)", "~$m~#mol/kg", 5, 1, 1, 1, 1, D::CO3_ANYP, QEL::missINT32},
    {"Converted Variable", "", 1, 2, 0, 0, 0, D::CONVERTEDVAR, QEL::missINT32},
    {"Cruise ID", "", 0, 0, 0, 0, 0, D::CRUISENO, QEL::missINT32},
    {"Data Error Value", "", 1, 2, 0, 0, 0, D::DATAERRORVAR, -95},
    {"Day of Month (station date)", "days", 0, 1, 0, 0, 0, D::DAYOFMONTH, QEL::missINT32},
    {"Day of Month (time variable)", "days", 1, 1, 0, 0, 0, D::DAYOFMONTHVAR, -94},
    {"Day of Week (station date)", "days", 0, 1, 0, 0, 0, D::DAYOFWEEK, QEL::missINT32},
    {"Day of Week (time variable)", "days", 1, 1, 0, 0, 0, D::DAYOFWEEKVAR, -94},
    {"Day of Year (station date)", "days", 0, 1, 0, 0, 0, D::DAYOFYEAR, QEL::missINT32},
    {"Day of Year (time variable)", "days", 1, 1, 0, 0, 0, D::DAYOFYEARVAR, -94},
    {"Day Time (station date)", "hours", 0, 1, 0, 0, 0, D::DAYTIME, QEL::missINT32},
    {"Day Time (time variable)", "hours", 1, 1, 0, 0, 0, D::DAYTIMEVAR, -94},
    {"Depth from Pressure (EOS80)", "m", 1, 0, 0, 0, 0, D::DEPTH, 0},
    {"Derivative", "", 2, 4, 0, 0, 0, D::DERIVATIVE, -98},
    {"Derivative (2nd)", "", 2, 4, 0, 0, 0, D::DERIVATIVE2, -98},
    {"DIC (any C input pair)", "~$m~#mol/kg", 5, 1, 1, 1, 1, D::TCO2_ANYP, QEL::missINT32},
    {"Difference from Reference", "", 1, 3, 0, 0, 0, D::DIFFREF, QEL::missINT32},
    {"Dynamic Height", "dyn m", 3, 3, 1, 1, 1, D::DYNHEIGHT, QEL::missINT32},
    {"Expression", "", 0, 3, 0, 0, 0, D::EXPRESSION, QEL::missINT32},
    {"fCO~_2 (any C input pair)", "~$m~#Atm", 5, 1, 1, 1, 1, D::FCO2_ANYP, QEL::missINT32},
    {"fCO~_2 (pCO~_2)", "~$m~#Atm", 5, 1, 1, 1, 1, D::FCO2_PCO2, 30},
    {"Freezing Temperature (EOS80)", "degC", 2, 2, 1, 0, 1, D::TFREEZING, QEL::missINT32},
    {"HCO~_3~^- (any C input pair)", "~$m~#mol/kg", 5, 1, 1, 1, 1, D::HCO3_ANYP, QEL::missINT32},
    {"In situ Density Anomaly (EOS80)", "kg/m~^3", 3, 3, 1, 1, 1, D::INSITUDENSITY, QEL::missINT32},
    {"In situ Temperature (EOS80)", "degC", 3, 2, 1, 1, 1, D::INSITUTEMP, QEL::missINT32},
    {"Integral", "", 2, 1, 0, 0, 0, D::INTEGRAL, -97},
    {"Interpolated Variable", "", 2, 2, 0, 0, 0, D::INTERPOLATEDVAR, -96},
    {"Latitude", "degrees_North", 0, 2, 0, 0, 0, D::LATITUDE, QEL::missINT32},
    {"Longitude", "degrees_East", 0, 2, 0, 0, 0, D::LONGITUDE, QEL::missINT32},
    {"Macro File", "", 0, 3, 0, 0, 0, D::MACRO, QEL::missINT32},
    {"Meta Variable Value", "", 0, 3, 0, 0, 0, D::METAVARVALUE, QEL::missINT32},
    {"Month of Year (station date)", "months", 0, 1, 0, 0, 0, D::MONTHOFYEAR, QEL::missINT32},
    {"Month of Year (time variable)", "months", 1, 1, 0, 0, 0, D::MONTHOFYEARVAR, -94},
    {"Neutral Density ~$g~#~^n", "kg/m~^3", 3, 3, 1, 1, 1, D::GAMMA_N, QEL::missINT32},
    {"Omega~_A (any C input pair)", "", 5, 2, 1, 1, 1, D::OMEGAA_ANYP, QEL::missINT32},
    {"Omega~_C (any C input pair)", "", 5, 2, 1, 1, 1, D::OMEGAC_ANYP, QEL::missINT32},
    {"Oxygen Saturation", "%", 4, 1, 1, 1, 1, D::OXYSATUR, 5},
    {"Patches", "", 0, 0, 0, 0, 0, D::PATCHES, QEL::missINT32},
    {"pCFC-11", "pptv", 4, 1, 1, 1, 1, D::CFC11PPRESS, 11},
    {"pCFC-12", "pptv", 4, 1, 1, 1, 1, D::CFC12PPRESS, 12},
    {"pCFC-10", "pptv", 4, 1, 1, 1, 1, D::CFC10PPRESS, 13},
    {"pCFC-113", "pptv", 4, 1, 1, 1, 1, D::CFC113PPRESS, 14},
    {"pCH4", "ppbv", 4, 1, 1, 1, 1, D::CH4PPRESS, 15},
    {"pCO~_2 (any C input pair)", "~$m~#Atm", 5, 1, 1, 1, 1, D::PCO2_ANYP, QEL::missINT32},
    {"pCO~_2 (fCO~_2)", "~$m~#Atm", 5, 1, 1, 1, 1, D::PCO2_FCO2, 29},
    {"pH (any C input pair)", "", 5, 3, 1, 1, 1, D::PH_ANYP, QEL::missINT32},
    {"Potential Density Anomaly (EOS80)", "kg/m~^3", 3, 3, 1, 1, 1, D::POTDENSITY, QEL::missINT32},
    {"Potential Temperature (EOS80)", "degC", 3, 2, 1, 1, 1, D::POTTEMP, QEL::missINT32},
    {"Potential Vorticity Q", "10~^-~^1~^2 m~^-~^1 s~^-~^1", 3, 2, 1, 1, 1, D::POTVORTICITY, QEL::missINT32},
    {"Pressure from Depth (EOS80)", "dbar", 1, 0, 0, 0, 0, D::PRESSURE, 1},
    {"pSF6", "pptv", 4, 1, 1, 1, 1, D::SF6PPRESS, 27},
    {"Quality Flag Value", "", 1, 0, 0, 0, 0, D::QUALITYFLAG, -95},
    {"Ratio", "", 2, 2, 0, 0, 0, D::RATIO, -100},
    {"Revelle Factor (any C input pair)", "", 5, 2, 1, 1, 1, D::REVELLEFAC_ANYP, QEL::missINT32},
    {"SF6 Saturation", "%", 4, 1, 1, 1, 1, D::SF6SATUR, 27},
    {"Sound Speed (EOS80)", "m/s", 3, 0, 1, 1, 1, D::SOUNDVEL, QEL::missINT32},
    {"Specific Heat Capacity Cp (EOS80)", "J/(kg degC)", 3, 1, 1, 1, 1, D::SPECIFICHEAT, QEL::missINT32},
    {"Specific Volume Anomaly (EOS80)", "10~^-~^6 m~^3/kg", 3, 4, 1, 1, 1, D::SPECIFICVOLANOM, QEL::missINT32},
    {"Spiciness ~$p~#", "", 3, 3, 1, 1, 1, D::SPICINESS, QEL::missINT32},
    {"String ID", "", 1, 0, 0, 0, 0, D::STRINGID, QEL::missINT32},
    {"Station Number", "", 0, 0, 0, 0, 0, D::STATIONNO, QEL::missINT32},
    {"Time (station date/time)", "years since 0000-01-01", 0, 4, 0, 0, 0, D::TIME, QEL::missINT32},
    {"Time (time variable)", "years since 0000-01-01", 1, 4, 0, 0, 0, D::TIMEVAR, -94},
    {"Year (station date)", "", 0, 0, 0, 0, 0, D::YEAR, QEL::missINT32},
    {"Year (time variable)", "", 1, 0, 0, 0, 0, D::YEARVAR, -94},
    {"Absolute Salinity S~_A", "g/kg", 1, 3, 1, 0, 1, D::TEOS_ABSSAL, QEL::missINT32},
    {"Absolute Salinity at Freezing Point", "g/kg", 2, 3, 1, 1, 0, D::TEOS_BRINEABSSAL, QEL::missINT32},
    {"Adiabatic Lapse Rate ~$G~#", "mdegC/dbar", 3, 3, 1, 1, 1, D::TEOS_ADIABATICLAPSERATE, QEL::missINT32},
    {"Cabbeling Coefficient C~$~^Q~#~_b", "10~^-~^6 K~^-~^2", 3, 3, 1, 1, 1, D::TEOS_CABBELINGCOEFF, QEL::missINT32},
    {"Conductivity from Practical Salinity", "mS/cm", 3, 4, 1, 1, 1, D::TEOS_CONDFROMPSAL, QEL::missINT32},
    {"Conservative Temperature ~$Q~#", "degC", 3, 2, 1, 1, 1, D::TEOS_CONSTEMP, QEL::missINT32},
    {"Depth from Pressure", "m", 1, 0, 0, 0, 0, D::TEOS_DEPTH, 0},
    {"Dynamic Enthalpy", "kJ/kg", 3, 4, 1, 1, 1, D::TEOS_DYNAMICENTHALPY, QEL::missINT32},
    {"Freezing Temperature ~$Q~#~^f", "degC", 2, 2, 1, 0, 1, D::TEOS_TFREEZING, QEL::missINT32},
    {"In situ Density Anomaly", "kg/m~^3", 3, 3, 1, 1, 1, D::TEOS_INSITUDENSITY, QEL::missINT32},
    {"In situ Temperature from Conservative Temperature", "degC", 3, 2, 1, 0, 0, D::TEOS_INSITUTEMPFROMCT,
     QEL::missINT32},
    {"Isentropic Compressibility ~$k~#", "10~^-~^1~^0 Pa~^-~^1", 3, 4, 1, 1, 1, D::TEOS_ISENTROPICCOMPRESS,
     QEL::missINT32},
    {"Latent Heat of Evaporation", "kJ/kg", 3, 2, 1, 1, 1, D::TEOS_EVAPENTHALPY, QEL::missINT32},
    {"Latent Heat of Melting", "kJ/kg", 2, 3, 1, 0, 1, D::TEOS_MELTINGENTHALPY, QEL::missINT32},
    {"Potential Density Anomaly ~$s~#", "kg/m~^3", 3, 3, 1, 1, 1, D::TEOS_POTDENSITY, QEL::missINT32},
    {"Potential Temperature ~$q~#", "degC", 3, 2, 1, 1, 1, D::TEOS_POTTEMP, QEL::missINT32},
    {"Practical Salinity from Absolute Salinity", "PSS-78", 2, 3, 1, 0, 0, D::TEOS_PSALFROMABSSAL, -48},
    {"Practical Salinity from Conductivity", "PSS-78", 3, 3, 1, 1, 0, D::TEOS_PSALFROMCOND, 37},
    {"Preformed Salinity S~_*", "g/kg", 1, 3, 1, 0, 1, D::TEOS_PRESAL, QEL::missINT32},
    {"Pressure from Depth", "dbar", 1, 0, 0, 0, 0, D::TEOS_PRESSURE, 1},
    {"Reference Salinity S~_R", "g/kg", 1, 3, 1, 0, 1, D::TEOS_REFSAL, QEL::missINT32},
    {"Saline Contraction Coefficient ~$b~^Q~#", "10~^-~^3 kg/g", 3, 4, 1, 1, 1, D::TEOS_CONTRACTIONCOEFF,
     QEL::missINT32},
    {"Sound Speed c", "m/s", 3, 0, 1, 1, 1, D::TEOS_SOUNDVEL, QEL::missINT32},
    {"Specific Enthalpy h", "kJ/kg", 3, 3, 1, 1, 1, D::TEOS_SPECIFICENTHALPY, QEL::missINT32},
    {"Specific Entropy ~$h~#", "J/(kg*K)", 3, 3, 1, 1, 1, D::TEOS_ENTROPY, QEL::missINT32},
    {"Specific Heat Capacity C~_p", "J/(kg degC)", 3, 1, 1, 1, 1, D::TEOS_SPECIFICHEAT, QEL::missINT32},
    {"Specific Internal Energy u", "kJ/kg", 3, 3, 1, 1, 1, D::TEOS_INTERNALENERGY, QEL::missINT32},
    {"Specific Volume Anomaly ~$d~#", "10~^-~^6 m~^3/kg", 3, 4, 1, 1, 1, D::TEOS_SPECIFICVOLANOM, QEL::missINT32},
    {"Spiciness ~$t~#~_0", "", 3, 3, 1, 1, 1, D::TEOS_SPICINESS0, QEL::missINT32},
    {"Spiciness ~$t~#~_1", "", 3, 3, 1, 1, 1, D::TEOS_SPICINESS1, QEL::missINT32},
    {"Spiciness ~$t~#~_2", "", 3, 3, 1, 1, 1, D::TEOS_SPICINESS2, QEL::missINT32},
    {"Stability Ratio R~$~_r", "", 3, 4, 1, 1, 1, D::TEOS_STABILITYRATIO, QEL::missINT32},
    {"Thermal Expansion Coefficient ~$a~^Q~#", "10~^-~^6 K~^-~^1", 3, 2, 1, 1, 1, D::TEOS_EXPANSIONCOEFF,
     QEL::missINT32},
    {"Thermobaric Coefficient T~$~^Q~#~_b", "10~^-~^1~^2 1/(K Pa)", 3, 4, 1, 1, 1, D::TEOS_THERMOBARICCOEFF,
     QEL::missINT32},
    {"Turner Angle Tu", "deg of rotation", 3, 4, 1, 1, 1, D::TEOS_TURNERANGLE, QEL::missINT32},
};

// Converts the rows in table order, so the resulting list keeps the menu order. The rows are
// initialised by position: a field added to CatalogueRow has to be added at the same place in each
// row and copied here as well, or it stays at its default in the list.
QList<RDrvdVarInfo> catalogue()
{
    QList<RDrvdVarInfo> infos;
    for (const CatalogueRow& row : catalogueRows) {
        RDrvdVarInfo info;
        info.name = QString::fromUtf8(row.name);
        info.units = QString::fromUtf8(row.units);
        info.minInputCount = row.minInputCount;
        info.decimalCount = row.decimalCount;
        info.needsPressure = row.needsPressure;
        info.needsTemperature = row.needsTemperature;
        info.needsSalinity = row.needsSalinity;
        info.type = row.type;
        // The cast carries missINT32 through unchanged, so readers of keyVarID can still recognise
        // a kind without a principal input.
        info.keyVarID = static_cast<KeyVarID>(row.keyVarID);
        infos.append(info);
    }
    return infos;
}

// Input 0 is a pressure when integer parameter 0 is 1, else a depth.
int pressureOrDepthRole(const QVector<int>& iParams)
{
    // An empty parameter list yields none, which is not 1, and so counts as depth. {1} gives
    // KVPressure, {0} and {} give KVDepth.
    return (iParams.isEmpty() ? none : iParams.first()) == 1 ? KVPressure : KVDepth;
}

// The kinds whose inputs are pressure or depth, temperature and salinity, and nothing governed after them.
bool takesPressureTemperatureSalinity(D type)
{
    // A kind has to be listed here to have its three inputs checked against the collection's
    // roles. INSITUTEMP is absent because its second input is potential temperature, which
    // inputRoles() handles itself. A kind that no branch there knows ends with an empty role list.
    switch (type) {
    case DRVDVART::POTTEMP:
    case DRVDVART::POTDENSITY:
    case DRVDVART::DYNHEIGHT:
    case DRVDVART::BVFREQU:
    case DRVDVART::SOUNDVEL:
    case DRVDVART::SPECIFICHEAT:
    case DRVDVART::GAMMA_N:
    case DRVDVART::POTVORTICITY:
    case DRVDVART::INSITUDENSITY:
    case DRVDVART::SPECIFICVOLANOM:
    case DRVDVART::SPICINESS:
    case DRVDVART::TEOS_POTTEMP:
    case DRVDVART::TEOS_CONSTEMP:
    case DRVDVART::TEOS_INSITUDENSITY:
    case DRVDVART::TEOS_POTDENSITY:
    case DRVDVART::TEOS_SOUNDVEL:
    case DRVDVART::TEOS_SPECIFICHEAT:
    case DRVDVART::TEOS_SPECIFICVOLANOM:
    case DRVDVART::TEOS_ADIABATICLAPSERATE:
    case DRVDVART::TEOS_EXPANSIONCOEFF:
    case DRVDVART::TEOS_CONTRACTIONCOEFF:
    case DRVDVART::TEOS_ISENTROPICCOMPRESS:
    case DRVDVART::TEOS_CONDFROMPSAL:
    case DRVDVART::TEOS_CABBELINGCOEFF:
    case DRVDVART::TEOS_THERMOBARICCOEFF:
    case DRVDVART::TEOS_SPECIFICENTHALPY:
    case DRVDVART::TEOS_DYNAMICENTHALPY:
    case DRVDVART::TEOS_INTERNALENERGY:
    case DRVDVART::TEOS_ENTROPY:
    case DRVDVART::TEOS_EVAPENTHALPY:
    case DRVDVART::TEOS_TURNERANGLE:
    case DRVDVART::TEOS_STABILITYRATIO:
    case DRVDVART::TEOS_SPICINESS0:
    case DRVDVART::TEOS_SPICINESS1:
    case DRVDVART::TEOS_SPICINESS2:
        return true;
    default:
        return false;
    }
}

// The gas role of the saturation and partial-pressure kinds; none for other kinds.
int gasRole(D type)
{
    // By trace gas type.
    static const int traceGasRoles[] = {KVCFC11, KVCFC12, KVCFC10, KVCFC113, KVCH4, KVSF6};
    // The oxygen kinds are settled before the table is used, since traceGasType() has no index for
    // them and would return its default 0, which is the CFC-11 entry.
    if (type == DRVDVART::OXYSATUR || type == DRVDVART::AOU)
        return KVOxygen;
    // The kind test must come first, because traceGasType() answers 0 for unrelated kinds as well.
    // CH4PPRESS, for example, gives index 4 and so KVCH4. The array order has to follow the
    // numbers returned by traceGasType().
    return isTraceGasKind(type) ? traceGasRoles[RDrvdVariable::traceGasType(type)] : none;
}

// The association of a role in the collection, without asking anybody.
int associatedVarId(RCollection* collection, int role)
{
    // Without a collection, or without its key variable information, no role has an association,
    // and the caller sees the same none as for an unassociated role.
    RKeyVarInfo* keyVars = collection ? collection->keyVarInfo() : nullptr;
    if (!keyVars)
        return none;
    // The empty callback is what keeps the lookup silent: there is nothing to call when the role
    // is not associated yet.
    const int id = keyVars->varID(static_cast<KeyVarID>(role), RKeyVarInfo::IdentifyCallback());
    // Folds all negative results into the single value none, so that callers can compare with one
    // marker.
    return id >= 0 ? id : none;
}

} // namespace

// Built in this order during static initialisation.
const OCSInputInfo RDrvdVariable::ocsInputInfo[ocsInputTypeCount] = {
    {"ALK,DIC", KVAlkalinity, KVTCO2},
    {"ALK,pH", KVAlkalinity, KVPH},
    {"ALK,fCO2", KVAlkalinity, KVFCO2},
    {"DIC,pH", KVTCO2, KVPH},
    {"DIC,fCO2", KVTCO2, KVFCO2},
    {"fCO2,pH", KVFCO2, KVPH},
    {"ALK,pCO2", KVAlkalinity, KVPCO2},
    {"DIC,pCO2", KVTCO2, KVPCO2},
    {"pCO2,pH", KVPCO2, KVPH},
    {"fCO2", KVFCO2, none},
    {"pCO2", KVPCO2, none},
};

// Keyed by reference selector. getQueryStrings() fetches the texts with value(), which returns an
// empty string for a selector that has no entry. The degree sign is given by its code point, so it
// does not depend on the encoding of the source.
const QMap<int, QString> RDrvdVariable::refQueryStr = {
    {RefIntegrationStart, QStringLiteral("Enter integration start [m]:")},
    {RefPressure, QStringLiteral("Enter reference pressure [db]:")},
    {RefSalinity, QStringLiteral("Enter reference practical salinity [psu]:")},
    {RefTemperature, QStringLiteral("Enter reference temperature[") + QChar(0x00B0) + QStringLiteral("C]:")},
    {RefDenominatorMinimum, QStringLiteral("Enter denominator absolute-value minimum:")},
};

// The rows consist of constants and are ready before any dynamic initialisation, so catalogue()
// can read them here. Static initialisers in other source files have no guaranteed order relative
// to this one and must not count on a filled list.
const QList<RDrvdVarInfo> RDrvdVariable::drvdVarInfos = catalogue();

// Returns a copy of the first row with this kind, or a default-constructed info when there is
// none. getQueryStrings() recognises the second case by the type NONE.
RDrvdVarInfo RDrvdVariable::drvdVarInfo(DRVDVART::VarType type)
{
    for (const RDrvdVarInfo& info : drvdVarInfos)
        if (info.type == type)
            return info;
    return RDrvdVarInfo();
}

DRVDVART::VarType RDrvdVariable::mappedDerivedVarType(DRVDVART::VarType type)
{
    // Every kind maps to itself, so callers get their argument back unchanged.
    return type;
}

int RDrvdVariable::traceGasType(DRVDVART::VarType type)
{
    // The numbers are positions in gas tables such as the one in gasRole(): 0 CFC-11, 1 CFC-12, 2
    // CFC-10, 3 CFC-113, 4 CH4, 5 SF6. The saturation and the partial pressure of a gas share one
    // number.
    switch (type) {
    case DRVDVART::CFC12SATUR:
    case DRVDVART::CFC12PPRESS:
        return 1;
    case DRVDVART::CFC10SATUR:
    case DRVDVART::CFC10PPRESS:
        return 2;
    case DRVDVART::CFC113SATUR:
    case DRVDVART::CFC113PPRESS:
        return 3;
    case DRVDVART::CH4SATUR:
    case DRVDVART::CH4PPRESS:
        return 4;
    case DRVDVART::SF6SATUR:
    case DRVDVART::SF6PPRESS:
        return 5;
    default:
        // Covers the two CFC-11 kinds and also each kind that is no trace gas at all. A result of
        // 0 therefore proves nothing by itself; callers have to test the kind separately.
        return 0;
    }
}

// Fills roles with the expected role for each leading input, in input order. An empty list
// together with true means that the kind's inputs are not tied to roles. False is returned just
// for a carbonate pair code that is missing or outside the table.
bool RDrvdVariable::inputRoles(DRVDVART::VarType type, const QVector<int>& iParams, QVector<int>& roles)
{
    roles.clear();
    // Worked out before the switch because nearly all branches start with it. The conversions
    // between pressure and depth name their one role outright and ignore the parameter.
    const int p = pressureOrDepthRole(iParams);
    switch (type) {
    case DRVDVART::PRESSURE:
    case DRVDVART::TEOS_PRESSURE:
        roles = {KVDepth};
        return true;
    case DRVDVART::DEPTH:
    case DRVDVART::TEOS_DEPTH:
        roles = {KVPressure};
        return true;
    case DRVDVART::TFREEZING:
    case DRVDVART::TEOS_ABSSAL:
    case DRVDVART::TEOS_REFSAL:
    case DRVDVART::TEOS_PRESAL:
    case DRVDVART::TEOS_TFREEZING:
    case DRVDVART::TEOS_MELTINGENTHALPY:
        roles = {p, KVSalinity};
        return true;
    case DRVDVART::TEOS_BRINEABSSAL:
        roles = {p, KVTemperature};
        return true;
    case DRVDVART::TEOS_PSALFROMCOND:
        roles = {p, KVTemperature, KVConductivity};
        return true;
    case DRVDVART::TEOS_INSITUTEMPFROMCT:
    case DRVDVART::TEOS_PSALFROMABSSAL:
        // Covers the first input alone. The variables that follow it are not part of the role
        // list, so validateInputVars() does not compare them.
        roles = {p};
        return true;
    case DRVDVART::INSITUTEMP:
        roles = {p, KVPotTemperature, KVSalinity};
        return true;
    case DRVDVART::FCO2_PCO2:
        roles = {p, KVTemperature, KVSalinity, KVPCO2};
        return true;
    case DRVDVART::PCO2_FCO2:
        roles = {p, KVTemperature, KVSalinity, KVFCO2};
        return true;
    default:
        break;
    }
    // The switch has returned for the kinds with a special layout; what remains is sorted by
    // group. For OXYSATUR with parameters {1} the roles become pressure, temperature, salinity and
    // oxygen.
    if (gasRole(type) != none) {
        roles = {p, KVTemperature, KVSalinity, gasRole(type)};
    } else if (isOlderCarbonateKind(type)) {
        // These kinds have no pair parameter: their carbon inputs are fixed as DIC followed by
        // alkalinity, unlike the pair kinds below, where the table decides.
        roles = {p, KVTemperature, KVSalinity, KVTCO2, KVAlkalinity};
    } else if (type >= DRVDVART::CO2_ANYP && type <= DRVDVART::TALK_ANYP) {
        // The pair code comes from a view file: it must not index outside the table.
        const int pair = iParams.size() > 1 ? iParams.at(1) : none;
        // Parameter 1 holds the pair code, parameter 0 the pressure flag. A list with fewer than
        // two entries gives none here and is refused like a code outside the table.
        if (pair < 0 || pair >= ocsInputTypeCount)
            return false;
        // With parameters {1, 3}, the table entry is "DIC,pH", so the roles are pressure,
        // temperature, salinity, KVTCO2 and KVPH. The last two entries of the table have no second
        // role and produce four roles instead of five.
        roles = {p, KVTemperature, KVSalinity, ocsInputInfo[pair].first};
        if (ocsInputInfo[pair].second != none)
            roles.append(ocsInputInfo[pair].second);
    } else if (takesPressureTemperatureSalinity(type)) {
        roles = {p, KVTemperature, KVSalinity};
    }
    return true;
}

// Each output pointer may be null, in which case that part is skipped. The three prompt lists are
// emptied at the start, so they are empty for an unknown kind. The integer lists and refDefaults
// are changed just for certain kinds and otherwise keep what the caller put in.
void RDrvdVariable::getQueryStrings(DRVDVART::VarType type, const QMap<KeyVarID, QString>* keyLabels,
                                    QList<int>* intList1, QList<int>* intList2, QList<double>* refDefaults,
                                    QStringList* refPrompts, QStringList* keyPrompts, QStringList* listPrompts)
{
    if (refPrompts)
        refPrompts->clear();
    if (keyPrompts)
        keyPrompts->clear();
    if (listPrompts)
        listPrompts->clear();
    const RDrvdVarInfo info = drvdVarInfo(type);
    if (info.type == DRVDVART::NONE)
        return;

    QList<KeyVarID> roles;
    // Of the principal inputs, just those with a negative role are prompted for. DERIVATIVE with
    // -98 gets a prompt, AOU with 5 gets none. The comparison with none keeps kinds without a
    // principal input out, whatever the sign of that marker.
    if (info.keyVarID < 0 && info.keyVarID != none)
        roles.append(info.keyVarID);
    // Selectors and the values given to setDefaults() run in parallel: entry i of refDefaults is
    // the preset for prompt i of refPrompts. A case that adds to one has to add to the other in
    // the same order.
    QList<int> selectors;
    const auto setDefaults = [refDefaults](const QList<double>& values) {
        if (refDefaults)
            *refDefaults = values;
    };
    // Used by the kinds whose variables are picked in a dialog. They report no reference values,
    // so leftovers in the caller's lists are removed.
    const auto emptyLists = [&]() {
        if (intList1)
            intList1->clear();
        if (intList2)
            intList2->clear();
        if (refDefaults)
            refDefaults->clear();
    };
    switch (type) {
    case DRVDVART::POTTEMP:
    case DRVDVART::POTDENSITY:
    case DRVDVART::DYNHEIGHT:
    case DRVDVART::TEOS_POTTEMP:
    case DRVDVART::TEOS_POTDENSITY:
        setDefaults({0.0});
        selectors.append(RefPressure);
        break;
    case DRVDVART::RATIO:
        // Comes after the numerator role added above, so the two key prompts appear as numerator,
        // then denominator.
        roles.append(KVDenominator);
        setDefaults({0.0});
        selectors.append(RefDenominatorMinimum);
        break;
    case DRVDVART::INTEGRAL:
        setDefaults({0.0});
        selectors.append(RefIntegrationStart);
        break;
    case DRVDVART::SPECIFICVOLANOM:
        // 35.0 belongs to the salinity prompt and 0.0 to the temperature prompt, following the
        // order of the selectors below.
        setDefaults({35.0, 0.0});
        selectors.append(RefSalinity);
        selectors.append(RefTemperature);
        break;
    case DRVDVART::DERIVATIVE:
    case DRVDVART::DERIVATIVE2:
    case DRVDVART::INTERPOLATEDVAR:
        if (intList2)
            *intList2 = {0};
        break;
    case DRVDVART::TEOS_INSITUTEMPFROMCT:
        // The table asks for neither temperature nor salinity for this kind, so its two further
        // inputs are named here, in the order in which they are stored as inputs.
        roles.append(KVConservativeTemperature);
        roles.append(KVAbsoluteSalinity);
        break;
    case DRVDVART::METAVARVALUE:
        emptyLists();
        if (keyPrompts)
            keyPrompts->append(QStringLiteral("A meta variable"));
        break;
    case DRVDVART::CONVERTEDVAR:
        emptyLists();
        if (keyPrompts)
            keyPrompts->append(QStringLiteral("Variable to be converted"));
        break;
    case DRVDVART::AGGREGATEDVAR:
        emptyLists();
        if (listPrompts)
            listPrompts->append(QStringLiteral("Variables to be aggregated"));
        break;
    default:
        break;
    }
    // One prompt is added per role even without a label map; it is then an empty string, so the
    // number of prompts still tells how many variables are needed.
    if (keyPrompts)
        for (KeyVarID role : roles)
            keyPrompts->append(keyLabels ? keyLabels->value(role) : QString());
    if (refPrompts)
        for (int selector : selectors)
            refPrompts->append(refQueryStr.value(selector));
}

// Checks whether the input ids still fit the collection and, with replace, rewrites them to fit.
// Kinds with roles are checked against the collection's associations, the others by label against
// sourceCollection. When false is returned, entries before the failing one may already have been
// replaced, so the list should not be used further.
bool RDrvdVariable::validateInputVars(RCollection* collection, DRVDVART::VarType type, const QVector<int>& iParams,
                                      QVector<int>& inputVarIDs, bool replace, RCollection* sourceCollection)
{
    QVector<int> roles;
    if (!inputRoles(type, iParams, roles))
        return false;
    if (!roles.isEmpty()) {
        // The list may be longer than the roles, as with the optional slots of the carbonate
        // kinds; the surplus entries are not looked at. A shorter list would be indexed past its
        // end below.
        if (inputVarIDs.size() < roles.size())
            return false;
        for (int i = 0; i < roles.size(); ++i) {
            if (roles.at(i) == KVVariable)
                continue;
            const int id = associatedVarId(collection, roles.at(i));
            // An unassociated role does not overwrite the stored id. The comparison that follows
            // then decides with the old value.
            if (replace && id != none)
                inputVarIDs[i] = id;
            if (inputVarIDs.at(i) != id)
                return false;
        }
        return true;
    }
    // Ids alone cannot show whether variables correspond. Without the collection they came from
    // there is no label to compare, and the inputs are accepted as they are.
    if (!sourceCollection)
        return true;
    if (!collection)
        return false;
    const QELVarPtrList candidates = collection->dataVarPtrList(true, true);
    for (int i = 0; i < inputVarIDs.size(); ++i) {
        // The ids are still those of the source collection at this point, so they are resolved
        // there and not in the target.
        const QELVariable* source = sourceCollection->dataVar(inputVarIDs.at(i));
        if (!source)
            return false;
        const QString label = source->fullLabel(false, false);
        const QELVariable* match = nullptr;
        for (const QELVariable* candidate : candidates) {
            // Labels are compared without regard to case, and the first candidate that fits is
            // taken, so the order of the candidate list decides between equal labels.
            if (candidate->fullLabel(false, false).compare(label, Qt::CaseInsensitive) == 0) {
                match = candidate;
                break;
            }
        }
        if (!match)
            return false;
        if (replace)
            inputVarIDs[i] = match->varID();
        // After a replacement this holds trivially. Without replace it demands that the variable
        // has the same id in both collections, not merely the same label.
        if (inputVarIDs.at(i) != match->varID())
            return false;
    }
    return true;
}
