#include "views/RView.h"

#include "LoopbackServer.h"
#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "app/RCanvas.h"
#include "collection/RCollectionInventory.h"
#include "datawindows/DataWindowFixture.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "maps/RMapWindow.h"
#include "util/RDownloader.h"
#include "util/RProgress.h"
#include "util/ZipDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace httptest;

// A main window with a canvas and, when given, a family of map-layer series.
class PaintWindow : public ScriptedWindow
{
public:
    RCanvas* canvas() override { return &canvasWidget; }
    RMapLayerSeriesFamily* mapLayerSeriesFamily() override { return family.get(); }

    RCanvas canvasWidget;
    // Stays null unless a test fills it, so mapLayerSeriesFamily() then returns null.
    std::unique_ptr<RMapLayerSeriesFamily> family;
};

// One piece: the rectangle filled with the colour.
RPixmap filledPiece(const QRect& rect, const QColor& color)
{
    RPixmap piece;
    piece.pixmap = QPixmap(rect.size());
    piece.pixmap.fill(color);
    // The pixmap has its own origin at 0, 0; where the piece lands on the canvas is kept apart
    // from it in x and y.
    piece.x = rect.x();
    piece.y = rect.y();
    return piece;
}

// A graphics object that logs its captures and keeps its rectangle as its piece.
class RecordingObject : public RGObject
{
public:
    // The log belongs to the caller and has to outlive the object, which keeps just the pointer.
    RecordingObject(RWindow* owner, const QString& name, const QRect& rect, const QColor& color, bool front,
                    QStringList* log)
        : RGObject(owner, otAnnotation, front, false, false), name(name), rect(rect), color(color), log(log)
    {
    }
    void capture(QPixmap*, RWindow*) override
    {
        *log << name;
        // Assigns the list instead of appending to it, so a repeated capture still leaves a single
        // piece.
        pieces = {filledPiece(rect, color)};
        boundingRect = rect;
    }
    RGObject* createClone(RWindow*) override { return nullptr; }
    RGObject* createCopy(RWindow*) override { return nullptr; }
    // Draws nothing and reports success: what a test sees on the canvas comes from the piece made
    // in capture().
    QEL::Status draw(QPainter*, RPostscript*, RWindow*) override { return QEL::NoErr; }
    void save(FILE*, RWindow*) override { }
    bool translate(int, int, RWindow*) override { return false; }

    QString name;
    QRect rect;
    QColor color;
    QStringList* log;
};

// A data window without data work that logs its captures and keeps a coloured piece: the given
// rectangle, or its plot rectangle.
class RecordingWindow : public RDataWindow
{
public:
    RecordingWindow(RView* view, const QString& name, QStringList* log)
        : RDataWindow(view, view->collection, RDataWindow::SCATTER), name(name), log(log)
    {
        // Marks the processing steps as done, so that a paint finds no data to load for a window
        // whose view may have no collection.
        setDone(EndOfSteps);
    }
    void capture(QPixmap*, RWindow*) override
    {
        *log << name;
        // A test that cares about pixels sets pieceRect; a null one falls back to the plot area
        // that follows from the geometry in cm.
        const QRect r = pieceRect.isNull() ? plotRect : pieceRect;
        pieces = {filledPiece(r, color)};
        // A window inherits a boundingRect from RGObject and another from RWindow, so the name has
        // to be qualified. The one belonging to the piece is set here.
        RGObject::boundingRect = r;
    }

    QString name;
    QStringList* log;
    QRect pieceRect;
    QColor color = Qt::gray;
};

// The map's counterpart to RecordingWindow. It logs the fixed name "M", by which the expected
// lists place the map among the other elements.
class RecordingMap : public RMapWindow
{
public:
    RecordingMap(RView* ownerView, QStringList* log) : RMapWindow(ownerView->window(-1, false)), log(log)
    {
        // The base constructor is handed the canvas window, not the view, so the link to the view
        // is set by hand.
        view = ownerView;
    }
    // As the map window itself, draws only when it holds no pieces.
    void capture(QPixmap*, RWindow*) override
    {
        // Leaves before the log entry: an "M" therefore stands for a rendering, not for a mere
        // call.
        if (!pieces.isEmpty())
            return;
        *log << QStringLiteral("M");
        const QRect r = pieceRect.isNull() ? plotRect : pieceRect;
        pieces = {filledPiece(r, color)};
        RGObject::boundingRect = r;
    }

    QStringList* log;
    QRect pieceRect;
    QColor color = Qt::darkGreen;
};

// A view on the window's canvas without collection, its map a recording one.
struct RecordingView
{
    // The log's address is taken in the body, when all members exist, although log is declared
    // last.
    RecordingView() : view(&window, nullptr)
    {
        map = new RecordingMap(&view, &log);
        view.setMapWin(map);
    }

    // Lengths and offsets are in cm on the page. With (6, 2, 5, 2) the plot spans 2 to 8 cm across
    // and 2 to 7 cm up. Windows get their ids in the order of these calls, starting at 1, because
    // the map has id 0.
    RecordingWindow* addWindow(const QString& name, double xLength, double xOffset, double yLength, double yOffset)
    {
        auto* w = new RecordingWindow(&view, name, &log);
        w->setGeometry(xLength, xOffset, yLength, yOffset, true);
        view.setDataWin(w, 0);
        return w;
    }

    // Has to stay declared before view: the view is built with its address, and members are
    // destroyed in reverse order, so the view goes first.
    PaintWindow window;
    RView view;
    RecordingMap* map = nullptr;
    QStringList log;
};

QRgb pixelAt(const RCanvas& canvas, const QPoint& p)
{
    return const_cast<RCanvas&>(canvas).displayPixmap()->toImage().pixel(p);
}

} // namespace

// Seven elements overlap their neighbours in a row, so a single picture proves the whole painting
// order, while the log proves the order of rendering, which differs from it.
TEST(RViewPaint, ComposesInDrawingOrderBeforeTheSignal)
{
    RecordingView v;
    RWindow* canvasWindow = v.view.window(-1, true);
    // A staircase of rectangles: each element covers the right part of the one before it, so the
    // colour in each overlap tells which of the two was painted later.
    const auto step = [](int k) { return QRect(10 + 40 * k, 10, 60, 40); };
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow, Qt::black};
    auto* back = new RecordingObject(canvasWindow, "C behind", step(0), colors[0], false, &v.log);
    auto* front = new RecordingObject(canvasWindow, "C in front", step(6), colors[6], true, &v.log);
    // The front object is listed first on purpose. The log then shows "C in front" before "C
    // behind", yet the picture must have the front one on top: rendering follows the list,
    // painting follows the front flag.
    canvasWindow->gObjList << front << back;
    const char* names[] = {"1", "2", "3"};
    for (int k = 0; k < 3; ++k) {
        RecordingWindow* w = v.addWindow(names[k], 3, 2 + 4 * k, 3, 2);
        w->pieceRect = step(1 + k);
        w->color = colors[1 + k];
    }
    v.map->pieceRect = step(4);
    v.map->color = colors[4];
    // The gazetteer is owned by the map window, but the view holds it and paints it above the map.
    v.view.gazetteer = new RecordingObject(v.map, "G", step(5), colors[5], false, &v.log);

    QImage atSignal;
    int emitted = 0;
    QObject::connect(&v.view, &RView::paintToCanvasFinished, [&](RView* view) {
        EXPECT_EQ(view, &v.view);
        ++emitted;
        // Copies the canvas inside the slot, because the picture has to be complete when the
        // signal is sent, not just when paint() returns.
        atSignal = v.window.canvasWidget.displayPixmap()->toImage();
    });
    v.view.paint(-1, true);
    ASSERT_EQ(emitted, 1);
    EXPECT_EQ(v.log, QStringList({"C in front", "C behind", "M", "G", "1", "2", "3"}));
    for (int k = 0; k < 6; ++k) {
        // Rectangles are 60 pixels wide and 40 apart, so neighbours share 20. For k = 0 the first
        // spans x 10 to 69 and the second 50 to 109; x = 60 lies in both and must show the second
        // one's colour.
        const QPoint overlap(60 + 40 * k, 30);
        EXPECT_EQ(atSignal.pixel(overlap), colors[k + 1].rgb()) << "element " << k + 1 << " over " << k;
    }
    // At x = 20 there is just the first rectangle, so the object behind everything was painted
    // too. The point 5, 5 lies outside them all and shows the white page.
    EXPECT_EQ(atSignal.pixel(QPoint(20, 30)), colors[0].rgb());
    EXPECT_EQ(atSignal.pixel(QPoint(5, 5)), QColor(Qt::white).rgb());

    // Composition alone renders nothing again and gives the same picture.
    v.log.clear();
    v.view.paint(-1, false);
    EXPECT_EQ(emitted, 2);
    EXPECT_TRUE(v.log.isEmpty());
    EXPECT_EQ(atSignal, v.window.canvasWidget.displayPixmap()->toImage());
}

// Walks through the ids that capture() takes: 0 for the map with its gazetteer, a positive id for
// a data window together with its overlay group, and -1 for the whole canvas.
TEST(RViewPaint, CaptureRendersTheWindowsOfItsIdThatHoldNoPieces)
{
    RecordingView v;
    RWindow* canvasWindow = v.view.window(-1, true);
    canvasWindow->gObjList << new RecordingObject(canvasWindow, "C", QRect(0, 0, 5, 5), Qt::red, false, &v.log);
    v.view.gazetteer = new RecordingObject(v.map, "G", QRect(0, 0, 5, 5), Qt::red, false, &v.log);
    v.addWindow("1", 5, 2, 5, 2);
    v.addWindow("2", 5, 10, 5, 2);
    RecordingWindow* overlay = v.addWindow("3", 5, 10, 5, 2);
    // Turning window 3 into an overlay ties it to window 2 before it. From then on ids 2 and 3
    // name the same group, which the next line makes sure of.
    overlay->windowType = RDataWindow::OverlayWindow;
    ASSERT_EQ(v.view.dataWinIdList(3), QList<int>({2, 3}));

    const struct
    {
        int id;
        QStringList rendered;
    } cases[] = {
        {0, {"M", "G"}},
        {1, {"1"}},
        {2, {"2", "3"}},
        {3, {"2", "3"}},
        {-1, {"C", "M", "G", "1", "2", "3"}},
    };
    for (const auto& c : cases) {
        // Each case needs a view without pieces, since those left by the case before would keep
        // capture() from rendering. The log is emptied after it for the same reason.
        v.view.erase();
        v.log.clear();
        v.view.capture(c.id);
        EXPECT_EQ(v.log, c.rendered) << c.id;
        // What holds pieces now is not rendered again.
        v.log.clear();
        v.view.capture(c.id);
        EXPECT_TRUE(v.log.isEmpty()) << c.id;
    }
    // A data window's capture leaves the map and the other windows alone.
    v.view.erase();
    v.view.capture(2);
    EXPECT_TRUE(v.map->pieces.isEmpty());
    EXPECT_TRUE(v.view.dataWins.at(0)->pieces.isEmpty());
    EXPECT_FALSE(v.view.dataWins.at(2)->pieces.isEmpty());
}

// Runs the same capture alone, aborted and inside another operation. The reports differ, but what
// gets rendered must not.
TEST(RViewPaint, CaptureReportsOnlyWithoutAnOpenLevelAndCapturesAfterAnAbort)
{
    const struct
    {
        const char* name;
        bool outerLevel;
        bool abortAtMap;
        // With two windows counted twice and the map once there are five steps, so one step is
        // worth 100 / 5 = 20 percent. After an abort at 20 the values 40 and 60 are missing, but
        // the closing reports still come.
        QList<double> reports;
    } cases[] = {
        // Task 32 over 2 x 2 window steps and one map step.
        {"alone", false, false, {0, 20, 40, 60, 100, 101}},
        {"aborted at the map", false, true, {0, 20, 100, 101}},
        // Another operation reports: nothing below it does.
        {"inside another operation", true, false, {0}},
    };
    for (const auto& c : cases) {
        RecordingView v;
        v.addWindow("1", 5, 2, 5, 2);
        v.addWindow("2", 5, 10, 5, 2);
        QList<double> reports;
        QList<RProgress::Task> tasks;
        RProgress progress(RProgress::Callback([&](double percentage, RProgress::Task task, int, bool) {
            reports << percentage;
            tasks << task;
            // Returning true asks for the abort. It happens at 20 percent, the first step after
            // the start.
            return c.abortAtMap && percentage == 20;
        }));
        v.view.progress = &progress;
        if (c.outerLevel)
            progress.pushLevel(RProgress::ExecutingBatch, 1, 1.0);
        v.view.capture(-1);
        EXPECT_EQ(reports, c.reports) << c.name;
        // The task is compared just where capture() opens the reporting level itself; otherwise
        // the first report belongs to the batch level pushed above.
        if (!c.outerLevel)
            EXPECT_EQ(tasks.value(0), RProgress::UpdateWindow) << c.name;
        // What holds no pieces is captured also after an abort.
        EXPECT_EQ(v.log, QStringList({"M", "1", "2"})) << c.name;
    }
}

// In cm, the first window spans 2 to 8 by 2 to 7, the second 6 to 12 by 4 to 9 and the map 1 to 4
// by 1 to 3. The first thus loses the corner shared with the second and the one shared with the
// map. The window at 17 to 19 by 3 to 5 lies wholly within the cover at 15 to 21 by 1 to 7.
TEST(RViewPaint, ClipRegionsLeaveOutWhatLaterWindowsAndTheMapCover)
{
    RecordingView v;
    v.map->setGeometry(3, 1, 2, 1, true);
    RecordingWindow* partly = v.addWindow("partly covered", 6, 2, 5, 2);
    RecordingWindow* over = v.addWindow("over it", 6, 6, 5, 4);
    RecordingWindow* hidden = v.addWindow("wholly covered", 2, 17, 2, 3);
    RecordingWindow* cover = v.addWindow("cover", 6, 15, 6, 1);
    RecordingWindow* blank = v.addWindow("without pieces", 3, 24, 3, 2);
    v.view.capture(-1);
    // Has to follow the capture, which would give the window its pieces back. The regions are
    // computed next and must come out empty for it.
    blank->erase();
    v.view.setWindowClipRegions();

    RWindow* page = v.view.window(-1, true);
    // The cases are written in cm like the geometries above, while clip regions are in canvas
    // pixels, so the page window converts them.
    const auto at = [page](double xCm, double yCm) { return page->pixelPoint(xCm, yCm); };
    const struct
    {
        RDataWindow* window;
        double x, y;
        bool inside;
    } cases[] = {
        {partly, 3, 6, true},  {partly, 7, 6, false}, {partly, 3, 2.5, false}, {over, 7, 6, true},
        {over, 10, 8, true},   {cover, 18, 4, true},  {cover, 16, 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.window->clipRegion.contains(at(c.x, c.y)), c.inside) << c.x << ", " << c.y;
    EXPECT_TRUE(hidden->clipRegion.isEmpty());
    EXPECT_TRUE(blank->clipRegion.isEmpty());
    // Clipping limits what is composed; the rendered pieces themselves stay.
    EXPECT_FALSE(partly->pieces.isEmpty());
}

// Nothing is captured here, so the rectangles are set by hand, with window 1 left null to show
// that an empty one neither widens nor spoils a union.
TEST(RViewPaint, BoundingRectUnitesTheWindowsOfTheId)
{
    RecordingView v;
    RWindow* canvasWindow = v.view.window(-1, true);
    auto* object = new RecordingObject(canvasWindow, "C", QRect(900, 700, 10, 10), Qt::red, false, &v.log);
    object->boundingRect = object->rect;
    canvasWindow->gObjList << object;
    v.map->RWindow::boundingRect = QRect(10, 10, 100, 50);
    RecordingWindow* w1 = v.addWindow("1", 5, 2, 5, 2);
    RecordingWindow* w2 = v.addWindow("2", 5, 10, 5, 2);
    RecordingWindow* w3 = v.addWindow("3", 5, 10, 5, 2);
    w3->windowType = RDataWindow::OverlayWindow;
    w1->RWindow::boundingRect = QRect();
    w2->RWindow::boundingRect = QRect(300, 300, 50, 50);
    w3->RWindow::boundingRect = QRect(320, 280, 10, 10);
    // For id 2 the parent spans 300 to 349 both ways and its overlay 320 to 329 by 280 to 289.
    // Together that is 300 to 349 by 280 to 349, hence 50 x 70. For -1 the page object at 900, 700
    // with size 10 ends at 909, 709, as QRect corners are inclusive.
    const struct
    {
        int id;
        QRect rect;
    } cases[] = {
        {0, QRect(10, 10, 100, 50)},
        {1, QRect()},
        {2, QRect(300, 280, 50, 70)},
        {-1, QRect(QPoint(10, 10), QPoint(909, 709))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.view.boundingRect(c.id), c.rect) << c.id;

    // No gazetteer was set in this test, so the call also covers the case with nothing to delete.
    v.view.deleteGazetteer(nullptr);
    EXPECT_EQ(v.view.gazetteer, nullptr);
}

namespace {

using dwfixture::Samples;

// The last station repeats the samples of the first, so two stations with equal data must still be
// read and kept as two.
std::vector<Samples> sixStations()
{
    std::vector<Samples> list = dwfixture::profiles();
    list.push_back(list.front());
    return list;
}

// Six SCATTER windows over the variables in turn, the last with a depth range filter.
std::vector<RDataWindow*> addScatterWindows(dwfixture::View& v)
{
    // Each row gives the x, y and z variable. The first and last rows are equal, so these two
    // windows differ in nothing but the filter set below, and their point counts can be compared.
    const int axes[6][3] = {{1, 0, 2}, {2, 0, 1}, {1, 2, 0}, {2, 1, 0}, {0, 1, 2}, {1, 0, 2}};
    std::vector<RDataWindow*> windows;
    for (const auto& a : axes) {
        RDataWindow* w = v.window(RDataWindow::SCATTER);
        w->xVar = RVarIdentifier(a[0], RVarIdentifier::DataVar);
        w->yVar = RVarIdentifier(a[1], RVarIdentifier::DataVar);
        w->zVar = RVarIdentifier(a[2], RVarIdentifier::DataVar);
        windows.push_back(w);
    }
    QELSampleFilter shallow;
    shallow.setRangeFilter(0, 0, 45);
    windows.back()->setSampleFilter(shallow);
    return windows;
}

// Flattens the points to x, y, z, x, y, z and so on, so that one comparison covers both their
// number and their order.
std::vector<double> points(const RDataWindow* w)
{
    std::vector<double> values;
    for (int i = 0; i < w->field.pointCount; ++i)
        values.insert(values.end(), {w->field.xData[i], w->field.yData[i], w->field.zData[i]});
    return values;
}

} // namespace

// The same six windows are filled in two ways: by one paint that shares each station among them,
// and one by one through loadData(). The counts of reads must differ and the points must not.
TEST(RViewPaint, ScatterWindowsReadEachValidStationOnce)
{
    const QVector<int> valid = {0, 2, 3, 5};
    dwfixture::View together(sixStations(), valid);
    const std::vector<RDataWindow*> windows = addScatterWindows(together);
    dwfixture::View alone(sixStations(), valid);
    const std::vector<RDataWindow*> references = addScatterWindows(alone);

    together.view.paint(-1, true);
    EXPECT_EQ(together.data.storage->dataReads, valid.size());
    for (RDataWindow* w : references)
        w->loadData();
    // Loaded singly, six windows read four stations each, 24 reads against the 4 of the shared
    // pass.
    EXPECT_EQ(alone.data.storage->dataReads, 6 * valid.size());
    for (size_t k = 0; k < windows.size(); ++k) {
        EXPECT_FALSE(windows[k]->isToDo(RDataWindow::LoadData)) << k;
        EXPECT_GT(windows[k]->field.pointCount, 0) << k;
        EXPECT_EQ(points(windows[k]), points(references[k])) << k;
        EXPECT_EQ(windows[k]->dataPointSet.firstPoint, references[k]->dataPointSet.firstPoint) << k;
    }
    // The filtered window holds the samples down to 45 m only.
    EXPECT_LT(windows.back()->field.pointCount, windows.front()->field.pointCount);

    // A netCDF-backed collection loads them one by one, each by its own preparation.
    dwfixture::View netcdf(sixStations(), valid, NETCDF);
    // The sample counts a netCDF reader would give the inventory.
    auto* counts = const_cast<int32_t*>(netcdf.data.collection.collectionInventory()->sampleCountData());
    for (int i = 0; i < netcdf.data.collection.stationCount(); ++i)
        counts[i] = netcdf.data.storage->stored[size_t(i)].sampleCount;
    const std::vector<RDataWindow*> ncWindows = addScatterWindows(netcdf);
    netcdf.view.paint(-1, true);
    // Back to 24 reads, since nothing is shared here; the points still have to match the
    // references.
    EXPECT_EQ(netcdf.data.storage->dataReads, 6 * valid.size());
    for (size_t k = 0; k < ncWindows.size(); ++k)
        EXPECT_EQ(points(ncWindows[k]), points(references[k])) << k;
}

TEST(RViewPaint, ACanvasSizeChangeReloadsEveryWindowAtTheNextPaint)
{
    dwfixture::View v(sixStations(), {1, 2, 4});
    std::vector<RDataWindow*> windows = addScatterWindows(v);
    // Drops the pointers to the last three windows before the loop deletes the windows themselves.
    // Deleting from the highest id down leaves ids 1 to 3 as they were.
    windows.resize(3);
    while (v.view.dataWins.size() > 3)
        v.view.deleteWindows(v.view.dataWins.size());
    v.view.paint(-1, true);
    const int reads = v.data.storage->dataReads;

    v.view.onCanvasSizeChanged(800, 600);
    EXPECT_EQ(v.view.window(-1, true)->canvasWidth, 800);
    EXPECT_TRUE(v.map->isToDo(RMapWindow::SelectStations));
    for (RDataWindow* w : windows) {
        EXPECT_EQ(w->canvasWidth, 800);
        EXPECT_EQ(w->canvasHeight, 600);
        EXPECT_TRUE(w->isToDo(RDataWindow::LoadData));
        EXPECT_TRUE(w->pieces.isEmpty());
    }
    // The size change by itself just marks the work as open; the reading waits for the next paint.
    EXPECT_EQ(v.data.storage->dataReads, reads);
    v.view.paint(-1, true);
    // Three more reads are one for each of the three valid stations, shared by the windows. Loaded
    // one by one, three windows would need nine.
    EXPECT_EQ(v.data.storage->dataReads, reads + 3);
    for (RDataWindow* w : windows) {
        EXPECT_FALSE(w->isToDo(RDataWindow::LoadData));
        EXPECT_GT(w->field.pointCount, 0);
    }
}

namespace {

// A zip archive holding the tile folder with one file.
QByteArray tileArchive(const QString& tile)
{
    // The folder is removed on return, so the archive's bytes are read into memory before that. An
    // archive that can't be opened gives an empty array.
    QTemporaryDir dir;
    const QString path = dir.filePath("tile.zip");
    ZipDevice zip;
    if (!zip.openZipFile(path, QIODevice::WriteOnly) || !zip.openNewFileInZip(tile + "/coast.cdt", QDateTime(), false, 0))
        return QByteArray();
    // The content names its tile, so a test can tell whether each archive ended up in its own
    // folder.
    zip.write("segments of " + tile.toLatin1());
    zip.closeFileInZip();
    zip.close();
    return fileBytes(path);
}

// A view whose map draws from a tiled series in the user's coast folder, a loopback server behind
// "FileRootURL", and a family that knows only the global series "GlobHR".
class TileDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Requests to the loopback server must not take the way through a proxy set on the
        // machine.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(server.isListening());
        coast = dir.path() + "/coast/";
        // Has to be in place before setup() below, since it is what makes "GlobHR" known to the
        // family.
        writeFile(coast + "GlobHR/GlobHR.settings",
                  "[Resolution]\nLongitudeRes = 0.5\nLatitudeRes = 0.5\n[Domain]\nWestLongitude = -180\n"
                  "EastLongitude = 180\nSouthLatitude = -90\nNorthLatitude = 90\n");
        v.window.family = std::make_unique<RMapLayerSeriesFamily>(coast, dir.path() + "/user-coast/");
        v.window.family->setup();
        const RMapLayerSeries tiled(coast, "Tiles", 0.01, 0.01, -180, 180, -90, 90, coast, RMapLayerSeries::Tiled,
                                    RMapLayerSeries::UserInstalled, 30, 30);
        // The map window is given the new geographic map right after the old one is deleted and
        // before anything is painted.
        delete v.view.geoMap;
        v.view.geoMap = new RGeographicMap(-20, 40, 10, 50, tiled, false);
        v.map->setGeographicMap(v.view.geoMap);
        v.addWindow("1", 5, 2, 5, 2);
        tileDir = coast + "Tiles/tile_data/";
        // List entries carry a sign and count from one, while tile names count from zero: both 5
        // and -5 stand for tile "4".
        for (int entry : tiled.tileList(v.view.geoMap))
            tiles << QString::number(std::abs(entry) - 1);
        for (const QString& tile : qAsConst(tiles))
            server.addRoute("/coast/Tiles/" + tile.toLatin1() + ".zip", route(tileArchive(tile)));
        qApp->setProperty("FileRootURL", server.url("/"));
        QObject::connect(&v.view, &RView::paintToCanvasFinished, [this] { ++painted; });
    }
    // The property sits on the application object, which outlives the fixture; an invalid value
    // removes it for the tests that follow.
    void TearDown() override { qApp->setProperty("FileRootURL", QVariant()); }

    static LoopbackServer::Route route(const QByteArray& body)
    {
        LoopbackServer::Route r;
        r.body = body;
        return r;
    }
    QList<QByteArray> tilePaths() const
    {
        QList<QByteArray> paths;
        for (const QString& tile : tiles)
            paths << "/coast/Tiles/" + tile.toLatin1() + ".zip";
        return paths;
    }
    // Hidden entries are listed as well, so a staging folder or partial file left behind would
    // show up.
    QStringList tileFolderEntries() const
    {
        return QDir(tileDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    bool waitForPaint() { return waitUntil([this] { return painted > 0; }, 10000); }

    // Declared first and so destroyed last: the view and the server are gone before the folder is
    // removed.
    QTemporaryDir dir;
    QString coast;
    QString tileDir;
    QStringList tiles;
    LoopbackServer server;
    RecordingView v;
    int painted = 0;
};

// Another user of the shared downloader, recording what reaches it.
struct OtherClient
{
    OtherClient()
    {
        RDownloader* d = RDownloader::instance(nullptr);
        QObject::connect(d, &RDownloader::downloadFinished, &context, [this](RDownloader*, RStringPairList, QVariant data) {
            // The signals reach all clients of the shared downloader, so each has to pick out its
            // own downloads by the tag it passed in.
            if (data == tag)
                outcomes << "finished";
        });
        QObject::connect(d, &RDownloader::downloadError, &context,
                         [this](RDownloader*, RStringPairList, QVariant data, QString, QString, QString message) {
                             if (data == tag)
                                 outcomes << message;
                         });
    }
    QObject context;
    QVariant tag = QStringLiteral("other client");
    QStringList outcomes;
};

} // namespace

// Painting one data window must not ask for tiles although they are missing. Then empty folders
// are made for them, which is enough to count as present, and a full paint must go through at
// once.
TEST_F(TileDownload, OnlyTheCanvasAndTheMapFetchTilesAndPresentTilesAreNotFetched)
{
    ASSERT_GE(tiles.size(), 2);
    v.view.paint(1, true);
    EXPECT_EQ(painted, 1);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(v.log, QStringList({"1"}));

    for (const QString& tile : qAsConst(tiles))
        QDir().mkpath(tileDir + tile);
    LoopbackServer::Route silent;
    // A route that never answers keeps the other client's download running during the paint.
    silent.silent = true;
    server.addRoute("/silent", silent);
    OtherClient other;
    RDownloader::instance(nullptr)->download(server.url("/silent"), dir.filePath("other/file"), 0, other.tag, false);
    v.log.clear();
    v.view.paint(-1, true);
    EXPECT_EQ(painted, 2);
    // Window 1 still holds its piece from the first paint, so just the map is rendered.
    EXPECT_EQ(v.log, QStringList({"M"}));
    // The running download of the other client was not touched.
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(other.outcomes.isEmpty());
    EXPECT_EQ(server.requests(), QList<QByteArray>({"/silent"}));
    // Its cancellation by the next request reaches it still.
    RDownloader::instance(nullptr)->download(server.url("/none"), dir.filePath("other/none"), 0, QVariant(), false);
    EXPECT_EQ(other.outcomes, QStringList({"Operation canceled"}));
    waitUntil([this] { return server.requests().size() == 2; });
}

// Follows the whole way of a tile: both paints return without a picture, the archives come one
// after the other, get unpacked, and then a single capture and signal serve both requests.
TEST_F(TileDownload, MissingTilesAreFetchedUnpackedAndCapturedOnce)
{
    OtherClient other;
    v.view.paint(0, true);
    // A second paint while the tiles come only widens the capture, here to the whole canvas.
    v.view.paint(-1, true);
    EXPECT_EQ(painted, 0);
    EXPECT_TRUE(v.log.isEmpty());
    ASSERT_TRUE(waitForPaint());
    // Runs the event loop a little longer, so that a second paint queued by mistake would still be
    // counted.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(server.requests(), tilePaths());
    EXPECT_EQ(v.log, QStringList({"M", "1"}));
    QStringList sorted = tiles;
    // The folder listing is sorted by name, while the tiles stand in the order in which they are
    // requested.
    sorted.sort();
    EXPECT_EQ(tileFolderEntries(), sorted);
    for (const QString& tile : qAsConst(tiles))
        EXPECT_EQ(fileBytes(tileDir + tile + "/coast.cdt"), "segments of " + tile.toLatin1()) << qPrintable(tile);
    EXPECT_EQ(v.view.geoMap->series.name, "Tiles");

    // The view let go of the downloader: other clients keep their emitted and the view ignores them.
    server.addRoute("/other", route("other"));
    RDownloader::instance(nullptr)->download(server.url("/other"), dir.filePath("other/file"), 0, other.tag, false);
    ASSERT_TRUE(waitUntil([&] { return !other.outcomes.isEmpty(); }));
    EXPECT_EQ(other.outcomes, QStringList({"finished"}));
    EXPECT_EQ(painted, 1);
}

TEST_F(TileDownload, AFailedTileFallsBackToTheAutomaticSeriesAndStillCaptures)
{
    ASSERT_GE(tiles.size(), 3);
    // The second tile is the broken one. If the server lacks it, fetching stops there and the
    // first archive remains packed. If it arrives but is no archive, the others are still fetched
    // and unpacked. An empty folders list stands for this second outcome.
    const struct
    {
        const char* name;
        LoopbackServer::Route broken;
        QStringList folders;
    } cases[] = {
        {"missing on the server", {404, "Not Found", "no such file", {}, 0, 1, 0, false}, {tiles[0] + ".zip"}},
        {"no zip archive", route("not a zip archive"), {}},
    };
    for (const auto& c : cases) {
        QDir(tileDir).removeRecursively();
        // The case before ended on the automatic series, so the tiled one has to be put back, or
        // nothing would be fetched.
        v.view.geoMap->setMapLayerSeries(
            RMapLayerSeries(coast, "Tiles", 0.01, 0.01, -180, 180, -90, 90, coast, RMapLayerSeries::Tiled,
                            RMapLayerSeries::UserInstalled, 30, 30));
        server.addRoute("/coast/Tiles/" + tiles[1].toLatin1() + ".zip", c.broken);
        v.view.erase();
        v.log.clear();
        painted = 0;
        v.view.paint(-1, true);
        ASSERT_TRUE(waitForPaint()) << c.name;
        EXPECT_EQ(painted, 1) << c.name;
        EXPECT_EQ(v.log, QStringList({"M", "1"})) << c.name;
        EXPECT_EQ(v.view.geoMap->series.name, "GlobHR") << c.name;
        QStringList expected = c.folders;
        if (expected.isEmpty()) {
            // Every other archive was unpacked; the broken one left neither folder nor staging.
            for (const QString& tile : qAsConst(tiles))
                if (tile != tiles[1])
                    expected << qPrintable(tile);
            expected.sort();
        }
        EXPECT_EQ(tileFolderEntries(), expected) << c.name;
    }
}
