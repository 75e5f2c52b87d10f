#pragma once

// A small QELCF5 collection opened as application collection, with its application inventory,
// for the station finder and station matcher tests.

#include "collection/QELStation.h"
#include "collection/QELVariable.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestCollections.h"

namespace matchingtest {
using V = QELVariable;
constexpr double miss = -1e10;

struct StationSpec
{
    const char* cruise;
    const char* station;
    const char* type;
    double lon, lat;
    double year, month, day, hour, minute;
    double edmo;
    const char* cdi;
};

// Stations 0, 4 and 5 share label, type, position and day; 0 and 5 also the cruise, 5 is six
// hours later and 4 of another cruise. Station 1 lies west of Greenwich, station 2 at the seam
// and without time of day, station 3 has an empty type and no EDMO code.
inline std::vector<StationSpec> dfltStations()
{
    return {
        {"AR07", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0, 486, "A1"},
        {"AR07", "2", "B", -10.0, 50.0, 2001, 5, 17, 12, 0, 486, "A2"},
        {"AR07", "3", "CTD", 359.95, 10.0, 2001, 5, 18, miss, miss, 487, "A3"},
        {"M45", "1", "", 10.0, 50.0, 2001, 5, 17, 12, 0, miss, "M1"},
        {"M45", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0, 486, "A1"},
        {"AR07", "1", "C", 10.0, 50.0, 2001, 5, 17, 18, 0, 486, "A1"},
    };
}

inline uint32_t accessionOf(int station)
{
    return 1000u + static_cast<uint32_t>(station);
}

class MatchingCollection
{
public:
    // identifiers: the collection has EDMO code and LOCAL_CDI_ID meta variables.
    explicit MatchingCollection(bool identifiers, const std::vector<StationSpec>& stations = dfltStations())
    {
        if (!dir.isValid())
            return;
        path = dir.path() + "/Match.qel";
        std::vector<testcoll::Var> metas = testcoll::stationMetaVars();
        metas[2].byteSize = 4;
        metas.push_back({"Accession Number", "", V::METAACCESSIONNUMBER, 0, V::UNSIGNED_INTEGER});
        if (identifiers) {
            metas.push_back({"EDMO_code", "", V::METAEDMOCODE, 0, V::INTEGER});
            metas.push_back({"LOCAL_CDI_ID", "", V::METALOCALCDIID, 0, V::TEXT, 40});
        }
        EXPECT_EQ(testcoll::createCollection(path, QELCF5, testcoll::makeVars(metas),
                                             testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT}})),
                  QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        if (coll->open(QEL::ReadWrite) != QEL::NoErr)
            return;
        for (size_t i = 0; i < stations.size(); ++i)
            append(stations[i], accessionOf(static_cast<int>(i)));
        coll->close();
        opened = coll->open(QEL::ReadWrite) == QEL::NoErr && coll->collectionInventory()
            && coll->collectionInventory()->isLoaded();
    }

    void append(const StationSpec& spec, uint32_t accession)
    {
        QELStation st(coll.get(), 16);
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QString(spec.cruise), '0');
        st.setMetaValue(V::METASTATION, QString(spec.station), '0');
        st.setMetaValue(V::METATYPE, QString(spec.type), '0');
        testcoll::setPositionAndTime(st, spec.lon, spec.lat, spec.year, spec.month, spec.day, spec.hour, spec.minute, 0.0,
                                     double(accession));
        if (coll->metaVar(V::METAEDMOCODE)) {
            st.setMetaValue(V::METAEDMOCODE, spec.edmo, '0');
            st.setMetaValue(V::METALOCALCDIID, QString(spec.cdi), '0');
        }
        const double depth[] = {1.0, 2.0};
        st.setRawValues(coll->dataVar(0), 2, depth, nullptr);
        EXPECT_EQ(st.writeData(-1, false, false), QEL::NoErr);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<RCollection> coll;
    bool opened = false;
};
} // namespace matchingtest
