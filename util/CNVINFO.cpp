/*
 * Provides fixed tables of value conversions and guesses which one fits a column label. Each table
 * of plain rows is turned by buildList into a constant list during static initialisation, and a
 * conversion is then addressed by its index in one of those lists. identifyConversion looks for
 * the label inside the entry names. identifyTimeConversion asks it first and falls back on a unit
 * word together with "since", for labels that carry a concrete reference date. Both return the
 * first hit, so the order of the rows decides between similar entries.
 */
#include "util/CNVINFO.h"

#include "util/RDateTime.h"

namespace {

// Micromoles of oxygen per millilitre, and the standard seawater density in kg/l.
const double umolPerMl = 44.661;
const double SWStdDensity = 1.025;

// A row has no offset, since buildList sets that to 0 for every entry. The name is decoded as
// Latin-1, so it must be written in that encoding.
struct Entry
{
    int code;
    const char* name;
    double factor;
};

// A row's position becomes its index in the list, so inserting or moving rows changes what an
// index held by a caller means.
const Entry linearEntries[] = {
    {CnvIdentity, "Identity Transformation", 1},
    {CnvGeneralLinear, "General Linear Transformation", 1},
    {CnvLatitudeDegMin, "Latitude [deg min] >> Latitude", 1},
    {CnvLongitudeDegMin, "Longitude [deg min] >> Longitude", 1},
};

// CnvDateYyyymmdd stands in two rows, so a code does not lead back to a single index. "Seconds
// since" has to come before "Milliseconds since", whose name contains it: a search for "seconds
// since" takes the first hit.
const Entry metaVarEntries[] = {
    {CnvIdentity, "Identity Transformation", 1},
    {CnvGeneralLinear, "General Linear Transformation", 1},
    {CnvIsoDateTime, "Date as  yyyy-mm-ddThh:mm:ss.sss  >>  Date & Daytime", 1},
    {CnvIsoDate, "Date as  yyyy-mm-dd  >>  Date", 1},
    {CnvDateYyyymmdd, "Date as  yyyymmdd  >>  Date", 1},
    {CnvDateYmdSlash, "Date as  yyyy/mm/dd  >>  Date", 1},
    {CnvDateMmddyyyy, "Date as  mmddyyyy  >>  Date", 1},
    {CnvDateMdySlash, "Date as  mm/dd/yyyy  >>  Date", 1},
    {CnvDateDdmmyyyy, "Date as  ddmmyyyy  >>  Date", 1},
    {CnvDateDmySlash, "Date as  dd/mm/yyyy  >>  Date", 1},
    {CnvDayYmdFraction, "Day as  %y%m%d.%f  >>  Date & Daytime", 1},
    {CnvDateYyyymmdd, "Day as  %y%m%d  >>  Date", 1},
    {CnvDayMdFraction, "Day as  %m%d.%f  >>  Date & Daytime", 1},
    {CnvDayMd, "Day as  %m%d  >>  Date", 1},
    {CnvDayFraction, "Day as  .%f  >>  Date & Daytime", 1},
    {CnvMonthYmFraction, "Month as  %y%m.%f  >>  Date", 1},
    {CnvMonthFraction, "Month as  %m.%f  >>  Date", 1},
    {CnvDecimalYear, "Year as  %y.%f  >>  Date", 1},
    {CnvYearOnly, "Year as  %y  >>  Date", 1},
    {CnvYearFraction, "Year as  .%f  >>  Date", 1},
    {CnvTimeColon, "Time as  hh:mm:ss.sss  >>  Daytime", 1},
    {CnvTimeHhmmss, "Time as  hhmmss  >>  Daytime", 1},
    {CnvTimeHhmm, "Time as  hhmm  >>  Daytime", 1},
    {CnvFractionalDay, "Fractional Day as  %d.%f  >>  Daytime", 1},
    {CnvDecimalHour, "Hour as  %h.%f  >>  Daytime", 1},
    {CnvDecimalMinute, "Minute as  %m.%f  >>  Daytime", 1},
    {CnvDecimalSecond, "Second as  %s.%f  >>  Daytime", 1},
    {CnvYearsSince, "Years since  yyyy-mm-ddThh:mm:ss.sss  >>  Date & Daytime", 1},
    {CnvDaysSince, "Days since  yyyy-mm-ddThh:mm:ss.sss  >>  Date & Daytime", 1},
    {CnvHoursSince, "Hours since  yyyy-mm-ddThh:mm:ss.sss  >>  Date & Daytime", 1},
    {CnvMinutesSince, "Minutes since  yyyy-mm-ddThh:mm:ss.sss  >>  Date & Daytime", 1},
    {CnvSecondsSince, "Seconds since yyyy-mm-ddThh:mm:ss.sss  >>  Date & Daytime", 1},
    {CnvMillisecondsSince, "Milliseconds since yyyy-mm-ddThh:mm:ss.sss  >>  Date & Daytime", 1},
    {CnvLatitudeDegMin, "Latitude [deg min] >> Latitude", 1},
    {CnvLongitudeDegMin, "Longitude [deg min] >> Longitude", 1},
};

const Entry dataVarEntries[] = {
    {CnvIdentity, "Identity Transformation", 1},
    {CnvPressureToDepth, "Pressure [dBar] >> Depth [m]", 1},
    {CnvDepthToPressure, "Depth [m] >> Pressure [dBar]", 1},
    {CnvPotentialToInSituTemperature, "Potential Temperature [degrees_C] >> in situ Temperature [degrees_C]", 1},
    {CnvOxygenMlPerLToUmolPerKg, "Oxygen [ml/l] >> Oxygen [umol/kg]", umolPerMl / SWStdDensity},
    {CnvOxygenMlPerLToUmolPerL, "Oxygen [ml/l] >> Oxygen [umol/l]", umolPerMl},
    {CnvOxygenUmolPerKgToMlPerL, "Oxygen [umol/kg] >> Oxygen [ml/l]", SWStdDensity / umolPerMl},
    {CnvOxygenUmolPerLToMlPerL, "Oxygen [umol/l] >> Oxygen [ml/l]", 1 / umolPerMl},
    {CnvPerKgToPerL, "Any [umol/kg] >> Any [umol/l]", SWStdDensity},
    {CnvPerLToPerKg, "Any [umol/l] >> Any [umol/kg]", 1 / SWStdDensity},
    {CnvChronologicalJulianDay, "Chronological Julian Day >> Decimal Year", 1},
    {CnvGeneralLinear, "General Linear Transformation", 1},
};

// The ISO code has a second name so that a column called time_ISO8601 is matched directly, at
// index 1. There is no identity row here: index 0 is already a real conversion.
const Entry timeVarEntries[] = {
    {CnvIsoDateTime, "date as yyyy-mm-ddThh:mm:ss  >>  Time [yr]", 1},
    {CnvIsoDateTime, "time_ISO8601                 >>  Time [yr]", 1},
    {CnvDateYyyymmdd, "date as            YYYYMMDD  >>  Time [yr]", 1},
    {CnvDateYmdSlash, "date as          YYYY/MM/DD  >>  Time [yr]", 1},
    {CnvDateMmddyyyy, "date as            MMDDYYYY  >>  Time [yr]", 1},
    {CnvDateMdySlash, "date as          MM/DD/YYYY  >>  Time [yr]", 1},
    {CnvDateDdmmyyyy, "date as            DDMMYYYY  >>  Time [yr]", 1},
    {CnvDateDmySlash, "date as          DD/MM/YYYY  >>  Time [yr]", 1},
    {CnvDayYmdFraction, "day as            %Y%M%D.%f  >>  Time [yr]", 1},
    {CnvDateYyyymmdd, "day as               %Y%M%D  >>  Time [yr]", 1},
    {CnvDayMdFraction, "day as              %M%D.%f  >>  Time [yr]", 1},
    {CnvDayMd, "day as                 %M%D  >>  Time [yr]", 1},
    {CnvDayFraction, "day as                  .%f  >>  Time [yr]", 1},
    {CnvMonthYmFraction, "month as            %Y%M.%f  >>  Time [yr]", 1},
    {CnvMonthFraction, "month as              %M.%f  >>  Time [yr]", 1},
    {CnvDecimalYear, "year as               %Y.%f  >>  Time [yr]", 1},
    {CnvYearOnly, "year as                  %Y  >>  Time [yr]", 1},
    {CnvYearFraction, "year as                 .%f  >>  Time [yr]", 1},
    {CnvDaysSince, "days since    yyyy-mm-ddThh:mm:ss  >>  Time [yr]", 1},
    {CnvHoursSince, "hours since   yyyy-mm-ddThh:mm:ss  >>  Time [yr]", 1},
    {CnvMinutesSince, "minutes since yyyy-mm-ddThh:mm:ss  >>  Time [yr]", 1},
    {CnvSecondsSince, "seconds since yyyy-mm-ddThh:mm:ss  >>  Time [yr]", 1},
    {CnvMillisecondsSince, "milliseconds since yyyy-mm-ddThh:mm:ss  >>  Time [yr]", 1},
    {CnvChronologicalJulianDay, "Chronological Julian Date [days]   >>  Time [yr]", 1},
};

// Targets such as "Day of Year [days]" contain two of the unit words, which is why
// identifyTimeConversion looks only at the text before the arrows.
const Entry metaTimeEntries[] = {
    {CnvIsoDateTime, "date as yyyy-mm-ddThh:mm:ss  >>  Day of Year [days]", 1},
    {CnvDateYyyymmdd, "date as            YYYYMMDD  >>  Day of Year [days]", 1},
    {CnvDateYmdSlash, "date as          YYYY/MM/DD  >>  Day of Year [days]", 1},
    {CnvDayYmdFraction, "day as            %Y%M%D.%f  >>  Day of Year [days]", 1},
    {CnvDateYyyymmdd, "day as               %Y%M%D  >>  Day of Year [days]", 1},
    {CnvDayMdFraction, "day as              %M%D.%f  >>  Day of Year [days]", 1},
    {CnvDayMd, "day as                 %M%D  >>  Day of Year [days]", 1},
    {CnvDayFraction, "day as                  .%f  >>  Day of Year [days]", 1},
    {CnvMonthYmFraction, "month as            %Y%M.%f  >>  Day of Year [days]", 1},
    {CnvMonthFraction, "month as              %M.%f  >>  Day of Year [days]", 1},
    {CnvDecimalYear, "year as               %Y.%f  >>  Day of Year [days]", 1},
    {CnvYearOnly, "year as                  %Y  >>  Day of Year [days]", 1},
    {CnvYearFraction, "year as                 .%f  >>  Day of Year [days]", 1},
    {CnvYearsSince, "years since yyyy-mm-ddThh:mm:ss    >>  Day of Year [days]", 1},
    {CnvDaysSince, "days since yyyy-mm-ddThh:mm:ss     >>  Day of Year [days]", 1},
    {CnvHoursSince, "hours since yyyy-mm-ddThh:mm:ss    >>  Day of Year [days]", 1},
    {CnvMinutesSince, "minutes since yyyy-mm-ddThh:mm:ss  >>  Day of Year [days]", 1},
    {CnvSecondsSince, "seconds since yyyy-mm-ddThh:mm:ss  >>  Day of Year [days]", 1},
    {CnvMillisecondsSince, "milliseconds since yyyy-mm-ddThh:mm:ss  >>  Day of Year [days]", 1},
    {CnvChronologicalJulianDay, "Chronological Julian Date [days]   >>  Time [yr]", 1},
};

// The rows shared with dataVarEntries agree in code and factor but not in position: pressure to
// depth is 2 here and 1 there. An index is meaningful only with the list it was found in.
const Entry aggregatedVarEntries[] = {
    {CnvIdentity, "Identity Transformation", 1},
    {CnvGeneralLinear, "General Linear Transformation", 1},
    {CnvPressureToDepth, "Pressure [dBar] >> Depth [m]", 1},
    {CnvDepthToPressure, "Depth [m] >> Pressure [dBar]", 1},
    {CnvOxygenMlPerLToUmolPerKg, "Oxygen [ml/l] >> Oxygen [umol/kg]", umolPerMl / SWStdDensity},
    {CnvOxygenMlPerLToUmolPerL, "Oxygen [ml/l] >> Oxygen [umol/l]", umolPerMl},
    {CnvOxygenUmolPerKgToMlPerL, "Oxygen [umol/kg] >> Oxygen [ml/l]", SWStdDensity / umolPerMl},
    {CnvOxygenUmolPerLToMlPerL, "Oxygen [umol/l] >> Oxygen [ml/l]", 1 / umolPerMl},
    {CnvPerKgToPerL, "Any [.../kg] >> Any [.../l]", SWStdDensity},
    {CnvPerLToPerKg, "Any [.../l] >> Any [.../kg]", 1 / SWStdDensity},
};

// N is deduced from the array, so a row added to a table is picked up without a count to maintain.
template<size_t N> QList<CNVINFO> buildList(const Entry (&entries)[N])
{
    QList<CNVINFO> list;
    list.reserve(static_cast<int>(N));
    for (const Entry& e : entries)
        list.append(CNVINFO {e.code, QString::fromLatin1(e.name), e.factor, 0.0});
    return list;
}

// Unit words of relative time labels; "millisecond" precedes "second", which it contains.
const char* const timeUnitWords[] = {"day", "hour", "minute", "millisecond", "second", "year"};

} // namespace

// Defined in one translation unit, in this order, so that they are built in the order of the lists.
const QList<CNVINFO> linearConversionInfos = buildList(linearEntries);
// Const objects at namespace scope are private to their translation unit by default; the extern
// declarations in the header are what make these lists visible elsewhere.
const QList<CNVINFO> metaVarConversionInfos = buildList(metaVarEntries);
const QList<CNVINFO> dataVarConversionInfos = buildList(dataVarEntries);
const QList<CNVINFO> timeVarConversionInfos = buildList(timeVarEntries);
const QList<CNVINFO> metaTimeConversionInfos = buildList(metaTimeEntries);
const QList<CNVINFO> aggregatedVarConversionInfos = buildList(aggregatedVarEntries);

// The test is whether the name contains the label, not the other way round, so a label longer than
// the entry's own wording finds nothing. An empty label is contained in every name and yields 0
// for a list that has entries.
int identifyConversion(const QString& label, const QList<CNVINFO>* list)
{
    const bool coordinate = label.contains(QLatin1String("latitude"), Qt::CaseInsensitive)
        || label.contains(QLatin1String("longitude"), Qt::CaseInsensitive);
    // A plain "Latitude" is also part of "Latitude [deg min] >> Latitude". Without this test, a
    // column in decimal degrees would be offered the degree-minute conversion.
    if (coordinate && !label.contains(QLatin1String("[deg min]"), Qt::CaseInsensitive))
        return -1;
    if (!list)
        return -1;
    for (int i = 0; i < list->size(); ++i) {
        // Case is ignored but blanks count, including the runs of blanks that align some names.
        if (list->at(i).name.contains(label, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// Works in two stages: the label as a literal part of a name, then its unit. The second is needed
// for "days since 1950-01-01", whose date appears in no entry name.
int identifyTimeConversion(const QString& label, const QList<CNVINFO>* list)
{
    // Short words are part of many names: "time" would match the first entry whose target is
    // "Daytime".
    if (label.length() < 5)
        return -1;
    const int direct = identifyConversion(label, list);
    if (direct >= 0)
        return direct;

    QLatin1String unit("");
    bool found = false;
    for (const char* word : timeUnitWords) {
        // Searching for the singular finds the plural too. The first word in the table's order
        // wins, whatever its place in the label.
        if (label.contains(QLatin1String(word), Qt::CaseInsensitive)) {
            unit = QLatin1String(word);
            found = true;
            break;
        }
    }
    // A unit alone is not enough: "day of cruise" has one but no reference date, and stays without
    // a proposal. The list is tested here because identifyConversion answers -1 for a null list as
    // well.
    if (!found || !label.contains(QLatin1String("since"), Qt::CaseInsensitive) || !list)
        return -1;

    for (int i = 0; i < list->size(); ++i) {
        const QString& name = list->at(i).name;
        // Only the source side may be compared. "Years since ... >> Date & Daytime" holds "day" in
        // its target and would otherwise be taken for "days since 1950-01-01", as it stands before
        // the days entry.
        const int arrows = name.indexOf(QLatin1String(">>"));
        const QString source = arrows < 0 ? name : name.left(arrows);
        // In metaVarConversionInfos "Seconds since 1970-01-01" gives 31. The milliseconds entry at
        // 32 would pass as well, but comes later.
        if (source.contains(unit, Qt::CaseInsensitive) && source.contains(QLatin1String("since"), Qt::CaseInsensitive))
            return i;
    }
    return -1;
}
