/*
 * Turns one source text or number into the number stored for a target variable. For meta
 * variables, positions go to the latitude/longitude parser, while date and time parts go through
 * convertedFor, which fills a DateParts, and component, which picks the part asked for. Data
 * variables with a date code fill a DateParts too, but decimalYearOf folds it into one decimal
 * year. The other values of extractMetaValue and extractDataValue end in linear. The conversions
 * mark missing with the QEL constants, which component and finiteOr exchange for the caller's
 * missValue.
 */
#include "import/ValueExtraction.h"

#include "util/QEL.h"
#include "import/RVarConnector.h"
#include "util/GeoHelpers.h"
#include "util/Calendar.h"
#include "util/Formatting.h"

#include <cmath>

namespace {

using V = QELVariable;

// Codes whose data values are stored as decimal years.
bool isDataDateConversion(int code)
{
    // The ranges rest on the numeric order of the ConversionType codes: a code inserted within one
    // of them counts as a date here at once.
    return code == CnvDateMdySlash || (code >= CnvDateYyyymmdd && code <= CnvYearFraction)
        || (code >= CnvYearsSince && code <= CnvMillisecondsSince)
        || (code >= CnvDateMmddyyyy && code <= CnvChronologicalJulianDay);
}

bool isConvertedMetaType(V::VarType type)
{
    switch (type) {
    case V::METALONGITUDE:
    case V::METALATITUDE:
    case V::METADAY:
    case V::METAMINUTE:
    case V::METAMONTH:
    case V::METAHOUR:
    case V::METAYEAR:
    case V::METASECOND:
        return true;
    default:
        return false;
    }
}

double finiteOr(double value, double missValue)
{
    // Compares with QEL::missDOUBLE, the mark used inside the conversions, since the caller's
    // missValue may be another number.
    return std::isfinite(value) && value != QEL::missDOUBLE ? value : missValue;
}

// factor * value + offset; an overflowing product is no value either.
double linear(double value, const RVarConnector* connector, double missValue)
{
    // A missing value has to skip the arithmetic: with factor 2 and offset 1, -1e10 would become
    // -19999999999 and pass for a measurement.
    if (value == missValue || !connector)
        return value;
    return finiteOr(connector->factor() * value + connector->offset(), missValue);
}

// Parts a conversion leaves unset stay missing.
struct DateParts
{
    int year = QEL::missINT32;
    int month = QEL::missINT32;
    int day = QEL::missINT32;
    int hour = QEL::missINT32;
    int minute = QEL::missINT32;
    double seconds = QEL::missDOUBLE;
};

// source is a text (const char*) or a number; the date form also delivers times where the code has them.
template<typename Source> DateParts converted(Source source, ConversionType code, RDateTime reference, bool asDate)
{
    // reference is a copy because the converters take a non-const pointer; the connector's own
    // date-time stays out of their reach.
    DateParts p;
    if (asDate)
        convertDate(source, code, &reference, p.year, p.month, p.day, p.hour, p.minute, p.seconds);
    else
        convertTime(source, code, &reference, p.hour, p.minute, p.seconds);
    return p;
}

bool isDateType(V::VarType type)
{
    return type == V::METADAY || type == V::METAMONTH || type == V::METAYEAR;
}

// Date forms with a time of day; read as times they would give no time or midnight.
bool carriesDaytime(int code)
{
    return code == CnvIsoDateTime || code == CnvDayYmdFraction || code == CnvDayMdFraction || code == CnvDayFraction
        || code == CnvDecimalYear || code == CnvChronologicalJulianDay;
}

// Dates read the date forms; hours, minutes and seconds the time forms unless the date form has them.
template<typename Source>
DateParts convertedFor(V::VarType type, Source source, ConversionType code, const RDateTime& reference)
{
    // For METAHOUR, CnvDecimalYear takes the date form and CnvDateMdySlash the time form; METAYEAR
    // takes the date form with either code.
    return converted(source, code, reference, isDateType(type) || carriesDaytime(code));
}

double component(const DateParts& p, V::VarType type, double missValue)
{
    int part = QEL::missINT32;
    switch (type) {
    case V::METAYEAR:
        part = p.year;
        break;
    case V::METAMONTH:
        part = p.month;
        break;
    case V::METADAY:
        part = p.day;
        break;
    case V::METAHOUR:
        part = p.hour;
        break;
    case V::METAMINUTE:
        part = p.minute;
        break;
    case V::METASECOND:
        // Seconds are the one part held as a double, so a fraction such as 30.5 survives, and they
        // need the floating-point test instead of the integer one below.
        return finiteOr(p.seconds, missValue);
    default:
        break;
    }
    // Also catches the types that select no part above, as part then still holds its initial
    // missINT32.
    return part <= QEL::missINT32 ? missValue : part;
}

double decimalYearOf(const DateParts& p, double missValue)
{
    return finiteOr(decimalYear(p.year, p.month, p.day, p.hour, p.minute, p.seconds), missValue);
}

ConversionType conversionOf(const RVarConnector* connector)
{
    // Reading a null connector as identity lets the callers dereference the connector without a
    // check once the code is known to be something else.
    return connector ? connector->conversionType() : CnvIdentity;
}

} // namespace

double extractMetaValue(const QString& text, V::VarType varType, const RVarConnector* connector, bool isMissing,
                        double missValue)
{
    const ConversionType code = conversionOf(connector);
    if (code == CnvIdentity || code == CnvGeneralLinear || !isConvertedMetaType(varType)) {
        if (isMissing)
            return missValue;
        // Works on a copy: "12,5" is read as 12.5, whereas "1,234.5" turns into "1.234.5", which
        // is no number.
        QString number = text;
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        return linear(toDouble(number, missValue), connector, missValue);
    }
    if (varType == V::METALONGITUDE || varType == V::METALATITUDE)
        return finiteOr(extractedLatLon(text), missValue);
    // local owns the characters that constData() points to, so it must live until the conversion
    // has returned.
    const QByteArray local = text.toLocal8Bit();
    return component(convertedFor(varType, local.constData(), code, connector->referenceDateTime()), varType,
                     missValue);
}

double extractDataValue(const QString& text, const RVarConnector* connector, bool isMissing, double missValue)
{
    if (isMissing)
        return missValue;
    const ConversionType code = conversionOf(connector);
    // A date code returns from this branch, so the connector's factor and offset have no effect on
    // decimal years.
    if (isDataDateConversion(code)) {
        const QByteArray local = text.toLocal8Bit();
        return decimalYearOf(converted(local.constData(), code, connector->referenceDateTime(), true), missValue);
    }
    return linear(toDouble(text, missValue), connector, missValue);
}

double extractDataValue(double value, const RVarConnector* connector, bool isMissing, double missValue)
{
    // The missing value itself is no date either.
    if (isMissing || value == missValue || !std::isfinite(value))
        return missValue;
    const ConversionType code = conversionOf(connector);
    if (isDataDateConversion(code))
        return decimalYearOf(converted(value, code, connector->referenceDateTime(), true), missValue);
    return linear(value, connector, missValue);
}

double extractValue(double value, V::VarType varType, ConversionType conversionType, const RDateTime& reference,
                    double missValue)
{
    // Tested before the identity shortcut, so NaN and infinity are turned away even when nothing
    // is converted.
    if (!std::isfinite(value))
        return missValue;
    if (conversionType == CnvIdentity)
        return value;
    switch (varType) {
    case V::METADAY:
    case V::METAMONTH:
    case V::METAYEAR:
    case V::METAHOUR:
    case V::METAMINUTE:
    case V::METASECOND:
        // Only this branch needs the test: the other returns hand a missing value back unchanged,
        // but here it would enter a conversion as if it were a date or time.
        if (value == missValue)
            return missValue;
        return component(convertedFor(varType, value, conversionType, reference), varType, missValue);
    default:
        return value;
    }
}
