#include "dialogs/selection/DlgMultiSmplSelect.h"
#include "dialogs/selection/DlgMultiStatSelect.h"
#include "dialogs/selection/DlgStatNameSelect.h"
#include "dialogs/selection/DlgStatNumberSelect.h"

#include "ScriptedWindow.h"
#include "Shots.h"
#include "collops/CollectionFixture.h"
#include "datawindows/DataWindowFixture.h"
#include "maps/MapWindowFixture.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "util/Formatting.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using maptest::MapView;
using maptest::station;

QTableView* tableOf(QDialog& dialog)
{
    return dialog.findChild<QTableView*>("table");
}

QStringList headers(QTableView* table)
{
    QStringList texts;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        texts << table->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

QStringList rowTexts(QTableView* table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        texts << table->model()->index(row, c).data().toString();
    return texts;
}

bool rowSelected(QTableView* table, int row)
{
    return table->selectionModel()->isRowSelected(row, QModelIndex());
}

// Two stations at one position and one elsewhere, with samples of their own.
std::vector<maptest::StoredStation> twoAtOnePosition()
{
    std::vector<maptest::StoredStation> stations
        = {station("AT1", "1", 10, 30, 2005, 6, 15), station("AT1", "2", 10, 30, 2006, 7, 1, "C"),
           station("ELSE", "1", 30, 40)};
    return stations;
}

// The work station as the collection holds it: its id, meta texts and first sample value.
QString workStationState(RCollection& collection)
{
    RStation* s = collection.station();
    const double* values = s->sampleCount() > 0 ? s->data(collection.dataVar(0), false) : nullptr;
    return QStringLiteral("%1 | %2 | %3 | %4 | %5")
        .arg(s->stationID())
        .arg(s->metaStringValue(static_cast<int>(QELVariable::CRUISEID)), s->metaName(),
             s->metaStringDate(QEL::IsoDate))
        .arg(values ? values[0] : -1);
}

} // namespace

// Two stations under the mouse: two rows in candidate order, the second current and selected; OK
// takes the second candidate, a double click on the first row the first.
TEST(StationChoiceDialogs, TwoStationsAtOnePositionGiveTwoRows)
{
    MapView v(twoAtOnePosition());
    v.capture();
    ASSERT_EQ(v.map->validStations.size(), 3);
    QVector<int> candidates = v.map->validStations.nearestIDs(v.map->validStations.px[0], v.map->validStations.py[0]);
    ASSERT_EQ(candidates, (QVector<int> {0, 1}));
    QWidget main;
    main.resize(1400, 800);
    {
        int choice = 17;
        DlgMultiStatSelect dialog(&main, v.map, &candidates, &choice);
        EXPECT_EQ(dialog.windowTitle(), "2 Matching Stations: Select One ...");
        QTableView* table = tableOf(dialog);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(headers(table),
                  (QStringList {"Station ID", "Cruise", "Station", "Date", "Position", "# Samples", "Var 0 Range"}));
        ASSERT_EQ(table->model()->rowCount(), 2);
        EXPECT_EQ(rowTexts(table, 0).mid(0, 4), (QStringList {"1", "AT1", "1 (B)", "2005-06-15"}));
        EXPECT_EQ(rowTexts(table, 1).mid(0, 4), (QStringList {"2", "AT1", "2 (C)", "2006-07-01"}));
        EXPECT_EQ(rowTexts(table, 1).at(4), "10°E / 30°N");
        EXPECT_EQ(rowTexts(table, 1).at(5), "1");
        EXPECT_EQ(table->currentIndex().row(), 1);
        EXPECT_EQ(table->currentIndex().column(), 0);
        EXPECT_TRUE(rowSelected(table, 1));
        EXPECT_FALSE(rowSelected(table, 0));
        EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());
        dialog.show();
        EXPECT_TRUE(saveShot(dialog, "DlgMultiStatSelect.png"));
        ScriptedWindow::clickButton(dialog, "PB_OK");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(choice, 1);
    }
    {
        int choice = 17;
        DlgMultiStatSelect dialog(&main, v.map, &candidates, &choice);
        dialog.show();
        QTableView* table = tableOf(dialog);
        const QPoint first = table->visualRect(table->model()->index(0, 2)).center();
        // A double click comes after the press and release of its first click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, first);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, first);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(choice, 0);
    }
    // Through the map: the chooser's second row makes the second station current.
    v.window.chooserRow = 1;
    v.map->selectStation(QPoint(v.map->validStations.px[0], v.map->validStations.py[0]), true);
    EXPECT_EQ(v.window.chooserCandidates, 2);
    EXPECT_EQ(v.view.currentStation, 1);
}

// Many stations at one pixel, with positions on both sides of the equator and the date line,
// dates with missing parts and years of any width: every row of the chooser, opened by the
// map's Shift-click, shows its station's texts as the general conversions write them.
TEST(StationChoiceDialogs, EveryCandidateRowShowsItsStation)
{
    const double miss = QEL::missDOUBLE;
    std::vector<maptest::StoredStation> stations;
    const double years[] = {2005, 85, -5, 12345, miss};
    const double months[] = {6, 12, miss, 1};
    const double days[] = {15, 1, 31, miss, 9};
    const char* types[] = {"B", "c", "X", "Y", ""};
    for (int k = 0; k < 150; ++k) {
        const double lon = -179.9995 + k * 2.4137;
        const double lat = k % 7 == 0 ? 0.0 : -89.5 + k * 1.19931;
        maptest::StoredStation s = station(k % 3 ? "AT1" : "OTHER", QByteArray::number(k * 7).constData(), lon, lat,
                                           years[k % 5], months[k % 4], days[k % 5], types[k % 5]);
        stations.push_back(s);
    }
    MapView v(stations);
    for (int k = 0; k < int(stations.size()); ++k) {
        v.map->validStations.append(k);
        v.map->validStations.px.last() = 300;
        v.map->validStations.py.last() = 200;
    }
    v.window.chooserRow = 0;
    v.map->selectStation(QPoint(300, 200), true);
    ASSERT_EQ(v.window.chooserRows.size(), int(stations.size()));

    const QString deg = QString(QChar(0x00B0));
    const auto number = [](double x) { return QString::number(myround(std::fabs(x), 3), 'g', 6); };
    RStation read(&v.data.collection, 10);
    for (int row = 0; row < v.window.chooserRows.size(); ++row) {
        ASSERT_EQ(read.readMetaData(row), QEL::NoErr);
        double lon = read.metaLongitude();
        if (lon > 180)
            lon -= 360;
        else if (lon < -180)
            lon += 360;
        const double lat = read.metaLatitude();
        const double year = read.metaValue(int(QELVariable::YEARID));
        const double month = read.metaValue(int(QELVariable::MONTHID));
        const double day = read.metaValue(int(QELVariable::DAYID));
        QString date;
        if (year != miss) {
            date = QString::asprintf("%04d", int(year));
            if (month >= 1 && month <= 12) {
                date += QString::asprintf("-%02d", int(month));
                if (day >= 1 && day <= 31)
                    date += QString::asprintf("-%02d", int(day));
            }
        }
        const QString lonText = number(lon) + deg + (lon > 0 ? "E" : lon < 0 ? "W" : "");
        const QString latText = lat == 0 ? QString("EQ") : number(lat) + deg + (lat > 0 ? "N" : "S");
        const QString type = QString(types[row % 5]).toUpper();
        const QStringList expected = {QString::number(row + 1),
                                      row % 3 ? "AT1" : "OTHER",
                                      QStringLiteral("%1 (%2)").arg(row * 7).arg(type == "Y" ? "" : type),
                                      date,
                                      lonText + " / " + latText,
                                      QString::number(read.sampleCount()),
                                      read.metaStringPrimVarRange()};
        EXPECT_EQ(v.window.chooserRows.at(row), expected) << row;
    }
}

// The row numbers' header is as wide and high as the one the table view makes itself, for one,
// two and three digits.
TEST(StationChoiceDialogs, TheRowHeaderMeasuresAsTheViewsOwn)
{
    MapView v(twoAtOnePosition());
    v.capture();
    ASSERT_EQ(v.map->validStations.size(), 3);
    QWidget main;
    main.resize(1400, 800);
    for (int n : {2, 9, 10, 99, 100, 499}) {
        QVector<int> candidates;
        for (int k = 0; k < n; ++k)
            candidates << k % 3;
        int choice = -1;
        DlgMultiStatSelect dialog(&main, v.map, &candidates, &choice);
        QTableView* table = tableOf(dialog);
        QTableView plain;
        plain.setFont(table->font());
        plain.setModel(table->model());
        EXPECT_EQ(table->verticalHeader()->sizeHint(), plain.verticalHeader()->sizeHint()) << n;
        EXPECT_TRUE(table->verticalHeader()->sectionsClickable());
        EXPECT_TRUE(table->verticalHeader()->highlightSections());
        dialog.show();
        plain.show();
        EXPECT_EQ(table->verticalHeader()->width(), plain.verticalHeader()->width()) << n;
        if (n == 499) {
            EXPECT_TRUE(saveShot(dialog, "DlgMultiStatSelect499.png"));
        }
    }
}

// Cancel leaves the result and the collection's work station, which holds the current station,
// as they were; so does OK, since the rows are read into a station of the dialog's own.
TEST(StationChoiceDialogs, TheWorkStationKeepsTheCurrentStation)
{
    MapView v(twoAtOnePosition());
    v.capture();
    RCollection& collection = v.data.collection;
    ASSERT_EQ(collection.station()->readData(2), QEL::NoErr);
    const QString before = workStationState(collection);
    QVector<int> candidates = {0, 1};
    for (const char* button : {"PB_Cancel", "PB_OK"}) {
        int choice = 17;
        DlgMultiStatSelect dialog(nullptr, v.map, &candidates, &choice);
        ScriptedWindow::clickButton(dialog, button);
        EXPECT_EQ(choice, button == QString("PB_OK") ? 1 : 17) << button;
        EXPECT_EQ(workStationState(collection), before) << button;
    }

    dwfixture::View samples({{{10, 20}, {5, 6}, {35, 35}}, {{30}, {7}, {34}}}, {0, 1});
    RDataWindow* w = samples.window(RDataWindow::SCATTER);
    ASSERT_EQ(w->loadData(), 3);
    RCollection& sampleCollection = samples.data.collection;
    ASSERT_EQ(sampleCollection.station()->readData(0), QEL::NoErr);
    const QString sampleBefore = workStationState(sampleCollection);
    QVector<int> points = {0, 2};
    int chosen = 17;
    DlgMultiSmplSelect dialog(nullptr, w, &w->dataPointSet, &points, &samples.map->validStations, &chosen);
    ScriptedWindow::clickButton(dialog, "PB_Cancel");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(chosen, 17);
    EXPECT_EQ(workStationState(sampleCollection), sampleBefore);
}

// The sample table: station, sample of its count, the station's texts and the loaded values with
// the axes' decimals, empty where missing; a surface window counts one sample per station.
TEST(StationChoiceDialogs, SampleRowsShowTheLoadedValues)
{
    using dwfixture::miss;
    dwfixture::View v({{{10, 20, 30}, {5, miss, 7}, {35, 35.5, miss}}, {{0, 50}, {9, 8}, {34, 34.5}}}, {0, 1});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    ASSERT_EQ(w->loadData(), 4);
    QVector<int> points = {1, 3};
    const struct
    {
        RDataWindow::WindowScope scope;
        QStringList first;
        QStringList second;
    } cases[] = {
        {RDataWindow::SCATTER,
         {"1", "3 / 3", "C", "S (B)", "2000-01-01", "10°E / 40°N", "7.000", "30.0", ""},
         {"2", "2 / 2", "C", "S (B)", "2000-01-01", "10°E / 40°N", "8.000", "50.0", "34.500"}},
        {RDataWindow::SURFACE,
         {"1", "3 / 1", "C", "S (B)", "2000-01-01", "10°E / 40°N", "7.000", "30.0", ""},
         {"2", "2 / 1", "C", "S (B)", "2000-01-01", "10°E / 40°N", "8.000", "50.0", "34.500"}},
    };
    for (const auto& c : cases) {
        w->scope = c.scope;
        int chosen = -1;
        DlgMultiSmplSelect dialog(nullptr, w, &w->dataPointSet, &points, &v.map->validStations, &chosen);
        EXPECT_EQ(dialog.windowTitle(), "2 Matching Samples: Select One ...");
        QTableView* table = tableOf(dialog);
        EXPECT_EQ(headers(table),
                  (QStringList {"Station ID", "Sample", "Cruise", "Station", "Date", "Position", "X", "Y", "Z"}));
        EXPECT_EQ(rowTexts(table, 0), c.first) << int(c.scope);
        EXPECT_EQ(rowTexts(table, 1), c.second) << int(c.scope);
        EXPECT_TRUE(rowSelected(table, 1));
        if (c.scope == RDataWindow::SCATTER) {
            dialog.show();
            EXPECT_TRUE(saveShot(dialog, "DlgMultiSmplSelect.png"));
        }
        table->setCurrentIndex(table->model()->index(0, 0));
        ScriptedWindow::clickButton(dialog, "PB_OK");
        EXPECT_EQ(chosen, 1);
    }
}

// A table narrower than the main window gives the dialog its width; against a narrow main window
// the dialog keeps its size and the columns fit their contents.
TEST(StationChoiceDialogs, TheDialogTakesTheTableWidth)
{
    MapView v(twoAtOnePosition());
    v.capture();
    QVector<int> candidates = {0, 1};
    for (int mainWidth : {1400, 300}) {
        QWidget main;
        main.resize(mainWidth, 600);
        int choice = -1;
        DlgMultiStatSelect dialog(&main, v.map, &candidates, &choice);
        QTableView* table = tableOf(dialog);
        int columns = 0;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            columns += table->columnWidth(c);
        const QMargins margins = dialog.layout()->contentsMargins();
        const int tableWidth = columns + table->verticalHeader()->sizeHint().width() + 2 * table->frameWidth()
            + margins.left() + margins.right();
        if (mainWidth == 1400) {
            EXPECT_EQ(dialog.width(), tableWidth);
            EXPECT_LT(dialog.width(), mainWidth);
        } else {
            EXPECT_EQ(dialog.width(), 600);
            // Fitted to their contents: fitting again changes nothing.
            EXPECT_LT(table->columnWidth(0), table->horizontalHeader()->defaultSectionSize());
            for (int c = 0; c + 1 < table->model()->columnCount(); ++c) {
                const int fitted = table->columnWidth(c);
                table->resizeColumnToContents(c);
                EXPECT_EQ(table->columnWidth(c), fitted) << c;
            }
        }
    }
}

namespace {

// Stations of five cruises: C1 holds "1 (B)" at ids 0 and 3; station 7 lies outside the map.
std::vector<maptest::StoredStation> namedStations(double firstLongitude = 0)
{
    return {station("C1", "1", firstLongitude, 20),
            station("C2", "1", 10, 30),
            station("C1", "2", 5, 22, 2005, 6, 15, "C"),
            station("C1", "1", 15, 35),
            station("C1", "7", 20, 40, 2005, 6, 15, "Y"),
            station("C9", "5", 25, 25),
            station("<i>x</i>", "1", 30, 30),
            station("C2", "9", -50, 30)};
}

// The cruise chosen, the texts typed, Find clicked.
void findByName(DlgStatNameSelect& dialog, const QString& cruise, const QString& label, const QString& type)
{
    dialog.cboxCruises->setCurrentIndex(dialog.cboxCruises->findText(cruise));
    dialog.cboxStatLabel->setEditText(label);
    dialog.cboxTypes->setEditText(type);
    dialog.buttonFind->click();
}

// The texts of the search, its result code and id, and the boxes it showed.
QString search(MapView& v, int startId, const QString& cruise, const QString& label, const QString& type)
{
    v.window.boxes.clear();
    int id = startId;
    DlgStatNameSelect dialog(nullptr, &v.data.collection, v.map, &v.filter(), &id);
    findByName(dialog, cruise, label, type);
    return QStringLiteral("%1 %2 %3").arg(dialog.result()).arg(id).arg(v.window.boxes.join(" | "));
}

QStringList items(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// The form opens on the current station: its cruise selected among the valid cruises in
// character order, its label and type in the editable fields.
TEST(StationChoiceDialogs, NameSearchOpensOnTheCurrentStation)
{
    MapView v(namedStations());
    v.capture();
    int id = 3;
    DlgStatNameSelect dialog(nullptr, &v.data.collection, v.map, &v.filter(), &id);
    EXPECT_EQ(dialog.windowTitle(), "Select Station by Name");
    EXPECT_EQ(items(dialog.cboxCruises), (QStringList {"<i>x</i>", "C1", "C2", "C9"}));
    EXPECT_EQ(dialog.cboxCruises->currentText(), "C1");
    EXPECT_EQ(dialog.cboxStatLabel->currentText(), "1");
    EXPECT_EQ(dialog.cboxTypes->currentText(), "B");
    EXPECT_FALSE(dialog.cboxCruises->isEditable());
    EXPECT_TRUE(dialog.cboxStatLabel->isEditable());
    EXPECT_EQ(dialog.cboxTypes->maxCount(), 100);
    dialog.show();
    EXPECT_TRUE(saveShot(dialog, "DlgStatNameSelect.png"));
    // No current station: nothing selected, nothing to edit.
    int none = -1;
    DlgStatNameSelect empty(nullptr, &v.data.collection, v.map, &v.filter(), &none);
    EXPECT_EQ(empty.cboxCruises->currentIndex(), -1);
    EXPECT_EQ(empty.cboxStatLabel->currentText(), "");
    EXPECT_EQ(empty.cboxTypes->currentText(), "");
}

// Find takes the lowest qualifying id of the cruise's range, labels and types compared without
// regard to case; a failed search says so (the texts escaped) and leaves the dialog open.
TEST(StationChoiceDialogs, NameSearchFindsTheLowestShownStation)
{
    MapView v(namedStations());
    v.capture();
    const QString invalid = "0 -1 Invalid Station: Station <b>%1</b><br>not found or not valid. (2)";
    const struct
    {
        const char* cruise;
        const char* label;
        const char* type;
        QString expected;
    } cases[] = {
        {"C1", "1", "b", "1 0 "},
        {"C1", "2", "c", "1 2 "},
        {"C1", "7", "Y", invalid.arg("C1 7 (Y)")},
        {"C1", "7", "", "1 4 "},
        {"C9", "1", "B", invalid.arg("C9 1 (B)")},
        {"<i>x</i>", "2", "B", invalid.arg("&lt;i&gt;x&lt;/i&gt; 2 (B)")},
        {"<i>x</i>", "1", "B", "1 6 "},
        // Outside the map's domain.
        {"C2", "9", "B", invalid.arg("C2 9 (B)")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search(v, -1, c.cruise, c.label, c.type), c.expected) << c.cruise << " " << c.label;

    // The lower id outside the map's domain: the next one qualifies.
    {
        MapView moved(namedStations(-50));
        moved.capture();
        EXPECT_EQ(search(moved, -1, "C1", "1", "B"), "1 3 ");
    }
    RMainWindowServices::install(&v.window);

    // Under an inverted filter the map shows every station but 0, inside the map: 0 is not found,
    // 3 is, and 7 outside the map not.
    v.filter().setNames({"*"}, RStationFilter::dfltType, RStationFilter::dfltStatNameMin,
                        RStationFilter::dfltStatNameMax, 0, 0);
    v.filter().isInverting = true;
    v.filter().enableChecks();
    v.map->setToDo(RMapWindow::SelectStations);
    v.capture();
    ASSERT_FALSE(v.map->validStations.stationIds.contains(0));
    ASSERT_TRUE(v.map->validStations.stationIds.contains(3));
    EXPECT_EQ(search(v, -1, "C1", "1", "B"), "1 3 ");
    EXPECT_EQ(search(v, -1, "C2", "9", "B"), invalid.arg("C2 9 (B)"));
}

// Without a loaded inventory no cruise is offered and Find always reports the station invalid.
TEST(StationChoiceDialogs, NameSearchWithoutInventory)
{
    MapView v(namedStations());
    v.capture();
    v.data.collection.collectionInventory()->clear();
    int id = 3;
    DlgStatNameSelect dialog(nullptr, &v.data.collection, v.map, &v.filter(), &id);
    EXPECT_EQ(dialog.cboxCruises->count(), 0);
    EXPECT_EQ(dialog.cboxStatLabel->currentText(), "1");
    dialog.buttonFind->click();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(v.window.boxes, QStringList {"Invalid Station: Station <b> 1 (B)</b><br>not found or not valid. (2)"});
}

// Station labels from the string pool are matched as texts, without regard to case.
TEST(StationChoiceDialogs, NameSearchOfPooledLabels)
{
    using V = QELVariable;
    std::vector<testcoll::Var> metas = testcoll::stationMetaVars();
    metas[1].valueType = V::INDEXED_TEXT;
    auto* storage = new testcoll::FakeStorage(metas, {{"Depth", "m", V::BASIC, 1, V::FLOAT}});
    storage->markOpen();
    storage->pool = QStringList {"A1", "a1", "B2"};
    for (double label : {2, 1, 0}) {
        testcoll::StoredStation stored;
        stored.metaTexts = {{V::METACRUISE, "P"}, {V::METATYPE, "B"}};
        stored.meta = {{V::METASTATION, label}, {V::METALONGITUDE, 10}, {V::METALATITUDE, 40}};
        storage->stored.push_back(stored);
    }
    QTemporaryDir dir;
    RCollection collection(dir.filePath("pooled.qel"));
    collection.setCollection(storage);
    collection.allocMembers();
    ScriptedWindow window;
    RMainWindowServices::install(&window);
    RStationFilter filter(&collection, nullptr);
    const struct
    {
        const char* label;
        int found;
    } cases[] = {{"A1", 1}, {"a1", 1}, {"b2", 0}, {"C", -1}};
    for (const auto& c : cases) {
        int id = -1;
        DlgStatNameSelect dialog(nullptr, &collection, nullptr, &filter, &id);
        findByName(dialog, "P", c.label, "B");
        EXPECT_EQ(id, c.found) << c.label;
        EXPECT_EQ(dialog.result(), c.found >= 0 ? 1 : 0) << c.label;
    }
    RMainWindowServices::install(nullptr);
}

namespace {

// The canvas of a map view as the screen shows it, and the colour at a station's symbol.
struct MapCanvas
{
    explicit MapCanvas(MapView& v) : v(v)
    {
        v.map->setSymbolProperties(stSquare, 1, 2.0, 0.2);
        v.capture();
        v.window.canvasWidget.resizeCanvas(v.map->effCanvasWidth, v.map->effCanvasHeight);
        v.view.paint(-1, false);
        v.window.shownView = &v.view;
        before = picture();
    }
    QImage picture()
    {
        v.window.canvasWidget.endPainting();
        return v.window.canvasWidget.displayPixmap()->toImage();
    }
    QRgb at(int stationId)
    {
        const int i = v.map->validStations.stationIds.indexOf(stationId);
        return picture().pixel(v.map->validStations.px[i], v.map->validStations.py[i]);
    }
    QRgb beforeAt(int stationId)
    {
        const int i = v.map->validStations.stationIds.indexOf(stationId);
        return before.pixel(v.map->validStations.px[i], v.map->validStations.py[i]);
    }

    MapView& v;
    QImage before;
};

} // namespace

// While a search dialog is open its cruise or station is highlighted on the map; Find, Cancel and
// the close button each leave the picture as it was before.
TEST(StationChoiceDialogs, HighlightingEndsWithTheDialog)
{
    MapView v(namedStations());
    MapCanvas canvas(v);
    for (const char* end : {"find", "cancel", "close"}) {
        int id = 3;
        DlgStatNameSelect dialog(nullptr, &v.data.collection, v.map, &v.filter(), &id);
        dialog.show();
        // The current station's cruise C1, then C9.
        EXPECT_NE(canvas.at(3), canvas.beforeAt(3)) << end;
        EXPECT_NE(canvas.at(0), canvas.beforeAt(0)) << end;
        EXPECT_EQ(canvas.at(5), canvas.beforeAt(5)) << end;
        if (end == QString("find"))
            EXPECT_TRUE(saveShot(canvas.picture(), "StationSearchMapHighlighted.png"));
        dialog.cboxCruises->setCurrentIndex(dialog.cboxCruises->findText("C9"));
        EXPECT_EQ(canvas.at(3), canvas.beforeAt(3)) << end;
        EXPECT_NE(canvas.at(5), canvas.beforeAt(5)) << end;
        if (end == QString("find"))
            findByName(dialog, "C9", "5", "B");
        else if (end == QString("cancel"))
            dialog.buttonCancel->click();
        else
            dialog.close();
        EXPECT_EQ(dialog.result(), end == QString("find") ? 1 : 0) << end;
        EXPECT_EQ(canvas.picture(), canvas.before) << end;
    }
    for (const char* end : {"find", "cancel", "close"}) {
        int id = 3;
        DlgStatNumberSelect dialog(nullptr, &v.data.collection, &v.filter(), &id, 0);
        dialog.show();
        EXPECT_NE(canvas.at(3), canvas.beforeAt(3)) << end;
        dialog.spinBox->setValue(6);
        EXPECT_EQ(canvas.at(3), canvas.beforeAt(3)) << end;
        EXPECT_NE(canvas.at(5), canvas.beforeAt(5)) << end;
        if (end == QString("find"))
            dialog.pbFind->click();
        else if (end == QString("cancel"))
            dialog.pbCancel->click();
        else
            dialog.close();
        EXPECT_EQ(dialog.result(), end == QString("find") ? 1 : 0) << end;
        EXPECT_EQ(id, end == QString("find") ? 5 : 3) << end;
        EXPECT_EQ(canvas.picture(), canvas.before) << end;
    }
    EXPECT_TRUE(saveShot(canvas.before, "StationSearchMapBefore.png"));
}

// By station ID the numbers run from 1 to the station count; a number the map does not show ends
// the dialog rejected with id -1; without accession numbers the accession mode asks by ID.
TEST(StationChoiceDialogs, NumberSearchByStationId)
{
    MapView v(namedStations());
    v.capture();
    for (int mode : {0, 1}) {
        v.window.boxes.clear();
        int id = 2;
        DlgStatNumberSelect dialog(nullptr, &v.data.collection, &v.filter(), &id, mode);
        EXPECT_EQ(dialog.windowTitle(), "Select Station by ID") << mode;
        EXPECT_EQ(dialog.tlStation->text(), "&Station ID:");
        EXPECT_EQ(dialog.spinBox->minimum(), 1);
        EXPECT_EQ(dialog.spinBox->maximum(), 8);
        EXPECT_EQ(dialog.spinBox->value(), 3);
        if (mode == 0) {
            dialog.show();
            EXPECT_TRUE(saveShot(dialog, "DlgStatNumberSelect.png"));
        }
        // Station 7 lies outside the map.
        dialog.spinBox->setValue(8);
        dialog.pbFind->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(id, -1);
        EXPECT_EQ(v.window.boxes, QStringList {"Select Station...: Station is not valid. (2)"});
    }
    // No current station: the numbers start at 1.
    int none = -1;
    DlgStatNumberSelect dialog(nullptr, &v.data.collection, &v.filter(), &none, 0);
    EXPECT_EQ(dialog.spinBox->value(), 1);
    dialog.pbFind->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(none, 0);
}

namespace {

// A QELCF6 collection on disk of stations of cruise "A" with these labels, open for writing.
struct StoredCollection
{
    explicit StoredCollection(const QStringList& labels) : collection(dir.filePath("stored.qel"))
    {
        EXPECT_EQ(
            fixture::createFromSpecs(dir.filePath("stored.qel"), {{"Depth", "m", QELVariable::DOUBLE, 1}}, QELCF6),
            QEL::NoErr);
        EXPECT_EQ(collection.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&collection, 10);
        for (int i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(fixture::appendStation(collection, st, "A", {{10.0}}, 1), QEL::NoErr);
            EXPECT_EQ(st.readMetaData(i), QEL::NoErr);
            st.setMetaValue(QELVariable::METASTATION, labels[i], '0');
            EXPECT_EQ(st.writeMetaData(i), QEL::NoErr);
        }
        collection.loadCollectionInventory(true, false);
    }

    QTemporaryDir dir;
    RCollection collection;
};

} // namespace

// Labels beyond ASCII are compared as texts, without regard to case.
TEST(StationChoiceDialogs, NameSearchBeyondAscii)
{
    StoredCollection stored({"Nord", "Süd", "süd"});
    ScriptedWindow window;
    RMainWindowServices::install(&window);
    RStationFilter filter(&stored.collection, nullptr);
    const struct
    {
        const char* label;
        int found;
    } cases[] = {{"SÜD", 1}, {"süd", 1}, {"nord", 0}, {"Sud", -1}};
    for (const auto& c : cases) {
        int id = -1;
        DlgStatNameSelect dialog(nullptr, &stored.collection, nullptr, &filter, &id);
        findByName(dialog, "A", QString::fromUtf8(c.label), "B");
        EXPECT_EQ(id, c.found) << c.label;
    }
    RMainWindowServices::install(nullptr);
}

// Accession numbers run from 1 to the next one less 1; a number nobody holds ends the dialog with
// "Station is not valid.", id -1 and Rejected.
TEST(StationChoiceDialogs, NumberSearchByAccessionNumber)
{
    StoredCollection stored({"1", "2", "3", "4"});
    RCollection& collection = stored.collection;
    const int deleted = 1;
    ASSERT_EQ(collection.deleteStations(&deleted, 1, true, false, QString()), 1);
    RCollectionInventory* inventory = collection.collectionInventory();
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(inventory->accessionNumberData(), nullptr);
    ASSERT_EQ(collection.stationCount(), 3);
    const uint32_t next = collection.nextAccessionNumber();
    const int held = static_cast<int>(inventory->accessionNumber(2));
    int free = -1;
    for (int a = 1; a < static_cast<int>(next) && free < 0; ++a)
        if (inventory->stationIDFromAccessionNumber(static_cast<uint32_t>(a)) < 0)
            free = a;
    ASSERT_GT(free, 0);

    ScriptedWindow window;
    RMainWindowServices::install(&window);
    RStationFilter filter(&collection, nullptr);
    int id = 2;
    DlgStatNumberSelect dialog(nullptr, &collection, &filter, &id, 1);
    EXPECT_EQ(dialog.windowTitle(), "Select Station by Accession Number");
    EXPECT_EQ(dialog.tlStation->text(), "Accession Number");
    EXPECT_EQ(dialog.spinBox->minimum(), 1);
    EXPECT_EQ(dialog.spinBox->maximum(), static_cast<int>(next) - 1);
    EXPECT_EQ(dialog.spinBox->value(), held);
    dialog.spinBox->setValue(free);
    dialog.pbFind->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(window.boxes, QStringList {"Select Station...: Station is not valid. (2)"});

    int found = -1;
    DlgStatNumberSelect byNumber(nullptr, &collection, &filter, &found, 1);
    EXPECT_EQ(byNumber.spinBox->value(), 1);
    byNumber.spinBox->setValue(held);
    byNumber.pbFind->click();
    EXPECT_EQ(byNumber.result(), QDialog::Accepted);
    EXPECT_EQ(found, 2);
    RMainWindowServices::install(nullptr);
}
