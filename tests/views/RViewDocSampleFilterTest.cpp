/*
 * Checks how sample filters travel between QELSampleFilter objects and their XML form in RViewDoc.
 * The fixture builds a collection in which variable t uses quality flag scheme t, so a test can
 * pick a scheme by picking a variable id. For writing, a filter goes through stored() and
 * entries(), which flatten the XML into strings to compare with expected lines. For reading, XML
 * text goes through read(), and the resulting filter is compared by its variable ids, limits,
 * patterns and flag bits. Further tests join both directions in a round trip and check how the
 * document version decides where a filter ends up.
 */
#include "views/RViewDoc.h"

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELSampleFilter.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using V = QELVariable;
using QF = QELQualityFlagSet;

// The name table in Collection has 17 entries, 16 for the schemes and one for the text variable,
// so it has to grow together with QF::setCount. The literal id 16 in the cases below stands for
// textVar and would have to follow too.
constexpr int schemeCount = QF::setCount;
// Variables 0..15 are numeric, variable t of flag scheme t; 16 holds texts.
constexpr int textVar = schemeCount;

// The order of the members matters: the collection's path is built from dir, so dir must be
// constructed first. Being destroyed in reverse order, the collection also goes before its
// temporary directory is removed.
struct Collection
{
    Collection() : collection(dir.filePath("flags.qel"))
    {
        static const char* const names[] = {"V0", "V1",  "V2",  "V3",  "V4",  "V5",  "V6",  "V7",  "V8",
                                            "V9", "V10", "V11", "V12", "V13", "V14", "V15", "Name"};
        std::vector<testcoll::Var> datas;
        for (int i = 0; i < schemeCount; ++i)
            datas.push_back({names[i], "u", V::BASIC, 2, V::FLOAT});
        datas.push_back({names[textVar], "", V::BASIC, 0, V::TEXT});
        auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(), datas);
        storage->markOpen();
        collection.setCollection(storage);
        collection.allocMembers();
        // Variable i gets scheme i, so a variable id doubles as a schema_id in the tests. The text
        // variable is given no scheme here.
        for (int i = 0; i < schemeCount; ++i)
            collection.dataVar(i)->setQFSet(static_cast<QF::QFSetID>(i));
    }
    QTemporaryDir dir;
    RCollection collection;
};

QDomElement parsed(const QString& xml)
{
    QDomDocument document;
    // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns a
    // value. After malformed XML the test goes on, with the failure recorded.
    EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
    return document.documentElement();
}

// The accepted bits of a scheme's flags with the given flags rejected.
QBitArray rejecting(std::initializer_list<char> flags)
{
    // Starts with each bit set, meaning accepted; an empty flag list therefore gives the mask that
    // rejects nothing. The bit index is the character code, so '4' clears bit 52, and the cast in
    // the loop keeps codes above 127 from turning into negative indexes.
    QBitArray bits(QELSampleFilter::flagBitCount, true);
    for (char f : flags)
        bits.clearBit(static_cast<unsigned char>(f));
    return bits;
}

// The view is built from pointers to mw and c.collection, so both must be declared before it. They
// are then constructed earlier and destroyed later than the view.
class RViewDocSampleFilterTest : public ::testing::Test
{
protected:
    RViewDocSampleFilterTest() : view(std::make_unique<RView>(&c.collection, &mw, QString())) { }

    // The "SampleSelectionCriteria" written for the filter; null when nothing is written.
    QDomElement stored(const QELSampleFilter& filter)
    {
        QDomElement owner = document.createElement("Owner");
        document.appendChild(owner);
        RViewDoc::storeSampleFilter(view.get(), filter, document, owner);
        return owner.firstChildElement("SampleSelectionCriteria");
    }
    QELSampleFilter read(const QString& xml, bool* found = nullptr)
    {
        // The result flag is gathered in a local, so that callers with no interest in it can leave
        // out the pointer.
        bool f = false;
        const QELSampleFilter filter = RViewDoc::extractSampleFilter(view.get(), 11, parsed(xml), f);
        if (found)
            *found = f;
        return filter;
    }
    // Turns each entry into "var_ids tag [attributes] text", for example "3 QualityFilter
    // [schema_id=2] 52" if the rejected flag is '4'. Attributes come in the fixed order of the
    // name list, not in document order. Just the first rule of an entry is shown, and a rule
    // without text leaves a trailing blank that the expected strings must contain.
    static QStringList entries(const QDomElement& criteria)
    {
        QStringList list;
        for (QDomElement e = criteria.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QDomElement rule = e.firstChildElement();
            QStringList attrs;
            for (const char* name : {"schema_id", "min_value", "max_value", "wildcard_expression"}) {
                if (rule.hasAttribute(name))
                    attrs << QString(name) + "=" + rule.attribute(name);
            }
            // The four values are passed to one arg() call, which replaces them in a single pass.
            // With chained calls, a percent sign followed by a digit inside a value would be taken
            // for a placeholder.
            list << QString("%1 %2 [%3] %4").arg(e.attribute("var_ids"), rule.tagName(), attrs.join(' '), rule.text());
        }
        return list;
    }

    ScriptedWindow mw;
    Collection c;
    std::unique_ptr<RView> view;
    QDomDocument document;
};

} // namespace

TEST_F(RViewDocSampleFilterTest, QualityEntriesGroupVariablesOfOneSchemeAndEqualFlags)
{
    // Scheme of variables 3, 5 and 7 made equal; others keep their own.
    for (int id : {5, 7})
        c.collection.dataVar(id)->setQFSet(QF::ARGO);
    c.collection.dataVar(3)->setQFSet(QF::ARGO);
    const QF argo(QF::ARGO);
    const char bad = argo.badQfVal();
    const char good = argo.goodQfVal();
    // Variables share an entry if both their scheme and their rejected flags agree. Flag codes are
    // written in the order of the scheme's table, so the two-flag case compares indexOf() to learn
    // which code comes first. In the last case a rejected bit that is no flag of variable 4's
    // scheme would leave the entry in place, but with empty text.
    struct
    {
        const char* name;
        QList<QPair<int, QBitArray>> filters;
        QStringList expected;
    } cases[] = {
        {"equal filters share one entry, last id first",
         {{3, rejecting({bad})}, {5, rejecting({bad})}, {7, rejecting({bad})}},
         {QString("7,5,3 QualityFilter [schema_id=2] %1").arg(int(bad))}},
        {"different filters give two entries",
         {{3, rejecting({bad})}, {5, rejecting({bad, good})}},
         {QString("3 QualityFilter [schema_id=2] %1").arg(int(bad)),
          QString("5 QualityFilter [schema_id=2] %1,%2")
              .arg(argo.indexOf(good) < argo.indexOf(bad) ? int(good) : int(bad))
              .arg(argo.indexOf(good) < argo.indexOf(bad) ? int(bad) : int(good))}},
        {"equal bits of another scheme stay apart",
         {{3, rejecting({bad})}, {4, rejecting({bad})}},
         {QString("3 QualityFilter [schema_id=2] %1").arg(int(bad)),
          QString("4 QualityFilter [schema_id=4] %1")
              .arg(QF(QF::ESEAS).indexOf(bad) >= 0 ? QString::number(int(bad)) : QString())}},
    };
    for (const auto& k : cases) {
        // A fresh filter per case keeps the variables of one case out of the next.
        QELSampleFilter filter;
        for (const auto& f : k.filters)
            filter.setQualityFilter(f.first, f.second);
        EXPECT_EQ(entries(stored(filter)), k.expected) << k.name;
    }
}

TEST_F(RViewDocSampleFilterTest, RangeAndPatternEntriesFollowTheVariableKind)
{
    // The lambda is called on the spot to supply the status and message arguments of the
    // constructor; the test does not look at what they receive.
    c.collection.appendDerivedVar(
        [] {
            QEL::Status status;
            QString message;
            return new RDrvdVariable(status, message, nullptr, "s", "", DRVDVART::SECTION_COORDINATE, 2, {}, {}, {}, {},
                                     nullptr);
        }(),
        QEL::missINT32);
    // The filters below address the derived variable by id 200000. If appending gave it another
    // id, the checks that it is left out would prove nothing, so the test stops here.
    ASSERT_NE(c.collection.dataVar(200000), nullptr);

    QELSampleFilter filter;
    // Both limits need more than the six digits Qt writes by default: they would come out as
    // 0.123457 and 2.45885e+06.
    filter.setRangeFilter(2, 0.1234567891, 2458849.75);
    filter.setRangeFilter(textVar, 1, 2);
    filter.setWildCardFilter(1, {"X*"});
    filter.setRangeFilter(200000, 5, 10);
    // A filter that does not suit its variable, such as a range on text variable 16 or a pattern
    // on numeric variable 1, is written as a bare RangeFilter. The section coordinate gets no
    // entry. Entries follow ascending ids, although variable 2 was set first.
    EXPECT_EQ(entries(stored(filter)),
              QStringList({"1 RangeFilter [] ", "2 RangeFilter [min_value=0.1234567891 max_value=2458849.75] ",
                           "16 RangeFilter [] "}));

    QELSampleFilter patterns;
    patterns.setWildCardFilter(textVar, {"A*", "B?"});
    EXPECT_EQ(entries(stored(patterns)), QStringList({"16 RangeFilter [wildcard_expression=A* || B?] "}));

    // Only the section coordinate filtered: nothing at all is written.
    QELSampleFilter section;
    section.setRangeFilter(200000, 5, 10);
    EXPECT_TRUE(stored(section).isNull());
    EXPECT_TRUE(stored(QELSampleFilter()).isNull());
}

TEST_F(RViewDocSampleFilterTest, EntriesReadAsTheirVariablesAllow)
{
    const QF own(QF::QEL);
    // The quality cases use schema_id 0 on variable 0, so the code goes in and comes out as this
    // same flag.
    const char bad = own.badQfVal();
    const QString badCode = QString::number(int(bad));
    struct
    {
        const char* name;
        // E abbreviates SampleSelectionEntry and is expanded in the loop. It must be followed by a
        // blank and an attribute, or the replacement will not match it.
        QString xml;
        QList<int> quality;
        // The variable id with its lower and upper limit. A limit absent from the XML reads as
        // -1e10 or 1e10, so min_value='0' alone gives 0 to 1e10.
        QList<QPair<int, QPair<double, double>>> ranges;
        QList<QPair<int, QStringList>> patterns;
    } cases[] = {
        {"min alone", "<E var_ids='2'><RangeFilter min_value='0'/></E>", {}, {{2, {0, 1e10}}}, {}},
        {"range on a text variable", "<E var_ids='16'><RangeFilter min_value='1' max_value='2'/></E>", {}, {}, {}},
        {"patterns on a numeric variable", "<E var_ids='2'><RangeFilter wildcard_expression='A*'/></E>", {}, {}, {}},
        {"empty patterns dropped",
         "<E var_ids='16'><RangeFilter wildcard_expression='A* ||  || B*'/></E>",
         {},
         {},
         {{16, {"A*", "B*"}}}},
        {"var_id wins over var_ids",
         "<E var_id='12' var_ids='13,14'><RangeFilter max_value='4'/></E>",
         {},
         {{12, {-1e10, 4}}},
         {}},
        {"unknown var_id", "<E var_id='99' var_ids='13,14'><RangeFilter max_value='4'/></E>", {}, {}, {}},
        {"unknown and damaged ids skipped",
         "<E var_ids='4,x,9,77'><RangeFilter max_value='4'/></E>",
         {},
         {{4, {-1e10, 4}}, {9, {-1e10, 4}}},
         {}},
        {"quality and range in one entry",
         QString("<E var_ids='0'><QualityFilter schema_id='0'>%1</QualityFilter><RangeFilter min_value='3'/></E>")
             .arg(badCode),
         {0},
         {{0, {3, 1e10}}},
         {}},
        {"schema id no integer",
         QString("<E var_ids='0'><QualityFilter schema_id='x'>%1</QualityFilter></E>").arg(badCode),
         {},
         {},
         {}},
        {"unknown schema id",
         QString("<E var_ids='0'><QualityFilter schema_id='40'>%1</QualityFilter></E>").arg(badCode),
         {},
         {},
         {}},
        {"empty flag text", "<E var_ids='0'><QualityFilter schema_id='0'></QualityFilter></E>", {}, {}, {}},
        {"damaged flag parts skipped",
         QString("<E var_ids='0'><QualityFilter schema_id='0'>x,,%1</QualityFilter></E>").arg(badCode),
         {0},
         {},
         {}},
    };
    for (const auto& k : cases) {
        const QString entry
            = QString(k.xml).replace("<E ", "<SampleSelectionEntry ").replace("</E>", "</SampleSelectionEntry>");
        const QELSampleFilter filter = read("<S><SampleSelectionCriteria>" + entry + "</SampleSelectionCriteria></S>");
        // The complete id lists are compared here and below, so a filter set on a variable that
        // the case does not name also fails. With var_ids='4,x,9,77' the ids 4 and 9 must remain:
        // x is no number and 77 no variable.
        EXPECT_EQ(filter.qualityFilterVarIDs(), k.quality) << k.name;
        for (int id : k.quality)
            EXPECT_EQ(filter.qualityFilter(id), rejecting({bad})) << k.name;
        QList<int> rangeIds, patternIds;
        for (const auto& r : k.ranges) {
            rangeIds << r.first;
            EXPECT_EQ(filter.rangeFilter(r.first), r.second) << k.name;
        }
        for (const auto& p : k.patterns) {
            patternIds << p.first;
            EXPECT_EQ(filter.wildCardFilter(p.first), p.second) << k.name;
        }
        EXPECT_EQ(filter.rangeFilterVarIDs(), rangeIds) << k.name;
        EXPECT_EQ(filter.wildCardFilterVarIDs(), patternIds) << k.name;
    }
}

TEST_F(RViewDocSampleFilterTest, OlderNamesAndTheFoundFlag)
{
    struct
    {
        const char* xml;
        // Tells whether a criteria element was there, not whether it held filters: the empty
        // element in the second case counts as found.
        bool found;
        QList<int> ranged;
    } cases[] = {
        {"<S/>", false, {}},
        {"<S><SampleSelectionCriteria/></S>", true, {}},
        {"<S><SampleSectionCriteria><Sample var_ids='3'><RangeFilter min_value='1'/></Sample>"
         "</SampleSectionCriteria></S>",
         true,
         {3}},
        // Entries of the current name hide older ones.
        {"<S><SampleSelectionCriteria><Sample var_ids='3'><RangeFilter min_value='1'/></Sample>"
         "<SampleSelectionEntry var_ids='5'><RangeFilter min_value='1'/></SampleSelectionEntry>"
         "</SampleSelectionCriteria></S>",
         true,
         {5}},
        // Entries are read whole, not only the first.
        {"<S><SampleSelectionCriteria><SampleSelectionEntry var_ids='5'><RangeFilter min_value='1'/>"
         "</SampleSelectionEntry><SampleSelectionEntry var_ids='6'><RangeFilter min_value='2'/>"
         "</SampleSelectionEntry></SampleSelectionCriteria></S>",
         true,
         {5, 6}},
    };
    for (const auto& k : cases) {
        // Starts as the opposite of the expected value, so the check also fails if read() does not
        // write to it.
        bool found = !k.found;
        const QELSampleFilter filter = read(k.xml, &found);
        EXPECT_EQ(found, k.found) << k.xml;
        EXPECT_EQ(filter.rangeFilterVarIDs(), k.ranged) << k.xml;
    }
}

// For every pair of schemes and every flag of the first: a flag rejected in one scheme reads as
// its equivalent, taken from the scheme tables, rejected in the other.
TEST_F(RViewDocSampleFilterTest, RejectedFlagsAreTranslatedBetweenEveryPairOfSchemes)
{
    // One entry names the 16 numeric variables together. As variable t has scheme t, a single read
    // yields the translation into every target scheme.
    QStringList allIds;
    for (int t = 0; t < schemeCount; ++t)
        allIds << QString::number(t);
    const PQualityFlagFamily& family = PQualityFlagFamily::instance();
    for (int s = 0; s < schemeCount; ++s) {
        const PQualityFlagSet* source = family.qualityFlagSet(static_cast<QF::QFSetID>(s));
        ASSERT_NE(source, nullptr) << s;
        for (int index = 0; index < source->size(); ++index) {
            // Rows of qfMappings are equivalent flags and columns are schemes, so column s holds
            // the source scheme's own flag. Its code is written unsigned below, which keeps codes
            // above 127 positive in the XML.
            const char flag = source->qfMappings[index][s];
            const QELSampleFilter filter
                = read(QString("<S><SampleSelectionCriteria><SampleSelectionEntry var_ids='%1'>"
                               "<QualityFilter schema_id='%2'>%3</QualityFilter>"
                               "</SampleSelectionEntry></SampleSelectionCriteria></S>")
                           .arg(allIds.join(','))
                           .arg(s)
                           .arg(int(static_cast<unsigned char>(flag))));
            for (int t = 0; t < schemeCount; ++t) {
                // The row is looked up by the flag, since the flag is what the XML carries. If a
                // flag stood on two rows, index could name a different row from the one indexOf()
                // returns.
                const char equivalent = source->qfMappings[source->indexOf(flag)][t];
                const PQualityFlagSet* target = family.qualityFlagSet(static_cast<QF::QFSetID>(t));
                // An equivalent that the target scheme does not list rejects nothing, so the
                // expected mask has its bits all set.
                const QBitArray expected = target->indexOf(equivalent) == -1 ? rejecting({}) : rejecting({equivalent});
                EXPECT_EQ(filter.qualityFilter(t), expected)
                    << "scheme " << s << " flag " << flag << " into scheme " << t;
            }
        }
    }
}

TEST_F(RViewDocSampleFilterTest, FiltersSurviveARoundTrip)
{
    const QF argo(QF::ARGO);
    const QF wod(QF::WOD);
    QELSampleFilter filter;
    // The rejected flags are taken from named schemes to suit variables 2, 5 and 9. A bit that is
    // no flag of the variable's scheme would not be written and would be missing after reading.
    filter.setQualityFilter(2, rejecting({argo.badQfVal(), argo.missQfVal()}));
    filter.setQualityFilter(5, rejecting({wod.badQfVal()}));
    filter.setQualityFilter(9, rejecting({QF(QF::WOCESAMPLE).badQfVal()}));
    // The upper limit equals the value a missing max_value reads as, so the filter comes back the
    // same whether or not that limit is written.
    filter.setRangeFilter(0, -3.5, 1e10);
    // The limits differ in the seventh digit; at six digits both would be written as 1027.45 and
    // the range would collapse.
    filter.setRangeFilter(7, 1027.451, 1027.452);
    filter.setWildCardFilter(textVar, {"A*", "[BC]?"});
    QDomElement owner = document.createElement("Owner");
    document.appendChild(owner);
    RViewDoc::storeSampleFilter(view.get(), filter, document, owner);
    bool found = false;
    // The reader gets the owner element, not the criteria, because it looks for the criteria child
    // itself.
    const QELSampleFilter back = RViewDoc::extractSampleFilter(view.get(), 11, owner, found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(back == filter) << back.statusString().toStdString();
}

TEST_F(RViewDocSampleFilterTest, IsoSurfaceVariablesCarryTheirFilterInLaterDocuments)
{
    RView templated(&mw, &c.collection, "$TwoPickWin$");
    ASSERT_NE(templated.isoVarSet, nullptr);
    RIsoVarSet* set = templated.isoVarSet;
    set->appendVar(new RIsoVariable(set, 1, 0, 10), QEL::missINT32);
    QELSampleFilter filter;
    filter.setRangeFilter(1, 0, 5);
    set->setSampleFilter(filter);
    QDomDocument doc;
    QDomElement root = doc.createElement("View");
    doc.appendChild(root);
    RViewDoc::storeIsoVariables(&templated, doc, root);
    const QDomElement iso = root.firstChildElement("IsoSurfaceVariables");
    ASSERT_FALSE(iso.firstChildElement("SampleSelectionCriteria").isNull());

    // The nested filter is read from version 0.17 on; the 0.16 case must leave the set with the
    // empty filter it was given.
    struct
    {
        const char* version;
        bool read;
    } cases[] = {{"0.16", false}, {"0.17", true}, {"0.20", true}};
    for (const auto& k : cases) {
        // Resetting first keeps a filter read in the previous case from making this one pass.
        set->setSampleFilter(QELSampleFilter());
        RViewDoc::extractIsoVariables(&templated, RViewDoc::versionRank(k.version), true, iso);
        EXPECT_EQ(*set->sampleFilter() == filter, k.read) << k.version;
    }

    // An early document's one filter goes to the isosurface set and to every data window.
    for (int i = 0; i < 2; ++i)
        templated.appendDataWindow(nullptr, RDataWindow::STATION, 10, 2 + 11 * i, 8, 1, 1, false, 0, false,
                                   QEL::missINT32, false);
    // Here the criteria stand directly under View instead of inside IsoSurfaceVariables, and 0.15
    // lies before the versions that read the nested form.
    QDomDocument early;
    ASSERT_TRUE(early.setContent(QString("<View collection='%1' xview='0.15'><SampleSelectionCriteria>"
                                         "<SampleSelectionEntry var_ids='3'><RangeFilter min_value='2'/>"
                                         "</SampleSelectionEntry></SampleSelectionCriteria></View>")
                                     .arg(c.collection.name())));
    RViewDoc::fromDomDocument(&templated, early, true);
    QELSampleFilter expected;
    expected.setRangeFilter(3, 2, 1e10);
    // The set is fetched from the view again, so the check holds even if reading the document
    // replaced the earlier object.
    ASSERT_NE(templated.isoVarSet, nullptr);
    EXPECT_TRUE(*templated.isoVarSet->sampleFilter() == expected);
    for (RDataWindow* w : templated.dataWins)
        EXPECT_TRUE(w->sampleFilter == expected);
}
