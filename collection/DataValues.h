#pragma once

#include "collection/QELVariable.h"

#include <QString>
#include <QStringList>

class QELQualityFlagSet;

// Per-value-type rules of packed value arrays: consecutive values of one type in
// host byte order, each of the type's byte size, with a missing marker per type.
// In doubles every type's missing value is -1e10. Counts are element counts; a
// text length is the byte size of one TEXT value and is ignored by other types.
class DataValues
{
public:
    DataValues() = delete;

    static int valueByteSize(QELVariable::ValueType type, int textLength);
    // The stored missing marker as a number; 0 for TEXT and INDEXED_TEXT, -1e10 for the rest.
    static double missValue(QELVariable::ValueType type);
    static int nativeDecimalCount(QELVariable::ValueType type);

    // True for a null pointer and for types without packed values.
    static bool isMissValue(const char* value, QELVariable::ValueType type);
    // Fills count values with the missing marker; false for types without packed values.
    static bool initRawData(char* values, QELVariable::ValueType type, int textLength, int count);

    // The numeric types, whose values are packed as numbers.
    static bool isNumber(QELVariable::ValueType type);
    // Whether count packed values come back bit for bit through their doubles (doubleDataFromRaw, then
    // rawDataFromDouble): values of every numeric type, but a FLOAT that is not a number may not (a signalling one
    // comes back quiet).
    static bool survivesDoubles(const char* values, QELVariable::ValueType type, int count);

    // Numeric types only; false, with nothing written, for any other type.
    static bool doubleDataFromRaw(double* doubles, const char* values, QELVariable::ValueType type, int count);
    // Integer types truncate toward zero; NaN, infinities and values outside the
    // type's range become the missing marker, as does -1e10.
    static bool rawDataFromDouble(char* values, const double* doubles, QELVariable::ValueType type, int count);
    // The same, in the same pass giving in present what nonMissCount(doubles, count) gives.
    static bool rawDataFromDouble(char* values, const double* doubles, QELVariable::ValueType type, int count,
                                  int& present);
    // The same, giving also in stored what nonMissCount of the packed values gives.
    static bool rawDataFromDouble(char* values, const double* doubles, QELVariable::ValueType type, int count,
                                  int& present, int& stored);

    // One packed value as a double, -1e10 when missing. A TEXT value is read as the
    // number at its start; textLength bounds the scan, so unterminated fields are safe.
    static double toDoubleValue(const char* value, QELVariable::ValueType type, int textLength);
    // The same for one type, chosen once for scans over many records; never null.
    using ToDouble = double (*)(const char* value, int textLength);
    static ToDouble toDoubleFunction(QELVariable::ValueType type);
    // The value of one field in each of count records stride bytes apart, as toDoubleValue reads it; every value
    // is missing when first is null or the type has no number.
    static void doublesFromRecords(double* doubles, const char* first, size_t stride, QELVariable::ValueType type,
                                   int textLength, int count);
    // Text form of a double of a type; empty for -1e10. Negative decimals give six.
    static QString stringValue(double value, QELVariable::ValueType type, int decimals);
    // Enumerator name, "TEXT:<length>" for TEXT.
    static QString toValueTypeString(QELVariable::ValueType type, int textLength);

    static int nonMissCount(const double* doubles, int count);
    static int nonMissCount(const QStringList& texts, const QString& missText);
    static int nonMissCount(const char* values, QELVariable::ValueType type, int textLength, int count);

    // Address of value index; null outside 0 .. count - 1 or for types without packed values.
    static char* rawDataPtrToSample(char* values, QELVariable::ValueType type, int textLength, int count, int index);
    static const char* rawDataPtrToSample(const char* values, QELVariable::ValueType type, int textLength, int count,
                                          int index);

    // Reorders flags (when given) and values in place: new position i takes old
    // position order[i]. False, values untouched, for types without packed values
    // and for an order that is no permutation of 0 .. count - 1.
    static bool sortRawData(char* values, QELVariable::ValueType type, char* flags, int count, int byteSize,
                            const int* order);

    // Merges a duplicate sample value into an existing one: the mean, the worse
    // flag and the combined error. newError is null without error values.
    // True when the existing value was missing and simply replaced.
    static bool mergeDataValues(double newValue, double& value, const double* newError, double& error, char newFlag,
                                char& flag, const QELQualityFlagSet& scheme);

    // Brings flags into agreement with the scheme: a flag of the scheme stays as it
    // is, for present and missing values alike (it is the data centre's statement);
    // another character becomes the scheme's default flag for a present value and
    // the missing-value flag for a missing one. Gives the number of present values
    // (nonMissCount), 0 without flags.
    static int validateQfValues(char* flags, const QELQualityFlagSet& scheme, const char* values,
                                 QELVariable::ValueType type, int textLength, int count);
};
