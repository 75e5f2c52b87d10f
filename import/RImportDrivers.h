#pragma once

#include "import/RImporter.h"
#include "util/RFileType.h"

#include <QString>

#include <initializer_list>

class RConfig;
class RFileReader;

// One import format: the command and the names that start it, the files it takes, what its run
// does besides reading, the program settings it reads, the static reader resources it creates
// and frees, and the readers it makes. A new import format is one row of the table.
struct RImporter::ImportDriver
{
    using ReaderFactory = RFileReader* (*)(RImporter& importer, const QString& userFilePath,
                                           const QString& importFilePath);

    // The file kinds as bits, for a row's list of the files it takes.
    static constexpr quint64 fileTypes(std::initializer_list<RFileType::Type> types)
    {
        quint64 bits = 0;
        for (RFileType::Type type : types)
            bits |= quint64(1) << type;
        return bits;
    }

    ImportActionID id;
    const char* formatName;
    // The menu command that starts the import; 0 when no command does.
    int menuCommand;
    // The names a command file's "import_data" gives the format, exact case; the first is the one
    // its refusal names.
    const char* batchNames[4];
    // The built-in collection template whose variable order the source descriptions take; -1 for none.
    qint32 orderTemplate;
    // The kinds (RFileType) that a drop, File > Open and the command line import with this format.
    quint64 takes;
    // RImporter::Capability bits.
    unsigned capabilities;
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
    // The data type (QELCollection::DataType) of the format's stations: its menu command imports
    // into an open collection only of the general or the ocean field and of the general type or
    // this one; -1 into any open collection.
    qint32 dataType = -1;

    bool takesFileType(RFileType::Type type) const { return type < 64 && (takes >> type & 1) != 0; }

    static const ImportDriver table[];
    static const int rowCount;
};
