/*
 * Exercises a station buffer that is laid out from a collection description and filled by an
 * import. The tests drive it through its setters and containers and read it back: the active
 * variable ids decide which containers count, and a connector decides whether a meta value lands
 * in the core meta data or stays a text. The station keeps the address of the description it was
 * given, so the description is declared before the station and has to outlive it.
 */
#include "import/RImportStation.h"

#include "ImportDescription.h"
#include "util/QEL.h"
#include "import/RVarConnector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using namespace importtest;
constexpr double miss = -1e10;
using Values = std::vector<double>;

// The id of a core meta variable serves directly as its index into the meta values here.
const int lonIndex = V::LONGITUDEID;
// An index past the core meta variables, so its value stays a text even when a connector is given.
const int botDepthIndex = 12;

// The connector converts by identity, so a value that changes on its way into the station was
// changed by the core meta data.
RVarConnector plain()
{
    return RVarConnector(nullptr, CnvIdentity, 1.0, 0.0, RDateTime(), QString());
}

// The cleared state is the same for a new station and after clearData, so both tests use this
// check. The expected quality flag is asked from each variable, as the default depends on its flag
// scheme.
void expectClearedMetaData(const RImportStation& s, const QELCollectionInfo& info)
{
    for (int i = 0; i < info.metaVarCount(); ++i) {
        EXPECT_TRUE(s.metaValue(i).isEmpty()) << i;
        EXPECT_EQ(s.metaStringID(i), QEL::largeUINT32) << i;
        EXPECT_EQ(s.metaQualityFlag(i), info.metaVar(i)->defaultQfVal()) << i;
    }
    EXPECT_TRUE(s.coreMetaData().cruise.isEmpty());
    EXPECT_EQ(s.coreMetaData().longitude, miss);
}
} // namespace

TEST(RImportStation, LaidOutForItsDescription)
{
    const QELCollectionInfo info = description(true);
    const RImportStation s(&info);
    EXPECT_EQ(s.collectionInfo(), &info);
    EXPECT_EQ(s.coreMetaData().collectionInfo(), &info);
    EXPECT_EQ(s.varDataContainers().size(), 3u);
    EXPECT_TRUE(s.activeTargetVarIDs().isEmpty());
    expectClearedMetaData(s, info);
    // Outside the description: nothing stored, nothing to read.
    EXPECT_EQ(s.metaStringID(99), QEL::largeUINT32);
    EXPECT_TRUE(s.metaValue(-1).isEmpty());

    // Without a description there are no containers, and counting must still work and give 0.
    const RImportStation bare(nullptr);
    EXPECT_TRUE(bare.varDataContainers().empty());
    EXPECT_EQ(bare.sampleCount(), 0);
    EXPECT_FALSE(bare.hasData());
}

TEST(RImportStation, OnlyActiveVariablesCount)
{
    const QELCollectionInfo info = description(false);
    RImportStation s(&info);
    // A value in a container whose variable is not active: hasDataFor sees it, while the sample
    // count and hasData ignore it.
    s.varDataContainerAt(1).appendValue(4.5);
    EXPECT_EQ(s.sampleCount(), 0);
    EXPECT_FALSE(s.hasData());
    EXPECT_TRUE(s.hasDataFor(1));
    EXPECT_FALSE(s.hasDataFor(3));
    EXPECT_FALSE(s.hasDataFor(-1));

    // Activating clears; ids beyond the description are never filled.
    s.setActiveTargetVarIDs({1, 0, 7});
    EXPECT_TRUE(s.varDataContainerAt(1).isEmpty());
    // The list of active ids is kept as given, so 7 is contained although the description has no
    // such variable.
    EXPECT_TRUE(s.contains(0) && s.contains(7) && !s.contains(2));
    // A container that holds just the missing value has a length of 1 but no data.
    s.varDataContainerAt(0).appendValue(miss);
    EXPECT_FALSE(s.hasData());
    EXPECT_FALSE(s.hasDataFor(0));
    s.varDataContainerAt(1).appendValue(3);
    s.varDataContainerAt(1).appendValue(4);
    // The first active id decides the count.
    EXPECT_EQ(s.sampleCount(), 2);
    EXPECT_TRUE(s.hasData());
}

TEST(RImportStation, SampleCountSizesTheActiveContainers)
{
    const QELCollectionInfo info = description(false, QF::ARGO);
    RImportStation s(&info);
    s.setActiveTargetVarIDs({1, 2});
    // Variable 0 is not active, so sizing must leave its single value alone.
    s.varDataContainerAt(0).appendValue(1);
    s.setSampleCount(3);
    EXPECT_EQ(s.varDataContainerAt(1).values, Values(3, miss));
    // Each new sample gets the missing value together with the flag '9' under the ARGO scheme,
    // while the sample flags start at '0'.
    EXPECT_EQ(s.varDataContainerAt(1).flags, "999");
    EXPECT_EQ(s.varDataContainerAt(2).flags, "999");
    EXPECT_EQ(s.varDataContainerAt(0).values, Values {1});
    EXPECT_EQ(s.sampleQualityFlags(), "000");
    EXPECT_EQ(s.sampleCount(), 3);

    s.varDataContainerAt(1).values[1] = 7;
    s.varDataContainerAt(1).flags[1] = '1';
    s.sampleQualityFlags()[2] = '4';
    s.appendSampleQualityFlag('3');
    // A count of -1 keeps the present lengths and resets the contents. The containers stay 3 long,
    // and the sample flags, "0043" after the append, become "0000".
    s.setSampleCount(-1);
    EXPECT_EQ(s.varDataContainerAt(1).values, Values(3, miss));
    EXPECT_EQ(s.varDataContainerAt(1).flags, "999");
    EXPECT_EQ(s.sampleQualityFlags(), "0000");
}

TEST(RImportStation, MetaValuesGoThroughTheCoreMetaDataOnlyWithAConnector)
{
    const QELCollectionInfo info = description(false);
    RImportStation s(&info);
    const RVarConnector c = plain();
    // A reference, so the checks below see each later change of the station.
    const RCoreMetaData& core = s.coreMetaData();

    s.setMetaValue(lonIndex, "-100", '3', nullptr);
    EXPECT_EQ(s.metaValue(lonIndex), "-100");
    EXPECT_EQ(core.longitude, miss);
    EXPECT_EQ(s.metaQualityFlag(lonIndex), '3');

    // Clearing first removes the "-100" text of the step above; otherwise the empty text expected
    // next could not show that the connector route stores none.
    s.clearMetaData();
    s.setMetaValue(lonIndex, "-100", '4', &c);
    EXPECT_TRUE(s.metaValue(lonIndex).isEmpty());
    // The core meta data bring the longitude into the range from 0 to 360: -100 + 360 = 260.
    EXPECT_EQ(core.longitude, 260);
    EXPECT_EQ(core.longitudeFlag, '4');
    EXPECT_EQ(s.metaQualityFlag(lonIndex), '4');
    s.setMetaValue(V::CRUISEID, "M123", '1', &c);
    EXPECT_EQ(core.cruise, "M123");

    // Beyond the core meta variables the text stays a meta value, connector or not.
    s.setMetaValue(botDepthIndex, "4200", '2', &c);
    EXPECT_EQ(s.metaValue(botDepthIndex), "4200");
    s.setMetaStringID(V::ACCESSIONNUMBERID, 17, '5');
    EXPECT_EQ(s.metaStringID(V::ACCESSIONNUMBERID), 17u);
    EXPECT_EQ(s.metaQualityFlag(V::ACCESSIONNUMBERID), '5');
    s.setMetaValue(99, "x", '1', &c);
    s.setMetaStringID(-1, 3, '1');

    // Variable 0 is made active and filled so that clearData has something to empty. The list of
    // active ids has to survive the clearing.
    s.setActiveTargetVarIDs({0});
    s.varDataContainerAt(0).appendValue(5);
    s.appendSampleQualityFlag('1');
    s.clearData();
    expectClearedMetaData(s, info);
    EXPECT_TRUE(s.sampleQualityFlags().isEmpty());
    EXPECT_TRUE(s.varDataContainerAt(0).isEmpty());
    EXPECT_EQ(s.activeTargetVarIDs(), QList<int> {0});

    s.setStationQualityFlag('7');
    EXPECT_EQ(s.stationQualityFlag(), '7');
}

TEST(RImportStation, IdentifierStrings)
{
    const QELCollectionInfo plainInfo = description(false);
    const QELCollectionInfo sdnInfo = description(true);
    RImportStation named(&plainInfo);
    // The "%2" catches names built by chained QString::arg calls, where a later argument would
    // replace a marker that came in with the cruise name.
    named.coreMetaData().cruise = "%2 M123";
    named.coreMetaData().station = "St 7";
    RImportStation sdn(&sdnInfo);
    sdn.coreMetaData().cruise = "M123";
    sdn.setMetaValue(sdnInfo.metaVarIndexOf(V::METALOCALCDIID), "CDI-1", '1', nullptr);
    sdn.setMetaValue(sdnInfo.metaVarIndexOf(V::METAEDMOCODE), "486", '1', nullptr);
    // A number of -1 leaves the prefix out, while 0 is a real number and is printed as "0: ". With
    // the description of sdn the two identifiers take the place of cruise and station.
    const struct
    {
        const RImportStation* s;
        int n;
        bool brackets;
        const char* expected;
    } cases[] = {
        {&named, -1, true, "[%2 M123 St 7]"},  {&named, 5, true, "[5: %2 M123 St 7]"},
        {&named, 0, false, "0: %2 M123 St 7"}, {&sdn, -1, true, "[CDI-1 486]"},
        {&sdn, 12, false, "12: CDI-1 486"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.s->identifierString(c.n, c.brackets), c.expected);
    EXPECT_EQ(named.metaFullName(), "%2 M123 St 7");
    // The full name uses cruise and station for this description too; the empty station leaves the
    // separating blank at the end.
    EXPECT_EQ(sdn.metaFullName(), "M123 ");
}
