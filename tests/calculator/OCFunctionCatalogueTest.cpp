/*
 * Pins the table of functions behind the calculator: which entry stands at which position, with
 * its id, name, inputs, description and function, for each salinity type and carbon pair. The
 * expected contents sit in two tables that share out the 67 positions, fixed entries and carbonate
 * quantities. Entries without a function stay in the catalogue but get no row in the list, so
 * positions hold whatever the settings. Most tests build their lists with catalogue() and compare
 * them with these tables or with literal texts. The last one points TEOS10 at its data and calls
 * every listed function.
 */
#include "dialogs/calculator/OCFunctionCatalogue.h"

#include "TestPaths.h"
#include "derived/RDrvdVariable.h"
#include "science/TEOS10.h"
#include "util/Formatting.h"
#include "util/QEL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

using namespace DRVDVART;

namespace {

// The closing reference of many descriptions, with its two leading line breaks, so that it can be
// appended to an expected text or given to endsWith().
const QString R = QStringLiteral(
    "\n\nRef.: IOC, SCOR and IAPSO, 2010. The international thermodynamic equation of seawater - 2010: Calculation "
    "and use of thermodynamic properties. Intergovernmental Oceanographic Commission, Manuals and Guides No. 56, "
    "UNESCO (English), 196 pp.");

const SalinityType practical = PracticalSalinity;
const SalinityType absolute = AbsoluteSalinity;
// A number beyond the two named types, as an edited settings file could hold it; it must behave
// like absolute salinity.
const SalinityType edited = static_cast<SalinityType>(2);

OCSInputType pairOf(int k)
{
    // No range check, because tests also need pairs outside the calculator's nine, for instance -1
    // or 1000.
    return static_cast<OCSInputType>(k);
}

// The catalogue as the window builds it: lists, main list, then the current pair installed.
QList<OCFunctionInfo> catalogue(SalinityType salinity, int pair)
{
    const OCCarbonFunctionLists lists = ocCarbonFunctionLists();
    QList<OCFunctionInfo> list = ocFunctionList(salinity, pairOf(pair), lists);
    // Overwrites the carbonate positions in place, so the list keeps its length and the fixed
    // entries keep their positions.
    ocInstallCarbonEntries(list, lists, pairOf(pair));
    return list;
}

const OCFunctionInfo* byName(const QList<OCFunctionInfo>& list, const QString& name)
{
    // The first entry with this stored name, markup included, or null. The pointer leads into the
    // list, so it holds only while that list exists unchanged.
    for (const OCFunctionInfo& entry : list)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// The fixed positions: name, id and the function of the practical and the absolute variant (null: the same).
struct FixedEntry
{
    // Index in the catalogue. It identifies an entry where the id cannot: CFC10SATUR stands at
    // positions 6 and 7, and NONE at several.
    int position;
    const char* name; // UTF-8
    int id;
    OCFunction practical;
    OCFunction absolute;
};

// Positions left out here, such as 2, 25 and 26, belong to carbonEntries. A new entry must be
// given a position in just one of the two tables, and the counts 67, 65 and 56 in the tests follow
// from their lengths.
const FixedEntry fixedEntries[] = {
    {0, "Absolute Salinity S~_A [g/kg]", TEOS_ABSSAL, ocAbsoluteSalinity, nullptr},
    {1, "Adiabatic lapse rate ~$G~# [mdegC/dbar]", TEOS_ADIABATICLAPSERATE, ocAdiabaticLapseRateSP,
     ocAdiabaticLapseRateSA},
    {3, "Apparent oxygen utilisation [umol/kg]", AOU, ocAOU, nullptr},
    {4, "Cabbeling Coefficient C~$~^Q~#~_b [10~^-~^6 K~^-~^2]", TEOS_CABBELINGCOEFF, ocCabbelingCoeffSP,
     ocCabbelingCoeffSA},
    {5, "CFC-10 Partial Pressure [pptv]", CFC10PPRESS, ocTraceGasPartialPressure<TG_CFC10>, nullptr},
    {6, "CFC-10 Saturation [%]", CFC10SATUR, ocTraceGasSaturationPercent<TG_CFC10>, nullptr},
    {7, "CFC-10 Saturation [pmol/kg]", CFC10SATUR, ocTraceGasSaturation<TG_CFC10>, nullptr},
    {8, "CFC-10 Solubility F [mol/kg/atm]", NONE, ocTraceGasSolubility<TG_CFC10>, nullptr},
    {9, "CFC-11 Partial Pressure [pptv]", CFC11PPRESS, ocTraceGasPartialPressure<TG_CFC11>, nullptr},
    {10, "CFC-11 Saturation [%]", CFC11SATUR, ocTraceGasSaturationPercent<TG_CFC11>, nullptr},
    {11, "CFC-11 Saturation [pmol/kg]", CFC11SATUR, ocTraceGasSaturation<TG_CFC11>, nullptr},
    {12, "CFC-11 Solubility F [mol/kg/atm]", NONE, ocTraceGasSolubility<TG_CFC11>, nullptr},
    {13, "CFC-113 Partial Pressure [pptv]", CFC113PPRESS, ocTraceGasPartialPressure<TG_CFC113>, nullptr},
    {14, "CFC-113 Saturation [%]", CFC113SATUR, ocTraceGasSaturationPercent<TG_CFC113>, nullptr},
    {15, "CFC-113 Saturation [pmol/kg]", CFC113SATUR, ocTraceGasSaturation<TG_CFC113>, nullptr},
    {16, "CFC-113 Solubility F [mol/kg/atm]", NONE, ocTraceGasSolubility<TG_CFC113>, nullptr},
    {17, "CFC-12 Partial Pressure [pptv]", CFC12PPRESS, ocTraceGasPartialPressure<TG_CFC12>, nullptr},
    {18, "CFC-12 Saturation [%]", CFC12SATUR, ocTraceGasSaturationPercent<TG_CFC12>, nullptr},
    {19, "CFC-12 Saturation [pmol/kg]", CFC12SATUR, ocTraceGasSaturation<TG_CFC12>, nullptr},
    {20, "CFC-12 Solubility F [mol/kg/atm]", NONE, ocTraceGasSolubility<TG_CFC12>, nullptr},
    {21, "CH4 Partial Pressure [pptv]", CH4PPRESS, ocTraceGasPartialPressure<TG_CH4>, nullptr},
    {22, "CH4 Saturation [%]", CH4SATUR, ocTraceGasSaturationPercent<TG_CH4>, nullptr},
    {23, "CH4 Saturation [pmol/kg]", CH4SATUR, ocTraceGasSaturation<TG_CH4>, nullptr},
    {24, "CH4 Solubility F [mol/kg/atm]", NONE, ocTraceGasSolubility<TG_CH4>, nullptr},
    {27, "Conductivity from Practical Salinity [mS/cm]", TEOS_CONDFROMPSAL, ocConductivityFromSP, nullptr},
    {28, "Conservative Temperature ~$Q~# [degC]", TEOS_CONSTEMP, ocConservativeTempSP, ocConservativeTempSA},
    {29, "Coriolis Parameter f [rad/s]", NONE, ocCoriolisParameter, nullptr},
    {30, "Depth from Pressure [m]", TEOS_DEPTH, ocDepthFromPressure, nullptr},
    {33, "Freezing Temperature ~$Q~#~^f [degC]", TEOS_TFREEZING, ocFreezingTempSP, ocFreezingTempSA},
    {34, "Gravity [m/s\u00B2]", NONE, ocGravity, nullptr},
    {36, "In situ Density Anomaly ~$s~# [kg/m\u00B3]", TEOS_INSITUDENSITY, ocInSituDensitySP, ocInSituDensitySA},
    {37, "In situ Temperature [degC]", INSITUTEMP, ocInSituTempSP, ocInSituTempSA},
    {38, "Latent Heat of Evaporation [kJ/kg]", TEOS_EVAPENTHALPY, ocLatentHeatEvapSP, ocLatentHeatEvapSA},
    {39, "Latent Heat of Melting [kJ/kg]", TEOS_MELTINGENTHALPY, ocLatentHeatMeltingSP, ocLatentHeatMeltingSA},
    {40, "Neutral Density ~$g~#~^n [kg/m\u00B3]", GAMMA_N, ocNeutralDensity, nullptr},
    {43, "Oxygen Saturation [%]", OXYSATUR, ocOxygenSaturationPercent, nullptr},
    {44, "Oxygen Saturation [umol/kg]", OXYSATUR, ocOxygenSaturation, nullptr},
    {47, "Potential Density Anomaly ~$s~# [kg/m\u00B3]", TEOS_POTDENSITY, ocPotDensitySP, ocPotDensitySA},
    {48, "Potential Temperature ~$q~# [degC]", TEOS_POTTEMP, ocPotTempSP, ocPotTempSA},
    {49, "Practical Salinity from Absolute Salinity [psu]", TEOS_PSALFROMABSSAL, ocPracticalSalinityFromSA, nullptr},
    {50, "Practical Salinity from Conductivity [psu]", TEOS_PSALFROMCOND, ocPracticalSalinityFromC, nullptr},
    {51, "Preformed Salinity S~_* [g/kg]", TEOS_PRESAL, ocPreformedSalinity, nullptr},
    {52, "Pressure from Depth [dbar]", TEOS_PRESSURE, ocPressureFromDepth, nullptr},
    {53, "Reference Salinity S~_R [g/kg]", TEOS_REFSAL, ocReferenceSalinity, nullptr},
    {55, "Saline Contraction Coefficient ~$b~^Q~# [10~^-~^3 kg/g]", TEOS_CONTRACTIONCOEFF, ocContractionCoeffSP,
     ocContractionCoeffSA},
    {56, "SF6 Partial Pressure [pptv]", SF6PPRESS, ocTraceGasPartialPressure<TG_SF6>, nullptr},
    {57, "SF6 Saturation [%]", SF6SATUR, ocTraceGasSaturationPercent<TG_SF6>, nullptr},
    {58, "SF6 Saturation [fmol/kg]", SF6SATUR, ocTraceGasSaturation<TG_SF6>, nullptr},
    {59, "SF6 Solubility F [mol/kg/atm]", NONE, ocTraceGasSolubility<TG_SF6>, nullptr},
    {60, "Sound Speed c [m/s]", TEOS_SOUNDVEL, ocSoundSpeedSP, ocSoundSpeedSA},
    {61, "Specific Heat Capacity C~_p [J/(kg degC)]", TEOS_SPECIFICHEAT, ocSpecificHeatSP, ocSpecificHeatSA},
    {62, "Specific Volume [cm\u00B3/g]", NONE, ocSpecificVolumeSP, ocSpecificVolumeSA},
    {63, "Specific Volume Anomaly ~$d~# [10~^-~^6 m~^3/kg]", TEOS_SPECIFICVOLANOM, ocSpecificVolumeAnomSP,
     ocSpecificVolumeAnomSA},
    {64, "Spiciness \u03C0", SPICINESS, ocSpiciness, nullptr},
    {65, "Thermal Expansion Coefficient ~$a~^Q~# [10~^-~^6 K~^-~^1]", TEOS_EXPANSIONCOEFF, ocExpansionCoeffSP,
     ocExpansionCoeffSA},
    {66, "Thermobaric Coefficient T~$~^Q~#~_b [10~^-~^1~^2 1/(K Pa)]", TEOS_THERMOBARICCOEFF, ocThermobaricCoeffSP,
     ocThermobaricCoeffSA},
};

// The carbonate quantities in list order: position in the main list, id, name stem and unit, function and
// the pairs in which the quantity is itself a member.
struct CarbonEntry
{
    int position;
    int id;
    const char* stem;
    const char* unit;
    OCFunction function;
    // Indices into pairTexts. The alkalinity has 0, 1, 2 and 6, the four pairs that name ALK,
    // because there it is an input and not a result.
    std::set<int> pairsWithoutFunction;
};

// The place in this array is also the first index into the carbonate lists: lists[9] is pH, the
// tenth line here. The lines must therefore stay in this order.
const CarbonEntry carbonEntries[ocCarbonQuantityCount] = {
    {2, TALK_ANYP, "Alkalinity", " [umol/kg]", ocAlkalinity, {0, 1, 2, 6}},
    {25, CO2_ANYP, "CO2*", " [umol/kg]", ocCO2, {}},
    {26, CO3_ANYP, "CO3--", " [umol/kg]", ocCO3, {}},
    {31, TCO2_ANYP, "DIC", " [umol/kg]", ocDIC, {0, 3, 4, 7}},
    {32, FCO2_ANYP, "fCO2", " [uatm]", ocFCO2, {2, 4, 5}},
    {35, HCO3_ANYP, "HCO3-", " [umol/kg]", ocHCO3, {}},
    {41, OMEGAA_ANYP, "Omega_A", "", ocOmegaAragonite, {}},
    {42, OMEGAC_ANYP, "Omega_C", "", ocOmegaCalcite, {}},
    {45, PCO2_ANYP, "pCO2", " [uatm]", ocPCO2, {6, 7, 8}},
    {46, PH_ANYP, "pH", "", ocPH, {1, 3, 5, 8}},
    {54, REVELLEFAC_ANYP, "Revelle Factor", "", ocRevelleFactor, {}},
};

// Indexed by the stored number of the pair, which is not its row in the settings form: ALK,pCO2 is
// number 6, but stands in row 3 there.
const char* const pairTexts[ocCarbonPairCount] = {"ALK,DIC",  "ALK,pH",   "ALK,fCO2", "DIC,pH", "DIC,fCO2",
                                                  "fCO2,pH",  "ALK,pCO2", "DIC,pCO2", "pCO2,pH"};

// Input rows of every carbonate entry of each pair.
const QList<int> carbonInputs[ocCarbonPairCount] = {
    {4, 5, 7, 13, 14, 12, 11},         {4, 5, 7, 13, 14, 12, 21, 22, 23}, {4, 5, 7, 13, 14, 12, 19, 22, 23},
    {4, 5, 7, 13, 14, 11, 21, 22, 23}, {4, 5, 7, 13, 14, 11, 19, 22, 23}, {4, 5, 7, 13, 14, 19, 21, 22, 23},
    {4, 5, 7, 13, 14, 12, 20, 22, 23}, {4, 5, 7, 13, 14, 11, 20, 22, 23}, {4, 5, 7, 13, 14, 20, 21, 22, 23},
};

// The entries that ask for input 7 with practical and for input 24 with absolute salinity. They
// are the ones with two functions in fixedEntries, so both places must change together.
const std::set<int> twoVariantPositions = {1, 4, 28, 33, 36, 37, 38, 39, 47, 48, 55, 60, 61, 62, 63, 65, 66};

bool isCarbonPosition(int position)
{
    for (const CarbonEntry& carbon : carbonEntries)
        if (carbon.position == position)
            return true;
    return false;
}

class CatalogueCombination : public testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P(CatalogueCombination, holdsEveryEntryOnceAndListsTheSixtyFiveWithFunctions)
{
    // The parameters are plain numbers, so that salinity type 2, which has no name, can be passed
    // as well.
    const SalinityType salinity = static_cast<SalinityType>(std::get<0>(GetParam()));
    const int pair = std::get<1>(GetParam());
    const OCCarbonFunctionLists lists = ocCarbonFunctionLists();
    // One list for each carbonate quantity, with one entry for each of the nine pairs.
    for (const QList<OCFunctionInfo>& list : lists)
        EXPECT_EQ(list.size(), 9);

    QList<OCFunctionInfo> list = ocFunctionList(salinity, pairOf(pair), lists);
    ocInstallCarbonEntries(list, lists, pairOf(pair));
    ASSERT_EQ(list.size(), 67);
    // Eleven ids, as many as there are carbonate quantities. Each must belong to exactly one entry
    // of the whole list, so that installing the pair neither drops nor doubles one.
    for (int id = 84; id <= 94; ++id)
        EXPECT_EQ(std::count_if(list.begin(), list.end(), [id](const OCFunctionInfo& e) { return e.id == id; }), 1)
            << id;

    for (const FixedEntry& fixed : fixedEntries) {
        const OCFunctionInfo& entry = list.at(fixed.position);
        EXPECT_EQ(entry.name, QString::fromUtf8(fixed.name)) << fixed.position;
        EXPECT_EQ(entry.id, fixed.id) << fixed.position;
        // Whatever is not practical counts as absolute, so type 2 takes the second function too. A
        // null second function means that one function serves both.
        const OCFunction expected = salinity != practical && fixed.absolute ? fixed.absolute : fixed.practical;
        EXPECT_EQ(entry.function, expected) << fixed.position;
        if (twoVariantPositions.count(fixed.position)) {
            // Exactly one of the two salinities may be asked for: 24 is the absolute, 7 the
            // practical one.
            EXPECT_EQ(entry.inputIds.contains(24), salinity != practical) << fixed.position;
            EXPECT_EQ(entry.inputIds.contains(7), salinity == practical) << fixed.position;
        }
    }

    int withoutFunction = 0;
    for (int q = 0; q < ocCarbonQuantityCount; ++q) {
        const CarbonEntry& carbon = carbonEntries[q];
        const OCFunctionInfo& entry = list.at(carbon.position);
        // For pair 1, the Revelle factor becomes Revelle Factor(ALK,pH), with nothing after the
        // bracket because its unit is empty.
        EXPECT_EQ(entry.name, QString::fromLatin1(carbon.stem) + '(' + pairTexts[pair] + ')' + carbon.unit);
        EXPECT_EQ(entry.id, carbon.id);
        // All entries of a pair share their inputs: first 4, 5, 7, 13 and 14, then the two members
        // of the pair, then input pressure 22 and input temperature 23. Only ALK,DIC goes without
        // the last two. Input 7, the practical salinity, stays even when the salinity type is
        // absolute.
        EXPECT_EQ(entry.inputIds, carbonInputs[pair]) << entry.name.toStdString();
        const bool member = carbon.pairsWithoutFunction.count(pair) > 0;
        EXPECT_EQ(entry.function, member ? nullptr : carbon.function) << entry.name.toStdString();
        withoutFunction += member;
    }
    // Both members of a pair are themselves carbonate quantities, so two entries have no function,
    // which leaves 67 - 2 = 65 rows.
    EXPECT_EQ(withoutFunction, 2);

    const OCFunctionRows rows = ocFunctionRows(list);
    ASSERT_EQ(rows.texts.size(), 65);
    ASSERT_EQ(rows.functionIndex.size(), 65);
    int fixedRows = 0;
    for (int row = 0; row < rows.functionIndex.size(); ++row) {
        const int position = rows.functionIndex.at(row);
        // Strictly rising positions mean that the rows keep the order of the catalogue and that no
        // entry is listed twice.
        if (row > 0) {
            EXPECT_LT(rows.functionIndex.at(row - 1), position);
        }
        EXPECT_NE(list.at(position).function, nullptr);
        EXPECT_EQ(rows.texts.at(row), toQString(list.at(position).name));
        // The bool adds 0 or 1. Of the 65 rows, 9 are the carbonate quantities outside the pair,
        // which leaves the 56 fixed entries.
        fixedRows += !isCarbonPosition(position);
    }
    EXPECT_EQ(fixedRows, 56);
}

// 3 salinity types times 9 pairs make 27 runs; Range() leaves out its end value.
INSTANTIATE_TEST_SUITE_P(AllSettings, CatalogueCombination,
                         testing::Combine(testing::Values(0, 1, 2), testing::Range(0, ocCarbonPairCount)));

TEST(OCFunctionCatalogue, carbonateEntriesOfThePart)
{
    const QList<OCFunctionInfo> pair0 = catalogue(practical, OCSAlkDic);
    EXPECT_EQ(pair0.at(2).name, QStringLiteral("Alkalinity(ALK,DIC) [umol/kg]"));
    // The entry keeps its name and description without a function; it is ocFunctionRows() that
    // passes over it.
    EXPECT_EQ(pair0.at(2).function, nullptr);
    EXPECT_EQ(pair0.at(31).name, QStringLiteral("DIC(ALK,DIC) [umol/kg]"));
    EXPECT_EQ(pair0.at(2).description,
              QStringLiteral("Total Alkalinity for seawater at given Pressure/Depth, Temperature, Salinity, Total "
                             "Alkalinity, Dissolved Inorganic Carbon, Phospate, and Silicate."));

    const QStringList pair5 = ocFunctionRows(catalogue(practical, OCSFco2Ph)).texts;
    // Both members of the pair are missing from the rows, while pCO2 is still offered although
    // fCO2 is given.
    EXPECT_FALSE(pair5.contains(QStringLiteral("fCO2(fCO2,pH) [uatm]")));
    EXPECT_FALSE(pair5.contains(QStringLiteral("pH(fCO2,pH)")));
    EXPECT_TRUE(pair5.contains(QStringLiteral("pCO2(fCO2,pH) [uatm]")));
    // Fugacity and partial pressure are not each other.
    EXPECT_TRUE(ocFunctionRows(catalogue(practical, OCSAlkPco2)).texts.contains(QStringLiteral("fCO2(ALK,pCO2) [uatm]")));
    EXPECT_TRUE(ocFunctionRows(catalogue(practical, OCSAlkFco2)).texts.contains(QStringLiteral("pCO2(ALK,fCO2) [uatm]")));

    const QList<OCFunctionInfo> pair8 = catalogue(absolute, OCSPco2Ph);
    const OCFunctionRows rows8 = ocFunctionRows(pair8);
    int carbonRows = 0;
    for (int position : rows8.functionIndex) {
        if (isCarbonPosition(position)) {
            ++carbonRows;
            EXPECT_EQ(pair8.at(position).inputIds, (QList<int>{4, 5, 7, 13, 14, 20, 21, 22, 23}));
        }
    }
    // Eleven quantities less pCO2 and pH, the members of this pair.
    EXPECT_EQ(carbonRows, 9);

    const OCCarbonFunctionLists lists = ocCarbonFunctionLists();
    // The first index is the quantity, the second the pair: 9 is pH and 3 is DIC,pH. The text
    // exists although pH is an input of that pair and so has no function there.
    EXPECT_EQ(lists[9][3].description,
              QStringLiteral("pH [total scale] for seawater at given Pressure/Depth, Temperature, Salinity, Dissolved "
                             "Inorganic Carbon, pH, Phospate, and Silicate."));
    EXPECT_EQ(lists[6][5].name, QStringLiteral("Omega_A(fCO2,pH)"));
    EXPECT_EQ(lists[10][1].name, QStringLiteral("Revelle Factor(ALK,pH)"));
    EXPECT_EQ(lists[1][7].name, QStringLiteral("CO2*(DIC,pCO2) [umol/kg]"));
    EXPECT_EQ(lists[3][1].name, QStringLiteral("DIC(ALK,pH) [umol/kg]"));
}

TEST(OCFunctionCatalogue, fixedEntriesOfThePart)
{
    const QList<OCFunctionInfo> sp = catalogue(practical, OCSAlkDic);
    const QList<OCFunctionInfo> sa = catalogue(absolute, OCSAlkDic);
    // From practical salinity, the conversion to absolute salinity needs longitude 15 and latitude
    // 16. When the absolute salinity is given, both drop out.
    EXPECT_EQ(sp.at(28).inputIds, (QList<int>{4, 5, 7, 15, 16}));
    EXPECT_EQ(sa.at(28).inputIds, (QList<int>{4, 5, 24}));
    // Here the temperature changes along with the salinity: potential temperature 6 goes with
    // practical salinity, conservative temperature 25 with absolute salinity. The order of the ids
    // matters, since it is the order in which values reach the function.
    EXPECT_EQ(sp.at(37).inputIds, (QList<int>{4, 6, 7}));
    EXPECT_EQ(sa.at(37).inputIds, (QList<int>{4, 25, 24}));
    EXPECT_EQ(sp.at(37).description, QStringLiteral("In situ temperature for seawater at given Pressure/Depth, "
                                                    "Potential Temperature, and Salinity."));
    EXPECT_EQ(sa.at(37).description, QStringLiteral("In situ temperature for seawater at given Pressure/Depth, "
                                                    "Conservative Temperature, and Absolute Salinity.") +
                                         R);

    // Entries whose inputs are the same for both salinity types. SF6 reads its concentration from
    // input 18, in fmol/kg, and CFC-113 from input 9, in pmol/kg.
    struct
    {
        const char* name;
        QList<int> inputs;
    } fixedRows[] = {
        {"Reference Salinity S~_R [g/kg]", {7}},    {"Coriolis Parameter f [rad/s]", {16}},
        {"Pressure from Depth [dbar]", {0, 16}},   {"Depth from Pressure [m]", {1, 16}},
        {"Gravity [m/s\u00B2]", {1, 16}},          {"SF6 Partial Pressure [pptv]", {4, 5, 7, 18}},
        {"SF6 Saturation [%]", {4, 5, 7, 18, 10}}, {"CFC-113 Saturation [%]", {4, 5, 7, 9, 10}},
    };
    for (const auto& row : fixedRows) {
        for (const QList<OCFunctionInfo>* list : {&sp, &sa}) {
            const OCFunctionInfo* entry = byName(*list, QString::fromUtf8(row.name));
            ASSERT_NE(entry, nullptr) << row.name;
            EXPECT_EQ(entry->inputIds, row.inputs) << row.name;
        }
    }

    const OCFunctionRows rows = ocFunctionRows(sp);
    // Row and position agree only at the start. With pair 0, position 2 is the alkalinity without
    // a function, so row 2 already shows position 3.
    EXPECT_EQ(rows.functionIndex.at(1), 1);
    // The rows show converted markup: ~$G~# becomes a capital gamma and S~_A becomes plain SA.
    EXPECT_EQ(rows.texts.at(1), QString::fromUtf8("Adiabatic lapse rate \u0393 [mdegC/dbar]"));
    EXPECT_EQ(rows.texts.at(0), QStringLiteral("Absolute Salinity SA [g/kg]"));

    EXPECT_EQ(sp.at(27).description, QStringLiteral("Calculates conductivity for seawater at given Pressure/Depth, "
                                                    "Temperature, and Salinity") +
                                         R);
    EXPECT_TRUE(sp.at(64).description.startsWith(
        QString::fromUtf8("Spiciness \u03C0 for seawater at given Pressure/Depth, Temperature and Salinity.\n\nRef: ")));
    EXPECT_TRUE(sp.at(64).description.endsWith(
        QStringLiteral("\n\nCheckvalue: spiciness(p=0,t=15,s=33)=0.54458641375")));
    EXPECT_EQ(sp.at(0).description, QStringLiteral("Absolute salinity from practical salinity.") + R);
    EXPECT_EQ(sa.at(62).description,
              QStringLiteral("Specific volume [cm3/g] for seawater at given Pressure/Depth, Temperature and Salinity.") +
                  R);
    // The description is shared by both salinity types, although function and salinity input
    // differ.
    EXPECT_EQ(sp.at(47).description, sa.at(47).description);
    EXPECT_TRUE(sp.at(47).description.startsWith(QStringLiteral("Potential density=(rho [kg/m3] - 1000)")));
    EXPECT_EQ(sp.at(3).description,
              QStringLiteral("Difference between the measured Oxygen concentration and the oxygen saturation "
                             "concentration at the given Pressure/Depth, Temperature, and Salinity."));
    EXPECT_TRUE(sp.at(38).description.endsWith(QStringLiteral("at p=0 (the surface).") + R));
    EXPECT_TRUE(sp.at(40).description.contains(QStringLiteral("JPO, 27 (2), 237-263, 1997")));
    EXPECT_TRUE(sp.at(44).description.contains(QStringLiteral(" and Salinity.\n\nRef: ")));
    EXPECT_TRUE(sp.at(44).description.contains(QStringLiteral("Deep Sea Res., 17, 721-735, 1970")));

    // The positions whose description ends in the TEOS-10 reference, the others without it.
    const std::set<int> withReference = {0,  1,  4,  27, 28, 29, 30, 33, 34, 36, 38, 39, 47, 48, 49, 50,
                                         51, 52, 53, 55, 60, 61, 62, 63, 65, 66};
    for (const FixedEntry& fixed : fixedEntries) {
        // Works in both directions: a position in the set must end in the reference, any other
        // must not. Position 37 was checked above for both salinity types, whose texts differ in
        // just this point.
        if (fixed.position != 37) {
            EXPECT_EQ(sp.at(fixed.position).description.endsWith(R), withReference.count(fixed.position) > 0)
                << fixed.position;
        }
    }
}

TEST(OCFunctionCatalogue, traceGasTextsNameTheirGas)
{
    const QList<OCFunctionInfo> list = catalogue(practical, OCSAlkDic);
    EXPECT_EQ(list.at(13).description, QStringLiteral("CFC-113 partial pressure for seawater at given Pressure/Depth, "
                                                      "Temperature, Salinity, and CFC-113 Gas Concentration."));
    EXPECT_EQ(list.at(22).description,
              QStringLiteral("CH4 saturation for seawater at given Pressure/Depth, Temperature, Salinity, CH4 Gas "
                             "Concentration, and CH4 Atmospheric Mixing Ratio in moist air."));
    EXPECT_EQ(list.at(58).description,
              QStringLiteral("SF6 saturation concentration for seawater at the ocean surface and given Temperature, "
                             "Salinity and SF6 Atmospheric Mixing Ratio in moist air."));
    // The citation must be the very end of the text, so the TEOS-10 reference must not follow it.
    struct
    {
        int position;
        const char* start;
        const char* citation;
    } solubilities[] = {
        {8, "CFC-10 solubility", "Deep Sea Res., 45, 1285-1302, 1998"},
        {12, "CFC-11 solubility", "Deep Sea Res., 32, 1485-1497, 1985"},
        {16, "CFC-113 solubility", "Deep Sea Res., 42, 1151-1161, 1995"},
        {20, "CFC-12 solubility", "Deep Sea Res., 32, 1485-1497, 1985"},
        {24, "CH4 solubility", "J. Chem. Eng. Data, 24, 356-, 1979"},
        {59, "SF6 solubility", "Deep Sea Res. I, 49, 175-187, 2002"},
    };
    for (const auto& s : solubilities) {
        // A reference into the list, which lives until the end of the test.
        const QString& text = list.at(s.position).description;
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(s.start) +
                                    " function value F for seawater at given Pressure/Depth, Temperature, and "
                                    "Salinity. "))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("1980")));
        EXPECT_TRUE(text.contains(QStringLiteral("\n\nRef: ")));
        EXPECT_TRUE(text.endsWith(QLatin1String(s.citation))) << text.toStdString();
    }
}

// Every position keeps its place: a stored selection survives a change of either setting.
TEST(OCFunctionCatalogue, positionsDoNotDependOnTheSettings)
{
    // Ids are compared because they do not vary with the settings, whereas the names and inputs of
    // the carbonate entries change with the pair.
    const QList<OCFunctionInfo> reference = catalogue(practical, OCSAlkDic);
    for (SalinityType salinity : {practical, absolute, edited}) {
        for (int pair = 0; pair < ocCarbonPairCount; ++pair) {
            const QList<OCFunctionInfo> list = catalogue(salinity, pair);
            for (int i = 0; i < list.size(); ++i)
                EXPECT_EQ(list.at(i).id, reference.at(i).id) << i;
        }
    }
    // Salinity input type 2, from an edited file, is absolute.
    const QList<OCFunctionInfo> two = catalogue(edited, OCSAlkDic);
    // The ids above agree for every salinity type, so only inputs and functions can show that type
    // 2 is treated as absolute.
    const QList<OCFunctionInfo> one = catalogue(absolute, OCSAlkDic);
    for (int i = 0; i < one.size(); ++i) {
        EXPECT_EQ(two.at(i).inputIds, one.at(i).inputIds);
        EXPECT_EQ(two.at(i).function, one.at(i).function);
    }
}

TEST(OCFunctionCatalogue, pairsTheCalculatorDoesNotOfferBuildPairZero)
{
    const OCCarbonFunctionLists lists = ocCarbonFunctionLists();
    const QList<OCFunctionInfo> pair0 = catalogue(practical, OCSAlkDic);
    // Two named enumerators and three plain numbers, all outside the pairs 0 to 8 that the
    // catalogue knows.
    for (int pair : {int(OCSFco2), int(OCSPco2), -1, 11, 1000}) {
        EXPECT_EQ(ocCataloguePair(pairOf(pair)), 0);
        const QList<OCFunctionInfo> list = catalogue(practical, pair);
        ASSERT_EQ(list.size(), pair0.size());
        for (int i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list.at(i).name, pair0.at(i).name) << pair;
            EXPECT_EQ(list.at(i).inputIds, pair0.at(i).inputIds) << pair;
            EXPECT_EQ(list.at(i).function, pair0.at(i).function) << pair;
        }
        // Installing over another pair's list writes pair 0's entries.
        QList<OCFunctionInfo> other = ocFunctionList(practical, OCSPco2Ph, lists);
        // The list starts with pair 8, so names such as Alkalinity(pCO2,pH) must give way to those
        // of ALK,DIC. Leaving the list alone for an unknown pair would fail here.
        ocInstallCarbonEntries(other, lists, pairOf(pair));
        for (const CarbonEntry& carbon : carbonEntries)
            EXPECT_EQ(other.at(carbon.position).name, pair0.at(carbon.position).name);
    }
    // The calculator's own pairs map to themselves, so the fallback to 0 is confined to the
    // numbers outside.
    for (int pair = 0; pair < ocCarbonPairCount; ++pair)
        EXPECT_EQ(ocCataloguePair(pairOf(pair)), pair);
}

// A value for each input row, in the unit of its label.
const double rowValues[27] = {
    1000,  // depth
    1000,  // pressure
    2020,  // time
    100,   // day of year
    1000,  // pressure or depth
    10,    // temperature
    9.9,   // potential temperature
    35,    // practical salinity
    250,   // oxygen
    2.5,   // gas concentration, pmol/kg
    250,   // mixing ratio
    2100,  // DIC
    2300,  // alkalinity
    1,     // phosphate
    10,    // silicate
    -30,   // longitude
    40,    // latitude
    0,     // reference pressure
    1.5,   // gas concentration, fmol/kg
    400,   // fCO2
    410,   // pCO2
    8.0,   // pH
    0,     // input pressure
    20,    // input temperature
    35.17, // absolute salinity
    10,    // conservative temperature
    40,    // conductivity
};

bool sameResult(double a, double b)
{
    // The same bits, or both not a number. A plain == would reject two NaN results, and unlike the
    // comparison of bits it would take 0.0 and -0.0 for equal.
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Calls with exactly the entry's inputs, so that a read past them is caught by the address sanitizer.
double evaluate(OCFunction function, const QList<int>& inputIds, const int* settings)
{
    std::unique_ptr<double[]> inputs(new double[inputIds.size()]);
    // The ids pick the values and their order fixes the places: gravity with {1, 16} gets 1000 and
    // then 40.
    for (int k = 0; k < inputIds.size(); ++k)
        inputs[k] = rowValues[inputIds.at(k)];
    return function(inputs.get(), settings);
}

TEST(OCFunctionCatalogue, everyListedEntryEvaluatesItsFunction)
{
    // The data path is static state. It is set before the first evaluation and cleared again at
    // the end, so that a later test cannot come to depend on it.
    TEOS10::clear();
    TEOS10::setDataPath((installDir() + "include/teos10/gsw_data_v3_0").toLocal8Bit().constData());
    for (SalinityType salinity : {practical, absolute}) {
        for (int pair = 0; pair < ocCarbonPairCount; ++pair) {
            // Coordinate 0, so input 4 is a pressure, then the pair, constant set 3 and number 0
            // for both pH scales. The pair must be the one the catalogue was built for:
            // ocAlkalinity, for instance, serves several pairs and is given nothing but the inputs
            // and these settings.
            const int settings[5] = {0, pair, 3, 0, 0};
            const QList<OCFunctionInfo> list = catalogue(salinity, pair);
            const OCFunctionRows rows = ocFunctionRows(list);
            int results = 0;
            for (int position : rows.functionIndex) {
                const OCFunctionInfo& entry = list.at(position);
                // Looked up in both tables, whose positions do not overlap, so the second loop
                // cannot replace a find of the first. Null means a row that neither table knows.
                OCFunction expected = nullptr;
                for (const FixedEntry& fixed : fixedEntries)
                    if (fixed.position == position)
                        expected = salinity != practical && fixed.absolute ? fixed.absolute : fixed.practical;
                for (const CarbonEntry& carbon : carbonEntries)
                    if (carbon.position == position)
                        expected = carbon.function;
                ASSERT_NE(expected, nullptr) << position;
                const double value = evaluate(entry.function, entry.inputIds, settings);
                // Both calls get the same inputs, so this shows that the entry holds the expected
                // function, not that its numbers are right. Two missing results also count as the
                // same.
                EXPECT_TRUE(sameResult(value, evaluate(expected, entry.inputIds, settings)))
                    << entry.name.toStdString();
                // The missing value is itself a finite number, so both conditions are needed to
                // count real results.
                results += value != QEL::missDOUBLE && std::isfinite(value);
            }
            // Only neutral density, without its reference data here, has no result.
            EXPECT_GE(results, 64) << salinity << " " << pair;
        }
    }
    TEOS10::clear();
}

} // namespace
