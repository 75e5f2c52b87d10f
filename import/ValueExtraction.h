#pragma once

#include "collection/QELVariable.h"
#include "util/RDateTime.h"

#include <QString>

class RVarConnector;

// One source value, as text or number, turned into the value its target variable stores,
// through the connector's conversion type, factor, offset and reference date-time. isMissing is
// the caller's verdict that the source is a missing-value indicator; missValue is returned for
// missing and for anything that is no finite number. A null connector converts nothing.

// Numbers read with "," or "." as decimal separator; longitudes, latitudes, dates and times of
// a connector with a conversion other than identity or linear go through that conversion. Hours,
// minutes and seconds come from the date forms that carry a time of day, else from the time forms.
double extractMetaValue(const QString& text, QELVariable::VarType varType, const RVarConnector* connector,
                        bool isMissing, double missValue);
// Date conversions give decimal years; any other value becomes factor * value + offset.
double extractDataValue(const QString& text, const RVarConnector* connector, bool isMissing, double missValue);
double extractDataValue(double value, const RVarConnector* connector, bool isMissing, double missValue);
// One component of a date or time meta variable from a numeric date or time source; other
// var types and the identity conversion keep the value.
double extractValue(double value, QELVariable::VarType varType, ConversionType conversionType,
                    const RDateTime& reference, double missValue);
