#pragma once

#include "datawindows/RDataWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Loaded data of the given ranges, as the loading leaves them; the Z range only when given.
inline void fakeLoaded(RDataWindow* w, double x0, double x1, double y0, double y1,
                       double z0 = std::numeric_limits<double>::quiet_NaN(), double z1 = 1)
{
    ASSERT_TRUE(w->field.allocateData(2, false, false, false, false));
    w->field.pointCount = 2;
    w->dataXMin = x0;
    w->dataXMax = x1;
    w->dataYMin = y0;
    w->dataYMax = y1;
    if (!std::isnan(z0)) {
        w->dataZMin = z0;
        w->dataZMax = z1;
    }
}
