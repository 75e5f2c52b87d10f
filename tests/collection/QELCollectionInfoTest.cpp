/*
 * Exercises a collection description that owns a list of metadata variables, a list of data
 * variables, a primary variable index and a map from key roles to data variable indexes. Small
 * helpers allocate the variables and hand them over, and the tests then call the object and
 * compare its state with expected values. Several tests run a table of cases through one loop.
 * Ownership is observed through an instance counter that a variable subclass updates whenever it
 * is built, copied or destroyed.
 */
#include "collection/QELCollectionInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
using V = QELVariable;
using KeyVarMap = QELCollectionInfo::KeyVarMap;

// Counts live instances so that ownership can be observed; reports itself as derived.
class CountedVar : public QELVariable
{
public:
    // The counter belongs to the caller and must outlive the variables, because the destructor
    // still writes to it.
    CountedVar(const QString& name, const QString& units, int* alive) : QELVariable(name, units), alive(alive)
    {
        ++*alive;
    }
    // Copies must count themselves too. An implicit copy constructor would skip the increment
    // while the destructor still decrements, so the tally would drift downwards.
    CountedVar(const CountedVar& other) : QELVariable(other), alive(other.alive) { ++*alive; }
    ~CountedVar() override { --*alive; }
    // Allocates the subclass, so clones made through a base pointer stay counted and still report
    // themselves as derived.
    QELVariable* createClone() const override { return new CountedVar(*this); }
    bool isDerived() const override { return true; }

private:
    int* alive;
};

// Builds Meta0, Meta1 and so on, cycling through four types. With n = 4, index 3 is the longitude
// variable; a fifth would be a cruise variable again.
QELVarPtrList metaList(int n)
{
    static const V::VarType types[] = {V::METACRUISE, V::METASTATION, V::METATYPE, V::METALONGITUDE};
    QELVarPtrList list;
    for (int i = 0; i < n; ++i)
        list.append(new V(QString("Meta%1").arg(i), "", types[i % 4]));
    return list;
}

// Data variables "A [u]", "B [u]", ... named by the letters of names.
QELVarPtrList dataList(const QString& names)
{
    QELVarPtrList list;
    for (QChar c : names)
        list.append(new V(QString(c), "u"));
    return list;
}

std::unique_ptr<QELCollectionInfo> makeInfo(int metaCount, const QString& dataNames, int primary = 0,
                                            const KeyVarMap& keys = {})
{
    return std::make_unique<QELCollectionInfo>(metaList(metaCount), dataList(dataNames), primary, keys,
                                               QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::WOD,
                                               QELQualityFlagSet::WODSTATION);
}

// Joins the data labels in storage order. With one-letter names, a result such as "BACD" shows the
// whole order in a single comparison.
QString names(const QELCollectionInfo& info)
{
    QString s;
    for (const QELVariable* v : info.dataVars())
        s += v->nameLabel();
    return s;
}
} // namespace

// Validity needs at least one variable in both lists but does not depend on the primary index: one
// metadata variable and "A" with primary 1 or -1 is valid, yet has no primary variable.
TEST(QELCollectionInfo, ValidityAndIndexChecks)
{
    struct
    {
        int metaCount;
        const char* data;
        int primary;
        bool valid;
        bool hasPrimary;
    } cases[] = {
        {2, "AB", 1, true, true}, {0, "AB", 0, false, true}, {2, "", 0, false, false},
        {0, "", 0, false, false}, {1, "A", 1, true, false},  {1, "A", -1, true, false},
    };
    for (const auto& c : cases) {
        auto info = makeInfo(c.metaCount, c.data, c.primary);
        // The cases share the same assertion lines, so the trace tells which one failed.
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.metaCount).arg(c.data).arg(c.primary).toStdString());
        EXPECT_EQ(info->isValid(), c.valid);
        EXPECT_EQ(info->primaryVar() != nullptr, c.hasPrimary);
        // Probes just outside both ends of the list; such indexes yield null.
        EXPECT_EQ(info->metaVar(-1), nullptr);
        EXPECT_EQ(info->metaVar(c.metaCount), nullptr);
        EXPECT_EQ(info->dataVar(info->dataVarCount()), nullptr);
        if (c.metaCount > 0) {
            EXPECT_EQ(info->metaVar(c.metaCount - 1)->nameLabel(), QString("Meta%1").arg(c.metaCount - 1));
        }
    }
}

TEST(QELCollectionInfo, CopiesAreDeepAndOwnTheirVariables)
{
    int alive = 0;
    KeyVarMap keys {{KVPressure, 1}, {KVTemperature, 0}};
    auto source = std::make_unique<QELCollectionInfo>(
        QELVarPtrList({new CountedVar("Cruise", "", &alive)}),
        QELVarPtrList({new CountedVar("Depth", "m", &alive), new CountedVar("Temp", "degC", &alive)}), 1, keys,
        QELCollection::Atmosphere, QELCollection::TimeSeries, QELQualityFlagSet::ARGO, QELQualityFlagSet::GTSPP);
    // One metadata and two data variables.
    ASSERT_EQ(alive, 3);

    auto copy = std::make_unique<QELCollectionInfo>(*source);
    EXPECT_EQ(alive, 6);
    EXPECT_NE(copy->dataVar(1), source->dataVar(1));
    EXPECT_TRUE(copy->dataVar(1)->isDerived()); // clones keep their dynamic kind
    EXPECT_EQ(copy->primaryVarID(), 1);
    EXPECT_EQ(copy->keyVarAssocs(), keys);
    EXPECT_EQ(copy->dataField(), QELCollection::Atmosphere);
    EXPECT_EQ(copy->dataType(), QELCollection::TimeSeries);
    EXPECT_EQ(copy->sampleQFSetID(), QELQualityFlagSet::ARGO);
    EXPECT_EQ(copy->stationQFSetID(), QELQualityFlagSet::GTSPP);

    // Destroying the source takes away its three variables only. The label read next comes from
    // the copy's own clone.
    source.reset();
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(copy->primaryVar()->fullLabel(), "Temp [degC]");

    // Assignment drops the old variables; assigning to itself keeps them.
    QELCollectionInfo other(QELVarPtrList({new CountedVar("X", "", &alive)}), QELVarPtrList(), 0, {},
                            QELCollection::Land, QELCollection::GeneralType, QELQualityFlagSet::QEL,
                            QELQualityFlagSet::QEL);
    EXPECT_EQ(alive, 4);
    // The one old variable goes and three clones arrive: 4 - 1 + 3 = 6.
    other = *copy;
    EXPECT_EQ(alive, 6);
    // Assigning through a reference keeps the self-assignment from being visible in the
    // expression, which compilers may warn about.
    QELCollectionInfo& self = other;
    other = self;
    EXPECT_EQ(alive, 6);
    EXPECT_EQ(other.dataVarCount(), 2);
    EXPECT_EQ(other.dataField(), QELCollection::Atmosphere);

    QELVarPtrList clones = other.clonedDataVars();
    EXPECT_EQ(alive, 8);
    // Clearing the list destroys the two clones it holds, while the variables inside the object
    // stay.
    clones.clear();
    EXPECT_EQ(alive, 6);

    // Clearing removes the variables and role entries and sets the primary index from 1 back to 0,
    // but the data field and quality flag set survive.
    other.clear();
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(other.dataVarCount() + other.metaVarCount() + other.keyVarAssocCount(), 0);
    EXPECT_EQ(other.primaryVarID(), 0);
    EXPECT_EQ(other.dataField(), QELCollection::Atmosphere);
    EXPECT_EQ(other.sampleQFSetID(), QELQualityFlagSet::ARGO);

    other.appendDataVar(new CountedVar("Y", "", &alive));
    other.appendDataVars(QELVarPtrList({new CountedVar("Z", "", &alive)}));
    copy.reset();
    // Three variables were left in the copy. Two appended ones made five, and destroying the copy
    // leaves those two.
    EXPECT_EQ(alive, 2);
}

TEST(QELCollectionInfo, LookUps)
{
    QELCollectionInfo info(metaList(4), QELVarPtrList(), 0, {}, QELCollection::Ocean, QELCollection::Profiles,
                           QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    info.appendDataVar(new V("Depth", "m", "Codes: SDN:P01::ADEPZZ01", 1, QELQualityFlagSet::QEL, V::BASIC));
    info.appendDataVar(new V("Temperature", "degC"));
    info.appendDataVar(new V("Depth", "m", "Codes: SDN:P01::DEPHPR01", 1, QELQualityFlagSet::QEL, V::BASIC));

    EXPECT_EQ(info.metaVarIndexOf(V::METALONGITUDE), 3);
    EXPECT_EQ(info.metaVarIndexOf(V::METAYEAR), -1);
    EXPECT_EQ(info.metaVar(V::METASTATION), info.metaVar(1));
    EXPECT_EQ(info.metaVar(V::METAYEAR), nullptr);
    EXPECT_EQ(info.metaVarIndexOf("meta2"), 2);

    // Matching ignores case and the value type suffix, but the units must agree, as the next check
    // shows.
    EXPECT_EQ(info.dataVarIndexOf("TEMPERATURE [DEGC]:DOUBLE"), 1);
    EXPECT_EQ(info.dataVarIndexOf("Temperature [K]"), -1);
    // Two variables carry this label; the first one wins.
    EXPECT_EQ(info.dataVar("depth [m]"), info.dataVar(0));
    EXPECT_EQ(info.dataVar("Salinity"), nullptr);

    // Label and units fit both depth variables apart from case, so the code in the comment text
    // decides: index 2, not 0.
    V probe("DEPTH", "M", "Codes: SDN:P01::DEPHPR01", 1, QELQualityFlagSet::QEL, V::BASIC);
    EXPECT_EQ(info.dataVarIndexOf(&probe), 2);

    info.moveDataVar(2, 0);
    info.moveDataVar(0, 7); // out of range: nothing moves
    EXPECT_EQ(info.dataVarIndexOf(&probe), 0);
}

// Front names lead, back names trail, and unlisted variables keep their order in between. A name
// in both lists goes to the back, and unknown names are skipped. Matching ignores case.
TEST(QELCollectionInfo, ReorderDataVariables)
{
    struct
    {
        QStringList front;
        QStringList back;
        int primary;
        KeyVarMap keys;
        const char* order;
        // The primary index follows its variable: in the first back-list case, C moves from 2 to 1
        // as ABCD becomes BCDA. An index out of range, such as 9, becomes 0.
        int newPrimary;
        KeyVarMap newKeys;
    } cases[] = {
        {{"B [u]", "A [u]"}, {}, 2, {}, "BACD", 2, {}},
        {{"B [u]", "A [u]"}, {"A [u]"}, 2, {}, "BCDA", 1, {}},
        {{"d [U]", "Nothing [u]", "b [u]"}, {"c [u]", "Lost [u]"}, 0, {}, "DBAC", 2, {}},
        // Roles index into the front list; an entry naming no variable, or past its end, is dropped.
        {{"C [u]", "X [u]", "A [u]"},
         {"C [u]"},
         1,
         {{KVPressure, 0}, {KVTemperature, 1}, {KVSalinity, 2}, {KVOxygen, 5}},
         "ABDC",
         1,
         {{KVPressure, 3}, {KVSalinity, 0}}},
        {{}, {}, 9, {{KVDepth, 0}}, "ABCD", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.front.join(",").toStdString() + " / " + c.back.join(",").toStdString());
        // The initial role entry appears in none of the expected maps, because reordering replaces
        // the map instead of merging into it.
        auto info = makeInfo(1, "ABCD", c.primary, {{KVCFC11, 3}});
        info->reorderDataVariables(c.front, c.back, c.keys);
        EXPECT_EQ(names(*info), c.order);
        EXPECT_EQ(info->primaryVarID(), c.newPrimary);
        EXPECT_EQ(info->keyVarAssocs(), c.newKeys);
    }
}

// A variable that matches a template by name and units, ignoring case, takes its properties. One
// without a match receives just the fallback quality flag set.
TEST(QELCollectionInfo, ApplyDataVarProperties)
{
    auto info = makeInfo(1, "AB");
    info->dataVar(0)->setDecimalCount(1);
    info->dataVar(1)->setDecimalCount(1);

    QELVarPtrList templates;
    templates.append(new V("b", "U", V::BASIC, 4, V::TEXT, 30, QELQualityFlagSet::ARGO));
    info->applyDataVarProperties(templates, QELQualityFlagSet::SEADATANET);
    // Emptying the templates before the checks shows that the properties were copied and do not
    // depend on the template objects.
    templates.clear();

    const V* a = info->dataVar(0);
    EXPECT_EQ(a->qfSet().setID(), QELQualityFlagSet::SEADATANET);
    EXPECT_EQ(a->decimalCount(), 1);
    EXPECT_EQ(a->valueType(), V::FLOAT);

    const V* b = info->dataVar(1);
    EXPECT_EQ(b->qfSet().setID(), QELQualityFlagSet::ARGO);
    EXPECT_EQ(b->decimalCount(), 4);
    EXPECT_EQ(b->valueType(), V::TEXT);
    EXPECT_EQ(b->valueByteSize(), 30);
}

// Acceptance needs both special metadata variables, a primary index that hits a data variable, and
// a comment holding both the P01 and P06 codes in upper case. Each failing case breaks one of
// these conditions.
TEST(QELCollectionInfo, SeaDataNetDefinition)
{
    struct
    {
        bool cdiId;
        bool edmo;
        const char* comment;
        int primary;
        bool expected;
    } cases[] = {
        {true, true, "Codes: SDN:P01::PRESPR01 SDN:P06::UPDB", 0, true},
        {true, true, "Codes: SDN:P01::PRESPR01", 0, false},
        {true, true, "Codes: sdn:p01::PRESPR01 SDN:P06::UPDB", 0, false},
        {true, false, "Codes: SDN:P01::PRESPR01 SDN:P06::UPDB", 0, false},
        {false, true, "Codes: SDN:P01::PRESPR01 SDN:P06::UPDB", 0, false},
        {true, true, "Codes: SDN:P01::PRESPR01 SDN:P06::UPDB", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        // Starts without data variables, so the pressure variable lands at index 0 and a primary
        // index of 1 points past the end.
        auto info = makeInfo(2, "");
        if (c.cdiId)
            info->appendMetaVar(new V("LOCAL_CDI_ID", "", V::METALOCALCDIID));
        if (c.edmo)
            info->appendMetaVar(new V("EDMO_code", "", V::METAEDMOCODE));
        info->appendDataVar(new V("Pressure", "dbar", c.comment, 1, QELQualityFlagSet::SEADATANET, V::BASIC));
        info->setPrimaryVarID(c.primary);
        EXPECT_EQ(info->isSdnCollectionInfo(), c.expected);
    }
}
