#include "collops/RKeyVarInfo.h"

#include "util/QEL.h"
#include "util/RConfig.h"

namespace {

const char* const keyVarGroup = "Key Variables";

struct KeyVarLabel
{
    KeyVarID id;
    const char* label;
};

const KeyVarLabel primaryLabels[] = {
    {KVNumerator, "Numerator"},
    {KVDenominator, "Denominator"},
    {KVDifferentiated, "Variable to be differentiated"},
    {KVIntegrated, "Variable to be integrated"},
    {KVInterpolated, "Variable to be interpolated"},
    {KVVariable, "Variable"},
    {KVTimeVariable, "Time Variable"},
    {KVOutputPressure, "Variable with output pressure values"},
    {KVOutputTemperature, "Variable with output temperature values"},
    {KVAbsoluteSalinity, "Absolute Salinity [g/kg]"},
    {KVConservativeTemperature, "Conservative Temperature [degC]"},
    {KVPressure, "Pressure in Water Column [db]"},
    {KVDepth, "Depth in Water Column [m]"},
    {KVTemperature, "Temperature [degC]"},
    {KVPotTemperature, "Pot. Temperature [degC] (any ref.)"},
    {KVSalinity, "Practical Salinity [psu]"},
    {KVOxygen, "Oxygen [~$m~#mol/kg]"},
    {KVPhosphate, "Phosphate [~$m~#mol/kg]"},
    {KVNitrate, "Nitrate [~$m~#mol/kg]"},
    {KVSilicate, "Silicate [~$m~#mol/kg]"},
    {KVTCO2, "Total Dissolved Inorganic Carbon [~$m~#mol/kg]"},
    {KVAlkalinity, "Total Alkalinity [~$m~#mol/kg]"},
    {KVCFC11, "CFC-11 [pmol/kg]"},
    {KVCFC12, "CFC-12 [pmol/kg]"},
    {KVCFC10, "CFC-10 [pmol/kg]"},
    {KVCFC113, "CFC-113 [pmol/kg]"},
    {KVCH4, "CH4 [nmol/kg]"},
    {KVOxygenPerLitre, "Oxygen [ml/l]"},
    {KVPhosphatePerLitre, "Phosphate [~$m~#mol/l]"},
    {KVNitratePerLitre, "Nitrate [~$m~#mol/l]"},
    {KVSilicatePerLitre, "Silicate [~$m~#mol/l]"},
    {KVTCO2PerLitre, "Total Dissolved Inorganic Carbon [~$m~#mol/l]"},
    {KVAlkalinityPerLitre, "Total Alkalinity [~$m~#mol/l]"},
    {KVCFC11PerLitre, "CFC-11 [pmol/l]"},
    {KVCFC12PerLitre, "CFC-12 [pmol/l]"},
    {KVCFC10PerLitre, "CFC-10 [pmol/l]"},
    {KVCFC113PerLitre, "CFC-113 [pmol/l]"},
    {KVCH4PerLitre, "CH4 [nmol/l]"},
    {KVSF6, "SF6 [fmol/kg]"},
    {KVSF6PerLitre, "SF6 [fmol/l]"},
    {KVFCO2, "CO~_2 Fugacity fCO2 [~$m~#Atm]"},
    {KVPCO2, "CO~_2 Partial Pressure pCO2 [~$m~#Atm]"},
    {KVPH, "Seawater pH"},
    {KVPHTotal, "Seawater pH [Total Scale]"},
    {KVPHSWS, "Seawater pH [SWS Scale]"},
    {KVPHFree, "Seawater pH [Free Scale]"},
    {KVInputPressure, "Variable with fCO2, pCO2 or pH input pressure values"},
    {KVInputTemperature, "Variable with fCO2, pCO2 or pH input temperature values"},
    {KVConductivity, "Conductivity [mS/cm]"},
};

// Older and outside names under which an association may already exist. A later entry of a
// key is tried before the earlier ones.
const KeyVarLabel alternativeLabels[] = {
    {KVAlkalinity, "ALKALI [UMOL/KG]"},
    {KVDepth, "Depth [m]"},
    {KVNitrate, "NITRAT [UMOL/KG]"},
    {KVOxygen, "OXYGEN [UMOL/KG]"},
    {KVOxygen, "Oxygen [umol/kg]"},
    {KVPhosphate, "PHOSPHT [UMOL/KG]"},
    {KVPotTemperature, "Pot. Temperature [degrees_C] (any ref.)"},
    {KVSalinity, "Salinity [psu]"},
    {KVAlkalinity, "TALK [~$m~#mol/kg]"},
    {KVTCO2, "TCARBN [UMOL/KG]"},
    {KVTCO2, "TCO2 [~$m~#mol/kg]"},
    {KVTCO2, "TCO~_2 [~$m~#mol/kg]"},
    {KVTemperature, "Temperature [degrees_C]"},
};

constexpr int unknownVar = -1;
constexpr int unavailableVar = -2;

// Generic inputs of derived kinds are asked per use and never remembered.
bool isGenericRole(KeyVarID id)
{
    return id >= KVNumerator && id <= -51;
}

} // namespace

RKeyVarInfo::RKeyVarInfo(const QString& settingsFilePath, int dataVarCount)
    : settingsFilePath(settingsFilePath), dataVarCount(dataVarCount)
{
    init();
    load();
}

RKeyVarInfo::~RKeyVarInfo()
{
    save();
}

QString RKeyVarInfo::label(KeyVarID id)
{
    for (const KeyVarLabel& entry : primaryLabels)
        if (entry.id == id)
            return QString::fromLatin1(entry.label);
    return QString();
}

int RKeyVarInfo::init()
{
    labels.clear();
    for (const KeyVarLabel& entry : primaryLabels) {
        const QString text = QString::fromLatin1(entry.label);
        labels.insert(entry.id, text);
        associations.insert(text, unknownVar);
    }
    altLabels.clear();
    for (const KeyVarLabel& entry : alternativeLabels)
        altLabels.insert(entry.id, QString::fromLatin1(entry.label));
    return labels.size();
}

int RKeyVarInfo::load()
{
    RConfig config(settingsFilePath, nullptr, QString::fromLatin1(keyVarGroup));
    int count = 0;
    const QStringList keys = config.groupEntryKeys();
    for (const QString& key : keys) {
        // A damaged value must not pass for data variable 0: it stays unknown and is asked again.
        const QString text = config.getEntry(key);
        bool ok = text.isEmpty();
        const int value = ok ? unknownVar : text.toInt(&ok, 10);
        if (!ok || value < unavailableVar)
            continue;
        associations.insert(key, value);
        ++count;
    }
    modified = false;
    return count;
}

int RKeyVarInfo::save()
{
    if (!modified)
        return 0;
    RConfig config(settingsFilePath, nullptr, QString::fromLatin1(keyVarGroup));
    int count = 0;
    for (auto it = associations.cbegin(); it != associations.cend(); ++it) {
        // Derived kinds' inputs and the computed outputs belong to one session, not to the collection.
        KeyVarID id;
        if (keyVarOf(it.key(), id) && id < 0)
            continue;
        if (it.value() < dataVarCount) {
            config.setEntry(it.key(), it.value());
            ++count;
        }
    }
    config.write();
    return count;
}

void RKeyVarInfo::reset()
{
    for (auto it = associations.begin(); it != associations.end(); ++it)
        it.value() = unknownVar;
    modified = true;
}

bool RKeyVarInfo::isIdentified(const QString& label, int& id) const
{
    const int value = associations.value(label, QEL::missINT32);
    id = value >= 0 ? value : QEL::missINT32;
    return value >= 0 || value == unavailableVar;
}

int RKeyVarInfo::varID(const QString& label, const IdentifyCallback& identify)
{
    int id = QEL::missINT32;
    if (isIdentified(label, id))
        return id;
    if (!identify)
        return QEL::missINT32;

    const bool chosen = identify(label, &id);
    KeyVarID keyVar;
    if (keyVarOf(label, keyVar) && isGenericRole(keyVar))
        return id >= 0 ? id : QEL::missINT32;

    // A callback that claims a choice without giving an id has chosen nothing.
    if (chosen && id >= 0) {
        associations.insert(label, id);
        modified = true;
    } else if (id == unavailableVar) {
        associations.insert(label, unavailableVar);
        modified = true;
    }
    return id >= 0 ? id : QEL::missINT32;
}

int RKeyVarInfo::varID(KeyVarID keyVar, const IdentifyCallback& identify)
{
    const QString primary = labels.value(keyVar);
    // An empty label would be asked for and stored as an entry without a key.
    if (primary.isEmpty())
        return QEL::missINT32;
    int id = QEL::missINT32;
    if (isIdentified(primary, id))
        return id;

    // An association under an older label is taken over once under the primary label.
    const QList<QString> alternatives = altLabels.values(keyVar);
    for (const QString& alternative : alternatives) {
        if (isIdentified(alternative, id)) {
            associations.insert(primary, id == QEL::missINT32 ? unavailableVar : id);
            modified = true;
            return id;
        }
    }
    return varID(primary, identify);
}

void RKeyVarInfo::setVarID(KeyVarID keyVar, int varId)
{
    const QString primary = labels.value(keyVar);
    if (primary.isEmpty() || varId < unavailableVar)
        return;
    associations.insert(primary, varId);
    modified = true;
}

RKeyVarInfo::KeyVarMap RKeyVarInfo::keyVarIDMap() const
{
    return primaryAssociations(true);
}

RKeyVarInfo::KeyVarMap RKeyVarInfo::associatedVarIdsByKeyvarIds() const
{
    return primaryAssociations(false);
}

bool RKeyVarInfo::keyVarOf(const QString& label, KeyVarID& id) const
{
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        if (it.value() == label) {
            id = it.key();
            return true;
        }
    }
    return false;
}

RKeyVarInfo::KeyVarMap RKeyVarInfo::primaryAssociations(bool withUnknown) const
{
    KeyVarMap result;
    for (auto it = associations.cbegin(); it != associations.cend(); ++it) {
        KeyVarID id;
        if (!keyVarOf(it.key(), id) || (!withUnknown && it.value() == unknownVar))
            continue;
        result.insert(id, it.value());
    }
    return result;
}
