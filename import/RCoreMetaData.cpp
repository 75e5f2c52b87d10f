#include "import/RCoreMetaData.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "import/ValueExtraction.h"
#include "util/GeoHelpers.h"
#include "util/Calendar.h"
#include "util/RMessageList.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using V = QELVariable;
constexpr double miss = QEL::missDOUBLE;

// The flag fields in the order of the default flags; 1 to 11 belong to meta variables 0 to 10.
char RCoreMetaData::*const flagFields[12]
    = {&RCoreMetaData::localCdiIdFlag, &RCoreMetaData::cruiseFlag,    &RCoreMetaData::stationFlag,
       &RCoreMetaData::typeFlag,       &RCoreMetaData::longitudeFlag, &RCoreMetaData::latitudeFlag,
       &RCoreMetaData::yearFlag,       &RCoreMetaData::monthFlag,     &RCoreMetaData::dayFlag,
       &RCoreMetaData::hourFlag,       &RCoreMetaData::minuteFlag,    &RCoreMetaData::secondFlag};
constexpr int firstNumberFlag = 4;

// The numbers, in the order of their flags from firstNumberFlag on.
double RCoreMetaData::*const numberFields[8]
    = {&RCoreMetaData::longitude, &RCoreMetaData::latitude, &RCoreMetaData::year,   &RCoreMetaData::month,
       &RCoreMetaData::day,       &RCoreMetaData::hour,     &RCoreMetaData::minute, &RCoreMetaData::second};
const V::VarType numberTypes[8] = {V::METALONGITUDE, V::METALATITUDE, V::METAYEAR,   V::METAMONTH,
                                   V::METADAY,       V::METAHOUR,     V::METAMINUTE, V::METASECOND};

bool present(double v)
{
    return v != miss && std::isfinite(v);
}

// Day numbers of years beyond this no longer fit 32 bits; months and days are walked one by one.
bool fitsDayNumber(double year, double month, double day)
{
    return std::fabs(year) <= 5e6 && std::fabs(month) <= 1e4 && std::fabs(day) <= 1e4;
}

// Hours and minutes outside the int range count as out of range, which the day fraction ignores.
int wholeOrInvalid(double v)
{
    return std::fabs(v) < 2e9 ? static_cast<int>(v) : -1;
}

double partOrMissing(int part)
{
    return part <= QEL::missINT32 ? miss : part;
}

// The days of the month of the whole year and month; 31 for a month outside 1 to 12. Years beyond
// the int range are never leap years here.
int daysInMonth(double year, double month)
{
    const double m = std::trunc(month);
    if (!(m >= 1 && m <= 12))
        return 31;
    return gregorianDaysInMonth(std::fabs(year) < 2e9 ? static_cast<int>(year) : 1, static_cast<int>(m));
}

// Moves a valid date one day on.
void advanceDay(RCoreMetaData& core)
{
    core.day += 1;
    if (core.day <= daysInMonth(core.year, core.month))
        return;
    core.day = 1;
    core.month += 1;
    if (core.month <= 12)
        return;
    core.month = 1;
    core.year += 1;
}

// Messages show parts cut to integers.
QString wholeText(double v)
{
    return QString::number(std::trunc(v) + 0.0, 'f', 0);
}

// A part out of range becomes missing, and the message says so.
void dropPart(bool bad, double& part, const char* label, QString& text)
{
    if (!bad)
        return;
    text += QStringLiteral(" %1 set to missing value.").arg(QLatin1String(label));
    part = miss;
}

QString shortestText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

RCoreMetaData::RCoreMetaData()
{
    initialize();
}

RCoreMetaData::RCoreMetaData(const QELCollectionInfo* info)
{
    setCollectionInfo(info);
}

void RCoreMetaData::setCollectionInfo(const QELCollectionInfo* info)
{
    layout = info;
    for (char& flag : defaults)
        flag = '1';
    if (info) {
        if (const QELVariable* cdi = info->metaVar(V::METALOCALCDIID))
            defaults[0] = cdi->defaultQfVal();
        for (int i = 0; i <= V::SECONDID; ++i) {
            if (const QELVariable* v = info->metaVar(i))
                defaults[i + 1] = v->defaultQfVal();
        }
    }
    initialize();
}

void RCoreMetaData::initialize()
{
    localCdiId.clear();
    cruise.clear();
    station.clear();
    type.clear();
    for (int i = 0; i < firstNumberFlag; ++i)
        this->*flagFields[i] = defaults[i];
    initNumeric();
}

void RCoreMetaData::initNumeric()
{
    for (int i = 0; i < 8; ++i) {
        this->*numberFields[i] = miss;
        this->*flagFields[firstNumberFlag + i] = defaults[firstNumberFlag + i];
    }
}

void RCoreMetaData::setMetaValue(V::VarType varType, const QString& text, char flag, const RVarConnector* connector)
{
    const struct
    {
        V::VarType type;
        QString RCoreMetaData::*text;
        char RCoreMetaData::*flag;
    } texts[] = {{V::METACRUISE, &RCoreMetaData::cruise, &RCoreMetaData::cruiseFlag},
                 {V::METASTATION, &RCoreMetaData::station, &RCoreMetaData::stationFlag},
                 {V::METATYPE, &RCoreMetaData::type, &RCoreMetaData::typeFlag},
                 {V::METALOCALCDIID, &RCoreMetaData::localCdiId, &RCoreMetaData::localCdiIdFlag}};
    for (const auto& t : texts) {
        if (t.type == varType) {
            this->*t.text = text;
            this->*t.flag = flag;
            return;
        }
    }
    for (int i = 0; i < 8; ++i) {
        if (numberTypes[i] != varType)
            continue;
        this->*flagFields[firstNumberFlag + i] = flag;
        double value = extractMetaValue(text, varType, connector, false, miss);
        if (varType == V::METALONGITUDE && value != miss)
            adjustLongitudeCentered(&value, 1);
        this->*numberFields[i] = value;
        return;
    }
}

bool RCoreMetaData::hasDate() const
{
    return present(year) && present(month) && present(day);
}

bool RCoreMetaData::hasDaytime() const
{
    return present(hour) && present(minute);
}

bool RCoreMetaData::hasPosition() const
{
    return present(longitude) && present(latitude);
}

double RCoreMetaData::gregorianDay(bool* hasTime) const
{
    if (hasTime)
        *hasTime = false;
    if (!hasDate() || !fitsDayNumber(year, month, day))
        return miss;
    double result = ::gregorianDay(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    if (hasDaytime()) {
        result += decimalDay(wholeOrInvalid(hour), wholeOrInvalid(minute), present(second) ? second : 0.0);
        if (hasTime)
            *hasTime = true;
    }
    return result;
}

RCoreMetaDataAccumulator::RCoreMetaDataAccumulator(const RCoreMetaData& core)
{
    append(core);
}

void RCoreMetaDataAccumulator::initialize()
{
    *this = RCoreMetaDataAccumulator();
}

void RCoreMetaDataAccumulator::append(const RCoreMetaData& core)
{
    bool withTime = false;
    if (core.gregorianDay(&withTime) != miss) {
        daySum += ::gregorianDay(static_cast<int>(core.year), static_cast<int>(core.month), static_cast<int>(core.day));
        if (withTime) {
            // Counted as the day number's fraction counts them.
            const int hour = wholeOrInvalid(core.hour);
            const int minute = wholeOrInvalid(core.minute);
            if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59)
                secondSum += hour * 3600.0 + minute * 60.0;
            if (present(core.second) && core.second >= 0.0 && core.second < 60.0)
                secondSum += core.second;
        }
        ++dayCount;
        hasDaytime = hasDaytime || withTime;
    }
    if (core.hasPosition()) {
        lonSum += core.longitude;
        latSum += core.latitude;
        ++positionCount;
    }
}

void RCoreMetaDataAccumulator::applyAveragesTo(RCoreMetaData& core) const
{
    core.initNumeric();
    if (positionCount > 0) {
        core.longitude = lonSum / positionCount;
        core.latitude = latSum / positionCount;
    }
    if (dayCount <= 0)
        return;
    int64_t wholeDays = daySum / dayCount;
    int64_t rest = daySum % dayCount;
    if (rest < 0) {
        --wholeDays;
        rest += dayCount;
    }
    double seconds = (double(rest) * 86400.0 + secondSum) / dayCount;
    const double carried = std::floor(seconds / 86400.0);
    wholeDays += int64_t(carried);
    seconds -= carried * 86400.0;
    if (wholeDays < std::numeric_limits<int>::min() || wholeDays > std::numeric_limits<int>::max())
        return;
    int y, m, d;
    gregorianDate(static_cast<int>(wholeDays), y, m, d);
    core.year = partOrMissing(y);
    core.month = partOrMissing(m);
    core.day = partOrMissing(d);
    if (hasDaytime) {
        const int h = std::min(23, static_cast<int>(seconds / 3600.0));
        const int mi = std::min(59, static_cast<int>((seconds - h * 3600.0) / 60.0));
        core.hour = h;
        core.minute = mi;
        core.second = seconds - h * 3600.0 - mi * 60.0;
    }
}

bool checkDateTimePosition(RCoreMetaData& core, RMessageList* messages, int lineNumber, const QString& identifier)
{
    for (double RCoreMetaData::*field : numberFields) {
        if (!std::isfinite(core.*field))
            core.*field = miss;
    }
    // Formed only for a message: most rows have none.
    auto where = [&] {
        QString text = QLatin1Char('\t') + identifier;
        if (lineNumber >= 0)
            text += QStringLiteral(" (line=%1)").arg(lineNumber);
        return text;
    };
    auto report = [messages](const QString& text) {
        if (messages)
            messages->appendErrorMsg(text);
    };

    // The date is judged first, so that only a valid date takes the day an hour of 24 carries.
    const bool hasTime = core.hour != miss && core.minute != miss;
    const bool hasDate = core.year != miss && core.month != miss && core.day != miss;
    const bool badMonth = core.month < 1 || core.month > 12;
    const bool badDay = core.day < 1 || core.day > daysInMonth(core.year, core.month);
    if (hasTime && hasDate && !badMonth && !badDay) {
        if (core.minute == 60 && core.hour >= 0 && core.hour <= 23) {
            core.minute = 0;
            core.hour += 1;
        }
        if (core.hour == 24 && core.minute >= 0 && core.minute <= 59) {
            advanceDay(core);
            core.hour = 0;
        }
    }

    if (hasTime) {
        const bool badHour = core.hour < 0 || core.hour > 23;
        const bool badMinute = core.minute < 0 || core.minute > 59;
        if (badHour || badMinute) {
            QString text = where()
                + QStringLiteral(": invalid time %1:%2 (hh:mm).").arg(wholeText(core.hour), wholeText(core.minute));
            dropPart(badHour, core.hour, "hh", text);
            dropPart(badMinute, core.minute, "mm", text);
            report(text);
        }
    }

    if (hasDate && (badMonth || badDay)) {
        QString text = where()
            + QStringLiteral(": invalid date %1-%2-%3 (yyyy-mm-dd).")
                  .arg(wholeText(core.year), wholeText(core.month), wholeText(core.day));
        dropPart(badMonth, core.month, "mm", text);
        dropPart(badDay, core.day, "dd", text);
        report(text);
    }

    if (isValidLonLatPosition(core.longitude, core.latitude))
        return true;
    report(where()
           + QStringLiteral(": invalid position %1/%2 (lon/lat). Station not used.")
                 .arg(shortestText(core.longitude), shortestText(core.latitude)));
    return false;
}
