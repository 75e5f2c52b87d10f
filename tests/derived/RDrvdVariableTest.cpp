/*
 * Checks how a derived variable is built, queried, copied and matched to a collection. The
 * constructor reports through a status and a message passed by reference; the tests then look at
 * the parameters and at the object in slot 0 that the kind calls for. Later tests copy, clone or
 * reassign variables, also after the source is gone or into another collection, where input ids
 * have to be found again. Tests that need no sample data pass a null collection.
 */
#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"
#include "TestPaths.h"
#include "datawindows/RField.h"
#include "datawindows/RValidStatSet.h"
#include "derived/RMacro.h"
#include "derived/RPatch.h"
#include "maps/RSection.h"
#include "science/RNSHistory.h"
#include "util/FilePaths.h"
#include "util/RDateTime.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace derived;
using D = DRVDVART::VarType;
using StringIds = QMap<QString, int>;

namespace {
// The three texts end in a blank line because the path follows them there. Without a path, as for
// CFC12PPRESS with no parameters, the text stands alone.
const QString traceGasMessage = QStringLiteral("Could not load trace gas data:\n\n");
const QString referenceMessage = QStringLiteral("Could not load reference data:\n\n");
const QString neutralDensityMessage = QStringLiteral("Could not load neutral density support files from:\n\n");

QString shortened(const QString& path)
{
    return shortPath(path, 80, true);
}
} // namespace

TEST(RDrvdVariable, ConstructionStatusesAndMessages)
{
    DerivedCollection c;
    const QString dir = c.dir.path() + "/";
    const QString history = writeHistory(dir + "atmcfc11.his", 230.0);
    writeFile(dir + "empty.his", "Year NH SH\n");
    // Expected not to load, so its row holds only while the installation folder has no such
    // history file.
    const QString missingCh4 = installDir() + "include/atmhist/atmch4.his";
    QDir().mkpath(dir + "ref/grid");
    const struct
    {
        D kind;
        // For the gas kinds entry 0 is the history file. For DIFFREF entry 0 is the folder and
        // entry 1 the path below it; with an empty folder, entry 1 is the full path and the
        // message comes out the same. For macros entry 1 is the formula.
        QVector<QString> sParams;
        QEL::Status status;
        // Compared in full, so a formula with two faults must report both, one per line: in `#1 2
        // foo 3` the word `foo` and then the `3` after it.
        QString message;
    } cases[] = {
        {DRVDVART::NONE, {}, QEL::VarNotFound, ""},
        {DRVDVART::POTTEMP, {}, QEL::NoErr, ""},
        {DRVDVART::CFC11SATUR, {history}, QEL::NoErr, ""},
        {DRVDVART::CFC11SATUR,
         {dir + "nothing.his"},
         QEL::VarNotFound,
         traceGasMessage + shortened(dir + "nothing.his")},
        {DRVDVART::SF6PPRESS, {dir + "empty.his"}, QEL::VarNotFound, traceGasMessage + shortened(dir + "empty.his")},
        {DRVDVART::CH4SATUR, {missingCh4}, QEL::VarNotFound, traceGasMessage + shortened(missingCh4)},
        {DRVDVART::CFC12PPRESS, {}, QEL::VarNotFound, traceGasMessage},
        {DRVDVART::GAMMA_N, {dir}, QEL::VarNotFound, neutralDensityMessage + shortened(dir)},
        // A folder without gridding files fails; a path out of the folder is refused first.
        {DRVDVART::DIFFREF,
         {dir + "ref/", "grid/field"},
         QEL::FileReadErr,
         referenceMessage + shortened(dir + "ref/grid/field")},
        {DRVDVART::DIFFREF,
         {dir + "ref/", "../atmcfc11"},
         QEL::FileReadErr,
         referenceMessage + shortened(dir + "ref/../atmcfc11")},
        {DRVDVART::DIFFREF,
         {"", dir + "ref/grid/field"},
         QEL::FileReadErr,
         referenceMessage + shortened(dir + "ref/grid/field")},
        {DRVDVART::MACRO, {"", "#1 2 foo 3"}, QEL::MacroErr, "Unrecognized pattern: foo\nUnrecognized part: 3"},
        {DRVDVART::EXPRESSION, {"", "#1 1 +"}, QEL::NoErr, ""},
        {DRVDVART::MACRO, {}, QEL::NoErr, ""},
        {DRVDVART::STRINGID, {}, QEL::VarNotFound, "No string values found."},
        {DRVDVART::RATIO, {}, QEL::NoErr, ""},
    };
    for (const auto& k : cases) {
        // Both outputs start with values that no row expects, so a constructor that left one unset
        // would fail, also in the rows with NoErr and an empty message.
        QEL::Status status = QEL::FileErr;
        QString message = "old";
        RDrvdVariable var(status, message, c.coll.get(), "V", "", k.kind, 2, {Depth}, {1}, {}, k.sParams, nullptr);
        EXPECT_EQ(status, k.status) << k.kind;
        EXPECT_EQ(message, k.message) << k.kind;
    }
}

// Slot 0 may be empty or hold an object built for the kind, the collection itself (CRUISENO) or a
// pointer supplied by the caller (LONGITUDE).
TEST(RDrvdVariable, KindObjectsByKind)
{
    DerivedCollection c;
    const QString history = writeHistory(c.dir.path() + "/h.his", 230.0);
    QEL::Status status = QEL::NoErr;
    QString message;
    const struct
    {
        D kind;
        bool hasObject;
    } cases[] = {
        {DRVDVART::POTTEMP, false},      {DRVDVART::DYNHEIGHT, true},       {DRVDVART::POTVORTICITY, true},
        {DRVDVART::TEOS_CONSTEMP, true}, {DRVDVART::TEOS_SPICINESS2, true}, {DRVDVART::CFC113SATUR, true},
        {DRVDVART::EXPRESSION, true},    {DRVDVART::CRUISENO, true},        {DRVDVART::TIMEVAR, true},
        {DRVDVART::AOU, false},          {DRVDVART::LATITUDE, false},       {DRVDVART::INSITUTEMP, false},
    };
    for (const auto& k : cases) {
        RDrvdVariable var(status, message, c.coll.get(), "V", "", k.kind, 2, {Depth, Temperature}, {1}, {}, {history},
                          nullptr);
        EXPECT_EQ(status, QEL::NoErr) << k.kind;
        EXPECT_EQ(var.vPointer(0) != nullptr, k.hasObject) << k.kind;
    }

    RDrvdVariable cruise(status, message, c.coll.get(), "V", "", DRVDVART::CRUISENO, 0, {}, {}, {}, {}, nullptr);
    EXPECT_EQ(cruise.vPointer(0), c.coll.get());
    // The ids 1 and 2 are dropped, since a latitude variable keeps no inputs; the macro label
    // check below relies on that.
    RDrvdVariable latitude(status, message, c.coll.get(), "V", "", DRVDVART::LATITUDE, 0, {1, 2}, {}, {}, {}, nullptr);
    EXPECT_TRUE(latitude.inputVarIDs().isEmpty());
    EXPECT_TRUE(latitude.isLatitude());
    EXPECT_FALSE(latitude.isLongitude());
    int map = 0;
    RDrvdVariable longitude(status, message, c.coll.get(), "V", "", DRVDVART::LONGITUDE, 0, {}, {}, {}, {}, &map);
    EXPECT_EQ(longitude.vPointer(0), &map);
    EXPECT_TRUE(longitude.isLongitude());

    // A macro variable's formula: its labels with markup, text parameter 1 and its inputs' labels.
    RDrvdVariable expression(status, message, c.coll.get(), "~$s~#-sum", "kg/m~^3", DRVDVART::EXPRESSION, 4,
                             {Temperature, 31999, Salinity}, {}, {}, {"", "#1 #2 +"}, nullptr);
    ASSERT_EQ(status, QEL::NoErr);
    RMacro* macro = expression.macro();
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->name, "~$s~#-sum");
    EXPECT_EQ(macro->units, "kg/m~^3");
    EXPECT_EQ(macro->decimalCount, 4);
    EXPECT_EQ(macro->expression, "#1 #2 +");
    EXPECT_TRUE(macro->compiled);
    EXPECT_EQ(macro->inputLabels, QStringList({"Temperature [degC]", "Salinity [psu]"}));
    // A variable without inputs and a null pointer both count as zero labels, and the labels set
    // before are cleared.
    EXPECT_EQ(macro->setInputVarLabels(&latitude), 0);
    EXPECT_EQ(macro->setInputVarLabels(nullptr), 0);
    EXPECT_TRUE(macro->inputLabels.isEmpty());
    // Slot 0 of `cruise` holds the collection, yet both accessors return null: they go by the
    // kind, which keeps a caller from reading that object as the wrong type.
    EXPECT_EQ(cruise.macro(), nullptr);
    EXPECT_EQ(cruise.patchesList(), nullptr);

    // The reference date of a time variable comes from its input's units.
    RDrvdVariable time(status, message, c.coll.get(), "V", "", DRVDVART::DAYOFWEEKVAR, 0, {Temperature}, {}, {}, {},
                       nullptr);
    const auto* reference = static_cast<const RDateTime*>(time.vPointer(0));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->year, 0);

    // The variable keeps a pointer to this section and asks it when queried, so a new
    // `coordinateKind` shows without rebuilding the variable. The section must stay alive that
    // long.
    RSection section;
    RDrvdVariable coordinate(status, message, c.coll.get(), "Distance", "km", DRVDVART::SECTION_COORDINATE, 0, {}, {},
                             {}, {}, &section);
    EXPECT_FALSE(coordinate.isLatitude());
    section.coordinateKind = RSection::Latitude;
    EXPECT_TRUE(coordinate.isLatitude());
    EXPECT_FALSE(coordinate.isLongitude());
    section.coordinateKind = RSection::Longitude;
    EXPECT_TRUE(coordinate.isLongitude());
}

// Empty lists are filled with defaults, here `{3, 0}` and two missing values, while lists with
// entries are kept as they are: the single 5.0 is not padded to two. PH_ANYP gets no integer
// defaults, so the rule depends on the kind.
TEST(RDrvdVariable, OlderCarbonateKindsGetDefaultParameters)
{
    QEL::Status status = QEL::NoErr;
    QString message;
    RDrvdVariable empty(status, message, nullptr, "pH", "", DRVDVART::PH_TCO2TALK, 3, {}, {}, {}, {}, nullptr);
    EXPECT_EQ(empty.iParams(), QVector<int>({3, 0}));
    EXPECT_EQ(empty.fParams(), QVector<double>({QEL::missDOUBLE, QEL::missDOUBLE}));
    RDrvdVariable given(status, message, nullptr, "pH", "", DRVDVART::REVELLEFAC_TCO2TALK, 3, {}, {1, 2}, {5.0}, {},
                        nullptr);
    EXPECT_EQ(given.iParams(), QVector<int>({1, 2}));
    EXPECT_EQ(given.fParams(), QVector<double>({5.0}));
    RDrvdVariable other(status, message, nullptr, "pH", "", DRVDVART::PH_ANYP, 3, {}, {}, {}, {}, nullptr);
    EXPECT_TRUE(other.iParams().isEmpty());
}

// The numbers follow the sorted texts of the stations taken together, not the order of appearance:
// `b` is stored first but gets 2, since `a` sorts before it.
TEST(RDrvdVariable, StringIdsNumberTheTextsInAscendingOrder)
{
    DerivedCollection c;
    c.appendStation({}, 2, Position(), {"b", "a"});
    c.appendStation({}, 1, Position(), {"c"});
    const struct
    {
        // Entry 0 is the variable id. A second entry of 0 makes it a metadata id; with 1, 7 or no
        // second entry it names a data variable.
        QVector<int> iParams;
        QMap<QString, int> expected;
    } cases[] = {
        {{Label, 1}, {{"a", 1}, {"b", 2}, {"c", 3}}},
        {{Label, 7}, {{"a", 1}, {"b", 2}, {"c", 3}}},
        {{Label}, {{"a", 1}, {"b", 2}, {"c", 3}}},
        {{0, 0}, {{"C1", 1}}}, // meta variable 0, the cruise
    };
    for (const auto& k : cases) {
        QEL::Status status = QEL::FileErr;
        QString message;
        RDrvdVariable var(status, message, c.coll.get(), "Id", "", DRVDVART::STRINGID, 0, {}, k.iParams, {}, {},
                          nullptr);
        ASSERT_EQ(status, QEL::NoErr) << message.toStdString();
        const auto* map = static_cast<const QMap<QString, int>*>(var.vPointer(0));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(*map, k.expected);
        // The copy needs a map of its own: both variables are destroyed at the end of this pass,
        // and two owners of one map would free it twice.
        RDrvdVariable copy(var, nullptr);
        EXPECT_NE(copy.vPointer(0), var.vPointer(0));
        const auto* copied = static_cast<const QMap<QString, int>*>(copy.vPointer(0));
        EXPECT_EQ(*copied, k.expected);
    }
    QEL::Status status = QEL::NoErr;
    QString message;
    RDrvdVariable numeric(status, message, c.coll.get(), "Id", "", DRVDVART::STRINGID, 0, {}, {Depth, 1}, {}, {},
                          nullptr);
    EXPECT_EQ(status, QEL::VarNotFound);
    EXPECT_EQ(message, "No string values found.");
}

TEST(RDrvdVariable, InputAndParameterOperations)
{
    QEL::Status status = QEL::NoErr;
    QString message;
    RDrvdVariable var(status, message, nullptr, "Ratio", "", DRVDVART::RATIO, 2, {4, 9}, {5, 6}, {1.5}, {"a", "b"},
                      nullptr);
    // Each list is checked against its own length. At index 1 there is a second id and a second
    // integer but only one double, so `fParam` returns the fallback -2.5. A missing input id reads
    // as -1.
    const struct
    {
        int index;
        int inputId;
        int iParam;
        double fParam;
        QString sParam;
    } reads[] = {
        {-1, -1, 42, -2.5, "d"}, {0, 4, 5, 1.5, "a"},    {1, 9, 6, -2.5, "b"},
        {2, -1, 42, -2.5, "d"},  {5, -1, 42, -2.5, "d"},
    };
    for (const auto& r : reads) {
        EXPECT_EQ(var.inputVarID(r.index), r.inputId) << r.index;
        EXPECT_EQ(var.iParam(r.index, 42), r.iParam) << r.index;
        EXPECT_EQ(var.fParam(r.index, -2.5), r.fParam) << r.index;
        EXPECT_EQ(var.sParam(r.index, "d"), r.sParam) << r.index;
    }
    EXPECT_EQ(var.inputVar(0), nullptr); // no collection

    // Returns the position of the id. The second 12 is found at position 2 and 4 at position 0, so
    // appending adds no duplicates.
    EXPECT_EQ(var.appendInputVar(12), 2);
    EXPECT_EQ(var.appendInputVar(12), 2);
    EXPECT_EQ(var.appendInputVar(4), 0);
    // Setting past the end grows the list and fills the gap, here positions 3 and 4, with 0.
    var.setInputVar(5, 8);
    EXPECT_EQ(var.inputVarIDs(), QVector<int>({4, 9, 12, 0, 0, 8}));
    // Taking out position 1 moves the rest down and leaves five entries, so position 5, valid a
    // moment ago, is now refused like -1.
    EXPECT_TRUE(var.removeInputVar(1));
    EXPECT_FALSE(var.removeInputVar(5));
    EXPECT_FALSE(var.removeInputVar(-1));
    EXPECT_EQ(var.inputVarIDs(), QVector<int>({4, 12, 0, 0, 8}));

    RDrvdVariable one(status, message, nullptr, "Ratio", "", DRVDVART::RATIO, 2, {}, {1}, {}, {}, nullptr);
    one.setIParam(3, 7);
    EXPECT_EQ(one.iParams(), QVector<int>({1, 0, 0, 7}));
    one.setFParam(2, 0.5);
    EXPECT_EQ(one.fParams(), QVector<double>({0, 0, 0.5}));
    one.setSParam(1, "x");
    EXPECT_EQ(one.sParams(), QVector<QString>({"", "x"}));
    int object = 0;
    one.setVPointer(2, &object);
    EXPECT_EQ(one.vPointer(0), nullptr);
    EXPECT_EQ(one.vPointer(2), &object);
    // `object` is declared after `one` and so is destroyed first; without this reset `one` would
    // reach its destructor with a dangling pointer.
    one.setVPointer(2, nullptr);
    one.setIParam(-1, 3);
    EXPECT_EQ(one.iParams().size(), 4);
}

TEST(RDrvdVariable, CopiesOwnTheirKindObjects)
{
    DerivedCollection c;
    const QString history = writeHistory(c.dir.path() + "/h.his", 230.0);
    RDrvdVariable* macro = c.make(DRVDVART::MACRO, {Temperature, Salinity}, {}, {}, {"", "#1 #2 *"});
    RDrvdVariable* gas = c.make(DRVDVART::CFC11PPRESS, {Pressure, Temperature, Salinity, Cfc11}, {1}, {}, {history});
    ASSERT_TRUE(macro && gas);

    RDrvdVariable macroCopy(*macro, nullptr);
    EXPECT_EQ(macroCopy.drvdType(), DRVDVART::MACRO);
    EXPECT_EQ(macroCopy.collection(), c.coll.get());
    EXPECT_EQ(macroCopy.inputVarIDs(), QVector<int>({Temperature, Salinity}));
    ASSERT_NE(macroCopy.macro(), nullptr);
    EXPECT_NE(macroCopy.macro(), macro->macro());
    EXPECT_EQ(macroCopy.macro()->expression, "#1 #2 *");

    std::unique_ptr<QELVariable> gasClone(gas->createClone());
    auto* gasCopy = dynamic_cast<RDrvdVariable*>(gasClone.get());
    ASSERT_NE(gasCopy, nullptr);
    ASSERT_NE(gasCopy->vPointer(0), nullptr);
    EXPECT_NE(gasCopy->vPointer(0), gas->vPointer(0));
    EXPECT_EQ(static_cast<RNSHistory*>(gasCopy->vPointer(0))->rowCount(), 41);

    // A plain descriptor makes the variable invalid.
    RDrvdVariable target(*macro, nullptr);
    // Kind, collection and object go together: a descriptor without derived data clears the three,
    // so no object of the old kind stays behind.
    target.setProperties(QELVariable("Plain", "m"));
    EXPECT_EQ(target.drvdType(), DRVDVART::NONE);
    EXPECT_EQ(target.collection(), nullptr);
    EXPECT_EQ(target.vPointer(0), nullptr);
    target.setProperties(*gas);
    EXPECT_EQ(target.drvdType(), DRVDVART::CFC11PPRESS);
    EXPECT_EQ(target.nameLabel(), gas->nameLabel());
    EXPECT_NE(target.vPointer(0), nullptr);
    // Self-assignment must leave the variable intact; releasing the old state before reading the
    // source would wipe the source too.
    target.setProperties(target);
    EXPECT_EQ(target.drvdType(), DRVDVART::CFC11PPRESS);
    target.setInvalid();
    EXPECT_EQ(target.drvdType(), DRVDVART::NONE);
    EXPECT_TRUE(target.sParams().isEmpty() && target.iParams().isEmpty() && target.inputVarIDs().isEmpty());
}

// The variable takes over the list, which the test does not delete. The source is destroyed before
// the copy is read, so a copy that shared the patches would be reading freed memory.
TEST(RDrvdVariable, CopiedPatchesOutliveTheirSource)
{
    QEL::Status status = QEL::NoErr;
    QString message;
    auto* patches = new QList<RPatch*>;
    for (int k = 0; k < 2; ++k) {
        auto* patch = new RPatch;
        const double xs[] = {0, 1, 0}, ys[] = {0, 0, 1.0 + k};
        patch->setPolygon(3, xs, ys);
        patches->append(patch);
    }
    auto source
        = std::make_unique<RDrvdVariable>(status, message, nullptr, "Patches", "", DRVDVART::PATCHES, 0, QVector<int>(),
                                          QVector<int>(), QVector<double>(), QVector<QString>(), patches);
    ASSERT_EQ(status, QEL::NoErr);
    EXPECT_EQ(source->patchesList(), patches);
    RDrvdVariable copy(*source, nullptr);
    source.reset();
    QList<RPatch*>* copied = copy.patchesList();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->size(), 2);
    // Three corners went in and four come back, because the polygon is closed with its first
    // point.
    EXPECT_EQ(copied->at(1)->ys, QVector<double>({0, 0, 2, 0}));
    EXPECT_TRUE(copied->at(0)->isInside(0.2, 0.2));
}

// Ids are valid only within one collection, so a copy made for another one looks up its inputs
// there by label, whatever their order or letter case.
TEST(RDrvdVariable, CopiesIntoAnotherCollectionFindTheirInputsByLabel)
{
    DerivedCollection source("Source");
    RDrvdVariable* macro = source.make(DRVDVART::MACRO, {Temperature, Salinity}, {}, {}, {"", "#1 #2 *"});
    RDrvdVariable* ratio = source.make(DRVDVART::RATIO, {Oxygen, macro->varID()});
    ASSERT_TRUE(macro && ratio);

    // The target lists its variables in another order, with other letter case.
    QTemporaryDir dir;
    const QString path = dir.filePath("Target.qel");
    ASSERT_EQ(fixture::createCf5(path,
                                 {{"SALINITY", "PSU", QELVariable::FLOAT, 3},
                                  {"Temperature", "degC", QELVariable::FLOAT, 3},
                                  {"Oxygen", "umol/kg", QELVariable::FLOAT, 1}}),
              QEL::NoErr);
    RCollection target(path);
    ASSERT_EQ(target.open(QEL::ReadWrite), QEL::NoErr);
    // Declared after `target` and therefore destroyed before it; the last line of the test
    // detaches it so that the collection keeps no pointer to a dead set.
    RDrvdVarSet targetSet;
    target.setDerivedVarSet(&targetSet);

    auto* macroCopy = new RDrvdVariable(*macro, &target);
    EXPECT_EQ(macroCopy->drvdType(), DRVDVART::MACRO);
    EXPECT_EQ(macroCopy->collection(), &target);
    // The target has Temperature at 1 and Salinity at 0. The ids change, but their order still
    // fits `#1` and `#2` in the formula.
    EXPECT_EQ(macroCopy->inputVarIDs(), QVector<int>({1, 0}));
    // Has to come before `ratioCopy`: the macro can be found by label only once it is in the
    // target's set, and then under the id given here.
    targetSet.appendVar(macroCopy, 32005);
    RDrvdVariable ratioCopy(*ratio, &target);
    EXPECT_EQ(ratioCopy.inputVarIDs(), QVector<int>({2, 32005}));

    // An input whose label the target lacks makes the copy invalid.
    RDrvdVariable* missing = source.make(DRVDVART::MACRO, {Temperature, Cfc11}, {}, {}, {"", "#1 #2 *"});
    RDrvdVariable missingCopy(*missing, &target);
    EXPECT_EQ(missingCopy.drvdType(), DRVDVART::NONE);
    EXPECT_EQ(missingCopy.collection(), nullptr);
    target.setDerivedVarSet(nullptr);
}

// `validateInputVars` checks the ids against what the kind expects and, if `replace` is set, may
// correct them in the passed list. In the failing rows the list comes back unchanged.
TEST(RDrvdVariable, ValidateInputVarsByRoleOrLabel)
{
    DerivedCollection c;
    DerivedCollection bare("Bare");
    // Leaves this collection without a variable for the oxygen role, so the OXYSATUR row that
    // succeeds on `c` fails here although replacing is allowed.
    bare.coll->keyVarInfo()->setVarID(KVOxygen, -2);
    const struct
    {
        DerivedCollection* collection;
        D kind;
        // For POTTEMP entry 0 picks the vertical input, 0 for Depth and 1 for Pressure. With 1 and
        // `replace`, a leading Depth is swapped for Pressure; with 0 and no `replace`, a leading
        // Pressure fails.
        QVector<int> iParams;
        QVector<int> inputs;
        bool replace;
        bool ok;
        QVector<int> after;
    } cases[] = {
        {&c, DRVDVART::POTTEMP, {0}, {Depth, Temperature, Salinity}, false, true, {Depth, Temperature, Salinity}},
        {&c,
         DRVDVART::POTTEMP,
         {0},
         {Pressure, Temperature, Salinity},
         false,
         false,
         {Pressure, Temperature, Salinity}},
        {&c, DRVDVART::POTTEMP, {1}, {Pressure, Temperature, Salinity}, false, true, {Pressure, Temperature, Salinity}},
        {&c, DRVDVART::POTTEMP, {1}, {Depth, Temperature, Salinity}, true, true, {Pressure, Temperature, Salinity}},
        {&c, DRVDVART::POTTEMP, {1}, {Pressure, Temperature}, true, false, {Pressure, Temperature}},
        {&c,
         DRVDVART::OXYSATUR,
         {1},
         {Pressure, Temperature, Salinity, 3},
         true,
         true,
         {Pressure, Temperature, Salinity, Oxygen}},
        {&bare,
         DRVDVART::OXYSATUR,
         {1},
         {Pressure, Temperature, Salinity, 3},
         true,
         false,
         {Pressure, Temperature, Salinity, 3}},
        {&c, DRVDVART::QUALITYFLAG, {}, {5}, true, true, {5}},
        {&c, DRVDVART::DERIVATIVE, {0}, {9, 77}, true, true, {9, 77}},
        {&c,
         DRVDVART::PH_ANYP,
         {1, 12},
         {Pressure, Temperature, Salinity, 3, 4},
         true,
         false,
         {Pressure, Temperature, Salinity, 3, 4}},
        {&c,
         DRVDVART::PH_ANYP,
         {1, 9},
         {Pressure, Temperature, Salinity, 3, 4},
         false,
         false,
         {Pressure, Temperature, Salinity, 3, 4}},
    };
    for (const auto& k : cases) {
        QVector<int> inputs = k.inputs;
        EXPECT_EQ(
            RDrvdVariable::validateInputVars(k.collection->coll.get(), k.kind, k.iParams, inputs, k.replace, nullptr),
            k.ok)
            << k.kind;
        EXPECT_EQ(inputs, k.after) << k.kind;
    }
    // With a second collection as last argument, Oxygen keeps its id between the two fixtures,
    // while 31999, which names no variable, fails even with replacing allowed.
    QVector<int> inputs = {Oxygen};
    EXPECT_TRUE(RDrvdVariable::validateInputVars(c.coll.get(), DRVDVART::RATIO, {}, inputs, true, bare.coll.get()));
    EXPECT_EQ(inputs, QVector<int>({Oxygen}));
    inputs = {31999};
    EXPECT_FALSE(RDrvdVariable::validateInputVars(c.coll.get(), DRVDVART::RATIO, {}, inputs, true, bare.coll.get()));
}

TEST(RDrvdVariable, ReferenceDataFromGriddingFiles)
{
    DerivedCollection c;
    const QString folder = c.dir.path() + "/ref.oa/";
    writeReferenceField(folder, "field");
    const QString base = folder + "field";

    QEL::Status status = QEL::FileErr;
    QString message;
    // The integer and double lists are passed empty, so the 2 and 45.5 read back below were put
    // there by loading the reference.
    RDrvdVariable var(status, message, c.coll.get(), "V", "", DRVDVART::DIFFREF, 2, {Depth, Depth, Temperature}, {},
                      {}, {folder, "field"}, nullptr);
    EXPECT_EQ(status, QEL::NoErr) << message.toStdString();
    auto* field = static_cast<RField*>(var.vPointer(0));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->pointCount, 2);
    EXPECT_EQ(field->nx, 2);
    EXPECT_EQ(field->tiledPointCount, 2) << "the points are sorted into tiles";
    EXPECT_EQ(field->xLabel, QStringLiteral("Longitude"));
    EXPECT_EQ(var.iParam(0, -1), 2);
    EXPECT_DOUBLE_EQ(var.fParam(0, -1), 45.5);
    // The given name `V` gives way to a label made from the last input and the reference; the
    // folder `ref.oa` shows up as `ref`.
    EXPECT_EQ(var.nameLabel(false), QStringLiteral("Temperature - (Ref=ref)"));

    // Points without their grid cannot be looked up.
    QFile::remove(base + ".oag");
    RDrvdVariable gridless(status, message, c.coll.get(), "V", "", DRVDVART::DIFFREF, 2, {Depth, Depth, Temperature},
                           {}, {}, {folder, "field"}, nullptr);
    EXPECT_EQ(status, QEL::FileReadErr);
    EXPECT_EQ(message, referenceMessage + shortened(base));
}
