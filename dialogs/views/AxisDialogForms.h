#pragma once

#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/QEL.h"

#include "ui/ButtonRow.h"

#include <QLineEdit>
#include <QString>

#include <algorithm>

// Pieces of the axis and arrow forms. A bound of -1e10 or 1e10 is the full range and shows as an
// empty field.
namespace axisfields {

// Significant digits that resolve the range, at least 6.
inline int boundDigits(double lo, double hi)
{
    return std::max(6, precisionFromRange(lo, hi));
}

// Empty for the full-range value, else the number with that many significant digits.
inline QString boundText(double value, double fullRange, int digits)
{
    if (!isDifferent(value, fullRange, 1e-9))
        return QString();
    return QString::number(value, 'g', digits);
}

// The field's number, else fallback: what the user sees is what counts as the initial value.
inline double shownValue(const QLineEdit* field, double fallback)
{
    return toDouble(field->text(), fallback);
}

} // namespace axisfields
