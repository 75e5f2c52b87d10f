#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QELCollectionInfo;
class QELQualityFlagSet;
class QELVariable;
class RFileReader;
class RImportVariable;
class RMessageList;
class RSdnCsvContent;
class RSdnImportSettings;

// The resources of one SeaDataNet import run, shared by the text and the netCDF reader: the
// SEADATANET flag scheme, the codes of vertical coordinates, the standard meta columns of a text
// file, the import settings, the CDI table rows met so far and the extended meta variables every
// SeaDataNet import adds. The importer of the format creates them and frees them; outside a run
// the pointers are null and the lists empty.
class RSdnResources
{
public:
    // Both folders end with "/". The settings come from "import/sdn_import_settings.xml" below the
    // include folder, then below the user folder (whose entries win); the CDI columns from
    // "import/sdn_csv_settings.txt" below the include folder only.
    static void createSdnResources(const QString& includeDir, const QString& userDir);
    static void deleteSdnResources();
    static bool hasSdnResources() { return impSettings != nullptr; }
    static QString resourceIncludeDir() { return includeFolder; }
    static QString resourceUserDir() { return userFolder; }

    // The run's import settings; empty ones outside a run.
    static const RSdnImportSettings& settings();
    // The first code of the variable's comment matching "*:<listName>:*"; empty when none.
    static QString extractedCodeFor(const QELVariable* variable, const QString& listName);
    static QStringList extractedCodes(const QELVariable* variable);
    // Target collection name, data field name and data type name for the variable's P01 code.
    static QStringList collectionProperties(const QELVariable* variable);
    // One safe file name: defaultName without a variable, else the name its properties give.
    static QString targetCollectionName(const QELVariable* variable, const QString& defaultName);
    // Whether the primary variable may be imported; the reasons go into messages (may be null).
    static bool validatePrimaryVariable(const QELVariable* variable, RMessageList* messages);
    // Merges the description read from a file into the target's: a parameter of equal name and
    // units but other codes becomes a variable of its own, one already present under other
    // names with the same codes is merged into it. reader may be null.
    static void updateSdnCollectionInfo(QELCollectionInfo* target, const QELCollectionInfo* source,
                                        RFileReader* reader);
    // Appends a clone of every extended meta variable to vars, which take them over; their count.
    static int createExtendedImportMetaVariables(QList<RImportVariable*>& vars);
    // The flag of an extended meta value: the default flag of the source's scheme (the target's
    // without a source) in the target's scheme.
    static char extendedMetaFlag(const RImportVariable* source, const QELVariable* target);
    // Puts "<EDMO code>\t<LOCAL_CDI_ID>\t<descriptor>\t" before the messages since the last
    // prefix, "-" standing for an empty code or id.
    static void prefixMessages(RMessageList* messages, const QString& edmoCode, const QString& localCdiId,
                               const QString& descriptor);
    // The file's sample and station flag scheme.
    static constexpr int sdnQfSetID = 3;

    static inline QELQualityFlagSet* sdnQfSet = nullptr;
    static inline QStringList verticalProfileCodes;
    static inline QStringList stdMetaVarNames;
    static inline QStringList stdMetaVarLabels;
    static inline RSdnImportSettings* impSettings = nullptr;
    static inline RSdnCsvContent* csvContent = nullptr;
    // Owned; the CDI column ones carry their position in csvMetaVarLabels as third origin.
    static inline QList<RImportVariable*> extMetaVars;
    static inline QStringList csvMetaVarLabels;

private:
    static void loadCsvColumnSettings(const QString& path);

    static inline QString includeFolder;
    static inline QString userFolder;
};
