#pragma once

#include <cstdint>

// Single elements of a variable region loaded whole into memory, for the readers that take
// station values element by element.

// Element index of count values of ncType as a double; -1e10 outside the region, for char data,
// when not finite, equal to the file's own fill (when hasFill) or to the library's default fill
// of the type.
double ncLoadedNumber(const char* raw, int64_t count, int ncType, bool hasFill, double fill, int64_t index);
// The flag character of element index: an integer flag gives "0" + value, a character flag
// stands as stored. 0 when there is none: outside the region, a fill, a value beyond the
// printable characters or a type that is neither.
char ncLoadedFlag(const char* raw, int64_t count, int ncType, int64_t index);
