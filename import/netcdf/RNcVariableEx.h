#pragma once

#include "collection/QELVariable.h"
#include "import/netcdf/RNcVariable.h"

#include <QList>
#include <QString>
#include <QVector>

#include <cstddef>
#include <vector>

class QELStation;

// A variable of the netCDF export: the values, flags, errors or info strings of one collection
// variable. Texts are written as UTF-8 bytes, and a string dimension counts bytes.
class RNcVariableEx : public RNcVariable
{
public:
    enum Kind { Values = 0, Flags = 1, Errors = 2, InfoStrings = 3 };

    RNcVariableEx(const QString& name, const QVector<int>& dimIds, const QELVariable* qelVar, int kind);

    // Writes one station's part (data mode); gives the samples written, 1 for a meta variable.
    // failedWrites (may be null) is raised by each refused write, a text longer than its string
    // dimension included. sampleSlots is the length of the sample dimension.
    int writeData(int ncid, int stationIndex, QELStation* station, bool applySampleFilter, int sampleSlots,
                  int* failedWrites = nullptr) const;

    // Bytes of one station's part as the file's type holds it: one value, or one per sample slot,
    // texts padded with zero bytes to their string dimension.
    size_t rowBytes(int sampleSlots) const;
    // The station's part into row (rowBytes long); failedValues is raised by each value that the
    // file cannot hold (a text longer than its string dimension, more samples than slots).
    // scratch is the caller's, kept between calls so that no station allocates.
    void fillRow(QELStation* station, bool applySampleFilter, int sampleSlots, char* row,
                 std::vector<double>& scratch, int& failedValues) const;
    // Writes rows parts of consecutive stations from the station index first at once; the
    // library's status.
    int putRows(int ncid, int first, int rows, int sampleSlots, const char* bytes) const;

    // A meta variable, or a data variable written without the sample dimension.
    bool holdsOneValuePerStation() const;

    // Not owned.
    const QELVariable* qelVar;
    int kind;
    // False: the variable gets no "units" attribute.
    bool hasUnits = true;
};

int ncTypeFromValueType(int valueType);
// "date_time", "latitude", "longitude", else "metavar%1" or "var%1" with counter raised first.
QString ncVarNameForQelVar(const QELVariable* variable, int& counter);
// The "units" text of a unit label: plain text without markup (plainUnitsText), and "1" for the
// practical salinity scale's names ("psu", "PSS-78") and "dimensionless", which UDUNITS does not
// know. A label that names no units ("?", "-", "unknown") gives an empty text and named false:
// such a variable gets no "units" attribute. Field conventions ("ntu") stay as they are.
QString ncUnitsText(const QString& unitLabel, bool* named = nullptr);
// A label or comment as attribute text: the label markup turned into the characters it draws
// (Greek letters, raised and lowered characters as plain ones, the per-mille sign).
QString ncAttributeText(const QString& label);
// The value record and, when asked, its "_qc", "_err" and "_info" companions; the caller owns them.
QList<RNcVariableEx*> ncVarsFromQelVar(const QString& name, const QELVariable* variable, int stringLength,
                                       const QVector<int>& dimIds, int stationDimId, int sampleDimId, bool withQc,
                                       bool withErr, bool withInfo, int infoStringLength, int infoStringDimId);
// Define mode; gives the number of attribute writes that failed.
int ncSetStandardAttributes(int ncid, const RNcVariableEx& ncVar, const QELVariable* variable);
// varId -1 writes a global attribute; give the netCDF status.
int ncSetAttributeValue(int ncid, int varId, int ncType, const QString& name, double value);
int ncSetAttributeValue(int ncid, int varId, const QString& name, const QString& text);
// Position of the dimension named "STRING<length>"; -1 when none.
int ncDimIndexOfStringDim(int length, const QVector<RNcDimension>& dimensions);
