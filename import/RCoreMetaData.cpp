#include "import/RCoreMetaData.h"

#include "collection/QEL.h"
#include "util/Calendar.h"

double RCoreMetaData::gregorianDay(bool* hasTime) const
{
    if (hasTime)
        *hasTime = false;
    if (year == QEL::missDOUBLE || month == QEL::missDOUBLE || day == QEL::missDOUBLE)
        return QEL::missDOUBLE;
    double result = ::gregorianDay(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    if (hour != QEL::missDOUBLE && minute != QEL::missDOUBLE) {
        result
            += decimalDay(static_cast<int>(hour), static_cast<int>(minute), second == QEL::missDOUBLE ? 0.0 : second);
        if (hasTime)
            *hasTime = true;
    }
    return result;
}
