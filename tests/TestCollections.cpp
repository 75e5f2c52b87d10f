#include "TestCollections.h"

#include "collection/DataValues.h"
#include "collection/PStation.h"
#include "collection/QELStation.h"
#include "util/RMemArea.h"

#include <cstring>

namespace testcoll {

QList<V*> makeVars(const std::vector<Var>& vars)
{
    QList<V*> list;
    for (const Var& v : vars)
        list.append(new V(v.name, v.units, v.type, v.decimals, v.valueType, v.byteSize));
    return list;
}

std::vector<Var> stationMetaVars()
{
    return {{"Cruise", "", V::METACRUISE, 0, V::TEXT, 21},
            {"Station", "", V::METASTATION, 0, V::TEXT, 21},
            {"Type", "", V::METATYPE, 0, V::TEXT, 3},
            {"Longitude", "degrees_east", V::METALONGITUDE, 3, V::DOUBLE},
            {"Latitude", "degrees_north", V::METALATITUDE, 3, V::DOUBLE},
            {"Year", "", V::METAYEAR, 0, V::INTEGER},
            {"Month", "", V::METAMONTH, 0, V::SHORT},
            {"Day", "", V::METADAY, 0, V::SHORT},
            {"Hour", "", V::METAHOUR, 0, V::SHORT},
            {"Minute", "", V::METAMINUTE, 0, V::SHORT},
            {"Second", "", V::METASECOND, 1, V::FLOAT}};
}

FakeStorage::FakeStorage(const std::vector<Var>& metas, const std::vector<Var>& datas, CollectionFormat format)
    : format(format)
{
    for (V* v : makeVars(metas))
        addMetaVar(v);
    for (V* v : makeVars(datas))
        addDataVar(v);
}

V* FakeStorage::meta(V::VarType type) const
{
    const int id = metaVarID(type);
    return id == QEL::missINT32 ? nullptr : metaVar(id);
}

QString FakeStorage::stringPoolString(uint32_t index) const
{
    return pool.value(static_cast<int>(index));
}

uint32_t FakeStorage::insertStringPoolString(const QString& text)
{
    pool.append(text);
    return static_cast<uint32_t>(pool.size() - 1);
}

void FakeStorage::updateStringPoolString(uint32_t index, const QString& text)
{
    pool[static_cast<int>(index)] = text;
}

uint32_t FakeStorage::stringPoolStringIndex(const QString& text) const
{
    const int index = pool.indexOf(text);
    return index < 0 ? QEL::missUINT32 : static_cast<uint32_t>(index);
}

QEL::Status FakeStorage::readMetaData(int id, PStation* station)
{
    ++metaReads;
    const StoredStation& s = stored[static_cast<size_t>(id)];
    RMemArea* values = nullptr;
    RMemArea* flags = nullptr;
    stationMetaDataMemAreas(station, &values, &flags);
    for (int i = 0; i < metaVarCount(); ++i) {
        const V* v = metaVar(i);
        char* at = values->regionAddress(i);
        const auto number = s.meta.find(v->type());
        const double value = number == s.meta.end() ? miss : number->second;
        if (v->valueType() == V::TEXT) {
            const auto text = s.metaTexts.find(v->type());
            const size_t size = static_cast<size_t>(v->valueByteSize());
            std::memset(at, 0, size);
            if (text != s.metaTexts.end())
                std::strncpy(at, text->second.toLatin1().constData(), size - 1);
        } else if (v->valueType() == V::INDEXED_TEXT) {
            const uint32_t index = value == miss ? QEL::missUINT32 : static_cast<uint32_t>(value);
            std::memcpy(at, &index, 4);
        } else {
            DataValues::rawDataFromDouble(at, &value, v->valueType(), 1);
        }
        *flags->regionAddress(i) = '1';
    }
    setDataRecordProperties(station, 100, 0, 0, s.sampleCount, 0, 0);
    return QEL::NoErr;
}

QEL::Status FakeStorage::readData(PStation* station)
{
    ++dataReads;
    const StoredStation& s = stored[static_cast<size_t>(station->stationID() < 0 ? 0 : station->stationID())];
    const int n = s.sampleCount;
    RMemArea* raw = nullptr;
    RMemArea* qf = nullptr;
    RMemArea* err = nullptr;
    stationMemAreas(station, &raw, &qf, &err);
    for (const auto& [id, column] : s.data) {
        const V* v = dataVar(id);
        const int size = v->valueByteSize();
        if (v->valueType() == V::TEXT) {
            if (column.texts.empty())
                continue;
            char* r = raw->request(id, n * size);
            std::memset(r, 0, static_cast<size_t>(n * size));
            for (int i = 0; i < n; ++i)
                std::strncpy(r + size * i, column.texts[static_cast<size_t>(i)].constData(), size_t(size - 1));
        } else if (v->valueType() == V::INDEXED_TEXT) {
            if (column.codes.empty())
                continue;
            std::memcpy(raw->request(id, 4 * n), column.codes.data(), static_cast<size_t>(4 * n));
        } else {
            if (column.values.empty())
                continue;
            DataValues::rawDataFromDouble(raw->request(id, n * size), column.values.data(), v->valueType(), n);
        }
        char* f = qf->request(id, n);
        if (column.flags.isEmpty())
            std::memset(f, '0', static_cast<size_t>(n));
        else
            std::memcpy(f, column.flags.constData(), static_cast<size_t>(n));
        if (!column.errors.empty())
            DataValues::rawDataFromDouble(err->request(id, n * size), column.errors.data(), v->valueType(), n);
    }
    return QEL::NoErr;
}

QEL::Status FakeStorage::writeData(int& id, PStation* station, bool)
{
    ++dataWrites;
    if (failWrites)
        return QEL::FileWriteErr;
    if (id < 0 || id >= stationCount()) {
        id = stationCount();
        StoredStation s;
        s.sampleCount = station->sampleCount();
        stored.push_back(s);
    }
    return QEL::NoErr;
}

QEL::Status createCollection(const QString& path, CollectionFormat format, QList<V*> metas, QList<V*> datas,
                             QELCollection::DataField field, QELCollection::DataType type,
                             QELQualityFlagSet::QFSetID sampleScheme)
{
    QELCollection maker(path, format == QELCF5 ? QString(QELCollection::cf5TemplateText) : QString());
    const QEL::Status status = maker.create(metas, datas, 0, field, type, sampleScheme, QELQualityFlagSet::QEL);
    qDeleteAll(metas);
    qDeleteAll(datas);
    return status;
}

void setMetaValues(QELStation& station, std::initializer_list<std::pair<V::VarType, double>> values)
{
    for (const auto& [type, value] : values)
        station.setMetaValue(type, value, '0');
}

void setPositionAndTime(QELStation& station, double lon, double lat, double year, double month, double day,
                        double hour, double minute, double second, double accession)
{
    setMetaValues(station, {{V::METALONGITUDE, lon},
                            {V::METALATITUDE, lat},
                            {V::METAYEAR, year},
                            {V::METAMONTH, month},
                            {V::METADAY, day},
                            {V::METAHOUR, hour},
                            {V::METAMINUTE, minute},
                            {V::METASECOND, second},
                            {V::METAACCESSIONNUMBER, accession}});
}

} // namespace testcoll
