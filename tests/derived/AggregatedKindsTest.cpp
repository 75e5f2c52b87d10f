#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"
#include "science/TEOS10.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace derived;
using D = DRVDVART::VarType;

namespace {

constexpr double lat = 45.5;

class AggregatedKinds : public ::testing::Test
{
protected:
    DerivedCollection c;
};

} // namespace

TEST_F(AggregatedKinds, ExclusiveAverageAndMedian)
{
    // Four contributors; flags in the generic scheme of the collection.
    const std::vector<Column> columns = {{},
                                         {},
                                         {},
                                         {},
                                         {{miss, 10, 1, 1, miss}, "80000"},
                                         {{5, 20, 7, 7, miss}, "44000"},
                                         {{miss, miss, 3, 3, miss}, "00010"},
                                         {{miss, miss, miss, 5, miss}}};
    const int id = c.appendStation(columns, 5);
    const QVector<int> inputs = {Oxygen, Cfc11, Ch4, Sf6};
    // Factors 2 of the second input, offset 1; the other inputs unchanged.
    const QVector<double> linear = {1, 2, 1, 1, 0, 1, 0, 0};
    const struct
    {
        QVector<int> iParams;
        QVector<double> fParams;
        std::vector<double> values;
        std::string flags;
    } cases[] = {
        // Exclusive: B where A is missing, with B's flag alone.
        {{0, 0, 0, 0, 0}, linear, {11, 10, 1, 1, miss}, "40001"},
        {{0, 0, 0, 0, 1}, linear, {11, (10 + 41) / 2.0, (1 + 15 + 3) / 3.0, (1 + 15 + 3 + 5) / 4.0, miss}, "44001"},
        {{0, 0, 0, 0, 2}, {}, {5, 15, 3, 4, miss}, "44001"},
        // Short lists: Average, factor 1, offset 0.
        {{}, {}, {5, 15, 11 / 3.0, 4, miss}, "44001"},
        // Another mode number acts as Average.
        {{0, 0, 0, 0, 7}, {}, {5, 15, 11 / 3.0, 4, miss}, "44001"},
    };
    for (const auto& k : cases) {
        const auto got = c.compute(c.make(D::AGGREGATEDVAR, inputs, k.iParams, k.fParams), id);
        SCOPED_TRACE(testing::Message() << "mode " << k.iParams.value(4, -1));
        for (int i = 0; i < 5; ++i) {
            if (k.values[i] == miss)
                EXPECT_EQ(got.values[i], miss) << i;
            else
                EXPECT_NEAR(got.values[i], k.values[i], 1e-12) << i;
        }
        // The median's four contributors include one flagged '1'.
        std::string flags = k.flags;
        if (k.iParams.value(4, 1) != 0)
            flags[3] = '1';
        EXPECT_EQ(got.flags, flags);
        EXPECT_EQ(got.count, 4);
    }
}

TEST_F(AggregatedKinds, ConvertedDepthAndPressure)
{
    const int id = c.appendStation({{{1000, 0, miss}}}, 3);
    RDrvdVariable* pressure = c.make(D::CONVERTEDVAR, {Depth}, {102});
    RDrvdVariable* depth = c.make(D::CONVERTEDVAR, {pressure->varID()}, {101});
    RDrvdVariable* scaled = c.make(D::CONVERTEDVAR, {Depth}, {0}, {0.5, 3});
    TEOS10 teos;
    const auto p = c.compute(pressure, id);
    EXPECT_EQ(p.values[0], teos.gsw_p_from_z(-1000, lat, 0));
    EXPECT_GT(p.values[0], 1000.0);
    EXPECT_EQ(p.values[2], miss);
    EXPECT_EQ(p.count, 2);
    EXPECT_NEAR(c.compute(depth, id).values[0], 1000.0, 1e-9);
    EXPECT_EQ(c.compute(scaled, id).values[0], 503.0);

    // A converted variable needs all its inputs, an aggregated one any.
    const int partial = c.appendStation({{{10, 20}}}, 2);
    EXPECT_EQ(c.compute(c.make(D::CONVERTEDVAR, {Depth, Oxygen}), partial).count, 0);
    EXPECT_EQ(c.compute(c.make(D::AGGREGATEDVAR, {Oxygen, Depth}), partial).values[1], 20.0);
    EXPECT_EQ(c.compute(c.make(D::AGGREGATEDVAR, {Oxygen, Cfc11}), partial).count, 0);
}

namespace {

class SdnAggregation : public ::testing::Test
{
protected:
    // Contributors flagged in the SeaDataNet scheme; QELCF6 keeps the information texts.
    SdnAggregation() : c(QStringLiteral("Sdn"), QELQualityFlagSet::SEADATANET, QELCF6)
    {
        for (int k : {Depth, Oxygen, Cfc11, Ch4})
            c.coll->dataVar(k)->setQFSet(QELQualityFlagSet::SEADATANET);
        c.coll->dataVar(Oxygen)->setCodesInCommentLabel("SDN:P01::DOXYZZXX");
        c.coll->dataVar(Cfc11)->setCodesInCommentLabel("SDN:P01::DOXYWITX");
        c.coll->dataVar(Ch4)->setCodesInCommentLabel("SDN:P01::DOXMZZXX");
    }

    // Values and flags of the variable with every sample's information text.
    struct Result
    {
        std::vector<double> values;
        std::string flags;
        QStringList infos;
        int count;
    };
    Result run(int id, const QVector<int>& iParams)
    {
        RDrvdVariable* var
            = c.make(D::SDNAGGREGATEDVAR, {Oxygen, Cfc11, Ch4}, iParams, {}, {}, nullptr, nullptr, &generic);
        EXPECT_NE(var, nullptr);
        RStation station(c.coll.get(), 100);
        EXPECT_EQ(station.readData(id), QEL::NoErr);
        const double* values = station.data(var, false);
        Result r;
        r.values.assign(values, values + station.sampleCount());
        r.flags.assign(station.qfData(var), size_t(station.sampleCount()));
        for (int i = 0; i < station.sampleCount(); ++i)
            r.infos.append(station.infoStringValue(var, i));
        r.count = station.dataCount(var);
        return r;
    }

    DerivedCollection c;
    QELQualityFlagSet generic {QELQualityFlagSet::QEL};
};

} // namespace

TEST_F(SdnAggregation, BestOfKeepsTheBestFlagsAndUseAllTheWorst)
{
    // SeaDataNet flags: 1 good, 2 probably good, 3 probably bad, 4 bad.
    const std::vector<Column> columns = {{},
                                         {},
                                         {},
                                         {},
                                         {{10, miss, miss, 6, 8}, "11131"},
                                         {{20, 7, miss, 9, 9}, "32144"},
                                         {{30, miss, miss, miss, miss}, "11111"}};
    const int id = c.appendStation(columns, 5);
    const QString a = "SDN:P01::DOXYZZXX", b = "SDN:P01::DOXYWITX", cc = "SDN:P01::DOXMZZXX";

    const Result best = run(id, {1, 1});
    // Sample 0: the two good ones; sample 1: a single contributor keeps its own flag unmapped;
    // sample 2: none; sample 3: the probably bad one alone; sample 4: the good one alone.
    EXPECT_EQ(best.values, (std::vector<double> {20, 7, miss, 6, 8}));
    EXPECT_EQ(best.flags,
              "121"
              "31");
    EXPECT_EQ(best.infos, (QStringList {a + " | " + cc, b, QString(), a, a}));
    EXPECT_EQ(best.count, 4);

    const Result all = run(id, {2, 1});
    EXPECT_EQ(all.values, (std::vector<double> {20, 7, miss, 7.5, 8.5}));
    // The worst generic flag mapped to SeaDataNet: probably bad, bad.
    EXPECT_EQ(all.flags,
              "321"
              "44");
    EXPECT_EQ(all.infos, (QStringList {a + " | " + b + " | " + cc, b, QString(), a + " | " + b, a + " | " + b}));

    // Without the information switch nothing is stored; without parameters Best-Of.
    const Result quiet = run(id, {});
    EXPECT_EQ(quiet.values, best.values);
    EXPECT_EQ(quiet.flags, best.flags);
    EXPECT_EQ(quiet.infos, (QStringList {QString(), QString(), QString(), QString(), QString()}));
}

TEST_F(SdnAggregation, InterpolatedValuesFillGapsInsideTheProfile)
{
    // y = 2x + 1 with a gap at the top, one inside and one at the bottom.
    std::vector<double> x, y;
    for (int i = 0; i <= 10; ++i) {
        x.push_back(10.0 * i);
        y.push_back(i == 0 || i == 5 || i == 10 ? miss : 2 * x.back() + 1);
    }
    const int id = c.appendStation({{x}, {}, {}, {}, {y, "22222222222"}}, 11);
    RDrvdVariable* var = c.make(D::INTERPOLATEDVAR, {Depth, Oxygen}, {1});
    RStation station(c.coll.get(), 100);
    ASSERT_EQ(station.readData(id), QEL::NoErr);
    const double* values = station.data(var, false);
    EXPECT_EQ(values[0], miss);
    EXPECT_EQ(values[10], miss);
    EXPECT_NEAR(values[5], 101.0, 1e-9);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9})
        EXPECT_EQ(values[i], y[i]) << i;
    EXPECT_EQ(station.dataCount(var), 9);
    // No flags are written.
    EXPECT_EQ(std::string(station.qfData(var), 11), std::string(11, '1'));
    EXPECT_EQ(station.infoStringValue(var, 0), QString());
    EXPECT_EQ(station.infoStringValue(var, 1), "<p><b>Original Value</b></p>");
    EXPECT_EQ(station.infoStringValue(var, 5),
              "<p><b>Linear least-squares estimate</b></p>"
              "<p>Closest LOW: 40 (-10)</p><p>Closest HIGH: 60 (10)</p>");

    // Poor coverage: nothing.
    const int sparse
        = c.appendStation({{x}, {}, {}, {}, {{1, miss, miss, miss, miss, miss, miss, miss, miss, miss, 3}}}, 11);
    EXPECT_EQ(c.compute(var, sparse).count, 0);
}
