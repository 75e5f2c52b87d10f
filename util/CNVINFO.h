#pragma once

#include <QList>
#include <QString>

// One value conversion offered to users: new value = factor * value + offset for the
// linear ones; code is a ConversionType.
struct CNVINFO
{
    int code;
    QString name; // source, ">>", target; inner blanks are part of the text
    double factor;
    double offset;
};

// The fixed lists of conversions, built before main() runs; callers address entries by index.
extern const QList<CNVINFO> linearConversionInfos; // longitude, latitude and other meta variables
extern const QList<CNVINFO> metaVarConversionInfos; // date and time meta variables
extern const QList<CNVINFO> dataVarConversionInfos; // data variables
extern const QList<CNVINFO> timeVarConversionInfos; // deriving a decimal-time variable
extern const QList<CNVINFO> metaTimeConversionInfos; // deriving day of year, month, year, ...
extern const QList<CNVINFO> aggregatedVarConversionInfos; // inputs of an aggregated variable

// Index of the entry proposed for a column label, or -1.
int identifyConversion(const QString& label, const QList<CNVINFO>* list);
// Index of the date or time entry proposed for a column label ("days since ..."), or -1.
int identifyTimeConversion(const QString& label, const QList<CNVINFO>* list);
