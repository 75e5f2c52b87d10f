// Association of import variables with target collection variables: the automatic passes, the
// re-use of chosen associations, the association settings file and the distribution of date and
// time columns over the date and time meta variables.

#include "import/RFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELVarPtrList.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "import/RVarConnectorQuantities.h"
#include "util/Formatting.h"
#include "util/RConfig.h"
#include "util/RMessageList.h"

#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// The first index of each folded name, of each folded name and unit and of each type in a list
// of target variables, built once so that associating many import variables stays linear; the
// answers are those of the list's own case-blind searches (a text absent folded is absent; one
// whose folded match does not compare equal, which only text that is no valid UTF-16 can give, is
// searched in the list).
class TargetIndex
{
public:
    // The index of the list as it is now. Every file of an import is associated with the same
    // target, and building the index folds each of its names: the last two indexes are kept for
    // as long as the list holds the same variables with the same labels and types.
    static std::shared_ptr<const TargetIndex> of(const QELVarPtrList& vars)
    {
        thread_local std::shared_ptr<const TargetIndex> kept[2];
        thread_local int older = 0;
        for (const auto& index : kept)
            if (index && index->describes(vars))
                return index;
        kept[older] = std::make_shared<const TargetIndex>(vars);
        const std::shared_ptr<const TargetIndex> made = kept[older];
        older = 1 - older;
        return made;
    }

    explicit TargetIndex(const QELVarPtrList& vars)
    {
        names.reserve(vars.size());
        fullNames.reserve(vars.size());
        labels.reserve(size_t(vars.size()));
        for (const QELVariable* v : vars)
            labels.push_back({v, v->nameLabel(), v->unitLabel(), int(v->type())});
        for (int i = vars.size() - 1; i >= 0; --i) {
            const Labels& l = labels[size_t(i)];
            const QString name = caseFoldedText(l.name);
            names.insert(name, i);
            fullNames.insert(qMakePair(name, caseFoldedText(l.units)), i);
            types.insert(l.type, i);
        }
    }
    int indexOf(const QELVarPtrList& list, const QString& name, const QString& units) const
    {
        const int i = fullNames.value(qMakePair(caseFoldedText(name), caseFoldedText(units)), -1);
        if (i < 0 || list.at(i)->compareFullName(name, units, Qt::CaseInsensitive))
            return i;
        return list.indexOf(name, units, Qt::CaseInsensitive);
    }
    int indexOfName(const QELVarPtrList& list, const QString& name) const
    {
        const int i = names.value(caseFoldedText(name), -1);
        if (i < 0 || list.at(i)->compareName(name, Qt::CaseInsensitive))
            return i;
        return list.indexOfName(name, Qt::CaseInsensitive);
    }
    int indexOf(QELVariable::VarType type) const { return types.value(int(type), -1); }

private:
    // The labels as indexed, held so that their texts stay allocated: a label changed since
    // has other text data, so sharing it with the held one means it is unchanged.
    struct Labels
    {
        const QELVariable* var;
        QString name;
        QString units;
        int type;
    };

    bool describes(const QELVarPtrList& vars) const
    {
        if (size_t(vars.size()) != labels.size())
            return false;
        for (int i = 0; i < vars.size(); ++i) {
            const QELVariable* v = vars.at(i);
            const Labels& l = labels[size_t(i)];
            if (v != l.var || !v || int(v->type()) != l.type || !v->nameLabel().isSharedWith(l.name)
                || !v->unitLabel().isSharedWith(l.units))
                return false;
        }
        return true;
    }

    std::vector<Labels> labels;
    QHash<QString, int> names;
    QHash<QPair<QString, QString>, int> fullNames;
    QHash<int, int> types;
};

enum class KeyGroup { None, Date, Time, DateTime, Year };

// The keys of cruise to second are fixed positions of every target description.
QList<int> keysOf(KeyGroup group)
{
    switch (group) {
    case KeyGroup::Date:
        return {QELVariable::YEARID, QELVariable::MONTHID, QELVariable::DAYID};
    case KeyGroup::Time:
        return {QELVariable::HOURID, QELVariable::MINUTEID, QELVariable::SECONDID};
    case KeyGroup::DateTime:
        return {QELVariable::YEARID, QELVariable::MONTHID,  QELVariable::DAYID,
                QELVariable::HOURID, QELVariable::MINUTEID, QELVariable::SECONDID};
    case KeyGroup::Year:
        return {QELVariable::YEARID};
    case KeyGroup::None:
        break;
    }
    return {};
}

bool isOneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// What one column with this conversion can fill when it is found by its label: a value that
// counts from a reference or carries a fraction holds a whole date and time.
KeyGroup timeColumnGroup(int conversion)
{
    if (isOneOf(conversion, {-1, 2, 5, 50, 51, 53, 54, 56}))
        return KeyGroup::Date;
    if (isOneOf(conversion, {3, 4, 6, 7, 8, 9, 11, 30, 31, 32, 33, 34, 35, 52, 55}))
        return KeyGroup::DateTime;
    if (isOneOf(conversion, {12, 13, 14, 15, 16, 17, 18, 40}))
        return KeyGroup::Time;
    return conversion == CnvYearOnly ? KeyGroup::Year : KeyGroup::None;
}

// What a conversion the user picks for one target feeds; the kinds that only the extraction of
// one value can resolve stay with the chosen target.
KeyGroup chosenConversionGroup(int conversion)
{
    if (isOneOf(conversion, {-1, 2, 5, 7, 8, 9, 10, 11, 50, 51, 53, 54, 56}))
        return KeyGroup::Date;
    if (isOneOf(conversion, {3, 4, 6, 31, 32, 33, 34, 35, 52}))
        return KeyGroup::DateTime;
    if (isOneOf(conversion, {12, 13, 14, 15, 16, 17, 40}))
        return KeyGroup::Time;
    return KeyGroup::None;
}

bool isDateOrTimeType(QELVariable::VarType type)
{
    switch (type) {
    case QELVariable::METADAY:
    case QELVariable::METAMINUTE:
    case QELVariable::METAMONTH:
    case QELVariable::METAHOUR:
    case QELVariable::METAYEAR:
    case QELVariable::METASECOND:
        return true;
    default:
        return false;
    }
}

RVarConnector* plainConnector(RImportVariable* v)
{
    return new RVarConnector(v, CnvIdentity, 1.0, 0.0, RDateTime(), QString());
}

bool hasKeys(const RFileReader::ConnectionMap& map, int first, int last)
{
    for (int key = first; key <= last; ++key)
        if (!map.contains(key))
            return false;
    return true;
}

bool hasColumnUnder(const RFileReader::ConnectionMap& map, int key)
{
    const RVarConnector* c = map.value(key);
    return c && c->importVariable();
}

bool primaryConnected(const QELCollectionInfo* target, const RFileReader::ConnectionMap& map)
{
    return target && map.value(target->primaryVarID()) != nullptr;
}

} // namespace

void RFileReader::connectConvertToTargetVar(int id, RVarConnector* connector, ConnectionMap& map)
{
    if (!connector)
        return;
    QList<int> keys = keysOf(chosenConversionGroup(connector->conversionType()));
    if (keys.isEmpty())
        keys.append(id);
    QList<RVarConnector*> clones;
    for (int i = 0; i < keys.size(); ++i)
        clones.append(connector->createClone());
    // The map may hold the connector itself; releasing it there frees it with its keys.
    const auto held = std::find(map.cbegin(), map.cend(), connector);
    if (held != map.cend())
        disconnectTargetVar(held.key(), map);
    else
        delete connector;
    for (int i = 0; i < keys.size(); ++i)
        connectTargetVar(keys.at(i), clones.at(i), map);
}

void RFileReader::connectTargetTimeMetaVars(ConversionType conversion, RImportVariable* variable, ConnectionMap& map)
{
    const QList<int> keys = keysOf(timeColumnGroup(conversion));
    if (!variable || keys.isEmpty())
        return;
    RDateTime reference;
    const QString units = variable->unitLabel();
    // A reference that cannot be read would date every value from year 0.
    if (units.contains(QLatin1String("since"), Qt::CaseInsensitive)
        && (!reference.setDateTime(units.toUtf8().constData()) || !reference.isValid()))
        return;
    auto* connector = new RVarConnector(variable, conversion, 1.0, 0.0, reference, QString());
    for (int key : keys)
        connectTargetVar(key, connector, map);
}

bool RFileReader::hasLatLonMetaVarConnections(const ConnectionMap& map)
{
    return map.contains(QELVariable::LONGITUDEID) && map.contains(QELVariable::LATITUDEID);
}

bool RFileReader::hasMandatoryMetaVarConnections(const ConnectionMap& map)
{
    return hasKeys(map, QELVariable::CRUISEID, QELVariable::DAYID);
}

bool RFileReader::autoConnectTargetDataVars(const QELCollectionInfo* target)
{
    disconnectTargetVars(dataConnections);
    if (!target)
        return false;
    autoConnectTargetDataVars(target->dataVars(), importVars, dataConnections);
    return primaryConnected(target, dataConnections);
}

bool RFileReader::autoConnectTargetDataVars(const QELVarPtrList& targetDataVars, const QList<RImportVariable*>& vars,
                                            ConnectionMap& map)
{
    const auto held = TargetIndex::of(targetDataVars);
    const TargetIndex& targets = *held;
    QSet<const RImportVariable*> used;
    for (RImportVariable* v : vars) {
        if (!v || v->isMetaVar())
            continue;
        const int id = targets.indexOf(targetDataVars, v->nameLabel(), v->unitLabel());
        if (id >= 0 && !map.contains(id)) {
            connectTargetVar(id, plainConnector(v), map);
            used.insert(v);
        }
    }
    // Then the same quantity under the field's other names and spellings of its unit ("Pressure,
    // Digiquartz [db]" for CTDPRS [DBAR]), the target's best name for it first.
    std::vector<VarQuantities::Kind> kinds;
    for (RImportVariable* v : vars) {
        if (!v || v->isMetaVar() || used.contains(v))
            continue;
        const VarQuantities::Kind kind = VarQuantities::kindOf(*v);
        if (kind.quantity < 0)
            continue;
        if (kinds.empty())
            for (const QELVariable* target : targetDataVars)
                kinds.push_back(target ? VarQuantities::kindOf(*target) : VarQuantities::Kind());
        int best = -1;
        int bestRank = 0;
        for (int id = 0; id < targetDataVars.size(); ++id) {
            const int rank = map.contains(id) ? 0 : VarQuantities::matchRank(kind, kinds[size_t(id)]);
            if (rank > bestRank) {
                best = id;
                bestRank = rank;
            }
        }
        if (best >= 0) {
            connectTargetVar(best, plainConnector(v), map);
            used.insert(v);
        }
    }
    return !map.isEmpty();
}

RVarConnector* RFileReader::connectorLike(const RVarConnector* chosen, bool overrideNameRules) const
{
    if (!chosen->importVariable())
        return new RVarConnector(chosen->defaultText());
    RImportVariable* v = findImportVarByVar(chosen->importVariable());
    if (!v)
        return nullptr;
    if (!overrideNameRules)
        return new RVarConnector(v, chosen->conversionType(), chosen->factor(), chosen->offset(),
                                 chosen->referenceDateTime(), QString());
    // Set after construction: the user's choice holds over what the variable's name implies.
    auto* connector = plainConnector(v);
    connector->setConversion(chosen->conversionType(), chosen->factor(), chosen->offset(), chosen->referenceDateTime());
    return connector;
}

bool RFileReader::autoConnectTargetDataVars(const QELCollectionInfo* target, const ChosenConnections& chosen)
{
    disconnectTargetVars(dataConnections);
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it) {
        RVarConnector* connector = it.value() ? connectorLike(it.value(), true) : nullptr;
        if (!connector)
            continue;
        connectTargetDataVar(it.key(), connector);
        const ConversionType type = connector->conversionType();
        if (type == CnvPressureToDepth || type == CnvDepthToPressure || type == CnvPotentialToInSituTemperature)
            hasSpecialConversions = true;
    }
    return primaryConnected(target, dataConnections);
}

bool RFileReader::autoConnectTargetMetaVars(const QELCollectionInfo* target)
{
    if (!target)
        return false;
    return autoConnectTargetMetaVars(target->metaVars(), importVars, metaConnections);
}

bool RFileReader::autoConnectTargetMetaVars(const QELVarPtrList& targetMetaVars, const QList<RImportVariable*>& vars,
                                            ConnectionMap& map)
{
    QSet<const RImportVariable*> associated;
    const auto held = TargetIndex::of(targetMetaVars);
    const TargetIndex& targets = *held;
    for (RImportVariable* v : vars) {
        if (!v || v->type() <= QELVariable::METABASIC || isDateOrTimeType(v->type()))
            continue;
        const int id = targets.indexOf(v->type());
        if (id < 0)
            continue;
        connectTargetVar(id, plainConnector(v), map);
        associated.insert(v);
    }
    for (RImportVariable* v : vars) {
        if (!v || associated.contains(v))
            continue;
        int id = targets.indexOf(targetMetaVars, v->nameLabel(), v->unitLabel());
        if (id < 0)
            id = targets.indexOfName(targetMetaVars, v->nameLabel());
        if (id < 0)
            continue;
        connectTargetVar(id, plainConnector(v), map);
        associated.insert(v);
    }
    const bool hasDate = hasColumnUnder(map, QELVariable::YEARID) && hasColumnUnder(map, QELVariable::MONTHID)
        && hasColumnUnder(map, QELVariable::DAYID);
    if (!hasDate) {
        const RMetaVarInfoSet catalogue(RMetaVarInfoSet::Aliases);
        for (RImportVariable* v : vars) {
            if (!v || associated.contains(v))
                continue;
            const int entry = catalogue.firstMatchingIndex(v->fullLabel(), false);
            if (entry >= 0)
                connectTargetTimeMetaVars(static_cast<ConversionType>(catalogue.at(entry).conversionType), v, map);
        }
    }
    return hasLatLonMetaVarConnections(map);
}

bool RFileReader::autoConnectTargetMetaVars(const QELCollectionInfo*, const ChosenConnections& chosen)
{
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        if (RVarConnector* connector = it.value() ? connectorLike(it.value(), false) : nullptr)
            connectTargetMetaVar(it.key(), connector);
    return hasLatLonMetaVarConnections(metaConnections);
}

void RFileReader::autoConnectTargetMetaVarsFromFile(const QELCollectionInfo* target, const QString& fileName,
                                                    RMessageList* messages)
{
    static const QString group = QStringLiteral("MetaVar Connections");
    const QString path = userFileDirPath() + fileName;
    if (!target || fileName.isEmpty() || !QFileInfo(path).isFile())
        return;
    // Read only: the object is never changed, so it never writes itself back.
    RConfig settings(path);
    if (!settings.hasGroup(group))
        return;
    settings.setGroup(group);
    const QELVarPtrList metaVars = target->metaVars();
    messages = runMessages(messages);
    const QString line = fileName + QStringLiteral(": %1 = %2");
    for (const QString& label : settings.groupEntryKeys()) {
        const int id = metaVars.indexOf(label, Qt::CaseInsensitive);
        const QString value = settings.getEntry(label).trimmed();
        if (id < 0 || value.isEmpty())
            continue;
        RVarConnector* connector = nullptr;
        if (value.size() >= 2 && value.startsWith(QLatin1Char('<')) && value.endsWith(QLatin1Char('>'))) {
            RImportVariable* v = findImportVarByName(value.mid(1, value.size() - 2));
            if (!v)
                continue;
            connector = plainConnector(v);
        } else {
            connector = new RVarConnector(value);
        }
        connectTargetMetaVar(id, connector);
        // The file travels with downloaded data and overrides the user's choice: the log shows it.
        if (messages)
            messages->appendInfoMsg(line.arg(metaVars.at(id)->fullLabel(), value));
    }
}
