#pragma once

#include "collection/QELCollectionInfo.h"
#include "import/RFileReader.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "import/readers/RWodResources.h"
#include "util/RMessageList.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "TestFiles.h"
#include "TestPaths.h"

#include <netcdf.h>

// The format's resources for the time of a test, with code lists written into a folder of its own.
struct WodResourcesScope
{
    explicit WodResourcesScope(bool shortLabels = true,
                               const QByteArray& countries = "US\tUNITED STATES\nFR\tFRANCE\n")
    {
        const QString include = dir.path() + "/";
        QDir().mkpath(include + "import");
        writeFile(include + "import/WOD_country_list.txt", countries);
        writeFile(include + "import/WOD_primary_investigator_list.txt", "215\tSMITH\n");
        writeFile(include + "import/WOD_v5_instrument_list.txt", "204\tCTD\n");
        writeFile(include + "import/WOD_v4_institute_list.txt", "393\tWHOI\n");
        writeFile(include + "import/WOD_project_list.txt", "7\tGEOSECS\n");
        writeFile(include + "import/WOD_method_list.txt", "3\tWinkler\n");
        writeFile(include + "import/WOD_platform_list.txt", "1427\tR/V ONE\n");
        writeFile(include + "import/WOD_depth_fix_list.txt", "2\tFixed\n");
        RWodResources::createWodResources(include, shortLabels);
    }
    ~WodResourcesScope() { RWodResources::deleteWodResources(); }
    QTemporaryDir dir;
};

// One station read through the reader interface: its core values, meta values and samples.
struct WodReadStation
{
    RCoreMetaData core;
    QStringList meta;
    std::vector<std::vector<double>> values; // per data variable
    std::vector<QByteArray> flags;
    int samples = 0;
};

// Analyses, connects to the template, prepares and reads every station the reader gives.
// Returns false when the analysis refuses the file.
inline bool readAllStations(RFileReader& reader, std::vector<WodReadStation>& out, RMessageList& messages,
                            int maxCalls = 1000000)
{
    bool confirmed = false;
    if (!reader.analyzeImportFile(&messages, true, true, true, confirmed))
        return false;
    const QELCollectionInfo* info = RWodResources::ociWod;
    reader.autoConnectTargetDataVars(info);
    reader.autoConnectTargetMetaVars(info);
    RImportStation station(info);
    QList<int> ids;
    for (int i = 0; i < info->dataVarCount(); ++i)
        ids << i;
    station.setActiveTargetVarIDs(ids);
    if (!reader.prepareReadyRead())
        return true;
    for (int call = 0; call < maxCalls && !reader.isAtEnd(); ++call) {
        const int n = reader.readStation(&station, &messages);
        if (n <= 0)
            continue;
        WodReadStation s;
        s.core = station.coreMetaData();
        for (int i = 0; i < info->metaVarCount(); ++i)
            s.meta << station.metaValue(i);
        for (int i = 0; i < info->dataVarCount(); ++i) {
            const RVarDataContainer& c = station.varDataContainerAt(i);
            s.values.push_back(c.values);
            s.flags.push_back(c.flags);
        }
        s.samples = n;
        out.push_back(s);
    }
    reader.performPostReadActions(&messages);
    return true;
}

inline int wodMetaIndex(const QString& label)
{
    const QELCollectionInfo* info = RWodResources::ociWod;
    for (int i = 0; i < info->metaVarCount(); ++i)
        if (info->metaVar(i)->nameLabel() == label)
            return i;
    return -1;
}

inline int wodMetaIndex(QELVariable::VarType type) { return RWodResources::ociWod->metaVarIndexOf(type); }

inline bool setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

// The sample file with its "source" rewritten through the netCDF library.
inline QString rewrittenSample(const QString& dir)
{
    const QString path = dir + "/wod_sample.nc";
    QFile::remove(path);
    if (!QFile::copy(sharedDataDir() + "samples/wod/ocldb1570984477.6279_OSD.nc", path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    int ncid = -1;
    const QByteArray source = "World Ocean Database";
    if (nc_open(QFile::encodeName(path).constData(), NC_WRITE, &ncid) != NC_NOERR)
        return QString();
    const bool ok = nc_redef(ncid) == NC_NOERR
        && nc_put_att_text(ncid, NC_GLOBAL, "source", size_t(source.size()), source.constData()) == NC_NOERR;
    nc_close(ncid);
    return ok ? path : QString();
}

