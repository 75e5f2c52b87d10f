/*
 * Checks the texts a derived variable shows: its name and units, its full label and the
 * contributor codes of its inputs. Variables are built directly with the wanted kind and
 * parameters, then labelled through updateLabels() or through a parameter setter, which must
 * rebuild the labels itself. Expected texts keep the label markup, such as ~_ before a subscript
 * character. The contributor codes also depend on a station, since only inputs with data there
 * take part.
 */
#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"
#include "util/XChoice.h"

#include <gtest/gtest.h>

using namespace derived;
using D = DRVDVART::VarType;

namespace {

class DerivedLabels : public ::testing::Test
{
protected:
    // A variable of the collection with the given name and units, labels not yet rebuilt.
    RDrvdVariable* build(D kind, const QString& name, const QVector<int>& inputs, const QVector<int>& iParams = {},
                         const QVector<double>& fParams = {}, const QString& units = QString())
    {
        // The constructor reports problems through these two arguments, so they have to be looked
        // at after it returns.
        QEL::Status status = QEL::NoErr;
        QString message;
        // Input lists are accepted as they come, even empty ones, which lets the tables leave out
        // inputs that do not affect a label.
        auto* var = new RDrvdVariable(status, message, c.coll.get(), name, units, kind, 2, inputs, iParams, fParams, {},
                                      nullptr);
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns a pointer.
        EXPECT_EQ(status, QEL::NoErr) << kind << " " << message.toStdString();
        c.set.appendVar(var, QEL::missINT32);
        return var;
    }

    DerivedCollection c;
};

} // namespace

TEST_F(DerivedLabels, NamesAndUnitsFollowInputsAndParameters)
{
    // Text values, so that string-id variables can be built.
    c.appendStation({}, 2, Position(), {"b", "a"});
    // Marks an input slot that is not used, so that later slots keep their positions.
    const int e = QEL::missINT32;
    // Slots 9 and 10, counted from 0, name the variables that supply pressure and temperature when
    // the parameters ask for them. Labels count variables from 1, so ids 4 and 5 appear as var5
    // and var6.
    const QVector<int> carbonInputs = {Depth, Temperature, Salinity, Oxygen, Cfc11, e, e, e, e, 4, 5};
    // Read from the collection, so the expected text follows whatever name the fixture gives its
    // first meta variable.
    const QString cruise = c.coll->metaVar(0)->nameLabel(false);
    const struct
    {
        D kind;
        QString name;
        QVector<int> inputs;
        // For time kinds the second number is the unit (0 years, 1 days, 2 hours), followed by
        // year, month and day of the origin. For the ANYP kinds it is the code of the carbon input
        // pair, and a fifth number selects the pH scale.
        QVector<int> iParams;
        // Reference pressures are shown without their fraction: 1500.7 gives 1500, and 0.9 counts
        // as 0. Potential temperature leaves a reference of 0 out, while potential density writes
        // it. In the carbon kinds XCHOICE1 means a variable for pressure but potential temperature
        // for temperature, where XCHOICE2 means a variable.
        QVector<double> fParams;
        // A null pointer stands for the cruise label followed by " String ID", which is only known
        // at run time.
        const char* expectedName;
        // An expected "u" shows that the kind keeps the units it was given. Derivatives and
        // integrals combine the units of both inputs, and a coordinate without units adds nothing.
        const char* expectedUnits;
    } cases[] = {
        {D::POTTEMP, "T", {}, {1}, {1000}, "Potential Temperature (EOS80) ~$q~#~_1~_0~_0~_0", "u"},
        {D::POTTEMP, "T", {}, {1}, {0}, "Potential Temperature (EOS80) ~$q~#", "u"},
        {D::TEOS_POTTEMP, "T", {}, {1}, {0.9}, "Potential Temperature ~$q~#", "u"},
        {D::POTDENSITY, "S", {}, {1}, {0}, "Potential Density Anomaly (EOS80) ~$s~#~_0", "u"},
        {D::TEOS_POTDENSITY, "S", {}, {1}, {2000}, "Potential Density Anomaly ~$s~#~_2~_0~_0~_0", "u"},
        {D::DYNHEIGHT, "H", {}, {1}, {1500.7}, "Dynamic Height-1500", "u"},
        {D::RATIO, "R", {Oxygen, Salinity}, {}, {}, "Ratio (Oxygen [umol/kg] / Salinity [psu])", "u"},
        {D::DERIVATIVE, "d", {Depth, Temperature}, {0}, {}, "d/d_Depth { Temperature }", "degC (m)~^-~^1"},
        // Along a variable without units.
        {D::DERIVATIVE, "d", {Label, Temperature}, {0}, {}, "d/d_Label { Temperature }", "degC"},
        {D::DERIVATIVE2, "d", {Pressure, Temperature}, {0}, {}, "d/d_Pressure~^2 { Temperature }", "degC (dbar)~^-~^2"},
        {D::INTEGRAL, "I", {Depth, Oxygen}, {}, {10}, "Integral_10 { Oxygen } * d_Depth", "umol/kg * m"},
        {D::INTEGRAL, "I", {Depth, Oxygen}, {}, {0.125}, "Integral_0.125 { Oxygen } * d_Depth", "umol/kg * m"},
        {D::TIME, "t", {}, {0, 1, 2000, 1, 1}, {}, "t", "days since 2000-01-01"},
        {D::TIME, "t", {}, {0, 0, 5, 3, 7}, {}, "t", "years since 0005-03-07"},
        {D::TIME, "t", {}, {0, 2, 1987, 12, 31}, {}, "t", "hours since 1987-12-31"},
        {D::TIMEVAR, "t", {Temperature}, {31, 1, 1950, 1, 1}, {}, "t", "days since 1950-01-01"},
        {D::QUALITYFLAG, "q", {Oxygen}, {}, {}, "QF_Oxygen", "u"},
        {D::SPECIFICVOLANOM, "v", {}, {1}, {35, 0}, "Specific Volume Anomaly (EOS80) ~$d~#(35,0)", "u"},
        {D::INTERPOLATEDVAR, "i", {Depth, Oxygen}, {0}, {}, "Interpolated Oxygen", "umol/kg"},
        {D::DATAERRORVAR, "e", {Salinity}, {}, {}, "StandardDeviation Salinity", "psu"},
        {D::STRINGID, "s", {}, {Label, 1}, {}, "Label String ID", "u"},
        {D::STRINGID, "s", {}, {0, 0}, {}, nullptr, "u"}, // the cruise, a meta variable
        {D::CO2_TCO2TALK, "CO2 (P=0,T,ALK,DIC)", {}, {3, 0}, {0, miss}, "CO2(P=0,T,ALK,DIC)", "u"},
        {D::PH_TCO2TALK, "pH", {}, {3, 1}, {miss, XCHOICE1}, "pH~_S~_W~_S (P,~$Q~#,ALK,DIC)", "u"},
        {D::PH_TCO2TALK, "pH", {}, {3, 7}, {miss, 25}, "pH (P,T=25,ALK,DIC)", "u"},
        {D::PH_ANYP, "pH", carbonInputs, {1, 0, 0, 0, 0}, {0, 0, 0, 25}, "pH~_T~_O~_T (P=0,T=25,ALK,DIC)", "u"},
        {D::PH_ANYP,
         "pH",
         carbonInputs,
         {1, 3, 0, 0, 2},
         {0, 0, XCHOICE0, XCHOICE0},
         "pH~_F~_R~_E~_E (P,T,DIC,pH)",
         "u"},
        {D::CO2_ANYP,
         "CO~_2~^* (any C input pair)",
         carbonInputs,
         {1, 3},
         {0, 0, XCHOICE1, XCHOICE2},
         "CO~_2~^*(P=var5,T=var6,DIC,pH)",
         "u"},
        {D::TALK_ANYP, "ALK", carbonInputs, {1, 9}, {0, 0, 100.5, XCHOICE1}, "ALK(P=100.5,T~$Q~#,fCO2)", "u"},
        // A pair code of a damaged view names no pair.
        {D::TALK_ANYP, "ALK", carbonInputs, {1, 11}, {0, 0, 0, 0}, "ALK(P=0,T=0,)", "u"},
        {D::TALK_ANYP, "ALK", carbonInputs, {1, -1}, {}, "ALK(P,T,)", "u"},
        // Kinds whose labels stay as the user gave them.
        {D::SOUNDVEL, "c", {Depth, Temperature, Salinity}, {0}, {}, "c", "u"},
        {D::EXPRESSION, "x", {Temperature}, {}, {}, "x", "u"},
    };
    for (const auto& k : cases) {
        RDrvdVariable* var = build(k.kind, k.name, k.inputs, k.iParams, k.fParams, QStringLiteral("u"));
        // Needed because construction alone leaves the given name in place.
        var->updateLabels();
        const QString name = k.expectedName ? QString::fromUtf8(k.expectedName) : cruise + " String ID";
        EXPECT_EQ(var->nameLabel(false), name) << k.kind;
        EXPECT_EQ(var->unitLabel(false), QString::fromUtf8(k.expectedUnits)) << k.kind;
    }
}

TEST_F(DerivedLabels, SettingAParameterRebuildsTheLabels)
{
    // The given name has a space before the bracket and the rebuilt one has none, so a label that
    // was not rebuilt is noticed. A missing second parameter shows as plain T.
    RDrvdVariable* co2 = build(D::CO2_TCO2TALK, "CO2 (P=0,T,ALK,DIC)", {}, {3, 0}, {0, miss});
    co2->setFParam(0, 100);
    EXPECT_EQ(co2->nameLabel(false), "CO2(P=100,T,ALK,DIC)");
    co2->setFParam(1, XCHOICE1);
    EXPECT_EQ(co2->nameLabel(false), "CO2(P=100,~$Q~#,ALK,DIC)");

    RDrvdVariable* time = build(D::TIME, "t", {}, {0, 1, 2000, 1, 1});
    // Parameter 2 is the year of the origin, and the label pads it to four digits: 5 becomes 0005.
    time->setIParam(2, 5);
    EXPECT_EQ(time->unitLabel(false), "days since 0005-01-01");
}

TEST_F(DerivedLabels, FullLabels)
{
    const struct
    {
        QString name;
        QString units;
        // Removes the markup, so O~_2 becomes O2.
        bool clean;
        // Puts "drvd: " in front. Empty units leave out the square brackets as well, as the last
        // case shows.
        bool withPrefix;
        const char* expected;
    } cases[] = {
        {"O~_2 Saturation", "%", true, true, "drvd: O2 Saturation [%]"},
        {"O~_2 Saturation", "%", false, true, "drvd: O~_2 Saturation [%]"},
        {"O~_2 Saturation", "%", false, false, "O~_2 Saturation [%]"},
        {"Cruise ID", "", true, false, "Cruise ID"},
    };
    for (const auto& k : cases) {
        RDrvdVariable* var = build(D::CRUISENO, k.name, {}, {}, {}, k.units);
        EXPECT_EQ(var->fullLabel(k.clean, k.withPrefix), QString::fromUtf8(k.expected));
        // Lists that hold the variable as a plain descriptor see the same.
        const QELVariable* plain = var;
        // Fails if the function is merely hidden in the derived class, because a call through the
        // base pointer would then reach another version.
        EXPECT_EQ(plain->fullLabel(k.clean, k.withPrefix), QString::fromUtf8(k.expected));
    }
}

TEST_F(DerivedLabels, ContributorCodesOfTheInputsWithData)
{
    // Carries two codes, of which only the first, A, may appear in the result.
    c.coll->dataVar(Temperature)->setComment("Codes: SDN:P01::A SDN:P01::Z");
    c.coll->dataVar(Salinity)->setComment("Codes: SDN:P01::B");
    c.coll->dataVar(Oxygen)->setComment("Codes: SDN:P01::C");
    // Only temperature and salinity get data, and one salinity value out of two is enough to
    // count. Oxygen has a code but no data here, so C must stay out.
    const int id = c.appendStation({{}, {}, {{5, 6}}, {{35, miss}}}, 2);
    RStation station(c.coll.get(), 10);
    ASSERT_EQ(station.readData(id), QEL::NoErr);

    RDrvdVariable* aggregated = build(D::SDNAGGREGATEDVAR, "agg", {Temperature, Pressure, Oxygen, Salinity});
    // Without a P35 code in its own comment the variable has nothing to put on the left side, so
    // the result is empty.
    EXPECT_EQ(aggregated->p35ContributorP01Codes(&station), "");
    aggregated->setComment("Codes: SDN:P35::X SDN:P35::Y");
    // Again only the first P35 code is used, and the contributors follow the order of the inputs.
    EXPECT_EQ(aggregated->p35ContributorP01Codes(&station), "SDN:P35::X = [ SDN:P01::A | SDN:P01::B ]");
    RDrvdVariable* none = build(D::SDNAGGREGATEDVAR, "agg", {Oxygen, Pressure});
    none->setComment("Codes: SDN:P35::X");
    // With a code of its own but no contributing input, the brackets stay and are empty.
    EXPECT_EQ(none->p35ContributorP01Codes(&station), "SDN:P35::X = [  ]");
    RDrvdVariable* pot = build(D::POTTEMP, "T", {Depth, Temperature, Salinity}, {0}, {0});
    pot->setComment("Codes: SDN:P35::X");
    // Other kinds give an empty text even when they carry a P35 code.
    EXPECT_EQ(pot->p35ContributorP01Codes(&station), "");
}
