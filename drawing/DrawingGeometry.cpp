#include "drawing/DrawingGeometry.h"

double fontDeviceAdjustmentFactor(double ratio)
{
    return ratio * 1.125;
}
