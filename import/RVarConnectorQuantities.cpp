#include "import/RVarConnectorQuantities.h"

#include "collection/QELVariable.h"
#include "util/CNVINFO.h"
#include "util/Formatting.h"
#include "util/RDateTime.h"

#include <QString>

namespace {

enum Unit {
    NoUnit = -1,
    Decibar,
    Metre,
    Its90Celsius,
    Its68Celsius,
    Celsius,
    PracticalSalinityScale,
    MicromolePerKg,
    MicromolePerLitre,
    MillilitrePerLitre
};

enum Quantity {
    AnyQuantity = -2,
    NoQuantity = -1,
    Pressure,
    Depth,
    Temperature,
    PotentialTemperature,
    Salinity,
    Oxygen
};

// Units as written, after unitText(): lower case, markup and punctuation gone, the micro sign as "u".
const struct
{
    const char* text;
    Unit unit;
} unitSpellings[] = {
    {"dbar", Decibar},
    {"db", Decibar},
    {"decibar", Decibar},
    {"decibars", Decibar},
    {"dbars", Decibar},
    {"m", Metre},
    {"meter", Metre},
    {"meters", Metre},
    {"metre", Metre},
    {"metres", Metre},
    {"salt water m", Metre},
    {"fresh water m", Metre},
    {"its-90", Its90Celsius},
    {"its90", Its90Celsius},
    {"its-90 deg c", Its90Celsius},
    {"its-90 degc", Its90Celsius},
    {"its-90 degrees c", Its90Celsius},
    {"its-90 degrees_c", Its90Celsius},
    {"deg c its-90", Its90Celsius},
    {"degc its-90", Its90Celsius},
    {"degrees_c its-90", Its90Celsius},
    {"its-68", Its68Celsius},
    {"its68", Its68Celsius},
    {"ipts-68", Its68Celsius},
    {"ipts68", Its68Celsius},
    {"its-68 deg c", Its68Celsius},
    {"ipts-68 deg c", Its68Celsius},
    {"its-68 degc", Its68Celsius},
    {"ipts-68 degc", Its68Celsius},
    {"deg c its-68", Its68Celsius},
    {"deg c ipts-68", Its68Celsius},
    {"deg c", Celsius},
    {"degc", Celsius},
    {"deg_c", Celsius},
    {"degree_c", Celsius},
    {"degrees_c", Celsius},
    {"degrees c", Celsius},
    {"degrees_celsius", Celsius},
    {"celsius", Celsius},
    {"psu", PracticalSalinityScale},
    {"pss-78", PracticalSalinityScale},
    {"pss78", PracticalSalinityScale},
    {"umol/kg", MicromolePerKg},
    {"umol kg-1", MicromolePerKg},
    {"umol kg^-1", MicromolePerKg},
    {"micromol/kg", MicromolePerKg},
    {"micromole/kg", MicromolePerKg},
    {"umol/l", MicromolePerLitre},
    {"umol l-1", MicromolePerLitre},
    {"umol l^-1", MicromolePerLitre},
    {"micromol/l", MicromolePerLitre},
    {"mmol/m^3", MicromolePerLitre},
    {"mmol/m3", MicromolePerLitre},
    {"mmol m-3", MicromolePerLitre},
    {"ml/l", MillilitrePerLitre},
    {"ml l-1", MillilitrePerLitre},
};

// A unit that tells more than another is still that one: ITS-90 degrees are degrees Celsius. The
// other way round the scale would be a guess.
const struct
{
    Unit narrow;
    Unit broad;
} broaderUnits[] = {{Its90Celsius, Celsius}, {Its68Celsius, Celsius}};

// Names as written, lower case; per quantity the best first. A name matches whole or by its part
// before the first comma, where Sea-Bird puts the sensor ("Pressure, Digiquartz", "Oxygen, SBE 43").
// Bottle values (SALNTY, OXYGEN of WHP files) and raw or potential values are other quantities.
const struct
{
    const char* text;
    Quantity quantity;
} quantityNames[] = {
    {"ctdprs", Pressure},
    {"pressure", Pressure},
    {"pres", Pressure},
    {"sea water pressure", Pressure},
    {"sea_water_pressure", Pressure},
    {"pressure in water column", Pressure},
    {"ctddepth", Depth},
    {"depth", Depth},
    {"depth in water column", Depth},
    {"ctdtmp", Temperature},
    {"temperature", Temperature},
    {"temp", Temperature},
    {"in situ temperature", Temperature},
    {"in-situ temperature", Temperature},
    {"sea water temperature", Temperature},
    {"sea_water_temperature", Temperature},
    {"potential temperature", PotentialTemperature},
    {"pot. temperature", PotentialTemperature},
    {"ctdsal", Salinity},
    {"salinity", Salinity},
    {"psal", Salinity},
    {"practical salinity", Salinity},
    {"sea water salinity", Salinity},
    {"sea_water_salinity", Salinity},
    {"sea water practical salinity", Salinity},
    {"sea_water_practical_salinity", Salinity},
    {"ctdoxy", Oxygen},
    {"oxygen", Oxygen},
    {"doxy", Oxygen},
    {"dissolved oxygen", Oxygen},
};

// The units each quantity is found in.
const struct
{
    Quantity quantity;
    Unit unit;
} quantityUnits[] = {
    {Pressure, Decibar},
    {Depth, Metre},
    {Temperature, Its90Celsius},
    {Temperature, Its68Celsius},
    {Temperature, Celsius},
    {PotentialTemperature, Its90Celsius},
    {PotentialTemperature, Its68Celsius},
    {PotentialTemperature, Celsius},
    {Salinity, PracticalSalinityScale},
    {Oxygen, MicromolePerKg},
    {Oxygen, MicromolePerLitre},
    {Oxygen, MillilitrePerLitre},
};

// The conversions of the catalogue by what they take and give; NoUnit takes any Celsius unit.
const struct
{
    int code;
    Quantity from;
    Unit fromUnit;
    Quantity to;
    Unit toUnit;
} conversions[] = {
    {CnvPressureToDepth, Pressure, Decibar, Depth, Metre},
    {CnvDepthToPressure, Depth, Metre, Pressure, Decibar},
    {CnvPotentialToInSituTemperature, PotentialTemperature, NoUnit, Temperature, NoUnit},
    {CnvOxygenMlPerLToUmolPerKg, Oxygen, MillilitrePerLitre, Oxygen, MicromolePerKg},
    {CnvOxygenMlPerLToUmolPerL, Oxygen, MillilitrePerLitre, Oxygen, MicromolePerLitre},
    {CnvOxygenUmolPerKgToMlPerL, Oxygen, MicromolePerKg, Oxygen, MillilitrePerLitre},
    {CnvOxygenUmolPerLToMlPerL, Oxygen, MicromolePerLitre, Oxygen, MillilitrePerLitre},
    {CnvPerKgToPerL, AnyQuantity, MicromolePerKg, AnyQuantity, MicromolePerLitre},
    {CnvPerLToPerKg, AnyQuantity, MicromolePerLitre, AnyQuantity, MicromolePerKg},
};

QString unitText(const QELVariable& v)
{
    QString text = toQString(v.unitLabel()).toLower();
    text.replace(QChar(0x00B5), QLatin1Char('u')).replace(QChar(0x03BC), QLatin1Char('u'));
    text.replace(QChar(0x00B0), QLatin1String("deg "));
    for (const char c : {',', '(', ')', '[', ']'})
        text.replace(QLatin1Char(c), QLatin1Char(' '));
    return text.simplified();
}

Unit unitOf(const QELVariable& v)
{
    const QString text = unitText(v);
    for (const auto& s : unitSpellings)
        if (text == QLatin1String(s.text))
            return s.unit;
    return NoUnit;
}

bool isCelsius(Unit unit)
{
    return unit == Celsius || unit == Its90Celsius || unit == Its68Celsius;
}

// The source's unit is the target's, or says more than it.
bool unitFits(Unit source, Unit target)
{
    if (source == NoUnit || target == NoUnit)
        return false;
    if (source == target)
        return true;
    for (const auto& b : broaderUnits)
        if (b.narrow == source && b.broad == target)
            return true;
    return false;
}

bool quantityTakes(Quantity quantity, Unit unit)
{
    for (const auto& q : quantityUnits)
        if (q.quantity == quantity && q.unit == unit)
            return true;
    return false;
}

// The quantity the name stands for and the name's place among that quantity's names.
Quantity quantityOf(const QELVariable& v, int* place = nullptr)
{
    const QString whole = toQString(v.nameLabel()).toLower().simplified();
    const QString first = whole.section(QLatin1Char(','), 0, 0).trimmed();
    for (const QString& name : {whole, first}) {
        for (int i = 0; i < int(sizeof quantityNames / sizeof quantityNames[0]); ++i) {
            if (name != QLatin1String(quantityNames[i].text))
                continue;
            if (place)
                *place = i;
            return quantityNames[i].quantity;
        }
    }
    return NoQuantity;
}

} // namespace

namespace VarQuantities {

Kind kindOf(const QELVariable& v)
{
    Kind kind;
    kind.quantity = quantityOf(v, &kind.place);
    kind.unit = unitOf(v);
    return kind;
}

int matchRank(const Kind& source, const Kind& target)
{
    const auto quantity = Quantity(source.quantity);
    const auto from = Unit(source.unit);
    const auto to = Unit(target.unit);
    if (quantity == NoQuantity || target.quantity != quantity || !quantityTakes(quantity, from)
        || !quantityTakes(quantity, to) || !unitFits(from, to))
        return 0;
    return int(sizeof quantityNames / sizeof quantityNames[0]) - target.place;
}

int conversionIndex(const QELVariable& source, const QELVariable& target, const QList<CNVINFO>& list)
{
    const Unit from = unitOf(source);
    const Unit to = unitOf(target);
    const Quantity fromQuantity = quantityOf(source);
    const Quantity toQuantity = quantityOf(target);
    // A quantity that the names do not tell may be any; one they tell must be the conversion's.
    const auto agrees = [](Quantity named, Quantity wanted) {
        return wanted == AnyQuantity || named == NoQuantity || named == wanted;
    };
    for (const auto& c : conversions) {
        const bool units
            = c.fromUnit == NoUnit ? isCelsius(from) && isCelsius(to) : from == c.fromUnit && to == c.toUnit;
        if (!units || !agrees(fromQuantity, c.from) || !agrees(toQuantity, c.to))
            continue;
        // Potential into in-situ temperature is told by the names alone.
        if (c.fromUnit == NoUnit && (fromQuantity != c.from || toQuantity != c.to))
            continue;
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i).code == c.code)
                return i;
    }
    return -1;
}

} // namespace VarQuantities
