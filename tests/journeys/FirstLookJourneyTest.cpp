// The first start and the last step: the first look at the sample collection, a station clicked
// and stepped through, and quitting with a changed view.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RDataWindow.h"
#include "manager/RCollectionManager.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// A station of the map with no other drawn within 12 pixels: where a click can only mean it.
struct Lone
{
    int stationId = -1;
    QPoint at;
};

Lone loneStation(RCollection* collection, RMapWindow* map, const QRect& area, qreal ratio)
{
    const RValidStatSet& valid = map->validStations;
    RStation st(collection, 10);
    QVector<QPoint> points;
    for (int i = 0; i < valid.size(); ++i) {
        QPoint p(-1, -1);
        if (st.readMetaData(valid.stationId(i)) == QEL::NoErr)
            p = journey::mapPoint(map, st.metaLongitude(), st.metaLatitude(), ratio);
        points << p;
    }
    for (int i = 0; i < points.size(); ++i) {
        if (!area.adjusted(12, 12, -12, -12).contains(points[i]))
            continue;
        bool alone = true;
        for (int k = 0; k < points.size() && alone; ++k)
            if (k != i && (points[k] - points[i]).manhattanLength() <= 12)
                alone = false;
        if (alone)
            return {valid.stationId(i), points[i]};
    }
    return {};
}

// The station dock shows the label, followed by the station's type.
bool showsLabel(const QStringList& rows, const QString& label)
{
    for (const QString& row : rows)
        if (row == label || row.startsWith(label + QStringLiteral(" (")))
            return true;
    return false;
}

// The contrast of two colours as readers of a screen see it: 1 for the same luminance, 21 for
// black on white.
double contrast(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb c) {
        const auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class FirstLook : public Journey
{
protected:
    QStringList questions;

    // A window's rectangle in widget pixels.
    QRect widgetRect(const QRect& r) const
    {
        return QRect(qRound(r.left() / ratio()), qRound(r.top() / ratio()), qRound(r.width() / ratio()),
                     qRound(r.height() / ratio()));
    }

    // The program started afresh and the first look opened from the user's data folder.
    bool openFirstLook()
    {
        if (!startProgram())
            return false;
        const QString path = sampleCollection(QStringLiteral("MapView"));
        EXPECT_TRUE(QFileInfo(path).isFile()) << "the first start copies the samples";
        answerFileDialog(path);
        if (!choose({"File", "Open"}))
            return false;
        return w->currentCollection() && map();
    }
};

TEST_F(FirstLook, TheMapShowsItsStationsAndAClickedStationFillsTheDocks)
{
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    RCollection* collection = w->currentCollection();
    EXPECT_EQ(collection->stationCount(), 85);
    EXPECT_EQ(map()->validStations.size(), 85);

    // Every station is drawn where the map projects it.
    const QImage shown = canvasPicture();
    saveShot(shown, "journey-first-look.png");
    const QRect area = mapArea();
    ASSERT_TRUE(QRect(QPoint(0, 0), w->canvasWidget()->size()).contains(area)) << "the map lies in the canvas";
    RStation st(collection, 10);
    EXPECT_EQ(stationsDrawn(), collection->stationCount());
    // The coasts: Sicily and the Peloponnese drawn as land of one colour, the Ionian Sea around
    // them in others.
    const QRgb sicily = shown.pixel(stationPoint(14.8, 37.6));
    EXPECT_EQ(shown.pixel(stationPoint(21.8, 37.6)), sicily) << "the Peloponnese";
    for (const QPointF& sea : {QPointF(18.5, 34.5), QPointF(18.0, 38.8), QPointF(21.0, 37.0)})
        EXPECT_NE(shown.pixel(stationPoint(sea.x(), sea.y())), sicily) << sea.x() << " " << sea.y();
    int land = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            land += shown.pixel(x, y) == sicily ? 1 : 0;
    EXPECT_GT(land, area.width() * area.height() / 20) << "no land drawn";
    EXPECT_LT(land, area.width() * area.height() / 2);

    // A click on a station makes it current: its label in the station dock, its samples in the other.
    const Lone lone = loneStation(collection, map(), area, ratio());
    ASSERT_GE(lone.stationId, 0);
    leftClick(lone.at);
    ASSERT_EQ(view()->currentStation, lone.stationId);
    ASSERT_EQ(st.readMetaData(lone.stationId), QEL::NoErr);
    const QString label = st.metaStringValue(QELVariable::METASTATION);
    const QStringList stationTexts = dockColumn(RMainWindow::CurrStationDock, 1);
    EXPECT_TRUE(showsLabel(stationTexts, label)) << stationTexts.join(" | ").toStdString();
    const QStringList sampleTexts = dockColumn(RMainWindow::CurrSampleDock, 1);
    EXPECT_FALSE(sampleTexts.isEmpty());
    EXPECT_FALSE(sampleTexts.join(QString()).trimmed().isEmpty()) << "the sample dock holds values";
    saveShot(w, "journey-first-look-window.png");

    // Right steps to the next valid station, and the docks follow.
    const int k = map()->validStations.stationIds.indexOf(lone.stationId);
    const int next = map()->validStations.stationId((k + 1) % map()->validStations.size());
    press(Qt::Key_Right);
    EXPECT_EQ(view()->currentStation, next);
    ASSERT_EQ(st.readMetaData(next), QEL::NoErr);
    const QString nextLabel = st.metaStringValue(QELVariable::METASTATION);
    const QStringList nextTexts = dockColumn(RMainWindow::CurrStationDock, 1);
    EXPECT_TRUE(showsLabel(nextTexts, nextLabel)) << nextTexts.join(" | ").toStdString();
    EXPECT_NE(nextTexts, stationTexts);
}

// The current view's changes are kept in a copy unasked; another view's are asked about.
TEST_F(FirstLook, QuittingWithAChangedViewAsksAndCancelKeepsTheProgram)
{
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    const QString changedName = w->tabTexts().value(0);
    ASSERT_TRUE(choose({"View", "Layout Templates", "1 SCATTER Window"}));
    ASSERT_TRUE(view()->modified) << "a new layout changes the view";
    const QString changedFile = view()->filePath;
    // A second view, made with the plus button and a template, becomes the current one.
    w->plusButton()->click();
    ASSERT_TRUE(choose({"View", "Layout Templates", "Full Screen Map"}));
    ASSERT_EQ(w->tabTexts().size(), 2) << w->tabTexts().join(", ").toStdString();

    const auto answer = [this](QMessageBox::StandardButton button) {
        w->standardScripts << [this, button](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr) << dialog.windowTitle().toStdString();
            questions << box->text();
            ASSERT_NE(box->button(button), nullptr);
            box->button(button)->click();
        };
    };
    answer(QMessageBox::Cancel);
    ASSERT_TRUE(choose({"File", "Exit"}));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().startsWith("1 view(s) have unsaved changes. Save now?\n\n" + changedName))
        << questions.first().toStdString();
    ASSERT_EQ(RMainWindow::existing(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(w->currentCollection(), nullptr);
    EXPECT_EQ(w->tabTexts().size(), 2);

    // No: the program ends as main runs it, with 0, and the changed view is not written.
    QPointer<JourneyWindow> window(w);
    answer(QMessageBox::No);
    const QMetaObject::Connection quitting
        = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, &QCoreApplication::quit);
    QTimer::singleShot(0, w, [this] { choose({"File", "Exit"}); });
    // Only a guard against a window that never closes.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    const int code = QApplication::exec();
    QObject::disconnect(quitting);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(questions.size(), 2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    w = window.isNull() ? nullptr : window.data();
    EXPECT_FALSE(QFileInfo::exists(changedFile)) << changedFile.toStdString();
}

// The profiles of the first look take the range of their data: every sample of the 85 profiles,
// 11.1 to 21.2 °C down to 225 m, lies inside the frame.
TEST_F(FirstLook, TheProfileWindowShowsEverySampleOfTheCollection)
{
    ASSERT_TRUE(openBuiltFirstLook()) << boxesText().toStdString();
    RDataWindow* profiles = view()->dataWins.value(0);
    ASSERT_NE(profiles, nullptr);
    ASSERT_EQ(int(profiles->scope), int(RDataWindow::SCATTER));
    double xl = 0, xr = 0, yb = 0, yt = 0;
    profiles->userDomain(xl, xr, yb, yt);
    EXPECT_LE(std::min(xl, xr), 11.1);
    EXPECT_GE(std::max(xl, xr), 21.2);
    EXPECT_LE(std::min(yb, yt), 0.0);
    EXPECT_GE(std::max(yb, yt), 225.0);
    EXPECT_NEAR(profiles->dataXMin, 11.1, 1e-4);
    EXPECT_NEAR(profiles->dataXMax, 21.2, 1e-4);

    // Every loaded point is drawn inside the plot's frame.
    const RDataPointSet& points = profiles->dataPointSet;
    EXPECT_EQ(points.px.size(), 2044);
    const QRect frame = profiles->plotRect;
    int inside = 0;
    for (int i = 0; i < points.px.size(); ++i)
        inside += frame.contains(points.px[i], points.py[i]) ? 1 : 0;
    EXPECT_EQ(inside, points.px.size());
    saveShot(canvasPicture(), "journey-first-look-profiles.png");
}

// The stations of the first look's map are dots of several pixels in a colour that stands out from
// the sea's shades, and a click on one makes it current.
TEST_F(FirstLook, TheStationDotsCanBeSeenAndHit)
{
    ASSERT_TRUE(openBuiltFirstLook()) << boxesText().toStdString();
    RCollection* collection = w->currentCollection();
    ASSERT_EQ(map()->validStations.size(), 85);
    const QImage shown = canvasPicture();
    saveShot(shown, "journey-first-look-stations.png");
    const RColorScale& scale = map()->RWindow::parent ? map()->RWindow::parent->colorScale : map()->colorScale;
    const QRgb symbol = scale.colors.at(size_t(map()->symbolColor)).rgb();
    const QRgb highlight = scale.colors.at(size_t(RMapWindow::highlightColor())).rgb();
    const auto isDot = [&](QPoint p) {
        return shown.valid(p) && ((shown.pixel(p) & 0xffffff) == (symbol & 0xffffff) || shown.pixel(p) == highlight);
    };
    RStation st(collection, 10);
    int large = 0;
    int seen = 0;
    const QVector<int>& ids = map()->validStations.stationIds;
    for (int id : ids) {
        ASSERT_EQ(st.readMetaData(id), QEL::NoErr);
        const QPoint at = stationPoint(st.metaLongitude(map()->geographicMap(), nullptr), st.metaLatitude());
        ASSERT_TRUE(mapArea().contains(at));
        // The dot's own pixels around the station's point.
        int pixels = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                pixels += isDot(at + QPoint(dx, dy)) ? 1 : 0;
        large += pixels >= 12 ? 1 : 0;
        // The sea around it, beyond the dots of its neighbours.
        double red = 0, green = 0, blue = 0;
        int n = 0;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (std::max(std::abs(dx), std::abs(dy)) < 10 || !shown.valid(p) || isDot(p))
                    continue;
                red += qRed(shown.pixel(p));
                green += qGreen(shown.pixel(p));
                blue += qBlue(shown.pixel(p));
                ++n;
            }
        ASSERT_GT(n, 0);
        seen += contrast(symbol, qRgb(int(red / n), int(green / n), int(blue / n))) >= 4.5 ? 1 : 0;
    }
    EXPECT_EQ(large, ids.size()) << "dots of fewer than 12 pixels";
    EXPECT_EQ(seen, ids.size()) << "dots too like the sea around them";

    // A click on a station away from the others makes it current.
    const Lone lone = loneStation(collection, map(), mapArea(), ratio());
    ASSERT_GE(lone.stationId, 0);
    leftClick(lone.at);
    EXPECT_EQ(view()->currentStation, lone.stationId);
}

// The first start, without settings, opens on the whole first look: the map, the profiles and the
// surface inside what the window shows, and every variable of the current sample in its dock. A
// later start keeps the size the user left.
TEST_F(FirstLook, TheFirstStartShowsTheWholeFirstLookAndALaterStartKeepsTheUsersSize)
{
    ASSERT_FALSE(QFileInfo::exists(QDir::homePath() + '/' + RMainWindow::settingsFileName(-1)));
    ASSERT_TRUE(startProgram());
    const QRect screen = w->availableScreenGeometry();
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    EXPECT_GE(w->width(), screen.width() * 9 / 10);
    EXPECT_GE(w->height(), screen.height() * 9 / 10);
    ASSERT_TRUE(openBuiltFirstLook()) << boxesText().toStdString();
    QApplication::processEvents();
    saveShot(w, "journey-first-start.png");

    QScrollArea* area = w->scrollArea();
    const QRect shownPart(QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()),
                          area->viewport()->size());
    QList<RWindow*> windows {map()};
    for (RDataWindow* d : view()->dataWins)
        windows << d;
    ASSERT_EQ(windows.size(), 3);
    for (RWindow* window : windows) {
        const QRect box = widgetRect(window->boundingRect);
        EXPECT_TRUE(shownPart.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x"
                                             << box.height() << " beyond " << shownPart.width() << "x"
                                             << shownPart.height();
    }
    // The canvas fits: no scroll bar hides a part of it.
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    RDockWidgetTable* samples = w->dockWidget(RMainWindow::CurrSampleDock)->table();
    ASSERT_NE(samples, nullptr);
    ASSERT_GT(samples->rowCount(), 3);
    for (int row = 0; row < samples->rowCount(); ++row)
        EXPECT_TRUE(samples->viewport()->rect().contains(samples->visualItemRect(samples->item(row, 0))))
            << "sample dock row " << row << " hidden";

    // The user's size, left at the end, comes back at the next start.
    w->showNormal();
    w->resize(1200, 800);
    QApplication::processEvents();
    const QSize left = w->size();
    QPointer<JourneyWindow> closed(w);
    ASSERT_TRUE(w->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete closed.data();
    w = nullptr;
    ASSERT_TRUE(startProgram());
    EXPECT_EQ(w->size(), left);
}
