/*
 * Builds the variable part of a legacy cfg file in memory from fixture structs, in several
 * versions and both byte orders, and checks what the loader makes of it. Tests take one of two
 * paths: readPart hands the bytes straight to readCfgVariables and checks raw records, while
 * LegacyView writes a whole file and loads it into a live view, where ranges, ids, show lists and
 * filters are checked. Most start from variablesOf and change its records. Those changes have to
 * be finished before layoutFor is called, because it serializes the variables at that moment.
 */
#include "views/RViewCfgVariables.h"

#include "CfgObjectFixture.h"
#include "CfgVariableFixture.h"
#include "TestFiles.h"
#include "ViewDocTestCollection.h"
#include "collection/QELSampleFilter.h"
#include "collops/RStationFilter.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RIsoVariable.h"
#include "derived/RMacro.h"
#include "derived/RPatch.h"
#include "datawindows/RDataWindow.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using cfgfixture::Fixture;
using cfgvarfixture::DataVar;
using cfgvarfixture::Derived;
using cfgvarfixture::Iso;
using cfgvarfixture::Patch;
using cfgvarfixture::Variables;

namespace {

// A view of the test collection "views" (3 data variables, 2 stations) laid out by a template
// first, so that a refused file has something to leave alone.
struct LegacyView
{
    LegacyView() : view(new RView(&window, &data.collection, "$TwoPickWin$")) { }
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("Vars.cfg"))
    {
        const QString path = data.views(name);
        // EXPECT is used because gtest's ASSERT macros need a function returning void; after a
        // failed write the path is still returned and the load goes ahead.
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    bool load(const QByteArray& bytes) { return RViewDoc::loadCfgFile(view.get(), write(bytes)); }
    // The whole view as XML text, so comparing two snapshots reveals a change in anything the view
    // document stores, not just in the fields a test thinks of.
    QString snapshot() const { return view->toDomDocument().toString(); }
    // Ids here count from 0, whereas the file numbers variables from 1: file number 2 is var(1).
    QELVariable* var(int id) const { return data.collection.dataVar(id); }

    // The order of these members matters: the view is built from the addresses of the window and
    // the collection, so both must be constructed before it and destroyed after it.
    viewdoctest::Collection data;
    viewdoctest::Window window;
    std::unique_ptr<RView> view;
};

// The layout the variable parts are read after: one scatter window of the collection's
// variables, in the variable part's version and byte order.
Fixture layoutFor(const Variables& v)
{
    Fixture f;
    f.version = v.version;
    f.bigEndian = v.bigEndian;
    f.scope = 1;
    f.collectionVarCount = 3;
    cfgfixture::Window w;
    // File numbers counted from 1, so the window plots data variables 0 and 1. Tests reach this
    // window as windows[1][0] to give it other axes.
    w.x = 1;
    w.y = 2;
    f.windows[1] = {w};
    // The bytes are taken here; a later change to v does not reach the fixture.
    f.tail = v.bytes();
    return f;
}

// Three stored variables of the test collection, two isosurface records after the basic ones.
Variables variablesOf(int version, bool bigEndian)
{
    Variables v;
    v.version = version;
    v.bigEndian = bigEndian;
    // Position, minimum and maximum, with the record's index as the variable id. Positions 2, 0, 1
    // differ from the ids on purpose of the check: ordered by position the variables are 1, 2, 0.
    v.dataVars = {{2, -5, 40}, {0, 0.5f, 1.5f}, {1, -1e10f, 1e10f}};
    v.isos = cfgvarfixture::basicIsos();
    // Variable number, surface variable number and value. With the four basic records in front
    // these are records 4 and 5, and the 25.5 at the very end shows whether everything before it
    // was read at the right length.
    v.isos += {{2, 1, 9999}, {3, 1, 25.5f}};
    return v;
}

// One combination of file version and byte order for a test to run with.
struct Form
{
    int version;
    bool bigEndian;
};
// The versions lie on both sides of the changes the tests depend on: a last block from 21, a
// stored count of data variables from 25, and graphics objects in place of annotations after 25.
const Form loadForms[] = {{19, false}, {20, true},  {21, false}, {23, true},  {24, false}, {25, true},  {26, false},
                          {27, true},  {28, false}, {29, true},  {33, false}, {35, false}, {35, true}};

// Text for failure messages, such as "version 20 big-endian", since the loops run many forms
// through the same assertions.
std::string formName(const Form& form)
{
    return QStringLiteral("version %1%2").arg(form.version).arg(form.bigEndian ? " big-endian" : "").toStdString();
}

// x and y are file numbers counted from 1. The position is on the same scale as those of the data
// variables, which take 0 to 2 in variablesOf, so 3 places the ratio right after them.
Derived ratioOf(int32_t x, int32_t y, int32_t position)
{
    Derived d;
    d.label = "Ratio [ ]";
    d.kind = DRVDVART::RATIO;
    d.param = 1;
    d.inputCount = 2;
    d.inputs = {x, y};
    d.position = position;
    return d;
}

// A patch-collection record naming count patch records, and the records.
void setPatches(Variables& v, int32_t count, const QVector<Patch>& patches)
{
    // The derived record is appended, but the patch list is replaced. Callers therefore set
    // v.derived first and can reach the new record through v.derived.last() afterwards. A count
    // that differs from the number of patches makes a damaged file.
    Derived d;
    d.label = "Areas [ ]";
    d.kind = 17;
    d.kindParam = count;
    v.derived.append(d);
    v.patches = patches;
}

// A patch of D0 and D1 with points on a zigzag; the stored count may differ from the points.
Patch patchOf(int points, int32_t storedCount = INT32_MIN)
{
    // Three points give (0,0), (1,1), (2,0). INT32_MIN as stored count stands for the real number
    // of points, while other values are written as they are: patchOf(20, 21) claims one point more
    // than it has.
    Patch p;
    for (int i = 0; i < points; ++i) {
        p.xs.append(float(i));
        p.ys.append(float(i % 2));
    }
    p.pointCount = storedCount;
    return p;
}

// Reads a variable part on its own, from offset 0, as the reader of the file would after the
// criteria.
bool readPart(int version, bool bigEndian, const QByteArray& bytes, RCollection* collection, CfgVariables& out,
              bool& same, QString& reason)
{
    CfgLayout layout;
    layout.header.version = version;
    layout.swap = bigEndian;
    // The bytes begin with the variable part itself, so there is no header or window layout to
    // step over.
    layout.variableOffset = 0;
    // The reader takes same before out, the reverse of the order in this helper.
    return readCfgVariables(bytes, layout, collection, same, out, reason);
}
// Takes version and byte order from the variables themselves, so the layout cannot disagree with
// the way the bytes were written.
bool readPart(const Variables& v, RCollection* collection, CfgVariables& out, bool& same, QString& reason)
{
    return readPart(v.version, v.bigEndian, v.bytes(), collection, out, same, reason);
}

} // namespace

// Checks the records as read, before anything is applied to a view. The numbers passed to i32, f32
// and text are byte offsets within a record, so a shifted field shows up here first.
TEST(RViewCfgVariables, EveryVersionReadsInBothByteOrders)
{
    for (int version : {19, 20, 21, 24, 25, 27, 28, 29, 35}) {
        for (bool bigEndian : {false, true}) {
            Variables v = variablesOf(version, bigEndian);
            Derived patches;
            patches.kind = 17;
            patches.kindParam = 1;
            patches.minimum = 3;
            patches.inputCount = 2;
            patches.inputs = {1, -2};
            patches.position = 4;
            v.derived = {patches};
            // The empty second text has to come back as an entry of its own; dropping it would
            // change the numbers by which derived variables refer to the texts.
            v.macros = {"2 3 +", ""};
            Patch p;
            p.file = "Box.ptc";
            p.xs = {1, 2, 3};
            p.ys = {4, 5, 6};
            v.patches = {p};
            const std::string what = formName({version, bigEndian});

            LegacyView lv;
            CfgVariables read;
            bool same = true;
            QString reason;
            ASSERT_TRUE(readPart(v, &lv.data.collection, read, same, reason)) << what << reason.toStdString();
            EXPECT_TRUE(same) << what;
            EXPECT_EQ(read.storedCount, 3) << what;
            ASSERT_EQ(read.dataVars.size(), 3) << what;
            EXPECT_EQ(read.dataVars[0].position, 2) << what;
            EXPECT_FLOAT_EQ(read.dataVars[0].minimum, -5) << what;
            EXPECT_FLOAT_EQ(read.dataVars[1].maximum, 1.5f) << what;
            ASSERT_EQ(read.derived.size(), 1) << what;
            EXPECT_EQ(read.derived[0].i32(276), 17) << what;
            EXPECT_FLOAT_EQ(read.derived[0].f32(268), 3) << what;
            // The inputs are consecutive 32-bit integers, the first at 304 and the second at 308,
            // still with the file's numbers and signs.
            EXPECT_EQ(read.derived[0].i32(304), 1) << what;
            EXPECT_EQ(read.derived[0].i32(308), -2) << what;
            EXPECT_EQ(read.derived[0].text(0, 183), QByteArray("Derived [u]")) << what;
            EXPECT_EQ(read.macroTexts, QVector<QByteArray>({"2 3 +", ""})) << what;
            ASSERT_EQ(read.isoVars.size(), 6) << what;
            EXPECT_EQ(read.isoVars[4].i32(12), 2) << what;
            EXPECT_EQ(read.isoVars[4].i32(16), 1) << what;
            EXPECT_FLOAT_EQ(read.isoVars[5].f32(20), 25.5f) << what;
            // Index into read.derived of the record that the patches belong to.
            EXPECT_EQ(read.patchOwner, 0) << what;
            ASSERT_EQ(read.patches.size(), 1) << what;
            EXPECT_EQ(read.patches[0].text(0, 61), QByteArray("Box.ptc")) << what;
            EXPECT_EQ(read.patches[0].i32(196), 3) << what;
            // The point count is at 196 and the x values start at 200, so the third x is at 200 +
            // 2 * 4 = 208. Room for 20 floats puts the first y at 280 and the second at 284.
            EXPECT_FLOAT_EQ(read.patches[0].f32(208), 3) << what;
            EXPECT_FLOAT_EQ(read.patches[0].f32(284), 5) << what;
            EXPECT_EQ(read.swap, bigEndian) << what;
            // The last block begins with its count; versions 19 and 20 have none.
            EXPECT_EQ(read.objectsOffset, version >= 21 ? v.bytes().size() - 4 : -1) << what;
        }
    }
}

TEST(RViewCfgVariables, StoredCountOfTheFileDecides)
{
    struct
    {
        const char* what;
        // INT32_MIN lets the fixture store the real number of records; -1 is written as it is.
        int32_t storedCount;
        int records;
        bool same;
    } cases[] = {
        {"the collection's count", INT32_MIN, 3, true},
        // One more data variable: its own N is used for reading, and it is another collection.
        {"one more", INT32_MIN, 4, false},
        {"fewer", INT32_MIN, 2, false},
        // Neither stored nor derived records follow.
        {"negative", -1, 0, false},
    };
    for (const auto& c : cases) {
        Variables v = variablesOf(35, true);
        // Growing to 4 appends a default record, shrinking to 2 drops the last one.
        v.dataVars.resize(c.records);
        v.storedCount = c.storedCount;
        v.derived = {Derived()};
        LegacyView lv;
        CfgVariables read;
        bool same = true;
        QString reason;
        ASSERT_TRUE(readPart(v, &lv.data.collection, read, same, reason)) << c.what << reason.toStdString();
        EXPECT_EQ(same, c.same) << c.what;
        EXPECT_EQ(read.dataVars.size(), c.records) << c.what;
        EXPECT_EQ(read.derived.size(), c.storedCount == -1 ? 0 : 1) << c.what;
        // The isosurface records come after the stored and derived ones, so reading them correctly
        // proves that the reader skipped exactly as many records as the file holds.
        EXPECT_EQ(read.isoVars.size(), 6) << c.what;
        EXPECT_FLOAT_EQ(read.isoVars[5].f32(20), 25.5f) << c.what;
    }
    // Up to version 24 the collection's count is taken: the file was made for it.
    Variables older = variablesOf(24, false);
    LegacyView lv;
    CfgVariables read;
    bool same = true;
    QString reason;
    ASSERT_TRUE(readPart(older, &lv.data.collection, read, same, reason)) << reason.toStdString();
    EXPECT_TRUE(same);
    EXPECT_EQ(read.dataVars.size(), 3);
}

TEST(RViewCfgVariables, StoredRangesPositionsAndRangeFilter)
{
    for (const Form& form : loadForms) {
        Variables v = variablesOf(form.version, form.bigEndian);
        Fixture f = layoutFor(v);
        // File number 2, which the filter below reports as variable id 1.
        f.rangeVar = 2;
        f.rangeMin = 0.25f;
        f.rangeMax = 0.75f;
        LegacyView lv;
        ASSERT_TRUE(lv.load(f.bytes())) << formName(form);
        EXPECT_DOUBLE_EQ(lv.var(0)->minVal(), -5) << formName(form);
        EXPECT_DOUBLE_EQ(lv.var(0)->maxVal(), 40);
        EXPECT_DOUBLE_EQ(lv.var(1)->minVal(), 0.5);
        EXPECT_DOUBLE_EQ(lv.var(2)->minVal(), -1e10);
        EXPECT_DOUBLE_EQ(lv.var(2)->maxVal(), 1e10);
        // Positions 2, 0, 1.
        EXPECT_EQ(lv.view->dataVarShowList, QList<int>({1, 2, 0})) << formName(form);
        const QELSampleFilter& filter = lv.view->dataWins[0]->sampleFilter;
        ASSERT_TRUE(filter.isRangeFiltering(1)) << formName(form);
        EXPECT_EQ(filter.rangeFilterVarIDs(), QList<int>({1}));
        EXPECT_DOUBLE_EQ(filter.rangeFilter(1).first, 0.25);
        EXPECT_DOUBLE_EQ(filter.rangeFilter(1).second, 0.75);
        // The file's single range filter must reach the isosurface set as well as the data window.
        EXPECT_EQ(*lv.view->isoVarSet->sampleFilter(), filter);
    }
}

TEST(RViewCfgVariables, FileOfAnotherCollectionAppliesNoRanges)
{
    // Written for one data variable more: no ranges, no positions, and the records after the
    // stored ones are read with the file's own count.
    Variables v = variablesOf(35, false);
    v.dataVars.append(DataVar {3, 7, 8});
    LegacyView lv;
    // A range set beforehand shows that loading resets it to the full -1e10 to 1e10 instead of
    // just leaving the ranges untouched.
    lv.var(1)->setRange(1, 2);
    ASSERT_TRUE(lv.load(layoutFor(v).bytes()));
    for (int id = 0; id < 3; ++id) {
        EXPECT_DOUBLE_EQ(lv.var(id)->minVal(), -1e10) << id;
        EXPECT_DOUBLE_EQ(lv.var(id)->maxVal(), 1e10) << id;
    }
    EXPECT_EQ(lv.view->dataVarShowList, QList<int>({0, 1, 2}));
    ASSERT_EQ(lv.view->isoVarSet->size(), 6);
    EXPECT_DOUBLE_EQ(lv.view->isoVarSet->var(5)->surfaceValue(), 25.5);
}

TEST(RViewCfgVariables, SamePositionKeepsTheLaterVariable)
{
    struct
    {
        // Positions order the variables and need not be contiguous. With {0, 1, 1} variable 2
        // pushes variable 1 out of position 1, leaving {0, 2}; with {5, 5, 5} the last one wins
        // and the unused positions 0 to 4 leave no gaps.
        QVector<int32_t> positions;
        QList<int> shown;
    } cases[] = {
        {{0, 1, 1}, {0, 2}},
        {{5, 5, 5}, {2}},
        {{2, 1, 0}, {2, 1, 0}},
        {{0, 1, 2}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        Variables v = variablesOf(35, false);
        for (int k = 0; k < 3; ++k)
            v.dataVars[k].position = c.positions[k];
        LegacyView lv;
        ASSERT_TRUE(lv.load(layoutFor(v).bytes()));
        EXPECT_EQ(lv.view->dataVarShowList, c.shown) << c.positions[0] << c.positions[1] << c.positions[2];
    }
}

TEST(RViewCfgVariables, IsosurfaceRecordsAfterTheBasicOnes)
{
    for (const Form& form : loadForms) {
        Variables v = variablesOf(form.version, form.bigEndian);
        // The first four records are never read as variables, whatever they name.
        v.isos = {{2, 1, 1}, {3, 1, 2}, {1, 2, 3}, {2, 3, 4}};
        // Variable 9 does not exist and surface 0 names none, so the third and fourth records are
        // skipped. The other three join the four basic variables, which makes 7.
        v.isos += {{2, 1, 9999}, {3, 1, -9999}, {9, 1, 4}, {2, 0, 4}, {1, 2, 25.5f}};
        LegacyView lv;
        ASSERT_TRUE(lv.load(layoutFor(v).bytes())) << formName(form);
        RIsoVarSet* set = lv.view->isoVarSet;
        ASSERT_NE(set, nullptr);
        // Records naming no variable are skipped; the others take the next free ids.
        ASSERT_EQ(set->size(), 7) << formName(form);
        for (int key = 0; key < 4; ++key)
            EXPECT_TRUE(set->var(key)->isBasic()) << key;
        // Ids are one less than the file's numbers. The values 9999 and -9999 become 1e10 and
        // -1e10, while 25.5 is kept.
        const struct
        {
            int varId, surfaceId;
            double value;
        } expected[] = {{1, 0, 1e10}, {2, 0, -1e10}, {0, 1, 25.5}};
        for (int i = 0; i < 3; ++i) {
            const RIsoVariable* var = set->var(4 + i);
            ASSERT_NE(var, nullptr) << i;
            EXPECT_EQ(var->varId(), expected[i].varId) << formName(form) << " " << i;
            EXPECT_EQ(var->surfaceVarId(), expected[i].surfaceId) << i;
            EXPECT_DOUBLE_EQ(var->surfaceValue(), expected[i].value) << i;
        }
    }
}

TEST(RViewCfgVariables, MacroTextWithoutVariableIsIgnored)
{
    Variables v = variablesOf(35, true);
    // There are no derived records here, so nothing refers to either text, and the load must still
    // succeed.
    v.macros = {"1 2 +", "x"};
    LegacyView lv;
    ASSERT_TRUE(lv.load(layoutFor(v).bytes()));
    // The records after the texts are read in their place.
    ASSERT_EQ(lv.view->isoVarSet->size(), 6);
    EXPECT_DOUBLE_EQ(lv.view->isoVarSet->var(5)->surfaceValue(), 25.5);
    EXPECT_TRUE(lv.view->drvdVarSet->varIdList().isEmpty());
}

TEST(RViewCfgVariables, CountsBeyondRecordsOrFileLeaveTheViewAlone)
{
    struct
    {
        const char* what;
        // Changes an otherwise valid variable part in one respect. Counts avoid INT32_MIN, which
        // the fixture takes as a request for the real count; this is why the isosurface case uses
        // INT32_MIN + 1.
        std::function<void(Variables&)> damage;
        // Earlier files store no count of data variables.
        int fromVersion = 19;
    } cases[] = {
        {"14 inputs",
         [](Variables& v) {
             // One more than the 13 inputs a record can hold; the file does contain all 14 values,
             // so it is the capacity that is exceeded.
             Derived d;
             d.inputCount = 14;
             d.inputs = QVector<int32_t>(14, 1);
             v.derived = {d};
         }},
        {"21 patch points", [](Variables& v) { setPatches(v, 1, {patchOf(20, 21)}); }},
        {"negative patch points", [](Variables& v) { setPatches(v, 1, {patchOf(0, -1)}); }},
        {"negative patch count", [](Variables& v) { setPatches(v, -1, {}); }},
        {"patch count past the end", [](Variables& v) { setPatches(v, 2, {patchOf(3)}); }},
        {"huge stored count", [](Variables& v) { v.storedCount = INT32_MAX; }, 25},
        {"negative derived count", [](Variables& v) { v.derivedCount = -1; }},
        {"huge derived count", [](Variables& v) { v.derivedCount = INT32_MAX; }},
        {"negative macro count", [](Variables& v) { v.macroCount = -2; }},
        {"macro count past the end", [](Variables& v) { v.macroCount = 1000000; }},
        {"negative isosurface count", [](Variables& v) { v.isoCount = INT32_MIN + 1; }},
        {"isosurface count past the end", [](Variables& v) { v.isoCount = 7; }},
        {"no last block", [](Variables& v) { v.lastBlock = QByteArray(""); }},
        // Nothing of a file that is refused later joins the collection.
        {"derived variable before a refused count",
         [](Variables& v) {
             // The ratio itself is valid, but the isosurface count of 7 exceeds the six records.
             // Creating the ratio as soon as it was read would leave it behind after the refusal.
             v.derived = {ratioOf(1, 2, 3)};
             v.isoCount = 7;
         }},
    };
    // All of these are at least version 21. In versions 19 and 20 a file without a last block is
    // complete, so that case would not be refused.
    for (const Form& form : {Form {35, false}, Form {29, true}, Form {23, true}, Form {26, false}}) {
        for (const auto& c : cases) {
            if (form.version < c.fromVersion)
                continue;
            Variables v = variablesOf(form.version, form.bigEndian);
            c.damage(v);
            LegacyView lv;
            // A range unlike both the default and the file's -5 to 40, so that a partly applied
            // file would be noticed.
            lv.var(0)->setRange(1, 2);
            const QString before = lv.snapshot();
            // Comparing the address as well as the snapshot catches a view that was torn down and
            // rebuilt with the same contents.
            const RMapWindow* map = lv.view->mapWin;
            EXPECT_FALSE(lv.load(layoutFor(v).bytes())) << c.what << " " << formName(form);
            EXPECT_EQ(lv.view->mapWin, map) << c.what;
            EXPECT_EQ(lv.snapshot(), before) << c.what;
            EXPECT_DOUBLE_EQ(lv.var(0)->minVal(), 1) << c.what;
            // A refused load reports itself exactly once.
            EXPECT_EQ(lv.window.boxes.size(), 1) << c.what;
        }
    }
    // At capacity the records are read.
    Variables v = variablesOf(35, false);
    // The largest counts that fit: 13 inputs and 20 patch points, one less than the refused cases
    // above.
    Derived inputs;
    inputs.inputCount = 13;
    inputs.inputs = QVector<int32_t>(13, 1);
    v.derived = {inputs};
    setPatches(v, 1, {patchOf(20)});
    LegacyView lv;
    EXPECT_TRUE(lv.load(layoutFor(v).bytes()));
}

// Also run under valgrind: no cut may read past the data.
TEST(RViewCfgVariables, EveryCutInsideTheVariablePartLeavesTheViewAlone)
{
    for (const Form& form : {Form {35, false}, Form {29, true}, Form {23, true}, Form {26, false}}) {
        Variables v = variablesOf(form.version, form.bigEndian);
        setPatches(v, 1, {patchOf(3)});
        v.macros = {"1"};
        const Fixture f = layoutFor(v);
        const QByteArray bytes = f.bytes();
        // The variable part is the end of the file, so its start is the file size less the size of
        // the tail.
        const int start = bytes.size() - f.tail.size();
        // One view goes through all the cuts, so a trace left by any of them is still there when
        // the snapshots are compared after the loop.
        LegacyView lv;
        const QString before = lv.snapshot();
        const RMapWindow* map = lv.view->mapWin;
        const QString path = lv.data.views("Cut.cfg");
        // The first cut leaves the layout alone, without a single byte of variables; the last one
        // removes one byte from the count of the last block.
        for (int n = start; n < bytes.size(); ++n) {
            ASSERT_TRUE(writeFile(path, bytes.left(n)));
            ASSERT_FALSE(RViewDoc::loadCfgFile(lv.view.get(), path)) << formName(form) << " " << n;
            ASSERT_EQ(lv.view->mapWin, map) << n;
        }
        EXPECT_EQ(lv.snapshot(), before);
        // The complete file must load into the same view, which shows that the refusals came from
        // the cuts and not from the contents.
        ASSERT_TRUE(writeFile(path, bytes));
        EXPECT_TRUE(RViewDoc::loadCfgFile(lv.view.get(), path)) << formName(form);
    }
}

TEST(RViewCfgVariables, SavedAsViewDocumentReadsBackTheSame)
{
    for (const Form& form : loadForms) {
        Variables v = variablesOf(form.version, form.bigEndian);
        // Number 4 is the first derived variable, following the three data variables. Both records
        // are valid, so the set ends up with 4 + 2 + 2 = 8 variables.
        v.isos += {{1, 2, -9999}, {4, 1, 5}};
        Derived expression = ratioOf(1, 2, 4);
        expression.kind = 45;
        expression.label = "Sum [u]";
        // Macro texts are numbered from 0, so this variable takes "1 2 +" and not the empty text
        // before it.
        expression.kindParam = 1;
        v.derived = {ratioOf(2, 3, 3), expression};
        setPatches(v, 1, {patchOf(3)});
        // Places the patch variable after the ratio at 3 and the expression at 4, which gives the
        // show list a definite order.
        v.derived.last().position = 5;
        v.macros = {"", "1 2 +"};
        Fixture f = layoutFor(v);
        f.windows[1][0].y = 4;
        f.rangeVar = 3;
        f.rangeMin = -1;
        f.rangeMax = 1;
        f.qualityMask = 4;
        // A series the installation lacks would read back as the automatic one.
        f.seriesName = "";
        LegacyView lv;
        ASSERT_TRUE(lv.load(f.bytes())) << formName(form);
        const QString path = lv.data.views(QStringLiteral("Saved.xview"));
        ASSERT_TRUE(RViewDoc::writeView(lv.view.get(), path)) << formName(form);
        const QString legacy = lv.snapshot();

        // The second view is built from the saved document alone, so whatever the save or the read
        // loses shows up as a difference from the legacy snapshot.
        RView again(&lv.window, &lv.data.collection, path);
        EXPECT_EQ(again.toDomDocument().toString().toStdString(), legacy.toStdString()) << formName(form);
        const int first = RDrvdVarSet::firstDerivedId;
        EXPECT_EQ(again.dataVarShowList, QList<int>({1, 2, 0, first, first + 1, first + 2}));
        EXPECT_EQ(again.isoVarSet->size(), 8);
        EXPECT_EQ(again.drvdVarSet->varIdList(), QList<int>({first, first + 1, first + 2}));
    }
}

TEST(RViewCfgVariables, DerivedVariablesTakeIdsOfTheirOwn)
{
    for (const Form& form : loadForms) {
        Variables v = variablesOf(form.version, form.bigEndian);
        // A record that cannot be made keeps its place: the next is the file's variable 5.
        v.derived = {Derived(), ratioOf(1, 2, 3)};
        // Number 5 is the second derived record and gives an isosurface variable. Number 4 is the
        // record that could not be made, so its isosurface is dropped: 4 + 2 + 1 = 7.
        v.isos += {{5, 1, 10}, {4, 1, 10}};
        Fixture f = layoutFor(v);
        f.windows[1][0].x = 5;
        // This number yields no variable for the axis, and the load must go on with Y marked as
        // missing.
        f.windows[1][0].y = -4;
        f.rangeVar = 5;
        f.rangeMin = 0.5f;
        f.rangeMax = 2;
        LegacyView lv;
        ASSERT_TRUE(lv.load(f.bytes())) << formName(form);
        // The id follows the record's place in the file and not the number of variables created:
        // the second record gets firstDerivedId + 1 although the first produced nothing. The axis,
        // filter, show list and isosurface must all agree on it.
        const int id = RDrvdVarSet::firstDerivedId + 1;
        EXPECT_EQ(lv.view->drvdVarSet->varIdList(), QList<int>({id})) << formName(form);
        RDataWindow* w = lv.view->dataWins[0];
        EXPECT_EQ(w->axisVarIdentifier(RProjector::X), RVarIdentifier(id, RVarIdentifier::DataVar));
        EXPECT_TRUE(w->axisVarIdentifier(RProjector::Y).isMissing());
        EXPECT_EQ(w->sampleFilter.rangeFilterVarIDs(), QList<int>({id}));
        EXPECT_DOUBLE_EQ(w->sampleFilter.rangeFilter(id).first, 0.5);
        EXPECT_EQ(lv.view->dataVarShowList, QList<int>({1, 2, 0, id}));
        ASSERT_EQ(lv.view->isoVarSet->size(), 7);
        EXPECT_EQ(lv.view->isoVarSet->var(6)->varId(), id);
    }
}

TEST(RViewCfgVariables, MacroTextsGoToTheFirstVariableOfTheirNumber)
{
    Variables v = variablesOf(35, true);
    Derived expression;
    expression.kind = 45;
    // Number of the macro text, counted from 0. The first and third variables both ask for text 1,
    // the second for text 0.
    expression.kindParam = 1;
    expression.inputCount = 2;
    expression.inputs = {1, 2};
    expression.position = 3;
    Derived macro = expression;
    macro.kind = 12;
    macro.kindParam = 0;
    macro.position = 4;
    Derived again = expression;
    again.position = 5;
    v.derived = {expression, macro, again};
    v.macros = {"2 3 *", "1 2 +", "7"};
    LegacyView lv;
    ASSERT_TRUE(lv.load(layoutFor(v).bytes()));
    const QList<int> ids = lv.view->drvdVarSet->varIdList();
    ASSERT_EQ(ids.size(), 3);
    // The third variable finds text 1 already taken by the first and ends up with "1" as its
    // expression. The text "7" has number 2, which no variable asks for, and goes unused.
    const QString expected[] = {"1 2 +", "2 3 *", "1"};
    for (int j = 0; j < 3; ++j) {
        RDrvdVariable* var = lv.view->drvdVarSet->var(ids[j]);
        EXPECT_EQ(var->sParam(1, QString()), expected[j]) << j;
        ASSERT_NE(var->macro(), nullptr) << j;
        EXPECT_EQ(var->macro()->expression, expected[j]) << j;
        EXPECT_TRUE(var->macro()->compiled) << j;
    }
    EXPECT_EQ(lv.view->drvdVarSet->var(ids[0])->macro()->inputLabels.size(), 2);
}

TEST(RViewCfgVariables, PatchRecordsBelongToThePatchVariable)
{
    for (const Form& form : loadForms) {
        Variables v = variablesOf(form.version, form.bigEndian);
        Patch north = patchOf(3);
        north.file = "North.ptc";
        Patch beyond = north;
        // The file has three data variables and one derived, so number 5 names nothing. This patch
        // is left out, and two of the three remain.
        beyond.x = 5;
        Patch south = north;
        south.file = "South.old.ptc";
        south.x = 2;
        south.y = 3;
        south.xLabel = "D1";
        setPatches(v, 3, {north, beyond, south});
        v.derived[0].inputCount = 1;
        v.derived[0].inputs = {3};
        LegacyView lv;
        ASSERT_TRUE(lv.load(layoutFor(v).bytes())) << formName(form);
        ASSERT_EQ(lv.view->drvdVarSet->size(), 1);
        RDrvdVariable* var = lv.view->drvdVarSet->var(RDrvdVarSet::firstDerivedId);
        ASSERT_NE(var, nullptr);
        // The stored inputs are replaced by those of the patches.
        EXPECT_EQ(var->inputVarIDs(), QVector<int>({0, 1, 2})) << formName(form);
        ASSERT_NE(var->patchesList(), nullptr);
        ASSERT_EQ(var->patchesList()->size(), 2);
        const RPatch* first = var->patchesList()->at(0);
        const RPatch* second = var->patchesList()->at(1);
        EXPECT_EQ(QList<int>({first->xVarId, first->yVarId, second->xVarId, second->yVarId}),
                  QList<int>({0, 1, 1, 2}));
        EXPECT_EQ(second->xVarName, QStringLiteral("D1"));
        // Closed by the first vertex.
        EXPECT_EQ(first->xs, QVector<double>({0, 1, 2, 0}));
        // The label numbers the patches that were kept, so South is 2 although it was the third
        // record. Just the last extension is removed: "South.old.ptc" becomes "South.old".
        EXPECT_TRUE(var->nameLabel().endsWith(QStringLiteral("(1=North,2=South.old)"))) << var->nameLabel().toStdString();
    }
}

// Guards the default tail that layout fixtures append when a test supplies no variables of its
// own: it must be readable in all versions from 19 to 35.
TEST(RViewCfgVariables, LayoutFixturesEndInAValidVariablePart)
{
    for (int version = 19; version <= 35; ++version) {
        for (bool bigEndian : {false, true}) {
            Fixture f;
            f.version = version;
            f.bigEndian = bigEndian;
            f.collectionVarCount = 3;
            const QByteArray tail = f.defaultTail();
            LegacyView lv;
            CfgVariables read;
            bool same = true;
            QString reason;
            ASSERT_TRUE(readPart(version, bigEndian, tail, &lv.data.collection, read, same, reason))
                << version << reason.toStdString();
            // Up to version 24 the collection's count of three is used, so three records are read.
            // Later default tails hold no data variables, which makes them files of another
            // collection, and same turns false.
            EXPECT_EQ(read.dataVars.size(), version <= 24 ? 3 : 0) << version;
            EXPECT_EQ(same, version <= 24) << version;
            EXPECT_TRUE(read.derived.isEmpty() && read.macroTexts.isEmpty() && read.isoVars.isEmpty());
            // An empty last block is just its four-byte count at the end of the tail.
            EXPECT_EQ(read.objectsOffset, version >= 21 ? tail.size() - 4 : -1) << version;
        }
    }
}

TEST(RViewCfgVariables, StoredFloatsReadAsTheirDecimals)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct
    {
        float stored;
        // Compared exactly as doubles. Plain widening would fail: 0.1f becomes 0.10000000149...,
        // not 0.1.
        double expected;
    } cases[] = {
        {-0.1f, -0.1}, {0.1f, 0.1}, {25.5f, 25.5}, {1e10f, 1e10}, {-9999.0f, -9999}, {1.2345678f, 1.2345678},
        {16777215.0f, 16777215}, {3.4028235e38f, 3.4028235e38}, {1.17549435e-38f, 1.1754944e-38},
        // Beyond what eight digits tell apart: the float itself.
        {1000578560.0f, 1000578560},
    };
    // The last case shows the fallback: eight digits give 1000578600, but floats of this size are
    // 64 apart, so that decimal would read back as 1000578624 and the widened float is kept
    // instead.
    for (const auto& c : cases)
        EXPECT_EQ(cfgvariables::decimal(c.stored), c.expected) << c.stored;
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(cfgvariables::decimal(nan)));
    EXPECT_EQ(cfgvariables::decimal(std::numeric_limits<float>::infinity()), std::numeric_limits<double>::infinity());
}

// The last block begins where every block of the variable part has been read: annotations of
// the canvas up to version 25, graphics objects of their windows later; a cut inside it keeps
// what was read before.
TEST(RViewCfgVariables, LastBlockFollowsAWholeVariablePart)
{
    for (const Form& form : {Form {21, false}, Form {25, true}, Form {28, false}, Form {35, true}}) {
        Variables v = variablesOf(form.version, form.bigEndian);
        v.derived = {ratioOf(1, 2, 3)};
        v.macros = {"1 2 +"};
        setPatches(v, 1, {patchOf(3)});
        cfgobjects::Writer objects(form.bigEndian);
        const bool annotations = form.version <= 25;
        if (annotations)
            objects.add(cfgobjects::OldAnnotation()).add(cfgobjects::OldAnnotation());
        else
            objects.add(cfgobjects::Symbol()).add(cfgobjects::Annotation());
        v.lastBlock = objects.block();
        const QByteArray bytes = layoutFor(v).bytes();
        // Annotations are looked up on the canvas, under -1, and graphics objects in window 1.
        const int holder = annotations ? -1 : 1;
        for (int cut : {0, 1}) {
            LegacyView lv;
            // The distance between the two ends is the length of the second object, so the cut
            // removes it whole while the stored count still says two. The first object must
            // survive, hence 2 - cut below.
            const int drop = cut ? objects.ends[1] - objects.ends[0] : 0;
            ASSERT_TRUE(lv.load(bytes.left(bytes.size() - drop))) << formName(form) << " " << cut;
            EXPECT_EQ(lv.view->window(holder, true)->gObjList.size(), 2 - cut) << formName(form) << " " << cut;
            // The ratio and the patch variable are there with or without the cut, so damage in the
            // last block does not cost the view its variables.
            EXPECT_EQ(lv.view->drvdVarSet->size(), 2) << formName(form);
        }
    }
}
