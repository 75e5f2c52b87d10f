/*
 * Checks when RCoverageChecker accepts a station's profile, how its gap tolerance grows with
 * depth, and how its criteria travel to and from the settings file. The fixture creates a
 * collection in a temporary directory, and the coverage tests append stations to it and read the
 * newest one back into a shared station object. The criteria are held by each checker object and
 * reach the "Good Coverage" group through write() or through closing the collection, so the later
 * tests compare checkers with the file.
 */
#include "collops/RCoverageChecker.h"

#include "CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"
#include "util/RConfig.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {
using V = QELVariable;
using fixture::VarSpec;
// Marks a missing depth or temperature, and as a bound it means that no bound is given.
constexpr double miss = -1e10;

// The position is the variable id the tests use: 0 is the depth against which coverage is judged,
// 1 the tested temperature, 2 a text variable. Id 3 is therefore the first unknown one.
const QList<VarSpec> profileVars
    = {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}, {"Instrument", "", V::TEXT, 0}};

// The temperature plus one wherever it is present; computed on demand like any derived variable.
class TemperaturePlusOne : public RDrvdVariable
{
public:
    // Input 1 is the temperature and must agree with the dataVar(1) read in calcValues. The
    // collection passed here is null, so calcValues takes it from the station.
    TemperaturePlusOne(QEL::Status& status, QString& message)
        : RDrvdVariable(status, message, nullptr, "T+1", "degC", DRVDVART::EXPRESSION, 3, {1}, {}, {}, {}, nullptr)
    {
    }

    // Returns the number of samples filled, or 0 when the input or output array cannot be had.
    int calcValues(RStation* station, bool filtered) override
    {
        const double* t = station->data(station->collection()->dataVar(1), filtered);
        double* out = station->data(this, filtered);
        if (!t || !out)
            return 0;
        // Missing input must stay exactly miss; adding 1 to it would turn it into an ordinary
        // number.
        for (int i = 0; i < station->sampleCount(); ++i)
            out[i] = t[i] == miss ? miss : t[i] + 1;
        return station->sampleCount();
    }
};

class RCoverageCheckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Coverage.qel");
        ASSERT_EQ(fixture::createCf5(path, profileVars), QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        st = std::make_unique<RStation>(coll.get(), 100);
    }

    // Appends a station of depths and temperatures and reads it into st.
    void loadStation(const std::vector<double>& depths, const std::vector<double>& temps, int samples)
    {
        const QStringList texts = QVector<QString>(samples).toList();
        // The value lists may be shorter than samples, and the cases below count on the rest being
        // missing. A failing ASSERT leaves just this helper, not the test that called it.
        ASSERT_EQ(fixture::appendStation(*coll, *st, "C1", {depths, temps}, samples, 2, texts), QEL::NoErr);
        // The appended station is the last one, hence the index stationCount() - 1.
        ASSERT_EQ(st->readData(coll->stationCount() - 1), QEL::NoErr);
        ASSERT_EQ(st->sampleCount(), samples);
    }

    QString settingsPath() const { return coll->settingsFilePath(); }

    // Members are destroyed in reverse order: the station goes before the collection it points to,
    // and the collection before the directory holding its file.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<RCollection> coll;
    std::unique_ptr<RStation> st;
};

std::vector<double> steps(int n, double from, double step)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + i * step);
    return v;
}
} // namespace

TEST_F(RCoverageCheckerTest, CountsPercentagesBoundsAndGapsWithTheDefaults)
{
    const std::vector<double> five(5, 10.0);
    // The defaults ask for more than 4 values, more than 20 % of the samples, and every gap below
    // 175 + 0.5 * z, at most 700, with z the middle of the gap. From 100 to 400 the gap is 300 at
    // z = 250, where 175 + 125 = 300 is allowed, so it fails because it must be smaller.
    const struct
    {
        const char* what;
        std::vector<double> depths;
        std::vector<double> temps;
        int samples;
        // A bound counts as one more value. The lower one leads the list even when it lies above
        // the first depth: 500 before 0 is a step of -500, which passes as any decrease does. The
        // upper one is added when it exceeds the last depth that has a value, so 40 counts after a
        // value at 30 even though a sample without temperature follows at 50.
        double minPrim;
        double maxPrim;
        bool good;
    } cases[] = {
        {"4 values are not more than 4", steps(4, 0, 10), std::vector<double>(4, 10.0), 4, miss, miss, false},
        {"5 values of 20 samples: 25 %", steps(20, 0, 10), five, 20, miss, miss, true},
        {"5 values of 25 samples: exactly 20 %", steps(25, 0, 10), five, 25, miss, miss, false},
        {"values without depth do not count", {0, 10, miss, 30, 40}, five, 5, miss, miss, false},
        {"3 values and both bounds count 5", {10, 20, 30, 50}, {1, 1, 1}, 10, 0, 40, true},
        {"3 values and one bound count 4", {10, 20, 30}, {1, 1, 1}, 10, 0, miss, false},
        {"an upper bound at the last value is not added", {10, 20, 30}, {1, 1, 1}, 10, 0, 30, false},
        {"an upper bound below the last value is not added", {10, 20, 30}, {1, 1, 1}, 10, 0, 25, false},
        {"gaps 100, 150, 150, 200 are below 200, 262.5, 337.5, 425",
         {0, 100, 250, 400, 600},
         five,
         5,
         miss,
         miss,
         true},
        {"a first gap of 300 is not below 250", {0, 300, 400, 500, 600}, five, 5, miss, miss, false},
        {"a gap of 300 at 250 equals the allowed gap", {0, 50, 100, 400, 450}, five, 5, miss, miss, false},
        {"a gap of 299.5 at 249.75 is below 299.875", {0, 50, 100, 399.5, 450}, five, 5, miss, miss, true},
        {"a gap of 700 reaches the upper limit", {1000, 1500, 2000, 2700, 3000}, five, 5, miss, miss, false},
        {"a gap of 699.5 stays below the upper limit", {1000, 1500, 2000, 2699.5, 3000}, five, 5, miss, miss, true},
        {"gaps of 100 from 300 on", {300, 400, 500, 600, 700}, five, 5, miss, miss, true},
        {"a lower bound's gap counts too: 300 at 150", {300, 400, 500, 600, 700}, five, 5, 0, miss, false},
        {"a decreasing step passes", {0, 100, 50, 150, 200}, five, 5, miss, miss, true},
        {"a lower bound above the first depth leads the list", {0, 100, 200, 300}, {1, 1, 1, 1}, 4, 500, miss, true},
    };
    RCoverageChecker checker(coll.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case appends another station; the checker sees the newest because the same station
        // object is reloaded.
        loadStation(c.depths, c.temps, c.samples);
        EXPECT_EQ(checker.hasGoodCoverage(st.get(), 1, c.minPrim, c.maxPrim), c.good);
    }
}

TEST_F(RCoverageCheckerTest, VariablesWithoutNumericValuesFail)
{
    loadStation(steps(10, 0, 10), std::vector<double>(10, 5.0), 10);
    RCoverageChecker checker(coll.get());
    // Shows that the profile itself passes, so a refusal below comes from the chosen variable.
    ASSERT_TRUE(checker.hasGoodCoverage(st.get(), 1, miss, miss));

    RDrvdVarSet set;
    QEL::Status status = QEL::NoErr;
    QString message;
    auto* metaLike = new TemperaturePlusOne(status, message);
    // Same values as the second derived variable; the meta type alone makes it fail.
    metaLike->setType(V::METALONGITUDE);
    ASSERT_EQ(set.appendVar(metaLike, QEL::missINT32), 32000);
    ASSERT_EQ(set.appendVar(new TemperaturePlusOne(status, message), QEL::missINT32), 32001);
    // Derived ids start at 32000 in the order of appending, which leaves 32002 unknown.
    coll->setDerivedVarSet(&set);

    const struct
    {
        const char* what;
        int varId;
        bool good;
    } cases[] = {
        {"text variable", 2, false},
        {"meta variable", 32000, false},
        {"unknown stored id", 3, false},
        {"unknown derived id", 32002, false},
        {"derived variable computed on demand", 32001, true},
        {"the primary variable itself", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checker.hasGoodCoverage(st.get(), c.varId, miss, miss), c.good) << c.what;
    // The set is local while the collection belongs to the fixture, so the pointer must be cleared
    // before the set goes out of scope.
    coll->setDerivedVarSet(nullptr);

    // Nothing to test against answers true.
    EXPECT_TRUE(checker.hasGoodCoverage(nullptr, 2, miss, miss));
    // Variable 2 is the text variable refused above, so true can come just from the absent
    // collection.
    EXPECT_TRUE(RCoverageChecker(nullptr).hasGoodCoverage(st.get(), 2, miss, miss));
}

TEST_F(RCoverageCheckerTest, ToleranceGrowsToTheUpperLimit)
{
    RCoverageChecker checker(coll.get());
    // 175 + 0.5 * 1050 = 700 just reaches the limit, 5000 would give 2675 and is cut to 700, and a
    // negative depth lowers the tolerance: 175 - 50 = 125.
    const struct
    {
        double z;
        double gap;
    } cases[] = {{0, 175}, {100, 225}, {1050, 700}, {5000, 700}, {-100, 125}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(checker.tolerance(c.z), c.gap) << c.z;

    checker.setVals(2, 10, 50, 0, 1000);
    EXPECT_DOUBLE_EQ(checker.tolerance(3000), 50);
    // With slope 1 a depth of 20 gives 50 + 20 = 70, while 40 gives 90 and is cut to 80.
    checker.setVals(2, 10, 50, 1, 80);
    EXPECT_DOUBLE_EQ(checker.tolerance(20), 70);
    EXPECT_DOUBLE_EQ(checker.tolerance(40), 80);

    // New criteria take effect at once: 4 values of 4 samples with gaps of 10 below 50.
    loadStation(steps(4, 0, 10), std::vector<double>(4, 1.0), 4);
    // A new checker still holds the defaults, for which 4 values are too few.
    EXPECT_FALSE(RCoverageChecker(coll.get()).hasGoodCoverage(st.get(), 1, miss, miss));
    checker.setVals(3, 20, 50, 0, 1000);
    EXPECT_TRUE(checker.hasGoodCoverage(st.get(), 1, miss, miss));
    // Gaps of 10 are not below an allowed gap of 10.
    checker.setVals(3, 20, 10, 0, 1000);
    EXPECT_FALSE(checker.hasGoodCoverage(st.get(), 1, miss, miss));
}

TEST_F(RCoverageCheckerTest, CriteriaInTheSettingsGroup)
{
    // In the order of the arguments of vals() and of the texts in values[], which is compared
    // index by index.
    const char* const keys[] = {"# Values", "% Values", "Gap@minPrimVar", "Gap Slope", "Gap Upper Limit"};
    int minVals = 0;
    int minPerc = 0;
    double gMin = 0;
    double gSlope = 0;
    double gMax = 0;
    {
        RCoverageChecker checker(coll.get());
        checker.vals(minVals, minPerc, gMin, gSlope, gMax);
        EXPECT_EQ(minVals, RCoverageChecker::dfltMinVals);
        EXPECT_EQ(minPerc, RCoverageChecker::dfltMinPerc);
        EXPECT_EQ(gMin, RCoverageChecker::dfltGMin);
        EXPECT_EQ(gSlope, RCoverageChecker::dfltGSlope);
        EXPECT_EQ(gMax, RCoverageChecker::dfltGMax);
        // Creating a checker and reading its criteria leaves the settings without entries; write()
        // creates them.
        EXPECT_EQ(RConfig(settingsPath(), nullptr, "Good Coverage").groupEntryCount(), 0);

        checker.write();
        const RConfig config(settingsPath(), nullptr, "Good Coverage");
        const char* const values[] = {"4", "20", "175", "0.5", "700"};
        ASSERT_EQ(config.groupEntryCount(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(config.getEntry(keys[i]), values[i]) << keys[i];

        checker.setVals(7, 35, 123.4567891, 0.25, 650);
        EXPECT_EQ(RCoverageChecker(coll.get()).tolerance(0), 175) << "setVals writes nothing";
        checker.write();
    }
    {
        const RConfig config(settingsPath(), nullptr, "Good Coverage");
        // Numbers are written with six significant digits, so 123.4567891 comes back as 123.457
        // and not as the value set.
        EXPECT_EQ(config.getEntry("Gap@minPrimVar"), "123.457");
        RCoverageChecker checker(coll.get());
        checker.vals(minVals, minPerc, gMin, gSlope, gMax);
        EXPECT_EQ(minVals, 7);
        EXPECT_EQ(minPerc, 35);
        EXPECT_DOUBLE_EQ(gMin, 123.457);
        EXPECT_DOUBLE_EQ(gSlope, 0.25);
        EXPECT_DOUBLE_EQ(gMax, 650);
    }
    {
        // Empty values keep what the checker holds; texts that are no numbers read as 0.
        RConfig config(settingsPath(), nullptr, "Good Coverage");
        config.setEntry("# Values", "");
        config.setEntry("% Values", "many");
        config.deleteEntry("Gap@minPrimVar");
        config.setEntry("Gap Slope", "");
        config.setEntry("Gap Upper Limit", "wide");
    }
    // Built after the edits, since it is to take its criteria from the changed group.
    RCoverageChecker checker(coll.get());
    checker.vals(minVals, minPerc, gMin, gSlope, gMax);
    EXPECT_EQ(minVals, RCoverageChecker::dfltMinVals);
    EXPECT_EQ(minPerc, 0);
    EXPECT_EQ(gMin, RCoverageChecker::dfltGMin);
    EXPECT_EQ(gSlope, RCoverageChecker::dfltGSlope);
    EXPECT_EQ(gMax, 0);

    // Without a collection nothing is read or written.
    RCoverageChecker alone(nullptr);
    alone.vals(minVals, minPerc, gMin, gSlope, gMax);
    // minPerc was 0 from the checker before, so the default shows that vals() filled it without a
    // collection.
    EXPECT_EQ(minPerc, RCoverageChecker::dfltMinPerc);
    alone.write();
}

// Criteria changed in a run without write access stay in that run: closing writes them only
// when the collection was open read-write.
TEST_F(RCoverageCheckerTest, ClosingWritesChangedCriteriaOnlyWithWriteAccess)
{
    // The fixture's own collection must not hold the file while it is reopened; it still supplies
    // settingsPath() afterwards.
    coll->close();
    // Read-only has to come first: after the read-write round the file holds "9", and the check
    // for an empty entry could no longer succeed.
    for (const QEL::AccessMode mode : {QEL::ReadOnly, QEL::ReadWrite}) {
        RCollection reopened(path);
        const QEL::Status status = reopened.open(mode);
        // A read-only opening may report CollReadOnly, which the test accepts like NoErr.
        ASSERT_TRUE(status == QEL::NoErr || status == QEL::CollReadOnly);
        ASSERT_NE(reopened.coverageChecker(), nullptr);
        reopened.coverageChecker()->setVals(9, 45, 100, 0.25, 600);
        reopened.close();
        EXPECT_EQ(RConfig(settingsPath(), nullptr, "Good Coverage").getEntry("# Values"),
                  mode == QEL::ReadWrite ? "9" : "")
            << mode;
    }
}
