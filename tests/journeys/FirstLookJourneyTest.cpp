// The first start and the last step: the first look at the sample collection, a station clicked
// and stepped through, and quitting with a changed view.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "manager/RCollectionManager.h"

#include <QFileInfo>
#include <QTimer>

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

} // namespace

class FirstLook : public Journey
{
protected:
    QStringList questions;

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
