#include "manager/RCollectionManager.h"

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ManagerWindow : public ScriptedWindow
{
public:
    void setupUndoRedoMenus(const QStringList&, const QStringList& undo) override { menus << undo.size(); }
    QList<int> menus;
};

QString createCollection(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("m.qel");
    EXPECT_EQ(testcoll::createCollection(path, QELCF6, RMetaVarInfoSet::mandatoryMetaVars(QELCF6),
                                         testcoll::makeVars({{"Depth", "m", QELVariable::BASIC, 1,
                                                              QELVariable::FLOAT}})),
              QEL::NoErr);
    return path;
}

} // namespace

TEST(RCollectionManager, ViewTabsLendTheCurrentViewsVariables)
{
    QTemporaryDir dir;
    const QString path = createCollection(dir);
    ManagerWindow window;
    RCollectionManager manager(nullptr, &window);
    ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    ASSERT_TRUE(manager.isCollectionOpen());
    RCollection* coll = manager.collection();
    // The opened collection's view is the first tab and current.
    ASSERT_EQ(manager.viewNames().size(), 1);
    QPointer<RView> first = manager.currentView();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->collection, coll);
    EXPECT_EQ(coll->derivedVarSet(), first->drvdVarSet);
    EXPECT_EQ(first->lastPaintRequest, qMakePair(-1, true));

    QPointer<RView> second = new RView(&window, coll);
    second->filePath = dir.filePath("Sections.xview");
    manager.appendView(second, "draft");
    // Appending keeps the current view; choosing the tab lends its set and sets up its menus.
    EXPECT_EQ(manager.currentView(), first.data());
    window.menus.clear();
    second->addUndoStep("Edit Map Properties");
    ASSERT_TRUE(manager.setCurrentView(1));
    EXPECT_EQ(coll->derivedVarSet(), second->drvdVarSet);
    EXPECT_EQ(window.menus.last(), 1);
    EXPECT_FALSE(manager.setCurrentView(2));

    EXPECT_FALSE(manager.updateViewName(second, "other"));
    EXPECT_TRUE(manager.updateViewName(second, "draft"));
    EXPECT_EQ(manager.viewNames().last(), "Sections");
    EXPECT_EQ(manager.view("Sections"), second.data());

    // Every view reloads.
    for (RView* v : {first.data(), second.data()}) {
        v->setMapWin(new RMapWindow(v->window(-1, false)));
        v->mapWin->setDone(RMapWindow::SelectStations);
    }
    manager.reloadViews();
    EXPECT_TRUE(first->mapWin->isToDo(RMapWindow::SelectStations));
    EXPECT_TRUE(second->mapWin->isToDo(RMapWindow::SelectStations));

    // A tab without view, as the importer registers it.
    manager.appendView("_ImportView_");
    EXPECT_EQ(manager.view("_ImportView_"), nullptr);
    manager.closeView("_ImportView_");
    manager.closeView("Sections");
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(manager.currentView(), nullptr);
    EXPECT_EQ(manager.viewNames().size(), 1);

    manager.closeCollection(true, false);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(manager.viewNames().isEmpty());
    EXPECT_FALSE(manager.isCollectionOpen());
}

TEST(RCollectionManager, WithoutMainWindowNoViewIsMade)
{
    QTemporaryDir dir;
    const QString path = createCollection(dir);
    RCollectionManager manager;
    ASSERT_TRUE(manager.openCollection(path, QString(), QEL::ReadWrite));
    EXPECT_TRUE(manager.viewNames().isEmpty());
    EXPECT_EQ(manager.currentView(), nullptr);
    EXPECT_FALSE(manager.openCollection(dir.filePath("missing.qel"), QString(), QEL::ReadWrite));
    EXPECT_FALSE(manager.isCollectionOpen());
}
