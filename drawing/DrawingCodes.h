#pragma once

// The three small codes that describe every line, outline and symbol. Files and dialogs store
// them as integers; RWindow holds their names, pen styles, widths and PostScript procedures.

enum LineStyle : int { lsSolid = 0, lsDashed = 1, lsDotted = 2, lsDashDot = 3, lsDashDotDot = 4 };

// A negative width means no outline; 0.05 mm (very thin) to 3.6 mm (extra thick).
enum LineWidth : int {
    lwNone = -1,
    lwVeryThin = 0,
    lwThin = 1,
    lwThinMedium = 2,
    lwMedium = 3,
    lwMediumThick = 4,
    lwThick = 5,
    lwVeryThick = 6,
    lwExtraThick = 7
};

enum SymbolType : int {
    stDot = 0,
    stSquare = 1,
    stDiamond = 2,
    stTriangle = 3,
    stInvertedTriangle = 4,
    stStar = 5,
    stX = 6,
    stPlus = 7
};
