#include "derived/DerivedKinds.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/RDateTime.h"

#include <QMap>

namespace {

constexpr double miss = QEL::missDOUBLE;

// A date part of convertDate as a number, missing parts as the missing value.
double part(int value)
{
    return value == QEL::missINT32 ? miss : value;
}

// The conversions that count from the reference date-time of the time variable.
bool needsReference(int conversion)
{
    return conversion >= CnvYearsSince && conversion <= CnvMillisecondsSince;
}

} // namespace

int calcTimeVariableKind(DerivedFrame& f)
{
    if (!f.inputs.hasValues(1))
        return 0;
    const double* times = f.inputs.values.at(0);
    const int conversion = f.variable.iParam(0, QEL::missINT32);
    auto* reference = static_cast<RDateTime*>(f.variable.vPointer(0));
    // A copy may have come without a reference: relative times then say nothing.
    if (!reference && needsReference(conversion))
        return 0;
    const DRVDVART::VarType kind = f.variable.drvdType();
    const QVector<int>& iParams = f.variable.iParams();
    const int* dateParams = iParams.size() >= 5 ? iParams.constData() : nullptr;
    return computeSamples(f, [&](int i, double& v) {
        // Parts a conversion does not set stay missing.
        int year = QEL::missINT32, month = QEL::missINT32, day = QEL::missINT32, hour = 0, minute = 0;
        double seconds = 0.0;
        if (times[i] == miss
            || !convertDate(times[i], static_cast<ConversionType>(conversion), reference, year, month, day, hour,
                            minute, seconds))
            return false;
        v = RDrvdVariable::derivedDateValue(part(year), part(month), part(day), part(hour), part(minute), seconds, kind,
                                            dateParams);
        return v != miss;
    });
}

int calcQualityFlag(DerivedFrame& f)
{
    if (!f.inputs.hasValues(1))
        return 0;
    const double* values = f.inputs.values.at(0);
    const char* flags = f.inputs.flags.at(0);
    const char shown = f.variable.defaultQfVal();
    for (int i = 0; i < f.sampleCount; ++i) {
        // The character code of the flag, as stored views and users read it.
        f.values[i] = flags && values[i] != miss ? static_cast<signed char>(flags[i]) : miss;
        f.flags[i] = shown;
    }
    return f.sampleCount;
}

int calcDataError(DerivedFrame& f)
{
    if (!f.inputs.hasValues(1) || !f.inputs.errors.at(0))
        return 0;
    const double* values = f.inputs.values.at(0);
    const double* errors = f.inputs.errors.at(0);
    const char shown = f.variable.defaultQfVal();
    for (int i = 0; i < f.sampleCount; ++i) {
        f.values[i] = values[i] != miss && errors[i] != miss ? errors[i] : miss;
        f.flags[i] = shown;
    }
    return f.sampleCount;
}

int calcStringId(DerivedFrame& f)
{
    RDrvdVariable& var = f.variable;
    RCollection* coll = var.collection();
    const int source = var.iParam(0, QEL::missINT32);
    const bool meta = var.iParam(1, 1) == 0;
    const QELVariable* text = !coll ? nullptr : meta ? coll->metaVar(source) : coll->dataVar(source);
    // The texts of a numeric data variable would be read through value arrays, which may move this
    // variable's own: only text variables carry string ids.
    const bool readable
        = text && (meta || text->valueType() == QELVariable::TEXT || text->valueType() == QELVariable::INDEXED_TEXT);
    if (!readable)
        return 0;
    const auto* numbers = static_cast<const QMap<QString, int>*>(var.vPointer(0));
    const auto number = [numbers](const QString& key) {
        if (!numbers)
            return miss;
        const auto it = numbers->constFind(key);
        return it != numbers->constEnd() ? double(it.value()) : miss;
    };
    const char shown = var.defaultQfVal();
    const double stationNumber = meta ? number(f.station->metaStringValue(text, nullptr, -1)) : miss;
    for (int i = 0; i < f.sampleCount; ++i) {
        f.values[i] = meta ? stationNumber : number(f.station->stringValue(text, i, nullptr, -1, false));
        f.flags[i] = shown;
    }
    return f.sampleCount;
}
