#pragma once

#include "import/RImporter.h"

#include <QString>

class RConfig;
class RFileReader;

// One import action: its format, the program settings it reads, the static reader resources it
// creates and frees, and the readers it makes. A new import format is one row of the table.
struct RImporter::ImportDriver
{
    using ReaderFactory = RFileReader* (*)(RImporter& importer, const QString& userFilePath,
                                           const QString& importFilePath);

    ImportActionID id;
    const char* formatName;
    // The file-dialog filter before the common tail.
    const char* filter;
    // Reads the action's entries of the settings' "Import" group; null when it has none.
    void (*readSettings)(RImporter& importer, RConfig& settings);
    // Below the user directory, else below the include directory; handed to createResources.
    // Null when the resources have none.
    const char* settingsFile;
    // Null when the action has no resources.
    void (*createResources)(const RImporter& importer, const QString& settingsFilePath);
    void (*freeResources)();
    // The reader, and for an import file ending in ".nc" (any case) the other one where ncMake is set.
    ReaderKind kind;
    ReaderFactory make;
    ReaderKind ncKind;
    ReaderFactory ncMake;

    static const ImportDriver table[];
};
