#include "MenuWindowFixture.h"
#include "Shots.h"

#include "app/RDockWidget.h"
#include "app/RDockWidgetTable.h"
#include "app/RDockWidgetTitleBar.h"
#include "app/RTextSize.h"
#include "collection/QELCruiseInfo.h"
#include "collection/RCollectionInventory.h"
#include "collops/RMetaVarInfoSet.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "ui/DlgStdDisplayTable.h"
#include "ui/RSearchBox.h"
#include "util/RConfig.h"

#include "TestCollections.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableWidget>
#include <QUrl>

namespace {

using V = QELVariable;

// The main window with the outside world recorded: the addresses it opens, the choices it asks
// for and the cruise highlights of the map.
class DockWindow : public MenuWindow
{
public:
    bool openUrl(const QUrl& url) override
    {
        urls << url.toString(QUrl::FullyEncoded);
        return true;
    }
    bool selectItem(const QString& title, const QString& label, const QList<QString>& items, int* index, int width,
                    int height) override
    {
        choices << QStringLiteral("%1|%2|%3x%4").arg(title, label).arg(width).arg(height);
        choiceItems = items;
        if (choiceAnswer < 0)
            return false;
        *index = choiceAnswer;
        return true;
    }
    void highlightCruiseOnMap(const QString& label, const QELCruiseInfo* cruise) override
    {
        highlights << label + (cruise ? "+" : "-");
        RMainWindow::highlightCruiseOnMap(label, cruise);
    }

    QStringList urls;
    QStringList choices;
    QStringList choiceItems;
    QStringList highlights;
    int choiceAnswer = 0;
};

// One station of a test collection: its cruise and date, the depths, the temperatures with
// their flags, errors and infos, and the texts of the extended meta variables.
struct StationSpec
{
    QString cruise = QStringLiteral("C1");
    bool dated = true;
    std::vector<double> depth {10.0};
    std::vector<double> temp {12.5};
    QByteArray tempFlags;
    std::vector<double> tempErrors;
    QStringList tempInfos;
    QStringList extTexts;
};

const QString tempComment = QStringLiteral("Codes: SDN:P01::TEMPPR01 | SDN:P06::UPAA Descr: sea temperature");

class DockTest : public MenuWindowTest
{
protected:
    DockWindow* startDocks()
    {
        auto* w = new DockWindow;
        w->boxSink = &lastBoxes;
        return TestMainWindow::start(w) ? w : nullptr;
    }

    // Depth (primary, units as given), Temp with vocabulary codes, Salinity without values and
    // extraVars more variables without values; extended meta variables edmo_code, local_cdi_id
    // and Reference.
    QString makeDockCollection(const QString& name, CollectionFormat format, const char* depthUnits,
                               const std::vector<StationSpec>& stations, int extraVars = 0)
    {
        const QString path = dir + name + ".qel";
        QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(format);
        metas += testcoll::makeVars({{"edmo_code", "", V::METABASIC, 0, V::TEXT, 40},
                                     {"local_cdi_id", "", V::METABASIC, 0, V::TEXT, 80},
                                     {"Reference", "", V::METABASIC, 0, V::TEXT, 200}});
        std::vector<testcoll::Var> vars {{"Depth", depthUnits, V::BASIC, 1, V::DOUBLE},
                                         {"Temp", "degC", V::BASIC, 2, V::DOUBLE},
                                         {"Salinity", "", V::BASIC, 3, V::DOUBLE}};
        std::vector<QByteArray> names;
        for (int i = 0; i < extraVars; ++i)
            names.push_back(QStringLiteral("V%1").arg(i + 1).toLatin1());
        for (const QByteArray& n : names)
            vars.push_back({n.constData(), "", V::BASIC, 1, V::DOUBLE});
        QList<V*> datas = testcoll::makeVars(vars);
        datas[1]->setComment(tempComment);
        EXPECT_EQ(testcoll::createCollection(path, format, metas, datas), QEL::NoErr);
        RCollection coll(path);
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 100);
        const QList<int> ext = coll.extendedMetaVarIdList();
        for (int i = 0; i < int(stations.size()); ++i) {
            const StationSpec& s = stations[i];
            const int n = int(s.depth.size());
            st.initializeMetaVars();
            st.setMetaValue(V::METACRUISE, s.cruise, '0');
            st.setMetaValue(V::METASTATION, QStringLiteral("%1").arg(i + 1), '0');
            st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
            if (s.dated)
                testcoll::setPositionAndTime(st, 10.0 * (i + 1), 5.0 * (i + 1), 2020, 6, 15, 12, 30, 0, 100 + i);
            else
                testcoll::setMetaValues(st, {{V::METALONGITUDE, 10.0 * (i + 1)}, {V::METALATITUDE, 5.0 * (i + 1)}});
            for (int k = 0; k < s.extTexts.size() && k < ext.size(); ++k)
                st.setMetaValue(ext[k], s.extTexts[k], '0');
            const QByteArray good(n, '0');
            for (int k = 0; k < coll.dataVarCount(); ++k) {
                std::vector<double> column(n, QEL::missDOUBLE);
                if (k == 0)
                    column = s.depth;
                else if (k == 1)
                    column = s.temp;
                const QByteArray flags = k == 1 && !s.tempFlags.isEmpty() ? s.tempFlags : good;
                EXPECT_EQ(st.setRawValues(coll.dataVar(k), n, column.data(), flags.constData()), QEL::NoErr);
            }
            if (!s.tempErrors.empty())
                EXPECT_EQ(st.setRawErrorValues(coll.dataVar(1), n, s.tempErrors.data()), QEL::NoErr);
            if (!s.tempInfos.isEmpty())
                EXPECT_EQ(st.setInfoStringValues(coll.dataVar(1), n, s.tempInfos), QEL::NoErr);
            EXPECT_EQ(st.writeData(-1, false, false), QEL::NoErr);
        }
        return path;
    }

    // The window over the collection, ready, with the first station and sample current.
    DockWindow* startOn(const QString& path, int station = 0, int sample = 0)
    {
        DockWindow* w = startDocks();
        if (!w || !open(w, path))
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        w->currentView()->currentChanged(station, sample, false);
        return w;
    }

    static RDockWidget* dock(RMainWindow* w, int id) { return w->dockWidget(id); }
    static QStringList column(RDockWidget* d, int c)
    {
        QStringList texts;
        for (int r = 0; r < d->rowCount(); ++r)
            texts << d->valueAt(r, c);
        return texts;
    }
};

TEST_F(DockTest, StationDockRowsFollowTheCollectionsMetaVariables)
{
    struct Case
    {
        const char* what;
        CollectionFormat format;
        const char* units;
        QString rangeLabel;
        bool accession;
    };
    const QList<Case> cases {
        {"without accession number, unitless primary", QELCF5, "", "Depth Range", false},
        {"with accession number", QELCF6, "m", "Depth Range [m]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StationSpec one;
        one.extTexts = QStringList {"486", "ABC", "a note"};
        const QString path = makeDockCollection(QStringLiteral("rows%1").arg(int(c.format)), c.format, c.units, {one});
        DockWindow* w = startOn(path);
        ASSERT_NE(w, nullptr);
        RDockWidget* d = dock(w, RMainWindow::CurrStationDock);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), "CurrStation");
        RCollection* coll = w->collection();
        QStringList labels;
        QList<int> ids;
        if (c.accession) {
            labels << coll->metaVar(V::METAACCESSIONNUMBER)->nameLabel();
            ids << coll->metaVar(V::METAACCESSIONNUMBER)->varID();
        }
        labels << coll->metaVar(V::METACRUISE)->nameLabel() << coll->metaVar(V::METASTATION)->nameLabel() << "Position"
               << "Date"
               << "Time" << c.rangeLabel << "edmo_code"
               << "local_cdi_id"
               << "Reference";
        ids << 0 << 1 << 3 << 5 << 8 << QEL::missINT32;
        for (int id : coll->extendedMetaVarIdList())
            ids << id;
        EXPECT_EQ(column(d, 0), labels);
        QList<int> rowIds;
        for (int r = 0; r < d->rowCount(); ++r)
            rowIds << d->varIdByRow(r);
        EXPECT_EQ(rowIds, ids);
        EXPECT_EQ(d->hasAccessionRow(), c.accession);
        EXPECT_EQ(d->firstExtendedRow(), c.accession ? 7 : 6);

        const int first = c.accession ? 1 : 0;
        const QStringList values = column(d, 1);
        if (c.accession)
            EXPECT_EQ(values[0], "100");
        EXPECT_EQ(values[first], "C1");
        EXPECT_EQ(values[first + 3], "15 June 2020");
        EXPECT_EQ(values[first + 4], "12:30:00");
        // One sample: the same depth on both sides.
        EXPECT_EQ(values[first + 5], "[10.0 - 10.0]");
        EXPECT_EQ(values.mid(first + 6), (QStringList {"486", "ABC", "a note"}));
        EXPECT_EQ(d->titleBarWidget()->text(), "<b>Station ID: 1</b>");
        if (!c.accession)
            EXPECT_EQ(d->titleBarWidget()->toolTip(), "History not available.");
        EXPECT_EQ(d->toolTipAt(first + 5, 0), c.rangeLabel + ": [10.0 - 10.0]");
        delete RMainWindow::existing();
    }
}

TEST_F(DockTest, SampleDockShowsValuesWithErrorsFlagsAndInfos)
{
    StationSpec s;
    s.depth = {10.0, 20.0, 30.0};
    s.temp = {12.5, 11.0, QEL::missDOUBLE};
    s.tempFlags = QByteArray("048");
    s.tempErrors = {0.05, QEL::missDOUBLE, QEL::missDOUBLE};
    s.tempInfos = QStringList {"bottle 3", "", ""};
    const QString path = makeDockCollection("samples", QELCF6, "m", {s});
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    RDockWidget* d = dock(w, RMainWindow::CurrSampleDock);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objectName(), "CurrSample");
    ASSERT_NE(d->titleBarWidget()->searchBox(), nullptr);
    EXPECT_EQ(dock(w, RMainWindow::CurrStationDock)->titleBarWidget()->searchBox(), nullptr);
    EXPECT_EQ(column(d, 0), (QStringList {"   1: Depth [m]", "   2: Temp [degC]", "   3: Salinity"}));
    EXPECT_EQ(d->titleBarWidget()->text(), "<b>Sample: 1 / 3</b>");
    EXPECT_EQ(d->valueAt(0, 1), "10.0") << "an empty error adds nothing";
    EXPECT_EQ(d->valueAt(1, 1), QStringLiteral("12.50 \u00b1 0.05"));
    EXPECT_EQ(d->valueAt(1, 2), "0");
    EXPECT_EQ(d->valueAt(1, 3), QString(QChar(0x24D8)));
    const QString tip = d->toolTipAt(1, 1);
    EXPECT_TRUE(tip.startsWith("Temp [degC]\n\nCodes: SDN:P01::TEMPPR01SDN:P06::UPAA \nDescr: sea temperature"))
        << qPrintable(tip);
    EXPECT_TRUE(tip.contains("\n\nValue:\t12.50 \u00b1 0.05\nQF:\t0 ("));
    EXPECT_TRUE(tip.endsWith("\nINFO:\tbottle 3"));
    EXPECT_EQ(d->toolTipAt(1, 0), tip);
    EXPECT_EQ(d->toolTipAt(1, 3), "bottle 3");
    EXPECT_EQ(d->table()->item(1, 1)->foreground().color(), QColor(Qt::darkGreen));

    w->currentView()->currentChanged(-1, 1, false);
    EXPECT_EQ(d->titleBarWidget()->text(), "<b>Sample: 2 / 3</b>");
    EXPECT_EQ(d->valueAt(1, 1), "11.00") << "no error, nothing added";
    EXPECT_EQ(d->table()->item(1, 1)->foreground().color(), QColor(160, 0, 0));
    EXPECT_EQ(d->valueAt(1, 3), "");
}

TEST_F(DockTest, RefillsRunOnlyForAnotherStationOrSample)
{
    StationSpec a, b;
    a.depth = b.depth = {10.0, 20.0};
    a.temp = b.temp = {1.0, 2.0};
    const QString path = makeDockCollection("refills", QELCF6, "m", {a, b});
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    RDockWidget* station = dock(w, RMainWindow::CurrStationDock);
    RDockWidget* sample = dock(w, RMainWindow::CurrSampleDock);
    RView* view = w->currentView();
    const int stationFills = station->refillCount();
    const int sampleFills = sample->refillCount();
    RDockWidgetTable* stationTable = station->table();
    view->currentChanged(0, 0, false);
    view->currentChanged(0, 0, false);
    EXPECT_EQ(station->refillCount(), stationFills);
    EXPECT_EQ(sample->refillCount(), sampleFills);
    // A refill tells the view once, for the whole table; single cells tell it again afterwards.
    RDockWidgetTable* sampleTable = sample->table();
    QSignalSpy sampleChanges(sampleTable->model(), &QAbstractItemModel::dataChanged);
    view->currentChanged(0, 1, false);
    EXPECT_EQ(station->refillCount(), stationFills);
    EXPECT_EQ(sample->refillCount(), sampleFills + 1);
    ASSERT_EQ(sampleChanges.count(), 1);
    EXPECT_EQ(sampleChanges.at(0).at(0).toModelIndex(), sampleTable->model()->index(0, 0));
    EXPECT_EQ(sampleChanges.at(0).at(1).toModelIndex(),
              sampleTable->model()->index(sampleTable->rowCount() - 1, sampleTable->columnCount() - 1));
    QSignalSpy stationChanges(stationTable->model(), &QAbstractItemModel::dataChanged);
    view->currentChanged(1, 1, false);
    EXPECT_EQ(station->refillCount(), stationFills + 1);
    EXPECT_EQ(stationChanges.count(), 1);
    stationTable->item(0, 1)->setText(QStringLiteral("x"));
    EXPECT_EQ(stationChanges.count(), 2);
    EXPECT_EQ(station->table(), stationTable) << "stepping keeps the rows";
    EXPECT_EQ(station->titleBarWidget()->text(), "<b>Station ID: 2</b>");
    w->updateDockContents();
    EXPECT_EQ(station->refillCount(), stationFills + 2);

    // Cleared docks fill again for the station they showed before.
    w->clearDockWidget(RMainWindow::CurrStationDock);
    EXPECT_EQ(station->titleBarWidget()->text(), "<b>Station ID:</b>");
    EXPECT_EQ(station->valueAt(1, 1), "");
    w->updateDockWidgetList(RMainWindow::CurrStationDock);
    EXPECT_EQ(station->valueAt(1, 1), "C1");
}

TEST_F(DockTest, CurrentVariableAndDockSizes)
{
    const QString path = makeDockCollection("sizes", QELCF6, "m", {StationSpec()});
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    w->setCurrentVariable(RVarIdentifier(QEL::missINT32, RVarIdentifier::MetaVar));
    EXPECT_EQ(w->currentVariable(), RVarIdentifier(0, RVarIdentifier::MetaVar));

    w->deleteDockWindows();
    w->createDockWindows(w->collection(), 0);
    ASSERT_EQ(dock(w, RMainWindow::IsoValuesDock), nullptr);
    EXPECT_TRUE(w->isDockWidgetFull()) << "two docks";
    RDockWidget* station = dock(w, RMainWindow::CurrStationDock);
    // Rows of one line are lowered; a text longer than its column adds lines of the font's spacing.
    RDockWidgetTable* stationTable = station->table();
    const int r = stationTable->lineHeight();
    EXPECT_EQ(r, stationTable->verticalHeader()->defaultSectionSize() * 75 / 100);
    const int spacing = QFontMetrics(stationTable->font()).lineSpacing();
    int rows = 0;
    for (int k = 0; k < station->rowCount(); ++k) {
        const int lines = std::max(stationTable->linesOfCell(k, 0), stationTable->linesOfCell(k, 1));
        EXPECT_EQ(stationTable->rowHeight(k), r + (lines - 1) * spacing) << k;
        rows += stationTable->rowHeight(k);
    }
    EXPECT_EQ(station->fullHeight(), rows + r + r / 2);
    // The dock's heights follow the canvas area; shown, the dock is as wide as its window lets it.
    w->show();
    QApplication::processEvents();
    const int fullHeight = station->fullHeight();
    w->scrollArea()->resize(w->scrollArea()->width(), fullHeight / 2);
    EXPECT_EQ(station->maximumHeight(), fullHeight / 2);
    w->scrollArea()->resize(w->scrollArea()->width(), fullHeight * 2);
    EXPECT_EQ(station->maximumHeight(), fullHeight);
    // The keys of the dock's commands work in its table.
    EXPECT_TRUE(station->table()->actions().contains(w->action(371)));
    EXPECT_TRUE(dock(w, RMainWindow::CurrSampleDock)->table()->actions().contains(w->action(370)));
    EXPECT_EQ(station->minimumHeight(), std::min(3 * r, station->maximumHeight()))
        << r << " " << station->maximumHeight() << " " << w->scrollArea()->height() << " " << station->minimumSizeHint().height();

    // An isosurface dock of a view without isosurface variables has no rows and no height.
    station->resize(260, station->height());
    w->deleteDockWindows();
    EXPECT_EQ(dock(w, RMainWindow::CurrStationDock), nullptr);
    EXPECT_EQ(dock(w, RMainWindow::CurrSampleDock), nullptr);
    RConfig settings(w->settingsFilePath(), nullptr, QStringLiteral("Geometry"));
    EXPECT_EQ(settings.getIntEntry("StatDock-Width", -1), 260);
    w->currentView()->isoVarSet->deleteVar(-1);
    w->createDockWindows(w->collection(), 1);
    RDockWidget* iso = dock(w, RMainWindow::IsoValuesDock);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->objectName(), "CurrIsov");
    EXPECT_EQ(iso->rowCount(), 0);
    EXPECT_EQ(iso->fullHeight(), 0);
    EXPECT_EQ(iso->maximumHeight(), 0);
    EXPECT_EQ(dock(w, 7), dock(w, RMainWindow::CurrSampleDock));

    // Asked again for the same collection, the docks stay; for another one they are made anew.
    RDockWidget* sample = dock(w, RMainWindow::CurrSampleDock);
    w->createDockWindows(w->collection(), 1);
    EXPECT_EQ(dock(w, RMainWindow::CurrSampleDock), sample);
    RCollection other(path);
    other.open(QEL::ReadOnly);
    ASSERT_TRUE(other.isOpen());
    w->createDockWindows(&other, 0);
    ASSERT_NE(dock(w, RMainWindow::CurrStationDock), nullptr);
    EXPECT_EQ(dock(w, RMainWindow::CurrStationDock)->collection(), &other);
    EXPECT_EQ(dock(w, RMainWindow::IsoValuesDock), nullptr);
    w->deleteDockWindows();
}

TEST_F(DockTest, NoDocksForClosedOrEmptyCollections)
{
    DockWindow* w = startDocks();
    ASSERT_NE(w, nullptr);
    const QString path = makeDockCollection("empty", QELCF6, "m", {});
    RCollection closed(path);
    w->createDockWindows(&closed, 4);
    EXPECT_EQ(dock(w, RMainWindow::CurrStationDock), nullptr);
    ASSERT_EQ(closed.open(QEL::ReadWrite), QEL::NoErr);
    w->createDockWindows(&closed, 4);
    for (int id : {0, 1, 2})
        EXPECT_EQ(dock(w, id), nullptr) << id;
    EXPECT_TRUE(w->isDockWidgetFull());
    // Every dock operation skips missing docks.
    w->updateDockLists();
    w->updateDockContents();
    w->showDockWindows();
    w->hideDockWindows();
    w->updateDockWidgetList(0);
    w->deleteDockWindows();
}

TEST_F(DockTest, SampleRowOfAVariableGoneIsBlankedAndTheOthersFilled)
{
    StationSpec s;
    s.depth = {10.0, 20.0};
    s.temp = {3.0, 4.0};
    const QString path = makeDockCollection("gone", QELCF6, "m", {s});
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    RDockWidget* d = dock(w, RMainWindow::CurrSampleDock);
    RView* view = w->currentView();
    ASSERT_NE(view->drvdVarSet, nullptr);
    RDrvdVariable* derived = view->drvdVarSet->appendRelativeTimeVariable(w->collection(), 2020, 1, 1, 0);
    ASSERT_NE(derived, nullptr);
    const int id = derived->varID();
    view->dataVarShowList = {0, id, 1, 2};
    d->updateList();
    ASSERT_EQ(d->rowCount(), 4);
    ASSERT_NE(d->valueAt(1, 0), "");
    // Gone from the set while the rows stay.
    view->drvdVarSet->deleteVar(id);
    view->currentSample = 1;
    d->setStale();
    d->updateContents();
    EXPECT_EQ(d->titleBarWidget()->text(), "<b>Sample: 2 / 2</b>");
    EXPECT_EQ(column(d, 1), (QStringList {"20.0", "", "4.00", ""}));
    EXPECT_EQ(d->valueAt(1, 2), "");
    EXPECT_EQ(d->valueAt(1, 3), "");
    EXPECT_EQ(d->valueAt(2, 2), "0");
}

TEST_F(DockTest, SampleCellsShowFlagsAndQuality)
{
    const QString path = makeDockCollection("cells", QELCF6, "m", {StationSpec()});
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    RDockWidget* d = dock(w, RMainWindow::CurrSampleDock);
    RDockWidgetTable* t = d->table();
    QELVariable* temp = w->collection()->dataVar(1);
    struct Case
    {
        const char* what;
        QString value;
        char flag;
        QString flagText;
        QColor colour;
        bool data;
    };
    const QList<Case> cases {
        {"good", "1.00", '0', "0", Qt::darkGreen, true},
        {"bad", "1.00", '4', "4", QColor(160, 0, 0), true},
        {"missing flag", "1.00", '8', "8", Qt::red, true},
        {"flag 0 is a blank", "1.00", 0, " ", Qt::black, true},
        {"empty value", "", '0', "0", Qt::black, false},
        {"flag 127", "1.00", char(QEL::missINT8), QString(QChar(127)), Qt::black, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t->setContent(1, c.value, c.flag, QString(), temp);
        EXPECT_EQ(d->valueAt(1, 2), c.flagText);
        EXPECT_EQ(t->item(1, 1)->foreground().color(), c.colour);
        EXPECT_EQ(t->item(1, 2)->foreground().color(), c.colour);
        const QString tip = d->toolTipAt(1, 1);
        EXPECT_EQ(tip.contains("\n\nValue:\tno data\nQF:\t"), !c.data) << qPrintable(tip);
        EXPECT_TRUE(tip.contains("\nQF:\t" + c.flagText + " ("));
        EXPECT_EQ(d->valueAt(1, 3), "");
    }
    EXPECT_EQ(RDockWidgetTable::genericColor(nullptr, '0'), QColor(Qt::black));

    // Station-dock setters: "no value" for an empty text, and the comment of a meta variable.
    RDockWidget* st = dock(w, RMainWindow::CurrStationDock);
    st->table()->setContent(3, QString());
    EXPECT_EQ(st->toolTipAt(3, 1), "Position: no value");
    QELVariable commented("Ship", "", "the vessel", 0, QELQualityFlagSet::QEL, V::METABASIC);
    st->table()->setContent(8, "Polarstern", &commented);
    EXPECT_EQ(st->toolTipAt(8, 0), "Ship - the vessel\n\nValue:\tPolarstern");
}

TEST(RDockWidgetTable, ColumnWidthsOfTheThreeKinds)
{
    struct Case
    {
        int kind, W, s, hint1, hint2;
        QList<int> widths;
    };
    const QList<Case> cases {
        {0, 300, 15, 0, 0, {104, 178, 0, 0}},
        {0, 300, 15, 250, 0, {70, 212, 0, 0}},
        {0, 150, 15, 0, 0, {33, 99, 0, 0}},
        {1, 300, 15, 0, 0, {206, 76, 0, 0}},
        {1, 300, 15, 90, 0, {192, 90, 0, 0}},
        // The sample's values take their longest text, at least a fifth of the dock.
        {2, 300, 15, 40, 0, {179, 56, 19, 28}},
        {2, 300, 15, 70, 0, {165, 70, 19, 28}},
        {2, 300, 15, 200, 12, {111, 141, 12, 18}},
        {2, 150, 15, 0, 0, {48, 54, 12, 18}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RDockWidgetTable::fittedColumnWidths(c.kind, c.W, c.s, c.hint1, c.hint2), c.widths)
            << c.kind << " " << c.W << " " << c.hint1;
}

TEST_F(DockTest, ColumnFittingChangesOnlyWhatDiffers)
{
    const QString path = makeDockCollection("fit", QELCF6, "m", {StationSpec()});
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    RDockWidgetTable* t = dock(w, RMainWindow::CurrSampleDock)->table();
    t->updateColumnWidths(333);
    EXPECT_FALSE(t->updateColumnWidths(333));
    EXPECT_TRUE(t->updateColumnWidths(420));
    const int s = t->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t);
    EXPECT_EQ(t->columnWidth(0) + t->columnWidth(1) + t->columnWidth(2) + t->columnWidth(3), 420 - s - 3);
}

// The columns are fitted from the texts' advances, not through the delegate; the widths must be
// the delegate's to the pixel, for the plain font and the info column's black one alike.
TEST_F(DockTest, ColumnHintsAreTheDelegatesHints)
{
    const QString path = makeDockCollection("hints", QELCF6, "m", {StationSpec()});
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    RDockWidgetTable* t = dock(w, RMainWindow::CurrSampleDock)->table();
    const QAbstractItemView* view = t; // where the delegate's hint is public
    ASSERT_GE(t->rowCount(), 2);
    const QString texts[] = {"",
                             "0",
                             "12.5",
                             "-1.23456e+07",
                             "iiiiiiii",
                             "WWWWWWWW",
                             "34°56.789' S",
                             "Größe µmol/kg",
                             QString(QChar(0x24D8)),
                             "http://example.org/a?b=c",
                             "two\nlines",
                             "tab\there",
                             "  spaced  "};
    // Plain, with a style sheet's size over the window, and at a text size.
    const struct
    {
        QString sheet;
        int points;
    } looks[] = {{QString(), 0}, {QStringLiteral("* { font-size: 13pt }"), 0}, {QString(), 13}};
    for (const auto& look : looks) {
        w->setStyleSheet(look.sheet);
        RTextSize::setPointSize(look.points, w);
        if (look.points > 0)
            EXPECT_EQ(t->font().pointSize(), look.points);
        for (const QString& text : texts)
            for (int c = 0; c < t->columnCount(); ++c) {
                for (int r = 0; r < t->rowCount(); ++r)
                    t->item(r, c)->setText(r == 1 ? text : QString());
                EXPECT_EQ(t->columnWidthHint(c), view->sizeHintForColumn(c)) << c << " " << text.toStdString();
            }
    }
    t->setRowHidden(1, true);
    EXPECT_EQ(t->columnWidthHint(1), view->sizeHintForColumn(1));
}

TEST_F(DockTest, SearchFindsOneMatchPerRowAndWraps)
{
    StationSpec s;
    s.depth = {10.0, 20.0};
    s.temp = {1.0, 2.0};
    const QString path = makeDockCollection("search", QELCF6, "m", {s});
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    RDockWidget* d = dock(w, RMainWindow::CurrSampleDock);
    RDockWidgetTable* t = d->table();
    const QStringList rows[] = {{"xab", "ab", "AB", ""}, {"none", "", "", ""}, {"c", "cab", "", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            t->item(r, c)->setText(rows[r][c]);
    const auto selectedRow = [t] {
        const QModelIndexList rows = t->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    };
    t->performSearch("aB");
    EXPECT_EQ(t->matchRows(), (QList<int> {0, 2}));
    EXPECT_EQ(t->matchColumns(), (QList<int> {0, 1}));
    EXPECT_EQ(selectedRow(), 0);
    t->findNextMatch();
    EXPECT_EQ(selectedRow(), 2);
    t->findNextMatch();
    EXPECT_EQ(selectedRow(), 0) << "next after the last";
    t->findPreviousMatch();
    EXPECT_EQ(selectedRow(), 2) << "previous before the first";
    t->performSearch("");
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_TRUE(t->matchRows().isEmpty());
    t->findNextMatch();
    EXPECT_EQ(t->currentMatch(), -1);

    // The box drives the search, and a new sample repeats it over the new values.
    d->titleBarWidget()->searchBox()->clear();
    w->currentView()->currentChanged(-1, 1, false);
    t->performSearch("2.00");
    EXPECT_EQ(t->matchRows(), (QList<int> {1}));
}

TEST_F(DockTest, HoverAndContextMenusFollowTheDock)
{
    const QString path = makeDockCollection("menus", QELCF6, "m", {StationSpec()});
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    w->deleteDockWindows();
    w->createDockWindows(w->collection(), 2);
    RDockWidget* station = dock(w, RMainWindow::CurrStationDock);
    RDockWidget* sample = dock(w, RMainWindow::CurrSampleDock);
    RDockWidget* iso = dock(w, RMainWindow::IsoValuesDock);
    ASSERT_NE(iso, nullptr);

    struct Case
    {
        const char* what;
        RDockWidget* dock;
        int row, column, kind, context, menu;
    };
    const QList<Case> cases {
        {"station label", station, 1, 0, 0, 2, 60},
        {"station value", station, 3, 1, 0, 2, 60},
        {"sample label", sample, 1, 0, 1, 3, 70},
        {"sample value", sample, 1, 1, 1, 3, 71},
        {"sample flag", sample, 2, 2, 1, 3, 71},
        {"sample info", sample, 0, 3, 1, 3, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RDockWidgetTable* t = c.dock->table();
        w->setPopupContext(0);
        t->setCurrentVar(t->item(c.row, c.column));
        EXPECT_EQ(w->currentVariable(), RVarIdentifier(std::max(0, c.dock->varIdByRow(c.row)), c.kind));
        EXPECT_EQ(w->popupContext(), c.context);
        w->popups.clear();
        w->setPopupContext(0);
        t->resize(400, 600);
        const QRect cell = t->visualItemRect(t->item(c.row, c.column));
        t->openContextMenu(cell.center());
        ASSERT_EQ(w->popups.size(), 1);
        EXPECT_EQ(w->popups.first().first, w->menu(c.menu));
        EXPECT_EQ(w->popupContext(), c.context);
    }
    // The isosurface dock has no rows: the current variable is the missing one of kind 2.
    iso->table()->setCurrentVar(nullptr);
    EXPECT_EQ(w->currentVariable(), RVarIdentifier(0, RVarIdentifier::IsoVar));
    EXPECT_EQ(w->popupContext(), 4);
    w->popups.clear();
    iso->table()->openContextMenu(QPoint(5, 5));
    ASSERT_EQ(w->popups.size(), 1);
    EXPECT_EQ(w->popups.first().first, w->menu(80));
    // Title labels: the station and sample title menus.
    w->popups.clear();
    station->groupLabelClicked(QPoint(1, 1));
    sample->groupLabelClicked(QPoint(1, 1));
    iso->groupLabelClicked(QPoint(1, 1));
    ASSERT_EQ(w->popups.size(), 2);
    EXPECT_EQ(w->popups[0].first, w->menu(61));
    EXPECT_EQ(w->popups[1].first, w->menu(73));
}

TEST_F(DockTest, DocksShowTheirRowsBesideTheCanvas)
{
    StationSpec s;
    s.depth = {10.0, 20.0, 30.0};
    s.temp = {12.5, 11.0, 9.75};
    s.tempFlags = QByteArray("048");
    s.tempErrors = {0.05, QEL::missDOUBLE, QEL::missDOUBLE};
    s.tempInfos = QStringList {"bottle 3", "", ""};
    s.extTexts = QStringList {"486", "ABC123", "doi:10.1594/PANGAEA.12345"};
    const QString path = makeDockCollection("shown", QELCF6, "m", {s});
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    w->resize(1100, 760);
    w->show();
    w->drawCanvas(true, 0);
    w->currentView()->currentChanged(0, 0, false);
    QApplication::processEvents();
    for (int id : {0, 2}) {
        RDockWidget* d = dock(w, id);
        ASSERT_TRUE(d->isVisible());
        RDockWidgetTable* t = d->table();
        int used = 0;
        for (int c = 0; c < t->columnCount(); ++c)
            used += t->columnWidth(c);
        EXPECT_LE(used, d->width()) << id;
        EXPECT_GE(d->width(), 190);
    }
    saveShot(w, "dock-window.png");
    saveShot(dock(w, 0), "dock-station.png");
    saveShot(dock(w, 2), "dock-sample.png");
}

// ---- Links

class DockLinkTest : public DockTest
{
protected:
    void SetUp() override
    {
        DockTest::SetUp();
        StationSpec s;
        s.extTexts = QStringList {"", "", ""};
        const QString path = makeDockCollection("links", QELCF6, "m", {s});
        w = startOn(path);
        ASSERT_NE(w, nullptr);
        station = dock(w, RMainWindow::CurrStationDock);
        ASSERT_NE(station, nullptr);
        misc = w->collection()->miscDir();
        ASSERT_TRUE(QDir().mkpath(misc));
        row = station->firstExtendedRow() + 2;
    }
    // The Reference row gets the name and the value; the edmo_code row its value.
    void setRow(const QString& name, const QString& value, const QString& edmo)
    {
        RDockWidgetTable* t = station->table();
        t->item(row, 0)->setText(name);
        t->item(station->firstExtendedRow(), 1)->setText(edmo);
        t->setContent(row, value);
    }

    DockWindow* w = nullptr;
    RDockWidget* station = nullptr;
    QString misc;
    int row = 0;
};

TEST_F(DockLinkTest, ValuesGiveTheirAddresses)
{
    struct Case
    {
        const char* what;
        QString name, value, edmo;
        QStringList links;
        QStringList opened;
        int choices;
    };
    const QString cdi = "https://cdi.seadatanet.org/report/edmo/";
    const QList<Case> cases {
        {"DOI cut at the comma", "Reference", "doi:10.1594/X, more", "", {"https://doi.org/10.1594/X"},
         {"https://doi.org/10.1594/X"}, 0},
        {"publisher DOI", "Reference", "doi:10.1594/PANGAEA.12345", "",
         {"https://doi.pangaea.de/10.1594/PANGAEA.12345"}, {"https://doi.pangaea.de/10.1594/PANGAEA.12345"}, 0},
        {"trailing ). removed", "Reference", "see https://example.org/report).", "", {"https://example.org/report"},
         {"https://example.org/report"}, 0},
        {"CDI id without code", "local_cdi_id", "ABC123", "", {""}, {}, 0},
        {"CDI id with code", "LOCAL_CDI_ID", "ABC123", "486", {cdi + "486/ABC123"}, {cdi + "486/ABC123"}, 0},
        {"CDI id encoded", "local_cdi_id", "A/B?c", "48 6", {cdi + "48%206/A%2FB%3Fc"}, {cdi + "48%206/A%2FB%3Fc"}, 0},
        {"EDMO code", "edmo_code", "486", "486", {"https://edmo.seadatanet.org/report/486"},
         {"https://edmo.seadatanet.org/report/486"}, 0},
        {"two addresses", "Reference", "https://a.org/x | https://b.org/y", "", {"https://a.org/x", "https://b.org/y"},
         {"https://b.org/y"}, 1},
        {"capital DOI under a doi name", "doi_ref", "DOI:10.1594/PANGAEA.1", "",
         {"https://doi.pangaea.de/DOI:10.1594/PANGAEA.1"}, {"https://doi.pangaea.de/DOI:10.1594/PANGAEA.1"}, 0},
        {"capital DOI under another name", "Reference", "DOI:10.1594/PANGAEA.1", "", {""}, {}, 0},
        {"cruise summary report", "Reference", "http://seadata.bsh.de/cgi-csr/XML/xmlDownload_V2.pl?csrref=7", "",
         {"http://seadata.bsh.de/cgi-csr/retrieve_sdn2/viewReport.pl?csrref=7"},
         {"http://seadata.bsh.de/cgi-csr/retrieve_sdn2/viewReport.pl?csrref=7"}, 0},
        {"ftp address", "Reference", "ftp://ftp.example.org/data", "", {""}, {}, 0},
        {"scheme hidden behind doi.", "Reference", "doi.evil:alert(1)", "", {"doi.evil:alert(1"}, {}, 0},
        {"javascript", "Reference", "javascript:alert(1)", "", {"javascript:alert(1)"}, {}, 0},
    };
    w->choiceAnswer = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRow(c.name, c.value, c.edmo);
        EXPECT_EQ(station->linksAt(row, 1), c.links);
        w->urls.clear();
        w->choices.clear();
        const bool link = !c.opened.isEmpty();
        EXPECT_EQ(station->containsLink(row, 1), link);
        EXPECT_EQ(station->table()->item(row, 1)->foreground().color() == RDockWidgetTable::linkColor(), link);
        station->table()->followLink(station->table()->item(row, 1));
        EXPECT_EQ(w->urls, c.opened);
        EXPECT_EQ(w->choices.size(), c.choices);
        if (c.choices > 0) {
            EXPECT_EQ(w->choices, (QStringList {"Select an Item||560x400"}));
            EXPECT_EQ(w->choiceItems, c.links);
        }
    }
    w->choiceAnswer = -1;
    w->urls.clear();
    setRow("Reference", "https://a.org/x | https://b.org/y", "");
    station->followLinkAt(row, 1);
    EXPECT_TRUE(w->urls.isEmpty()) << "a cancelled choice opens nothing";
}

TEST_F(DockLinkTest, RightClicksNeverFollowLinks)
{
    setRow("Reference", "https://a.org/x", "");
    RDockWidgetTable* t = station->table();
    t->resize(400, 600);
    const QPoint at = t->visualItemRect(t->item(row, 1)).center();
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &e);
    }
    t->followLink(t->item(row, 1));
    EXPECT_TRUE(w->urls.isEmpty());
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &e);
    }
    EXPECT_EQ(w->urls, (QStringList {"https://a.org/x"}));
}

TEST_F(DockLinkTest, FileReferencesStayInsideTheMiscFolder)
{
    QFile notes(misc + "notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("n");
    notes.close();
    const QString outside = dir + "outside/";
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile secret(outside + "secret.txt");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    ASSERT_TRUE(QFile::link(outside, misc + "escape"));
    struct Case
    {
        const char* what;
        QString value;
        QStringList opened;
    };
    const QList<Case> cases {
        {"existing file", "lf:notes.txt", {QUrl::fromLocalFile(QFileInfo(misc + "notes.txt").absoluteFilePath()).toString(QUrl::FullyEncoded)}},
        {"missing file", "lf:gone.txt", {}},
        {"upwards", "lf:../../etc/passwd", {}},
        {"absolute", "lf:/etc/passwd", {}},
        {"through a link", "lf:escape/secret.txt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRow("Reference", c.value, "");
        w->urls.clear();
        EXPECT_EQ(station->containsLink(row, 1), !c.opened.isEmpty());
        station->followLinkAt(row, 1);
        EXPECT_EQ(w->urls, c.opened);
    }
}

TEST_F(DockLinkTest, VocabularyCodesOfALabelOfferBothAddresses)
{
    RDockWidget* sample = dock(w, RMainWindow::CurrSampleDock);
    const QString root = qApp->property("VocabRootURL").toString();
    ASSERT_FALSE(root.isEmpty());
    const QStringList expected {root + "P01/current/TEMPPR01/", root + "P06/current/UPAA/"};
    EXPECT_EQ(sample->linksAt(1, 0), expected);
    EXPECT_EQ(sample->table()->item(1, 0)->foreground().color(), RDockWidgetTable::linkColor());
    EXPECT_NE(sample->table()->item(0, 0)->foreground().color(), RDockWidgetTable::linkColor());
    w->choiceAnswer = 0;
    sample->followLinkAt(1, 0);
    EXPECT_EQ(w->choiceItems, expected);
    EXPECT_EQ(w->urls, QStringList {expected.first()});
    EXPECT_EQ(station->valueOf("EDMO_CODE", 1), "");
    EXPECT_EQ(station->valueOf("no such row", 0), "");
}

// ---- Cruise information and data availability

TEST_F(DockTest, CruiseInformationDescribesTheCurrentCruise)
{
    StationSpec a, b, undated;
    a.depth = {10.0, 20.0};
    a.temp = {1.0, QEL::missDOUBLE};
    b.depth = {10.0};
    b.temp = {1.0};
    undated.cruise = "C2";
    undated.dated = false;
    const QString path = makeDockCollection("cruise", QELCF6, "m", {a, b, undated}, 9);
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    QList<QStringList> shown;
    QStringList highlightsDuring;
    const auto read = [&](QDialog& form) {
        auto* table = form.findChild<QTableWidget*>();
        shown.clear();
        for (int c = 0; table && c < table->columnCount(); ++c) {
            QStringList texts {table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString()};
            for (int r = 0; r < table->rowCount(); ++r)
                texts << table->item(r, c)->text();
            shown << texts;
        }
        highlightsDuring = w->highlights;
        saveShot(form, "dock-cruise-information.png");
        return false;
    };
    w->dialogScripts["DlgStdDisplayTable"] << read;
    w->processMenuID(371);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], (QStringList {"Cruise", "Cruise ID", "Station Count", "Sample Count", "Station ID Range",
                                      "Longitude Range", "Latitude Range", "Time Period", "Availability"}));
    EXPECT_EQ(shown[1][0], "C1");
    EXPECT_EQ(shown[1].mid(2, 3), (QStringList {"2", "3", "1 - 2"}));
    EXPECT_EQ(shown[1][7], "15 Jun 2020 - 15 Jun 2020");
    // Twelve variables: Depth in all samples, Temp in two of three, the rest in none.
    EXPECT_EQ(shown[1][8], "96---.-----|--");
    EXPECT_EQ(highlightsDuring, QStringList {"C1+"});
    EXPECT_EQ(w->highlights, (QStringList {"C1+", "-"}));

    w->currentView()->currentChanged(2, 0, false);
    w->dialogScripts["DlgStdDisplayTable"] << read;
    w->processMenuID(371);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1][7], "unavailable - unavailable");

    // Without a loaded inventory nothing is shown.
    w->collection()->collectionInventory()->clear();
    shown.clear();
    w->dialogScripts["DlgStdDisplayTable"] << read;
    w->processMenuID(371);
    EXPECT_TRUE(shown.isEmpty());
    w->dialogScripts["DlgStdDisplayTable"].clear();
}

TEST_F(DockTest, DataAvailabilityWithoutInventoryShowsDashes)
{
    const QString path = makeDockCollection("noinventory", QELCF6, "m", {StationSpec()});
    DockWindow* w = startOn(path);
    ASSERT_NE(w, nullptr);
    w->collection()->collectionInventory()->clear();
    w->setCurrentVariable(RVarIdentifier(40, RVarIdentifier::DataVar));
    QStringList cells;
    int selected = -2;
    w->dialogScripts["DlgStdDisplayTable"] << [&](QDialog& form) {
        auto* table = form.findChild<QTableWidget*>();
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 1; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
        selected = table->selectionModel()->selectedRows().size();
        return false;
    };
    w->processMenuID(370);
    EXPECT_EQ(cells, QVector<QString>(12, "-").toList());
    EXPECT_EQ(selected, 0) << "a current variable beyond the rows preselects nothing";
}

TEST_F(DockTest, DataAvailabilityListsEveryStoredVariable)
{
    struct Case
    {
        int variables;
        int height;
    };
    for (const Case& c : QList<Case> {{30, 450}, {31, 600}}) {
        SCOPED_TRACE(c.variables);
        StationSpec a, b;
        a.depth = {10.0, 20.0};
        a.temp = {1.0, 2.0};
        b.cruise = "C2";
        b.depth = {10.0, 20.0};
        b.temp = {QEL::missDOUBLE, QEL::missDOUBLE};
        const QString path
            = makeDockCollection(QStringLiteral("avail%1").arg(c.variables), QELCF6, "m", {a, b}, c.variables - 3);
        DockWindow* w = startOn(path);
        ASSERT_NE(w, nullptr);
        w->drawCanvas(true, 0);
        w->currentView()->currentChanged(0, 0, false);
        w->setCurrentVariable(RVarIdentifier(1, RVarIdentifier::MetaVar));
        QList<QStringList> shown;
        QStringList tips;
        int height = 0, width = 0, selected = -2;
        w->dialogScripts["DlgStdDisplayTable"] << [&](QDialog& form) {
            auto* table = form.findChild<QTableWidget*>();
            for (int col = 0; col < table->columnCount(); ++col) {
                QStringList texts {table->horizontalHeaderItem(col)->text()};
                tips << table->horizontalHeaderItem(col)->toolTip();
                for (int r = 0; r < table->rowCount(); ++r)
                    texts << table->item(r, col)->text();
                shown << texts;
            }
            const QModelIndexList rows = table->selectionModel()->selectedRows();
            selected = rows.size() == 1 ? rows.first().row() : -1;
            height = form.height();
            width = form.width();
            if (c.variables == 30)
                saveShot(form, "dock-data-availability.png");
            return false;
        };
        w->processMenuID(370);
        ASSERT_EQ(shown.size(), 5);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(width, 600);
        EXPECT_EQ(selected, 1);
        EXPECT_EQ(shown[0].mid(1, 3), (QStringList {"Depth [m]", "Temp [degC]", "Salinity"}));
        EXPECT_EQ(shown[0].size(), c.variables + 1);
        EXPECT_EQ(tips[2], "Availability values for the current station set");
        // Depth everywhere, Temp in half the samples of the collection and all of the station.
        EXPECT_EQ((QStringList {shown[1][1], shown[1][2], shown[1][3]}), (QStringList {"100", "50", "-"}));
        EXPECT_EQ(shown[2].mid(1), shown[1].mid(1)) << "the set holds every station";
        EXPECT_EQ(shown[3][2], "100");
        EXPECT_EQ(shown[4][2], "100");
        for (int col = 1; col < 5; ++col)
            EXPECT_EQ(shown[col][3], "-") << "Salinity has no values, column " << col;
        delete RMainWindow::existing();
    }
}

} // namespace
