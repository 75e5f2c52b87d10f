/*
 * Builds and takes apart column labels made of a name, units in brackets and qualifiers introduced
 * by colons, such as "Depth [m]:PRIMARYVAR". On the writing side compositeLabel leaves out what a
 * reader can assume, for instance the value type FLOAT; varProperties starts from matching
 * defaults and overrides them with what its label argument states. The other readers work on the
 * stored text: fullLabel cuts off the qualifiers, indexOfUnits finds the brackets in the
 * remainder, and nameLabel and unitLabel slice around them.
 */
#include "collection/QELCompositeLabel.h"

#include "collection/DataValues.h"
#include "collops/RMetaVarInfoSet.h"

namespace {
// Searched in this order, not by position; the indexed text marker only when all others fail.
const char* const qualifierMarkers[]
    = {":primaryvar", ":metavar",          ":byte",  ":signed_byte", ":short", ":unsigned_short",
       ":integer",    ":unsigned_integer", ":float", ":double",      ":text",  ":indexed_text"};

const QString isoTimePrefix = QStringLiteral("time_ISO8601");

// Bracket positions of the units in s; open -1 when there are none of this kind.
int findUnits(const QString& s, const QString& openWithBlank, QChar close, QChar open, int& closeIndex)
{
    const int last = s.size() - 1;
    // A bracket after a blank is preferred. One without a blank counts only if the closing bracket
    // ends the label: "Depth[m]" gives 5 and 7, while "a[1] b" has no units.
    int o = s.lastIndexOf(openWithBlank);
    closeIndex = s.lastIndexOf(close);
    if (o < 0 && closeIndex >= 0 && closeIndex == last)
        o = s.lastIndexOf(open);
    else if (o >= 0)
        ++o;
    // The closing position is reported as found, so it can be -1 or lie before the opening one;
    // callers have to check it.
    return o;
}
} // namespace

QELCompositeLabel::QELCompositeLabel(const QString& label) : text(label) { }

QELCompositeLabel::QELCompositeLabel(const QString& name, const QString& units)
{
    fullLabel(name, units);
}

QELCompositeLabel& QELCompositeLabel::fullLabel(const QString& name, const QString& units)
{
    // The blank before the bracket is what findUnits searches for first, so labels built here can
    // be split again.
    text = units.isEmpty() ? name : name + QStringLiteral(" [") + units + QLatin1Char(']');
    return *this;
}

QELCompositeLabel& QELCompositeLabel::fullVariableLabel(const QString& name, const QString& units)
{
    return fullLabel(name, units);
}

QELCompositeLabel& QELCompositeLabel::compositeLabel(const QELVariable* v, int primaryVarID, bool withQualifiers)
{
    text = v->fullLabel(false, false);
    if (!withQualifiers)
        return *this;
    const QString typeText = DataValues::toValueTypeString(v->valueType(), v->valueByteSize());
    if (v->isMetaVar()) {
        // Built once and shared by all calls. The qualifier is written only for a type the set
        // does not know, or when value type or byte size differ from the set's entry; otherwise
        // the bare label is enough.
        static const RMetaVarInfoSet known(RMetaVarInfoSet::Mandatory | RMetaVarInfoSet::Optional);
        const int i = known.firstIndexOf(v->type());
        if (i < 0 || known.at(i).valueType != v->valueType() || known.at(i).byteSize != v->valueByteSize())
            text += QStringLiteral(":METAVAR:") + typeText;
        return *this;
    }
    // Index 0 gets no marker: with primaryVarID 3 variable 3 is marked, with primaryVarID 0 none
    // is.
    if (primaryVarID > 0 && primaryVarID == v->varID())
        text += QStringLiteral(":PRIMARYVAR");
    // FLOAT is the type defaultVarProperties assumes, so it is not written.
    if (v->valueType() != QELVariable::FLOAT)
        text += QLatin1Char(':') + typeText;
    return *this;
}

QString QELCompositeLabel::qfCompositeLabel(const QELQualityFlagSet& qfSet)
{
    // "QF" contains no scheme name after a colon, and qfSetID falls back to QEL in that case, so
    // both forms can be read back.
    if (qfSet.setID() == QELQualityFlagSet::QEL)
        return QStringLiteral("QF");
    return QStringLiteral("QV:") + QEL::enumName(qfSet.setID());
}

void QELCompositeLabel::defaultVarProperties(QELVariable::VarType& varType, QELVariable::ValueType& valueType,
                                             int& byteSize, int& decimals, QELQualityFlagSet::QFSetID& qfSetID,
                                             bool& primary)
{
    // These values have to stay in step with compositeLabel: if the default type changed here,
    // labels written without a type would be read differently.
    varType = QELVariable::BASIC;
    valueType = QELVariable::FLOAT;
    byteSize = 4;
    decimals = 2;
    qfSetID = QELQualityFlagSet::QEL;
    primary = false;
}

int QELCompositeLabel::indexOfQualifier() const
{
    // The markers are in lower case, so lowering the text makes the search case-insensitive.
    const QString lower = text.toLower();
    for (const char* marker : qualifierMarkers) {
        const int at = lower.indexOf(QLatin1String(marker));
        if (at >= 0)
            return at;
    }
    return -1;
}

QString QELCompositeLabel::qualifierLabel() const
{
    const int at = indexOfQualifier();
    // Complements fullLabel(): the two parts joined give the stored text. "Depth [m]:PRIMARYVAR"
    // is split at 9 into "Depth [m]" and ":PRIMARYVAR".
    return at < 0 ? QString() : text.mid(at);
}

QString QELCompositeLabel::fullLabel() const
{
    const int at = indexOfQualifier();
    return at < 0 ? text : text.left(at);
}

int QELCompositeLabel::indexOfUnits(int& closeIndex) const
{
    // Brackets inside the qualifiers are ignored. The positions refer to the shortened label, so
    // callers slice fullLabel() with them.
    const QString s = fullLabel();
    int o = findUnits(s, QStringLiteral(" ["), QLatin1Char(']'), QLatin1Char('['), closeIndex);
    if (o >= 0)
        return o;
    // Round brackets only when there are no usable square ones.
    o = findUnits(s, QStringLiteral(" ("), QLatin1Char(')'), QLatin1Char('('), closeIndex);
    if (o >= 0)
        return o;
    // findUnits may have left the position of a lone closing bracket, which must not reach the
    // caller.
    closeIndex = -1;
    return -1;
}

QString QELCompositeLabel::nameLabel(bool special) const
{
    // Only on request; without the flag a time label is split like any other, while unitLabel
    // always applies its time rule.
    if (special && text.startsWith(isoTimePrefix, Qt::CaseInsensitive))
        return QStringLiteral("Time (time_ISO8601)");
    const QString s = fullLabel();
    int c = -1;
    const int o = indexOfUnits(c);
    QString name;
    if (o < 0) {
        name = s.trimmed();
    } else {
        // A remark after the closing bracket stays part of the name.
        const QString rest = c >= 0 ? s.mid(c + 1).trimmed() : QString();
        // "Depth [m] below ice" becomes "Depth below ice". The last opening bracket counts, so
        // "Salt [x] [psu]" keeps "Salt [x]" as its name.
        name = s.left(o).trimmed();
        if (!rest.isEmpty())
            name += QLatin1Char(' ') + rest;
    }
    return name.replace(QLatin1Char(';'), QLatin1Char(','));
}

QString QELCompositeLabel::unitLabel() const
{
    if (text.startsWith(isoTimePrefix, Qt::CaseInsensitive))
        return QStringLiteral("years since 0000-01-01");
    const QString s = fullLabel();
    int c = -1;
    const int o = indexOfUnits(c);
    // Covers missing units, a missing closing bracket, empty brackets and a closing bracket before
    // the opening one. For "Depth [m]" the positions are 6 and 8, which leaves one character, "m".
    if (o < 0 || c < 0 || o + 1 >= c)
        return QString();
    return s.mid(o + 1, c - o - 1).trimmed().replace(QLatin1Char(';'), QLatin1Char(','));
}

QELQualityFlagSet::QFSetID QELCompositeLabel::qfSetID() const
{
    const QMetaEnum schemes = QMetaEnum::fromType<QELQualityFlagSet::QFSetID>();
    int best = -1;
    for (int k = 0; k < schemes.keyCount(); ++k) {
        // When several scheme names match, the lowest enumerator value wins, wherever the names
        // stand in the text.
        const int id = schemes.value(k);
        if ((best < 0 || id < best)
            && text.contains(QLatin1Char(':') + QLatin1String(schemes.key(k)), Qt::CaseInsensitive))
            best = id;
    }
    return best < 0 ? QELQualityFlagSet::QEL : static_cast<QELQualityFlagSet::QFSetID>(best);
}

bool QELCompositeLabel::varProperties(const QString& label, QELVariable::VarType& varType,
                                      QELVariable::ValueType& valueType, int& byteSize, int& decimals,
                                      QELQualityFlagSet::QFSetID& qfSetID, bool& primary)
{
    // All outputs are set before parsing, so they are defined even when the function returns
    // false.
    defaultVarProperties(varType, valueType, byteSize, decimals, qfSetID, primary);
    // Case-sensitive, unlike indexOfQualifier: a label with ":metavar" is cut there but does not
    // count as a meta variable here.
    if (label.contains(QLatin1String("METAVAR")))
        varType = QELVariable::METABASIC;
    if (label.contains(QLatin1String("PRIMARYVAR")))
        primary = true;

    const QMetaEnum valueTypes = QMetaEnum::fromType<QELVariable::ValueType>();
    const QMetaEnum schemes = QMetaEnum::fromType<QELQualityFlagSet::QFSetID>();
    const QStringList parts = label.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    bool typeFound = false;
    bool schemeFound = false;
    for (int i = 0; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).toLatin1();
        bool ok = false;
        if (!typeFound) {
            // The whole part must equal an enumerator name, case included. The first match wins,
            // and later type names are ignored.
            const int v = valueTypes.keyToValue(part.constData(), &ok);
            if (ok) {
                typeFound = true;
                valueType = static_cast<QELVariable::ValueType>(v);
                byteSize = QELVariable::valueByteSize(valueType, 21); // the default text length
                // For "Remark:TEXT:41" the part after TEXT is a number and gives 41 bytes; for
                // "Remark:TEXT" the default size stays.
                if (valueType == QELVariable::TEXT && i + 1 < parts.size()) {
                    bool isNumber = false;
                    const int length = parts.at(i + 1).toInt(&isNumber);
                    if (isNumber)
                        byteSize = length;
                }
            }
        }
        if (!schemeFound) {
            const int id = schemes.keyToValue(part.constData(), &ok);
            if (ok) {
                schemeFound = true;
                qfSetID = static_cast<QELQualityFlagSet::QFSetID>(id);
            }
        }
    }
    // Applies only without an explicit type: a bare "time_ISO8601" gets 4 decimals, while
    // "time_ISO8601:DOUBLE" keeps the default 2.
    if (!typeFound
        && (label.startsWith(QLatin1String("Chronological Julian Date"), Qt::CaseInsensitive)
            || label.startsWith(isoTimePrefix, Qt::CaseInsensitive))) {
        typeFound = true;
        valueType = QELVariable::DOUBLE;
        byteSize = 8;
        decimals = 4;
    }
    // Runs last, once the type is final, because the default of 2 decimals makes sense only for
    // the floating-point types.
    switch (valueType) {
    case QELVariable::BYTE:
    case QELVariable::SHORT:
    case QELVariable::INTEGER:
    case QELVariable::UNSIGNED_SHORT:
    case QELVariable::UNSIGNED_INTEGER:
    case QELVariable::SIGNED_BYTE:
    case QELVariable::TEXT:
    case QELVariable::INDEXED_TEXT:
        decimals = 0;
        break;
    default:
        break;
    }
    // False means that FLOAT was merely assumed; a time label counts as found even without a type
    // name.
    return typeFound;
}
