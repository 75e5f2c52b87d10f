/*
 * Exercises the map properties dialog on a real map window over a small collection, with palettes
 * and coastline series written to a temporary folder. PropertiesWindow provides those files and
 * the services; MapDialogView puts map, data window and view on top, and its run() queues a
 * script, opens the dialog and returns its result. The dialog edits copies, so tests change
 * controls, press a button and then read the window back. OK without an effective change gives
 * Rejected, which callers of run() rely on. Scripts have to be queued before the dialog opens.
 */
#include "dialogs/views/DlgMapProperties.h"

#include "Shots.h"
#include "TestFiles.h"
#include "collection/RCollectionInventory.h"
#include "datawindows/RDataWindow.h"
#include "maps/MapWindowFixture.h"
#include "maps/QELMapDomain.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "util/Formatting.h"
#include "views/MapViewSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// GoogleTest looks for PrintTo in the namespace of the printed type, so the overloads stand in
// Qt's namespace, which the two macros open and close where Qt is built with one. With them a
// failed comparison shows readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '[' << texts.join(", ").toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

using Map = RGeographicMap;

// Settings text of one layer series, bounds in degrees. The first arg() fills both %1 places, so
// longitude and latitude get the same resolution; each later arg() takes the lowest place left,
// which ties the order of the calls to west, east, south, north.
QByteArray seriesSettings(double resolution, double west, double east, double south, double north)
{
    return QStringLiteral("[Resolution]\nLongitudeRes = %1\nLatitudeRes = %1\n[Domain]\nWestLongitude = %2\n"
                          "EastLongitude = %3\nSouthLatitude = %4\nNorthLatitude = %5\n")
        .arg(resolution)
        .arg(west)
        .arg(east)
        .arg(south)
        .arg(north)
        .toUtf8();
}

// Palette records: an index and three fractions; the colour of position i is colour(i).
QByteArray palette(const std::function<QColor(int)>& colour)
{
    // Writes 40 records, one a line. In the palette "qel" below, position 5 is QColor(225, 45,
    // 60), so its line starts with 5 and goes on with about 0.882, 0.176 and 0.235.
    QByteArray text;
    for (int i = 0; i < 40; ++i) {
        const QColor c = colour(i);
        text += QStringLiteral("%1 %2 %3 %4\n").arg(i).arg(c.redF()).arg(c.greenF()).arg(c.blueF()).toUtf8();
    }
    return text;
}

// The main window of the map dialog: an installed "coast/" folder with the global series "GlobHR"
// and the finer "Regional" one, whose depth layers have a "readme.txt"; the palettes "ocean" and
// "qel"; a program folder, with the wind rose when asked; the text viewer records what it shows.
class PropertiesWindow : public maptest::MapTestWindow
{
public:
    // The folders and files are written before the family is built on them. Regional is twice as
    // fine as GlobHR and its -60..60, -30..70 holds the test map, so it wins the automatic choice.
    // The layer files are empty, as the tests go by their names.
    PropertiesWindow()
    {
        coast = dir.filePath("install/coast/");
        writeFile(coast + "GlobHR/GlobHR.settings", seriesSettings(0.1, -180, 180, -90, 90));
        writeFile(coast + "GlobHR/World.cdt", "");
        writeFile(coast + "Regional/Regional.settings", seriesSettings(0.05, -60, 60, -30, 70));
        for (const char* layer : {"World.cdt", "bathymetry/200m.cdt", "bathymetry/1000m.cdt", "bathymetry/4000m.cdt",
                                  "topography/500m.cdt", "topography/2000m.cdt"})
            writeFile(coast + "Regional/" + layer, "");
        writeFile(coast + "Regional/bathymetry/readme.txt", "The depth layers of the region.\n");
        family = std::make_unique<RMapLayerSeriesFamily>(coast, dir.filePath("user/coast/"));
        // Both formulas stay within 0..255 for the 40 positions: at 39 this one gives 250 - 195 =
        // 55 and 20 + 195 = 215. The two palettes differ at each position, so a switch shows in
        // the preview.
        writeFile(user + "palettes/qel.pal", palette([](int i) { return QColor(250 - 5 * i, 20 + 5 * i, 60); }));
        writeFile(user + "palettes/ocean.pal", palette([](int i) { return QColor(10, 100 + 3 * i, 240 - 4 * i); }));
        program = dir.filePath("bin") + '/';
        QDir().mkpath(program);
    }

    // Names ScriptedWindow's version outright, so that the scripts queued in dialogScripts answer
    // the dialogs.
    bool answerDialog(RScriptedDialog& dialog) override { return ScriptedWindow::answerDialog(dialog); }
    RMapLayerSeriesFamily* mapLayerSeriesFamily() override { return family.get(); }
    QString programDirectory() override { return program; }
    // Opens nothing and notes the path, with a suffix when the file may be created; a plain path
    // in viewed therefore also tells that createIfMissing was false.
    bool spawnViewer(const QString& path, bool createIfMissing) override
    {
        viewed << path + (createIfMissing ? " (created)" : "");
        return true;
    }

    // A 92 x 92 picture, green inside a red frame.
    void writeWindRose()
    {
        QImage rose(92, 92, QImage::Format_RGB32);
        rose.fill(Qt::red);
        // 76 is 92 less 8 on each side. The painter is a temporary that ends with this statement,
        // so the picture is finished when it is saved.
        QPainter(&rose).fillRect(8, 8, 76, 76, Qt::green);
        ASSERT_TRUE(rose.save(program + "windrose.png"));
    }

    QString coast;
    QString program;
    std::unique_ptr<RMapLayerSeriesFamily> family;
    QStringList viewed;
};

// The test map (-20..40 E, 10..50 N) on a small collection, a data window of longitude against
// latitude on the view's map, the canvas; the map has chosen its layer series already.
struct MapDialogView
{
    // window, data and view are built in the order of their declaration, as view takes addresses
    // from the other two. The steps are then marked done and the history reset, so that a later
    // open step or undo entry comes from the dialog.
    MapDialogView()
        : data({maptest::station("C1", "1", 0, 20), maptest::station("C1", "2", 10, 30),
                maptest::station("C2", "3", 5, 25)}),
          view(&window, &data.collection)
    {
        view.canvasWidget = &window.canvasWidget;
        installTestMap(view, data.collection);
        RMainWindowServices::install(&window);
        view.geoMap->updateMapLayerSeries(QStringLiteral("(automatic)"), window.family.get(), true);
        dataWindow = view.appendDataWindow(view.geoMap, RDataWindow::SCATTER, 10, 2, 8, 2, RDataWindow::longitudeVarId,
                                           false, RDataWindow::latitudeVarId, false, QEL::missINT32, false);
        dataWindow->setDone(RDataWindow::EndOfSteps);
        view.mapWin->setDone(RMapWindow::SelectStations);
        view.resetHistory(false);
    }
    // Runs while window is still alive, so the services let go of it before it is destroyed.
    ~MapDialogView() { RMainWindowServices::install(nullptr); }

    void loadInventory() { ASSERT_GT(data.collection.loadCollectionInventory(false, false), 0); }

    // Runs the dialog: the steps, then the button; the page goes in and comes out through page.
    int run(const std::function<void(DlgMapProperties&)>& steps, const char* button = "buttonOk")
    {
        // Steps and button are copied into the script, which runs inside exec() below. A null
        // steps presses the button straight away. The result is Accepted only where something
        // changed: OK on an untouched dialog gives Rejected, as Cancel does.
        window.dialogScripts["DlgMapProperties"] << [steps, button](QDialog& form) {
            if (steps)
                steps(static_cast<DlgMapProperties&>(form));
            EXPECT_TRUE(ScriptedWindow::clickButton(form, QLatin1String(button))) << button;
            return false;
        };
        DlgMapProperties dialog(&window, view.mapWin, view.stationFilter, &dropped, &page);
        return dialog.exec();
    }

    RGeographicMap* map() const { return view.mapWin->geographicMap(); }
    // The edges in the order west, east, south, north, as the expectations list them.
    QList<double> domain() const
    {
        double west, east, south, north;
        map()->domain(west, east, south, north);
        return {west, east, south, north};
    }

    PropertiesWindow window;
    filtertest::Collection data;
    RView view;
    RDataWindow* dataWindow = nullptr;
    // Starts as true, so a false after opening shows that the dialog itself sets it.
    bool dropped = true;
    int page = 0;
};

// Reports the missing name on the spot; EXPECT does not stop the test, so the lines after the call
// still run.
template<typename W> W* child(QWidget& dialog, const char* name)
{
    W* widget = dialog.findChild<W*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QString text(QWidget& dialog, const char* edit)
{
    return child<QLineEdit>(dialog, edit)->text();
}

void setText(QWidget& dialog, const char* edit, const QString& value)
{
    child<QLineEdit>(dialog, edit)->setText(value);
}

void click(QDialog& dialog, const char* button)
{
    EXPECT_TRUE(ScriptedWindow::clickButton(dialog, QLatin1String(button))) << button;
}

// Chooses the item as the user does, which emits activated.
void choose(QWidget& dialog, const char* name, int index)
{
    auto* box = child<QComboBox>(dialog, name);
    // setCurrentIndex() from code emits currentIndexChanged but not activated, so tests of what
    // follows a user's choice need the signal sent by hand.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

QStringList items(QWidget& dialog, const char* name)
{
    auto* box = child<QComboBox>(dialog, name);
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QStringList layerNames(const RMapLayerSet& set)
{
    QStringList names;
    for (const RMapLayer& layer : set.layers)
        names << layer.name;
    return names;
}

QList<QStringList> layerNames(const RGeographicMap* map)
{
    // One entry for each set id, so the result can be indexed with RMapLayerSet::ID and compared
    // whole.
    QList<QStringList> sets;
    for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
        sets << layerNames(map->layerSets[id]);
    return sets;
}

QList<double> domainTexts(QWidget& dialog)
{
    // The edge fields are numbered out of order: 6 is west, 7 east, 5 south and 4 north. Text that
    // is no number reads as 0 here.
    return {text(dialog, "LineEdit6").toDouble(), text(dialog, "LineEdit7").toDouble(),
            text(dialog, "LineEdit5").toDouble(), text(dialog, "LineEdit4").toDouble()};
}

QColor centre(QWidget* widget)
{
    // The middle is taken in pixels of the image, which can have more of them than the widget on a
    // scaled screen.
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Shown offscreen, so that its layouts are in place.
void show(QDialog& dialog)
{
    dialog.show();
    QApplication::processEvents();
}

} // namespace

// Some values fall between the steps of their controls: a font factor of 1.234 shows as 123 %, and
// a symbol size of 0.75 as 7.5 tenths, rounded to 8. The dialogs are built and read here without
// exec(), so no button is pressed.
TEST(DlgMapProperties, OpensWithTheMapsValues)
{
    MapDialogView v;
    RMapWindow* w = v.view.mapWin;
    w->setFontSize(12.5);
    w->setFontSizeFactor(1.234);
    w->setSymbolProperties(stDot, 40, 0.75, 0.2);
    w->setAxisProperties(false, true, 3);
    w->setGeneralProperties(-1);
    w->setAnnotationProperties(RMapWindow::StationLabel, 8.5);
    w->setAxisPropertiesEx(RProjector::Z, 1, RWindow::dfltAxisTic, RWindow::dfltAxisTic);
    v.page = 4;

    DlgMapProperties d(&v.window, w, v.view.stationFilter, &v.dropped, &v.page);
    EXPECT_FALSE(v.dropped);
    EXPECT_EQ(d.windowTitle(), "Map Properties");
    EXPECT_TRUE(d.isSizeGripEnabled());
    auto* tabs = child<QTabWidget>(d, "tabWidget");
    QStringList pages, tabTexts;
    for (int i = 0; i < tabs->count(); ++i) {
        pages << tabs->widget(i)->objectName();
        tabTexts << tabs->tabText(i);
    }
    EXPECT_EQ(pages,
              QStringList({"MapDOGeneral", "propDisplayStyle", "MapDODomain", "propProjection", "MapDOLayers",
                           "MapDOAnnotations"}));
    EXPECT_EQ(tabTexts,
              QStringList({"&General", "Display &Style", "&Domain", "&Projection", "&Layers", "&Annotations"}));
    EXPECT_EQ(tabs->currentIndex(), 4);

    // General: the map's own palette is none of the files, so the default one is shown.
    EXPECT_EQ(items(d, "ComboBox3"), QStringList({"ocean", "qel"}));
    EXPECT_EQ(child<QComboBox>(d, "ComboBox3")->currentText(), "qel");
    // One entry for "(none)" and 32 colours.
    EXPECT_EQ(items(d, "ComboBox5").size(), 33);
    EXPECT_EQ(items(d, "ComboBox5").first(), "(none)");
    EXPECT_EQ(child<QComboBox>(d, "ComboBox5")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(d, "ComboBox4")->currentText(), "3");
    EXPECT_EQ(text(d, "leFontSize"), "12.5");
    EXPECT_EQ(child<QSpinBox>(d, "spinBox5")->value(), 123);
    EXPECT_EQ(child<QSpinBox>(d, "spinBox5")->suffix(), " %");
    EXPECT_TRUE(child<QCheckBox>(d, "CheckBox1")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d, "cbDrawLabels")->isChecked());
    // Display style: colour 40 lies beyond the offered 32 and stays selected.
    EXPECT_EQ(child<QSpinBox>(d, "SpinBox1")->value(), 8);
    EXPECT_EQ(items(d, "ComboBox2").first(), "(automatic)");
    EXPECT_EQ(child<QComboBox>(d, "ComboBox2")->currentText(), "40");
    // Domain and projection; the pole latitude of a plain map is the domain's middle.
    EXPECT_EQ(domainTexts(d), QList<double>({-20, 40, 10, 50}));
    EXPECT_EQ(items(d, "ComboBox1"),
              QStringList({"Default Projection", "Orthographic (North Polar)", "Orthographic (Equatorial)",
                           "Orthographic (South Polar)", "Orthographic (Oblique)", "Mollweide", "Mercator"}));
    EXPECT_EQ(child<QComboBox>(d, "ComboBox1")->currentIndex(), 0);
    // Both pole fields show the middle of the domain: (-20 + 40) / 2 = 10 and (10 + 50) / 2 = 30.
    EXPECT_EQ(text(d, "LineEdit2"), "10");
    EXPECT_EQ(text(d, "LineEdit1"), "30");
    // Layers: the automatic choice took the finer series.
    EXPECT_EQ(items(d, "cbSeries"), QStringList({"GlobHR", "Regional"}));
    EXPECT_EQ(child<QComboBox>(d, "cbSeries")->currentText(), "Regional");
    EXPECT_TRUE(child<QCheckBox>(d, "cbAutoSeries")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(d, "cbColorBar")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(d, "cbBathy")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(d, "cbCoast")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d, "cbTopo")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d, "cbAutoFill")->isChecked());
    auto* sets = child<QListWidget>(d, "lbLyrGroups");
    QStringList setNames;
    for (int i = 0; i < sets->count(); ++i)
        setNames << sets->item(i)->text();
    EXPECT_EQ(setNames,
              QStringList({"Pre-bathymetry", "Ocean bathymetry", "Pre-coastlines", "Coastlines", "Pre-topography",
                           "Land topography", "Post-topography"}));
    // No row is selected at opening, so there is no set to compose or to show information on.
    EXPECT_FALSE(child<QPushButton>(d, "pbCompose")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(d, "pbLayerSetInfo")->isEnabled());
    // Annotations.
    EXPECT_TRUE(child<QRadioButton>(d, "RadioButton2")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(d, "RadioButton1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(d, "RadioButton3")->isChecked());
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(d, "spinBox8")->value(), 8.5);

    v.window.writeWindRose();
    // A null page is accepted: this dialog has no page number to read or give back. The wind rose
    // is written first, so this second dialog can show it in the pictures.
    DlgMapProperties shown(&v.window, w, v.view.stationFilter, &v.dropped, nullptr);
    show(shown);
    auto* shotTabs = child<QTabWidget>(shown, "tabWidget");
    for (int i = 0; i < shotTabs->count(); ++i) {
        shotTabs->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_TRUE(saveShot(&shown, QStringLiteral("DlgMapProperties-%1.png").arg(i)));
    }
    child<QCheckBox>(shown, "cbAutoSeries")->setChecked(false);
    shotTabs->setCurrentIndex(4);
    QApplication::processEvents();
    EXPECT_TRUE(saveShot(&shown, QStringLiteral("DlgMapProperties-4-manual.png")));
}

TEST(DlgMapProperties, AnUneditedMapComesBackUnchanged)
{
    MapDialogView v;
    RMapWindow* w = v.view.mapWin;
    // Values finer than the controls: if OK wrote the shown ones, 1.234 would come back as 1.23
    // and 0.75 as 0.8. An untouched control therefore must not write, or a mere look at the dialog
    // would alter the map and leave an undo entry.
    w->setFontSizeFactor(1.234);
    w->setSymbolProperties(stDot, 40, 0.75, 0.2);
    w->setAnnotationProperties(RMapWindow::CruiseAndStationLabel, 10.25);
    w->setAxisPropertiesEx(RProjector::Z, 2, RWindow::dfltAxisTic, RWindow::dfltAxisTic);
    const QList<QStringList> sets = layerNames(v.map());

    v.window.dialogScripts["DlgMapProperties"] << [](QDialog& form) {
        ScriptedWindow::clickButton(form, "buttonOk");
        return false;
    };
    EXPECT_FALSE(v.view.setWinProperties(0));
    EXPECT_TRUE(v.view.undoMemos().isEmpty());
    EXPECT_FALSE(v.view.modified);
    EXPECT_DOUBLE_EQ(w->fontSizeFactor, 1.234);
    SymbolType type;
    int colour;
    double size, small;
    w->symbolProperties(type, colour, size, small);
    EXPECT_EQ(colour, 40);
    EXPECT_DOUBLE_EQ(size, 0.75);
    RMapWindow::AnnotationStyle style;
    double annotationSize;
    w->annotationProperties(style, annotationSize);
    EXPECT_DOUBLE_EQ(annotationSize, 10.25);
    int mode;
    double tic, longTic;
    w->axisPropertiesEx(RProjector::Z, mode, tic, longTic);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(v.domain(), QList<double>({-20, 40, 10, 50}));
    EXPECT_EQ(layerNames(v.map()), sets);

    // Touched controls write their own resolution.
    EXPECT_EQ(v.run([](DlgMapProperties& d) {
        // 150 % becomes 1.5 and 9 tenths 0.9, while colour 40 next to the size stays as it was.
        child<QSpinBox>(d, "spinBox5")->setValue(150);
        child<QSpinBox>(d, "SpinBox1")->setValue(9);
    }),
              QDialog::Accepted);
    EXPECT_DOUBLE_EQ(w->fontSizeFactor, 1.5);
    w->symbolProperties(type, colour, size, small);
    EXPECT_DOUBLE_EQ(size, 0.9);
    EXPECT_EQ(colour, 40);
}

TEST(DlgMapProperties, ThePageShownGoesBackAfterEitherButton)
{
    for (const char* button : {"buttonOk", "buttonCancel"}) {
        MapDialogView v;
        // Opens on page 1 and leaves on page 5. The result is Rejected for both buttons, as a
        // changed page is no edit of the map.
        v.page = 1;
        int shownFirst = -1;
        EXPECT_EQ(v.run(
                      [&shownFirst](DlgMapProperties& d) {
                          auto* tabs = child<QTabWidget>(d, "tabWidget");
                          shownFirst = tabs->currentIndex();
                          tabs->setCurrentIndex(5);
                      },
                      button),
                  QDialog::Rejected)
            << button;
        EXPECT_EQ(shownFirst, 1);
        EXPECT_EQ(v.page, 5) << button;
    }
}

// A new pole longitude of a plain map shifts the domain by the same amount: from 0 to 30 turns
// -180..180 into -150..210. A new pole latitude is stored but moves nothing, and the change to
// Mercator keeps both domain and pole.
TEST(DlgMapProperties, AcceptMovesThePoleAndTheDomain)
{
    const struct
    {
        const char* what;
        Map::MapType type;
        QList<double> start;
        double poleLon;
        double poleLat;
        std::function<void(DlgMapProperties&)> edit;
        QList<double> domain;
        Map::MapType typeAfter;
        QList<double> poleAfter;
    } cases[] = {
        {"pole longitude of a plain map moved by 30",
         Map::DefaultProjection,
         {-180, 180, 0, 60},
         0,
         30,
         [](DlgMapProperties& d) { setText(d, "LineEdit2", "30"); },
         {-150, 210, 0, 60},
         Map::DefaultProjection,
         {30, 30}},
        {"only the pole latitude of a plain map",
         Map::DefaultProjection,
         {-20, 40, 10, 50},
         10,
         30,
         [](DlgMapProperties& d) { setText(d, "LineEdit1", "40"); },
         {-20, 40, 10, 50},
         Map::DefaultProjection,
         {10, 40}},
        {"a plain map becomes a Mercator map",
         Map::DefaultProjection,
         {-20, 40, 10, 50},
         10,
         30,
         [](DlgMapProperties& d) { child<QComboBox>(d, "ComboBox1")->setCurrentIndex(6); },
         {-20, 40, 10, 50},
         Map::Mercator,
         {10, 30}},
    };
    for (const auto& c : cases) {
        MapDialogView v;
        // The type and the pole go in before the domain, and updateGeographicMap() follows; the
        // ASSERT then confirms that the start really holds, since the expected shift is counted
        // from it.
        v.map()->setMapType(c.type, c.poleLon, c.poleLat);
        v.view.mapWin->setDomain(c.start[0], c.start[1], c.start[2], c.start[3], false);
        v.view.mapWin->updateGeographicMap();
        v.view.mapWin->setDone(RMapWindow::SelectStations);
        ASSERT_EQ(v.domain(), c.start) << c.what;

        EXPECT_EQ(v.run(c.edit), QDialog::Accepted) << c.what;
        EXPECT_EQ(v.domain(), c.domain) << c.what;
        EXPECT_EQ(v.map()->mapType(), c.typeAfter) << c.what;
        double lon, lat;
        v.map()->pole(lon, lat);
        EXPECT_EQ(QList<double>({lon, lat}), c.poleAfter) << c.what;
        EXPECT_FALSE(v.dropped);
    }
}

TEST(DlgMapProperties, AnObliquePoleBeyondTheDomainOpensTheGlobe)
{
    MapDialogView v;
    v.map()->setMapType(Map::OrthographicOblique, 20, -70);
    v.view.mapWin->setDomain(-40, 80, -90, -50, false);
    v.view.mapWin->updateGeographicMap();
    const QList<double> start = v.domain();
    // An orthographic map shows what lies within 90 degrees of its pole, so a pole at 45 reaches
    // down to 45 - 90 = -45. A domain that ends south of that would have nothing in view, and the
    // dialog has to widen it.
    ASSERT_LT(start.at(3), -45);
    double lon, lat;
    v.map()->pole(lon, lat);

    EXPECT_EQ(v.run([](DlgMapProperties& d) { setText(d, "LineEdit1", "45"); }), QDialog::Accepted);
    double poleLon, poleLat;
    v.map()->pole(poleLon, poleLat);
    EXPECT_DOUBLE_EQ(poleLat, 45);
    EXPECT_EQ(v.map()->mapType(), Map::OrthographicOblique);
    // What the oblique map keeps of the whole globe around the pole longitude.
    lon = myround(lon, 1);
    // The expectation comes from the map class itself: a globe reaching 180 degrees to each side
    // of the pole longitude gets the same projection and pole, and its domain() tells which four
    // edges are left to compare.
    RGeographicMap globe(lon - 180, lon + 180, -90.0, 90.0, RMapLayerSeries(), false, Map::OrthographicOblique, lon,
                         45);
    double west, east, south, north;
    globe.domain(west, east, south, north);
    const QList<double> expected = {west, east, south, north};
    const QList<double> domain = v.domain();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(domain.at(i), expected.at(i), 1e-6) << i;
    EXPECT_NE(domain, start);
}

TEST(DlgMapProperties, ObliqueMollweideOpensWithoutAProjectionAndKeepsIt)
{
    MapDialogView v;
    v.map()->setMapType(Map::ObliqueMollweide, 10, 30);
    v.view.mapWin->updateGeographicMap();
    EXPECT_EQ(v.run([](DlgMapProperties& d) {
        // The projection list has no entry for this type, so nothing is selected (-1). OK must
        // take -1 as no choice: the size is edited to make OK write, and the type has to survive
        // that.
        EXPECT_EQ(child<QComboBox>(d, "ComboBox1")->currentIndex(), -1);
        child<QSpinBox>(d, "SpinBox1")->setValue(12);
    }),
              QDialog::Accepted);
    EXPECT_EQ(v.map()->mapType(), Map::ObliqueMollweide);
    EXPECT_EQ(v.run(nullptr), QDialog::Rejected);
}

TEST(DlgMapProperties, OnlyADomainChangeDropsTheFiltersPolygon)
{
    const struct
    {
        const char* what;
        std::function<void(DlgMapProperties&)> edit;
        bool dropped;
    } cases[] = {
        {"domain", [](DlgMapProperties& d) { setText(d, "LineEdit4", "45"); }, true},
        {"projection", [](DlgMapProperties& d) { child<QComboBox>(d, "ComboBox1")->setCurrentIndex(6); }, false},
    };
    for (const auto& c : cases) {
        MapDialogView v;
        // A triangle serves as the filter's polygon. Moving the north edge to 45 clears it, turns
        // its check off and sets dropped; a new projection keeps the polygon and its check, and
        // dropped is false.
        const double x[] = {0, 10, 5};
        const double y[] = {20, 20, 30};
        RStationFilter& filter = *v.view.stationFilter;
        ASSERT_GT(filter.setPolygon(x, y, 3), 0);
        filter.checkPolygon = true;
        EXPECT_EQ(v.run(c.edit), QDialog::Accepted) << c.what;
        EXPECT_EQ(v.dropped, c.dropped) << c.what;
        EXPECT_EQ(filter.checkPolygon, !c.dropped) << c.what;
        EXPECT_EQ(filter.polygon.isEmpty(), c.dropped) << c.what;
    }
}

TEST(DlgMapProperties, FontBaseSizeTextThatIsNoNumberIsAutomatic)
{
    // -1 stands for the automatic size, and text that is no number gives it. From 12 that is a
    // change and OK gives Accepted; from -1 it is none, so "nonsense" ends in Rejected. " 14 " is
    // read in spite of its spaces.
    const struct
    {
        double size;
        const char* text;
        int result;
        double written;
    } cases[] = {
        {12, "(automatic)", QDialog::Accepted, -1}, {12, "large", QDialog::Accepted, -1},
        {-1, "(automatic)", QDialog::Rejected, -1}, {-1, "nonsense", QDialog::Rejected, -1},
        {-1, " 14 ", QDialog::Accepted, 14},        {12.345678, "12.5", QDialog::Accepted, 12.5},
    };
    for (const auto& c : cases) {
        MapDialogView v;
        v.view.mapWin->setFontSize(c.size);
        const QString edited = QLatin1String(c.text);
        EXPECT_EQ(v.run([edited](DlgMapProperties& d) { setText(d, "leFontSize", edited); }), c.result) << c.text;
        EXPECT_DOUBLE_EQ(v.view.mapWin->fontSize(), c.written) << c.text;
    }
    // The shown text unedited keeps the finer size.
    MapDialogView v;
    v.view.mapWin->setFontSize(12.345678);
    EXPECT_EQ(v.run(nullptr), QDialog::Rejected);
    EXPECT_DOUBLE_EQ(v.view.mapWin->fontSize(), 12.345678);
}

TEST(DlgMapProperties, ComposedLayerSetsReachTheMapOnOk)
{
    MapDialogView v;
    v.view.mapWin->setSeriesName("Regional");
    const QList<QStringList> before = layerNames(v.map());

    // Cancelled: the count stays 0 and OK without other edits changes nothing.
    v.window.dialogScripts["DlgComposeMapLayers"] << [](QDialog& form) {
        ScriptedWindow::clickButton(form, "cancelButton");
        return false;
    };
    QString title;
    // The click on pbCompose opens a second dialog, answered by its own script, while this one is
    // still open. An accepted composition raises composeCount(); a cancelled one does not, and OK
    // then finds nothing to write.
    EXPECT_EQ(v.run([](DlgMapProperties& d) {
        child<QCheckBox>(d, "cbAutoSeries")->setChecked(false);
        child<QListWidget>(d, "lbLyrGroups")->setCurrentRow(RMapLayerSet::OceanBathymetry);
        click(d, "pbCompose");
        EXPECT_EQ(d.composeCount(), 0);
    }),
              QDialog::Rejected);
    EXPECT_EQ(layerNames(v.map()), before);

    // Accepted with one layer added to the working copy.
    v.window.dialogScripts["DlgComposeMapLayers"] << [&title](QDialog& form) {
        title = form.windowTitle();
        auto* available = child<QListWidget>(form, "lbAvailable");
        // The layer is listed under its file's base name: 4000m.cdt is "4000m".
        const QList<QListWidgetItem*> found = available->findItems("4000m", Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (!found.isEmpty())
            found.first()->setSelected(true);
        ScriptedWindow::clickButton(form, "pbAdd");
        ScriptedWindow::clickButton(form, "okButton");
        return false;
    };
    QList<QStringList> copies;
    EXPECT_EQ(v.run([&copies](DlgMapProperties& d) {
        child<QCheckBox>(d, "cbAutoSeries")->setChecked(false);
        child<QListWidget>(d, "lbLyrGroups")->setCurrentRow(RMapLayerSet::OceanBathymetry);
        click(d, "pbCompose");
        EXPECT_EQ(d.composeCount(), 1);
        // The copies are read while the dialog exists and compared with the map after OK, so the
        // map has to get each set just as it was edited.
        for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
            copies << layerNames(d.layerSetCopy(id));
    }),
              QDialog::Accepted);
    EXPECT_EQ(title, "Ocean bathymetry Layer Set");
    EXPECT_TRUE(copies.at(RMapLayerSet::OceanBathymetry).contains("4000m"));
    EXPECT_EQ(layerNames(v.map()), copies);
}

TEST(DlgMapProperties, LayerDefaultsResetTheCopiesThatOkWrites)
{
    MapDialogView v;
    v.view.mapWin->setSeriesName("Regional");
    // The map starts with a single layer of its own, unlike the defaults, so both outcomes can be
    // told apart: Cancel has to keep "Own", OK has to replace it.
    for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
        v.map()->layerSets[id].layers.clear();
    v.map()->layerSets[RMapLayerSet::Coastlines].addLayer(RMapLayer(QStringLiteral("Own")));
    const QList<QStringList> own = layerNames(v.map());
    QList<QStringList> defaults;
    for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id) {
        // The expected defaults come from setDefaultLayers() itself. Land topography is the
        // exception and stays empty, in line with the topography box that the defaults leave
        // unchecked.
        RMapLayerSet set {RMapLayerSet::ID(id)};
        set.setDefaultLayers(v.map(), 20);
        defaults << (id == RMapLayerSet::LandTopography ? QStringList() : layerNames(set));
    }
    ASSERT_FALSE(defaults.at(RMapLayerSet::OceanBathymetry).isEmpty());

    EXPECT_EQ(v.run([](DlgMapProperties& d) { click(d, "pbDfltLayers"); }, "buttonCancel"), QDialog::Rejected);
    EXPECT_EQ(layerNames(v.map()), own);

    EXPECT_EQ(v.run([](DlgMapProperties& d) { click(d, "pbDfltLayers"); }), QDialog::Accepted);
    EXPECT_EQ(layerNames(v.map()), defaults);
    EXPECT_TRUE(v.map()->layerSets[RMapLayerSet::LandTopography].layers.isEmpty());
    EXPECT_EQ(v.view.mapWin->seriesName, "(automatic)");
}

TEST(DlgMapProperties, ProjectionDefaultsCutThePoleToOneDecimal)
{
    MapDialogView v;
    DlgMapProperties d(&v.window, v.view.mapWin, v.view.stationFilter, &v.dropped, &v.page);
    child<QComboBox>(d, "ComboBox1")->setCurrentIndex(5);
    setText(d, "LineEdit6", "10");
    setText(d, "LineEdit7", "20.55");
    setText(d, "LineEdit5", "-30");
    setText(d, "LineEdit4", "45");
    // (10 + 20.55) / 2 = 15.275 is cut to 15.2, where rounding would give 15.3.
    click(d, "pbDfltProjection");
    EXPECT_EQ(child<QComboBox>(d, "ComboBox1")->currentIndex(), 0);
    EXPECT_EQ(text(d, "LineEdit2"), "15.2");
    EXPECT_EQ(text(d, "LineEdit1"), "7.5");
    // An edge that is no number counts with its value at opening (-20 .. 40).
    setText(d, "LineEdit6", "west");
    setText(d, "LineEdit7", "40");
    setText(d, "LineEdit5", "-0.35");
    setText(d, "LineEdit4", "0");
    // With -20 in place of "west" the middle is (-20 + 40) / 2 = 10. The latitude is (-0.35 + 0) /
    // 2 = -0.175, which is cut towards zero to -0.1 and not down to -0.2.
    click(d, "pbDfltProjection");
    EXPECT_EQ(text(d, "LineEdit2"), "10");
    EXPECT_EQ(text(d, "LineEdit1"), "-0.1");
    // Choosing another projection leaves the pole fields.
    choose(d, "ComboBox1", 3);
    EXPECT_EQ(text(d, "LineEdit2"), "10");
}

TEST(DlgMapProperties, DomainButtons)
{
    MapDialogView v;
    // Without a loaded inventory the stations' extent is not at hand, so the full domain button
    // leaves the fields at the map's own edges. The first dialog is gone before the inventory is
    // loaded.
    v.data.collection.invalidateCollectionInventory();
    ASSERT_FALSE(v.data.collection.collectionInventory()->isLoaded());
    {
        DlgMapProperties d(&v.window, v.view.mapWin, v.view.stationFilter, &v.dropped, &v.page);
        click(d, "pbFullDomain");
        EXPECT_EQ(domainTexts(d), QList<double>({-20, 40, 10, 50}));
        click(d, "pbGlobalMap");
        EXPECT_EQ(QStringList({text(d, "LineEdit6"), text(d, "LineEdit7"), text(d, "LineEdit5"), text(d, "LineEdit4")}),
                  QStringList({"-180", "180", "-90", "90"}));
    }
    v.loadInventory();
    ASSERT_TRUE(v.data.collection.collectionInventory()->isLoaded());
    double west, east, south, north;
    ASSERT_TRUE(v.data.collection.collectionInventory()->nativeMapDomain().domain(west, east, south, north, true));
    DlgMapProperties d(&v.window, v.view.mapWin, v.view.stationFilter, &v.dropped, &v.page);
    click(d, "pbFullDomain");
    // Compared as text, which also fixes the format: the fields show six significant digits.
    EXPECT_EQ(QStringList({text(d, "LineEdit6"), text(d, "LineEdit7"), text(d, "LineEdit5"), text(d, "LineEdit4")}),
              QStringList({QString::number(west, 'g', 6), QString::number(east, 'g', 6), QString::number(south, 'g', 6),
                           QString::number(north, 'g', 6)}));
    // The stations' own extent, 0..10 E and 20..30 N, enlarged.
    EXPECT_LT(west, 0);
    EXPECT_GT(east, 10);
    EXPECT_LT(south, 20);
    EXPECT_GT(north, 30);
}

TEST(DlgMapProperties, LayerSetListComposeAndInfo)
{
    MapDialogView v;
    DlgMapProperties d(&v.window, v.view.mapWin, v.view.stationFilter, &v.dropped, &v.page);
    auto* autoSeries = child<QCheckBox>(d, "cbAutoSeries");
    auto* autoLayers = child<QGroupBox>(d, "gbAutoLyrs");
    auto* manualLayers = child<QGroupBox>(d, "gbManLyrs");
    auto* series = child<QComboBox>(d, "cbSeries");
    // The dialog is not shown, so isVisible() would be false for both groups; isHidden() tells
    // only whether a group itself was hidden.
    EXPECT_FALSE(autoLayers->isHidden());
    EXPECT_TRUE(manualLayers->isHidden());
    EXPECT_FALSE(series->isEnabled());
    autoSeries->setChecked(false);
    EXPECT_TRUE(autoLayers->isHidden());
    EXPECT_FALSE(autoLayers->isEnabled());
    EXPECT_FALSE(manualLayers->isHidden());
    EXPECT_TRUE(series->isEnabled());

    auto* list = child<QListWidget>(d, "lbLyrGroups");
    auto* compose = child<QPushButton>(d, "pbCompose");
    auto* info = child<QPushButton>(d, "pbLayerSetInfo");
    const QString readme = v.window.coast + "Regional/bathymetry/readme.txt";
    for (int row = 0; row < RMapLayerSet::maxLayerSetCount; ++row) {
        list->setCurrentRow(row);
        EXPECT_TRUE(compose->isEnabled()) << row;
        // The information button follows the readme.txt in the folder of the selected set; in
        // Regional only the bathymetry folder has one.
        EXPECT_EQ(info->isEnabled(), row == RMapLayerSet::OceanBathymetry) << row;
    }
    list->setCurrentRow(RMapLayerSet::OceanBathymetry);
    click(d, "pbLayerSetInfo");
    EXPECT_EQ(v.window.viewed, QStringList({readme}));
    // The global series has no readme; no row, no composing.
    choose(d, "cbSeries", 0);
    EXPECT_FALSE(info->isEnabled());
    list->setCurrentRow(-1);
    EXPECT_FALSE(compose->isEnabled());
    // The button is disabled by now, so the click does nothing and the count stays 0.
    click(d, "pbCompose");
    EXPECT_EQ(d.composeCount(), 0);

    // The defaults check automatic selection, and the automatic group shows again.
    child<QCheckBox>(d, "cbColorBar")->setChecked(true);
    // Colour bar, topography and coast are set against their defaults first, so the reset can be
    // seen.
    child<QCheckBox>(d, "cbTopo")->setChecked(true);
    child<QCheckBox>(d, "cbCoast")->setChecked(false);
    click(d, "pbDfltLayers");
    EXPECT_TRUE(autoSeries->isChecked());
    EXPECT_FALSE(autoLayers->isHidden());
    EXPECT_TRUE(manualLayers->isHidden());
    EXPECT_FALSE(child<QCheckBox>(d, "cbColorBar")->isChecked());
    const QStringList flags = {"cbAutoFill", "cbBathy", "cbCoast", "cbTopo", "cbLakes", "cbBorders"};
    QList<bool> checked;
    for (const QString& name : flags)
        checked << child<QCheckBox>(d, name.toLatin1().constData())->isChecked();
    EXPECT_EQ(checked, QList<bool>({true, true, true, false, false, false}));
}

TEST(DlgMapProperties, AnnotationButtonsAndDefaults)
{
    MapDialogView v;
    DlgMapProperties d(&v.window, v.view.mapWin, v.view.stationFilter, &v.dropped, &v.page);
    const char* radios[] = {"RadioButton1", "RadioButton2", "RadioButton3"};
    // Each button checks itself, also when it was checked already, and unchecks the others.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 3; ++i) {
            child<QRadioButton>(d, radios[i])->click();
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(child<QRadioButton>(d, radios[k])->isChecked(), k == i) << i << k;
        }
    }
    // Style and size are set away from the defaults, RadioButton3 and 10 pt, before PushButton9
    // brings them back. d is never accepted, so none of this reaches the window on which run()
    // opens a second dialog.
    child<QRadioButton>(d, "RadioButton1")->click();
    child<QDoubleSpinBox>(d, "spinBox8")->setValue(14.5);
    click(d, "PushButton9");
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(d, "spinBox8")->value(), 10);
    EXPECT_EQ(child<QDoubleSpinBox>(d, "spinBox8")->suffix(), " pt");
    EXPECT_FALSE(child<QRadioButton>(d, "RadioButton1")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, "RadioButton3")->isChecked());

    // OK writes the chosen style and size.
    EXPECT_EQ(v.run([](DlgMapProperties& dialog) {
        child<QRadioButton>(dialog, "RadioButton1")->click();
        child<QDoubleSpinBox>(dialog, "spinBox8")->setValue(12.5);
    }),
              QDialog::Accepted);
    RMapWindow::AnnotationStyle style;
    double size;
    v.view.mapWin->annotationProperties(style, size);
    EXPECT_EQ(style, RMapWindow::CruiseAndStationLabel);
    EXPECT_DOUBLE_EQ(size, 12.5);
}

TEST(DlgMapProperties, GeneralAndDotDefaults)
{
    MapDialogView v;
    RMapWindow* w = v.view.mapWin;
    // Font size, factor, grid, background, symbol colour and symbol size start off their defaults,
    // so a reset shows as a change. The display style button resets colour and size: the square
    // symbol and the small size 0.3 have to survive OK.
    w->setFontSize(12);
    w->setFontSizeFactor(1.5);
    w->setAxisProperties(false, false, 5);
    w->setGeneralProperties(7);
    w->setSymbolProperties(stSquare, 9, 1.5, 0.3);
    EXPECT_EQ(v.run([](DlgMapProperties& d) {
        // Index 0 is ocean, so the way back to qel shows that the general defaults take the
        // palette along.
        choose(d, "ComboBox3", 0);
        click(d, "pbDfltGeneral");
        EXPECT_EQ(child<QComboBox>(d, "ComboBox3")->currentText(), "qel");
        EXPECT_EQ(child<QComboBox>(d, "ComboBox5")->currentText(), "(none)");
        EXPECT_EQ(text(d, "leFontSize"), "(automatic)");
        EXPECT_EQ(child<QSpinBox>(d, "spinBox5")->value(), 100);
        EXPECT_EQ(child<QComboBox>(d, "ComboBox4")->currentText(), "0");
        EXPECT_TRUE(child<QCheckBox>(d, "CheckBox1")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "cbDrawLabels")->isChecked());
        click(d, "pbDfltDispStyle");
        EXPECT_EQ(child<QSpinBox>(d, "SpinBox1")->value(), 7);
        EXPECT_EQ(child<QComboBox>(d, "ComboBox2")->currentText(), "1");
    }),
              QDialog::Accepted);
    EXPECT_DOUBLE_EQ(w->fontSize(), -1);
    EXPECT_DOUBLE_EQ(w->fontSizeFactor, 1);
    int background;
    w->generalProperties(background);
    EXPECT_EQ(background, -1);
    bool labels, grid;
    int axis;
    w->axisProperties(labels, grid, axis);
    // The flags are turned into numbers so that one comparison covers all three.
    EXPECT_EQ(QList<int>({labels, grid, axis}), QList<int>({false, true, 0}));
    SymbolType type;
    int colour;
    double size, small;
    w->symbolProperties(type, colour, size, small);
    EXPECT_EQ(type, stSquare);
    EXPECT_EQ(colour, 1);
    EXPECT_DOUBLE_EQ(size, 0.7);
    EXPECT_DOUBLE_EQ(small, 0.3);
    EXPECT_EQ(w->colorScale.paletteName, v.window.palettePathFromName("qel"));
}

TEST(DlgMapProperties, PreviewsShowTheWorkingPaletteAndTheWindRose)
{
    MapDialogView v;
    // A large symbol covers the middle of the preview frame, so the pixel there has the symbol's
    // colour.
    v.view.mapWin->setSymbolProperties(stDot, 5, 2.0, 0.2);
    {
        DlgMapProperties d(&v.window, v.view.mapWin, v.view.stationFilter, &v.dropped, &v.page);
        show(d);
        auto* frame = child<QFrame>(d, "Frame1");
        EXPECT_EQ(centre(frame), d.workingColorScale().colors[5]);
        // "(automatic)" previews as position 0.
        choose(d, "ComboBox2", 0);
        EXPECT_EQ(centre(frame), d.workingColorScale().colors[0]);
        // "(automatic)" takes index 0, so colour 5 is at index 6.
        choose(d, "ComboBox2", 6);
        EXPECT_EQ(child<QComboBox>(d, "ComboBox2")->currentText(), "5");
        const QColor before = centre(frame);

        // Another palette: the swatch lists keep their colour ids, the preview takes its colour.
        choose(d, "ComboBox3", 0);
        EXPECT_EQ(d.workingColorScale().paletteName, v.window.palettePathFromName("ocean"));
        EXPECT_EQ(child<QComboBox>(d, "ComboBox2")->currentText(), "5");
        const QColor after = centre(frame);
        RColorScale ocean;
        // The palette is loaded a second time on its own, so the preview is checked against the
        // file and not only against the dialog's copy.
        ocean.loadPalette(v.window.palettePathFromName("ocean"));
        EXPECT_EQ(after, ocean.colors[5]);
        EXPECT_EQ(after, d.workingColorScale().colors[5]);
        EXPECT_NE(after, before);
        // The window's own scale waits for OK.
        EXPECT_NE(v.view.mapWin->colorScale.paletteName, d.workingColorScale().paletteName);
        // With no windrose.png in the program folder the frame shows the plain window colour. The
        // dialog below is built after the picture is written, and its Domain page is turned up
        // before the grab.
        const QImage frameless = child<QFrame>(d, "frWindRose")->grab().toImage();
        EXPECT_EQ(frameless.pixelColor(46, 46), d.palette().color(QPalette::Window));
    }
    v.window.writeWindRose();
    DlgMapProperties d(&v.window, v.view.mapWin, v.view.stationFilter, &v.dropped, &v.page);
    show(d);
    child<QTabWidget>(d, "tabWidget")->setCurrentIndex(2);
    QApplication::processEvents();
    const QImage rose = child<QFrame>(d, "frWindRose")->grab().toImage();
    // (46, 46) lies in the green middle and (3, 3) within the 8 pixels of the red frame, so both
    // parts of the picture are seen.
    EXPECT_EQ(rose.pixelColor(46, 46), QColor(Qt::green));
    EXPECT_EQ(rose.pixelColor(3, 3), QColor(Qt::red));
}

TEST(DlgMapProperties, ANewDomainMovesTheMapWindowsAndCanBeUndone)
{
    MapDialogView v;
    v.window.dialogScripts["DlgMapProperties"] << [](QDialog& form) {
        setText(form, "LineEdit6", "0");
        setText(form, "LineEdit7", "30");
        setText(form, "LineEdit5", "10");
        setText(form, "LineEdit4", "40");
        ScriptedWindow::clickButton(form, "buttonOk");
        return false;
    };
    // Makes sure that no load is pending, so the open step seen after the dialog was caused by it.
    ASSERT_FALSE(v.dataWindow->isToDo(RDataWindow::LoadData));
    EXPECT_TRUE(v.view.setWinProperties(0));
    EXPECT_EQ(v.domain(), QList<double>({0, 30, 10, 40}));
    double x0, x1, y0, y1;
    // The data window plots longitude against latitude on the same map, so its ranges have to
    // follow: x takes 0..30 and y 10..40.
    v.dataWindow->userDomain(x0, x1, y0, y1);
    EXPECT_EQ(QList<double>({x0, x1, y0, y1}), QList<double>({0, 30, 10, 40}));
    EXPECT_TRUE(v.dataWindow->isToDo(RDataWindow::LoadData));
    EXPECT_TRUE(v.view.mapWin->isToDo(RMapWindow::SelectStations));
    ASSERT_FALSE(v.view.undoMemos().isEmpty());
    EXPECT_EQ(v.view.undoMemos().last(), "Edit Map Properties");

    // A single undo step has to bring back all four edges, as they were changed in one dialog.
    v.view.undo(1);
    double west, east, south, north;
    v.view.mapWin->geographicMap()->domain(west, east, south, north);
    EXPECT_EQ(QList<double>({west, east, south, north}), QList<double>({-20, 40, 10, 50}));
}
