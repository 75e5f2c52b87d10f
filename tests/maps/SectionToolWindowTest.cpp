#include "app/MenuWindowFixture.h"

#include "collops/CollectionFixture.h"
#include "datawindows/RDataWindow.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "maps/RSection.h"
#include "maps/RSectionLoader.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include <vector>

namespace {

// The painter warnings of Qt while the tool runs: each one is a painter handed on that could not
// begin.
QStringList painterWarnings;
QtMessageHandler previousHandler = nullptr;

void collectPainterWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("QPainter::begin")) || text.contains(QLatin1String("Painter not active")))
        painterWarnings << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

struct Place
{
    double lon;
    double lat;
};

// Five stations along 30 N, the section's track, and three far north of it.
const Place track[] = {{-40, 30}, {-35, 30}, {-30, 30}, {-25, 30}, {-20, 30}};
const Place north[] = {{-40, 50}, {-30, 50}, {-20, 50}};

class SectionToolWindowTest : public MenuWindowTest
{
protected:
    void SetUp() override
    {
        MenuWindowTest::SetUp();
        painterWarnings.clear();
        previousHandler = qInstallMessageHandler(collectPainterWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        previousHandler = nullptr;
        MenuWindowTest::TearDown();
    }

    QString trackCollection(const QString& name)
    {
        using V = QELVariable;
        const QString path = dir + name;
        EXPECT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", V::DOUBLE, 1}, {"Temp", "degC", V::DOUBLE, 2}},
                                           QELCF6),
                  QEL::NoErr);
        RCollection coll(path);
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 10);
        std::vector<Place> places(std::begin(track), std::end(track));
        places.insert(places.end(), std::begin(north), std::end(north));
        for (int i = 0; i < int(places.size()); ++i) {
            const std::vector<double> depth = {10, 200, 1000};
            const std::vector<double> temp = {20.0 - i, 12.0 - 0.5 * i, 4.0};
            EXPECT_EQ(fixture::appendStation(coll, st, QStringLiteral("T%1").arg(i + 1), {depth, temp}, 3),
                      QEL::NoErr);
            EXPECT_EQ(st.readMetaData(i), QEL::NoErr);
            st.setMetaValue(V::METALONGITUDE, places[size_t(i)].lon, '0');
            st.setMetaValue(V::METALATITUDE, places[size_t(i)].lat, '0');
            EXPECT_EQ(st.writeMetaData(i), QEL::NoErr);
        }
        return path;
    }
    // The collection with its map and one SECTION window, in a window shown as asked.
    RView* startOnTrack(bool maximized, const QString& name)
    {
        w = start();
        if (!w)
            return nullptr;
        if (maximized) {
            w->showMaximized();
        } else {
            w->resize(1100, 800);
            w->show();
        }
        RView* view = open(w, trackCollection(name), "$OneSectionWin$");
        if (!view || !view->mapWin)
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        w->drawCanvas(true, 0);
        return view;
    }
    // Where a user clicks the place on the canvas widget.
    QPoint widgetPoint(RMapWindow* map, Place place) const
    {
        double x = place.lon;
        double y = place.lat;
        EXPECT_TRUE(map->geographicMap()->project(x, y));
        const QPoint pixel = map->pixelPoint(x, y);
        const double ratio = w->canvasWidget()->pixelRatio();
        return QPoint(qRound(pixel.x() / ratio), qRound(pixel.y() / ratio));
    }
    // Define Section, a click at each end, Return, and OK in the section properties.
    void defineSection(RView* view, Place from, Place to)
    {
        w->dialogScripts["DlgSectionProp"] << [](QDialog& form) {
            EXPECT_TRUE(ScriptedWindow::clickButton(form, "PushButton1"));
            return true;
        };
        QAction* define = w->action(292);
        ASSERT_TRUE(define);
        ASSERT_TRUE(define->isEnabled());
        define->trigger();
        ASSERT_NE(RSectionLoader::secLoader, nullptr);
        RCanvas* canvas = w->canvasWidget();
        for (const Place& end : {from, to}) {
            const QPoint at = widgetPoint(view->mapWin, end);
            QTest::mouseMove(canvas, at);
            QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
        }
        QTest::keyClick(canvas, Qt::Key_Return);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The valid stations a window loaded, by station id.
    static QSet<int> loadedStations(const RView* view, const RDataWindow* window)
    {
        QSet<int> ids;
        for (int k = 0; k < window->dataPointSet.validIndex.size(); ++k)
            if (window->dataPointSet.sampleCount(k) > 0)
                ids.insert(view->mapWin->validStations.stationId(window->dataPointSet.validIndex.at(k)));
        return ids;
    }
    static int pixelsOfColour(const QImage& picture, const QRect& rect, QRgb colour)
    {
        int n = 0;
        const QRect r = rect & picture.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if ((picture.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                    ++n;
        return n;
    }

    MenuWindow* w = nullptr;
};

} // namespace

// Define Section in a maximised and in a normal main window: the map is clicked on, the section
// drawn on it as a band with its start marked, also where no station lies in it, and the SECTION
// window loads the stations within the band.
TEST_F(SectionToolWindowTest, DefinedSectionIsDrawnOnTheMapAndLoadedByTheSectionWindow)
{
    const Place beyondWest = {-41, 30}, beyondEast = {-19, 30};
    const Place emptyWest = {-41, 40}, emptyEast = {-19, 40};
    const struct
    {
        bool maximized;
        Place from, to;
        // A place away from the band, where no outline may be.
        Place away;
        QSet<int> stations;
        const char* name;
    } cases[] = {
        {true, beyondWest, beyondEast, north[1], {0, 1, 2, 3, 4}, "maximized-track"},
        {false, beyondWest, beyondEast, north[1], {0, 1, 2, 3, 4}, "normal-track"},
        {false, emptyWest, emptyEast, track[2], {}, "normal-empty"},
        {true, emptyWest, emptyEast, track[2], {}, "maximized-empty"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RView* view = startOnTrack(c.maximized, QStringLiteral("Track%1.qel").arg(++run));
        ASSERT_TRUE(view) << w->boxes.join('\n').toStdString();
        ASSERT_EQ(view->dataWins.size(), 1);
        ASSERT_EQ(view->dataWins.first()->scope, RDataWindow::SECTION);
        ASSERT_EQ(w->isMaximized(), c.maximized);
        double before[4];
        view->mapWin->geometryBB(before[0], before[1], before[2], before[3]);

        defineSection(view, c.from, c.to);
        EXPECT_TRUE(painterWarnings.isEmpty()) << painterWarnings.join('\n').toStdString();
        EXPECT_EQ(RSectionLoader::secLoader, nullptr);
        view = w->currentView();
        ASSERT_TRUE(view);
        RMapWindow* map = view->mapWin;
        double after[4];
        map->geometryBB(after[0], after[1], after[2], after[3]);
        EXPECT_EQ(std::vector<double>(after, after + 4), std::vector<double>(before, before + 4));
        const RSection& section = map->section;
        ASSERT_TRUE(section.defined);
        EXPECT_EQ(section.nodeCount, 2);
        EXPECT_EQ(section.implemented, !c.stations.isEmpty());
        EXPECT_EQ(view->undoMemos().last(), QStringLiteral("Manage Section"));

        // The band's outline in colour 12 between the clicks, none of it away from them.
        const QImage shown = w->canvasWidget()->displayPixmap()->toImage();
        const double ratio = w->canvasWidget()->pixelRatio();
        const QRgb band = map->colorScale.colors[12].rgb();
        const QPoint west = widgetPoint(map, c.from) * ratio;
        const QPoint east = widgetPoint(map, c.to) * ratio;
        const QRect between = QRect(west, east).normalized().adjusted(0, -30, 0, 30);
        EXPECT_GT(pixelsOfColour(shown, between, band), east.x() - west.x());
        const QPoint away = widgetPoint(map, c.away) * ratio;
        EXPECT_EQ(pixelsOfColour(shown, QRect(away - QPoint(10, 10), QSize(21, 21)), band), 0);

        EXPECT_EQ(loadedStations(view, view->dataWins.first()), c.stations);

        delete RMainWindow::existing();
        painterWarnings.clear();
    }
}
