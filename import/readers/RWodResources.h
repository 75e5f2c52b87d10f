#pragma once

#include <QString>

// The static resources of the World Ocean Database readers: they live as long as an importer
// of the format. The code lists are read by a later stage.
class RWodResources
{
public:
    // includeDir ends with "/".
    static void createWodResources(const QString& includeDir, bool shortCruiseLabels)
    {
        resources = true;
        includeFolder = includeDir;
        shortLabels = shortCruiseLabels;
    }
    static void deleteWodResources()
    {
        resources = false;
        includeFolder.clear();
        shortLabels = false;
    }
    static bool hasWodResources() { return resources; }
    static QString resourceIncludeDir() { return includeFolder; }
    static bool shortCruiseLabels() { return shortLabels; }

private:
    static inline bool resources = false;
    static inline QString includeFolder;
    static inline bool shortLabels = false;
};
