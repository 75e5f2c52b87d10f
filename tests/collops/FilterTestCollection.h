#pragma once

#include "collection/DataValues.h"
#include "collection/PCollection.h"
#include "collection/PStation.h"
#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "util/RMemArea.h"

#include <QStringList>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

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

class Storage : public PCollection
{
public:
    Storage()
    {
        stateBits = Open;
        addMeta(new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 21));
        addMeta(new V("Station", "", V::METASTATION, 0, V::TEXT, 21));
        addMeta(new V("Type", "", V::METATYPE, 0, V::TEXT, 3));
        addMeta(new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT));
        addMeta(new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT));
        addMeta(new V("Year", "", V::METAYEAR, 0, V::INTEGER));
        addMeta(new V("Month", "", V::METAMONTH, 0, V::SHORT));
        addMeta(new V("Day", "", V::METADAY, 0, V::SHORT));
        addMeta(new V("Hour", "", V::METAHOUR, 0, V::SHORT));
        addMeta(new V("Minute", "", V::METAMINUTE, 0, V::SHORT));
        addMeta(new V("Second", "", V::METASECOND, 1, V::FLOAT));
        addMeta(new V("Deepest Sample", "m", V::METAPRIMVARMAX, 1, V::FLOAT));
        addMeta(new V("Bot. Depth", "m", V::METABOTDEPTH, 0, V::FLOAT));
        addMeta(new V("Project", "", V::METAPROJECT, 0, V::TEXT, 21));
        addMeta(new V("Platform", "", V::METAPLATFORM, 0, V::INDEXED_TEXT));
        for (int i = 0; i < 6; ++i)
            addData(new V(QStringLiteral("Var %1").arg(i), "", V::BASIC, 2, V::FLOAT));
    }
    ~Storage() override
    {
        qDeleteAll(metas);
        qDeleteAll(datas);
    }

    int metaVarCount() const override { return metas.size(); }
    QELVariable* metaVar(int i) const override { return metas.value(i); }
    int metaVarID(QELVariable::VarType type) const override
    {
        for (const V* v : metas)
            if (v->type() == type)
                return v->varID();
        return QEL::missINT32;
    }
    int dataVarCount() const override { return datas.size(); }
    QELVariable* dataVar(int id) const override { return datas.value(id); }
    QELVariable* primaryVar() const override { return datas[0]; }
    int stationCount() const override { return static_cast<int>(stored.size()); }
    QString stringPoolString(uint32_t index) const override { return pool.value(static_cast<int>(index)); }
    uint32_t stringPoolStringIndex(const QString& text) const override
    {
        const int index = pool.indexOf(text);
        return index < 0 ? QEL::missUINT32 : static_cast<uint32_t>(index);
    }

    QEL::Status readMetaData(int id, PStation* station) override
    {
        const StoredStation& s = stored[static_cast<size_t>(id)];
        RMemArea* values = nullptr;
        RMemArea* flags = nullptr;
        stationMetaDataMemAreas(station, &values, &flags);
        const QString texts[] = {s.cruise, s.label, s.type};
        for (int i = 0; i < metas.size(); ++i) {
            const V* v = metas[i];
            char* at = values->regionAddress(i);
            if (v->valueType() == V::TEXT) {
                const QString text = i < 3 ? texts[i] : s.project;
                std::memset(at, 0, static_cast<size_t>(v->valueByteSize()));
                std::strncpy(at, text.toLatin1().constData(), static_cast<size_t>(v->valueByteSize() - 1));
            } else if (v->valueType() == V::INDEXED_TEXT) {
                std::memcpy(at, &s.platform, 4);
            } else {
                const std::pair<V::VarType, double> numbers[] = {{V::METABOTDEPTH, s.bottomDepth},
                                                                 {V::METALONGITUDE, s.lon},
                                                                 {V::METALATITUDE, s.lat},
                                                                 {V::METAYEAR, s.year},
                                                                 {V::METAMONTH, s.month},
                                                                 {V::METADAY, s.day},
                                                                 {V::METAHOUR, s.hour},
                                                                 {V::METAMINUTE, s.minute}};
                double value = 1.0;
                for (const auto& n : numbers)
                    if (v->type() == n.first)
                        value = n.second;
                DataValues::rawDataFromDouble(at, &value, v->valueType(), 1);
            }
            *flags->regionAddress(i) = '1';
        }
        setDataRecordProperties(station, 100, 0, 0, 1, 0, 0);
        ++metaReads;
        return QEL::NoErr;
    }

    QList<V*> metas;
    QList<V*> datas;
    std::vector<StoredStation> stored;
    QStringList pool = {"ARGO", "Argonaut", "GLIDER"};
    int metaReads = 0;

private:
    void addMeta(V* v)
    {
        v->setVarID(metas.size());
        metas.append(v);
    }
    void addData(V* v)
    {
        v->setVarID(datas.size());
        datas.append(v);
    }
};

// Meta-variable ids of the storage above.
enum MetaId { PrimVarMaxId = 11, BotDepthId = 12, ProjectId = 13, PlatformId = 14 };

struct Collection
{
    explicit Collection(std::vector<StoredStation> stations = {})
        : collection(dir.filePath(QStringLiteral("filter.qel"))), storage(new Storage)
    {
        storage->stored = std::move(stations);
        collection.setCollection(storage);
        collection.allocMembers();
    }

    QTemporaryDir dir;
    RCollection collection;
    Storage* storage;
};

} // namespace filtertest
