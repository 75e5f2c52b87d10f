#pragma once

// Label sizes of a target other than the screen: its width over the screen canvas width, times
// 1.125.
double fontDeviceAdjustmentFactor(double ratio);
