/*
 * Checks a list of variable pointers: who deletes the variables, how entries are found by label,
 * units, type or code, how an error variable is linked and how duplicate labels are numbered. The
 * lists are filled with heap objects that a list going out of scope leaves alive, so the tests
 * free them with clear(). sampleList() supplies the look-up and error variable tests, whose
 * expected indexes are its append positions 0 to 4. CountedVar makes deletions visible through a
 * counter that lives outside the list.
 */
#include "collection/QELVarPtrList.h"

#include <gtest/gtest.h>

namespace {
using V = QELVariable;

// Counts deletions so that ownership can be observed.
class CountedVar : public QELVariable
{
public:
    CountedVar(const QString& name, const QString& units, int* deletions)
        : QELVariable(name, units), deletions(deletions)
    {
    }
    // A clone copies the pointer too and so counts into the same int, which must outlive the
    // original and its clones.
    CountedVar(const CountedVar& other) = default;
    ~CountedVar() override { ++*deletions; }
    QELVariable* createClone() const override { return new CountedVar(*this); }
    bool isDerived() const override { return true; }

private:
    int* deletions;
};

// The append order is part of the expected results, so a new entry belongs at the end. The caller
// takes over the five variables and has to clear() the list.
QELVarPtrList sampleList()
{
    QELVarPtrList list;
    list.append(new V("Pressure", "dbar"));
    list.append(new V("Depth", "m", "Codes: SDN:P01::ADEPZZ01", 1, QELQualityFlagSet::QEL, V::BASIC));
    list.append(
        new V("Temperature", "degC", "Codes: SDN:P01::TEMPPR01 | SDN:P06::UPAA", 3, QELQualityFlagSet::QEL, V::BASIC));
    list.append(new V("Temperature Error", "degC"));
    list.append(new V("Year", "", V::METAYEAR));
    return list;
}
} // namespace

TEST(QELVarPtrList, OwnershipOnlyThroughClear)
{
    int deletions = 0;
    {
        QELVarPtrList list;
        list.append(new CountedVar("a", "", &deletions));
        list.append(nullptr);
        list.append(new CountedVar("b", "", &deletions));
        {
            QELVarPtrList shared(list);
            // The cast to the base class selects construction from a plain QList; without it this
            // would be a second copy construction.
            QELVarPtrList fromQList(static_cast<const QList<QELVariable*>&>(list));
            EXPECT_EQ(fromQList.at(2), list.at(2));
        }
        EXPECT_EQ(deletions, 0); // lists built from a list share its variables

        // mid() copies pointers, so this list still shares "a" with the full one. Clearing it
        // before the clone replaces it would delete "a" there as well.
        QELVarPtrList clones = list.mid(0, 1);
        clones = QELVarPtrList(clones).clone();
        ASSERT_EQ(clones.size(), 1);
        EXPECT_NE(clones.at(0), list.at(0));
        EXPECT_TRUE(clones.at(0)->isDerived());
        clones.clear();
        EXPECT_EQ(deletions, 1);

        list.clear();
        EXPECT_TRUE(list.isEmpty());
        // One clone plus "a" and "b" make 3; the null entry adds nothing. The second clear() below
        // must find an empty list, or the variables would be deleted twice.
        EXPECT_EQ(deletions, 3);
        list.clear();
    }
    EXPECT_EQ(deletions, 3);

    QELVariable* survivor = new V("kept", "");
    {
        QELVarPtrList list;
        list.append(survivor);
    }
    EXPECT_EQ(survivor->nameLabel(), "kept");
    delete survivor;
}

TEST(QELVarPtrList, LookUps)
{
    QELVarPtrList list = sampleList();
    const auto cs = Qt::CaseSensitive;
    const auto ci = Qt::CaseInsensitive;
    // Suffixes after the units are ignored and parentheses work like brackets. "Depth" alone finds
    // nothing because the variable has units, while "Year" matches because it has none.
    struct
    {
        const char* label;
        Qt::CaseSensitivity cs;
        int index;
    } labels[] = {{"Depth [m]", cs, 1},
                  {"Depth [m]:PRIMARYVAR", cs, 1},
                  {"Depth [m]:PRIMARYVAR:DOUBLE", cs, 1},
                  {"depth [M]", cs, -1},
                  {"depth [M]", ci, 1},
                  {"Depth", cs, -1},
                  {"Temperature (degC)", cs, 2},
                  {"Year", cs, 4},
                  {"Salinity [psu]", ci, -1}};
    for (const auto& c : labels) {
        EXPECT_EQ(list.indexOf(QString::fromUtf8(c.label), c.cs), c.index) << c.label;
        EXPECT_EQ(list.contains(QString::fromUtf8(c.label), c.cs), c.index >= 0) << c.label;
        EXPECT_EQ(list.var(QString::fromUtf8(c.label), c.cs), c.index < 0 ? nullptr : list.at(c.index)) << c.label;
    }

    EXPECT_EQ(list.indexOf("Temperature", "degC", cs), 2);
    // Empty units are compared like other units; they are not a wildcard.
    EXPECT_EQ(list.indexOf("Temperature", "", cs), -1);
    EXPECT_EQ(list.var("TEMPERATURE", "DEGC", ci), list.at(2));
    EXPECT_FALSE(list.contains("TEMPERATURE", "DEGC", cs));
    EXPECT_EQ(list.indexOfName("temperature error", ci), 3);
    EXPECT_EQ(list.indexOf(V::METAYEAR), 4);
    EXPECT_EQ(list.var(V::METAMONTH), nullptr);
    // Several entries are BASIC, "Pressure" by the constructor's default; the first one in the
    // list wins.
    EXPECT_EQ(list.indexOf(V::BASIC), 0);

    EXPECT_EQ(list.varFromCodes("SDN:P06::UPAA"), list.at(2));
    // A code may be given in part: "P01::" occurs inside the codes of entries 1 and 2, and the
    // first is returned.
    EXPECT_EQ(list.varFromCodes("P01::"), list.at(1));
    EXPECT_EQ(list.varFromCodes("SDN:P01::PSAL"), nullptr);

    const V probe("depth", "M", "Codes: SDN:P01::ADEPZZ01", 1, QELQualityFlagSet::QEL, V::BASIC);
    EXPECT_EQ(list.indexOf(&probe, ci), 1);
    EXPECT_EQ(list.indexOf(&probe, cs), -1);
    // Name and units equal those of entry 1, but this variable has no codes, so the comparison
    // with codes fails.
    const V otherCodes("Depth", "m");
    EXPECT_EQ(list.indexOf(&otherCodes, cs), -1);

    EXPECT_EQ(list.fullLabels(),
              QStringList({"Pressure [dbar]", "Depth [m]", "Temperature [degC]", "Temperature Error [degC]", "Year"}));
    EXPECT_EQ(list.nameLabels(), QStringList({"Pressure", "Depth", "Temperature", "Temperature Error", "Year"}));
    EXPECT_EQ(list.unitLabels(), QStringList({"dbar", "m", "degC", "degC", ""}));
    list.clear();

    const QELVarPtrList empty;
    EXPECT_EQ(empty.indexOf("Depth [m]", cs), -1);
    EXPECT_EQ(empty.var(V::METAYEAR), nullptr);
    EXPECT_FALSE(empty.contains("Depth", "m", ci));
    EXPECT_EQ(empty.varFromCodes(""), nullptr);
}

TEST(QELVarPtrList, ErrorVariables)
{
    QELVarPtrList list = sampleList();
    // The first call lacks the error variable, the second the variable itself. Either way no link
    // may be left behind, so the ids stay at -1.
    EXPECT_FALSE(list.setErrorVar("Temperature", "degC", "Salinity Error", "psu", Qt::CaseSensitive));
    EXPECT_FALSE(list.setErrorVar("Salinity", "psu", "Temperature Error", "degC", Qt::CaseSensitive));
    for (const V* v : list)
        EXPECT_EQ(v->errorVarID(), -1);
    EXPECT_TRUE(list.setErrorVar("temperature", "degc", "TEMPERATURE ERROR", "degC", Qt::CaseInsensitive));
    EXPECT_EQ(list.at(2)->errorVarID(), 3);
    list.clear();
}

TEST(QELVarPtrList, RenamingDuplicates)
{
    struct
    {
        std::vector<std::pair<const char*, const char*>> vars;
        // Counts each renamed entry, the first of a group included: two equal labels give 2, not
        // 1. The suffix is the entry's place within its group.
        int renamed;
        QStringList names;
    } cases[] = {
        {{{"Depth", "m"}, {"Temp", "degC"}, {"Depth", "m"}}, 2, {"Depth_1", "Temp", "Depth_2"}},
        {{{"Depth", "m"}, {"Depth", "m"}, {"Depth", "m"}}, 3, {"Depth_1", "Depth_2", "Depth_3"}},
        // Same name, other units: no duplicates.
        {{{"Depth", "m"}, {"Depth", "ft"}}, 0, {"Depth", "Depth"}},
        {{{"Depth", "m"}, {"Temp", "degC"}}, 0, {"Depth", "Temp"}},
        // Case differences alone do not make duplicates, but a duplicate group renames them too.
        {{{"Depth", "m"}, {"DEPTH", "M"}}, 0, {"Depth", "DEPTH"}},
        {{{"Depth", "m"}, {"DEPTH", "M"}, {"Depth", "m"}}, 3, {"Depth_1", "DEPTH_2", "Depth_3"}},
        {{{"A", ""}, {"A", ""}, {"B", ""}, {"B", ""}}, 4, {"A_1", "A_2", "B_1", "B_2"}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        QELVarPtrList list;
        for (const auto& nv : c.vars)
            list.append(new V(nv.first, nv.second));
        EXPECT_EQ(list.ensureUniqueVariableLabels(), c.renamed) << c.names.join(',').toStdString();
        EXPECT_EQ(list.nameLabels(), c.names);
        list.clear();
    }
    QELVarPtrList list;
    list.append(new V("Depth", "m"));
    list.append(new V("Depth", "m"));
    // An index past the end renames nothing. Index 1 then renames its whole group, entry 0
    // included, and leaves the units alone.
    EXPECT_EQ(list.ensureUniqueVariableLabel(5), 0);
    EXPECT_EQ(list.ensureUniqueVariableLabel(1), 2);
    EXPECT_EQ(list.unitLabels(), QStringList({"m", "m"}));
    list.clear();
}
