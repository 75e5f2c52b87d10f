#include "app/RCanvas.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/RImporter.h"
#include "manager/RCollectionManager.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "import/ImportRunSupport.h"

namespace {

// An import window with a canvas, as the main window has one in batch runs too.
class CanvasWindow : public runtest::RunWindow
{
public:
    RDrawingSurface* canvas() override { return &surface; }
    RCanvas surface;
};

// The picture the canvas shows, with its painter closed.
QImage shownPicture(RDrawingSurface& surface)
{
    surface.endPainting();
    return surface.displayPixmap()->toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the two pictures differ within radius pixels of the point.
bool differsNear(const QImage& a, const QImage& b, const QPoint& at, int radius)
{
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x)
            if (a.valid(x, y) && a.pixel(x, y) != b.pixel(x, y))
                return true;
    return false;
}

} // namespace

TEST(ImportView, RealFileStationsAreDrawnOnTheMapOfTheImportView)
{
    QTemporaryDir dir;
    const QString original = sharedDataDir() + "samples/cora/CO_DMQCGL01_19511210_PR_SH.nc";
    const QString path = dir.filePath(QFileInfo(original).fileName());
    ASSERT_TRUE(QFile::copy(original, path));

    CanvasWindow win;
    win.batch = true;
    QImage imported;
    {
        RImporter importer(&win, RImporter::CoraAction);
        importer.importData(path);
        EXPECT_EQ(importer.writtenStationCount(), 85);
        EXPECT_EQ(importer.drawnStationCount(), 85);
        EXPECT_FALSE(importer.importView());
        imported = shownPicture(win.surface);
    }
    ASSERT_TRUE(win.manager.isCollectionOpen());
    RCollection* made = win.manager.collection();
    EXPECT_FALSE(win.manager.viewNames().contains(RImporter::importViewTabName));

    // The same map without stations, drawn by a view of the new collection from the same layout.
    CanvasWindow plain;
    RView reference(&plain, made, RImporter::importViewLayout);
    reference.setGlobalDomain();
    reference.paint(0, true);
    const QImage empty = shownPicture(plain.surface);
    ASSERT_EQ(imported.size(), empty.size());
    ASSERT_NE(imported, empty);

    RMapWindow* map = reference.mapWin;
    ASSERT_NE(map, nullptr);
    RGeographicMap* projection = map->geographicMap();
    ASSERT_NE(projection, nullptr);
    RStation station(made, 100);
    for (int id = 0; id < 5; ++id) {
        SCOPED_TRACE(id);
        ASSERT_EQ(station.readMetaData(id), QEL::NoErr);
        double x = station.metaLongitude(projection, nullptr);
        double y = station.metaLatitude();
        ASSERT_TRUE(projection->project(x, y));
        const QPoint pixel = map->pixelPoint(x, y);
        EXPECT_TRUE(differsNear(imported, empty, pixel, 3)) << pixel.x() << "," << pixel.y();
    }
    // Far from the stations (south of Sicily) the two pictures agree.
    double x = -150;
    double y = -60;
    ASSERT_TRUE(projection->project(x, y));
    EXPECT_FALSE(differsNear(imported, empty, map->pixelPoint(x, y), 3));
    // The window's manager closes the collection after the reference view is gone.
}
