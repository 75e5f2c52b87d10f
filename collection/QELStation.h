#pragma once

#include "util/QEL.h"
#include "collection/QELSampleFilter.h"
#include "collection/QELVariable.h"
#include "util/Calendar.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class PCollection;
class PStation;
class QELCollection;

// Public handle of one station of an open collection. Loads stations by id into
// its one PStation and forwards to it; adds flag access by variable kind,
// values and texts by sample, date quantities, labels and edits with change
// records. Reads never fail loudly: -1e10, empty texts and null arrays.
class QELStation
{
public:
    // capacity: the number of samples the arrays are first sized for.
    QELStation(QELCollection* collection, int capacity);
    QELStation(const QELStation&) = delete;
    QELStation& operator=(const QELStation&) = delete;
    virtual ~QELStation();

    // n doubles, -1e10 missing; null for meta variables and absent values. The
    // application station computes derived variables here.
    virtual double* data(const QELVariable* v, bool filtered);

    PStation* implementation() const { return d; }
    // The collection handle the station was made for; its dataVar also knows derived variables.
    QELCollection* collectionHandle() const { return handle; }

    uint32_t accessionNumber() const;
    void applySampleFilter(const QELVariable* v, double* values);
    void clear();
    bool containsDataErrors(const QELVariable* v) const;
    bool containsDataInfos(const QELVariable* v) const;
    int dataCount(const QELVariable* v) const;
    uint32_t dataTotalByteSize() const;
    double* errorData(const QELVariable* v);
    QStringList historyStrings() const;
    QString infoStringValue(const QELVariable* v, int sample) const;
    uint32_t metaStringIndex(int metaIndex) const;
    // By mandatory position (QELVariable::MetaVarID); longitudes come in 0 .. 360.
    double metaValue(int metaVarID, char* flagOut = nullptr) const;
    double metaValue(const QELVariable* v, char* flagOut = nullptr) const;
    // METATIME and METADAYOFYEAR are computed from the date; no longitude folding.
    double metaValue(QELVariable::VarType varType, char* flagOut = nullptr) const;
    QString metaStringValue(int metaVarID, char* flagOut = nullptr, int decimals = -1) const;
    QString metaStringValue(const QELVariable* v, char* flagOut = nullptr, int decimals = -1);
    QString metaStringValue(QELVariable::VarType varType, char* flagOut = nullptr, int decimals = -1);
    double metaLongitude(char* flagOut = nullptr) const;
    double metaLatitude(char* flagOut = nullptr) const;
    QEL::Status readData(int id);
    QEL::Status readMetaData(int id);
    int sampleCount() const;
    const QELSampleFilter& sampleFilter() const;
    // False when the filter equals the current one; a new filter drops the cached arrays.
    bool setSampleFilter(const QELSampleFilter& filter);
    int state() const;
    int stationID() const;
    char* textData(const QELVariable* v);
    QEL::Status writeMetaData(int id);
    // CollWriteErr unless the collection is writable; InvalidStationData without stored values.
    QEL::Status writeData(int id, bool sortFirst, bool checkMeta);

    QEL::Status setRawValue(const QELVariable* v, int sample, double value, char flag);
    QEL::Status setStringValue(const QELVariable* v, int sample, const QString& text, char flag, bool update);
    QEL::Status setRawErrorValue(const QELVariable* v, int sample, double error);
    QEL::Status setInfoStringValue(const QELVariable* v, int sample, const QString& text, bool update);
    QEL::Status setRawValues(const QELVariable* v, int count, const double* values, const char* flags);
    QEL::Status setStringValues(const QELVariable* v, int count, const QStringList& texts, const char* flags);
    QEL::Status setRawErrorValues(const QELVariable* v, int count, const double* errors);
    QEL::Status setInfoStringValues(const QELVariable* v, int count, const QStringList& texts);

    // Data variables: their flag array; meta variables: the address of their flag byte.
    char* qfData(const QELVariable* v);
    char* sampleQfData();
    // flags null: the sample scheme's default flag; nothing when memory cannot be had.
    void setSampleQfValues(int count, const char* flags);
    char stationQfValue() const;
    void setStationQfValue(char flag);

    // BadParameter when the collection has no such meta variable.
    QEL::Status setMetaValue(int metaIndex, double value, char flag);
    QEL::Status setMetaValue(QELVariable::VarType varType, double value, char flag);
    QEL::Status setMetaValue(int metaIndex, const QString& text, char flag);
    QEL::Status setMetaValue(QELVariable::VarType varType, const QString& text, char flag);
    // Clears the station and sets every meta value missing with default flags.
    void initializeMetaVars();

    // A meta variable has only sample 0; out-of-range samples give -1e10 or empty texts.
    double value(const QELVariable* v, int sample, char* flagOut = nullptr, bool filtered = false);
    // The sample's bytes, ending at the first zero byte; null when there is none or the filter rejects it.
    const char* textValue(const QELVariable* v, int sample, char* flagOut = nullptr, bool filtered = false);
    // decimals -1: the variable's own count, -2: six significant digits.
    QString stringValue(const QELVariable* v, int sample, char* flagOut = nullptr, int decimals = -1,
                        bool filtered = false);
    double errorValue(const QELVariable* v, int sample);
    QString errorStringValue(const QELVariable* v, int sample, int decimals = -1);
    QStringList infoStringValues(const QELVariable* v) const;

    QString metaName() const;
    QString metaFullName() const;
    // "B", "C" or "X"; empty for any other type.
    QString metaStringStationType(char* flagOut = nullptr) const;
    QString metaStringDate(QEL::DateFormat format, char* yearFlag = nullptr, char* monthFlag = nullptr,
                           char* dayFlag = nullptr) const;
    QString metaStringTime(QEL::TimeFormat format, char* hourFlag = nullptr, char* minuteFlag = nullptr,
                           char* secondFlag = nullptr) const;
    QString metaStringIsoDateTime() const;
    // Gregorian day number plus the fraction of the day.
    double metaDecimalDay(char* flagOut = nullptr) const;
    // decimals below 0: each coordinate variable's own count.
    QString metaStringPosition(int decimals, char* lonFlag = nullptr, char* latFlag = nullptr) const;
    QString metaStringPrimVarRange(char* minFlag = nullptr, char* maxFlag = nullptr) const;
    QString identifierString(bool withNumber, bool bracketed) const;
    QString identifierHeaderString(bool withNumber, bool bracketed) const;
    int stationLabelToInt(int defaultValue) const;
    static QString stationTypeFromSampleCount(int count);

    // Edits from value texts; records in the form "name @ primary = {primary value:old} -> new".
    bool updateDataValue(const QELVariable* v, int sample, const QString& newValue, const QString& oldValue,
                         const QString& newError, const QString& oldError, char newFlag, char oldFlag,
                         QStringList& actions, QStringList& records);
    // What updateMetaValue would do with an edit, tested without applying it: Rejected for a
    // numeric text that is no number or lies outside its var type's range (longitudes from -10
    // count as shifted by 360), Unchanged when nothing would be set, else Applied.
    enum MetaEditCheck { MetaEditRejected = -1, MetaEditUnchanged = 0, MetaEditApplied = 1 };
    static MetaEditCheck checkMetaValue(const QELVariable* v, const QString& newValue, const QString& oldValue,
                                        char newFlag, char oldFlag);
    // mode 2 changes a pooled text in place for every station that refers to it; the record text is appended.
    bool updateMetaValue(const QELVariable* v, const QString& newValue, const QString& oldValue, char newFlag,
                         char oldFlag, QString& record, int mode);

private:
    PCollection* storage() const;
    // The collection's meta variable of the type; a later one of the same type wins.
    QELVariable* metaVarOfType(QELVariable::VarType varType) const;
    // Highest sample index plus one that may be read for v from values (null: none).
    int readableCount(const QELVariable* v, const double* values, bool filtered, bool errors) const;
    char flagAt(const QELVariable* v, int sample, double value);
    // Sets a stored flag alone; false when there is none to set.
    bool setFlagOnly(const QELVariable* v, int sample, char flag);
    bool hasDate(int& year, int& month, int& day) const;

    PStation* d;
    QELCollection* handle;
};
