#pragma once

#include "FuzzTarget.h"
#include "ReaderNote.h"
#include "TestPaths.h"

#include "import/readers/RWhpFileReader.h"

// The importer's WHP settings from the installed file, loaded once for the process: the readers
// only look them up. Loaded again after a target that installed other tables.
inline void installWhpResources()
{
    const QString installed = installDir() + QStringLiteral("include/import/whp_import_settings.xml");
    if (RWhpFileReader::whpSettingsFilePath() != installed)
        RWhpFileReader::createWhpResources(installed);
}

// A reader that writes no comments or cruise reports anywhere.
template <typename Reader> class FolderlessReader : public Reader
{
public:
    explicit FolderlessReader(const QString& path) : Reader(nullptr, path, QString()) { }
    QString commentsDirPath() const override { return QString(); }
    QString cruiseReportDirPath() const override { return QString(); }
};
