#pragma once

// Markers stored in a numeric setting or parameter instead of a number when the user chose an
// alternative to a constant: the sample's own value, a variable's value or a computed value (for
// isosurfaces the first, last, minimum or maximum sample). They lie far outside every physical
// range, so that no constant can be mistaken for them.
constexpr double XCHOICE0 = -1e10;
constexpr double XCHOICE1 = 1e10;
constexpr double XCHOICE2 = 2e10;
constexpr double XCHOICE3 = 3e10;
