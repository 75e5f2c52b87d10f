/*
 * Classifies a variable as one kind of time, or as no time, by searching its label and unit text
 * without regard to case. The tests run in order and the first match wins.
 */
#include "collops/RCollection.h"

#include "util/RDateTime.h"

TimeType RCollection::timeType(QELVariable* var) const
{
    if (!var)
        return NotATime;
    if (var->isDerived()) {
        auto* derived = dynamic_cast<RDrvdVariable*>(var);
        if (!derived)
            return NotATime;
        const DRVDVART::VarType kind = derived->drvdType();
        // These three take the answer of their input variable, found by recursion; a missing input
        // or the variable itself as input ends it. Other derived variables go on to the text tests
        // below.
        if (kind == DRVDVART::DERIVATIVE || kind == DRVDVART::INTEGRAL || kind == DRVDVART::DERIVATIVE2) {
            QELVariable* input = derived->inputVar(1);
            return input && input != var ? timeType(input) : NotATime;
        }
    }
    const QString name = var->nameLabel(false);
    const QString units = var->unitLabel(false);
    DataField field;
    DataType type;
    generalProperties(field, type);
    // The primary variable of a time series is its time axis whatever it is called.
    const QString key = type == TimeSeries && var->varID() == primaryVarID() ? QStringLiteral("time") : name;
    auto has = [](const QString& text, const char* word) {
        return text.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    // Tested before the units: a time series axis with this name and units in "days since" would
    // otherwise come out as TimeDaysSince.
    if (has(name, "chronological julian date"))
        return TimeChronologicalJulianDate;
    if (has(key, "time") && has(units, "since")) {
        // "millisecond" holds "second": it goes first.
        static const struct
        {
            const char* unit;
            TimeType type;
        } relative[] = {{"year", TimeYearsSince},
                        {"day", TimeDaysSince},
                        {"hour", TimeHoursSince},
                        {"minute", TimeMinutesSince},
                        {"millisecond", TimeMillisecondsSince},
                        {"second", TimeSecondsSince}};
        // "hours since 1970-01-01" gives TimeHoursSince. A unit outside the table, such as "months
        // since", falls through to the name tests below.
        for (const auto& r : relative) {
            if (has(units, r.unit))
                return r.type;
        }
    }
    if (has(name, "Day of Year"))
        return TimeDayOfYear;
    if (has(name, "Day of Month"))
        return TimeDayOfMonth;
    return NotATime;
}
