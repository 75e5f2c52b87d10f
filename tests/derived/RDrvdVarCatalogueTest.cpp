/*
 * Pins the catalogue of derived variables to tables written out by hand, so that a changed number,
 * text, order or input role shows up as a failure. The enum is read through Qt's meta-object,
 * which lets the tables name kinds as text and catches enumerators that were added, dropped or
 * renumbered. The tests then compare the catalogue records, the trace gas index, the input pairs,
 * the prompts for a kind and the input roles with their expected values. Role numbers run through
 * several tables: the number a record gives as principal input turns up again in the input pairs
 * and in the role lists. The tests share only constant data, so they can run in any order.
 */
#include "derived/RDrvdVariable.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

namespace {
using D = DRVDVART::VarType;
// Marks "no role" both for a record without principal input and for an input pair with a single
// member. Zero can't serve for this, because 0 is a real role, for example the principal input of
// DEPTH.
constexpr int none = QEL::missINT32;

// Looks an enumerator up by its text, so the table below can hold plain strings. A wrong name is
// reported but doesn't stop the test: keyToValue returns -1 for it, which is also the number of
// NONE, and the caller goes on with that kind.
D kindNamed(const char* name)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<DRVDVART::VarType>().keyToValue(name, &ok);
    // The flag is the only sign of a failed lookup, since the -1 returned for an unknown name is a
    // valid kind number too.
    EXPECT_TRUE(ok) << name;
    return static_cast<D>(value);
}

// Every kind by name and number; view documents store the numbers.
const char* const kindNumbers
    = "NONE=-1 PRESSURE=0 POTTEMP=1 POTDENSITY=2 DYNHEIGHT=3 BVFREQU=4 SOUNDVEL=5 OXYSATUR=6 CFC11SATUR=7 "
      "CFC12SATUR=8 RATIO=9 DERIVATIVE=10 INTEGRAL=11 MACRO=12 TIME=13 DAYOFYEAR=14 LONGITUDE=15 "
      "LATITUDE=16 PATCHES=17 DIFFREF=18 PH_TCO2TALK=19 PCO2_TCO2TALK=20 CO2_TCO2TALK=21 HCO3_TCO2TALK=22 "
      "CO3_TCO2TALK=23 CFC10SATUR=24 CFC113SATUR=25 CH4SATUR=26 CFC11PPRESS=27 CFC12PPRESS=28 "
      "CFC10PPRESS=29 CFC113PPRESS=30 CH4PPRESS=31 SF6SATUR=32 SF6PPRESS=33 DEPTH=40 STATIONNO=41 "
      "TFREEZING=42 SPECIFICHEAT=43 GAMMA_N=44 EXPRESSION=45 CRUISENO=46 INSITUTEMP=47 TIMEVAR=48 "
      "DAYOFYEARVAR=49 DERIVATIVE2=50 QUALITYFLAG=51 POTVORTICITY=60 AOU=61 INSITUDENSITY=62 DAYOFMONTH=63 "
      "DAYOFMONTHVAR=64 MONTHOFYEAR=65 MONTHOFYEARVAR=66 YEAR=67 YEARVAR=68 FCO2_TCO2TALK=69 "
      "OMEGAC_TCO2TALK=70 OMEGAA_TCO2TALK=71 REVELLEFAC_TCO2TALK=72 SPECIFICVOLANOM=73 METAVARVALUE=74 "
      "SPICINESS=75 ADTG=76 DAYTIME=80 DAYTIMEVAR=81 DAYOFWEEK=82 DAYOFWEEKVAR=83 CO2_ANYP=84 CO3_ANYP=85 "
      "FCO2_ANYP=86 HCO3_ANYP=87 OMEGAC_ANYP=88 OMEGAA_ANYP=89 PCO2_ANYP=90 PH_ANYP=91 REVELLEFAC_ANYP=92 "
      "TCO2_ANYP=93 TALK_ANYP=94 FCO2_PCO2=95 PCO2_FCO2=96 TEOS_ABSSAL=101 TEOS_REFSAL=102 TEOS_PRESAL=103 "
      "TEOS_POTTEMP=104 TEOS_CONSTEMP=105 TEOS_INSITUDENSITY=106 TEOS_POTDENSITY=107 TEOS_SOUNDVEL=108 "
      "TEOS_TFREEZING=109 TEOS_PRESSURE=110 TEOS_DEPTH=111 TEOS_SPECIFICHEAT=112 TEOS_SPECIFICVOLANOM=113 "
      "TEOS_ADIABATICLAPSERATE=114 TEOS_EXPANSIONCOEFF=115 TEOS_CONTRACTIONCOEFF=116 "
      "TEOS_ISENTROPICCOMPRESS=117 TEOS_CONDFROMPSAL=118 TEOS_CABBELINGCOEFF=119 TEOS_THERMOBARICCOEFF=120 "
      "TEOS_PSALFROMCOND=121 TEOS_SPECIFICENTHALPY=122 TEOS_DYNAMICENTHALPY=123 TEOS_INTERNALENERGY=124 "
      "TEOS_ENTROPY=125 TEOS_MELTINGENTHALPY=126 TEOS_EVAPENTHALPY=127 TEOS_BRINEABSSAL=128 "
      "TEOS_INSITUTEMPFROMCT=129 TEOS_PSALFROMABSSAL=130 TEOS_TURNERANGLE=131 TEOS_STABILITYRATIO=132 "
      "TEOS_SPICINESS0=133 TEOS_SPICINESS1=134 TEOS_SPICINESS2=135 AGGREGATEDVAR=140 INTERPOLATEDVAR=141 "
      "CONVERTEDVAR=142 DATAERRORVAR=143 SDNAGGREGATEDVAR=144 STRINGID=145 SECTION_COORDINATE=200 ";

// The catalogue in menu order: number, kind, name, units, decimals, needed inputs (P pressure,
// T temperature, S salinity), role of the principal input, inputs of a legacy record.
struct Record
{
    // Position in the menu, counted from 1. It only labels failure messages; the order itself is
    // checked by the place of the row in the array, so a row inserted in the middle also calls for
    // renumbering the rows after it.
    int number;
    // Enumerator name, resolved by kindNamed(), so a misspelt one shows up when the test runs and
    // not when it compiles.
    const char* kind;
    const char* name;
    const char* units;
    int decimals;
    // Searched for the letters P, T and S one by one, so the commas are only for reading and "-"
    // matches none of them. "P,S" gives the flags 1, 0, 1 for pressure, temperature and salinity.
    const char* needs;
    // Role number as text, where a lone "-" means none. Text is used because both 0 and negative
    // numbers are valid roles: "0" belongs to DEPTH and "-95" to QUALITYFLAG.
    const char* principal;
    // Compared with minInputCount. It can't be worked out from the needed inputs: TEOS_ABSSAL
    // needs pressure and salinity but has 1 here, while RATIO needs none of the three and has 2.
    int legacyInputs;
};
// Row i must describe entry i of the catalogue, so a new derived variable has to be inserted here
// at its menu position and not appended. The number of rows also sets the expected size of the
// catalogue.
const Record records[] = {
    {1, "AGGREGATEDVAR", "Aggregated Variable", "", 2, "-", "-", 0},
    {2, "TALK_ANYP", "Alkalinity (any C input pair)", "~$m~#mol/kg", 1, "P,T,S", "-", 5},
    {3, "AOU", "AOU", "~$m~#mol/kg", 1, "P,T,S", "5", 4},
    {4, "BVFREQU", "Brunt-Vaisala Frequency", "cycl/h", 2, "P,T,S", "-", 3},
    {5, "CFC11SATUR", "CFC-11 Saturation", "%", 1, "P,T,S", "11", 4},
    {6, "CFC12SATUR", "CFC-12 Saturation", "%", 1, "P,T,S", "12", 4},
    {7, "CFC10SATUR", "CFC-10 Saturation", "%", 1, "P,T,S", "13", 4},
    {8, "CFC113SATUR", "CFC-113 Saturation", "%", 1, "P,T,S", "14", 4},
    {9, "CH4SATUR", "CH4 Saturation", "%", 1, "P,T,S", "15", 4},
    {10, "CO2_ANYP", "CO~_2~^* (any C input pair)", "~$m~#mol/kg", 1, "P,T,S", "-", 5},
    {11, "CO3_ANYP", "CO~_3~^-~^- (any C input pair)", "~$m~#mol/kg", 1, "P,T,S", "-", 5},
    {12, "CONVERTEDVAR", "Converted Variable", "", 2, "-", "-", 1},
    {13, "CRUISENO", "Cruise ID", "", 0, "-", "-", 0},
    {14, "DATAERRORVAR", "Data Error Value", "", 2, "-", "-95", 1},
    {15, "DAYOFMONTH", "Day of Month (station date)", "days", 1, "-", "-", 0},
    {16, "DAYOFMONTHVAR", "Day of Month (time variable)", "days", 1, "-", "-94", 1},
    {17, "DAYOFWEEK", "Day of Week (station date)", "days", 1, "-", "-", 0},
    {18, "DAYOFWEEKVAR", "Day of Week (time variable)", "days", 1, "-", "-94", 1},
    {19, "DAYOFYEAR", "Day of Year (station date)", "days", 1, "-", "-", 0},
    {20, "DAYOFYEARVAR", "Day of Year (time variable)", "days", 1, "-", "-94", 1},
    {21, "DAYTIME", "Day Time (station date)", "hours", 1, "-", "-", 0},
    {22, "DAYTIMEVAR", "Day Time (time variable)", "hours", 1, "-", "-94", 1},
    {23, "DEPTH", "Depth from Pressure (EOS80)", "m", 0, "-", "0", 1},
    {24, "DERIVATIVE", "Derivative", "", 4, "-", "-98", 2},
    {25, "DERIVATIVE2", "Derivative (2nd)", "", 4, "-", "-98", 2},
    {26, "TCO2_ANYP", "DIC (any C input pair)", "~$m~#mol/kg", 1, "P,T,S", "-", 5},
    {27, "DIFFREF", "Difference from Reference", "", 3, "-", "-", 1},
    {28, "DYNHEIGHT", "Dynamic Height", "dyn m", 3, "P,T,S", "-", 3},
    {29, "EXPRESSION", "Expression", "", 3, "-", "-", 0},
    {30, "FCO2_ANYP", "fCO~_2 (any C input pair)", "~$m~#Atm", 1, "P,T,S", "-", 5},
    {31, "FCO2_PCO2", "fCO~_2 (pCO~_2)", "~$m~#Atm", 1, "P,T,S", "30", 5},
    {32, "TFREEZING", "Freezing Temperature (EOS80)", "degC", 2, "P,S", "-", 2},
    {33, "HCO3_ANYP", "HCO~_3~^- (any C input pair)", "~$m~#mol/kg", 1, "P,T,S", "-", 5},
    {34, "INSITUDENSITY", "In situ Density Anomaly (EOS80)", "kg/m~^3", 3, "P,T,S", "-", 3},
    {35, "INSITUTEMP", "In situ Temperature (EOS80)", "degC", 2, "P,T,S", "-", 3},
    {36, "INTEGRAL", "Integral", "", 1, "-", "-97", 2},
    {37, "INTERPOLATEDVAR", "Interpolated Variable", "", 2, "-", "-96", 2},
    {38, "LATITUDE", "Latitude", "degrees_North", 2, "-", "-", 0},
    {39, "LONGITUDE", "Longitude", "degrees_East", 2, "-", "-", 0},
    {40, "MACRO", "Macro File", "", 3, "-", "-", 0},
    {41, "METAVARVALUE", "Meta Variable Value", "", 3, "-", "-", 0},
    {42, "MONTHOFYEAR", "Month of Year (station date)", "months", 1, "-", "-", 0},
    {43, "MONTHOFYEARVAR", "Month of Year (time variable)", "months", 1, "-", "-94", 1},
    {44, "GAMMA_N", "Neutral Density ~$g~#~^n", "kg/m~^3", 3, "P,T,S", "-", 3},
    {45, "OMEGAA_ANYP", "Omega~_A (any C input pair)", "", 2, "P,T,S", "-", 5},
    {46, "OMEGAC_ANYP", "Omega~_C (any C input pair)", "", 2, "P,T,S", "-", 5},
    {47, "OXYSATUR", "Oxygen Saturation", "%", 1, "P,T,S", "5", 4},
    {48, "PATCHES", "Patches", "", 0, "-", "-", 0},
    {49, "CFC11PPRESS", "pCFC-11", "pptv", 1, "P,T,S", "11", 4},
    {50, "CFC12PPRESS", "pCFC-12", "pptv", 1, "P,T,S", "12", 4},
    {51, "CFC10PPRESS", "pCFC-10", "pptv", 1, "P,T,S", "13", 4},
    {52, "CFC113PPRESS", "pCFC-113", "pptv", 1, "P,T,S", "14", 4},
    {53, "CH4PPRESS", "pCH4", "ppbv", 1, "P,T,S", "15", 4},
    {54, "PCO2_ANYP", "pCO~_2 (any C input pair)", "~$m~#Atm", 1, "P,T,S", "-", 5},
    {55, "PCO2_FCO2", "pCO~_2 (fCO~_2)", "~$m~#Atm", 1, "P,T,S", "29", 5},
    {56, "PH_ANYP", "pH (any C input pair)", "", 3, "P,T,S", "-", 5},
    {57, "POTDENSITY", "Potential Density Anomaly (EOS80)", "kg/m~^3", 3, "P,T,S", "-", 3},
    {58, "POTTEMP", "Potential Temperature (EOS80)", "degC", 2, "P,T,S", "-", 3},
    {59, "POTVORTICITY", "Potential Vorticity Q", "10~^-~^1~^2 m~^-~^1 s~^-~^1", 2, "P,T,S", "-", 3},
    {60, "PRESSURE", "Pressure from Depth (EOS80)", "dbar", 0, "-", "1", 1},
    {61, "SF6PPRESS", "pSF6", "pptv", 1, "P,T,S", "27", 4},
    {62, "QUALITYFLAG", "Quality Flag Value", "", 0, "-", "-95", 1},
    {63, "RATIO", "Ratio", "", 2, "-", "-100", 2},
    {64, "REVELLEFAC_ANYP", "Revelle Factor (any C input pair)", "", 2, "P,T,S", "-", 5},
    {65, "SF6SATUR", "SF6 Saturation", "%", 1, "P,T,S", "27", 4},
    {66, "SOUNDVEL", "Sound Speed (EOS80)", "m/s", 0, "P,T,S", "-", 3},
    {67, "SPECIFICHEAT", "Specific Heat Capacity Cp (EOS80)", "J/(kg degC)", 1, "P,T,S", "-", 3},
    {68, "SPECIFICVOLANOM", "Specific Volume Anomaly (EOS80)", "10~^-~^6 m~^3/kg", 4, "P,T,S", "-", 3},
    {69, "SPICINESS", "Spiciness ~$p~#", "", 3, "P,T,S", "-", 3},
    {70, "STRINGID", "String ID", "", 0, "-", "-", 1},
    {71, "STATIONNO", "Station Number", "", 0, "-", "-", 0},
    {72, "TIME", "Time (station date/time)", "years since 0000-01-01", 4, "-", "-", 0},
    {73, "TIMEVAR", "Time (time variable)", "years since 0000-01-01", 4, "-", "-94", 1},
    {74, "YEAR", "Year (station date)", "", 0, "-", "-", 0},
    {75, "YEARVAR", "Year (time variable)", "", 0, "-", "-94", 1},
    {76, "TEOS_ABSSAL", "Absolute Salinity S~_A", "g/kg", 3, "P,S", "-", 1},
    {77, "TEOS_BRINEABSSAL", "Absolute Salinity at Freezing Point", "g/kg", 3, "P,T", "-", 2},
    {78, "TEOS_ADIABATICLAPSERATE", "Adiabatic Lapse Rate ~$G~#", "mdegC/dbar", 3, "P,T,S", "-", 3},
    {79, "TEOS_CABBELINGCOEFF", "Cabbeling Coefficient C~$~^Q~#~_b", "10~^-~^6 K~^-~^2", 3, "P,T,S", "-", 3},
    {80, "TEOS_CONDFROMPSAL", "Conductivity from Practical Salinity", "mS/cm", 4, "P,T,S", "-", 3},
    {81, "TEOS_CONSTEMP", "Conservative Temperature ~$Q~#", "degC", 2, "P,T,S", "-", 3},
    {82, "TEOS_DEPTH", "Depth from Pressure", "m", 0, "-", "0", 1},
    {83, "TEOS_DYNAMICENTHALPY", "Dynamic Enthalpy", "kJ/kg", 4, "P,T,S", "-", 3},
    {84, "TEOS_TFREEZING", "Freezing Temperature ~$Q~#~^f", "degC", 2, "P,S", "-", 2},
    {85, "TEOS_INSITUDENSITY", "In situ Density Anomaly", "kg/m~^3", 3, "P,T,S", "-", 3},
    {86, "TEOS_INSITUTEMPFROMCT", "In situ Temperature from Conservative Temperature", "degC", 2, "P", "-", 3},
    {87, "TEOS_ISENTROPICCOMPRESS", "Isentropic Compressibility ~$k~#", "10~^-~^1~^0 Pa~^-~^1", 4, "P,T,S", "-", 3},
    {88, "TEOS_EVAPENTHALPY", "Latent Heat of Evaporation", "kJ/kg", 2, "P,T,S", "-", 3},
    {89, "TEOS_MELTINGENTHALPY", "Latent Heat of Melting", "kJ/kg", 3, "P,S", "-", 2},
    {90, "TEOS_POTDENSITY", "Potential Density Anomaly ~$s~#", "kg/m~^3", 3, "P,T,S", "-", 3},
    {91, "TEOS_POTTEMP", "Potential Temperature ~$q~#", "degC", 2, "P,T,S", "-", 3},
    {92, "TEOS_PSALFROMABSSAL", "Practical Salinity from Absolute Salinity", "PSS-78", 3, "P", "-48", 2},
    {93, "TEOS_PSALFROMCOND", "Practical Salinity from Conductivity", "PSS-78", 3, "P,T", "37", 3},
    {94, "TEOS_PRESAL", "Preformed Salinity S~_*", "g/kg", 3, "P,S", "-", 1},
    {95, "TEOS_PRESSURE", "Pressure from Depth", "dbar", 0, "-", "1", 1},
    {96, "TEOS_REFSAL", "Reference Salinity S~_R", "g/kg", 3, "P,S", "-", 1},
    {97, "TEOS_CONTRACTIONCOEFF", "Saline Contraction Coefficient ~$b~^Q~#", "10~^-~^3 kg/g", 4, "P,T,S", "-", 3},
    {98, "TEOS_SOUNDVEL", "Sound Speed c", "m/s", 0, "P,T,S", "-", 3},
    {99, "TEOS_SPECIFICENTHALPY", "Specific Enthalpy h", "kJ/kg", 3, "P,T,S", "-", 3},
    {100, "TEOS_ENTROPY", "Specific Entropy ~$h~#", "J/(kg*K)", 3, "P,T,S", "-", 3},
    {101, "TEOS_SPECIFICHEAT", "Specific Heat Capacity C~_p", "J/(kg degC)", 1, "P,T,S", "-", 3},
    {102, "TEOS_INTERNALENERGY", "Specific Internal Energy u", "kJ/kg", 3, "P,T,S", "-", 3},
    {103, "TEOS_SPECIFICVOLANOM", "Specific Volume Anomaly ~$d~#", "10~^-~^6 m~^3/kg", 4, "P,T,S", "-", 3},
    {104, "TEOS_SPICINESS0", "Spiciness ~$t~#~_0", "", 3, "P,T,S", "-", 3},
    {105, "TEOS_SPICINESS1", "Spiciness ~$t~#~_1", "", 3, "P,T,S", "-", 3},
    {106, "TEOS_SPICINESS2", "Spiciness ~$t~#~_2", "", 3, "P,T,S", "-", 3},
    {107, "TEOS_STABILITYRATIO", "Stability Ratio R~$~_r", "", 4, "P,T,S", "-", 3},
    {108, "TEOS_EXPANSIONCOEFF", "Thermal Expansion Coefficient ~$a~^Q~#", "10~^-~^6 K~^-~^1", 2, "P,T,S", "-", 3},
    {109, "TEOS_THERMOBARICCOEFF", "Thermobaric Coefficient T~$~^Q~#~_b", "10~^-~^1~^2 1/(K Pa)", 4, "P,T,S", "-", 3},
    {110, "TEOS_TURNERANGLE", "Turner Angle Tu", "deg of rotation", 4, "P,T,S", "-", 3},
};
} // namespace

// Compares the enum with the list in both directions: the count catches an enumerator that the
// list lacks, and the lookup of each pair catches one that was renamed, removed or renumbered.
// Adding a kind therefore means adding its pair to kindNumbers.
TEST(RDrvdVarCatalogue, KindsKeepTheirNamesAndNumbers)
{
    const QMetaEnum meta = QMetaEnum::fromType<DRVDVART::VarType>();
    // The list ends with a space, which would give an empty last piece and a count one too high if
    // empty parts were kept.
    const QStringList pairs = QString::fromLatin1(kindNumbers).split(' ', Qt::SkipEmptyParts);
    // A plain expectation, so that after a wrong count the loop still runs and can name the pair
    // that no longer fits.
    EXPECT_EQ(meta.keyCount(), pairs.size());
    for (const QString& pair : pairs) {
        const QStringList parts = pair.split('=');
        // Stops the test on a malformed pair, because parts.at(1) below must exist.
        ASSERT_EQ(parts.size(), 2) << pair.toStdString();
        bool ok = false;
        EXPECT_EQ(meta.keyToValue(parts.at(0).toLatin1().constData(), &ok), parts.at(1).toInt()) << pair.toStdString();
        // Needed next to the comparison of numbers: if NONE vanished from the enum, the lookup
        // would return -1 and still equal the expected -1.
        EXPECT_TRUE(ok) << pair.toStdString();
    }
}

// Walks the table and the catalogue side by side, and reads each record by position as well as by
// kind. Both ways must give the same content, so a catalogue in the right order with a broken
// lookup by kind fails here too.
TEST(RDrvdVarCatalogue, HoldsEveryRecordInMenuOrder)
{
    const int n = int(sizeof records / sizeof records[0]);
    // Must end the test on a mismatch, since the loop indexes the catalogue with the row numbers
    // of this table.
    ASSERT_EQ(RDrvdVariable::drvdVarInfos.size(), n);
    for (int i = 0; i < n; ++i) {
        const Record& r = records[i];
        const D kind = kindNamed(r.kind);
        const QString needs = QString::fromLatin1(r.needs);
        // The lone "-" is sorted out before the conversion because toInt() returns 0 for text that
        // is no number, and 0 would pass for a real role. "-95" differs from "-" as a whole and
        // converts normally.
        const int principal = QByteArray(r.principal) == "-" ? none : QByteArray(r.principal).toInt();
        // The first element is the record at menu position i, the second the one found by kind;
        // the expectations below run once for each.
        for (const RDrvdVarInfo& info : {RDrvdVariable::drvdVarInfos.at(i), RDrvdVariable::drvdVarInfo(kind)}) {
            // Most expectations below don't print the kind, so this adds the menu number to their
            // messages.
            SCOPED_TRACE(r.number);
            EXPECT_EQ(info.type, kind) << r.kind;
            EXPECT_EQ(info.name, QString::fromUtf8(r.name));
            EXPECT_EQ(info.units, QString::fromUtf8(r.units));
            EXPECT_EQ(info.decimalCount, r.decimals);
            EXPECT_EQ(info.needsPressure, needs.contains('P') ? 1 : 0);
            EXPECT_EQ(info.needsTemperature, needs.contains('T') ? 1 : 0);
            EXPECT_EQ(info.needsSalinity, needs.contains('S') ? 1 : 0);
            EXPECT_EQ(int(info.keyVarID), principal);
            EXPECT_EQ(info.minInputCount, r.legacyInputs);
        }
    }
}

// An enumerator alone doesn't make a catalogue entry: several kinds have a number but no row in
// the table above. Asking for one of them must give a blank record whose type is NONE and not the
// kind asked for, so callers can recognise the miss by the type.
TEST(RDrvdVarCatalogue, KindsWithoutRecordGiveAnEmptyRecordOfKindNone)
{
    // Covers NONE itself, named kinds without a row, and 77, a number between ADTG=76 and
    // DAYTIME=80 that no enumerator uses.
    for (D kind : {DRVDVART::NONE, DRVDVART::PH_TCO2TALK, DRVDVART::REVELLEFAC_TCO2TALK, DRVDVART::ADTG,
                   DRVDVART::SDNAGGREGATEDVAR, DRVDVART::SECTION_COORDINATE, static_cast<D>(77)}) {
        const RDrvdVarInfo info = RDrvdVariable::drvdVarInfo(kind);
        EXPECT_EQ(info.type, DRVDVART::NONE) << kind;
        EXPECT_TRUE(info.name.isEmpty());
        EXPECT_TRUE(info.units.isEmpty());
        // One sum stands for three fields; in the table above these are zero or positive, so a
        // filled record doesn't cancel out to 0.
        EXPECT_EQ(info.decimalCount + info.minInputCount + info.needsPressure, 0);
        // The principal role must be the missing marker here, as a zero would name a real role.
        EXPECT_EQ(int(info.keyVarID), none);
    }
    // A kind that does have a record maps to itself.
    EXPECT_EQ(RDrvdVariable::mappedDerivedVarType(DRVDVART::TEOS_SPICINESS1), DRVDVART::TEOS_SPICINESS1);
}

// The saturation and the partial pressure kind of a gas share one index, for example 4 for both
// CH4SATUR and CH4PPRESS. Kinds that concern no trace gas give 0, the same as CFC-11, so the index
// means something only once the kind is known to be a trace gas kind.
TEST(RDrvdVarCatalogue, TraceGasOfEachKind)
{
    const struct
    {
        D kind;
        int gas;
    } cases[] = {
        {DRVDVART::CFC11SATUR, 0}, {DRVDVART::CFC11PPRESS, 0}, {DRVDVART::CFC12SATUR, 1},  {DRVDVART::CFC12PPRESS, 1},
        {DRVDVART::CFC10SATUR, 2}, {DRVDVART::CFC10PPRESS, 2}, {DRVDVART::CFC113SATUR, 3}, {DRVDVART::CFC113PPRESS, 3},
        {DRVDVART::CH4SATUR, 4},   {DRVDVART::CH4PPRESS, 4},   {DRVDVART::SF6SATUR, 5},    {DRVDVART::SF6PPRESS, 5},
        {DRVDVART::POTTEMP, 0},    {DRVDVART::OXYSATUR, 0},    {DRVDVART::NONE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RDrvdVariable::traceGasType(c.kind), c.gas) << c.kind;
}

// Fixes the order of the input pairs and the numbers of the prompts. The position of a pair
// matters as much as its content, because inputRoles() receives that position as its second
// parameter: 3 selects "DIC,pH" and so the roles 9 and 31.
TEST(RDrvdVarCatalogue, InputPairsAndReferencePrompts)
{
    const struct
    {
        const char* label;
        int first;
        // Holds the missing marker for the last two entries, which consist of a single input.
        int second;
    } pairs[] = {
        {"ALK,DIC", 10, 9},  {"ALK,pH", 10, 31},  {"ALK,fCO2", 10, 29}, {"DIC,pH", 9, 31},
        {"DIC,fCO2", 9, 29}, {"fCO2,pH", 29, 31}, {"ALK,pCO2", 10, 30}, {"DIC,pCO2", 9, 30},
        {"pCO2,pH", 30, 31}, {"fCO2", 29, none},  {"pCO2", 30, none},
    };
    // Checked before the loop, which runs to ocsInputTypeCount and would read past the end of the
    // local table if the constant were larger.
    ASSERT_EQ(int(sizeof pairs / sizeof pairs[0]), ocsInputTypeCount);
    for (int i = 0; i < ocsInputTypeCount; ++i) {
        // Compares the characters; a plain equality of two char pointers would compare addresses.
        EXPECT_STREQ(RDrvdVariable::ocsInputInfo[i].label, pairs[i].label);
        EXPECT_EQ(RDrvdVariable::ocsInputInfo[i].first, pairs[i].first) << i;
        EXPECT_EQ(RDrvdVariable::ocsInputInfo[i].second, pairs[i].second) << i;
    }
    // The keys are the prompt numbers, and the next test fetches the salinity and temperature
    // prompts by 2 and 3. The degree sign takes two bytes in UTF-8, so it has to be decoded as
    // such; read as Latin-1 it would become two characters.
    const QMap<int, QString> prompts = {
        {0, "Enter integration start [m]:"},
        {1, "Enter reference pressure [db]:"},
        {2, "Enter reference practical salinity [psu]:"},
        {3, QString::fromUtf8("Enter reference temperature[\u00b0C]:")},
        {4, "Enter denominator absolute-value minimum:"},
    };
    EXPECT_EQ(RDrvdVariable::refQueryStr, prompts);
}

// Checks what getQueryStrings() writes into its output lists and what it leaves alone. The lists
// start with recognisable values, so a 5, 7, 9.0 or "old" found afterwards was not touched. The
// expected values show the rule: the three prompt lists are replaced for each kind tested, while
// the integer lists and the defaults change only for some.
TEST(RDrvdVarCatalogue, QueryStringsOfEachKind)
{
    // Labels are supplied by the caller and looked up by role, so the key prompts expected for
    // RATIO are the first two texts here, numerator before denominator. A few prompts, such as
    // "Variable to be converted", don't come from this map.
    const QMap<KeyVarID, QString> labels = {
        {KVNumerator, "Numerator"},
        {KVDenominator, "Denominator"},
        {KVDifferentiated, "Variable to be differentiated"},
        {KVConservativeTemperature, "Conservative Temperature [degC]"},
        {KVAbsoluteSalinity, "Absolute Salinity [g/kg]"},
        {KVVariable, "Variable"},
    };
    // Taken from the prompt table and not spelled out again, so this test only decides which
    // prompt a kind gets; the wording is checked by the test before.
    const QString salinityPrompt = RDrvdVariable::refQueryStr.value(2);
    const QString temperaturePrompt = RDrvdVariable::refQueryStr.value(3);
    const struct
    {
        D kind;
        // 7 means the list was left as it was. DERIVATIVE2 replaces it with 0, and the three kinds
        // that ask for a meta variable, a conversion or an aggregation empty it.
        QList<int> intList2;
        // Runs parallel to the reference prompts where there are any: SPECIFICVOLANOM offers 35.0
        // for salinity and 0.0 for temperature, in that order. Kinds without a reference prompt
        // keep the 9.0, except those that empty the lists.
        QList<double> defaults;
        QStringList refPrompts;
        QStringList keyPrompts;
        QStringList listPrompts;
    } cases[] = {
        {DRVDVART::SPECIFICVOLANOM, {7}, {35.0, 0.0}, {salinityPrompt, temperaturePrompt}, {}, {}},
        {DRVDVART::RATIO, {7}, {0.0}, {"Enter denominator absolute-value minimum:"}, {"Numerator", "Denominator"}, {}},
        {DRVDVART::TEOS_POTDENSITY, {7}, {0.0}, {"Enter reference pressure [db]:"}, {}, {}},
        {DRVDVART::INTEGRAL, {7}, {0.0}, {"Enter integration start [m]:"}, {""}, {}},
        {DRVDVART::DERIVATIVE2, {0}, {9.0}, {}, {"Variable to be differentiated"}, {}},
        {DRVDVART::TEOS_INSITUTEMPFROMCT,
         {7},
         {9.0},
         {},
         {"Conservative Temperature [degC]", "Absolute Salinity [g/kg]"},
         {}},
        {DRVDVART::METAVARVALUE, {}, {}, {}, {"A meta variable"}, {}},
        {DRVDVART::CONVERTEDVAR, {}, {}, {}, {"Variable to be converted"}, {}},
        {DRVDVART::AGGREGATEDVAR, {}, {}, {}, {}, {"Variables to be aggregated"}},
        {DRVDVART::QUALITYFLAG, {7}, {9.0}, {}, {"Variable"}, {}},
        {DRVDVART::POTVORTICITY, {7}, {9.0}, {}, {}, {}},
        {DRVDVART::PH_TCO2TALK, {7}, {9.0}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Set up afresh for each kind, as otherwise the result of one case would be the starting
        // point of the next and an untouched list couldn't be told from a written one.
        QList<int> intList1 = {5}, intList2 = {7};
        QList<double> defaults = {9.0};
        QStringList refPrompts = {"old"}, keyPrompts = {"old"}, listPrompts = {"old"};
        RDrvdVariable::getQueryStrings(c.kind, &labels, &intList1, &intList2, &defaults, &refPrompts, &keyPrompts,
                                       &listPrompts);
        EXPECT_EQ(intList2, c.intList2);
        EXPECT_EQ(defaults, c.defaults);
        EXPECT_EQ(refPrompts, c.refPrompts);
        EXPECT_EQ(keyPrompts, c.keyPrompts);
        EXPECT_EQ(listPrompts, c.listPrompts);
        // These three kinds clear both integer lists and the defaults; with the others the first
        // integer list still holds its 5.
        const bool emptied
            = c.kind == DRVDVART::METAVARVALUE || c.kind == DRVDVART::CONVERTEDVAR || c.kind == DRVDVART::AGGREGATEDVAR;
        EXPECT_EQ(intList1, emptied ? QList<int>() : QList<int>({5}));
    }
    // Any list may be absent.
    RDrvdVariable::getQueryStrings(DRVDVART::RATIO, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Shows how a kind and its integer parameters turn into an ordered list of input roles. The first
// parameter picks the vertical coordinate, then come the temperature and salinity roles the kind
// needs, and last the roles of its principal input or input pair. A failure returns false and
// leaves the list empty.
TEST(RDrvdVarCatalogue, InputRolesFollowThePressureFlagAndTheInputPair)
{
    const struct
    {
        D kind;
        // The first value is the pressure flag: 1 gives role 0, while 0 or no value gives role 1.
        // PRESSURE and TEOS_DEPTH ignore it, since their input is fixed by what they convert. For
        // the kinds ending in _ANYP a second value is the position in ocsInputInfo.
        QVector<int> iParams;
        // False when the input pair can't be determined. The table of pairs has 11 entries, so 10
        // is the last valid position and gives the single role 30, while 11, -1 and a missing
        // value are all refused.
        bool ok;
        // The order counts, as vectors compare element by element. An empty list with a true
        // result is also valid: RATIO and MACRO have no roles to report here, and the negative
        // principal of RATIO doesn't appear. INSITUTEMP lists role 3 where the other kinds that
        // use temperature list 2.
        QVector<int> roles;
    } cases[] = {
        {DRVDVART::POTTEMP, {1}, true, {0, 2, 4}},
        {DRVDVART::POTTEMP, {0}, true, {1, 2, 4}},
        {DRVDVART::POTTEMP, {}, true, {1, 2, 4}},
        {DRVDVART::PRESSURE, {1}, true, {1}},
        {DRVDVART::TEOS_DEPTH, {0}, true, {0}},
        {DRVDVART::TFREEZING, {1}, true, {0, 4}},
        {DRVDVART::TEOS_BRINEABSSAL, {1}, true, {0, 2}},
        {DRVDVART::TEOS_PSALFROMCOND, {1}, true, {0, 2, 37}},
        {DRVDVART::TEOS_PSALFROMABSSAL, {0}, true, {1}},
        {DRVDVART::INSITUTEMP, {1}, true, {0, 3, 4}},
        {DRVDVART::AOU, {1}, true, {0, 2, 4, 5}},
        {DRVDVART::CFC113PPRESS, {1}, true, {0, 2, 4, 14}},
        {DRVDVART::SF6SATUR, {0}, true, {1, 2, 4, 27}},
        {DRVDVART::CO3_TCO2TALK, {1}, true, {0, 2, 4, 9, 10}},
        {DRVDVART::PH_ANYP, {1, 3}, true, {0, 2, 4, 9, 31}},
        {DRVDVART::TALK_ANYP, {1, 10}, true, {0, 2, 4, 30}},
        {DRVDVART::TALK_ANYP, {1, 11}, false, {}},
        {DRVDVART::CO2_ANYP, {1, -1}, false, {}},
        {DRVDVART::CO2_ANYP, {1}, false, {}},
        {DRVDVART::FCO2_PCO2, {1}, true, {0, 2, 4, 30}},
        {DRVDVART::PCO2_FCO2, {1}, true, {0, 2, 4, 29}},
        {DRVDVART::TEOS_SPICINESS2, {1}, true, {0, 2, 4}},
        {DRVDVART::GAMMA_N, {1}, true, {0, 2, 4}},
        {DRVDVART::TEOS_INSITUTEMPFROMCT, {1}, true, {0}},
        {DRVDVART::RATIO, {}, true, {}},
        {DRVDVART::MACRO, {}, true, {}},
    };
    for (const auto& c : cases) {
        // Starts with a role that no case expects, so the comparison also proves that old content
        // is removed, both on failure and for kinds that yield no roles.
        QVector<int> roles = {99};
        EXPECT_EQ(RDrvdVariable::inputRoles(c.kind, c.iParams, roles), c.ok) << c.kind;
        EXPECT_EQ(roles, c.roles) << c.kind;
    }
}
