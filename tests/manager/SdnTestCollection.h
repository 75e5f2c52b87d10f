#pragma once

#include "ManagerTestWindow.h"
#include "TestCollections.h"
#include "TestFiles.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "derived/RDrvdVariable.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Collections whose data variables carry SeaDataNet vocabulary codes, opened in a manager with a
// map view whose valid stations are all stations.
namespace sdnfixture {

using V = QELVariable;
constexpr double miss = QEL::missDOUBLE;

struct DataVar
{
    const char* name;
    const char* units;
    const char* codes; // the comment's codes, empty for none
    QELQualityFlagSet::QFSetID scheme = QELQualityFlagSet::SEADATANET;
    int decimals = 2;
};

// One station: the samples of each data variable in order (a shorter list leaves the rest missing)
// and their flags (missing characters are "1").
struct Station
{
    QString cruise;
    std::vector<std::vector<double>> values;
    std::vector<std::string> flags;
    int samples;
    QString cdiId = QStringLiteral("CDI-1");
};

// A QELCF6 collection with the mandatory meta variables, "LOCAL_CDI_ID" and "Bot. Depth [m]".
inline void create(const QString& path, const std::vector<DataVar>& vars, const std::vector<Station>& stations)
{
    QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    metas += testcoll::makeVars(
        {{"LOCAL_CDI_ID", "", V::METABASIC, 0, V::TEXT, 41}, {"Bot. Depth", "m", V::METABOTDEPTH, 1, V::FLOAT}});
    std::vector<testcoll::Var> specs;
    for (const DataVar& v : vars)
        specs.push_back({v.name, v.units, V::BASIC, v.decimals, V::FLOAT});
    QList<V*> datas = testcoll::makeVars(specs);
    for (size_t k = 0; k < vars.size(); ++k) {
        if (*vars[k].codes)
            datas[int(k)]->setCodesInCommentLabel(QString::fromLatin1(vars[k].codes));
        datas[int(k)]->setQFSet(vars[k].scheme);
    }
    ASSERT_EQ(testcoll::createCollection(path, QELCF6, metas, datas, QELCollection::Ocean, QELCollection::Profiles,
                                         QELQualityFlagSet::SEADATANET),
              QEL::NoErr);
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    RStation st(&coll, 16);
    for (const Station& s : stations) {
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, s.cruise, '0');
        st.setMetaValue(V::METASTATION, QStringLiteral("St%1").arg(coll.stationCount() + 1), '0');
        st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
        testcoll::setMetaValues(st,
                                {{V::METALONGITUDE, 350.25},
                                 {V::METALATITUDE, 45.5},
                                 {V::METAYEAR, 2020.0},
                                 {V::METAMONTH, 6.0},
                                 {V::METADAY, 15.0},
                                 {V::METAHOUR, 12.0},
                                 {V::METAMINUTE, 30.0}});
        st.setMetaValue(V::METABASIC, s.cdiId, '0');
        st.setMetaValue(V::METABOTDEPTH, 1500.0, '0');
        for (int k = 0; k < coll.dataVarCount(); ++k) {
            std::vector<double> column(size_t(s.samples), miss);
            std::string flags(size_t(s.samples), '1');
            if (k < int(s.values.size()))
                for (int i = 0; i < s.samples && i < int(s.values[k].size()); ++i)
                    column[size_t(i)] = s.values[k][size_t(i)];
            if (k < int(s.flags.size()))
                for (int i = 0; i < s.samples && i < int(s.flags[k].size()); ++i)
                    flags[size_t(i)] = s.flags[k][size_t(i)];
            ASSERT_EQ(st.setRawValues(coll.dataVar(k), s.samples, column.data(), flags.data()), QEL::NoErr);
        }
        ASSERT_EQ(st.writeData(-1, false, false), QEL::NoErr);
    }
}

// Opens the collection in the window's manager with every station valid.
inline void open(ManagerTestWindow& window, const QString& path)
{
    RCollectionManager& manager = window.manager;
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    QVector<int> all;
    for (int i = 0; i < manager.collection()->stationCount(); ++i)
        all << i;
    manager.currentView()->mapWin->validStations.stationIds = all;
}

// The number of temporary SeaDataNet variables of the collection.
inline int sdnVarCount(RCollection* coll)
{
    int n = 0;
    for (const RDrvdVariable* v : coll->derivedVarPtrList())
        n += v->drvdType() == DRVDVART::SDNAGGREGATEDVAR ? 1 : 0;
    return n;
}

} // namespace sdnfixture
