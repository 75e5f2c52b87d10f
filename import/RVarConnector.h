#pragma once

#include "util/QEL.h"
#include "util/RDateTime.h"

#include <QString>

class RImportVariable;

// Feeds one target collection variable: either from an import variable, with the value
// conversion to apply on the way, or with a fixed default value. The target is the key under
// which a reader's connection map holds the connector.
class RVarConnector
{
public:
    // variable (not owned, may be null) decides over the given conversion: a name starting with
    // "time_ISO8601" takes the ISO 8601 conversion, "deg min" units of a name starting with "lat"
    // or "lon" the degree-minute conversion, each with factor 1, offset 0 and no reference.
    RVarConnector(RImportVariable* variable, ConversionType conversion, double factor, double offset,
                  const RDateTime& reference, const QString& defaultText);
    // A fixed default value, without conversion.
    explicit RVarConnector(const QString& defaultText);

    void setConversion(ConversionType conversion, double factor, double offset, const RDateTime& reference);
    // The number is -1e10 unless the text is a number in "C" conventions.
    void setDefault(const QString& text);
    // The caller owns the clone. A variable's clone has no default text and goes through the
    // name rules again; a default value's clone has no conversion. The last value is not copied.
    RVarConnector* createClone() const;

    RImportVariable* importVariable() const { return variable; }
    // The variable's in-file id, -1 without a variable.
    int infileID() const;
    const QString& defaultText() const { return dfltText; }
    double defaultValue() const { return dfltValue; }
    ConversionType conversionType() const { return conversion; }
    double factor() const { return cnvFactor; }
    double offset() const { return cnvOffset; }
    const RDateTime& referenceDateTime() const { return reference; }
    // The last non-empty text read for a meta variable, reused by rows that leave it empty.
    const QString& lastValue() const { return last; }
    void setLastValue(const QString& text) { last = text; }

private:
    RImportVariable* variable = nullptr;
    QString dfltText;
    double dfltValue = QEL::missDOUBLE; // missing
    ConversionType conversion = CnvIdentity;
    double cnvFactor = 1.0;
    double cnvOffset = 0.0;
    RDateTime reference;
    QString last;
};
