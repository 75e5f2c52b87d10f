/*
 * Judges the columns of a spreadsheet by their labels and header declarations and turns them into
 * import variables, meta connections and attached flag, error and info columns.
 * createImportVarsFromImportFile drives this: it builds per-column look-ups, places the mandatory
 * meta variables, then dates, then the remaining meta and data columns, and last ties ancillary
 * columns to their parents. importVarFor makes a column's variable on first demand and notes it in
 * columnVars, which later steps read to see what is taken. The look-ups are filled only while that
 * analysis runs; when they are empty, the label and declaration helpers search instead, with the
 * same result. labels, nameLabels and unitsLabels must be set beforehand, with one entry per
 * column.
 */
#include "import/RSpreadSheetFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELCompositeLabel.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "util/CNVINFO.h"
#include "util/RDateTime.h"
#include "util/TextRecords.h"

#include <QMetaEnum>

#include <atomic>
#include <map>

namespace {

// The outputs of varPropertiesFor for one column.
struct ColumnProperties
{
    // The members have no initial values, so an instance must pass through varPropertiesFor before
    // it is read.
    QELVariable::VarType varType;
    QELVariable::ValueType valueType;
    int byteSize;
    int decimals;
    QELQualityFlagSet::QFSetID qfScheme;
    QString comment;
    bool primary;
};

} // namespace

// The four forms tested here are also spelled out in qfSchemaName and parentColumnIDFor. A new
// form has to be added to all three, or its columns get schema 0 or no parent.
bool RSpreadSheetFileReader::isQfLabel(const QString& label)
{
    return label.startsWith(QLatin1String("qf"), Qt::CaseInsensitive)
        || label.startsWith(QLatin1String("qv"), Qt::CaseInsensitive)
        || label.endsWith(QLatin1String("_flag_w"), Qt::CaseInsensitive)
        || label.endsWith(QLatin1String("_flag_i"), Qt::CaseInsensitive);
}

bool RSpreadSheetFileReader::isErrorLabel(const QString& label)
{
    return label.startsWith(QLatin1String("standard_dev"), Qt::CaseInsensitive)
        || label.endsWith(QLatin1String("_err"), Qt::CaseInsensitive);
}

bool RSpreadSheetFileReader::isInfoLabel(const QString& label)
{
    return label.startsWith(QLatin1String("infos"), Qt::CaseInsensitive);
}

bool RSpreadSheetFileReader::isAncillaryLabel(const QString& label)
{
    return isQfLabel(label) || isErrorLabel(label) || isInfoLabel(label);
}

// The prefixes are tested before the suffixes, so a label with both is judged by its prefix. The
// result is a key name of QFSetID, to be resolved by qfSchemaID, and a null string for a label of
// no known form.
QString RSpreadSheetFileReader::qfSchemaName(const QString& label)
{
    if (label.startsWith(QLatin1String("qf"), Qt::CaseInsensitive))
        return label.contains(QLatin1String("::@")) ? QStringLiteral("CustomQFMapping") : QStringLiteral("QEL");
    if (label.startsWith(QLatin1String("qv"), Qt::CaseInsensitive)) {
        // The schema is the second colon-separated field: "QV:GTSPP:Temp" gives "GTSPP". A bare
        // "QV" has no such field and takes the key of enum value 0.
        const QString name = label.section(QLatin1Char(':'), 1, 1);
        if (!name.isEmpty())
            return name;
        return QString::fromLatin1(QMetaEnum::fromType<QELQualityFlagSet::QFSetID>().valueToKey(0));
    }
    if (label.endsWith(QLatin1String("_flag_w"), Qt::CaseInsensitive))
        return QStringLiteral("WOCEBOTTLE");
    if (label.endsWith(QLatin1String("_flag_i"), Qt::CaseInsensitive))
        return QStringLiteral("GTSPP");
    return QString();
}

// A name that is no key of the enum, which includes the null name of a label that is no flag
// label, ends as 0. The result can therefore not tell "unknown" from the set with value 0.
int RSpreadSheetFileReader::qfSchemaID(const QString& label)
{
    bool ok = false;
    const int id = QMetaEnum::fromType<QELQualityFlagSet::QFSetID>().keyToValue(qfSchemaName(label).toLatin1().constData(), &ok);
    return ok ? id : 0;
}

int RSpreadSheetFileReader::varColumnIDLeftOf(int column) const
{
    // The table gives the answer in constant time during the analysis. Outside it the table is
    // empty and the loop below finds the same column.
    if (column >= 0 && size_t(column) < varColumnsLeft.size())
        return varColumnsLeft[size_t(column)];
    // Ancillary columns are stepped over, so in "Temp", "QF", "Temp_err" both the flag and the
    // error column lead to "Temp".
    for (int j = column - 1; j >= 0; --j)
        if (!isAncillaryLabel(labels.at(j)))
            return j;
    return -1;
}

// Gives the column that an ancillary column belongs to, or one of three codes: -1 for no parent,
// -2 for the flag of the whole station and -3 for the flag of the whole sample.
// createImportVarsFromImportFile tests for these codes, so they must stay negative and distinct
// from -1.
int RSpreadSheetFileReader::parentColumnIDFor(const QString& label, int column) const
{
    const bool flagged = label.startsWith(QLatin1String("qf"), Qt::CaseInsensitive)
        || label.startsWith(QLatin1String("standard_dev"), Qt::CaseInsensitive)
        || label.startsWith(QLatin1String("infos"), Qt::CaseInsensitive)
        || label.endsWith(QLatin1String("_err"), Qt::CaseInsensitive)
        || label.endsWith(QLatin1String("_flag_w"), Qt::CaseInsensitive)
        || label.endsWith(QLatin1String("_flag_i"), Qt::CaseInsensitive);
    if (flagged) {
        const int at = label.indexOf(QLatin1String("::"));
        if (at >= 0) {
            // The parent stands between the first "::" and the next one or the end: both
            // "QF::Depth" and "QF::Depth::@x" name "Depth".
            const int end = label.indexOf(QLatin1String("::"), at + 2);
            const QString parent = end < 0 ? label.mid(at + 2) : label.mid(at + 2, end - at - 2);
            // A parent named explicitly must equal a full column label, case included. When no
            // column has it the result is -1; the neighbour on the left is not tried, since the
            // label has said whom it belongs to.
            if (!parent.isEmpty())
                return firstColumnOfLabel.isEmpty() ? labels.indexOf(parent) : firstColumnOfLabel.value(parent, -1);
        }
        return varColumnIDLeftOf(column);
    }
    if (label.startsWith(QLatin1String("qv"), Qt::CaseInsensitive)) {
        // Two colons are needed for a parent. Taking all from the third field on keeps colons
        // inside the parent's label: "QV:GTSPP:a:b" names "a:b".
        if (label.count(QLatin1Char(':')) >= 2) {
            const QString parent = label.section(QLatin1Char(':'), 2);
            if (parent.compare(QLatin1String("station"), Qt::CaseInsensitive) == 0)
                return -2;
            if (parent.compare(QLatin1String("sample"), Qt::CaseInsensitive) == 0)
                return -3;
            if (!parent.isEmpty())
                return firstColumnOfLabel.isEmpty() ? labels.indexOf(parent) : firstColumnOfLabel.value(parent, -1);
        }
        return varColumnIDLeftOf(column);
    }
    return -1;
}

namespace {
std::atomic<quint64> keysBuilt {0};
} // namespace

quint64 RSpreadSheetFileReader::declarationKeysBuilt()
{
    return keysBuilt.load(std::memory_order_relaxed);
}

QString RSpreadSheetFileReader::declarationKey(int column) const
{
    // Relaxed order is enough, as the counter guards no other data; it has to be atomic because
    // readers in different threads share it.
    keysBuilt.fetch_add(1, std::memory_order_relaxed);
    const QString& name = nameLabels.at(column);
    const QString& units = unitsLabels.at(column);
    // The key must match the labels under which the header's declarations are stored: name "Depth"
    // with units "m" gives "Depth [m]". The two-argument arg() fills both places in one pass, so a
    // "%2" inside a name is left as it is.
    return name == QLatin1String("time_ISO8601") || units.isEmpty() ? name : QStringLiteral("%1 [%2]").arg(name, units);
}

// A column outside the range gives false; a negative one turns into a huge size_t and fails both
// range tests.
bool RSpreadSheetFileReader::isDeclaredDataColumn(int column) const
{
    // Constant time while declarations is filled. Otherwise each call judges all columns, so code
    // that loops over columns outside the analysis does better with one call of
    // declaredDataColumnFlags.
    if (size_t(column) < declarations.size())
        return declarations[size_t(column)].holdsSamples;
    const std::vector<bool> flags = declaredDataColumnFlags();
    return size_t(column) < flags.size() && flags[size_t(column)];
}

// Searches in three steps from strict to loose: the variable's own name, the known optional and
// alias labels, and for latitude and longitude also typical key words anywhere in the label.
// Columns declared as data are passed over in each step. conversionType stays 0 when the match
// implies no conversion.
int RSpreadSheetFileReader::columnID(const QELVariable* variable, int& conversionType) const
{
    conversionType = 0;
    // A column that the header declares a data variable holds samples, whatever its name (a data
    // variable "YEAR" is no station date).
    std::vector<bool> dataColumn(size_t(labels.size()));
    for (int i = 0; i < labels.size(); ++i)
        dataColumn[size_t(i)] = isDeclaredDataColumn(i);
    const QString name = variable->nameLabel();
    // Names with date key words are left to the time handling in createImportVarsFromImportFile,
    // because one such column may have to feed several meta variables.
    for (int i = 0; i < labels.size(); ++i) {
        if (dataColumn[size_t(i)] || nameLabels.at(i).compare(name, Qt::CaseInsensitive) != 0
            || containsDateKeyWords(nameLabels.at(i)))
            continue;
        if (unitsLabels.at(i).contains(QLatin1String("deg min"), Qt::CaseInsensitive)) {
            if (nameLabels.at(i).contains(QLatin1String("latitude"), Qt::CaseInsensitive))
                conversionType = CnvLatitudeDegMin;
            else if (nameLabels.at(i).contains(QLatin1String("longitude"), Qt::CaseInsensitive))
                conversionType = CnvLongitudeDegMin;
        }
        return i;
    }
    static const RMetaVarInfoSet optionalAndAliases(RMetaVarInfoSet::Optional | RMetaVarInfoSet::Aliases);
    // The table is the outer loop, so its order outranks the column order: an earlier entry
    // matching column 9 beats a later entry matching column 2.
    for (const RMetaVarInfo& info : optionalAndAliases.infoListFor(variable->type()))
        for (int i = 0; i < labels.size(); ++i)
            if (!dataColumn[size_t(i)] && labels.at(i).startsWith(info.label, Qt::CaseInsensitive)
                && !containsDateKeyWords(labels.at(i))) {
                conversionType = info.conversionType;
                return i;
            }
    QStringList keys;
    if (variable->type() == QELVariable::METALATITUDE)
        keys = QStringList {"degree_n", "degrees_n", "latitude"};
    else if (variable->type() == QELVariable::METALONGITUDE)
        keys = QStringList {"degree_e", "degrees_e", "longitude"};
    // Here the columns are the outer loop, so the leftmost column holding one of the key words
    // wins. For other variable types keys is empty and the loop does not start.
    for (int i = 0; i < labels.size() && !keys.isEmpty(); ++i)
        for (const QString& key : qAsConst(keys))
            if (!dataColumn[size_t(i)] && labels.at(i).contains(key, Qt::CaseInsensitive)) {
                const int entry = identifyConversion(labels.at(i), &metaVarConversionInfos);
                if (entry >= 0)
                    conversionType = metaVarConversionInfos.at(entry).code;
                return i;
            }
    return -1;
}

// The sources are tried in falling rank: the header's declaration, the qualifier inside the label,
// the caller's labelProperties. True means that one of them applied. False means that the outputs
// hold defaults, perhaps adjusted for time columns, which the caller may replace by better
// knowledge.
bool RSpreadSheetFileReader::varPropertiesFor(int column, QELVariable::VarType& varType,
                                              QELVariable::ValueType& valueType, int& byteSize, int& decimals,
                                              QELQualityFlagSet::QFSetID& qfScheme, QString& comment, bool& isPrimary,
                                              const QMap<QString, QString>* labelProperties) const
{
    QELCompositeLabel::defaultVarProperties(varType, valueType, byteSize, decimals, qfScheme, isPrimary);
    comment.clear();
    const QString key = declarationKey(column);
    const RVarProperties* declared = declarationOf(column);
    if (declared) {
        varType = declared->varType;
        valueType = declared->valueType;
        byteSize = declared->byteSize;
        decimals = declared->significantDigits;
        qfScheme = declared->qfSetId;
        comment = declared->comment;
        isPrimary = declared->isPrimary;
        return true;
    }
    // These adjustments come before the qualifier and labelProperties are looked at, so that
    // explicit properties can still override them.
    if (labels.at(column).startsWith(QLatin1String("time_ISO8601"), Qt::CaseInsensitive)) {
        valueType = QELVariable::DOUBLE;
        byteSize = 8;
        decimals = 4;
        isPrimary = true;
    } else if (valueType == QELVariable::FLOAT && column < unitsLabels.size()
               && isRelativeTimeUnits(unitsLabels.at(column))) {
        valueType = QELVariable::DOUBLE;
        byteSize = 8;
    }
    const QString qualifier = QELCompositeLabel(labels.at(column)).qualifierLabel();
    if (!qualifier.isEmpty()) {
        QELCompositeLabel::varProperties(qualifier, varType, valueType, byteSize, decimals, qfScheme, isPrimary);
        return true;
    }
    if (labelProperties && !labelProperties->value(key).isEmpty()) {
        QELCompositeLabel::varProperties(labelProperties->value(key), varType, valueType, byteSize, decimals, qfScheme,
                                         isPrimary);
        return true;
    }
    return false;
}

// Returns the column's existing variable if there is one, in which case labelProperties has no
// effect. This keeps one variable per column although several steps of the analysis may ask for
// the same column.
RImportVariable* RSpreadSheetFileReader::importVarFor(int column, const QMap<QString, QString>* labelProperties)
{
    const bool indexed = column >= 0 && size_t(column) < columnVars.size();
    if (RImportVariable* v = indexed ? columnVars[size_t(column)] : findImportVarFor(column))
        return v;
    ColumnProperties p;
    varPropertiesFor(column, p.varType, p.valueType, p.byteSize, p.decimals, p.qfScheme, p.comment, p.primary,
                     labelProperties);
    RImportVariable* v = createImportVar(column, nameLabels.at(column), unitsLabels.at(column), p.decimals, p.varType,
                                         p.valueType, p.byteSize, p.qfScheme, p.comment);
    // Without this entry the later steps would take the column for free and judge it again.
    if (indexed)
        columnVars[size_t(column)] = v;
    return v;
}

// Needs the final labels, and must run before the first importVarFor of an analysis, because the
// size of columnVars decides whether that method uses the table.
void RSpreadSheetFileReader::buildAnalysisLookups()
{
    // Every variable the analysis makes is made by importVarFor, for its column.
    columnVars.assign(size_t(labels.size()), nullptr);
    firstColumnOfLabel.clear();
    firstColumnOfLabel.reserve(labels.size());
    varColumnsLeft.assign(size_t(labels.size()), -1);
    int left = -1;
    for (int i = 0; i < labels.size(); ++i) {
        // Stored before left moves on, so that a column is not its own neighbour. Labels "Depth",
        // "QF", "Temp", "Temp_err" give -1, 0, 0, 2.
        varColumnsLeft[size_t(i)] = left;
        if (!isAncillaryLabel(labels.at(i)))
            left = i;
    }
    // The first column of a label wins, as a search from the left finds it.
    for (int i = labels.size() - 1; i >= 0; --i)
        firstColumnOfLabel.insert(labels.at(i), i);
    // The entries point into varProperties, metaDeclarations and dataDeclarations, so these maps
    // must not change until dropAnalysisLookups has run.
    declarations = columnDeclarations();
}

std::vector<RSpreadSheetFileReader::ColumnDeclaration> RSpreadSheetFileReader::columnDeclarations() const
{
    // A label declared for a meta and a data variable (a trajectory's positions) names the meta
    // column first: its first column takes the meta declaration, its later columns hold samples
    // and take the data declaration. A single column of such a label takes the declaration given
    // last, and holds no samples of its own.
    QStringList keys;
    keys.reserve(labels.size());
    QHash<QString, int> columnsOfBoth;
    // A pass of its own, because the first column of a label can be judged only when it is known
    // whether more columns of that label follow.
    for (int i = 0; i < labels.size(); ++i) {
        keys << declarationKey(i);
        if (metaDeclarations.contains(keys.last()) && dataDeclarations.contains(keys.last()))
            ++columnsOfBoth[keys.last()];
    }
    std::vector<ColumnDeclaration> result(size_t(labels.size()));
    QSet<QString> seen;
    for (int i = 0; i < keys.size(); ++i) {
        const QString& key = keys.at(i);
        const bool later = seen.contains(key);
        // 0 for a label that is not declared both ways, else the number of its columns. If "Lon"
        // is declared both ways and heads columns 2 and 7, the count is 2: column 2 takes the meta
        // declaration, and column 7 the data declaration and holds samples.
        const int ofBoth = columnsOfBoth.value(key);
        const QMap<QString, RVarProperties>* from = &varProperties;
        if (ofBoth > 1)
            from = later ? &dataDeclarations : &metaDeclarations;
        const auto found = from->constFind(key);
        if (found != from->constEnd()) {
            ColumnDeclaration& column = result[size_t(i)];
            column.properties = &found.value();
            // A label declared only as data has ofBoth 0, so each of its columns holds samples,
            // repeated ones included. With ofBoth 1 neither condition in the brackets is met, even
            // if the data declaration came last.
            column.holdsSamples = !QELVariable::isMetaVar(found->varType) && (ofBoth == 0 || later);
        }
        seen.insert(key);
    }
    return result;
}

// column must be a valid index unless declarations covers it, as declarationKey reads the label
// lists unchecked.
const RVarProperties* RSpreadSheetFileReader::declarationOf(int column) const
{
    if (size_t(column) < declarations.size())
        return declarations[size_t(column)].properties;
    const QString key = declarationKey(column);
    // For a label declared both ways the answer depends on the other columns of that label, so a
    // single look-up cannot give it. The pointer outlives the temporary vector because it points
    // into the reader's maps.
    if (metaDeclarations.contains(key) && dataDeclarations.contains(key))
        return column < labels.size() ? columnDeclarations().at(size_t(column)).properties : nullptr;
    const auto found = varProperties.constFind(key);
    return found != varProperties.constEnd() ? &found.value() : nullptr;
}

std::vector<bool> RSpreadSheetFileReader::declaredDataColumnFlags() const
{
    const std::vector<ColumnDeclaration> declared = columnDeclarations();
    std::vector<bool> flags(declared.size(), false);
    for (size_t i = 0; i < declared.size(); ++i)
        flags[i] = declared[i].holdsSamples;
    return flags;
}

// Emptiness is what switches the helpers back to searching, so all four tables must go together.
// clear() alone would keep the vectors' memory, which matters for files of very many columns.
void RSpreadSheetFileReader::dropAnalysisLookups()
{
    columnVars.clear();
    columnVars.shrink_to_fit();
    firstColumnOfLabel.clear();
    varColumnsLeft.clear();
    varColumnsLeft.shrink_to_fit();
    declarations.clear();
    declarations.shrink_to_fit();
}

// Starts from scratch at each call, dropping variables and connections of an earlier one. False
// when no header line is known or when no data variable was found; a file of meta columns alone
// therefore fails.
bool RSpreadSheetFileReader::createImportVarsFromImportFile(RMessageList*, const QMap<QString, QString>* labelProperties)
{
    if (headerLine < 0)
        return false;
    clearImportVarList();
    disconnectTargetVars(metaConnections);
    disconnectTargetVars(dataConnections);
    deleteCollectionInfo();
    primaryImportVar = nullptr;
    sampleQFSetID = 0;
    sampleQfColumnID = -1;
    stationQfColumnID = -1;
    buildAnalysisLookups();
    // Dropped however the analysis ends.
    struct LookupsGuard
    {
        RSpreadSheetFileReader& reader;
        ~LookupsGuard() { reader.dropAnalysisLookups(); }
    } const dropLookups {*this};

    std::map<int, int> recorded; // var type to column
    QELVarPtrList mandatory = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    // The index i also names the target in connectTargetMetaVar, so the order of the mandatory
    // list matters.
    for (int i = 0; i < mandatory.size(); ++i) {
        int conversion = 0;
        const int column = columnID(mandatory.at(i), conversion);
        if (column < 0)
            continue;
        RImportVariable* v = importVarFor(column, labelProperties);
        // The type is set explicitly, since a column that the header does not declare may have
        // been made with the default type.
        v->setType(mandatory.at(i)->type());
        connectTargetMetaVar(i, new RVarConnector(v, ConversionType(conversion), 1.0, 0.0,
                                                  RDateTime(0, 1, 1, 0, 0, 0), QString()));
        recorded[mandatory.at(i)->type()] = column;
    }
    mandatory.clear();

    // Year, month and day suffice for a date; the time of day is not asked for.
    const bool haveDate = recorded.count(QELVariable::METAYEAR) && recorded.count(QELVariable::METAMONTH)
        && recorded.count(QELVariable::METADAY);
    bool dateColumns = haveDate;
    if (!haveDate) {
        static const RMetaVarInfoSet aliases(RMetaVarInfoSet::Aliases);
        // The loop goes on after a match, so a date and a time of day in separate columns are both
        // connected.
        for (int l = 0; l < labels.size(); ++l) {
            if (columnVars[size_t(l)] || isDeclaredDataColumn(l))
                continue;
            const int entry = aliases.firstMatchingIndex(labels.at(l), false);
            if (entry < 0)
                continue;
            RImportVariable* v = importVarFor(l, labelProperties);
            // The column supplies parts of the time through its conversion, so it does not get the
            // type of one single time variable.
            v->setType(QELVariable::METABASIC);
            connectTargetTimeMetaVars(ConversionType(aliases.at(entry).conversionType), v, metaConnections);
        }
    }

    static const RMetaVarInfoSet mandatoryAndOptional(RMetaVarInfoSet::Mandatory | RMetaVarInfoSet::Optional);
    static const RMetaVarInfoSet all(RMetaVarInfoSet::Mandatory | RMetaVarInfoSet::Optional | RMetaVarInfoSet::Aliases);
    const int cf5Mandatory = RMetaVarInfoSet::mandatoryMetaVarCount(QELCF5);
    for (int l = 0; l < labels.size(); ++l) {
        ColumnProperties p;
        const bool found = varPropertiesFor(l, p.varType, p.valueType, p.byteSize, p.decimals, p.qfScheme, p.comment,
                                            p.primary, labelProperties);
        const bool declaredData = isDeclaredDataColumn(l);
        const int entry = declaredData ? -1 : mandatoryAndOptional.firstMatchingIndex(labels.at(l), true);
        // Declared or qualified as meta but not a known label: the column gets a variable, yet no
        // connection here, and it cannot become the primary variable.
        if (entry < 0 && QELVariable::isMetaVar(p.varType)) {
            importVarFor(l, labelProperties);
            continue;
        }
        // Entries below cf5Mandatory were handled by the mandatory step above and fall through to
        // the tests below.
        if (entry >= cf5Mandatory) {
            const RMetaVarInfo& info = mandatoryAndOptional.at(entry);
            RImportVariable* v = importVarFor(l, labelProperties);
            v->setType(info.varType);
            // The table's value type, decimals and flag set replace mere defaults, but not
            // properties that the header, the label or the caller gave.
            if (!found) {
                v->setValueType(info.valueType, unsigned(info.byteSize));
                v->setDecimalCount(info.decimalCount);
                v->setQFSet(info.qfSetID);
            }
            recorded[info.varType] = l;
            continue;
        }
        if (columnVars[size_t(l)])
            continue;
        const int anyEntry = declaredData ? -1 : all.firstMatchingIndex(labels.at(l), true);
        // A label of a known meta type that has no column yet is left without a variable. If the
        // type is already recorded, as for a second "Latitude" column, the column goes on and can
        // become a data variable.
        if (anyEntry >= 0 && !recorded.count(all.varTypeAt(anyEntry)))
            continue;
        if (declaredData || dateColumns || identifyTimeConversion(labels.at(l), &metaVarConversionInfos) < 0) {
            // Ancillary columns get no variable of their own; the last loop attaches them to their
            // parent's. Columns with blank labels are dropped.
            if (isAncillaryLabel(labels.at(l)) || labels.at(l).trimmed().isEmpty())
                continue;
            RImportVariable* v = importVarFor(l, labelProperties);
            // The first data variable is a provisional choice that a column marked primary
            // replaces. With several marked, the last one wins.
            if (!primaryImportVar || p.primary)
                primaryImportVar = v;
            continue;
        }
        // The first column recognised as a time stands for all six parts and gets no variable
        // here. With dateColumns set, further time columns are treated as data.
        for (QELVariable::VarType t : {QELVariable::METAYEAR, QELVariable::METAMONTH, QELVariable::METADAY,
                                       QELVariable::METAHOUR, QELVariable::METAMINUTE, QELVariable::METASECOND})
            recorded[t] = l;
        dateColumns = true;
    }

    // Runs after all variables exist, because an ancillary column may stand left of the parent it
    // names.
    for (int j = 0; j < labels.size(); ++j) {
        const QString& label = labels.at(j);
        if (!isAncillaryLabel(label))
            continue;
        const int parent = parentColumnIDFor(label, j);
        if (parent == -3) {
            sampleQfColumnID = j;
            sampleQFSetID = qfSchemaID(label);
        } else if (parent == -2) {
            stationQfColumnID = j;
            stationQFSetID = qfSchemaID(label);
        } else if (RImportVariable* v = parent >= 0 ? columnVars[size_t(parent)] : nullptr) {
            // setOrigin writes all four columns at once, so the present ones are read first and
            // passed back unchanged where this label adds nothing.
            int qf = v->origin2(), err = v->origin3(), info = v->origin4();
            if (isQfLabel(label)) {
                // The first flag column of a parent is kept and also decides its flag set, whereas
                // for error and info columns the last one wins.
                if (qf < 0) {
                    qf = j;
                    v->setQFSet(QELQualityFlagSet::QFSetID(qfSchemaID(label)));
                }
            } else if (isErrorLabel(label)) {
                err = j;
            } else if (isInfoLabel(label)) {
                info = j;
            }
            v->setOrigin(v->infileID(), qf, err, info);
        }
    }
    return primaryImportVar != nullptr;
}

bool RSpreadSheetFileReader::autoConnectTargetMetaVars(const QELCollectionInfo* target)
{
    if (!target)
        return false;
    // Judged for all columns at once: one by one, a label declared for a meta and a data variable
    // searched every column left of each of its columns.
    const std::vector<bool> declaredData = declaredDataColumnFlags();
    QList<RImportVariable*> candidates;
    for (RImportVariable* v : qAsConst(importVars)) {
        // Variables without a column in the file, and null entries, get -1 here and stay
        // candidates; the base class decides about them.
        const int column = v ? v->infileID() : -1;
        if (column >= 0 && size_t(column) < declaredData.size() && declaredData[size_t(column)])
            continue;
        candidates << v;
    }
    return RFileReader::autoConnectTargetMetaVars(target->metaVars(), candidates, metaConnections);
}
