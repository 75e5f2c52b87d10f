#pragma once

#include "util/CBFunctor.h"

#include <QMap>
#include <QMultiMap>
#include <QString>

// Roles of the key variables that computations look up in a collection; the
// comments give each role's catalogue label. The values are stored in settings
// and templates: never renumber them.
enum KeyVarID : int {
    // Generic inputs of derived kinds.
    KVNumerator = -100, // "Numerator"
    KVDenominator = -99, // "Denominator"
    KVDifferentiated = -98, // "Variable to be differentiated"
    KVIntegrated = -97, // "Variable to be integrated"
    KVInterpolated = -96, // "Variable to be interpolated"
    KVVariable = -95, // "Variable"
    KVTimeVariable = -94, // "Time Variable"
    // Outputs of the carbonate system and of the TEOS-10 salinity and temperature.
    KVOutputPressure = -50, // "Variable with output pressure values"
    KVOutputTemperature = -49, // "Variable with output temperature values"
    KVAbsoluteSalinity = -48, // "Absolute Salinity [g/kg]"
    KVConservativeTemperature = -47, // "Conservative Temperature [degC]"
    // Physical quantities; 5 to 15 per kilogram, 16 to 26 per litre.
    KVPressure = 0, // "Pressure in Water Column [db]"
    KVDepth = 1, // "Depth in Water Column [m]"
    KVTemperature = 2, // "Temperature [degC]"
    KVPotTemperature = 3, // "Pot. Temperature [degC] (any ref.)"
    KVSalinity = 4, // "Practical Salinity [psu]"
    KVOxygen = 5, // "Oxygen [~$m~#mol/kg]"
    KVPhosphate = 6, // "Phosphate [~$m~#mol/kg]"
    KVNitrate = 7, // "Nitrate [~$m~#mol/kg]"
    KVSilicate = 8, // "Silicate [~$m~#mol/kg]"
    KVTCO2 = 9, // "Total Dissolved Inorganic Carbon [~$m~#mol/kg]"
    KVAlkalinity = 10, // "Total Alkalinity [~$m~#mol/kg]"
    KVCFC11 = 11, // "CFC-11 [pmol/kg]"
    KVCFC12 = 12, // "CFC-12 [pmol/kg]"
    KVCFC10 = 13, // "CFC-10 [pmol/kg]"
    KVCFC113 = 14, // "CFC-113 [pmol/kg]"
    KVCH4 = 15, // "CH4 [nmol/kg]"
    KVOxygenPerLitre = 16, // "Oxygen [ml/l]"
    KVPhosphatePerLitre = 17, // "Phosphate [~$m~#mol/l]"
    KVNitratePerLitre = 18, // "Nitrate [~$m~#mol/l]"
    KVSilicatePerLitre = 19, // "Silicate [~$m~#mol/l]"
    KVTCO2PerLitre = 20, // "Total Dissolved Inorganic Carbon [~$m~#mol/l]"
    KVAlkalinityPerLitre = 21, // "Total Alkalinity [~$m~#mol/l]"
    KVCFC11PerLitre = 22, // "CFC-11 [pmol/l]"
    KVCFC12PerLitre = 23, // "CFC-12 [pmol/l]"
    KVCFC10PerLitre = 24, // "CFC-10 [pmol/l]"
    KVCFC113PerLitre = 25, // "CFC-113 [pmol/l]"
    KVCH4PerLitre = 26, // "CH4 [nmol/l]"
    KVSF6 = 27, // "SF6 [fmol/kg]"
    KVSF6PerLitre = 28, // "SF6 [fmol/l]"
    KVFCO2 = 29, // "CO~_2 Fugacity fCO2 [~$m~#Atm]"
    KVPCO2 = 30, // "CO~_2 Partial Pressure pCO2 [~$m~#Atm]"
    KVPH = 31, // "Seawater pH"
    KVPHTotal = 32, // "Seawater pH [Total Scale]"
    KVPHSWS = 33, // "Seawater pH [SWS Scale]"
    KVPHFree = 34, // "Seawater pH [Free Scale]"
    KVInputPressure = 35, // "Variable with fCO2, pCO2 or pH input pressure values"
    KVInputTemperature = 36, // "Variable with fCO2, pCO2 or pH input temperature values"
    KVConductivity = 37 // "Conductivity [mS/cm]"
};

// The catalogue of key-variable labels and one collection's associations of labels with
// data-variable ids, kept in the group "Key Variables" of the collection's settings file.
// An association is a data-variable id (0 or more), -1 (not yet identified) or -2 (the
// collection has no such variable); look-ups that find no variable answer QEL::missINT32.
// The application collection builds its info from its settingsFilePath() and dataVarCount().
class RKeyVarInfo
{
public:
    // Receives the label to identify and the id to set; true when a variable was chosen. False
    // otherwise, with the id set to -2 when the variable was declared not available.
    using IdentifyCallback = CBFunctor2wRet<const QString, int*, bool>;
    using KeyVarMap = QMap<KeyVarID, int>;

    // Builds the catalogue and loads the associations of the settings file.
    RKeyVarInfo(const QString& settingsFilePath, int dataVarCount);
    // Saves changed associations.
    ~RKeyVarInfo();
    RKeyVarInfo(const RKeyVarInfo&) = delete;
    RKeyVarInfo& operator=(const RKeyVarInfo&) = delete;

    // The catalogue label of a key variable (with its label markup); empty for other values.
    static QString label(KeyVarID id);

    // Rebuilds the catalogue with every primary label unknown; the number of primary labels.
    int init();
    // Reads the group; the number of associations read.
    int load();
    // Writes the group when modified; the number of entries written (0 when not modified).
    int save();
    // Makes every association unknown.
    void reset();

    bool isModified() const { return modified; }
    // True for a chosen variable (its id) or one declared not available (id QEL::missINT32).
    bool isIdentified(const QString& label, int& id) const;
    // The data-variable id of a label or key variable, asking the callback (when bound) once
    // per label and remembering the answer; QEL::missINT32 when there is no variable.
    int varID(const QString& label, const IdentifyCallback& identify);
    int varID(KeyVarID id, const IdentifyCallback& identify);
    // Associates a key variable's primary label with a data-variable id (or -1, -2).
    void setVarID(KeyVarID id, int varId);

    // Associations of the primary labels, -1 and -2 included.
    KeyVarMap keyVarIDMap() const;
    // The same without the unknown ones (-1).
    KeyVarMap associatedVarIdsByKeyvarIds() const;

private:
    bool keyVarOf(const QString& label, KeyVarID& id) const;
    KeyVarMap primaryAssociations(bool withUnknown) const;

    QString settingsFilePath;
    int dataVarCount = 0;
    bool modified = false;
    QMap<KeyVarID, QString> labels;
    // Values of a key are listed most recently added first, which is their trial order.
    QMultiMap<KeyVarID, QString> altLabels;
    QMap<QString, int> associations;
};
