/*
 * Checks how a stored derived-variable record is turned into an RDrvdVariable.
 * RViewDoc::cfgMakeDerivedVar returns a variable that belongs to no set, while
 * RViewDoc::cfgAppendDerivedVar enters it in the view's set under an id. The tests build a
 * Q3_COLLECTIONVAR with record(), patch further byte offsets where a case needs them, and compare
 * the result with a table or expect null. Input numbers in a record count from 1 and variable ids
 * from 0, so number 3 is id 2, the temperature.
 */
#include "views/RViewDoc.h"

#include "MapViewSetup.h"
#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "derived/DerivedFixture.h"
#include "derived/RDrvdVarQuestions.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "maps/RMapWindow.h"
#include "util/RConfig.h"
#include "views/RView.h"
#include "views/RViewCfgReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <memory>
#include <vector>

using namespace derived;
using D = DRVDVART::VarType;

namespace {

// A main window whose program settings name the two older elevation grids.
class SettingsWindow : public ScriptedWindow
{
public:
    SettingsWindow() : settings(dir.filePath("settings.cfg"), nullptr, "Utility Files")
    {
        // Nothing here creates these two files. Their paths are expected back unchanged among the
        // string parameters of kinds 12 and 45.
        settings.setEntry("Gebco1File", "/grids/gebco1.nc");
        settings.setEntry("Etopo2File", "/grids/etopo2.nc");
    }
    RConfig* programSettings() override { return &settings; }
    RConfig settings;
};

// A derived-variable record as a file holds it once swapped: input numbers from 1, a count
// of -1 meaning as many as listed.
Q3_COLLECTIONVAR record(int kind, const std::vector<int32_t>& numbers, int32_t count = -1)
{
    Q3_COLLECTIONVAR r;
    // Label and bracketed unit share this text; the append test expects them back separately as
    // "Heat content" and "kJ/kg".
    r.setText(0, 183, "Heat content [kJ/kg]");
    r.setI32(276, kind);
    // Expected back as a decimalCount() of 5.
    r.setI32(292, 5);
    // Any count other than -1 is stored as given, even if it disagrees with the list; the tests of
    // short, zero and oversized counts depend on that. A stored count of -1 therefore cannot be
    // made with this helper.
    r.setI32(300, count == -1 ? int32_t(numbers.size()) : count);
    // The record has thirteen 4-byte slots from 304, the last at 352. Further numbers are dropped
    // rather than written past them.
    for (size_t i = 0; i < numbers.size() && i < 13; ++i)
        r.setI32(304 + 4 * int(i), numbers[i]);
    return r;
}

// The collection of ocean profiles with its key variables (three more gases among them) and a
// view on it without windows.
class RViewCfgDerivedTest : public ::testing::Test
{
protected:
    RViewCfgDerivedTest()
    {
        // Gives three variables of the collection the roles of gases it would otherwise lack. The
        // gasOf table in the first test relies on exactly this assignment.
        RKeyVarInfo* keys = c.coll->keyVarInfo();
        keys->setVarID(KVCFC12, Spare);
        keys->setVarID(KVCFC10, Silicate);
        keys->setVarID(KVCFC113, Phosphate);
        view = std::make_unique<RView>(c.coll.get(), &window, QString());
    }
    RDrvdVarSet* set() const { return view->drvdVarSet; }
    // Made and owned here; null when refused.
    std::unique_ptr<RDrvdVariable> made(const Q3_COLLECTIONVAR& r)
    {
        return std::unique_ptr<RDrvdVariable>(RViewDoc::cfgMakeDerivedVar(view.get(), r));
    }

    // The view is constructed from the addresses of the collection and the window. Declared last,
    // it is destroyed first, so both outlive it; keep this order.
    DerivedCollection c;
    SettingsWindow window;
    std::unique_ptr<RView> view;
};

// Ends in a slash because the paths are joined by plain concatenation.
const QString bathymetry = "bathymetry/";

TEST_F(RViewCfgDerivedTest, KindsGetTheirParameters)
{
    // Runs parallel to gasOf: entry i there is the variable that kind i takes as its fourth input.
    // CFC12SATUR at index 1, for example, goes with Spare. A kind added here needs its gas at the
    // same index.
    const D gasKinds[] = {DRVDVART::CFC11SATUR,   DRVDVART::CFC12SATUR,   DRVDVART::CFC10SATUR,
                          DRVDVART::CFC113SATUR,  DRVDVART::CH4SATUR,     DRVDVART::CFC11PPRESS,
                          DRVDVART::CFC12PPRESS,  DRVDVART::CFC10PPRESS,  DRVDVART::CFC113PPRESS,
                          DRVDVART::CH4PPRESS,    DRVDVART::SF6SATUR,     DRVDVART::SF6PPRESS};
    const int gasOf[] = {Cfc11, Spare, Silicate, Phosphate, Ch4, Cfc11, Spare, Silicate, Phosphate, Ch4, Sf6, Sf6};
    // The reference difference needs this field to exist; RecordsThatCannotBeMadeGiveNone shows
    // the same kind being refused when its files are missing.
    writeReferenceField(window.user + "reference/", "field");
    // The last four are grid files: each path from the program settings is followed by a newer
    // grid's path below the user folder. The order matters, as the lists are compared element by
    // element.
    const QStringList macroTexts = {"",
                                    "1",
                                    "/grids/gebco1.nc",
                                    window.user + bathymetry + "GEBCO_2014_6x6min_Global.nc",
                                    "/grids/etopo2.nc",
                                    window.user + bathymetry + "ETOPO1_6x6min_Global.nc"};
    // The first two members go into the record; the other four are what the made variable must
    // report.
    struct Case
    {
        int kind;
        std::vector<int32_t> numbers;
        QVector<int> inputs;
        QVector<int> iParams;
        QVector<double> fParams;
        QStringList sParams;
    };
    // All records get the same 10.5, 25000 and "field" in the loop below, and a row lists what its
    // kind takes up of them. Kind 1 keeps the 10.5, kind 12 the 25000, kind 10 neither. The 2.5 of
    // kind 73 is not in the record; it comes with the kind.
    std::vector<Case> cases = {
        {1, {-2, 3, 4}, {Pressure, Temperature, Salinity}, {1}, {10.5}, {}},
        {2, {-2, 3, 4}, {Pressure, Temperature, Salinity}, {1}, {10.5}, {}},
        {3, {-2, 3, 4}, {Pressure, Temperature, Salinity}, {1}, {10.5}, {}},
        {9, {5, 4}, {Oxygen, Salinity}, {}, {10.5}, {}},
        {11, {1, 3}, {Depth, Temperature}, {}, {10.5}, {}},
        {73, {-2, 3, 4}, {Pressure, Temperature, Salinity}, {1}, {10.5, 2.5}, {}},
        {12, {3, 4}, {Temperature, Salinity}, {25000}, {}, macroTexts},
        {45, {3}, {Temperature}, {25000}, {}, macroTexts},
        {13, {}, {}, {0, 0, 0, 1, 1}, {}, {}},
        {18, {1, 1, 3}, {Depth, Depth, Temperature}, {}, {}, {window.user + "reference/", "field"}},
        {48, {1}, {Depth}, {25000, 0, 0, 1, 1}, {}, {}},
        {49, {1}, {Depth}, {25000}, {}, {}},
        {64, {1}, {Depth}, {25000}, {}, {}},
        {66, {1}, {Depth}, {25000}, {}, {}},
        {68, {1}, {Depth}, {25000}, {}, {}},
        {81, {1}, {Depth}, {25000}, {}, {}},
        {10, {1, 3}, {Depth, Temperature}, {}, {}, {}},
        {50, {1, 3}, {Depth, Temperature}, {}, {}, {}},
        {40, {-2}, {Pressure}, {}, {}, {}},
        // A depth where the first number is positive; the first input goes.
        {42, {9, 1, 4}, {Depth, Salinity}, {0}, {}, {}},
        {1, {1, 3, 4}, {Depth, Temperature, Salinity}, {0}, {10.5}, {}},
    };
    for (size_t g = 0; g < std::size(gasKinds); ++g) {
        // The history is written where the gas kind will look for it, because without it the
        // variable is refused. Its path is then expected as the single string parameter.
        const QString history
            = writeHistory(RDrvdVarQuestions::traceGasHistoryFilePath(window.include, gasKinds[g]), 230.0);
        // Adding 1 turns the gas's id back into the number a record holds.
        cases.push_back({gasKinds[g], {-2, 3, 4, gasOf[g] + 1}, {Pressure, Temperature, Salinity, gasOf[g]}, {1}, {},
                         {history}});
    }
    for (const Case& k : cases) {
        Q3_COLLECTIONVAR r = record(k.kind, k.numbers);
        // 10.5 is exact in binary, so it survives the step from float to double and can be
        // compared as a double below.
        r.setF32(264, 10.5f);
        r.setI32(280, 25000);
        r.setText(183, 81, "field");
        const auto var = made(r);
        // Must stop the test on null, since the lines below dereference the variable.
        ASSERT_NE(var, nullptr) << k.kind;
        EXPECT_EQ(var->drvdType(), k.kind);
        EXPECT_EQ(var->inputVarIDs(), k.inputs) << k.kind;
        // The reference data bring parameters of their own.
        if (k.kind != DRVDVART::DIFFREF) {
            EXPECT_EQ(var->iParams(), k.iParams) << k.kind;
            // Stops on a differing size, so that at(i) below stays within the made variable's
            // list.
            ASSERT_EQ(var->fParams().size(), k.fParams.size()) << k.kind;
            for (int i = 0; i < k.fParams.size(); ++i)
                EXPECT_DOUBLE_EQ(var->fParams().at(i), k.fParams.at(i)) << k.kind;
        }
        EXPECT_EQ(QStringList(var->sParams().toList()), k.sParams) << k.kind;
        EXPECT_EQ(var->decimalCount(), 5) << k.kind;
    }
    EXPECT_EQ(set()->size(), 0) << "made variables are appended nowhere";
}

TEST_F(RViewCfgDerivedTest, LongitudeTakesTheGeographicMapOfTheMapWindow)
{
    // Made twice, before and after the view gets its map window, because the map pointer is taken
    // from the view. No inputs are needed.
    auto bare = made(record(DRVDVART::LONGITUDE, {}));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->vPointer(0), nullptr) << "no map window";
    installTestMap(*view, *c.coll);
    ASSERT_NE(view->mapWin->geographicMap(), nullptr);
    auto mapped = made(record(DRVDVART::LONGITUDE, {}));
    ASSERT_NE(mapped, nullptr);
    // Compares addresses: the variable refers to the view's own map object, not to a copy.
    EXPECT_EQ(mapped->vPointer(0), view->mapWin->geographicMap());
}

TEST_F(RViewCfgDerivedTest, RangesAreScaledByKind)
{
    // The factor applies to both ends of the range: a stored -1.5 to 2.25 becomes -1500 to 2250
    // for DERIVATIVE and -1500000 to 2250000 for DERIVATIVE2.
    const struct
    {
        int kind;
        double factor;
    } cases[] = {{DRVDVART::DERIVATIVE, 1000}, {DRVDVART::INTEGRAL, 1000}, {DRVDVART::DERIVATIVE2, 1000000},
                 {DRVDVART::RATIO, 1}, {DRVDVART::EXPRESSION, 1}};
    for (const auto& k : cases) {
        Q3_COLLECTIONVAR r = record(k.kind, {1, 3});
        r.setF32(268, -1.5f);
        r.setF32(272, 2.25f);
        const auto var = made(r);
        ASSERT_NE(var, nullptr) << k.kind;
        EXPECT_DOUBLE_EQ(var->minVal(), -1.5 * k.factor) << k.kind;
        EXPECT_DOUBLE_EQ(var->maxVal(), 2.25 * k.factor) << k.kind;
    }
}

TEST_F(RViewCfgDerivedTest, InputsAreReadWithinTheRecord)
{
    // Numbers 1 to 13 with their ids 0 to 12, enough to fill the slots of a record.
    std::vector<int32_t> thirteen;
    QVector<int> thirteenIds;
    for (int i = 1; i <= 13; ++i) {
        thirteen.push_back(i);
        thirteenIds.append(i - 1);
    }
    // Reading stops at the first unusable number: of 3, 5, 0, 7 the ids 2 and 4 remain and 7 is
    // not reached. VarCount is the highest usable number, giving id VarCount - 1. INT_MIN is a
    // case of its own because its absolute value does not fit an int32_t.
    const struct
    {
        const char* what;
        int kind;
        std::vector<int32_t> numbers;
        // The count as stored. For macros and expressions a 3 with two usable numbers is refused,
        // whereas a 10 is content with fewer. Ratios need their two inputs even with a count of
        // 10.
        int32_t count;
        bool made;
        // The ids left after reading. The freezing point loses its first one: -8, 2, 4 leaves
        // pressure and salinity, but -2, 4 leaves a single input and is refused.
        QVector<int> inputs;
    } cases[] = {
        {"signs are ignored", DRVDVART::EXPRESSION, {2, -3, 4}, 3, true, {1, 2, 3}},
        {"a zero ends the list", DRVDVART::EXPRESSION, {3, 5, 0, 7}, 10, true, {2, 4}},
        {"a number above the stored count ends it", DRVDVART::EXPRESSION, {3, VarCount, VarCount + 1, 2}, 10, true,
         {2, VarCount - 1}},
        {"so does the lowest number", DRVDVART::EXPRESSION, {3, INT_MIN, 2}, 10, true, {2}},
        {"the count limits the list", DRVDVART::EXPRESSION, {1, 2, 3}, 2, true, {0, 1}},
        {"a count below 1 stands for 10", DRVDVART::EXPRESSION, thirteen, 0, true, thirteenIds.mid(0, 10)},
        {"the lowest count too", DRVDVART::EXPRESSION, thirteen, INT_MIN, true, thirteenIds.mid(0, 10)},
        {"a macro needs its own count", DRVDVART::MACRO, {1, 2, 0}, 3, false, {}},
        {"an expression too", DRVDVART::EXPRESSION, {1, 2, 0}, 3, false, {}},
        {"a macro of count 10 needs what the catalogue says", DRVDVART::MACRO, {1, 0}, 10, true, {0}},
        {"13 inputs fill the record", DRVDVART::EXPRESSION, thirteen, 13, true, thirteenIds},
        {"a count of 14 cannot be held", DRVDVART::EXPRESSION, thirteen, 14, false, {}},
        {"nor can a huge one", DRVDVART::EXPRESSION, thirteen, INT_MAX, false, {}},
        {"fewer than the catalogue's", DRVDVART::RATIO, {1, 0, 3}, 10, false, {}},
        {"the catalogue's count", DRVDVART::RATIO, {1, 3, 0}, 10, true, {0, 2}},
        {"the freezing point drops its first input", DRVDVART::TFREEZING, {-8, 2, 4}, 3, true, {Pressure, Salinity}},
        {"and then lacks one", DRVDVART::TFREEZING, {-2, 4}, 2, false, {}},
    };
    for (const auto& k : cases) {
        const auto var = made(record(k.kind, k.numbers, k.count));
        ASSERT_EQ(var != nullptr, k.made) << k.what;
        // The refused rows have passed the check above with a null variable, so there is nothing
        // to compare.
        if (var) {
            EXPECT_EQ(var->inputVarIDs(), k.inputs) << k.what;
        }
    }
}

TEST_F(RViewCfgDerivedTest, TheSignOfTheFirstInputTellsPressureFromDepth)
{
    const struct
    {
        int kind;
        std::vector<int32_t> numbers;
        // An empty list means that the kind has no flag at all, which differs from {0}, the flag
        // for a depth.
        QVector<int> iParams;
    } cases[] = {
        {DRVDVART::TEOS_CONSTEMP, {-2, 3, 4}, {1}},
        {DRVDVART::TEOS_CONSTEMP, {1, 3, 4}, {0}},
        {DRVDVART::TEOS_ABSSAL, {-2, 4}, {1}},
        // No flag for kinds without a pressure, whatever the sign.
        {DRVDVART::RATIO, {-5, 4}, {}},
        {DRVDVART::STATIONNO, {-1}, {}},
    };
    for (const auto& k : cases) {
        const auto var = made(record(k.kind, k.numbers));
        ASSERT_NE(var, nullptr) << k.kind;
        EXPECT_EQ(var->iParams(), k.iParams) << k.kind;
    }
}

TEST_F(RViewCfgDerivedTest, RecordsThatCannotBeMadeGiveNone)
{
    // Takes the record by value, so the file name goes into a copy.
    const auto named = [](Q3_COLLECTIONVAR r, const char* file) {
        r.setText(183, 81, file);
        return r;
    };
    const struct
    {
        const char* what;
        // Shares its name with the helper record(). The rows below lie outside the struct's scope,
        // so there the name means the helper.
        Q3_COLLECTIONVAR record;
    } cases[] = {
        {"no kind", record(DRVDVART::NONE, {1})},
        {"an uncatalogued kind", record(999, {1})},
        {"an older carbonate kind", record(DRVDVART::PH_TCO2TALK, {-2, 3, 4, 11, 12})},
        {"the section coordinate", record(DRVDVART::SECTION_COORDINATE, {1})},
        {"a reference difference without file name", record(DRVDVART::DIFFREF, {1, 1, 3})},
        {"a reference difference of missing files", named(record(DRVDVART::DIFFREF, {1, 1, 3}), "absent")},
        {"a reference difference outside its folder", named(record(DRVDVART::DIFFREF, {1, 1, 3}), "../field")},
        {"inputs not of their roles", record(DRVDVART::POTTEMP, {-5, 3, 4})},
        {"a temperature for the salinity", record(DRVDVART::TEOS_ABSSAL, {-2, 3})},
        {"a trace gas without its history", record(DRVDVART::CFC11SATUR, {-2, 3, 4, 6})},
        {"neutral density without its tables", record(DRVDVART::GAMMA_N, {-2, 3, 4})},
    };
    for (const auto& k : cases) {
        // Both ways are tried with the same record: whatever cannot be made must not be appended
        // either, and the set has to stay empty throughout.
        EXPECT_EQ(made(k.record), nullptr) << k.what;
        EXPECT_EQ(RViewDoc::cfgAppendDerivedVar(view.get(), k.record, 40), nullptr) << k.what;
    }
    EXPECT_EQ(set()->size(), 0);
    EXPECT_EQ(RViewDoc::cfgAppendDerivedVar(nullptr, record(DRVDVART::RATIO, {1, 2}), 40), nullptr);
}

TEST_F(RViewCfgDerivedTest, AppendedUnderTheIndexReplacingNothing)
{
    Q3_COLLECTIONVAR expression = record(DRVDVART::EXPRESSION, {3});
    expression.setF32(268, 1.5f);
    expression.setF32(272, 9.5f);
    // The index asked for becomes the id, even though VarCount and VarCount + 1 are not in use.
    RDrvdVariable* first = RViewDoc::cfgAppendDerivedVar(view.get(), expression, VarCount + 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->varID(), VarCount + 2);
    EXPECT_EQ(set()->var(VarCount + 2), first);
    // The collection finds the same object under that id, not just the view's set.
    EXPECT_EQ(c.coll->dataVar(VarCount + 2), first);
    EXPECT_EQ(first->nameLabel(false), "Heat content");
    EXPECT_EQ(first->unitLabel(false), "kJ/kg");
    EXPECT_EQ(first->decimalCount(), 5);
    EXPECT_EQ(first->minVal(), 1.5);
    EXPECT_EQ(first->maxVal(), 9.5);

    // Longitude has a fixed id, so the index given here is not the one it gets.
    RDrvdVariable* longitude = RViewDoc::cfgAppendDerivedVar(view.get(), record(DRVDVART::LONGITUDE, {}), VarCount + 3);
    ASSERT_NE(longitude, nullptr);
    EXPECT_EQ(longitude->varID(), RDrvdVarSet::longitudeId);
    EXPECT_EQ(set()->var(RDrvdVarSet::longitudeId), longitude);

    // A taken id, a stored variable's or no id at all leave the set as it was.
    for (int index : {int(VarCount) + 2, int(Temperature), -1}) {
        EXPECT_EQ(RViewDoc::cfgAppendDerivedVar(view.get(), expression, index), nullptr) << index;
        EXPECT_EQ(set()->var(VarCount + 2), first);
    }
    // Refused although VarCount + 4 is free, because the fixed id of longitude is already taken.
    EXPECT_EQ(RViewDoc::cfgAppendDerivedVar(view.get(), record(DRVDVART::LONGITUDE, {}), VarCount + 4), nullptr);
    EXPECT_EQ(set()->var(RDrvdVarSet::longitudeId), longitude);
    EXPECT_EQ(set()->size(), 2);

    // What a refused file undoes.
    EXPECT_EQ(set()->deleteVars({first->varID(), longitude->varID()}), 2);
    EXPECT_EQ(set()->size(), 0);
}

} // namespace
