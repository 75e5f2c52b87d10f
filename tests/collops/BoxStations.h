#pragma once

#include "TestCollections.h"
#include "collection/QELVariable.h"
#include "collops/BoxRetrievalInfo.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "maps/RGeographicMap.h"
#include "util/Calendar.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Stations and boxes for comparing box retrievals with the retrieval that reads every station afresh.
namespace boxfixture {

// Appends count stations to a collection of the data variables depth, temperature and salinity (or the
// first two of them): positions
// from 8 W to 8 E (stored 352 .. 360 and 0 .. 8) and 40 N to 44 N, some on cell edges (0, 1 and 359 E,
// 42 N) and some at one place; 1 to 25 samples from 0 to 1000 m; temperatures with missing values and high
// outliers; every sixth station without salinities. The ids are appended to valid.
inline void appendStations(RCollection& coll, int count, RValidStatSet& valid, unsigned seed = 7)
{
    using V = QELVariable;
    std::mt19937 next(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    RStation st(&coll, 100);
    const double edges[][2] = {{0.0, 42.0}, {1.0, 41.5}, {359.0, 42.5}, {3.25, 42.0}, {3.25, 42.0}};
    for (int i = 0; i < count; ++i) {
        double lon = -8 + 16 * unit(next), lat = 40 + 4 * unit(next);
        if (lon < 0)
            lon += 360;
        if (i % 9 == 4) {
            lon = edges[(i / 9) % 5][0];
            lat = edges[(i / 9) % 5][1];
        }
        const int n = 1 + static_cast<int>(25 * unit(next)) % 25;
        std::vector<double> depth(n), temperature(n), salinity(n);
        for (int s = 0; s < n; ++s) {
            depth[s] = 1000 * unit(next);
            const double r = unit(next);
            temperature[s] = r < 0.08 ? QEL::missDOUBLE : 20 - depth[s] / 100 + unit(next) + (r > 0.95 ? 40 : 0);
            salinity[s] = i % 6 == 5 ? QEL::missDOUBLE : 35 + unit(next);
        }
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QStringLiteral("C%1").arg(i / 20), '0');
        st.setMetaValue(V::METASTATION, QString::number(i + 1), '0');
        st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
        testcoll::setPositionAndTime(st, lon, lat, 2000 + i % 20, 1 + i % 12, 1 + i % 28, i % 24, 0, 0, i);
        const QByteArray flags(n, '0');
        const std::vector<double>* columns[] = {&depth, &temperature, &salinity};
        for (int k = 0; k < std::min(3, coll.dataVarCount()); ++k)
            ASSERT_EQ(st.setRawValues(coll.dataVar(k), n, columns[k]->data(), flags.constData()), QEL::NoErr);
        ASSERT_EQ(st.writeData(-1, false, false), QEL::NoErr);
        valid.append(coll.stationCount() - 1);
    }
}

// Boxes of centre longitude, latitude and depth and the three widths: cells of 1 x 1 degree at three
// depths each (consecutive boxes share their cell) across the meridian, cells whose faces hold stations,
// boxes of negative widths, a box over all longitudes, an empty one, one of the eastern stations stored
// beyond 180 and one over everything.
inline std::vector<std::vector<double>> boxes()
{
    std::vector<std::vector<double>> list;
    for (double lon = -3.5; lon <= 3.5; lon += 1)
        for (double lat : {41.5, 42.5})
            for (double depth : {250.0, 500.0, 750.0})
                list.push_back({lon, lat, depth, 1, 1, 300});
    const std::vector<std::vector<double>> more = {
        {0.5, 42, 500, 1, 1, 1000},    {0.5, 41.5, 500, 1, 1, 1000}, {359.5, 42.5, 500, 1, 1, 1000},
        {358.5, 42, 500, 4, 3, 1000},  {0, 42, 500, -2, -2, 1000},   {3.25, 42, 500, 0.5, 0.5, 1000},
        {180, 42, 500, 360, 10, 1000}, {100, 0, 500, 1, 1, 1000},    {0, 42, 500, 16, 4, 1000},
        {-1, 41, 100, 6, 2, 200},      {2, 43, 900, 3, 3, 50},
    };
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

// The retrieval as the rules give it: every station of the list read afresh into a reading station of
// its own, the samples inside collected in list order, then the weighted means and the rejection passes.
// The sample table's lines, header first.
inline int stationByStation(RCollection& coll, const RValidStatSet& stations, RGeographicMap* map,
                            BoxRetrievalInfo& info, double rejectFactor, QStringList* table)
{
    struct Sample
    {
        bool used;
        double lon, lat, vertical, value, weight, year;
    };
    std::vector<Sample> samples;
    const QELVariable* valueVar = coll.dataVar(info.valueVarId);
    const QELVariable* verticalVar = coll.dataVar(info.verticalVarId);
    const double west = info.centreLongitude - info.widthLongitude / 2;
    const double south = info.centreLatitude - info.widthLatitude / 2;
    const double bottom = info.centreVertical - info.widthVertical / 2;
    for (int i = 0; valueVar && verticalVar && i < stations.size(); ++i) {
        RStation st(&coll, 100);
        const int id = stations.stationId(i);
        if (st.readMetaData(id) != QEL::NoErr)
            continue;
        double lon = st.metaLongitude(west < 0 ? map : nullptr, nullptr);
        if (west < 0 && lon >= west + 360)
            lon -= 360;
        const double lat = st.metaLatitude();
        const double x = (lon - west) / info.widthLongitude, y = (lat - south) / info.widthLatitude;
        if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1))
            continue;
        if (st.readData(id) != QEL::NoErr || st.sampleCount() <= 0)
            continue;
        const double* z = st.data(verticalVar, true);
        const double* v = st.data(valueVar, true);
        z = st.data(verticalVar, true);
        if (!z || !v)
            continue;
        const double horizontal = std::exp(-(std::pow(2 * (y - 0.5), 2) + std::pow(2 * (x - 0.5), 2)));
        for (int s = 0; s < st.sampleCount(); ++s) {
            const double r = (z[s] - bottom) / info.widthVertical;
            if (r >= 0 && r <= 1 && v[s] != QEL::missDOUBLE)
                samples.push_back({true, lon, lat, z[s], v[s], std::exp(-std::pow(2 * (r - 0.5), 2)) * horizontal,
                                   st.metaValue(QELVariable::METATIME)});
        }
    }
    int used = 0;
    for (bool again = true; again;) {
        again = false;
        info.meanLongitude = info.meanLatitude = info.meanVertical = info.meanValue = info.standardDeviation = 0;
        double sum = 0, sumSq = 0, w = 0, wLon = 0, wLat = 0, wVert = 0, wValue = 0;
        used = 0;
        for (const Sample& s : samples) {
            if (!s.used)
                continue;
            ++used;
            sum += s.value;
            sumSq += s.value * s.value;
            w += s.weight;
            wLon += s.weight * s.lon;
            wLat += s.weight * s.lat;
            wVert += s.weight * s.vertical;
            wValue += s.weight * s.value;
        }
        if (samples.empty() || w <= 0) {
            info.meanLongitude = info.meanLatitude = info.meanVertical = info.meanValue = QEL::missDOUBLE;
            break;
        }
        info.meanLongitude = wLon / w;
        info.meanLatitude = wLat / w;
        info.meanVertical = wVert / w;
        info.meanValue = wValue / w;
        if (used < 2) {
            info.standardDeviation = QEL::largeDOUBLE;
            break;
        }
        const double variance = (sumSq - sum * sum / used) / (used - 1);
        info.standardDeviation = variance > 0 ? std::sqrt(variance) : QEL::largeDOUBLE;
        if (info.standardDeviation == QEL::largeDOUBLE)
            break;
        for (Sample& s : samples)
            if (s.used && (s.value - info.meanValue) / info.standardDeviation > rejectFactor) {
                s.used = false;
                again = true;
            }
    }
    info.usedCount = used;
    info.rejectedCount = static_cast<int>(samples.size()) - used;
    if (table) {
        *table = QStringList {"Sample ID\tLongitude\tLatitude\tDepth\tTime [yrs]\tDay-of-Year\tValue\tWeight\tused?"};
        int number = 0;
        for (const Sample& s : samples)
            table->append(QString::asprintf("%d\t%g\t%g\t%g\t%g\t%d\t%g\t%g\t%d", ++number, s.lon, s.lat, s.vertical,
                                            s.year, getDayOfYear(s.year), s.value, s.weight, s.used ? 1 : 0));
    }
    return used;
}

} // namespace boxfixture
