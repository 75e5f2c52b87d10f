/*
 * Exercises RStation against real collections created in a temporary directory: availability
 * strings, caching of derived values, sample edits, export columns, transfers between collections
 * and filling from import stations. Tests write stations through one RStation and usually read
 * them back through another, so the expected values come from the file and not from memory the
 * writer still holds. TwiceDepth stands in for a derived variable and records how the station
 * calls it. The collection is declared before the stations that hold its raw pointer, and must
 * outlive them.
 */
#include "collops/RStation.h"

#include "CollectionFixture.h"
#include "collection/DataValues.h"
#include "collection/PStation.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVarSet.h"
#include "import/RImportStation.h"
#include "maps/RGeographicMap.h"

#include <gtest/gtest.h>

#include <QBitArray>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace {
using V = QELVariable;
using fixture::VarSpec;
// Compared with == throughout, so it has to be exactly the value a station hands out for a missing
// number.
constexpr double miss = -1e10;
// Output arguments for the base constructor of TwiceDepth. They live outside the class because a
// member would not yet be initialised when the base is built.
QEL::Status buildStatus = QEL::NoErr;
QString buildMessage;

// Twice the primary value; counts its computations. A failing one writes a partial result and
// asks for its input afterwards before giving up.
class TwiceDepth : public RDrvdVariable
{
public:
    // The {0} is the list of input ids, here the primary variable. The kind decides whether the
    // station asks for filtered or unfiltered samples, and succeed selects the branch taken in
    // calcValues().
    TwiceDepth(DRVDVART::VarType kind, bool succeed)
        : RDrvdVariable(buildStatus, buildMessage, nullptr, "Twice", "m", kind, 2, {0}, {}, {}, {}, nullptr),
          succeed(succeed)
    {
    }

    // Called by the station when it has no cached array for this variable. The result goes into
    // the array the station itself provides, and the return value is the number of non-missing
    // results, with 0 standing for a failure.
    int calcValues(RStation* station, bool filtered) override
    {
        ++calls;
        lastFiltered = filtered;
        const int n = station->sampleCount();
        if (!succeed) {
            // The 7.0 values are a marker: if the station passed on what a failed computation left
            // behind, the caching test would see 7 where it expects missing values.
            double* out = station->data(this, filtered);
            std::fill(out, out + n, 7.0);
            station->data(station->collection()->dataVar(1), filtered);
            return 0;
        }
        const double* depth = station->data(station->collection()->dataVar(0), filtered);
        double* out = station->data(this, filtered);
        int count = 0;
        // A missing depth must be tested before doubling, otherwise -1e10 would become -2e10 and
        // pass as a number. Depths 5, 10 and 20 give 10, 20 and 40 with a count of 3.
        for (int i = 0; i < n; ++i) {
            out[i] = depth[i] == miss ? miss : 2 * depth[i];
            count += out[i] != miss;
        }
        // The station does not have to count again: dataCount() for this variable reports the
        // number stored here.
        station->setDataCountDrvdVar(varID(), count);
        return count;
    }

    bool succeed;
    int calls = 0;
    // Holds the flag the station passed in, which can differ from the one its caller asked for.
    bool lastFiltered = false;
};

class RStationTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test works with paths in
    // a directory that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Creates the file first and then opens it with a separate RCollection for reading and
    // writing. The checks are EXPECT because ASSERT needs a function returning void; after a
    // failure the caller still gets a collection object, though not a usable one. Variable ids
    // follow the order of vars.
    std::unique_ptr<RCollection> openCf5(const QString& name, const QList<VarSpec>& vars,
                                         QELQualityFlagSet::QFSetID sampleScheme = QELQualityFlagSet::QEL)
    {
        const QString path = dir.filePath(name + ".qel");
        EXPECT_EQ(fixture::createCf5(path, vars, QELCollection::Ocean, QELCollection::Profiles, sampleScheme),
                  QEL::NoErr);
        auto coll = std::make_unique<RCollection>(path);
        EXPECT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        return coll;
    }

    // The log sits in the collection's ".Data" directory. A null string comes back when it has no
    // lines, and isRecord() then answers false.
    QString lastLogLine(const QString& name) const
    {
        const QStringList lines = fixture::fileLines(dir.filePath(name + ".Data/logfile"));
        return lines.isEmpty() ? QString() : lines.last();
    }

    QTemporaryDir dir;
};

// A log line of the action for a station, ending with the text.
bool isRecord(const QString& line, const char* action, const char* text)
{
    // The size test comes first because at() must not be called beyond the end. Requiring five
    // fields also ensures that the last field, the text, is not the one that starts with '<'.
    const QStringList fields = line.split('\t');
    return fields.size() >= 5 && fields.at(2) == action && fields.at(3).startsWith('<') && fields.last() == text;
}

// The order matters: Depth becomes id 0, which TwiceDepth reads as its input, and Temperature
// becomes id 1, which its failing branch requests.
const QList<VarSpec> profile = {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}};
} // namespace

TEST_F(RStationTest, AvailabilityDigitsAndSeparators)
{
    QList<VarSpec> vars;
    for (int i = 0; i < 12; ++i)
        vars.append({"Var", "", V::FLOAT, 1});
    auto coll = openCf5("Avail", vars);
    RStation st(coll.get(), 100);
    const std::vector<double> full(10, 1.0);
    // Each station has ten samples, so a digit is the number of values present, capped at 9, and
    // '~' means none. Counts 10, 5, 0, 1, 9 give "95~19". A dot follows the fifth and ninth
    // variables and a bar follows the tenth, as in "95~19.3992.9|89".
    const struct
    {
        int varCount;
        std::vector<int> present;
        const char* expected;
    } cases[] = {
        {10, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, "99999.9999.9|~~"},
        {12, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, "99999.9999.9|99"},
        {12, {10, 5, 0, 1, 9, 3, 10, 10, 2, 10, 8, 10}, "95~19.3992.9|89"},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<double>> values;
        // Variables beyond the end of present get an empty column. In the first case that applies
        // to the last two of the twelve, which is why its string ends in "~~".
        for (int k = 0; k < 12; ++k)
            values.emplace_back(full.begin(), full.begin() + (k < int(c.present.size()) ? c.present[k] : 0));
        ASSERT_EQ(fixture::appendStation(*coll, st, "AV", values, 10), QEL::NoErr);
        // A second station reads the string from the file, and readMetaData() is enough for it;
        // the sample values are not loaded.
        RStation reread(coll.get(), 100);
        ASSERT_EQ(reread.readMetaData(st.stationID()), QEL::NoErr);
        EXPECT_EQ(reread.availabilityString(), QString(c.expected));
    }
}

// Counts the calls of calcValues() to tell a cached array from a recomputed one, since both would
// hold the same numbers. Three variables cover a by-sample kind, a whole-profile kind and a
// failing computation.
TEST_F(RStationTest, DerivedValuesAreComputedOnceUntilTheStationChanges)
{
    auto coll = openCf5("Derived", profile);
    RStation st(coll.get(), 100);
    ASSERT_EQ(fixture::appendStation(*coll, st, "D", {{5, 10, 20}}, 3), QEL::NoErr);
    // The second station has different depths, so values left over from the first one would be
    // noticed after the change of station.
    ASSERT_EQ(fixture::appendStation(*coll, st, "D", {{1, 2}}, 2), QEL::NoErr);

    RDrvdVarSet set;
    coll->setDerivedVarSet(&set);
    auto* bySample = new TwiceDepth(DRVDVART::EXPRESSION, true);
    auto* profileWide = new TwiceDepth(DRVDVART::DERIVATIVE, true);
    auto* failing = new TwiceDepth(DRVDVART::EXPRESSION, false);
    // The variables have to be in the set the collection points to before the station is asked for
    // their values.
    set.appendVar(bySample, QEL::missINT32);
    set.appendVar(profileWide, QEL::missINT32);
    set.appendVar(failing, QEL::missINT32);

    ASSERT_EQ(st.readData(0), QEL::NoErr);
    const double* first = st.data(bySample, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 10.0);
    EXPECT_EQ(first[2], 40.0);
    EXPECT_FALSE(bySample->lastFiltered);
    EXPECT_EQ(st.dataCount(bySample), 3);
    // Equal pointers show that the same array is returned, and the unchanged call count shows that
    // it was not filled a second time.
    EXPECT_EQ(st.data(bySample, false), first);
    EXPECT_EQ(bySample->calls, 1);
    EXPECT_EQ(st.qfData(bySample)[0], '1');

    // A whole-profile kind always works on the filtered samples: both requests share one array.
    const double* profileValues = st.data(profileWide, false);
    // The request was made with false, yet the computation received true: the station overrides
    // the flag for this kind.
    EXPECT_TRUE(profileWide->lastFiltered);
    EXPECT_EQ(st.data(profileWide, true), profileValues);
    EXPECT_EQ(profileWide->calls, 1);

    // A failed computation gives missing values, cached like a result.
    const double* missing = st.data(failing, true);
    ASSERT_NE(missing, nullptr);
    // All three samples must be missing, so the station has overwritten the 7.0 values the failing
    // branch left in the array.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(missing[i], miss) << i;
    EXPECT_EQ(st.data(failing, true), missing);
    EXPECT_EQ(failing->calls, 1);

    // An equal filter keeps the cache, a different one drops it, so does another station.
    EXPECT_FALSE(st.setSampleFilter(QELSampleFilter()));
    st.data(bySample, false);
    EXPECT_EQ(bySample->calls, 1);
    QELSampleFilter filter;
    // One bit for each character code below 128, indexed by the flag character itself. Clearing
    // the bit at '4' makes this filter differ from the empty one before it, and the filter applies
    // to variable 0, the depth.
    QBitArray accepted(128, true);
    accepted.clearBit('4');
    filter.setQualityFilter(0, accepted);
    EXPECT_TRUE(st.setSampleFilter(filter));
    // The unfiltered array is requested again and is recomputed as well, so a changed filter drops
    // both kinds of cached values, not just the filtered ones.
    st.data(bySample, false);
    EXPECT_EQ(bySample->calls, 2);
    ASSERT_EQ(st.readData(1), QEL::NoErr);
    const double* second = st.data(bySample, false);
    EXPECT_EQ(bySample->calls, 3);
    // Depth 2 of the second station doubled; a stale array would still show 20 from the first
    // station's depth of 10.
    EXPECT_EQ(second[1], 4.0);

    // A null pointer and a metadata variable have no sample array, so the answer is nullptr in
    // both cases.
    EXPECT_EQ(st.data(nullptr, false), nullptr);
    EXPECT_EQ(st.data(coll->metaVar(3), false), nullptr);
    QEL::Status status;
    QString message;
    // This variable was not added to the set and has no inputs. The station still returns an
    // array, filled with missing values, so this case differs from the nullptr results above.
    RDrvdVariable plain(status, message, nullptr, "Plain", "", DRVDVART::RATIO, 2, {}, {}, {}, {}, nullptr);
    EXPECT_EQ(st.data(&plain, false)[0], miss);
}

// A range on a derived variable hides the samples whose computed value lies outside it.
TEST_F(RStationTest, RangeFiltersOnDerivedVariablesApply)
{
    auto coll = openCf5("DerivedRange", profile);
    RStation st(coll.get(), 100);
    ASSERT_EQ(fixture::appendStation(*coll, st, "D", {{5, 10, 20}, {1, 2, 3}}, 3), QEL::NoErr);
    RDrvdVarSet set;
    coll->setDerivedVarSet(&set);
    auto* twice = new TwiceDepth(DRVDVART::EXPRESSION, true);
    // Added before the filter is built, because the filter refers to the variable through its
    // varID().
    set.appendVar(twice, QEL::missINT32);

    QELSampleFilter filter;
    // The bounds apply to the computed values 10, 20 and 40, not to the depths 5, 10 and 20.
    // Filtering by depth itself would let all three samples through.
    filter.setRangeFilter(twice->varID(), 0, 25);
    st.setSampleFilter(filter);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    // Temperature has no filter of its own, so a missing value here shows that the range on one
    // variable hides the whole sample.
    const double* temperature = st.data(coll->dataVar(1), true);
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature[0], 1.0);
    EXPECT_EQ(temperature[1], 2.0);
    EXPECT_EQ(temperature[2], miss); // twice 20 is 40, beyond the range
}

// Follows one station through an insertion kept in memory, a stored insertion and a deletion,
// comparing the station object, the file and the log after the steps. Refused edits have to leave
// the log untouched.
TEST_F(RStationTest, InsertAndDeleteSamplesWriteChangeRecords)
{
    auto coll = openCf5("Samples", profile);
    RStation st(coll.get(), 100);
    // The grown station is the last one, so it keeps its id when it is rewritten.
    ASSERT_EQ(fixture::appendStation(*coll, st, "S", {{5}}, 1), QEL::NoErr);
    ASSERT_EQ(fixture::appendStation(*coll, st, "S", {{5, 10, 20}, {3, 2, 1}}, 3), QEL::NoErr);
    const QString before = lastLogLine("Samples");

    RStation edited(coll.get(), 100);
    ASSERT_EQ(edited.readData(1), QEL::NoErr);
    // Not stored: the station on disk keeps its samples, the record is written anyway.
    EXPECT_EQ(edited.insertSample(2.5, '0', false), 0);
    // The depth 2.5 sorts before 5 and therefore became sample 0. The station in memory now holds
    // 2.5, 5, 10 and 20, while the file still has three samples.
    EXPECT_EQ(edited.sampleCount(), 4);
    EXPECT_TRUE(isRecord(lastLogLine("Samples"), "INSERTSAMPLE", "Depth [m]=2.50"))
        << qPrintable(lastLogLine("Samples"));
    // A station reads a held id only once: each look at the file takes a fresh one.
    auto diskSample = [&coll](int sample, int* count) {
        // Fresh on each call, because a station that already holds id 1 would answer from memory
        // and hide what was written meanwhile.
        RStation disk(coll.get(), 100);
        EXPECT_EQ(disk.readData(1), QEL::NoErr);
        *count = disk.sampleCount();
        return disk.value(coll->dataVar(0), sample);
    };
    int count = 0;
    diskSample(0, &count);
    EXPECT_EQ(count, 3);

    // Stored at once.
    EXPECT_EQ(edited.insertSample(30, '0', true), 4);
    // Sample 4 follows 2.5, 5, 10 and 20. Storing writes the complete station, including the 2.5
    // inserted earlier without storing, hence five samples on disk.
    EXPECT_EQ(diskSample(4, &count), 30.0);
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(isRecord(lastLogLine("Samples"), "INSERTSAMPLE", "Depth [m]=30.00"));

    // Removes the 2.5 again. The next look at the file finds 5 as its first depth and four
    // samples, so a deletion is written at once without being asked to.
    EXPECT_EQ(edited.deleteSample(0), 0);
    EXPECT_TRUE(isRecord(lastLogLine("Samples"), "DELETESAMPLE", "Depth [m]=2.50"))
        << qPrintable(lastLogLine("Samples"));
    EXPECT_EQ(diskSample(0, &count), 5.0);
    EXPECT_EQ(count, 4);

    const QString afterDelete = lastLogLine("Samples");
    RStation single(coll.get(), 100);
    ASSERT_EQ(single.readData(0), QEL::NoErr);
    // The only sample of a station cannot be deleted, and index 9 lies beyond the four samples
    // left in the edited one. Both calls return -1.
    EXPECT_EQ(single.deleteSample(0), -1);
    EXPECT_EQ(edited.deleteSample(9), -1);
    // Refused deletions write no record, so the last line is still that of the successful
    // deletion.
    EXPECT_EQ(lastLogLine("Samples"), afterDelete);
    EXPECT_NE(before, afterDelete);
}

TEST_F(RStationTest, MetaColumnsOfExports)
{
    auto coll = openCf5("Meta", profile);
    RStation st(coll.get(), 100);
    ASSERT_EQ(fixture::appendStation(*coll, st, "AR07", {{5}}, 1), QEL::NoErr);

    // The first argument chooses between one ISO date column and separate date and time columns,
    // the second adds a flag column after each label.
    const QString header = st.metaLabelsAsString(false, true, "\t", nullptr);
    // Seven labels with their "QF" columns and the closing scheme label make 15 columns. The blank
    // values further down need 14 separators to line up with them.
    EXPECT_EQ(header.split('\t'),
              QStringList({"Cruise", "QF", "Station", "QF", "Type", "QF", "mon/day/yr", "QF", "hh:mm", "QF",
                           "Longitude [degrees_east]", "QF", "Latitude [degrees_north]", "QF", "QV:QEL:STATION"}));
    // With the ISO date and no flags there are six columns, matching the five commas expected from
    // the blank values below.
    EXPECT_EQ(st.metaLabelsAsString(true, false, ";", nullptr),
              "Cruise;Station;Type;yyyy-mm-ddThh:mm:ss.sss;Longitude [degrees_east];Latitude [degrees_north]");
    // With the fifth argument false the values are left out but the separators stay, so rows
    // without metadata keep the column layout of the header.
    EXPECT_EQ(st.metaValuesAsString(LonRangeMinus180To180, false, QEL::DateFormat(0), true, false, "\t", nullptr),
              QString(14, '\t'));
    EXPECT_EQ(st.metaValuesAsString(LonRangeMinus180To180, true, QEL::DateFormat(0), false, false, ",", nullptr),
              QString(5, ','));

    const struct
    {
        LongitudeRange range;
        const char* lon;
    } cases[] = {{LonRangeMinus180To180, "-10.00000"}, {LonRange0To360, "350.00000"}};
    for (const auto& c : cases) {
        // The station was stored with longitude 350. It is printed as 350 - 360 = -10 for the
        // range around zero and unchanged for 0 to 360, with five decimals in both cases.
        const QStringList values
            = st.metaValuesAsString(c.range, true, QEL::DateFormat(0), false, true, "\t", nullptr).split('\t');
        ASSERT_EQ(values.size(), 6);
        EXPECT_EQ(values.at(0), "AR07");
        EXPECT_EQ(values.at(1), "1");
        EXPECT_EQ(values.at(2), "B");
        EXPECT_TRUE(values.at(3).startsWith("2020-06-15T12:30")) << qPrintable(values.at(3));
        EXPECT_EQ(values.at(4), c.lon);
        EXPECT_EQ(values.at(5), "45.50000");
    }
    // The stored 350 is brought into a map's range relative to its west and east.
    const struct
    {
        double west;
        double east;
        double lon;
    } maps[] = {{-180, 180, -10}, {-30, 30, -10}, {0, 360, 350}, {10, 40, 350}};
    // For a map from -30 to 30, 350 lies outside and 350 - 360 = -10 fits. For 10 to 40 neither
    // 350 nor -10 fits, and the stored value is expected back.
    for (const auto& m : maps) {
        RGeographicMap map(m.west, m.east, -90, 90);
        char flag = 0;
        EXPECT_DOUBLE_EQ(st.metaLongitude(&map, &flag), m.lon) << m.west;
        EXPECT_EQ(flag, '0');
    }
    // Both pointers may be null: without a map the longitude is not shifted, and without a flag
    // pointer only the value is returned.
    EXPECT_DOUBLE_EQ(st.metaLongitude(nullptr, nullptr), 350);

    // A station without a collection has no variables to describe. The export strings must be
    // null, which isNull() tells apart from merely empty ones, and the edits return -1.
    RStation orphan(nullptr, 10);
    EXPECT_TRUE(orphan.metaLabelsAsString(false, true, "\t", nullptr).isNull());
    EXPECT_TRUE(
        orphan.metaValuesAsString(LonRange0To360, false, QEL::DateFormat(0), true, true, "\t", nullptr).isNull());
    EXPECT_EQ(orphan.insertSample(1, '0', false), -1);
    EXPECT_EQ(orphan.deleteSample(0), -1);
}

TEST_F(RStationTest, LoadFromTransfersIntoAnotherCollectionsVariables)
{
    auto source = openCf5(
        "Source", {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}, {"Salinity", "", V::FLOAT, 3}});
    RStation src(source.get(), 100);
    // The empty third column leaves Salinity without values, so the transfer also meets a source
    // variable that exists but holds nothing.
    ASSERT_EQ(fixture::appendStation(*source, src, "SRC", {{5, 10, 20}, {3, 2, 1}, {}}, 3), QEL::NoErr);
    ASSERT_EQ(src.readData(0), QEL::NoErr);

    auto target = openCf5("Target",
                          {{"Depth", "m", V::FLOAT, 1},
                           {"Temp", "degC", V::FLOAT, 3},
                           {"Salt", "", V::FLOAT, 3},
                           {"Nothing", "", V::FLOAT, 3}});
    // Entries carry the target's value types and schemes and the feeding source ids.
    QList<QELVariable*> dataMap;
    // The position in this list is the target variable and the number is the source variable that
    // feeds it; -1 means that nothing does.
    const int sourceIds[] = {0, 1, 2, -1};
    for (int i = 0; i < 4; ++i) {
        dataMap.append(target->dataVar(i)->createClone());
        dataMap.last()->setVarID(sourceIds[i]);
    }
    RStation dst(target.get(), 100);
    dst.loadFrom(&src, nullptr, &dataMap, false, false);
    // The entries are needed only during the call; the checks on dst below run after they are
    // gone.
    qDeleteAll(dataMap);

    EXPECT_EQ(dst.sampleCount(), 3);
    EXPECT_EQ(dst.value(target->dataVar(0), 2), 20.0);
    EXPECT_EQ(dst.value(target->dataVar(1), 0), 3.0);
    // Salt is fed by an empty source column and Nothing by no source at all. Both end with a count
    // of 0.
    EXPECT_EQ(dst.dataCount(target->dataVar(2)), 0);
    EXPECT_EQ(dst.dataCount(target->dataVar(3)), 0);
    EXPECT_EQ(dst.metaStringValue(QELVariable::CRUISEID), "SRC");
    EXPECT_DOUBLE_EQ(dst.metaLatitude(), 45.5);
    // The id -1 asks for a new station. It is the first in the target and can therefore be read
    // back as station 0.
    EXPECT_EQ(dst.writeData(-1, false, false), QEL::NoErr);
    RStation reread(target.get(), 100);
    ASSERT_EQ(reread.readData(0), QEL::NoErr);
    EXPECT_EQ(reread.value(target->dataVar(1), 2), 1.0);

    // Sample flags are mapped only between different schemes.
    const char* sourceFlags = src.sampleQfData();
    ASSERT_NE(sourceFlags, nullptr);
    // Source and target both use the QEL scheme for sample flags, so the characters are taken over
    // unchanged. The length 3 is given explicitly, as the flags are one character per sample and
    // not a text.
    EXPECT_EQ(QByteArray(dst.sampleQfData(), 3), QByteArray(sourceFlags, 3));
    auto argo = openCf5("Argo", {{"Depth", "m", V::FLOAT, 1}, {"Temp", "degC", V::FLOAT, 3}}, QELQualityFlagSet::ARGO);
    // The ids are set to the source's below. The first entry keeps the flag scheme it was cloned
    // with, so one call covers a mapped and an unmapped variable.
    QList<QELVariable*> argoMap = {argo->dataVar(0)->createClone(), argo->dataVar(1)->createClone()};
    argoMap.at(0)->setVarID(0);
    argoMap.at(1)->setVarID(1);
    // The second entry asks for another flag scheme than its source's.
    argoMap.at(1)->setQFSet(QELQualityFlagSet::ARGO);
    RStation mapped(argo.get(), 100);
    mapped.loadFrom(&src, nullptr, &argoMap, false, false);
    const QELQualityFlagSet qel(QELQualityFlagSet::QEL);
    const char* tempFlags = src.qfData(source->dataVar(1));
    for (int s = 0; s < 3; ++s) {
        // Sample flags follow the scheme of the target collection, while the flags of a variable
        // follow the scheme of its entry. The first variable's flags below therefore stay as they
        // were.
        EXPECT_EQ(mapped.sampleQfData()[s], qel.mapTo(sourceFlags[s], QELQualityFlagSet::ARGO)) << s;
        EXPECT_EQ(mapped.qfData(argo->dataVar(1))[s], qel.mapTo(tempFlags[s], QELQualityFlagSet::ARGO)) << s;
        EXPECT_EQ(mapped.qfData(argo->dataVar(0))[s], src.qfData(source->dataVar(0))[s]) << s;
    }
    // Makes sure that the mapping really changes a flag; if it returned its input, the comparisons
    // above could not tell mapped flags from copied ones.
    EXPECT_NE(qel.mapTo('0', QELQualityFlagSet::ARGO), '0');
    qDeleteAll(argoMap);

    RStation sibling(target.get(), 100);
    // Takes its metadata from a station that was itself read from the target file, so these values
    // have passed through two transfers and one write.
    sibling.loadMetadataFrom(&reread);
    EXPECT_EQ(sibling.metaStringValue(QELVariable::CRUISEID), "SRC");
    EXPECT_DOUBLE_EQ(sibling.metaLongitude(), 350.0);
}

TEST_F(RStationTest, ImportStationsKeepTheirSampleFlags)
{
    auto coll = openCf5("Import", profile);
    // The flag a sample gets when none is given, repeated for the three samples.
    const QByteArray defaults(3, coll->sampleQfSet().defaultQfVal(false));
    // Flags are accepted only if there is one for each sample: "034" fits three samples, while the
    // empty array and the single "3" fall back to the defaults as a whole.
    const struct
    {
        QByteArray given;
        QByteArray expected;
    } cases[] = {
        {"034", "034"},
        {"", defaults},
        // Too few flags for the samples: none taken.
        {"3", defaults},
    };
    const QELCollectionInfo info = coll->collectionInfo();
    for (const auto& c : cases) {
        RImportStation import(&info);
        import.setActiveTargetVarIDs({0});
        // The container is filled directly, so its count of non-missing values has to be updated
        // by hand once the values are in place.
        RVarDataContainer& depth = import.varDataContainerAt(0);
        depth.values = {5, 10, 20};
        depth.flags = "000";
        depth.updateNonMissDataCount();
        import.sampleQualityFlags() = c.given;
        RStation st(coll.get(), 100);
        // Starts as true so that the check below proves the call sets it to false when nothing was
        // cut off.
        bool cut = true;
        st.setRawDataFromImportStation(&import, cut);
        EXPECT_FALSE(cut);
        ASSERT_EQ(st.sampleCount(), 3);
        EXPECT_EQ(QByteArray(st.sampleQfData(), 3), c.expected) << c.given.constData();
        EXPECT_EQ(st.value(coll->dataVar(0), 2), 20.0);

        // The importer marks the station it filled.
        st.setState(PStation::MetaLoaded | PStation::DataLoaded);
        // The state is a combination of bits that setState() replaces rather than adds to: setting
        // 0 clears both marks.
        EXPECT_EQ(st.state(), PStation::MetaLoaded | PStation::DataLoaded);
        st.setState(0);
        EXPECT_EQ(st.state(), 0);
    }
}

TEST_F(RStationTest, LoadFromKeepsAccessionNumbersOnlyWhenAsked)
{
    auto makeCf6 = [this](const char* name) {
        const QString path = dir.filePath(QString(name) + ".qel");
        {
            // This object only creates the file and is destroyed at the end of the block, before
            // another one opens the same path.
            RCollection maker(path);
            QELVarPtrList metas = RCollection::qelcf6StandardMetaVars();
            QList<QELVariable*> datas
                = {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT)};
            EXPECT_EQ(maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                   QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                      QEL::NoErr);
            metas.clear();
            qDeleteAll(datas);
        }
        auto coll = std::make_unique<RCollection>(path);
        EXPECT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        return coll;
    };
    auto source = makeCf6("SixSource");
    RStation src(source.get(), 100);
    ASSERT_EQ(fixture::appendStation(*source, src, "ACC", {{5, 10}, {3, 2}}, 2), QEL::NoErr);
    ASSERT_EQ(src.readData(0), QEL::NoErr);
    const double number = src.metaValue(QELVariable::METAACCESSIONNUMBER);
    // Without a real number in the source, the cases that keep and drop it would both expect a
    // missing value and prove nothing.
    ASSERT_NE(number, miss);

    auto target = makeCf6("SixTarget");
    QList<QELVariable*> dataMap;
    for (int i = 0; i < 2; ++i) {
        dataMap.append(target->dataVar(i)->createClone());
        dataMap.last()->setVarID(i);
    }
    const struct
    {
        bool keep;
        double expected;
    } cases[] = {{false, miss}, {true, number}};
    // The flag decides only about the accession number: the cruise and the sample values must
    // arrive in both cases.
    for (const auto& c : cases) {
        RStation dst(target.get(), 100);
        dst.loadFrom(&src, nullptr, &dataMap, c.keep, false);
        EXPECT_EQ(dst.metaValue(QELVariable::METAACCESSIONNUMBER), c.expected) << c.keep;
        EXPECT_EQ(dst.metaStringValue(QELVariable::CRUISEID), "ACC");
        EXPECT_EQ(dst.value(target->dataVar(1), 1), 2.0);
    }
    qDeleteAll(dataMap);
}

// Values taken over as they lie are what setting them through their doubles and texts gives, bit for bit: numbers
// of every type and missing ones, a not-a-number that is not quiet, texts of other characters or filling their field.
TEST_F(RStationTest, LoadFromGivesWhatTheDoublesAndTextsGive)
{
    // Covers numeric types of different widths and kinds, so the byte comparison below runs over
    // regions of different sizes.
    const QList<VarSpec> vars = {{"Depth", "m", V::FLOAT, 1},   {"Temp", "degC", V::FLOAT, 3},
                                 {"Count", "", V::SHORT, 0},    {"Big", "", V::INTEGER, 0},
                                 {"Byte", "", V::BYTE, 0},      {"Precise", "", V::DOUBLE, 6}};
    auto source = openCf5("Types", vars);
    auto target = openCf5("TypesTarget", vars);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    RStation src(source.get(), 100);
    // Each column has a missing value at some position. The not-a-numbers, -0.0 and 1e300 are
    // there because comparing them as numbers would hide differences or because they need the full
    // range of a double.
    ASSERT_EQ(fixture::appendStation(*source, src, "SRC",
                                     {{5, 10, 20, miss}, {1.5, nan, miss, -0.0}, {3, -2, miss, 7},
                                      {100000, miss, -5, 0}, {1, 2, 3, miss}, {0.1, nan, miss, 1e300}},
                                     4),
              QEL::NoErr);
    QList<QELVariable*> dataMap;
    for (int i = 0; i < vars.size(); ++i) {
        dataMap.append(target->dataVar(i)->createClone());
        dataMap.last()->setVarID(i);
    }
    const QELVariable* cruise = source->metaVar(QELVariable::METACRUISE);
    const QELVariable* station = source->metaVar(QELVariable::METASTATION);
    const struct
    {
        const char* name;
        // Edits the loaded station's memory directly, which allows contents that the normal
        // setters would not produce.
        std::function<void(PStation&)> change;
    } cases[] = {
        {"as written", [](PStation&) {}},
        {"a signalling not-a-number",
         [&](PStation& p) {
             // The exponent bits are all set, the highest fraction bit is clear and the fraction
             // is not zero, which makes a signalling not-a-number. Converting it to double
             // normally makes it quiet, so a plain copy of the bytes would differ from the result
             // by way of doubles. An offset of 4 bytes is the second float, and memcpy keeps the
             // bits as they are.
             const uint32_t bits = 0x7FA00001u;
             std::memcpy(p.rawDataArea().regionAddress(1) + 4, &bits, 4);
         }},
        {"a text of other characters", [&](PStation& p) {
             // Five bytes for three characters, as the first and the last take two each in UTF-8.
             // No terminator is copied, so the text runs on into what the field already holds.
             const QByteArray text = QStringLiteral("\u00C6r\u00F8").toUtf8();
             std::memcpy(p.metaValueArea().regionAddress(cruise->varID()), text.constData(), size_t(text.size()));
         }},
        {"a text filling its field", [&](PStation& p) {
             // Every byte is overwritten, so no terminating zero is left and the reader has to
             // stop at the width of the field.
             std::memset(p.metaValueArea().regionAddress(station->varID()), 'A', size_t(station->valueByteSize()));
         }},
        {"a text with bytes after its end", [&](PStation& p) {
             // The text ends at the zero after "S1". The "XYZ" behind it must not reach the
             // target, since setting the text normally would not write it.
             std::memcpy(p.metaValueArea().regionAddress(station->varID()), "S1\0XYZ", 6);
         }},
    };
    for (const auto& c : cases) {
        // Drops the previous case's edits; without it the station would still hold id 0 and the
        // read would leave the changed memory in place.
        src.clear();
        ASSERT_EQ(src.readData(0), QEL::NoErr);
        // Has to come after reading and before the transfer, because it changes only the copy in
        // memory.
        c.change(*src.implementation());
        RStation dst(target.get(), 100);
        dst.loadFrom(&src, nullptr, &dataMap, false, false);
        ASSERT_EQ(dst.sampleCount(), 4) << c.name;
        for (int i = 0; i < vars.size(); ++i) {
            const QELVariable* from = source->dataVar(i);
            const QELVariable* to = target->dataVar(i);
            const int bytes = 4 * to->valueByteSize();
            QByteArray expected(bytes, '\0');
            // The reference result: the source values as doubles, converted to the target's type.
            // This is the slow path the transfer has to agree with.
            ASSERT_TRUE(DataValues::rawDataFromDouble(expected.data(), src.data(from, false), to->valueType(), 4));
            // Compared as bytes because == on numbers would call two not-a-numbers different and
            // -0.0 equal to 0. The region covers four samples, for example 16 bytes for a
            // four-byte type.
            EXPECT_EQ(QByteArray(dst.implementation()->rawDataArea().regionAddress(to->varID()), bytes), expected)
                << c.name << ", " << qPrintable(to->nameLabel());
            EXPECT_EQ(QByteArray(dst.qfData(to), 4), QByteArray(src.qfData(from), 4)) << c.name;
            EXPECT_EQ(dst.dataCount(to), src.dataCount(from)) << c.name;
        }
        // The same reference for texts: a blank station whose fields are set through
        // setStringValue().
        RStation texts(target.get(), 100);
        texts.initializeMetaVars();
        for (const QELVariable* meta : {cruise, station}) {
            const QELVariable* to = target->metaVar(meta->type());
            ASSERT_EQ(texts.setStringValue(to, 0, src.metaStringValue(meta), '0', false), QEL::NoErr);
            const int bytes = to->valueByteSize();
            // The full width of the field is compared, so stray bytes after the end of a text
            // count as a difference too.
            EXPECT_EQ(QByteArray(dst.implementation()->metaValueArea().regionAddress(to->varID()), bytes),
                      QByteArray(texts.implementation()->metaValueArea().regionAddress(to->varID()), bytes))
                << c.name << ", " << qPrintable(to->nameLabel());
        }
        EXPECT_DOUBLE_EQ(dst.metaLongitude(), 350.0) << c.name;
        EXPECT_EQ(dst.metaValue(QELVariable::METAMINUTE), 30.0) << c.name;
    }
    qDeleteAll(dataMap);
}

// A station filled from an import station, as an import writes it, keeps its pooled meta texts
// through closing and reopening the collection; stations sharing a text share its pool entry.
TEST_F(RStationTest, PooledMetaTextsOfImportedStationsOutliveReopening)
{
    const QString path = dir.filePath("Pooled.qel");
    const QStringList names = {"Platform Name", "Processing State", "Metadata Link"};
    {
        RCollection maker(path);
        QELVarPtrList metas = RCollection::qelcf6StandardMetaVars();
        // The three variables are of type INDEXED_TEXT: a station stores an index into the
        // collection's pool, which is why the texts depend on the pool being saved as well.
        for (const QString& name : names)
            metas.append(new V(name, QString(), QString(), 0, QELQualityFlagSet::QEL, V::METABASIC, V::INDEXED_TEXT));
        QList<QELVariable*> datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT)};
        ASSERT_EQ(maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                               QELQualityFlagSet::QEL),
                  QEL::NoErr);
        metas.clear();
        qDeleteAll(datas);
    }
    // The first and third stations share a link, the first and second a platform name. The second
    // has no processing state, and the third has letters outside ASCII.
    const QStringList stations[]
        = {{"Thalassa", "Real time", "lf:infos/leg1.2012.html"},
           {"Thalassa", QString(), "lf:infos/leg2.2012.html"},
           {QString::fromUtf8("Pourquoi pas? \xC3\xA9t\xC3\xA9"), "Delayed mode", "lf:infos/leg1.2012.html"}};
    {
        RCollection coll(path);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        const QELCollectionInfo info = coll.collectionInfo();
        RStation st(&coll, 100);
        for (const QStringList& texts : stations) {
            RImportStation import(&info);
            // Choosing the variables clears the station, so it comes first.
            import.setActiveTargetVarIDs({0});
            import.setSampleCount(1);
            RCoreMetaData& core = import.coreMetaData();
            core.cruise = QStringLiteral("leg1.2012");
            core.station = QString::number(coll.stationCount() + 1);
            core.type = QStringLiteral("B");
            core.longitude = -10;
            core.latitude = 40;
            core.year = 2012;
            core.month = 3;
            core.day = 15;
            // The ids are looked up by name, as the added variables follow the standard ones and
            // their positions depend on how many of those there are.
            for (int k = 0; k < names.size(); ++k)
                import.setMetaValue(coll.metaVarFromName(names[k])->varID(), texts[k], '0', nullptr);
            RVarDataContainer& depth = import.varDataContainerAt(0);
            depth.values = {5};
            depth.flags = "0";
            depth.updateNonMissDataCount();
            // One RStation serves the three stations in turn, so the previous content must go
            // before the next is filled in.
            st.clear();
            st.setRawMetaDataFromImportStation(&import);
            bool cut = false;
            st.setRawDataFromImportStation(&import, cut);
            // The station was filled from memory and not by a read, so its parts have to be marked
            // as loaded before it is written.
            st.setState(PStation::MetaLoaded | PStation::DataLoaded);
            ASSERT_EQ(st.writeData(-1, true, true), QEL::NoErr);
        }
        coll.close();
    }
    RCollection coll(path);
    // Opening for reading only reports CollReadOnly instead of NoErr, and here that is the
    // expected outcome.
    ASSERT_EQ(coll.open(QEL::ReadOnly), QEL::CollReadOnly);
    ASSERT_EQ(coll.stationCount(), 3);
    RStation back(&coll, 100);
    std::vector<uint32_t> linkIndexes;
    for (int id = 0; id < 3; ++id) {
        ASSERT_EQ(back.readMetaData(id), QEL::NoErr);
        for (int k = 0; k < names.size(); ++k)
            EXPECT_EQ(back.metaStringValue(coll.metaVarFromName(names[k])), stations[id][k])
                << id << " " << names[k].toStdString();
        linkIndexes.push_back(back.metaStringIndex(coll.metaVarFromName(names[2])->varID()));
    }
    // Stations 0 and 2 have the same link and must hold the same index; station 1 has another link
    // and another index.
    EXPECT_EQ(linkIndexes[0], linkIndexes[2]);
    EXPECT_NE(linkIndexes[0], linkIndexes[1]);
}
