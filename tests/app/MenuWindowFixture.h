#pragma once

#include "MainWindowFixture.h"

#include "app/RCanvas.h"
#include "app/RMenu.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QAction>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenuBar>
#include <QPair>
#include <QPoint>
#include <QTemporaryDir>

#include <vector>

// A copy of an installed sample collection in the folder; the path of its collection file.
inline QString copyOfInstalled(const QString& name, const QString& folder)
{
    const QString source = installDir() + "data/" + name;
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = folder + name + '/' + QDir(source).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            ADD_FAILURE() << "cannot copy " << file.toStdString();
    }
    return folder + name + '/' + name + ".qel";
}

// The main window with its menus looked at instead of shown: popups are recorded (a popup never
// waits for anybody), and every dispatched id is recorded before it runs.
class MenuWindow : public TestMainWindow
{
public:
    void createMenus() override
    {
        if (optionalParts)
            setOptionalParts(true, true);
        RMainWindow::createMenus();
    }
    void popupMenu(RMenu* menu, const QPoint& globalPos) override
    {
        popups << qMakePair(menu, globalPos);
        if (showPopups)
            RMainWindow::popupMenu(menu, globalPos);
    }
    void processMenuID(int id) override
    {
        dispatched << id;
        RMainWindow::processMenuID(id);
    }
    using RMainWindow::keyPressEvent;
    using RMainWindow::keyReleaseEvent;

    // The 3-D viewer and the transposed export's table, as if found at start.
    bool optionalParts = false;
    bool showPopups = false;
    QList<QPair<RMenu*, QPoint>> popups;
    QList<int> dispatched;
};

// A main window over a folder of the test's own.
class MenuWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(work.isValid());
        dir = work.path() + "/";
    }

    MenuWindow* start(bool optionalParts = false)
    {
        auto* w = new MenuWindow;
        w->optionalParts = optionalParts;
        w->boxSink = &lastBoxes;
        return TestMainWindow::start(w) ? w : nullptr;
    }

    // A collection of one station per entry of sampleCounts, with that many samples, at
    // longitudes 10, 20, ... and latitudes 5, 10, ...
    QString makeCollection(const QString& name, const std::vector<int>& sampleCounts)
    {
        using V = QELVariable;
        const QString path = dir + name;
        EXPECT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", V::DOUBLE, 1}, {"Temp", "degC", V::DOUBLE, 2}},
                                           QELCF6),
                  QEL::NoErr);
        RCollection coll(path);
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 10);
        for (int i = 0; i < int(sampleCounts.size()); ++i) {
            const int n = sampleCounts[i];
            std::vector<double> depth(n), temp(n);
            for (int k = 0; k < n; ++k) {
                depth[k] = 10.0 * (k + 1);
                temp[k] = 20.0 - 0.1 * k;
            }
            EXPECT_EQ(fixture::appendStation(coll, st, QStringLiteral("C%1").arg(i + 1), {depth, temp}, n),
                      QEL::NoErr);
            EXPECT_EQ(st.readMetaData(i), QEL::NoErr);
            st.setMetaValue(V::METALONGITUDE, 10.0 * (i + 1), '0');
            st.setMetaValue(V::METALATITUDE, 5.0 * (i + 1), '0');
            EXPECT_EQ(st.writeMetaData(i), QEL::NoErr);
        }
        return path;
    }
    RView* open(MenuWindow* w, const QString& path, const QString& spec = "$TwoScatterWin$")
    {
        if (!w->collectionManager()->openCollection(path, spec, QEL::ReadWrite))
            return nullptr;
        return w->currentView();
    }
    // The slot of a menu in the window's table, -1 when it is in none.
    static int slotOf(const RMainWindow& w, const QMenu* menu)
    {
        for (int i = 0; i < RMainWindow::menuSlots; ++i)
            if (menu && w.menu(i) == menu)
                return i;
        return -1;
    }

    QTemporaryDir work;
    QString dir;
};
