/*
 * Keeps the description of one variable (labels, types, flag scheme, range, comment) in a
 * PVariable that each handle owns alone. Beside it stands numbers, a flat copy of the values
 * needed for samples; noteSampleNumbers() rebuilds it and raises factsChangeCount, so setters that
 * touch a copied value must call it last. Codes have no field of their own: they are the tail of
 * the comment text after a marker, and the code methods parse and rewrite that text. Copying goes
 * through setProperties(), which takes over everything but the owner.
 */
#include "collection/QELVariable.h"

#include "collection/DataValues.h"
#include "collection/QELCompositeLabel.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"

#include <algorithm>
#include <cmath>

// Implementation object of a variable handle.
class PVariable
{
public:
    // Counted from 0; -1 means not numbered, which fullLabel() shows as blanks.
    int varID = -1;
    QString name;
    QString units;
    QString comment;
    QELVariable::VarType varType = QELVariable::BASIC;
    QELVariable::ValueType valueType = QELVariable::FLOAT;
    int valueByteSize = 4;
    QELQualityFlagSet qfSet {QELQualityFlagSet::QEL};
    int decimalCount = 2;
    // Position of the error variable in the variable list, or -1 for none.
    int errorVarID = -1;
    // This and the maximum below start as markers for "not set"; updateRange() and relativeRange()
    // test for them.
    double minVal = QEL::missDOUBLE;
    double maxVal = QEL::largeDOUBLE;
    // The handle this object belongs to; it must survive a copy of the other fields.
    QELVariable* owner = nullptr;
};

namespace {
// The blank at the end belongs to the marker, so a comment with "Codes:" directly followed by text
// is not recognised.
const QString codesMarker = QStringLiteral("Codes: ");
}

QELVariable::QELVariable(const QString& name, const QString& units, VarType varType, int decimals, ValueType valueType,
                         int textLength, QFSetID qfSetID)
    : d(new PVariable)
{
    d->name = name;
    d->units = units;
    d->varType = varType;
    d->decimalCount = decimals;
    d->qfSet = QELQualityFlagSet(qfSetID);
    d->owner = this;
    // Comes last because it also fills numbers, which needs the var type and flag set assigned
    // above. A negative length is raised to 0 before the cast, as -1 would turn into a huge
    // unsigned value.
    setValueType(valueType, static_cast<unsigned>(std::max(0, textLength)));
}

QELVariable::QELVariable(const QString& name, const QString& units, int decimals, QFSetID qfSetID, VarType varType,
                         ValueType valueType, int textLength)
    : QELVariable(name, units, varType, decimals, valueType, textLength, qfSetID)
{
}

QELVariable::QELVariable(const QString& name, const QString& units, const QString& comment, int decimals,
                         QFSetID qfSetID, VarType varType, ValueType valueType, int textLength)
    : QELVariable(name, units, varType, decimals, valueType, textLength, qfSetID)
{
    d->comment = comment;
}

QELVariable::QELVariable(const QString& compositeLabel, int decimals, VarType varType, ValueType valueType,
                         int textLength, QFSetID qfSetID)
    : QELVariable(QELCompositeLabel(compositeLabel).nameLabel(true), QELCompositeLabel(compositeLabel).unitLabel(),
                  varType, decimals, valueType, textLength, qfSetID)
{
}

QELVariable::QELVariable(const QELVariable& other) : d(new PVariable)
{
    d->name = other.d->name;
    d->units = other.d->units;
    d->decimalCount = other.d->decimalCount;
    d->varType = other.d->varType;
    d->valueType = other.d->valueType;
    d->valueByteSize = other.d->valueByteSize;
    d->qfSet = other.d->qfSet;
    d->owner = this;
    // Virtual dispatch does not reach subclasses here; they copy their own state.
    setProperties(other);
    noteSampleNumbers();
}

QELVariable::~QELVariable()
{
    delete d;
    // What was found with the variables of the count before may name this one.
    factsChangeCount.fetch_add(1, std::memory_order_relaxed);
}

QELVariable* QELVariable::createClone() const
{
    return new QELVariable(*this);
}

QString QELVariable::fullLabel(bool clean, bool withNumber) const
{
    QString label = QELCompositeLabel(d->name, d->units).label();
    // Numbered and unnumbered labels line up in lists.
    if (withNumber)
        label.prepend(d->varID < 0 ? QStringLiteral("      ") : QStringLiteral("%1: ").arg(d->varID + 1, 4));
    if (clean)
        cleanString(label);
    return label;
}

bool QELVariable::isDerived() const
{
    return false;
}

// Judged by the name alone, in any case and at any place in it; the var type plays no part.
bool QELVariable::isLatitude() const
{
    return d->name.contains(QLatin1String("latitude"), Qt::CaseInsensitive);
}

bool QELVariable::isLongitude() const
{
    return d->name.contains(QLatin1String("longitude"), Qt::CaseInsensitive);
}

void QELVariable::setProperties(const QELVariable& other)
{
    if (&other == this)
        return;
    // The assignment below copies the owner pointer too, so this object's own one is saved and put
    // back. Range, comment, varID and error link are all taken over.
    QELVariable* owner = d->owner;
    *d = *other.d;
    d->owner = owner;
    noteSampleNumbers();
}

int QELVariable::varID() const
{
    return d->varID;
}
void QELVariable::setVarID(int id)
{
    d->varID = id;
    noteSampleNumbers();
}
QString QELVariable::nameLabel(bool) const
{
    return d->name;
}
void QELVariable::setName(const QString& name)
{
    if (name != d->name)
        d->name = name;
}
QString QELVariable::unitLabel(bool) const
{
    return d->units;
}
void QELVariable::setUnits(const QString& units)
{
    if (units != d->units)
        d->units = units;
}
QString QELVariable::commentLabel() const
{
    return d->comment;
}
void QELVariable::setComment(const QString& comment)
{
    d->comment = comment;
}
QELVariable::VarType QELVariable::type() const
{
    return d->varType;
}
// Whether the variable counts as meta follows from the type, so numbers must be rebuilt.
void QELVariable::setType(VarType varType)
{
    d->varType = varType;
    noteSampleNumbers();
}
QELVariable::ValueType QELVariable::valueType() const
{
    return d->valueType;
}
// Type and byte size change together here, so the size never describes an earlier type.
void QELVariable::setValueType(ValueType valueType, unsigned textLength)
{
    d->valueType = valueType;
    d->valueByteSize = valueByteSize(valueType, textLength);
    noteSampleNumbers();
}

// Must run after any change of varID, var type, value type, byte size or flag set. Names, units,
// decimals, comment and range are not copied, so their setters skip it.
void QELVariable::noteSampleNumbers()
{
    // True for numeric data variables only, while number below is also true for numeric meta
    // variables.
    numbers.numeric = !isMetaVar() && isNumeric();
    numbers.id = d->varID;
    numbers.type = d->valueType;
    numbers.number = isNumeric();
    numbers.meta = isMetaVar();
    numbers.byteSize = d->valueByteSize;
    // This is the default for a variable that is not derived; defaultQfVal() asks isDerived()
    // instead.
    numbers.defaultFlag = d->qfSet.defaultQfVal(false);
    numbers.missFlag = d->qfSet.missQfVal();
    numbers.presentFlags = d->qfSet.presentValueFlags();
    // Anyone holding results found under an earlier count can tell that they are out of date.
    // Relaxed order makes the count itself atomic but does not order other memory between threads.
    factsChangeCount.fetch_add(1, std::memory_order_relaxed);
}
int QELVariable::valueByteSize() const
{
    return d->valueByteSize;
}
int QELVariable::decimalCount(int add) const
{
    return d->decimalCount + add;
}
void QELVariable::setDecimalCount(int decimals)
{
    d->decimalCount = decimals;
}
QELQualityFlagSet QELVariable::qfSet() const
{
    return d->qfSet;
}
void QELVariable::setQFSet(QFSetID qfSetID)
{
    d->qfSet = QELQualityFlagSet(qfSetID);
    noteSampleNumbers();
}
int QELVariable::errorVarID() const
{
    return d->errorVarID;
}
void QELVariable::setErrorVarID(int id)
{
    d->errorVarID = id;
}
double QELVariable::minVal() const
{
    return d->minVal;
}
void QELVariable::setMinVal(double value)
{
    d->minVal = value;
}
double QELVariable::maxVal() const
{
    return d->maxVal;
}
void QELVariable::setMaxVal(double value)
{
    d->maxVal = value;
}
void QELVariable::getRange(double& min, double& max) const
{
    min = d->minVal;
    max = d->maxVal;
}
// The limits may come in either order; (8, 2) is stored as 2 to 8.
void QELVariable::setRange(double a, double b)
{
    d->minVal = std::min(a, b);
    d->maxVal = std::max(a, b);
}

int QELVariable::valueByteSize(ValueType valueType, unsigned textLength)
{
    return DataValues::valueByteSize(valueType, static_cast<int>(textLength));
}

bool QELVariable::isMetaVar(VarType varType)
{
    return varType >= 1000;
}
bool QELVariable::isMandatoryMetaVar(VarType varType)
{
    return varType >= METACRUISE && varType <= METAACCESSIONNUMBER;
}

int QELVariable::metaVarIDByVarType(VarType varType)
{
    // Indexed by var type - METACRUISE; the date and time types are not numbered in list order.
    static const int ids[] = {CRUISEID, STATIONID, TYPEID, LONGITUDEID, LATITUDEID, DAYID,
                              MINUTEID, MONTHID,   HOURID, YEARID,      SECONDID,   ACCESSIONNUMBERID};
    // The range test guards the table access and gives -1 for other types. The table depends on
    // the enum order: METACRUISE is entry 0, and the type six above it gives MINUTEID. A type
    // added between the two ends needs its entry at the same place.
    return isMandatoryMetaVar(varType) ? ids[varType - METACRUISE] : -1;
}

// The result starts with the prefix itself and ends before the next blank or at the end of the
// text: "see A:12 now" with prefix "A:" gives "A:12".
QString QELVariable::codeFromCommentLabel(const QString& text, const QString& prefix)
{
    const int start = text.indexOf(prefix);
    if (start < 0)
        return QString();
    const int end = text.indexOf(QLatin1Char(' '), start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

bool QELVariable::isMetaVar() const
{
    return isMetaVar(d->varType);
}
bool QELVariable::isNumeric() const
{
    // Rests on the numbering of ValueType: values below 10 are numbers.
    return d->valueType < 10;
}
bool QELVariable::isMandatoryMetaVar() const
{
    return isMandatoryMetaVar(d->varType);
}
bool QELVariable::isExtendedMetaVar() const
{
    return d->varType < METACRUISE || d->varType > METAPRIMVARMAX;
}
char QELVariable::goodQfVal() const
{
    return d->qfSet.goodQfVal();
}
char QELVariable::badQfVal() const
{
    return d->qfSet.badQfVal();
}
char QELVariable::missQfVal() const
{
    return d->qfSet.missQfVal();
}
char QELVariable::defaultQfVal() const
{
    return d->qfSet.defaultQfVal(isDerived());
}
char QELVariable::defaultQfVal(double value) const
{
    // Exact comparison is right here, since a missing value is stored as this very number and not
    // calculated.
    return value == QEL::missDOUBLE ? missQfVal() : defaultQfVal();
}
char QELVariable::qfGenericValue(char flag) const
{
    return d->qfSet.genericQfVal(flag);
}

int QELVariable::nativeDecimalCount() const
{
    return DataValues::nativeDecimalCount(d->valueType);
}

QString QELVariable::stringValue(double value, int decimals) const
{
    // Negative codes choose a count: with decimalCount 2, -1 gives 2 and -3 gives 5, while -2
    // takes the count native to the value type. Other values go through unchanged.
    int n = decimals;
    if (decimals == -1)
        n = d->decimalCount;
    else if (decimals == -2)
        n = nativeDecimalCount();
    else if (decimals == -3)
        n = d->decimalCount + 3;
    return DataValues::stringValue(value, d->valueType, n);
}

void QELVariable::updateRange(double a, double b, bool roundOut)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    // A limit not yet set is replaced outright, because its marker would otherwise win the
    // comparison. From an unset range, (5, 2) gives 2 to 5, and (3, 8) then gives 2 to 8.
    d->minVal = d->minVal == QEL::missDOUBLE ? lo : std::min(d->minVal, lo);
    d->maxVal = d->maxVal == QEL::largeDOUBLE ? hi : std::max(d->maxVal, hi);
    if (roundOut) {
        double first = 0, last = 0, firstMajor = 0, minor = 0, major = 0;
        // Only first and last are used. They replace the limits, so later calls widen the scaled
        // range and no longer the plain data range.
        autoScale(d->minVal, d->maxVal, first, last, firstMajor, minor, major);
        d->minVal = first;
        d->maxVal = last;
    }
}

double QELVariable::relativeRange() const
{
    if (d->minVal == QEL::missDOUBLE || d->maxVal == QEL::largeDOUBLE)
        return QEL::missDOUBLE;
    // The span relative to the larger magnitude: 2 to 8 gives 6 / 8 = 0.75, and -5 to 5 gives 10 /
    // 5 = 2.
    return (d->maxVal - d->minVal) / std::max(std::fabs(d->minVal), std::fabs(d->maxVal));
}

// Everything after the first marker counts as codes: "raw Codes: A | B" gives "A | B". Without a
// marker the result is empty.
QString QELVariable::codesFromCommentLabel() const
{
    const int at = d->comment.indexOf(codesMarker);
    return at < 0 ? QString() : d->comment.mid(at + codesMarker.size()).trimmed();
}

QStringList QELVariable::codeListFromCommentLabel() const
{
    QString codes = codesFromCommentLabel();
    // Bars become blanks so that both separate codes: "A | B" and "A B" each give A and B. Empty
    // codes give an empty list.
    codes.replace(QLatin1Char('|'), QLatin1Char(' '));
    return codes.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void QELVariable::setCodesInCommentLabel(const QString& codes)
{
    // The free text before the marker is the user's own comment and stays.
    const int at = d->comment.indexOf(codesMarker);
    const QString freeText = at < 0 ? d->comment : d->comment.left(at);
    QString head = freeText;
    // A blank is added only where one is lacking: "raw" with code A becomes "raw Codes: A".
    // Setting codes again finds "raw " before the marker, so blanks do not pile up.
    if (!head.isEmpty() && !head.back().isSpace())
        head += QLatin1Char(' ');
    d->comment = head + codesMarker + codes.trimmed();
}

void QELVariable::appendCodesInCommentLabel(const QString& code)
{
    const QString codes = codesFromCommentLabel();
    if (codes.contains(code))
        return;
    // The bar keeps the codes separable for codeListFromCommentLabel(): A followed by B is stored
    // as "A | B".
    setCodesInCommentLabel(codes.isEmpty() ? code : codes + " | " + code);
}

bool QELVariable::compareCodes(const QString& text) const
{
    // The stored codes come back trimmed, so the argument is trimmed too. Case counts.
    return codesFromCommentLabel() == text.trimmed();
}

bool QELVariable::compareName(const QString& name, Qt::CaseSensitivity cs) const
{
    return d->name.compare(name, cs) == 0;
}

bool QELVariable::compareUnit(const QString& units, Qt::CaseSensitivity cs) const
{
    return d->units.compare(units, cs) == 0;
}

bool QELVariable::compareFullName(const QString& name, const QString& units, Qt::CaseSensitivity cs) const
{
    return compareName(name, cs) && compareUnit(units, cs);
}

bool QELVariable::compareFullNameAndCodes(const QELVariable* other, Qt::CaseSensitivity cs) const
{
    // cs does not reach the codes, which must be equal exactly; two variables without codes agree
    // on this point. A null other gives false before it is used.
    return other && compareFullName(other->d->name, other->d->units, cs)
        && codesFromCommentLabel() == other->codesFromCommentLabel();
}
