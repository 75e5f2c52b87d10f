#pragma once

// The stations the storage benchmarks write and read: 100 samples of 10 FLOAT variables each.

#include "collection/PCollection.h"
#include "collection/PStation.h"
#include "collection/QELCollection.h"
#include "collection/QELVariable.h"
#include "collection/QELQualityFlagSet.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace storagebench {
constexpr int samples = 100;
constexpr int variables = 10;

// The collection of the scaling benchmarks: cruise, station, position, date and accession number, and n FLOAT
// variables; false when it cannot be made.
inline bool createScalingCollection(const QString& path, int n)
{
    using V = QELVariable;
    QELCollection maker(path, QString());
    QList<QELVariable*> metas = {new V("Cruise", "", V::METACRUISE, 0, V::INDEXED_TEXT),
                                 new V("Station", "", V::METASTATION, 0, V::TEXT, 21),
                                 new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
                                 new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT),
                                 new V("Year", "", V::METAYEAR, 0, V::INTEGER),
                                 new V("Month", "", V::METAMONTH, 0, V::SHORT),
                                 new V("Day", "", V::METADAY, 0, V::SHORT),
                                 new V("Accession Number", "", V::METAACCESSIONNUMBER, 0, V::UNSIGNED_INTEGER, 4)};
    QList<QELVariable*> datas;
    for (int v = 0; v < n; ++v)
        datas.append(new V(QString("V%1").arg(v), "", V::BASIC, 2, V::FLOAT));
    const QEL::Status status = maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                            QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    qDeleteAll(metas);
    qDeleteAll(datas);
    return status == QEL::NoErr;
}

inline std::vector<double> sampleValues()
{
    std::vector<double> values(samples);
    for (int i = 0; i < samples; ++i)
        values[static_cast<size_t>(i)] = i * 0.5;
    return values;
}

// Station number s of cruise "CR" at 10 / 50, the position meta variables at lonIndex and lonIndex + 1.
inline void fillStation(PStation& st, PCollection& coll, int s, int lonIndex, const std::vector<double>& values)
{
    st.clear();
    st.setStringValue(coll.metaVar(0), 0, "CR", '0', false);
    st.setStringValue(coll.metaVar(1), 0, QString::number(s), '0', false);
    st.setRawValue(coll.metaVar(lonIndex), 0, 10, '0');
    st.setRawValue(coll.metaVar(lonIndex + 1), 0, 50, '0');
    for (int v = 0; v < variables; ++v)
        st.setRawValues(v, QELVariable::FLOAT, 4, true, false, samples, values.data(), nullptr, '0');
}

// A station's block as the storage lays it out for count samples (of i × 0.5) of vars FLOAT variables: the values
// of every variable, their flags, the sample flags.
inline QByteArray stationBlock(int count = samples, int vars = variables)
{
    QByteArray block;
    for (int v = 0; v < vars; ++v)
        for (int i = 0; i < count; ++i) {
            const float f = static_cast<float>(i * 0.5);
            block.append(reinterpret_cast<const char*>(&f), sizeof f);
        }
    block.append(QByteArray((vars + 1) * count, '0'));
    return block;
}

// Reads every station in order and adds up one value of each; false when a read fails.
inline bool readStations(PStation& st, PCollection& coll, int stations, double& sum)
{
    for (int s = 0; s < stations; ++s) {
        if (st.readData(s) != QEL::NoErr)
            return false;
        sum += st.data(coll.dataVar(variables - 1), false)[samples - 1];
    }
    return true;
}
} // namespace storagebench
