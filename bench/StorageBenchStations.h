#pragma once

// The stations the storage benchmarks write and read: 100 samples of 10 FLOAT variables each.

#include "collection/PCollection.h"
#include "collection/PStation.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace storagebench {
constexpr int samples = 100;
constexpr int variables = 10;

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
