/*
 * Ties a target to its source, an import variable or a fixed default, and settles which conversion
 * its values take. Both constructors store the default through setDefault; the one given a
 * variable then asks imposedConversion and passes either its answer or the caller's arguments to
 * setConversion. createClone goes back through these constructors instead of copying members, so
 * whatever they derive is derived anew.
 */
#include "import/RVarConnector.h"

#include "util/QEL.h"
#include "import/RImportVariable.h"
#include "util/Formatting.h"

namespace {

// The conversion that the variable's name and units impose, or CnvIdentity when they leave
// the choice to the caller.
ConversionType imposedConversion(const RImportVariable* variable)
{
    if (!variable)
        return CnvIdentity;
    const QString name = variable->nameLabel();
    if (name.startsWith(QLatin1String("time_ISO8601"), Qt::CaseInsensitive))
        return CnvIsoDateTime;
    // Units decide before the name: "Latitude" in plain "degrees" leaves here with CnvIdentity and
    // keeps the caller's conversion, while "deg min" units let the name choose between latitude
    // and longitude.
    if (!variable->unitLabel().contains(QLatin1String("deg min"), Qt::CaseInsensitive))
        return CnvIdentity;
    if (name.startsWith(QLatin1String("lat"), Qt::CaseInsensitive))
        return CnvLatitudeDegMin;
    if (name.startsWith(QLatin1String("lon"), Qt::CaseInsensitive))
        return CnvLongitudeDegMin;
    return CnvIdentity;
}

} // namespace

RVarConnector::RVarConnector(RImportVariable* variable, ConversionType conversion, double factor, double offset,
                             const RDateTime& reference, const QString& defaultText)
    : variable(variable)
{
    setDefault(defaultText);
    const ConversionType imposed = imposedConversion(variable);
    if (imposed != CnvIdentity)
        setConversion(imposed, 1.0, 0.0, RDateTime());
    else
        setConversion(conversion, factor, offset, reference);
}

RVarConnector::RVarConnector(const QString& defaultText)
{
    setDefault(defaultText);
}

// Names and units are not consulted here, so a call after construction replaces an imposed
// conversion as well.
void RVarConnector::setConversion(ConversionType type, double factor, double offset, const RDateTime& ref)
{
    conversion = type;
    cnvFactor = factor;
    cnvOffset = offset;
    reference = ref;
}

void RVarConnector::setDefault(const QString& text)
{
    dfltText = text;
    // QString reads numbers in "C" conventions and ignores blanks around them.
    dfltValue = toDouble(text, QEL::missDOUBLE);
}

RVarConnector* RVarConnector::createClone() const
{
    if (variable)
        return new RVarConnector(variable, conversion, cnvFactor, cnvOffset, reference, QString());
    return new RVarConnector(dfltText);
}

int RVarConnector::infileID() const
{
    return variable ? variable->infileID() : -1;
}
