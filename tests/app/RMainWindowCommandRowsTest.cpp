#include "MenuWindowFixture.h"

#include "collops/RKeyVarInfo.h"
#include "datawindows/RDataWindow.h"
#include "maps/RSection.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace {

using V = QELVariable;

// File dialogs recorded and answered from a queue (none left cancels); the item choice answered
// with the ids set; the viewer recorded.
class RowsWindow : public MenuWindow
{
public:
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool, const QString&) override
    {
        fileDialogs << QStringLiteral("%1 | %2 | %3 | %4%5").arg(caption).arg(mode).arg(filters, startDir, path);
        if (fileAnswers.isEmpty())
            return false;
        path = fileAnswers.takeFirst();
        return true;
    }
    bool selectItems(const QString& title, const QStringList&, const QList<int>&, QList<int>* chosen, int) override
    {
        asked << QStringLiteral("select: %1").arg(title);
        *chosen = chosenIds;
        return !chosenIds.isEmpty();
    }
    bool spawnViewer(const QString& path, bool) override
    {
        viewed << path;
        return true;
    }

    QStringList fileDialogs;
    QStringList fileAnswers;
    QList<int> chosenIds;
    QStringList viewed;
};

class CommandRowsTest : public MenuWindowTest
{
protected:
    // Four stations along 30 N of depth, temperature and salinity from 0 to 3500 m, the three known
    // as key variables; the window over it, ready.
    RowsWindow* startOnProfiles(const QString& spec = "$TwoScatterWin$")
    {
        const QString path = dir + "profiles.qel";
        EXPECT_EQ(fixture::createFromSpecs(path,
                                           {{"Depth", "m", V::DOUBLE, 1},
                                            {"Temperature", "degC", V::DOUBLE, 3},
                                            {"Salinity", "psu", V::DOUBLE, 3}},
                                           QELCF6),
                  QEL::NoErr);
        {
            RCollection coll(path);
            EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&coll, 100);
            const double lons[] = {2, 5, 8, 11};
            for (int k = 0; k < 4; ++k) {
                std::vector<double> depth, temperature, salinity;
                for (int z = 0; z <= 3500; z += 100) {
                    depth.push_back(z);
                    temperature.push_back(20 - z / 200.0 + 0.4 * k);
                    salinity.push_back(35 + z / 3000.0 - 0.05 * k);
                }
                EXPECT_EQ(fixture::appendStation(coll, st, QStringLiteral("C%1").arg(k), {depth, temperature, salinity},
                                                 int(depth.size())),
                          QEL::NoErr);
                EXPECT_EQ(st.readMetaData(k), QEL::NoErr);
                st.setMetaValue(V::METALONGITUDE, lons[k], '0');
                st.setMetaValue(V::METALATITUDE, 30.0, '0');
                st.setMetaValue(V::METASTATION, QString::number(10 + k), '0');
                EXPECT_EQ(st.writeMetaData(k), QEL::NoErr);
            }
            RKeyVarInfo* keys = coll.keyVarInfo();
            keys->setVarID(KVDepth, 0);
            keys->setVarID(KVTemperature, 1);
            keys->setVarID(KVSalinity, 2);
            keys->save();
        }
        auto* w = new RowsWindow;
        w->boxSink = &lastBoxes;
        if (!TestMainWindow::start(w))
            return nullptr;
        if (!w->collectionManager()->openCollection(path, spec, QEL::ReadWrite))
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        w->drawCanvas(true, 0);
        RView* view = w->currentView();
        view->currentChanged(view->mapWin->validStations.stationId(0), 0, false);
        w->asked.clear();
        w->boxes.clear();
        return w;
    }

    // Makes window as the canvas's current one and lets the enabling rules see it.
    static void makeCurrent(RowsWindow* w, int window)
    {
        w->canvasWidget()->currentWinId = window;
        w->enableActionStatusChanged(AppStatus::Ready);
    }

    QString writeFile(const QString& name, const QByteArray& text)
    {
        QFile file(dir + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return dir + name;
    }

    // A section along the stations, implemented as the map defines it.
    static void defineSection(RView* view)
    {
        RSection& s = view->mapWin->section;
        s.width = RSection::dfltWidth;
        const double lon[] = {0, 20};
        const double lat[] = {30, 30};
        s.defineSection(lon, lat, 2);
        ASSERT_TRUE(s.implement());
        ASSERT_EQ(s.stationIDs(&view->mapWin->validStations), (QVector<int> {0, 1, 2, 3}));
    }
};

} // namespace

// The estimation and box-averaging entries run their operations: each asks for its input file,
// writes its estimates beside it and says so.
TEST_F(CommandRowsTest, ToolEntriesRunTheirOperations)
{
    RowsWindow* w = startOnProfiles();
    ASSERT_NE(w, nullptr);
    // 3-D estimation answered by its form: temperature, the scales as offered.
    w->dialogScripts["DlgD3Params"] << [](QDialog& form) {
        form.findChild<QListWidget*>("listBox1")->setCurrentRow(1);
        form.findChild<QPushButton*>("PushButton2")->click();
        return false;
    };
    w->chosenIds = {1};
    // Data window 1 grids salinity over its axes: the 2-D estimation reads the field at a sample.
    RDataWindow* gridded = w->currentView()->dataWindow(1);
    ASSERT_NE(gridded, nullptr);
    gridded->zVar = RVarIdentifier(2, RVarIdentifier::DataVar);
    ASSERT_TRUE(gridded->setPlotMode(RDataWindow::WeightedAverageMode));
    w->currentView()->dwRequest(RDataWindow::LoadData, RDataWindow::AnyScope, RVarIdentifier::missing());
    w->drawCanvas(true, 0);
    ASSERT_TRUE(gridded->field.estimated);
    // Station C1 at 1800 m: 11.4 degC, salinity 35.55.
    const QByteArray sample = "11.4\t1800\n";
    const struct
    {
        int id;
        int window;
        const char* input;
        QByteArray text;
        const char* caption;
        const char* output;
        const char* box;
    } rows[] = {
        {384, 1, "xy.txt", sample, "Select File with X/Y Coordinates... | 0 | All Files (*)", "xy_est.txt",
         "2D Estimation...: Estimates written to file:"},
        {391, 1, "depths.txt", "100\n1000\n", "Select File with Depth Coordinates... | 0 | All Files (*)",
         "depths_est.txt", "1D Estimation...: Estimates written to file:"},
        {181, 0, "boxes.txt", "5 30 1000 4 4 500\n",
         "Select QEL Box Definition File ... | 0 | QEL Box Definition Files (*)", "boxes_Temperature_est.txt",
         "Box averaging: Box averages written to directory"},
        {183, 0, "points.txt", "6.5 30 1000\n", "Select File with Lon/Lat/Depth Coordinates ...", "points_est.txt",
         "3D Point Estimation: 1 estimates written to file:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        makeCurrent(w, row.window);
        QAction* entry = w->action(row.id);
        ASSERT_TRUE(entry->isEnabled());
        w->fileDialogs.clear();
        w->boxes.clear();
        w->fileAnswers = QStringList {writeFile(row.input, row.text)};
        w->dispatched.clear();
        entry->trigger();
        EXPECT_EQ(w->dispatched, QList<int> {row.id});
        ASSERT_EQ(w->fileDialogs.size(), 1);
        EXPECT_TRUE(w->fileDialogs.first().startsWith(row.caption)) << w->fileDialogs.first().toStdString();
        EXPECT_TRUE(QFileInfo(dir + row.output).isFile()) << row.output;
        ASSERT_FALSE(w->boxes.isEmpty());
        EXPECT_TRUE(w->boxes.last().startsWith(row.box)) << w->boxes.last().toStdString();
    }
    // At a sample the field has the sample's salinity.
    const QStringList estimated = fixture::fileLines(dir + "xy_est.txt");
    ASSERT_EQ(estimated.size(), 2) << estimated.join("\n").toStdString();
    EXPECT_NEAR(estimated[1].split('\t').value(3).toDouble(), 35.55, 0.02) << estimated[1].toStdString();
}

// Shift+E belongs to both station editors; Qt finds it ambiguous and the release chooses by the
// canvas's current window: the metadata editor over the map, the data editor over a plot, none
// over the canvas between the windows.
TEST_F(CommandRowsTest, ShiftEOpensTheEditorOfTheWindowUnderThePointer)
{
    RowsWindow* w = startOnProfiles();
    ASSERT_NE(w, nullptr);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->setCurrentVariable(RVarIdentifier(1, RVarIdentifier::DataVar));
    const struct
    {
        int window;
        QStringList opened;
        QList<int> dispatched;
    } rows[] = {
        {0, {"DlgEditMetaData"}, {389}},
        {1, {"DlgEditData"}, {390}},
        {-1, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.window);
        makeCurrent(w, row.window);
        w->enableActionCurrVarChanged();
        ASSERT_TRUE(w->action(389)->isEnabled());
        ASSERT_TRUE(w->action(390)->isEnabled());
        w->asked.clear();
        w->dispatched.clear();
        QTest::keyClick(w, Qt::Key_E, Qt::ShiftModifier);
        EXPECT_EQ(w->dispatched, row.dispatched);
        EXPECT_EQ(w->asked, row.opened);
        // The editors give the collection back.
        EXPECT_TRUE(w->collection()->setAccessLock(true));
        w->collection()->setAccessLock(false);
    }
}

// Geostrophic flows: the file dialog under the collection's GeoVel folder, the view's name offered,
// and the pairs of the map's section written to the chosen collection.
TEST_F(CommandRowsTest, GeostrophicFlowsExportTheMapsSection)
{
    RowsWindow* w = startOnProfiles();
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    makeCurrent(w, 0);
    EXPECT_FALSE(w->action(182)->isEnabled()) << "no section yet";
    defineSection(view);
    makeCurrent(w, 0);
    ASSERT_TRUE(w->action(182)->isEnabled());
    const QString geoVel = w->collection()->baseDir() + "GeoVel/";
    // Cancelled: the folder is there for the next time, nothing else.
    w->action(182)->trigger();
    ASSERT_EQ(w->fileDialogs.size(), 1);
    EXPECT_EQ(w->fileDialogs.first(),
              "Exporting Geostrophic Transports... | 3 | QEL Collections (*.qel) | " + geoVel + view->fileName());
    EXPECT_TRUE(QFileInfo(geoVel).isDir());
    EXPECT_TRUE(w->asked.isEmpty());

    w->dialogScripts["DlgGeostrophyPrms"] << [](QDialog& form) {
        form.findChild<QPushButton*>("pbOK")->click();
        return false;
    };
    // Neither the log nor the pairs' session.
    w->yesNoAnswers = {RMainWindowServices::No, RMainWindowServices::No};
    w->fileAnswers = QStringList {geoVel + "pairs.qel"};
    w->action(182)->trigger();
    EXPECT_EQ(w->asked.count("DlgGeostrophyPrms"), 1);
    RCollection pairs(geoVel + "pairs.qel");
    const QEL::Status opened = pairs.open(QEL::ReadOnly);
    ASSERT_TRUE(opened == QEL::NoErr || opened == QEL::CollReadOnly) << opened;
    // Four neighbours along the section: three pairs.
    EXPECT_EQ(pairs.stationCount(), 3);
    EXPECT_EQ(pairs.dataVar(3)->nameLabel(), "Geostr. Vel.");
}

// Browse Inventory writes the inventory by cruise and variable and the one by cruise, and shows both.
TEST_F(CommandRowsTest, BrowseInventoryShowsBothListings)
{
    RowsWindow* w = startOnProfiles();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->action(31)->isEnabled());
    w->action(31)->trigger();
    const QString misc = w->collection()->miscDir();
    ASSERT_EQ(w->viewed, QStringList({misc + "InventoryByCruiseAndVariable.txt", misc + "InventoryByCruise.txt"}));
    for (const QString& path : w->viewed) {
        const QStringList lines = fixture::fileLines(path);
        EXPECT_TRUE(lines.join('\n').contains("C0")) << path.toStdString() << lines.join('\n').toStdString();
    }
}
