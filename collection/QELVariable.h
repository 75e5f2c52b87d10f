#pragma once

#include "util/QEL.h"
#include "collection/QELQualityFlagSet.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

class PVariable;

// Descriptor of one column of a collection: a meta variable (one value per
// station) or a data variable (one value per sample). Owns its PVariable.
class QELVariable
{
    Q_GADGET
public:
    // Declared in the order in which value types are offered to the user.
    enum ValueType {
        FLOAT = 1,
        DOUBLE = 2,
        INTEGER = 5,
        SHORT = 4,
        SIGNED_BYTE = 8,
        UNSIGNED_INTEGER = 7,
        UNSIGNED_SHORT = 6,
        BYTE = 3,
        TEXT = 10,
        INDEXED_TEXT = 12,
        NCSTRING = 51,
        UNKNOWN = 32768
    };
    Q_ENUM(ValueType)

    // Role of a variable; 1000 and above are meta variables, 2001 to 2012 the
    // mandatory ones. The date and time values are historical, not in collection order.
    enum VarType {
        BASIC = -1,
        DERIVED = 999,
        METADRVD = 1000,
        METATIME = 1001,
        METADAYOFYEAR = 1002,
        METABASIC = 2000,
        METACRUISE = 2001,
        METASTATION = 2002,
        METATYPE = 2003,
        METALONGITUDE = 2004,
        METALATITUDE = 2005,
        METADAY = 2006,
        METAMINUTE = 2007,
        METAMONTH = 2008,
        METAHOUR = 2009,
        METAYEAR = 2010,
        METASECOND = 2011,
        METAACCESSIONNUMBER = 2012,
        METAPRIMVARMIN = 2013,
        METAPRIMVARMAX = 2014,
        METABOTDEPTH = 2015,
        METALOCALCDIID = 2016,
        METAEDMOCODE = 2017,
        METASENSORDEPTH = 2018,
        METADURATION = 2019,
        METAEXTRACRUISEINFO = 2020,
        METAORIGCRUISE = 2021,
        METAORIGSTATION = 2022,
        METAINVESTIGATOR = 2023,
        METAGTSPPDATATYPE = 2024,
        METACOMMENTSLINK = 2025,
        METACRUISEREPORTLINK = 2026,
        METAREFERENCE = 2027,
        METASDNINSTRUMENTINFO = 2028,
        METAPROJECT = 2029,
        METAPLATFORM = 2030,
        METAINSTITUTION = 2031,
        METAINSTRUMENTS = 2032,
        METASDNP01CODES = 2033,
        METASDNP35CONTRIBUTORCODES = 2034,
        METASDNP01CONTRIBUTORCODES = 2035,
        METASOURCEINFO = 2036,
        METACASTINFO = 2037,
        METAMETHODINFO = 2038,
        METAPHSCALE = 2039,
        METADEPTHCORRECTIONINFO = 2040
    };
    Q_ENUM(VarType)

    // Position of a mandatory meta variable in a collection's meta-variable list.
    enum MetaVarID {
        CRUISEID = 0,
        STATIONID = 1,
        TYPEID = 2,
        LONGITUDEID = 3,
        LATITUDEID = 4,
        YEARID = 5,
        MONTHID = 6,
        DAYID = 7,
        HOURID = 8,
        MINUTEID = 9,
        SECONDID = 10,
        ACCESSIONNUMBERID = 11
    };
    Q_ENUM(MetaVarID)

    using QFSetID = QELQualityFlagSet::QFSetID;

    QELVariable(const QString& name, const QString& units, VarType varType = BASIC, int decimals = 2,
                ValueType valueType = FLOAT, int textLength = 21, QFSetID qfSetID = QELQualityFlagSet::QEL);
    QELVariable(const QString& name, const QString& units, int decimals, QFSetID qfSetID, VarType varType,
                ValueType valueType = FLOAT, int textLength = 21);
    QELVariable(const QString& name, const QString& units, const QString& comment, int decimals, QFSetID qfSetID,
                VarType varType, ValueType valueType = FLOAT, int textLength = 21);
    // Name and units are taken apart from a column label such as "Depth [m]:PRIMARYVAR".
    QELVariable(const QString& compositeLabel, int decimals, VarType varType, ValueType valueType = FLOAT,
                int textLength = 21, QFSetID qfSetID = QELQualityFlagSet::QEL);
    QELVariable(const QELVariable& other);
    QELVariable& operator=(const QELVariable&) = delete;

    virtual ~QELVariable();
    // A new heap variable of the same dynamic kind; the caller owns it.
    virtual QELVariable* createClone() const;
    // Name and units as "name [units]", optionally numbered "   5: " and cleaned of markup.
    virtual QString fullLabel(bool clean = false, bool withNumber = false) const;
    virtual bool isDerived() const;
    virtual bool isLatitude() const;
    virtual bool isLongitude() const;
    // Copies every property but the owner.
    virtual void setProperties(const QELVariable& other);

    int varID() const;
    void setVarID(int id);
    QString nameLabel(bool clean = false) const;
    void setName(const QString& name);
    QString unitLabel(bool clean = false) const;
    void setUnits(const QString& units);
    QString commentLabel() const;
    void setComment(const QString& comment);
    VarType type() const;
    void setType(VarType varType);
    ValueType valueType() const;
    // Also sets the byte size; the text length counts for TEXT only.
    void setValueType(ValueType valueType, unsigned textLength = 21);
    int valueByteSize() const;
    // The decimal count plus add.
    int decimalCount(int add = 0) const;
    void setDecimalCount(int decimals);
    QELQualityFlagSet qfSet() const;
    void setQFSet(QFSetID qfSetID);
    // -1 when no data variable holds the errors of this one.
    int errorVarID() const;
    void setErrorVarID(int id);
    // -1e10 and 1e10 mark an unset range.
    double minVal() const;
    void setMinVal(double value);
    double maxVal() const;
    void setMaxVal(double value);
    void getRange(double& min, double& max) const;
    void setRange(double a, double b);

    static int valueByteSize(ValueType valueType, unsigned textLength);
    static bool isMetaVar(VarType varType);
    static bool isMandatoryMetaVar(VarType varType);
    // The list position of a mandatory meta var type, -1 for any other.
    static int metaVarIDByVarType(VarType varType);
    // From prefix up to the next blank; empty when text lacks the prefix.
    static QString codeFromCommentLabel(const QString& text, const QString& prefix);

    bool isMetaVar() const;
    bool isNumeric() const;
    // What a station asks of the variable for every station it reads or writes, inline: whether it holds a number
    // per sample (a numeric data variable), with its id and value type; whether it holds numbers at all and is a
    // meta variable; its value size; its scheme's default flag (as defaultQfVal() gives it for a variable that is
    // not derived), missing-value flag and the flag a present value keeps by character code
    // (QELQualityFlagSet::presentValueFlags, 256 entries). Kept as the fields change.
    struct SampleNumbers
    {
        bool numeric = false;
        int id = -1;
        ValueType type = UNKNOWN;
        bool number = false;
        bool meta = false;
        int byteSize = 0;
        char defaultFlag = 0;
        char missFlag = 0;
        const char* presentFlags = nullptr;
    };
    const SampleNumbers& sampleNumbers() const { return numbers; }
    // Counts every change of any variable's facts, every variable made and every one destroyed: what was found with
    // the variables of the same count still holds.
    static uint32_t factsChanges() { return factsChangeCount.load(std::memory_order_relaxed); }
    bool isMandatoryMetaVar() const;
    // True unless a mandatory or primary-variable range meta var type.
    bool isExtendedMetaVar() const;

    // Flags of the variable's scheme; the default flag of derived variables may differ.
    char goodQfVal() const;
    char badQfVal() const;
    char missQfVal() const;
    char defaultQfVal() const;
    // The missing flag for -1e10, else the default flag.
    char defaultQfVal(double value) const;
    // The flag's equivalent in the generic scheme.
    char qfGenericValue(char flag) const;

    int nativeDecimalCount() const;
    // decimals -1: the variable's own, -2: the value type's native count, -3: own plus 3.
    QString stringValue(double value, int decimals = -1) const;

    // Widens the range by a and b; roundOut rounds the result outwards to ticks.
    void updateRange(double a, double b, bool roundOut = false);
    // (max - min) / max(|min|, |max|); -1e10 for an unset range.
    double relativeRange() const;

    // Vocabulary codes are kept in the comment after "Codes: ".
    QString codesFromCommentLabel() const;
    QStringList codeListFromCommentLabel() const;
    // Both keep the free text before the marker and change only the codes after it.
    void setCodesInCommentLabel(const QString& codes);
    void appendCodesInCommentLabel(const QString& code);
    // Whether the codes text equals the trimmed text.
    bool compareCodes(const QString& text) const;

    bool compareName(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    bool compareUnit(const QString& units, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    bool compareFullName(const QString& name, const QString& units, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    bool compareFullNameAndCodes(const QELVariable* other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

private:
    void noteSampleNumbers();

    PVariable* d;
    SampleNumbers numbers;
    inline static std::atomic<uint32_t> factsChangeCount {0};
};
