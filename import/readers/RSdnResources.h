#pragma once

#include <QString>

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
    }
    static bool hasSdnResources() { return resources; }
    static QString resourceIncludeDir() { return includeFolder; }
    static QString resourceUserDir() { return userFolder; }

private:
    static inline bool resources = false;
    static inline QString includeFolder;
    static inline QString userFolder;
};
