#pragma once

#include "ManagerTestWindow.h"
#include "TestCollections.h"
#include "collection/AccessLock.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "derived/RDrvdVariable.h"
#include "dialogs/selection/DlgSampleFilter.h"
#include "dialogs/variables/DlgAssignQF.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QBitArray>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The main window of the quality-flag and response tests: the flag and sample-filter dialogs are
// answered by scripts, and what the manager asks of the window is counted.
class FlagTestWindow : public ManagerTestWindow
{
public:
    bool answerDialog(RScriptedDialog& dialog) override
    {
        if (auto* d = dynamic_cast<DlgAssignQF*>(&dialog)) {
            flagDialogs << QStringLiteral("%1 | %2 | %3 | %4")
                               .arg(d->text)
                               .arg(d->preset)
                               .arg(d->showConditions)
                               .arg(int(d->scheme.setID()));
            return flagAnswer && flagAnswer(*d);
        }
        if (auto* f = dynamic_cast<DlgSampleFilter*>(&dialog)) {
            filterDialogs << f->title;
            return filterAnswer && filterAnswer(*f);
        }
        return ManagerTestWindow::answerDialog(dialog);
    }
    // The flag of that index with the condition and comparison flag.
    void answerFlag(int flag, int condition = 0, int compare = 0)
    {
        flagAnswer = [=](DlgAssignQF& d) {
            *d.newFlag = flag;
            *d.condition = condition;
            *d.compareFlag = compare;
            return true;
        };
    }
    void reloadCurrent() override { ++reloads; }
    void updateDockContents() override { ++dockRefreshes; }
    void updateDockWidgetList(int id) override { dockLists << id; }
    void drawCanvas(bool draw, int markModified) override { draws << QStringLiteral("%1 %2").arg(draw).arg(markModified); }

    std::function<bool(DlgAssignQF&)> flagAnswer;
    std::function<bool(DlgSampleFilter&)> filterAnswer;
    QStringList flagDialogs;
    QStringList filterDialogs;
    int reloads = 0;
    int dockRefreshes = 0;
    QList<int> dockLists;
    QStringList draws;
};

// A collection of stations of two cruises with Depth (primary), Temperature (QEL flags) and
// Salinity (SeaDataNet flags), every flag "0": station 0 has 45 samples at 10, 20, ... m, station 1
// misses the depth of its third sample, station 2 has no depths, every other station has samples
// at 10, 20 and 30 m.
namespace flagfixture {

using V = QELVariable;

inline std::vector<double> depthsOf(int id)
{
    if (id == 0) {
        std::vector<double> d;
        for (int s = 0; s < 45; ++s)
            d.push_back(10.0 * (s + 1));
        return d;
    }
    if (id == 1)
        return {10, 20, QEL::missDOUBLE};
    if (id == 2)
        return {QEL::missDOUBLE, QEL::missDOUBLE, QEL::missDOUBLE};
    return {10, 20, 30};
}

inline void create(const QString& path, int stations, CollectionFormat format)
{
    QList<V*> datas = testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                          {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                          {"Salinity", "psu", V::BASIC, 3, V::FLOAT}});
    datas[2]->setQFSet(QELQualityFlagSet::SEADATANET);
    ASSERT_EQ(testcoll::createCollection(path, format, RMetaVarInfoSet::mandatoryMetaVars(format), datas),
              QEL::NoErr);
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    RStation st(&coll, 100);
    for (int id = 0; id < stations; ++id) {
        const std::vector<double> depths = depthsOf(id);
        const int n = static_cast<int>(depths.size());
        std::vector<double> temps(n, 12.5), sals(n, 35.1);
        ASSERT_EQ(fixture::appendStation(coll, st, id < stations / 2 ? "C1" : "C2", {depths, temps, sals}, n),
                  QEL::NoErr);
        // Sample and station flags "0" as well.
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        st.setSampleQfValues(n, QByteArray(n, '0').constData());
        st.setStationQfValue('0');
        ASSERT_EQ(st.writeData(id, false, false), QEL::NoErr);
    }
}

} // namespace flagfixture

// The collection open in a view whose map lists the valid stations 0 to 3 and 100 to 109.
class FlagTestBase : public ::testing::Test
{
protected:
    void open(int stations = 1200, CollectionFormat format = QELCF6)
    {
        path = dir.filePath("flags.qel");
        flagfixture::create(path, stations, format);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(window.manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
        coll = window.manager.collection();
        view = window.manager.currentView();
        ASSERT_NE(view->mapWin, nullptr);
        view->mapWin->validStations.clear();
        for (int id : validIds())
            view->mapWin->validStations.append(id);
    }
    static QList<int> validIds()
    {
        QList<int> ids {0, 1, 2, 3};
        for (int id = 100; id < 110; ++id)
            ids << id;
        return ids;
    }
    void makeCurrent(int stationId, int sample)
    {
        view->currentChanged(stationId, sample, true);
        ASSERT_EQ(view->currentStation, stationId);
        ASSERT_EQ(view->currentSample, sample);
    }
    int flagIndex(int var, char flag) const { return coll->dataVar(var)->qfSet().indexOf(flag); }
    // A sample filter accepting only that flag of the variable.
    QELSampleFilter accepting(int var, char flag) const
    {
        const QELQualityFlagSet scheme = coll->dataVar(var)->qfSet();
        QBitArray bits(scheme.size());
        bits.setBit(scheme.indexOf(flag));
        QELSampleFilter filter;
        filter.setQualityFilter(var, bits);
        return filter;
    }
    // The QUALITYFLAG derived variable of the variable in the view's set; its id.
    int appendFlagVariable(int var)
    {
        QEL::Status status = QEL::NoErr;
        QString message;
        auto* flagVar = new RDrvdVariable(status, message, coll, QStringLiteral("QF_%1").arg(var), "",
                                          DRVDVART::QUALITYFLAG, 0, {var}, {}, {}, {}, nullptr);
        EXPECT_EQ(status, QEL::NoErr) << message.toStdString();
        return coll->appendDerivedVar(flagVar, QEL::missINT32);
    }
    // The stored flags of a station's variable.
    QByteArray storedFlags(int id, int var)
    {
        RStation st(coll, 100);
        EXPECT_EQ(st.readData(id), QEL::NoErr);
        const char* f = st.qfData(coll->dataVar(var));
        return f ? QByteArray(f, st.sampleCount()) : QByteArray();
    }
    // The texts of the station's "EDITFLAGS" history records.
    QStringList editRecords(int id)
    {
        RStation st(coll, 100);
        EXPECT_EQ(st.readMetaData(id), QEL::NoErr);
        QStringList texts;
        for (const QString& r : coll->historyStrings(st.accessionNumber()))
            if (r.section('\t', 2, 2) == QLatin1String("EDITFLAGS"))
                texts << r.section('\t', 3);
        return texts;
    }
    // A data window showing Temperature over Depth with the given points, as (valid index,
    // sample, has a position) per point; stations follow in the order given.
    RDataWindow* temperatureWindow(const std::vector<std::vector<std::pair<int, bool>>>& stations,
                                   const QList<int>& validIndexes)
    {
        RDataWindow* dw = view->appendDataWindow(nullptr, RDataWindow::STATION, 10, 2, 10, 2, 1, false, 0, true, -1,
                                                 false);
        RDataPointSet& points = dw->dataPointSet;
        int total = 0;
        for (const auto& s : stations)
            total += static_cast<int>(s.size());
        points.resize(total, static_cast<int>(stations.size()));
        int p = 0;
        for (size_t k = 0; k < stations.size(); ++k) {
            points.firstPoint[int(k)] = stations[k].empty() ? -1 : p;
            points.validIndex[int(k)] = validIndexes.value(int(k));
            for (const auto& point : stations[k]) {
                points.sampleIndex[p] = point.first;
                points.px[p] = point.second ? 5 : RPointSet::noPosition;
                points.py[p] = 7;
                ++p;
            }
        }
        return dw;
    }

    QTemporaryDir dir;
    FlagTestWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    QString path;
    RCollection* coll = nullptr;
    RView* view = nullptr;
};
