/*
 * Checks the solubility functions for oxygen and six trace gases against fixed values, then for
 * physical trends and for agreement with each other. It needs no data files or set-up, and an
 * unknown gas code has to come back as the missing value.
 */
#include "science/GasSolubility.h"

#include "util/QEL.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GasSolubility, OxygenCheckValuesAndTrends)
{
    EXPECT_NEAR(o2sat(0, 35), 350.5359, 5e-5);
    EXPECT_NEAR(o2sat(10, 35), 275.3086, 5e-5);
    // The last pass starts at 34 and so compares with 37 degrees.
    for (double t = -2; t < 35; t += 3) {
        EXPECT_GT(o2sat(t, 35), o2sat(t + 3, 35)) << t;
        EXPECT_GT(o2sat(t, 30), o2sat(t, 36)) << t;
    }
}

TEST(GasSolubility, TraceGasCheckValuesAtTenDegreesAndS35)
{
    struct
    {
        TraceGasType gas;
        double f;
    } cases[] = {
        {TG_CFC11, 1.456590e-2},  {TG_CFC12, 3.812300e-3}, {TG_CFC10, 4.978197e-2},
        {TG_CFC113, 4.471498e-3}, {TG_CH4, 3.432889e-2},   {TG_SF6, 2.671396e-4},
    };
    for (const auto& c : cases) {
        // Seven significant digits as published.
        EXPECT_NEAR(TraceGasSolFunc(10, 35, c.gas), c.f, 5e-7 * c.f) << c.gas;
        // Saturation must equal solubility times x, and the partial pressure worked out from that
        // concentration must return the 250 put in. Both tolerances scale with the value compared.
        const double x = 250.0;
        const double conc = TraceGasSaturation(2, 34.5, x, c.gas);
        EXPECT_NEAR(conc, TraceGasSolFunc(2, 34.5, c.gas) * x, 1e-14 * conc) << c.gas;
        EXPECT_NEAR(TraceGasPartialPressure(2, 34.5, conc, c.gas), x, 1e-12 * x) << c.gas;
        // Colder water holds more gas.
        EXPECT_GT(TraceGasSolFunc(0, 35, c.gas), TraceGasSolFunc(20, 35, c.gas)) << c.gas;
    }
}

TEST(GasSolubility, UnknownGasIsRejected)
{
    for (int g : {-1, 6, 100}) {
        const auto gas = static_cast<TraceGasType>(g);
        EXPECT_EQ(TraceGasSolFunc(10, 35, gas), QEL::missDOUBLE) << g;
        EXPECT_EQ(TraceGasPartialPressure(10, 35, 1.0, gas), QEL::missDOUBLE) << g;
        EXPECT_EQ(TraceGasSaturation(10, 35, 1.0, gas), QEL::missDOUBLE) << g;
    }
}
