// The data windows of the first look: a scatter plot, a gridded surface, a section along a track
// clicked on the map, a derived variable and the filters.

#include "JourneyFixture.h"
#include "KeyChords.h"

#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"

#include <QFileInfo>
#include <QListWidget>
#include <QTabWidget>

class DataWindows : public Journey
{
protected:
    // The section along the ship's track, clicked on the map from its first to its last station of
    // the long run east of 17° E; the two ends in widget pixels.
    bool defineSection(QPoint* fromPoint = nullptr, QPoint* toPoint = nullptr)
    {
        QPointF west, east;
        if (!journey::longRunEnds(w->currentCollection(), west, east)
            || !chooseInContextMenu(mapArea().center(), {"Manage Section", "Define Section"}))
            return false;
        // The map may be drawn larger for the clicks: the points are taken from it as it is now.
        const QPoint from = stationPoint(west.x(), west.y());
        const QPoint to = stationPoint(east.x(), east.y());
        w->dialogScripts["DlgSectionProp"] << [](QDialog& form) {
            saveShot(&form, "journey-section-properties.png");
            journey::clickText(form, "OK");
            return false;
        };
        leftClick(from);
        leftClick(to);
        press(Qt::Key_Return);
        if (fromPoint)
            *fromPoint = stationPoint(west.x(), west.y());
        if (toPoint)
            *toPoint = stationPoint(east.x(), east.y());
        return map()->section.defined;
    }
    RDataWindow* dataWindow(int number) const
    {
        return view() && number >= 1 && number <= view()->dataWins.size() ? view()->dataWins.at(number - 1) : nullptr;
    }
    // A data window's rectangle in widget pixels.
    QRect areaOf(const QRect& r) const
    {
        return QRect(qRound(r.left() / ratio()), qRound(r.top() / ratio()), qRound(r.width() / ratio()),
                     qRound(r.height() / ratio()));
    }
};

namespace {

// Chooses the row of the list that starts with the text and says OK, as in the axis variable dialog.
ScriptedWindow::DialogScript chooseRow(const QString& start, QStringList* offered = nullptr)
{
    return [start, offered](QDialog& form) {
        auto* list = form.findChild<QListWidget*>(QStringLiteral("listWidget"));
        EXPECT_NE(list, nullptr);
        if (!list)
            return false;
        int row = -1;
        for (int i = 0; i < list->count(); ++i) {
            if (offered)
                *offered << list->item(i)->text();
            if (row < 0 && list->item(i)->text().startsWith(start))
                row = i;
        }
        EXPECT_GE(row, 0) << "not offered: " << start.toStdString();
        if (row >= 0)
            list->setCurrentRow(row);
        journey::clickText(form, row >= 0 ? QStringLiteral("OK") : QStringLiteral("Cancel"));
        return false;
    };
}

// Marks of data in the rectangle: drawn pixels outside the rows and columns that grid lines fill.
int dataMarks(const QImage& picture, const QRect& rect)
{
    const QRect plot = rect.adjusted(3, 3, -3, -3).intersected(picture.rect());
    if (plot.isEmpty())
        return 0;
    const QRgb background = mostCommonColour(picture, plot, picture.pixel(plot.center()));
    const auto drawn
        = [&](int x, int y) { return picture.pixel(x, y) != background && qAlpha(picture.pixel(x, y)) > 0; };
    QVector<int> rows(picture.height()), columns(picture.width());
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (drawn(x, y)) {
                ++rows[y];
                ++columns[x];
            }
    int marks = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (drawn(x, y) && rows[y] < plot.width() / 2 && columns[x] < plot.height() / 2)
                ++marks;
    return marks;
}

} // namespace

TEST_F(DataWindows, ScatterOfTemperatureAgainstDepthAndAGriddedSurfaceWithItsColourBar)
{
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    ASSERT_TRUE(choose({"View", "Layout Templates", "1 SCATTER Window"}));
    ASSERT_EQ(view()->dataWins.size(), 1);
    RDataWindow* scatter = dataWindow(1);
    ASSERT_EQ(int(scatter->scope), int(RDataWindow::SCATTER));
    // Temperature chosen for X in the window's menu; depth stays along Y.
    QRect plot = areaOf(scatter->plotRect);
    w->dialogScripts["DlgSelectAxisVar"] << chooseRow("Temperature (adjusted)");
    ASSERT_TRUE(chooseInContextMenu(plot.center(), {"X-Variable"}));
    EXPECT_TRUE(scatter->axisFullLabel(RProjector::X).startsWith("Temperature (adjusted)"))
        << scatter->axisFullLabel(RProjector::X).toStdString();
    EXPECT_TRUE(scatter->axisFullLabel(RProjector::Y).startsWith("Depth"))
        << scatter->axisFullLabel(RProjector::Y).toStdString();
    QImage shown = canvasPicture();
    saveShot(shown, "journey-scatter.png");
    // The samples of 85 profiles as marks, not an empty frame.
    EXPECT_GT(dataMarks(shown, areaOf(scatter->plotRect)), 200);

    // A SURFACE window of the temperature at the first depth, gridded in its properties.
    ASSERT_TRUE(choose({"View", "Layout Templates", "1 SURFACE Window"}));
    RDataWindow* surface = dataWindow(1);
    ASSERT_TRUE(surface);
    ASSERT_EQ(int(surface->scope), int(RDataWindow::SURFACE));
    plot = areaOf(surface->plotRect);
    w->dialogScripts["DlgSelectAxisVar"] << chooseRow("Temperature (adjusted)");
    ASSERT_TRUE(chooseInContextMenu(plot.center(), {"Z-Variable"}));
    EXPECT_TRUE(surface->axisFullLabel(RProjector::Z).startsWith("Temperature (adjusted)"));
    w->dialogScripts["DlgWinProperties"] << [](QDialog& form) {
        auto* tabs = form.findChild<QTabWidget*>();
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (journey::plain(tabs->tabText(i)) == "Display Style")
                tabs->setCurrentIndex(i);
        auto* gridded = form.findChild<QAbstractButton*>("rbGridded");
        EXPECT_TRUE(gridded && gridded->isEnabled());
        if (gridded)
            gridded->click();
        saveShot(&form, "journey-surface-properties.png");
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(chooseInContextMenu(plot.center(), {"Properties"}));
    EXPECT_GE(surface->griddingMode(), 0);
    shown = canvasPicture();
    saveShot(shown, "journey-surface.png");
    // The field fills the plot in many shades.
    plot = areaOf(surface->plotRect);
    EXPECT_GT(journey::colourCount(shown, plot), 30);

    EXPECT_GT(surface->colorBarType(), 0);
    // The colour bar beside the plot: a column of many colours outside the plot rectangle.
    const QRect box = areaOf(surface->RWindow::boundingRect);
    int barColumns = 0;
    for (int x = box.left(); x <= box.right(); ++x) {
        if (x >= plot.left() && x <= plot.right())
            continue;
        if (journey::colourCount(shown, QRect(x, box.top(), 1, box.height())) > 20)
            ++barColumns;
    }
    EXPECT_GE(barColumns, 5) << "no colour bar";
}

namespace {

// Pixels that differ between two pictures within the rectangle.
int changedPixels(const QImage& before, const QImage& after, const QRect& rect)
{
    int n = 0;
    const QRect r = rect.intersected(before.rect()).intersected(after.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                ++n;
    return n;
}

} // namespace

class Section : public DataWindows, public ::testing::WithParamInterface<bool>
{
};

// The section along the ship's track, clicked on the map from its first to its last station of
// the long run east of 17° E: the band drawn on the map, then a SECTION window of its stations.
TEST_P(Section, DefinedOnTheMapAndShownInASectionWindow)
{
    const bool maximized = GetParam();
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    if (maximized) {
        w->showMaximized();
        QApplication::processEvents();
        ASSERT_TRUE(w->isMaximized());
    }
    const QImage before = canvasPicture();
    QPoint a, b;
    ASSERT_TRUE(defineSection(&a, &b)) << w->asked.join('\n').toStdString();
    EXPECT_EQ(w->asked.count("DlgSectionProp"), 1);

    // The band along the track, drawn on the map: the pixels around the track's middle change.
    const QImage after = canvasPicture();
    saveShot(after, maximized ? "journey-section-maximized.png" : "journey-section.png");
    ASSERT_TRUE(mapArea().contains(a) && mapArea().contains(b));
    const QPoint middle = (a + b) / 2;
    const QRect aroundMiddle(middle - QPoint(15, 15), QSize(31, 31));
    EXPECT_GT(changedPixels(before, after, aroundMiddle), 50);

    // A SECTION window of the band's stations.
    ASSERT_TRUE(choose({"View", "Layout Templates", "1 SECTION Window"}));
    RDataWindow* section = dataWindow(1);
    ASSERT_TRUE(section);
    ASSERT_EQ(int(section->scope), int(RDataWindow::SECTION));
    const QImage shown = canvasPicture();
    saveShot(shown, maximized ? "journey-section-window-maximized.png" : "journey-section-window.png");
    EXPECT_GT(dataMarks(shown, areaOf(section->plotRect)), 200);
}

INSTANTIATE_TEST_SUITE_P(Journey, Section, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Maximized") : std::string("Normal");
                         });

// Alt+P, which several commands share, over each kind of data window, the map, a graphics object and
// the sample dock: typed with P let go first and, as many type it, with Alt let go first. Each
// chord opens the properties of what is under the pointer, once.
TEST_F(DataWindows, AltPOpensThePropertiesUnderThePointerWhicheverKeyIsLetGoFirst)
{
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    ASSERT_TRUE(defineSection()) << w->asked.join('\n').toStdString();
    ASSERT_TRUE(choose({"View", "Layout Templates", "5 MIXED Windows"}));
    // A graphics object of the user's on the map: an annotation placed with a click.
    const QPoint label = mapArea().center() + QPoint(0, mapArea().height() / 4);
    w->dialogScripts["DlgGOAnnotation"] << [](QDialog& form) {
        auto* text = form.findChild<QLineEdit*>("leText");
        EXPECT_NE(text, nullptr);
        if (text)
            text->setText("Ionian Sea");
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(chooseInContextMenu(mapArea().topLeft() + QPoint(5, 5), {"Extras", "Add Graphics Object", "Annotation"}));
    leftClick(label);
    ASSERT_EQ(w->asked.count("DlgGOAnnotation"), 1) << w->asked.join('\n').toStdString();
    w->asked.clear();

    struct Target
    {
        QString what;
        QPoint at;
        QString dialog;
    };
    QList<Target> targets;
    for (int k : {int(RDataWindow::STATION), int(RDataWindow::SCATTER), int(RDataWindow::SECTION),
                  int(RDataWindow::SURFACE)}) {
        RDataWindow* found = nullptr;
        for (RDataWindow* d : view()->dataWins)
            if (int(d->scope) == k && !found)
                found = d;
        ASSERT_NE(found, nullptr) << "no window of scope " << k;
        targets << Target {QStringLiteral("window of scope %1").arg(k), areaOf(found->plotRect).center(),
                           "DlgWinProperties"};
    }
    targets << Target {"map", mapArea().topLeft() + QPoint(mapArea().width() / 4, mapArea().height() / 4),
                       "DlgMapProperties"};
    targets << Target {"annotation", label, "DlgGOAnnotation"};

    QWindow* window = w->windowHandle();
    ASSERT_NE(window, nullptr);
    const auto hover = [&](QWidget* widget, QPoint at) {
        QApplication::setActiveWindow(w);
        QTest::mouseMove(window, widget->mapTo(w, at));
        QApplication::processEvents();
    };
    for (const Target& target : targets)
        for (const bool altFirst : {false, true}) {
            SCOPED_TRACE((target.what + (altFirst ? ", Alt let go first" : ", P let go first")).toStdString());
            w->scrollArea()->ensureVisible(target.at.x(), target.at.y(), 20, 20);
            hover(w->canvasWidget(), target.at + QPoint(1, 0));
            hover(w->canvasWidget(), target.at);
            w->asked.clear();
            keychords::typeChord(window, Qt::Key_P, Qt::AltModifier, altFirst);
            EXPECT_EQ(w->asked.join(", ").toStdString(), target.dialog.toStdString());
        }

    // Over the sample dock's first variable: the data variable's properties.
    RDockWidgetTable* samples = w->dockWidget(RMainWindow::CurrSampleDock)->table();
    ASSERT_NE(samples, nullptr);
    const QPoint row = samples->visualItemRect(samples->item(0, 0)).center();
    for (const bool altFirst : {false, true}) {
        SCOPED_TRACE(altFirst ? "sample dock, Alt let go first" : "sample dock, P let go first");
        hover(samples->viewport(), row + QPoint(1, 0));
        hover(samples->viewport(), row);
        ASSERT_EQ(w->popupContext(), 3);
        w->asked.clear();
        keychords::typeChord(window, Qt::Key_P, Qt::AltModifier, altFirst);
        EXPECT_EQ(w->asked.join(", ").toStdString(), "DlgVarListEditor");
    }
}
