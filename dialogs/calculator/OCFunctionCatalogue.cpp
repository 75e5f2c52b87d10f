/*
 * Builds the catalogue of ocean calculator functions: for each position a display name, a
 * description, the input rows it needs and the function that computes it. A static table fixes the
 * order of the list, holding ready entries in two salinity variants and placeholders for the
 * carbonate quantities. ocCarbonFunctionLists builds the carbonate entries for every input pair,
 * and its result must exist before ocFunctionList can merge it with the table for the chosen
 * salinity type and pair. When only the pair changes, ocInstallCarbonEntries swaps those entries
 * within an existing list. ocFunctionRows then reduces the list to the rows that can be shown,
 * leaving out entries with a null function.
 */
#include "dialogs/calculator/OCFunctionCatalogue.h"

#include "collops/RKeyVarInfo.h"
#include "derived/RDrvdVariable.h"
#include "util/Formatting.h"

#include <vector>

using namespace DRVDVART;

namespace {

// Starts with two newlines so that the citation forms its own paragraph below whatever description
// it is appended to.
const char teos10Reference[] =
    "\n\nRef.: IOC, SCOR and IAPSO, 2010. The international thermodynamic equation of seawater - 2010: "
    "Calculation and use of thermodynamic properties. Intergovernmental Oceanographic Commission, Manuals and "
    "Guides No. 56, UNESCO (English), 196 pp.";

// Appends the shared citation to a description. The text is converted through QLatin1String, one
// character per byte, so teos10Reference has to stay plain ASCII; an accented letter saved as
// UTF-8 would come out as two characters.
QString withReference(const QString& text)
{
    return text + QLatin1String(teos10Reference);
}

// Rows 7, 15, 16 (practical salinity and position) or row 24 (absolute salinity) after vertical and t.
const QList<int> standardSP{4, 5, 7, 15, 16};
// Absolute salinity needs no position, so row 24 alone stands where the practical variant needs
// the three rows 7, 15 and 16.
const QList<int> standardSA{4, 5, 24};

// A position of the main list: a fixed entry in its two salinity variants (equal where the function
// serves both), or the place of a carbonate quantity's entry of the current pair.
struct MainEntry
{
    // Index into the carbonate lists, 0 to 10, or -1 for an entry whose two variants are filled
    // in. It has to be tested before the variants are read, because a carbonate place leaves both
    // of them empty.
    int carbonList;
    OCFunctionInfo practical;
    OCFunctionInfo absolute;
};

// Makes an entry that ignores the salinity type: the same info is stored as both variants, so
// ocFunctionList returns equal content whichever it picks.
MainEntry fixed(int id, const QString& name, const QList<int>& inputs, OCFunction function,
                const QString& description)
{
    const OCFunctionInfo info{id, name, description, inputs, function};
    return {-1, info, info};
}

// Makes an entry whose input rows and function depend on the salinity type, while id and name are
// shared. Without descriptionSA the practical description serves both. In situ temperature passes
// its own, since its absolute variant also replaces potential temperature (row 6) by conservative
// temperature (row 25).
MainEntry variants(int id, const QString& name, const QList<int>& inputsSP, OCFunction functionSP,
                   const QList<int>& inputsSA, OCFunction functionSA, const QString& descriptionSP,
                   const QString& descriptionSA = QString())
{
    // isNull() is true for the default QString() argument but not for an empty literal, so passing
    // "" explicitly would give the absolute variant an empty description instead of the shared
    // one.
    return {-1,
            {id, name, descriptionSP, inputsSP, functionSP},
            {id, name, descriptionSA.isNull() ? descriptionSP : descriptionSA, inputsSA, functionSA}};
}

// Reserves a position for the carbonate quantity with this index in carbonQuantities. The number
// is tied to the order of that array: inserting a quantity there shifts the later indexes, and
// both the carbonate() calls in mainTable and installOrder must be changed to match.
MainEntry carbonate(int list)
{
    return {list, {}, {}};
}

// Every gas has the same four entries; they differ in the gas's name, kinds, concentration row,
// citation and functions. SF6 concentrations are in fmol/kg.
struct Gas
{
    const char* name;
    int partialPressureId;
    // Used by both the percent entry and the saturation concentration entry, so an id does not
    // identify a single entry of the list.
    int saturationId;
    // Input row of the measured concentration: 9 for the gases in pmol/kg, 18 for SF6 in fmol/kg.
    // Keeping them apart means a value typed for one unit is not read as the other.
    int concentrationRow;
    const char* saturationUnit;
    const char* citation;
    OCFunction partialPressure, saturationPercent, saturation, solubility;
};

// Fills a Gas from one template argument, so the four function pointers are sure to belong to the
// same gas type. The name, ids, row, unit and citation are plain arguments that nothing checks
// against that type; a new gas needs them matched by hand.
template<TraceGasType type> constexpr Gas gas(const char* name, int partialPressureId, int saturationId,
                                              int concentrationRow, const char* saturationUnit, const char* citation)
{
    return {name,
            partialPressureId,
            saturationId,
            concentrationRow,
            saturationUnit,
            citation,
            &ocTraceGasPartialPressure<type>,
            &ocTraceGasSaturationPercent<type>,
            &ocTraceGasSaturation<type>,
            &ocTraceGasSolubility<type>};
}

const Gas cfc10 = gas<TG_CFC10>("CFC-10", CFC10PPRESS, CFC10SATUR, 9, "pmol/kg",
                                "Bullister, J.L. and D.P. Wisegarver, Deep Sea Res., 45, 1285-1302, 1998");
const Gas cfc11 = gas<TG_CFC11>("CFC-11", CFC11PPRESS, CFC11SATUR, 9, "pmol/kg",
                                "Warner, M.J. and R.F. Weiss, Deep Sea Res., 32, 1485-1497, 1985");
const Gas cfc113 = gas<TG_CFC113>("CFC-113", CFC113PPRESS, CFC113SATUR, 9, "pmol/kg",
                                  "Bu, X. and M.J. Warner, Deep Sea Res., 42, 1151-1161, 1995");
const Gas cfc12 = gas<TG_CFC12>("CFC-12", CFC12PPRESS, CFC12SATUR, 9, "pmol/kg",
                                "Warner, M.J. and R.F. Weiss, Deep Sea Res., 32, 1485-1497, 1985");
const Gas ch4 = gas<TG_CH4>("CH4", CH4PPRESS, CH4SATUR, 9, "pmol/kg",
                            "Wiesenburg, D.A. and N.L. Guinasso, J. Chem. Eng. Data, 24, 356-, 1979");
const Gas sf6 = gas<TG_SF6>("SF6", SF6PPRESS, SF6SATUR, 18, "fmol/kg",
                            "Bullister, J.L., D.P. Wisegarver and F.A. Menzia, Deep Sea Res. I, 49, 175-187, 2002");

enum GasEntry { PartialPressure, SaturationPercent, Saturation, Solubility };

// Builds one of the four entries of a gas. The gas name is inserted with arg(), which replaces
// every occurrence of %1, so a single argument fills both places in a description that names the
// gas twice.
MainEntry gasEntry(const Gas& g, GasEntry kind)
{
    const QString name = QLatin1String(g.name);
    const int c = g.concentrationRow;
    switch (kind) {
    case PartialPressure:
        return fixed(g.partialPressureId, name + QStringLiteral(" Partial Pressure [pptv]"), {4, 5, 7, c},
                     g.partialPressure,
                     QStringLiteral("%1 partial pressure for seawater at given Pressure/Depth, Temperature, "
                                    "Salinity, and %1 Gas Concentration.")
                         .arg(name));
    // Takes the measured concentration and the atmospheric mixing ratio (row 10) together. For
    // CFC-12 the rows are 4, 5, 7, 9, 10; for SF6 they are 4, 5, 7, 18, 10.
    case SaturationPercent:
        return fixed(g.saturationId, name + QStringLiteral(" Saturation [%]"), {4, 5, 7, c, 10}, g.saturationPercent,
                     QStringLiteral("%1 saturation for seawater at given Pressure/Depth, Temperature, Salinity, "
                                    "%1 Gas Concentration, and %1 Atmospheric Mixing Ratio in moist air.")
                         .arg(name));
    // This is the equilibrium value at the surface, so neither the pressure row 4 nor the
    // concentration row is asked for. In the name, arg() binds to the literal alone before the gas
    // name is prepended, giving for example "SF6 Saturation [fmol/kg]".
    case Saturation:
        return fixed(g.saturationId, name + QStringLiteral(" Saturation [%1]").arg(QLatin1String(g.saturationUnit)),
                     {5, 7, 10}, g.saturation,
                     QStringLiteral("%1 saturation concentration for seawater at the ocean surface and given "
                                    "Temperature, Salinity and %1 Atmospheric Mixing Ratio in moist air.")
                         .arg(name));
    // Leaves the switch so that the return below serves this kind and the function returns a value
    // on every path. There is no default label, which lets a compiler warn when an enumerator is
    // added without a case.
    case Solubility:
        break;
    }
    // The id is NONE, which other entries of the list use as well, so a solubility entry cannot be
    // found by id. The two-argument arg() replaces both markers in one pass, so a percent sign in
    // the citation would not be taken for a marker.
    return fixed(NONE, name + QStringLiteral(" Solubility F [mol/kg/atm]"), {4, 5, 7}, g.solubility,
                 QStringLiteral("%1 solubility function value F for seawater at given Pressure/Depth, Temperature, "
                                "and Salinity. F is defined in Weiss, R.F. and B.A. Price, Marine Chemistry, 8, "
                                "347-359, 1980.\n\nRef: %2")
                     .arg(name, QLatin1String(g.citation)));
}

// The main list in its fixed order; built once.
const std::vector<MainEntry>& mainTable()
{
    // Holds nothing that depends on the settings: both salinity variants are stored and carbonate
    // positions stay open, so one static table serves every combination. It copies standardSP and
    // standardSA, which are initialised at program start, so the first call must not come from the
    // static initialiser of another source file. Moving an entry changes the list index of
    // everything after it.
    static const std::vector<MainEntry> table = {
        fixed(TEOS_ABSSAL, QStringLiteral("Absolute Salinity S~_A [g/kg]"), {4, 7, 15, 16}, ocAbsoluteSalinity,
              withReference(QStringLiteral("Absolute salinity from practical salinity."))),
        variants(TEOS_ADIABATICLAPSERATE, QStringLiteral("Adiabatic lapse rate ~$G~# [mdegC/dbar]"), standardSP,
                 ocAdiabaticLapseRateSP, standardSA, ocAdiabaticLapseRateSA,
                 withReference(QStringLiteral("Adiabatic lapse rate."))),
        carbonate(0),
        fixed(AOU, QStringLiteral("Apparent oxygen utilisation [umol/kg]"), {4, 5, 7, 8}, ocAOU,
              QStringLiteral("Difference between the measured Oxygen concentration and the oxygen saturation "
                             "concentration at the given Pressure/Depth, Temperature, and Salinity.")),
        variants(TEOS_CABBELINGCOEFF, QStringLiteral("Cabbeling Coefficient C~$~^Q~#~_b [10~^-~^6 K~^-~^2]"),
                 standardSP, ocCabbelingCoeffSP, standardSA, ocCabbelingCoeffSA,
                 withReference(QStringLiteral("Calculates the cabbeling coefficient for seawater at given "
                                              "Pressure/Depth, Temperature, Salinity."))),
        gasEntry(cfc10, PartialPressure),
        gasEntry(cfc10, SaturationPercent),
        gasEntry(cfc10, Saturation),
        gasEntry(cfc10, Solubility),
        gasEntry(cfc11, PartialPressure),
        gasEntry(cfc11, SaturationPercent),
        gasEntry(cfc11, Saturation),
        gasEntry(cfc11, Solubility),
        gasEntry(cfc113, PartialPressure),
        gasEntry(cfc113, SaturationPercent),
        gasEntry(cfc113, Saturation),
        gasEntry(cfc113, Solubility),
        gasEntry(cfc12, PartialPressure),
        gasEntry(cfc12, SaturationPercent),
        gasEntry(cfc12, Saturation),
        gasEntry(cfc12, Solubility),
        gasEntry(ch4, PartialPressure),
        gasEntry(ch4, SaturationPercent),
        gasEntry(ch4, Saturation),
        gasEntry(ch4, Solubility),
        carbonate(1),
        carbonate(2),
        fixed(TEOS_CONDFROMPSAL, QStringLiteral("Conductivity from Practical Salinity [mS/cm]"), {4, 5, 7},
              ocConductivityFromSP,
              withReference(QStringLiteral("Calculates conductivity for seawater at given Pressure/Depth, "
                                           "Temperature, and Salinity"))),
        variants(TEOS_CONSTEMP, QStringLiteral("Conservative Temperature ~$Q~# [degC]"), standardSP,
                 ocConservativeTempSP, standardSA, ocConservativeTempSA,
                 withReference(QStringLiteral("Conservative temperature for seawater at given Pressure/Depth, "
                                              "Temperature and Salinity."))),
        fixed(NONE, QStringLiteral("Coriolis Parameter f [rad/s]"), {16}, ocCoriolisParameter,
              withReference(QStringLiteral("Coriolis parameter f at the given Latitude."))),
        fixed(TEOS_DEPTH, QStringLiteral("Depth from Pressure [m]"), {1, 16}, ocDepthFromPressure,
              withReference(QStringLiteral("Depth from Pressure."))),
        carbonate(3),
        carbonate(4),
        variants(TEOS_TFREEZING, QStringLiteral("Freezing Temperature ~$Q~#~^f [degC]"), {4, 7, 15, 16},
                 ocFreezingTempSP, {4, 24}, ocFreezingTempSA,
                 withReference(QStringLiteral("Freezing conservative temperature for seawater at given "
                                              "Pressure/Depth and Salinity."))),
        fixed(NONE, QStringLiteral("Gravity [m/s\u00B2]"), {1, 16}, ocGravity,
              withReference(QStringLiteral("Gravity at given Pressure and Latitude."))),
        carbonate(5),
        variants(TEOS_INSITUDENSITY, QStringLiteral("In situ Density Anomaly ~$s~# [kg/m\u00B3]"), standardSP,
                 ocInSituDensitySP, standardSA, ocInSituDensitySA,
                 withReference(QStringLiteral("In situ density=(rho [kg/m\u00B3] - 1000) for seawater at given "
                                              "Pressure/Depth, Temperature and Salinity."))),
        variants(INSITUTEMP, QStringLiteral("In situ Temperature [degC]"), {4, 6, 7}, ocInSituTempSP, {4, 25, 24},
                 ocInSituTempSA,
                 QStringLiteral("In situ temperature for seawater at given Pressure/Depth, Potential Temperature, "
                                "and Salinity."),
                 withReference(QStringLiteral("In situ temperature for seawater at given Pressure/Depth, "
                                              "Conservative Temperature, and Absolute Salinity."))),
        variants(TEOS_EVAPENTHALPY, QStringLiteral("Latent Heat of Evaporation [kJ/kg]"), {5, 7, 15, 16},
                 ocLatentHeatEvapSP, {5, 24}, ocLatentHeatEvapSA,
                 withReference(QStringLiteral("Latent heat (enthalpy) of evaporation for seawater at given "
                                              "Temperature and Salinity at p=0 (the surface)."))),
        variants(TEOS_MELTINGENTHALPY, QStringLiteral("Latent Heat of Melting [kJ/kg]"), {4, 7, 15, 16},
                 ocLatentHeatMeltingSP, {4, 24}, ocLatentHeatMeltingSA,
                 withReference(QStringLiteral("Latent heat (enthalpy) of melting for seawater at given "
                                              "Pressure/Depth and Salinity at p=0 (the surface)."))),
        fixed(GAMMA_N, QStringLiteral("Neutral Density ~$g~#~^n [kg/m\u00B3]"), {4, 5, 7, 15, 16}, ocNeutralDensity,
              QStringLiteral("Neutral density=(rho [kg/m\u00B3] - 1000) for seawater at given Pressure/Depth, "
                             "Temperature, Salinity, Latitude and Longitude.\n\nRef: Jackett, D.R. and "
                             "T.J. McDougall, A neutral density variable for the world's oceans, JPO, 27 (2), "
                             "237-263, 1997")),
        carbonate(6),
        carbonate(7),
        fixed(OXYSATUR, QStringLiteral("Oxygen Saturation [%]"), {4, 5, 7, 8}, ocOxygenSaturationPercent,
              QStringLiteral("Oxygen saturation for seawater at given Pressure/Depth, Temperature, Salinity, and "
                             "Oxygen concentration.")),
        fixed(OXYSATUR, QStringLiteral("Oxygen Saturation [umol/kg]"), {5, 7}, ocOxygenSaturation,
              QStringLiteral("Oxygen saturation concentration for seawater at the ocean surface and given "
                             "Temperature and Salinity.\n\nRef: Weiss, R.F., The solubility of nitrogen, oxygen "
                             "and argon in water and seawater, Deep Sea Res., 17, 721-735, 1970")),
        carbonate(8),
        carbonate(9),
        variants(TEOS_POTDENSITY, QStringLiteral("Potential Density Anomaly ~$s~# [kg/m\u00B3]"),
                 {4, 5, 7, 15, 16, 17}, ocPotDensitySP, {4, 5, 24, 17}, ocPotDensitySA,
                 withReference(QStringLiteral("Potential density=(rho [kg/m3] - 1000) referenced to Reference "
                                              "Pressure for seawater at given Pressure/Depth, Temperature and "
                                              "Salinity."))),
        variants(TEOS_POTTEMP, QStringLiteral("Potential Temperature ~$q~# [degC]"), {4, 5, 7, 15, 16, 17},
                 ocPotTempSP, {4, 5, 24, 17}, ocPotTempSA,
                 withReference(QStringLiteral("Potential temperature referenced to Reference Pressure for seawater "
                                              "at given Pressure/Depth, Temperature and Salinity."))),
        fixed(TEOS_PSALFROMABSSAL, QStringLiteral("Practical Salinity from Absolute Salinity [psu]"),
              {4, 24, 15, 16}, ocPracticalSalinityFromSA,
              withReference(QStringLiteral("Practical salinity from absolute salinity."))),
        fixed(TEOS_PSALFROMCOND, QStringLiteral("Practical Salinity from Conductivity [psu]"), {4, 5, 26},
              ocPracticalSalinityFromC,
              withReference(QStringLiteral("Practical salinity for seawater at given Pressure/Depth, Temperature, "
                                           "and Conductivity."))),
        fixed(TEOS_PRESAL, QStringLiteral("Preformed Salinity S~_* [g/kg]"), {4, 7, 15, 16}, ocPreformedSalinity,
              withReference(QStringLiteral("Preformed salinity from practical salinity."))),
        fixed(TEOS_PRESSURE, QStringLiteral("Pressure from Depth [dbar]"), {0, 16}, ocPressureFromDepth,
              withReference(QStringLiteral("Pressure from Depth."))),
        fixed(TEOS_REFSAL, QStringLiteral("Reference Salinity S~_R [g/kg]"), {7}, ocReferenceSalinity,
              withReference(QStringLiteral("Reference salinity from practical salinity."))),
        carbonate(10),
        variants(TEOS_CONTRACTIONCOEFF, QStringLiteral("Saline Contraction Coefficient ~$b~^Q~# [10~^-~^3 kg/g]"),
                 standardSP, ocContractionCoeffSP, standardSA, ocContractionCoeffSA,
                 withReference(QStringLiteral("Saline Contraction Coefficient for seawater at given Pressure/Depth, "
                                              "Temperature and Salinity."))),
        gasEntry(sf6, PartialPressure),
        gasEntry(sf6, SaturationPercent),
        gasEntry(sf6, Saturation),
        gasEntry(sf6, Solubility),
        variants(TEOS_SOUNDVEL, QStringLiteral("Sound Speed c [m/s]"), standardSP, ocSoundSpeedSP, standardSA,
                 ocSoundSpeedSA,
                 withReference(QStringLiteral("Sound speed for seawater at given Pressure/Depth, Temperature and "
                                              "Salinity."))),
        variants(TEOS_SPECIFICHEAT, QStringLiteral("Specific Heat Capacity C~_p [J/(kg degC)]"), standardSP,
                 ocSpecificHeatSP, standardSA, ocSpecificHeatSA,
                 withReference(QStringLiteral("Specific heat capacity C~_p for seawater at given Pressure/Depth, "
                                              "Temperature and Salinity."))),
        variants(NONE, QStringLiteral("Specific Volume [cm\u00B3/g]"), standardSP, ocSpecificVolumeSP, standardSA,
                 ocSpecificVolumeSA,
                 withReference(QStringLiteral("Specific volume [cm3/g] for seawater at given Pressure/Depth, "
                                              "Temperature and Salinity."))),
        variants(TEOS_SPECIFICVOLANOM, QStringLiteral("Specific Volume Anomaly ~$d~# [10~^-~^6 m~^3/kg]"),
                 standardSP, ocSpecificVolumeAnomSP, standardSA, ocSpecificVolumeAnomSA,
                 withReference(QStringLiteral("Specific volume anomaly for seawater at given Pressure/Depth, "
                                              "Temperature and Salinity."))),
        fixed(SPICINESS, QStringLiteral("Spiciness \u03C0"), {4, 5, 7}, ocSpiciness,
              QStringLiteral("Spiciness \u03C0 for seawater at given Pressure/Depth, Temperature and Salinity.\n\n"
                             "Ref: Flament, P., A state variable for characterizing water masses and their "
                             "diffusive stability: spiciness, Progress in Oceanography 54 (1-4), 493-501, 2002\n\n"
                             "Checkvalue: spiciness(p=0,t=15,s=33)=0.54458641375")),
        variants(TEOS_EXPANSIONCOEFF, QStringLiteral("Thermal Expansion Coefficient ~$a~^Q~# [10~^-~^6 K~^-~^1]"),
                 standardSP, ocExpansionCoeffSP, standardSA, ocExpansionCoeffSA,
                 withReference(QStringLiteral("Thermal expansion coefficient for seawater at given Pressure/Depth, "
                                              "Temperature and Salinity."))),
        variants(TEOS_THERMOBARICCOEFF, QStringLiteral("Thermobaric Coefficient T~$~^Q~#~_b [10~^-~^1~^2 1/(K Pa)]"),
                 standardSP, ocThermobaricCoeffSP, standardSA, ocThermobaricCoeffSA,
                 withReference(QStringLiteral("Thermobaric coefficient for seawater at given Pressure/Depth, "
                                              "Temperature and Salinity."))),
    };
    return table;
}

// Marks a quantity that cannot be an input. It is compared directly with the roles of a pair, so
// it must stay different from every role used in RDrvdVariable::ocsInputInfo; otherwise the
// quantity would lose its function for that pair.
constexpr int noMember = QEL::missINT32;

// A carbonate quantity; member is the key-variable role by which it can be one of a pair's members.
struct CarbonQuantity
{
    int id;
    const char* stem;
    const char* unit;
    const char* subject;
    int member;
    // The function used when the quantity is a result. carbonEntry stores null in its place for
    // pairs that already contain the quantity.
    OCFunction function;
};

// In list order. The DIC value is in umol/kg, and its name says so: the name heads the result column of
// every table a user copies.
const CarbonQuantity carbonQuantities[ocCarbonQuantityCount] = {
    {TALK_ANYP, "Alkalinity", " [umol/kg]", "Total Alkalinity", KVAlkalinity, ocAlkalinity},
    {CO2_ANYP, "CO2*", " [umol/kg]", "CO2*", noMember, ocCO2},
    {CO3_ANYP, "CO3--", " [umol/kg]", "CO3--", noMember, ocCO3},
    {TCO2_ANYP, "DIC", " [umol/kg]", "Dissolved Inorganic Carbon", KVTCO2, ocDIC},
    {FCO2_ANYP, "fCO2", " [uatm]", "Fugacity fCO2", KVFCO2, ocFCO2},
    {HCO3_ANYP, "HCO3-", " [umol/kg]", "HCO3-", noMember, ocHCO3},
    {OMEGAA_ANYP, "Omega_A", "", "Aragonite solubility ratio", noMember, ocOmegaAragonite},
    {OMEGAC_ANYP, "Omega_C", "", "Calcite solubility ratio", noMember, ocOmegaCalcite},
    {PCO2_ANYP, "pCO2", " [uatm]", "Partial Pressure pCO2", KVPCO2, ocPCO2},
    {PH_ANYP, "pH", "", "pH [total scale]", KVPH, ocPH},
    {REVELLEFAC_ANYP, "Revelle Factor", "", "Revelle Factor", noMember, ocRevelleFactor},
};

// The order in which the current pair's entries are installed in the main list.
const int installOrder[ocCarbonQuantityCount] = {0, 1, 2, 3, 4, 8, 5, 6, 7, 9, 10};

// A member of a carbon input pair: its input row and its phrase in the descriptions.
struct PairMember
{
    // Key-variable role, compared with the two roles of a pair. CarbonQuantity::member uses the
    // same values, which is how a quantity is recognised as one of the inputs.
    int role;
    int row;
    const char* phrase;
};

// Alkalinity has to stay first, because pairMember falls back on the first element. A new kind of
// carbon input needs a line here, or its pairs would silently show row 12 and the alkalinity
// wording.
const PairMember pairMembers[] = {
    {KVAlkalinity, 12, "Total Alkalinity"}, {KVTCO2, 11, "Dissolved Inorganic Carbon"}, {KVPH, 21, "pH"},
    {KVFCO2, 19, "fCO2"},                   {KVPCO2, 20, "pCO2"},
};

// Linear search by role. It returns a reference into the static table, so the result stays valid
// for the life of the program.
const PairMember& pairMember(int role)
{
    for (const PairMember& member : pairMembers)
        if (member.role == role)
            return member;
    return pairMembers[0]; // the two-member pairs hold nothing else
}

// Builds the entry of one quantity for one input pair. The pair supplies the last input rows, the
// label in the name and two phrases of the description; the quantity supplies the rest. The id
// comes from the quantity alone, so it is equal for all pairs, and ocInstallCarbonEntries relies
// on that to find the entry again after earlier swaps. The pair indexes ocsInputInfo unchecked and
// must be below ocCarbonPairCount.
OCFunctionInfo carbonEntry(const CarbonQuantity& quantity, int pair)
{
    const OCSInputInfo& info = RDrvdVariable::ocsInputInfo[pair];
    const PairMember& first = pairMember(info.first);
    const PairMember& second = pairMember(info.second);
    // The two members follow the five common rows in the order of the pair. With pH first and fCO2
    // second the list is 4, 5, 7, 13, 14, 21, 19, and the condition below then adds 22 and 23,
    // making nine inputs.
    QList<int> inputs{4, 5, 7, 13, 14, first.row, second.row};
    // A measured pH, fCO2 or pCO2 holds at its own pressure and temperature.
    if (pair != OCSAlkDic)
        inputs << 22 << 23;
    // A quantity that is itself an input has nothing to compute. Its entry is still created, with
    // a null function, so that list positions stay the same for every pair. For a pair of
    // alkalinity and DIC, those two entries get null and the other nine keep their functions.
    const bool isMember = quantity.member == info.first || quantity.member == info.second;
    // The name is put together as stem, pair label in parentheses and unit, so "fCO2" with a label
    // L gives "fCO2(L) [uatm]". The quantities without a unit end at the closing parenthesis.
    return {quantity.id,
            QLatin1String(quantity.stem) + QLatin1Char('(') + QLatin1String(info.label) + QLatin1Char(')') +
                QLatin1String(quantity.unit),
            QLatin1String(quantity.subject) +
                QStringLiteral(" for seawater at given Pressure/Depth, Temperature, Salinity, ") +
                QLatin1String(first.phrase) + QStringLiteral(", ") + QLatin1String(second.phrase) +
                QStringLiteral(", Phospate, and Silicate."),
            inputs,
            isMember ? nullptr : quantity.function};
}

} // namespace

// Turns the carbon input setting into a valid index for the carbonate lists. A negative value, or
// one at or above ocCarbonPairCount, gives the alkalinity and DIC pair, so callers can pass a
// setting that the catalogue has no entries for.
int ocCataloguePair(OCSInputType carbonInputType)
{
    return carbonInputType >= 0 && carbonInputType < ocCarbonPairCount ? int(carbonInputType) : int(OCSAlkDic);
}

// Builds the entries of all quantities for all pairs, independent of the current settings, so the
// result can be kept and reused when they change.
OCCarbonFunctionLists ocCarbonFunctionLists()
{
    OCCarbonFunctionLists lists;
    for (int q = 0; q < ocCarbonQuantityCount; ++q)
        for (int pair = 0; pair < ocCarbonPairCount; ++pair)
            lists[q].append(carbonEntry(carbonQuantities[q], pair));
    return lists;
}

// Produces the full list for one salinity type and one carbon pair, with one entry per table
// position, including those with a null function. carbonLists must come from
// ocCarbonFunctionLists, because it is indexed by quantity and pair without a check here.
QList<OCFunctionInfo> ocFunctionList(SalinityType salinityType, OCSInputType carbonInputType,
                                     const OCCarbonFunctionLists& carbonLists)
{
    const int pair = ocCataloguePair(carbonInputType);
    QList<OCFunctionInfo> list;
    // Reserves capacity only; the length of the list follows from the table, not from
    // ocFunctionCount.
    list.reserve(ocFunctionCount);
    for (const MainEntry& entry : mainTable()) {
        // Anything other than PracticalSalinity selects the absolute variant. Carbonate entries
        // skip that choice and are the same for both salinity types.
        if (entry.carbonList >= 0)
            list.append(carbonLists[entry.carbonList].at(pair));
        else
            list.append(salinityType == PracticalSalinity ? entry.practical : entry.absolute);
    }
    return list;
}

// Switches an existing list to another carbon pair in place. Positions and all other entries stay
// as they are, so an index into the list still means the same quantity. Which functions are null
// does change, so rows obtained earlier from ocFunctionRows no longer fit and have to be built
// again.
void ocInstallCarbonEntries(QList<OCFunctionInfo>& functionList, const OCCarbonFunctionLists& carbonLists,
                            OCSInputType carbonInputType)
{
    const int pair = ocCataloguePair(carbonInputType);
    // installOrder contains each index from 0 to 10 once, so every quantity gets its turn.
    for (int q : installOrder) {
        const int id = carbonQuantities[q].id;
        for (OCFunctionInfo& entry : functionList) {
            // The place is found by id, not by position, so the list need not have the layout of
            // mainTable. Only the first match is replaced, and an id that does not occur leaves
            // the list unchanged.
            if (entry.id == id) {
                entry = carbonLists[q].at(pair);
                break;
            }
        }
    }
}

// Lists the entries that can be evaluated, as two parallel lists: the text of each row and the
// index of its function in functionList. A row number is not a function index once something has
// been skipped. With alkalinity as an input, index 2 is left out, so rows 0, 1, 2 map to indexes
// 0, 1, 3 and row 2 is the apparent oxygen utilisation.
OCFunctionRows ocFunctionRows(const QList<OCFunctionInfo>& functionList)
{
    OCFunctionRows rows;
    for (int i = 0; i < functionList.size(); ++i) {
        if (functionList.at(i).function) {
            // Both appends belong together; a row text without its index would shift the mapping
            // of all later rows. Only the displayed text goes through toQString, while the entry
            // keeps its name as stored.
            rows.texts.append(toQString(functionList.at(i).name));
            rows.functionIndex.append(i);
        }
    }
    return rows;
}
