#pragma once

#include <QString>

// The static resources of the WHP exchange readers (bottle and CTD): they live as long as an
// importer of either format. The settings are read by a later stage.
class RWhpFileReader
{
public:
    static void createWhpResources(const QString& settingsFilePath) { settingsFile = settingsFilePath; }
    static void deleteWhpResources() { settingsFile.clear(); }
    // Empty while there are no resources.
    static QString whpSettingsFilePath() { return settingsFile; }

private:
    static inline QString settingsFile;
};
