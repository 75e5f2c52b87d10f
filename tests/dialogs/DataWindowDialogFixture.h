#pragma once

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A view for the dialogs of data windows: a collection of five variables without stations, a
// station map over a geographic map of 20 W to 40 E and 10 N to 50 N, the isosurface set's basic
// variables, and a scripted main window that answers the dialogs.
namespace dwdialogs {

using V = QELVariable;
using Scope = RDataWindow::WindowScope;

inline RVarIdentifier dataVar(int id)
{
    return RVarIdentifier(id, RVarIdentifier::DataVar);
}

struct View
{
    View() : view(&window, &data.collection())
    {
        view.deleteDataWindows();
        view.setMapWin(nullptr);
        delete view.geoMap;
        view.geoMap = new RGeographicMap(-20.0, 40.0, 10.0, 50.0, RMapLayerSeries(), false);
        view.setStationFilter(new RStationFilter(&data.collection(), view.geoMap));
        view.setMapWin(new RMapWindow(&view, &data.collection(), nullptr, view.geoMap, 20, 2, 16, 2,
                                      static_cast<QPaintDevice*>(nullptr)));
        view.setIsoVarSet(new RIsoVarSet(&data.collection(), &view.mapWin->validStations, view.geoMap));
        view.isoVarSet->setBasicVars();
    }

    // A window with nothing pending, showing the variables (QEL::missINT32: none), drawn on the
    // geographic map when asked; each in a box of its own unless the box of window sameBoxAs.
    RDataWindow* add(Scope scope, int x, int y, int z, bool onMap = false, int sameBoxAs = 0)
    {
        const int box = sameBoxAs > 0 ? sameBoxAs - 1 : view.dataWins.size();
        RDataWindow* w = view.appendDataWindow(onMap ? view.geoMap : nullptr, scope, 10, 2 + 11 * box, 8, 2, x, false,
                                               y, false, z, false);
        w->setDone(RDataWindow::EndOfSteps);
        return w;
    }

    struct Data
    {
        Data() : coll(dir.filePath(QStringLiteral("dialogs.qel")))
        {
            const std::vector<testcoll::Var> datas = {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                      {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                                      {"Salinity", "", V::BASIC, 4, V::FLOAT},
                                                      {"East Velocity", "cm/s", V::BASIC, 2, V::FLOAT},
                                                      {"North Velocity", "cm/s", V::BASIC, 2, V::FLOAT}};
            auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(), datas);
            storage->markOpen();
            coll.setCollection(storage);
            coll.allocMembers();
        }
        RCollection& collection() { return coll; }
        QTemporaryDir dir;
        RCollection coll;
    };

    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    Data data;
    RView view;
};

inline QList<double> xRange(const RWindow* w)
{
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    return {x0, x1};
}

inline QList<double> yRange(const RWindow* w)
{
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    return {y0, y1};
}

inline QList<double> zRange(const RWindow* w)
{
    return {w->colorScale.zMin, w->colorScale.zMax};
}

inline QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

template<typename W> W* child(QDialog& form, const char* name)
{
    W* widget = form.findChild<W*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

} // namespace dwdialogs
