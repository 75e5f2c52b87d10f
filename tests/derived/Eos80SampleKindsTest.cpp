#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"
#include "science/EOS80.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace derived;
using D = DRVDVART::VarType;

namespace {

constexpr double lat = 45.5;

// Samples at the ends of the windows and just beyond.
const std::vector<double> z = {1000, -100, 12000, 12000.0001, 500, 500, 500};
const std::vector<double> t = {4, 10, 2, 2, 90, 90.5, 10};
const std::vector<double> s = {34.9, 35, 34.7, 34.7, 45, 35, 45.0001};

class Eos80SampleKinds : public ::testing::Test
{
protected:
    int station() { return c.appendStation({{z}, {z}, {t}, {s}}, int(z.size())); }

    // The value of each sample that passes the windows, else missing.
    template<typename F> std::vector<double> each(F value)
    {
        std::vector<double> out(z.size(), miss);
        for (size_t i = 0; i < z.size(); ++i)
            if (z[i] >= -100 && z[i] <= 12000 && t[i] >= -4 && t[i] <= 90 && s[i] >= 0 && s[i] <= 45)
                out[i] = value(z[i], t[i], s[i]);
        return out;
    }

    void expectValues(const DerivedCollection::Computed& got, const std::vector<double>& want, D kind)
    {
        for (size_t i = 0; i < want.size(); ++i) {
            if (want[i] == miss)
                EXPECT_EQ(got.values[i], miss) << kind << " " << i;
            else
                EXPECT_NEAR(got.values[i], want[i], 1e-12 * std::max(1.0, std::fabs(want[i]))) << kind << " " << i;
        }
    }

    DerivedCollection c;
};

} // namespace

TEST_F(Eos80SampleKinds, DensitySpecificVolumeAndSpiciness)
{
    const int id = station();
    const auto eos80 = [](double depth) { return calPressEOS80(depth, lat); };
    const auto teos = [](double depth) { return calPress(depth, lat); };
    const struct
    {
        D kind;
        int pressureFlag;
        QVector<double> fParams;
        std::vector<double> want;
    } cases[] = {
        {D::INSITUDENSITY, 0, {}, each([&](double x, double tt, double ss) { return sigma(eos80(x), tt, ss); })},
        {D::INSITUDENSITY, 1, {}, each([](double x, double tt, double ss) { return sigma(x, tt, ss); })},
        // Without parameters the reference water is 35 and 0 degC; with one, still 0 degC.
        {D::SPECIFICVOLANOM, 0, {}, each([&](double x, double tt, double ss) {
             return (EOS80(eos80(x), tt, ss) - EOS80(eos80(x), 0, 35)) * 1000;
         })},
        {D::SPECIFICVOLANOM, 1, {34.0}, each([](double x, double tt, double ss) {
             return (EOS80(x, tt, ss) - EOS80(x, 0, 34)) * 1000;
         })},
        {D::SPECIFICVOLANOM, 1, {34.0, 2.0}, each([](double x, double tt, double ss) {
             return (EOS80(x, tt, ss) - EOS80(x, 2, 34)) * 1000;
         })},
        // Spiciness converts depth through TEOS-10.
        {D::SPICINESS, 0, {}, each([&](double x, double tt, double ss) {
             return spiciness(theta(teos(x), tt, ss, 0), ss);
         })},
    };
    for (const auto& k : cases) {
        const auto got = c.compute(c.make(k.kind, {k.pressureFlag == 1 ? Pressure : Depth, Temperature, Salinity},
                                          {k.pressureFlag}, k.fParams),
                                   id);
        expectValues(got, k.want, k.kind);
    }
    // The two conversions differ for the same depth.
    EXPECT_NE(calPress(1000, lat), calPressEOS80(1000, lat));
}

TEST_F(Eos80SampleKinds, InSituTemperatureFromADerivedPotentialTemperature)
{
    const int id = station();
    // Over a stored temperature nothing is computed.
    EXPECT_EQ(c.compute(c.make(D::INSITUTEMP, {Depth, Temperature, Salinity}), id).count, 0);

    // Over a potential temperature referred to 1000 dbar, the in-situ temperature is the measured one again.
    RDrvdVariable* potential = c.make(D::POTTEMP, {Depth, Temperature, Salinity}, {0}, {1000.0});
    RDrvdVariable* insitu = c.make(D::INSITUTEMP, {Depth, potential->varID(), Salinity}, {0});
    const auto got = c.compute(insitu, id);
    // The windows apply to the potential temperature, its input.
    std::vector<double> want
        = each([](double x, double tt, double ss) { return theta(calPressEOS80(x, lat), tt, ss, 1000); });
    for (size_t i = 0; i < want.size(); ++i) {
        const double p = calPressEOS80(z[i], lat);
        want[i] = want[i] >= -4 && want[i] <= 90 ? theta(1000, want[i], s[i], p) : miss;
    }
    EXPECT_EQ(want[4], miss); // 90 degC is warmer than 90 at 1000 dbar
    expectValues(got, want, D::INSITUTEMP);
    EXPECT_NEAR(got.values[0], t[0], 1e-4);
}
