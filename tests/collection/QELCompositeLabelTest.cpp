/*
 * Checks how a label text such as "Time [days]:PRIMARYVAR:DOUBLE" is split into name, units and
 * trailing qualifiers, and how variable properties are derived from it. The tests run through
 * tables of labels with expected results and print the label on a failure. The last test goes the
 * other way: it builds labels from variables, then feeds the expected text back through the
 * splitting calls, so writing and reading must agree on one syntax.
 */
#include "collection/QELCompositeLabel.h"
#include "collection/QELVariable.h"

#include <gtest/gtest.h>

namespace {
using V = QELVariable;
using Q = QELQualityFlagSet;
} // namespace

TEST(QELCompositeLabel, TakingLabelsApart)
{
    struct
    {
        const char* label;
        // The units bracket is cut out and text behind it stays, so "Pot. Temperature [degC] (any
        // ref.)" keeps its ending. Semicolons turn into commas here and in the units, but not in
        // the full label.
        const char* name; // nameLabel(true)
        // Square brackets take precedence over round ones, and blanks inside are trimmed. An
        // unclosed or empty bracket gives no units, though the name still ends before it.
        const char* units;
        // Index of the colon where the qualifiers begin, or -1 without any: "Depth [m]" has nine
        // characters, so its qualifiers start at 9.
        int qualifierAt;
        const char* full; // the label before the qualifiers
    } cases[] = {
        {"Depth", "Depth", "", -1, "Depth"},
        {"Depth [m]", "Depth", "m", -1, "Depth [m]"},
        {"Depth[m]", "Depth", "m", -1, "Depth[m]"},
        {"Depth (m)", "Depth", "m", -1, "Depth (m)"},
        {"Depth(m)", "Depth", "m", -1, "Depth(m)"},
        {"Depth [m", "Depth", "", -1, "Depth [m"},
        {"Depth []", "Depth", "", -1, "Depth []"},
        {"Depth [ m ]  ", "Depth", "m", -1, "Depth [ m ]  "},
        {"Pot. Temperature [degC] (any ref.)", "Pot. Temperature (any ref.)", "degC", -1,
         "Pot. Temperature [degC] (any ref.)"},
        {"Pressure (hydrostatic) [dbar]", "Pressure (hydrostatic)", "dbar", -1, "Pressure (hydrostatic) [dbar]"},
        {"Depth [m]:PRIMARYVAR", "Depth", "m", 9, "Depth [m]"},
        {"Time [days]:PRIMARYVAR:DOUBLE", "Time", "days", 11, "Time [days]"},
        // Markers are tried in their own order, not by position in the text.
        {"Bot. Depth [m]:float:primaryvar", "Bot. Depth :float", "m", 20, "Bot. Depth [m]:float"},
        {"Station:METAVAR:TEXT:21", "Station", "", 7, "Station"},
        {"Cruise:METAVAR:INDEXED_TEXT", "Cruise", "", 6, "Cruise"},
        {"Code [-]:INDEXED_TEXT", "Code", "-", 8, "Code [-]"},
        {"Flag [-]:BYTE", "Flag", "-", 8, "Flag [-]"},
        // A scheme name is no qualifier: it stays in the name after the units.
        {"Salinity [psu]:SEADATANET", "Salinity :SEADATANET", "psu", -1, "Salinity [psu]:SEADATANET"},
        {"Nitrate;Nitrite [umol;kg]", "Nitrate,Nitrite", "umol,kg", -1, "Nitrate;Nitrite [umol;kg]"},
        {"time_ISO8601", "Time (time_ISO8601)", "years since 0000-01-01", -1, "time_ISO8601"},
        {"TIME_iso8601 [s]", "Time (time_ISO8601)", "years since 0000-01-01", -1, "TIME_iso8601 [s]"},
    };
    for (const auto& c : cases) {
        const QELCompositeLabel label(QString::fromUtf8(c.label));
        EXPECT_EQ(label.nameLabel(true), c.name) << c.label;
        EXPECT_EQ(label.unitLabel(), c.units) << c.label;
        EXPECT_EQ(label.indexOfQualifier(), c.qualifierAt) << c.label;
        EXPECT_EQ(label.fullLabel(), c.full) << c.label;
        EXPECT_EQ(label.qualifierLabel(), c.qualifierAt < 0 ? QString() : label.label().mid(c.qualifierAt)) << c.label;
    }
    EXPECT_EQ(QELCompositeLabel("time_ISO8601").nameLabel(false), "time_ISO8601");

    // The bracket of "Depth [m]" opens at 6 and closes at 8. A label without units must set close
    // to -1 as well, or the 8 from the call before would remain.
    int close = 0;
    EXPECT_EQ(QELCompositeLabel("Depth [m]").indexOfUnits(close), 6);
    EXPECT_EQ(close, 8);
    EXPECT_EQ(QELCompositeLabel("Depth").indexOfUnits(close), -1);
    EXPECT_EQ(close, -1);
}

TEST(QELCompositeLabel, Properties)
{
    struct
    {
        const char* label;
        // True when a value type was found, be it from a qualifier or from one of the date names.
        // A primary marker or a scheme alone leaves it false, and the defaults FLOAT, 4 bytes and
        // 2 decimals apply.
        bool found;
        V::VarType varType;
        V::ValueType valueType;
        // For TEXT this is the length given after the type, so TEXT:40 gives 40; a missing or
        // non-numeric length falls back to 21.
        int bytes;
        // The date names raise DOUBLE from 2 to 4 decimals, but an explicit type overrides them:
        // with :INTEGER the result is 0.
        int decimals;
        Q::QFSetID scheme;
        bool primary;
    } cases[] = {
        {"Depth [m]", false, V::BASIC, V::FLOAT, 4, 2, Q::QEL, false},
        {"Depth [m]:PRIMARYVAR", false, V::BASIC, V::FLOAT, 4, 2, Q::QEL, true},
        {"Time [days]:PRIMARYVAR:DOUBLE", true, V::BASIC, V::DOUBLE, 8, 2, Q::QEL, true},
        {"Count:INTEGER", true, V::BASIC, V::INTEGER, 4, 0, Q::QEL, false},
        {"Station:METAVAR:TEXT:40", true, V::METABASIC, V::TEXT, 40, 0, Q::QEL, false},
        {"Station:METAVAR:TEXT", true, V::METABASIC, V::TEXT, 21, 0, Q::QEL, false},
        {"Station:METAVAR:TEXT:long", true, V::METABASIC, V::TEXT, 21, 0, Q::QEL, false},
        {"Cruise:METAVAR:INDEXED_TEXT", true, V::METABASIC, V::INDEXED_TEXT, 4, 0, Q::QEL, false},
        {"Salinity [psu]:SEADATANET", false, V::BASIC, V::FLOAT, 4, 2, Q::SEADATANET, false},
        {"Salinity [psu]:SHORT:ARGO:WOD", true, V::BASIC, V::SHORT, 2, 0, Q::ARGO, false},
        // Qualifier texts are case-sensitive here.
        {"Count:integer", false, V::BASIC, V::FLOAT, 4, 2, Q::QEL, false},
        // A variable named after a value type or a scheme is read as carrying it.
        {"DOUBLE", true, V::BASIC, V::DOUBLE, 8, 2, Q::QEL, false},
        {"ARGO", false, V::BASIC, V::FLOAT, 4, 2, Q::ARGO, false},
        {"time_ISO8601", true, V::BASIC, V::DOUBLE, 8, 4, Q::QEL, false},
        {"Chronological Julian Date [days]", true, V::BASIC, V::DOUBLE, 8, 4, Q::QEL, false},
        {"chronological julian date:INTEGER", true, V::BASIC, V::INTEGER, 4, 0, Q::QEL, false},
    };
    for (const auto& c : cases) {
        // The out parameters start with values that no row expects, so one left unwritten fails
        // the test. The flag can't have such a value; starting at true, it is proved by the rows
        // that expect false.
        V::VarType varType = V::DERIVED;
        V::ValueType valueType = V::UNKNOWN;
        int bytes = -5, decimals = -5;
        Q::QFSetID scheme = Q::IODE;
        bool primary = true;
        EXPECT_EQ(QELCompositeLabel::varProperties(c.label, varType, valueType, bytes, decimals, scheme, primary),
                  c.found)
            << c.label;
        EXPECT_EQ(varType, c.varType) << c.label;
        EXPECT_EQ(valueType, c.valueType) << c.label;
        EXPECT_EQ(bytes, c.bytes) << c.label;
        EXPECT_EQ(decimals, c.decimals) << c.label;
        EXPECT_EQ(scheme, c.scheme) << c.label;
        EXPECT_EQ(primary, c.primary) << c.label;
    }
}

TEST(QELCompositeLabel, SchemesInLabels)
{
    struct
    {
        const char* label;
        // A scheme counts here when it follows a colon, in lower case too. The bare label "WOD"
        // therefore gives the default QEL, whereas varProperties reads the bare label "ARGO" as
        // that scheme.
        Q::QFSetID scheme;
    } cases[] = {{"Salinity [psu]", Q::QEL},
                 {"Salinity [psu]:seadatanet", Q::SEADATANET},
                 // The lowest id wins, wherever it stands.
                 {"Salinity [psu]:WOD:ARGO", Q::ARGO},
                 {"WOD", Q::QEL}};
    for (const auto& c : cases)
        EXPECT_EQ(QELCompositeLabel(c.label).qfSetID(), c.scheme) << c.label;
    EXPECT_EQ(QELCompositeLabel::qfCompositeLabel(QELQualityFlagSet(Q::QEL)), "QF");
    EXPECT_EQ(QELCompositeLabel::qfCompositeLabel(QELQualityFlagSet(Q::SEADATANET)), "QV:SEADATANET");
}

TEST(QELCompositeLabel, BuildingLabelsFromVariables)
{
    struct
    {
        const char* name;
        const char* units;
        V::VarType varType;
        V::ValueType valueType;
        int textLength;
        int varID;
        // A variable is marked primary when this equals its id, is above 0 and the variable is no
        // meta variable; "Station" with ids 1 and 1 stays unmarked.
        int primaryVarID;
        // FLOAT is what a label without a type means, so it is not written out. Type and text
        // length decide whether a catalogue meta variable stays bare: Station as TEXT of 21 does,
        // with 40 it gets METAVAR:TEXT:40.
        const char* label;
    } cases[] = {
        {"Depth", "m", V::BASIC, V::FLOAT, 0, 2, 2, "Depth [m]:PRIMARYVAR"},
        {"Depth", "m", V::BASIC, V::FLOAT, 0, 2, 3, "Depth [m]"},
        {"Time", "days", V::BASIC, V::DOUBLE, 0, 3, 3, "Time [days]:PRIMARYVAR:DOUBLE"},
        // A primary variable with id 0 is never marked.
        {"Pressure", "dbar", V::BASIC, V::FLOAT, 0, 0, 0, "Pressure [dbar]"},
        {"Flag", "", V::BASIC, V::BYTE, 0, 1, 0, "Flag:BYTE"},
        {"Label", "", V::BASIC, V::TEXT, 30, 1, 0, "Label:TEXT:30"},
        {"Label", "", V::DERIVED, V::INDEXED_TEXT, 0, 1, 0, "Label:INDEXED_TEXT"},
        // Meta variables as the catalogue knows them get no qualifier.
        {"Station", "", V::METASTATION, V::TEXT, 21, 1, 0, "Station"},
        {"Cruise", "", V::METACRUISE, V::INDEXED_TEXT, 0, 0, 0, "Cruise"},
        {"Bot. Depth", "m", V::METABOTDEPTH, V::FLOAT, 0, 12, 0, "Bot. Depth [m]"},
        {"Cruise", "", V::METACRUISE, V::TEXT, 21, 0, 0, "Cruise:METAVAR:TEXT:21"},
        {"Station", "", V::METASTATION, V::TEXT, 40, 1, 1, "Station:METAVAR:TEXT:40"},
        {"Ship", "", V::METABASIC, V::TEXT, 21, 13, 0, "Ship:METAVAR:TEXT:21"},
        {"Cast", "", V::METACASTINFO, V::INDEXED_TEXT, 0, 14, 0, "Cast:METAVAR:INDEXED_TEXT"},
    };
    for (const auto& c : cases) {
        V v(c.name, c.units, c.varType, 2, c.valueType, c.textLength);
        // compositeLabel compares this id with the primary one, so it has to be set before the
        // label is built.
        v.setVarID(c.varID);
        QELCompositeLabel label;
        EXPECT_EQ(label.compositeLabel(&v, c.primaryVarID, true).label(), c.label) << c.label;
        EXPECT_EQ(label.compositeLabel(&v, c.primaryVarID, false).label(), v.fullLabel()) << c.label;

        // The label reads back as the variable it came from.
        const QELCompositeLabel back(QString::fromUtf8(c.label));
        EXPECT_EQ(back.nameLabel(true), v.nameLabel()) << c.label;
        EXPECT_EQ(back.unitLabel(), v.unitLabel()) << c.label;
        V::VarType varType;
        V::ValueType valueType;
        int bytes, decimals;
        Q::QFSetID scheme;
        bool primary;
        // A bare label such as "Station" carries no value type, so the defaults would not match
        // the TEXT variable behind it. Type and size are compared just when the label states them;
        // the primary flag is set in both cases and is checked outside.
        if (QELCompositeLabel::varProperties(c.label, varType, valueType, bytes, decimals, scheme, primary)) {
            EXPECT_EQ(valueType, v.valueType()) << c.label;
            EXPECT_EQ(bytes, v.valueByteSize()) << c.label;
        }
        EXPECT_EQ(primary, c.primaryVarID > 0 && c.primaryVarID == c.varID && !v.isMetaVar()) << c.label;
    }
    EXPECT_EQ(QELCompositeLabel("Depth", "m").label(), "Depth [m]");
    EXPECT_EQ(QELCompositeLabel("Depth", "").label(), "Depth");
    QELCompositeLabel label;
    EXPECT_EQ(label.fullVariableLabel("Sigma", "kg/m~^3").label(), "Sigma [kg/m~^3]");
}
