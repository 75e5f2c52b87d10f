/*
 * Runs the overview plots command on a small collection built in a temporary directory and checks
 * what it leaves on disk. The fixture starts a window, makeCollection writes the file the window
 * then opens, and createOverviewPlots works on whatever collection is open there. One test follows
 * the results through to readable images and a loadable view; the other uses a file name for which
 * the views are written but no images appear.
 */
#include "MainWindowFixture.h"
#include "Shots.h"

#include "app/RMainWindowOverviewPlots.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "manager/RCollectionManager.h"
#include "views/RView.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

using V = QELVariable;

} // namespace

// The command as the menu gives it: the overview views and their command file written, the
// command file run by the batch runner, the images beside the collection file.
class OverviewPlots : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(work.isValid());
        // The trailing slash lets file names be appended directly.
        dir = work.path() + "/";
        window = startWindow([](TestMainWindow& w) { w.keepOpen = true; });
        ASSERT_NE(window, nullptr);
        window->show();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion has ended SetUp early, so the window may still be
        // null.
        if (window)
            window->keepOpen = false;
        MainWindowTest::TearDown();
    }
    // Three stations of depth, temperature and salinity.
    QString makeCollection(const QString& name)
    {
        const QString path = dir + name;
        // EXPECT, not ASSERT, since GoogleTest's fatal assertions need a function returning void.
        EXPECT_EQ(fixture::createFromSpecs(
                      path,
                      {{"Depth", "m", V::DOUBLE, 1}, {"Temp", "degC", V::DOUBLE, 2}, {"Salinity", "psu", V::DOUBLE, 3}},
                      QELCF6),
                  QEL::NoErr);
        RCollection coll(path);
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 10);
        for (int i = 0; i < 3; ++i) {
            // One list per variable in the order declared above, two samples each: station C0 has
            // depths 10 and 200, temperatures 5 and 4.
            EXPECT_EQ(
                fixture::appendStation(coll, st, QStringLiteral("C%1").arg(i), {{10, 200}, {5, 4}, {35, 34.5}}, 2),
                QEL::NoErr);
            EXPECT_EQ(st.readMetaData(i), QEL::NoErr);
            // The stations step diagonally: (340, 0), (350, 10), (360, 20), so no two share a
            // position.
            st.setMetaValue(V::METALONGITUDE, 340.0 + 10 * i, '0');
            st.setMetaValue(V::METALATITUDE, 10.0 * i, '0');
            EXPECT_EQ(st.writeMetaData(i), QEL::NoErr);
        }
        return path;
    }

    // Deleted with its contents when the fixture is destroyed, which comes after TearDown.
    QTemporaryDir work;
    QString dir;
    TestMainWindow* window = nullptr;
};

TEST_F(OverviewPlots, TheCommandFileRunsAndTheViewsLoad)
{
    const QString path = makeCollection("ov.qel");
    ASSERT_TRUE(window->collectionManager()->openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    ASSERT_TRUE(createOverviewPlots(*window)) << window->boxes.join('\n').toStdString();

    const QString views = dir + "ov.Data/views/";
    EXPECT_TRUE(QFileInfo::exists(views + "create_overview_images.cmd"));
    for (const QString& name : {QStringLiteral("OVERVIEW_AllStationsMap"), QStringLiteral("OVERVIEW_vars_0002-0003")}) {
        QImageReader reader(dir + "ov_" + name + ".gif");
        EXPECT_TRUE(reader.canRead()) << name.toStdString();
        const QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        if (name.endsWith("0003"))
            saveShot(image, "overview_vars.png");
        else
            saveShot(image, "overview_map.png");
    }
    // The run saved the variable overview at full ranges; it loads with its windows.
    RView* view = window->collectionManager()->appendView(views + "OVERVIEW_vars_0002-0003.xview", "vars", true);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->dataWins.size(), 2);
    // Variable IDs count from 0, the numbers in the view's name from 1: 0002 is Temp with ID 1,
    // 0003 is Salinity with ID 2. Depth, ID 0, is the shared Y axis.
    EXPECT_EQ(view->dataWins[0]->axisVarID(RProjector::X), 1);
    EXPECT_EQ(view->dataWins[1]->axisVarID(RProjector::X), 2);
    EXPECT_EQ(view->dataWins[0]->axisVarID(RProjector::Y), 0);

    // Without a collection nothing is written or run.
    window->collectionManager()->closeCollection(true, true);
    EXPECT_FALSE(createOverviewPlots(*window));
}

TEST_F(OverviewPlots, AnUnsafeNameRunsNoCommandFile)
{
    const QString path = makeCollection("x#y.qel");
    ASSERT_TRUE(window->collectionManager()->openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    EXPECT_FALSE(createOverviewPlots(*window));
    // The view file shows that the call got as far as writing, so its false result does not come
    // from an earlier stop.
    EXPECT_TRUE(QFileInfo::exists(dir + "x#y.Data/views/OVERVIEW_AllStationsMap.xview"));
    EXPECT_TRUE(QDir(dir).entryList({"*.gif"}, QDir::Files).isEmpty());
}
