#pragma once

#include "FuzzTarget.h"
#include "ReaderRun.h"
#include "TestPaths.h"

#include "import/readers/RWhpFileReader.h"

// The importer's WHP settings from the installed file, for the length of one import.
struct WhpResources
{
    WhpResources()
    {
        RWhpFileReader::createWhpResources(installDir() + QStringLiteral("include/import/whp_import_settings.xml"));
    }
    ~WhpResources() { RWhpFileReader::deleteWhpResources(); }
};

// A reader that writes no comments or cruise reports anywhere.
template <typename Reader> class FolderlessReader : public Reader
{
public:
    explicit FolderlessReader(const QString& path) : Reader(nullptr, path, QString()) { }
    QString commentsDirPath() const override { return QString(); }
    QString cruiseReportDirPath() const override { return QString(); }
};
