#pragma once

#include "collops/RCollection.h"

#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include "TestCollections.h"

// An open collection held in memory for the station filter tests: the mandatory meta variables
// (texts for cruise, station and type), bottom depth and deepest sample, a text "Project" and an
// indexed-text "Platform" whose values are string-pool indexes; six data variables. Positions,
// dates and times are the stations' own, so that the inventory built on open holds them.
namespace filtertest {

using V = QELVariable;

struct StoredStation
{
    QString cruise;
    QString label;
    QString type;
    double bottomDepth;
    QString project;
    uint32_t platform;
    // Every other numeric meta value is 1.
    double lon = 1;
    double lat = 1;
    double year = 1;
    double month = 1;
    double day = 1;
    double hour = 1;
    double minute = 1;
};

// Meta-variable ids of the storage below.
enum MetaId { PrimVarMaxId = 11, BotDepthId = 12, ProjectId = 13, PlatformId = 14 };

inline testcoll::FakeStorage* storage(const std::vector<StoredStation>& stations)
{
    std::vector<testcoll::Var> metas = testcoll::stationMetaVars();
    metas[3].valueType = V::FLOAT;
    metas[4].valueType = V::FLOAT;
    metas.push_back({"Deepest Sample", "m", V::METAPRIMVARMAX, 1, V::FLOAT});
    metas.push_back({"Bot. Depth", "m", V::METABOTDEPTH, 0, V::FLOAT});
    metas.push_back({"Project", "", V::METAPROJECT, 0, V::TEXT, 21});
    metas.push_back({"Platform", "", V::METAPLATFORM, 0, V::INDEXED_TEXT});
    std::vector<testcoll::Var> datas;
    for (const char* name : {"Var 0", "Var 1", "Var 2", "Var 3", "Var 4", "Var 5"})
        datas.push_back({name, "", V::BASIC, 2, V::FLOAT});
    auto* fake = new testcoll::FakeStorage(metas, datas);
    fake->markOpen();
    fake->pool = QStringList {"ARGO", "Argonaut", "GLIDER"};
    for (const StoredStation& s : stations) {
        testcoll::StoredStation stored;
        stored.metaTexts = {{V::METACRUISE, s.cruise}, {V::METASTATION, s.label}, {V::METATYPE, s.type},
                            {V::METAPROJECT, s.project}};
        stored.meta = {{V::METABOTDEPTH, s.bottomDepth}, {V::METAPLATFORM, s.platform}, {V::METALONGITUDE, s.lon},
                       {V::METALATITUDE, s.lat},         {V::METAYEAR, s.year},         {V::METAMONTH, s.month},
                       {V::METADAY, s.day},              {V::METAHOUR, s.hour},         {V::METAMINUTE, s.minute},
                       {V::METASECOND, 1},               {V::METAPRIMVARMAX, 1}};
        stored.sampleCount = 1;
        fake->stored.push_back(std::move(stored));
    }
    return fake;
}

struct Collection
{
    explicit Collection(const std::vector<StoredStation>& stations = {})
        : collection(dir.filePath(QStringLiteral("filter.qel"))), storage(filtertest::storage(stations))
    {
        collection.setCollection(storage);
        collection.allocMembers();
    }

    QTemporaryDir dir;
    RCollection collection;
    testcoll::FakeStorage* storage;
};

} // namespace filtertest
