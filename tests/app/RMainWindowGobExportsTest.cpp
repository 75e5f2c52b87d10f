/*
 * Checks the text that the main window's graphics-object exports write, by running them on a small
 * collection built for each test. A test puts save paths in the scripted window's queue, sets up
 * the map, section or data window by hand, calls an export and compares the file with a record
 * template filled in with the expected numbers. Several tests then import the file into a second
 * view, which shows that the format can be read as well as written. The queue must be filled
 * before the export runs, since an empty one acts as a cancelled dialog.
 */
#include "util/host/RMainWindowServices.h"

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "TestFiles.h"
#include "collection/RCollectionInventory.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbolSet.h"
#include "manager/RCollectionManager.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "util/NumericRanges.h"
#include "util/RConfig.h"
#include "views/RView.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using V = QELVariable;

// The main window's services over a collection manager; the save dialog answers with the paths
// queued in chosen and records what it showed.
class GobWindow : public ScriptedWindow
{
public:
    GobWindow() : manager(this) { }
    // Closes the collection while the object is still a GobWindow, so virtual calls back to the
    // window during closing still reach the overrides above.
    ~GobWindow() override { manager.closeCollection(true, true); }
    RCollectionManager* collectionManager() override { return &manager; }
    // On entry path holds the proposed file name, on return the chosen one, so it has to be noted
    // before it is overwritten. A call is noted even when the queue is empty and the answer is a
    // cancel; tests can therefore tell "no dialog" from "dialog cancelled".
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwrite, const QString& preset) override
    {
        // The last field is 1 when overwriting is allowed and no preset is given, otherwise 0.
        // Tests compare these strings literally, so the order and the separators matter.
        asked << QStringLiteral("save %1: %2 | %3 | %4 | %5 | %6")
                     .arg(mode)
                     .arg(caption, filters, startDir, path)
                     .arg(overwrite && preset.isEmpty());
        if (chosen.isEmpty())
            return false;
        path = chosen.takeFirst();
        return true;
    }

    QStringList chosen;
    RCollectionManager manager;
};

// The objects a graphics-object file gives a data window of a test view, and their points.
struct ReadBack
{
    // The count returned by the import itself, not the length of list, which leaves legends out.
    int objects = 0;
    // A symbol set or path adds the number of its x values, any other object adds 1.
    int points = 0;
    QList<RGObject*> list;
};

// A QELCF6 collection of three stations at 350 E, 10 E and 20 E, open in a manager with its
// inventory loaded; the view's map window lists all three as valid.
class GobExportsTest : public ::testing::Test
{
protected:
    // Builds the file first, then opens it through the manager, then fixes the map's station list,
    // and last sets up the separate view for reading back. Each step needs the one before it, so
    // failures are fatal here.
    void SetUp() override
    {
        // The status is shared through a singleton; the previous value is kept so that TearDown
        // can put it back for the next test.
        statusBefore = AppStatus::instance()->setAppStatus(AppStatus::Ready);
        path = dir.filePath("gobs.qel");
        ASSERT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", V::DOUBLE, 1}}, QELCF6), QEL::NoErr);
        {
            // This local coll hides the member of the same name and is destroyed at the end of the
            // block, before the manager opens the same path.
            RCollection coll(path);
            ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&coll, 10);
            // 350 lies outside a map of -20 to 40 until it is shifted by 360 to -10; 10 and 20
            // need no shift.
            const double lons[] = {350, 10, 20};
            for (int i = 0; i < 3; ++i) {
                ASSERT_EQ(fixture::appendStation(coll, st, QStringLiteral("C%1").arg(i), {{10, 20}}, 2), QEL::NoErr);
                // The appended station is read back, changed and written again, so only longitude
                // and label differ from what the fixture stored. Index 0 becomes St1, index 2
                // becomes St3.
                ASSERT_EQ(st.readMetaData(i), QEL::NoErr);
                st.setMetaValue(V::METALONGITUDE, lons[i], '0');
                st.setMetaValue(V::METASTATION, QStringLiteral("St%1").arg(i + 1), '0');
                ASSERT_EQ(st.writeMetaData(i), QEL::NoErr);
            }
        }
        ASSERT_TRUE(window.manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
        coll = window.manager.collection();
        ASSERT_GT(coll->loadCollectionInventory(true, false), 0);
        view = window.manager.currentView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->mapWin, nullptr);
        map = view->mapWin;
        // Cleared first, so that position and station ID agree (0, 1, 2) whatever opening the
        // collection put in the list.
        map->validStations.clear();
        for (int id : {0, 1, 2})
            map->validStations.append(id);
        map->validStations.mapWindow = map;

        // This view hangs on its own window and has no collection, so imported objects do not mix
        // with those of the view being exported.
        target = std::make_unique<RView>(&reader, nullptr);
        targetWindow = new RDataWindow(target.get(), nullptr, nullptr, 0, 10, 12, 3, 100, 200, 9, 2,
                                       static_cast<QPaintDevice*>(nullptr));
        // Slot 0 here is the window that readBack addresses as number 1 in the import.
        target->setDataWin(targetWindow, 0);
    }
    void TearDown() override { AppStatus::instance()->setAppStatus(statusBefore); }

    // Reads the file into the test view's data window, replacing what an earlier reading gave.
    ReadBack readBack(const QString& file)
    {
        // The list holds raw pointers, so the objects are deleted before it is cleared. Pointers
        // in an earlier ReadBack are dead after this call; check them before reading the next
        // file.
        qDeleteAll(targetWindow->gObjList);
        targetWindow->gObjList.clear();
        ReadBack r;
        r.objects = target->importGObjectsFromGobFile(file, 1);
        for (RGObject* o : targetWindow->gObjList) {
            // Legends are passed over because the tests count only what the export wrote.
            if (o->objType == otLegend)
                continue;
            r.list << o;
            if (auto* set = dynamic_cast<RSymbolSet*>(o))
                r.points += int(set->x.size());
            else if (auto* p = dynamic_cast<RPath*>(o))
                r.points += int(p->x.size());
            else
                r.points += 1;
        }
        return r;
    }
    // The data window of the open view, over 0..10 x 100..200 on 12 x 9 cm.
    RDataWindow* dataWindow(RDataWindow::WindowScope scope)
    {
        // The 9 cm high axis covers 100 units, which the label test uses to turn centimetres into
        // data units. Each call puts a new window in slot 0.
        auto* w
            = new RDataWindow(view, coll, nullptr, 0, 10, 12, 3, 100, 200, 9, 2, static_cast<QPaintDevice*>(nullptr));
        w->scope = scope;
        view->setDataWin(w, 0);
        return w;
    }
    // Fills the window's points directly, without loading station data. The length of x decides
    // the count, so y and z must be at least as long. A failed assertion leaves only this helper,
    // and the calling test goes on.
    static void setPoints(RDataWindow* w, const std::vector<double>& x, const std::vector<double>& y,
                          const std::vector<double>& z)
    {
        const int n = int(x.size());
        ASSERT_TRUE(w->field.allocateData(n, false, false, false, false));
        for (int i = 0; i < n; ++i) {
            w->field.xData[i] = x[size_t(i)];
            w->field.yData[i] = y[size_t(i)];
            w->field.zData[i] = z[size_t(i)];
        }
        w->field.pointCount = n;
    }
    QString file(const char* name) const { return dir.filePath(name); }
    static QString text(const QString& path) { return QString::fromLocal8Bit(fileBytes(path)); }

    AppStatus::ID statusBefore;
    // Declared before window and so destroyed after it: the collection is closed while its folder
    // still exists.
    QTemporaryDir dir;
    QString path;
    GobWindow window;
    RCollection* coll = nullptr;
    RView* view = nullptr;
    RMapWindow* map = nullptr;
    ScriptedWindow reader;
    // Declared after reader, so the view goes before the window it was built on.
    std::unique_ptr<RView> target;
    RDataWindow* targetWindow = nullptr;
};

// Ends with a blank line, so the first record also follows a newline. A file without records
// consists of just this text.
const QString header = "%GOB1.04 graphics objects\n\n";
// %1 is the number of points; the coordinate lines follow the record, one "x y" pair per line.
const QString stationDotsRecord = ":SYMBOLSET\nText=station dots\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\n"
                                  "addToLegends=0\nsymbolNo=1\nsymbolSize=1.0\nLineColor=0\nLineType=0\n"
                                  "LineWidth=-1\nFillColor=0\nBorderColor=0\nBorderWidth=0\nnPts=%1\n";

} // namespace

// The same two stations go out through two maps. On the geographic one, 350 becomes 350 - 360 =
// -10 to fall within -20 to 40; on the plain one it stays 350.
TEST_F(GobExportsTest, StationDotsMoveIntoTheMapRangeOnlyOnAGeographicMap)
{
    RGeographicMap geo(-20.0, 40.0, 10.0, 50.0);
    RMapWindow geographic(view, coll, nullptr, &geo, 20, 2, 16, 2, static_cast<QPaintDevice*>(nullptr));
    RMapWindow plain(view->window(-1, false));
    for (RMapWindow* m : {&geographic, &plain}) {
        // Deliberately not in ascending order: the file must list station 2 (20 E) before station
        // 0, as the map does.
        for (int id : {2, 0})
            m->validStations.append(id);
    }
    // Guards the premise of the test: if both maps had the same projection type, the different
    // longitudes below would prove nothing.
    ASSERT_EQ(geographic.projector->projectionType(RProjector::X), RProjector::GeographicMap);
    ASSERT_NE(plain.projector->projectionType(RProjector::X), RProjector::GeographicMap);

    window.chosen = QStringList {file("geo.gob"), file("plain.gob")};
    window.gobExportStationDots(&geographic);
    window.gobExportStationDots(&plain);
    EXPECT_EQ(text(file("geo.gob")), header + stationDotsRecord.arg(2) + "20 45.5\n-10 45.5\n");
    EXPECT_EQ(text(file("plain.gob")), header + stationDotsRecord.arg(2) + "20 45.5\n350 45.5\n");
    const ReadBack r = readBack(file("geo.gob"));
    EXPECT_EQ(r.objects, 1);
    EXPECT_EQ(r.points, 2);
    // The first dialog proposed the collection's name in its graphics-object directory, the second
    // started where the first file went.
    ASSERT_EQ(window.asked.size(), 2);
    // %1 occurs twice in the pattern, so the collection's graphics-object directory is both the
    // start directory and the front of the proposed path.
    EXPECT_EQ(window.asked[0],
              QString("save 3: Export Station Dots ... | Graphics Object Files (*.gob) | %1 | %1%2 | 1")
                  .arg(coll->gObjectsDir(), coll->name() + "_Station_Dots.gob"));
    EXPECT_TRUE(window.asked[1].contains("| " + dir.path() + "/ | " + dir.path() + "/gobs_Station_Dots.gob"))
        << window.asked[1].toStdString();
    // Read from the settings file through a new object, which shows that the directory was really
    // stored and, as compared here, with its trailing slash.
    RConfig settings(window.settingsFilePath(), nullptr, "Recent");
    EXPECT_EQ(settings.getEntry("GObjectDir"), dir.path() + "/");
}

// Each export is called with one precondition missing. A path stays queued throughout, so a dialog
// shown by mistake would leave both an entry in asked and a file.
TEST_F(GobExportsTest, NothingToExportShowsNoDialog)
{
    window.chosen = QStringList {file("never.gob")};
    RMapWindow empty(view->window(-1, false));
    window.gobExportStationDots(&empty);
    window.gobExportStationDots(nullptr);
    // Two points make no polygon.
    view->stationFilter->polygon = QPolygonF(QVector<QPointF> {QPointF(1, 2), QPointF(3, 4)});
    window.gobExportSelPolygon();
    // With the section switched off, both section exports must stop, the second even though it is
    // given a window of section scope.
    map->section.implemented = false;
    window.gobExportSectionPolygon();
    window.gobExportSectionStationLabels(dataWindow(RDataWindow::SECTION));
    // No data window is current.
    map->section.implemented = true;
    // The section is on again, so the null window alone has to stop the label export.
    window.gobExportSectionStationLabels(nullptr);
    window.gobExportSampleDots(nullptr);
    window.gobExportContours(nullptr);
    // A window that does not grid, or grids without contour lines.
    RDataWindow* w = dataWindow(RDataWindow::SCATTER);
    window.gobExportContours(w);
    EXPECT_TRUE(window.asked.isEmpty()) << window.asked.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("never.gob")));

    // Without a loaded inventory the map's dots are not known.
    coll->collectionInventory()->clear();
    ASSERT_FALSE(coll->collectionInventory()->isLoaded());
    // The map still lists its three stations, so it is the cleared inventory that stops this
    // export.
    window.gobExportStationDots(map);
    EXPECT_TRUE(window.asked.isEmpty());
}

// Both exports use the same polygon record and differ in fill colour: 15 for the selection, the
// section's own bathymetryColor for the bathymetry.
TEST_F(GobExportsTest, SelectionPolygonAndSectionBathymetry)
{
    const double x[] = {5, 15, 10};
    const double y[] = {40, 40, 48};
    view->stationFilter->polygon
        = QPolygonF(QVector<QPointF> {QPointF(x[0], y[0]), QPointF(x[1], y[1]), QPointF(x[2], y[2])});
    map->section.implemented = true;
    map->section.bathymetryColor = 17;
    map->section.bathyCount = 4;
    // The outline is already closed, its last point repeating the first. All four points are
    // written, whereas the three-point selection gets no closing point added.
    map->section.bathyX = {0, 100, 200, 0};
    map->section.bathyY = {3000, 4500, 3000, 3000};
    window.chosen = QStringList {file("sel.gob"), file("bathy.gob")};
    window.gobExportSelPolygon();
    window.gobExportSectionPolygon();
    // %2 stands for both nPts and nStrokePts, so a single arg() call fills in the two counts.
    const QString polygon = ":POLYGON\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\ndoSmooth=0\nLineColor=0\n"
                            "LineType=1\nLineWidth=0\nFillColor=%1\nSymbolTypeAtStart=-1\nSymbolSizeAtStart=1\n"
                            "SymbolTypeAtEnd=-1\nSymbolSizeAtEnd=1\nnPts=%2\nnStrokePts=%2\n";
    EXPECT_EQ(text(file("sel.gob")), header + polygon.arg(15).arg(3) + "5 40\n15 40\n10 48\n");
    EXPECT_EQ(text(file("bathy.gob")), header + polygon.arg(17).arg(4) + "0 3000\n100 4500\n200 3000\n0 3000\n");
    ReadBack r = readBack(file("sel.gob"));
    EXPECT_EQ(r.objects, 1);
    EXPECT_EQ(r.points, 3);
    EXPECT_EQ(r.list.value(0)->objType, otPolygon);
    r = readBack(file("bathy.gob"));
    EXPECT_EQ(r.objects, 1);
    EXPECT_EQ(r.points, 4);
    EXPECT_TRUE(window.asked.value(1).startsWith("save 3: Export Section Bathymetry Polygon ... |"));
    EXPECT_TRUE(window.asked.value(1).endsWith("gobs_Section_Bathymetry_Polygon.gob | 1"));
}

TEST_F(GobExportsTest, SectionStationLabelsStandAboveThePlot)
{
    map->section.implemented = true;
    // These are positions in the map's valid stations, not labels: 2 gives St3 and 0 gives St1,
    // while 7 is beyond the three entries.
    map->section.stationIndexes = {2, 0, 7};
    map->section.coordinateValues = {0, 150.5, 300};
    RDataWindow* w = dataWindow(RDataWindow::SECTION);
    window.chosen = QStringList {file("labels.gob")};
    window.gobExportSectionStationLabels(w);
    const QString label = ":ANNOTATION\nText=%1\ncoordinates=1\nclip=0\niOrder=1\nisFixed=1\nx=%2\ny=%3\nptSize=%4\n"
                          "Orientation=90\ntextAlign=8\ntextColor=16\nbckgrdColor=-1\nframeColor=-1\nframeWidth=-1\n";
    // 0.05 cm above 200 on a 9 cm axis of 100 units.
    const QString y = QString::asprintf("%g", 200 + 0.05 * 100 / 9);
    // The conversion drops the fraction instead of rounding, and the expected ptSize has to do the
    // same.
    const int size = int(0.65 * w->defaultFontSize());
    // A position outside the valid stations gives an empty label.
    EXPECT_EQ(text(file("labels.gob")),
              header + label.arg("St3", "0", y).arg(size) + label.arg("St1", "150.5", y).arg(size)
                  + label.arg("", "300", y).arg(size));
    const ReadBack r = readBack(file("labels.gob"));
    EXPECT_EQ(r.objects, 3);
    auto* first = dynamic_cast<RAnnotation*>(r.list.value(0));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->y, 200 + 0.05 * 100 / 9, 1e-3);
}

// One window is exported four times with changed mode or scope, each time into the next queued
// file, so the order of the names in chosen must follow the order of the calls.
TEST_F(GobExportsTest, SampleDotsByScope)
{
    const QString single = ":SINGLESYMBOL\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\nx=%1\ny=%2\nsymbolNo=1\n"
                           "symbolSize=%3\nFillColor=%4\nBorderColor=%5\nBorderWidth=%6\n";
    RDataWindow* w = dataWindow(RDataWindow::SCATTER);
    w->symbolColor = 5;
    w->symbolSize = 0.2;
    w->dataMarkColor = 9;
    w->lineWidth = lwThick;

    // Only missing values: the header alone.
    setPoints(w, {1, 2}, {110, 120}, {QEL::missDOUBLE, QEL::missDOUBLE});
    window.chosen = QStringList {file("missing.gob"), file("sized.gob"), file("any.gob"), file("coloured.gob")};
    window.gobExportSampleDots(w);
    EXPECT_EQ(text(file("missing.gob")), header);
    EXPECT_EQ(readBack(file("missing.gob")).objects, 0);

    // Sized dots: Z and -Z are of one size, in the symbol colour with the data-mark border.
    w->plotMode = RDataWindow::SizedDotsMode;
    // The second point has no Z and must be left out; -3 and 3 must come out equally large.
    setPoints(w, {1, 2, 3, 4}, {110, 120, 130, 140}, {-3, QEL::missDOUBLE, 3, 1});
    window.gobExportSampleDots(w);
    // H is the nice upper end of 0 .. 3.
    double first, h, firstMajor, minor, major;
    autoScale(0, 3, first, h, firstMajor, minor, major);
    // The size is 10 times symbolSize, here 2, when |Z| equals H. Because of the root, Z = 1 gets
    // 1/sqrt(3), about 0.58, of the size for Z = 3.
    const QString size = QString::asprintf("%g", std::sqrt(3 / h) * 10 * 0.2);
    const QString smaller = QString::asprintf("%g", std::sqrt(1 / h) * 10 * 0.2);
    EXPECT_EQ(text(file("sized.gob")),
              header + single.arg("1", "110", size).arg(5).arg(9).arg(int(lwThick))
                  + single.arg("3", "130", size).arg(5).arg(9).arg(int(lwThick))
                  + single.arg("4", "140", smaller).arg(5).arg(9).arg(int(lwThick)));
    ReadBack r = readBack(file("sized.gob"));
    EXPECT_EQ(r.objects, 3);
    EXPECT_EQ(r.points, 3);

    // With this scope no dots are written, yet the dialog is answered and a file with the header
    // alone is created.
    w->scope = RDataWindow::AnyScope;
    window.gobExportSampleDots(w);
    EXPECT_EQ(text(file("any.gob")), header);

    // Coloured dots take the colour scale's position of their value, without a border.
    w->scope = RDataWindow::SURFACE;
    w->plotMode = RDataWindow::ColoredDots;
    window.gobExportSampleDots(w);
    QString coloured = header;
    // Index 1 is skipped because its Z is missing. Index 2, for example, gives x = 3 and y = 130.
    for (int i : {0, 2, 3})
        coloured += single.arg(i + 1)
                        .arg(110 + 10 * i)
                        .arg("0.2")
                        .arg(int(w->colorScale.colorfIndex(w->field.zData[i])))
                        .arg(-1)
                        .arg(0);
    EXPECT_EQ(text(file("coloured.gob")), coloured);
}

// In a station window each picked station becomes one symbol set that carries its own style.
// Reading the stations' names must not disturb the current station.
TEST_F(GobExportsTest, SampleDotsOfPickedStationsAndTheCurrentStationAfterwards)
{
    // As the expected records show, the style values after the symbol are fill colour, border
    // width, border colour, line colour and line type. The line width is taken from the data
    // window instead.
    ASSERT_TRUE(map->pickedStations.append(2, stSquare, 4, lwThin, 3, 6, lsDashed, RTextAlign()));
    ASSERT_TRUE(map->pickedStations.append(0, stDiamond, 7, lwMedium, 1, 2, lsSolid, RTextAlign()));
    RDataWindow* w = dataWindow(RDataWindow::STATION);
    w->symbolSize = 0.3;
    w->lineWidth = lwThick;
    // All Z are missing and still the three points are expected, unlike the scatter case where
    // such points are dropped.
    setPoints(w, {1, 2, 3}, {110, 120, 130}, {QEL::missDOUBLE, QEL::missDOUBLE, QEL::missDOUBLE});
    w->dataPointSet.resize(3, 2);
    // The first set starts at point 0 and the second at point 2, so points 0 and 1 belong to
    // station 2 and point 2 to station 0.
    w->dataPointSet.firstPoint = {0, 2};
    w->dataPointSet.validIndex = {2, 0};
    // Station 1 is not among the picked ones, so finding it loaded at the end shows that it was
    // restored and not just read last.
    view->currentStation = 1;
    view->currentSample = 0;
    ASSERT_EQ(coll->station()->readData(1), QEL::NoErr);

    window.chosen = QStringList {file("picked.gob")};
    window.gobExportSampleDots(w);
    // A separate station object, so that working out the expected names does not touch the
    // collection's shared one.
    RStation st(coll, 10);
    ASSERT_EQ(st.readMetaData(2), QEL::NoErr);
    const QString third = st.identifierString(false, false);
    ASSERT_EQ(st.readMetaData(0), QEL::NoErr);
    const QString first = st.identifierString(false, false);
    const QString set = ":SYMBOLSET\nText=%1\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\naddToLegends=1\nsymbolNo=%2\n"
                        "symbolSize=0.3\nLineColor=%3\nLineType=%4\nLineWidth=%5\nFillColor=%6\nBorderColor=%7\n"
                        "BorderWidth=%8\nnPts=%9\n";
    EXPECT_EQ(text(file("picked.gob")),
              header
                  + set.arg(third)
                        .arg(int(stSquare) + 1)
                        .arg(6)
                        .arg(int(lsDashed))
                        .arg(int(lwThick))
                        .arg(4)
                        .arg(3)
                        .arg(int(lwThin))
                        .arg(2)
                  + "1 110\n2 120\n"
                  + set.arg(first)
                        .arg(int(stDiamond) + 1)
                        .arg(2)
                        .arg(int(lsSolid))
                        .arg(int(lwThick))
                        .arg(7)
                        .arg(1)
                        .arg(int(lwMedium))
                        .arg(1)
                  + "3 130\n");
    const ReadBack r = readBack(file("picked.gob"));
    EXPECT_EQ(r.objects, 2);
    EXPECT_EQ(r.points, 3);
    // The shared work station read the picked stations; the current one is back.
    EXPECT_EQ(view->currentStation, 1);
    EXPECT_EQ(coll->station()->stationID(), 1);
}

TEST_F(GobExportsTest, ContoursWritePolygonsFirstThenLinesThenLabels)
{
    RDataWindow* w = dataWindow(RDataWindow::SCATTER);
    // The three variables are set together with the mode because the window must report that it is
    // gridding, which is asserted before the grid is filled.
    w->xVar = RVarIdentifier(0, RVarIdentifier::DataVar);
    w->yVar = RVarIdentifier(0, RVarIdentifier::DataVar);
    w->zVar = RVarIdentifier(0, RVarIdentifier::DataVar);
    w->plotMode = RDataWindow::QuickGriddingMode;
    w->drawContours = true;
    ASSERT_TRUE(w->isGridding());
    const int nx = 11, ny = 11;
    ASSERT_TRUE(w->field.allocateGrid(nx, ny));
    for (int i = 0; i < nx; ++i)
        w->field.xNodes[i] = i;
    for (int j = 0; j < ny; ++j)
        w->field.yNodes[j] = 100 + 10 * j;
    // The field is the distance from node (5, 5), stored row by row. Levels 2 and 4 are thus
    // closed rings that fit inside the 11 x 11 nodes.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            w->field.estimate[i + nx * j] = std::hypot(i - 5.0, (j - 5.0));
    for (int j = 0; j < nx * ny; ++j)
        w->field.normDist[j] = 0;
    w->field.estimated = true;

    const struct
    {
        const char* name;
        // A negative colour means no filling, so no polygon records are expected for it.
        double fill;
    } cases[] = {{"lines.gob", -1}, {"filled.gob", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->contourSpecs.clear();
        for (double level : {2.0, 4.0})
            w->contourSpecs.insert(level, RContourSpec(level, 1, lsSolid, lwThin, 1, 0, 10, c.fill));
        window.chosen = QStringList {file(c.name)};
        window.gobExportContours(w);
        const QString all = text(file(c.name));
        ASSERT_TRUE(all.startsWith(header));
        QStringList kinds;
        // Repeated records of one kind collapse into one entry. A line written after a label would
        // add a second ":POLYLINE", so the comparison checks the order as well as the kinds.
        for (const QString& line : all.split('\n'))
            if (line.startsWith(':') && (kinds.isEmpty() || kinds.last() != line))
                kinds << line;
        if (c.fill < 0)
            EXPECT_EQ(kinds, QStringList({":POLYLINE", ":ANNOTATION"}));
        else
            EXPECT_EQ(kinds, QStringList({":POLYGON", ":POLYLINE", ":ANNOTATION"}));
        // Counts the first record too, because the header's blank line puts a newline in front of
        // it.
        const int records = all.count("\n:");
        const ReadBack r = readBack(file(c.name));
        EXPECT_EQ(r.objects, records);
        EXPECT_GT(all.count(":POLYLINE"), 1);
    }
    // The file chosen again is replaced, not appended to.
    const QString before = text(file("lines.gob"));
    // One of the two levels goes, so the new file must be shorter than the old one; a single
    // header rules out appending.
    w->contourSpecs.remove(4.0);
    w->contourSpecs[2.0].fillColor = -1;
    window.chosen = QStringList {file("lines.gob")};
    window.gobExportContours(w);
    EXPECT_EQ(text(file("lines.gob")).count(header), 1);
    EXPECT_LT(text(file("lines.gob")).size(), before.size());
}

// A file that cannot be created is reported; the remembered directory stays.
TEST_F(GobExportsTest, AFileThatCannotBeCreatedIsReported)
{
    // Three points are enough for a polygon, so the export gets past its own check and reaches the
    // dialog.
    view->stationFilter->polygon = QPolygonF(QVector<QPointF> {QPointF(1, 2), QPointF(3, 4), QPointF(5, 2)});
    const QString bad = file("missing/dir/sel.gob");
    window.chosen = QStringList {bad};
    window.gobExportSelPolygon();
    // One box is expected, made up of the dialog's caption, the error code and the full path.
    EXPECT_EQ(window.errorBoxes,
              QStringList {QString("Export Selection Polygon ...: %1 %2").arg(int(QEL::FileOpenErr)).arg(bad)});
    RConfig settings(window.settingsFilePath(), nullptr, "Recent");
    EXPECT_EQ(settings.getEntry("GObjectDir"), QString());
}
