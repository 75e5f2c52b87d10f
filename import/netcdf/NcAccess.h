#pragma once

#include "util/QEL.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstddef>
#include <cstdint>

class RNcVariable;
struct RNcDimension;

// Thin layer over the netCDF library with the program's missing-value convention: anything
// missing, a fill value, out of range, not finite or unreadable is -1e10. Types 1 to 11 are known;
// strings (12) and user-defined types are not.

// The value at index (one entry per dimension) read in ncType; the library's default fill of
// the type gives -1e10 (floats compared in single precision), unsigned short and int never do.
double ncGetValueAt(int ncid, int varId, int ncType, const size_t* index);
// The first value of a numeric attribute; -1e10 for char and 64-bit types.
double ncGetAttributeValue(int ncid, int varId, const char* name);
// "_FillValue" read in the variable's own type into out (-1e10 when absent); false when absent.
bool ncGetFillValue(int ncid, int varId, double& out);
// A char attribute gives one simplified text; other types one text per value, floats with
// 6 significant digits.
QStringList ncGetAttributeValuesAsStrings(int ncid, int varId, const char* name);
QString ncGetFirstAttributeValueAsString(int ncid, int varId, const char* name);
// Global attributes by lower-cased name, values joined by one blank; a later equal name wins.
int ncLoadGlobalAttributes(int ncid, QMap<QString, QString>& table);

// Element index of count values of ncType at raw; -1e10 outside the buffer, when equal to fill
// (integers: fill truncated; floats: fill in single precision) and when not finite.
double ncDoubleValueFromRaw(int64_t index, const void* raw, int64_t count, int ncType, double fill);
// The stripped text of element index of count fixed-length texts; buffer holds 256 bytes, texts
// longer than 255 are cut. Null for a null buffer, a length below 1 or an index outside count.
char* ncTextValueFromRaw(const char* raw, int length, int64_t index, int64_t count, char* buffer);
// Valid range on the raw value, then packing, then the emulation's conversion, in place;
// gives the number of values left that are not missing.
int ncScaleData(const RNcVariable& variable, int count, double* values);

// The rule of ncScaleData for one variable, its numbers taken once for a pass over many values.
struct NcScaling
{
    explicit NcScaling(const RNcVariable& variable);

    // The value scaled in place; false when it is or becomes missing.
    bool apply(double& v) const
    {
        if (validMin != QEL::missDOUBLE && v < validMin)
            v = QEL::missDOUBLE;
        else if (validMax != QEL::missDOUBLE && v > validMax)
            v = QEL::missDOUBLE;
        if (v != QEL::missDOUBLE)
            v = v * scaleFactor + addOffset;
        if (v == QEL::missDOUBLE)
            return false;
        v = v * cnvFactor + cnvOffset;
        return true;
    }

    double validMin;
    double validMax;
    double scaleFactor;
    double addOffset;
    double cnvFactor;
    double cnvOffset;
    // No valid range, factors 1 and offsets +0: apply gives v + 0.0 (which only turns -0 into +0).
    bool plain;
};

int ncBytesPerValue(int ncType);
int ncDefaultDecimalCount(int ncType);
// The one digit after the first "." of a C or FORTRAN format; cuts text after it; -1 when none.
int ncDecimalCountFromFormatAttribute(char* text);

// Position of the dimension named exactly name; -1 when none.
int ncDimIndexOf(const char* name, const QVector<RNcDimension>& dimensions);
// Usual dimension names of axis "t", "x", "y" or "z"; empty for any other.
QStringList ncKnownDimNames(const QString& axis);
