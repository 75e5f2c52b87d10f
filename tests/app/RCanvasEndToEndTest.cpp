#include "MenuWindowFixture.h"
#include "Shots.h"

#include "collection/RCollectionInventory.h"
#include "datawindows/RValidStatSet.h"
#include "drawing/RColorScale.h"
#include "drawing/RWindow.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QWheelEvent>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The widget point of a station drawn on the map with no other station within 10 pixels; -1
// when there is none.
int loneStation(const RValidStatSet& set, const QRect& area, double ratio, QPoint& at)
{
    for (int i = 0; i < set.size(); ++i) {
        const QPoint p(set.px[i], set.py[i]);
        bool alone = area.contains(p);
        for (int k = 0; k < set.size() && alone; ++k)
            if (k != i && std::abs(set.px[k] - p.x()) + std::abs(set.py[k] - p.y()) <= 10)
                alone = false;
        if (alone) {
            at = QPoint(qRound(p.x() / ratio), qRound(p.y() / ratio));
            return i;
        }
    }
    return -1;
}

// Whether a pixel of the colour lies within the distance of the point.
bool colourNear(const QImage& image, QPoint at, QRgb colour, int distance)
{
    for (int y = at.y() - distance; y <= at.y() + distance; ++y)
        for (int x = at.x() - distance; x <= at.x() + distance; ++x)
            if (image.valid(x, y) && (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                return true;
    return false;
}

class CanvasEndToEndTest : public MenuWindowTest
{
protected:
    void SetUp() override
    {
        MenuWindowTest::SetUp();
        savedCwd = QDir::currentPath();
        QDir::setCurrent(dir);
    }
    void TearDown() override
    {
        QDir::setCurrent(savedCwd);
        MenuWindowTest::TearDown();
    }
    bool run(const QByteArray& text, const QString& name)
    {
        EXPECT_TRUE(writeFile(dir + name, text));
        return w->processCommandFile(dir + name, nullptr, true);
    }

    MenuWindow* w = nullptr;
    QString savedCwd;
};

} // namespace

// The main road: an Argo trajectory imported and drawn by a command file, then a station clicked
// on the canvas and the map zoomed with the wheel.
TEST_F(CanvasEndToEndTest, ClickedStationIsHighlightedAndTheWheelZoomsTheExportedMap)
{
    w = start();
    ASSERT_TRUE(w);
    w->resize(1100, 800);
    w->show();
    RCanvas* canvas = w->canvasWidget();
    const QByteArray commands = "set_var SAMPLES = " + QDir::cleanPath(sharedDataDir() + "samples").toUtf8() + "\n"
        + "set_base_directory " + dir.toUtf8() + "\n" + "create_collection Float.qel, ARGOTRAJECTORIES\n"
        + "open_collection Float.qel\n" + "import_data %SAMPLES%/argo/2902746_BRtraj.nc, ARGOTRAJECTORIES\n"
        + "load_view $FullScreenMap$\n";
    ASSERT_TRUE(run(commands, "argo.cmd")) << w->boxes.join('\n').toStdString();
    RView* view = w->currentView();
    ASSERT_TRUE(view);
    RMapWindow* map = view->mapWin;
    ASSERT_TRUE(map);
    // The exports at the canvas's own resolution.
    const QByteArray dpi = QByteArray::number(int(view->cnvsWin->xPixelsPerCm * 2.54));
    ASSERT_TRUE(run("export_graphics -1, map.png, " + dpi + "\n", "map.cmd")) << w->boxes.join('\n').toStdString();
    ASSERT_EQ(int(AppStatus::ID(*AppStatus::instance())), int(AppStatus::Ready));

    // Drawn across the globe the float's positions lie on top of each other: the map is fitted to
    // them first.
    view->setFullDomain(1, false);
    w->drawCanvas(true, 0);
    QPoint at;
    const int index = loneStation(map->validStations, map->plotRect, canvas->pixelRatio(), at);
    ASSERT_GE(index, 0);
    view->currentStation = -1;
    QTest::mouseMove(canvas, at);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(view->currentStation, map->validStations.stationId(index));
    ASSERT_TRUE(w->hasCurrentStation());

    // The highlight in the map's colour of the current station, on the widget only.
    EXPECT_EQ(RMapWindow::highlightColor(), 12);
    const RColorScale& scale = map->RWindow::parent ? map->RWindow::parent->colorScale : map->colorScale;
    const QRgb highlight = scale.colors.at(size_t(RMapWindow::highlightColor())).rgb();
    const QImage shown = canvas->grab().toImage();
    saveShot(shown, "e2e-highlight.png");
    EXPECT_TRUE(colourNear(shown, at, highlight, 4));
    EXPECT_FALSE(colourNear(canvas->displayPixmap()->toImage(), at, highlight, 0));
    // Shown only while ready with the highlight on, or whenever duplicates or outliers are inspected.
    struct Shown
    {
        bool on;
        int status;
        bool shown;
    };
    for (const Shown& c : QList<Shown> {{false, AppStatus::Ready, false},
                                        {true, AppStatus::Working, false},
                                        {false, AppStatus::Inspecting, true}}) {
        canvas->highlightCurrent = c.on;
        AppStatus::instance()->setAppStatus(AppStatus::ID(AppStatus::StatusID(c.status)));
        EXPECT_EQ(colourNear(canvas->grab().toImage(), at, highlight, 4), c.shown) << c.status;
    }
    canvas->highlightCurrent = true;
    AppStatus::instance()->setAppStatus(AppStatus::Ready);

    // A forward turn with Control over the map zooms in.
    double x0, x1, y0, y1;
    map->viewportDomain(x0, x1, y0, y1, false);
    const QPoint centre = map->plotRect.center() / canvas->pixelRatio();
    QTest::mouseMove(canvas, centre);
    QWheelEvent turn(QPointF(centre), QPointF(canvas->mapToGlobal(centre)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &turn);
    double n0, n1, m0, m1;
    map->viewportDomain(n0, n1, m0, m1, false);
    EXPECT_LT(n1 - n0, x1 - x0);
    EXPECT_LT(m1 - m0, y1 - y0);

    ASSERT_TRUE(run("export_graphics -1, zoomed.png, " + dpi + "\n", "zoomed.cmd"))
        << w->boxes.join('\n').toStdString();
    const QImage before(dir + "map.png");
    const QImage zoomed(dir + "zoomed.png");
    ASSERT_FALSE(zoomed.isNull());
    // Cut to what is drawn, which the zoom changes with the map's aspect.
    EXPECT_TRUE(canvas->displayPixmap()->rect().contains(zoomed.rect())) << zoomed.width() << "x" << zoomed.height();
    EXPECT_NE(zoomed, before);
}

namespace {

// Run by the test below in a process of its own with QT_SCALE_FACTOR=2.
class CanvasScaleChildProcess : public MenuWindowTest
{
};

} // namespace

TEST_F(CanvasScaleChildProcess, ClickAtTwiceTheWidgetPosition)
{
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != QLatin1String("2"))
        GTEST_SKIP() << "runs only as the scaled program run of the test below";
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    w->resize(900, 700);
    w->show();
    RCanvas* canvas = w->canvasWidget();
    ASSERT_EQ(canvas->devicePixelRatioF(), 2.0);
    ASSERT_TRUE(open(w, makeCollection("scale.qel", {2, 2})));
    w->drawCanvas(true, 0);
    EXPECT_EQ(canvas->displayPixmap()->width(), 2 * canvas->width());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 50), canvas->mapToGlobal(QPoint(100, 50)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    EXPECT_EQ(canvas->mousePosition(), QPoint(200, 100));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 50), canvas->mapToGlobal(QPoint(100, 50)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
    EXPECT_EQ(canvas->mousePosition(), QPoint(200, 100));
}

TEST(RCanvasScale, AClickAtRatioTwoIsHandledAtTwiceThePosition)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", "2");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CanvasScaleChildProcess.*"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
