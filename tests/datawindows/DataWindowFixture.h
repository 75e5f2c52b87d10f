#pragma once

#include "TestCollections.h"
#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "collops/RStationFilter.h"
#include "views/RView.h"

#include <QTemporaryDir>

#include <vector>

// Small collections of depth, temperature and salinity profiles and a view over them for the
// loading and update tests of data windows.
namespace dwfixture {

using V = QELVariable;
constexpr double miss = testcoll::miss;

// Depth, temperature and salinity samples of one station.
struct Samples
{
    std::vector<double> depth, temp, salt;
    double lon = 10;
    double lat = 40;
};

// Temperature falling with depth and salinity rising, over five stations of ten samples.
inline std::vector<Samples> profiles()
{
    std::vector<Samples> list;
    for (int s = 0; s < 5; ++s) {
        Samples p;
        for (int k = 0; k < 10; ++k) {
            p.depth.push_back(10.0 * k + s);
            p.temp.push_back(20.0 - k + 0.3 * s);
            p.salt.push_back(34.0 + 0.1 * k + 0.05 * s);
        }
        list.push_back(p);
    }
    return list;
}

// An open in-memory collection of the stations, whose inventory knows their sample counts.
struct Collection
{
    explicit Collection(const std::vector<Samples>& stations, CollectionFormat format = QELCF6)
        : collection(dir.filePath(QStringLiteral("load.qel")))
    {
        const std::vector<testcoll::Var> datas = {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                  {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                                  {"Salinity", "", V::BASIC, 3, V::FLOAT}};
        storage = new testcoll::FakeStorage(testcoll::stationMetaVars(), datas, format);
        storage->markOpen();
        for (const Samples& s : stations) {
            testcoll::StoredStation stored;
            stored.meta = {{V::METALONGITUDE, s.lon}, {V::METALATITUDE, s.lat}, {V::METAYEAR, 2000},
                           {V::METAMONTH, 1},      {V::METADAY, 1}};
            stored.metaTexts = {{V::METACRUISE, "C"}, {V::METASTATION, "S"}, {V::METATYPE, "B"}};
            stored.sampleCount = int(s.depth.size());
            stored.data[0].values = s.depth;
            stored.data[1].values = s.temp;
            stored.data[2].values = s.salt;
            storage->stored.push_back(stored);
        }
        collection.setCollection(storage);
        collection.allocMembers();
    }

    QTemporaryDir dir;
    RCollection collection;
    testcoll::FakeStorage* storage = nullptr;
};

// A view with a plain map window whose valid stations are given, and no data windows.
// Temperature (X) over depth (Y), coloured by salinity, with every step pending: the view's data window 0.
inline RDataWindow* addTemperatureWindow(RView& view, RCollection* collection, RDataWindow::WindowScope scope)
{
    auto* w = new RDataWindow(&view, collection, scope);
    view.setDataWin(w, 0);
    w->xVar = RVarIdentifier(1, RVarIdentifier::DataVar);
    w->yVar = RVarIdentifier(0, RVarIdentifier::DataVar);
    w->zVar = RVarIdentifier(2, RVarIdentifier::DataVar);
    w->setToDo(RDataWindow::LoadData);
    return w;
}

// n stations of one sample each, and their ids.
inline std::vector<Samples> oneSampleStations(int n)
{
    return std::vector<Samples>(size_t(n), Samples {{1}, {2}, {3}});
}

inline QVector<int> idsBelow(int n)
{
    QVector<int> ids;
    for (int i = 0; i < n; ++i)
        ids << i;
    return ids;
}

struct View
{
    View(const std::vector<Samples>& stations, const QVector<int>& valid, CollectionFormat format = QELCF6)
        : data(stations, format), view(nullptr, &data.collection)
    {
        view.deleteDataWindows();
        map = new RMapWindow(view.window(-1, false));
        map->collection = &data.collection;
        for (int id : valid)
            map->validStations.append(id);
        map->validStations.mapWindow = map;
        view.setMapWin(map);
    }

    RDataWindow* window(RDataWindow::WindowScope scope) { return addTemperatureWindow(view, &data.collection, scope); }

    Collection data;
    RView view;
    RMapWindow* map = nullptr;
};

// The same over a station map on a geographic map of 20 W to 40 E and 10 N to 50 N, with the
// isosurface set's basic variables; the set looks at the given map (the view's when null).
struct MapView
{
    MapView(const std::vector<Samples>& stations, const QVector<int>& valid, RGeographicMap* isoMap = nullptr)
        : data(stations), view(nullptr, &data.collection)
    {
        view.deleteDataWindows();
        delete view.geoMap;
        view.geoMap = new RGeographicMap(-20.0, 40.0, 10.0, 50.0);
        view.setStationFilter(new RStationFilter(&data.collection, view.geoMap));
        map = new RMapWindow(&view, &data.collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
        for (int id : valid)
            map->validStations.append(id);
        auto* set = new RIsoVarSet(&data.collection, &map->validStations, isoMap ? isoMap : view.geoMap);
        set->setBasicVars();
        view.setIsoVarSet(set);
    }

    RDataWindow* window(RDataWindow::WindowScope scope)
    {
        auto* w = new RDataWindow(&view, &data.collection, scope);
        view.setDataWin(w, 0);
        return w;
    }
    // A SURFACE window of the temperature at 50 m over longitude and latitude.
    RDataWindow* temperatureSurface()
    {
        RIsoVarSet* set = view.isoVarSet;
        const int tempAt50 = set->appendVar(new RIsoVariable(set, 1, 0, 50.0), QEL::missINT32);
        RDataWindow* w = window(RDataWindow::SURFACE);
        w->setAxisVariable(RProjector::X, RVarIdentifier(0, RVarIdentifier::IsoVar), false);
        w->setAxisVariable(RProjector::Y, RVarIdentifier(1, RVarIdentifier::IsoVar), false);
        w->setAxisVariable(RProjector::Z, RVarIdentifier(tempAt50, RVarIdentifier::IsoVar), false);
        return w;
    }

    Collection data;
    RView view;
    RMapWindow* map = nullptr;
};

} // namespace dwfixture
