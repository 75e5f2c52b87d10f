#pragma once

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "import/RFileReader.h"
#include "import/RImporter.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "util/XmlHelpers.h"
#include "util/host/RMainWindowServices.h"
#include "views/RViewDoc.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstring>
#include <functional>

// A generic netCDF reader over records built in memory: dimensions and variables as a file
// analysis would list them, the emulation state kept in plain fields, and the calls the
// emulation makes counted. Its saved emulation is read through the view document.
class FakeNetCdfReader : public RNetCdfFileReader
{
public:
    // A remote address's files lie below localDirectory's "remote/".
    explicit FakeNetCdfReader(RImporter* importer = nullptr, const QString& path = QStringLiteral("fake.nc"),
                              const QString& localDirectory = QString())
        : RNetCdfFileReader(importer, path, QString(), localDirectory)
    {
        dataVarMap = {{0, 0}};
    }

    // The dimension record as the analysis makes it: whole, used, needed, not lead.
    int addDimension(const char* name, uint64_t length, int coordVarId, int type = -1)
    {
        RNcDimension d;
        std::memset(&d, 0, sizeof d);
        ncCopyRecordText(d.name, name);
        d.id = dimensions.size();
        d.type = type;
        d.coordVarId = coordVarId;
        d.isNeeded = 1;
        d.isUsed = 1;
        d.count = d.length = length;
        d.currentIndex = -1;
        d.subsetStart = 0;
        d.subsetStride = 1;
        d.subsetEnd = int(length) - 1;
        d.rowSizeVarIndex = -1;
        dimensions.append(d);
        return d.id;
    }
    int addVariable(const char* name, const char* units, const QVector<int>& dimIds)
    {
        auto v = std::make_unique<RNcVariable>(QString::fromLatin1(name), dimIds);
        ncCopyRecordText(v->units, units);
        v->varId = int(variables.size());
        v->registered = 1;
        variables.push_back(std::move(v));
        return int(variables.size()) - 1;
    }

    // Profiles along N_PROF (5) with levels along N_LEVELS (10), and an unused string dimension.
    void buildProfileFile()
    {
        addDimension("N_PROF", 5, 0);
        addDimension("N_LEVELS", 10, 1, 2);
        addDimension("STRING8", 8, 5, 0);
        addVariable("N_PROF", "", {0});
        addVariable("PRES", "dbar", {1});
        addVariable("LONGITUDE", "degree_east", {0});
        addVariable("LATITUDE", "degree_north", {0});
        addVariable("JULD", "days since 1950-01-01", {0});
        addVariable("PLATFORM", "", {0, 2});
        dimensions[2].isUsed = 0;
    }

    bool analyzeImportFile(RMessageList*, bool, bool, bool, bool&) override
    {
        ++analyzeCalls;
        ncStatus = analyzable ? 0 : -1;
        return analyzable;
    }
    bool loadEmulation(const QString& path, QELCollectionInfo* description) override
    {
        ++loadCalls;
        QList<int> metaDigits;
        QList<int> dataDigits;
        return RViewDoc::extractNCEmulation(domDocumentFromFile(path), this, description, metaDigits, dataDigits);
    }
    void primaryVarInfo(int& index, int& levels, double& value) override
    {
        index = primaryId;
        levels = primaryLevels;
        value = primaryValue;
    }
    bool setPrimaryVarInfo(int index, int levels, double value) override
    {
        primaryId = index;
        primaryLevels = levels;
        primaryValue = value;
        return true;
    }
    int setVariablesUsedStatus() override
    {
        ++usedStatusCalls;
        return RNetCdfFileReader::setVariablesUsedStatus();
    }
    bool setDimType(int metaVarId, int role) override
    {
        dimTypeCalls.append({metaVarId, role});
        return false;
    }
    int setStationIndexingPrms() override
    {
        ++indexingCalls;
        return 5;
    }

    bool setupEmulation(QELCollectionInfo* info) override { return info != nullptr && emulationAccepted; }
    int setStation(int) override { return 1; }
    bool extractMetaValues(QELStation*, int) override { return true; }
    int setHyperSlabCurrStatAllSmpls(int, RNcHyperSlab&) override { return 0; }
    int getData(int, RNcHyperSlab&, int n, double* out) override
    {
        for (int i = 0; i < n; ++i)
            out[i] = -1e10;
        return 0;
    }
    int getTextData(int, RNcHyperSlab&, int, char*) override { return 0; }
    void getCurrentPos(double* lon, double* lat, RNcHyperSlab&) override { *lon = *lat = -1e10; }
    double getCurrentTime(RNcHyperSlab&) override { return -1e10; }
    int stationCount(int& pos, int* counts) override
    {
        pos = 0;
        counts[0] = 5;
        return 5;
    }
    QString getNcString(const QELVariable*, int) override { return QString(); }

    int primaryId = -1;
    int primaryLevels = 0;
    double primaryValue = 0;
    bool analyzable = true;
    bool emulationAccepted = true;
    int analyzeCalls = 0;
    int loadCalls = 0;
    int usedStatusCalls = 0;
    int indexingCalls = 0;
    QList<QPair<int, int>> dimTypeCalls;
};

// The netCDF action's importer with a fake reader over the profile file, set up as the test says;
// the reader's files lie below the window's user directory.
class FakeNetCdfImporter : public RImporter
{
public:
    FakeNetCdfImporter(RMainWindowServices* window, std::function<void(FakeNetCdfReader&)> setup = {})
        : RImporter(window, RImporter::NetCdfAction, QString()), window(window), setup(std::move(setup))
    {
    }
    RFileReader* createFileReader(const QString& userFilePath, const QString&) override
    {
        made = new FakeNetCdfReader(this, userFilePath, window ? window->userDirectory() : QString());
        made->buildProfileFile();
        if (setup)
            setup(*made);
        return made;
    }

    RMainWindowServices* window;
    std::function<void(FakeNetCdfReader&)> setup;
    FakeNetCdfReader* made = nullptr;
};

// Opens the collection read-only as a netCDF-backed one of three meta and two data variables run
// by the reader over its profile file; the collection takes the reader. False when it refuses it.
inline bool openProfileCollection(RCollection& collection, FakeNetCdfReader* reader)
{
    collection.open(QEL::ReadOnly);
    reader->buildProfileFile();
    reader->ncStatus = 0;
    QELVarPtrList metas, datas;
    for (const char* name : {"M0", "M1", "M2"})
        metas.append(new QELVariable(name, "", QELVariable::BASIC, 2, QELVariable::FLOAT));
    for (const char* name : {"D0", "D1"})
        datas.append(new QELVariable(name, "", QELVariable::BASIC, 2, QELVariable::FLOAT));
    QELCollectionInfo definition(metas, datas, 0, {}, QELCollection::Ocean, QELCollection::Profiles,
                                 QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    return collection.setFileReader(reader, &definition);
}
