#pragma once

#include <cstdint>

// The column separators of spreadsheet files, by index: the readers try them, the copies of map
// and window data write the one chosen.
struct SeparatorInfo
{
    int32_t index;
    char16_t separator;
    char name[10];
};

// TAB, ";", ",", SPACE, "/" and Invalid; the spreadsheet analysis tries the first two, "," too for ".csv".
inline constexpr SeparatorInfo csciSS[6] = {
    {0, u'\t', "TAB"}, {1, u';', ";"}, {2, u',', ","}, {3, u' ', "SPACE"}, {4, u'/', "/"}, {5, 0, "Invalid"},
};
