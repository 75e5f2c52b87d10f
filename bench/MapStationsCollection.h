/*
 * Draws one synthetic set of stations and hands it on in two forms, so that the program and a peer
 * work on identical positions. stationsOf fills parallel arrays, writeCollection stores them as a
 * collection on disk, and peerInput packs them into raw bytes. writeCollection derives station
 * numbers and years by dividing the array index, so it relies on the equal, consecutive cruises
 * that stationsOf produces.
 */
#pragma once

// The station maps' collection: QELCF6 stations in 500 cruises of consecutive stations along tracks across the
// North Atlantic, 1990 to 2019, one depth each, and the same positions for the Python peers.

#include "PythonPeer.h"
#include "XorShift.h"
#include "collection/PCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <vector>

namespace mapbench {

constexpr int cruiseCount = 500;

// Parallel arrays: index i is the same station in all three, so they must keep equal lengths. The
// cruise number is a double only so that peerInput can send one element type; writeCollection
// casts it back to int.
struct Stations
{
    std::vector<double> lon;
    std::vector<double> lat;
    std::vector<double> cruise;
};

inline Stations stationsOf(int count)
{
    Stations s;
    benchpeer::XorShift next;
    for (int c = 0; c < cruiseCount; ++c) {
        const double lon0 = -75 + 80 * next();
        const double lat0 = 65 * next();
        const double dlon = (next() - 0.5) * 0.02;
        const double dlat = (next() - 0.5) * 0.02;
        // The division drops the remainder: a count of 1234 gives 2 stations per cruise, 1000 in
        // all, and a count below 500 gives none.
        for (int k = 0; k < count / cruiseCount; ++k) {
            // The drift adds up along a cruise: a dlon of 0.01 moves the 2000th station by about
            // 20 degrees, so the clamp is what keeps long tracks inside the region.
            s.lon.push_back(std::min(15.0, std::max(-75.0, lon0 + k * dlon + 0.3 * next())));
            s.lat.push_back(std::min(65.0, std::max(0.0, lat0 + k * dlat + 0.3 * next())));
            s.cruise.push_back(c);
        }
    }
    return s;
}

// Longitudes, latitudes and cruise numbers as float64, one after the other.
inline QByteArray peerInput(const Stations& s)
{
    // MapExportBench gets its station count back by dividing the file size by three doubles, so
    // another column here would falsify that count.
    QByteArray bytes;
    benchpeer::append(bytes, s.lon);
    benchpeer::append(bytes, s.lat);
    benchpeer::append(bytes, s.cruise);
    return bytes;
}

// Writes the stations into a new collection at path; false when it cannot be made.
inline bool writeCollection(const QString& path, const Stations& s)
{
    using V = QELVariable;
    QELCollection maker(path, QString());
    QList<V*> metas = {new V("Cruise", "", V::METACRUISE, 0, V::INDEXED_TEXT),
                       new V("Station", "", V::METASTATION, 0, V::TEXT, 21),
                       new V("Type", "", V::METATYPE, 0, V::TEXT, 2),
                       new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
                       new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT),
                       new V("Year", "", V::METAYEAR, 0, V::INTEGER),
                       new V("Month", "", V::METAMONTH, 0, V::SHORT),
                       new V("Day", "", V::METADAY, 0, V::SHORT),
                       new V("Hour", "", V::METAHOUR, 0, V::SHORT),
                       new V("Minute", "", V::METAMINUTE, 0, V::SHORT)};
    QList<V*> datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT)};
    const QEL::Status made = maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                          QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    // Freed before the status is tested, so that both outcomes release them; from here on the
    // variable has to come from maker.dataVar(0).
    qDeleteAll(metas);
    qDeleteAll(datas);
    if (made != QEL::NoErr)
        return false;
    maker.collection()->createInventoryOnOpen = false;
    if (maker.open(QEL::ReadWrite) != QEL::NoErr)
        return false;
    QELStation st(&maker, 1);
    const double depth = 10;
    const int count = static_cast<int>(s.lon.size());
    const int perCruise = std::max(1, count / cruiseCount);
    for (int i = 0; i < count; ++i) {
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QString("C%1").arg(int(s.cruise[i]), 3, 10, QChar('0')), '0');
        st.setMetaValue(V::METASTATION, QString::number(i % perCruise + 1), '0');
        st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
        st.setMetaValue(V::METALONGITUDE, s.lon[i], '0');
        st.setMetaValue(V::METALATITUDE, s.lat[i], '0');
        // A whole cruise shares one year. With 2000 stations per cruise, i = 64321 is station 322
        // of C032, in 1992.
        st.setMetaValue(V::METAYEAR, 1990 + (i / perCruise) % 30, '0');
        st.setMetaValue(V::METAMONTH, 1 + i % 12, '0');
        // Stops at 28, so the day exists in every month.
        st.setMetaValue(V::METADAY, 1 + i % 28, '0');
        st.setMetaValue(V::METAHOUR, i % 24, '0');
        st.setMetaValue(V::METAMINUTE, i % 60, '0');
        st.setRawValues(maker.dataVar(0), 1, &depth, nullptr);
        if (st.writeData(-1, false, false) != QEL::NoErr)
            return false;
    }
    return true;
}

} // namespace mapbench
