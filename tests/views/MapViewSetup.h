#pragma once

#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "derived/RIsoVariable.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include "app/RCanvas.h"

// Replaces the layout's windows of a view by a plain map window over -20..40 E, 10..50 N on a
// 20 x 16 cm box at (2, 2), with a station filter and an isosurface set of its basic variables
// over it: the layout's filter and set looked at the map and stations that went.
inline void installTestMap(RView& view, RCollection& collection)
{
    view.deleteDataWindows();
    view.setMapWin(nullptr);
    delete view.geoMap;
    view.geoMap = new RGeographicMap(-20.0, 40.0, 10.0, 50.0, RMapLayerSeries(), false);
    view.setStationFilter(new RStationFilter(&collection, view.geoMap));
    QPaintDevice* device = view.canvas() ? static_cast<QPaintDevice*>(view.canvas()->displayPixmap()) : nullptr;
    view.setMapWin(new RMapWindow(&view, &collection, nullptr, view.geoMap, 20, 2, 16, 2, device));
    view.setIsoVarSet(new RIsoVarSet(&collection, &view.mapWin->validStations, view.geoMap));
    view.isoVarSet->setBasicVars();
}
