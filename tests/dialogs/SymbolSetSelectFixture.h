#pragma once

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "dialogs/selection/DlgSymbolSetSelect.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A view for the symbol-set selection: a collection held in memory whose stations carry a
// position and samples of two data variables, the plain map over 20 W to 40 E and 10 N to 50 N
// (window 0) with a station filter, a SCATTER window of the two variables (window 1) and a
// SURFACE window of the longitude and latitude isosurface variables (window 2).
namespace symbolsets {

using V = QELVariable;

struct Station
{
    QString cruise;
    QString label;
    double lon;
    double lat;
    // One entry per sample; empty: no samples.
    std::vector<double> x;
    std::vector<double> y;
};

// The main window of the view, which it shows as its current one.
class CurrentViewWindow : public ScriptedWindow
{
public:
    RView* currentView() override { return shown; }
    RView* shown = nullptr;
};

constexpr int mapWindow = 0;
constexpr int scatterWindow = 1;
constexpr int surfaceWindow = 2;

struct View
{
    explicit View(const std::vector<Station>& stations) : coll(dir.filePath(QStringLiteral("sets.qel")))
    {
        const std::vector<testcoll::Var> datas
            = {{"Depth", "m", V::BASIC, 1, V::DOUBLE}, {"Temperature", "degC", V::BASIC, 3, V::DOUBLE}};
        storage = new testcoll::FakeStorage(testcoll::stationMetaVars(), datas);
        storage->markOpen();
        for (const Station& s : stations) {
            testcoll::StoredStation stored;
            stored.metaTexts = {{V::METACRUISE, s.cruise}, {V::METASTATION, s.label}, {V::METATYPE, "B"}};
            stored.meta
                = {{V::METALONGITUDE, s.lon}, {V::METALATITUDE, s.lat}, {V::METAYEAR, 2001}, {V::METAMONTH, 5},
                   {V::METADAY, 12},          {V::METAHOUR, 6},         {V::METAMINUTE, 0},  {V::METASECOND, 0}};
            stored.sampleCount = int(s.x.size());
            if (!s.x.empty()) {
                stored.data[0].values = s.x;
                stored.data[1].values = s.y;
            }
            storage->stored.push_back(std::move(stored));
        }
        coll.setCollection(storage);
        coll.allocMembers();

        view = std::make_unique<RView>(&window, &coll);
        window.shown = view.get();
        view->deleteDataWindows();
        view->setMapWin(nullptr);
        delete view->geoMap;
        view->geoMap = new RGeographicMap(-20.0, 40.0, 10.0, 50.0, RMapLayerSeries(), false);
        view->setStationFilter(new RStationFilter(&coll, view->geoMap));
        view->setMapWin(new RMapWindow(view.get(), &coll, nullptr, view->geoMap, 20, 2, 16, 2,
                                       static_cast<QPaintDevice*>(nullptr)));
        view->setIsoVarSet(new RIsoVarSet(&coll, &view->mapWin->validStations, view->geoMap));
        view->isoVarSet->setBasicVars();
        view->appendDataWindow(nullptr, RDataWindow::SCATTER, 10, 2, 8, 2, 0, false, 1, false, QEL::missINT32, false);
        view->appendDataWindow(view->geoMap, RDataWindow::SURFACE, 10, 13, 8, 2, 0, false, 1, false, QEL::missINT32,
                               false);
        for (RDataWindow* w : view->dataWins)
            w->setDone(RDataWindow::EndOfSteps);
    }
    ~View() { view.reset(); }

    // The filter's domain becomes west..east, 10 N to 50 N; the map's valid stations follow.
    void filterDomain(double west, double east, bool invert = false)
    {
        RStationFilter& f = *view->stationFilter;
        f.setDomain(west, east, 10, 50);
        f.isInverting = invert;
        f.enableChecks();
        view->mapWin->selectStations();
    }

    // The script acts on the form of the next dialog before the button is clicked.
    void script(const std::function<void(QDialog&)>& steps, const char* button)
    {
        window.dialogScripts["DlgSymbolSetSelect"] << [steps, button](QDialog& form) {
            steps(form);
            ScriptedWindow::clickButton(form, button);
            return false;
        };
    }
    // Runs the dialog for the window under the script.
    QList<RSymbolSet*> run(int windowId, const std::function<void(QDialog&)>& steps, const char* button = "buttonOK")
    {
        script(steps, button);
        DlgSymbolSetSelect dialog(&window, windowId, view.get());
        return dialog.extendedExec();
    }

    CurrentViewWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    QTemporaryDir dir;
    RCollection coll;
    testcoll::FakeStorage* storage = nullptr;
    std::unique_ptr<RView> view;
};

inline QListWidget* list(QDialog& form, const char* name)
{
    auto* l = form.findChild<QListWidget*>(QLatin1String(name));
    EXPECT_NE(l, nullptr) << name;
    return l;
}

inline QString counter(QDialog& form, const char* name)
{
    return form.findChild<QLabel*>(QLatin1String(name))->text();
}

inline QStringList texts(const QListWidget* l)
{
    QStringList all;
    for (int i = 0; i < l->count(); ++i)
        all << l->item(i)->text();
    return all;
}

// Selects exactly the entries of those texts, as a user's clicks leave the list.
inline void select(QListWidget* l, const QStringList& chosen)
{
    l->clearSelection();
    for (int i = 0; i < l->count(); ++i) {
        if (chosen.contains(l->item(i)->text()))
            l->item(i)->setSelected(true);
    }
}

inline void add(QDialog& form)
{
    ScriptedWindow::clickButton(form, "PBAdd");
}

// Answers the next yes-or-no question with the button, recording its text.
inline void answerQuestion(ScriptedWindow& window, QMessageBox::StandardButton answer)
{
    window.standardScripts << [answer](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            box->button(answer)->click();
    };
}

} // namespace symbolsets
