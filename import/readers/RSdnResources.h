#pragma once

#include <QString>
#include <QStringList>

// The static resources of the SeaDataNet readers: they live as long as a SeaDataNet importer.
// The vocabularies are read by a later stage.
class RSdnResources
{
public:
    // Both folders end with "/".
    static void createSdnResources(const QString& includeDir, const QString& userDir)
    {
        resources = true;
        includeFolder = includeDir;
        userFolder = userDir;
    }
    static void deleteSdnResources()
    {
        resources = false;
        includeFolder.clear();
        userFolder.clear();
        stdMetaVarNames.clear();
        stdMetaVarLabels.clear();
    }
    static bool hasSdnResources() { return resources; }
    static QString resourceIncludeDir() { return includeFolder; }
    static QString resourceUserDir() { return userFolder; }

    // The standard meta-column names and labels of a SeaDataNet text file, in column order;
    // empty while no resources made them.
    static inline QStringList stdMetaVarNames;
    static inline QStringList stdMetaVarLabels;

private:
    static inline bool resources = false;
    static inline QString includeFolder;
    static inline QString userFolder;
};
